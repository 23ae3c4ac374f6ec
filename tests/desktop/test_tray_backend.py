"""The notification-area backend (Shell_NotifyIconA over QSystemTrayIcon) on a
real desktop, through tray_probe: tint2's XEmbed tray, a StatusNotifierItem
host over D-Bus (sni_host.py), hosts that are replaced or start late, and none."""

import os
import re
import unittest

import window_pixels
import x_window
from desktop_case import DesktopTestCase, artifacts_dir
from polling import WaitTimeout, wait_until
from status_notifier_host import StatusNotifierHost
from tray_probe_app import (CALLBACK_MESSAGE, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_MBUTTONDOWN,
                            WM_RBUTTONDOWN, TrayProbe)

ICON_ID = 7
TIMEOUT = 20.0
# QColor's "red" and "green" as the tray icon shows them, and as a D-Bus host reads them.
RED = (255, 0, 0)
GREEN = (0, 128, 0)
RED_ARGB = "#FFFF0000"
GREEN_ARGB = "#FF008000"
JAPANESE_TIP = "タスクトレイ"


class TrayTestCase(DesktopTestCase):

    def start_probe(self, **env):
        probe = TrayProbe(self.session, **env)
        self.addCleanup(probe.end)
        return probe

    def start_host(self):
        host = StatusNotifierHost(self.session)
        self.addCleanup(host.stop)
        return host

    # tint2's tray

    def panel(self):
        panels = x_window.search_windows(self.session, classname="^tint2$")
        return panels[0] if len(panels) == 1 else None

    def icon_windows(self, panel):
        """The probe's windows embedded in tint2's panel."""
        return [wid for wid in x_window.search_windows(self.session, classname="^tray_probe$")
                if x_window.is_inside(self.session, wid, panel)]

    def shown_colour(self, panel, icon):
        """The colour at the centre of what the embedded icon window shows.

        Read from the icon's own window: tint2 draws its 32-bit icons into the
        panel itself (composited systray rendering), and on Xvfb it draws them
        garbled, so a picture of the panel shows tint2's rendering, not ours."""
        self.pictures = {"tray_panel.png": window_pixels.capture(self.session, panel),
                         "tray_icon.png": window_pixels.capture(self.session, icon)}
        picture = self.pictures["tray_icon.png"]
        return picture.pixel(picture.width // 2, picture.height // 2)

    def wait_tray_icon(self, colour):
        """The probe's one icon in the panel, once it shows `colour`."""
        seen = {}

        def shown():
            panel = self.panel()
            icons = self.icon_windows(panel) if panel else []
            seen.update(panel=panel, icons=icons)
            if len(icons) != 1:
                return None
            seen["colour"] = self.shown_colour(panel, icons[0])
            return icons[0] if seen["colour"] == colour else None

        try:
            return wait_until(shown, TIMEOUT, f"one tray icon showing {colour}", interval=0.1)
        except WaitTimeout:
            raise AssertionError(f"no tray icon showing {colour}; last seen {seen}") from None

    def wait_no_tray_icon(self):
        wait_until(lambda: self.icon_windows(self.panel()) == [], TIMEOUT, "no tray icon",
                   interval=0.1)

    def press(self, icon, button, probe, lparam):
        """Presses a mouse button on the icon and returns the callback it brings."""
        rect = x_window.client_rect(self.session, icon)
        start = probe.mark()
        self.session.run(["xdotool", "mousemove", str(rect.x + rect.width // 2),
                          str(rect.y + rect.height // 2), "mousedown", str(button)])
        try:
            return probe.wait_message(lparam, start)[0]
        finally:
            self.session.run(["xdotool", "mouseup", str(button)])

    def tearDown(self):
        if getattr(self, "pictures", None) and self._has_failed():
            target = os.path.join(artifacts_dir(), re.sub(r"[^\w.-]", "_", self.id()))
            os.makedirs(target, exist_ok=True)
            for name, picture in self.pictures.items():
                picture.save(os.path.join(target, name))
        super().tearDown()


class XEmbedTrayTest(TrayTestCase):
    def test_icon_shows_its_picture_in_the_tray_follows_modify_and_goes_on_delete(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red", "tip"))
        self.wait_tray_icon(RED)
        self.assertTrue(probe.modify(ICON_ID, "green", "tip"))
        self.wait_tray_icon(GREEN)
        self.assertTrue(probe.delete(ICON_ID))
        self.wait_no_tray_icon()

    def test_presses_of_each_button_come_back_as_callback_messages(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        icon = self.wait_tray_icon(RED)
        for button, lparam in ((1, WM_LBUTTONDOWN), (3, WM_RBUTTONDOWN), (2, WM_MBUTTONDOWN)):
            with self.subTest(button=button):
                self.assertEqual(self.press(icon, button, probe, lparam),
                                 (CALLBACK_MESSAGE, ICON_ID, lparam))
        self.assertEqual(probe.quit(), 0)

    def test_a_press_handler_may_delete_the_icon_it_was_pressed_on(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        icon = self.wait_tray_icon(RED)
        probe.command(f"deleteonpress {ICON_ID}")
        start = probe.mark()
        self.press(icon, 1, probe, WM_LBUTTONDOWN)
        self.assertEqual(probe.wait_answer("delete", ICON_ID, start), (True, 0))
        self.wait_no_tray_icon()
        self.assertEqual(probe.quit(), 0)

    def test_double_click_comes_back_as_button_down_then_double_click(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        icon = self.wait_tray_icon(RED)
        rect = x_window.client_rect(self.session, icon)
        start = probe.mark()
        self.session.run(["xdotool", "mousemove", str(rect.x + rect.width // 2),
                          str(rect.y + rect.height // 2), "click", "--repeat", "2", "--delay",
                          "60", "1"])
        probe.wait_message(WM_LBUTTONDBLCLK, start)
        self.assertEqual([lparam for _, _, lparam in probe.messages()],
                         [WM_LBUTTONDOWN, WM_LBUTTONDBLCLK])

    def test_icon_moves_to_a_tray_that_replaces_the_old_one(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        self.wait_tray_icon(RED)
        self.session.stop_tray()
        self.session.start_tray()
        icon = self.wait_tray_icon(RED)
        self.assertEqual(self.press(icon, 1, probe, WM_LBUTTONDOWN),
                         (CALLBACK_MESSAGE, ICON_ID, WM_LBUTTONDOWN))

    def test_nothing_reaches_the_tray_after_a_delete_while_a_worker_modifies(self):
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        self.wait_tray_icon(RED)
        probe.pipe.write_line(f"animate {ICON_ID} 200")
        self.assertTrue(probe.delete(ICON_ID))
        self.assertLess(probe.animate_result(ICON_ID), 200, "modifies after the delete refused")
        # Answered only after the wakes the worker gave have been handled.
        self.assertFalse(probe.modify(ICON_ID, "red"))
        self.wait_no_tray_icon()


class StatusNotifierTrayTest(TrayTestCase):
    with_tray = False

    def test_item_registers_with_tip_and_picture_and_a_modify_sends_a_new_icon(self):
        host = self.start_host()
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red", JAPANESE_TIP))
        host.wait_item(lambda item: item["tooltip"] == [JAPANESE_TIP, ""] and item["pixmaps"] and
                       all(colour == RED_ARGB for _, _, colour in item["pixmaps"]),
                       "the item with its tip and a red picture")
        self.assertTrue(probe.modify(ICON_ID, "green", JAPANESE_TIP))
        host.wait_item(lambda item: item["new_icon"] >= 1 and
                       all(colour == GREEN_ARGB for _, _, colour in item["pixmaps"]),
                       "NewIcon and a green picture")
        self.assertTrue(probe.delete(ICON_ID))
        host.wait_no_items()

    def test_host_activations_come_back_as_the_three_presses(self):
        host = self.start_host()
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        item, _ = host.wait_item(lambda item: item["pixmaps"], "the item")
        for kind, lparam in (("activate", WM_LBUTTONDOWN), ("secondary", WM_MBUTTONDOWN),
                             ("context", WM_RBUTTONDOWN)):
            with self.subTest(kind=kind):
                start = probe.mark()
                host.press(kind, item)
                self.assertEqual(probe.wait_message(lparam, start)[0],
                                 (CALLBACK_MESSAGE, ICON_ID, lparam))
        self.assertEqual(probe.quit(), 0)

    def test_an_activation_handler_may_delete_the_item(self):
        host = self.start_host()
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red"))
        item, _ = host.wait_item(lambda item: item["pixmaps"], "the item")
        probe.command(f"deleteonpress {ICON_ID}")
        start = probe.mark()
        host.press("activate", item)
        self.assertEqual(probe.wait_answer("delete", ICON_ID, start), (True, 0))
        host.wait_no_items()
        self.assertEqual(probe.quit(), 0)

    def test_item_moves_to_a_watcher_that_replaces_the_old_one(self):
        host = self.start_host()
        probe = self.start_probe()
        self.assertTrue(probe.add(ICON_ID, "red", JAPANESE_TIP))
        host.wait_item(lambda item: item["tooltip"], "the item on the first host")
        start = probe.mark()
        host.stop()
        probe.wait_area(False, start)
        new_host = self.start_host()
        probe.wait_area(True, start)
        item, _ = new_host.wait_item(lambda item: item["tooltip"] == [JAPANESE_TIP, ""],
                                     "the item on the new host")
        start = probe.mark()
        new_host.press("activate", item)
        self.assertEqual(probe.wait_message(WM_LBUTTONDOWN, start)[0],
                         (CALLBACK_MESSAGE, ICON_ID, WM_LBUTTONDOWN))


class LateOrNoHostTest(TrayTestCase):
    with_tray = False

    def start_waiting_add(self):
        probe = self.start_probe(VELNOR_TRAY_WAIT_MS="10000")
        start = probe.mark()
        probe.pipe.write_line(f"add {ICON_ID} red late")
        # The host starts two seconds after the program asked; the add still waits then.
        with self.assertRaises(WaitTimeout):
            probe.wait_answer("add", ICON_ID, start, timeout=2.0)
        return probe, start

    def assert_accepted_late(self, probe, start):
        accepted, milliseconds = probe.wait_answer("add", ICON_ID, start)
        self.assertTrue(accepted)
        self.assertGreaterEqual(milliseconds, 2000)

    def test_first_add_waits_for_a_tray_that_starts_later(self):
        probe, start = self.start_waiting_add()
        self.session.start_tray()
        self.addCleanup(self.session.stop_tray)
        self.assert_accepted_late(probe, start)
        self.wait_tray_icon(RED)

    def test_first_add_waits_for_a_status_notifier_host_that_starts_later(self):
        probe, start = self.start_waiting_add()
        host = self.start_host()
        self.assert_accepted_late(probe, start)
        host.wait_item(lambda item: item["tooltip"] == ["late", ""], "the item")

    def test_add_is_refused_when_no_host_comes_and_only_the_first_add_waits(self):
        probe = self.start_probe(VELNOR_TRAY_WAIT_MS="1500")
        accepted, milliseconds = probe.command(f"add {ICON_ID} red")
        self.assertFalse(accepted)
        self.assertGreaterEqual(milliseconds, 1500)
        accepted, milliseconds = probe.command(f"add {ICON_ID + 1} red")
        self.assertFalse(accepted)
        self.assertLess(milliseconds, 1500)


if __name__ == "__main__":
    unittest.main()
