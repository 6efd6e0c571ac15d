/*
 * Implements the form designer and the base property and component editors that work through it.
 * TFormDesigner resolves names, selects, and creates components against a single root, which
 * becomes the owner of what it creates. A property editor holds one entry per edited instance,
 * filled by SetPropEntry before use; its getters read entry 0, while its ordinal, string and
 * component setters write each entry. Those setters then call Modified, which passes to the
 * designer and fires OnModified. Component references are shown as names, and the designer's
 * lookup turns them back into objects.
 */
#include "platform/design/designintf.h"

#include "platform/controls/control.h"
#include "platform/controls/forms.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/variant.h"

#include <algorithm>

namespace velmora {

// ---------------------------------------------------------------- designer

TFormDesigner::TFormDesigner(TComponent* Root) : FRoot(Root) {
    if (auto* form = dynamic_cast<TCustomForm*>(FRoot)) form->SetDesigner(this);
    if (FRoot) FRoot->SetDesigning(true);
}

TFormDesigner::~TFormDesigner() {
    // Clears the link only while it still points here, so a designer installed on the form later
    // keeps its place.
    if (auto* form = dynamic_cast<TCustomForm*>(FRoot))
        if (form->GetDesigner() == this) form->SetDesigner(nullptr);
}

void TFormDesigner::Modified() {
    ++FModifiedCount;
    if (OnModified) OnModified();
}

// Replaces the whole selection, so it holds one item at most after this call; null just empties
// it.
void TFormDesigner::SelectComponent(TPersistent* Instance) {
    FSelection.clear();
    if (Instance) FSelection.push_back(Instance);
}

bool TFormDesigner::IsSelected(TPersistent* Instance) {
    return std::find(FSelection.begin(), FSelection.end(), Instance) != FSelection.end();
}

bool TFormDesigner::IsDesignMsg(TControl*, TMessage&) { return false; }

void TFormDesigner::Notification(TComponent* AComponent, TOperation Operation) {
    // A component being removed must leave the selection, or FSelection would keep a pointer to a
    // destroyed object.
    if (Operation == opRemove)
        FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), static_cast<TPersistent*>(AComponent)),
                         FSelection.end());
}

// An empty new name passes unchecked. Finding the component itself is no clash, so a root named
// Form1 may become form1, although the lookup matches it.
void TFormDesigner::ValidateRename(TComponent* AComponent, const String&, const String& NewName) {
    if (NewName.empty()) return;
    TComponent* other = GetComponent(NewName);
    if (other && other != AComponent)
        throw EComponentError(u"A component named " + NewName + u" already exists");
}

TComponent* TFormDesigner::GetComponent(const String& Name) {
    if (!FRoot || Name.empty()) return nullptr;
    // The root is compared separately because FindComponent searches the components it owns, not
    // itself.
    if (SameText(FRoot->GetName(), Name)) return FRoot;
    return FRoot->FindComponent(Name);
}

// Reports what the root owns but not the root. Unnamed components are skipped, since the name is
// all the callback receives; a null ComponentClass lets every class through.
void TFormDesigner::GetComponentNames(TClass ComponentClass, const TGetStrProc& Proc) {
    if (!FRoot) return;
    for (Integer i = 0; i < FRoot->GetComponentCount(); ++i) {
        TComponent* c = FRoot->GetComponents(i);
        if (!c->GetName().empty() && (!ComponentClass || c->ClassType()->InheritsFrom(ComponentClass)))
            Proc(c->GetName());
    }
}

String TFormDesigner::UniqueName(const String& BaseName) {
    String base = BaseName;
    // The size test keeps a lone letter: TButton becomes Button, while T stays T and yields T1.
    // Hence base is empty below only when BaseName was.
    if (base.size() > 1 && (base[0] == u'T' || base[0] == u't')) base.erase(0, 1);
    if (base.empty()) base = u"Component";
    // Takes the lowest free number from 1 up: with Button1 and Button3 present, the result is
    // Button2.
    for (Integer n = 1;; ++n) {
        String name = base + IntToStr(n);
        if (!GetComponent(name)) return name;
    }
}

