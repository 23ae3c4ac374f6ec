/*
 * Tests for the enlarged display: a frameless, stay-on-top band (TForm2) that the main window
 * shows modally with the source or result line in a large font. The fixture creates both forms as
 * at start-up. WhileBandOpen runs the action that opens the band, polls until the band is visible
 * and active inside its modal loop, runs the checks there, and relies on a watchdog to close the
 * band. The tests cover the stored layout, label measuring and painting, the modal result, the
 * main window's lockout while the band is open, the keys, dragging and placement, and the
 * application's count of top-most lowerings. The parameterized suites print and name each instance
 * by its Name field.
 */
#include "main_form_fixture.h"

#include "enlarged/enlarged_form.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace {

// The grey expected for the band's and the panel's background, and for the inside of the bevel.
const QColor Silver(192, 192, 192);

// The main window with the enlarged display beside it, as at start-up.
class EnlargedDisplayTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // Form2 is not a member of the fixture: the static MouseAt and the lambdas that capture
        // nothing reach the same pointer.
        Form2 = new TForm2(Application);
    }
    void TearDown() override {
        // Form2 is deleted before the main form and then set to null, so the next test does not
        // start with a dangling pointer.
        delete Form2;
        Form2 = nullptr;
        MainFormTest::TearDown();
    }

    // Runs Open, which shows the band modally, and Inside from within the
    // band's loop once the band is up and active. A band Inside leaves open
    // is closed after ten seconds, so that a failing test cannot hang.
    void WhileBandOpen(const std::function<void()>& Open, const std::function<void()>& Inside) {
        bool ran = false;
        // Polling every 5 ms runs inside the band's modal loop, since Open blocks until the band
        // closes.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Being visible is not enough: the band must also be active so that simulated keys
            // reach it.
            if (!Form2->Visible() || !Form2->Active())
                return;
            // The poll is stopped before Inside runs. Inside may spin the event loop itself, and
            // without the stop it would fire again and re-enter.
            poll.stop();
            ran = true;
            Inside();
        });
        poll.start(5);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Timers only fire while an event loop runs. The watchdog therefore acts inside Open's
        // modal loop, and closing the band there lets Open return.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the band was still open after ten seconds";
            Form2->Close();
        });
        watchdog.start(10000);
        Open();
        // When Open returns, the checks must have run and the band must be hidden again.
        EXPECT_TRUE(ran) << "the band never came up active";
        EXPECT_FALSE(Form2->Visible());
    }

    // Shift+F1 opens the band on the source line.
    void OpenSourceLine() { Press(Qt::Key_F1, Qt::ShiftModifier); }

    // A mouse action at a point of the screen, as the window system delivers it.
    static void MouseAt(QTest::MouseAction Action, QPoint Global,
                        Qt::MouseButton Button = Qt::LeftButton) {
        // The events go to the band's QWindow at a point mapped from screen coordinates, so they
        // travel the window system's input path rather than straight to one widget.
        QWindow* window = Form2->Widget()->windowHandle();
        QPoint at = window->mapFromGlobal(Global);
        if (Action == QTest::MouseMove)
            QTest::mouseMove(window, at);
        else
            QTest::mouseEvent(Action, window, Button, {}, at);
    }
};

