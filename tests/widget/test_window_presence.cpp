#include "main_form_fixture.h"

#include <QMessageBox>
#include <QWidget>

// The application's own window as the state the window presence relies on:
// minimized, every window of the program is off the screen while the forms
// keep Visible; restored, they come back where they were.
class WindowPresenceTest : public MainFormTest {
protected:
    void TearDown() override {
        ShowWindow(Application->Handle(), SW_RESTORE);
        Application->OnMinimize = {};
        Application->OnRestore = {};
        MainFormTest::TearDown();
    }
};

TEST_F(WindowPresenceTest, CtrlQWithdrawsTheWindowAndATrayPressBringsItBackAsItWas) {
    Type("abc");
    const QRect place = Form->Widget()->geometry();
    int minimizes = 0;
    Application->OnMinimize = [&](TObject* Sender) {
        ++minimizes;
        Form->FormResize(Sender);
    };

    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(Application->Minimized());
    EXPECT_FALSE(Form->Widget()->isVisible());
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(minimizes, 1);
    Application->Minimize();
    EXPECT_EQ(minimizes, 1) << "a second minimize changes nothing";

    for (TMouseButton button :
         {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle}) {
        Application->Minimize();
        Form->TrayIconMouseDown(Form->TrayIcon, button, 0, 0, 0);
        EXPECT_FALSE(Application->Minimized());
        EXPECT_TRUE(Form->Widget()->isVisible());
        EXPECT_EQ(Form->Widget()->geometry(), place);
        EXPECT_EQ(Form->Edit1->Text(), "abc");
    }
}

TEST_F(WindowPresenceTest, TheRestoreCommandBringsTheWindowsBackThenRunsOnRestore) {
    Application->Minimize();
    bool shownWhenRestored = false;
    Application->OnRestore = [&](TObject*) { shownWhenRestored = Form->Widget()->isVisible(); };
    Application->Restore();
    EXPECT_FALSE(Application->Minimized());
    EXPECT_TRUE(shownWhenRestored);
}

TEST_F(WindowPresenceTest, MinimizeTakesOtherStayOnTopFormsOutOfTheTopLayerUntilRestored) {
    // Minimizes earlier in this process left lowerings counted: the tray's
    // way back takes none off. Bring the count to zero first.
    for (int i = 0; i < 16; ++i)
        Application->RestoreTopMosts();
    TForm other(Application);
    other.SetFormStyle(TFormStyle::fsStayOnTop);
    other.SetVisible(true);
    Application->Minimize();
    EXPECT_FALSE(other.Widget()->isVisible());
    EXPECT_TRUE(other.TopMostSuspended());
    // Once more lowered by hand: only the matching last RestoreTopMosts counts.
    Application->NormalizeTopMosts();
    Application->Restore();
    EXPECT_TRUE(other.Widget()->isVisible());
    EXPECT_TRUE(other.TopMostSuspended());
    Application->RestoreTopMosts();
    EXPECT_FALSE(other.TopMostSuspended());
    Application->RestoreTopMosts(); // at zero: nothing
    EXPECT_FALSE(other.TopMostSuspended());
    EXPECT_EQ(other.FormStyle(), TFormStyle::fsStayOnTop);
}

// Minimizing takes the about box off the screen with the main window; the
// tray brings both back, the box still modal and the one taking the keys.
TEST_F(WindowPresenceTest, MinimizingWithTheAboutBoxOpenBringsTheBoxBackModal) {
    Form->Edit1->SetText("abc");
    QPointer<QMessageBox> shown;
    bool opened = false;
    bool hiddenWhileMinimized = false;
    bool backModalAndActive = false;
    // Called on each look at the open box: the first minimizes and restores,
    // the next finds the same box open again and answers it.
    CloseMessageBoxAfter(
        [&] { Press(Qt::Key_F1); },
        [&](QMessageBox* Box) {
            if (!shown) {
                shown = Box;
                opened = true;
                Application->Minimize();
                QApplication::processEvents();
                hiddenWhileMinimized = !Box->isVisible() && Application->Minimized();
                Form->TrayIconMouseDown(Form->TrayIcon, TMouseButton::mbLeft, 0, 0, 0);
                return;
            }
            backModalAndActive = Box == shown && Box->isVisible() &&
                                 QTest::qWaitFor([&] { return shown && shown->isActiveWindow(); });
            if (shown)
                shown->accept();
        });
    EXPECT_TRUE(opened) << "the about box opened";
    EXPECT_TRUE(hiddenWhileMinimized);
    EXPECT_TRUE(backModalAndActive);
    EXPECT_TRUE(Form->Widget()->isVisible());
    EXPECT_EQ(Form->Edit1->Text(), "abc");
}
