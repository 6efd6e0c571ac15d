// The open array of constants: a list of tagged values that Format and the
// by-name calls take, written as a braced list at the call:
//     Format(u"%s is %d", {name, 42});
// TVarRec is one tagged value. It owns what it holds (strings and variants are
// copied in), so a TVarRec kept in a std::vector stays valid on its own.
// TOpenArray is a view over such values: pass it a braced list directly in the
// call, or a std::vector<TVarRec> that outlives it; a TOpenArray variable
// initialised from a braced list dangles after that statement.
#pragma once

#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace velmora {

class TObject;
struct TClassInfo;
using TClass = const TClassInfo*;

// The platform's kind codes.
inline constexpr Byte vtInteger = 0;
inline constexpr Byte vtBoolean = 1;
inline constexpr Byte vtChar = 2;
inline constexpr Byte vtExtended = 3;
inline constexpr Byte vtString = 4;
inline constexpr Byte vtPointer = 5;
inline constexpr Byte vtObject = 7;
inline constexpr Byte vtClass = 8;
inline constexpr Byte vtWideChar = 9;
inline constexpr Byte vtCurrency = 12;
inline constexpr Byte vtVariant = 13;
inline constexpr Byte vtInt64 = 16;
inline constexpr Byte vtUnicodeString = 17;

class TVarRec {
public:
    template <std::same_as<bool> B> TVarRec(B v) : FType(vtBoolean) { FBool = v; }
    // Integers up to 32 bits are vtInteger, except Cardinal; Cardinal and the
    // 64-bit integers are vtInt64 (an UInt64 keeps its bits), as the platform's.
    template <detail::VariantIntegral T> TVarRec(T v) {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
            FType = vtInteger;
        } else {
            FType = vtInt64;
        }
        FInt = static_cast<Int64>(v);
    }
    TVarRec(ShortInt v) : FType(vtInteger) { FInt = v; }
    TVarRec(Byte v) : FType(vtInteger) { FInt = v; }
    TVarRec(AnsiChar c) : FType(vtChar) { FChar = c; }
    TVarRec(Char c) : FType(vtWideChar) { FWideChar = c; }
    TVarRec(Single v) : FType(vtExtended) { FExtended = v; }
    TVarRec(Double v) : FType(vtExtended) { FExtended = v; }
    TVarRec(Currency v) : FType(vtCurrency) { FInt = v.Value; }
    TVarRec(const String& s) : FType(vtUnicodeString), FString(s) {}
    TVarRec(String&& s) noexcept : FType(vtUnicodeString), FString(std::move(s)) {}
    TVarRec(const Char* s) : FType(vtUnicodeString), FString(s ? s : u"") {}
    TVarRec(Pointer p) : FType(vtPointer) { FPointer = p; }
    TVarRec(std::nullptr_t) : FType(vtPointer) { FPointer = nullptr; }
    TVarRec(TObject* o) : FType(vtObject) { FObject = o; }
    TVarRec(TClass c) : FType(vtClass) { FClass = c; }
    TVarRec(const Variant& v) : FType(vtVariant), FVariant(v) {}
    // Narrow text is not the platform's string; write u"...".
    TVarRec(const char*) = delete;

    Byte VType() const { return FType; }

    // The value of the kind the record holds; asking for another kind raises
    // EInvalidCast. VString serves vtString and vtUnicodeString.
    Integer VInteger() const;
    Boolean VBoolean() const;
    AnsiChar VChar() const;
    Char VWideChar() const;
    Extended VExtended() const;
    const String& VString() const;
    Pointer VPointer() const;
    TObject* VObject() const;
    TClass VClass() const;
    Int64 VInt64() const;
    Currency VCurrency() const;
    const Variant& VVariant() const;

private:
    void Expect(Byte kind) const;

    Byte FType;
    union {
        Int64 FInt = 0; // vtInteger, vtInt64, vtCurrency (scaled)
        Boolean FBool;
        AnsiChar FChar;
        Char FWideChar;
        Extended FExtended;
        Pointer FPointer;
        TObject* FObject;
        TClass FClass;
    };
    String FString;
    Variant FVariant;
};

// A read-only view over the arguments of one call.
class TOpenArray {
public:
    TOpenArray() = default;
// The braced list's array lives to the end of the call it is written in, which
// is all a view passed as a parameter needs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
    TOpenArray(std::initializer_list<TVarRec> args) : FData(args.begin()), FCount(args.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    TOpenArray(const std::vector<TVarRec>& args) : FData(args.data()), FCount(args.size()) {}

    size_t size() const {
        return FCount;
    }
    bool empty() const {
        return FCount == 0;
    }
    // The platform's High(Args): the last index, -1 when empty.
    Integer High() const {
        return static_cast<Integer>(FCount) - 1;
    }
    const TVarRec* begin() const {
        return FData;
    }
    const TVarRec* end() const {
        return FData + FCount;
    }
    // Checked: an index past the end raises ERangeError.
    const TVarRec& operator[](size_t i) const;

private:
    const TVarRec* FData = nullptr;
    size_t FCount = 0;
};

// The value as a variant: vtInteger -> varInteger, vtInt64 -> varInt64,
// vtExtended -> varDouble, vtCurrency -> varCurrency, vtBoolean -> varBoolean,
// characters and strings -> varUString, vtObject -> varObject, vtVariant ->
// the variant itself. A pointer or a class has no variant form: EVariantError.
Variant VarRecToVariant(const TVarRec& r);

} // namespace velmora