// Checks the stored design values. The outer and client heights are both 108 because the band has
// no border.
TEST_F(EnlargedDisplayTest, BandAndControlsAreLaidOutAsStored) {
    EXPECT_EQ(Form2->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_TRUE(Form2->Widget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Form2->FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(Form2->ClientHeight(), 108);
    EXPECT_EQ(Form2->Height(), 108);
    EXPECT_EQ(Utf8(Form2->Caption()), "拡大");
    EXPECT_EQ(Form2->Widget()->palette().color(QPalette::Window), Silver);
    EXPECT_FALSE(Form2->Visible());

    EXPECT_EQ(Form2->Panel1->Parent(), Form2);
    EXPECT_EQ(Form2->Button1->Parent(), Form2->Panel1);
    EXPECT_EQ(Form2->Label1->Parent(), Form2->Panel1);
    EXPECT_EQ(Form2->Panel1->Widget()->pos(), QPoint(0, 0));
    EXPECT_EQ(Form2->Panel1->Height(), 108);
    EXPECT_EQ(Form2->Panel1->BevelOuter(), TPanelBevel::bvRaised);
    EXPECT_EQ(Form2->Panel1->BevelInner(), TPanelBevel::bvNone);
    EXPECT_EQ(Form2->Panel1->BevelWidth(), 2);
    EXPECT_EQ(Form2->Panel1->Widget()->palette().color(QPalette::Window), Silver);

    // The "×" close button sits in the panel's top-left corner and is first in tab order, which is
    // why it gets the focus when the band opens.
    EXPECT_EQ(Form2->Button1->Widget()->geometry(), QRect(4, 4, 25, 25));
    EXPECT_EQ(Utf8(Form2->Button1->Caption()), "×");
    EXPECT_EQ(Form2->Button1->TabOrder(), 0);
    EXPECT_FALSE(Form2->Button1->Default());
    QFont buttonFont = Form2->Button1->Widget()->font();
    EXPECT_EQ(buttonFont.family(), "IPAPGothic");
    EXPECT_EQ(buttonFont.pixelSize(), 21);
    EXPECT_TRUE(buttonFont.bold());

    EXPECT_EQ(Form2->Label1->Widget()->pos(), QPoint(30, 4));
    EXPECT_TRUE(Form2->Label1->AutoSize());
    QFont labelFont = Form2->Label1->Widget()->font();
    EXPECT_EQ(labelFont.family(), "IPAPGothic");
    EXPECT_EQ(labelFont.pixelSize(), 96);
    EXPECT_FALSE(labelFont.bold());
    // The label paints its own background. For this reason the bevel test samples pixels away from
    // it.
    EXPECT_TRUE(Form2->Label1->Widget()->autoFillBackground()) << "the label is opaque";

    // The form, the panel and the label have mouse-down handlers but the button does not.
    // BandDragTest relies on this: a press on the button must not drag the band.
    EXPECT_TRUE(Form2->OnMouseDown);
    EXPECT_TRUE(Form2->Panel1->OnMouseDown);
    EXPECT_TRUE(Form2->Label1->OnMouseDown);
    EXPECT_FALSE(Form2->Button1->OnMouseDown);
}

TEST_F(EnlargedDisplayTest, PanelHasARaisedBevelTwoPixelsWide) {
    // At 300 pixels wide with an empty caption, column 200 lies clear of the label, so only the
    // panel's own painting is sampled.
    Form2->Panel1->SetWidth(300);
    Form2->Label1->SetCaption("");
    QImage image = Form2->Panel1->Widget()->grab().toImage();
    const QRgb light = Form2->Panel1->Widget()->palette().color(QPalette::Light).rgb();
    const QRgb dark = qRgb(128, 128, 128);
    const QRgb silver = Silver.rgb();
    // If the light and dark colours were equal, the edge checks could not tell the raised sides
    // from the sunken ones.
    ASSERT_NE(light, dark);
    // Away from the label, which is opaque and painted over the panel.
    const int x = 200;
    const int right = 299;
    const int bottom = 107;
    // The bevel is two pixels wide: the light colour on the top and left, the dark colour on the
    // bottom and right. The top-right and bottom-left corners belong to the dark sides, and the
    // third pixel in is the silver background.
    for (int i : {0, 1}) {
        EXPECT_EQ(image.pixel(x, i), light) << "top, row " << i;
        EXPECT_EQ(image.pixel(i, 60), light) << "left, column " << i;
        EXPECT_EQ(image.pixel(x, bottom - i), dark) << "bottom, row " << i;
        EXPECT_EQ(image.pixel(right - i, 60), dark) << "right, column " << i;
    }
    EXPECT_EQ(image.pixel(right, 0), dark) << "the top-right corner is dark";
    EXPECT_EQ(image.pixel(0, bottom), dark) << "the bottom-left corner is dark";
    EXPECT_EQ(image.pixel(2, 60), silver) << "inside the bevel";
    EXPECT_EQ(image.pixel(right - 2, bottom - 2), silver);
}

// Label sizes: each case's caption against captions whose size it must share.
struct TMeasureCase {
    const char* Name;
    const char* Caption;
    // The expected size, from the label's font metrics and other captions' sizes.
    std::function<QSize(const QFontMetrics&, const std::function<QSize(const char*)>&)> Expected;
};

// Gives gtest the case's name rather than a byte dump of the struct.
void PrintTo(const TMeasureCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class LabelMeasureTest : public EnlargedDisplayTest,
                         public testing::WithParamInterface<TMeasureCase> {};

TEST_P(LabelMeasureTest, LabelTakesTheSizeOfItsText) {
    TLabel* label = Form2->Label1;
    // sizeOf changes the label's caption. Expected is therefore worked out first and the caption
    // under test is set last, which leaves the label holding it for the caption check.
    auto sizeOf = [label](const char* Caption) {
        label->SetCaption(Sjis(Caption));
        return label->Widget()->size();
    };
    QFontMetrics metrics(label->Widget()->font());
    QSize expected = GetParam().Expected(metrics, sizeOf);
    QSize actual = sizeOf(GetParam().Caption);
    // The width may differ by one pixel from the computed value; the height must match exactly.
    EXPECT_NEAR(actual.width(), expected.width(), 1);
    EXPECT_EQ(actual.height(), expected.height());
    // The caption is stored as given, with its markers and control characters kept.
    EXPECT_EQ(Utf8(label->Caption()), GetParam().Caption);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LabelMeasureTest,
    testing::Values(
        TMeasureCase{"EmptyIsOneBlank", "",
                     [](const QFontMetrics& m, auto sizeOf) {
                         // An empty caption still takes the width of one blank and the height of
                         // one line.
                         return QSize(m.horizontalAdvance(' '), sizeOf("a").height());
                     }},
        TMeasureCase{"AccessKeyMarkerIsNotDrawn", "a&b",
                     [](const QFontMetrics&, auto sizeOf) { return sizeOf("ab"); }},
        TMeasureCase{"DoubledAmpersandDrawsOne", "a&&b",
                     [](const QFontMetrics& m, auto sizeOf) {
                         // "&&" draws a single "&", so the text is measured as "a&b".
                         return QSize(m.horizontalAdvance("a&b"), sizeOf("a").height());
                     }},
        TMeasureCase{"TabGoesToTheNextStopOfEightAverageWidths", "a\tb",
                     [](const QFontMetrics& m, auto sizeOf) {
                         QSize b = sizeOf("b");
                         // Tab stops fall every eight average character widths. "a" is narrower
                         // than that, so "b" starts at the first stop: with an average width of
                         // 10, "b" starts at x = 80.
                         return QSize(8 * m.averageCharWidth() + b.width(), b.height());
                     }},
        TMeasureCase{"SecondTabGoesToTheSecondStop", "\t\t",
                     [](const QFontMetrics& m, auto sizeOf) {
                         // Each tab goes to the next stop, so two tabs end at the second stop (16
                         // average widths) and nothing is drawn.
                         return QSize(16 * m.averageCharWidth(), sizeOf("a").height());
                     }},
        TMeasureCase{"LineFeedStartsANewLine", "ab\ncdef",
                     [](const QFontMetrics&, auto sizeOf) {
                         QSize first = sizeOf("ab");
                         QSize second = sizeOf("cdef");
                         // The lines are stacked: the width is the wider line's and the height is
                         // the sum of both lines.
                         return QSize(std::max(first.width(), second.width()),
                                      first.height() + second.height());
                     }},
        TMeasureCase{"CarriageReturnLineFeedIsOneBreak", "cdef\r\nab",
                     [](const QFontMetrics&, auto sizeOf) { return sizeOf("cdef\nab"); }},
        TMeasureCase{"JapaneseTextMeasuresInTheLabelFont", "拡大表示",
                     [](const QFontMetrics& m, auto sizeOf) {
                         return QSize(m.horizontalAdvance(QString::fromUtf8("拡大表示")),
                                      sizeOf("a").height());
                     }}),
    [](const testing::TestParamInfo<TMeasureCase>& Info) { return std::string(Info.param.Name); });

// A label is measured when it is placed, in the font it takes from its parent,
// whether its caption came before or after.
TEST_F(EnlargedDisplayTest, ALabelIsMeasuredInTheFontOfWhereItIsPlaced) {
    // The empty caption is included so that its one-line height is checked in both orders as well.
    for (const char* caption : {"", "拡大表示"}) {
        TLabel captionedFirst(nullptr);
        captionedFirst.SetCaption(Sjis(caption));
        captionedFirst.SetParent(Form2->Panel1);
        TLabel placedFirst(nullptr);
        placedFirst.SetParent(Form2->Panel1);
        placedFirst.SetCaption(Sjis(caption));
        // Setting a longer caption and then the first one again forces a new measurement after the
        // label has been placed.
        placedFirst.SetCaption(Sjis(caption) + "x");
        placedFirst.SetCaption(Sjis(caption));

        QFontMetrics metrics(Form2->Panel1->Widget()->font());
        EXPECT_EQ(captionedFirst.Widget()->font(), Form2->Panel1->Widget()->font());
        EXPECT_EQ(captionedFirst.Widget()->size(), placedFirst.Widget()->size()) << caption;
        // The label is exactly one line of the panel's font high, even with an empty caption.
        EXPECT_EQ(captionedFirst.Height(), metrics.height()) << caption;
    }
}

TEST_F(EnlargedDisplayTest, AccessKeyUnderlinesTheCharacterAfterIt) {
    TLabel* label = Form2->Label1;
    label->SetCaption(Sjis("a"));
    // The width of "a" alone marks where the second letter begins.
    const int firstWidth = label->Width();
    label->SetCaption(Sjis("ab"));
    QImage plain = label->Widget()->grab().toImage();
    label->SetCaption(Sjis("a&b"));
    QImage marked = label->Widget()->grab().toImage();
    // "a&b" measures as "ab", so the two grabs can be compared pixel by pixel.
    ASSERT_EQ(plain.size(), marked.size());

    const int baseline = QFontMetrics(label->Widget()->font()).ascent();
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                ++differing;
                // A one-pixel slack allows for the two glyphs touching at their shared edge.
                EXPECT_GE(x, firstWidth - 1) << "only the second letter is underlined";
                EXPECT_GE(y, baseline) << "the mark lies below the baseline";
            }
    EXPECT_GT(differing, 0) << "the second letter has no underline";
}

TEST_F(EnlargedDisplayTest, ShowModalRefusesAVisibleForm) {
    Form2->SetVisible(true);
    try {
        // ShowModal refuses a form that is already visible: it throws, leaves the form visible,
        // and leaves the main window enabled.
        Form2->ShowModal();
        ADD_FAILURE() << "a visible form was shown modally";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(Utf8(E.Message()), "表示されているウィンドウをモーダルにすることはできません");
    }
    EXPECT_TRUE(Form2->Visible());
    EXPECT_TRUE(Form->Widget()->isEnabled());
    // Hides the band again so that TearDown deletes it in its usual hidden state.
    Form2->SetVisible(false);
}

TEST_F(EnlargedDisplayTest, CloseEndsTheModalLoopWithTheCancelResult) {
    TModalResult result = mrNone;
    WhileBandOpen([&] { result = Form2->ShowModal(); },
                  [&] {
                      EXPECT_FALSE(Form->Widget()->isEnabled()) << "the main window is disabled";
                      // Close called from inside the loop ends ShowModal, and the result is
                      // mrCancel.
                      Form2->Close();
                  });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(Form2->ModalResult(), mrCancel);
    EXPECT_TRUE(Form->Widget()->isEnabled());
    // After the loop the main window is re-enabled and becomes active again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
}

TEST_F(EnlargedDisplayTest, BandCoversTheScreenWidthAtTheMainWindowsTop) {
    Form->Edit1->SetText(Sjis("拡大表示"));
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      EXPECT_EQ(Utf8(Form2->Label1->Caption()), "拡大表示");
                      EXPECT_EQ(Form2->Top(), Form->Top());
                      EXPECT_EQ(Form2->Left(), 0);
                      // The band spans the whole screen from the left edge, starting at the main
                      // window's top.
                      EXPECT_EQ(Form2->Width(), Screen->Width());
                      EXPECT_EQ(Form2->Height(), 108);
                      EXPECT_EQ(Form2->Panel1->Width(), Screen->Width());
                      EXPECT_EQ(QApplication::focusWidget(), Form2->Button1->Widget())
                          << "the \"×\" button has the keyboard focus";
                      // Clicking the focused "×" button closes the band.
                      QTest::mouseClick(Form2->Button1->Widget(), Qt::LeftButton);
                  });
    // Hiding the band keeps the caption.
    EXPECT_EQ(Utf8(Form2->Label1->Caption()), "拡大表示") << "the text stays while hidden";
}

