// TField and its family: one column of a dataset. A field reads and writes
// the dataset's active record buffer through the dataset's field-data
// protocol, converts between its value and text, validates new values and
// tells the dataset's data links when it changes.
//
// Native values. Between a field and its dataset a value travels as a
// pointer to one C++ value whose type depends on the field type only:
//   integer types (ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint,
//   ftShortint, ftByte, ftLongWord)                      Int64
//   ftFloat, ftCurrency, ftSingle, ftFMTBcd, ftExtended  Double
//   ftBCD                                                Currency
//   ftBoolean                                            Boolean
//   ftDate, ftTime, ftDateTime, ftTimeStamp              TDateTime
//   string types (ftString, ftFixedChar, ftWideString,
//   ftFixedWideChar, ftGuid)                             String
//   bytes, blobs, memos, graphics, ftDataSet             TBytes
// A null value is answered by GetFieldData returning false and written by
// passing a null pointer. Memo fields hold their text as UTF-8 bytes, wide
// memo fields as UTF-16 (little-endian) bytes.
#pragma once

#include "platform/classes/component.h"
#include "platform/data/dbcommon.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/resstrings.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TDataSet;
class TField;
class TFields;
class TStream;
class TObjectField;

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, String& Text, Boolean DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const String& Text)>;

// Which C++ value carries a field type's data (see the table above).
enum class TNativeKind { None, Int, Float, Curr, Bool, DateTime, Str, Bytes };
TNativeKind NativeKindOf(TFieldType T);

class TField : public TComponent {
    VELMORA_CLASS_PUBLISHED(TField, TComponent)
public:
    explicit TField(TComponent* AOwner);
    ~TField() override;

