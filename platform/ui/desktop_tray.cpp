/*
 * Tray calls from any thread record what each (window, ID) icon should show in FWanted under
 * FLock, and the GUI thread brings the Qt tray icons in line, either at once or by draining
 * FChanged on a wake. A repeating timer and the host source's change callback both run Refresh,
 * which tracks whether a host of the chosen kind is there, makes every tray icon anew when that
 * host changes, and reports presence changes. Activations of a shown icon become mouse messages
 * sent to the window's callback message.
 */
#include "ui/desktop_tray.h"

#include "base/dispatch.h"
#include "ui/icon_image.h"
#include "ui/qt_text.h"
#include "ui/thread_wake.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// How often the first add looks for a host while it waits.
constexpr int WaitLookIntervalMs = 100;

// A value that does not parse or is negative falls back to the default: "abc" or "-5" give 10000.
// "0" gives 0, and WaitForHost then returns at once.
int AddWaitMs() {
    bool ok = false;
    int value = qEnvironmentVariable("VELNOR_TRAY_WAIT_MS").toInt(&ok);
    return ok && value >= 0 ? value : TDesktopTray::DefaultAddWaitMs;
}

// Qt shows no tray icon without a picture; an icon added without one takes
// its place in the tray all the same.
const QImage& BlankPicture() {
    static const QImage blank = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

// Reasons without a case give 0, which Activated ignores.
UINT MouseMessage(QSystemTrayIcon::ActivationReason Reason) {
    switch (Reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    default:
        return 0;
    }
}

} // namespace

// FPresent is worked out while FKind is still Unknown, so a host of either kind counts.
TDesktopTray::TDesktopTray(std::unique_ptr<TTrayHostSource> Hosts)
    : FGuiThread(std::this_thread::get_id()), FHosts(std::move(Hosts)),
      FContext(std::make_unique<QObject>()) {
    FWake = std::make_unique<TThreadWake>([this] { SyncChanged(); });
    FHosts->OnChange = [this] { Refresh(); };
    auto* look = new QTimer(FContext.get());
    QObject::connect(look, &QTimer::timeout, FContext.get(), [this] { Refresh(); });
    look->start(LookIntervalMs);
    FSeen = FHosts->Look();
    FPresent = PresentIn(FSeen);
}

// The change callback and the wake go first, so no Refresh or SyncChanged runs on a half-destroyed
// tray. The tray icons are children of FContext.
TDesktopTray::~TDesktopTray() {
    FHosts->OnChange = nullptr;
    FWake.reset();
    FShown.clear();
    // Takes the tray icons down with it.
    FContext.reset();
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
    // NIF_ICON with a null hIcon leaves Picture null, and ApplyTo stores that, so the icon shows
    // the blank picture.
    if ((Flags & NIF_ICON) && Data.hIcon)
        Picture = Data.hIcon->Image.copy();
    // strnlen bounds the read to the buffer, so a tip without a terminator is cut at sizeof szTip
    // bytes.
    if (Flags & NIF_TIP)
        Tip.assign(Data.szTip, strnlen(Data.szTip, sizeof Data.szTip));
}

TDesktopTray::TWanted TDesktopTray::TWanted::CopyForGui() const {
    return {Picture.copy(), Tip, HasCallback, CallbackMessage};
}

// Only the flagged fields change. NIF_MESSAGE also sets HasCallback, without which Activated sends
// nothing.
void TDesktopTray::TIncoming::ApplyTo(TWanted& Wanted) {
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
    if (OnGuiThread()) {
        // A fresh look: the host may have gone since the last, and Qt fixes
        // the tray's kind at the first tray icon.
        Refresh();
        // std::exchange makes only the first add on the GUI thread wait, even when that wait ends
        // with no host.
        if (!std::exchange(FAddWaited, true) && !Present())
            WaitForHost();
    }
    TIncoming incoming(Data);
    {
        std::lock_guard lock(FLock);
        // A second add for the same key fails and changes nothing.
        if (!FPresent || FWanted.contains(Key))
            return false;
        incoming.ApplyTo(FWanted[Key]);
    }
    // Changed runs outside the lock: on the GUI thread Sync takes FLock itself, and std::mutex
    // cannot be locked twice.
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
        // A key that was never added makes erase return 0. Otherwise the later Sync finds nothing
        // wanted and drops the tray icon.
        if (FWanted.erase(Key) == 0)
            return false;
    }
    Changed(Key);
    return true;
}

