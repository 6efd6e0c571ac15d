/*
 * Works on rows of 32-bit pixels: raster operations with and without a source, stretching, alpha
 * blending, colour-key copies and gradient fills. The entry points check their arguments first,
 * then clip the destination with DestArea, so that the loops index only pixels inside the view. A
 * source that shares memory with the destination is read through a TSourceCopy, except in a plain
 * copy within one surface, where the order of the rows is enough. General raster operations end in
 * RunRop, which brings pattern, source and destination into one value space through TSpace,
 * evaluates the truth table and converts the result back.
 */
#include "platform/graphics/rop.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace velmora {

namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

std::uint32_t Rgb(std::uint32_t px) { return px & 0xFFFFFFu; }
bool MonoBit(std::uint32_t px) { return Rgb(px) != 0; }

// Rectangles that don't meet give a default TRect instead of one with crossed edges, so a caller
// has just IsEmpty() to test.
TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

TRect ViewBounds(const TPixelView& v) { return {0, 0, v.Width, v.Height}; }

// The part of r that may be written, inside both the clip and the view. Row pointers are indexed
// with these coordinates unchecked, so each drawing loop must take its bounds from here.
TRect DestArea(const TBltContext& c, const TRect& r) { return Intersect(Intersect(r, c.Clip), ViewBounds(c.Dest.View)); }

// Values in the destination's space: colour pixels for a colour destination,
// 0 or ~0 for a monochrome one.
struct TSpace {
    bool DestMono;
    std::uint32_t Text, Bk;

    explicit TSpace(const TBltContext& c) : DestMono(c.Dest.Monochrome), Text(c.TextColor), Bk(c.BkColor) {}

    // Monochrome to monochrome keeps the bit and ignores both colours; they matter only when the
    // two kinds differ. Bits widen to 0 or ~0 so that EvalRop3 gives the same answer in all 32
    // positions.
    std::uint32_t FromSource(std::uint32_t px, bool sourceMono) const {
        if (sourceMono) {
            bool bit = MonoBit(px);
            if (DestMono) return bit ? ~0u : 0u;
            return bit ? Bk : Text;
        }
        if (DestMono) return Rgb(px) == Rgb(Bk) ? ~0u : 0u;
        return px;
    }
    // The three channels are summed and compared with 384, without weights: grey 0x808080 sums to
    // exactly 384 and becomes ~0, while pure red sums to 255 and becomes 0.
    std::uint32_t FromSolid(std::uint32_t color) const {
        if (!DestMono) return color;
        unsigned sum = ((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF);
        return sum >= 3 * 128 ? ~0u : 0u;
    }
    std::uint32_t FromDest(std::uint32_t px) const { return DestMono ? (MonoBit(px) ? ~0u : 0u) : px; }
    // On a monochrome destination all operands are 0 or ~0, so the result is too, and its lowest
    // bit stands for the whole value.
    std::uint32_t ToDest(std::uint32_t v) const { return DestMono ? ((v & 1) ? White : Black) : v; }
};

// The % operator keeps the sign of a, which would index before the start of a pattern row. Mod(-3,
// 8) gives -3 + 8 = 5. The divisor m must be positive.
Integer Mod(Integer a, Integer m) {
    Integer r = a % m;
    return r < 0 ? r + m : r;
}

struct TPatternFetch {
    // Both references are borrowed; the context and the TSpace must outlive this object, as they
    // do inside RunRop.
    const TRopBrush& Brush;
    const TSpace& Space;
    std::uint32_t Solid;
    // A pattern without data or with no width or height falls back to the solid colour, which also
    // keeps Mod from dividing by zero.
    bool Tiled;

    TPatternFetch(const TRopBrush& b, const TSpace& s)
        : Brush(b), Space(s), Solid(s.FromSolid(b.Color)),
          Tiled(b.Pattern.Data && b.Pattern.Width > 0 && b.Pattern.Height > 0) {}

