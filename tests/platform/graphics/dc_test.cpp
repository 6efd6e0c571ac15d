/*
 * Tests the GDI layer under the canvas: device contexts, the objects selected into them, clipping,
 * mapping, blits and the trace. The fixture's DC covers a small white surface from its origin, so
 * logical, device and surface coordinates agree until a test changes the mapping. Drawing goes
 * through the DC, and the outcome is read from the surface without it. Tests that make their own
 * pens, brushes or bitmaps generally select a stock or earlier object before deleting them, since
 * a selected object lives on until the DC lets go.
 */
#include "platform/graphics/dc.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/region.h"
#include "platform/rtl/exceptions.h"
#include "platform/graphics/surface.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <vector>

namespace velmora {
namespace {

using test::CountPixels;
using test::PixelMap;
using Map = std::vector<std::string>;

constexpr COLORREF Black = RGB(0, 0, 0), White = RGB(255, 255, 255), Red = RGB(255, 0, 0);

// A white surface with a DC over all of it.
class DCTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        Surface = std::make_unique<TSurface>(W, H);
        // The area is in surface coordinates and the clip counts from the area's corner; here both
        // cover the whole surface.
        DC = CreateSurfaceDC(Surface.get(), {0, 0, W, H}, {0, 0, W, H});
        RedBrush = CreateSolidBrush(Red);
    }
    void TearDown() override {
        // The DC goes first: it draws on Surface, which lives until the fixture is destroyed, and
        // may still have RedBrush selected.
        DeleteDC(DC);
        DeleteObject(RedBrush);
        VelmoraTest::TearDown();
    }
    // Rows of r from the top, '#' where the pixel is c. The default is black because the DC's
    // initial pen is, so a plain call shows the outlines.
    Map Pixels(const TRect& r, COLORREF c = Black) { return PixelMap(*Surface, r, c); }
    // A pattern of colours to draw over, so inverting modes show.
    void Stripes() {
        for (Integer x = 0; x < W; ++x) {
            // The casts wrap on purpose of range: at x = 39 red is 273, stored as 17. Neighbouring
            // columns still differ, which is all the callers need.
            HBRUSH b = CreateSolidBrush(RGB(Byte(x * 7), Byte(255 - x * 3), Byte(x * 13)));
            TRect r{x, 0, x + 1, H};
            FillRect(DC, &r, b);
            DeleteObject(b);
        }
    }
    std::vector<std::uint32_t> Snapshot() {
        TPixelView v = Surface->PixelView();
        std::vector<std::uint32_t> px;
        // Row by row from the top. The mask drops the highest byte, so two snapshots compare by
        // colour only.
        for (Integer y = 0; y < H; ++y)
            for (Integer x = 0; x < W; ++x) px.push_back(v.Row(y)[x] & 0xFFFFFF);
        return px;
    }

    static constexpr Integer W = 40, H = 30;
    std::unique_ptr<TSurface> Surface;
    HDC DC = nullptr;
    HBRUSH RedBrush = nullptr;
};