// FChanged is a set, so several calls for one key before a wake lead to a single Sync.
void TDesktopTray::Changed(const TKey& Key) {
    if (OnGuiThread()) {
        Sync(Key);
        return;
    }
    {
        std::lock_guard lock(FLock);
        FChanged.insert(Key);
    }
    FWake->Wake();
}

void TDesktopTray::SyncChanged() {
    std::set<TKey> changed;
    {
        std::lock_guard lock(FLock);
        // Syncing runs without the lock, so other threads can keep queueing meanwhile. Keys they
        // add wait for the next wake.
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
    // The GUI thread's own FSeen decides here. An icon no longer wanted, or one with no host for
    // it, is dropped.
    if (wanted && PresentIn(FSeen))
        Show(Key, *wanted);
    else
        Drop(Key);
}

// Keeps up to 8 icons, most recently used first. A hit moves to the front. A miss is inserted at
// the front, and a ninth distinct picture pushes out the oldest.
QIcon TDesktopTray::IconFor(const QImage& Picture) {
    constexpr std::size_t Kept = 8;
    auto it = std::find_if(FIcons.begin(), FIcons.end(),
                           [&](const auto& Entry) { return Entry.first == Picture; });
    if (it == FIcons.end()) {
        FIcons.insert(FIcons.begin(), {Picture, QIcon(QPixmap::fromImage(Picture))});
        if (FIcons.size() > Kept)
            FIcons.pop_back();
    } else {
        // Rotating [begin, it+1) by it moves the hit to the front and shifts the entries before it
        // back by one.
        std::rotate(FIcons.begin(), it, it + 1);
    }
    return FIcons.front().second;
}

void TDesktopTray::Show(const TKey& Key, const TWanted& Wanted) {
    // The blank picture is stored as shown.Picture, so a repeated call without a picture sets no
    // icon again.
    const QImage& picture = Wanted.Picture.isNull() ? BlankPicture() : Wanted.Picture;
    QString tip = QStringFromAnsi(Wanted.Tip);
    if (auto it = FShown.find(Key); it != FShown.end()) {
        TTrayIcon& shown = it->second;
        // Every setIcon reaches the host (a D-Bus host hears NewIcon), so only a new picture is
        // set.
        if (picture != shown.Picture) {
            shown.Icon->setIcon(IconFor(picture));
            shown.Picture = picture;
        }
        if (tip != shown.Tip) {
            shown.Icon->setToolTip(tip);
            shown.Tip = tip;
        }
        return;
    }
    // The kind is fixed by the first tray icon made, and StatusNotifier wins when both hosts are
    // there. PresentIn and SameHost then look only at that kind.
    if (FKind == TKind::Unknown)
        FKind = FSeen.StatusNotifier() ? TKind::StatusNotifier : TKind::XEmbed;
    auto* icon = new QSystemTrayIcon(FContext.get());
    icon->setIcon(IconFor(picture));
    icon->setToolTip(tip);
    QObject::connect(
        icon, &QSystemTrayIcon::activated, FContext.get(),
        [this, Key](QSystemTrayIcon::ActivationReason Reason) { Activated(Key, Reason); });
    FShown[Key] = {icon, picture, tip};
    icon->show();
}

void TDesktopTray::Drop(const TKey& Key) {
    auto it = FShown.find(Key);
    if (it == FShown.end())
        return;
    QSystemTrayIcon* icon = it->second.Icon;
    FShown.erase(it);
    // Disconnected first, so an activation still pending for the dropped icon never reaches
    // Activated.
    QObject::disconnect(icon, nullptr, FContext.get(), nullptr);
    icon->hide();
    // Later: a press handler may delete the icon while its signal is being sent.
    icon->deleteLater();
}

std::vector<TDesktopTray::TKey> TDesktopTray::WantedKeys() const {
    std::lock_guard lock(FLock);
    std::vector<TKey> keys;
    for (const auto& [key, wanted] : FWanted)
        keys.push_back(key);
    return keys;
}

void TDesktopTray::Refresh() {
    // A watch or a press handler may run an event loop, and the loop a look.
    if (FRefreshing)
        return;
    FRefreshing = true;
    TTrayHosts seen = FHosts->Look();
    bool wasPresent = PresentIn(FSeen);
    bool sameHost = SameHost(FSeen, seen);
    FSeen = seen;
    bool present = PresentIn(seen);
    {
        std::lock_guard lock(FLock);
        FPresent = present;
    }
    // All shown icons are dropped, then each wanted key is synced again, which shows it only if
    // its kind of host is present. WantedKeys copies the keys under the lock, so Sync can take the
    // lock for each key.
    if (!sameHost) {
        std::vector<TKey> shown;
        for (const auto& [key, icon] : FShown)
            shown.push_back(key);
        for (const TKey& key : shown)
            Drop(key);
        for (const TKey& key : WantedKeys())
            Sync(key);
    }
    // Cleared before reporting, so a look made by a handler of the report is not skipped.
    FRefreshing = false;
    if (present != wasPresent)
        NotificationAreaChanged(*this, present);
}

bool TDesktopTray::PresentIn(const TTrayHosts& Hosts) const {
    switch (FKind) {
    case TKind::StatusNotifier:
        return Hosts.StatusNotifier();
    case TKind::XEmbed:
        return Hosts.XEmbedTray != 0;
    default:
        return Hosts.StatusNotifier() || Hosts.XEmbedTray != 0;
    }
}

// With Unknown, any difference in the hosts counts as a new host.
bool TDesktopTray::SameHost(const TTrayHosts& A, const TTrayHosts& B) const {
    switch (FKind) {
    case TKind::StatusNotifier:
        return A.StatusNotifier() == B.StatusNotifier() && A.Watcher == B.Watcher;
    case TKind::XEmbed:
        return A.XEmbedTray == B.XEmbedTray;
    default:
        return A == B;
    }
}

// A nested loop re-arms the single-shot timer with what is left. For a 250 ms wait the looks run
// at 100, 200 and 250 ms, where left is 0 and the loop quits. Other events run in the loop too,
// which is why Refresh guards itself.
void TDesktopTray::WaitForHost() {
    const int waitMs = AddWaitMs();
    if (waitMs == 0)
        return;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        Refresh();
        qint64 left = waitMs - clock.elapsed();
        if (Present() || left <= 0)
            loop.quit();
        else
            look.start(static_cast<int>(std::min<qint64>(WaitLookIntervalMs, left)));
    });
    look.setSingleShot(true);
    look.start(std::min(WaitLookIntervalMs, waitMs));
    loop.exec();
}

void TDesktopTray::Activated(const TKey& Key, int Reason) {
    UINT mouse = MouseMessage(static_cast<QSystemTrayIcon::ActivationReason>(Reason));
    if (mouse == 0)
        return;
    UINT message = 0;
    {
        std::lock_guard lock(FLock);
        auto it = FWanted.find(Key);
        // An unknown key, or an icon added without NIF_MESSAGE, sends nothing.
        if (it == FWanted.end() || !it->second.HasCallback)
            return;
        message = it->second.CallbackMessage;
    }
    // wParam carries the icon's ID and lParam the mouse message.
    Dispatch([&] { SendMessageA(Key.first, message, Key.second, static_cast<LPARAM>(mouse)); });
}

std::optional<TDesktopTray::TShownIcon> TDesktopTray::Shown(HWND Window, UINT ID) const {
    auto it = FShown.find({Window, ID});
    if (it == FShown.end())
        return std::nullopt;
    const QSystemTrayIcon* icon = it->second.Icon;
    // The picture is read back from the Qt icon at the size of the picture stored when it was
    // shown.
    return TShownIcon{icon->toolTip(), icon->icon().pixmap(it->second.Picture.size()).toImage()};
}
