/*
 * Tracks which connection owns the StatusNotifierWatcher name and whether that watcher reports a
 * registered host, and calls OnChange after each change. The owner comes from a GetNameOwner query
 * at start and from owner-change signals afterwards. Host registration signals, and each new
 * owner, lead to a Get of IsStatusNotifierHostRegistered. Answers arrive asynchronously on this
 * object's thread, so flags keep stale answers from overwriting newer state.
 */
#include "tray/status_notifier_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

// On an unconnected bus nothing is watched, FWatcher stays empty and OnChange never runs.
TStatusNotifierWatch::TStatusNotifierWatch(QDBusConnection Bus) : FBus(std::move(Bus)) {
    if (!FBus.isConnected())
        return;
    FOwnerWatch = std::make_unique<QDBusServiceWatcher>(WatcherService, FBus,
                                                        QDBusServiceWatcher::WatchForOwnerChange);
    connect(FOwnerWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& NewOwner) {
                FOwnerHeard = true;
                OwnerIs(NewOwner);
            });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        FBus.connect(WatcherService, WatcherPath, WatcherInterface, QLatin1String(signal), this,
                     SLOT(HostsChanged()));

    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner << WatcherService;
    // Stays true until the GetNameOwner answer arrives.
    FOwnerAsked = true;
    auto* pending = new QDBusPendingCallWatcher(FBus.asyncCall(owner, AnswerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* Call) {
                Call->deleteLater();
                FOwnerAsked = false;
                // Even when the answer is dropped, Changed still runs, so listeners learn that the
                // question is settled.
                QDBusPendingReply<QString> reply = *Call;
                // The owner-change signal is newer than this answer.
                if (!FOwnerHeard)
                    OwnerIs(reply.isValid() ? reply.value() : QString());
                else
                    Changed();
            });
}

TStatusNotifierWatch::~TStatusNotifierWatch() = default;

void TStatusNotifierWatch::OwnerIs(const QString& Owner) {
    FWatcher = Owner;
    // Host unknown, so false until the new watcher answers. An empty owner means the watcher is
    // gone and leaves it false.
    FHasHost = false;
    if (!FWatcher.isEmpty())
        AskForHost();
    Changed();
}

void TStatusNotifierWatch::HostsChanged() {
    if (!FWatcher.isEmpty())
        AskForHost();
}

void TStatusNotifierWatch::AskForHost() {
    // Only one Get is outstanding at a time. Requests arriving meanwhile fold into one more Get:
    // three HostsChanged during a pending Get lead to just one further Get.
    if (FHostAsked) {
        FAskAgain = true;
        return;
    }
    FHostAsked = true;
    QDBusMessage get = QDBusMessage::createMethodCall(
        FWatcher, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(FBus.asyncCall(get, AnswerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, asked = FWatcher](QDBusPendingCallWatcher* Call) {
                Call->deleteLater();
                FHostAsked = false;
                QDBusPendingReply<QDBusVariant> reply = *Call;
                // An answer from a watcher that has gone since says nothing.
                if (asked == FWatcher)
                    FHasHost = reply.isValid() && reply.value().variant().toBool();
                // Asks again only while some watcher owns the name.
                if (std::exchange(FAskAgain, false) && !FWatcher.isEmpty())
                    AskForHost();
                // Runs after every answer, including one dropped as stale.
                Changed();
            });
}

void TStatusNotifierWatch::Changed() {
    // OnChange is optional; without it, changes go unreported.
    if (OnChange)
        OnChange();
}
