/*
 * Widget tests for the main form that the MainFormTest fixture creates. They check that controls,
 * captions, hints and fonts match the stored layout, and they cover focus order and keyboard
 * handling: the default button, access keys, and menu shortcuts that win over a field's own keys.
 * They also cover the right-click menu, byte limits on CP932 text, command-line switches, the
 * about text and how command errors are reported. Input goes through the fixture's Press and Type,
 * and focus is checked with FocusWidget and HasFocus. Several tests swap a control's OnClick for a
 * counter to see which command a key reached.
 */
#include "main_form_fixture.h"

#include "main_window/about_text.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

namespace {

// Expected geometry of one control, looked up by component name.
struct TControlLayout {
    const char* Name;
    int Left, Top, Width, Height;
};

TEST_F(MainFormTest, ControlsStandWhereTheLayoutPutsThem) {
    EXPECT_EQ(Form->ClientWidth(), 360);
    EXPECT_EQ(Form->ClientHeight(), 120);
    EXPECT_EQ(Utf8(Form->Caption()), "Velnor");
    // QWidget::geometry is relative to the parent widget, so the radio groups' small offsets such
    // as (2, 3) are positions inside their container, not inside the form.
    const TControlLayout expected[] = {
        {"Edit1", 0, 0, 360, 23},       {"Button4", 72, 24, 81, 16},
        {"Button2", 160, 24, 81, 16},   {"Button3", 248, 24, 81, 16},
        {"Edit2", 0, 40, 360, 23},      {"Button1", 0, 64, 63, 54},
        {"Panel1", 64, 64, 297, 65},    {"RadioGroup1", 2, 3, 96, 54},
        {"RadioGroup2", 98, 3, 88, 54}, {"RadioGroup3", 186, 3, 108, 54},
    };
    for (const TControlLayout& c : expected) {
        // ASSERT stops the test at a missing name instead of dereferencing null in the next line.
        auto* control = dynamic_cast<TControl*>(Form->FindComponent(c.Name));
        ASSERT_NE(control, nullptr) << c.Name;
        EXPECT_EQ(control->Widget()->geometry(), QRect(c.Left, c.Top, c.Width, c.Height)) << c.Name;
    }
    EXPECT_EQ(Form->Label1->Widget()->pos(), QPoint(8, 24));
}

TEST_F(MainFormTest, CaptionsHintsAndFontsAreTheStoredOnes) {
    EXPECT_EQ(Utf8(Form->Button1->Caption()), "変換(&C)");
    EXPECT_EQ(Utf8(Form->Button4->Caption()), "Co&py");
    EXPECT_EQ(Utf8(Form->Label1->Caption()), "↓ 変換");
    EXPECT_EQ(Utf8(Form->Edit1->Hint()), "変換元文字列");
    EXPECT_EQ(Utf8(Form->Button1->Hint()), "変換実行");
    EXPECT_EQ(Utf8(Form->RadioGroup2->Caption()), "仮名");
    EXPECT_EQ(Form->RadioGroup3->Button(2)->text(), QString::fromUtf8("abc → ABC(&U)"));
    EXPECT_EQ(Form->RadioGroup1->Button(1)->text(), QString::fromUtf8("Aｱ→Ａア(&2)"));
    // Every option group starts with its first item selected.
    for (TRadioGroup* group : {Form->RadioGroup1, Form->RadioGroup2, Form->RadioGroup3})
        EXPECT_EQ(group->ItemIndex(), 0);

    EXPECT_EQ(Form->Edit1->Widget()->font().family(), "IPAGothic");
    EXPECT_EQ(Form->Edit1->Widget()->font().pixelSize(), 15);
    EXPECT_EQ(Form->Button1->Widget()->font().family(), "IPAPGothic");
    EXPECT_EQ(Form->Button1->Widget()->font().pixelSize(), 15);
    EXPECT_EQ(Form->RadioGroup1->Button(0)->font().family(), "IPAGothic");
    EXPECT_EQ(Form->RadioGroup1->Button(0)->font().pixelSize(), 12);
    // The label and the groups take the button text colour from start-up on.
    QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    EXPECT_EQ(Form->Label1->Widget()->palette().color(QPalette::WindowText), buttonText);
    EXPECT_EQ(Form->RadioGroup1->Button(0)->palette().color(QPalette::ButtonText), buttonText);
    EXPECT_EQ(Form->Label1->Widget()->font().family(), "IPAPGothic");
}

TEST_F(MainFormTest, StartsActiveWithFocusInTheSourceField) {
    EXPECT_TRUE(Form->Active());
    EXPECT_TRUE(HasFocus(Form->Edit1));
    // The form starts in stay-on-top style, and the StTop menu item shows this by being checked.
    EXPECT_EQ(Form->FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_TRUE(Form->StTop->Checked());
}

TEST_F(MainFormTest, TabVisitsFieldsConvertButtonAndSelectedOptionsOnly) {
    // Selecting item 2 shows that Tab visits the selected option button of a group rather than its
    // first one.
    Form->RadioGroup2->SetItemIndex(2);
    std::vector<QWidget*> forward;
    forward.push_back(FocusWidget());
    // Six Tab presses cover the six stops and wrap to Edit1, which shows that Button2, Button3 and
    // Button4 are skipped.
    for (int i = 0; i < 6; ++i) {
        Press(Qt::Key_Tab);
        forward.push_back(FocusWidget());
    }
    std::vector<QWidget*> expected{Form->Edit1->Widget(),        Form->Edit2->Widget(),
                                   Form->Button1->Widget(),      Form->RadioGroup1->Button(0),
                                   Form->RadioGroup2->Button(2), Form->RadioGroup3->Button(0),
                                   Form->Edit1->Widget()};
    // Turns widgets into "name:class" strings, so a failed comparison reads as component names
    // rather than pointers.
    auto names = [](const std::vector<QWidget*>& widgets) {
        std::vector<std::string> result;
        for (QWidget* w : widgets)
            result.push_back(TControl::FromWidget(w)->Name() + ":" + w->metaObject()->className());
        return result;
    };
    EXPECT_EQ(names(forward), names(expected));

    // Shift+Tab from Edit1 wraps back to the last stop, RadioGroup3's selected button.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusWidget(), Form->RadioGroup3->Button(0));
}

TEST_F(MainFormTest, FieldEnteredByKeyboardSelectsItsWholeText) {
    Form->Edit2->SetText("result");
    // Entering Edit2 by Tab, rather than by a click or SetFocus, is the case that must select all
    // of "result".
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasFocus(Form->Edit2));
    EXPECT_TRUE(WholeTextSelected(Form->Edit2));
}

TEST_F(MainFormTest, EnterClicksTheDefaultButtonButNotWithShiftOrCtrl) {
    int conversions = 0;
    Form->Button1->OnClick = [&](TObject*) { ++conversions; };
    // Return with focus in Edit1 clicks Button1, the default button; with Shift or Ctrl held, the
    // count stays at 1.
    Press(Qt::Key_Return);
    EXPECT_EQ(conversions, 1);
    Press(Qt::Key_Return, Qt::ShiftModifier);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(conversions, 1);
    Form->RadioGroup2->SetFocus();
    // The keypad's Enter also reaches the default button, even with focus on an option group.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(conversions, 2);
}

TEST_F(MainFormTest, EnterOnAnotherPushButtonClicksThatButton) {
    int copies = 0, conversions = 0;
    Form->Button4->OnClick = [&](TObject*) { ++copies; };
    Form->Button1->OnClick = [&](TObject*) { ++conversions; };
    // When another push button has the focus, Return clicks that button and not the default one.
    Form->Button4->Widget()->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(conversions, 0);
}

TEST_F(MainFormTest, AccessKeysWorkWithAltAndWithoutItOnButtons) {
    int dates = 0;
    Form->Button2->OnClick = [&](TObject*) { ++dates; };
    // An access key animates the click: the button comes up a moment later.
    Press(Qt::Key_D, Qt::AltModifier); // "&Date", not the menu's "変換 (&D)"
    // qWaitFor gives the animated click time to finish before the count is checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dates == 1; }));
    Press(Qt::Key_3, Qt::AltModifier);
    // Alt+3 selects index 2 of RadioGroup1, the third item.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->RadioGroup1->ItemIndex() == 2; }));

    // With the focus on an option button the key alone does the same ...
    Form->RadioGroup1->SetFocus();
    // With focus on an option button, "u" alone selects RadioGroup3's item 2 and moves the focus
    // to that button.
    Type("u");
    EXPECT_EQ(Form->RadioGroup3->ItemIndex(), 2);
    EXPECT_EQ(FocusWidget(), Form->RadioGroup3->Button(2));
    // ... while in a field it is typed.
    Form->Edit1->SetFocus();
    // In a field the same kind of key is typed as text and selects nothing.
    Type("h");
    EXPECT_EQ(Form->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(Form->Edit1->Text(), "h");
}

TEST_F(MainFormTest, AltWithAKeyThatIsNoAccessKeyNeverTypes) {
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys{
        {Qt::Key_W, Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_X, Qt::AltModifier | Qt::ControlModifier}};
    // Alt with keys that no control or item uses as its access key, plus two Alt+Shift and
    // Alt+Ctrl combinations.
    for (int key : {Qt::Key_X, Qt::Key_A, Qt::Key_S, Qt::Key_V, Qt::Key_Z, Qt::Key_Q, Qt::Key_E,
                    Qt::Key_F, Qt::Key_W, Qt::Key_4, Qt::Key_9})
        keys.emplace_back(key, Qt::AltModifier);
    for (TEdit* field : {Form->Edit1, Form->Edit2}) {
        field->SetText("kept");
        field->SetFocus();
        // The text stays selected, so any typed character would replace "kept" and the check would
        // fail.
        field->SelectAll();
        for (const auto& [key, modifiers] : keys) {
            Press(key, modifiers);
            EXPECT_EQ(field->Text(), "kept")
                << field->Name() << " " << QKeySequence(key | modifiers).toString().toStdString();
        }
        EXPECT_TRUE(HasFocus(field));
    }
}

TEST_F(MainFormTest, MenuShortcutsComeBeforeTheFieldsOwnKeys) {
    Form->Edit1->SetText("abc");
    Form->Edit2->SetText("old");
    Form->Edit1->LineEdit()->setSelection(0, 1);
    // Only "a" is selected, yet the whole "abc" lands in Edit2, which shows the menu command ran
    // and not the field's undo.
    Press(Qt::Key_Z, Qt::ControlModifier); // converts; never the field's undo
    EXPECT_EQ(Form->Edit2->Text(), "abc");
    EXPECT_TRUE(HasFocus(Form->Edit2));

    // Ctrl+1 and Ctrl+2 move the focus to Edit1 and Edit2.
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(Form->Edit1));
    Press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(Form->Edit2));
    // The keypad's 1 is another key: no item carries it.
    Press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(HasFocus(Form->Edit2));
    EXPECT_EQ(Form->Edit2->Text(), "abc"); // and with Ctrl held it types nothing

