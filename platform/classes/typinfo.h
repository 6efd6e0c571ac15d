// Published type information: the properties, events and methods a class
// offers by name, with their kinds, accessors, defaults and stored rules.
// By-name access, the class registry and form-file streaming all read it.
//
// A class lists its members once, in its .cpp:
//     VELMORA_PUBLISHED(TFoo) {
//         r.Property(u"Caption", &TFoo::GetCaption, &TFoo::SetCaption);
//         r.Property(u"Align", &TFoo::GetAlign, &TFoo::SetAlign).Default(alNone);
//         r.Property(u"Count", &TFoo::FCount);                    // a field, read and written directly
//         r.Property(u"Size", &TFoo::GetSize);                    // read-only
//         r.Property(u"Color", &TFoo::GetColor, &TFoo::SetColor).Stored(&TFoo::IsColorStored);
//         r.Property(u"IndexDefs", &TFoo::GetIndexDefs).Public();  // public, extended listing only
//         r.Event(u"OnChange", &TFoo::OnChange);
//         r.Method(u"GetVariable", &TFoo::GetVariable);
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

// Type information of the C++ type of a published member: TypeInfo<TAlign>().
template <class T>
PTypeInfo TypeInfo();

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
};

// The table of a class, built on first use (never null).
const TPublishedTable& PublishedTable(TClass AClass);

// ---- the registration builder

namespace detail {

template <class V>
struct TValueTraits; // defined below for each supported member type

PTypeInfo EnumTypeInfo(const Char* name, const Char* members, Integer count);
TTypeInfo MakeSetTypeInfo(PTypeInfo comp);
bool KindAccepts(PTypeInfo declared, PTypeInfo custom);
void AddProperty(const TClassInfo& ci, std::unique_ptr<TPropInfo> p);
void AddMethod(const TClassInfo& ci, std::unique_ptr<TMethodInfo> m);
[[noreturn]] void RaiseRegistrationError(const String& cls, const String& member, const Char* what);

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

template <class T>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
    using Element = E;
};

template <class V>
PTypeInfo SetTypeInfoOf() {
    static const TTypeInfo info = MakeSetTypeInfo(TypeInfo<typename IsSet<V>::Element>());
    return &info;
}

template <class V>
PTypeInfo MethodTypeInfoOf() {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkMethod;
        t.ValueClass = TValueClass::Method;
        t.MethodType = &typeid(V);
        return t;
    }();
    return &info;
}

template <class V>
PTypeInfo ClassTypeInfoOf() {
    using C = std::remove_pointer_t<V>;
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkClass;
        t.ValueClass = TValueClass::Object;
        t.ClassType = C::StaticClass();
        t.Name = t.ClassType->Name;
        return t;
    }();
    return &info;
}

TTypeInfo MakeOrdinalTypeInfo(TTypeKind kind, const Char* name, TOrdType ot, Int64 minv, Int64 maxv);
PTypeInfo BooleanTypeInfo();
PTypeInfo Int64TypeInfo(bool isUnsigned);
PTypeInfo FloatTypeInfo(TFloatType ft);
PTypeInfo UStringTypeInfo();
PTypeInfo AnsiStringTypeInfo();
PTypeInfo VariantTypeInfo();

// Value type V <-> the held form.
template <class V>
struct TValueTraits {
    static constexpr bool Supported = false;
};

