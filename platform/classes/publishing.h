// Registering published members: the builder behind VELMORA_PUBLISHED, the
// typed accessors it makes for each property, and the thunks that call a
// published method by name. Included by the .cpp files that publish (see
// typinfo.h for the by-name API they feed); headers need only typinfo.h.
#pragma once

#include "platform/classes/typinfo.h"

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>
#include <utility>

namespace velmora {

// ---- the registration builder

namespace detail {

// Maps a member's C++ type to its type information and to the form its value is held in.
// Registration picks a specialization by the getter's value type, TTypedAccessor then chooses by
// Class which Get and Set pairs touch the member, and TPropertyBuilder uses the same traits to
// turn a default into a number. A type that matches no specialization falls to the primary
// template, whose Supported is false, and the static_asserts stop the build there.
template <class V>
struct TValueTraits; // defined below for each supported member type

TTypeInfo MakeSetTypeInfo(PTypeInfo comp);
bool KindAccepts(PTypeInfo declared, PTypeInfo custom);
void AddProperty(const TClassInfo& ci, std::unique_ptr<TPropInfo> p);
void AddMethod(const TClassInfo& ci, std::unique_ptr<TMethodInfo> m);
[[noreturn]] void RaiseRegistrationError(const String& cls, const String& member, const Char* what);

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

// The static local is built on the first call and keeps one address for the life of the program,
// so the returned pointer can be stored in a TPropInfo without any ownership. The element's own
// information comes first, because the set's is made from it.
template <class V>
PTypeInfo SetTypeInfoOf() {
    static const TTypeInfo info = MakeSetTypeInfo(TypeInfo<typename IsSet<V>::Element>());
    return &info;
}

// There is one record for each distinct std::function type. MethodType keeps the typeid of the
// whole std::function, not of its signature, which is the same form SetMethod passes to
// BindMethodAny and TThunkOf::Bind compares against.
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
    // StaticClass() is called when the information is first asked for, and the name is then copied
    // from that class record, so ClassType has to be set before Name.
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

// Integers of up to four bytes all travel as Int64, which holds both the full signed and the full
// unsigned 32-bit range. Eight-byte integers have their own specialization with a different Class,
// so the two constraints must stay disjoint.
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
        // The character types are tested before signedness because both are integral too: char16_t
        // would otherwise be described as Word, and char as ShortInt or Byte depending on the
        // platform. The remaining types go by size and sign, so a two-byte signed type becomes
        // SmallInt with otSWord and the range -32768 to 32767.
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
    // Every nonzero number counts as true, so writing 2 stores true and reading it back gives 1.
    static bool FromOrd(Int64 v) { return v != 0; }
};

template <RegisteredEnum V>
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Ordinal;
    // The null pointer is never read; it carries only the type V, so that overload resolution
    // finds the VelmoraEnumInfo made for this enumeration.
    static PTypeInfo Info() { return VelmoraEnumInfo(static_cast<V*>(nullptr)); }
    static Int64 ToOrd(V v) { return static_cast<Int64>(v); }
    static V FromOrd(Int64 v) { return static_cast<V>(v); }
};

// A set crosses the ordinal interface as the number from Bits() and is rebuilt with FromBits(). It
// is therefore read through GetOrd like an integer, and Default() accepts it as well.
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
    // An unsigned value keeps its bit pattern here: the largest UInt64 comes out as -1, and
    // FromInt64 turns -1 back into the same value. Whoever shows or compares the number must look
    // at the type information from Int64TypeInfo to learn which sign is meant.
    static Int64 ToInt64(V v) { return static_cast<Int64>(v); }
    static V FromInt64(Int64 v) { return static_cast<V>(v); }
};

template <class V>
    requires(std::is_floating_point_v<V>)
struct TValueTraits<V> {
    static constexpr bool Supported = true;
    static constexpr TValueClass Class = TValueClass::Float;
    // Only the size decides, so a floating type that is not four bytes wide, long double included,
    // is described as ftDouble. The values cross the accessor as double in either case.
    static PTypeInfo Info() { return FloatTypeInfo(sizeof(V) == 4 ? typinfo::ftSingle : ftDouble); }
};

