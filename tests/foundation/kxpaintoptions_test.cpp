/*
 * Checks which bitmaps TkxGridPaintOptions prepares from a background picture, a draw style and
 * blend colours. The fixture joins a 10 by 7 grid, a target bitmap and the options under test; a
 * typical test sets properties, calls InitBlendBitmaps, then reads pixels from the target or from
 * the blended copies. InitBlendBitmapsFlag marks images that are out of date, and passing true to
 * InitBlendBitmaps rebuilds them regardless, which matters after changes that leave the flag
 * alone.
 */
#include "foundation/kxpaintoptions.h"

#include "platform/classes/typinfo.h"
#include "platform/controls/grids.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// A grid that counts its repaints.
class TCountingGrid : public TCustomGrid {
    VELMORA_CLASS(TCountingGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    void Invalidate() override {
        ++Invalidated;
        TCustomGrid::Invalidate();
    }
    // Compared against a value saved beforehand, since earlier steps may have repainted too.
    Integer Invalidated = 0;
};

class KxPaintOptionsTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        grid = std::make_unique<TCountingGrid>(nullptr);
        grid->SetBounds(0, 0, 10, 7);
        options = std::make_unique<TkxGridPaintOptions>(grid.get(), &paint);
    }
    void TearDown() override {
        options.reset();
        grid.reset();
        VelmoraTest::TearDown();
    }
    // Sets a picture filled with c whose top-left pixel is red, so a test can see where the
    // picture starts. The picture object is freed on return, so later InitBlendBitmaps calls rely
    // on options not needing it.
    void SetPicture(Integer w, Integer h, TColor c) {
        auto pic = std::make_unique<TPicture>();
        TBitmap* b = pic->GetBitmap();
        b->SetSize(w, h);
        b->GetCanvas()->GetBrush()->SetColor(c);
        b->GetCanvas()->FillRect(Rect(0, 0, w, h));
        b->GetCanvas()->SetPixel(0, 0, clRed);
        options->SetBackgroundBitmap(pic.get());
    }
    TBitmap paint;
    std::unique_ptr<TCountingGrid> grid;
    std::unique_ptr<TkxGridPaintOptions> options;
};

TEST_F(KxPaintOptionsTest, DefaultsAndPublishedNames) {
    EXPECT_EQ(options->GetBackgroundDrawStyle(), bdsTile);
    EXPECT_TRUE(options->GetFastRecordScrolling());
    // 7 is binary 111, so the first three regions are on by default.
    EXPECT_EQ(options->GetAlternatingRowRegions().Bits(), 7u);
    EXPECT_TRUE(options->GetBackgroundOptions().Empty());
    EXPECT_EQ(Integer(coBlendAlternatingRow), 4);
    EXPECT_EQ(GetOrdProp(options.get(), u"AlternatingRowColor"), clNone);
    PPropInfo p = GetPropInfo(options.get(), u"BackgroundOptions");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasDefault);
}

TEST_F(KxPaintOptionsTest, AnOwnerThatIsNoGridIsRefused) {
    TCustomControl other(nullptr);
    EXPECT_THROW(TkxGridPaintOptions(&other, &paint), EInvalidCast);
}

TEST_F(KxPaintOptionsTest, WithoutAPictureNothingIsPrepared) {
    // The blend options and both colours are set, so the lack of a picture is what keeps the
    // copies from being made.
    options->SetBackgroundOptions({coFillDataCells, coBlendFixedRow, coBlendFixedColumn, coBlendActiveRecord,
                                   coBlendAlternatingRow});
    options->SetAlternatingRowColor(clYellow);
    options->SetActiveRecordColor(clAqua);
    options->InitBlendBitmaps(false);
    EXPECT_FALSE(options->InitBlendBitmapsFlag);
    EXPECT_EQ(options->OrigBitmap, nullptr);
    EXPECT_EQ(options->AlternatingColorBitmap, nullptr);
    EXPECT_EQ(options->ActiveRecordBitmap, nullptr);
    EXPECT_EQ(options->Column1Bitmap, nullptr);
    EXPECT_FALSE(options->HaveBackgroundForDataCells());
    EXPECT_EQ(paint.GetWidth(), 10);
    EXPECT_EQ(paint.GetCanvas()->GetPixel(9, 6), clWhite);
}

TEST_F(KxPaintOptionsTest, TilesCoverTheWholeControl) {
    SetPicture(3, 3, clBlue);
    options->SetBackgroundOptions({coFillDataCells});
    options->InitBlendBitmaps(false);
    ASSERT_NE(options->OrigBitmap, nullptr);
    EXPECT_TRUE(options->HaveBackgroundForDataCells());
    // The 3 by 3 tile repeats its red corner at x 0, 3, 6, 9 and y 0, 3, 6, so (9, 6) starts a
    // tile cut off by the edges. Row 5 is the last row of a tile, so (9, 5) shows the blue fill.
    for (Integer x : {0, 3, 6, 9}) EXPECT_EQ(paint.GetCanvas()->GetPixel(x, 6), clRed) << x;
    EXPECT_EQ(paint.GetCanvas()->GetPixel(9, 5), clBlue);
    EXPECT_EQ(options->OrigBitmap->GetCanvas()->GetPixel(9, 6), clRed);
}

