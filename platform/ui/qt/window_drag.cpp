#include "ui/qt/window_drag.h"

#include "ui/qt/x11_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Follows the mouse until the left button comes up. The first motion is the
// anchor: the cursor position of the press is not known here on every platform.
class TFollowMouse : public QObject {
public:
    explicit TFollowMouse(QWidget* Window) : QObject(Window), FWindow(Window) {
        Window->grabMouse();
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* Event) override {
        if (!FWindow) {
            Finish();
            return false;
        }
        switch (Event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                Finish();
                return false;
            }
            QPoint cursor = mouse->globalPosition().toPoint();
            if (!FAnchored) {
                FAnchored = true;
                FCursorStart = cursor;
                FWindowStart = FWindow->pos();
            }
            FWindow->move(FWindowStart + cursor - FCursorStart);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
                Finish();
            return false;
        case QEvent::Hide:
            if (!FWindow->isVisible())
                Finish();
            return false;
        default:
            return false;
        }
    }

private:
    void Finish() {
        if (FFinished)
            return;
        FFinished = true;
        qApp->removeEventFilter(this);
        if (FWindow && QWidget::mouseGrabber() == FWindow)
            FWindow->releaseMouse();
        deleteLater();
    }

    QPointer<QWidget> FWindow;
    QPoint FCursorStart;
    QPoint FWindowStart;
    bool FAnchored = false;
    bool FFinished = false;
};

} // namespace

void BeginWindowDrag(QWidget* Window) {
    Window = Window->window();
    if (!Window->isVisible() || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // Not QWindow::startSystemMove: it starts from the last pointer position Qt
    // noted for the window, which a press on a disabled window can leave stale.
    if (X11Window::StartMove(Window))
        return;
    new TFollowMouse(Window);
}