// Currency belongs to the Float class although it stores a scaled integer. FloatOut and FloatIn
// handle the scale, and the accessor's GetCurrencyScaled and SetCurrencyScaled bypass double
// altogether.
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

// The base-class test needs the complete definition of the pointed-to class, so a forward
// declaration is not enough where such a property is registered. Constness is stripped before the
// lookup, which lets X* and const X* share one type record.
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
    // Reached by a getter that fits none of the forms below, such as a method with parameters or
    // one declared noexcept, which is part of the function type since C++17. AddProperty tests
    // Valid to report this at compile time.
    static constexpr bool Valid = false;
};
template <class C, class R>
struct TGetterTraits<R (C::*)() const> {
    static constexpr bool Valid = true;
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    // decltype(auto) keeps the getter's return type as it is: a getter returning const String&
    // hands on the reference, and a copy is made only where the accessor needs a value. Value, by
    // contrast, drops const and reference, so such a property has the type String.
    static decltype(auto) Get(const C* o, R (C::*g)() const) { return (o->*g)(); }
};
template <class C, class R>
struct TGetterTraits<R (C::*)()> {
    static constexpr bool Valid = true;
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static decltype(auto) Get(C* o, R (C::*g)()) { return (o->*g)(); }
};
// A pointer to a member function also has the shape F C::*, with F a function type. The constraint
// keeps those out, so that an unsupported method form ends at Valid = false instead of being
// treated as a field.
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
    // A setter method gets the value as its argument and may do more than store it. A field is
    // simply assigned, so no code of the class runs on the write.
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
        // The value is scaled to ten-thousandths and rounded half away from zero, because the cast
        // to Int64 only cuts off the fraction. For -1.23456 the scaled value is about -12345.6;
        // subtracting 0.5 gives -12346.1, which is cut to -12346. Adding 0.5 to a negative number
        // would give -12345 instead.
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
// The std::any hides the function's type so that this can be an ordinary function. code and data
// are null unless the function was made from a published method, and assigned tells an empty
// std::function from a filled one, which the std::any alone cannot show.
TMethod MethodFromFunctionAny(std::any f, bool assigned, const TMethodInfo* code, TObject* data);
// The result must hold exactly the std::function type named by eventType, since SetMethod takes it
// out again with any_cast.
std::any BindMethodAny(const TMethod& m, const std::type_info& eventType);

// Connects the untyped TPropAccessor interface with one getter and setter pair of class T. In each
// override, if constexpr compiles the typed path only when the value class of V fits, and
// otherwise hands the call to the TPropAccessor version. This is decided at compile time, so code
// that would not compile for V, such as FromOrd on a String, is never instantiated.
template <class T, class G, class S>
class TTypedAccessor final : public TPropAccessor {
public:
    using GT = TGetterTraits<G>;
    using V = typename GT::Value;
    using Traits = TValueTraits<V>;

