#pragma once

#include "ui/messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QImage;

// The programs that can show tray icons on this desktop, as last heard.
struct TTrayHosts {
    // The unique bus name owning org.kde.StatusNotifierWatcher; empty when none.
    QString Watcher;
    // The watcher says a host shows its items (IsStatusNotifierHostRegistered).
    bool WatcherHasHost = false;
    // The window owning the XEmbed tray selection; 0 when none.
    std::uint32_t XEmbedTray = 0;

    bool StatusNotifier() const { return !Watcher.isEmpty() && WatcherHasHost; }
    bool operator==(const TTrayHosts&) const = default;
};

// The two kinds of host: a StatusNotifierItem host over D-Bus, which the
// watcher names, and an XEmbed system tray on the X screen.
enum class TTrayKind { StatusNotifier, XEmbed };

// One icon as a host shows it. Made, used and destroyed on the GUI thread.
class TTrayHostIcon {
public:
    virtual ~TTrayHostIcon() = default;
    virtual void SetPicture(const QImage& Picture) = 0;
    virtual void SetTip(const QString& Tip) = 0;
    // Set by the tray: a mouse button went down on the icon; the argument is
    // the mouse message (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, ...).
    std::function<void(UINT Mouse)> OnMouse;
};

// Where the tray hears of hosts and makes its icons in them. GUI thread only.
class TTrayHostSource {
public:
    virtual ~TTrayHostSource() = default;
    // What is known of the desktop now; never waits for an answer.
    virtual TTrayHosts Look() = 0;
    // A new icon in the host of Kind that Hosts names; none when it cannot be
    // made (the host has just gone).
    virtual std::unique_ptr<TTrayHostIcon> MakeIcon(TTrayKind Kind, const TTrayHosts& Hosts) = 0;
    // Set by the tray: runs whenever Look() may answer otherwise.
    std::function<void()> OnChange;
};

// The session bus's watcher and the X screen's tray selection, both followed
// by what they announce; icons as our own StatusNotifierItem or XEmbed window.
std::unique_ptr<TTrayHostSource> MakeDesktopTrayHosts();
