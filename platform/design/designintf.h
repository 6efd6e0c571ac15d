// The design host: what design-time editors ask of the IDE. A designer
// stands for one form or module being designed: it hears that the form
// changed, keeps the selection, creates components on it under names no
// other component of the root holds. Property editors show and edit one
// published property of the selected components (its attributes, its value
// text, a dialog); component editors add verbs to a component's context
// menu and run on its double click. Editors are made by the registry
// (designreg.h) and live for one use.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/designer.h"
#include "platform/rtl/types.h"

#include <functional>
#include <vector>

namespace velmora {

class TCanvas;
class TMenuItem;

enum TPropertyAttribute {
    paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate, paSortList, paReadOnly,
    paRevertable, paFullWidthName, paVolatileSubProperties, paVCL, paNotNestable, paValueEditable
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

using TGetStrProc = std::function<void(const String& S)>;

// What an editor asks of the designer of the form it works on.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    // The designed form or module changed: the IDE marks it for saving.
    virtual void Modified() = 0;
    // The form, frame or module being designed.
    virtual TComponent* GetRoot() = 0;
    virtual void SelectComponent(TPersistent* Instance) = 0;
    virtual void GetSelections(std::vector<TPersistent*>& List) = 0;
    virtual void SetSelections(const std::vector<TPersistent*>& List) = 0;
    // A new component of the class, owned by the root, named uniquely, put on
    // Parent (when it is a control and Parent a windowed control) at the
    // bounds given; a width or height of 0 keeps the class's own.
    virtual TComponent* CreateComponent(TClass ComponentClass, TComponent* Parent, Integer Left, Integer Top,
                                        Integer Width, Integer Height) = 0;
    // BaseName followed by the first number from 1 that no component of the
    // root holds as a name (a leading "T" of a class name is dropped).
    virtual String UniqueName(const String& BaseName) = 0;
    // The root's component of that name (the root itself too); null when none.
    virtual TComponent* GetComponent(const String& Name) = 0;
    // The names of the root's components of the class (or descendants).
    virtual void GetComponentNames(TClass ComponentClass, const TGetStrProc& Proc) = 0;
};

// The designer the IDE stand-in gives a form: it is also the form's designer
// hook (a form designed by it finds it through FindDesigner).
class TFormDesigner : public IDesigner, public IDesignerHook {
public:
    // Root is not owned; a form root gets this designer as its hook and the
    // designing state, and loses both when the designer goes.
    explicit TFormDesigner(TComponent* Root);
    ~TFormDesigner() override;

    // How often Modified was called; OnModified hears each call.
    Integer GetModifiedCount() const { return FModifiedCount; }
    std::function<void()> OnModified;

    // IDesigner
    void Modified() override;
    TComponent* GetRoot() override { return FRoot; }
    void SelectComponent(TPersistent* Instance) override;
    void GetSelections(std::vector<TPersistent*>& List) override { List = FSelection; }
    void SetSelections(const std::vector<TPersistent*>& List) override { FSelection = List; }
    TComponent* CreateComponent(TClass ComponentClass, TComponent* Parent, Integer Left, Integer Top, Integer Width,
                                Integer Height) override;
    String UniqueName(const String& BaseName) override;
    TComponent* GetComponent(const String& Name) override;
    void GetComponentNames(TClass ComponentClass, const TGetStrProc& Proc) override;

    // IDesignerHook
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) override;
    bool IsSelected(TPersistent* Instance) override;
    bool IsDesignMsg(TControl* Sender, TMessage& Message) override;

private:
    TComponent* FRoot;
    Integer FModifiedCount = 0;
    std::vector<TPersistent*> FSelection;
};

// Edits one published property of the components selected (PropCount of
// them, each set by SetPropEntry before use).
class TPropertyEditor : public TObject {
    VELMORA_CLASS(TPropertyEditor, TObject)
public:
    TPropertyEditor(IDesigner* ADesigner, Integer APropCount);

    void SetPropEntry(Integer Index, TPersistent* AInstance, PPropInfo APropInfo);

    // [paRevertable] unless a descendant says more.
    virtual TPropertyAttributes GetAttributes();
    // The text the object inspector shows: "(unknown)" here.
    virtual String GetValue();
    // The text typed in the object inspector; the base refuses it.
    virtual void SetValue(const String& Value);
    // The dialog of a paDialog editor; nothing here.
    virtual void Edit();
    // The values of a paValueList editor's drop-down; none here.
    virtual void GetValues(const TGetStrProc& Proc);
    // Whether all components share one value (the inspector shows it).
    virtual bool AllEqual();

