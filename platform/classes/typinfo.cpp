/*
 * Implements run-time type information: descriptors for property types, a table of properties,
 * methods and fields for each class, and access to members by name or descriptor. A class's table
 * is built at first use: Build runs its registration callback, the Add functions collect the
 * entries, and Flatten merges them with the parent's table. Lookups then read the finished table.
 * Typed getters and setters check instance, kind and, for writes, writability before they reach
 * the property's accessor, and the Variant functions choose among them by kind. Descriptors are
 * compared by address in several places, so a type must keep one descriptor.
 */
#include "platform/classes/typinfo.h"

#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace velmora {

namespace {

// Folds a to z by subtracting 32, so 'a' (97) becomes 'A' (65); any other character, accented
// letters included, comes back unchanged. The hash and the equality below both go through it,
// which keeps them consistent.
Char FoldAscii(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }

// Cuts everything up to and including the space character from both ends, so tabs and line breaks
// go as well as blanks. Text made of nothing else gives an empty string, because the second loop
// stops at b. The result is a copy and does not depend on the view's storage.
String Trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return String(s.substr(b, e - b));
}

// Fills just the three parts that every descriptor here has; the callers add the ordinal range,
// float type, names or element type afterwards.
TTypeInfo MakeSimple(TTypeKind kind, const Char* name, TValueClass vc) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = name;
    t.ValueClass = vc;
    return t;
}

TTypeInfo MakeFloat(const Char* name, TFloatType ft) {
    TTypeInfo t = MakeSimple(tkFloat, name, TValueClass::Float);
    t.FloatType = ft;
    return t;
}

} // namespace

// ---- type information

PTypeInfo TypeInfoShortString() {
    static const TTypeInfo t = MakeSimple(tkString, u"ShortString", TValueClass::String);
    return &t;
}
PTypeInfo TypeInfoWideString() {
    static const TTypeInfo t = MakeSimple(tkWString, u"WideString", TValueClass::String);
    return &t;
}
// Stored like a Double, but with a descriptor of its own: IsDateType recognises the three date
// types by address, and that decides whether GetPropValue answers a date or a plain number.
PTypeInfo TypeInfoDateTime() {
    static const TTypeInfo t = MakeFloat(u"TDateTime", ftDouble);
    return &t;
}
PTypeInfo TypeInfoDate() {
    static const TTypeInfo t = MakeFloat(u"TDate", ftDouble);
    return &t;
}
PTypeInfo TypeInfoTime() {
    static const TTypeInfo t = MakeFloat(u"TTime", ftDouble);
    return &t;
}

namespace {

// The pair of converters for one integer type, between identifiers and numbers. Either may be null
// if it was registered so.
struct TIntegerConsts {
    TIdentToInt IdentToInt;
    TIntToIdent IntToIdent;
};

// The map is created on the first call, so a registration made from another unit's static
// initializer finds it ready whatever the order of initialization.
std::map<PTypeInfo, TIntegerConsts>& IntegerConsts() {
    static std::map<PTypeInfo, TIntegerConsts> m;
    return m;
}

} // namespace

// Makes a new descriptor on each call, with the full 32-bit range. Nothing here frees it, and its
// address is the type's identity: RegisterIntegerConsts uses it as the key, so the caller must
// keep the one pointer and use it throughout.
PTypeInfo DefineIntegerType(const Char* Name) {
    return new TTypeInfo(detail::MakeOrdinalTypeInfo(tkInteger, Name, otSLong, INT32_MIN, INT32_MAX));
}

// A second registration for the same type replaces both converters of the first.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent) {
    IntegerConsts()[IntegerType] = {IdentToInt, IntToIdent};
}

// Uses find rather than the index operator, so asking about an unregistered type adds no empty
// entry to the map. Null means that the type has no converters.
TIdentToInt FindIdentToInt(PTypeInfo IntegerType) {
    auto it = IntegerConsts().find(IntegerType);
    return it == IntegerConsts().end() ? nullptr : it->second.IdentToInt;
}

TIntToIdent FindIntToIdent(PTypeInfo IntegerType) {
    auto it = IntegerConsts().find(IntegerType);
    return it == IntegerConsts().end() ? nullptr : it->second.IntToIdent;
}

// Turns an ordinal into text: the name at that position for an enumeration, the digits for an
// integer type. A null type, another kind or an ordinal without a name gives an empty string
// instead of an error.
String GetEnumName(PTypeInfo TypeInfo, Integer Value) {
    if (!TypeInfo) return String();
    if (TypeInfo->Kind == tkEnumeration) {
        if (Value < 0 || static_cast<size_t>(Value) >= TypeInfo->EnumNames.size()) return String();
        return TypeInfo->EnumNames[static_cast<size_t>(Value)];
    }
    if (TypeInfo->Kind == tkInteger) return detail::IntText(Value);
    return String();
}

// The reverse of GetEnumName. The answer -1 means failure, but an integer type also gives it for
// the text "-1", so a caller that accepts integer types has to tell the two apart, as SetEnumProp
// does.
Integer GetEnumValue(PTypeInfo TypeInfo, const String& Name) {
    if (!TypeInfo) return -1;
    if (TypeInfo->Kind == tkEnumeration) {
        // Names are compared without case and the first match wins; its position in EnumNames is
        // the ordinal.
        for (size_t i = 0; i < TypeInfo->EnumNames.size(); ++i)
            if (SameText(TypeInfo->EnumNames[i], Name)) return static_cast<Integer>(i);
        return -1;
    }
    if (TypeInfo->Kind == tkInteger) {
        // Integer types read their numbers back, as the platform's.
        String t = Trimmed(Name);
        if (t.empty()) return -1;
        // A leading minus is noted and skipped, and the sign is applied at the end: "-12" runs
        // through v = 1 and v = 12 and returns -12. A plus sign, an inner blank or any other
        // character that is not a digit gives -1.
        bool neg = t[0] == u'-';
        Int64 v = 0;
        for (size_t i = neg ? 1 : 0; i < t.size(); ++i) {
            if (t[i] < u'0' || t[i] > u'9' || v > 0x7FFFFFFF) return -1;
            v = v * 10 + (t[i] - u'0');
        }
        return static_cast<Integer>(neg ? -v : v);
    }
    return -1;
}

