#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

// The tray's own connection to the X server: it follows the owner of the
// screen's system tray selection (_NET_SYSTEM_TRAY_S<screen>) through XFixes
// selection events, with no polling, and hands the events of the XEmbed icon
// windows to their owners. Events are read from the connection's socket by
// the GUI thread's event loop.
class TTrayDisplay {
public:
    // Not Connected() when there is no X display.
    TTrayDisplay();
    ~TTrayDisplay();
    TTrayDisplay(const TTrayDisplay&) = delete;
    TTrayDisplay& operator=(const TTrayDisplay&) = delete;

    bool Connected() const { return FConnection != nullptr; }
    xcb_connection_t* Connection() const { return FConnection; }
    xcb_screen_t* Screen() const { return FScreen; }
    int ScreenNumber() const { return FScreenNumber; }

    // The window owning the tray selection, as last announced; 0 when none.
    xcb_window_t TrayOwner() const { return FTrayOwner; }
    // Runs when TrayOwner() changes.
    std::function<void()> OnTrayOwnerChange;

    xcb_atom_t Atom(const char* Name);

    // Events for Window go to Handler until it is forgotten.
    using THandler = std::function<void(const xcb_generic_event_t&)>;
    void Listen(xcb_window_t Window, THandler Handler);
    void Forget(xcb_window_t Window);

    // Sends what was asked and reads events that came meanwhile; call after
    // a request that waited for its reply (xcb keeps the events it read
    // then, and the socket will not tell of them again).
    void Flush();

private:
    void ReadEvents();
    void Handle(const xcb_generic_event_t& Event);

    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
    int FScreenNumber = 0;
    xcb_atom_t FTraySelection = XCB_NONE;
    std::uint8_t FXFixesFirstEvent = 0;
    xcb_window_t FTrayOwner = XCB_NONE;
    std::unique_ptr<QSocketNotifier> FReader;
    std::map<xcb_window_t, THandler> FHandlers;
};
