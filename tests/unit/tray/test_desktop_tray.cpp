/*
 * Tests a desktop tray that stands in for the Windows notification area: records in
 * NOTIFYICONDATAA form go in through Notify or Shell_NotifyIconA, and the tests read back what the
 * test hosts show. Each test builds a tray over TTestTrayHosts with MakeTray and keeps raw
 * pointers to the hosts and the tray, so it can change which hosts exist with Set and watch icons
 * vanish, return or move between kinds. A tray is either owned by the fixture or installed as the
 * process-wide area, which the watch and NotificationAreaPresent report on. How long a first add
 * waits for a host comes from VELNOR_TRAY_WAIT_MS, zero unless a test sets it before making its
 * tray.
 */
#include "../ui/gui_test_environment.h"
#include "tray_test_hosts.h"

#include "base/exception.h"
#include "text/code_page.h"
#include "tray/shell_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// GoogleTest takes ownership of the environment and sets it up before any test runs.
const auto* const Gui = testing::AddGlobalTestEnvironment(new TGuiTestEnvironment);

// The middle pixel tells a picture's colour, or its transparency (alpha 0) for a blank one,
// without comparing whole images.
QColor CentreOf(const QImage& Image) {
    return Image.pixelColor(Image.width() / 2, Image.height() / 2);
}

class DesktopTrayTest : public testing::Test {
protected:
    // A zero wait keeps tests that have no host from stalling; tests that want a wait set it again
    // before MakeTray.
    DesktopTrayTest() { SetWait(0); }
    // The watch goes before the area, because watch lambdas capture locals of a test body that has
    // already ended by the time this runs.
    ~DesktopTrayTest() override {
        SetNotificationAreaWatch(nullptr);
        // Only a tray installed by MakeTray is removed here; the kind-switching test removes its
        // own and clears FCurrent.
        if (FCurrent)
            SetNotificationArea(nullptr);
        qunsetenv("VELNOR_TRAY_WAIT_MS");
    }

    static void SetWait(int Milliseconds) {
        qputenv("VELNOR_TRAY_WAIT_MS", QByteArray::number(Milliseconds));
    }

    // With Current, the tray becomes the notification area, for the watch.
    void MakeTray(TTrayHosts Hosts, bool Current = false) {
        // FHosts and FTray stay valid as long as the tray lives, owned either by FOwnTray or by
        // the installed area.
        auto hosts = std::make_unique<TTestTrayHosts>(Hosts);
        FHosts = hosts.get();
        auto tray = std::make_unique<TDesktopTray>(std::move(hosts));
        FTray = tray.get();
        if (Current) {
            SetNotificationArea(std::move(tray));
            FCurrent = true;
        } else {
            FOwnTray = std::move(tray);
        }
    }

    // Goes straight to this tray's Notify rather than Shell_NotifyIconA, so it works on a tray
    // that is not installed; Window defaults to FWindow.
    bool Call(std::uint32_t Message, UINT ID, QColor Colour, const std::string& Tip,
              HWND Window = nullptr) {
        // Freed right after the call, as a caller may.
        auto picture = MakePicture(Colour);
        NOTIFYICONDATAA data = Record(Window ? Window : &FWindow, ID, picture.get(), Tip);
        return FTray->Notify(Message, data);
    }

    // An empty result means no icon with this window and ID is shown at the moment.
    std::optional<TDesktopTray::TShownIcon> Shown(UINT ID, HWND Window = nullptr) {
        return FTray->Shown(Window ? Window : &FWindow, ID);
    }

    TQuietWindow FWindow;
    TTestTrayHosts* FHosts = nullptr;
    TDesktopTray* FTray = nullptr;
    std::unique_ptr<TDesktopTray> FOwnTray;
    bool FCurrent = false;
};

// The picture is freed right after each call, so the colours read here show that the tray kept its
// own copy; the tip goes in as CP932 and comes back as Unicode.
TEST_F(DesktopTrayTest, AnAddShowsThePictureAndTheTipAsTheyWereAtTheCall) {
    MakeTray(XEmbedTray);
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, AnsiFromUtf8("タスクトレイ")));
    auto shown = Shown(1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Tip, QStringLiteral("タスクトレイ"));
    EXPECT_EQ(CentreOf(shown->Picture), QColor(Qt::red));

    ASSERT_TRUE(Call(NIM_MODIFY, 1, Qt::blue, "other"));
    shown = Shown(1);
    EXPECT_EQ(shown->Tip, "other");
    EXPECT_EQ(CentreOf(shown->Picture), QColor(Qt::blue));
}

