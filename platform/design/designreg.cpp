/*
 * Keeps one process-wide list of what design-time packages register and answers lookups from it.
 * BeginPackage sets the current package name, each registration copies that name into its entry,
 * and UnloadPackage finds the entries by it, so a registration must run between BeginPackage and
 * EndPackage to be removable with its package. Names are compared without regard to case. The
 * palette and streaming getters list entries in registration order, while the editor lookups
 * measure class distances and keep the closest match. GetComponentEditor and GetPropertyEditor
 * build on those lookups and fall back to built-in editors.
 */
#include "platform/design/designreg.h"

#include "platform/classes/classregistry.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"

#include <algorithm>

namespace velmora {

namespace {

struct TPageEntry {
    String Page;
    TClass Class;
    String Package;
};
struct TComponentEditorEntry {
    TClass Class;
    TComponentEditorClass Editor;
    String Package;
};
// A null Class stands for any component class and an empty Name for any property. Type is not
// empty, because RegisterPropertyEditor refuses that.
struct TPropertyEditorEntry {
    String Type;
    TClass Class;
    String Name;
    TPropertyEditorClass Editor;
    String Package;
};
struct TCategoryEntry {
    String Category;
    String Type;
    String Package;
};
struct TStreamingEntry {
    TClass Class;
    String Package;
};
struct TPackageEntry {
    String Name;
    String Description;
};

// Current is the package being registered, empty outside BeginPackage and EndPackage. The vectors
// keep registration order, which settles ties in the editor lookups and orders the palette.
struct TRegistry {
    String Current;
    std::vector<TPageEntry> Pages;
    std::vector<TComponentEditorEntry> ComponentEditors;
    std::vector<TPropertyEditorEntry> PropertyEditors;
    std::vector<TCategoryEntry> Categories;
    std::vector<TStreamingEntry> Streaming;
    std::vector<TPackageEntry> Packages;
};

// Built on first use, so a registration run from a static initialiser of another unit finds it
// ready.
TRegistry& Reg() {
    static TRegistry r;
    return r;
}

// How many steps up from Class to Ancestor; -1 when Class does not descend
// from it.
Integer Distance(TClass Class, TClass Ancestor) {
    Integer d = 0;
    // A class is at distance 0 from itself and 1 from its parent. A null Class skips the loop and
    // gives -1.
    for (TClass c = Class; c; c = c->ClassParent(), ++d)
        if (c == Ancestor) return d;
    return -1;
}

// The distance from the property's type to Type by name, up a class type's
// ancestors; -1 when it is no match.
Integer TypeDistance(PTypeInfo PropType, const String& Type) {
    if (!PropType) return -1;
    // The type's own name is tried first; for a type without a class it is the only way to match.
    if (SameText(PropType->Name, Type)) return 0;
    Integer d = 0;
    // For a property whose class is a direct child of TStrings, the name "TStrings" gives 1.
    for (TClass c = PropType->ClassType; c; c = c->ClassParent(), ++d)
        if (SameText(c->ClassName(), Type)) return d;
    return -1;
}

// Works for entries with a Package field. Package entries carry Name instead, so UnloadPackage
// erases those itself.
template <class V>
void EraseOf(V& Entries, const String& Package) {
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                 [&](const auto& e) { return SameText(e.Package, Package); }),
                  Entries.end());
}

} // namespace

// Beginning a known package again keeps its entries and replaces only the description. Calls do
// not nest: a second BeginPackage simply replaces the current name.
void BeginPackage(const String& PackageName, const String& Description) {
    TRegistry& r = Reg();
    r.Current = PackageName;
    for (TPackageEntry& p : r.Packages)
        if (SameText(p.Name, PackageName)) {
            p.Description = Description;
            return;
        }
    r.Packages.push_back({PackageName, Description});
}

void EndPackage() { Reg().Current.clear(); }

