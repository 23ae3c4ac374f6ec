/*
 * Keeps what each (window, ID) icon should show, from calls on any thread under a lock, and makes
 * the host icons match it on the GUI thread. Add, Modify and Delete change that state; Changed
 * then syncs the key at once on the GUI thread, or queues it and wakes SyncChanged. Sync copies
 * the state out under the lock, then shows or drops the host icon without holding it. Refresh
 * follows host announcements and rebuilds every icon when the host kind or host changes. Presses
 * reach the owning window through the event loop.
 */
#include "tray/desktop_tray.h"

#include "base/dispatch.h"
#include "tray/thread_wake.h"
#include "ui/qt/icon_image.h"
#include "ui/qt/qt_text.h"
#include "ui/window_handle.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

int AddWaitMs() {
    bool ok = false;
    int value = qEnvironmentVariable("VELNOR_TRAY_WAIT_MS").toInt(&ok);
    // A value that is not a number, or is negative, falls back to the default; 0 turns the wait
    // off.
    return ok && value >= 0 ? value : TDesktopTray::DefaultAddWaitMs;
}

// A host shows nothing for an icon without a picture; an icon added without
// one takes its place in the tray all the same.
const QImage& BlankPicture() {
    // Built once on first use; C++ makes the initialisation of a function-local static happen only
    // once.
    static const QImage blank = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

} // namespace

TDesktopTray::TDesktopTray(std::unique_ptr<TTrayHostSource> Hosts)
    : FGuiThread(std::this_thread::get_id()), FHosts(std::move(Hosts)),
      FContext(std::make_unique<QObject>()) {
    // The wake runs SyncChanged, which takes in the keys other threads queued.
    FWake = std::make_unique<TThreadWake>([this] { SyncChanged(); });
    FDeathWatch = AddWindowDeathWatch([this](HWND Window) { WindowDied(Window); });
    FHosts->OnChange = [this] { Refresh(); };
    FSeen = FHosts->Look();
    // Present can answer before any icon is added.
    FPresent = KindIn(FSeen).has_value();
}

TDesktopTray::~TDesktopTray() {
    // Callbacks into this object are cut off first, so none reaches it while its members are being
    // destroyed.
    RemoveWindowDeathWatch(FDeathWatch);
    FHosts->OnChange = nullptr;
    FWake.reset();
    // The icons go before the hosts they live in.
    FShown.clear();
    // Destroying the context object also discards presses still queued against it in Activated.
    FContext.reset();
    FHosts.reset();
}

bool TDesktopTray::Notify(std::uint32_t Message, const NOTIFYICONDATAA& Data) {
    TKey key{Data.hWnd, Data.uID};
    switch (Message) {
    case NIM_ADD:
        return Add(key, Data);
    case NIM_MODIFY:
        return Modify(key, Data);
    case NIM_DELETE:
        return Delete(key);
    default:
        return false;
    }
}

bool TDesktopTray::Present() const {
    std::lock_guard lock(FLock);
    return FPresent;
}

TDesktopTray::TIncoming::TIncoming(const NOTIFYICONDATAA& Data)
    : Flags(Data.uFlags), CallbackMessage(Data.uCallbackMessage) {
    // The pixels are copied at the call, so a later change to the caller's icon does not show. An
    // icon flag with no handle leaves a null picture, which Show replaces with a blank one.
    if ((Flags & NIF_ICON) && Data.hIcon)
        Picture = Data.hIcon->Image.copy();
    if (Flags & NIF_TIP)
        Tip.assign(Data.szTip, strnlen(Data.szTip, sizeof Data.szTip));
}

TDesktopTray::TWanted TDesktopTray::TWanted::CopyForGui() const {
    return {Picture.copy(), Tip, HasCallback, CallbackMessage};
}

void TDesktopTray::TIncoming::ApplyTo(TWanted& Wanted) {
    // Only the flagged fields change. The picture is moved, so an incoming call is applied once.
    if (Flags & NIF_ICON)
        Wanted.Picture = std::move(Picture);
    if (Flags & NIF_TIP)
        Wanted.Tip = Tip;
    if (Flags & NIF_MESSAGE) {
        Wanted.HasCallback = true;
        Wanted.CallbackMessage = CallbackMessage;
    }
}

