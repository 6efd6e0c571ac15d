/*
 * Implements framed group boxes, bevelled panels and scrolling containers. Most property setters
 * check the value, store it and then realign the children or repaint, and AdjustClientRect turns
 * the frame, bevels or scroll offset into the rectangle the children are aligned in. For
 * scrolling, two bar objects hold range and position while their owner holds the children: a
 * scroll message or wheel turn becomes a SetPosition call on a bar, which calls the owner's
 * ScrollBy to move the children. Alignment and resizing lead back to UpdateScrollBars, where the
 * FUpdatingScrollBars flag stops the cycle.
 */
#include "platform/controls/panels.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/numconv.h"
#include "platform/windowclasses/ncpaint.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <limits>

namespace velmora {

void BevelColors(TBevelCut Cut, TColor& Top, TColor& Bottom) {
    Top = clBtnHighlight;
    Bottom = clBtnShadow;
    // Only bvLowered swaps the pair; the other cuts, bvSpace included, get the light colour on
    // top.
    if (Cut == bvLowered) std::swap(Top, Bottom);
}

namespace {

// The height of "0" in the font, measured on the screen (a control without
// a window yet has no canvas to ask).
Integer DigitHeight(TFont* Font) {
    HDC dc = GetDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.GetFont()->Assign(Font);
    const Integer h = c.TextHeight(u"0");
    // The canvas only borrows the screen's DC. It lets go of the handle before ReleaseDC, so that
    // it does not refer to a released DC when it is destroyed on return.
    c.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return h;
}

// The colours of a cut as the current look shows them.
void LookBevelColors(TBevelCut Cut, TColor& Top, TColor& Bottom) {
    BevelColors(Cut, Top, Bottom);
    Top = LookColor(Top);
    Bottom = LookColor(Bottom);
}

Integer NonNegative(Integer Value) {
    return std::max(0, Value);
}

constexpr Integer MaxInteger = std::numeric_limits<Integer>::max();

// Out-of-range values (by-name writes, casts) are refused before they index
// anything.
void CheckRange(Integer Value, Integer Low, Integer High, const String& What) {
    // Both ends are allowed. Enum values come in as integers, so the setters can pass the first
    // and last member of an enum as the limits.
    if (Value < Low || Value > High)
        throw ERangeError(What + u" " + IntToStr(Value) + u" is out of range (" + IntToStr(Low) + u".." +
                          IntToStr(High) + u")");
}

// The thumb's position of a scroll message: its 16 bits, or for ranges
// beyond them the bar's own track position.
Integer ThumbPosition(TWinControl* Control, Integer Bar, Integer Range, SmallInt MessagePos) {
    // Word() undoes the sign of the 16-bit position: 40000 arrives as the SmallInt -25536 and
    // becomes 40000 again. Without a window there is no bar to ask, so the message's own value has
    // to do.
    if (Range <= 0xFFFF || !Control->HandleAllocated()) return Word(MessagePos);
    TScrollInfo info;
    info.fMask = SIF_TRACKPOS;
    if (!GetScrollInfo(Control->GetHandle(), Bar, info)) return Word(MessagePos);
    return info.nTrackPos;
}

} // namespace

// ---- TCustomGroupBox

VELMORA_MESSAGES(TCustomGroupBox) {
    m.On(CM_DIALOGCHAR, &TCustomGroupBox::CMDialogChar);
    m.On(CM_TEXTCHANGED, &TCustomGroupBox::CMTextChanged);
    m.On(CM_FONTCHANGED, &TCustomGroupBox::CMFontChanged);
    m.On(CM_ENABLEDCHANGED, &TCustomGroupBox::CMEnabledChanged);
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    // Unlike the panel's set, this one has no csOpaque: Paint draws just the frame and the caption
    // and leaves the pixels between them as they are.
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,     csSetCaption,
                     csDoubleClicks,    csReplicatable, csParentBackground};
    SetBounds(GetLeft(), GetTop(), 185, 105);
}

// Shared by the bevel and border setters. Paint and AdjustClientRect in this class do not read
// those values, so the new layout matters to descendants whose overrides do.
void TCustomGroupBox::BevelChanged() {
    Realign();
    Invalidate();
}

void TCustomGroupBox::SetBevelInner(TBevelCut Value) {
    CheckRange(Value, bvNone, bvSpace, u"BevelInner");
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    BevelChanged();
}

void TCustomGroupBox::SetBevelOuter(TBevelCut Value) {
    CheckRange(Value, bvNone, bvSpace, u"BevelOuter");
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    BevelChanged();
}

void TCustomGroupBox::SetBevelWidth(Integer Value) {
    CheckRange(Value, 1, MaxInteger, u"BevelWidth");
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    BevelChanged();
}