TEST_F(DesktopTrayTest, CallsTheAreaRefuses) {
    MakeTray(XEmbedTray);
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
    EXPECT_FALSE(Call(NIM_ADD, 1, Qt::blue, "again")) << "an icon already added";
    EXPECT_FALSE(Call(NIM_MODIFY, 2, Qt::blue, "")) << "a modify of an unknown icon";
    EXPECT_FALSE(Call(NIM_DELETE, 2, Qt::blue, "")) << "a delete of an unknown icon";
    EXPECT_FALSE(Call(3, 1, Qt::blue, "")) << "a message that is no notification-area call";
    EXPECT_EQ(Shown(1)->Tip, "tip");
    ASSERT_TRUE(Call(NIM_DELETE, 1, Qt::red, ""));
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Call(NIM_DELETE, 1, Qt::red, "")) << "a second delete";
    // A null record is refused through the global entry point, which reaches whichever area is
    // current.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}

TEST_F(DesktopTrayTest, AModifyChangesOnlyWhatItsFlagsName) {
    MakeTray(XEmbedTray);
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
    NOTIFYICONDATAA data = Record(&FWindow, 1, nullptr, "");
    // With NIF_ICON and no picture the icon turns blank; the tip is untouched because NIF_TIP is
    // absent.
    data.uFlags = NIF_ICON; // a picture of none, the tip left alone
    ASSERT_TRUE(FTray->Notify(NIM_MODIFY, data));
    auto shown = Shown(1);
    EXPECT_EQ(shown->Tip, "tip");
    EXPECT_EQ(CentreOf(shown->Picture).alpha(), 0) << "an icon without a picture shows a blank one";

    auto picture = MakePicture(Qt::green);
    data = Record(&FWindow, 1, picture.get(), "ignored");
    // Only the tip changes: the green picture in the record is ignored, and the tip comes from
    // szTip, which memcpy has overwritten with "new tip" and its terminator.
    data.uFlags = NIF_TIP;
    std::memcpy(data.szTip, "new tip", 8);
    ASSERT_TRUE(FTray->Notify(NIM_MODIFY, data));
    shown = Shown(1);
    EXPECT_EQ(shown->Tip, "new tip");
    EXPECT_EQ(CentreOf(shown->Picture).alpha(), 0);
}

TEST_F(DesktopTrayTest, ATipFillingTheWholeFieldIsReadToItsEnd) {
    MakeTray(XEmbedTray);
    NOTIFYICONDATAA data = Record(&FWindow, 1, nullptr, "");
    data.uFlags = NIF_TIP;
    // The field is filled with no terminating zero; the tray reads it only up to the field's end,
    // here 64 characters.
    std::memset(data.szTip, 'a', sizeof data.szTip);
    ASSERT_TRUE(FTray->Notify(NIM_ADD, data));
    EXPECT_EQ(Shown(1)->Tip, QString(64, 'a'));
}

TEST_F(DesktopTrayTest, AnIconIsNamedByItsWindowAndID) {
    MakeTray(XEmbedTray);
    TQuietWindow other;
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "first"));
    // The same ID under another window is a separate icon, so deleting the first leaves this one.
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::blue, "second", &other));
    ASSERT_TRUE(Call(NIM_DELETE, 1, Qt::red, ""));
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(Shown(1, &other)->Tip, "second");
}

TEST_F(DesktopTrayTest, WithoutAHostAnAddIsRefusedAfterTheWaitAndOnlyTheFirstWaits) {
    SetWait(300);
    MakeTray(NoHost);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Call(NIM_ADD, 1, Qt::red, "tip"));
    // restart returns the time taken by the first add and starts counting again for the second.
    EXPECT_GE(clock.restart(), 300);
    EXPECT_FALSE(Call(NIM_ADD, 2, Qt::red, "tip"));
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_FALSE(FTray->Present());
}

TEST_F(DesktopTrayTest, TheFirstAddWaitsForAHostThatComesMeanwhile) {
    SetWait(10000);
    MakeTray(NoHost);
    // The timer can fire only if the add's wait runs the event loop, which this test therefore
    // requires.
    QTimer::singleShot(300, [this] { FHosts->Set(XEmbedTray); });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(Shown(1));
}

