// Drawing on device contexts: pixel painting with ROP2 codes and brushes,
// lines, shapes, rectangles and pixels.
//
// Everything ends up as spans painted through TPainter, which applies the
// clip. Straight 1-pixel lines are stepped pixel by pixel (so dashes and XOR
// work per pixel and each pixel is touched once); curved shapes and wide
// pens are rasterised into a coverage mask by the leaf library without
// antialiasing, and the mask is painted like any span.
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rectlist.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

using namespace gdi;

namespace gdi {

// Strips the top byte first, so only the red, green and blue channels decide the result. On a mono
// DC the colour collapses to opaque white or black: RGB(128, 128, 128) sums to 384 and turns
// white, RGB(255, 127, 0) sums to 382 and turns black.
std::uint32_t ColorToPixelFor(const TDC& dc, COLORREF color) {
    color &= 0xFFFFFF;
    if (dc.Mono()) {
        // White when the mean channel is 128 or more, as blits decide it.
        Integer sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
        return sum >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return ColorRefToPixel(color);
}

// Combines the pen pixel p with the destination pixel d bit by bit. An unlisted code behaves as
// R2_COPYPEN.
std::uint32_t ApplyRop2(Integer rop2, std::uint32_t p, std::uint32_t d) {
    std::uint32_t r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_WHITE: r = 0xFFFFFFFFu; break;
    default: r = p; break; // R2_COPYPEN
    }
    // The bitwise operations also change the top byte, so it is put back to 0xFF here. R2_BLACK
    // gives 0xFF000000, and R2_NOT on white gives the same opaque black rather than zero.
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// Sets only these two fields. Pattern pointers from an earlier use may stay in src, because
// TPainter::Run tests Patterned before it reads them.
void SolidSource(std::uint32_t pixel, TPaintSource& src) {
    src.Patterned = false;
    src.Pixel = pixel;
}

namespace {

// 8 x 8 hatches: bit x of row y set where the hatch line runs.
constexpr Byte Hatches[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                         // horizontal: the top row
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},   // vertical: the left column
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},   // forward diagonal "\"
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},   // backward diagonal "/"
    {0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},   // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},   // diagonal cross
};

// The order of the tests matters: a system colour index wins over the DC brush flag, and that wins
// over the brush's own colour. The first two are looked up at the time of painting, so a later
// change of the DC brush colour shows in the next drawing call.
COLORREF BrushColor(const TDC& dc, const TBrushObject* b) {
    if (b->SysColor >= 0) return GetSysColor(b->SysColor);
    if (b->DCBrush) return dc.St.DCBrushColor;
    return b->Color;
}

} // namespace

// Turns a brush into a paint source; a null brush means the one selected into the DC. False means
// there is nothing to paint, and callers skip the fill without treating it as an error. For
// hatches and patterns, src.Pattern points into src.Storage, so src must stay alive and its
// storage unchanged while it is being painted.
bool BrushSource(TDC& dc, TBrushObject* brush, TPaintSource& src) {
    TBrushObject* b = brush ? brush : dc.St.Brush;
    if (!b || b->Style == BS_NULL) return false;
    src.Origin = dc.St.BrushOrg;
    switch (b->Style) {
    case BS_HATCHED: {
        std::uint32_t fore = ColorToPixelFor(dc, BrushColor(dc, b));
        std::uint32_t back = ColorToPixelFor(dc, dc.St.BkColor);
        bool opaque = dc.St.BkMode == OPAQUE;
        // All 64 cells start as gaps in the background colour; the loop below then overwrites the
        // cells on a hatch line and marks them as painted.
        src.Storage.assign(64, back);
        src.MaskStorage.assign(64, opaque ? 1 : 0);
        // The clamp keeps an out-of-range hatch number inside the table of six: 9 is drawn as
        // entry 5, the diagonal cross.
        const Byte* rows = Hatches[std::clamp(b->Hatch, 0, 5)];
        for (Integer y = 0; y < 8; ++y)
            for (Integer x = 0; x < 8; ++x)
                if (rows[y] & (1 << x)) {
                    src.Storage[std::size_t(y * 8 + x)] = fore;
                    src.MaskStorage[std::size_t(y * 8 + x)] = 1;
                }
        src.Patterned = true;
        src.Pattern = src.Storage.data();
        // A null mask tells Run to paint all cells, gaps included. In transparent mode the mask is
        // passed on, and the gaps leave the destination as it was.
        src.PatternMask = opaque ? nullptr : src.MaskStorage.data();
        src.PatternWidth = src.PatternHeight = 8;
        return true;
    }
    case BS_PATTERN: {
        src.Storage = b->Pattern;
        if (b->PatternMono) {
            // Black bits take the text colour, white bits the background colour.
            std::uint32_t fore = ColorToPixelFor(dc, dc.St.TextColor);
            std::uint32_t back = ColorToPixelFor(dc, dc.St.BkColor);
            for (auto& px : src.Storage) px = (px & 0xFFFFFF) ? back : fore;
        } else if (dc.Mono()) {
            // A colour pattern on a mono DC is reduced pixel by pixel to black or white, with the
            // same threshold as solid colours.
            for (auto& px : src.Storage) px = ColorToPixelFor(dc, PixelToColorRef(px));
        }
        src.Patterned = true;
        src.Pattern = src.Storage.data();
        src.PatternMask = nullptr;
        src.PatternWidth = b->PatternWidth;
        src.PatternHeight = b->PatternHeight;
        return true;
    }
    default: SolidSource(ColorToPixelFor(dc, BrushColor(dc, b)), src); return true;
    }
}

// ---- the painter

namespace {
// A device DC has no pixels: what reaches the painter there paints nothing.
const std::vector<TRect>& PainterClip(TDC& dc) {
    // The list is returned by reference, so the empty one has to be static to outlive the call.
    static const std::vector<TRect> none;
    return dc.Kind == dkDevice ? none : dc.ClipRects();
}
} // namespace

TPainter::TPainter(TDC& dc)
    : FDC(dc), FView(dc.View()), FOrigin(dc.Origin), FClip(PainterClip(dc)), FBounds(RectListBounds(FClip)) {}

// The DC is told once per painter, when the painter goes out of scope, rather than once per span
// or pixel.
TPainter::~TPainter() { FDC.Changed(); }

// The bounds reject most misses cheaply, and with a single clip rectangle they already give the
// answer. With several rectangles the bounds may also cover holes between them, so the list has to
// be searched.
bool TPainter::Visible(Integer x, Integer y) const {
    if (!FBounds.Contains({x, y})) return false;
    if (FClip.size() == 1) return true;
    for (const TRect& r : FClip)
        if (r.Contains({x, y})) return true;
    return false;
}

