"""When a starting program's top-level window is mapped, and when the program
first draws into it, as the X server sees them: for timing start-up.

Every window created on the root is given a DAMAGE object at once, while it is
still unmapped and empty, and its structure events are selected. The first
damage report on the program's window is its first frame really drawn: a Qt
window has no background of its own, so mapping it draws nothing into it, and
the window manager draws its frame into windows of its own. Events are read as
they come (select on the connection), so each is timed within a fraction of a
millisecond, and the watch takes no processor time while it waits."""

import select
import time

from Xlib import X, Xatom, display, error
from Xlib.ext import damage


class WindowSeenLate(RuntimeError):
    """The window was mapped before the watch could give it a damage object:
    it may have been drawn into already, so its first frame is not known."""


class _Seen:
    def __init__(self, window, override):
        self.window = window
        self.override = override
        self.mapped_at = None
        self.drawn_at = None
        # Mapped already when its damage object was made: it may have been
        # drawn before, so its first frame cannot be timed.
        self.late = False
        self.owner_checked = False
        self.is_program_window = False


class FirstFrameWatch:
    def __init__(self, display_name):
        self._d = display.Display(display_name)
        if not self._d.has_extension("DAMAGE"):
            raise RuntimeError("the X server has no DAMAGE extension")
        self._d.damage_query_version()
        self._root = self._d.screen().root
        self._root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._pid_atom = self._d.intern_atom("_NET_WM_PID")
        self._type_atom = self._d.intern_atom("_NET_WM_WINDOW_TYPE")
        self._normal_atom = self._d.intern_atom("_NET_WM_WINDOW_TYPE_NORMAL")
        self._d.set_error_handler(lambda *args: None)  # windows may vanish at any time
        self._d.sync()
        self._windows = {}

    def close(self):
        self._d.close()

    def begin(self):
        """Forgets what came before; call just before starting the program."""
        self._d.sync()
        while self._d.pending_events():
            self._d.next_event()
        self._windows.clear()

    def wait(self, owns, timeout, gone=lambda: False):
        """Waits for a normal top-level window of a process for which
        owns(pid) holds to be mapped and drawn into; returns
        (time.monotonic() when mapped, when first drawn into)."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(f"no window of the program drawn within {timeout:g} s; "
                                   f"seen: {self._describe()}")
            if gone():
                raise RuntimeError("the program ended before drawing a window")
            if not self._d.pending_events():
                select.select([self._d], [], [], min(remaining, 0.05))
            while self._d.pending_events():
                self._handle(self._d.next_event(), time.monotonic())
            for seen in self._windows.values():
                # A late window's map may have gone unseen; it is done with at once.
                if not seen.late and (seen.mapped_at is None or seen.drawn_at is None):
                    continue
                if self._is_program(seen, owns):
                    if seen.late:
                        raise WindowSeenLate()
                    return seen.mapped_at, seen.drawn_at

    def _describe(self):
        return "; ".join(
            f"{seen.window.id:#x} override={seen.override} mapped={seen.mapped_at is not None} "
            f"drawn={seen.drawn_at is not None} late={seen.late} "
            f"program={seen.is_program_window if seen.owner_checked else '?'}"
            for seen in self._windows.values()) or "no window"

    def _handle(self, event, now):
        if event.type == X.CreateNotify and event.parent == self._root:
            window = event.window
            seen = _Seen(window, bool(event.override))
            self._windows[window.id] = seen
            window.damage_create(damage.DamageReportNonEmpty)
            window.change_attributes(event_mask=X.StructureNotifyMask)
            try:
                seen.late = window.get_attributes().map_state != X.IsUnmapped
            except error.XError:  # gone already
                del self._windows[window.id]
        elif event.type == X.MapNotify:
            seen = self._windows.get(event.window.id)
            if seen is not None and seen.mapped_at is None:
                seen.mapped_at = now
        elif event.type == self._d.extension_event.DamageNotify:
            seen = self._windows.get(event.drawable.id)
            if seen is not None and seen.drawn_at is None:
                seen.drawn_at = now

    def _is_program(self, seen, owns):
        if not seen.owner_checked:
            seen.owner_checked = True
            try:
                pid = seen.window.get_full_property(self._pid_atom, Xatom.CARDINAL)
                types = seen.window.get_full_property(self._type_atom, Xatom.ATOM)
            except error.XError:  # gone already
                return False
            seen.is_program_window = (
                not seen.override and pid is not None and len(pid.value) == 1
                and owns(pid.value[0]) and types is not None
                and self._normal_atom in types.value)
        return seen.is_program_window
