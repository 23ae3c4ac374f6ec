/*
 * Builds one tray icon as an X window on TTrayDisplay's connection and asks the XEmbed tray to
 * dock it. The constructor creates the window, with the tray's 32-bit visual when it names one,
 * then sets its names, size hints and _XEMBED_INFO. It registers Event as the window's handler
 * before sending the dock request. Event redraws on exposure and resizing, turns button presses
 * into mouse messages through Pressed, and starts or stops the tip timer as the pointer crosses.
 * Draw fits the picture to the window and sends its pixels with PutImage, over a copied tray
 * background when the window is opaque.
 */
#include "tray/xembed_icon.h"

#include "tray/fitted_picture.h"
#include "tray/tray_display.h"
#include "x11/xcb_calls.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QSysInfo>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The window's width and height until the tray configures it.
constexpr int DefaultSize = 22;
// The pictures' own size.
constexpr std::uint32_t MinimumSize = 16;
// The dock opcode of the tray protocol's message, and the mapped flag bit of _XEMBED_INFO's second
// word.
constexpr std::uint32_t SystemTrayRequestDock = 0;
constexpr std::uint32_t XEmbedMapped = 1;
// How long the pointer must rest on the icon before the tip shows.
constexpr int TipDelayMs = 600;

struct TFree {
    void operator()(void* Pointer) const { std::free(Pointer); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;

// The tray's visual when it asks for a 32-bit one (_NET_SYSTEM_TRAY_VISUAL); none otherwise.
xcb_visualid_t TrayArgbVisual(TTrayDisplay& Connection, xcb_window_t Tray) {
    // One VISUALID read from the tray window; empty when the tray sets none.
    std::vector<std::uint32_t> asked =
        XcbCalls::ReadCardinals(Connection.Connection(), Tray,
                                Connection.Atom("_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID, 1);
    if (asked.empty())
        return XCB_NONE;
    const xcb_visualid_t visual = asked[0];
    // The visual is taken only if the screen lists it among its 32-bit depths, since the window is
    // then created at depth 32 with it.
    for (auto depths = xcb_screen_allowed_depths_iterator(Connection.Screen()); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == visual)
                return visual;
    }
    return XCB_NONE;
}

// Whether the server takes a QImage's pixels as they are: 32 bits a pixel at
// Depth, least significant byte first.
bool PixelsFit(const xcb_setup_t* Setup, std::uint8_t Depth) {
    if (Setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Only the format listed for Depth decides; a depth with no format listed does not fit.
    for (auto formats = xcb_setup_pixmap_formats_iterator(Setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == Depth)
            return formats.data->bits_per_pixel == 32;
    return false;
}

void SetProperty(xcb_connection_t* C, xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type,
                 std::uint8_t Format, std::uint32_t Length, const void* Data) {
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, Window, Property, Type, Format, Length, Data);
}

} // namespace

TXEmbedIcon::TXEmbedIcon(TTrayDisplay& Connection, xcb_window_t Tray, const QString& Title)
    : FDisplay(Connection) {
    // The visual is fixed when the window is created, so it is looked up first. Listen comes
    // before RequestDock, whose Flush sends everything, so the tray's first events find a handler.
    CreateWindow(TrayArgbVisual(FDisplay, Tray));
    DescribeWindow(Title);
    FDisplay.Listen(FWindow, [this](const xcb_generic_event_t& E) { Event(E); });
    RequestDock(Tray);
    FTipDelay.setSingleShot(true);
    FTipDelay.setInterval(TipDelayMs);
    QObject::connect(&FTipDelay, &QTimer::timeout, &FTipDelay, [this] { ShowTip(); });
}

void TXEmbedIcon::CreateWindow(xcb_visualid_t ArgbVisual) {
    xcb_connection_t* c = FDisplay.Connection();
    xcb_screen_t* screen = FDisplay.Screen();
    FTranslucent = ArgbVisual != XCB_NONE;
    // An opaque window takes the root's depth and visual, so the server's format for that depth
    // decides FPixelsFit.
    FDepth = FTranslucent ? 32 : screen->root_depth;
    FWindow = xcb_generate_id(c);
    FGc = xcb_generate_id(c);
    FWidth = FHeight = DefaultSize;
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                 XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Override-redirect: a window left on the root when its tray dies is
    // never framed by the window manager before it goes.
    if (FTranslucent) {
        FColormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, FColormap, screen->root, ArgbVisual);
        // Values follow the mask bits in ascending order: background pixel 0, border pixel 0,
        // override redirect on, events, colormap. A visual other than the root's needs its own
        // colormap and border pixel, or X refuses the window with a match error.
        const std::uint32_t values[] = {0, 0, 1, events, FColormap};
        xcb_create_window(c, FDepth, FWindow, screen->root, 0, 0, FWidth, FHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, ArgbVisual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                              XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                          values);
    } else {
        // A ParentRelative background makes the server fill cleared areas with the tray's pixels
        // beneath, which Background reads back.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1, events};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, FWidth, FHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
    }
    // The graphics context serves only PutImage; made on FWindow, it has the window's depth.
    xcb_create_gc(c, FGc, FWindow, 0, nullptr);
    FPixelsFit = PixelsFit(xcb_get_setup(c), FDepth);
}

void TXEmbedIcon::DescribeWindow(const QString& Title) {
    xcb_connection_t* c = FDisplay.Connection();
    auto setText = [&](xcb_atom_t Property, xcb_atom_t Type, const QByteArray& Text) {
        SetProperty(c, FWindow, Property, Type, 8, static_cast<std::uint32_t>(Text.size()),
                    Text.constData());
    };
    // Named as Qt names the program's other windows: the application's name, twice.
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    // WM_CLASS holds instance and class as two NUL-ended strings; for a name app the bytes are
    // app\0app\0, eight in all.
    setText(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, name + '\0' + name + '\0');
    setText(FDisplay.Atom("_NET_WM_NAME"), FDisplay.Atom("UTF8_STRING"), Title.toUtf8());
    setText(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, QSysInfo::machineHostName().toLocal8Bit());
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    SetProperty(c, FWindow, FDisplay.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);

    // Some trays size their slot by the icon's minimum size (Xfce's puts an
    // icon without one out of sight). WM_SIZE_HINTS: flags, x, y, width,
    // height, minimum width and height, then fields left unset.
    constexpr std::uint32_t ProgramSize = 8, ProgramMinSize = 16;
    // Flags 8 and 16 add up to 24, so the tray reads width and height 22 and a minimum of 16 by
    // 16; the other eleven words stay zero.
    const std::uint32_t hints[18] = {
        ProgramSize | ProgramMinSize, 0, 0, FWidth, FHeight, MinimumSize, MinimumSize};
    SetProperty(c, FWindow, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // The tray maps the window once it has taken it in.
    const std::uint32_t info[] = {0, XEmbedMapped};
    xcb_atom_t xembedInfo = FDisplay.Atom("_XEMBED_INFO");
    // _XEMBED_INFO is typed by its own atom and holds the protocol version, 0, then the flags.
    SetProperty(c, FWindow, xembedInfo, xembedInfo, 32, 2, info);
}

void TXEmbedIcon::RequestDock(xcb_window_t Tray) {
    // Zero-filled, so every field not set below, the last two data words included, goes out as 0.
    xcb_client_message_event_t dock{};
    dock.response_type = XCB_CLIENT_MESSAGE;
    dock.format = 32;
    dock.window = Tray;
    dock.type = FDisplay.Atom("_NET_SYSTEM_TRAY_OPCODE");
    dock.data.data32[0] = XCB_CURRENT_TIME;
    dock.data.data32[1] = SystemTrayRequestDock;
    dock.data.data32[2] = FWindow;
    // Sent with no event mask and without propagation, the message goes only to the client that
    // made the tray window.
    xcb_send_event(FDisplay.Connection(), 0, Tray, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&dock));
    FDisplay.Flush();
}

TXEmbedIcon::~TXEmbedIcon() {
    // The tip goes first, as it may be showing this icon's text. Forget comes before destruction,
    // so no later event naming the window reaches this object.
    HideTip();
    FDisplay.Forget(FWindow);
    xcb_connection_t* c = FDisplay.Connection();
    xcb_free_gc(c, FGc);
    xcb_destroy_window(c, FWindow);
    if (FColormap)
        xcb_free_colormap(c, FColormap);
    // Sends the frees now rather than when xcb's buffer next fills.
    FDisplay.Flush();
}

void TXEmbedIcon::SetPicture(const QImage& Picture) {
    // Converted once here, so each Draw starts from premultiplied ARGB whatever format the caller
    // passed.
    FPicture = Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Draw();
}

void TXEmbedIcon::SetTip(const QString& Tip) {
    FTip = Tip;
    // Only a tip already on screen is refreshed; an empty new tip hides it through ShowTip.
    if (FTipShown)
        ShowTip();
}

void TXEmbedIcon::ShowTip() {
    if (FTip.isEmpty()) {
        HideTip();
        return;
    }
    QToolTip::showText(FPointer, FTip);
    FTipShown = true;
}

void TXEmbedIcon::HideTip() {
    FTipDelay.stop();
    // exchange clears the flag and tells whether this icon had a tip up, so a tip shown by another
    // window is left alone.
    if (std::exchange(FTipShown, false))
        QToolTip::hideText();
}

void TXEmbedIcon::Event(const xcb_generic_event_t& Event) {
    switch (Event.response_type & 0x7f) {
    case XCB_EXPOSE:
        // count 0 marks the last of a run of exposures, so one redraw covers the whole run.
        if (reinterpret_cast<const xcb_expose_event_t&>(Event).count == 0)
            Draw();
        break;
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(Event);
        // Only a change of size redraws; a move alone leaves the same pixels.
        if (configure.width != FWidth || configure.height != FHeight) {
            FWidth = configure.width;
            FHeight = configure.height;
            Draw();
        }
        break;
    }
    case XCB_BUTTON_PRESS:
        Pressed(reinterpret_cast<const xcb_button_press_event_t&>(Event));
        break;
    case XCB_ENTER_NOTIFY: {
        const auto& enter = reinterpret_cast<const xcb_enter_notify_event_t&>(Event);
        // X speaks device pixels; Qt's tip is placed in its own.
        qreal ratio = qGuiApp->primaryScreen() ? qGuiApp->primaryScreen()->devicePixelRatio() : 1;
        // At ratio 2, a root position of (300, 41) becomes (150, 21), since qRound takes 20.5 up
        // to 21.
        FPointer = QPoint(qRound(enter.root_x / ratio), qRound(enter.root_y / ratio));
        // Each entry restarts the delay; a leave or a press stops it.
        FTipDelay.start();
        break;
    }
    case XCB_LEAVE_NOTIFY:
        HideTip();
        break;
    default:
        break;
    }
}

void TXEmbedIcon::Pressed(const xcb_button_press_event_t& Press) {
    HideTip();
    UINT mouse = 0;
    // X numbers the left button 1, the middle 2 and the right 3.
    switch (Press.detail) {
    case 1: {
        auto now = std::chrono::steady_clock::now();
        auto interval =
            std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // With a 400 ms interval, presses at 0 and 300 ms give a down then a double click; a third
        // press at 500 ms is a plain down, since the flag was cleared.
        bool second = FLeftPressed && now - FLastLeftPress <= interval;
        // A double click ends a sequence: a third press starts the next.
        FLeftPressed = !second;
        FLastLeftPress = now;
        mouse = second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        break;
    }
    case 2:
        mouse = WM_MBUTTONDOWN;
        break;
    case 3:
        mouse = WM_RBUTTONDOWN;
        break;
    default:
        // The wheel and the side buttons mean nothing here.
        return;
    }
    // Another button between two left presses makes them no double click.
    if (Press.detail != 1)
        FLeftPressed = false;
    if (OnMouse)
        OnMouse(mouse);
}

QImage TXEmbedIcon::Background() {
    xcb_connection_t* c = FDisplay.Connection();
    // ParentRelative: the tray's own pixels come back under the icon.
    xcb_clear_area(c, 0, FWindow, 0, 0, 0, 0);
    TReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, 0, 0, FWidth, FHeight, ~0u),
        nullptr));
    // At 32 bits a pixel the rows need no padding, so row y starts at y * FWidth * 4. A reply of
    // another depth, or a short one, is dropped.
    const int bytes = FWidth * FHeight * 4;
    if (!reply || reply->depth != FDepth || xcb_get_image_data_length(reply.get()) < bytes)
        return {};
    // RGB32 ignores the top byte, so whatever the server puts there does not matter.
    QImage image(FWidth, FHeight, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(image.scanLine(y), data + y * FWidth * 4, FWidth * 4);
    return image;
}

void TXEmbedIcon::Draw() {
    // Other displays show the tray's background alone.
    if (!FPixelsFit || FWidth <= 0 || FHeight <= 0)
        return;
    QImage fitted = FittedPicture(FPicture, FWidth, FHeight);
    if (FTranslucent) {
        PutImage(fitted);
    } else if (QImage background = Background(); !background.isNull()) {
        QPainter painter(&background);
        painter.drawImage(0, 0, fitted);
        painter.end();
        PutImage(background);
    }
    FDisplay.Flush();
}

void TXEmbedIcon::PutImage(const QImage& Image) {
    // The format follows the window: premultiplied ARGB for the 32-bit visual, RGB32 at the root's
    // depth, both four bytes a pixel as PixelsFit requires.
    QImage pixels = Image.convertToFormat(FTranslucent ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
    xcb_put_image(FDisplay.Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, FGc, FWidth, FHeight,
                  0, 0, 0, FDepth, static_cast<std::uint32_t>(pixels.sizeInBytes()),
                  pixels.constBits());
}
