#pragma once

#include "tray/status_notifier_types.h"
#include "tray/tray_hosts.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class TStatusNotifierAdaptor;

// Our StatusNotifierItem (org.kde.StatusNotifierItem): one icon on a
// connection of its own to the session bus, under the name
// org.kde.StatusNotifierItem-<pid>-<n> at /StatusNotifierItem, registered
// with the watcher that the tray names. It has no Menu property and
// ItemIsMenu is false, so hosts send ContextMenu for a right press. Pictures
// go out at several sizes; NewIcon and NewToolTip are sent only when the
// picture or the tip changes.
class TStatusNotifierItem : public TTrayHostIcon {
public:
    // Title is what hosts show as the item's name; WindowId the X window it
    // stands for, 0 when none.
    TStatusNotifierItem(const QString& Watcher, const QString& Title, quint32 WindowId);
    ~TStatusNotifierItem() override;

    void SetPicture(const QImage& Picture) override;
    void SetTip(const QString& Tip) override;

    // Whether the item is on the bus and was sent to the watcher.
    bool Registered() const { return FRegistered; }
    const QString& ServiceName() const { return FService; }

    // A host may hand over an activation token before a press; only the
    // latest of at most this size is kept, and it goes to the next press.
    static constexpr int MaxActivationTokenBytes = 4096;

private:
    friend class TStatusNotifierAdaptor;
    TStatusNotifierItem(int Number, const QString& Watcher, const QString& Title, quint32 WindowId);
    void Pressed(UINT Mouse);

    QString FService;
    QString FConnectionName;
    QDBusConnection FBus;
    std::unique_ptr<QObject> FObject;
    TStatusNotifierAdaptor* FAdaptor = nullptr;
    bool FRegistered = false;
};
