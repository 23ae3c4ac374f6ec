/*
 * Tests the animator, which sends frames from AnimateIcons through its own thread while the main
 * thread keeps sending its own modifies. AnimateTest prepares a still picture tagged 1, three
 * frames tagged 10 to 12 and a rate of 100. Frames are told apart from other calls as modifies not
 * made from the main thread. Tests wait for them with WaitUntil or HandleEventsFor instead of
 * fixed sleeps. They cover start conditions, timing, single step, hidden icons, changes to the
 * list, refusals, and ending the animator on destruction.
 */
#include "tray_test_support.h"

#include "tray_icon/tray_icon.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

namespace {

constexpr int StillTag = 1;
constexpr int FirstFrameTag = 10; // frames 0, 1, 2 are 10, 11, 12
// An hour in milliseconds, so no second frame can arrive while a test runs.
constexpr int Forever = 3600 * 1000;

class AnimateTest : public TrayTest {
protected:
    // Everything is ready before Show; 100 is the lowest rate the icon stores.
    void SetUp() override {
        TrayTest::SetUp();
        Frames = new TImageList(Form.get());
        AddTaggedFrames(*Frames, 3, FirstFrameTag);
        Icon = new TTrayIcon(Form.get());
        TIcon picture;
        SetTaggedPicture(picture, StillTag);
        Icon->SetIcon(&picture);
        Icon->SetAnimateIcons(Frames);
        Icon->SetAnimateRate(100);
    }

    void Show() {
        Icon->SetVisible(true);
        // Drops the add, so FramesSent counts only animation traffic.
        Area->Clear();
    }

    // The frames the animator has sent, by tag.
    std::vector<TAreaCall> FramesSent() const {
        // Only modifies from the animator thread count as frames; the main thread's own modifies
        // are left out.
        std::vector<TAreaCall> frames;
        for (const TAreaCall& call : Area->Calls())
            if (call.Message == NIM_MODIFY && !call.FromMainThread)
                frames.push_back(call);
        return frames;
    }
    std::vector<int> FrameTags() const {
        std::vector<int> tags;
        for (const TAreaCall& call : FramesSent())
            tags.push_back(call.Picture);
        return tags;
    }
    bool WaitForFrames(size_t Count) {
        return WaitUntil([&] { return FramesSent().size() >= Count; });
    }

    TImageList* Frames = nullptr;
    TTrayIcon* Icon = nullptr;
};

// With no list, or an empty one, StartAnimation does not start, so a later SetAnimateIcons still
// takes effect. A start with frames then sends one.
TEST_F(AnimateTest, NoImagesNoAnimation) {
    Show();
    Icon->SetAnimateIcons(nullptr);
    Icon->StartAnimation(false);
    auto* empty = new TImageList(Form.get());
    Icon->SetAnimateIcons(empty);
    Icon->StartAnimation(false);
    // Not started: AnimateIcons can still change.
    Icon->SetAnimateIcons(Frames);
    EXPECT_EQ(Icon->AnimateIcons(), Frames);
    HandleEventsFor(300);
    EXPECT_THAT(Area->Calls(), IsEmpty());

    Icon->StartAnimation(false);
    EXPECT_TRUE(WaitForFrames(1));
}

// Frames cycle 10, 11, 12 from the first, with at least 100 ms between them, and each frame
// repeats the icon's flags, default tip and ID 1.
TEST_F(AnimateTest, FramesInTurnTheFirstAtOnce) {
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(7));
    std::vector<TAreaCall> frames = FramesSent();
    std::vector<int> tags;
    for (size_t i = 0; i < 7; ++i)
        tags.push_back(frames[i].Picture);
    EXPECT_THAT(tags, ElementsAre(10, 11, 12, 10, 11, 12, 10));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].When - frames[i - 1].When, 100ms) << "pause " << i;
    for (const TAreaCall& frame : frames) {
        EXPECT_EQ(frame.Flags, 7u);
        EXPECT_EQ(frame.Tip, "TipHelp");
        EXPECT_EQ(frame.ID, 1u);
    }
}

