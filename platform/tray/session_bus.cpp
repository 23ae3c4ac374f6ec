/*
 * Opens a named connection at SessionBusAddress, or an unconnected one when that address is empty.
 */
#include "tray/session_bus.h"

#include "base/session_bus_address.h"

QDBusConnection ConnectToSessionBus(const QString& Name) {
    std::string address = SessionBusAddress();
    if (address.empty())
        return QDBusConnection(Name);
    return QDBusConnection::connectToBus(QString::fromStdString(address), Name);
}
