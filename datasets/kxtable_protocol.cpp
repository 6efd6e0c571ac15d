// The variable protocol of the pack's table and the index, range and key
// services it runs. Every variable name is compared upper-cased, so callers
// may spell it in any case; a name the table does not know leaves the
// answer empty (unassigned, Null for GetVariableWithParams2, nil for
// objects) and the setters do nothing.
#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "platform/rtl/fileutils.h"
#include "platform/controls/dialogs.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "foundation/kxintl.h"
#include "platform/controls/controltypes.h"
#include "platform/windows/screen.h"

#include <vector>

namespace velmora {

namespace {

// InFindRecordCount is raised for the duration of every search, and lowered
// again whatever the search raises.
struct TFindBracket {
    explicit TFindBracket(Integer& Count) : FCount(Count) { ++FCount; }
    ~TFindBracket() { --FCount; }
    // A reference to the table's own counter, so nested searches add up: with two brackets alive
    // the count is two higher, and it falls back one step as each of them ends.
    Integer& FCount;
};

// A key value as text: integers in decimal, Booleans "True"/"False", a
// character as itself, floats in the default form, strings as they stand.
String KeyText(const TVarRec& V) {
    switch (V.VType()) {
    case vtInteger: return IntToStr(V.VInteger());
    case vtInt64: return IntToStr(V.VInt64());
    case vtBoolean: return V.VBoolean() ? u"True" : u"False";
    // The cast through Byte keeps a character above 127 from turning negative: code 0xE9 becomes
    // U+00E9.
    case vtChar: return String(1, Char(Byte(V.VChar())));
    case vtWideChar: return String(1, V.VWideChar());
    case vtExtended: return FloatToStr(V.VExtended());
    // Currency is held as a whole number of ten-thousandths, so a stored 125000 is the value 12.5.
    case vtCurrency: return FloatToStr(Extended(V.VCurrency().Value) / 10000);
    case vtString:
    case vtUnicodeString: return V.VString();
    case vtVariant: return VarIsNull(V.VVariant()) || VarIsEmpty(V.VVariant()) ? String() : V.VVariant().AsString();
    default: throw EDatabaseError(u"A key value must be a number, a Boolean or a text");
    }
}

// Integers, Booleans, floats and variants keep their type, so the field converts them itself. The
// remaining kinds, currency among them, go as the text KeyText makes, and a kind KeyText does not
// know raises its exception here too.
Variant KeyVariant(const TVarRec& V) {
    switch (V.VType()) {
    case vtInteger: return V.VInteger();
    case vtInt64: return V.VInt64();
    case vtBoolean: return V.VBoolean();
    case vtExtended: return Double(V.VExtended());
    case vtVariant: return V.VVariant();
    default: return KeyText(V);
    }
}

// Cuts a semicolon list into trimmed names: "City; Name" gives City and Name. A trailing semicolon
// adds no empty name, but one between two semicolons is kept as an empty entry. An empty list
// gives an empty vector.
std::vector<String> SplitFields(const String& Fields) {
    std::vector<String> out;
    String rest = Fields;
    while (!rest.empty()) {
        const Integer p = Pos(u";", rest);
        out.push_back(Trim(p ? Copy(rest, 1, p - 1) : rest));
        rest = p ? Copy(rest, p + 1, Length(rest)) : String();
    }
    return out;
}

// Unlike SplitFields this does not trim; a list without a semicolon comes back whole.
String FirstToken(const String& Fields) {
    const Integer p = Pos(u";", Fields);
    return p ? Copy(Fields, 1, p - 1) : Fields;
}

String AsText(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V) ? String() : V.AsString(); }

} // namespace

// ---- the variables

