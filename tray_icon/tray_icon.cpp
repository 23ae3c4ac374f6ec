/*
 * Registers tray icons with the notification area and keeps their shared registry. Each icon takes
 * a unique numeric ID in TrayIconList, and outside design mode it fills a notify record that
 * ShellNotify copies under FNotifyLock and sends once the lock is released. Setters change fields
 * and, once the icon is registered, resend it with a modify, while Loaded makes the first add. The
 * animator thread sends frames through the same NotifyCall path, so the destructor ends it before
 * the final delete.
 */
#include "tray_icon/tray_icon.h"

#include "base/exception.h"
#include "base/string_list.h"
#include "text/code_page.h"
#include "tray_icon/callback_window.h"
#include "tray_icon/tray_icon_animate.h"
#include "ui/icons.h"
#include "ui/img_list.h"
#include "ui/layout_loader.h"
#include "ui/menus.h"
#include "ui/property_reader.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

TStringList TrayIcons;

constexpr int MaxTrayIcons = 100;
constexpr std::size_t MaxTipBytes = 62;

EOutOfMemory CannotRegister() {
    return EOutOfMemory(AnsiFromUtf8("タスクトレイにアイコンを登録できません。"));
}

AnsiString IDText(int ID) {
    return std::to_string(ID);
}

// IDs in the list ascend, since each new one is the last entry's plus one, so the last entry holds
// the highest. With entries 1, 2, 5 the next icon gets 6, and after 5 is freed it gets 3. Text
// that does not parse leaves 0.
int LastTrayID() {
    const AnsiString& text = TrayIconList->Strings(TrayIconList->Count() - 1);
    int id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

// Runs at static initialisation, so that a layout can create TTrayIcon by its class name.
[[maybe_unused]] const bool Registered = [] {
    RegisterComponentClass("TTrayIcon", [](TComponent* Owner) { return new TTrayIcon(Owner); });
    return true;
}();

} // namespace

TStringList* const TrayIconList = &TrayIcons;
TCallbackWindow* CallbackWindow = nullptr;

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
    if (TrayIconList->Count() == 0) {
        FTrayID = 1;
    } else {
        int last = LastTrayID();
        // Count() > 99 means 100 icons already exist; the INT_MAX check keeps last + 1 from
        // overflowing.
        if (TrayIconList->Count() > MaxTrayIcons - 1 || last == INT_MAX)
            throw CannotRegister();
        FTrayID = last + 1;
    }
    // Added before the try, so the catch below can remove this entry if a later step throws.
    TrayIconList->Add(IDText(FTrayID), this);
    try {
        FIcon = std::make_unique<TIcon>();
        FTipHelp = "TipHelp";
        // In design mode no notify record and no callback window are made, and the setters below
        // never reach ShellNotify then.
        if (!Designing()) {
            FIcon->OnChange = [this](TObject* Sender) { IconChanged(Sender); };
            // The first icon outside design mode makes the one shared window, owned by that icon's
            // owner.
            if (!CallbackWindow)
                CallbackWindow = new TCallbackWindow(AOwner);
            FNotifyData = std::make_unique<NOTIFYICONDATAA>();
            FNotifyData->cbSize = 88;
            FNotifyData->uCallbackMessage = WM_TRAYNOTIFY;
            // Carrying the ID lets each callback message name this icon.
            FNotifyData->uID = static_cast<UINT>(FTrayID);
        }
    } catch (...) {
        TrayIconList->Delete(TrayIconList->IndexOf(IDText(FTrayID)));
        throw;
    }
}

TTrayIcon::~TTrayIcon() {
    // A click wait can end while the animator is waited for: it must not find this icon.
    if (CallbackWindow)
        CallbackWindow->IconGone(this);
    // The animator reads this icon's fields, so it ends first whatever the mode.
    if (FAnimator) {
        // Resetting waits for the thread to end. FAnimating is cleared so that the delete below
        // sends FIcon and does not touch the freed animator.
        FAnimator.reset();
        FAnimating = false;
    }
    if (!Designing()) {
        if (FRegistered)
            ShellNotify(taDelete);
        FNotifyData.reset();
    }
    // Looked up again, since other icons may have come and gone meanwhile; a missing entry is
    // skipped.
    if (int index = TrayIconList->IndexOf(IDText(FTrayID)); index >= 0)
        TrayIconList->Delete(index);
    FIcon.reset();
}

