// The filter window's criteria: the field list, storing a criterion from
// the editors and showing the next field's, the value checks, the pages,
// the list tabs and the keyboard.
#include "dialogs/kxfltdlgform.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "foundation/kxsystem.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/data/dataset.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/keyboard.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Labels may hold "~" where the list shows a blank: "First~Name" is listed as "First Name". The
// list items carry this shown form, so a label read back from the list can differ from the one a
// criterion or field entry stores.
String Shown(const String& Label) { return strReplaceChar(Label, u'~', u' '); }

// Label lookups compare through this, so "First~Name" from a field entry and "First Name" from the
// list count as one field.
Boolean SameLabel(const String& A, const String& B) { return kxEqualStr(Shown(A), Shown(B)); }

// ftTime is left out: a time field gets neither the range pickers nor the exact-match picker and
// is edited as text.
Boolean IsDateType(TFieldType T) { return T == ftDate || T == ftDateTime || T == ftTimeStamp; }
Boolean IsDateTimeType(TFieldType T) { return T == ftDateTime || T == ftTimeStamp; }

// A stored date text as a picker reads it: a date and a time, or a date
// (the platform's conversion error for neither).
TDateTime ReadDateText(const String& Text) { return kxStrToDateTime(Text) ? StrToDateTime(Text) : StrToDate(Text); }

} // namespace

// ---- criteria

void TkxFilterDlg::CopyList(TList* FromList, TList* ToList) {
    // A null FromList is passed on as an empty list, so ToList still ends up emptied.
    TList empty;
    kxFilterCopyList(DlgDataSet, FromList ? FromList : &empty, ToList);
}

// Walks the criteria and stops at the first match. The entry handed back stays in FieldInfo, so
// the caller must not free it, and the pointer dies once SetFilterfield removes that criterion.
// When there is no match FldInfo is set to null.
Boolean TkxFilterDlg::GetFilterField(const String& ADisplayLabel, TkxFieldInfo*& FldInfo) {
    for (Integer i = 0; i < FieldInfo->GetCount(); ++i) {
        auto* info = static_cast<TkxFieldInfo*>(FieldInfo->Get(i));
        if (SameLabel(info->DisplayLabel, ADisplayLabel)) {
            FldInfo = info;
            return true;
        }
    }
    FldInfo = nullptr;
    return false;
}

// Three outcomes: an existing criterion is removed or updated, or a new one is added.
// FilterChanged is raised when something differs and is not lowered here, so storing the same
// editors again on each move through the list does not mark the filter as changed.
void TkxFilterDlg::SetFilterfield(const String& ADisplayLabel, TkxFilterMatchType AMatchType,
                                  const String& AFilterValue, const String& AMinValue, const String& AMaxValue,
                                  Boolean ACaseSensitive, Boolean ANonMatching) {
    const Boolean isRange = AMatchType == fdMatchRange;
    TkxFieldInfo* info = nullptr;
    if (GetFilterField(ADisplayLabel, info)) {
        // What counts as empty depends on the kind of match. A value criterion goes when
        // AFilterValue is empty, whatever the range texts say. A range goes when both ends are
        // empty, so one with just a starting value of "5" stays as an open range.
        if ((!isRange && AFilterValue.empty()) || (isRange && AMinValue.empty() && AMaxValue.empty())) {
            // The list holds plain pointers, so the entry is taken out before it is freed.
            FieldInfo->Remove(info);
            delete info;
            FilterChanged = true;
            return;
        }
        if (info->MatchType != AMatchType) {
            FilterChanged = true;
            info->MatchType = AMatchType;
        }
        // Just the members of the current kind are written. A criterion turned from a value into a
        // range keeps its old FilterValue, so readers must look at MatchType first.
        if (!isRange) {
            if (info->FilterValue != AFilterValue || info->CaseSensitive != ACaseSensitive ||
                info->NonMatching != ANonMatching)
                FilterChanged = true;
            info->FilterValue = AFilterValue;
            info->CaseSensitive = ACaseSensitive;
            info->NonMatching = ANonMatching;
        } else {
            if (info->MinValue != AMinValue || info->MaxValue != AMaxValue) FilterChanged = true;
            info->MinValue = AMinValue;
            info->MaxValue = AMaxValue;
        }
        return;
    }
    if (AFilterValue.empty() && AMinValue.empty() && AMaxValue.empty()) return;
    auto* added = new TkxFieldInfo();
    // The label usually comes from the list, with blanks for "~". Later lookups still find the
    // entry because they compare with SameLabel.
    added->DisplayLabel = ADisplayLabel;
    // The label alone may not lead back to the field (a SelectedFields
    // label of its own): the criterion keeps the name.
    added->FieldName = FieldNameOfLabel(ADisplayLabel);
    added->MatchType = AMatchType;
    if (isRange) {
        added->MinValue = AMinValue;
        added->MaxValue = AMaxValue;
    } else {
        added->FilterValue = AFilterValue;
        added->CaseSensitive = ACaseSensitive;
        added->NonMatching = ANonMatching;
    }
    FieldInfo->Add(added);
    FilterChanged = true;
}

