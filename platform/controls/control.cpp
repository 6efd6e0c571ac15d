/*
 * Gives controls their base behaviour: published properties, messages, geometry, mouse input,
 * values shared with a parent, actions, scaling and loading. A message enters through Perform,
 * passes WndProc for drag, design and double-click treatment, then goes to a message table with
 * DefaultHandler as the last stop. Many setters store a field and send a CM_ message whose handler
 * repaints. Size changes meet in SetBounds, which checks, stores, notifies and asks the parent to
 * realign. Drawing, invalidating and mouse capture go through the parent's window here. Event
 * handlers may free the control, so code that continues after one holds a TControlGuard and tests
 * it first.
 */
#include "platform/controls/control.h"

#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/actions.h"
#include "platform/controls/designer.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/touchmanager.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace velmora {

// The control classes publish their common ground; the rest is public and
// each face class (TForm, TPanel, ...) publishes what it shows.
VELMORA_PUBLISHED(TControl) {
    r.Property(u"Left", &TControl::GetLeft, &TControl::SetLeft);
    r.Property(u"Top", &TControl::GetTop, &TControl::SetTop);
    r.Property(u"Width", &TControl::GetWidth, &TControl::SetWidth);
    r.Property(u"Height", &TControl::GetHeight, &TControl::SetHeight);
    r.Property(u"Cursor", &TControl::GetCursor, &TControl::SetCursor).Type(TypeInfoCursor()).Default(crDefault);
    // The Stored tests tie streaming to the state of the control. IsHintStored, for example, turns
    // false while an action link supplies the hint, so the action's text is not also written as
    // the control's own.
    r.Property(u"Hint", &TControl::GetHint, &TControl::SetHint).Stored(&TControl::IsHintStored);
    r.Property(u"Margins", &TControl::GetMargins, &TControl::SetMargins);
    r.Property(u"AlignWithMargins", &TControl::GetAlignWithMargins, &TControl::SetAlignWithMargins).Default(false);
    r.Property(u"HelpType", &TControl::GetHelpType, &TControl::SetHelpType).Default(htContext);
    r.Property(u"HelpKeyword", &TControl::GetHelpKeyword, &TControl::SetHelpKeyword);
    r.Property(u"HelpContext", &TControl::GetHelpContext, &TControl::SetHelpContext).Default(0);
    r.Property(u"StyleElements", &TControl::GetStyleElements, &TControl::SetStyleElements)
        .Default(AllStyleElements)
        .Public();
    r.Property(u"Touch", &TControl::GetTouch, &TControl::SetTouch).Public();
    r.Event(u"OnGesture", &TControl::OnGesture).Public();
    r.Property(u"DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual).Public();
    r.Property(u"DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag).Public();
    r.Property(u"DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor)
        .Type(TypeInfoCursor())
        .Default(crDrag)
        .Public();
    r.Event(u"OnDragOver", &TControl::OnDragOver).Public();
    r.Event(u"OnDragDrop", &TControl::OnDragDrop).Public();
    r.Event(u"OnStartDrag", &TControl::OnStartDrag).Public();
    r.Event(u"OnEndDrag", &TControl::OnEndDrag).Public();
    r.Event(u"OnStartDock", &TControl::OnStartDock).Public();
    r.Event(u"OnEndDock", &TControl::OnEndDock).Public();

    r.Property(u"Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone).Public();
    r.Property(u"Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}).Public();
    r.Property(u"Constraints", &TControl::GetConstraints, &TControl::SetConstraints).Public();
    r.Property(u"Visible", &TControl::GetVisible, &TControl::SetVisible)
        .Default(true)
        .Stored(&TControl::IsVisibleStored)
        .Public();
    r.Property(u"Enabled", &TControl::GetEnabled, &TControl::SetEnabled)
        .Default(true)
        .Stored(&TControl::IsEnabledStored)
        .Public();
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor)
        .Type(TypeInfoColor())
        .Stored(&TControl::IsColorStored)
        .Public();
    r.Property(u"ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true).Public();
    r.Property(u"Font", &TControl::GetFont, &TControl::SetFont).Stored(&TControl::IsFontStored).Public();
    r.Property(u"ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true).Public();
    r.Property(u"Caption", &TControl::GetCaption, &TControl::SetCaption).Stored(&TControl::IsCaptionStored).Public();
    r.Property(u"ShowHint", &TControl::GetShowHint, &TControl::SetShowHint)
        .Stored(&TControl::IsShowHintStored)
        .Public();
    r.Property(u"ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true).Public();
    r.Property(u"BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode)
        .Stored(&TControl::IsBiDiModeStored)
        .Public();
    r.Property(u"ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true).Public();
    r.Property(u"Action", &TControl::GetPublishedAction, &TControl::SetAction).Public();
    r.Property(u"PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu).Public();
    r.Event(u"OnClick", &TControl::OnClick).Stored(&TControl::IsOnClickStored).Public();
    r.Event(u"OnDblClick", &TControl::OnDblClick).Public();
    r.Event(u"OnMouseDown", &TControl::OnMouseDown).Public();
    r.Event(u"OnMouseMove", &TControl::OnMouseMove).Public();
    r.Event(u"OnMouseUp", &TControl::OnMouseUp).Public();
    r.Event(u"OnMouseWheel", &TControl::OnMouseWheel).Public();
    r.Event(u"OnMouseWheelDown", &TControl::OnMouseWheelDown).Public();
    r.Event(u"OnMouseWheelUp", &TControl::OnMouseWheelUp).Public();
    r.Event(u"OnMouseEnter", &TControl::OnMouseEnter).Public();
    r.Event(u"OnMouseLeave", &TControl::OnMouseLeave).Public();
    r.Event(u"OnResize", &TControl::OnResize).Public();
    r.Event(u"OnCanResize", &TControl::OnCanResize).Public();
    r.Event(u"OnConstrainedResize", &TControl::OnConstrainedResize).Public();
    r.Event(u"OnContextPopup", &TControl::OnContextPopup).Public();
}

// ---- the message table of the root of the control classes

const TMessageTable& TControl::MessageTable() {
    // The table is built once, on the first call, and shared by the controls from then on. CM_
    // messages sent below without an entry here, such as CM_TEXTCHANGED or CM_CURSORCHANGED, end
    // in DefaultHandler, which ignores them, unless a derived table handles them.
    static const TMessageTable table = [] {
        TMessageTable t(&TMessageTable::Root());
        TMessageMapBuilder<TControl> m(t);
        m.On(WM_LBUTTONDOWN, &TControl::WMLButtonDown);
        m.On(WM_RBUTTONDOWN, &TControl::WMRButtonDown);
        m.On(WM_MBUTTONDOWN, &TControl::WMMButtonDown);
        m.On(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk);
        m.On(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk);
        m.On(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk);
        m.On(WM_LBUTTONUP, &TControl::WMLButtonUp);
        m.On(WM_RBUTTONUP, &TControl::WMRButtonUp);
        m.On(WM_MBUTTONUP, &TControl::WMMButtonUp);
        m.On(WM_MOUSEMOVE, &TControl::WMMouseMove);
        m.On(WM_MOUSEWHEEL, &TControl::WMMouseWheel);
        m.On(WM_CONTEXTMENU, &TControl::WMContextMenu);
        m.On(WM_CANCELMODE, &TControl::WMCancelMode);
        m.On(CM_MOUSEWHEEL, &TControl::CMMouseWheel);
        m.On(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged);
        m.On(CM_VISIBLECHANGED, &TControl::CMVisibleChanged);
        m.On(CM_COLORCHANGED, &TControl::CMColorChanged);
        m.On(CM_FONTCHANGED, &TControl::CMFontChanged);
        m.On(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged);
        m.On(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
        m.On(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged);
        m.On(CM_PARENTBIDIMODECHANGED, &TControl::CMParentBiDiModeChanged);
        m.On(CM_BIDIMODECHANGED, &TControl::CMBiDiModeChanged);
        m.On(CM_MOUSEENTER, &TControl::CMMouseEnter);
        m.On(CM_MOUSELEAVE, &TControl::CMMouseLeave);
        m.On(CM_HITTEST, &TControl::CMHitTest);
        m.On(CM_GESTURE, &TControl::CMGesture);
        m.On(CM_DRAG, &TControl::CMDrag);
        return t;
    }();
    return table;
}

// ---- guards

TControlGuard::TControlGuard(TControl* Control) : FControl(Control) {
    // A guard links itself at the head of the control's list, so several nested guards can watch
    // one control. The list is made of the guards themselves and needs no allocation. A guard made
    // for null stays unlinked.
    if (FControl) {
        FNext = FControl->FGuards;
        FControl->FGuards = this;
    }
}

TControlGuard::~TControlGuard() {
    // A null pointer means the control went first or was never given. The list must not be touched
    // then, because its head lived in the control.
    if (!FControl) return;
    // The walk holds the address of the link rather than the guard, so removing the head and
    // removing a later guard are the same assignment.
    for (TControlGuard** p = &FControl->FGuards; *p; p = &(*p)->FNext) {
        if (*p == this) {
            *p = FNext;
            break;
        }
    }
}

// ---- mouse capture of controls

namespace {

// Returns a reference so that callers can assign through it. It records which control wanted the
// capture, which Windows cannot tell for a control that borrows its parent's window.
TControl*& CaptureControlRef() {
    static TControl* control = nullptr;
    return control;
}

} // namespace

namespace detail {
// Clears only the record; the capture held by Windows is left as it is.
void ResetCaptureControl() { CaptureControlRef() = nullptr; }
void ForgetMouseControl(TControl* Control);
} // namespace detail

TControl* GetCaptureControl() {
    TControl* c = CaptureControlRef();
    // The record counts only while Windows agrees with it: the capturing window must be the
    // control's own, or its parent's when it has none. If another window has taken the capture,
    // the answer is the control found for that window instead.
    if (c && GetCapture()) {
        auto* w = dynamic_cast<TWinControl*>(c);
        TWinControl* owner = w ? w : c->GetParent();
        if (owner && owner->HandleAllocated() && owner->GetHandle() == GetCapture()) return c;
    }
    if (HWND h = GetCapture()) return FindControl(h);
    return nullptr;
}

void SetCaptureControl(TControl* Control) {
    // The old capture is released and the record cleared first, so a null control, or a windowless
    // one without a parent, leaves nobody recorded.
    ReleaseCapture();
    CaptureControlRef() = nullptr;
    if (!Control) return;
    auto* w = dynamic_cast<TWinControl*>(Control);
    if (!w) {
        TWinControl* p = Control->GetParent();
        if (!p) return;
        // A windowless control is recorded itself while its parent's window takes the capture.
        // GetCaptureControl later uses the two together to get back to this control.
        CaptureControlRef() = Control;
        SetCapture(p->GetHandle());
        return;
    }
    CaptureControlRef() = Control;
    SetCapture(w->GetHandle());
}

namespace {

// While this is false, the UseRightToLeft tests below all answer false, whatever the BiDiMode of a
// control.
bool middleEast = false;

} // namespace

bool IsMiddleEastLocale() { return middleEast; }
void SetMiddleEastLocale(bool Value) { middleEast = Value; }

// ---- construction

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    FMargins = std::make_unique<TMargins>(this);
    FMargins->OnChange = [this](TObject* s) { AlignWithMarginsChanged(s); };
    FConstraints = std::make_unique<TSizeConstraints>(this);
    FConstraints->OnChange = [this](TObject* s) { DoConstraintsChange(s); };
    FFont = std::make_unique<TFont>();
    FCurrentPPI = Screen->GetPixelsPerInch();
    // The resolution is set before OnChange is attached. Otherwise a change reported here could
    // run FontChanged, which clears FParentFont and sends a message from a control still under
    // construction.
    FFont->SetPixelsPerInch(FCurrentPPI);
    FFont->OnChange = [this](TObject* s) { FontChanged(s); };
    FTouch = std::make_unique<TTouchManager>(this);
}

TControl::~TControl() {
    // The mouse tracking drops its pointer to the control before any part of the control is taken
    // down.
    detail::ForgetMouseControl(this);
    // Everyone still watching learns the control is gone.
    for (TControlGuard* g = FGuards; g; g = g->FNext) g->FControl = nullptr;
    FGuards = nullptr;
    // BeforeDestruction has already tried both of these steps. They are tested again here so that
    // a capture or a parent still held at this point does not keep a pointer to a destroyed
    // control.
    if (CaptureControlRef() == this) SetCaptureControl(nullptr);
    if (FParent) FParent->RemoveControl(this);
    FActionLink.reset();
}

void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    // The drag code and the capture let go before the parent does, because a windowless control's
    // capture is held in the parent's window and SetCaptureControl reads the parent.
    detail::DragControlDestroyed(this);
    if (CaptureControlRef() == this) SetCaptureControl(nullptr);
    // The parent lets go while the control is still whole (a windowed
    // control loses the focus and its window there).
    if (FParent) FParent->RemoveControl(this);
    // A floating host made for the control goes with it, while it is whole.
    if (TWinControl* host = FHostDockSite; host && host->GetOwner() == this) {
        // The field is cleared before the delete, so nothing that runs during the host's
        // destruction can reach the half-destroyed host through this control.
        FHostDockSite = nullptr;
        delete host;
    }
}

// ---- messages

TWndMethod TControl::GetWindowProc() {
    // Without a replacement procedure the caller gets a wrapper round WndProc, which it can save
    // and call from its own procedure. The wrapper holds a bare pointer to the control and must
    // not be called after the control is gone.
    if (FWindowProc) return FWindowProc;
    return [this](TMessage& m) { WndProc(m); };
}

// Runs the message at once, on the caller's stack, without a window or a queue. After the
// procedure returns only the local message is read, so the result can still be handed back if the
// control was freed meanwhile.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    if (FWindowProc) {
        // The procedure may be replaced (or the control freed) while it runs.
        TWndMethod proc = FWindowProc;
        proc(m);
    } else {
        WndProc(m);
    }
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    // A drag in progress sees the message before the designer and the control do. What it consumes
    // never reaches the message table.
    if (GetDragControl() == this && detail::DragMouseMessage(this, Message)) return;
    // A designed control's input is the designer's first.
    if (FComponentState.Contains(csDesigning) &&
        ((Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) ||
         (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST))) {
        if (TCustomForm* form = GetParentForm(this, false); form && form->GetDesigner())
            if (form->GetDesigner()->IsDesignMsg(this, Message)) return;
    }
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // Without csDoubleClicks a double click is turned into a plain press. The three buttons
        // have the same distance between the two messages, so one subtraction serves them all:
        // 0x0203 becomes 0x0201 for the left button, 0x0206 becomes 0x0204 for the right.
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
            default: break;
            }
        }
        // This comes after the conversion above and before Dispatch, so handlers already see the
        // new state of the left button. A double click counts as a press.
        switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: FControlState.Include(csLButtonDown); break;
        case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
        default: break;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) { DispatchFrom(GetMessageTable(), Message); }

// Taking the table as a parameter lets a caller start the lookup at a chosen table instead of at
// the control's own. A message that no table entry handles goes to DefaultHandler.
void TControl::DispatchFrom(const TMessageTable& Table, TMessage& Message) {
    if (!DispatchMessageTable(Table, this, Message)) DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXT: {
        Char* out = reinterpret_cast<Char*>(Message.LParam);
        // WParam is the size of the buffer with its terminator. With a text of 5 characters and a
        // size of 4, three characters and the zero are copied and 3 is returned. Size 0 is caught
        // first, as subtracting 1 from it would wrap round.
        if (!out || Message.WParam == 0) {
            Message.Result = 0;
            break;
        }
        size_t n = std::min(FText.size(), size_t(Message.WParam) - 1);
        std::copy_n(FText.data(), n, out);
        out[n] = 0;
        Message.Result = LRESULT(n);
        break;
    }
    case WM_GETTEXTLENGTH: Message.Result = LRESULT(FText.size()); break;
    case WM_SETTEXT:
        // The text is copied, so the caller's buffer need not outlive the call. A null pointer
        // clears the text.
        FText = Message.LParam ? String(reinterpret_cast<const Char*>(Message.LParam)) : String();
        Message.Result = 1;
        break;
    default: break;
    }
}

// ---- parent

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(SControlParentSetToSelf);
    // A parent that lies inside this control would close the chain into a ring, and loops that
    // climb FParent, such as this one or SendCancelMode, would not end. Both tests come before any
    // change, so a refused parent leaves the old one in place.
    for (TControl* p = AParent; p; p = p->FParent)
        if (p == this) throw EInvalidOperation(SControlParentSetToSelf);
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        // The anchor rules are recorded after the insertion, since they store the client size of
        // the new parent.
        AParent->InsertControl(this);
        UpdateAnchorRules();
    }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
    // A component that is not a TWinControl is ignored and the present parent stays.
    if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

// ---- bounds

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
    bool result = true;
    // The handler can change the proposed size through the references or refuse it by clearing the
    // result. A refusal makes CheckNewSize fail, and SetBounds then drops the whole change,
    // position included.
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, result);
    return result;
}

bool TControl::CanAutoSize(Integer&, Integer&) { return true; }

void TControl::ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight) {
    if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(Integer& NewWidth, Integer& NewHeight) {
    Integer minW = FConstraints->GetMinWidth();
    Integer minH = FConstraints->GetMinHeight();
    Integer maxW = FConstraints->GetMaxWidth();
    Integer maxH = FConstraints->GetMaxHeight();
    // The limits are copied first, so OnConstrainedResize adjusts them for this one resize without
    // changing the stored constraints.
    ConstrainedResize(minW, minH, maxW, maxH);
    // A limit of 0 means no limit. With a minimum of 20 and a maximum of 100, a width of 150
    // becomes 100 and a width of 5 becomes 20. The maximum is tested first, and a width it has cut
    // is not tested against the minimum.
    if (maxW > 0 && NewWidth > maxW)
        NewWidth = maxW;
    else if (minW > 0 && NewWidth < minW)
        NewWidth = minW;
    if (maxH > 0 && NewHeight > maxH)
        NewHeight = maxH;
    else if (minH > 0 && NewHeight < minH)
        NewHeight = minH;
}

bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight) {
    // The work is done on copies, so a refusal leaves the caller's values as they were. The order
    // is the event, then automatic sizing, then the constraints, which therefore have the last
    // word.
    Integer w = NewWidth;
    Integer h = NewHeight;
    if (!CanResize(w, h)) return false;
    if (FAutoSize) {
        Integer w2 = w;
        Integer h2 = h;
        // The first call is a trial on copies. If it accepts the size unchanged, that size stands.
        // Otherwise the second call works on the real values, either putting the fitting size into
        // them or refusing the resize.
        if (!(CanAutoSize(w2, h2) && w2 == w && h2 == h) && !CanAutoSize(w, h)) return false;
    }
    DoConstrainedResize(w, h);
    NewWidth = w;
    NewHeight = h;
    return true;
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // The old area must be invalidated while the fields still describe it; the Invalidate further
    // down covers the new one. It is passed as not opaque because the control may no longer cover
    // that area, so the parent's background has to show.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    Invalidate();
    // The message, the realignment and OnResize can each run foreign code that frees the control,
    // so the guard is tested between the steps. During loading OnResize is not raised.
    TControlGuard alive(this);
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    if (!alive) return;
    RequestAlign();
    if (!alive) return;
    if (!FComponentState.Contains(csLoading)) Resize();
}

