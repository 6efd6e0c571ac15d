/*
 * Runs the life of a form: loading, showing, running modally, focus, closing and destruction. What
 * spans several forms (the focused form, the stack of modal forms, a count of focus changes) sits
 * in one TFormsState behind State(), beside what Screen records. WM_ACTIVATE leads through
 * SetActive to SetWindowFocus; for a focus change SetFocusedControl sends the exit and enter
 * events and watches the count to see whether a handler moved the focus again. ShowModal nests its
 * own message loop, which ends when CloseModal lets FModalResult stand, the form is freed or the
 * application terminates.
 */
#include "platform/controls/forms.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/actions.h"
#include "platform/controls/customframe.h"
#include "platform/controls/datamodule.h"
#include "platform/controls/designer.h"
#include "platform/controls/menus.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

VELMORA_PUBLISHED(TCustomForm) {
    r.Property(u"ActiveControl", &TCustomForm::GetActiveControl, &TCustomForm::SetActiveControl).Public();
    r.Property(u"Menu", &TCustomForm::GetMenu, &TCustomForm::SetMenu).Public();
    r.Property(u"BorderIcons", &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize})
        .Public();
    r.Property(u"BorderStyle", &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable)
        .Public();
    r.Property(u"FormStyle", &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle).Default(fsNormal).Public();
    r.Property(u"DefaultMonitor", &TCustomForm::GetDefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm)
        .Public();
    r.Property(u"KeyPreview", &TCustomForm::GetKeyPreview, &TCustomForm::SetKeyPreview).Default(false).Public();
    r.Property(u"Position", &TCustomForm::GetPosition, &TCustomForm::SetPosition)
        .Default(poDefaultPosOnly)
        .Public();
    r.Property(u"ModalResult", &TCustomForm::GetModalResult, &TCustomForm::SetModalResult).Public();
    r.Event(u"OnActivate", &TCustomForm::OnActivate).Public();
    r.Event(u"OnDeactivate", &TCustomForm::OnDeactivate).Public();
    r.Event(u"OnCreate", &TCustomForm::OnCreate).Public();
    r.Event(u"OnDestroy", &TCustomForm::OnDestroy).Public();
    r.Event(u"OnShow", &TCustomForm::OnShow).Public();
    r.Event(u"OnHide", &TCustomForm::OnHide).Public();
    r.Event(u"OnClose", &TCustomForm::OnClose).Public();
    r.Event(u"OnCloseQuery", &TCustomForm::OnCloseQuery).Public();
    r.Event(u"OnPaint", &TCustomForm::OnPaint).Public();
}

