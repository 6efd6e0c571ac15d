// Field layout editing: between the IDE and the select fields dialog. Finds
// a component's field list and dataset, rebuilds the list from the
// dataset's visible fields when asked, runs the dialog and writes the
// outcome back. The list changes only when the dialog is confirmed: a
// rebuild is made on a copy, so Cancel leaves the list, its widths and its
// labels as they were.
#pragma once

#include "design/kxselfld.h"
#include "platform/design/designintf.h"

namespace velmora {

class TDataSet;
class TStrings;

// The field list and dataset of Component (List is left unset for a
// dataset component; a component of another class that is no dataset
// raises EInvalidCast).
void GetComponentFieldList(TComponent* Component, TStrings*& List, TDataSet*& DataSet);

// True when the developer confirmed the dialog; List then holds the new
// list and UseTFields the dialog's flag.
Boolean EditSelectedFieldsProperty(TComponent* Component, TStrings* List, TDataSet* DataSet, IDesigner* Designer,
                                   Boolean Rebuild, Boolean& UseTFields, TkxSelectedPropertyType PropType);

// The grid's Selected, ControlType and PictureMasks.
class TSelectedFieldsProperty : public TPropertyEditor {
    VELMORA_CLASS(TSelectedFieldsProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// The field lists of lookup controls, lookup dialogs and record views.
class TkxDBLookupDisplayProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxDBLookupDisplayProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    // The first line of the component's field list.
    String GetValue() override;
    void Edit() override;
};

// The field list of a dataset component itself (not registered here).
class TkxTableDisplayProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxTableDisplayProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// Double-click on a grid.
class TkxDBGridComponentEditor : public TComponentEditor {
    VELMORA_CLASS(TkxDBGridComponentEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;
};

// Double-click on a lookup control or lookup dialog: never rebuilds.
class TkxDBLookupDisplayComponentEditor : public TComponentEditor {
    VELMORA_CLASS(TkxDBLookupDisplayComponentEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;
};

// Double-click on a record-view panel.
class TkxRecordViewPanelComponentEditor : public TComponentEditor {
    VELMORA_CLASS(TkxRecordViewPanelComponentEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;
};

} // namespace velmora
