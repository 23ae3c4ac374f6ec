/*
 * Holds an icon's picture through a shared pointer, so icons filled by Assign share one picture.
 * OnChange is raised after every change, including a release or a successful load.
 */
#include "ui/icons.h"

#include "ui/qt/icon_image.h"
#include "ui/qt/pictures.h"

void TIcon::SetHandle(std::shared_ptr<TIconHandle> Value) {
    FImage = std::move(Value);
    Changed();
}

void TIcon::Assign(const TIcon* Source) {
    SetHandle(Source ? Source->FImage : nullptr);
}

std::shared_ptr<TIconHandle> TIcon::ReleaseHandle() {
    std::shared_ptr<TIconHandle> image = std::move(FImage);
    FImage.reset();
    Changed();
    return image;
}

bool TIcon::LoadFromResourceName(const std::string& FileName) {
    QImage image = ReadPictureResource(FileName);
    if (image.isNull())
        return false;
    SetHandle(MakeIconImage(std::move(image)));
    return true;
}

void TIcon::Changed() {
    if (OnChange)
        OnChange(this);
}
