// The registration registry of design-time packages: the palette pages and
// the classes on them, the component and property editors bound to classes
// and properties, the property categories, the classes registered only for
// streaming, and each package's description. A package registers inside
// BeginPackage/EndPackage (what the IDE does around its Register routine);
// unloading it removes what it registered.
//
// Lookups follow the IDE: a component editor serves its class and every
// descendant, the nearest class winning and, for one class, the later
// registration; a property editor is chosen by the property's type (a class
// type also by its ancestors), the component's class (null: any) and the
// property name (empty: any), the most specific match winning.
#pragma once

#include "platform/design/designintf.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// A component editor class: its name and how one is made.
struct TComponentEditorClass {
    String Name;
    std::function<TComponentEditor*(TComponent*, IDesigner*)> Create;
};
template <class E>
TComponentEditorClass ComponentEditorOf() {
    return {E::StaticClass()->ClassName(), [](TComponent* C, IDesigner* D) -> TComponentEditor* { return new E(C, D); }};
}

struct TPropertyEditorClass {
    String Name;
    std::function<TPropertyEditor*(IDesigner*, Integer)> Create;
};
template <class E>
TPropertyEditorClass PropertyEditorOf() {
    return {E::StaticClass()->ClassName(), [](IDesigner* D, Integer N) -> TPropertyEditor* { return new E(D, N); }};
}

void BeginPackage(const String& PackageName, const String& Description);
void EndPackage();
// Removes everything the package registered; its description goes too.
void UnloadPackage(const String& PackageName);
String GetPackageDescription(const String& PackageName);

// Adds the classes to the page (created by its first class), in order; they
// are registered for streaming as well.
void RegisterComponents(const String& Page, const std::vector<TClass>& ComponentClasses);
void RegisterComponentEditor(TClass ComponentClass, const TComponentEditorClass& Editor);
// PropertyType is the type's name ("TStrings", "String", "TkxDBPicture").
void RegisterPropertyEditor(const String& PropertyType, TClass ComponentClass, const String& PropertyName,
                            const TPropertyEditorClass& Editor);
// Every property of the type goes into the category.
void RegisterPropertyInCategory(const String& Category, const String& PropertyType);
void RegisterPropertiesInCategory(const String& Category, const std::vector<String>& PropertyTypes);
// Classes that form files must find although they are not on the palette.
void RegisterStreamingClasses(const std::vector<TClass>& Classes);

// ---- reading the registrations back
std::vector<String> GetPalettePages();
std::vector<TClass> GetPaletteClasses(const String& Page);
std::vector<TClass> GetStreamingClasses();
// The editor class registered for the component's class; empty Name when none.
TComponentEditorClass FindComponentEditor(TClass ComponentClass);
// An editor for the component: the registered one, else the base editor.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer);
TPropertyEditorClass FindPropertyEditor(PTypeInfo PropertyType, TClass ComponentClass, const String& PropertyName);
// An editor for one published property of Instance, set up on it; the
// registered one, else the base editor of the property's kind.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer, TPersistent* Instance,
                                                   const String& PropertyName);
// The category of a property type; empty when none.
String GetPropertyCategory(const String& PropertyType);

// Forgets every registration (tests start from none); the class registry
// is left as it is.
void ResetDesignRegistry();

} // namespace velmora
