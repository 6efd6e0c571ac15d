// TCustomForm and TForm: top-level windows that hold controls, keep the
// active control and the focus among them, show modelessly or modally and
// close through OnCloseQuery/OnClose.
//
// A form class made from a form file calls AfterConstruction() at the end of
// its constructor: it reads the form's resources (its class's and its
// ancestors') and fires OnCreate. OnDestroy fires when the form is freed.
//
// ShowModal runs the application's message loop on the thread's one queue
// until ModalResult is set (a button, Close, the modal-form handler a test
// installs); when nothing more can arrive while the result is still open it
// raises EInvalidOperation instead of waiting forever. The Screen object
// (platform/windows/screen.h) lists the forms and follows the active form and
// control; Application->MainForm is the form whose closing ends the program.
#pragma once

#include "platform/controls/controlcanvas.h"
#include "platform/controls/wincontrol.h"

#include <functional>
#include <vector>

namespace velmora {

VELMORA_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
VELMORA_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSet<TBorderIcon>;
VELMORA_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
             poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
VELMORA_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
VELMORA_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize);
// The monitor a form is placed on when it positions itself: the whole
// desktop, the primary monitor, the main form's or the active form's.
VELMORA_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm);
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class IDesignerHook;
class TMainMenu;
class TMonitor;

class TCustomForm : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TCustomForm, TWinControl)
    VELMORA_MESSAGE_MAP(TCustomForm)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Reads the form resources of the class and its ancestors (none is
    // fine) and fires OnCreate; a form class calls it last in its constructor.
    void AfterConstruction();

    // The controls and, for the form itself as root, its owned non-visual
    // components (form files keep both).
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    // ---- showing and closing
    void Show();
    void Hide() { SetVisible(false); }
    // Shows the form modally and answers its ModalResult. EInvalidOperation
    // when it is already visible, disabled or modal.
    virtual TModalResult ShowModal();
    // A modal form ends its loop with mrCancel; another form asks
    // CloseQuery, then OnClose decides: hide, free (Release) or nothing.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages now queued have run.
    void Release();
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TFormState GetFormState() const { return FFormState; }

    // ---- focus
    TWinControl* GetActiveControl() const { return FActiveControl; }
    // EInvalidOperation when the control cannot take the focus or is not on
    // this form.
    void SetActiveControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    // Moves the form's focus to Control (CM_EXIT and CM_ENTER along the
    // way); false when the move was overtaken by another.
    bool SetFocusedControl(TWinControl* Control);
    TWinControl* GetFocusedControl() const { return FFocusedControl; }
    bool GetActive() const { return FActive; }
    bool CanFocus() override;
    void SetFocus() override;
    void SendCancelMode(TControl* Sender);

    // ---- appearance
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    TDefaultMonitor GetDefaultMonitor() const { return FDefaultMonitor; }
    void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
    // The monitor the form is on: the one its window overlaps most (or the
    // nearest), judged by its bounds while it has no window.
    TMonitor* GetMonitor();
    // The monitor DefaultMonitor names; null for dmDesktop, and for a main
    // or active form that is not there.
    TMonitor* DefaultMonitorFor();
    // fsMDIChild and fsMDIForm raise EInvalidOperation: this system has no
    // multiple-document forms.
    void SetFormStyle(TFormStyle Value);
    // The designer of the form while it is designed (not owned), or null.
    IDesignerHook* GetDesigner() const { return FDesigner; }
    void SetDesigner(IDesignerHook* Value) { FDesigner = Value; }

    // The form's client area to draw on: while the form paints it draws on
    // the paint device context (OnPaint), at other times on the window's.
    TCanvas* GetCanvas() const { return FCanvas.get(); }

    // The form's main menu (not owned; forgotten when it is freed).
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);

    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // While the form is read from its form file the client size waits;
    // it applies when reading ends.
    void SetClientWidth(Integer Value) override;
    void SetClientHeight(Integer Value) override;

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // Fires each time the form paints its client area, before its graphic
    // controls paint over it.
    TNotifyEvent OnPaint;

protected:
    void CreateParams(TCreateParams& Params) override;
    void BeforeDestruction() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) override;
    bool ExecuteActionOnForm(TBasicAction* Action, bool Update);

    virtual void Activate();
    virtual void Deactivate();
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    // Fires OnPaint; descendants draw here on Canvas.
    virtual void Paint();
    void PaintWindow(HDC DC) override;

    void WMActivate(TWMActivate& Message);
    void WMClose(TWMClose& Message);
    void WMPaint(TWMPaint& Message);
    void CMActivate(TMessage& Message);
    void CMDeactivate(TMessage& Message);
    void CMDialogKey(TCMDialogKey& Message);
    void CMShowingChanged(TMessage& Message);
    void CMRelease(TMessage& Message);
    void WMNextDlgCtl(TMessage& Message);
    void CMActionExecute(TMessage& Message);
    void CMActionUpdate(TMessage& Message);

private:
    void SetActive(bool Value);
    void SetWindowFocus();
    void CloseModal();
    void PlaceOnShow();

    IDesignerHook* FDesigner = nullptr;
    TMainMenu* FMenu = nullptr;
    std::unique_ptr<TControlCanvas> FCanvas;
    TFormState FFormState;
    TModalResult FModalResult = mrNone;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    bool FActive = false;
    bool FKeyPreview = false;
    bool FCreated = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDefaultPosOnly;
    TFormStyle FFormStyle = fsNormal;
    TDefaultMonitor FDefaultMonitor = dmActiveForm;
    // The client size read from a form file, applied once it is loaded;
    // -1 while none was read (a client size of 0 is a size).
    Integer FClientWidth = -1;
    Integer FClientHeight = -1;
};

class TForm : public TCustomForm {
    VELMORA_CLASS_PUBLISHED(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner);
};

// The form a control is on: the outermost (TopForm) or the nearest; null
// when the control is on none.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// The same, raising EInvalidOperation (SParentRequired) when there is none.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm = true);

// ---- beside the Screen object (which holds the forms, the active form and
// the active control)
// The form the focus is in (a modal form while it runs).
TCustomForm* GetFocusedForm();
// The innermost modal form running now, or null.
TCustomForm* GetModalForm();
// Acts on each modal form once it shows, before its loop waits for input:
// tests click, type or set ModalResult there. Null for none.
using TModalFormHandler = std::function<void(TCustomForm* Form)>;
void SetModalFormHandler(TModalFormHandler Handler);
// Forgets the focus bookkeeping and the handler (tests start from none).
void ResetFormsState();

} // namespace velmora