namespace {

// The C++ remainder takes the sign of a, which would index before the start of a pattern. For m =
// 8, -3 % 8 is -3 and becomes 5, so a pattern continues unbroken to the left of and above its
// origin. m must be positive.
inline Integer Mod(Integer a, Integer m) {
    Integer r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

// Paints the pixels a to b - 1 of row y without any clip test. Callers must pass a non-empty run
// that already lies inside a clip rectangle, as Span and Rect do.
void TPainter::Run(Integer y, Integer a, Integer b, const TPaintSource& src, Integer rop2) {
    std::uint32_t* row = &At(a, y);
    const Integer n = b - a;
    if (!src.Patterned) {
        if (rop2 == R2_COPYPEN) {
            FillPixels(row, n, src.Pixel);
        } else {
            for (Integer i = 0; i < n; ++i) row[i] = ApplyRop2(rop2, src.Pixel, row[i]);
        }
        return;
    }
    // Picks the pattern row relative to the brush origin, not to the shape, so neighbouring shapes
    // painted with one brush line up. With y = 10, an origin of 3 and a height of 8, row 7 is
    // used.
    Integer py = Mod(y - src.Origin.Y, src.PatternHeight);
    const std::uint32_t* prow = src.Pattern + std::ptrdiff_t(py) * src.PatternWidth;
    const Byte* mrow = src.PatternMask ? src.PatternMask + std::ptrdiff_t(py) * src.PatternWidth : nullptr;
    Integer px = Mod(a - src.Origin.X, src.PatternWidth);
    for (Integer i = 0; i < n; ++i) {
        if (!mrow || mrow[px]) row[i] = rop2 == R2_COPYPEN ? prow[px] : ApplyRop2(rop2, prow[px], row[i]);
        // The column advances for masked-out pixels too, otherwise the pattern would slip after
        // each gap. Wrapping by comparison saves a division per pixel.
        if (++px == src.PatternWidth) px = 0;
    }
}

// Paints x0 up to but not including x1, cut to each clip rectangle on that row. A pixel covered by
// two clip rectangles would be painted twice, which shows with ROP codes such as XOR, so the list
// has to be free of overlaps.
void TPainter::Span(Integer y, Integer x0, Integer x1, const TPaintSource& src, Integer rop2) {
    if (y < FBounds.Top || y >= FBounds.Bottom || x0 >= x1) return;
    for (const TRect& c : FClip) {
        if (y < c.Top || y >= c.Bottom) continue;
        Integer a = std::max(x0, c.Left), b = std::min(x1, c.Right);
        if (a < b) Run(y, a, b, src, rop2);
    }
}

// Clip rectangle by clip rectangle rather than row by row: a window's clip
// (its children cut out) holds many rectangles, and each row would look at
// all of them. Every pixel still gets the same runs in the same order.
void TPainter::Rect(const TRect& r, const TPaintSource& src, Integer rop2) {
    // Cutting to the overall bounds first lets a rectangle that is wholly out of sight return
    // before the clip list is walked.
    const TRect v = RectIntersection(r, FBounds);
    if (v.IsEmpty()) return;
    for (const TRect& c : FClip) {
        const TRect part = RectIntersection(v, c);
        if (part.IsEmpty()) continue;
        for (Integer y = part.Top; y < part.Bottom; ++y) Run(y, part.Left, part.Right, src, rop2);
    }
}

void TPainter::Pixel(Integer x, Integer y, std::uint32_t pixel, Integer rop2) {
    if (!Visible(x, y)) return;
    std::uint32_t& d = At(x, y);
    // Codes other than R2_COPYPEN depend on the pixel already there, so painting the same position
    // twice can give a different result from painting it once.
    d = rop2 == R2_COPYPEN ? pixel : ApplyRop2(rop2, pixel, d);
}

// Splits each mask row into runs of set pixels and paints each run as one span. A row 0 1 1 0 1
// starting at x = 10 gives the spans 11 to 13 and 14 to 15, right ends excluded. Both inner loops
// test the right edge before they read the row, so a run that touches the edge ends there.
void PaintMask(TPainter& p, TMask& m, const TPaintSource& src, Integer rop2) {
    for (Integer y = m.Bounds.Top; y < m.Bounds.Bottom; ++y) {
        const Byte* row = m.Row(y);
        Integer x = m.Bounds.Left;
        while (x < m.Bounds.Right) {
            while (x < m.Bounds.Right && !row[x - m.Bounds.Left]) ++x;
            Integer start = x;
            while (x < m.Bounds.Right && row[x - m.Bounds.Left]) ++x;
            if (start < x) p.Span(y, start, x, src, rop2);
        }
    }
}

} // namespace gdi

namespace {

// ---- masks through the leaf library

using TPathFn = std::function<void(cairo_t*)>;

// A mask over Bounds; empty Bounds give an empty mask.
TMask NewMask(const TRect& bounds) {
    TMask m;
    // Inverted bounds are replaced by an empty rectangle, because a negative width or height cast
    // to size_t would ask for a huge allocation.
    m.Bounds = bounds.IsEmpty() ? TRect{} : bounds;
    m.Bits.assign(std::size_t(m.Bounds.Width()) * std::size_t(m.Bounds.Height()), 0);
    return m;
}

// Rasterises a path into the mask: filled (with the fill rule) or stroked.
void RenderMask(TMask& m, const TPathFn& path, bool stroke, double width = 1, bool evenOdd = false,
                cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND, cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND) {
    // A shape wholly outside the clip arrives here with empty bounds, and its mask stays empty
    // without a surface being created.
    if (m.Bounds.IsEmpty()) return;
    Integer w = m.Bounds.Width(), h = m.Bounds.Height();
    // Cairo pads A8 rows to a multiple of four bytes: a mask 5 pixels wide has a stride of 8. The
    // buffer is therefore indexed by stride and the mask, which has no padding, by width.
    Integer stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    std::vector<Byte> buf(std::size_t(stride) * std::size_t(h), 0);
    cairo_surface_t* s = cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Moves the mask's top left corner to the surface origin, so path callbacks can work in device
    // coordinates.
    cairo_translate(cr, -m.Bounds.Left, -m.Bounds.Top);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    path(cr);
    // The pen is applied after the callback has built the path, under the transformation the
    // callback leaves behind. A callback that scales must restore the context, or the line width
    // would be scaled as well.
    if (stroke) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, cap);
        cairo_set_line_join(cr, join);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // The surface draws straight into buf, so it is flushed before the bytes are read, and it is
    // destroyed while buf still exists.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            if (buf[std::size_t(y) * stride + x] >= 128) m.Bits[std::size_t(y) * w + x] = 1;
}

// The pixels of a mask that have a 4-neighbour outside it: its 1-pixel outline.
TMask Outline(const TMask& m) {
    // Writes to a second mask so that the neighbour tests keep reading the unchanged shape. Of a
    // filled 3 x 3 block with empty pixels around it, the eight outer pixels are kept and the
    // middle one is dropped.
    TMask o = NewMask(m.Bounds);
    for (Integer y = m.Bounds.Top; y < m.Bounds.Bottom; ++y)
        for (Integer x = m.Bounds.Left; x < m.Bounds.Right; ++x)
            if (m.Get(x, y) && (!m.Get(x - 1, y) || !m.Get(x + 1, y) || !m.Get(x, y - 1) || !m.Get(x, y + 1)))
                o.Bits[std::size_t(y - m.Bounds.Top) * m.Bounds.Width() + (x - m.Bounds.Left)] = 1;
    return o;
}

// Clears in a the pixels that b also has. DrawCurve uses it to take the outline out of the fill,
// so that no pixel receives both the brush and the pen.
void Subtract(TMask& a, const TMask& b) {
    for (Integer y = a.Bounds.Top; y < a.Bounds.Bottom; ++y)
        for (Integer x = a.Bounds.Left; x < a.Bounds.Right; ++x)
            if (b.Get(x, y)) a.Bits[std::size_t(y - a.Bounds.Top) * a.Bounds.Width() + (x - a.Bounds.Left)] = 0;
}

// The part of a shape's bounds worth rasterising: what the clip shows, plus
// a pixel around it so outlines find their neighbours.
TRect MaskBounds(TPainter& p, const TRect& shape, Integer margin = 1) {
    // The margin keeps the clip edge from looking like an edge of the shape. For a shape from 0 to
    // 1000 and a clip from 100 to 200 the mask runs from 99 to 201, so pixel 100 still finds its
    // neighbour 99 and is not outlined. Masks that are painted without Outline pass a margin of 0.
    TRect c = p.ClipBounds();
    c = {c.Left - margin, c.Top - margin, c.Right + margin, c.Bottom + margin};
    return RectIntersection(shape, c);
}

// ---- pens

struct TPenInfo {
    bool Null = false;
    Integer Width = 1; // device pixels
    std::uint32_t Pixel = 0;
    std::uint32_t BkPixel = 0;
    bool OpaqueGaps = false;
    const std::vector<Integer>* Dashes = nullptr; // on, off, on, off... (pixels); null: solid
    bool InsideFrame = false;
    cairo_line_cap_t Cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t Join = CAIRO_LINE_JOIN_ROUND;
    COLORREF Color = 0;
    UINT Style = 0;
};

// Returns the on and off lengths for a dash style, or null for a solid line. The fixed styles
// share static tables; a user style is built in the caller's vector, and the result points to it.
const std::vector<Integer>* DashesFor(const TPenObject& pen, std::vector<Integer>& user) {
    static const std::vector<Integer> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
        alternate{1, 1};
    switch (pen.Dash()) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dashDot;
    case PS_DASHDOTDOT: return &dashDotDot;
    case PS_ALTERNATE: return &alternate;
    case PS_USERSTYLE:
        user.clear();
        // Lengths are held between 1 and 0xFFFF. A zero entry becomes 1, so the sum PlotStyled
        // divides by cannot be zero.
        for (DWORD v : pen.UserStyle) user.push_back(std::max<Integer>(1, Integer(std::min<DWORD>(v, 0xFFFF))));
        if (user.size() % 2) user.insert(user.end(), user.begin(), user.end());
        return user.empty() ? nullptr : &user;
    default: return nullptr;
    }
}