template <class V>
    requires(std::is_integral_v<V> && !std::is_same_v<V, bool> && sizeof(V) <= 4)
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Ordinal;
    static PTypeInfo Info() {
        static const TTypeInfo info = Make();
        return &info;
    }
    static TTypeInfo Make() {
        if constexpr (std::is_same_v<V, char16_t>)
            return MakeOrdinalTypeInfo(tkWChar, u"WideChar", otUWord, 0, 0xFFFF);
        else if constexpr (std::is_same_v<V, char>)
            return MakeOrdinalTypeInfo(tkChar, u"AnsiChar", otUByte, 0, 0xFF);
        else if constexpr (std::is_signed_v<V>)
            return MakeOrdinalTypeInfo(tkInteger,
                                       sizeof(V) == 4 ? u"Integer" : sizeof(V) == 2 ? u"SmallInt" : u"ShortInt",
                                       sizeof(V) == 4 ? otSLong : sizeof(V) == 2 ? otSWord : otSByte,
                                       std::numeric_limits<V>::min(), std::numeric_limits<V>::max());
        else
            return MakeOrdinalTypeInfo(tkInteger, sizeof(V) == 4 ? u"Cardinal" : sizeof(V) == 2 ? u"Word" : u"Byte",
                                       sizeof(V) == 4 ? otULong : sizeof(V) == 2 ? otUWord : otUByte, 0,
                                       std::numeric_limits<V>::max());
    }
    static Int64 ToOrd(V v) { return static_cast<Int64>(v); }
    static V FromOrd(Int64 v) { return static_cast<V>(v); }
};

template <>
struct TValueTraits<bool> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Ordinal;
    static PTypeInfo Info() { return BooleanTypeInfo(); }
    static Int64 ToOrd(bool v) { return v ? 1 : 0; }
    static bool FromOrd(Int64 v) { return v != 0; }
};

template <RegisteredEnum V>
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Ordinal;
    static PTypeInfo Info() { return VelmoraEnumInfo(static_cast<V*>(nullptr)); }
    static Int64 ToOrd(V v) { return static_cast<Int64>(v); }
    static V FromOrd(Int64 v) { return static_cast<V>(v); }
};

template <class V>
    requires IsSet<V>::value
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Ordinal;
    static PTypeInfo Info() { return SetTypeInfoOf<V>(); }
    static Int64 ToOrd(V v) { return static_cast<Int64>(v.Bits()); }
    static V FromOrd(Int64 v) { return V::FromBits(static_cast<UInt64>(v)); }
};

template <class V>
    requires(std::is_integral_v<V> && sizeof(V) == 8)
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Int64;
    static PTypeInfo Info() { return Int64TypeInfo(std::is_unsigned_v<V>); }
    static Int64 ToInt64(V v) { return static_cast<Int64>(v); }
    static V FromInt64(Int64 v) { return static_cast<V>(v); }
};

template <class V>
    requires(std::is_floating_point_v<V>)
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Float;
    static PTypeInfo Info() { return FloatTypeInfo(sizeof(V) == 4 ? typinfo::ftSingle : ftDouble); }
};

template <>
struct TValueTraits<Currency> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Float;
    static PTypeInfo Info() { return FloatTypeInfo(ftCurr); }
};

template <>
struct TValueTraits<String> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::String;
    static PTypeInfo Info() { return UStringTypeInfo(); }
};

template <>
struct TValueTraits<AnsiString> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::AnsiString;
    static PTypeInfo Info() { return AnsiStringTypeInfo(); }
};

template <class V>
    requires(std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>)
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Object;
    static PTypeInfo Info() { return ClassTypeInfoOf<std::remove_cv_t<std::remove_pointer_t<V>>*>(); }
};

template <class V>
    requires IsStdFunction<V>::value
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Method;
    static PTypeInfo Info() { return MethodTypeInfoOf<V>(); }
};

template <>
struct TValueTraits<Variant> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Variant;
    static PTypeInfo Info() { return VariantTypeInfo(); }
};

// Getter forms: V (C::*)() const, V (C::*)(), a field V C::*.
template <class G>
struct TGetterTraits {
    static constexpr bool Valid = false;
};
template <class C, class R>
struct TGetterTraits<R (C::*)() const> {
    static constexpr bool Valid = true;
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static decltype(auto) Get(const C* o, R (C::*g)() const) { return (o->*g)(); }
};
template <class C, class R>
struct TGetterTraits<R (C::*)()> {
    static constexpr bool Valid = true;
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static decltype(auto) Get(C* o, R (C::*g)()) { return (o->*g)(); }
};
template <class C, class F>
    requires(!std::is_function_v<F>)
