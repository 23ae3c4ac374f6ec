/*
 * Tests shortcut lookup in a menu tree, clicking along the path to a matched item, and the
 * conversion of shortcuts to text and from Qt key events. The fixture builds one popup menu whose
 * items all belong to a single owner component. Each item records itself in Clicked when its
 * OnClick runs.
 */
#include "ui/menus.h"
#include "ui/qt/input_router.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A small menu tree: Top{Copy Ctrl+C, Sub{Deep Ctrl+D, Twin Ctrl+C}}, Hidden{Focus Ctrl+1}.
class MenuFixture : public testing::Test {
protected:
    // Twin repeats Copy's shortcut deeper in the tree, so the lookup must prefer the first
    // depth-first match. Hidden and Focus are made invisible to show that visibility is not
    // checked.
    MenuFixture() : Owner(nullptr), Menu(new TPopupMenu(&Owner)) {
        Copy = Add(Menu->Items(), "Copy", scCtrl | 'C');
        Sub = Add(Menu->Items(), "Sub", 0);
        Deep = Add(Sub, "Deep", scCtrl | 'D');
        Twin = Add(Sub, "Twin", scCtrl | 'C');
        Hidden = Add(Menu->Items(), "Hidden", 0);
        Hidden->SetVisible(false);
        Focus = Add(Hidden, "Focus", scCtrl | '1');
        Focus->SetVisible(false);
    }

    // Owner owns the item, while Parent->Add places it in the tree. The lambda captures the item
    // so each click records which item ran.
    TMenuItem* Add(TMenuItem* Parent, const char* Name, int ShortCut) {
        auto* item = new TMenuItem(&Owner);
        item->SetName(Name);
        item->SetShortCut(static_cast<TShortCut>(ShortCut));
        item->OnClick = [this, item](TObject*) { Clicked.push_back(item); };
        Parent->Add(item);
        return item;
    }

    TComponent Owner;
    TPopupMenu* Menu;
    TMenuItem *Copy, *Sub, *Deep, *Twin, *Hidden, *Focus;
    std::vector<TMenuItem*> Clicked;
};

TEST_F(MenuFixture, FindsDepthFirstFirstMatchWinsVisibilityIgnored) {
    EXPECT_EQ(Menu->Items()->FindShortCut(scCtrl | 'C'), Copy);
    EXPECT_EQ(Menu->Items()->FindShortCut(scCtrl | 'D'), Deep);
    EXPECT_EQ(Menu->Items()->FindShortCut(scCtrl | '1'), Focus);
    EXPECT_EQ(Menu->Items()->FindShortCut(scCtrl | 'X'), nullptr);
    EXPECT_EQ(Menu->Items()->FindShortCut('C'), nullptr);
    EXPECT_EQ(Menu->Items()->FindShortCut(0), nullptr); // items without a shortcut never match
}

// A match clicks every item from the top-level ancestor down, so Hidden's OnClick runs before
// Focus's. An unmatched key returns false.
TEST_F(MenuFixture, IsShortCutClicksThePathFromTheTopAndConsumesTheKey) {
    EXPECT_TRUE(Menu->IsShortCut(scCtrl | '1'));
    EXPECT_EQ(Clicked, (std::vector<TMenuItem*>{Hidden, Focus}));
    EXPECT_FALSE(Menu->IsShortCut(scCtrl | 'Q'));
}

// With Sub disabled, neither Sub nor Deep runs its OnClick. IsShortCut still returns true, so the
// key is taken rather than passed on.
TEST_F(MenuFixture, DisabledItemOnThePathStillConsumesButRunsNothing) {
    Sub->SetEnabled(false);
    EXPECT_TRUE(Menu->IsShortCut(scCtrl | 'D'));
    EXPECT_TRUE(Clicked.empty());
}

// Deleting an item removes it from its parent, leaving Sub with only Twin.
TEST_F(MenuFixture, ItemFreedEarlyLeavesTheTree) {
    delete Deep;
    EXPECT_EQ(Sub->Count(), 1);
    EXPECT_EQ(Menu->Items()->FindShortCut(scCtrl | 'D'), nullptr);
}

// Modifier names come in the order Shift, Ctrl, Alt, followed by the key name.
TEST(ShortCutText, NamesModifiersThenKey) {
    EXPECT_EQ(ShortCutToText(16474), "Ctrl+Z");
    EXPECT_EQ(ShortCutToText(8304), "Shift+F1");
    EXPECT_EQ(ShortCutToText(112), "F1");
    EXPECT_EQ(ShortCutToText(16419), "Ctrl+End");
    EXPECT_EQ(ShortCutToText(16433), "Ctrl+1");
    EXPECT_EQ(ShortCutToText(16506), "Ctrl+F11");
    EXPECT_EQ(ShortCutToText(scShift | scCtrl | scAlt | 'A'), "Shift+Ctrl+Alt+A");
}

// The key press carries only the key and modifiers, with no text or native codes.
TShortCut ShortCutOf(int Key, Qt::KeyboardModifiers Modifiers) {
    QKeyEvent event(QEvent::KeyPress, Key, Modifiers);
    return ShortCutFromKeyEvent(event);
}

TEST(ShortCutFromKey, GivesVirtualKeyAndModifierBits) {
    EXPECT_EQ(ShortCutOf(Qt::Key_Z, Qt::ControlModifier), 16474);
    EXPECT_EQ(ShortCutOf(Qt::Key_End, Qt::ControlModifier), 16419);
    EXPECT_EQ(ShortCutOf(Qt::Key_F1, Qt::ShiftModifier), 8304);
    EXPECT_EQ(ShortCutOf(Qt::Key_F1, Qt::NoModifier), 112);
    EXPECT_EQ(ShortCutOf(Qt::Key_F11, Qt::ControlModifier), 16506);
    EXPECT_EQ(ShortCutOf(Qt::Key_1, Qt::ControlModifier), 16433);
    EXPECT_EQ(ShortCutOf(Qt::Key_D, Qt::AltModifier), scAlt | 'D');
    // The keypad's digits are other keys than the main row's.
    EXPECT_EQ(ShortCutOf(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier), scCtrl | 0x61);
    // A modifier key pressed alone gives 0, meaning no shortcut.
    EXPECT_EQ(ShortCutOf(Qt::Key_Control, Qt::ControlModifier), 0);
}

} // namespace
