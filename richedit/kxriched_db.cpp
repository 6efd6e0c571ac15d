// TkxDBRichEdit: the rich edit bound to a field. It shows the RTF or plain
// text of memo, wide-memo, BLOB and string fields, starts editing on the
// user's first change, writes the text back when the record is posted, and
// inside a grid paints copies of itself into the cells and hands the grid
// its navigation keys.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/commondialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/list.h"
#include "platform/rtl/streams.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

namespace velmora {

using kxriched_detail::TScopedValue;

namespace {

LRESULT Send(TWinControl* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

// Calls a grid's own key handling as its class would.
struct TGridKeys : TWinControl {
    using TWinControl::KeyDown;
};

// A wide memo is a BLOB field too, so a test of IsBlob alone does not tell it apart. Loading and
// saving need the difference: its value moves as a string, while other BLOBs move as a byte
// stream. A null or non-BLOB field gives false.
Boolean IsWideMemo(TField* Field) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    return blob && blob->GetBlobType() == ftWideMemo;
}

Boolean IsStringField(TField* Field) { return dynamic_cast<TStringField*>(Field) != nullptr; }

// The text a stream holds: its bytes read by their byte-order mark, else as UTF-8.
String StreamText(TBytesStream& Stream) {
    TBytes bytes = Stream.GetBytes();
    // The byte array is cut to the stream's size so that spare room behind the written data is not
    // decoded as text.
    bytes.resize(std::size_t(Stream.GetSize()));
    TEncoding* encoding = nullptr;
    // With a null encoding passed in, the call picks one by the mark and returns the mark's
    // length, which is then left out of the text. Ten bytes that open with the three-byte UTF-8
    // mark decode as seven bytes from offset 3.
    const Integer mark = TEncoding::GetBufferEncoding(bytes, encoding, TEncoding::UTF8());
    return encoding->GetString(bytes, mark, Integer(bytes.size()) - mark);
}

TkxRichEditPopupOptions DefaultPopupOptions() {
    TkxRichEditPopupOptions o;
    // The loop relies on the enumerators from the first to the last being consecutive; an option
    // added between them becomes part of the default unless it is excluded here.
    for (Integer i = rpoPopupEdit; i <= rpoPopupMSWordSpellCheck; ++i)
        if (i != rpoPopupBold && i != rpoPopupItalic && i != rpoPopupUnderline) o.Include(TkxRichEditPopupOption(i));
    return o;
}

TkxRichEditOptions DefaultEditorOptions() {
    TkxRichEditOptions o;
    for (Integer i = reoShowSaveExit; i <= reoShowMainMenuIcons; ++i) o.Include(TkxRichEditOption(i));
    o.Include(reoShowZoomCombo);
    return o;
}

} // namespace

// LoadMemo installs this answer during a load, because protected text would otherwise refuse to be
// replaced by the field's content.
void TRichProtectClass::RichProtectChange(TObject*, Integer, Integer, bool& AllowChange) { AllowChange = true; }

// ---- publishing

VELMORA_PUBLISHED(TkxDBRichEdit) {
    using Self = TkxDBRichEdit;
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Alignment", &Self::GetAlignment, &Self::SetAlignment).Default(taLeftJustify);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"AutoSelect", &Self::GetAutoSelect, &Self::SetAutoSelect).Default(false);
    r.Property(u"AutoURLDetect", &Self::GetAutoURLDetect, &Self::SetAutoURLDetect).Default(false);
    r.Property(u"BiDiMode", &Self::GetBiDiMode, &Self::SetBiDiMode).Stored(&Self::IsBiDiModeStored);
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorderStyle).Default(bsSingle);
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Stored(&Self::IsColorStored);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    // The declared default has to agree with what the constructor sets, here FAutoDisplay = true;
    // MSVersion and OleOptions pair up in the same way. Change both places together, or a stored
    // form and a new control disagree about the value.
    r.Property(u"AutoDisplay", &Self::GetAutoDisplay, &Self::SetAutoDisplay).Default(true);
    r.Property(u"EditorCaption", &Self::GetEditorCaption, &Self::SetEditorCaption);
    r.Property(u"EditorOptions", &Self::GetEditorOptions, &Self::SetEditorOptions).Default(DefaultEditorOptions());
    r.Property(u"EditorPosition", &Self::GetEditorPosition, &Self::SetEditorPosition);
    r.Property(u"EditWidth", &Self::GetEditWidth, &Self::SetEditWidth).Default(rewWindowSize);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsFontStored);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"GutterWidth", &Self::GetGutterWidth, &Self::SetGutterWidth).NoDefault();
    r.Property(u"HideScrollBars", &Self::GetHideScrollBars, &Self::SetHideScrollBars).Default(true);
    r.Property(u"HideSelection", &Self::GetHideSelection, &Self::SetHideSelection).Default(false);
    r.Property(u"HighlightColor", &Self::GetHighlightColor, &Self::SetHighlightColor)
        .Type(TypeInfoColor())
        .Default(clYellow);
    // The text is kept out of the stored form; for a bound control it comes from the field at run
    // time.
    r.Property(u"Lines", &Self::GetLines, &Self::SetLines).Stored(false);
    r.Property(u"MaxLength", &Self::GetMaxLength, &Self::SetMaxLength).Default(0);
    r.Property(u"MeasurementUnits", &Self::GetMeasurementUnits, &Self::SetMeasurementUnits).NoDefault();
    r.Property(u"MSVersion", &Self::GetMSVersion, &Self::SetMSVersion).Default(3);
    r.Property(u"OleOptions", &Self::GetOleOptions, &Self::SetOleOptions)
        .Default(TkxRichEditOleOptions{reoAdjustPopupMenu});
    r.Property(u"ParentBiDiMode", &Self::GetParentBiDiMode, &Self::SetParentBiDiMode).Default(true);
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"PopupOptions", &Self::GetPopupOptions, &Self::SetPopupOptions).Default(DefaultPopupOptions());
    r.Property(u"PrintFooter", &Self::GetPrintFooter, &Self::SetPrintFooter);
    r.Property(u"PrintHeader", &Self::GetPrintHeader, &Self::SetPrintHeader);
    r.Property(u"PrintJobName", &Self::GetPrintJobName, &Self::SetPrintJobName);
    r.Property(u"PrintMargins", &Self::GetPrintMargins, &Self::SetPrintMargins);
    r.Property(u"PrintPageSize", &Self::GetPrintPageSize, &Self::SetPrintPageSize).Default(1);
    r.Property(u"PrintPreviewCaption", &Self::GetPrintPreviewCaption, &Self::SetPrintPreviewCaption);
    r.Property(u"ReadOnly", &Self::GetReadOnly, &Self::SetReadOnly).Default(false);
    r.Property(u"SaveFormat", &Self::GetSaveFormat, &Self::SetSaveFormat).Default(kxrsfRTF);
    r.Property(u"ScrollBars", &Self::GetScrollBars, &Self::SetScrollBars).Stored(&Self::StoreScrollBars);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsShowHintStored);
    r.Property(u"TabOrder", &Self::GetTabOrder, &Self::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    r.Property(u"Title", &Self::GetTitle, &Self::SetTitle);
    r.Property(u"UserSpeedButton1", &Self::GetUserSpeedButton1, &Self::SetUserSpeedButton1);
    r.Property(u"UserSpeedButton2", &Self::GetUserSpeedButton2, &Self::SetUserSpeedButton2);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Property(u"WantNavigationKeys", &Self::GetWantNavigationKeys, &Self::SetWantNavigationKeys).Default(false);
    r.Property(u"WantReturns", &Self::GetWantReturns, &Self::SetWantReturns).Default(true);
    r.Property(u"WantTabs", &Self::GetWantTabs, &Self::SetWantTabs).Default(false);
    r.Property(u"WordWrap", &Self::GetWordWrap, &Self::SetWordWrap).Default(true);
    r.Property(u"ZoomFactor", &Self::GetZoomFactor, &Self::SetZoomFactor).Stored(&Self::StoreZoomFactor);
    controlpublish::WindowedLook(r);
    PublishEditEvents(r);
    r.Event(u"OnSelectionChange", &Self::OnSelectionChange);
    r.Event(u"OnResizeRequest", &Self::OnResizeRequest);
    r.Event(u"OnProtectChange", &Self::OnProtectChange);
    r.Event(u"OnURLOpen", &Self::OnURLOpen);
    r.Event(u"OnInitDialog", &Self::OnInitDialog);
    r.Event(u"OnCloseDialog", &Self::OnCloseDialog);
    r.Event(u"OnCreateDialog", &Self::OnCreateDialog);
    r.Event(u"OnMenuLoadClick", &Self::OnMenuLoadClick);
    r.Event(u"OnMenuPrintClick", &Self::OnMenuPrintClick);
    r.Event(u"OnMenuSaveAsClick", &Self::OnMenuSaveAsClick);
    r.Event(u"OnMenuSaveAndExitClick", &Self::OnMenuSaveAndExitClick);
    r.Event(u"OnSpellCheck", &Self::OnSpellCheck);
    r.Event(u"OnPrintHeader", &Self::OnPrintHeader);
    r.Event(u"OnPrintFooter", &Self::OnPrintFooter);
}

