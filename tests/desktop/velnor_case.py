"""Starting the real velnor binary on the private desktop and reading its
result line the way a user would: through Ctrl+C and the clipboard."""

import os

import clipboard
import x_window
from desktop_case import DesktopTestCase
from polling import wait_until

# Whatever a test expects on the clipboard, it is never this.
SENTINEL = "velnor-desktop-test: clipboard not written yet"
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
        app.wait_window(name="^Velnor$", classname="^velnor$")
        wait_until(lambda: x_window.has_focus(self.session, app.window), SETTLE_TIMEOUT,
                   "velnor's window to take the keyboard focus")
        return app

    def keys(self, *chords):
        x_window.press_keys(self.session, *chords)

    def type(self, text):
        x_window.type_text(self.session, text)

    def copy_result_line(self):
        """Presses Ctrl+C in velnor and returns what it put on the clipboard."""
        clipboard.write_clipboard(self.session, SENTINEL)
        self.keys("ctrl+c")
        return wait_until(lambda: self._clipboard_changed(), SETTLE_TIMEOUT,
                          "velnor to put its result line on the clipboard")[0]

    def _clipboard_changed(self):
        text = clipboard.read_clipboard(self.session)
        # Wrapped so that an empty result line counts as a change.
        return (text,) if text is not None and text != SENTINEL else None
