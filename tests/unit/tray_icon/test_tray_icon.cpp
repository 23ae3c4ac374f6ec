/*
 * Tests TTrayIcon through the TrayTest fixture, which supplies Form, the recording notification
 * area Area, CallbackWindow, TrayIconList and IDOf. They cover how icon IDs are taken from
 * TrayIconList and the limit of 100 icons. They also cover which add, modify and delete calls
 * reach Area as the picture, tip and visibility change, how a refusal from the area is handled,
 * and how removal notices clear menu and image-list properties. Design mode, the life of the
 * shared callback window, and loading icons from a layout through TTrayForm's handler lookup are
 * tested too. Most tests set a picture before Visible, since an icon without one cannot be shown.
 */
#include "tray_test_support.h"

#include "base/exception.h"
#include "base/string_list.h"
#include "layout/layout_reader.h"
#include "text/code_page.h"
#include "tray_icon/callback_window.h"
#include "tray_icon/tray_icon.h"
#include "ui/layout_loader.h"
#include "ui/menus.h"
#include "ui/property_reader.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// The message every EOutOfMemory below must carry, whether the list is full or the area refuses an
// add; it is built from UTF-8 so it compares equal to the AnsiString the icon raises.
const AnsiString CannotRegister = AnsiFromUtf8("タスクトレイにアイコンを登録できません。");

class TrayIconTest : public TrayTest {
protected:
    // Each icon is made on Form as its owner, so icons a test does not delete are left to Form;
    // the limit test counts them through Form->ComponentCount().
    TTrayIcon* NewIcon() { return new TTrayIcon(Form.get()); }

    // An icon in the notification area, with picture 1; the area's record cleared.
    TTrayIcon* ShownIcon() {
        TTrayIcon* icon = NewIcon();
        TIcon picture;
        SetTaggedPicture(picture, 1);
        icon->SetIcon(&picture);
        icon->SetVisible(true);
        // Becoming visible with a picture must make exactly one add; clearing afterwards lets each
        // test count only the calls it causes itself.
        EXPECT_THAT(Area->Messages(), ElementsAre("add"));
        Area->Clear();
        return icon;
    }
};

// A new ID is the last list entry plus one, not the lowest free number. From [1,2], deleting 2
// leaves [1], so the next icon is 2 again; deleting 1 from [1,2] leaves [2], so the next is 3,
// giving [2,3].
TEST_F(TrayIconTest, IDsFollowTheLastEntryOfTheList) {
    TTrayIcon* first = NewIcon();
    TTrayIcon* second = NewIcon();
    EXPECT_EQ(IDOf(first), "1");
    EXPECT_EQ(IDOf(second), "2");

    delete second;
    TTrayIcon* again = NewIcon();
    EXPECT_EQ(IDOf(again), "2");

    delete first;
    TTrayIcon* third = NewIcon();
    EXPECT_EQ(IDOf(third), "3");
    ASSERT_EQ(TrayIconList->Count(), 2);
    EXPECT_EQ(TrayIconList->Strings(0), "2");
    EXPECT_EQ(TrayIconList->Strings(1), "3");
}

// The 101st constructor must throw before leaving a list entry or a component on Form. Freeing
// icons[50] (ID 51) makes room, but the last entry is still 100, so the replacement gets 101.
TEST_F(TrayIconTest, TheHundredAndFirstIconFailsAndLeavesNoTrace) {
    std::vector<TTrayIcon*> icons;
    for (int i = 0; i < 100; ++i)
        icons.push_back(NewIcon());
    int components = Form->ComponentCount();

    try {
        NewIcon();
        FAIL() << "a 101st icon was made";
    } catch (const EOutOfMemory& E) {
        EXPECT_EQ(E.Message(), CannotRegister);
    }
    EXPECT_EQ(TrayIconList->Count(), 100);
    EXPECT_EQ(Form->ComponentCount(), components);

    delete icons[50];
    TTrayIcon* replacement = NewIcon();
    EXPECT_EQ(IDOf(replacement), "101");
    EXPECT_EQ(TrayIconList->Count(), 100);
}