void UnloadPackage(const String& PackageName) {
    TRegistry& r = Reg();
    // The class registry is cleaned before the lists, because the Streaming entries erased below
    // are the record of which classes the package registered.
    for (const TStreamingEntry& e : r.Streaming)
        if (SameText(e.Package, PackageName)) UnRegisterClass(e.Class);
    EraseOf(r.Pages, PackageName);
    EraseOf(r.ComponentEditors, PackageName);
    EraseOf(r.PropertyEditors, PackageName);
    EraseOf(r.Categories, PackageName);
    EraseOf(r.Streaming, PackageName);
    r.Packages.erase(std::remove_if(r.Packages.begin(), r.Packages.end(),
                                    [&](const TPackageEntry& p) { return SameText(p.Name, PackageName); }),
                     r.Packages.end());
}

String GetPackageDescription(const String& PackageName) {
    for (const TPackageEntry& p : Reg().Packages)
        if (SameText(p.Name, PackageName)) return p.Description;
    return String();
}

// A page has no record of its own: it exists as long as some entry names it.
void RegisterComponents(const String& Page, const std::vector<TClass>& ComponentClasses) {
    if (Page.empty()) throw EInvalidOperation(u"A palette page needs a name");
    for (TClass c : ComponentClasses) {
        if (!c) throw EInvalidOperation(u"Cannot register a nil class");
        Reg().Pages.push_back({Page, c, Reg().Current});
    }
    RegisterStreamingClasses(ComponentClasses);
}

void RegisterComponentEditor(TClass ComponentClass, const TComponentEditorClass& Editor) {
    if (!ComponentClass || !Editor.Create) throw EInvalidOperation(u"Cannot register a nil component editor");
    Reg().ComponentEditors.push_back({ComponentClass, Editor, Reg().Current});
}

// Unlike RegisterComponentEditor, this accepts a null ComponentClass, which makes the editor serve
// any component.
void RegisterPropertyEditor(const String& PropertyType, TClass ComponentClass, const String& PropertyName,
                            const TPropertyEditorClass& Editor) {
    if (PropertyType.empty() || !Editor.Create) throw EInvalidOperation(u"Cannot register a nil property editor");
    Reg().PropertyEditors.push_back({PropertyType, ComponentClass, PropertyName, Editor, Reg().Current});
}

void RegisterPropertyInCategory(const String& Category, const String& PropertyType) {
    Reg().Categories.push_back({Category, PropertyType, Reg().Current});
}

void RegisterPropertiesInCategory(const String& Category, const std::vector<String>& PropertyTypes) {
    for (const String& t : PropertyTypes) RegisterPropertyInCategory(Category, t);
}

// Each class goes to two places: the class registry, and the Streaming list that lets
// UnloadPackage take it out again.
void RegisterStreamingClasses(const std::vector<TClass>& Classes) {
    for (TClass c : Classes) {
        RegisterClass(c);
        Reg().Streaming.push_back({c, Reg().Current});
    }
}

std::vector<String> GetPalettePages() {
    std::vector<String> pages;
    // Pages come in the order of their first class, and names that differ only in case count as
    // one page, spelled as first registered.
    for (const TPageEntry& e : Reg().Pages)
        if (std::none_of(pages.begin(), pages.end(), [&](const String& p) { return SameText(p, e.Page); }))
            pages.push_back(e.Page);
    return pages;
}

std::vector<TClass> GetPaletteClasses(const String& Page) {
    std::vector<TClass> classes;
    for (const TPageEntry& e : Reg().Pages)
        if (SameText(e.Page, Page)) classes.push_back(e.Class);
    return classes;
}

std::vector<TClass> GetStreamingClasses() {
    std::vector<TClass> classes;
    for (const TStreamingEntry& e : Reg().Streaming) classes.push_back(e.Class);
    return classes;
}

