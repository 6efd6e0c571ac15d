/*
 * Checks region shapes, the handle routines over them and their RGNDATA bytes against a slow but
 * simple model. A shape is expanded to a set of pixels by Pixels, and Model builds the expected
 * set by asking a predicate about each pixel of the field. Because a pixel set says nothing about
 * how the rectangles are arranged, IsBanded checks their order and merging separately. Shapes
 * pairs each constructor with its predicate, and the combine test reuses these pairs by applying
 * the same Boolean operation to both predicates. The later tests cover failing handles and byte
 * data that is malformed or not banded.
 */
#include "platform/graphics/region.h"

#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <cstring>
#include <functional>
#include <set>

namespace velmora {
namespace {

// ---- a brute-force pixel model: the set of pixels of a 64 x 64 field
// (from -8 to 56 in both directions) each shape and operation must give.

constexpr Integer Lo = -8, Hi = 56;
using TPixels = std::set<std::pair<Integer, Integer>>;
using TInside = std::function<bool(Integer x, Integer y)>;

// Asks the predicate about all 64 x 64 pixels, with Hi itself excluded. Shapes under test must lie
// within the field, since Pixels doesn't clip and anything outside would count as a difference.
TPixels Model(const TInside& inside) {
    TPixels p;
    for (Integer y = Lo; y < Hi; ++y)
        for (Integer x = Lo; x < Hi; ++x)
            if (inside(x, y)) p.insert({x, y});
    return p;
}

// Expands the rectangles with right and bottom excluded. The set swallows duplicates, so
// overlapping rectangles would go unnoticed here and are left to IsBanded.
TPixels Pixels(const TRegionShape& s) {
    TPixels p;
    for (const TRect& r : s.Rects())
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x) p.insert({x, y});
    return p;
}

// The banded form: bands sorted and apart, spans sorted and apart, equal
// neighbouring bands merged.
::testing::AssertionResult IsBanded(const TRegionShape& s) {
    const auto& rs = s.Rects();
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const TRect& r = rs[i];
        if (r.IsEmpty()) return ::testing::AssertionFailure() << "empty rectangle " << i;
        if (i == 0) continue;
        const TRect& p = rs[i - 1];
        // Rectangles with the same top form one band, so they must share the bottom as well.
        if (p.Top == r.Top) {
            if (p.Bottom != r.Bottom) return ::testing::AssertionFailure() << "ragged band at " << i;
            // Touching counts as an error too: with right edges excluded, spans 0 to 5 and 5 to 8
            // are really the one span 0 to 8.
            if (p.Right >= r.Left) return ::testing::AssertionFailure() << "spans touch at " << i;
        } else if (r.Top < p.Bottom) {
            // Bands may touch, with one's top equal to the other's bottom, but not overlap. Bands
            // out of order also end up here.
            return ::testing::AssertionFailure() << "bands overlap at " << i;
        }
    }
    // Coalescing: no band may continue the previous one with the same spans.
    std::vector<std::pair<TRect, std::vector<std::pair<Integer, Integer>>>> bands;
    // Groups the rectangles by top. The first rectangle can stand for the height of its band,
    // because the pass above has shown that all in a band share one bottom.
    for (const TRect& r : rs) {
        if (bands.empty() || bands.back().first.Top != r.Top) bands.push_back({r, {}});
        bands.back().second.push_back({r.Left, r.Right});
    }
    // Only bands that touch are at fault when their spans are equal. With an empty gap between
    // them they have to stay separate.
    for (std::size_t i = 1; i < bands.size(); ++i)
        if (bands[i].first.Top == bands[i - 1].first.Bottom && bands[i].second == bands[i - 1].second)
            return ::testing::AssertionFailure() << "bands not coalesced at " << i;
    return ::testing::AssertionSuccess();
}

