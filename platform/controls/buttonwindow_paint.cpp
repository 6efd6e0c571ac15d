// How a button window looks: the classic faces of push buttons, check and
// radio boxes and group frames.
#include "platform/controls/buttonwindow.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// Side of the square that holds a check box or a radio circle, in pixels. PaintCheck places both
// the box and the caption from it.
constexpr Integer BoxSize = 13;

// Turns the window's BS_ alignment bits into DT_ flags. BS_CENTER is BS_LEFT and BS_RIGHT
// together, so the masked value has to be compared as a whole; testing single bits would take
// centred text for left-aligned. With none of these bits set, the caller's defaultAlign decides.
UINT TextFlags(DWORD style, UINT defaultAlign) {
    UINT flags = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_CENTER) {
    case BS_LEFT: flags |= DT_LEFT; break;
    case BS_RIGHT: flags |= DT_RIGHT; break;
    case BS_CENTER: flags |= DT_CENTER; break;
    default: flags |= defaultAlign; break;
    }
    // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, so a wrapping caption gets
    // no vertical flag here and Caption centres it by measuring. A single line without vertical
    // bits is centred.
    if (!(style & BS_MULTILINE)) {
        switch (style & BS_VCENTER) {
        case BS_TOP: break;
        case BS_BOTTOM: flags |= DT_BOTTOM; break;
        default: flags |= DT_VCENTER; break;
        }
    }
    return flags;
}

// Text drawn in Rect (vertically centred also for several lines).
void Caption(TCanvas* c, const String& text, TRect r, UINT flags, bool enabled, COLORREF color) {
    // The text is measured at the full width first, then the rectangle is moved to the middle: in
    // a height of 40, text 26 high starts 7 below the top. Text higher than the rectangle gives a
    // negative difference, which max turns into 0, so it starts at the top and runs over the
    // bottom instead of losing its first line.
    if (flags & DT_WORDBREAK) {
        TRect m = r;
        DrawControlText(c, text, m, flags | DT_CALCRECT, TColor(color));
        const Integer top = r.Top + std::max(0, (r.Height() - m.Height()) / 2);
        r = TRect{r.Left, top, r.Right, top + m.Height()};
    }
    if (enabled)
        DrawControlText(c, text, r, flags, TColor(color));
    else
        DrawDisabledText(c, text, r, flags);
}

