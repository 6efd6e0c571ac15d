/*
 * Gives a control a real window and keeps the two in step. CreateParams, CreateWnd and
 * CreateWindowHandle make the window, and InitWndProc ties it to its control at the first message.
 * From then on messages run through MainWndProc, WndProc and the message table, and what is left
 * reaches the class's own procedure in DefaultHandler. Children with a window live in
 * FWinControls, those without in FControls; the parent paints the latter and passes them their
 * mouse messages. Handlers can free the control, so code that goes on after a call checks a
 * TControlGuard first.
 */
#include "platform/controls/wincontrol.h"

#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/forms.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"

#include <algorithm>

namespace velmora {

VELMORA_PUBLISHED(TWinControl) {
    r.Property(u"TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(TTabOrder(-1)).Public();
    r.Property(u"TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(false).Public();
    r.Property(u"Padding", &TWinControl::GetPadding, &TWinControl::SetPadding).Public();
    r.Property(u"DoubleBuffered", &TWinControl::GetDoubleBuffered, &TWinControl::SetDoubleBuffered)
        .Default(false)
        .Public();
    r.Property(u"ParentDoubleBuffered", &TWinControl::GetParentDoubleBuffered,
               &TWinControl::SetParentDoubleBuffered)
        .Default(true)
        .Public();
    r.Property(u"ParentBackground", &TWinControl::GetParentBackground, &TWinControl::SetParentBackground).Public();
    // No fixed default here: IsCtl3DStored decides whether the value is written.
    r.Property(u"Ctl3D", &TWinControl::GetCtl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored).Public();
    r.Property(u"ParentCtl3D", &TWinControl::GetParentCtl3D, &TWinControl::SetParentCtl3D).Default(true).Public();
    r.Property(u"BevelEdges", &TWinControl::GetBevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom})
        .Public();
    r.Property(u"BevelInner", &TWinControl::GetBevelInner, &TWinControl::SetBevelInner).Default(bvRaised).Public();
    r.Property(u"BevelOuter", &TWinControl::GetBevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered).Public();
    r.Property(u"BevelKind", &TWinControl::GetBevelKind, &TWinControl::SetBevelKind).Default(bkNone).Public();
    r.Property(u"BevelWidth", &TWinControl::GetBevelWidth, &TWinControl::SetBevelWidth).Default(1).Public();
    r.Property(u"ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare).Public();
    r.Property(u"ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName).Public();
    r.Event(u"OnEnter", &TWinControl::OnEnter).Public();
    r.Event(u"OnExit", &TWinControl::OnExit).Public();
    r.Event(u"OnKeyDown", &TWinControl::OnKeyDown).Public();
    r.Event(u"OnKeyPress", &TWinControl::OnKeyPress).Public();
    r.Event(u"OnKeyUp", &TWinControl::OnKeyUp).Public();
    r.Event(u"OnAlignInsertBefore", &TWinControl::OnAlignInsertBefore).Public();
    r.Event(u"OnAlignPosition", &TWinControl::OnAlignPosition).Public();
}

VELMORA_MESSAGES(TWinControl) {
    m.On(WM_PAINT, &TWinControl::WMPaint);
    m.On(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd);
    m.On(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged);
    m.On(WM_SIZE, &TWinControl::WMSize);
    m.On(WM_MOVE, &TWinControl::WMMove);
    m.On(WM_NCDESTROY, &TWinControl::WMNCDestroy);
    m.On(WM_KILLFOCUS, &TWinControl::WMKillFocus);
    m.On(WM_KEYDOWN, &TWinControl::WMKeyDown);
    m.On(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown);
    m.On(WM_KEYUP, &TWinControl::WMKeyUp);
    m.On(WM_SYSKEYUP, &TWinControl::WMSysKeyUp);
    m.On(WM_CHAR, &TWinControl::WMChar);
    m.On(WM_SETCURSOR, &TWinControl::WMSetCursor);
    m.On(WM_MOUSELEAVE, &TWinControl::WMMouseLeave);
    m.On(CN_KEYDOWN, &TWinControl::CNKeyDown);
    m.On(CN_KEYUP, &TWinControl::CNKeyUp);
    m.On(CN_CHAR, &TWinControl::CNChar);
    m.On(CN_SYSKEYDOWN, &TWinControl::CNSysKeyDown);
    m.On(CN_SYSCHAR, &TWinControl::CNSysChar);
    m.On(CM_ENTER, &TWinControl::CMEnter);
    m.On(CM_EXIT, &TWinControl::CMExit);
    m.On(CM_CHILDKEY, &TWinControl::CMChildKey);
    m.On(CM_DIALOGKEY, &TWinControl::CMDialogKey);
    m.On(CM_DIALOGCHAR, &TWinControl::CMDialogChar);
    m.On(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged);
    m.On(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged);
    m.On(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged);
    m.On(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged);
    m.On(CM_COLORCHANGED, &TWinControl::CMColorChanged);
    m.On(CM_FONTCHANGED, &TWinControl::CMFontChanged);
    m.On(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged);
    m.On(CM_BIDIMODECHANGED, &TWinControl::CMBiDiModeChanged);
    m.On(CM_RECREATEWND, &TWinControl::CMRecreateWnd);
    m.On(CM_INVALIDATE, &TWinControl::CMInvalidate);
    m.On(CM_CURSORCHANGED, &TWinControl::CMCursorChanged);
    m.On(CM_DOUBLEBUFFEREDCHANGED, &TWinControl::CMDoubleBufferedChanged);
    m.On(CM_PARENTDOUBLEBUFFEREDCHANGED, &TWinControl::CMParentDoubleBufferedChanged);
    m.On(CM_CTL3DCHANGED, &TWinControl::CMCtl3DChanged);
    m.On(CM_PARENTCTL3DCHANGED, &TWinControl::CMParentCtl3DChanged);
    m.On(WM_NCCALCSIZE, &TWinControl::WMNCCalcSize);
    m.On(WM_NCPAINT, &TWinControl::WMNCPaint);
    m.On(WM_GESTURE, &TWinControl::WMGesture);
    m.On(WM_HELP, &TWinControl::WMHelp);
}

namespace {

// The window property that leads from a window to its control.
constexpr Char ControlProp[] = u"VelmoraControl";

// The control whose window CreateWindowEx is making: its first message
// subclasses the new window to the control's procedure.
TWinControl*& CreationControl() {
    // Set by CreateWnd just before the window is made and cleared afterwards, on an exception too.
    // InitWndProc takes it at the first message.
    static TWinControl* control = nullptr;
    return control;
}

// The control the mouse is over (CM_MOUSEENTER / CM_MOUSELEAVE).
TControl*& MouseControl() {
    static TControl* control = nullptr;
    return control;
}

// Lowering the window origin moves later drawing right and down. From origin (0,0), a shift by
// (10,20) sets (-10,-20), so a child's point (0,0) lands at (10,20). The shift is relative to the
// current origin, so nested calls add up.
void MoveWindowOrg(HDC DC, Integer DX, Integer DY) {
    TPoint p;
    GetWindowOrgEx(DC, &p);
    SetWindowOrgEx(DC, p.X - DX, p.Y - DY, nullptr);
}

} // namespace

namespace detail {
void ResetCaptureControl();
// A control that goes is no longer the one under the mouse (a parent frees
// its children after letting go of them, so RemoveControl does not see it).
void ForgetMouseControl(TControl* Control) {
    if (MouseControl() == Control) MouseControl() = nullptr;
}
// Puts the process-wide control state back to its starting values. No control is told: the one
// under the mouse gets no CM_MOUSELEAVE.
void ResetControlGlobals() {
    NewStyleControls = true;
    CreationControl() = nullptr;
    MouseControl() = nullptr;
    ResetCaptureControl();
}
} // namespace detail

// Answers null for a dead handle and for a window that carries no control property, so callers can
// pass any window, such as the one with the focus or the one under the mouse.
TWinControl* FindControl(HWND Handle) {
    if (!Handle || !IsWindow(Handle)) return nullptr;
    return reinterpret_cast<TWinControl*>(GetProp(Handle, ControlProp));
}

// ---- construction

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // This instance is the window procedure the window will call, and it captures this. The
    // destructor therefore frees it last, once the window is gone.
    FObjectInstance = MakeObjectInstance([this](TMessage& m) { MainWndProc(m); });
    FBrush = std::make_unique<TBrush>();
    // The brush erases the background in the control's colour; CMColorChanged keeps it in step
    // later.
    FBrush->SetColor(GetColor());
    FPadding = std::make_unique<TPadding>(this);
    FPadding->OnChange = [this](TObject* s) { PaddingChanged(s); };
}

// Tears down while the object is still of its full class, so virtual calls made on the way still
// reach the derived overrides. The destructor's second call then finds no window and no children.
void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    ReleaseWindowAndChildren();
}

TWinControl::~TWinControl() {
    // Destroyed without `delete` (no BeforeDestruction): done here.
    ReleaseWindowAndChildren();
    if (MouseControl() == this) MouseControl() = nullptr;
    FreeObjectInstance(FObjectInstance);
}

// The window goes first, and DestroyHandle takes the child windows with it; the child objects
// follow. A second call does nothing.
void TWinControl::ReleaseWindowAndChildren() {
    if (FHandle) {
        RemoveFocus(true);
        DestroyHandle();
    }
    // A parent frees its children, whoever owns them.
    while (GetControlCount() > 0) {
        // Taken from the end, and unlinked before the delete, so that the child's destructor runs
        // with no parent and the count falls on each turn.
        TControl* child = GetControls(GetControlCount() - 1);
        Remove(child);
        delete child;
    }
}

// ---- the window

HWND TWinControl::GetHandle() {
    // Asking for the handle makes the window when there is none. The parent comes first, because a
    // child window needs its parent's handle to be created.
    if (!FHandle) {
        if (FParent) FParent->HandleNeeded();
        CreateHandle();
    }
    return FHandle;
}

// Hosts the control in a plain window handle. A control with a parent control ignores it. Going
// from one host to another keeps the window and moves it; going from or to null destroys it, and
// UpdateControlState makes a new one if there is now a host.
void TWinControl::SetParentWindow(HWND Value) {
    if (FParent || FParentWindow == Value) return;
    if (FHandle && FParentWindow && Value) {
        ::velmora::SetParent(FHandle, Value);
        FParentWindow = Value;
        return;
    }
    DestroyHandle();
    FParentWindow = Value;
    UpdateControlState();
}

// Builds the request for the window from the control's fields, starting from a cleared structure,
// so nothing set in Params beforehand survives.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (UseRightToLeftReading()) Params.ExStyle |= WS_EX_RTLREADING;
    if (UseRightToLeftScrollBar()) Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
    if (UseRightToLeftAlignment()) Params.ExStyle |= WS_EX_RIGHT;
    // A container does not paint over its child windows, and keyboard navigation in dialogs goes
    // on into its children.
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // In the designer the window stays enabled even for a disabled control; CMEnabledChanged makes
    // the same exception.
    if (!FComponentState.Contains(csDesigning) && !GetEnabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    // GetHandle creates the parent's window if it has none yet.
    Params.WndParent = FParent ? FParent->GetHandle() : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = WndProcPointer(&DefWindowProc);
    Params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    Params.WinClassName = ClassName();
}

// Bases the window on an existing window class such as a system control. The copied class brings
// its window procedure, which CreateWnd keeps as FDefWndProc, so that messages the control does
// not handle still reach it. An empty or unknown name leaves Params as they were.
void TWinControl::CreateSubClass(TCreateParams& Params, const String& ControlClassName) {
    if (ControlClassName.empty()) return;
    TWndClass wc;
    if (!GetClassInfo(nullptr, ControlClassName, wc)) return;
    Params.WindowClass = wc;
    // The flags that tie a class to a special device context or make it global are dropped, and
    // the redraw flags are added so that a change of size repaints the whole window.
    Params.WindowClass.style =
        (wc.style & ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS)) | CS_VREDRAW | CS_HREDRAW;
}

// Receives the first message of a new window. FHandle is set here, not from the result of
// CreateWindowEx, because handlers already run during creation and need the handle. With no
// control waiting, the message gets the default treatment.
LRESULT TWinControl::InitWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* c = CreationControl();
    if (!c) return DefWindowProc(hWnd, Msg, wParam, lParam);
    // Cleared before anything else runs, so that another window created while this message is
    // handled is not tied to the same control.
    CreationControl() = nullptr;
    c->FHandle = hWnd;
    SetWindowLongPtr(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(c->FObjectInstance));
    SetProp(hWnd, ControlProp, reinterpret_cast<THandle>(c));
    // The window now calls the control's procedure directly, but this first message has to be
    // passed on by hand or the control would not see it.
    return CallWindowProc(c->FObjectInstance, hWnd, Msg, wParam, lParam);
}