struct TGetterTraits<F C::*> {
    static constexpr bool Valid = true;
    using Class = C;
    using Value = F;
    static const F& Get(const C* o, F C::*f) { return o->*f; }
};

// Setter forms: void (C::*)(V), void (C::*)(const V&), a field, or none.
template <class T, class V, class S>
void CallSetter(T* o, S s, V&& v) {
    if constexpr (std::is_member_function_pointer_v<S>)
        (o->*s)(std::forward<V>(v));
    else
        o->*s = std::forward<V>(v);
}

template <class V>
double FloatOut(const V& v) {
    if constexpr (std::is_same_v<V, Currency>)
        return static_cast<double>(v.Value) / 10000.0;
    else
        return static_cast<double>(v);
}
template <class V>
V FloatIn(double d) {
    if constexpr (std::is_same_v<V, Currency>) {
        double scaled = d * 10000.0;
        return Currency::FromScaled(static_cast<Int64>(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
    } else {
        return static_cast<V>(d);
    }
}

String AnsiToString(const AnsiString& s);
AnsiString StringToAnsi(const String& s);
[[noreturn]] void RaiseReadOnly(const TPropAccessor*);
[[noreturn]] void RaiseWrongClass(const TPropAccessor*);
TMethod MethodFromFunctionAny(std::any f, bool assigned, const TMethodInfo* code, TObject* data);
std::any BindMethodAny(const TMethod& m, const std::type_info& eventType);

template <class T, class G, class S>
class TTypedAccessor final : public TPropAccessor {
public:
    using GT = TGetterTraits<G>;
    using V = typename GT::Value;
    using Traits = TValueTraits<V>;

    TTypedAccessor(G g, S s) : FGet(g), FSet(s) {}
    bool CanWrite() const override { return !std::is_same_v<S, std::nullptr_t>; }

    Int64 GetOrd(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Ordinal)
            return Traits::ToOrd(Read(o));
        else
            return TPropAccessor::GetOrd(o);
    }
    void SetOrd(TObject* o, Int64 v) const override {
        if constexpr (Traits::Class == TValueClass::Ordinal)
            Write(o, Traits::FromOrd(v));
        else
            TPropAccessor::SetOrd(o, v);
    }
    Int64 GetInt64(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Int64)
            return Traits::ToInt64(Read(o));
        else if constexpr (Traits::Class == TValueClass::Ordinal)
            return Traits::ToOrd(Read(o));
        else
            return TPropAccessor::GetInt64(o);
    }
    void SetInt64(TObject* o, Int64 v) const override {
        if constexpr (Traits::Class == TValueClass::Int64)
            Write(o, Traits::FromInt64(v));
        else if constexpr (Traits::Class == TValueClass::Ordinal)
            Write(o, Traits::FromOrd(v));
        else
            TPropAccessor::SetInt64(o, v);
    }
    double GetFloat(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Float)
            return FloatOut<V>(Read(o));
        else
            return TPropAccessor::GetFloat(o);
    }
    void SetFloat(TObject* o, double v) const override {
        if constexpr (Traits::Class == TValueClass::Float)
            Write(o, FloatIn<V>(v));
        else
            TPropAccessor::SetFloat(o, v);
    }
    Int64 GetCurrencyScaled(TObject* o) const override {
        if constexpr (std::is_same_v<V, Currency>)
            return Read(o).Value;
        else
            return TPropAccessor::GetCurrencyScaled(o);
    }
    void SetCurrencyScaled(TObject* o, Int64 v) const override {
        if constexpr (std::is_same_v<V, Currency>)
            Write(o, Currency::FromScaled(v));
        else
            TPropAccessor::SetCurrencyScaled(o, v);
    }
    String GetStr(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::String)
            return Read(o);
        else if constexpr (Traits::Class == TValueClass::AnsiString)
            return AnsiToString(Read(o));
        else
            return TPropAccessor::GetStr(o);
    }
    void SetStr(TObject* o, const String& v) const override {
        if constexpr (Traits::Class == TValueClass::String)
            Write(o, v);
        else if constexpr (Traits::Class == TValueClass::AnsiString)
            Write(o, StringToAnsi(v));
        else
            TPropAccessor::SetStr(o, v);
    }
    AnsiString GetAnsiStr(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::AnsiString)
            return Read(o);
        else
            return TPropAccessor::GetAnsiStr(o);
    }
    void SetAnsiStr(TObject* o, const AnsiString& v) const override {
        if constexpr (Traits::Class == TValueClass::AnsiString)
            Write(o, v);
        else
            TPropAccessor::SetAnsiStr(o, v);
    }
    TObject* GetObj(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Object)
            return const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(Read(o));
        else
            return TPropAccessor::GetObj(o);
    }
    void SetObj(TObject* o, TObject* v) const override {
        if constexpr (Traits::Class == TValueClass::Object) {
            using C = std::remove_cv_t<std::remove_pointer_t<V>>;
            C* typed = dynamic_cast<C*>(v);
            if (v && !typed) RaiseWrongClass(this);
            Write(o, typed);
        } else {
            TPropAccessor::SetObj(o, v);
        }
    }
    TMethod GetMethod(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Method) {
            const V& f = Read(o);
            using Sig = typename FunctionSig<V>::type;
            if (auto* b = f.template target<TBoundMethod<Sig>>())
                return MethodFromFunctionAny(std::any(f), true, b->Code, b->Data);
            return MethodFromFunctionAny(std::any(f), static_cast<bool>(f), nullptr, nullptr);
        } else {
            return TPropAccessor::GetMethod(o);
        }
    }
    void SetMethod(TObject* o, const TMethod& m) const override {
        if constexpr (Traits::Class == TValueClass::Method) {
            if (!m.Assigned()) {
                Write(o, V());
                return;
            }
            if (const V* f = std::any_cast<V>(&m.Function)) {
                Write(o, *f);
                return;
            }
            std::any bound = BindMethodAny(m, typeid(V)); // raises when the types differ
            Write(o, std::any_cast<V>(std::move(bound)));
        } else {
            TPropAccessor::SetMethod(o, m);
        }
    }
    Variant GetVariant(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Variant)
            return Read(o);
        else
            return TPropAccessor::GetVariant(o);
    }
    void SetVariant(TObject* o, const Variant& v) const override {
        if constexpr (Traits::Class == TValueClass::Variant)
            Write(o, v);
        else
            TPropAccessor::SetVariant(o, v);
    }