// Reads the pen, its DC colour, the background colour and the background mode from the current
// state. The caller supplies userDashes as storage and must declare it so that it outlives the
// result.
TPenInfo PenFor(TDC& dc, std::vector<Integer>& userDashes) {
    TPenInfo info;
    TPenObject* pen = dc.St.Pen;
    if (!pen || pen->Dash() == PS_NULL) {
        // Only Null is set; the other fields keep their defaults, and drawing code has to test
        // Null before relying on them.
        info.Null = true;
        return info;
    }
    info.Style = pen->Style;
    info.Color = pen->DCPen ? dc.St.DCPenColor : pen->Color;
    info.Pixel = ColorToPixelFor(dc, info.Color);
    info.BkPixel = ColorToPixelFor(dc, dc.St.BkColor);
    info.OpaqueGaps = dc.St.BkMode == OPAQUE;
    bool geometric = pen->Extended && (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // A width of 1 or less stays one pixel at any scale, unless the pen is geometric. A geometric
    // pen of width 1 on a DC that enlarges three times becomes 3 pixels wide, a plain one stays at
    // 1. The next line forces width 0 to one pixel for geometric pens too.
    info.Width = pen->Width <= 1 && !geometric ? 1 : std::max(1, LogicalToDeviceWidth(dc, pen->Width));
    if (pen->Width == 0) info.Width = 1;
    // Dash patterns belong to 1-pixel pens; wider pens draw solid.
    if (info.Width == 1) info.Dashes = DashesFor(*pen, userDashes);
    info.InsideFrame = pen->Dash() == PS_INSIDEFRAME;
    // Only extended pens carry cap and join bits; the others keep the round defaults.
    if (pen->Extended) {
        switch (pen->Style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: info.Cap = CAIRO_LINE_CAP_SQUARE; break;
        case PS_ENDCAP_FLAT: info.Cap = CAIRO_LINE_CAP_BUTT; break;
        default: info.Cap = CAIRO_LINE_CAP_ROUND; break;
        }
        switch (pen->Style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: info.Join = CAIRO_LINE_JOIN_BEVEL; break;
        case PS_JOIN_MITER: info.Join = CAIRO_LINE_JOIN_MITER; break;
        default: info.Join = CAIRO_LINE_JOIN_ROUND; break;
        }
    }
    return info;
}

// One pixel of a 1-pixel pen, with its dash pattern.
void PlotStyled(TPainter& p, TDC& dc, const TPenInfo& pen, Integer x, Integer y, Integer rop2) {
    if (!pen.Dashes) {
        p.Pixel(x, y, pen.Pixel, rop2);
        return;
    }
    const auto& d = *pen.Dashes;
    Integer total = 0;
    for (Integer v : d) total += v;
    // The position advances for each pixel stepped, even one that is clipped away or falls in a
    // gap, so the dashes don't shift with the clip and run on across the corners of a polyline.
    Integer pos = Mod(dc.LineStylePos++, total);
    bool on = true;
    // Walks the lengths until the position falls inside one, flipping between on and off. With 9,
    // 6, 3, 6 and position 16, taking off 9 and 6 leaves 1, which lies in the second dash, so the
    // pen colour is used.
    for (Integer v : d) {
        if (pos < v) break;
        pos -= v;
        on = !on;
    }
    if (on) p.Pixel(x, y, pen.Pixel, rop2);
    else if (pen.OpaqueGaps) p.Pixel(x, y, pen.BkPixel, rop2);
}

// A 1-pixel line from a to b, b itself left out.
void ThinLine(TPainter& p, TDC& dc, const TPenInfo& pen, TPoint a, TPoint b, Integer rop2) {
    Integer dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
    // A solid horizontal line becomes a single span instead of separate pixels. Dashed lines can't
    // take this path, because each pixel has to advance the dash position.
    if (!pen.Dashes && dy == 0 && dx > 0) {
        TPaintSource src;
        SolidSource(pen.Pixel, src);
        // Leaving out b depends on the direction. From 10 to 15 the span is 10 to 15, right end
        // excluded; from 10 to 5 it is 6 to 11, which paints 10 down to 6.
        if (b.X > a.X) p.Span(a.Y, a.X, b.X, src, rop2);
        else p.Span(a.Y, b.X + 1, a.X + 1, src, rop2);
        return;
    }
    Integer sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    // Error term of a Bresenham line, started at half the longer side so that the steps are spread
    // evenly. From (0, 0) to (4, 2) it starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and
    // (3, 1).
    Integer err = (dx > dy ? dx : -dy) / 2;
    // One pixel per step along the longer axis. The end point is reached but not plotted, and a
    // line of zero length paints nothing.
    Integer n = std::max(dx, dy);
    Integer x = a.X, y = a.Y;
    for (Integer i = 0; i < n; ++i) {
        PlotStyled(p, dc, pen, x, y, rop2);
        // Both tests must see the error as it was before this step, since the first one changes
        // err.
        Integer e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
}

// Needs at least one point. Each point counts as a whole pixel, so a level line still has height:
// (2, 5) and (7, 5) with no growth give 2, 5, 8, 6.
TRect PointsBounds(const TPoint* pts, Integer n, Integer grow) {
    TRect b{pts[0].X, pts[0].Y, pts[0].X + 1, pts[0].Y + 1};
    for (Integer i = 1; i < n; ++i)
        b = RectUnion(b, {pts[i].X, pts[i].Y, pts[i].X + 1, pts[i].Y + 1});
    return {b.Left - grow, b.Top - grow, b.Right + grow, b.Bottom + grow};
}

// A polyline in device points: 1-pixel pens step each segment; wider pens
// stroke the whole path (so joins are joined).
void DrawPolyline(TPainter& p, TDC& dc, const TPenInfo& pen, const TPoint* pts, Integer n, bool closed, Integer rop2) {
    if (pen.Null || n < 2) return;
    if (pen.Width == 1) {
        // Each segment leaves out its end point and the next one starts there, so a shared corner
        // is plotted once and XOR does not cancel it. The last point of an open polyline stays
        // unpainted; a closed one gets it from the segment back to the first point.
        for (Integer i = 0; i + 1 < n; ++i) ThinLine(p, dc, pen, pts[i], pts[i + 1], rop2);
        if (closed) ThinLine(p, dc, pen, pts[n - 1], pts[0], rop2);
        return;
    }
    // Growing by the pen width plus 2 leaves room for the half of the stroke that lies beyond the
    // points. The margin is 0 because no outline is taken from this mask.
    TMask m = NewMask(MaskBounds(p, PointsBounds(pts, n, pen.Width + 2), 0));
    RenderMask(
        m,
        [&](cairo_t* cr) {
            // Adding 0.5 moves the path from pixel corners to pixel centres, so the stroke is
            // centred on the same pixels a thin line would step through.
            cairo_move_to(cr, pts[0].X + 0.5, pts[0].Y + 0.5);
            for (Integer i = 1; i < n; ++i) cairo_line_to(cr, pts[i].X + 0.5, pts[i].Y + 0.5);
            if (closed) cairo_close_path(cr);
        },
        true, pen.Width, false, pen.Cap, pen.Join);
    TPaintSource src;
    SolidSource(pen.Pixel, src);
    // The whole stroke is collected in one mask before painting, so where segments cross or join,
    // the pixels still get the ROP code just once.
    PaintMask(p, m, src, rop2);
}

// ---- tracing

COLORREF TraceBrushColor(const TDC& dc) {
    const TBrushObject* b = dc.St.Brush;
    if (!b || b->Style == BS_NULL || b->Style == BS_PATTERN) return 0;
    return BrushColor(dc, b);
}

// Records a drawing call when a trace is active and otherwise does nothing. Pen, brush and ROP
// code are read from the DC's current state, so it has to run while the state used for drawing is
// in place.
void Trace(TDC& dc, TCanvasTraceKind kind, const TRect& logical, const TRect& device, bool usesPen, bool usesBrush,
           std::vector<TPoint> points = {}) {
    TCanvasTrace* t = ActiveTrace(dc);
    if (!t) return;
    TCanvasTraceEntry e;
    e.Kind = kind;
    e.Rect = logical;
    e.DeviceRect = device;
    e.Points = std::move(points);
    e.Rop = DWORD(dc.St.Rop2);
    if (usesPen && dc.St.Pen) {
        e.PenColor = dc.St.Pen->DCPen ? dc.St.DCPenColor : dc.St.Pen->Color;
        e.PenWidth = dc.St.Pen->Width;
        e.PenStyle = dc.St.Pen->Style;
    }
    if (usesBrush) {
        e.Color = TraceBrushColor(dc);
        e.BrushStyle = dc.St.Brush ? dc.St.Brush->Style : BS_NULL;
    } else {
        // Without a brush the entry's main colour repeats the pen colour, which keeps its default
        // when no pen is used either.
        e.Color = e.PenColor;
        e.BrushStyle = BS_NULL;
    }
    bool visible = false;
    // A line or shape with an empty device rectangle is tested as one pixel at its top left
    // corner, since an empty rectangle could not meet any clip rectangle.
    TRect d = device.IsEmpty() ? TRect{device.Left, device.Top, device.Left + 1, device.Top + 1} : device;
    for (const TRect& c : dc.ClipRects())
        if (!RectIntersection(c, d).IsEmpty()) visible = true;
    e.Visible = visible;
    t->Add(std::move(e));
}

TRect NormalRect(Integer l, Integer t, Integer r, Integer b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// ---- device DCs (device.h): primitives in device pixels

bool DevicePen(const TDC& dc, TDevicePen& out) {
    const TPenObject* p = dc.St.Pen;
    if (!p || p->Dash() == PS_NULL) return false;
    out.Style = p->Dash();
    out.Width = std::max(1, LogicalToDeviceWidth(dc, p->Width));
    out.Color = (p->DCPen ? dc.St.DCPenColor : p->Color) & 0xFFFFFF;
    return true;
}

// A hatched brush comes out as its plain line colour; null and pattern brushes have no single
// colour and return false, so nothing is filled.
bool DeviceBrush(const TDC& dc, const TBrushObject* b, COLORREF& color) {
    if (!b || b->Style == BS_NULL || b->Style == BS_PATTERN) return false;
    color = BrushColor(dc, b) & 0xFFFFFF;
    return true;
}

void DeviceFill(TDC& dc, const TRect& d, COLORREF color) {
    const std::vector<TRect>& clip = dc.ClipRects();
    if (d.IsEmpty() || clip.empty()) return;
    dc.Device->FillRect(d, color, clip);
}

// Takes the points by value, because closing the figure appends the first point again and the
// caller's list must not change.
void DevicePolyline(TDC& dc, std::vector<TPoint> dev, bool closed) {
    TDevicePen pen;
    const std::vector<TRect>& clip = dc.ClipRects();
    if (dev.size() < 2 || clip.empty() || !DevicePen(dc, pen)) return;
    if (closed) dev.push_back(dev.front());
    dc.Device->Polyline(dev, pen, clip);
}

// ---- curved shapes

enum TCurveKind { ckEllipse, ckRoundRect, ckPie, ckChord, ckArc };

struct TCurve {
    TCurveKind Kind = ckEllipse;
    TRect Box;              // device bounds, right and bottom excluded
    double CornerW = 0, CornerH = 0; // round rectangles
    double StartAngle = 0, EndAngle = 0; // pies, chords, arcs: in the leaf library's y-down angles
    bool Clockwise = false; // on screen
    bool Full = false;      // start and end coincide: the whole ellipse
};

// The path of a curve inside Box (pixel edges: pixel centres inside are in).
void CurvePath(cairo_t* cr, const TCurve& c, const TRect& box) {
    double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    if (rx <= 0 || ry <= 0) return;
    auto arc = [&](double a0, double a1, bool negative) {
        // The scale turns the unit circle into the ellipse and is undone straight away. Points
        // already in the path keep their place, while a later stroke is not stretched with the
        // radii.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        if (negative) cairo_arc_negative(cr, 0, 0, 1, a0, a1);
        else cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
    };
    switch (c.Kind) {
    case ckEllipse:
        cairo_new_sub_path(cr);
        arc(0, 2 * M_PI, false);
        cairo_close_path(cr);
        break;
    case ckRoundRect: {
        // Corner sizes are full diameters, limited to the box and then halved: a corner 40 wide on
        // a box 30 wide gives a radius of 15. If either radius is zero, a plain rectangle is
        // drawn.
        double w = std::min<double>(c.CornerW, box.Width()) / 2.0, h = std::min<double>(c.CornerH, box.Height()) / 2.0;
        if (w <= 0 || h <= 0) {
            cairo_rectangle(cr, box.Left, box.Top, box.Width(), box.Height());
            break;
        }
        auto corner = [&](double x, double y, double a0) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, w, h);
            cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
            cairo_restore(cr);
        };
        cairo_new_sub_path(cr);
        // The corners run clockwise on screen from the top right, since angles grow clockwise with
        // y pointing down. Cairo joins each arc to the end of the one before with a straight line,
        // which forms the sides, so the order must be kept.
        corner(box.Right - w, box.Top + h, -M_PI / 2);
        corner(box.Right - w, box.Bottom - h, 0);
        corner(box.Left + w, box.Bottom - h, M_PI / 2);
        corner(box.Left + w, box.Top + h, M_PI);
        cairo_close_path(cr);
        break;
    }
    case ckPie:
    case ckChord:
    case ckArc:
        if (c.Full) {
            cairo_new_sub_path(cr);
            arc(0, 2 * M_PI, false);
            cairo_close_path(cr);
            break;
        }
        // A pie starts at the centre, so the arc and the closing line add its two radii. Otherwise
        // a new subpath starts at the arc itself and closing draws the straight line between its
        // ends.
        if (c.Kind == ckPie) cairo_move_to(cr, cx, cy);
        else cairo_new_sub_path(cr);
        arc(c.StartAngle, c.EndAngle, !c.Clockwise);
        cairo_close_path(cr);
        break;
    }
}

// Whether a pixel centre lies on the curve's sweep (arcs keep only those
// outline pixels).
bool OnSweep(const TCurve& c, Integer x, Integer y) {
    if (c.Full) return true;
    double cx = (c.Box.Left + c.Box.Right) / 2.0, cy = (c.Box.Top + c.Box.Bottom) / 2.0;
    double rx = c.Box.Width() / 2.0, ry = c.Box.Height() / 2.0;
    double a = std::atan2((y + 0.5 - cy) / ry, (x + 0.5 - cx) / rx);
    auto norm = [](double v) {
        while (v < 0) v += 2 * M_PI;
        while (v >= 2 * M_PI) v -= 2 * M_PI;
        return v;
    };
    double from = norm(c.StartAngle), to = norm(c.EndAngle), at = norm(a);
    if (!c.Clockwise) std::swap(from, to); // on screen anticlockwise = decreasing angle here
    // Measuring both angles from the start handles sweeps that pass zero. From 350 to 10 degrees
    // clockwise the span is 20; a pixel at 0 degrees has an offset of 10 and is on it, one at 180
    // has 190 and is not.
    double span = norm(to - from), off = norm(at - from);
    return off <= span;
}

TMask CurveMask(TPainter& p, const TCurve& c, const TRect& box) {
    TMask m = NewMask(MaskBounds(p, box));
    RenderMask(m, [&](cairo_t* cr) { CurvePath(cr, c, box); }, false);
    return m;
}

// Takes the curve in device units and draws the fill and the outline with the DC's pen, brush and
// ROP code. Pens up to one pixel derive the outline from the filled mask; wider pens fill first
// and then stroke the path over the fill's edge.
void DrawCurve(TDC& dc, TCurve c, bool fill) {
    std::vector<Integer> userDashes;
    TPenInfo pen = PenFor(dc, userDashes);
    Integer rop2 = dc.St.Rop2;
    TPainter p(dc);
    if (c.Box.IsEmpty() || p.ClipBounds().IsEmpty()) return;
    TPaintSource brush;
    bool hasBrush = fill && BrushSource(dc, nullptr, brush);
    TPaintSource penSrc;
    SolidSource(pen.Pixel, penSrc);
    if (pen.Null || pen.Width == 1) {
        TMask shape = CurveMask(p, c, c.Box);
        if (pen.Null) {
            // With no pen the brush covers the whole shape, including the pixels an outline would
            // have taken.
            if (hasBrush) PaintMask(p, shape, brush, rop2);
            return;
        }
        TMask outline = Outline(shape);
        if (c.Kind == ckArc) {
            for (Integer y = outline.Bounds.Top; y < outline.Bounds.Bottom; ++y)
                for (Integer x = outline.Bounds.Left; x < outline.Bounds.Right; ++x)
                    if (outline.Get(x, y) && OnSweep(c, x, y)) p.Pixel(x, y, pen.Pixel, rop2);
            return;
        }
        if (hasBrush) {
            Subtract(shape, outline);
            PaintMask(p, shape, brush, rop2);
        }
        PaintMask(p, outline, penSrc, rop2);
        return;
    }
    // Wide pens: the outline is stroked along the path through pixel centres;
    // an inside-frame pen first shrinks the box so the stroke stays inside it.
    TRect box = c.Box;
    if (pen.InsideFrame) {
        Integer d = pen.Width / 2;
        box = {box.Left + d, box.Top + d, box.Right - d, box.Bottom - d};
        // A pen thicker than the box would shrink it to nothing; a single pixel at the top left
        // corner remains, so there is still a path to stroke.
        if (box.IsEmpty()) box = {c.Box.Left, c.Box.Top, c.Box.Left + 1, c.Box.Top + 1};
    }
    // The right and bottom edges are excluded, so the last pixel lies at one less. A box from 10
    // to 20 gives 10 to 19, and the later shift by 0.5 makes the path run from 10.5 to 19.5,
    // through the centres of the first and last pixels.
    TRect centres{box.Left, box.Top, box.Right - 1, box.Bottom - 1};
    TRect grown{box.Left - pen.Width, box.Top - pen.Width, box.Right + pen.Width, box.Bottom + pen.Width};
    if (hasBrush && c.Kind != ckArc) {
        TMask shape = CurveMask(p, c, box);
        PaintMask(p, shape, brush, rop2);
    }
    TCurve cc = c;
    cc.Box = box;
    TMask stroke = NewMask(MaskBounds(p, grown, 0));
    RenderMask(
        stroke,
        [&](cairo_t* cr) {
            // A box one pixel wide or high would have no distance between its centres, and
            // CurvePath adds nothing for a zero radius, so each side is at least 1.
            TRect b{centres.Left, centres.Top, std::max(centres.Right, centres.Left + 1),
                    std::max(centres.Bottom, centres.Top + 1)};
            cairo_translate(cr, 0.5, 0.5);
            // A partial arc is left open so that only its sweep is stroked. CurvePath would close
            // it with a straight line.
            if (c.Kind == ckArc && !c.Full) {
                double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_scale(cr, b.Width() / 2.0, b.Height() / 2.0);
                if (c.Clockwise) cairo_arc(cr, 0, 0, 1, c.StartAngle, c.EndAngle);
                else cairo_arc_negative(cr, 0, 0, 1, c.StartAngle, c.EndAngle);
                cairo_restore(cr);
            } else {
                CurvePath(cr, cc, b);
            }
        },
        true, pen.Width, false, pen.Cap, pen.Join);
    PaintMask(p, stroke, penSrc, rop2);
}

// Angles of the radial points (x, y) about the box's centre, in the leaf
// library's y-down angle, scaled to the unit circle.
double RadialAngle(const TRect& box, TPoint pt) {
    // Dividing by the radii gives the angle on the unit circle that cairo_arc expects, not the
    // angle seen on screen. In a box of 200 x 100, the point at its bottom right corner gives 45
    // degrees, although it appears at about 27. The minimum radius of 0.5 avoids dividing by zero
    // in a flat box.
    double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    double rx = std::max(box.Width() / 2.0, 0.5), ry = std::max(box.Height() / 2.0, 0.5);
    return std::atan2((pt.Y - cy) / ry, (pt.X - cx) / rx);
}

// Shared body of Arc, Pie and Chord. The two radial points only give directions from the box's
// centre, so they need not lie on the curve. Device DCs are refused with 0 before anything is
// traced.
BOOL ArcLike(HDC h, TCurveKind kind, Integer left, Integer top, Integer right, Integer bottom, Integer xs,
             Integer ys, Integer xe, Integer ye) {
    TDC* dc = FindDC(h);
    if (!dc || dc->Device) return 0;
    TRect logical = NormalRect(left, top, right, bottom);
    TCurve c;
    c.Kind = kind;
    c.Box = ToDeviceRect(*dc, logical);
    TPoint s = ToDevice(*dc, {xs, ys}), e = ToDevice(*dc, {xe, ye});
    // The box's corners mapped through the DC may have swapped: the sweep
    // turns the other way on a mirrored DC.
    c.Clockwise = (dc->St.ArcDirection == AD_CLOCKWISE) != Mirrored(*dc);
    c.StartAngle = RadialAngle(c.Box, s);
    c.EndAngle = RadialAngle(c.Box, e);
    // When both radial points lie in the same direction the sweep would be empty, so the figure is
    // taken as the whole ellipse.
    c.Full = std::fabs(c.StartAngle - c.EndAngle) < 1e-9;
    // Indexed by TCurveKind, so the entries must stay in the order of that enum.
    static constexpr TCanvasTraceKind kinds[] = {ctEllipse, ctRoundRect, ctPie, ctChord, ctArc};
    Trace(*dc, kinds[kind], logical, c.Box, true, kind != ckArc, {{xs, ys}, {xe, ye}});
    DrawCurve(*dc, c, kind != ckArc);
    return 1;
}

} // namespace