    Press(Qt::Key_F6, Qt::ControlModifier);
    // Ctrl+F6 sets RadioGroup2 to index 1 and leaves Edit2 unchanged.
    EXPECT_EQ(Form->RadioGroup2->ItemIndex(), 1);
    EXPECT_EQ(Form->Edit2->Text(), "abc"); // a mode item never converts
}

TEST_F(MainFormTest, KeysNoItemCarriesKeepTheirMeaningInTheFields) {
    Form->Edit1->SetText("cut me");
    Form->Edit1->SelectAll();
    // With no menu item on Ctrl+X or Shift+Insert, the field's own cut and paste run.
    Press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Form->Edit1->Text(), "");
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Form->Edit1->Text(), "cut me");

    // Ctrl+End alone is the menu's; with Shift it selects, as Ctrl+Home moves
    // and with Shift selects, to an end of the field.
    struct TCaretKey {
        Qt::KeyboardModifiers Modifiers;
        int Key;
        int Caret;
        const char* Selected;
    };
    // From the caret at 3 in "cut me": Ctrl+Home moves to 0 and selects nothing, Ctrl+Shift+Home
    // selects "cut", and Ctrl+Shift+End moves to 6 and selects " me".
    const TCaretKey keys[] = {
        {Qt::ControlModifier, Qt::Key_Home, 0, ""},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Home, 0, "cut"},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_End, 6, " me"},
    };
    for (const TCaretKey& k : keys) {
        Form->Edit1->LineEdit()->setCursorPosition(3);
        Press(k.Key, k.Modifiers);
        const std::string name = QKeySequence(k.Key | k.Modifiers).toString().toStdString();
        EXPECT_EQ(Form->Edit1->LineEdit()->cursorPosition(), k.Caret) << name;
        EXPECT_EQ(Form->Edit1->LineEdit()->selectedText().toStdString(), k.Selected) << name;
    }
}

