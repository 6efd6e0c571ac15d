// A view of 32-bit pixels in memory, shared by the raster layers: surfaces
// (Cairo image surfaces in CAIRO_FORMAT_RGB24/ARGB32 layout: one uint32 per
// pixel, 0xAARRGGBB in native byte order), bitmaps, codecs and raster ops.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

struct TPixelView {
    std::uint32_t* Data = nullptr;
    Integer Width = 0;
    Integer Height = 0;
    Integer StrideBytes = 0; // bytes from one row to the next

    std::uint32_t* Row(Integer y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<Byte*>(Data) + std::ptrdiff_t(y) * StrideBytes);
    }
    bool Contains(Integer x, Integer y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

// 0xRRGGBB pixel value (alpha ignored) to and from the platform's TColor
// layout (0x00BBGGRR).
inline std::uint32_t ColorRefToPixel(std::uint32_t colorRef) {
    return 0xFF000000u | ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}
inline std::uint32_t PixelToColorRef(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

} // namespace velmora