// A pixel centre (x + 0.5, y + 0.5) against a polygon by casting a ray to the
// right and counting edge crossings strictly right of the centre, in exact
// integer arithmetic (everything doubled).
Integer WindingAt(const std::vector<TPoint>& pts, Integer x, Integer y, bool parity) {
    Integer count = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The modulo joins the last point back to the first, so the outline needs no repeated
        // closing point.
        TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        Int64 py2 = 2 * Int64(y) + 1;
        // The doubled centre is odd and doubled corners are even, so the ray never passes through
        // a corner. A horizontal edge meets neither condition and is skipped, which also keeps dy
        // from being zero below.
        bool spans = (2 * a.Y <= py2 && py2 < 2 * b.Y) || (2 * b.Y <= py2 && py2 < 2 * a.Y);
        if (!spans) continue;
        Int64 dy = b.Y - a.Y, dx = b.X - a.X;
        // For the edge (2, 3) to (40, 9) and pixel (5, 4), py2 is 9, dy is 6 and dx is 38. This
        // gives (4 - 10 - 1) * 6 + (9 - 6) * 38 = 72. The edge crosses at x = 11.5, which is 6 to
        // the right of the centre at 5.5, and 6 doubled times dy is 72.
        Int64 side = (2 * Int64(a.X) - 2 * x - 1) * dy + (py2 - 2 * a.Y) * dx; // sign of xcross - px, times dy
        // Multiplying by a negative dy turned the sign round, so it is turned back before the
        // test.
        if (dy < 0) side = -side;
        // A centre exactly on an edge gives 0 and isn't counted, which puts it inside at a left
        // edge and outside at a right one. Winding adds 1 for a downward edge and takes 1 away for
        // an upward one.
        if (side > 0) count += parity ? 1 : (dy > 0 ? 1 : -1);
    }
    return count;
}

// Tests (ex / W)² + (ey / H)² <= 1 without division, where ex and ey are twice the distance from
// the centre of the box. For the box 10, 10, 30, 30 and pixel (10, 10) both are -19, and 2 * 361 *
// 400 = 288800 exceeds 160000, so the pixel is outside. A centre exactly on the curve is inside.
bool InEllipse(const TRect& b, Integer x, Integer y) {
    Int64 W = b.Width(), H = b.Height();
    Int64 ex = 2 * Int64(x) + 1 - (b.Left + b.Right), ey = 2 * Int64(y) + 1 - (b.Top + b.Bottom);
    return ex * ex * H * H + ey * ey * W * W <= W * W * H * H;
}

// Here w and h are the full width and height of the corner ellipse, so each corner takes up half
// of them.
bool InRoundRect(const TRect& b, Integer w, Integer h, Integer x, Integer y) {
    if (!b.Contains({x, y})) return false;
    // Fold into the top-left quarter, then the corner ellipse decides in its
    // own top-left quarter.
    Integer mx = b.Left + std::min(x - b.Left, b.Right - 1 - x);
    // In the box 5, 5, 26, 40 the last pixel (25, 39) folds to (5, 5), so one corner test serves
    // all four.
    Integer my = b.Top + std::min(y - b.Top, b.Bottom - 1 - y);
    TRect corner{b.Left, b.Top, b.Left + w, b.Top + h};
    // Only pixels before the ellipse's centre on both axes can be cut off. With w = 7 and the left
    // at 5, column 8 lies exactly on the centre line, since 17 < 17 fails, and belongs to the
    // straight part.
    if (2 * mx + 1 < corner.Left + corner.Right && 2 * my + 1 < corner.Top + corner.Bottom)
        return InEllipse(corner, mx, my);
    return true;
}

// Make builds a fresh shape on each call, and Inside answers for the same shape one pixel at a
// time.
struct TShapeCase {
    const char* Name;
    std::function<TRegionShape()> Make;
    TInside Inside;
};

const std::vector<TPoint> Triangle{{2, 3}, {40, 9}, {13, 47}};
const std::vector<TPoint> Star{{25, 0}, {40, 48}, {0, 17}, {50, 17}, {10, 48}}; // self-crossing pentagram
const std::vector<TPoint> Concave{{0, 0}, {30, 0}, {30, 30}, {15, 10}, {0, 30}};
const std::vector<TPoint> Square{{5, 5}, {25, 5}, {25, 20}, {5, 20}};
const std::vector<TPoint> Thin{{0, 0}, {47, 1}, {0, 2}}; // sliver: centres graze the edges