void TTrayIcon::FillNotifyData(HICON Picture) {
    FNotifyData->hIcon = Picture;
    // FTipHelp never exceeds 62 bytes, so the copy and its terminator end at index 62 at most.
    std::memcpy(FNotifyData->szTip, FTipHelp.data(), FTipHelp.size());
    FNotifyData->szTip[FTipHelp.size()] = '\0';
    FNotifyData->uFlags = NIF_MESSAGE | NIF_ICON;
    // An empty tip leaves NIF_TIP off, so no tool tip is asked for.
    if (!FTipHelp.empty())
        FNotifyData->uFlags |= NIF_TIP;
}

TTrayIcon::TNotifyCall::TNotifyCall(const NOTIFYICONDATAA& Data, const TIcon* Picture)
    : FData(Data) {
    // The handle put into the record is that of the call's own FPicture, assigned from Picture,
    // not that of a picture the other thread may refill while Send runs unlocked.
    FPicture.Assign(Picture);
    FData.hIcon = FPicture.Handle();
}

bool TTrayIcon::TNotifyCall::Send(std::uint32_t Message) {
    return Shell_NotifyIconA(Message, &FData);
}

std::unique_ptr<TTrayIcon::TNotifyCall> TTrayIcon::NotifyCall(const TIcon* Picture) {
    FillNotifyData(Picture->Handle());
    return std::make_unique<TNotifyCall>(*FNotifyData, Picture);
}

void TTrayIcon::ShellNotify(TTrayAction Action) {
    // An add is skipped while the icon is not wanted visible; a modify or a delete still goes out.
    if (Action == taAdd && !FVisible)
        return;
    // The shared window is made again if it is missing when an add is needed.
    if (Action == taAdd && !CallbackWindow)
        CallbackWindow = new TCallbackWindow(Owner());
    std::unique_ptr<TNotifyCall> call;
    {
        std::lock_guard lock(FNotifyLock);
        if (Action == taAdd)
            FNotifyData->hWnd = CallbackWindow->Handle();
        // While animating, the current frame is sent, so a tip change does not bring back the
        // still icon.
        call = NotifyCall(FAnimating ? FAnimator->FFrameIcon.get() : FIcon.get());
        // The animator sends nothing more once a delete is on its way.
        if (Action == taDelete)
            FRegistered = false;
    }
    // Sends run outside the lock. A failed add or modify throws, and the delete's result is
    // ignored. FRegistered is set only after a successful add.
    switch (Action) {
    case taAdd:
        if (!call->Send(NIM_ADD))
            throw CannotRegister();
        {
            std::lock_guard lock(FNotifyLock);
            FRegistered = true;
        }
        break;
    case taModify:
        if (!call->Send(NIM_MODIFY))
            throw CannotRegister();
        break;
    case taDelete:
        call->Send(NIM_DELETE);
        break;
    }
}

void TTrayIcon::Loaded() {
    TComponent::Loaded();
    // The add waits for the layout, since properties read while loading only store their values.
    if (!Designing())
        ShellNotify(taAdd);
}

void TTrayIcon::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    // An empty still icon keeps FVisible false: with Value true and no picture, nothing is added,
    // and a registered icon is deleted.
    FVisible = Value && !FIcon->Empty();
    // During design or loading only the flag changes; Loaded makes the add.
    if (Designing() || Loading())
        return;
    if (FVisible)
        ShellNotify(taAdd);
    else if (FRegistered)
        ShellNotify(taDelete);
}

void TTrayIcon::SetIcon(TIcon* Value) {
    if (Value == FIcon.get())
        return;
    if (Value) {
        FIcon->Assign(Value);
    } else {
        // A null icon clears the picture, then takes the entry out of the tray.
        FIcon->ReleaseHandle();
        FIcon->SetHandle(nullptr);
        SetVisible(false);
    }
}

void TTrayIcon::IconChanged(TObject*) {
    if (FRegistered)
        ShellNotify(taModify);
}