// Writes the bounds straight into the fields: no size check, no repaint, no message and no
// realignment, unlike SetBounds.
void TControl::UpdateBoundsRect(const TRect& R) {
    UpdateAnchorRules();
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
}

TRect TControl::GetClientRect() { return Rect(0, 0, FWidth, FHeight); }

namespace {

// The outer size for a client size, the non-client part added; a client
// size near the limit of Integer takes the largest size there is rather
// than wrapping round to a negative one.
Integer OuterSize(Integer Outer, Integer Client, Integer Value) {
    // Outer less Client is the thickness of the non-client part. With an outer width of 110 and a
    // client width of 100, asking for 50 gives 60. The sum is formed in 64 bits so the clamp sees
    // the true value.
    const Int64 size = Int64(Outer) - Client + Value;
    return Integer(std::clamp<Int64>(size, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

} // namespace

void TControl::SetClientWidth(Integer Value) {
    TRect c = GetClientRect();
    SetBounds(FLeft, FTop, OuterSize(FWidth, c.Right, Value), FHeight);
}

void TControl::SetClientHeight(Integer Value) {
    TRect c = GetClientRect();
    SetBounds(FLeft, FTop, FWidth, OuterSize(FHeight, c.Bottom, Value));
}

TPoint TControl::GetClientOrigin() {
    // The origin is found by recursion: the parent's origin plus this control's position. A
    // control without a parent has no place on the screen here, so ClientToScreen and
    // ScreenToClient throw for it too.
    if (!FParent) throw EInvalidOperation(detail::FormatMsg(SParentRequired, {GetName()}));
    TPoint p = FParent->GetClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint Point) {
    TPoint o = GetClientOrigin();
    return {Point.X + o.X, Point.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint Point) {
    TPoint o = GetClientOrigin();
    return {Point.X - o.X, Point.Y - o.Y};
}

TPoint TControl::ClientToParent(TPoint Point, TWinControl* AParent) {
    // Null stands for the direct parent. Passing the control itself returns the point unchanged,
    // as the loop ends before its first step.
    if (!AParent) AParent = FParent;
    if (!AParent) throw EInvalidOperation(detail::FormatMsg(SParentRequired, {GetName()}));
    TPoint r = Point;
    // Positions are added up on the way to the ancestor. A point (1, 1) in a control at (10, 5),
    // on a panel at (20, 30), becomes (31, 36) in the panel's parent. Running out of parents means
    // AParent is no ancestor, and that throws.
    for (TControl* c = this; c != AParent; c = c->FParent) {
        if (!c->FParent) throw EInvalidOperation(detail::FormatMsg(SParentNotAncestor, {GetName()}));
        r.X += c->FLeft;
        r.Y += c->FTop;
    }
    return r;
}

TPoint TControl::ParentToClient(TPoint Point, TWinControl* AParent) {
    // The client origin expressed in the parent's coordinates is the offset to take away, so the
    // same ancestor checks and exceptions apply.
    TPoint zero = ClientToParent({0, 0}, AParent);
    return {Point.X - zero.X, Point.Y - zero.Y};
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// ---- alignment

TAnchors AnchorAlign(TAlign Align) {
    switch (Align) {
    case alTop: return {akLeft, akTop, akRight};
    case alBottom: return {akLeft, akRight, akBottom};
    case alLeft: return {akLeft, akTop, akBottom};
    case alRight: return {akRight, akTop, akBottom};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};
    }
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign != Value) {
        TAlign old = FAlign;
        FAlign = Value;
        // A new alignment replaces the anchors, custom ones included. Anchors that differ from the
        // preset of AnchorAlign must therefore be set after Align.
        SetAnchors(AnchorAlign(Value));
        if (!FComponentState.Contains(csLoading)) {
            const bool oldVertical = old == alTop || old == alBottom;
            const bool newHorizontal = Value == alLeft || Value == alRight;
            const bool oldSide = old != alNone && old != alClient && old != alCustom;
            const bool newSide = Value != alNone && Value != alClient && Value != alCustom;
            // Turning from a top or bottom bar into a side bar (or back)
            // keeps the bar's thickness: width and height trade places.
            if (oldSide && newSide && oldVertical == newHorizontal)
                SetBounds(FLeft, FTop, FHeight, FWidth);
            else
                AdjustSize();
        }
    }
    // Runs even when the value is unchanged, so setting the same alignment again still makes the
    // parent arrange the control.
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    if (!FComponentState.Contains(csLoading)) UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (FAlignWithMargins == Value) return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::AlignWithMarginsChanged(TObject*) {
    // Margins play a part in the layout only under AlignWithMargins, so without it a change needs
    // no realignment.
    if (FAlignWithMargins) RequestAlign();
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    if (Value) AdjustSize();
}

void TControl::AdjustSize() {
    // Passing the present bounds is not idle: CheckNewSize may alter the size for automatic sizing
    // or new constraints. If it does not, SetBounds stops at its comparison and nothing is sent.
    if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

TPoint TControl::ParentClientSize() {
    if (!FParent) return {};
    // Before the parent has a window its client area is not asked for, and its stored outer size
    // stands in.
    if (FParent->HandleAllocated()) return FParent->GetClientRect().BottomRight();
    return {FParent->FWidth, FParent->FHeight};
}

void TControl::UpdateAnchorRules() {
    // While FAnchorMove is set the recorded rules have to stay as they are, or each move would
    // become the new reference. During loading the bounds are still incomplete, and Loaded calls
    // this again.
    if (FAnchorMove || FComponentState.Contains(csLoading)) return;
    // The default anchors need no adjustment when the parent changes size, so no parent size is
    // kept for them.
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = {};
        return;
    }
    // What is recorded depends on the anchors. For a control at left 10 with width 80, X is 80
    // with both sides anchored, 10 with the right side only, and otherwise the centre, 50. Y
    // follows the same pattern with top, bottom and height.
    if (FAnchors.Contains(akRight))
        FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : FLeft;
    else
        FAnchorRules.X = FLeft + FWidth / 2;
    if (FAnchors.Contains(akBottom))
        FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : FTop;
    else
        FAnchorRules.Y = FTop + FHeight / 2;
    if (FParent) FOriginalParentSize = ParentClientSize();
}

void TControl::ConstraintsChanged() { AdjustSize(); }

void TControl::DoConstraintsChange(TObject*) {
    ConstraintsChanged();
}

// ---- visibility and enabled state

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    TControlGuard alive(this);
    FVisible = Value;
    // The field is already changed when the message goes out, so handlers read the new state. One
    // of them may free the control, hence the guard before the realignment.
    Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
    if (alive) RequestAlign();
}

void TControl::Show() {
    if (FParent) FParent->ShowControl(this);
    if (!FComponentState.Contains(csDesigning) || FParent) SetVisible(true);
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TControl::IsVisibleOrDesigned() const {
    return FVisible || (FComponentState.Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible));
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
    // When the control has just been hidden FVisible is already false, yet its area must be
    // repainted, so visible is passed as true. Opaque counts only if the control is now shown;
    // after hiding, the background has to be erased.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

// ---- colour, font, hints, bidirectional mode

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // A colour set directly ends the following of the parent. CMParentColorChanged goes through
    // this setter too and therefore sets the flag again afterwards.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Shared by the setters of the Parent flags. Turning a flag on or off sends the message, and its
// handler returns at once when the flag is off. While the state is being read nothing is sent,
// because ReadState sends the four messages itself at the end.
void TControl::SetParentFlag(bool& ParentField, bool Value, UINT ParentChanged) {
    if (ParentField == Value) return;
    ParentField = Value;
    if (FParent && !FControlState.Contains(csReadingState)) Perform(ParentChanged, 0, 0);
}

void TControl::SetParentColor(bool Value) { SetParentFlag(FParentColor, Value, CM_PARENTCOLORCHANGED); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor) return;
    // A nonzero WParam says that LParam carries the colour itself; otherwise it is fetched from
    // the parent.
    if (Message.WParam != 0)
        SetColor(TColor(Message.LParam));
    else if (FParent)
        SetColor(FParent->GetColor());
    // SetColor clears the flag whenever it changes the colour. Without this line the control would
    // follow the parent once and then stop.
    FParentColor = true;
}

void TControl::FontChanged(TObject*) {
    // Any change to the font object makes the font the control's own. Code that changes FFont on
    // behalf of the parent must set the flag again, as CMParentFontChanged and ChangeScale do.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) { SetParentFlag(FParentFont, Value, CM_PARENTFONTCHANGED); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont) return;
    // Here LParam carries a pointer to the font when WParam is nonzero. The flag is restored last
    // because a change of the font runs FontChanged, which clears it.
    if (Message.WParam != 0)
        SetFont(reinterpret_cast<TFont*>(Message.LParam));
    else if (FParent)
        SetFont(FParent->GetFont());
    FParentFont = true;
}

void TControl::SetShowHint(bool Value) { SetOwnValue(FShowHint, FParentShowHint, Value, CM_SHOWHINTCHANGED); }

void TControl::SetParentShowHint(bool Value) { SetParentFlag(FParentShowHint, Value, CM_PARENTSHOWHINTCHANGED); }

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent) return;
    SetShowHint(FParent->GetShowHint());
    // The value came from the parent, not from the user, so the flag is put back after the setter
    // that takes over own values.
    FParentShowHint = true;
}

void TControl::SetBiDiMode(TBiDiMode Value) { SetOwnValue(FBiDiMode, FParentBiDiMode, Value, CM_BIDIMODECHANGED); }

void TControl::SetParentBiDiMode(bool Value) { SetParentFlag(FParentBiDiMode, Value, CM_PARENTBIDIMODECHANGED); }

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!FParentBiDiMode || !FParent) return;
    SetBiDiMode(FParent->GetBiDiMode());
    FParentBiDiMode = true;
}

