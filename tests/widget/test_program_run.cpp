#include "main_form_fixture.h"

namespace {

// The exit status of a run: 1 when creating the windows fails, with the
// failure shown in an error box; 0 after a normal quit.
class ProgramRunTest : public MainFormTest {};

TEST_F(ProgramRunTest, FailingCreationShowsTheErrorAndEndsWithStatusOne) {
    int status = -1;
    auto [caption, text] = CloseMessageBoxAfter(
        [&] { status = Application->Run([] { throw EOutOfMemory(Sjis("登録できません。")); }); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(caption, "Velnor");
    EXPECT_EQ(text, QString::fromUtf8("登録できません。"));
    EXPECT_EQ(Icon, QMessageBox::Critical);
}

TEST_F(ProgramRunTest, QuitAfterCreationEndsWithStatusZero) {
    QTimer::singleShot(0, [&] { Form->QuitMe->Click(); });
    EXPECT_EQ(Application->Run([] {}), 0);
}

} // namespace