// ---- lines

BOOL MoveToEx(HDC h, Integer x, Integer y, TPoint* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    if (old) *old = dc->St.Pos;
    // The position is kept in logical units and mapped only when a line is drawn. Moving also
    // restarts the dash pattern, which LineTo does not do, so a chain of LineTo calls carries its
    // dashes on from one line to the next.
    dc->St.Pos = {x, y};
    dc->LineStylePos = 0;
    return 1;
}

BOOL GetCurrentPositionEx(HDC h, TPoint* pos) {
    TDC* dc = FindDC(h);
    if (!dc || !pos) return 0;
    *pos = dc->St.Pos;
    return 1;
}

// Draws from the current position and then moves there, on raster and device DCs alike. On a
// raster DC a 1-pixel pen leaves the end point unpainted, and a following LineTo starts with that
// pixel.
BOOL LineTo(HDC h, Integer x, Integer y) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    TPoint from = dc->St.Pos;
    TPoint pts[2] = {ToDevice(*dc, from), ToDevice(*dc, {x, y})};
    Trace(*dc, ctLine, NormalRect(from.X, from.Y, x, y), NormalRect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y), true,
          false, {from, {x, y}});
    if (dc->Device) {
        DevicePolyline(*dc, {pts[0], pts[1]}, false);
        dc->St.Pos = {x, y};
        return 1;
    }
    std::vector<Integer> userDashes;
    TPenInfo pen = PenFor(*dc, userDashes);
    {
        TPainter p(*dc);
        DrawPolyline(p, *dc, pen, pts, 2, false, dc->St.Rop2);
    }
    dc->St.Pos = {x, y};
    return 1;
}