VELMORA_MESSAGES(TkxDBRichEdit) {
    m.On(CM_ENTER, &TkxDBRichEdit::CMEnter);
    m.On(CM_EXIT, &TkxDBRichEdit::CMExit);
    m.On(WM_CUT, &TkxDBRichEdit::WMCut);
    m.On(WM_PASTE, &TkxDBRichEdit::WMPaste);
    m.On(WM_LBUTTONDBLCLK, &TkxDBRichEdit::WMLButtonDblClk);
    m.On(WM_PAINT, &TkxDBRichEdit::WMPaint);
    m.On(CM_GETDATALINK, &TkxDBRichEdit::CMGetDataLink);
}

// ---- construction

TkxDBRichEdit::TkxDBRichEdit(TComponent* AOwner)
    : TkxCustomRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    SetMSVersion(3);
    // Tells a host such as a grid that the control can be drawn as copies; WMPaint answers such a
    // request through PaintCopy when csPaintCopy is set.
    FControlStyle.Include(csReplicatable);
    FNumberingStyle = PFNS_PERIOD;
    FAutoDisplay = true;
    FDataLink->SetControl(this);
    // The three handlers capture this, so they must not outlive the control; the destructor clears
    // them before it touches anything else in the link.
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    FRichEditCopyMethod = recmByMemory;
    SetOleOptions(TkxRichEditOleOptions{reoAdjustPopupMenu});
    SetGutterWidth(3);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetSize(9);
    SetParentFont(true);
    // The array has fifteen slots, 0 to 14. Slots 5, 8 and 9 start as the integer 0 and the others
    // as false, so the variant type of a slot is fixed from the start.
    Patch = VarArrayCreate({0, 14}, varVariant);
    for (Integer i = 0; i <= 14; ++i)
        Patch.PutElement({i}, (i == 5 || i == 8 || i == 9) ? Variant(Integer(0)) : Variant(false));
}

