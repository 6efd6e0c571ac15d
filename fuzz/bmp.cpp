// BMP files, packed DIBs and icons: the first byte picks the reader, the
// rest is the data. Malformed data raises EInvalidGraphic; an image read is
// written as a 32-bit BMP and reads back to the same pixels.
#include "fuzz/fuzz.h"

#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/graphicformats.h"

#include <algorithm>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size < 1) return 0;
    const Byte which = Data[0] % 3;
    const Byte* data = Data + 1;
    const std::size_t size = Size - 1;
    TRasterImage img;
    const bool refused = fuzz::Refused<EInvalidGraphic>(
        [&] { img = which == 0 ? ReadBmp(data, size) : which == 1 ? ReadDib(data, size) : ReadIcon(data, size); },
        "read");
    if (refused) return 0;
    VELMORA_FUZZ_CHECK(Int64(img.Pixels.size()) == Int64(img.Width) * img.Height, "pixels missing");
    const TBytes written = WriteBmp(img, 32);
    TRasterImage back;
    VELMORA_FUZZ_CHECK(!fuzz::Refused<EInvalidGraphic>([&] { back = ReadBmp(written.data(), written.size()); },
                                                       "ReadBmp"),
                       "the written bitmap does not read");
    VELMORA_FUZZ_CHECK(back.Width == img.Width && back.Height == img.Height, "size changed");
    // A 32-bit BMP whose fourth bytes are all zero reads as opaque (most
    // writers leave them zero): an image transparent all over comes back so.
    const bool anyAlpha = std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t p) { return p >> 24; });
    for (std::size_t k = 0; k < img.Pixels.size(); ++k) {
        const std::uint32_t want = anyAlpha ? img.Pixels[k] : img.Pixels[k] | 0xFF000000u;
        VELMORA_FUZZ_CHECK(back.Pixels[k] == want, "pixel " + std::to_string(k) + " " + std::to_string(want) +
                                                       " read back as " + std::to_string(back.Pixels[k]));
    }
    return 0;
}
