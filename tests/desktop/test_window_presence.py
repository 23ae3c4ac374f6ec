"""Where velnor is found on a real desktop: never on the task bar, off the
screen altogether when minimized, in the tray all the while."""

import unittest

import x_window
from polling import wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase


def client_windows(session, pid):
    """The window manager's managed windows (_NET_CLIENT_LIST) of a process."""
    return [wid for wid in x_window.client_list(session)
            if x_window.cardinals(session, wid, "_NET_WM_PID") == [pid]]


class WindowPresenceTestCase(VelnorTestCase):
    def assert_no_taskbar_button(self, app, expected_windows=1):
        """Every managed window of velnor asks to stay off the task bar and the pager."""
        def enough_windows():
            found = client_windows(self.session, app.pid)
            return found if len(found) >= expected_windows else None

        windows = wait_until(enough_windows, SETTLE_TIMEOUT,
                             f"{expected_windows} managed window(s) of velnor")
        for wid in windows:
            states = x_window.atoms(self.session, wid, "_NET_WM_STATE")
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states, f"window {wid:#x}")
            self.assertIn("_NET_WM_STATE_SKIP_PAGER", states, f"window {wid:#x}")

    def wait_shown_active_with_keyboard(self, app):
        """Waits until velnor's window is on the screen, active, with the keyboard."""
        wait_until(lambda: x_window.is_viewable(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window on the screen")
        wait_until(lambda: x_window.active_window(self.session) == app.window, SETTLE_TIMEOUT,
                   "velnor's window active")
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "the keyboard in velnor's window")

    def wait_withdrawn(self, app):
        wait_until(lambda: not x_window.is_viewable(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window to leave the screen")
        wait_until(lambda: client_windows(self.session, app.pid) == [], SETTLE_TIMEOUT,
                   "no window of velnor left for a task bar to show")


class MinimizeTest(WindowPresenceTestCase):
    def test_no_taskbar_button_at_start_nor_with_the_about_box_open(self):
        app = self.start_velnor()
        self.assert_no_taskbar_button(app)
        self.keys("F1")
        self.assert_no_taskbar_button(app, expected_windows=2)
        self.keys("Return")
        wait_until(lambda: len(client_windows(self.session, app.pid)) == 1, SETTLE_TIMEOUT,
                   "the about box to close")

    def test_every_way_of_minimizing_takes_the_window_off_the_screen(self):
        ways = {
            "Ctrl+Q": lambda app: self.keys("ctrl+q"),
            "window manager's minimize": lambda app: self.session.run(
                ["xdotool", "windowminimize", str(app.window)]),
        }
        for way, minimize in ways.items():
            with self.subTest(way=way):
                app = self.start_velnor()
                try:
                    minimize(app)
                    self.wait_withdrawn(app)
                    self.assertTrue(app.running())
                finally:
                    app.end()


if __name__ == "__main__":
    unittest.main()
