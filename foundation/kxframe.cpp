/*
 * Gives an edit-like control a styled edge in place of its window border, gives its button a
 * matching flat or transparent look, and invalidates what lies beneath a transparent control.
 * Callers reach the frame or the effects object through Get, by published property name. Painting
 * goes from NCPaint through kxDrawEdge to a single DrawEdge call, with sides and style picked by
 * the focus state. Transparency goes the other way: RefreshTransparentText and the
 * kxInvalidateTransparentArea routines mark areas of the parent or farther ancestors for
 * repainting. The setters store a value and, where an existing window needs it, resize, repaint or
 * recreate the control.
 */
#include "foundation/kxframe.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "platform/controls/control.h"
#include "platform/controls/edit.h"
#include "platform/controls/panels.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// The defaults repeat the field initialisers of the class and have to change with them: a form
// writer that leaves out values equal to their default would otherwise lose a setting on reload.
VELMORA_PUBLISHED(TkxEditFrame) {
    using Self = TkxEditFrame;
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(false);
    r.Property(u"Transparent", &Self::GetTransparent, &Self::SetTransparent).Default(false);
    r.Property(u"AutoSizeHeightAdjust", &Self::GetAutoSizeHeightAdjust, &Self::SetAutoSizeHeightAdjust).Default(0);
    r.Property(u"FocusBorders", &Self::GetFocusBorders, &Self::SetFocusBorders)
        .Default(TkxEditFrameEnabledSet{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder});
    r.Property(u"NonFocusBorders", &Self::GetNonFocusBorders, &Self::SetNonFocusBorders)
        .Default(TkxEditFrameEnabledSet{efBottomBorder});
    r.Property(u"FocusStyle", &Self::GetFocusStyle, &Self::SetFocusStyle).Default(efsFrameBox);
    r.Property(u"NonFocusStyle", &Self::GetNonFocusStyle, &Self::SetNonFocusStyle).Default(efsFrameBox);
    r.Property(u"NonFocusTextOffsetX", &Self::GetNonFocusTextOffsetX, &Self::SetNonFocusTextOffsetX).Default(0);
    r.Property(u"NonFocusTextOffsetY", &Self::GetNonFocusTextOffsetY, &Self::SetNonFocusTextOffsetY).Default(0);
    r.Property(u"NonFocusTransparentFontColor", &Self::GetNonFocusTransparentFontColor,
               &Self::SetNonFocusTransparentFontColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"NonFocusColor", &Self::GetNonFocusColor, &Self::SetNonFocusColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"NonFocusFontColor", &Self::GetNonFocusFontColor, &Self::SetNonFocusFontColor)
        .Type(TypeInfoColor())
        .Default(clNone);
    r.Property(u"MouseEnterSameAsFocus", &Self::GetMouseEnterSameAsFocus, &Self::SetMouseEnterSameAsFocus)
        .Default(false);
}

// The two sets are published again because the constructor empties them, so the inherited
// defaults, which name sides, would not describe a new object.
VELMORA_PUBLISHED(TkxRGEditFrame) {
    using Self = TkxRGEditFrame;
    r.Property(u"FocusBorders", &Self::GetFocusBorders, &Self::SetFocusBorders).Default(TkxEditFrameEnabledSet{});
    r.Property(u"NonFocusBorders", &Self::GetNonFocusBorders, &Self::SetNonFocusBorders)
        .Default(TkxEditFrameEnabledSet{});
}

VELMORA_PUBLISHED(TkxButtonEffects) {
    using Self = TkxButtonEffects;
    r.Property(u"Transparent", &Self::GetTransparent, &Self::SetTransparent).Default(false);
    r.Property(u"Flat", &Self::GetFlat, &Self::SetFlat).Default(false);
}

