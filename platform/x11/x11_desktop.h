#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

// The few window-manager services a toolkit does not offer, spoken directly
// to an EWMH window manager over an X connection. Windows are X window ids,
// and sizes and places are the server's own pixels.
namespace X11Desktop {

enum TWindowState : unsigned {
    wsAbove = 1,       // _NET_WM_STATE_ABOVE
    wsSkipTaskbar = 2, // _NET_WM_STATE_SKIP_TASKBAR
    wsSkipPager = 4,   // _NET_WM_STATE_SKIP_PAGER
};

struct TFrameMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TFrameMargins&) const = default;
};

struct TScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TScreenPoint&) const = default;
};

// Why no X server can be reached where DISPLAY points ("DISPLAY is not set"),
// empty when one can. Opens a connection of its own.
std::string DisplayProblem();

// Sets or clears states on a top-level window. A withdrawn window gets its
// _NET_WM_STATE property written (the manager reads it when mapping), keeping
// the states it names already; a mapped or iconic one is changed by asking the
// manager, which owns the property then.
void SetWindowStates(xcb_connection_t* c, xcb_window_t Window, unsigned States, bool On);

// Asks the manager to bring the window to the front and give it the input
// focus, as a pager would.
void Activate(xcb_connection_t* c, xcb_window_t Window);

// Asks the window manager to move the window with the mouse from where the
// pointer is now until the left button comes up, as a drag on its title bar
// would. False when the manager offers no such move or the left button is up.
bool StartMove(xcb_connection_t* c, xcb_window_t Window);

// Where the window's top-left corner is on the screen now. One round trip.
std::optional<TScreenPoint> WindowPosition(xcb_connection_t* c, xcb_window_t Window);

// Asks for the window's top-left corner to go to Position.
void MoveWindow(xcb_connection_t* c, xcb_window_t Window, TScreenPoint Position);

// The window owning a selection ("CLIPBOARD"), XCB_NONE when there is none.
// One round trip.
xcb_window_t SelectionOwner(xcb_connection_t* c, const char* Selection);

} // namespace X11Desktop