namespace {

// Shared by the three polyline calls. It neither reads nor moves the current position, and it
// leaves the dash position to its callers. Count must be at least 1, because the bounds read the
// first point.
BOOL PolylineImpl(TDC& dc, const TPoint* points, Integer count) {
    std::vector<TPoint> dev(points, points + count);
    for (TPoint& pt : dev) pt = ToDevice(dc, pt);
    TRect lb = PointsBounds(points, count, 0), db = PointsBounds(dev.data(), count, 0);
    Trace(dc, ctLine, lb, db, true, false, std::vector<TPoint>(points, points + count));
    if (dc.Device) {
        DevicePolyline(dc, dev, false);
        return 1;
    }
    std::vector<Integer> userDashes;
    TPenInfo pen = PenFor(dc, userDashes);
    TPainter p(dc);
    DrawPolyline(p, dc, pen, dev.data(), count, false, dc.St.Rop2);
    return 1;
}

} // namespace

BOOL Polyline(HDC h, const TPoint* points, Integer count) {
    TDC* dc = FindDC(h);
    if (!dc || !points || count < 2) return 0;
    return PolylineImpl(*dc, points, count);
}

BOOL PolylineTo(HDC h, const TPoint* points, Integer count) {
    TDC* dc = FindDC(h);
    // One point is enough here, since the current position is put in front of the list as the
    // first point.
    if (!dc || !points || count < 1) return 0;
    std::vector<TPoint> all;
    all.push_back(dc->St.Pos);
    all.insert(all.end(), points, points + count);
    PolylineImpl(*dc, all.data(), Integer(all.size()));
    dc->St.Pos = points[count - 1];
    return 1;
}

