// Parameters: named, typed values handed to a command (a query's ":name"
// placeholders, a stored procedure's arguments) or used as a holder of one
// field value. A TParam may live outside any TParams collection.
#pragma once

#include "platform/classes/collection.h"
#include "platform/data/dbcommon.h"
#include "platform/rtl/variant.h"

namespace velmora {

class TField;
class TParams;

VELMORA_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult);

class TParam : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TParam, TCollectionItem)
public:
    explicit TParam(TCollection* Collection = nullptr);
    TParam(TParams* AParams, TParamType AParamType);

    const String& GetName() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    TParamType GetParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value) { FPrecision = Value; }
    Integer GetNumericScale() const { return FNumericScale; }
    void SetNumericScale(Integer Value) { FNumericScale = Value; }
    // Set once a value was given.
    Boolean GetBound() const { return FBound; }
    void SetBound(Boolean Value) { FBound = Value; }

    Boolean GetIsNull() const { return VarIsNull(FValue) || VarIsEmpty(FValue); }
    Boolean IsNull() const { return GetIsNull(); }
    void Clear();
    const Variant& GetValue() const { return FValue; }
    // A value of a kind the parameter has no type for yet sets the type.
    void SetValue(const Variant& Value);
    String GetAsString() const;
    void SetAsString(const String& Value);
    Integer GetAsInteger() const;
    void SetAsInteger(Integer Value);
    Int64 GetAsLargeInt() const;
    void SetAsLargeInt(Int64 Value);
    Double GetAsFloat() const;
    void SetAsFloat(Double Value);
    Currency GetAsCurrency() const;
    void SetAsCurrency(Currency Value);
    Boolean GetAsBoolean() const;
    void SetAsBoolean(Boolean Value);
    TDateTime GetAsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    void SetAsDate(TDateTime Value);
    void SetAsTime(TDateTime Value);
    TBytes GetAsBytes() const;
    void SetAsBytes(const TBytes& Value);
    String GetText() const { return GetAsString(); }
    void SetText(const String& Value) { SetAsString(Value); }

    // Takes the field's name, type, size and value.
    void AssignField(TField* Field);
    // Takes the field's type and the value given.
    void AssignFieldValue(TField* Field, const Variant& Value);
    void Assign(TPersistent* Source) override;
    String GetDisplayName() const override { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }

private:
    // Binds Value; a parameter without a data type yet takes Type.
    void SetTypedValue(TFieldType Type, const Variant& Value);

    String FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    Integer FSize = 0;
    Integer FPrecision = 0;
    Integer FNumericScale = 0;
    Boolean FBound = false;
    Variant FValue;
};

class TParams : public TOwnedCollection {
    VELMORA_CLASS(TParams, TOwnedCollection)
public:
    explicit TParams(TPersistent* AOwner = nullptr);
    TParam* AddParam(TParam* Value);
    void RemoveParam(TParam* Value);
    TParam* CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType);
    // Raises EDatabaseError (SParameterNotFound) when absent.
    TParam* ParamByName(const String& Value) const;
    TParam* FindParam(const String& Value) const;
    TParam* GetItems(Integer Index) const;
    // Values of the parameters named "A;B" (one value, or an array).
    Variant GetParamValues(const String& ParamName) const;
    void SetParamValues(const String& ParamName, const Variant& Value);
    // Finds the ":name" placeholders outside quotes (a doubled "::" is a
    // literal colon); with DoCreate, makes a parameter for each new name.
    // Answers the text with each placeholder replaced by "?".
    String ParseSQL(const String& SQL, Boolean DoCreate);
    Boolean IsEqual(const TParams* Value) const;
};

} // namespace velmora
