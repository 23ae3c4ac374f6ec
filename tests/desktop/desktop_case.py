"""Base class of the desktop tests: one private desktop per test class, the
programs under test ended after each test, and a screenshot and the logs kept
when a test fails."""

import os
import re
import sys
import tempfile
import unittest

from app_under_test import AppUnderTest
from screenshot import save_screenshot
from x_session import XSession


def artifacts_dir():
    return os.environ.get("VELNOR_DESKTOP_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                       "velnor-desktop-artifacts")


class DesktopTestCase(unittest.TestCase):
    session = None
    # Whether the desktop starts with tint2, the task bar and XEmbed tray.
    with_tray = True
    # Which window manager runs (XSession.WINDOW_MANAGERS), None for none.
    window_manager = "openbox"
    # The screen's width and height in pixels.
    screen_size = (1280, 800)

    @classmethod
    def setUpClass(cls):
        session = XSession(*cls.screen_size, tray=cls.with_tray,
                           window_manager=cls.window_manager)
        session.start()
        cls.session = session
        cls.addClassCleanup(session.stop)

    def setUp(self):
        self.apps = []
        self._problems_before = self._problems_reported()

    def _problems_reported(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        return len(result.failures) + len(result.errors) if result is not None else 0

    def _has_failed(self):
        outcome = getattr(self, "_outcome", None)
        if hasattr(outcome, "errors"):  # Python 3.10 and older collect them here
            return any(error for _, error in outcome.errors)
        return self._problems_reported() > self._problems_before

    def start_app(self, binary, args=(), **env_overrides):
        """Starts a program on this class's desktop; it is ended after the test."""
        app = AppUnderTest(self.session, binary, args, **env_overrides)
        self.apps.append(app)
        self.addCleanup(app.end)
        return app

    def tearDown(self):
        # Runs before the cleanups end the programs, so the screen still shows
        # what the failed test saw.
        if self._has_failed():
            self._keep_artifacts()

    def _keep_artifacts(self):
        target = os.path.join(artifacts_dir(), re.sub(r"[^\w.-]", "_", self.id()))
        os.makedirs(target, exist_ok=True)
        try:
            save_screenshot(self.session, os.path.join(target, "screen.png"))
        except Exception as error:  # the test's own failure matters more
            print(f"screenshot failed: {error}", file=sys.stderr)
        self.session.copy_logs(target)
        print(f"\nscreenshot and logs of {self.id()}: {target}", file=sys.stderr)