void TControl::CMBiDiModeChanged(TMessage&) {
    if (IsMiddleEastLocale()) Invalidate();
}

bool TControl::IsRightToLeft() {
    return UseRightToLeftReading() || UseRightToLeftAlignment() || UseRightToLeftScrollBar();
}

bool TControl::UseRightToLeftAlignment() { return IsMiddleEastLocale() && FBiDiMode == bdRightToLeft; }

// The three tests grow narrower: reading order turns for every mode but bdLeftToRight, the scroll
// bar for bdRightToLeft and bdRightToLeftNoAlign, and the alignment for bdRightToLeft alone.
bool TControl::UseRightToLeftReading() { return IsMiddleEastLocale() && FBiDiMode != bdLeftToRight; }

bool TControl::UseRightToLeftScrollBar() {
    return IsMiddleEastLocale() && (FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign);
}

Integer TControl::DrawTextBiDiModeFlags(Integer Flags) {
    Integer result = Flags;
    if (UseRightToLeftAlignment()) {
        const Integer horizontal = Integer(DT_LEFT | DT_CENTER | DT_RIGHT);
        // Left and right alignment trade places while centred text stays. DT_LEFT is 0, so flags
        // that name no horizontal alignment count as left and become DT_RIGHT.
        switch (result & horizontal) {
        case Integer(DT_LEFT): result = (result & ~horizontal) | Integer(DT_RIGHT); break;
        case Integer(DT_RIGHT): result = (result & ~horizontal) | Integer(DT_LEFT); break;
        default: break;
        }
    }
    return result | DrawTextBiDiModeFlagsReadingOnly();
}

