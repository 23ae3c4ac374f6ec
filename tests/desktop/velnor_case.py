"""Starting the real velnor binary on the private desktop and reading its
result line the way a user would: through Ctrl+C and the clipboard."""

import os

import clipboard
import x_window
from desktop_case import DesktopTestCase
from polling import wait_until

SETTLE_TIMEOUT = 10.0


class VelnorTestCase(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        cls.binary = os.environ.get("VELNOR_BIN")
        if not cls.binary or not os.access(cls.binary, os.X_OK):
            raise RuntimeError("VELNOR_BIN must name the velnor executable "
                               f"(it is {cls.binary!r}); ctest sets it")
        super().setUpClass()

    def start_velnor(self, *args, **env_overrides):
        """Starts velnor and waits for its main window, which must come up
        active by itself (nothing here activates it)."""
        app = self.start_app(self.binary, args, **env_overrides)
        # The type tells the main window from an error box, which has the
        # same title and class.
        app.wait_window(name="^Velnor$", classname="^velnor$", window_type="NORMAL")
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window to take the keyboard focus")
        return app

    def keys(self, *chords):
        x_window.press_keys(self.session, *chords)

    def type(self, text):
        x_window.type_text(self.session, text)

    def copy_result_line(self):
        """Presses Ctrl+C in velnor and returns the text it put on the clipboard.

        Velnor taking the clipboard is what is waited for: keys sent before
        may still be queued, so the clipboard must not be touched meanwhile."""
        try:
            with clipboard.clipboard_taken(self.session, "velnor to take the clipboard"):
                self.keys("ctrl+c")
        except AssertionError:
            raise AssertionError("after Ctrl+C velnor did not take the clipboard") from None
        text = clipboard.read_clipboard(self.session)
        self.assertIsNotNone(text, "velnor took the clipboard but offers no UTF8_STRING text")
        return text
