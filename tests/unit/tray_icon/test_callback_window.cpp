/*
 * Tests how the tray icon's callback window turns tray notification messages into TTrayIcon
 * events. The fixture sets the double-click interval to 100 ms, puts the cursor at 321,123 and
 * makes a visible icon on Form. Send delivers WM_TRAYNOTIFY with the icon's ID in wParam and the
 * mouse message in lParam. One table states which event or popup each message raises. A second
 * table covers click detection, where a left button up starts a wait and a single click is
 * reported only when it ends. Further tests cover unknown IDs, disabled icons, a second icon
 * becoming current, and icons or forms destroyed during the wait.
 */
#include "tray_test_support.h"

#include "tray_icon/callback_window.h"
#include "tray_icon/tray_icon.h"
#include "ui/menus.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTimer>
#include <gmock/gmock.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int DoubleClickTime = 100;
constexpr int CursorX = 321;
constexpr int CursorY = 123;

// Any button other than left or right is named "middle".
const char* ButtonName(TMouseButton Button) {
    return Button == TMouseButton::mbLeft    ? "left"
           : Button == TMouseButton::mbRight ? "right"
                                             : "middle";
}

class CallbackWindowTest : public TrayTest {
protected:
    void SetUp() override {
        TrayTest::SetUp();
        // A short interval keeps every click wait in these tests brief.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(DoubleClickTime);
        // A fixed cursor makes every reported position " at 321,123", which is what the events and
        // popups show.
        QCursor::setPos(CursorX, CursorY);
        Icon = NewIcon();
    }

    TTrayIcon* NewIcon() {
        // Form owns each icon, so resetting Form deletes them all along with the callback window.
        auto* icon = new TTrayIcon(Form.get());
        TIcon picture;
        SetTaggedPicture(picture, 1);
        icon->SetIcon(&picture);
        icon->SetVisible(true);
        return icon;
    }

    // Every event of Target but OnClick goes into Events.
    void RecordAllEvents(TTrayIcon* Target, const std::string& Prefix = "") {
        auto where = [](int X, int Y) {
            return " at " + std::to_string(X) + "," + std::to_string(Y);
        };
        // Target and Prefix are copied into each handler. The shift state prints as a number: 1
        // for left, 2 for right, 4 for middle in the table below, and 0 for a move.
        Target->SetOnMouseMove([=, this](TObject* Sender, TShiftState Shift, int X, int Y) {
            EXPECT_EQ(Sender, Target);
            Events.push_back(Prefix + "move " + std::to_string(Shift) + where(X, Y));
        });
        Target->SetOnMouseDown(
            [=, this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
                EXPECT_EQ(Sender, Target);
                Events.push_back(Prefix + "down " + ButtonName(Button) + " " +
                                 std::to_string(Shift) + where(X, Y));
            });
        Target->SetOnMouseUp(
            [=, this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
                EXPECT_EQ(Sender, Target);
                Events.push_back(Prefix + "up " + ButtonName(Button) + " " + std::to_string(Shift) +
                                 where(X, Y));
            });
        Target->SetOnDblClick([=, this](TObject* Sender) {
            EXPECT_EQ(Sender, Target);
            Events.push_back(Prefix + "dblclick");
        });
    }

    void RecordClicks(TTrayIcon* Target, const std::string& Prefix = "") {
        Target->SetOnClick([=, this](TObject* Sender) {
            EXPECT_EQ(Sender, Target);
            Events.push_back(Prefix + "click");
            // Milliseconds since Clock started, for the timing test; it stays -1 until a click.
            ClickedAt = Clock.elapsed();
        });
    }

    void Send(TTrayIcon* Target, UINT Mouse) {
        // The icon's ID string is turned into the number the window looks icons up by.
        SendMessageA(CallbackWindow->Handle(), WM_TRAYNOTIFY, std::stoul(IDOf(Target)), Mouse);
    }

    // Long enough for every wait for a second click to have ended.
    static void OutwaitClicks() { HandleEventsFor(DoubleClickTime + 50 + 500); }

