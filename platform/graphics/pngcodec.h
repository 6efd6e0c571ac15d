// PNG files through libpng: read (any colour type and depth, interlaced or
// not, transparency chunks) and written (8-bit RGB, or RGBA when the image
// has alpha). A corrupt or truncated file raises EInvalidGraphic ("Invalid
// image"); the decoder never reads past the data given.
#pragma once

#include "platform/graphics/rasterimage.h"

namespace velmora {

TRasterImage ReadPng(const Byte* data, std::size_t size);
TBytes WritePng(const TRasterImage& image);

} // namespace velmora
