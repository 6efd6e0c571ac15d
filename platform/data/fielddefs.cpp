/*
 * Keeps a dataset's field and index definitions as owned collections and builds TField objects
 * from the field ones. Adding a definition checks for a duplicate name, then goes through the
 * item's setters, which call Changed. CreateField later reads the stored type, size, precision and
 * attributes to configure a field and attach it to the owning dataset. Both collections carry an
 * FUpdated flag that Update() sets and the Update(Item) override clears. Name lookups scan in
 * index order, so the first match wins.
 */
#include "platform/data/fielddefs.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

// ---------------------------------------------------------------- TFieldDef

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

// Stores its arguments as given: unlike Add, it checks no name and fills in no default size. A
// FieldNo of 0 leaves GetFieldNo to answer from the item's index.
TFieldDef::TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, Integer Size, Boolean Required,
                     Integer FieldNo)
    : TCollectionItem(Owner), FName(Name), FDataType(DataType), FSize(Size), FFieldNo(FieldNo) {
    if (Required) FAttributes.Include(faRequired);
}

void TFieldDef::SetName(const String& Value) {
    // The check applies only inside a TFieldDefs. Finding this same item is allowed, so a name can
    // change in case alone, from code to Code.
    if (auto* defs = dynamic_cast<TFieldDefs*>(GetCollection())) {
        Integer i = defs->IndexOf(Value);
        if (i >= 0 && defs->GetItems(i) != this) DatabaseErrorFmt(SDuplicateFieldName, {Value});
    }
    FName = Value;
    Changed(false);
}

// A size of 0 means none was given: ftString turns 0 into 20 but keeps 50. ftGuid ignores the
// argument and gives 38.
Integer TFieldDef::SizeFor(TFieldType DataType, Integer Size) {
    switch (DataType) {
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar:
        return Size == 0 ? 20 : Size;
    case ftBytes: case ftVarBytes:
        return Size == 0 ? 16 : Size;
    case ftBCD:
        return Size == 0 ? 4 : Size;
    case ftGuid:
        return 38;
    default:
        return Size;
    }
}

void TFieldDef::SetDataType(TFieldType Value) {
    FDataType = Value;
    // The old size carries over unless it is 0, so going from ftGuid to ftString leaves 38, not
    // 20.
    FSize = SizeFor(Value, FSize);
    Changed(false);
}

void TFieldDef::SetSize(Integer Value) {
    if (Value < 0) DatabaseError(SInvalidFieldSize);
    FSize = Value;
    Changed(false);
}

void TFieldDef::SetRequired(Boolean Value) {
    if (Value)
        FAttributes.Include(faRequired);
    else
        FAttributes.Exclude(faRequired);
    Changed(false);
}

TClass TFieldDef::GetFieldClass() const { return DefaultFieldClass(FDataType); }

TField* TFieldDef::CreateField(TComponent* Owner) {
    TField* f = CreateFieldOfType(FDataType, Owner);
    if (!f) DatabaseErrorFmt(SUnknownFieldType, {FName});
    // The field is not handed out until each setter has succeeded; if one raises, the field is
    // deleted here and the exception passes on.
    try {
        f->SetFieldName(FName);
        switch (NativeKindOf(FDataType)) {
        case TNativeKind::Str: case TNativeKind::Bytes: case TNativeKind::Curr:
            if (FDataType != ftGuid) f->SetSize(FSize);
            break;
        default:
            break;
        }
        if (FDataType == ftFMTBcd) f->SetSize(FSize);
        if (FDataType == ftBCD) static_cast<TBCDField*>(f)->SetPrecision(FPrecision); // what ftBCD makes
        f->SetRequired(FAttributes.Contains(faRequired));
        // Read-only is only switched on here; without faReadonly the field keeps the state it was
        // created with.
        if (FAttributes.Contains(faReadonly)) f->SetReadOnly(true);
        // Attaching comes last, so the dataset receives a field whose name, size and attributes
        // are already set. If the collection's owner is no dataset, the field is returned
        // unattached.
        if (auto* defs = dynamic_cast<TFieldDefs*>(GetCollection()))
            if (TDataSet* ds = defs->GetDataSet()) f->SetDataSet(ds);
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

void TFieldDef::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TFieldDef*>(Source)) {
        FName = s->FName;
        FDataType = s->FDataType;
        FSize = s->FSize;
        FPrecision = s->FPrecision;
        FAttributes = s->FAttributes;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

// ---------------------------------------------------------------- TFieldDefs

TFieldDefs::TFieldDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TFieldDef::StaticClass()) {}

TDataSet* TFieldDefs::GetDataSet() const { return dynamic_cast<TDataSet*>(GetOwner()); }

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

TFieldDef* TFieldDefs::Add(const String& Name, TFieldType DataType, Integer Size, Boolean Required) {
    // Both checks run before the item exists, so a rejected name leaves the collection unchanged.
    if (Name.empty()) DatabaseError(SFieldNameMissing);
    if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {Name});
    TFieldDef* d = AddFieldDef();
    d->SetName(Name);
    // Size must precede type: SetDataType then turns a 0 into the type's default. In the other
    // order ftString would get 20 and SetSize would put back 0.
    d->SetSize(Size);
    d->SetDataType(DataType);
    d->SetRequired(Required);
    return d;
}

