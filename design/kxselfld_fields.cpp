// The select fields dialog, field by field: showing a field's settings,
// storing them, and the list's commands.
#include "design/kxselfld.h"

#include "design/kxprppic.h"
#include "design/kxprprx.h"
#include "design/kxselfld_internal.h"
#include "design/kxprpfld.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "grid/kxdbigrd.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/designer.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/timercomponent.h"

#include <algorithm>
#include <memory>

namespace velmora {

using selfld::Split;

// A dataset for which no designer is found is passed over silently, so callers need no check of
// their own before reporting a change.
void selfld::kxDataModuleChanged(TDataSet* DataSet) {
    if (IDesignerHook* designer = FindDesigner(DataSet)) designer->Modified();
}

using selfld::kxDataModuleChanged;

namespace {

// The item of a combo whose text equals Name without case; -1 when none.
Integer IndexWithoutCase(TComboBox* Combo, const String& Name) {
    TStrings* items = Combo->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i)
        if (SameText(items->GetStrings(i), Name)) return i;
    return -1;
}

// A registry value that exists but is empty counts as missing: the caller gets Default in both
// cases, and also when the key cannot be opened.
String ReadDefaultCheckValue(const Char* Name, const Char* Default) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    String value;
    if (reg.OpenKeyReadOnly(u"\\Software\\Daskette\\Velmora") && reg.ValueExists(Name)) value = reg.ReadString(Name);
    return value.empty() ? String(Default) : value;
}

// The field's line in a LookupFields list: its first with more than four parts.
Integer LookupLine(TStrings* LookupFields, const String& FieldName) {
    // A dataset without a lookup list gives -1 here, so ClearLink can pass on what it gets from
    // kxGetLookupFields unchecked.
    if (!LookupFields) return -1;
    for (Integer i = 0; i < LookupFields->GetCount(); ++i) {
        // A line with four parts or fewer is skipped even when its name matches. "Total;a;b;c" has
        // four and does not count, while "Total;a;b;c;d" has five and does.
        const std::vector<String> parts = Split(LookupFields->GetStrings(i), u';');
        if (parts.size() > 4 && SameText(parts[0], FieldName)) return i;
    }
    return -1;
}

// The first Selected line of the field (first part equal without case).
Integer SelectedLine(TStrings* Selected, const String& Name) {
    for (Integer i = 0; i < Selected->GetCount(); ++i)
        if (SameText(Split(Selected->GetStrings(i), u'\t')[0], Name)) return i;
    return -1;
}

// With no matching item the text is emptied too, so what was typed or shown for the previous field
// does not stay in the combo.
void SelectItem(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    if (Index < 0) Combo->SetText(u"");
}

} // namespace

// The name must match exactly, case included, whereas LookupLine and SelectedLine ignore case. The
// result is an index into controlType and holds only until a line is added or deleted.
Integer TSelFieldsForm::ControlTypeLine(const String& FieldName) const {
    for (Integer i = 0; i < controlType->GetCount(); ++i)
        if (Split(controlType->GetStrings(i), u';')[0] == FieldName) return i;
    return -1;
}

// Puts the flag back to what it was instead of clearing it. Called from SelectDest it leaves the
// flag set, and called from RemoveFields it leaves it false.
void TSelFieldsForm::ClearDisplayBoxes() {
    const Boolean was = InSelectDest;
    InSelectDest = true;
    DisplayWidth->SetText(u"");
    DisplayTitle->SetText(u"");
    GroupName->SetText(u"");
    InSelectDest = was;
}

