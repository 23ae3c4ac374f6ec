#include "tray/session_bus.h"

#include <QFileInfo>

QString SessionBusAddress() {
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    QString socket = runtime + QStringLiteral("/bus");
    return QFileInfo(socket).exists() ? QStringLiteral("unix:path=") + socket : QString();
}

QDBusConnection ConnectToSessionBus(const QString& Name) {
    QString address = SessionBusAddress();
    if (address.isEmpty())
        return QDBusConnection(Name);
    return QDBusConnection::connectToBus(address, Name);
}