// Registers the window class if needed, makes the window and brings the control's fields in line
// with it. On failure it throws, and CreationControl is left null.
void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if (!params.WndParent && (params.Style & WS_CHILD))
        throw EInvalidOperation(detail::FormatMsg(SParentRequired, {GetName()}));
    // Kept before InitWndProc takes its place in the class below; DefaultHandler passes unhandled
    // messages to it.
    FDefWndProc = params.WindowClass.lpfnWndProc;
    TWndClass existing;
    const bool registered = GetClassInfo(nullptr, params.WinClassName, existing);
    // A class of this name with another procedure must be replaced: its windows would not pass
    // through InitWndProc, and FHandle would stay null. A class that already starts at InitWndProc
    // is used again.
    if (!registered || existing.lpfnWndProc != WndProcPointer(&TWinControl::InitWndProc)) {
        if (registered) UnregisterClass(params.WinClassName, nullptr);
        params.WindowClass.lpfnWndProc = WndProcPointer(&TWinControl::InitWndProc);
        params.WindowClass.lpszClassName = params.WinClassName;
        if (!RegisterClass(params.WindowClass))
            throw EOutOfResources(detail::FormatMsg(SWindowClassError, {params.WinClassName}));
    }
    // Must be set before the creation call, since the first message arrives inside it.
    CreationControl() = this;
    try {
        CreateWindowHandle(params);
    } catch (...) {
        CreationControl() = nullptr;
        throw;
    }
    CreationControl() = nullptr;
    if (!FHandle) throw EOutOfResources(detail::FormatMsg(SWindowCreateError, {ClassName()}));
    // A child window without an ID takes its handle as one. NotifyingChild depends on it, since it
    // looks up the sender of WM_MEASUREITEM by ID.
    if ((GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongPtr(FHandle, GWL_ID) == 0)
        SetWindowLongPtr(FHandle, GWL_ID, reinterpret_cast<LONG_PTR>(FHandle));
    // From here on the window holds the text; FText serves only while there is no window, and
    // DestroyWnd fills it again.
    FText.clear();
    // The window may have been given other bounds than those asked for, so they are read back. The
    // font goes in before AdjustSize, so the size is worked out with the window's final font.
    UpdateBounds();
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 1);
    if (GetAutoSize()) AdjustSize();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    HWND h = CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                            Params.Width, Params.Height, Params.WndParent, 0, nullptr, Params.Param);
    // InitWndProc set FHandle at the first message; a refused creation
    // leaves no window behind.
    if (!h) FHandle = nullptr;
}