BOOL PolyPolyline(HDC h, const TPoint* points, const DWORD* counts, DWORD polylines) {
    TDC* dc = FindDC(h);
    if (!dc || !points || !counts) return 0;
    // All counts are checked before the first line is drawn, so a bad count fails the call without
    // leaving part of the figure behind.
    for (DWORD i = 0; i < polylines; ++i)
        if (counts[i] < 2) return 0;
    std::size_t at = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        // Each polyline starts its dash pattern afresh, whereas the segments within one share it.
        dc->LineStylePos = 0;
        PolylineImpl(*dc, points + at, Integer(counts[i]));
        at += counts[i];
    }
    return 1;
}

// ---- shapes

namespace {

// Fills first and then draws the outlines over the edge of the fill. The callers have checked that
// each count is at least 2, so the total is not zero and each polygon has a first point.
BOOL PolygonImpl(TDC& dc, const TPoint* points, const Integer* counts, Integer polygons) {
    if (dc.Device) return 0;
    std::size_t total = 0;
    for (Integer i = 0; i < polygons; ++i) total += std::size_t(counts[i]);
    std::vector<TPoint> dev(points, points + total);
    for (TPoint& pt : dev) pt = ToDevice(dc, pt);
    TRect lb = PointsBounds(points, Integer(total), 0), db = PointsBounds(dev.data(), Integer(total), 0);
    Trace(dc, ctPolygon, lb, db, true, true, std::vector<TPoint>(points, points + total));
    std::vector<Integer> userDashes;
    TPenInfo pen = PenFor(dc, userDashes);
    Integer rop2 = dc.St.Rop2;
    TPainter p(dc);
    TPaintSource brush;
    if (BrushSource(dc, nullptr, brush)) {
        // Vertices sit on pixel corners here, so the fill keeps the pixels
        // whose centres are inside: right and bottom edges stay out.
        TMask m = NewMask(MaskBounds(p, PointsBounds(dev.data(), Integer(total), 1), 0));
        // All polygons go into one path, so the fill rule works across them: in ALTERNATE mode a
        // polygon lying inside another leaves a hole. Filling them one at a time would cover it.
        RenderMask(
            m,
            [&](cairo_t* cr) {
                std::size_t at = 0;
                for (Integer i = 0; i < polygons; ++i) {
                    cairo_move_to(cr, dev[at].X, dev[at].Y);
                    for (Integer k = 1; k < counts[i]; ++k) cairo_line_to(cr, dev[at + k].X, dev[at + k].Y);
                    cairo_close_path(cr);
                    at += std::size_t(counts[i]);
                }
            },
            false, 1, dc.St.PolyFillMode == ALTERNATE);
        PaintMask(p, m, brush, rop2);
    }
    std::size_t at = 0;
    for (Integer i = 0; i < polygons; ++i) {
        DrawPolyline(p, dc, pen, dev.data() + at, counts[i], true, rop2);
        at += std::size_t(counts[i]);
    }
    return 1;
}

// Fills what lies inside outer and outside inner (a rectangle within it).
void FillRing(TPainter& p, const TRect& outer, const TRect& inner, const TPaintSource& src, Integer rop2) {
    // Top and bottom strips take the full width, and the sides only the rows between, so no corner
    // is painted twice. For an outer square of 10 and an inner one of 6 the strips hold 20 + 20 +
    // 12 + 12 = 64 pixels, which is 100 - 36.
    p.Rect({outer.Left, outer.Top, outer.Right, inner.Top}, src, rop2);
    p.Rect({outer.Left, inner.Bottom, outer.Right, outer.Bottom}, src, rop2);
    p.Rect({outer.Left, inner.Top, inner.Left, inner.Bottom}, src, rop2);
    p.Rect({inner.Right, inner.Top, outer.Right, inner.Bottom}, src, rop2);
}

} // namespace