Integer TControl::DrawTextBiDiModeFlagsReadingOnly() { return UseRightToLeftReading() ? Integer(DT_RTLREADING) : 0; }

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    // The control asks to be told when the menu is freed, so that Notification can clear the
    // pointer. The old menu's request is withdrawn before the pointer to it is replaced.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

// ---- text

String TControl::GetText() {
    Integer len = GetTextLen();
    if (len <= 0) return String();
    // The text is fetched through messages, so a class that keeps its text elsewhere can answer in
    // its own way. The buffer has one more place for the terminator, and the clamp keeps a strange
    // answer from making the string longer than the announced length.
    String buf(size_t(len) + 1, u'\0');
    Integer got = GetTextBuf(buf.data(), len + 1);
    buf.resize(size_t(std::clamp(got, 0, len)));
    return buf;
}

void TControl::SetText(const String& Value) {
    // An unchanged text sends nothing, so CM_TEXTCHANGED marks a real change of value. The message
    // WM_SETTEXT may free the control, hence the guard.
    if (GetText() == Value) return;
    TControlGuard alive(this);
    SetTextBuf(Value.c_str());
    if (alive) Perform(CM_TEXTCHANGED, 0, 0);
}

Integer TControl::GetTextLen() { return Integer(Perform(WM_GETTEXTLENGTH, 0, 0)); }