// Does nothing if the window exists, so repeated calls are harmless.
void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    // Windows are made on demand and in any order, so each new one is put right behind the sibling
    // that belongs above it. The stacking then follows the child list, not the order of creation.
    if (FParent) SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (Integer i = 0; i < GetControlCount(); ++i) GetControls(i)->UpdateAnchorRules();
}

void TWinControl::DestroyWnd() {
    // The text outlives the window: the next window starts with it.
    String text = GetText();
    DestroyWindowHandle();
    FText = text;
}

// csDestroyingHandle is set for the length of the call, so that WMWindowPosChanged does not take
// over bounds from a window on its way out. An exception clears the flag and the handle as well.
void TWinControl::DestroyWindowHandle() {
    FControlState.Include(csDestroyingHandle);
    HWND h = FHandle;
    try {
        DestroyWindow(h);
    } catch (...) {
        FControlState.Exclude(csDestroyingHandle);
        FHandle = nullptr;
        throw;
    }
    FControlState.Exclude(csDestroyingHandle);
    FHandle = nullptr;
    FShowing = false;
}

// The child windows go first, each through its own DestroyWnd, which saves its text. Destroying
// only the parent would let Windows take the children along without that step. The loop runs over
// a copy of the list, so changes made by handlers do not disturb it.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) c->DestroyHandle();
    DestroyWnd();
}

// Sent as a message, so that derived classes can handle it. Without a window there is nothing to
// rebuild: the next one reads the current settings anyway.
void TWinControl::RecreateWnd() {
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

namespace {

// Marks the control and its windowed descendants, whose windows go down and come back together.
// Children without a window are passed over.
void SetRecreating(TWinControl* Control, bool On) {
    TControlState state = Control->GetControlState();
    if (On)
        state.Include(csRecreating);
    else
        state.Exclude(csRecreating);
    Control->SetControlState(state);
    for (Integer i = 0; i < Control->GetControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Control->GetControls(i))) SetRecreating(w, On);
}

} // namespace

void TWinControl::CMRecreateWnd(TMessage&) {
    // The focus comes back to the control (or the child) that had it.
    TWinControl* focused = FindControl(GetFocus());
    // A focus outside this control's subtree is not affected by the rebuild and is left alone.
    if (focused && !ContainsControl(focused)) focused = nullptr;
    // The focused control may be freed while the windows are rebuilt; the guard tells before it is
    // used again.
    TControlGuard focusedAlive(focused);
    SetRecreating(this, true);
    try {
        DestroyHandle();
        // Makes the new window only where UpdateShowing is reached, that is, when the ancestors
        // are showing. That is why FHandle is tested before the focus is set again.
        UpdateControlState();
    } catch (...) {
        SetRecreating(this, false);
        throw;
    }
    SetRecreating(this, false);
    if (focused && focusedAlive && focused->FHandle) ::velmora::SetFocus(focused->FHandle);
}

// The last message a window gets. The default handling comes first, because DefaultHandler needs
// FHandle to reach the window's own procedure. Clearing the handle here also covers a window
// destroyed from outside, which would otherwise leave the control with a dead handle.
void TWinControl::WMNCDestroy(TWMNCDestroy& Message) {
    DefaultHandler(Message.Message());
    if (FHandle) RemoveProp(FHandle, ControlProp);
    FHandle = nullptr;
    FShowing = false;
}

// The list runs from bottom to top, so the window above is the next later sibling that has one.
// With A, B, C where B has no window, A goes behind C, and C itself gets HWND_TOP.
HWND TWinControl::PrecedingWindow(TWinControl* Control) {
    auto it = std::find(FWinControls.begin(), FWinControls.end(), Control);
    if (it == FWinControls.end()) return HWND_TOP;
    for (++it; it != FWinControls.end(); ++it)
        if ((*it)->FHandle) return (*it)->FHandle;
    return HWND_TOP;
}

