// Published type information: the properties, events and methods a class
// offers by name, with their kinds, accessors, defaults and stored rules.
// By-name access, the class registry and form-file streaming all read it.
// This header is the by-name API; the registration machinery is publishing.h.
//
// A class lists its members once, in its .cpp (which includes publishing.h):
//     VELMORA_PUBLISHED(TFoo) {
//         r.Property(u"Caption", &TFoo::GetCaption, &TFoo::SetCaption);
//         r.Property(u"Align", &TFoo::GetAlign, &TFoo::SetAlign).Default(alNone);
//         r.Property(u"Count", &TFoo::FCount);                    // a field, read and written directly
//         r.Property(u"Size", &TFoo::GetSize);                    // read-only
//         r.Property(u"Color", &TFoo::GetColor, &TFoo::SetColor).Stored(&TFoo::IsColorStored);
//         r.Property(u"IndexDefs", &TFoo::GetIndexDefs).Public();  // public, extended listing only
//         r.Event(u"OnChange", &TFoo::OnChange);
//         r.Method(u"GetVariable", &TFoo::GetVariable);
//         r.Method(u"Reset", &TFoo::Reset).Public();               // not published, extended only
//         r.Field(u"FSource", &TFoo::FSource);                     // an object field, extended only
//     }
// Enumerations used by published members register their member names once,
// at namespace scope: VELMORA_ENUM(TAlign, alNone, alTop, ...) declares the
// enumeration; VELMORA_ENUM_NAMES(TAlign, alNone, ...) names one declared
// elsewhere (checked at compile time against the declaration order).
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <any>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// ---- type kinds and type information

enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar,
    tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray, tkUString,
    tkClassRef, tkPointer, tkProcedure
};
using TTypeKinds = TSet<TTypeKind>;

inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((UInt64(1) << (tkProcedure + 1)) - 1);
inline constexpr TTypeKinds tkProperties = tkAny - TTypeKinds{tkMethod, tkUnknown, tkArray, tkRecord,
                                                               tkInterface, tkDynArray, tkClassRef,
                                                               tkPointer, tkProcedure};
inline constexpr TTypeKinds tkMethods = TTypeKinds{tkMethod};
inline constexpr TTypeKinds tkOrdinals = TTypeKinds{tkInteger, tkChar, tkEnumeration, tkSet, tkWChar};
inline constexpr TTypeKinds tkStrings = TTypeKinds{tkString, tkLString, tkWString, tkUString};

enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
// The float kinds live in a namespace of their own: the field types of data
// access use the same names (ftSingle, ftExtended) for their own members.
namespace typinfo {
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
}
using TFloatType = typinfo::TFloatType;
using typinfo::ftComp;
using typinfo::ftCurr;
using typinfo::ftDouble;

// How a value of the type is held while it is read or written by name.
enum class TValueClass { Ordinal, Int64, Float, String, AnsiString, Object, Method, Variant };

// Integer-type identifiers such as the colour names: convert between an
// identifier and its value; answer false when there is none.
using TIdentToInt = bool (*)(const String& Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, String& Ident);

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    String Name;
    TValueClass ValueClass = TValueClass::Ordinal;
    TOrdType OrdType = otSLong;   // integer, char, enumeration
    Int64 MinValue = 0;
    Int64 MaxValue = 0;
    std::vector<String> EnumNames;           // enumeration: names by ordinal
    const TTypeInfo* CompType = nullptr;     // set: its member enumeration
    TFloatType FloatType = ftDouble;         // float
    TClass ClassType = nullptr;              // class: the property's class
    const std::type_info* MethodType = nullptr; // method: the std::function type
};
using PTypeInfo = const TTypeInfo*;

// Types that share a C++ representation with another but have their own
// type information: mark the member with .Type(...).
PTypeInfo TypeInfoShortString(); // tkString, held as String, at most 255 characters
PTypeInfo TypeInfoWideString();  // tkWString, held as String
PTypeInfo TypeInfoDateTime();    // tkFloat "TDateTime", held as double (streamed as a date)
PTypeInfo TypeInfoDate();        // tkFloat "TDate"
PTypeInfo TypeInfoTime();        // tkFloat "TTime"

