/*
 * Puts the session bus watch and the X tray display behind TTrayHostSource. A change reported by
 * either is passed on as the source's OnChange. Look copies their present answers without waiting.
 * MakeIcon builds an XEmbed window or a StatusNotifierItem for the kind asked, or nothing when the
 * named host is gone.
 */
#include "tray/tray_hosts.h"

#include "tray/session_bus.h"
#include "tray/status_notifier_item.h"
#include "tray/status_notifier_watch.h"
#include "tray/tray_display.h"
#include "tray/xembed_icon.h"

#include "ui/application.h"
#include "ui/qt/qt_text.h"

#include <QCoreApplication>

namespace {

// What hosts show as the program's name: the application's title.
QString ProgramTitle() {
    if (Application && !Application->Title().empty())
        return QStringFromAnsi(Application->Title());
    return QCoreApplication::applicationName();
}

class TDesktopTrayHosts : public TTrayHostSource {
public:
    TDesktopTrayHosts() : FWatch(ConnectToSessionBus(QStringLiteral("velnor-tray-watch"))) {
        FWatch.OnChange = [this] { Changed(); };
        FDisplay.OnTrayOwnerChange = [this] { Changed(); };
    }
    ~TDesktopTrayHosts() override {
        // The callbacks are cleared first, so neither member, as it is destroyed after this body,
        // calls back into this object.
        FWatch.OnChange = nullptr;
        FDisplay.OnTrayOwnerChange = nullptr;
    }

    TTrayHosts Look() override {
        return {FWatch.Watcher(), FWatch.HasHost(), FDisplay.TrayOwner()};
    }

    std::unique_ptr<TTrayHostIcon> MakeIcon(TTrayKind Kind, const TTrayHosts& Hosts) override {
        if (Kind == TTrayKind::XEmbed) {
            // The X connection and a tray owner are both needed; Hosts may be older than the
            // display's own state.
            if (!FDisplay.Connected() || !Hosts.XEmbedTray)
                return nullptr;
            return std::make_unique<TXEmbedIcon>(FDisplay, Hosts.XEmbedTray, ProgramTitle());
        }
        // A StatusNotifier icon needs both a watcher name and a host registered with it.
        if (!Hosts.StatusNotifier())
            return nullptr;
        return std::make_unique<TStatusNotifierItem>(Hosts.Watcher, ProgramTitle(), 0);
    }

private:
    void Changed() {
        if (OnChange)
            OnChange();
    }

    TStatusNotifierWatch FWatch;
    TTrayDisplay FDisplay;
};

} // namespace

std::unique_ptr<TTrayHostSource> MakeDesktopTrayHosts() {
    return std::make_unique<TDesktopTrayHosts>();
}