TEST_F(EnlargedDisplayTest, ResultLineOpensWithShiftF2AndAnEmptyFieldShowsNoText) {
    Form->Edit1->SetText(Sjis("元"));
    WhileBandOpen([&] { Press(Qt::Key_F2, Qt::ShiftModifier); },
                  [&] {
                      // Edit1 holds text but Edit2 is empty. An empty caption proves that Shift+F2
                      // shows the result line, and the label still measures one line high.
                      EXPECT_EQ(Utf8(Form2->Label1->Caption()), "");
                      EXPECT_GT(Form2->Label1->Height(), 0) << "one line high";
                      Form2->Close();
                  });
}

TEST_F(EnlargedDisplayTest, LineWiderThanTheScreenIsCutOffAtTheBandsEdge) {
    std::string line;
    while (line.size() + 8 <= 1024)
        line += Utf8FromAnsi(Sjis("漢字かなAｱ"));
    // The line is built in UTF-8 and converted back into the program's encoding before it goes
    // into Edit2.
    const AnsiString text = AnsiFromUtf8(line);
    Form->Edit2->SetText(text);
    // The menu handler is called directly with a null sender; it opens the band on Edit2.
    WhileBandOpen([&] { Form->N12Click(nullptr); },
                  [&] {
                      QWidget* label = Form2->Label1->Widget();
                      EXPECT_GT(label->width(), Screen->Width()) << "measured whole, not wrapped";
                      EXPECT_LT(label->height(), 2 * 96) << "one line high";
                      EXPECT_EQ(Form2->Width(), Screen->Width()) << "the band does not grow";
                      // The label reaches past the band, so its visible part is cut at the band's
                      // right edge, column Screen->Width() - 1.
                      QRect shown = label->visibleRegion().boundingRect();
                      EXPECT_EQ(label->mapTo(Form2->Widget(), shown.topRight()).x(),
                                Screen->Width() - 1);
                      Form2->Close();
                  });
    // The caption keeps the whole line, not just the part shown.
    EXPECT_EQ(Form2->Label1->Caption(), text);
}

