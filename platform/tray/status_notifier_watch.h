#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Follows org.kde.StatusNotifierWatcher on the session bus: who owns the
// name, and whether it says a host shows items. A watcher alone is no host
// (a desktop's background service may own the name with no panel running),
// so its IsStatusNotifierHostRegistered property counts, asked again on each
// of its host signals. Every question is asynchronous: a watcher that never
// answers costs nothing but a pending call.
class TStatusNotifierWatch : public QObject {
    Q_OBJECT
public:
    explicit TStatusNotifierWatch(QDBusConnection Bus);
    ~TStatusNotifierWatch() override;

    const QString& Watcher() const { return FWatcher; }
    bool HasHost() const { return FHasHost; }
    // A question is on its way; its answer may change the two above.
    bool Asking() const { return FOwnerAsked || FHostAsked; }

    // Runs after every change of the three above.
    std::function<void()> OnChange;

    static constexpr int AnswerTimeoutMs = 5000;

private slots:
    void HostsChanged();

private:
    void OwnerIs(const QString& Owner);
    void AskForHost();
    void Changed();

    QDBusConnection FBus;
    std::unique_ptr<QDBusServiceWatcher> FOwnerWatch;
    QString FWatcher;
    bool FHasHost = false;
    bool FOwnerAsked = false;
    bool FOwnerHeard = false;
    bool FHostAsked = false;
    // A host signal came while the last question was on its way.
    bool FAskAgain = false;
};
