"""Reading the windows of an XSession through its X connection, and driving
them with real input (xdotool, XTEST)."""

import re
from dataclasses import dataclass

from Xlib import X, display
from Xlib.protocol import event

from polling import wait_until

# Pause between typed characters: real typing speed, so that no key event is
# coalesced or reordered by the X server or the toolkit.
TYPE_DELAY_MS = 20


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def right(self):
        return self.x + self.width

    @property
    def bottom(self):
        return self.y + self.height


def _title_and_instance(session, wid):
    """The window's title and the instance part of its WM_CLASS."""
    server = session.xserver
    name = server.strings(wid, "_NET_WM_NAME") or server.strings(wid, "WM_NAME") or [None]
    instance = server.strings(wid, "WM_CLASS") or [None]
    return name[0], instance[0]


def _window_types(session, wid):
    return [kind.replace("_NET_WM_WINDOW_TYPE_", "")
            for kind in session.xserver.atom_names(wid, "_NET_WM_WINDOW_TYPE")]


def search_windows(session, pid=None, name=None, classname=None, window_type=None):
    """Ids of the viewable windows, top-level or within another (a tray's
    icons), matching all the criteria given: the owning process
    (_NET_WM_PID), regular expressions for the title and the instance name of
    WM_CLASS, and the EWMH window type ("NORMAL", "DIALOG")."""
    server = session.xserver
    found = []
    for wid in server.viewable_windows():
        if pid is not None and server.numbers(wid, "_NET_WM_PID") != [pid]:
            continue
        if name is not None or classname is not None:
            title, instance = _title_and_instance(session, wid)
            if name is not None and (title is None or not re.search(name, title)):
                continue
            if classname is not None and (instance is None or not re.search(classname, instance)):
                continue
        if window_type is not None and window_type not in _window_types(session, wid):
            continue
        found.append(wid)
    return found


def describe_windows(session, pid):
    """The viewable windows of a process as text, for failure messages."""
    lines = []
    for wid in search_windows(session, pid=pid):
        title, instance = _title_and_instance(session, wid)
        kinds = _window_types(session, wid)
        lines.append(f"{wid:#x} {title!r} class {instance!r} type {','.join(kinds) or '-'}")
    return "; ".join(lines) or "none"


def wait_window(session, timeout, pid=None, name=None, classname=None, window_type=None,
                process=None):
    """The single viewable window matching the criteria, once it is there.

    With `process`, fails at once when that process ends while waited for."""

    def found():
        if process is not None and process.has_exited():
            raise AssertionError(f"{process.name} ended before its window was shown:\n"
                                 f"{process.log()}")
        ids = search_windows(session, pid=pid, name=name, classname=classname,
                             window_type=window_type)
        return ids[0] if len(ids) == 1 else None

    try:
        return wait_until(found, timeout, "the window")
    except AssertionError as failure:
        if process is not None and process.has_exited():
            raise
        raise AssertionError(
            f"no single viewable window with pid={pid}, name={name!r}, class={classname!r}, "
            f"type={window_type!r} within {timeout:g} s; the process shows: "
            f"{describe_windows(session, pid) if pid else '?'}") from failure


def is_viewable(session, wid):
    """False as well for a window that is gone."""
    return session.xserver.is_viewable(wid)


def client_rect(session, wid):
    """The window's client area in root coordinates; None when it is gone."""
    rect = session.xserver.rect(wid)
    return Rect(*rect) if rect else None


def cardinals(session, wid, prop):
    """A list-of-numbers property of a window (CARDINAL, _MOTIF_WM_HINTS);
    None when it is not set."""
    return session.xserver.numbers(wid, prop)


def frame_extents(session, wid):
    """(left, right, top, bottom) of the window manager's frame, None before
    the window manager has framed the window."""
    values = cardinals(session, wid, "_NET_FRAME_EXTENTS")
    return tuple(values) if values and len(values) == 4 else None


def frame_rect(session, wid):
    """The window's outer rectangle, frame included, in root coordinates;
    None when the window is gone."""
    left, right, top, bottom = wait_until(lambda: frame_extents(session, wid), 10.0,
                                          f"_NET_FRAME_EXTENTS on window {wid}")
    client = client_rect(session, wid)
    if client is None:
        return None
    return Rect(client.x - left, client.y - top, client.width + left + right,
                client.height + top + bottom)


def screen_size(session):
    """Width and height of the whole screen (the root window)."""
    _, _, width, height = session.xserver.rect(None)
    return width, height


def atoms(session, wid, prop):
    """An ATOM list property of a window (e.g. _NET_WM_STATE) as a list of names."""
    return session.xserver.atom_names(wid, prop)


