// The window-manager services on a bare X connection, with the test playing
// the window manager on a second connection.
#include "private_x_server.h"
#include "x11/frame_extents.h"
#include "x11/startup_feedback.h"
#include "x11/x11_desktop.h"
#include "x11/xcb_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace X11Desktop;
using XcbCalls::Atom;
using XcbCalls::ReadCardinals;
using XcbCalls::Root;

namespace {

class X11DesktopTest : public testing::Test {
protected:
    // One server for the process: atoms are cached by name for the life of the program.
    static void SetUpTestSuite() { Server = new TPrivateXServer; }
    static void TearDownTestSuite() { delete Server; }

    void SetUp() override {
        ASSERT_TRUE(Server->Up()) << "Xvfb did not start";
        App = Server->Connect();
        Manager = Server->Connect();
        ASSERT_EQ(xcb_connection_has_error(App), 0);
        ASSERT_EQ(xcb_connection_has_error(Manager), 0);
    }
    void TearDown() override {
        xcb_disconnect(App);
        xcb_disconnect(Manager);
    }

    // Every request sent on c so far has been carried out: requests on two
    // connections are carried out in no set order.
    static void Sync(xcb_connection_t* c) {
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // A top-level window of the program's, reporting its property changes
    // and its end, as a toolkit's windows do.
    xcb_window_t NewWindow() {
        const xcb_window_t window = xcb_generate_id(App);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(App, XCB_COPY_FROM_PARENT, window, Root(App), 10, 20, 100, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        Sync(App);
        return window;
    }

    // The manager takes the root's requests from now on.
    void ManageRoot(std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) {
        free(xcb_request_check(Manager, xcb_change_window_attributes_checked(
                                            Manager, Root(Manager), XCB_CW_EVENT_MASK, &Mask)));
    }

    // The manager leaves: another one may take the root.
    void ReleaseRoot() {
        const std::uint32_t none = 0;
        free(xcb_request_check(Manager, xcb_change_window_attributes_checked(
                                            Manager, Root(Manager), XCB_CW_EVENT_MASK, &none)));
    }

    void SetCardinals(xcb_window_t Window, const char* Property, xcb_atom_t Type,
                      std::vector<std::uint32_t> Values) {
        xcb_change_property(Manager, XCB_PROP_MODE_REPLACE, Window, Atom(Manager, Property), Type,
                            32, static_cast<std::uint32_t>(Values.size()), Values.data());
        xcb_flush(Manager);
    }

    // The next client message of the given type the manager receives.
    TXcbEvent ManagerMessage(const char* Type) {
        const xcb_atom_t type = Atom(Manager, Type);
        return NextEvent(Manager, [type](const xcb_generic_event_t& Event) {
            return EventType(Event) == XCB_CLIENT_MESSAGE &&
                   reinterpret_cast<const xcb_client_message_event_t&>(Event).type == type;
        });
    }

    // Whether the manager's next message is a marker the program sends now:
    // the program sent none before it.
    bool NoMessageSentBefore(xcb_window_t Window) {
        XcbCalls::SendToRoot(App, Window, Atom(App, "TEST_MARKER"), {});
        TXcbEvent next = NextEvent(Manager, [](const xcb_generic_event_t& Event) {
            return EventType(Event) == XCB_CLIENT_MESSAGE;
        });
        return next && reinterpret_cast<xcb_client_message_event_t*>(next.get())->type ==
                           Atom(Manager, "TEST_MARKER");
    }

    // The next change of Window's property the program hears of, as its event loop would see it.
    TXcbEvent PropertyEvent(xcb_window_t Window, const char* Property) {
        const xcb_atom_t atom = Atom(App, Property);
        return NextEvent(App, [Window, atom](const xcb_generic_event_t& Event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            return EventType(Event) == XCB_PROPERTY_NOTIFY && notify.window == Window &&
                   notify.atom == atom;
        });
    }

    static inline TPrivateXServer* Server = nullptr;
    xcb_connection_t* App = nullptr;
    xcb_connection_t* Manager = nullptr;
};

TEST_F(X11DesktopTest, FrameExtentsAreAskedOnceAndFollowTheManager) {
    ManageRoot();
    TFrameExtentsWatch watch(App);
    const xcb_window_t window = NewWindow();

    EXPECT_EQ(watch.Extents(window), std::nullopt);
    TXcbEvent request = ManagerMessage("_NET_REQUEST_FRAME_EXTENTS");
    ASSERT_TRUE(request);
    EXPECT_EQ(reinterpret_cast<xcb_client_message_event_t*>(request.get())->window, window);

    // Asked again, nothing more goes out: the marker is the manager's next message.
    EXPECT_EQ(watch.Extents(window), std::nullopt);
    watch.Request(window);
    EXPECT_TRUE(NoMessageSentBefore(window));

    // Left, right, top, bottom on the wire.
    SetCardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 2, 20, 3});
    TXcbEvent set = PropertyEvent(window, "_NET_FRAME_EXTENTS");
    ASSERT_TRUE(set);
    EXPECT_EQ(watch.HandleEvent(*set), window);
    EXPECT_EQ(watch.Extents(window), (TFrameMargins{1, 20, 2, 3}));