private:
    template <class F>
    struct FunctionSig;
    template <class Sig>
    struct FunctionSig<std::function<Sig>> {
        using type = Sig;
    };

    decltype(auto) Read(TObject* o) const { return GT::Get(static_cast<T*>(o), FGet); }
    template <class X>
    void Write(TObject* o, X&& v) const {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            (void)o;
            (void)v;
            RaiseReadOnly(this);
        } else {
            CallSetter(static_cast<T*>(o), FSet, std::forward<X>(v));
        }
    }

    G FGet;
    S FSet;
};

} // namespace detail

// Refines the property just registered.
template <class T, class V>
class TPropertyBuilder {
public:
    explicit TPropertyBuilder(TPropInfo& p) : FProp(p) {}

    // The value not written to form files (ordinal, enumeration, Boolean and
    // set properties).
    TPropertyBuilder& Default(const V& value) {
        if constexpr (detail::TValueTraits<V>::Class == TValueClass::Ordinal) {
            FProp.Default = static_cast<Integer>(detail::TValueTraits<V>::ToOrd(value));
            FProp.HasDefault = true;
        } else {
            static_assert(detail::TValueTraits<V>::Class == TValueClass::Ordinal,
                          "Default applies to ordinal, enumeration and set properties");
        }
        return *this;
    }
    // Always written, even when zero (the platform's `nodefault`).
    TPropertyBuilder& NoDefault() {
        FProp.Default = NoDefaultValue;
        FProp.HasDefault = false;
        return *this;
    }
    TPropertyBuilder& Stored(bool value) {
        FProp.StoredConst = value;
        FProp.StoredProc = nullptr;
        return *this;
    }
    template <class C>
    TPropertyBuilder& Stored(bool (C::*pred)() const) {
        static_assert(std::is_base_of_v<C, T>, "the stored predicate must be a member of the class");
        FProp.StoredProc = [pred](TObject* o) { return (static_cast<T*>(o)->*pred)(); };
        return *this;
    }
    // Public but not published: listed by the extended type information only.
    TPropertyBuilder& Public() {
        FProp.Published = false;
        return *this;
    }
    // A type sharing this member's C++ type (short string, TDateTime, TColor).
    TPropertyBuilder& Type(PTypeInfo info) {
        if (!detail::KindAccepts(FProp.PropType, info))
            detail::RaiseRegistrationError(FProp.Owner->Name, FProp.Name, u"type does not fit the member");
        FProp.PropType = info;
        return *this;
    }

private:
    TPropInfo& FProp;
};

