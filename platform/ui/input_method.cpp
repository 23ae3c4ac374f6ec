#include "ui/input_method.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

// After the focus change, then while a new input context may still be on its way.
constexpr std::array FirstFocusDelaysMs{0, 100, 300, 1000};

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
