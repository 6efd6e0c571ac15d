/*
 * Gives a panel two ways to leave the stock painting: transparency over its parent, or a handler
 * that paints the content. In both cases Paint adds only the bevels and the border. Transparent
 * panels answer the erase message without erasing, so the pixels beneath must come from the
 * parent; Invalidate therefore marks the parent first and then the children. Moving and realigning
 * go through the same Invalidate.
 */
#include "buttons/kxclearpanel.h"

#include "buttons/kxclear_internal.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/graphics/canvas.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

namespace velmora {

VELMORA_MESSAGES(TkxCustomTransparentPanel) {
    m.On(WM_ERASEBKGND, &TkxCustomTransparentPanel::WMEraseBkgnd);
    m.On(WM_MOVE, &TkxCustomTransparentPanel::WMMove);
}

TkxCustomTransparentPanel::TkxCustomTransparentPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
    // Without this style the caption does not follow the component's name when the panel is named.
    FControlStyle.Exclude(csSetCaption);
    SetBevelOuter(bvRaised);
}

Boolean TkxCustomTransparentPanel::IsTransparent() {
    return FTransparent && !FComponentState.Contains(csDesigning);
}

void TkxCustomTransparentPanel::SetTransparent(Boolean Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // Follows Value alone, so the opaque style goes at design time too, while IsTransparent still
    // answers false there.
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    if (!FComponentState.Contains(csLoading) && HandleAllocated()) Invalidate();
}

void TkxCustomTransparentPanel::ClipChildren(Boolean Value) {
    HWND parent = kxclear::ParentWindow(this);
    if (!parent) return;
    const LONG style = GetWindowLong(parent, GWL_STYLE);
    SetWindowLong(parent, GWL_STYLE, Value ? style | LONG(WS_CLIPCHILDREN) : style & ~LONG(WS_CLIPCHILDREN));
}

void TkxCustomTransparentPanel::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkxCustomTransparentPanel::Paint() {
    if (!OnBeforePaint && !IsTransparent()) {
        inherited::Paint();
        return;
    }
    if (OnBeforePaint) OnBeforePaint(this);
    kxclear::PaintFrames(GetCanvas(), GetClientRect(), GetBevelOuter(), GetBevelInner(), GetBevelWidth(),
                         GetBorderWidth(), GetColor());
    // Paints at once whatever became invalid during the painting, for instance through the
    // handler, and does nothing when no area is pending.
    if (HandleAllocated()) UpdateWindow(GetHandle());
}

void TkxCustomTransparentPanel::AlignControls(TControl* AControl, TRect& Rect) {
    inherited::AlignControls(AControl, Rect);
    if (IsTransparent()) Invalidate();
}

void TkxCustomTransparentPanel::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    if (IsTransparent()) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomTransparentPanel::WMMove(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (IsTransparent()) Invalidate();
}

void TkxCustomTransparentPanel::Invalidate() {
    HWND parent = kxclear::ParentWindow(this);
    if (!IsTransparent() || !parent) {
        inherited::Invalidate();
        return;
    }
    const TRect bounds = GetBoundsRect();
    // The bounds are already in the parent's coordinates and need no mapping. The parent must
    // erase here, because the panel never clears its own old pixels while transparent.
    InvalidateRect(parent, &bounds, true);
    // The inherited call is skipped on this path, so each child, windowed or not, has to be told
    // to repaint itself.
    for (Integer i = 0; i < GetControlCount(); ++i) GetControls(i)->Invalidate();
}

VELMORA_PUBLISHED(TkxCustomTransparentPanel) {}

// The defaults must agree with what the constructor leaves, such as bvRaised for BevelOuter: a
// value equal to its default is not stored, so a mismatch would lose it on loading.
VELMORA_PUBLISHED(TpqTransparentPanel) {
    r.Property(u"Align", &TpqTransparentPanel::GetAlign, &TpqTransparentPanel::SetAlign).Default(alNone);
    r.Property(u"BevelInner", &TpqTransparentPanel::GetBevelInner, &TpqTransparentPanel::SetBevelInner).Default(bvNone);
    r.Property(u"BevelOuter", &TpqTransparentPanel::GetBevelOuter, &TpqTransparentPanel::SetBevelOuter)
        .Default(bvRaised);
    r.Property(u"BevelWidth", &TpqTransparentPanel::GetBevelWidth, &TpqTransparentPanel::SetBevelWidth).Default(1);
    r.Property(u"BorderStyle", &TpqTransparentPanel::GetBorderStyle, &TpqTransparentPanel::SetBorderStyle)
        .Default(bsNone);
    r.Property(u"BorderWidth", &TpqTransparentPanel::GetBorderWidth, &TpqTransparentPanel::SetBorderWidth).Default(0);
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace);
    r.Property(u"Transparent", &TpqTransparentPanel::GetTransparent, &TpqTransparentPanel::SetTransparentProp)
        .Default(false);
    r.Event(u"OnBeforePaint", &TpqTransparentPanel::OnBeforePaint);
}

VELMORA_INITIALIZATION(kxclearpanel, 1210) { RegisterClasses({TpqTransparentPanel::StaticClass()}); }

} // namespace velmora