    // ---- identity and layout
    TDataSet* GetDataSet() const { return FDataSet; }
    // Moves the field to another dataset's field list; raises when either
    // dataset is open.
    virtual void SetDataSet(TDataSet* Value);
    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    String GetFullName() const { return FFieldName; }
    TFieldType GetDataType() const { return FDataType; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    // Position of the field's definition, from 1; 0 for fields without one.
    Integer GetFieldNo() const { return FFieldNo; }
    Boolean GetCalculated() const { return FFieldKind == fkCalculated; }
    void SetCalculated(Boolean Value) { SetFieldKind(Value ? fkCalculated : fkData); }
    Boolean GetLookup() const { return FFieldKind == fkLookup; }
    void SetLookup(Boolean Value) { SetFieldKind(Value ? fkLookup : fkData); }

    // The label, or the field name when there is none (a label equal to the
    // name, or empty, is none: form files keep only a label of its own).
    const String& GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& Value);
    Boolean IsDisplayLabelStored() const { return !FDisplayLabel.empty(); }
    String GetDisplayName() const { return GetDisplayLabel(); }
    // Characters; the default follows the field's type and size.
    Integer GetDisplayWidth() const;
    void SetDisplayWidth(Integer Value);
    Boolean IsDisplayWidthStored() const { return FDisplayWidth > 0; }
    // Position among the dataset's fields; moving a field reorders the list
    // and tells the data links about the new layout.
    Integer GetIndex() const;
    void SetIndex(Integer Value);
    Boolean GetVisible() const { return FVisible; }
    void SetVisible(Boolean Value);
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);
    Boolean GetRequired() const { return FRequired; }
    void SetRequired(Boolean Value) { FRequired = Value; SettingChanged(); }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value);
    // Bytes the value takes in a record buffer of the native layout.
    virtual Integer GetDataSize() const;
    const String& GetEditMask() const { return FEditMask; }
    void SetEditMask(const String& Value);
    const String& GetOrigin() const { return FOrigin; }
    void SetOrigin(const String& Value) { FOrigin = Value; SettingChanged(); }
    TProviderFlags GetProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; SettingChanged(); }
    const String& GetDefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const String& Value) { FDefaultExpression = Value; SettingChanged(); }
    Boolean GetIsIndexField() const;
    // A modifiable field of a modifiable dataset in a writable state.
    virtual Boolean GetCanModify() const;
    virtual Boolean IsBlob() const { return false; }
    // The characters the field accepts while the user types.
    virtual Boolean IsValidChar(Char InputChar) const;

    // ---- lookup fields
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const String& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value);
    const String& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const String& Value);
    const String& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const String& Value);
    // Keeps the looked-up values per key until RefreshLookupList.
    Boolean GetLookupCache() const { return FLookupCache; }
    void SetLookupCache(Boolean Value);
    void RefreshLookupList();

    // ---- value
    Boolean GetIsNull() const;
    Boolean IsNull() const { return GetIsNull(); }
    virtual void Clear();
    virtual String GetAsString() const;
    virtual void SetAsString(const String& Value);
    virtual Integer GetAsInteger() const;
    virtual void SetAsInteger(Integer Value);
    virtual Int64 GetAsLargeInt() const;
    virtual void SetAsLargeInt(Int64 Value);
    virtual Double GetAsFloat() const;
    virtual void SetAsFloat(Double Value);
    virtual Single GetAsSingle() const { return static_cast<Single>(GetAsFloat()); }
    virtual void SetAsSingle(Single Value) { SetAsFloat(Value); }
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrency(Currency Value);
    virtual Boolean GetAsBoolean() const;
    virtual void SetAsBoolean(Boolean Value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value);
    virtual TBytes GetAsBytes() const;
    virtual void SetAsBytes(const TBytes& Value);
    // Null for a null field.
    virtual Variant GetAsVariant() const;
    virtual void SetAsVariant(const Variant& Value);
    Variant GetValue() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    // The record's value before the edit, and the stored value.
    Variant GetOldValue() const;
    Variant GetCurValue() const;
    Variant GetNewValue() const;
    void SetNewValue(const Variant& Value);

    // Text: the edit form (Text, EditText) and the display form
    // (DisplayText), through OnGetText when assigned; writing the edit form
    // goes through OnSetText when assigned.
    String GetText() const { return GetEditText(); }
    void SetText(const String& Value) { SetEditText(Value); }
    String GetDisplayText() const;
    String GetEditText() const;
    void SetEditText(const String& Value);

    // ---- native data (see the table at the top)
    Boolean GetData(void* Buffer) const;
    void SetData(const void* Buffer);

    // ---- blobs
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream) const;

    // Moves the focus to the control bound to this field (through the data
    // links of its dataset).
    void FocusControl();
    // Called with the value about to be written; fires OnValidate, which
    // may raise to refuse it. While it runs the field reads the new value.
    virtual void Validate(const void* Buffer);
    void Change() { if (OnChange) OnChange(this); }
    void Assign(TPersistent* Source) override;
    void AssignValue(const Variant& Value) { SetAsVariant(Value); }

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // The dataset sets these when it binds fields to definitions.
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    void SetDataTypeInternal(TFieldType Value) { FDataType = Value; }
    // Slot of a calculated or lookup field in the dataset's calculated row.
    Integer GetCalcSlot() const { return FCalcSlot; }
    void SetCalcSlot(Integer Value) { FCalcSlot = Value; }
    // The field of the parent record holding a nested dataset, or null.
    TObjectField* GetParentField() const { return nullptr; }
    // Lookup cache kept by the dataset while calculating.
    struct TLookupCacheEntry {
        Variant Key;
        Variant Value;
    };
    std::vector<TLookupCacheEntry>& LookupList() { return FLookupList; }

protected:
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // The field's text; DisplayText chooses the display form.
    virtual void FormatText(String& Text, Boolean DisplayText) const;
    virtual Integer GetDefaultWidth() const { return 10; }
    void PropertyChanged(Boolean LayoutAffected);
    // Marks the field as set by the program: it is then no longer the field
    // its definition makes, and a dataset does not keep it across opens.
    void SettingChanged() { FSettingsChanged = true; }
    [[noreturn]] void AccessError(const Char* TypeName) const;
    void CheckInactive() const;
    void CheckFieldName() const;
    // Native access helpers for descendants.
    Boolean ReadInt(Int64& Value) const;
    void WriteInt(Int64 Value);
    Boolean ReadFloat(Double& Value) const;
    void WriteFloat(Double Value);
    Boolean ReadStr(String& Value) const;
    void WriteStr(const String& Value);
    Boolean ReadBytes(TBytes& Value) const;
    void WriteBytes(const TBytes& Value);

    Integer FSize = 0;
    TAlignment FAlignment = taLeftJustify;
    Boolean FValidating = false;
    const void* FValidateBuffer = nullptr;