template <class T>
class TPublishedBuilder {
public:
    explicit TPublishedBuilder(const TClassInfo& ci) : FClass(ci) {}

    template <class G, class S = std::nullptr_t>
    auto Property(const Char* name, G getter, S setter = nullptr) {
        // A field alone is read and written directly.
        if constexpr (std::is_member_object_pointer_v<G> && std::is_same_v<S, std::nullptr_t>)
            return Property(name, getter, getter);
        else
            return AddProperty(name, getter, setter);
    }

    template <class C, class F>
    auto Event(const Char* name, F C::*field) {
        static_assert(detail::IsStdFunction<F>::value, "an event is a std::function member");
        return Property(name, field, field);
    }

    template <class M>
    void Method(const Char* name, M method);

private:
    template <class G, class S>
    auto AddProperty(const Char* name, G getter, S setter) {
        using GT = detail::TGetterTraits<G>;
        static_assert(GT::Valid, "a getter is V (C::*)() const, V (C::*)() or a field V C::*");
        static_assert(std::is_base_of_v<typename GT::Class, T>, "the getter must be a member of the class");
        using V = typename GT::Value;
        static_assert(detail::TValueTraits<V>::Supported,
                      "unsupported property type (an enumeration needs VELMORA_ENUM or VELMORA_ENUM_NAMES)");
        if constexpr (!std::is_same_v<S, std::nullptr_t>) CheckSetter<V>(setter);
        auto p = std::make_unique<TPropInfo>();
        p->Name = name;
        p->Owner = &FClass;
        p->PropType = detail::TValueTraits<V>::Info();
        p->Access = std::make_unique<detail::TTypedAccessor<T, G, S>>(getter, setter);
        TPropInfo& ref = *p;
        detail::AddProperty(FClass, std::move(p));
        return TPropertyBuilder<T, V>(ref);
    }

    template <class V, class S>
    static void CheckSetter(S) {
        if constexpr (std::is_member_function_pointer_v<S>) {
            static_assert(std::is_invocable_v<S, T*, const V&>, "the setter must take the getter's value type");
        } else {
            static_assert(std::is_member_object_pointer_v<S>, "a setter is void (C::*)(V) or a field V C::*");
        }
    }

    const TClassInfo& FClass;
};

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

