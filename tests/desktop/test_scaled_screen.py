"""velnor on a large screen scaled by Qt (QT_SCALE_FACTOR, or the X
resources' Xft.dpi): the window and the band are placed in scaled pixels,
the window manager's frame counted in device pixels all the same."""

import unittest
from dataclasses import astuple

import x_window
from polling import wait_for_equal, wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase

BOTTOM_MARGIN = 48
RIGHT_MARGIN = 16
BAND_HEIGHT = 108


class ScaledScreenTest(VelnorTestCase):
    screen_size = (2560, 1600)

    def check_placement(self, ratio, **env):
        """The outer frame 48 × ratio device pixels above the bottom and 16 ×
        ratio from the right; the band as high as 108 × ratio, over the whole
        screen, level with the frame's top.

        A window placed in scaled pixels starts on a multiple of the ratio,
        and the window manager's frame may be an odd number of device pixels
        wide: at a ratio other than 1, within one device pixel."""
        slack = 0 if ratio == 1 else 1

        def near(seen, expected):
            """`expected` when `seen` is within the slack of it, else `seen`."""
            close = all(abs(a - b) <= slack for a, b in zip(seen, expected))
            return expected if close else seen

        app = self.start_velnor(**env)
        screen_width, screen_height = x_window.screen_size(self.session)

        def margins():
            frame = x_window.frame_rect(self.session, app.window)
            return screen_width - frame.right, screen_height - frame.bottom

        expected = (round(RIGHT_MARGIN * ratio), round(BOTTOM_MARGIN * ratio))
        wait_for_equal(lambda: near(margins(), expected), expected, SETTLE_TIMEOUT,
                       "(right, bottom) margins of the outer frame")
        self.keys("shift+F1")
        band = x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid, name="^拡大$",
                                    process=app.process)
        top = x_window.frame_rect(self.session, app.window).y
        expected = (0, top, screen_width, round(BAND_HEIGHT * ratio))
        wait_for_equal(lambda: near(astuple(x_window.client_rect(self.session, band)), expected),
                       expected, SETTLE_TIMEOUT, "the band across the screen at the window's top")
        self.keys("Return")
        wait_until(lambda: not x_window.is_viewable(self.session, band), SETTLE_TIMEOUT,
                   "the band to close")
        app.end()

    def test_window_and_band_are_placed_in_scaled_pixels(self):
        for ratio in (1, 1.5, 2):
            with self.subTest(QT_SCALE_FACTOR=ratio):
                self.check_placement(ratio, QT_SCALE_FACTOR=str(ratio))

    def test_a_screen_of_192_dpi_scales_as_a_factor_of_two(self):
        self.session.run(["xrdb", "-merge"], input="Xft.dpi: 192\n")
        try:
            self.check_placement(2)
        finally:
            self.session.run(["xrdb", "-remove"])


if __name__ == "__main__":
    unittest.main()
