#pragma once

#include <string>

// The address of the user's session bus: DBUS_SESSION_BUS_ADDRESS, else the
// socket a user session keeps at $XDG_RUNTIME_DIR/bus; empty when there is none.
std::string SessionBusAddress();

// Makes DBUS_SESSION_BUS_ADDRESS name the session bus, or, where there is
// none, an address no connection succeeds on: without it libdbus would
// launch a bus of its own for the first library that asks, which outlives
// the program. Call before anything connects (before the Qt application).
void PinSessionBusAddress();