private:
    friend class TDataSet;
    friend class TFields;
    Variant StateValue(TDataSetState State) const;

    TDataSet* FDataSet = nullptr;
    String FFieldName;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    Integer FFieldNo = 0;
    String FDisplayLabel;
    Integer FDisplayWidth = 0;
    Boolean FVisible = true;
    Boolean FReadOnly = false;
    Boolean FRequired = false;
    String FEditMask;
    String FOrigin;
    String FDefaultExpression;
    TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
    TDataSet* FLookupDataSet = nullptr;
    String FKeyFields;
    String FLookupKeyFields;
    String FLookupResultField;
    Boolean FLookupCache = false;
    std::vector<TLookupCacheEntry> FLookupList;
    Integer FCalcSlot = -1;
    Boolean FSettingsChanged = false;
    // The closed dataset keeping this field for its next open, if any.
    TDataSet* FKeptBy = nullptr;
};

using TFieldClass = TClass;

// ---- text

class TStringField : public TField {
    VELMORA_CLASS_PUBLISHED(TStringField, TField)
public:
    explicit TStringField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override;
    Double GetAsFloat() const override;
    void SetAsFloat(Double Value) override;
    Boolean GetAsBoolean() const override;
    void SetAsBoolean(Boolean Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return (FSize + 1) * 2; }
    Boolean GetFixedChar() const { return FFixedChar; }
    void SetFixedChar(Boolean Value) { FFixedChar = Value; SettingChanged(); }
    // Trailing blanks of fixed-width values are dropped when read.
    Boolean GetTransliterate() const { return FTransliterate; }
    void SetTransliterate(Boolean Value) { FTransliterate = Value; SettingChanged(); }

protected:
    Integer GetDefaultWidth() const override { return FSize; }
    void FormatText(String& Text, Boolean DisplayText) const override;

private:
    Boolean FFixedChar = false;
    Boolean FTransliterate = true;
};

class TWideStringField : public TStringField {
    VELMORA_CLASS(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* AOwner);
};

class TGuidField : public TStringField {
    VELMORA_CLASS(TGuidField, TStringField)
public:
    explicit TGuidField(TComponent* AOwner);
};

// ---- numbers

class TNumericField : public TField {
    VELMORA_CLASS_PUBLISHED(TNumericField, TField)
public:
    explicit TNumericField(TComponent* AOwner);
    // FormatFloat patterns (FormatDateTime's for dates) for the two forms.
    const String& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& GetEditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value);
    Boolean IsValidChar(Char InputChar) const override;

private:
    String FDisplayFormat;
    String FEditFormat;
};

// Integer fields keep their value range; a value outside it raises.
class TIntegerField : public TNumericField {
    VELMORA_CLASS_PUBLISHED(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override;
    Double GetAsFloat() const override;
    void SetAsFloat(Double Value) override;
    Currency GetAsCurrency() const override { return Currency::FromScaled(GetAsLargeInt() * 10000); }
    void SetAsCurrency(Currency Value) override { SetAsFloat(Value.Value / 10000.0); }
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return 4; }
    Int64 GetMinValue() const { return FMinValue; }
    void SetMinValue(Int64 Value) { FMinValue = Value; SettingChanged(); }
    Int64 GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Int64 Value) { FMaxValue = Value; SettingChanged(); }

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
    void SetRange(Int64 Lo, Int64 Hi) { FMinValue = FLo = Lo; FMaxValue = FHi = Hi; SettingChanged(); }
    void CheckRange(Int64 Value) const;

private:
    Int64 FMinValue = 0;
    Int64 FMaxValue = 0;
    Int64 FLo = -2147483648LL;
    Int64 FHi = 2147483647LL;
};

class TSmallintField : public TIntegerField {
    VELMORA_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* AOwner);
    Integer GetDataSize() const override { return 2; }
};

class TShortintField : public TIntegerField {
    VELMORA_CLASS(TShortintField, TIntegerField)
public:
    explicit TShortintField(TComponent* AOwner);
    Integer GetDataSize() const override { return 1; }
};

class TByteField : public TIntegerField {
    VELMORA_CLASS(TByteField, TIntegerField)
public:
    explicit TByteField(TComponent* AOwner);
    Integer GetDataSize() const override { return 1; }
};

class TWordField : public TIntegerField {
    VELMORA_CLASS(TWordField, TIntegerField)
public:
    explicit TWordField(TComponent* AOwner);
    Integer GetDataSize() const override { return 2; }
};