void TTrayIcon::SetTipHelp(const AnsiString& Value) {
    // Cut before comparing, so a text whose first 62 bytes equal the current tip changes nothing.
    AnsiString tip = Value.substr(0, MaxTipBytes);
    if (tip == FTipHelp)
        return;
    {
        // The animator reads FTipHelp when it fills the record.
        std::lock_guard lock(FNotifyLock);
        FTipHelp = std::move(tip);
    }
    if (!Designing() && FRegistered)
        ShellNotify(taModify);
}

void TTrayIcon::SetAnimateRate(int Value) {
    // Values below 100 become 100, so 50 gives 100 and 250 stays 250. The field is atomic because
    // the animator reads it before each pause.
    if (Value != FAnimateRate)
        FAnimateRate = Value < 100 ? 100 : Value;
}

void TTrayIcon::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    // Disabling drops a click that is still waiting to be reported.
    if (!Value)
        FClickPending = false;
}

void TTrayIcon::SetAnimateIcons(TImageList* Value) {
    // Ignored while animating, because the running animator keeps the pictures it took when it was
    // made.
    if (Value == FAnimateIcons || FAnimating)
        return;
    FAnimateIcons = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::SetLBPopupMenu(TPopupMenu* Value) {
    FLBPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::SetRBPopupMenu(TPopupMenu* Value) {
    FRBPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    // Compared by address: a component being removed is no longer of its own
    // class, and these fields hold nothing but menus and image lists.
    if (AComponent == FLBPopupMenu || AComponent == FRBPopupMenu) {
        if (AComponent == FLBPopupMenu)
            FLBPopupMenu = nullptr;
        if (AComponent == FRBPopupMenu)
            FRBPopupMenu = nullptr;
    } else if (AComponent == FAnimateIcons) {
        // Clearing the field does not stop a running animation, whose thread holds the pictures
        // themselves.
        FAnimateIcons = nullptr;
    }
}

void TTrayIcon::StartAnimation(bool SingleStep) {
    if (FAnimating || !FAnimateIcons || FAnimateIcons->Count() == 0)
        return;
    // The animator is made once and kept for the icon's whole life.
    if (!FAnimator)
        FAnimator = std::make_unique<TTrayIconAnimate>(this);
    // Set before Resume, so ShellNotify picks the frame icon from now on.
    FAnimating = true;
    FSingleStep = SingleStep;
    FAnimator->Resume();
}

void TTrayIcon::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("AnimateIcons")) {
        // The reference arrives through a callback; a component of another type casts to null and
        // clears the field.
        Reader.Reference([this](TComponent* Component) {
            SetAnimateIcons(dynamic_cast<TImageList*>(Component));
        });
    } else if (Reader.Is("AnimateRate")) {
        SetAnimateRate(Reader.Integer());
    } else if (Reader.Is("AutoPopup")) {
        FAutoPopup = Reader.Boolean();
    } else if (Reader.Is("Enabled")) {
        SetEnabled(Reader.Boolean());
    } else if (Reader.Is("Icon")) {
        AnsiString fileName = Reader.String();
        TIcon picture;
        if (!picture.LoadFromResourceName(fileName))
            Reader.Fail("no picture '" + fileName + "'");
        SetIcon(&picture);
    } else if (Reader.Is("LBPopupMenu")) {
        Reader.Reference([this](TComponent* Component) {
            SetLBPopupMenu(dynamic_cast<TPopupMenu*>(Component));
        });
    } else if (Reader.Is("RBPopupMenu")) {
        Reader.Reference([this](TComponent* Component) {
            SetRBPopupMenu(dynamic_cast<TPopupMenu*>(Component));
        });
    } else if (Reader.Is("TipHelp")) {
        SetTipHelp(Reader.String());
    } else if (Reader.Is("Visible")) {
        SetVisible(Reader.Boolean());
    } else if (Reader.Is("OnClick")) {
        FOnClick = Reader.Event();
    } else if (Reader.Is("OnDblClick")) {
        FOnDblClick = Reader.Event();
    } else if (Reader.Is("OnMouseDown")) {
        FOnMouseDown = Reader.MouseEvent();
    } else if (Reader.Is("OnMouseMove")) {
        FOnMouseMove = Reader.MouseMoveEvent();
    } else if (Reader.Is("OnMouseUp")) {
        FOnMouseUp = Reader.MouseEvent();
    } else {
        TComponent::ReadProperty(Reader);
    }
}
