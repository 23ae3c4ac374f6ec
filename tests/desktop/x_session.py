"""A private desktop: its own X server, session bus, window manager and tray host.

Started in this order, each waited for until it is ready, and ended in the
reverse order by pid: Xvfb on a free display number, a D-Bus session bus,
openbox (EWMH window manager), JWM, or none, or late_frame_wm.py (one that
frames windows but does not answer frame-extents requests), tint2 (task bar and
XEmbed tray). Nothing of the
developer's own desktop is used or touched: the session has its own HOME and
XDG directories, and the window manager and panel read only the configuration
files written here."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

from polling import wait_until
from processes import ProcessKeeper
from x_selection import selection_owner

HERE = os.path.dirname(os.path.abspath(__file__))
READY_TIMEOUT = 20.0
TOOL_TIMEOUT = 10.0


def _read_line(fd, timeout, what):
    """One line written to a pipe by a starting process, within `timeout`."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        ready, _, _ = select.select([fd], [], [], remaining)
        if ready:
            chunk = os.read(fd, 256)
            if not chunk:
                raise RuntimeError(f"{what}: the pipe closed before a line came ({data!r})")
            data += chunk
    return data.decode().strip()


class XSession:
    """Use as a context manager, or call start() and stop()."""

    # The window managers the session can run: how each is started and the
    # name it gives in _NET_SUPPORTING_WM_CHECK once it manages the screen.
    WINDOW_MANAGERS = {
        "openbox": (["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml"),
                     "--sm-disable"], "Openbox"),
        "late-frame": ([sys.executable, os.path.join(HERE, "late_frame_wm.py")], "Late frame"),
        "jwm": (["jwm", "-f", os.path.join(HERE, "jwmrc")], "JWM"),
        # IceWM's own task bar holds an XEmbed tray; its name goes on with the version.
        "icewm": (["icewm", "--config=/dev/null", "--theme=default"], "IceWM"),
    }

    # The real panels a session can run beside its window manager (start_panel):
    # the command, the configuration file it reads (from panels/, copied under
    # the session's own XDG_CONFIG_HOME) and its instance name. Both show
    # StatusNotifierItems, each with a watcher of its own.
    PANELS = {
        "xfce4-panel": (["xfce4-panel"], "xfce4-panel.xml",
                        "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", "xfce4-panel"),
        "lxqt-panel": (["lxqt-panel"], "lxqt-panel.conf", "lxqt/panel.conf", "lxqt-panel"),
    }

    def __init__(self, width=1280, height=800, tray=True, window_manager="openbox"):
        """window_manager: a key of WINDOW_MANAGERS, or None for none at all."""
        self.width = width
        self.height = height
        self.tray = tray
        self.window_manager = window_manager
        self.display = None
        self.bus_address = None
        self.dir = None
        self.keeper = None
        self.xvfb = self.bus = self.wm = self.tint2 = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    # Starting and stopping

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="velnor-desktop-")
        for sub in ("home", "config", "cache", "runtime"):
            os.mkdir(os.path.join(self.dir, sub), 0o700)
        self.keeper = ProcessKeeper(self.dir)
        try:
            self._start_xvfb()
            self._start_bus()
            if self.window_manager:
                self._start_window_manager()
            if self.tray:
                self._start_tint2()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        """Ends every process this session started and removes its files."""
        if self.keeper is not None:
            self.keeper.end_all()
            self.keeper = None
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def copy_logs(self, target_dir):
        """Copies the output of every process started so far into target_dir."""
        os.makedirs(target_dir, exist_ok=True)
        for name in os.listdir(self.dir):
            if name.endswith(".log"):
                shutil.copy(os.path.join(self.dir, name), target_dir)

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = self.keeper.start(
                "Xvfb",
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                self.base_env(), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            number = _read_line(read_fd, READY_TIMEOUT, "Xvfb to report its display number")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.display = f":{int(number)}"

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        try:
            self.bus = self.keeper.start(
                "dbus-daemon",
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--print-address={write_fd}"],
                self.base_env(), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            self.bus_address = _read_line(read_fd, READY_TIMEOUT, "the session bus address")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)

    def _start_window_manager(self):
        argv, name = self.WINDOW_MANAGERS[self.window_manager]
        self.wm = self.keeper.start(self.window_manager, argv, self.env())
        wait_until(lambda: self._window_manager_ready(name), READY_TIMEOUT,
                   f"{self.window_manager} to manage the screen")

    def _window_manager_ready(self, expected_name):
        self._check_alive(self.wm)
        check = self.root_property("_NET_SUPPORTING_WM_CHECK")
        if "window id #" not in check:
            return False
        name = self.run(["xprop", "-id", check.split("#")[1].strip(), "_NET_WM_NAME"]).stdout
        return f'"{expected_name}"' in name or f'"{expected_name} ' in name

    def start_panel(self, name):
        """Starts a real panel (a key of PANELS) and waits until a host of its
        has registered with the StatusNotifierItem watcher; returns the process."""
        argv, source, target, instance = self.PANELS[name]
        config = os.path.join(self.dir, "config", target)
        os.makedirs(os.path.dirname(config), exist_ok=True)
        shutil.copy(os.path.join(HERE, "panels", source), config)
        panel = self.keeper.start(name, argv, self.env())

        def ready():
            self._check_alive(panel)
            return self.status_notifier_host_registered() and self.run(
                ["xdotool", "search", "--onlyvisible", "--classname", f"^{instance}$"]
            ).stdout.strip() != ""

        wait_until(ready, READY_TIMEOUT, f"{name} to show its panel and register a host")
        return panel

    def status_notifier_host_registered(self):
        answer = self.run(["dbus-send", "--session", "--print-reply",
                           "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.freedesktop.DBus.Properties.Get",
                           "string:org.kde.StatusNotifierWatcher",
                           "string:IsStatusNotifierHostRegistered"]).stdout
        return "boolean true" in answer

    def start_tray(self):
        """Starts tint2 on a session made without it, or again after stop_tray."""
        self._start_tint2()

    def stop_tray(self):
        """Ends tint2 and waits until nothing owns the tray selection."""
        self.tint2.end()
        self.tint2 = None
        wait_until(lambda: selection_owner(self.display, "_NET_SYSTEM_TRAY_S0") == 0,
                   READY_TIMEOUT, "the tray selection to be let go")

    def _start_tint2(self):
        self.tint2 = self.keeper.start(
            "tint2", ["tint2", "-c", os.path.join(HERE, "tint2rc")], self.env())
        wait_until(self._tray_ready, READY_TIMEOUT, "tint2 to own the tray and show its panel")

    def _tray_ready(self):
        self._check_alive(self.tint2)
        if selection_owner(self.display, "_NET_SYSTEM_TRAY_S0") == 0:
            return False
        return self.run(["xdotool", "search", "--onlyvisible", "--classname", "tint2"]
                        ).stdout.strip() != ""

    @staticmethod
    def _check_alive(process):
        if process.has_exited():
            raise RuntimeError(f"{process.name} ended while starting:\n{process.log()}")

    # Environment and tools

    def base_env(self):
        """A clean environment: nothing of the developer's desktop leaks in."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.dir, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.dir, "runtime"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        if "TZ" in os.environ:
            env["TZ"] = os.environ["TZ"]
        return env

    def env(self, **overrides):
        """The environment for a client of this desktop. An override of None
        removes the variable."""
        env = self.base_env()
        env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run(self, argv, input=None, timeout=TOOL_TIMEOUT):
        """Runs a short-lived tool on this desktop and returns its
        CompletedProcess with stdout as text."""
        return subprocess.run(argv, env=self.env(), input=input, capture_output=True,
                              timeout=timeout, text=True)

    def root_property(self, name):
        return self.run(["xprop", "-root", name]).stdout.strip()

    def start_process(self, name, argv, env=None, **popen_args):
        """Starts a process that this session ends when it stops (unless it ended before)."""
        return self.keeper.start(name, argv, env or self.env(), **popen_args)
