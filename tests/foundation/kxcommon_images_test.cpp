/*
 * Tests the bitmap and image-list drawing routines by painting small canvases and reading single
 * pixels back. A typical test fills a canvas with one colour, calls a routine and samples pixels
 * just inside and just outside the area it should cover, so that an error of one pixel shows.
 * Colour replacement and region building are also compared with a slow, simple version written
 * here. Region handles are freed by the test that receives them, and image lists belong to a
 * unique_ptr.
 */
#include "foundation/kxbitmap.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/region.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/screen.h"
#include "tests/support/fixture.h"

#include <memory>
#include <random>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxImagesTest : public VelmoraTest {};

// Fills the caller's bitmap and hands back its address; ownership stays with the caller. FillRect
// leaves out the right and bottom edges, so Rect(0, 0, w, h) covers exactly w by h pixels. Calling
// it again on the same bitmap wipes it between drawings.
TBitmap* Make24(TBitmap& b, Integer w, Integer h, TColor fill) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.GetCanvas()->GetBrush()->SetColor(fill);
    b.GetCanvas()->FillRect(Rect(0, 0, w, h));
    return &b;
}

TEST_F(KxImagesTest, ConvertToGrayWorksOnOneRow) {
    TBitmap b;
    Make24(b, 3, 1, TColor(RGB(30, 60, 91)));
    // The grey is the plain mean of the three channels, rounded down, not a weighted brightness:
    // (30 + 60 + 91) / 3 = 60.33 gives 60, and pure blue gives 255 / 3 = 85.
    kxConvertToGray(&b);
    EXPECT_EQ(b.GetCanvas()->GetPixel(2, 0), TColor(RGB(60, 60, 60)));
    TBitmap two;
    Make24(two, 2, 2, TColor(RGB(0, 0, 255)));
    kxConvertToGray(&two);
    EXPECT_EQ(two.GetCanvas()->GetPixel(1, 1), TColor(RGB(85, 85, 85)));
}

TEST_F(KxImagesTest, ConvertToGrayRefusesOtherFormats) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(2, 2);
    b.GetCanvas()->GetBrush()->SetColor(clRed);
    b.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
    try {
        kxConvertToGray(&b);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Not implemented. PixelFormat has to be \"pf24bit\"");
    }
    // Still red, so the format was refused before a pixel was written.
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), clRed);
}

TEST_F(KxImagesTest, ReplaceColorsTakesTheFirstMatch) {
    for (TPixelFormat pf : {pf24bit, pf32bit}) {
        TBitmap b;
        b.SetPixelFormat(pf);
        b.SetSize(2, 1);
        b.GetCanvas()->SetPixel(0, 0, clRed);
        b.GetCanvas()->SetPixel(1, 0, clLime);
        // Red is listed twice and its first partner wins, so it becomes blue and not yellow.
        kxReplaceColors(&b, {clRed, clRed, clLime}, {clBlue, clYellow, clAqua}, false);
        EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), clBlue) << pf;
        EXPECT_EQ(b.GetCanvas()->GetPixel(1, 0), clAqua) << pf;
    }
}

// Against the plain walk along the list for every pixel: random pixels
// over a few colours, lists with repeated old colours, both pixel formats.
TEST_F(KxImagesTest, ReplaceColorsAnswersAsTheFirstMatchInTheList) {
    std::mt19937 random(11);
    const TColor palette[] = {clRed, clLime, clBlue, clBlack, clWhite, clFuchsia, TColor(RGB(64, 64, 64)),
                              TColor(RGB(1, 2, 3))};
    auto any = [&] { return palette[random() % std::size(palette)]; };
    for (TPixelFormat pf : {pf24bit, pf32bit}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << pf << " round " << round);
            TBitmap b;
            b.SetPixelFormat(pf);
            b.SetSize(7, 5);
            std::vector<TColor> pixels;
            for (Integer y = 0; y < 5; ++y)
                for (Integer x = 0; x < 7; ++x) {
                    pixels.push_back(any());
                    b.GetCanvas()->SetPixel(x, y, pixels.back());
                }
            std::vector<TColor> oldc, newc;
            // k starts at 0 to 5 and counts down through 0, which makes one to six pairs, never an
            // empty list. A new colour may also stand in the old list.
            for (int k = int(random() % 6); k >= 0; --k) {
                oldc.push_back(any());
                newc.push_back(any());
            }
            kxReplaceColors(&b, oldc, newc, false);
            for (Integer y = 0; y < 5; ++y)
                for (Integer x = 0; x < 7; ++x) {
                    TColor expected = pixels[std::size_t(y * 7 + x)];
                    for (std::size_t l = 0; l < oldc.size(); ++l)
                        if (oldc[l] == expected) {
                            expected = newc[l];
                            // Stopping here also keeps a replaced colour from being matched again:
                            // with red to lime followed by lime to blue, a red pixel must end as
                            // lime.
                            break;
                        }
                    ASSERT_EQ(b.GetCanvas()->GetPixel(x, y), expected) << x << "," << y;
                }
        }
    }
}

