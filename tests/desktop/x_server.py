"""What an XSession's X server holds, read through one python-xlib connection.

Every read is a request to the server: no property value, geometry or focus
is kept here, so a poll sees each change. Only atoms, which never change on
a running server, are remembered. A window that is gone (or not there yet)
reads as unset, never as an error: polls ask about windows that come and go."""

import select
import time

from Xlib import X, Xatom, display, error
from Xlib.ext import res, xfixes

# What the server answers about a window destroyed meanwhile; BadMatch is
# GetImage's answer for a window no longer viewable.
_GONE = (error.BadWindow, error.BadDrawable, error.BadMatch)
_LONG_LENGTH = 1 << 20


class XServer:
    def __init__(self, display_name):
        self.connection = display.Display(display_name)
        self.root = self.connection.screen().root
        self._atoms = {}
        self._names = {}

    def close(self):
        try:
            self.connection.close()
        except error.ConnectionClosedError:  # the server ended first
            pass

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.connection.intern_atom(name)
        return self._atoms[name]

    def atom_name(self, atom):
        if atom not in self._names:
            self._names[atom] = self.connection.get_atom_name(atom)
        return self._names[atom]

    def window(self, wid):
        """The resource object of window `wid`, the root window for None."""
        return self.root if wid is None else self.connection.create_resource_object("window", wid)

    # Properties

    def property(self, wid, name):
        """The property's value (a list of numbers, or bytes for 8-bit
        formats), None when it is unset or the window is gone."""
        try:
            reply = self.window(wid).get_full_property(self.atom(name), X.AnyPropertyType,
                                                       _LONG_LENGTH)
        except _GONE:
            return None
        if reply is None or reply.format == 0:
            return None
        return bytes(reply.value) if reply.format == 8 else list(reply.value)

    def numbers(self, wid, name):
        """A CARDINAL, WINDOW or ATOM list property; None when unset."""
        value = self.property(wid, name)
        return value if isinstance(value, list) else None

    def atom_names(self, wid, name):
        """An ATOM list property (_NET_WM_STATE) as names; [] when unset."""
        return [self.atom_name(atom) for atom in self.numbers(wid, name) or []]

    def strings(self, wid, name):
        """A string list property (WM_CLASS, _NET_WM_NAME) as texts; None when unset."""
        value = self.property(wid, name)
        if not isinstance(value, bytes):
            return None
        texts = value.split(b"\0")
        if value.endswith(b"\0"):
            texts.pop()
        return [text.decode("utf-8", "replace") for text in texts]

    def first_window(self, wid, name):
        """A WINDOW property (_NET_ACTIVE_WINDOW, WM_TRANSIENT_FOR) as a window
        id; None when unset."""
        values = self.numbers(wid, name)
        return values[0] if values else None

    def set_cardinal(self, wid, name, value):
        self.window(wid).change_property(self.atom(name), Xatom.CARDINAL, 32, [value])
        self.connection.sync()

    # Windows

    def is_viewable(self, wid):
        try:
            return self.window(wid).get_attributes().map_state == X.IsViewable
        except _GONE:
            return False

    def rect(self, wid):
        """(x, y, width, height) of the window's inside in root coordinates;
        None when it is gone."""
        window = self.window(wid)
        try:
            geometry = window.get_geometry()
            origin = window.translate_coords(self.root, 0, 0)
        except _GONE:
            return None
        # translate_coords gives where the root's origin is in the window.
        return -origin.x, -origin.y, geometry.width, geometry.height

    def children(self, wid):
        """The window's children from the bottom of the stack up; [] when it is gone."""
        try:
            return [child.id for child in self.window(wid).query_tree().children]
        except _GONE:
            return []

    def parent(self, wid):
        """The window's parent, None for the root or a window gone."""
        try:
            parent = self.window(wid).query_tree().parent
        except _GONE:
            return None
        return parent.id if parent else None

    def is_inside(self, wid, ancestor):
        """True when `wid` is `ancestor` or lies within it."""
        while wid:
            if wid == ancestor:
                return True
            wid = self.parent(wid)
        return False

    def viewable_windows(self):
        """Every viewable window of the screen, top-level or within another.

        A window within one that is not viewable is not viewable either, so
        such subtrees are not read."""
        found = []
        pending = self.children(None)
        while pending:
            wid = pending.pop()
            if self.is_viewable(wid):
                found.append(wid)
                pending.extend(self.children(wid))
        return found

    def input_focus(self):
        """The window holding the keyboard focus; 0 for none or the pointer root."""
        focus = self.connection.get_input_focus().focus
        return focus.id if hasattr(focus, "id") else 0

    def selection_owner(self, selection):
        """The window owning the selection, 0 when none does."""
        owner = self.connection.get_selection_owner(self.atom(selection))
        return owner.id if hasattr(owner, "id") else 0

    def owner_pid(self, wid):
        """The pid of the program whose window `wid` is (X-Resource); None
        when the window is gone or the server does not know the pid."""
        try:
            reply = self.connection.res_query_client_ids(
                [{"client": wid, "mask": res.LocalClientPIDMask}])
        except (error.BadValue, *_GONE):
            return None
        pids = [entry.value[0] for entry in reply.ids if len(entry.value) == 1]
        return pids[0] if pids else None

    def image(self, wid):
        """(width, height, depth, data, visual) of what the window shows,
        children of its depth included; None when it is not viewable."""
        window = self.window(wid)
        try:
            geometry = window.get_geometry()
            visual = window.get_attributes().visual
            picture = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap,
                                       0xFFFFFFFF)
        except _GONE:
            return None
        return geometry.width, geometry.height, picture.depth, picture.data, self.visual(visual)

    def visual(self, visual_id):
        for depth in self.connection.screen().allowed_depths:
            for visual in depth.visuals:
                if visual.visual_id == visual_id:
                    return visual
        raise ValueError(f"no visual {visual_id:#x} on the screen")


