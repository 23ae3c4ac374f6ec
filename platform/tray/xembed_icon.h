#pragma once

#include "tray/tray_hosts.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>

class TTrayDisplay;

// An icon docked in an XEmbed system tray: a small window of our own that the
// tray takes in (SYSTEM_TRAY_REQUEST_DOCK). It draws its picture scaled by a
// whole factor, so it stays sharp, on the tray's background: with the tray's
// own 32-bit visual where it offers one, else on a background copied from
// the tray (ParentRelative). A button press is reported at once; a second
// left press within the double-click time is a double click. The tip shows
// while the pointer rests on the icon.
class TXEmbedIcon : public TTrayHostIcon {
public:
    // Title names the window for trays that show names.
    TXEmbedIcon(TTrayDisplay& Connection, xcb_window_t Tray, const QString& Title);
    ~TXEmbedIcon() override;

    void SetPicture(const QImage& Picture) override;
    void SetTip(const QString& Tip) override;

    xcb_window_t Window() const { return FWindow; }

private:
    void CreateWindow(xcb_visualid_t ArgbVisual);
    void DescribeWindow(const QString& Title);
    void RequestDock(xcb_window_t Tray);
    void Event(const xcb_generic_event_t& Event);
    void Pressed(const xcb_button_press_event_t& Press);
    void ShowTip();
    void HideTip();
    void Draw();
    void PutImage(const QImage& Image);
    QImage Background();

    TTrayDisplay& FDisplay;
    xcb_window_t FWindow = XCB_NONE;
    xcb_colormap_t FColormap = XCB_NONE;
    xcb_gcontext_t FGc = XCB_NONE;
    std::uint8_t FDepth = 0;
    bool FTranslucent = false;
    // The server takes our pixels as they are (see PixelsFit); else nothing is drawn.
    bool FPixelsFit = false;
    std::uint16_t FWidth = 0;
    std::uint16_t FHeight = 0;
    QImage FPicture;
    QString FTip;
    QTimer FTipDelay;
    QPoint FPointer;
    bool FTipShown = false;
    std::chrono::steady_clock::time_point FLastLeftPress;
    bool FLeftPressed = false;
};
