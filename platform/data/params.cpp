/*
 * Holds the typed values handed to a command and finds them by name. The typed setters go through
 * SetTypedValue and plain variants through SetValue; both give the parameter a data type only
 * while it is ftUnknown, so a type once set stays until SetDataType or an assignment replaces it.
 * The getters convert the one stored variant on each call, and the numeric ones give zero for
 * null. The collection looks names up without regard to case, and ParseSQL relies on that lookup
 * when it turns placeholders into parameters.
 */
#include "platform/data/params.h"

#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

// ---------------------------------------------------------------- TParam

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

TParam::TParam(TParams* AParams, TParamType AParamType) : TCollectionItem(AParams), FParamType(AParamType) {}

// The type is stored before SetValue runs, so SetValue sees the new one. Setting ftUnknown on a
// parameter that holds an integer therefore makes SetValue derive ftInteger again; on a null
// parameter ftUnknown stays.
void TParam::SetDataType(TFieldType Value) {
    FDataType = Value;
    if (!GetIsNull()) {
        // Keep the value in the new type where it converts; drop it otherwise.
        try {
            Variant v = FValue;
            SetValue(v);
        } catch (Exception&) {
            FValue = Null();
        }
    }
}

// Only the value goes: the data type and the bound flag stay as they were, so a bound parameter
// stays bound and now holds null.
void TParam::Clear() { FValue = Null(); }

// Derives a type from the variant only while none is known and the value is neither null nor
// empty; null says nothing about a type.
void TParam::SetValue(const Variant& Value) {
    if (FDataType == ftUnknown && !VarIsNull(Value) && !VarIsEmpty(Value)) {
        switch (VarType(Value) & varTypeMask) {
        case varSmallint: case varShortInt: case varByte: FDataType = ftSmallint; break;
        case varWord: FDataType = ftWord; break;
        case varInteger: case varLongWord: FDataType = ftInteger; break;
        case varInt64: case varUInt64: FDataType = ftLargeint; break;
        case varSingle: case varDouble: FDataType = ftFloat; break;
        case varCurrency: FDataType = ftCurrency; break;
        case varDate: FDataType = ftDateTime; break;
        case varBoolean: FDataType = ftBoolean; break;
        default: FDataType = VarIsArray(Value) ? ftBlob : ftWideString; break;
        }
    }
    FValue = Value;
    // Null counts as a value given, an empty variant does not: assigning an empty one takes the
    // bound flag away again.
    FBound = !VarIsEmpty(Value);
}

// The type is a proposal for an untyped parameter. SetAsString on an ftInteger parameter keeps
// ftInteger and stores the string variant as it is.
void TParam::SetTypedValue(TFieldType Type, const Variant& Value) {
    if (FDataType == ftUnknown) FDataType = Type;
    FValue = Value;
    FBound = true;
}

String TParam::GetAsString() const { return VarToStr(FValue); }
void TParam::SetAsString(const String& Value) { SetTypedValue(ftString, Value); }
Integer TParam::GetAsInteger() const { return GetIsNull() ? 0 : FValue.AsInteger(); }
void TParam::SetAsInteger(Integer Value) { SetTypedValue(ftInteger, Value); }
Int64 TParam::GetAsLargeInt() const { return GetIsNull() ? 0 : FValue.AsInt64(); }
void TParam::SetAsLargeInt(Int64 Value) { SetTypedValue(ftLargeint, Value); }
Double TParam::GetAsFloat() const { return GetIsNull() ? 0.0 : FValue.AsDouble(); }
void TParam::SetAsFloat(Double Value) { SetTypedValue(ftFloat, Value); }
Currency TParam::GetAsCurrency() const { return GetIsNull() ? Currency{} : FValue.AsCurrency(); }
void TParam::SetAsCurrency(Currency Value) { SetTypedValue(ftCurrency, Value); }
Boolean TParam::GetAsBoolean() const { return !GetIsNull() && FValue.AsBoolean(); }
void TParam::SetAsBoolean(Boolean Value) { SetTypedValue(ftBoolean, Value); }
TDateTime TParam::GetAsDateTime() const { return GetIsNull() ? 0.0 : FValue.AsDateTime(); }
void TParam::SetAsDateTime(TDateTime Value) { SetTypedValue(ftDateTime, VarFromDateTime(Value)); }
// The value is passed on whole, here and in SetAsTime: a date keeps a time part it was given, and
// only the proposed type differs from SetAsDateTime.
void TParam::SetAsDate(TDateTime Value) { SetTypedValue(ftDate, VarFromDateTime(Value)); }
void TParam::SetAsTime(TDateTime Value) { SetTypedValue(ftTime, VarFromDateTime(Value)); }

TBytes TParam::GetAsBytes() const {
    TBytes b;
    if (GetIsNull()) return b;
    if (VarIsArray(FValue)) {
        for (Integer i = VarArrayLowBound(FValue, 1); i <= VarArrayHighBound(FValue, 1); ++i)
            b.push_back(static_cast<Byte>(FValue.GetElement({i}).AsInteger()));
        return b;
    }
    // A value that is no array is read as text, with one byte taken from each character.
    for (Char c : FValue.AsString()) b.push_back(static_cast<Byte>(c));
    return b;
}

void TParam::SetAsBytes(const TBytes& Value) {
    // Empty input gives the bounds 0 to -1, an array without elements, which GetAsBytes reads back
    // as empty because its loop never starts.
    Variant v = VarArrayCreate({0, static_cast<Integer>(Value.size()) - 1}, varByte);
    for (size_t i = 0; i < Value.size(); ++i) v.PutElement({static_cast<Integer>(i)}, Variant(Value[i]));
    SetTypedValue(ftBlob, v);
}

