// Definitions a dataset keeps of its physical fields and of its indexes.
// Field definitions describe what the stored records hold; the dataset makes
// its default TField objects from them. Index definitions name the orders a
// dataset can present its records in.
#pragma once

#include "platform/classes/collection.h"
#include "platform/data/dbcommon.h"

namespace velmora {

class TDataSet;
class TField;
class TComponent;

class TFieldDefs;

class TFieldDef : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TFieldDef, TCollectionItem)
public:
    explicit TFieldDef(TCollection* Collection);
    TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, Integer Size, Boolean Required,
              Integer FieldNo);

    const String& GetName() const { return FName; }
    void SetName(const String& Value);
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    // The size a definition of this type ends with when given Size (the
    // platform's usual size where the type carries one and none is given).
    static Integer SizeFor(TFieldType DataType, Integer Size);
    // Characters for strings, bytes for byte fields, decimals for BCD.
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value) { FPrecision = Value; Changed(false); }
    Boolean GetRequired() const { return FAttributes.Contains(faRequired); }
    void SetRequired(Boolean Value);
    TFieldAttributes GetAttributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes Value) { FAttributes = Value; Changed(false); }
    // Position from 1, in definition order.
    Integer GetFieldNo() const { return FFieldNo > 0 ? FFieldNo : GetIndex() + 1; }
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    TClass GetFieldClass() const;
    // Makes the field this definition describes, owned by Owner and
    // attached to the collection's dataset.
    TField* CreateField(TComponent* Owner);
    String GetDisplayName() const override { return FName; }
    void Assign(TPersistent* Source) override;

private:
    String FName;
    TFieldType FDataType = ftUnknown;
    Integer FSize = 0;
    Integer FPrecision = 0;
    TFieldAttributes FAttributes;
    Integer FFieldNo = 0;
};

class TFieldDefs : public TOwnedCollection {
    VELMORA_CLASS(TFieldDefs, TOwnedCollection)
public:
    explicit TFieldDefs(TPersistent* AOwner);
    TDataSet* GetDataSet() const;
    TFieldDef* AddFieldDef();
    // Raises EDatabaseError for an empty or duplicate name.
    TFieldDef* Add(const String& Name, TFieldType DataType, Integer Size = 0, Boolean Required = false);
    // -1 when absent (names compare without regard to ASCII case).
    Integer IndexOf(const String& Name) const;
    TFieldDef* Find(const String& Name) const; // raises SFieldDefNotFound
    TFieldDef* GetItems(Integer Index) const;
    // Asks the dataset to refresh the definitions from its storage.
    void Update();
    Boolean GetUpdated() const { return FUpdated; }
    void SetUpdated(Boolean Value) { FUpdated = Value; }
    using TCollection::Add;

protected:
    void Update(TCollectionItem* Item) override;

private:
    Boolean FUpdated = false;
};

class TIndexDefs;

class TIndexDef : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TIndexDef, TCollectionItem)
public:
    explicit TIndexDef(TCollection* Collection);
    TIndexDef(TIndexDefs* Owner, const String& Name, const String& Fields, TIndexOptions Options);

    const String& GetName() const { return FName; }
    void SetName(const String& Value) { FName = Value; Changed(false); }
    // Field names separated by ";".
    const String& GetFields() const { return FFields; }
    void SetFields(const String& Value) { FFields = Value; Changed(false); }
    const String& GetExpression() const { return FExpression; }
    void SetExpression(const String& Value) { FExpression = Value; Changed(false); }
    TIndexOptions GetOptions() const { return FOptions; }
    void SetOptions(TIndexOptions Value) { FOptions = Value; Changed(false); }
    // Of Fields, the ones sorted descending and compared without case.
    const String& GetDescFields() const { return FDescFields; }
    void SetDescFields(const String& Value) { FDescFields = Value; Changed(false); }
    const String& GetCaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const String& Value) { FCaseInsFields = Value; Changed(false); }
    Integer GetGroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }
    const String& GetSource() const { return FSource; }
    void SetSource(const String& Value) { FSource = Value; }
    String GetDisplayName() const override { return FName; }
    void Assign(TPersistent* Source) override;

private:
    String FName;
    String FFields;
    String FExpression;
    String FDescFields;
    String FCaseInsFields;
    String FSource;
    TIndexOptions FOptions;
    Integer FGroupingLevel = 0;
};

class TIndexDefs : public TOwnedCollection {
    VELMORA_CLASS(TIndexDefs, TOwnedCollection)
public:
    explicit TIndexDefs(TPersistent* AOwner);
    TDataSet* GetDataSet() const;
    TIndexDef* AddIndexDef();
    TIndexDef* Add(const String& Name, const String& Fields, TIndexOptions Options);
    Integer IndexOf(const String& Name) const;
    TIndexDef* Find(const String& Name) const; // raises SIndexNotFound
    TIndexDef* FindIndexForFields(const String& Fields) const; // raises when none
    // The first definition on exactly these fields, or whose fields begin
    // with them, with the case rule asked; null when none.
    TIndexDef* GetIndexForFields(const String& Fields, Boolean CaseInsensitive) const;
    TIndexDef* GetItems(Integer Index) const;
    void Update();
    Boolean GetUpdated() const { return FUpdated; }
    void SetUpdated(Boolean Value) { FUpdated = Value; }
    using TCollection::Add;

protected:
    void Update(TCollectionItem* Item) override;

private:
    Boolean FUpdated = false;
};

} // namespace velmora