Integer TFieldDefs::IndexOf(const String& Name) const {
    for (Integer i = 0; i < GetCount(); ++i)
        if (SameText(GetItems(i)->GetName(), Name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const String& Name) const {
    Integer i = IndexOf(Name);
    if (i < 0) DatabaseErrorFmt(SFieldDefNotFound, {Name});
    return GetItems(i);
}

TFieldDef* TFieldDefs::GetItems(Integer Index) const { return static_cast<TFieldDef*>(TCollection::GetItems(Index)); }

void TFieldDefs::Update() {
    FUpdated = true;
}

void TFieldDefs::Update(TCollectionItem* /*Item*/) { FUpdated = false; }

// ---------------------------------------------------------------- TIndexDef

TIndexDef::TIndexDef(TCollection* Collection) : TCollectionItem(Collection) {}

TIndexDef::TIndexDef(TIndexDefs* Owner, const String& Name, const String& Fields, TIndexOptions Options)
    : TCollectionItem(Owner), FName(Name), FFields(Fields), FOptions(Options) {}

void TIndexDef::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TIndexDef*>(Source)) {
        FName = s->FName;
        FFields = s->FFields;
        FExpression = s->FExpression;
        FDescFields = s->FDescFields;
        FCaseInsFields = s->FCaseInsFields;
        FSource = s->FSource;
        FOptions = s->FOptions;
        FGroupingLevel = s->FGroupingLevel;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

// ---------------------------------------------------------------- TIndexDefs

TIndexDefs::TIndexDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TIndexDef::StaticClass()) {}

TDataSet* TIndexDefs::GetDataSet() const { return dynamic_cast<TDataSet*>(GetOwner()); }

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

TIndexDef* TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
    // An empty name passes here, unlike in TFieldDefs::Add, but a second one counts as a
    // duplicate.
    if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateIndexName, {Name});
    TIndexDef* d = AddIndexDef();
    d->SetName(Name);
    d->SetFields(Fields);
    d->SetOptions(Options);
    return d;
}

Integer TIndexDefs::IndexOf(const String& Name) const {
    for (Integer i = 0; i < GetCount(); ++i)
        if (SameText(GetItems(i)->GetName(), Name)) return i;
    return -1;
}

TIndexDef* TIndexDefs::Find(const String& Name) const {
    Integer i = IndexOf(Name);
    if (i < 0) DatabaseErrorFmt(SIndexNotFound, {Name});
    return GetItems(i);
}

TIndexDef* TIndexDefs::GetIndexForFields(const String& Fields, Boolean CaseInsensitive) const {
    auto qualifies = [&](TIndexDef* d) {
        // Expression indexes never qualify. Passing false for CaseInsensitive sets no case
        // requirement, so case-insensitive indexes are accepted too.
        if (d->GetOptions().Contains(ixExpression)) return false;
        return !CaseInsensitive || d->GetOptions().Contains(ixCaseInsensitive);
    };
    for (Integer i = 0; i < GetCount(); ++i) {
        TIndexDef* d = GetItems(i);
        if (qualifies(d) && AnsiCompareText(d->GetFields(), Fields) == 0) return d;
    }
    // Reached only when no exact match was found, so an index on exactly these fields wins over a
    // longer one placed earlier.
    for (Integer i = 0; i < GetCount(); ++i) {
        TIndexDef* d = GetItems(i);
        const String& f = d->GetFields();
        if (!qualifies(d) || f.size() < Fields.size()) continue;
        if (AnsiCompareText(f.substr(0, Fields.size()), Fields) != 0) continue;
        // The match must end at a field boundary: City finds City;Name but not CityCode, where the
        // next character is C.
        if (f.size() == Fields.size() || f[Fields.size()] == u';') return d;
    }
    return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const String& Fields) const {
    TIndexDef* d = GetIndexForFields(Fields, false);
    if (!d) d = GetIndexForFields(Fields, true);
    if (!d) DatabaseErrorFmt(SIndexNotFound, {Fields});
    return d;
}

TIndexDef* TIndexDefs::GetItems(Integer Index) const { return static_cast<TIndexDef*>(TCollection::GetItems(Index)); }

void TIndexDefs::Update() {
    FUpdated = true;
}

void TIndexDefs::Update(TCollectionItem* /*Item*/) { FUpdated = false; }

} // namespace velmora
