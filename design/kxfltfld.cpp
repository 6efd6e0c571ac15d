/*
 * Lets the user choose, order and label the fields of a filter dialog. Two lists work side by
 * side: DstList shows the field names in their final order, while SelectedList holds the
 * "name;label" lines in no particular order, and FindLine joins the two by name. Adding and
 * removing fields update both lists, dragging changes DstList alone, and typed labels go to
 * SelectedList alone. kxSelectFilterableFields fills the form, runs it and, on OK, rebuilds the
 * caller's list from the order of one and the texts of the other.
 */
#include "design/kxfltfld.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxprpfld.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/list.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

namespace {

// The field part of a SelectedFields line.
String FieldPart(const String& Line) {
    // Only the first semicolon separates, so "Total;Sum; net" gives "Total" and the label may
    // itself contain semicolons.
    const size_t semicolon = Line.find(u';');
    return semicolon == String::npos ? Line : Line.substr(0, semicolon);
}

// Converts a distance laid out at 96 dots per inch. Multiplying before dividing keeps the
// precision: 125 at 120 dots gives 15000 / 96 = 156.
Integer Scaled(Integer Pixels) { return Pixels * (Screen ? Screen->GetPixelsPerInch() : 96) / 96; }

} // namespace

TSelFilterFieldsForm::TSelFilterFieldsForm(TComponent* AOwner)
    : TForm(AOwner), SrcListItems(std::make_unique<TStringList>()), SelectedList(std::make_unique<TStringList>()) {
    SetName(u"SelFilterFieldsForm");
    SetCaption(u"Select Filterable Fields");
    SetClientWidth(281);
    SetClientHeight(253);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    GroupBox1 = Place<TGroupBox>(this, this, u"GroupBox1", 0, 0, 181, 253);
    GroupBox1->SetAlign(alLeft);
    DstList = Place<TListBox>(GroupBox1, this, u"DstList", 2, 7, 177, 187);
    DstList->SetMultiSelect(true);
    DstList->GetFont()->SetStyle(TFontStyles{fsBold});
    DstList->OnClick = [this](TObject*) {
        if (Dialog && Dialog->GetFilterMethod() == fdByQueryModify) UpdateFieldDisplay();
    };
    DstList->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { ListKeyDown(Sender, Key, Shift); };
    DstList->OnMouseDown = [this](TObject*, TMouseButton, TShiftState Shift, Integer, Integer Y) {
        // Shift and Ctrl clicks extend the selection of this multi-select list, so they must not
        // start a drag.
        if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) return;
        // DropAt moves the row remembered here, since the drop itself only tells where the mouse
        // was released.
        dragFromRow = RowAt(Y);
        // False delays the drag until the mouse has moved some way, so a plain click still
        // selects.
        DstList->BeginDrag(false);
    };
    DstList->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
        // Accepts rows of this list only; DropAt reorders and cannot take in anything else.
        Accept = Source == DstList;
    };
    DstList->OnDragDrop = [this](TObject*, TObject*, Integer, Integer Y) { DropAt(Y); };
    Panel1 = Place<TPanel>(GroupBox1, this, u"Panel1", 2, 206, 177, 45);
    Panel1->SetAlign(alBottom);
    Panel1->SetCaption(u"");
    Label1 = PlaceLabel(Panel1, this, u"Label1", u"&Field Display Label", 4, 2);
    FieldDisplay = Place<TEdit>(Panel1, this, u"FieldDisplay", 4, 18, 169, 21);
    FieldDisplay->OnExit = [this](TObject*) {
        // The label is stored under the row that is current when the edit loses the focus. The
        // modified flag keeps a label that was merely shown from being written.
        if (FieldDisplay->GetModified()) StoreFieldDisplay();
    };
    AddBtn = Place<TButton>(this, this, u"AddBtn", 192, 16, 81, 25);
    AddBtn->SetCaption(u"&Add Fields");
    AddBtn->OnClick = [this](TObject*) { AddFields(); };
    RemoveBtn = Place<TButton>(this, this, u"RemoveBtn", 192, 48, 81, 25);
    RemoveBtn->SetCaption(u"&Remove Fields");
    RemoveBtn->OnClick = [this](TObject*) { RemoveFields(); };
    OKCancelPanel = Place<TPanel>(this, this, u"OKCancelPanel", 188, 128, 89, 89);
    OKCancelPanel->SetCaption(u"");
    OKCancelPanel->SetBevelOuter(bvNone);
    OKBtn = PlaceBitBtn(OKCancelPanel, this, u"OKBtn", bkOK, 6, 16, 77, 27);
    CancelBtn = PlaceBitBtn(OKCancelPanel, this, u"CancelBtn", bkCancel, 6, 52, 77, 27);
    SetActiveControl(FieldDisplay);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

