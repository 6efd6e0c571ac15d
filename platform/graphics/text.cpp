// Text output, measuring and DrawText.
//
// DrawText lays its text out once (prefixes, paragraphs, word breaks,
// ellipses, tab stops) in LayoutText; measuring (DT_CALCRECT) and drawing
// both use that result, so they always break lines alike.
#include "platform/graphics/text.h"

#include "platform/graphics/canvastrace.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rectlist.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

using namespace gdi;

namespace {

// Turns the text calls on a device context into runs at a reference point, which DrawRun places
// and draws. TextOut and ExtTextOut send one run; DrawText lays its text out first and sends a run
// for each piece between tabs. Widths are held in device pixels and converted to logical units
// where results go back to the caller or the DC. Font, colours, alignment and justification come
// from the DC's state. DrawRun hands the run to the DC's device if there is one, else tries cached
// glyphs and falls back on cairo.
TFontFace* FaceOf(TDC& dc) {
    TFontObject* f = dc.St.Font ? dc.St.Font : StockFont(SYSTEM_FONT);
    double scale = std::fabs(ScaleY(dc));
    // A face fits one vertical scale only, so a font object used in turn by two DCs of different
    // scale swaps its cached face at each change between them.
    if (!f->Face || f->FaceScale != scale) {
        f->Face = GetFontFace(f->Log, scale);
        f->FaceScale = scale;
    }
    return f->Face;
}

// For lengths, not positions: the sign of a mirrored axis is dropped, and a zero scale counts as 1
// so that ToLogicalX can divide by it.
double AbsScaleX(const TDC& dc) {
    double s = std::fabs(ScaleX(dc));
    return s > 0 ? s : 1.0;
}

double AbsScaleY(const TDC& dc) {
    double s = std::fabs(ScaleY(dc));
    return s > 0 ? s : 1.0;
}

// These round to the nearest unit, so a round trip may not return the same number: at scale 1.5,
// 10 device pixels are 7 logical units, and 7 units are 11 pixels.
Integer ToLogicalX(const TDC& dc, double devicePx) { return Integer(std::lround(devicePx / AbsScaleX(dc))); }
Integer ToLogicalY(const TDC& dc, double devicePx) { return Integer(std::lround(devicePx / AbsScaleY(dc))); }
Integer ToDeviceX(const TDC& dc, Integer logical) { return Integer(std::lround(logical * AbsScaleX(dc))); }

// Extra device pixels of SetTextJustification for each blank of a text.
std::vector<Integer> BreakExtras(const TDC& dc, const String& text) {
    // One entry for each blank in the text, or none at all when justification is off, which
    // callers test with empty().
    std::vector<Integer> extras;
    const TDCState& s = dc.St;
    if (s.BreakCount <= 0 || s.BreakExtra == 0) return extras;
    Integer total = ToDeviceX(dc, s.BreakExtra);
    // The remainder goes to the first blanks, a pixel each: 10 pixels over 3 breaks give 4, 3, 3.
    // Blanks beyond BreakCount still get the even share, here 3.
    Integer each = total / s.BreakCount, rest = total % s.BreakCount;
    Integer n = 0;
    for (Char c : text)
        if (c == u' ') {
            extras.push_back(each + (n < rest ? 1 : 0));
            ++n;
        }
    return extras;
}

// ---- one run of text at a reference point

struct TTextOut {
    TPoint Ref;       // logical
    UINT Align = 0;   // TA_ flags
    // The pointers in this struct are borrowed for one DrawRun call; the text, rectangles,
    // advances and underlines must outlive it.
    const String* Text = nullptr;
    bool Opaque = false;              // fill the text's cell with the background colour
    const TRect* OpaqueRect = nullptr; // logical; ETO_OPAQUE
    const TRect* ClipRect = nullptr;   // logical; ETO_CLIPPED, DrawText's rectangle
    const Integer* Dx = nullptr;       // advances per character, logical
    // Asks for the DC's break extras; has no effect when Dx is set, since given advances already
    // fix each position.
    bool Justify = false;
    bool Rtl = false;
    // Cleared for DT_PREFIXONLY, where the accelerator underlines are wanted without the glyphs.
    bool TextShown = true;
    // Indices into Text, counted in UTF-16 units.
    const std::vector<std::size_t>* Underlines = nullptr;
};

// Where a run landed. Width is the advance along the baseline, also for rotated text, while Device
// is the upright rectangle around the whole cell. Visible tells whether some clip rectangle meets
// Device, not whether pixels changed.
struct TTextBox {
    TRect Logical;
    TRect Device;
    Integer Width = 0; // device pixels
    bool Visible = false;
};

Integer RunWidth(TDC& dc, TFontFace* face, const TTextOut& t) {
    const String& s = *t.Text;
    if (t.Dx) {
        // The advances are summed in logical units and converted once, so the rounding of single
        // characters does not add up in the width.
        Int64 w = 0;
        for (std::size_t i = 0; i < s.size(); ++i) w += t.Dx[i];
        return ToDeviceX(dc, Integer(w));
    }
    Integer w = FaceTextWidth(face, s, t.Rtl);
    if (t.Justify)
        for (Integer e : BreakExtras(dc, s)) w += e;
    return w;
}

// Turns DC clip rectangles into cairo's clip, in surface coordinates. The reset is needed because
// cairo_clip only narrows the clip in force. Since Origin is added here, call this before
// translating the context by Origin, or the offset counts twice; the callers' cairo_save and
// cairo_restore put the former clip back.
void SetClip(cairo_t* cr, const TDC& dc, const std::vector<TRect>& rects) {
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    for (const TRect& r : rects)
        cairo_rectangle(cr, r.Left + dc.Origin.X, r.Top + dc.Origin.Y, r.Width(), r.Height());
    cairo_clip(cr);
}

// Places the run first, then draws it by one of four routes: the DC's device, cached glyphs one
// character at a time for given advances, cached glyphs for the whole run, or cairo. The box is
// complete before drawing starts, so callers get width and bounds even when everything is clipped
// away or the text is empty.
TTextBox DrawRun(TDC& dc, TFontFace* face, const TTextOut& t) {
    const TFaceMetrics& m = FaceMetrics(face);
    const String& text = *t.Text;
    TTextBox box;
    box.Width = RunWidth(dc, face, t);
    Integer W = box.Width, H = m.Height, A = m.Ascent;

    // Offsets of the text's left end and baseline from the reference point.
    UINT h = t.Align & (TA_RIGHT | TA_CENTER), v = t.Align & TA_BASELINE;
    // TA_CENTER contains TA_RIGHT's bit, and TA_BASELINE contains TA_BOTTOM's, so the masked
    // values are compared whole instead of testing bits. With a width of 51, centred text starts
    // 25 pixels left of the reference point. With height 16 and ascent 13, the baseline lies 13
    // below the point for top alignment and 3 above it for bottom.
    double ox = h == TA_RIGHT ? -W : h == TA_CENTER ? -(W / 2) : 0;
    double oy = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -(H - A) : A;
    // lfEscapement counts tenths of a degree counter-clockwise, so 900 is a quarter turn.
    double angle = dc.St.Font ? dc.St.Font->Log.lfEscapement * M_PI / 1800.0 : 0;
    TPoint ref = ToDeviceNoLayout(dc, t.Ref);
    bool rtlLayout = (dc.St.Layout & LAYOUT_RTL) != 0;

    double bx, by; // baseline start, device
    if (angle == 0) {
        double left = ref.X + ox;
        // Mirrors the whole cell after alignment was applied, so the glyphs themselves are not
        // reversed: in a DC 200 wide, a cell 50 wide at 10 moves to 140, that is 10 from the right
        // edge.
        if (rtlLayout) left = dc.Width() - left - W;
        bx = left;
        by = ref.Y + oy;
        box.Device = {Integer(std::floor(bx)), Integer(std::floor(by - A)), Integer(std::floor(bx)) + W,
                      Integer(std::floor(by - A)) + H};
    } else {
        // For rotated text the reference point alone is mirrored, as a pixel, hence the 1: in a DC
        // 200 wide, 10 becomes 189. The alignment offsets are then turned around that point.
        double rx = rtlLayout ? dc.Width() - 1 - ref.X : ref.X;
        double c = std::cos(angle), s = std::sin(angle);
        // Device y grows downwards, so the sine is subtracted from y for a counter-clockwise turn.
        // At 90 degrees with top alignment the baseline starts one ascent to the right of the
        // point and runs upwards.
        bx = rx + ox * c + oy * s;
        by = ref.Y - ox * s + oy * c;
        double xs[4], ys[4];
        // The corners of the unrotated cell, measured from the baseline start. Turning all four
        // and taking the floor of the smallest and the ceiling of the largest gives an upright box
        // that encloses the cell.
        double cx[4] = {0, double(W), double(W), 0}, cy[4] = {double(-A), double(-A), double(H - A), double(H - A)};
        for (int i = 0; i < 4; ++i) {
            xs[i] = bx + cx[i] * c + cy[i] * s;
            ys[i] = by - cx[i] * s + cy[i] * c;
        }
        box.Device = {Integer(std::floor(*std::min_element(xs, xs + 4))), Integer(std::floor(*std::min_element(ys, ys + 4))),
                      Integer(std::ceil(*std::max_element(xs, xs + 4))), Integer(std::ceil(*std::max_element(ys, ys + 4)))};
    }
    box.Logical = ToLogicalRect(dc, box.Device);

    // A copy, because ClipRect narrows it for this run only; the DC's own clip stays as it was.
    std::vector<TRect> clip = dc.ClipRects();
    if (t.ClipRect) clip = RectListIntersect(clip, ToDeviceRect(dc, *t.ClipRect));
    for (const TRect& c : clip)
        if (!RectIntersection(c, box.Device).IsEmpty()) box.Visible = true;

    if (dc.Device) {
        // A device takes the run as it stands; its background as fills.
        const std::vector<TRect>& all = dc.ClipRects();
        COLORREF bkColor = dc.St.BkColor & 0xFFFFFF;
        // This fill comes before the return for an empty text, so ExtTextOut with ETO_OPAQUE and
        // no characters still paints its rectangle. It is limited by the DC's clip alone, not by
        // ClipRect.
        if (t.OpaqueRect && !all.empty()) {
            TRect r = ToDeviceRect(dc, *t.OpaqueRect);
            if (!r.IsEmpty()) dc.Device->FillRect(r, bkColor, all);
        }
        if (text.empty() || clip.empty() || !t.TextShown) return box;
        if (t.Opaque) {
            TRect r = box.Device;
            if (t.ClipRect) r = RectIntersection(r, ToDeviceRect(dc, *t.ClipRect));
            if (!r.IsEmpty()) dc.Device->FillRect(r, bkColor, clip);
        }
        TDeviceText run;
        run.Font = (dc.St.Font ? dc.St.Font : StockFont(SYSTEM_FONT))->Log;
        run.Scale = AbsScaleY(dc);
        run.Text = text;
        run.Origin = {Integer(std::lround(bx)), Integer(std::lround(by))};
        run.Angle = angle;
        run.Color = dc.St.TextColor & 0xFFFFFF;
        run.Rtl = t.Rtl;
        run.Bounds = box.Device;
        // The device gets either the advances or the justification, not both, in line with
        // RunWidth, which ignores the extras when Dx is given.
        if (t.Dx)
            for (std::size_t i = 0; i < text.size(); ++i) run.Advances.push_back(ToDeviceX(dc, t.Dx[i]));
        else if (t.Justify && dc.St.BreakCount > 0 && dc.St.BreakExtra != 0) {
            run.BreakExtra = ToDeviceX(dc, dc.St.BreakExtra);
            run.BreakCount = dc.St.BreakCount;
        }
        dc.Device->Text(run, clip);
        return box;
    }

    std::uint32_t bk = ColorToPixelFor(dc, dc.St.BkColor);
    TPaintSource bkSrc;
    SolidSource(bk, bkSrc);
    if (t.OpaqueRect) {
        TPainter p(dc);
        p.Rect(RectIntersection(ToDeviceRect(dc, *t.OpaqueRect), p.ClipBounds()), bkSrc, R2_COPYPEN);
    }
    // As in the device branch, the opaque rectangle has been painted by now, whether or not there
    // is text to follow.
    if (text.empty() || clip.empty()) return box;

    std::uint32_t color = ColorToPixelFor(dc, dc.St.TextColor) & 0xFFFFFF;
    // Stays empty for given advances; below, an empty list means that the run needs no widened
    // blanks.
    std::vector<Integer> extras = t.Justify && !t.Dx ? BreakExtras(dc, text) : std::vector<Integer>{};
    bool drawn = false;
    // Characters at given advances, each drawn as a text of its own (as the
    // renderer below does), from cached glyphs while the advances land on
    // whole pixels; a character the cache cannot draw goes to the renderer
    // in its turn, so overlapping characters cover each other in order.
    if (angle == 0 && t.Dx && !t.Underlines && AbsScaleX(dc) == 1.0) {
        // The background of the whole run is filled once, before the first glyph. Filling it per
        // character would erase the part of a glyph that reaches into its neighbour's cell.
        if (t.Opaque) {
            TPainter p(dc);
            TRect r = box.Device;
            if (t.ClipRect) r = RectIntersection(r, ToDeviceRect(dc, *t.ClipRect));
            p.Rect(r, bkSrc, R2_COPYPEN);
        }
        // The glyph blitter writes straight to the surface's pixels, so clip and position are
        // moved from DC to surface coordinates by Origin. The cairo route gets the same shift from
        // cairo_translate.
        std::vector<TRect> surfaceClip;
        for (const TRect& c : clip) surfaceClip.push_back(RectOffset(c, dc.Origin.X, dc.Origin.Y));
        TPixelView view = dc.View();
        TRunBlit blit;
        blit.Target = &view;
        blit.Clip = &surfaceClip;
        blit.Y = Integer(std::lround(by)) + dc.Origin.Y;
        blit.Color = color;
        blit.Rtl = t.Rtl;
        blit.TextShown = t.TextShown;
        const Integer left = Integer(std::lround(bx)) + dc.Origin.X;
        Int64 x = 0;
        String one(1, u' ');
        for (std::size_t i = 0; i < text.size(); ++i) {
            one[0] = text[i];
            blit.X = left + Integer(x);
            if (!FaceBlitRun(face, one, blit)) {
                // The glyphs blitted so far were written behind cairo's back; they are announced
                // before cairo draws on the same surface.
                dc.Changed();
                if (cairo_t* cr = dc.Cairo()) {
                    cairo_save(cr);
                    SetClip(cr, dc, clip);
                    cairo_translate(cr, dc.Origin.X, dc.Origin.Y);
                    TRunDraw how;
                    how.X = bx + double(x);
                    how.Baseline = by;
                    how.Color = color;
                    how.Rtl = t.Rtl;
                    how.TextShown = t.TextShown;
                    FaceDrawRun(cr, face, one, how);
                    cairo_restore(cr);
                }
                // blit.Target points at this variable, so assigning it is enough for the following
                // characters to be blitted through the renewed view.
                view = dc.View();
            }
            // Added without scaling, as this branch runs only at a horizontal scale of exactly 1.
            x += t.Dx[i];
        }
        dc.Changed();
        drawn = true;
    }
    if (!drawn && angle == 0 && !t.Dx && extras.empty()) {
        // The common case: a plain run drawn from cached glyphs.
        if (t.Opaque) {
            TPainter p(dc);
            TRect r = box.Device;
            if (t.ClipRect) r = RectIntersection(r, ToDeviceRect(dc, *t.ClipRect));
            p.Rect(r, bkSrc, R2_COPYPEN);
        }
        std::vector<TRect> surfaceClip;
        for (const TRect& c : clip) surfaceClip.push_back(RectOffset(c, dc.Origin.X, dc.Origin.Y));
        TPixelView view = dc.View();
        TRunBlit blit;
        blit.Target = &view;
        blit.Clip = &surfaceClip;
        blit.X = Integer(std::lround(bx)) + dc.Origin.X;
        blit.Y = Integer(std::lround(by)) + dc.Origin.Y;
        blit.Color = color;
        blit.Rtl = t.Rtl;
        blit.TextShown = t.TextShown;
        blit.Underlines = t.Underlines;
        // If the cache cannot draw the run, drawn stays false and the cairo route below takes
        // over, with the background already filled.
        drawn = FaceBlitRun(face, text, blit);
        if (drawn) dc.Changed();
    }
    if (!drawn) {
        cairo_t* cr = dc.Cairo();
        // Without a cairo context nothing more is drawn, but the caller still gets the run's box.
        if (!cr) return box;
        cairo_save(cr);
        SetClip(cr, dc, clip);
        cairo_translate(cr, dc.Origin.X, dc.Origin.Y);
        // The inner condition is that of the plain cached route above, which has already filled
        // the background when it arrives here. Change the two together, or the cell is filled
        // twice or not at all. ClipRect needs no extra step here, since it is part of the clip
        // just set.
        if (t.Opaque && !(angle == 0 && !t.Dx && extras.empty())) {
            cairo_save(cr);
            // Without antialiasing the edges of the cell stay solid, so no blended seam appears
            // around the background.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_translate(cr, bx, by);
            // A positive angle turns clockwise in cairo's downward y axis, so the
            // counter-clockwise escapement is negated.
            if (angle != 0) cairo_rotate(cr, -angle);
            cairo_rectangle(cr, 0, -A, W, H);
            COLORREF b = PixelToColorRef(bk);
            cairo_set_source_rgb(cr, GetRValue(b) / 255.0, GetGValue(b) / 255.0, GetBValue(b) / 255.0);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        TRunDraw how;
        how.Angle = angle;
        how.Color = color;
        how.Rtl = t.Rtl;
        how.TextShown = t.TextShown;
        how.Underlines = t.Underlines;
        // In the loops below x is the distance along the baseline, and these factors turn it into
        // device steps: at 90 degrees, 10 pixels along the text move the next piece up by 10.
        double c = std::cos(angle), s = std::sin(angle);
        if (t.Dx) {
            // Each character at its own advance.
            double x = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                how.X = bx + x * c;
                how.Baseline = by - x * s;
                // The character is drawn as a text of its own, so an underline at index i of the
                // run becomes index 0 here.
                std::vector<std::size_t> ul;
                if (t.Underlines && std::find(t.Underlines->begin(), t.Underlines->end(), i) != t.Underlines->end())
                    ul.push_back(0);
                how.Underlines = &ul;
                FaceDrawRun(cr, face, text.substr(i, 1), how);
                // The scaled advance is added as a fraction, not rounded, so that long runs do not
                // drift.
                x += t.Dx[i] * AbsScaleX(dc);
            }
        } else if (!extras.empty()) {
            // Justified: the pieces between blanks, each blank widened.
            double x = 0;
            std::size_t start = 0, blank = 0;
            // Each piece keeps the blank that ends it: \"a b\" gives \"a \" and \"b\". The test
            // lets start equal the size, so a text ending in a blank makes one last empty piece
            // before start moves past the end.
            while (start <= text.size()) {
                std::size_t end = text.find(u' ', start);
                if (end == String::npos) end = text.size();
                String piece = text.substr(start, end - start + (end < text.size() ? 1 : 0));
                std::vector<std::size_t> ul;
                if (t.Underlines)
                    for (std::size_t i : *t.Underlines)
                        if (i >= start && i < start + piece.size()) ul.push_back(i - start);
                how.X = bx + x * c;
                how.Baseline = by - x * s;
                how.Underlines = &ul;
                FaceDrawRun(cr, face, piece, how);
                x += FaceTextWidth(face, piece, t.Rtl);
                // extras holds one entry per blank and blank counts them in the same order, so the
                // two stay in step; the min keeps the index within the list.
                if (end < text.size()) x += extras[std::min(blank++, extras.size() - 1)];
                start = end + 1;
            }
        } else {
            how.X = bx;
            how.Baseline = by;
            FaceDrawRun(cr, face, text, how);
        }
        cairo_restore(cr);
        dc.Changed();
    }

    if (dc.Mono()) {
        // Antialiased glyph edges become black or white on a monochrome bitmap.
        TPainter p(dc);
        // Limited to the run's box, and by Visible to the unclipped pixels, so nothing outside
        // this drawing is remapped.
        TRect r = RectIntersection(box.Device, p.ClipBounds());
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (p.Visible(x, y)) p.At(x, y) = ColorToPixelFor(dc, PixelToColorRef(p.At(x, y)));
    }
    return box;
}

// Records a run or line with its colours and font when the DC is being traced. Clipped text is
// recorded too, with Visible false, so a trace shows what was asked for as well as what could be
// seen.
void TraceText(TDC& dc, const TTextBox& box, const String& text) {
    TCanvasTrace* tr = ActiveTrace(dc);
    if (!tr) return;
    TCanvasTraceEntry e;
    e.Kind = ctText;
    e.Rect = box.Logical;
    e.DeviceRect = box.Device;
    e.Text = text;
    e.Color = dc.St.TextColor;
    e.BkColor = dc.St.BkColor;
    e.Opaque = dc.St.BkMode == OPAQUE;
    e.Visible = box.Visible;
    // With no font selected the entry keeps its default font fields, although the text was drawn
    // with the system font.
    if (TFontObject* f = dc.St.Font) {
        e.FontName = GetFaceName(f->Log);
        e.FontHeight = f->Log.lfHeight;
        e.FontWeight = f->Log.lfWeight;
        e.FontItalic = f->Log.lfItalic != 0;
        e.FontUnderline = f->Log.lfUnderline != 0;
        e.FontStrikeOut = f->Log.lfStrikeOut != 0;
        e.FontEscapement = f->Log.lfEscapement;
    }
    tr->Add(std::move(e));
}

// Records the ETO_OPAQUE rectangle as a solid fill in the background colour. ExtTextOutImpl calls
// it before drawing, so the fill stands before the text in the trace.
void TraceOpaqueRect(TDC& dc, const TRect& r) {
    TCanvasTrace* tr = ActiveTrace(dc);
    if (!tr) return;
    TCanvasTraceEntry e;
    e.Kind = ctFillRect;
    e.Rect = r;
    e.DeviceRect = ToDeviceRect(dc, r);
    e.Color = dc.St.BkColor;
    e.BrushStyle = BS_SOLID;
    e.Rop = PATCOPY;
    tr->Add(std::move(e));
}

// The common path of TextOut and ExtTextOut: gathers the DC's settings and the options into one
// run, draws and traces it, then moves the current position if asked. It answers success also for
// text that is empty or wholly clipped.
BOOL ExtTextOutImpl(TDC& dc, Integer x, Integer y, UINT options, const TRect* rect, const String& text,
                    const Integer* dx) {
    TFontFace* face = FaceOf(dc);
    TTextOut t;
    bool updateCP = (dc.St.TextAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the x and y passed in are ignored and the text starts at the current
    // position.
    t.Ref = updateCP ? dc.St.Pos : TPoint{x, y};
    t.Align = dc.St.TextAlign;
    t.Text = &text;
    t.Opaque = dc.St.BkMode == OPAQUE;
    // Both options need the rectangle, so a null one switches them off.
    t.OpaqueRect = (options & ETO_OPAQUE) && rect ? rect : nullptr;
    t.ClipRect = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    t.Dx = dx;
    t.Justify = true;
    t.Rtl = (options & ETO_RTLREADING) || (dc.St.TextAlign & TA_RTLREADING);
    if (t.OpaqueRect) TraceOpaqueRect(dc, *t.OpaqueRect);
    TTextBox box = DrawRun(dc, face, t);
    if (!text.empty()) TraceText(dc, box, text);
    if (updateCP) {
        // The position moves on to where the next text should join: from 100 with a width of 40 it
        // goes to 140 for left and to 60 for right alignment. Centred text leaves it alone.
        Integer w = ToLogicalX(dc, box.Width);
        UINT h = dc.St.TextAlign & (TA_RIGHT | TA_CENTER);
        if (h == TA_LEFT) dc.St.Pos.X += w;
        else if (h == TA_RIGHT) dc.St.Pos.X -= w;
    }
    return 1;
}

// A negative count reads up to the terminating zero, and any other count takes exactly that many
// characters, zeros included. A null text is empty whatever the count.
String FromCounted(const Char* text, Integer count) {
    if (!text) return {};
    if (count < 0) return String(text);
    return String(text, std::size_t(count));
}

// ---- DrawText's layout

struct TRun {
    String Text;
    Integer X = 0; // device pixels from the line's start
    // Indices into this run's Text, not into the line's.
    std::vector<std::size_t> Underlines;
};

// Text is the whole line, used for measuring, tracing and DT_MODIFYSTRING; Runs are its pieces
// between tabs, which are drawn one by one.
struct TLine {
    String Text; // as shown (tabs still in it)
    std::vector<std::size_t> Underlines;
    std::vector<TRun> Runs;
    Integer Width = 0; // device pixels
};

// An empty text gives no lines but still a LineHeight, so its height comes out as zero.
struct TLayout {
    std::vector<TLine> Lines;
    Integer LineHeight = 0; // device pixels
    Integer Width = 0;      // widest line, device pixels
    bool Shortened = false; // an ellipsis replaced text
};

// Measures, splits and shortens lines for one LayoutText call, in device pixels. Width and Runs
// apply the same tab rule and must keep doing so, or lines would be broken at one width and drawn
// at another.
class TLayouter {
public:
    // The tab width is at least 1 because Width and Runs divide by it.
    TLayouter(TFontFace* face, UINT format, Integer tabPx)
        : FFace(face), FFormat(format), FTabPx(std::max(tabPx, 1)), FRtl((format & DT_RTLREADING) != 0) {}

    Integer Width(const String& s) const {
        if (!(FFormat & DT_EXPANDTABS) || s.find(u'\t') == String::npos) return FaceTextWidth(FFace, s, FRtl);
        Integer x = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = s.find(u'\t', start);
            x += FaceTextWidth(FFace, s.substr(start, tab == String::npos ? String::npos : tab - start), FRtl);
            if (tab == String::npos) break;
            // Goes to the next stop strictly beyond x: with stops each 64 pixels, text ending at
            // 70 continues at 128, and so does text ending exactly at 64.
            x = (x / FTabPx + 1) * FTabPx;
            start = tab + 1;
        }
        return x;
    }

    std::vector<TRun> Runs(const TLine& line) const {
        std::vector<TRun> runs;
        if (!(FFormat & DT_EXPANDTABS) || line.Text.find(u'\t') == String::npos) {
            runs.push_back({line.Text, 0, line.Underlines});
            return runs;
        }
        Integer x = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.Text.find(u'\t', start);
            std::size_t end = tab == String::npos ? line.Text.size() : tab;
            // Two tabs in a row make a run with empty text, which draws nothing but keeps the
            // pieces in order.
            TRun r{line.Text.substr(start, end - start), x, {}};
            // Underlines are shared out among the pieces and rebased to each; one that fell on a
            // tab is dropped.
            for (std::size_t u : line.Underlines)
                if (u >= start && u < end) r.Underlines.push_back(u - start);
            x += FaceTextWidth(FFace, r.Text, FRtl);
            runs.push_back(std::move(r));
            if (tab == String::npos) break;
            x = (x / FTabPx + 1) * FTabPx;
            start = tab + 1;
        }
        return runs;
    }

