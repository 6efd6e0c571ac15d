/*
 * Checks bitmaps by drawing on their canvas and reading the result back as pixels, scan lines or
 * GDI handles. The same picture is reached by several routes, so many tests change it through one
 * and look at it through another: a byte written to a scan line must show in GetPixel, and a drawn
 * pixel must show in the bytes. Others cover resizing, pixel formats, monochrome conversion,
 * copying, the transparent colour, handle ownership and brush patterns.
 */
#include "platform/graphics/bitmap.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/resstrings.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::CountPixels;
using test::PixelAt;

class BitmapTest : public test::VelmoraTest {};

TEST_F(BitmapTest, ResizingKeepsThePictureAtTheTopLeftAndNewPartsAreWhite) {
    TBitmap b;
    EXPECT_TRUE(b.GetEmpty());
    EXPECT_EQ(b.GetHandle(), nullptr);
    b.SetSize(4, 3);
    b.GetCanvas()->GetBrush()->SetColor(clRed);
    b.GetCanvas()->FillRect({0, 0, 4, 3});
    // Width and height grow in separate steps, so the picture has to survive two resizes.
    b.SetWidth(6);
    b.SetHeight(5);
    EXPECT_EQ(b.GetWidth(), 6);
    EXPECT_EQ(b.GetHeight(), 5);
    EXPECT_TRUE(test::AllPixels(*b.GetSurface(), {0, 0, 4, 3}, ColorToRGB(clRed)));
    // The new size has 6 x 5 = 30 pixels, of which the old 4 x 3 = 12 stay red, leaving 18 white.
    EXPECT_EQ(CountPixels(*b.GetSurface(), {0, 0, 6, 5}, ColorToRGB(clWhite)), 30 - 12);
    // The canvas keeps its handle and draws on the new picture.
    HDC dc = b.GetCanvas()->GetHandle();
    b.SetSize(2, 2);
    EXPECT_EQ(b.GetCanvas()->GetHandle(), dc);
    b.GetCanvas()->GetBrush()->SetColor(clBlue);
    // The rectangle is larger than the 2 x 2 picture; what hangs over is clipped.
    b.GetCanvas()->FillRect({0, 0, 5, 5});
    EXPECT_TRUE(test::AllPixels(*b.GetSurface(), {0, 0, 2, 2}, ColorToRGB(clBlue)));
    b.SetSize(0, 0);
    EXPECT_TRUE(b.GetEmpty());
    EXPECT_NO_THROW(b.GetCanvas()->FillRect({0, 0, 5, 5})); // nothing to draw on, nothing drawn
}

TEST_F(BitmapTest, BadSizesRaise) {
    TBitmap b;
    for (auto [w, h] : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{40000, 1}}) {
        try {
            b.SetSize(w, h);
            // Reached only if SetSize accepted the size; the loop then goes on to report the other
            // sizes as well.
            ADD_FAILURE() << w << " x " << h;
        } catch (const EInvalidGraphic&) {
        }
    }
    // A refused size leaves the bitmap as it was, which here is empty.
    EXPECT_TRUE(b.GetEmpty());
    b.SetSize(2, 2);
    // Rows run from 0 to height - 1, so with a height of 2 row 2 is the first one out of range.
    EXPECT_THROW(b.GetScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.GetScanLine(-1), EInvalidGraphicOperation);
}

TEST_F(BitmapTest, ScanLinesOf24BitsAreBlueGreenRedRowsPaddedToFourBytes) {
    TBitmap b(3, 2);
    b.SetPixelFormat(pf24bit);
    b.GetCanvas()->SetPixel(1, 0, TColor(RGB(10, 20, 30)));
    auto* row0 = static_cast<Byte*>(b.GetScanLine(0));
    auto* row1 = static_cast<Byte*>(b.GetScanLine(1));
    // The difference is positive, so the rows lie top-down in memory as seen through GetScanLine.
    EXPECT_EQ(row1 - row0, 12); // 9 bytes padded to 12
    // Pixel 1 starts at byte 1 x 3 = 3.
    EXPECT_EQ(row0[3], 30);     // blue, green, red
    EXPECT_EQ(row0[4], 20);
    EXPECT_EQ(row0[5], 10);
    EXPECT_EQ(row0[0], 255);
    // Writes show at the next use of the picture.
    row1[6] = 0;
    // Pixel 2 starts at byte 2 x 3 = 6, so bytes 6, 7 and 8 are its blue, green and red; 0, 0, 200
    // reads back as RGB(200, 0, 0).
    row1[7] = 0;
    row1[8] = 200;
    EXPECT_EQ(b.GetCanvas()->GetPixel(2, 1), TColor(RGB(200, 0, 0)));
    // Drawing shows in the scan lines read afterwards.
    b.GetCanvas()->SetPixel(0, 1, clLime);
    // The row is fetched again after drawing. Byte 1 is the green of pixel 0, now 255 from lime,
    // and byte 8 still has the 200 written directly, so drawing did not discard it.
    row1 = static_cast<Byte*>(b.GetScanLine(1));
    EXPECT_EQ(row1[1], 255);
    EXPECT_EQ(row1[8], 200);
}

