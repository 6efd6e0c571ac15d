// TSplitter: drags to resize the control beside it.
#include "platform/controls/splitter.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"

#include <algorithm>

namespace velmora {

VELMORA_MESSAGES(TSplitter) { m.On(WM_CANCELMODE, &TSplitter::WMCancelMode); }

// csCaptureMouse keeps mouse messages coming when a drag leaves the 3-pixel bar; without it a
// quick move would lose the drag.
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = {csCaptureMouse};
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

TSplitter::~TSplitter() = default;

void TSplitter::SetMinSize(Integer Value) { FMinSize = std::max(1, Value); }

bool TSplitter::Horizontal() const { return GetAlign() == alLeft || GetAlign() == alRight; }

// The cursor is swapped only while it is one of the two split cursors, so any other cursor
// survives a change of alignment.
void TSplitter::RequestAlign() {
    TGraphicControl::RequestAlign();
    if (GetCursor() != crHSplit && GetCursor() != crVSplit) return;
    SetCursor(GetAlign() == alTop || GetAlign() == alBottom ? crVSplit : crHSplit);
}

// Probes one point just outside the splitter's top-left corner, on the side of the control to
// resize, and takes the first sibling containing it. With alLeft and Left 100 the point is X 99,
// the last column of a control spanning 0 to 100.
TControl* TSplitter::FindResizeControl() {
    TWinControl* parent = GetParent();
    if (!parent) return nullptr;
    TPoint p{GetLeft(), GetTop()};
    switch (GetAlign()) {
    case alLeft: --p.X; break;
    case alRight: p.X += GetWidth(); break;
    case alTop: --p.Y; break;
    case alBottom: p.Y += GetHeight(); break;
    default: return nullptr;
    }
    for (Integer i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControls(i);
        if (c == this || !c->GetVisible() || !c->GetEnabled()) continue;
        TRect r = c->GetBoundsRect();
        // A control shrunk to nothing is still found at its edge.
        if (r.Width() == 0) {
            // A control of width 0 at Left 0 leaves an alLeft splitter at 0 and the probe at -1;
            // widened to -1..0 the rectangle holds it, so a collapsed control can be dragged open
            // again.
            if (GetAlign() == alLeft || GetAlign() == alTop) --r.Left;
            else ++r.Right;
        }
        if (r.Height() == 0) {
            if (GetAlign() == alLeft || GetAlign() == alTop) --r.Top;
            else ++r.Bottom;
        }
        if (r.Contains(p)) return c;
    }
    return nullptr;
}

// In a drag the size arrives already limited by MinSize and FMaxSize, but the handler's answer is
// only held to 0 or more, so it may go outside those limits.
bool TSplitter::CanResize(Integer& NewSize) {
    bool accept = true;
    if (OnCanResize) OnCanResize(this, NewSize, accept);
    NewSize = std::max(0, NewSize);
    return accept;
}

void TSplitter::CalcSplitSize(Integer X, Integer Y, Integer& NewSize, Integer& Split) {
    Split = Horizontal() ? X - FDownPos.X : Y - FDownPos.Y;
    Integer s = 0;
    switch (GetAlign()) {
    case alLeft: s = FControl->GetWidth() + Split; break;
    case alRight: s = FControl->GetWidth() - Split; break;
    case alTop: s = FControl->GetHeight() + Split; break;
    case alBottom: s = FControl->GetHeight() - Split; break;
    default: break;
    }
    // The lower bound gives way when there is less room than MinSize, because std::clamp needs its
    // bounds in order: MinSize 30 with FMaxSize 10 gives 10.
    NewSize = std::clamp(s, std::min(FMinSize, FMaxSize), FMaxSize);
    // For alLeft, width 100 and a mouse move of -90, s is 10, NewSize 30 and Split -90 + 20 = -70.
    // For alRight and +90 it becomes 90 - 20 = 70.
    if (s != NewSize) {
        // The splitter goes only as far as the size it allows.
        if (GetAlign() == alRight || GetAlign() == alBottom)
            Split += s - NewSize;
        else
            Split += NewSize - s;
    }
}

// Works as a toggle: the line inverts pixels, so a second call over the same rectangle removes it.
// FLineRect is computed only when the line appears, so the erasing call hits the same pixels even
// if FSplit has changed.
void TSplitter::DrawLine() {
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated() || FResizeStyle == rsNone || FResizeStyle == rsUpdate) return;
    FLineVisible = !FLineVisible;
    if (FLineVisible) {
        FLineRect = GetBoundsRect();
        if (Horizontal())
            FLineRect = MovedRect(FLineRect, FSplit, 0);
        else
            FLineRect = MovedRect(FLineRect, 0, FSplit);
    }
    HDC dc = GetDC(parent->GetHandle());
    if (!dc) return;
    if (FResizeStyle == rsPattern) {
        const COLORREF text = SetTextColor(dc, 0xFFFFFF), back = SetBkColor(dc, 0x000000);
        DrawPatternLine(dc, FLineRect, PATINVERT);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
    } else {
        PatBlt(dc, FLineRect.Left, FLineRect.Top, FLineRect.Width(), FLineRect.Height(), DSTINVERT);
    }
    ReleaseDC(parent->GetHandle(), dc);
}

