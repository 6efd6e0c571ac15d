/*
 * Streams a component tree in binary form: a signature, then for each component its class name,
 * name, properties and children. WriteRootComponent fixes the root, and WriteComponent calls the
 * component's WriteState, which by default hands control back to WriteData. WriteData writes the
 * properties through WriteProperties and WriteProperty, then calls WriteComponent for each child.
 * Values end in the small typed writers, which put a tag byte before the data. FPropPath is shared
 * state: it holds the dotted prefix that WritePropName puts before a property's name.
 */
#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <cstring>

namespace velmora {

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

TWriter::TWriter(TStream* Stream) : TFiler(Stream) {}

TWriter::~TWriter() = default;

// A count of zero writes nothing, so callers can pass empty strings and blocks without testing for
// them.
void TWriter::WriteBuffer(const void* Data, Integer Count) {
    if (Count > 0) FStream->WriteBuffer(Data, Count);
}

void TWriter::WriteValue(TValueType Value) {
    Byte b = Value;
    WriteBuffer(&b, 1);
}

void TWriter::WriteSignature() { WriteBuffer("TPF0", 4); }

void TWriter::WriteRootComponent(TComponent* Root) {
    // Both roots must be set before anything is written: WriteData compares components with FRoot,
    // while references and events are resolved against FLookupRoot.
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}

// csWriting is cleared only by the call that set it, on the normal path and when an exception
// passes, so a nested call for the same component leaves the flag to the outer one.
void TWriter::WriteComponent(TComponent* Component) {
    bool wasWriting = Component->FComponentState.Contains(csWriting);
    Component->FComponentState.Include(csWriting);
    try {
        Component->WriteState(this);
    } catch (...) {
        if (!wasWriting) Component->FComponentState.Exclude(csWriting);
        throw;
    }
    if (!wasWriting) Component->FComponentState.Exclude(csWriting);
}

// The flags share one byte with a high half of 0xF0, so a set with only bit 0 gives 0xF1. No byte
// is written for empty flags, and the child position follows only when ffChildPos is among them.
void TWriter::WritePrefix(TFilerFlags Flags, Integer ChildPos) {
    if (Flags.Empty()) return;
    Byte prefix = static_cast<Byte>(0xF0 | Flags.Bits());
    WriteBuffer(&prefix, 1);
    if (Flags.Contains(ffChildPos)) WriteInteger(ChildPos);
}

void TWriter::WriteData(TComponent* Instance) {
    TFilerFlags flags;
    if (Instance != FRoot && Instance->GetComponentState().Contains(csInline)) flags.Include(ffInline);
    WritePrefix(flags, 0);
    WriteStr(Instance->ClassName());
    WriteStr(Instance->GetName());
    String savedPath = FPropPath;
    // Property names inside a component are relative to it, so the path starts empty here and the
    // caller's prefix comes back afterwards.
    FPropPath.clear();
    WriteProperties(Instance);
    FPropPath = savedPath;
    // Two terminators are written for each component, this one closing the properties and the
    // later one closing the children. Both are needed even when a list is empty, or the next item
    // would be taken as part of it.
    WriteListEnd();
    Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
    for (PPropInfo p : GetPropList(Instance))
        if (IsStoredProp(Instance, p)) WriteProperty(Instance, p);
    // Properties the instance defines itself follow the published ones in the same list, before
    // the caller writes the terminator.
    Instance->DefineProperties(this);
}

// Gives the text that stands for a reference to another component. A component owned by the lookup
// root needs only its own name; one owned elsewhere is qualified, such as DataModule1.Table1. An
// empty answer means it cannot be named, and WriteProperty then leaves the property out.
String TWriter::ReferenceName(TComponent* Component) const {
    if (Component == FLookupRoot) return Component->GetName().empty() ? String(u"Owner") : Component->GetName();
    if (Component->GetOwner() == FLookupRoot) return Component->GetName();
    TComponent* owner = Component->GetOwner();
    if (owner && !owner->GetName().empty() && !Component->GetName().empty())
        return owner->GetName() + u"." + Component->GetName();
    return String();
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo t = PropInfo->PropType;
    const TPropAccessor& a = *PropInfo->Access;
    // A read-only property could not be set again from a stored value. Objects are the exception,
    // because their own properties can be written through the existing instance.
    if (!PropInfo->IsWritable() && t->Kind != tkClass) return;
    switch (t->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
        // Default is a 32-bit signed value. For a set whose only member is number 31 it holds
        // -2147483648, and going through Cardinal makes that 2147483648 instead of spreading the
        // sign into the upper 32 bits. HasDefault decides whether to compare at all, so without a
        // default even zero is written.
        Int64 v = a.GetOrd(Instance);
        // A set's default holds its bits; other ordinals their signed value.
        Int64 def = t->Kind == tkSet ? static_cast<Int64>(static_cast<Cardinal>(PropInfo->Default)) : PropInfo->Default;
        if (PropInfo->HasDefault && v == def) return;
        WritePropName(PropInfo->Name);
        if (t->Kind == tkInteger) {
            String ident;
            // Identifiers are optional: when no conversion is registered, or it has no name for
            // this value, the number is written instead.
            TIntToIdent toIdent = FindIntToIdent(t);
            if (toIdent && toIdent(static_cast<Integer>(v), ident))
                WriteIdent(ident);
            else
                WriteInteger(v);
        } else if (t->Kind == tkChar || t->Kind == tkWChar) {
            WriteChar(static_cast<Char>(v));
        } else if (t->Kind == tkEnumeration) {
            if (t->EnumNames.size() == 2 && t->Name == u"Boolean")
                WriteBoolean(v != 0);
            else
                WriteIdent(GetEnumName(t, static_cast<Integer>(v)));
        } else {
            // Member names follow the tag in ordinal order and an empty string ends them. Bits 5,
            // for example, write the names of members 0 and 2, then the empty string.
            WriteValue(vaSet);
            for (size_t i = 0; t->CompType && i < t->CompType->EnumNames.size(); ++i)
                if (static_cast<UInt64>(v) & (UInt64(1) << i)) WriteStr(t->CompType->EnumNames[i]);
            WriteStr(String());
        }
        return;
    }
    case tkInt64: {
        Int64 v = a.GetInt64(Instance);
        // Zero is the implied value for this kind, and the declared default is not consulted.
        // Floats, strings and variants below likewise leave out their zero or empty value.
        if (v == 0) return;
        WritePropName(PropInfo->Name);
        WriteInteger(v);
        return;
    }
    case tkFloat: {
        if (t->FloatType == ftCurr) {
            // Read as the scaled integer so that the exact amount is stored without passing
            // through a double.
            Int64 scaled = a.GetCurrencyScaled(Instance);
            if (scaled == 0) return;
            WritePropName(PropInfo->Name);
            WriteCurrency(Currency::FromScaled(scaled));
            return;
        }
        double v = a.GetFloat(Instance);
        if (v == 0) return;
        WritePropName(PropInfo->Name);
        // The date types are told apart by the identity of their type information, because they
        // are held as doubles like any other float.
        if (t == TypeInfoDateTime() || t == TypeInfoDate() || t == TypeInfoTime())
            WriteDate(v);
        else if (t->FloatType == typinfo::ftSingle)
            WriteSingle(static_cast<Single>(v));
        else
            WriteFloat(v);
        return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
        // The value class decides here, not the kind, so byte strings are stored as they are
        // without conversion to Unicode.
        if (t->ValueClass == TValueClass::AnsiString) {
            AnsiString v = a.GetAnsiStr(Instance);
            if (v.empty()) return;
            WritePropName(PropInfo->Name);
            WriteByteString(v);
            return;
        }
        String v = a.GetStr(Instance);
        if (v.empty()) return;
        WritePropName(PropInfo->Name);
        WriteString(v);
        return;
    }
    case tkVariant: {
        Variant v = a.GetVariant(Instance);
        if (VarIsEmpty(v)) return;
        WritePropName(PropInfo->Name);
        WriteVariant(v);
        return;
    }
    case tkClass: {
        TObject* obj = a.GetObj(Instance);
        if (!obj) return;
        auto* component = dynamic_cast<TComponent*>(obj);
        // A component that is not a subcomponent is a reference, so only its name is stored. This
        // test must come before the TPersistent one, which would otherwise write the referenced
        // component's properties in place.
        if (component && !component->GetComponentStyle().Contains(csSubComponent)) {
            if (!PropInfo->IsWritable()) return;
            String name = ReferenceName(component);
            if (name.empty()) return;
            WritePropName(PropInfo->Name);
            WriteIdent(name);
            return;
        }
        if (auto* collection = dynamic_cast<TCollection*>(obj)) {
            WritePropName(PropInfo->Name);
            WriteCollection(collection);
            return;
        }
        if (auto* persistent = dynamic_cast<TPersistent*>(obj)) {
            // A nested object has no value of its own; its properties are written under a longer
            // path, so Name inside Font becomes Font.Name. Deeper levels add further parts, and
            // the old path is restored even when writing raises.
            String saved = FPropPath;
            FPropPath = FPropPath + PropInfo->Name + u".";
            try {
                WriteProperties(persistent);
            } catch (...) {
                FPropPath = saved;
                throw;
            }
            FPropPath = saved;
        }
        return;
    }
    case tkMethod: {
        TMethod m = a.GetMethod(Instance);
        // Only events calling a published method of the root can be stored.
        if (!m.Assigned() || !m.Code || m.Data != FLookupRoot) return;
        WritePropName(PropInfo->Name);
        WriteIdent(m.Code->Name);
        return;
    }
    default: return;
    }
}

