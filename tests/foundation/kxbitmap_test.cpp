/*
 * Checks TkxBitmap, an image with directly writable pixels, on pictures small enough to work out
 * the result by hand. Most tests fill a bitmap, run one operation that changes it in place, and
 * compare pixels with computed values or with a Snapshot, which therefore has to be taken before
 * the operation. Gradient supplies pixels that differ by position, so that a moved pixel can be
 * traced to its source. DrawnOnGrey paints onto a grey canvas, where places left undrawn stay
 * visible as grey. Pixels is indexed row first, while the canvas calls take x first.
 */
#include "foundation/kxbitmap.h"

#include "platform/graphics/dc.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"
#include "tests/support/fixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxBitmapTest : public VelmoraTest {};

// A small image whose pixel (x, y) is (r = 10x, g = 10y, b = x + y).
void Gradient(TkxBitmap& bmp, Integer w, Integer h) {
    // Sets the size and must come before the pixel writes. The colours stay distinct only while 10
    // * x and 10 * y fit a byte, that is up to index 25.
    bmp.LoadBlank(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) bmp.Pixels[y][x] = kxRGB(Byte(10 * x), Byte(10 * y), Byte(x + y));
}

// Copies row by row, so pixel (x, y) lands at y * width + x, the index the tests use on the
// result. Padding bytes at the row ends are left out and can't upset a comparison.
std::vector<TkxColor> Snapshot(const TkxBitmap& bmp) {
    std::vector<TkxColor> out;
    for (Integer y = 0; y < bmp.GetHeight(); ++y)
        for (Integer x = 0; x < bmp.GetWidth(); ++x) out.push_back(bmp.Pixels[y][x]);
    return out;
}

TEST_F(KxBitmapTest, ColourRoutines) {
    TkxColor c = kxGetColor(TColor(RGB(1, 2, 3)));
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 2);
    EXPECT_EQ(c.b, 3);
    EXPECT_EQ(kxGetStdColor(c), TColor(RGB(1, 2, 3)));
    // A system colour is an index and not an RGB value; it has to be resolved to the same colour
    // that ColorToRGB gives.
    EXPECT_EQ(kxGetColor(clBtnFace), kxGetColor(TColor(ColorToRGB(clBtnFace))));
    EXPECT_EQ(kxIntToByte(-4), 0);
    EXPECT_EQ(kxIntToByte(300), 255);
    EXPECT_EQ(kxTrimInt(5, 0, 3), 3);
    EXPECT_EQ(kxTrimInt(-5, 0, 3), 0);
}

TEST_F(KxBitmapTest, RowsArePaddedToFourBytes) {
    // A pixel takes 3 bytes and a row is rounded up to a multiple of 4: 5 pixels are 15 bytes and
    // become 16, 1 pixel is 3 and becomes 4, 3 pixels are 9 and become 12, while 4 pixels fill 12
    // exactly.
    struct Case {
        Integer w, rowInc;
    } cases[] = {{5, 16}, {4, 12}, {1, 4}, {3, 12}};
    for (auto [w, rowInc] : cases) {
        TkxBitmap bmp;
        bmp.LoadBlank(w, 2);
        EXPECT_EQ(bmp.GetRowInc(), rowInc) << w;
        EXPECT_EQ(bmp.GetSize(), 2 * rowInc);
        // The rows are cast to bytes because subtracting the pixel pointers would count in whole
        // pixels, and a padded row need not be a whole number of them.
        EXPECT_EQ(reinterpret_cast<Byte*>(bmp.Pixels[1]) - reinterpret_cast<Byte*>(bmp.Pixels[0]), rowInc);
        EXPECT_EQ(bmp.Pixels[1][w - 1], kxRGB(255, 255, 255)); // blank is white
    }
}

