"""The Debian package as dpkg and lintian see it, and its files unpacked into
a scratch root: what it depends on, what it holds, and that the installed
converter works."""

import os
import struct
import subprocess
import tempfile
import unittest

from package_under_test import UnpackedPackageCase, package_path

APP_ID = os.environ.get("VELNOR_APP_ID", "io.github.velnor.Velnor")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def control_fields(deb):
    text = subprocess.run(["dpkg-deb", "--field", deb], check=True, capture_output=True,
                          text=True).stdout
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith((" ", "\t")) and name:
            fields[name] += "\n" + line.strip()
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


class LintianTest(unittest.TestCase):
    def test_lintian_finds_no_error_and_no_warning(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info",
                               package_path()], capture_output=True, text=True)
        print(done.stdout, end="")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


class ControlTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fields = control_fields(package_path())

    def test_identity_comes_from_the_project(self):
        self.assertEqual(self.fields["Package"], "velnor")
        self.assertEqual(self.fields["Version"], os.environ["VELNOR_VERSION"])
        self.assertEqual(self.fields["Section"], "utils")
        self.assertRegex(self.fields["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")

    def test_depends_on_the_linked_libraries_and_what_is_loaded_at_run_time(self):
        depends = {d.strip().split(" ")[0] for d in self.fields["Depends"].split(",")}
        # dpkg-shlibdeps' part, and what it cannot see: the X11 platform
        # plugin and the fonts the windows name.
        for package in ("libc6", "libstdc++6", "libqt6widgets6", "libxcb1", "libfontconfig1",
                        "qt6-qpa-plugins", "fonts-ipafont-gothic"):
            self.assertIn(package, depends, self.fields["Depends"])

    def test_suggests_qt_wayland_backend(self):
        # Without it QT_QPA_PLATFORM=wayland makes Qt abort at start.
        self.assertEqual(self.fields.get("Suggests"), "qt6-wayland")


def installed_files(prefix):
    """Every file the install rules put under `prefix`."""
    files = {
        "bin/velnor",
        "bin/velnor-convert",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "share/man/man1/velnor.1.gz",
        "share/man/man1/velnor-convert.1.gz",
        "share/doc/velnor/copyright",
        "share/doc/velnor/changelog.gz",
    }
    files |= {f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
    return {f"{prefix}/{f}" for f in files}


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        found |= {"/" + os.path.relpath(os.path.join(folder, n), root) for n in names}
    return found


class InstallRulesTest(unittest.TestCase):
    def test_install_follows_prefix_and_destdir(self):
        with tempfile.TemporaryDirectory(prefix="velnor-install-") as destdir:
            subprocess.run([os.environ["VELNOR_CMAKE"], "--install", os.environ["VELNOR_BUILD_DIR"],
                            "--prefix", "/opt/velnor"], env={**os.environ, "DESTDIR": destdir},
                           check=True, capture_output=True)
            self.assertEqual(files_under(destdir), installed_files("/opt/velnor"))


class ContentsTest(UnpackedPackageCase):
    def test_holds_exactly_the_programs_and_their_desktop_files(self):
        self.assertEqual(files_under(self.root), installed_files("/usr"))

    def test_every_icon_has_the_size_of_its_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = self.installed(f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
                self.assertEqual(png_size(path), (size, size))

    def test_desktop_entry_names_the_installed_program_and_icon(self):
        with open(self.installed(f"/usr/share/applications/{APP_ID}.desktop"),
                  encoding="utf-8") as f:
            lines = set(f.read().splitlines())
        self.assertIn("Exec=velnor", lines)
        self.assertIn(f"Icon={APP_ID}", lines)


class InstalledConverterTest(UnpackedPackageCase):
    def convert(self, *args, data):
        return subprocess.run([self.installed("/usr/bin/velnor-convert"), *args], input=data,
                              capture_output=True, timeout=30)

    def test_converts_a_line(self):
        done = self.convert("--width", "full", "--case", "upper", data="ｶﾞｷﾞ abc\n".encode())
        self.assertEqual((done.returncode, done.stdout.decode()), (0, "ガギ　ＡＢＣ\n"),
                         done.stderr.decode())

    def test_reports_the_version_of_the_package(self):
        version = self.convert("--version", data=b"")
        self.assertEqual(version.stdout.decode(),
                         f"velnor-convert {os.environ['VELNOR_VERSION']}\n")


if __name__ == "__main__":
    unittest.main()
