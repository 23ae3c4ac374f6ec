"""The Debian package that cpack made, and its files unpacked into a scratch root."""

import os
import subprocess
import tempfile
import unittest


def package_path():
    """The .deb named by VELNOR_DEB; a missing or stale one fails with what to run."""
    deb = os.environ.get("VELNOR_DEB")
    if not deb:
        raise RuntimeError("VELNOR_DEB must name the package; ctest sets it")
    if not os.path.isfile(deb):
        raise AssertionError(f"{deb} does not exist: run "
                             "cpack --config build/release/CPackConfig.cmake -G DEB first")
    built = [p for p in os.environ.get("VELNOR_BUILT_PROGRAMS", "").split(":") if p]
    newer = [p for p in built if os.path.getmtime(p) > os.path.getmtime(deb)]
    if newer:
        raise AssertionError(f"{deb} is older than {', '.join(newer)}: run cpack again")
    return deb


def unpack_package(test_class):
    """Unpacks the package with dpkg-deb -x into a scratch root that lives as
    long as `test_class`'s tests; returns the root."""
    deb = package_path()
    scratch = tempfile.TemporaryDirectory(prefix="velnor-package-")
    test_class.addClassCleanup(scratch.cleanup)
    subprocess.run(["dpkg-deb", "-x", deb, scratch.name], check=True)
    return scratch.name


class UnpackedPackageCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = unpack_package(cls)

    @classmethod
    def installed(cls, path):
        """The unpacked file of an absolute path in the package."""
        return os.path.join(cls.root, path.lstrip("/"))