// A named integer type sharing Integer's representation (TColor, TCursor),
// for .Type(...); made once per call, so keep the answer:
//     PTypeInfo TypeInfoColor() { static PTypeInfo t = DefineIntegerType(u"TColor"); return t; }
PTypeInfo DefineIntegerType(const Char* Name);

// Attaches identifiers to an integer type (the platform's RegisterIntegerConsts):
// streaming and the text form then show Color = clWindow instead of a number.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent);
// The identifier conversions registered for a type, or null.
TIdentToInt FindIdentToInt(PTypeInfo IntegerType);
TIntToIdent FindIntToIdent(PTypeInfo IntegerType);

// Enumeration names: the member name of an ordinal ("" outside the range; an
// integer type gives the number as text) and the ordinal of a name (any case;
// -1 when none).
String GetEnumName(PTypeInfo TypeInfo, Integer Value);
Integer GetEnumValue(PTypeInfo TypeInfo, const String& Name);

// Set text: the member names separated by commas, in ordinal order, in
// brackets when asked ("[akLeft,akTop]"). StringToSet accepts brackets or
// not and blanks around names; an unknown name raises EPropertyConvertError.
String SetToString(PTypeInfo SetType, UInt64 Value, bool Brackets = false);
UInt64 StringToSet(PTypeInfo SetType, const String& Value);

// ---- events held by name

class TObject;
struct TMethodInfo;

// An event value as by-name access sees it: the std::function of the event's
// type, and, when it calls a published method, that method and its instance
// (so form files can store the method's name).
struct TMethod {
    const TMethodInfo* Code = nullptr;
    TObject* Data = nullptr;
    std::any Function;
    bool Valid = false;

    bool Assigned() const { return Valid; }
    // The event as its std::function type; empty when unassigned or of
    // another type.
    template <class F>
    F As() const {
        if (const F* f = std::any_cast<F>(&Function)) return *f;
        return F();
    }
    // An event value from a std::function of the event's type.
    template <class F>
    static TMethod From(F f) {
        TMethod m;
        m.Valid = static_cast<bool>(f);
        if (m.Valid) m.Function = std::move(f);
        return m;
    }
};

namespace detail {

// The callable an event holds when it calls a published method: lets by-name
// access recover the method and instance from the std::function.
template <class Sig>
struct TBoundMethod;

template <class R, class... Args>
struct TBoundMethod<R(Args...)> {
    const TMethodInfo* Code = nullptr;
    TObject* Data = nullptr;
    std::function<R(TObject*, Args...)> Thunk;
    R operator()(Args... args) const { return Thunk(Data, std::forward<Args>(args)...); }
};

} // namespace detail

// ---- property and method records

class TPropAccessor;

// One argument of a call by name: a Variant (objects travel as varObject), or
// an open array of constants for a TOpenArray parameter.
class TInvokeArg {
public:
    template <class T>
        requires std::constructible_from<Variant, T&&>
    TInvokeArg(T&& value) : FValue(std::forward<T>(value)) {}
    TInvokeArg(std::initializer_list<TVarRec> values) : FArray(values), FIsArray(true) {}
    TInvokeArg(const std::vector<TVarRec>& values) : FArray(values), FIsArray(true) {}
    TInvokeArg(TOpenArray values) : FArray(values.begin(), values.end()), FIsArray(true) {}

    bool IsArray() const { return FIsArray; }
    const Variant& GetValue() const { return FValue; }
    const std::vector<TVarRec>& GetArray() const { return FArray; }

private:
    Variant FValue;
    std::vector<TVarRec> FArray;
    bool FIsArray = false;
};

inline constexpr Integer NoDefaultValue = Integer(0x80000000);