void TCustomGroupBox::SetBorderWidth(Integer Value) {
    CheckRange(Value, 0, MaxInteger, u"BorderWidth");
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    BevelChanged();
}

// With a digit height of 15, and if the base class leaves the rectangle alone, a client area of 0,
// 0, 185, 105 becomes 2, 17, 183, 103 for the children.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    inherited::AdjustClientRect(Rect);
    // Below the caption, inside the frame and its inner light line.
    Rect.Top += DigitHeight(GetFont());
    Rect = InflatedRect(Rect, -2, -2);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(GetFont());
    HDC dc = c->GetHandle();
    const TControlLook look = CurrentLook();
    const TRect client = GetClientRect();
    const Integer h = c->TextHeight(u"0");
    // The frame's top edge runs through the middle of the caption line: for h = 15 it lies at 15 /
    // 2 - 1 = 6.
    const TRect frame{0, h / 2 - 1, client.Right, client.Bottom};
    const String text = GetCaption();
    const UINT flags = UINT(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_LEFT));
    TRect caption{};
    if (!text.empty()) {
        TRect m{0, 0, 0, h};
        DrawControlText(c, text, m, flags | DT_CALCRECT, c->GetFont()->GetColor());
        // The DT_CALCRECT call above only measured the text into m. The width is capped to leave 8
        // pixels on each side: a client 185 wide allows 169, and a right-aligned caption 60 wide
        // starts at 185 - 60 - 8 = 117. NonNegative keeps the cap at 0 in a box narrower than 16.
        const Integer w = std::min(m.Width(), NonNegative(client.Right - 16));
        const Integer left = UseRightToLeftAlignment() ? client.Right - w - 8 : 8;
        caption = TRect{left, 0, left + w, h};
    }
    // The frame runs behind the caption with a gap for it.
    const Integer saved = SaveDC(dc);
    // The gap is one pixel wider than the text on both sides, so the frame does not touch the
    // letters.
    if (!text.empty()) ExcludeClipRect(dc, caption.Left - 1, caption.Top, caption.Right + 1, caption.Bottom);
    const TThemedElementDetails element =
        StyleServices()->GetElementDetails(GetEnabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
    if (look == TControlLook::Classic) {
        TRect r = frame;
        DrawEdge(dc, r, EDGE_ETCHED, BF_RECT);
    } else {
        StyleServices()->DrawElement(dc, element, frame);
    }
    // This lifts the clipping before the text is drawn; with it still in force the caption would
    // be cut out of its own gap.
    RestoreDC(dc, saved);
    if (text.empty()) return;
    c->GetBrush()->SetStyle(bsClear);
    if (look != TControlLook::Classic) {
        // The style's DrawText is given the bare DC and not the canvas, so the font has to be
        // selected into the DC by hand.
        SelectObject(dc, ToGdiObj(c->GetFont()->GetHandle()));
        StyleServices()->DrawText(dc, element, text, caption, flags);
    } else if (GetEnabled()) {
        DrawControlText(c, text, caption, flags, GetFont()->GetColor());
    } else {
        DrawDisabledText(c, text, caption, flags);
    }
}