namespace {

// The object a component publishes under Name when it is of class Wanted.
TObject* PublishedObject(TComponent* Component, const String& Name, TClass Wanted, Boolean& Present) {
    // Present separates a property that does not exist from one that exists but yields no object;
    // the result is nil in both cases, and Get acts on the difference.
    Present = false;
    if (!Component) return nullptr;
    PPropInfo p = GetPropInfo(Component, Name, TTypeKinds{tkClass});
    if (!p) return nullptr;
    Present = true;
    return GetObjectProp(Component, p, Wanted);
}

// The cast of a nil control gives nil, so the answer is False and callers need no check of their
// own before asking.
Boolean IsEditControl(const TControl* Control) { return dynamic_cast<const TCustomEdit*>(Control) != nullptr; }

Boolean IsDesigning(const TComponent* Control) {
    return Control && Control->GetComponentState().Contains(csDesigning);
}

// A published Boolean read by name; Absent when there is none.
Boolean PublishedBoolean(TObject* Instance, const String& Name, Boolean Absent) {
    // A nil instance is treated like a property that is not there, so the caller's Absent value
    // decides both cases.
    if (!Instance) return Absent;
    PPropInfo p = GetPropInfo(Instance, Name, tkOrdinals);
    return p ? GetOrdProp(Instance, p) != 0 : Absent;
}

// Whether the control publishes a BorderStyle of bsNone.
Boolean HasNoBorder(TObject* Control) {
    // Control must not be nil here; both callers return early without one. A control that
    // publishes no BorderStyle counts as having a border.
    PPropInfo p = GetPropInfo(Control, u"BorderStyle", tkOrdinals);
    return p && GetOrdProp(Control, p) == 0;
}

// Edge and Flags are the last two arguments of DrawEdge. Sides is kept beside them so that the
// drawing code can still test for single borders or for none.
struct TEdgeSpec {
    TkxEditFrameEnabledSet Sides;
    UINT Edge = 0;
    UINT Flags = 0;
};

// Turns the frame's settings for one focus state into DrawEdge arguments. With the default
// unfocused settings, the bottom side and efsFrameBox, the result is EDGE_SUNKEN with BF_BOTTOM
// and BF_MONO.
TEdgeSpec EdgeOf(const TkxEditFrame& Frame, Boolean Focused) {
    TEdgeSpec e;
    e.Sides = Focused ? Frame.GetFocusBorders() : Frame.GetNonFocusBorders();
    const TkxEditFocusStyle style = Focused ? Frame.GetFocusStyle() : Frame.GetNonFocusStyle();
    if (e.Sides.Contains(efLeftBorder)) e.Flags |= BF_LEFT;
    if (e.Sides.Contains(efTopBorder)) e.Flags |= BF_TOP;
    if (e.Sides.Contains(efRightBorder)) e.Flags |= BF_RIGHT;
    if (e.Sides.Contains(efBottomBorder)) e.Flags |= BF_BOTTOM;
    // BF_MONO makes the box and single styles flat instead of shaded. The single style also asks
    // for the outer edge alone, while the box keeps both outer and inner edge.
    switch (style) {
    case efsFrameBox: e.Edge = EDGE_SUNKEN; e.Flags |= BF_MONO; break;
    case efsFrameSunken: e.Edge = EDGE_SUNKEN; break;
    case efsFrameRaised: e.Edge = EDGE_RAISED; break;
    case efsFrameEtched: e.Edge = EDGE_ETCHED; break;
    case efsFrameBump: e.Edge = EDGE_BUMP; break;
    case efsFrameSingle: e.Edge = BDR_SUNKENOUTER; e.Flags |= BF_MONO; break;
    }
    return e;
}

void DrawFrameEdge(TWinControl* Control, TkxEditFrame* Frame, HDC DC, TRect R, Boolean Focused, Boolean SkipEmpty) {
    const TEdgeSpec e = EdgeOf(*Frame, Focused);
    // The device context overload asks for this early exit; the canvas overload goes on to
    // DrawEdge even with no side flags set.
    if (SkipEmpty && e.Sides.Empty()) return;
    // A transparent frame without a right border ends its horizontal lines two pixels early: a
    // rectangle with Right 100 is drawn to 98.
    if (!e.Sides.Contains(efRightBorder) && Frame->GetTransparent()) R.Right -= 2;
    (void)Control;
    DrawEdge(DC, R, e.Edge, e.Flags);
}

// The message is sent, not posted, so the window has been rebuilt when this returns and any state
// the new window reads must be stored beforehand. Without a handle there is nothing to rebuild,
// and the settings take effect when the window is first made.
void SendRecreate(TWinControl* Control) {
    if (Control && Control->HandleAllocated()) SendMessage(Control->GetHandle(), CM_RECREATEWND, 0, 0);
}

} // namespace

// ---- TkxEditFrame