struct TBandKey {
    const char* Name;
    Qt::Key Key;
    bool Closes;
};

void PrintTo(const TBandKey& Key, std::ostream* Out) {
    *Out << Key.Name;
}

class BandKeyTest : public EnlargedDisplayTest, public testing::WithParamInterface<TBandKey> {};

TEST_P(BandKeyTest, EnterAndSpaceCloseTheBandEscapeDoesNothing) {
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      // The key goes to whichever widget has the focus. processEvents lets its
                      // handling finish before the result is read.
                      QTest::keyClick(QApplication::focusWidget(), GetParam().Key);
                      QApplication::processEvents();
                      // A modal result other than mrNone means the loop is ending. Escape leaves
                      // mrNone and the band visible, so the test closes the band itself.
                      EXPECT_EQ(Form2->ModalResult() != mrNone, GetParam().Closes);
                      if (!GetParam().Closes) {
                          EXPECT_TRUE(Form2->Visible());
                          Form2->Close();
                      }
                  });
}

INSTANTIATE_TEST_SUITE_P(Keys, BandKeyTest,
                         testing::Values(TBandKey{"Enter", Qt::Key_Return, true},
                                         TBandKey{"Space", Qt::Key_Space, true},
                                         TBandKey{"Escape", Qt::Key_Escape, false}),
                         [](const testing::TestParamInfo<TBandKey>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST_F(EnlargedDisplayTest, MainWindowTakesNoInputWhileTheBandIsOpen) {
    Form->Edit2->SetText(Sjis("結果"));
    Form->Edit2->SetFocus();
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      EXPECT_FALSE(Form->Widget()->isEnabled());
                      const std::pair<Qt::Key, Qt::KeyboardModifiers> shortcuts[] = {
                          {Qt::Key_F1, Qt::ShiftModifier},   // the band again
                          {Qt::Key_F2, Qt::ShiftModifier},   // the band again
                          {Qt::Key_Q, Qt::ControlModifier},  // minimize
                          {Qt::Key_End, Qt::ControlModifier} // quit
                      };
                      // Each shortcut is sent both to the main window and to its edit field.
                      for (QWidget* target : {Form->Widget(), Form->Edit2->Widget()})
                          for (auto [key, modifiers] : shortcuts)
                              QTest::keyClick(target, key, modifiers);
                      QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(5, 5),
                                                    QPoint(5, 5));
                      QApplication::sendEvent(Form->Edit1->Widget(), &menuRequest);
                      QApplication::processEvents();
                      // None of the shortcuts or the menu request took effect: the program did not
                      // quit or minimize, no pop-up or error box appeared, and the band is still
                      // up.
                      EXPECT_FALSE(Application->Terminated());
                      EXPECT_FALSE(Application->Minimized());
                      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no pop-up menu";
                      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no error box";
                      EXPECT_TRUE(Form2->Visible());

                      // Activating the main window activates the band instead.
                      Form->Widget()->activateWindow();
                      // Activating the main window hands activation to the band. Enter then goes
                      // to the band's focused button and closes it.
                      EXPECT_TRUE(QTest::qWaitFor([] { return Form2->Active(); }));
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                  });
    EXPECT_TRUE(Form->Widget()->isEnabled());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    // After the band closes, the focus and text of the result field are as they were before it
    // opened.
    EXPECT_TRUE(HasFocus(Form->Edit2)) << "the focus is back where it was";
    EXPECT_EQ(Utf8(Form->Edit2->Text()), "結果");
}

