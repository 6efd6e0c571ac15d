// BMP files: read (file header, then an OS/2 core, info, V4 or V5 header;
// 1, 4, 8, 16, 24 and 32 bits per pixel; colour tables; BI_RGB,
// BI_BITFIELDS, BI_RLE8, BI_RLE4; bottom-up and top-down) and written
// (1, 4 and 8 bits with a colour table, 24 and 32 bits).
//
// Readers check every size and offset against the buffer and raise
// EInvalidGraphic ("Bitmap image is not valid") for anything malformed or
// truncated; they never read past the data given.
#pragma once

#include "platform/graphics/dib.h"
#include "platform/graphics/rasterimage.h"

namespace velmora {

// The compression codes (BI_RGB ...) are dib.h's.

// A .bmp file: BITMAPFILEHEADER, header, colour table, bits.
TRasterImage ReadBmp(const Byte* data, std::size_t size);
// A packed DIB (the clipboard's and resources' form): header, colour table
// and bits with no file header.
TRasterImage ReadDib(const Byte* data, std::size_t size);

// Writes a .bmp file with a BITMAPINFOHEADER, bottom-up, BI_RGB. bitDepth is
// 1, 4, 8, 24 or 32, or 0 for the image's own depth (rounded up to one of
// those). Palette depths use the image's Palette when it fits, else the
// image's colours when they fit, else a standard table with each pixel
// mapped to the nearest entry. 32 bits keep the alpha channel.
TBytes WriteBmp(const TRasterImage& image, Integer bitDepth = 0);

} // namespace velmora
