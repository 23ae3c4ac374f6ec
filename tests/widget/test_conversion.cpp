/*
 * Tests of the main window's conversion from the source field (Edit1) into the result field
 * (Edit2). Each test sets the source text and the three option groups through the form's controls,
 * starts a conversion as a user would, and checks the result text, the unchanged source, and where
 * the focus and selection end up. Several tests probe the 1024-byte limit on how much of the
 * source is mapped. Text is written as Sjis(UTF-8) and read back through Utf8(), so every
 * expectation is spelled in UTF-8.
 */
#include "main_form_fixture.h"

#include <QLabel>

namespace {

class ConversionTest : public MainFormTest {};

TEST_F(ConversionTest, EveryRouteConvertsAlikeAndSelectsTheResult) {
    // The four ways to start a conversion: Enter, Ctrl+Z, the button, and a click at (3, 3) inside
    // Label1. All of them must give the same text and the same focus and selection.
    const std::function<void()> routes[] = {
        [&] { Press(Qt::Key_Return); },
        [&] { Press(Qt::Key_Z, Qt::ControlModifier); },
        [&] { QTest::mouseClick(Form->Button1->Widget(), Qt::LeftButton); },
        [&] { QTest::mouseClick(Form->Label1->Widget(), Qt::LeftButton, {}, QPoint(3, 3)); },
    };
    for (const auto& convert : routes) {
        // Both fields and the focus are reset on each pass, so a result left by one route cannot
        // satisfy the checks for the next. The focus goes to Edit1 because Press sends the key to
        // the focused widget.
        Form->Edit1->SetText(Sjis("ひらがな ＡＢＣ"));
        Form->Edit2->SetText("");
        Form->Edit1->SetFocus();
        convert();
        // The start options: full-width to half-width, hiragana to katakana.
        EXPECT_EQ(Utf8(Form->Edit2->Text()), "ﾋﾗｶﾞﾅ ABC");
        EXPECT_EQ(Utf8(Form->Edit1->Text()), "ひらがな ＡＢＣ");
        EXPECT_TRUE(HasFocus(Form->Edit2));
        EXPECT_TRUE(WholeTextSelected(Form->Edit2));
    }
}

TEST_F(ConversionTest, OptionsChosenAtTheMomentOfTheCallApply) {
    Form->Edit1->SetText(Sjis("ｶﾀｶﾅ abc"));
    // The expected text shows what these indices do: the half-width katakana become hiragana, and
    // the ASCII letters and the space become full-width.
    Form->RadioGroup1->SetItemIndex(1);
    Form->RadioGroup2->SetItemIndex(1);
    Form->RadioGroup3->SetItemIndex(2);
    Press(Qt::Key_Return);
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "かたかな　ＡＢＣ");

    // Changing an option afterwards leaves the result as it is.
    Form->RadioGroup3->SetItemIndex(1);
    // The result is fixed when the conversion runs. Changing an option does not convert again.
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "かたかな　ＡＢＣ");
}

// SetUp leaves Edit1 empty. Here Enter neither clears Edit2 nor moves the focus to it, unlike a
// conversion that has text to work on.
TEST_F(ConversionTest, EmptySourceChangesNothingAndKeepsTheFocus) {
    Form->Edit2->SetText("previous");
    Press(Qt::Key_Return);
    EXPECT_EQ(Form->Edit2->Text(), "previous");
    EXPECT_TRUE(HasFocus(Form->Edit1));
}

TEST_F(ConversionTest, OnlyTheFirst1024BytesAreMapped) {
    // With index 2 in group 1 the ASCII letters pass through unchanged, so output bytes equal
    // mapped bytes: 1025 bytes go in, 1024 'a's come out and the final 'b' is dropped.
    Form->RadioGroup1->SetItemIndex(2);
    Form->Edit1->SetText(AnsiString(1024, 'a') + "b");
    Press(Qt::Key_Return);
    EXPECT_EQ(Form->Edit2->Text(), AnsiString(1024, 'a'));
    // Only the mapped copy is cut; the source field keeps all 1025 bytes.
    EXPECT_EQ(Form->Edit1->Text().size(), 1025u);
}

// The cut leaves the lead byte of あ alone at the end of the source, where
// the mapping reads it as "・".
TEST_F(ConversionTest, ALeadByteCutAt1024ReadsAsAMiddleDot) {
    Form->Edit1->SetText(AnsiString(1023, 'a') + Sjis("あ"));
    Press(Qt::Key_Return);
    // Under the start options the lone lead byte comes out as the half-width dot. Once group 1 is
    // set to index 2 it stays the full-width "・" the mapping reads.
    EXPECT_EQ(Utf8(Form->Edit2->Text()), std::string(1023, 'a') + "･");
    Form->RadioGroup1->SetItemIndex(2);
    Press(Qt::Key_Return);
    EXPECT_EQ(Utf8(Form->Edit2->Text()), std::string(1023, 'a') + "・");
}

// Index 1 of group 1 widens each ASCII byte into a two-byte character. So 1024 source bytes fill
// 2048 result bytes, and the result must hold twice the source limit.
TEST_F(ConversionTest, WideningFillsTheDestinationExactly) {
    Form->RadioGroup1->SetItemIndex(1);
    Form->Edit1->SetText(AnsiString(1024, 'a'));
    Press(Qt::Key_Return);
    EXPECT_EQ(Form->Edit2->Text().size(), 2048u);
    EXPECT_EQ(Form->Edit2->Text().substr(0, 2), Sjis("ａ"));
}

// The expected text is identical to the source, which shows that these three indices leave every
// character alone.
TEST_F(ConversionTest, NoConversionInEveryGroupCopiesTheSource) {
    Form->RadioGroup1->SetItemIndex(2);
    Form->RadioGroup2->SetItemIndex(2);
    Form->RadioGroup3->SetItemIndex(0);
    Form->Edit1->SetText(Sjis("あア ｱ Ａa"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "あア ｱ Ａa");
}

} // namespace