// The caption's own rectangle inside Area (for the focus rectangle).
TRect CaptionBounds(TCanvas* c, const String& text, const TRect& area, UINT flags) {
    // Measuring with DT_CALCRECT gives the size of the text but not its aligned place, so the
    // position is worked out again below. A caption 40 wide, centred in an area 100 wide, starts
    // at 30.
    TRect m = area;
    DrawControlText(c, text, m, (flags & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT, c->GetFont()->GetColor());
    // Limits the result to the area, so the focus rectangle of an overlong caption stays within
    // it.
    const Integer w = std::min(m.Width(), area.Width()), h = std::min(m.Height(), area.Height());
    Integer left = area.Left;
    if (flags & DT_CENTER) left = area.Left + (area.Width() - w) / 2;
    if (flags & DT_RIGHT) left = area.Right - w;
    const Integer top = area.Top + (area.Height() - h) / 2;
    return TRect{left, top, left + w, top + h};
}

// Also draws push-like check and radio boxes, whose type bits the caller has cleared, so these
// never count as default buttons.
void PaintPush(TCanvas* c, TRect r, const String& text, DWORD style, const TButtonWindowState& s, bool enabled,
               COLORREF color) {
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // The face is drawn on a copy, since the focus rectangle below is measured from the outer
    // bounds in r.
    TRect face = r;
    DrawButtonFace(c, face, s.Pushed, isDefault);
    TRect textRect = InflatedRect(face, -2, -1);
    // The caption moves one pixel right and down with the pressed face; the focus rectangle stays
    // where it is.
    if (s.Pushed) textRect = MovedRect(textRect, 1, 1);
    const UINT flags = TextFlags(style, DT_CENTER);
    Caption(c, text, textRect, flags, enabled, color);
    if (s.Focused) {
        c->GetFont()->SetColor(clBtnText);
        c->GetBrush()->SetColor(clBtnFace);
        // The inset is one pixel deeper on a default button: 4 instead of 3 on each side.
        c->DrawFocusRect(InflatedRect(r, isDefault ? -4 : -3, isDefault ? -4 : -3));
    }
}

// Draws only the mark, without the caption. A pressed or disabled box is filled with the button
// face colour instead of the window colour, which is the only sign of pressing here.
void PaintBox(TCanvas* c, const TRect& box, DWORD kind, const TButtonWindowState& s, bool enabled) {
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    const TColor inside = (s.Pushed || !enabled) ? clBtnFace : clWindow;
    const TColor mark = enabled ? clWindowText : clGrayText;
    if (radio) {
        c->GetPen()->SetColor(clBtnShadow);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(inside);
        c->Ellipse(box.Left, box.Top, box.Right - 1, box.Bottom - 1);
        c->GetBrush()->SetStyle(bsClear);
        c->GetPen()->SetColor(clBtnHighlight);
        c->Arc(box.Left, box.Top, box.Right, box.Bottom, box.Right, box.Top, box.Left, box.Bottom);
        // A radio button knows only checked and unchecked, so any other Check value leaves the
        // circle empty.
        if (s.Check == BST_CHECKED) DrawBulletGlyph(c, InflatedRect(box, -3, -3), mark);
        return;
    }
    TRect r = box;
    DrawFrame3D(c, r, clBtnShadow, clBtnHighlight, 1);
    DrawFrame3D(c, r, cl3DDkShadow, cl3DLight, 1);
    // The grayed state has its own checkered ground and shadow-coloured mark, the same whether the
    // box is enabled, disabled or pressed; inside and mark are not used for it.
    if (s.Check == BST_INDETERMINATE) {
        FillChecker(c, r, clBtnHighlight, clBtnFace);
        DrawCheckGlyph(c, r, clBtnShadow);
        return;
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(inside);
    c->FillRect(r);
    if (s.Check == BST_CHECKED) DrawCheckGlyph(c, r, mark);
}

void PaintCheck(TCanvas* c, const TRect& r, const String& text, DWORD style, const TButtonWindowState& s,
                bool enabled, COLORREF color) {
    const bool rightBox = style & BS_LEFTTEXT;
    // Centres the box in the height: in a client area 17 high it starts at 2 and ends at 15.
    const Integer top = r.Top + (r.Height() - BoxSize) / 2;
    const TRect box = rightBox ? TRect{r.Right - BoxSize, top, r.Right, top + BoxSize}
                               : TRect{r.Left, top, r.Left + BoxSize, top + BoxSize};
    PaintBox(c, box, style & BS_TYPEMASK, s, enabled);
    // The caption gets the rest of the width after a gap of 4: with the box on the left of an area
    // 97 wide, the box covers 0 to 13 and the text 17 to 97.
    const TRect textArea = rightBox ? TRect{r.Left, r.Top, box.Left - 4, r.Bottom}
                                    : TRect{box.Right + 4, r.Top, r.Right, r.Bottom};
    // Without alignment bits in the style the caption keeps to the side where the box is.
    const UINT flags = TextFlags(style, rightBox ? DT_RIGHT : DT_LEFT);
    Caption(c, text, textArea, flags, enabled, color);
    // The focus is shown around the caption, one pixel outside its bounds, and not around the box;
    // with an empty caption nothing is drawn.
    if (s.Focused && !text.empty()) {
        c->GetFont()->SetColor(clBtnText);
        c->GetBrush()->SetColor(clBtnFace);
        c->DrawFocusRect(InflatedRect(CaptionBounds(c, text, textArea, flags), 1, 1));
    }
}

void PaintGroup(TCanvas* c, const TRect& r, const String& text, bool enabled, COLORREF color) {
    // The height of a fixed character keeps the frame in the same place whatever the caption is,
    // even when it is empty. With a height of 16 the top edge lies 8 below the top of the window,
    // through the middle of the caption.
    const Integer h = c->TextHeight(u"0");
    TRect frame{r.Left, r.Top + h / 2, r.Right, r.Bottom};
    TRect outer = frame;
    DrawFrame3D(c, outer, clBtnShadow, clBtnHighlight, 1);
    DrawFrame3D(c, outer, clBtnHighlight, clBtnShadow, 1);
    if (text.empty()) return;
    TRect t{r.Left + 8, r.Top, r.Right - 8, r.Top + h};
    TRect m = t;
    DrawControlText(c, text, m, DT_SINGLELINE | DT_LEFT | DT_CALCRECT, TColor(color));
    // The gap interrupts the frame's top edge, one pixel wider than the text on both sides. In a
    // group 200 wide, a caption 50 wide lies at 8 to 58 and the gap at 7 to 59; a longer caption
    // ends at 192.
    const TRect gap{t.Left - 1, t.Top, std::min(t.Right, m.Right) + 1, t.Bottom};
    c->FillRect(gap); // the background brush, under the caption
    Caption(c, text, TRect{t.Left, t.Top, gap.Right - 1, t.Bottom}, DT_SINGLELINE | DT_LEFT, enabled, color);
}

} // namespace

void PaintButtonWindow(HWND hWnd, HDC DC, const TButtonWindowState& State, HFONT Font, HBRUSH Background,
                       COLORREF TextColor) {
    TRect client;
    GetClientRect(hWnd, client);
    const DWORD style = DWORD(GetWindowLong(hWnd, GWL_STYLE));
    const DWORD kind = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(hWnd);
    const String text = GetWindowTextString(hWnd);

    TCanvas c;
    c.SetHandle(DC);
    c.GetFont()->SetHandle(Font);
    FillRect(DC, &client, Background);
    // Takes the colour out of the caller's brush for the canvas brush, which PaintGroup needs to
    // clear the gap under its caption.
    LOGBRUSH lb{};
    GetObject(ToGdiObj(Background), sizeof(lb), &lb);
    c.GetBrush()->SetColor(TColor(lb.lbColor));
    switch (kind) {
    case BS_GROUPBOX: PaintGroup(&c, client, text, enabled, TextColor); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE) {
            // Works on a copy of the state, so the caller's Pushed is not changed. A push-like box
            // shows checked and grayed alike as pressed in.
            TButtonWindowState s = State;
            s.Pushed = State.Pushed || State.Check != BST_UNCHECKED;
            PaintPush(&c, client, text, style & ~BS_TYPEMASK, s, enabled, TextColor);
        } else {
            PaintCheck(&c, client, text, style, State, enabled, TextColor);
        }
        break;
    // Push buttons, default or not, and the types not listed above all get the push button face.
    default: PaintPush(&c, client, text, style, State, enabled, TextColor); break;
    }
    // Takes the caller's device context back out of the canvas before the canvas is destroyed.
    c.SetHandle(nullptr);
}

} // namespace velmora
