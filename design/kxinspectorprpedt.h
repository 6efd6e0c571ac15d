// Property editors of the data inspector's items: the custom control (a
// windowed control of the form being designed), the data field (of the
// item's effective data source), and the picture and expression settings
// of several items at once, and the inspector's own item tree.
#pragma once

#include "platform/design/designintf.h"

namespace velmora {

class TkxCustomEditPropertyEditor : public TComponentProperty {
    VELMORA_CLASS(TkxCustomEditPropertyEditor, TComponentProperty)
public:
    using TComponentProperty::TComponentProperty;
    void GetValues(const TGetStrProc& Proc) override;
    // The filter of the designer's names: windowed controls of this form.
    void kxGetStrProc(const String& S);

private:
    const TGetStrProc* FProc = nullptr;
};

class TkxDataFieldEditor : public TStringProperty {
    VELMORA_CLASS(TkxDataFieldEditor, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& Proc) override;
};

// The sub-items list of an item: the pack's own.
class TkxInspectorItemsProperty : public TStringProperty {
    VELMORA_CLASS(TkxInspectorItemsProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
};

// Items of the data inspector: the inspector items editor.
class TkxInspectorCollectionEditor : public TPropertyEditor {
    VELMORA_CLASS(TkxInspectorCollectionEditor, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    // A dialog on a data inspector, read-only on anything else.
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

class TkxObjPictureProperty : public TClassProperty {
    VELMORA_CLASS(TkxObjPictureProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

class TkxObjRegexProperty : public TClassProperty {
    VELMORA_CLASS(TkxObjRegexProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void Edit() override;
};

} // namespace velmora