    // Takes destination coordinates. With Origin.X = 2 and a pattern 8 wide, column 0 reads
    // pattern column Mod(-2, 8) = 6, so tiles also continue to the left of and above the origin.
    std::uint32_t At(Integer x, Integer y) const {
        if (!Tiled) return Solid;
        const TPixelView& p = Brush.Pattern;
        std::uint32_t raw = p.Row(Mod(y - Brush.Origin.Y, p.Height))[Mod(x - Brush.Origin.X, p.Width)];
        return Space.FromSource(raw, Brush.MonochromePattern);
    }
};

// Applies rop to every pixel of area (already clipped). source(x, y, s)
// gives the source value in destination space, or false to leave the pixel.
template <class Source>
void RunRop(const TBltContext& c, const TRect& area, Byte rop, Source&& source) {
    TSpace space(c);
    TPatternFetch pattern(c.Brush, space);
    // An operand the operation ignores is passed as 0 and not fetched; the truth table gives the
    // same result for either value of it. For this reason source is not called at all when the
    // operation has no S.
    bool usesP = Rop3UsesPattern(rop), usesS = Rop3UsesSource(rop), usesD = Rop3UsesDest(rop);
    for (Integer y = area.Top; y < area.Bottom; ++y) {
        std::uint32_t* row = c.Dest.View.Row(y);
        for (Integer x = area.Left; x < area.Right; ++x) {
            std::uint32_t s = 0;
            if (usesS && !source(x, y, s)) continue;
            std::uint32_t p = usesP ? pattern.At(x, y) : 0;
            std::uint32_t d = usesD ? space.FromDest(row[x]) : 0;
            row[x] = space.ToDest(EvalRop3(rop, p, s, d));
        }
    }
}

// Compares the whole byte ranges of the views, not the rectangles in use. Two views lying side by
// side in the same rows therefore count as overlapping, which costs a copy but doesn't change the
// result.
bool Overlaps(const TPixelView& a, const TPixelView& b) {
    if (!a.Data || !b.Data) return false;
    auto begin = [](const TPixelView& v) { return reinterpret_cast<std::uintptr_t>(v.Data); };
    auto end = [](const TPixelView& v) { return reinterpret_cast<std::uintptr_t>(v.Data) + std::uintptr_t(v.StrideBytes) * std::uintptr_t(v.Height); };
    return begin(a) < end(b) && begin(b) < end(a);
}

// A copy of part of a surface, for a source that overlaps its destination.
// The copy's pixel (0, 0) is the original's (area.Left, area.Top).
struct TSourceCopy {
    // Owns the memory Surface.View points into, so the copy has to live as long as Surface is
    // being read.
    std::vector<std::uint32_t> Pixels;
    TRasterSurface Surface;
    TPoint Shift;

    // The area must be non-empty and lie inside the view, since rows are copied without checks.
    // They are packed with no padding, hence the stride of w * 4.
    TSourceCopy(const TRasterSurface& s, const TRect& area) {
        Integer w = area.Width(), h = area.Height();
        Pixels.resize(std::size_t(w) * std::size_t(h));
        for (Integer y = 0; y < h; ++y)
            std::memcpy(&Pixels[std::size_t(y) * std::size_t(w)], s.View.Row(area.Top + y) + area.Left, std::size_t(w) * 4);
        Surface = {{Pixels.data(), w, h, w * 4}, s.Monochrome};
        Shift = {area.Left, area.Top};
    }
};

} // namespace