// Takes the bounds from the window into the fields. A child's screen rectangle is converted to its
// parent's client coordinates: with the parent's client area at (100,50), a window at (110,70)
// gives Left 10 and Top 20. Without a window nothing changes.
void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    TRect r;
    GetWindowRect(FHandle, r);
    HWND parent = ::velmora::GetParent(FHandle);
    if ((GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) && parent) {
        TPoint tl = r.TopLeft();
        TPoint br = r.BottomRight();
        ::velmora::ScreenToClient(parent, tl);
        ::velmora::ScreenToClient(parent, br);
        r = Rect(tl.X, tl.Y, br.X, br.Y);
    }
    UpdateBoundsRect(r);
}

void TWinControl::UpdateShowing() {
    // In the designer a control with Visible off is still shown, unless its style has
    // csNoDesignVisible. While it is being read or destroyed it does not count as shown.
    const bool show = (FVisible || (FComponentState.Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible))) &&
                      !FControlState.Contains(csReadingState) && !FComponentState.Contains(csDestroying);
    if (show) {
        if (!FHandle) CreateHandle();
        // The children get their windows while this one is still hidden, so they appear together
        // with it.
        for (TWinControl* c : std::vector<TWinControl*>(FWinControls)) c->UpdateShowing();
    }
    if (FHandle && FShowing != show) {
        // Set before the message, since CMShowingChanged reads it to choose between showing and
        // hiding, and put back if a handler throws.
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

// Climbs to the topmost ancestor and stops at the first one that is not showing: the windows below
// it are made when it is shown itself. The top must be a form or sit in a host window, as
// otherwise the windows would have no parent.
void TWinControl::UpdateControlState() {
    TWinControl* c = this;
    while (c->FParent) {
        c = c->FParent;
        if (!c->FShowing) return;
    }
    if (dynamic_cast<TCustomForm*>(c) || c->FParentWindow) UpdateShowing();
}

// Shows or hides without moving, restacking or activating the window.
void TWinControl::CMShowingChanged(TMessage&) {
    const UINT flag = FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flag);
}

// The focus leaves before the window is hidden. In the designer a change matters only for a
// csNoDesignVisible control, as the others stay shown either way.
void TWinControl::CMVisibleChanged(TMessage&) {
    if (!FVisible && FParent) RemoveFocus(false);
    if (!FComponentState.Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible)) UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage&) {
    // The focus is moved away first, so that a disabled window does not keep it.
    if (!GetEnabled() && FParent) RemoveFocus(false);
    if (FHandle && !FComponentState.Contains(csDesigning)) EnableWindow(FHandle, GetEnabled() ? TRUE : FALSE);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    // The brush changes before the inherited handler runs, so painting started from there already
    // uses the new colour. The children are told last.
    FBrush->SetColor(GetColor());
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive) NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // The window keeps its own font handle and must be given the new one. The last argument asks
    // for no immediate redraw; CreateWnd passes 1 there.
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
    if (alive) NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // The reading direction is partly a matter of window styles, which CreateParams sets, so the
    // window is made anew. A nonzero WParam holds this back, but the children are told all the
    // same.
    if (IsMiddleEastLocale() && Message.WParam == 0) RecreateWnd();
    if (alive) NotifyControls(CM_PARENTBIDIMODECHANGED);
}

// Shows the new cursor at once, without waiting for the mouse to move, but only when the mouse is
// over this very window and not over a child window.
void TWinControl::CMCursorChanged(TMessage&) {
    TPoint p;
    if (!FHandle || !GetCursorPos(p)) return;
    if (WindowFromPoint(p) == FHandle) SendMessage(FHandle, WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle), HTCLIENT);
}

void TWinControl::SetDoubleBuffered(bool Value) {
    SetOwnValue(FDoubleBuffered, FParentDoubleBuffered, Value, CM_DOUBLEBUFFEREDCHANGED);
}

void TWinControl::SetParentDoubleBuffered(bool Value) {
    SetParentFlag(FParentDoubleBuffered, Value, CM_PARENTDOUBLEBUFFEREDCHANGED);
}

void TWinControl::CMDoubleBufferedChanged(TMessage&) { NotifyControls(CM_PARENTDOUBLEBUFFEREDCHANGED); }

void TWinControl::CMParentDoubleBufferedChanged(TMessage&) {
    if (!FParentDoubleBuffered || !FParent) return;
    SetDoubleBuffered(FParent->FDoubleBuffered);
    // SetDoubleBuffered works on the parent flag too, so it is set again here; the control goes on
    // following its parent.
    FParentDoubleBuffered = true;
}

void TWinControl::SetParentBackground(bool Value) {
    if (GetParentBackground() == Value) return;
    if (Value)
        FControlStyle.Include(csParentBackground);
    else
        FControlStyle.Exclude(csParentBackground);
    // WMEraseBkgnd reads the flag, so the change shows only after a repaint.
    Invalidate();
}

// ---- the window procedure

void TWinControl::MainWndProc(TMessage& Message) {
    // Frees device contexts after each message, also when a handler returns early or throws.
    struct TRelease {
        ~TRelease() { FreeDeviceContexts(); }
    } release;
    if (FWindowProc) {
        // Called through a copy, because the procedure may replace FWindowProc while it runs.
        TWndMethod proc = FWindowProc;
        proc(Message);
    } else {
        WndProc(Message);
    }
}

// Looks up the hook class anew on each call, so a change of style takes effect with the next
// message. The hook is made on first use, replaced when its class differs, and dropped when there
// is none or the control is being destroyed. A returned pointer may therefore be gone after a
// further call.
TStyleHook* TWinControl::GetStyleHook() {
    TClass hook = nullptr;
    if (TStyleManager::IsCustomStyleActive() && !FComponentState.Contains(csDestroying))
        hook = TCustomStyleEngine::FindStyleHook(ClassType());
    if (!hook) {
        FStyleHook.reset();
        return nullptr;
    }
    if (!FStyleHook || FStyleHook->ClassType() != hook) FStyleHook.reset(TCustomStyleEngine::CreateStyleHook(this));
    return FStyleHook.get();
}

