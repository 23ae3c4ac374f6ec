#pragma once

#include "text/ansi_string.h"
#include "tray/shell_api.h"
#include "tray/tray_hosts.h"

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
class TThreadWake;

// The desktop's notification area: one host icon per (window, ID), in a
// StatusNotifierItem host or an XEmbed tray, whichever is live.
//
// Calls may come from any thread. What an icon should show is kept here,
// copied at the call, under a lock; the GUI thread brings the host icons in
// line with it, at once for its own calls and on a wake for the others'.
// An icon deleted here is gone from that moment: a later wake finds nothing
// to show for it, and so does a press.
//
// The kind of host is chosen when the first icon is shown: the XEmbed tray
// when there is one, else a StatusNotifier host when the watcher says one is
// registered. An XEmbed icon is a window of the program's own, so every
// button pressed on it reaches the program; a StatusNotifier host decides
// for itself what a button does (Xfce's keeps the right button for its own
// menu). The icons stay with their host while it lives; when it goes, they
// move to the other kind if it is there, or to whichever kind comes first.
// Hosts are followed by what they announce, never polled, and never waited
// for on the bus: only the first add waits, in an event loop, for a host.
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

    // What the host icon of (Window, ID) was last given; none when there is
    // no host icon for it. GUI thread.
    struct TShownIcon {
        QString Tip;
        QImage Picture;
        TTrayKind Kind;
    };
    std::optional<TShownIcon> Shown(HWND Window, UINT ID) const;

    // The first add's wait for a host (a panel often starts a moment after
    // the programs of a session); the environment variable
    // VELNOR_TRAY_WAIT_MS sets another.
    static constexpr int DefaultAddWaitMs = 10000;

private:
    using TKey = std::pair<HWND, UINT>;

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
    struct TShown {
        std::unique_ptr<TTrayHostIcon> Icon;
        QImage Picture;
        QString Tip;
    };

    bool OnGuiThread() const { return std::this_thread::get_id() == FGuiThread; }
    bool Add(const TKey& Key, const NOTIFYICONDATAA& Data);
    bool Modify(const TKey& Key, const NOTIFYICONDATAA& Data);
    bool Delete(const TKey& Key);
    // Brings the host icon of Key in line: now on the GUI thread, else on a wake.
    void Changed(const TKey& Key);
    void SyncChanged();
    void Sync(const TKey& Key);
    void Show(const TKey& Key, const TWanted& Wanted);
    void Drop(const TKey& Key);
    void WindowDied(HWND Window);
    // Takes in what the hosts announce: moves the icons when their host changed.
    void Refresh();
    // The kind the icons go to in Hosts: the one in use while its host
    // lives, else XEmbed before StatusNotifier; none when neither is there.
    std::optional<TTrayKind> KindIn(const TTrayHosts& Hosts) const;
    bool SameHost(const TTrayHosts& A, const TTrayHosts& B, TTrayKind Kind) const;
    void WaitForHost();
    void Activated(const TKey& Key, UINT Mouse);
    std::vector<TKey> WantedKeys() const;

    const std::thread::id FGuiThread;
    std::unique_ptr<TTrayHostSource> FHosts;
    std::unique_ptr<QObject> FContext;
    std::unique_ptr<TThreadWake> FWake;
    int FDeathWatch = 0;

    mutable std::mutex FLock;
    std::map<TKey, TWanted> FWanted; // FLock
    std::set<TKey> FChanged;         // FLock: waiting for a wake
    bool FPresent = false;           // FLock

    // GUI thread only.
    std::map<TKey, TShown> FShown;
    TTrayHosts FSeen;
    std::optional<TTrayKind> FKind;
    bool FAddWaited = false;
    bool FRefreshing = false;
};