void TCustomGroupBox::CMDialogChar(TCMDialogChar& Message) {
    // The box must be able to take the focus itself before a child is looked for, so the
    // accelerator of a disabled or hidden box does nothing here.
    if (IsAccel(Message.CharCode(), GetCaption()) && CanFocus()) {
        // The first tab stop inside; failing that, any control that can
        // take the focus.
        TWinControl* first = FindNextControl(nullptr, true, true, false);
        if (!first) first = FindNextControl(nullptr, true, false, false);
        if (first) {
            first->SetFocus();
            // The result 1 marks the key as used, and the early return keeps the base class from
            // handling it a second time.
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomGroupBox::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TCustomGroupBox::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The caption's height moves the client area.
    Realign();
    // Realigning moves the children only. The frame's top edge and the caption are drawn from the
    // font's height too, so the box needs painting again even if no child moved.
    Invalidate();
}

void TCustomGroupBox::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

VELMORA_PUBLISHED(TCustomGroupBox) {}

VELMORA_PUBLISHED(TGroupBox) {
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::Touch(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Color(r, true);
    controlpublish::Windowed(r, false);
    r.Property(u"Padding", &TGroupBox::GetPadding, &TGroupBox::SetPadding);
    r.Property(u"ParentBackground", &TGroupBox::GetParentBackground, &TGroupBox::SetParentBackground)
        .Default(true);
}

// ---- TCustomPanel

VELMORA_MESSAGES(TCustomPanel) {
    m.On(WM_NCPAINT, &TCustomPanel::WMNCPaint);
    m.On(CM_TEXTCHANGED, &TCustomPanel::CMTextChanged);
    m.On(CM_FONTCHANGED, &TCustomPanel::CMFontChanged);
    m.On(CM_ENABLEDCHANGED, &TCustomPanel::CMEnabledChanged);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // The panel can be csOpaque because Paint covers its whole client area, either by filling it
    // or by having the parent paint its background there.
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,  csSetCaption,
                     csOpaque,          csDoubleClicks, csReplicatable, csParentBackground};
    SetBounds(GetLeft(), GetTop(), 185, 41);
    SetColor(clBtnFace);
}

// AdjustClientRect, Resize and Paint rely on the same widths, so a change here has to be matched
// in Paint. A bvSpace bevel takes up room like a drawn one. With a border of 3 and two bevels of
// width 2 the result is 3 + 2 + 2 = 7; with the initial values it is 1.
Integer TCustomPanel::BevelSize() const {
    Integer size = FBorderWidth;
    if (FBevelOuter != bvNone) size += FBevelWidth;
    if (FBevelInner != bvNone) size += FBevelWidth;
    return size;
}

void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    CheckRange(Value, taLeftJustify, taCenter, u"Alignment");
    if (FAlignment == Value) return;
    FAlignment = Value;
    // Only the caption moves, so a repaint is enough; the children's area depends on BevelSize,
    // which does not use the alignment.
    Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment Value) {
    CheckRange(Value, taAlignTop, taVerticalCenter, u"VerticalAlignment");
    if (FVerticalAlignment == Value) return;
    FVerticalAlignment = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    CheckRange(Value, bvNone, bvSpace, u"BevelInner");
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    CheckRange(Value, bvNone, bvSpace, u"BevelOuter");
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    Changed();
}

void TCustomPanel::SetBevelWidth(Integer Value) {
    CheckRange(Value, 1, MaxInteger, u"BevelWidth");
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    Changed();
}

void TCustomPanel::SetBorderWidth(Integer Value) {
    CheckRange(Value, 0, MaxInteger, u"BorderWidth");
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (Value != bsNone && Value != bsSingle)
        throw EInvalidOperation(u"A panel's border style is bsNone or bsSingle");
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is one of the window's creation styles, so the window is made anew and
    // CreateParams reads the stored value. That is why the field is set first. The border also
    // changes the client area's size, hence the realign after it.
    RecreateWnd();
    Realign();
}

void TCustomPanel::SetShowCaption(bool Value) {
    if (FShowCaption == Value) return;
    FShowCaption = Value;
    Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (FBorderStyle == bsSingle) AddSingleBorder(Params);
    // With these class styles Windows would invalidate the whole client area on every change of
    // size, and the partial repaint in Resize would gain nothing.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
    inherited::AdjustClientRect(Rect);
    const Integer size = BevelSize();
    Rect = InflatedRect(Rect, -size, -size);
}

void TCustomPanel::Resize() {
    inherited::Resize();
    if (!HandleAllocated()) return;
    // A visible caption is placed relative to the client rectangle, so a new size can shift it and
    // the edge strips below would not cover the change.
    if (FFullRepaint || (FShowCaption && !GetCaption().empty())) {
        Invalidate();
        return;
    }
    // The frame along the right and bottom edges moved; the inside did not.
    const Integer size = BevelSize();
    const TRect client = GetClientRect();
    // For a client of 185 x 41 and a size of 1, the strips are 184, 0, 185, 41 and 0, 40, 185, 41.
    const TRect right{client.Right - size, 0, client.Right, client.Bottom};
    const TRect bottom{0, client.Bottom - size, client.Right, client.Bottom};
    InvalidateRect(FHandle, &right, TRUE);
    InvalidateRect(FHandle, &bottom, TRUE);
}

// The rectangle r shrinks from the outside in: outer bevel, border, inner bevel. What is left at
// the end is the face and also the caption's area. A 185 x 41 client with just an outer bevel of
// width 1 leaves 1, 1, 184, 40.
void TCustomPanel::Paint() {
    TCanvas* c = GetCanvas();
    HDC dc = c->GetHandle();
    const TControlLook look = CurrentLook();
    TRect r = GetClientRect();
    TColor top, bottom;
    if (FBevelOuter != bvNone) {
        LookBevelColors(FBevelOuter, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    // In the themed look a panel showing its parent's background keeps the
    // parent's pixels under its border and face; a custom style paints the
    // face in its own colour.
    const bool parentBackground = look == TControlLook::Themed && GetParentBackground() && GetParent() &&
                                  !FComponentState.Contains(csDesigning);
    const TColor face = LookColor(GetColor());
    if (parentBackground) {
        // No border is drawn in this branch, so the room it takes is worked out here and given to
        // r after the parent has painted.
        const TRect inner = InflatedRect(r, -FBorderWidth, -FBorderWidth);
        const Integer saved = SaveDC(dc);
        // The clip keeps the parent's painting off the outer bevel, which is already drawn at this
        // point.
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        TPoint old;
        // The parent paints in its own coordinates. Moving the origin by the panel's place lines
        // the two up: for a panel at 30, 20 the parent's point 30, 20 lands on the panel's 0, 0.
        // RestoreDC takes back both the origin and the clip.
        OffsetWindowOrgEx(dc, GetLeft(), GetTop(), &old);
        GetParent()->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
        r = inner;
    } else {
        // Using the face colour for both sides gives a plain border, and the call shrinks r by its
        // width as for a bevel.
        Frame3D(c, r, face, face, FBorderWidth);
    }
    if (FBevelInner != bvNone) {
        LookBevelColors(FBevelInner, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    if (!parentBackground) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(face);
        c->FillRect(r);
    }
    const String text = GetCaption();
    if (!FShowCaption || text.empty()) return;
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    // Both tables are indexed by the enum's value, so their order must follow the enums:
    // taVerticalCenter is the third member and picks DT_VCENTER. The setters' range checks keep
    // the index within 0 to 2.
    static constexpr UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    static constexpr UINT vertical[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
    const UINT flags = UINT(DrawTextBiDiModeFlags(DT_EXPANDTABS | DT_SINGLELINE | alignments[FAlignment] |
                                                  vertical[FVerticalAlignment]));
    // The font's own colour is used only for an enabled panel outside a custom style. A custom
    // style supplies the colours of both states itself.
    if (look == TControlLook::Custom) {
        const TColor color =
            StyleServices()->GetStyleFontColor(GetEnabled() ? sfPanelTextNormal : sfPanelTextDisabled);
        DrawControlText(c, text, r, flags, color);
    } else if (GetEnabled()) {
        DrawControlText(c, text, r, flags, GetFont()->GetColor());
    } else if (look == TControlLook::Themed) {
        DrawControlText(c, text, r, flags, clGrayText);
    } else {
        DrawDisabledText(c, text, r, flags);
    }
}

void TCustomPanel::WMNCPaint(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // This comes after the base handler, which would otherwise paint over the border drawn here.
    if (HandleAllocated()) PaintControlNonClient(GetHandle(), false);
}

void TCustomPanel::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TCustomPanel::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // No realign is needed, unlike in the group box: the room kept free for the panel's children
    // does not depend on the font.
    Invalidate();
}

void TCustomPanel::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

VELMORA_PUBLISHED(TCustomPanel) {}

VELMORA_PUBLISHED(TPanel) {
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::Touch(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Color(r, false);
    controlpublish::Windowed(r, false);
    r.Property(u"Alignment", &TPanel::GetAlignment, &TPanel::SetAlignment).Default(taCenter);
    r.Property(u"VerticalAlignment", &TPanel::GetVerticalAlignment, &TPanel::SetVerticalAlignment)
        .Default(taVerticalCenter);
    r.Property(u"BevelInner", &TPanel::GetBevelInner, &TPanel::SetBevelInner).Default(bvNone);
    r.Property(u"BevelOuter", &TPanel::GetBevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    r.Property(u"BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth).Default(1);
    r.Property(u"BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth).Default(0);
    r.Property(u"BorderStyle", &TPanel::GetBorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
    r.Property(u"FullRepaint", &TPanel::GetFullRepaint, &TPanel::SetFullRepaint).Default(true);
    r.Property(u"Locked", &TPanel::GetLocked, &TPanel::SetLocked).Default(false);
    r.Property(u"ShowCaption", &TPanel::GetShowCaption, &TPanel::SetShowCaption).Default(true);
    r.Property(u"Padding", &TPanel::GetPadding, &TPanel::SetPadding);
    r.Property(u"ParentBackground", &TPanel::GetParentBackground, &TPanel::SetParentBackground).Default(true);
    r.Event(u"OnResize", &TPanel::OnResize);
}

// ---- TControlScrollBar

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind) {}

void TControlScrollBar::Assign(TPersistent* Source) {
    if (auto* bar = dynamic_cast<TControlScrollBar*>(Source)) {
        FIncrement = bar->FIncrement;
        FMargin = bar->FMargin;
        FTracking = bar->FTracking;
        FVisible = bar->FVisible;
        // The range goes first because SetPosition clamps to it; the other way round, a position
        // valid for the new range could be cut down to the old one. SetRange also ends the owner's
        // AutoScroll, so assigning a bar does that as well.
        SetRange(bar->FRange);
        SetPosition(bar->FPosition);
        return;
    }
    inherited::Assign(Source);
}

Integer TControlScrollBar::ControlExtent() const {
    // Without a window (not yet shown, or loading) the control's own size
    // stands in: asking for the client area would make the window.
    if (!FControl->HandleAllocated())
        return FKind == sbHorizontal ? FControl->GetWidth() : FControl->GetHeight();
    const TRect client = FControl->GetClientRect();
    return FKind == sbHorizontal ? client.Width() : client.Height();
}

void TControlScrollBar::SetRange(Integer Value) {
    CheckRange(Value, 0, MaxInteger, u"Range");
    // A range set by the program stops the automatic one.
    FControl->FAutoScroll = false;
    // The test stands after the flag is cleared, so that setting the range to the value it already
    // has still ends the automatic range.
    if (FRange == Value) return;
    FRange = Value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::SetIncrement(Integer Value) {
    // The lower limit of 1 makes sure that an arrow click or a wheel notch has a distance to
    // scroll.
    CheckRange(Value, 1, 32767, u"Increment");
    FIncrement = Value;
}

void TControlScrollBar::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    FControl->UpdateScrollBars();
}

// With a window the answer comes from its style bits, which change as Windows shows or hides the
// bar. Before that, the range is compared with the control's own size.
bool TControlScrollBar::IsScrollBarVisible() const {
    if (!FVisible) return false;
    if (FControl->HandleAllocated()) {
        const DWORD style = DWORD(GetWindowLong(FControl->GetHandle(), GWL_STYLE));
        return (style & (FKind == sbHorizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    return FRange > ControlExtent();
}

void TControlScrollBar::SetPosition(Integer Value) {
    // For a range of 500 and an extent of 200 the highest position is 300. A request for 350 from
    // position 100 becomes 300, and the children move by 100 - 300 = -200. When the content fits,
    // the only position is 0.
    const Integer highest = std::max(0, FRange - ControlExtent());
    Value = std::clamp(Value, 0, highest);
    if (Value == FPosition) return;
    const Integer delta = FPosition - Value;
    // The position is stored before the children move: ScrollBy ends in an alignment, and
    // AdjustClientRect reads FPosition there. With the old value the aligned children would be put
    // back where they were.
    FPosition = Value;
    if (FKind == sbHorizontal)
        FControl->ScrollBy(delta, 0);
    else
        FControl->ScrollBy(0, delta);
    if (FControl->HandleAllocated())
        SetScrollPos(FControl->GetHandle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, FPosition, TRUE);
}

void TControlScrollBar::Update() {
    const Integer bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
    // The extent is measured afresh at each call because the other bar may have appeared or gone
    // since. If the view grows from 200 to 350 on a range of 500, the SetPosition call at the end
    // pulls a position of 300 back to 150.
    const Integer extent = ControlExtent();
    const bool show = FVisible && FRange > extent;
    if (FControl->HandleAllocated()) {
        TScrollInfo info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        // Windows counts nMax as part of the range, hence the - 1. A range of 500 with a page of
        // 200 gives 0 to 499, and the thumb then stops at 499 - 200 + 1 = 300, the same limit that
        // SetPosition computes.
        info.nMax = show ? FRange - 1 : 0;
        info.nPage = show ? UINT(NonNegative(extent)) : 0;
        info.nPos = show ? FPosition : 0;
        SetScrollInfo(FControl->GetHandle(), bar, info, TRUE);
        if (!show) ShowScrollBar(FControl->GetHandle(), bar, FALSE);
    }
    // What no longer needs scrolling scrolls back.
    SetPosition(show ? FPosition : 0);
}

void TControlScrollBar::ScrollMessage(Integer Code, Integer Pos) {
    // At least 1, so that a page click still moves the content when the view has no extent.
    const Integer page = std::max(1, ControlExtent());
    switch (Code) {
    case SB_LINEUP:
        SetPosition(FPosition - FIncrement);
        break;
    case SB_LINEDOWN:
        SetPosition(FPosition + FIncrement);
        break;
    case SB_PAGEUP:
        SetPosition(FPosition - page);
        break;
    case SB_PAGEDOWN:
        SetPosition(FPosition + page);
        break;
    case SB_THUMBTRACK:
        // Without Tracking the content stays put during the drag and moves once, on the
        // SB_THUMBPOSITION that follows when the thumb is let go.
        if (FTracking) SetPosition(Pos);
        break;
    case SB_THUMBPOSITION:
        SetPosition(Pos);
        break;
    case SB_TOP:
        SetPosition(0);
        break;
    case SB_BOTTOM:
        // The whole range is more than can be reached; SetPosition clamps it to the last position,
        // 300 for a range of 500 in a view of 200.
        SetPosition(FRange);
        break;
    default:
        break;
    }
}

VELMORA_PUBLISHED(TControlScrollBar) {
    // These defaults repeat the initial values of the fields in the class, so the two have to be
    // changed together.
    r.Property(u"Increment", &TControlScrollBar::GetIncrement, &TControlScrollBar::SetIncrement).Default(8);
    r.Property(u"Margin", &TControlScrollBar::GetMargin, &TControlScrollBar::SetMargin).Default(0);
    r.Property(u"Range", &TControlScrollBar::GetRange, &TControlScrollBar::SetRange).Default(0);
    r.Property(u"Position", &TControlScrollBar::GetPosition, &TControlScrollBar::SetPosition).Default(0);
    r.Property(u"Tracking", &TControlScrollBar::GetTracking, &TControlScrollBar::SetTracking).Default(false);
    r.Property(u"Visible", &TControlScrollBar::GetVisible, &TControlScrollBar::SetVisible).Default(true);
}

// ---- TScrollingWinControl

VELMORA_MESSAGES(TScrollingWinControl) {
    m.On(WM_NCPAINT, &TScrollingWinControl::WMNCPaint);
    m.On(CM_FOCUSCHANGED, &TScrollingWinControl::CMFocusChanged);
    m.On(WM_HSCROLL, &TScrollingWinControl::WMHScroll);
    m.On(WM_VSCROLL, &TScrollingWinControl::WMVScroll);
}

// The bars receive this object before it is fully built. That works because their constructor only
// stores the pointer; it must not call into the control.
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical)) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool Value) {
    if (FAutoScroll == Value) return;
    FAutoScroll = Value;
    if (Value) {
        UpdateScrollBars();
    } else {
        // The fields are written directly so that one update serves both bars. With both ranges at
        // 0, that update hides the bars and scrolls the content back to the start.
        FHorzScrollBar->FRange = 0;
        FVertScrollBar->FRange = 0;
        UpdateScrollBars();
    }
}

void TScrollingWinControl::CreateWnd() {
    inherited::CreateWnd();
    // Earlier calls had no effect because UpdateScrollBars returns without a window, so ranges and
    // positions set before now reach the real bars here.
    UpdateScrollBars();
}

void TScrollingWinControl::CalcAutoRange() {
    Integer right = 0, bottom = 0, rightMargin = 0, bottomMargin = 0;
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        // Hidden children take no part in the range, except at design time, where they still
        // count.
        if (!c->GetVisible() && !c->GetComponentState().Contains(csDesigning)) continue;
        const TAnchors anchors = c->GetAnchors();
        // Content coordinates: where the child is with nothing scrolled.
        switch (c->GetAlign()) {
        case alNone:
            // Only children tied to the left edge and not to the right one count. The place or
            // width of the others follows the area's own size, so counting them would make the
            // range depend on itself. With a position of 40, a child at 100 with a width of 80
            // reaches 40 + 100 + 80 = 220.
            if ((anchors * TAnchors{akLeft, akRight}) == TAnchors{akLeft})
                right = std::max(right, FHorzScrollBar->FPosition + c->GetLeft() + c->GetWidth());
            if ((anchors * TAnchors{akTop, akBottom}) == TAnchors{akTop})
                bottom = std::max(bottom, FVertScrollBar->FPosition + c->GetTop() + c->GetHeight());
            break;
        case alLeft:
            right = std::max(right, FHorzScrollBar->FPosition + c->GetLeft() + c->GetWidth());
            break;
        case alTop:
            bottom = std::max(bottom, FVertScrollBar->FPosition + c->GetTop() + c->GetHeight());
            break;
        case alRight:
            // Where a right-aligned child sits depends on the range being computed, so only its
            // width is added, after the furthest right edge: 220 and a child 50 wide give 270.
            rightMargin += c->GetWidth();
            break;
        case alBottom:
            bottomMargin += c->GetHeight();
            break;
        default:
            break;
        }
    }
    // Written to the field and not through SetRange, which would switch AutoScroll off and start
    // another update.
    FHorzScrollBar->FRange = right + rightMargin;
    FVertScrollBar->FRange = bottom + bottomMargin;
}

void TScrollingWinControl::UpdateScrollBars() {
    // The window's creation sets the bars up.
    if (FUpdatingScrollBars || !HandleAllocated()) return;
    // Showing or hiding a bar changes the client area, and the Resize or alignment that follows
    // calls this method again. The flag turns those nested calls away.
    FUpdatingScrollBars = true;
    // Moving children can run program code that destroys this control. The guard then turns false,
    // and from that point no member may be touched, not even to clear the flag.
    TControlGuard alive(this);
    try {
        if (FAutoScroll) CalcAutoRange();
        // A bar that shows narrows the view the other bar sees: twice over
        // settles both.
        for (Integer pass = 0; pass < 2 && alive; ++pass) {
            // Take content of 190 x 300 in a view of 200 x 200. The vertical bar shows and, if 17
            // wide, leaves 183, so the horizontal bar shows too. The second pass then gives the
            // vertical bar its new, lower page.
            FVertScrollBar->Update();
            if (alive) FHorzScrollBar->Update();
        }
    } catch (...) {
        // Left set after an exception, the flag would block every later update of the bars.
        if (alive) FUpdatingScrollBars = false;
        throw;
    }
    if (alive) FUpdatingScrollBars = false;
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    inherited::AlignControls(AControl, Rect);
    // The base class places the children first, so that the automatic ranges are taken from their
    // final positions.
    UpdateScrollBars();
}

void TScrollingWinControl::AdjustClientRect(TRect& Rect) {
    const TRect client = GetClientRect();
    // With a range of 500, a view 200 wide and a position of 100, the area runs from -100 to 400,
    // so a top-aligned child spans the whole content. If the range is smaller than the view, the
    // view's size is used and aligned children still fill it.
    Rect = Bounds(-FHorzScrollBar->FPosition, -FVertScrollBar->FPosition,
                  std::max(FHorzScrollBar->FRange, client.Width()),
                  std::max(FVertScrollBar->FRange, client.Height()));
    inherited::AdjustClientRect(Rect);
}

void TScrollingWinControl::Resize() {
    inherited::Resize();
    UpdateScrollBars();
}

void TScrollingWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
    if (DeltaX == 0 && DeltaY == 0) return;
    // Each SetBounds below could otherwise start an alignment while some children have moved and
    // others have not. Every path on which the control is still alive has to reach the matching
    // EnableAlign.
    DisableAlign();
    TControlGuard alive(this);
    try {
        for (Integer i = 0; i < GetControlCount(); ++i) {
            TControl* c = GetControls(i);
            c->SetBounds(c->GetLeft() + DeltaX, c->GetTop() + DeltaY, c->GetWidth(), c->GetHeight());
        }
    } catch (...) {
        if (alive) EnableAlign();
        throw;
    }
    if (!alive) return;
    // The children's anchors are kept as they are: a scroll is not a move.
    FControlState.Include(csAlignmentNeeded);
    // The old value is kept because this method also runs inside UpdateScrollBars, through Update
    // and SetPosition. Resetting the flag to false here would end that outer update's protection
    // early.
    const bool updating = FUpdatingScrollBars;
    // EnableAlign carries out the pending alignment, whose AlignControls would call
    // UpdateScrollBars in the middle of the scroll.
    FUpdatingScrollBars = true;
    EnableAlign();
    if (alive) FUpdatingScrollBars = updating;
    if (alive) Invalidate();
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
    if (!AControl) return;
    if (AControl == this || !ContainsControl(AControl))
        throw EInvalidOperation(u"Control '" + AControl->GetName() + u"' is not inside '" + GetName() + u"'");
    TPoint topLeft{AControl->GetLeft(), AControl->GetTop()};
    // The position of a control nested deeper is relative to its own parent, so it is converted to
    // this control's coordinates first.
    if (AControl->GetParent() != this) topLeft = AControl->GetParent()->ClientToParent(topLeft, this);
    TRect r = Bounds(topLeft.X, topLeft.Y, AControl->GetWidth(), AControl->GetHeight());
    // Each bar's margin keeps that much room around the control shown.
    r.Left -= FHorzScrollBar->FMargin;
    r.Right += FHorzScrollBar->FMargin;
    r.Top -= FVertScrollBar->FMargin;
    r.Bottom += FVertScrollBar->FMargin;
    const TRect client = GetClientRect();
    // The rectangle is in view coordinates, so a negative edge is the distance to scroll back:
    // position 100 with a left edge of -30 gives 70.
    if (r.Left < 0) {
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + r.Left);
    } else if (r.Right > client.Right) {
        // A control wider than the view is cut to the view's width, so that its left edge ends up
        // at the view's left. For 250 to 600 in a view of 200 the right edge becomes 450, the
        // position grows by 250, and 250 moves to 0.
        if (r.Width() > client.Right) r.Right = r.Left + client.Right;
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + r.Right - client.Right);
    }
    if (r.Top < 0) {
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + r.Top);
    } else if (r.Bottom > client.Bottom) {
        // The same cut for the height keeps the top edge in view when the control is taller than
        // the view.
        if (r.Height() > client.Bottom) r.Bottom = r.Top + client.Bottom;
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + r.Bottom - client.Bottom);
    }
}

void TScrollingWinControl::CMFocusChanged(TCMFocusChanged& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    TWinControl* focused = Message.Sender();
    // The guard is tested first because the base handler may have led to this control's end. A
    // sender that is not inside this control would make ScrollInView raise an exception.
    if (!alive || !focused || focused == this || !ContainsControl(focused)) return;
    if (FComponentState.Contains(csLoading) || FComponentState.Contains(csDesigning) ||
        focused->GetComponentState().Contains(csLoading))
        return;
    ScrollInView(focused);
}

void TScrollingWinControl::WMNCPaint(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (HandleAllocated()) PaintControlNonClient(GetHandle(), false);
}

void TScrollingWinControl::WMHScroll(TWMScroll& Message) {
    // A scroll bar here means that the message comes from a separate scroll bar control and not
    // from the window's own bar, so it must not move the content.
    if (Message.ScrollBar()) {
        DefaultHandler(Message.Message());
        return;
    }
    FHorzScrollBar->ScrollMessage(Message.ScrollCode(),
                                  ThumbPosition(this, SB_HORZ, FHorzScrollBar->FRange, Message.Pos()));
    Message.Result = 0;
}

void TScrollingWinControl::WMVScroll(TWMScroll& Message) {
    if (Message.ScrollBar()) {
        DefaultHandler(Message.Message());
        return;
    }
    FVertScrollBar->ScrollMessage(Message.ScrollCode(),
                                  ThumbPosition(this, SB_VERT, FVertScrollBar->FRange, Message.Pos()));
    Message.Result = 0;
}

bool TScrollingWinControl::WheelScroll(TShiftState Shift, bool Down) {
    // Shift asks for the horizontal bar even if it is hidden, in which case nothing scrolls.
    // Without Shift that bar is used only when it is the one bar showing.
    const bool horizontal = Shift.Contains(ssShift) ||
                            (!FVertScrollBar->IsScrollBarVisible() && FHorzScrollBar->IsScrollBarVisible());
    TControlScrollBar* bar = horizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
    if (!bar->IsScrollBarVisible()) return false;
    bar->SetPosition(bar->FPosition + (Down ? bar->FIncrement : -bar->FIncrement));
    // True also when the bar is already at its end and the position did not change, so the turn
    // still counts as used.
    return true;
}

bool TScrollingWinControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // A true result from the base class means the turn is already used up, and the content must
    // not scroll as well.
    if (inherited::DoMouseWheelDown(Shift, MousePos)) return true;
    return WheelScroll(Shift, true);
}

bool TScrollingWinControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (inherited::DoMouseWheelUp(Shift, MousePos)) return true;
    return WheelScroll(Shift, false);
}

