#pragma once

#include "ui/component.h"
#include "ui/graphics.h"

#include <memory>
#include <string>

// An icon: a picture or none. Pictures never change once made, so icons
// share them, and a thread may read a picture it holds while another icon
// lets go of it.
class TIcon : public TObject {
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // The picture; none for an empty icon.
    HICON Handle() const { return FImage.get(); }
    void SetHandle(std::shared_ptr<TIconHandle> Value);
    bool Empty() const { return !FImage; }
    // Takes Source's picture, shared; none empties the icon.
    void Assign(const TIcon* Source);
    // Lets go of the picture and hands it to the caller; the icon is empty.
    std::shared_ptr<TIconHandle> ReleaseHandle();
    // Reads a picture embedded with the program under its file name
    // ("tray_icon.png"); false, and the icon unchanged, when there is none.
    bool LoadFromResourceName(const std::string& FileName);

    // Raised by every change above, also one that leaves the picture as it was.
    TNotifyEvent OnChange;

private:
    void Changed();

    std::shared_ptr<TIconHandle> FImage;
};
