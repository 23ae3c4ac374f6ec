#pragma once

#include "ui/controls.h"

#include <vector>

class TSingleClick;
class TTrayIcon;

// The window the notification area reports mouse activity over the tray
// icons to. It turns each report into the icon's events, and tells a single
// left click from the first half of a double click by waiting out the
// double-click time. A zero-size child of the first icon's owner that never
// shows; its handle stays the same for its whole life.
class TCallbackWindow : public TWinControl {
public:
    explicit TCallbackWindow(TComponent* AOwner);
    ~TCallbackWindow() override;

    void WndProc(TMessage& Message) override;
    // A wait for a second click has ended: the current icon's click, if it
    // is still pending, is a single click.
    void SingleClickDone();

private:
    friend class TTrayIcon;

    void WMTrayNotify(TMessage& Message);
    void PopupTrayMenu(TTrayIcon* Icon, bool LeftButton, int X, int Y);
    void StartSingleClick();
    void SingleClickEnded(TObject* Click);
    // A tray icon is being destroyed.
    void IconGone(TTrayIcon* Icon);

    TTrayIcon* FCurrentIcon = nullptr;
    // The waits that have not ended yet.
    std::vector<TSingleClick*> FSingleClicks;
};