// ---- the field list

String TkxFilterDlg::ItemLabel(Integer Index) const {
    // The text returned is the shown form of the label, not necessarily the DisplayLabel of the
    // field entry behind it.
    TStrings* items = FieldsListBox->GetItems();
    return Index >= 0 && Index < items->GetCount() ? items->Get(Index) : String();
}

// Tries the sources in turn and takes the first hit: the dataset's titles, the SelectedFields
// lines, the dialog's field entries, then the label as a field name. A SelectedFields line holds
// the name first and the label second, so "CUST_NO;Customer" turns "Customer" into "CUST_NO".
String TkxFilterDlg::FieldNameOfLabel(const String& Label) const {
    const String byTitle = kxGetFieldNameFromTitle(DlgDataSet, Label);
    if (!byTitle.empty()) return byTitle;
    if (TkxFilterDialog* dialog = Dialog()) {
        TStrings* selected = dialog->GetSelectedFields();
        for (Integer i = 0; i < selected->GetCount(); ++i) {
            const String line = selected->Get(i);
            if (SameLabel(kxGetToken(line, u";", 1), Label)) return kxGetToken(line, u";", 0);
        }
        if (TkxDBFieldInfo* entry = dialog->GetDBInfoForField(Label)) return entry->LogicalFieldName;
        for (Integer i = 0; i < dialog->GetFieldList()->GetCount(); ++i) {
            auto* entry = static_cast<TkxDBFieldInfo*>(dialog->GetFieldList()->Get(i));
            if (SameLabel(entry->DisplayLabel, Label)) return entry->LogicalFieldName;
        }
    }
    if (DlgDataSet && DlgDataSet->FindField(Label)) return Label;
    return String();
}

// Refills the list from scratch, which loses the selection and makes LastItemIndex point at the
// wrong line. Callers read the selected label beforehand where they need it, and set LastItemIndex
// anew afterwards.
void TkxFilterDlg::RefreshFieldList(Boolean ShowAll) {
    TkxFilterDialog* dialog = Dialog();
    TStrings* items = FieldsListBox->GetItems();
    items->Clear();
    FieldsListBox->SetSorted(FieldOrder->GetItemIndex() == 0);
    if (!dialog) return;
    auto add = [&](const String& Label) {
        TkxFieldInfo* info = nullptr;
        // For the list of searched fields a label gets in when a criterion exists for it, so the
        // editors must be stored before the list is refilled.
        if (!ShowAll && !GetFilterField(Label, info)) return;
        const String shown = Shown(Label);
        // Two fields with the same shown label share one line, the first one added. Labels are the
        // key throughout this window, so a second line could not be told apart.
        if (items->IndexOf(shown) < 0) items->Add(shown);
    };
    TStrings* selected = dialog->GetSelectedFields();
    // When SelectedFields has lines they alone fill the list, in their order, and the check on
    // filterable types below is not applied to them. Lines whose name the dialog does not know are
    // skipped.
    if (selected->GetCount() > 0) {
        for (Integer i = 0; i < selected->GetCount(); ++i) {
            const String line = selected->Get(i);
            TkxDBFieldInfo* entry = dialog->GetDBInfoForField(kxGetToken(line, u";", 0));
            if (!entry) continue;
            const String label = kxGetToken(line, u";", 1);
            // The label of the line is written into the dialog's own field entry, so it outlives
            // this refresh and later lookups by DisplayLabel see it.
            if (!label.empty()) entry->DisplayLabel = label;
            add(entry->DisplayLabel);
        }
        return;
    }
    TList* fields = dialog->GetFieldList();
    for (Integer i = 0; i < fields->GetCount(); ++i) {
        auto* entry = static_cast<TkxDBFieldInfo*>(fields->Get(i));
        if (kxValidFilterableFieldType(entry->FieldType)) add(entry->DisplayLabel);
    }
}