bool TDesktopTray::Add(const TKey& Key, const NOTIFYICONDATAA& Data) {
    TIncoming incoming(Data);
    // Only the first add on the GUI thread waits; std::exchange marks the wait as done before it
    // runs. The final Refresh inside WaitForHost updates FPresent, which is checked next.
    if (OnGuiThread() && !std::exchange(FAddWaited, true))
        WaitForHost();
    {
        std::lock_guard lock(FLock);
        if (!FPresent || FWanted.contains(Key))
            return false;
        incoming.ApplyTo(FWanted[Key]);
    }
    Changed(Key);
    return true;
}

bool TDesktopTray::Modify(const TKey& Key, const NOTIFYICONDATAA& Data) {
    TIncoming incoming(Data);
    {
        std::lock_guard lock(FLock);
        auto it = FWanted.find(Key);
        if (it == FWanted.end())
            return false;
        incoming.ApplyTo(it->second);
    }
    Changed(Key);
    return true;
}

bool TDesktopTray::Delete(const TKey& Key) {
    {
        std::lock_guard lock(FLock);
        if (FWanted.erase(Key) == 0)
            return false;
    }
    Changed(Key);
    return true;
}

void TDesktopTray::Changed(const TKey& Key) {
    if (OnGuiThread()) {
        Sync(Key);
        return;
    }
    {
        std::lock_guard lock(FLock);
        // A set keeps one entry per key however often it changes before the wake.
        FChanged.insert(Key);
    }
    FWake->Wake();
}

void TDesktopTray::SyncChanged() {
    std::set<TKey> changed;
    {
        std::lock_guard lock(FLock);
        // Swapping empties FChanged, so Sync runs without the lock and keys changed meanwhile wait
        // for the next wake.
        changed.swap(FChanged);
    }
    for (const TKey& key : changed)
        Sync(key);
}

void TDesktopTray::Sync(const TKey& Key) {
    std::optional<TWanted> wanted;
    {
        std::lock_guard lock(FLock);
        if (auto it = FWanted.find(Key); it != FWanted.end())
            wanted = it->second.CopyForGui();
    }
    // A deleted key, or a lack of any live host, drops the host icon.
    if (wanted && KindIn(FSeen))
        Show(Key, *wanted);
    else
        Drop(Key);
}

void TDesktopTray::Show(const TKey& Key, const TWanted& Wanted) {
    const QImage& picture = Wanted.Picture.isNull() ? BlankPicture() : Wanted.Picture;
    QString tip = QStringFromAnsi(Wanted.Tip);
    auto it = FShown.find(Key);
    if (it == FShown.end()) {
        // FKind is set before an icon is made, so Shown can read it for any shown icon. When
        // MakeIcon fails, nothing is kept and the next sync of the key tries again.
        FKind = KindIn(FSeen);
        std::unique_ptr<TTrayHostIcon> icon = FHosts->MakeIcon(*FKind, FSeen);
        if (!icon)
            return;
        icon->OnMouse = [this, Key](UINT Mouse) { Activated(Key, Mouse); };
        it = FShown.emplace(Key, TShown{std::move(icon), {}, {}}).first;
    }
    // Every change reaches the host (a D-Bus host hears of it and asks again),
    // so only what changed is set; a new icon has neither picture nor tip.
    TShown& shown = it->second;
    // QImage compares by pixels, so an equal new copy is not sent again.
    if (picture != shown.Picture) {
        shown.Icon->SetPicture(picture);
        shown.Picture = picture;
    }
    if (tip != shown.Tip) {
        shown.Icon->SetTip(tip);
        shown.Tip = tip;
    }
}

void TDesktopTray::Drop(const TKey& Key) {
    // Presses are handed on from the event loop, so no icon is inside its
    // own code here.
    FShown.erase(Key);
}

