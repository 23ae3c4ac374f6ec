#include "tray_icon/callback_window.h"

#include "base/string_list.h"
#include "tray_icon/tray_icon.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/threads.h"

#include <algorithm>
#include <string>

// Waits out the double-click time, then ends; its end reports to the
// callback window on the main thread. The time is read on the main thread,
// where the desktop's settings live, when the click comes.
class TSingleClick : public TThread {
public:
    explicit TSingleClick(UINT DoubleClickTime) : FWait(DoubleClickTime + 50) {}

protected:
    void Execute() override { Sleep(FWait); }

private:
    const UINT FWait;
};

namespace {

bool IsLiveTrayIcon(TTrayIcon* Icon) {
    for (int i = 0; i < TrayIconList->Count(); ++i)
        if (TrayIconList->Objects(i) == Icon)
            return true;
    return false;
}

} // namespace

TCallbackWindow::TCallbackWindow(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetTabStop(false);
    SetLeft(0);
    SetTop(0);
    SetWidth(0);
    SetHeight(0);
    if (auto* parent = dynamic_cast<TWinControl*>(AOwner))
        SetParent(parent);
}

TCallbackWindow::~TCallbackWindow() {
    for (TSingleClick* click : FSingleClicks)
        click->OnTerminate = nullptr;
    // Nothing could answer for the icons added with this window any more.
    for (int i = 0; i < TrayIconList->Count(); ++i) {
        auto* icon = static_cast<TTrayIcon*>(TrayIconList->Objects(i));
        if (icon->FRegistered && icon->FNotifyData->hWnd == Handle())
            icon->ShellNotify(taDelete);
    }
    if (CallbackWindow == this)
        CallbackWindow = nullptr;
}

void TCallbackWindow::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TRAYNOTIFY)
        WMTrayNotify(Message);
    else
        TWinControl::WndProc(Message);
}

void TCallbackWindow::WMTrayNotify(TMessage& Message) {
    int index = TrayIconList->IndexOf(std::to_string(Message.WParam));
    if (index < 0)
        return;
    auto* icon = static_cast<TTrayIcon*>(TrayIconList->Objects(index));
    FCurrentIcon = icon;
    if (!icon->FEnabled)
        return;
    TPoint cursor{};
    GetCursorPos(&cursor);
    // Each handler is called through a copy: it may destroy the icon.
    switch (Message.LParam) {
    case WM_MOUSEMOVE:
        if (TMouseMoveEvent handler = icon->FOnMouseMove)
            handler(icon, 0, cursor.X, cursor.Y);
        break;
    case WM_LBUTTONDOWN:
        if (icon->FLBPopupMenu && icon->FAutoPopup)
            PopupTrayMenu(icon, true, cursor.X, cursor.Y);
        else if (TMouseEvent handler = icon->FOnMouseDown)
            handler(icon, TMouseButton::mbLeft, ssLeft, cursor.X, cursor.Y);
        break;
    case WM_LBUTTONUP:
        if (TMouseEvent handler = icon->FOnMouseUp) {
            handler(icon, TMouseButton::mbLeft, ssLeft, cursor.X, cursor.Y);
        } else if (icon->FOnClick) {
            if (!icon->FClickPending) {
                icon->FClickPending = true;
                StartSingleClick();
            } else {
                icon->FClickPending = false;
            }
        } else {
            icon->FClickPending = false;
        }
        break;
    case WM_LBUTTONDBLCLK:
        icon->FClickPending = true;
        if (TNotifyEvent handler = icon->FOnDblClick)
            handler(icon);
        break;
    case WM_RBUTTONDOWN:
        if (icon->FRBPopupMenu && icon->FAutoPopup)
            PopupTrayMenu(icon, false, cursor.X, cursor.Y);
        else if (TMouseEvent handler = icon->FOnMouseDown)
            handler(icon, TMouseButton::mbRight, ssRight, cursor.X, cursor.Y);
        break;
    case WM_RBUTTONUP:
        if (TMouseEvent handler = icon->FOnMouseUp)
            handler(icon, TMouseButton::mbRight, ssRight, cursor.X, cursor.Y);
        break;
    case WM_MBUTTONDOWN:
        if (TMouseEvent handler = icon->FOnMouseDown)
            handler(icon, TMouseButton::mbMiddle, ssMiddle, cursor.X, cursor.Y);
        break;
    case WM_MBUTTONUP:
        if (TMouseEvent handler = icon->FOnMouseUp)
            handler(icon, TMouseButton::mbMiddle, ssMiddle, cursor.X, cursor.Y);
        break;
    default: // the double-clicks of the right and middle buttons among them
        break;
    }
}

void TCallbackWindow::PopupTrayMenu(TTrayIcon* Icon, bool LeftButton, int X, int Y) {
    if (auto* form = dynamic_cast<TForm*>(Icon->Owner())) {
        SetForegroundWindow(form->Handle());
        if (Application)
            Application->ProcessMessages();
        // The messages handled may have destroyed the icon or its menu.
        if (!IsLiveTrayIcon(Icon))
            return;
    }
    if (TPopupMenu* menu = LeftButton ? Icon->FLBPopupMenu : Icon->FRBPopupMenu)
        menu->Popup(X, Y);
}

void TCallbackWindow::StartSingleClick() {
    // Both are set before the wait runs, so it cannot end without them.
    auto* click = new TSingleClick(GetDoubleClickTime());
    click->SetFreeOnTerminate(true);
    click->OnTerminate = [this](TObject* Sender) { SingleClickEnded(Sender); };
    FSingleClicks.push_back(click);
    click->Resume();
}

void TCallbackWindow::SingleClickEnded(TObject* Click) {
    std::erase(FSingleClicks, static_cast<TSingleClick*>(Click));
    SingleClickDone();
}

void TCallbackWindow::SingleClickDone() {
    TTrayIcon* icon = FCurrentIcon;
    if (!icon)
        return;
    // Cleared before OnClick runs: the handler may destroy the icon or this window.
    bool pending = icon->FClickPending;
    icon->FClickPending = false;
    if (TNotifyEvent handler = icon->FOnClick; handler && pending)
        handler(icon);
}

void TCallbackWindow::IconGone(TTrayIcon* Icon) {
    if (FCurrentIcon == Icon)
        FCurrentIcon = nullptr;
}