// Replaces the type even when one was set, unlike the typed setters, and marks the parameter bound
// even when the field is null.
void TParam::AssignField(TField* Field) {
    if (!Field) return;
    FName = Field->GetFieldName();
    FDataType = Field->GetDataType();
    FSize = Field->GetSize();
    FValue = Field->GetAsVariant();
    FBound = true;
}

// Leaves the parameter's own name alone, which lets one parameter carry a value for a field of
// another name.
void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
    if (!Field) return;
    FDataType = Field->GetDataType();
    FSize = Field->GetSize();
    FValue = Value;
    FBound = true;
}

// Copies the members directly instead of calling the setters, so neither the type nor the bound
// flag is derived anew from the value.
void TParam::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TParam*>(Source)) {
        FName = p->FName;
        FDataType = p->FDataType;
        FParamType = p->FParamType;
        FSize = p->FSize;
        FPrecision = p->FPrecision;
        FNumericScale = p->FNumericScale;
        FBound = p->FBound;
        FValue = p->FValue;
        return;
    }
    if (auto* f = dynamic_cast<TField*>(Source)) {
        AssignField(f);
        return;
    }
    TCollectionItem::Assign(Source);
}

// ---------------------------------------------------------------- TParams

TParams::TParams(TPersistent* AOwner) : TOwnedCollection(AOwner, TParam::StaticClass()) {}

TParam* TParams::GetItems(Integer Index) const { return static_cast<TParam*>(TCollection::GetItems(Index)); }

TParam* TParams::AddParam(TParam* Value) {
    Value->SetCollection(this);
    return Value;
}

// Takes the parameter out of the collection without deleting it here.
void TParams::RemoveParam(TParam* Value) { Value->SetCollection(nullptr); }

TParam* TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType) {
    auto* p = static_cast<TParam*>(Add());
    p->SetName(ParamName);
    p->SetDataType(FldType);
    p->SetParamType(ParamType);
    return p;
}

// The first match wins when names repeat, and an unknown name gives null, so callers must test the
// result.
TParam* TParams::FindParam(const String& Value) const {
    for (Integer i = 0; i < GetCount(); ++i)
        if (SameText(GetItems(i)->GetName(), Value)) return GetItems(i);
    return nullptr;
}

TParam* TParams::ParamByName(const String& Value) const {
    TParam* p = FindParam(Value);
    if (!p) DatabaseErrorFmt(SParameterNotFound, {Value});
    return p;
}

Variant TParams::GetParamValues(const String& ParamName) const {
    std::vector<String> names = SplitFieldNames(ParamName);
    if (names.size() == 1) return ParamByName(names[0])->GetValue();
    // Several names give an array counted from 0 in the order of the names: "A;B" puts A's value
    // at 0 and B's at 1.
    Variant r = VarArrayCreate({0, static_cast<Integer>(names.size()) - 1}, varVariant);
    for (size_t i = 0; i < names.size(); ++i) r.PutElement({static_cast<Integer>(i)}, ParamByName(names[i])->GetValue());
    return r;
}

void TParams::SetParamValues(const String& ParamName, const Variant& Value) {
    std::vector<String> names = SplitFieldNames(ParamName);
    if (names.size() == 1 && !VarIsArray(Value)) {
        ParamByName(names[0])->SetValue(Value);
        return;
    }
    // Element i goes to name i, counting from 0; a single name given an array takes element 0. An
    // unknown name raises after the names before it have been set.
    for (size_t i = 0; i < names.size(); ++i)
        ParamByName(names[i])->SetValue(Value.GetElement({static_cast<Integer>(i)}));
}

String TParams::ParseSQL(const String& SQL, Boolean DoCreate) {
    String out;
    size_t i = 0;
    Char quote = 0;
    auto isNameChar = [](Char c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c > 127;
    };
    while (i < SQL.size()) {
        Char c = SQL[i];
        if (quote) {
            out += c;
            // A doubled quote inside a literal closes it and opens it again at once, so 'it''s :x'
            // stays quoted to its end and :x is left alone.
            if (c == quote) quote = 0;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        // Both colons are consumed together; otherwise the second one in "a::b" would start a
        // placeholder named b. The output is "a:b".
        if (c == u':' && i + 1 < SQL.size() && SQL[i + 1] == u':') {
            out += u':';
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < SQL.size() && isNameChar(SQL[i + 1])) {
            size_t j = i + 1;
            while (j < SQL.size() && isNameChar(SQL[j])) ++j;
            String name = SQL.substr(i + 1, j - i - 1);
            // A name used twice makes one parameter but two "?" marks: "x = :ID or y = :id"
            // becomes "x = ? or y = ?" with ID alone created. Parameters already present are kept.
            if (DoCreate && !FindParam(name)) CreateParam(ftUnknown, name, ptInput);
            out += u'?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Compares position by position, so order matters, and names must match in case, unlike in
// FindParam. Size, precision, scale and the bound flag are not compared.
Boolean TParams::IsEqual(const TParams* Value) const {
    if (!Value || Value->GetCount() != GetCount()) return false;
    for (Integer i = 0; i < GetCount(); ++i) {
        TParam* a = GetItems(i);
        TParam* b = Value->GetItems(i);
        if (a->GetName() != b->GetName() || a->GetDataType() != b->GetDataType() ||
            a->GetParamType() != b->GetParamType() || !VarSameValue(a->GetValue(), b->GetValue()))
            return false;
    }
    return true;
}

} // namespace velmora
