/*
 * Caches each window's _NET_FRAME_EXTENTS, read on the first Extents call and afterwards only when
 * a PropertyNotify reports a new value for a window already in the cache. An unset value is cached
 * as empty, and for an unmapped window the manager is asked once, so that the value arrives by a
 * later event. DestroyNotify drops both the cached sizes and the record of having asked.
 */
#include "x11/frame_extents.h"

#include "x11/xcb_calls.h"

#include <vector>

using namespace XcbCalls;

namespace X11Desktop {

TFrameExtentsWatch::TFrameExtentsWatch(xcb_connection_t* c)
    : FConnection(c), FFrameExtents(Atom(c, "_NET_FRAME_EXTENTS")) {}

std::optional<TFrameMargins> TFrameExtentsWatch::Read(xcb_window_t Window) const {
    // Left, right, top, bottom.
    std::vector<std::uint32_t> values =
        ReadCardinals(FConnection, Window, FFrameExtents, XCB_ATOM_CARDINAL);
    // A missing property, one of another format, or one with other than four values counts as
    // unknown.
    if (values.size() != 4)
        return std::nullopt;
    // Reordered into left, top, right, bottom: values {4, 4, 24, 4} give Left 4, Top 24, Right 4,
    // Bottom 4.
    return TFrameMargins{static_cast<int>(values[0]), static_cast<int>(values[2]),
                         static_cast<int>(values[1]), static_cast<int>(values[3])};
}

std::optional<TFrameMargins> TFrameExtentsWatch::Extents(xcb_window_t Window) {
    if (auto it = FKnown.find(Window); it != FKnown.end())
        return it->second;
    std::optional<TFrameMargins> extents = Read(Window);
    // The empty result is cached too, so later calls return it without a round trip until an event
    // brings a value.
    FKnown.emplace(Window, extents);
    if (!extents)
        Request(Window);
    return extents;
}

// A manager frames a window when it maps it; asked before, it tells the
// frame it is going to draw.
void TFrameExtentsWatch::Request(xcb_window_t Window) {
    // insert's second is false for a window asked before, and a window already mapped is not
    // asked.
    if (FAsked.insert(Window).second && !IsMapped(FConnection, Window))
        SendToRoot(FConnection, Window, Atom(FConnection, "_NET_REQUEST_FRAME_EXTENTS"), {});
}

xcb_window_t TFrameExtentsWatch::HandleEvent(const xcb_generic_event_t& Event) {
    // The top bit marks an event sent by another client; masking it lets such events match too.
    switch (Event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
        if (notify.state != XCB_PROPERTY_NEW_VALUE || notify.atom != FFrameExtents)
            return XCB_NONE;
        // Windows Extents was never asked about are ignored, so the cache holds only windows the
        // program has looked at.
        auto known = FKnown.find(notify.window);
        if (known == FKnown.end())
            return XCB_NONE;
        std::optional<TFrameMargins> extents = Read(notify.window);
        if (!extents)
            return XCB_NONE;
        known->second = extents;
        return notify.window;
    }
    case XCB_DESTROY_NOTIFY: {
        xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(Event).window;
        // The server may reuse a destroyed window's id, so nothing about it is kept.
        FKnown.erase(window);
        FAsked.erase(window);
        return XCB_NONE;
    }
    default:
        return XCB_NONE;
    }
}

} // namespace X11Desktop
