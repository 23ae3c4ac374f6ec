"""The velnor of the package, unpacked into a scratch root, on the test
desktop: its window comes up, it converts, and it quits with status 0."""

import os
import unittest

from package_under_test import unpack_package
from velnor_case import VelnorTestCase


class InstalledVelnorTest(VelnorTestCase):
    @classmethod
    def setUpClass(cls):
        root = unpack_package(cls)
        os.environ["VELNOR_BIN"] = os.path.join(root, "usr/bin/velnor")
        super().setUpClass()

    def test_window_comes_up_converts_and_quits(self):
        app = self.start_velnor("/2", "/u")
        self.type("abc")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "ＡＢＣ")
        self.keys("ctrl+End")
        self.assertEqual(app.wait_exit(), 0, app.log())


if __name__ == "__main__":
    unittest.main()