std::vector<TShapeCase> Shapes() {
    auto poly = [](const std::vector<TPoint>& p, Integer mode) {
        // The points are captured by value, because the returned function is called after this
        // lambda's arguments are out of reach. The list in braces holds one point count per
        // polygon, here a single one.
        return [p, mode] { return TRegionShape::Polygon(p, {Integer(p.size())}, mode); };
    };
    auto inPoly = [](const std::vector<TPoint>& p, bool parity) {
        return [p, parity](Integer x, Integer y) {
            Integer w = WindingAt(p, x, y, parity);
            // Alternate filling takes an odd number of crossings as inside, winding any sum other
            // than zero.
            return parity ? (w % 2) != 0 : w != 0;
        };
    };
    // The star appears in both fill modes. The square polygon is compared with a plain rectangle,
    // so polygon edges are also checked without relying on WindingAt.
    return {
        {"rect", [] { return TRegionShape(Rect(3, 4, 20, 30)); }, [](Integer x, Integer y) { return Rect(3, 4, 20, 30).Contains({x, y}); }},
        {"ellipse", [] { return TRegionShape::Ellipse(Rect(1, 2, 40, 29)); }, [](Integer x, Integer y) { return InEllipse(Rect(1, 2, 40, 29), x, y); }},
        {"circle even", [] { return TRegionShape::Ellipse(Rect(10, 10, 30, 30)); }, [](Integer x, Integer y) { return InEllipse(Rect(10, 10, 30, 30), x, y); }},
        {"ellipse thin", [] { return TRegionShape::Ellipse(Rect(0, 20, 50, 23)); }, [](Integer x, Integer y) { return InEllipse(Rect(0, 20, 50, 23), x, y); }},
        {"round rect", [] { return TRegionShape::RoundRect(Rect(2, 3, 45, 33), 16, 10); }, [](Integer x, Integer y) { return InRoundRect(Rect(2, 3, 45, 33), 16, 10, x, y); }},
        {"round rect odd", [] { return TRegionShape::RoundRect(Rect(5, 5, 26, 40), 7, 9); }, [](Integer x, Integer y) { return InRoundRect(Rect(5, 5, 26, 40), 7, 9, x, y); }},
        {"triangle", poly(Triangle, ALTERNATE), inPoly(Triangle, true)},
        {"star alternate", poly(Star, ALTERNATE), inPoly(Star, true)},
        {"star winding", poly(Star, WINDING), inPoly(Star, false)},
        {"concave", poly(Concave, ALTERNATE), inPoly(Concave, true)},
        {"square polygon", poly(Square, WINDING), [](Integer x, Integer y) { return Rect(5, 5, 25, 20).Contains({x, y}); }},
        {"sliver", poly(Thin, ALTERNATE), inPoly(Thin, true)},
    };
}

using RegionTest = test::VelmoraTest;

TEST_F(RegionTest, ShapesCoverThePixelsWhoseCentresAreInside) {
    for (const TShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.Name);
        TRegionShape s = c.Make();
        // Both checks are needed: the pixels may be right while the rectangles are badly arranged,
        // and the other way round.
        EXPECT_TRUE(IsBanded(s));
        EXPECT_EQ(Pixels(s), Model(c.Inside));
    }
}

TEST_F(RegionTest, StarDiffersBetweenFillModesOnlyInTheCentre) {
    TRegionShape alt = TRegionShape::Polygon(Star, {5}, ALTERNATE);
    TRegionShape wind = TRegionShape::Polygon(Star, {5}, WINDING);
    // At (25, 22) the ray to the right crosses two edges, both going down. The count of two is
    // even, so alternate leaves the pixel out, while the winding sum of 2 takes it in.
    EXPECT_FALSE(alt.Contains(25, 22));
    EXPECT_TRUE(wind.Contains(25, 22));
    // Each crossing adds or takes 1, so an odd count can't sum to zero. Whatever alternate fills,
    // winding fills too, and the difference has to be empty.
    EXPECT_TRUE(TRegionShape::Combine(alt, wind, RGN_DIFF).IsEmpty());
}

TEST_F(RegionTest, CombineMatchesThePixelModelForEveryMode) {
    auto shapes = Shapes();
    // Op is the truth table of the mode for a single pixel, applied to the answers of the two
    // predicates.
    struct TMode {
        Integer Mode;
        bool (*Op)(bool, bool);
    };
    const TMode modes[] = {
        {RGN_AND, [](bool a, bool b) { return a && b; }},
        {RGN_OR, [](bool a, bool b) { return a || b; }},
        {RGN_XOR, [](bool a, bool b) { return a != b; }},
        {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
    };
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            // This keeps 56 of the 144 pairs. The sum is the same both ways round, so a chosen
            // pair is tested in both orders, which matters for RGN_DIFF.
            if ((i + j) % 3 != 0 && i != j) continue; // a spread of pairs, each shape with itself
            TRegionShape a = shapes[i].Make(), b = shapes[j].Make();
            for (const TMode& m : modes) {
                SCOPED_TRACE(std::string(shapes[i].Name) + " op" + std::to_string(m.Mode) + " " + shapes[j].Name);
                TRegionShape r = TRegionShape::Combine(a, b, m.Mode);
                EXPECT_TRUE(IsBanded(r));
                EXPECT_EQ(Pixels(r), Model([&](Integer x, Integer y) {
                              return m.Op(shapes[i].Inside(x, y), shapes[j].Inside(x, y));
                          }));
            }
        }
}