VELMORA_PUBLISHED(TScrollingWinControl) {}

// ---- TScrollBox

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csClickEvents);
    FControlStyle.Include(csDoubleClicks);
    FControlStyle.Include(csPannable);
    SetBounds(GetLeft(), GetTop(), 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (Value != bsNone && Value != bsSingle)
        throw EInvalidOperation(u"A scroll box's border style is bsNone or bsSingle");
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border comes from the creation styles, so a new window is needed. Creating it runs
    // CreateWnd, which sets the bars up again for the changed client area.
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (FBorderStyle == bsSingle) AddSingleBorder(Params);
    // A change of size alone then no longer invalidates the whole client area; ScrollBy does that
    // itself when the content moves.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

VELMORA_PUBLISHED(TScrollBox) {
    controlpublish::Common(r);
    controlpublish::Color(r, true);
    controlpublish::Windowed(r, false);
    r.Property(u"AutoScroll", &TScrollBox::GetAutoScroll, &TScrollBox::SetAutoScroll).Default(true);
    r.Property(u"BorderStyle", &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
    // Writing a bar property copies the settings through Assign. The box keeps the bar objects it
    // made, so a pointer from GetHorzScrollBar stays valid as long as the box lives.
    r.Property(u"HorzScrollBar", &TScrollBox::GetHorzScrollBar, &TScrollBox::SetHorzScrollBar);
    r.Property(u"VertScrollBar", &TScrollBox::GetVertScrollBar, &TScrollBox::SetVertScrollBar);
    r.Property(u"Padding", &TScrollBox::GetPadding, &TScrollBox::SetPadding);
    r.Event(u"OnResize", &TScrollBox::OnResize);
    r.Event(u"OnMouseWheel", &TScrollBox::OnMouseWheel);
}

VELMORA_INITIALIZATION(panels, 400) {
    // Only the finished classes are registered, not the TCustom classes or the scrolling base they
    // derive from.
    RegisterClasses({TGroupBox::StaticClass(), TPanel::StaticClass(), TScrollBox::StaticClass()});
}

} // namespace velmora
