#pragma once

#include <xcb/xcb.h>

#include <string>

namespace X11Desktop {

// Ends the feedback a launcher shows while a launch is starting (a busy
// cursor, a "starting" task entry) for the startup id that launch was given:
// the startup-notification "remove" message. Another process may end it, as
// the running instance does for a second launch it took over. Does nothing
// for an empty id.
void EndStartupFeedback(xcb_connection_t* c, const std::string& StartupId);

} // namespace X11Desktop