TSelFilterFieldsForm::~TSelFilterFieldsForm() = default;

// Finds the SelectedList line of a field without regard to case, or returns -1. Positions in
// SelectedList and DstList differ, so an index of one must not be used in the other.
Integer TSelFilterFieldsForm::FindLine(const String& Name) const {
    for (Integer i = 0; i < SelectedList->GetCount(); ++i)
        if (SameText(FieldPart(SelectedList->GetStrings(i)), Name)) return i;
    return -1;
}

void TSelFilterFieldsForm::UpdateFieldDisplay() {
    const Integer index = DstList->GetItemIndex();
    if (index < 0 || !Dialog) return;
    const String name = DstList->GetItems()->GetStrings(index);
    TDataSet* ds = Dialog->GetDataSource() ? Dialog->GetDataSource()->GetDataSet() : nullptr;
    // A field the dataset defines takes its label from the dataset and is shown read-only. For
    // other names, or without a dataset, the label is edited here and kept in SelectedList.
    if (!ds || ds->GetFieldDefs()->IndexOf(name) < 0) {
        FieldDisplay->SetEnabled(true);
        const Integer line = FindLine(name);
        String label = name;
        if (line >= 0) {
            const String s = SelectedList->GetStrings(line);
            const size_t semicolon = s.find(u';');
            // "Total;Grand total" shows "Grand total"; a line without a semicolon shows the name
            // itself.
            label = semicolon == String::npos ? s : s.substr(semicolon + 1);
        }
        FieldDisplay->SetText(label);
    } else {
        TField* field = ds->FindField(name);
        // A definition can exist without a field object; the name then serves as the label.
        FieldDisplay->SetText(field ? field->GetDisplayLabel() : name);
        FieldDisplay->SetEnabled(false);
    }
    // Marks the text as untouched, so that leaving the edit stores only what the user typed.
    FieldDisplay->SetModified(false);
}

void TSelFilterFieldsForm::StoreFieldDisplay() {
    const Integer index = DstList->GetItemIndex();
    if (index < 0) return;
    const String name = DstList->GetItems()->GetStrings(index);
    const String line = name + u";" + FieldDisplay->GetText();
    const Integer at = FindLine(name);
    // Replacing the line in place keeps one line per field; a field without a line gets a new one.
    if (at >= 0) SelectedList->SetStrings(at, line);
    else SelectedList->Add(line);
    FieldDisplay->SetModified(false);
}

void TSelFilterFieldsForm::AddFields() {
    TStringList chosen;
    if (!kxDlgSelectFilterFields(SrcListItems.get(), DstList->GetItems(), &chosen)) return;
    TStrings* items = DstList->GetItems();
    const Integer current = DstList->GetItemIndex();
    Integer insertAt = current < 0 ? 0 : current + 1;
    // After the last row there is no row to insert before, so the names are added at the end.
    const Boolean append = current >= 0 && current == items->GetCount() - 1;
    for (Integer i = 0; i < chosen.GetCount(); ++i) {
        const String name = chosen.GetStrings(i);
        if (append || items->GetCount() == 0) items->Add(name);
        else items->Insert(insertAt++, name);
        // A field that still has a line keeps it, and with it its label.
        if (FindLine(name) < 0) SelectedList->Add(name);
    }
    UpdateFieldDisplay();
}

void TSelFilterFieldsForm::RemoveFields() {
    TStrings* items = DstList->GetItems();
    Integer last = -1;
    // Each deletion shifts the rows behind it, so the search for a selected row starts over until
    // none is left.
    for (;;) {
        Integer selected = -1;
        for (Integer i = 0; i < items->GetCount() && selected < 0; ++i)
            if (DstList->GetSelected(i)) selected = i;
        if (selected < 0) break;
        const Integer line = FindLine(items->GetStrings(selected));
        if (line >= 0) SelectedList->Delete(line);
        items->Delete(selected);
        last = selected;
    }
    if (last < 0 || items->GetCount() == 0) return;
    // The row that moved into the last gap becomes current. Removing rows 1 and 3 of five deletes
    // at 1 and then at 2, so row 2, the former row 4, is selected; past the end, the new last row
    // is taken.
    const Integer now = last < items->GetCount() ? last : items->GetCount() - 1;
    DstList->SetItemIndex(now);
    DstList->SetSelected(now, true);
    UpdateFieldDisplay();
}

Integer TSelFilterFieldsForm::RowAt(Integer Y) {
    // A height of at least 1 avoids a division by zero.
    const Integer height = DstList->GetItemHeight() > 0 ? DstList->GetItemHeight() : 1;
    // With rows 13 high and row 5 on top, Y = 40 gives 3 + 5 = 8. The result can lie beyond the
    // last row, so callers must check it.
    return Y / height + DstList->GetTopIndex();
}

