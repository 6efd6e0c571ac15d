/*
 * Runs the pixel-level blit, stretch, blend and gradient routines on small in-memory images and
 * compares the results with values worked out separately. A test fills its images, wraps the
 * target in a TBltContext that carries brush, clip and colours, calls one routine and then reads
 * the target image directly. The contexts and surfaces look into the images' own storage, so an
 * image must be filled and marked monochrome before its surface is made, and must outlive it.
 * Raster operations are checked twice, by named formulas through a whole blit and by all 256 truth
 * tables through the evaluator alone.
 */
#include "platform/graphics/rop.h"

#include "tests/support/fixture.h"

#include <functional>

namespace velmora {
namespace {

// A small owned surface.
struct TImage {
    Integer W, H;
    // Row by row without padding, W * H values. The upper byte is alpha, and the default fill is
    // opaque black.
    std::vector<std::uint32_t> Px;
    bool Mono = false;
    TImage(Integer w, Integer h, std::uint32_t fill = 0xFF000000u) : W(w), H(h), Px(std::size_t(w * h), fill) {}
    // Points into Px instead of copying, with a row pitch of W * 4 bytes. Anything that
    // reallocates Px or destroys the image leaves the view dangling.
    TPixelView View() { return {Px.data(), W, H, W * 4}; }
    // Mono is passed at the time of the call, so it has to be set first.
    TRasterSurface Surface() { return {View(), Mono}; }
    std::uint32_t& At(Integer x, Integer y) { return Px[std::size_t(y * W + x)]; }
};

// Pixel values that mix every bit: each pixel of the three images differs.
std::uint32_t Mixed(Integer i, std::uint32_t seed) { return (seed * 2654435761u) ^ (std::uint32_t(i) * 0x9E3779B9u) ^ (std::uint32_t(i) << 13); }

// The alpha byte is mixed too, so operations are compared over all 32 bits and not just over the
// colour.
TImage MixedImage(Integer w, Integer h, std::uint32_t seed) {
    TImage img(w, h);
    for (Integer i = 0; i < w * h; ++i) img.Px[std::size_t(i)] = Mixed(i, seed);
    return img;
}

using RopTest = test::VelmoraTest;

// The operations the pack uses (and the classic named ones), with their
// meaning written as boolean formulas independently of the truth tables.
struct TRopCase {
    const char* Name;
    DWORD Rop;
    // The arguments come in the order pattern, source, destination, the same order as the bits of
    // a truth table index.
    std::function<std::uint32_t(std::uint32_t P, std::uint32_t S, std::uint32_t D)> Formula;
};

// The upper word of a code holds its truth table. It can be found by putting P = F0, S = CC and D
// = AA into the formula: for PSDPxax, D ^ P is 5A, and with S that leaves 48, and ^ P gives B8, as
// in 0x00B8074A.
const TRopCase RopCases[] = {
    {"SRCCOPY", SRCCOPY, [](auto, auto S, auto) { return S; }},
    {"SRCPAINT", SRCPAINT, [](auto, auto S, auto D) { return S | D; }},
    {"SRCAND", SRCAND, [](auto, auto S, auto D) { return S & D; }},
    {"SRCINVERT", SRCINVERT, [](auto, auto S, auto D) { return S ^ D; }},
    {"SRCERASE", SRCERASE, [](auto, auto S, auto D) { return S & ~D; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto S, auto) { return ~S; }},
    {"NOTSRCERASE", NOTSRCERASE, [](auto, auto S, auto D) { return ~(S | D); }},
    {"MERGECOPY", MERGECOPY, [](auto P, auto S, auto) { return P & S; }},
    {"MERGEPAINT", MERGEPAINT, [](auto, auto S, auto D) { return ~S | D; }},
    {"PATCOPY", PATCOPY, [](auto P, auto, auto) { return P; }},
    {"PATPAINT", PATPAINT, [](auto P, auto S, auto D) { return P | ~S | D; }},
    {"PATINVERT", PATINVERT, [](auto P, auto, auto D) { return P ^ D; }},
    {"DSTINVERT", DSTINVERT, [](auto, auto, auto D) { return ~D; }},
    {"BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; }},
    {"WHITENESS", WHITENESS, [](auto, auto, auto) { return ~0u; }},
    {"PSDPxax (masked blit)", 0x00B8074A, [](auto P, auto S, auto D) { return P ^ (S & (D ^ P)); }},
    {"DSPDxax (disabled glyph)", 0x00E20746, [](auto P, auto S, auto D) { return D ^ (S & (P ^ D)); }},
    {"DSna (mask out)", 0x00220326, [](auto, auto S, auto D) { return D & ~S; }},
};

TEST_F(RopTest, NamedOperationsGiveTheirFormulaOnEveryBit) {
    const Integer W = 5, H = 4;
    // The target is one pixel larger on each side, so writes outside the rectangle are noticed.
    // The pattern is 8 by 8 and larger than the area, so tiling is left to a later test.
    TImage src = MixedImage(W, H, 1), pat = MixedImage(8, 8, 2), dst0 = MixedImage(W + 2, H + 2, 3);
    for (const TRopCase& c : RopCases) {
        SCOPED_TRACE(c.Name);
        // Each operation starts from a fresh copy, since D in the formula is the value before the
        // blit.
        TImage dst = dst0;
        TBltContext ctx(dst.Surface());
        ctx.Brush.Pattern = pat.View();
        // The origin matches the corner of the target rectangle, so target pixel (1, 1) takes
        // pattern pixel (0, 0) and source pixel (0, 0).
        ctx.Brush.Origin = {1, 1};
        TRasterSurface s = src.Surface();
        ASSERT_TRUE(BitBltPixels(ctx, Rect(1, 1, 1 + W, 1 + H), &s, {0, 0}, c.Rop));
        for (Integer y = 0; y < H + 2; ++y)
            for (Integer x = 0; x < W + 2; ++x) {
                std::uint32_t D = dst0.At(x, y);
                bool inside = x >= 1 && y >= 1 && x <= W && y <= H;
                // The lookups run only for inside pixels; at x = 0 the index x - 1 would be
                // negative. Outside pixels must keep their old value.
                std::uint32_t want = inside ? c.Formula(pat.At((x - 1) % 8, (y - 1) % 8), src.At(x - 1, y - 1), D) : D;
                ASSERT_EQ(dst.At(x, y), want) << "at " << x << "," << y;
            }
    }
}

TEST_F(RopTest, EveryCodeFollowsItsTruthTableBitByBit) {
    for (unsigned code = 0; code < 256; ++code) {
        for (Integer i = 0; i < 6; ++i) {
            std::uint32_t P = Mixed(i, 11), S = Mixed(i, 12), D = Mixed(i, 13);
            std::uint32_t want = 0;
            for (int b = 0; b < 32; ++b) {
                // One bit of each input forms a number from 0 to 7 that selects a bit of the code.
                // With P = 1, S = 0 and D = 1 the index is 5, and bit 5 of B8 is 1, so the result
                // bit is 1.
                unsigned index = ((P >> b) & 1) << 2 | ((S >> b) & 1) << 1 | ((D >> b) & 1);
                want |= std::uint32_t((code >> index) & 1) << b;
            }
            ASSERT_EQ(EvalRop3(Byte(code), P, S, D), want) << "code " << code;
        }
    }
}

TEST_F(RopTest, InputUseFollowsFromTheTable) {
    // An input counts as used if changing it can change the result. The table of SRCCOPY is CC,
    // which follows S alone, and that of BLACKNESS is 0, which follows nothing.
    EXPECT_TRUE(Rop3UsesSource(Rop3Index(SRCCOPY)));
    EXPECT_FALSE(Rop3UsesPattern(Rop3Index(SRCCOPY)));
    EXPECT_FALSE(Rop3UsesDest(Rop3Index(SRCCOPY)));
    EXPECT_FALSE(Rop3UsesSource(Rop3Index(PATINVERT)));
    EXPECT_TRUE(Rop3UsesDest(Rop3Index(PATINVERT)));
    EXPECT_FALSE(Rop3UsesSource(Rop3Index(BLACKNESS)) || Rop3UsesPattern(Rop3Index(BLACKNESS)) || Rop3UsesDest(Rop3Index(BLACKNESS)));
    EXPECT_TRUE(Rop3UsesPattern(0xB8) && Rop3UsesSource(0xB8) && Rop3UsesDest(0xB8));
    // An operation that needs a source fails without one; PatBlt refuses them.
    TImage dst(3, 3, 0xFF123456u);
    TBltContext ctx(dst.Surface());
    EXPECT_FALSE(BitBltPixels(ctx, Rect(0, 0, 3, 3), nullptr, {0, 0}, SRCCOPY));
    EXPECT_FALSE(PatBltPixels(ctx, Rect(0, 0, 3, 3), SRCPAINT));
    // DSTINVERT works without a source. Its result also shows that the two refused calls left the
    // checked pixel alone: the inverse is that of the original fill, alpha included.
    EXPECT_TRUE(BitBltPixels(ctx, Rect(0, 0, 3, 3), nullptr, {0, 0}, DSTINVERT));
    EXPECT_EQ(dst.At(2, 2), ~0xFF123456u);
}

TEST_F(RopTest, ClipAndSourceBoundsLimitTheChangedPixels) {
    TImage src(4, 4, 0xFFFFFFFFu), dst(10, 10, 0xFF000000u);
    TBltContext ctx(dst.Surface());
    ctx.Clip = Rect(2, 0, 10, 3);
    TRasterSurface s = src.Surface();
    // Source origin (-1, -1): the first source row and column are missing.
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, 6, 6), &s, {-1, -1}, SRCCOPY));
    for (Integer y = 0; y < 10; ++y)
        for (Integer x = 0; x < 10; ++x) {
            // The source lands one pixel to the right and down, on 1 to 4 in both directions. Cut
            // by the clip, that leaves x from 2 to 4 and y from 1 to 2, six pixels in all.
            bool changed = x >= 2 && x < 5 && y >= 1 && y < 3; // clip x 2.., y ..3; source covers 1..4
            EXPECT_EQ(dst.At(x, y), changed ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(RopTest, OverlappingCopyWithinOneSurfaceScrolls) {
    TImage img(6, 3);
    // Each pixel holds its own index, so a value copied from the wrong place can be recognised.
    for (Integer i = 0; i < 18; ++i) img.Px[std::size_t(i)] = 0xFF000000u | std::uint32_t(i);
    TImage before = img;
    TBltContext ctx(img.Surface());
    TRasterSurface self = img.Surface();
    // Source and target share memory. Going from the top down would overwrite row 1 before it is
    // read as the source of row 2, so the copy has to run backwards or through a buffer.
    ASSERT_TRUE(BitBltPixels(ctx, Rect(1, 1, 6, 3), &self, {0, 0}, SRCCOPY)); // down-right by one
    for (Integer y = 1; y < 3; ++y)
        for (Integer x = 1; x < 6; ++x) EXPECT_EQ(img.At(x, y), before.At(x - 1, y - 1));
    // The general evaluator takes the same care.
    TImage img2 = before;
    TBltContext ctx2(img2.Surface());
    TRasterSurface self2 = img2.Surface();
    // Here the overlap is within a row. At x = 5 the right answer is 4 | 5 = 5; a left-to-right
    // pass would read the already changed 7 at x = 4 and give 7.
    ASSERT_TRUE(BitBltPixels(ctx2, Rect(1, 0, 6, 3), &self2, {0, 0}, SRCPAINT));
    for (Integer x = 1; x < 6; ++x) EXPECT_EQ(img2.At(x, 0), before.At(x - 1, 0) | before.At(x, 0));
}

TEST_F(RopTest, BrushPatternTilesFromTheBrushOrigin) {
    TImage pat(2, 2);
    pat.At(0, 0) = 0xFF0000FFu; // the pattern's top-left lands on the origin
    TImage dst(6, 6, 0xFF000000u);
    TBltContext ctx(dst.Surface());
    ctx.Brush.Pattern = pat.View();
    ctx.Brush.Origin = {1, 3};
    ASSERT_TRUE(PatBltPixels(ctx, Rect(0, 0, 6, 6), PATCOPY));
    // Tiling also runs left of and above the origin: (1, 1) is two rows above it and is blue
    // again. The remainder of a negative odd number is -1, not 0, so such pixels are rightly
    // expected to be black.
    for (Integer y = 0; y < 6; ++y)
        for (Integer x = 0; x < 6; ++x)
            EXPECT_EQ(dst.At(x, y), ((x - 1) % 2 == 0 && (y - 3) % 2 == 0) ? 0xFF0000FFu : 0xFF000000u) << x << "," << y;
    // A solid brush.
    ctx.Brush = {};
    // The brush was reset first, so the earlier pattern no longer takes part and the colour alone
    // supplies P.
    ctx.Brush.Color = 0xFF00FF00u;
    // The rectangle reaches beyond the 6 by 6 surface and is cut to it. Pixel (4, 5) was black and
    // (5, 5) blue from the tiling above, which gives the two different XOR results.
    ASSERT_TRUE(PatBltPixels(ctx, Rect(4, 4, 9, 9), PATINVERT));
    EXPECT_EQ(dst.At(4, 5), 0xFF00FF00u ^ 0xFF000000u);
    EXPECT_EQ(dst.At(5, 5), 0xFF00FF00u ^ 0xFF0000FFu);
    EXPECT_EQ(dst.At(3, 4), 0xFF000000u);
}

constexpr std::uint32_t Red = 0xFFFF0000u, Blue = 0xFF0000FFu, Green = 0xFF00FF00u;
constexpr std::uint32_t White = 0xFFFFFFFFu, Black = 0xFF000000u;

TEST_F(RopTest, MonochromeSourcesTakeTextAndBackgroundColours) {
    TImage mono(4, 1);
    mono.Mono = true;
    // Black stands for bit 0 and white for bit 1. The colours are swapped for the context's before
    // the operation sees them.
    mono.Px = {Black, White, White, Black};
    TImage dst(4, 1, Green);
    TBltContext ctx(dst.Surface());
    ctx.TextColor = Red;
    ctx.BkColor = Blue;
    TRasterSurface s = mono.Surface();
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, 4, 1), &s, {0, 0}, SRCCOPY));
    EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{Red, Blue, Blue, Red})); // 0 -> text, 1 -> background
}