TEST_F(KxPaintOptionsTest, DrawStylesPlaceThePicture) {
    // red is where the picture's corner lands. Centred, a 4 by 3 picture in 10 by 7 starts at ((10
    // - 4) / 2, (7 - 3) / 2) = (3, 2). Stretched, the corner stays at (0, 0) and (9, 6) falls in
    // the white fill.
    struct Case {
        TkxBackgroundDrawStyle style;
        TPoint red, white;
    } cases[] = {{bdsTopLeft, {0, 0}, {5, 5}}, {bdsCenter, {3, 2}, {0, 0}}, {bdsStretch, {0, 0}, {9, 6}}};
    for (auto& c : cases) {
        SetPicture(4, 3, clWhite);
        options->SetBackgroundDrawStyle(c.style);
        options->InitBlendBitmaps(true);
        EXPECT_EQ(paint.GetCanvas()->GetPixel(c.red.X, c.red.Y), clRed) << c.style;
        EXPECT_EQ(paint.GetCanvas()->GetPixel(c.white.X, c.white.Y), clWhite) << c.style;
    }
}

TEST_F(KxPaintOptionsTest, BlendedCopiesFollowTheirOptionsAndColours) {
    SetPicture(2, 2, TColor(RGB(100, 100, 100)));
    options->SetBackgroundOptions({coBlendAlternatingRow, coBlendActiveRecord});
    options->SetAlternatingRowColor(clNone);
    options->SetActiveRecordColor(TColor(RGB(255, 0, 0)));
    options->InitBlendBitmaps(false);
    EXPECT_EQ(options->AlternatingColorBitmap, nullptr); // no colour
    ASSERT_NE(options->ActiveRecordBitmap, nullptr);
    // Colorize with (255, 0, 0): red + 127 - 128, the others - 128.
    EXPECT_EQ(options->ActiveRecordBitmap->Pixels[1][1], kxRGB(99, 0, 0));
    options->SetAlternatingRowColor(clLime);
    options->SetAlternatingRowRegions({});
    options->InitBlendBitmaps(false);
    EXPECT_EQ(options->AlternatingColorBitmap, nullptr); // no regions
    options->SetAlternatingRowRegions({arrDataColumns});
    // Changing the regions does not set the flag, so true is needed to rebuild here.
    options->InitBlendBitmaps(true);
    EXPECT_NE(options->AlternatingColorBitmap, nullptr);
    // Both copies exist by now, so this shows that turning the options off also drops them.
    options->SetBackgroundOptions({});
    options->InitBlendBitmaps(false);
    EXPECT_EQ(options->AlternatingColorBitmap, nullptr);
    EXPECT_EQ(options->ActiveRecordBitmap, nullptr);
}

TEST_F(KxPaintOptionsTest, TitleRowAndFixedColumnsGetTheirBlends) {
    grid->SetRowHeights(0, 3);
    SetPicture(2, 2, TColor(RGB(100, 100, 100)));
    options->SetBackgroundOptions({coBlendFixedRow, coBlendFixedColumn});
    options->Row1Color = TColor(RGB(0, 0, 255));
    options->Column1Color = TColor(RGB(0, 255, 0));
    options->InitBlendBitmaps(false);
    ASSERT_NE(options->Row1Bitmap, nullptr);
    EXPECT_EQ(options->Row1Bitmap->GetHeight(), 3); // the title row's strip
    EXPECT_EQ(options->Row1Bitmap->Pixels[1][1], kxRGB(0, 0, 99));
    ASSERT_NE(options->Column1Bitmap, nullptr);
    EXPECT_EQ(options->Column1Bitmap->GetHeight(), 7);
    EXPECT_EQ(options->Column1Bitmap->Pixels[1][1], kxRGB(0, 99, 0));
    // Without a fixed colour the column copy stays as the picture.
    grid->SetFixedColor(clNone);
    // The colour was changed on the grid, not through a setter of options, so the rebuild is
    // forced.
    options->InitBlendBitmaps(true);
    EXPECT_EQ(options->Column1Bitmap->Pixels[1][1], kxRGB(100, 100, 100));
}

TEST_F(KxPaintOptionsTest, SettersMarkOrOnlyRepaint) {
    // Leaves the flag clear, so finding it set later must be the work of a setter.
    options->InitBlendBitmaps(true);
    Integer before = grid->Invalidated;
    options->SetAlternatingRowRegions({arrFixedColumns});
    EXPECT_FALSE(options->InitBlendBitmapsFlag); // the images do not depend on it
    EXPECT_EQ(grid->Invalidated, before + 1);
    options->SetActiveRecordColor(clNone); // unchanged
    EXPECT_EQ(grid->Invalidated, before + 1);
    options->SetActiveRecordColor(clRed);
    EXPECT_TRUE(options->InitBlendBitmapsFlag);
    EXPECT_EQ(grid->Invalidated, before + 2);
}

} // namespace
} // namespace velmora