// Asks the dataset first, by title and then by taking the label as a name, and falls back on the
// dialog's field entries. ftUnknown means none was found; IsValueType then says no and
// ValidEditValue accepts the text.
TFieldType TkxFilterDlg::GetFieldType(const String& Label) {
    if (DlgDataSet) {
        const String name = kxGetFieldNameFromTitle(DlgDataSet, Label);
        if (TField* f = DlgDataSet->FindField(name.empty() ? Label : name)) return f->GetDataType();
    }
    TkxFilterDialog* dialog = Dialog();
    if (!dialog) return ftUnknown;
    if (TkxDBFieldInfo* entry = dialog->GetDBInfoForField(Label)) return entry->FieldType;
    TStrings* selected = dialog->GetSelectedFields();
    for (Integer i = 0; i < selected->GetCount(); ++i) {
        const String line = selected->Get(i);
        if (!SameLabel(kxGetToken(line, u";", 1), Label)) continue;
        if (TkxDBFieldInfo* entry = dialog->GetDBInfoForField(kxGetToken(line, u";", 0))) return entry->FieldType;
    }
    return ftUnknown;
}

// Value types have their value text checked before it is stored, open on the range page by default
// (Boolean aside), and may be limited to exact matching.
Boolean TkxFilterDlg::IsValueType(TFieldType FieldType) {
    switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftDateTime:
    case ftAutoInc:
    case ftLargeint:
    case ftTimeStamp:
    case ftFMTBcd:
    case ftSingle: return true;
    // A time field counts as a value type just when the filter works by changing the query.
    case ftTime: return Dialog() && Dialog()->GetFilterMethod() == fdByQueryModify;
    default: return false;
    }
}

Boolean TkxFilterDlg::IsValueField(const String& Label) { return IsValueType(GetFieldType(Label)); }

// ---- checking values (against the field whose editors are read)

Boolean TkxFilterDlg::ValidEditValue(const String& Value) {
    if (Value.empty()) return true;
    // LastItemIndex is the field whose text is in the editors. The list's own selection may
    // already be on the next field by the time this runs, so it must not be used here.
    const String label = ItemLabel(LastItemIndex);
    if (label.empty()) return true;
    if (DlgDataSet) {
        const String name = FieldNameOfLabel(label);
        // With a dataset field at hand the check is made against that field; otherwise the type
        // alone decides.
        if (TField* f = name.empty() ? nullptr : DlgDataSet->FindField(name)) return kxFieldIsValidValue(f, Value);
    }
    const TFieldType type = GetFieldType(label);
    return type == ftUnknown || kxIsValidValue(type, Value);
}

// Checks a value that may list alternatives. For a number field, "10 or null or 20" is split into
// "10", "null" and "20"; the null word passes as it is and each other part must fit the type.
Boolean TkxFilterDlg::ValidEditValues(const String& Value) {
    const String label = ItemLabel(LastItemIndex);
    if (Value.empty() || label.empty()) return true;
    TkxFilterDialog* dialog = Dialog();
    const String orWord = dialog ? dialog->GetFieldOperators()->GetOrChar() : String(u"or");
    const String nullWord = dialog ? dialog->GetFieldOperators()->GetNullChar() : String(u"null");
    const TFieldType type = GetFieldType(label);
    // strGetToken matches a word operator as a blank-padded word, case
    // aside.
    Integer pos = 1;
    do {
        const String token = Trim(strGetToken(Value, orWord, pos));
        // In a do-while loop this continue still goes to the test of pos, so an empty part or a
        // null word does not end the check early and does not loop for ever.
        if (token.empty() || kxEqualStr(token, nullWord)) continue;
        if (!kxIsValidValue(type, token)) return false;
    } while (pos > 0);
    return true;
}

// ---- the editors

String TkxFilterDlg::ValueEditorText() {
    // A picker stands at 0 when it holds no date, and that must come back as an empty text, since
    // an empty text is what removes a criterion.
    if (FilterValueEditControl == FilterValueDatePicker)
        return FilterValueDatePicker->GetDateTime() == 0 ? String() : DateToStr(FilterValueDatePicker->GetDate());
    return FilterValueEditControl->GetText();
}

