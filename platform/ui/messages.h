#pragma once

#include <cstdint>

// Window handles and messages, in the shape the program's code expects of
// its platform. A handle names one window of the program for its whole life;
// the platform keeps it when it remakes the native window underneath.

using UINT = unsigned;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TWindowHandle;
using HWND = TWindowHandle*;

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;

// WM_SYSCOMMAND's move command; joined with HTCAPTION it moves the window
// with the mouse, as a drag on its title bar does.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM HTCAPTION = 2;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_RESTORE = 9;

struct TPoint {
    int X;
    int Y;
};

// Delivers a message to the window's handler on the calling (main) thread
// and returns its result; 0 for a null handle.
LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

// SW_HIDE and SW_RESTORE; returns whether the window was visible before.
bool ShowWindow(HWND Window, int CmdShow);

// Brings a top-level window to the front and gives it the keyboard; a window
// not on the screen yet is activated as soon as it is.
bool SetForegroundWindow(HWND Window);

// Ends a mouse grab of the program's, so that the mouse goes where it points again.
bool ReleaseCapture();

// The mouse cursor in screen coordinates.
bool GetCursorPos(TPoint* Point);

// The desktop's double-click interval in milliseconds.
UINT GetDoubleClickTime();