TEST_F(MainFormTest, CtrlEndInAFieldQuitsAndEscapeDoesNothing) {
    Form->Edit2->SetFocus();
    // Escape neither hides the form nor moves the focus.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Form->Widget()->isVisible());
    EXPECT_TRUE(HasFocus(Form->Edit2));

    // The quit request ends the event loop that runs next.
    QTimer::singleShot(0, [&] { Press(Qt::Key_End, Qt::ControlModifier); });
    QTimer guard;
    guard.setSingleShot(true);
    // If no quit comes within 5 s, the guard ends the loop with 7, so the test fails instead of
    // hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(7); });
    guard.start(5000);
    // A return value of 0 shows the loop ended through the program's own quit, not through the
    // guard.
    EXPECT_EQ(QApplication::exec(), 0);
}

// Hands every pop-up menu to Seen as soon as it shows, then closes it.
class TMenuCloser {
public:
    explicit TMenuCloser(std::function<void(QMenu*)> Seen) {
        // Polls every 10 ms for the active pop-up, because the menu runs its own event loop and
        // the right click does not return until the menu closes.
        QObject::connect(&FTimer, &QTimer::timeout, [Seen] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                Seen(menu);
                menu->close();
            }
        });
        FTimer.start(10);
    }

private:
    QTimer FTimer;
};