TEST_F(DCTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
    // Columns 2 to 5 and rows 1 to 3, which is 4 x 3 pixels.
    TRect r{2, 1, 6, 4};
    EXPECT_TRUE(FillRect(DC, &r, RedBrush));
    EXPECT_EQ(Pixels({0, 0, 8, 5}, Red), (Map{
                                              "........",
                                              "..####..",
                                              "..####..",
                                              "..####..",
                                              "........",
                                          }));
    // A system colour index + 1 stands for that colour's brush.
    TRect s{0, 0, 1, 1};
    FillRect(DC, &s, SysColorBrushArg(COLOR_HIGHLIGHT));
    EXPECT_EQ(test::PixelAt(*Surface, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(DCTest, FrameRectDrawsAOneUnitBorderInside) {
    TRect r{1, 1, 7, 5};
    // The border lies inside the rectangle: columns 1 and 6, rows 1 and 4. The inside keeps its
    // white.
    FrameRect(DC, &r, RedBrush);
    EXPECT_EQ(Pixels({0, 0, 8, 6}, Red), (Map{
                                              "........",
                                              ".######.",
                                              ".#....#.",
                                              ".#....#.",
                                              ".######.",
                                              "........",
                                          }));
}

TEST_F(DCTest, LinesLeaveOutTheirLastPixel) {
    // The cases run in several directions, because the missing pixel must be the one at To and not
    // simply the right or lower one: from x = 5 to 1, pixels 5 to 2 are drawn. The last case falls
    // 3 rows over 6 columns, so it takes two pixels per row.
    struct Case {
        TPoint From, To;
        Map Expected;
    } cases[] = {
        {{1, 1}, {5, 1}, {"......", ".####.", "......", "......", "......", "......"}},
        {{5, 2}, {1, 2}, {"......", "......", "..####", "......", "......", "......"}},
        {{2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......", "......"}},
        {{0, 0}, {5, 5}, {"#.....", ".#....", "..#...", "...#..", "....#.", "......"}},
        {{4, 4}, {1, 1}, {"......", "......", "..#...", "...#..", "....#.", "......"}},
        {{0, 1}, {6, 4}, {"......", "##....", "..##..", "....##", "......", "......"}},
    };
    for (const auto& c : cases) {
        TRect all{0, 0, W, H};
        // Back to white, or the previous case's line would show in the next map.
        FillRect(DC, &all, FromGdiObj<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        MoveToEx(DC, c.From.X, c.From.Y, nullptr);
        LineTo(DC, c.To.X, c.To.Y);
        EXPECT_EQ(Pixels({0, 0, 6, 6}), c.Expected) << c.From.X << "," << c.From.Y << " to " << c.To.X << "," << c.To.Y;
        TPoint pos;
        GetCurrentPositionEx(DC, &pos);
        // The position is To itself, though its pixel is left out; the next line starts there and
        // draws it.
        EXPECT_EQ(pos, c.To);
    }
}

TEST_F(DCTest, RectangleFramesWithThePenAndFillsInsideWithTheBrush) {
    SelectObject(DC, RedBrush);
    // Only the brush was selected, so the outline comes from the DC's initial black pen.
    Rectangle(DC, 1, 1, 7, 5);
    EXPECT_EQ(Pixels({0, 0, 8, 6}), (Map{
                                         "........",
                                         ".######.",
                                         ".#....#.",
                                         ".#....#.",
                                         ".######.",
                                         "........",
                                     }));
    // Inside the frame the brush covers columns 2 to 5.
    EXPECT_EQ(Pixels({0, 0, 8, 6}, Red)[2], "..####..");

    // Without a pen the figure is one pixel smaller.
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(NULL_PEN)));
    // With a pen, (10, 1) - (14, 4) would cover 4 x 3 pixels; here 3 x 2 remain, columns 10 to 12
    // and rows 1 to 2.
    Rectangle(DC, 10, 1, 14, 4);
    EXPECT_EQ(Pixels({9, 0, 15, 5}, Red), (Map{"......", ".###..", ".###..", "......", "......"}));

    // A wide inside-frame pen stays within the rectangle.
    HPEN wide = CreatePen(PS_INSIDEFRAME, 2, Black);
    SelectObject(DC, wide);
    Rectangle(DC, 20, 1, 27, 7);
    EXPECT_EQ(Pixels({19, 0, 28, 8}), (Map{
                                          ".........",
                                          ".#######.",
                                          ".#######.",
                                          ".##...##.",
                                          ".##...##.",
                                          ".#######.",
                                          ".#######.",
                                          ".........",
                                      }));
    // The DC lets go of the wide pen before it is deleted.
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(BLACK_PEN)));
    DeleteObject(wide);
}

TEST_F(DCTest, InvertingPenModesDrawnTwiceLeaveThePictureAsItWas) {
    Stripes();
    auto before = Snapshot();
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(200, 30, 90));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(10, 200, 90));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 90, 255));
    // Each of these modes undoes itself: XOR with the same pen twice cancels, as does NOT twice,
    // and so does the inverted XOR. Coverage must then be exactly the same in both passes, pixel
    // for pixel, also where figures overlap.
    for (Integer rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        SetROP2(DC, rop);
        for (int pass = 0; pass < 2; ++pass) {
            // The previous pass ended with the dotted pen and the hatch selected. Both passes must
            // start with the same objects or they would not cancel.
            SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(BLACK_PEN)));
            SelectObject(DC, RedBrush);
            MoveToEx(DC, 0, 0, nullptr);
            LineTo(DC, 39, 17);
            LineTo(DC, 3, 29);
            Rectangle(DC, 5, 5, 20, 15);
            Ellipse(DC, 12, 3, 35, 26);
            SelectObject(DC, wide);
            MoveToEx(DC, 2, 20, nullptr);
            LineTo(DC, 30, 8);
            SelectObject(DC, dotted);
            SelectObject(DC, hatch);
            TPoint tri[] = {{1, 28}, {20, 2}, {38, 28}};
            Polygon(DC, tri, 3);
            if (pass == 0) {
                // Guards against a pass that draws nothing, which would also leave the picture as
                // it was.
                EXPECT_NE(Snapshot(), before);
            }
        }
        EXPECT_EQ(Snapshot(), before) << "ROP2 " << rop;
    }
    // Stock objects go in so that the three made above are no longer selected when they are
    // deleted.
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(BLACK_PEN)));
    SelectObject(DC, FromGdiObj<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DeleteObject(wide);
    DeleteObject(dotted);
    DeleteObject(hatch);
}

TEST_F(DCTest, FocusRectanglesInvertEveryOtherPixelOfTheOutline) {
    TRect r{0, 0, 6, 4};
    DrawFocusRect(DC, &r);
    // The inverted pixels are those where x + y is even, all the way round. The right side is
    // column 5, so it is marked in row 1 but not in row 2.
    EXPECT_EQ(Pixels({0, 0, 7, 5}), (Map{"#.#.#..", ".....#.", "#......", ".#.#.#.", "......."}));
    DrawFocusRect(DC, &r);
    // Inverting the same pixels again restores the white, which is how a focus rectangle is
    // removed.
    EXPECT_TRUE(test::AllPixels(*Surface, {0, 0, W, H}, White));
}