struct TPropInfo {
    PTypeInfo PropType = nullptr;
    String Name;
    TClass Owner = nullptr;     // the class whose table declared it
    Integer NameIndex = 0;      // position in the published list of the class chain
    // Ordinal and set properties: the value not written to form files.
    Integer Default = NoDefaultValue;
    bool HasDefault = false;
    bool Published = true;      // false: public, in the extended listing only
    // The stored rule: a constant, or a predicate on the instance.
    bool StoredConst = true;
    std::function<bool(TObject*)> StoredProc;
    std::unique_ptr<TPropAccessor> Access;

    bool IsWritable() const;
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

struct TMethodInfo {
    String Name;
    TClass Owner = nullptr;
    bool Published = true;      // false: in the extended type information only
    // The signature R(Args...) of the member function.
    const std::type_info* Signature = nullptr;
    // Makes the event value (a std::function of the signature, bound to the
    // instance) when the event type matches; an empty any otherwise.
    std::any (*Bind)(const TMethodInfo*, TObject*, const std::type_info& EventType) = nullptr;
    std::any Thunk; // std::function<R(TObject*, Args...)>
    Integer ParamCount = 0;
    // Converts the arguments to the parameter types, calls, and answers the
    // result as a Variant (an object as varObject; Unassigned for none).
    Variant (*Invoke)(const TMethodInfo*, TObject*, const TInvokeArg*) = nullptr;
};
using PMethodInfo = const TMethodInfo*;

// An object field listed by name in the extended type information: read
// straight from the instance, whatever its visibility.
struct TFieldInfo {
    String Name;
    TClass Owner = nullptr;
    TObject* (*Read)(const TFieldInfo*, TObject*) = nullptr;
    std::any Member; // the member pointer
};
using PFieldInfo = const TFieldInfo*;

// ---- the accessor behind a property: typed reads and writes on an instance

class TPropAccessor {
public:
    virtual ~TPropAccessor();
    virtual bool CanWrite() const = 0;
    virtual Int64 GetOrd(TObject*) const;
    virtual void SetOrd(TObject*, Int64) const;
    virtual Int64 GetInt64(TObject*) const;
    virtual void SetInt64(TObject*, Int64) const;
    virtual double GetFloat(TObject*) const;
    virtual void SetFloat(TObject*, double) const;
    // Currency properties keep their exact scaled value.
    virtual Int64 GetCurrencyScaled(TObject*) const;
    virtual void SetCurrencyScaled(TObject*, Int64) const;
    virtual String GetStr(TObject*) const;
    virtual void SetStr(TObject*, const String&) const;
    virtual AnsiString GetAnsiStr(TObject*) const;
    virtual void SetAnsiStr(TObject*, const AnsiString&) const;
    virtual TObject* GetObj(TObject*) const;
    virtual void SetObj(TObject*, TObject*) const;
    virtual TMethod GetMethod(TObject*) const;
    virtual void SetMethod(TObject*, const TMethod&) const;
    virtual Variant GetVariant(TObject*) const;
    virtual void SetVariant(TObject*, const Variant&) const;
};

// ---- the per-class table

namespace detail {

struct TCaseInsensitiveHash {
    size_t operator()(std::u16string_view s) const noexcept;
};
struct TCaseInsensitiveEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
};
template <class V>
using TNameMap = std::unordered_map<std::u16string_view, V, TCaseInsensitiveHash, TCaseInsensitiveEqual>;

} // namespace detail

struct TPublishedTable {
    // What this class declared, in declaration order.
    std::vector<std::unique_ptr<TPropInfo>> OwnProps;
    std::vector<std::unique_ptr<TMethodInfo>> OwnMethods;
    // The whole chain: published properties, parents first, a redeclared
    // property in its parent's place; the extended listing (public included),
    // this class first, then its parents.
    TPropList Published;
    TPropList Extended;
    detail::TNameMap<PPropInfo> PublishedByName;
    detail::TNameMap<PPropInfo> ExtendedByName;
    detail::TNameMap<PMethodInfo> MethodsByName;
    std::vector<PMethodInfo> Methods;
    // The extended type information: object fields and every listed method,
    // published or not, this class's own first, then its parents'.
    std::vector<std::unique_ptr<TFieldInfo>> OwnFields;
    detail::TNameMap<PFieldInfo> FieldsByName;
    detail::TNameMap<PMethodInfo> ExtendedMethodsByName;
};

