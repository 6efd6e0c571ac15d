/*
 * Lets a group box show its parent through: it leaves its background unerased and adds bevels and
 * a border after the inherited painting. IsTransparent is the question that window creation,
 * erasing, painting, aligning, moving and invalidating all ask, so the stored flag has no effect
 * on them at design time or directly in a grid. A move or a realignment ends in Invalidate, which
 * marks the area on the parent before the group box's own window.
 */
#include "buttons/kxclearbuttongroup.h"

#include "buttons/kxclear_internal.h"
#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/graphics/canvas.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

namespace velmora {

VELMORA_MESSAGES(TkxCustomTransparentGroupBox) {
    m.On(WM_ERASEBKGND, &TkxCustomTransparentGroupBox::WMEraseBkgnd);
    m.On(WM_MOVE, &TkxCustomTransparentGroupBox::WMMove);
}

TkxCustomTransparentGroupBox::TkxCustomTransparentGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {
    SetBevelOuter(bvRaised);
}

Boolean TkxCustomTransparentGroupBox::IsTransparent() {
    if (!FTransparent || FComponentState.Contains(csDesigning)) return false;
    TWinControl* parent = GetParent();
    return !parent || !kxIsClass(parent, u"TCustomGrid");
}

void TkxCustomTransparentGroupBox::SetTransparent(Boolean Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // Asks IsTransparent and not Value, so a group box at design time or directly in a grid stays
    // opaque even with the flag set.
    if (IsTransparent()) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    if (!FComponentState.Contains(csLoading) && HandleAllocated()) Invalidate();
}

void TkxCustomTransparentGroupBox::ClipChildren(Boolean Value) {
    HWND parent = kxclear::ParentWindow(this);
    if (!parent) return;
    const LONG style = GetWindowLong(parent, GWL_STYLE);
    SetWindowLong(parent, GWL_STYLE, Value ? style | LONG(WS_CLIPCHILDREN) : style & ~LONG(WS_CLIPCHILDREN));
}

void TkxCustomTransparentGroupBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkxCustomTransparentGroupBox::Paint() {
    inherited::Paint();
    if (!IsTransparent()) return;
    kxclear::PaintFrames(GetCanvas(), GetClientRect(), GetBevelOuter(), GetBevelInner(), GetBevelWidth(),
                         GetBorderWidth(), GetColor());
    if (HandleAllocated()) UpdateWindow(GetHandle());
}

void TkxCustomTransparentGroupBox::AlignControls(TControl* AControl, TRect& Rect) {
    inherited::AlignControls(AControl, Rect);
    if (IsTransparent()) Invalidate();
}

void TkxCustomTransparentGroupBox::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    if (IsTransparent()) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomTransparentGroupBox::WMMove(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (IsTransparent()) Invalidate();
}

void TkxCustomTransparentGroupBox::Invalidate() {
    HWND parent = kxclear::ParentWindow(this);
    if (!IsTransparent() || !parent || !HandleAllocated()) {
        inherited::Invalidate();
        return;
    }
    TRect pending{0, 0, 0, 0};
    if (!GetUpdateRect(GetHandle(), &pending, false)) pending = TRect{0, 0, 0, 0};
    // The pending area is in client coordinates, so the position is added to reach the parent's.
    // With the group box at 100,40 an area of 10,5 to 60,25 becomes 110,45 to 160,65.
    TRect onParent{pending.Left + GetLeft(), pending.Top + GetTop(), pending.Right + GetLeft(), pending.Bottom + GetTop()};
    InvalidateRect(parent, &onParent, false);
    const bool nothingPending = pending.Left == pending.Right && pending.Top == pending.Bottom;
    // A null rectangle marks the whole window, so a call with nothing pending still repaints all
    // of the group box.
    InvalidateRect(GetHandle(), nothingPending ? nullptr : &pending, false);
}

VELMORA_PUBLISHED(TkxCustomTransparentGroupBox) {}

} // namespace velmora
