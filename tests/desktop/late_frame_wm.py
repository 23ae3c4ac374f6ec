"""A small window manager that frames normal windows but never answers
_NET_REQUEST_FRAME_EXTENTS: a window learns its frame sizes only when it is
framed, on its first map, as with managers that lack that request.

It keeps a window's client area where the program asked for it (static
gravity) and draws a plain frame of FRAME_EXTENTS around it. Dock windows (the
panel) and the rest are mapped as they are. Nothing else of EWMH is done:
state and activation requests are ignored.

usage: late_frame_wm.py   (on $DISPLAY; ended by SIGTERM)"""

import select
import signal
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event as xevent

NAME = "Late frame"
# left, right, top, bottom, as _NET_FRAME_EXTENTS orders them.
FRAME_EXTENTS = (3, 5, 22, 7)


class LateFrameManager:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.frames = {}  # client window id -> frame window
        self.atom = lambda name: self.d.intern_atom(name)
        refused = error.CatchError(error.BadAccess)
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask
                                    | X.SubstructureNotifyMask, onerror=refused)
        self.d.sync()
        if refused.get_error():
            raise RuntimeError("another window manager runs")
        self.d.set_error_handler(lambda *args: None)  # windows may vanish at any time
        self._announce()

    def _announce(self):
        check = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                        override_redirect=1)
        utf8 = self.atom("UTF8_STRING")
        check.change_property(self.atom("_NET_WM_NAME"), utf8, 8, NAME.encode())
        for window in (check, self.root):
            window.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32,
                                   [check.id])
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                  [self.atom("_NET_FRAME_EXTENTS"),
                                   self.atom("_NET_SUPPORTING_WM_CHECK")])
        # One desktop, as a window manager says: a panel waits for it.
        self.root.change_property(self.atom("_NET_NUMBER_OF_DESKTOPS"), Xatom.CARDINAL, 32, [1])
        self.root.change_property(self.atom("_NET_CURRENT_DESKTOP"), Xatom.CARDINAL, 32, [0])
        self.d.flush()

    def _is_normal(self, window):
        types = window.get_full_property(self.atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        return types is None or self.atom("_NET_WM_WINDOW_TYPE_NORMAL") in types.value

    def map_request(self, window):
        if window.id in self.frames or not self._is_normal(window):
            window.map()
            return
        left, right, top, bottom = FRAME_EXTENTS
        geometry = window.get_geometry()
        frame = self.root.create_window(
            geometry.x - left, geometry.y - top, geometry.width + left + right,
            geometry.height + top + bottom, 0, X.CopyFromParent, background_pixel=0x808080,
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.frames[window.id] = frame
        window.change_save_set(X.SetModeInsert)
        window.reparent(frame, left, top)
        window.change_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32,
                               list(FRAME_EXTENTS))
        window.change_property(self.atom("WM_STATE"), self.atom("WM_STATE"), 32, [1, 0])
        frame.map()
        window.map()
        self._tell_place(window, geometry.x, geometry.y, geometry.width, geometry.height)

    def configure_request(self, request):
        window = request.window
        frame = self.frames.get(window.id)
        mask = request.value_mask
        if frame is None:
            changes = {key: getattr(request, key) for key, bit in (
                ("x", X.CWX), ("y", X.CWY), ("width", X.CWWidth), ("height", X.CWHeight))
                if mask & bit}
            window.configure(**changes)
            return
        left, right, top, bottom = FRAME_EXTENTS
        placed = frame.get_geometry()
        current = window.get_geometry()
        x = request.x if mask & X.CWX else placed.x + left
        y = request.y if mask & X.CWY else placed.y + top
        width = request.width if mask & X.CWWidth else current.width
        height = request.height if mask & X.CWHeight else current.height
        frame.configure(x=x - left, y=y - top, width=width + left + right,
                        height=height + top + bottom)
        window.configure(width=width, height=height)
        self._tell_place(window, x, y, width, height)

    def _tell_place(self, window, x, y, width, height):
        # ICCCM: a reparented window learns its place on the screen from a
        # synthetic ConfigureNotify in root coordinates.
        window.send_event(xevent.ConfigureNotify(
            event=window, window=window, above_sibling=X.NONE, x=x, y=y, width=width,
            height=height, border_width=0, override=0), event_mask=X.StructureNotifyMask)

    def forget(self, window_id):
        frame = self.frames.pop(window_id, None)
        if frame is not None:
            frame.destroy()

    def run(self):
        while True:
            select.select([self.d], [], [])
            while self.d.pending_events():
                self.handle(self.d.next_event())
            self.d.flush()

    def handle(self, ev):
        if ev.type == X.MapRequest:
            self.map_request(ev.window)
        elif ev.type == X.ConfigureRequest:
            self.configure_request(ev)
        elif ev.type == X.UnmapNotify and ev.window.id in self.frames:
            # A withdrawn window leaves its frame; it is framed anew when mapped again.
            window = ev.window
            frame = self.frames[window.id]
            placed = frame.get_geometry()
            left, _, top, _ = FRAME_EXTENTS
            window.reparent(self.root, placed.x + left, placed.y + top)
            self.forget(window.id)
        elif ev.type == X.DestroyNotify:
            self.forget(ev.window.id)


def main():
    signal.signal(signal.SIGTERM, lambda *args: sys.exit(0))
    try:
        manager = LateFrameManager()
    except RuntimeError as failure:
        print(failure, file=sys.stderr)
        return 1
    manager.run()


if __name__ == "__main__":
    sys.exit(main())
