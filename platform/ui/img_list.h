#pragma once

#include "ui/component.h"
#include "ui/graphics.h"

#include <memory>
#include <mutex>
#include <vector>

class TIcon;

// The pictures of an image list. A thread that reads them holds this store,
// so they stay alive and consistent while the main thread changes the list
// or destroys it.
class TImageStore {
public:
    int Count() const;
    // Makes a new picture from image Index into Image; an index that is out
    // of range leaves Image empty.
    void GetIcon(int Index, TIcon* Image) const;

private:
    friend class TImageList;
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<TIconHandle>> FImages;
};

// Equal-sized pictures held by index; in a layout, a strip of frames side by
// side, transparency from its alpha channel:
//   Bitmap = 'tray_frames.png'   // embedded from resources/
//   ImageCount = 3               // frames to keep from the strip's start
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // How many places the list grows by when it is full; at least 1.
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int Value);
    int Count() const { return FImages->Count(); }

    // Adds Image's picture, sized to the list; -1 for an empty icon.
    int AddIcon(const TIcon* Image);
    // Gives Image a new picture made from image Index; any thread may call it.
    void GetIcon(int Index, TIcon* Image) const { FImages->GetIcon(Index, Image); }
    void Delete(int Index);
    void Clear();

    const std::shared_ptr<TImageStore>& Images() const { return FImages; }

    void ReadProperty(TPropertyReader& Reader) override;

private:
    void LoadStrip(TPropertyReader& Reader);

    const int FWidth = 16;
    const int FHeight = 16;
    int FAllocBy = 4;
    std::shared_ptr<TImageStore> FImages = std::make_shared<TImageStore>();
};