    // The longest prefix length k (not splitting a surrogate pair, and, for
    // whole words, ending at a blank) with fits(k).
    template <class Fits>
    static std::size_t LongestFitting(const String& s, bool words, Fits fits) {
        // Collects the permitted lengths, then searches them by halving. For \"ab cd\" by whole
        // words these are 0, 2 and 5. The search relies on fits being monotone: once a length
        // fails, longer ones must fail too.
        std::vector<std::size_t> cuts;
        for (std::size_t k = 0; k <= s.size(); ++k) {
            // A cut before a low surrogate would split a pair, so that length is not offered.
            if (k > 0 && k < s.size() && s[k] >= 0xDC00 && s[k] <= 0xDFFF) continue;
            if (words && k > 0 && k < s.size() && s[k] != u' ') continue;
            cuts.push_back(k);
        }
        std::size_t lo = 0, hi = cuts.size(); // cuts[lo-1] fits; find the last that fits
        // The answer 0 can mean that only the empty prefix fits or that not even that does;
        // callers that care measure again.
        std::size_t best = 0;
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (fits(cuts[mid])) {
                best = cuts[mid];
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return best;
    }

    // Shortens a line that is wider than avail with the format's ellipsis.
    bool Ellipsize(TLine& line, Integer avail) const {
        static const String dots = u"...";
        const String& s = line.Text;
        // Keeps the part from the last backslash on and shortens what stands before it. With room
        // for 10 characters of equal width, \"C:\\docs\\a.txt\" becomes \"C...\\a.txt\". A text
        // without a backslash is shortened at its end instead.
        if (FFormat & DT_PATH_ELLIPSIS) {
            std::size_t slash = s.rfind(u'\\');
            if (slash != String::npos) {
                String suffix = s.substr(slash);
                String prefix = s.substr(0, slash);
                std::size_t k = LongestFitting(prefix, false, [&](std::size_t n) {
                    return Width(prefix.substr(0, n) + dots + suffix) <= avail;
                });
                String candidate = prefix.substr(0, k) + dots + suffix;
                // Even with nothing left of the prefix, the dots and the last part may be too
                // wide; then the line falls through to the ellipsis at the end.
                if (Width(candidate) <= avail) {
                    line.Text = candidate;
                    line.Underlines.clear();
                    return true;
                }
            }
        }
        // Cutting at whole words applies only when DT_WORD_ELLIPSIS stands without the end or path
        // format, either of which cuts between characters.
        bool words = (FFormat & DT_WORD_ELLIPSIS) && !(FFormat & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS));
        std::size_t k = LongestFitting(s, words, [&](std::size_t n) { return Width(s.substr(0, n) + dots) <= avail; });
        // Not even the first word fits beside the dots, so it is cut between characters rather
        // than lost entirely.
        if (words && k == 0)
            k = LongestFitting(s, false, [&](std::size_t n) { return Width(s.substr(0, n) + dots) <= avail; });
        // When there is no room for the dots either, k is 0 and the line becomes the dots alone,
        // wider than avail.
        line.Text = s.substr(0, k) + dots;
        std::vector<std::size_t> kept;
        // Marks on cut characters go; without this they would underline the dots or point past the
        // end.
        for (std::size_t u : line.Underlines)
            if (u < k) kept.push_back(u);
        line.Underlines = kept;
        return true;
    }

