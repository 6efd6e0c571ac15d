/*
 * Provides the image container the codecs share, the size limits that guard its allocation, and
 * the dispatch from a stream's first bytes to a reader. The pixel limit is one global value, so a
 * change affects later size checks throughout the program.
 */
#include "platform/graphics/rasterimage.h"

#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/jpegcodec.h"
#include "platform/graphics/pngcodec.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <cstring>

namespace velmora {

namespace {
Int64 gMaxImagePixels = DefaultMaxImagePixels;
}

Int64 GetMaxImagePixels() { return gMaxImagePixels; }

void SetMaxImagePixels(Int64 Value) { gMaxImagePixels = Value > 0 ? Value : DefaultMaxImagePixels; }

bool ImageSizeAllowed(Int64 Width, Int64 Height) {
    // The dimension tests come first and bound the product to 2^32, so it cannot overflow Int64.
    // Zero sizes pass.
    return Width >= 0 && Height >= 0 && Width <= MaxImageDimension && Height <= MaxImageDimension &&
           Width * Height <= gMaxImagePixels;
}

TRasterImage::TRasterImage(Integer width, Integer height, std::uint32_t fill) {
    if (!ImageSizeAllowed(width, height)) throw EInvalidGraphic(SInvalidImageSize);
    Width = width;
    Height = height;
    Pixels.assign(std::size_t(width) * std::size_t(height), fill);
}

TRasterImage CopyToRasterImage(const TPixelView& view) {
    TRasterImage img(view.Width, view.Height);
    // Copied row by row because view.Row decides where each source row starts, while the image's
    // rows are contiguous.
    for (Integer y = 0; y < view.Height; ++y)
        std::memcpy(&img.At(0, y), view.Row(y), std::size_t(view.Width) * 4);
    img.HasAlpha = false;
    for (std::uint32_t px : img.Pixels)
        if ((px >> 24) != 0xFF) {
            img.HasAlpha = true;
            break;
        }
    return img;
}

TImageFormat DetectImageFormat(const Byte* data, std::size_t size) {
    static const Byte png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data) return ifUnknown;
    // Each test checks the size before it reads, so short data falls through to ifUnknown.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ifBMP;
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return ifPNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ifJPEG;
    return ifUnknown;
}

TRasterImage ReadImage(const Byte* data, std::size_t size) {
    switch (DetectImageFormat(data, size)) {
    case ifBMP: return ReadBmp(data, size);
    case ifPNG: return ReadPng(data, size);
    case ifJPEG: return ReadJpeg(data, size);
    default: throw EInvalidGraphic(SUnknownImageFormat);
    }
}

} // namespace velmora