// The high four bits of the table are the results for P = 1, the low four those for P = 0; P
// matters when they differ. PATCOPY's 0xF0 compares 0xF with 0, SRCCOPY's 0xCC compares 0xC with
// 0xC.
bool Rop3UsesPattern(Byte rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
// Compares the entries for S = 1 (bits 2, 3, 6, 7) with those for S = 0 (bits 0, 1, 4, 5). For
// 0xCC that is 0x33 against 0, so S is used; for 0xF0 it is 0x30 against 0x30.
bool Rop3UsesSource(Byte rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
// Compares the odd entries (D = 1) with the even ones (D = 0). For 0xCC both sides are 0x44, so a
// plain copy never reads the destination.
bool Rop3UsesDest(Byte rop3) { return ((rop3 >> 1) & 0x55) != (rop3 & 0x55); }

bool PatBltPixels(const TBltContext& c, const TRect& rect, DWORD rop) {
    Byte r3 = Rop3Index(rop);
    if (Rop3UsesSource(r3)) return false;
    TRect area = DestArea(c, rect);
    if (area.IsEmpty()) return true;
    // A monochrome destination has to go through RunRop, because the brush colour must first be
    // turned into black or white by FromSolid.
    if (r3 == Rop3Index(PATCOPY) && !c.Brush.Pattern.Data && !c.Dest.Monochrome) { // the common fill, quickly
        for (Integer y = area.Top; y < area.Bottom; ++y) std::fill_n(c.Dest.View.Row(y) + area.Left, area.Width(), c.Brush.Color);
        return true;
    }
    // Operations that use S were refused above, so this lambda only fills the parameter and is
    // never called.
    RunRop(c, area, r3, [](Integer, Integer, std::uint32_t&) { return true; });
    return true;
}

bool BitBltPixels(const TBltContext& c, const TRect& dest, const TRasterSurface* source, TPoint sourceOrigin, DWORD rop) {
    Byte r3 = Rop3Index(rop);
    // Operations without a source are handed over before the source is looked at, so for them it
    // may be null.
    if (!Rop3UsesSource(r3)) return PatBltPixels(c, dest, rop);
    if (!source || !source->View.Data) return false;
    TRect area = DestArea(c, dest);
    // Only where the source has pixels.
    Integer dx = sourceOrigin.X - dest.Left, dy = sourceOrigin.Y - dest.Top;
    TRect srcBounds = ViewBounds(source->View);
    // The source bounds are moved into destination coordinates by subtracting dx and dy. A source
    // 20 wide, read from column 0 and drawn at 10, has dx = -10 and allows columns 10 to 30.
    area = Intersect(area, {srcBounds.Left - dx, srcBounds.Top - dy, srcBounds.Right - dx, srcBounds.Bottom - dy});
    if (area.IsEmpty()) return true;

    const TRasterSurface* src = source;
    const bool plainCopy = r3 == Rop3Index(SRCCOPY) && !c.Dest.Monochrome && !source->Monochrome;
    // Equal data pointers and strides mean that row y is the same memory in both views; only then
    // can the order of rows alone protect unread pixels. Views that overlap in another way go
    // through the copy below.
    if (plainCopy && source->View.Data == c.Dest.View.Data && source->View.StrideBytes == c.Dest.View.StrideBytes) {
        // Pixels moved within one surface (a scroll): rows go in the order
        // that reads each before it is overwritten, so no copy is needed.
        const auto row = [&](Integer y) {
            // With dy = 0 the two spans may overlap within one row, which memmove allows and
            // memcpy does not.
            std::memmove(c.Dest.View.Row(y) + area.Left, source->View.Row(y + dy) + area.Left + dx,
                         std::size_t(area.Width()) * 4);
        };
        // With dy = -1 row 5 reads row 4, so row 5 has to be written first; going downwards would
        // repeat the top row all the way down. With dy >= 0 the source rows lie at or below the
        // target, and going downwards is right.
        if (dy >= 0)
            for (Integer y = area.Top; y < area.Bottom; ++y) row(y);
        else
            for (Integer y = area.Bottom; y-- > area.Top;) row(y);
        return true;
    }
    std::unique_ptr<TSourceCopy> copy;
    if (Overlaps(source->View, c.Dest.View)) {
        copy = std::make_unique<TSourceCopy>(*source, TRect{area.Left + dx, area.Top + dy, area.Right + dx, area.Bottom + dy});
        src = &copy->Surface;
        // The offsets now lead into the copy. With area.Left = 10 and dx = 5 the copy starts at
        // source column 15 and dx becomes -10, so x = 10 reads its column 0.
        dx -= copy->Shift.X;
        dy -= copy->Shift.Y;
    }
    if (r3 == Rop3Index(SRCCOPY) && !c.Dest.Monochrome && !src->Monochrome) { // the common copy, quickly
        for (Integer y = area.Top; y < area.Bottom; ++y)
            std::memmove(c.Dest.View.Row(y) + area.Left, src->View.Row(y + dy) + area.Left + dx, std::size_t(area.Width()) * 4);
        return true;
    }
    TSpace space(c);
    RunRop(c, area, r3, [&](Integer x, Integer y, std::uint32_t& s) {
        s = space.FromSource(src->View.Row(y + dy)[x + dx], src->Monochrome);
        return true;
    });
    return true;
}

namespace {

// One axis of a stretch: for each destination pixel the source range
// [First, Last) it takes, relative to the source's normalised start.
struct TAxisMap {
    Integer DestStart = 0, DestLen = 0;
    Integer SrcStart = 0, SrcLen = 0;
    // Indexed by the destination pixel minus DestStart, and already mirrored where the picture is.
    std::vector<Integer> First, Last;
};

// A negative extent runs back from pos and includes it: pos 10 with ext -4 gives start 7 and len
// 4, the pixels 7 to 10.
void Normalise(Integer pos, Integer ext, Integer& start, Integer& len, bool& negative) {
    negative = ext < 0;
    start = negative ? pos + ext + 1 : pos;
    len = negative ? -ext : ext;
}

TAxisMap MapAxis(Integer pd, Integer ed, Integer ps, Integer es, bool box) {
    TAxisMap m;
    bool negD, negS;
    Normalise(pd, ed, m.DestStart, m.DestLen, negD);
    Normalise(ps, es, m.SrcStart, m.SrcLen, negS);
    bool mirror = negD != negS;
    // 64-bit lengths keep the products below from overflowing for large extents.
    Int64 W = m.DestLen, S = m.SrcLen;
    m.First.resize(std::size_t(W));
    m.Last.resize(std::size_t(W));
    for (Int64 i = 0; i < W; ++i) {
        Int64 a, b;
        if (box && S > W) {
            // The start rounds down and the end rounds up, so no source pixel is dropped.
            // Shrinking 5 to 2 gives [0, 3) and [2, 5); the middle pixel counts in both.
            a = i * S / W;
            b = ((i + 1) * S + W - 1) / W;
        } else {
            // Takes the source pixel under the centre of the destination pixel. Enlarging 2 to 4
            // gives 0, 0, 1, 1.
            a = ((2 * i + 1) * S) / (2 * W);
            b = a + 1;
        }
        // Reflects the half-open range, so the ends change places: with S = 5, [0, 3) becomes [2,
        // 5). The pair is built before the assignment, so both parts use the old a and b.
        if (mirror) std::tie(a, b) = std::pair(S - b, S - a);
        m.First[std::size_t(i)] = Integer(a);
        m.Last[std::size_t(i)] = Integer(b);
    }
    return m;
}

// Needs at least one value. COLORONCOLOR always arrives with a single pixel and leaves at the
// first line, so the averaging at the end serves HALFTONE alone.
std::uint32_t CombineBox(const std::vector<std::uint32_t>& values, Integer mode) {
    if (values.size() == 1) return values[0];
    if (mode == BLACKONWHITE) {
        std::uint32_t r = ~0u;
        for (std::uint32_t v : values) r &= v;
        return r;
    }
    if (mode == WHITEONBLACK) {
        std::uint32_t r = 0;
        for (std::uint32_t v : values) r |= v;
        return r;
    }
    // Averages each channel, alpha included; adding n / 2 rounds to nearest, so 10 and 11 give (21
    // + 1) / 2 = 11.
    std::uint64_t sum[4] = {};
    for (std::uint32_t v : values)
        for (int ch = 0; ch < 4; ++ch) sum[ch] += (v >> (8 * ch)) & 0xFF;
    std::uint32_t r = 0, n = std::uint32_t(values.size());
    for (int ch = 0; ch < 4; ++ch) r |= std::uint32_t((sum[ch] + n / 2) / n) << (8 * ch);
    return r;
}

} // namespace

bool StretchBltPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface* source,
                      Integer xs, Integer ys, Integer ws, Integer hs, DWORD rop, Integer stretchMode) {
    Byte r3 = Rop3Index(rop);
    if (stretchMode < BLACKONWHITE || stretchMode > HALFTONE) return false;
    if (!Rop3UsesSource(r3)) {
        TRect r;
        bool neg;
        // Normalise puts the lengths into Right and Bottom; adding Left and Top afterwards makes
        // them edges.
        Normalise(xd, wd, r.Left, r.Right, neg);
        Normalise(yd, hd, r.Top, r.Bottom, neg);
        r.Right += r.Left;
        r.Bottom += r.Top;
        return PatBltPixels(c, r, rop);
    }
    if (!source || !source->View.Data || ws == 0 || hs == 0) return false;
    if (wd == 0 || hd == 0) return true;
    // Box filtering is for colour; monochrome pictures shrink by nearest
    // pixel unless ANDed or ORed.
    bool box = stretchMode != COLORONCOLOR && !(stretchMode == HALFTONE && (source->Monochrome || c.Dest.Monochrome));
    // The axes are mapped separately, so a picture can be box-filtered in width while its height
    // is enlarged by nearest pixel.
    TAxisMap mx = MapAxis(xd, wd, xs, ws, box), my = MapAxis(yd, hd, ys, hs, box);
    TRect area = DestArea(c, {mx.DestStart, my.DestStart, mx.DestStart + mx.DestLen, my.DestStart + my.DestLen});
    if (area.IsEmpty()) return true;

    // Source pixels are read in absolute source coordinates, clamped to the view.
    TRect srcRect = Intersect({mx.SrcStart, my.SrcStart, mx.SrcStart + mx.SrcLen, my.SrcStart + my.SrcLen}, ViewBounds(source->View));
    if (srcRect.IsEmpty()) return true;
    const TRasterSurface* src = source;
    TPoint shift{0, 0};
    std::unique_ptr<TSourceCopy> copy;
    if (Overlaps(source->View, c.Dest.View)) {
        copy = std::make_unique<TSourceCopy>(*source, srcRect);
        src = &copy->Surface;
        shift = copy->Shift;
    }
    TSpace space(c);
    // Kept outside the lambda so that its memory is reused from pixel to pixel.
    std::vector<std::uint32_t> values;
    RunRop(c, area, r3, [&](Integer x, Integer y, std::uint32_t& s) {
        // The index counts from the unclipped start, so clipping cuts the picture without shifting
        // or rescaling it.
        std::size_t i = std::size_t(x - mx.DestStart), j = std::size_t(y - my.DestStart);
        Integer x0 = std::max(mx.SrcStart + mx.First[i], srcRect.Left), x1 = std::min(mx.SrcStart + mx.Last[i], srcRect.Right);
        Integer y0 = std::max(my.SrcStart + my.First[j], srcRect.Top), y1 = std::min(my.SrcStart + my.Last[j], srcRect.Bottom);
        // The whole box lies outside the source, so the destination pixel stays as it is.
        if (x0 >= x1 || y0 >= y1) return false;
        values.clear();
        for (Integer sy = y0; sy < y1; ++sy) {
            const std::uint32_t* row = src->View.Row(sy - shift.Y);
            // Pixels are converted before they are combined, so the AND, OR or average works on
            // destination values, such as the text and background colours of a monochrome source.
            for (Integer sx = x0; sx < x1; ++sx) values.push_back(space.FromSource(row[sx - shift.X], src->Monochrome));
        }
        s = CombineBox(values, stretchMode);
        return true;
    });
    return true;
}

namespace {

// Nearest-pixel mapping for AlphaBlend and TransparentBlt, which take no
// negative extents and need the whole source rectangle inside the source.
bool SimpleStretchArgs(const TBltContext& c, Integer wd, Integer hd, const TRasterSurface& source, Integer xs, Integer ys,
                       Integer ws, Integer hs) {
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0 || !source.View.Data || !c.Dest.View.Data) return false;
    // The sums are made in 64 bits so that a large offset plus extent cannot wrap round and pass
    // the test.
    return xs >= 0 && ys >= 0 && Int64(xs) + ws <= source.View.Width && Int64(ys) + hs <= source.View.Height;
}

template <class Pixel>
void ForEachMapped(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface& source, Integer xs,
                   Integer ys, Integer ws, Integer hs, Pixel&& pixel) {
    // Leaves before the divisions by wd and hd below; to the callers an empty stretch is a
    // success.
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return;
    TRect area = DestArea(c, {xd, yd, xd + wd, yd + hd});
    if (area.IsEmpty()) return;
    const TRasterSurface* src = &source;
    TPoint shift{0, 0};
    std::unique_ptr<TSourceCopy> copy;
    if (Overlaps(source.View, c.Dest.View)) {
        copy = std::make_unique<TSourceCopy>(source, TRect{xs, ys, xs + ws, ys + hs});
        src = &copy->Surface;
        shift = copy->Shift;
    }
    for (Integer y = area.Top; y < area.Bottom; ++y) {
        // Measured from yd, not from the clipped area.Top, so clipping doesn't move the picture.
        // The quotient stays below hs, which keeps sy inside the source rectangle.
        Integer sy = ys + Integer(((2 * Int64(y - yd) + 1) * hs) / (2 * Int64(hd)));
        const std::uint32_t* srow = src->View.Row(sy - shift.Y);
        std::uint32_t* drow = c.Dest.View.Row(y);
        for (Integer x = area.Left; x < area.Right; ++x) {
            Integer sx = xs + Integer(((2 * Int64(x - xd) + 1) * ws) / (2 * Int64(wd)));
            pixel(drow[x], srow[sx - shift.X], src->Monochrome);
        }
    }
}

std::uint32_t Channel(std::uint32_t px, int ch) { return (px >> (8 * ch)) & 0xFF; }
// v * a / 255 rounded to nearest, for values up to 255. An alpha of 255 returns v unchanged and 0
// returns 0.
std::uint32_t Scale255(std::uint32_t v, std::uint32_t a) { return (v * a + 127) / 255; }

} // namespace

