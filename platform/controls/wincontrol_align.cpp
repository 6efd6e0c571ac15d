// TWinControl: placing aligned and anchored children.
//
// Children are placed in the client area less the padding: top bars first
// (in the order of their tops), then bottom bars, left bars, right bars, the
// client-aligned controls, alCustom ones and finally the anchored controls
// that keep their distances to the edges they are anchored to. A control
// aligned with margins takes its margins' room as well.
#include "platform/controls/wincontrol.h"
#include "platform/rtl/mathutils.h"

#include <algorithm>

namespace velmora {

void TWinControl::EnableAlign() {
    if (FAlignLevel > 0) --FAlignLevel;
    if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl* AControl) {
    if (!FHandle || FComponentState.Contains(csDestroying)) return;
    if (AControl && AControl->FAligningLoaded) AControl = nullptr;
    if (FAlignLevel != 0) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    AlignControlNow(AControl);
}

void TWinControl::AlignControlNow(TControl* AControl) {
    DisableAlign();
    TControlGuard alive(this);
    try {
        TRect r = GetClientRect();
        AlignControls(AControl, r);
    } catch (...) {
        if (alive) {
            FControlState.Exclude(csAlignmentNeeded);
            if (FAlignLevel > 0) --FAlignLevel;
        }
        throw;
    }
    if (!alive) return;
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect& Rect) {
    Rect.Left += FPadding->GetLeft();
    Rect.Top += FPadding->GetTop();
    Rect.Right -= FPadding->GetRight();
    Rect.Bottom -= FPadding->GetBottom();
}

bool TWinControl::AlignWork() {
    for (Integer i = GetControlCount() - 1; i >= 0; --i) {
        TControl* c = GetControls(i);
        if (c->GetAlign() != alNone || !(c->GetAnchors() == TAnchors{akLeft, akTop})) return true;
    }
    return false;
}

bool TWinControl::CustomAlignInsertBefore(TControl* C1, TControl* C2) {
    return OnAlignInsertBefore ? OnAlignInsertBefore(this, C1, C2) : false;
}

void TWinControl::CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                      Integer& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo) {
    if (OnAlignPosition) OnAlignPosition(this, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect, AlignInfo);
}

namespace {

// The room a control takes when aligned: its bounds, with its margins
// around it when it is aligned with margins.
struct TRoom {
    Integer Left, Top, Width, Height;
};

TRoom RoomOf(TControl* c) {
    TRoom r{c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight()};
    if (c->GetAlignWithMargins()) {
        TMargins* m = c->GetMargins();
        r.Left -= m->GetLeft();
        r.Top -= m->GetTop();
        r.Width += m->GetLeft() + m->GetRight();
        r.Height += m->GetTop() + m->GetBottom();
    }
    return r;
}

} // namespace

