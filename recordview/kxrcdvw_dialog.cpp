// The record-view dialog: its properties, Execute, the form's keys, showing,
// resizing and closing. The two layouts are in kxrcdvw_layout.cpp.
#include "recordview/kxrcdvw.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/designer.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// Pixel sizes in this code are written for 96 pixels per inch and pass through here before use on
// the form.
Integer Scaled(Integer Value) { return kxAdjustPixels(Value, 96); }
// Falls back to 96 when there is no Screen object, so callers then take the unscaled branch.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

} // namespace

// ---------------------------------------------------------------- the form

TkxRecordViewForm::TkxRecordViewForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(u"kxRecordViewForm");
    SetClientWidth(334);
    SetClientHeight(328);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetColor(clBtnFace);
    // Both handlers act only when rvoStayOnTopForm is set, so they can be connected for every
    // form.
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnDeactivate = [this](TObject* Sender) { FormDeactivate(Sender); };
    AfterConstruction();
}

// This body runs before the base destructor frees the child controls, so the dialog can still take
// its borrowed controls and navigator out of the form. Where the dialog has already let go,
// DlgComponent is null and nothing is called.
TkxRecordViewForm::~TkxRecordViewForm() {
    if (DlgComponent) DlgComponent->FormGoing(this);
}

// The base call comes first, so a handler on the form can use up a key by setting it to 0, and the
// dialog then never sees it. Key is a reference: when the dialog zeroes it, the focused control
// does not get it either.
void TkxRecordViewForm::KeyDown(Word& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    if (DlgComponent && Key != 0) DlgComponent->FormKeyDown(Key, Shift);
}

// Stays on top only while another window is active.
void TkxRecordViewForm::FormActivate(TObject*) {
    if (!DlgComponent || !DlgComponent->GetOptions().Contains(rvoStayOnTopForm) || !Deactivated) return;
    if (HandleAllocated())
        SetWindowPos(GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Deactivated = false;
}

// Makes the form topmost just as it loses activation, so it stays visible over the window the user
// moved to. Deactivated records that this was done, and FormActivate undoes it only when that flag
// is set, so the first activation changes nothing.
void TkxRecordViewForm::FormDeactivate(TObject*) {
    if (!DlgComponent || !DlgComponent->GetOptions().Contains(rvoStayOnTopForm)) return;
    if (HandleAllocated())
        SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Repaints the control that had the focus, so that its look can follow the form's inactive
    // state.
    if (GetActiveControl()) GetActiveControl()->Invalidate();
    Deactivated = true;
}

// ---------------------------------------------------------------- the dialog

VELMORA_PUBLISHED(TkxRecordViewDialog) {
    using Self = TkxRecordViewDialog;
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(rvsVertical);
    // Default names the value that form files leave out; it does not set it. The option set here
    // must stay equal to the one a new dialog starts with, or a left-out value reads back
    // differently.
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions)
        .Default(TkxRecordViewOptions{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm, rvoConfirmCancel,
                                      rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoUseDateTimePicker});
    r.Property(u"ControlOptions", &Self::GetControlOptions, &Self::SetControlOptions)
        .Default(TkxRecordViewControlOptions{});
    r.Property(u"OKCancelOptions", &Self::GetOKCancelOptions, &Self::SetOKCancelOptions)
        .Default(TkxRecordViewOKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec});
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSizeable);
    r.Property(u"FormPosition", &Self::GetFormPosition, &Self::SetFormPosition);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont);
    r.Property(u"LabelFont", &Self::GetLabelFont, &Self::SetLabelFont);
    r.Property(u"ReadOnlyColor", &Self::GetReadOnlyColor, &Self::SetReadOnlyColor)
        .Type(TypeInfoColor())
        .Default(clInactiveCaptionText);
    r.Property(u"EditSpacing", &Self::GetEditSpacing, &Self::SetEditSpacing);
    r.Property(u"Margin", &Self::GetMargin, &Self::SetMargin);
    r.Property(u"EditFrame", &Self::GetEditFrame, &Self::SetEditFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"Selected", &Self::GetSelected, &Self::SetSelected);
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"ControlInfoInDataset", &Self::GetControlInfoInDataset, &Self::SetControlInfoInDataset).Default(true);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"PictureMaskFromDataSet", &Self::GetPictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet)
        .Default(true);
    r.Property(u"RegexMasks", &Self::GetRegexMasks, &Self::SetRegexMasks);
    r.Property(u"LinesPerMemoControl", &Self::GetLinesPerMemoControl, &Self::SetLinesPerMemoControl).Default(2);
    r.Property(u"Menu", &Self::GetMenu, &Self::SetMenu);
    r.Property(u"Navigator", &Self::GetNavigator, &Self::SetNavigator);
    // With NoDefault the button set is written even when it is still the full set from the
    // constructor.
    r.Property(u"NavigatorButtons", &Self::GetNavigatorButtons, &Self::SetNavigatorButtons).NoDefault();
    // Made flat, so flat is its default: a default of False would leave
    // False out of form files and read them back flat.
    r.Property(u"NavigatorFlat", &Self::GetNavigatorFlat, &Self::SetNavigatorFlat).Default(true);
    // Not written to form files; the stored button choice is NavigatorButtons.
    r.Property(u"NavigatorVisibleButtons", &Self::GetNavigatorVisibleButtons, &Self::SetNavigatorVisibleButtons).Stored(false);
    r.Event(u"OnBeforeCreateControl", &Self::OnBeforeCreateControl);
    r.Event(u"OnAfterCreateControl", &Self::OnAfterCreateControl);
    r.Event(u"OnSetControlEffects", &Self::OnSetControlEffects);
    r.Event(u"OnInitDialog", &Self::OnInitDialog);
    r.Event(u"OnCloseDialog", &Self::OnCloseDialog);
    r.Event(u"OnResizeDialog", &Self::OnResizeDialog);
    r.Event(u"OnCancelWarning", &Self::OnCancelWarning);
}

