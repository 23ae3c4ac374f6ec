/*
 * Speaks EWMH to the window manager through the shared XcbCalls helpers. SetWindowStates either
 * rewrites _NET_WM_STATE itself for a withdrawn window or sends _NET_WM_STATE messages for a
 * managed one; activation and interactive moves are client messages to the root, while position,
 * move and selection owner are plain requests. Every function uses the caller's connection except
 * DisplayProblem, which opens and closes its own.
 */
#include "x11/x11_desktop.h"

#include "x11/xcb_calls.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace XcbCalls;

namespace {

// Bits map to atoms in a fixed order and unknown bits are ignored: wsAbove | wsSkipPager gives two
// atoms.
std::vector<xcb_atom_t> StateAtoms(xcb_connection_t* c, unsigned States) {
    std::vector<xcb_atom_t> atoms;
    if (States & X11Desktop::wsAbove)
        atoms.push_back(Atom(c, "_NET_WM_STATE_ABOVE"));
    if (States & X11Desktop::wsSkipTaskbar)
        atoms.push_back(Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    if (States & X11Desktop::wsSkipPager)
        atoms.push_back(Atom(c, "_NET_WM_STATE_SKIP_PAGER"));
    return atoms;
}

constexpr std::uint32_t kWithdrawnState = 0; // in WM_STATE

// Whether a window manager has the window in hand: mapped, or iconic, which a
// manager unmaps while it keeps the window's state. Only a withdrawn window's
// state is the client's to write.
bool IsManaged(xcb_connection_t* c, xcb_window_t window) {
    if (IsMapped(c, window))
        return true;
    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    // WM_STATE's type is the WM_STATE atom itself, so it serves as property and type; only the
    // first value, the state, is read.
    std::vector<std::uint32_t> state = ReadCardinals(c, window, wmState, wmState, 1);
    // A window with no WM_STATE counts as withdrawn.
    return !state.empty() && state[0] != kWithdrawnState;
}

} // namespace

namespace X11Desktop {

std::string DisplayProblem() {
    const char* name = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like an unset one.
    if (!name || !*name)
        return "DISPLAY is not set";
    // xcb_connect returns a connection object even when it fails, so it is disconnected in both
    // cases.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    return failed ? "cannot open the X display \"" + std::string(name) + "\"" : std::string();
}

void SetWindowStates(xcb_connection_t* c, xcb_window_t window, unsigned States, bool On) {
    xcb_atom_t netWmState = Atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms = StateAtoms(c, States);
    if (IsManaged(c, window)) {
        // Two atoms a message; the last field names us as a normal application.
        for (std::size_t i = 0; i < atoms.size(); i += 2)
            SendToRoot(c, window, netWmState,
                       {On ? 1u : 0u, atoms[i], i + 1 < atoms.size() ? atoms[i + 1] : 0u, 1u});
        return;
    }
    // The current list is read so that states not named are kept; ReadCardinals reads at most 32
    // atoms.
    std::vector<std::uint32_t> current = ReadCardinals(c, window, netWmState, XCB_ATOM_ATOM);
    for (xcb_atom_t atom : atoms) {
        auto it = std::find(current.begin(), current.end(), atom);
        // Adding an atom already present or removing an absent one changes nothing, so no
        // duplicate is added.
        if (On && it == current.end())
            current.push_back(atom);
        else if (!On && it != current.end())
            current.erase(it);
    }
    // The whole list is written back, empty when every state has been cleared.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(current.size()), current.data());
    xcb_flush(c);
}

// The third data field, 0, names no window of ours as currently active; SendToRoot flushes, so the
// request leaves at once.
void Activate(xcb_connection_t* c, xcb_window_t Window) {
    // Source 2 (a pager) makes the manager honour the request at once.
    SendToRoot(c, Window, Atom(c, "_NET_ACTIVE_WINDOW"), {2u, XCB_CURRENT_TIME, 0u});
}

bool StartMove(xcb_connection_t* c, xcb_window_t Window) {
    xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
    // Up to 1024 atoms of _NET_SUPPORTED are read; a manager listing the move atom beyond them is
    // taken as not offering it.
    std::vector<std::uint32_t> supported =
        ReadCardinals(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (std::find(supported.begin(), supported.end(), moveResize) == supported.end())
        return false;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
    // The move follows button 1 only, so with it up there is nothing to drag; a failed pointer
    // query also gives false.
    if (!pointer || !(pointer->mask & XCB_BUTTON_MASK_1))
        return false;
    // The manager takes the pointer over; the program's own grab of the press
    // must go first. Direction 8 is a move, by button 1, asked by a normal application.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    SendToRoot(c, Window, moveResize,
               {static_cast<std::uint32_t>(pointer->root_x),
                static_cast<std::uint32_t>(pointer->root_y), 8u, 1u, 1u});
    return true;
}

std::optional<TScreenPoint> WindowPosition(xcb_connection_t* c, xcb_window_t Window) {
    // Translating the window's own origin to root coordinates gives its top-left corner, not that
    // of its frame.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, Window, Root(c), 0, 0),
                                        nullptr),
        &std::free);
    // No reply, as for a window that is gone, gives none.
    if (!reply)
        return std::nullopt;
    return TScreenPoint{reply->dst_x, reply->dst_y};
}

void MoveWindow(xcb_connection_t* c, xcb_window_t Window, TScreenPoint Position) {
    // Values go in the order of the mask bits, X before Y.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(Position.X),
                                    static_cast<std::uint32_t>(Position.Y)};
    xcb_configure_window(c, Window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
}

xcb_window_t SelectionOwner(xcb_connection_t* c, const char* Selection) {
    xcb_atom_t atom = Atom(c, Selection);
    // A name that could not be interned gives XCB_NONE without asking for an owner.
    if (atom == XCB_ATOM_NONE)
        return XCB_NONE;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr), &std::free);
    // A failed reply counts as no owner.
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

} // namespace X11Desktop
