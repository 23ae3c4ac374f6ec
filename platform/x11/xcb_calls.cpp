/*
 * Wraps the xcb requests the desktop code shares; a request that needs an answer waits for its
 * reply and frees it with std::free through a unique_ptr, as xcb allocates replies with malloc.
 * Atoms are cached by name for the whole process, and client messages go to the root of the first
 * screen listed in the setup.
 */
#include "x11/xcb_calls.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace XcbCalls {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // Keyed by name alone across calls with any connection; only found atoms are stored, so a
    // failed lookup is asked again next time.
    static std::map<std::string, xcb_atom_t> known;
    if (auto it = known.find(name); it != known.end())
        return it->second;
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE)
        known.emplace(name, atom);
    return atom;
}

xcb_window_t Root(xcb_connection_t* c) {
    // Always the first screen listed in the connection's setup.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<std::uint32_t> ReadCardinals(xcb_connection_t* c, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t MaxValues) {
    // Offset 0 and a length in 32-bit units, so at most MaxValues values come back; a type other
    // than the property's gives no values.
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, property, type, 0, MaxValues);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // No reply, or 8- or 16-bit data, gives an empty list.
    if (!reply || reply->format != 32)
        return {};
    auto* data = static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    // value_length is a count of bytes here, hence the division by 4.
    int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

void SendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data) {
    // Zero-initialised, so data fields the caller leaves out are sent as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::size_t i = 0;
    // Callers pass at most five values, the size of data32.
    for (std::uint32_t value : data)
        event.data.data32[i++] = value;
    // propagate is 0 and the mask reaches a window manager that selects substructure redirect on
    // the root, as EWMH asks.
    xcb_send_event(c, 0, Root(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Flushed at once so the message is not held in the output buffer.
    xcb_flush(c);
}

bool IsMapped(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    // Viewable and unviewable both count as mapped; a failed reply counts as unmapped.
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

} // namespace XcbCalls