TkxRecordViewDialog::TkxRecordViewDialog(TComponent* AOwner)
    : TkxCustomDialog(AOwner), FDataLink(std::make_unique<TDataLink>()),
      FFormPosition(std::make_unique<TkxFormPosition>()), FFont(std::make_unique<TFont>()),
      FLabelFont(std::make_unique<TFont>()), FEditSpacing(std::make_unique<TkxEditSpacing>(nullptr)),
      FMargin(std::make_unique<TkxMargin>(nullptr)), FEditFrame(std::make_unique<TkxEditFrame>(this)),
      FSelected(std::make_unique<TStringList>()), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()), FRegexMasks(std::make_unique<TStringList>()),
      FControlList(std::make_unique<TList>()), FLabelList(std::make_unique<TList>()) {
    // A new dialog starts with every navigator button from nbsFirst to nbsRestoreBookmark. Execute
    // gives this set only to a navigator it makes itself, not to one assigned through the
    // Navigator property.
    for (Integer s = nbsFirst; s <= nbsRestoreBookmark; ++s) FNavigatorButtons.Include(TkxNavButtonStyle(s));
    // Bounds 0 to 0 make an array of one element, which starts as false.
    Patch = VarArrayCreate({0, 0}, varVariant);
    Patch.PutElement({0}, false);
}

// A form may still be open here. FormGoing first returns what was borrowed, then the form's links
// to this dialog are cut, since its handlers capture this object and would otherwise call into a
// destroyed one. The form belongs to Application, so while Application is itself being destroyed
// the form is left to it rather than deleted twice.
TkxRecordViewDialog::~TkxRecordViewDialog() {
    if (FForm) {
        TkxRecordViewForm* form = FForm;
        FormGoing(form);
        form->DlgComponent = nullptr;
        form->OnClose = nullptr;
        form->OnCloseQuery = nullptr;
        form->OnShow = nullptr;
        form->OnResize = nullptr;
        if (!Application || !Application->GetComponentState().Contains(csDestroying)) delete form;
    }
    if (FController) kxUpdateController(FController, nullptr, this);
}

TDataSource* TkxRecordViewDialog::GetDataSource() const { return FDataLink->GetDataSource(); }

// The free notification lets Notification clear the link if the data source is destroyed before
// the dialog.
void TkxRecordViewDialog::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

TDataSet* TkxRecordViewDialog::GetPrimaryDataSet() { return GetDataSource() ? GetDataSource()->GetDataSet() : nullptr; }

// The frame settings are taken over when the controller is assigned. If no controller is set after
// the update, EditFrame keeps what it had.
void TkxRecordViewDialog::SetController(TkxController* Value) {
    kxUpdateController(FController, Value, this);
    if (FController) FEditFrame->Assign(FController->GetFrame());
}

void TkxRecordViewDialog::SetMenu(TMainMenu* Value) {
    FMenu = Value;
    if (Value) Value->FreeNotification(this);
}

// An assigned navigator is hidden at once; it becomes visible when Execute borrows it through
// SetNavParent. Passing null only forgets the old one and leaves its visibility as it is.
void TkxRecordViewDialog::SetNavigator(TkxDBNavigator* Value) {
    FNavigator = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    Value->SetVisible(false);
}

void TkxRecordViewDialog::Loaded() {
    TkxCustomDialog::Loaded();
    const Integer ppi = ScreenPPI();
    // Font heights from the form file are taken as made for 96 pixels per inch. At 192, a height
    // of -11 becomes -11 * 192 / 96 = -22; the negative sign is kept. At 97 or below nothing is
    // changed.
    if (ppi > 97) {
        FFont->SetHeight(MulDiv(FFont->GetHeight(), ppi, 96));
        FLabelFont->SetHeight(MulDiv(FLabelFont->GetHeight(), ppi, 96));
    }
}

