/*
 * Fills the design-time property lists and runs the dialogs for inspector items. The editors reach
 * the selected objects by index through GetComponent and cast them, so an object of another class
 * turns into null and is passed over. The picture and regex editors let a design window change the
 * first item's settings in place, then copy them to the other selected items. Modified is called
 * last, once the window was accepted.
 */
#include "design/kxinspectorprpedt.h"

#include "design/kxinspectorprop.h"
#include "design/kxprppic.h"
#include "design/kxprprx.h"
#include "edits/kxdbedit.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "recordview/kxdatainspector.h"

namespace velmora {

namespace {

TkxInspectorItem* Item(const TPropertyEditor* Editor, Integer Index) {
    return dynamic_cast<TkxInspectorItem*>(Editor->GetComponent(Index));
}

// paReadOnly stops typing into the value, so changes go through the dialog; paMultiSelect keeps
// the property available when several items are selected.
const TPropertyAttributes kMultiDialog{paSubProperties, paDialog, paMultiSelect, paReadOnly};

// The parent of the hidden edit the mask windows work on.
TWinControl* RootForm(IDesigner* Designer) {
    return Designer ? dynamic_cast<TWinControl*>(Designer->GetRoot()) : nullptr;
}

} // namespace

// The inherited lister gets a lambda in place of Proc, which sends each name through kxGetStrProc.
// FProc borrows the address of the caller's Proc, so it must be cleared on both ways out, or it
// would dangle after the call.
void TkxCustomEditPropertyEditor::GetValues(const TGetStrProc& Proc) {
    FProc = &Proc;
    try {
        TComponentProperty::GetValues([this](const String& S) { kxGetStrProc(S); });
    } catch (...) {
        FProc = nullptr;
        throw;
    }
    FProc = nullptr;
}

void TkxCustomEditPropertyEditor::kxGetStrProc(const String& S) {
    // A name with a dot is dropped before the lookup, so "Form2.Edit1" is not offered while
    // "Edit1" goes on to the control test.
    if (!FProc || !GetDesigner() || S.find(u'.') != String::npos) return;
    if (dynamic_cast<TWinControl*>(GetDesigner()->GetComponent(S))) (*FProc)(S);
}

TPropertyAttributes TkxDataFieldEditor::GetAttributes() { return TPropertyAttributes{paValueList, paSortList}; }
void TkxDataFieldEditor::GetValues(const TGetStrProc& Proc) {
    // The first selected item decides the list. Without an item, a source or a dataset the list
    // stays empty.
    TkxInspectorItem* item = Item(this, 0);
    TDataSource* source = item ? item->GetEffectiveDataSource() : nullptr;
    TDataSet* dataSet = source ? source->GetDataSet() : nullptr;
    if (!dataSet) return;
    for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) {
        TField* field = dataSet->GetFields()->GetFields(i);
        if (field->GetDataType() == ftBytes || field->GetDataType() == ftVarBytes) continue;
        Proc(field->GetFieldName());
    }
}

TPropertyAttributes TkxInspectorItemsProperty::GetAttributes() { return TPropertyAttributes{paReadOnly}; }
String TkxInspectorItemsProperty::GetValue() { return u"<Velmora use only>"; }

TPropertyAttributes TkxInspectorCollectionEditor::GetAttributes() {
    if (dynamic_cast<TkxDataInspector*>(GetComponent(0))) return TPropertyAttributes{paDialog};
    return TPropertyAttributes{paReadOnly};
}
String TkxInspectorCollectionEditor::GetValue() { return u"<Items>"; }
void TkxInspectorCollectionEditor::Edit() {
    auto* inspector = dynamic_cast<TkxDataInspector*>(GetComponent(0));
    if (!inspector) return;
    ExecuteInspectorEditor(GetDesigner(), inspector);
    Modified();
}

TPropertyAttributes TkxObjPictureProperty::GetAttributes() { return kMultiDialog; }
String TkxObjPictureProperty::GetValue() {
    TkxInspectorItem* item = Item(this, 0);
    return item ? item->GetPicture()->GetPictureMask() : String();
}
// With three items selected, item 0 is edited through its own picture object, and items 1 and 2
// then receive its mask, auto-fill and invalid-exit settings. A cancelled window copies nothing.
void TkxObjPictureProperty::Edit() {
    TkxInspectorItem* first = Item(this, 0);
    if (!first) return;
    TkxDBPicture* picture = first->GetPicture();
    if (!kxPrpEdit_PictureMask3(picture, RootForm(GetDesigner()))) return;
    for (Integer i = 1; i < GetPropCount(); ++i)
        if (TkxInspectorItem* item = Item(this, i)) {
            item->GetPicture()->SetPictureMask(picture->GetPictureMask());
            item->GetPicture()->SetAutoFill(picture->GetAutoFill());
            item->GetPicture()->SetAllowInvalidExit(picture->GetAllowInvalidExit());
        }
    Modified();
}

TPropertyAttributes TkxObjRegexProperty::GetAttributes() { return kMultiDialog; }
String TkxObjRegexProperty::GetValue() {
    TkxInspectorItem* item = Item(this, 0);
    return item ? item->GetRegexMask()->GetMask() : String();
}
// Works like the picture editor, with mask, case sensitivity and error message as the copied
// settings.
void TkxObjRegexProperty::Edit() {
    TkxInspectorItem* first = Item(this, 0);
    if (!first) return;
    TkxRegexMask* mask = first->GetRegexMask();
    if (!kxPrpEdit_RegexMask3(mask, RootForm(GetDesigner()))) return;
    for (Integer i = 1; i < GetPropCount(); ++i)
        if (TkxInspectorItem* item = Item(this, i)) {
            item->GetRegexMask()->SetMask(mask->GetMask());
            item->GetRegexMask()->SetCaseSensitive(mask->GetCaseSensitive());
            item->GetRegexMask()->SetErrorMessage(mask->GetErrorMessage());
        }
    Modified();
}

} // namespace velmora
