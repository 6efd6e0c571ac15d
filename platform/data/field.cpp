/*
 * Implements the field objects that give typed access to a dataset's columns, along with
 * conversion, display text and streaming. A value travels through GetData and SetData as an
 * untyped pointer, and NativeKindOf of the field's data type tells what it points to; a null
 * pointer writes null, or on reading merely asks whether a value exists. The base class raises an
 * access error for conversions it cannot do, and subclasses override the ones they support.
 * Setters such as those for name, kind and size need a closed dataset, while presentation setters
 * notify an active one. A factory at the end maps field types to classes.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace velmora {

// Tells which in-memory type stands behind the untyped buffer pointers: Int means an Int64 even
// for ftByte, Str a String and Bytes a TBytes. Note that ftCurrency travels as a Double and only
// ftBCD as a Currency. This switch, CopyNative and the Read and Write helpers must agree, because
// a wrong pairing casts the pointer to the wrong type. Types not listed, such as ftVariant, give
// None.
TNativeKind NativeKindOf(TFieldType T) {
    switch (T) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftShortint:
    case ftByte: case ftLongWord:
        return TNativeKind::Int;
    case ftFloat: case ftCurrency: case ftSingle: case ftFMTBcd: case ftExtended:
        return TNativeKind::Float;
    case ftBCD:
        return TNativeKind::Curr;
    case ftBoolean:
        return TNativeKind::Bool;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return TNativeKind::DateTime;
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
        return TNativeKind::Str;
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftWideMemo:
    case ftDataSet: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle: case ftOraBlob: case ftOraClob:
        return TNativeKind::Bytes;
    default:
        return TNativeKind::None;
    }
}

namespace {

void CopyNative(TNativeKind Kind, void* Dst, const void* Src) {
    switch (Kind) {
    case TNativeKind::Int: *static_cast<Int64*>(Dst) = *static_cast<const Int64*>(Src); break;
    case TNativeKind::Float: *static_cast<Double*>(Dst) = *static_cast<const Double*>(Src); break;
    case TNativeKind::Curr: *static_cast<Currency*>(Dst) = *static_cast<const Currency*>(Src); break;
    case TNativeKind::Bool: *static_cast<Boolean*>(Dst) = *static_cast<const Boolean*>(Src); break;
    case TNativeKind::DateTime: *static_cast<TDateTime*>(Dst) = *static_cast<const TDateTime*>(Src); break;
    case TNativeKind::Str: *static_cast<String*>(Dst) = *static_cast<const String*>(Src); break;
    case TNativeKind::Bytes: *static_cast<TBytes*>(Dst) = *static_cast<const TBytes*>(Src); break;
    case TNativeKind::None: break;
    }
}

// Turns each byte into the character with the same code, 0 to 255, so any byte content survives a
// round trip through Latin1AsBytes.
String BytesAsLatin1(const TBytes& B) {
    String s;
    s.reserve(B.size());
    for (Byte c : B) s.push_back(static_cast<Char>(c));
    return s;
}

TBytes Latin1AsBytes(const String& S) {
    TBytes b;
    b.reserve(S.size());
    // Characters above 255 lose their high byte: U+0141 becomes 0x41.
    for (Char c : S) b.push_back(static_cast<Byte>(c & 0xFF));
    return b;
}

Variant BytesVariant(const TBytes& B) {
    // The bounds are inclusive, so three bytes give 0 to 2 and an empty value gives 0 to -1.
    Variant v = VarArrayCreate({0, static_cast<Integer>(B.size()) - 1}, varByte);
    for (size_t i = 0; i < B.size(); ++i) v.PutElement({static_cast<Integer>(i)}, Variant(B[i]));
    return v;
}

TBytes VariantBytes(const Variant& V) {
    TBytes b;
    if (VarIsArray(V)) {
        // The bounds are taken from the array itself, so an array that does not start at 0 is read
        // in full as well.
        Integer lo = VarArrayLowBound(V, 1), hi = VarArrayHighBound(V, 1);
        for (Integer i = lo; i <= hi; ++i) b.push_back(static_cast<Byte>(V.GetElement({i}).AsInteger()));
        return b;
    }
    return Latin1AsBytes(V.AsString());
}

} // namespace

// ---------------------------------------------------------------- TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
    // The keeper is told to forget this field and the dataset's list drops it, so that neither is
    // left with a pointer to freed memory.
    if (FKeptBy) FKeptBy->ForgetKeptField(this);
    if (FDataSet) {
        FDataSet->GetFields()->Remove(this);
        FDataSet = nullptr;
    }
}

void TField::CheckInactive() const {
    if (FDataSet) FDataSet->CheckInactive();
}

void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    // Both the old and the new dataset must be closed, and the name must be free in the new one.
    // These checks come before the field leaves its old list, so a refused move leaves it where it
    // was.
    if (FDataSet) FDataSet->CheckInactive();
    if (Value) {
        Value->CheckInactive();
        if (!FFieldName.empty() && Value->FindField(FFieldName)) DatabaseErrorFmt(SDuplicateFieldName, {FFieldName});
    }
    if (FDataSet) FDataSet->GetFields()->Remove(this);
    FDataSet = Value;
    if (Value) {
        Value->GetFields()->Add(this);
        if (Value->GetFieldDefs()) Value->DataEvent(deFieldListChange, 0);
    }
}

void TField::SetFieldName(const String& Value) {
    if (Value == FFieldName) return;
    CheckInactive();
    if (FDataSet) {
        TField* other = FDataSet->FindField(Value);
        // The search may find this very field, which is no clash.
        if (other && other != this) DatabaseErrorFmt(SDuplicateFieldName, {Value});
    }
    FFieldName = Value;
    SettingChanged();
    if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

void TField::CheckFieldName() const {
    if (FFieldName.empty()) DatabaseError(SFieldNameMissing);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) return;
    CheckInactive();
    FFieldKind = Value;
    SettingChanged();
}

void TField::SetDisplayLabel(const String& Value) {
    // A label equal to the field name is stored as empty, so giving the field City the label
    // "City" is the same as giving it no label of its own.
    String label = Value == FFieldName ? String() : Value;
    if (label == FDisplayLabel) return;
    FDisplayLabel = std::move(label);
    PropertyChanged(true);
}

// Zero or a negative width counts as not set and falls back to the default width.
Integer TField::GetDisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }

void TField::SetDisplayWidth(Integer Value) {
    if (Value == FDisplayWidth) return;
    FDisplayWidth = Value;
    PropertyChanged(true);
}

Integer TField::GetIndex() const { return FDataSet ? FDataSet->GetFields()->IndexOf(this) : -1; }

void TField::SetIndex(Integer Value) {
    if (FDataSet) FDataSet->GetFields()->SetFieldIndex(this, Value);
    SettingChanged();
}

void TField::SetVisible(Boolean Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    PropertyChanged(true);
}

void TField::SetReadOnly(Boolean Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetSize(Integer Value) {
    CheckInactive();
    if (Value < 0) DatabaseError(SInvalidFieldSize);
    FSize = Value;
    SettingChanged();
}

Integer TField::GetDataSize() const { return 0; }

void TField::SetEditMask(const String& Value) {
    FEditMask = Value;
    PropertyChanged(false);
}

void TField::PropertyChanged(Boolean LayoutAffected) {
    // The setting is recorded whether or not the dataset is open, but only an active dataset sends
    // an event. Changes to label, width, visibility or read-only state announce a new layout;
    // alignment and edit mask only a change of the data shown.
    SettingChanged();
    if (FDataSet && FDataSet->GetActive()) FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

Boolean TField::GetIsIndexField() const { return FDataSet && FDataSet->IsIndexField(this); }

Boolean TField::GetCanModify() const {
    if (FReadOnly || !FDataSet || !FDataSet->GetActive()) return false;
    // Calculated, lookup and aggregate fields refuse edits here; for the two kinds that pass, the
    // dataset has the last word.
    if (FFieldKind != fkData && FFieldKind != fkInternalCalc) return false;
    return FDataSet->GetCanModify();
}

Boolean TField::IsValidChar(Char InputChar) const { return InputChar >= 32 || InputChar == u'\t'; }

void TField::SetLookupDataSet(TDataSet* Value) {
    CheckInactive();
    // The old dataset must stop reporting to this field before the pointer is replaced, and the
    // new one is asked to report its destruction. The cached lookup list was built for the former
    // dataset, so it is emptied.
    if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (Value) Value->FreeNotification(this);
    FLookupList.clear();
}

// The key fields, the lookup key and the result field shape the cached list, so a change to one of
// them empties it rather than leaving stale entries.
void TField::SetKeyFields(const String& Value) { CheckInactive(); FKeyFields = Value; FLookupList.clear(); }
void TField::SetLookupKeyFields(const String& Value) { CheckInactive(); FLookupKeyFields = Value; FLookupList.clear(); }
void TField::SetLookupResultField(const String& Value) { CheckInactive(); FLookupResultField = Value; FLookupList.clear(); }
void TField::SetLookupCache(Boolean Value) { FLookupCache = Value; FLookupList.clear(); }
void TField::RefreshLookupList() { FLookupList.clear(); }

[[noreturn]] void TField::AccessError(const Char* TypeName) const {
    DatabaseErrorFmt(SFieldAccessError, {GetDisplayName(), TypeName});
}

Boolean TField::GetData(void* Buffer) const {
    // While Validate runs, reads are answered from the pending buffer instead of the dataset, so
    // an OnValidate handler sees the proposed value through the usual accessors. A null pending
    // buffer stands for a proposed null and makes GetData return false, just as a stored null
    // would.
    if (FValidating) {
        if (!FValidateBuffer) return false;
        if (Buffer) CopyNative(NativeKindOf(FDataType), Buffer, FValidateBuffer);
        return true;
    }
    if (!FDataSet) return false;
    return FDataSet->ReadFieldData(this, Buffer);
}

void TField::SetData(const void* Buffer) {
    if (!FDataSet) DatabaseError(SDataSetClosed);
    FDataSet->WriteFieldData(this, Buffer);
}

void TField::Validate(const void* Buffer) {
    if (!OnValidate) return;
    FValidating = true;
    FValidateBuffer = Buffer;
    // The buffer belongs to the caller, so the pointer to it must not outlast this call. Without
    // the reset on the exception path, later reads would still be answered from memory that may be
    // gone. The handler's exception passes on to the caller.
    try {
        OnValidate(this);
    } catch (...) {
        FValidating = false;
        FValidateBuffer = nullptr;
        throw;
    }
    FValidating = false;
    FValidateBuffer = nullptr;
}

Boolean TField::GetIsNull() const { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

Boolean TField::ReadInt(Int64& Value) const {
    // Starting from zero makes a null field read as 0 even for callers that ignore the result. The
    // other Read helpers prepare their value in the same way.
    Value = 0;
    return GetData(&Value);
}
void TField::WriteInt(Int64 Value) { SetData(&Value); }
Boolean TField::ReadFloat(Double& Value) const {
    Value = 0;
    return GetData(&Value);
}
void TField::WriteFloat(Double Value) { SetData(&Value); }
Boolean TField::ReadStr(String& Value) const {
    Value.clear();
    return GetData(&Value);
}
void TField::WriteStr(const String& Value) { SetData(&Value); }
Boolean TField::ReadBytes(TBytes& Value) const {
    Value.clear();
    return GetData(&Value);
}
void TField::WriteBytes(const TBytes& Value) { SetData(&Value); }

// AccessError does not return, which is why the getters that call it need no return statement.
String TField::GetAsString() const { AccessError(u"String"); }
void TField::SetAsString(const String&) { AccessError(u"String"); }
Integer TField::GetAsInteger() const { AccessError(u"Integer"); }
void TField::SetAsInteger(Integer) { AccessError(u"Integer"); }
Int64 TField::GetAsLargeInt() const { return GetAsInteger(); }
void TField::SetAsLargeInt(Int64 Value) {
    // Without a 64-bit override the value goes through the 32-bit setter, so 3000000000 raises an
    // access error instead of being cut to a wrong number.
    if (Value < INT32_MIN || Value > INT32_MAX) AccessError(u"LargeInt");
    SetAsInteger(static_cast<Integer>(Value));
}
Double TField::GetAsFloat() const { AccessError(u"Float"); }
void TField::SetAsFloat(Double) { AccessError(u"Float"); }
Currency TField::GetAsCurrency() const { return FloatToCurr(GetAsFloat()); }
void TField::SetAsCurrency(Currency Value) { SetAsFloat(CurrToFloat(Value)); }
Boolean TField::GetAsBoolean() const { AccessError(u"Boolean"); }
void TField::SetAsBoolean(Boolean) { AccessError(u"Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError(u"DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError(u"DateTime"); }

TBytes TField::GetAsBytes() const {
    TNativeKind k = NativeKindOf(FDataType);
    if (k == TNativeKind::Bytes) {
        TBytes b;
        ReadBytes(b);
        return b;
    }
    if (k == TNativeKind::Str) {
        String s;
        ReadStr(s);
        // Text turns into two bytes per character, low byte first: "A" gives 0x41 0x00. A null
        // field gives an empty array, because ReadStr clears the string first.
        TBytes b(s.size() * 2);
        for (size_t i = 0; i < s.size(); ++i) {
            b[2 * i] = static_cast<Byte>(s[i] & 0xFF);
            b[2 * i + 1] = static_cast<Byte>(s[i] >> 8);
        }
        return b;
    }
    AccessError(u"Bytes");
}

void TField::SetAsBytes(const TBytes& Value) {
    if (NativeKindOf(FDataType) != TNativeKind::Bytes) AccessError(u"Bytes");
    // An empty array is stored as null, so a value of zero length cannot be told from null
    // afterwards.
    if (Value.empty())
        Clear();
    else
        WriteBytes(Value);
}

Variant TField::GetAsVariant() const { AccessError(u"Variant"); }

void TField::SetAsVariant(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value)) {
        Clear();
        return;
    }
    switch (VarType(Value) & varTypeMask) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        SetAsInteger(Value.AsInteger());
        break;
    // varLongWord takes the 64-bit path because its upper half, 4000000000 for instance, does not
    // fit a signed Integer.
    case varLongWord: case varInt64: case varUInt64:
        SetAsLargeInt(Value.AsInt64());
        break;
    case varSingle: case varDouble:
        SetAsFloat(Value.AsDouble());
        break;
    case varCurrency:
        SetAsCurrency(Value.AsCurrency());
        break;
    case varDate:
        SetAsDateTime(Value.AsDateTime());
        break;
    case varBoolean:
        SetAsBoolean(Value.AsBoolean());
        break;
    default:
        if (VarIsArray(Value)) {
            SetAsBytes(VariantBytes(Value));
            break;
        }
        SetAsString(Value.AsString());
        break;
    }
}

Variant TField::StateValue(TDataSetState State) const {
    if (!FDataSet) return Null();
    // The value that a read returns depends on the dataset's state, so the state is switched for
    // the length of one read: dsOldValue makes GetAsVariant fetch the old value. The former state
    // has to come back on the exception path too, or the dataset would go on working in the
    // temporary one.
    TDataSetState old = FDataSet->SetTempState(State);
    Variant v;
    try {
        v = GetAsVariant();
    } catch (...) {
        FDataSet->FState = old;
        throw;
    }
    FDataSet->FState = old;
    return v;
}

Variant TField::GetOldValue() const { return StateValue(dsOldValue); }
Variant TField::GetCurValue() const { return StateValue(dsCurValue); }
Variant TField::GetNewValue() const { return StateValue(dsNewValue); }

void TField::SetNewValue(const Variant& Value) {
    if (!FDataSet) DatabaseError(SDataSetClosed);
    // Borrows the state as StateValue does, here to direct a write at the new value. A value that
    // the field rejects still restores the former state before the exception moves on.
    TDataSetState old = FDataSet->SetTempState(dsNewValue);
    try {
        SetAsVariant(Value);
    } catch (...) {
        FDataSet->FState = old;
        throw;
    }
    FDataSet->FState = old;
}

void TField::FormatText(String& Text, Boolean /*DisplayText*/) const { Text = GetAsString(); }

