"""velnor's main window on a real desktop: where it appears, that it is on top
and active with the keyboard in the source field, and how it ends."""

import os
import subprocess
import unittest

import window_pixels
import x_window
from polling import wait_for_equal, wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase

BOTTOM_MARGIN = 48
RIGHT_MARGIN = 16

# _MOTIF_WM_HINTS bits (Motif's MwmUtil.h).
MWM_FUNC_MINIMIZE = 0x08
MWM_FUNC_MAXIMIZE = 0x10
MWM_FUNC_CLOSE = 0x20
MWM_DECOR_MINIMIZE = 0x20
MWM_DECOR_MAXIMIZE = 0x40


def settled_place(session, app):
    """The main window's frame once it has reached its place at the bottom
    right: velnor places it again when the window manager's frame becomes
    known, so a place read earlier may not be the last."""
    screen_width, screen_height = x_window.screen_size(session)

    def margins():
        frame = x_window.frame_rect(session, app.window)
        return screen_width - frame.right, screen_height - frame.bottom

    # The panel's strut reserves the bottom 30 pixels; the margins count
    # from the whole screen all the same.
    wait_for_equal(margins, (RIGHT_MARGIN, BOTTOM_MARGIN), SETTLE_TIMEOUT,
                   "(right, bottom) margins of the outer frame")
    return x_window.frame_rect(session, app.window)


def icon_sizes(values):
    """The (width, height) of each picture in a _NET_WM_ICON: width, height
    and the pixels, picture after picture."""
    sizes = []
    while len(values) >= 2:
        width, height = values[:2]
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sizes


class StartUpTest(VelnorTestCase):
    def test_window_is_titled_and_placed_at_the_bottom_right_frame_included(self):
        app = self.start_velnor()
        self.assertEqual(x_window.text_property(self.session, app.window, "_NET_WM_NAME"),
                         ["Velnor"])
        settled_place(self.session, app)

    def test_window_shows_the_program_icon_and_the_class_its_desktop_entry_names(self):
        app = self.start_velnor()
        icons = x_window.cardinals(self.session, app.window, "_NET_WM_ICON")
        self.assertIn((64, 64), icon_sizes(icons or []))
        # The desktop entry's StartupWMClass: docks match the window to the entry by it.
        self.assertEqual(x_window.text_property(self.session, app.window, "WM_CLASS"),
                         ["velnor", "velnor"])

    def test_window_stays_above_others(self):
        app = self.start_velnor()
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in x_window.atoms(
            self.session, app.window, "_NET_WM_STATE"), SETTLE_TIMEOUT,
                   "_NET_WM_STATE_ABOVE on velnor's window")

    def test_ctrl_t_switches_stay_on_top_keeping_window_place_and_text(self):
        app = self.start_velnor()
        self.type("abc")
        place = settled_place(self.session, app)

        def above():
            return "_NET_WM_STATE_ABOVE" in x_window.atoms(self.session, app.window,
                                                            "_NET_WM_STATE")

        wait_until(above, SETTLE_TIMEOUT, "_NET_WM_STATE_ABOVE at start")
        self.keys("ctrl+t")
        wait_until(lambda: not above(), SETTLE_TIMEOUT, "_NET_WM_STATE_ABOVE cleared")
        self.keys("ctrl+t")
        wait_until(above, SETTLE_TIMEOUT, "_NET_WM_STATE_ABOVE set again")
        # The same X window (app.window still answers), at the same place,
        # with the typed text and the focus where they were.
        self.assertEqual(x_window.frame_rect(self.session, app.window), place)
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "abc")

    def test_frame_asks_for_minimize_and_close_but_no_maximize(self):
        # openbox draws a maximize button all the same (it ignores these bits
        # for buttons), so what velnor asks of the window manager is checked.
        app = self.start_velnor()
        flags, functions, decorations = x_window.cardinals(self.session, app.window,
                                                           "_MOTIF_WM_HINTS")[:3]
        self.assertEqual(flags & 0x3, 0x3, "functions and decorations both given")
        self.assertEqual(functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE | MWM_FUNC_MAXIMIZE),
                         MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE)
        self.assertEqual(decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
                         MWM_DECOR_MINIMIZE)

    def test_the_window_managers_maximize_leaves_the_window_as_it_was(self):
        # openbox offers maximize to every window that can be resized.
        app = self.start_velnor()
        place = settled_place(self.session, app)
        states = x_window.PropertyChanges(self.session, app.window, "_NET_WM_STATE")
        self.addCleanup(states.close)
        x_window.click(self.session, *x_window.frame_button_center(self.session, app.window, 1))

        def maximized_and_back():
            # Maximized, then back: two changes at least, none maximized now.
            state = x_window.atoms(self.session, app.window, "_NET_WM_STATE")
            return (states.changes() >= 2 and "_NET_WM_STATE_MAXIMIZED_HORZ" not in state and
                    x_window.frame_rect(self.session, app.window) == place)

        wait_until(maximized_and_back, SETTLE_TIMEOUT, "the window back as it was")

    def test_first_paint_loads_no_image_format_plugin(self):
        # Qt reads the PNG pictures of velnor and of its style itself; a
        # plugin (gif, ico, jpeg, svg and the libraries behind them) loaded
        # to probe them costs start-up time and memory for nothing.
        app = self.start_velnor()

        def option_groups_painted():
            picture = window_pixels.capture(self.session, app.window)
            # The three option groups: frames, titles and options.
            return len({picture.pixel(x, y) for x in range(64, 360, 3)
                        for y in range(64, 120, 3)}) > 2

        wait_until(option_groups_painted, SETTLE_TIMEOUT, "the option groups to be painted")
        with open(f"/proc/{app.pid}/maps") as maps:
            plugins = {line.split()[-1] for line in maps if "/imageformats/" in line}
        self.assertEqual(plugins, set())

    def test_window_is_active_with_the_keyboard_in_the_source_field(self):
        # /2 converts half-width to full-width, so the typed letters come back
        # changed: proof that they went to the source field and were converted
        # from there, not typed into the result field.
        app = self.start_velnor("/2")
        self.assertEqual(x_window.active_window(self.session), app.window)
        self.type("abc")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "ａｂｃ")


