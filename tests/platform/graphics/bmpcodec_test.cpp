/*
 * Tests the BMP reader and writer from several sides. Small builders put files together byte by
 * byte for the reader, generated images are written and read back, and damaged files must raise
 * EInvalidGraphic. The table made by ReadCases serves both the plain reading test and the
 * truncation test, so a case added there is also cut at every length. Byte arrays reach the reader
 * through ReadExact, which copies them into a block of exactly their size.
 */
#include "platform/graphics/bmpcodec.h"

#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <cstring>
#include <memory>

namespace velmora {
namespace {

// ---- building BMP bytes by hand, independently of the writer

struct TBytesBuilder {
    TBytes B;
    // Keeps only the low byte of v, which lets the wider writers pass shifted values without
    // masking. Each writer returns the builder so that calls can be chained.
    TBytesBuilder& U8(std::uint32_t v) { B.push_back(Byte(v)); return *this; }
    // Low byte first, as BMP files store numbers: 0x7C00 becomes 00 7C.
    TBytesBuilder& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    TBytesBuilder& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
    TBytesBuilder& Raw(std::initializer_list<int> bytes) {
        for (int v : bytes) U8(std::uint32_t(v));
        return *this;
    }
    TBytesBuilder& Zeros(std::size_t n) {
        B.insert(B.end(), n, 0);
        return *this;
    }
};

// Builds the 40-byte header. A negative height goes through the cast as two's complement and marks
// a top-down image. The image size field stays 0, and colours is the number of table entries,
// where 0 leaves it to the bit depth.
TBytes InfoHeader(Integer w, Integer h, Integer bits, std::uint32_t compression = BI_RGB, std::uint32_t colours = 0) {
    TBytesBuilder b;
    b.U32(40).U32(std::uint32_t(w)).U32(std::uint32_t(h)).U16(1).U16(std::uint32_t(bits)).U32(compression).U32(0).U32(0).U32(0).U32(colours).U32(0);
    return b.B;
}

TBytes V5Header(Integer w, Integer h, Integer bits, std::uint32_t r, std::uint32_t g, std::uint32_t bl, std::uint32_t a) {
    TBytesBuilder b;
    b.U32(124).U32(std::uint32_t(w)).U32(std::uint32_t(h)).U16(1).U16(std::uint32_t(bits)).U32(BI_BITFIELDS).U32(0).U32(0).U32(0).U32(0).U32(0);
    // The info fields take 40 bytes and the four masks 16, so the masks end at byte 56 and zeros
    // fill the header up to its stated 124.
    b.U32(r).U32(g).U32(bl).U32(a).Zeros(124 - 56);
    return b.B;
}

// The older 12-byte header has 16-bit sizes and, unlike the 40-byte one, goes with colour tables
// of three bytes an entry.
TBytes CoreHeader(Integer w, Integer h, Integer bits) {
    TBytesBuilder b;
    b.U32(12).U16(std::uint32_t(w)).U16(std::uint32_t(h)).U16(1).U16(std::uint32_t(bits));
    return b.B;
}

// File header + header + colour table (+ masks) + bits.
TBytes BmpFile(const TBytes& header, const TBytes& table, const TBytes& bits) {
    TBytesBuilder b;
    // The offset of the bits counts from the start of the file, whose own header takes 14 bytes;
    // with a 40-byte header and no table it is 54.
    std::uint32_t off = std::uint32_t(14 + header.size() + table.size());
    b.Raw({'B', 'M'}).U32(off + std::uint32_t(bits.size())).U32(0).U32(off);
    b.B.insert(b.B.end(), header.begin(), header.end());
    b.B.insert(b.B.end(), table.begin(), table.end());
    b.B.insert(b.B.end(), bits.begin(), bits.end());
    return b.B;
}

// An exactly sized heap copy, so AddressSanitizer sees any read beyond it.
TRasterImage ReadExact(const TBytes& bytes, bool dib = false) {
    // At least one byte is allocated, so the reader gets a real pointer even for empty input,
    // while the size passed on stays 0.
    std::unique_ptr<Byte[]> copy(new Byte[std::max<std::size_t>(bytes.size(), 1)]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return dib ? ReadDib(copy.get(), bytes.size()) : ReadBmp(copy.get(), bytes.size());
}

// Pixels hold alpha in the top byte, then red, green and blue, so opaque colours begin with FF.
constexpr std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, K = 0xFF000000u, W = 0xFFFFFFFFu;

struct TReadCase {
    const char* Name;
    TBytes File;
    Integer Width, Height, Depth;
    std::vector<std::uint32_t> Pixels; // top-down
};

// Each case gives a file and the picture expected from it. The truncation test needs every byte of
// these files to matter, so no case may have spare bytes at its end.
std::vector<TReadCase> ReadCases() {
    const TBytes rgbq3 = TBytesBuilder().Raw({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}).B; // red, green, blue (B G R x)
    // Rows are stored bottom-up unless the height is negative. In the first case the byte 10100000
    // is the lower row, white red white, and 01000000 is the upper one, red white red. In the RLE8
    // case the pixels skipped by the delta keep index 0, red. In the RLE4 case the run 3, 0x12
    // gives indexes 1 2 1 and the absolute part gives 2 1 0; that makes six pixels for a width of
    // 5, and the last is dropped.
    return {
        {"core header, 1 bit, RGB triples", BmpFile(CoreHeader(3, 2, 1), TBytesBuilder().Raw({0, 0, 255, 255, 255, 255}).B,
                                                    TBytesBuilder().Raw({0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}).B),
         3, 2, 1, {R, W, R, W, R, W}},
        {"4 bits, three colours used", BmpFile(InfoHeader(3, 2, 4, BI_RGB, 3), rgbq3, TBytesBuilder().Raw({0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0}).B),
         3, 2, 4, {B, G, R, R, G, B}},
        {"8 bits top-down", BmpFile(InfoHeader(2, -2, 8, BI_RGB, 3), rgbq3, TBytesBuilder().Raw({2, 1, 0, 0, 0, 0, 0, 0}).B),
         2, 2, 8, {B, G, R, R}},
        {"index beyond the table is black", BmpFile(InfoHeader(1, 1, 8, BI_RGB, 3), rgbq3, TBytesBuilder().Raw({200, 0, 0, 0}).B),
         1, 1, 8, {K}},
        {"16 bits 5-5-5", BmpFile(InfoHeader(2, 1, 16), {}, TBytesBuilder().U16(0x7C00).U16(0x001F).B), 2, 1, 16, {R, B}},
        {"16 bits 5-6-5 masks after the header", BmpFile(InfoHeader(2, 1, 16, BI_BITFIELDS), TBytesBuilder().U32(0xF800).U32(0x07E0).U32(0x001F).B,
                                                         TBytesBuilder().U16(0x07E0).U16(0xF81F).B),
         2, 1, 16, {G, 0xFFFF00FFu}},
        {"24 bits bottom-up with row padding", BmpFile(InfoHeader(1, 2, 24), {}, TBytesBuilder().Raw({255, 0, 0, 0, 0, 0, 255, 0}).B),
         1, 2, 24, {R, B}},
        {"32 bits, fourth bytes zero: opaque", BmpFile(InfoHeader(2, 1, 32), {}, TBytesBuilder().U32(0x00123456).U32(0x00FFFFFF).B),
         2, 1, 32, {0xFF123456u, W}},
        {"32 bits V5 with an alpha mask", BmpFile(V5Header(2, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), {},
                                                  TBytesBuilder().U32(0x80FF0000).U32(0x0000FF00).B),
         2, 1, 32, {0x80FF0000u, 0x0000FF00u}},
        {"RLE8: runs, absolute run, delta, end of line", BmpFile(InfoHeader(4, 3, 8, BI_RLE8, 3), rgbq3,
                                                                 // bottom row: 2 x idx1, 2 x idx2; EOL
                                                                 // middle row: absolute 3 pixels 2 1 2 (padded); EOL
                                                                 // top row: delta (2, 0) then 1 x idx1; EOB
                                                                 TBytesBuilder().Raw({2, 1, 2, 2, 0, 0, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 0, 1, 1, 0, 1}).B),
         4, 3, 8, {R, R, G, R, B, G, B, R, G, G, B, B}},
        {"RLE4: alternating run and absolute nibbles", BmpFile(InfoHeader(5, 1, 4, BI_RLE4, 3), rgbq3,
                                                               TBytesBuilder().Raw({3, 0x12, 0, 3, 0x21, 0x00, 0, 1}).B),
         5, 1, 4, {G, B, G, B, G}},
    };
}

using BmpCodecTest = test::VelmoraTest;

TEST_F(BmpCodecTest, ReadsEveryHeaderDepthAndCompression) {
    for (const TReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.Name);
        TRasterImage img = ReadExact(c.File);
        EXPECT_EQ(img.Width, c.Width);
        EXPECT_EQ(img.Height, c.Height);
        EXPECT_EQ(img.BitDepth, c.Depth);
        EXPECT_EQ(img.Pixels, c.Pixels);
    }
}

TEST_F(BmpCodecTest, ReadsPackedDibsWithoutAFileHeader) {
    TBytes file = BmpFile(InfoHeader(2, -1, 24), {}, TBytesBuilder().Raw({255, 0, 0, 0, 255, 0, 0, 0}).B);
    // Cutting off the 14-byte file header leaves the info header followed directly by the bits,
    // which is the layout of a packed DIB.
    TBytes dib(file.begin() + 14, file.end());
    TRasterImage img = ReadExact(dib, true);
    EXPECT_EQ(img.Pixels, (std::vector<std::uint32_t>{B, G}));
}

// Fills an image with a repeatable pattern from the given colours, which must not be empty. With
// two colours, 7x + 3y modulo 2 gives a chequerboard, so neighbours differ in both directions.
TRasterImage Sample(Integer w, Integer h, const std::vector<std::uint32_t>& colours) {
    TRasterImage img(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) img.At(x, y) = colours[std::size_t(x * 7 + y * 3) % colours.size()];
    return img;
}

TEST_F(BmpCodecTest, WrittenFilesReadBackUnchanged) {
    // Each list has no more colours than its depth can index, 2 for 1 bit and 16 for 4 bits. With
    // more, the writer would map to the nearest entry and the pixels would not come back equal.
    struct TCase {
        Integer Depth;
        std::vector<std::uint32_t> Colours;
    } cases[] = {
        {1, {K, W}},
        {4, {R, G, B, K, W, 0xFF808080u}},
        {8, {R, G, B, 0xFF123456u, 0xFF654321u}},
        {24, {R, 0xFF010203u, 0xFFFEFDFCu}},
        {32, {0x80FF0000u, 0x00000000u, 0xFF00FF00u}},
    };
    for (const TCase& c : cases) {
        // At 1 bit these widths need 1, 1, 2 and 5 bytes a row, padded to 4, 4, 4 and 8.
        for (Integer w : {1, 7, 9, 33}) { // odd widths exercise row padding
            SCOPED_TRACE("depth " + std::to_string(c.Depth) + " width " + std::to_string(w));
            TRasterImage img = Sample(w, 5, c.Colours);
            TBytes file = WriteBmp(img, c.Depth);
            TRasterImage back = ReadExact(file);
            EXPECT_EQ(back.Width, w);
            EXPECT_EQ(back.Height, 5);
            EXPECT_EQ(back.BitDepth, c.Depth);
            EXPECT_EQ(back.Pixels, img.Pixels);
            // Only the 32-bit file brings alpha back; the colours of the other depths are all
            // opaque.
            EXPECT_EQ(back.HasAlpha, c.Depth == 32);
            if (c.Depth <= 8) {
                EXPECT_LE(back.Palette.size(), std::size_t(1) << c.Depth);
            }
        }
    }
}

TEST_F(BmpCodecTest, PaletteWritingKeepsTheImagePaletteOrMapsToTheNearest) {
    TRasterImage img = Sample(4, 4, {R, B});
    // Green is in the palette although no pixel uses it, so equality below shows that the table is
    // written whole and is not rebuilt from the pixels.
    img.Palette = {B, G, R};
    TRasterImage back = ReadExact(WriteBmp(img, 8));
    EXPECT_EQ(back.Palette, img.Palette); // the image's own table, in its order
    EXPECT_EQ(back.Pixels, img.Pixels);

    // More colours than 16: the standard table, nearest colour.
    TRasterImage many(20, 1);
    // Makes 20 distinct reds: 0xF0 to 0xF9 for the first ten pixels, and 0x1A to 0x23 for the
    // rest.
    for (Integer x = 0; x < 20; ++x) many.At(x, 0) = 0xFF000000u | std::uint32_t(x < 10 ? 0xF0 + x : 0x10 + x) << 16;
    TRasterImage mapped = ReadExact(WriteBmp(many, 4));
    EXPECT_EQ(mapped.Palette.size(), 16u);
    EXPECT_EQ(mapped.At(0, 0), R);
    // Pixel 15 has red 0x10 + 15 = 0x1F, which is closer to black than to any other entry of the
    // standard table.
    EXPECT_EQ(mapped.At(15, 0), K);
    // Depth 0 is the image's own, rounded up.
    many.BitDepth = 15;
    EXPECT_EQ(ReadExact(WriteBmp(many)).BitDepth, 24);
    // Reading supports 16 bits but writing does not, and asking for it outright raises where depth
    // 0 would have rounded up.
    EXPECT_THROW(WriteBmp(many, 16), EInvalidGraphicOperation);
    EXPECT_THROW(WriteBmp(TRasterImage()), EInvalidGraphicOperation);
}

TEST_F(BmpCodecTest, EveryTruncationRaises) {
    for (const TReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.Name);
        // Tries every length from nothing to one byte short, so even a missing padding byte or
        // half of the end mark must raise.
        for (std::size_t n = 0; n < c.File.size(); ++n) {
            TBytes cut(c.File.begin(), c.File.begin() + std::ptrdiff_t(n));
            EXPECT_THROW(ReadExact(cut), EInvalidGraphic) << "at " << n << " bytes";
        }
    }
}

// Overwrites four bytes in place, low byte first; at + 3 must lie inside the array.
void Patch32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = Byte(v >> (8 * i));
}

