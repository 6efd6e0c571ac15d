// Access by name: class tests, published properties, published methods and
// the variable protocol.
#include "foundation/kxcommon.h"

#include "foundation/kxstr.h"
#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/control.h"
#include "platform/controls/grids.h"
#include "platform/graphics/canvas.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"

#include <memory>

namespace velmora {

// Reaches properties and methods of components by name through run-time type information, so
// calling code need not know the component's class. A property request goes from a public getter
// or setter to a few private helpers that look it up by name and kind. A property that is absent,
// or of the wrong kind, becomes a default value, a null or a false result. Methods are also found
// by name and then invoked with an argument list that has to match their signature. The only state
// held here is the flag below, which makes the index definition lookup use the plain published
// property and skip the extended one.
Boolean VLUseOldGetIndexDefs = false;

// ---- class tests

Boolean kxIsClass(TClass ClassRef, const String& Name) {
    // The walk starts at the class itself and goes up through its ancestors, so a class matches
    // its own name as well as that of a base. A null class skips the loop and gives false.
    for (TClass c = ClassRef; c; c = c->ClassParent())
        if (kxEqualStr(c->ClassName(), Name)) return true;
    return false;
}

// A null instance is simply not of the class, so callers can pass an unset pointer without testing
// it first.
Boolean kxIsClass(const TObject* Component, const String& Name) {
    return Component && kxIsClass(Component->ClassType(), Name);
}

namespace {

// ---- reading and writing one property

// The published property of that name when it is of one of the kinds.
PPropInfo Prop(const TObject* Instance, const String& Name, TTypeKinds Kinds) {
    if (!Instance) return nullptr;
    // The kind filter makes a property of the right name but the wrong type count as absent. That
    // is what lets the helpers below read the value with the accessor for their kind without
    // another check.
    return GetPropInfo(Instance, Name, Kinds);
}

// The setters that go through here report false for a read-only property, just as they do for a
// missing one, and leave the instance unchanged.
PPropInfo WritableProp(const TObject* Instance, const String& Name, TTypeKinds Kinds) {
    PPropInfo p = Prop(Instance, Name, Kinds);
    return p && p->IsWritable() ? p : nullptr;
}

// The public getters static_cast the result, so MinClass has to be the very class they cast to. A
// null MinClass sets no such bound, and callers passing it then check the type themselves or use
// the result as a plain object.
TObject* ObjectOf(TObject* Instance, const String& Name, TClass MinClass) {
    PPropInfo p = Prop(Instance, Name, TTypeKinds{tkClass});
    return p ? GetObjectProp(Instance, p, MinClass) : nullptr;
}

// Absent is the answer for a null instance or a missing property, not for a property that holds
// false. It lets each flag choose its own default: a component without ReadOnly reads as false,
// one without PictureMaskFromDataSet as true.
Boolean BooleanOf(TObject* Instance, const String& Name, Boolean Absent) {
    PPropInfo p = Prop(Instance, Name, tkOrdinals);
    return p ? GetOrdProp(Instance, p) != 0 : Absent;
}

// An empty result can mean an empty value or no such property; a caller that must tell them apart
// has to look the property up itself.
String StringOf(TObject* Instance, const String& Name) {
    PPropInfo p = Prop(Instance, Name, tkStrings);
    return p ? GetStrProp(Instance, p) : String();
}

// An absent event gives an empty TMethod, which the typed getters below convert like an assigned
// one.
TMethod EventOf(TObject* Instance, const String& Name) {
    PPropInfo p = Prop(Instance, Name, tkMethods);
    return p ? GetMethodProp(Instance, p) : TMethod();
}

// Booleans, enumerations and integers all go through here as ordinals. True means that a writable
// property was found and the value handed to it.
Boolean SetOrdinal(TObject* Instance, const String& Name, Integer Value) {
    PPropInfo p = WritableProp(Instance, Name, tkOrdinals);
    if (!p) return false;
    SetOrdProp(Instance, p, Value);
    return true;
}

// An object property whose class admits Value.
Boolean SetObject(TObject* Instance, const String& Name, TObject* Value) {
    PPropInfo p = WritableProp(Instance, Name, TTypeKinds{tkClass});
    if (!p) return false;
    // The class check comes before the write because the property's owner will treat the pointer
    // as its declared class. A null Value skips the check, so a link can be cleared whatever class
    // the property has.
    TClass propClass = GetObjectPropClass(p);
    if (Value && propClass && !Value->InheritsFrom(propClass)) return false;
    SetObjectProp(Instance, p, Value);
    return true;
}

// TWinControl descendants, tested by name so this unit needs no controls.
Boolean IsWindowed(const TObject* Control) { return kxIsClass(Control, u"TWinControl"); }

} // namespace

// ---- theme tests

Boolean kxUseThemes(TComponent* Control) {
    // The global setting is the upper limit: a component can opt out of themes, but with themes
    // off globally its DisableThemes = false does not turn them on.
    const Boolean enabled = StyleServices()->GetEnabled();
    // The nearest of the control, its parent and its grandparent that has
    // the property decides.
    TComponent* level = Control;
    // Three levels at most are looked at. If the control lacks the property and its parent has
    // DisableThemes = true, the result is false and the grandparent is not asked.
    for (Integer depth = 0; depth < 3 && level; ++depth) {
        PPropInfo p = Prop(level, u"DisableThemes", tkOrdinals);
        // The first level that has the property ends the search, even when its value is false; a
        // parent that disables themes is then not consulted.
        if (p) return GetOrdProp(level, p) != 0 ? false : enabled;
        auto* control = dynamic_cast<TControl*>(level);
        // A component that is not a TControl has no parent to climb to, so the loop ends after it
        // and the global setting decides.
        level = control ? control->GetParent() : nullptr;
    }
    return enabled;
}

Boolean kxIsCustomStyle(TComponent* Control) {
    const Boolean custom = TStyleManager::IsCustomStyleActive();
    // Without a control, or for a TkxController, there is no DisableThemes to take into account,
    // so the active style alone answers.
    if (!Control || kxIsClass(Control, u"TkxController")) return custom;
    return custom && kxUseThemes(Control);
}

// ---- getters

TStrings* kxGetStrings(TObject* Component, const String& PropName) {
    // The cast relies on the class bound passed to ObjectOf. The list still belongs to the
    // component, so callers must not free it.
    return static_cast<TStrings*>(ObjectOf(Component, PropName, TStrings::StaticClass()));
}

TStrings* kxGetPictureMasks(TObject* Component) { return kxGetStrings(Component, u"PictureMasks"); }
TStrings* kxGetRegexMasks(TObject* Component) { return kxGetStrings(Component, u"RegexMasks"); }
TStrings* kxGetControlType(TObject* Component) { return kxGetStrings(Component, u"ControlType"); }
TStrings* kxGetLookupFields(TObject* DataSet) { return kxGetStrings(DataSet, u"LookupFields"); }
TStrings* kxGetLookupLinks(TObject* DataSet) { return kxGetStrings(DataSet, u"LookupLinks"); }

TDataSource* kxGetControlDataSource(TObject* Component) {
    return static_cast<TDataSource*>(ObjectOf(Component, u"DataSource", TDataSource::StaticClass()));
}

TDataSource* kxGetDataSource(TObject* Component) { return kxGetControlDataSource(Component); }

TDataSet* kxGetDataSet(TObject* Component) {
    return static_cast<TDataSet*>(ObjectOf(Component, u"DataSet", TDataSet::StaticClass()));
}

TDataSource* kxGetControlMasterSource(TObject* Component) {
    return static_cast<TDataSource*>(ObjectOf(Component, u"MasterSource", TDataSource::StaticClass()));
}

TComponent* kxGetConnection(TObject* DataSet) {
    return static_cast<TComponent*>(ObjectOf(DataSet, u"Connection", TComponent::StaticClass()));
}

TComponent* kxGetIBDatabase(TObject* DataSet) {
    return static_cast<TComponent*>(ObjectOf(DataSet, u"DataBase", TComponent::StaticClass()));
}

TParams* kxGetParamsProp(TObject* DataSet) {
    return static_cast<TParams*>(ObjectOf(DataSet, u"Params", TParams::StaticClass()));
}

// A missing property reads as 0, the same as a stored 0. CommandType and CursorLocation below
// inherit this.
Integer kxGetOrdProp(TObject* Instance, const String& PropName) {
    PPropInfo p = Prop(Instance, PropName, tkOrdinals);
    return p ? static_cast<Integer>(GetOrdProp(Instance, p)) : 0;
}

Integer kxGetCommandType(TObject* DataSet) { return kxGetOrdProp(DataSet, u"CommandType"); }
Integer kxGetDatabaseCursorType(TObject* DataSet) { return kxGetOrdProp(DataSet, u"CursorLocation"); }
Boolean kxGetValidateWithMask(TObject* DataSet) { return BooleanOf(DataSet, u"ValidateWithMask", false); }
// The default is true here and in the next getter, unlike the other flags: a component that does
// not publish the switch counts as having it on.
Boolean kxGetControlInfoInDataSet(TObject* Component) { return BooleanOf(Component, u"ControlInfoInDataSet", true); }
Boolean kxGetPictureMaskFromDataSet(TObject* Component) {
    return BooleanOf(Component, u"PictureMaskFromDataSet", true);
}
Boolean kxGetReadOnly(TObject* Component) { return BooleanOf(Component, u"ReadOnly", false); }
// BorderStyle is an enumeration, so a nonzero ordinal counts as a border; a control without the
// property counts as having none.
Boolean kxGetBorder(TObject* Control) { return kxGetOrdProp(Control, u"BorderStyle") != 0; }
Boolean kxGetWantReturns(TObject* Control) { return BooleanOf(Control, u"WantReturns", false); }
Boolean kxGetParamCheck(TObject* DataSet) { return BooleanOf(DataSet, u"ParamCheck", false); }
Boolean kxGetControlAutoFill(TObject* Edit) { return BooleanOf(Edit, u"PictureMaskAutoFill", false); }
Boolean kxGetEditCalculated(TObject* Control) { return BooleanOf(Control, u"EditCalculated", false); }

Boolean kxGetAlwaysTransparent(TObject* Control) {
    // AlwaysTransparent wins by being present, not by being true. A control with AlwaysTransparent
    // = false and Transparent = true gives false; Transparent is read just for controls that lack
    // the first property.
    if (Prop(Control, u"AlwaysTransparent", tkOrdinals)) return BooleanOf(Control, u"AlwaysTransparent", false);
    return BooleanOf(Control, u"Transparent", false);
}

// Tests that the property exists, whatever its kind. Its value is not read, so true does not mean
// a database is assigned.
Boolean kxHaveDatabase(TObject* DataSet) { return Prop(DataSet, u"Database", tkAny) != nullptr; }

String kxGetDatabaseName(TObject* DataSet) { return StringOf(DataSet, u"DatabaseName"); }
String kxGetConnectionString(TObject* DataSet) { return StringOf(DataSet, u"ConnectionString"); }
String kxGetTableName(TObject* DataSet) { return StringOf(DataSet, u"TableName"); }
String kxGetSessionName(TObject* DataSet) { return StringOf(DataSet, u"SessionName"); }

// Objects that do not descend from TWinControl give an empty name even when they publish a
// DataField.
String kxGetControlDataField(TObject* Control) {
    return IsWindowed(Control) ? StringOf(Control, u"DataField") : String();
}

String kxGetControlPictureMask(TObject* Edit) { return StringOf(Edit, u"PictureMask"); }

TkxInvalidValueEvent kxGetOnInvalidValue(TObject* DataSet) {
    return EventOf(DataSet, u"OnInvalidValue").As<TkxInvalidValueEvent>();
}

TkxPerformSearchEvent kxGetOnPerformCustomSearch(TObject* Component) {
    return EventOf(Component, u"OnPerformCustomSearch").As<TkxPerformSearchEvent>();
}

TMethod kxGetCalcCellColorsEvent(TObject* Control) { return EventOf(Control, u"OnCalcCellColors"); }

void kxFireGridCalcCellColors(TObject* Grid, TField* Field, TCanvas* Canvas) {
    using TCalcCellColors = std::function<void(TObject* Sender, TField* Field, TGridDrawState State,
                                               Boolean Highlight, TFont* AFont, TBrush* ABrush)>;
    // The handler receives the canvas's own font and brush, so the colours it sets there take
    // effect on the canvas directly. Hence a canvas is required, while Field is passed on as it
    // is.
    if (!Grid || !Canvas) return;
    // An unassigned event converts to an empty function, which tests false, and the canvas is left
    // alone. The handler is told the cell is highlighted and gets an empty draw state.
    if (TCalcCellColors calc = kxGetCalcCellColorsEvent(Grid).As<TCalcCellColors>())
        calc(Grid, Field, TGridDrawState{}, true, Canvas->GetFont(), Canvas->GetBrush());
}

// ---- setters

Boolean kxSetBoolean(TObject* Component, const String& PropName, Boolean Value) {
    return SetOrdinal(Component, PropName, Value ? 1 : 0);
}

Boolean kxSetString(TObject* Component, const String& PropName, const String& Value) {
    // The kinds are listed one by one here: long, wide and Unicode strings can be written, and a
    // string property of another kind gives false.
    PPropInfo p = WritableProp(Component, PropName, TTypeKinds{tkLString, tkWString, tkUString});
    if (!p) return false;
    SetStrProp(Component, p, Value);
    return true;
}

// Two conditions must hold: the component is a TWinControl, and its property PropName is a
// writable object property whose class admits the dataset. A null DataSet clears the link.
Boolean kxSetControlDataSet(TObject* Component, TDataSet* DataSet, const String& PropName) {
    return IsWindowed(Component) && SetObject(Component, PropName, DataSet);
}

Boolean kxSetControlDataSource(TObject* Control, TDataSource* DataSource) {
    return IsWindowed(Control) && SetObject(Control, u"DataSource", DataSource);
}

Boolean kxSetControlDataField(TObject* Control, const String& FieldName) {
    return IsWindowed(Control) && kxSetString(Control, u"DataField", FieldName);
}

Boolean kxSetRequestLive(TObject* DataSet, Boolean Value) { return kxSetBoolean(DataSet, u"RequestLive", Value); }
Boolean kxSetParamCheck(TObject* DataSet, Boolean Value) { return kxSetBoolean(DataSet, u"ParamCheck", Value); }
Boolean kxSetReadOnly(TObject* Component, Boolean Value) { return kxSetBoolean(Component, u"ReadOnly", Value); }
// Writes the ordinals 0 and 1, which kxGetBorder reads back as false and true.
Boolean kxSetBorder(TObject* Control, Boolean Value) { return SetOrdinal(Control, u"BorderStyle", Value ? 1 : 0); }
Boolean kxSetConnection(TObject* DataSet, TComponent* Connection) {
    return SetObject(DataSet, u"Connection", Connection);
}
Boolean kxSetIBDatabase(TObject* DataSet, TComponent* Database) { return SetObject(DataSet, u"Database", Database); }
Boolean kxSetConnectionString(TObject* DataSet, const String& Value) {
    return kxSetString(DataSet, u"ConnectionString", Value);
}
Boolean kxSetDatabaseName(TObject* DataSet, const String& Value) { return kxSetString(DataSet, u"DatabaseName", Value); }
Boolean kxSetTableName(TObject* DataSet, const String& Value) { return kxSetString(DataSet, u"TableName", Value); }
Boolean kxSetSessionName(TObject* DataSet, const String& Value) { return kxSetString(DataSet, u"SessionName", Value); }

Boolean kxSetIndexFieldNames(TObject* DataSet, const String& Names) {
    String names = Names;
    if (kxIsClass(DataSet, u"TADOTable") || kxIsClass(DataSet, u"TADODataSet")) {
        // ADO wants a field name holding a blank in brackets.
        const String plain = strRemoveChar(strRemoveChar(Names, u'['), u']');
        TStringList parts;
        strBreakApart(plain, u";", &parts);
        names.clear();
        for (Integer i = 0; i < parts.GetCount(); ++i) {
            const String name = parts.GetStrings(i);
            if (i > 0) names += u';';
            // A name with a blank is wrapped and the others stay bare: "Last Name;[City]" is
            // reduced to "Last Name;City" and leaves as "[Last Name];City".
            names += Pos(u" ", name) > 0 ? u"[" + name + u"]" : name;
        }
    }
    // For datasets of other classes the names go through unchanged.
    return kxSetString(DataSet, u"IndexFieldNames", names);
}

// Value is the raw ordinal of the property's own enumeration, the same number
// kxGetDatabaseCursorType returns.
Boolean kxSetDatabaseCursorType(TObject* DataSet, Integer Value) { return SetOrdinal(DataSet, u"CursorLocation", Value); }
Boolean kxSetDatabaseMaxRecords(TObject* DataSet, Integer Value) { return SetOrdinal(DataSet, u"MaxRecords", Value); }

// The result is dropped on purpose of the void signature: an editor without a writable PictureMask
// is left unchanged and the caller is not told.
void kxSetControlPictureMask(TObject* Edit, const String& Mask) { kxSetString(Edit, u"PictureMask", Mask); }
void kxSetControlAutoFill(TObject* Edit, Boolean Value) { kxSetBoolean(Edit, u"PictureMaskAutoFill", Value); }

Boolean kxSetSQLProp(TObject* DataSet, TStrings* Lines, const String& PropName) {
    auto copy = std::make_unique<TStringList>();
    // Working from a copy keeps the lines intact even if the caller passes the very list the
    // property holds, which the assignment would otherwise overwrite while reading. Null Lines
    // leaves the copy empty and so clears the property.
    if (Lines) copy->Assign(Lines);
    TObject* target = DataSet;
    // A TSimpleDataSet is addressed through the object in its DataSet property. If that is null,
    // the lookup below finds nothing and the result is false.
    if (kxIsClass(DataSet, u"TSimpleDataSet")) target = ObjectOf(DataSet, u"DataSet", nullptr);
    PPropInfo p = Prop(target, PropName, tkAny);
    if (!p) return false;
    const TTypeKind kind = p->PropType->Kind;
    if (tkStrings.Contains(kind)) {
        if (!p->IsWritable()) return false;
        String text;
        for (Integer i = 0; i < copy->GetCount(); ++i) {
            // The break goes between lines and not after the last: "select *" and "from t" become
            // "select *\r\nfrom t".
            if (i > 0) text += u"\r\n";
            text += copy->GetStrings(i);
        }
        SetStrProp(target, p, text);
        return false;
    }
    if (kind != tkClass) return false;
    if (p->IsWritable()) {
        if (!copy->InheritsFrom(GetObjectPropClass(p))) return false;
        // The copy is destroyed when this function returns, so the property's setter has to take
        // over the contents and not keep the pointer.
        SetObjectProp(target, p, copy.get());
    } else if (auto* held = dynamic_cast<TPersistent*>(GetObjectProp(target, p))) {
        // A read-only list property takes the lines into the list it holds.
        held->Assign(copy.get());
    } else {
        return false;
    }
    return true;
}

Boolean kxSetParamsProp(TObject* DataSet, TParams* Params) {
    // The parameters are assigned into the object the dataset already holds, so the property need
    // not be writable and the caller keeps ownership of Params. Without such an object nothing
    // happens and the result is false.
    auto* held = dynamic_cast<TPersistent*>(ObjectOf(DataSet, u"Params", nullptr));
    if (!held) return false;
    held->Assign(Params);
    return true;
}

// ---- filter options and the Escape key

TkxOnFilterOptions kxGetOnFilterOptions(TDataSet* DataSet) {
    PPropInfo p = Prop(DataSet, u"OnFilterOptions", TTypeKinds{tkSet});
    if (p) return TkxOnFilterOptions::FromBits(static_cast<UInt64>(GetOrdProp(DataSet, p)));
    // A dataset without the options property falls back on the standard Filtered flag, reported as
    // the one option ofoEnabled.
    if (DataSet && DataSet->GetFiltered()) return TkxOnFilterOptions{ofoEnabled};
    return TkxOnFilterOptions();
}

void kxSetOnFilterEnabled(TDataSet* DataSet, Boolean Enable) {
    PPropInfo p = WritableProp(DataSet, u"OnFilterOptions", TTypeKinds{tkSet});
    if (!p) return;
    // The whole set is read, one member changed and the set written back, so the other options
    // survive. A dataset without a writable options property is left as it is; its Filtered flag
    // is not touched.
    TkxOnFilterOptions options = kxGetOnFilterOptions(DataSet);
    if (Enable)
        options.Include(ofoEnabled);
    else
        options.Exclude(ofoEnabled);
    SetOrdProp(DataSet, p, static_cast<Int64>(options.Bits()));
}

Boolean kxProcessEscapeFilterEvent(TDataSet* DataSet) {
    // Only the Escape key is taken: a filter running inside a message loop
    // must not swallow the keys the user types meanwhile.
    TMsg msg;
    // The message is looked at without being removed. It is the first one in the keyboard range,
    // so an Escape queued behind another key is not noticed until that key has been handled.
    if (!PeekMessage(msg, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_NOREMOVE)) return false;
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    // The same range and window as in the first call, so this takes out the Escape just seen. True
    // then means the key was consumed, whether or not the dataset had an option to switch off.
    PeekMessage(msg, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE);
    kxSetOnFilterEnabled(DataSet, false);
    return true;
}

// ---- dataset services

Integer kxDataSetCompareBookmarks(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    // A null dataset raises here because no comparison result could stand for "not comparable"; 0
    // would read as equal.
    if (!DataSet) throw EArgumentException(u"kxDataSetCompareBookmarks needs a dataset");
    return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

Boolean kxDataSet(TDataSet* DataSet) { return DataSet != nullptr; }

Boolean kxDataSetIsValidField(TObject* Component, const String& FieldName) {
    auto* dataSet = dynamic_cast<TDataSet*>(Component);
    if (!dataSet) return false;
    // Both names are put in upper case, so "city" finds a field named "City". A component that is
    // not a dataset gives false.
    const String wanted = UpperCase(FieldName);
    for (TField* f : *dataSet->GetFields())
        if (UpperCase(f->GetFieldName()) == wanted) return true;
    return false;
}

Boolean kxTableFindRecord(TObject* DataSet, const String& KeyValue, const String& LookupField,
                          TkxLocateMatchType MatchType, Boolean CaseSensitive) {
    PMethodInfo m = DataSet ? MethodAddress(DataSet, u"kxFindRecord") : nullptr;
    if (!m) return false;
    // The arguments go by position, with the match type as a plain Integer; a dataset class that
    // publishes kxFindRecord must take them in this order.
    return InvokeMethod(DataSet, m, {KeyValue, LookupField, Integer(MatchType), CaseSensitive}).AsBoolean();
}

namespace {

// True means the property exists. IndexDefs can still be null then, when the value is unset or not
// a TIndexDefs, so callers have to test the pointer too.
Boolean PublishedIndexDefs(TObject* DataSet, TIndexDefs*& IndexDefs) {
    IndexDefs = nullptr;
    PPropInfo p = Prop(DataSet, u"IndexDefs", TTypeKinds{tkClass});
    if (!p) return false;
    IndexDefs = dynamic_cast<TIndexDefs*>(GetObjectProp(DataSet, p));
    return true;
}

} // namespace

Boolean kxGetIndexDefs(TObject* DataSet, TIndexDefs*& IndexDefs) {
    IndexDefs = nullptr;
    if (!DataSet) return false;
    if (VLUseOldGetIndexDefs) return PublishedIndexDefs(DataSet, IndexDefs);
    PPropInfo p = GetExtendedPropInfo(DataSet, u"IndexDefs");
    // The extended lookup is the gate: when it finds no IndexDefs the answer is false and the
    // published property is not tried. The fallback at the end serves the case where it is found
    // but yields no TIndexDefs object.
    if (!p) return false;
    if (p->PropType->Kind == tkClass)
        if (auto* defs = dynamic_cast<TIndexDefs*>(GetObjectProp(DataSet, p))) {
            IndexDefs = defs;
            return true;
        }
    return PublishedIndexDefs(DataSet, IndexDefs);
}

// ---- the variable protocol

namespace {

// A component joins the protocol by publishing a method of the given name, with no base class or
// interface needed. Null stands for both a null component and one that does not take part.
PMethodInfo Service(TObject* Component, const Char* Name) {
    return Component ? MethodAddress(Component, Name) : nullptr;
}

} // namespace

Variant kxGetVariable(TObject* Component, const String& Name) {
    PMethodInfo m = Service(Component, u"GetVariable");
    // Null() is the answer when the component has no such method, so a caller cannot tell that
    // from a variable whose value is Null.
    return m ? InvokeMethod(Component, m, {Name}) : Null();
}

Variant kxGetVariableWithParams(TObject* Component, const String& Name, const Variant& Params) {
    PMethodInfo m = Service(Component, u"GetVariableWithParams");
    return m ? InvokeMethod(Component, m, {Name, Params}) : Null();
}

Variant kxGetVariableWithParams2(TObject* Component, const String& Name, TOpenArray StartValues,
                                 TOpenArray EndValues) {
    PMethodInfo m = Service(Component, u"GetVariableWithParams2");
    // Both value arrays go over as single arguments after the name, so the published method takes
    // three parameters.
    return m ? InvokeMethod(Component, m, {Name, StartValues, EndValues}) : Null();
}

TObject* kxGetVariableObject(TObject* Component, const String& Name, const Variant& Param) {
    PMethodInfo m = Service(Component, u"GetVariableObject");
    // Object results use their own invoke call and are not passed through a Variant, so "not
    // found" is a null pointer here.
    return m ? InvokeMethodObject(Component, m, {Name, Param}) : nullptr;
}

void kxSetVariable(TObject* Component, const String& Name, const Variant& Value) {
    // Setting a variable on a component without the method does nothing, and the caller gets no
    // sign of it.
    if (PMethodInfo m = Service(Component, u"SetVariable")) InvokeMethod(Component, m, {Name, Value});
}

void kxSetVariableObject(TObject* Component, const String& Name, TObject* Obj) {
    // The object travels as a pointer wrapped in a Variant; this call does not hand over or
    // release it.
    if (PMethodInfo m = Service(Component, u"SetVariableObject")) InvokeMethod(Component, m, {Name, Variant(Obj)});
}

} // namespace velmora
