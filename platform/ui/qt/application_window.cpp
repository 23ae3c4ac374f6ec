/*
 * Implements the virtual application window. Minimize records the visible program windows as
 * QPointers in FWithdrawn and hides them, and Restore shows those still alive again without
 * activating them. An application-wide event filter keeps each program window off the task bar and
 * pager every time it is shown. It also turns an iconify by the window manager into a queued
 * OnMinimizeCommand.
 */
#include "ui/qt/application_window.h"

#include "base/dispatch.h"
#include "ui/controls.h"
#include "ui/qt/x11_window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWindowStateChangeEvent>

bool IsProgramWindow(QWidget* Widget) {
    // Pop-ups (menus) never count; the rest count only if they are a QDialog or belong to a
    // TControl.
    if (!Widget->isWindow() || Widget->windowType() == Qt::Popup)
        return false;
    return qobject_cast<QDialog*>(Widget) || TControl::FromWidget(Widget);
}

TApplicationWindow::TApplicationWindow() {
    // A filter on the application object sees the events of every object in the program.
    qApp->installEventFilter(this);
}

void TApplicationWindow::Minimize() {
    // Without this guard, a second call would find every window already hidden and replace
    // FWithdrawn with an empty list, so Restore would bring nothing back.
    if (FMinimized)
        return;
    FWithdrawn.clear();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (IsProgramWindow(widget) && widget->isVisible())
            FWithdrawn.emplace_back(widget);
    // A window destroyed while minimized leaves a null QPointer, which Restore skips.
    for (const QPointer<QWidget>& widget : FWithdrawn)
        widget->hide();
    FMinimized = true;
    FVisible = true;
}

void TApplicationWindow::Restore() {
    // Runs even when not minimized, so SW_RESTORE after SW_HIDE makes the window visible again.
    FVisible = true;
    if (!FMinimized)
        return;
    FMinimized = false;
    for (const QPointer<QWidget>& widget : FWithdrawn)
        if (widget)
            ShowWithoutActivating(widget);
    FWithdrawn.clear();
}

void TApplicationWindow::KeepOnScreen() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (IsProgramWindow(widget) && widget->isVisible() && widget->isMinimized())
            ShowWithoutActivating(widget);
}

void TApplicationWindow::ShowWithoutActivating(QWidget* Widget) {
    // The widget's own setting is saved and put back after the show.
    bool withoutActivating = Widget->testAttribute(Qt::WA_ShowWithoutActivating);
    Widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // A window the window manager iconified comes back in the normal state.
    if (Widget->isMinimized())
        Widget->setWindowState(Widget->windowState() & ~Qt::WindowMinimized);
    Widget->show();
    Widget->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
}

void TApplicationWindow::WndProc(TMessage& Message) {
    // Handles no message, so every SendMessageA to this handle returns 0.
    Message.Result = 0;
}

bool TApplicationWindow::Show(int CmdShow) {
    // For example, Show(SW_HIDE) while visible returns true and clears FVisible; any other CmdShow
    // changes nothing but still returns the previous flag.
    bool wasVisible = FVisible;
    if (CmdShow == SW_HIDE)
        FVisible = false;
    else if (CmdShow == SW_RESTORE)
        Restore();
    return wasVisible;
}

bool TApplicationWindow::eventFilter(QObject* Watched, QEvent* Event) {
    // Only widgets are examined; events of native windows and other objects pass untouched.
    if (!Watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    if (Event->type() == QEvent::Show && IsProgramWindow(widget)) {
        // The window manager forgets these whenever a window is withdrawn.
        X11Window::SetWindowStates(widget, X11Window::wsSkipTaskbar | X11Window::wsSkipPager, true);
    } else if (Event->type() == QEvent::WindowStateChange && IsProgramWindow(widget) &&
               widget->isMinimized()) {
        // The window manager iconified a window (title-bar button, window
        // menu): the program minimizes as a whole instead.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked when the queued call runs, after the state change has been handled, not
                // when it was queued.
                if (OnMinimizeCommand)
                    Dispatch(OnMinimizeCommand);
            },
            Qt::QueuedConnection);
    }
    // The filter never consumes an event, so the widget still handles its show and state change
    // itself.
    return false;
}