TEST_F(KxBitmapTest, BlankOfZeroSideStaysEmptyWithoutNotice) {
    TkxBitmap bmp;
    TkxChangeLink link;
    Integer heard = 0;
    link.SetOnChange([&](TObject* s) {
        EXPECT_EQ(s, &bmp);
        ++heard;
    });
    bmp.RegisterChanges(&link);
    bmp.LoadBlank(0, 10);
    EXPECT_TRUE(bmp.GetEmpty());
    EXPECT_EQ(heard, 0);
    bmp.LoadBlank(2, 2);
    EXPECT_EQ(heard, 1);
    // Mutes even a direct call of Changed, so the count stays at 1.
    bmp.SetIgnoreChange(true);
    bmp.Changed(&bmp);
    EXPECT_EQ(heard, 1);
    // Notices are switched on again before the link is removed; otherwise the silence after the
    // next Changed could come from the mute and would prove nothing about UnRegisterChanges.
    bmp.SetIgnoreChange(false);
    bmp.UnRegisterChanges(&link);
    bmp.Changed(&bmp);
    EXPECT_EQ(heard, 1);
}

TEST_F(KxBitmapTest, SettingASideClearsResizeScales) {
    TkxBitmap bmp;
    bmp.LoadBlank(2, 2);
    bmp.Fill(clRed);
    // Setting the width drops the old picture and leaves a white one, whereas Resize below scales
    // what is there, so its last pixel is still red.
    bmp.SetWidth(3);
    EXPECT_EQ(bmp.GetWidth(), 3);
    EXPECT_EQ(bmp.Pixels[0][0], kxRGB(255, 255, 255));
    bmp.Fill(clRed);
    bmp.Resize(6, 4);
    EXPECT_EQ(bmp.GetWidth(), 6);
    EXPECT_EQ(bmp.Pixels[3][5], kxRGB(255, 0, 0));
}

TEST_F(KxBitmapTest, SleepAndWakeKeepThePixels) {
    TkxBitmap bmp;
    Gradient(bmp, 5, 3);
    auto before = Snapshot(bmp);
    bmp.Sleep();
    // A sleeping bitmap also reports itself empty, so GetEmpty alone doesn't tell it from one
    // without a picture; GetSleeping does.
    EXPECT_TRUE(bmp.GetEmpty());
    EXPECT_TRUE(bmp.GetSleeping());
    bmp.Wake();
    EXPECT_FALSE(bmp.GetSleeping());
    EXPECT_EQ(bmp.GetWidth(), 5);
    EXPECT_EQ(Snapshot(bmp), before);
}

TEST_F(KxBitmapTest, LoadFromMemoryChecksTheBufferLength) {
    TkxBitmap bmp;
    // A row of 5 pixels is padded to 16 bytes, so two rows need 32. The call with 31 is one byte
    // short and is refused.
    std::vector<Byte> bytes(16 * 2, 7);
    bmp.LoadFromMemory(bytes.data(), Integer(bytes.size()), TSize{5, 2});
    EXPECT_EQ(bmp.Pixels[1][4], kxRGB(7, 7, 7));
    EXPECT_THROW(bmp.LoadFromMemory(bytes.data(), 31, TSize{5, 2}), EInvalidGraphic);
    // The failed load doesn't keep the picture loaded before it; the bitmap ends up empty.
    EXPECT_TRUE(bmp.GetEmpty());
}

TEST_F(KxBitmapTest, SavesAndLoadsThroughAStream) {
    TkxBitmap a;
    Gradient(a, 5, 3);
    TMemoryStream stream;
    a.SaveToStream(&stream);
    // Saving leaves the position behind the written data, so the stream must be rewound before it
    // is read.
    stream.SetPosition(0);
    TkxBitmap b;
    b.LoadFromStream(&stream);
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    EXPECT_EQ(Snapshot(b), Snapshot(a));
}

