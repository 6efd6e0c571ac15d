/*
 * Draws a caption and keeps the control's bounds fitted to it. Both jobs go through DoDrawText:
 * Paint calls it to draw, and AdjustBounds calls it with DT_CALCRECT to measure, so size and
 * drawing rest on the same text and font. Setters that change the text's extent call AdjustBounds
 * as well as repainting, while those that only move or shorten the text just repaint. AdjustBounds
 * does nothing during loading, and Loaded makes up for it afterwards. Transparency has no field of
 * its own: it is the absence of csOpaque in FControlStyle.
 */
#include "platform/controls/label.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/menus.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/numconv.h"

namespace velmora {

namespace {
// Out-of-range values (by-name writes, casts) are refused before they index
// anything.
void CheckRange(Integer Value, Integer Low, Integer High, const String& What) {
    if (Value < Low || Value > High)
        throw ERangeError(What + u" " + IntToStr(Value) + u" is out of range (" + IntToStr(Low) + u".." +
                          IntToStr(High) + u")");
}
} // namespace

VELMORA_MESSAGES(TCustomLabel) {
    m.On(CM_DIALOGCHAR, &TCustomLabel::CMDialogChar);
    m.On(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged);
    m.On(CM_FONTCHANGED, &TCustomLabel::CMFontChanged);
    m.On(CM_ENABLEDCHANGED, &TCustomLabel::CMEnabledChanged);
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csReplicatable);
    SetBounds(GetLeft(), GetTop(), 65, 17);
    // The qualified call sets the flag without going through this class's override, which would go
    // on to measure the text.
    TControl::SetAutoSize(true);
}

String TCustomLabel::GetLabelText() {
    return GetCaption();
}