void TDesktopTray::WindowDied(HWND Window) {
    std::vector<TKey> gone;
    {
        std::lock_guard lock(FLock);
        // All icons of the dead window are erased under the lock, then dropped after it is
        // released.
        for (auto it = FWanted.begin(); it != FWanted.end();) {
            if (it->first.first == Window) {
                gone.push_back(it->first);
                it = FWanted.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const TKey& key : gone)
        Drop(key);
}

std::vector<TDesktopTray::TKey> TDesktopTray::WantedKeys() const {
    std::lock_guard lock(FLock);
    std::vector<TKey> keys;
    for (const auto& [key, wanted] : FWanted)
        keys.push_back(key);
    return keys;
}

void TDesktopTray::Refresh() {
    // Moving icons may run a host's code, and that code an announcement.
    if (FRefreshing)
        return;
    FRefreshing = true;
    TTrayHosts seen = FHosts->Look();
    std::optional<TTrayKind> was = KindIn(FSeen);
    std::optional<TTrayKind> now = KindIn(seen);
    // A different kind, or the same kind with a different host, counts as a move. For example,
    // with the watcher gone and an XEmbed tray live, was is StatusNotifier and now is XEmbed.
    // Every icon is then rebuilt, and Show sets FKind to XEmbed.
    bool moved = was != now || (now && !SameHost(FSeen, seen, *now));
    FSeen = seen;
    if (moved) {
        FShown.clear();
        for (const TKey& key : WantedKeys())
            Sync(key);
    }
    {
        std::lock_guard lock(FLock);
        FPresent = now.has_value();
    }
    FRefreshing = false;
    // Only a change between no host and some host is announced.
    if (was.has_value() != now.has_value())
        NotificationAreaChanged(*this, now.has_value());
}

std::optional<TTrayKind> TDesktopTray::KindIn(const TTrayHosts& Hosts) const {
    auto lives = [&](TTrayKind Kind) {
        return Kind == TTrayKind::StatusNotifier ? Hosts.StatusNotifier() : Hosts.XEmbedTray != 0;
    };
    // A live kind already in use is kept, so icons do not move while their host lives.
    if (FKind && lives(*FKind))
        return FKind;
    for (TTrayKind kind : {TTrayKind::XEmbed, TTrayKind::StatusNotifier})
        if (lives(kind))
            return kind;
    return std::nullopt;
}

bool TDesktopTray::SameHost(const TTrayHosts& A, const TTrayHosts& B, TTrayKind Kind) const {
    if (Kind == TTrayKind::StatusNotifier)
        return A.Watcher == B.Watcher;
    return A.XEmbedTray == B.XEmbedTray;
}

void TDesktopTray::WaitForHost() {
    const int waitMs = AddWaitMs();
    if (waitMs == 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // ready reads the hosts directly, so a host that appears without an announcement also ends the
    // wait.
    auto ready = [&] { return KindIn(FHosts->Look()) || clock.elapsed() >= waitMs; };
    if (ready())
        return;
    QEventLoop loop;
    auto check = [&] {
        if (ready())
            loop.quit();
    };
    // Announcements come through Refresh; the end of the wait through a timer.
    std::function<void()> announced = FHosts->OnChange;
    // The usual Refresh still runs on each announcement inside the nested loop, and the previous
    // handler is put back afterwards.
    FHosts->OnChange = [&] {
        announced();
        check();
    };
    QTimer waitLimit;
    waitLimit.setSingleShot(true);
    waitLimit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&waitLimit, &QTimer::timeout, &loop, check);
    waitLimit.start(waitMs);
    loop.exec();
    FHosts->OnChange = announced;
    // Takes in the hosts as they are when the wait ends, whether it ended by a host or by the
    // timer.
    Refresh();
}

void TDesktopTray::Activated(const TKey& Key, UINT Mouse) {
    // From the event loop, not from inside the icon: the press may take the icon away.
    QMetaObject::invokeMethod(
        FContext.get(),
        [this, Key, Mouse] {
            UINT message = 0;
            {
                std::lock_guard lock(FLock);
                auto it = FWanted.find(Key);
                // The icon may have been deleted, or its callback never set, between the press and
                // this queued call.
                if (it == FWanted.end() || !it->second.HasCallback)
                    return;
                message = it->second.CallbackMessage;
            }
            Dispatch(
                [&] { SendMessageA(Key.first, message, Key.second, static_cast<LPARAM>(Mouse)); });
        },
        Qt::QueuedConnection);
}

std::optional<TDesktopTray::TShownIcon> TDesktopTray::Shown(HWND Window, UINT ID) const {
    auto it = FShown.find({Window, ID});
    if (it == FShown.end())
        return std::nullopt;
    return TShownIcon{it->second.Tip, it->second.Picture, *FKind};
}