TEST_F(KxBitmapTest, PaletteBitmapKeepsItsFormatAndTable) {
    TBitmap src;
    src.SetPixelFormat(pf8bit);
    src.SetSize(4, 4);
    src.GetCanvas()->GetBrush()->SetColor(clRed);
    src.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    TkxBitmap bmp;
    bmp.Assign(&src);
    EXPECT_EQ(bmp.GetPixelFormat(), pf8bit);
    EXPECT_TRUE(bmp.Patch[0].AsBoolean());
    // Pixels gives full 24-bit colours even though the reported format is 8 bits, and the way back
    // to a TBitmap keeps both the 8-bit format and the colour.
    EXPECT_EQ(bmp.Pixels[2][2], kxRGB(255, 0, 0));
    TBitmap back;
    back.Assign(&bmp);
    EXPECT_EQ(back.GetPixelFormat(), pf8bit);
    EXPECT_EQ(back.GetCanvas()->GetPixel(1, 1), clRed);
}

TEST_F(KxBitmapTest, AssignCopiesEverything) {
    TkxBitmap a;
    Gradient(a, 3, 2);
    a.SetTransparent(true);
    a.SetSmoothStretching(true);
    a.SetTransparentColor(clLime);
    TkxBitmap b;
    b.Assign(&a);
    EXPECT_EQ(Snapshot(b), Snapshot(a));
    EXPECT_TRUE(b.GetTransparent());
    EXPECT_TRUE(b.GetSmoothStretching());
    EXPECT_EQ(b.GetTransparentColor(), clLime);
    TkxBitmap empty;
    b.Assign(&empty);
    EXPECT_TRUE(b.GetEmpty());
    // Refills b, so that the null assignment has a picture to clear; b was already empty after the
    // assignment before.
    b.Assign(&a);
    b.Assign(nullptr);
    EXPECT_TRUE(b.GetEmpty());
}

// Draws the image onto a grey canvas of 8 x 8 and answers the canvas.
std::unique_ptr<TBitmap> DrawnOnGrey(TkxBitmap& img, const TRect& r) {
    auto canvas = std::make_unique<TBitmap>();
    canvas->SetSize(8, 8);
    canvas->GetCanvas()->GetBrush()->SetColor(clGray);
    canvas->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
    // The right and bottom edges of the rectangle are exclusive: Rect(1, 1, 3, 3) covers 2 x 2
    // pixels, and the rest of the canvas stays grey.
    canvas->GetCanvas()->StretchDraw(r, &img);
    return canvas;
}

TEST_F(KxBitmapTest, DrawsOpaqueTransparentAndStretched) {
    TkxBitmap img;
    img.LoadBlank(2, 2);
    img.Pixels[0][0] = kxRGB(0, 255, 0); // the key: top-left pixel
    img.Pixels[0][1] = kxRGB(255, 0, 0);
    img.Pixels[1][0] = kxRGB(0, 255, 0);
    img.Pixels[1][1] = kxRGB(0, 0, 255);
    // The rectangle has the size of the image, so image pixel (0, 0) lands on canvas (1, 1)
    // unscaled. The red Pixels[0][1] shows at x = 2, y = 1.
    auto plain = DrawnOnGrey(img, Rect(1, 1, 3, 3));
    EXPECT_EQ(plain->GetCanvas()->GetPixel(1, 1), clLime);
    EXPECT_EQ(plain->GetCanvas()->GetPixel(2, 1), clRed);
    img.SetTransparent(true);
    auto keyed = DrawnOnGrey(img, Rect(1, 1, 3, 3));
    EXPECT_EQ(keyed->GetCanvas()->GetPixel(1, 1), clGray);
    EXPECT_EQ(keyed->GetCanvas()->GetPixel(1, 2), clGray);
    EXPECT_EQ(keyed->GetCanvas()->GetPixel(2, 1), clRed);
    EXPECT_EQ(keyed->GetCanvas()->GetPixel(0, 0), clGray);
    // At double size each image pixel covers a 2 x 2 block, and the key colour has to stay undrawn
    // in the scaled picture too.
    auto stretched = DrawnOnGrey(img, Rect(0, 0, 4, 4));
    EXPECT_EQ(stretched->GetCanvas()->GetPixel(0, 0), clGray);
    EXPECT_EQ(stretched->GetCanvas()->GetPixel(3, 0), clRed);
    EXPECT_EQ(stretched->GetCanvas()->GetPixel(3, 3), clBlue);
}

