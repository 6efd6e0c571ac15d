// The record views' shared parts: settings objects, the small controls, the
// check-box test, and the choice and making of a field's control. The dialog
// itself is in kxrcdvw_dialog.cpp.
#include "recordview/kxrcdvw.h"

#include "datetime/kxdbdatetimepicker.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controls_messages.h"
#include "platform/controls/memo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "richedit/kxriched.h"

namespace velmora {

// ---------------------------------------------------------------- settings

void TkxRecordViewSettings::Changed() {
    // The owner is known only as a TComponent. If it is null or not a windowed control there is no
    // layout to refresh, so the setters then merely store their value.
    auto* owner = dynamic_cast<TWinControl*>(FOwner);
    if (!owner) return;
    const TComponentState state = owner->GetComponentState();
    // HandleAllocated comes before GetHandle, which would otherwise create the window just by
    // being asked. The message carries the owner's present width and height, so its size stays the
    // same and only its layout runs again.
    if (state.Contains(csDesigning) && !state.Contains(csLoading) && owner->GetShowing() &&
        owner->HandleAllocated())
        SendMessage(owner->GetHandle(), WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(Word(owner->GetWidth()), Word(owner->GetHeight())));
}

VELMORA_PUBLISHED(TkxMargin) {
    using T = TkxMargin;
    // These defaults must equal the member initialisers in the class. A property that equals its
    // default is left out of form files, so a mismatch would make a saved value come back as the
    // initialiser.
    r.Property(u"LeftOffset", &T::GetLeftOffset, &T::SetLeftOffset).Default(5);
    r.Property(u"RightOffset", &T::GetRightOffset, &T::SetRightOffset).Default(5);
    r.Property(u"TopOffset", &T::GetTopOffset, &T::SetTopOffset).Default(5);
    r.Property(u"BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).Default(5);
}

void TkxMargin::Assign(TPersistent* Source) {
    auto* m = dynamic_cast<TkxMargin*>(Source);
    // A null or foreign source fails the cast and is left to the base class.
    if (!m) return TkxRecordViewSettings::Assign(Source);
    // The fields are copied directly, not through the setters, so that Changed runs once for the
    // whole copy and no layout sees half of the new margins.
    FLeftOffset = m->FLeftOffset;
    FRightOffset = m->FRightOffset;
    FTopOffset = m->FTopOffset;
    FBottomOffset = m->FBottomOffset;
    Changed();
}
// The comma runs Changed after the assignment, so a layout it triggers reads the new value. There
// is no range check and no test for an unchanged value, here or in the other offset setters.
void TkxMargin::SetLeftOffset(Integer Value) { FLeftOffset = Value, Changed(); }
void TkxMargin::SetRightOffset(Integer Value) { FRightOffset = Value, Changed(); }
void TkxMargin::SetTopOffset(Integer Value) { FTopOffset = Value, Changed(); }
void TkxMargin::SetBottomOffset(Integer Value) { FBottomOffset = Value, Changed(); }

VELMORA_PUBLISHED(TkxHorzEditSpacing) {
    using T = TkxHorzEditSpacing;
    r.Property(u"BetweenLabelEdit", &T::GetBetweenLabelEdit, &T::SetBetweenLabelEdit).Default(1);
    r.Property(u"BetweenEditsInRow", &T::GetBetweenEditsInRow, &T::SetBetweenEditsInRow).Default(5);
    r.Property(u"BetweenRow", &T::GetBetweenRow, &T::SetBetweenRow).Default(2);
    r.Property(u"LabelIndent", &T::GetLabelIndent, &T::SetLabelIndent).Default(1);
}

void TkxHorzEditSpacing::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TkxHorzEditSpacing*>(Source);
    if (!s) return TkxRecordViewSettings::Assign(Source);
    // As with the margins, a direct copy gives a single layout for all four values.
    FBetweenLabelEdit = s->FBetweenLabelEdit;
    FBetweenEditsInRow = s->FBetweenEditsInRow;
    FBetweenRow = s->FBetweenRow;
    FLabelIndent = s->FLabelIndent;
    Changed();
}
void TkxHorzEditSpacing::SetBetweenLabelEdit(Integer Value) { FBetweenLabelEdit = Value, Changed(); }
void TkxHorzEditSpacing::SetBetweenEditsInRow(Integer Value) { FBetweenEditsInRow = Value, Changed(); }
void TkxHorzEditSpacing::SetBetweenRow(Integer Value) { FBetweenRow = Value, Changed(); }
void TkxHorzEditSpacing::SetLabelIndent(Integer Value) { FLabelIndent = Value, Changed(); }

VELMORA_PUBLISHED(TkxVertEditSpacing) {
    using T = TkxVertEditSpacing;
    // The default is 5 here but 1 in the horizontal spacing; each follows the initialiser of its
    // own class.
    r.Property(u"BetweenLabelEdit", &T::GetBetweenLabelEdit, &T::SetBetweenLabelEdit).Default(5);
    r.Property(u"BetweenRow", &T::GetBetweenRow, &T::SetBetweenRow).Default(2);
}

void TkxVertEditSpacing::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TkxVertEditSpacing*>(Source);
    if (!s) return TkxRecordViewSettings::Assign(Source);
    FBetweenLabelEdit = s->FBetweenLabelEdit;
    FBetweenRow = s->FBetweenRow;
    Changed();
}
void TkxVertEditSpacing::SetBetweenLabelEdit(Integer Value) { FBetweenLabelEdit = Value, Changed(); }
void TkxVertEditSpacing::SetBetweenRow(Integer Value) { FBetweenRow = Value, Changed(); }