bool AlphaBlendPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface& source,
                      Integer xs, Integer ys, Integer ws, Integer hs, BLENDFUNCTION blend) {
    if (blend.BlendOp != AC_SRC_OVER || c.Dest.Monochrome || source.Monochrome) return false;
    if (!SimpleStretchArgs(c, wd, hd, source, xs, ys, ws, hs)) return false;
    const std::uint32_t sca = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    ForEachMapped(c, xd, yd, wd, hd, source, xs, ys, ws, hs, [&](std::uint32_t& d, std::uint32_t s, bool) {
        std::uint32_t out = 0;
        if (perPixel) {
            // The pixel's alpha scaled by the constant one: 128 with a constant of 128 gives 64,
            // and the destination is then weighted by 255 - 64 = 191.
            std::uint32_t sa = Scale255(Channel(s, 3), sca);
            for (int ch = 0; ch < 4; ++ch) {
                std::uint32_t v = Scale255(Channel(s, ch), sca) + Scale255(Channel(d, ch), 255 - sa);
                // A colour larger than its alpha can push the sum past 255, which would spill into
                // the next channel without the clamp.
                out |= std::min(v, 255u) << (8 * ch);
            }
        } else {
            // The weights add up to 255, so no clamp is needed. Source 200 over 100 with a
            // constant of 128 gives (25600 + 12700 + 127) / 255 = 150.
            for (int ch = 0; ch < 4; ++ch)
                out |= ((Channel(s, ch) * sca + Channel(d, ch) * (255 - sca) + 127) / 255) << (8 * ch);
        }
        d = out;
    });
    return true;
}

