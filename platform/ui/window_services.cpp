/*
 * Activates top-level widgets through X11Desktop, holding the request back until the first
 * exposure when the window is shown but not yet on the screen.
 */
#include "ui/window_services.h"

#include "x11/x11_desktop.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Waits for the window's first exposure, activates it once, then goes.
class TActivateWhenExposed : public QObject {
public:
    // Parented to the widget, so it dies with the widget if no exposure ever comes; the filter
    // sits on the QWindow, which is what receives Expose.
    explicit TActivateWhenExposed(QWidget* Window) : QObject(Window), FWindow(Window) {
        Window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // FWindow is a QPointer, so a widget deleted meanwhile reads as null and nothing is
        // activated.
        if (Event->type() == QEvent::Expose && FWindow && FWindow->windowHandle()->isExposed()) {
            Watched->removeEventFilter(this);
            X11Desktop::Activate(FWindow);
            deleteLater();
        }
        // Returning false lets the window handle every event as usual.
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

void SetForegroundWindow(QWidget* Window) {
    if (!Window || !Window->isWindow())
        return;
    // A hidden window, or one without a native window yet, is activated at once instead of
    // waiting.
    if (Window->windowHandle() && !Window->windowHandle()->isExposed() && Window->isVisible())
        new TActivateWhenExposed(Window);
    else
        X11Desktop::Activate(Window);
}