TkxDBRichEdit::~TkxDBRichEdit() {
    // Handlers go first: detaching the data source below can notify the link, and a handler would
    // then run on a control that is half destroyed. The window goes last, when GetField already
    // answers null, so messages sent during its destruction find no field.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->SetControl(nullptr);
    FDataLink->SetDataSource(nullptr);
    FDataLink.reset();
    if (HandleAllocated()) DestroyHandle();
}

// ---- binding

TDataSource* TkxDBRichEdit::GetDataSource() const { return FDataLink->GetDataSource(); }

void TkxDBRichEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Asks for a notice when the source is freed; Notification then sets the link's source to
    // null, so no dangling pointer stays behind.
    if (Value) Value->FreeNotification(this);
}

const String& TkxDBRichEdit::GetDataField() const { return FDataLink->GetFieldName(); }

void TkxDBRichEdit::SetDataField(const String& Value) {
    // A newly bound control starts locked. EditingChange lifts the lock once the data set is in an
    // edit state and the value has been loaded.
    if (!Value.empty() && Value != GetDataField()) TCustomEdit::SetReadOnly(true);
    if (!Value.empty()) {
        BoundMode = true;
    } else {
        TCustomEdit::SetReadOnly(GetReadOnly());
        BoundMode = false;
    }
    FDataLink->SetFieldName(Value);
}

TField* TkxDBRichEdit::GetField() { return FDataLink ? FDataLink->GetField() : nullptr; }

Boolean TkxDBRichEdit::isBlob() {
    TField* f = GetField();
    return f && f->IsBlob();
}

Boolean TkxDBRichEdit::GetReadOnly() {
    // For a bound control the inherited flag mirrors the editing state set by EditingChange, not
    // the user's ReadOnly setting, so it is consulted only when there is neither a field nor a
    // field name. A name whose data set is closed yields no field and reports false, unless the
    // link itself is read-only.
    if (!GetField() && GetDataField().empty()) return TCustomEdit::GetReadOnly();
    if (FDataLink->GetReadOnly()) return true;
    TDataSet* dataSet = FDataLink->GetDataSet();
    if (FComponentState.Contains(csDesigning) || !GetField() || !dataSet) return false;
    return dataSet->GetCanModify() ? GetField()->GetReadOnly() : true;
}

void TkxDBRichEdit::SetReadOnly(Boolean Value) {
    // With a field present the inherited flag is left to EditingChange, and the link alone records
    // the setting. Without one the control must obey at once, so both are set.
    if (!GetField()) TCustomEdit::SetReadOnly(Value);
    FDataLink->SetReadOnly(Value);
}

void TkxDBRichEdit::SetAutoDisplay(Boolean Value) {
    FAutoDisplay = Value;
    // Turning the option on replaces a waiting placeholder with the content. Turning it off leaves
    // what is shown until the next DataChange.
    if (Value && GetField() && !FMemoLoaded) LoadMemo();
}