VELMORA_PUBLISHED(TkxEditSpacing) {
    using T = TkxEditSpacing;
    // Neither object property has a default. Their setters copy into the existing object, so the
    // pointers handed out by the getters stay valid for the life of this object.
    r.Property(u"HorizontalView", &T::GetHorizontalView, &T::SetHorizontalView);
    r.Property(u"VerticalView", &T::GetVerticalView, &T::SetVerticalView);
}

// Both nested objects get the same AOwner, so a change inside either one reaches the control to be
// laid out without passing through this object.
TkxEditSpacing::TkxEditSpacing(TComponent* AOwner)
    : TkxRecordViewSettings(AOwner), FHorizontalView(std::make_unique<TkxHorzEditSpacing>(AOwner)),
      FVerticalView(std::make_unique<TkxVertEditSpacing>(AOwner)) {}

TkxEditSpacing::~TkxEditSpacing() = default;

void TkxEditSpacing::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TkxEditSpacing*>(Source);
    if (!s) return TkxRecordViewSettings::Assign(Source);
    // Changed is not called here because each nested Assign calls it. A designed owner therefore
    // lays out twice, the first time with the old vertical spacing.
    FHorizontalView->Assign(s->FHorizontalView.get());
    FVerticalView->Assign(s->FVerticalView.get());
}

// ---------------------------------------------------------------- memo controls

VELMORA_PUBLISHED(TkxDBEditMemo) {
    using T = TkxDBEditMemo;
    // Made without AutoSize, so that is its default: a default of True
    // would leave AutoSize True out of form files and lose it on reading.
    r.Property(u"AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(false);
    r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
    r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
    r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
    r.Property(u"Frame", &T::GetFrame, &T::SetFrame);
}

TkxDBEditMemo::TkxDBEditMemo(TComponent* AOwner) : TkxDBCustomEdit(AOwner) {
    SetAutoSize(false);
    SetWantReturns(true);
    SetWordWrap(true);
    // Without this, entering the control by keyboard could select the whole text, and the next key
    // typed would replace it.
    SetAutoSelect(false);
}

void TkxDBEditMemo::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler goes first and gets Key by reference. If it clears or changes the key,
    // the F2 test below fails and no dialog opens.
    TkxDBCustomEdit::KeyDown(Key, Shift);
    if (Key != VK_F2) return;
    TDataSource* source = GetDataSource();
    if (!source || !source->GetDataSet() || !source->GetDataSet()->FindField(GetDataField())) return;
    // Typing not yet written goes to the field first, so the dialog shows it.
    if (GetModified()) UpdateRecord();
    kxRecordViewMemoPopup(this, source, GetDataField());
    // Zero marks the key as handled. The early returns above leave F2 untouched, so it can still
    // serve another purpose when there is no field to show.
    Key = 0;
}

VELMORA_PUBLISHED(TkxDBMemo) {}

void TkxDBMemo::KeyDown(Word& Key, TShiftState Shift) {
    TDBMemo::KeyDown(Key, Shift);
    if (Key != VK_F2) return;
    TDataSource* source = GetDataSource();
    if (!source || !source->GetDataSet()) return;
    TField* field = source->GetDataSet()->FindField(GetDataField());
    if (!field) return;
    // The text is written straight to the field, and only once the data link has agreed to edit.
    // If Edit refuses, the field keeps its value and the dialog opens all the same.
    if (GetModified() && GetDataLink()->Edit()) field->SetAsString(GetLines()->GetText());
    kxRecordViewMemoPopup(this, source, GetDataField());
    Key = 0;
}

