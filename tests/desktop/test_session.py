"""The harness itself, checked with a bare Qt window so that a failing velnor
test points at velnor, not at the desktop it runs on."""

import os
import subprocess
import unittest

import clipboard
import x_window
from app_under_test import AppUnderTest
from desktop_case import CLEAN_UP_TIMEOUT, DesktopTestCase
from polling import wait_until
from x_session import XSession


def bare_window_binary():
    binary = os.environ.get("VELNOR_BARE_WINDOW")
    if not binary or not os.access(binary, os.X_OK):
        raise RuntimeError(f"VELNOR_BARE_WINDOW must name the bare_window executable "
                           f"(it is {binary!r}); ctest sets it")
    return binary


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class SessionTest(unittest.TestCase):
    def test_stack_comes_up_and_stop_ends_exactly_what_it_started(self):
        bystander = subprocess.Popen(["sleep", "600"], start_new_session=True)
        self.addCleanup(bystander.wait)
        self.addCleanup(bystander.kill)
        session = XSession()
        session.start()
        try:
            self.assertTrue(session.xserver.first_window(None, "_NET_SUPPORTING_WM_CHECK"))
            self.assertNotEqual(session.xserver.selection_owner("_NET_SYSTEM_TRAY_S0"), 0)
            app = AppUnderTest(session, bare_window_binary())
            app.wait_window(name="^Bare window$")
            started = [process.pid for process in session.keeper.started +
                       session.programs.started]
            self.assertIn(app.pid, started)
            display = session.display
        finally:
            session.stop()
        self.assertEqual([pid for pid in started if alive(pid)], [])
        self.assertFalse(os.path.exists(f"/tmp/.X{display[1:]}-lock"))
        self.assertTrue(alive(bystander.pid))


class WindowHelpersTest(DesktopTestCase):
    """Each helper against a window whose behaviour is known."""

    def start_bare_window(self):
        app = self.start_app(bare_window_binary())
        app.wait_window(name="^Bare window$", classname="^bare_window$", window_type="NORMAL")
        return app

    def test_geometry_state_and_focus_of_a_framed_window(self):
        app = self.start_bare_window()
        client = x_window.client_rect(self.session, app.window)
        self.assertEqual((client.width, client.height), (360, 120))
        left, right, top, bottom = x_window.frame_extents(self.session, app.window)
        self.assertGreater(top, bottom, "openbox's title bar should be in the top extent")
        frame = x_window.frame_rect(self.session, app.window)
        self.assertEqual((frame.x, frame.right, frame.bottom),
                         (client.x - left, client.right + right, client.bottom + bottom))
        self.assertEqual(x_window.screen_size(self.session), (1280, 800))
        self.assertTrue(x_window.has_focus(self.session, app.window))
        self.assertEqual(x_window.active_window(self.session), app.window)
        self.assertNotIn("_NET_WM_STATE_ABOVE",
                         x_window.atoms(self.session, app.window, "_NET_WM_STATE"))

    def test_a_window_gone_reads_as_not_there(self):
        app = self.start_bare_window()
        app.end()
        wait_until(lambda: x_window.search_windows(self.session, pid=app.pid) == [],
                   CLEAN_UP_TIMEOUT, "the window gone")
        self.assertFalse(x_window.is_viewable(self.session, app.window))
        self.assertIsNone(x_window.client_rect(self.session, app.window))
        self.assertIsNone(x_window.text_property(self.session, app.window, "WM_CLASS"))
        self.assertEqual(x_window.atoms(self.session, app.window, "_NET_WM_STATE"), [])
        self.assertFalse(x_window.has_focus(self.session, app.window))

    def test_ending_the_programs_of_a_test_leaves_the_desktop_itself(self):
        app = self.start_bare_window()
        clipboard.write_clipboard(self.session, "left behind")
        owner = self.session.xserver.selection_owner("CLIPBOARD")
        left = self.session.windows_of_programs()
        self.assertIn(app.window, left)
        self.assertIn(owner, left)
        self.session.end_programs()
        wait_until(lambda: self.session.windows_of_programs() == [], CLEAN_UP_TIMEOUT,
                   "the programs' windows gone")
        self.assertEqual(self.session.xserver.selection_owner("CLIPBOARD"), 0)
        self.assertTrue(self.session.tint2.is_running())
        self.assertNotEqual(self.session.xserver.selection_owner("_NET_SYSTEM_TRAY_S0"), 0)

    def test_clipboard_round_trip_with_japanese_text(self):
        for text in ("日本語のテキスト、半角ｶﾅ", ""):
            with self.subTest(text=text):
                clipboard.write_clipboard(self.session, text)
                self.assertEqual(clipboard.read_clipboard(self.session), text)

    def test_ways_of_closing_through_the_frame_end_the_program_normally(self):
        for way in ("close button", "alt+F4"):
            with self.subTest(way=way):
                app = self.start_bare_window()
                x_window.close_through_frame(self.session, app.window, way)
                self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