TkxEditFrame::TkxEditFrame(TComponent* Owner) : Control(dynamic_cast<TWinControl*>(Owner)) {}

TkxEditFrame* TkxEditFrame::Get(TComponent* Control) {
    Boolean present = false;
    TObject* frame = PublishedObject(Control, u"Frame", StaticClass(), present);
    // EditFrame is tried only when there is no object property called Frame. A Frame property that
    // holds nil ends the search with nil.
    if (!present) frame = PublishedObject(Control, u"EditFrame", StaticClass(), present);
    return dynamic_cast<TkxEditFrame*>(frame);
}

// Control is tested before its parent is asked for, so a frame without a control is simply not
// effective.
Boolean TkxEditFrame::IsFrameEffective() const {
    return FEnabled && Control && !kxIsClass(Control->GetParent(), u"TCustomGrid");
}

// These are the two styles EdgeOf draws with BF_MONO. The text and rectangle margins below give
// them one pixel less than the shaded styles.
Boolean TkxEditFrame::IsSingleBorderStyle(TkxEditFocusStyle Style) {
    return Style == efsFrameBox || Style == efsFrameSingle;
}

// With the default borders and style the result is Left 2, Indent 2 when focused and Left 1,
// Indent 2 when not, since only the bottom side is then drawn. A sunken style with all sides gives
// 3 and 3.
void TkxEditFrame::GetFrameTextPosition(Integer& Left, Integer& Indent, Boolean Focused) {
    const TkxEditFrameEnabledSet sides = Focused ? FFocusBorders : FNonFocusBorders;
    const TkxEditFocusStyle style = Focused ? FFocusStyle : FNonFocusStyle;
    Left = 1;
    if (sides.Contains(efLeftBorder)) Left = IsSingleBorderStyle(style) ? 2 : 3;
    Indent = 2;
    if (sides.Contains(efTopBorder) && !IsSingleBorderStyle(style)) Indent += 1;
    Left += FNonFocusTextOffsetX;
    Indent += FNonFocusTextOffsetY;
}

// Only the focus settings are read, so the rectangle is the same with and without the focus and
// the text does not shift between them. For a client width of 100 the caller passes Right 99: the
// box style with a right border makes it 98, a sunken style 97. Bottom stays as given.
void TkxEditFrame::GetEditRectForFrame(TRect& Loc) {
    const Boolean left = FFocusBorders.Contains(efLeftBorder);
    if (IsSingleBorderStyle(FFocusStyle)) {
        Loc.Top = 2;
        Loc.Left = 2;
        if (FFocusBorders.Contains(efRightBorder) && FFocusStyle == efsFrameBox) Loc.Right -= 1;
    } else {
        Loc.Top = 3;
        if (left && (FFocusStyle == efsFrameSunken || FFocusStyle == efsFrameBump)) Loc.Left = 3;
        else if (left) Loc.Left = 2;
        else Loc.Left = 1;
        Loc.Right -= 2;
    }
}

// Measures the font on the screen's device context, so the control needs no window yet. With a
// font 13 high, a border metric of 1 and Ctl3D on, the height is 13 + 8 = 21, plus the height
// adjustment while the frame is enabled.
void TkxEditFrame::AdjustHeight() {
    if (!Control) return;
    HDC dc = GetDC(nullptr);
    TEXTMETRIC system{}, font{};
    HGDIOBJ saved = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetrics(dc, &system);
    SelectObject(dc, Control->GetFont()->GetHandle());
    GetTextMetrics(dc, &font);
    // The earlier font goes back before the release, because a device context must not be returned
    // with the control's font still selected.
    SelectObject(dc, saved);
    ReleaseDC(nullptr, dc);
    Integer extra;
    if (NewStyleControls) {
        extra = GetSystemMetrics(SM_CYBORDER) * (Control->GetCtl3D() ? 8 : 6);
        // Without a window border the extra no longer depends on the border metric or on Ctl3D: a
        // font 13 high gives 19.
        if (HasNoBorder(Control)) extra = 6;
        if (FEnabled) extra += FAutoSizeHeightAdjust;
    } else {
        // The smaller of the two fonts sets the margin, in whole pixels: heights of 16 and 13 with
        // a border of 1 give 13 / 4 + 4 = 7.
        extra = std::min(system.tmHeight, font.tmHeight) / 4 + 4 * GetSystemMetrics(SM_CYBORDER);
    }
    Control->SetHeight(font.tmHeight + extra);
}