TEST_F(RopTest, ColourToMonochromeMakesTheBackgroundColourWhite) {
    TImage colour(4, 1);
    colour.Px = {Red, 0x00FF0000u /* same RGB, other alpha */, Blue, Green};
    TImage mask(4, 1, Black);
    mask.Mono = true;
    TBltContext ctx(mask.Surface());
    // The comparison with this colour ignores alpha, so the first two pixels both become white and
    // every other colour black.
    ctx.BkColor = Red;
    TRasterSurface s = colour.Surface();
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, 4, 1), &s, {0, 0}, SRCCOPY));
    EXPECT_EQ(mask.Px, (std::vector<std::uint32_t>{White, White, Black, Black}));
    // Operations on a monochrome surface keep it black and white.
    ASSERT_TRUE(PatBltPixels(ctx, Rect(0, 0, 2, 1), DSTINVERT));
    // The rectangle covers only the first two pixels, which turn from white to black; the other
    // two were black already.
    EXPECT_EQ(mask.Px, (std::vector<std::uint32_t>{Black, Black, Black, Black}));
    ctx.Brush.Color = 0xFFC0C0C0u; // a light brush is white on a monochrome surface
    ASSERT_TRUE(PatBltPixels(ctx, Rect(0, 0, 4, 1), PATCOPY));
    EXPECT_EQ(mask.Px, (std::vector<std::uint32_t>{White, White, White, White}));
}