Variant TkxTable::GetVariable(const String& VariableName) {
    const String name = UpperCase(VariableName);
    if (name == u"ISDBASETABLE") return IsDBaseTable();
    if (name == u"INDEXFIELDCOUNT") return GetIndexFieldCount();
    if (name == u"INDEXNAME") return GetIndexName();
    if (name == u"NARROWSEARCH") return FNarrowSearch;
    if (name == u"MASTERFIELDS") return GetMasterFields();
    if (name == u"SYNCSQLBYRANGE") return FSyncSQLByRange;
    if (name == u"ISSQLBASED") return IsSQLBased();
    if (name == u"ISSEQUENCABLE") return FIsSequencable;
    if (name == u"INFINDRECORDCOUNT") return FInFindRecordCount;
    if (name == u"ISPARADOXTABLE") return IsParadoxTable();
    if (name == u"INDEXFIELDNAME") return GetIndexFieldName();
    if (name == u"CALCLOOKUPLINKS") return FCalcLookupLinks;
    if (name == u"INLOOKUPLINK") return FInLookupLink;
    if (name == u"UPTODATE") return FUpToDate;
    if (name == u"UPTODATERES") return FUpToDateRes;
    if (name == u"IGNOREMASTERLINK") return FIgnoreMasterLink;
    if (name == u"NARROWSEARCHUPPERCHAR") return Variant(FNarrowSearchUpperChar);
    if (name == u"ISQUERYTABLE") return GetQuery()->GetCount() > 0;
    return Variant();
}

Variant TkxTable::GetVariableWithParams(const String& VariableName, const Variant& Params) {
    const String name = UpperCase(VariableName);
    if (name == u"KXFINDNEAREST") return kxFindNearest(AsText(Params[0]), Params[1].AsInteger());
    if (name == u"GETDBPICTURE") return GetDBPicture(AsText(Params));
    if (name == u"FIELDSTOINDEX") {
        // Before the table first opens its definitions are not read yet: the
        // index is chosen when it opens.
        if (!GetActive() && GetIndexDefs()->GetCount() == 0) {
            // The wish is kept for the open, and the caller gets "?", the same answer
            // FieldsToIndex gives when no index fits.
            FPendingIndexFields = AsText(Params);
            return String(u"?");
        }
        return FieldsToIndex(AsText(Params));
    }
    if (name == u"FIELDSTOINDEXWITHCASE") return FieldstoIndexWithCase(AsText(Params[0]), Params[1].AsBoolean());
    if (name == u"FINDNEAREST") {
        const Integer n = Params[0].AsInteger();
        // Params[0] says how many leading index fields keep the current record's values, and a
        // count outside 0 to 3 answers unassigned without searching.
        if (n < 0 || n > 3) return Variant();
        std::vector<TVarRec> key;
        // With an index on City;Name, a count of 1, the current City "Rome" and the search text
        // "Ad", the key becomes ("Rome", "Ad"), so the search stays among the Rome records. A
        // position beyond the index's fields adds an empty text.
        for (Integer i = 0; i < n; ++i) {
            TField* f = i < GetIndexFieldCount() ? GetIndexFields(i) : nullptr;
            key.emplace_back(f ? f->GetAsString() : String());
        }
        key.emplace_back(AsText(Params[1]));
        FindNearest(TOpenArray(key));
        return Variant();
    }
    return Variant();
}

Variant TkxTable::GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues) {
    // The two find-key names replace this Null with their Boolean; the range calls and the nearest
    // search run for their effect and leave it Null.
    Variant result = Null();
    const String name = UpperCase(VariableName);
    if (name == u"SETRANGE") SetRange(StartValues, EndValues);
    else if (name == u"KXSETRANGESTART") kxSetRangeStart(StartValues);
    else if (name == u"KXFINDKEY") result = kxFindKey(StartValues);
    else if (name == u"FINDKEY") result = FindKey(StartValues);
    else if (name == u"FINDNEAREST") FindNearest(StartValues);
    return result;
}

