#pragma once

#include "x11/x11_desktop.h"

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <set>

namespace X11Desktop {

// The frame sizes of the windows asked about, as the connection's events
// have told them change. Fed every event the connection delivers, it changes
// only between events, never in the middle of the program's own work, so a
// window placed with its sizes is placed consistently. The windows must
// report their property changes to the connection, as a toolkit's do.
class TFrameExtentsWatch {
public:
    explicit TFrameExtentsWatch(xcb_connection_t* c);

    // The window's frame sizes as far as the window manager has told them,
    // none before it has. The first call for an unmapped window asks the
    // manager for them (Request) and returns at once: the answer comes later,
    // if at all.
    std::optional<TFrameMargins> Extents(xcb_window_t Window);

    // Asks the manager for the frame an unmapped window is going to get
    // when it is mapped. Once a window.
    void Request(xcb_window_t Window);

    // Follows one event; returns the window whose frame sizes it changed,
    // XCB_NONE for any other event. Removed sizes, as when the window is
    // withdrawn, leave the last ones known: the window gets the same frame
    // when it comes back.
    xcb_window_t HandleEvent(const xcb_generic_event_t& Event);

private:
    std::optional<TFrameMargins> Read(xcb_window_t Window) const;

    xcb_connection_t* FConnection;
    xcb_atom_t FFrameExtents;
    std::map<xcb_window_t, std::optional<TFrameMargins>> FKnown;
    std::set<xcb_window_t> FAsked;
};

} // namespace X11Desktop
