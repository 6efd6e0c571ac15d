/*
 * Runs a modal text editor over a data field or over a component's own line list. kxEditMemoField
 * copies the text, font, title and size from the component into a new form, shows it, and after an
 * OK copies the text back. Values that must wait for the window to be shown are parked in the
 * form's private members and applied once by FormShow, which also lays out the buttons and calls
 * the application's hooks. The component's Form member points at the window only from FormShow
 * until the modal loop has ended, so the init and close events can reach it.
 */
#include "edits/kxmemo.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/memo.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/drawtools.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

namespace velmora {

namespace {

// Without a Screen object the answer is 96, the value at which the code below takes its unscaled
// branches.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// The bound field of the component, or null when it has no data source
// with a dataset, or no field name. A name the dataset lacks raises.
TField* BoundField(TkxMemoDialog* Component) {
    TDataSource* source = Component->GetDataSource();
    if (!source || !source->GetDataSet() || Component->GetDataField().empty()) return nullptr;
    return source->GetDataSet()->FieldByName(Component->GetDataField());
}

} // namespace

// ---------------------------------------------------------------- the form

TkxMemoDlg::TkxMemoDlg(TComponent* AOwner) : TForm(AOwner), TempMemoFont(std::make_unique<TFont>()) {
    // This caption and the two user button captions are placeholders; kxEditMemoField and FormShow
    // replace them before the user sees the window.
    SetCaption(u"Dialog");
    SetClientWidth(681);
    SetClientHeight(444);
    SetColor(clBtnFace);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-14);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetPosition(poScreenCenter);
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnResize = [this](TObject* Sender) { ResizeControls(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    Memo = new TMemo(this);
    Memo->SetName(u"Memo");
    Memo->SetParent(this);
    Memo->SetBounds(0, 0, 671, 395);
    Memo->SetScrollBars(ssVertical);
    Memo->SetWantTabs(true);
    Memo->GetLines()->SetTextStr(u"Memo");
    Memo->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { MemoKeyDown(Sender, Key, Shift); };

    UserButtonPanel = new TPanel(this);
    UserButtonPanel->SetName(u"UserButtonPanel");
    UserButtonPanel->SetParent(this);
    UserButtonPanel->SetBounds(0, 396, 292, 51);
    UserButtonPanel->SetBevelInner(bvRaised);
    UserButtonPanel->SetBevelOuter(bvLowered);
    UserButtonPanel->SetCaption(u"");
    UserButtonPanel->SetVisible(false);

    UserButton1 = new TButton(this);
    UserButton1->SetName(u"UserButton1");
    UserButton1->SetParent(UserButtonPanel);
    UserButton1->SetBounds(20, 10, 109, 32);
    UserButton1->SetCaption(u"UserButton1");
    UserButton1->SetVisible(false);
    UserButton1->OnClick = [this](TObject* Sender) { UserButton1Click(Sender); };

    UserButton2 = new TButton(this);
    UserButton2->SetName(u"UserButton2");
    UserButton2->SetParent(UserButtonPanel);
    UserButton2->SetBounds(158, 10, 109, 32);
    UserButton2->SetCaption(u"UserButton2");
    UserButton2->SetVisible(false);
    UserButton2->OnClick = [this](TObject* Sender) { UserButton2Click(Sender); };

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(u"PopupMenu1");

    OKBtn = kxCreateCommonButton(this, bkOK);
    OKBtn->SetTabOrder(1);
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = kxCreateCommonButton(this, bkCancel);
    CancelBtn->SetTabOrder(2);
    AfterConstruction();
}

// Places the memo and buttons from the current window size. It runs on each resize and again from
// FormShow once the user panel is visible, because the panel and the read-only state decide where
// OK goes.
void TkxMemoDlg::ResizeControls(TObject*) {
    auto A = [](Integer n) { return kxAdjustPixels(n, 96); };
    const Integer C = GetSystemMetrics(SM_CYCAPTION);
    const Integer F = GetSystemMetrics(SM_CYFIXEDFRAME);
    const Integer SW = GetSystemMetrics(SM_CXSIZEFRAME);
    const Integer SH = GetSystemMetrics(SM_CYSIZEFRAME);
    const Integer ppi = ScreenPPI();
    Memo->SetTop(6);
    Memo->SetLeft(A(6));
    // B is the caption plus two fixed frames, and E adds 53 pixels for the button strip. With a
    // caption of 23 and a frame of 3, B is 29 and E is 82; a window 396 high with a sizing frame
    // of 4 then leaves a memo 396 - 82 - 4 = 310 high.
    const Integer B = C + 2 * F;
    const Integer E = B + 53;
    // From Windows major version 6 on, the sizing frame is subtracted as well; before that, fixed
    // margins are enough. Above 96 ppi the strip is built from the real height of the OK button
    // instead of the fixed 53.
    if (Win32MajorVersion >= 6) {
        Memo->SetWidth(GetWidth() - Memo->GetLeft() - A(14) - SW);
        if (ppi <= 96)
            Memo->SetHeight(GetHeight() - E - SH);
        else
            Memo->SetHeight(GetHeight() - B - A(34) - OKBtn->GetHeight() - SH);
    } else {
        Memo->SetWidth(GetWidth() - 20);
        Memo->SetHeight(GetHeight() - E);
    }
    // The memo starts at 6, so a memo 310 high ends at 316 and the buttons start at 327, 11 pixels
    // below it.
    const Integer buttonTop = ppi <= 96 ? Memo->GetHeight() + 17 : Memo->GetHeight() + A(17);
    OKBtn->SetTop(buttonTop);
    CancelBtn->SetTop(buttonTop);
    if (UserButtonPanel->GetVisible()) UserButtonPanel->SetTop(Memo->GetTop() + Memo->GetHeight() + 2);
    // An editable window shows OK and Cancel at the right: with a memo 640 wide, buttons 75 wide
    // and a margin of 20, OK starts at 450 and Cancel at 545. A read-only window has OK alone, at
    // the right edge if the user panel occupies the left, otherwise around the middle of the memo.
    if (!Memo->GetReadOnly()) {
        OKBtn->SetLeft(Memo->GetWidth() - 2 * (A(20) + OKBtn->GetWidth()));
        CancelBtn->SetLeft(Memo->GetWidth() - A(20) - OKBtn->GetWidth());
        CancelBtn->SetVisible(true);
    } else if (UserButtonPanel->GetVisible()) {
        OKBtn->SetLeft(Memo->GetLeft() + Memo->GetWidth() - OKBtn->GetWidth() - 25);
    } else {
        OKBtn->SetLeft(Memo->GetWidth() / 2 + Memo->GetLeft() - CancelBtn->GetWidth() / 2);
    }
    OKBtn->SetVisible(true);
}

// Marks the coming close as accepted, so that FormCloseQuery does not ask about changed text. It
// sets no modal result itself, which is why MemoKeyDown adds mrOk after calling it.
void TkxMemoDlg::OKBtnClick(TObject*) {
    allowClose = true;
    OKBtnpressed = true;
}

// Asks only when the text was changed and the close did not come through OKBtnClick. Yes gives up
// the changes and ends with mrCancel, so nothing is written back; No keeps the window open.
void TkxMemoDlg::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
    if (Memo->GetModified() && !OKBtnpressed) {
        Integer answer = MessageDlg(kxInternational->GetUserMessages()->GetMemoChangesWarning(), mtConfirmation,
                                    TMsgDlgButtons{mbYes, mbNo}, 0);
        if (answer == mrYes)
            SetModalResult(mrCancel);
        else
            CanClose = false;
    }
    // The mark serves one close attempt only; if it stayed set, a later attempt would drop changes
    // without asking.
    OKBtnpressed = false;
}

// Completes the setup on the first show; init makes later shows return at once. The order matters:
// font and bounds come first, then the user panel that is placed relative to the memo, then the
// hooks, which therefore see the finished layout.
void TkxMemoDlg::FormShow(TObject*) {
    if (init) return;
    init = true;
    // The form has to see characters before the memo does, otherwise the KeyPress override could
    // not swallow them.
    SetKeyPreview(true);
    Memo->GetFont()->Assign(TempMemoFont.get());
    const Integer ppi = ScreenPPI();
    // Above 96 ppi the height is computed from the component's font: a height of -12 at 144 ppi
    // becomes -18. The other font settings stay as copied from TempMemoFont.
    if (ppi > 96 && CallingComponent)
        Memo->GetFont()->SetHeight(MulDiv(CallingComponent->GetFont()->GetHeight(), ppi, 96));
    SetCaption(TempTitle);

    const TRect& r = FRequested;
    // Left and top both zero mean that only a size was asked for, so the position is left to the
    // form's centring. With one of them positive the whole rectangle applies. If neither is
    // positive and one is negative, the window keeps its constructed size and place.
    if (r.Left == 0 && r.Top == 0) {
        SetWidth(r.Right - r.Left);
        SetHeight(r.Bottom - r.Top);
    } else if (r.Left > 0 || r.Top > 0) {
        SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }

    // A user button appears only if it has a caption, and the panel only if at least one does.
    if (!UserButton1->GetCaption().empty() || !UserButton2->GetCaption().empty()) {
        UserButtonPanel->SetTop(Memo->GetTop() + Memo->GetHeight() + 2);
        UserButtonPanel->SetLeft(Memo->GetLeft() - 1);
        UserButtonPanel->SetVisible(true);
        Integer right = 0;
        if (!UserButton1->GetCaption().empty()) {
            UserButton1->SetLeft(10);
            UserButton1->SetVisible(true);
            right = UserButton1->GetLeft() + UserButton1->GetWidth();
        }
        if (!UserButton2->GetCaption().empty()) {
            // With both buttons at their constructed width of 109, the first spans 10 to 119, the
            // second 134 to 243, and the panel becomes 253 wide. The second button alone starts at
            // 15 and gives a panel of 134.
            UserButton2->SetLeft(right > 0 ? right + 15 : 15);
            UserButton2->SetVisible(true);
            right = UserButton2->GetLeft() + UserButton2->GetWidth();
        }
        UserButtonPanel->SetWidth(right + 10);
        // The panel is visible only now, so the layout is repeated to let OK make room for it in a
        // read-only window.
        ResizeControls(this);
    }

    ApplyIntl();
    // The application-wide hook runs before the component's own event, so the component has the
    // last word on the window.
    if (kxInternational && kxInternational->OnInitVelmoraDialog)
        kxInternational->OnInitVelmoraDialog(CallingComponent, this);
    if (CallingComponent) {
        // DoInitDialog hands Form to the event, so it must be set first.
        CallingComponent->Form = this;
        CallingComponent->DoInitDialog();
    }
    // Text set during loading or by the hooks must not count as a user's edit. For the same reason
    // OnChange is attached last; earlier, it could enable OK before anything was typed.
    Memo->SetModified(false);
    Memo->OnChange = [this](TObject* Sender) { MemoChange(Sender); };
}

// Ctrl+Enter and F2 accept whether or not OKBtn is enabled, because the handler is called
// directly. Escape cancels, and FormCloseQuery still asks if the text was changed. Zeroing Key
// keeps the memo from acting on the keystroke too.
void TkxMemoDlg::MemoKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if ((Key == VK_RETURN && Shift.Contains(ssCtrl)) || Key == VK_F2) {
        OKBtnClick(OKBtn);
        SetModalResult(mrOk);
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
    }
}