void TWinControl::DoPosition(TControl* Control, TAlign Align, const TAlignInfo& Info, TRect& Rect) {
    const bool margins = Control->GetAlignWithMargins();
    TMargins* m = Control->GetMargins();
    const Integer ml = margins ? m->GetLeft() : 0;
    const Integer mt = margins ? m->GetTop() : 0;
    const Integer mw = margins ? m->GetLeft() + m->GetRight() : 0;
    const Integer mh = margins ? m->GetTop() + m->GetBottom() : 0;

    if (Align == alNone || !(Control->GetAnchors() == AnchorAlign(Align))) {
        if (Control->FOriginalParentSize.X != 0 && Control->FOriginalParentSize.Y != 0) {
            Integer newLeft = Control->FLeft;
            Integer newTop = Control->FTop;
            Integer newWidth = Control->FWidth;
            Integer newHeight = Control->FHeight;
            const TPoint parentSize = Control->ParentClientSize();
            const TAnchors anchors = Control->GetAnchors();
            const TPoint original = Control->FOriginalParentSize;
            const TPoint rules = Control->FAnchorRules;
            if (anchors.Contains(akRight)) {
                if (anchors.Contains(akLeft))
                    newWidth = parentSize.X - (original.X - rules.X);
                else
                    newLeft = parentSize.X - (original.X - rules.X);
            } else if (!anchors.Contains(akLeft)) {
                newLeft = MulDiv(rules.X, parentSize.X, original.X) - newWidth / 2;
            }
            if (anchors.Contains(akBottom)) {
                if (anchors.Contains(akTop))
                    newHeight = parentSize.Y - (original.Y - rules.Y);
                else
                    newTop = parentSize.Y - (original.Y - rules.Y);
            } else if (!anchors.Contains(akTop)) {
                newTop = MulDiv(rules.Y, parentSize.Y, original.Y) - newHeight / 2;
            }
            TControlGuard alive(Control);
            Control->FAnchorMove = true;
            try {
                Control->SetBounds(newLeft, newTop, newWidth, newHeight);
            } catch (...) {
                if (alive) Control->FAnchorMove = false;
                throw;
            }
            if (alive) Control->FAnchorMove = false;
        }
        if (Align == alNone) return;
    }

    // The room of the control (with margins) is placed, then the control
    // inside it.
    const TRoom room = RoomOf(Control);
    Integer newWidth = Rect.Right - Rect.Left;
    if (Align == alLeft || Align == alRight || Align == alCustom) newWidth = room.Width;
    Integer newHeight = Rect.Bottom - Rect.Top;
    if (Align == alTop || Align == alBottom || Align == alCustom) newHeight = room.Height;
    // A control of negative size (a form file can hold one) is given none,
    // as its window would be: left negative, it would take room back from
    // its neighbours and reorder them each time the form is read again.
    // Where the client area is used up, a control stretched across it gets
    // no size either, rather than keeping the one it had: that would depend
    // on the order the sizes were set in, and not read back the same.
    if (Align != alCustom) {
        newWidth = std::max(newWidth, mw);
        newHeight = std::max(newHeight, mh);
    }
    Integer newLeft = Rect.Left;
    Integer newTop = Rect.Top;
    switch (Align) {
    case alTop: Rect.Top += newHeight; break;
    case alBottom:
        Rect.Bottom -= newHeight;
        newTop = Rect.Bottom;
        break;
    case alLeft: Rect.Left += newWidth; break;
    case alRight:
        Rect.Right -= newWidth;
        newLeft = Rect.Right;
        break;
    case alCustom:
        newLeft = room.Left;
        newTop = room.Top;
        CustomAlignPosition(Control, newLeft, newTop, newWidth, newHeight, Rect, Info);
        break;
    default: break;
    }
    const Integer wantWidth = newWidth - mw;
    const Integer wantHeight = newHeight - mh;
    TControlGuard alive(Control);
    Control->FAnchorMove = true;
    try {
        Control->SetBounds(newLeft + ml, newTop + mt, wantWidth, wantHeight);
    } catch (...) {
        if (alive) Control->FAnchorMove = false;
        throw;
    }
    if (!alive) return;
    Control->FAnchorMove = false;
    // A control that refused the size (constraints) gives the rest back.
    if (Control->FWidth != wantWidth || Control->FHeight != wantHeight) {
        switch (Align) {
        case alTop: Rect.Top -= wantHeight - Control->FHeight; break;
        case alBottom: Rect.Bottom += wantHeight - Control->FHeight; break;
        case alLeft: Rect.Left -= wantWidth - Control->FWidth; break;
        case alRight: Rect.Right += wantWidth - Control->FWidth; break;
        case alClient:
            Rect.Right += Control->FWidth - wantWidth;
            Rect.Bottom += Control->FHeight - wantHeight;
            break;
        default: break;
        }
    }
}

void TWinControl::DoAlign(TControl* AControl, TAlign Align, TRect& Rect) {
    auto takesPart = [&](TControl* c) {
        return c->GetAlign() == Align &&
               (Align == alNone || c->FVisible ||
                (c->FComponentState.Contains(csDesigning) && !c->FControlStyle.Contains(csNoDesignVisible)));
    };
    auto insertBefore = [&](TControl* c1, TControl* c2) {
        const TRoom a = RoomOf(c1);
        const TRoom b = RoomOf(c2);
        switch (Align) {
        case alTop: return a.Top < b.Top;
        case alBottom: return a.Top + a.Height >= b.Top + b.Height;
        case alLeft: return a.Left < b.Left;
        case alRight: return a.Left + a.Width >= b.Left + b.Width;
        case alCustom: return CustomAlignInsertBefore(c1, c2);
        default: return false;
        }
    };
    TAlignInfo info;
    info.Align = Align;
    // The control being moved keeps the place its new bounds give it.
    if (AControl && AControl->FParent == this && takesPart(AControl)) info.AlignList.push_back(AControl);
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        if (c == AControl || !takesPart(c)) continue;
        size_t j = 0;
        while (j < info.AlignList.size() && !insertBefore(c, info.AlignList[j])) ++j;
        info.AlignList.insert(info.AlignList.begin() + std::ptrdiff_t(j), c);
    }
    TControlGuard alive(this);
    const std::vector<TControl*> list = info.AlignList;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!alive) return;
        if (list[i]->FParent != this) continue; // moved away while aligning
        info.ControlIndex = Integer(i);
        DoPosition(list[i], Align, info, Rect);
    }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    if (!AlignWork()) {
        ControlsAligned();
        return;
    }
    AdjustClientRect(Rect);
    FControlState.Include(csAligning);
    TControlGuard alive(this);
    try {
        for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
            DoAlign(AControl, a, Rect);
            if (!alive) return;
        }
    } catch (...) {
        if (alive) FControlState.Exclude(csAligning);
        throw;
    }
    FControlState.Exclude(csAligning);
    ControlsAligned();
}

} // namespace velmora