TEST_F(BmpCodecTest, MalformedHeadersRaise) {
    // Two rows of 2 pixels take 6 bytes each, padded to 8, so there are 16 bytes of bits and the
    // file has 70 in all.
    const TBytes good = BmpFile(InfoHeader(2, 2, 24), {}, TBytes(16, 0x55));
    // The unpatched file has to be readable, or the failures below would prove nothing about the
    // patched field.
    ASSERT_NO_THROW(ReadExact(good));
    // At counts from the start of the file, so the info header begins at 14 and its width is at
    // 18. An offset of 54 + 4 leaves 12 of the 16 bytes needed, and 0x40000001 entries of 4 bytes
    // wrap to 4 in 32 bits.
    struct TCase {
        const char* Name;
        std::size_t At;
        std::uint32_t Value;
    } cases[] = {
        {"bits offset beyond the file", 10, 0x7FFFFFFF},
        {"bits offset inside the file header", 10, 5},
        {"bits offset leaving too few bytes", 10, 54 + 4},
        {"header size unknown", 14, 20},
        {"header size beyond the file", 14, 124},
        {"zero width", 18, 0},
        {"negative width", 18, 0xFFFFFFFF},
        {"huge width", 18, 0x40000000},
        {"huge height", 22, 0x40000000},
        {"most negative height", 22, 0x80000000},
        {"zero height", 22, 0},
        {"width times height too large", 18, 0xFFFF},
        {"two planes", 26, 0x00180002},
        {"bit count 7", 28, 7},
        {"embedded JPEG", 30, 4},
        {"RLE8 at 24 bits", 30, BI_RLE8},
        {"bit fields at 24 bits", 30, BI_BITFIELDS},
        {"colour table larger than 256", 46, 100000},
        {"colour table that wraps when multiplied", 46, 0x40000001},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes bad = good;
        // Only the two bytes of the plane count are written; the bit count after them keeps its
        // 24.
        if (c.At == 26) { // planes and bit count share the dword
            bad[26] = Byte(c.Value);
            bad[27] = Byte(c.Value >> 8);
        } else {
            Patch32(bad, c.At, c.Value);
        }
        if (c.At == 46 && c.Value == 100000) bad[28] = 8; // an 8-bit image, whose table is limited to 256
        // A width of 1 keeps the rows as small as they can be, so the height alone makes the
        // picture too large.
        if (c.At == 22 && c.Value == 0x40000000) Patch32(bad, 18, 1);
        // The height is set to 0xFFFF as well, so it is the product of the two sizes that gets too
        // large.
        if (c.At == 18 && c.Value == 0xFFFF) Patch32(bad, 22, 0xFFFF);
        EXPECT_THROW(ReadExact(bad), EInvalidGraphic);
    }
    EXPECT_THROW(ReadExact(TBytesBuilder().Raw({'B', 'X'}).Zeros(60).B), EInvalidGraphic);
    // Called directly, because ReadExact would replace the null with a real pointer.
    EXPECT_THROW(ReadBmp(nullptr, 0), EInvalidGraphic);
    // A top-down RLE bitmap cannot exist.
    TBytes rle = BmpFile(InfoHeader(2, -1, 8, BI_RLE8, 2), TBytes(8, 0), TBytesBuilder().Raw({2, 1, 0, 1}).B);
    EXPECT_THROW(ReadExact(rle), EInvalidGraphic);
}