void TkxMemoDlg::KeyPress(Char& Key) {
    // Escape never reaches the memo; nor does the line feed of the Ctrl+Enter
    // that has just closed the window (it would go back with the text).
    if (Key == Char(VK_ESCAPE) || GetModalResult() != mrNone) {
        Key = 0;
        return;
    }
    TForm::KeyPress(Key);
}

void TkxMemoDlg::UserButton1Click(TObject*) {
    if (CallingComponent && CallingComponent->OnUserButton1Click) CallingComponent->OnUserButton1Click(this, Memo);
}

void TkxMemoDlg::UserButton2Click(TObject*) {
    if (CallingComponent && CallingComponent->OnUserButton2Click) CallingComponent->OnUserButton2Click(this, Memo);
}

// An editable window opens with OK disabled; the first change enables it, and it stays enabled
// even if the text is typed back to what it was.
void TkxMemoDlg::MemoChange(TObject*) { OKBtn->SetEnabled(true); }

// Replaces the bold style set by the constructor when kxInternational exists.
void TkxMemoDlg::ApplyIntl() {
    if (kxInternational) GetFont()->SetStyle(kxInternational->GetDialogFontStyle());
}

// ---------------------------------------------------------------- the editor

Boolean kxEditMemoField(TCustomForm* Form, TkxMemoDialog* Component, Boolean AllowEdit) {
    if (!Component) throw EInvalidOperation(u"The memo editor needs a memo-dialog component");
    // The field is found before the window is made, so that a wrong name
    // raises before anything shows.
    TField* field = BoundField(Component);
    // The form stays alive until this function returns, because the memo is read after the modal
    // loop; the smart pointer also frees it when something throws.
    std::unique_ptr<TkxMemoDlg> dlg(new TkxMemoDlg(Application));
    if (Form && Form->GetFormStyle() == fsStayOnTop) dlg->SetFormStyle(fsStayOnTop);
    dlg->CallingComponent = Component;

    TMemo* memo = dlg->Memo;
    if (field) {
        // Wide memos go through the text property and other blobs through the line list; the
        // write-back at the end makes the same split, so change both together.
        if (field->IsBlob()) {
            if (field->GetDataType() == ftWideMemo) {
                memo->SetText(field->GetAsString());
                memo->SetSelStart(0);
            } else {
                memo->GetLines()->SetTextStr(field->GetAsString());
            }
            // Lowers the local AllowEdit, which later hides Cancel, makes the memo read-only and
            // blocks the write-back.
            if (field->GetReadOnly()) AllowEdit = false;
        } else {
            memo->SetText(field->GetAsString());
        }
    } else {
        memo->GetLines()->Assign(Component->GetLines());
    }

    const TkxMemoAttributes attrs = Component->GetMemoAttributes();
    memo->SetWordWrap(attrs.Contains(mWordWrap));
    dlg->SetBorderStyle(attrs.Contains(mSizeable) ? bsSizeable : bsDialog);
    dlg->TempMemoFont->Assign(Component->GetFont());
    // Works on the copied font, so the component's own font keeps its face and style. Faces other
    // than MS Sans Serif pass unchanged.
    if (ScreenPPI() > 96 && dlg->TempMemoFont->GetName() == u"MS Sans Serif") {
        dlg->TempMemoFont->SetName(u"Segoe UI");
        dlg->TempMemoFont->SetStyle(TFontStyles{});
    }
    dlg->TempTitle = Component->GetCaption();

    // ResizeControls and FormShow read the memo's read-only state to place the buttons, so this
    // must be set before the window is shown.
    if (!AllowEdit) {
        dlg->CancelBtn->SetVisible(false);
        memo->SetReadOnly(true);
    }

    const Integer formPPI = ScreenPPI();
    const Integer left = Component->GetDlgLeft();
    const Integer top = Component->GetDlgTop();
    dlg->FRequested = TRect{left, top, kxAdjustPixels(left + Component->GetDlgWidth(), formPPI),
                            kxAdjustPixels(top + Component->GetDlgHeight(), formPPI)};
    // The constructor asks for screen centring, which would override the requested position.
    if (left > 0 || top > 0) dlg->SetPosition(poDefault);

    // Set even when empty: FormShow shows a user button for any non-empty caption, so the
    // constructor's placeholders would otherwise appear as real buttons.
    dlg->UserButton1->SetCaption(Component->GetUserButton1Caption());
    dlg->UserButton2->SetCaption(Component->GetUserButton2Caption());
    // OK waits for a first change when editing; in a view-only window it stays enabled, being the
    // only button left.
    if (AllowEdit) dlg->OKBtn->SetEnabled(false);

    Boolean result;
    // Form must be cleared on both the normal and the throwing path, or the component would keep a
    // pointer to a destroyed window. The close event runs after Cancel as well, and before the
    // write-back, so a handler can still alter the text that is stored.
    try {
        result = dlg->ShowModal() == mrOk;
        Component->DoCloseDialog();
    } catch (...) {
        Component->Form = nullptr;
        throw;
    }
    Component->Form = nullptr;

    if (AllowEdit && result) {
        if (field) {
            // The dataset must be in edit state before the field accepts a value. The record is
            // not posted here; that is left to the caller or the user.
            field->GetDataSet()->Edit();
            if (!field->IsBlob() || field->GetDataType() == ftWideMemo)
                field->SetAsString(memo->GetText());
            else
                field->SetAsString(memo->GetLines()->GetTextStr());
        } else {
            Component->GetLines()->Assign(memo->GetLines());
        }
    }
    return result;
}