class TLongWordField : public TIntegerField {
    VELMORA_CLASS(TLongWordField, TIntegerField)
public:
    explicit TLongWordField(TComponent* AOwner);
};

class TAutoIncField : public TIntegerField {
    VELMORA_CLASS(TAutoIncField, TIntegerField)
public:
    explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TIntegerField {
    VELMORA_CLASS(TLargeintField, TIntegerField)
public:
    explicit TLargeintField(TComponent* AOwner);
    Integer GetDataSize() const override { return 8; }
    Variant GetAsVariant() const override;
};

class TFloatField : public TNumericField {
    VELMORA_CLASS_PUBLISHED(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsFloat(Value); }
    Int64 GetAsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override { SetAsFloat(static_cast<Double>(Value)); }
    Double GetAsFloat() const override;
    void SetAsFloat(Double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return 8; }
    // Shows the value in the locale's currency form when set.
    Boolean GetCurrency() const { return FCurrency; }
    void SetCurrency(Boolean Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    Double GetMinValue() const { return FMinValue; }
    void SetMinValue(Double Value) { FMinValue = Value; SettingChanged(); }
    Double GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Double Value) { FMaxValue = Value; SettingChanged(); }

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
    Boolean FCurrency = false;
    Integer FPrecision = 15;

private:
    Double FMinValue = 0;
    Double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
    VELMORA_CLASS(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* AOwner);
};

class TSingleField : public TFloatField {
    VELMORA_CLASS(TSingleField, TFloatField)
public:
    explicit TSingleField(TComponent* AOwner);
    Integer GetDataSize() const override { return 4; }
    Variant GetAsVariant() const override;
    void SetAsFloat(Double Value) override;
};

class TExtendedField : public TFloatField {
    VELMORA_CLASS(TExtendedField, TFloatField)
public:
    explicit TExtendedField(TComponent* AOwner);
};

// Fixed-point values with up to four decimals, kept as Currency.
class TBCDField : public TNumericField {
    VELMORA_CLASS_PUBLISHED(TBCDField, TNumericField)
public:
    explicit TBCDField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override;
    Double GetAsFloat() const override;
    void SetAsFloat(Double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return 8; }
    Boolean GetCurrency() const { return FCurrency; }
    void SetCurrency(Boolean Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value) { FPrecision = Value; SettingChanged(); }

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;

private:
    Boolean FCurrency = false;
    Integer FPrecision = 0;
};

// Decimal values of larger precision; this platform keeps them as Double.
class TFMTBCDField : public TFloatField {
    VELMORA_CLASS(TFMTBCDField, TFloatField)
public:
    explicit TFMTBCDField(TComponent* AOwner);
};

class TBooleanField : public TField {
    VELMORA_CLASS_PUBLISHED(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Boolean GetAsBoolean() const override;
    void SetAsBoolean(Boolean Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsBoolean(Value != 0); }
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return 2; }
    // "TrueText;FalseText"; an empty part shows nothing for that value.
    const String& GetDisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const String& Value);

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
    Integer GetDefaultWidth() const override;

private:
    String FDisplayValues;
    String FTextTrue = STextTrue;
    String FTextFalse = STextFalse;
};

// ---- dates and times

class TDateTimeField : public TField {
    VELMORA_CLASS_PUBLISHED(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    Double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloat(Double Value) override { SetAsDateTime(Value); }
    Variant GetAsVariant() const override;
    Integer GetDataSize() const override { return 8; }
    const String& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    Boolean IsValidChar(Char InputChar) const override;

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
    Integer GetDefaultWidth() const override { return 18; }
    // The format used when DisplayFormat is empty ("c" here).
    virtual String DefaultFormat() const;
    virtual TDateTime ParseText(const String& Value) const;

private:
    String FDisplayFormat;
};

class TDateField : public TDateTimeField {
    VELMORA_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* AOwner);
    Integer GetDataSize() const override { return 4; }

protected:
    Integer GetDefaultWidth() const override { return 10; }
    String DefaultFormat() const override;
    TDateTime ParseText(const String& Value) const override;
};

class TTimeField : public TDateTimeField {
    VELMORA_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* AOwner);
    Integer GetDataSize() const override { return 4; }

