"""Where velnor's windows come back after a trip to the tray, on more than
one window manager: the outer frame exactly where it was, however often; and
(on openbox) the about box comes back with the main window, still holding it."""

import unittest

import x_window
from polling import wait_for_equal, wait_until
from test_tray_presence import LEFT, RIGHT, XEmbedTrayTestCase
from velnor_case import SETTLE_TIMEOUT

CYCLES = 10


class HideRestoreCases:
    """The cases, run by a test class per window manager below."""

    def hide_and_restore(self, app, icon, button):
        self.keys("ctrl+q")
        self.wait_withdrawn(app)
        self.press_icon(icon, button)
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window back with the keyboard")

    def assert_frame_stays_through_cycles(self, app):
        icon = self.wait_tray_icon(app)
        place = x_window.frame_rect(self.session, app.window)
        for cycle in range(1, CYCLES + 1):
            # Two left presses in quick succession make a double click, which
            # brings the window back only once.
            self.hide_and_restore(app, icon, LEFT if cycle % 2 else RIGHT)
            # The window manager may frame and place the window a moment after mapping it.
            wait_for_equal(lambda: x_window.frame_rect(self.session, app.window), place,
                           SETTLE_TIMEOUT, f"the outer frame in place after trip {cycle}")

    def test_start_place_and_the_frame_stay_through_ten_trips_to_the_tray(self):
        app = self.start_velnor()
        screen_width, screen_height = x_window.screen_size(self.session)

        def margins():
            frame = x_window.frame_rect(self.session, app.window)
            return screen_width - frame.right, screen_height - frame.bottom

        wait_for_equal(margins, (16, 48), SETTLE_TIMEOUT, "(right, bottom) margins at start")
        self.assert_frame_stays_through_cycles(app)

    def test_a_moved_window_stays_where_it_was_moved_to(self):
        app = self.start_velnor()
        x_window.move(self.session, app.window, 200, 150)
        wait_until(lambda: x_window.frame_rect(self.session, app.window).y < 300,
                   SETTLE_TIMEOUT, "the window moved")
        self.assert_frame_stays_through_cycles(app)


class OpenboxHideRestoreTest(HideRestoreCases, XEmbedTrayTestCase):
    window_manager = "openbox"

    def test_the_about_box_comes_back_from_the_tray_still_holding_the_main_window(self):
        app = self.start_velnor()
        icon = self.wait_tray_icon(app)
        ways = {
            "the box's own minimize": lambda box: box,
            "the main window's minimize": lambda box: app.window,
        }
        for way, target in ways.items():
            with self.subTest(way=way):
                self.keys("F1")
                box = x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid,
                                           window_type="DIALOG", process=app.process)
                self.session.run(["xdotool", "windowminimize", str(target(box))])
                self.wait_withdrawn(app)
                self.press_icon(icon, LEFT if way == "the box's own minimize" else RIGHT)
                wait_until(lambda: x_window.has_focus(self.session, box), SETTLE_TIMEOUT,
                           "the about box back, with the keyboard")
                self.assertTrue(x_window.is_viewable(self.session, app.window))
                self.keys("Return")
                wait_until(lambda: not x_window.is_viewable(self.session, box), SETTLE_TIMEOUT,
                           "the about box answered")
                wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                           "the main window back with the keyboard")
                self.assertTrue(app.running())


class JwmHideRestoreTest(HideRestoreCases, XEmbedTrayTestCase):
    window_manager = "jwm"


if __name__ == "__main__":
    unittest.main()