// The table is indexed by FAlignment, so its order must match TAlignment: left, right, centre.
UINT TCustomLabel::TextFlags() const {
    static constexpr UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    return DT_EXPANDTABS | (FWordWrap ? UINT(DT_WORDBREAK) : 0u) | alignments[FAlignment];
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
    String text = GetLabelText();
    const bool measuring = (Flags & DT_CALCRECT) != 0;
    // An empty caption (or a lone accelerator mark) still has a line's height.
    if (measuring && (text.empty() || (FShowAccelChar && text == u"&"))) text += u" ";
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    // Ellipsis flags are for drawing only. Measuring asks for the full text, so AutoSize makes
    // room for all of it instead of for a shortened form.
    if (!measuring) {
        static constexpr UINT ellipses[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
        Flags |= ellipses[FEllipsisPosition];
    }
    Flags = UINT(DrawTextBiDiModeFlags(Integer(Flags)));
    TCanvas* c = GetCanvas();
    // The font is set on both paths, so the measured size belongs to the font that is later drawn
    // with.
    c->GetFont()->Assign(GetFont());
    // Colour and look have no bearing on the size, so measuring ends here.
    if (measuring) {
        DrawControlText(c, text, Rect, Flags, GetFont()->GetColor());
        return;
    }
    const TControlLook look = CurrentLook();
    if (look == TControlLook::Custom) {
        TColor color = GetFont()->GetColor();
        // The default text colour takes the style's; a chosen one stays.
        if (color == clWindowText || !GetEnabled())
            color =
                StyleServices()->GetStyleFontColor(GetEnabled() ? sfTextLabelNormal : sfTextLabelDisabled);
        DrawControlText(c, text, Rect, Flags, LookColor(color));
    } else if (GetEnabled()) {
        DrawControlText(c, text, Rect, Flags, GetFont()->GetColor());
    } else if (look == TControlLook::Themed) {
        DrawControlText(c, text, Rect, Flags, clGrayText);
    } else {
        DrawDisabledText(c, text, Rect, Flags);
    }
}

void TCustomLabel::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    if (!GetTransparent()) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(LookColor(GetColor()));
        c->FillRect(client);
    }
    c->GetBrush()->SetStyle(bsClear);
    TRect r = client;
    const UINT flags = TextFlags();
    // DrawText aligns vertically only for single lines, so the text is measured and the rectangle
    // moved instead. In a client area 40 high with text 16 high, tlBottom gives an offset of 24
    // and tlCenter one of 12.
    if (FLayout != tlTop) {
        // Measuring overwrites the rectangle it is given, so it works on a copy and r keeps the
        // full client width for alignment.
        TRect m = r;
        DoDrawText(m, flags | DT_CALCRECT);
        const Integer offset =
            FLayout == tlBottom ? client.Height() - m.Height() : (client.Height() - m.Height()) / 2;
        r.Top += offset;
        r.Bottom += offset;
    }
    DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
    if (FComponentState.Contains(csLoading) || !GetAutoSize()) return;
    TRect r = GetClientRect();
    // The size may be needed outside painting, so the canvas borrows a screen DC. It must let go
    // of the handle before the DC is released, on the normal path and on an exception alike.
    HDC dc = GetDC(nullptr);
    TCanvas* c = GetCanvas();
    c->SetHandle(dc);
    try {
        // With DT_WORDBREAK the current width is kept as the limit and the height grows; without
        // it the rectangle takes the width of the longest line.
        DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? UINT(DT_WORDBREAK) : 0u));
    } catch (...) {
        c->SetHandle(nullptr);
        ReleaseDC(nullptr, dc);
        throw;
    }
    c->SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    TAlignment alignment = FAlignment;
    if (UseRightToLeftAlignment() && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    Integer left = GetLeft();
    // Keeps the right edge in place. With Left 10, Width 100 and text 60 wide, Left becomes 50 and
    // the right edge stays at 110.
    if (alignment == taRightJustify) left += GetWidth() - r.Right;
    SetBounds(left, GetTop(), r.Right, r.Bottom);
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (GetAutoSize() == Value) return;
    TControl::SetAutoSize(Value);
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    // The check comes before the store because TextFlags uses the value as an array index.
    CheckRange(Value, taLeftJustify, taCenter, u"Alignment");
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

// The pointer is not owned. FreeNotification asks the control to report its destruction, which
// Notification answers by clearing the field; the request to the previous control is withdrawn
// first.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    CheckRange(Value, tlTop, tlBottom, u"Layout");
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value) return;
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (GetTransparent() == Value) return;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
    CheckRange(Value, epNone, epWordEllipsis, u"EllipsisPosition");
    if (FEllipsisPosition == Value) return;
    FEllipsisPosition = Value;
    Invalidate();
}

void TCustomLabel::Loaded() {
    // The inherited call has to come first, since AdjustBounds returns at once while csLoading is
    // set.
    inherited::Loaded();
    AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::CMDialogChar(TCMDialogChar& Message) {
    // The accelerator is looked up in the caption itself, not in GetLabelText. If any condition
    // fails, the message goes on to the inherited handler, so another control can still claim the
    // character.
    if (FFocusControl && GetEnabled() && FShowAccelChar && IsAccel(Message.CharCode(), GetCaption()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

VELMORA_PUBLISHED(TCustomLabel) {}

VELMORA_PUBLISHED(TLabel) {
    controlpublish::Common(r);
    controlpublish::Caption(r);
    controlpublish::Color(r, true);
    r.Property(u"Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment).Default(taLeftJustify);
    r.Property(u"AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize).Default(true);
    r.Property(u"EllipsisPosition", &TLabel::GetEllipsisPosition, &TLabel::SetEllipsisPosition)
        .Default(epNone);
    r.Property(u"FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl);
    r.Property(u"Layout", &TLabel::GetLayout, &TLabel::SetLayout).Default(tlTop);
    r.Property(u"ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    r.Property(u"Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent).Default(false);
    r.Property(u"WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap).Default(false);
}

VELMORA_INITIALIZATION(label, 400) {
    RegisterClasses({TLabel::StaticClass()});
}

} // namespace velmora
