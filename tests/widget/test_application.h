#pragma once

#include "tray/shell_api.h"
#include "ui/application.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// A notification area that takes every icon: the offscreen platform has no tray.
class TAcceptingArea : public TNotificationArea {
public:
    bool Notify(std::uint32_t, const NOTIFYICONDATAA&) override { return true; }
};

// The application object of a test program, titled as the program's, on the
// offscreen platform unless QT_QPA_PLATFORM names another; without a desktop
// tray, a notification area that takes every icon stands in.
inline std::unique_ptr<TApplication> MakeTestApplication() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static char name[] = "velnor";
    static char* args[] = {name, nullptr};
    auto application = std::make_unique<TApplication>(1, args);
    application->SetTitle("Velnor");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        SetNotificationArea(std::make_unique<TAcceptingArea>());
    return application;
}