TEST_F(RopTest, MaskedDrawLeavesTheBackgroundUnderKeyPixels) {
    // Image XOR, mask through DSna, image XOR again: opaque pixels show the
    // image, key pixels keep what was there. The mask is monochrome (white
    // where opaque), blitted with background white and text black.
    const Integer W = 4;
    TImage image(W, 1), mask(W, 1), back(W, 1);
    mask.Mono = true;
    image.Px = {Red, 0xFFFF00FFu, Blue, 0xFFFF00FFu};
    mask.Px = {White, Black, White, Black};
    back.Px = {0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u};
    TImage dst = back;
    TBltContext ctx(dst.Surface());
    ctx.BkColor = White;
    ctx.TextColor = Black;
    TRasterSurface is = image.Surface(), ms = mask.Surface();
    // Pixel 0: 111111 ^ FF0000 = EE1111, the white mask clears it to 0, and the last XOR leaves
    // red. Pixel 1: 222222 ^ FF00FF = DD22DD, the black mask keeps it, and the last XOR gives
    // 222222 back. The order matters, because the mask must act between the two XORs.
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, W, 1), &is, {0, 0}, SRCINVERT));
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, W, 1), &ms, {0, 0}, 0x00220326));
    ASSERT_TRUE(BitBltPixels(ctx, Rect(0, 0, W, 1), &is, {0, 0}, SRCINVERT));
    EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{Red, 0xFF222222u, Blue, 0xFF444444u}));
}

