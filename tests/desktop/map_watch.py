"""Noticing within a millisecond or so that a process's top-level window has
become viewable, for timing start-up.

Polling with xwininfo or xdotool costs a process start per poll, which on a
small machine competes with the program being timed; this keeps one X
connection through libX11 (ctypes) and reads the window manager's client list,
each client's _NET_WM_PID and its map state."""

import ctypes
import ctypes.util
import time

_IS_VIEWABLE = 2
_ANY_PROPERTY_TYPE = 0
_SUCCESS = 0


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


def _load():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XGetWindowProperty.restype = ctypes.c_int
    lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(_XWindowAttributes)]
    lib.XGetWindowAttributes.restype = ctypes.c_int
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    lib.XSetErrorHandler.restype = ctypes.c_void_p
    return lib


_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window may vanish between listing and asking about it; such an X error is
# expected here and must not end the process (libX11's default handler exits).
_ignore_errors = _ERROR_HANDLER_TYPE(lambda display, event: 0)


class MapWatch:
    def __init__(self, display):
        self._x = _load()
        self._x.XSetErrorHandler(ctypes.cast(_ignore_errors, ctypes.c_void_p))
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise OSError(f"cannot open X display {display}")
        self._root = self._x.XDefaultRootWindow(self._display)
        self._client_list = self._x.XInternAtom(self._display, b"_NET_CLIENT_LIST", 0)
        self._wm_pid = self._x.XInternAtom(self._display, b"_NET_WM_PID", 0)

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None

    def _cardinals(self, window, atom):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self._x.XGetWindowProperty(self._display, window, atom, 0, 4096, 0,
                                            _ANY_PROPERTY_TYPE, ctypes.byref(actual_type),
                                            ctypes.byref(actual_format), ctypes.byref(count),
                                            ctypes.byref(after), ctypes.byref(data))
        if status != _SUCCESS or not data.value:
            return []
        try:
            if actual_format.value != 32:
                return []
            # Format-32 data comes as C longs, whatever their size.
            values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
            return [values[i] for i in range(count.value)]
        finally:
            self._x.XFree(data)

    def viewable_window_of(self, pid):
        """A viewable client window owned by `pid`, or None."""
        for window in self._cardinals(self._root, self._client_list):
            if self._cardinals(window, self._wm_pid) != [pid]:
                continue
            attributes = _XWindowAttributes()
            if (self._x.XGetWindowAttributes(self._display, window, ctypes.byref(attributes))
                    and attributes.map_state == _IS_VIEWABLE):
                return window
        return None

    def wait_viewable(self, pid, timeout, interval=0.0005, gone=lambda: False):
        """Polls until `pid` has a viewable window; returns (window,
        time.monotonic() when it was seen). Raises when `gone()` or on timeout."""
        deadline = time.monotonic() + timeout
        while True:
            window = self.viewable_window_of(pid)
            now = time.monotonic()
            if window:
                return window, now
            if gone():
                raise RuntimeError(f"process {pid} ended before showing a window")
            if now >= deadline:
                raise TimeoutError(f"no viewable window of process {pid} within {timeout:g} s")
            time.sleep(interval)
