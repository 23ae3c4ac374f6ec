"""A second launch of velnor in the same desktop session: it hands its
switches to the running velnor, which comes back active with the keyboard in
the source field, and ends with status 0 without a window of its own. The
name on the session bus goes with the first velnor."""

import os
import subprocess
import unittest

import clipboard
import x_window
from line_pipe import LinePipe
from polling import wait_until
from test_window_presence import WindowPresenceTestCase
from velnor_case import SETTLE_TIMEOUT

HERE = os.path.dirname(os.path.abspath(__file__))
BUS_NAME = "io.github.velnor.Velnor"


class SecondLaunchTest(WindowPresenceTestCase):
    def launch_again(self, *args):
        """Starts velnor again and returns its exit status, once it has ended."""
        second = self.start_app(self.binary, args)
        status = second.wait_exit()
        self.assertEqual(x_window.search_windows(self.session, name="^Velnor$",
                                                 classname="^velnor$", window_type="NORMAL"),
                         [self.apps[0].window], "one velnor window, the first one's")
        return status

    def assert_back_with_focus_in_source_field(self, app):
        self.wait_shown_active_with_keyboard(app)
        # Typed into the source field, "x" joins its text; typed into the
        # result field it would not.
        self.keys("End")
        self.type("x")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "abcx")

    def convert_clipboard(self, text):
        """Pastes `text` into the source line, converts it and returns the result line."""
        clipboard.write_clipboard(self.session, text)
        self.keys("ctrl+v", "ctrl+z")
        return self.copy_result_line()

    def name_owned(self):
        return self.session.name_owned(BUS_NAME)

    def test_second_launch_while_shown_brings_the_window_back_to_the_source_field(self):
        app = self.start_velnor()
        self.type("abc")
        self.keys("Tab")  # the focus on the result field
        self.assertEqual(self.launch_again(), 0)
        self.assert_back_with_focus_in_source_field(app)

    def test_second_launch_brings_the_window_back_from_the_tray(self):
        app = self.start_velnor()
        self.type("abc")
        self.keys("ctrl+q")
        self.wait_withdrawn(app)
        self.assertEqual(self.launch_again(), 0)
        self.assert_back_with_focus_in_source_field(app)
        self.assert_no_taskbar_button(app)

    def test_switches_of_a_second_launch_apply_to_the_running_window(self):
        self.start_velnor("/3", "/m")
        self.assertEqual(self.convert_clipboard("カナ ab"), "カナ ab")
        # As at start: the last switch for a group wins, capitals count as
        # small letters, anything else is ignored.
        self.assertEqual(self.launch_again("/m", "/H", "--u", "file.txt", " /u "), 0)
        self.assertEqual(self.convert_clipboard("カナ ab"), "かな AB")

    def test_second_launch_from_the_tray_with_switches(self):
        app = self.start_velnor("/3", "/m")
        self.keys("ctrl+q")
        self.wait_withdrawn(app)
        self.assertEqual(self.launch_again("/h"), 0)
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "the keyboard in velnor's window")
        self.assertEqual(self.convert_clipboard("カナ"), "かな")

    def call_application(self, method, *args):
        """Calls org.freedesktop.Application on velnor as a desktop shell
        would (dbus-python); returns the D-Bus error's name, or None."""
        script = (
            "import sys, dbus\n"
            "bus = dbus.SessionBus()\n"
            f"app = dbus.Interface(bus.get_object('{BUS_NAME}', '/io/github/velnor/Velnor'),"
            " 'org.freedesktop.Application')\n"
            "try:\n"
            f"    app.{method}({', '.join(args)})\n"
            "except dbus.DBusException as error:\n"
            "    print(error.get_dbus_name())\n")
        result = self.session.run(["/usr/bin/python3", "-c", script])
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip() or None

    def test_the_freedesktop_interface_answers_other_callers(self):
        app = self.start_velnor("/3", "/m")
        self.type("abc")
        self.keys("ctrl+q")
        self.wait_withdrawn(app)
        self.assertIsNone(self.call_application("Activate", "{'desktop-startup-id': 'x_TIME0'}"))
        self.assert_back_with_focus_in_source_field(app)
        # Unknown actions and malformed arguments are refused and change nothing.
        self.assertEqual(self.call_application("ActivateAction", "'nothing'", "[]", "{}"),
                         "org.freedesktop.DBus.Error.InvalidArgs")
        self.assertEqual(
            self.call_application("ActivateAction", "'command-line'",
                                  "[dbus.String('/h')]", "{}"),
            "org.freedesktop.DBus.Error.InvalidArgs")
        self.assertEqual(self.convert_clipboard("カナ ab"), "カナ ab")
        self.assertIsNone(self.call_application(
            "ActivateAction", "'command-line'",
            "[dbus.Array([dbus.ByteArray(b'/u')], signature='ay')]", "{}"))
        self.assertEqual(self.convert_clipboard("カナ ab"), "カナ AB")

    def test_a_launch_with_a_startup_id_has_its_feedback_ended_by_the_running_velnor(self):
        app = self.start_velnor()
        self.type("abc")
        watch = self.session.start_process(
            "startup_info_watch", ["/usr/bin/python3", os.path.join(HERE, "startup_info_watch.py")],
            stdout=subprocess.PIPE)
        messages = LinePipe(watch, "startup_info_watch")
        messages.wait_line(lambda line: line == "ready", SETTLE_TIMEOUT, "the watch ready")
        second = self.start_app(self.binary, (), DESKTOP_STARTUP_ID='launcher "7"_TIME0')
        self.assertEqual(second.wait_exit(), 0)
        messages.wait_line(lambda line: line == r'remove: ID="launcher \"7\"_TIME0"',
                           SETTLE_TIMEOUT, "the launch's feedback removed")
        self.assert_back_with_focus_in_source_field(app)

    def test_quitting_frees_the_name_for_the_next_launch(self):
        first = self.start_velnor()
        wait_until(self.name_owned, SETTLE_TIMEOUT, f"{BUS_NAME} owned")
        self.keys("ctrl+End")
        self.assertEqual(first.wait_exit(), 0)
        wait_until(lambda: not self.name_owned(), SETTLE_TIMEOUT, f"{BUS_NAME} let go")
        # The next launch runs by itself.
        self.start_velnor()
        wait_until(self.name_owned, SETTLE_TIMEOUT, f"{BUS_NAME} owned again")


class WithoutSessionBusTest(WindowPresenceTestCase):
    def test_each_launch_runs_on_its_own(self):
        no_bus = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/velnor-no-bus"}
        first = self.start_velnor(**no_bus)
        second = self.start_velnor(**no_bus)
        self.assertNotEqual(first.window, second.window)
        self.assertTrue(first.running())


if __name__ == "__main__":
    unittest.main()