// Even with an hour's pause, frame 10 arrives, so the first frame is sent before any pause.
TEST_F(AnimateTest, TheFirstFrameComesBeforeAnyPause) {
    Show();
    Icon->SetAnimateRate(Forever);
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(1));
    EXPECT_THAT(FrameTags(), ElementsAre(10));
}

// The pause already running may still last 100 ms, so only the gap after the next frame must reach
// 400 ms.
TEST_F(AnimateTest, ANewRateAppliesFromTheNextPause) {
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(2));
    Icon->SetAnimateRate(400);
    size_t changedAt = FramesSent().size();
    ASSERT_TRUE(WaitForFrames(changedAt + 2));
    std::vector<TAreaCall> frames = FramesSent();
    EXPECT_GE(frames[changedAt + 1].When - frames[changedAt].When, 400ms);
}

// Once running, a second start with single step and a new image list are both ignored, so only
// tags 10 to 12 appear.
TEST_F(AnimateTest, ASecondStartAndANewImageListChangeNothing) {
    Show();
    Icon->StartAnimation(false);
    Icon->StartAnimation(true); // not single step now
    auto* other = new TImageList(Form.get());
    AddTaggedFrames(*other, 2, 50);
    Icon->SetAnimateIcons(other);
    EXPECT_EQ(Icon->AnimateIcons(), Frames);
    ASSERT_TRUE(WaitForFrames(4));
    EXPECT_THAT(FrameTags(), Each(testing::AllOf(testing::Ge(10), testing::Le(12))));
}

// While hidden, the animator steps without calls; the add then carries whichever frame is current,
// not the still picture tagged 1.
TEST_F(AnimateTest, AHiddenIconStepsSilentlyAndIsAddedWithTheCurrentFrame) {
    Icon->StartAnimation(false);
    HandleEventsFor(350);
    EXPECT_THAT(Area->Calls(), IsEmpty());

    Icon->SetVisible(true);
    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    EXPECT_GE(calls[0].Picture, 10);
    EXPECT_LE(calls[0].Picture, 12);
    EXPECT_TRUE(WaitForFrames(2));
}

// Single step sends frame 10 once and keeps it, and a later StartAnimation(false) does not restart
// the animation.
TEST_F(AnimateTest, SingleStepShowsFrameZeroAndKeepsIt) {
    Show();
    Icon->StartAnimation(true);
    ASSERT_TRUE(WaitForFrames(1));
    HandleEventsFor(400); // four rates: a running animation would have moved on
    EXPECT_THAT(FrameTags(), ElementsAre(10));

    // The main thread's own calls send the kept frame, not the still icon.
    Icon->SetTipHelp("changed");
    EXPECT_EQ(Area->Calls().back().Picture, 10);
    EXPECT_TRUE(Area->Calls().back().FromMainThread);
    Icon->StartAnimation(false);
    HandleEventsFor(300);
    EXPECT_THAT(FrameTags(), ElementsAre(10));
}

// Refused modifies are still recorded, and three arriving shows the animator carries on after a
// refusal.
TEST_F(AnimateTest, ARefusedModifyDoesNotStopTheAnimation) {
    Show();
    Area->Refuse(NIM_MODIFY);
    Icon->StartAnimation(false);
    EXPECT_TRUE(WaitForFrames(3));
}

// The animator is ended before the delete, which the main thread sends with the still picture. No
// frame follows in the next 300 ms.
TEST_F(AnimateTest, DestructionEndsTheAnimatorThenDeletesThenReleases) {
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(2));
    delete Icon;

    std::vector<TAreaCall> calls = Area->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Message, NIM_DELETE);
    EXPECT_TRUE(calls.back().FromMainThread);
    EXPECT_EQ(calls.back().Picture, StillTag);
    HandleEventsFor(300);
    EXPECT_EQ(Area->Calls().size(), calls.size()) << "a frame after the delete";
}

struct EndCase {
    const char* Name;
    bool SingleStep;
};