// Makes the item at Index the current one: stores the boxes for the old field, switches curField,
// then refills every box from the new field's settings. The order matters because
// SaveFieldSettings writes whatever the boxes show under the name of curField. Storing after the
// switch would give the new field the old one's settings.
void TSelFieldsForm::SelectDest(Integer Index) {
    // Clears the flag on every way out, the early returns included. Setting it back by hand would
    // have to be repeated before each return.
    struct TGuard {
        Boolean& Flag;
        ~TGuard() { Flag = false; }
    } guard{InSelectDest};
    InSelectDest = true;
    // Stays off unless the lookup branch below finds a calculated field that can have a link.
    EditLookupButton->SetEnabled(false);
    TStrings* items = DstList->GetItems();
    // With an empty list or a negative index there is no field to show: the old one is stored,
    // curField becomes null and the display boxes are emptied.
    if (items->GetCount() == 0 || Index < 0) {
        if (initialized) SaveFieldSettings();
        curField = nullptr;
        ClearDisplayBoxes();
        return;
    }
    // An index past the end means the last item: 7 in a list of five becomes 4.
    Index = std::min(Index, items->GetCount() - 1);
    if (DstList->GetItemIndex() != Index) DstList->SetItemIndex(Index);
    if (!DstList->GetSelected(Index)) DstList->SetSelected(Index, true);
    // This must come before curField changes, while the boxes still belong to the old field. Until
    // initialized is set, the boxes are not stored.
    if (initialized) SaveFieldSettings();

    // An item that is no field of the table, such as a line break, leaves curField null, and
    // SaveFieldSettings then stores nothing for it.
    curField = gridTable->FindField(items->GetStrings(Index));
    if (!curField) {
        SelectedFieldCaption->SetVisible(false);
        return;
    }
    SelectedFieldCaption->SetVisible(true);
    const String name = curField->GetFieldName();

    // control type
    String kind = u"Field";
    std::vector<String> params;
    const Integer line = ControlTypeLine(name);
    // A line reads name;kind;parameters. "Active;CheckBox;Yes;No" gives the kind CheckBox and the
    // parameters Yes and No. Without a line, or with an empty kind, the kind stays Field.
    if (line >= 0) {
        std::vector<String> parts = Split(controlType->GetStrings(line), u';');
        if (parts.size() > 1 && !parts[1].empty()) kind = parts[1];
        params.assign(parts.begin() + std::min<size_t>(2, parts.size()), parts.end());
    }
    // The branches below read params[0] and params[1] without checking, so short lines are padded
    // with empty parts. "Photo;Bitmap" ends up with two empty parameters.
    params.resize(std::max<size_t>(params.size(), 2));
    // The edit kinds are read without case; all of them are shown as CustomEdit.
    const Boolean editKind = isKXEditControl(kind) && !SameText(kind, u"RichEdit");
    if (editKind) {
        // A control name that is not in the combo is still shown as text, in red, so that the next
        // save keeps it instead of dropping it. An empty name is not marked.
        const Integer at = IndexWithoutCase(DBLookupComboList, params[0]);
        SelectItem(DBLookupComboList, at);
        if (at < 0) DBLookupComboList->SetText(params[0]);
        DBLookupComboList->GetFont()->SetColor(at < 0 && !params[0].empty() ? clRed : clWindowText);
        ControlAlwaysPaints->SetChecked(params[1] == u"T");
        kind = u"CustomEdit";
    } else if (SameText(kind, u"RichEdit")) {
        kind = u"RichEdit";
        SelectItem(DBRichEditComboList, IndexWithoutCase(DBRichEditComboList, params[0]));
        RTFControlAlwaysPaints->SetChecked(params[1] == u"T");
    } else if (kind == u"Bitmap") {
        // A scaling or raster name that is not in its combo gives -1, which the max turns into the
        // first entry.
        BitmapScalingCombo->SetItemIndex(std::max(BitmapScalingCombo->GetItems()->IndexOf(params[0]), 0));
        RasterCombo->SetItemIndex(std::max(RasterCombo->GetItems()->IndexOf(params[1]), 0));
    } else if (kind == u"ImageIndex") {
        ShrinkToFit->SetChecked(params[0] == u"Shrink To Fit");
    } else if (kind == u"CheckBox") {
        CheckOnValue->SetText(params[0]);
        CheckOffValue->SetText(params[1]);
    }
    // kind has been brought to the spelling of the combo's entries by now, since the edit kinds
    // and RichEdit were matched without case. SaveFieldSettings later reads the kind back from
    // this combo.
    ControlTypeEdit->SetItemIndex(ControlTypeEdit->GetItems()->IndexOf(kind));
    const String page = selfld::PageOfKind(kind);
    for (Integer i = 0; i < Notebook->GetPageCount(); ++i)
        if (Notebook->GetPages(i)->GetCaption() == page) Notebook->SetActivePage(Notebook->GetPages(i));

    // lookup link of a calculated field of a BDE dataset
    TStrings* lookupFields = kxGetLookupFields(gridTable);
    // Only a calculated field of a TBDEDataSet that has a lookup list gets the links page. For the
    // rest the page is hidden.
    if (curField->GetFieldKind() == fkCalculated && kxIsClass(gridTable, u"TBDEDataSet") && lookupFields) {
        LinksPage->SetTabVisible(true);
        EditLookupButton->SetEnabled(true);
        const Integer at = LookupLine(lookupFields, name);
        std::vector<String> parts = at >= 0 ? Split(lookupFields->GetStrings(at), u';') : std::vector<String>{};
        parts.resize(std::max<size_t>(parts.size(), 4));
        LookupTableCaption->SetCaption(parts[2].empty() ? String(u"???") : parts[2]);
        LookupFieldCaption->SetCaption(parts[3].empty() ? String(u"???") : parts[3]);
    } else {
        // Moves to the display page before the links tab is hidden, so that the active page is
        // never a hidden one.
        if (PageControl1->GetActivePage() == LinksPage) PageControl1->SetActivePage(DisplayPage);
        LinksPage->SetTabVisible(false);
    }

    SelectedFieldCaption->SetCaption(u"Currently Selected Field: " + name);

    // display
    const Integer selected = SelectedLine(GSelected, name);
    if (selected >= 0) {
        // The parts are name, width, title, read-only flag and group, separated by tabs. AddFields
        // writes only the first four, so for such a line the padding supplies an empty group.
        std::vector<String> parts = Split(GSelected->GetStrings(selected), u'\t');
        parts.resize(std::max<size_t>(parts.size(), 5));
        DisplayWidth->SetText(parts[1]);
        DisplayTitle->SetText(parts[2]);
        ReadOnlyCB->SetChecked(parts[3] == u"T");
        GroupName->SetText(parts[4]);
    } else {
        // A field without a Selected line shows the dataset field's own width and label.
        DisplayWidth->SetText(IntToStr(curField->GetDisplayWidth()));
        DisplayTitle->SetText(curField->GetDisplayLabel());
        ReadOnlyCB->SetChecked(false);
        GroupName->SetText(u"");
    }

    // regular expression
    String regex, errorMessage;
    // These starting values are shown wherever kxRegexByField leaves its arguments as they are.
    // The mask's variables below work the same way.
    Boolean caseSensitive = true;
    kxRegexByField(Component, name, regex, caseSensitive, errorMessage);
    RegexEdit->SetText(regex);
    CaseSensitiveRegexCheckBox->SetChecked(caseSensitive);
    RegexErrorMsgEdit->SetText(errorMessage);

    // picture mask
    String mask;
    Boolean autoFill = true, useMask = true;
    kxPictureByField(kxGetPictureControl(Component, gridTable), name, false, mask, autoFill, useMask);
    PictureMaskEdit->SetText(mask);
    AutoFillCheckbox->SetChecked(autoFill);
    UsePictureMask->SetChecked(useMask);
    // A mask that comes from the table itself can be viewed but not edited here, so the edit, its
    // button and the design button are all switched off.
    const Boolean tableMask = !kxPdxPictureMask(gridTable, name).empty();
    PictureMaskEdit->SetEnabled(!tableMask);
    PictureMaskEdit->SetShowButton(!tableMask);
    DesignPictureButton->SetEnabled(!tableMask);
    PicturePage->SetCaption(tableMask ? u"&Picture Mask (From Paradox Table)" : u"&Picture Mask");
}

