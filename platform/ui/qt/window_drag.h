#pragma once

class QWidget;

// Moves a top-level window with the mouse while the left button stays down,
// as a drag on its title bar would. The window manager does the moving where
// it offers to (EWMH _NET_WM_MOVERESIZE, from the pointer's place); elsewhere
// the window follows the mouse's motion. Does nothing unless the left button
// is down.
void BeginWindowDrag(QWidget* Window);
