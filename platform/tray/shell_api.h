#pragma once

#include "ui/graphics.h"
#include "ui/messages.h"

#include <cstdint>
#include <functional>
#include <memory>

// The desktop's notification area (the task tray), with the call contract
// of the shell: one icon per (window, ID); mouse activity over an icon comes
// back to that window as its callback message, WParam the ID and LParam
// the mouse message (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
// WM_LBUTTONDBLCLK...).

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

inline constexpr UINT NIF_MESSAGE = 1;
inline constexpr UINT NIF_ICON = 2;
inline constexpr UINT NIF_TIP = 4;

// The record's first layout; cbSize holds 88, the size it has on the
// platform the program was made for.
struct NOTIFYICONDATAA {
    std::uint32_t cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64]; // CP932, zero-terminated
};

// May be called from any thread; the picture that hIcon names is copied
// before the call returns. False when the area refuses: no notification
// area for an add, an unknown icon for a modify or delete.
bool Shell_NotifyIconA(std::uint32_t Message, NOTIFYICONDATAA* Data);

// What Shell_NotifyIconA speaks to. The real one puts icons on the desktop's
// tray; tests put in one that records the calls.
class TNotificationArea {
public:
    virtual ~TNotificationArea() = default;
    // Data's picture is valid only during the call.
    virtual bool Notify(std::uint32_t Message, const NOTIFYICONDATAA& Data) = 0;
    // Whether icons can be shown now; an area that is always there keeps this.
    virtual bool Present() const { return true; }
};

// Replaces the notification area; returns the one it replaces, once calls to
// it on other threads have ended. With none set, the first call on the GUI
// thread makes the desktop's own (until then calls from other threads are
// refused). Throws EInvalidOperation when called from inside a call to the
// area it would replace.
std::unique_ptr<TNotificationArea> SetNotificationArea(std::unique_ptr<TNotificationArea> Area);

// Whether the current area can show icons now (the desktop's: a tray host runs).
bool NotificationAreaPresent();

// Changed runs on the GUI thread, through Dispatch, when the notification area
// goes away or comes back; when it comes back, the registered icons are on it
// again. None to stop watching.
void SetNotificationAreaWatch(std::function<void(bool Present)> Changed);

// For areas: reports a change of Present() to the watch, if Area is the
// current one. GUI thread only.
void NotificationAreaChanged(const TNotificationArea& Area, bool Present);