template <class T>
PTypeInfo TypeInfo() {
    static_assert(detail::TValueTraits<T>::Supported, "no type information for this type");
    return detail::TValueTraits<T>::Info();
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

// Internal: raise the platform's property errors.
namespace detail {
[[noreturn]] void RaiseUnknownProperty(const String& name);
[[noreturn]] void RaiseInvalidPropertyType(PPropInfo p);
} // namespace detail

namespace detail {

template <class M>
struct TMemberSig;
template <class C, class R, class... Args>
struct TMemberSig<R (C::*)(Args...)> {
    using Class = C;
    using Sig = R(Args...);
    static constexpr bool IsConst = false;
};
template <class C, class R, class... Args>
struct TMemberSig<R (C::*)(Args...) const> {
    using Class = C;
    using Sig = R(Args...);
    static constexpr bool IsConst = true;
};

template <class Sig>
struct TThunkOf;
template <class R, class... Args>
struct TThunkOf<R(Args...)> {
    using Thunk = std::function<R(TObject*, Args...)>;
    using Event = std::function<R(Args...)>;
    template <class T, class M>
    static Thunk Make(M method) {
        return [method](TObject* o, Args... args) -> R {
            return (static_cast<T*>(o)->*method)(std::forward<Args>(args)...);
        };
    }
    static std::any Bind(const TMethodInfo* code, TObject* data, const std::type_info& eventType) {
        if (eventType != typeid(Event)) return {};
        TBoundMethod<R(Args...)> b;
        b.Code = code;
        b.Data = data;
        b.Thunk = std::any_cast<const Thunk&>(code->Thunk);
        return Event(std::move(b));
    }
};

// Argument conversion: the value held for a parameter of type P.
[[noreturn]] void RaiseArgumentMismatch(size_t index);
Variant ArgumentVariant(const TInvokeArg& a, size_t index);
Integer EnumArgument(const TInvokeArg& a, size_t index, PTypeInfo info);

template <class P>
struct TArgConv {
    static constexpr bool Supported = false;
};
template <>
struct TArgConv<Variant> {
    static constexpr bool Supported = true;
    static Variant From(const TInvokeArg& a, size_t i) { return ArgumentVariant(a, i); }
};
template <>
struct TArgConv<String> {
    static constexpr bool Supported = true;
    static String From(const TInvokeArg& a, size_t i) { return ArgumentVariant(a, i).AsString(); }
};
template <>
struct TArgConv<bool> {
    static constexpr bool Supported = true;
    static bool From(const TInvokeArg& a, size_t i) { return ArgumentVariant(a, i).AsBoolean(); }
};
template <>
struct TArgConv<Char> {
    static constexpr bool Supported = true;
    static Char From(const TInvokeArg& a, size_t i) {
        String s = ArgumentVariant(a, i).AsString();
        if (s.size() != 1) RaiseArgumentMismatch(i);
        return s[0];
    }
};
template <class P>
    requires(std::is_integral_v<P> && !std::is_same_v<P, bool> && !std::is_same_v<P, Char>)
struct TArgConv<P> {
    static constexpr bool Supported = true;
    static P From(const TInvokeArg& a, size_t i) {
        Int64 v = ArgumentVariant(a, i).AsInt64();
        if (v < static_cast<Int64>(std::numeric_limits<P>::min()) ||
            (std::is_signed_v<P> || sizeof(P) < 8 ? v > static_cast<Int64>(std::numeric_limits<P>::max()) : false))
            RaiseArgumentMismatch(i);
        return static_cast<P>(v);
    }
};
template <class P>
    requires std::is_floating_point_v<P>
struct TArgConv<P> {
    static constexpr bool Supported = true;
    static P From(const TInvokeArg& a, size_t i) { return static_cast<P>(ArgumentVariant(a, i).AsDouble()); }
};
template <>
struct TArgConv<Currency> {
    static constexpr bool Supported = true;
    static Currency From(const TInvokeArg& a, size_t i) { return ArgumentVariant(a, i).AsCurrency(); }
};
template <RegisteredEnum P>
struct TArgConv<P> {
    static constexpr bool Supported = true;
    static P From(const TInvokeArg& a, size_t i) {
        return static_cast<P>(EnumArgument(a, i, VelmoraEnumInfo(static_cast<P*>(nullptr))));
    }
};
template <class P>
    requires(std::is_pointer_v<P> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<P>>>)
struct TArgConv<P> {
    static constexpr bool Supported = true;
    static P From(const TInvokeArg& a, size_t i) {
        TObject* o = ArgumentVariant(a, i).AsObject();
        return As<std::remove_cv_t<std::remove_pointer_t<P>>>(o);
    }
};
template <>
struct TArgConv<TOpenArray> {
    static constexpr bool Supported = true;
    static TOpenArray From(const TInvokeArg& a, size_t i) {
        if (!a.IsArray()) RaiseArgumentMismatch(i);
        return TOpenArray(a.GetArray());
    }
};
template <>
struct TArgConv<std::vector<TVarRec>> {
    static constexpr bool Supported = true;
    static const std::vector<TVarRec>& From(const TInvokeArg& a, size_t i) {
        if (!a.IsArray()) RaiseArgumentMismatch(i);
        return a.GetArray();
    }
};

// A parameter is invocable by value or const reference (var parameters are
// not: their changes would have nowhere to go).
template <class P>
inline constexpr bool ArgSupported =
    TArgConv<std::remove_cvref_t<P>>::Supported &&
    (!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>);

template <class R>
Variant ResultVariant(R&& r) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<V, Variant>)
        return std::forward<R>(r);
    else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>)
        return Variant(static_cast<TObject*>(const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(r)));
    else if constexpr (std::is_enum_v<V>)
        return Variant(static_cast<Integer>(r));
    else
        return Variant(std::forward<R>(r));
}