TEST_F(KxBitmapTest, TheMaskIsKeptUntilReload) {
    TkxBitmap img;
    img.LoadBlank(2, 1);
    img.Pixels[0][1] = kxRGB(255, 0, 0);
    img.SetTransparent(true);
    // The first transparent draw builds the mask, with the white top-left pixel as the key.
    // Writing to Pixels afterwards doesn't renew it.
    auto first = DrawnOnGrey(img, Rect(0, 0, 2, 1));
    EXPECT_EQ(first->GetCanvas()->GetPixel(0, 0), clGray);
    img.Pixels[0][1] = kxRGB(255, 255, 255); // now the key colour too
    auto second = DrawnOnGrey(img, Rect(0, 0, 2, 1));
    EXPECT_EQ(second->GetCanvas()->GetPixel(1, 0), clWhite); // old mask: opaque
}

TEST_F(KxBitmapTest, SmoothStretchInterpolates) {
    TkxBitmap img;
    img.LoadBlank(2, 1);
    img.Pixels[0][0] = kxRGB(0, 0, 0);
    img.Pixels[0][1] = kxRGB(200, 200, 200);
    img.SetSmoothStretching(true);
    // The samples are 200 times 0, 1/4, 1/2 and 3/4. The last column therefore stops at 150 and
    // doesn't reach the right pixel's 200.
    auto c = DrawnOnGrey(img, Rect(0, 0, 4, 1));
    // x step = (1 << 15) / 4: columns at 0, 1/4, 1/2, 3/4 of the way.
    EXPECT_EQ(c->GetCanvas()->GetPixel(0, 0), TColor(RGB(0, 0, 0)));
    EXPECT_EQ(c->GetCanvas()->GetPixel(1, 0), TColor(RGB(50, 50, 50)));
    EXPECT_EQ(c->GetCanvas()->GetPixel(2, 0), TColor(RGB(100, 100, 100)));
    EXPECT_EQ(c->GetCanvas()->GetPixel(3, 0), TColor(RGB(150, 150, 150)));
}

TEST_F(KxBitmapTest, ToneEffectsPerChannel) {
    // Each effect runs on one grey pixel with three equal channels, so a single expected byte
    // serves all of them. Brightness moves a part of the way to the limit: 128 * 155 >> 8 is 77,
    // giving 177, and for darkening 100 * 128 >> 8 is 50, giving 50. Contrast scales the distance
    // from 128: 28 * 100 / 256 is 10, giving 90, and 72 * 100 / 256 is 28, giving 228.
    struct Case {
        const char* name;
        std::function<void(TkxBitmap&)> effect;
        Byte in, out;
    } cases[] = {
        {"brighten", [](TkxBitmap& b) { b.Brightness(128); }, 100, Byte(100 + (128 * 155 >> 8))},
        {"darken", [](TkxBitmap& b) { b.Brightness(-128); }, 100, Byte(100 - (100 * 128 >> 8))},
        {"contrast low", [](TkxBitmap& b) { b.Contrast(100); }, 100, Byte(100 - (28 * 100 / 256))},
        {"contrast clamps", [](TkxBitmap& b) { b.Contrast(300); }, 10, 0},
        {"contrast high", [](TkxBitmap& b) { b.Contrast(100); }, 200, Byte(200 + (72 * 100 / 256))},
        {"invert", [](TkxBitmap& b) { b.Invert(); }, 30, 225},
        {"tint", [](TkxBitmap& b) { b.ColorTint(200, 200, 200); }, 100, 255},
        {"colorize", [](TkxBitmap& b) { b.Colorize(100, 100, 100); }, 100, Byte(100 + 50 - 128)},
        {"saturation 256 keeps", [](TkxBitmap& b) { b.Saturation(256); }, 99, 99},
        {"saturation 0 greys", [](TkxBitmap& b) { b.Saturation(0); }, 99, 99},
    };
    for (auto& c : cases) {
        // A new bitmap for each case, since the effects work in place and would otherwise build on
        // each other.
        TkxBitmap bmp;
        bmp.LoadBlank(1, 1);
        bmp.Pixels[0][0] = kxRGB(c.in, c.in, c.in);
        c.effect(bmp);
        EXPECT_EQ(bmp.Pixels[0][0], kxRGB(c.out, c.out, c.out)) << c.name;
    }
}