bool TransparentBltPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface& source,
                          Integer xs, Integer ys, Integer ws, Integer hs, std::uint32_t transparent) {
    if (!SimpleStretchArgs(c, wd, hd, source, xs, ys, ws, hs)) return false;
    TSpace space(c);
    ForEachMapped(c, xd, yd, wd, hd, source, xs, ys, ws, hs, [&](std::uint32_t& d, std::uint32_t s, bool mono) {
        // Compares the raw source pixel, before any conversion to the destination's kind, and
        // ignores alpha.
        if (Rgb(s) == Rgb(transparent)) return;
        d = space.ToDest(space.FromSource(s, mono));
    });
    return true;
}

bool GradientFillPixels(const TBltContext& c, const TRIVERTEX* vertices, std::uint32_t vertexCount, const GRADIENT_RECT* rects,
                        std::uint32_t rectCount, std::uint32_t mode) {
    if ((mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) || c.Dest.Monochrome) return false;
    if ((!vertices && vertexCount) || (!rects && rectCount)) return false;
    // All indexes are checked before the first pixel is written, so a bad one late in the list
    // leaves the surface unchanged.
    for (std::uint32_t k = 0; k < rectCount; ++k)
        if (rects[k].UpperLeft >= vertexCount || rects[k].LowerRight >= vertexCount) return false;
    const bool horizontal = mode == GRADIENT_FILL_RECT_H;
    for (std::uint32_t k = 0; k < rectCount; ++k) {
        TRIVERTEX a = vertices[rects[k].UpperLeft], b = vertices[rects[k].LowerRight];
        TRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        TRect area = DestArea(c, r);
        if (area.IsEmpty()) continue;
        // The vertex at the start of the gradient's axis.
        if (horizontal ? a.x > b.x : a.y > b.y) std::swap(a, b);
        // Ordered from the lowest byte of a pixel upwards, so that index ch matches the shift of 8
        // * ch below.
        const Int64 from[4] = {a.Blue, a.Green, a.Red, a.Alpha}, to[4] = {b.Blue, b.Green, b.Red, b.Alpha};
        const Int64 span = horizontal ? r.Width() : r.Height();
        auto colourAt = [&](Integer pos) {
            Int64 t = pos - (horizontal ? r.Left : r.Top);
            std::uint32_t px = 0;
            // Interpolates the 16-bit values and keeps the high byte. From 0 to 0xFF00 over 4
            // pixels, t = 2 gives 32640 >> 8 = 127. The area is non-empty, so span is above zero,
            // and t stays below it.
            for (int ch = 0; ch < 4; ++ch) px |= std::uint32_t((from[ch] + (to[ch] - from[ch]) * t / span) >> 8) << (8 * ch);
            return px;
        };
        for (Integer y = area.Top; y < area.Bottom; ++y) {
            std::uint32_t* row = c.Dest.View.Row(y);
            if (horizontal) {
                for (Integer x = area.Left; x < area.Right; ++x) row[x] = colourAt(x);
            } else {
                std::fill_n(row + area.Left, area.Width(), colourAt(y));
            }
        }
    }
    return true;
}

// Works in place and must run once per image, since a second pass would darken translucent pixels
// again. 0x80FF0000 becomes 0x80800000; a pixel with alpha 0 loses its colour.
void PremultiplyAlpha(const TPixelView& pixels) {
    for (Integer y = 0; y < pixels.Height; ++y) {
        std::uint32_t* row = pixels.Row(y);
        for (Integer x = 0; x < pixels.Width; ++x) {
            std::uint32_t px = row[x], a = px >> 24;
            if (a == 255) continue;
            row[x] = (a << 24) | Scale255(Channel(px, 2), a) << 16 | Scale255(Channel(px, 1), a) << 8 | Scale255(Channel(px, 0), a);
        }
    }
}

} // namespace velmora