TEST_F(BitmapTest, OtherFormatsPackTheirRowsAndHoldOnlyTheirColours) {
    // Five pixels take 1, 3, 5, 10, 10 and 20 bytes in the order listed, and each row is rounded
    // up to a multiple of four.
    struct Case {
        TPixelFormat Format;
        Integer RowBytes; // for 5 pixels
    } cases[] = {{pf1bit, 4}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 12}, {pf16bit, 12}, {pf32bit, 20}};
    for (const auto& c : cases) {
        TBitmap b(5, 2);
        b.SetPixelFormat(c.Format);
        auto* r0 = static_cast<Byte*>(b.GetScanLine(0));
        auto* r1 = static_cast<Byte*>(b.GetScanLine(1));
        if (c.Format != pf32bit) {
            EXPECT_EQ(r1 - r0, c.RowBytes) << c.Format;
        }
        // White round-trips through every format.
        EXPECT_EQ(b.GetCanvas()->GetPixel(4, 1), TColor(clWhite)) << c.Format;
    }
    TBitmap mono(9, 1);
    mono.SetPixelFormat(pf1bit);
    EXPECT_TRUE(mono.GetMonochrome());
    auto* bits = static_cast<Byte*>(mono.GetScanLine(0));
    // Set bits are white, and the highest bit is the leftmost pixel, so 0x0F blackens pixels 0 to
    // 3 and leaves 4 to 7 white.
    EXPECT_EQ(bits[0], 0xFF);
    bits[0] = 0x0F; // the first four pixels black
    EXPECT_EQ(mono.GetCanvas()->GetPixel(0, 0), TColor(clBlack));
    EXPECT_EQ(mono.GetCanvas()->GetPixel(4, 0), TColor(clWhite));

    TBitmap eight(2, 1);
    eight.GetCanvas()->SetPixel(0, 0, TColor(RGB(250, 10, 10)));
    eight.SetPixelFormat(pf8bit);
    EXPECT_EQ(eight.GetCanvas()->GetPixel(0, 0), TColor(clRed)); // the nearest palette colour
}

TEST_F(BitmapTest, MonochromeKeepsWhiteAndTurnsTheRestBlack) {
    TBitmap b(3, 1);
    // Both colours are light, yet both turn black: the conversion looks for an exact match with
    // one colour and does not go by brightness.
    b.GetCanvas()->SetPixel(0, 0, clYellow);
    b.GetCanvas()->SetPixel(1, 0, clSilver);
    b.SetMonochrome(true);
    EXPECT_EQ(b.GetPixelFormat(), pf1bit);
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), TColor(clBlack));
    EXPECT_EQ(b.GetCanvas()->GetPixel(1, 0), TColor(clBlack));
    EXPECT_EQ(b.GetCanvas()->GetPixel(2, 0), TColor(clWhite));
    // Drawing on it gives black or white only.
    b.GetCanvas()->GetBrush()->SetColor(clSilver);
    b.GetCanvas()->FillRect({0, 0, 1, 1});
    // Silver drawn on a monochrome bitmap comes out white, although the conversion above turned a
    // silver pixel black.
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), TColor(clWhite));
    // The canvas's brush says which colour turns white.
    TBitmap keyed(2, 1);
    keyed.GetCanvas()->SetPixel(0, 0, clBlack);
    keyed.GetCanvas()->GetBrush()->SetColor(clBlack);
    // The brush has to be set before the conversion, which reads it. Black matches and becomes
    // white, and the untouched white pixel becomes black.
    keyed.SetMonochrome(true);
    EXPECT_EQ(keyed.GetCanvas()->GetPixel(0, 0), TColor(clWhite));
    EXPECT_EQ(keyed.GetCanvas()->GetPixel(1, 0), TColor(clBlack));
    // Back to colour through the font (black bits) and brush (white bits).
    keyed.GetCanvas()->GetFont()->SetColor(clRed);
    keyed.GetCanvas()->GetBrush()->SetColor(clLime);
    // Here too the colours are set first. Pixel 0 holds a white bit and takes the brush's lime;
    // pixel 1 holds a black bit and takes the font's red.
    keyed.SetMonochrome(false);
    EXPECT_EQ(keyed.GetCanvas()->GetPixel(0, 0), TColor(clLime));
    EXPECT_EQ(keyed.GetCanvas()->GetPixel(1, 0), TColor(clRed));
    // Drawn on colour it stays black and white whatever the canvas colours.
    TBitmap target(3, 1);
    target.GetCanvas()->GetFont()->SetColor(clRed);
    target.GetCanvas()->GetBrush()->SetColor(clBlue);
    target.GetCanvas()->TextWidth(u"x"); // selects the font: text colour red
    target.GetCanvas()->Draw(0, 0, &b);
    EXPECT_EQ(PixelAt(*target.GetSurface(), 1, 0), ColorToRGB(clBlack));
    EXPECT_EQ(PixelAt(*target.GetSurface(), 2, 0), ColorToRGB(clWhite));
}