    // Breaks a paragraph into lines no wider than avail (words that do not
    // fit alone stay whole, or break between characters for an edit control).
    std::vector<TLine> Wrap(const String& p, const std::vector<std::size_t>& ul, Integer avail) const {
        std::vector<TLine> lines;
        auto emit = [&](std::size_t from, std::size_t to) {
            TLine l;
            l.Text = p.substr(from, to - from);
            for (std::size_t u : ul)
                if (u >= from && u < to) l.Underlines.push_back(u - from);
            lines.push_back(std::move(l));
        };
        std::size_t n = p.size(), pos = 0;
        // An empty paragraph still yields one empty line, which is what gives blank lines their
        // height.
        if (n == 0) {
            emit(0, 0);
            return lines;
        }
        while (pos < n) {
            std::size_t lineStart = pos, lineEnd = pos, i = pos;
            // Takes words while the line fits: j passes the blanks before a word and k its end.
            // With room for 5 equal characters, \"ab cd ef\" gives \"ab cd\" and then \"ef\".
            while (i < n) {
                std::size_t j = i;
                while (j < n && p[j] == u' ') ++j;
                std::size_t k = j;
                while (k < n && p[k] != u' ') ++k;
                if (k == j) { // only blanks are left
                    i = n;
                    // A line of nothing but blanks is kept as it is; after words, trailing blanks
                    // are left out of the line.
                    if (lineEnd == lineStart) lineEnd = n;
                    break;
                }
                // Measured from the start of the line each time, not word by word, because the
                // width of a tab depends on where it begins.
                Integer w = Width(p.substr(lineStart, k - lineStart));
                if (w <= avail) {
                    lineEnd = k;
                    i = k;
                    continue;
                }
                if (lineEnd > lineStart) break; // the word goes to the next line
                // The first word does not fit on its own.
                if ((FFormat & DT_EDITCONTROL) && !(FFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) {
                    String word = p.substr(lineStart, k - lineStart);
                    std::size_t m = LongestFitting(word, false, [&](std::size_t c) { return Width(word.substr(0, c)) <= avail; });
                    // At least one character goes on each line even if it is too wide, and a
                    // surrogate pair counts as one. With m at 0, pos would not move and the loop
                    // would not end.
                    if (m == 0) m = (word.size() > 1 && word[0] >= 0xD800 && word[0] <= 0xDBFF) ? 2 : 1;
                    lineEnd = lineStart + m;
                    i = lineEnd;
                } else {
                    lineEnd = k;
                    i = k;
                }
                break;
            }
            emit(lineStart, lineEnd);
            // i is beyond lineEnd when only blanks were left, so those are skipped instead of
            // starting a line of their own.
            pos = std::max(i, lineEnd);
            // The blanks at a break belong to neither line.
            while (pos < n && p[pos] == u' ') ++pos;
        }
        return lines;
    }

private:
    TFontFace* FFace;
    UINT FFormat;
    Integer FTabPx;
    bool FRtl;
};

// Removes accelerator marks: "&&" is one "&", "&x" is x, underlined unless
// the format hides prefixes.
String StripPrefixes(const String& s, UINT format, std::vector<std::size_t>& underlines) {
    // The text passes unchanged, ampersands included, and no underlines are recorded.
    if (format & DT_NOPREFIX) return s;
    String out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) break; // a lone mark at the end shows nothing
        if (s[i + 1] == u'&') {
            out += u'&';
            ++i;
            continue;
        }
        // Only the mark is skipped here; the next turn of the loop appends the character, which
        // lands at out.size(). \"S&ave && exit\" becomes \"Save & exit\" with index 1 underlined.
        if (!(format & DT_HIDEPREFIX)) underlines.push_back(out.size());
    }
    return out;
}

