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

// ---------------------------------------------------------------- property editors
// The ones for field lists are above; these show and edit the pack's other
// properties. "Multi" editors serve several selected components at once:
// the dialog runs on the first, its outcome is copied to the others.

// The grid's IndicatorButton: made when missing, then selected.
class TkxGridIndicatorProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxGridIndicatorProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// LookupField of the lookup combos: the lookup table's field names, or a
// table's first index fields.
class TkxIndexFieldProperty : public TStringProperty {
    VELMORA_CLASS(TkxIndexFieldProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& Proc) override;
};

// SearchField and DefaultField of the locate and filter dialogs.
class TkxSearchFieldProperty : public TStringProperty {
    VELMORA_CLASS(TkxSearchFieldProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& Proc) override;
};

// Items of a combo box or pick list, with or without mapped values.
class TkxComboItemsProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxComboItemsProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// The picture settings of masked edits.
class TkxPictureProperty : public TClassProperty {
    VELMORA_CLASS(TkxPictureProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// The regular-expression settings of masked edits.
class TkxRegexProperty : public TClassProperty {
    VELMORA_CLASS(TkxRegexProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// A published PictureMask string of a control that is no masked edit.
class TkxPicturePropertyGen : public TClassProperty {
    VELMORA_CLASS(TkxPicturePropertyGen, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// SelectedFields of the filter dialog.
class TkxFilterFieldsProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxFilterFieldsProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

// A caption of several lines, stored with single carriage returns.
class TkxMultiLineStringProperty : public TClassProperty {
    VELMORA_CLASS(TkxMultiLineStringProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    // Writes the first selected component only.
    void SetValue(const String& Value) override;
    void Edit() override;
};

// Lists the pack keeps for itself: shown, never edited.
class TkxControllerListProperty : public TStringProperty {
    VELMORA_CLASS(TkxControllerListProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
};
class TkxIndexDefsProperty : public TStringProperty {
    VELMORA_CLASS(TkxIndexDefsProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
};

} // namespace velmora
