#pragma once

#include <string>

namespace X11Desktop {

// Ends the feedback a launcher shows while a launch is starting (a busy
// cursor, a "starting" task entry) for the startup id that launch was given:
// the startup-notification "remove" message. Another process may end it, as
// the running instance does for a second launch it took over. Does nothing
// off X11 or for an empty id.
void EndStartupFeedback(const std::string& StartupId);

} // namespace X11Desktop
