#include "tray/status_notifier_item.h"

#include "tray/session_bus.h"
#include "tray/status_notifier_adaptor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QPointer>

#include <unistd.h>

namespace {

const QString ItemPath = QStringLiteral("/StatusNotifierItem");

// GUI thread only, as every bus call of the items is.
QString& ActivationToken() {
    static QString token;
    return token;
}

int NextItemNumber() {
    static int number = 0;
    return ++number;
}

} // namespace

TStatusNotifierAdaptor::TStatusNotifierAdaptor(QObject* Item, QString Title, int WindowId)
    : QDBusAbstractAdaptor(Item), FTitle(std::move(Title)), FWindowId(WindowId) {}

void TStatusNotifierAdaptor::SetPixmaps(TSniPixmaps Pixmaps) {
    FPixmaps = std::move(Pixmaps);
    emit NewIcon();
}

void TStatusNotifierAdaptor::SetTip(const QString& Tip) {
    FTip = Tip;
    emit NewToolTip();
}

void TStatusNotifierAdaptor::ContextMenu(int, int) {
    Press(WM_RBUTTONDOWN);
}

void TStatusNotifierAdaptor::Activate(int, int) {
    Press(WM_LBUTTONDOWN);
}

void TStatusNotifierAdaptor::SecondaryActivate(int, int) {
    Press(WM_MBUTTONDOWN);
}

void TStatusNotifierAdaptor::Scroll(int, const QString&) {}

void TStatusNotifierAdaptor::ProvideXdgActivationToken(const QString& Token) {
    // Only the latest is kept; one larger than any real token is no token.
    if (Token.toUtf8().size() <= TStatusNotifierItem::MaxActivationTokenBytes)
        ActivationToken() = Token;
}

void TStatusNotifierAdaptor::Press(unsigned Mouse) {
    QMetaObject::invokeMethod(
        this,
        [self = QPointer(this), Mouse] {
            if (self && self->OnPress)
                self->OnPress(Mouse);
        },
        Qt::QueuedConnection);
}

TStatusNotifierItem::TStatusNotifierItem(const QString& Watcher, const QString& Title,
                                         quint32 WindowId)
    : TStatusNotifierItem(NextItemNumber(), Watcher, Title, WindowId) {}

TStatusNotifierItem::TStatusNotifierItem(int Number, const QString& Watcher, const QString& Title,
                                         quint32 WindowId)
    : FService(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(Number)),
      FConnectionName(QStringLiteral("velnor-tray-item-%1").arg(Number)),
      FBus(ConnectToSessionBus(FConnectionName)) {
    RegisterStatusNotifierTypes();
    FObject = std::make_unique<QObject>();
    FAdaptor = new TStatusNotifierAdaptor(FObject.get(), Title, static_cast<int>(WindowId));
    FAdaptor->OnPress = [this](unsigned Mouse) { Pressed(Mouse); };
    if (!FBus.isConnected() || Watcher.isEmpty())
        return;
    if (!FBus.registerObject(ItemPath, FObject.get(), QDBusConnection::ExportAdaptors) ||
        !FBus.registerService(FService))
        return;
    QDBusMessage registration =
        QDBusMessage::createMethodCall(Watcher, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.kde.StatusNotifierWatcher"),
                                       QStringLiteral("RegisterStatusNotifierItem"));
    registration << FService;
    // No answer is awaited: a watcher that never answers must not hold the program.
    FRegistered = FBus.send(registration);
}

TStatusNotifierItem::~TStatusNotifierItem() {
    if (FBus.isConnected()) {
        FBus.unregisterObject(ItemPath);
        FBus.unregisterService(FService);
    }
    FObject.reset();
    QDBusConnection::disconnectFromBus(FConnectionName);
}

void TStatusNotifierItem::SetPicture(const QImage& Picture) {
    FAdaptor->SetPixmaps(SniPixmapsOf(Picture));
}

void TStatusNotifierItem::SetTip(const QString& Tip) {
    FAdaptor->SetTip(Tip);
}

void TStatusNotifierItem::Pressed(UINT Mouse) {
    // The token the host handed over goes to the activation this press
    // leads to: Qt's Wayland backend hands it to the compositor, which then
    // lets the window come to the front. Used once.
    QString token = std::exchange(ActivationToken(), QString());
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    if (OnMouse)
        OnMouse(Mouse);
}