// Works in a fixed order: marks are removed first so that they take no width, then paragraphs are
// split, wrapped, shortened and cut into runs. The result depends on the available width alone,
// not on where the text will stand.
TLayout LayoutText(TFontFace* face, const String& text, UINT format, Integer availDevice, Integer tabChars) {
    const TFaceMetrics& m = FaceMetrics(face);
    TLayout out;
    out.LineHeight = m.Height + ((format & DT_EXTERNALLEADING) ? m.ExternalLeading : 0);
    // Tab stops are given in average characters: 8 of them at 7 pixels each put a stop at each 56
    // pixels.
    TLayouter lay(face, format, tabChars * m.AveCharWidth);
    if (text.empty()) return out;

    std::vector<std::size_t> ul;
    String shown = StripPrefixes(text, format, ul);

    // Paragraphs: CR LF, CR or LF end one, except on a single line, where
    // they show as nothing.
    std::vector<std::pair<String, std::vector<std::size_t>>> paragraphs;
    {
        String cur;
        std::vector<std::size_t> curUl;
        std::size_t ui = 0;
        bool single = (format & DT_SINGLELINE) != 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // ul is ascending, so one pass over it keeps up with i. Using <= also passes marks at
            // positions that were jumped over, such as the LF of a CR LF pair.
            bool marked = false;
            while (ui < ul.size() && ul[ui] <= i) marked |= ul[ui++] == i;
            Char c = shown[i];
            if (c == u'\r' || c == u'\n') {
                if (single) continue;
                paragraphs.push_back({cur, curUl});
                cur.clear();
                curUl.clear();
                // CR LF counts as one break; \"a\", CR LF, CR LF, \"b\" therefore gives three
                // paragraphs with an empty one in the middle.
                if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') ++i;
                continue;
            }
            if (marked) curUl.push_back(cur.size());
            cur += c;
        }
        // Added even when empty, so a text that ends with a line break has an empty last line.
        paragraphs.push_back({cur, curUl});
    }

    // DT_SINGLELINE wins over DT_WORDBREAK.
    bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    for (auto& [para, paraUl] : paragraphs) {
        std::vector<TLine> lines;
        if (wrap) lines = lay.Wrap(para, paraUl, availDevice);
        else lines.push_back({para, paraUl, {}, 0});
        for (TLine& l : lines) {
            l.Width = lay.Width(l.Text);
            // Each wrapped line is tested by itself, so a single overlong word can be shortened in
            // the middle of a text. With no width available, lines stay whole.
            if (ellipsis && availDevice > 0 && l.Width > availDevice) {
                out.Shortened |= lay.Ellipsize(l, availDevice);
                l.Width = lay.Width(l.Text);
            }
            // Must come after the shortening, since the runs are copies of the line's final text.
            l.Runs = lay.Runs(l);
            out.Width = std::max(out.Width, l.Width);
            out.Lines.push_back(std::move(l));
        }
    }
    return out;
}