// A tip and picture set before Visible go out together in the one NIM_ADD; the flags are 7 because
// a tip is present (FlagsTest shows 3 for an empty tip).
TEST_F(TrayIconTest, AddSendsTheWholeRecordToTheCallbackWindow) {
    TTrayIcon* icon = NewIcon();
    TIcon picture;
    SetTaggedPicture(picture, 7);
    icon->SetIcon(&picture);
    icon->SetTipHelp("Velnor");
    icon->SetVisible(true);

    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    EXPECT_EQ(calls[0].Size, 88u);
    // Checked first because the next line dereferences it.
    ASSERT_NE(CallbackWindow, nullptr);
    EXPECT_EQ(calls[0].Window, CallbackWindow->Handle());
    EXPECT_EQ(calls[0].ID, 1u);
    EXPECT_EQ(calls[0].CallbackMessage, 1224u);
    EXPECT_EQ(calls[0].Flags, 7u);
    EXPECT_EQ(calls[0].Tip, "Velnor");
    EXPECT_EQ(calls[0].Picture, 7);
}

// The shared window comes with the first icon: owned and parented by that icon's owner, hidden and
// sized 0 by 0. An icon on a second form reuses it instead of making another.
TEST_F(TrayIconTest, TheCallbackWindowIsAHiddenChildOfTheFirstIconsOwner) {
    NewIcon();
    ASSERT_NE(CallbackWindow, nullptr);
    EXPECT_EQ(CallbackWindow->Owner(), Form.get());
    EXPECT_EQ(CallbackWindow->Parent(), Form.get());
    EXPECT_FALSE(CallbackWindow->Visible());
    EXPECT_EQ(CallbackWindow->Width(), 0);
    EXPECT_EQ(CallbackWindow->Height(), 0);

    TCallbackWindow* first = CallbackWindow;
    TForm other(Application);
    new TTrayIcon(&other);
    EXPECT_EQ(CallbackWindow, first);
}

// Value is what is passed to SetTipHelp, and Stored is what TipHelp() must return and what the
// modify must carry after the cut.
struct TipCase {
    const char* Name;
    AnsiString Value;
    AnsiString Stored;
};

// Prints only the case name, so gtest reports show the name instead of the raw bytes of the
// strings.
void PrintTo(const TipCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class TipHelpTest : public TrayIconTest, public testing::WithParamInterface<TipCase> {};

// On a shown icon, a tip change sends one NIM_MODIFY with the cut text. Appending "more" only adds
// bytes past 62, so the cut result equals what is already stored and no call follows.
TEST_P(TipHelpTest, IsCutAtSixtyTwoBytes) {
    TTrayIcon* icon = ShownIcon();
    icon->SetTipHelp(GetParam().Value);
    EXPECT_EQ(icon->TipHelp(), GetParam().Stored);
    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_MODIFY);
    EXPECT_EQ(calls[0].Tip, GetParam().Stored);

    // Only the first 62 bytes count: a text that agrees with them changes nothing.
    icon->SetTipHelp(GetParam().Value + "more");
    EXPECT_EQ(Area->Calls().size(), 1u);
}

// Sixty plus one byte is 61, so in CutInsideACharacter a two-byte character spans bytes 62 and 63
// and only its lead byte is kept. Sixty plus two such characters is 64 bytes, so the cut keeps
// exactly 60 plus "あ".
const AnsiString Sixty(60, 'x');
// "あ" is two bytes in CP932: the 62-byte cut falls between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TipHelpTest,
    testing::Values(TipCase{"SeventyBytes", AnsiString(70, 'a'), AnsiString(62, 'a')},
                    TipCase{"SixtyTwoBytes", AnsiString(62, 'b'), AnsiString(62, 'b')},
                    TipCase{"SixtyThreeBytes", AnsiString(63, 'c'), AnsiString(62, 'c')},
                    TipCase{"CutInsideACharacter", Sixty + "y" + AnsiFromUtf8("あ"),
                            Sixty + "y" + AnsiFromUtf8("あ").substr(0, 1)},
                    TipCase{"DoubleByteUpToTheLimit", Sixty + AnsiFromUtf8("あい"),
                            Sixty + AnsiFromUtf8("あ")}),
    [](const testing::TestParamInfo<TipCase>& Info) { return Info.param.Name; });