void PrintTo(const EndCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class AnimatorEndTest : public AnimateTest, public testing::WithParamInterface<EndCase> {};

// A pause of an hour would hold the destruction up for that long.
TEST_P(AnimatorEndTest, DestructionDoesNotWaitForThePause) {
    // Whether pausing or parked after a single step, destruction ends within the 60 s bound, and
    // only the one frame and the delete reach the area.
    Show();
    Icon->SetAnimateRate(Forever);
    Icon->StartAnimation(GetParam().SingleStep);
    ASSERT_TRUE(WaitForFrames(1));
    auto start = std::chrono::steady_clock::now();
    delete Icon;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_THAT(Area->Messages(), ElementsAre("modify", "delete"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatorEndTest,
                         testing::Values(EndCase{"WhilePausing", false},
                                         EndCase{"WhileParked", true}),
                         [](const testing::TestParamInfo<EndCase>& Info) {
                             return Info.param.Name;
                         });

TEST_F(AnimateTest, AnEmptiedListGivesEmptyFrames) {
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(2));
    // The animator reads the live list: once it is empty, later frames carry no picture (tag 0,
    // width 0).
    Frames->Clear();
    size_t cleared = FramesSent().size();
    ASSERT_TRUE(WaitForFrames(cleared + 2));
    EXPECT_EQ(FramesSent().back().Picture, 0);
    EXPECT_EQ(FramesSent().back().PictureWidth, 0);
}

TEST_F(AnimateTest, AShrunkListStartsAgainAtFrameZero) {
    Show();
    Icon->StartAnimation(false);
    // Frame 1 is being shown: the next index, 2, is gone by the next pass.
    ASSERT_TRUE(WaitUntil([this] { return FrameTags().size() >= 2; }));
    // Frame 2 is removed before frame 1, so frame 0 is the only one left. The frame right after
    // the shrink may still be old, so only the frames after it must all be 10.
    Frames->Delete(2);
    Frames->Delete(1);
    size_t shrunk = FramesSent().size();
    ASSERT_TRUE(WaitForFrames(shrunk + 3));
    std::vector<int> tags = FrameTags();
    EXPECT_THAT(std::vector<int>(tags.begin() + static_cast<long>(shrunk) + 1, tags.end()),
                Each(10));
}

TEST_F(AnimateTest, TheFramesOutliveADestroyedImageList) {
    // Owned elsewhere, as a form's teardown may free the list before the icon.
    TForm elsewhere(Application);
    auto* list = new TImageList(&elsewhere);
    AddTaggedFrames(*list, 2, 20);
    Icon->SetAnimateIcons(list);
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(1));
    // The property clears, but the frames 20 and 21 the animator already holds keep cycling.
    delete list;
    EXPECT_EQ(Icon->AnimateIcons(), nullptr);
    size_t gone = FramesSent().size();
    ASSERT_TRUE(WaitForFrames(gone + 3));
    EXPECT_THAT(FrameTags(), Contains(21));
    EXPECT_THAT(FrameTags(), Each(testing::AllOf(testing::Ge(20), testing::Le(21))));
}

// The main thread's modifies and the animator's frames never mix within one
// call: each call carries one consistent record.
TEST_F(AnimateTest, MainThreadChangesWhileFramesGoOut) {
    Show();
    Icon->StartAnimation(false);
    ASSERT_TRUE(WaitForFrames(1)); // before it, the frame icon holds no picture
    auto until = std::chrono::steady_clock::now() + 600ms;
    // For 600 ms, alternates the tip between "odd" and empty and the picture between tags 2 and 3.
    // Every recorded call must have flags that match its own tip and a frame tag, never 2 or 3.
    // "TipHelp" covers frames sent before the first change.
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        Icon->SetTipHelp(i % 2 ? "odd" : "");
        TIcon picture;
        SetTaggedPicture(picture, 2 + i % 2);
        Icon->SetIcon(&picture);
        HandleEventsFor(5);
    }
    ASSERT_TRUE(WaitForFrames(3));
    for (const TAreaCall& call : Area->Calls()) {
        EXPECT_EQ(call.Flags, call.Tip.empty() ? 3u : 7u) << call.Tip;
        EXPECT_THAT(call.Tip, testing::AnyOf("odd", "", "TipHelp"));
        EXPECT_GE(call.Picture, 10);
        EXPECT_LE(call.Picture, 12);
    }
}

} // namespace