TEST_F(RegionTest, EqualPixelsGiveEqualRegionsWhateverTheirHistory) {
    // Two halves joined, a rectangle with a hole filled again, a polygon square.
    TRegionShape whole(Rect(0, 0, 20, 10));
    // The halves meet at x = 10 and have to become one span. The stacked parts below meet at y = 4
    // and have to become one band.
    TRegionShape halves = TRegionShape::Combine(TRegionShape(Rect(0, 0, 10, 10)), TRegionShape(Rect(10, 0, 20, 10)), RGN_OR);
    TRegionShape stacked = TRegionShape::Combine(TRegionShape(Rect(0, 0, 20, 4)), TRegionShape(Rect(0, 4, 20, 10)), RGN_OR);
    TRegionShape holed = TRegionShape::Combine(whole, TRegionShape(Rect(5, 3, 8, 6)), RGN_DIFF);
    TRegionShape refilled = TRegionShape::Combine(holed, TRegionShape(Rect(5, 3, 8, 6)), RGN_OR);
    // With spans and bands fully merged, a set of pixels has just one possible rectangle list, so
    // shapes built in different ways can be compared directly.
    EXPECT_EQ(halves, whole);
    EXPECT_EQ(stacked, whole);
    EXPECT_EQ(refilled, whole);
    EXPECT_EQ(holed.Rects().size(), 4u); // band above, two spans beside the hole, band below
    EXPECT_EQ(holed.Complexity(), COMPLEXREGION);
    EXPECT_EQ(whole.Complexity(), SIMPLEREGION);
    EXPECT_EQ(TRegionShape().Complexity(), NULLREGION);
}

TEST_F(RegionTest, FromRectsUnitesAnyRectangleList) {
    // The list has overlaps, a rectangle of zero width and a duplicate, and it isn't sorted.
    std::vector<TRect> rects{{10, 10, 20, 20}, {0, 0, 15, 15}, {5, 5, 5, 30}, {18, 2, 30, 12}, {0, 0, 15, 15}};
    TRegionShape s = TRegionShape::FromRects(rects);
    EXPECT_TRUE(IsBanded(s));
    EXPECT_EQ(Pixels(s), Model([&](Integer x, Integer y) {
                  for (const TRect& r : rects)
                      if (r.Contains({x, y})) return true;
                  return false;
              }));
    // The zero-width rectangle reaches down to 30 but covers no pixel, so the bottom must stay at
    // 20.
    EXPECT_EQ(s.Bounds(), Rect(0, 0, 30, 20));
}