TEST_F(BmpCodecTest, RleDataThatRunsOutRaises) {
    // Three entries of 4 bytes, matching the colour count in the headers below.
    const TBytes table(12, 0);
    const TBytes streams[] = {
        TBytesBuilder().Raw({2, 1, 0, 0}).B,          // no end of bitmap
        TBytesBuilder().Raw({0, 200, 1, 2, 3}).B,     // absolute run longer than the data
        TBytesBuilder().Raw({0, 2, 5}).B,             // delta cut short
        TBytesBuilder().Raw({4}).B,                   // a count without its value
    };
    // The headers and the table are sound in each file, so the error has to come from decoding the
    // stream.
    for (const TBytes& s : streams) EXPECT_THROW(ReadExact(BmpFile(InfoHeader(4, 2, 8, BI_RLE8, 3), table, s)), EInvalidGraphic);
    // Runs and deltas beyond the picture are clipped, not written outside it.
    TBytes wide = BmpFile(InfoHeader(2, 2, 8, BI_RLE8, 3), table, TBytesBuilder().Raw({255, 1, 0, 2, 200, 200, 3, 1, 0, 1}).B);
    // The run of 255 overshoots a row of 2, the delta then moves 200 right and 200 on, and the run
    // of 3 lands wholly outside. The end mark is still reached, so the file reads without an
    // error.
    TRasterImage img = ReadExact(wide);
    EXPECT_EQ(img.Width, 2);
}

} // namespace
} // namespace velmora