// FOldSize is the size last applied, so an unchanged size causes neither a resize nor OnMoved.
// Under rsUpdate this runs during the drag, and OnMoved fires for each step that changes the size.
void TSplitter::UpdateControlSize() {
    if (!FControl || FNewSize == FOldSize) return;
    TWinControl* parent = GetParent();
    TControlGuard alive(this);
    switch (GetAlign()) {
    case alLeft: FControl->SetWidth(FNewSize); break;
    case alTop: FControl->SetHeight(FNewSize); break;
    // Left 200, width 100 and a new size of 60 give Left 240, with the right edge still at 300.
    case alRight:
        // Keeps its right edge, so it stays after the splitter.
        FControl->SetBounds(FControl->GetLeft() + FControl->GetWidth() - FNewSize, FControl->GetTop(), FNewSize,
                            FControl->GetHeight());
        break;
    case alBottom:
        FControl->SetBounds(FControl->GetLeft(), FControl->GetTop() + FControl->GetHeight() - FNewSize,
                            FControl->GetWidth(), FNewSize);
        break;
    default: break;
    }
    // Resizing can run handlers that destroy the splitter, so no field may be touched before this
    // check.
    if (!alive) return;
    if (parent) parent->Update();
    FOldSize = FNewSize;
    if (OnMoved) OnMoved(this);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // FControl doubles as the drag flag, so a second press during a drag does not restart it.
    if (!alive || Button != mbLeft || FControl) return;
    TControl* control = FindResizeControl();
    TWinControl* parent = GetParent();
    if (!control || !parent) return;
    FControl = control;
    FDownPos = {X, Y};
    const bool horizontal = Horizontal();
    // What the other aligned controls of this direction leave, less MinSize.
    FMaxSize = (horizontal ? parent->GetClientWidth() : parent->GetClientHeight()) - FMinSize;
    // With a client width of 600, MinSize 30, a control of 100 and this splitter of 3, both
    // alLeft, the loop leaves 467. Giving back the control's own 100 makes 567, and 567 + 3 + 30
    // is 600 again.
    for (Integer i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControls(i);
        if (!c->GetVisible()) continue;
        if (horizontal && (c->GetAlign() == alLeft || c->GetAlign() == alRight)) FMaxSize -= c->GetWidth();
        if (!horizontal && (c->GetAlign() == alTop || c->GetAlign() == alBottom)) FMaxSize -= c->GetHeight();
    }
    FMaxSize += horizontal ? control->GetWidth() : control->GetHeight();
    FMaxSize = std::max(0, FMaxSize);
    FOldSize = horizontal ? control->GetWidth() : control->GetHeight();
    // Equal sizes make a click without a move apply nothing on release.
    FNewSize = FOldSize;
    FSplit = 0;
    FLineVisible = false;
    DrawLine();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!alive || !FControl) return;
    Integer newSize = 0, split = 0;
    CalcSplitSize(X, Y, newSize, split);
    // A refused size leaves FNewSize and the line alone, so a release then applies the last
    // accepted size. The handler may also have ended the drag or destroyed the splitter.
    if (!CanResize(newSize) || !alive || !FControl) return;
    // The old line has to go first: DrawLine toggles, so the call below would otherwise erase
    // instead of draw.
    if (FLineVisible) DrawLine();
    // The line goes where the size puts the edge (the handler may have
    // changed the size).
    const Integer current = Horizontal() ? FControl->GetWidth() : FControl->GetHeight();
    split = (GetAlign() == alRight || GetAlign() == alBottom) ? current - newSize : newSize - current;
    FNewSize = newSize;
    FSplit = split;
    if (FResizeStyle == rsUpdate)
        UpdateControlSize();
    else
        DrawLine();
}

// The line is erased before the resize, while the pixels under it are still those it inverted.
// FControl is cleared last because UpdateControlSize needs it. Without Apply, sizes already set
// under rsUpdate stay.
void TSplitter::StopSizing(bool Apply) {
    if (!FControl) return;
    if (FLineVisible) DrawLine();
    TControlGuard alive(this);
    if (Apply) UpdateControlSize();
    if (alive) FControl = nullptr;
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (alive && Button == mbLeft) StopSizing(true);
}

void TSplitter::WMCancelMode(TWMCancelMode& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    StopSizing(false);
}

void TSplitter::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    const TColor color = CurrentLook() == TControlLook::Custom ? StyleServices()->GetStyleColor(scSplitter)
                                                               : LookColor(GetColor());
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(GetClientRect());
}

VELMORA_PUBLISHED(TSplitter) {
    r.Property(u"Align", &TSplitter::GetAlign, &TSplitter::SetAlign).Default(alLeft);
    controlpublish::Color(r, true);
    r.Property(u"Constraints", &TSplitter::GetConstraints, &TSplitter::SetConstraints);
    r.Property(u"Cursor", &TSplitter::GetCursor, &TSplitter::SetCursor).Default(crHSplit);
    r.Property(u"MinSize", &TSplitter::GetMinSize, &TSplitter::SetMinSize).Default(30);
    r.Property(u"ResizeStyle", &TSplitter::GetResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
    r.Property(u"Visible", &TSplitter::GetVisible, &TSplitter::SetVisible).Default(true);
    r.Event(u"OnCanResize", &TSplitter::OnCanResize);
    r.Event(u"OnMoved", &TSplitter::OnMoved);
}

VELMORA_INITIALIZATION(splitter, 400) {
    RegisterClasses({TSplitter::StaticClass()});
}

} // namespace velmora