// Writes the boxes back for curField: the control type line, the picture mask and the regular
// expression. Width, title, read-only flag and group live in GSelected and are not touched here.
// Without a current field nothing is written.
void TSelFieldsForm::SaveFieldSettings() {
    if (!curField) return;
    const String name = curField->GetFieldName();

    const String kind = ControlTypeEdit->GetText();
    std::vector<String> params;
    Boolean known = true;
    // Field is the default kind and is stored by having no line at all, so an existing line is
    // deleted and known is cleared to keep a new one from being written.
    if (kind == u"Field") {
        const Integer line = ControlTypeLine(name);
        if (line >= 0) controlType->Delete(line);
        known = false;
    } else if (kind == u"Bitmap") {
        params = {BitmapScalingCombo->GetText(), RasterCombo->GetText()};
    } else if (kind == u"CheckBox") {
        params = {CheckOnValue->GetText(), CheckOffValue->GetText()};
    } else if (kind == u"CustomEdit") {
        params = {DBLookupComboList->GetText(), ControlAlwaysPaints->GetChecked() ? u"T" : u"F"};
    } else if (kind == u"ImageIndex") {
        params = {ShrinkToFit->GetChecked() ? u"Shrink To Fit" : u"Original Size"};
    } else if (kind == u"URL-Link") {
    } else if (kind == u"RichEdit") {
        params = {DBRichEditComboList->GetText(), RTFControlAlwaysPaints->GetChecked() ? u"T" : u"F"};
    } else {
        // A kind that is not in this chain leaves the stored line as it was.
        known = false;
    }
    // Builds name;kind followed by the parameters, for example "Photo;ImageIndex;Original Size".
    // URL-Link has no parameters, so its line ends after the kind. An existing line is replaced in
    // place, which keeps the order of the list and one line per field.
    if (known) {
        String line = name + u";" + kind;
        for (const String& p : params) line += u";" + p;
        const Integer at = ControlTypeLine(name);
        if (at >= 0) controlType->SetStrings(at, line);
        else controlType->Add(line);
    }

    kxSetPictureMask(kxGetPictureControl(Component, gridTable), name, PictureMaskEdit->GetText(),
                     AutoFillCheckbox->GetChecked(), UsePictureMask->GetChecked(), true, true, true);
    kxDataModuleChanged(gridTable);
    kxSetRegexMasks(Component, name, RegexEdit->GetText(), CaseSensitiveRegexCheckBox->GetChecked(),
                    RegexErrorMsgEdit->GetText());
}