// Writes the names of the bits that are set, in ordinal order, joined by commas without blanks.
// With the elements a, b and c, the value 5 (bits 0 and 2) gives "a,c", or "[a,c]" with Brackets.
// An empty set gives "" or "[]".
String SetToString(PTypeInfo SetType, UInt64 Value, bool Brackets) {
    String out;
    PTypeInfo comp = SetType ? SetType->CompType : nullptr;
    if (comp) {
        // The limit of 64 keeps the shift below the width of Value, since shifting a 64-bit number
        // by 64 or more is undefined.
        for (size_t i = 0; i < comp->EnumNames.size() && i < 64; ++i) {
            if (!(Value & (UInt64(1) << i))) continue;
            if (!out.empty()) out += u',';
            out += comp->EnumNames[i];
        }
    }
    if (Brackets) out = u"[" + out + u"]";
    return out;
}

// Parses what SetToString writes, with or without brackets and with blanks around the names. With
// the elements a, b and c, "[a, c]" gives 1 | 4 = 5. Empty parts are skipped and a repeated name
// sets the same bit again. An unknown name raises EPropertyConvertError, as does any name when the
// set type is null or has no element type.
UInt64 StringToSet(PTypeInfo SetType, const String& Value) {
    PTypeInfo comp = SetType ? SetType->CompType : nullptr;
    std::u16string_view v(Value);
    // The view is pointed at t, so t has to stay alive and unchanged until the loop below is done.
    String t = Trimmed(v);
    v = t;
    if (!v.empty() && v.front() == u'[') v.remove_prefix(1);
    if (!v.empty() && v.back() == u']') v.remove_suffix(1);
    UInt64 result = 0;
    while (true) {
        size_t comma = v.find(u',');
        // For the last name comma is npos, and substr then takes the rest of the text; the test
        // further down ends the loop in that case.
        String name = Trimmed(v.substr(0, comma));
        if (!name.empty()) {
            Integer ord = comp ? GetEnumValue(comp, name) : -1;
            if (ord < 0 || ord >= 64)
                throw EPropertyConvertError(detail::FormatMsg(SInvalidPropertyElement, {name}));
            result |= UInt64(1) << ord;
        }
        if (comma == std::u16string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return result;
}

namespace detail {

// The bounds are inclusive. CheckOrdinalRange enforces them on property writes and EnumArgument on
// call arguments.
TTypeInfo MakeOrdinalTypeInfo(TTypeKind kind, const Char* name, TOrdType ot, Int64 minv, Int64 maxv) {
    TTypeInfo t = MakeSimple(kind, name, TValueClass::Ordinal);
    t.OrdType = ot;
    t.MinValue = minv;
    t.MaxValue = maxv;
    return t;
}

// Its address matters beyond its contents: GetPropValue compares against it to answer a Boolean
// Variant rather than a number. The names stand in ordinal order, False 0 and True 1.
PTypeInfo BooleanTypeInfo() {
    static const TTypeInfo t = [] {
        TTypeInfo b = MakeOrdinalTypeInfo(tkEnumeration, u"Boolean", otUByte, 0, 1);
        b.EnumNames = {u"False", u"True"};
        return b;
    }();
    return &t;
}

PTypeInfo Int64TypeInfo(bool isUnsigned) {
    static const TTypeInfo s = MakeSimple(tkInt64, u"Int64", TValueClass::Int64);
    static const TTypeInfo u = MakeSimple(tkInt64, u"UInt64", TValueClass::Int64);
    return isUnsigned ? &u : &s;
}

// A float type other than Single and Currency is described as Double.
PTypeInfo FloatTypeInfo(TFloatType ft) {
    static const TTypeInfo single = MakeFloat(u"Single", typinfo::ftSingle);
    static const TTypeInfo dbl = MakeFloat(u"Double", ftDouble);
    static const TTypeInfo curr = MakeFloat(u"Currency", ftCurr);
    switch (ft) {
    case typinfo::ftSingle: return &single;
    case ftCurr: return &curr;
    default: return &dbl;
    }
}

PTypeInfo UStringTypeInfo() {
    static const TTypeInfo t = MakeSimple(tkUString, u"string", TValueClass::String);
    return &t;
}

PTypeInfo VariantTypeInfo() {
    static const TTypeInfo t = MakeSimple(tkVariant, u"Variant", TValueClass::Variant);
    return &t;
}

PTypeInfo AnsiStringTypeInfo() {
    static const TTypeInfo t = MakeSimple(tkLString, u"AnsiString", TValueClass::AnsiString);
    return &t;
}

// Builds an enumeration from a comma-separated list of names, where the position is the ordinal:
// "a, b, c" with count 3 gives 0, 1, 2 and a MaxValue of 2. The range comes from count and the
// names from members, so the two must agree. Each call allocates another descriptor that is not
// freed here, so the caller has to keep the pointer it got. Up to 256 members the ordinals 0 to
// 255 fit a byte.
PTypeInfo EnumTypeInfo(const Char* name, const Char* members, Integer count) {
    auto* t = new TTypeInfo(MakeOrdinalTypeInfo(tkEnumeration, name, count <= 256 ? otUByte : otUWord, 0, count - 1));
    std::u16string_view rest(members);
    while (!rest.empty()) {
        size_t comma = rest.find(u',');
        t->EnumNames.push_back(Trimmed(rest.substr(0, comma)));
        if (comma == std::u16string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return t;
}

// Describes a set over comp, which must not be null and must already have its names: both the type
// name and the mask are derived from it here and do not follow later changes.
TTypeInfo MakeSetTypeInfo(PTypeInfo comp) {
    TTypeInfo t = MakeSimple(tkSet, u"", TValueClass::Ordinal);
    t.Name = u"set of " + comp->Name;
    t.CompType = comp;
    t.MinValue = 0;
    // MaxValue is a mask of the allowed bits, not an upper bound in the usual sense: three
    // elements give (1 << 3) - 1 = 7. From 63 elements on it is 63 one bits, the largest value an
    // Int64 holds, which also avoids a shift by the full width.
    t.MaxValue = static_cast<Int64>(comp->EnumNames.size() >= 63 ? ~UInt64(0) >> 1
                                                                  : (UInt64(1) << comp->EnumNames.size()) - 1);
    return t;
}

// Compares how values are carried, not the exact type: Double and TDateTime accept each other
// because both are Float, while a string type and an ordinal do not. Null on either side is
// refused.
bool KindAccepts(PTypeInfo declared, PTypeInfo custom) {
    return declared && custom && declared->ValueClass == custom->ValueClass;
}

String AnsiToString(const AnsiString& s) {
    // 8-bit text maps byte for byte (Latin-1), so no byte is lost either way.
    String out;
    out.reserve(s.size());
    // The step through unsigned char matters where char is signed: byte E9 would otherwise be
    // extended to FFE9 instead of 00E9.
    for (char c : s) out += static_cast<Char>(static_cast<unsigned char>(c));
    return out;
}

// Characters up to 255 keep their value as one byte; any UTF-16 unit above that becomes '?', so
// such text does not survive the way back.
AnsiString StringToAnsi(const String& s) {
    AnsiString out;
    out.reserve(s.size());
    for (Char c : s) out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

[[noreturn]] void RaiseRegistrationError(const String& cls, const String& member, const Char* what) {
    throw EPropertyError(cls + u"." + member + u": " + what);
}

[[noreturn]] void RaiseReadOnly(const TPropAccessor*) { throw EPropertyError(SReadOnlyProperty); }

[[noreturn]] void RaiseWrongClass(const TPropAccessor*) { throw EPropertyError(SInvalidPropertyValue); }

[[noreturn]] void RaiseUnknownProperty(const String& name) {
    throw EPropertyError(FormatMsg(SUnknownProperty, {name}));
}

// Accepts a null property or one without a type, and then names an empty type in the message.
[[noreturn]] void RaiseInvalidPropertyType(PPropInfo p) {
    throw EPropertyError(FormatMsg(SInvalidPropertyType, {p && p->PropType ? p->PropType->Name : String()}));
}

// Packs an event handler, type-erased in f, together with the published method and object behind
// it. Function is filled only when assigned is true, so an unassigned event carries no callable,
// while code and data are passed on as given.
TMethod MethodFromFunctionAny(std::any f, bool assigned, const TMethodInfo* code, TObject* data) {
    TMethod m;
    m.Valid = assigned;
    if (assigned) m.Function = std::move(f);
    m.Code = code;
    m.Data = data;
    return m;
}

// Turns a method and its object into a callable of the requested event type. The method's own Bind
// does the work; if Code, Data or Bind is missing, or Bind answers an empty value, the pair cannot
// serve that event and EPropertyError is raised.
std::any BindMethodAny(const TMethod& m, const std::type_info& eventType) {
    if (m.Code && m.Data && m.Code->Bind) {
        std::any bound = m.Code->Bind(m.Code, m.Data, eventType);
        if (bound.has_value()) return bound;
    }
    throw EPropertyError(SInvalidPropertyValue);
}

// Hashes the folded characters, so "Left" and "LEFT" get the same value. It must fold exactly as
// TCaseInsensitiveEqual does: names that compare equal but hash differently would be lost in a
// hash map.
size_t TCaseInsensitiveHash::operator()(std::u16string_view s) const noexcept {
    size_t h = 1469598103934665603ull;
    for (Char c : s) {
        h ^= FoldAscii(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Folding works character by character and does not change the length, so texts of different
// length can be refused at once.
bool TCaseInsensitiveEqual::operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

} // namespace detail

// ---- accessor defaults: a kind the accessor does not hold

TPropAccessor::~TPropAccessor() = default;

namespace {
// Declared noreturn, which is what lets the accessor defaults below with a result type end without
// a return statement.
[[noreturn]] void WrongKind() { throw EPropertyError(detail::FormatMsg(SInvalidPropertyType, {String()})); }
} // namespace

// An accessor overrides the pairs that fit its property's type. Calling any other pair reaches
// these defaults and raises EPropertyError instead of reading the field as something it is not.
Int64 TPropAccessor::GetOrd(TObject*) const { WrongKind(); }
void TPropAccessor::SetOrd(TObject*, Int64) const { WrongKind(); }
Int64 TPropAccessor::GetInt64(TObject*) const { WrongKind(); }
void TPropAccessor::SetInt64(TObject*, Int64) const { WrongKind(); }
double TPropAccessor::GetFloat(TObject*) const { WrongKind(); }
void TPropAccessor::SetFloat(TObject*, double) const { WrongKind(); }
Int64 TPropAccessor::GetCurrencyScaled(TObject*) const { WrongKind(); }
void TPropAccessor::SetCurrencyScaled(TObject*, Int64) const { WrongKind(); }
String TPropAccessor::GetStr(TObject*) const { WrongKind(); }
void TPropAccessor::SetStr(TObject*, const String&) const { WrongKind(); }
AnsiString TPropAccessor::GetAnsiStr(TObject*) const { WrongKind(); }
void TPropAccessor::SetAnsiStr(TObject*, const AnsiString&) const { WrongKind(); }
TObject* TPropAccessor::GetObj(TObject*) const { WrongKind(); }
void TPropAccessor::SetObj(TObject*, TObject*) const { WrongKind(); }
TMethod TPropAccessor::GetMethod(TObject*) const { WrongKind(); }
void TPropAccessor::SetMethod(TObject*, const TMethod&) const { WrongKind(); }
Variant TPropAccessor::GetVariant(TObject*) const { WrongKind(); }
void TPropAccessor::SetVariant(TObject*, const Variant&) const { WrongKind(); }

// A property without an accessor counts as not writable.
bool TPropInfo::IsWritable() const { return Access && Access->CanWrite(); }

// ---- the per-class tables

namespace {

// Recursive because Build calls itself for the parent while it holds the lock. A plain mutex would
// block the thread on itself.
std::recursive_mutex& TableLock() {
    static std::recursive_mutex m;
    return m;
}

// The table a class's registration is filling right now.
thread_local TPublishedTable* tBuilding = nullptr;
// Build sets it together with tBuilding, and both are null while the thread registers nothing.
// Building compares the class as well as the table, so a callback cannot add members to another
// class's table.
thread_local TClass tBuildingClass = nullptr;

const TPublishedTable& EmptyTable() {
    static const TPublishedTable t;
    return t;
}

// Completes table t of class c from its own entries and the finished table of the parent. The
// tables hold raw pointers to entries owned by t or by an ancestor's table, so those tables must
// outlive this one.
void Flatten(TClass c, TPublishedTable& t, const TPublishedTable& parent) {
    t.Published = parent.Published;
    // Catches a property registered twice in the same class; redeclaring an inherited one is
    // allowed and handled below.
    detail::TNameMap<size_t> ownSeen;
    for (auto& p : t.OwnProps) {
        p->Owner = c;
        if (!ownSeen.emplace(p->Name, 0).second)
            detail::RaiseRegistrationError(c->Name, p->Name, u"registered twice");
        auto inherited = parent.PublishedByName.find(p->Name);
        if (p->Published && inherited != parent.PublishedByName.end()) {
            // A redeclared property takes over the parent's position, so an index valid for the
            // parent names the same property here. If the parent publishes A (0) and B (1) and
            // this class publishes B and C, the list is A, the new B (1) and C (2).
            p->NameIndex = inherited->second->NameIndex;
            t.Published[static_cast<size_t>(p->NameIndex)] = p.get();
        } else if (p->Published) {
            p->NameIndex = static_cast<Integer>(t.Published.size());
            t.Published.push_back(p.get());
        } else {
            // An unpublished property has no place in Published. If it has the name of an
            // inherited published one, GetPropInfo still finds the inherited one, while
            // GetExtendedPropInfo finds this one.
            p->NameIndex = -1;
        }
    }
    // Filled after the replacements above, so a name leads to the redeclared entry and not to the
    // parent's.
    for (PPropInfo p : t.Published) t.PublishedByName.emplace(p->Name, p);

    // Own entries go before the parent's, and emplace keeps the first of a name, so the most
    // derived declaration is found. The list itself still holds the redeclared ancestors' entries.
    for (auto& p : t.OwnProps) t.Extended.push_back(p.get());
    t.Extended.insert(t.Extended.end(), parent.Extended.begin(), parent.Extended.end());
    for (PPropInfo p : t.Extended) t.ExtendedByName.emplace(p->Name, p); // the first of a name wins

    t.Methods = parent.Methods;
    for (auto& m : t.OwnMethods) {
        m->Owner = c;
        // A name already present is kept, so among own methods of the same name the first
        // registered is the one found by name.
        t.ExtendedMethodsByName.emplace(m->Name, m.get());
        if (!m->Published) continue;
        auto inherited = std::find_if(t.Methods.begin(), t.Methods.end(), [&](PMethodInfo x) {
            return detail::TCaseInsensitiveEqual()(x->Name, m->Name);
        });
        // Owner was set to c above, so a match with this owner was added earlier in this same loop
        // and is a duplicate. A match with another owner is inherited, and the new method takes
        // its place in the list.
        if (inherited != t.Methods.end() && (*inherited)->Owner == c)
            detail::RaiseRegistrationError(c->Name, m->Name, u"registered twice");
        if (inherited != t.Methods.end())
            *inherited = m.get();
        else
            t.Methods.push_back(m.get());
    }
    for (PMethodInfo m : t.Methods) t.MethodsByName.emplace(m->Name, m);
    // Comes after the own methods, so emplace skips any parent entry whose name this class has
    // already taken.
    for (const auto& [name, m] : parent.ExtendedMethodsByName) t.ExtendedMethodsByName.emplace(name, m);

    for (auto& f : t.OwnFields) {
        f->Owner = c;
        if (!t.FieldsByName.emplace(f->Name, f.get()).second)
            detail::RaiseRegistrationError(c->Name, f->Name, u"registered twice");
    }
    // The parent's fields come last for the same reason: a field of this class hides an inherited
    // one of that name without an error.
    for (const auto& [name, f] : parent.FieldsByName) t.FieldsByName.emplace(name, f);
}

// Returns the class's table and builds it on the first request, ancestors first. A null class,
// which is also the parent of a root class, gets the empty table and ends the recursion.
const TPublishedTable& Build(TClass c) {
    if (!c) return EmptyTable();
    if (c->Published) return *c->Published;
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    // Asked again under the lock, because another thread may have finished the table while this
    // one waited.
    if (c->Published) return *c->Published;
    const TPublishedTable& parent = Build(c->Parent);
    if (!c->DefinePublished) {
        // Nothing of its own: the class shares its parent's table.
        c->Published = const_cast<TPublishedTable*>(&parent);
        return parent;
    }
    auto table = std::make_unique<TPublishedTable>();
    // The previous values are put back after the callback, also when it throws, so a build started
    // inside another class's registration on the same thread leaves that registration able to
    // continue.
    TPublishedTable* savedTable = tBuilding;
    TClass savedClass = tBuildingClass;
    tBuilding = table.get();
    tBuildingClass = c;
    try {
        c->DefinePublished(*c);
    } catch (...) {
        tBuilding = savedTable;
        tBuildingClass = savedClass;
        throw;
    }
    tBuilding = savedTable;
    tBuildingClass = savedClass;
    // Published is set after Flatten has succeeded. If the callback or Flatten throws, the
    // unfinished table is destroyed and Published stays null, so the next request runs the
    // registration again.
    Flatten(c, *table, parent);
    c->Published = table.release(); // lives as long as the class
    return *c->Published;
}

// Gives the Add functions their target and raises EPropertyError when ci is not the class being
// registered on this thread, which includes a call outside any registration.
TPublishedTable& Building(const TClassInfo& ci) {
    if (!tBuilding || tBuildingClass != &ci)
        throw EPropertyError(String(ci.Name) + u": published members are registered only inside VELMORA_PUBLISHED");
    return *tBuilding;
}

} // namespace

namespace detail {

// The table takes ownership. The order of these calls is kept and decides the position of new
// properties in the published list.
void AddProperty(const TClassInfo& ci, std::unique_ptr<TPropInfo> p) {
    Building(ci).OwnProps.push_back(std::move(p));
}

void AddMethod(const TClassInfo& ci, std::unique_ptr<TMethodInfo> m) {
    Building(ci).OwnMethods.push_back(std::move(m));
}

void AddField(const TClassInfo& ci, std::unique_ptr<TFieldInfo> f) {
    Building(ci).OwnFields.push_back(std::move(f));
}

} // namespace detail

// The reference stays valid after the call, since finished tables are not replaced. The first call
// for a class may run registration code and raise its errors.
const TPublishedTable& PublishedTable(TClass AClass) { return Build(AClass); }

namespace {

// The entry of that name in one of the class's name maps, or null.
template <class V>
V FindByName(TClass AClass, detail::TNameMap<V> TPublishedTable::*Map, const String& Name) {
    if (!AClass) return nullptr;
    // Map selects which of the table's name maps to search, so properties, methods and fields
    // share this one lookup.
    const auto& map = PublishedTable(AClass).*Map;
    auto it = map.find(Name);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

// ---- lookups

PPropInfo GetPropInfo(TClass AClass, const String& PropName, TTypeKinds AKinds) {
    // Sees published properties only, inherited ones included. Null means an unknown name, a null
    // class or a kind outside AKinds; FindPropInfo is the variant that raises instead.
    if (!AClass) return nullptr;
    const TPublishedTable& t = PublishedTable(AClass);
    auto it = t.PublishedByName.find(PropName);
    if (it == t.PublishedByName.end()) return nullptr;
    if (!AKinds.Contains(it->second->PropType->Kind)) return nullptr;
    return it->second;
}

PPropInfo GetPropInfo(const TObject* Instance, const String& PropName, TTypeKinds AKinds) {
    return Instance ? GetPropInfo(Instance->ClassType(), PropName, AKinds) : nullptr;
}

PPropInfo FindPropInfo(TClass AClass, const String& PropName) {
    PPropInfo p = GetPropInfo(AClass, PropName);
    if (!p) detail::RaiseUnknownProperty(PropName);
    return p;
}

PPropInfo FindPropInfo(const TObject* Instance, const String& PropName) {
    PPropInfo p = GetPropInfo(Instance, PropName);
    if (!p) detail::RaiseUnknownProperty(PropName);
    return p;
}

bool IsPublishedProp(TClass AClass, const String& PropName) { return GetPropInfo(AClass, PropName) != nullptr; }
bool IsPublishedProp(const TObject* Instance, const String& PropName) {
    return GetPropInfo(Instance, PropName) != nullptr;
}

bool PropIsType(TClass AClass, const String& PropName, TTypeKind TypeKind) {
    return FindPropInfo(AClass, PropName)->PropType->Kind == TypeKind;
}
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind) {
    return FindPropInfo(Instance, PropName)->PropType->Kind == TypeKind;
}
TTypeKind PropType(TClass AClass, const String& PropName) { return FindPropInfo(AClass, PropName)->PropType->Kind; }
TTypeKind PropType(const TObject* Instance, const String& PropName) {
    return FindPropInfo(Instance, PropName)->PropType->Kind;
}

// The property's function, if it has one, decides for this instance; otherwise the constant does.
// A null instance or property is answered with False.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
    if (!Instance || !PropInfo) return false;
    if (PropInfo->StoredProc) return PropInfo->StoredProc(Instance);
    return PropInfo->StoredConst;
}

// Unlike the overload above, this one raises EPropertyError for an unknown name, and for a null
// instance too, since no property can be found on it.
bool IsStoredProp(TObject* Instance, const String& PropName) {
    return IsStoredProp(Instance, FindPropInfo(Instance, PropName));
}

// Without SortList the properties come in table order: inherited positions first, then the class's
// own additions. The result is a new list, but its entries still belong to the tables.
TPropList GetPropList(TClass AClass, TTypeKinds Kinds, bool SortList) {
    TPropList out;
    if (!AClass) return out;
    for (PPropInfo p : PublishedTable(AClass).Published)
        if (Kinds.Contains(p->PropType->Kind)) out.push_back(p);
    if (SortList)
        std::stable_sort(out.begin(), out.end(),
                         [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
    return out;
}

TPropList GetPropList(const TObject* Instance, TTypeKinds Kinds, bool SortList) {
    return Instance ? GetPropList(Instance->ClassType(), Kinds, SortList) : TPropList();
}

TPropList GetExtendedPropList(TClass AClass) { return AClass ? PublishedTable(AClass).Extended : TPropList(); }

PPropInfo GetExtendedPropInfo(TClass AClass, const String& PropName) {
    return FindByName(AClass, &TPublishedTable::ExtendedByName, PropName);
}

PPropInfo GetExtendedPropInfo(const TObject* Instance, const String& PropName) {
    return Instance ? GetExtendedPropInfo(Instance->ClassType(), PropName) : nullptr;
}

// ---- typed access

namespace {

// The common gate of the typed getters. It tests the property before the instance and the kind
// last, because the kind is read through p. It returns p so that the accessor call can be chained
// on.
PPropInfo Checked(TObject* Instance, PPropInfo p, TTypeKinds kinds) {
    if (!p) throw EPropertyError(detail::FormatMsg(SUnknownProperty, {String()}));
    if (!Instance) throw EPropertyError(SInvalidPropertyValue);
    if (!kinds.Contains(p->PropType->Kind)) detail::RaiseInvalidPropertyType(p);
    return p;
}

// Adds the test for writability, after Checked has made sure that p is not null.
PPropInfo CheckedWrite(TObject* Instance, PPropInfo p, TTypeKinds kinds) {
    Checked(Instance, p, kinds);
    if (!p->IsWritable()) throw EPropertyError(SReadOnlyProperty);
    return p;
}

// Tests the instance first, so a null instance is reported as an invalid value and not as an
// unknown property.
PPropInfo Named(TObject* Instance, const String& PropName) {
    if (!Instance) throw EPropertyError(SInvalidPropertyValue);
    return FindPropInfo(Instance, PropName);
}

// For a set MaxValue is a mask: with three elements it is 7, so the value 8 has a bit outside it
// and is refused, while 5 passes. Other ordinals are compared with the inclusive bounds.
void CheckOrdinalRange(PPropInfo p, Int64 v) {
    PTypeInfo t = p->PropType;
    if (t->Kind == tkSet) {
        if (static_cast<UInt64>(v) & ~static_cast<UInt64>(t->MaxValue))
            throw EPropertyError(SInvalidPropertyValue);
    } else if (v < t->MinValue || v > t->MaxValue) {
        throw EPropertyError(SInvalidPropertyValue);
    }
}

constexpr TTypeKinds kOrdinalKinds{tkInteger, tkChar, tkWChar, tkEnumeration, tkSet};

} // namespace

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo) {
    if (PropInfo && PropInfo->PropType->Kind == tkInt64) return PropInfo->Access->GetInt64(Instance);
    return Checked(Instance, PropInfo, kOrdinalKinds)->Access->GetOrd(Instance);
}
Int64 GetOrdProp(TObject* Instance, const String& PropName) {
    return GetOrdProp(Instance, Named(Instance, PropName));
}

void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
    if (PropInfo && PropInfo->PropType->Kind == tkInt64) {
        CheckedWrite(Instance, PropInfo, TTypeKinds{tkInt64})->Access->SetInt64(Instance, Value);
        return;
    }
    // Has to run before the range check, which reads the property's type without testing for null.
    // The value is written after both have passed, so a refused value leaves the property as it
    // was.
    CheckedWrite(Instance, PropInfo, kOrdinalKinds);
    CheckOrdinalRange(PropInfo, Value);
    PropInfo->Access->SetOrd(Instance, Value);
}
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value) {
    SetOrdProp(Instance, Named(Instance, PropName), Value);
}

// Integer types are accepted as well and give their digits. An ordinal outside the enumeration
// gives an empty string, not an error.
String GetEnumProp(TObject* Instance, PPropInfo PropInfo) {
    Checked(Instance, PropInfo, TTypeKinds{tkEnumeration, tkInteger});
    return GetEnumName(PropInfo->PropType, static_cast<Integer>(PropInfo->Access->GetOrd(Instance)));
}
String GetEnumProp(TObject* Instance, const String& PropName) {
    return GetEnumProp(Instance, Named(Instance, PropName));
}

void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkEnumeration, tkInteger});
    Integer v = GetEnumValue(PropInfo->PropType, Value);
    // A result of -1 is ambiguous for integer types: it stands for unreadable text and for the
    // number -1. The text itself settles it, so " -1 " is accepted and "abc" raises
    // EPropertyConvertError.
    if (v < 0 && !(PropInfo->PropType->Kind == tkInteger && Trimmed(Value) == u"-1"))
        throw EPropertyConvertError(detail::FormatMsg(SInvalidPropertyElement, {Value}));
    CheckOrdinalRange(PropInfo, v);
    PropInfo->Access->SetOrd(Instance, v);
}
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value) {
    SetEnumProp(Instance, Named(Instance, PropName), Value);
}

String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets) {
    Checked(Instance, PropInfo, TTypeKinds{tkSet});
    return SetToString(PropInfo->PropType, static_cast<UInt64>(PropInfo->Access->GetOrd(Instance)), Brackets);
}
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets) {
    return GetSetProp(Instance, Named(Instance, PropName), Brackets);
}

// Needs no mask check of its own: StringToSet sets bits for element names it has recognised and
// raises on the first one it does not know, before anything is written.
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkSet});
    PropInfo->Access->SetOrd(Instance, static_cast<Int64>(StringToSet(PropInfo->PropType, Value)));
}
void SetSetProp(TObject* Instance, const String& PropName, const String& Value) {
    SetSetProp(Instance, Named(Instance, PropName), Value);
}

