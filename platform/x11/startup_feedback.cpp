#include "x11/startup_feedback.h"

#include "x11/xcb_calls.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

using namespace XcbCalls;

namespace {

// A value in double quotes, with its quotes and backslashes escaped.
std::string Quoted(const std::string& Value) {
    std::string quoted = "\"";
    for (char c : Value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

namespace X11Desktop {

void EndStartupFeedback(xcb_connection_t* c, const std::string& StartupId) {
    if (StartupId.empty())
        return;
    // The message goes out 20 bytes at a time, its terminating zero included,
    // each piece naming a window of ours so that listeners can put it together.
    const std::string message = "remove: ID=" + Quoted(StartupId) + '\0';
    const xcb_window_t root = Root(c);
    const xcb_window_t sender = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    for (std::size_t offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.data() + offset,
                    std::min<std::size_t>(20, message.size() - offset));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(c, sender);
    xcb_flush(c);
}

} // namespace X11Desktop