TEST_F(RopTest, StretchScalesMirrorsAndFilters) {
    TImage src(4, 1);
    src.Px = {0xFF000010u, 0xFF000020u, 0xFF000030u, 0xFF000040u};
    TRasterSurface s = src.Surface();
    {
        SCOPED_TRACE("enlarge by nearest pixel");
        TImage dst(8, 1);
        TBltContext ctx(dst.Surface());
        // Doubling the width repeats each source pixel once.
        ASSERT_TRUE(StretchBltPixels(ctx, 0, 0, 8, 1, &s, 0, 0, 4, 1, SRCCOPY, COLORONCOLOR));
        EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{0xFF000010u, 0xFF000010u, 0xFF000020u, 0xFF000020u, 0xFF000030u,
                                                      0xFF000030u, 0xFF000040u, 0xFF000040u}));
    }
    {
        SCOPED_TRACE("mirror: negative destination width covers x + w + 1 .. x");
        TImage dst(6, 1, 0);
        TBltContext ctx(dst.Surface());
        // The start column 4 is included and the area runs leftwards over columns 4 to 1. Source
        // pixel 0 therefore lands on column 4 and source pixel 3 on column 1, while columns 0 and
        // 5 stay untouched.
        ASSERT_TRUE(StretchBltPixels(ctx, 4, 0, -4, 1, &s, 0, 0, 4, 1, SRCCOPY, COLORONCOLOR));
        EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{0, 0xFF000040u, 0xFF000030u, 0xFF000020u, 0xFF000010u, 0}));
        TImage twice(4, 1, 0);
        TBltContext ctx2(twice.Surface());
        // Both extents negative: no mirroring.
        ASSERT_TRUE(StretchBltPixels(ctx2, 3, 0, -4, 1, &s, 3, 0, -4, 1, SRCCOPY, COLORONCOLOR));
        EXPECT_EQ(twice.Px, src.Px);
    }
    {
        SCOPED_TRACE("halftone averages when shrinking; nearest picks");
        TImage dst(2, 1);
        TBltContext ctx(dst.Surface());
        // Each target pixel is the mean of two source pixels: (10 + 20) / 2 = 18 and (30 + 40) / 2
        // = 38 in hexadecimal. Nearest pixel takes the second of each pair instead.
        ASSERT_TRUE(StretchBltPixels(ctx, 0, 0, 2, 1, &s, 0, 0, 4, 1, SRCCOPY, HALFTONE));
        EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{0xFF000018u, 0xFF000038u}));
        ASSERT_TRUE(StretchBltPixels(ctx, 0, 0, 2, 1, &s, 0, 0, 4, 1, SRCCOPY, COLORONCOLOR));
        EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{0xFF000020u, 0xFF000040u}));
    }
    {
        SCOPED_TRACE("black on white keeps thin black lines when shrinking");
        TImage lines(4, 4, White);
        for (Integer y = 0; y < 4; ++y) lines.At(1, y) = Black;
        TRasterSurface ls = lines.Surface();
        TImage dst(2, 2);
        TBltContext ctx(dst.Surface());
        // A target pixel combines a 2 by 2 block and turns black if the block holds black. The
        // line in column 1 falls into the left block, so the left column is black and the right
        // one stays white.
        ASSERT_TRUE(StretchBltPixels(ctx, 0, 0, 2, 2, &ls, 0, 0, 4, 4, SRCCOPY, BLACKONWHITE));
        EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{Black, White, Black, White}));
    }
    TImage dst(2, 2);
    TBltContext ctx(dst.Surface());
    // An empty source width and an unknown stretch mode are both refused with false.
    EXPECT_FALSE(StretchBltPixels(ctx, 0, 0, 2, 2, &s, 0, 0, 0, 1, SRCCOPY, COLORONCOLOR));
    EXPECT_FALSE(StretchBltPixels(ctx, 0, 0, 2, 2, &s, 0, 0, 4, 1, SRCCOPY, 9));
}

