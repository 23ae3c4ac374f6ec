#pragma once

#include <QMargins>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// The few window-manager services Qt does not offer, spoken directly to an
// EWMH window manager over the X connection. Every call does nothing (or
// returns nothing) when the program does not run on X11.
namespace X11Desktop {

enum TWindowState : unsigned {
    wsAbove = 1,       // _NET_WM_STATE_ABOVE
    wsSkipTaskbar = 2, // _NET_WM_STATE_SKIP_TASKBAR
    wsSkipPager = 4,   // _NET_WM_STATE_SKIP_PAGER
};

bool Available();

// Why no X server can be reached where DISPLAY points ("DISPLAY is not set"),
// empty when one can. Opens a connection of its own: it needs no toolkit.
std::string DisplayProblem();

// Sets or clears states on a top-level window. An unmapped window gets its
// _NET_WM_STATE property written (the manager reads it when mapping); a
// mapped one is changed by asking the window manager.
void SetWindowStates(QWidget* Window, unsigned States, bool On);

// The window's frame sizes as far as the window manager has told them, in the
// scaled pixels Qt places the window in (the manager's device pixels divided
// by the screen's device-pixel ratio), none
// before it has. The first call for an unmapped window asks the manager for
// them and returns at once: the answer comes later, if at all.
std::optional<QMargins> FrameExtents(QWidget* Window);

// Asks the window manager for the frame sizes of an unmapped window that will
// not change its kind any more, without reading them: the answer has until the
// first FrameExtents call to come.
void RequestFrameExtents(QWidget* Window);

// Calls Changed each time the window manager sets Window's frame sizes, for
// as long as Window lives. FrameExtents gives the new sizes from then on.
void WatchFrameExtents(QWidget* Window, std::function<void()> Changed);

// Brings the window to the front and gives it the input focus, as a pager would.
void Activate(QWidget* Window);

// Asks the window manager to move the window with the mouse from where the
// pointer is now until the left button comes up, as a drag on its title bar
// would. False when the manager offers no such move or the left button is up.
bool StartMove(QWidget* Window);

// Where the window's top-left corner is on the screen now, as the X server
// has it, in scaled pixels. One round trip.
std::optional<QPoint> WindowPosition(QWidget* Window);

// Asks for the window's top-left corner to go to Position (scaled pixels),
// by the X server's own reckoning of where the window is, not Qt's.
void MoveWindow(QWidget* Window, QPoint Position);

// The window owning a selection ("CLIPBOARD"), 0 when there is none. One round trip.
std::uint32_t SelectionOwner(const char* Selection);

} // namespace X11Desktop
