#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The programs that can show tray icons on this desktop, as last seen.
struct TTrayHosts {
    // The unique bus name owning org.kde.StatusNotifierWatcher; empty when none.
    QString Watcher;
    // The watcher says a host shows its items (IsStatusNotifierHostRegistered),
    // read as Qt reads it: through the watcher's introspection data.
    bool WatcherHasHost = false;
    // The window owning the XEmbed tray selection; 0 when none.
    std::uint32_t XEmbedTray = 0;

    // What Qt takes for a StatusNotifierItem (D-Bus) tray.
    bool StatusNotifier() const { return !Watcher.isEmpty() && WatcherHasHost; }
    bool operator==(const TTrayHosts&) const = default;
};

// Where the tray looks for hosts. GUI thread only.
class TTrayHostSource {
public:
    virtual ~TTrayHostSource() = default;
    // Looks at the desktop now.
    virtual TTrayHosts Look() = 0;
    // Set by the tray: runs when a host may have come, gone or been replaced
    // since the last look, for sources that hear of it between looks.
    std::function<void()> OnChange;
};

// The session bus's watcher (followed by name-owner signals) and the X
// screen's tray selection (read at each look).
std::unique_ptr<TTrayHostSource> MakeDesktopTrayHosts();