    TTrayIcon* Icon = nullptr;
    std::vector<std::string> Events;
    QElapsedTimer Clock;
    qint64 ClickedAt = -1;
};

// AutoPopup and the two menu flags set up the icon, and Expected lists what a single Send must
// record, in order.
struct MessageCase {
    const char* Name;
    UINT Mouse;
    bool AutoPopup;
    bool LeftMenu;
    bool RightMenu;
    std::vector<std::string> Expected;
};

// Tests are printed by case name instead of raw bytes.
void PrintTo(const MessageCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class MessageTableTest : public CallbackWindowTest,
                         public testing::WithParamInterface<MessageCase> {};

// A shown menu is recorded by its only item's caption and closed.
TEST_P(MessageTableTest, RaisesWhatTheTableSays) {
    const MessageCase& c = GetParam();
    RecordAllEvents(Icon);
    Icon->SetAutoPopup(c.AutoPopup);
    auto menuWith = [this](const char* Caption) {
        auto* menu = new TPopupMenu(Form.get());
        auto* item = new TMenuItem(Form.get());
        item->SetCaption(Caption);
        menu->Items()->Add(item);
        return menu;
    };
    if (c.LeftMenu)
        Icon->SetLBPopupMenu(menuWith("L"));
    if (c.RightMenu)
        Icon->SetRBPopupMenu(menuWith("R"));
    // Send returns only once a shown menu closes. The timer fires from the menu's loop every 10
    // ms, records the menu's caption and position, and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QPoint at = menu->pos();
            Events.push_back("popup " + menu->actions().value(0)->text().toStdString() + " at " +
                             std::to_string(at.x()) + "," + std::to_string(at.y()));
            menu->close();
        }
    });
    closer.start(10);

    Send(Icon, c.Mouse);
    EXPECT_EQ(Events, c.Expected);
}

const std::string At = " at 321,123";

// With AutoPopup on and a menu for that button, a down shows the menu at the cursor instead of
// raising OnMouseDown. Right and middle double-clicks raise nothing, nor does the unhandled
// message.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTableTest,
    testing::Values(
        MessageCase{"MouseMove", WM_MOUSEMOVE, true, true, true, {"move 0" + At}},
        MessageCase{"LeftDown", WM_LBUTTONDOWN, true, false, true, {"down left 1" + At}},
        MessageCase{
            "LeftDownPopsUpTheLeftMenu", WM_LBUTTONDOWN, true, true, true, {"popup L" + At}},
        MessageCase{
            "LeftDownWithoutAutoPopup", WM_LBUTTONDOWN, false, true, true, {"down left 1" + At}},
        MessageCase{"LeftUp", WM_LBUTTONUP, true, true, true, {"up left 1" + At}},
        MessageCase{"LeftDoubleClick", WM_LBUTTONDBLCLK, true, true, true, {"dblclick"}},
        MessageCase{"RightDown", WM_RBUTTONDOWN, true, true, false, {"down right 2" + At}},
        MessageCase{
            "RightDownPopsUpTheRightMenu", WM_RBUTTONDOWN, true, true, true, {"popup R" + At}},
        MessageCase{
            "RightDownWithoutAutoPopup", WM_RBUTTONDOWN, false, false, true, {"down right 2" + At}},
        MessageCase{"RightUp", WM_RBUTTONUP, true, true, true, {"up right 2" + At}},
        MessageCase{"RightDoubleClick", WM_RBUTTONDBLCLK, true, true, true, {}},
        MessageCase{
            "MiddleDownNeverPopsUp", WM_MBUTTONDOWN, true, true, true, {"down middle 4" + At}},
        MessageCase{"MiddleUp", WM_MBUTTONUP, true, true, true, {"up middle 4" + At}},
        MessageCase{"MiddleDoubleClick", WM_MBUTTONDBLCLK, true, true, true, {}},
        MessageCase{"OtherMessage", 0x0210, true, true, true, {}}),
    [](const testing::TestParamInfo<MessageCase>& Info) { return Info.param.Name; });

