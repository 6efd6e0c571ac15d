/*
 * Tests device-independent bitmaps by moving pixels between three places: raw DIB bytes, GDI
 * drawing through device contexts, and TBitmap's scan lines and canvas. MakeInfo builds a header
 * with its colour table, PutRaw and GetRaw address the bytes by picture coordinates, and blits
 * from the fixture's Memory DC to its Target surface show what GDI makes of them. A section must
 * be selected into Memory before it can be drawn on or blitted, and taken out again before it is
 * deleted. TearDown compares the counts of live bitmaps and palettes with those at the start, so
 * ownership left open in a test body shows there.
 */
#include "platform/graphics/dib.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdihandle.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <climits>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

using test::PixelAt;

constexpr COLORREF Black = RGB(0, 0, 0), White = RGB(255, 255, 255), Red = RGB(255, 0, 0), Lime = RGB(0, 255, 0),
                   Blue = RGB(0, 0, 255), Yellow = RGB(255, 255, 0), Teal = RGB(0, 128, 128);

// A BITMAPINFO in its own memory, with exactly the room its colour table
// (or masks) takes, so reading past it is caught.
struct TInfo {
    // Sized once by whoever fills the struct. The pointers and references from the accessors below
    // point into this vector and die with any later resize.
    std::vector<Byte> Bytes;
    // BITMAPINFO itself ends in one 4-byte table entry, so the vector has to hold the header and
    // at least one entry to cover the whole struct. MakeInfo keeps to that even for depths without
    // a table.
    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(Bytes.data()); }
    BITMAPINFOHEADER& Header() { return Get()->bmiHeader; }
    // The table follows the header directly. Tests store colours here, or three DWORD masks, or
    // Word palette indexes, so the element size depends on the header and on the usage flag passed
    // with it.
    Byte* Table() { return Bytes.data() + sizeof(BITMAPINFOHEADER); }
    // Table entries are stored blue, green, red, reserved, the reverse of the order RGB takes.
    // Entry i has to lie within the room allocated, as nothing checks it.
    COLORREF Color(Integer i) {
        const Byte* q = Table() + 4 * i;
        return RGB(q[2], q[1], q[0]);
    }
};

// Room is counted in 4-byte entries. The default -1 fits it to the colours given, with at least
// one entry; a caller expecting a table or masks to be written passes more. An explicit room must
// not be smaller than the number of colours, because the fill loop does not check it.
TInfo MakeInfo(Integer w, Integer h, Integer bits, const std::vector<COLORREF>& colors = {},
               std::size_t tableRoom = std::size_t(-1)) {
    if (tableRoom == std::size_t(-1)) tableRoom = bits <= 8 ? std::max<std::size_t>(colors.size(), 1) : 1;
    TInfo info;
    info.Bytes.assign(sizeof(BITMAPINFOHEADER) + 4 * tableRoom, 0);
    BITMAPINFOHEADER& hdr = info.Header();
    // The remaining header fields keep the values of a fresh BITMAPINFOHEADER; tests that need
    // another compression or size set it after this call.
    hdr = BITMAPINFOHEADER{};
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = Word(bits);
    // With no colours this is 0, which at 8 bits or fewer means a full table of 2 to the power of
    // the depth. Output headers built this way therefore need that much room: 16 entries at 4
    // bits.
    hdr.biClrUsed = DWORD(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        Byte* q = info.Table() + 4 * i;
        q[0] = GetBValue(colors[i]);
        q[1] = GetGValue(colors[i]);
        q[2] = GetRValue(colors[i]);
    }
    return info;
}

// Raw pixel values in a DIB's bytes: a colour-table index, or 0xRRGGBB
// (plus the fourth byte at 32 bits). Y counts from the top.
Byte* RowOf(Byte* bits, const BITMAPINFOHEADER& h, Integer y) {
    // The sign of the height is the orientation, not a size. The smallest Integer cannot be
    // negated, so headers with that height must not be passed here.
    Integer rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Bottom-up DIBs store the lowest row first: with 3 rows, y = 0 is stored row 2 and y = 2 is
    // stored row 0. Top-down DIBs store row y at y.
    Integer stored = h.biHeight < 0 ? y : rows - 1 - y;
    // The step between rows is the padded length, not width times pixel size: 3 pixels at 24 bits
    // take 9 bytes but step by 12.
    return bits + std::size_t(stored) * std::size_t(DibRowBytes(h.biWidth, h.biBitCount));
}