TEST_F(KxImagesTest, ReplaceColorsReversedReadsTheOldListBackwards) {
    std::vector<TColor> oldc(256), newc(256);
    for (Integer i = 0; i < 256; ++i) {
        oldc[i] = TColor(RGB(Byte(i), Byte(i), Byte(i)));
        newc[i] = TColor(RGB(Byte(i), 0, 0));
    }
    TBitmap b;
    Make24(b, 1, 1, TColor(RGB(10, 10, 10)));
    // Reversed, new entry i is paired with old entry 255 - i. Grey 10 is old entry 10, so it meets
    // new entry 245 and becomes RGB(245, 0, 0).
    kxReplaceColors(&b, oldc, newc, true);
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), TColor(RGB(245, 0, 0)));
    // A shorter old list would be read past its end.
    std::vector<TColor> shortList(16, clBlack), shortNew(16, clWhite);
    EXPECT_THROW(kxReplaceColors(&b, shortList, shortNew, true), EInvalidOperation);
    // Without reversal it is the unequal lengths, 16 against 256, that are refused. The pixel read
    // next shows that neither call changed the bitmap.
    EXPECT_THROW(kxReplaceColors(&b, shortList, newc, false), EInvalidOperation);
    EXPECT_EQ(b.GetCanvas()->GetPixel(0, 0), TColor(RGB(245, 0, 0)));
}

// The region built the plain way: one rectangle per run, joined one by one.
HRGN PlainRegion(TkxBitmap& bmp, TColor key) {
    // Stays null when no pixel differs from the key; otherwise the caller owns the region and must
    // delete it. A row of five with the key at 0 and 3 yields runs 1 to 3 and 4 to 5, the end
    // being exclusive as CreateRectRgn wants it.
    HRGN result = nullptr;
    for (Integer y = 0; y < bmp.GetHeight(); ++y) {
        Integer x = 0;
        while (x < bmp.GetWidth()) {
            while (x < bmp.GetWidth() && kxGetStdColor(bmp.Pixels[y][x]) == key) ++x;
            if (x >= bmp.GetWidth()) break;
            Integer s = x;
            while (x < bmp.GetWidth() && kxGetStdColor(bmp.Pixels[y][x]) != key) ++x;
            HRGN run = CreateRectRgn(s, y, x, y + 1);
            if (!result) {
                // The first run becomes the result itself, so its handle must stay alive. Later
                // runs are merged into it by CombineRgn, and their own handles must then be
                // deleted or they would leak.
                result = run;
            } else {
                CombineRgn(result, result, run, RGN_OR);
                DeleteObject(run);
            }
        }
    }
    return result;
}

TEST_F(KxImagesTest, RegionFromBitmapMatchesTheRunByRunUnion) {
    TkxBitmap bmp;
    bmp.LoadBlank(23, 17);
    RandSeed = 42;
    for (Integer y = 0; y < 17; ++y)
        for (Integer x = 0; x < 23; ++x)
            if (Random(3) == 0) bmp.Pixels[y][x] = kxRGB(255, 0, 0);
    for (TColor key : {TColor(clRed), TColor(clWhite)}) {
        HRGN fast = kxRegionFromBitmap(&bmp, key);
        HRGN plain = PlainRegion(bmp, key);
        ASSERT_NE(fast, nullptr);
        EXPECT_TRUE(EqualRgn(fast, plain));
        DeleteObject(fast);
        DeleteObject(plain);
    }
    // -1 keys on the top-left pixel.
    bmp.Pixels[0][0] = kxRGB(255, 0, 0);
    HRGN topLeft = kxRegionFromBitmap(&bmp, TColor(-1));
    HRGN red = kxRegionFromBitmap(&bmp, clRed);
    EXPECT_TRUE(EqualRgn(topLeft, red));
    DeleteObject(topLeft);
    DeleteObject(red);
}

TEST_F(KxImagesTest, RegionOfOnlyTheKeyOrOfNothingIsNull) {
    TkxBitmap bmp;
    EXPECT_EQ(kxRegionFromBitmap(&bmp, clWhite), nullptr);
    bmp.LoadBlank(4, 4);
    // A blank bitmap is white throughout, so the white key and the top-left key both leave nothing
    // for a region.
    EXPECT_EQ(kxRegionFromBitmap(&bmp, clWhite), nullptr);
    EXPECT_EQ(kxRegionFromBitmap(&bmp, TColor(-1)), nullptr);
}

