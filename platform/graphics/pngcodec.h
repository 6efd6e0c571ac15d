// PNG files through libpng: read (any colour type and depth, interlaced or
// not, transparency chunks) and written (8-bit RGB, or RGBA when the image
// has alpha). A corrupt or truncated file raises EInvalidGraphic ("Invalid
// image"); the decoder never reads past the data given.
#pragma once

#include "platform/graphics/rasterimage.h"

namespace velmora {

TRasterImage ReadPng(const Byte* data, std::size_t size);
// How hard the writer compresses: the smallest file for images a program
// keeps, or about three times the speed for a larger file (screen snapshots,
// written often and thrown away).
enum TPngEffort { peSmallest, peFastest };

TBytes WritePng(const TRasterImage& image, TPngEffort Effort = peSmallest);
// A view's pixels as an opaque 8-bit RGB file at the fast setting, read
// straight from its rows (their top bytes ignored, as an opaque surface's
// are undefined). Raises EInvalidGraphicOperation for an empty view.
TBytes WriteOpaquePng(const TPixelView& view);

} // namespace velmora