// A right click as the window system delivers it: to the window.
void RightClick(TForm* Form, QWidget* Control, const std::function<void()>& Pressed = {}) {
    // Sends the events to the form's QWindow, so that Qt routes them to the control.
    QWindow* window = Form->Widget()->windowHandle();
    // The point lies 4 px inside the control, mapped into the form's coordinates.
    QPoint at = Control->mapTo(Form->Widget(), QPoint(4, 4));
    QTest::mousePress(window, Qt::RightButton, {}, at);
    // Runs between the press and the release, so a test can tell which of the two opened the menu.
    if (Pressed)
        Pressed();
    QTest::mouseRelease(window, Qt::RightButton, {}, at);
}

TEST_F(MainFormTest, RightClickOnAFieldOpensThePopupMenu) {
    QStringList captions;
    TMenuCloser closer([&](QMenu* Menu) {
        // Collects the action texts; separators have empty text, and that is the QString() in the
        // expected list.
        for (QAction* action : Menu->actions())
            captions << action->text();
    });
    RightClick(Form, Form->Edit1->Widget());
    QStringList expected{
        QString::fromUtf8("変換 (&D)\tCtrl+Z"),   QString::fromUtf8("複写 (&C)\tCtrl+C"),
        QString::fromUtf8("貼付 (&V)\tCtrl+V"),   QString(),
        QString::fromUtf8("モード (&M)"),         QString::fromUtf8("特殊 (&S)"),
        QString::fromUtf8("概要 (&A)\tF1"),       QString::fromUtf8("最上置 (&T)\tCtrl+T"),
        QString::fromUtf8("最小化 (&N)\tCtrl+Q"), QString::fromUtf8("終了 (&X)\tCtrl+End")};
    // The menu's own text is compared, so a hidden item or a changed shortcut label fails the
    // test.
    EXPECT_EQ(captions, expected); // "Hide" and what is below it never show
}

// The menu opens on the release of the button. The press gives no control
// the focus, so a menu closed without a choice leaves all as it was: Enter
// then still converts.
TEST_F(MainFormTest, RightClickOpensTheMenuOnTheReleaseAndMovesNoFocus) {
    bool released = false;
    std::vector<std::string> opened;
    TMenuCloser closer([&](QMenu*) { opened.push_back(released ? "release" : "press"); });
    Form->Edit1->SetText("abc");
    for (QWidget* control :
         std::initializer_list<QWidget*>{Form->Edit2->Widget(), Form->Button2->Widget(),
                                         Form->Button1->Widget(), Form->RadioGroup2->Button(1)}) {
        const std::string name = control->metaObject()->className();
        // Resets the focus and the output each round, so one round cannot pass on what the
        // previous round left.
        Form->Edit1->SetFocus();
        Form->Edit2->SetText("");
        opened.clear();
        released = false;
        RightClick(Form, control, [&] { released = true; });
        // Exactly one opening, and it must come after the release callback has run.
        EXPECT_EQ(opened, std::vector<std::string>{"release"}) << name;
        EXPECT_EQ(Form->Widget()->focusWidget(), Form->Edit1->Widget()) << name;
        // The offscreen platform may leave the window inactive after the menu: activate it for
        // Enter.
        Form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        // Return then converts Edit1's "abc" into Edit2, proving that the default button and the
        // focus are unchanged, and the clicked option was not selected.
        Press(Qt::Key_Return);
        EXPECT_EQ(Form->Edit2->Text(), "abc") << name;
        EXPECT_EQ(Form->RadioGroup2->ItemIndex(), 0) << name;
    }
}

