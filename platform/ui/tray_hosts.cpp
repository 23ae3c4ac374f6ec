/*
 * Finds the programs that can show tray icons: a status-notifier watcher on the session bus and
 * the X screen's XEmbed tray owner. The watcher's owner is read once at construction, then
 * followed by owner-change signals, which also clear the host flag and call OnChange. Each Look
 * asks the current watcher whether a host has registered until it says yes, and reads the XEmbed
 * owner afresh every time. Without a connected session bus no watch is made, FWatcher stays empty
 * and only the X side is seen.
 */
#include "ui/tray_hosts.h"

#include "x11/x11_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString HostProperty = QStringLiteral("IsStatusNotifierHostRegistered");
// Generous for a local bus; a watcher that does not answer must not freeze the program.
constexpr int WatcherTimeoutMs = 1000;

class TDesktopTrayHosts : public TTrayHostSource {
public:
    // With no bus connection the constructor stops here, so FWatch stays null and Look never asks
    // a watcher.
    TDesktopTrayHosts() : FBus(QDBusConnection::sessionBus()) {
        if (!FBus.isConnected())
            return;
        FWatch = std::make_unique<QDBusServiceWatcher>(WatcherService, FBus,
                                                       QDBusServiceWatcher::WatchForOwnerChange);
        // FWatch is the connection's context, so the lambda holding this is disconnected when this
        // object destroys FWatch.
        QObject::connect(FWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, FWatch.get(),
                         [this](const QString&, const QString&, const QString& NewOwner) {
                             // A new owner, or an empty one when the watcher went away, may not
                             // have a host yet, so the flag is cleared for Look to ask again.
                             FWatcher = NewOwner;
                             FWatcherHasHost = false;
                             if (OnChange)
                                 OnChange();
                         });
        // Owner-change signals only report later changes, so the owner already present is read
        // here; a failed reply leaves FWatcher empty.
        if (QDBusConnectionInterface* bus = FBus.interface()) {
            QDBusReply<QString> owner = bus->serviceOwner(WatcherService);
            if (owner.isValid())
                FWatcher = owner.value();
        }
    }

    TTrayHosts Look() override {
        // A watcher may start before any host registers with it; ask until one has.
        if (!FWatcher.isEmpty() && !FWatcherHasHost)
            FWatcherHasHost = AskWatcherForHost();
        return {FWatcher, FWatcherHasHost, X11Desktop::SystemTrayOwner()};
    }

private:
    // As Qt asks: through the watcher's introspection data, so a property
    // missing there counts as false.
    bool AskWatcherForHost() {
        // Ask addresses FWatcher, the unique name last seen, so the answer comes from that owner
        // and not from whoever owns the well-known name by then.
        QDBusReply<QString> introspection = Ask(
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        if (!introspection.isValid() || !introspection.value().contains(HostProperty))
            return false;
        // Properties.Get takes the interface name, which for the watcher is the same string as its
        // service name, then the property name.
        QDBusReply<QDBusVariant> registered = Ask(QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"), HostProperty);
        return registered.isValid() && registered.value().variant().toBool();
    }

    QDBusMessage Ask(const QString& Interface, const QString& Method,
                     const QString& Property = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(FWatcher, WatcherPath, Interface, Method);
        // Introspect takes no arguments, so only the Get call carries any.
        if (!Property.isEmpty())
            call << WatcherService << Property;
        // Blocks for at most WatcherTimeoutMs; a timeout or error gives an invalid reply, which
        // both checks above read as false.
        return FBus.call(call, QDBus::Block, WatcherTimeoutMs);
    }

    QDBusConnection FBus;
    std::unique_ptr<QDBusServiceWatcher> FWatch;
    QString FWatcher;
    // Once true it stays so until the watcher's owner changes.
    bool FWatcherHasHost = false;
};

} // namespace

std::unique_ptr<TTrayHostSource> MakeDesktopTrayHosts() {
    return std::make_unique<TDesktopTrayHosts>();
}