// The double-click leaves a click pending on Icon. IDs 0, 99 and all bits set match no icon and
// must not clear it, so ending the wait still raises exactly one click.
TEST_F(CallbackWindowTest, AnUnknownIDChangesNothingNotEvenTheCurrentIcon) {
    RecordClicks(Icon);
    Send(Icon, WM_LBUTTONDBLCLK); // current, with a click pending
    for (WPARAM id : {WPARAM{0}, WPARAM{99}, ~WPARAM{0}})
        SendMessageA(CallbackWindow->Handle(), WM_TRAYNOTIFY, id, WM_LBUTTONDOWN);
    CallbackWindow->SingleClickDone();
    EXPECT_THAT(Events, ElementsAre("click"));
}

// Messages for the disabled icon make it current but raise nothing. The wait's end then looks at
// it, so Icon's pending click is dropped too.
TEST_F(CallbackWindowTest, ADisabledIconBecomesCurrentAndRaisesNothing) {
    RecordClicks(Icon, "first ");
    TTrayIcon* disabled = NewIcon();
    RecordAllEvents(disabled, "disabled ");
    RecordClicks(disabled, "disabled ");
    disabled->SetEnabled(false);

    Send(Icon, WM_LBUTTONDBLCLK);
    for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                       WM_MBUTTONUP})
        Send(disabled, mouse);
    EXPECT_THAT(Events, IsEmpty());
    // The wait's end looks at the disabled icon, which has nothing pending.
    CallbackWindow->SingleClickDone();
    EXPECT_THAT(Events, IsEmpty());
}

// The queued move for the other icon runs while the menu is being shown and makes that icon
// current. Icon's menu still appears, and only once.
TEST_F(CallbackWindowTest, ThePressedIconsMenuShowsEvenIfAnotherBecameCurrent) {
    auto* menu = new TPopupMenu(Form.get());
    auto* item = new TMenuItem(Form.get());
    item->SetCaption("mine");
    menu->Items()->Add(item);
    Icon->SetLBPopupMenu(menu);
    TTrayIcon* other = NewIcon();
    // Waiting messages are handled before the menu shows: one for the other icon.
    QTimer::singleShot(0, [&] { Send(other, WM_MOUSEMOVE); });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            Events.push_back(shown->actions().value(0)->text().toStdString());
            shown->close();
        }
    });
    closer.start(10);
    Send(Icon, WM_LBUTTONDOWN);
    EXPECT_THAT(Events, ElementsAre("mine"));
}

// Click detection: a left click waits out the double-click time before it
// counts as a single click. Disable stands for Enabled being turned off.
constexpr UINT Disable = 0;

// WithMouseUp says whether OnMouseUp is set, which decides who takes the button up; a Disable
// entry turns Enabled off instead of sending.
struct ClickCase {
    const char* Name;
    std::vector<UINT> Messages;
    bool WithMouseUp;
    std::vector<std::string> Expected;
};