void kxRecordViewMemoPopup(TCustomEdit* Control, TDataSource* DataSource, const String& DataField) {
    // DataSource must not be null; both KeyDown handlers check it before calling. A missing
    // dataset or field is tolerated and ends the call quietly.
    TDataSet* dataSet = DataSource->GetDataSet();
    TField* field = dataSet ? dataSet->FindField(DataField) : nullptr;
    if (!field) return;
    // Control is the owner, but the unique_ptr deletes the dialog when this function ends, also
    // when Execute throws.
    std::unique_ptr<TkxMemoDialogPopup> dialog(new TkxMemoDialogPopup(Control));
    dialog->Field = field;
    dialog->SetDataSource(DataSource);
    dialog->SetDataField(DataField);
    dialog->SetCaption(field->GetFieldName());
    dialog->MemoControl = Control;
    Boolean viewOnly = field->GetReadOnly();
    // A writable field may still belong to a table opened read-only, so for a TTable the dataset's
    // own flag is asked as well.
    if (!viewOnly && kxIsClass(dataSet, u"TTable")) viewOnly = kxGetReadOnly(dataSet);
    // The set is read, extended and stored back, so that attributes the dialog already has are
    // kept and mViewOnly is only ever added.
    TkxMemoAttributes attributes = dialog->GetMemoAttributes();
    if (viewOnly) attributes.Include(mViewOnly);
    dialog->SetMemoAttributes(attributes);
    dialog->Execute();
}

void TkxMemoDialogPopup::DoInitDialog() {
    // Runs once the dialog's form exists. Each pointer is tested because Field and MemoControl
    // start as null and are filled in by the caller.
    if (Form && Form->Memo && MemoControl) {
        Form->Memo->SetSelStart(MemoControl->GetSelStart());
        Form->Memo->GetFont()->Assign(MemoControl->GetFont());
    }
    // This replaces, on the form, the plain field name that kxRecordViewMemoPopup gave as caption.
    if (Form && Field) Form->SetCaption(Field->GetDisplayLabel());
    TkxMemoDialog::DoInitDialog();
}

// ---------------------------------------------------------------- label and check box

VELMORA_PUBLISHED(TkxLabel) {}
VELMORA_MESSAGES(TkxLabel) { m.On(WM_PAINT, &TkxLabel::WMPaint); }

void TkxLabel::WMPaint(TMessage& Message) {
    // The label's own painting comes first; the frame would otherwise be painted over.
    VELMORA_INHERITED_MESSAGE(Message);
    TWinControl* focus = GetFocusControl();
    if (!focus || !focus->Focused()) return;
    TCanvas* canvas = GetCanvas();
    const TRect r = GetClientRect();
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetPen()->SetColor(clGray);
    // Windows draws a dotted pen as dots only at width 1.
    canvas->GetPen()->SetWidth(1);
    // The client rectangle excludes its right and bottom edges, hence the - 1. For a label of 80
    // by 13 the corners are (0,0), (0,12), (79,12) and (79,0). LineTo leaves out its end point,
    // which the next line then draws as its start.
    canvas->MoveTo(r.Left, r.Top);
    canvas->LineTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Right - 1, r.Bottom - 1);
    canvas->LineTo(r.Right - 1, r.Top);
    canvas->LineTo(r.Left, r.Top);
}

VELMORA_PUBLISHED(TkxDBCheckBox) {}

void TkxDBCheckBox::DoEnter() {
    TkxCheckBox::DoEnter();
    // Invalidate only requests a repaint. By the time the label paints, the focus has settled, and
    // its Focused test decides whether the frame is drawn.
    if (LabelControl) LabelControl->Invalidate();
}

void TkxDBCheckBox::DoExit() {
    TkxCheckBox::DoExit();
    if (LabelControl) LabelControl->Invalidate();
}

// ---------------------------------------------------------------- check-box test

Boolean kxIsCheckBox(TComponent* Component, TField* Field, String& CheckedValue, String& UncheckedValue) {
    if (!Component || !Field) return false;
    TStrings* list = nullptr;
    // The two lists are not merged. Once the dataset supplies a list, the component's own is not
    // consulted, even if the dataset's has no line for this field.
    if (kxGetControlInfoInDataSet(Component)) list = kxGetControlType(Field->GetDataSet());
    if (!list) list = kxGetControlType(Component);
    if (!list) return false;
    TStringList parts;
    for (Integer i = 0; i < list->GetCount(); ++i) {
        strBreakApart(list->GetStrings(i), u";", &parts);
        // "Paid;CheckBox;Y;N" yields CheckedValue "Y" and UncheckedValue "N". A shorter line is
        // skipped and the search goes on, so a later complete line for the same field can still
        // match. Parts after the fourth are ignored.
        if (parts.GetCount() < 4) continue;
        if (parts.GetStrings(0) != Field->GetFieldName() || parts.GetStrings(1) != u"CheckBox") continue;
        CheckedValue = parts.GetStrings(2);
        UncheckedValue = parts.GetStrings(3);
        return true;
    }
    // Without a match neither output string has been touched.
    return false;
}