TEST_F(DesktopTrayTest, IconsLeaveWithTheHostAndComeBackOnTheNextWithTheirLatestLook) {
    MakeTray(XEmbedTray, true);
    std::vector<bool> heard;
    SetNotificationAreaWatch([&](bool Present) {
        heard.push_back(Present);
        // The icons are back by the time the watch hears of the area.
        if (Present) {
            EXPECT_TRUE(Shown(1));
        }
    });
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));

    // The watch hears the loss during Set itself, as the very next check shows.
    FHosts->Set(NoHost);
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(NotificationAreaPresent());
    EXPECT_FALSE(Shown(1));
    // An icon that is hidden while no host exists can still be modified, but a new add is refused.
    EXPECT_TRUE(Call(NIM_MODIFY, 1, Qt::green, "changed")) << "the icon stays registered";
    EXPECT_FALSE(Call(NIM_ADD, 2, Qt::red, "tip"));

    // On the next host the icon returns with the green picture and tip from the modify made while
    // it was hidden.
    FHosts->Set({{}, false, 0x600010});
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_TRUE(NotificationAreaPresent());
    auto shown = Shown(1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Tip, "changed");
    EXPECT_EQ(CentreOf(shown->Picture), QColor(Qt::green));
}

// Hosts of both kinds at once.
const TTrayHosts BothHosts{":1.7", true, 0x400008};

// The icons stay with the host they are in while it lives, and move to the
// other kind when it goes, in either direction, with no gap the watch hears.
TEST_F(DesktopTrayTest, IconsMoveToTheOtherKindOfHostWhenTheirsGoes) {
    struct TCase {
        const char* Name;
        TTrayHosts First;
        TTrayKind FirstKind;
        TTrayHosts Other;
        TTrayKind OtherKind;
    };
    // Each case clears the watch and the area at its end, so the next case's MakeTray starts over
    // with nothing installed.
    for (const TCase& c : {TCase{"XEmbed, then StatusNotifierItem", XEmbedTray, TTrayKind::XEmbed,
                                 StatusNotifierHost, TTrayKind::StatusNotifier},
                           TCase{"StatusNotifierItem, then XEmbed", StatusNotifierHost,
                                 TTrayKind::StatusNotifier, XEmbedTray, TTrayKind::XEmbed}}) {
        SCOPED_TRACE(c.Name);
        MakeTray(c.First, true);
        std::vector<bool> heard;
        SetNotificationAreaWatch([&](bool Present) { heard.push_back(Present); });
        ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
        EXPECT_EQ(Shown(1)->Kind, c.FirstKind);

        // One host icon afterwards shows that the arrival of the other kind made no second copy.
        FHosts->Set(BothHosts);
        EXPECT_EQ(Shown(1)->Kind, c.FirstKind) << "a host of the other kind coming moves nothing";
        ASSERT_EQ(FHosts->Icons.size(), 1u);

        // Removing the first kind leaves only the other, and the icon moves across with its tip
        // and picture intact.
        FHosts->Set(c.Other);
        ASSERT_TRUE(Shown(1));
        EXPECT_EQ(Shown(1)->Kind, c.OtherKind);
        ASSERT_EQ(FHosts->Icons.size(), 1u);
        EXPECT_EQ(FHosts->Icons[0]->Kind, c.OtherKind);
        EXPECT_EQ(FHosts->Icons[0]->Tip, "tip");
        EXPECT_EQ(CentreOf(FHosts->Icons[0]->Picture), QColor(Qt::red));

        FHosts->Set(BothHosts);
        EXPECT_EQ(Shown(1)->Kind, c.OtherKind);
        EXPECT_TRUE(heard.empty()) << "the area was there all along";
        SetNotificationAreaWatch(nullptr);
        SetNotificationArea(nullptr);
        FCurrent = false;
    }
}

// Every button pressed on an XEmbed icon reaches the program; a D-Bus host
// may keep one for itself.
TEST_F(DesktopTrayTest, TheFirstIconGoesToTheXEmbedTrayWhenBothKindsAreThere) {
    MakeTray(BothHosts);
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
    EXPECT_EQ(Shown(1)->Kind, TTrayKind::XEmbed);
}

// Records the messages a window is sent; a press handler may delete the icon.
struct TRecordingWindow : TWindowHandle {
    // Records before running OnMessage, so a message is counted even when its handler deletes the
    // icon.
    void WndProc(TMessage& Message) override {
        Messages.push_back({Message.Msg, Message.WParam, Message.LParam});
        if (OnMessage)
            OnMessage();
        Message.Result = 0;
    }
    QWidget* Window() const override { return nullptr; }
    bool Show(int) override { return false; }

    struct TSeen {
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
        // A defaulted comparison lets EXPECT_EQ compare whole vectors of messages.
        bool operator==(const TSeen&) const = default;
    };
    std::vector<TSeen> Messages;
    std::function<void()> OnMessage;
};

