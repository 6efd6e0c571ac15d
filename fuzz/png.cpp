// PNG files: the input is the file. Malformed data raises EInvalidGraphic;
// an image read is written as PNG and reads back to the same pixels.
#include "fuzz/fuzz.h"

#include "platform/graphics/pngcodec.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    TRasterImage img;
    if (fuzz::Refused<EInvalidGraphic>([&] { img = ReadPng(Data, Size); }, "ReadPng")) return 0;
    VELMORA_FUZZ_CHECK(Int64(img.Pixels.size()) == Int64(img.Width) * img.Height, "pixels missing");
    const TBytes written = WritePng(img);
    TRasterImage back;
    VELMORA_FUZZ_CHECK(!fuzz::Refused<EInvalidGraphic>([&] { back = ReadPng(written.data(), written.size()); },
                                                       "ReadPng"),
                       "the written image does not read");
    VELMORA_FUZZ_CHECK(back.Width == img.Width && back.Height == img.Height, "size changed");
    // Fully transparent pixels may keep any colour; the rest must match.
    for (std::size_t k = 0; k < img.Pixels.size(); ++k)
        if (img.Pixels[k] >> 24)
            VELMORA_FUZZ_CHECK(back.Pixels[k] == img.Pixels[k], "pixel " + std::to_string(k) + " changed");
    return 0;
}