void TkxEditFrame::InvalidateEdit() {
    if (IsEditControl(Control)) Control->Invalidate();
}

void TkxEditFrame::SetEnabled(Boolean Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    // For other controls, and for a frame without a control, only the flag is stored; their owner
    // has to do any repainting.
    if (!IsEditControl(Control)) return;
    if (Value) kxSetBorder(Control, false);
    // AdjustHeight reads FEnabled and the published BorderStyle, so it runs after the flag is
    // stored and the border call is made.
    if (PublishedBoolean(Control, u"AutoSize", false)) AdjustHeight();
    Control->Invalidate();
}

void TkxEditFrame::SetTransparent(Boolean Value) {
    if (FTransparent != Value) {
        // Both flags are set before CheckParentClipping, which tests FTransparent and may recreate
        // the window at once; the new window is made with CreateTransparent as it stands then.
        CreateTransparent = Value;
        FTransparent = Value;
        CheckParentClipping();
    }
    // The rich edit takes its transparency only from a new window.
    if (Control && Control->HandleAllocated() && kxIsClass(Control, u"TkxCustomRichEdit")) SendRecreate(Control);
}

void TkxEditFrame::CheckParentClipping() {
    // Design mode is left out, so a designer never sees its control recreated here. Without a
    // window on both sides there is no style to read and nothing to recreate.
    if (!FTransparent || !IsFrameEffective() || IsDesigning(Control) || !Control->HandleAllocated()) return;
    TWinControl* parent = Control->GetParent();
    if (!parent || !parent->HandleAllocated()) return;
    // A parent with WS_CLIPCHILDREN does not paint beneath its children, so a transparent child
    // would have no background to show.
    if (GetWindowLong(parent->GetHandle(), GWL_STYLE) & LONG(WS_CLIPCHILDREN)) SendRecreate(Control);
}

void TkxEditFrame::SetNonFocusBorders(TkxEditFrameEnabledSet Value) {
    FNonFocusBorders = Value;
    // RefreshControl is used instead of InvalidateEdit because an unfocused transparent control
    // shows its parent, and a side that is no longer drawn has to be repainted from there.
    if (IsEditControl(Control)) RefreshControl();
}

void TkxEditFrame::SetFocusBorders(TkxEditFrameEnabledSet Value) {
    FFocusBorders = Value;
    InvalidateEdit();
}

void TkxEditFrame::SetNonFocusStyle(TkxEditFocusStyle Value) {
    if (FNonFocusStyle == Value) return;
    FNonFocusStyle = Value;
    InvalidateEdit();
}

void TkxEditFrame::RefreshControl() {
    if (!Control) return;
    TWinControl* parent = Control->GetParent();
    // A transparent control is refreshed through its parent only; if the parent has no window yet,
    // nothing is invalidated.
    if (FEnabled && FTransparent) {
        if (parent && parent->HandleAllocated()) {
            // The bounds are already in the parent's client coordinates, so they need no
            // conversion for the parent's window.
            const TRect r = Control->GetBoundsRect();
            InvalidateRect(parent->GetHandle(), &r, FALSE);
        }
    } else {
        Control->Invalidate();
    }
}

