// Variant: the platform's self-describing value. Unassigned (varEmpty) and
// Null (varNull) are kept apart; numbers keep their exact kind; arrays carry
// their bounds. Variants are values: copying one copies its array.
//
// Object references: the platform passes objects in variants as integers; here
// they have a kind of their own, varObject, so a pointer is never mistaken for
// a number (conversions to and from numbers raise).
//
// Rules followed throughout:
// - Null converts to nothing (every As... and VarAsType raise on it, except to
//   varNull itself); VarToStr answers "" for it.
// - Unassigned converts to 0, 0.0, False and "".
// - True is -1 as a number, as the platform's Boolean variants.
// - Strings read as StrToInt64, StrToFloat, StrToCurr, StrToBool and
//   StrToDateTime read them (the global FormatSettings); floats become
//   integers by rounding halves to even.
// - Comparisons: Null equals Null, and is less than any other value; a string
//   against a number compares as numbers (the string converted); against a
//   Boolean as Booleans.
#pragma once

#include "platform/rtl/types.h"

#include <concepts>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace velmora {

class TObject;

using TVarType = Word;

// The platform's type codes, as VarType reports them.
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C; // only as an array's element type
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
// Our own code: an object reference (TObject*).
inline constexpr TVarType varObject = 0x0110;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

namespace detail {
template <class T>
concept VariantIntegral =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> && !std::is_same_v<T, char8_t> &&
    !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;
}

class Variant {
public:
    Variant() noexcept {}
    Variant(const Variant& o);
    Variant(Variant&& o) noexcept;
    // Assignment only to a real variable: `arr[0] = x` on the copy an element
    // read answers would silently do nothing, so it does not compile.
    Variant& operator=(const Variant& o) &;
    Variant& operator=(Variant&& o) & noexcept;
    ~Variant();

    // Exactly bool: a pointer must not turn into a Boolean variant.
    template <std::same_as<bool> B> Variant(B v) : FType(varBoolean) { FBool = v; }
    // Integers keep their width and signedness: varShortInt, varByte (int8_t,
    // uint8_t), varSmallint, varWord, varInteger, varLongWord, varInt64, varUInt64.
    template <detail::VariantIntegral T> Variant(T v) {
        if constexpr (std::is_signed_v<T>) {
            FType = sizeof(T) == 1   ? varShortInt
                    : sizeof(T) == 2 ? varSmallint
                    : sizeof(T) == 4 ? varInteger
                                     : varInt64;
            FInt = static_cast<Int64>(v);
        } else if constexpr (sizeof(T) == 8) {
            FType = varUInt64;
            FUInt = static_cast<UInt64>(v);
        } else {
            FType = sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : varLongWord;
            FInt = static_cast<Int64>(v);
        }
    }
    Variant(ShortInt v) : FType(varShortInt) { FInt = v; }
    Variant(Byte v) : FType(varByte) { FInt = v; }
    Variant(Single v) : FType(varSingle) { FDouble = v; }
    Variant(Double v) : FType(varDouble) { FDouble = v; }
    Variant(Currency v) : FType(varCurrency) { FInt = v.Value; }
    // Strings are varUString; a character is a one-character string.
    Variant(const String& s) : FType(varUString), FStr(s) {}
    Variant(String&& s) noexcept : FType(varUString), FStr(std::move(s)) {}
    Variant(const Char* s) : FType(varUString), FStr(s ? s : u"") {}
    Variant(Char c) : FType(varUString), FStr(1, c) {}
    Variant(TObject* o) : FType(varObject) { FObject = o; }
    // Narrow text is not the platform's string; write u"..." and u'x'.
    Variant(const char*) = delete;
    Variant(char) = delete;
    Variant(std::nullptr_t) = delete;

    static Variant Null();

    TVarType VType() const { return FType; }

    // Conversions; EVariantError (SInvalidVarCast) when the value has no such
    // reading, SVarOverflow when it does not fit.
    Integer AsInteger() const;
    Int64 AsInt64() const;
    Double AsDouble() const;
    Boolean AsBoolean() const;
    TDateTime AsDateTime() const;
    Currency AsCurrency() const;
    String AsString() const;   // Null raises; VarToStr answers "" for it
    TObject* AsObject() const; // varObject only

    // Elements of an array variant; indices are checked against the bounds
    // (SVarArrayBounds), one index per dimension. A value put into a typed
    // array is converted to the element type.
    Variant operator[](Integer index) const { return GetElement({index}); }
    Variant GetElement(std::initializer_list<Integer> indices) const;
    void PutElement(std::initializer_list<Integer> indices, const Variant& value);

    // Values that have no order (NaN, two different objects) are neither
    // equal, less nor greater. Arrays, and an object against anything else,
    // raise EVariantError (SInvalidVarOp); a string that does not read as the
    // number it is compared with raises SInvalidVarCast.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b);
    friend bool operator<=(const Variant& a, const Variant& b);
    friend bool operator>=(const Variant& a, const Variant& b);

private:
    struct TArrayData;
    struct TArrayDeleter {
        void operator()(TArrayData* a) const;
    };
    friend struct VariantAccess;

    TVarType FType = varEmpty;
    union {
        Int64 FInt = 0; // signed and unsigned up to 32 bits, Int64, Currency (scaled)
        UInt64 FUInt;
        Double FDouble; // varSingle, varDouble, varDate
        Boolean FBool;
        TObject* FObject;
    };
    String FStr;
    std::unique_ptr<TArrayData, TArrayDeleter> FArray;
};

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime d);

TVarType VarType(const Variant& v);
Boolean VarIsType(const Variant& v, TVarType t);
Boolean VarIsType(const Variant& v, std::initializer_list<TVarType> types);
Boolean VarIsNull(const Variant& v);
Boolean VarIsEmpty(const Variant& v);
Boolean VarIsClear(const Variant& v);
Boolean VarIsArray(const Variant& v);
Boolean VarIsStr(const Variant& v);
// Ordinals (the integer kinds and Boolean) and floats (Single, Double, Currency).
Boolean VarIsNumeric(const Variant& v);

String VarToStr(const Variant& v);
// The default for Null; any other value converted as VarToStr.
String VarToStrDef(const Variant& v, const String& def);
// The value converted to another kind (a copy when it already is of that kind).
Variant VarAsType(const Variant& v, TVarType t);

// Same kind of emptiness and equal values: Unassigned and Null only match
// themselves (while Unassigned == 0 holds).
Boolean VarSameValue(const Variant& a, const Variant& b);
// vrNotEqual when exactly one side is Null; otherwise the order of the values.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);

// Arrays. Bounds come in pairs, low and high, one pair per dimension:
// VarArrayCreate({0, 9}, varVariant), VarArrayCreate({1, 3, 0, 4}, varInteger).
// Element types: the numeric kinds, varDate, varBoolean, varOleStr or
// varUString, and varVariant; elements start as the type's zero (Unassigned
// for varVariant). Bad bounds or element type: EVariantError (SVarArrayCreate).
Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType);
// A one-dimensional array of variants, indexed from 0.
Variant VarArrayOf(std::initializer_list<Variant> values);
Integer VarArrayDimCount(const Variant& a);
Integer VarArrayLowBound(const Variant& a, Integer dim);
Integer VarArrayHighBound(const Variant& a, Integer dim);

} // namespace velmora