class SelectionChanges:
    """Counts how often any program takes a selection (XFixes), from the
    moment it is made; a separate connection, so that the events it selects
    reach no other reader."""

    def __init__(self, display_name, selection):
        self.connection = display.Display(display_name)
        self.connection.xfixes_query_version()
        self.event_type = (self.connection.query_extension("XFIXES").first_event +
                           xfixes.XFixesSelectionNotify)
        self.owner = 0
        self.count = 0
        self.connection.xfixes_select_selection_input(
            self.connection.screen().root, self.connection.intern_atom(selection),
            xfixes.XFixesSetSelectionOwnerNotifyMask)
        self.connection.sync()

    def changes(self):
        """How many times the selection was taken so far; self.owner is the last owner."""
        while self.connection.pending_events():
            notice = self.connection.next_event()
            # By its codes: python-xlib may make the event's class twice.
            if (notice.type == self.event_type and
                    notice.sub_code == xfixes.XFixesSetSelectionOwnerNotify):
                self.count += 1
                self.owner = notice.owner.id if hasattr(notice.owner, "id") else notice.owner
        return self.count

    def close(self):
        self.connection.close()



def read_selection(display_name, selection, target, timeout):
    """What the owner of `selection` gives when asked for `target` (bytes),
    as any program asks: ConvertSelection to a window of its own. None when
    no program owns it, the owner refuses, or it does not answer in time."""
    connection = display.Display(display_name)
    try:
        requestor = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        into = connection.intern_atom("VELNOR_TEST_SELECTION")
        requestor.convert_selection(connection.intern_atom(selection),
                                    connection.intern_atom(target), into, X.CurrentTime)
        connection.flush()
        deadline = time.monotonic() + timeout
        while True:
            while connection.pending_events():
                notice = connection.next_event()
                if notice.type == X.SelectionNotify:
                    if notice.property == X.NONE:
                        return None
                    reply = requestor.get_full_property(into, X.AnyPropertyType, _LONG_LENGTH)
                    if reply is None or reply.property_type == connection.intern_atom("INCR"):
                        raise AssertionError(f"{target} of {selection} came in parts (INCR), "
                                             "which this reader does not take")
                    return bytes(reply.value) if reply.format == 8 else None
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            select.select([connection.fileno()], [], [], remaining)
    finally:
        connection.close()
