// Blits: PatBlt, BitBlt, StretchBlt, TransparentBlt, AlphaBlend, GradientFill.
//
// This layer turns handles, mappings and clips into surface rectangles; the
// pixels are the raster-operation evaluator's (rop.h), called once per clip
// rectangle. Operations without a source reduce to a ROP2 code and go
// through the painter, which knows every brush.
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rectlist.h"
#include "platform/graphics/rop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

using namespace gdi;

namespace {

// A ternary code without the source as the equivalent ROP2 code.
Integer Rop3ToRop2(Byte code) {
    Integer bits = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            if ((code >> ((p << 2) | d)) & 1) bits |= 1 << ((p << 1) | d);
    return bits + 1;
}

// A blit's rectangle with negative extents as the platform reads them: a
// negative width covers the columns from x + w + 1 to x.
TRect ExtentRect(Integer x, Integer y, Integer w, Integer h) {
    TRect r{x, y, x + w, y + h};
    if (w < 0) r = {x + w + 1, r.Top, x + 1, r.Bottom};
    if (h < 0) r = {r.Left, y + h + 1, r.Right, y + 1};
    return r;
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
    if (Rop3UsesPattern(code)) {
        if (!BrushSource(dc, nullptr, src)) return 1; // a null brush paints nothing
    } else {
        SolidSource(0, src);
    }
    TPainter p(dc);
    p.Rect(d, src, Rop3ToRop2(code));
    return 1;
}

// Where a logical blit rectangle lands in surface pixels, and whether the
// mapping turns it over along each axis.
struct TPlaced {
    TRect Rect; // surface coordinates
    bool FlipX = false;
    bool FlipY = false;
};

TPlaced Place(const TDC& dc, const TRect& logical, bool flipX, bool flipY, bool forSource) {
    TPlaced p;
    TRect d = ToDeviceRect(dc, logical);
    p.Rect = RectOffset(d, dc.Origin.X, dc.Origin.Y);
    p.FlipX = flipX != (ScaleX(dc) < 0);
    p.FlipY = flipY != (ScaleY(dc) < 0);
    // A right-to-left DC that preserves bitmap orientation does not turn
    // the pictures drawn on it.
    if (!forSource && (dc.St.Layout & LAYOUT_RTL) && (dc.St.Layout & LAYOUT_BITMAPORIENTATIONPRESERVED))
        p.FlipX = !p.FlipX;
    return p;
}

// The evaluator's arguments for one axis of a placed rectangle.
void Axis(Integer start, Integer len, bool flip, Integer& pos, Integer& ext) {
    pos = flip ? start + len - 1 : start;
    ext = flip ? -len : len;
}

TRasterSurface RasterOf(TDC& dc) { return {dc.View(), dc.Mono()}; }

// The DC's brush in the evaluator's terms. Hatch gaps show the background
// colour there.
TRopBrush RopBrushOf(TDC& dc, TPaintSource& keep) {
    TRopBrush b;
    if (!BrushSource(dc, nullptr, keep)) return b;
    b.Origin = {dc.St.BrushOrg.X + dc.Origin.X, dc.St.BrushOrg.Y + dc.Origin.Y};
    if (!keep.Patterned) {
        b.Color = keep.Pixel;
        return b;
    }
    b.Pattern = {const_cast<std::uint32_t*>(keep.Pattern), keep.PatternWidth, keep.PatternHeight, keep.PatternWidth * 4};
    return b;
}

TBltContext ContextFor(TDC& dest, TDC* src, TPaintSource& brushKeep) {
    TBltContext c(RasterOf(dest));
    c.Brush = RopBrushOf(dest, brushKeep);
    c.TextColor = ColorRefToPixel(dest.St.TextColor);
    // A colour picture going monochrome turns its background colour white.
    c.BkColor = ColorRefToPixel(dest.Mono() && src ? src->St.BkColor : dest.St.BkColor);
    return c;
}

// A copy of part of a surface, taken before a blit that reads the surface it
// writes in more than one clip rectangle.
struct TSnapshot {
    std::vector<std::uint32_t> Pixels;
    TRasterSurface Surface;
    TPoint Shift;
};

bool Snapshot(const TRasterSurface& s, const TRect& area, TSnapshot& out) {
    TRect a = RectIntersection(area, {0, 0, s.View.Width, s.View.Height});
    if (a.IsEmpty()) return false;
    out.Pixels.resize(std::size_t(a.Width()) * std::size_t(a.Height()));
    for (Integer y = 0; y < a.Height(); ++y)
        std::memcpy(&out.Pixels[std::size_t(y) * a.Width()], s.View.Row(a.Top + y) + a.Left, std::size_t(a.Width()) * 4);
    out.Surface = {{out.Pixels.data(), a.Width(), a.Height(), a.Width() * 4}, s.Monochrome};
    out.Shift = a.TopLeft();
    return true;
}

BOOL SourceBlit(TDC& dest, TDC& src, Integer x, Integer y, Integer w, Integer h, Integer xs, Integer ys, Integer ws,
                Integer hs, DWORD rop) {
    if (!dest.Surface() || !src.Surface()) return 0;
    TRect dl = ExtentRect(x, y, w, h), sl = ExtentRect(xs, ys, ws, hs);
    TPlaced d = Place(dest, dl, w < 0, h < 0, false), s = Place(src, sl, ws < 0, hs < 0, true);
    if (d.Rect.IsEmpty() || s.Rect.IsEmpty()) return 1;

    TPaintSource brushKeep;
    TBltContext c = ContextFor(dest, &src, brushKeep);
    TRasterSurface source = RasterOf(src);
    const std::vector<TRect>& clips = dest.ClipRects();
    TSnapshot snap;
    TPoint shift{0, 0};
    if (clips.size() > 1 && src.Surface() == dest.Surface() && Snapshot(source, s.Rect, snap)) {
        source = snap.Surface;
        shift = snap.Shift;
    }
    bool plain = d.Rect.Width() == s.Rect.Width() && d.Rect.Height() == s.Rect.Height() && d.FlipX == s.FlipX &&
                 d.FlipY == s.FlipY;
    Integer xd, wd, yd, hd, xsrc, wsrc, ysrc, hsrc;
    Axis(d.Rect.Left, d.Rect.Width(), d.FlipX, xd, wd);
    Axis(d.Rect.Top, d.Rect.Height(), d.FlipY, yd, hd);
    Axis(s.Rect.Left - shift.X, s.Rect.Width(), s.FlipX, xsrc, wsrc);
    Axis(s.Rect.Top - shift.Y, s.Rect.Height(), s.FlipY, ysrc, hsrc);
    bool ok = true;
    for (const TRect& clip : clips) {
        c.Clip = RectOffset(clip, dest.Origin.X, dest.Origin.Y);
        if (plain)
            ok &= BitBltPixels(c, d.Rect, &source, {s.Rect.Left - shift.X, s.Rect.Top - shift.Y}, rop);
        else
            ok &= StretchBltPixels(c, xd, yd, wd, hd, &source, xsrc, ysrc, wsrc, hsrc, rop, dest.St.StretchMode);
    }
    dest.Changed();
    return ok ? 1 : 0;
}

BOOL Blit(HDC hdest, Integer x, Integer y, Integer w, Integer h, HDC hsrc, Integer xs, Integer ys, Integer ws,
          Integer hs, DWORD rop) {
    TDC* dest = FindDC(hdest);
    if (!dest || dest->Device) return 0; // devices take no blits (device.h)
    Byte code = Rop3Index(rop);
    if (!Rop3UsesSource(code)) {
        TraceBlt(*dest, ctPatBlt, ExtentRect(x, y, w, h), rop);
        return PatBltImpl(*dest, ExtentRect(x, y, w, h), code);
    }
    TDC* src = FindDC(hsrc);
    if (!src) return 0;
    TraceBlt(*dest, ctBlt, ExtentRect(x, y, w, h), rop);
    return SourceBlit(*dest, *src, x, y, w, h, xs, ys, ws, hs, rop);
}

// AlphaBlend and TransparentBlt take plain rectangles: no negative extents,
// the source inside its DC.
template <class Op>
BOOL SimpleBlit(HDC hdest, Integer x, Integer y, Integer w, Integer h, HDC hsrc, Integer xs, Integer ys, Integer ws,
                Integer hs, Op&& op) {
    TDC* dest = FindDC(hdest);
    TDC* src = FindDC(hsrc);
    if (!dest || !src || w < 0 || h < 0 || ws < 0 || hs < 0) return 0;
    if (!dest->Surface() || !src->Surface()) return 0;
    TraceBlt(*dest, ctBlt, {x, y, x + w, y + h}, SRCCOPY);
    TRect d = RectOffset(ToDeviceRect(*dest, {x, y, x + w, y + h}), dest->Origin.X, dest->Origin.Y);
    TRect s = RectOffset(ToDeviceRect(*src, {xs, ys, xs + ws, ys + hs}), src->Origin.X, src->Origin.Y);
    TPaintSource brushKeep;
    TBltContext c = ContextFor(*dest, src, brushKeep);
    TRasterSurface source = RasterOf(*src);
    bool ok = true;
    for (const TRect& clip : dest->ClipRects()) {
        c.Clip = RectOffset(clip, dest->Origin.X, dest->Origin.Y);
        ok &= op(c, d, source, s);
    }
    dest->Changed();
    return ok ? 1 : 0;
}

} // namespace