String TField::GetDisplayText() const {
    String t;
    // A handler replaces the field's own formatting entirely: t starts empty and stays empty
    // unless the handler fills it. The last argument is true for display text and false for edit
    // text.
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, true);
    else
        FormatText(t, true);
    return t;
}

String TField::GetEditText() const {
    String t;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, false);
    else
        FormatText(t, false);
    return t;
}

void TField::SetEditText(const String& Value) {
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetAsString(Value);
}

void TField::LoadFromStream(TStream*) { AccessError(u"Blob"); }
void TField::SaveToStream(TStream*) const { AccessError(u"Blob"); }

void TField::FocusControl() {
    if (!FDataSet || !FDataSet->GetActive()) return;
    TField* f = this;
    // The event carries the address of the local f, which is valid only while DataEvent runs, so a
    // receiver must not keep it.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&f));
}

void TField::Assign(TPersistent* Source) {
    if (!Source) {
        Clear();
        return;
    }
    if (auto* f = dynamic_cast<TField*>(Source)) {
        // Copying by way of a Variant lets the two fields differ in type, as long as this one
        // accepts the value; a source that yields Null clears this field.
        SetAsVariant(f->GetAsVariant());
        return;
    }
    TComponent::Assign(Source);
}

// ---------------------------------------------------------------- bytes and blobs

TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) {}

String TBinaryField::GetAsString() const {
    TBytes b;
    // The result is ignored on purpose of the text form: a null field leaves b empty and reads as
    // empty text.
    ReadBytes(b);
    return BytesAsLatin1(b);
}

void TBinaryField::SetAsString(const String& Value) {
    if (Value.empty())
        Clear();
    else
        WriteBytes(Latin1AsBytes(Value));
}

Variant TBinaryField::GetAsVariant() const {
    TBytes b;
    // Here null stays distinct from a value, unlike in GetAsString, where both a null and an empty
    // field give empty text.
    if (!ReadBytes(b)) return Null();
    return BytesVariant(b);
}

void TBinaryField::SetAsVariant(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value))
        Clear();
    else
        SetAsBytes(VariantBytes(Value));
}

void TBinaryField::FormatText(String& Text, Boolean DisplayText) const {
    // Display shows a fixed tag instead of raw bytes, while the edit text carries one character
    // per byte.
    Text = DisplayText ? String(u"(Bytes)") : GetAsString();
}

TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    SetDataType(ftBytes);
    FSize = 16;
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    SetDataType(ftVarBytes);
    FSize = 16;
}

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

void TBlobField::SetBlobType(TFieldType Value) {
    CheckInactive();
    // Only types held as TBytes are accepted, since ReadBytes and WriteBytes pass a TBytes behind
    // the untyped pointer.
    if (NativeKindOf(Value) != TNativeKind::Bytes) DatabaseError(SInvalidFieldKind);
    SetDataType(Value);
    SettingChanged();
}

