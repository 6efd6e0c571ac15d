/*
 * Gives checked access to tagged values: a read goes through a test of the stored kind, so a union
 * member is read only under the tag it was written with, and a mismatch raises. VarRecToVariant
 * switches on that tag first, then uses the matching accessor, so its own reads pass the test.
 */
#include "platform/rtl/varrec.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

void TVarRec::Expect(Byte kind) const {
    if (FType != kind) throw EInvalidCast(SInvalidCast);
}

Integer TVarRec::VInteger() const {
    Expect(vtInteger);
    // Narrowing loses nothing: the constructors give this kind only to values that fit 32 signed
    // bits.
    return static_cast<Integer>(FInt);
}

Boolean TVarRec::VBoolean() const {
    Expect(vtBoolean);
    return FBool;
}

AnsiChar TVarRec::VChar() const {
    Expect(vtChar);
    return FChar;
}

Char TVarRec::VWideChar() const {
    Expect(vtWideChar);
    return FWideChar;
}

Extended TVarRec::VExtended() const {
    Expect(vtExtended);
    return FExtended;
}

const String& TVarRec::VString() const {
    if (FType != vtString) Expect(vtUnicodeString);
    return FString;
}

Pointer TVarRec::VPointer() const {
    Expect(vtPointer);
    return FPointer;
}

TObject* TVarRec::VObject() const {
    Expect(vtObject);
    return FObject;
}

TClass TVarRec::VClass() const {
    Expect(vtClass);
    return FClass;
}

Int64 TVarRec::VInt64() const {
    Expect(vtInt64);
    return FInt;
}

Currency TVarRec::VCurrency() const {
    Expect(vtCurrency);
    return Currency::FromScaled(FInt);
}

const Variant& TVarRec::VVariant() const {
    Expect(vtVariant);
    return FVariant;
}

const TVarRec& TOpenArray::operator[](size_t i) const {
    // The index is unsigned, so -1 arrives as a huge value and is refused too; an empty view
    // refuses every index.
    if (i >= FCount) throw ERangeError(SRangeError);
    return FData[i];
}

Variant VarRecToVariant(const TVarRec& r) {
    switch (r.VType()) {
    case vtInteger:
        return Variant(r.VInteger());
    case vtInt64:
        return Variant(r.VInt64());
    case vtBoolean:
        return Variant(r.VBoolean());
    case vtExtended:
        return Variant(r.VExtended());
    case vtCurrency:
        return Variant(r.VCurrency());
    case vtChar:
        // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        return Variant(static_cast<Char>(static_cast<unsigned char>(r.VChar())));
    case vtWideChar:
        return Variant(r.VWideChar());
    case vtString:
    case vtUnicodeString:
        return Variant(r.VString());
    case vtObject:
        return Variant(r.VObject());
    case vtVariant:
        return r.VVariant();
    default:
        throw EVariantError(SInvalidVarCast);
    }
}

} // namespace velmora