BOOL PatBlt(HDC h, Integer x, Integer y, Integer width, Integer height, DWORD rop) {
    TDC* dc = FindDC(h);
    if (!dc || dc->Device) return 0;
    Byte code = Rop3Index(rop);
    if (Rop3UsesSource(code)) return 0;
    TraceBlt(*dc, ctPatBlt, ExtentRect(x, y, width, height), rop);
    return PatBltImpl(*dc, ExtentRect(x, y, width, height), code);
}

BOOL BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc, Integer ySrc,
            DWORD rop) {
    if (width < 0 || height < 0) return 0;
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc,
                Integer ySrc, Integer widthSrc, Integer heightSrc, DWORD rop) {
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop);
}

BOOL TransparentBlt(HDC hdest, Integer x, Integer y, Integer width, Integer height, HDC hsrc, Integer xSrc,
                    Integer ySrc, Integer widthSrc, Integer heightSrc, UINT transparent) {
    return SimpleBlit(hdest, x, y, width, height, hsrc, xSrc, ySrc, widthSrc, heightSrc,
                      [&](const TBltContext& c, const TRect& d, const TRasterSurface& s, const TRect& sr) {
                          return TransparentBltPixels(c, d.Left, d.Top, d.Width(), d.Height(), s, sr.Left, sr.Top,
                                                      sr.Width(), sr.Height(), ColorRefToPixel(transparent));
                      });
}