// ---------------------------------------------------------------- the component

VELMORA_PUBLISHED(TkxMemoDialog) {
    using Self = TkxMemoDialog;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont);
    // This default repeats the set that FMemoAttributes starts with; the two must change together.
    r.Property(u"MemoAttributes", &Self::GetMemoAttributes, &Self::SetMemoAttributes)
        .Default(TkxMemoAttributes{mSizeable, mWordWrap});
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"Lines", &Self::GetLines, &Self::SetLines);
    r.Property(u"DlgLeft", &Self::GetDlgLeft, &Self::SetDlgLeft).NoDefault();
    r.Property(u"DlgTop", &Self::GetDlgTop, &Self::SetDlgTop).NoDefault();
    r.Property(u"DlgWidth", &Self::GetDlgWidth, &Self::SetDlgWidth).NoDefault();
    r.Property(u"DlgHeight", &Self::GetDlgHeight, &Self::SetDlgHeight).NoDefault();
    r.Event(u"OnInitDialog", &Self::OnInitDialog);
    r.Event(u"OnCloseDialog", &Self::OnCloseDialog);
    r.Event(u"OnUserButton1Click", &Self::OnUserButton1Click);
    r.Event(u"OnUserButton2Click", &Self::OnUserButton2Click);
    r.Property(u"UserButton1Caption", &Self::GetUserButton1Caption, &Self::SetUserButton1Caption);
    r.Property(u"UserButton2Caption", &Self::GetUserButton2Caption, &Self::SetUserButton2Caption);
}

