// Blits: PatBlt, BitBlt, StretchBlt, TransparentBlt.
//
// Raster operations that do not involve the source reduce to a ROP2 code and
// go through the painter; copies from a source map each destination pixel
// centre back into the source rectangle (which also mirrors and stretches),
// converting between monochrome and colour as the platform does.
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rectlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

using namespace gdi;

namespace {

Byte RopCode(DWORD rop) { return Byte((rop >> 16) & 0xFF); }

// Bit of the ternary code for pattern, source and destination bits.
bool RopBit(Byte code, int p, int s, int d) { return (code >> ((p << 2) | (s << 1) | d)) & 1; }

bool UsesSource(Byte code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool UsesPattern(Byte code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// A code without the source as the equivalent ROP2 code.
Integer Rop3ToRop2(Byte code) {
    Integer bits = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            if (RopBit(code, p, 0, d)) bits |= 1 << ((p << 1) | d);
    return bits + 1;
}

TRect BlitRect(Integer x, Integer y, Integer w, Integer h) {
    return {std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
}

void TraceBlt(TDC& dc, TCanvasTraceKind kind, const TRect& logical, DWORD rop) {
    TCanvasTrace* t = ActiveTrace(dc);
    if (!t) return;
    TCanvasTraceEntry e;
    e.Kind = kind;
    e.Rect = logical;
    e.DeviceRect = ToDeviceRect(dc, logical);
    e.Rop = rop;
    bool visible = false;
    for (const TRect& c : dc.ClipRects())
        if (!RectIntersection(c, e.DeviceRect).IsEmpty()) visible = true;
    e.Visible = visible;
    t->Add(std::move(e));
}

BOOL PatBltImpl(TDC& dc, const TRect& logical, Byte code) {
    TRect d = ToDeviceRect(dc, logical);
    TPaintSource src;
    if (UsesPattern(code)) {
        if (!BrushSource(dc, nullptr, src)) return 1; // a null brush paints nothing
    } else {
        SolidSource(0, src);
    }
    TPainter p(dc);
    p.Rect(d, src, Rop3ToRop2(code));
    return 1;
}

// Device x of a logical edge (right-to-left layout flips edges, keeping
// rectangles whole).
double EdgeX(const TDC& dc, Integer x) {
    TPoint d = ToDeviceNoLayout(dc, {x, 0});
    return (dc.St.Layout & LAYOUT_RTL) ? dc.Width() - d.X : d.X;
}

double EdgeY(const TDC& dc, Integer y) { return ToDeviceNoLayout(dc, {0, y}).Y; }

struct TBlitParams {
    Integer X, Y, W, H;         // destination, logical
    Integer XS, YS, WS, HS;     // source, logical
    Byte Code;                  // SRCCOPY or NOTSRCCOPY
    bool Keyed = false;
    COLORREF Key = 0;
};

BOOL CopyBlit(TDC& dest, TDC& src, const TBlitParams& b) {
    double dx0 = EdgeX(dest, b.X), dx1 = EdgeX(dest, b.X + b.W);
    double dy0 = EdgeY(dest, b.Y), dy1 = EdgeY(dest, b.Y + b.H);
    double sx0 = EdgeX(src, b.XS), sx1 = EdgeX(src, b.XS + b.WS);
    double sy0 = EdgeY(src, b.YS), sy1 = EdgeY(src, b.YS + b.HS);
    // A right-to-left DC that preserves bitmap orientation does not flip blits.
    if ((dest.St.Layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)) ==
        (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED))
        std::swap(dx0, dx1);
    if (dx0 == dx1 || dy0 == dy1 || sx0 == sx1 || sy0 == sy1) return 1;
    TRect d{Integer(std::lround(std::min(dx0, dx1))), Integer(std::lround(std::min(dy0, dy1))),
            Integer(std::lround(std::max(dx0, dx1))), Integer(std::lround(std::max(dy0, dy1)))};

    TSurface* ss = src.Surface();
    if (!ss || !dest.Surface()) return 0;
    // Source pixels that exist: the source DC's extent on its surface.
    TRect srcValid = RectIntersection({0, 0, src.Width(), src.Height()},
                                      {-src.Origin.X, -src.Origin.Y, ss->Width() - src.Origin.X,
                                       ss->Height() - src.Origin.Y});

    // Each destination column and row maps its pixel centre into the source.
    std::vector<Integer> mapX(std::size_t(std::max(d.Width(), 0))), mapY(std::size_t(std::max(d.Height(), 0)));
    for (Integer i = 0; i < d.Width(); ++i) {
        double f = (d.Left + i + 0.5 - dx0) / (dx1 - dx0);
        mapX[std::size_t(i)] = Integer(std::floor(sx0 + f * (sx1 - sx0)));
    }
    for (Integer i = 0; i < d.Height(); ++i) {
        double f = (d.Top + i + 0.5 - dy0) / (dy1 - dy0);
        mapY[std::size_t(i)] = Integer(std::floor(sy0 + f * (sy1 - sy0)));
    }

    bool srcMono = src.Mono(), destMono = dest.Mono();
    std::uint32_t fore = ColorToPixelFor(dest, dest.St.TextColor), back = ColorToPixelFor(dest, dest.St.BkColor);
    std::uint32_t srcBk = ColorRefToPixel(src.St.BkColor) & 0xFFFFFF;
    auto convert = [&](std::uint32_t s) -> std::uint32_t {
        if (srcMono && !destMono) return (s & 0xFFFFFF) ? back : fore;
        if (!srcMono && destMono) return (s & 0xFFFFFF) == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
        return s | 0xFF000000u;
    };

    // A blit within one surface (scrolling) must read what was there before
    // it started: the source rows it needs are copied out first.
    TPixelView sv = src.View();
    std::vector<std::uint32_t> copy;
    Integer copyTop = 0;
    if (ss == dest.Surface() && !mapY.empty()) {
        Integer lo = std::max(*std::min_element(mapY.begin(), mapY.end()) + src.Origin.Y, 0);
        Integer hi = std::min(*std::max_element(mapY.begin(), mapY.end()) + src.Origin.Y + 1, sv.Height);
        if (lo < hi) {
            copy.resize(std::size_t(hi - lo) * std::size_t(sv.Width));
            for (Integer r = lo; r < hi; ++r)
                std::memcpy(copy.data() + std::size_t(r - lo) * sv.Width, sv.Row(r), std::size_t(sv.Width) * 4);
            copyTop = lo;
        }
    }
    auto sourceRow = [&](Integer r) -> const std::uint32_t* {
        return copy.empty() ? sv.Row(r) : copy.data() + std::size_t(r - copyTop) * std::size_t(sv.Width);
    };
    std::vector<std::uint32_t> line(mapX.size());
    TPainter p(dest);
    std::vector<TRect> clips = p.Clip();
    for (Integer row = 0; row < d.Height(); ++row) {
        Integer y = d.Top + row, syy = mapY[std::size_t(row)];
        bool rowVisible = false;
        for (const TRect& c : clips)
            if (y >= c.Top && y < c.Bottom) rowVisible = true;
        if (!rowVisible || syy < srcValid.Top || syy >= srcValid.Bottom) continue;
        const std::uint32_t* srow = sourceRow(syy + src.Origin.Y);
        for (std::size_t i = 0; i < mapX.size(); ++i) {
            Integer sxx = mapX[i];
            line[i] = (sxx >= srcValid.Left && sxx < srcValid.Right) ? srow[sxx + src.Origin.X] : 0u;
        }
        for (const TRect& c : clips) {
            if (y < c.Top || y >= c.Bottom) continue;
            Integer a = std::max(d.Left, c.Left), e = std::min(d.Right, c.Right);
            for (Integer x = a; x < e; ++x) {
                std::size_t i = std::size_t(x - d.Left);
                Integer sxx = mapX[i];
                if (sxx < srcValid.Left || sxx >= srcValid.Right) continue;
                std::uint32_t s = line[i];
                if (b.Keyed && PixelToColorRef(s) == (b.Key & 0xFFFFFF)) continue;
                std::uint32_t v = convert(s);
                if (b.Code == RopCode(NOTSRCCOPY)) v = (~v & 0xFFFFFF) | 0xFF000000u;
                p.At(x, y) = v;
            }
        }
    }
    return 1;
}

BOOL Blit(HDC hdest, Integer x, Integer y, Integer w, Integer h, HDC hsrc, Integer xs, Integer ys, Integer ws,
          Integer hs, DWORD rop) {
    TDC* dest = FindDC(hdest);
    if (!dest) return 0;
    Byte code = RopCode(rop);
    if (!UsesSource(code)) {
        TraceBlt(*dest, ctPatBlt, BlitRect(x, y, w, h), rop);
        return PatBltImpl(*dest, BlitRect(x, y, w, h), code);
    }
    TDC* src = FindDC(hsrc);
    if (!src) return 0;
    // Copies and inverted copies; other codes combining the source wait for
    // the general raster-operation evaluator.
    if (code != RopCode(SRCCOPY) && code != RopCode(NOTSRCCOPY)) return 0;
    TraceBlt(*dest, ctBlt, BlitRect(x, y, w, h), rop);
    return CopyBlit(*dest, *src, {x, y, w, h, xs, ys, ws, hs, code});
}

} // namespace

BOOL PatBlt(HDC h, Integer x, Integer y, Integer width, Integer height, DWORD rop) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    Byte code = RopCode(rop);
    if (UsesSource(code)) return 0;
    TraceBlt(*dc, ctPatBlt, BlitRect(x, y, width, height), rop);
    return PatBltImpl(*dc, BlitRect(x, y, width, height), code);
}

BOOL BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc, Integer ySrc,
            DWORD rop) {
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc,
                Integer ySrc, Integer widthSrc, Integer heightSrc, DWORD rop) {
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop);
}

BOOL TransparentBlt(HDC hdest, Integer x, Integer y, Integer width, Integer height, HDC hsrc, Integer xSrc,
                    Integer ySrc, Integer widthSrc, Integer heightSrc, UINT transparent) {
    TDC* dest = FindDC(hdest);
    TDC* src = FindDC(hsrc);
    if (!dest || !src || width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0) return 0;
    TraceBlt(*dest, ctBlt, BlitRect(x, y, width, height), SRCCOPY);
    TBlitParams b{x, y, width, height, xSrc, ySrc, widthSrc, heightSrc, RopCode(SRCCOPY)};
    b.Keyed = true;
    b.Key = transparent;
    return CopyBlit(*dest, *src, b);
}

} // namespace velmora
