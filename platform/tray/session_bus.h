#pragma once

#include <QDBusConnection>
#include <QString>

// A connection of its own to the session bus (SessionBusAddress) under
// Name; not connected when there is no session bus. Never starts a bus:
// libdbus's fallback would launch a dbus-daemon that outlives the program.
QDBusConnection ConnectToSessionBus(const QString& Name);