// Lays the text out, then either reports its size (DT_CALCRECT) or draws it line by line.
// Rectangle and margins are logical, the layout is in device pixels, and the result is the height
// in logical units, including any vertical offset when drawing.
Integer DrawTextCore(TDC& dc, const String& text, TRect& rect, UINT format, DRAWTEXTPARAMS* params,
                     String* modified) {
    TFontFace* face = FaceOf(dc);
    Integer left = rect.Left + (params ? params->iLeftMargin : 0);
    Integer right = rect.Right - (params ? params->iRightMargin : 0);
    Integer tabChars = 8;
    // A positive iTabLength comes first; otherwise DT_TABSTOP takes the length from bits 8 to 15
    // of the format, where 0 counts as 1.
    if (params && params->iTabLength > 0) tabChars = params->iTabLength;
    else if (format & DT_TABSTOP) tabChars = std::max<Integer>(1, (format >> 8) & 0xFF);
    if (params) params->uiLengthDrawn = UINT(text.size());

    Integer availDevice = ToDeviceX(dc, right - left);
    // Margins wider than the rectangle leave no width: wrapping then puts each word on a line of
    // its own, and no ellipsis is made.
    if (right < left) availDevice = 0;
    TLayout lay = LayoutText(face, text, format, availDevice, tabChars);
    // Rounded once and then multiplied, so lines are evenly spaced and the measured height agrees
    // with the drawn one.
    Integer lineH = ToLogicalY(dc, lay.LineHeight);
    Integer count = Integer(lay.Lines.size());
    Integer height = count * lineH;

    // Filled only when an ellipsis was made. The lines are joined as shown, so accelerator marks
    // are already gone and wrapped lines are separated by CR LF.
    if (modified && lay.Shortened) {
        String s;
        for (std::size_t i = 0; i < lay.Lines.size(); ++i) {
            if (i) s += u"\r\n";
            s += lay.Lines[i].Text;
        }
        *modified = s;
    }

    if (format & DT_CALCRECT) {
        // Left and Top stay put, while Right and Bottom are set to the text's size, whether that
        // grows or shrinks the rectangle. A text 120 wide with margins of 5 and 5 gives a width of
        // 130.
        rect.Right = rect.Left + ToLogicalX(dc, lay.Width) + (params ? params->iLeftMargin + params->iRightMargin : 0);
        rect.Bottom = rect.Top + height;
        return height;
    }

    Integer top = rect.Top, offset = 0;
    // Vertical placement needs DT_SINGLELINE. In a rectangle 40 high, a line of 16 is moved down
    // by 12 when centred and by 24 at the bottom; the offset is negative when the line is taller
    // than the rectangle.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) offset = (rect.Bottom - rect.Top - height) / 2;
        else if (format & DT_BOTTOM) offset = rect.Bottom - rect.Top - height;
    }
    top += offset;

    // The edges are put in order, so a rectangle given with its sides swapped still clips to the
    // same area.
    TRect clip{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
               std::max(rect.Top, rect.Bottom)};
    bool clipped = !(format & DT_NOCLIP);
    // The DC's alignment is set aside while the lines are drawn and put back after the loop. Leave
    // the loop with break, not return, or the caller's setting is lost.
    UINT savedAlign = dc.St.TextAlign;
    dc.St.TextAlign = TA_LEFT | TA_TOP;
    for (Integer i = 0; i < count; ++i) {
        TLine& line = lay.Lines[std::size_t(i)];
        Integer y = top + i * lineH;
        // An edit control shows no partly visible last line.
        if ((format & DT_EDITCONTROL) && i > 0 && y + lineH > rect.Bottom) break;
        Integer w = ToLogicalX(dc, line.Width);
        Integer x = left;
        if (format & DT_CENTER) x = left + (right - left - w) / 2;
        else if (format & DT_RIGHT) x = right - w;
        TTextBox lineBox;
        bool first = true;
        for (TRun& run : line.Runs) {
            // Justify stays false, so the extras of SetTextJustification do not apply to DrawText;
            // the layout did not count them either.
            TTextOut t;
            t.Ref = {x + ToLogicalX(dc, run.X), y};
            t.Align = TA_LEFT | TA_TOP;
            t.Text = &run.Text;
            t.Opaque = dc.St.BkMode == OPAQUE;
            t.ClipRect = clipped ? &clip : nullptr;
            t.Rtl = (format & DT_RTLREADING) != 0;
            t.TextShown = !(format & DT_PREFIXONLY);
            t.Underlines = &run.Underlines;
            TTextBox b = DrawRun(dc, face, t);
            // The first box is copied, not united with the empty lineBox, and the others then
            // extend it. This gives the trace one entry per line, however many tabs split it.
            if (first) lineBox = b;
            else {
                lineBox.Logical = RectUnion(lineBox.Logical, b.Logical);
                lineBox.Device = RectUnion(lineBox.Device, b.Device);
                lineBox.Visible |= b.Visible;
            }
            first = false;
        }
        if (!line.Text.empty() && !(format & DT_PREFIXONLY)) TraceText(dc, lineBox, line.Text);
    }
    dc.St.TextAlign = savedAlign;
    return offset + height;
}

