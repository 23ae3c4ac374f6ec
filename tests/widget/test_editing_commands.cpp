/*
 * Tests for the main window's editing commands: copy, paste, date, time, the conversion-mode
 * items, the focus keys and the about box. Each command is reached through its shortcut, its menu
 * item's handler or its button. The fixture swaps in a fixed local clock, replaceable format
 * settings and a failing clipboard as each test needs; TearDown resets all three so nothing
 * carries into the next test. Modal boxes are handled through CloseMessageBoxAfter, which records
 * the caption, text, icon and owner of the box before closing it.
 */
#include "main_form_fixture.h"

#include "app/about_text.h"
#include "platform/clipboard.h"
#include "platform/date_time_format.h"
#include "platform/format_settings.h"
#include "platform/local_clock.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <chrono>

namespace {

using namespace std::chrono;

class EditingCommandsTest : public MainFormTest {
protected:
    // The clipboard failure mode, the clock and the format reader are put back before the base
    // class deletes the form.
    void TearDown() override {
        Clipboard()->SetFailForTesting(false);
        SetLocalClock({});
        SetFormatSettingsReader({});
        MainFormTest::TearDown();
    }

    // Reads the system clipboard through Qt, not through the program's Clipboard() wrapper. The
    // checks therefore see what actually landed there.
    static QString ClipboardText() { return QApplication::clipboard()->text(); }
};

// Copy: from Ctrl+C, the menu item's handler and the button alike.
TEST_F(EditingCommandsTest, CopyPutsTheWholeResultLineOnTheClipboard) {
    // Three ways to copy. Each must give the same clipboard text and move the focus the same way.
    const std::function<void()> routes[] = {
        [&] { Press(Qt::Key_C, Qt::ControlModifier); },
        [&] { Form->ToClip->Click(); },
        [&] { QTest::mouseClick(Form->Button4->Widget(), Qt::LeftButton); },
    };
    for (const auto& copy : routes) {
        // Seeding "before" means a copy that never happened shows up as a failed comparison.
        QApplication::clipboard()->setText("before");
        Form->Edit2->SetText(Sjis("結果ｶﾅ line"));
        Form->Edit2->SetFocus();
        // Only the first two characters are selected. The copy must still take the whole line, not
        // the selection.
        Form->Edit2->LineEdit()->setSelection(0, 2);
        copy();
        EXPECT_EQ(ClipboardText(), QString::fromUtf8("結果ｶﾅ line"));
        // After a copy the focus is in the source field, even though the result field had it.
        EXPECT_TRUE(HasFocus(Form->Edit1));
    }
}

// Edit2 is empty after SetUp, so the copy must write an empty string rather than leave "before" in
// place.
TEST_F(EditingCommandsTest, CopyOfAnEmptyResultEmptiesTheClipboard) {
    QApplication::clipboard()->setText("before");
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "");
}

TEST_F(EditingCommandsTest, PasteReplacesTheSourceLineWhicheverFieldHasTheFocus) {
    Form->Edit1->SetText("old source");
    Form->Edit2->SetText("result");
    Form->Edit2->SetFocus();
    QApplication::clipboard()->setText(QString::fromUtf8("貼り付け"));
    // Ctrl+V is sent to Edit2, which has the focus, but the text lands in Edit1. Edit2's text and
    // the focus stay as they were.
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Utf8(Form->Edit1->Text()), "貼り付け");
    EXPECT_EQ(Form->Edit2->Text(), "result");
    EXPECT_TRUE(HasFocus(Form->Edit2));
}

TEST_F(EditingCommandsTest, PasteKeepsExactlyTheFirst1024Bytes) {
    // 1023 ASCII bytes then a double-byte character: the cut leaves its lead byte alone.
    QString text = QString(1023, QLatin1Char('a')) + QString::fromUtf8("あい");
    QApplication::clipboard()->setText(text);
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Form->Edit1->Text(), AnsiString(1023, 'a') + "\x82");

    // Exactly 1024 single-byte characters go through whole: nothing is dropped at the limit.
    QApplication::clipboard()->setText(QString(1024, QLatin1Char('b')));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Form->Edit1->Text(), AnsiString(1024, 'b'));
}