TObject* TkxTable::GetVariableObject(const String& VariableName, const Variant& Param) {
    const String name = UpperCase(VariableName);
    if (name == u"LOOKUPTABLES") return FLookupTables.get();
    if (name == u"INDEXFIELDS") {
        // The position is checked here, so one outside the index answers nil and does not reach
        // GetIndexFields.
        const Integer i = Param.AsInteger();
        return i >= 0 && i < GetIndexFieldCount() ? GetIndexFields(i) : nullptr;
    }
    return nullptr;
}

void TkxTable::SetVariable(const String& VariableName, const Variant& Value) {
    const String name = UpperCase(VariableName);
    // The INFINDRECORDCOUNT pair lets a caller bracket a search of its own as TFindBracket does
    // inside the table. Nothing here clamps the counter, so each increment needs its own
    // decrement, also when the search fails.
    if (name == u"EDITKEY") EditKey();
    else if (name == u"GOTONEAREST") GotoNearest();
    else if (name == u"FASTCANCELRANGE") FastCancelRange();
    else if (name == u"INDEXFIELDNAMES") SetIndexFieldNames(AsText(Value));
    else if (name == u"INFINDRECORDCOUNT_INC") ++FInFindRecordCount;
    else if (name == u"INFINDRECORDCOUNT_DEC") --FInFindRecordCount;
    else if (name == u"INLOOKUPLINK") FInLookupLink = Value.AsBoolean();
    else if (name == u"SETRANGESTART") SetRangeStart();
    else if (name == u"SETRANGEEND") SetRangeEnd();
    else if (name == u"APPLYRANGE") ApplyRange();
    else if (name == u"INDEXNAME") SetIndexName(AsText(Value));
    else if (name == u"CANCELRANGE") CancelRange();
    else if (name == u"UPTODATE") FUpToDate = Value.AsBoolean();
    else if (name == u"UPTODATERES") FUpToDateRes = Value.AsBoolean();
    else if (name == u"IGNOREMASTERLINK") FIgnoreMasterLink = Value.AsBoolean();
    else if (name == u"CALCLOOKUPLINKS") FCalcLookupLinks = AsText(Value);
}

void TkxTable::SetVariableObject(const String& VariableName, TObject* Value) {
    const String name = UpperCase(VariableName);
    if (name != u"GOTOCURRENT" && name != u"SYNCSQLTABLE") return;
    auto* table = dynamic_cast<TTable*>(Value);
    // A nil object fails the cast as well, so both names need a real table. Names that are not
    // known have returned before this check and raise nothing.
    if (!table) throw EInvalidCast(u"Invalid class typecast");
    if (name == u"SYNCSQLTABLE") SyncSQLTable(table);
    else GotoCurrent(table);
}

// ---- published searches

Boolean TkxTable::kxFindRecord(const String& KeyValue, const String& LookupField, Integer MatchType,
                               Boolean CaseSensitive) {
    // MatchType arrives as a plain integer, so its range is checked before the cast to the
    // enumeration below. The counter is raised after the check, so a refused call does not touch
    // it.
    if (MatchType < mtExactMatch || MatchType > mtPartialMatchAny) throw EDatabaseError(u"Invalid match type");
    TFindBracket bracket(FInFindRecordCount);
    return kxDataSetFindRecord(this, KeyValue, LookupField, TkxLocateMatchType(MatchType), CaseSensitive);
}

Boolean TkxTable::SetToIndexContainingFields(TStrings* selected) {
    if (!selected || selected->GetCount() == 0) return false;
    const String line = selected->Get(0);
    // A selected line holds tab-separated parts with the field name first: from "City", a tab and
    // "20" the name City is taken. The lines after the first have no say in the choice.
    const Integer tab = Pos(u"\t", line);
    return SetToIndexContainingField(tab ? Copy(line, 1, tab - 1) : line);
}

