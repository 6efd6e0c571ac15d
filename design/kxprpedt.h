// Field layout editing: between the IDE and the select fields dialog. Finds
// a component's field list and dataset, rebuilds the list from the
// dataset's visible fields when asked, runs the dialog and writes the
// outcome back. The list changes only when the dialog is confirmed: a
// rebuild is made on a copy, so Cancel leaves the list, its widths and its
// labels as they were.
#pragma once

#include "design/kxselfld.h"
#include "platform/design/designintf.h"

#include <memory>
#include <vector>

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

// ---------------------------------------------------------------- component editors

class TMenuItem;

// One control that the grid and inspector editors can drop in as a custom
// control.
struct TComponentData {
    explicit TComponentData(TClass classtype) : classdesc(classtype) {}
    TClass classdesc;
};
// The droppable controls; an entry's index is the Tag of its menu item.
const std::vector<std::unique_ptr<TComponentData>>& EditComponentList();

// The pack's base editor: the About verb.
class TkxComponentEditor : public TComponentEditor {
    VELMORA_CLASS(TkxComponentEditor, TComponentEditor)
public:
    TkxComponentEditor(TComponent* AComponent, IDesigner* ADesigner);
    // The design host has no code editor to open a default event in, so a
    // double click on a component without its own editing does nothing.
    void Edit() override;
    void ExecuteVerb(Integer Index) override;
    String GetVerb(Integer Index) override;
    Integer GetVerbCount() override;
    // The click of an "&Add Custom Control" sub-item: its Tag's control is
    // made inside the component.
    virtual void DoCreateControlItem(TObject* Sender);
};

// Shows the about form with the pack's version.
void ShowAboutBox();

// A grid: custom controls are added and cleared.
class TkxGridComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxGridComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void ExecuteVerb(Integer Index) override;
    String GetVerb(Integer Index) override;
    Integer GetVerbCount() override;
};

// Double-click on a grid: its field list.
class TkxDBGridComponentEditor : public TkxGridComponentEditor {
    VELMORA_CLASS(TkxDBGridComponentEditor, TkxGridComponentEditor)
public:
    using TkxGridComponentEditor::TkxGridComponentEditor;
    void Edit() override;
    void PrepareItem(Integer Index, TMenuItem* AItem) override;
};

// The data inspector: custom controls are added; the double click opens
// the inspector items editor.
class TkxObjectViewComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxObjectViewComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void Edit() override;
    String GetVerb(Integer Index) override;
    Integer GetVerbCount() override;
    void PrepareItem(Integer Index, TMenuItem* AItem) override;
};

// Double-click on a lookup control or lookup dialog: never rebuilds.
class TkxDBLookupDisplayComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxDBLookupDisplayComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void Edit() override;
};

// Double-click on a record-view panel.
class TkxRecordViewPanelComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxRecordViewPanelComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void Edit() override;
};

// Double-click on a record-view dialog: shown as at run time.
class TkxRecordViewComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxRecordViewComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void Edit() override;
};

// Double-click on a rich edit: its editor window on the design-time text.
class TkxRichEditComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxRichEditComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
    void Edit() override;
};

// Double-click on a rich edit bar: the same for the rich edit it carries;
// nothing when it has none.
class TkxRichEditBarComponentEditor : public TkxComponentEditor {
    VELMORA_CLASS(TkxRichEditBarComponentEditor, TkxComponentEditor)
public:
    using TkxComponentEditor::TkxComponentEditor;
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

// Lines of the rich edit: its editor window, as its double click.
class TkxRichEditItemsProperty : public TPropertyEditor {
    VELMORA_CLASS(TkxRichEditItemsProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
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