Integer TControl::GetTextBuf(Char* Buffer, Integer BufSize) {
    if (!Buffer || BufSize <= 0) return 0;
    // The buffer is terminated first, so it holds an empty string even if nobody answers the
    // message.
    Buffer[0] = 0;
    return Integer(Perform(WM_GETTEXT, WPARAM(BufSize), reinterpret_cast<LPARAM>(Buffer)));
}

void TControl::SetTextBuf(const Char* Buffer) {
    static const Char empty[] = {0};
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Buffer ? Buffer : empty));
}

// These five tests answer false while the action link supplies the value. Without a link the value
// is the control's own and is to be stored.
bool TControl::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TControl::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TControl::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TControl::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TControl::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// ---- painting

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // A designed control is repainted even when it is not visible. Without a parent window there
    // is nothing on the screen to invalidate.
    if (!(IsVisible || FComponentState.Contains(csDesigning))) return;
    if (!FParent || !FParent->HandleAllocated()) return;
    TRect r = GetBoundsRect();
    // Erasing is left out when the control covers its area or the parent's style is opaque, which
    // avoids painting a background that would be covered again.
    const bool erase = !(IsOpaque || FParent->GetControlStyle().Contains(csOpaque));
    InvalidateRect(FParent->GetHandle(), &r, erase ? TRUE : FALSE);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    if (!IsVisibleOrDesigned() || !FParent || !FParent->HandleAllocated()) return;
    // Invalidate only marks the area; Update has the parent paint it now instead of when the next
    // paint message arrives.
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (FParent) FParent->SetChildZOrder(this, true);
}