    String GetName() const;
    Integer GetPropCount() const { return Integer(FProps.size()); }
    TPersistent* GetComponent(Integer Index) const;
    PPropInfo GetPropInfo() const;
    PTypeInfo GetPropType() const;
    IDesigner* GetDesigner() const { return FDesigner; }

    // The first component's value; the setters write every component's and
    // tell the designer.
    Int64 GetOrdValue() const;
    void SetOrdValue(Int64 Value);
    String GetStrValue() const;
    void SetStrValue(const String& Value);
    TObject* GetObjectValue() const;
    // Tells the designer that the designed form changed.
    void Modified();

private:
    struct TEntry {
        TPersistent* Instance = nullptr;
        PPropInfo PropInfo = nullptr;
    };
    const TEntry& Entry(Integer Index) const;
    IDesigner* FDesigner;
    std::vector<TEntry> FProps;
};

// A string property typed as text.
class TStringProperty : public TPropertyEditor {
    VELMORA_CLASS(TStringProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override { return GetStrValue(); }
    void SetValue(const String& Value) override { SetStrValue(Value); }
};

// An integer property; text that is no integer raises EConvertError.
class TIntegerProperty : public TPropertyEditor {
    VELMORA_CLASS(TIntegerProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void SetValue(const String& Value) override;
};

// An object property held by the component: its class name in parentheses,
// its own published members as sub-properties.
class TClassProperty : public TPropertyEditor {
    VELMORA_CLASS(TClassProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
};

// A reference to another component of the form: its name; the names of the
// root's components of the property's class to choose from.
class TComponentProperty : public TPropertyEditor {
    VELMORA_CLASS(TComponentProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    // An empty text clears the reference; a name the root lacks raises
    // EPropertyError "Invalid property value".
    void SetValue(const String& Value) override;
    void GetValues(const TGetStrProc& Proc) override;
};

// Property editors that draw their own name or value in the object
// inspector, and the items of their drop-down list.
class ICustomPropertyDrawing {
public:
    virtual ~ICustomPropertyDrawing() = default;
    virtual void PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
    virtual void PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
};
// ... and the rectangles the inspector gives the name and the value.
class ICustomPropertyDrawing80 : public ICustomPropertyDrawing {
public:
    virtual TRect PropDrawNameRect(const TRect& ARect) = 0;
    virtual TRect PropDrawValueRect(const TRect& ARect) = 0;
};
class ICustomPropertyListDrawing {
public:
    virtual ~ICustomPropertyListDrawing() = default;
    virtual void ListMeasureWidth(const String& Value, TCanvas* ACanvas, Integer& AWidth) = 0;
    virtual void ListMeasureHeight(const String& Value, TCanvas* ACanvas, Integer& AHeight) = 0;
    virtual void ListDrawValue(const String& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) = 0;
};
// The inspector's own drawing: the name or value text in the rectangle,
// clipped to it, one pixel in from its left edge.
void DefaultPropertyDrawName(TPropertyEditor* Prop, TCanvas* Canvas, const TRect& Rect);
void DefaultPropertyDrawValue(TPropertyEditor* Prop, TCanvas* Canvas, const TRect& Rect);
void DefaultPropertyListDrawValue(const String& Value, TCanvas* Canvas, const TRect& Rect, bool Selected);

// Verbs on a component's context menu, and its double click.
class TComponentEditor : public TObject {
    VELMORA_CLASS(TComponentEditor, TObject)
public:
    TComponentEditor(TComponent* AComponent, IDesigner* ADesigner);

    // The double click: the first verb when there is one.
    virtual void Edit();
    virtual void ExecuteVerb(Integer Index);
    virtual String GetVerb(Integer Index);
    virtual Integer GetVerbCount();
    // Lets the editor adjust the menu item of a verb before it shows.
    virtual void PrepareItem(Integer Index, TMenuItem* AItem);

    TComponent* GetComponent() const { return FComponent; }
    IDesigner* GetDesigner() const { return FDesigner; }

private:
    TComponent* FComponent;
    IDesigner* FDesigner;
};

} // namespace velmora