// Lets the style hook paint in place of the control if it claims this kind of painting. True means
// the message is done and Result is set; false sends it on to the usual handling.
bool TWinControl::HookPaints(TStyleHook* Hook, TMessage& Message) {
    TCanvas canvas;
    switch (Message.Msg) {
    case WM_NCPAINT: {
        if (!Hook->GetOverridePaintNC() || !FHandle) return false;
        HDC dc = GetWindowDC(FHandle);
        if (!dc) return false;
        canvas.SetHandle(dc);
        Hook->PaintNC(&canvas);
        // The canvas lets go of the device context before it is released, so that it does not keep
        // a handle it no longer has.
        canvas.SetHandle(nullptr);
        ReleaseDC(FHandle, dc);
        // The bevels lie in the frame the hook has just painted, so they are drawn after it.
        PaintBevels();
        Message.Result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        if (!Hook->GetOverrideEraseBkgnd() || !Message.WParam) return false;
        canvas.SetHandle(reinterpret_cast<HDC>(Message.WParam));
        Hook->PaintBackground(&canvas);
        canvas.SetHandle(nullptr);
        Message.Result = 1;
        return true;
    case WM_PAINT: {
        if (!Hook->GetOverridePaint() || !FHandle) return false;
        TPaintStruct ps;
        HDC dc = BeginPaint(FHandle, ps);
        // BeginPaint and EndPaint are called even if the hook draws nothing: they mark the area as
        // painted, and without them Windows would keep sending WM_PAINT.
        canvas.SetHandle(dc);
        Hook->Paint(&canvas);
        canvas.SetHandle(nullptr);
        EndPaint(FHandle, ps);
        Message.Result = 0;
        return true;
    }
    default: return false;
    }
}

void TWinControl::WndProc(TMessage& Message) {
    // A dragged control's mouse is the drag's, before any child sees it.
    if (GetDragControl() == this && detail::DragMouseMessage(this, Message)) return;
    if (TStyleHook* hook = GetStyleHook()) {
        TControlGuard alive(this);
        hook->SetHandle(FHandle);
        hook->SetHandled(false);
        hook->WndProc(Message);
        // The hook's procedure may free the control or bring in another hook. In both cases the
        // pointer must not be used again, and the message ends here.
        if (!alive || FStyleHook.get() != hook) return;
        if (hook->GetHandled() || HookPaints(hook, Message)) return;
    }
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* form = GetParentForm(this);
        // The form can refuse the focus; the message then goes no further.
        if (form && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_NCHITTEST: {
        TControl::WndProc(Message);
        // A transparent answer sends the mouse to the window below. Where a child without a window
        // lies under the point, this window has to take the message, since that child has no other
        // way to get it.
        if (Message.Result == HTTRANSPARENT &&
            ControlAtPos(ScreenToClient(LParamToPoint(Message.LParam)), false))
            Message.Result = HTCLIENT;
        return;
    }
    case WM_CANCELMODE: {
        // A child without a window captures the mouse through this window, so the cancel is passed
        // on to it.
        TControl* capture = GetCaptureControl();
        if (FHandle && GetCapture() == FHandle && capture && capture->GetParent() == this)
            capture->Perform(WM_CANCELMODE, 0, 0);
        break;
    }
    default:
        // Mouse messages are offered to the child without a window under the point first. The two
        // wheel messages are left out and go on to the control itself.
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
            Message.Msg != WM_MOUSEHWHEEL) {
            TWMMouse mouse(Message);
            TControlGuard alive(this);
            // True means a child got the message, so the control itself does not handle it as
            // well.
            if (IsControlMouseMsg(mouse)) {
                // The child may have taken this control's window away.
                if (alive && Message.Result == 0 && FHandle)
                    DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
                return;
            }
            if (!alive) return;
        }
        break;
    }
    TControl::WndProc(Message);
}