TEST_F(DesktopTrayTest, PressesComeBackAsTheCallbackMessageFromTheEventLoop) {
    MakeTray(XEmbedTray);
    TRecordingWindow window;
    ASSERT_TRUE(Call(NIM_ADD, 7, Qt::red, "tip", &window));
    ASSERT_EQ(FHosts->Icons.size(), 1u);
    // Each press comes back as this message, with the icon's ID as WParam and the mouse message as
    // LParam.
    const UINT callback = WM_USER + 200;
    for (UINT mouse : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK})
        FHosts->Icons[0]->Press(mouse);
    // Presses are queued, and only the event loop below delivers them.
    EXPECT_TRUE(window.Messages.empty()) << "not from inside the icon";
    QCoreApplication::processEvents();
    using S = TRecordingWindow::TSeen;
    EXPECT_EQ(window.Messages, (std::vector<S>{{callback, 7, WM_LBUTTONDOWN},
                                               {callback, 7, WM_MBUTTONDOWN},
                                               {callback, 7, WM_RBUTTONDOWN},
                                               {callback, 7, WM_LBUTTONDBLCLK}}));

    // A handler that deletes the icon; the presses after it find none.
    window.Messages.clear();
    // The first delivered press deletes the icon, so the second, already queued, is dropped and
    // only one message arrives.
    window.OnMessage = [&] { Call(NIM_DELETE, 7, Qt::red, "", &window); };
    FHosts->Icons[0]->Press(WM_LBUTTONDOWN);
    FHosts->Icons[0]->Press(WM_RBUTTONDOWN);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Messages.size(), 1u);
    EXPECT_TRUE(FHosts->Icons.empty());
}

TEST_F(DesktopTrayTest, AWindowThatDiesTakesItsIconsAndTheirPressesWithIt) {
    MakeTray(XEmbedTray);
    auto window = std::make_unique<TRecordingWindow>();
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip", window.get()));
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::blue, "other"));
    ASSERT_EQ(FHosts->Icons.size(), 2u);
    FHosts->Icons[0]->Press(WM_LBUTTONDOWN);
    // Destroying the window removes its icon at once; the other window's icon with the same ID
    // stays.
    window.reset();
    ASSERT_EQ(FHosts->Icons.size(), 1u);
    EXPECT_EQ(FHosts->Icons[0]->Tip, "other");
    // The press made before the window died reaches nothing (ASan sees any use).
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown(1));
}

TEST_F(DesktopTrayTest, AHostHearsOfAPictureOnlyWhenItChanges) {
    MakeTray(StatusNotifierHost);
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "tip"));
    ASSERT_EQ(FHosts->Icons.size(), 1u);
    const TTestHostIcon& icon = *FHosts->Icons[0];
    // The add counts as the first change; of the five modifies only the switches to blue and back
    // to red change the picture, giving 1 + 2 = 3.
    EXPECT_EQ(icon.PictureChanges, 1);
    for (QColor colour : {Qt::red, Qt::red, Qt::blue, Qt::blue, Qt::red})
        ASSERT_TRUE(Call(NIM_MODIFY, 1, colour, "tip"));
    EXPECT_EQ(icon.PictureChanges, 3);
}

TEST_F(DesktopTrayTest, AStatusNotifierWatcherWithoutAHostIsNoArea) {
    // A watcher name without a host does not make the tray present, so the add is refused.
    MakeTray({":1.7", false, 0});
    EXPECT_FALSE(FTray->Present());
    EXPECT_FALSE(Call(NIM_ADD, 1, Qt::red, "tip"));
}

// Replaces the area from inside its own call, which must be refused.
class TSelfReplacingArea : public TNotificationArea {
public:
    // Tries to clear the area from inside its own call, notes the refusal, and reports success
    // either way.
    bool Notify(std::uint32_t, const NOTIFYICONDATAA&) override {
        try {
            SetNotificationArea(nullptr);
        } catch (const EInvalidOperation&) {
            Refused = true;
        }
        return true;
    }
    bool Refused = false;
};

TEST(NotificationAreaTest, TheAreaCannotBeReplacedFromInsideItsOwnCall) {
    auto area = std::make_unique<TSelfReplacingArea>();
    TSelfReplacingArea* raw = area.get();
    // The area that was installed before is kept, so that it can be put back at the end.
    auto previous = SetNotificationArea(std::move(area));
    NOTIFYICONDATAA data{};
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_TRUE(raw->Refused);
    // Putting the previous area back returns the one it replaces, so getting raw here shows that
    // the refused replacement left the area installed.
    EXPECT_EQ(SetNotificationArea(std::move(previous)).get(), raw);
}

} // namespace