// Chooses one of three ways: a parent that shows through has its chain of ancestors invalidated, a
// parent with a control at this corner has the rectangle r invalidated, and otherwise the control
// is filled with the parent's colour. r is in the parent's coordinates and serves the second way;
// e is in the control's client coordinates and serves the third.
void TkxEditFrame::RefreshTransparentText(Boolean InvalidateBorders, Boolean UseEditRect, Boolean Exiting,
                                          Boolean ForceClear) {
    if (!Control || !Control->GetParent()) return;
    TWinControl* parent = Control->GetParent();
    TRect r = Control->GetBoundsRect();
    TRect e{};
    const Boolean leftDrawn = FNonFocusBorders.Contains(efLeftBorder);
    if (!InvalidateBorders) {
        // EM_GETRECT answers with the text rectangle in client coordinates. Without a window e
        // stays empty, but then the filling at the end is not reached either.
        if (Control->HandleAllocated()) SendMessage(Control->GetHandle(), EM_GETRECT, 0, LPARAM(&e));
        auto shrink = [&] {
            // Leaves the drawn edge out of the area: bounds of (10, 10, 110, 31) become (12, 12,
            // 108, 29). When no left side is drawn, Left goes back to 10 so that this strip is
            // refreshed too.
            r = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
            if (!leftDrawn) r.Left -= 2;
        };
        if (!UseEditRect) {
            shrink();
            // Takes back the bottom inset, so the area reaches the lower edge of the control
            // again.
            r.Bottom += 2;
        } else if (HasNoBorder(Control)) {
            shrink();
            if (TkxButtonEffects::Get(Control) && std::abs(e.Right - r.Right) > 8) r.Right = r.Left + e.Right + 3;
            else r.Right = r.Left + e.Right + 1;
        }
    }
    // The rectangles worked out above are not used on this way; the called routine derives the
    // area from the control's own position and size.
    if (kxIsTransparentParent(Control)) {
        kxInvalidateTransparentArea(Control, Exiting, ForceClear);
        return;
    }
    // The parent repaints the area in this case, since a fill with its plain colour could hide
    // what another control draws there.
    if (parent->ControlAtPos(Point(Control->GetLeft(), Control->GetTop()), true, false)) {
        if (parent->HandleAllocated()) InvalidateRect(parent->GetHandle(), &r, FTransparentClearsBackground);
        return;
    }
    if (!Control->HandleAllocated()) return;
    HWND wnd = Control->GetHandle();
    HDC dc = GetDC(wnd);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(parent->GetColor()));
    TRect client;
    GetClientRect(wnd, client);
    if (InvalidateBorders) {
        FillRect(dc, &client, brush);
    } else {
        // Grows the text rectangle by a pixel on each side to take in its rim. With a client
        // height of 25, (1, 1, 97, 18) becomes (0, 0, 98, 19), and as 6 pixels remain below,
        // Bottom grows to 21. At a height of 21 only 2 remain and Bottom stays 19.
        e = Rect(e.Left - 1, e.Top - 1, e.Right + 1, e.Bottom + 1);
        if (!leftDrawn) e.Left = std::max(0, e.Left - 1);
        if (client.Bottom - e.Bottom >= 4) e.Bottom += 2;
        FillRect(dc, &e, brush);
    }
    // The brush was never selected into the device context, so it can be deleted before the
    // release.
    DeleteObject(brush);
    ReleaseDC(wnd, dc);
}

// A result of 0 tells the caller that the border is dealt with, even when there was neither a
// window nor a device context to draw on.
Integer TkxEditFrame::NCPaint(Boolean Focused, Boolean AlwaysTransparent, HDC DC) {
    if (!IsFrameEffective()) return 1;
    HWND wnd = Control->HandleAllocated() ? Control->GetHandle() : nullptr;
    HDC dc = DC;
    if (!dc) {
        if (!wnd) return 0;
        // A window device context has its origin at the window's corner and covers the border,
        // which is why the rectangles below use the control's full width and height.
        dc = GetWindowDC(wnd);
    }
    if (!kxIsClass(Control, u"TkxCheckBox") && !kxIsClass(Control, u"TkxRadioButton")) {
        // The rim is cleared for an opaque frame, and for a transparent one only while it has the
        // focus and AlwaysTransparent is off. In the other cases the parent's background has to
        // stay visible there.
        if (!FTransparent || (Focused && !AlwaysTransparent)) {
            HBRUSH brush = CreateSolidBrush(ColorToRGB(Control->GetColor()));
            const Integer w = Control->GetWidth(), h = Control->GetHeight();
            TRect outer = Rect(0, 0, w, h);
            // FrameRect draws a line one pixel wide, so two nested rectangles clear a rim of two
            // pixels, the room a two-line edge takes.
            TRect inner = Rect(1, 1, w - 1, h - 1);
            FrameRect(dc, &outer, brush);
            FrameRect(dc, &inner, brush);
            DeleteObject(brush);
        }
    }
    // The edge comes after the rim is cleared; in the opposite order the fill would wipe it out.
    kxDrawEdge(Control, this, dc, Focused);
    // A device context passed in belongs to the caller; only the one fetched here is released.
    if (!DC) ReleaseDC(wnd, dc);
    return 0;
}