TEST_F(RopTest, AlphaBlendWithConstantAndPerPixelAlpha) {
    TImage src(2, 1), dst(2, 1, 0xFF0000FFu);
    src.Px = {0xFFFF0000u, 0x80800000u}; // opaque red; half-transparent premultiplied red
    TRasterSurface s = src.Surface();
    TBltContext ctx(dst.Surface());
    // The constant alpha of 128 applies to the whole source: red gives 255 * 128 / 255 = 80 and
    // the blue below keeps 255 * 127 / 255 = 7F in hexadecimal.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlendPixels(ctx, 0, 0, 1, 1, s, 0, 0, 1, 1, half));
    EXPECT_EQ(dst.At(0, 0), 0xFF80007Fu);
    // Premultiplied means that the red channel already contains its alpha, so it is added as it
    // is. A constant alpha of 255 adds no further fading.
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlendPixels(ctx, 1, 0, 1, 1, s, 1, 0, 1, 1, perPixel));
    EXPECT_EQ(dst.At(1, 0), 0xFF80007Fu); // 0x80 red + blue * (1 - 0x80/255)
    // Refusals: mirroring, a source rectangle beyond the source, another operation.
    EXPECT_FALSE(AlphaBlendPixels(ctx, 1, 0, -1, 1, s, 0, 0, 1, 1, half));
    // The source rectangle starts at column 1 and is 2 wide, so it would end at 3 in an image of
    // width 2.
    EXPECT_FALSE(AlphaBlendPixels(ctx, 0, 0, 1, 1, s, 1, 0, 2, 1, half));
    EXPECT_FALSE(AlphaBlendPixels(ctx, 0, 0, 1, 1, s, 0, 0, 1, 1, BLENDFUNCTION{1, 0, 255, 0}));
}