std::unique_ptr<TImageList> RedSquareList() {
    std::unique_ptr<TImageList> list(TImageList::CreateSize(4, 4));
    TBitmap img;
    Make24(img, 4, 4, clRed);
    // Painted in the mask colour given to AddMasked, this pixel becomes transparent. The single
    // hole lets the tests tell where the image's corner landed.
    img.GetCanvas()->SetPixel(0, 0, clFuchsia);
    list->AddMasked(&img, clFuchsia);
    return list;
}

TEST_F(KxImagesTest, FixBugDrawsEnabledImagesOnEvenColumns) {
    auto list = RedSquareList();
    TBitmap canvas;
    Make24(canvas, 16, 8, clWhite);
    kxImageListDrawFixBug(list.get(), 0, canvas.GetCanvas(), 7, 0, ILD_NORMAL, true);
    // Asked for column 7, the image lands on 6. Pixel (7, 0) is then image column 1, red; drawn at
    // 7 it would be the transparent corner and stay white. The image ends at column 9, so 10 is
    // white.
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6 + 1, 0), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6 + 3, 1), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(10, 1), clWhite);
    // Disabled: embossed at 7, shadow where the image is opaque.
    Make24(canvas, 16, 8, clWhite);
    kxImageListDrawFixBug(list.get(), 0, canvas.GetCanvas(), 7, 0, ILD_NORMAL, false);
    // The shadow covers columns 7 to 10 and rows 0 to 3; the highlight lies one pixel right and
    // down, so it shows at (11, 4). System colours are turned into RGB values first, because
    // GetPixel returns those.
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(7 + 3, 3), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(7 + 4, 4), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6, 3), clWhite);
    // Without a handle nothing is drawn.
    Make24(canvas, 16, 8, clWhite);
    kxImageListDraw(nullptr, 0, canvas.GetCanvas(), 0, 0, ILD_NORMAL, true);
}

TEST_F(KxImagesTest, ScaledImage2WithFactorOneDrawsAtTheCorner) {
    auto list = RedSquareList();
    TBitmap canvas;
    Make24(canvas, 16, 16, clWhite);
    kxDrawScaledImage2(canvas.GetCanvas(), Rect(2, 2, 14, 14), list.get(), 0, 1);
    // (2, 2) is the transparent corner, hence the sample at (3, 2). The image covers columns 2 to
    // 5, so 6 is the first one past it.
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(3, 2), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6, 5), ColorToRGB(clWhite));
    Make24(canvas, 16, 16, clWhite);
    kxDrawScaledImage2(canvas.GetCanvas(), Rect(2, 2, 14, 14), list.get(), 0, 2);
    // Eight pixels wide, from the shrunken rectangle's corner (3, 3).
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(10, 10), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(11, 10), clWhite);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(2, 2), clWhite);
}

TEST_F(KxImagesTest, ListImagesAreCentredOrStretchedIntoARectangle) {
    auto list = RedSquareList();
    TBitmap canvas;
    Make24(canvas, 16, 16, clWhite);
    // Centred, one pixel lower; the fuchsia corner is transparent.
    kxDrawScaledImage(canvas.GetCanvas(), list.get(), Rect(0, 0, 16, 16), 0, clNone, false);
    // (16 - 4) / 2 = 6 gives the column and 6 + 1 = 7 the row, so the image covers (6, 7) to (9,
    // 10).
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6, 7), clWhite);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(7, 7), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(9, 10), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6, 6), clWhite);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(10, 11), clWhite);
    Make24(canvas, 16, 16, clWhite);
    kxImageListDrawRect(list.get(), 0, canvas.GetCanvas(), Rect(2, 2, 10, 10));
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(9, 9), clRed);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(2, 2), clWhite); // the key, stretched
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(10, 10), clWhite);
}

TEST_F(KxImagesTest, HighDpiImageListsCentreOrStretch) {
    // Sizes grow from 16 at 96 pixels per inch: 16 * 120 / 96 = 20 and 16 * 192 / 96 = 32. At 120
    // the image keeps its size and is centred, (20 - 16) / 2 = 2, which puts the transparent
    // corner at (2, 2). At 192 it is stretched over all 32 pixels and the corner is at (0, 0).
    struct Case {
        Integer ppi, size;
        TPoint red, white;
    } cases[] = {{120, 20, {3, 3}, {2, 2}}, {192, 32, {31, 31}, {0, 0}}};
    for (auto& c : cases) {
        Screen->SetPixelsPerInch(c.ppi);
        std::unique_ptr<TImageList> list(TImageList::CreateSize(16, 16));
        TBitmap img;
        Make24(img, 16, 16, clRed);
        img.GetCanvas()->SetPixel(0, 0, clFuchsia);
        list->AddMasked(&img, clFuchsia);
        std::unique_ptr<TImageList> work(TImageList::CreateSize(16, 16));
        ResizeImageListImagesforHighDPI(list.get(), work.get(), 64, 64);
        EXPECT_EQ(list->GetWidth(), c.size) << c.ppi;
        EXPECT_EQ(work->GetCount(), 1);
        ASSERT_EQ(list->GetCount(), 1);
        TBitmap out;
        Make24(out, c.size, c.size, clWhite);
        list->Draw(out.GetCanvas(), 0, 0, 0, true);
        EXPECT_EQ(out.GetCanvas()->GetPixel(c.red.X, c.red.Y), clRed) << c.ppi;
        EXPECT_EQ(out.GetCanvas()->GetPixel(c.white.X, c.white.Y), clWhite) << c.ppi;
    }
}