TEST_F(DCTest, StyledPensRepeatTheirDashesAndFillGapsOnAnOpaqueBackground) {
    // This pen draws 3 pixels and skips 3. The line of 14 pixels ends two pixels into its third
    // dash, and both lines begin with a full dash, so the pattern starts anew after MoveToEx.
    HPEN dot = CreatePen(PS_DOT, 1, Black);
    SelectObject(DC, dot);
    SetBkColor(DC, Red);
    // Row 0 is drawn transparent and row 1 opaque, with the same pen and background colour, so the
    // gaps are the only difference.
    SetBkMode(DC, TRANSPARENT);
    MoveToEx(DC, 0, 0, nullptr);
    LineTo(DC, 14, 0);
    SetBkMode(DC, OPAQUE);
    MoveToEx(DC, 0, 1, nullptr);
    LineTo(DC, 14, 1);
    EXPECT_EQ(Pixels({0, 0, 15, 2}), (Map{"###...###...##.", "###...###...##."}));
    // In row 1 the gaps at columns 3 to 5 and 9 to 11 are red. Column 14 stays white, as the end
    // point is left out for the gaps too.
    EXPECT_EQ(Pixels({0, 0, 15, 2}, Red), (Map{"...............", "...###...###..."}));
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(BLACK_PEN)));
    DeleteObject(dot);
}

TEST_F(DCTest, HatchBrushesLeaveTheirGapsAloneWhenTransparent) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, Black);
    TRect r{0, 0, 10, 10};
    // An 8-pixel cross: two whole rows and two whole columns of the 10 x 10.
    const Integer lines = 2 * 10 + 2 * 10 - 4;
    SetBkMode(DC, TRANSPARENT);
    FillRect(DC, &r, hatch);
    EXPECT_EQ(CountPixels(*Surface, r, Black), lines);
    EXPECT_EQ(CountPixels(*Surface, r, White), 100 - lines);
    SetBkMode(DC, OPAQUE);
    SetBkColor(DC, Red);
    // Over the same square again: the lines land where they were, and the 64 gap pixels turn from
    // white to red.
    FillRect(DC, &r, hatch);
    EXPECT_EQ(CountPixels(*Surface, r, Red), 100 - lines);
    DeleteObject(hatch);
}

TEST_F(DCTest, ShapesStayInsideTheirBoundsAndAreSymmetric) {
    SelectObject(DC, RedBrush);
    // The box is 11 x 7 pixels, columns 2 to 12 and rows 2 to 8. Its centre is pixel (7, 5), so
    // the mirror image of x is 14 - x and that of y is 10 - y.
    Ellipse(DC, 2, 2, 13, 9);
    Map m = Pixels({0, 0, 15, 11});
    Map fill = Pixels({0, 0, 15, 11}, Red);
    for (Integer y = 0; y < 11; ++y)
        for (Integer x = 0; x < 15; ++x) {
            bool inBounds = x >= 2 && x < 13 && y >= 2 && y < 9;
            if (!inBounds) {
                EXPECT_EQ(m[y][x], '.') << x << "," << y;
            }
            // Mirror images about the box's centre lines.
            EXPECT_EQ(m[y][x], m[y][14 - x]) << x << "," << y;
            EXPECT_EQ(m[y][x], m[10 - y][x]) << x << "," << y;
        }
    // The first and last rows of the ellipse begin at the same column.
    EXPECT_EQ(m[2].find('#'), m[8].find('#'));
    // The outline touches both sides of the box in its middle row, so the figure fills the box and
    // does not fall short by a pixel.
    EXPECT_EQ(m[5][2], '#');
    EXPECT_EQ(m[5][12], '#');
    EXPECT_EQ(fill[5][7], '#');

    // The pen outline and the fill meet without gaps: every pixel of the
    // ellipse is one or the other.
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(NULL_PEN)));
    // The same box 18 pixels further right, so the two maps can be compared position by position.
    // Unlike a rectangle, an ellipse without a pen is not smaller: it must cover exactly what
    // outline and fill cover together.
    Ellipse(DC, 20, 2, 31, 9);
    Map filled = Pixels({20, 2, 31, 9}, Red);
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(BLACK_PEN)));
    Map both = Pixels({2, 2, 13, 9});
    Map inner = Pixels({2, 2, 13, 9}, Red);
    for (Integer y = 0; y < 7; ++y)
        for (Integer x = 0; x < 11; ++x) EXPECT_EQ(filled[y][x] == '#', both[y][x] == '#' || inner[y][x] == '#');
}

