/*
 * Carries a field layout from a component to the select fields dialog and back.
 * GetComponentFieldList finds the list and the dataset, and EditSelectedFieldsProperty edits a
 * working copy, optionally rebuilt from the dataset's fields, and assigns it back on OK. The
 * property and component editors at the end are thin entries: they differ in the rebuild flag, the
 * property type and what they refresh afterwards. A false result covers both a cancelled dialog
 * and a dataset that could not supply fields, and the list is unchanged in either case.
 */
#include "design/kxprpedt.h"

#include "design/kxselfld_internal.h"
#include "foundation/kxcommon.h"
#include "dbgrid/kxdbgrid.h"
#include "lookup/kxdblook.h"
#include "lookup/kxdblooklist.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "platform/rtl/numconv.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"

#include <vector>

namespace velmora {

namespace {

void Inform(const String& Text) { MessageDlg(Text, mtInformation, TMsgDlgButtons{mbOK}, 0); }

// A missing source and a source without a dataset both give null, so callers need one check for
// the two.
TDataSet* DataSetOf(TDataSource* Source) { return Source ? Source->GetDataSet() : nullptr; }

// The lookup and search dialogs are reached by their published members.
TStrings* PublishedList(TComponent* Component, const Char* Name) {
    return dynamic_cast<TStrings*>(GetObjectProp(Component, Name));
}
TDataSet* PublishedDataSet(TComponent* Component, const Char* Name) {
    return dynamic_cast<TDataSet*>(GetObjectProp(Component, Name));
}

// Lines may stop before the read-only flag or group; a missing part reads as empty instead of
// running past the end.
String Token(const std::vector<String>& Parts, size_t Index) { return Index < Parts.size() ? Parts[Index] : String(); }

// A new list from the dataset's visible fields into Rebuilt; each field
// keeps the read-only flag and group of its line in Old.
void RebuildList(TStrings* Old, TDataSet* DataSet, TkxSelectedPropertyType PropType, TStrings* Rebuilt) {
    // Old and Rebuilt must be different lists: clearing a shared one would lose the flags and
    // groups looked up below.
    Rebuilt->Clear();
    for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
        TField* field = DataSet->GetFields()->GetFields(i);
        // A hidden field drops out even when Old has a line for it.
        if (!field->GetVisible()) continue;
        // These stand for a field that has no line in Old: not read-only, no group.
        String readOnly = u"F", group;
        for (Integer j = 0; j < Old->GetCount(); ++j) {
            // Parts are name, width, label, read-only flag, group. From "City", "20", "Town", "T",
            // "Main" only "T" and "Main" are kept; width and label come from the field, so a
            // display width of 30 replaces the 20. The first matching line wins.
            const std::vector<String> parts = selfld::Split(Old->GetStrings(j), u'\t');
            if (parts[0] != field->GetFieldName()) continue;
            readOnly = Token(parts, 3);
            group = Token(parts, 4);
            break;
        }
        // This type gets a fixed width of 0 and the flag F, with no group, whatever the old line
        // held.
        if (PropType == sptObjectViewType)
            Rebuilt->Add(field->GetFieldName() + u"\t0\t" + field->GetDisplayLabel() + u"\tF");
        else
            Rebuilt->Add(field->GetFieldName() + u"\t" + IntToStr(field->GetDisplayWidth()) + u"\t" +
                         field->GetDisplayLabel() + u"\t" + readOnly + u"\t" + group);
    }
}

// The grid's double-click and its property editor share these steps.
void EditGridFields(TkxDBGrid* Grid, IDesigner* Designer) {
    TDataSource* source = Grid->GetDataSource();
    if (!source) return Inform(u"Grid requires a DataSource");
    if (!source->GetDataSet()) return Inform(u"Grid requires a DataSet");
    Boolean flag = Grid->GetUseTFields();
    if (EditSelectedFieldsProperty(Grid, Grid->GetSelected(), source->GetDataSet(), Designer, true, flag, sptNone)) {
        Grid->SetUseTFields(flag);
        Grid->RedrawGrid();
    } else if (!flag) {
        // The flag still has the grid's own value here, because a false result never writes it
        // back.
        Grid->ApplySelected();
    }
}

void EditLookupDisplay(TComponent* Component, IDesigner* Designer, Boolean Rebuild) {
    TStrings* list = nullptr;
    TDataSet* dataSet = nullptr;
    GetComponentFieldList(Component, list, dataSet);
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(Component);
    auto* panel = dynamic_cast<TkxRecordViewPanel*>(Component);
    const Boolean lookupDialog = kxIsClass(Component, u"TkxCustomLookupDialog");
    Boolean useTFields = false;
    TkxSelectedPropertyType propType = sptNone;
    // A component matched by none of these branches keeps useTFields false and sptNone, so even a
    // requested rebuild happens only when its list is empty.
    if (lookupDialog)
        useTFields = GetOrdProp(Component, u"UseTFields") != 0;
    else if (dynamic_cast<TkxRecordViewDialog*>(Component) || panel)
        propType = sptRecordViewType;
    else if (combo)
        useTFields = combo->GetUseTFields();
    // Checked before the dialog so that the message can name the property missing on this kind of
    // component.
    if (!dataSet) {
        if (kxIsClass(Component, u"TkxSearchDialog"))
            Inform(u"ShadowSearchTable is required to customize field layout of search dialog.");
        else if (dynamic_cast<TkxRecordViewDialog*>(Component))
            Inform(u"DataSet required to customize RecordViewDialog Layout.");
        else if (panel)
            Inform(u"DataSet required to customize RecordViewPanel Layout.");
        else
            Inform(u"Missing LookupTable");
        return;
    }
    if (!EditSelectedFieldsProperty(Component, list, dataSet, Designer, Rebuild, useTFields, propType)) return;
    // From here on the edit is confirmed and the list is already written; what follows brings the
    // dataset's fields and the component in line with it.
    if (useTFields) kxDataSetUpdateFieldProperties(dataSet, list);
    if (lookupDialog) SetOrdProp(Component, u"UseTFields", useTFields);
    if (combo) {
        combo->SetUseTFields(useTFields);
        combo->RefreshDisplay();
    }
    if (panel) panel->RecreateControls();
}

} // namespace