TEST_F(KxBitmapTest, GrayscaleMaskAndChangeColor) {
    TkxBitmap bmp;
    bmp.LoadBlank(2, 1);
    bmp.Pixels[0][0] = kxRGB(10, 20, 31);
    bmp.Grayscale();
    // Each channel is divided by three and cut off before the sum: 10, 20 and 31 give 3 + 6 + 10 =
    // 19, whereas a third of the sum 61 would be 20.
    EXPECT_EQ(bmp.Pixels[0][0], kxRGB(3 + 6 + 10, 19, 19));
    bmp.ChangeColor(clWhite, clRed);
    EXPECT_EQ(bmp.Pixels[0][1], kxRGB(255, 0, 0));
    // Pixels of the given colour turn black and the others white.
    bmp.Mask(clRed);
    EXPECT_EQ(bmp.Pixels[0][1], kxRGB(0, 0, 0));
    EXPECT_EQ(bmp.Pixels[0][0], kxRGB(255, 255, 255));
}

TEST_F(KxBitmapTest, ColorizeLeavesTheKeyAlone) {
    TkxBitmap bmp;
    bmp.LoadBlank(2, 1);
    bmp.Pixels[0][0] = kxRGB(0, 255, 0);
    bmp.Pixels[0][1] = kxRGB(100, 100, 100);
    // Setting the key colour is enough to protect the green pixel; the bitmap isn't made
    // transparent here. The grey one goes below zero and is held at 0.
    bmp.SetTransparentColor(clLime);
    bmp.Colorize(0, 0, 0);
    EXPECT_EQ(bmp.Pixels[0][0], kxRGB(0, 255, 0));
    EXPECT_EQ(bmp.Pixels[0][1], kxRGB(0, 0, 0));
}

TEST_F(KxBitmapTest, FlipMirrorsRowsOrColumns) {
    TkxBitmap bmp;
    Gradient(bmp, 3, 3);
    auto before = Snapshot(bmp);
    // False swaps the rows from top to bottom, true mirrors the columns.
    bmp.Flip(false);
    EXPECT_EQ(bmp.Pixels[1][2], before[1 * 3 + 2]); // the middle row stays
    EXPECT_EQ(bmp.Pixels[0][1], before[2 * 3 + 1]);
    // A second flip restores the original, so the column flip can be compared with the same
    // snapshot.
    bmp.Flip(false);
    bmp.Flip(true);
    EXPECT_EQ(bmp.Pixels[2][0], before[2 * 3 + 2]);
    EXPECT_EQ(bmp.Pixels[2][1], before[2 * 3 + 1]);
}

TEST_F(KxBitmapTest, NeutralEffectsChangeNothing) {
    TkxBitmap bmp;
    Gradient(bmp, 6, 5);
    auto before = Snapshot(bmp);
    // Each call gets a strength, amplitude or angle of zero. Blur and Sharpen below run at
    // strength 1 instead, on a flat image where all neighbours are equal.
    bmp.GaussianBlur(0);
    bmp.Wave(0, 3, 5, false);
    bmp.Rotate(Point(-1, -1), 0);
    bmp.Sponge(0);
    EXPECT_EQ(Snapshot(bmp), before);
    TkxBitmap flat;
    flat.LoadBlank(4, 4);
    flat.Fill(TColor(RGB(80, 80, 80)));
    auto grey = Snapshot(flat);
    flat.Blur(1);
    flat.Sharpen(1);
    EXPECT_EQ(Snapshot(flat), grey);
}