// The table of a class, built on first use (never null).
const TPublishedTable& PublishedTable(TClass AClass);

// ---- enumerations by name

namespace detail {

PTypeInfo EnumTypeInfo(const Char* name, const Char* members, Integer count);

template <class E, size_t N>
constexpr bool EnumValuesAreOrdinals(const E (&values)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (static_cast<long long>(values[i]) != static_cast<long long>(i)) return false;
    return true;
}

template <class E>
concept RegisteredEnum = std::is_enum_v<E> && requires(E* e) {
    { VelmoraEnumInfo(e) } -> std::same_as<PTypeInfo>;
};

String AnsiToString(const AnsiString& s);
AnsiString StringToAnsi(const String& s);

} // namespace detail

// ---- enumeration registration

#define VELMORA_ENUM_NAMES(Type, ...)                                                                  \
    inline ::velmora::PTypeInfo VelmoraEnumInfo(Type*) {                                               \
        static constexpr Type values[] = {__VA_ARGS__};                                                \
        static_assert(::velmora::detail::EnumValuesAreOrdinals(values),                                \
                      #Type ": list the members in declaration order, from 0 without gaps");           \
        static const ::velmora::PTypeInfo info = ::velmora::detail::EnumTypeInfo(                      \
            VELMORA_WIDEN_(#Type), VELMORA_WIDEN_(#__VA_ARGS__), static_cast<int>(std::size(values))); \
        return info;                                                                                   \
    }

#define VELMORA_ENUM(Type, ...)                                                                        \
    enum Type { __VA_ARGS__ };                                                                         \
    VELMORA_ENUM_NAMES(Type, __VA_ARGS__)

// Type information of a registered enumeration: TypeInfo<TAlign>(). The
// other types a published member may have are in publishing.h.
template <detail::RegisteredEnum T>
PTypeInfo TypeInfo() {
    return VelmoraEnumInfo(static_cast<T*>(nullptr));
}

// ---- by-name access to properties

// The property's record, or null when the class publishes no such property
// (names compare without regard to case; parents are searched too). A kind
// filter answers null for a property of another kind.
PPropInfo GetPropInfo(TClass AClass, const String& PropName, TTypeKinds AKinds = tkAny);
PPropInfo GetPropInfo(const TObject* Instance, const String& PropName, TTypeKinds AKinds = tkAny);
// As GetPropInfo but raises EPropertyError (SUnknownProperty) when absent.
PPropInfo FindPropInfo(TClass AClass, const String& PropName);
PPropInfo FindPropInfo(const TObject* Instance, const String& PropName);
bool IsPublishedProp(TClass AClass, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
// Raise EPropertyError when the property is absent.
bool PropIsType(TClass AClass, const String& PropName, TTypeKind TypeKind);
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind);
TTypeKind PropType(TClass AClass, const String& PropName);
TTypeKind PropType(const TObject* Instance, const String& PropName);
// Whether the property would be written to a form file (its stored rule).
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
bool IsStoredProp(TObject* Instance, const String& PropName);

// Published properties of the class chain in declaration order, parents
// first, optionally of some kinds only, optionally sorted by name.
TPropList GetPropList(TClass AClass, TTypeKinds Kinds = tkAny, bool SortList = false);
TPropList GetPropList(const TObject* Instance, TTypeKinds Kinds = tkAny, bool SortList = false);
// The extended listing: published and public properties, the class's own
// first, then its parents' (a redeclared property appears at each level).
TPropList GetExtendedPropList(TClass AClass);
// The first property of that name in the extended listing, or null.
PPropInfo GetExtendedPropInfo(TClass AClass, const String& PropName);
PPropInfo GetExtendedPropInfo(const TObject* Instance, const String& PropName);

// Typed reads and writes. The name forms raise EPropertyError when the
// property is absent; every form raises EPropertyError for a null record, a
// property of another kind, or a write to a read-only property.
Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
Int64 GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
String GetEnumProp(TObject* Instance, PPropInfo PropInfo);
String GetEnumProp(TObject* Instance, const String& PropName);
// An unknown member name raises EPropertyConvertError.
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
AnsiString GetAnsiStrProp(TObject* Instance, PPropInfo PropInfo);
void SetAnsiStrProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value);
double GetFloatProp(TObject* Instance, PPropInfo PropInfo);
double GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, double Value);
void SetFloatProp(TObject* Instance, const String& PropName, double Value);
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
Int64 GetInt64Prop(TObject* Instance, const String& PropName);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value);
// With MinClass, an object not of that class reads as null.
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass = nullptr);
TObject* GetObjectProp(TObject* Instance, const String& PropName, TClass MinClass = nullptr);
// An object not of the property's class raises EPropertyError.
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
TClass GetObjectPropClass(PPropInfo PropInfo);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
TMethod GetMethodProp(TObject* Instance, const String& PropName);
// An event of another type raises EPropertyError; an unassigned value clears.
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value);