// Serves the overloads that take a character pointer. buffer is where a shortened text may be
// written, and may be the same memory as text, which is copied before anything is written. A null
// text is accepted only with a count of zero.
Integer DrawTextBuffer(HDC h, Char* buffer, const Char* text, Integer count, TRect* rect, UINT format,
                       DRAWTEXTPARAMS* params) {
    TDC* dc = FindDC(h);
    if (!dc || !rect || (!text && count != 0)) return 0;
    String s = FromCounted(text, count);
    String modified;
    bool modify = buffer && (format & DT_MODIFYSTRING);
    Integer r = DrawTextCore(*dc, s, *rect, format, params, modify ? &modified : nullptr);
    // Empty means that nothing was shortened, and the buffer is left untouched.
    if (modify && !modified.empty()) {
        // The caller's buffer has room for the text plus four characters.
        std::size_t room = s.size() + 4;
        // One place is kept for the terminating zero: for a text of 10 characters at most 13 are
        // copied, and with the zero that makes 14.
        std::size_t n = std::min(modified.size(), room - 1);
        std::copy_n(modified.begin(), n, buffer);
        buffer[n] = 0;
    }
    return r;
}

} // namespace

UINT SetTextAlign(HDC h, UINT align) {
    return SetDCSetting(h, &TDCState::TextAlign, align, true, 0xFFFFFFFF); // GDI_ERROR
}

