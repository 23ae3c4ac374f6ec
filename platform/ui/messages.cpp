/*
 * Implements the window-message and input helpers on top of Qt. A message goes straight to the
 * handle's WndProc, and a handle with no widget behind it refuses the window-level calls.
 * SetForegroundWindow redirects to an open modal box and, for a shown window whose native window
 * is not exposed yet, leaves a one-shot TActivateWhenExposed helper watching for the first
 * exposure.
 */
#include "ui/messages.h"

#include "base/dispatch.h"
#include "ui/qt/x11_window.h"
#include "ui/window_handle.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

namespace {

// Waits for the window's first exposure, activates it once, then goes.
class TActivateWhenExposed : public QObject {
public:
    // Parented to the window, so the helper is destroyed with it if no exposure ever comes; the
    // caller ensures windowHandle() is not null before constructing.
    explicit TActivateWhenExposed(QWidget* Window) : QObject(Window), FWindow(Window) {
        Window->windowHandle()->installEventFilter(this);
    }

    // Returning false leaves every event, the Expose included, to be handled normally by the
    // window.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && FWindow && FWindow->windowHandle()->isExposed()) {
            // Removing the filter first makes activation happen once even if more Expose events
            // follow.
            Watched->removeEventFilter(this);
            Dispatch([this] { X11Window::Activate(FWindow); });
            deleteLater();
        }
        return false;
    }

private:
    // A QPointer becomes null when the window is destroyed, so an exposure after that activates
    // nothing.
    QPointer<QWidget> FWindow;
};

} // namespace

LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Window)
        return 0;
    // Result starts at 0, so a handler that sets nothing yields 0.
    TMessage message{Msg, WParam, LParam, 0};
    Window->WndProc(message);
    return message.Result;
}

bool ShowWindow(HWND Window, int CmdShow) {
    return Window && Window->Show(CmdShow);
}

bool SetForegroundWindow(HWND Handle) {
    // A handle without a widget, such as the application window, cannot be brought forward and
    // returns false.
    QWidget* window = Handle ? Handle->Window() : nullptr;
    if (!window)
        return false;
    // A window a message box holds takes no keys: the box is brought up instead.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        window = modal;
    // A window without a native handle, or one already exposed, is activated at once.
    if (window->windowHandle() && !window->windowHandle()->isExposed() && window->isVisible())
        new TActivateWhenExposed(window);
    else
        X11Window::Activate(window);
    return true;
}

bool ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return true;
}

bool GetCursorPos(TPoint* Point) {
    if (!Point)
        return false;
    // Copied field by field because TPoint is a plain pair of ints.
    QPoint position = QCursor::pos();
    *Point = {position.x(), position.y()};
    return true;
}

UINT GetDoubleClickTime() {
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}