TEST_F(RegionTest, HandleRoutinesAnswerComplexityAndWorkInPlace) {
    HRGN a = CreateRectRgn(20, 20, 0, 0); // corners in any order
    HRGN b = CreateEllipticRgn(10, 10, 30, 30);
    // CombineRgn writes into a region that exists already, so an empty one is made to receive the
    // results.
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    TRect box;
    EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
    EXPECT_EQ(box, Rect(0, 0, 0, 0));
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 20, 20));
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 15, 15));
    EXPECT_FALSE(PtInRegion(d, 10, 10)); // outside the circle's corner
    EXPECT_FALSE(PtInRegion(d, 20, 15)); // right edge excluded
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION); // dest is a source
    EXPECT_TRUE(PtInRegion(a, 25, 20));
    // Copying uses only the first source, so the second handle may be null.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(d, a));
    EXPECT_EQ(CombineRgn(d, a, a, RGN_XOR), NULLREGION);
    // The box 10, 10, 30, 30 moves to 110, 0, 130, 20, and the curved outline keeps the region
    // complex.
    EXPECT_EQ(OffsetRgn(b, 100, -10), COMPLEXREGION);
    EXPECT_EQ(GetRgnBox(b, &box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(110, 0, 130, 20));
    EXPECT_TRUE(RectInRegion(b, Rect(125, 5, 140, 8)));
    // This rectangle starts at x = 130, the region's excluded right edge, so they touch without
    // sharing a pixel.
    EXPECT_FALSE(RectInRegion(b, Rect(130, 0, 140, 20)));
    // The handle stays the same and only its contents are replaced, here turning a complex region
    // into a simple one.
    EXPECT_TRUE(SetRectRgn(b, 1, 2, 3, 4));
    EXPECT_EQ(GetRgnBox(b, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(1, 2, 3, 4));
    HRGN rr = CreateRoundRectRgn(0, 0, 10, 10, 0, 0);
    HRGN r = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(EqualRgn(rr, r)); // no rounding: a plain rectangle
    for (HRGN h : {a, b, d, rr, r}) EXPECT_TRUE(DeleteRegion(h));
}

TEST_F(RegionTest, BadHandlesAndArgumentsFailWithoutHarm) {
    HRGN live = CreateRectRgn(0, 0, 5, 5);
    HRGN dead = CreateRectRgn(0, 0, 5, 5);
    EXPECT_TRUE(DeleteRegion(dead));
    // An address that never came from a create call, unlike dead, which was a valid handle until
    // its deletion.
    HRGN junk = reinterpret_cast<HRGN>(std::uintptr_t(0xDEAD0));
    TRect box;
    for (HRGN h : {dead, junk, HRGN(nullptr)}) {
        // Each bad handle is tried as destination, first source and second source, with live
        // regions in the other places.
        EXPECT_EQ(CombineRgn(h, live, live, RGN_OR), ERROR);
        EXPECT_EQ(CombineRgn(live, h, live, RGN_OR), ERROR);
        EXPECT_EQ(CombineRgn(live, live, h, RGN_AND), ERROR);
        EXPECT_EQ(OffsetRgn(h, 1, 1), ERROR);
        EXPECT_EQ(GetRgnBox(h, &box), ERROR);
        EXPECT_FALSE(PtInRegion(h, 1, 1));
        EXPECT_FALSE(RectInRegion(h, Rect(0, 0, 2, 2)));
        EXPECT_FALSE(EqualRgn(h, live));
        EXPECT_FALSE(SetRectRgn(h, 0, 0, 1, 1));
        EXPECT_EQ(GetRegionData(h, 0, nullptr), 0u);
        EXPECT_FALSE(DeleteRegion(h));
        EXPECT_FALSE(IsRegion(ToGdiObj(h)));
    }
    // The valid modes run from 1 to 5, so these two lie just outside on either side.
    EXPECT_EQ(CombineRgn(live, live, live, 0), ERROR);
    EXPECT_EQ(CombineRgn(live, live, live, 6), ERROR);
    EXPECT_EQ(OffsetRgn(live, MaxRegionCoord, 0), ERROR); // would leave device space
    // The failed combines above also named live as their destination, so this shows that they left
    // it alone as well.
    EXPECT_EQ(GetRgnBox(live, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 5, 5)); // unchanged by the failed offset
    EXPECT_EQ(CreateRectRgn(0, 0, MaxRegionCoord + 1, 1), nullptr);
    TPoint pts[] = {{0, 0}, {5, 0}, {0, 5}};
    // Each of these three calls has one bad argument: too few points, an unknown fill mode, then
    // no points at all.
    EXPECT_EQ(CreatePolygonRgn(pts, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(pts, 3, 7), nullptr);
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
    EXPECT_TRUE(IsRegion(ToGdiObj(live)));
    EXPECT_TRUE(DeleteRegion(live));
}

// ---- RGNDATA

// A patterned bitmap: a checker of 3 x 2 cells with a diagonal stripe and
// a fully transparent row, so the region has many bands and spans.
struct TPatterned {
    static constexpr Integer W = 37, H = 23;
    std::vector<std::uint32_t> Data = std::vector<std::uint32_t>(W * H);
    // View takes the address of Data, so it must be declared after it. The last value is the
    // length of a row in bytes.
    TPixelView View{Data.data(), W, H, W * 4};
    TPatterned() {
        for (Integer y = 0; y < H; ++y)
            for (Integer x = 0; x < W; ++x) {
                // Cell (4, 0) is off, as 4 / 3 + 0 is odd and 4 isn't a multiple of 7, while (7,
                // 0) is on. Pixels that are on have no red or blue, so they can't match the key.
                bool on = ((x / 3) + (y / 2)) % 2 == 0 || (x - y) % 7 == 0;
                // Clearing the row after the pattern is worked out overrides the stripe too, so
                // the region has a gap between rows 10 and 12.
                if (y == 11) on = false;
                // 0xFF00FF (fuchsia) is the key; alpha differences must not matter.
                Data[y * W + x] = on ? 0xFF000000u | std::uint32_t(x * 5) << 8 : (y % 2 ? 0x00FF00FFu : 0xFFFF00FFu);
            }
    }
};

TEST_F(RegionTest, MaskRegionHoldsTheNonKeyPixels) {
    TPatterned bmp;
    // Fuchsia has equal red and blue, so the constant reads the same whichever of the two comes
    // first.
    TRegionShape s = RegionShapeFromMask(bmp.View, 0xFF00FF); // TColor of fuchsia
    EXPECT_TRUE(IsBanded(s));
    TPixels expected;
    // The expected set is worked out straight from the pixels, with the alpha byte masked off
    // before the comparison.
    for (Integer y = 0; y < bmp.H; ++y)
        for (Integer x = 0; x < bmp.W; ++x)
            if ((bmp.Data[y * bmp.W + x] & 0xFFFFFF) != 0xFF00FF) expected.insert({x, y});
    EXPECT_EQ(Pixels(s), expected);
    std::vector<std::uint32_t> allKey(16, 0xFFFF00FFu);
    EXPECT_TRUE(RegionShapeFromMask(TPixelView{allKey.data(), 4, 4, 16}, 0xFF00FF).IsEmpty());
}

TEST_F(RegionTest, PatternedRegionRoundTripsThroughRgnDataBytes) {
    TPatterned bmp;
    HRGN rgn = CreateRegionFromMask(bmp.View, 0xFF00FF);
    DWORD size = GetRegionData(rgn, 0, nullptr);
    // The reference points into the region behind the handle, so it may be used only until rgn is
    // deleted at the end.
    const TRegionShape& shape = TRegion::FromHandle(rgn)->Shape;
    // The data is a header of 32 bytes followed by 16 bytes for each rectangle. A null buffer asks
    // for this size only.
    ASSERT_EQ(size, 32 + 16 * shape.Rects().size());
    // The eight extra bytes keep the fill value and reveal a write past the data.
    TBytes buffer(size + 8, 0xAB);
    EXPECT_EQ(GetRegionData(rgn, size - 1, buffer.data()), 0u); // too small: nothing written
    EXPECT_EQ(buffer[0], 0xAB);
    // With room to spare, the call returns the buffer size it was given, not the size of the data.
    EXPECT_EQ(GetRegionData(rgn, size + 8, buffer.data()), size + 8);
    EXPECT_EQ(buffer[size], 0xAB); // nothing beyond the data
    // Header fields, little-endian.
    auto u32 = [&](std::size_t at) { return buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16 | std::uint32_t(buffer[at + 3]) << 24; };
    EXPECT_EQ(u32(0), 32u);
    EXPECT_EQ(u32(4), RDH_RECTANGLES);
    EXPECT_EQ(u32(8), shape.Rects().size());
    EXPECT_EQ(u32(12), shape.Rects().size() * 16);
    // The bounds fill bytes 16 to 31 as left, top, right and bottom, and the first rectangle
    // follows in the same order from byte 32.
    EXPECT_EQ(u32(16), std::uint32_t(shape.Bounds().Left));
    EXPECT_EQ(u32(28), std::uint32_t(shape.Bounds().Bottom));
    const TRect& first = shape.Rects().front();
    EXPECT_EQ(u32(32), std::uint32_t(first.Left));
    EXPECT_EQ(u32(44), std::uint32_t(first.Bottom));
    EXPECT_EQ(RegionToBytes(shape), TBytes(buffer.begin(), buffer.begin() + size));

    // Passes size and not the length of the buffer, so the fill bytes aren't taken for data.
    HRGN back = ExtCreateRegion(nullptr, size, buffer.data());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(EqualRgn(back, rgn));
    DeleteRegion(back);
    DeleteRegion(rgn);
}

// Builds RGNDATA bytes with a header that need not agree with the rectangles: the buffer is sized
// from rects, while type and count are written as given. The bounds stay zero, as does any header
// space past 16 bytes. headerSize must be at least 16 to hold the four fields.
TBytes RgnBytes(DWORD headerSize, DWORD type, DWORD count, const std::vector<TRect>& rects) {
    TBytes b(headerSize + rects.size() * 16);
    auto put = [&](std::size_t at, std::uint32_t v) {
        // Writes the lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) b[at + i] = Byte(v >> (8 * i));
    };
    put(0, headerSize);
    put(4, type);
    put(8, count);
    // This wraps in 32 bits: a count of 0x10000001 gives 16, the size of a single rectangle.
    put(12, count * 16);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        put(headerSize + i * 16, std::uint32_t(rects[i].Left));
        put(headerSize + i * 16 + 4, std::uint32_t(rects[i].Top));
        put(headerSize + i * 16 + 8, std::uint32_t(rects[i].Right));
        put(headerSize + i * 16 + 12, std::uint32_t(rects[i].Bottom));
    }
    return b;
}

TEST_F(RegionTest, MalformedRgnDataRaisesInsteadOfReadingPastTheEnd) {
    // Two rectangles make 32 + 2 * 16 = 64 bytes, so a claimed count of 3 would need 80.
    const std::vector<TRect> two{{0, 0, 4, 4}, {6, 0, 9, 4}};
    struct TCase {
        const char* Name;
        TBytes Bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than a header", TBytes(31, 0)},
        {"count beyond the buffer", RgnBytes(32, RDH_RECTANGLES, 3, two)},
        {"huge count", RgnBytes(32, RDH_RECTANGLES, 0xFFFFFFFFu, two)},
        {"count that wraps when multiplied", RgnBytes(32, RDH_RECTANGLES, 0x10000001u, two)},
        {"header size beyond the buffer", RgnBytes(32, RDH_RECTANGLES, 2, two)},
        {"header too small", RgnBytes(16, RDH_RECTANGLES, 0, {})},
        {"wrong type", RgnBytes(32, 2, 2, two)},
        {"coordinates beyond device space", RgnBytes(32, RDH_RECTANGLES, 1, {{0, 0, MaxRegionCoord + 5, 3}})},
    };
    // Make the header-size case real: claim a header larger than the data.
    cases[5].Bytes[0] = 0xF0;
    // The header size now reads 0xFFF0, or 65520, against 64 bytes of data. Index 5 depends on the
    // order of the table, so a case inserted before it shifts this change to another one.
    cases[5].Bytes[1] = 0xFF;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Exactly-sized heap copies, so AddressSanitizer catches any read beyond.
        std::unique_ptr<Byte[]> exact(new Byte[c.Bytes.size() + 1]);
        // An empty vector may give a null pointer, which memcpy must not receive even for a length
        // of zero.
        if (!c.Bytes.empty()) std::memcpy(exact.get(), c.Bytes.data(), c.Bytes.size());
        EXPECT_THROW(RegionFromBytes(exact.get(), c.Bytes.size()), EInvalidGraphic);
        // The same bytes that raise in RegionFromBytes must give a null handle here, with no
        // exception reaching the caller.
        EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(c.Bytes.size()), exact.get()), nullptr);
    }
    EXPECT_EQ(ExtCreateRegion(nullptr, 0, nullptr), nullptr);
}