String TkxFilterDlg::RangeStartText(TFieldType Type) {
    if (MinValueEditControl != MinDateEdit) return MinValueEditControl->GetText();
    const TDateTime value = MinDateEdit->GetDateTime();
    if (value == 0) return String();
    // The whole part of a TDateTime is the day and the fraction the time: 45000.5 is noon, 45000.0
    // is midnight. A start at midnight is stored as a bare date.
    const Boolean hasTime = value - std::floor(value) != 0;
    return hasTime && IsDateTimeType(Type) ? DateTimeToStr(value) : DateToStr(value);
}

String TkxFilterDlg::RangeEndText(TFieldType Type) {
    if (MaxValueEditControl != MaxDateEdit) return MaxValueEditControl->GetText();
    const TDateTime value = MaxDateEdit->GetDateTime();
    if (value == 0) return String();
    // The end differs from the start at midnight. If the picker's text shows a time, a fraction of
    // 0 still counts as a time the user entered and is kept.
    const Boolean hasTime = value - std::floor(value) != 0 ||
                            MaxDateEdit->GetText().find(FormatSettings.TimeSeparator) != String::npos;
    // Date and time are joined by hand because DateTimeToStr leaves the time out at midnight, and
    // the stored text would then no longer say where the range ends.
    if (hasTime && IsDateTimeType(Type)) return DateToStr(value) + u" " + TimeToStr(value);
    return DateToStr(value);
}

// A picker is emptied by setting it to 0, the value that the functions reading the editors take
// for no date.
void TkxFilterDlg::ClearEditor(TCustomEdit* Editor) {
    if (!Editor) return;
    if (auto* picker = dynamic_cast<TkxDBDateTimePicker*>(Editor)) picker->SetDateTime(0);
    else Editor->SetText(u"");
}

void TkxFilterDlg::FillEditor(TCustomEdit* Editor, const String& Text) {
    if (auto* picker = dynamic_cast<TkxDBDateTimePicker*>(Editor)) {
        picker->SetDateTime(Text.empty() ? 0 : ReadDateText(Text));
        return;
    }
    Editor->SetText(Text);
}

// With a mapped list the combo shows one text and stands for another. Callers convert with
// GetComboValue when storing and GetComboDisplay when showing. The answer depends on the current
// value editor, so ask after UpdateFilterEditControl has chosen it.
Boolean TkxFilterDlg::ComboMapped() const {
    return FilterValueEditControl == FilterValueCombo && FilterValueCombo->GetMapList();
}

// TabSheet1 is the value page and TabSheet2 the range page. The active page is also what decides
// which kind of criterion SelectField stores.
Boolean TkxFilterDlg::ValuePageActive() const { return SelectNotebook->GetActivePage() == TabSheet1; }
void TkxFilterDlg::ShowValuePage() { SelectNotebook->SetActivePage(TabSheet1); }
void TkxFilterDlg::ShowRangePage() { SelectNotebook->SetActivePage(TabSheet2); }

void TkxFilterDlg::FocusEditor(TCustomEdit* Editor) {
    // Focusing a hidden or disabled control raises an error, hence the test. Callers bring the
    // editor's page to the front first, or the focus would not move.
    if (!Editor || !Editor->CanFocus()) return;
    Editor->SetFocus();
    Editor->SelectAll();
}