void TControl::SendToBack() {
    if (FParent) FParent->SetChildZOrder(this, false);
}

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
    if (!FParent) throw EInvalidOperation(detail::FormatMsg(SParentRequired, {GetName()}));
    HDC dc = FParent->GetDeviceContext(WindowHandle);
    // The origin is moved first so that (0, 0) is the control's corner. The clip rectangle is then
    // given in those coordinates and keeps the drawing off the rest of the parent.
    SetViewportOrgEx(dc, FLeft, FTop, nullptr);
    IntersectClipRect(dc, 0, 0, FWidth, FHeight);
    return dc;
}

bool TControl::GetMouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Setting false on a control that does not hold the capture returns here, so it cannot take
    // the capture away from another one.
    if (GetMouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* Sender) {
    // The forms around the control tell their active control (a dropped-down
    // list, a tracking button) to give up before another control takes a press.
    for (TControl* c = this; c; c = c->FParent)
        if (auto* form = dynamic_cast<TCustomForm*>(c)) form->SendCancelMode(Sender);
}

// ---- mouse

void TControl::Click() {
    // A handler in OnClick takes precedence, and the action link then does not execute. In the
    // designer the link is left alone, so that clicking a designed control does not run its
    // action.
    if (OnClick) {
        OnClick(this);
    } else if (FActionLink && !FComponentState.Contains(csDesigning)) {
        FActionLink->Execute(this);
    }
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    // With csNoStdEvents the messages are still processed by the callers, but the mouse events are
    // not raised.
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseDown(Button, KeysToShiftState(Word(Message.Keys())) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseUp(Button, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMLButtonDown& Message) {
    if (FDragMode == dmAutomatic && !FComponentState.Contains(csDesigning)) {
        // The press is the drag's: it starts once the mouse moves on.
        BeginDrag(false);
        return;
    }
    // Cancelling other controls' modes and the default handling can both run foreign code, so the
    // guard is tested after each of them before a field is used.
    TControlGuard alive(this);
    SendCancelMode(this);
    if (!alive) return;
    DefaultHandler(Message.Message());
    if (!alive) return;
    // With the capture set, the release arrives here even if the mouse has left the control, so
    // WMLButtonUp can finish the press.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // Marks that a click has begun on this control. It must be set before DoMouseDown, whose
    // handler may free the control and is therefore the last step.
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(Message, mbLeft, {});
}

void TControl::WMRButtonDown(TWMRButtonDown& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseDown(Message, mbRight, {});
}

void TControl::WMMButtonDown(TWMMButtonDown& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    TControlGuard alive(this);
    SendCancelMode(this);
    if (!alive) return;
    DefaultHandler(Message.Message());
    if (!alive) return;
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // Unlike a plain press, this does not set csClicked. A double click thus gives one Click from
    // the first press and release, then DblClick, and no second Click at the final release.
    if (FControlStyle.Contains(csClickEvents)) {
        DblClick();
        if (!alive) return;
    }
    DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TWMRButtonDblClk& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TWMMButtonDblClk& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMLButtonUp(TWMLButtonUp& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (!alive) return;
    // The capture is given up before Click, so a handler that opens a window or menu does not run
    // with the mouse still captured here.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // The mark is cleared before Click runs, so messages handled inside the handler cannot
        // raise the same click twice.
        FControlState.Exclude(csClicked);
        // Only a release over the control counts as a click. Dragging off and letting go cancels
        // it, yet the mouse up event is raised in both cases.
        if (GetClientRect().Contains(Message.Point())) {
            Click();
            if (!alive) return;
        }
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonUp(TWMRButtonUp& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonUp(TWMMButtonUp& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (alive) DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouseMove& Message) {
    TControlGuard alive(this);
    DefaultHandler(Message.Message());
    if (!alive || FControlStyle.Contains(csNoStdEvents)) return;
    MouseMove(KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TMessage& Message) {
    TControlGuard alive(this);
    // The window message is turned into CM_MOUSEWHEEL, which can climb the parents. Default
    // handling follows only if none of them took it.
    Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    if (alive && Message.Result == 0) DefaultHandler(Message);
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    Message.Result = 0;
    TControlGuard alive(this);
    TShiftState shift = KeysToShiftState(Message.ShiftState());
    // A wheel turn that this control does not handle is offered to its parent with the original
    // parameters, and so on up the chain until one returns nonzero or there is no parent left.
    if (DoMouseWheel(shift, Message.WheelDelta(), Message.Point())) {
        if (alive) Message.Result = 1;
    } else if (alive && FParent) {
        Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.Message().WParam, Message.Message().LParam);
    }
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    bool result = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, result);
    if (result) return true;
    // Fine wheels send parts of a notch, so the turns are summed and the rest is kept. With
    // WHEEL_DELTA at 120, three turns of 50 make 150: one step up is raised and 30 remains. Turns
    // that OnMouseWheel handles are not added.
    FWheelAccumulator += WheelDelta;
    TControlGuard alive(this);
    // One fast turn can hold several notches: -240 raises two steps down. The guard is tested
    // before the sum is read, as a handler may free the control. The result is that of the last
    // step, and stays false while no full notch is reached.
    while (alive && std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator = down ? FWheelAccumulator + WHEEL_DELTA : FWheelAccumulator - WHEEL_DELTA;
        result = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
    return result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool result = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, result);
    return result;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool result = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, result);
    return result;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    // A nonzero result means the message has been answered already, so a second menu is not
    // opened.
    if (Message.Result != 0) return;
    TPoint pos = Message.Pos();
    // (-1, -1): from the keyboard, not at a point.
    const bool atPoint = pos.X != -1 || pos.Y != -1;
    TPoint local = pos;
    if (atPoint) {
        local = ScreenToClient(pos);
        // A point outside the client area, on a border for instance, is left to the default
        // handling without raising OnContextPopup.
        if (!GetClientRect().Contains(local)) {
            DefaultHandler(Message.Message());
            return;
        }
    }
    bool handled = false;
    TControlGuard alive(this);
    // For a request from the keyboard the handler receives (-1, -1) unchanged and can tell it from
    // a mouse position by that.
    DoContextPopup(local, handled);
    if (!alive) return;
    if (handled) {
        Message.Result = 1;
        return;
    }
    if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
        SendCancelMode(nullptr);
        FPopupMenu->SetPopupComponent(this);
        // A keyboard request carries no position, so the menu opens at the top left corner of the
        // control's client area.
        if (!atPoint) pos = ClientToScreen({0, 0});
        FPopupMenu->Popup(pos.X, pos.Y);
        if (alive) Message.Result = 1;
        return;
    }
    DefaultHandler(Message.Message());
}

void TControl::WMCancelMode(TWMCancelMode& Message) {
    // The test keeps the message from ending a capture that belongs to another control.
    if (GetMouseCapture()) SetMouseCapture(false);
    DefaultHandler(Message.Message());
}

void TControl::CMMouseEnter(TMessage& Message) {
    TControlGuard alive(this);
    // The parents are told first, up to the top. LParam names the control the mouse really
    // entered: it is 0 for that control itself, which passes its own address on, and parents hand
    // the value on unchanged. OnMouseEnter is therefore raised only on the control entered, not on
    // its parents.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (alive && Message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
    TControlGuard alive(this);
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (alive && Message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

// ---- actions

TBasicAction* TControl::GetAction() { return FActionLink ? FActionLink->GetAction() : nullptr; }

TBasicAction* TControl::GetPublishedAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        FActionLink.reset();
        FControlStyle.Exclude(csActionClient);
        return;
    }
    FControlStyle.Include(csActionClient);
    if (!FActionLink) {
        TClass linkClass = GetActionLinkClass();
        // The link class can be replaced by derived controls through GetActionLinkClass. If it
        // creates nothing, or an object that is no TControlActionLink, that object is deleted and
        // the standard link is used.
        TObject* made = linkClass && linkClass->CreateOwned ? linkClass->CreateOwned(this) : nullptr;
        auto* link = dynamic_cast<TControlActionLink*>(made);
        if (!link) {
            delete made;
            link = new TControlActionLink(this);
        }
        FActionLink.reset(link);
    }
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* s) { DoActionChange(s); };
    // An action that is still loading must not overwrite what the control has set for itself, so
    // only default values are filled in then. An action already loaded passes on all its values.
    ActionChange(Value, Value->GetComponentState().Contains(csLoading));
    // The action may be freed before the control. Notification then receives opRemove and drops
    // the link.
    Value->FreeNotification(this);
}

TClass TControl::GetActionLinkClass() const { return TControlActionLink::StaticClass(); }

void TControl::DoActionChange(TObject* Sender) {
    // Senders other than the action now linked are ignored.
    if (FActionLink && Sender == FActionLink->GetAction()) ActionChange(Sender, false);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    // With CheckDefaults a value is taken over only where the control still has its default: an
    // empty caption or one equal to the name, an empty hint, enabled and visible. A control loaded
    // with Enabled false thus stays disabled although its action is enabled.
    if (!CheckDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(a->GetCaption());
    if (!CheckDefaults || FEnabled) SetEnabled(a->GetEnabled());
    if (!CheckDefaults || FHint.empty()) SetHint(a->GetHint());
    if (!CheckDefaults || FVisible) SetVisible(a->GetVisible());
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

bool TControl::ExecuteAction(TBasicAction* Action) {
    // An action acts on this control only if it accepts it as a target. False tells the caller to
    // go on looking.
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}

// ---- scaling

void TControl::ScaleForPPI(Integer NewPPI) {
    // Zero or less cannot serve as a scale. The next line gives a control without a valid
    // resolution that of the screen, so the division in ChangeScale has a proper divisor.
    if (NewPPI <= 0) throw EInvalidOperation(detail::FormatMsg(SInvalidPPI, {detail::IntText(NewPPI)}));
    if (FCurrentPPI <= 0) FCurrentPPI = Screen->GetPixelsPerInch();
    if (NewPPI != FCurrentPPI) ChangeScale(NewPPI, FCurrentPPI, true);
}

void TControl::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
    if (M == D || D == 0) return;
    // M and D are copies, so updating the field does not disturb the scaling below. From 96 to 144
    // the call arrives as 144 over 96 and the field becomes 144.
    if (IsDpiChange) FCurrentPPI = MulDiv(FCurrentPPI, M, D);
    auto scale = [&](Integer v) { return MulDiv(v, M, D); };
    FConstraints->SetMinWidth(scale(FConstraints->GetMinWidth()));
    FConstraints->SetMaxWidth(scale(FConstraints->GetMaxWidth()));
    FConstraints->SetMinHeight(scale(FConstraints->GetMinHeight()));
    FConstraints->SetMaxHeight(scale(FConstraints->GetMaxHeight()));
    FMargins->SetBounds(scale(FMargins->GetLeft()), scale(FMargins->GetTop()), scale(FMargins->GetRight()),
                        scale(FMargins->GetBottom()));
    const Integer x = scale(FLeft);
    const Integer y = scale(FTop);
    // The right edge is scaled and the left one subtracted, rather than scaling the width. At 3
    // over 2, left 5 and width 5 give edges 8 and 15, so a width of 7; a neighbour starting at 10
    // moves to 15 and still touches. Scaling the width alone would give 8 and an overlap.
    const Integer w = FControlStyle.Contains(csFixedWidth) ? FWidth : scale(FLeft + FWidth) - x;
    const Integer h = FControlStyle.Contains(csFixedHeight) ? FHeight : scale(FTop + FHeight) - y;
    SetBounds(x, y, w, h);
    // An own font scales with the control; a parent's font comes scaled
    // from the parent.
    if (!FParentFont) {
        if (IsDpiChange) FFont->SetPixelsPerInch(FCurrentPPI);
        FFont->SetHeight(scale(FFont->GetHeight()));
    } else if (IsDpiChange) {
        FFont->SetPixelsPerInch(FCurrentPPI);
        // Changing the font's resolution can run FontChanged, which clears the flag, so it is set
        // again to keep the control following its parent.
        FParentFont = true;
    }
}

// ---- streaming and notifications

void TControl::ReadState(TReader* Reader) {
    // Holds back the messages of SetParentFlag while properties arrive in stream order. The flag
    // must also be cleared when reading fails, or later changes to the Parent flags would stay
    // without effect.
    FControlState.Include(csReadingState);
    if (auto* p = dynamic_cast<TWinControl*>(Reader->GetParent())) SetParent(p);
    try {
        TComponent::ReadState(Reader);
    } catch (...) {
        FControlState.Exclude(csReadingState);
        throw;
    }
    FControlState.Exclude(csReadingState);
    if (FParent) {
        TControlGuard alive(this);
        // Now that the flags have their final values, the parent's values are fetched once. Each
        // handler returns at once if its flag is off, so values the control set for itself are
        // kept.
        Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        if (alive) Perform(CM_PARENTCOLORCHANGED, 0, 0);
        if (alive) Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (alive) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    }
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Only defaults are filled in from the action, so values read for the control itself survive.
    if (FActionLink) ActionChange(FActionLink->GetAction(), true);
    // UpdateAnchorRules does nothing while loading, so the bounds read from the stream become the
    // reference for the anchors here.
    UpdateAnchorRules();
    // A control just read was not moved: its parent realigns without giving
    // it the first place among equals, so controls at the same position
    // (one of them of zero size) keep the order they were written in.
    TControlGuard alive(this);
    FAligningLoaded = true;
    try {
        RequestAlign();
    } catch (...) {
        // The mark is cleared on failure too, but only if the control still exists, since the
        // realignment may have freed it.
        if (alive) FAligningLoaded = false;
        throw;
    }
    if (alive) FAligningLoaded = false;
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Pointers to a component being freed are dropped here, which is why the setters ask for its
    // notification. SetAction with null also removes the link and the csActionClient style.
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
    if (FActionLink && AComponent == FActionLink->GetAction()) SetAction(nullptr);
}

// ---- custom styles, help and touch

void TControl::SetStyleElements(TStyleElements Value) {
    if (FStyleElements == Value) return;
    FStyleElements = Value;
    Perform(CM_STYLECHANGED, 0, 0);
    Invalidate();
}

void TControl::SetHelpContext(THelpContext Value) {
    // Setting a context in code selects it as the kind of help. While loading, the HelpType from
    // the stream must stand, whatever order the properties are read in. SetHelpKeyword works the
    // same way for keywords.
    if (!FComponentState.Contains(csLoading)) FHelpType = htContext;
    FHelpContext = Value;
}

void TControl::SetHelpKeyword(const String& Value) {
    if (!FComponentState.Contains(csLoading)) FHelpType = htKeyword;
    FHelpKeyword = Value;
}

// Only the kind selected by HelpType counts: a keyword is ignored while the type is htContext, and
// a context of 0 means no help.
bool TControl::HasHelp() const { return FHelpType == htContext ? FHelpContext != 0 : !FHelpKeyword.empty(); }

// The settings are assigned into the control's own manager, so the object given stays with the
// caller.
void TControl::SetTouch(TTouchManager* Value) { FTouch->Assign(Value); }

void TControl::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    if (OnGesture) OnGesture(this, EventInfo, Handled);
}

void TControl::CMGesture(TMessage& Message) {
    auto* info = reinterpret_cast<const TGestureEventInfo*>(Message.LParam);
    Message.Result = 0;
    if (!info) return;
    bool handled = false;
    // Filled in by GestureOfID and read only when that returned true, which the order of the test
    // below ensures.
    TInteractiveGesture gesture;
    // A gesture id outside the interactive ones (a custom gesture) is
    // always offered; an interactive one only when Touch lists it.
    if (!GestureOfID(info->GestureID, gesture) || FTouch->GetInteractiveGestures().Contains(gesture)) {
        TControlGuard alive(this);
        DoGesture(*info, handled);
        if (!alive) return;
    }
    if (handled) {
        Message.Result = 1;
        return;
    }
    if (FParent && FTouch->GetInteractiveGestureOptions().Contains(igoParentPassthrough)) {
        // The parent gets a copy with both points converted to its coordinates, as the original is
        // const and belongs to the sender. The copy may live on the stack because Perform returns
        // only when the parent is done. The parent applies the same rules and may pass it further
        // up.
        TGestureEventInfo up = *info;
        up.Location = ClientToParent(info->Location);
        up.TapLocation = ClientToParent(info->TapLocation);
        Message.Result = FParent->Perform(CM_GESTURE, 0, reinterpret_cast<LPARAM>(&up));
    }
}

} // namespace velmora
