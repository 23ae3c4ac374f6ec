"""Velnor's tray icon in the panels people run, from Debian's own packages:
Xfce's and LXQt's panels (StatusNotifierItem over D-Bus) and IceWM's task bar
(XEmbed). One desktop per panel. Each press of the left, middle and right
button on the icon brings the window back from the tray, active, with its
texts and the keyboard in the source field, at exactly the place it left,
cycle after cycle. A picture of each panel with the icon is kept in the
artifacts folder."""

import os
import unittest

import window_pixels
import x_window
from desktop_case import artifacts_dir
from polling import wait_until
from test_tray_presence import LEFT, MIDDLE, RIGHT, TrayPresenceTestCase

TRAY_TIMEOUT = 20.0
# The fills of the three animation frames' badges (tools/gen_tray_pictures.py).
BADGE_FILLS = {(232, 84, 52), (58, 96, 210), (36, 150, 86)}
CYCLES = 10


class RealPanelCase(TrayPresenceTestCase):
    with_tray = False
    panel = None
    panel_class = None

    @classmethod
    def configuration(cls):
        return super().configuration() + (cls.panel,)

    @classmethod
    def add_to_desktop(cls, session):
        if cls.panel:
            session.start_panel(cls.panel)

    def panel_window(self):
        found = x_window.search_windows(self.session, classname=f"^{self.panel_class}$")
        # The panel's bar is its widest window.
        return max(found, key=lambda wid: x_window.client_rect(self.session, wid).width,
                   default=None)

    def icon_centre(self, app):
        """Where velnor's icon is on the screen, None before the panel shows it:
        the centre of velnor's window embedded in the panel (XEmbed), else of
        the badge the panel draws from the item's pictures."""
        panel = self.panel_window()
        if panel is None:
            return None
        embedded = [wid for wid in x_window.search_windows(self.session, pid=app.pid)
                    if x_window.is_inside(self.session, wid, panel)]
        if embedded:
            rect = x_window.client_rect(self.session, embedded[0])
            return rect.x + rect.width // 2, rect.y + rect.height // 2
        picture = window_pixels.capture(self.session, panel)
        self.panel_picture = picture
        badge = [(x, y) for y in range(picture.height) for x in range(picture.width)
                 if picture.pixel(x, y) in BADGE_FILLS]
        if len(badge) < 20:
            return None
        rect = x_window.client_rect(self.session, panel)
        xs, ys = [x for x, _ in badge], [y for _, y in badge]
        return rect.x + (min(xs) + max(xs)) // 2, rect.y + (min(ys) + max(ys)) // 2

    def keep_panel_picture(self):
        panel = self.panel_window()
        target = os.path.join(artifacts_dir(), "panels")
        os.makedirs(target, exist_ok=True)
        name = self.panel or self.window_manager
        window_pixels.capture(self.session, panel).save(os.path.join(target, f"{name}.png"))

    def test_every_button_brings_the_window_back_in_place_cycle_after_cycle(self):
        app = self.start_velnor()
        centre = wait_until(lambda: self.icon_centre(app), TRAY_TIMEOUT,
                            f"velnor's icon in {self.panel_class}", interval=0.2)
        self.keep_panel_picture()
        buttons = [("left", LEFT), ("middle", MIDDLE), ("right", RIGHT)]
        start_place = None
        for cycle in range(CYCLES):
            name, button = buttons[cycle % len(buttons)]
            with self.subTest(cycle=cycle, button=name):
                text = f"{name}{cycle}"
                place = self.minimize_and_type_first(app, text=text)
                start_place = start_place or place
                # No --sync: it waits for a motion that never comes once the pointer is there.
                self.session.run(["xdotool", "mousemove", str(centre[0]), str(centre[1]),
                                  "click", str(button)])
                self.assert_back_in_place_active_with_texts(app, place, text=text)
                self.assertEqual(place, start_place, "the frame stays where it started")
                self.keys("ctrl+a", "BackSpace")


class XfcePanelTest(RealPanelCase):
    panel = "xfce4-panel"
    panel_class = "xfce4-panel"


class LxqtPanelTest(RealPanelCase):
    panel = "lxqt-panel"
    panel_class = "lxqt-panel"


class IceWMTrayTest(RealPanelCase):
    """IceWM is the window manager here, and its task bar the tray."""
    window_manager = "icewm"
    panel_class = "icewm"


# The base holds the case; each panel's class runs it.
del RealPanelCase

if __name__ == "__main__":
    unittest.main()
