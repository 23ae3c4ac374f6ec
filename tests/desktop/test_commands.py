"""velnor's clipboard, date and time commands against the real X11 clipboard
and the process's regional settings (LC_TIME)."""

import os
import re
import subprocess
import sys
import time
import unittest

import clipboard
import x_window
from line_pipe import LinePipe
from polling import wait_until
from velnor_case import SETTLE_TIMEOUT, VelnorTestCase

HERE = os.path.dirname(os.path.abspath(__file__))

# A 1x1 PNG: a clipboard that holds a picture and no text.
PICTURE = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
                        "0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082")


class ClipboardTest(VelnorTestCase):
    def paste_convert_copy(self, args, text):
        """Puts `text` on the clipboard as another program would, pastes it
        into velnor (Ctrl+V), converts it (Ctrl+Z) and returns what velnor then
        copies (Ctrl+C)."""
        self.start_velnor(*args)
        clipboard.write_clipboard(self.session, text)
        self.keys("ctrl+v", "ctrl+z")
        return self.copy_result_line()

    def test_japanese_text_goes_through_paste_and_copy(self):
        cases = [
            # args, clipboard text, result line expected back
            (["/3", "/h"], "カタカナと漢字、ひらがな", "かたかなと漢字、ひらがな"),
            (["/2", "/m"], "ｶﾞｷﾞ abc", "ガギ　ａｂｃ"),
            # No CP932 form: the emoji enters the program as "?".
            (["/3", "/m"], "Ω😀", "Ω?"),
        ]
        for args, text, expected in cases:
            with self.subTest(text=text):
                try:
                    self.assertEqual(self.paste_convert_copy(args, text), expected)
                finally:
                    self.apps[-1].end()

    def test_paste_works_from_the_result_field_too(self):
        self.start_velnor("/3", "/m")
        clipboard.write_clipboard(self.session, "貼り付け")
        # Tab: focus to the result field; Ctrl+V still replaces the source line.
        self.keys("Tab", "ctrl+v", "ctrl+z")
        self.assertEqual(self.copy_result_line(), "貼り付け")

    def test_copy_of_an_empty_result_line_empties_the_clipboard(self):
        self.start_velnor()
        clipboard.write_clipboard(self.session, "前の内容")
        self.assertEqual(self.copy_result_line(), "")

    def test_paste_takes_text_offered_only_as_utf8_plain_text(self):
        self.start_velnor("/3", "/m")
        clipboard.offer_clipboard(self.session, "貼り付け".encode(), "text/plain;charset=utf-8")
        self.keys("ctrl+v", "ctrl+z")
        self.assertEqual(self.copy_result_line(), "貼り付け")

    def test_paste_of_a_picture_changes_nothing(self):
        self.start_velnor("/3", "/m")
        self.type("kept")
        clipboard.offer_clipboard(self.session, PICTURE, "image/png")
        self.keys("ctrl+v", "ctrl+z")
        self.assertEqual(self.copy_result_line(), "kept")


class FailedPasteTest(VelnorTestCase):
    """Another program offers text on the clipboard and then fails to hand it
    over (failing_clipboard_owner.py): the paste fails with the clipboard
    error, in an error box that belongs to the main window, and the source
    line stays as it was."""

    def take_clipboard_failing(self, way):
        owner = self.session.start_process(
            f"failing_clipboard_owner-{way}",
            [sys.executable, os.path.join(HERE, "failing_clipboard_owner.py"), way],
            stdout=subprocess.PIPE)
        # It prints its window id once it owns the clipboard.
        pipe = LinePipe(owner, "failing_clipboard_owner")
        pipe.wait_line(str.isdigit, SETTLE_TIMEOUT, "the clipboard taken")
        pipe.close()
        return owner

    def test_a_failed_transfer_shows_the_error_and_keeps_the_source_line(self):
        for way in ("dies", "goes-silent", "breaks-incr"):
            with self.subTest(owner=way):
                app = self.start_velnor("/3", "/m")
                owner = None
                try:
                    self.type("kept")
                    owner = self.take_clipboard_failing(way)
                    self.keys("ctrl+v")
                    # Qt waits five seconds for the owner before it gives up.
                    box = x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid,
                                               name="^Velnor$", window_type="DIALOG")
                    self.assertEqual(
                        x_window.window_property(self.session, box, "WM_TRANSIENT_FOR"),
                        app.window)
                    wait_until(lambda: x_window.is_above(self.session, box, app.window),
                               SETTLE_TIMEOUT, "the error box above velnor's window")
                    wait_until(lambda: x_window.has_focus(self.session, box), SETTLE_TIMEOUT,
                               "the error box to take the keyboard")
                    self.keys("Return")
                    wait_until(lambda: not x_window.is_viewable(self.session, box),
                               SETTLE_TIMEOUT, "the error box to close")
                    self.keys("ctrl+z")
                    self.assertEqual(self.copy_result_line(), "kept")
                finally:
                    app.end()
                    if owner is not None:
                        owner.end()


def seconds_between(before, after):
    """Every local time from one second before `before` to one after `after`."""
    return [time.localtime(second) for second in range(int(before) - 1, int(after) + 2)]