// Typing and pasting stop at MaxLength bytes; a double-byte character counts two.
TEST_F(MainFormTest, ByteLimitsCountDoubleByteCharactersTwice) {
    // Edit1 holds 1023 bytes; "あ" takes 2 more and reaches 1025, so the field's limit is 1025
    // bytes.
    Form->Edit1->SetText(AnsiString(1023, 'a'));
    Form->Edit1->LineEdit()->end(false);
    Type(QString::fromUtf8("あ")); // 1025 bytes: fits
    EXPECT_EQ(Form->Edit1->Text().size(), 1025u);
    // Neither another 2-byte character nor a single byte fits after 1025, so the length stays
    // 1025.
    Type(QString::fromUtf8("い"));
    Type("b");
    EXPECT_EQ(Form->Edit1->Text().size(), 1025u);

    // A paste is cut to what fits (2050 bytes), at a character boundary.
    auto pasteInto = [&](std::size_t before) {
        Form->Edit2->SetText(AnsiString(before, 'x'));
        Form->Edit2->SetFocus();
        Form->Edit2->LineEdit()->end(false);
        QApplication::clipboard()->setText(QString::fromUtf8("かきく"));
        Press(Qt::Key_Insert, Qt::ShiftModifier);
        return Utf8(Form->Edit2->Text().substr(before));
    };
    // With 2047 bytes, 3 are free: "か" fits and "き" would need 4. With 2046, 4 are free and two
    // characters fit. With 2049, the one free byte cannot hold half a character.
    EXPECT_EQ(pasteInto(2047), "か");
    EXPECT_EQ(pasteInto(2046), "かき");
    EXPECT_EQ(pasteInto(2049), "");

    // Text the program sets is not limited.
    Form->Edit1->SetText(AnsiString(3000, 'z'));
    EXPECT_EQ(Form->Edit1->Text().size(), 3000u);
}

TEST_F(MainFormTest, ProgramTextKeepsBytesWithNoUnicodeForm) {
    // The trailing byte has no Unicode form, yet Text() returns the stored bytes unchanged.
    AnsiString withLoneLead = AnsiString(10, 'a') + "\x82";
    Form->Edit1->SetText(withLoneLead);
    EXPECT_EQ(Form->Edit1->Text(), withLoneLead);
    // After an edit, the field's text is what it shows, so the stored bytes are no longer kept.
    Type("b"); // once the user edits, the field holds what it shows
    EXPECT_NE(Form->Edit1->Text(), withLoneLead);
}

struct TSwitchCase {
    std::vector<const char*> Arguments;
    int Group1, Group2, Group3;
    bool ImeOpen;
};

TEST_F(MainFormTest, SwitchesSetTheOptionGroupsTheLastOneWinning) {
    // Each case lists the switches and the expected indices; /2 then /3 leaves group 1 at 2, which
    // shows that the later switch wins. Words such as "file.txt", "/" and "/x" leave the defaults.
    const TSwitchCase cases[] = {
        {{}, 0, 0, 0, false},
        {{"/U"}, 0, 0, 2, false},
        {{"-u", "--u", "/x"}, 0, 0, 2, false},
        {{"/2", "/3", "/help", "-L", " /m "}, 2, 2, 1, false},
        {{"/i", "file.txt", "/"}, 0, 0, 0, true},
    };
    for (const TSwitchCase& c : cases) {
        std::vector<const char*> argv{"velnor"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        // Switches are read when the form is built, so each case frees the form and builds a new
        // one after SetCommandLine.
        delete Form;
        Form = new TForm1(Application);
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), c.Group1);
        EXPECT_EQ(Form->RadioGroup2->ItemIndex(), c.Group2);
        EXPECT_EQ(Form->RadioGroup3->ItemIndex(), c.Group3);
        EXPECT_EQ(Form->Edit1->ImeMode() == TImeMode::imOpen, c.ImeOpen);
        EXPECT_EQ(Form->Edit2->Text(), ""); // no switch converts
    }
}

TEST_F(MainFormTest, AboutTextHasItsFourLines) {
    std::string about = Utf8(AboutText);
    // rfind at position 0 checks a prefix: the name, then a tab-indented version line.
    EXPECT_EQ(about.rfind("Velnor\n\tversion " VELNOR_VERSION "\n", 0), 0u);
    // Three newlines and no trailing newline make exactly four lines.
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 3);
    EXPECT_NE(about.back(), '\n');
}

TEST_F(MainFormTest, AFailingCommandShowsAnErrorBoxAndTheProgramGoesOn) {
    // The handler throws, so pressing Return runs a command that fails.
    Form->Button1->OnClick = [](TObject*) { throw Exception(Sjis("だめです")); };
    // CloseMessageBoxAfter runs the press and returns the caption and text of the box it closed.
    auto [caption, text] = CloseMessageBoxAfter([&] { Press(Qt::Key_Return); });
    EXPECT_EQ(caption, "Velnor");
    EXPECT_EQ(text, QString::fromUtf8("だめです"));
    EXPECT_EQ(Icon, QMessageBox::Critical);
    // After the error box, the form is still visible and the program keeps running.
    EXPECT_TRUE(Form->Widget()->isVisible());
}

} // namespace
