/*
 * Bridges Qt widgets to the X11Desktop calls on Qt's own xcb connection, converting between server
 * pixels and Qt's scaled pixels by each window's device-pixel ratio. Frame extents are tracked by
 * one TQtFrameWatch, made on first use, which sees each xcb event Qt receives, lets
 * TFrameExtentsWatch update its record and calls the handlers watching the changed window. Without
 * an X11 connection each call returns early.
 */
#include "ui/qt/x11_window.h"

#include "x11/frame_extents.h"
#include "x11/startup_feedback.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

xcb_connection_t* Connection() {
    // The X11 native interface is null when Qt runs on another platform, which makes every call
    // below do nothing.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Id(QWidget* Window) {
    // winId gives the widget a native window if it has none yet.
    return static_cast<xcb_window_t>(Window->winId());
}

// The frame sizes of Qt's windows, fed by Qt's event stream, and the
// program's handlers of their changes.
class TQtFrameWatch : public QAbstractNativeEventFilter {
public:
    static TQtFrameWatch& Instance(xcb_connection_t* c) {
        // Created once, by the first call, with that call's connection; the connection passed to
        // later calls is not used, and the watch is never deleted.
        static TQtFrameWatch* watch = [c] {
            auto* created = new TQtFrameWatch(c);
            QCoreApplication::instance()->installNativeEventFilter(created);
            return created;
        }();
        return *watch;
    }

    X11Desktop::TFrameExtentsWatch& Extents() { return FExtents; }

    void Watch(QWidget* Window, std::function<void()> Changed) {
        FWatchers.emplace_back(Window, std::move(Changed));
        // Entries of a destroyed widget are dropped, so nativeEventFilter calls no handler for it
        // afterwards.
        QObject::connect(Window, &QObject::destroyed, [this, Window] {
            std::erase_if(FWatchers,
                          [Window](const auto& watcher) { return watcher.first == Window; });
        });
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t")
            return false;
        xcb_window_t changed = FExtents.HandleEvent(*static_cast<xcb_generic_event_t*>(Message));
        if (changed == XCB_NONE)
            return false;
        // A handler may watch or forget windows meanwhile.
        std::vector<std::function<void()>> handlers;
        for (const auto& [window, handler] : FWatchers)
            if (window->internalWinId() == changed)
                handlers.push_back(handler);
        for (const auto& handler : handlers)
            handler();
        // Returning false lets Qt go on handling the event as usual.
        return false;
    }

private:
    explicit TQtFrameWatch(xcb_connection_t* c) : FExtents(c) {}

    X11Desktop::TFrameExtentsWatch FExtents;
    std::vector<std::pair<QWidget*, std::function<void()>>> FWatchers;
};

int ToScaled(int Value, qreal Ratio) {
    // Server pixels to Qt's: 30 at ratio 1.5 is 20, and 25 rounds to 17.
    return qRound(Value / Ratio);
}

int ToServer(int Value, qreal Ratio) {
    // Qt's pixels to the server's: 20 at ratio 1.5 is 30.
    return qRound(Value * Ratio);
}

} // namespace

namespace X11Window {

bool Available() {
    return Connection() != nullptr;
}

void SetWindowStates(QWidget* Window, unsigned States, bool On) {
    if (xcb_connection_t* c = Connection())
        X11Desktop::SetWindowStates(c, Id(Window), States, On);
}

std::optional<QMargins> FrameExtents(QWidget* Window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    std::optional<X11Desktop::TFrameMargins> extents =
        TQtFrameWatch::Instance(c).Extents().Extents(Id(Window));
    if (!extents)
        return std::nullopt;
    const qreal ratio = Window->devicePixelRatioF();
    return QMargins(ToScaled(extents->Left, ratio), ToScaled(extents->Top, ratio),
                    ToScaled(extents->Right, ratio), ToScaled(extents->Bottom, ratio));
}

void RequestFrameExtents(QWidget* Window) {
    if (xcb_connection_t* c = Connection())
        TQtFrameWatch::Instance(c).Extents().Request(Id(Window));
}

void WatchFrameExtents(QWidget* Window, std::function<void()> Changed) {
    if (xcb_connection_t* c = Connection())
        TQtFrameWatch::Instance(c).Watch(Window, std::move(Changed));
}

void Activate(QWidget* Window) {
    // Qt's own raise and activation come first; the X11Desktop request follows only on X11.
    Window->raise();
    Window->activateWindow();
    if (xcb_connection_t* c = Connection())
        X11Desktop::Activate(c, Id(Window));
}

bool StartMove(QWidget* Window) {
    xcb_connection_t* c = Connection();
    // False without X11, so the caller can fall back to moving the window itself.
    return c && X11Desktop::StartMove(c, Id(Window));
}

std::optional<QPoint> WindowPosition(QWidget* Window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    std::optional<X11Desktop::TScreenPoint> place = X11Desktop::WindowPosition(c, Id(Window));
    if (!place)
        return std::nullopt;
    const qreal ratio = Window->devicePixelRatioF();
    return QPoint(ToScaled(place->X, ratio), ToScaled(place->Y, ratio));
}

void MoveWindow(QWidget* Window, QPoint Position) {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const qreal ratio = Window->devicePixelRatioF();
    X11Desktop::MoveWindow(c, Id(Window),
                           {ToServer(Position.x(), ratio), ToServer(Position.y(), ratio)});
}

bool ClipboardOwned() {
    xcb_connection_t* c = Connection();
    return c && X11Desktop::SelectionOwner(c, "CLIPBOARD") != XCB_NONE;
}

void EndStartupFeedback(const std::string& StartupId) {
    if (xcb_connection_t* c = Connection())
        X11Desktop::EndStartupFeedback(c, StartupId);
}

} // namespace X11Window