// ---------------------------------------------------------------- the field control

TkxFieldControlChoice kxChooseFieldControl(TComponent* Settings, TComponent* SearchForm, TComponent* SecondForm,
                                           TField* Field, Boolean UseCustomControls, Boolean UseDateTimePicker,
                                           Boolean Designing) {
    TkxFieldControlChoice choice;
    if (!Field) return choice;
    // The check box is tested before any borrowed control, and its two values are written directly
    // into the result.
    if (UseCustomControls && kxIsCheckBox(Settings, Field, choice.CheckedValue, choice.UncheckedValue)) {
        choice.Kind = fckCheckBox;
        return choice;
    }
    if (UseCustomControls) {
        TWinControl* found = nullptr;
        // The second form is searched only after the first fails, and not when both are the same
        // form. Custom is set only on success, so it is non-null just where the search supplied a
        // control.
        if (kxIsCustomEditCell(Settings, SearchForm, Field, found) ||
            (SecondForm && SecondForm != SearchForm && kxIsCustomEditCell(Settings, SecondForm, Field, found))) {
            choice.Kind = fckCustom;
            choice.Custom = found;
            return choice;
        }
    }
    const TFieldType type = Field->GetDataType();
    // The date test goes by class, so descendants of TDateTimeField count too. The rich-text test
    // must precede the memo test, or a memo field holding rich text would get the plain memo edit.
    // With Designing true such an ftMemo field does become fckMemo. Types matching no branch keep
    // fckDefault.
    if (UseDateTimePicker && dynamic_cast<TDateTimeField*>(Field)) choice.Kind = fckDateTimePicker;
    else if (!Designing && kxIsRichEditField(Field, true)) choice.Kind = fckRichEdit;
    else if (type == ftMemo || type == ftWideMemo) choice.Kind = fckMemo;
    else if (type == ftGraphic) choice.Kind = fckImage;
    return choice;
}

TControl* kxCreateFieldControl(const TkxFieldControlChoice& Choice, TComponent* Owner) {
    switch (Choice.Kind) {
    case fckCheckBox: {
        auto* box = new TkxDBCheckBox(Owner);
        // The field's caption is shown by a separate label, so the box carries no text of its own.
        box->SetCaption(u"");
        box->SetValueChecked(Choice.CheckedValue);
        box->SetValueUnchecked(Choice.UncheckedValue);
        return box;
    }
    case fckDateTimePicker: return new TkxDBDateTimePicker(Owner);
    case fckRichEdit: return new TkxDBRichEdit(Owner);
    case fckMemo: return new TkxDBEditMemo(Owner);
    case fckImage: return new TDBImage(Owner);
    // The caller has to handle null for these two kinds; it is not an error.
    case fckCustom:
    case fckDefault: break;
    }
    return nullptr;
}

Boolean kxBindFieldControl(TControl* Control, TDataSource* DataSource, TField* Field) {
    if (!Control || !Field) return false;
    // An exception from either property counts as an ordinary failure. Nothing is rolled back:
    // after False the control may already have the new DataSource and an empty DataField.
    try {
        if (!kxSetControlDataSource(Control, DataSource)) return false;
        // Cleared first, so that a control bound to the field already reads
        // it afresh.
        if (!kxSetControlDataField(Control, u"")) return false;
        return kxSetControlDataField(Control, Field->GetFieldName());
    } catch (const Exception&) {
        return false;
    }
}

