#pragma once

#include "ui/messages.h"

class QWidget;

// What a window handle stands for inside the platform: a control's window,
// or the application's own (virtual) window.
struct HWND__ {
    virtual ~HWND__() = default;
    virtual void WndProc(TMessage& Message) = 0;
    // The top-level widget behind the handle; none for a virtual window.
    virtual QWidget* Window() const = 0;
    // ShowWindow's commands; returns whether the window was visible before.
    virtual bool Show(int CmdShow) = 0;
};