TEST_F(EditingCommandsTest, PasteOfTenMegabytesTakesItsHead) {
    // 10 × 1024 × 1024 = 10,485,760 non-ASCII characters. Of these, only the first 1024 encoded
    // bytes are kept.
    QApplication::clipboard()->setText(QString(10 * 1024 * 1024, QChar(0x3042)));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Form->Edit1->Text().size(), 1024u);
}

TEST_F(EditingCommandsTest, PasteWithOnlyAPictureChangesNothing) {
    Form->Edit1->SetText("keep");
    // setMimeData takes ownership of data, so the test never deletes it.
    auto* data = new QMimeData;
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
    // No box appears here. CloseMessageBoxAfter gives up after a second and returns an empty
    // caption, and that empty caption is what the check below relies on.
    auto [caption, text] = CloseMessageBoxAfter([&] { Press(Qt::Key_V, Qt::ControlModifier); });
    EXPECT_EQ(Form->Edit1->Text(), "keep");
    EXPECT_TRUE(caption.isEmpty());
}

TEST_F(EditingCommandsTest, ClipboardFailureShowsTheMessageAndChangesNothing) {
    QApplication::clipboard()->setText("held");
    Form->Edit1->SetText("source");
    Form->Edit2->SetText("result");
    Form->Edit2->SetFocus();
    // From here on, both copy and paste go through the failing clipboard.
    Clipboard()->SetFailForTesting(true);

    auto copy = CloseMessageBoxAfter([&] { Press(Qt::Key_C, Qt::ControlModifier); });
    // The caption is the title that MakeTestApplication gave the application.
    EXPECT_EQ(copy.first, "Velnor");
    EXPECT_EQ(copy.second, QString::fromUtf8("クリップボードを開くことができません"));
    EXPECT_EQ(ClipboardText(), "held");
    // Focus returns to Edit2 only after the box has closed and the window is active again, so the
    // check waits rather than tests at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasFocus(Form->Edit2); }));

    auto paste = CloseMessageBoxAfter([&] { Press(Qt::Key_V, Qt::ControlModifier); });
    EXPECT_EQ(paste.second, QString::fromUtf8("クリップボードを開くことができません"));
    EXPECT_EQ(Form->Edit1->Text(), "source");
}

// Settings shared by the date and time tests. TimeLeadingZero 0 drops the hour's leading zero and
// TimeFormat 1 is the 24-hour clock. So 9 h 5 min 7 s reads "9:05:07", not "09:05:07".
TFormatSettings JapaneseSettings() {
    TFormatSettings settings;
    settings.ShortDateFormat = "yyyy/MM/dd";
    settings.DateSeparator = "/";
    settings.TimeSeparator = ":";
    settings.TimeLeadingZero = 0;
    settings.TimeFormat = 1;
    settings.TimeMarkerPosition = 1;
    return settings;
}

TEST_F(EditingCommandsTest, DateAndTimeLandSelectedInTheResultField) {
    // A fixed clock makes the expected strings constant.
    SetLocalClock([] { return local_days(2026y / December / 14) + 9h + 5min + 7s; });
    SetFormatSettingsReader(JapaneseSettings);
    const std::pair<std::function<void()>, std::string> commands[] = {
        {[&] { Press(Qt::Key_D, Qt::ControlModifier); }, "2026/12/14"},
        {[&] { Form->T1->Click(); }, "2026/12/14"},
        {[&] { QTest::mouseClick(Form->Button2->Widget(), Qt::LeftButton); }, "2026/12/14"},
        {[&] { Press(Qt::Key_N, Qt::ControlModifier); }, "9:05:07"},
        {[&] { Form->T2->Click(); }, "9:05:07"},
        {[&] { QTest::mouseClick(Form->Button3->Widget(), Qt::LeftButton); }, "9:05:07"},
    };
    for (const auto& [command, expected] : commands) {
        Form->Edit2->SetText("before");
        Form->Edit2->SetFocus(); // entered afresh even from the result field itself
        // A caret with no selection: the whole-text selection checked below can only come from the
        // command.
        Form->Edit2->LineEdit()->setCursorPosition(1);
        command();
        EXPECT_EQ(Utf8(Form->Edit2->Text()), expected);
        EXPECT_TRUE(HasFocus(Form->Edit2));
        EXPECT_TRUE(WholeTextSelected(Form->Edit2));
    }
}