String GetStrProp(TObject* Instance, PPropInfo PropInfo) {
    return Checked(Instance, PropInfo, tkStrings)->Access->GetStr(Instance);
}
String GetStrProp(TObject* Instance, const String& PropName) {
    return GetStrProp(Instance, Named(Instance, PropName));
}
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
    CheckedWrite(Instance, PropInfo, tkStrings)->Access->SetStr(Instance, Value);
}
void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
    SetStrProp(Instance, Named(Instance, PropName), Value);
}

// A property that holds AnsiString is read as its bytes. Any other string kind is converted, and
// characters above 255 come out as '?'.
AnsiString GetAnsiStrProp(TObject* Instance, PPropInfo PropInfo) {
    Checked(Instance, PropInfo, tkStrings);
    if (PropInfo->PropType->ValueClass == TValueClass::AnsiString) return PropInfo->Access->GetAnsiStr(Instance);
    return detail::StringToAnsi(PropInfo->Access->GetStr(Instance));
}
void SetAnsiStrProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value) {
    CheckedWrite(Instance, PropInfo, tkStrings);
    if (PropInfo->PropType->ValueClass == TValueClass::AnsiString)
        PropInfo->Access->SetAnsiStr(Instance, Value);
    else
        PropInfo->Access->SetStr(Instance, detail::AnsiToString(Value));
}

