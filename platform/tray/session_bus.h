#pragma once

#include <QDBusConnection>
#include <QString>

// The address of the user's session bus: DBUS_SESSION_BUS_ADDRESS, else the
// socket a user session keeps at $XDG_RUNTIME_DIR/bus; empty when there is
// none. Never starts a bus: libdbus's fallback would launch a dbus-daemon
// that outlives the program.
QString SessionBusAddress();

// A connection of its own to the session bus under Name; not connected when
// there is no session bus.
QDBusConnection ConnectToSessionBus(const QString& Name);
