#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velnor needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libxcb1-dev libxcb-xfixes0-dev libx11-dev libgl-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic locales
  xvfb xauth openbox jwm tint2 xfce4-panel lxqt-panel icewm xdotool x11-utils x11-xserver-utils xclip dbus-x11 x11-apps
  nkf python3 python3-dbus python3-gi python3-xlib
  scdoc gzip dpkg-dev file man-db groff-base lintian desktop-file-utils appstream librsvg2-bin
  unicode-data
  fcitx5 fcitx5-anthy fcitx5-frontend-qt6 at-spi2-core python3-pyatspi libnotify-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# Another package manager may hold the lock (unattended upgrades at log-in):
# wait for it, up to ten minutes, rather than fail at once.
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600)
if [ ${#missing[@]} -gt 0 ]; then
  "${apt_get[@]}" update
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The date and time tests read Japanese and US regional conventions.
need_locales=()
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' || need_locales+=("ja_JP.UTF-8 UTF-8")
locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$' || need_locales+=("en_US.UTF-8 UTF-8")
if [ ${#need_locales[@]} -gt 0 ]; then
  for l in "${need_locales[@]}"; do
    grep -qx "$l" /etc/locale.gen 2>/dev/null || echo "$l" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo_cmd[@]}" locale-gen
fi