// The window manager's close (its button, Alt+F4, its menu, another
// program's request) reaches the disabled main window as a close event.
TEST_F(EnlargedDisplayTest, AClosePutToTheMainWindowWhileTheBandIsOpenDoesNothing) {
    Form->Edit1->SetText("abc");
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      // Closing through the window handle delivers the same close event as the
                      // window manager's close.
                      Form->Widget()->windowHandle()->close();
                      QApplication::processEvents();
                      // The main window ignores the close while the band is open: the program does
                      // not quit and neither window hides.
                      EXPECT_FALSE(Application->Terminated());
                      EXPECT_TRUE(Form2->Visible());
                      EXPECT_TRUE(Form->Widget()->isVisible());
                      Form2->Close();
                  });
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Form->Edit1->Text(), "abc");
}

TEST_F(EnlargedDisplayTest, ClosingTheBandTakesOneLoweringOffTheCount) {
    // A minimize that the tray undid leaves one lowering counted.
    Application->NormalizeTopMosts();
    // Closing the band lowers the count by one, from 1 to 0.
    WhileBandOpen([&] { OpenSourceLine(); }, [&] { Form2->Close(); });

    // With the count back at zero, the next lowering moves the visible band.
    Form2->SetVisible(true);
    // 0 → 1: the visible band is lowered.
    Application->NormalizeTopMosts();
    EXPECT_TRUE(Form2->TopMostSuspended());
    // The count goes 1 → 2 → 1. One lowering is still counted, so the band stays lowered.
    Application->NormalizeTopMosts();
    Application->RestoreTopMosts();
    EXPECT_TRUE(Form2->TopMostSuspended()) << "one lowering still counted";
    // 1 → 0: only now is the band restored.
    Application->RestoreTopMosts();
    EXPECT_FALSE(Form2->TopMostSuspended());
    Application->RestoreTopMosts();
    EXPECT_FALSE(Form2->TopMostSuspended()) << "at zero, restoring does nothing";
    Form2->SetVisible(false);
}