TEST_F(KxBitmapTest, RotateBringsInTheTopLeftColour) {
    TkxBitmap bmp;
    bmp.LoadBlank(4, 2);
    // The only pixel that isn't white. Finding its colour in another corner after the turn shows
    // that uncovered places are filled with the original top-left colour and not with white.
    bmp.Pixels[0][0] = kxRGB(1, 2, 3);
    bmp.Rotate(Point(-1, -1), 90);
    // A quarter turn of a wide image: its corners come from outside.
    EXPECT_EQ(bmp.Pixels[0][0], kxRGB(1, 2, 3));
    EXPECT_EQ(bmp.Pixels[1][3], kxRGB(1, 2, 3));
    TkxBitmap sq;
    Gradient(sq, 4, 4);
    auto before = Snapshot(sq);
    // Half a turn about the middle exchanges opposite corners: the new (0, 0) is the old (3, 3).
    sq.Rotate(Point(-1, -1), 180);
    EXPECT_EQ(sq.Pixels[0][0], before[3 * 4 + 3]);
    EXPECT_EQ(sq.Pixels[3][0], before[0 * 4 + 3]);
}

TEST_F(KxBitmapTest, WaveShiftsAndWraps) {
    TkxBitmap bmp;
    Gradient(bmp, 4, 4);
    auto before = Snapshot(bmp);
    // Row shift s[j] = Round(2 sin(j / 1)); column offsets o[i] = Round(2 sin(i / 1000)) = 0.
    bmp.Wave(1000, 1, 2, true);
    for (Integer j = 0; j < 4; ++j) {
        // The shifts for rows 0 to 3 are 0, 2, 2 and 0, from 2 sin(j) = 0, 1.68, 1.82 and 0.28.
        Integer s = Integer(Round(2 * std::sin(Double(j))));
        for (Integer i = 0; i < 4; ++i) {
            Integer sx = i + s;
            // With wrapping, row 1, column 3 reads column 5 % 4 = 1. None of these shifts is
            // negative, so the modulo side gives the expected column throughout.
            sx = sx < 0 ? 4 - 1 - ((-sx) % 4) : sx % 4;
            EXPECT_EQ(bmp.Pixels[j][i], before[j * 4 + sx]) << j << "," << i;
        }
    }
    TkxBitmap nowrap;
    Gradient(nowrap, 4, 4);
    nowrap.Wave(1000, 1, 2, false);
    // Without wrapping, an outside pixel becomes white. Unlike in Rotate, the top-left colour
    // isn't used; that would be black here.
    EXPECT_EQ(nowrap.Pixels[1][3], kxRGB(255, 255, 255)); // 3 + 2 lies outside
}

