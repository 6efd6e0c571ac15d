// Reading a glyph's pixels without telling its owner: reaching a bitmap's
// canvas counts as a change, and a button that hears of its own glyph being
// read would mark it changed, invalidate itself and paint without end.
#pragma once

#include "platform/graphics/bitmap.h"

#include <utility>

namespace velmora::kxbutton {

// Holds a bitmap's change event back while its pixels are read.
class TQuietBitmap {
public:
    explicit TQuietBitmap(TBitmap* Bitmap) : FBitmap(Bitmap), FHeld(std::move(Bitmap->OnChange)) {
        Bitmap->OnChange = nullptr;
    }
    ~TQuietBitmap() { FBitmap->OnChange = std::move(FHeld); }
    TQuietBitmap(const TQuietBitmap&) = delete;
    TQuietBitmap& operator=(const TQuietBitmap&) = delete;

private:
    TBitmap* FBitmap;
    TNotifyEvent FHeld;
};

} // namespace velmora::kxbutton
