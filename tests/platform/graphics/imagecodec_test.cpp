// PNG and JPEG reading (and PNG writing), and the choice of codec by signature.
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/jpegcodec.h"
#include "platform/graphics/pngcodec.h"
#include "platform/graphics/surface.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/wholefile.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace velmora {
namespace {

// A file that can't be opened records a failure but doesn't stop the test: the caller gets an
// empty buffer and goes on with it.
TBytes LoadFile(const std::string& name) {
    std::ifstream in(test::TestDataPath("images/" + name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// Exactly sized heap copies, so AddressSanitizer sees any read beyond.
template <class Read>
TRasterImage ReadExact(Read read, const TBytes& bytes) {
    // Empty input still gets a one-byte block, so the reader is given a real pointer together with
    // a length of 0. The copy is skipped in that case because data() of an empty vector may be
    // null.
    std::unique_ptr<Byte[]> copy(new Byte[std::max<std::size_t>(bytes.size(), 1)]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return read(copy.get(), bytes.size());
}

// Compares the four 8-bit channels one by one, so a difference in one can't carry into the next.
// With a tolerance of 6, 0xFF808080 and 0xFF7A8086 are near: the channels differ by 0, 6, 0 and 6.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int ch = 0; ch < 4; ++ch) {
        int x = int((a >> (8 * ch)) & 0xFF), y = int((b >> (8 * ch)) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

using ImageCodecTest = test::VelmoraTest;

TEST_F(ImageCodecTest, PngFilesOfEveryKindReadToStraightArgb) {
    TRasterImage pal = ReadExact(ReadPng, LoadFile("palette-trns.png"));
    EXPECT_EQ(pal.Width, 4);
    // BitDepth reports how the file stores its pixels, here 2 bits per palette index, while Pixels
    // holds the expanded 32-bit colours.
    EXPECT_EQ(pal.BitDepth, 2);
    EXPECT_EQ(pal.Palette, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
    EXPECT_TRUE(pal.HasAlpha);
    // Transparency shows in Pixels but not in Palette, whose entries stay opaque. The alpha is
    // straight, so the transparent green keeps its colour as 0x0000FF00 instead of turning into 0.
    EXPECT_EQ(pal.Pixels, (std::vector<std::uint32_t>{0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0xFFFFFFFFu, // index 1 transparent
                                                      0xFFFFFFFFu, 0xFF0000FFu, 0x0000FF00u, 0xFFFF0000u}));

    TRasterImage grey = ReadExact(ReadPng, LoadFile("grey16.png"));
    EXPECT_EQ(grey.BitDepth, 16);
    EXPECT_FALSE(grey.HasAlpha);
    EXPECT_EQ(grey.At(0, 2), 0xFF000000u);
    // Samples of 16 bits come back as 8 bits per channel, although BitDepth still says 16.
    EXPECT_EQ(grey.At(1, 1), 0xFF808080u);
    EXPECT_EQ(grey.At(2, 0), 0xFFFFFFFFu);

    TRasterImage inter = ReadExact(ReadPng, LoadFile("interlaced.png"));
    ASSERT_EQ(inter.Width, 9);
    // Each pixel encodes its own position, so a pixel put in the wrong place by the interlacing
    // passes is noticed. At (3, 2) red is 60, green is 40 and blue is 7, giving 0xFF3C2807. The
    // largest value, 8 * 20 = 160, still fits a channel.
    for (Integer y = 0; y < 9; ++y)
        for (Integer x = 0; x < 9; ++x)
            ASSERT_EQ(inter.At(x, y), 0xFF000007u | std::uint32_t(x * 20) << 16 | std::uint32_t(y * 20) << 8) << x << "," << y;
}

TEST_F(ImageCodecTest, PngWriteReadsBack) {
    for (TPngEffort effort : {peSmallest, peFastest})
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << "effort " << effort << ", alpha " << alpha);
            TRasterImage img(5, 3);
            // With alpha, the values run from 0 for the first pixel to 14 * 17 = 238 for the last,
            // so none is opaque. The colour channels reach at most 14 * 12 = 168 and never carry
            // into each other.
            for (Integer i = 0; i < 15; ++i)
                img.Pixels[std::size_t(i)] =
                    (alpha ? std::uint32_t(i * 17) << 24 : 0xFF000000u) | std::uint32_t(i * 0x0A0B0C);
            TRasterImage back = ReadExact(ReadPng, WritePng(img, effort));
            EXPECT_EQ(back.Pixels, img.Pixels);
            EXPECT_EQ(back.HasAlpha, alpha);
            // An image whose pixels are all opaque is stored without an alpha channel, which is
            // why the depth read back is 24 and not 32.
            EXPECT_EQ(back.BitDepth, alpha ? 32 : 24);
        }
    // A default-constructed image has no pixels, and writing it must raise.
    EXPECT_THROW(WritePng(TRasterImage()), EInvalidGraphicOperation);
}

// Opaque writing reads the rows in place: a stride wider than the row and
// top bytes that are not alpha must not show in the file.
TEST_F(ImageCodecTest, OpaquePngIsWrittenFromTheRowsInPlace) {
    // Each row has two words of padding after its seven pixels. The stride is counted in words
    // here but passed to WriteOpaquePng in bytes, 9 * 4 = 36.
    const Integer w = 7, h = 5, strideWords = 9;
    std::vector<std::uint32_t> rows(std::size_t(strideWords * h), 0x12ABCDEFu); // padding shows if read
    TRasterImage plain(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            // Masked to 24 bits so that the colour leaves the top byte free. The source rows then
            // get x + y there, and the reference image gets 0xFF.
            const std::uint32_t rgb = std::uint32_t(x * 37 + y * 0x1F00 + (x ^ y) * 0x0B0000) & 0xFFFFFF;
            rows[std::size_t(y * strideWords + x)] = std::uint32_t(x + y) << 24 | rgb; // junk top byte
            plain.At(x, y) = 0xFF000000u | rgb;
        }
    const TBytes written = WriteOpaquePng({rows.data(), w, h, strideWords * 4});
    const TRasterImage back = ReadExact(ReadPng, written);
    EXPECT_EQ(back.Width, w);
    EXPECT_EQ(back.Height, h);
    EXPECT_EQ(back.Pixels, plain.Pixels);
    EXPECT_FALSE(back.HasAlpha);
    EXPECT_EQ(written, WritePng(plain, peFastest)); // the same file as from a copy of the image
    // A width of zero is refused even though the row pointer and the stride are usable.
    EXPECT_THROW(WriteOpaquePng({rows.data(), 0, h, strideWords * 4}), EInvalidGraphicOperation);
}

TEST_F(ImageCodecTest, SurfacePartsAreWrittenClippedToTheSurface) {
    // Every pixel gets its own value, so a part cut out at the wrong offset can't match. Pixel (2,
    // 1) is 18 * 0x010203 = 0x122436; its top byte is 0 in the surface, and the file must show it
    // as opaque, 0xFF122436.
    TSurface surface(6, 4);
    TPixelView v = surface.PixelView();
    for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 6; ++x) v.Row(y)[x] = std::uint32_t(y * 16 + x) * 0x010203u;
    // The pixels were written directly through the view, so the surface is told of the change
    // before it is saved.
    surface.Changed();
    const auto part = [&](Integer x, Integer y) { return 0xFF000000u | std::uint32_t(y * 16 + x) * 0x010203u; };
    struct TCase {
        TRect Area;
        TRect Expected; // the surface's pixels the file holds; empty: one white pixel
    };
    // Right and bottom edges are exclusive. The third area reaches over the left and bottom edges
    // of the 6 x 4 surface, and what remains is 4 wide and 2 high. The last one lies wholly to the
    // right of the surface.
    const TCase cases[] = {
        {Rect(0, 0, 6, 4), Rect(0, 0, 6, 4)},
        {Rect(2, 1, 5, 3), Rect(2, 1, 5, 3)},
        {Rect(-3, 2, 4, 9), Rect(0, 2, 4, 4)},
        {Rect(8, 0, 12, 4), TRect{}},
    };
    const std::string file = test::TempFilePath("velmora_surface_part.png");
    // All cases write to the same path, so each save has to replace the file of the one before.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Area.Left << "," << c.Area.Top << "," << c.Area.Right << "," << c.Area.Bottom);
        surface.SaveToPNG(Utf8ToString(file), c.Area);
        TBytes data;
        String reason;
        ASSERT_TRUE(TryReadWholeFile(Utf8ToString(file), data, reason));
        const TRasterImage back = ReadPng(data.data(), data.size());
        // An area with nothing of the surface in it still yields a readable file of one opaque
        // white pixel. There is no part to compare with, so the case ends here.
        if (c.Expected.IsEmpty()) {
            EXPECT_EQ(back.Pixels, std::vector<std::uint32_t>{0xFFFFFFFFu});
            continue;
        }
        TRasterImage expected(c.Expected.Width(), c.Expected.Height());
        for (Integer y = 0; y < expected.Height; ++y)
            for (Integer x = 0; x < expected.Width; ++x) expected.At(x, y) = part(c.Expected.Left + x, c.Expected.Top + y);
        EXPECT_EQ(back.Width, expected.Width);
        EXPECT_EQ(back.Pixels, expected.Pixels);
    }
    std::filesystem::remove(file);
}

// CRC-32 of PNG chunks, to make corrupt-but-checksummed headers.
std::uint32_t Crc32(const Byte* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Rewrites the size and then makes the checksum fit again, so that a reader can't reject the
// header for its CRC alone. The buffer must hold at least the 33 bytes of signature and IHDR
// chunk.
void SetIhdr(TBytes& png, std::uint32_t w, std::uint32_t h) {
    // The IHDR chunk follows the 8-byte signature: length, "IHDR", data, CRC.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + std::size_t(i)] = Byte(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    // Done last because the checksum covers the new size. It spans the 4 type bytes at offset 12
    // and the 13 data bytes after them, 17 in all, and is stored right behind them at 12 + 17 =
    // 29.
    put(29, Crc32(&png[12], 17));
}

TEST_F(ImageCodecTest, CorruptPngRaisesWithoutLeaks) {
    const TBytes good = LoadFile("interlaced.png");
    ASSERT_NO_THROW(ReadExact(ReadPng, good));
    // The cuts fall at boundaries and inside parts: nothing at all, one byte short of the
    // signature, just the signature, between width and height, and right after IHDR. A closing
    // IEND chunk takes 12 bytes, so size - 13 also loses the last byte of the chunk before it, and
    // size - 1 loses only the end of its CRC.
    for (std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(20), std::size_t(33), good.size() / 2, good.size() - 13, good.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        EXPECT_THROW(ReadExact(ReadPng, TBytes(good.begin(), good.begin() + std::ptrdiff_t(n))), EInvalidGraphic);
    }
    TBytes badCrc = good;
    badCrc[17] ^= 0x40; // inside IHDR, CRC left as it was
    EXPECT_THROW(ReadExact(ReadPng, badCrc), EInvalidGraphic);
    TBytes flipped = good;
    flipped[good.size() / 2] ^= 0xFF; // inside the compressed data
    EXPECT_THROW(ReadExact(ReadPng, flipped), EInvalidGraphic);
    TBytes huge = good;
    // The product fits an unsigned 32-bit number but not a signed one, so the size check must not
    // compute it in signed 32 bits.
    SetIhdr(huge, 60000, 60000); // a valid header asking for 3.6 billion pixels
    EXPECT_THROW(ReadExact(ReadPng, huge), EInvalidGraphic);
    TBytes zero = good;
    // The CRC is valid here, so it is the zero width itself that has to be refused.
    SetIhdr(zero, 0, 9);
    EXPECT_THROW(ReadExact(ReadPng, zero), EInvalidGraphic);
}

// JPEG is lossy, so colours are compared with a tolerance of 6 per channel. The samples are taken
// one pixel in from the left and right edges, well away from the middle of the two-coloured
// pictures.
TEST_F(ImageCodecTest, JpegFilesReadInEveryColourSpace) {
    struct TCase {
        const char* File;
        Integer Width, Depth;
        std::uint32_t Left, Right; // expected colours at (1, 1) and (width - 2, 1)
    } cases[] = {
        {"halves.jpg", 16, 24, 0xFFFF0000u, 0xFF0000FFu},
        {"halves-progressive.jpg", 16, 24, 0xFFFF0000u, 0xFF0000FFu},
        {"grey.jpg", 8, 8, 0xFF808080u, 0xFF808080u},
        {"cyan-cmyk.jpg", 8, 24, 0xFF00FFFFu, 0xFF00FFFFu},
    };
    // Grey files report a depth of 8, while the CMYK file is converted and reports 24 like the
    // ordinary colour files.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TRasterImage img = ReadExact(ReadJpeg, LoadFile(c.File));
        EXPECT_EQ(img.Width, c.Width);
        EXPECT_EQ(img.BitDepth, c.Depth);
        EXPECT_FALSE(img.HasAlpha);
        EXPECT_TRUE(Near(img.At(1, 1), c.Left, 6)) << std::hex << img.At(1, 1);
        EXPECT_TRUE(Near(img.At(c.Width - 2, 1), c.Right, 6)) << std::hex << img.At(c.Width - 2, 1);
    }
}

TEST_F(ImageCodecTest, CorruptJpegRaisesWithoutLeaks) {
    for (const char* file : {"halves.jpg", "halves-progressive.jpg"}) {
        SCOPED_TRACE(file);
        const TBytes good = LoadFile(file);
        // Two bytes hold just the start marker and three end inside the marker after it. Cutting
        // the last two takes away only the end marker, and even that must raise.
        for (std::size_t n : {std::size_t(0), std::size_t(2), std::size_t(3), std::size_t(20), good.size() / 2, good.size() - 2}) {
            SCOPED_TRACE("cut at " + std::to_string(n));
            EXPECT_THROW(ReadExact(ReadJpeg, TBytes(good.begin(), good.begin() + std::ptrdiff_t(n))), EInvalidGraphic);
        }
    }
    TBytes garbage{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x12, 0x34, 0x56};
    EXPECT_THROW(ReadExact(ReadJpeg, garbage), EInvalidGraphic);
}

TBytes LoadFound(const std::string& name) {
    std::ifstream in(test::FuzzCorpusPath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// The frame header's height and width (SOF0 or SOF2), big-endian.
void SetJpegSize(TBytes& jpg, std::uint16_t w, std::uint16_t h) {
    // Starts behind the two-byte start marker and changes the first frame header found. From the
    // marker at i come 2 marker bytes, 2 length bytes and 1 precision byte, which puts the height
    // at i + 5 and the width at i + 7. The loop condition keeps i + 8 inside the buffer.
    for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            jpg[i + 5] = Byte(h >> 8);
            jpg[i + 6] = Byte(h);
            jpg[i + 7] = Byte(w >> 8);
            jpg[i + 8] = Byte(w);
            return;
        }
    ADD_FAILURE() << "no frame header";
}

TEST_F(ImageCodecTest, JpegWithScanDataCutShortIsRefused) {
    // Fuzzing found both: libjpeg fills what is missing with grey, and the
    // large one decoded 40 million pixels of nothing from 197 bytes.
    for (const char* file : {"jpeg/found-jpeg-truncated-scan-16x16.jpg", "jpeg/found-jpeg-truncated-scan-40Mpx.jpg"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(ReadExact(ReadJpeg, LoadFound(file)), EInvalidGraphic);
    }
    // The scan data of a good file cut and closed with an end marker.
    TBytes good = LoadFile("halves.jpg");
    // Takes off the old end marker and the 38 bytes before it. With a new marker appended the file
    // looks properly finished, so only the missing scan data can give it away.
    TBytes cut(good.begin(), good.end() - 40);
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    EXPECT_THROW(ReadExact(ReadJpeg, cut), EInvalidGraphic);
}

TEST_F(ImageCodecTest, EveryReaderRefusesAnImageAboveThePixelLimit) {
    EXPECT_EQ(GetMaxImagePixels(), DefaultMaxImagePixels);
    // Headers asking for more than the default, well-formed otherwise.
    TBytes jpg = LoadFile("halves.jpg");
    // That is 400 million pixels, and the PNG below asks for 289 million; the default limit has to
    // lie under both.
    SetJpegSize(jpg, 20000, 20000);
    EXPECT_THROW(ReadExact(ReadJpeg, jpg), EInvalidGraphic);
    TBytes png = WritePng(TRasterImage(4, 4));
    SetIhdr(png, 17000, 17000);
    EXPECT_THROW(ReadExact(ReadPng, png), EInvalidGraphic);

    // A lowered limit: 16 x 16 pixels read at 256 and are refused at 255.
    const TRasterImage img(16, 16, 0xFF336699u);
    // The encoded bytes are prepared while the default limit still holds, because the limit
    // applies to every TRasterImage that is built and not only to the readers.
    struct Reader {
        const char* name;
        TBytes bytes;
    } readers[] = {
        {"BMP", WriteBmp(img, 24)},
        {"PNG", WritePng(img)},
        {"JPEG", LoadFile("halves.jpg")},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        // The limit is inclusive: 16 * 16 = 256 pixels pass at 256 and fail at 255.
        SetMaxImagePixels(256);
        EXPECT_EQ(ReadExact(ReadImage, r.bytes).Width, 16);
        SetMaxImagePixels(255);
        EXPECT_THROW(ReadExact(ReadImage, r.bytes), EInvalidGraphic);
    }
    // The limit is still 255 from the last pass of the loop, so even constructing a blank image of
    // 256 pixels raises.
    EXPECT_THROW(TRasterImage(16, 16), EInvalidGraphic);
    // Zero brings back the default. The setting outlives the calls that made it, so it is reset
    // before the test ends.
    SetMaxImagePixels(0);
    EXPECT_EQ(GetMaxImagePixels(), DefaultMaxImagePixels);
}

TEST_F(ImageCodecTest, FormatComesFromTheSignature) {
    TRasterImage img(2, 2, 0xFF336699u);
    TBytes bmp = WriteBmp(img, 24), png = WritePng(img), jpg = LoadFile("grey.jpg");
    EXPECT_EQ(DetectImageFormat(bmp.data(), bmp.size()), ifBMP);
    EXPECT_EQ(DetectImageFormat(png.data(), png.size()), ifPNG);
    EXPECT_EQ(DetectImageFormat(jpg.data(), jpg.size()), ifJPEG);
    // The PNG signature has 8 bytes, so a 7-byte prefix isn't enough to recognise it.
    EXPECT_EQ(DetectImageFormat(png.data(), 7), ifUnknown);
    EXPECT_EQ(DetectImageFormat(nullptr, 0), ifUnknown);
    EXPECT_EQ(ReadExact(ReadImage, bmp).Pixels, img.Pixels);
    EXPECT_EQ(ReadExact(ReadImage, png).Pixels, img.Pixels);
    EXPECT_EQ(ReadExact(ReadImage, jpg).Width, 8);
    // A signature that belongs to a real format but not to one of the readers raises, just as
    // unknown data would.
    EXPECT_THROW(ReadExact(ReadImage, TBytes{'G', 'I', 'F', '8', '9', 'a'}), EInvalidGraphic);
}

} // namespace
} // namespace velmora