struct TPress {
    const char* Name;
    // Found with FindComponent and cast to TControl.
    const char* Control; // a control of the band, by name
    QPoint At;           // in the control
    Qt::MouseButton Button;
    bool Moves;
};

void PrintTo(const TPress& Press, std::ostream* Out) {
    *Out << Press.Name;
}

class BandDragTest : public EnlargedDisplayTest, public testing::WithParamInterface<TPress> {};

// Offscreen has no window manager to move the band: it follows the mouse itself.
TEST_P(BandDragTest, OnlyALeftPressOffTheButtonDragsTheBand) {
    Form->Edit1->SetText(Sjis("文字"));
    const QPoint offset(40, 25);
    WhileBandOpen(
        [&] { OpenSourceLine(); },
        [&] {
            // A failed ASSERT returns only from this lambda. The band then stays open until the
            // watchdog closes it.
            auto* control = dynamic_cast<TControl*>(Form2->FindComponent(GetParam().Control));
            ASSERT_NE(control, nullptr);
            const QPoint start = Form2->Widget()->pos();
            const QPoint pressed = control->Widget()->mapToGlobal(GetParam().At);
            MouseAt(QTest::MousePress, pressed, GetParam().Button);
            MouseAt(QTest::MouseMove, pressed + QPoint(1, 1));
            MouseAt(QTest::MouseMove, pressed + QPoint(1, 1) + offset);
            MouseAt(QTest::MouseRelease, pressed + QPoint(1, 1) + offset, GetParam().Button);
            // The mouse travels offset + (1, 1) in all, yet the band is expected to move by offset
            // only: the first one-pixel step starts the drag without moving it.
            QPoint expected = GetParam().Moves ? start + offset : start;
            EXPECT_EQ(Form2->Widget()->pos(), expected);
            // A left click on the "×" button has already closed the band, so only the other cases
            // close it here.
            if (Form2->ModalResult() == mrNone)
                Form2->Close();
        });
    // Opened again, the band is back at the main window's top and the left edge.
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      // Each opening places the band again, which undoes the drag.
                      EXPECT_EQ(Form2->Top(), Form->Top());
                      EXPECT_EQ(Form2->Left(), 0);
                      Form2->Close();
                  });
}

