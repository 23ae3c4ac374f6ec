/*
 * Checks that the desktop tray copes with calls from two threads. Each fixture installs a
 * TDesktopTray whose test hosts report an XEmbed tray. The GUI thread and a worker then drive it
 * through Shell_NotifyIconA. A worker's call returns its verdict at once, but its change reaches
 * the shown icon only when the GUI thread processes events. The tests therefore pump the Qt event
 * loop and then read Shown. The last test checks that TThreadWake runs its callback on the GUI
 * thread over both of its channels.
 */
#include "../ui/gui_test_environment.h"
#include "tray_test_hosts.h"

#include "tray/shell_api.h"
#include "tray/thread_wake.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

// Run under ThreadSanitizer: calls from a worker while the GUI thread adds,
// deletes and shows, through Shell_NotifyIconA and the desktop's tray.
namespace {

// Registered at namespace scope, so gtest sets up the GUI environment before any test in this file
// runs.
const auto* const Gui = testing::AddGlobalTestEnvironment(new TGuiTestEnvironment);

// The first test cycles over IDs 1 to IconCount; its 400 GUI rounds visit each ID 100 times.
constexpr UINT IconCount = 4;

class DesktopTrayThreadsTest : public testing::Test {
protected:
    DesktopTrayThreadsTest() {
        auto tray = std::make_unique<TDesktopTray>(std::make_unique<TTestTrayHosts>(XEmbedTray));
        // Taken before the move, since SetNotificationArea takes ownership and FTray must stay
        // usable until the destructor clears the area.
        FTray = tray.get();
        SetNotificationArea(std::move(tray));
    }
    // The destructor body runs before members are destroyed, so the tray goes before FWindow,
    // whose address every record names as its window.
    ~DesktopTrayThreadsTest() override { SetNotificationArea(nullptr); }

    // Makes a fresh 16x16 picture of Colour and a record for (FWindow, ID), and returns
    // Shell_NotifyIconA's verdict; the picture handle lives only until Call returns.
    bool Call(std::uint32_t Message, UINT ID, QColor Colour, const std::string& Tip) {
        auto picture = MakePicture(Colour);
        NOTIFYICONDATAA data = Record(&FWindow, ID, picture.get(), Tip);
        return Shell_NotifyIconA(Message, &data);
    }

    // Lets the GUI thread take the worker's wakes until the icon shows Tip.
    bool WaitForTip(UINT ID, const QString& Tip) {
        QElapsedTimer clock;
        clock.start();
        // Gives up after 10 seconds; each processEvents pass runs for at most 50 ms before the tip
        // is checked again.
        while (clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            auto shown = FTray->Shown(&FWindow, ID);
            if (shown && shown->Tip == Tip)
                return true;
        }
        return false;
    }

    TQuietWindow FWindow;
    TDesktopTray* FTray;
};

// The GUI thread adds an ID and, when the add fails because the ID is already there, deletes it;
// that delete must succeed. For ID 1, i=0 adds, i=4 deletes and i=8 adds again, while the worker
// keeps modifying all four IDs.
TEST_F(DesktopTrayThreadsTest, AWorkerModifiesWhileTheGuiThreadAddsAndDeletes) {
    std::atomic<bool> stop = false;
    std::jthread worker([&] {
        // Odd rounds are red and even rounds blue, and the tip carries the round number, so each
        // modify differs from the one before.
        for (int round = 0; !stop; ++round)
            for (UINT id = 1; id <= IconCount; ++id)
                Call(NIM_MODIFY, id, round % 2 ? Qt::red : Qt::blue,
                     "worker " + std::to_string(round));
    });
    for (int i = 0; i < 400; ++i) {
        UINT id = 1 + i % IconCount;
        if (!Call(NIM_ADD, id, Qt::green, "gui")) {
            EXPECT_TRUE(Call(NIM_DELETE, id, Qt::green, ""));
        }
        // Lets queued worker updates land between the GUI's adds and deletes, so the two
        // interleave.
        QCoreApplication::processEvents();
    }
    stop = true;
    worker.join();
    // Whatever the worker left queued: a registered icon ends with the GUI's
    // last word, a deleted one is not brought back.
    for (UINT id = 1; id <= IconCount; ++id) {
        // NIM_MODIFY is expected to succeed only for an ID that is still registered, and that
        // tells the test whether the icon should be shown.
        bool registered = Call(NIM_MODIFY, id, Qt::yellow, "last");
        // Drains anything the worker left queued, so a stale update would show before Shown is
        // read.
        QCoreApplication::processEvents();
        auto shown = FTray->Shown(&FWindow, id);
        EXPECT_EQ(shown.has_value(), registered) << "icon " << id;
        if (shown) {
            EXPECT_EQ(shown->Tip, "last");
        }
    }
}

// The worker's modify is accepted on the worker thread, but its tip and blue picture appear only
// after WaitForTip lets the GUI thread take the wake.
TEST_F(DesktopTrayThreadsTest, AWorkersModifyReachesTheTrayIconOnTheGuiThread) {
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "gui"));
    bool accepted = false;
    std::thread([&] { accepted = Call(NIM_MODIFY, 1, Qt::blue, "from the worker"); }).join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(WaitForTip(1, "from the worker"));
    // Pixel (8,8) is the centre of the 16x16 picture Call makes.
    EXPECT_EQ(FTray->Shown(&FWindow, 1)->Picture.pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(DesktopTrayThreadsTest, NothingReachesTheTrayAfterADelete) {
    ASSERT_TRUE(Call(NIM_ADD, 1, Qt::red, "gui"));
    std::atomic<bool> deleted = false;
    std::atomic<int> acceptedAfterDelete = 0;
    std::jthread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            // The flag is read before the call, so a success counted here belongs to a call that
            // began after NIM_DELETE had returned.
            bool wasDeleted = deleted;
            if (Call(NIM_MODIFY, 1, Qt::blue, "worker") && wasDeleted)
                ++acceptedAfterDelete;
        }
    });
    // One pass before the delete lets some worker modifies reach the icon while it still exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Call(NIM_DELETE, 1, Qt::red, ""));
    deleted = true;
    worker.join();
    // Drains wakes queued before the delete; none of them may bring the icon back.
    QCoreApplication::processEvents();
    EXPECT_EQ(acceptedAfterDelete, 0);
    EXPECT_FALSE(FTray->Shown(&FWindow, 1));
}

// Where no eventfd can be had, a wake goes through a queued call: an update
// from a worker still reaches the GUI thread.
TEST(ThreadWakeTest, AWorkersWakeRunsOnTheGuiThreadThroughEitherChannel) {
    // Each channel gets its own TThreadWake, counter and flag, so a wake from one channel cannot
    // satisfy the other's check.
    for (auto channel : {TThreadWake::TChannel::EventFd, TThreadWake::TChannel::QueuedCall}) {
        const auto gui = std::this_thread::get_id();
        std::atomic<int> woken = 0;
        std::atomic<bool> onGui = true;
        TThreadWake wake(
            [&] {
                // Once a run happens off the GUI thread, onGui stays false for the rest of that
                // channel's check.
                onGui = onGui && std::this_thread::get_id() == gui;
                ++woken;
            },
            channel);
        EXPECT_EQ(wake.Channel(), channel);
        // The waking thread is joined before any pumping, so the callback can only count as on-GUI
        // if it runs from the event loop below.
        std::jthread([&] { wake.Wake(); }).join();
        QElapsedTimer clock;
        clock.start();
        // Waits up to 5 seconds in 20 ms slices for the first run.
        while (woken == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GE(woken, 1);
        EXPECT_TRUE(onGui);
    }
}

} // namespace