void TkxEditFrame::Assign(TPersistent* Source) {
    if (auto* frame = dynamic_cast<TkxEditFrame*>(Source)) {
        AssignAll(frame, false);
        return;
    }
    TPersistent::Assign(Source);
}

void TkxEditFrame::AssignAll(TPersistent* Source, Boolean SkipOptimize) {
    auto* source = dynamic_cast<TkxEditFrame*>(Source);
    if (!source) return;
    SetEnabled(source->FEnabled);
    SetTransparent(source->FTransparent);
    // FEnabled now holds the source's value, so this test stops the copy for a disabled source. It
    // has to follow SetEnabled.
    if (!SkipOptimize && !FEnabled) return;
    FTransparentClearsBackground = source->FTransparentClearsBackground;
    FMouseEnterSameAsFocus = source->FMouseEnterSameAsFocus;
    FAutoSizeHeightAdjust = source->FAutoSizeHeightAdjust;
    // Borders and the unfocused style go through their setters so that an edit control repaints;
    // the values written straight to fields have setters that do no more than store.
    SetFocusBorders(source->FFocusBorders);
    SetNonFocusBorders(source->FNonFocusBorders);
    FFocusStyle = source->FFocusStyle;
    SetNonFocusStyle(source->FNonFocusStyle);
    FNonFocusTextOffsetX = source->FNonFocusTextOffsetX;
    FNonFocusTextOffsetY = source->FNonFocusTextOffsetY;
    FNonFocusTransparentFontColor = source->FNonFocusTransparentFontColor;
    FNonFocusColor = source->FNonFocusColor;
    FNonFocusFontColor = source->FNonFocusFontColor;
}

TkxRGEditFrame::TkxRGEditFrame(TComponent* Owner) : TkxEditFrame(Owner) {
    // Runs after the base class has initialised its fields, replacing the sides set there with
    // none.
    FFocusBorders = {};
    FNonFocusBorders = {};
}

// ---- TkxButtonEffects

TkxButtonEffects::TkxButtonEffects(TComponent* Owner, TComponent* AButton) : Control(Owner), Button(AButton) {}

TkxButtonEffects* TkxButtonEffects::Get(TComponent* Control) {
    Boolean present = false;
    return dynamic_cast<TkxButtonEffects*>(PublishedObject(Control, u"ButtonEffects", StaticClass(), present));
}

// Only the answer changes under a custom style; FFlat keeps its value and applies again once the
// style is gone. In design mode the stored value is shown.
Boolean TkxButtonEffects::GetFlat() const {
    if (!IsDesigning(Control) && kxIsCustomStyle(Control)) return false;
    return FFlat;
}

Boolean TkxButtonEffects::GetTransparent() const {
    if (!IsDesigning(Control) && kxIsCustomStyle(Control)) return false;
    return FTransparent;
}

void TkxButtonEffects::StyleButton(Boolean SetTransparentToo) {
    if (!Button) return;
    // Reads the fields, not the getters, so an active custom style does not change what the button
    // receives. Either setting makes the button flat: Flat off with Transparent on still gives
    // True.
    const Boolean look = FFlat || FTransparent;
    // SetFlat passes False here, so a change of Flat leaves the button's own Transparent property
    // alone.
    if (SetTransparentToo) kxSetBoolean(Button, u"Transparent", look);
    kxSetBoolean(Button, u"Flat", look);
    Refresh();
    // Button is held as a plain component, so only one that is also a visual control is repainted.
    if (auto* control = dynamic_cast<TControl*>(Button)) control->Invalidate();
}

void TkxButtonEffects::SetFlat(Boolean Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    StyleButton(false);
}

void TkxButtonEffects::SetTransparent(Boolean Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    StyleButton(true);
}

void TkxButtonEffects::Assign(TPersistent* Source) {
    if (auto* effects = dynamic_cast<TkxButtonEffects*>(Source)) {
        AssignAll(effects, false);
        return;
    }
    TPersistent::Assign(Source);
}

void TkxButtonEffects::AssignAll(TPersistent* Source, Boolean) {
    auto* source = dynamic_cast<TkxButtonEffects*>(Source);
    if (!source) return;
    // The getters are used, so the copy takes the look in effect: a running source under a custom
    // style hands over False whatever it has stored.
    SetFlat(source->GetFlat());
    SetTransparent(source->GetTransparent());
}

// ---- unit routines