// Chooses one of three value editors, the date picker, the combo or the plain edit, and carries
// the text over when the choice changes. It goes by the match type shown and by LastItemIndex, so
// both must be set for the field before the call.
void TkxFilterDlg::UpdateFilterEditControl() {
    TkxFilterDialog* dialog = Dialog();
    const Integer match = MatchTypeGroup->GetItemIndex();
    const Boolean anywhere = match == 2;
    // Index 2 is a match anywhere in the value. A fragment need not fit a mask made for the whole
    // value, so the mask is off for it.
    FilterValueEdit->SetUsePictureMask(!anywhere);
    FilterValueCombo->SetUsePictureMask(!anywhere);
    const TFieldType type = GetFieldType(ItemLabel(LastItemIndex));
    // Read before FilterValueEditControl is switched below, while it still names the editor that
    // holds the text.
    const String text = FilterValueEditControl == FilterValueDatePicker ? ValueEditorText()
                                                                        : FilterValueEditControl->GetText();
    if (IsDateType(type) && dialog && dialog->GetOptions().Contains(fdUseDatePickerForExactMatch) && match == 0) {
        FilterValueDatePicker->SetUnboundDataType(IsDateTimeType(type) ? kxDTEdtDateTime : kxDTEdtDate);
        // If the picker is already the current editor its value is left alone. Otherwise the text
        // of the former editor is taken over, and one that reads as no date leaves the picker
        // empty instead of raising the conversion error.
        if (FilterValueEditControl != FilterValueDatePicker) {
            Boolean readable = text.empty() || kxStrToDate(text) || kxStrToDateTime(text);
            FilterValueDatePicker->SetDateTime(text.empty() || !readable ? 0 : ReadDateText(text));
        }
        FilterValueEditControl = FilterValueDatePicker;
        FilterValueDatePicker->SetVisible(true);
        FilterValueEdit->SetVisible(false);
        FilterValueCombo->SetVisible(false);
    } else {
        // The combo is used when it has items and the match is not anywhere in the value; a
        // fragment is typed into the plain edit.
        if (!anywhere && FilterValueCombo->GetItems()->GetCount() > 0) {
            if (FilterValueEditControl != FilterValueCombo) FilterValueCombo->SetText(text);
            FilterValueEditControl = FilterValueCombo;
            FilterValueCombo->SetVisible(true);
            FilterValueEdit->SetVisible(false);
        } else {
            if (FilterValueEditControl != FilterValueEdit) FilterValueEdit->SetText(text);
            FilterValueEditControl = FilterValueEdit;
            FilterValueEdit->SetVisible(true);
            FilterValueCombo->SetVisible(false);
        }
        FilterValueDatePicker->SetVisible(false);
    }
    FieldValueLbl->SetFocusControl(FilterValueEditControl);
}

void TkxFilterDlg::ShowValueRangeTabs() {
    const Boolean show = Dialog() && Dialog()->GetOptions().Contains(fdShowValueRangeTab);
    TabSheet1->SetTabVisible(show);
    TabSheet2->SetTabVisible(show);
}

// ---- selecting a field