TEST_F(DCTest, PolygonFillModesDifferOnlyWhereEdgesOverlap) {
    // A pentagram: its middle is inside twice.
    TPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    SelectObject(DC, RedBrush);
    SelectObject(DC, FromGdiObj<HPEN>(GetStockObject(NULL_PEN)));
    SetPolyFillMode(DC, ALTERNATE);
    Polygon(DC, star, 5);
    // ALTERNATE counts crossings: the middle has an even number and stays out, while the tip at
    // (10, 3) is enclosed once and is filled.
    EXPECT_NE(test::PixelAt(*Surface, 10, 10), Red);
    EXPECT_EQ(test::PixelAt(*Surface, 10, 3), Red);
    SetPolyFillMode(DC, WINDING);
    Polygon(DC, star, 5);
    // WINDING fills wherever the edges run round a point, so the middle is now filled as well.
    EXPECT_EQ(test::PixelAt(*Surface, 10, 10), Red);
    // The right and bottom edges of a polygon's fill stay out.
    TPoint square[] = {{25, 5}, {30, 5}, {30, 10}, {25, 10}};
    Polygon(DC, square, 4);
    // The star's rightmost point is x = 20, which stays out as a right edge, so the count holds
    // only the square's 5 x 5 pixels.
    EXPECT_EQ(CountPixels(*Surface, {20, 0, W, H}, Red), 25);
    EXPECT_TRUE(test::AllPixels(*Surface, {25, 5, 30, 10}, Red));
}