// Tip is set before the icon is shown, and Flags is the value expected in every call that follows.
struct FlagsCase {
    const char* Name;
    AnsiString Tip;
    UINT Flags;
};

void PrintTo(const FlagsCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class FlagsTest : public TrayIconTest, public testing::WithParamInterface<FlagsCase> {};

// Every record, whether add, modify or delete, carries the same flags and tip. The two cases
// differ by 4 in the flags, so only the tipped case gets that bit.
TEST_P(FlagsTest, TipFlagOnlyForATip) {
    TTrayIcon* icon = NewIcon();
    TIcon picture;
    SetTaggedPicture(picture, 1);
    icon->SetIcon(&picture);
    icon->SetTipHelp(GetParam().Tip);
    icon->SetVisible(true);
    // Passing the same external picture again still counts as a change and yields the modify,
    // unlike passing the icon's own Icon() in ChangingTheStillIconModifiesAShownIcon.
    icon->SetIcon(&picture);
    icon->SetVisible(false);

    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_EQ(calls.size(), 3u); // add, modify, delete
    for (const TAreaCall& call : calls) {
        EXPECT_EQ(call.Flags, GetParam().Flags) << MessageName(call.Message);
        EXPECT_EQ(call.Tip, GetParam().Tip) << MessageName(call.Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsTest,
                         testing::Values(FlagsCase{"EmptyTip", "", 3u},
                                         FlagsCase{"Tip", "Velnor", 7u}),
                         [](const testing::TestParamInfo<FlagsCase>& Info) {
                             return Info.param.Name;
                         });

// The default is 500, and any value under 100, including 0 and -1, is stored as 100: 50 becomes
// 100, and 1000 is kept.
TEST_F(TrayIconTest, AnimateRateIsNeverBelowOneHundred) {
    TTrayIcon* icon = NewIcon();
    EXPECT_EQ(icon->AnimateRate(), 500);
    for (auto [value, stored] :
         {std::pair{50, 100}, {99, 100}, {100, 100}, {1000, 1000}, {-1, 100}, {0, 100}}) {
        icon->SetAnimateRate(value);
        EXPECT_EQ(icon->AnimateRate(), stored) << value;
    }
}

// The tip starts as the literal text "TipHelp", and construction alone makes no area call.
TEST_F(TrayIconTest, InitialValues) {
    TTrayIcon* icon = NewIcon();
    EXPECT_EQ(icon->AnimateIcons(), nullptr);
    EXPECT_TRUE(icon->AutoPopup());
    EXPECT_TRUE(icon->Enabled());
    EXPECT_TRUE(icon->Icon()->Empty());
    EXPECT_EQ(icon->TipHelp(), "TipHelp");
    EXPECT_FALSE(icon->Visible());
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);
    EXPECT_TRUE(Area->Calls().empty());
}

// Without a still picture, SetVisible(true) is dropped entirely: Visible stays false and nothing
// is sent.
TEST_F(TrayIconTest, VisibleNeedsAStillIcon) {
    TTrayIcon* icon = NewIcon();
    icon->SetVisible(true);
    EXPECT_FALSE(icon->Visible());
    EXPECT_TRUE(Area->Calls().empty());
}

// A new picture on a shown icon sends one modify carrying tag 2; passing the icon's own Icon()
// back is recognised as no change and sends nothing.
TEST_F(TrayIconTest, ChangingTheStillIconModifiesAShownIcon) {
    TTrayIcon* icon = ShownIcon();
    TIcon picture;
    SetTaggedPicture(picture, 2);
    icon->SetIcon(&picture);
    icon->SetIcon(icon->Icon()); // its own icon: nothing

    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_MODIFY);
    EXPECT_EQ(calls[0].Picture, 2);
}

// SetIcon(nullptr) both empties the picture and hides the icon. The deletion afterwards sends
// nothing more, because the icon is no longer registered.
TEST_F(TrayIconTest, IconNoneRemovesAShownIcon) {
    TTrayIcon* icon = ShownIcon();
    icon->SetIcon(nullptr);
    EXPECT_FALSE(icon->Visible());
    EXPECT_TRUE(icon->Icon()->Empty());
    // Letting go of the picture and clearing the handle each tell the area.
    EXPECT_THAT(Area->Messages(), ElementsAre("modify", "modify", "delete"));

    delete icon;
    EXPECT_THAT(Area->Messages(), ElementsAre("modify", "modify", "delete"));
}

// An icon that was never shown makes no call for picture or tip changes, nor when it is deleted.
TEST_F(TrayIconTest, HiddenIconMakesNoModify) {
    TTrayIcon* icon = NewIcon();
    TIcon picture;
    SetTaggedPicture(picture, 1);
    icon->SetIcon(&picture);
    icon->SetTipHelp("tip");
    delete icon;
    EXPECT_TRUE(Area->Calls().empty());
}

// A refused add throws but keeps Visible true, so the icon is wanted but not registered. Setting
// true again is no change and does not retry, and a tip change sends no modify. Only false and
// then true again repeats the add.
TEST_F(TrayIconTest, RefusedAddLeavesVisibleWantedUntilSetAgain) {
    TTrayIcon* icon = NewIcon();
    TIcon picture;
    SetTaggedPicture(picture, 1);
    icon->SetIcon(&picture);
    Area->Refuse(NIM_ADD);
    try {
        icon->SetVisible(true);
        FAIL() << "a refused add raised nothing";
    } catch (const EOutOfMemory& E) {
        EXPECT_EQ(E.Message(), CannotRegister);
    }
    EXPECT_TRUE(icon->Visible());

    // Lifts the refusal so the later add can succeed.
    Area->Refuse(NIM_ADD, false);
    icon->SetVisible(true);   // no change: no second try
    icon->SetTipHelp("else"); // not registered: no modify
    EXPECT_THAT(Area->Messages(), ElementsAre("add"));

    icon->SetVisible(false); // not registered: no delete
    icon->SetVisible(true);
    EXPECT_THAT(Area->Messages(), ElementsAre("add", "add"));
}

// A refused modify still keeps the new tip and the registration, so deleting the icon sends
// delete.
TEST_F(TrayIconTest, RefusedModifyKeepsTheNewValuesAndTheRegistration) {
    TTrayIcon* icon = ShownIcon();
    Area->Refuse(NIM_MODIFY);
    EXPECT_THROW(icon->SetTipHelp("new"), EOutOfMemory);
    EXPECT_EQ(icon->TipHelp(), "new");
    delete icon;
    EXPECT_THAT(Area->Messages(), ElementsAre("modify", "delete"));
}

// A refused delete still leaves the icon unregistered: the tip change sends no modify, and showing
// it again sends a fresh add.
TEST_F(TrayIconTest, RefusedDeleteStillUnregisters) {
    TTrayIcon* icon = ShownIcon();
    Area->Refuse(NIM_DELETE);
    icon->SetVisible(false);
    icon->SetTipHelp("no modify once deleted");
    icon->SetVisible(true);
    EXPECT_THAT(Area->Messages(), ElementsAre("delete", "add"));
}

// Removing an unrelated menu changes nothing. Removing the menu assigned to both buttons clears
// both properties.
TEST_F(TrayIconTest, RemovingAMenuClearsBothMenuProperties) {
    TTrayIcon* icon = NewIcon();
    auto* menu = new TPopupMenu(Form.get());
    auto* other = new TPopupMenu(Form.get());
    icon->SetLBPopupMenu(menu);
    icon->SetRBPopupMenu(menu);
    delete other;
    EXPECT_EQ(icon->LBPopupMenu(), menu);
    delete menu;
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);
}

