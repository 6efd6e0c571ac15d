// JPEG files: the input is the file. Anything but a whole, undamaged image
// within the pixel limit raises EInvalidGraphic; an image read has the size
// its pixels fill.
#include "fuzz/fuzz.h"

#include "platform/graphics/jpegcodec.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    TRasterImage img;
    if (fuzz::Refused<EInvalidGraphic>([&] { img = ReadJpeg(Data, Size); }, "ReadJpeg")) return 0;
    VELMORA_FUZZ_CHECK(img.Width > 0 && img.Height > 0, "empty image");
    VELMORA_FUZZ_CHECK(Int64(img.Pixels.size()) == Int64(img.Width) * img.Height, "pixels missing");
    VELMORA_FUZZ_CHECK(Int64(img.Pixels.size()) <= GetMaxImagePixels(), "above the pixel limit");
    return 0;
}