// Drops every pointer to a component that is being destroyed. The tests are separate rather than
// an else chain, because one component can fill several roles, such as the old parent of both the
// navigator and a borrowed control.
void TkxRecordViewDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomDialog::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FDataLink && AComponent == GetDataSource()) FDataLink->SetDataSource(nullptr);
    if (AComponent == FMenu) {
        FMenu = nullptr;
        if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()))
            if (form->GetDesigner()) form->GetDesigner()->Notification(AComponent, Operation);
    }
    if (AComponent == FNavigator) {
        FNavigator = nullptr;
        if (FNavigatorOldParent == AComponent) FNavigatorOldParent = nullptr;
    }
    if (AComponent == FController) FController = nullptr;
    // The form goes without closing (its owner frees it): its loans go back
    // while its children are still there.
    if (AComponent == FForm) FormGoing(FForm);
    // When a control's old home is destroyed during a run, the dialog's owner takes its place if
    // it is a window control, otherwise null. A destroyed control keeps its entry with a null
    // pointer, which GiveBackCustomControls skips. After FormGoing above, this list is already
    // empty.
    for (auto& item : FCustomControls) {
        if (item->OldParent == AComponent) item->OldParent = dynamic_cast<TWinControl*>(GetOwner());
        if (item->control == AComponent) item->control = nullptr;
    }
    if (AComponent == FNavigatorOldParent) FNavigatorOldParent = dynamic_cast<TWinControl*>(GetOwner());
}

// ---- tests and small operations

Boolean TkxRecordViewDialog::IsSingleLineEditControl(TWinControl* Control) {
    return kxIsClass(Control, u"TkxDBEdit") || kxIsClass(Control, u"TkxDBDateTimePicker");
}

Boolean TkxRecordViewDialog::IsCheckBox(TField* Field, String& CheckedValue, String& UncheckedValue) {
    return kxIsCheckBox(this, Field, CheckedValue, UncheckedValue);
}

// Edits are asked through their own property, other window controls by message, where only an
// answer of 1 counts. A control that is not a window or has no handle yet counts as unmodified,
// and no handle is created just to ask.
Boolean TkxRecordViewDialog::IsControlModified(TControl* Control) {
    auto* w = dynamic_cast<TWinControl*>(Control);
    if (!w) return false;
    if (auto* edit = dynamic_cast<TCustomEdit*>(w)) return edit->GetModified();
    return w->HandleAllocated() && SendMessage(w->GetHandle(), EM_GETMODIFY, 0, 0) == 1;
}

// Covers only what was typed into the listed controls. Edits already in the dataset are judged
// apart, by its state, in FormCloseQuery.
Boolean TkxRecordViewDialog::IsModified() {
    for (Integer i = 0; i < FControlList->GetCount(); ++i)
        if (IsControlModified(static_cast<TControl*>(FControlList->GetItems(i)))) return true;
    return false;
}

void TkxRecordViewDialog::InitPictureMask(TControl* Control, TField* Field) {
    kxInitFieldMasks(this, Control, Field, true);
}

// Remembers where a borrowed control lives and how it looks, for GiveBackCustomControls to
// restore. It must run before the control is moved or restyled, since it reads the present bounds,
// parent and visibility. Both the control and its parent are watched, as either may be destroyed
// while the form is open.
void TkxRecordViewDialog::AddCustomControl(TWinControl* Control) {
    auto item = std::make_unique<TkxCustomControlItem>();
    item->control = Control;
    item->Left = Control->GetLeft();
    item->Top = Control->GetTop();
    item->Width = Control->GetWidth();
    item->Height = Control->GetHeight();
    item->OldParent = Control->GetParent();
    item->OldVisible = Control->GetVisible();
    if (TkxButtonEffects* effects = TkxButtonEffects::Get(Control)) {
        item->ButtonFlat = effects->GetFlat();
        item->ButtonTransparent = effects->GetTransparent();
    }
    Control->FreeNotification(this);
    if (item->OldParent) item->OldParent->FreeNotification(this);
    FCustomControls.push_back(std::move(item));
}

// A null field is never shown. Whether the field counts as read-only is the caller's decision,
// passed in ReadOnly; calculated is read from the field itself.
Boolean TkxRecordViewDialog::ShowField(TField* Field, Boolean ReadOnly) {
    if (!Field) return false;
    if (ReadOnly && FOptions.Contains(rvoHideReadOnly)) return false;
    if (Field->GetCalculated() && FOptions.Contains(rvoHideCalculated)) return false;
    return true;
}

// Works in two directions. With Visible true it notes the navigator's present parent and shows it,
// ignoring Parent; the caller then moves it, so this call must come before the move or the form's
// panel would be noted as home. With Visible false it hides the navigator first and then hands it
// to Parent.
void TkxRecordViewDialog::SetNavParent(TWinControl* Parent, Boolean Visible) {
    if (!FNavigator) return;
    if (Visible) {
        FNavigatorOldParent = FNavigator->GetParent();
        if (FNavigatorOldParent) FNavigatorOldParent->FreeNotification(this);
        FNavigator->SetVisible(true);
    } else {
        FNavigator->SetVisible(false);
        FNavigator->SetParent(Parent);
    }
}

TkxDBEdit* TkxRecordViewDialog::CreateDefaultEditControl(TComponent* Owner) { return new TkxDBEdit(Owner); }

// ---- events

void TkxRecordViewDialog::DoOnBeforeCreateControl(TkxRecordViewForm* Form, TField* curField, Boolean& Accept) {
    if (OnBeforeCreateControl) OnBeforeCreateControl(Form, curField, Accept);
}

