#include "x11/x11_desktop.h"

#include "x11/xcb_calls.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace XcbCalls;

namespace {

std::optional<QMargins> ReadFrameExtents(xcb_connection_t* c, xcb_window_t window) {
    std::vector<std::uint32_t> values =
        ReadCardinals(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (values.size() != 4)
        return std::nullopt;
    return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                    static_cast<int>(values[1]), static_cast<int>(values[3]));
}

// The frame sizes of the windows asked about, as the event loop has seen them
// change. A window's sizes change only between events, never in the middle of
// the program's own work, so a window placed with them is placed consistently.
class TFrameExtentsWatch : public QAbstractNativeEventFilter {
public:
    static TFrameExtentsWatch& Instance() {
        static TFrameExtentsWatch* watch = [] {
            auto* created = new TFrameExtentsWatch;
            QCoreApplication::instance()->installNativeEventFilter(created);
            return created;
        }();
        return *watch;
    }

    std::optional<QMargins> Extents(xcb_connection_t* c, xcb_window_t window) {
        if (auto it = FKnown.find(window); it != FKnown.end())
            return it->second;
        std::optional<QMargins> extents = ReadFrameExtents(c, window);
        FKnown.emplace(window, extents);
        if (!extents)
            Request(c, window);
        return extents;
    }

    // A manager frames a window when it maps it; asked before, it tells the
    // frame it is going to draw. Once a window.
    void Request(xcb_connection_t* c, xcb_window_t window) {
        if (FAsked.insert(window).second && !IsMapped(c, window))
            SendToRoot(c, window, Atom(c, "_NET_REQUEST_FRAME_EXTENTS"), {});
    }

    void Watch(QWidget* Window, std::function<void()> Changed) {
        FWatchers.emplace_back(Window, std::move(Changed));
        QObject::connect(Window, &QObject::destroyed, [this, Window] {
            std::erase_if(FWatchers,
                          [Window](const auto& watcher) { return watcher.first == Window; });
        });
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(Message);
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY:
            PropertyChanged(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            break;
        case XCB_DESTROY_NOTIFY: {
            xcb_window_t window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            FKnown.erase(window);
            FAsked.erase(window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void PropertyChanged(const xcb_property_notify_event_t& Event) {
        xcb_connection_t* c = Connection();
        // Removed, as when the window is withdrawn, the last sizes stay: the
        // window gets the same frame when it comes back.
        if (!c || Event.state != XCB_PROPERTY_NEW_VALUE ||
            Event.atom != Atom(c, "_NET_FRAME_EXTENTS"))
            return;
        auto known = FKnown.find(Event.window);
        if (known == FKnown.end())
            return;
        std::optional<QMargins> extents = ReadFrameExtents(c, Event.window);
        if (!extents)
            return;
        known->second = extents;
        // A handler may watch or forget windows meanwhile.
        std::vector<std::function<void()>> handlers;
        for (const auto& [window, changed] : FWatchers)
            if (window->internalWinId() == Event.window)
                handlers.push_back(changed);
        for (const auto& changed : handlers)
            changed();
    }

    std::map<xcb_window_t, std::optional<QMargins>> FKnown;
    std::set<xcb_window_t> FAsked;
    std::vector<std::pair<QWidget*, std::function<void()>>> FWatchers;
};

} // namespace

namespace X11Desktop {

std::optional<QMargins> FrameExtents(QWidget* Window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    std::optional<QMargins> extents =
        TFrameExtentsWatch::Instance().Extents(c, static_cast<xcb_window_t>(Window->winId()));
    // The window manager counts device pixels; Qt places windows in pixels
    // scaled by the screen's ratio.
    const qreal ratio = Window->devicePixelRatioF();
    if (!extents || ratio == 1.0)
        return extents;
    auto scaled = [ratio](int Value) { return qRound(Value / ratio); };
    return QMargins(scaled(extents->left()), scaled(extents->top()), scaled(extents->right()),
                    scaled(extents->bottom()));
}

void RequestFrameExtents(QWidget* Window) {
    if (xcb_connection_t* c = Connection())
        TFrameExtentsWatch::Instance().Request(c, static_cast<xcb_window_t>(Window->winId()));
}

void WatchFrameExtents(QWidget* Window, std::function<void()> Changed) {
    if (Connection())
        TFrameExtentsWatch::Instance().Watch(Window, std::move(Changed));
}

} // namespace X11Desktop