// The text and variant accessors convert through these two hooks, so a memo class changes its
// encoding by overriding them alone. The plain blob maps one byte to one character.
String TBlobField::BytesToText(const TBytes& B) const { return BytesAsLatin1(B); }
TBytes TBlobField::TextToBytes(const String& S) const { return Latin1AsBytes(S); }

String TBlobField::GetAsString() const {
    TBytes b;
    ReadBytes(b);
    return BytesToText(b);
}

void TBlobField::SetAsString(const String& Value) {
    if (Value.empty())
        Clear();
    else
        WriteBytes(TextToBytes(Value));
    // Set after the write, so a write that raises leaves the flag as it was.
    FModified = true;
}

void TBlobField::Clear() {
    TField::Clear();
    FModified = true;
}

Integer TBlobField::GetBlobSize() const {
    TBytes b;
    ReadBytes(b);
    return static_cast<Integer>(b.size());
}

Variant TBlobField::GetAsVariant() const {
    TBytes b;
    if (!ReadBytes(b)) return Null();
    // Memo types hand out text decoded by BytesToText; other blobs hand out a byte array.
    if (GetDataType() == ftMemo || GetDataType() == ftWideMemo || GetDataType() == ftFmtMemo)
        return Variant(BytesToText(b));
    return BytesVariant(b);
}

