/*
 * Loads the named bitmap glyphs, registers new ones and asks for the system's check box strip,
 * then judges the results by size and by pixel. A load goes from a name and a percentage to a
 * painter callback that sizes and draws a bitmap, so most tests register a painter or use a
 * built-in name, load it and read back the surface. Registrations go into a registry shared by the
 * whole process, which can be saved and restored, and the KX names keep test entries apart from
 * the BB ones. The strip test also changes the screen resolution, and its later checks run at the
 * last value set.
 */
#include "platform/graphics/resources.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/unicode.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using ResourcesTest = test::VelmoraTest;

// The index into this array is also the index into the list of pixels gathered per scale, so a
// clash between two glyphs can be reported by name.
const Char* const StandardNames[] = {u"BBOK",    u"BBCANCEL", u"BBHELP",  u"BBYES",    u"BBNO",
                                     u"BBCLOSE", u"BBABORT",  u"BBRETRY", u"BBIGNORE", u"BBALL"};

// The glyphs' background key colour. The counts below treat each pixel of this colour as empty.
constexpr COLORREF Olive = RGB(128, 128, 0);

// Copies the rectangle row by row, with right and bottom excluded, so two results can be compared
// as vectors. Rectangles of different sizes give unequal vectors whatever they show.
std::vector<COLORREF> Pixels(TSurface& s, const TRect& r) {
    std::vector<COLORREF> px;
    for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x) px.push_back(test::PixelAt(s, x, y));
    return px;
}