TEST_F(RopTest, TransparentBltSkipsTheKeyColour) {
    TImage src(3, 1), dst(6, 1, Blue);
    src.Px = {Red, 0x00FF00FFu, Green};
    TRasterSurface s = src.Surface();
    TBltContext ctx(dst.Surface());
    // The key matches on RGB only, as the source pixel has alpha 0 and the key FF. Each source
    // pixel covers two target pixels, so a skipped one leaves two blue pixels.
    ASSERT_TRUE(TransparentBltPixels(ctx, 0, 0, 6, 1, s, 0, 0, 3, 1, 0xFFFF00FFu));
    EXPECT_EQ(dst.Px, (std::vector<std::uint32_t>{Red, Red, Blue, Blue, Green, Green}));
    EXPECT_FALSE(TransparentBltPixels(ctx, 0, 0, 6, 1, s, 0, 0, 4, 1, 0xFFFF00FFu));
}

TEST_F(RopTest, GradientFillRunsFromTheFirstVertexColour) {
    TImage dst(4, 2);
    TBltContext ctx(dst.Surface());
    // Vertices given right to left: the left one still starts the gradient.
    TRIVERTEX v[2] = {{4, 2, 0xFF00, 0, 0, 0xFF00}, {0, 0, 0, 0, 0x8000, 0xFF00}};
    // The rectangle names its corners by index into the vertex array.
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFillPixels(ctx, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    // Channels have 16 bits, of which the upper byte is stored. At x = 2 of 4 the gradient is
    // halfway: red FF00 / 2 = 7F80 gives 7F and blue 8000 / 2 = 4000 gives 40. At x = 3 red has
    // three quarters, BF, and blue one quarter, 20.
    EXPECT_EQ(dst.At(0, 0), 0xFF000080u);
    EXPECT_EQ(dst.At(2, 1), 0xFF7F0040u);
    EXPECT_EQ(dst.At(3, 0), 0xFFBF0020u);
    ASSERT_TRUE(GradientFillPixels(ctx, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    // In the vertical direction the whole top row has the starting colour, even at the right edge,
    // and row 1 of 2 is halfway.
    EXPECT_EQ(dst.At(3, 0), 0xFF000080u);
    EXPECT_EQ(dst.At(0, 1), 0xFF7F0040u);
    // Index 2 lies past the two vertices, so the fill is refused before it could read there.
    GRADIENT_RECT bad{0, 2};
    EXPECT_FALSE(GradientFillPixels(ctx, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFillPixels(ctx, v, 2, &g, 1, GRADIENT_FILL_TRIANGLE));
}

} // namespace
} // namespace velmora