void TBlobField::SetAsVariant(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value)) {
        Clear();
        return;
    }
    // An array is taken as raw bytes and anything else goes through its text, so the number 12 is
    // stored as the characters 1 and 2.
    if (VarIsArray(Value))
        SetAsBytes(VariantBytes(Value));
    else
        SetAsString(Value.AsString());
    FModified = true;
}

void TBlobField::LoadFromStream(TStream* Stream) {
    TBytes b;
    Byte chunk[4096];
    for (;;) {
        // A read may return fewer bytes than asked for, so only a count of zero or less ends the
        // loop. The content is gathered in full before it is stored, which leaves the field
        // untouched if the stream raises midway. An empty stream ends as null.
        Integer n = Stream->Read(chunk, sizeof(chunk));
        if (n <= 0) break;
        b.insert(b.end(), chunk, chunk + n);
    }
    SetAsBytes(b);
    FModified = true;
}

void TBlobField::SaveToStream(TStream* Stream) const {
    TBytes b;
    ReadBytes(b);
    // A null or empty blob writes nothing to the stream.
    if (!b.empty()) Stream->WriteBuffer(b.data(), static_cast<Int64>(b.size()));
}

void TBlobField::LoadFromFile(const String& FileName) {
    std::ifstream in(StringToUtf8(FileName), std::ios::binary);
    if (!in) throw EFOpenError(DbFormat(SFOpenError, {FileName, u""}));
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    TBytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetAsBytes(b);
    FModified = true;
}

