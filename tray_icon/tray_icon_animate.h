#pragma once

#include "ui/threads.h"

#include <memory>

class TIcon;
class TImageStore;
class TTrayIcon;

// Shows the frames of a tray icon's AnimateIcons one after the other, each
// for AnimateRate milliseconds, or only the first one in single-step mode,
// where it then parks. It sends every frame to the notification area itself.
class TTrayIconAnimate : public TThread {
public:
    // Made suspended; the frames are those of the tray icon's AnimateIcons.
    explicit TTrayIconAnimate(TTrayIcon* ATrayIcon);
    // Ends the thread, cutting a pause short, then frees the frame icon.
    ~TTrayIconAnimate() override;

protected:
    void Execute() override;

private:
    friend class TTrayIcon;

    int FFrameIndex = 0;
    std::unique_ptr<TIcon> FFrameIcon;
    TTrayIcon* FTrayIcon;
    // The image list's pictures, held so that they outlive the list itself
    // for as long as the animation runs.
    std::shared_ptr<TImageStore> FImages;
};
