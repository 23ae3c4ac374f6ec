/*
 * Tests that an Exception keeps its message as CP932 while what() gives UTF-8. It also tests that
 * Dispatch runs an action and returns true when the action completes and false when it throws. A
 * throw is passed to the handler installed by SetExceptionHandler or, when none is installed,
 * written to stderr. Any kind of throw is reported, and anything that is not an exception gets a
 * fixed message.
 */
#include "base/dispatch.h"
#include "text/code_page.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

TEST(Exception, MessageStaysCp932AndWhatIsUtf8) {
    const Exception e(AnsiFromUtf8("タスクトレイにアイコンを登録できません。"));
    EXPECT_EQ(e.Message(), AnsiFromUtf8("タスクトレイにアイコンを登録できません。"));
    EXPECT_EQ(std::string(e.what()), "タスクトレイにアイコンを登録できません。");
    // Seen through std::exception, a layout error still converts its CP932 part to UTF-8 in
    // what(), while the ASCII file and line prefix passes through unchanged.
    const std::exception& asStd = ELayoutError("a.layout:3: " + AnsiFromUtf8("表"));
    EXPECT_EQ(std::string(asStd.what()), "a.layout:3: 表");
}

// Records what reaches the application's handler.
class DispatchTest : public testing::Test {
protected:
    void SetUp() override {
        // The handler keeps the latest message and whether it was an EOutOfMemory, so each check
        // can look at both after every Dispatch.
        SetExceptionHandler([this](const Exception& E) {
            Reported = E.Message();
            ReportedOutOfMemory = dynamic_cast<const EOutOfMemory*>(&E) != nullptr;
        });
    }
    // Clearing the handler stops the lambda, which captures this, from outliving the fixture.
    void TearDown() override { SetExceptionHandler({}); }

    std::optional<AnsiString> Reported;
    bool ReportedOutOfMemory = false;
};

TEST_F(DispatchTest, ASucceedingActionReportsNothing) {
    bool ran = false;
    EXPECT_TRUE(Dispatch([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Reported);
}

TEST_F(DispatchTest, EveryKindOfThrowReachesTheHandler) {
    EXPECT_FALSE(Dispatch([] { throw EClipboardException(AnsiFromUtf8("クリップボード")); }));
    EXPECT_EQ(Reported, AnsiFromUtf8("クリップボード"));

    EXPECT_FALSE(Dispatch([] { throw std::runtime_error("走れない"); }));
    EXPECT_EQ(Reported, AnsiFromUtf8("走れない"));

    EXPECT_FALSE(Dispatch([] { throw std::bad_alloc(); }));
    EXPECT_EQ(Reported, AnsiFromUtf8("メモリが不足しています"));
    EXPECT_TRUE(ReportedOutOfMemory);

    // Resetting makes sure the next report comes from this Dispatch and is not the one left over
    // from bad_alloc.
    Reported.reset();
    EXPECT_FALSE(Dispatch([] { throw 42; }));
    EXPECT_EQ(Reported, AnsiFromUtf8("不明な例外が発生しました"));
    EXPECT_FALSE(ReportedOutOfMemory);
}

TEST(DispatchWithoutHandler, WritesTheMessageToStderrAsUtf8) {
    // With no handler, each failure becomes one UTF-8 line on stderr ending in a newline, in the
    // order the failures happened.
    SetExceptionHandler({});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Dispatch([] { throw EInvalidOperation(AnsiFromUtf8("無効な操作")); }));
    EXPECT_FALSE(Dispatch([] { throw 'x'; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "無効な操作\n不明な例外が発生しました\n");
}

} // namespace
