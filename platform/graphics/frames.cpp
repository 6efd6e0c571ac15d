/*
 * Draws classic edges, control faces, patterned lines and shared checkerboard bitmaps from filled
 * rectangles and small pixel sketches. DrawFrameControl checks its arguments, then dispatches on
 * the type to a helper. Push, scroll and caption buttons get their face from ButtonFace, which
 * goes through DrawEdge for most states, and their glyph on top. Sketch users build the picture in
 * a TPixelSketch and finish with Paint. Rectangles are shrunk by passing the result of one ring to
 * the next, and the caller's rectangle is changed only at the end. The one lasting state is the
 * pattern cache behind AllocPatternBitmap.
 */
#include "platform/graphics/frames.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/pixelsketch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// Uses the background mode as a probe: the real modes, TRANSPARENT and OPAQUE, are nonzero, so
// zero marks a handle that is no usable DC.
bool ValidDC(HDC dc) { return GetBkMode(dc) != 0; }

COLORREF Sys(Integer index) { return GetSysColor(index); }

// Does not clamp: a side shorter than 2 * d comes out inverted, so callers must allow for tiny
// rectangles.
TRect Deflate(const TRect& r, Integer d) { return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// The square of the rectangle's smaller side, centred in it.
TRect CentredSquare(const TRect& r) {
    // An odd remainder goes to the right or bottom. A 20 x 13 rectangle gives a square of 13 with
    // 3 pixels free on the left and 4 on the right.
    Integer m = std::min(r.Width(), r.Height());
    Integer l = r.Left + (r.Width() - m) / 2, t = r.Top + (r.Height() - m) / 2;
    return {l, t, l + m, t + m};
}

// ---- DrawEdge

struct TRingColors {
    // Decides whether the ring is drawn. The colours alone mean nothing, since EdgeColors may set
    // them for a ring that was not asked for.
    bool Present = false;
    COLORREF TopLeft = 0;
    COLORREF BottomRight = 0;
};

// Fills in only the rings named in edge, so both structures must arrive with Present false. Within
// a ring the raised bit is tested first and wins if the sunken bit is set too.
void EdgeColors(UINT edge, UINT flags, TRingColors& outer, TRingColors& inner) {
    bool soft = flags & BF_SOFT;
    if (edge & BDR_OUTER) {
        outer.Present = true;
        if (edge & BDR_RAISEDOUTER) {
            outer.TopLeft = Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
            outer.BottomRight = Sys(COLOR_3DDKSHADOW);
        } else {
            outer.TopLeft = Sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            outer.BottomRight = Sys(COLOR_BTNHIGHLIGHT);
        }
    }
    if (edge & BDR_INNER) {
        inner.Present = true;
        if (edge & BDR_RAISEDINNER) {
            inner.TopLeft = Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
            inner.BottomRight = Sys(COLOR_BTNSHADOW);
        } else {
            inner.TopLeft = Sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            inner.BottomRight = Sys(COLOR_3DLIGHT);
        }
    }
    // Runs last because it replaces the raised or sunken colours chosen above. BF_MONO wins over
    // BF_FLAT, and Present is left alone, so an absent ring stays absent.
    if (flags & BF_MONO) {
        outer.TopLeft = outer.BottomRight = Sys(COLOR_WINDOWFRAME);
        inner.TopLeft = inner.BottomRight = Sys(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        outer.TopLeft = outer.BottomRight = Sys(COLOR_BTNSHADOW);
        inner.TopLeft = inner.BottomRight = Sys(COLOR_BTNFACE);
    }
}

// One ring along the sides in flags; answers the rectangle inside it.
TRect DrawRing(HDC dc, TRect r, UINT flags, const TRingColors& c) {
    // An empty rectangle comes back unchanged, so callers can keep nesting rings without testing
    // for room.
    if (r.IsEmpty()) return r;
    if (flags & BF_TOP) FillSolidRect(dc, {r.Left, r.Top, r.Right, r.Top + 1}, c.TopLeft);
    if (flags & BF_LEFT) FillSolidRect(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, c.TopLeft);
    if (flags & BF_BOTTOM) FillSolidRect(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, c.BottomRight);
    if (flags & BF_RIGHT) FillSolidRect(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, c.BottomRight);
    // The sides move only after the four fills, which need the original extents. With BF_RECT a 10
    // x 10 rectangle at the origin becomes (1, 1, 9, 9); with BF_TOP alone only Top moves.
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_BOTTOM) --r.Bottom;
    if (flags & BF_RIGHT) --r.Right;
    return r;
}

void DrawDiagonalEdge(HDC dc, const TRect& r, UINT flags, const TRingColors& outer, const TRingColors& inner,
                      COLORREF middle) {
    if (r.IsEmpty()) return;
    // Top and right win when opposite bits are both set or both missing, so BF_DIAGONAL with
    // BF_RECT still ends in the top-right corner.
    bool endBottom = (flags & BF_BOTTOM) && !(flags & BF_TOP);
    bool endLeft = (flags & BF_LEFT) && !(flags & BF_RIGHT);
    // Right and bottom are exclusive, so the last pixels inside are one less.
    Integer l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
    TPoint start, end, inside;
    Integer dx;
    // Each case picks the line's two corners, the corner on the side to be filled, and the step dx
    // towards that side. For a 10 x 10 rectangle at the origin ending top right: start (0, 9), end
    // (9, 0), inside (9, 9), dx 1.
    if (!endBottom && !endLeft) { start = {l, b}; end = {rr, t}; inside = {rr, b}; dx = 1; }
    else if (endBottom && endLeft) { start = {rr, t}; end = {l, b}; inside = {l, t}; dx = -1; }
    else if (!endBottom) { start = {rr, b}; end = {l, t}; inside = {l, b}; dx = -1; }
    else { start = {l, t}; end = {rr, b}; inside = {rr, t}; dx = 1; }
    TPixelSketch s(dc, r);
    // Filled before the lines so that they lie on top. The sign of the cross product tells which
    // side of the line a pixel is on: in the 10 x 10 case (9, 9) gives 81 and is filled, (0, 0)
    // gives -81 and is skipped, and (5, 4) gives 0 because it is on the line.
    if (flags & BF_MIDDLE) {
        auto cross = [&](double px, double py) {
            return double(end.X - start.X) * (py - start.Y) - double(end.Y - start.Y) * (px - start.X);
        };
        double side = cross(inside.X, inside.Y);
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x) {
                double c = cross(x, y);
                if (c != 0 && (c > 0) == (side > 0)) s.Set(x, y, middle);
            }
    }
    bool top = !endBottom;
    if (outer.Present) s.Line(start, end, top ? outer.TopLeft : outer.BottomRight);
    if (inner.Present) {
        TPoint a = start, e = end;
        // The inner line steps aside only for an outer one; drawn alone, it runs exactly from
        // corner to corner.
        if (outer.Present) { a.X += dx; e.X += dx; }
        s.Line(a, e, top ? inner.TopLeft : inner.BottomRight);
    }
    s.Paint();
}

} // namespace