BOOL Polygon(HDC h, const TPoint* points, Integer count) {
    TDC* dc = FindDC(h);
    if (!dc || !points || count < 2) return 0;
    return PolygonImpl(*dc, points, &count, 1);
}

BOOL PolyPolygon(HDC h, const TPoint* points, const Integer* counts, Integer polygons) {
    TDC* dc = FindDC(h);
    if (!dc || !points || !counts || polygons < 1) return 0;
    for (Integer i = 0; i < polygons; ++i)
        if (counts[i] < 2) return 0;
    return PolygonImpl(*dc, points, counts, polygons);
}

BOOL Rectangle(HDC h, Integer left, Integer top, Integer right, Integer bottom) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    TRect logical = NormalRect(left, top, right, bottom);
    TRect d = ToDeviceRect(*dc, logical);
    Trace(*dc, ctRectangle, logical, d, true, true);
    if (dc->Device) {
        // As the raster rectangle of a thin pen: the brush inside the outline.
        TDevicePen pen;
        COLORREF fill = 0;
        bool hasPen = DevicePen(*dc, pen);
        // With a pen the fill leaves a one-pixel border free for the outline: 10 to 20 is filled
        // from 11 to 19. Without one, only the last column and row are left out, as on a raster
        // DC.
        if (DeviceBrush(*dc, dc->St.Brush, fill))
            DeviceFill(*dc, hasPen ? TRect{d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1}
                                   : TRect{d.Left, d.Top, d.Right - 1, d.Bottom - 1}, fill);
        if (hasPen && !d.IsEmpty())
            DevicePolyline(*dc, {{d.Left, d.Top}, {d.Right - 1, d.Top}, {d.Right - 1, d.Bottom - 1}, {d.Left, d.Bottom - 1}},
                           true);
        return 1;
    }
    std::vector<Integer> userDashes;
    TPenInfo pen = PenFor(*dc, userDashes);
    Integer rop2 = dc->St.Rop2;
    TPainter p(*dc);
    TPaintSource brush;
    bool hasBrush = BrushSource(*dc, nullptr, brush);
    if (pen.Null) {
        // Without a pen the figure is one pixel smaller, as the platform's.
        if (hasBrush) p.Rect({d.Left, d.Top, d.Right - 1, d.Bottom - 1}, brush, rop2);
        return 1;
    }
    if (pen.Width == 1) {
        // The fill stops one pixel short of each side, so it does not meet the outline and ROP
        // codes act once per pixel.
        if (hasBrush) p.Rect({d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1}, brush, rop2);
        if (d.Width() <= 0 || d.Height() <= 0) return 1;
        TPoint pts[4] = {{d.Left, d.Top}, {d.Right - 1, d.Top}, {d.Right - 1, d.Bottom - 1}, {d.Left, d.Bottom - 1}};
        // With a width or height of 1, the closed polyline would run over the same pixels there
        // and back, and XOR would undo itself. One solid rectangle touches each pixel once.
        if (d.Width() == 1 || d.Height() == 1) {
            TPaintSource src;
            SolidSource(pen.Pixel, src);
            p.Rect(d, src, rop2);
            return 1;
        }
        DrawPolyline(p, *dc, pen, pts, 4, true, rop2);
        return 1;
    }
    // A wide pen: a frame of the pen's width centred on the outline (inside
    // the rectangle for an inside-frame pen), the brush within it.
    Integer w = pen.Width;
    // The last outline pixel lies at Right - 1, hence the extra 1 on the far sides. For 10 to 20
    // and a width of 3, outer runs from 9 to 21: the left band covers 9 to 11 around column 10,
    // the right band 18 to 20 around column 19.
    TRect outer = pen.InsideFrame ? d
                                  : TRect{d.Left - w / 2, d.Top - w / 2, d.Right - 1 - w / 2 + w, d.Bottom - 1 - w / 2 + w};
    TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
    if (hasBrush && !inner.IsEmpty()) p.Rect(inner, brush, rop2);
    TPaintSource src;
    SolidSource(pen.Pixel, src);
    // When the pen is so wide that nothing is left inside, the strips of a ring would overlap, so
    // the outer rectangle is filled whole.
    if (inner.IsEmpty()) {
        p.Rect(outer, src, rop2);
        return 1;
    }
    FillRing(p, outer, inner, src, rop2);
    return 1;
}

BOOL Ellipse(HDC h, Integer left, Integer top, Integer right, Integer bottom) {
    TDC* dc = FindDC(h);
    if (!dc || dc->Device) return 0;
    TRect logical = NormalRect(left, top, right, bottom);
    TCurve c;
    c.Kind = ckEllipse;
    c.Box = ToDeviceRect(*dc, logical);
    Trace(*dc, ctEllipse, logical, c.Box, true, true);
    DrawCurve(*dc, c, true);
    return 1;
}

BOOL RoundRect(HDC h, Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height) {
    TDC* dc = FindDC(h);
    if (!dc || dc->Device) return 0;
    TRect logical = NormalRect(left, top, right, bottom);
    TCurve c;
    c.Kind = ckRoundRect;
    c.Box = ToDeviceRect(*dc, logical);
    // On a mirrored axis the scale can be negative, while a corner size must not be, so the sign
    // is dropped.
    c.CornerW = std::fabs(width * ScaleX(*dc));
    c.CornerH = std::fabs(height * ScaleY(*dc));
    Trace(*dc, ctRoundRect, logical, c.Box, true, true);
    DrawCurve(*dc, c, true);
    return 1;
}

