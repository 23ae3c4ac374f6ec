"""velnor's enlarged display on a real desktop: a band 108 pixels high over
the whole screen width at the main window's top, above everything and off the
task bar, dragged by the mouse, closed by its "×" button or the keyboard."""

import os
import unittest

import clipboard
import x_window
from desktop_case import artifacts_dir
from polling import wait_for_equal, wait_until
from test_tray_presence import LEFT, XEmbedTrayTestCase
from velnor_case import SETTLE_TIMEOUT
from window_pixels import capture

BAND_HEIGHT = 108
TEXT = "拡大表示：漢字とかなＡＢＣ abc ｶﾀｶﾅ&&123"
# Where "×" sits in the band, and a point on the band's background below it.
CLOSE_BUTTON = (4 + 12, 4 + 12)
BACKGROUND = (12, 60)
# Pacing of a dragging hand: the window manager takes the pointer over only
# after the press has reached velnor, so a drag moves in steps.
DRAG_STEPS = 8
DRAG_STEP_DELAY_S = "0.03"


class EnlargedDisplayTest(XEmbedTrayTestCase):
    def setUp(self):
        super().setUp()
        self.screen_width, self.screen_height = x_window.screen_size(self.session)

    def start_with_source_line(self, text=TEXT):
        app = self.start_velnor()
        clipboard.write_clipboard(self.session, text)
        self.keys("ctrl+v")
        return app

    def wait_band(self, app):
        return x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid, name="^拡大$",
                                    classname="^velnor$", process=app.process)

    def band_rect(self, band):
        return x_window.client_rect(self.session, band)

    def expected_band_at(self, app):
        top = x_window.frame_rect(self.session, app.window).y
        return x_window.Rect(0, top, self.screen_width, BAND_HEIGHT)

    def wait_band_at(self, band, rect, what):
        wait_for_equal(lambda: self.band_rect(band), rect, SETTLE_TIMEOUT, what)

    def wait_band_closed(self, app, band):
        wait_until(lambda: not x_window.is_viewable(self.session, band), SETTLE_TIMEOUT,
                   "the band to close")
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "the main window to take the keyboard again")

    def watch_active_window(self):
        """Counts the window manager's changes of the active window from now on."""
        changes = x_window.PropertyChanges(self.session, None, "_NET_ACTIVE_WINDOW")
        self.addCleanup(changes.close)
        return changes

    def wait_keyboard_back_on_band(self, band, active, cause):
        """Waits until `cause` has been handled: the main window was made
        active (a change of the active window) and the band took the
        keyboard back (a second change, back to the band). The band has the
        keyboard before as well, so its focus alone proves nothing."""
        def handled():
            return (active.changes() >= 2 and x_window.active_window(self.session) == band and
                    x_window.has_focus(self.session, band))

        wait_until(handled, SETTLE_TIMEOUT,
                   f"the band to take the keyboard back after {cause}")

    def above(self, wid):
        return "_NET_WM_STATE_ABOVE" in x_window.atoms(self.session, wid, "_NET_WM_STATE")

    def drag(self, band, start, delta, button=1):
        """Presses `button` at `start` (band coordinates), moves by `delta` in
        steps and releases."""
        rect = self.band_rect(band)
        x, y = rect.x + start[0], rect.y + start[1]
        argv = ["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", str(button)]
        for step in range(1, DRAG_STEPS + 1):
            argv += ["sleep", DRAG_STEP_DELAY_S, "mousemove", str(x + delta[0] * step // DRAG_STEPS),
                     str(y + delta[1] * step // DRAG_STEPS)]
        argv += ["sleep", DRAG_STEP_DELAY_S, "mouseup", str(button)]
        self.session.run(argv)

    def test_band_spans_the_screen_at_the_main_windows_top_and_follows_a_left_drag(self):
        app = self.start_with_source_line()
        expected = self.expected_band_at(app)
        self.keys("shift+F1")
        band = self.wait_band(app)
        self.wait_band_at(band, expected, "the band across the screen at the main window's top")
        wait_until(lambda: x_window.has_focus(self.session, band), SETTLE_TIMEOUT,
                   "the band to take the keyboard")
        states = x_window.atoms(self.session, band, "_NET_WM_STATE")
        for state in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                      "_NET_WM_STATE_SKIP_PAGER"):
            self.assertIn(state, states)
        order = x_window.stacking_order(self.session)
        self.assertGreater(order.index(band), order.index(app.window), "band above main window")
        self.assert_no_taskbar_button(app, expected_windows=2)
        self.look_at_band(band)

        # A click on the main window, below the band that covers its top,
        # gives the keyboard back to the band; the main window's shortcuts do
        # nothing meanwhile.
        main = x_window.client_rect(self.session, app.window)
        below_band = (expected.bottom + main.bottom) // 2
        self.assertGreater(main.bottom, expected.bottom, "some of the main window shows")
        active = self.watch_active_window()
        x_window.click(self.session, main.x + main.width // 2, below_band)
        self.keys("ctrl+End", "shift+F2", "ctrl+q")
        self.wait_keyboard_back_on_band(band, active, "the click on the main window")
        # Right and middle drags and a drag that starts on "×" leave the band
        # where it is; only the left drag on the background moves it. Events
        # arrive in order, so the last drag's result shows the others did nothing.
        self.drag(band, BACKGROUND, (200, 150), button=3)
        self.drag(band, BACKGROUND, (200, 150), button=2)
        self.drag(band, CLOSE_BUTTON, (200, 150))
        self.drag(band, BACKGROUND, (30, 60))
        moved = x_window.Rect(expected.x + 30, expected.y + 60, expected.width, expected.height)
        self.wait_band_at(band, moved, "the band dragged 30 right and 60 down")
        self.assertTrue(app.running(), "Ctrl+End quit velnor while the band was open")
        self.assertTrue(x_window.is_viewable(self.session, app.window), "Ctrl+Q minimized it")

        # A left drag on the text moves it just the same.
        self.drag(band, (400, 50), (-10, -20))
        moved = x_window.Rect(moved.x - 10, moved.y - 20, moved.width, moved.height)
        self.wait_band_at(band, moved, "the band dragged by its text")

        x_window.click(self.session, moved.x + CLOSE_BUTTON[0], moved.y + CLOSE_BUTTON[1])
        self.wait_band_closed(app, band)

        # Opened again, the band is back in place; Enter closes it.
        self.keys("shift+F1")
        band = self.wait_band(app)
        self.wait_band_at(band, expected, "the band back at the main window's top")
        wait_until(lambda: x_window.has_focus(self.session, band), SETTLE_TIMEOUT,
                   "the band to take the keyboard")
        self.keys("Return")
        self.wait_band_closed(app, band)
        self.assertTrue(app.running())

    def look_at_band(self, band):
        """Keeps a picture of the band and checks what a person would see: a
        silver strip with a raised border and dark text to the right of "×"."""
        def text_drawn():
            picture = capture(self.session, band)
            dark = sum(1 for x in range(40, min(picture.width, 1200), 3)
                       for y in range(10, 100, 3) if max(picture.pixel(x, y)) < 80)
            return picture if dark > 50 else None

        picture = wait_until(text_drawn, SETTLE_TIMEOUT, "the band's text to be drawn")
        os.makedirs(artifacts_dir(), exist_ok=True)
        picture.save(os.path.join(artifacts_dir(), "enlarged_band.png"))
        # Below "×", left of the text: the band's own silver.
        self.assertEqual(picture.pixel(BACKGROUND[0], BACKGROUND[1]), (192, 192, 192))
        light, dark = picture.pixel(200, 0), picture.pixel(200, BAND_HEIGHT - 1)
        self.assertGreater(sum(light), sum((192, 192, 192)), "light top edge")
        self.assertLess(sum(dark), sum((192, 192, 192)), "dark bottom edge")

    def test_band_is_above_everything_with_stay_on_top_off_and_space_closes_it(self):
        app = self.start_with_source_line()
        for setting_on in (False, True):
            with self.subTest(stay_on_top=setting_on):
                self.keys("ctrl+t")
                wait_until(lambda: self.above(app.window) == setting_on, SETTLE_TIMEOUT,
                           "the main window's stay-on-top switched")
                self.keys("shift+F2")
                band = self.wait_band(app)
                self.assertTrue(self.above(band))
                order = x_window.stacking_order(self.session)
                self.assertEqual(order[-1], band, "the band is the topmost window")
                wait_until(lambda: x_window.has_focus(self.session, band), SETTLE_TIMEOUT,
                           "the band to take the keyboard")
                self.keys("space")
                self.wait_band_closed(app, band)
                self.assertEqual(self.above(app.window), setting_on)

    def test_band_reaches_below_the_screen_under_a_low_main_window(self):
        app = self.start_with_source_line()
        frame = x_window.frame_rect(self.session, app.window)
        self.session.run(["xdotool", "windowmove", str(app.window), str(frame.x),
                          str(self.screen_height - 60)])
        wait_until(lambda: x_window.frame_rect(self.session, app.window).y >
                   self.screen_height - BAND_HEIGHT, SETTLE_TIMEOUT,
                   "the main window near the bottom of the screen")
        expected = self.expected_band_at(app)
        self.keys("shift+F1")
        band = self.wait_band(app)
        self.wait_band_at(band, expected, "the band at the low main window's top")
        self.assertGreater(self.band_rect(band).bottom, self.screen_height)
        self.keys("Return")
        self.wait_band_closed(app, band)

    def test_closing_the_main_window_through_its_frame_while_the_band_is_open_does_nothing(self):
        app = self.start_with_source_line()
        self.keys("shift+F1")
        band = self.wait_band(app)
        expected = self.expected_band_at(app)
        self.wait_band_at(band, expected, "the band at the main window's top")
        # Off the main window's title bar, so that its close button can be clicked.
        self.drag(band, BACKGROUND, (0, -300))
        self.wait_band_at(band, x_window.Rect(0, expected.y - 300, expected.width, BAND_HEIGHT),
                          "the band dragged above the main window")
        x_window.close_through_frame(self.session, app.window, "close button")
        x_window.request_close(self.session, app.window)
        # The band takes the keyboard back after the click; then Enter closes
        # it, and Ctrl+C copies the result line: every close was handled by then.
        wait_until(lambda: x_window.has_focus(self.session, band), SETTLE_TIMEOUT,
                   "the band to keep the keyboard")
        self.keys("Return")
        self.wait_band_closed(app, band)
        self.assertEqual(self.copy_result_line(), "")
        self.assertTrue(app.running(), "a close of the disabled main window ended velnor")
        self.assertTrue(x_window.is_viewable(self.session, app.window))

    def test_a_press_on_the_tray_icon_leaves_the_band_open_and_the_main_window_inert(self):
        app = self.start_with_source_line()
        icon = self.wait_tray_icon(app)
        self.keys("shift+F1")
        band = self.wait_band(app)
        wait_until(lambda: x_window.has_focus(self.session, band), SETTLE_TIMEOUT,
                   "the band to take the keyboard")
        active = self.watch_active_window()
        self.press_icon(icon, LEFT)
        # The tray handler brings the main window to the front; the band takes
        # the keyboard back, and the main window's shortcuts stay inert.
        self.wait_keyboard_back_on_band(band, active, "the tray press")
        self.keys("ctrl+End")
        self.assertTrue(x_window.is_viewable(self.session, band))
        self.keys("Return")
        self.wait_band_closed(app, band)
        self.assertTrue(app.running(), "Ctrl+End quit velnor while the band was open")


if __name__ == "__main__":
    unittest.main()
