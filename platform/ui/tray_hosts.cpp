#include "ui/tray_hosts.h"

#include "x11/x11_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Generous for a local bus; a watcher that does not answer must not freeze the program.
constexpr int WatcherTimeoutMs = 1000;

class TDesktopTrayHosts : public TTrayHostSource {
public:
    TDesktopTrayHosts() : FBus(QDBusConnection::sessionBus()) {
        if (!FBus.isConnected())
            return;
        FWatch = std::make_unique<QDBusServiceWatcher>(WatcherService, FBus,
                                                       QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(FWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, FWatch.get(),
                         [this](const QString&, const QString&, const QString& NewOwner) {
                             FWatcher = NewOwner;
                             FWatcherHasHost = false;
                             if (OnChange)
                                 OnChange();
                         });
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
    bool AskWatcherForHost() {
        QDBusInterface watcher(FWatcher, WatcherPath, WatcherService, FBus);
        watcher.setTimeout(WatcherTimeoutMs);
        return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
    }

    QDBusConnection FBus;
    std::unique_ptr<QDBusServiceWatcher> FWatch;
    QString FWatcher;
    bool FWatcherHasHost = false;
};

} // namespace

std::unique_ptr<TTrayHostSource> MakeDesktopTrayHosts() {
    return std::make_unique<TDesktopTrayHosts>();
}