// Gives the boxes of the newly chosen kind their starting values and turns to its page. Nothing is
// stored yet: the next SaveFieldSettings does that.
void TSelFieldsForm::ControlTypeChanged() {
    const String kind = ControlTypeEdit->GetText();
    if (kind == u"RichEdit") {
        SelectItem(DBRichEditComboList, -1);
    } else if (kind == u"CheckBox") {
        CheckOnValue->SetText(ReadDefaultCheckValue(u"DefaultCheckBoxTrue", u"True"));
        CheckOffValue->SetText(ReadDefaultCheckValue(u"DefaultCheckBoxFalse", u"False"));
    } else if (kind == u"Bitmap") {
        BitmapScalingCombo->SetItemIndex(0);
        RasterCombo->SetItemIndex(0);
    } else if (kind == u"CustomEdit") {
        SelectItem(DBLookupComboList, -1);
    }
    const String page = selfld::PageOfKind(kind);
    for (Integer i = 0; i < Notebook->GetPageCount(); ++i)
        if (Notebook->GetPages(i)->GetCaption() == page) Notebook->SetActivePage(Notebook->GetPages(i));
}

// Takes out all selected items together with their Selected lines, and offers the fields again in
// SrcListItems. The search starts from the top after each deletion because the indexes have
// shifted. With items 0 to 4 and 1 and 3 selected, item 1 goes first, the old item 3 is then found
// at 2, and last ends as 2, where the old item 4 now stands.
void TSelFieldsForm::RemoveFields() {
    TStrings* items = DstList->GetItems();
    Integer last = -1;
    for (;;) {
        Integer selected = -1;
        for (Integer i = 0; i < items->GetCount() && selected < 0; ++i)
            if (DstList->GetSelected(i)) selected = i;
        if (selected < 0) break;
        const String name = items->GetStrings(selected);
        // A line break goes back to no list of names.
        if (gridTable->FindField(name)) SrcListItems->Add(name);
        const Integer line = SelectedLine(GSelected, name);
        if (line >= 0) GSelected->Delete(line);
        // Without this the SelectDest call below would store the boxes for the field just removed
        // and bring its settings back.
        if (curField && SameText(curField->GetFieldName(), name)) curField = nullptr;
        items->Delete(selected);
        last = selected;
    }
    if (last < 0) return;
    if (items->GetCount() > 0) {
        SelectDest(std::min(last, items->GetCount() - 1));
    } else {
        curField = nullptr;
        ClearDisplayBoxes();
    }
}