TEST_F(DCTest, ClipRectanglesLimitDrawingAndReportTheirBounds) {
    EXPECT_EQ(IntersectClipRect(DC, 5, 5, 20, 15), SIMPLEREGION);
    // Cutting a hole out of the middle leaves more than one rectangle, hence the complex result.
    EXPECT_EQ(ExcludeClipRect(DC, 8, 8, 12, 12), COMPLEXREGION);
    TRect box;
    EXPECT_EQ(GetClipBox(DC, &box), COMPLEXREGION);
    // The box is the outer bounds of the clip; the hole does not show in it.
    EXPECT_EQ(box, (TRect{5, 5, 20, 15}));
    // Three positions: wholly inside the hole, overlapping the clip by the single pixel (19, 14),
    // and starting on the right and bottom edges, which no longer belong to the clip.
    TRect hole{9, 9, 11, 11}, edge{19, 14, 25, 25}, out{20, 15, 30, 30};
    EXPECT_FALSE(RectVisible(DC, &hole));
    EXPECT_TRUE(RectVisible(DC, &edge));
    EXPECT_FALSE(RectVisible(DC, &out));
    EXPECT_FALSE(PtVisible(DC, 10, 10));

    // The clip is part of the saved state, so RestoreDC brings back the one with the hole.
    Integer saved = SaveDC(DC);
    IntersectClipRect(DC, 0, 0, 7, 7);
    TRect all{0, 0, W, H};
    FillRect(DC, &all, RedBrush);
    // The clip is now (5, 5) - (7, 7), which is 2 x 2 pixels.
    EXPECT_EQ(CountPixels(*Surface, all, Red), 4);
    RestoreDC(DC, saved);

    FillRect(DC, &all, RedBrush);
    // 150 pixels less the 16 of the hole. A total of 4 would mean the narrower clip was still in
    // force.
    EXPECT_EQ(CountPixels(*Surface, all, Red), 15 * 10 - 4 * 4);
    EXPECT_TRUE(test::AllPixels(*Surface, {8, 8, 12, 12}, White));

    SelectClipRgn(DC, nullptr);
    EXPECT_EQ(GetClipBox(DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, all);
}

TEST_F(DCTest, ClipRegionsLimitDrawingToTheirPixels) {
    HRGN ellipse = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_EQ(SelectClipRgn(DC, ellipse), COMPLEXREGION);
    TRect all{0, 0, W, H};
    FillRect(DC, &all, RedBrush);
    // GetClipRgn writes into an existing region, so an empty one is made to receive the copies.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    for (Integer y = 0; y < H; ++y)
        for (Integer x = 0; x < W; ++x)
            ASSERT_EQ(test::PixelAt(*Surface, x, y) == Red, bool(PtInRegion(ellipse, x, y))) << x << "," << y;
    // The DC keeps its own copy: changing the region later changes nothing.
    OffsetRgn(ellipse, 10, 10);
    // 1 means a clip region is set and was copied to probe; 0, further down, means there is none.
    EXPECT_EQ(GetClipRgn(DC, probe), 1);
    // (15, 15) lies in the moved ellipse and not in the old one, so a DC that shared the region
    // would fail here.
    EXPECT_FALSE(PtInRegion(probe, 15, 15));
    EXPECT_TRUE(PtInRegion(probe, 10, 5));

    // Combining: cut a square out of the clip.
    HRGN square = CreateRectRgn(8, 3, 12, 7);
    // RGN_DIFF takes the square away from the current clip. It lies inside the ellipse, so the
    // bounds stay the same.
    ExtSelectClipRgn(DC, square, RGN_DIFF);
    TRect box;
    GetClipBox(DC, &box);
    EXPECT_EQ(box, (TRect{0, 0, 20, 10}));
    EXPECT_FALSE(PtVisible(DC, 10, 5));
    EXPECT_TRUE(PtVisible(DC, 5, 5));
    // Selecting a region through SelectObject does the same as SelectClipRgn.
    EXPECT_EQ(SelectObject(DC, square), SIMPLEREGION);
    GetClipBox(DC, &box);
    EXPECT_EQ(box, (TRect{8, 3, 12, 7}));
    // With RGN_COPY a null region removes the clip. With RGN_AND there is nothing to combine, so
    // the call is an error.
    EXPECT_EQ(ExtSelectClipRgn(DC, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(DC, probe), 0);
    EXPECT_EQ(ExtSelectClipRgn(DC, nullptr, RGN_AND), RGN_ERROR);
    DeleteObject(ellipse);
    DeleteObject(square);
    DeleteObject(probe);
}

TEST_F(DCTest, OriginsMoveOutputAndClipsStayOnTheDevice) {
    // Device = logical - window origin + viewport origin, so logical (2, 1) is device (10, 5).
    SetViewportOrgEx(DC, 10, 5, nullptr);
    SetWindowOrgEx(DC, 2, 1, nullptr);
    TRect r{2, 1, 4, 3}; // device (10, 5) - (12, 7)
    FillRect(DC, &r, RedBrush);
    EXPECT_TRUE(test::AllPixels(*Surface, {10, 5, 12, 7}, Red));
    EXPECT_EQ(CountPixels(*Surface, {0, 0, W, H}, Red), 4);
    IntersectClipRect(DC, 2, 1, 3, 2); // device (10, 5) - (11, 6)
    SetViewportOrgEx(DC, 0, 0, nullptr);
    TRect box;
    GetClipBox(DC, &box);
    // The clip was stored as device (10, 5) - (11, 6) and did not move with the origin. Read back
    // with the viewport origin at 0, it is that plus the window origin (2, 1).
    EXPECT_EQ(box, (TRect{12, 6, 13, 7}));
    TPoint p{0, 0};
    LPtoDP(DC, &p, 1);
    // 0 - 2 and 0 - 1: only the window origin is left.
    EXPECT_EQ(p, (TPoint{-2, -1}));
}

TEST_F(DCTest, AMirroredMappingMovesOutputToTheOtherSide) {
    // What a right-to-left grid does: window origin at the right edge and a
    // negative window extent.
    SetMapMode(DC, MM_ANISOTROPIC);
    // Device x becomes (x - 40) * 40 / -40 = 40 - x, so logical 0 to 10 is device 30 to 40.
    SetWindowOrgEx(DC, W, 0, nullptr);
    SetWindowExtEx(DC, -W, H, nullptr);
    SetViewportExtEx(DC, W, H, nullptr);
    TRect cell{0, 0, 10, 2};
    FillRect(DC, &cell, RedBrush);
    EXPECT_TRUE(test::AllPixels(*Surface, {W - 10, 0, W, 2}, Red));
    EXPECT_EQ(CountPixels(*Surface, {0, 0, W, H}, Red), 20);
    MoveToEx(DC, 1, 5, nullptr);
    LineTo(DC, 4, 5);
    // Logical 1, 2 and 3 are device 39, 38 and 37. The end point, device 36, is left out although
    // it is now on the left.
    EXPECT_EQ(Pixels({W - 6, 5, W, 6}), (Map{"...###"}));
    TRect box;
    IntersectClipRect(DC, 0, 0, 5, 5);
    GetClipBox(DC, &box);
    // The box comes back in logical units with left before right, in spite of the mirroring.
    EXPECT_EQ(box, (TRect{0, 0, 5, 5}));
    TRect probe{0, 0, 1, 1};
    EXPECT_TRUE(RectVisible(DC, &probe));
}

TEST_F(DCTest, RightToLeftLayoutMirrorsPixelsWithinTheDC) {
    SetLayout(DC, LAYOUT_RTL);
    TRect r{0, 0, 3, 1};
    FillRect(DC, &r, RedBrush);
    // The layout maps pixel x to 39 - x, so columns 0 to 2 land on 39 to 37.
    EXPECT_EQ(Pixels({W - 5, 0, W, 1}, Red), (Map{"..###"}));
    SetPixel(DC, 0, 2, Red);
    EXPECT_EQ(test::PixelAt(*Surface, W - 1, 2), Red);
    // Reading mirrors in the same way, so a pixel is found again at the place where it was set.
    EXPECT_EQ(GetPixel(DC, 0, 2), Red);
    TPoint p{0, 0};
    LPtoDP(DC, &p, 1);
    // W - 1 and not W: the layout mirrors whole pixels, whereas the negative extent in the test
    // above sends 0 to 40.
    EXPECT_EQ(p.X, W - 1);
}

TEST_F(DCTest, ASurfaceDCDrawsOnlyInItsAreaAndClip) {
    // A child window's DC: its area starts at (10, 10), partly off the
    // surface, and only its top half may be painted.
    HDC child = CreateSurfaceDC(Surface.get(), {30, 10, 50, 30}, {0, 0, 20, 10});
    // Starts above and to the left of the area as well, so spilling over any side would raise the
    // count.
    TRect all{-100, -100, 100, 100};
    FillRect(child, &all, RedBrush);
    EXPECT_TRUE(test::AllPixels(*Surface, {30, 10, 40, 20}, Red));
    EXPECT_EQ(CountPixels(*Surface, {0, 0, W, H}, Red), 10 * 10);
    TRect box;
    GetClipBox(child, &box);
    EXPECT_EQ(box, (TRect{0, 0, 10, 10}));
    // The new clip takes the place of the old one, since the height grows from 10 to 20. The width
    // stays at 10, where the surface ends.
    SetDCSystemClip(child, {0, 0, 20, 20});
    GetClipBox(child, &box);
    EXPECT_EQ(box, (TRect{0, 0, 10, 20}));
    EXPECT_EQ(GetDCSurface(child), Surface.get());
    DeleteDC(child);
}

TEST_F(DCTest, WindowDCsComeFromTheProviderAndTheScreenDCMeasures) {
    // A stand-in for the windows layer: one window, drawn on our surface.
    struct TProvider : TWindowDCProvider {
        TSurface* Surface = nullptr;
        // A made-up value that is only compared, never followed.
        HWND Wnd = reinterpret_cast<HWND>(std::uintptr_t(0x77));
        Integer Released = 0;
        HDC GetWindowDC(HWND wnd, bool whole) override {
            if (wnd != Wnd) return nullptr;
            // The whole window starts at (0, 0) and the client area 2 pixels further in, so the
            // place of a drawn pixel tells which one was asked for.
            return CreateSurfaceDC(Surface, whole ? TRect{0, 0, 20, 20} : TRect{2, 2, 18, 18}, {0, 0, 16, 16});
        }
        bool ReleaseWindowDC(HWND wnd, HDC dc) override {
            if (wnd != Wnd) return false;
            ++Released;
            return DeleteDC(dc) != 0;
        }
    } provider;
    provider.Surface = Surface.get();
    SetWindowDCProvider(&provider);
    HDC client = GetDC(provider.Wnd);
    ASSERT_NE(client, nullptr);
    TRect r{0, 0, 1, 1};
    FillRect(client, &r, RedBrush);
    // Client (0, 0) is surface (2, 2), so GetDC asked for the client area and not the whole
    // window.
    EXPECT_EQ(test::PixelAt(*Surface, 2, 2), Red);
    EXPECT_EQ(ReleaseDC(provider.Wnd, client), 1);
    EXPECT_EQ(provider.Released, 1);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(std::uintptr_t(0x78))), nullptr);
    // The provider is a local object and must be taken out before it goes. The screen DC below
    // needs none.
    SetWindowDCProvider(nullptr);

    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    HBITMAP compatible = CreateCompatibleBitmap(screen, 2, 2);
    EXPECT_EQ(GetBitmapBitsPerPixel(compatible), 32);
    DeleteObject(compatible);
    // A fresh memory DC holds a monochrome bitmap: what is made compatible
    // with it is monochrome too.
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP mono = CreateCompatibleBitmap(mem, 2, 2);
    EXPECT_EQ(GetBitmapBitsPerPixel(mono), 1);
    DeleteObject(mono);
    DeleteDC(mem);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(DCTest, BadHandlesFailWithoutHarm) {
    TRect r{0, 0, 5, 5};
    auto bogusDC = reinterpret_cast<HDC>(std::uintptr_t(0x1234));
    // From here to RestoreDC each call gets one bad argument and must answer with its own failure
    // value: 0, null, CLR_INVALID or false.
    EXPECT_EQ(FillRect(bogusDC, &r, RedBrush), 0);
    EXPECT_EQ(FillRect(DC, &r, reinterpret_cast<HBRUSH>(std::uintptr_t(0x999))), 0);
    EXPECT_EQ(FillRect(DC, nullptr, RedBrush), 0);
    EXPECT_EQ(SelectObject(DC, reinterpret_cast<HGDIOBJ>(std::uintptr_t(0x5678))), nullptr);
    EXPECT_EQ(GetPixel(bogusDC, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(DC, 7), 0);
    // Nothing was saved on this DC, so there is no level 3 to go back to.
    EXPECT_FALSE(RestoreDC(DC, 3));
    HDC mem = CreateCompatibleDC(DC);
    EXPECT_TRUE(DeleteDC(mem));
    // The first DeleteDC ended the handle; the second must notice and do no more.
    EXPECT_FALSE(DeleteDC(mem));
    // None of the failed fills left a mark.
    EXPECT_TRUE(test::AllPixels(*Surface, {0, 0, W, H}, White));
}

TEST_F(DCTest, ASelectedObjectIsFreedOnlyOnceTheDCLetsGo) {
    HDC mem = CreateCompatibleDC(DC);
    // Taken before the pen and bitmap are made, to compare with at the end.
    Integer pens = GdiObjectCount(gokPen), bitmaps = GdiObjectCount(gokBitmap);
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    // Made from DC and not from mem: a new memory DC holds a monochrome bitmap, and the red line
    // below would lose its colour.
    HBITMAP bm = CreateCompatibleBitmap(DC, 4, 4);
    HPEN oldPen = SelectObject(mem, pen);
    HBITMAP oldBitmap = SelectObject(mem, bm);
    // A bitmap is selected into one DC at a time.
    HDC other = CreateCompatibleDC(DC);
    // bm is already in mem, so the second DC refuses it and keeps what it had.
    EXPECT_EQ(SelectObject(other, bm), nullptr);
    DeleteDC(other);
    // Succeeds at once, but the pen is only marked to go: mem still draws with it.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(bm));
    // Still usable while selected.
    MoveToEx(mem, 0, 1, nullptr);
    LineTo(mem, 4, 1);
    EXPECT_EQ(GetPixel(mem, 2, 1), Red);
    // Selecting the old objects releases the new ones, and that is when the pending deletes
    // happen. The counts below then match the start.
    SelectObject(mem, oldPen);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    EXPECT_EQ(GdiObjectCount(gokPen), pens);
    EXPECT_EQ(GdiObjectCount(gokBitmap), bitmaps);
    // The handle no longer names an object, so it has no type.
    EXPECT_EQ(GetObjectType(ToGdiObj(pen)), 0u);
}

TEST_F(DCTest, PatBltAppliesPatternAndDestinationCodes) {
    SelectObject(DC, RedBrush);
    struct Case {
        DWORD Rop;
        COLORREF Expected;
    } cases[] = {
        {PATCOPY, Red},
        {PATINVERT, RGB(255, 0, 0) ^ RGB(255, 255, 255)},
        {DSTINVERT, Black},
        {BLACKNESS, Black},
        {WHITENESS, White},
    };
    for (const auto& c : cases) {
        TRect all{0, 0, W, H};
        // Each code starts from white, as the results of PATINVERT and DSTINVERT depend on what is
        // there. The brush is passed as an argument, so RedBrush stays selected for PatBlt.
        FillRect(DC, &all, FromGdiObj<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(PatBlt(DC, 2, 2, 3, 3, c.Rop));
        EXPECT_TRUE(test::AllPixels(*Surface, {2, 2, 5, 5}, c.Expected)) << std::hex << c.Rop;
        // Nine pixels may change and no others; a white result cannot be told from the background.
        EXPECT_EQ(CountPixels(*Surface, all, White), W * H - (c.Expected == White ? 0 : 9));
    }
    EXPECT_FALSE(PatBlt(DC, 0, 0, 1, 1, SRCCOPY)); // needs a source
}

TEST_F(DCTest, BlitsCopyStretchMirrorAndMapMonochromeThroughTextColours) {
    HDC mem = CreateCompatibleDC(DC);
    HBITMAP bm = CreateCompatibleBitmap(DC, 4, 2);
    HBITMAP old = SelectObject(mem, bm);
    TRect left{0, 0, 1, 2};
    FillRect(mem, &left, RedBrush); // column 0 red, the rest black

    EXPECT_TRUE(BitBlt(DC, 1, 1, 4, 2, mem, 0, 0, SRCCOPY));
    // The source's left column lands on x = 1, with its black columns on 2 to 4.
    EXPECT_EQ(Pixels({0, 0, 6, 4}, Red), (Map{"......", ".#....", ".#....", "......"}));
    EXPECT_EQ(Pixels({0, 0, 6, 4}), (Map{"......", "..###.", "..###.", "......"}));

    // Doubled both ways: the red column becomes x 10 and 11, the black ones 12 to 17.
    EXPECT_TRUE(StretchBlt(DC, 10, 0, 8, 4, mem, 0, 0, 4, 2, SRCCOPY));
    EXPECT_TRUE(test::AllPixels(*Surface, {10, 0, 12, 4}, Red));
    EXPECT_TRUE(test::AllPixels(*Surface, {12, 0, 18, 4}, Black));

    // A negative width covers x + w + 1 to x and mirrors.
    EXPECT_TRUE(StretchBlt(DC, 23, 6, -4, 2, mem, 0, 0, 4, 2, SRCCOPY));
    // The target is columns 20 to 23, and the red column, first in the source, comes out last.
    EXPECT_EQ(Pixels({20, 6, 24, 7}, Red), (Map{"...#"}));
    EXPECT_EQ(Pixels({20, 6, 24, 7}), (Map{"###."}));

    // Monochrome sources: black bits take the text colour, white bits the
    // background colour.
    Byte bits[] = {0xA0, 0, 0x50, 0}; // rows padded to 16 bits: 1010 / 0101
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
    SelectObject(mem, mono);
    SetTextColor(DC, Red);
    SetBkColor(DC, RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(DC, 0, 20, 4, 2, mem, 0, 0, SRCCOPY));
    // Red is the text colour, so it appears at the 0 bits: columns 1 and 3 of the first row, 0 and
    // 2 of the second.
    EXPECT_EQ(Pixels({0, 20, 4, 22}, Red), (Map{".#.#", "#.#."}));
    EXPECT_EQ(Pixels({0, 20, 4, 22}, RGB(0, 0, 255)), (Map{"#.#.", ".#.#"}));

    // Any ternary code: a source inverted onto the picture twice leaves it.
    TRect area{0, 19, 6, 23};
    auto before = test::PixelMap(*Surface, area, Red);
    EXPECT_TRUE(BitBlt(DC, 1, 20, 4, 2, mem, 0, 0, SRCINVERT));
    // The first pass must change something, or the comparison after the second would prove
    // nothing.
    EXPECT_NE(test::PixelMap(*Surface, area, Red), before);
    EXPECT_TRUE(BitBlt(DC, 1, 20, 4, 2, mem, 0, 0, SRCINVERT));
    EXPECT_EQ(test::PixelMap(*Surface, area, Red), before);
    // BitBlt refuses a negative width; mirroring is left to StretchBlt.
    EXPECT_FALSE(BitBlt(DC, 0, 0, -4, 2, mem, 0, 0, SRCCOPY));

    // mono must leave the DC before it is deleted; bm left when mono was selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteObject(mono);
}

TEST_F(DCTest, ABlitWithinOneSurfaceReadsThePictureAsItWasBefore) {
    for (Integer y = 0; y < 6; ++y) SetPixel(DC, 0, y, RGB(Byte(y * 40), 0, 0));
    // Scroll the column down by two rows.
    BitBlt(DC, 0, 2, 1, 6, DC, 0, 0, SRCCOPY);
    for (Integer y = 0; y < 6; ++y) EXPECT_EQ(test::PixelAt(*Surface, 0, y + 2), RGB(Byte(y * 40), 0, 0)) << y;
}

TEST_F(DCTest, ObjectsReportTheirLogicalRecords) {
    LOGPEN lp;
    HPEN pen = CreatePen(PS_DASH, 3, Red);
    EXPECT_EQ(GetObject(ToGdiObj(pen), sizeof(lp), &lp), Integer(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnWidth.X, 3);
    EXPECT_EQ(lp.lopnColor, Red);
    // A buffer too small for the record gets nothing, and the result is 0.
    EXPECT_EQ(GetObject(ToGdiObj(pen), 2, &lp), 0);
    LOGBRUSH lb;
    GetObject(ToGdiObj(GetSysColorBrush(COLOR_BTNFACE)), sizeof(lb), &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    BITMAP b;
    HBITMAP bm = CreateBitmap(9, 3, 1, 1, nullptr);
    GetObject(ToGdiObj(bm), sizeof(b), &b);
    EXPECT_EQ(b.bmWidth, 9);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // 9 pixels of one bit need 2 bytes, and rows are padded to 16 bits.
    EXPECT_EQ(b.bmWidthBytes, 2);
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
    // The call reports success, yet the brush is still there afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects are left alone
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
    DeleteObject(pen);
    DeleteObject(bm);
}

TEST_F(DCTest, TheTraceRecordsFillsAndLinesWithTheirColours) {
    test::TTraceScope scope;
    IntersectClipRect(DC, 0, 0, 10, 10);
    TRect r{1, 2, 3, 4}, hidden{20, 20, 25, 25};
    FillRect(DC, &r, RedBrush);
    // Wholly outside the clip: it paints nothing but is still recorded, marked as not visible.
    FillRect(DC, &hidden, RedBrush);
    MoveToEx(DC, 0, 5, nullptr);
    LineTo(DC, 8, 5);
    const auto& e = scope.Trace().Entries;
    // Two fills and a line; neither setting the clip nor MoveToEx makes an entry. Fatal, as the
    // entries are indexed next.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Kind, ctFillRect);
    EXPECT_EQ(e[0].Rect, r);
    EXPECT_EQ(e[0].Color, Red);
    EXPECT_TRUE(e[0].Visible);
    EXPECT_FALSE(e[1].Visible);
    EXPECT_EQ(e[2].Kind, ctLine);
    // The points are those of the call, including the end that is not drawn.
    EXPECT_EQ(e[2].Points, (std::vector<TPoint>{{0, 5}, {8, 5}}));
    EXPECT_EQ(e[2].Color, Black);
}

// ---- the display

TEST_F(DCTest, TheDisplaysColourDepthIsWhatEveryColourDCReports) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // -1 stands for more colours than a palette would hold; at 8 bits the answer is 2 to the 8th,
    // 256.
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    SetScreenBitsPerPixel(8);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    // The memory DC still holds a 32-bit bitmap but reports 8: the answer follows the display, not
    // the bitmap selected.
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 256);
    // A depth no display has is refused and changes nothing.
    EXPECT_THROW(SetScreenBitsPerPixel(12), EInvalidGraphicOperation);
    EXPECT_EQ(GetScreenBitsPerPixel(), 8);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST_F(DCTest, AnInformationContextOfTheDisplayMeasuresAsTheScreen) {
    // The driver name is matched without regard to case, and an empty one means the display too.
    for (const String& driver : {String(u"DISPLAY"), String(u"display"), String()}) {
        HDC ic = CreateIC(driver, u"", u"", nullptr);
        ASSERT_NE(ic, nullptr);
        EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), GetScreenLogPixels());
        EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASDISPLAY);
        EXPECT_TRUE(DeleteDC(ic));
    }
    // No other device is here.
    EXPECT_EQ(CreateIC(u"WINSPOOL", u"Printer", u"", nullptr), nullptr);
    // An empty driver together with a device name does not fall back to the display.
    EXPECT_EQ(CreateDC(u"", u"Printer", u"", nullptr), nullptr);
}

} // namespace
} // namespace velmora
