// JPEG files through libjpeg: read (greyscale, YCbCr, CMYK and YCCK). A
// corrupt or truncated file, damaged scan data included, and an image above
// GetMaxImagePixels() raise EInvalidGraphic ("Invalid image"); the library's
// errors never end the program.
#pragma once

#include "platform/graphics/rasterimage.h"

namespace velmora {

TRasterImage ReadJpeg(const Byte* data, std::size_t size);

} // namespace velmora
