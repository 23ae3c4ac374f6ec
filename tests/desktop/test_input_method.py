"""The /i switch with a real input method framework (fcitx5 with anthy):
each time the source field takes the focus, the input method is switched
on; leaving the field does not switch it off, the result field never
switches it on, and without /i it is left alone."""

import subprocess
import unittest

import fcitx5_framework
import x_window
from line_pipe import LinePipe
from polling import wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase


class InputMethodTest(VelnorTestCase):
    @classmethod
    def configuration(cls):
        return super().configuration() + ("fcitx5",)

    @classmethod
    def add_to_desktop(cls, session):
        fcitx5_framework.start_fcitx5(session)

    def start_velnor(self, *args):
        # No conversion: the result line shows the source line as typed.
        return super().start_velnor("/3", "/m", *args, **fcitx5_framework.CLIENT_ENV)

    def current_input_method(self):
        return fcitx5_framework.current_input_method(self.session)

    def wait_input_method(self, name):
        wait_until(lambda: self.current_input_method() == name, SETTLE_TIMEOUT,
                   f"fcitx5's input method for velnor's field to be {name}")

    def type_and_commit(self, romaji):
        """Types romaji; Enter ends a composition, if there is one, as it is."""
        self.type(romaji)
        self.keys("Return")

    def result_line(self, expected):
        """Copies the result line until it is `expected` (keys go through the
        framework, which may answer a moment later), and returns it."""
        seen = [None]

        def copied():
            try:
                seen[0] = self.copy_result_line()
            except AssertionError as failure:  # e.g. a composition took Ctrl+C
                seen[0] = failure
            return seen[0] == expected

        try:
            wait_until(copied, SETTLE_TIMEOUT, "the result line", interval=0.2)
        except AssertionError:
            pass
        return seen[0]

    def test_with_i_romaji_typed_into_the_source_field_becomes_kana(self):
        self.start_velnor("/i")
        self.wait_input_method("anthy")
        self.type_and_commit("aiueo")
        self.keys("Return")  # converts the source line into the result line
        self.assertEqual(self.result_line("あいうえお"), "あいうえお")

    def test_without_i_the_source_field_stays_latin(self):
        self.start_velnor()
        self.type("aiueo")
        self.keys("Return")
        self.assertEqual(self.result_line("aiueo"), "aiueo")
        self.assertEqual(self.current_input_method(), "keyboard-us")

    def test_only_the_source_field_taking_the_focus_switches_it_on(self):
        app = self.start_velnor("/i")
        self.wait_input_method("anthy")
        # Leaving the source field does not switch it off...
        self.keys("ctrl+2")
        self.type_and_commit("ka")
        # ...and with it switched off, the result field taking the focus
        # again (from another program's window) leaves it off.
        fcitx5_framework.controller(self.session, "Deactivate")
        self.wait_input_method("keyboard-us")
        # xmessage sets no _NET_WM_PID: found by its name.
        self.start_app("xmessage", ["another program"])
        x_window.activate(self.session,
                          x_window.wait_window(self.session, SETTLE_TIMEOUT, name="^xmessage$"))
        x_window.activate(self.session, app.window)
        self.type("ki")
        # Copying moves the focus to the source field, which switches it on again.
        self.assertEqual(self.result_line("かki"), "かki")
        self.wait_input_method("anthy")
        self.type_and_commit("ku")
        self.keys("Return")
        self.assertEqual(self.result_line("く"), "く")

    def test_with_qt_not_using_fcitx5_i_leaves_it_alone(self):
        # fcitx5 runs, but Qt has no module for it: the context fcitx5 would
        # switch on is another program's. Every call to its controller is watched.
        monitor = self.session.start_process(
            "dbus-monitor", ["dbus-monitor", "--session",
                             "interface='org.fcitx.Fcitx.Controller1'"],
            stdout=subprocess.PIPE)
        calls = LinePipe(monitor, "dbus-monitor")
        calls.wait_line(lambda line: "NameAcquired" in line, SETTLE_TIMEOUT, "the monitor ready")
        VelnorTestCase.start_velnor(self, "/i", "/3", "/m", QT_IM_MODULE=None)
        self.keys("ctrl+2", "ctrl+1")  # the source field takes the focus again
        self.type("ka")
        self.keys("Return")
        self.assertEqual(self.result_line("ka"), "ka")
        # A call of our own marks the end of what velnor sent meanwhile.
        self.current_input_method()
        end, _ = calls.wait_line(lambda line: "member=CurrentInputMethod" in line,
                                 SETTLE_TIMEOUT, "the marker call")
        self.assertFalse([line for line in calls.lines[:end] if "member=Activate" in line])


class WithoutFrameworkTest(VelnorTestCase):
    def test_i_does_nothing_and_says_nothing(self):
        # fcitx5 is installed, and the session bus could start it on demand.
        app = self.start_velnor("/i", "/3", "/m", **fcitx5_framework.CLIENT_ENV)
        self.type("aiueo")
        self.keys("Return")
        self.assertEqual(self.copy_result_line(), "aiueo")
        self.assertFalse(fcitx5_framework.running(self.session), "fcitx5 was started for velnor")
        self.assertEqual(app.log(), "")


if __name__ == "__main__":
    unittest.main()
