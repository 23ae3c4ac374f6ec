"""velnor's tray icon on a real desktop: it shows three changing pictures,
any button pressed on it brings the window back from the tray, it follows a
tray host that restarts, and it goes when velnor ends. Both kinds of
notification area: tint2's XEmbed tray and a StatusNotifierItem host."""

import hashlib
import unittest

import window_pixels
import x_clients
import x_window
from polling import wait_for_equal, wait_until
from status_notifier_host import StatusNotifierHost
from test_window_presence import WindowPresenceTestCase
from velnor_case import SETTLE_TIMEOUT

TRAY_TIMEOUT = 20.0
LEFT, MIDDLE, RIGHT = 1, 2, 3


class TrayPresenceTestCase(WindowPresenceTestCase):
    def start_host(self, **options):
        """The stand-in StatusNotifierItem host, ended after the test."""
        host = StatusNotifierHost(self.session, **options)
        self.addCleanup(host.stop)
        return host

    def minimize_and_type_first(self, app, text="abc"):
        """Types into the source field, converts, moves the focus on, minimizes."""
        self.type(text)
        self.keys("Return")  # the result line now holds the text, focus on Edit2
        self.keys("shift+Tab", "End")  # the focus back on the source field, at its end
        place = x_window.frame_rect(self.session, app.window)
        self.keys("ctrl+q")
        self.wait_withdrawn(app)
        return place

    def assert_back_in_place_active_with_texts(self, app, place, text="abc"):
        self.wait_shown_active_with_keyboard(app)
        self.assertEqual(x_window.frame_rect(self.session, app.window), place)
        self.assert_no_taskbar_button(app)
        # The focus is in the source field: typing adds to it, Enter converts.
        self.type("d")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), text + "d")