Boolean TkxFilterDlg::SelectField(Boolean FieldChanged) {
    // Works in two steps, the field being left and then the field selected. FieldChanged false is
    // for storing without moving on: OnSelectField is not called, and the editors of the page the
    // criterion does not use keep their texts.
    TkxFilterDialog* dialog = Dialog();
    if (!dialog) return true;
    // 1. The field shown so far: its editors are checked and stored.
    if (LastItemIndex >= 0 && LastItemIndex < FieldsListBox->GetItems()->GetCount()) {
        const String label = ItemLabel(LastItemIndex);
        const TFieldType type = GetFieldType(label);
        // A mapped combo shows a display text such as "Open" for a stored 1, which would fail a
        // number field's check, so the check is left out for it.
        const Boolean skipValueCheck = ComboMapped() && FormActivated && ValuePageActive();
        const String value = ValueEditorText();
        if (!skipValueCheck && IsValueField(label) && !ValidEditValues(value)) {
            // The page comes first, because the editor cannot take the focus while its page is
            // hidden. Putting the selection back keeps the list in step with the editors, which
            // still belong to LastItemIndex.
            ShowValuePage();
            FieldsListBox->SetItemIndex(LastItemIndex);
            FocusEditor(FilterValueEditControl);
            return false;
        }
        // Both ends are checked even while the value page is in front, and the first that does not
        // fit brings the range page up. Nothing has been stored at this point, so a refusal leaves
        // the criteria as they were.
        const String minText = RangeStartText(type);
        const String maxText = RangeEndText(type);
        for (auto [text, editor] : {std::pair{minText, MinValueEditControl}, std::pair{maxText, MaxValueEditControl}}) {
            if (ValidEditValue(text)) continue;
            ShowRangePage();
            FieldsListBox->SetItemIndex(LastItemIndex);
            FocusEditor(editor);
            return false;
        }
        // Until the form has been activated the editors do not yet hold what the user entered, so
        // nothing is stored from them.
        if (FormActivated) {
            if (!ValuePageActive()) {
                SetFilterfield(label, fdMatchRange, value, minText, maxText, CaseSensitive->GetChecked(),
                               Nonmatching->GetChecked());
            } else {
                const Integer m = MatchTypeGroup->GetItemIndex();
                // The same numbering as the switch further down: 0 is exact, 1 the start of the
                // value, 2 anywhere. The two places must change together.
                const TkxFilterMatchType match = m == 0 ? fdMatchExact : m == 2 ? fdMatchAny : fdMatchStart;
                const String stored = ComboMapped() ? FilterValueCombo->GetComboValue(value) : value;
                SetFilterfield(label, match, stored, String(), String(), CaseSensitive->GetChecked(),
                               Nonmatching->GetChecked());
            }
        }
        ClearSearchButton->SetEnabled(FieldInfo->GetCount() > 0);
    }

    // 2. The field selected now.
    const Integer index = FieldsListBox->GetItemIndex();
    if (index < 0) return true;
    // From here on the editors belong to the newly selected field. UpdateFilterEditControl and the
    // value checks read LastItemIndex, so it must be set before they run.
    LastItemIndex = index;
    const String label = ItemLabel(index);
    const TFieldType type = GetFieldType(label);
    const TkxFilterDialogOptions options = dialog->GetOptions();

    // The two range editors are switched as a pair. RangeStartText and RangeEndText tell a picker
    // from an edit by these pointers.
    if (!options.Contains(fdDisableDateTimePicker) && IsDateType(type)) {
        MinDateEdit->SetUnboundDataType(IsDateTimeType(type) ? kxDTEdtDateTime : kxDTEdtDate);
        MinValueEditControl = MinDateEdit;
        MaxValueEditControl = MaxDateEdit;
    } else {
        MinValueEditControl = MinValueEdit;
        MaxValueEditControl = MaxValueEdit;
    }
    const Boolean pickers = MinValueEditControl == MinDateEdit;
    MinDateEdit->SetVisible(pickers);
    MaxDateEdit->SetVisible(pickers);
    MinValueEdit->SetVisible(!pickers);
    MaxValueEdit->SetVisible(!pickers);
    StartingRangeLbl->SetFocusControl(MinValueEditControl);
    EndingRangeLbl->SetFocusControl(MaxValueEditControl);

    TkxFieldInfo* info = nullptr;
    const Boolean found = GetFilterField(label, info);
    // fdMatchNone stands for a field without a criterion and takes the default branch of the
    // switch below, as does a range.
    const TkxFilterMatchType match = found ? info->MatchType : fdMatchNone;
    CaseSensitive->SetChecked(found ? info->CaseSensitive : options.Contains(fdCaseSensitive));
    Nonmatching->SetChecked(found && info->NonMatching);

    // The handler may supply a picture mask and a list of values. Both are put in place before
    // UpdateFilterEditControl runs, since whether the combo has items decides which editor is
    // used.
    if (FieldChanged && dialog->OnSelectField) {
        const String name = kxGetFieldNameFromTitle(DlgDataSet, label);
        String mask;
        TStringList lines;
        dialog->DoSelectField(name.empty() ? label : name, mask, &lines);
        FilterValueEdit->GetPicture()->SetPictureMask(mask);
        FilterValueCombo->GetPicture()->SetPictureMask(mask);
        FilterValueCombo->GetItems()->Assign(&lines);
        if (lines.GetCount() > 0) {
            FilterValueCombo->SetShowButton(true);
            FilterValueCombo->SetShowMatchText(true);
        }
    }

    // The match type is shown before the value editor is chosen: the
    // editor depends on it.
    switch (match) {
    case fdMatchExact: MatchTypeGroup->SetItemIndex(0); break;
    case fdMatchStart: MatchTypeGroup->SetItemIndex(1); break;
    case fdMatchAny: MatchTypeGroup->SetItemIndex(2); break;
    default: {
        const TkxDefaultMatchType d = dialog->GetDefaultMatchType();
        MatchTypeGroup->SetItemIndex(d == TkxDefaultMatchType::fdMatchStart ? 1
                                     : d == TkxDefaultMatchType::fdMatchAny ? 2
                                                                             : 0);
    }
    }
    UpdateFilterEditControl();

    // Fills the editors chosen just above. The unused page is emptied when the field changed, so
    // that the previous field's texts are not stored for this one.
    if (!found) {
        ClearEditor(FilterValueEditControl);
        ClearEditor(MinValueEditControl);
        ClearEditor(MaxValueEditControl);
    } else if (match == fdMatchRange) {
        FillEditor(MinValueEditControl, info->MinValue);
        FillEditor(MaxValueEditControl, info->MaxValue);
        if (FieldChanged) ClearEditor(FilterValueEditControl);
    } else {
        // The criterion holds the stored value, so a mapped combo has to be given the display text
        // that belongs to it.
        FillEditor(FilterValueEditControl,
                   ComboMapped() ? FilterValueCombo->GetComboDisplay(info->FilterValue) : info->FilterValue);
        if (FieldChanged) {
            ClearEditor(MinValueEditControl);
            ClearEditor(MaxValueEditControl);
        }
    }
    FieldCriteria->SetCaption(label);
    ShowValueRangeTabs();

    TDataSet* ds = DlgDataSet;
    const Boolean valueField = IsValueType(type);
    const Boolean textFilter = dialog->GetFilterMethod() == fdByQueryModify ||
                               dialog->GetFilterPropertyOptions()->GetDatasetFilterType() != fdUseOnFilter;
    const Boolean hasSQL = ds && (kxIsClass(ds, u"TQuery") || GetPropInfo(ds, GetSQLPropertyname()));
    const Boolean blob = type == ftBlob || type == ftMemo || type == ftOraBlob || type == ftOraClob ||
                         type == ftWideMemo;
    if (!kxIsClass(ds, u"TTable") && valueField && textFilter) {
        // Numbers and dates can only be matched exactly in a filter text or
        // in SQL.
        MatchTypeGroup->SetItemIndex(0);
        MatchTypeGroup->SetEnabled(false);
        CaseSensitive->SetEnabled(false);
        // Run again because index 0 can call for another editor. A date field first shown with a
        // match from the start has its text in the plain edit, and this moves it into the picker
        // if that option is on.
        UpdateFilterEditControl();
    } else if (hasSQL && dialog->GetFilterMethod() == fdByQueryModify && blob) {
        // For these blob types under a changed query the case option is fixed to on, while the
        // kind of match stays open to the user.
        CaseSensitive->SetChecked(true);
        CaseSensitive->SetEnabled(false);
        MatchTypeGroup->SetEnabled(true);
    } else {
        MatchTypeGroup->SetEnabled(true);
        CaseSensitive->SetEnabled(true);
    }
    RefreshClearButtons();
    return true;
}