// The button glyphs at the three scales the pack asks for: two images side
// by side on the transparent background, the second one in grey tones only.
TEST_F(ResourcesTest, ButtonGlyphsAtEveryScale) {
    struct TScale {
        Integer Percent;
        Integer Side;
    };
    // Side is 18 scaled by the percentage: 18 * 150 / 100 = 27 and 18 * 200 / 100 = 36.
    const TScale scales[] = {{100, 18}, {150, 27}, {200, 36}};
    // Wide enough for all thirty bitmaps in one row: each takes 2 * Side + 4 pixels, so the row
    // needs 10 * (40 + 58 + 76) = 1740 of the 2400. The tallest ends at 2 + 36 = 38 of the 40
    // rows.
    TSurface strip(3 * 10 * 80, 40);
    HDC sdc = CreateSurfaceDC(&strip, {0, 0, strip.Width(), strip.Height()}, {0, 0, strip.Width(), strip.Height()});
    FillSolidRect(sdc, {0, 0, strip.Width(), strip.Height()}, RGB(255, 255, 255));
    Integer x = 0;
    for (const TScale& sc : scales) {
        std::vector<std::vector<COLORREF>> seen;
        for (const Char* name : StandardNames) {
            SCOPED_TRACE(StringToUtf8(name) + " at " + std::to_string(sc.Percent));
            std::unique_ptr<TBitmap> bmp = LoadBitmapResource(name, sc.Percent);
            // The sizes are asserted rather than expected, because the pixel reads below rely on
            // both halves being there.
            ASSERT_EQ(bmp->GetWidth(), 2 * sc.Side);
            ASSERT_EQ(bmp->GetHeight(), sc.Side);
            EXPECT_EQ(bmp->GetTransparentColor(), TColor(Olive));
            TSurface& s = *bmp->GetSurface();
            TRect normal{0, 0, sc.Side, sc.Side}, disabled{sc.Side, 0, 2 * sc.Side, sc.Side};
            // Ink is what remains after the key colour is taken away. At 100 percent more than 324
            // / 12 = 27 pixels must be drawn, which catches a blank or nearly blank glyph.
            Integer inked = sc.Side * sc.Side - test::CountPixels(s, normal, Olive);
            EXPECT_GT(inked, sc.Side * sc.Side / 12);
            Integer grey = test::CountPixels(s, disabled, RGB(128, 128, 128)) +
                           test::CountPixels(s, disabled, RGB(255, 255, 255));
            EXPECT_GT(grey, 0);
            // Grey, white and key pixels together must fill the square, so one pixel of another
            // colour in the disabled image makes the sum fall short.
            EXPECT_EQ(grey + test::CountPixels(s, disabled, Olive), sc.Side * sc.Side);
            seen.push_back(Pixels(s, normal));
            BitBlt(sdc, x, 2, bmp->GetWidth(), bmp->GetHeight(), bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
            x += 2 * sc.Side + 4;
        }
        // Compares each pair once, within one scale only, since images of different scales differ
        // in size anyway.
        for (std::size_t i = 0; i < seen.size(); ++i)
            for (std::size_t j = i + 1; j < seen.size(); ++j)
                EXPECT_NE(seen[i], seen[j]) << StringToUtf8(StandardNames[i]) << " / " << StringToUtf8(StandardNames[j]);
    }
    DeleteDC(sdc);
    strip.SaveToPNG(u"resources_glyphs.png");
}

TEST_F(ResourcesTest, LoadFromResourceNameFindsNamesInAnyCase) {
    TBitmap bmp;
    bmp.LoadFromResourceName(nullptr, u"bbCancel");
    EXPECT_EQ(bmp.GetWidth(), 36);
    EXPECT_EQ(bmp.GetHeight(), 18);
    // The message is checked as well as the type, hence the explicit try. FAIL leaves the test if
    // nothing was thrown.
    try {
        bmp.LoadFromResourceName(nullptr, u"KXNOSUCH");
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource KXNOSUCH not found");
    }
    // A failed load leaves the bitmap as it was.
    EXPECT_EQ(bmp.GetWidth(), 36);
    // The percentage has a lower and an upper limit: 0 and 1001 are both refused, even for a name
    // that exists.
    EXPECT_THROW(LoadBitmapResource(u"BBOK", 0), EArgumentOutOfRangeException);
    EXPECT_THROW(LoadBitmapResource(u"BBOK", 1001), EArgumentOutOfRangeException);
    EXPECT_EQ(bmp.GetWidth(), 36);
    EXPECT_EQ(BitmapResourceNames().front(), u"BBOK");
}

// A unit registers its glyph and the scaled variants it loads by name.
TEST_F(ResourcesTest, UnitsRegisterGlyphsAndScaleVariants) {
    Integer calls = 0;
    // The painter holds a reference to the local counter, so it must not be run after this test
    // has returned. It has to set the bitmap's size itself; the integer division turns 125 percent
    // into a side of 12.
    RegisterBitmapResource(u"KXTESTARROW", [&calls](TBitmap* b, Integer scale) {
        ++calls;
        Integer side = 10 * scale / 100;
        b->SetSize(side, side);
        TPixelSketch s(b->GetCanvas()->GetHandle(), {0, 0, side, side});
        s.Fill({0, 0, side, side}, RGB(255, 255, 255));
        // The black of the arrow is what the pixel count in the load loop looks for.
        s.Arrow({side / 2, side - 2}, side / 3, adDown, RGB(0, 0, 0));
        s.Paint();
    });
    // Variant names are the base name, the separator and the percentage, giving KXTESTARROW150
    // here and KXTESTARROW_150 from the next call. Only 150 is registered with the underscore, so
    // KXTESTARROW_125 does not exist.
    RegisterBitmapResourceScales(u"KXTESTARROW", u"", {125, 150, 200});
    RegisterBitmapResourceScales(u"KXTESTARROW", u"_", {150});
    EXPECT_TRUE(BitmapResourceExists(u"kxtestarrow150"));
    EXPECT_TRUE(BitmapResourceExists(u"KXTESTARROW_150"));
    EXPECT_FALSE(BitmapResourceExists(u"KXTESTARROW_125"));

    struct TLoad {
        const Char* Name;
        Integer Scale;
        Integer Side;
    };
    // The scale in the name multiplies with the one asked for: KXTESTARROW150 at 200 percent
    // paints at 300, so its side is 10 * 300 / 100 = 30.
    const TLoad loads[] = {{u"KXTESTARROW", 100, 10}, {u"KXTESTARROW125", 100, 12}, {u"KXTESTARROW_150", 100, 15},
                           {u"KXTESTARROW200", 100, 20}, {u"KXTESTARROW150", 200, 30}};
    for (const TLoad& l : loads) {
        std::unique_ptr<TBitmap> b = LoadBitmapResource(l.Name, l.Scale);
        EXPECT_EQ(b->GetWidth(), l.Side) << StringToUtf8(l.Name);
        EXPECT_GT(test::CountPixels(*b->GetSurface(), {0, 0, l.Side, l.Side}, RGB(0, 0, 0)), 0);
    }
    // One call per load: registering the variants and asking whether they exist did not run the
    // painter.
    EXPECT_EQ(calls, 5);
}

TEST_F(ResourcesTest, RegistrationErrors) {
    RegisterBitmapResource(u"KXONE", [](TBitmap* b, Integer) { b->SetSize(1, 1); });
    try {
        // Names that differ only in case collide, and the message quotes the spelling of the
        // refused call.
        RegisterBitmapResource(u"kxone", [](TBitmap* b, Integer) { b->SetSize(2, 2); });
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Resource kxone is already registered");
    }
    EXPECT_THROW(RegisterBitmapResource(u"", [](TBitmap*, Integer) {}), EInvalidOperation);
    EXPECT_THROW(RegisterBitmapResource(u"KXNONE", nullptr), EInvalidOperation);
    // Variants need a base that is already registered, and a scale of 0 is refused even when the
    // base exists.
    EXPECT_THROW(RegisterBitmapResourceScales(u"KXMISSING", u"_", {150}), EResNotFound);
    EXPECT_THROW(RegisterBitmapResourceScales(u"KXONE", u"_", {0}), EArgumentOutOfRangeException);
    EXPECT_THROW(RegisterBitmapResource(u"BBOK", [](TBitmap*, Integer) {}), EInvalidOperation);
    // The width of 1 shows that the refused duplicate did not replace the first painter, which
    // would have given 2.
    EXPECT_EQ(LoadBitmapResource(u"KXONE")->GetWidth(), 1);
}

TEST_F(ResourcesTest, TheRegistryCanBePutBack) {
    // The copy must be taken before KXLATER is added, because restoring brings back exactly what
    // was saved, built-in names included.
    auto saved = resources::SaveBitmapResources();
    RegisterBitmapResource(u"KXLATER", [](TBitmap* b, Integer) { b->SetSize(3, 3); });
    EXPECT_TRUE(BitmapResourceExists(u"KXLATER"));
    resources::RestoreBitmapResources(saved);
    EXPECT_FALSE(BitmapResourceExists(u"KXLATER"));
    EXPECT_TRUE(BitmapResourceExists(u"BBALL"));
}


// ---- the system's bitmaps

TEST_F(ResourcesTest, TheCheckBoxStripHasFourByThreeCellsOfTheCheckSize) {
    for (const Integer ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        SetScreenLogPixels(ppi);
        // Asked for after the resolution is set, because the size follows it: 13 * 144 / 96 =
        // 19.5, which rounds to 20.
        const TSize cell = SystemCheckSize();
        EXPECT_EQ(cell.cx, ppi == 96 ? 13 : 20) << "13 at 96 dpi, scaled and rounded";
        HBITMAP strip = LoadBitmap(nullptr, OBM_CHECKBOXES);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(GetBitmapSize(strip), (TSize{4 * cell.cx, 3 * cell.cy}));
        // The surface belongs to the bitmap handle, so the pixels are compared before the handle
        // is deleted.
        TSurface* s = GetBitmapSurface(strip);
        ASSERT_NE(s, nullptr);
        // The checked face differs from the unchecked one; the radio row from the box row.
        const TRect unchecked = Bounds(0, 0, cell.cx, cell.cy), checked = Bounds(cell.cx, 0, cell.cx, cell.cy);
        const TRect radio = Bounds(0, cell.cy, cell.cx, cell.cy);
        EXPECT_NE(Pixels(*s, unchecked), Pixels(*s, checked));
        EXPECT_NE(Pixels(*s, unchecked), Pixels(*s, radio));
        DeleteObject(strip);
    }
    // The loop left the screen at 144 dpi, so both sizes compared here are for that resolution.
    HBITMAP check = LoadBitmap(nullptr, OBM_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(GetBitmapSize(check), SystemCheckSize());
    DeleteObject(check);
    // Other ids, and bitmaps of a program's own instance, are not the system's.
    EXPECT_EQ(LoadBitmap(nullptr, 1), nullptr);
    // The handle is merely a non-null value; the same id succeeds with a null instance above.
    EXPECT_EQ(LoadBitmap(reinterpret_cast<HINSTANCE>(1), OBM_CHECKBOXES), nullptr);
}

} // namespace
} // namespace velmora