// Variant reads and writes: GetVariantProp/SetVariantProp for Variant
// properties; GetPropValue/SetPropValue for any kind, converting as the
// platform's (an enumeration or set reads as its text when PreferStrings,
// else as its ordinal; Boolean as True/False text or a Boolean; an object as
// varObject; TDateTime properties as dates; an event as its type name).
// A value that does not convert raises EVariantError or EPropertyConvertError.
Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo);
Variant GetVariantProp(TObject* Instance, const String& PropName);
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value);
Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings = true);
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value);

// ---- published methods

// The published method of that name on the instance's class chain (any
// case), or null.
PMethodInfo MethodAddress(TClass AClass, const String& Name);
PMethodInfo MethodAddress(const TObject* Instance, const String& Name);
// The name of a published method ("" for null).
String MethodName(PMethodInfo Address);
// The published methods of the class chain, parents first.
std::vector<PMethodInfo> GetMethodList(TClass AClass);
// An event value calling the published method on Instance (for SetMethodProp).
TMethod MakeMethod(TObject* Instance, PMethodInfo Code);

// Calls a published method by name with typed conversion of the arguments:
//     InvokeMethod(ds, u"GetVariableWithParams2", {u"SETRANGE", {u"A"}, {u"Z"}})
// (a braced list is an open array of constants). The result is a Variant; an
// object result is varObject (InvokeMethodObject answers it as an object).
// A wrong number of arguments raises EPropertyError (SParameterCountMismatch);
// an argument that does not convert to its parameter raises EVariantError or
// EInvalidCast; the name form raises EPropertyError (SMethodNotFound) when
// there is no such method. What the method raises passes on unchanged.
Variant InvokeMethod(TObject* Instance, PMethodInfo Method, std::initializer_list<TInvokeArg> Args);
Variant InvokeMethod(TObject* Instance, const String& MethodName, std::initializer_list<TInvokeArg> Args);
Variant InvokeMethod(TObject* Instance, PMethodInfo Method, const std::vector<TInvokeArg>& Args);
TObject* InvokeMethodObject(TObject* Instance, PMethodInfo Method, std::initializer_list<TInvokeArg> Args);

// ---- the extended type information: fields and unpublished methods

// The object field of that name on the class chain (any case), or null.
PFieldInfo GetFieldInfo(TClass AClass, const String& FieldName);
// The object a field holds; null when the class lists no such field or the
// field holds none.
TObject* GetObjectField(TObject* Instance, const String& FieldName);
TObject* GetObjectField(TObject* Instance, PFieldInfo FieldInfo);
// A listed method, published or not, or null (InvokeMethod calls it).
PMethodInfo GetExtendedMethodInfo(TClass AClass, const String& Name);
PMethodInfo GetExtendedMethodInfo(const TObject* Instance, const String& Name);

// Internal: raise the platform's property errors.
namespace detail {
[[noreturn]] void RaiseUnknownProperty(const String& name);
[[noreturn]] void RaiseInvalidPropertyType(PPropInfo p);
} // namespace detail

} // namespace velmora