TComponentEditorClass FindComponentEditor(TClass ComponentClass) {
    const TComponentEditorEntry* best = nullptr;
    Integer bestDistance = -1;
    for (const TComponentEditorEntry& e : Reg().ComponentEditors) {
        const Integer d = Distance(ComponentClass, e.Class);
        // The <= lets a later registration at the same distance replace an earlier one. When both
        // parent and grandparent have editors the distances are 1 and 2, so the parent's wins in
        // either order.
        if (d >= 0 && (!best || d <= bestDistance)) {
            best = &e;
            bestDistance = d;
        }
    }
    return best ? best->Editor : TComponentEditorClass{};
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer) {
    if (!Component) throw EInvalidOperation(u"No component to edit");
    TComponentEditorClass e = FindComponentEditor(Component->ClassType());
    // Create returns a raw pointer that the caller's unique_ptr takes over.
    if (e.Create) return std::unique_ptr<TComponentEditor>(e.Create(Component, Designer));
    return std::make_unique<TComponentEditor>(Component, Designer);
}

TPropertyEditorClass FindPropertyEditor(PTypeInfo PropertyType, TClass ComponentClass, const String& PropertyName) {
    const TPropertyEditorEntry* best = nullptr;
    // Closer type first, then a named class (the nearer the better), then a
    // named property, then the later registration.
    struct TScore {
        Integer Type, Class, Name;
    } bestScore{};
    for (const TPropertyEditorEntry& e : Reg().PropertyEditors) {
        const Integer t = TypeDistance(PropertyType, e.Type);
        if (t < 0) continue;
        // An entry for any class ranks as if 1000 steps away, behind a real ancestor, whose
        // distance is far smaller.
        Integer c = 1000;
        if (e.Class) {
            c = Distance(ComponentClass, e.Class);
            if (c < 0) continue;
        }
        if (!e.Name.empty() && !SameText(e.Name, PropertyName)) continue;
        const TScore s{t, c, e.Name.empty() ? 1 : 0};
        // Scores compare field by field, lower first. With the same type distance, an entry for
        // any class scores {1, 1000, 1} and one for the component's parent {1, 1, 1}, so the
        // parent's wins; adding the property name gives {1, 1, 0}, which beats both. Full equality
        // also counts as better, so the later registration wins.
        const bool better = !best || s.Type < bestScore.Type ||
                            (s.Type == bestScore.Type &&
                             (s.Class < bestScore.Class || (s.Class == bestScore.Class && s.Name <= bestScore.Name)));
        if (better) {
            best = &e;
            bestScore = s;
        }
    }
    return best ? best->Editor : TPropertyEditorClass{};
}

std::unique_ptr<TPropertyEditor> GetPropertyEditor(IDesigner* Designer, TPersistent* Instance,
                                                   const String& PropertyName) {
    PPropInfo info = FindPropInfo(Instance, PropertyName);
    TPropertyEditorClass e = FindPropertyEditor(info->PropType, Instance->ClassType(), PropertyName);
    std::unique_ptr<TPropertyEditor> editor;
    // Either branch makes an editor for exactly one component, whose single slot SetPropEntry
    // fills below before the editor is handed out.
    if (e.Create) {
        editor.reset(e.Create(Designer, 1));
    } else {
        switch (info->PropType->Kind) {
        case tkInteger: editor = std::make_unique<TIntegerProperty>(Designer, 1); break;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString: editor = std::make_unique<TStringProperty>(Designer, 1); break;
        case tkClass:
            // A component reference is chosen by name from the root's components; other objects
            // are shown as owned parts with sub-properties.
            if (info->PropType->ClassType && info->PropType->ClassType->InheritsFrom(TComponent::StaticClass()))
                editor = std::make_unique<TComponentProperty>(Designer, 1);
            else
                editor = std::make_unique<TClassProperty>(Designer, 1);
            break;
        default: editor = std::make_unique<TPropertyEditor>(Designer, 1); break;
        }
    }
    editor->SetPropEntry(0, Instance, info);
    return editor;
}

// The first registration for a type wins here, whereas the editor lookups prefer the last.
String GetPropertyCategory(const String& PropertyType) {
    for (const TCategoryEntry& e : Reg().Categories)
        if (SameText(e.Type, PropertyType)) return e.Category;
    return String();
}

// The current package name is cleared too, so what is registered next belongs to no package until
// BeginPackage runs.
void ResetDesignRegistry() {
    // The class registry keeps what was registered for streaming: it has a
    // reset of its own.
    Reg() = TRegistry{};
}

} // namespace velmora