TEST_F(RegionTest, UnbandedRgnDataIsNormalised) {
    // Overlapping, unsorted and empty rectangles, and a lying rcBound/nRgnSize.
    std::vector<TRect> rects{{10, 10, 20, 20}, {0, 0, 15, 15}, {3, 3, 3, 9}, {15, 0, 20, 10}};
    TBytes b = RgnBytes(32, RDH_RECTANGLES, 4, rects);
    // The size field held 64 and now holds 119, while RgnBytes has left the bounds at zero.
    // Neither may influence the result.
    b[12] = 0x77; // nRgnSize
    TRegionShape s = RegionFromBytes(b.data(), b.size());
    EXPECT_TRUE(IsBanded(s));
    EXPECT_EQ(s, TRegionShape::FromRects(rects));
    // The bounds come from the rectangles themselves, not from the zeros in the header.
    EXPECT_EQ(s.Bounds(), Rect(0, 0, 20, 20));
    // A header larger than 32 bytes is skipped over.
    TBytes wide = RgnBytes(40, RDH_RECTANGLES, 1, {{1, 1, 2, 2}});
    // The rectangle starts at byte 40. Reading from byte 32 instead would take in eight zero bytes
    // first and give 0, 0, 1, 1.
    EXPECT_EQ(RegionFromBytes(wide.data(), wide.size()), TRegionShape(Rect(1, 1, 2, 2)));
}

} // namespace
} // namespace velmora