void TkxDBRichEdit::SetController(TkxController* Value) {
    if (Value == FController) return;
    kxUpdateController(FController, Value, this);
    // A controller lends its frame settings by copy, and an existing window is rebuilt to take
    // them up. Removing the controller leaves the frame as it was last set.
    if (FController) {
        GetFrame()->Assign(FController->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

void TkxDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomRichEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is tested first because GetDataSource goes through it, and the link may already be
    // gone while the control is being destroyed.
    if (FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
    if (AComponent == FController) FController = nullptr;
}

// The result is the link's bare address. The control keeps ownership, so a receiver must not
// delete it or hold it beyond the control's life.
void TkxDBRichEdit::CMGetDataLink(TMessage& Message) { Message.Result = LRESULT(FDataLink.get()); }

Boolean TkxDBRichEdit::ExecuteAction(TBasicAction* Action) {
    // The link gets the action only when the editor itself has not handled it, so an action is not
    // carried out twice.
    return TkxCustomRichEdit::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

Boolean TkxDBRichEdit::UpdateAction(TBasicAction* Action) {
    return TkxCustomRichEdit::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

// ---- showing the field

void TkxDBRichEdit::StreamString(const String& Text) {
    // While SkipChange is set, Change does not take the new text for a user's edit; without it,
    // showing a record would put the data set into edit mode.
    TScopedValue<Boolean> skip(SkipChange, true);
    TBytesStream stream;
    const TBytes bytes = TEncoding::UTF8()->GetBytes(Text);
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    // Writing leaves the position at the end, from where the load would read nothing.
    stream.SetPosition(0);
    if (bytes.empty()) ILines()->Clear();
    else GetLines()->LoadFromStream(&stream);
}

// Runs when the link reports a new record or value. BLOB fields go through LoadMemo, or show a
// placeholder; string fields are streamed in so that RTF is rendered; other fields show formatted
// text. FMemoLoaded records whether the control holds the real value, and editing and saving
// depend on it.
void TkxDBRichEdit::DataChange(TObject*) {
    TField* field = GetField();
    if (!field) {
        TScopedValue<Boolean> skip(SkipChange, true);
        SetText(FComponentState.Contains(csDesigning) ? GetName() : String());
        FMemoLoaded = false;
        return;
    }
    if (field->IsBlob()) {
        // With AutoDisplay off, a BLOB shows its name in brackets, "(Notes)" for a field displayed
        // as Notes. A memo the user has loaded and is editing falls through to the branches below
        // and keeps its content.
        if (!FAutoDisplay && (!FDataLink->GetEditing() || !FMemoLoaded)) {
            FMemoLoaded = false;
            TScopedValue<Boolean> skip(SkipChange, true);
            SetText(u"(" + field->GetDisplayName() + u")");
        } else if (!FDataSave.empty()) {
            // editing is starting: only content changed meanwhile is read again
            if (FDataSave != field->GetAsString()) {
                // A hidden control just drops the flag and puts off the read; WMPaint loads the
                // content when the control is painted with AutoDisplay on.
                FMemoLoaded = false;
                if (GetVisible()) LoadMemo();
            }
        } else {
            FMemoLoaded = false;
            if (GetVisible()) LoadMemo();
        }
        return;
    }
    FMemoLoaded = false;
    if (IsStringField(field)) {
        StreamString(field->GetAsString());
    } else {
        TScopedValue<Boolean> skip(SkipChange, true);
        // A focused, modifiable field shows its editing form, any other its display form: a number
        // might read 1234.5 while edited and 1,234.50 otherwise. CMEnter and CMExit set FFocused
        // before they reset the link so that this choice comes out right.
        SetText(FFocused && FDataLink->GetCanModify() ? field->GetEditText() : field->GetDisplayText());
    }
    // From here on EditingChange may unlock the control and Change may start an edit.
    FMemoLoaded = true;
}

void TkxDBRichEdit::LoadMemo() {
    TField* field = GetField();
    // Fields that are not BLOBs are filled by DataChange and return here at once, as does content
    // that is already loaded, so callers may call without checking.
    if (!field || FMemoLoaded || !field->IsBlob()) return;
    TScopedValue<Boolean> skip(SkipChange, true);
    const TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    TRichProtectClass protect;
    TRichEditProtectChange oldProtect = std::move(OnProtectChange);
    OnProtectChange = [&protect](TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange) {
        protect.RichProtectChange(Sender, StartPos, EndPos, AllowChange);
    };
    // Set before the content is read, so a paint that arrives during the load finds the flag set
    // and does not start a second load.
    FMemoLoaded = true;
    auto restore = [&] {
        OnProtectChange = std::move(oldProtect);
        if (Screen) Screen->SetCursor(cursor);
    };
    try {
        if (IsWideMemo(field)) {
            // as text into a plain-text control, as RTF into a rich one
            StreamString(field->GetAsString());
        } else {
            CopyRichEditFromBlob(field);
        }
        OnProtectChange = std::move(oldProtect);
        // A paint copy is drawn once and not typed into, so it needs no starting format.
        if (!GetControlState().Contains(csPaintCopy) && field->GetAsString().empty()) {
            // an empty field starts with a plain paragraph in the control's font
            GetParagraph()->SetNumbering(nsNone);
            GetParagraph()->SetAlignment(taLeftJustify);
            GetDefAttributes()->SetColor(GetFont()->GetColor());
            GetDefAttributes()->SetName(GetFont()->GetName());
            GetSelAttributes()->SetColor(GetFont()->GetColor());
            GetSelAttributes()->SetName(GetFont()->GetName());
        }
    } catch (EOutOfResources& e) {
        OnProtectChange = std::move(oldProtect);
        // A shortage of resources is shown in the control as bracketed text instead of being
        // raised, so moving through records goes on.
        SetText(u"(" + e.Message() + u")");
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // The read-only state depends on FMemoLoaded, which has just changed, so it is worked out
    // again here.
    EditingChange(this);
    // Filling the control can mark it as modified. The mark is cleared so that UpdateField does
    // not write the text back just because it was shown.
    SetModified(false);
}

void TkxDBRichEdit::LoadBlobStart(TField* Field, Integer NumPackets) {
    if (!Field || !Field->GetDataSet()) throw EInvalidOperation(u"The rich edit has no BLOB field to load");
    TScopedValue<Boolean> skip(SkipChange, true);
    std::unique_ptr<TStream> blob(Field->GetDataSet()->CreateBlobStream(Field, bmRead));
    if (!blob) throw EInvalidOperation(u"The field's BLOB cannot be read");
    if (GetPlainText()) {
        LoadPacketsFromStream(blob.get(), false, NumPackets);
    } else {
        // The rich control takes the BLOB in two passes. It first reads the packets in plain-text
        // mode and saves the lines to memory, then returns to rich mode, clears itself and loads
        // that buffer. On failure the handler switches plain-text mode off again before passing
        // the exception on.
        SetPlainText(true);
        TMemoryStream plain;
        try {
            LoadPacketsFromStream(blob.get(), false, NumPackets);
            ILines()->SaveToStream(&plain);
        } catch (...) {
            SetPlainText(false);
            throw;
        }
        SetPlainText(false);
        ILines()->Clear();
        plain.SetPosition(0);
        LoadPacketsFromStream(&plain, true, NumPackets);
    }
    // The field still counts as not loaded: UpdateField will write nothing from this content, and
    // with AutoDisplay on the next WMPaint calls LoadMemo.
    FMemoLoaded = false;
}

// ---- editing

void TkxDBRichEdit::BeginEditing() {
    TField* field = GetField();
    if (!field) return;
    if (!FDataLink->GetEditing()) {
        try {
            // Starting the edit makes the link call DataChange. With the old content at hand,
            // DataChange sees that a BLOB is unchanged and skips the reload, which would disturb
            // the caret and selection. An empty value cannot serve as this marker and takes the
            // normal reload.
            if (field->IsBlob()) FDataSave = field->GetAsString();
            TDataSource* source = FDataLink->GetDataSource();
            TDataSet* dataSet = FDataLink->GetDataSet();
            // An edit starts only from browse state and only if the source allows automatic
            // editing; otherwise nothing happens here and the control stays locked.
            if (source && dataSet && dataSet->GetState() == dsBrowse && source->GetAutoEdit()) FDataLink->Edit();
        } catch (...) {
            FDataSave.clear();
            throw;
        }
        // Cleared on success and on failure alike. A leftover would make DataChange compare a
        // later record with this one instead of simply loading it.
        FDataSave.clear();
    }
    // Inside a grid the link is marked as modified at once, before any text has changed; elsewhere
    // Change does it after the edit.
    if (IsInGrid(this) && !GetReadOnly() && FDataLink->GetEditing()) FDataLink->Modified();
}

void TkxDBRichEdit::EditingChange(TObject*) {
    // Both conditions count: a data set in edit mode must not open a placeholder such as "(Notes)"
    // to typing. An unbound control keeps its own flag.
    if (GetField()) TCustomEdit::SetReadOnly(!(FDataLink->GetEditing() && FMemoLoaded));
}

void TkxDBRichEdit::UpdateData(TObject*) { UpdateField(); }

void TkxDBRichEdit::UpdateField() {
    TField* field = GetField();
    // Text the user has not touched, and placeholders, are not written; posting a record whose
    // memo was not loaded leaves that memo as it was.
    if (!field || !GetModified() || !FMemoLoaded) return;
    if (field->IsBlob() && !IsWideMemo(field)) {
        auto* blob = static_cast<TBlobField*>(field);
        TMemoryStream stream;
        ILines()->SaveToStream(&stream);
        stream.SetPosition(0);
        blob->LoadFromStream(&stream);
        return;
    }
    if (IsWideMemo(field)) {
        if (GetPlainText()) {
            field->SetAsString(GetLines()->GetTextStr());
            return;
        }
        TBytesStream stream;
        // StreamText tells UTF-16 from UTF-8 by the byte-order mark alone, so this round trip
        // depends on the mark being in the stream.
        if (GetSaveFormat() == kxrsfPlainTextUnicode) ILines()->SaveToStream(&stream, TEncoding::Unicode());
        else ILines()->SaveToStream(&stream);
        field->SetAsString(StreamText(stream));
        return;
    }
    if (IsStringField(field)) {
        TBytesStream stream;
        ILines()->SaveToStream(&stream);
        // For a rich control this text includes the RTF codes, and the limit below applies to them
        // as well: a two-letter word can exceed a field of 20 characters. A field size of 0 skips
        // the check.
        const String text = StreamText(stream);
        // A cut RTF text is no RTF: a text longer than the field is refused
        // and the field keeps its value.
        if (field->GetSize() > 0 && Integer(text.size()) > field->GetSize())
            throw EDatabaseError(u"The text of " + field->GetDisplayName() + u" is " + IntToStr(Integer(text.size())) +
                                 u" characters long; the field holds " + IntToStr(field->GetSize()));
        // the platform's strings are wide: one write serves both kinds
        field->SetAsString(text);
        return;
    }
    // Numbers, dates and the like get the bare text without RTF codes, and the field converts it.
    field->SetAsString(GetText());
}

void TkxDBRichEdit::Change() {
    if (FComponentState.Contains(csDestroying)) return;
    // Starting an edit runs data set events, and these may free the control; the guard is checked
    // before members are used again.
    TControlGuard alive(this);
    if (isTransparentEffective() && !Focused()) GetFrame()->RefreshTransparentText(false, true, false, false);
    // An edit starts only for changes the user could have made: not while content is being loaded
    // (SkipChange), not while the control moves to a new parent, and not on a placeholder or
    // read-only field.
    if (GetField() && FMemoLoaded && !SkipChange && !InParentChanging && !GetReadOnly()) {
        BeginEditing();
        if (!alive) return;
        FDataLink->Modified();
    }
    TkxCustomRichEdit::Change();
}

void TkxDBRichEdit::KeyPress(Char& Key) {
    TControlGuard alive(this);
    if (Key == Char(VK_TAB) && !GetWantTabs()) {
        Key = 0;
        return;
    }
    TkxCustomRichEdit::KeyPress(Key);
    if (!alive || Key == 0) return;
    TField* field = GetField();
    if (!field) return;
    // A placeholder accepts no typing. Enter loads the content, and each other key is swallowed,
    // so the bracketed name cannot be edited.
    if (!FMemoLoaded) {
        if (Key == Char(VK_RETURN)) LoadMemo();
        Key = 0;
        return;
    }
    // Control characters below the space are exempt, since the switch below handles them. A letter
    // typed into an integer field beeps and is dropped before any edit starts.
    if (Key >= u' ' && !field->IsValidChar(Key)) {
        MessageBeep(MB_OK);
        Key = 0;
        return;
    }
    switch (Key) {
    case Char(VK_BACK):
    case Char(VK_TAB):
    case Char(10):
    case Char(VK_RETURN):
    case Char(22): // Ctrl+V
    case Char(24): // Ctrl+X
        BeginEditing();
        return;
    // Resetting the link has the field's value shown again and drops what was typed. It does not
    // cancel the record's edit.
    case Char(VK_ESCAPE): FDataLink->Reset(); return;
    default:
        // Every printable character starts editing, beyond Latin-1 too.
        if (Key >= u' ') BeginEditing();
        return;
    }
}

void TkxDBRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    if (TWinControl* grid = GetParent(); grid && kxIsClass(grid, u"TCustomGrid")) {
        Boolean toGrid = false;
        switch (Key) {
        // Escape reaches the grid only when nothing has been typed; otherwise it stays here, and
        // KeyPress drops the changed text first.
        case VK_ESCAPE: toGrid = !GetModified(); break;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: toGrid = !GetWantNavigationKeys() && !Shift.Contains(ssAlt); break;
        // These two depend on Ctrl alone, whatever WantNavigationKeys says; plain Home and End
        // move within the line of text.
        case VK_HOME:
        case VK_END: toGrid = Shift.Contains(ssCtrl); break;
        default: break;
        }
        if (toGrid) {
            if (grid->GetVisible() && grid->CanFocus()) grid->SetFocus();
            if (!alive) return;
            // The key is passed on only if the grid really took the focus. The call can end this
            // editor's life, so the guard is tested again straight after it.
            if (grid->Focused()) (grid->*(&TGridKeys::KeyDown))(Key, Shift);
            if (!alive) return;
            // The key is used up even if the grid could not take it, so the text caret does not
            // move as well.
            Key = 0;
        }
    }
    TkxCustomRichEdit::KeyDown(Key, Shift);
    if (!alive || Key == 0) return;
    const Boolean ctrl = Shift.Contains(ssCtrl);
    if (Key == VK_F2 && GetPopupOptions().Contains(rpoPopupEdit)) {
        Execute();
        Key = 0;
        return;
    }
    const Boolean pasteKey = (Key == VK_INSERT && Shift.Contains(ssShift)) || (Key == Word('V') && ctrl);
    // When the clipboard holds nothing the control can paste, the key is dropped before
    // BeginEditing, so a useless paste does not put the record into edit mode.
    if (pasteKey && HandleAllocated() && !Send(this, EM_CANPASTE, 0, 0)) {
        Key = 0;
        return;
    }
    if (!GetField() || !FMemoLoaded) return;
    if (Key == VK_DELETE || Key == VK_BACK || pasteKey || (Key == Word('X') && ctrl)) {
        BeginEditing();
    } else if (Key == VK_RETURN) {
        if (GetWantReturns()) {
            BeginEditing();
        } else {
            // Without WantReturns, Enter inserts no line break: the caret goes to the start of the
            // text and the key is consumed.
            Send(this, EM_SETSEL, 0, 0);
            Key = 0;
        }
    }
}

void TkxDBRichEdit::WMCut(TMessage& Message) {
    TControlGuard alive(this);
    // A cut may come from a menu without any key press, so the edit is started here too; the
    // inherited handler would otherwise meet a read-only control.
    BeginEditing();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBRichEdit::WMPaste(TMessage& Message) {
    TControlGuard alive(this);
    BeginEditing();
    if (!alive) return;
    // Each format number is tested for zero first, since a format that is not registered cannot be
    // on the clipboard.
    if ((kxCF_RTFNCR() && IsClipboardFormatAvailable(kxCF_RTFNCR())) ||
        (kxCF_RTFUTF8() && IsClipboardFormatAvailable(kxCF_RTFUTF8()))) {
        // the rich text itself, not the other forms of it
        Send(this, EM_PASTESPECIAL, WPARAM(kxCF_RTF()), 0);
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- focus

void TkxDBRichEdit::CMEnter(TMessage& Message) {
    TControlGuard alive(this);
    FFocused = true;
    // With FFocused already true, the reset makes DataChange show the editing form of the value.
    // BLOBs have no such form, and a reset would only read them again.
    if (GetField() && !isBlob()) FDataLink->Reset();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    TkxEditFrame* frame = GetFrame();
    if (isTransparentEffective()) {
        // The focused control paints its own background; CMExit puts the transparent style back.
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
        SetEditRect();
        Invalidate();
    }
    // LastColor is the colour CMExit saved before it applied the frame's non-focus colour. Until a
    // first exit has saved one, there may be nothing to restore.
    if (frame->GetEnabled() && !IsInGridPaint(this) && !FComponentState.Contains(csDesigning) &&
        !frame->GetTransparent() && LastColor != clNone && frame->GetNonFocusColor() != clNone)
        SetColor(LastColor);
    if (frame->GetEnabled()) {
        Invalidate();
        if (frame->GetTransparent()) kxInvalidateTransparentArea2(this, false, true);
    }
    if (GetAutoSelect()) SelectAll();
}

void TkxDBRichEdit::CMExit(TMessage& Message) {
    TControlGuard alive(this);
    if (GetField()) {
        try {
            // Leaving writes the text to the field through UpdateData. If that fails, for instance
            // because a string is too long, the focus comes back and FFocused stays true, so the
            // user can correct the text.
            FDataLink->UpdateRecord();
        } catch (...) {
            if (alive && CanFocus()) SetFocus();
            throw;
        }
    }
    if (!alive) return;
    // Must precede the reset below, which then makes DataChange show the display form instead of
    // the editing form.
    FFocused = false;
    if (GetField() && !isBlob()) FDataLink->Reset();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    TkxEditFrame* frame = GetFrame();
    if (!frame->GetTransparent() && !IsInGridPaint(this) && frame->GetEnabled() && frame->GetNonFocusColor() != clNone) {
        // The current colour is saved before it is replaced, because CMEnter restores it from
        // here.
        LastColor = GetColor();
        SetColor(frame->GetNonFocusColor());
    }
    if (isTransparentEffective() && HandleAllocated()) {
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
        frame->RefreshTransparentText(false, true, true, false);
    }
    if (frame->GetEnabled()) Invalidate();
}

// ---- window

void TkxDBRichEdit::SetParent(TWinControl* AParent) {
    if (AParent == GetParent()) {
        TkxCustomRichEdit::SetParent(AParent);
        return;
    }
    // A bound control reads its field again in its new place; an unbound
    // one keeps its text.
    const Boolean bound = GetField() != nullptr;
    {
        // Moving to another parent can rebuild the window and refill the text. For a bound control
        // the flag keeps Change from taking that for a user's edit.
        TScopedValue<Boolean> changing(InParentChanging, bound);
        TkxCustomRichEdit::SetParent(AParent);
    }
    if (bound) FMemoLoaded = false;
}

void TkxDBRichEdit::CreateWnd() {
    // Read before the inherited call, so the answer does not depend on what that call leaves in
    // ReloadStream. The field's current value then replaces the restored text.
    const Boolean restoring = UseReloadStream && ReloadStream;
    TkxCustomRichEdit::CreateWnd();
    if (restoring && GetField()) DataChange(this);
}

void TkxDBRichEdit::WMLButtonDblClk(TMessage& Message) {
    // On a placeholder the double click loads the content and goes no further, so it does not also
    // select a word.
    if (GetField() && !FMemoLoaded) {
        LoadMemo();
        return;
    }
    // Without OLE objects on this platform the double click is the platform's.
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- painting

void TkxDBRichEdit::RenderCopy(TkxCustomRichEdit* Rendered, HDC DC) {
    const Integer ppi = ScreenPixelsPerInch;
    TPoint origin = Rendered->GetControlState().Contains(csPaintCopy) || Rendered != this ? TPoint{0, 0} : TPoint{1, 1};
    TFormatRange range;
    range.hdc = DC;
    range.hdcTarget = DC;
    // Output starts at the character in the top left corner, so a scrolled control is drawn from
    // its visible part and not from the beginning.
    range.chrg.cpMin = LONG(Send(Rendered, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&origin)));
    range.chrg.cpMax = -1;
    TRect rect;
    Send(Rendered, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    // Without word wrap the area is 50 pixels wider, so that long lines run on past the edge
    // instead of breaking there; with wrap it is one pixel narrower.
    const Integer right = rect.Right + (Rendered->GetWordWrap() ? -1 : 50);
    const Integer bottom = Rendered->GetClientRect().Bottom + 25;
    // Rich edit formatting works in twips, 1440 to the inch. At 96 pixels per inch a pixel is 15
    // twips, so a right edge of 200 becomes 2985 with word wrap (199 pixels) and 3750 without (250
    // pixels).
    range.rc = TRect{rect.Left * 1440 / ppi, rect.Top * 1440 / ppi, right * 1440 / ppi, bottom * 1440 / ppi};
    range.rcPage = range.rc;
    // A null range makes the control drop its cached formatting. This is done before drawing, as
    // the device context may differ from the last one, and again afterwards to release the cache.
    Send(Rendered, EM_FORMATRANGE, 0, 0);
    Send(Rendered, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
    Send(Rendered, EM_FORMATRANGE, 0, 0);
}

void TkxDBRichEdit::PaintCopy(HDC DC) {
    TField* field = GetField();
    if (!field) {
        RenderCopy(this, DC);
        return;
    }
    // One hidden copy is created on first use and reused for later cells. It is owned by this
    // control and has the application's window as parent, because it needs a window handle to
    // format text. The live control keeps its content and caret while other records are drawn.
    if (!FPaintControl) {
        FPaintControl = new TkxDBRichEdit(this);
        FPaintControl->SetVisible(false);
        FPaintControl->SetParentWindow(Application->GetHandle());
        FPaintControl->HandleNeeded();
        SetWindowLong(FPaintControl->GetHandle(), GWL_EXSTYLE,
                      GetWindowLong(FPaintControl->GetHandle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
    }
    // Layout settings are copied on each paint, since they may have changed since the last cell.
    FPaintControl->SetGutterWidth(GetGutterWidth());
    FPaintControl->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    FPaintControl->SetBorderStyle(GetBorderStyle());
    FPaintControl->SetSaveFormat(GetSaveFormat());
    FPaintControl->SetWordWrap(GetWordWrap());
    FPaintControl->GetFont()->Assign(GetFont());
    const Boolean blob = field->IsBlob();
    if ((blob && !IsWideMemo(field)) || (!blob && !IsStringField(field))) {
        FPaintControl->CopyRichEditFromBlob(field);
    } else if (GetPlainText()) {
        TScopedValue<Boolean> skip(FPaintControl->SkipChange, true);
        FPaintControl->SetText(field->GetAsString());
    } else {
        FPaintControl->StreamString(field->GetAsString());
    }
    // RenderCopy asks the copy for its text rectangle, so the rectangle must be brought up to date
    // after the size, border and gutter are set.
    FPaintControl->SetEditRect();
    RenderCopy(FPaintControl, DC);
}

void TkxDBRichEdit::WMPaint(TMessage& Message) {
    if (GetControlState().Contains(csPaintCopy)) {
        HDC dc = HDC(Message.WParam);
        // A device context passed in the message belongs to the sender; only one obtained here is
        // released.
        const Boolean own = !dc;
        if (own) dc = GetDC(GetHandle());
        PaintCopy(dc);
        if (GetFrame()->IsFrameEffective()) kxDrawEdge(this, GetFrame(), dc, false);
        if (own) ReleaseDC(GetHandle(), dc);
        return;
    }
    TControlGuard alive(this);
    // Without AutoDisplay the content waits for Enter or a double click.
    if (!FMemoLoaded && GetField() && (FAutoDisplay || !isBlob())) {
        const TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
        // A large BLOB can take a while, so the wait cursor is shown; the old cursor returns on
        // success and on failure.
        if (Screen) Screen->SetCursor(crHourGlass);
        try {
            LoadMemo();
        } catch (...) {
            if (Screen) Screen->SetCursor(cursor);
            throw;
        }
        if (Screen) Screen->SetCursor(cursor);
        if (!alive) return;
    }
    // The window is marked as painted even though nothing is drawn; otherwise Windows would keep
    // sending paint messages.
    if (SkipPaint) {
        ::velmora::ValidateRect(GetHandle(), nullptr);
        return;
    }
    {
        TScopedValue<Boolean> noErase(SkipErase, true);
        VELMORA_INHERITED_MESSAGE(Message);
    }
    if (!alive || !HandleAllocated()) return;
    TWinControl* parent = GetParent();
    // Inside a focused data grid the editor marks itself as the current cell: a one-pixel
    // highlight frame, then a focus rectangle one pixel further in. A client area of 0, 0, 100, 20
    // puts the inner one at 1, 1, 99, 19.
    const Boolean highlight = parent && kxIsClass(parent, u"TkxDBGrid") && parent->Focused();
    const Boolean frame = GetFrame()->IsFrameEffective();
    if (!highlight && !frame) return;
    HDC dc = HDC(Message.WParam);
    const Boolean own = !dc;
    if (own) dc = GetDC(GetHandle());
    if (highlight) {
        TRect client = GetClientRect();
        HBRUSH brush = CreateSolidBrush(ColorToRGB(clHighlight));
        FrameRect(dc, &client, brush);
        DeleteObject(brush);
        client = TRect{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1};
        DrawFocusRect(dc, &client);
    }
    if (frame) kxDrawEdge(this, GetFrame(), dc, Focused());
    if (own) ReleaseDC(GetHandle(), dc);
}

} // namespace velmora