TEST_F(TrayIconTest, RemovingTheImageListClearsAnimateIcons) {
    TTrayIcon* icon = NewIcon();
    // Owned elsewhere, so only the removal notice asked for tells the icon.
    TForm elsewhere(Application);
    auto* list = new TImageList(&elsewhere);
    icon->SetAnimateIcons(list);
    EXPECT_EQ(icon->AnimateIcons(), list);
    delete list;
    // The removal notice sets the property back to null, so no pointer to the freed list is kept.
    EXPECT_EQ(icon->AnimateIcons(), nullptr);
}

// In design mode an ID is still taken and later released, but no callback window is made.
// Properties are only stored, Loaded() adds nothing, and no call reaches the area at any point.
TEST_F(TrayIconTest, DesignModeMakesNoCallAndNoCallbackWindow) {
    Form->SetDesigning(true);
    TTrayIcon* icon = NewIcon();
    EXPECT_TRUE(icon->Designing());
    EXPECT_EQ(IDOf(icon), "1");
    EXPECT_EQ(CallbackWindow, nullptr);

    TIcon picture;
    SetTaggedPicture(picture, 1);
    icon->SetIcon(&picture);
    icon->SetVisible(true);
    icon->SetTipHelp("stored only");
    icon->Loaded();
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(icon->TipHelp(), "stored only");
    icon->SetIcon(nullptr);
    delete icon;
    EXPECT_TRUE(Area->Calls().empty());
    EXPECT_EQ(TrayIconList->Count(), 0);
}