void TSelFilterFieldsForm::DropAt(Integer Y) {
    TStrings* items = DstList->GetItems();
    const Integer to = std::min(RowAt(Y), items->GetCount());
    // Ignores a drag that began below the last row and a drop on the row it came from.
    if (dragFromRow < 0 || dragFromRow >= items->GetCount() || dragFromRow == to) return;
    const String name = items->GetStrings(dragFromRow);
    items->Delete(dragFromRow);
    // The target is limited again because the list is now one shorter. In A, B, C, D, dragging A
    // onto C gives B, C, A, D; dropping it below the end gives B, C, D, A.
    const Integer at = std::min(to, items->GetCount());
    if (at >= items->GetCount()) items->Add(name);
    else items->Insert(at, name);
    // Clears the whole multiple selection so that only the moved row ends up marked, and a
    // following Remove takes just that one.
    for (Integer i = 0; i < items->GetCount(); ++i) DstList->SetSelected(i, false);
    DstList->SetItemIndex(at);
    DstList->SetSelected(at, true);
    UpdateFieldDisplay();
}

void TSelFilterFieldsForm::FormShow(TObject*) {
    // The label panel is hidden for this method; FormResize then gives its room to the list.
    if (Dialog && Dialog->GetFilterMethod() == fdByFilter) Panel1->SetVisible(false);
    if (DstList->GetCount() == 0) return;
    if (DstList->GetItemIndex() < 0) DstList->SetItemIndex(0);
    DstList->SetSelected(DstList->GetItemIndex(), true);
    UpdateFieldDisplay();
}

void TSelFilterFieldsForm::FormResize(TObject*) {
    OKCancelPanel->SetTop(GetHeight() - Scaled(125));
    // At 96 dots per inch, a group box 253 high leaves 253 - (45 + 10) = 198 for the list with the
    // panel shown, and 245 without it.
    DstList->SetHeight(GroupBox1->GetHeight() - (Panel1->GetVisible() ? Panel1->GetHeight() + Scaled(10) : Scaled(8)));
}

void TSelFilterFieldsForm::ListKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_INSERT) AddFields();
    else if (Key == VK_DELETE) RemoveFields();
    else return;
    // Reached only for Insert and Delete; other keys have returned above and still get to the
    // list.
    Key = 0;
}

void TSelFilterFieldsForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_F1) return;
    kxALinkHelp(GetHandle(), u"TkxFilterDialog_SelectedFields");
    Key = 0;
}

// Returns true only after OK, and SelectedFields is not changed before then. Null arguments return
// false silently, while a missing or inactive dataset is reported to the user first.
Boolean kxSelectFilterableFields(TkxFilterDialog* Dialog, TStrings* SelectedFields) {
    if (!Dialog || !SelectedFields) return false;
    auto form = std::make_unique<TSelFilterFieldsForm>(Application);
    form->Dialog = Dialog;
    TDataSet* ds = Dialog->GetDataSource() ? Dialog->GetDataSource()->GetDataSet() : nullptr;
    if (!ds) {
        MessageDlg(u"Data source must reference a DataSet", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    if (!ds->GetActive()) {
        MessageDlg(u"Cannot edit field properties.  Dataset must be active.", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    Dialog->InitFields();
    TList* infos = Dialog->GetFieldList();
    for (Integer i = 0; i < infos->GetCount(); ++i) {
        auto* info = static_cast<TkxDBFieldInfo*>(infos->GetItems(i));
        if (kxValidFilterableFieldType(info->FieldType) ||
            (info->FieldType == ftBlob && Dialog->GetFilterMethod() == fdByFilter))
            form->SrcListItems->Add(info->PhysicalFieldName);
    }
    for (Integer i = 0; i < SelectedFields->GetCount(); ++i) {
        const String name = FieldPart(SelectedFields->GetStrings(i));
        // A name the dialog has no information for is not listed. As the result is built from
        // DstList, it drops out on OK unless the user adds it again.
        if (Dialog->GetDBInfoForField(name)) form->DstList->GetItems()->Add(name);
    }
    // Works on a copy of the lines, so Cancel leaves the caller's list as it was.
    form->SelectedList->Assign(SelectedFields);
    if (form->ShowModal() != mrOk) return false;
    // A label still being typed counts.
    if (form->FieldDisplay->GetModified()) form->StoreFieldDisplay();
    SelectedFields->Clear();
    TStrings* items = form->DstList->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i) {
        const Integer line = form->FindLine(items->GetStrings(i));
        // The order comes from DstList and the text, label included, from SelectedList; a name
        // without a line is written bare.
        SelectedFields->Add(line >= 0 ? form->SelectedList->GetStrings(line) : items->GetStrings(i));
    }
    return true;
}

} // namespace velmora