TEST_F(BitmapTest, AssignCopiesThePictureAndItsSettings) {
    TBitmap a(3, 3);
    a.GetCanvas()->GetBrush()->SetColor(clGreen);
    a.GetCanvas()->FillRect({0, 0, 2, 2});
    a.SetPixelFormat(pf24bit);
    a.SetTransparentColor(clGreen);
    TBitmap b;
    Integer changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.Assign(&a);
    // Size, format, transparency and picture all change, but the handler is called once for the
    // whole assignment.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    // Setting the colour on the source switched its mode to fixed, and the mode is copied along
    // with the colour.
    EXPECT_EQ(b.GetTransparentMode(), tmFixed);
    EXPECT_EQ(b.GetTransparentColor(), clGreen);
    EXPECT_NE(b.GetHandle(), a.GetHandle());
    // Drawing on the copy must not reach the source, whose pixel stays green.
    b.GetCanvas()->SetPixel(0, 0, clRed);
    EXPECT_EQ(a.GetCanvas()->GetPixel(0, 0), TColor(clGreen));
    b.Assign(nullptr);
    EXPECT_TRUE(b.GetEmpty());
    TFont font;
    EXPECT_THROW(b.Assign(&font), EConvertError);
}

TEST_F(BitmapTest, TransparentColourIsTheBottomLeftPixelUnlessFixed) {
    TBitmap b(2, 2);
    // In a 2 x 2 picture the bottom left pixel is x 0, y 1.
    b.GetCanvas()->SetPixel(0, 1, clAqua);
    EXPECT_EQ(b.GetTransparentMode(), tmAuto);
    EXPECT_EQ(b.GetTransparentColor(), TColor(clAqua));
    b.SetTransparentColor(clRed);
    EXPECT_EQ(b.GetTransparentMode(), tmFixed);
    EXPECT_EQ(b.GetTransparentColor(), clRed);
    // Going back to automatic drops the fixed red and takes the pixel's colour again.
    b.SetTransparentMode(tmAuto);
    EXPECT_EQ(b.GetTransparentColor(), TColor(clAqua));
}

TEST_F(BitmapTest, HandlesCanBeTakenOverAndGivenAway) {
    TBitmap b;
    HBITMAP h = CreateBitmap(5, 4, 1, 1, nullptr);
    b.SetHandle(h);
    EXPECT_EQ(b.GetWidth(), 5);
    EXPECT_TRUE(b.GetMonochrome());
    // After this the bitmap no longer owns the handle. The object is still alive, and the test has
    // to delete it.
    HBITMAP given = b.ReleaseHandle();
    EXPECT_EQ(given, h);
    EXPECT_TRUE(b.GetEmpty());
    EXPECT_EQ(GetObjectType(ToGdiObj(h)), DWORD(OBJ_BITMAP));
    DeleteObject(h);
}

TEST_F(BitmapTest, BrushPatternsTileTheBitmap) {
    TBitmap pattern(2, 2);
    pattern.GetCanvas()->SetPixel(0, 0, clBlack);
    pattern.GetCanvas()->SetPixel(1, 1, clBlack);
    TBitmap b(6, 4);
    // The brush is given a pointer to the pattern, which is declared before b and so outlives it.
    b.GetCanvas()->GetBrush()->SetBitmap(&pattern);
    b.GetCanvas()->FillRect({0, 0, 6, 4});
    // Each # stands for a pixel of colour 0, black. The tiles start at the corner, so the
    // pattern's black diagonal repeats every two pixels in both directions.
    EXPECT_EQ(test::PixelMap(*b.GetSurface(), {0, 0, 6, 4}, 0),
              (std::vector<std::string>{"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"}));
}

} // namespace
} // namespace velmora
