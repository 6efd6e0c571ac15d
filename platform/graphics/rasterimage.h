// An owned 32-bit image, what the codecs read into and write from, and the
// choice of codec by a stream's first bytes.
#pragma once

#include "platform/graphics/pixels.h"

#include <vector>

namespace velmora {

// Images larger than GetMaxImagePixels() pixels are refused as invalid by
// every reader before anything is allocated (a corrupt header must not ask
// for gigabytes), and so are images made that large. The default is far
// above any screen; a program that reads untrusted files may lower it.
inline constexpr Int64 DefaultMaxImagePixels = Int64(1) << 28;
inline constexpr Integer MaxImageDimension = 1 << 16;
Int64 GetMaxImagePixels();
// A value of 0 or less restores the default.
void SetMaxImagePixels(Int64 Value);
// Whether an image of this size is within both limits.
bool ImageSizeAllowed(Int64 Width, Int64 Height);

struct TRasterImage {
    TRasterImage() = default;
    TRasterImage(Integer width, Integer height, std::uint32_t fill = 0xFF000000u);

    Integer Width = 0;
    Integer Height = 0;
    // Top-down rows of 0xAARRGGBB pixels with straight (not premultiplied) alpha.
    std::vector<std::uint32_t> Pixels;
    // The colour table of a palette image as read (0xFFRRGGBB), or the one to
    // write it with; empty for direct-colour images.
    std::vector<std::uint32_t> Palette;
    // Bits per pixel of the stored image (1, 4, 8, 16, 24, 32 ...).
    Integer BitDepth = 32;
    // Whether the alpha channel carries information (not all opaque).
    bool HasAlpha = false;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    TPixelView View() { return {Pixels.data(), Width, Height, Width * 4}; }
    std::uint32_t& At(Integer x, Integer y) { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    std::uint32_t At(Integer x, Integer y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

// A copy of a view's pixels.
TRasterImage CopyToRasterImage(const TPixelView& view);

enum TImageFormat { ifUnknown, ifBMP, ifPNG, ifJPEG };

// By signature: "BM", "\x89PNG\r\n\x1A\n", "\xFF\xD8".
TImageFormat DetectImageFormat(const Byte* data, std::size_t size);

// Reads an image of any known format; EInvalidGraphic for unknown or
// malformed data.
TRasterImage ReadImage(const Byte* data, std::size_t size);

} // namespace velmora
