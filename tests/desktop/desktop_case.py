"""Base class of the desktop tests: one private desktop per test module and
configuration, shared by the classes of the module that ask for the same;
each test leaves it as it found it (the programs it started ended, their
windows gone, the tray back), and keeps a screenshot and the logs when it
fails."""

import os
import re
import sys
import tempfile
import unittest

from app_under_test import AppUnderTest
from polling import wait_until
from screenshot import save_screenshot
from x_session import XSession

CLEAN_UP_TIMEOUT = 10.0

# The desktops of the module being run, by configuration; ended after its last test.
_desktops = {}


def artifacts_dir():
    return os.environ.get("VELNOR_DESKTOP_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                       "velnor-desktop-artifacts")


def _end_desktop(configuration):
    _desktops.pop(configuration).stop()


class DesktopTestCase(unittest.TestCase):
    session = None
    # Whether the desktop starts with tint2, the task bar and XEmbed tray.
    with_tray = True
    # Which window manager runs (XSession.WINDOW_MANAGERS), None for none.
    window_manager = "openbox"
    # The screen's width and height in pixels.
    screen_size = (1280, 800)

    @classmethod
    def configuration(cls):
        """What the class's desktop is made of; classes of a module that give
        the same share one desktop."""
        return (cls.screen_size, cls.with_tray, cls.window_manager)

    @classmethod
    def add_to_desktop(cls, session):
        """Starts what the class adds to a desktop of its configuration
        (a panel, an input method framework), once, when it is made."""

    @classmethod
    def setUpClass(cls):
        configuration = cls.configuration()
        if configuration not in _desktops:
            session = XSession(*cls.screen_size, tray=cls.with_tray,
                               window_manager=cls.window_manager)
            session.start()
            try:
                cls.add_to_desktop(session)
            except BaseException:
                session.stop()
                raise
            _desktops[configuration] = session
            unittest.addModuleCleanup(_end_desktop, configuration)
        cls.session = _desktops[configuration]

    def setUp(self):
        self.apps = []
        self._problems_before = self._problems_reported()
        # The first cleanup registered runs last, after the test's own.
        self.addCleanup(self._leave_desktop_as_found)

    def _leave_desktop_as_found(self):
        self.session.end_programs()
        if (self.session.tint2 is not None) != self.with_tray:
            if self.with_tray:
                self.session.start_tray()
            else:
                self.session.stop_tray()
        wait_until(lambda: not self.session.windows_of_programs(), CLEAN_UP_TIMEOUT,
                   "the windows of the test's programs to be gone")

    def _problems_reported(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        return len(result.failures) + len(result.errors) if result is not None else 0

    def _has_failed(self):
        outcome = getattr(self, "_outcome", None)
        if hasattr(outcome, "errors"):  # Python 3.10 and older collect them here
            return any(error for _, error in outcome.errors)
        return self._problems_reported() > self._problems_before

    def start_app(self, binary, args=(), **env_overrides):
        """Starts a program on the desktop; it is ended after the test."""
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