// The root owns the new component whatever Parent is; Parent matters for controls only. A failure
// during setup deletes the half-built component and rethrows, so the designer is not marked
// modified.
TComponent* TFormDesigner::CreateComponent(TClass ComponentClass, TComponent* Parent, Integer Left, Integer Top,
                                           Integer Width, Integer Height) {
    if (!FRoot) throw EInvalidOperation(u"The designer has no root");
    TComponent* c = TComponentClass(ComponentClass).Create(FRoot);
    try {
        c->SetDesigning(true);
        c->SetName(UniqueName(ComponentClass->ClassName()));
        if (auto* control = dynamic_cast<TControl*>(c)) {
            // A null Parent falls back to the root. If the chosen component is not a TWinControl
            // the cast gives null, and the control gets bounds but no parent.
            auto* parent = dynamic_cast<TWinControl*>(Parent ? Parent : FRoot);
            if (parent) control->SetParent(parent);
            // A zero or negative size keeps the control's own: Width 0 with Height 40 changes only
            // the height.
            control->SetBounds(Left, Top, Width > 0 ? Width : control->GetWidth(),
                               Height > 0 ? Height : control->GetHeight());
        }
    } catch (...) {
        delete c;
        throw;
    }
    // Stays outside the try so that an exception from OnModified does not delete a finished
    // component.
    Modified();
    return c;
}

// ---------------------------------------------------------------- property editors

TPropertyEditor::TPropertyEditor(IDesigner* ADesigner, Integer APropCount)
    : FDesigner(ADesigner), FProps(std::max(APropCount, 1)) {}

// The constructor reserves at least one slot, so index 0 is valid even for a requested count of 0.
void TPropertyEditor::SetPropEntry(Integer Index, TPersistent* AInstance, PPropInfo APropInfo) {
    if (Index < 0 || Index >= GetPropCount()) throw EListError(u"Property entry index out of bounds");
    FProps[Index] = {AInstance, APropInfo};
}

// Guards the accessors: a slot whose PropInfo is still null counts as missing, so reading a value
// before SetPropEntry raises EPropertyError instead of following a null pointer.
const TPropertyEditor::TEntry& TPropertyEditor::Entry(Integer Index) const {
    if (Index < 0 || Index >= GetPropCount() || !FProps[Index].PropInfo)
        throw EPropertyError(u"The property editor has no property");
    return FProps[Index];
}

TPropertyAttributes TPropertyEditor::GetAttributes() { return TPropertyAttributes{paRevertable}; }
String TPropertyEditor::GetValue() { return u"(unknown)"; }
// Refuses all text by default; a descendant must override this to accept edits.
void TPropertyEditor::SetValue(const String&) { throw EPropertyError(SInvalidPropertyValue); }
void TPropertyEditor::Edit() {}
void TPropertyEditor::GetValues(const TGetStrProc&) {}

// Compares each later entry with entry 0 as text. Values 5, 5, 7 pass at index 1 and fail at index
// 2; a single entry is equal without being read.
bool TPropertyEditor::AllEqual() {
    for (Integer i = 1; i < GetPropCount(); ++i)
        if (VarToStr(GetPropValue(Entry(i).Instance, Entry(i).PropInfo, true)) !=
            VarToStr(GetPropValue(Entry(0).Instance, Entry(0).PropInfo, true)))
            return false;
    return true;
}

String TPropertyEditor::GetName() const { return Entry(0).PropInfo->Name; }
TPersistent* TPropertyEditor::GetComponent(Integer Index) const { return Entry(Index).Instance; }
PPropInfo TPropertyEditor::GetPropInfo() const { return Entry(0).PropInfo; }
PTypeInfo TPropertyEditor::GetPropType() const { return Entry(0).PropInfo->PropType; }

Int64 TPropertyEditor::GetOrdValue() const { return GetOrdProp(Entry(0).Instance, Entry(0).PropInfo); }
String TPropertyEditor::GetStrValue() const { return GetStrProp(Entry(0).Instance, Entry(0).PropInfo); }
TObject* TPropertyEditor::GetObjectValue() const { return GetObjectProp(Entry(0).Instance, Entry(0).PropInfo); }

// Writes every instance first and reports once, so changing three selected components raises the
// designer's modified count by one.
void TPropertyEditor::SetOrdValue(Int64 Value) {
    for (Integer i = 0; i < GetPropCount(); ++i) SetOrdProp(Entry(i).Instance, Entry(i).PropInfo, Value);
    Modified();
}