void TBlobField::SaveToFile(const String& FileName) const {
    // An existing file is emptied on opening, so saving a null field leaves a file of zero bytes.
    std::ofstream out(StringToUtf8(FileName), std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError(DbFormat(SFCreateError, {FileName, u""}));
    TBytes b;
    ReadBytes(b);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void TBlobField::FormatText(String& Text, Boolean DisplayText) const {
    // Edit text is the real content, whereas display text is only a tag: a memo with a value shows
    // "(MEMO)" and a null one "(Memo)".
    if (!DisplayText) {
        Text = GetAsString();
        return;
    }
    const Char* name = u"Blob";
    switch (GetDataType()) {
    case ftMemo: case ftFmtMemo: name = u"Memo"; break;
    case ftWideMemo: name = u"WideMemo"; break;
    case ftGraphic: name = u"Graphic"; break;
    default: break;
    }
    // Upper case marks a value, mixed case an empty field.
    Text = u"(" + (GetIsNull() ? String(name) : UpperCase(name)) + u")";
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }

String TMemoField::BytesToText(const TBytes& B) const {
    // The length is passed explicitly, so a zero byte inside the memo does not end the text.
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(B.data()), B.size()));
}

TBytes TMemoField::TextToBytes(const String& S) const {
    std::string u = StringToUtf8(S);
    return TBytes(u.begin(), u.end());
}

TWideMemoField::TWideMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftWideMemo); }

String TWideMemoField::BytesToText(const TBytes& B) const {
    // Two bytes make one character, low byte first: 0x41 0x01 gives U+0141. An odd last byte is
    // dropped, so five bytes give two characters.
    String s(B.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<Char>(B[2 * i] | (B[2 * i + 1] << 8));
    return s;
}

TBytes TWideMemoField::TextToBytes(const String& S) const {
    TBytes b(S.size() * 2);
    for (size_t i = 0; i < S.size(); ++i) {
        // Writes the byte order that BytesToText reads; the two have to change together.
        b[2 * i] = static_cast<Byte>(S[i] & 0xFF);
        b[2 * i + 1] = static_cast<Byte>(S[i] >> 8);
    }
    return b;
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

// ---------------------------------------------------------------- nested datasets

TObjectField::TObjectField(TComponent* AOwner) : TField(AOwner) {}

TDataSetField::TDataSetField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftDataSet); }

TDataSetField::~TDataSetField() {
    if (FNestedDataSet) {
        TDataSet* n = FNestedDataSet;
        // The pointer is cleared before the nested dataset is closed and detached, so code that
        // calls back in the meantime no longer finds it here. Exceptions are swallowed because one
        // that leaves a destructor would end the program.
        FNestedDataSet = nullptr;
        try {
            n->Close();
            n->SetDataSetField(nullptr);
        } catch (...) {
        }
    }
}