// Each item is a list of its own, opened by vaList and closed by vaNull, and a last vaNull closes
// the collection. The path is emptied because names inside an item are relative to that item.
void TWriter::WriteCollection(TCollection* Value) {
    WriteValue(vaCollection);
    String saved = FPropPath;
    FPropPath.clear();
    for (Integer i = 0; i < Value->GetCount(); ++i) {
        WriteListBegin();
        WriteProperties(Value->GetItems(i));
        WriteListEnd();
    }
    FPropPath = saved;
    WriteListEnd();
}

void TWriter::WritePropName(const String& Name) { WriteStr(FPropPath + Name); }

// Only the writing callback matters here. The name goes out first, so the callback must write the
// matching value and must not be called when there is no data.
void TWriter::DefineProperty(const String& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    // The data is collected in memory first because its byte count has to precede it in the
    // stream.
    TMemoryStream data;
    WriteData(&data);
    WritePropName(Name);
    WriteBinary(static_cast<const Byte*>(data.GetMemory()), static_cast<Integer>(data.GetSize()));
}

void TWriter::WriteListBegin() { WriteValue(vaList); }

void TWriter::WriteListEnd() { WriteValue(vaNull); }

// Picks the smallest signed size that holds the value: 127 takes one byte, 128 takes two and 40000
// takes four. The tag tells the size, so the declared type of the property does not matter.
void TWriter::WriteInteger(Int64 Value) {
    if (Value >= -128 && Value <= 127) {
        WriteValue(vaInt8);
        auto v = static_cast<std::int8_t>(Value);
        WriteBuffer(&v, 1);
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(vaInt16);
        auto v = static_cast<std::int16_t>(Value);
        WriteBuffer(&v, 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        auto v = static_cast<std::int32_t>(Value);
        WriteBuffer(&v, 4);
    } else {
        WriteValue(vaInt64);
        WriteBuffer(&Value, 8);
    }
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteChar(Char Value) { WriteString(String(1, Value)); }

// Text with every character below 128 goes out as plain bytes; anything else becomes UTF-8. The
// length counts bytes, not characters, so a single é is stored with length 2.
void TWriter::WriteString(const String& Value) {
    bool ascii = true;
    for (Char c : Value)
        if (c >= 128) {
            ascii = false;
            break;
        }
    if (ascii) {
        WriteByteString(AnsiString(Value.begin(), Value.end()));
        return;
    }
    std::string utf8 = StringToUtf8(Value);
    WriteValue(vaUTF8String);
    Integer len = static_cast<Integer>(utf8.size());
    WriteBuffer(&len, 4);
    WriteBuffer(utf8.data(), len);
}

void TWriter::WriteByteString(const AnsiString& Bytes) {
    Integer len = static_cast<Integer>(Bytes.size());
    // The length field is one byte up to 255 and four bytes from 256 on, with a different tag for
    // each.
    if (len <= 255) {
        WriteValue(vaString);
        Byte b = static_cast<Byte>(len);
        WriteBuffer(&b, 1);
    } else {
        WriteValue(vaLString);
        WriteBuffer(&len, 4);
    }
    WriteBuffer(Bytes.data(), len);
}

// These words have tags of their own and are written without text, in any letter case. Other
// identifiers follow vaIdent as a short string.
void TWriter::WriteIdent(const String& Ident) {
    if (SameText(Ident, u"False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, u"True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, u"nil"))
        WriteValue(vaNil);
    else if (SameText(Ident, u"Null"))
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteFloat(double Value) {
    WriteValue(vaExtended);
    Byte ext[10];
    detail::DoubleToExtended(Value, ext);
    WriteBuffer(ext, 10);
}

void TWriter::WriteSingle(Single Value) {
    WriteValue(vaSingle);
    WriteBuffer(&Value, 4);
}

void TWriter::WriteCurrency(Currency Value) {
    WriteValue(vaCurrency);
    WriteBuffer(&Value.Value, 8);
}

void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    WriteBuffer(&Value, 8);
}

void TWriter::WriteBinary(const Byte* Data, Integer Count) {
    WriteValue(vaBinary);
    WriteBuffer(&Count, 4);
    WriteBuffer(Data, Count);
}

void TWriter::WriteVariant(const Variant& Value) {
    TVarType t = VarType(Value);
    // Only one-dimensional arrays can be stored. Elements are written from the low to the high
    // bound without recording the bounds, so an array indexed 1 to 3 becomes a list of three
    // values. Elements may themselves be arrays, since each goes through this method again.
    if (t & varArray) {
        if (VarArrayDimCount(Value) != 1) throw EWriteError(SInvalidPropertyValue);
        WriteListBegin();
        for (Integer i = VarArrayLowBound(Value, 1); i <= VarArrayHighBound(Value, 1); ++i) {
            // Null's tag ends a list: inside one it would cut the array short.
            Variant item = Value[i];
            if (VarIsNull(item)) throw EWriteError(SInvalidPropertyValue);
            WriteVariant(item);
        }
        WriteListEnd();
        return;
    }
    switch (t & varTypeMask) {
    case varEmpty: WriteValue(vaNil); return;
    case varNull: WriteValue(vaNull); return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: WriteInteger(Value.AsInt64()); return;
    case varUInt64: WriteInteger(Value.AsInt64()); return; // raises past the Int64 range
    case varSingle: WriteSingle(static_cast<Single>(Value.AsDouble())); return;
    case varDouble: WriteFloat(Value.AsDouble()); return;
    case varCurrency: WriteCurrency(Value.AsCurrency()); return;
    case varDate: WriteDate(Value.AsDateTime()); return;
    case varBoolean: WriteBoolean(Value.AsBoolean()); return;
    case varOleStr:
    case varString:
    case varUString: WriteString(Value.AsString()); return;
    default: throw EWriteError(SInvalidPropertyValue);
    }
}

void TWriter::WriteStr(const String& Value) {
    std::string utf8 = StringToUtf8(Value);
    // The limit applies to the UTF-8 bytes, as the length must fit one byte: 200 characters of two
    // bytes each make 400 and raise. Property names are checked with their path included.
    if (utf8.size() > 255) throw EWriteError(SWriteError);
    Byte len = static_cast<Byte>(utf8.size());
    WriteBuffer(&len, 1);
    WriteBuffer(utf8.data(), len);
}

} // namespace velmora