double GetFloatProp(TObject* Instance, PPropInfo PropInfo) {
    return Checked(Instance, PropInfo, TTypeKinds{tkFloat})->Access->GetFloat(Instance);
}
double GetFloatProp(TObject* Instance, const String& PropName) {
    return GetFloatProp(Instance, Named(Instance, PropName));
}
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, double Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkFloat})->Access->SetFloat(Instance, Value);
}
void SetFloatProp(TObject* Instance, const String& PropName, double Value) {
    SetFloatProp(Instance, Named(Instance, PropName), Value);
}

Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo) {
    return Checked(Instance, PropInfo, kOrdinalKinds + TTypeKinds{tkInt64})->Access->GetInt64(Instance);
}
Int64 GetInt64Prop(TObject* Instance, const String& PropName) {
    return GetInt64Prop(Instance, Named(Instance, PropName));
}
// The range is checked for the ordinal kinds; an Int64 property takes any value of its type.
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
    CheckedWrite(Instance, PropInfo, kOrdinalKinds + TTypeKinds{tkInt64});
    if (PropInfo->PropType->Kind != tkInt64) CheckOrdinalRange(PropInfo, Value);
    PropInfo->Access->SetInt64(Instance, Value);
}
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value) {
    SetInt64Prop(Instance, Named(Instance, PropName), Value);
}