// Appends the fields picked in the dialog. If the dialog returns false, nothing changes.
void TSelFieldsForm::AddFields() {
    TStringList chosen;
    if (!kxDlgSelectFields(gridTable, DstList->GetItems(), &chosen)) return;
    const Boolean wasEmpty = DstList->GetCount() == 0;
    for (Integer i = 0; i < chosen.GetCount(); ++i) {
        const String name = chosen.GetStrings(i);
        DstList->GetItems()->Add(name);
        const Integer src = SrcListItems->IndexOf(name);
        if (src >= 0) SrcListItems->Delete(src);
        if (TField* f = gridTable->FindField(name)) {
            // The object view type starts with width 0 instead of the field's display width.
            const String width = propertyType == sptObjectViewType ? String(u"0") : IntToStr(f->GetDisplayWidth());
            GSelected->Add(name + u"\t" + width + u"\t" + f->GetDisplayLabel() + u"\tF");
        }
    }
    // Only a list that was empty needs a first current field. Otherwise the present one and its
    // boxes stay as they are.
    if (wasEmpty && DstList->GetCount() > 0) SelectDest(0);
}

void TSelFieldsForm::InsertNewLine() {
    TStrings* items = DstList->GetItems();
    const Integer current = DstList->GetItemIndex();
    // Without a current item the line break goes at the end.
    const Integer at = current < 0 ? items->GetCount() : current;
    items->Insert(at, kxNewLineItem);
    // GSelected can be shorter than the list, since an item that is no table field gets no line in
    // AddFields. The min keeps the insertion within bounds, and ApplyOK later puts the lines in
    // the order of the list.
    GSelected->Insert(std::min(at, GSelected->GetCount()), kxNewLineItem);
}

void TSelFieldsForm::ClearLink() {
    const Integer index = DstList->GetItemIndex();
    if (index < 0) return;
    TField* field = gridTable->FindField(DstList->GetItems()->GetStrings(index));
    if (!field || field->GetFieldKind() != fkCalculated) return;
    LookupTableCaption->SetCaption(u"???");
    LookupFieldCaption->SetCaption(u"???");
    TStrings* lookupFields = kxGetLookupFields(gridTable);
    // The two lists are parallel: the line at one index in LookupFields belongs with the line at
    // the same index in the links. Both are deleted by that index, and the links only if they
    // reach that far.
    const Integer line = LookupLine(lookupFields, field->GetFieldName());
    if (line < 0) return;
    lookupFields->Delete(line);
    TStrings* links = kxGetLookupLinks(gridTable);
    if (links && line < links->GetCount()) links->Delete(line);
}

void TSelFieldsForm::DesignPictureMask() {
    // The mask editor works on a mask edit control, so a hidden temporary one carries the values
    // there and back. The boxes change only when the editor returns true, and the temporary
    // control is destroyed on either way out.
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(this));
    edit->SetVisible(false);
    edit->SetParent(this);
    edit->GetPicture()->SetPictureMask(PictureMaskEdit->GetText());
    edit->GetPicture()->SetAutoFill(AutoFillCheckbox->GetChecked());
    if (!kxPrpEdit_PictureMask(edit.get())) return;
    PictureMaskEdit->SetText(edit->GetPicture()->GetPictureMask());
    AutoFillCheckbox->SetChecked(edit->GetPicture()->GetAutoFill());
}

void TSelFieldsForm::DesignRegexMask() {
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(this));
    edit->SetVisible(false);
    edit->SetParent(this);
    edit->GetRegexMask()->SetMask(RegexEdit->GetText());
    edit->GetRegexMask()->SetCaseSensitive(CaseSensitiveRegexCheckBox->GetChecked());
    if (!kxPrpEdit_RegexMask(edit.get())) return;
    RegexEdit->SetText(edit->GetRegexMask()->GetMask());
    CaseSensitiveRegexCheckBox->SetChecked(edit->GetRegexMask()->GetCaseSensitive());
}

