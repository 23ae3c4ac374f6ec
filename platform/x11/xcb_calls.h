#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The xcb requests the desktop services share.
namespace XcbCalls {

// The atom of a name, asked of the server once: the program speaks to one
// X server, and an atom lives as long as the server.
xcb_atom_t Atom(xcb_connection_t* c, const char* name);

xcb_window_t Root(xcb_connection_t* c);

// A list property of 32-bit values; empty when it is not set or of another format.
std::vector<std::uint32_t> ReadCardinals(xcb_connection_t* c, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t MaxValues = 32);

// A client message about `window`, sent to the root window for the window manager.
void SendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data);

bool IsMapped(xcb_connection_t* c, xcb_window_t window);

} // namespace XcbCalls