protected:
    Integer GetDefaultWidth() const override { return 10; }
    String DefaultFormat() const override;
    TDateTime ParseText(const String& Value) const override;
};

// Time stamps; this platform keeps them as TDateTime values.
class TSQLTimeStampField : public TDateTimeField {
    VELMORA_CLASS(TSQLTimeStampField, TDateTimeField)
public:
    explicit TSQLTimeStampField(TComponent* AOwner);
    Integer GetDataSize() const override { return 16; }
};

// ---- bytes and blobs

class TBinaryField : public TField {
    VELMORA_CLASS(TBinaryField, TField)
public:
    explicit TBinaryField(TComponent* AOwner);
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Variant GetAsVariant() const override;
    void SetAsVariant(const Variant& Value) override;

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
};

class TBytesField : public TBinaryField {
    VELMORA_CLASS(TBytesField, TBinaryField)
public:
    explicit TBytesField(TComponent* AOwner);
    Integer GetDataSize() const override { return FSize; }
};

class TVarBytesField : public TBinaryField {
    VELMORA_CLASS(TVarBytesField, TBinaryField)
public:
    explicit TVarBytesField(TComponent* AOwner);
    Integer GetDataSize() const override { return FSize + 2; }
};

enum TBlobType : Byte { btBlob = ftBlob, btMemo = ftMemo, btGraphic = ftGraphic, btFmtMemo = ftFmtMemo, btWideMemo = ftWideMemo };

class TBlobField : public TField {
    VELMORA_CLASS_PUBLISHED(TBlobField, TField)
public:
    explicit TBlobField(TComponent* AOwner);
    Boolean IsBlob() const override { return true; }
    String GetAsString() const override;
    void SetAsString(const String& Value) override;
    Variant GetAsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    Integer GetDataSize() const override { return 0; }
    // Bytes of the value.
    Integer GetBlobSize() const;
    TFieldType GetBlobType() const { return GetDataType(); }
    void SetBlobType(TFieldType Value);
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) const override;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName) const;
    // Whether the value was written since the record was read.
    Boolean GetModified() const { return FModified; }
    void SetModified(Boolean Value) { FModified = Value; }
    void Clear() override;

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;
    // Text <-> bytes of the field's encoding (raw bytes for plain blobs).
    virtual String BytesToText(const TBytes& B) const;
    virtual TBytes TextToBytes(const String& S) const;

private:
    friend class TDataSet;
    Boolean FModified = false;
};

class TMemoField : public TBlobField {
    VELMORA_CLASS(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* AOwner);

protected:
    String BytesToText(const TBytes& B) const override;
    TBytes TextToBytes(const String& S) const override;
};

class TWideMemoField : public TBlobField {
    VELMORA_CLASS(TWideMemoField, TBlobField)
public:
    explicit TWideMemoField(TComponent* AOwner);

protected:
    String BytesToText(const TBytes& B) const override;
    TBytes TextToBytes(const String& S) const override;
};

class TGraphicField : public TBlobField {
    VELMORA_CLASS(TGraphicField, TBlobField)
public:
    explicit TGraphicField(TComponent* AOwner);
};

// ---- nested datasets

class TObjectField : public TField {
    VELMORA_CLASS(TObjectField, TField)
public:
    explicit TObjectField(TComponent* AOwner);
};

// A field whose value is a whole dataset of detail records. Its nested
// dataset (a client dataset whose DataSetField names this field) reads and
// writes that value as a data packet.
class TDataSetField : public TObjectField {
    VELMORA_CLASS(TDataSetField, TObjectField)
public:
    explicit TDataSetField(TComponent* AOwner);
    ~TDataSetField() override;
    TDataSet* GetNestedDataSet() const { return FNestedDataSet; }
    Boolean IsBlob() const override { return true; }
    String GetAsString() const override;
    Variant GetAsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    Integer GetDataSize() const override { return 0; }
    // Called by the nested dataset when it attaches to or leaves this field.
    void SetNestedDataSet(TDataSet* Value) { FNestedDataSet = Value; }

protected:
    void FormatText(String& Text, Boolean DisplayText) const override;

private:
    TDataSet* FNestedDataSet = nullptr;
};

// The class of field the dataset creates for a field type.
TClass DefaultFieldClass(TFieldType T);
TField* CreateFieldOfType(TFieldType T, TComponent* AOwner);

} // namespace velmora