// Stores the current field first, because its settings are otherwise written only when the
// selection moves on. It then rebuilds GSelected in the order of the list, which dragging and
// Ctrl+Up or Ctrl+Down change without touching GSelected. With lines A, B, C and items C, A the
// result is C, A: a line without an item is dropped.
void TSelFieldsForm::ApplyOK() {
    SaveFieldSettings();
    TStringList rebuilt;
    TStrings* items = DstList->GetItems();
    // A line can be used once. Line breaks all have the same name, so without this mark each of
    // them would take the first break's line.
    std::vector<bool> taken(GSelected->GetCount(), false);
    for (Integer i = 0; i < items->GetCount(); ++i) {
        const String name = items->GetStrings(i);
        // each line break item takes the next unused line break line
        for (Integer l = 0; l < GSelected->GetCount(); ++l) {
            if (taken[l] || !SameText(Split(GSelected->GetStrings(l), u'\t')[0], name)) continue;
            taken[l] = true;
            rebuilt.Add(GSelected->GetStrings(l));
            break;
        }
    }
    GSelected->Assign(&rebuilt);
}

Integer TSelFieldsForm::RowAt(Integer Y) {
    // An item height of zero or less counts as 1, which avoids a division by zero. With height 16,
    // top index 5 and Y 40 the row is 40 / 16 + 5 = 7.
    const Integer height = DstList->GetItemHeight() > 0 ? DstList->GetItemHeight() : 1;
    return Y / height + DstList->GetTopIndex();
}

void TSelFieldsForm::DropAt(Integer Y) {
    TStrings* items = DstList->GetItems();
    // A drop below the last item gives the item count, which means the end of the list.
    const Integer to = std::min(RowAt(Y), items->GetCount());
    if (dragFromRow < 0 || dragFromRow >= items->GetCount() || dragFromRow == to) return;
    const Integer top = DstList->GetTopIndex();
    const String name = items->GetStrings(dragFromRow);
    // The target is not adjusted for the deletion, so the item ends at the index it was dropped
    // on. In A B C D, dragging row 1 to row 3 gives A C D B, and dragging row 3 to row 1 gives A D
    // B C.
    items->Delete(dragFromRow);
    const Integer at = std::min(to, items->GetCount());
    if (at >= items->GetCount()) items->Add(name);
    else items->Insert(at, name);
    // Several items can be selected at once, so all are cleared and SelectDest then selects just
    // the moved one.
    for (Integer i = 0; i < items->GetCount(); ++i) DstList->SetSelected(i, false);
    SelectDest(at);
    // Selecting an item may scroll the list, so the earlier top row is put back.
    DstList->SetTopIndex(top);
}

// Moves the list by one row per call in the direction whose flag is set, backwards taking
// precedence, and stops at either end.
void TSelFieldsForm::ScrollStep() {
    if (GoBackwards && DstList->GetTopIndex() > 0) DstList->SetTopIndex(DstList->GetTopIndex() - 1);
    else if (GoForwards && DstList->GetTopIndex() < DstList->GetCount() - 1) DstList->SetTopIndex(DstList->GetTopIndex() + 1);
}

void TSelFieldsForm::ListKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if ((Key != VK_UP && Key != VK_DOWN) || !Shift.Contains(ssCtrl)) return;
    const Integer current = DstList->GetItemIndex();
    const Integer other = current + (Key == VK_UP ? -1 : 1);
    // Clearing the key keeps the list from handling the arrow itself and moving the selection a
    // second time. This happens at the ends of the list too, where no exchange follows.
    Key = 0;
    if (current < 0 || other < 0 || other >= DstList->GetCount()) return;
    DstList->GetItems()->Exchange(current, other);
    // The exchange moves the texts, not the highlight, so the selection is carried over to the
    // item's new row.
    DstList->SetSelected(current, false);
    DstList->SetItemIndex(other);
    DstList->SetSelected(other, true);
}

} // namespace velmora
