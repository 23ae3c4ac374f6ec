#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <functional>

// A dbus-daemon of the test's own, made the session bus of the process for
// the test's length; and a connection to it that plays the peers.
class TPrivateSessionBus {
public:
    TPrivateSessionBus() {
        FPrevious = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        FDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!FDaemon.waitForReadyRead(10000))
            return;
        Address = QString::fromUtf8(FDaemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
        Peer =
            QDBusConnection::connectToBus(Address, QStringLiteral("test-peer-%1").arg(++Count()));
    }
    ~TPrivateSessionBus() {
        QDBusConnection::disconnectFromBus(Peer.name());
        qputenv("DBUS_SESSION_BUS_ADDRESS", FPrevious);
        FDaemon.terminate();
        FDaemon.waitForFinished(5000);
    }

    bool Up() const { return Peer.isConnected(); }

    QString Address;
    QDBusConnection Peer{QStringLiteral("none")};

private:
    static int& Count() {
        static int count = 0;
        return count;
    }
    QByteArray FPrevious;
    QProcess FDaemon;
};

// Runs the event loop until Condition holds or Ms pass; whether it held.
inline bool EventuallyTrue(const std::function<bool()>& Condition, int Ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!Condition()) {
        if (clock.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
