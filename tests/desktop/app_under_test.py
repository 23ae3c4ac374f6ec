"""A program under test started on an XSession, with its top-level window."""

import os

import x_window

# Sanitizer settings of the test run reach the program (its leak report and
# its exit status on a finding depend on them).
_PASSED_THROUGH = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS")

# Generous: a sanitizer build on a busy two-core machine starts slowly.
WINDOW_TIMEOUT = 30.0
EXIT_TIMEOUT = 20.0


class AppUnderTest:
    def __init__(self, session, binary, args=(), **env_overrides):
        """Starts `binary` with `args`. env_overrides change the session's
        client environment (LC_ALL=None removes it, LC_TIME="ja_JP.UTF-8" sets it)."""
        self.session = session
        passed = {key: os.environ[key] for key in _PASSED_THROUGH if key in os.environ}
        env = session.env(QT_QPA_PLATFORM="xcb", **passed, **env_overrides)
        self.process = session.start_process(os.path.basename(binary), [binary, *args], env)
        self.pid = self.process.pid
        self.window = None

    def wait_window(self, name=None, classname=None, window_type=None, timeout=WINDOW_TIMEOUT):
        """Waits for the program's one viewable top-level window and remembers it."""
        self.window = x_window.wait_window(self.session, timeout, pid=self.pid, name=name,
                                           classname=classname, window_type=window_type,
                                           process=self.process)
        return self.window

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        """Waits for the program to end by itself and returns its exit status."""
        return self.process.wait_exit(timeout)

    def running(self):
        return self.process.is_running()

    def log(self):
        return self.process.log()

    def end(self):
        self.process.end()
