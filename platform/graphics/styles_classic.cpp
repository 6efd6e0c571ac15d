// The classic look: the system's 3D frames and frame controls in the system
// colours.
#include "platform/graphics/frames.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/styles_internal.h"

#include <algorithm>

namespace velmora::styles {

namespace {

// Draws one classified element of the classic look straight into a device context, keeping nothing
// between calls. DrawClassicElement takes the visual, state and variant, fetches the element's
// colours through ElementPaint, and switches on the visual to fills, DrawEdge or DrawFrameControl.
// Glyphs that the system has no frame control for go through a TPixelSketch in Glyph. The meaning
// of Variant changes with the visual: a check state, an arrow direction, a window part number or a
// plain flag.
COLORREF RGBOf(TColor c) { return ColorToRGB(c); }

// Nothing is clamped: a rectangle narrower than 2 * d comes back with Right less than Left.
TRect Deflate(const TRect& r, Integer d) { return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

bool Off(const TElementInfo& e) { return e.State == vsDisabled || e.State == vsDisabledHot; }

// Hot, defaulted and checked states give 0, so the frame controls drawn with these flags look the
// same as in the normal state.
UINT PushState(const TElementInfo& e) {
    UINT st = 0;
    if (e.State == vsPressed) st |= DFCS_PUSHED;
    if (Off(e)) st |= DFCS_INACTIVE;
    return st;
}

// The default arm serves adRight and also any value outside the enumeration.
UINT ScrollKind(Integer dir) {
    switch (dir) {
    case adUp: return DFCS_SCROLLUP;
    case adDown: return DFCS_SCROLLDOWN;
    case adLeft: return DFCS_SCROLLLEFT;
    default: return DFCS_SCROLLRIGHT;
    }
}

// The callback has finished before Paint runs and before this returns, so callers can capture
// their locals by reference.
void Glyph(HDC dc, const TRect& r, auto draw) {
    TPixelSketch s(dc, r);
    draw(s);
    s.Paint();
}

// A small filled triangle centred in r.
void SortArrow(HDC dc, const TRect& r, Integer dir, COLORREF c) {
    // The height counts twice because the triangle is about twice as wide as it is high. A 20 by 8
    // box gives m = min(20, 16) = 16 and h = 17 / 4 = 4 rows.
    Integer m = std::min(r.Width(), r.Height() * 2);
    Integer h = std::max<Integer>(1, (m + 1) / 4);
    Integer cx = r.Left + (r.Width() - 1) / 2, top = r.Top + (r.Height() - h) / 2;
    Glyph(dc, r, [&](TPixelSketch& s) {
        // The anchor is the first row for up and the last row for down, so both arrows cover the
        // same h rows. Any direction but adUp is drawn as down.
        if (dir == adUp) s.Arrow({cx, top}, h, adUp, c);
        else s.Arrow({cx, top + h - 1}, h, adDown, c);
    });
}

void TreeGlyph(HDC dc, const TRect& r, bool opened, const TElementPaint& c) {
    // The box stays square and stops growing at 9 pixels, however large the row is.
    Integer m = std::min<Integer>(9, std::min(r.Width(), r.Height()));
    TRect b = CentredBox(r, m, m);
    if (b.IsEmpty()) return;
    FrameSolidRect(dc, b, RGBOf(c.Border));
    FillSolidRect(dc, Deflate(b, 1), RGBOf(c.Fill));
    // With m = 9 the centre lies 4 pixels in and a = 9 / 2 - 2 = 2, so the bar is 5 pixels long
    // and stays one pixel clear of the frame on both sides. Small boxes get a = 0, a single pixel.
    Integer cx = b.Left + (m - 1) / 2, cy = b.Top + (m - 1) / 2, a = std::max<Integer>(0, m / 2 - 2);
    COLORREF g = RGBOf(c.Glyph);
    FillSolidRect(dc, {cx - a, cy, cx + a + 1, cy + 1}, g);
    // The upright bar turns the minus of an opened node into the plus of a closed one.
    if (!opened) FillSolidRect(dc, {cx, cy - a, cx + 1, cy + a + 1}, g);
}

// Normal and disabled states draw nothing, so whatever is already behind the button stays visible.
void ToolFace(HDC dc, const TElementInfo& e, const TRect& r) {
    TRect in = r;
    switch (e.State) {
    case vsHot: DrawEdge(dc, &in, BDR_RAISEDINNER, BF_RECT); break;
    case vsPressed: DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT); break;
    case vsChecked:
    case vsCheckedHot: {
        // BF_ADJUST shrinks the rectangle to the inside of the edge; without it the checker
        // pattern would paint over the edge just drawn.
        DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        Glyph(dc, in, [&](TPixelSketch& s) {
            s.Checker(in, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT));
        });
        break;
    }
    default: break;
    }
}

// Variant carries the WP_ part number that ClassifyWindow stored.
void CaptionButton(HDC dc, const TElementInfo& e, const TRect& r) {
    TRect rr = r;
    UINT st = PushState(e);
    switch (e.Variant) {
    case WP_MINBUTTON: DrawFrameControl(dc, &rr, DFC_CAPTION, DFCS_CAPTIONMIN | st); break;
    case WP_MAXBUTTON: DrawFrameControl(dc, &rr, DFC_CAPTION, DFCS_CAPTIONMAX | st); break;
    case WP_RESTOREBUTTON: DrawFrameControl(dc, &rr, DFC_CAPTION, DFCS_CAPTIONRESTORE | st); break;
    case WP_HELPBUTTON: DrawFrameControl(dc, &rr, DFC_CAPTION, DFCS_CAPTIONHELP | st); break;
    case WP_SYSBUTTON: {
        // The window icon's place: a small window.
        Integer m = std::min(r.Width(), r.Height()) * 3 / 4;
        // Multiplying before dividing keeps the precision: a shorter side of 18 gives 54 / 4 = 13
        // pixels.
        TRect b = CentredBox(r, m, m);
        COLORREF c = GetSysColor(Off(e) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
        FillSolidRect(dc, b, GetSysColor(COLOR_WINDOW));
        FrameSolidRect(dc, b, c);
        // Painted after the frame, so the strip covers the frame's top row. With m = 13 it is 3
        // rows high.
        FillSolidRect(dc, {b.Left, b.Top, b.Right, b.Top + std::max<Integer>(1, m / 4)}, GetSysColor(COLOR_ACTIVECAPTION));
        break;
    }
    // Both close parts, WP_CLOSEBUTTON and WP_SMALLCLOSEBUTTON, arrive here.
    default: DrawFrameControl(dc, &rr, DFC_CAPTION, DFCS_CAPTIONCLOSE | st); break;
    }
}

} // namespace

void DrawClassicElement(HDC dc, const TElementInfo& e, const TRect& r) {
    const TElementPaint c = ElementPaint(ClassicLook(), e);
    // A working copy, since the drawing calls take a pointer to a changeable rectangle and
    // BF_ADJUST writes the smaller one back.
    TRect rr = r;
    switch (e.Visual) {
    case vPushButton:
    case vComboReadOnly:
    case vUserButton:
        if (e.State == vsDefaulted) {
            FrameSolidRect(dc, rr, RGBOf(clWindowFrame));
            // The button moves in by one pixel so that it does not paint over the default frame.
            rr = Deflate(rr, 1);
        }
        DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONPUSH | PushState(e));
        break;
    case vCheckBox: {
        UINT st = PushState(e);
        // Variant is 0 for unchecked, 1 for checked and 2 for mixed; the mixed box needs both
        // flags.
        if (e.Variant == 1) st |= DFCS_CHECKED;
        if (e.Variant == 2) st |= DFCS_BUTTON3STATE | DFCS_CHECKED;
        DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONCHECK | st);
        break;
    }
    case vRadioButton:
        DrawFrameControl(dc, &rr, DFC_BUTTON, DFCS_BUTTONRADIO | PushState(e) | (e.Variant ? UINT(DFCS_CHECKED) : 0u));
        break;
    case vGroupBox: DrawEdge(dc, &rr, EDGE_ETCHED, BF_RECT); break;
    case vComboButton: DrawFrameControl(dc, &rr, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | PushState(e)); break;
    case vComboBackground:
    case vEditBackground:
    case vEditCaret:
    case vMenuBarBackground:
    case vMenuBarItem:
    case vPopupBackground:
    case vPopupGutter:
    case vPopupItem:
    case vProgressChunk:
    case vScrollTrack:
    case vTabBody:
    case vTreeItem: FillSolidRect(dc, rr, RGBOf(c.Fill)); break;
    case vComboBorder:
    case vEditBorder:
    case vEditText:
        DrawEdge(dc, &rr, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        // Variant 1 of the combo border is the transparent background: it gets its edge, but what
        // lies inside is left as it was.
        if (e.Variant != 1 || e.Visual != vComboBorder) FillSolidRect(dc, rr, RGBOf(c.Fill));
        break;
    case vCell: FillSolidRect(dc, rr, RGBOf(c.Fill)); break;
    case vFixedCell:
        FillSolidRect(dc, rr, RGBOf(c.Fill));
        // The edge comes after the fill, which covers the same rectangle and would otherwise hide
        // it.
        DrawEdge(dc, &rr, e.State == vsPressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    case vGridSortArrow:
    case vHeaderSortArrow: SortArrow(dc, rr, e.Variant, RGBOf(c.Glyph)); break;
    case vGridIndicator: DrawIndicatorGlyph(dc, rr, e.Variant, RGBOf(c.Glyph)); break;
    case vHeaderItem:
        if (e.State == vsPressed) DrawEdge(dc, &rr, EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE);
        else DrawEdge(dc, &rr, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        break;
    case vPopupBorders: DrawEdge(dc, &rr, EDGE_RAISED, BF_RECT); break;
    case vPopupCheck: {
        Integer m = std::min(rr.Width(), rr.Height());
        COLORREF g = RGBOf(c.Glyph);
        Glyph(dc, rr, [&](TPixelSketch& s) {
            if (e.Variant == 1) {
                // A 16 pixel box gives a bullet of 16 * 6 / 16 = 6 pixels, and a check mark of 7
                // in the branch below.
                Integer d = std::max<Integer>(2, m * 6 / 16);
                s.Disc(CentredBox(rr, d, d), g);
            } else {
                Integer k = std::max<Integer>(3, m * 7 / 16);
                s.CheckMark(CentredBox(rr, k, k), g, std::max<Integer>(1, k * 3 / 7));
            }
        });
        break;
    }
    case vPopupCheckBackground:
        // Variant 1 stands for a bitmap in place of a mark and gets no sunken edge.
        if (e.Variant != 1) DrawEdge(dc, &rr, BDR_SUNKENOUTER, BF_RECT);
        break;
    case vPopupSeparator: {
        Integer cy = rr.Top + rr.Height() / 2;
        // The etched line is two pixels thick, so the rectangle takes one row on each side of cy.
        TRect line{rr.Left, cy - 1, rr.Right, cy + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        break;
    }
    case vPopupSubMenu: {
        Integer m = std::min(rr.Width(), rr.Height());
        Integer h = std::max<Integer>(1, (m + 1) / 2);
        Integer cy = rr.Top + (rr.Height() - 1) / 2, left = rr.Left + (rr.Width() - h) / 2;
        COLORREF g = RGBOf(c.Glyph);
        // The anchor is the arrow's rightmost column; with h = 8 that is left + 7.
        Glyph(dc, rr, [&](TPixelSketch& s) { s.Arrow({left + h - 1, cy}, h, adRight, g); });
        break;
    }
    case vProgressBar: DrawEdge(dc, &rr, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE); break;
    case vScrollArrow:
    case vSpinButton: DrawFrameControl(dc, &rr, DFC_SCROLL, ScrollKind(e.Variant) | PushState(e)); break;
    case vScrollThumb: DrawEdge(dc, &rr, EDGE_RAISED, BF_RECT | BF_MIDDLE); break;
    case vSizeBox:
        // The system flag ending in RIGHT is the grip for a window's lower left corner, so the
        // left aligned variant uses it.
        DrawFrameControl(dc, &rr, DFC_SCROLL, e.Variant ? DFCS_SCROLLSIZEGRIPRIGHT : DFCS_SCROLLSIZEGRIP);
        break;
    case vTabItem: {
        FillSolidRect(dc, rr, RGBOf(c.Fill));
        bool selected = e.State == vsSelected || e.State == vsFocused;
        // The bottom side is left out so that a selected tab runs into its pane; the other tabs
        // are closed below by a highlight line.
        UINT sides = BF_LEFT | BF_TOP | BF_RIGHT;
        TRect edge = rr;
        DrawEdge(dc, &edge, EDGE_RAISED, sides | BF_SOFT);
        if (!selected) FillSolidRect(dc, {rr.Left, rr.Bottom - 1, rr.Right, rr.Bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    }
    case vTabPane: DrawEdge(dc, &rr, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE); break;
    case vToolButton:
    case vToolSplitButton: ToolFace(dc, e, rr); break;
    case vToolDropDownButton:
    case vToolSplitDropDown: {
        ToolFace(dc, e, rr);
        TRect arrow = rr;
        // The arrow takes the right third, at least 9 pixels and never past the left side: 36 wide
        // gives 12, 20 wide gives 9. A split drop-down is all arrow and keeps the full rectangle.
        if (e.Visual == vToolDropDownButton) arrow.Left = std::max(rr.Left, rr.Right - std::max<Integer>(9, rr.Width() / 3));
        COLORREF g = RGBOf(c.Glyph);
        Integer cx = arrow.Left + (arrow.Width() - 1) / 2, cy = arrow.Top + (arrow.Height() - 3) / 2;
        Glyph(dc, rr, [&](TPixelSketch& s) { s.Arrow({cx, cy + 2}, 3, adDown, g); });
        break;
    }
    case vToolSeparator:
        // Variant 0 is the upright line between buttons side by side, and the other variant lies
        // flat.
        if (e.Variant == 0) {
            Integer cx = rr.Left + rr.Width() / 2;
            TRect line{cx - 1, rr.Top, cx + 1, rr.Bottom};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        } else {
            Integer cy = rr.Top + rr.Height() / 2;
            TRect line{rr.Left, cy - 1, rr.Right, cy + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        }
        break;
    case vToolTip:
    case vHint:
        FillSolidRect(dc, rr, RGBOf(c.Fill));
        FrameSolidRect(dc, rr, RGBOf(c.Border));
        break;
    case vToolTipClose: {
        if (e.State == vsHot) DrawEdge(dc, &rr, BDR_RAISEDINNER, BF_RECT);
        if (e.State == vsPressed) DrawEdge(dc, &rr, BDR_SUNKENOUTER, BF_RECT);
        Integer m = std::max<Integer>(3, std::min(r.Width(), r.Height()) / 2);
        TRect b = CentredBox(r, m, m);
        COLORREF g = RGBOf(c.Glyph);
        Glyph(dc, r, [&](TPixelSketch& s) {
            // The right and bottom bounds are exclusive, so the last pixel of the cross is one
            // less.
            s.Line({b.Left, b.Top}, {b.Right - 1, b.Bottom - 1}, g);
            s.Line({b.Left, b.Bottom - 1}, {b.Right - 1, b.Top}, g);
        });
        break;
    }
    case vTreeGlyph: TreeGlyph(dc, rr, e.Variant == 1, c); break;
    case vTreeBranch: {
        Integer cx = rr.Left + rr.Width() / 2;
        DrawDottedLine(dc, cx, rr.Top, cx, rr.Bottom, RGBOf(c.Border));
        break;
    }
    case vCaption: FillGradient(dc, rr, RGBOf(c.Fill), RGBOf(c.Fill2), false); break;
    case vFrame: {
        FillSolidRect(dc, rr, RGBOf(c.Fill));
        // Variant is the WP_ frame part; only the side that part stands for gets a raised edge.
        UINT side = e.Variant == WP_FRAMELEFT ? BF_LEFT : e.Variant == WP_FRAMERIGHT ? BF_RIGHT : BF_BOTTOM;
        DrawEdge(dc, &rr, EDGE_RAISED, side);
        break;
    }
    case vCaptionButton: CaptionButton(dc, e, rr); break;
    case vNone: break;
    }
}

} // namespace velmora::styles