BOOL DrawEdge(HDC DC, TRect* Rect, UINT Edge, UINT Flags) {
    if (!Rect || !ValidDC(DC)) return 0;
    TRingColors outer, inner;
    EdgeColors(Edge, Flags, outer, inner);
    COLORREF middle = Sys((Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    // Leaves before the ring code, so BF_ADJUST has no effect on diagonals.
    if (Flags & BF_DIAGONAL) {
        DrawDiagonalEdge(DC, *Rect, Flags, outer, inner, middle);
        return 1;
    }
    // Works on a copy, so without BF_ADJUST the caller's rectangle keeps its value. The middle is
    // filled after both rings because only then does r hold what they enclose.
    TRect r = *Rect;
    if (outer.Present) r = DrawRing(DC, r, Flags, outer);
    if (inner.Present) r = DrawRing(DC, r, Flags, inner);
    if (Flags & BF_MIDDLE) FillSolidRect(DC, r, middle);
    if (Flags & BF_ADJUST) *Rect = r;
    return 1;
}

namespace {

// ---- DrawFrameControl

// An arrow glyph centred in r, embossed when inactive.
void ArrowGlyph(HDC dc, const TRect& r, const TRect& clip, TArrowDirection dir, COLORREF color, bool inactive) {
    // h is the arrow's depth along its direction, about a quarter of the smaller side, and the tip
    // is placed so that this depth is centred. In a 17 x 17 rectangle h is 4, and a down arrow
    // spans rows 6 to 9 with its tip at (8, 9).
    Integer m = std::min(r.Width(), r.Height());
    if (m <= 0) return;
    Integer h = std::max<Integer>(1, (m + 1) / 4);
    TPoint tip;
    switch (dir) {
    case adUp: tip = {r.Left + (r.Width() - 1) / 2, r.Top + (r.Height() - h) / 2}; break;
    case adDown: tip = {r.Left + (r.Width() - 1) / 2, r.Top + (r.Height() - h) / 2 + h - 1}; break;
    case adLeft: tip = {r.Left + (r.Width() - h) / 2, r.Top + (r.Height() - 1) / 2}; break;
    case adRight: tip = {r.Left + (r.Width() - h) / 2 + h - 1, r.Top + (r.Height() - 1) / 2}; break;
    }
    TPixelSketch s(dc, clip);
    // The highlight copy goes first so that the shadow copy covers it where they overlap.
    if (inactive) {
        s.Arrow({tip.X + 1, tip.Y + 1}, h, dir, Sys(COLOR_BTNHIGHLIGHT));
        s.Arrow(tip, h, dir, Sys(COLOR_BTNSHADOW));
    } else {
        s.Arrow(tip, h, dir, color);
    }
    s.Paint();
}

// The face of push, scroll and caption buttons; answers the inside of its edge.
TRect ButtonFace(HDC dc, const TRect& r, UINT state, bool soft) {
    // The styles are tried in the order mono, flat, pushed, checked, plain. A button both pushed
    // and checked therefore looks pressed, without the checkerboard, and DFCS_HOT counts only for
    // a flat button that is neither.
    bool pushed = state & DFCS_PUSHED, checked = state & DFCS_CHECKED;
    // Serves both as a flag to pass to DrawEdge and as the test for whether to fill by hand below.
    UINT middle = (state & DFCS_TRANSPARENT) ? 0u : UINT(BF_MIDDLE);
    TRect in = r;
    if (state & DFCS_MONO) {
        DrawEdge(dc, &in, (pushed || checked) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MONO | middle | BF_ADJUST);
    } else if (state & DFCS_FLAT) {
        if (pushed || checked) DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT | middle | BF_ADJUST);
        else if (state & DFCS_HOT) DrawEdge(dc, &in, BDR_RAISEDINNER, BF_RECT | middle | BF_ADJUST);
        else DrawEdge(dc, &in, EDGE_RAISED, BF_RECT | BF_FLAT | middle | BF_ADJUST);
    } else if (pushed) {
        // A pressed button: dark frame, shadow inside it.
        FrameSolidRect(dc, in, Sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
        in = Deflate(in, 1);
        // The second frame makes a pressed soft button as thick as a raised one: 24 x 24 leaves 20
        // x 20 inside in both states. A pressed scroll button has one frame and leaves 22 x 22.
        if (soft) {
            FrameSolidRect(dc, in, Sys(COLOR_BTNSHADOW));
            in = Deflate(in, 1);
        }
        if (middle) FillSolidRect(dc, in, Sys(COLOR_BTNFACE));
    } else if (checked) {
        // No BF_MIDDLE here, because the checkerboard is the fill.
        DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (middle) {
            TPixelSketch s(dc, in);
            s.Checker(in, Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT));
            s.Paint();
        }
    } else {
        DrawEdge(dc, &in, EDGE_RAISED, BF_RECT | (soft ? UINT(BF_SOFT) : 0u) | middle | BF_ADJUST);
    }
    return in;
}

void DrawCheckBox(HDC dc, const TRect& r, UINT state) {
    TRect box = CentredSquare(r);
    if (box.IsEmpty()) return;
    TRect in = box;
    // Mono and flat boxes have a one-pixel frame, the others a two-pixel sunken edge, so a
    // 13-pixel box leaves 11 or 9 pixels for the mark.
    if (state & DFCS_MONO) { FrameSolidRect(dc, box, Sys(COLOR_WINDOWFRAME)); in = Deflate(box, 1); }
    else if (state & DFCS_FLAT) { FrameSolidRect(dc, box, Sys(COLOR_BTNSHADOW)); in = Deflate(box, 1); }
    else DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool mixed = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    // Pushed and inactive both grey the inside, but only inactive or mixed changes the mark's
    // colour, so a pressed checked box keeps a text-coloured mark.
    bool dim = state & (DFCS_PUSHED | DFCS_INACTIVE);
    TPixelSketch s(dc, in);
    if (!(state & DFCS_TRANSPARENT)) {
        if (mixed) s.Checker(in, Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT));
        else s.Fill(in, Sys(dim ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    if (state & DFCS_CHECKED) {
        // Keeps a pixel of air around the mark unless the inside is 4 pixels or less. A 13-pixel
        // sunken box has 9 inside, a 7-pixel mark and a stroke of lround(7 * 3 / 7) = 3.
        TRect mark = in.Width() > 4 ? Deflate(in, 1) : in;
        Integer side = std::min(mark.Width(), mark.Height());
        COLORREF c = Sys((mixed || (state & DFCS_INACTIVE)) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
        s.CheckMark(mark, c, std::max<Integer>(1, Integer(std::lround(side * 3.0 / 7.0))));
    }
    s.Paint();
}

void DrawRadio(HDC dc, const TRect& r, UINT state) {
    TRect box = CentredSquare(r);
    if (box.IsEmpty()) return;
    TPixelSketch s(dc, box);
    // The button kinds sit in the low five bits; masking drops the state bits.
    UINT kind = state & 0x1F;
    // The mask is white outside the disc and black inside. ANDed onto a surface it clears just the
    // disc, where the image can then be ORed in.
    if (kind & DFCS_BUTTONRADIOMASK) {
        s.Fill(box, RGB(255, 255, 255));
        s.Disc(box, RGB(0, 0, 0));
        s.Paint();
        return;
    }
    // Black corners leave the surface unchanged when the image is ORed over the masked area.
    if (kind & DFCS_BUTTONRADIOIMAGE) s.Fill(box, RGB(0, 0, 0));
    TRect in = Deflate(box, 1);
    if (state & DFCS_MONO) s.Disc(box, Sys(COLOR_WINDOWFRAME));
    else if (state & DFCS_FLAT) s.Disc(box, Sys(COLOR_BTNSHADOW));
    else {
        s.SplitDisc(box, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
        s.SplitDisc(in, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
        in = Deflate(in, 1);
    }
    if (!(state & DFCS_TRANSPARENT))
        s.Disc(in, Sys((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        // The dot is a third of the box, at least 2 pixels. A 13-pixel box gives d = 4 and o = 4,
        // so the dot covers pixels 4 to 7.
        Integer m = box.Width();
        Integer d = std::max<Integer>(2, m / 3);
        Integer o = (m - d) / 2;
        s.Disc({box.Left + o, box.Top + o, box.Left + o + d, box.Top + o + d},
               Sys((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
    }
    s.Paint();
}

BOOL DrawButton(HDC dc, TRect* rect, UINT state) {
    // DFCS_BUTTONPUSH is tested first, then the radio bits. DFCS_BUTTONCHECK is zero and cannot be
    // tested, so check boxes are whatever remains. Only push buttons honour DFCS_ADJUSTRECT.
    if (state & DFCS_BUTTONPUSH) {
        TRect in = ButtonFace(dc, *rect, state, true);
        if (state & DFCS_ADJUSTRECT) *rect = in;
    } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOMASK | DFCS_BUTTONRADIOIMAGE)) {
        DrawRadio(dc, *rect, state);
    } else {
        DrawCheckBox(dc, *rect, state);
    }
    return 1;
}

void DrawSizeGrip(HDC dc, const TRect& r, UINT state, bool leftCorner) {
    if (!(state & DFCS_TRANSPARENT)) FillSolidRect(dc, r, Sys(COLOR_BTNFACE));
    Integer m = std::min(r.Width(), r.Height());
    TPixelSketch s(dc, r);
    Integer b = r.Bottom - 1;
    // Diagonals step away from the corner in groups of four: one highlight, two shadow, one gap.
    // With m = 16 the gaps fall at 4, 8 and 12, which leaves four ridges.
    for (Integer j = 1; j < m; ++j) {
        Integer k = j % 4;
        if (k == 0) continue;
        COLORREF c = Sys(k == 1 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        if (leftCorner) s.Line({r.Left + j, b}, {r.Left, b - j}, c);
        else s.Line({r.Right - 1 - j, b}, {r.Right - 1, b - j}, c);
    }
    s.Paint();
}

BOOL DrawScroll(HDC dc, TRect* rect, UINT state) {
    UINT kind = state & 0xFF;
    if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        DrawSizeGrip(dc, *rect, state, kind == DFCS_SCROLLSIZEGRIPRIGHT);
        return 1;
    }
    TArrowDirection dir;
    switch (kind) {
    case DFCS_SCROLLUP: dir = adUp; break;
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLCOMBOBOX: dir = adDown; break;
    case DFCS_SCROLLLEFT: dir = adLeft; break;
    case DFCS_SCROLLRIGHT: dir = adRight; break;
    // Unknown kinds leave before the face is drawn, so nothing is painted for them.
    default: return 0;
    }
    // The checked bit is removed so that ButtonFace never gives an arrow button the sunken,
    // checkered look.
    TRect in = ButtonFace(dc, *rect, state & ~DFCS_CHECKED, false);
    TRect g = *rect;
    // The arrow is centred on the whole button, not on the inside of its edge, and moves with a
    // press. The sketch still covers the unmoved rectangle.
    if ((state & DFCS_PUSHED) && !(state & DFCS_FLAT)) g = {g.Left + 1, g.Top + 1, g.Right + 1, g.Bottom + 1};
    ArrowGlyph(dc, g, *rect, dir, Sys(COLOR_BTNTEXT), state & DFCS_INACTIVE);
    if (state & DFCS_ADJUSTRECT) *rect = in;
    return 1;
}

// The caption glyphs, drawn into the square glyph box of side g at (x, y).
void CaptionGlyph(TPixelSketch& s, UINT kind, Integer x, Integer y, Integer g, COLORREF c, COLORREF face) {
    // Strokes are two pixels thick once the glyph box reaches 7.
    Integer tk = g >= 7 ? 2 : 1;
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        for (Integer i = 0; i < g; ++i) {
            // Spreads the slant over g rows so that the last row ends flush with the box: for g =
            // 8 and tk = 2, dx runs 0, 1, 2, 3, 3, 4, 5, 6. The second fill mirrors the first. The
            // test on g avoids dividing by zero.
            Integer dx = g > 1 ? Integer(std::lround(double(i) * (g - tk) / (g - 1))) : 0;
            s.Fill({x + dx, y + i, x + dx + tk, y + i + 1}, c);
            s.Fill({x + g - tk - dx, y + i, x + g - dx, y + i + 1}, c);
        }
        break;
    case DFCS_CAPTIONMIN:
        s.Fill({x + 1, y + g - tk, x + g - 1, y + g}, c);
        break;
    case DFCS_CAPTIONMAX:
        s.Fill({x, y, x + g, y + tk}, c);
        s.Fill({x, y, x + 1, y + g}, c);
        s.Fill({x + g - 1, y, x + g, y + g}, c);
        s.Fill({x, y + g - 1, x + g, y + g}, c);
        break;
    case DFCS_CAPTIONRESTORE: {
        // Each window is three quarters of the box, so for g = 8 they are 6 pixels wide and offset
        // by 2.
        Integer b = std::max<Integer>(3, g * 3 / 4);
        auto box = [&](Integer bx, Integer by, bool clear) {
            if (clear) s.Fill({bx, by, bx + b, by + b}, face);
            s.Fill({bx, by, bx + b, by + tk}, c);
            s.Fill({bx, by, bx + 1, by + b}, c);
            s.Fill({bx + b - 1, by, bx + b, by + b}, c);
            s.Fill({bx, by + b - 1, bx + b, by + b}, c);
        };
        // The back window must come first: the front one clears its own area and so hides the
        // lines behind it.
        box(x + g - b, y, false);
        box(x, y + g - b, true);
        break;
    }
    case DFCS_CAPTIONHELP: {
        // The strokes below form one path: over the top, down the right side, back to the middle
        // and down the stem. With g = 12 and tk = 2 the stem's line runs from row 6 to row 8 at cx
        // = x + 5, and the dot fills rows 10 and 11.
        Integer cx = x + (g - tk) / 2;
        s.Line({x + 1, y + 1}, {x + 2, y}, c, tk);
        s.Line({x + 2, y}, {x + g - 3, y}, c, tk);
        s.Line({x + g - 3, y}, {x + g - tk, y + 1}, c, tk);
        s.Line({x + g - tk, y + 1}, {x + g - tk, y + 2}, c, tk);
        s.Line({x + g - tk, y + 2}, {cx, y + g / 2}, c, tk);
        s.Line({cx, y + g / 2}, {cx, y + g - 4}, c, tk);
        s.Fill({cx, y + g - tk, cx + tk, y + g}, c);
        break;
    }
    default: break;
    }
}

BOOL DrawCaption(HDC dc, TRect* rect, UINT state) {
    UINT kind = state & 0xFF;
    if (kind > DFCS_CAPTIONHELP) return 0;
    TRect in = ButtonFace(dc, *rect, state, true);
    // A reference to the caller's rectangle, so *rect may be changed only after the glyph has been
    // placed and painted.
    const TRect& r = *rect;
    // The glyph takes four sevenths of the smaller side, at least 3 pixels: a 16 x 14 button gives
    // g = 8 at offset (4, 3).
    Integer g = std::max<Integer>(3, std::min(r.Width(), r.Height()) * 4 / 7);
    Integer x = r.Left + (r.Width() - g) / 2, y = r.Top + (r.Height() - g) / 2;
    if ((state & DFCS_PUSHED) && !(state & DFCS_FLAT)) { ++x; ++y; }
    TPixelSketch s(dc, r);
    COLORREF face = Sys(COLOR_BTNFACE);
    if (state & DFCS_INACTIVE) {
        CaptionGlyph(s, kind, x + 1, y + 1, g, Sys(COLOR_BTNHIGHLIGHT), face);
        CaptionGlyph(s, kind, x, y, g, Sys(COLOR_BTNSHADOW), face);
    } else {
        CaptionGlyph(s, kind, x, y, g, Sys(COLOR_BTNTEXT), face);
    }
    s.Paint();
    if (state & DFCS_ADJUSTRECT) *rect = in;
    return 1;
}

BOOL DrawMenuGlyph(HDC dc, TRect* rect, UINT state) {
    UINT kind = state & 0xFF;
    const TRect& r = *rect;
    const COLORREF black = RGB(0, 0, 0);
    TPixelSketch s(dc, r);
    if (!(state & DFCS_TRANSPARENT)) s.Fill(r, RGB(255, 255, 255));
    Integer m = std::min(r.Width(), r.Height());
    switch (kind) {
    case DFCS_MENUARROW:
    case DFCS_MENUARROWRIGHT: {
        // Both directions use the same columns and differ only in which end is the tip. For 16 x
        // 16, h is 4 and left is 6, so the right arrow's tip is at x = 9 and the left arrow's at x
        // = 6.
        Integer h = std::max<Integer>(1, m / 4);
        Integer cy = r.Top + (r.Height() - 1) / 2;
        Integer left = r.Left + (r.Width() - h) / 2;
        if (kind == DFCS_MENUARROW) s.Arrow({left + h - 1, cy}, h, adRight, black);
        else s.Arrow({left, cy}, h, adLeft, black);
        break;
    }
    case DFCS_MENUCHECK: {
        // For a 16-pixel square the mark is 7 pixels wide with a stroke of 3; the floors keep tiny
        // glyphs visible.
        Integer k = std::max<Integer>(3, m * 7 / 16);
        Integer l = r.Left + (r.Width() - k) / 2, t = r.Top + (r.Height() - k) / 2;
        s.CheckMark({l, t, l + k, t + k}, black, std::max<Integer>(1, Integer(std::lround(k * 3.0 / 7.0))));
        break;
    }
    case DFCS_MENUBULLET: {
        Integer d = std::max<Integer>(2, m * 6 / 16);
        Integer l = r.Left + (r.Width() - d) / 2, t = r.Top + (r.Height() - d) / 2;
        s.Disc({l, t, l + d, t + d}, black);
        break;
    }
    // Leaves before Paint is called, unlike the known kinds.
    default: return 0;
    }
    s.Paint();
    return 1;
}

} // namespace

BOOL DrawFrameControl(HDC DC, TRect* Rect, UINT Type, UINT State) {
    // The helpers dereference the rectangle without testing it and rely on this check.
    if (!Rect || !ValidDC(DC)) return 0;
    switch (Type) {
    case DFC_BUTTON: return DrawButton(DC, Rect, State);
    case DFC_SCROLL: return DrawScroll(DC, Rect, State);
    case DFC_CAPTION: return DrawCaption(DC, Rect, State);
    case DFC_MENU:
    case DFC_POPUPMENU: return DrawMenuGlyph(DC, Rect, State);
    default: return 0;
    }
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
    if (!Canvas) return;
    HDC dc = Canvas->GetHandle();
    TRingColors ring;
    ring.Present = true;
    ring.TopLeft = ColorToRGB(TopColor);
    ring.BottomRight = ColorToRGB(BottomColor);
    // Each pass starts from the rectangle the last one left. A Width of zero or less changes
    // nothing, and shrinking stops once the rectangle is empty: 4 x 4 with Width 5 is used up
    // after two rings.
    for (Integer i = 0; i < Width; ++i) Rect = DrawRing(dc, Rect, BF_RECT, ring);
}

void DrawDottedLine(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2, COLORREF Color) {
    // The ends may come in any order, and the added pixel keeps level lines from having an empty
    // box: (2, 5) to (10, 5) gives (2, 5, 11, 6). The line itself keeps the given order, since the
    // dots count from the first point.
    TRect box{std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2) + 1, std::max(Y1, Y2) + 1};
    TPixelSketch s(DC, box);
    s.DottedLine({X1, Y1}, {X2, Y2}, Color);
    s.Paint();
}

void DrawPatternLine(HDC DC, const TRect& Rect, DWORD Rop) {
    if (Rect.IsEmpty()) return;
    // Black (text colour) bits where x + y is even.
    static const Byte rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    // CreateBitmap takes scan lines padded to 16 bits, which is why eight rows of eight pixels
    // need sixteen bytes.
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    // The brush is used after its source bitmap is gone, so it must not depend on that handle.
    DeleteObject(bits);
    HBRUSH old = SelectObject(DC, brush);
    // A null result means the brush was not selected, so there is nothing to paint with or
    // restore. Otherwise the old brush goes back before the new one is deleted, as a selected
    // object must not be.
    if (old) {
        PatBlt(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Rop);
        SelectObject(DC, old);
    }
    DeleteObject(brush);
}

namespace {

// Bk and Fg are the colours as the caller named them and form the key; BkRGB and FgRGB are what
// they resolved to when the bitmap was last painted.
struct TPatternEntry {
    TColor Bk;
    TColor Fg;
    COLORREF BkRGB;
    COLORREF FgRGB;
    // Held by pointer so that the bitmap's address survives the vector growing and moving its
    // entries.
    std::unique_ptr<TBitmap> Bitmap;
};

// Never destroyed: the bitmaps must not outlive the GDI tables at exit.
std::vector<TPatternEntry>& Patterns() {
    static auto* patterns = new std::vector<TPatternEntry>;
    return *patterns;
}

// Repaints in place, so pointers already handed out stay valid and show the new colours.
void PaintPattern(TPatternEntry& e) {
    HDC dc = e.Bitmap->GetCanvas()->GetHandle();
    TPixelSketch s(dc, {0, 0, 8, 8});
    s.Checker({0, 0, 8, 8}, e.BkRGB, e.FgRGB);
    s.Paint();
}

} // namespace

TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor) {
    COLORREF bk = ColorToRGB(BkColor), fg = ColorToRGB(FgColor);
    for (TPatternEntry& e : Patterns()) {
        // Compares the named colours, not their RGB values, so a system colour and a fixed colour
        // that look alike get separate entries and only the former can change later.
        if (e.Bk != BkColor || e.Fg != FgColor) continue;
        // Staleness is noticed only here: after a system colour change, a bitmap keeps its old
        // look until someone asks for the same pair again.
        if (e.BkRGB != bk || e.FgRGB != fg) {
            e.BkRGB = bk;
            e.FgRGB = fg;
            PaintPattern(e);
        }
        return e.Bitmap.get();
    }
    TPatternEntry e{BkColor, FgColor, bk, fg, std::make_unique<TBitmap>(8, 8)};
    PaintPattern(e);
    Patterns().push_back(std::move(e));
    return Patterns().back().Bitmap.get();
}

// Destroys the bitmaps, so every pointer obtained from AllocPatternBitmap before this call is
// dangling afterwards.
void FreePatternBitmaps() { Patterns().clear(); }

} // namespace velmora