Boolean TkxTable::SetToIndexContainingField(const String& selected) {
    if (selected.empty() || FQuery->GetCount() > 0) return false;
    UpdateIndexes();
    TDataSource* master = GetMasterSource();
    // Without a master link an index that already starts with the field will do, even if
    // FieldsToIndex would pick another one.
    if (!master && GetIndexFieldCount() > 0 && SameText(GetIndexFields(0)->GetFieldName(), selected)) return true;
    TFindBracket bracket(FInFindRecordCount);
    String wanted;
    if (!master || FIgnoreMasterLink) {
        wanted = FieldsToIndex(selected);
    } else {
        // Under a master link the index must go on starting with the linked fields, so as many
        // leading fields as there are master fields are kept, at least one, and the wanted field
        // is put after them. With one master field, an active index on CustNo;Date and the
        // selection Name, the index looked for is CustNo;Name.
        const Integer k = std::max<Integer>(1, Integer(SplitFields(GetMasterFields()).size()));
        String text;
        for (Integer i = 0; i < k && i < GetIndexFieldCount(); ++i) text += GetIndexFields(i)->GetFieldName() + u";";
        wanted = FieldsToIndex(text + FirstToken(selected));
    }
    if (wanted == u"?") return false;
    // The active order may be set by field names instead of by index name. It is turned into an
    // index name here, so that both sides of the comparison below are names.
    const String active = GetIndexFieldNames().empty() ? GetIndexName() : FieldsToIndex(GetIndexFieldNames());
    if (!SameText(wanted, active)) {
        // The range keys belong to the fields of the old index, so they are emptied before the
        // order changes.
        if (master) ClearCurrentRangeBuffers();
        kxChangeIndexName(wanted);
    }
    // Also reached when the wanted index was active already: true means that a fitting index
    // exists, not that a switch took place.
    return true;
}

// ---- keys

Boolean TkxTable::CurrentRecordMatches(TOpenArray KeyValues) {
    // Compares the given values, as text, with the leading index fields, so a short key matches on
    // its prefix: ("Rome") fits a record of Rome and Ada under City;Name. An empty key fits any
    // current record, and an empty table fits none. There must be no more values than index
    // fields, which kxFindKey checks before it calls.
    if (IsEmpty()) return false;
    // Compared as the index compares its keys.
    const Boolean caseInsensitive = isCaseInsensitiveIndex();
    for (size_t i = 0; i < KeyValues.size(); ++i) {
        String key = KeyText(KeyValues[i]);
        String value = GetIndexFields(Integer(i))->GetAsString();
        if (caseInsensitive ? AnsiLowerCase(key) != AnsiLowerCase(value) : key != value) return false;
    }
    return true;
}