BOOL AlphaBlend(HDC hdest, Integer x, Integer y, Integer width, Integer height, HDC hsrc, Integer xSrc, Integer ySrc,
                Integer widthSrc, Integer heightSrc, BLENDFUNCTION blend) {
    return SimpleBlit(hdest, x, y, width, height, hsrc, xSrc, ySrc, widthSrc, heightSrc,
                      [&](const TBltContext& c, const TRect& d, const TRasterSurface& s, const TRect& sr) {
                          return AlphaBlendPixels(c, d.Left, d.Top, d.Width(), d.Height(), s, sr.Left, sr.Top,
                                                  sr.Width(), sr.Height(), blend);
                      });
}

BOOL GradientFill(HDC h, const TRIVERTEX* vertices, UINT vertexCount, const void* mesh, UINT meshCount, UINT mode) {
    TDC* dc = FindDC(h);
    if (!dc || !vertices || !mesh || !dc->Surface()) return 0;
    // Vertices are logical; the evaluator wants surface pixels.
    std::vector<TRIVERTEX> placed(vertices, vertices + vertexCount);
    for (TRIVERTEX& v : placed) {
        TPoint p = ToDevice(*dc, {v.x, v.y});
        v.x = p.X + dc->Origin.X;
        v.y = p.Y + dc->Origin.Y;
    }
    TPaintSource brushKeep;
    TBltContext c = ContextFor(*dc, nullptr, brushKeep);
    bool ok = true;
    for (const TRect& clip : dc->ClipRects()) {
        c.Clip = RectOffset(clip, dc->Origin.X, dc->Origin.Y);
        ok &= GradientFillPixels(c, placed.data(), vertexCount, static_cast<const GRADIENT_RECT*>(mesh), meshCount, mode);
    }
    dc->Changed();
    return ok ? 1 : 0;
}

} // namespace velmora
