/*
 * Runs one tray icon's animation thread. Each turn fills the icon's record with the next frame
 * under FNotifyLock, sends a modify outside it, then pauses or, in single-step mode, suspends.
 */
#include "tray_icon/tray_icon_animate.h"

#include "tray_icon/tray_icon.h"
#include "ui/icons.h"
#include "ui/img_list.h"

TTrayIconAnimate::TTrayIconAnimate(TTrayIcon* ATrayIcon)
    : FFrameIcon(std::make_unique<TIcon>()), FTrayIcon(ATrayIcon),
      FImages(ATrayIcon->AnimateIcons()->Images()) {}

TTrayIconAnimate::~TTrayIconAnimate() {
    Terminate();
    // A parked thread is resumed so it can see Terminated before WaitFor.
    if (Suspended())
        Resume();
    WaitFor();
    FFrameIcon.reset();
}

void TTrayIconAnimate::Execute() {
    while (!Terminated()) {
        int count = FImages->Count();
        // The list may have shrunk since the last turn.
        if (FFrameIndex > count - 1)
            FFrameIndex = 0;
        std::unique_ptr<TTrayIcon::TNotifyCall> call;
        {
            std::lock_guard lock(FTrayIcon->FNotifyLock);
            FImages->GetIcon(FFrameIndex, FFrameIcon.get());
            if (FTrayIcon->FRegistered)
                call = FTrayIcon->NotifyCall(FFrameIcon.get());
        }
        if (call)
            call->Send(NIM_MODIFY);
        if (FFrameIndex < count - 1)
            ++FFrameIndex;
        else
            FFrameIndex = 0;
        if (!FTrayIcon->FSingleStep)
            SleepUnlessTerminated(static_cast<unsigned>(FTrayIcon->AnimateRate()));
        else
            Suspend();
    }
}
