// How a button window looks: push buttons, check and radio boxes and group
// frames in the classic look (frame controls in the system colours) or the
// active style's elements (themed and custom looks).
#include "platform/windowclasses/buttonwindow.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/geometry.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// The side of the check or radio box in pixels, whatever the font.
constexpr Integer BoxSize = 13;

// What the painting helpers share during one paint. The canvas, DC and font are borrowed from
// PaintButtonWindow, so the structure must not outlive that call.
struct TPaint {
    TCanvas* Canvas;
    HDC DC;
    TControlLook Look;
    bool Enabled;
    COLORREF TextColor;
    HFONT Font;
};

UINT TextFlags(DWORD style, UINT defaultAlign) {
    UINT flags = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, which makes it the mask as well as a value. With
    // neither bit set the caller's default applies. BS_VCENTER works the same way with BS_TOP and
    // BS_BOTTOM.
    switch (style & BS_CENTER) {
    case BS_LEFT: flags |= DT_LEFT; break;
    case BS_RIGHT: flags |= DT_RIGHT; break;
    case BS_CENTER: flags |= DT_CENTER; break;
    default: flags |= defaultAlign; break;
    }
    // DT_VCENTER and DT_BOTTOM work only on a single line, so multiline captions get neither and
    // are placed by CentreLines.
    if (!(style & BS_MULTILINE)) {
        switch (style & BS_VCENTER) {
        case BS_TOP: break;
        case BS_BOTTOM: flags |= DT_BOTTOM; break;
        default: flags |= DT_VCENTER; break;
        }
    }
    return flags;
}

// Several lines are centred vertically by measuring them first.
TRect CentreLines(TCanvas* c, const String& text, TRect r, UINT flags) {
    if (!(flags & DT_WORDBREAK)) return r;
    TRect m = r;
    DrawControlText(c, text, m, flags | DT_CALCRECT, c->GetFont()->GetColor());
    // A text of height 26 in a rectangle of height 40 starts (40 - 26) / 2 = 7 below its top. A
    // text higher than the rectangle starts at the top, so its first lines stay visible.
    const Integer top = r.Top + std::max(0, (r.Height() - m.Height()) / 2);
    return TRect{r.Left, top, r.Right, top + m.Height()};
}

// The caption: the element's text colour in the styled looks, else the
// parent's colour (embossed when disabled).
void Caption(const TPaint& p, const TThemedElementDetails& element, const String& text, TRect r, UINT flags) {
    r = CentreLines(p.Canvas, text, r, flags);
    if (p.Look != TControlLook::Classic) {
        // Drawing an element may have left another font selected.
        SelectObject(p.DC, ToGdiObj(p.Font));
        StyleServices()->DrawText(p.DC, element, text, r, flags);
        return;
    }
    if (p.Enabled)
        DrawControlText(p.Canvas, text, r, flags, TColor(p.TextColor));
    else
        DrawDisabledText(p.Canvas, text, r, flags);
}