    TTypedAccessor(G g, S s) : FGet(g), FSet(s) {}
    // The type of the setter alone answers this: nullptr_t means that none was given. Write tests
    // the same condition, so the two must stay in step.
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
    // Ordinal properties are accepted here besides the 64-bit ones, so a caller can read either
    // through one function. The reverse does not hold: GetOrd has no typed path for a 64-bit
    // property.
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
    // Passes the stored integer through unchanged, so 1.2345 is returned as 12345. Going through
    // GetFloat would divide by 10000 and could lose digits of large amounts, since a double holds
    // only about 15 to 17 significant digits.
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
        // Drops the const of a property declared as const X*, because the interface deals in plain
        // TObject pointers. Nothing below this point stops a caller from changing the object.
        if constexpr (Traits::Class == TValueClass::Object)
            return const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(Read(o));
        else
            return TPropAccessor::GetObj(o);
    }
    void SetObj(TObject* o, TObject* v) const override {
        if constexpr (Traits::Class == TValueClass::Object) {
            using C = std::remove_cv_t<std::remove_pointer_t<V>>;
            C* typed = dynamic_cast<C*>(v);
            // dynamic_cast gives null both for a null input and for an object of another class.
            // Testing v as well tells them apart: null is written as a valid value and clears the
            // property, while an object of the wrong class raises before the setter runs.
            if (v && !typed) RaiseWrongClass(this);
            Write(o, typed);
        } else {
            TPropAccessor::SetObj(o, v);
        }
    }
    TMethod GetMethod(TObject* o) const override {
        if constexpr (Traits::Class == TValueClass::Method) {
            // Binding to a const reference works for both getter forms: a returned reference or
            // field is used in place, and a function returned by value lives until the end of this
            // block, so the pointer b below stays valid.
            const V& f = Read(o);
            using Sig = typename FunctionSig<V>::type;
            // target finds a TBoundMethod only if the function was built by TThunkOf::Bind with
            // the same signature. In that case the published method and its object are recovered
            // and can be reported by name; a lambda or any other callable is passed on with null
            // for both.
            if (auto* b = f.template target<TBoundMethod<Sig>>())
                return MethodFromFunctionAny(std::any(f), true, b->Code, b->Data);
            return MethodFromFunctionAny(std::any(f), static_cast<bool>(f), nullptr, nullptr);
        } else {
            return TPropAccessor::GetMethod(o);
        }
    }
    void SetMethod(TObject* o, const TMethod& m) const override {
        if constexpr (Traits::Class == TValueClass::Method) {
            // The order of the three cases matters. An unassigned method clears the event and
            // needs no type check. A function already held as exactly V is stored as it is. Only
            // what remains is bound from its method record.
            if (!m.Assigned()) {
                Write(o, V());
                return;
            }
            // The pointer form of any_cast returns null when the types differ instead of throwing,
            // which is what lets the code go on to the binding step.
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

    // The cast from TObject to T is not checked at run time, so callers must pass an object that
    // really is a T. The cast goes to T and not to the getter's own class, which may be a base of
    // T; AddProperty asserts that relation.
    decltype(auto) Read(TObject* o) const { return GT::Get(static_cast<T*>(o), FGet); }
    template <class X>
    void Write(TObject* o, X&& v) const {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            (void)o;
            (void)v;
            // Without a setter, a typed write raises here, at run time. It has to compile for
            // read-only properties too, since the virtual Set functions are instantiated with the
            // class.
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
    // Holds a reference into the registered record, so each chained call changes the property at
    // once and there is no final step to commit it.
    explicit TPropertyBuilder(TPropInfo& p) : FProp(p) {}

    // The value not written to form files (ordinal, enumeration, Boolean and
    // set properties).
    TPropertyBuilder& Default(const V& value) {
        if constexpr (detail::TValueTraits<V>::Class == TValueClass::Ordinal) {
            // The default is kept as the same ordinal that GetOrd returns, so true is stored as 1
            // and an enumeration value as its number. HasDefault is set along with it, because
            // zero is a legitimate default and cannot itself mean that none was given.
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
        // Drops a predicate set by an earlier call, so the constant replaces it instead of
        // standing beside it.
        FProp.StoredProc = nullptr;
        return *this;
    }
    template <class C>
    TPropertyBuilder& Stored(bool (C::*pred)() const) {
        static_assert(std::is_base_of_v<C, T>, "the stored predicate must be a member of the class");
        // The lambda captures only the member pointer and gets the object at each call, so the
        // answer follows the object's current state. The static_assert above ensures that a
        // predicate from a base class can be called on a T.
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
        // Only the description changes; the accessor was already chosen from the C++ type and goes
        // on reading and writing in that form. The new information must therefore be of a kind the
        // member can hold, and registration raises an error, leaving PropType as it was, if it is
        // not.
        if (!detail::KindAccepts(FProp.PropType, info))
            detail::RaiseRegistrationError(FProp.Owner->Name, FProp.Name, u"type does not fit the member");
        FProp.PropType = info;
        return *this;
    }

private:
    TPropInfo& FProp;
};

// Refines the method just registered.
class TMethodBuilder {
public:
    explicit TMethodBuilder(TMethodInfo& m) : FMethod(m) {}
    // Listed by the extended type information only, not published.
    TMethodBuilder& Public() {
        FMethod.Published = false;
        return *this;
    }

private:
    TMethodInfo& FMethod;
};

template <class T>
class TPublishedBuilder {
public:
    explicit TPublishedBuilder(const TClassInfo& ci) : FClass(ci) {}

    // With no setter, a getter method makes a read-only property, while a field is registered as
    // its own setter. The inner call then has a setter type other than nullptr_t and goes straight
    // on to AddProperty. Passing nullptr explicitly changes nothing, so a field that must be
    // read-only has to be published through a getter method.
    template <class G, class S = std::nullptr_t>
    auto Property(const Char* name, G getter, S setter = nullptr) {
        // A field alone is read and written directly.
        if constexpr (std::is_member_object_pointer_v<G> && std::is_same_v<S, std::nullptr_t>)
            return Property(name, getter, getter);
        else
            return AddProperty(name, getter, setter);
    }

    // An event is an ordinary property whose field serves as both getter and setter. The
    // std::function type gives it the Method value class, so it is reached through GetMethod and
    // SetMethod.
    template <class C, class F>
    auto Event(const Char* name, F C::*field) {
        static_assert(detail::IsStdFunction<F>::value, "an event is a std::function member");
        return Property(name, field, field);
    }

    template <class M>
    TMethodBuilder Method(const Char* name, M method);

    // An object field (X* or std::unique_ptr<X>, X an object class), read by
    // name through the extended type information.
    template <class C, class F>
    void Field(const Char* name, F C::*field);

private:
    // The checks run at compile time, from the getter's form to its class, its value type and the
    // setter, so that a mistake gives a readable message. Only then is the record filled in and
    // handed to the registry.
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
        // The reference is taken before the unique_ptr is moved from. Moving the pointer does not
        // move the record, so the builder returned below goes on working on the registered object,
        // as long as the registry keeps it.
        TPropInfo& ref = *p;
        detail::AddProperty(FClass, std::move(p));
        return TPropertyBuilder<T, V>(ref);
    }

    template <class V, class S>
    static void CheckSetter(S) {
        if constexpr (std::is_member_function_pointer_v<S>) {
            // Tests whether the setter can be called with a const V&. Parameters of type V and
            // const V& both pass, while a non-const V& is rejected because it cannot bind to a
            // const value.
            static_assert(std::is_invocable_v<S, T*, const V&>, "the setter must take the getter's value type");
        } else {
            static_assert(std::is_member_object_pointer_v<S>, "a setter is void (C::*)(V) or a field V C::*");
        }
    }

    // The address of this class record is stored as Owner in each registered member, so the record
    // must outlive them.
    const TClassInfo& FClass;
};

// Registered enumerations are excluded by the constraint. For the other supported types this
// returns the same record that a property of that type gets by default, so the two pointers
// compare equal.
template <class T>
    requires(!detail::RegisteredEnum<T>)
PTypeInfo TypeInfo() {
    static_assert(detail::TValueTraits<T>::Supported, "no type information for this type");
    return detail::TValueTraits<T>::Info();
}

namespace detail {

// Splits a member function pointer into its class and a plain signature. Const and non-const
// methods with the same parameters yield the same Sig, and so the same thunk and event types.
// Other qualifiers have no specialization and do not compile.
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
    // Wraps the method so that its class no longer shows in the type: the result depends only on
    // the signature, with the object passed first as a TObject. The downcast inside is unchecked,
    // so the object given at the call must be a T.
    template <class T, class M>
    static Thunk Make(M method) {
        return [method](TObject* o, Args... args) -> R {
            return (static_cast<T*>(o)->*method)(std::forward<Args>(args)...);
        };
    }
    static std::any Bind(const TMethodInfo* code, TObject* data, const std::type_info& eventType) {
        // The event type must match exactly, with no conversion of parameters or result: a method
        // returning int does not bind to an event returning void. An empty std::any reports the
        // mismatch, and the caller has to test for it.
        if (eventType != typeid(Event)) return {};
        TBoundMethod<R(Args...)> b;
        b.Code = code;
        b.Data = data;
        // The thunk is copied out of the method record. The reference form of any_cast throws
        // std::bad_any_cast if another type is held, so DescribeMethod must store precisely this
        // Thunk type.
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
    // A parameter type without a conversion does not prevent publishing. The method can still be
    // bound to events, and only a call through Invoke raises.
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
        // A character must come from a string of exactly one element, so both an empty string and
        // u"ab" are refused.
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
        // The argument is checked before it is narrowed: for a Byte parameter, 300 and -1 both
        // raise instead of wrapping. The upper test is skipped for unsigned 64-bit types because
        // their maximum becomes -1 as an Int64, and comparing against it would refuse every valid
        // value. The lower test still refuses negative numbers there.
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
    // Returns a reference to the caller's array, so nothing is copied at this point. The argument
    // must stay alive until the call has finished.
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

// Brings a method's result into a Variant. Object pointers lose their const and are converted to
// TObject*, and enumerations become their number. Both cases come before the general one, which
// relies on a Variant constructor for the type.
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

// Must agree with the branches of ResultVariant: a type accepted here but not handled there would
// fail to compile in Call. Void is added because Call deals with it separately.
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
        // With no parameters the fold over an empty pack is true, so only the result type counts.
        // When a type is unsupported, the other branch is compiled instead and raises at the call,
        // which is why methods with var parameters can still be published.
        if constexpr ((ArgSupported<Args> && ...) && ResultSupported<R>) {
            // The type named here must be the very one TThunkOf::Make produced, or any_cast
            // throws. Both are derived from the same signature in DescribeMethod, which is what
            // keeps them equal.
            const auto& thunk = std::any_cast<const std::function<R(TObject*, Args...)>&>(m->Thunk);
            // Braced initialisation converts the arguments left to right.
            std::tuple<decltype(TArgConv<std::remove_cvref_t<Args>>::From(args[I], I))...> held{
                TArgConv<std::remove_cvref_t<Args>>::From(args[I], I)...};
            (void)args;
            if constexpr (std::is_void_v<R>) {
                // The converted values live in the tuple until the thunk returns, so parameters
                // taken by const reference stay valid throughout the call.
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
    // Reads args[0] up to the last parameter without checking how many were supplied. The caller
    // has to compare its count with ParamCount first.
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

// Fills every signature-dependent part of the record from one Sig. Thunk is stored as a std::any,
// and Bind and Invoke cast it back to a type they work out for themselves, so replacing one of
// these without the others makes those casts throw.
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
TMethodBuilder TPublishedBuilder<T>::Method(const Char* name, M method) {
    static_assert(std::is_member_function_pointer_v<M>, "a published method is a member function");
    auto m = std::make_unique<TMethodInfo>();
    m->Name = name;
    m->Owner = &FClass;
    detail::DescribeMethod<T>(*m, method);
    // As with properties, the reference is taken before the move, so that the returned builder can
    // still set the published flag on the registered record.
    TMethodInfo& ref = *m;
    detail::AddMethod(FClass, std::move(m));
    return TMethodBuilder(ref);
}

namespace detail {

template <class F>
struct TFieldObject {
    static constexpr bool Supported = false;
};
// The pointer is converted to TObject* by the compiler, which needs the complete class X. For the
// unique_ptr form below only the raw pointer is handed out, and ownership stays with the field.
template <class X>
    requires std::is_base_of_v<TObject, X>
struct TFieldObject<X*> {
    static constexpr bool Supported = true;
    static TObject* Get(X* const& v) { return v; }
};
template <class X>
    requires std::is_base_of_v<TObject, X>
struct TFieldObject<std::unique_ptr<X>> {
    static constexpr bool Supported = true;
    static TObject* Get(const std::unique_ptr<X>& v) { return v.get(); }
};

void AddField(const TClassInfo& ci, std::unique_ptr<TFieldInfo> f);

} // namespace detail

template <class T>
template <class C, class F>
void TPublishedBuilder<T>::Field(const Char* name, F C::*field) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of the class");
    static_assert(detail::TFieldObject<F>::Supported, "a field is X* or std::unique_ptr<X> of an object class X");
    auto f = std::make_unique<TFieldInfo>();
    f->Name = name;
    f->Owner = &FClass;
    f->Member = field;
    // The lambda captures nothing and takes the member pointer from the record it is given. The
    // any_cast names the same F and C that were stored in Member just above, so it matches. A null
    // pointer in the field is returned as null.
    f->Read = [](const TFieldInfo* info, TObject* o) -> TObject* {
        auto member = std::any_cast<F C::*>(info->Member);
        return detail::TFieldObject<F>::Get(static_cast<T*>(o)->*member);
    };
    detail::AddField(FClass, std::move(f));
}

} // namespace velmora
