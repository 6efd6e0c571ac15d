// The dataset's fields: lookups by name, calculated and lookup fields,
// filters, searching and blob streams.
#include "platform/data/dataset.h"

#include "platform/data/datalink.h"
#include "platform/data/filterexpr.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>

namespace velmora {

// ---- fields

void TDataSet::SetFieldDefs(TFieldDefs* Value) { FFieldDefs->Assign(Value); }

// Fields come back in the order of the names, which is what pairs them with the elements of a key
// or value array.
std::vector<TField*> TDataSet::GetFieldList(const String& FieldNames) const {
    std::vector<TField*> r;
    for (const String& n : SplitFieldNames(FieldNames)) r.push_back(FieldByName(n));
    return r;
}

// One name gives the plain value; several give a Variant array indexed from 0 in the order of the
// names.
Variant TDataSet::GetFieldValues(const String& FieldNames) const {
    std::vector<TField*> list = GetFieldList(FieldNames);
    if (list.size() == 1) return list[0]->GetAsVariant();
    Variant r = VarArrayCreate({0, static_cast<Integer>(list.size()) - 1}, varVariant);
    for (size_t i = 0; i < list.size(); ++i) r.PutElement({static_cast<Integer>(i)}, list[i]->GetAsVariant());
    return r;
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
    std::vector<TField*> list = GetFieldList(FieldNames);
    // A single field also accepts an array, in which case element 0 is used. Several fields need
    // an array with an element for each of them.
    if (list.size() == 1 && !VarIsArray(Value)) {
        list[0]->SetAsVariant(Value);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetAsVariant(Value.GetElement({static_cast<Integer>(i)}));
}

void TDataSet::CreateFields() {
    for (Integer i = 0; i < FFieldDefs->GetCount(); ++i) {
        TFieldDef* d = FFieldDefs->GetItems(i);
        if (d->GetDataType() == ftUnknown) continue;
        TField* f = d->CreateField(this);
        f->FSettingsChanged = false; // what the definition set is not the program's
    }
}

void TDataSet::DestroyFields() { FFields->Clear(); }

// Tells whether the fields are just what CreateFields made, so that they can be set aside and used
// again. A field with another owner, changed settings, an event handler, a name, a tag or someone
// waiting for its notification rules this out for the whole list.
Boolean TDataSet::CanKeepDefaultFields() const {
    if (FComponentState.Contains(csDestroying) || FComponentState.Contains(csDesigning)) return false;
    for (const TField* f : *FFields) {
        if (f->GetOwner() != this || f->GetFieldKind() != fkData || f->FSettingsChanged) return false;
        if (f->OnChange || f->OnValidate || f->OnGetText || f->OnSetText) return false;
        if (!f->GetName().empty() || f->GetTag() != 0 || f->HasFreeNotifications()) return false;
    }
    return true;
}

// Sets the fields aside without destroying them. Each loses its dataset and is marked with
// FKeptBy, and from then on FKeptFields holds them until TakeKeptFields or FreeKeptFields empties
// it.
void TDataSet::KeepDefaultFields() {
    FreeKeptFields();
    for (TField* f : *FFields) {
        f->FDataSet = nullptr;
        f->FKeptBy = this;
        FKeptFields.push_back(f);
    }
    // The list is emptied directly because the field objects must live on in FKeptFields.
    FFields->FList.clear();
}

namespace {

// Whether Field is what Def->CreateField makes (sizes as CreateField sets
// them); the field is known to carry no settings of its own.
Boolean MadeFrom(const TField* Field, const TFieldDef* Def) {
    const TFieldType type = Def->GetDataType();
    if (Field->GetFieldName() != Def->GetName() || Field->GetDataType() != type) return false;
    const TNativeKind kind = NativeKindOf(type);
    // Size is compared only for the kinds that take one from the definition; a differing size on,
    // say, an integer definition does not prevent reuse.
    const Boolean sized = ((kind == TNativeKind::Str || kind == TNativeKind::Bytes || kind == TNativeKind::Curr) &&
                           type != ftGuid) ||
                          type == ftFMTBcd;
    if (sized && Field->GetSize() != Def->GetSize()) return false;
    if (type == ftBCD)
        if (auto* bcd = dynamic_cast<const TBCDField*>(Field); !bcd || bcd->GetPrecision() != Def->GetPrecision())
            return false;
    return Field->GetRequired() == Def->GetAttributes().Contains(faRequired) &&
           Field->GetReadOnly() == Def->GetAttributes().Contains(faReadonly);
}

} // namespace

// Puts the kept fields back if they match the current definitions one for one and in the same
// order. It is all or nothing: with a mismatch, a missing or surplus field, or fields already in
// the list, the kept ones are freed and false is returned.
Boolean TDataSet::TakeKeptFields() {
    if (FKeptFields.empty()) return false;
    Boolean same = GetFieldCount() == 0;
    size_t k = 0;
    for (Integer i = 0; same && i < FFieldDefs->GetCount(); ++i) {
        const TFieldDef* d = FFieldDefs->GetItems(i);
        // CreateFields makes no field for such a definition, so it must not use up a kept field
        // here either.
        if (d->GetDataType() == ftUnknown) continue;
        same = k < FKeptFields.size() && MadeFrom(FKeptFields[k], d);
        ++k;
    }
    // The second test catches kept fields left over. With 3 kept and definitions for 2, every
    // comparison succeeds but k ends at 2.
    if (!same || k != FKeptFields.size()) {
        FreeKeptFields();
        return false;
    }
    std::vector<TField*> kept;
    kept.swap(FKeptFields);
    // Each field joins the list as a new one would, with its notification.
    for (TField* f : kept) {
        f->FKeptBy = nullptr;
        f->FDataSet = this;
        FFields->Add(f);
        DataEvent(deFieldListChange, 0);
    }
    return true;
}

void TDataSet::FreeKeptFields() {
    std::vector<TField*> kept;
    // The member list is emptied before the deletes, so a ForgetKeptField call made meanwhile
    // finds nothing to erase and cannot disturb the loop.
    kept.swap(FKeptFields);
    for (TField* f : kept) {
        f->FKeptBy = nullptr;
        delete f;
    }
}

void TDataSet::ForgetKeptField(TField* Field) {
    auto it = std::find(FKeptFields.begin(), FKeptFields.end(), Field);
    if (it != FKeptFields.end()) FKeptFields.erase(it);
}

// Builds definitions from the data fields, but only when there are none, so existing definitions
// are never overwritten.
void TDataSet::InitFieldDefsFromFields() {
    if (FFieldDefs->GetCount() > 0) return;
    for (TField* f : *FFields) {
        if (f->GetFieldKind() != fkData) continue;
        TFieldDef* d = FFieldDefs->AddFieldDef();
        d->SetName(f->GetFieldName());
        d->SetDataType(f->GetDataType());
        d->SetSize(f->GetSize());
        d->SetRequired(f->GetRequired());
        if (auto* bcd = dynamic_cast<TBCDField*>(f)) d->SetPrecision(bcd->GetPrecision());
    }
}

// Ties each field to its source of values. Data fields get the field number of the definition with
// their name; the others get a slot in the calculated row, counted from 0 in list order. Unbinding
// resets both. A field that does not fit raises midway, leaving the earlier ones bound.
void TDataSet::BindFields(Boolean Binding) {
    FCalcFieldCount = 0;
    FHasLookupFields = false;
    for (TField* f : *FFields) {
        if (!Binding) {
            f->SetFieldNo(0);
            f->SetCalcSlot(-1);
            continue;
        }
        if (f->GetFieldKind() == fkData) {
            Integer i = FFieldDefs->IndexOf(f->GetFieldName());
            if (i < 0) DatabaseErrorFmt(SFieldNotFound, {f->GetFieldName()});
            TFieldDef* d = FFieldDefs->GetItems(i);
            // Native kinds are compared rather than exact types, because the kind decides what a
            // value buffer points to. Different types sharing a kind are accepted.
            if (NativeKindOf(d->GetDataType()) != NativeKindOf(f->GetDataType()))
                DatabaseErrorFmt(SFieldTypeMismatch,
                                 {f->GetDisplayName(), FieldTypeName(f->GetDataType()), FieldTypeName(d->GetDataType())});
            f->SetFieldNo(d->GetFieldNo());
        } else {
            f->SetFieldNo(0);
            f->SetCalcSlot(FCalcFieldCount++);
            if (f->GetFieldKind() == fkLookup) {
                FHasLookupFields = true;
                if (!f->GetLookupDataSet() || f->GetKeyFields().empty() || f->GetLookupKeyFields().empty() ||
                    f->GetLookupResultField().empty())
                    DatabaseErrorFmt(SLookupInfoError, {f->GetDisplayName()});
            }
            // Cached lookup results are dropped at each binding, so they do not outlive the data
            // they were read from.
            f->LookupList().clear();
        }
    }
    // The filter has a calculated row of its own, so testing a record does not overwrite the
    // values shown in the window.
    FFilterCalcRow.assign(FCalcFieldCount, Variant());
}

// Returns false for a null value. Buffer may be null, and then only the question whether there is
// a value is answered. Otherwise it must point to the type belonging to the field's native kind,
// for example an Int64 for every integer type.
Boolean TDataSet::ReadFieldData(const TField* Field, void* Buffer) const {
    if (Field->GetFieldKind() == fkData) return GetFieldData(Field, Buffer);
    std::vector<Variant>* row = ActiveCalcRow();
    Integer slot = Field->GetCalcSlot();
    if (!row || slot < 0 || slot >= static_cast<Integer>(row->size())) return false;
    const Variant& v = (*row)[slot];
    if (VarIsNull(v) || VarIsEmpty(v)) return false;
    if (!Buffer) return true;
    switch (NativeKindOf(Field->GetDataType())) {
    case TNativeKind::Int: *static_cast<Int64*>(Buffer) = v.AsInt64(); break;
    case TNativeKind::Float: *static_cast<Double*>(Buffer) = v.AsDouble(); break;
    case TNativeKind::Curr: *static_cast<Currency*>(Buffer) = v.AsCurrency(); break;
    case TNativeKind::Bool: *static_cast<Boolean*>(Buffer) = v.AsBoolean(); break;
    case TNativeKind::DateTime: *static_cast<TDateTime*>(Buffer) = v.AsDateTime(); break;
    case TNativeKind::Str: *static_cast<String*>(Buffer) = v.AsString(); break;
    case TNativeKind::Bytes: {
        String s = v.AsString();
        auto* b = static_cast<TBytes*>(Buffer);
        b->clear();
        // The row keeps bytes as a string with one character per byte; WriteFieldData packs them
        // the same way.
        for (Char c : s) b->push_back(static_cast<Byte>(c));
        break;
    }
    case TNativeKind::None: return false;
    }
    return true;
}

// Checks the state, validates, then stores. Calculated and lookup values go into the active
// calculated row, data values to SetFieldData. A null Buffer stores Null.
void TDataSet::WriteFieldData(TField* Field, const void* Buffer) {
    Boolean calcField = Field->GetFieldKind() != fkData;
    if (calcField) {
        // Calculated fields may also be written while they are being calculated or while a filter
        // runs, when the record itself is not being edited.
        if (FState != dsCalcFields && FState != dsFilter && !IsEditState(FState) && FState != dsSetKey)
            DatabaseError(SNotEditing);
    } else {
        if (!IsEditState(FState) && FState != dsSetKey && FState != dsNewValue) DatabaseError(SNotEditing);
        if (Field->GetReadOnly() && FState != dsSetKey) DatabaseErrorFmt(SFieldReadOnly, {Field->GetDisplayName()});
    }
    // Values produced by a calculation and search keys are not user input for the record, so they
    // skip validation.
    if (FState != dsCalcFields && FState != dsSetKey) Field->Validate(Buffer);
    if (calcField) {
        std::vector<Variant>* row = ActiveCalcRow();
        Integer slot = Field->GetCalcSlot();
        if (!row || slot < 0 || slot >= static_cast<Integer>(row->size())) return;
        Variant v;
        if (!Buffer) {
            v = Null();
        } else {
            switch (NativeKindOf(Field->GetDataType())) {
            case TNativeKind::Int: v = *static_cast<const Int64*>(Buffer); break;
            case TNativeKind::Float: v = *static_cast<const Double*>(Buffer); break;
            case TNativeKind::Curr: v = *static_cast<const Currency*>(Buffer); break;
            case TNativeKind::Bool: v = *static_cast<const Boolean*>(Buffer); break;
            case TNativeKind::DateTime: v = VarFromDateTime(*static_cast<const TDateTime*>(Buffer)); break;
            case TNativeKind::Str: v = *static_cast<const String*>(Buffer); break;
            case TNativeKind::Bytes: {
                const auto* b = static_cast<const TBytes*>(Buffer);
                String s;
                for (Byte c : *b) s.push_back(c);
                v = s;
                break;
            }
            case TNativeKind::None: return;
            }
        }
        (*row)[slot] = v;
        // No event is sent during calculation. DataEvent reacts to a field change by
        // recalculating, and the calculation would otherwise set off work for its own writes.
        if (FState != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
        return;
    }
    SetFieldData(Field, Buffer);
}

// ---- calculated and lookup fields

void TDataSet::ClearCalcFields(std::vector<Variant>& Row) const {
    if (FCalcFieldCount == 0) {
        Row.clear();
        return;
    }
    Row.assign(FCalcFieldCount, Variant());
}

// Recalculates one window slot. For the time of the calculation the state is dsCalcFields and the
// temporary buffer and row point at that slot; both exits restore the old state, as later reads
// depend on it.
void TDataSet::GetCalcFields(Integer Index) {
    if (FCalcFieldCount == 0 || Index < 0 || Index >= static_cast<Integer>(FSlots.size())) return;
    TDataSetState old = SetTempState(dsCalcFields);
    FTempBuffer = FSlots[Index].Buffer;
    FTempCalcRow = &FSlots[Index].Calc;
    try {
        CalculateFields();
    } catch (...) {
        RestoreState(old);
        throw;
    }
    RestoreState(old);
}

void TDataSet::CalculateFields() {
    // The row is emptied first, so a field the handler leaves unset reads as null instead of
    // keeping an earlier record's value.
    ClearCalcFields(*FTempCalcRow);
    if (FHasLookupFields)
        for (TField* f : *FFields)
            if (f->GetFieldKind() == fkLookup) CalculateLookupField(f);
    // The handler runs after the lookups, so it can use their results.
    DoOnCalcFields();
}

// Finds the value through the lookup dataset's own Lookup. If that dataset is closed or a single
// key is null, the field stays empty.
void TDataSet::CalculateLookupField(TField* Field) {
    TDataSet* lds = Field->GetLookupDataSet();
    if (!lds || !lds->GetActive()) return;
    std::vector<TField*> keys = GetFieldList(Field->GetKeyFields());
    Variant key;
    if (keys.size() == 1) {
        key = keys[0]->GetAsVariant();
    } else {
        key = VarArrayCreate({0, static_cast<Integer>(keys.size()) - 1}, varVariant);
        for (size_t i = 0; i < keys.size(); ++i) key.PutElement({static_cast<Integer>(i)}, keys[i]->GetAsVariant());
    }
    if (VarIsNull(key)) return;
    Variant value;
    Boolean cached = false;
    if (Field->GetLookupCache()) {
        // The cache is searched from the front, so its cost grows with the number of distinct
        // keys. Keys without a match are cached too, with Null as their value.
        for (auto& e : Field->LookupList())
            if (VarSameValue(e.Key, key)) {
                value = e.Value;
                cached = true;
                break;
            }
    }
    if (!cached) {
        value = lds->Lookup(Field->GetLookupKeyFields(), key, Field->GetLookupResultField());
        if (Field->GetLookupCache()) Field->LookupList().push_back({key, value});
    }
    (*FTempCalcRow)[Field->GetCalcSlot()] = value;
}

// ---- filters

Boolean TDataSet::HasFilter() const { return FFiltered && (FFilterExpr || OnFilterRecord); }

// Parses the filter text into an expression bound to this dataset. The old expression goes first,
// and the new one is stored only after Bind succeeds, so an error leaves no expression at all.
void TDataSet::ApplyFilterText() {
    FFilterExpr.reset();
    if (!FFiltered || FFilterText.empty()) return;
    auto expr = std::make_unique<TFilterExpression>(FFilterText);
    expr->Bind(this);
    FFilterExpr = std::move(expr);
}

// Runs Body with field reads directed at Buffer instead of the active record. Filters, searches
// and Lookup all read foreign records this way, and the previous state returns even if Body
// raises.
template <class TBody> void TDataSet::InFilterRecord(TRecordBuffer Buffer, TBody&& Body) {
    TDataSetState old = SetTempState(dsFilter);
    FTempBuffer = Buffer;
    FTempCalcRow = &FFilterCalcRow;
    try {
        if (FCalcFieldCount > 0) {
            // Calculated fields are filled before Body, since a filter or key may name them. The
            // state changes for that step because it governs which writes are allowed and whether
            // they are validated.
            FState = dsCalcFields;
            CalculateFields();
            FState = dsFilter;
        }
        Body();
    } catch (...) {
        RestoreState(old);
        throw;
    }
    RestoreState(old);
}

Boolean TDataSet::FilterAccepts(TRecordBuffer Buffer) {
    if (!HasFilter()) return true;
    Boolean accept = true;
    InFilterRecord(Buffer, [&] {
        // Both conditions must hold: the handler is asked only about records the expression
        // accepted, and it starts with accept set to true.
        if (FFilterExpr) accept = FFilterExpr->Evaluate(FFilterOptions);
        if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    });
    return accept;
}

void TDataSet::SetFilter(const String& Value) {
    if (Value == FFilterText) return;
    String old = FFilterText;
    FFilterText = Value;
    // On a closed or unfiltered dataset the text is merely stored, so a faulty expression shows up
    // only once it is applied.
    if (GetActive() && FFiltered) {
        try {
            ApplyFilterText();
        } catch (...) {
            FFilterText = old;
            // The failed attempt has already discarded the former expression, so it is rebuilt
            // from the old text.
            ApplyFilterText();
            throw;
        }
        FilterChanged();
    }
}

void TDataSet::SetFiltered(Boolean Value) {
    if (Value == FFiltered) return;
    FFiltered = Value;
    if (GetActive()) {
        try {
            ApplyFilterText();
        } catch (...) {
            // Only switching on parses text and can fail here, so going back means being
            // unfiltered.
            FFiltered = false;
            FFilterExpr.reset();
            throw;
        }
        FilterChanged();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (Value == FFilterOptions) return;
    FFilterOptions = Value;
    if (GetActive() && FFiltered) FilterChanged();
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    OnFilterRecord = Value;
    if (GetActive() && FFiltered) FilterChanged();
}

// The active record may no longer pass the filter, so pending edits are settled and the dataset
// starts again from its first record.
void TDataSet::FilterChanged() {
    CheckBrowseMode();
    First();
}

// ---- searching

Boolean TDataSet::ValueMatches(TField* Field, const Variant& Value, const Variant& Key, TLocateOptions Options) {
    Boolean keyNull = VarIsNull(Key) || VarIsEmpty(Key);
    Boolean valueNull = VarIsNull(Value) || VarIsEmpty(Value);
    // Null matches null and nothing else; in particular, an empty string key does not find a null
    // field.
    if (keyNull || valueNull) return keyNull && valueNull;
    TNativeKind kind = NativeKindOf(Field->GetDataType());
    if (kind == TNativeKind::Str || kind == TNativeKind::Bytes) {
        String v = Value.AsString();
        String k = Key.AsString();
        if (Options.Contains(loPartialKey)) {
            // For a partial key the value is cut to the key's length: key "Ber" against "Berlin"
            // compares "Ber" with "Ber". A value shorter than the key cannot match.
            if (k.size() > v.size()) return false;
            v.resize(k.size());
        }
        return Options.Contains(loCaseInsensitive) ? AnsiCompareText(v, k) == 0 : v == k;
    }
    // A key that cannot be converted to the field's kind, such as text for a number, counts as no
    // match instead of ending the search with an error.
    try {
        switch (kind) {
        case TNativeKind::Int: return Value.AsInt64() == VarAsType(Key, varInt64).AsInt64();
        case TNativeKind::Bool: return Value.AsBoolean() == Key.AsBoolean();
        case TNativeKind::Curr: return Value.AsCurrency() == Key.AsCurrency();
        case TNativeKind::DateTime: return Value.AsDateTime() == Key.AsDateTime();
        default: return Value.AsDouble() == Key.AsDouble();
        }
    } catch (EVariantError&) {
        return false;
    } catch (EConvertError&) {
        return false;
    }
}

Boolean TDataSet::RecordMatches(TRecordBuffer Buffer, const std::vector<TField*>& Fields,
                                const Variant& KeyValues, TLocateOptions Options) {
    Boolean ok = true;
    InFilterRecord(Buffer, [&] {
        for (size_t i = 0; ok && i < Fields.size(); ++i) {
            Variant key = Fields.size() == 1 && !VarIsArray(KeyValues) ? KeyValues
                                                                      : KeyValues.GetElement({static_cast<Integer>(i)});
            ok = ValueMatches(Fields[i], Fields[i]->GetAsVariant(), key, Options);
        }
    });
    return ok;
}

Variant TDataSet::ReadFieldsOf(TRecordBuffer Buffer, const std::vector<TField*>& Fields) {
    Variant r;
    InFilterRecord(Buffer, [&] {
        if (Fields.size() == 1) {
            r = Fields[0]->GetAsVariant();
        } else {
            r = VarArrayCreate({0, static_cast<Integer>(Fields.size()) - 1}, varVariant);
            for (size_t i = 0; i < Fields.size(); ++i)
                r.PutElement({static_cast<Integer>(i)}, Fields[i]->GetAsVariant());
        }
    });
    return r;
}

// Searches record by record from the start. On success the matching record is left in the
// temporary buffer and the cursor stands on it; Lookup reads the buffer, and Locate resyncs the
// window to the cursor.
Boolean TDataSet::LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                               Boolean /*SyncCursor*/) {
    std::vector<TField*> fields = GetFieldList(KeyFields);
    if (fields.size() > 1 && !VarIsArray(KeyValues)) return false;
    // The scan moves the cursor away from the window's record, so the known position is given up
    // before it starts.
    CursorPosChanged();
    InternalFirst();
    TRecordBuffer buf = TempBuffer();
    while (GetRecord(buf, gmNext, true) == grOK)
        if (RecordMatches(buf, fields, KeyValues, Options)) return true;
    return false;
}

Boolean TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    // The scroll event comes before the search, so it fires even when nothing is found; the one
    // after scrolling fires only on a hit.
    DoBeforeScroll();
    Boolean found = LocateRecord(KeyFields, KeyValues, Options, true);
    if (found) {
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    } else {
        CursorPosChanged();
    }
    return found;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    CheckBrowseMode();
    // The result fields are resolved before searching, so a wrong name is reported whether or not
    // a record matches.
    std::vector<TField*> results = GetFieldList(ResultFields);
    Variant r = Null();
    // The values must be taken before anything else uses the temporary buffer, which still holds
    // the record found. The window is not resynced, so the active record stays the same.
    if (LocateRecord(KeyFields, KeyValues, {}, false)) r = ReadFieldsOf(TempBuffer(), results);
    CursorPosChanged();
    return r;
}

// ---- blobs

namespace {

// The bytes of one blob value; a writing stream stores them back into the
// field when it is freed.
class TBlobStream : public TMemoryStream {
public:
    TBlobStream(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
        if (Mode != bmWrite) {
            TBytes b;
            if (Field->GetData(&b) && !b.empty()) {
                WriteBuffer(b.data(), static_cast<Int64>(b.size()));
                SetPosition(0);
            }
        }
        // Loading the old bytes may pass through Write and set the flag, so it is set anew here. A
        // writing stream starts dirty, which means that freeing it unused clears the field.
        FDirty = Mode == bmWrite;
    }
    ~TBlobStream() override {
        // Bytes reach the field only at this point, so the stream has to be freed before Post and
        // while the field still exists. A read and write stream that was not changed stores
        // nothing.
        if (FMode == bmRead || !FDirty) return;
        try {
            TBytes b(static_cast<size_t>(GetSize()));
            if (!b.empty()) std::copy_n(static_cast<const Byte*>(GetMemory()), b.size(), b.data());
            // An empty stream is stored as null, not as a value of length zero.
            if (b.empty())
                FField->SetData(nullptr);
            else
                FField->SetData(&b);
        } catch (...) {
            // A destructor cannot report; the field keeps its old value.
        }
    }
    Integer Write(const void* Buffer, Integer Count) override {
        FDirty = true;
        return TMemoryStream::Write(Buffer, Count);
    }
    void SetSize(Int64 NewSize) override {
        FDirty = true;
        TMemoryStream::SetSize(NewSize);
    }

private:
    TField* FField;
    TBlobStreamMode FMode;
    Boolean FDirty = false;
};

} // namespace

// The caller owns the returned stream and must free it; for the writing modes, freeing is also
// what stores the data. Those modes need an open edit and a field that can be modified.
TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    if (Mode != bmRead) {
        if (!IsEditState(FState)) DatabaseError(SNotEditing);
        if (!Field->GetCanModify()) DatabaseErrorFmt(SFieldReadOnly, {Field->GetDisplayName()});
    }
    return new TBlobStream(Field, Mode);
}

void TDataSet::SetDataSetField(TDataSetField* Value) {
    CheckInactive();
    // The former field is released before the new one is linked, so no two fields name this
    // dataset as their nested one.
    if (FDataSetField) FDataSetField->SetNestedDataSet(nullptr);
    FDataSetField = Value;
    if (Value) Value->SetNestedDataSet(this);
}

} // namespace velmora