// An object that does not descend from MinClass is answered as null, just like an empty property,
// so the caller cannot tell the two apart. A null MinClass accepts any object.
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass) {
    TObject* o = Checked(Instance, PropInfo, TTypeKinds{tkClass})->Access->GetObj(Instance);
    if (o && MinClass && !o->InheritsFrom(MinClass)) return nullptr;
    return o;
}
TObject* GetObjectProp(TObject* Instance, const String& PropName, TClass MinClass) {
    return GetObjectProp(Instance, Named(Instance, PropName), MinClass);
}
// Null is accepted and clears the reference. Any other object must descend from the property's
// declared class; otherwise EPropertyError is raised and nothing is written.
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkClass});
    if (Value && !Value->InheritsFrom(PropInfo->PropType->ClassType)) throw EPropertyError(SInvalidPropertyValue);
    PropInfo->Access->SetObj(Instance, Value);
}
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
    SetObjectProp(Instance, Named(Instance, PropName), Value);
}
TClass GetObjectPropClass(PPropInfo PropInfo) {
    if (!PropInfo || PropInfo->PropType->Kind != tkClass) detail::RaiseInvalidPropertyType(PropInfo);
    return PropInfo->PropType->ClassType;
}

TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo) {
    return Checked(Instance, PropInfo, TTypeKinds{tkMethod})->Access->GetMethod(Instance);
}
TMethod GetMethodProp(TObject* Instance, const String& PropName) {
    return GetMethodProp(Instance, Named(Instance, PropName));
}
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkMethod})->Access->SetMethod(Instance, Value);
}
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value) {
    SetMethodProp(Instance, Named(Instance, PropName), Value);
}