TEST_F(KxBitmapTest, EmbossUsesTheEdgeRules) {
    TkxBitmap bmp;
    Gradient(bmp, 3, 3);
    auto p = Snapshot(bmp);
    bmp.Emboss();
    auto at = [&](Integer y, Integer x) { return p[y * 3 + x]; };
    // Half of the pixel plus the inverted neighbour, with blue listed first. For (0, 0), black
    // with the neighbour (10, 10, 2), red and green are 245 >> 1 = 122 and blue is 253 >> 1 = 126.
    auto emb = [](TkxColor c, TkxColor n) {
        return TkxColor{Byte((c.b + 255 - n.b) >> 1), Byte((c.g + 255 - n.g) >> 1), Byte((c.r + 255 - n.r) >> 1)};
    };
    // The neighbour is normally one row down and one column right. The next checks pin the choices
    // at the last column and last row, and all of them refer to pixel values from before the
    // effect.
    EXPECT_EQ(bmp.Pixels[0][0], emb(at(0, 0), at(1, 1)));
    EXPECT_EQ(bmp.Pixels[0][2], emb(at(0, 2), at(1, 2)));
    EXPECT_EQ(bmp.Pixels[1][0], emb(at(1, 0), at(2, 1)));
    EXPECT_EQ(bmp.Pixels[1][2], emb(at(1, 2), at(2, 1)));
    EXPECT_EQ(bmp.Pixels[2][2], emb(at(2, 2), at(2, 1)));
    TkxBitmap thin;
    Gradient(thin, 1, 3);
    auto t = Snapshot(thin);
    thin.Emboss();
    // An image one pixel wide is left unchanged.
    EXPECT_EQ(Snapshot(thin), t);
}

TEST_F(KxBitmapTest, AlphaBlendSameSizeAndStretched) {
    TkxBitmap a, b;
    a.LoadBlank(2, 2);
    a.Fill(clBlack);
    b.LoadBlank(2, 2);
    b.Fill(TColor(RGB(200, 100, 0)));
    // An alpha of 256 stands for the blend image alone, so 128 is half: 200 and 100 over black
    // give 100 and 50.
    a.AlphaBlend(&b, 128, false);
    EXPECT_EQ(a.Pixels[0][0], kxRGB(100, 50, 0));
    TkxBitmap small;
    small.LoadBlank(1, 1);
    small.Fill(clBlack);
    EXPECT_THROW(
        {
            try {
                a.AlphaBlend(&small, 256, false);
            } catch (const EInvalidOperation& e) {
                EXPECT_EQ(e.Message(), u"In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
                // Rethrown so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        EInvalidOperation);
    // The refused blend must leave the target as the earlier one made it.
    EXPECT_EQ(a.Pixels[0][0], kxRGB(100, 50, 0));
    // Stretched, the blend image covers the whole target: no white last row
    // or column blends in.
    TkxBitmap big;
    big.LoadBlank(4, 3);
    big.Fill(clBlack);
    big.AlphaBlend(&small, 256, true);
    for (Integer y = 0; y < 3; ++y)
        for (Integer x = 0; x < 4; ++x) EXPECT_EQ(big.Pixels[y][x], kxRGB(0, 0, 0)) << x << "," << y;
}

TEST_F(KxBitmapTest, AlphaBlendSkipsTheKeyOfATransparentImage) {
    TkxBitmap a, b;
    a.LoadBlank(2, 1);
    a.Fill(clBlack);
    b.LoadBlank(2, 1);
    b.Pixels[0][1] = kxRGB(0, 0, 200);
    // The white top-left pixel of b becomes the key, so the black below it survives even at full
    // alpha.
    b.SetTransparent(true);
    a.AlphaBlend(&b, 256, false);
    EXPECT_EQ(a.Pixels[0][0], kxRGB(0, 0, 0));
    EXPECT_EQ(a.Pixels[0][1], kxRGB(0, 0, 200));
}

TEST_F(KxBitmapTest, TileDrawCoversTheRectangle) {
    TkxBitmap tile;
    tile.LoadBlank(3, 3);
    tile.Pixels[0][0] = kxRGB(255, 0, 0);
    TBitmap canvas;
    canvas.SetSize(7, 7);
    tile.TileDraw(canvas.GetCanvas(), Rect(0, 0, 7, 7));
    // Copies of the 3 x 3 tile start at 0, 3 and 6, and the last is cut to one pixel by the 7 x 7
    // rectangle. Their red corners mark the starts.
    for (Integer p : {0, 3, 6}) EXPECT_EQ(canvas.GetCanvas()->GetPixel(p, p), clRed) << p;
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(1, 0), clWhite);
}

} // namespace
} // namespace velmora