TEST_F(EditingCommandsTest, FormatsAreReadAgainAtEveryCommand) {
    SetLocalClock([] { return local_days(2026y / December / 4) + 0h + 5min; });
    TFormatSettings settings = JapaneseSettings();
    // The reader returns the local settings, captured by reference. The edits made between presses
    // therefore show up only if each command reads the settings again.
    SetFormatSettingsReader([&] { return settings; });
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "0:05:00");
    settings.TimeFormat = 0; // the 12-hour clock, marker before the time
    settings.TimeAMString = Sjis("午前");
    Press(Qt::Key_N, Qt::ControlModifier);
    // On the 12-hour clock hour 0 shows as 12, with the AM string put before the time.
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "午前 12:05:00");
    settings.ShortDateFormat = "d/M/yy";
    Press(Qt::Key_D, Qt::ControlModifier);
    // The new format "d/M/yy" drops the leading zeros and keeps two digits of the year.
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "4/12/26");
}

TEST_F(EditingCommandsTest, ModeItemsSetTheirGroupOnlyAndNeverConvert) {
    struct TModeKey {
        int Key;
        TRadioGroup* Group;
        int Index;
    };
    Form->Edit1->SetText("abc");
    Form->Edit2->SetText("untouched");
    // The last key in each group's three sets the group back to index 0. That way the check at the
    // end can tell whether Ctrl+F4, F8 or F12 moved any group.
    const TModeKey keys[] = {
        {Qt::Key_F2, Form->RadioGroup1, 1},  {Qt::Key_F3, Form->RadioGroup1, 2},
        {Qt::Key_F1, Form->RadioGroup1, 0},  {Qt::Key_F6, Form->RadioGroup2, 1},
        {Qt::Key_F7, Form->RadioGroup2, 2},  {Qt::Key_F5, Form->RadioGroup2, 0},
        {Qt::Key_F10, Form->RadioGroup3, 1}, {Qt::Key_F11, Form->RadioGroup3, 2},
        {Qt::Key_F9, Form->RadioGroup3, 0},
    };
    for (const TModeKey& k : keys) {
        Press(k.Key, Qt::ControlModifier);
        // On failure, the key code is printed to show which entry failed.
        EXPECT_EQ(k.Group->ItemIndex(), k.Index) << k.Key;
        // Edit1 holds "abc", so any conversion would have overwritten "untouched".
        EXPECT_EQ(Form->Edit2->Text(), "untouched");
        EXPECT_TRUE(HasFocus(Form->Edit1));
    }
    // Ctrl with F4, F8 or F12 has no item.
    for (int key : {Qt::Key_F4, Qt::Key_F8, Qt::Key_F12})
        Press(key, Qt::ControlModifier);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(Form->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(Form->RadioGroup3->ItemIndex(), 0);
}

TEST_F(EditingCommandsTest, FocusKeysKeepCaretAndSelectionOfTheFocusedField) {
    Form->Edit1->SetText("abcdef");
    Form->Edit1->LineEdit()->setSelection(2, 2);
    // Ctrl+1 while Edit1 already has the focus: the two-character selection from index 2 ("cd")
    // must survive.
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Form->Edit1->LineEdit()->selectionStart(), 2);
    EXPECT_EQ(Form->Edit1->LineEdit()->selectedText(), "cd");

    Form->Edit2->SetText("xyz");
    // Ctrl+2 moves the focus to Edit2 and selects all of its text.
    Press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(Form->Edit2));
    EXPECT_TRUE(WholeTextSelected(Form->Edit2));
}

TEST_F(EditingCommandsTest, AboutShowsTheAboutTextAndGivesTheFocusBack) {
    Form->Edit2->SetText("xyz");
    Form->Edit2->SetFocus();
    // F1 without modifiers opens the about box, whereas Ctrl+F1 above sets a mode. The box's icon
    // is read from the Icon member filled in by CloseMessageBoxAfter.
    auto [caption, text] = CloseMessageBoxAfter([&] { Press(Qt::Key_F1); });
    EXPECT_EQ(caption, QString::fromUtf8("概要"));
    EXPECT_EQ(text, QString::fromStdString(Utf8(AboutText)));
    EXPECT_EQ(Icon, QMessageBox::Information);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasFocus(Form->Edit2); }));
}

} // namespace