// ---- published methods

PMethodInfo MethodAddress(TClass AClass, const String& Name) {
    return FindByName(AClass, &TPublishedTable::MethodsByName, Name);
}

PMethodInfo MethodAddress(const TObject* Instance, const String& Name) {
    return Instance ? MethodAddress(Instance->ClassType(), Name) : nullptr;
}

// ---- the extended type information

PFieldInfo GetFieldInfo(TClass AClass, const String& FieldName) {
    return FindByName(AClass, &TPublishedTable::FieldsByName, FieldName);
}

// A missing instance or field gives null, so the overload by name can pass on the null of an
// unknown field name without testing it.
TObject* GetObjectField(TObject* Instance, PFieldInfo FieldInfo) {
    return Instance && FieldInfo ? FieldInfo->Read(FieldInfo, Instance) : nullptr;
}

TObject* GetObjectField(TObject* Instance, const String& FieldName) {
    return Instance ? GetObjectField(Instance, GetFieldInfo(Instance->ClassType(), FieldName)) : nullptr;
}

PMethodInfo GetExtendedMethodInfo(TClass AClass, const String& Name) {
    return FindByName(AClass, &TPublishedTable::ExtendedMethodsByName, Name);
}

PMethodInfo GetExtendedMethodInfo(const TObject* Instance, const String& Name) {
    return Instance ? GetExtendedMethodInfo(Instance->ClassType(), Name) : nullptr;
}

