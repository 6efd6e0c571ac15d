// The published grid's column-selection dialog: the fields it does not
// show are offered in a check-box tree (OnAddSelectColumn may leave one out
// or put it under a category), and the checked ones are inserted next to a
// column when the dialog closes with OK.
#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxgridselectcolumns.h"

#include <memory>

namespace velmora {

void TkxDBGrid::DoInitSelectColumnsDialog(TCustomForm* Form) {
    auto* form = dynamic_cast<TkxGridSelectColumnsForm*>(Form);
    if (!form) return;
    TkxSelectColumnsTreeView* tree = form->TreeView1;
    tree->FGrid = this;
    Boolean doDefault = true;
    if (OnInitSelectColumnsDialog) OnInitSelectColumnsDialog(Form, tree, doDefault);
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!doDefault || !ds) return;

    Boolean categorised = false;
    TFields* fields = ds->GetFields();
    for (Integer i = 0; i < fields->GetCount(); ++i) {
        TField* f = fields->GetFields(i);
        TkxColumn* column = ColumnByName(f->GetFieldName());
        if (column && !column->GetFieldName().empty() && column->GetVisible()) continue;
        String groups;
        Boolean canAdd = true;
        DoOnAddSelectColumn(f, groups, canAdd);
        if (!canAdd) continue;
        if (groups.empty()) {
            tree->AddFieldNode(nullptr, f->GetDisplayLabel(), f->GetFieldName());
            continue;
        }
        TkxSelectColumnsTreeNode* category = tree->FindCategory(groups);
        if (!category) category = tree->AddCategory(groups);
        tree->AddFieldNode(category, f->GetDisplayLabel(), f->GetFieldName());
        categorised = true;
    }
    if (categorised) {
        TkxTreeViewOptions options = tree->GetOptions();
        options.Include(kxtvoShowRoot);
        tree->SetOptions(options);
    }
    const TkxSortType sort = tree->GetSortType();
    if (sort == kxtstText || sort == kxtstBoth || ((sort == kxtstData || sort == kxtstBoth) && tree->OnCompare))
        tree->AlphaSort();
}

Boolean TkxDBGrid::ExecuteSelectGridColumnsDialog(const String& curField, Boolean insertBefore) {
    std::unique_ptr<TkxGridSelectColumnsForm> form(new TkxGridSelectColumnsForm(this));
    form->FGrid = this;
    DoInitSelectColumnsDialog(form.get());
    if (form->ShowModal() != mrOk) return false;
    const std::vector<String> names = kxCheckedSelectColumns(form->TreeView1);
    form.reset();
    for (const String& name : names) {
        // Found again for each field: an insertion relays the columns out.
        // A curField without column answers the placeholder: after it is
        // the top, before it the end.
        TkxColumn* column = ColumnByName(curField);
        if (insertBefore)
            column->InsertBeforeColumn(name);
        else
            column->InsertAfterColumn(name);
    }
    // A grid laid out from Selected shows the new lines only once it lays
    // its columns out again (with UseTFields the dataset's fields did).
    if (!names.empty() && !GetUseTFields()) LayoutChanged();
    return true;
}

} // namespace velmora