// The last branch sets only DataSet, so callers start with both pointers null and can tell that no
// list was found.
void GetComponentFieldList(TComponent* Component, TStrings*& List, TDataSet*& DataSet) {
    if (auto* lookupList = dynamic_cast<TkxDBLookupList*>(Component)) {
        List = lookupList->getSelectedFields();
        DataSet = lookupList->GetLookupTable();
    } else if (auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(Component)) {
        List = combo->GetSelected();
        DataSet = combo->GetLookupTable();
    } else if (kxIsClass(Component, u"TkxLookupDialog")) {
        List = PublishedList(Component, u"Selected");
        DataSet = PublishedDataSet(Component, u"LookupTable");
    } else if (kxIsClass(Component, u"TkxSearchDialog")) {
        List = PublishedList(Component, u"Selected");
        DataSet = PublishedDataSet(Component, u"ShadowSearchTable");
    } else if (auto* dialog = dynamic_cast<TkxRecordViewDialog*>(Component)) {
        List = dialog->GetSelected();
        DataSet = DataSetOf(dialog->GetDataSource());
    } else if (auto* panel = dynamic_cast<TkxRecordViewPanel*>(Component)) {
        List = panel->GetSelected();
        DataSet = DataSetOf(panel->GetDataSource());
    } else {
        DataSet = As<TDataSet>(Component);
    }
}

