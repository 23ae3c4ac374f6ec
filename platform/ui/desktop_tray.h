#pragma once

#include "text/ansi_string.h"
#include "ui/shell_api.h"
#include "ui/tray_hosts.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

class QObject;
class QSystemTrayIcon;
class TThreadWake;

// The desktop's notification area: one QSystemTrayIcon per (window, ID).
//
// Calls may come from any thread. What an icon should show is kept here,
// copied at the call, under a lock; the GUI thread brings the tray icons in
// line with it, at once for its own calls and on a wake for the others'.
// An icon deleted here is gone from that moment: a later wake finds nothing
// to show for it.
//
// Qt 6.4 decides once per process, at the first QSystemTrayIcon, whether
// tray icons speak StatusNotifierItem (D-Bus) or XEmbed, so no tray icon is
// made before a host of either kind is there; from then on only a host of
// that kind counts. Nothing else in the program may ask Qt about the tray.
// When that host comes, goes or is replaced, the tray icons are made anew.
//
// Made, used for its GUI-side work and destroyed on the GUI thread.
class TDesktopTray : public TNotificationArea {
public:
    explicit TDesktopTray(std::unique_ptr<TTrayHostSource> Hosts);
    ~TDesktopTray() override;
    TDesktopTray(const TDesktopTray&) = delete;
    TDesktopTray& operator=(const TDesktopTray&) = delete;

    bool Notify(std::uint32_t Message, const NOTIFYICONDATAA& Data) override;
    bool Present() const override;

    // What the tray icon of (Window, ID) shows now; none when there is no
    // tray icon for it. GUI thread.
    struct TShownIcon {
        QString Tip;
        QImage Picture;
    };
    std::optional<TShownIcon> Shown(HWND Window, UINT ID) const;

    // How often the hosts are looked at, and the first add's wait for one
    // (a panel often starts a moment after the programs of a session); the
    // environment variable VELNOR_TRAY_WAIT_MS sets another wait.
    static constexpr int LookIntervalMs = 500;
    static constexpr int DefaultAddWaitMs = 10000;

private:
    using TKey = std::pair<HWND, UINT>;
    enum class TKind { Unknown, StatusNotifier, XEmbed };

    // What an icon should show, as the calls left it. Its picture's pixels
    // belong to it alone (Qt's shared image data counts its users in ways
    // ThreadSanitizer cannot follow), so it is copied when it changes hands
    // between threads; the tip is CP932 bytes until the GUI thread shows it.
    struct TWanted {
        QImage Picture;
        AnsiString Tip;
        bool HasCallback = false;
        UINT CallbackMessage = 0;

        TWanted CopyForGui() const;
    };
    // The fields of one call that change what an icon shows, copied at the call.
    struct TIncoming {
        explicit TIncoming(const NOTIFYICONDATAA& Data);
        void ApplyTo(TWanted& Wanted);

        UINT Flags;
        QImage Picture;
        AnsiString Tip;
        UINT CallbackMessage;
    };
    struct TTrayIcon {
        QSystemTrayIcon* Icon = nullptr;
        QImage Picture;
        QString Tip;
    };

    bool OnGuiThread() const { return std::this_thread::get_id() == FGuiThread; }
    bool Add(const TKey& Key, const NOTIFYICONDATAA& Data);
    bool Modify(const TKey& Key, const NOTIFYICONDATAA& Data);
    bool Delete(const TKey& Key);
    // Brings the tray icon of Key in line: now on the GUI thread, else on a wake.
    void Changed(const TKey& Key);
    void SyncChanged();
    void Sync(const TKey& Key);
    void Show(const TKey& Key, const TWanted& Wanted);
    // One icon object per picture recently shown: an animation shows the
    // same few pictures again and again, and every new icon object would
    // leave scaled copies in Qt's pixmap cache.
    QIcon IconFor(const QImage& Picture);
    std::vector<std::pair<QImage, QIcon>> FIcons;
    void Drop(const TKey& Key);
    // Looks at the hosts; makes the tray icons anew when theirs changed.
    void Refresh();
    bool PresentIn(const TTrayHosts& Hosts) const;
    bool SameHost(const TTrayHosts& A, const TTrayHosts& B) const;
    void WaitForHost();
    void Activated(const TKey& Key, int Reason);
    std::vector<TKey> WantedKeys() const;

    const std::thread::id FGuiThread;
    std::unique_ptr<TTrayHostSource> FHosts;
    std::unique_ptr<QObject> FContext;
    std::unique_ptr<TThreadWake> FWake;

    mutable std::mutex FLock;
    std::map<TKey, TWanted> FWanted; // FLock
    std::set<TKey> FChanged;         // FLock: waiting for a wake
    bool FPresent = false;           // FLock

    // GUI thread only.
    std::map<TKey, TTrayIcon> FShown;
    TTrayHosts FSeen;
    TKind FKind = TKind::Unknown;
    bool FAddWaited = false;
    bool FRefreshing = false;
};