String MethodName(PMethodInfo Address) { return Address ? Address->Name : String(); }

std::vector<PMethodInfo> GetMethodList(TClass AClass) {
    return AClass ? PublishedTable(AClass).Methods : std::vector<PMethodInfo>();
}

// Pairs a method with the object it will run on, without a callable: Function stays empty, and
// BindMethodAny makes the callable once the event type is known. With either argument null the
// result is a default TMethod.
TMethod MakeMethod(TObject* Instance, PMethodInfo Code) {
    TMethod m;
    if (!Instance || !Code) return m;
    m.Code = Code;
    m.Data = Instance;
    m.Valid = true;
    return m;
}

// ---- variants

Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo) {
    return Checked(Instance, PropInfo, TTypeKinds{tkVariant})->Access->GetVariant(Instance);
}
Variant GetVariantProp(TObject* Instance, const String& PropName) {
    return GetVariantProp(Instance, Named(Instance, PropName));
}
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
    CheckedWrite(Instance, PropInfo, TTypeKinds{tkVariant})->Access->SetVariant(Instance, Value);
}
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value) {
    SetVariantProp(Instance, Named(Instance, PropName), Value);
}

namespace {

// Compares addresses, not names, so a type counts as a date only through the three descriptors
// defined above.
bool IsDateType(PTypeInfo t) {
    return t == TypeInfoDateTime() || t == TypeInfoDate() || t == TypeInfoTime();
}

} // namespace

// Reads any property as a Variant, by kind. PreferStrings affects enumerations and sets, which
// then come as names instead of numbers.
Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings) {
    Checked(Instance, PropInfo, tkAny);
    PTypeInfo t = PropInfo->PropType;
    const TPropAccessor& a = *PropInfo->Access;
    switch (t->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: return Variant(static_cast<Integer>(a.GetOrd(Instance)));
    case tkEnumeration:
        // Comes before the Boolean test, so with PreferStrings a Boolean property answers the text
        // "True" or "False" and not a Boolean Variant.
        if (PreferStrings) return Variant(GetEnumProp(Instance, PropInfo));
        if (t == detail::BooleanTypeInfo()) return Variant(a.GetOrd(Instance) != 0);
        return Variant(static_cast<Integer>(a.GetOrd(Instance)));
    case tkSet:
        if (PreferStrings) return Variant(GetSetProp(Instance, PropInfo, false));
        return Variant(a.GetOrd(Instance));
    case tkFloat:
        // Currency is passed on as its scaled integer, since a detour through double could round
        // large amounts.
        if (t->FloatType == ftCurr) return Variant(Currency::FromScaled(a.GetCurrencyScaled(Instance)));
        if (IsDateType(t)) return VarFromDateTime(a.GetFloat(Instance));
        return Variant(a.GetFloat(Instance));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return Variant(a.GetStr(Instance));
    case tkInt64: return Variant(a.GetInt64(Instance));
    case tkVariant: return a.GetVariant(Instance);
    case tkClass: return Variant(a.GetObj(Instance));
    // Answers the name of the method type, not the handler assigned to the property; GetMethodProp
    // reads the handler.
    case tkMethod: return Variant(t->Name);
    default: throw EPropertyConvertError(detail::FormatMsg(SInvalidPropertyType, {t->Name}));
    }
}

Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings) {
    return GetPropValue(Instance, Named(Instance, PropName), PreferStrings);
}