namespace {

// The child window a notification to Parent comes from, or null.
HWND NotifyingChild(HWND Parent, const TMessage& Message) {
    // Null also stands for messages no child sent: a WM_COMMAND from a menu has no window in
    // LParam, and owner-drawn menu items are sorted out by their type.
    switch (Message.Msg) {
    case WM_COMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
        return reinterpret_cast<HWND>(Message.LParam);
    case WM_NOTIFY:
        if (const auto* hdr = reinterpret_cast<const TNMHdr*>(Message.LParam)) return hdr->hwndFrom;
        return nullptr;
    case WM_DRAWITEM:
        if (const auto* dis = reinterpret_cast<const TDrawItemStruct*>(Message.LParam); dis && dis->CtlType != ODT_MENU)
            return dis->hwndItem;
        return nullptr;
    case WM_MEASUREITEM:
        // This structure has no window handle, only the control's ID, so the child is looked up by
        // it.
        if (const auto* mis = reinterpret_cast<const TMeasureItemStruct*>(Message.LParam);
            mis && mis->CtlType != ODT_MENU)
            return GetDlgItem(Parent, Integer(mis->CtlID));
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// The last stop for a message no handler took. Colour requests and notifications from child
// controls are sent back to the child, an answer to its own colour request is given here, and the
// rest goes to the window class's own procedure.
void TWinControl::DefaultHandler(TMessage& Message) {
    if (!FHandle) {
        TControl::DefaultHandler(Message);
        return;
    }
    if (Message.Msg >= WM_CTLCOLORMSGBOX && Message.Msg <= WM_CTLCOLORSTATIC) {
        // The child control answers its own colours.
        if (FindControl(reinterpret_cast<HWND>(Message.LParam))) {
            Message.Result =
                SendMessage(reinterpret_cast<HWND>(Message.LParam), CN_BASE + Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    // A child control's notifications (WM_COMMAND, WM_NOTIFY, its scroll
    // bar, its owner-drawn items) go back to it as CN_ messages.
    if (HWND child = NotifyingChild(FHandle, Message); child && FindControl(child)) {
        Message.Result = SendMessage(child, CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // This control's own colours, asked for through its parent. The brush returned stays the
    // property of FBrush; Windows only paints the background with it.
    if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
        SetBkColor(dc, ColorToRGB(FBrush->GetColor()));
        Message.Result = reinterpret_cast<LRESULT>(FBrush->GetHandle());
        return;
    }
    Message.Result = CallWindowProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// ---- children

TControl* TWinControl::GetControls(Integer Index) const {
    // One index runs over both lists, the controls without a window first. With two in FControls,
    // index 1 is FControls[1] and index 3 is FWinControls[1]. An index outside the count throws.
    const Integer n = Integer(FControls.size());
    if (Index < 0 || Index >= GetControlCount())
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
    return Index < n ? FControls[size_t(Index)] : FWinControls[size_t(Index - n)];
}

// Only links the child; InsertControl adds the messages and the layout around it. A new child goes
// to the end of its list, which is the top of the stacking order.
void TWinControl::Insert(TControl* AControl) {
    if (!AControl) return;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(w);
        FTabList.push_back(w);
    } else {
        FControls.push_back(AControl);
    }
    AControl->FParent = this;
}

// Unlinks without any message. A control in none of the lists still has its FParent cleared, so
// callers check the parent first.
void TWinControl::Remove(TControl* AControl) {
    // By address, not by class: a control leaving from its destructor is no
    // longer of its own class.
    auto same = [AControl](TWinControl* w) { return static_cast<TControl*>(w) == AControl; };
    FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(), same), FTabList.end());
    FWinControls.erase(std::remove_if(FWinControls.begin(), FWinControls.end(), same), FWinControls.end());
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    if (!AControl) return;
    // Comes before any change, so a refusal by exception leaves both controls as they were.
    AControl->ValidateContainer(this);
    TControlGuard alive(this);
    Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(AControl), 1);
    Insert(AControl);
    // A control that is still being read gets none of this; ReadState brings its windowed state up
    // to date at its end.
    if (!AControl->FControlState.Contains(csReadingState)) {
        // With FParent set, the child takes over what it inherits before UpdateControlState makes
        // its window, so the window starts with the right colours and font.
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
            w->Perform(CM_PARENTDOUBLEBUFFEREDCHANGED, 0, 0);
            w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
            w->UpdateControlState();
        } else if (FHandle) {
            AControl->Invalidate();
        }
        AlignControl(AControl);
    }
    if (!alive) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    // A control that belongs to another parent is ignored, so a repeated call does nothing.
    if (!AControl || AControl->FParent != this) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // The focus and the window go while the child is still linked, since both steps may need
        // the parent. A child without a window has its area repainted instead.
        w->RemoveFocus(true);
        w->DestroyHandle();
    } else if (FHandle) {
        AControl->InvalidateControl(AControl->FVisible, false);
    }
    // Climbs from the control under the mouse. If the removed control is met, the mouse was on it
    // or inside it, and the pointer is dropped.
    for (TControl* c = MouseControl(); c; c = c->FParent)
        if (c == AControl) {
            MouseControl() = nullptr;
            break;
        }
    Remove(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // The remaining children take up the room that has become free.
    Realign();
}

bool TWinControl::ContainsControl(const TControl* AControl) const {
    // A control contains itself; null gives false.
    for (const TControl* c = AControl; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// Pos is in this control's client coordinates. Windowed children are tried first, as they lie
// above whatever the parent paints, and each list is searched from its end, so the topmost hit
// wins. Windowed children count only with AllowWinControls.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) {
    auto hit = [&](TControl* c) {
        // Converted to the child's own coordinates: for a child at (30,10), the point (35,12)
        // becomes (5,2).
        TPoint p{Pos.X - c->FLeft, Pos.Y - c->FTop};
        if (!Rect(0, 0, c->FWidth, c->FHeight).Contains(p)) return false;
        if (c->FComponentState.Contains(csDesigning))
            return c->FVisible || !c->FControlStyle.Contains(csNoDesignVisible);
        // At run time a control has the last word through CM_HITTEST and can let a point inside
        // its bounds pass through. The designer skips this, so each control shown there can be
        // picked.
        return c->FVisible && (c->GetEnabled() || AllowDisabled) && c->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
    };
    if (AllowWinControls) {
        for (size_t i = FWinControls.size(); i-- > 0;) {
            TWinControl* w = FWinControls[i];
            if (!hit(w)) continue;
            if (AllLevels) {
                // The search goes down with the point converted again; if nothing deeper is hit,
                // the windowed child itself is the answer.
                if (TControl* inner = w->ControlAtPos({Pos.X - w->FLeft, Pos.Y - w->FTop}, AllowDisabled, true, true))
                    return inner;
            }
            return w;
        }
    }
    for (size_t i = FControls.size(); i-- > 0;)
        if (hit(FControls[i])) return FControls[i];
    return nullptr;
}

// Stops at the first child that sets a Result, or when a handler has freed this control. The count
// is read on each turn, because handlers may change the child list.
void TWinControl::Broadcast(TMessage& Message) {
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        TControlGuard alive(this);
        c->GetWindowProc()(Message);
        if (!alive || Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TControlGuard alive(this);
    // The guard is tested before the count, so a freed control is not touched again. Unlike
    // Broadcast, it does not stop at a Result.
    for (Integer i = 0; alive && i < GetControlCount(); ++i) GetControls(i)->Perform(Msg, 0, 0);
}

// Passes itself up instead of the original child, so each ancestor is asked about its own direct
// child. It ends at a control without a parent.
void TWinControl::ShowControl(TControl*) {
    if (FParent) FParent->ShowControl(this);
}

// The end of a list is the top. A windowed child also has its window moved, while one without a
// window is repainted, since its place matters only when the parent paints. A control that is not
// a child is ignored.
void TWinControl::SetChildZOrder(TControl* AControl, bool TopMost) {
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        auto it = std::find(FWinControls.begin(), FWinControls.end(), w);
        if (it == FWinControls.end()) return;
        FWinControls.erase(it);
        FWinControls.insert(TopMost ? FWinControls.end() : FWinControls.begin(), w);
        if (w->FHandle)
            SetWindowPos(w->FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it == FControls.end()) return;
    FControls.erase(it);
    FControls.insert(TopMost ? FControls.end() : FControls.begin(), AControl);
    AControl->Invalidate();
}

// Reports only children owned by Root; those with another owner are passed over.
void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        if (c->GetOwner() == Root) Proc(c);
    }
}

// Order counts over both lists as GetControls does, so the controls without a window are
// subtracted for a windowed child: with two of them, Order 3 becomes place 1. The limit is taken
// after the erase, so the largest place is the end of the shortened list.
void TWinControl::SetChildOrder(TComponent* Child, Integer Order) {
    auto* c = dynamic_cast<TControl*>(Child);
    if (!c || c->FParent != this) return;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        auto it = std::find(FWinControls.begin(), FWinControls.end(), w);
        FWinControls.erase(it);
        Order = std::clamp(Order - Integer(FControls.size()), 0, Integer(FWinControls.size()));
        FWinControls.insert(FWinControls.begin() + Order, w);
    } else {
        auto it = std::find(FControls.begin(), FControls.end(), c);
        FControls.erase(it);
        Order = std::clamp(Order, 0, Integer(FControls.size()));
        FControls.insert(FControls.begin() + Order, c);
    }
}

// ---- geometry

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    // A window is never of negative size: without one yet, the control
    // holds the size its window will have, so it does not change (and
    // write differently) once the window is made.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    TControlGuard alive(this);
    // With a window the fields are not set here: SetWindowPos leads to WMWindowPosChanged, which
    // reads back the bounds the window really got. A minimised window is not moved; only the
    // fields take the new bounds.
    if (FHandle && !IsIconic(FHandle)) {
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!alive) return;
    } else {
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
    }
    UpdateAnchorRules();
    RequestAlign();
}

