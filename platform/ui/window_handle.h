#pragma once

#include "ui/messages.h"

#include <functional>

class QWidget;

// What a window handle stands for inside the platform: a control's window,
// or the application's own (virtual) window.
struct TWindowHandle {
    // Tells the death watches (GUI thread, as every window dies there).
    virtual ~TWindowHandle();
    virtual void WndProc(TMessage& Message) = 0;
    // The top-level widget behind the handle; none for a virtual window.
    virtual QWidget* Window() const = 0;
    // ShowWindow's commands; returns whether the window was visible before.
    virtual bool Show(int CmdShow) = 0;
};

// Runs Watch with each window handle as it dies, so that nothing keeps a
// handle to a window that is gone. Returns a number for RemoveWindowDeathWatch.
// GUI thread only.
int AddWindowDeathWatch(std::function<void(HWND)> Watch);
void RemoveWindowDeathWatch(int Number);