class UnansweredFrameTestCase(VelnorTestCase):
    """No answer to velnor's request for its frame sizes before its window is
    shown: a program that waited for one would never show its window, or show
    it misplaced once it gave up waiting."""

    def assert_outer_frame_at_the_bottom_right(self, outer_rect):
        app = self.start_app(self.binary)
        window = app.wait_window(name="^Velnor$", classname="^velnor$", window_type="NORMAL")
        screen_width, screen_height = x_window.screen_size(self.session)

        def margins():
            outer = outer_rect(window)
            return screen_width - outer.right, screen_height - outer.bottom

        wait_for_equal(margins, (RIGHT_MARGIN, BOTTOM_MARGIN), SETTLE_TIMEOUT,
                       "(right, bottom) margins of the outer frame")


class LateFrameStartUpTest(UnansweredFrameTestCase):
    # Frames the window and tells its frame sizes only when the window is mapped.
    window_manager = "late-frame"

    def test_window_is_placed_again_once_framed_so_its_frame_is_at_the_bottom_right(self):
        self.assert_outer_frame_at_the_bottom_right(
            lambda window: x_window.frame_rect(self.session, window))


class NoWindowManagerStartUpTest(UnansweredFrameTestCase):
    window_manager = None

    def test_window_without_a_frame_is_placed_at_the_bottom_right(self):
        self.assert_outer_frame_at_the_bottom_right(
            lambda window: x_window.client_rect(self.session, window))


class PopupMenuTest(VelnorTestCase):
    def test_right_click_on_the_source_field_opens_the_menu_whose_items_run(self):
        app = self.start_velnor("/2")
        self.type("abc")
        field = x_window.client_rect(self.session, app.window)
        # The tray icon is a window of velnor's too; the menu is the one the click adds.
        before = set(x_window.search_windows(self.session, pid=app.pid))
        x_window.click(self.session, field.x + 100, field.y + 10, button=3)

        def menu_window():
            added = set(x_window.search_windows(self.session, pid=app.pid)) - before
            return added.pop() if len(added) == 1 else None

        menu = wait_until(menu_window, SETTLE_TIMEOUT, "the pop-up menu to open")
        # "変換 (&D)": its access key acts inside the open menu.
        self.keys("d")
        wait_until(lambda: not x_window.is_viewable(self.session, menu), SETTLE_TIMEOUT,
                   "the menu to close")
        self.assertEqual(self.copy_result_line(), "ａｂｃ")


class QuitTest(VelnorTestCase):
    def test_every_way_of_quitting_ends_with_status_zero(self):
        ways = {
            "Ctrl+End": lambda app: self.keys("ctrl+End"),
            "Ctrl+End in the result field": lambda app: self.keys("Tab", "ctrl+End"),
            "close button": lambda app: x_window.close_through_frame(
                self.session, app.window, "close button"),
            "Alt+F4": lambda app: x_window.close_through_frame(self.session, app.window,
                                                               "alt+F4"),
        }
        for way, quit_velnor in ways.items():
            with self.subTest(way=way):
                app = self.start_velnor()
                try:
                    quit_velnor(app)
                    self.assertEqual(app.wait_exit(), 0, app.log())
                finally:
                    app.end()


def free_display():
    """A display number no X server listens on, by socket file or abstract socket."""
    with open("/proc/net/unix") as sockets:
        listening = sockets.read()
    for number in range(4242, 4342):
        path = f"/tmp/.X11-unix/X{number}"
        if not os.path.exists(path) and f"@{path}\n" not in listening:
            return f":{number}"
    raise RuntimeError("no free display number")


class NoDisplayTest(unittest.TestCase):
    """Where no X server can be reached (no desktop is started here)."""

    def test_without_a_display_one_line_says_so_and_the_status_is_one(self):
        binary = os.environ.get("VELNOR_BIN")
        self.assertTrue(binary and os.access(binary, os.X_OK), "VELNOR_BIN must name velnor")
        base = {key: value for key, value in os.environ.items()
                if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cases = {
            "DISPLAY unset": {},
            "DISPLAY with no server": {"DISPLAY": free_display()},
            "xcb asked for": {"DISPLAY": free_display(), "QT_QPA_PLATFORM": "xcb"},
        }
        for name, env in cases.items():
            with self.subTest(name):
                done = subprocess.run([binary], env={**base, **env}, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=60)
                lines = done.stderr.decode("utf-8", "replace").splitlines()
                self.assertEqual(done.returncode, 1, lines)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("Velnor needs an X11 display, or XWayland", lines[0])


if __name__ == "__main__":
    unittest.main()
