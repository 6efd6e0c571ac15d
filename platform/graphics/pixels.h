// A view of 32-bit pixels in memory, shared by the raster layers: surfaces
// (Cairo image surfaces in CAIRO_FORMAT_RGB24/ARGB32 layout: one uint32 per
// pixel, 0xAARRGGBB in native byte order), bitmaps, codecs and raster ops.
#pragma once

#include "platform/rtl/types.h"

#include <cstddef>
#include <cstring>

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

// Sets n pixels from p on to one value. Four at a time: the plain loop is a
// store a pixel, and backgrounds are the largest fills a paint makes.
inline void FillPixels(std::uint32_t* p, std::ptrdiff_t n, std::uint32_t value) {
    const std::uint32_t four[4] = {value, value, value, value};
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(p + i, four, sizeof four);
    for (; i < n; ++i) p[i] = value;
}

// 0xRRGGBB pixel value (alpha ignored) to and from the platform's TColor
// layout (0x00BBGGRR).
inline std::uint32_t ColorRefToPixel(std::uint32_t colorRef) {
    return 0xFF000000u | ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}
inline std::uint32_t PixelToColorRef(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

} // namespace velmora