VELMORA_PUBLISHED(TForm) {
    r.Property(u"Action", &TForm::GetPublishedAction, &TForm::SetAction);
    r.Property(u"ActiveControl", &TForm::GetActiveControl, &TForm::SetActiveControl);
    r.Property(u"Align", &TForm::GetAlign, &TForm::SetAlign).Default(alNone);
    r.Property(u"Anchors", &TForm::GetAnchors, &TForm::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"BiDiMode", &TForm::GetBiDiMode, &TForm::SetBiDiMode).Stored(&TForm::IsBiDiModeStored);
    r.Property(u"BorderIcons", &TForm::GetBorderIcons, &TForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    r.Property(u"BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle).Default(bsSizeable);
    r.Property(u"Caption", &TForm::GetCaption, &TForm::SetCaption).Stored(&TForm::IsCaptionStored);
    r.Property(u"ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight);
    r.Property(u"ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth);
    r.Property(u"Color", &TForm::GetColor, &TForm::SetColor).Type(TypeInfoColor()).Stored(&TForm::IsColorStored);
    r.Property(u"Constraints", &TForm::GetConstraints, &TForm::SetConstraints);
    r.Property(u"DefaultMonitor", &TForm::GetDefaultMonitor, &TForm::SetDefaultMonitor).Default(dmActiveForm);
    r.Property(u"Enabled", &TForm::GetEnabled, &TForm::SetEnabled).Default(true);
    r.Property(u"Font", &TForm::GetFont, &TForm::SetFont).Stored(&TForm::IsFontStored);
    r.Property(u"FormStyle", &TForm::GetFormStyle, &TForm::SetFormStyle).Default(fsNormal);
    r.Property(u"KeyPreview", &TForm::GetKeyPreview, &TForm::SetKeyPreview).Default(false);
    r.Property(u"Padding", &TForm::GetPadding, &TForm::SetPadding);
    r.Property(u"ParentBiDiMode", &TForm::GetParentBiDiMode, &TForm::SetParentBiDiMode).Default(true);
    r.Property(u"ParentFont", &TForm::GetParentFont, &TForm::SetParentFont).Default(false);
    r.Property(u"Position", &TForm::GetPosition, &TForm::SetPosition).Default(poDefaultPosOnly);
    r.Property(u"ShowHint", &TForm::GetShowHint, &TForm::SetShowHint).Stored(&TForm::IsShowHintStored);
    r.Property(u"Visible", &TForm::GetVisible, &TForm::SetVisible).Default(false);
    // A form keeps its client size in form files; the outer size follows
    // from its borders.
    r.Property(u"Width", &TForm::GetWidth, &TForm::SetWidth).Stored(false);
    r.Property(u"Height", &TForm::GetHeight, &TForm::SetHeight).Stored(false);
    r.Event(u"OnActivate", &TForm::OnActivate);
    r.Event(u"OnClick", &TForm::OnClick).Stored(&TForm::IsOnClickStored);
    r.Event(u"OnClose", &TForm::OnClose);
    r.Event(u"OnCloseQuery", &TForm::OnCloseQuery);
    r.Event(u"OnCreate", &TForm::OnCreate);
    r.Event(u"OnDblClick", &TForm::OnDblClick);
    r.Event(u"OnDestroy", &TForm::OnDestroy);
    r.Event(u"OnDeactivate", &TForm::OnDeactivate);
    r.Event(u"OnHide", &TForm::OnHide);
    r.Event(u"OnKeyDown", &TForm::OnKeyDown);
    r.Event(u"OnKeyPress", &TForm::OnKeyPress);
    r.Event(u"OnKeyUp", &TForm::OnKeyUp);
    r.Event(u"OnMouseDown", &TForm::OnMouseDown);
    r.Event(u"OnMouseMove", &TForm::OnMouseMove);
    r.Event(u"OnMouseUp", &TForm::OnMouseUp);
    r.Event(u"OnMouseWheel", &TForm::OnMouseWheel);
    r.Event(u"OnPaint", &TForm::OnPaint);
    r.Event(u"OnResize", &TForm::OnResize);
    r.Event(u"OnShow", &TForm::OnShow);
}

VELMORA_MESSAGES(TCustomForm) {
    m.On(WM_ACTIVATE, &TCustomForm::WMActivate);
    m.On(WM_CLOSE, &TCustomForm::WMClose);
    m.On(WM_PAINT, &TCustomForm::WMPaint);
    // These two come from SetFocusedControl and ShowModal as the focus passes between forms; the
    // WM_ACTIVATE handler sets FActive and moves the focus, and fires no event directly.
    m.On(CM_ACTIVATE, &TCustomForm::CMActivate);
    m.On(CM_DEACTIVATE, &TCustomForm::CMDeactivate);
    m.On(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
    m.On(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged);
    m.On(CM_RELEASE, &TCustomForm::CMRelease);
    m.On(WM_NEXTDLGCTL, &TCustomForm::WMNextDlgCtl);
    m.On(CM_ACTIONEXECUTE, &TCustomForm::CMActionExecute);
    m.On(CM_ACTIONUPDATE, &TCustomForm::CMActionUpdate);
}

// ---- what the forms keep beside the Screen object

namespace {

struct TFormsState {
    // The form the focus is in (a modal form while it runs), and the ones
    // to go back to when modal forms end.
    TCustomForm* FocusedForm = nullptr;
    // SaveFocused has the newest entry in front and may hold null; Modal has the newest at the
    // back. ShowModal adds to both, and a form's destructor takes the form out of both.
    std::vector<TCustomForm*> SaveFocused;
    std::vector<TCustomForm*> Modal;
    // Counts focus changes: a change that sees the count move while it sends
    // CM_EXIT or CM_ENTER has been overtaken by another and stops.
    Integer FocusCount = 0;
    TModalFormHandler ModalHandler;
};

TFormsState& State() {
    static TFormsState s;
    return s;
}

// Disables the other top-level windows while a modal form runs.
std::vector<HWND> DisableTaskWindows(HWND Except) {
    // The windows are collected first and disabled afterwards, as disabling sends messages whose
    // handlers could change the windows being enumerated. Windows already disabled are not
    // collected: when dialog B opens over dialog A, the main window is left out of B's list and
    // stays disabled until A ends.
    std::vector<HWND> disabled;
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (h != Except && IsWindowVisible(h) && IsWindowEnabled(h)) disabled.push_back(h);
            return TRUE;
        },
        0);
    for (HWND h : disabled) EnableWindow(h, FALSE);
    return disabled;
}

void EnableTaskWindows(const std::vector<HWND>& Windows) {
    for (HWND h : Windows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}

// References in form files to another form or data module, by its name.
TComponent* FindGlobalRoot(const String& Name) {
    for (Integer i = 0; i < Screen->GetCustomFormCount(); ++i)
        if (SameText(Screen->GetCustomForms(i)->GetName(), Name)) return Screen->GetCustomForms(i);
    for (TDataModule* d : DataModules())
        if (SameText(d->GetName(), Name)) return d;
    return nullptr;
}

// The message loop gives key messages to their control first, as CN_KEYDOWN,
// CN_CHAR ...: dialog keys and navigation are taken there.
bool IsKeyMsg(TMsg& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    HWND wnd = GetCapture();
    if (!wnd) {
        // The nearest window with a control: the others do not know CN_.
        wnd = Msg.hwnd;
        while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
        if (!wnd) return false;
    } else if (!FindControl(wnd)) {
        return false;
    }
    // The number sent is the message's own plus CN_BASE, so WM_CHAR arrives as CN_CHAR; a nonzero
    // answer means the control took the key, and the filter reports it as handled.
    return SendMessage(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

} // namespace

TCustomForm* GetFocusedForm() { return State().FocusedForm; }
TCustomForm* GetModalForm() { return State().Modal.empty() ? nullptr : State().Modal.back(); }
void SetModalFormHandler(TModalFormHandler Handler) { State().ModalHandler = std::move(Handler); }
void ResetFormsState() { State() = TFormsState{}; }

VELMORA_INITIALIZATION(controls, 200) {
    // The control classes form their own class group; units put their
    // non-visual classes into it with GroupDescendentsWith.
    StartClassGroup(TControl::StaticClass());
    ActivateClassGroup(TControl::StaticClass());
    RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TDataModule::StaticClass(),
                     TAction::StaticClass()});
    RegisterFindGlobalComponentProc(&FindGlobalRoot);
    Application->AddMessageFilter(&IsKeyMsg);
}

VELMORA_FINALIZATION(controls) { UnregisterFindGlobalComponentProc(&FindGlobalRoot); }

// Climbs the parents to the nearest form, or with TopForm to the outermost parent. For a button on
// form A that is itself placed in form B, false gives A and true gives B. A form passed with
// TopForm false is its own answer; a chain that does not end in a form gives null.
TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
    if (!Control) return nullptr;
    while ((TopForm || !dynamic_cast<TCustomForm*>(Control)) && Control->GetParent()) Control = Control->GetParent();
    return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
    TCustomForm* form = GetParentForm(Control, TopForm);
    if (!form) throw EInvalidOperation(detail::FormatMsg(SParentRequired, {Control ? Control->GetName() : String()}));
    return form;
}

// ---- construction

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 320;
    FHeight = 240;
    SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
    // The object is not a TForm yet while this constructor runs, so the screen gets null for that;
    // TForm's constructor registers it again with both pointers.
    Screen->AddForm(this, nullptr);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {
    // The screen lists it among its forms (TForm) now that it is one.
    Screen->RemoveForm(this);
    Screen->AddForm(this, this);
}

void TCustomForm::AfterConstruction() {
    if (FCreated) return;
    FCreated = true;
    TClass root = InheritsFrom(TForm::StaticClass()) ? TForm::StaticClass() : TCustomForm::StaticClass();
    InitInheritedComponent(this, root);
    GlobalFixupReferences();
    DoCreate();
}

void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TWinControl::GetChildren(Proc, Root);
    // Components without a parent are in no control's list of children, so the root form reports
    // those it owns; with another root they are left out.
    if (Root != this) return;
    for (Integer i = 0; i < GetComponentCount(); ++i) {
        TComponent* c = GetComponents(i);
        if (!c->HasParent()) Proc(c);
    }
}

void TCustomForm::BeforeDestruction() {
    // OnDestroy fires ahead of the inherited teardown, while the object is still a complete
    // instance of its own class and virtual calls reach it.
    DoDestroy();
    TWinControl::BeforeDestruction();
}

// Clears the pointers to this form held in the shared state, Screen and Application. ShowModal
// counts on this: when its form is freed during the loop, its restore step finds the lists already
// without it.
TCustomForm::~TCustomForm() {
    TFormsState& s = State();
    s.SaveFocused.erase(std::remove(s.SaveFocused.begin(), s.SaveFocused.end(), this), s.SaveFocused.end());
    s.Modal.erase(std::remove(s.Modal.begin(), s.Modal.end(), this), s.Modal.end());
    if (s.FocusedForm == this) s.FocusedForm = nullptr;
    if (Screen->GetActiveCustomForm() == this || (Screen->GetActiveControl() && ContainsControl(Screen->GetActiveControl())))
        Screen->SetActiveControl(nullptr);
    Screen->RemoveForm(this);
    if (static_cast<TCustomForm*>(Application->GetMainForm()) == this) Application->SetMainForm(nullptr);
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    // Client sizes read from the form file are applied here, when the border properties that
    // decide the difference between client and outer size have been read too. -1 stands for no
    // size given, and the reset stops a later Loaded from applying them again.
    if (FClientWidth >= 0) TControl::SetClientWidth(FClientWidth);
    if (FClientHeight >= 0) TControl::SetClientHeight(FClientHeight);
    FClientWidth = FClientHeight = -1;
}

void TCustomForm::SetClientWidth(Integer Value) {
    if (FControlState.Contains(csReadingState))
        FClientWidth = Value;
    else
        TControl::SetClientWidth(Value);
}

void TCustomForm::SetClientHeight(Integer Value) {
    if (FControlState.Contains(csReadingState))
        FClientHeight = Value;
    else
        TControl::SetClientHeight(Value);
}

// ---- window

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    if (!FParent && !GetParentWindow()) {
        Params.WndParent = nullptr;
        // WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. They
        // have to go here, before the border icons are looked at, or a top-level form without
        // those icons could still show the boxes.
        Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
    }
    Params.WindowClass.style = CS_DBLCLKS;
    switch (FBorderStyle) {
    case bsNone:
        if (!FParent && !GetParentWindow()) Params.Style |= WS_POPUP;
        break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        Params.WindowClass.style |= CS_SAVEBITS | CS_BYTEALIGNWINDOW;
        break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
        if (FBorderIcons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    // CW_USEDEFAULT leaves placing or sizing to the system: poDefault covers both, the other two
    // values one each. The centring positions keep the form's own numbers here and are worked out
    // in PlaceOnShow.
    if (!FParent && (FPosition == poDefault || FPosition == poDefaultPosOnly)) {
        Params.X = CW_USEDEFAULT;
        Params.Y = CW_USEDEFAULT;
    }
    if (!FParent && (FPosition == poDefault || FPosition == poDefaultSizeOnly)) {
        Params.Width = CW_USEDEFAULT;
        Params.Height = CW_USEDEFAULT;
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

// Does not recreate the window: the value is read by CreateParams at the next creation and by
// PlaceOnShow at the next showing.
void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == fsMDIChild || Value == fsMDIForm) throw EInvalidOperation(SMDINotSupported);
    if (FFormStyle == Value) return;
    FFormStyle = Value;
    RecreateWnd();
}

// ---- showing

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
    if (FHandle) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

TMonitor* TCustomForm::GetMonitor() {
    if (HandleAllocated()) return Screen->MonitorFromWindow(GetHandle(), mdNearest);
    return Screen->MonitorFromRect(GetBoundsRect(), mdNearest);
}

TMonitor* TCustomForm::DefaultMonitorFor() {
    switch (FDefaultMonitor) {
    case dmPrimary:
        return Screen->GetPrimaryMonitor();
    case dmMainForm:
        if (TCustomForm* main = Application->GetMainForm()) return main->GetMonitor();
        return nullptr;
    case dmActiveForm:
        if (TCustomForm* active = Screen->GetActiveCustomForm()) return active->GetMonitor();
        return nullptr;
    case dmDesktop:
        break;
    }
    return nullptr;
}

// Centres the form by moving it, keeping its size. On a screen of 1920 by 1080 a form of 320 by
// 240 goes to left (1920 - 320) / 2 = 800 and top (1080 - 240) / 2 = 420. The primary screen is
// the area unless the position names the main or owner form and that is another form with a
// window.
void TCustomForm::PlaceOnShow() {
    if (FPosition != poScreenCenter && FPosition != poDesktopCenter && FPosition != poMainFormCenter &&
        FPosition != poOwnerFormCenter)
        return;
    TRect area = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    TCustomForm* around = nullptr;
    if (FPosition == poMainFormCenter) around = Application->GetMainForm();
    if (FPosition == poOwnerFormCenter) around = dynamic_cast<TCustomForm*>(GetOwner());
    if (around && around != this && around->HandleAllocated()) GetWindowRect(around->GetHandle(), area);
    SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::CMShowingChanged(TMessage&) {
    // A handler of OnShow or OnHide that changes Visible would come back here in the middle of the
    // first change, and gets the exception instead.
    if (FFormState.Contains(fsShowing)) throw EInvalidOperation(SVisibleChanged);
    FFormState.Include(fsShowing);
    TControlGuard alive(this);
    auto done = [&] {
        if (alive) FFormState.Exclude(fsShowing);
    };
    try {
        if (GetShowing()) {
            try {
                DoShow();
            } catch (...) {
                Application->HandleException(this);
            }
            if (!alive) return;
            // Placing comes after OnShow, so a size the handler sets is taken into account, and
            // before ShowWindow, so the form appears already in place.
            PlaceOnShow();
            ShowWindow(FHandle, SW_SHOWNORMAL);
        } else {
            try {
                DoHide();
            } catch (...) {
                Application->HandleException(this);
            }
            if (!alive) return;
            ShowWindow(FHandle, SW_HIDE);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

// ---- modal

TModalResult TCustomForm::ShowModal() {
    if (FVisible || !GetEnabled() || FFormState.Contains(fsModal))
        throw EInvalidOperation(SCannotShowModal);
    // A window that holds the mouse, say in a drag, is told to stop first, since it would
    // otherwise keep getting the mouse input meant for the modal form.
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    TFormsState& s = State();
    FFormState.Include(fsModal);
    HWND activeWindow = GetActiveWindow();
    const Integer saveFocusCount = s.FocusCount;
    s.SaveFocused.insert(s.SaveFocused.begin(), s.FocusedForm);
    // Set directly and not by SetFocusedControl, so the form left behind hears no CM_DEACTIVATE.
    // For the same reason SetFocusedControl sends this form no CM_ACTIVATE, and this method sends
    // it, and the closing CM_DEACTIVATE, by hand.
    s.FocusedForm = this;
    s.Modal.push_back(this);
    const std::vector<HWND> disabled = DisableTaskWindows(FHandle);
    TControlGuard alive(this);

    auto restore = [&] {
        EnableTaskWindows(disabled);
        TFormsState& st = State();
        // The saved form is put back before the activation below, so it counts as focused already
        // and hears no CM_ACTIVATE from SetFocusedControl. The list can be empty when the saved
        // form was destroyed meanwhile.
        if (!st.SaveFocused.empty()) {
            st.FocusedForm = st.SaveFocused.front();
            st.SaveFocused.erase(st.SaveFocused.begin());
        } else {
            st.FocusedForm = nullptr;
        }
        if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
        // Hides the dialog's own focus changes from a change that was under way when it opened. If
        // an OnExit handler shows a dialog at count 7 and the dialog moves it to 12, the count
        // returns to 7 and the waiting SetFocusedControl carries on. Activating the old window may
        // count too, so this comes after it.
        st.FocusCount = saveFocusCount;
        auto it = std::find(st.Modal.begin(), st.Modal.end(), this);
        if (it != st.Modal.end()) st.Modal.erase(it);
        if (alive) FFormState.Exclude(fsModal);
    };

    TModalResult result = mrNone;
    try {
        Show();
        if (alive) SendMessage(FHandle, CM_ACTIVATE, 0, 0);
        if (alive) {
            // Cleared after OnShow and OnActivate, so a result they set is lost. The modal handler
            // runs after the clearing, and what it sets counts.
            FModalResult = mrNone;
            if (TModalFormHandler handler = State().ModalHandler) handler(this);
        }
        while (alive) {
            // The modal loop is a loop boundary: what a handler raises is
            // reported and the form stays up.
            try {
                Application->HandleMessage();
            } catch (...) {
                Application->HandleException(this);
            }
            if (!alive) break;
            // An ending application gives mrCancel without asking CloseQuery or OnClose. Otherwise
            // a result set by a handler goes through CloseModal, which may put it back to mrNone
            // and so keep the loop running.
            if (Application->GetTerminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
            else if (!WaitMessage())
                throw EInvalidOperation(detail::FormatMsg(SModalNoInput, {GetName()}));
            if (FModalResult != mrNone) break;
        }
        if (!alive) {
            // Freed while modal: the loop ends as if cancelled.
            restore();
            return mrCancel;
        }
        result = FModalResult;
        SendMessage(FHandle, CM_DEACTIVATE, 0, 0);
        // When another window has become active in the meantime, activation is left where it is
        // and not drawn back to the earlier window.
        if (GetActiveWindow() != FHandle) activeWindow = nullptr;
        if (alive) Hide();
    } catch (...) {
        if (alive) {
            try {
                Hide();
            } catch (...) {
            }
        }
        restore();
        throw;
    }
    restore();
    return result;
}

// Decides whether the modal result stands. A refused CloseQuery leaves the action at caNone, which
// clears the result and keeps the form up, and an exception does the same after being reported.
// caHide needs no work here, as ShowModal hides the form itself; caFree posts the release, so the
// object is still there while ShowModal finishes.
void TCustomForm::CloseModal() {
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        switch (action) {
        case caNone: FModalResult = mrNone; break;
        case caFree: Release(); break;
        default: break;
        }
    } catch (...) {
        FModalResult = mrNone;
        Application->HandleException(this);
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        // The loop in ShowModal picks this up and calls CloseModal, so CloseQuery and OnClose run
        // there and not twice.
        FModalResult = mrCancel;
        return;
    }
    TControlGuard alive(this);
    if (!CloseQuery() || !alive) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (!alive || action == caNone) return;
    // For the main form, an action other than caNone ends the application, caMinimize and caFree
    // included.
    if (static_cast<TCustomForm*>(Application->GetMainForm()) == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        ShowWindow(GetHandle(), SW_MINIMIZE);
    else
        Release();
}

// Posted and not deleted at once, so a handler of the form may call it and still return into a
// live object; the deletion comes when CM_RELEASE is handled.
void TCustomForm::Release() { PostMessage(GetHandle(), CM_RELEASE, 0, 0); }

void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TWMClose&) { Close(); }

// ---- painting

void TCustomForm::WMPaint(TWMPaint& Message) {
    // A form paints its client area itself (OnPaint), also when it holds
    // no controls: the paint handler comes round to PaintWindow.
    FControlState.Include(csCustomPaint);
    TControlGuard alive(this);
    try {
        VELMORA_INHERITED_MESSAGE(Message);
    } catch (...) {
        if (alive) FControlState.Exclude(csCustomPaint);
        throw;
    }
    if (alive) FControlState.Exclude(csCustomPaint);
}

void TCustomForm::PaintWindow(HDC DC) {
    PaintOnCanvas(FCanvas.get(), DC, [this] {
        FCanvas->UpdateTextFlags();
        Paint();
    });
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

// ---- activation and focus

void TCustomForm::WMActivate(TWMActivate& Message) { SetActive(Message.Active() != WA_INACTIVE); }

// Picks the first tab stop when the form has no active control. The field is set directly:
// SetActiveControl would move the focus by itself, as FActive is already true, and the call at the
// end would do it again.
void TCustomForm::SetActive(bool Value) {
    FActive = Value;
    if (!Value) return;
    if (!FActiveControl && !FComponentState.Contains(csDesigning)) {
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) {
            FActiveControl = first;
        }
    }
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
    HWND h = FActiveControl ? FActiveControl->GetHandle() : GetHandle();
    // A window that already has the focus hears no WM_SETFOCUS from the
    // system: it is told here, so that the form's focus follows.
    const bool had = GetFocus() == h;
    ::velmora::SetFocus(h);
    if (had && State().FocusedForm == this && IsWindow(h)) SendMessage(h, WM_SETFOCUS, 0, 0);
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::CanFocus() { return FVisible && GetEnabled(); }

void TCustomForm::SetFocus() {
    if (FActive) return;
    if (!(FVisible && GetEnabled())) throw EInvalidOperation(SCannotFocus);
    SetWindowFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    const bool loading = FComponentState.Contains(csLoading);
    // The control must be another one than the form, have this form as its nearest one, and be
    // able to take the focus. During loading the last test is dropped, since Visible and Enabled
    // may still be unread.
    if (Control && !(Control != this && GetParentForm(Control) == this && (loading || Control->CanFocus())))
        throw EInvalidOperation(SCannotFocus);
    FActiveControl = Control;
    if (!loading && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // Taken beforehand: on an active form SetActiveControl has already moved the focus, and on an
    // inactive one SetFocus has to do it.
    const bool wasActive = FActive;
    SetActiveControl(Control);
    if (!wasActive) SetFocus();
}

// With Removing, the focus records move up to the control's parent; the first step has to come
// first because the second passes the new FFocusedControl to Screen. Without Removing, only the
// active control is dropped, when it lies in Control.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl))
        FFocusedControl = Control->GetParent();
    if (Removing && Screen->GetActiveControl() && Control->ContainsControl(Screen->GetActiveControl()))
        Screen->SetActiveControl(FFocusedControl);
    if (FActiveControl && Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

// Records Control as focused and sends the events for it: CM_DEACTIVATE and CM_ACTIVATE when the
// form changes, then CM_EXIT from the old control upwards and CM_ENTER down to the new one. False
// means a handler moved the focus or freed the form or control, or that Control was already being
// focused further up the call stack.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // The focus goes to a control; "none" is the form itself.
    if (!Control) throw EArgumentException(u"SetFocusedControl needs a control; pass the form to focus none");
    TFormsState& s = State();
    // Counting up tells a change still waiting in a handler that it has been overtaken.
    ++s.FocusCount;
    FActiveControl = Control != this ? Control : nullptr;
    Screen->SetActiveControl(Control);
    Screen->SetActiveForm(this, dynamic_cast<TForm*>(this));
    if (Control->FControlState.Contains(csFocusing)) return false;

    TControlGuard formAlive(this);
    TControlGuard controlAlive(Control);
    Control->FControlState.Include(csFocusing);
    struct TUnfocusing {
        TControlGuard& Alive;
        TWinControl* Control;
        ~TUnfocusing() {
            if (Alive) Control->FControlState.Exclude(csFocusing);
        }
    } unfocusing{controlAlive, Control};

    // Sends a focus message; false when the change was overtaken meanwhile
    // (another focus change ran, or a control or the form went).
    auto send = [&](TWinControl* target, UINT msg) {
        const Integer count = State().FocusCount;
        target->Perform(msg, 0, 0);
        return formAlive && controlAlive && State().FocusCount == count;
    };

    if (s.FocusedForm != this) {
        if (TCustomForm* old = s.FocusedForm) {
            // Null while the old form is told, so that a focus change from its handler does not
            // deactivate it a second time.
            s.FocusedForm = nullptr;
            if (!send(old, CM_DEACTIVATE)) return false;
        }
        State().FocusedForm = this;
        if (!send(this, CM_ACTIVATE)) return false;
    }
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
        TWinControl* original = FFocusedControl;
        TControlGuard originalAlive(original);
        // Climbs until the focused control contains the new one. Going from edit E1 in panel P1 to
        // E2 in P2 exits E1 and P1 but not the form, which holds both. FFocusedControl moves up
        // before the message, so a nested change does not exit the same control again.
        while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
            TWinControl* leaving = FFocusedControl;
            FFocusedControl = FFocusedControl->GetParent();
            const Integer count = State().FocusCount;
            try {
                leaving->Perform(CM_EXIT, 0, 0);
            } catch (...) {
                // The control refused to be left: unless its handler moved
                // the focus itself, the focus stays where it was.
                if (formAlive && originalAlive && State().FocusCount == count) {
                    FFocusedControl = original;
                    FActiveControl = original != this ? original : nullptr;
                    Screen->SetActiveControl(original);
                    if (original->HandleAllocated() && GetFocus() != original->FHandle)
                        ::velmora::SetFocus(original->FHandle);
                }
                throw;
            }
            if (!formAlive || !controlAlive || State().FocusCount != count) return false;
        }
        // Goes down one level per turn: temp climbs from the new control to the child just below
        // FFocusedControl, so P2 is entered before E2.
        while (FFocusedControl != Control) {
            TWinControl* temp = Control;
            while (temp->GetParent() != FFocusedControl) temp = temp->GetParent();
            FFocusedControl = temp;
            if (!send(temp, CM_ENTER)) return false;
        }
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    }
    return true;
}

// ---- keys

void TCustomForm::CMDialogKey(TCMDialogKey& Message) {
    // GetKeyState is negative while a key is held, so these keys are handled here when Alt is up;
    // with Alt, and for Ctrl+Tab, the message goes to the inherited handler.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.CharCode()) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->GetParent()) {
                const Word key = Message.CharCode();
                // SelectNext runs on the parent with the tab-stop test off, so arrows move among
                // the controls of one container, also to those without a tab stop.
                FActiveControl->GetParent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default: break;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- actions

bool TCustomForm::ExecuteActionOnForm(TBasicAction* Action, bool Update) {
    auto process = [&](TControl* c) { return c && (Update ? c->UpdateAction(Action) : c->ExecuteAction(Action)); };
    std::function<bool(TWinControl*)> traverse = [&](TWinControl* container) {
        if (!container->GetShowing()) return false;
        for (Integer i = 0; i < container->GetControlCount(); ++i) {
            TControl* c = container->GetControls(i);
            if (c->GetVisible() && process(c)) return true;
            if (auto* w = dynamic_cast<TWinControl*>(c); w && traverse(w)) return true;
        }
        return false;
    };
    if (FComponentState.Contains(csDesigning) || !GetShowing()) return false;
    return process(FActiveControl) || process(this) || traverse(this);
}

void TCustomForm::CMActionExecute(TMessage& Message) {
    if (ExecuteActionOnForm(reinterpret_cast<TBasicAction*>(Message.LParam), false)) Message.Result = 1;
}

void TCustomForm::CMActionUpdate(TMessage& Message) {
    if (ExecuteActionOnForm(reinterpret_cast<TBasicAction*>(Message.LParam), true)) Message.Result = 1;
}

// ---- the designer

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // SetMenu asked the menu for this notice, so the form does not keep a pointer to a menu that
    // has gone.
    if (Operation == opRemove && AComponent == FMenu) FMenu = nullptr;
    if (FDesigner && AComponent != this) FDesigner->Notification(AComponent, Operation);
}

// The dialog manager's focus move: with LParam 0, to the next control in
// tab order (WParam 0) or the previous one (WParam 1); otherwise to the
// control whose window WParam is.
void TCustomForm::WMNextDlgCtl(TMessage& Message) {
    if (Message.LParam != 0) {
        if (auto* target = dynamic_cast<TWinControl*>(FindControl(reinterpret_cast<HWND>(Message.WParam))))
            if (target->CanFocus()) target->SetFocus();
        return;
    }
    SelectNext(FActiveControl, Message.WParam == 0, true);
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (Value == FMenu) return;
    FMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomForm::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
    inherited::ValidateRename(AComponent, CurName, NewName);
    if (FDesigner) FDesigner->ValidateRename(AComponent, CurName, NewName);
}

// Follows the owners upwards and returns the first designer met. A form is asked directly and a
// control through its parent form; other components just lead to their owner, and a form without a
// designer does not stop the search.
IDesignerHook* FindDesigner(TComponent* AComponent) {
    for (TComponent* c = AComponent; c; c = c->GetOwner()) {
        if (auto* form = dynamic_cast<TCustomForm*>(c)) {
            if (form->GetDesigner()) return form->GetDesigner();
        } else if (auto* control = dynamic_cast<TControl*>(c)) {
            if (TCustomForm* form = GetParentForm(control, false); form && form->GetDesigner())
                return form->GetDesigner();
        }
    }
    return nullptr;
}

} // namespace velmora