// Writes one pixel and leaves its neighbours alone, also where they share a byte. Coordinates are
// not checked, and at 4 bits v has to be below 16 or it would spill into the pixel next to it.
void PutRaw(Byte* bits, const BITMAPINFOHEADER& h, Integer x, Integer y, std::uint32_t v) {
    Byte* row = RowOf(bits, h, y);
    switch (h.biBitCount) {
    // The leftmost pixel is the highest bit. For x = 10 this is byte 1 with mask 0x20: the bit is
    // cleared first, then v is shifted left by 5 into its place.
    case 1: row[x / 8] = Byte((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
    // Even pixels take the high half of the byte. Putting 2 at x = 3 into a byte of 0x1F keeps the
    // 0x10 and gives 0x12.
    case 4: row[x / 2] = x % 2 ? Byte((row[x / 2] & 0xF0) | v) : Byte((row[x / 2] & 0x0F) | (v << 4)); break;
    case 8: row[x] = Byte(v); break;
    case 24:
        // Low byte first, so 0xRRGGBB lands as blue, green, red, the order DIBs use.
        for (int i = 0; i < 3; ++i) row[3 * x + i] = Byte(v >> (8 * i));
        break;
    // Four bytes per pixel are written here, so this branch suits 32 bits and not 16, where it
    // would run into the next pixel.
    default:
        for (int i = 0; i < 4; ++i) row[4 * x + i] = Byte(v >> (8 * i));
        break;
    }
}

// The inverse of PutRaw, with the same addressing. At 32 bits the fourth byte comes back too, so
// comparing colours alone needs a mask of 0xFFFFFF.
std::uint32_t GetRaw(Byte* bits, const BITMAPINFOHEADER& h, Integer x, Integer y) {
    Byte* row = RowOf(bits, h, y);
    switch (h.biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 8: return row[x];
    case 24: return std::uint32_t(row[3 * x]) | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
    default: {
        std::uint32_t v;
        // Copied rather than cast, to avoid reading a Byte buffer through a pointer to another
        // type. The result matches PutRaw's byte order on a little-endian machine.
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

// 0xRRGGBB of a COLORREF, as 24- and 32-bit DIB pixels hold it.
std::uint32_t Rgb(COLORREF c) { return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// Gives each test a surface to look at and a memory DC to select bitmaps into. Both DCs belong to
// the fixture; bitmaps, fonts and palettes belong to the test that makes them.
class DibTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        Target = std::make_unique<TSurface>(W, H);
        TargetDC = CreateSurfaceDC(Target.get(), {0, 0, W, H}, {0, 0, W, H});
        Memory = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        // Both DCs go before the counts are compared, since a palette that is still selected stays
        // alive until its DC lets go of it.
        DeleteDC(TargetDC);
        DeleteDC(Memory);
        EXPECT_EQ(GdiObjectCount(gokBitmap), BitmapsBefore);
        EXPECT_EQ(GdiObjectCount(gokPalette), PalettesBefore);
        VelmoraTest::TearDown();
    }
    // Copies the memory DC's picture to the target surface.
    void ShowOnTarget(Integer w, Integer h) {
        // A failed ASSERT leaves this helper only, not the calling test, so the pixel checks after
        // it still run and may fail as well.
        ASSERT_TRUE(BitBlt(TargetDC, 0, 0, w, h, Memory, 0, 0, SRCCOPY));
    }
    void Fill(HDC dc, const TRect& r, COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }

    // The size of the target in pixels. Areas shown with ShowOnTarget have to fit into it; larger
    // sections are checked through their bytes instead.
    static constexpr Integer W = 16, H = 8;
    // Member initialisers run when the fixture is constructed, before SetUp, so the two counts
    // come from before the test has made anything.
    Integer BitmapsBefore = GdiObjectCount(gokBitmap);
    Integer PalettesBefore = GdiObjectCount(gokPalette);
    // Outlives TargetDC, which draws on it: TearDown deletes the DC, and the surface goes later
    // with the fixture.
    std::unique_ptr<TSurface> Target;
    HDC TargetDC = nullptr;
    HDC Memory = nullptr;
};

// ---- sections: bytes to pixels and back

TEST_F(DibTest, BytesWrittenThroughASectionShowAtTheNextBlitInEveryLayout) {
    // Five colours for five columns. At 8 bits a pixel's value is the position of its colour in
    // this list.
    const std::vector<COLORREF> table{Black, Red, Lime, Blue, Yellow};
    struct Case {
        Integer Bits;
        Integer Height; // negative: top-down
    } cases[] = {{8, 3}, {8, -3}, {24, 3}, {24, -3}, {32, 3}, {32, -3}};
    // Each row is the one above shifted left by one, so a flipped picture or a wrong row step
    // gives different colours instead of passing by symmetry.
    const COLORREF wanted[3][5] = {{Red, Lime, Blue, Yellow, Black},
                                   {Lime, Blue, Yellow, Black, Red},
                                   {Blue, Yellow, Black, Red, Lime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bits << " bits, height " << c.Height);
        TInfo info = MakeInfo(5, c.Height, c.Bits, c.Bits == 8 ? table : std::vector<COLORREF>{});
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        ASSERT_NE(bits, nullptr);
        HGDIOBJ old = SelectObject(Memory, ToGdiObj(dib));
        // Written after selection, without any call in between.
        auto put = [&](Integer x, Integer y, COLORREF color) {
            // The colour has to be in the table: for one that is missing, the search would give 5,
            // an index past the last entry.
            std::uint32_t v = c.Bits == 8 ? std::uint32_t(std::find(table.begin(), table.end(), color) - table.begin())
                                          : Rgb(color);
            PutRaw(static_cast<Byte*>(bits), info.Header(), x, y, v);
        };
        for (Integer y = 0; y < 3; ++y)
            for (Integer x = 0; x < 5; ++x) put(x, y, wanted[y][x]);
        ShowOnTarget(5, 3);
        for (Integer y = 0; y < 3; ++y)
            for (Integer x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(*Target, x, y), wanted[y][x]) << x << "," << y;
        // A later write shows at the next blit too.
        put(2, 1, Red);
        // Blitting a second time catches a picture that was taken from the bytes once and then
        // kept.
        ShowOnTarget(5, 3);
        EXPECT_EQ(PixelAt(*Target, 2, 1), Red);
        SelectObject(Memory, old);
        DeleteObject(dib);
    }
}

// The reverse direction: GDI draws and the raw bytes are read. One memory DC serves three sections
// in turn, and only the object replaced by the first selection is kept, to be put back at the end.
TEST_F(DibTest, DrawingThroughADCLandsInTheBytesInTheSectionsFormat) {
    // 8 bits: drawn colours take the nearest entry, and the picture shows
    // what the section holds.
    TInfo info8 = MakeInfo(4, 2, 8, {Black, White, Red, Teal});
    void* bits8 = nullptr;
    HBITMAP dib8 = CreateDIBSection(nullptr, info8.Get(), DIB_RGB_COLORS, &bits8, nullptr, 0);
    HGDIOBJ old = SelectObject(Memory, ToGdiObj(dib8));
    Fill(Memory, {0, 0, 2, 1}, Red);
    // The squared distance to teal is 100 + 64 + 144 = 308, against 34100 to black, so entry 3 is
    // stored.
    Fill(Memory, {2, 0, 4, 1}, RGB(10, 120, 140)); // nearest: teal
    EXPECT_EQ(GetRaw(static_cast<Byte*>(bits8), info8.Header(), 0, 0), 2u);
    EXPECT_EQ(GetRaw(static_cast<Byte*>(bits8), info8.Header(), 3, 0), 3u);
    EXPECT_EQ(GetRaw(static_cast<Byte*>(bits8), info8.Header(), 0, 1), 0u); // untouched: index 0
    EXPECT_EQ(GetPixel(Memory, 3, 0), Teal);
    // SetPixel answers the colour really stored. White is in the table, so it comes back
    // unchanged.
    EXPECT_EQ(SetPixel(Memory, 1, 1, White), White);
    EXPECT_EQ(GetRaw(static_cast<Byte*>(bits8), info8.Header(), 1, 1), 1u);

    // 24 bits, bottom-up: the top row is the last one in memory.
    TInfo info24 = MakeInfo(3, 2, 24);
    void* bits24 = nullptr;
    HBITMAP dib24 = CreateDIBSection(nullptr, info24.Get(), DIB_RGB_COLORS, &bits24, nullptr, 0);
    SelectObject(Memory, ToGdiObj(dib24));
    Fill(Memory, {0, 0, 3, 1}, RGB(10, 20, 30));
    const Byte* bytes = static_cast<Byte*>(bits24);
    EXPECT_EQ(bytes[0], 0); // bottom row, first pixel: still black
    // The drawn colour is RGB(10, 20, 30), and blue is stored first, hence 30, 20, 10.
    EXPECT_EQ(bytes[12], 30); // top row starts after one padded row of 12 bytes
    EXPECT_EQ(bytes[13], 20);
    EXPECT_EQ(bytes[14], 10);

    // Writes through the bytes and drawing on other pixels, with no flush
    // between them, both survive.
    PutRaw(static_cast<Byte*>(bits24), info24.Header(), 0, 1, Rgb(Blue));
    // This pixel is in the same row as the one just written through the bytes. Drawing on an older
    // copy of the row and storing it whole would lose the blue.
    Fill(Memory, {2, 1, 3, 2}, Lime);
    ShowOnTarget(3, 2);
    EXPECT_EQ(PixelAt(*Target, 0, 1), Blue);
    EXPECT_EQ(PixelAt(*Target, 2, 1), Lime);
    EXPECT_EQ(PixelAt(*Target, 1, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetRaw(static_cast<Byte*>(bits24), info24.Header(), 2, 1), Rgb(Lime));

    // Text is in the bytes once the call returns, and still after the
    // section leaves the DC.
    TInfo info32 = MakeInfo(40, -20, 32);
    void* bits32 = nullptr;
    HBITMAP dib32 = CreateDIBSection(nullptr, info32.Get(), DIB_RGB_COLORS, &bits32, nullptr, 0);
    SelectObject(Memory, ToGdiObj(dib32));
    Fill(Memory, {0, 0, 40, 20}, White);
    LOGFONT lf;
    lf.lfHeight = -14;
    // The angle is in tenths of a degree, so this is 90: the letter runs upwards from (4, 18),
    // which is why the start point is near the lower edge.
    lf.lfEscapement = 900; // drawn by the outline path
    SetFaceName(lf, u"Arial");
    HFONT font = CreateFontIndirect(lf);
    HGDIOBJ oldFont = SelectObject(Memory, ToGdiObj(font));
    SetBkMode(Memory, TRANSPARENT);
    TextOut(Memory, 4, 18, u"H");
    SelectObject(Memory, oldFont);
    SelectObject(Memory, old);
    GdiFlush();
    // Counts pixels that are no longer white, ignoring the fourth byte. The low threshold asks
    // only that something was drawn, so the exact shape and smoothing of the glyph do not matter.
    Integer dark = 0;
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 40; ++x)
            if ((GetRaw(static_cast<Byte*>(bits32), info32.Header(), x, y) & 0xFFFFFF) != 0xFFFFFF) ++dark;
    EXPECT_GT(dark, 5);
    DeleteObject(font);
    DeleteObject(dib8);
    DeleteObject(dib24);
    DeleteObject(dib32);
}

TEST_F(DibTest, GetObjectAnswersTheSectionsBitsAndHeader) {
    // Room for three entries, because bit fields put three DWORD masks where the colour table
    // would be.
    TInfo info = MakeInfo(5, -3, 16, {}, 3);
    info.Header().biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.Table(), masks, sizeof(masks));
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_TRUE(IsDIBSection(dib));
    // A null buffer asks for the size needed, which for a section is that of the larger
    // DIBSECTION.
    EXPECT_EQ(GetObject(ToGdiObj(dib), 0, nullptr), Integer(sizeof(DIBSECTION)));
    BITMAP bm;
    // The buffer size decides which structure is answered: the size of a BITMAP gives just that
    // part, the size of a DIBSECTION gives all of it, and one byte less than a BITMAP gives 0.
    EXPECT_EQ(GetObject(ToGdiObj(dib), sizeof(bm), &bm), Integer(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, 12); // 10 bytes padded to 4
    EXPECT_EQ(bm.bmBitsPixel, 16);
    DIBSECTION ds;
    EXPECT_EQ(GetObject(ToGdiObj(dib), sizeof(ds), &ds), Integer(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // The header keeps its negative height, while the BITMAP part above reports the plain number
    // of rows.
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
    // Three rows of 12 bytes. MakeInfo left the field at its initial value, so the section works
    // the size out.
    EXPECT_EQ(ds.dsBmih.biSizeImage, 36u);
    EXPECT_EQ(ds.dsBmih.biCompression, BI_BITFIELDS);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(ds.dshSection, nullptr);
    EXPECT_EQ(GetObject(ToGdiObj(dib), sizeof(bm) - 1, &bm), 0);

    // A 5-6-5 pixel: pure green fills all six bits.
    HGDIOBJ old = SelectObject(Memory, ToGdiObj(dib));
    Fill(Memory, {0, 0, 1, 1}, Lime);
    std::uint16_t px;
    // The section is top-down, so pixel (0, 0) is the first two bytes. Green 255 becomes 63, and
    // 63 shifted left by 5 is 0x07E0.
    std::memcpy(&px, bits, 2);
    EXPECT_EQ(px, 0x07E0);
    SelectObject(Memory, old);
    DeleteObject(dib);

    // A plain bitmap has no bits to show.
    HBITMAP ddb = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_FALSE(IsDIBSection(ddb));
    GetObject(ToGdiObj(ddb), sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBits, nullptr);
    DeleteObject(ddb);
}

TEST_F(DibTest, OneBitSectionsAreMonochromeOnlyInBlackAndWhite) {
    // Both sections have the same shape and get the same bits; only the tables differ, so any
    // difference in behaviour comes from the colours.
    TInfo mono = MakeInfo(8, 1, 1, {Black, White});
    TInfo coloured = MakeInfo(8, 1, 1, {Red, Blue});
    void* monoBits = nullptr;
    void* colourBits = nullptr;
    HBITMAP a = CreateDIBSection(nullptr, mono.Get(), DIB_RGB_COLORS, &monoBits, nullptr, 0);
    HBITMAP b = CreateDIBSection(nullptr, coloured.Get(), DIB_RGB_COLORS, &colourBits, nullptr, 0);
    // The left four pixels become 1 and the right four 0, so pixels 0 and 7 show one value each.
    static_cast<Byte*>(monoBits)[0] = 0xF0;
    static_cast<Byte*>(colourBits)[0] = 0xF0;
    HGDIOBJ old = SelectObject(Memory, ToGdiObj(a));
    EXPECT_EQ(GetDeviceCaps(Memory, BITSPIXEL), 1);
    // A monochrome source takes the text and background colours.
    SetTextColor(TargetDC, Teal);
    SetBkColor(TargetDC, Yellow);
    ShowOnTarget(8, 1);
    EXPECT_EQ(PixelAt(*Target, 0, 0), Yellow); // bit 1: white: background colour
    // Bit 0 is black in the source and takes the text colour.
    EXPECT_EQ(PixelAt(*Target, 7, 0), Teal);
    SelectObject(Memory, ToGdiObj(b));
    EXPECT_EQ(GetDeviceCaps(Memory, BITSPIXEL), 32);
    ShowOnTarget(8, 1);
    // A coloured section ignores the text and background colours set above: bit 1 is its own entry
    // 1.
    EXPECT_EQ(PixelAt(*Target, 0, 0), Blue);
    EXPECT_EQ(PixelAt(*Target, 7, 0), Red);
    // Changing the table redraws the pixels; black and white makes it
    // monochrome.
    RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(SetDIBColorTable(Memory, 0, 2, bw), 2u);
    EXPECT_EQ(GetDeviceCaps(Memory, BITSPIXEL), 1);
    RGBQUAD got[4];
    // Four entries are asked for from entry 1 of a table of two, so one is copied, and got[0] then
    // holds entry 1, white.
    EXPECT_EQ(GetDIBColorTable(Memory, 1, 4, got), 1u);
    EXPECT_EQ(got[0].rgbRed, 255);
    SelectObject(Memory, old);
    EXPECT_EQ(GetDIBColorTable(Memory, 0, 2, got), 0u); // no section selected
    DeleteObject(a);
    DeleteObject(b);
}

// ---- GetDIBits and SetDIBits

TEST_F(DibTest, PlainBitmapsRoundTripThroughEveryDepthWithItsColourTable) {
    // Colours every depth's standard table holds exactly.
    struct Case {
        Integer Bits;
        std::vector<COLORREF> Colors;
    } cases[] = {{1, {White, Black}},
                 {4, {Red, Teal, Yellow, Blue, White}},
                 {8, {Lime, Red, Black, Blue, RGB(51, 102, 153)}},
                 {24, {RGB(1, 2, 3), RGB(200, 100, 50), Teal}},
                 {32, {RGB(1, 2, 3), RGB(200, 100, 50), Teal}}};
    // An odd width leaves the last byte half used at 4 bits and gives padded rows at 8 and 24
    // bits: 7 bytes become 8, and 21 become 24.
    constexpr Integer w = 7, h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bits << " bits");
        HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        // In: pixel (x, y) has colour (x + y) mod n, through the caller's table.
        TInfo in = MakeInfo(w, h, c.Bits, c.Bits <= 8 ? c.Colors : std::vector<COLORREF>{});
        std::vector<Byte> bits(std::size_t(DibRowBytes(w, c.Bits)) * h);
        // Neighbouring pixels differ both across and down, so a shift by one column or one row is
        // noticed.
        auto colourAt = [&](Integer x, Integer y) { return c.Colors[std::size_t(x + y) % c.Colors.size()]; };
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x)
                PutRaw(bits.data(), in.Header(), x, y,
                       c.Bits <= 8 ? std::uint32_t(std::size_t(x + y) % c.Colors.size()) : Rgb(colourAt(x, y)));
        EXPECT_EQ(SetDIBits(TargetDC, bitmap, 0, h, bits.data(), in.Get(), DIB_RGB_COLORS), h);
        HGDIOBJ old = SelectObject(Memory, ToGdiObj(bitmap));
        EXPECT_EQ(GetPixel(Memory, 4, 2), colourAt(4, 2));
        SelectObject(Memory, old);
        // Out, top-down this time, into a buffer with guard bytes after it.
        TInfo out = MakeInfo(w, -h, c.Bits, {}, c.Bits <= 8 ? std::size_t(1) << c.Bits : 1);
        std::vector<Byte> back(std::size_t(DibRowBytes(w, c.Bits)) * h + 8, 0xAB);
        // Eight scans are asked for but the bitmap has three. The count is cut to what is there,
        // and the guard bytes show that nothing was written after the third row.
        EXPECT_EQ(GetDIBits(TargetDC, bitmap, 0, h + 5, back.data(), out.Get(), DIB_RGB_COLORS), h);
        EXPECT_EQ(out.Header().biSizeImage, DWORD(DibRowBytes(w, c.Bits) * h));
        for (Integer i = 0; i < 8; ++i) EXPECT_EQ(back[back.size() - 1 - i], 0xAB);
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x) {
                std::uint32_t v = GetRaw(back.data(), out.Header(), x, y);
                // The index is looked up in the table that came back, not in the caller's. A plain
                // bitmap holds colours, not indexes, so the numbers read may differ from those put
                // in while the colours must agree.
                COLORREF got = c.Bits <= 8 ? out.Color(Integer(v)) : RGB(v >> 16, v >> 8, v);
                EXPECT_EQ(got, colourAt(x, y)) << x << "," << y;
            }
        DeleteObject(bitmap);
    }
}

TEST_F(DibTest, SectionsKeepTheirIndexesAndTableThroughGetAndSetDIBits) {
    // Index 0 and 3 are both black: only the bytes tell them apart.
    const std::vector<COLORREF> table{Black, Red, Lime, Black};
    for (Integer bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        // One bit can tell just two entries apart, so that depth uses black and red and the others
        // use all four.
        std::vector<COLORREF> t(table.begin(), table.begin() + (bits == 1 ? 2 : 4));
        TInfo info = MakeInfo(6, 2, bits, t);
        // The pointer to the bits is optional; here the bytes are reached through SetDIBits and
        // GetDIBits alone.
        HBITMAP dib = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        std::vector<Byte> in(std::size_t(DibRowBytes(6, bits)) * 2, 0);
        for (Integer x = 0; x < 6; ++x) PutRaw(in.data(), info.Header(), x, 0, std::uint32_t(x % t.size()));
        // No DC is needed, since the table holds colours and not palette indexes.
        EXPECT_EQ(SetDIBits(nullptr, dib, 0, 2, in.data(), info.Get(), DIB_RGB_COLORS), 2);
        TInfo out = MakeInfo(6, 2, bits, {}, std::size_t(1) << bits);
        // Filled with 0xAB while the input is zero outside the pixels. Comparing the whole buffers
        // therefore also requires the padding to be written as zeros, such as the last 2 of 8
        // bytes per row at 8 bits.
        std::vector<Byte> back(in.size(), 0xAB);
        EXPECT_EQ(GetDIBits(TargetDC, dib, 0, 2, back.data(), out.Get(), DIB_RGB_COLORS), 2);
        EXPECT_EQ(back, in);
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(out.Color(Integer(i)), t[i]);
        DeleteObject(dib);
    }
}

TEST_F(DibTest, ScansCountFromTheDibsFirstStoredRow) {
    HBITMAP bitmap = CreateBitmap(2, 4, 1, 32, nullptr);
    HGDIOBJ stock = SelectObject(Memory, ToGdiObj(bitmap));
    const COLORREF rows[4] = {Red, Lime, Blue, Yellow}; // top to bottom
    for (Integer y = 0; y < 4; ++y) Fill(Memory, {0, y, 2, y + 1}, rows[y]);
    // The bitmap leaves the DC before its bits are read, as GetDIBits requires of its bitmap.
    SelectObject(Memory, stock);

    // Bottom-up: scan 1 is the second row from the bottom.
    TInfo up = MakeInfo(2, 4, 24);
    // Room for a single scan: 2 pixels at 24 bits are 6 bytes, padded to 8. The header still
    // describes all four rows; the start and count arguments pick the part to copy.
    std::vector<Byte> one(8);
    EXPECT_EQ(GetDIBits(TargetDC, bitmap, 1, 1, one.data(), up.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(RGB(one[2], one[1], one[0]), Blue);
    // Top-down: scan 1 is the second row from the top.
    TInfo down = MakeInfo(2, -4, 24);
    EXPECT_EQ(GetDIBits(TargetDC, bitmap, 1, 1, one.data(), down.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(RGB(one[2], one[1], one[0]), Lime);
    // Past the last scan nothing is copied.
    EXPECT_EQ(GetDIBits(TargetDC, bitmap, 4, 1, one.data(), down.Get(), DIB_RGB_COLORS), 0);
    // Setting two scans from scan 2 of a bottom-up DIB: the top two rows.
    std::vector<Byte> two(16, 0);
    two[2] = 255;      // scan 2 (second from top): red... pixel 0
    two[8 + 0] = 255;  // scan 3 (the top row): blue, pixel 0
    // Five scans are asked for from scan 2 of 4, so two are taken, which is exactly what the 16
    // bytes hold.
    EXPECT_EQ(SetDIBits(nullptr, bitmap, 2, 5, two.data(), up.Get(), DIB_RGB_COLORS), 2);
    SelectObject(Memory, ToGdiObj(bitmap));
    EXPECT_EQ(GetPixel(Memory, 0, 0), Blue);
    EXPECT_EQ(GetPixel(Memory, 0, 1), Red);
    // The second pixel of the buffer's row is zero, so lime was overwritten with black: a scan is
    // set across its whole width.
    EXPECT_EQ(GetPixel(Memory, 1, 1), Black);
    EXPECT_EQ(GetPixel(Memory, 0, 2), Blue); // untouched
    SelectObject(Memory, stock);
    DeleteObject(bitmap);
}

TEST_F(DibTest, HeaderOnlyCallsFillTheHeaderAndWriteNoBits) {
    HBITMAP ddb = CreateBitmap(9, 5, 1, 32, nullptr);
    // A depth of 0 with no bits asks for a description of the bitmap rather than for a conversion.
    TInfo info = MakeInfo(0, 0, 0);
    EXPECT_EQ(GetDIBits(TargetDC, ddb, 0, 5, nullptr, info.Get(), DIB_RGB_COLORS), 5);
    EXPECT_EQ(info.Header().biWidth, 9);
    EXPECT_EQ(info.Header().biHeight, 5);
    EXPECT_EQ(info.Header().biBitCount, 32);
    EXPECT_EQ(info.Header().biSizeImage, 9u * 4 * 5);
    // With a depth, the table comes too (the standard one for a plain bitmap).
    TInfo four = MakeInfo(9, 5, 4, {}, 16);
    EXPECT_EQ(GetDIBits(TargetDC, ddb, 0, 5, nullptr, four.Get(), DIB_RGB_COLORS), 5);
    // Nine pixels at 4 bits are 36 bits, or 5 bytes, padded to 8.
    EXPECT_EQ(four.Header().biSizeImage, 8u * 5);
    EXPECT_EQ(four.Color(9), Red);
    // A section answers its own format.
    TInfo sectionInfo = MakeInfo(3, -2, 8, {Red, Blue});
    HBITMAP dib = CreateDIBSection(nullptr, sectionInfo.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    TInfo query = MakeInfo(0, 0, 0);
    // The answer is the section's number of rows although no scans are asked for. The query has
    // room for one table entry while the section has two, so just the header may be filled.
    EXPECT_EQ(GetDIBits(TargetDC, dib, 0, 0, nullptr, query.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(query.Header().biBitCount, 8);
    EXPECT_EQ(query.Header().biHeight, -2);
    EXPECT_EQ(query.Header().biClrUsed, 2u);
    // Bits with no depth is no request.
    query.Header().biBitCount = 0;
    std::vector<Byte> bits(64);
    EXPECT_EQ(GetDIBits(TargetDC, ddb, 0, 5, bits.data(), query.Get(), DIB_RGB_COLORS), 0);
    DeleteObject(ddb);
    DeleteObject(dib);
}

TEST_F(DibTest, MalformedHeadersAreRefusedWithoutTouchingMemory) {
    struct Case {
        // Names the case in the trace when a check fails.
        const char* What;
        Integer Width, Height, Bits;
        // The defaults below describe an ordinary uncompressed header, so each case spells out
        // just what it needs to be refused, plus the fields before it.
        DWORD Compression = BI_RGB;
        DWORD ClrUsed = 0;
        DWORD HeaderSize = 40;
        Word Planes = 1;
        std::vector<DWORD> Masks = {};
    } cases[] = {
        {"zero width", 0, 4, 24},
        {"negative width", -3, 4, 24},
        {"zero height", 4, 0, 24},
        {"most negative height", 4, INT_MIN, 24},
        {"side too long", 40000, 1, 8},
        {"too many pixels", 30000, 30000, 8},
        {"depth 0", 4, 4, 0},
        {"depth 7", 4, 4, 7},
        {"depth 64", 4, 4, 64},
        {"two planes", 4, 4, 24, BI_RGB, 0, 40, 2},
        {"core header", 4, 4, 24, BI_RGB, 0, 12},
        {"odd header size", 4, 4, 24, BI_RGB, 0, 41},
        {"run-length", 4, 4, 8, BI_RLE8},
        {"unknown compression", 4, 4, 24, 9},
        {"bit fields at 24 bits", 4, 4, 24, BI_BITFIELDS, 0, 40, 1, {0xFF0000, 0xFF00, 0xFF}},
        {"zero mask", 4, 4, 16, BI_BITFIELDS, 0, 40, 1, {0xF800, 0, 0x1F}},
        {"overlapping masks", 4, 4, 16, BI_BITFIELDS, 0, 40, 1, {0xF800, 0x0FE0, 0x1F}},
        {"split mask", 4, 4, 32, BI_BITFIELDS, 0, 40, 1, {0xFF00FF, 0xFF00, 0xFF000000}},
        {"mask wider than 16 bits", 4, 4, 16, BI_BITFIELDS, 0, 40, 1, {0x1F0000, 0x07E0, 0x1F}},
        {"colour table too long", 4, 4, 8, BI_RGB, 257},
        {"two-colour depth with three colours", 4, 4, 1, BI_RGB, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Exactly a header and the masks: a colour table read would overrun.
        TInfo info;
        info.Bytes.assign(sizeof(BITMAPINFOHEADER) + 4 * std::max<std::size_t>(c.Masks.size(), 1), 0);
        BITMAPINFOHEADER& h = info.Header();
        h = BITMAPINFOHEADER{};
        h.biSize = c.HeaderSize;
        h.biWidth = c.Width;
        h.biHeight = c.Height;
        h.biPlanes = c.Planes;
        h.biBitCount = Word(c.Bits);
        h.biCompression = c.Compression;
        h.biClrUsed = c.ClrUsed;
        for (std::size_t i = 0; i < c.Masks.size(); ++i) std::memcpy(info.Table() + 4 * i, &c.Masks[i], 4);
        // Starts as a non-null value so that the check below proves a failed call clears the
        // pointer instead of leaving it as it was.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
        std::vector<Byte> pixels(4, 0x5A); // far too small for any accepted header
        // The same header goes through each way in: making a section, setting bits, stretching and
        // copying to a device. A call that read pixels before checking the header would run past
        // these 4 bytes.
        EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, pixels.data(), info.Get(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(StretchDIBits(TargetDC, 0, 0, 4, 4, 0, 0, 4, 4, pixels.data(), info.Get(), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(SetDIBitsToDevice(TargetDC, 0, 0, 4, 4, 0, 0, 0, 4, pixels.data(), info.Get(), DIB_RGB_COLORS), 0);
        // Colour counts and masks are the caller's only on the way in.
        if (c.Bits != 0 && c.ClrUsed == 0 && c.Masks.empty()) {
            EXPECT_EQ(GetDIBits(TargetDC, target, 0, 4, pixels.data(), info.Get(), DIB_RGB_COLORS), 0);
            EXPECT_EQ(pixels, std::vector<Byte>(4, 0x5A));
        }
        HGDIOBJ old = SelectObject(Memory, ToGdiObj(target));
        // A bitmap made without bits reads as white here, so white means the refused calls left it
        // alone.
        EXPECT_EQ(GetPixel(Memory, 0, 0), White); // nothing set
        SelectObject(Memory, old);
        DeleteObject(target);
    }

    // A biSizeImage smaller than the rows say the buffer is refused.
    TInfo small = MakeInfo(4, 4, 24);
    // Four rows of 12 bytes need 48, one more than stated. What counts is the part asked for: two
    // rows need 24 and are accepted below.
    small.Header().biSizeImage = 47;
    std::vector<Byte> rows(47);
    HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, rows.data(), small.Get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(nullptr, target, 0, 2, rows.data(), small.Get(), DIB_RGB_COLORS), 2); // 2 rows fit
    // Section handles, palette indexes for output and bad handles fail.
    TInfo good = MakeInfo(4, 4, 24);
    // Any address will do, since the test wants a section handle that is not null to be refused.
    int fakeMapping = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, good.Get(), DIB_RGB_COLORS, nullptr, &fakeMapping, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, good.Get(), 7, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetDIBits(TargetDC, target, 0, 4, rows.data(), good.Get(), DIB_PAL_COLORS), 0);
    // Reading bits needs a DC even with plain colours, unlike setting them, which works with null
    // throughout these tests.
    EXPECT_EQ(GetDIBits(nullptr, target, 0, 4, rows.data(), good.Get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(TargetDC, reinterpret_cast<HBITMAP>(std::uintptr_t(0x1234)), 0, 4, rows.data(), good.Get(),
                        DIB_RGB_COLORS),
              0);
    EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, nullptr, good.Get(), DIB_RGB_COLORS), 0);
    DeleteObject(target);
}

// ---- drawing DIBs on devices

TEST_F(DibTest, StretchDIBitsAndSetDIBitsToDeviceTakeTheSourceFromTheLowerLeftOfBottomUpDibs) {
    // A 2 x 2 bottom-up DIB: bottom row red, lime; top row blue, yellow.
    TInfo info = MakeInfo(2, 2, 8, {Red, Lime, Blue, Yellow});
    // Each row is two indexes and two bytes of padding, and the first four bytes are the bottom
    // row.
    const Byte bits[8] = {0, 1, 0, 0, 2, 3, 0, 0};
    // The result counts the DIB's own scans, not the rows drawn or the rows of the source
    // rectangle: it is 2 for this 4-row target and again 2 for the one-pixel source below.
    EXPECT_EQ(StretchDIBits(TargetDC, 0, 0, 4, 4, 0, 0, 2, 2, bits, info.Get(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(PixelAt(*Target, 0, 0), Blue);
    // Each source pixel covers 2 x 2 target pixels, so (3, 1) comes from the right pixel of the
    // top row.
    EXPECT_EQ(PixelAt(*Target, 3, 1), Yellow);
    EXPECT_EQ(PixelAt(*Target, 1, 2), Red);
    EXPECT_EQ(PixelAt(*Target, 3, 3), Lime);
    // The source rectangle (0, 0, 1 x 1) is the lower-left pixel.
    EXPECT_EQ(StretchDIBits(TargetDC, 8, 0, 2, 2, 0, 0, 1, 1, bits, info.Get(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(PixelAt(*Target, 9, 1), Red);
    // Raster operations apply.
    EXPECT_EQ(StretchDIBits(TargetDC, 8, 0, 2, 2, 0, 0, 1, 1, bits, info.Get(), DIB_RGB_COLORS, SRCINVERT), 2);
    // The previous call left red here, and red combined with itself by exclusive or is 0.
    EXPECT_EQ(PixelAt(*Target, 9, 1), Black);

    // A 1 x 4 bottom-up DIB given as its scans 1 and 2 (the middle rows):
    // only those rows are drawn.
    Fill(TargetDC, {0, 0, W, H}, White);
    TInfo column = MakeInfo(1, 4, 8, {Red, Lime, Blue, Yellow});
    const Byte scans[8] = {1, 0, 0, 0, 2, 0, 0, 0}; // scan 1: lime; scan 2: blue
    // The target rectangle is placed for all four rows, and scan s goes to row 3 - s: scan 1 to
    // row 2 and scan 2 to row 1. Rows 0 and 3 were not supplied and keep their white.
    EXPECT_EQ(SetDIBitsToDevice(TargetDC, 5, 0, 1, 4, 0, 0, 1, 2, scans, column.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(PixelAt(*Target, 5, 0), White);
    EXPECT_EQ(PixelAt(*Target, 5, 1), Blue);
    EXPECT_EQ(PixelAt(*Target, 5, 2), Lime);
    EXPECT_EQ(PixelAt(*Target, 5, 3), White);
}

// ---- palettes

TEST_F(DibTest, PalettesAnswerTheirEntriesAndTheNearestIndex) {
    const COLORREF colors[] = {Black, RGB(250, 0, 0), RGB(0, 200, 0), RGB(250, 0, 0), White};
    // LOGPALETTE has a variable length, so it is built in a byte buffer. The struct already
    // includes one entry, which leaves the buffer one entry larger than needed.
    std::vector<Byte> buffer(sizeof(LOGPALETTE) + sizeof(colors) / sizeof(colors[0]) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 5;
    for (Integer i = 0; i < 5; ++i) {
        PALETTEENTRY e{GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i]), 0};
        std::memcpy(buffer.data() + offsetof(LOGPALETTE, palPalEntry) + 4 * i, &e, 4);
    }
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(GetObjectType(ToGdiObj(pal)), DWORD(OBJ_PAL));
    Word count = 0;
    // For a palette GetObject answers just the number of entries, as a 2-byte value.
    EXPECT_EQ(GetObject(ToGdiObj(pal), sizeof(count), &count), 2);
    EXPECT_EQ(count, 5);
    struct Case {
        COLORREF Color;
        UINT Index;
    } nearest[] = {
        {Black, 0},              {RGB(250, 0, 0), 1},   // exact; of two equal entries the first
        {RGB(255, 40, 40), 1},   {RGB(0, 170, 10), 2},  {RGB(200, 200, 200), 4},
        {RGB(60, 60, 60), 0},    {RGB(100, 130, 0), 2}, // green 14900, black 26900, red 39400
    };
    // The match is the smallest sum of squared differences. For RGB(60, 60, 60) black is 10800
    // away and green 26800; for RGB(200, 200, 200) white is 9075 away and green 80000.
    for (const Case& c : nearest) EXPECT_EQ(GetNearestPaletteIndex(pal, c.Color), c.Index) << std::hex << c.Color;
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, Black), CLR_INVALID);

    PALETTEENTRY got[8];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 5u);
    // Eight entries from entry 3 of five leaves two, so got[1] is entry 4, the white one.
    EXPECT_EQ(GetPaletteEntries(pal, 3, 8, got), 2u);
    EXPECT_EQ(got[1].peRed, 255);
    PALETTEENTRY blue{0, 0, 255, 0};
    // Three entries are announced but one fits after index 4. The count has to be cut before the
    // source is read, because just one entry stands behind the pointer.
    EXPECT_EQ(SetPaletteEntries(pal, 4, 3, &blue), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 200)), 4u);
    EXPECT_EQ(GetPaletteEntries(pal, 5, 1, got), 0u);

    // Refused: nothing, no entries, another version.
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    lp->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    // A valid count again, so that the version alone is the reason for the next refusal.
    lp->palNumEntries = 1;
    lp->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(lp), nullptr);

    HPALETTE halftone = CreateHalftonePalette(TargetDC);
    EXPECT_EQ(GetPaletteEntries(halftone, 0, 0, nullptr), 256u);
    EXPECT_EQ(GetPaletteEntries(FromGdiObj<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 0, nullptr), 20u);
    DeleteObject(halftone);
    DeleteObject(pal);
}

TEST_F(DibTest, SelectedPalettesAreKeptByTheDCAndServePaletteIndexTables) {
    HPALETTE stock = FromGdiObj<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(Memory, OBJ_PAL), ToGdiObj(stock));
    HPALETTE halftone = CreateHalftonePalette(Memory);
    // Selecting answers the palette that was in the DC before, as SelectObject does.
    EXPECT_EQ(SelectPalette(Memory, halftone, 0), stock);
    EXPECT_EQ(RealizePalette(Memory), 0u);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
    // Selecting null fails and changes nothing: the halftone palette is the one saved and restored
    // below.
    EXPECT_EQ(SelectPalette(Memory, nullptr, 0), nullptr);
    // Restoring a saved state brings its palette back.
    Integer saved = SaveDC(Memory);
    SelectPalette(Memory, stock, 0);
    RestoreDC(Memory, saved);
    EXPECT_EQ(GetCurrentObject(Memory, OBJ_PAL), ToGdiObj(halftone));

    // DIB_PAL_COLORS: the table holds indexes into the DC's palette.
    TInfo info = MakeInfo(2, 1, 8, {}, 1);
    // Set by hand because no colours were passed. Two Word indexes fill exactly the one 4-byte
    // entry allocated.
    info.Header().biClrUsed = 2;
    const Word indexes[2] = {9, 12}; // the halftone palette's red and blue
    std::memcpy(info.Table(), indexes, sizeof(indexes));
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(Memory, info.Get(), DIB_PAL_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    // Pixel 0 keeps index 0 and pixel 1 gets index 1, which go through the table to palette
    // entries 9 and 12.
    static_cast<Byte*>(bits)[1] = 1;
    // Read through a DC other than the one that supplied the palette, so the colours have to come
    // with the section.
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(other, ToGdiObj(dib));
    EXPECT_EQ(GetPixel(other, 0, 0), Red);
    EXPECT_EQ(GetPixel(other, 1, 0), Blue);
    SelectObject(other, old);
    DeleteDC(other);
    EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_PAL_COLORS, &bits, nullptr, 0), nullptr); // needs a DC

    // A selected palette outlives DeleteObject until the DC lets go.
    Integer live = GdiObjectCount(gokPalette);
    // The call succeeds although the palette is in use, but the object count stays the same until
    // another palette is selected.
    EXPECT_TRUE(DeleteObject(halftone));
    EXPECT_EQ(GdiObjectCount(gokPalette), live);
    // The handle that comes back is just compared. The deletion takes effect with this call, as
    // the count below shows, so it must not be used afterwards.
    EXPECT_EQ(SelectPalette(Memory, stock, 0), halftone);
    EXPECT_EQ(GdiObjectCount(gokPalette), live - 1);
    DeleteObject(dib);
}

// ---- TBitmap's formats and palette

TEST_F(DibTest, PaletteFormatScanLinesHoldIndexesThatDrawingLeavesAlone) {
    TBitmap b(6, 2);
    // Asking for a palette format turns the device bitmap into a section, the form that can hold
    // indexes.
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(b.GetHandleType(), bmDIB);
    EXPECT_TRUE(IsDIBSection(b.GetHandle()));
    // Entries 5 and 200 are both black: only the index tells them apart.
    HPALETTE pal = b.GetPalette();
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 256u);
    PALETTEENTRY entries[256];
    // Starting from the current entries keeps the standard colours, so index 9 is still red and 12
    // still blue after the two changes.
    GetPaletteEntries(pal, 0, 256, entries);
    entries[5] = {0, 0, 0, 0};
    entries[200] = {0, 0, 0, 0};
    std::vector<Byte> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    std::memcpy(buffer.data() + offsetof(LOGPALETTE, palPalEntry), entries, sizeof(entries));
    // The new handle is neither kept nor deleted here. The palette count in TearDown comes out
    // right because the bitmap takes it over.
    b.SetPalette(CreatePalette(lp));
    auto* row = static_cast<Byte*>(b.GetScanLine(0));
    row[0] = 200;
    row[1] = 9; // red in the standard table
    // Drawing goes to the other row. If the bitmap were rebuilt from its colours afterwards, index
    // 200 could come back as another black entry.
    b.GetCanvas()->SetPixel(3, 1, clBlue);
    EXPECT_EQ(b.GetCanvas()->GetPixel(1, 0), TColor(clRed));
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), TColor(clBlack));
    // Fetched again so that the check does not depend on a pointer taken before the canvas was
    // used.
    row = static_cast<Byte*>(b.GetScanLine(0));
    EXPECT_EQ(row[0], 200);
    EXPECT_EQ(static_cast<Byte*>(b.GetScanLine(1))[3], 12); // blue's index
    // A copy keeps the indexes; a new palette recolours them.
    TBitmap copy;
    copy.Assign(&b);
    EXPECT_EQ(static_cast<Byte*>(copy.GetScanLine(0))[0], 200);
    entries[200] = {0, 255, 0, 0};
    std::memcpy(buffer.data() + offsetof(LOGPALETTE, palPalEntry), entries, sizeof(entries));
    copy.SetPalette(CreatePalette(lp));
    // The pixel was black before and its byte is still 200, so the change comes from the new table
    // alone.
    EXPECT_EQ(copy.GetCanvas()->GetPixel(0, 0), TColor(clLime));
    EXPECT_EQ(static_cast<Byte*>(copy.GetScanLine(0))[0], 200);

    // Four and one bits keep theirs too; colour formats have no palette.
    TBitmap four(3, 1);
    four.SetPixelFormat(pf4bit);
    static_cast<Byte*>(four.GetScanLine(0))[0] = 0x9C; // red, blue
    EXPECT_EQ(four.GetCanvas()->GetPixel(0, 0), TColor(clRed));
    EXPECT_EQ(four.GetCanvas()->GetPixel(1, 0), TColor(clBlue));
    EXPECT_EQ(GetPaletteEntries(four.GetPalette(), 0, 0, nullptr), 16u);
    TBitmap deep(2, 2);
    deep.SetPixelFormat(pf24bit);
    EXPECT_EQ(deep.GetPalette(), nullptr);
    // The caller owns the released palette and has to delete it. The bitmap no longer answers with
    // that handle.
    HPALETTE given = four.ReleasePalette();
    EXPECT_NE(given, nullptr);
    EXPECT_NE(four.GetPalette(), given);
    DeleteObject(given);
}

TEST_F(DibTest, HandleTypeFollowsTheFormatAndScanLinesFollowAnyOrientation) {
    TBitmap b(4, 3);
    EXPECT_EQ(b.GetPixelFormat(), pfDevice);
    EXPECT_EQ(b.GetHandleType(), bmDDB);
    EXPECT_FALSE(IsDIBSection(b.GetHandle()));
    // A mark that shows whether the picture survives the change from device bitmap to section.
    b.GetCanvas()->SetPixel(1, 1, clRed);
    b.SetHandleType(bmDIB);
    EXPECT_EQ(b.GetPixelFormat(), pf32bit);
    EXPECT_TRUE(IsDIBSection(b.GetHandle()));
    EXPECT_EQ(b.GetCanvas()->GetPixel(1, 1), TColor(clRed));
    b.SetHandleType(bmDDB);
    EXPECT_EQ(b.GetPixelFormat(), pfDevice);

    // A monochrome device bitmap becomes a section when its scan lines are asked for.
    TBitmap mono;
    // SetHandle takes the bitmap over, so no DeleteObject follows here or for the section handed
    // over further down.
    mono.SetHandle(CreateBitmap(8, 1, 1, 1, nullptr));
    EXPECT_EQ(mono.GetHandleType(), bmDDB);
    EXPECT_TRUE(mono.GetMonochrome());
    // The low four bits are the right half, so pixel 0 is black and pixel 7 white.
    static_cast<Byte*>(mono.GetScanLine(0))[0] = 0x0F;
    EXPECT_EQ(mono.GetHandleType(), bmDIB);
    EXPECT_TRUE(mono.GetMonochrome());
    EXPECT_EQ(mono.GetCanvas()->GetPixel(0, 0), TColor(clBlack));
    EXPECT_EQ(mono.GetCanvas()->GetPixel(7, 0), TColor(clWhite));

    // A bottom-up section handed over: row 0 is the last in memory.
    TInfo info = MakeInfo(2, 3, 24);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    TBitmap taken;
    taken.SetHandle(dib);
    EXPECT_EQ(taken.GetPixelFormat(), pf24bit);
    // Two pixels at 24 bits are 6 bytes, padded to 8, so the third stored row starts at 2 x 8 =
    // 16.
    EXPECT_EQ(taken.GetScanLine(0), static_cast<Byte*>(bits) + 16);
    EXPECT_EQ(taken.GetScanLine(2), bits);

    // A 1-bit picture in two colours keeps them.
    TRasterImage img(2, 1);
    // Raster pixels are 0xAARRGGBB: opaque red, then opaque blue, matching the two palette entries
    // in order.
    img.At(0, 0) = 0xFFFF0000u;
    img.At(1, 0) = 0xFF0000FFu;
    img.BitDepth = 1;
    img.Palette = {0xFFFF0000u, 0xFF0000FFu};
    TBitmap twoColour;
    twoColour.SetImage(img);
    EXPECT_EQ(twoColour.GetPixelFormat(), pf1bit);
    EXPECT_FALSE(twoColour.GetMonochrome());
    // Two pixels use the top two bits, and the mask drops the rest. Red is index 0 and blue index
    // 1, so the bits are 01, or 0x40.
    EXPECT_EQ(static_cast<Byte*>(twoColour.GetScanLine(0))[0] & 0xC0, 0x40);
    EXPECT_EQ(twoColour.GetCanvas()->GetPixel(1, 0), TColor(clBlue));
}

} // namespace
} // namespace velmora