void TPropertyEditor::SetStrValue(const String& Value) {
    for (Integer i = 0; i < GetPropCount(); ++i) SetStrProp(Entry(i).Instance, Entry(i).PropInfo, Value);
    Modified();
}

void TPropertyEditor::Modified() {
    // An editor may have no designer; the values are still written, just not reported.
    if (FDesigner) FDesigner->Modified();
}

TPropertyAttributes TStringProperty::GetAttributes() { return TPropertyAttributes{paMultiSelect, paRevertable}; }

TPropertyAttributes TIntegerProperty::GetAttributes() { return TPropertyAttributes{paMultiSelect, paRevertable}; }
String TIntegerProperty::GetValue() { return IntToStr(GetOrdValue()); }
// The text is converted before SetOrdValue starts, so input that StrToInt rejects changes no
// instance.
void TIntegerProperty::SetValue(const String& Value) { SetOrdValue(StrToInt(Trim(Value))); }

TPropertyAttributes TClassProperty::GetAttributes() {
    return TPropertyAttributes{paMultiSelect, paSubProperties, paReadOnly};
}
String TClassProperty::GetValue() {
    TClass c = GetPropType() ? GetPropType()->ClassType : nullptr;
    return u"(" + (c ? c->ClassName() : GetPropType()->Name) + u")";
}

TPropertyAttributes TComponentProperty::GetAttributes() {
    return TPropertyAttributes{paMultiSelect, paValueList, paSortList, paRevertable};
}
// A null reference shows as empty text, which SetValue reads back as null.
String TComponentProperty::GetValue() {
    auto* c = dynamic_cast<TComponent*>(GetObjectValue());
    return c ? c->GetName() : String();
}
// Empty text clears the reference. Otherwise the name must resolve through the designer to a
// component of the property's class; without a designer any name is refused. The check finishes
// before the first write, so a bad name leaves every instance unchanged.
void TComponentProperty::SetValue(const String& Value) {
    TComponent* c = nullptr;
    if (!Value.empty()) {
        c = GetDesigner() ? GetDesigner()->GetComponent(Value) : nullptr;
        TClass wanted = GetPropType()->ClassType;
        if (!c || (wanted && !c->ClassType()->InheritsFrom(wanted))) throw EPropertyError(SInvalidPropertyValue);
    }
    for (Integer i = 0; i < GetPropCount(); ++i) SetObjectProp(GetComponent(i), GetPropInfo(), c);
    Modified();
}
// Filters by the same class that SetValue checks, so the offered names fit the property's type.
void TComponentProperty::GetValues(const TGetStrProc& Proc) {
    if (GetDesigner()) GetDesigner()->GetComponentNames(GetPropType()->ClassType, Proc);
}

// Insets the text by one unit from the top left corner: a Rect starting at 10, 20 draws at 11, 21.
// The name and value helpers below both draw through here, so they share this layout.
void DefaultPropertyListDrawValue(const String& Value, TCanvas* Canvas, const TRect& Rect, bool) {
    Canvas->TextRect(Rect, Rect.Left + 1, Rect.Top + 1, Value);
}
void DefaultPropertyDrawName(TPropertyEditor* Prop, TCanvas* Canvas, const TRect& Rect) {
    DefaultPropertyListDrawValue(Prop->GetName(), Canvas, Rect, false);
}
void DefaultPropertyDrawValue(TPropertyEditor* Prop, TCanvas* Canvas, const TRect& Rect) {
    DefaultPropertyListDrawValue(Prop->GetValue(), Canvas, Rect, false);
}

// ---------------------------------------------------------------- component editors

TComponentEditor::TComponentEditor(TComponent* AComponent, IDesigner* ADesigner)
    : FComponent(AComponent), FDesigner(ADesigner) {}

// Verb 0 is the default action, so a descendant's verb order decides what Edit does. With the base
// count of 0 nothing runs.
void TComponentEditor::Edit() {
    if (GetVerbCount() > 0) ExecuteVerb(0);
}
void TComponentEditor::ExecuteVerb(Integer) {}
String TComponentEditor::GetVerb(Integer) { return String(); }
Integer TComponentEditor::GetVerbCount() { return 0; }
void TComponentEditor::PrepareItem(Integer, TMenuItem*) {}

} // namespace velmora
