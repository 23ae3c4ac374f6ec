/*
 * Shows a start-up failure message as a desktop notification when stderr is not a terminal,
 * creating a short-lived Qt core application first if none exists, since the session bus needs
 * one. Notify makes one blocking Notify call to the freedesktop notification service and returns
 * without a word when there is no session bus.
 */
#include "ui/start_failure_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <memory>
#include <unistd.h>

namespace {

constexpr int NotifyTimeoutMs = 2000;
constexpr unsigned char CriticalUrgency = 2;

void Notify(const QString& Text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency)},
        {QStringLiteral("desktop-entry"), QStringLiteral("io.github.velnor.Velnor")}};
    // Arguments follow the notification spec's order: application name, replaces id 0 for a new
    // notice, icon, summary, body, no actions, the hints, and -1 for the server's default expiry.
    call.setArguments({QStringLiteral("Velnor"), 0u, QStringLiteral("io.github.velnor.Velnor"),
                       QStringLiteral("Velnor"), Text, QStringList(), hints, -1});
    // Blocks for the reply, at most NotifyTimeoutMs, so the message has been handed over before
    // this returns.
    bus.call(call, QDBus::Block, NotifyTimeoutMs);
}

} // namespace

void NotifyStartFailure(const std::string& Utf8Text) {
    if (isatty(STDERR_FILENO))
        return;
    // Before the display is open there is no application object yet; the bus wants one.
    std::unique_ptr<QCoreApplication> core;
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives; the object itself goes away when core leaves scope.
        static int argc = 1;
        static char name[] = "velnor";
        static char* argv[] = {name, nullptr};
        core = std::make_unique<QCoreApplication>(argc, argv);
    }
    Notify(QString::fromStdString(Utf8Text));
}