// Answers whether a record with the key was found. On a server database with FSyncSQLByRange set
// it searches by moving a range and testing the first record in it; otherwise it uses the engine's
// key search. In both cases a current record that already matches can end the search without
// moving the cursor.
Boolean TkxTable::kxFindKey(TOpenArray KeyValues) {
    if (GetIndexFieldCount() == 0) return false;
    if (Integer(KeyValues.size()) > GetIndexFieldCount()) {
        MessageDlg(u"Table " + GetName() + u": FindKey has too many lookup values for index " + GetIndexName(),
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    TFindBracket bracket(FInFindRecordCount);
    if (IsSQLBased() && FSyncSQLByRange) {
        // Outside a lookup link a range in force makes a match insufficient: the search goes on,
        // so that the range is set anew from this key.
        if (CurrentRecordMatches(KeyValues) && (!GetRanged() || FInLookupLink)) return true;
        // An empty first key has nothing to search for. An ordinary search then shows the whole
        // table again, while a lookup link keeps its range.
        if (KeyValues.empty() || KeyText(KeyValues[0]).empty()) {
            if (!FInLookupLink) CancelRange();
            return false;
        }
        // A lookup link gets just the records equal to the key. An ordinary search gets a range
        // that starts at the key and has no upper value, so the records after it stay in view;
        // First then lands on the nearest one, and the check below tells whether it is an exact
        // hit.
        if (FInLookupLink) SetRange(KeyValues, KeyValues);
        else kxSetRangeStart(KeyValues);
        First();
        return CurrentRecordMatches(KeyValues);
    }
    // A range left by an earlier narrowing search could hide the wanted record, so it is dropped
    // before looking.
    if (FNarrowSearch) CancelRange();
    if (CurrentRecordMatches(KeyValues)) return true;
    return FindKey(KeyValues);
}

Boolean TkxTable::kxFindNearest(const String& key, Integer FieldNo) {
    TFindBracket bracket(FInFindRecordCount);
    return kxTableFindNearest(this, key, FieldNo);
}

void TkxTable::AssignKey(TOpenArray Values) {
    // Values beyond the index's fields are dropped; with fewer values just the leading fields are
    // written.
    const Integer count = std::min<Integer>(Integer(Values.size()), GetIndexFieldCount());
    for (Integer i = 0; i < count; ++i) GetIndexFields(i)->SetAsVariant(KeyVariant(Values[size_t(i)]));
}

namespace {
std::vector<Variant> Variants(TOpenArray Values) {
    std::vector<Variant> out;
    for (const TVarRec& v : Values) out.push_back(KeyVariant(v));
    return out;
}
} // namespace

// The open-array forms turn each value into a variant and pass the list to the base class, with
// the same type rules that AssignKey follows through KeyVariant.
Boolean TkxTable::FindKey(TOpenArray Values) { return TTable::FindKey(Variants(Values)); }

void TkxTable::FindNearest(TOpenArray Values) { TTable::FindNearest(Variants(Values)); }

void TkxTable::SetRange(TOpenArray StartValues, TOpenArray EndValues) {
    TTable::SetRange(Variants(StartValues), Variants(EndValues));
}

// The order matters: SetRangeStart opens the start key, AssignKey writes into the key that is
// open, and SetRangeEnd then turns to the end key. No value is assigned to the end key, so the
// range has a lower bound and no upper one.
void TkxTable::kxSetRangeStart(TOpenArray StartValues) {
    CheckBrowseMode();
    SetRangeStart();
    AssignKey(StartValues);
    SetRangeEnd();
    ApplyRange();
}

// ---- indexes

String TkxTable::FindFieldsToIndex(const String& Fields, Boolean CaseSensitive, Boolean Exact) {
    const String wanted = UpperCase(Fields);
    TIndexDefs* defs = GetIndexDefs();
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        const String fields = UpperCase(def->GetFields());
        // The option and the parameter are opposites, so equal values mean the wrong kind of
        // index.
        if (def->GetOptions().Contains(ixCaseInsensitive) == CaseSensitive) continue;
        if (Copy(fields, 1, Length(wanted)) != wanted || wanted.empty()) continue;
        if (Length(fields) == Length(wanted)) return def->GetName();
        // Here the index's list is longer than the wanted one, so this character exists. It must
        // be a separator: Name fits an index on Name;City but not one on NameExt.
        if (!Exact && fields[size_t(Length(wanted))] == u';') return def->GetName();
    }
    return String();
}

String TkxTable::FieldsToIndex(const String& Fields) {
    UpdateIndexes();
    // An exact field list outranks a prefix, and within each a case-insensitive index outranks a
    // case-sensitive one. Asked for City, with a case-sensitive index on City and a
    // case-insensitive one on City;Name, the second pass answers the first of them before any
    // prefix is tried.
    for (const auto& [caseSensitive, exact] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
        const String name = FindFieldsToIndex(Fields, caseSensitive, exact);
        if (!name.empty()) return name;
    }
    return u"?";
}

String TkxTable::FieldstoIndexWithCase(const String& Fields, Boolean CaseSensitive) {
    UpdateIndexes();
    // The kind of index is fixed by the caller here, so just the exact and the prefix pass remain.
    for (Boolean exact : {true, false}) {
        const String name = FindFieldsToIndex(Fields, CaseSensitive, exact);
        if (!name.empty()) return name;
    }
    return u"?";
}

String TkxTable::IndexToFields(const String& IndexName) {
    UpdateIndexes();
    TIndexDefs* defs = GetIndexDefs();
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        // An empty name stands for the primary index, looked up by its definition name. A given
        // name must match in case too, unlike in kxChangeIndexName.
        if (IndexName.empty() ? def->GetName() == u"PrimaryKey" : def->GetName() == IndexName)
            return def->GetFields();
    }
    return String();
}