class XEmbedTrayTestCase(TrayPresenceTestCase):
    def panel(self):
        panels = x_window.search_windows(self.session, classname="^tint2$")
        return panels[0] if len(panels) == 1 else None

    def tray_icon(self, app):
        """velnor's window embedded in tint2's tray, None before there is one."""
        panel = self.panel()
        if not panel:
            return None
        icons = [wid for wid in x_window.search_windows(self.session, pid=app.pid)
                 if x_window.is_inside(self.session, wid, panel)]
        return icons[0] if len(icons) == 1 else None

    def wait_tray_icon(self, app):
        return wait_until(lambda: self.tray_icon(app), TRAY_TIMEOUT, "velnor's icon in the tray",
                          interval=0.1)

    def picture_digest(self, icon):
        picture = window_pixels.capture(self.session, icon)
        self.last_picture = picture
        return hashlib.sha1(picture.png).hexdigest()

    def press_icon(self, icon, button):
        rect = x_window.client_rect(self.session, icon)
        # No --sync: it waits for a motion that never comes when the pointer is there already.
        self.session.run(["xdotool", "mousemove", str(rect.x + rect.width // 2),
                          str(rect.y + rect.height // 2), "click", str(button)])


class XEmbedTrayTest(XEmbedTrayTestCase):
    def test_icon_steps_through_three_different_pictures_about_once_a_second(self):
        app = self.start_velnor()
        icon = self.wait_tray_icon(app)
        # Away from the icon: its tip, shown while the pointer rests there,
        # would cover part of what is read back.
        self.session.run(["xdotool", "mousemove", "0", "0"])
        seen = []
        centres = []

        def three_pictures():
            digest = self.picture_digest(icon)
            # A window the tray has just taken in may not be drawn yet.
            picture = self.last_picture
            centre = picture.pixel(picture.width // 2, picture.height // 2)
            if centre == (0, 0, 0):
                return False
            if not seen or seen[-1] != digest:
                seen.append(digest)
                centres.append((picture.width, picture.height, centre))
            return len(set(seen)) >= 3 and len(seen) >= 4

        # Three frames a second apart, then the first again: well within 10 s.
        wait_until(three_pictures, 10.0, "three different pictures in turn", interval=0.2)
        self.assertEqual(len(set(seen)), 3, f"exactly three pictures take turns: {centres}")
        self.assertEqual(seen[3], seen[0], "the fourth change shows the first frame again")

    def test_each_button_on_the_icon_brings_the_window_back_from_the_tray(self):
        app = self.start_velnor()
        icon = self.wait_tray_icon(app)
        for name, button in (("left", LEFT), ("right", RIGHT), ("middle", MIDDLE)):
            with self.subTest(button=name):
                place = self.minimize_and_type_first(app, text=name)
                self.press_icon(icon, button)
                self.assert_back_in_place_active_with_texts(app, place, text=name)
                self.keys("ctrl+a", "BackSpace")

    def test_the_icon_brings_back_a_window_moved_and_no_longer_on_top(self):
        app = self.start_velnor()
        icon = self.wait_tray_icon(app)
        self.session.run(["xdotool", "windowmove", str(app.window), "200", "150"])
        wait_until(lambda: x_window.client_rect(self.session, app.window).y < 300,
                   SETTLE_TIMEOUT, "the window moved")
        self.keys("ctrl+t")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" not in x_window.atoms(
            self.session, app.window, "_NET_WM_STATE"), SETTLE_TIMEOUT, "stay-on-top off")
        place = self.minimize_and_type_first(app)
        self.press_icon(icon, LEFT)
        self.assert_back_in_place_active_with_texts(app, place)
        self.assertNotIn("_NET_WM_STATE_ABOVE",
                         x_window.atoms(self.session, app.window, "_NET_WM_STATE"))

    def test_a_press_while_another_window_is_active_brings_velnor_to_the_front(self):
        app = self.start_velnor()
        icon = self.wait_tray_icon(app)
        self.keys("ctrl+t")  # not on top, so the other window can cover it
        self.start_app("xmessage", ["-geometry", "+900+500", "another program"])
        # xmessage names no pid on its window; its class finds it.
        other = wait_until(lambda: (x_window.search_windows(self.session, classname="^xmessage$")
                                    or [None])[0], SETTLE_TIMEOUT, "xmessage's window")
        x_window.activate(self.session, other)
        self.press_icon(icon, LEFT)
        wait_until(lambda: x_window.active_window(self.session) == app.window, SETTLE_TIMEOUT,
                   "velnor's window active")

    def test_quitting_removes_the_icon(self):
        app = self.start_velnor()
        self.wait_tray_icon(app)
        self.keys("ctrl+End")
        self.assertEqual(app.wait_exit(), 0, app.log())
        wait_until(lambda: self.tray_icon(app) is None, TRAY_TIMEOUT, "the icon gone")

    def test_icon_moves_to_a_restarted_tray_and_answers_there(self):
        app = self.start_velnor()
        self.wait_tray_icon(app)
        self.session.stop_tray()
        self.session.start_tray()
        icon = self.wait_tray_icon(app)
        place = self.minimize_and_type_first(app)
        self.press_icon(icon, LEFT)
        self.assert_back_in_place_active_with_texts(app, place)

    def test_window_comes_back_when_the_tray_goes_away_while_minimized(self):
        app = self.start_velnor()
        self.wait_tray_icon(app)
        place = self.minimize_and_type_first(app)
        self.session.stop_tray()
        try:
            wait_until(lambda: x_window.is_viewable(self.session, app.window), SETTLE_TIMEOUT,
                       "velnor's window back with no tray to return from")
            self.assertEqual(x_window.frame_rect(self.session, app.window), place)
        finally:
            self.session.start_tray()
        self.wait_tray_icon(app)


class HostChangeTest(XEmbedTrayTestCase):
    """tint2's XEmbed tray and the stand-in StatusNotifierItem host on one desktop."""

    def restart_tray_after(self):
        self.addCleanup(lambda: self.session.tint2 or self.session.start_tray())

    def assert_tray_press_brings_back(self, app, icon, text):
        place = self.minimize_and_type_first(app, text=text)
        self.press_icon(icon, LEFT)
        self.assert_back_in_place_active_with_texts(app, place, text=text)
        self.keys("ctrl+a", "BackSpace")

    def assert_host_press_brings_back(self, app, host, item, text):
        place = self.minimize_and_type_first(app, text=text)
        host.press("activate", item)
        self.assert_back_in_place_active_with_texts(app, place, text=text)
        self.keys("ctrl+a", "BackSpace")

    def test_the_icon_moves_between_the_two_kinds_of_host_in_both_directions(self):
        host = self.start_host()
        app = self.start_velnor()
        # With both there, the XEmbed tray: every button on its icon reaches velnor.
        icon = self.wait_tray_icon(app)
        self.assert_tray_press_brings_back(app, icon, "xembed")
        self.assertEqual(host.items(), {})

        self.restart_tray_after()
        self.session.stop_tray()
        item, _ = host.wait_item(lambda item: item["pixmaps"], "velnor's item in the D-Bus host")
        self.assert_host_press_brings_back(app, host, item, "dbus")

        # The tray coming back moves nothing: the icon stays where it answers.
        self.session.start_tray()
        self.assert_host_press_brings_back(app, host, item, "stays")
        self.assertIsNone(self.tray_icon(app))

        host.set_host(False)
        icon = self.wait_tray_icon(app)
        host.wait_no_items()
        self.assert_tray_press_brings_back(app, icon, "back")

    def test_with_no_host_left_minimizing_leaves_the_window_on_the_screen(self):
        app = self.start_velnor()
        self.wait_tray_icon(app)
        self.restart_tray_after()
        self.session.stop_tray()
        # Ctrl+Q first, then typing and a conversion: once the result is on the
        # clipboard, the minimize was handled, and the window must still be there.
        self.keys("ctrl+q")
        self.type("kept")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "kept")
        self.assertTrue(x_window.is_viewable(self.session, app.window))

        # The window manager's minimize: the window comes straight back.
        self.session.run(["xdotool", "windowminimize", "--sync", str(app.window)])
        wait_for_equal(lambda: ("_NET_WM_STATE_HIDDEN" in x_window.atoms(
            self.session, app.window, "_NET_WM_STATE"), x_window.is_viewable(
            self.session, app.window)), (False, True), SETTLE_TIMEOUT,
            "velnor's window back on the screen: (hidden, viewable)")

        # With a tray again, Ctrl+Q takes the window into it.
        self.session.start_tray()
        icon = self.wait_tray_icon(app)
        self.keys("ctrl+a", "BackSpace")
        self.assert_tray_press_brings_back(app, icon, "again")


class LateOrNoTrayTest(XEmbedTrayTestCase):
    with_tray = False

    def test_a_tray_that_starts_after_velnor_gets_its_icon(self):
        # The panel of a log-in session comes up after the program: the tray
        # starts once velnor is on the X server and waiting, no window shown.
        app = self.start_app(self.binary, (), VELNOR_TRAY_WAIT_MS="20000")
        wait_until(lambda: x_clients.connections_of(self.session, app.pid) >= 2,
                   SETTLE_TIMEOUT, "velnor on the X server, watching for a tray")
        self.assertTrue(app.running(), app.log())
        self.assertEqual(x_window.search_windows(self.session, pid=app.pid, name="^Velnor$"), [])
        self.session.start_tray()
        self.addCleanup(self.session.stop_tray)
        app.wait_window(name="^Velnor$", classname="^velnor$", window_type="NORMAL")
        self.wait_tray_icon(app)
        self.assert_no_taskbar_button(app)

    def test_without_any_tray_start_up_fails_with_an_error_box_and_status_1(self):
        app = self.start_app(self.binary, (), VELNOR_TRAY_WAIT_MS="500")
        app.wait_window(name="^Velnor$", window_type="DIALOG")
        self.keys("Return")
        self.assertEqual(app.wait_exit(), 1, app.log())


class StatusNotifierTest(TrayPresenceTestCase):
    with_tray = False

    def test_item_registers_with_its_tip_and_announces_new_pictures(self):
        host = self.start_host()
        self.start_velnor()
        host.wait_item(lambda item: item["tooltip"] == ["Velnor", ""] and item["pixmaps"],
                       "velnor's item with the tip Velnor")
        host.wait_item(lambda item: item["new_icon"] >= 3, "three new pictures announced",
                       timeout=10.0)

    def test_a_watcher_without_a_host_is_no_tray_until_a_host_registers(self):
        # A desktop's background service may own the watcher's name with no
        # panel running: velnor waits for a host, as it waits for a tray.
        host = self.start_host(host=False)
        app = self.start_app(self.binary, (), VELNOR_TRAY_WAIT_MS="30000")
        wait_until(lambda: host.request("state")["host_asked"] > 0, SETTLE_TIMEOUT,
                   "velnor to ask the watcher for a host")
        self.assertEqual(host.items(), {})
        self.assertEqual(x_window.search_windows(self.session, pid=app.pid, name="^Velnor$"), [])
        host.set_host(True)
        app.wait_window(name="^Velnor$", classname="^velnor$", window_type="NORMAL")
        host.wait_item(lambda item: item["pixmaps"], "velnor's item once the host came")

    def test_each_activation_brings_the_window_back_from_the_tray(self):
        host = self.start_host()
        app = self.start_velnor()
        item, _ = host.wait_item(lambda item: item["pixmaps"], "velnor's item")
        for kind in ("activate", "secondary", "context"):
            with self.subTest(kind=kind):
                place = self.minimize_and_type_first(app, text=kind)
                host.press(kind, item)
                self.assert_back_in_place_active_with_texts(app, place, text=kind)
                self.keys("ctrl+a", "BackSpace")


if __name__ == "__main__":
    unittest.main()