    // Withdrawn, the window keeps the last frame known.
    xcb_delete_property(Manager, window, Atom(Manager, "_NET_FRAME_EXTENTS"));
    xcb_flush(Manager);
    TXcbEvent deleted = PropertyEvent(window, "_NET_FRAME_EXTENTS");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(watch.HandleEvent(*deleted), XCB_NONE);
    EXPECT_EQ(watch.Extents(window), (TFrameMargins{1, 20, 2, 3}));

    // A malformed value changes nothing either.
    SetCardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {5, 5});
    TXcbEvent malformed = PropertyEvent(window, "_NET_FRAME_EXTENTS");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(watch.HandleEvent(*malformed), XCB_NONE);
    EXPECT_EQ(watch.Extents(window), (TFrameMargins{1, 20, 2, 3}));
}

TEST_F(X11DesktopTest, FrameExtentsIgnoreWindowsNotAskedAboutAndForgetDestroyedOnes) {
    TFrameExtentsWatch watch(App);
    const xcb_window_t stranger = NewWindow();
    SetCardinals(stranger, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 1, 1, 1});
    TXcbEvent set = PropertyEvent(stranger, "_NET_FRAME_EXTENTS");
    ASSERT_TRUE(set);
    EXPECT_EQ(watch.HandleEvent(*set), XCB_NONE);

    // Known from the start, a set frame is read at once.
    EXPECT_EQ(watch.Extents(stranger), (TFrameMargins{1, 1, 1, 1}));
    xcb_destroy_window(App, stranger);
    TXcbEvent destroyed = NextEvent(App, [](const xcb_generic_event_t& Event) {
        return EventType(Event) == XCB_DESTROY_NOTIFY;
    });
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(watch.HandleEvent(*destroyed), XCB_NONE);
    // Forgotten: a later window given the same id by the server is read anew.
    EXPECT_EQ(watch.Extents(stranger), std::nullopt);
}

TEST_F(X11DesktopTest, MappedWindowIsNotAskedForItsFrame) {
    TFrameExtentsWatch watch(App);
    const xcb_window_t window = NewWindow();
    xcb_map_window(App, window);
    Sync(App);
    ManageRoot();
    watch.Request(window);
    EXPECT_TRUE(NoMessageSentBefore(window));
}