void kxDrawEdge(TWinControl* Control, TkxEditFrame* Frame, TCanvas* Canvas, Boolean Focused) {
    if (!Canvas || !Control || !Frame) return;
    DrawFrameEdge(Control, Frame, Canvas->GetHandle(), Control->GetClientRect(), Focused, false);
}

void kxDrawEdge(TWinControl* Control, TkxEditFrame* Frame, HDC DC, Boolean Focused) {
    if (!DC || !Control || !Frame) return;
    const TRect client = Control->GetClientRect();
    // The right and bottom come from the full control size because this overload draws over the
    // border as well. A control of 100 by 21 with a client area of 96 by 17 gets its edge at 100
    // and 21.
    DrawFrameEdge(Control, Frame, DC, Rect(client.Left, client.Top, Control->GetWidth(), Control->GetHeight()),
                  Focused, true);
}

Boolean kxDrawFrameHover(TWinControl* Control, TkxEditFrame* Frame, Boolean Focused, Boolean Entering) {
    if (!Frame || Focused || !Frame->IsFrameEffective() || !Frame->GetMouseEnterSameAsFocus()) return false;
    kxDrawEdge(Control, Frame, HDC(nullptr), Entering);
    return true;
}

Boolean kxCursorOverClient(TWinControl* Control) {
    if (!Control || !Control->HandleAllocated()) return false;
    TPoint p;
    // The cursor position arrives in screen coordinates and must be converted before it is
    // compared with the client rectangle, which starts at the window's own origin.
    GetCursorPos(p);
    ::velmora::ScreenToClient(Control->GetHandle(), p);
    return Control->GetClientRect().Contains(p);
}

Boolean kxIsTransparentParent(TControl* Control) {
    if (!Control || !Control->GetParent()) return false;
    TWinControl* parent = Control->GetParent();
    if ((kxIsClass(parent, u"TpqPanel") || kxIsClass(parent, u"TpqGroupBox") || kxIsClass(parent, u"TpqButtonGroup")) &&
        PublishedBoolean(parent, u"Transparent", false))
        return true;
    // The property is looked up by name on whatever class the parent has; one that does not
    // publish it goes on to the next test.
    if (PublishedBoolean(parent, u"ParentBackground", false)) return true;
    if (dynamic_cast<TScrollBox*>(parent)) return true;
    return parent->HandleAllocated() && (GetWindowLong(parent->GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT));
}

void kxInvalidateTransparentArea(TControl* Control, Boolean Exiting, Boolean ForceErase) {
    // A control that publishes no frame is accepted; ForceErase alone then decides about erasing.
    TkxEditFrame* frame = TkxEditFrame::Get(Control);
    const Boolean erase = (frame && frame->GetTransparentClearsBackground()) || ForceErase;
    kxInvalidateTransparentArea2(Control, Exiting, erase);
}

void kxInvalidateTransparentArea2(TControl* Control, Boolean, Boolean Erase) {
    if (!Control) return;
    // The visible part of a control partly scrolled out to the left or top.
    const Integer shiftX = Control->GetLeft() < 0 ? -Control->GetLeft() : 0;
    const Integer shiftY = Control->GetTop() < 0 ? -Control->GetTop() : 0;
    // With Left -10 and Width 100 the shift is 10 and 90 pixels remain. A control scrolled out
    // completely, say Left -120, would give a negative width, so it is held at 0.
    const Integer w = std::max(0, Control->GetWidth() - shiftX);
    const Integer h = std::max(0, Control->GetHeight() - shiftY);
    // Screen coordinates are the common ground here: each ancestor converts this one point into
    // its own client coordinates.
    const TPoint onScreen = Control->ClientToScreen(Point(shiftX, shiftY));
    TControl* level = Control;
    for (TWinControl* ancestor = Control->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->HandleAllocated()) {
            const TPoint at = ancestor->ScreenToClient(onScreen);
            const TRect r = Bounds(at.X, at.Y, w, h);
            InvalidateRect(ancestor->GetHandle(), &r, Erase);
        }
        // The test asks whether the parent of level, the ancestor just invalidated, shows through.
        // The direct parent is therefore handled in any case: for an edit on a transparent panel
        // on an opaque form, the panel and the form are invalidated and the loop ends.
        if (!kxIsTransparentParent(level)) break;
        level = ancestor;
    }
}

} // namespace velmora