void PrintTo(const ClickCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ClickDetectionTest : public CallbackWindowTest,
                           public testing::WithParamInterface<ClickCase> {};

// Waits until the expected clicks have come, then outwaits any further wait so that extra clicks
// would show as well.
TEST_P(ClickDetectionTest, TellsSingleFromDoubleClicks) {
    const ClickCase& c = GetParam();
    RecordClicks(Icon);
    Icon->SetOnDblClick([this](TObject*) { Events.push_back("dblclick"); });
    if (c.WithMouseUp)
        Icon->SetOnMouseUp(
            [this](TObject*, TMouseButton, TShiftState, int, int) { Events.push_back("up"); });
    Clock.start();
    for (UINT mouse : c.Messages) {
        if (mouse == Disable)
            Icon->SetEnabled(false);
        else
            Send(Icon, mouse);
    }
    size_t clicks = std::count(c.Expected.begin(), c.Expected.end(), "click");
    if (clicks > 0) {
        ASSERT_TRUE(WaitUntil([&] {
            return static_cast<size_t>(std::count(Events.begin(), Events.end(), "click")) == clicks;
        }));
    }
    OutwaitClicks();
    EXPECT_EQ(Events, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickDetectionTest,
    testing::Values(ClickCase{"SingleClick", {WM_LBUTTONDOWN, WM_LBUTTONUP}, false, {"click"}},
                    ClickCase{"DoubleClick",
                              {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
                              false,
                              {"dblclick"}},
                    ClickCase{"TwoClicksNotReportedAsDouble",
                              {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
                              false,
                              {}},
                    ClickCase{"TripleClick",
                              {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                               WM_LBUTTONDOWN, WM_LBUTTONUP},
                              false,
                              {"dblclick", "click"}},
                    ClickCase{"DisabledWhileWaiting", {WM_LBUTTONUP, Disable}, false, {}},
                    ClickCase{
                        "OtherButtonsLeaveTheWaitAlone",
                        {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDOWN},
                        false,
                        {"click"}},
                    ClickCase{"MouseUpHandlerTakesTheButtonUp", {WM_LBUTTONUP}, true, {"up"}},
                    ClickCase{"MouseUpHandlerLeavesADoubleClickPending",
                              {WM_LBUTTONDBLCLK, WM_LBUTTONUP},
                              true,
                              {"dblclick", "up"}}),
    [](const testing::TestParamInfo<ClickCase>& Info) { return Info.param.Name; });

// The wait is the interval plus 50 ms, so with 100 ms the click comes no sooner than 150 ms after
// Clock starts.
TEST_F(CallbackWindowTest, ASingleClickComesAfterTheDoubleClickTimeAndFiftyMilliseconds) {
    RecordClicks(Icon);
    Clock.start();
    Send(Icon, WM_LBUTTONUP);
    ASSERT_TRUE(WaitUntil([this] { return !Events.empty(); }));
    EXPECT_GE(ClickedAt, DoubleClickTime + 50);
}

// With no OnClick, the up clears the pending double-click without starting a wait, so a handler
// added later and an ended wait find nothing.
TEST_F(CallbackWindowTest, AButtonUpWithoutOnClickOnlyClearsTheState) {
    Send(Icon, WM_LBUTTONDBLCLK); // pending
    Send(Icon, WM_LBUTTONUP);     // no OnClick: cleared, no wait
    RecordClicks(Icon);
    CallbackWindow->SingleClickDone();
    OutwaitClicks();
    EXPECT_THAT(Events, IsEmpty());
}

// The icon is deleted while its wait runs, and the wait's end must find nothing to raise.
TEST_F(CallbackWindowTest, AWaitWhoseIconIsGoneDoesNothing) {
    RecordClicks(Icon);
    Send(Icon, WM_LBUTTONUP);
    delete Icon;
    OutwaitClicks();
    EXPECT_THAT(Events, IsEmpty());
}

TEST_F(CallbackWindowTest, AWaitWhoseWindowIsGoneDoesNothing) {
    RecordClicks(Icon);
    Send(Icon, WM_LBUTTONUP);
    Form.reset(); // takes the callback window and the icon with it
    // The window's pointer is null once the form is gone, which the wait's end relies on to do
    // nothing.
    EXPECT_EQ(CallbackWindow, nullptr);
    OutwaitClicks();
    EXPECT_THAT(Events, IsEmpty());
}

// The handler destroys the form, and with it the window and icon, from inside the click; the click
// is recorded once and nothing follows.
TEST_F(CallbackWindowTest, AClickHandlerMayDestroyTheForm) {
    Icon->SetOnClick([this](TObject*) {
        Events.push_back("click");
        Form.reset();
    });
    Send(Icon, WM_LBUTTONUP);
    ASSERT_TRUE(WaitUntil([this] { return !Events.empty(); }));
    OutwaitClicks();
    EXPECT_THAT(Events, ElementsAre("click"));
}

} // namespace
