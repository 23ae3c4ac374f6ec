#pragma once

#include "x11/x11_desktop.h"

#include <QMargins>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The window-manager services of x11/ for Qt's windows, on Qt's own X
// connection, in the scaled pixels Qt places windows in (the server's pixels
// divided by the screen's device-pixel ratio). Every call does nothing (or
// returns nothing) when the program does not run on X11.
namespace X11Window {

using X11Desktop::TWindowState;
using X11Desktop::wsAbove;
using X11Desktop::wsSkipPager;
using X11Desktop::wsSkipTaskbar;

bool Available();

void SetWindowStates(QWidget* Window, unsigned States, bool On);

// The window's frame sizes as far as the window manager has told them, none
// before it has; see TFrameExtentsWatch.
std::optional<QMargins> FrameExtents(QWidget* Window);
void RequestFrameExtents(QWidget* Window);

// Calls Changed each time the window manager sets Window's frame sizes, for
// as long as Window lives. FrameExtents gives the new sizes from then on.
void WatchFrameExtents(QWidget* Window, std::function<void()> Changed);

// Raises the window and gives it the input focus, as a pager would.
void Activate(QWidget* Window);

bool StartMove(QWidget* Window);

// Where the window's top-left corner is now, as the X server has it (Qt may
// not have heard yet where the manager put it). One round trip.
std::optional<QPoint> WindowPosition(QWidget* Window);

// Moves the window's top-left corner by the X server's own reckoning of where
// the window is, not Qt's.
void MoveWindow(QWidget* Window, QPoint Position);

// Whether a program holds the clipboard selection. One round trip.
bool ClipboardOwned();

void EndStartupFeedback(const std::string& StartupId);

} // namespace X11Window