// Only left presses on the label or the panel move the band; a left press on the button, and right
// or middle presses, do not.
INSTANTIATE_TEST_SUITE_P(
    Presses, BandDragTest,
    testing::Values(
        TPress{"LeftOnTheText", "Label1", QPoint(10, 12), Qt::LeftButton, true},
        TPress{"LeftOnTheBackground", "Panel1", QPoint(12, 60), Qt::LeftButton, true},
        TPress{"LeftOnTheCloseButton", "Button1", QPoint(10, 12), Qt::LeftButton, false},
        TPress{"RightOnTheText", "Label1", QPoint(10, 12), Qt::RightButton, false},
        TPress{"MiddleOnTheBackground", "Panel1", QPoint(12, 60), Qt::MiddleButton, false}),
    [](const testing::TestParamInfo<TPress>& Info) { return std::string(Info.param.Name); });

TEST_F(EnlargedDisplayTest, BandReachesBelowTheScreenUnderALowMainWindow) {
    Form->SetTop(Screen->Height() - 50);
    WhileBandOpen([&] { OpenSourceLine(); },
                  [&] {
                      // The band's top follows the main window's top even near the bottom of the
                      // screen. With the window 50 pixels from the bottom, the 108-pixel band
                      // reaches 58 pixels below the screen.
                      EXPECT_EQ(Form2->Top(), Screen->Height() - 50);
                      EXPECT_GT(Form2->Top() + Form2->Height(), Screen->Height());
                      Form2->Close();
                  });
}

} // namespace