void kxInitFieldMasks(TComponent* Settings, TControl* Control, TField* Field, Boolean WithRegex) {
    auto* edit = dynamic_cast<TkxDBCustomEdit*>(Control);
    // Controls of other classes are skipped silently, so callers may pass whatever control they
    // created.
    if (!edit || !Field) return;
    TObject* source = kxGetPictureControl(Settings, Field->GetDataSet());
    String mask;
    // These starting values apply wherever the lookup leaves them alone.
    Boolean autoFill = true;
    Boolean usePicture = true;
    kxPictureByField(source, Field->GetFieldName(), true, mask, autoFill, usePicture);
    TkxDBPicture* picture = edit->GetPicture();
    // The mask has already been looked up above, so the edit is told to use the one stored on it
    // rather than the dataset's.
    picture->SetPictureMaskFromDataSet(false);
    picture->SetPictureMask(mask);
    picture->SetAutoFill(autoFill);
    picture->SetAllowInvalidExit(false);
    // The edit's regex mask stays as it is in this case. Below, it is overwritten even when the
    // expression is empty.
    if (!WithRegex) return;
    String regex;
    String errorMessage;
    Boolean caseSensitive = true;
    // The expression is looked up on Settings itself, whereas the picture mask came from the
    // source that kxGetPictureControl chose.
    kxRegexByField(Settings, Field->GetFieldName(), regex, caseSensitive, errorMessage);
    TkxRegexMask* regexMask = edit->GetRegexMask();
    regexMask->SetMask(regex);
    regexMask->SetCaseSensitive(caseSensitive);
    regexMask->SetErrorMessage(errorMessage);
    regexMask->SetAllowInvalidExit(false);
}

Boolean kxHasFrame(TControl* Control) {
    TkxEditFrame* frame = TkxEditFrame::Get(Control);
    // A frame object that exists but is disabled counts as no frame. For button effects, below,
    // mere existence is enough.
    return frame && frame->GetEnabled();
}

Boolean kxHasButtonEffects(TControl* Control) { return TkxButtonEffects::Get(Control) != nullptr; }

// ---------------------------------------------------------------- entries

namespace {

// The result has at least one part, even for an empty line, which is why kxRecordViewEntries may
// read parts[0] unchecked. Adjacent or trailing tabs give empty parts.
std::vector<String> SplitTabs(const String& Line) {
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = Line.find(u'\t', start);
        // For "AB", tab, "10" the first pass finds the tab at 2 and takes two characters; start
        // becomes 3, no further tab is found, and the rest, "10", is the last part.
        parts.push_back(Line.substr(start, tab == String::npos ? String::npos : tab - start));
        if (tab == String::npos) break;
        start = tab + 1;
    }
    return parts;
}

// Label is taken by value, so the caller's string keeps its tildes: "First~Name" returns as "First
// Name".
String ShownLabel(String Label) {
    for (Char& c : Label)
        if (c == u'~') c = u' ';
    return Label;
}

} // namespace

std::vector<TkxRecordViewEntry> kxRecordViewEntries(TDataSet* DataSet, TStrings* Selected) {
    std::vector<TkxRecordViewEntry> entries;
    if (!DataSet) return entries;
    // A null list is treated like an empty one.
    if (!Selected || Selected->GetCount() == 0) {
        for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
            TField* f = DataSet->GetFields()->GetFields(i);
            entries.push_back({f, f->GetDisplayWidth(), ShownLabel(f->GetDisplayLabel()), f->GetReadOnly()});
        }
        return entries;
    }
    for (Integer i = 0; i < Selected->GetCount(); ++i) {
        const std::vector<String> parts = SplitTabs(Selected->GetStrings(i));
        TkxRecordViewEntry entry;
        // A line naming an unknown field still adds an entry, with a null Field, so that entry i
        // belongs to line i. Its width is not checked. Users of the list must test Field.
        entry.Field = DataSet->FindField(parts[0]);
        if (entry.Field) {
            // The width is required: a line with only a field name gives an empty string here,
            // which fails the conversion like any other bad number.
            const String width = parts.size() > 1 ? parts[1] : String();
            try {
                entry.DisplayWidth = StrToInt(width);
            } catch (const EConvertError&) {
                // The conversion error is raised anew with the text and field at fault. Entries
                // gathered so far are dropped, so the caller gets all of them or none.
                throw EConvertError(u"'" + width + u"' is not a valid display width in the field list line for " +
                                    parts[0]);
            }
            // Only a missing label falls back to the field's; one that is present but empty stays
            // empty.
            entry.DisplayLabel = ShownLabel(parts.size() > 2 ? parts[2] : entry.Field->GetDisplayLabel());
            // Only an exact "T" sets the flag, and a line cannot make a read-only field writable.
            // "Total", "12", "Grand~Total", "F" gives width 12, label "Grand Total" and the
            // field's own read-only state.
            entry.ReadOnly = (parts.size() > 3 && parts[3] == u"T") || entry.Field->GetReadOnly();
        }
        entries.push_back(entry);
    }
    return entries;
}

VELMORA_INITIALIZATION(kxrcdvw_controls, 9100) {
    // Registration lets form files create these controls by class name.
    RegisterClasses({TkxDBEditMemo::StaticClass(), TkxDBMemo::StaticClass(), TkxLabel::StaticClass(),
                     TkxDBCheckBox::StaticClass()});
}

} // namespace velmora