TkxMemoDialog::TkxMemoDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FDataLink(std::make_unique<TFieldDataLink>()),
      FLines(std::make_unique<TStringList>()) {
    FDataLink->SetControl(this);
}

// Defined here because the header only forward-declares the types held by the smart pointers, and
// destroying them needs the full types.
TkxMemoDialog::~TkxMemoDialog() = default;

void TkxMemoDialog::DoInitDialog() {
    if (OnInitDialog) OnInitDialog(Form);
}

void TkxMemoDialog::DoCloseDialog() {
    if (OnCloseDialog) OnCloseDialog(Form);
}

Boolean TkxMemoDialog::Execute() {
    return kxEditMemoField(Screen ? Screen->GetActiveForm() : nullptr, this, !FMemoAttributes.Contains(mViewOnly));
}

TDataSource* TkxMemoDialog::GetDataSource() const { return FDataLink->GetDataSource(); }

// The source may belong to another owner, so the component asks to be told when it is freed;
// Notification then clears the link.
void TkxMemoDialog::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

String TkxMemoDialog::GetDataField() const { return FDataLink->GetFieldName(); }

void TkxMemoDialog::SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }

// Copies the settings; the caller keeps its font object.
void TkxMemoDialog::SetFont(TFont* Value) { FFont->Assign(Value); }

TStrings* TkxMemoDialog::GetLines() const { return FLines.get(); }

void TkxMemoDialog::SetLines(TStrings* Value) {
    if (Value != FLines.get()) FLines->Assign(Value);
}

void TkxMemoDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) FDataLink->SetDataSource(nullptr);
}

VELMORA_INITIALIZATION(kxmemo, 1110) {
    // The form designer offers the component next to the controls.
    GroupDescendentsWith(TkxMemoDialog::StaticClass(), TControl::StaticClass());
}

} // namespace velmora
