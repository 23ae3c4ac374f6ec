#pragma once

#include "tray/desktop_tray.h"
#include "ui/qt/icon_image.h"
#include "ui/window_handle.h"

#include <QColor>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An icon in a host a test sets up: it keeps what it was last given and
// counts the changes, and the test presses it.
struct TTestHostIcon : TTrayHostIcon {
    TTestHostIcon(TTrayKind AKind, TTrayHosts AHost, std::vector<TTestHostIcon*>& ALive)
        : Kind(AKind), Host(std::move(AHost)), Live(ALive) {
        Live.push_back(this);
    }
    ~TTestHostIcon() override { std::erase(Live, this); }
    void SetPicture(const QImage& Value) override {
        Picture = Value;
        ++PictureChanges;
    }
    void SetTip(const QString& Value) override { Tip = Value; }
    void Press(UINT Mouse) { OnMouse(Mouse); }

    TTrayKind Kind;
    TTrayHosts Host;
    QImage Picture;
    QString Tip;
    int PictureChanges = 0;
    std::vector<TTestHostIcon*>& Live;
};

// Hosts a test sets; a change is heard at once, as the desktop's own are
// heard through their announcements.
class TTestTrayHosts : public TTrayHostSource {
public:
    explicit TTestTrayHosts(TTrayHosts AHosts) : Hosts(AHosts) {}
    TTrayHosts Look() override { return Hosts; }
    std::unique_ptr<TTrayHostIcon> MakeIcon(TTrayKind Kind, const TTrayHosts& Host) override {
        return std::make_unique<TTestHostIcon>(Kind, Host, Icons);
    }
    void Set(TTrayHosts Value) {
        Hosts = Value;
        if (OnChange)
            OnChange();
    }

    TTrayHosts Hosts;
    // The icons the hosts show now, oldest first.
    std::vector<TTestHostIcon*> Icons;
};

inline const TTrayHosts XEmbedTray{{}, false, 0x400008};
inline const TTrayHosts StatusNotifierHost{":1.7", true, 0};
inline const TTrayHosts NoHost{};

// A window that takes messages and does nothing with them.
struct TQuietWindow : TWindowHandle {
    void WndProc(TMessage& Message) override { Message.Result = 0; }
    QWidget* Window() const override { return nullptr; }
    bool Show(int) override { return false; }
};

inline std::unique_ptr<TIconHandle> MakePicture(QColor Colour) {
    auto icon = std::make_unique<TIconHandle>();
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