void TkxRecordViewDialog::DoOnAfterCreateControl(TkxRecordViewForm* Form, TField* curField, TControl* Control) {
    // FormShow pairs labels and controls by index, so an entry is added for a control even when
    // there is no current label. Labels themselves get no entry, which would shift the pairs.
    if (!dynamic_cast<TLabel*>(Control)) FLabelList->Add(FCurrentLabel);
    TkxButtonEffects* effects = TkxButtonEffects::Get(Control);
    if (effects) {
        effects->SetTransparent(FControlOptions.Contains(rvcTransparentButtons));
        effects->SetFlat(FControlOptions.Contains(rvcFlatButtons));
    }
    // The dialog's own frame and button settings are applied before the events, so a handler can
    // override them for a single control. OnSetControlEffects fires only for controls that have an
    // edit frame, and its button effects may be null.
    if (TkxEditFrame* frame = TkxEditFrame::Get(Control)) {
        frame->Assign(FEditFrame.get());
        DoSetControlEffects(Form, curField, Control, frame, effects);
    }
    if (OnAfterCreateControl) OnAfterCreateControl(Form, curField, Control);
    if (FStyle != rvsHorizontal || dynamic_cast<TLabel*>(Control) || !FCurrentLabel) return;
    // A radio group that shows its own caption takes over the label's text and place, and the
    // label is hidden, so the name does not appear twice.
    if (kxIsClass(Control, u"TkxRadioGroup") && GetPropInfo(Control, u"ShowGroupCaption") &&
        GetOrdProp(Control, u"ShowGroupCaption") != 0) {
        FCurrentLabel->SetVisible(false);
        Control->SetTop(FCurrentLabel->GetTop());
        kxSetString(Control, u"Caption", FCurrentLabel->GetCaption());
    }
    // The label and the control change places: the control moves up to the label's top and the
    // label goes under it. With a label top of 10, a control height of 21 and a spacing of 3, the
    // control lands at 10 and the label at 10 + 21 + 3 - 1 = 33.
    if (FOptions.Contains(rvoLabelsBeneathControl)) {
        Control->SetTop(FCurrentLabel->GetTop());
        FCurrentLabel->SetTop(Control->GetTop() + Control->GetHeight() +
                              FEditSpacing->GetHorizontalView()->GetBetweenLabelEdit() - 1);
    }
}

void TkxRecordViewDialog::DoSetControlEffects(TkxRecordViewForm* Form, TField* curField, TControl* Control,
                                              TkxEditFrame* Frame, TkxButtonEffects* ButtonEffects) {
    if (OnSetControlEffects) OnSetControlEffects(Form, curField, Control, Frame, ButtonEffects);
}

void TkxRecordViewDialog::DoInitDialog() {
    if (OnInitDialog) OnInitDialog(FForm);
}

void TkxRecordViewDialog::DoCloseDialog() {
    if (OnCloseDialog) OnCloseDialog(FForm);
}

void TkxRecordViewDialog::DoCancelWarning(TForm* Form, Boolean& CanClose) {
    if (OnCancelWarning) OnCancelWarning(Form, CanClose);
}

// FCloseAction is set before Close, because FormCloseQuery reads it first and, on rvcOK, accepts
// without asking. FForm may be null once Close returns for a modeless form, so nothing touches it
// afterwards.
void TkxRecordViewDialog::OKBtnClick(TObject*) {
    FCloseAction = rvcOK;
    if (!FForm) return;
    FForm->SetModalResult(mrOk);
    FForm->Close();
}

// Unlike OK, this close still goes through the checks in FormCloseQuery, so the user can be asked
// and the form can stay open.
void TkxRecordViewDialog::CancelBtnClick(TObject*) {
    FCloseAction = rvcCancel;
    if (!FForm) return;
    FForm->SetModalResult(mrCancel);
    FForm->Close();
}

// ---- Execute