TRect TWinControl::GetClientRect() {
    // The size comes from the window, so asking for it creates the window if there is none.
    TRect r;
    ::velmora::GetClientRect(GetHandle(), r);
    return r;
}

TPoint TWinControl::GetClientOrigin() {
    TPoint p;
    ::velmora::ClientToScreen(GetHandle(), p);
    return p;
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    // The bounds follow the window before WM_SIZE and WM_MOVE go out.
    if (!FControlState.Contains(csDestroyingHandle)) UpdateBounds();
    DefaultHandler(Message.Message());
}

// First the bounds, then the window's own handling, then the layout of the children in the new
// size, and only then the control's Resize. While loading, Resize is left out. A handler may free
// the control at any of these steps.
void TWinControl::WMSize(TWMSize& Message) {
    TControlGuard alive(this);
    UpdateBounds();
    DefaultHandler(Message.Message());
    if (!alive) return;
    Realign();
    if (!alive) return;
    if (!FComponentState.Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
    UpdateBounds();
    DefaultHandler(Message.Message());
}

void TWinControl::ScaleForPPI(Integer NewPPI) {
    // The layout is held until the control and its children are scaled, or alignment would work
    // with sizes half old and half new. DisableAlign needs its EnableAlign on the exception path
    // too.
    DisableAlign();
    try {
        TControl::ScaleForPPI(NewPPI);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

// Scales by M/D: a padding of 8 with 120/96 becomes 10. Equal values change nothing, and a zero D
// is turned away before it can divide.
void TWinControl::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
    if (M == D || D == 0) return;
    DisableAlign();
    try {
        // Changing the padding calls PaddingChanged and so Realign, which is why this happens with
        // alignment disabled.
        FPadding->SetBounds(MulDiv(FPadding->GetLeft(), M, D), MulDiv(FPadding->GetTop(), M, D),
                            MulDiv(FPadding->GetRight(), M, D), MulDiv(FPadding->GetBottom(), M, D));
        for (Integer i = 0; i < GetControlCount(); ++i) GetControls(i)->ChangeScale(M, D, IsDpiChange);
        TControl::ChangeScale(M, D, IsDpiChange);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::PaddingChanged(TObject*) { Realign(); }

// ---- painting

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

// WParam 0 marks the control to be repainted. Ancestors get the message with 1: they hear of the
// change but do not invalidate their own windows. An opaque control covers its whole area, so its
// background need not be erased first.
void TWinControl::CMInvalidate(TMessage& Message) {
    if (!FHandle) return;
    if (FParent) FParent->Perform(CM_INVALIDATE, 1, 0);
    if (Message.WParam == 0) InvalidateRect(FHandle, nullptr, FControlStyle.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
    // The window is handed back too, since releasing the context needs both.
    WindowHandle = GetHandle();
    return GetDC(WindowHandle);
}

void TWinControl::WMPaint(TWMPaint& Message) {
    // A message that brings its own device context is painted straight into it, whether the
    // control is double buffered or not. The buffered path below relies on this when it calls
    // WMPaint again.
    if (!FDoubleBuffered || Message.DC()) {
        // Without children or custom painting there is nothing to add, so the window's own
        // procedure paints alone.
        if (!FControlState.Contains(csCustomPaint) && GetControlCount() == 0)
            DefaultHandler(Message.Message());
        else
            PaintHandler(Message);
        return;
    }
    // Double buffered: paint into a bitmap, then copy it to the window.
    TRect client = GetClientRect();
    // The bitmap is made to match the screen, because a fresh memory context is monochrome and
    // would give a bitmap without colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.Right, client.Bottom);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, ToGdiObj(bitmap));
    TPaintStruct ps;
    HDC dc = BeginPaint(FHandle, ps);
    TControlGuard alive(this);
    try {
        // The bitmap starts with undefined content, so the background is painted into it as well.
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
        if (alive) {
            // With the memory context in the message, the inner call takes the direct path. It is
            // taken out afterwards, as it is deleted below.
            Message.SetDC(mem);
            WMPaint(Message);
            Message.SetDC(nullptr);
        }
        if (alive) BitBlt(dc, 0, 0, client.Right, client.Bottom, mem, 0, 0, SRCCOPY);
    } catch (...) {
        if (alive) EndPaint(FHandle, ps);
        // The old bitmap goes back first, since GDI does not delete one that is still selected
        // into a context.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(ToGdiObj(bitmap));
        throw;
    }
    if (alive) EndPaint(FHandle, ps);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(ToGdiObj(bitmap));
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    HDC dc = Message.DC();
    if (!dc) {
        DefaultHandler(Message.Message());
        return;
    }
    // A themed or styled look shows the parent through a control that asks
    // for its background.
    if (FParent && FControlStyle.Contains(csParentBackground) && StyleServices()->GetEnabled() &&
        StyleServices()->DrawParentBackground(FHandle, dc, nullptr, false)) {
        // Tells Windows that the background is done.
        Message.Result = 1;
        return;
    }
    TRect r;
    ::velmora::GetClientRect(FHandle, r);
    // A custom style shows the system colours in its own palette: a form or
    // container in clBtnFace takes the style's face, as its controls do.
    const TColor styled = LookColor(GetColor());
    if (styled != GetColor())
        FillSolidRect(dc, r, ColorToRGB(styled));
    else
        FillRect(dc, &r, FBrush->GetHandle());
    Message.Result = 1;
}

// Goes straight to DefaultHandler with the context in WParam. Sending WM_PAINT to the control
// instead would come back through WMPaint and PaintHandler.
void TWinControl::PaintWindow(HDC DC) {
    TMessage m;
    m.Msg = WM_PAINT;
    m.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(m);
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    HDC dc = Message.DC();
    TPaintStruct ps;
    // Only a context opened here is closed here; one that came with the message belongs to the
    // sender.
    const bool own = dc == nullptr;
    if (own) dc = BeginPaint(FHandle, ps);
    TControlGuard alive(this);
    auto finish = [&] {
        // The control or its window may have gone during painting, and EndPaint needs the window.
        if (own && alive && FHandle) EndPaint(FHandle, ps);
    };
    try {
        if (FControls.empty()) {
            PaintWindow(dc);
        } else {
            Integer saved = SaveDC(dc);
            Integer clip = SIMPLEREGION;
            for (TControl* c : FControls) {
                if (c->IsVisibleOrDesigned() && c->FControlStyle.Contains(csOpaque)) {
                    // The area of opaque children is cut out, so the control does not paint what
                    // they cover anyway; this saves flicker. Once nothing is left, the control's
                    // own painting is skipped.
                    clip = ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
                    if (clip == NULLREGION) break;
                }
            }
            if (clip != NULLREGION) PaintWindow(dc);
            // Brings back the full clipping area, or the children could not paint in the parts cut
            // out for them.
            RestoreDC(dc, saved);
        }
        if (alive) PaintControls(dc, nullptr);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Paints the children without a window from First upwards, bottom to top. With null, or a control
// that is not in the list, it starts at the lowest.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    size_t start = 0;
    if (First) {
        auto it = std::find(FControls.begin(), FControls.end(), First);
        if (it != FControls.end()) start = size_t(it - FControls.begin());
    }
    TControlGuard alive(this);
    // A copy, since a child's paint handler may change the list. Each child is looked up in the
    // real list again before it is used, because it may have been freed.
    const std::vector<TControl*> controls(FControls.begin() + std::ptrdiff_t(std::min(start, FControls.size())),
                                          FControls.end());
    for (TControl* c : controls) {
        if (!alive) return;
        if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
        if (!c->IsVisibleOrDesigned()) continue;
        TRect r = c->GetBoundsRect();
        if (!RectVisible(DC, &r)) continue;
        const bool copy = FControlState.Contains(csPaintCopy);
        if (copy) c->FControlState.Include(csPaintCopy);
        Integer saved = SaveDC(DC);
        // The child paints as if its top left corner were (0,0) and cannot draw outside its
        // bounds. SaveDC and RestoreDC keep this from reaching the next child.
        MoveWindowOrg(DC, c->FLeft, c->FTop);
        IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
        TControlGuard childAlive(c);
        try {
            c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        } catch (...) {
            RestoreDC(DC, saved);
            if (childAlive) c->FControlState.Exclude(csPaintCopy);
            throw;
        }
        RestoreDC(DC, saved);
        if (childAlive) c->FControlState.Exclude(csPaintCopy);
    }
}

// Paints the control and its visible windowed descendants into any context. The origins add up:
// for PaintTo at (100,50), a child at (10,5) lands at (110,55). csPaintCopy is set meanwhile and
// handed on by PaintControls.
void TWinControl::PaintTo(HDC DC, Integer X, Integer Y) {
    FControlState.Include(csPaintCopy);
    Integer saved = SaveDC(DC);
    TControlGuard alive(this);
    try {
        MoveWindowOrg(DC, X, Y);
        IntersectClipRect(DC, 0, 0, FWidth, FHeight);
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        if (alive) Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        if (alive) {
            // Windowed children do not get painted by WM_PAINT to their parent, so each paints
            // itself into the same context.
            for (TWinControl* w : std::vector<TWinControl*>(FWinControls))
                if (w->FVisible) w->PaintTo(DC, w->FLeft, w->FTop);
        }
    } catch (...) {
        RestoreDC(DC, saved);
        if (alive) FControlState.Exclude(csPaintCopy);
        throw;
    }
    RestoreDC(DC, saved);
    if (alive) FControlState.Exclude(csPaintCopy);
}

// ---- mouse

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
    TControl* control = nullptr;
    // While the mouse is captured, the capturing child gets the messages even outside its bounds.
    // If the capture belongs to this control itself, no child is looked for.
    if (FHandle && GetCapture() == FHandle) {
        TControl* capture = GetCaptureControl();
        if (capture && capture->GetParent() == this) control = capture;
    } else {
        control = ControlAtPos(Message.Point(), false);
    }
    // The hover change comes first, so a child gets its CM_MOUSEENTER before its first mouse move.
    if (Message.Msg == WM_MOUSEMOVE) UpdateMouseControl(control ? control : this);
    if (!control) return false;
    TPoint p{Message.XPos() - control->FLeft, Message.YPos() - control->FTop};
    Message.Result = control->Perform(Message.Msg, Message.Keys(), PointToLParam(p));
    return true;
}

// Stores the new control before any message goes out, so handlers already find it there.
void TWinControl::UpdateMouseControl(TControl* Control) {
    TControl* old = MouseControl();
    if (old == Control) return;
    MouseControl() = Control;
    // Windows reports a leave only once per request, so WMMouseLeave clears the flag and the next
    // change of control asks again.
    if (FHandle && !FMouseTracking) {
        TTrackMouseEvent tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = FHandle;
        FMouseTracking = TrackMouseEvent(tme) != 0;
    }
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    // The leave handler may itself have changed the control under the mouse; the enter is then no
    // longer due.
    if (Control && MouseControl() == Control) Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TWinControl::WMMouseLeave(TMessage& Message) {
    FMouseTracking = false;
    TControl* old = MouseControl();
    if (old && ContainsControl(old)) {
        // Leaving the window for one of its own children is not leaving.
        TPoint p;
        GetCursorPos(p);
        HWND under = WindowFromPoint(p);
        TWinControl* target = FindControl(under);
        if (!target || !ContainsControl(target) || target == this) {
            // Cleared before the message, so a handler does not find the control it is just
            // leaving.
            MouseControl() = nullptr;
            old->Perform(CM_MOUSELEAVE, 0, 0);
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    // Only the client area of this very window is handled here; borders and child windows get the
    // default treatment.
    if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
        // The screen's cursor, else the one of the control under the mouse,
        // else this control's.
        TCursor cursor = Screen->GetCursor();
        if (cursor == crDefault) {
            TPoint p;
            GetCursorPos(p);
            if (TControl* c = ControlAtPos(ScreenToClient(p), false))
                cursor = c->FComponentState.Contains(csDesigning) ? crArrow : c->GetCursor();
            if (cursor == crDefault) cursor = FComponentState.Contains(csDesigning) ? crArrow : GetCursor();
        }
        // If all of them leave it at crDefault, the window's own procedure chooses the cursor.
        if (cursor != crDefault) {
            ::velmora::SetCursor(Screen->GetCursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message.Message());
}

// ---- streaming

void TWinControl::ReadState(TReader* Reader) {
    // The children are read one after another, so the layout waits until they are all there.
    DisableAlign();
    try {
        TControl::ReadState(Reader);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
    // The tab order can be settled only now that the children exist. The last steps catch up on
    // what InsertControl leaves out for a control still being read.
    FixupTabList();
    if (FParent) Perform(CM_PARENTDOUBLEBUFFEREDCHANGED, 0, 0);
    UpdateControlState();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Lays out the children once loading is over. The handle is tested because GetClientRect would
    // otherwise create the window.
    if (FHandle) {
        TRect r = GetClientRect();
        AlignControls(nullptr, r);
    }
}

} // namespace velmora