// Writes any property from a Variant, converting by the property's kind. Method properties have no
// case here and end in the default, which raises EPropertyConvertError; they are set with
// SetMethodProp.
void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
    CheckedWrite(Instance, PropInfo, tkAny);
    PTypeInfo t = PropInfo->PropType;
    switch (t->Kind) {
    case tkInteger: SetOrdProp(Instance, PropInfo, Value.AsInt64()); return;
    case tkChar:
    case tkWChar:
        if (VarIsStr(Value)) {
            String s = Value.AsString();
            // The text must be exactly one UTF-16 unit, so an empty string is refused, and so is a
            // character that needs a surrogate pair.
            if (s.size() != 1) throw EPropertyConvertError(SInvalidPropertyValue);
            SetOrdProp(Instance, PropInfo, s[0]);
        } else {
            SetOrdProp(Instance, PropInfo, Value.AsInt64());
        }
        return;
    case tkEnumeration:
        // Text is looked up as a name, a Boolean becomes the ordinal 1 or 0, and anything else is
        // taken as a number. Each path ends in a setter that checks the range.
        if (VarIsStr(Value))
            SetEnumProp(Instance, PropInfo, Value.AsString());
        else if (VarType(Value) == varBoolean)
            SetOrdProp(Instance, PropInfo, Value.AsBoolean() ? 1 : 0);
        else
            SetOrdProp(Instance, PropInfo, Value.AsInt64());
        return;
    case tkSet:
        if (VarIsStr(Value))
            SetSetProp(Instance, PropInfo, Value.AsString());
        else
            SetOrdProp(Instance, PropInfo, Value.AsInt64());
        return;
    case tkFloat:
        // Tested first so that a Currency value reaches the accessor as its scaled integer and
        // does not pass through a double.
        if (t->FloatType == ftCurr)
            PropInfo->Access->SetCurrencyScaled(Instance, Value.AsCurrency().Value);
        else if (IsDateType(t))
            PropInfo->Access->SetFloat(Instance, Value.AsDateTime());
        else
            PropInfo->Access->SetFloat(Instance, Value.AsDouble());
        return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: PropInfo->Access->SetStr(Instance, VarToStr(Value)); return;
    case tkInt64: PropInfo->Access->SetInt64(Instance, Value.AsInt64()); return;
    case tkVariant: PropInfo->Access->SetVariant(Instance, Value); return;
    case tkClass:
        // An empty or Null Variant clears the reference; an object goes through SetObjectProp,
        // which checks its class.
        SetObjectProp(Instance, PropInfo, VarIsClear(Value) || VarIsNull(Value) ? nullptr : Value.AsObject());
        return;
    default: throw EPropertyConvertError(detail::FormatMsg(SInvalidPropertyType, {t->Name}));
    }
}

void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value) {
    SetPropValue(Instance, Named(Instance, PropName), Value);
}

// ---- calls by name

namespace detail {

namespace {
// Carries the argument's position up to the call, which names the method.
struct TArgumentMismatch {
    size_t Index;
};
} // namespace

[[noreturn]] void RaiseArgumentMismatch(size_t index) { throw TArgumentMismatch{index}; }

// For a parameter that takes a single value; an array argument is reported as a mismatch at its
// position.
Variant ArgumentVariant(const TInvokeArg& a, size_t index) {
    if (a.IsArray()) RaiseArgumentMismatch(index);
    return a.GetValue();
}

// Accepts the element's name or its number. An unknown name becomes -1 in GetEnumValue, which lies
// below the lowest ordinal 0 of an enumeration, so the one range test refuses bad names and bad
// numbers alike.
Integer EnumArgument(const TInvokeArg& a, size_t index, PTypeInfo info) {
    Variant v = ArgumentVariant(a, index);
    Integer ord = VarIsStr(v) ? GetEnumValue(info, v.AsString()) : v.AsInteger();
    if (ord < info->MinValue || ord > info->MaxValue) RaiseArgumentMismatch(index);
    return ord;
}

[[noreturn]] void RaiseNotInvocable(const TMethodInfo* m) {
    throw EPropertyError(FormatMsg(SNotInvocable, {m ? m->Name : String()}));
}

} // namespace detail

namespace {

// The one path behind every InvokeMethod overload. The method is tested first because the later
// checks read it. The instance must descend from the class that registered the method, and the
// argument count must match exactly, since args is handed on as a bare pointer without its length.
Variant DoInvoke(TObject* Instance, PMethodInfo Method, const TInvokeArg* args, size_t count) {
    if (!Method) throw EPropertyError(detail::FormatMsg(SMethodNotFound, {String()}));
    if (!Instance || !Instance->InheritsFrom(Method->Owner)) throw EInvalidCast(SInvalidCast);
    if (static_cast<Integer>(count) != Method->ParamCount) throw EPropertyError(SParameterCountMismatch);
    if (!Method->Invoke) detail::RaiseNotInvocable(Method);
    try {
        // A call by name made inside the invoked method passes through its own DoInvoke, which
        // converts its own mismatches, so the error names the method whose argument was wrong.
        return Method->Invoke(Method, Instance, args);
    } catch (const detail::TArgumentMismatch& m) {
        // The position is raised by one for the message: index 0 is reported as argument 1.
        throw EInvalidCast(detail::FormatMsg(
            SInvalidArgument, {detail::IntText(static_cast<Int64>(m.Index) + 1), Method->Name}));
    }
}

} // namespace

Variant InvokeMethod(TObject* Instance, PMethodInfo Method, std::initializer_list<TInvokeArg> Args) {
    return DoInvoke(Instance, Method, Args.begin(), Args.size());
}

// Finds published methods only. A null instance finds nothing and is therefore reported as a
// method not found, whereas the overloads that take a descriptor raise EInvalidCast for it.
Variant InvokeMethod(TObject* Instance, const String& MethodName, std::initializer_list<TInvokeArg> Args) {
    PMethodInfo m = MethodAddress(Instance, MethodName);
    if (!m) throw EPropertyError(detail::FormatMsg(SMethodNotFound, {MethodName}));
    return DoInvoke(Instance, m, Args.begin(), Args.size());
}

Variant InvokeMethod(TObject* Instance, PMethodInfo Method, const std::vector<TInvokeArg>& Args) {
    return DoInvoke(Instance, Method, Args.data(), Args.size());
}

// For methods that return an object: an empty or Null result becomes a null pointer instead of
// being converted.
TObject* InvokeMethodObject(TObject* Instance, PMethodInfo Method, std::initializer_list<TInvokeArg> Args) {
    Variant v = InvokeMethod(Instance, Method, Args);
    if (VarIsClear(v) || VarIsNull(v)) return nullptr;
    return v.AsObject();
}

} // namespace velmora
