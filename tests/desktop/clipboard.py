"""The X11 CLIPBOARD selection of an XSession, read and written through xclip,
the way another program on the desktop would use it."""

import subprocess

from polling import wait_until
from x_selection import selection_owner

CLIPBOARD_TIMEOUT = 10.0


def read_clipboard(session, target="UTF8_STRING"):
    """The clipboard's text, or None when no owner offers it in `target`."""
    data = read_clipboard_bytes(session, target)
    return None if data is None else data.decode("utf-8", "replace")


def read_clipboard_bytes(session, target):
    try:
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-target", target],
                              env=session.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=CLIPBOARD_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        return None
    return done.stdout


def clipboard_stamp(session):
    """Changes whenever any program takes the clipboard: its owner window and
    the time of taking it (TIMESTAMP, which tells apart two copies by the same
    owner)."""
    return (selection_owner(session.display, "CLIPBOARD"),
            read_clipboard_bytes(session, "TIMESTAMP"))


def write_clipboard(session, text):
    """Makes xclip own the clipboard with `text` and waits until it answers.

    xclip stays in the foreground (-quiet) as one of the session's processes,
    so the session ends it with the others; it also ends by itself once another
    program takes the clipboard."""
    owner = session.start_process("xclip", ["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                  stdin=subprocess.PIPE)
    owner.popen.stdin.write(text.encode("utf-8"))
    owner.popen.stdin.close()
    wait_until(lambda: read_clipboard(session) == text, CLIPBOARD_TIMEOUT,
               f"xclip to offer {text!r} on the clipboard")
    return owner


def offer_clipboard(session, data, target):
    """Makes xclip own the clipboard offering the bytes `data` in `target`
    alone, and waits until it answers; ended as write_clipboard's is."""
    owner = session.start_process(
        "xclip", ["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"],
        stdin=subprocess.PIPE)
    owner.popen.stdin.write(data)
    owner.popen.stdin.close()
    wait_until(lambda: read_clipboard_bytes(session, target) == data, CLIPBOARD_TIMEOUT,
               f"xclip to offer {target} on the clipboard")
    return owner
