"""The X11 CLIPBOARD selection of an XSession, used the way another program on
the desktop would: written by xclip, read by asking its owner for it."""

import contextlib
import subprocess

from polling import wait_until
from x_server import SelectionChanges, read_selection

CLIPBOARD_TIMEOUT = 10.0


def read_clipboard(session, target="UTF8_STRING"):
    """The clipboard's text, or None when no owner offers it in `target`."""
    data = read_clipboard_bytes(session, target)
    return None if data is None else data.decode("utf-8", "replace")


def read_clipboard_bytes(session, target):
    return read_selection(session.display, "CLIPBOARD", target, CLIPBOARD_TIMEOUT)


@contextlib.contextmanager
def clipboard_taken(session, what):
    """Waits, on leaving the block, until some program has taken the
    clipboard since the block began (even the owner taking it again)."""
    changes = SelectionChanges(session.display, "CLIPBOARD")
    try:
        yield changes
        wait_until(lambda: changes.changes() > 0, CLIPBOARD_TIMEOUT, what)
    finally:
        changes.close()


def _start_owner(session, data, *xclip_args):
    """xclip owning the clipboard with `data`, once it does. It stays in the
    foreground (-quiet) as one of the session's programs, so it is ended with
    them; it also ends by itself once another program takes the clipboard."""
    with clipboard_taken(session, "xclip to take the clipboard"):
        owner = session.start_process("xclip", ["xclip", "-quiet", "-selection", "clipboard",
                                                *xclip_args, "-i"], stdin=subprocess.PIPE)
        owner.popen.stdin.write(data)
        owner.popen.stdin.close()
    return owner


def write_clipboard(session, text):
    """Makes xclip own the clipboard with `text`, checked by reading it back."""
    owner = _start_owner(session, text.encode("utf-8"))
    offered = read_clipboard(session)
    if offered != text:
        raise AssertionError(f"xclip offers {offered!r} on the clipboard, not {text!r}")
    return owner


def offer_clipboard(session, data, target):
    """Makes xclip own the clipboard offering the bytes `data` in `target`
    alone, checked by reading it back."""
    owner = _start_owner(session, data, "-t", target)
    offered = read_clipboard_bytes(session, target)
    if offered != data:
        raise AssertionError(f"xclip offers {offered!r} as {target}, not {data!r}")
    return owner