def japanese_date(moment):
    return time.strftime("%Y/%m/%d", moment)


def japanese_time(moment):
    return f"{moment.tm_hour}:{moment.tm_min:02d}:{moment.tm_sec:02d}"


def us_date_fields(moment):
    return moment.tm_mon, moment.tm_mday, moment.tm_year


def us_time_fields(moment):
    hour = moment.tm_hour % 12 or 12
    return hour, moment.tm_min, moment.tm_sec, "AM" if moment.tm_hour < 12 else "PM"


def parse_us_date(text):
    match = re.fullmatch(r"(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})", text)
    if not match:
        return None
    month, day, year = (int(value) for value in match.groups())
    return month, day, year, len(match.group(3))


def parse_us_time(text):
    match = re.fullmatch(r"(\d{1,2}):(\d{2}):(\d{2}) (AM|PM)", text)
    if not match:
        return None
    hour, minute, second, marker = match.groups()
    return int(hour), int(minute), int(second), marker


def installed_locales():
    return subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()


class DateTimeTest(VelnorTestCase):
    def command_result(self, locale, key):
        """Runs the date or time command in velnor under LC_TIME=`locale` and
        returns the result line with the local times around the command."""
        if locale.lower().replace("utf-8", "utf8") not in installed_locales():
            self.fail(f"locale {locale} is not installed: run scripts/install-deps.sh")
        self.start_velnor(LC_ALL=None, LANG="C.UTF-8", LC_TIME=locale)
        before = time.time()
        self.keys(key)
        result = self.copy_result_line()
        return result, seconds_between(before, time.time())

    def test_japanese_date_is_year_month_day(self):
        result, moments = self.command_result("ja_JP.UTF-8", "ctrl+d")
        self.assertIn(result, {japanese_date(moment) for moment in moments})

    def test_japanese_time_is_24_hour_without_leading_zero(self):
        result, moments = self.command_result("ja_JP.UTF-8", "ctrl+n")
        self.assertIn(result, {japanese_time(moment) for moment in moments})

    def test_us_date_is_month_day_year(self):
        result, moments = self.command_result("en_US.UTF-8", "ctrl+d")
        parsed = parse_us_date(result)
        self.assertIsNotNone(parsed, f"{result!r} is not a month/day/year date")
        month, day, year, year_digits = parsed
        accepted = {us_date_fields(moment) for moment in moments}
        if year_digits == 2:
            accepted = {(m, d, y % 100) for m, d, y in accepted}
        self.assertIn((month, day, year), accepted, result)

    def test_us_time_is_12_hour_with_marker_after(self):
        result, moments = self.command_result("en_US.UTF-8", "ctrl+n")
        parsed = parse_us_time(result)
        self.assertIsNotNone(parsed, f"{result!r} is not h:mm:ss AM/PM")
        self.assertIn(parsed, {us_time_fields(moment) for moment in moments}, result)


class AboutBoxTest(VelnorTestCase):
    def test_about_box_is_modal_and_gives_the_focus_back(self):
        app = self.start_velnor()
        self.keys("Tab")  # the focus to the result field
        self.keys("F1")
        box = x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid, name="^概要$")
        wait_until(lambda: x_window.has_focus(self.session, box), SETTLE_TIMEOUT,
                   "the about box to take the keyboard")
        # While the box is open the main window's shortcuts do not act.
        self.keys("ctrl+End", "Return")
        wait_until(lambda: not x_window.is_viewable(self.session, box), SETTLE_TIMEOUT,
                   "the about box to close")
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window to have the keyboard again")
        # Typing lands in the result field, where the focus was.
        self.type("ab")
        self.assertEqual(self.copy_result_line(), "ab")
        self.assertTrue(app.running(), "Ctrl+End reached the main window through the box")

    def test_about_box_opens_above_the_stay_on_top_window_it_belongs_to(self):
        app = self.start_velnor()
        width, height = x_window.screen_size(self.session)
        frame = x_window.frame_rect(self.session, app.window)
        x_window.move(self.session, app.window, (width - frame.width) // 2,
                      (height - frame.height) // 2)

        def covers_the_centre():
            frame = x_window.frame_rect(self.session, app.window)
            return frame.x < width // 2 < frame.right and frame.y < height // 2 < frame.bottom

        wait_until(covers_the_centre, SETTLE_TIMEOUT, "velnor's window over the screen's centre")
        self.keys("F1")
        box = x_window.wait_window(self.session, SETTLE_TIMEOUT, pid=app.pid, name="^概要$")
        wait_until(lambda: x_window.has_focus(self.session, box), SETTLE_TIMEOUT,
                   "the about box to take the keyboard")
        self.assertEqual(x_window.window_property(self.session, box, "WM_TRANSIENT_FOR"),
                         app.window)
        wait_until(lambda: x_window.is_above(self.session, box, app.window), SETTLE_TIMEOUT,
                   "the about box above velnor's stay-on-top window")
        self.keys("Return")
        wait_until(lambda: not x_window.is_viewable(self.session, box), SETTLE_TIMEOUT,
                   "the about box to close")


if __name__ == "__main__":
    unittest.main()