UINT GetTextAlign(HDC h) {
    return GetDCSetting(h, &TDCState::TextAlign, 0xFFFFFFFF);
}

// The setting stays on the DC for later text calls until it is set again. A count of zero switches
// it off and clears the extra; a negative one is refused.
BOOL SetTextJustification(HDC h, Integer breakExtra, Integer breakCount) {
    TDC* dc = FindDC(h);
    if (!dc || breakCount < 0) return 0;
    dc->St.BreakExtra = breakCount > 0 ? breakExtra : 0;
    dc->St.BreakCount = breakCount;
    return 1;
}

BOOL TextOut(HDC h, Integer x, Integer y, const String& text) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    return ExtTextOutImpl(*dc, x, y, 0, nullptr, text, nullptr);
}

BOOL TextOut(HDC h, Integer x, Integer y, const Char* text, Integer count) {
    if (!text && count != 0) return 0;
    return TextOut(h, x, y, FromCounted(text, count));
}

// count is unsigned here, so there is no form that reads up to a terminating zero. dx, when given,
// must hold an advance for each of the count characters.
BOOL ExtTextOut(HDC h, Integer x, Integer y, UINT options, const TRect* rect, const Char* text, UINT count,
                const Integer* dx) {
    TDC* dc = FindDC(h);
    if (!dc || (!text && count != 0)) return 0;
    return ExtTextOutImpl(*dc, x, y, options, rect, text ? String(text, count) : String(), dx);
}

BOOL ExtTextOut(HDC h, Integer x, Integer y, UINT options, const TRect* rect, const String& text) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    return ExtTextOutImpl(*dc, x, y, options, rect, text, nullptr);
}

Integer DrawText(HDC h, const String& text, TRect& rect, UINT format) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    return DrawTextCore(*dc, text, rect, format, nullptr, nullptr);
}

// The text is constant, so no buffer is passed and DT_MODIFYSTRING has no effect.
Integer DrawText(HDC h, const Char* text, Integer count, TRect* rect, UINT format) {
    return DrawTextBuffer(h, nullptr, text, count, rect, format, nullptr);
}