// Picks the page for the selected field. With tabs, a stored criterion decides first and then the
// dialog's default. If the default names neither page, a date or number field opens on the range
// page, a Boolean or text field on the value page.
void TkxFilterDlg::SelectPage() {
    TkxFilterDialog* dialog = Dialog();
    if (!dialog || FieldsListBox->GetItems()->GetCount() == 0) return;
    // Callers rely on this: after a refill the former field may be missing from the list, and the
    // first line is then selected for them.
    if (FieldsListBox->GetItemIndex() < 0) FieldsListBox->SetItemIndex(0);
    const TkxDefaultFilterBy by = dialog->GetDefaultFilterBy();
    if (!dialog->GetOptions().Contains(fdShowValueRangeTab)) {
        // Without the tabs the user cannot switch: the default decides.
        if (by == fdFilterByRange) ShowRangePage();
        else ShowValuePage();
        return;
    }
    const String label = ItemLabel(FieldsListBox->GetItemIndex());
    TkxFieldInfo* info = nullptr;
    if (GetFilterField(label, info)) {
        if (info->MatchType == fdMatchRange) ShowRangePage();
        else ShowValuePage();
        return;
    }
    if (by == fdFilterByRange) ShowRangePage();
    else if (by == fdFilterByValue) ShowValuePage();
    else if (IsValueField(label) && GetFieldType(label) != ftBoolean) ShowRangePage();
    else ShowValuePage();
}

void TkxFilterDlg::SelectFocus() { FocusEditor(ValuePageActive() ? FilterValueEditControl : MinValueEditControl); }

// ---- the list's tabs and order

void TkxFilterDlg::AdjustFieldTabSet(Integer NewTab) {
    // Taken before RefreshFieldList empties the list; afterwards the selected line could no longer
    // be named.
    const String label = ItemLabel(FieldsListBox->GetItemIndex());
    TTabSheet* sheet = NewTab == 0 ? tsAll : tsSearched;
    if (FieldTabSet->GetActivePage() != sheet) FieldTabSet->SetActivePage(sheet);
    RefreshFieldList(NewTab == 0);
    // Both tabs share one list box, which is moved onto the sheet in front.
    FieldsListBox->SetParent(sheet);
    const Integer index = FieldsListBox->GetItems()->IndexOf(label);
    FieldsListBox->SetItemIndex(index);
    // The editors still hold the former field's texts. With -1 SelectField skips its storing step,
    // so they cannot end up in whichever field now has the old line number.
    LastItemIndex = -1;
    // Before SelectField here, unlike after a click: it may have to select the first line, and
    // with nothing left to store the page can change without harm.
    SelectPage();
    SelectField(true);
    if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
}