// `first` owns the callback window because its icon came first; the icon on Form, shown
// afterwards, uses that same window. Deleting `first` destroys the window and takes both icons off
// the area, each with a delete.
TEST_F(TrayIconTest, DestroyingTheCallbackWindowsOwnerTakesItsIconsOff) {
    TForm* first = new TForm(Application);
    TTrayIcon* icon = new TTrayIcon(first);
    TIcon picture;
    SetTaggedPicture(picture, 1);
    icon->SetIcon(&picture);
    icon->SetVisible(true);
    Area->Clear();
    TTrayIcon* elsewhere = ShownIcon(); // on Form, through first's window

    delete first;
    EXPECT_EQ(CallbackWindow, nullptr);
    EXPECT_THAT(Area->Messages(), ElementsAre("delete", "delete"));

    // Nothing refers to the gone window: showing again makes a new one.
    elsewhere->SetVisible(false);
    elsewhere->SetVisible(true);
    // The replacement window belongs to Form, the owner of the icon that asked for it, and the new
    // add uses its handle.
    ASSERT_NE(CallbackWindow, nullptr);
    EXPECT_EQ(CallbackWindow->Owner(), Form.get());
    EXPECT_EQ(Area->Calls().back().Window, CallbackWindow->Handle());
}

// Layouts: what the main window stores, and stored values that cannot be read.
class TTrayForm : public TForm {
public:
    using TForm::TForm;
    // Records the mouse handler resolved by MouseMethodAddress each time it runs.
    std::vector<std::string> Events;
    TRecordingArea* Area = nullptr;
    // The area's calls when a component stored after the tray icon was read.
    int CallsWhileLoading = -1;

    // Only "Probe" resolves. Resolving it records how many area calls exist at that moment;
    // because the Later button is read after the tray icon, a count of 0 shows the icon did not
    // add itself while the form was still loading.
    TNotifyEvent MethodAddress(const std::string& Name) override {
        if (Name != "Probe")
            return {};
        CallsWhileLoading = static_cast<int>(Area->Calls().size());
        return [](TObject*) {};
    }
    // Resolves only TrayIconMouseDown, as a handler that records "down". The bad-layout cases show
    // that this name is still reported missing when it is asked for as OnMouseMove.
    TMouseEvent MouseMethodAddress(const std::string& Name) override {
        if (Name == "TrayIconMouseDown")
            return
                [this](TObject*, TMouseButton, TShiftState, int, int) { Events.push_back("down"); };
        return {};
    }
};

class TrayLayoutTest : public TrayTest {
protected:
    // Area is linked after TrayTest::SetUp has made it; TearDown frees the loaded form, and its
    // icon with it, before the base teardown runs.
    void SetUp() override {
        TrayTest::SetUp();
        LayoutForm = std::make_unique<TTrayForm>(Application);
        LayoutForm->Area = Area;
    }
    void TearDown() override {
        LayoutForm.reset();
        TrayTest::TearDown();
    }
    // "tray.layout" is the name that load errors report, as in the "tray.layout:3:" prefix checked
    // below.
    void Load(const std::string& Text) {
        LoadFormLayout(LayoutForm.get(), ReadLayout(Text, "tray.layout"), "tray.layout");
    }

    std::unique_ptr<TTrayForm> LayoutForm;
};