Boolean TkxRecordViewDialog::Execute() {
    TDataSet* dataSet = GetPrimaryDataSet();
    if (!GetDataSource() || !dataSet) {
        MessageDlg(u"DataSource or DataSource.DataSet not defined.", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    if (!dataSet->GetActive()) {
        MessageDlg(u"DataSet must be active.", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // Width that FormResize sets aside for the two window borders and 12 further pixels. A border
    // of 4 gives 2 * 4 + 12 = 20.
    FixedEditWidthConst = 2 * GetSystemMetrics(SM_CXFRAME) + 12;
    // Assumed until a button or Escape says otherwise, so a close from the window's own menu is
    // recognised.
    FCloseAction = rvcControlMenuClose;
    // One dialog has at most one form. A second call while it is open brings up that form and
    // returns false without building anything.
    if (FForm) {
        FForm->Show();
        return false;
    }
    // Every line of the field list is read first: a bad width refuses the
    // run before any control is built or borrowed.
    FEntries = kxRecordViewEntries(dataSet, FSelected.get());

    // Application owns the form, so it does not depend on the dialog's owner. The free
    // notification tells the dialog if the form is destroyed from elsewhere.
    auto* form = new TkxRecordViewForm(Application);
    FForm = form;
    form->FreeNotification(this);
    const Boolean modal = FOptions.Contains(rvoModalForm);
    Boolean navigatorShown = false;
    try {
        form->SetBorderStyle(FBorderStyle);
        form->DlgComponent = this;
        FControlList->Clear();
        FLabelList->Clear();
        form->SetCaption(FCaption);
        form->GetFont()->Assign(FFont.get());
        // Lets the form see keys before the focused control, which FormKeyDown relies on for
        // Escape, Enter and Tab.
        form->SetKeyPreview(true);
        form->OnShow = [this](TObject* Sender) { FormShow(Sender); };
        form->OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
        form->OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

        if (!FOptions.Contains(rvoHideNavigator)) {
            auto* navPanel = new TPanel(form);
            navPanel->SetParent(form);
            navPanel->SetBounds(0, 0, navPanel->GetWidth(), navPanel->GetHeight());
            navPanel->SetAlign(alTop);
            navPanel->SetCaption(u"");
            navPanel->SetTabOrder(0);
            form->NavigatorPanel = navPanel;
            // An assigned navigator is borrowed for the run. Otherwise one is made with the panel
            // as owner, so it goes when the form goes and needs no returning.
            TkxDBNavigator* nav = FNavigator;
            if (nav) {
                // Notes the old parent, so it has to come before the SetParent call below.
                SetNavParent(nullptr, true);
                navigatorShown = true;
            } else {
                nav = new TkxDBNavigator(navPanel);
                nav->SetAutosizeStyle(asNone);
                nav->SetShowHint(true);
                nav->SetFlat(FNavigatorFlat);
                nav->SetVisibleButtons(FNavigatorButtons);
            }
            nav->SetParent(navPanel);
            if (ScreenPPI() <= 96) {
                nav->SetBounds(8, 8, nav->GetWidth(), 25);
            } else {
                nav->SetAlignWithMargins(true);
                nav->SetBounds(8, 8, nav->GetWidth(), Scaled(30));
            }
            nav->SetDataSource(GetDataSource());
            nav->SetTabOrder(0);
            // A flat navigator gets a tighter strip: it moves up to 1 and the panel shrinks to its
            // height plus a scaled 2. With a height of 25 and no scaling, that is 27.
            if (nav->GetFlat()) {
                nav->SetTop(1);
                navPanel->SetHeight(Scaled(2) + nav->GetHeight());
            }
            form->Navigator = nav;
        }

        auto* recordPanel = new TPanel(form);
        recordPanel->SetParent(form);
        recordPanel->SetBounds(0, 41, recordPanel->GetWidth(), recordPanel->GetHeight());
        recordPanel->SetAlign(alClient);
        recordPanel->SetBevelInner(bvLowered);
        recordPanel->SetBorderWidth(4);
        recordPanel->SetCaption(u"");
        recordPanel->SetTabOrder(1);
        recordPanel->SetName(u"RecordPanel");
        form->RecordPanel = recordPanel;

        // Cleared for each run, since FormResize places the buttons only when both are set.
        FOKButton = nullptr;
        FCancelButton = nullptr;
        if (FOKCancelOptions.Contains(rvokShowOKCancel)) {
            auto* buttonPanel = new TPanel(form);
            buttonPanel->SetParent(form);
            buttonPanel->SetAlign(alBottom);
            buttonPanel->SetName(u"UserPanel");
            buttonPanel->SetCaption(u"");
            buttonPanel->SetTabOrder(0);
            form->ButtonPanel = buttonPanel;
            FOKButton = kxCreateCommonButton(buttonPanel, bkOK);
            FCancelButton = kxCreateCommonButton(buttonPanel, bkCancel);
            // When Enter moves to the next control it must not also press OK, so OK is the default
            // button only without rvoEnterToTab.
            FOKButton->SetDefault(!FOptions.Contains(rvoEnterToTab));
            FOKButton->SetTabStop(false);
            FCancelButton->SetTabStop(false);
            // Escape is handled in FormKeyDown, where a control with unwritten typing may keep it;
            // a Cancel button bound to Escape would bypass that.
            FCancelButton->SetCancel(false);
            // The buttons close through the dialog, not by their own modal
            // results, so that the close action is known.
            FOKButton->SetModalResult(mrNone);
            FCancelButton->SetModalResult(mrNone);
            FOKButton->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
            FCancelButton->OnClick = [this](TObject* Sender) { CancelBtnClick(Sender); };
            const Integer top = GetSystemMetrics(SM_CYDLGFRAME) + 5;
            FOKButton->SetTop(top);
            FCancelButton->SetTop(top);
            FOKButton->SetVisible(true);
            FCancelButton->SetVisible(true);
            // The panel is sized from the button so that a taller one still fits. With a dialog
            // frame of 3 and a button height of 25, the top is 8 and the panel is 8 + 25 + 6 + 10
            // = 49 high.
            buttonPanel->SetHeight(FOKButton->GetTop() + FOKButton->GetHeight() +
                                   2 * GetSystemMetrics(SM_CYDLGFRAME) + 10);
        }

        auto* scrollBox = new TScrollBox(recordPanel);
        scrollBox->SetParent(recordPanel);
        scrollBox->SetBounds(6, 6, scrollBox->GetWidth(), scrollBox->GetHeight());
        scrollBox->SetAlign(alClient);
        scrollBox->SetAutoScroll(false);
        scrollBox->SetBorderStyle(bsNone);
        scrollBox->SetTabOrder(0);
        form->ScrollBox = scrollBox;

        // MS Sans Serif is a bitmap font and scales badly, so on denser screens a scalable font
        // replaces it. This comes before the layouts so that they work with the final font. A font
        // of another name is kept.
        if (ScreenPPI() > 96 && form->GetFont()->GetName() == u"MS Sans Serif") form->GetFont()->SetName(u"Segoe UI");

        if (FStyle == rvsHorizontal)
            DisplayHorizontal();
        else
            DisplayVertical();
        // Filling the controls during the layout can mark them as modified. The marks are cleared
        // so that IsModified reports only what happens from here on.
        for (Integer i = 0; i < FControlList->GetCount(); ++i) {
            auto* control = static_cast<TControl*>(FControlList->GetItems(i));
            if (auto* edit = dynamic_cast<TCustomEdit*>(control))
                edit->SetModified(false);
            else if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
                SendMessage(w->GetHandle(), EM_SETMODIFY, 0, 0);
        }

        TRect work;
        kxGetWorkingRect(work);
        // A position of 0 or less means centred in the working area, for each axis on its own.
        // With a work area 1920 wide starting at 0 and a form of 334, Left is (1920 - 334) / 2 =
        // 793.
        form->SetLeft(FFormPosition->GetLeft() <= 0 ? work.Left + (work.Width() - form->GetWidth()) / 2
                                                    : FFormPosition->GetLeft());
        form->SetTop(FFormPosition->GetTop() <= 0 ? work.Top + (work.Height() - form->GetHeight()) / 2
                                                  : FFormPosition->GetTop());
        if (form->Navigator) form->Navigator->SetWidth(form->NavigatorPanel->GetWidth() - 10);
        // Connected only now, so that size changes during building do not run FormResize on a
        // half-built form.
        form->OnResize = [this](TObject* Sender) { FormResize(Sender); };

        if (!modal) {
            form->Show();
            // A modeless form starts out as cancelled; the OK button or FormCloseQuery changes
            // this to mrOk. FormClose reads the result to decide between cancelling and posting.
            form->SetModalResult(mrCancel);
            return true;
        }
        const Boolean result = form->ShowModal() == mrOk;
        ClearRun();
        return result;
    } catch (...) {
        // Whatever ended the run, the form's borrowed controls and the
        // navigator go home and the form goes.
        if (FForm == form) ClearRun();
        else if (navigatorShown) SetNavParent(FNavigatorOldParent, false);
        throw;
    }
}

// Ends a run and deletes the form. Borrowed controls and the navigator leave first, because
// deleting the form frees its children. FForm must still be set at that point, as
// GiveBackCustomControls compares parents with its scroll box. DlgComponent is cleared before the
// delete so that the form's destructor does not call back into FormGoing.
void TkxRecordViewDialog::ClearRun() {
    TkxRecordViewForm* form = FForm;
    GiveBackCustomControls();
    SetNavParent(FNavigatorOldParent, false);
    FForm = nullptr;
    FControlList->Clear();
    FLabelList->Clear();
    FCurrentLabel = nullptr;
    FOKButton = nullptr;
    FCancelButton = nullptr;
    if (form) {
        form->DlgComponent = nullptr;
        form->OnClose = nullptr;
        form->OnCloseQuery = nullptr;
        form->OnResize = nullptr;
        form->RemoveFreeNotification(this);
        delete form;
    }
}

// Does the same tidying as ClearRun for a form that someone else is destroying, so it does not
// delete it. A form that is not the current one is ignored, which also makes a second call for the
// same form harmless.
void TkxRecordViewDialog::FormGoing(TkxRecordViewForm* Form) {
    if (Form != FForm) return;
    GiveBackCustomControls();
    SetNavParent(FNavigatorOldParent, false);
    Form->RemoveFreeNotification(this);
    FForm = nullptr;
    FControlList->Clear();
    FLabelList->Clear();
    FCurrentLabel = nullptr;
    FOKButton = nullptr;
    FCancelButton = nullptr;
}

// Puts each borrowed control back as AddCustomControl found it. The list is emptied at the end, so
// a later call in the same run, as when ClearRun follows FormClose, finds nothing to do.
void TkxRecordViewDialog::GiveBackCustomControls() {
    const Boolean designing = GetComponentState().Contains(csDesigning);
    for (auto& item : FCustomControls) {
        TWinControl* control = item->control;
        if (!control) continue;
        // Only controls still inside the scroll box are moved back. One that has been given
        // another parent meanwhile stays there and is merely no longer watched.
        if (FForm && FForm->ScrollBox && control->GetParent() == FForm->ScrollBox) {
            // Hidden during the move, so it is not seen in the old parent at its form position.
            // The old visibility comes back last.
            control->SetVisible(false);
            control->SetParent(item->OldParent);
            control->SetBounds(item->Left, item->Top, item->Width, item->Height);
            // A control that came from a grid serves as a cell editor there, so outside the
            // designer it loses its 3D look and border again and gets its former button effects
            // back.
            if (!designing && kxIsClass(item->OldParent, u"TkxDBGrid")) {
                control->SetCtl3D(false);
                kxSetBorder(control, false);
                if (TkxButtonEffects* effects = TkxButtonEffects::Get(control)) {
                    effects->SetTransparent(item->ButtonTransparent);
                    effects->SetFlat(item->ButtonFlat);
                }
            }
            control->SetVisible(item->OldVisible);
        }
        control->RemoveFreeNotification(this);
    }
    FCustomControls.clear();
}

// ---- keys

Boolean TkxRecordViewDialog::WantsReturns(TWinControl* Control) {
    if (GetPropInfo(Control, u"WantReturns")) return GetOrdProp(Control, u"WantReturns") != 0;
    if (auto* memo = dynamic_cast<TCustomMemo*>(Control)) return memo->GetWantReturns();
    if (auto* memo = dynamic_cast<TkxDBEditMemo*>(Control)) return memo->GetWantReturns();
    return false;
}

Boolean TkxRecordViewDialog::WantsTabs(TWinControl* Control) {
    return GetPropInfo(Control, u"WantTabs") && GetOrdProp(Control, u"WantTabs") != 0;
}

// Key is set to 0 for each key handled here, which keeps it from the focused control. Combinations
// with Alt are left alone.
void TkxRecordViewDialog::FormKeyDown(Word& Key, TShiftState Shift) {
    if (!FForm || Shift.Contains(ssAlt)) return;
    // Ctrl+Enter accepts a modal form from any control, even a memo that takes plain Enter.
    // FCloseAction is not changed, so it is the mrOk result that FormCloseQuery goes by. With
    // rvoEnterToTab set, this key falls through to the navigation below.
    if (Key == VK_RETURN && Shift.Contains(ssCtrl) && FOptions.Contains(rvoModalForm) &&
        !FOptions.Contains(rvoEnterToTab)) {
        FForm->SetModalResult(mrOk);
        Key = 0;
        return;
    }
    TWinControl* active = FForm->GetActiveControl();
    if (!active) return;
    if (Key == VK_ESCAPE) {
        // A control with typing not yet written keeps the Escape (it takes
        // the typing back); otherwise Escape cancels the form.
        if (IsControlModified(active)) return;
        Key = 0;
        FCloseAction = rvcCancel;
        FForm->SetModalResult(mrCancel);
        return;
    }
    if ((Key == VK_RETURN && FOptions.Contains(rvoEnterToTab) && !WantsReturns(active)) ||
        (Key == VK_TAB && !WantsTabs(active))) {
        Key = 0;
        if (FForm->HandleAllocated())
            PostMessage(FForm->GetHandle(), WM_NEXTDLGCTL, Shift.Contains(ssShift) ? 1 : 0, 0);
    }
}

// ---- showing, resizing, closing

void TkxRecordViewDialog::FormShow(TObject*) {
    if (!FForm) return;
    // Places the labels again from the controls' heights at the moment of showing, by the same
    // formula as DoOnAfterCreateControl, since a height may have changed after the layout. An
    // entry with no label is skipped.
    if (FOptions.Contains(rvoLabelsBeneathControl) && FStyle == rvsHorizontal) {
        for (Integer i = 0; i < FLabelList->GetCount() && i < FControlList->GetCount(); ++i) {
            auto* label = static_cast<TLabel*>(FLabelList->GetItems(i));
            auto* control = static_cast<TControl*>(FControlList->GetItems(i));
            if (label && control)
                label->SetTop(control->GetTop() + control->GetHeight() +
                              FEditSpacing->GetHorizontalView()->GetBetweenLabelEdit() - 1);
        }
    }
    // The application-wide hook runs before the dialog's own OnInitDialog, so the handler of the
    // single dialog has the last word.
    if (kxInternational && kxInternational->OnInitVelmoraDialog) kxInternational->OnInitVelmoraDialog(this, FForm);
    DoInitDialog();
    if (Screen) Screen->SetCursor(crDefault);
}

void TkxRecordViewDialog::FormResize(TObject*) {
    if (!FForm) return;
    const Integer formWidth = FForm->GetWidth();
    // Gives every control in the list the same width, up to the right margin. With a form width of
    // 400, a start offset of 100, a fixed part of 20 and a right offset of 10, each becomes 270
    // wide. A form lower than FormHeight also gives up the width of a scroll thumb.
    if (FOptions.Contains(rvoConsistentEditWidth) && FStyle == rvsVertical) {
        Integer w = formWidth - EditStartOffset - FixedEditWidthConst - FMargin->GetRightOffset();
        if (FForm->GetHeight() < FormHeight) w -= GetSystemMetrics(SM_CXHTHUMB);
        for (Integer i = 0; i < FControlList->GetCount(); ++i)
            static_cast<TControl*>(FControlList->GetItems(i))->SetWidth(w);
    }
    if (FOKButton && FCancelButton) {
        const Integer s = Scaled(13);
        const Integer okWidth = FOKButton->GetWidth();
        // The buttons normally sit at the right; when the form is too narrow for both, they start
        // from the left edge instead. With button widths of 75 and a gap of 13, a form of 334 puts
        // OK at 334 - 2 * 88 - 10 = 148 and Cancel at 236. A form of 180 has 170 < 181, so they go
        // to 5 and 93.
        if (formWidth - 10 < 2 * s + okWidth + FCancelButton->GetWidth() + 5) {
            FOKButton->SetLeft(5);
            FCancelButton->SetLeft(s + okWidth + 5);
        } else {
            FOKButton->SetLeft(formWidth - 2 * (s + okWidth) - 10);
            FCancelButton->SetLeft(formWidth - s - okWidth - 10);
        }
    }
    if (FForm->Navigator && FForm->NavigatorPanel) FForm->Navigator->SetWidth(FForm->NavigatorPanel->GetWidth() - 10);
    if (OnResizeDialog) OnResizeDialog(FForm);
}

// Settles whether the form may close and with which modal result, which FormClose then acts on.
// The order matters: an explicit OK wins, then a close that counts as OK, then a cancel with
// nothing to lose, and only then is anyone asked.
void TkxRecordViewDialog::FormCloseQuery(TObject*, bool& CanClose) {
    if (!FForm) return;
    if (FCloseAction == rvcOK) {
        FForm->SetModalResult(mrOk);
        CanClose = true;
        return;
    }
    // Closing from the window's own menu counts as OK unless rvoCloseIsCancel is set.
    if (FCloseAction == rvcControlMenuClose && !FOptions.Contains(rvoCloseIsCancel)) FForm->SetModalResult(mrOk);
    if (FForm->GetModalResult() == mrOk) {
        CanClose = true;
        return;
    }
    TDataSet* dataSet = GetPrimaryDataSet();
    const Boolean browsing = !dataSet || dataSet->GetState() == dsBrowse;
    // Cancels without asking when confirmation is off or nothing would be lost. With
    // rvokAutoCancelRec, untouched controls are not enough: a dataset in edit or insert state
    // would have its record cancelled, so the user is asked then too. No dataset counts as
    // browsing.
    if ((!IsModified() && (!FOKCancelOptions.Contains(rvokAutoCancelRec) || browsing)) ||
        !FOptions.Contains(rvoConfirmCancel)) {
        FForm->SetModalResult(mrCancel);
        return;
    }
    // A handler replaces the built-in question completely and decides through CanClose; the modal
    // result stays as it was.
    if (OnCancelWarning) {
        Boolean can = CanClose;
        DoCancelWarning(FForm, can);
        CanClose = can;
        return;
    }
    const Integer answer = MessageDlg(kxInternational->GetUserMessages()->GetRecordViewExitWarning(), mtConfirmation,
                                      mbYesNoCancel, 0);
    // Yes keeps the changes and closes as OK, No drops them and closes as cancel. Any other
    // answer, including shutting the message box, leaves the form open.
    if (answer == mrYes)
        FForm->SetModalResult(mrOk);
    else if (answer == mrNo)
        FForm->SetModalResult(mrCancel);
    else
        CanClose = false;
}

void TkxRecordViewDialog::FormClose(TObject*, TCloseAction& Action) {
    if (!FForm) return;
    try {
        DoCloseDialog();
    } catch (...) {
        // An exception from OnCloseDialog goes no further and keeps the form open. As this comes
        // before any posting or cancelling, the record and the borrowed controls are still
        // untouched.
        Action = caNone;
        return;
    }
    TDataSet* dataSet = GetPrimaryDataSet();
    // A cancel drops the record's pending edits, but only with rvokAutoCancelRec. Without it, a
    // cancelled form takes the other branch, where the typing is still written to the field and
    // the dataset stays in its edit state.
    if (FForm->GetModalResult() == mrCancel && FOKCancelOptions.Contains(rvokAutoCancelRec)) {
        if (dataSet) dataSet->Cancel();
    } else {
        // Closing does not move the focus, so the active control is told that it is being left and
        // can write its typing to the field. This has to precede the posting below, or the last
        // entry would be missing from the record.
        if (TWinControl* active = FForm->GetActiveControl()) active->Perform(CM_EXIT, 0, 0);
        if (FForm->GetModalResult() == mrOk && FOKCancelOptions.Contains(rvokAutoPostRec) && dataSet)
            dataSet->CheckBrowseMode();
    }
    FForm->SetMenu(nullptr);
    // Must come before the form is freed, since the borrowed controls are its children until then.
    // For a modal form the rest of the cleaning up follows in ClearRun, after ShowModal returns.
    GiveBackCustomControls();
    if (!FOptions.Contains(rvoModalForm)) {
        // A modeless form frees itself; the dialog forgets it.
        SetNavParent(FNavigatorOldParent, false);
        TkxRecordViewForm* form = FForm;
        form->RemoveFreeNotification(this);
        form->DlgComponent = nullptr;
        FForm = nullptr;
        FControlList->Clear();
        FLabelList->Clear();
        FCurrentLabel = nullptr;
        FOKButton = nullptr;
        FCancelButton = nullptr;
        Action = caFree;
    }
}

// Found by class name: the navigator's record-view button makes one by this
// name.
VELMORA_INITIALIZATION(kxrcdvw, 9101) { RegisterClasses({TkxRecordViewDialog::StaticClass()}); }

} // namespace velmora
