/*
 * Keeps an image list's pictures in a shared store guarded by one mutex, so GetIcon may run on any
 * thread while the list changes. Each picture is scaled to the list's 16x16 size when it is added.
 * A layout fills the list by cutting a picture strip into frames, then trims it to ImageCount.
 */
#include "ui/img_list.h"

#include "ui/icons.h"
#include "ui/property_reader.h"
#include "ui/qt/icon_image.h"
#include "ui/qt/pictures.h"

#include <algorithm>

int TImageStore::Count() const {
    std::lock_guard lock(FLock);
    return static_cast<int>(FImages.size());
}

void TImageStore::GetIcon(int Index, TIcon* Image) const {
    std::shared_ptr<TIconHandle> picture;
    {
        std::lock_guard lock(FLock);
        if (Index >= 0 && Index < static_cast<int>(FImages.size()))
            picture = MakeIconImage(FImages[static_cast<std::size_t>(Index)]->Image);
    }
    // SetHandle runs after the lock is released, so the icon's OnChange handlers run without the
    // store's mutex held.
    Image->SetHandle(std::move(picture));
}

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

void TImageList::SetAllocBy(int Value) {
    FAllocBy = std::max(Value, 1);
}

int TImageList::AddIcon(const TIcon* Image) {
    if (!Image || Image->Empty())
        return -1;
    QImage picture = Image->Handle()->Image;
    // Scaling is done before the lock is taken, so the mutex is held only for the insertion.
    if (picture.size() != QSize(FWidth, FHeight))
        picture = picture.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::lock_guard lock(FImages->FLock);
    auto& images = FImages->FImages;
    // The list grows in steps of AllocBy: with 4 held, capacity 4 and AllocBy 4, room is reserved
    // for 8.
    if (images.size() == images.capacity())
        images.reserve(images.size() + static_cast<std::size_t>(FAllocBy));
    images.push_back(MakeIconImage(std::move(picture)));
    return static_cast<int>(images.size()) - 1;
}

void TImageList::Delete(int Index) {
    std::lock_guard lock(FImages->FLock);
    auto& images = FImages->FImages;
    if (Index >= 0 && Index < static_cast<int>(images.size()))
        images.erase(images.begin() + Index);
}

void TImageList::Clear() {
    std::lock_guard lock(FImages->FLock);
    FImages->FImages.clear();
}

void TImageList::LoadStrip(TPropertyReader& Reader) {
    AnsiString fileName = Reader.String();
    QImage strip = ReadPictureResource(fileName);
    if (strip.isNull())
        Reader.Fail("no picture '" + fileName + "'");
    if (strip.height() != FHeight || strip.width() < FWidth)
        Reader.Fail("'" + fileName + "' is no strip of " + std::to_string(FWidth) + "x" +
                    std::to_string(FHeight) + " images");
    Clear();
    TIcon frame;
    // Whole frames are cut from left to right and leftover width is dropped: a 40-pixel strip
    // gives frames at x = 0 and 16, leaving the last 8 columns unused.
    for (int x = 0; x + FWidth <= strip.width(); x += FWidth) {
        frame.SetHandle(MakeIconImage(strip.copy(x, 0, FWidth, FHeight)));
        AddIcon(&frame);
    }
}

void TImageList::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("AllocBy")) {
        int allocBy = Reader.Integer();
        if (allocBy < 1)
            Reader.Fail("'AllocBy' must be 1 or more");
        SetAllocBy(allocBy);
    } else if (Reader.Is("Bitmap")) {
        LoadStrip(Reader);
    } else if (Reader.Is("ImageCount")) {
        int count = Reader.Integer();
        // ImageCount only trims what the bitmap loaded, so it has to come after Bitmap; with 4
        // frames loaded, a value of 3 deletes the last one.
        if (count < 0 || count > Count())
            Reader.Fail("'ImageCount' must be between 0 and the " + std::to_string(Count()) +
                        " images of the bitmap before it");
        while (Count() > count)
            Delete(Count() - 1);
    } else {
        TComponent::ReadProperty(Reader);
    }
}
