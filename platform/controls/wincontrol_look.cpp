// The windowed control's 3D look (Ctl3D and its following of the parent),
// its bevels in the non-client area, gestures arriving as window messages,
// F1 help and the mirroring of children.
#include "platform/controls/wincontrol.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"

#include <algorithm>

namespace velmora {

bool NewStyleControls = true;

// ---- Ctl3D

void TWinControl::SetCtl3D(bool Value) { SetOwnValue(FCtl3D, FParentCtl3D, Value, CM_CTL3DCHANGED); }

void TWinControl::SetParentCtl3D(bool Value) { SetParentFlag(FParentCtl3D, Value, CM_PARENTCTL3DCHANGED); }

void TWinControl::AddSingleBorder(TCreateParams& Params) const {
    // Just one of the two borders is set, and CMCtl3DChanged looks for either bit to tell that a
    // window has a border.
    if (NewStyleControls && FCtl3D)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        Params.Style |= WS_BORDER;
}

void TWinControl::CMCtl3DChanged(TMessage&) {
    // The border style is fixed when the window is made: a control with a
    // border needs a new window to show the other look.
    if (NewStyleControls && HandleAllocated()) {
        const DWORD style = DWORD(GetWindowLong(FHandle, GWL_STYLE));
        const DWORD ex = DWORD(GetWindowLong(FHandle, GWL_EXSTYLE));
        if ((style & WS_BORDER) || (ex & WS_EX_CLIENTEDGE)) RecreateWnd();
    }
    // The children are told whether or not this window was remade; those that follow their parent
    // take the new value in CMParentCtl3DChanged.
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage&) {
    if (!FParentCtl3D || !FParent) return;
    SetCtl3D(FParent->FCtl3D);
    // SetCtl3D hands this flag to SetOwnValue as for a value of the control's own, so it is set
    // again here; otherwise the control could stop following its parent after the first change.
    FParentCtl3D = true;
}

// ---- bevels

void TWinControl::SetBevelEdges(TBevelEdges Value) {
    if (FBevelEdges == Value) return;
    FBevelEdges = Value;
    // The bevels take their room from the non-client area, which WMNCCalcSize measures. A new
    // window measures it again, so the bevel setters that follow end the same way, and return
    // early on an equal value to avoid a needless window.
    RecreateWnd();
}

void TWinControl::SetBevelInner(TBevelCut Value) {
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    RecreateWnd();
}

void TWinControl::SetBevelOuter(TBevelCut Value) {
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    RecreateWnd();
}

void TWinControl::SetBevelKind(TBevelKind Value) {
    if (FBevelKind == Value) return;
    FBevelKind = Value;
    RecreateWnd();
}

void TWinControl::SetBevelWidth(TBevelWidth Value) {
    // A width below 1 is refused before anything changes, so BevelMargins never counts a cut that
    // is present as empty or negative.
    if (Value < 1) throw EInvalidOperation(Format(SInvalidBevelWidth, {Value}));
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    RecreateWnd();
}

TRect TWinControl::BevelMargins() const {
    // Each cut that is present adds the bevel width, and only on the chosen edges. Width 2 with
    // both cuts and only the left and top edges gives 4, 4, 0, 0.
    if (FBevelKind == bkNone) return {};
    Integer size = 0;
    if (FBevelInner != bvNone) size += FBevelWidth;
    if (FBevelOuter != bvNone) size += FBevelWidth;
    return {FBevelEdges.Contains(beLeft) ? size : 0, FBevelEdges.Contains(beTop) ? size : 0,
            FBevelEdges.Contains(beRight) ? size : 0, FBevelEdges.Contains(beBottom) ? size : 0};
}

void TWinControl::WMNCCalcSize(TMessage& Message) {
    // The inherited handling takes off the borders and scroll bars first, so the bevels lie
    // between those and the client area.
    VELMORA_INHERITED_MESSAGE(Message);
    auto* p = reinterpret_cast<TNCCalcSizeParams*>(Message.LParam);
    if (!p || FBevelKind == bkNone) return;
    const TRect m = BevelMargins();
    TRect& r = p->rgrc[0];
    r.Left += m.Left;
    r.Top += m.Top;
    // The far sides never pass the near ones. With Left 14, Right 16 and a right margin of 4,
    // Right becomes 14, an empty width and not a negative one.
    r.Right = std::max(r.Left, r.Right - m.Right);
    r.Bottom = std::max(r.Top, r.Bottom - m.Bottom);
}

namespace {

// One cut, Width rings of one pixel, moving Rect inwards on the sides drawn.
void DrawBevelCut(HDC DC, TRect& Rect, TBevelCut Cut, bool Inner, UINT Sides, UINT Kind, Integer Width,
                  TColor Face) {
    if (Cut == bvNone) return;
    for (Integer i = 0; i < Width; ++i) {
        if (Cut == bvSpace) {
            // A space is a ring of the control's own colour.
            HBRUSH brush = CreateSolidBrush(ColorToRGB(Face));
            TRect ring = Rect;
            if (Sides & BF_LEFT) FillRect(DC, &(ring = {Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom}), brush);
            if (Sides & BF_TOP) FillRect(DC, &(ring = {Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1}), brush);
            if (Sides & BF_RIGHT) FillRect(DC, &(ring = {Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom}), brush);
            if (Sides & BF_BOTTOM)
                FillRect(DC, &(ring = {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom}), brush);
            DeleteObject(brush);
        } else {
            const bool raised = Cut == bvRaised;
            const UINT edge = Inner ? (raised ? BDR_RAISEDINNER : BDR_SUNKENINNER)
                                    : (raised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER);
            DrawEdge(DC, Rect, edge, Sides | Kind);
        }
        // Only the sides drawn move in, so after Width rings Rect is where the next cut has to
        // begin.
        if (Sides & BF_LEFT) ++Rect.Left;
        if (Sides & BF_TOP) ++Rect.Top;
        if (Sides & BF_RIGHT) --Rect.Right;
        if (Sides & BF_BOTTOM) --Rect.Bottom;
    }
}

} // namespace

void TWinControl::WMNCPaint(TMessage& Message) {
    // The inherited painting comes first, so the bevels are drawn after the frame and on top of
    // it.
    VELMORA_INHERITED_MESSAGE(Message);
    PaintBevels();
}

void TWinControl::PaintBevels() {
    if (FBevelKind == bkNone || !HandleAllocated()) return;
    TRect window;
    GetWindowRect(FHandle, window);
    TPoint origin{0, 0};
    ::velmora::ClientToScreen(FHandle, origin);
    TRect client;
    ::velmora::GetClientRect(FHandle, client);
    const TRect m = BevelMargins();
    // Window DCs count from the window's corner, so the client origin is turned into an offset
    // from it. Growing the client area by the margins then gives back the strip that WMNCCalcSize
    // took: a client left of 6 and a left margin of 4 put the bevel at 2.
    const Integer left = origin.X - window.Left, top = origin.Y - window.Top;
    TRect r{left - m.Left, top - m.Top, left + client.Right + m.Right, top + client.Bottom + m.Bottom};
    UINT sides = 0;
    if (FBevelEdges.Contains(beLeft)) sides |= BF_LEFT;
    if (FBevelEdges.Contains(beTop)) sides |= BF_TOP;
    if (FBevelEdges.Contains(beRight)) sides |= BF_RIGHT;
    if (FBevelEdges.Contains(beBottom)) sides |= BF_BOTTOM;
    const UINT kind = FBevelKind == bkFlat ? UINT(BF_FLAT) : FBevelKind == bkSoft ? UINT(BF_SOFT) : 0u;
    HDC dc = GetWindowDC(FHandle);
    // The order matters: the outer cut moves r inwards, and the inner cut starts from there and
    // ends at the client area.
    DrawBevelCut(dc, r, FBevelOuter, false, sides, kind, FBevelWidth, GetColor());
    DrawBevelCut(dc, r, FBevelInner, true, sides, kind, FBevelWidth, GetColor());
    ReleaseDC(FHandle, dc);
}

// ---- gestures and help

void TWinControl::WMGesture(TMessage& Message) {
    auto* info = reinterpret_cast<const TGestureEventInfo*>(Message.LParam);
    if (!info) return;
    // The positions arrive in screen coordinates, and the caller's record is const, so a copy is
    // converted. The copy lives on the stack: a CM_GESTURE handler must not keep the pointer after
    // it returns.
    TGestureEventInfo local = *info;
    local.Location = ScreenToClient(info->Location);
    local.TapLocation = ScreenToClient(info->TapLocation);
    Message.Result = Perform(CM_GESTURE, 0, reinterpret_cast<LPARAM>(&local));
}

void TWinControl::WMHelp(TMessage& Message) {
    auto* info = reinterpret_cast<const THelpInfo*>(Message.LParam);
    TControl* control = info ? FindControl(info->hItemHandle) : nullptr;
    // An item that is unknown or not inside this control counts as this control. From there the
    // search climbs to the nearest control with help; if none has it, the message takes its
    // inherited way.
    if (!control || !ContainsControl(control)) control = this;
    while (control && !control->HasHelp()) control = control->GetParent();
    if (!control) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    if (control->GetHelpType() == htContext)
        Application->HelpContext(control->GetHelpContext());
    else
        Application->HelpKeyword(control->GetHelpKeyword());
    Message.Result = 1;
}

// ---- mirroring

void TWinControl::FlipChildren(bool AllLevels) {
    if (GetControlCount() == 0) return;
    // Alignment waits until all children are flipped, since aligning half way would move children
    // whose positions are still to be read. Both ways out enable it again, because each disable
    // needs its own enable.
    DisableAlign();
    try {
        DoFlipChildren();
        if (AllLevels)
            for (Integer i = 0; i < GetControlCount(); ++i)
                if (auto* w = dynamic_cast<TWinControl*>(GetControls(i))) w->FlipChildren(true);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::DoFlipChildren() {
    const Integer width = GetClientWidth();
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        // Left and right alignment change places, while top, bottom and client look the same
        // mirrored. Other children are placed by distance: in a client width of 200, one at 10
        // with width 50 goes to 140.
        switch (c->GetAlign()) {
        case alLeft: c->SetAlign(alRight); break;
        case alRight: c->SetAlign(alLeft); break;
        case alTop:
        case alBottom:
        case alClient: break;
        default: c->SetLeft(width - c->GetLeft() - c->GetWidth()); break;
        }
    }
}

} // namespace velmora