BOOL Arc(HDC h, Integer left, Integer top, Integer right, Integer bottom, Integer xs, Integer ys, Integer xe,
         Integer ye) {
    return ArcLike(h, ckArc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL Pie(HDC h, Integer left, Integer top, Integer right, Integer bottom, Integer xs, Integer ys, Integer xe,
         Integer ye) {
    return ArcLike(h, ckPie, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL Chord(HDC h, Integer left, Integer top, Integer right, Integer bottom, Integer xs, Integer ys, Integer xe,
           Integer ye) {
    return ArcLike(h, ckChord, left, top, right, bottom, xs, ys, xe, ye);
}

// ---- rectangles and pixels

Integer FillRect(HDC h, const TRect* rect, HBRUSH brush) {
    TDC* dc = FindDC(h);
    TBrushObject* b = ResolveBrushArg(brush);
    if (!dc || !rect || !b) return 0;
    TRect d = ToDeviceRect(*dc, *rect);
    if (TCanvasTrace* t = ActiveTrace(*dc)) {
        // Trace reads the brush from the DC, so the argument is put in its place for the call and
        // the selected brush is restored before anything is painted.
        TBrushObject* saved = dc->St.Brush;
        dc->St.Brush = b;
        Trace(*dc, ctFillRect, *rect, d, false, true);
        dc->St.Brush = saved;
        // Trace stores the DC's ROP2 code, but this fill ignores it and copies the brush, so the
        // entry just added is corrected.
        t->Entries.back().Rop = PATCOPY;
    }
    if (dc->Device) {
        COLORREF color = 0;
        if (DeviceBrush(*dc, b, color)) DeviceFill(*dc, d, color);
        return 1;
    }
    TPaintSource src;
    // A null brush paints nothing and still counts as success.
    if (!BrushSource(*dc, b, src)) return 1;
    TPainter p(*dc);
    p.Rect(d, src, R2_COPYPEN);
    return 1;
}

Integer FrameRect(HDC h, const TRect* rect, HBRUSH brush) {
    TDC* dc = FindDC(h);
    TBrushObject* b = ResolveBrushArg(brush);
    if (!dc || !rect || !b) return 0;
    TRect d = ToDeviceRect(*dc, *rect);
    if (ActiveTrace(*dc)) {
        TBrushObject* saved = dc->St.Brush;
        dc->St.Brush = b;
        Trace(*dc, ctFrameRect, *rect, d, false, true);
        dc->St.Brush = saved;
    }
    if (d.IsEmpty()) return 1;
    // The frame is one logical unit wide.
    TRect in = ToDeviceRect(*dc, {rect->Left + 1, rect->Top + 1, rect->Right - 1, rect->Bottom - 1});
    if (dc->Device) {
        COLORREF color = 0;
        if (!DeviceBrush(*dc, b, color)) return 1;
        // At two logical units or less in either direction, the one-unit borders meet and no
        // inside is left, so the whole rectangle is filled. The raster path below makes the same
        // test.
        if (rect->Right - rect->Left <= 2 || rect->Bottom - rect->Top <= 2) {
            DeviceFill(*dc, d, color);
            return 1;
        }
        // The same four separate strips as FillRing, sent to the device.
        DeviceFill(*dc, {d.Left, d.Top, d.Right, in.Top}, color);
        DeviceFill(*dc, {d.Left, in.Bottom, d.Right, d.Bottom}, color);
        DeviceFill(*dc, {d.Left, in.Top, in.Left, in.Bottom}, color);
        DeviceFill(*dc, {in.Right, in.Top, d.Right, in.Bottom}, color);
        return 1;
    }
    TPaintSource src;
    if (!BrushSource(*dc, b, src)) return 1;
    TPainter p(*dc);
    if (rect->Right - rect->Left <= 2 || rect->Bottom - rect->Top <= 2) {
        p.Rect(d, src, R2_COPYPEN);
        return 1;
    }
    FillRing(p, d, in, src, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC h, const TRect* rect) {
    TDC* dc = FindDC(h);
    if (!dc || !rect || dc->Device) return 0;
    TRect d = ToDeviceRect(*dc, *rect);
    Trace(*dc, ctInvertRect, *rect, d, false, false);
    TPaintSource src;
    // The pixel value does not matter, because R2_NOT uses only the destination. Inverting the
    // same rectangle a second time brings its colours back.
    SolidSource(0, src);
    TPainter p(*dc);
    p.Rect(d, src, R2_NOT);
    return 1;
}

BOOL DrawFocusRect(HDC h, const TRect* rect) {
    TDC* dc = FindDC(h);
    if (!dc || !rect || dc->Device) return 0;
    TRect d = ToDeviceRect(*dc, *rect);
    Trace(*dc, ctFocusRect, *rect, d, false, false);
    if (d.IsEmpty()) return 1;
    TPainter p(*dc);
    auto dot = [&](Integer x, Integer y) {
        // Paints every other pixel, chosen by device position, so the dots stay in step around the
        // corners. They are inverted, so drawing the same rectangle again removes it.
        if (((x + y) & 1) == 0) p.Pixel(x, y, 0, R2_NOT);
    };
    for (Integer x = d.Left; x < d.Right; ++x) {
        dot(x, d.Top);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // erase the dots. The side loop guards a width of one pixel in the same way.
        if (d.Bottom - 1 > d.Top) dot(x, d.Bottom - 1);
    }
    // The top and bottom rows already hold the corners, so the sides start one row below and end
    // one row above them.
    for (Integer y = d.Top + 1; y < d.Bottom - 1; ++y) {
        dot(d.Left, y);
        if (d.Right - 1 > d.Left) dot(d.Right - 1, y);
    }
    return 1;
}

// Writes the colour directly, whatever ROP2 code is set. It returns the colour actually stored,
// which on a mono DC is black or white, and CLR_INVALID when the point is clipped away.
COLORREF SetPixel(HDC h, Integer x, Integer y, COLORREF color) {
    TDC* dc = FindDC(h);
    if (!dc || dc->Device) return CLR_INVALID;
    TPoint d = ToDevice(*dc, {x, y});
    if (TCanvasTrace* t = ActiveTrace(*dc)) {
        TCanvasTraceEntry e;
        e.Kind = ctPixel;
        e.Rect = {x, y, x + 1, y + 1};
        e.DeviceRect = {d.X, d.Y, d.X + 1, d.Y + 1};
        e.Points = {{x, y}};
        e.Color = color & 0xFFFFFF;
        t->Add(std::move(e));
    }
    TPainter p(*dc);
    if (!p.Visible(d.X, d.Y)) return CLR_INVALID;
    std::uint32_t px = ColorToPixelFor(*dc, color);
    p.At(d.X, d.Y) = px;
    return PixelToColorRef(px);
}

BOOL SetPixelV(HDC h, Integer x, Integer y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, Integer x, Integer y) {
    TDC* dc = FindDC(h);
    if (!dc) return CLR_INVALID;
    TPoint d = ToDevice(*dc, {x, y});
    TPainter p(*dc);
    // On a device DC the painter has an empty clip, so no point is visible and the call ends here
    // with CLR_INVALID, without reading a pixel.
    if (!p.Visible(d.X, d.Y)) return CLR_INVALID;
    return PixelToColorRef(p.At(d.X, d.Y));
}

} // namespace velmora