TEST_F(KxImagesTest, GlyphStripIsScaledFromItsDesignResolution) {
    Screen->SetPixelsPerInch(192);
    TBitmap strip;
    Make24(strip, 8, 4, clLime);
    strip.GetCanvas()->GetBrush()->SetColor(clBlue);
    strip.GetCanvas()->FillRect(Rect(1, 1, 3, 3)); // first glyph, its centre
    TBitmap canvas;
    Make24(canvas, 20, 20, clWhite);
    kxDrawScaledImage(canvas.GetCanvas(), &strip, 2, Rect(0, 0, 20, 20), 96, clNone);
    // 4 x 4 at 96 becomes 8 x 8, centred at (6, 6); lime is the key.
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(6, 6), clWhite);
    // The blue centre, pixels 1 to 2 of the glyph, doubles to 2 to 5 and lands at 8 to 11.
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(8, 8), clBlue);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(11, 11), clBlue);
    EXPECT_EQ(canvas.GetCanvas()->GetPixel(13, 13), clWhite);
}

TEST_F(KxImagesTest, DisabledBitmapIsEmbossed) {
    TBitmap src;
    Make24(src, 4, 4, clWhite);
    src.GetCanvas()->SetPixel(1, 1, clBlack);
    TBitmap dest;
    kxCreateDisabledBitmap(&src, &dest);
    EXPECT_EQ(dest.GetWidth(), 4);
    EXPECT_EQ(dest.GetCanvas()->GetPixel(1, 1), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(dest.GetCanvas()->GetPixel(2, 2), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(dest.GetCanvas()->GetPixel(3, 0), TColor(ColorToRGB(clBtnFace)));
}

TEST_F(KxImagesTest, GrayScaleRecolouringFollowsTheRamp) {
    std::unique_ptr<TImageList> list(TImageList::CreateSize(2, 1));
    TBitmap img;
    Make24(img, 2, 1, TColor(RGB(0, 0, 0)));
    img.GetCanvas()->SetPixel(1, 0, TColor(RGB(255, 255, 255)));
    list->AddMasked(&img, clFuchsia);
    list->AddMasked(&img, clFuchsia);
    TkxIntl::InitBitmapGrayScaleConverter();
    // Index 1 is exempt. For image 0 the two colours are the ends of the ramp: black maps to
    // clBlack and white to clRed.
    kxConvertToGrayScale(list.get(), {1}, clBlack, clRed);
    TBitmap out;
    Make24(out, 2, 1, clLime);
    list->Draw(out.GetCanvas(), 0, 0, 0, true);
    EXPECT_EQ(out.GetCanvas()->GetPixel(0, 0), clBlack);
    EXPECT_EQ(out.GetCanvas()->GetPixel(1, 0), clRed);
    list->Draw(out.GetCanvas(), 0, 0, 1, true);
    EXPECT_EQ(out.GetCanvas()->GetPixel(1, 0), clWhite); // excluded
}

TEST_F(KxImagesTest, CircleRingIsSolidInsideAndFeatheredAtTheEdges) {
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(21, 21);
    // The distance from the centre (10, 10) decides the byte: 6 is full, 10 is nothing, and 7 is
    // halfway down the ramp, 255 / 2 = 127.5, expected as 128.
    kxDrawCircle(&b, 10, 10, 6, 2, 2);
    // In pf8bit a pixel is one byte, so the column indexes the scan line directly.
    auto at = [&](Integer x, Integer y) { return static_cast<Byte*>(b.GetScanLine(y))[x]; };
    EXPECT_EQ(at(10, 10), 0);  // the centre
    EXPECT_EQ(at(16, 10), 255); // on the radius
    EXPECT_EQ(at(20, 10), 0);  // outside
    // d = 7 = Ro: the outer ramp's middle.
    EXPECT_EQ(at(17, 10), 128);
}

} // namespace
} // namespace velmora
