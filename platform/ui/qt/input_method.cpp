#include "ui/qt/input_method.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

// After the focus change, then while a new input context may still be on its way.
constexpr std::array FirstFocusDelaysMs{0, 100, 300, 1000};

// Qt reaches fcitx5 through its fcitx module, or through its ibus module where
// fcitx5 stands in for ibus. With any other module fcitx5 knows no context of
// ours, and the one it would switch on is another program's.
bool QtTalksToFcitx5() {
    const QByteArray module = qgetenv("QT_IM_MODULE").toLower();
    return module.startsWith("fcitx") || module == "ibus";
}

void AskFcitx5() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
        QStringLiteral("org.fcitx.Fcitx.Controller1"), QStringLiteral("Activate"));
    // A framework the user does not run is not to be started for a field.
    call.setAutoStartService(false);
    bus.send(call);
}

} // namespace

void SwitchInputMethodOn(QWidget* Field, bool FirstFocus) {
    if (!QtTalksToFcitx5())
        return;
    QPointer<QWidget> field = Field;
    for (int delay : FirstFocusDelaysMs) {
        // Timers run once the focus change is complete and the frontend has
        // told the framework about it.
        QTimer::singleShot(delay, Field, [field] {
            if (field && field->hasFocus() && field->isActiveWindow())
                AskFcitx5();
        });
        if (!FirstFocus)
            break;
    }
}