TEST_F(X11DesktopTest, WithdrawnWindowStatesAreWrittenKeepingOthers) {
    const xcb_window_t window = NewWindow();
    // Withdrawn, as a manager may leave it when the window is unmapped.
    SetCardinals(window, "WM_STATE", Atom(Manager, "WM_STATE"), {0, XCB_NONE});
    const xcb_atom_t other = Atom(App, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = Atom(App, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t skipTaskbar = Atom(App, "_NET_WM_STATE_SKIP_TASKBAR");
    SetCardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {other});
    auto states = [&] {
        return ReadCardinals(App, window, Atom(App, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    };

    SetWindowStates(App, window, wsAbove | wsSkipTaskbar, true);
    EXPECT_THAT(states(), testing::ElementsAre(other, above, skipTaskbar));
    SetWindowStates(App, window, wsAbove, true);
    EXPECT_THAT(states(), testing::ElementsAre(other, above, skipTaskbar));
    SetWindowStates(App, window, wsAbove, false);
    EXPECT_THAT(states(), testing::ElementsAre(other, skipTaskbar));
}

// A mapped window, and an iconic one the manager has unmapped: the manager
// owns their state, and a client's write would race with its own.
TEST_F(X11DesktopTest, ManagedWindowStatesAreAskedOfTheManagerTwoAtATime) {
    for (bool iconic : {false, true}) {
        SCOPED_TRACE(iconic ? "iconic" : "mapped");
        const xcb_window_t window = NewWindow();
        if (iconic)
            SetCardinals(window, "WM_STATE", Atom(Manager, "WM_STATE"), {3, XCB_NONE});
        else
            xcb_map_window(App, window);
        Sync(App);
        Sync(Manager);
        ManageRoot();
        SetWindowStates(App, window, wsAbove | wsSkipTaskbar | wsSkipPager, true);
        TXcbEvent first = ManagerMessage("_NET_WM_STATE");
        TXcbEvent second = ManagerMessage("_NET_WM_STATE");
        ASSERT_TRUE(first && second);
        auto data = [](const TXcbEvent& Event) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(Event.get());
            return std::vector<std::uint32_t>(message->data.data32, message->data.data32 + 4);
        };
        // Add (1), up to two states, and source 1: a normal application.
        EXPECT_THAT(data(first), testing::ElementsAre(1u, Atom(App, "_NET_WM_STATE_ABOVE"),
                                                      Atom(App, "_NET_WM_STATE_SKIP_TASKBAR"), 1u));
        EXPECT_THAT(data(second),
                    testing::ElementsAre(1u, Atom(App, "_NET_WM_STATE_SKIP_PAGER"), 0u, 1u));
        EXPECT_EQ(reinterpret_cast<xcb_client_message_event_t*>(first.get())->window, window);
        EXPECT_TRUE(ReadCardinals(App, window, Atom(App, "_NET_WM_STATE"), XCB_ATOM_ATOM).empty());
        ReleaseRoot();
    }
}

TEST_F(X11DesktopTest, StartupFeedbackEndsWithOneQuotedRemoveMessage) {
    ManageRoot(XCB_EVENT_MASK_PROPERTY_CHANGE);
    EndStartupFeedback(App, "launcher-42 \"quoted\" back\\slash_TIME1234");
    // Listeners put the pieces back together from the begin message on, up to the zero.
    std::string message;
    TXcbEvent piece = ManagerMessage("_NET_STARTUP_INFO_BEGIN");
    while (piece) {
        const auto* data = reinterpret_cast<xcb_client_message_event_t*>(piece.get())->data.data8;
        const std::size_t length = strnlen(reinterpret_cast<const char*>(data), 20);
        message.append(reinterpret_cast<const char*>(data), length);
        if (length < 20)
            break;
        piece = ManagerMessage("_NET_STARTUP_INFO");
    }
    EXPECT_EQ(message, R"(remove: ID="launcher-42 \"quoted\" back\\slash_TIME1234")");
}

TEST_F(X11DesktopTest, WindowsMoveAndSelectionsHaveOwnersByTheServer) {
    const xcb_window_t window = NewWindow();
    xcb_map_window(App, window);
    EXPECT_EQ(WindowPosition(App, window), (TScreenPoint{10, 20}));
    MoveWindow(App, window, {-5, 30});
    EXPECT_EQ(WindowPosition(App, window), (TScreenPoint{-5, 30}));

    EXPECT_EQ(SelectionOwner(App, "CLIPBOARD"), xcb_window_t(XCB_NONE));
    const xcb_window_t owner = xcb_generate_id(Manager);
    xcb_create_window(Manager, XCB_COPY_FROM_PARENT, owner, Root(Manager), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(Manager, owner, Atom(Manager, "CLIPBOARD"), XCB_CURRENT_TIME);
    Sync(Manager);
    EXPECT_EQ(SelectionOwner(App, "CLIPBOARD"), owner);
}

TEST_F(X11DesktopTest, NoMoveWithoutAManagerThatOffersIt) {
    const xcb_window_t window = NewWindow();
    EXPECT_FALSE(StartMove(App, window));
    // Offered, but the left button is up.
    SetCardinals(Root(Manager), "_NET_SUPPORTED", XCB_ATOM_ATOM,
                 {Atom(Manager, "_NET_WM_MOVERESIZE")});
    Sync(Manager);
    EXPECT_FALSE(StartMove(App, window));
}

} // namespace