String TDataSetField::GetAsString() const {
    TBytes b;
    ReadBytes(b);
    return BytesAsLatin1(b);
}

Variant TDataSetField::GetAsVariant() const {
    TBytes b;
    // A null field gives Null, while stored content comes out as a byte array.
    if (!ReadBytes(b)) return Null();
    return BytesVariant(b);
}

void TDataSetField::SetAsVariant(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value))
        Clear();
    else
        SetAsBytes(VariantBytes(Value));
}

void TDataSetField::FormatText(String& Text, Boolean /*DisplayText*/) const { Text = u"(DataSet)"; }

// ---------------------------------------------------------------- factory

TField* CreateFieldOfType(TFieldType T, TComponent* AOwner) {
    // Types with no case here, such as ftADT, give nullptr, which the caller has to test for. With
    // a null owner, the caller must delete the new field itself.
    switch (T) {
    case ftString: case ftFixedChar: {
        auto* f = new TStringField(AOwner);
        // One class serves both types, so the fixed-length variant is marked after construction.
        if (T == ftFixedChar) {
            f->SetDataTypeInternal(ftFixedChar);
            f->SetFixedChar(true);
        }
        return f;
    }
    case ftWideString: case ftFixedWideChar: {
        auto* f = new TWideStringField(AOwner);
        if (T == ftFixedWideChar) {
            f->SetDataTypeInternal(ftFixedWideChar);
            f->SetFixedChar(true);
        }
        return f;
    }
    case ftGuid: return new TGuidField(AOwner);
    case ftSmallint: return new TSmallintField(AOwner);
    case ftShortint: return new TShortintField(AOwner);
    case ftByte: return new TByteField(AOwner);
    case ftInteger: return new TIntegerField(AOwner);
    case ftWord: return new TWordField(AOwner);
    case ftLongWord: return new TLongWordField(AOwner);
    case ftAutoInc: return new TAutoIncField(AOwner);
    case ftLargeint: return new TLargeintField(AOwner);
    case ftBoolean: return new TBooleanField(AOwner);
    case ftFloat: return new TFloatField(AOwner);
    case ftCurrency: return new TCurrencyField(AOwner);
    case ftSingle: return new TSingleField(AOwner);
    case ftExtended: return new TExtendedField(AOwner);
    case ftBCD: return new TBCDField(AOwner);
    case ftFMTBcd: return new TFMTBCDField(AOwner);
    case ftDate: return new TDateField(AOwner);
    case ftTime: return new TTimeField(AOwner);
    case ftDateTime: return new TDateTimeField(AOwner);
    case ftTimeStamp: return new TSQLTimeStampField(AOwner);
    case ftBytes: return new TBytesField(AOwner);
    case ftVarBytes: return new TVarBytesField(AOwner);
    case ftBlob: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle: case ftOraBlob: {
        auto* f = new TBlobField(AOwner);
        f->SetDataTypeInternal(T);
        return f;
    }
    case ftMemo: case ftFmtMemo: case ftOraClob: {
        auto* f = new TMemoField(AOwner);
        // ftOraClob is stored as ftMemo, so that GetAsVariant and FormatText, which do not list
        // it, treat the field as a memo. ftFmtMemo keeps its own type.
        f->SetDataTypeInternal(T == ftOraClob ? ftMemo : T);
        return f;
    }
    case ftWideMemo: return new TWideMemoField(AOwner);
    case ftGraphic: return new TGraphicField(AOwner);
    case ftDataSet: return new TDataSetField(AOwner);
    default: return nullptr;
    }
}

TClass DefaultFieldClass(TFieldType T) {
    // The class is learned from a throwaway instance, created without an owner and deleted at
    // once. A type the factory does not know gives nullptr here as well.
    TField* f = CreateFieldOfType(T, nullptr);
    if (!f) return nullptr;
    TClass c = f->ClassType();
    delete f;
    return c;
}

} // namespace velmora
