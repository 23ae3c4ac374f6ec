#pragma once

#include "ui/window_handle.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// The program's forms and its dialogs (message boxes); not the toolkit's
// own top-level widgets, such as a tray icon's window, nor menus.
bool IsProgramWindow(QWidget* Widget);

// The application's own window. This desktop has no owner window that
// carries the task-bar button and takes the program's windows with it, so it
// is virtual: a visibility flag and a minimized state. Minimizing withdraws
// every window of the program at once; restoring maps the same windows back,
// at their place and size, without activating them.
class TApplicationWindow : public TWindowHandle, public QObject {
public:
    TApplicationWindow();

    bool Visible() const { return FVisible; }
    bool Minimized() const { return FMinimized; }

    // Withdraws the program's windows and enters the minimized state.
    void Minimize();
    // Maps the withdrawn windows back and leaves the minimized state.
    void Restore();
    // Brings back, not activated, the windows the window manager iconified.
    void KeepOnScreen();

    void WndProc(TMessage& Message) override;
    QWidget* Window() const override { return nullptr; }
    bool Show(int CmdShow) override;

    // Every top-level window of the program is kept off the task bar and the
    // pager before each map; a title-bar minimize goes to OnMinimizeCommand.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    std::function<void()> OnMinimizeCommand;

private:
    static void ShowWithoutActivating(QWidget* Widget);

    bool FVisible = false;
    bool FMinimized = false;
    std::vector<QPointer<QWidget>> FWithdrawn;
};
