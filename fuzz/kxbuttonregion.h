// What the shaped button's region target and the seed writer share: the
// button that keeps its region data in the form file, and the input layout.
#pragma once

#include "buttons/kxbutton.h"

namespace velmora::fuzz {

// The first byte of an input picks what the rest is.
// Even: a stored region record (a 32-bit byte count, then region data), read
// directly and, in a form file, as the button's RegionData.
// Odd: a face bitmap, width and height (1..MaxFaceSide), which colour is the
// key (0: the top left pixel, 1..4: a palette colour), four palette colours
// (B, G, R), then one palette index a pixel, row by row.
inline constexpr Byte RecordInput = 0;
inline constexpr Byte FaceInput = 1;
inline constexpr Integer MaxFaceSide = 64;

class TStoringBitBtn : public TkxCustomBitBtn {
    VELMORA_CLASS(TStoringBitBtn, TkxCustomBitBtn)
public:
    using TkxCustomBitBtn::TkxCustomBitBtn;
    Boolean StoreRegionData() override { return true; }
};

} // namespace velmora::fuzz
