/*
 * Draws 3D edges, frame controls, dotted and patterned lines onto small in-memory surfaces and
 * compares the resulting pixels with expected pictures, counts or other renderings. The fixture
 * gives eight system colours values of their own and fills each new surface with a background
 * colour outside that set, so a pixel's value tells what painted it. A typical test calls Make for
 * a fresh surface and DC, draws through FDC, then reads FSurface back through Letters, Pixels or
 * UntouchedOutside. Make discards the previous surface, so anything to be compared across two
 * drawings must be copied out first.
 */
#include "platform/graphics/frames.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/surface.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Must stay different from the colours given in SetUp: Letters looks names up by colour value, and
// UntouchedOutside takes this value to mean that nothing was painted.
constexpr COLORREF Back = RGB(1, 2, 3);

// A surface filled with a colour no frame uses, and a DC on it. The system
// colours of the 3D frames get distinct values so every pixel tells which
// one it shows.
class FramesTest : public test::VelmoraTest {
protected:
    // The base fixture is set up first and torn down last, so the colours and the surface live
    // entirely within its lifetime.
    void SetUp() override {
        VelmoraTest::SetUp();
        const Integer idx[] = {COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW,
                               COLOR_BTNFACE, COLOR_WINDOW,     COLOR_WINDOWFRAME,  COLOR_WINDOWTEXT};
        const COLORREF col[] = {RGB(220, 220, 220), RGB(40, 40, 40), RGB(250, 250, 250), RGB(130, 130, 130),
                                RGB(190, 190, 190), RGB(255, 255, 240), RGB(10, 10, 60),  RGB(0, 0, 0)};
        // The count must match both arrays, which are paired by position: idx[i] receives col[i].
        // A further colour needs an entry in each array and a larger count.
        SetSysColors(8, idx, col);
        Make(8, 7);
    }
    // Undoes SetUp in reverse order. Resetting the system colours here also covers tests that
    // change one themselves, so no test leaves its palette to the next.
    void TearDown() override {
        Release();
        ResetSysColors();
        VelmoraTest::TearDown();
    }
    // May be called repeatedly within a test, because it first releases the previous pair. The DC
    // is new as well, so text colours or an origin set earlier have to be set again after this
    // call.
    void Make(Integer w, Integer h) {
        Release();
        FSurface = std::make_unique<TSurface>(w, h);
        FDC = CreateSurfaceDC(FSurface.get(), {0, 0, w, h}, {0, 0, w, h});
        FillSolidRect(FDC, {0, 0, w, h}, Back);
    }
    // The DC goes before the surface it was created on. Clearing FDC makes a second call harmless,
    // which matters because Make calls this before the first surface exists and TearDown calls it
    // again at the end.
    void Release() {
        if (FDC) DeleteDC(FDC);
        FDC = nullptr;
        FSurface.reset();
    }
    // Each pixel as the letter of the system colour it has: L 3D light,
    // D 3D dark shadow, H highlight, S shadow, F face, W window, K window
    // frame, T window text, '.' untouched, '?' anything else.
    std::vector<std::string> Letters() {
        // Built anew on each call, so it follows the current system colours. The values must be
        // distinct: a map keeps only the first entry for a repeated key, and the later letter
        // would then never appear.
        const std::map<COLORREF, char> names = {
            {GetSysColor(COLOR_3DLIGHT), 'L'},    {GetSysColor(COLOR_3DDKSHADOW), 'D'},
            {GetSysColor(COLOR_BTNHIGHLIGHT), 'H'}, {GetSysColor(COLOR_BTNSHADOW), 'S'},
            {GetSysColor(COLOR_BTNFACE), 'F'},    {GetSysColor(COLOR_WINDOW), 'W'},
            {GetSysColor(COLOR_WINDOWFRAME), 'K'}, {GetSysColor(COLOR_WINDOWTEXT), 'T'},
            {Back, '.'}};
        std::vector<std::string> rows;
        for (Integer y = 0; y < FSurface->Height(); ++y) {
            std::string row;
            for (Integer x = 0; x < FSurface->Width(); ++x) {
                auto it = names.find(test::PixelAt(*FSurface, x, y));
                row += it == names.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Flattens the surface row by row for whole-picture comparison. The dimensions are not
    // recorded, so compare only results taken from surfaces of the same size.
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> px;
        for (Integer y = 0; y < FSurface->Height(); ++y)
            for (Integer x = 0; x < FSurface->Width(); ++x) px.push_back(test::PixelAt(*FSurface, x, y));
        return px;
    }
    // Whether everything outside r is still the background.
    bool UntouchedOutside(const TRect& r) {
        // An empty rectangle excludes no pixel, so passing one turns this into a check that the
        // whole surface is still background.
        for (Integer y = 0; y < FSurface->Height(); ++y)
            for (Integer x = 0; x < FSurface->Width(); ++x)
                if (!r.Contains({x, y}) && test::PixelAt(*FSurface, x, y) != Back) return false;
        return true;
    }

    std::unique_ptr<TSurface> FSurface;
    HDC FDC = nullptr;
};

// One DrawEdge call and its result. Expected holds one string per surface row and one letter per
// pixel, as Letters returns them, including the untouched border around the rectangle.
struct TEdgeCase {
    const char* Name;
    UINT Edge;
    UINT Flags;
    std::vector<std::string> Expected;
    TRect Adjusted; // the rectangle after the call
};

TEST_F(FramesTest, DrawEdgePlacesEveryRingPixel) {
    // On the 8 x 7 surface this is 6 wide and 5 high, since right and bottom are exclusive:
    // columns 1 to 6 and rows 1 to 5. Two full rings leave an interior of 2 x 1 pixels, {3, 3, 5,
    // 4}.
    const TRect r{1, 1, 7, 6};
    // The bottom and right sides take the corners they share with the top and left. In "raised"
    // the outer top row is LLLLLD, so pixel (6, 1) is dark, and the bottom row is D from column 1
    // on. With BF_ADJUST only the sides drawn move: top and left of one ring turn {1, 1, 7, 6}
    // into {2, 2, 7, 6}. Flat and mono edges are one pixel wide, so their middle is 4 x 3.
    const TEdgeCase cases[] = {
        {"raised", EDGE_RAISED, BF_RECT,
         {"........", ".LLLLLD.", ".LHHHSD.", ".LH..SD.", ".LSSSSD.", ".DDDDDD.", "........"}, r},
        {"sunken, middle, adjusted", EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST,
         {"........", ".SSSSSH.", ".SDDDLH.", ".SDFFLH.", ".SLLLLH.", ".HHHHHH.", "........"}, {3, 3, 5, 4}},
        {"etched", EDGE_ETCHED, BF_RECT,
         {"........", ".SSSSSH.", ".SHHHSH.", ".SH..SH.", ".SSSSSH.", ".HHHHHH.", "........"}, r},
        {"bump", EDGE_BUMP, BF_RECT,
         {"........", ".LLLLLD.", ".LDDDLD.", ".LD..LD.", ".LLLLLD.", ".DDDDDD.", "........"}, r},
        {"soft raised", EDGE_RAISED, BF_RECT | BF_SOFT,
         {"........", ".HHHHHD.", ".HLLLSD.", ".HL..SD.", ".HSSSSD.", ".DDDDDD.", "........"}, r},
        {"flat", EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE,
         {"........", ".SSSSSS.", ".SFFFFS.", ".SFFFFS.", ".SFFFFS.", ".SSSSSS.", "........"}, r},
        {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO | BF_MIDDLE,
         {"........", ".KKKKKK.", ".KWWWWK.", ".KWWWWK.", ".KWWWWK.", ".KKKKKK.", "........"}, r},
        {"top and left of a single ring", BDR_SUNKENOUTER, BF_TOPLEFT | BF_ADJUST,
         {"........", ".SSSSSS.", ".S......", ".S......", ".S......", ".S......", "........"}, {2, 2, 7, 6}},
        {"inner ring alone, bottom and right", BDR_RAISEDINNER, BF_BOTTOMRIGHT | BF_ADJUST,
         {"........", "......S.", "......S.", "......S.", "......S.", ".SSSSSS.", "........"}, {1, 1, 6, 5}},
    };
    for (const TEdgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh background for each case, as edges without BF_MIDDLE leave the interior alone
        // and would otherwise show pixels of the case before.
        Make(8, 7);
        // The call gets a copy because BF_ADJUST writes the shrunken rectangle back; r must stay
        // the same for the later cases.
        TRect rr = r;
        EXPECT_TRUE(DrawEdge(FDC, rr, c.Edge, c.Flags));
        EXPECT_EQ(Letters(), c.Expected);
        EXPECT_EQ(rr, c.Adjusted);
    }
}

TEST_F(FramesTest, DrawEdgeDiagonalStaysInsideAndKeepsTheRect) {
    Make(8, 8);
    // Square, so that the diagonal runs exactly from corner to corner and the end pixels can be
    // checked by coordinates.
    TRect r{1, 1, 7, 7};
    EXPECT_TRUE(DrawEdge(FDC, r, EDGE_RAISED, BF_DIAGONAL_ENDTOPRIGHT | BF_MIDDLE | BF_ADJUST));
    // Unlike the straight edges above, a diagonal one leaves the rectangle as it was even though
    // BF_ADJUST is given.
    EXPECT_EQ(r, (TRect{1, 1, 7, 7}));
    EXPECT_TRUE(UntouchedOutside(r));
    // Indexed as rows[y][x]: rows[6][1] is the pixel at x = 1, y = 6, the bottom-left corner of
    // the rectangle.
    auto rows = Letters();
    EXPECT_EQ(rows[6][1], 'L'); // starts at the bottom-left corner
    EXPECT_EQ(rows[1][6], 'L'); // ends at the top-right corner
    EXPECT_EQ(rows[6][6], 'F'); // the filled half lies below the line
    EXPECT_EQ(rows[1][1], '.');
    Make(8, 8);
    r = {1, 1, 7, 7};
    EXPECT_TRUE(DrawEdge(FDC, r, EDGE_RAISED, BF_DIAGONAL_ENDBOTTOMRIGHT));
    rows = Letters();
    EXPECT_EQ(rows[1][1], 'D'); // ends at the bottom: the bottom-right colours
    EXPECT_EQ(rows[6][6], 'D');
}

TEST_F(FramesTest, DrawEdgeFollowsChangedSystemColours) {
    const Integer idx[] = {COLOR_3DLIGHT};
    const COLORREF col[] = {RGB(255, 0, 0)};
    // Changed after SetUp has already made the DC, so the edge must take its colour when it is
    // drawn and not when the DC was created. Pixel (1, 1) is the outer top-left corner, which a
    // raised edge paints in the 3D light colour.
    SetSysColors(1, idx, col);
    TRect r{1, 1, 7, 6};
    DrawEdge(FDC, r, EDGE_RAISED, BF_RECT);
    EXPECT_EQ(test::PixelAt(*FSurface, 1, 1), RGB(255, 0, 0));
}

TEST_F(FramesTest, BadArgumentsFailWithoutDrawing) {
    TRect r{1, 1, 7, 6};
    // An arbitrary value that did not come from CreateSurfaceDC; the calls must report failure for
    // it instead of drawing.
    HDC bogus = reinterpret_cast<HDC>(std::uintptr_t(0x7777));
    EXPECT_FALSE(DrawEdge(bogus, r, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(DrawEdge(FDC, nullptr, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(DrawFrameControl(bogus, r, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_FALSE(DrawFrameControl(FDC, nullptr, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_FALSE(DrawFrameControl(FDC, r, 99, 0));
    EXPECT_FALSE(DrawFrameControl(FDC, r, DFC_SCROLL, 0x0007));
    EXPECT_FALSE(DrawFrameControl(FDC, r, DFC_CAPTION, 0x0009));
    // One check serves the whole group above: the surface is not refilled between the calls, so a
    // pixel painted by one of them would still be there.
    EXPECT_TRUE(UntouchedOutside({0, 0, 0, 0}));
    // Empty and inverted rectangles draw nothing and do not fail.
    TRect empty{5, 5, 5, 9}, inverted{6, 6, 2, 2};
    // The first rectangle has no width (left and right are both 5), the second has its right and
    // bottom before its left and top. Success is expected here, so a false result means bad
    // arguments, not that nothing was drawn.
    EXPECT_TRUE(DrawEdge(FDC, empty, EDGE_RAISED, BF_RECT | BF_MIDDLE));
    EXPECT_TRUE(DrawFrameControl(FDC, inverted, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    EXPECT_TRUE(UntouchedOutside({0, 0, 0, 0}));
}

// One DrawFrameControl call; Name only labels a failure.
struct TFrameCase {
    const char* Name;
    UINT Type;
    UINT State;
};

// Each row is drawn at several sizes by the test below, so a new look gets those checks by adding
// a row. No row carries DFCS_ADJUSTRECT, because that test also requires the rectangle to come
// back unchanged.
const TFrameCase FrameCases[] = {
    {"push", DFC_BUTTON, DFCS_BUTTONPUSH},
    {"push pushed", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
    {"push checked", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED},
    {"push flat", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
    {"push flat hot", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_HOT},
    {"push mono", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_MONO},
    {"push transparent", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_TRANSPARENT},
    {"check", DFC_BUTTON, DFCS_BUTTONCHECK},
    {"check checked", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
    {"check checked inactive", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
    {"check pushed", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_PUSHED},
    {"check flat", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED},
    {"check mono", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_MONO},
    {"3-state mixed", DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED},
    {"radio", DFC_BUTTON, DFCS_BUTTONRADIO},
    {"radio checked", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
    {"radio flat", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_FLAT | DFCS_CHECKED},
    {"radio mono", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_MONO},
    {"radio image", DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED},
    {"radio mask", DFC_BUTTON, DFCS_BUTTONRADIOMASK},
    {"scroll up", DFC_SCROLL, DFCS_SCROLLUP},
    {"scroll down pushed", DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
    {"scroll left inactive", DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE},
    {"scroll right flat", DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT},
    {"combo", DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
    {"size grip", DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
    {"size grip left", DFC_SCROLL, DFCS_SCROLLSIZEGRIPRIGHT},
    {"close", DFC_CAPTION, DFCS_CAPTIONCLOSE},
    {"minimise pushed", DFC_CAPTION, DFCS_CAPTIONMIN | DFCS_PUSHED},
    {"maximise inactive", DFC_CAPTION, DFCS_CAPTIONMAX | DFCS_INACTIVE},
    {"restore", DFC_CAPTION, DFCS_CAPTIONRESTORE},
    {"help", DFC_CAPTION, DFCS_CAPTIONHELP},
    {"menu arrow", DFC_MENU, DFCS_MENUARROW},
    {"menu check", DFC_MENU, DFCS_MENUCHECK},
    {"menu bullet", DFC_POPUPMENU, DFCS_MENUBULLET},
    {"menu arrow right", DFC_MENU, DFCS_MENUARROWRIGHT},
};

// Every face draws something, and nothing outside its rectangle, at sizes
// from tiny to large, also with the DC's origin moved.
TEST_F(FramesTest, EveryFrameControlDrawsInsideItsRect) {
    // Sizes 13x13, 38x17, 3x3 and 29x30. Each leaves at least one background pixel on all four
    // sides of the 44 x 36 surface, so painting past any side is noticed.
    const TRect rects[] = {{3, 4, 16, 17}, {2, 2, 40, 19}, {5, 1, 8, 4}, {1, 3, 30, 33}};
    for (const TFrameCase& c : FrameCases)
        for (const TRect& r : rects) {
            SCOPED_TRACE(std::string(c.Name) + " in " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()));
            Make(44, 36);
            TRect rr = r;
            EXPECT_TRUE(DrawFrameControl(FDC, rr, c.Type, c.State));
            EXPECT_EQ(rr, r);
            EXPECT_TRUE(UntouchedOutside(r));
            // Fewer background pixels than the area means that at least one was painted; for the
            // 3x3 rectangle at most 8 of the 9 may be left.
            EXPECT_LT(test::CountPixels(*FSurface, r, Back), r.Width() * r.Height());
        }
    // Moved origin: the same pixels, shifted.
    Make(44, 36);
    // A window origin of (-10, -5) puts logical (0, 0) at surface pixel (10, 5), so the 17 x 17
    // rectangle lands on {10, 5, 27, 22}.
    SetWindowOrgEx(FDC, -10, -5, nullptr);
    TRect r{0, 0, 17, 17};
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_TRUE(UntouchedOutside({10, 5, 27, 22}));
}

TEST_F(FramesTest, StatesLookDifferent) {
    // Two states of the same control type whose pictures must differ in at least one pixel.
    struct TPair {
        const char* Name;
        UINT Type;
        UINT A;
        UINT B;
    };
    const TPair pairs[] = {
        {"check checked / unchecked", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONCHECK},
        {"check mixed / checked", DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED, DFCS_BUTTONCHECK | DFCS_CHECKED},
        {"check inactive / active", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONCHECK},
        {"radio checked / unchecked", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, DFCS_BUTTONRADIO},
        {"push pushed / up", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED, DFCS_BUTTONPUSH},
        {"push checked / up", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED, DFCS_BUTTONPUSH},
        {"push flat / up", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT, DFCS_BUTTONPUSH},
        {"push flat hot / flat", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_HOT, DFCS_BUTTONPUSH | DFCS_FLAT},
        {"scroll pushed / up", DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED, DFCS_SCROLLUP},
        {"scroll up / down", DFC_SCROLL, DFCS_SCROLLUP, DFCS_SCROLLDOWN},
        {"scroll inactive / active", DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE, DFCS_SCROLLLEFT},
        {"close / help", DFC_CAPTION, DFCS_CAPTIONCLOSE, DFCS_CAPTIONHELP},
        {"maximise / restore", DFC_CAPTION, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE},
        {"menu check / bullet", DFC_MENU, DFCS_MENUCHECK, DFCS_MENUBULLET},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(p.Name);
        Make(20, 20);
        TRect r{2, 2, 18, 18};
        DrawFrameControl(FDC, r, p.Type, p.A);
        // Copied before the next Make, which destroys the surface. Both drawings use the same
        // size, background and rectangle, so a difference can come only from the state.
        auto a = Pixels();
        Make(20, 20);
        DrawFrameControl(FDC, r, p.Type, p.B);
        EXPECT_NE(a, Pixels());
    }
}

TEST_F(FramesTest, CheckBoxAndRadioShowTheirMark) {
    // A 13-pixel check box: the sunken edge, the window inside, a 7 x 7 mark.
    Make(15, 15);
    // 13 x 13 pixels. The two-pixel edge leaves {3, 3, 12, 12}, 9 x 9, and the 7 x 7 mark sits one
    // pixel inside that, at {4, 4, 11, 11}.
    TRect r{1, 1, 14, 14};
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTONCHECK);
    EXPECT_EQ(test::CountPixels(*FSurface, r, GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_TRUE(test::AllPixels(*FSurface, {3, 3, 12, 12}, GetSysColor(COLOR_WINDOW)));
    // Drawn over the unchecked box without a new surface. The unchecked box had no text-coloured
    // pixel, so those found now belong to the mark.
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    std::vector<std::string> mark = test::PixelMap(*FSurface, {4, 4, 11, 11}, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(mark, (std::vector<std::string>{"......#", ".....##", "#...###", "##.###.", "#####..", ".###...",
                                              "..#...."}));
    // The mixed state: a shadow mark, no window colour left inside.
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED);
    // This count relies on SetUp giving the window colour a value apart from the button highlight
    // and face, which would otherwise be mistaken for it.
    EXPECT_EQ(test::CountPixels(*FSurface, {3, 3, 12, 12}, GetSysColor(COLOR_WINDOW)), 0);
    // 21 is the number of # in the picture above, row by row 1 + 2 + 4 + 5 + 5 + 3 + 1, so the
    // mixed mark covers as many pixels as the checked one.
    EXPECT_EQ(test::CountPixels(*FSurface, {4, 4, 11, 11}, GetSysColor(COLOR_BTNSHADOW)), 21);

    // Radio: the dot in the window text colour only when checked; the mask
    // is black inside the circle and white in the corners.
    Make(15, 15);
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(test::PixelAt(*FSurface, 7, 7), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(test::PixelAt(*FSurface, 1, 1), Back); // the corner stays
    // Drawn over the radio button, which left the corner as background; the white found there next
    // is therefore painted by the mask itself.
    DrawFrameControl(FDC, r, DFC_BUTTON, DFCS_BUTTONRADIOMASK);
    EXPECT_EQ(test::PixelAt(*FSurface, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(test::PixelAt(*FSurface, 7, 7), RGB(0, 0, 0));
}

TEST_F(FramesTest, PushedArrowMovesOneDownRight) {
    // Finds the smallest rectangle around the pixels in the button text colour, with exclusive
    // right and bottom, hence the + 1.
    auto arrowBox = [&]() {
        // Starts inside out, beyond the 19 x 19 surface, so the first matching pixel sets all four
        // sides. With no match it stays inverted and the size checks fail.
        TRect box{100, 100, -1, -1};
        COLORREF text = GetSysColor(COLOR_BTNTEXT);
        for (Integer y = 0; y < FSurface->Height(); ++y)
            for (Integer x = 0; x < FSurface->Width(); ++x)
                if (test::PixelAt(*FSurface, x, y) == text) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    };
    Make(19, 19);
    TRect r{1, 1, 18, 18};
    DrawFrameControl(FDC, r, DFC_SCROLL, DFCS_SCROLLUP);
    TRect up = arrowBox();
    EXPECT_EQ(up.Width(), 7); // a 17-pixel button: an arrow 7 wide, 4 high
    EXPECT_EQ(up.Height(), 4);
    Make(19, 19);
    DrawFrameControl(FDC, r, DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED);
    TRect pushed = arrowBox();
    EXPECT_EQ(pushed.Left, up.Left + 1);
    EXPECT_EQ(pushed.Top, up.Top + 1);
}

TEST_F(FramesTest, AdjustRectShrinksPastTheEdge) {
    struct TAdjust {
        UINT Type;
        UINT State;
        // Pixels taken off each of the four sides: 2 for a full raised edge, 1 for a single ring,
        // 0 for a check box. With 1, {2, 2, 18, 18} becomes {3, 3, 17, 17}.
        Integer By;
    };
    const TAdjust cases[] = {
        {DFC_BUTTON, DFCS_BUTTONPUSH, 2},
        {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED, 2},
        {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_HOT, 1},
        {DFC_SCROLL, DFCS_SCROLLDOWN, 2},
        {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED, 1},
        {DFC_CAPTION, DFCS_CAPTIONCLOSE, 2},
        {DFC_BUTTON, DFCS_BUTTONCHECK, 0},
    };
    for (const TAdjust& c : cases) {
        Make(20, 20);
        // Declared inside the loop because DFCS_ADJUSTRECT makes the call overwrite it.
        TRect r{2, 2, 18, 18};
        DrawFrameControl(FDC, r, c.Type, c.State | DFCS_ADJUSTRECT);
        EXPECT_EQ(r, (TRect{2 + c.By, 2 + c.By, 18 - c.By, 18 - c.By})) << c.Type << " " << c.State;
    }
}

TEST_F(FramesTest, Frame3DDrawsRingsAndShrinks) {
    Make(8, 8);
    TBitmap bmp(8, 8);
    TCanvas* canvas = bmp.GetCanvas();
    // Green and yellow are neither of the frame's colours, so the checks at the end can tell
    // whether Frame3D gave the canvas back its brush and pen colours.
    canvas->GetBrush()->SetColor(clGreen);
    canvas->FillRect({0, 0, 8, 8});
    canvas->GetPen()->SetColor(clYellow);
    TRect r{1, 1, 7, 7};
    Frame3D(canvas, r, clRed, clBlue, 2);
    // Two rings take two pixels off each side: 1 + 2 = 3 and 7 - 2 = 5.
    EXPECT_EQ(r, (TRect{3, 3, 5, 5}));
    std::vector<std::string> red = test::PixelMap(*bmp.GetSurface(), {0, 0, 8, 8}, RGB(255, 0, 0));
    std::vector<std::string> blue = test::PixelMap(*bmp.GetSurface(), {0, 0, 8, 8}, RGB(0, 0, 255));
    // In both rings the bottom-right colour takes the shared corners: red's first row stops at
    // column 5 and blue has (6, 1), while blue's last row starts at column 1. The 2 x 2 middle
    // appears in neither picture, as the frame does not fill it.
    EXPECT_EQ(red, (std::vector<std::string>{"........", ".#####..", ".####...", ".##.....", ".##.....", ".#......",
                                             "........", "........"}));
    EXPECT_EQ(blue, (std::vector<std::string>{"........", "......#.", ".....##.", ".....##.", ".....##.", "..#####.",
                                              ".######.", "........"}));
    EXPECT_EQ(canvas->GetPen()->GetColor(), clYellow);
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clGreen);
}

TEST_F(FramesTest, DottedAndPatternLines) {
    Make(8, 8);
    DrawDottedLine(FDC, 0, 1, 7, 1, RGB(255, 0, 0));
    // The vertical line begins with a dot at y = 2 and skips every other pixel, giving dots at 2,
    // 4 and 6; its end point y = 7 is left out too.
    DrawDottedLine(FDC, 1, 2, 1, 7, RGB(255, 0, 0));
    auto map = test::PixelMap(*FSurface, {0, 0, 8, 8}, RGB(255, 0, 0));
    EXPECT_EQ(map[1], "#.#.#.#."); // the end point (7, 1) is left out
    EXPECT_EQ(map[2][1], '#');
    EXPECT_EQ(map[3][1], '.');
    EXPECT_EQ(map[6][1], '#');
    EXPECT_EQ(map[7][1], '.');

    // A patterned bar: text colour on even pixels, background on odd ones;
    // inverted twice it is gone again.
    Make(8, 8);
    // Set after Make, since the pattern takes its two colours from the DC and Make has just
    // replaced it.
    SetTextColor(FDC, RGB(0, 0, 0));
    SetBkColor(FDC, RGB(255, 255, 255));
    DrawPatternLine(FDC, {0, 2, 8, 4}, PATCOPY);
    auto black = test::PixelMap(*FSurface, {0, 2, 8, 4}, RGB(0, 0, 0));
    EXPECT_EQ(black, (std::vector<std::string>{"#.#.#.#.", ".#.#.#.#"}));
    // Eight white pixels besides the eight black ones account for the full 8 x 2 bar, so no
    // background shows through.
    EXPECT_EQ(test::CountPixels(*FSurface, {0, 2, 8, 4}, RGB(255, 255, 255)), 8);
    Make(8, 8);
    auto before = Pixels();
    // PATINVERT combines pattern and surface by exclusive or, so a second pass restores each
    // pixel, provided the pattern falls on the same pixels with the same colours both times.
    DrawPatternLine(FDC, {2, 0, 3, 8}, PATINVERT);
    EXPECT_NE(Pixels(), before);
    DrawPatternLine(FDC, {2, 0, 3, 8}, PATINVERT);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(FramesTest, PatternBitmapsAreSharedAndFollowTheColours) {
    // The bitmap is shared, not handed over: asking again for the same pair returns the same
    // pointer, and the test never deletes it. The order of the colours counts, as the swapped pair
    // gives a different bitmap.
    TBitmap* a = AllocPatternBitmap(clBtnFace, clBtnHighlight);
    EXPECT_EQ(AllocPatternBitmap(clBtnFace, clBtnHighlight), a);
    EXPECT_NE(AllocPatternBitmap(clBtnHighlight, clBtnFace), a);
    ASSERT_EQ(a->GetWidth(), 8);
    // A chequered pattern: the first colour where x + y is even, such as (0, 0) and (1, 1), the
    // second where it is odd, such as (1, 0).
    EXPECT_EQ(test::PixelAt(*a->GetSurface(), 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(test::PixelAt(*a->GetSurface(), 1, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(test::PixelAt(*a->GetSurface(), 1, 1), GetSysColor(COLOR_BTNFACE));
    const Integer idx[] = {COLOR_BTNFACE};
    const COLORREF col[] = {RGB(9, 99, 199)};
    SetSysColors(1, idx, col);
    // Asked for again before the pixels are read: the pointer stays the same after the colour
    // change, and its pixels must now show the new face colour.
    EXPECT_EQ(AllocPatternBitmap(clBtnFace, clBtnHighlight), a);
    EXPECT_EQ(test::PixelAt(*a->GetSurface(), 0, 0), RGB(9, 99, 199));
    // Releases the shared bitmaps, so the pointer held in a must not be used after this.
    FreePatternBitmaps();
}

} // namespace
} // namespace velmora