Boolean EditSelectedFieldsProperty(TComponent* Component, TStrings* List, TDataSet* DataSet, IDesigner* Designer,
                                   Boolean Rebuild, Boolean& UseTFields, TkxSelectedPropertyType PropType) {
    if (!List) throw EInvalidOperation(u"The component has no field list");
    // The dialog works on a copy: the list takes it only on OK, so a
    // cancelled rebuild leaves the old widths and labels.
    TStringList working;
    working.Assign(List);
    // A filled list is rebuilt only under UseTFields. With Rebuild true and UseTFields false, a
    // list of three lines is edited as it stands, while an empty one is filled from the fields.
    if (Rebuild && (UseTFields || List->GetCount() == 0)) {
        // An inactive dataset is still usable if it has fields; only a rebuild needs this, so
        // without one the dialog opens regardless.
        if (!DataSet || (!DataSet->GetActive() && DataSet->GetFieldCount() == 0)) {
            Inform(u"DataSet for this component must be active or have persistent fields to edit design.");
            return false;
        }
        RebuildList(List, DataSet, PropType, &working);
    }
    TStrings* edited = &working;
    // The dialog changes this copy, so cancelling leaves the caller's UseTFields alone.
    Boolean flag = UseTFields;
    if (!kxSelectTableFields(Component, DataSet, edited, flag, Designer, PropType)) return false;
    List->Assign(&working);
    UseTFields = flag;
    // The designer is told only after the list and flag hold their new values, and may be absent.
    if (Designer) Designer->Modified();
    selfld::kxDataModuleChanged(DataSet);
    if (kxIsClass(DataSet, u"TkxTable") && !kxIsTableQuery(DataSet)) DataSet->Refresh();
    return true;
}

// ---------------------------------------------------------------- editors

TPropertyAttributes TSelectedFieldsProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TSelectedFieldsProperty::GetValue() { return u"kxDBGrid"; }
void TSelectedFieldsProperty::Edit() {
    // Only the first selected component is edited.
    EditGridFields(As<TkxDBGrid>(dynamic_cast<TObject*>(GetComponent(0))), GetDesigner());
}

TPropertyAttributes TkxDBLookupDisplayProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxDBLookupDisplayProperty::GetValue() {
    TStrings* list = nullptr;
    TDataSet* dataSet = nullptr;
    GetComponentFieldList(As<TComponent>(GetComponent(0)), list, dataSet);
    // Empty when the component has no list or the list has no lines.
    return list && list->GetCount() > 0 ? list->GetStrings(0) : String();
}
// Asks for a rebuild, unlike the double click on the same components, which passes false.
void TkxDBLookupDisplayProperty::Edit() { EditLookupDisplay(As<TComponent>(GetComponent(0)), GetDesigner(), true); }

TPropertyAttributes TkxTableDisplayProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }
String TkxTableDisplayProperty::GetValue() { return u"<Display>"; }
void TkxTableDisplayProperty::Edit() {
    TStrings* unused = nullptr;
    TDataSet* dataSet = nullptr;
    GetComponentFieldList(As<TComponent>(GetComponent(0)), unused, dataSet);
    if (!dataSet) return Inform(u"Missing TableName property");
    // A temporary list, since a dataset has none of its own. Being empty, it is always rebuilt,
    // with every visible field starting as F without a group; on OK the result goes to the fields.
    TStringList list;
    Boolean useTFields = true;
    if (EditSelectedFieldsProperty(dataSet, &list, dataSet, GetDesigner(), true, useTFields, sptDataSetType))
        kxDataSetUpdateFieldProperties(dataSet, &list);
}


void TkxDBGridComponentEditor::Edit() { EditGridFields(As<TkxDBGrid>(GetComponent()), GetDesigner()); }

void TkxDBLookupDisplayComponentEditor::Edit() { EditLookupDisplay(GetComponent(), GetDesigner(), false); }

void TkxRecordViewPanelComponentEditor::Edit() {
    TStrings* list = nullptr;
    TDataSet* dataSet = nullptr;
    GetComponentFieldList(GetComponent(), list, dataSet);
    if (!dataSet) return Inform(u"Component requires a DataSourc/DataSet");
    // With false here, the panel's list is rebuilt only when it is empty; an existing layout opens
    // unchanged.
    Boolean useTFields = false;
    if (EditSelectedFieldsProperty(GetComponent(), list, dataSet, GetDesigner(), true, useTFields, sptRecordViewType))
        As<TkxRecordViewPanel>(GetComponent())->RecreateControls();
}

} // namespace velmora