// The caption's own rectangle inside Area (for the focus rectangle).
TRect CaptionBounds(TCanvas* c, const String& text, const TRect& area, UINT flags) {
    TRect m = area;
    // The vertical flags are taken out for measuring; the result is centred vertically below. A
    // caption 60 wide, centred in an area 100 wide, gives left 20 and right 80. Sizes are cut to
    // the area, so the focus rectangle does not grow past a long caption's space.
    DrawControlText(c, text, m, (flags & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT, c->GetFont()->GetColor());
    const Integer w = std::min(m.Width(), area.Width()), h = std::min(m.Height(), area.Height());
    Integer left = area.Left;
    if (flags & DT_CENTER) left = area.Left + (area.Width() - w) / 2;
    if (flags & DT_RIGHT) left = area.Right - w;
    const Integer top = area.Top + (area.Height() - h) / 2;
    return TRect{left, top, left + w, top + h};
}

// The dotted line depends on the DC's text and background colours, so both are set first. They
// stay changed afterwards, which is why callers draw it after the caption.
void FocusRect(const TPaint& p, const TRect& r) {
    SetTextColor(p.DC, ColorToRGB(clBtnText));
    SetBkColor(p.DC, ColorToRGB(clBtnFace));
    DrawFocusRect(p.DC, &r);
}

// The order of the tests is the priority: disabled hides pressed, and pressed hides default or
// focused.
TThemedButton PushElement(const TButtonWindowState& s, bool enabled, bool isDefault) {
    if (!enabled) return tbPushButtonDisabled;
    if (s.Pushed) return tbPushButtonPressed;
    return isDefault || s.Focused ? tbPushButtonDefaulted : tbPushButtonNormal;
}

void PaintPush(const TPaint& p, TRect r, const String& text, DWORD style, const TButtonWindowState& s) {
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const UINT flags = TextFlags(style, DT_CENTER);
    if (p.Look != TControlLook::Classic) {
        const TThemedElementDetails e = StyleServices()->GetElementDetails(PushElement(s, p.Enabled, isDefault));
        StyleServices()->DrawElement(p.DC, e, r);
        TRect content = r;
        // The caption goes into the area the style leaves inside its border.
        StyleServices()->GetElementContentRect(p.DC, e, r, content);
        Caption(p, e, text, content, flags);
        if (s.Focused) FocusRect(p, InflatedRect(r, -3, -3));
        return;
    }
    // A copy, so that r keeps the full bounds for the focus rectangle below.
    TRect face = r;
    DrawButtonFace(p.Canvas, face, s.Pushed, isDefault);
    TRect textRect = InflatedRect(face, -2, -1);
    // The caption moves one pixel right and down with the pressed face.
    if (s.Pushed) textRect = MovedRect(textRect, 1, 1);
    Caption(p, {}, text, textRect, flags);
    // The focus rectangle of a default button lies one pixel further in.
    if (s.Focused) FocusRect(p, InflatedRect(r, isDefault ? -4 : -3, isDefault ? -4 : -3));
}

// Finds the element by offset from the normal one: 2 for pressed, 3 for disabled. It therefore
// depends on the order of the TThemedButton values. The hot element is not used. Radio buttons
// have no mixed element here, so each check other than unchecked shows as checked.
TThemedButton BoxElement(DWORD kind, const TButtonWindowState& s, bool enabled) {
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    // Per check state: normal, hot, pressed, disabled follow each other.
    Integer base;
    if (radio)
        base = s.Check == BST_UNCHECKED ? tbRadioButtonUncheckedNormal : tbRadioButtonCheckedNormal;
    else
        base = s.Check == BST_UNCHECKED ? tbCheckBoxUncheckedNormal
               : s.Check == BST_CHECKED ? tbCheckBoxCheckedNormal
                                        : tbCheckBoxMixedNormal;
    if (!enabled) return TThemedButton(base + 3);
    if (s.Pushed) return TThemedButton(base + 2);
    return TThemedButton(base);
}

void PaintBox(const TPaint& p, const TRect& box, DWORD kind, const TButtonWindowState& s) {
    if (p.Look != TControlLook::Classic) {
        StyleServices()->DrawElement(p.DC, StyleServices()->GetElementDetails(BoxElement(kind, s, p.Enabled)), box);
        return;
    }
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    UINT state = radio ? DFCS_BUTTONRADIO : (s.Check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
    // The mixed state needs DFCS_CHECKED too, on top of DFCS_BUTTON3STATE.
    if (s.Check != BST_UNCHECKED) state |= DFCS_CHECKED;
    if (s.Pushed) state |= DFCS_PUSHED;
    if (!p.Enabled) state |= DFCS_INACTIVE;
    TRect r = box;
    DrawFrameControl(p.DC, r, DFC_BUTTON, state);
}

void PaintCheck(const TPaint& p, const TRect& r, const String& text, DWORD style, const TButtonWindowState& s) {
    const bool rightBox = style & BS_LEFTTEXT;
    // Centres the box: in a height of 17 it starts (17 - 13) / 2 = 2 pixels down.
    const Integer top = r.Top + (r.Height() - BoxSize) / 2;
    const TRect box = rightBox ? TRect{r.Right - BoxSize, top, r.Right, top + BoxSize}
                               : TRect{r.Left, top, r.Left + BoxSize, top + BoxSize};
    const DWORD kind = style & BS_TYPEMASK;
    PaintBox(p, box, kind, s);
    // Leaves 4 pixels between the box and the caption, on whichever side BS_LEFTTEXT put the box.
    const TRect textArea = rightBox ? TRect{r.Left, r.Top, box.Left - 4, r.Bottom}
                                    : TRect{box.Right + 4, r.Top, r.Right, r.Bottom};
    const UINT flags = TextFlags(style, rightBox ? DT_RIGHT : DT_LEFT);
    Caption(p, StyleServices()->GetElementDetails(BoxElement(kind, s, p.Enabled)), text, textArea, flags);
    // The focus shows around the caption and not the box, so a button without a caption gets no
    // focus rectangle.
    if (s.Focused && !text.empty()) FocusRect(p, InflatedRect(CaptionBounds(p.Canvas, text, textArea, flags), 1, 1));
}

void PaintGroup(const TPaint& p, const TRect& r, const String& text, HBRUSH background) {
    // Measured from a fixed character and not the caption, so the frame stays in place when the
    // caption is empty.
    const Integer h = p.Canvas->TextHeight(u"0");
    // The frame starts half a text line down, so its upper line runs behind the middle of the
    // caption: with a height of 14, 7 pixels below the top.
    TRect frame{r.Left, r.Top + h / 2, r.Right, r.Bottom};
    const TThemedElementDetails e =
        StyleServices()->GetElementDetails(p.Enabled ? tbGroupBoxNormal : tbGroupBoxDisabled);
    if (p.Look != TControlLook::Classic)
        StyleServices()->DrawElement(p.DC, e, frame);
    else
        DrawEdge(p.DC, frame, EDGE_ETCHED, BF_RECT);
    if (text.empty()) return;
    TRect t{r.Left + 8, r.Top, r.Right - 8, r.Top + h};
    TRect m = t;
    DrawControlText(p.Canvas, text, m, DT_SINGLELINE | DT_LEFT | DT_CALCRECT, TColor(p.TextColor));
    // Measured width, cut at the right margin and widened by a pixel on each side. The order
    // matters: the frame is drawn first, this gap then wipes its line, and the caption goes into
    // the gap.
    const TRect gap{t.Left - 1, t.Top, std::min(t.Right, m.Right) + 1, t.Bottom};
    FillRect(p.DC, &gap, background); // under the caption
    Caption(p, e, text, TRect{t.Left, t.Top, gap.Right - 1, t.Bottom}, DT_SINGLELINE | DT_LEFT);
}

} // namespace

// Draws on the caller's DC and gives it back with its former font selected. The window is read
// only for its size, style, text and enabled state; check, focus and pressed state come from
// State.
void PaintButtonWindow(HWND hWnd, HDC DC, const TButtonWindowState& State, HFONT Font, HBRUSH Background,
                       COLORREF TextColor) {
    TRect client;
    GetClientRect(hWnd, client);
    const DWORD style = DWORD(GetWindowLong(hWnd, GWL_STYLE));
    const DWORD kind = style & BS_TYPEMASK;
    const String text = GetWindowTextString(hWnd);

    // The style's text drawing uses the DC's font: select it for all.
    const HGDIOBJ oldFont = SelectObject(DC, ToGdiObj(Font));
    TCanvas c;
    c.SetHandle(DC);
    // The canvas's font owns its handle: it gets a copy of the window's.
    LOGFONT lf;
    // GetObject answers the number of bytes written, so a font it cannot describe leaves the
    // canvas with its own font.
    if (Font && GetObject(ToGdiObj(Font), sizeof(lf), &lf) == Integer(sizeof(lf)))
        c.GetFont()->SetHandle(CreateFontIndirect(lf));
    TPaint p{&c, DC, CurrentLook(), IsWindowEnabled(hWnd) != FALSE, TextColor, Font};
    // The custom look paints its own face colour under the button.
    HBRUSH own = nullptr;
    // Replaces the parent's brush. The new one is also used for the gap under a group caption, so
    // it is deleted only at the end.
    if (p.Look == TControlLook::Custom) {
        own = CreateSolidBrush(ColorToRGB(LookColor(clBtnFace)));
        Background = own;
    }
    FillRect(DC, &client, Background);
    switch (kind) {
    case BS_GROUPBOX: PaintGroup(p, client, text, Background); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE) {
            TButtonWindowState s = State;
            // A push-like box shows its check as a pressed face. The change is made in a copy, so
            // the window's real state is untouched.
            s.Pushed = State.Pushed || State.Check != BST_UNCHECKED;
            // Clearing the type leaves BS_PUSHBUTTON, so the face is not drawn as a default
            // button.
            PaintPush(p, client, text, style & ~BS_TYPEMASK, s);
        } else {
            PaintCheck(p, client, text, style, State);
        }
        break;
    default: PaintPush(p, client, text, style, State); break;
    }
    // The DC belongs to the caller, so the canvas lets go of it before it is destroyed.
    c.SetHandle(nullptr);
    SelectObject(DC, oldFont);
    if (own) DeleteObject(own);
}

} // namespace velmora