// The icon refers to ImageList1, which is defined after it, and is added only once the whole form
// is read: one add with tip, flags 7 and the picture's width of 16. Setting Visible again
// afterwards sends nothing.
TEST_F(TrayLayoutTest, TheProgramsSettingsAddTheIconOnceWhenLoadingEnds) {
    Load("object Form1: TTrayForm\n"
         "  object TrayIcon: TTrayIcon\n"
         "    AnimateIcons = ImageList1\n"
         "    AnimateRate = 1000\n"
         "    AutoPopup = False\n"
         "    Icon = 'tray_icon.png'\n"
         "    TipHelp = 'Velnor'\n"
         "    Visible = True\n"
         "    OnMouseDown = TrayIconMouseDown\n"
         "  end\n"
         "  object ImageList1: TImageList\n"
         "    AllocBy = 3\n"
         "    Bitmap = 'tray_frames.png'\n"
         "    ImageCount = 3\n"
         "  end\n"
         "  object Later: TButton\n"
         "    OnClick = Probe\n"
         "  end\n"
         "end\n");

    EXPECT_EQ(LayoutForm->CallsWhileLoading, 0);
    EXPECT_THAT(Area->Messages(), ElementsAre("add"));
    TAreaCall add = Area->Calls()[0];
    EXPECT_EQ(add.Tip, "Velnor");
    EXPECT_EQ(add.Flags, 7u);
    EXPECT_EQ(add.PictureWidth, 16);
    ASSERT_NE(CallbackWindow, nullptr);
    EXPECT_EQ(add.Window, CallbackWindow->Handle());

    auto* icon = dynamic_cast<TTrayIcon*>(LayoutForm->FindComponent("TrayIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->AnimateRate(), 1000);
    EXPECT_FALSE(icon->AutoPopup());
    EXPECT_TRUE(icon->Visible());
    ASSERT_NE(icon->AnimateIcons(), nullptr);
    EXPECT_EQ(icon->AnimateIcons(), LayoutForm->FindComponent("ImageList1"));
    EXPECT_EQ(icon->AnimateIcons()->Count(), 3);
    EXPECT_EQ(icon->AnimateIcons()->AllocBy(), 3);
    ASSERT_TRUE(icon->OnMouseDown());
    icon->OnMouseDown()(icon, TMouseButton::mbLeft, ssLeft, 0, 0);
    EXPECT_THAT(LayoutForm->Events, ElementsAre("down"));

    icon->SetVisible(true); // as the window presence set-up does: nothing more
    EXPECT_EQ(Area->Calls().size(), 1u);
}

struct BadLayoutCase {
    const char* Name;
    const char* Property;
    const char* Expected;
};

void PrintTo(const BadLayoutCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class BadTrayLayoutTest : public TrayLayoutTest,
                          public testing::WithParamInterface<BadLayoutCase> {};

TEST_P(BadTrayLayoutTest, FailsNamingTheLine) {
    std::string text = std::string("object Form1: TTrayForm\n"
                                   "  object TrayIcon: TTrayIcon\n    ") +
                       GetParam().Property +
                       "\n  end\n"
                       "end\n";
    try {
        Load(text);
        FAIL() << "loaded";
    } catch (const ELayoutError& E) {
        EXPECT_THAT(E.Message(),
                    testing::HasSubstr(std::string("tray.layout:3: ") + GetParam().Expected));
    }
    // A failed load must not leave an icon registered with the area.
    EXPECT_TRUE(Area->Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTrayLayoutTest,
    testing::Values(
        BadLayoutCase{"MissingPicture", "Icon = 'none.png'", "no picture 'none.png'"},
        BadLayoutCase{"UnknownHandler", "OnMouseDown = Nobody", "no handler named 'Nobody'"},
        BadLayoutCase{"MoveHandlerOfTheWrongKind", "OnMouseMove = TrayIconMouseDown",
                      "no handler named 'TrayIconMouseDown'"},
        BadLayoutCase{"RateAsText", "AnimateRate = 'fast'", "'AnimateRate' takes a number"},
        BadLayoutCase{"UnknownProperty", "Animate = True", "unknown property"}),
    [](const testing::TestParamInfo<BadLayoutCase>& Info) { return Info.param.Name; });

} // namespace
