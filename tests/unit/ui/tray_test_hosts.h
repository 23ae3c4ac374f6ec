#pragma once

#include "ui/desktop_tray.h"
#include "ui/icon_image.h"
#include "ui/window_handle.h"

#include <QColor>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// Hosts a test sets; a change is heard at once, as the session bus's
// name-owner signal makes the desktop's own heard.
class TTestTrayHosts : public TTrayHostSource {
public:
    explicit TTestTrayHosts(TTrayHosts AHosts) : Hosts(AHosts) {}
    TTrayHosts Look() override { return Hosts; }
    void Set(TTrayHosts Value) {
        Hosts = Value;
        if (OnChange)
            OnChange();
    }

    TTrayHosts Hosts;
};

inline const TTrayHosts XEmbedTray{{}, false, 0x400008};
inline const TTrayHosts StatusNotifierHost{":1.7", true, 0};
inline const TTrayHosts NoHost{};

// A window that takes messages and does nothing with them.
struct TQuietWindow : HWND__ {
    void WndProc(TMessage& Message) override { Message.Result = 0; }
    QWidget* Window() const override { return nullptr; }
    bool Show(int) override { return false; }
};

inline std::unique_ptr<HICON__> MakePicture(QColor Colour) {
    auto icon = std::make_unique<HICON__>();
    icon->Image = QImage(16, 16, QImage::Format_ARGB32);
    icon->Image.fill(Colour);
    return icon;
}

// The record as a caller fills it: callback message, picture, and the tip when there is one.
inline NOTIFYICONDATAA Record(HWND Window, UINT ID, HICON Picture, const std::string& Tip) {
    NOTIFYICONDATAA data{};
    data.cbSize = 88;
    data.hWnd = Window;
    data.uID = ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON | (Tip.empty() ? 0 : NIF_TIP);
    data.uCallbackMessage = WM_USER + 200;
    data.hIcon = Picture;
    std::memcpy(data.szTip, Tip.data(), std::min(Tip.size(), sizeof data.szTip - 1));
    return data;
}
