#pragma once

#include "text/ansi_string.h"
#include "tray/shell_api.h"
#include "ui/component.h"
#include "ui/icons.h"
#include "ui/mouse_events.h"

#include <atomic>
#include <memory>
#include <mutex>

class TCallbackWindow;
class TIcon;
class TImageList;
class TPopupMenu;
class TStringList;
class TTrayIconAnimate;

// The callback message the notification area sends: WParam the icon's ID,
// LParam the mouse message.
inline constexpr UINT WM_TRAYNOTIFY = WM_USER + 200;

enum TTrayAction { taAdd, taModify, taDelete };

// An icon in the desktop's notification area, with its tool tip and mouse
// events; it can show the frames of an image list in turn instead of its
// still icon. It adds its icon once its owner's layout has been read.
class TTrayIcon : public TComponent {
public:
    // Fails with EOutOfMemory when 100 tray icons exist.
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;

    TImageList* AnimateIcons() const { return FAnimateIcons; }
    void SetAnimateIcons(TImageList* Value);
    // Milliseconds between two frames, never below 100.
    int AnimateRate() const { return FAnimateRate; }
    void SetAnimateRate(int Value);
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value);
    TPopupMenu* LBPopupMenu() const { return FLBPopupMenu; }
    void SetLBPopupMenu(TPopupMenu* Value);
    TPopupMenu* RBPopupMenu() const { return FRBPopupMenu; }
    void SetRBPopupMenu(TPopupMenu* Value);
    // At most 62 bytes; a longer text is cut there, also inside a character.
    const AnsiString& TipHelp() const { return FTipHelp; }
    void SetTipHelp(const AnsiString& Value);
    // Wanted in the notification area; stays false while the still icon is empty.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
    const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }

    // Shows the frames of AnimateIcons in turn, or only the first one when
    // SingleStep is set, until the icon is destroyed. Once started, an
    // animation cannot be started again.
    void StartAnimation(bool SingleStep);

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReadProperty(TPropertyReader& Reader) override;

private:
    friend class TCallbackWindow;
    friend class TTrayIconAnimate;

    // One call to the notification area: the record as filled under
    // FNotifyLock, and the picture it names, held until the call is done.
    class TNotifyCall {
    public:
        TNotifyCall(const NOTIFYICONDATAA& Data, const TIcon* Picture);
        bool Send(std::uint32_t Message);

    private:
        NOTIFYICONDATAA FData;
        TIcon FPicture;
    };

    void ShellNotify(TTrayAction Action);
    void IconChanged(TObject* Sender);
    // The record's changing fields, as every call sends them; under FNotifyLock.
    void FillNotifyData(HICON Picture);
    // The record filled for Picture, to send once the lock is released; under FNotifyLock.
    std::unique_ptr<TNotifyCall> NotifyCall(const TIcon* Picture);

    // Keeps one fill of the record apart from the animator's, and guards
    // what the animator reads while the main thread may change it: FTipHelp,
    // FRegistered and the animator's frame icon. No call to the area is made
    // under it: a call may handle events (the first add waits for a tray
    // host), and a handler may change this icon.
    std::mutex FNotifyLock;

    bool FAnimating = false;
    TImageList* FAnimateIcons = nullptr;
    bool FSingleStep = false;
    std::atomic<int> FAnimateRate = 500;
    bool FAutoPopup = true;
    bool FEnabled = true;
    std::unique_ptr<TIcon> FIcon;
    TPopupMenu* FLBPopupMenu = nullptr;
    TPopupMenu* FRBPopupMenu = nullptr;
    AnsiString FTipHelp;
    bool FVisible = false;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnDblClick;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseDown;
    TMouseEvent FOnMouseUp;
    std::unique_ptr<TTrayIconAnimate> FAnimator;
    int FTrayID = 0;
    bool FRegistered = false;
    std::unique_ptr<NOTIFYICONDATAA> FNotifyData;
    bool FClickPending = false;
};

// One entry per live tray icon, in construction order: the decimal ID and
// the icon.
extern TStringList* const TrayIconList;
// The window every tray icon adds its icon with; none until the first icon
// outside design mode makes it, and none again once its owner has freed it.
extern TCallbackWindow* CallbackWindow;
