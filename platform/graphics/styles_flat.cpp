// The flat looks (the themed system look and the custom style): plain boxes
// with one-pixel borders, chevrons and marks in the look's palette.
#include "platform/graphics/frames.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/styles_internal.h"

#include <algorithm>

namespace velmora::styles {

namespace {

// Moves all four edges without clamping, so r must be at least 2 * d in each direction or the
// result comes out inverted: 3 pixels wide with d = 2 gives a width of -1.
TRect Deflate(const TRect& r, Integer d) { return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// clNone means the part is not painted at all, so it is tested before the conversion to RGB.
// Everything built on this helper inherits the rule, lines included.
void Fill(HDC dc, const TRect& r, TColor c) {
    if (c != clNone) FillSolidRect(dc, r, ColorToRGB(c));
}

// The fill goes down first so the border stays on top. Either colour may be clNone on its own: a
// group box passes no fill and gets just the outline.
void Box(HDC dc, const TRect& r, TColor fill, TColor border) {
    Fill(dc, r, fill);
    if (border != clNone) FrameSolidRect(dc, r, ColorToRGB(border));
}

// The end coordinates are exclusive, as in a rectangle, so passing r.Left and r.Right covers the
// full width without spilling over.
void HLine(HDC dc, Integer l, Integer r, Integer y, TColor c) { Fill(dc, {l, y, r, y + 1}, c); }
void VLine(HDC dc, Integer x, Integer t, Integer b, TColor c) { Fill(dc, {x, t, x + 1, b}, c); }

// The tip of a glyph h deep centred in r, pointing dir.
TPoint CentredTip(const TRect& r, TArrowDirection dir, Integer h) {
    // Subtracting 1 lands on a real pixel: for edges 0 and 9 the centre is 4, and for 0 and 10 it
    // is also 4, left of the true middle. The tip then moves half the depth towards dir so that
    // the whole glyph, not its tip, is centred. With cy = 4 and h = 4 a downward tip sits at 6.
    Integer cx = r.Left + (r.Width() - 1) / 2, cy = r.Top + (r.Height() - 1) / 2;
    switch (dir) {
    case adDown:
        return {cx, cy + h / 2};
    case adUp:
        return {cx, cy - h / 2};
    case adLeft:
        return {cx - h / 2, cy};
    case adRight:
        return {cx + h / 2, cy};
    }
    return {};
}

// A chevron centred in r.
// Small glyphs (sort arrows, drop-down marks) keep to a few pixels whatever
// the rectangle.
void CentredChevron(HDC dc, const TRect& r, TArrowDirection dir, TColor c, Integer divisor = 4,
                    Integer maxDepth = 1 << 20) {
    if (c == clNone || r.IsEmpty()) return;
    Integer m = std::min(r.Width(), r.Height());
    // The inner max keeps the upper bound from dropping below 2, because std::clamp needs its
    // bounds in order. A short side of 16 with divisor 2 and maxDepth 4 gives 8, cut to 4; a side
    // of 6 with divisor 4 gives 1, raised to 2.
    Integer h = std::clamp<Integer>(m / divisor, 2, std::max<Integer>(2, maxDepth));
    // The stroke doubles once the short side reaches 28 pixels, so large chevrons do not look
    // thin.
    Integer t = m >= 28 ? 2 : 1;
    TPixelSketch s(dc, r);
    s.Chevron(CentredTip(r, dir, h), h, dir, ColorToRGB(c), t);
    s.Paint();
}

// Unlike the chevron, the depth has no upper limit and always follows the short side: 16 pixels
// give 4.
void CentredArrow(HDC dc, const TRect& r, TArrowDirection dir, TColor c) {
    if (c == clNone || r.IsEmpty()) return;
    Integer m = std::min(r.Width(), r.Height());
    Integer h = std::max<Integer>(2, m / 4);
    TPixelSketch s(dc, r);
    s.Arrow(CentredTip(r, dir, h), h, dir, ColorToRGB(c));
    s.Paint();
}

void CheckBox(HDC dc, const TElementInfo& e, const TElementPaint& c, const TRect& r) {
    Integer m = std::min(r.Width(), r.Height());
    TRect b = CentredBox(r, m, m);
    if (b.IsEmpty()) return;
    // The box goes straight to dc before the sketch is painted, which leaves the mark on top.
    Box(dc, b, c.Fill, c.Border);
    TPixelSketch s(dc, b);
    COLORREF g = ColorToRGB(c.Glyph);
    // Variant 1 is a check mark and 2 a filled square; other values leave the box empty. At m = 13
    // the check is inset by 2 with a stroke of 16 / 7 = 2, and the square is inset by 3, leaving 7
    // pixels.
    if (e.Variant == 1) {
        TRect mark = Deflate(b, std::max<Integer>(2, m / 5));
        s.CheckMark(mark, g, std::max<Integer>(1, (m + 3) / 7));
    } else if (e.Variant == 2) {
        s.Fill(Deflate(b, std::max<Integer>(2, m / 4)), g);
    }
    s.Paint();
}

void Radio(HDC dc, const TElementInfo& e, const TElementPaint& c, const TRect& r) {
    Integer m = std::min(r.Width(), r.Height());
    TRect b = CentredBox(r, m, m);
    if (b.IsEmpty()) return;
    TPixelSketch s(dc, b);
    // The ring is what remains of the border disc after a disc one pixel smaller covers it, so the
    // order matters.
    s.Disc(b, ColorToRGB(c.Border));
    s.Disc(Deflate(b, 1), ColorToRGB(c.Fill));
    if (e.Variant == 1) {
        // The dot scales from 5 pixels in a 13 pixel button; at 16 it is 80 / 13 = 6.
        Integer d = std::max<Integer>(2, m * 5 / 13);
        s.Disc(CentredBox(b, d, d), ColorToRGB(c.Glyph));
    }
    s.Paint();
}

// Just the right and bottom edges are drawn, both inside r. Adjoining cells supply the other two
// sides, so shared borders stay one pixel thick.
void CellLines(HDC dc, const TRect& r, TColor c) {
    HLine(dc, r.Left, r.Right, r.Bottom - 1, c);
    VLine(dc, r.Right - 1, r.Top, r.Bottom, c);
}

void Background(HDC dc, const TRect& r, const TElementPaint& c, bool gradient) {
    // A gradient needs two real, different colours; otherwise the flat Fill colour is used and
    // Fill2 is ignored.
    if (gradient && c.Fill != clNone && c.Fill2 != clNone && c.Fill != c.Fill2)
        FillGradient(dc, r, ColorToRGB(c.Fill), ColorToRGB(c.Fill2), true);
    else Fill(dc, r, c.Fill);
}

void CaptionGlyph(HDC dc, const TRect& r, Integer part, TColor c) {
    Integer m = std::min(r.Width(), r.Height());
    Integer g = std::max<Integer>(3, m / 2);
    TRect b = CentredBox(r, g, g);
    COLORREF k = ColorToRGB(c);
    TPixelSketch s(dc, r);
    auto outline = [&](const TRect& x) {
        s.Fill({x.Left, x.Top, x.Right, x.Top + 1}, k);
        s.Fill({x.Left, x.Bottom - 1, x.Right, x.Bottom}, k);
        s.Fill({x.Left, x.Top, x.Left + 1, x.Bottom}, k);
        s.Fill({x.Right - 1, x.Top, x.Right, x.Bottom}, k);
    };
    switch (part) {
    case WP_CLOSEBUTTON:
    case WP_SMALLCLOSEBUTTON:
        s.Line({b.Left, b.Top}, {b.Right - 1, b.Bottom - 1}, k);
        s.Line({b.Left, b.Bottom - 1}, {b.Right - 1, b.Top}, k);
        break;
    case WP_MINBUTTON: s.Fill({b.Left, b.Top + g / 2, b.Right, b.Top + g / 2 + 1}, k); break;
    case WP_MAXBUTTON: outline(b); break;
    case WP_RESTOREBUTTON: {
        // Two overlapping squares, back at top right and front at bottom left. With g = 10, q is
        // 7: back spans 3 to 10 across and 0 to 7 down, front the reverse. The back square gets
        // just its top and right edges, since its other two would run through the front one.
        Integer q = std::max<Integer>(2, g * 3 / 4);
        TRect back{b.Right - q, b.Top, b.Right, b.Top + q}, front{b.Left, b.Bottom - q, b.Left + q, b.Bottom};
        s.Fill({back.Left, back.Top, back.Right, back.Top + 1}, k);
        s.Fill({back.Right - 1, back.Top, back.Right, back.Bottom}, k);
        outline(front);
        break;
    }
    case WP_HELPBUTTON: {
        // A question mark: a hook curling back to the centre column, a short stem, then a dot. For
        // a 10 pixel box at the origin the stem runs from row 5 to row 7, row 8 stays blank and
        // the dot is at (4, 9).
        Integer cx = b.Left + (g - 1) / 2;
        s.Line({b.Left, b.Top + 1}, {b.Left + 1, b.Top}, k);
        s.Line({b.Left + 1, b.Top}, {b.Right - 2, b.Top}, k);
        s.Line({b.Right - 2, b.Top}, {b.Right - 1, b.Top + 1}, k);
        s.Line({b.Right - 1, b.Top + 1}, {cx, b.Top + g / 2}, k);
        s.Line({cx, b.Top + g / 2}, {cx, b.Bottom - 3}, k);
        s.Set(cx, b.Bottom - 1, k);
        break;
    }
    default: // the system button: a small window, its title bar two pixels deep
        outline(b);
        s.Fill({b.Left, b.Top + 1, b.Right, b.Top + 2}, k);
        break;
    }
    s.Paint();
}

void SizeGrip(HDC dc, const TRect& r, bool left, TColor c) {
    COLORREF k = ColorToRGB(c);
    TPixelSketch s(dc, r);
    // Dots in a triangle against the bottom corner, two pixels each, three
    // pixels apart.
    for (Integer row = 0; row < 3; ++row)
        for (Integer col = 0; col <= row; ++col) {
            // Row 2 is the lowest and longest, with three dots at Bottom - 3; row 0 has one at
            // Bottom - 9. Columns count inward from the chosen side, and a one-pixel margin stays
            // free at the corner.
            Integer y = r.Bottom - 3 - (2 - row) * 3;
            Integer x = left ? r.Left + 1 + col * 3 : r.Right - 3 - col * 3;
            s.Fill({x, y, x + 2, y + 2}, k);
        }
    s.Paint();
}

} // namespace

// Colours are resolved once for the element and its state, then the visual picks the shape.
// Variant has no fixed meaning: it may be a mark, an arrow direction, an orientation or a window
// part, depending on the case.
void DrawFlatElement(HDC dc, const TLook& look, const TElementInfo& e, const TRect& r) {
    const TElementPaint c = ElementPaint(look, e);
    switch (e.Visual) {
    case vPushButton:
    case vComboReadOnly:
    case vUserButton:
        Box(dc, r, c.Fill, c.Border);
        // A second frame just inside the first gives the default button a two-pixel border.
        if (e.State == vsDefaulted) FrameSolidRect(dc, Deflate(r, 1), ColorToRGB(c.Border));
        break;
    case vCheckBox: CheckBox(dc, e, c, r); break;
    case vRadioButton: Radio(dc, e, c, r); break;
    case vGroupBox: Box(dc, r, clNone, c.Border); break;
    case vComboButton:
        Fill(dc, r, c.Fill);
        CentredChevron(dc, r, adDown, c.Glyph);
        break;
    case vComboBorder:
    case vEditBorder:
    case vEditText:
        // Variant 1 of the combo border draws the outline alone and leaves the interior as it was.
        Box(dc, r, (e.Visual == vComboBorder && e.Variant == 1) ? clNone : c.Fill, c.Border);
        // Focus thickens the bottom edge to two pixels; it must follow the box, whose fill would
        // cover the upper row.
        if (e.State == vsFocused) Fill(dc, {r.Left, r.Bottom - 2, r.Right, r.Bottom}, c.Border);
        break;
    case vComboBackground:
    case vEditBackground:
    case vEditCaret:
    case vMenuBarBackground:
    case vMenuBarItem:
    case vPopupBackground:
    case vProgressChunk:
    case vScrollTrack:
    case vTabBody:
    case vTreeItem: Fill(dc, r, c.Fill); break;
    case vCell:
        Background(dc, r, c, e.Variant == 2);
        // Selected cells skip the lines, so the selection fill reaches the cell's edges. Fixed
        // cells below keep theirs in every state.
        if (e.State != vsSelected) CellLines(dc, r, c.Border);
        break;
    case vFixedCell:
        Background(dc, r, c, e.Variant == 2);
        CellLines(dc, r, c.Border);
        break;
    case vGridSortArrow:
    // Divisor 2 with a cap of 4 keeps the arrow small: a short side of 6 gives depth 3, and 8 or
    // more gives 4.
    case vHeaderSortArrow: CentredChevron(dc, r, TArrowDirection(e.Variant), c.Glyph, 2, 4); break;
    case vGridIndicator: DrawIndicatorGlyph(dc, r, e.Variant, ColorToRGB(c.Glyph)); break;
    case vHeaderItem:
        Fill(dc, r, c.Fill);
        CellLines(dc, r, c.Border);
        break;
    case vPopupBorders: Box(dc, r, clNone, c.Border); break;
    case vPopupCheck: {
        Integer m = std::min(r.Width(), r.Height());
        TPixelSketch s(dc, r);
        COLORREF g = ColorToRGB(c.Glyph);
        // Variant 1 marks the item with a dot, anything else with a check. At m = 16 the dot is 6
        // pixels across; the check takes 8 with a stroke of 2.
        if (e.Variant == 1) {
            Integer d = std::max<Integer>(2, m * 3 / 8);
            s.Disc(CentredBox(r, d, d), g);
        } else {
            Integer k = std::max<Integer>(3, m / 2);
            s.CheckMark(CentredBox(r, k, k), g, std::max<Integer>(1, k / 4));
        }
        s.Paint();
        break;
    }
    case vPopupCheckBackground: Box(dc, r, c.Fill, e.Variant == 1 ? clNone : c.Border); break;
    case vPopupGutter:
        Fill(dc, r, c.Fill);
        VLine(dc, r.Right - 1, r.Top, r.Bottom, c.Border);
        break;
    case vPopupItem: Box(dc, r, c.Fill, c.Border); break;
    case vPopupSeparator: {
        Integer cy = r.Top + r.Height() / 2;
        HLine(dc, r.Left + 1, r.Right - 1, cy, c.Border);
        break;
    }
    case vPopupSubMenu: CentredChevron(dc, r, adRight, c.Glyph, 2, 4); break;
    case vProgressBar: Box(dc, r, c.Fill, c.Border); break;
    case vScrollArrow:
        Fill(dc, r, c.Fill);
        CentredChevron(dc, r, TArrowDirection(e.Variant), c.Glyph, 3);
        break;
    case vScrollThumb: {
        // Fill2 covers the whole rectangle first and the narrower bar in Fill goes over it.
        // Variant 1 insets the sides, other values the top and bottom, so the bar keeps its full
        // length: a width of 17 is inset by 4, leaving 9.
        Fill(dc, r, c.Fill2);
        TRect bar = r;
        if (e.Variant == 1) {
            Integer inset = std::max<Integer>(2, r.Width() / 4);
            bar.Left += inset;
            bar.Right -= inset;
        } else {
            Integer inset = std::max<Integer>(2, r.Height() / 4);
            bar.Top += inset;
            bar.Bottom -= inset;
        }
        Fill(dc, bar, c.Fill);
        break;
    }
    case vSizeBox:
        Fill(dc, r, c.Fill);
        SizeGrip(dc, r, e.Variant == 1, c.Glyph);
        break;
    case vSpinButton:
        Box(dc, r, c.Fill, c.Border);
        CentredArrow(dc, Deflate(r, 1), TArrowDirection(e.Variant), c.Glyph);
        break;
    case vTabItem: {
        // A focused tab counts as selected. Such a tab has no bottom line, leaving it open towards
        // the pane, and gets a two-pixel band in the glyph colour over its top border.
        bool selected = e.State == vsSelected || e.State == vsFocused;
        Fill(dc, r, c.Fill);
        HLine(dc, r.Left, r.Right, r.Top, c.Border);
        VLine(dc, r.Left, r.Top, r.Bottom, c.Border);
        VLine(dc, r.Right - 1, r.Top, r.Bottom, c.Border);
        if (selected) Fill(dc, {r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + 2)}, c.Glyph);
        else HLine(dc, r.Left, r.Right, r.Bottom - 1, c.Border);
        break;
    }
    case vTabPane: Box(dc, r, c.Fill, c.Border); break;
    case vToolButton:
    case vToolSplitButton: Box(dc, r, c.Fill, c.Border); break;
    case vToolDropDownButton: {
        Box(dc, r, c.Fill, c.Border);
        TRect arrow = r;
        // The arrow takes the right third of the button, at least 9 pixels, but never starts left
        // of the button: width 60 gives a 20 pixel strip, 24 gives 9, and 6 gives the whole width.
        arrow.Left = std::max(r.Left, r.Right - std::max<Integer>(9, r.Width() / 3));
        CentredChevron(dc, arrow, adDown, c.Glyph, 2, 4);
        break;
    }
    case vToolSplitDropDown:
        Box(dc, r, c.Fill, c.Border);
        CentredChevron(dc, r, adDown, c.Glyph, 2, 4);
        break;
    case vToolSeparator:
        if (e.Variant == 0) VLine(dc, r.Left + r.Width() / 2, r.Top + 2, r.Bottom - 2, c.Border);
        else HLine(dc, r.Left + 2, r.Right - 2, r.Top + r.Height() / 2, c.Border);
        break;
    case vToolTip: Box(dc, r, c.Fill, c.Border); break;
    case vHint:
        Background(dc, r, c, true);
        Box(dc, r, clNone, c.Border);
        break;
    case vToolTipClose: Fill(dc, r, c.Fill); CaptionGlyph(dc, r, WP_CLOSEBUTTON, c.Glyph); break;
    case vTreeGlyph:
        // The fixed box keeps the chevron the same size in taller rows: 16 / 3 gives a depth of 5.
        // Variant 1 points down, others right.
        CentredChevron(dc, CentredBox(r, 16, 16), e.Variant == 1 ? adDown : adRight, c.Glyph, 3);
        break;
    // The line runs the full height, so branches in stacked rows join up.
    case vTreeBranch: VLine(dc, r.Left + r.Width() / 2, r.Top, r.Bottom, c.Border); break;
    case vCaption:
    case vFrame: Fill(dc, r, c.Fill); break;
    case vCaptionButton:
        Fill(dc, r, c.Fill);
        // Variant carries the window part here; a part without its own glyph gets the system
        // button's small window.
        CaptionGlyph(dc, r, e.Variant, c.Glyph);
        break;
    case vNone: break;
    }
}

} // namespace velmora::styles