template <class R>
inline constexpr bool ResultSupported =
    std::is_void_v<R> || std::is_constructible_v<Variant, R> ||
    std::is_enum_v<std::remove_cvref_t<R>> ||
    (std::is_pointer_v<std::remove_cvref_t<R>> &&
     std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<R>>>>);

[[noreturn]] void RaiseNotInvocable(const TMethodInfo* m);

template <class R, class... Args>
struct TInvokerOf {
    template <size_t... I>
    static Variant Call(const TMethodInfo* m, TObject* o, const TInvokeArg* args, std::index_sequence<I...>) {
        if constexpr ((ArgSupported<Args> && ...) && ResultSupported<R>) {
            const auto& thunk = std::any_cast<const std::function<R(TObject*, Args...)>&>(m->Thunk);
            // Braced initialisation converts the arguments left to right.
            std::tuple<decltype(TArgConv<std::remove_cvref_t<Args>>::From(args[I], I))...> held{
                TArgConv<std::remove_cvref_t<Args>>::From(args[I], I)...};
            (void)args;
            if constexpr (std::is_void_v<R>) {
                thunk(o, std::get<I>(held)...);
                return Variant();
            } else {
                return ResultVariant(thunk(o, std::get<I>(held)...));
            }
        } else {
            (void)o;
            (void)args;
            RaiseNotInvocable(m);
        }
    }
    static Variant Invoke(const TMethodInfo* m, TObject* o, const TInvokeArg* args) {
        return Call(m, o, args, std::index_sequence_for<Args...>());
    }
};

template <class Sig>
struct TInvokerFor;
template <class R, class... Args>
struct TInvokerFor<R(Args...)> {
    static constexpr Integer Count = sizeof...(Args);
    using Invoker = TInvokerOf<R, Args...>;
};

template <class T, class M>
void MakeInvoker(TMethodInfo& m, M) {
    using IF = TInvokerFor<typename TMemberSig<M>::Sig>;
    m.ParamCount = IF::Count;
    m.Invoke = &IF::Invoker::Invoke;
}

template <class T, class M>
void DescribeMethod(TMethodInfo& m, M method) {
    using MS = TMemberSig<M>;
    static_assert(std::is_base_of_v<typename MS::Class, T>, "the method must be a member of the class");
    using TT = TThunkOf<typename MS::Sig>;
    m.Signature = &typeid(typename MS::Sig);
    m.Thunk = TT::template Make<T>(method);
    m.Bind = &TT::Bind;
    MakeInvoker<T>(m, method);
}

} // namespace detail

template <class T>
template <class M>
void TPublishedBuilder<T>::Method(const Char* name, M method) {
    static_assert(std::is_member_function_pointer_v<M>, "a published method is a member function");
    auto m = std::make_unique<TMethodInfo>();
    m->Name = name;
    m->Owner = &FClass;
    detail::DescribeMethod<T>(*m, method);
    detail::AddMethod(FClass, std::move(m));
}

} // namespace velmora