void TkxFilterDlg::FieldTabSetChanging(TObject*, bool& AllowChange) {
    // Storing comes before the count below, so a first criterion just typed in already counts and
    // the tab of searched fields opens for it.
    if (!SelectField(false)) {
        AllowChange = false;
        return;
    }
    // The tab in front is still the one being left, so this is a move from all fields to the
    // searched ones, refused while there are none.
    if (FieldTabSet->GetActivePage() == tsAll && FieldInfo->GetCount() == 0) {
        ShowNoCriteria();
        AllowChange = false;
    }
}

void TkxFilterDlg::FieldTabSetChange(TObject*) { AdjustFieldTabSet(FieldTabSet->GetActivePage() == tsAll ? 0 : 1); }

void TkxFilterDlg::FieldOrderClick(TObject*) {
    const String label = ItemLabel(FieldsListBox->GetItemIndex());
    RefreshFieldList(FieldTabSet->GetActivePage() == tsAll);
    const Integer index = FieldsListBox->GetItems()->IndexOf(label);
    FieldsListBox->SetItemIndex(index);
    if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
    LastItemIndex = index;
}

void TkxFilterDlg::FieldsListBoxClick(TObject*) {
    // SelectField runs first, as it reads the page in front to know how to store the field being
    // left. Changing the page beforehand could store a value as a range. On a refusal it has
    // already focused the editor, so the list must not take the focus back.
    if (!SelectField(true)) return;
    SelectPage();
    if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
}

void TkxFilterDlg::MatchTypeGroupClick(TObject*) { UpdateFilterEditControl(); }

// ---- keyboard

Boolean TkxFilterDlg::MoveSelection(Integer Delta) {
    const Integer count = FieldsListBox->GetItems()->GetCount();
    if (count == 0) return false;
    const Integer from = FieldsListBox->GetItemIndex();
    const Integer to = std::clamp(from + Delta, 0, count - 1);
    if (to == from) return false;
    FieldsListBox->SetItemIndex(to);
    return true;
}

void TkxFilterDlg::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    TWinControl* active = GetActiveControl();
    if (active == FieldsListBox && Key == VK_DELETE && FieldTabSet->GetActivePage() == tsSearched) {
        // With all values empty, SetFilterfield removes the criterion found for the label.
        SetFilterfield(ItemLabel(FieldsListBox->GetItemIndex()), fdMatchNone, String(), String(), String(), false,
                       false);
        RefreshFieldList(false);
        if (FieldsListBox->GetItems()->GetCount() > 0) FieldsListBox->SetItemIndex(0);
        // Without this SelectField would read the editors, which still show the deleted criterion,
        // and could store its texts again.
        LastItemIndex = -1;
        SelectField(true);
        SelectPage();
        if (FieldsListBox->CanFocus()) FieldsListBox->SetFocus();
        Key = 0;
        return;
    }
    if (active == FieldsListBox) return; // the list moves itself
    // With Alt held the arrows are left to the editor, as Alt+Down opens a drop-down list.
    const Boolean upDown = (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt);
    if (Key != VK_PRIOR && Key != VK_NEXT && !upDown) return;
    // A date picker steps its value with the arrows.
    if (upDown && active && dynamic_cast<TkxDBDateTimePicker*>(active) && !active->GetText().empty()) return;
    // A list 130 high gives a page of 10 lines. The lower bound of 1 makes the page keys move even
    // in a very low list.
    const Integer page = std::max<Integer>(1, FieldsListBox->GetClientHeight() / std::max<Integer>(1, 13));
    const Integer delta = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -page : page;
    const Boolean moved = MoveSelection(delta);
    // The key is used up even at the end of the list, so the focused editor does not act on it as
    // well.
    Key = 0;
    if (!moved) return;
    // As after a click, the page follows once the former field is stored, but the focus goes to
    // the editor so that typing can go on. On a refusal SelectField has already returned to the
    // former field.
    if (SelectField(true)) {
        SelectPage();
        SelectFocus();
    }
}

} // namespace velmora
