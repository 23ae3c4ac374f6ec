/*
 * Keeps its own xcb connection to the default display, follows the owner of the screen's tray
 * selection, and routes window events to registered handlers. The constructor asks for XFixes
 * selection events before reading the present owner, then lets a socket notifier on the
 * connection's descriptor call ReadEvents. ReadEvents takes every queued event through Handle.
 * Handle turns selection notices into OnTrayOwnerChange and sends the listed event types to the
 * handler Listen stored for their window. Flush must follow any request whose reply was awaited,
 * since xcb keeps the events it read meanwhile.
 */
#include "tray/tray_display.h"

#include "x11/xcb_calls.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

struct TFree {
    void operator()(void* Pointer) const { std::free(Pointer); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;

// Walks the setup's screens to the one numbered Number, so for screen 1 of two it returns the
// second entry; null when Number is past the last screen.
xcb_screen_t* NthScreen(xcb_connection_t* Connection, int Number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == Number)
            return it.data;
    return nullptr;
}

} // namespace

TTrayDisplay::TTrayDisplay() {
    // xcb_connect fills FScreenNumber from the display name, and a failed connection must still be
    // disconnected to be freed.
    xcb_connection_t* connection = xcb_connect(nullptr, &FScreenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    FConnection = connection;
    FScreen = NthScreen(FConnection, FScreenNumber);
    if (!FScreen) {
        xcb_disconnect(FConnection);
        FConnection = nullptr;
        return;
    }
    // For screen 0 this interns _NET_SYSTEM_TRAY_S0.
    FTraySelection = Atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(FScreenNumber)));

    // Ask to hear of every change of the selection's owner before reading it,
    // so no change falls between the two.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(FConnection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        FXFixesFirstEvent = xfixes->first_event;
        // XFixes requires the version query before any other request of the extension; its reply
        // is only awaited and freed.
        TReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            FConnection, xcb_xfixes_query_version(FConnection, 1, 0), nullptr));
        xcb_xfixes_select_selection_input(
            FConnection, FScreen->root, FTraySelection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    TReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, FTraySelection), nullptr));
    // No reply, as on an error, counts as no owner.
    FTrayOwner = owner ? owner->owner : XCB_NONE;

    FReader = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(FConnection),
                                                QSocketNotifier::Read);
    QObject::connect(FReader.get(), &QSocketNotifier::activated, FReader.get(),
                     [this] { ReadEvents(); });
    // Sends the subscription and schedules a first read from the loop.
    Flush();
}

TTrayDisplay::~TTrayDisplay() {
    // The notifier goes first, so it never watches a connection already closed.
    FReader.reset();
    if (FConnection)
        xcb_disconnect(FConnection);
}

xcb_atom_t TTrayDisplay::Atom(const char* Name) {
    return XcbCalls::Atom(FConnection, Name);
}

void TTrayDisplay::Listen(xcb_window_t Window, THandler Handler) {
    FHandlers[Window] = std::move(Handler);
}

void TTrayDisplay::Forget(xcb_window_t Window) {
    FHandlers.erase(Window);
}

void TTrayDisplay::Flush() {
    if (!FConnection)
        return;
    xcb_flush(FConnection);
    // Later, from the loop: the caller may be in the middle of its own work.
    QTimer::singleShot(0, FReader.get(), [this] { ReadEvents(); });
}

void TTrayDisplay::ReadEvents() {
    // Only events xcb holds or can read without blocking are taken; each is freed by its wrapper
    // after its handler returns.
    while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
        TReply<xcb_generic_event_t> owned(event);
        Handle(*event);
    }
    // After a connection error no further events can come, so the loop stops waking for this
    // socket.
    if (xcb_connection_has_error(FConnection) && FReader)
        FReader->setEnabled(false);
}

void TTrayDisplay::Handle(const xcb_generic_event_t& Event) {
    // The top bit marks an event sent by another client; masking it treats such events like the
    // server's own.
    const std::uint8_t type = Event.response_type & 0x7f;
    // FXFixesFirstEvent stays 0 without XFixes, which skips this branch; the extension's events
    // are numbered from its first event, selection notify being the first.
    if (FXFixesFirstEvent && type == FXFixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(Event);
        // Another selection, or a notice naming the owner already known, is ignored, so
        // OnTrayOwnerChange runs only on a real change.
        if (notify.selection != FTraySelection || notify.owner == FTrayOwner)
            return;
        FTrayOwner = notify.owner;
        if (OnTrayOwnerChange)
            OnTrayOwnerChange();
        return;
    }
    xcb_window_t window = XCB_NONE;
    // Button and crossing events name their window in the event field, the others in window; any
    // other type has no handler.
    switch (type) {
    case XCB_EXPOSE:
        window = reinterpret_cast<const xcb_expose_event_t&>(Event).window;
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        window = reinterpret_cast<const xcb_button_press_event_t&>(Event).event;
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        window = reinterpret_cast<const xcb_enter_notify_event_t&>(Event).event;
        break;
    case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t&>(Event).window;
        break;
    case XCB_REPARENT_NOTIFY:
        window = reinterpret_cast<const xcb_reparent_notify_event_t&>(Event).window;
        break;
    case XCB_MAP_NOTIFY:
        window = reinterpret_cast<const xcb_map_notify_event_t&>(Event).window;
        break;
    case XCB_UNMAP_NOTIFY:
        window = reinterpret_cast<const xcb_unmap_notify_event_t&>(Event).window;
        break;
    default:
        return;
    }
    // A handler may forget its window, or another, while it runs.
    if (auto it = FHandlers.find(window); it != FHandlers.end()) {
        // The handler is copied before the call, so erasing its map entry from inside leaves the
        // running copy alive.
        THandler handler = it->second;
        handler(Event);
    }
}