// The writable overload passes the text as its own output buffer. With DT_MODIFYSTRING it needs
// room for four more characters than the text.
Integer DrawText(HDC h, Char* text, Integer count, TRect* rect, UINT format) {
    return DrawTextBuffer(h, text, text, count, rect, format, nullptr);
}

Integer DrawTextEx(HDC h, const Char* text, Integer count, TRect* rect, UINT format, DRAWTEXTPARAMS* params) {
    return DrawTextBuffer(h, nullptr, text, count, rect, format, params);
}

Integer DrawTextEx(HDC h, Char* text, Integer count, TRect* rect, UINT format, DRAWTEXTPARAMS* params) {
    return DrawTextBuffer(h, text, text, count, rect, format, params);
}

Integer DrawTextEx(HDC h, const String& text, TRect& rect, UINT format, DRAWTEXTPARAMS* params) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    return DrawTextCore(*dc, text, rect, format, params, nullptr);
}

// Measures as TextOut would draw without advances, break extras included. Unlike DrawText it
// refuses a negative count instead of looking for the terminating zero.
BOOL GetTextExtentPoint32(HDC h, const Char* text, Integer count, TSize* size) {
    TDC* dc = FindDC(h);
    if (!dc || !size || count < 0 || (!text && count > 0)) return 0;
    String s = text ? String(text, std::size_t(count)) : String();
    TFontFace* face = FaceOf(*dc);
    Integer w = FaceTextWidth(face, s);
    for (Integer e : BreakExtras(*dc, s)) w += e;
    *size = {ToLogicalX(*dc, w), ToLogicalY(*dc, FaceMetrics(face).Height)};
    return 1;
}

BOOL GetTextExtentPoint32(HDC h, const String& text, TSize* size) {
    return GetTextExtentPoint32(h, text.data(), Integer(text.size()), size);
}

// Finds how many characters fit into maxExtent, and the extent up to each one. fit, dx and size
// may each be null; dx gets all count extents, also those beyond maxExtent.
BOOL GetTextExtentExPoint(HDC h, const Char* text, Integer count, Integer maxExtent, Integer* fit, Integer* dx,
                          TSize* size) {
    TDC* dc = FindDC(h);
    if (!dc || count < 0 || (!text && count > 0)) return 0;
    const std::u16string_view s = text ? std::u16string_view(text, std::size_t(count)) : std::u16string_view();
    TFontFace* face = FaceOf(*dc);
    const std::vector<Integer>& pos = FaceCaretPositions(face, s);
    Integer fitted = 0;
    if (AbsScaleX(*dc) == 1.0) {
        // Device pixels are logical units: the positions are the answer.
        for (Integer i = 0; i < count; ++i) {
            // Entry i + 1 is the position after character i, so pos has one entry more than the
            // text, and its last is the full width.
            const Integer ext = pos[std::size_t(i) + 1];
            if (dx) dx[i] = ext;
            // Comparing fitted with i stops the count at the first character that does not fit:
            // extents 8, 16, 24 and a limit of 20 give 2.
            if (ext <= maxExtent && fitted == i) fitted = i + 1;
        }
    } else {
        for (Integer i = 0; i < count; ++i) {
            Integer ext = ToLogicalX(*dc, pos[std::size_t(i) + 1]);
            if (dx) dx[i] = ext;
            if (ext <= maxExtent && fitted == i) fitted = i + 1;
        }
    }
    if (fit) *fit = fitted;
    if (size) *size = {ToLogicalX(*dc, pos.back()), ToLogicalY(*dc, FaceMetrics(face).Height)};
    return 1;
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    TDC* dc = FindDC(h);
    if (!dc || !tm) return 0;
    TFontObject* f = dc->St.Font ? dc->St.Font : StockFont(SYSTEM_FONT);
    const TFaceMetrics& m = FaceMetrics(FaceOf(*dc));
    TEXTMETRIC r;
    r.tmAscent = ToLogicalY(*dc, m.Ascent);
    r.tmDescent = ToLogicalY(*dc, m.Descent);
    // The sum of the rounded parts, so that ascent and descent add up to the height. At scale 1.5,
    // 13 and 4 pixels become 9 and 3, giving 12, where rounding their sum of 17 would give 11.
    r.tmHeight = r.tmAscent + r.tmDescent;
    r.tmInternalLeading = ToLogicalY(*dc, m.InternalLeading);
    r.tmExternalLeading = ToLogicalY(*dc, m.ExternalLeading);
    r.tmAveCharWidth = ToLogicalX(*dc, m.AveCharWidth);
    r.tmMaxCharWidth = ToLogicalX(*dc, m.MaxCharWidth);
    // A weight of zero means that the font request left it open; it is reported as normal.
    r.tmWeight = f->Log.lfWeight <= 0 ? FW_NORMAL : f->Log.lfWeight;
    r.tmItalic = f->Log.lfItalic ? 1 : 0;
    r.tmUnderlined = f->Log.lfUnderline ? 1 : 0;
    r.tmStruckOut = f->Log.lfStrikeOut ? 1 : 0;
    r.tmDigitizedAspectX = r.tmDigitizedAspectY = GetScreenLogPixels();
    // Bit 0 set means variable pitch; outline (vector, TrueType) faces.
    r.tmPitchAndFamily = Byte((m.PitchAndFamily & 1) | 0x06 | (f->Log.lfPitchAndFamily & 0xF0));
    // DEFAULT_CHARSET is a request rather than a real character set, so ANSI is reported in its
    // place.
    r.tmCharSet = f->Log.lfCharSet == DEFAULT_CHARSET ? Byte(ANSI_CHARSET) : f->Log.lfCharSet;
    *tm = r;
    return 1;
}

// Without a buffer it answers the size needed, terminating zero included; with one, the number of
// characters copied, without the zero. For \"System\" that is 7, or 3 with \"Sys\" copied when
// count is 4.
Integer GetTextFace(HDC h, Integer count, Char* faceName) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    String name = GetTextFace(h);
    if (!faceName) return Integer(name.size()) + 1;
    if (count <= 0) return 0;
    std::size_t n = std::min<std::size_t>(name.size(), std::size_t(count - 1));
    std::copy_n(name.begin(), n, faceName);
    faceName[n] = 0;
    return Integer(n);
}

String GetTextFace(HDC h) {
    TDC* dc = FindDC(h);
    if (!dc) return {};
    TFontObject* f = dc->St.Font ? dc->St.Font : StockFont(SYSTEM_FONT);
    String name = GetFaceName(f->Log);
    return name.empty() ? String(u"System") : name;
}

} // namespace velmora
