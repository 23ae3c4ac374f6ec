"""The owner of an X selection, which no command-line tool of the desktop stack reports.

Talks to libX11 through ctypes: three calls, no Python X library needed."""

import ctypes
import ctypes.util

_xlib = None


def _load_xlib():
    global _xlib
    if _xlib is None:
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        lib = ctypes.CDLL(path)
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.restype = ctypes.c_int
        _xlib = lib
    return _xlib


def selection_owner(display, selection):
    """The window id owning `selection` on `display` (":5"), 0 when none.

    Raises OSError when the display cannot be opened."""
    xlib = _load_xlib()
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise OSError(f"cannot open X display {display}")
    try:
        atom = xlib.XInternAtom(connection, selection.encode(), 0)
        return xlib.XGetSelectionOwner(connection, atom)
    finally:
        xlib.XCloseDisplay(connection)