String TkxTable::GetIndexFieldName() {
    const String fields = GetIndexFieldNames();
    // Field names set directly win over the index name; the name is translated when there are
    // none.
    return FirstToken(fields.empty() ? IndexToFields(GetIndexName()) : fields);
}

Boolean TkxTable::isCaseInsensitiveIndex() { return !kxDataSetIsCaseSensitiveIndex(this); }

void TkxTable::kxChangeIndex(TIndexDef* IndexDef) { kxTableChangeIndex(this, IndexDef); }

// Definitions are read from the file when there are none, or when they are
// only the placeholder set named after the component.
void TkxTable::UpdateIndexes() {
    TIndexDefs* defs = GetIndexDefs();
    if (GetTableName().empty()) return;
    // For a component named Table1 the placeholder is Table1Index0. Any other first definition
    // counts as already read, so repeated calls do not go back to the file.
    if (defs->GetCount() == 0 || defs->GetItems(0)->GetName() == GetName() + u"Index0") UpdateIndexDefs();
}

// A name that no definition bears leaves the current index as it is and reports nothing.
void TkxTable::kxChangeIndexName(const String& Name) {
    UpdateIndexes();
    TIndexDefs* defs = GetIndexDefs();
    for (Integer i = 0; i < defs->GetCount(); ++i)
        if (SameText(defs->GetItems(i)->GetName(), Name)) {
            kxChangeIndex(defs->GetItems(i));
            return;
        }
}

// Opens the start key and then the end key and posts each with no value assigned. A pending edit
// is dealt with by CheckBrowseMode first, since the posts must go to the keys and not to a record.
void TkxTable::ClearCurrentRangeBuffers() {
    CheckBrowseMode();
    SetRangeStart();
    Post();
    SetRangeEnd();
    Post();
}

// On a server database dropping a range by reopening is quicker than the
// engine's own cancel; the visible-field layout comes back afterwards.
void TkxTable::FastCancelRange() {
    if (!(kxInternational && kxInternational->GetFastSQLCancelRange()) || !IsSQLBased()) {
        CancelRange();
        return;
    }
    // Saved before Close and handed back after Open, because the reopening in between would
    // otherwise lose it.
    TStringList layout;
    kxDataSetUpdateSelected(this, &layout);
    Close();
    Open();
    kxDataSetUpdateFieldProperties(this, &layout);
}

void TkxTable::SyncSQLTable(TTable* LookupTable) {
    if (!LookupTable || LookupTable == this) return;
    CheckBrowseMode();
    if (Screen) Screen->SetCursor(crHourGlass);
    DisableControls();
    try {
        // The index fields of this table take the texts of the same-named fields in the other one,
        // as the start of a range; no end value is assigned. So the records from that key onward
        // are shown.
        EditRangeStart();
        for (Integer i = 0; i < GetIndexFieldCount(); ++i) {
            TField* f = GetIndexFields(i);
            TField* other = LookupTable->FindField(f->GetFieldName());
            // An index field that the other table lacks gets an empty text, not the value left
            // there by an earlier range.
            f->SetAsString(other ? other->GetText() : String());
        }
        SetRangeEnd();
        ApplyRange();
    } catch (...) {
        // The same restoring steps as on the normal way out: DisableControls must be matched by
        // one EnableControls, or the linked controls stay frozen.
        EnableControls();
        if (Screen) Screen->SetCursor(crDefault);
        throw;
    }
    EnableControls();
    if (Screen) Screen->SetCursor(crDefault);
}

Boolean TkxTable::IsSQLBased() const {
    TDatabase* db = GetDatabase();
    return db && db->GetIsSQLBased();
}

} // namespace velmora