def window_property(session, wid, prop):
    """A WINDOW property (WM_TRANSIENT_FOR) as a window id, None when it is not set."""
    return session.xserver.first_window(wid, prop)


def stacking_order(session):
    """The managed windows from the bottom of the stack to the top
    (_NET_CLIENT_LIST_STACKING)."""
    return session.xserver.numbers(None, "_NET_CLIENT_LIST_STACKING") or []


def client_list(session):
    """The window manager's managed windows (_NET_CLIENT_LIST)."""
    return session.xserver.numbers(None, "_NET_CLIENT_LIST") or []


def is_above(session, upper, lower):
    """True when the window manager stacks `upper` above `lower`."""
    order = stacking_order(session)
    return upper in order and lower in order and order.index(upper) > order.index(lower)


def text_property(session, wid, prop):
    """A string list property (_NET_WM_NAME, WM_CLASS) as a list of texts,
    None when it is not set."""
    return session.xserver.strings(wid, prop)


def focused_window(session):
    """The window holding the keyboard focus (GetInputFocus), 0 when none."""
    return session.xserver.input_focus()


def active_window(session):
    """The window the window manager names in _NET_ACTIVE_WINDOW, 0 when none."""
    return session.xserver.first_window(None, "_NET_ACTIVE_WINDOW") or 0


def is_inside(session, wid, ancestor):
    """True when window `wid` is `ancestor` or one of its descendants."""
    return session.xserver.is_inside(wid, ancestor)


def has_focus(session, wid):
    """True when the keyboard focus is on the window or one of its children."""
    focus = focused_window(session)
    return focus != 0 and is_inside(session, focus, wid)


def activate(session, wid, timeout=10.0):
    """Asks the window manager to activate the window and waits for the focus."""
    session.run(["xdotool", "windowactivate", str(wid)])
    wait_until(lambda: has_focus(session, wid), timeout, f"window {wid} to take the focus")


def press_keys(session, *keys):
    """Sends key chords (xdotool names: "ctrl+c", "Return") to the focused
    window through XTEST, as real keys."""
    session.run(["xdotool", "key", "--clearmodifiers", *keys])


def type_text(session, text):
    session.run(["xdotool", "type", "--clearmodifiers", "--delay", str(TYPE_DELAY_MS), text])


def click(session, x, y, button=1):
    session.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])


def move(session, wid, x, y):
    """Asks the window manager to move the window's frame to (x, y)."""
    session.run(["xdotool", "windowmove", str(wid), str(x), str(y)])


def close_button_center(session, wid):
    """Where openbox draws the frame's close button: the right end of the
    title bar (titleLayout ends in C), a square as high as the title bar."""
    _, _, top, _ = frame_extents(session, wid)
    frame = frame_rect(session, wid)
    return frame.right - top // 2, frame.y + top // 2


def close_through_frame(session, wid, way):
    """Closes the window the way a user does through its frame: "close button"
    (a click on it) or "alt+F4" (openbox's key binding)."""
    if way == "close button":
        click(session, *close_button_center(session, wid))
    elif way == "alt+F4":
        press_keys(session, "alt+F4")
    else:
        raise ValueError(f"unknown way of closing: {way}")


def request_close(session, wid):
    """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a
    pager or task bar does."""
    server = session.xserver
    message = event.ClientMessage(window=wid, client_type=server.atom("_NET_CLOSE_WINDOW"),
                                  data=(32, [0, 2, 0, 0, 0]))
    server.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                           X.SubstructureNotifyMask)
    server.connection.sync()


class PropertyChanges:
    """Counts the changes of one property of a window (the root window when
    `wid` is None) from the moment it is made."""

    def __init__(self, session, wid, prop):
        self.connection = display.Display(session.display)
        self.atom = self.connection.intern_atom(prop)
        window = (self.connection.screen().root if wid is None else
                  self.connection.create_resource_object("window", wid))
        window.change_attributes(event_mask=X.PropertyChangeMask)
        self.connection.sync()
        self.count = 0

    def changes(self):
        """How many changes have come so far."""
        while self.connection.pending_events():
            notice = self.connection.next_event()
            if notice.type == X.PropertyNotify and notice.atom == self.atom:
                self.count += 1
        return self.count

    def close(self):
        self.connection.close()


def frame_button_center(session, wid, from_right):
    """Where openbox draws a frame button: the title bar ends in the buttons
    of titleLayout (...IMC), squares as high as the title bar; 0 is the close
    button, 1 maximize, 2 iconify."""
    x, y = close_button_center(session, wid)
    _, _, top, _ = frame_extents(session, wid)
    return x - from_right * top, y
