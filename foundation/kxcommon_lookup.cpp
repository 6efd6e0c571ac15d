// Lookup fields of the pack's datasets: each is a calculated field whose
// value is read from another table. Its LookupFields line names the table,
// the display field and the index; the LookupLinks line at the same index
// pairs master fields of the dataset with fields of the lookup table. The
// dataset keeps one lookup table per distinct table and link line, created
// by class name and reached only through the variable protocol.
#include "foundation/kxcommon.h"

#include "foundation/kxstr.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/list.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <memory>
#include <vector>

namespace velmora {

namespace {

// Splits at every ";", empty parts kept.
std::vector<String> SplitParts(const String& Line) {
    // An empty line yields one empty part, so callers may read part 0 without a size check, while
    // higher positions need one. "Cust;DB;;Name" gives four parts with the third empty, which
    // keeps the later positions in place.
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        const size_t semicolon = Line.find(u';', start);
        parts.push_back(Line.substr(start, semicolon == String::npos ? String::npos : semicolon - start));
        if (semicolon == String::npos) break;
        start = semicolon + 1;
    }
    return parts;
}

// Cuts at the first dot: "clients.db" becomes "clients", and "a.b.db" comes down to "a".
String BeforeDot(const String& Name) {
    const size_t dot = Name.find(u'.');
    return dot == String::npos ? Name : Name.substr(0, dot);
}

// The flag counts only from six parts on and only as the last part.
// "Cust;DB;clients.db;Name;;Id;N" has seven parts and ends in "N", so its table is opened and
// matched as "clients".
Boolean ByBaseName(const std::vector<String>& Parts) { return Parts.size() >= 6 && Parts.back() == u"N"; }

// Property info is asked for first, so an instance without the property answers with empty text
// instead of reaching GetStrProp.
String StrPropOf(TObject* Instance, const String& Name) {
    return GetPropInfo(Instance, Name) ? GetStrProp(Instance, Name) : String();
}

// Database and table name are compared with case. The index takes no part, so lines that agree in
// table and links use one lookup table, which keeps the index of the line that opened it.
Boolean SameTable(TObject* Table, const std::vector<String>& Parts) {
    if (Parts.size() < 3 || StrPropOf(Table, u"DatabaseName") != Parts[1]) return false;
    const String name = StrPropOf(Table, u"TableName");
    return name == Parts[2] || (ByBaseName(Parts) && name == BeforeDot(Parts[2]));
}

// The stored link line comes back in lower case, so the other side of a comparison must be lowered
// too. A table without the variable gives empty text, which equals an empty link line.
String CalcLinksOf(TObject* Table) {
    const Variant v = kxGetVariable(Table, u"CalcLookupLinks");
    return VarIsNull(v) || VarIsEmpty(v) ? String() : LowerCase(v.AsString());
}

Boolean VariableFlag(TObject* Table, const String& Name) {
    const Variant v = kxGetVariable(Table, Name);
    return !VarIsNull(v) && !VarIsEmpty(v) && v.AsBoolean();
}

// The index fields of a line: parts 6 to n-1 (part 6 alone for six parts).
String IndexFieldsOf(const std::vector<String>& Parts) {
    // Callers pass six parts or more. For "Cust;DB;T;Name;;A;B;N" there are eight parts, last is
    // 7, and positions 5 and 6 give "A;B" without the flag.
    String fields;
    const size_t last = Parts.size() == 6 ? 6 : Parts.size() - 1;
    for (size_t i = 5; i < last; ++i) fields += (i > 5 ? u";" : u"") + Parts[i];
    return fields;
}

// An index the table named, or none: an empty answer (the service is not
// offered) and "?" (no index fits) both leave the table unindexed.
String IndexNameOrNone(const Variant& Answer) {
    const String name = VarIsNull(Answer) || VarIsEmpty(Answer) ? String() : Answer.AsString();
    return name == u"?" ? String() : name;
}

// Returns null when the class is not registered or cannot be created with an owner, when the line
// has fewer than four parts, when the object is no dataset, or when preparing or opening it raises
// an Exception.
TDataSet* OpenLookupTable(TDataSet* DataSet, const std::vector<String>& Parts) {
    TClass cls = GetClass(u"TkxTable");
    if (!cls || !cls->CreateOwned || Parts.size() < 4) return nullptr;
    // Until the release at the end, the pointer deletes a half-prepared table on every early exit.
    // After it the table belongs to DataSet, which was passed as its owner.
    std::unique_ptr<TObject> table(cls->CreateOwned(DataSet));
    auto* ds = dynamic_cast<TDataSet*>(table.get());
    if (!ds) return nullptr;
    try {
        // Both names are set before the index, because the FieldsToIndex question below is put to
        // this very table.
        SetStrProp(ds, u"DatabaseName", Parts[1]);
        SetStrProp(ds, u"TableName", ByBaseName(Parts) ? BeforeDot(Parts[2]) : Parts[2]);
        // A line of up to five parts names its index in the fifth part, or has none. A longer line
        // lists index fields instead, and the table itself answers which index fits them.
        if (Parts.size() < 6) kxSetVariable(ds, u"indexName", Parts.size() > 4 ? Parts[4] : String());
        else kxSetVariable(ds, u"indexName", IndexNameOrNone(kxGetVariableWithParams(ds, u"FieldsToIndex", IndexFieldsOf(Parts))));
        SetOrdProp(ds, u"ReadOnly", 1);
        ds->Open();
    } catch (const Exception&) {
        // The field stays empty; the other lookups go on.
        return nullptr;
    }
    table.release();
    return ds;
}

// Links alternate master and lookup names, so only the even positions are looked up in DataSet:
// "CustNo;Id;Region;Reg" tests CustNo and Region. Callers run this before they read the same names
// with FieldByName.
Boolean MasterFieldsPresent(TDataSet* DataSet, const std::vector<String>& Links) {
    for (size_t i = 0; i < Links.size(); i += 2)
        if (!DataSet->FindField(Links[i])) return false;
    return true;
}

void HideField(TDataSet* DataSet, const String& Name) {
    if (TField* f = DataSet->FindField(Name)) f->SetVisible(false);
}

TStrings* LinesOrNil(TObject* DataSet, const String& Name) {
    return GetPropInfo(DataSet, Name) ? kxGetStrings(DataSet, Name) : nullptr;
}

} // namespace

// Only these four classes are asked for the list. Another dataset class, or a variable that holds
// no TList, gives null, which callers take as having no lookup tables.
TList* kxGetLookupTables(TDataSet* DataSet) {
    if (!DataSet) return nullptr;
    for (const Char* name : {u"TkxTable", u"TkxQuery", u"TkxQBE", u"TkxStoredProc"})
        if (kxIsClass(DataSet, name))
            return dynamic_cast<TList*>(kxGetVariableObject(DataSet, u"LookupTables", Null()));
    return nullptr;
}

// The search goes through the variable protocol, so no table type is needed here. A table that
// gives no answer counts as one where the key was not found.
Boolean kxFindKey(TObject* LookupTable, const std::vector<String>& Values) {
    std::vector<TVarRec> start(Values.begin(), Values.end());
    const Variant answer = kxGetVariableWithParams2(LookupTable, u"KXFINDKEY", TOpenArray(start), {});
    return !VarIsNull(answer) && !VarIsEmpty(answer) && answer.AsBoolean();
}

// Moves LookupTable to the record matching the current master record. With no index in use only
// the first link pair is compared, by an exact record search; with an index all pairs form the
// key.
Boolean kxDoLookupTable(TDataSet* LookupTable, TDataSet* DataSet, const std::vector<String>& Links) {
    const Variant count = kxGetVariable(LookupTable, u"IndexFieldCount");
    if (VarIsNull(count) || VarIsEmpty(count) || count.AsInteger() == 0) {
        if (Links.size() < 2) return false;
        return kxTableFindRecord(LookupTable, DataSet->FieldByName(Links[0])->GetAsString(), Links[1], mtExactMatch,
                                 false);
    }
    // One to six complete pairs are accepted. "CustNo;Id;Region;Reg" yields the values of CustNo
    // and Region in that order; the lookup names are not used, because the key is matched against
    // the active index.
    if (Links.size() < 2 || Links.size() > 12 || Links.size() % 2) return false;
    std::vector<String> values;
    for (size_t i = 0; i < Links.size(); i += 2) values.push_back(DataSet->FieldByName(Links[i])->GetAsString());
    return kxFindKey(LookupTable, values);
}

// Fills the lookup fields of the current record line by line. Progress is kept in variables on the
// lookup tables: UpToDate says that a table was already searched during this call, and a second
// variable keeps the answer. Tables opened here join LookupTables for later calls. The list must
// hold datasets only, since its entries are cast unchecked.
void kxDataSetDoOnCalcFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TList* LookupTables) {
    if (!DataSet || !LookupFields || !LookupLinks || !LookupTables) return;
    // The marks left by the previous call may concern another record, so they are cleared before
    // any line is handled.
    for (Integer i = 0; i < LookupTables->GetCount(); ++i)
        kxSetVariable(static_cast<TDataSet*>(LookupTables->Get(i)), u"UpToDate", false);
    for (Integer i = 0; i < LookupFields->GetCount(); ++i) {
        const std::vector<String> parts = SplitParts(LookupFields->Get(i));
        const String linkLine = i < LookupLinks->GetCount() ? LookupLinks->Get(i) : String();
        TDataSet* table = nullptr;
        for (Integer t = 0; t < LookupTables->GetCount() && !table; ++t) {
            auto* candidate = static_cast<TDataSet*>(LookupTables->Get(t));
            // Table and links must both agree. Two fields that read the same table through
            // different master fields need two record positions, and so two tables.
            if (SameTable(candidate, parts) && CalcLinksOf(candidate) == LowerCase(linkLine)) table = candidate;
        }
        if (!table) {
            table = OpenLookupTable(DataSet, parts);
            // A table that could not be opened is not added to the list, so the next call tries it
            // again.
            if (!table) continue;
            LookupTables->Add(table);
            kxSetVariable(table, u"upToDate", false);
            // The link line is stored on the table because the search above recognises it by this
            // value on the next line or call.
            kxSetVariable(table, u"CalcLookupLinks", linkLine);
        }
        // A kept table may have been closed since its last use. An exception raised here leaves
        // the function, unlike one raised while OpenLookupTable opens a new table.
        if (!table->GetActive()) table->Open();
        const std::vector<String> links = SplitParts(linkLine);
        TField* lookupField = DataSet->FindField(parts[0]);
        if (!MasterFieldsPresent(DataSet, links)) {
            // Only this field loses its value; the other lines still count.
            HideField(DataSet, parts[0]);
            if (lookupField) lookupField->SetText(String());
            continue;
        }
        Boolean found;
        // Fields that share a table and link line, such as the name and the city of one customer,
        // cost a single search. The first line searches and the others reuse the answer and the
        // record position.
        if (!VariableFlag(table, u"UpToDate")) {
            kxSetVariable(table, u"inLookupLink", true);
            try {
                found = kxDoLookupTable(table, DataSet, links);
            } catch (...) {
                // The table outlives this call, so the mark is lowered before the exception goes
                // on; otherwise it would stay raised into the next use.
                kxSetVariable(table, u"inLookupLink", false);
                throw;
            }
            kxSetVariable(table, u"inLookupLink", false);
            kxSetVariable(table, u"uptodateRes", found);
        } else {
            found = VariableFlag(table, u"upToDateRes");
        }
        if (lookupField) {
            // Without a fourth part the line names no display field, and the lookup field is
            // cleared just as for a missing record.
            if (found && parts.size() > 3) {
                TField* display = table->FieldByName(parts[3]);
                lookupField->SetText(display->IsBlob() ? display->GetAsString() : display->GetEditText());
            } else {
                lookupField->SetText(String());
            }
        }
        // Set after a failed search as well, so that a miss is not searched for again by the next
        // line using this table.
        kxSetVariable(table, u"UpToDate", true);
    }
}

// Positions a table supplied by the caller instead of one from the dataset's list. It returns
// false when the lists, the line, a master field or the record is missing. MasterField is written
// only once a search has been made, whether or not that found anything.
Boolean kxDataSetSyncLookupTable(TDataSet* DataSet, TDataSet* LookupTable, const String& FieldName,
                                 String& MasterField) {
    TStrings* fields = LinesOrNil(DataSet, u"LookupFields");
    TStrings* linkLines = LinesOrNil(DataSet, u"LookupLinks");
    if (!fields || !linkLines) return false;
    // Obsolete lines go first, because deleting them shifts the line index determined below.
    kxDataSetRemoveObsolete(DataSet, fields, linkLines, LinesOrNil(DataSet, u"ControlType"));
    Integer line = -1;
    for (Integer i = 0; i < fields->GetCount() && line < 0; ++i)
        if (SameText(SplitParts(fields->Get(i))[0], FieldName)) line = i;
    if (line < 0) return false;
    const std::vector<String> parts = SplitParts(fields->Get(line));
    // Names are compared without case and without extension. When they differ the table keeps its
    // current index, but the search still takes place.
    if (parts.size() > 2 && SameText(BeforeDot(StrPropOf(LookupTable, u"TableName")), BeforeDot(parts[2]))) {
        if (parts.size() < 6) {
            const String index = parts.size() > 4 ? parts[4] : String();
            const Variant current = kxGetVariable(LookupTable, u"indexName");
            if (VarIsNull(current) || current.AsString() != index) kxSetVariable(LookupTable, u"indexName", index);
        } else {
            // The mark is raised only around the choice of index and is lowered again before the
            // search.
            kxSetVariable(LookupTable, u"IgnoreMasterLink", true);
            kxSetToIndexContainingField(LookupTable, IndexFieldsOf(parts));
            kxSetVariable(LookupTable, u"IgnoreMasterLink", false);
        }
    }
    const std::vector<String> links = SplitParts(line < linkLines->GetCount() ? linkLines->Get(line) : String());
    if (!MasterFieldsPresent(DataSet, links)) {
        HideField(DataSet, FieldName);
        return false;
    }
    const Boolean result = kxDoLookupTable(LookupTable, DataSet, links);
    MasterField = links[0];
    return result;
}

// DisplayField starts as Field itself, so the caller gets the original field back when no lookup
// applies. The function searches only tables already in the dataset's list and opens none.
Boolean kxDataSetLookupDisplayField(TField* Field, String& KeyText, TField*& DisplayField) {
    DisplayField = Field;
    if (!Field || !Field->GetDataSet()) return false;
    TDataSet* dataSet = Field->GetDataSet();
    TList* tables = kxGetLookupTables(dataSet);
    if (!tables) return false;
    String database = StrPropOf(dataSet, u"DatabaseName"), tableName, display, linkLine;
    TStrings* fields = LinesOrNil(dataSet, u"LookupFields");
    TStrings* linkLines = LinesOrNil(dataSet, u"LookupLinks");
    for (Integer i = 0; fields && i < fields->GetCount(); ++i) {
        const std::vector<String> parts = SplitParts(fields->Get(i));
        // Takes the first line of at least five parts whose name matches with case; shorter lines
        // are passed over.
        if (parts.size() < 5 || parts[0] != Field->GetFieldName()) continue;
        database = parts[1];
        tableName = parts[2];
        display = parts[3];
        linkLine = linkLines && i < linkLines->GetCount() ? linkLines->Get(i) : String();
        break;
    }
    for (Integer t = 0; t < tables->GetCount(); ++t) {
        auto* table = static_cast<TDataSet*>(tables->Get(t));
        if (StrPropOf(table, u"DatabaseName") != database || StrPropOf(table, u"TableName") != tableName ||
            CalcLinksOf(table) != LowerCase(linkLine))
            continue;
        const std::vector<String> links = SplitParts(linkLine);
        if (!MasterFieldsPresent(dataSet, links)) return false;
        // This happens before the key search, so DisplayField can be the lookup table's field even
        // when the result is false.
        if (TField* shown = table->FindField(display)) DisplayField = shown;
        // Every master field of the link takes part in the key.
        std::vector<String> values;
        for (size_t i = 0; i < links.size(); i += 2) values.push_back(dataSet->FieldByName(links[i])->GetAsString());
        // Only the first master value is handed back as text, although all of them go into the
        // search.
        KeyText = values.empty() ? String() : values[0];
        return kxFindKey(table, values);
    }
    return false;
}

// An unknown field and a field without links both give empty text. Names are compared with case.
String kxDataSetGetLinks(TObject* DataSet, const String& FieldName) {
    TStrings* fields = LinesOrNil(DataSet, u"LookupFields");
    TStrings* links = LinesOrNil(DataSet, u"LookupLinks");
    if (!fields || !links) return String();
    for (Integer i = 0; i < fields->GetCount(); ++i)
        if (SplitParts(fields->Get(i))[0] == FieldName) return i < links->GetCount() ? links->Get(i) : String();
    return String();
}

String kxDataSetGetDisplayField(TObject* DataSet, const String& FieldName) {
    TStrings* fields = LinesOrNil(DataSet, u"LookupFields");
    for (Integer i = 0; fields && i < fields->GetCount(); ++i) {
        const std::vector<String> parts = SplitParts(fields->Get(i));
        // The first line of the field decides, even if it is too short to name a display field.
        if (parts[0] == FieldName) return parts.size() > 3 ? parts[3] : String();
    }
    return String();
}

// Replaces the lookup of a field. If the database, table, display field or index fields are empty,
// the old lines are removed and nothing is added.
void kxDataSet_SetLookupLink(TObject* DataSet, const String& FieldName, const String& DatabaseName,
                             const String& TableName, const String& DisplayField, const String& IndexFields,
                             const String& Links, Char Flag) {
    TStrings* fields = LinesOrNil(DataSet, u"LookupFields");
    TStrings* links = LinesOrNil(DataSet, u"LookupLinks");
    if (!fields || !links) return;
    // Runs backwards because Delete moves the later lines down. Each line goes together with its
    // link line, which keeps the two lists in step.
    for (Integer i = fields->GetCount() - 1; i >= 0; --i) {
        if (!SameText(SplitParts(fields->Get(i))[0], FieldName)) continue;
        fields->Delete(i);
        if (i < links->GetCount()) links->Delete(i);
    }
    if (DatabaseName.empty() || TableName.empty() || DisplayField.empty() || IndexFields.empty()) return;
    // The fifth part stays empty because index fields start at the sixth. Index fields "A;B" with
    // flag N end the line in ";;A;B;N", from which IndexFieldsOf reads "A;B" back.
    fields->Add(FieldName + u";" + DatabaseName + u";" + TableName + u";" + DisplayField + u";;" + IndexFields + u";" +
                String(1, Flag));
    // Both lines go to the end of their lists, so they share an index only if the lists were
    // equally long before.
    links->Add(Links);
}

// List2 is paired with List1 by index and loses the same lines. List3 starts each line with a
// field name of its own and is judged separately. A null list is skipped.
void kxDataSetRemoveObsolete(TComponent* Component, TStrings* List1, TStrings* List2, TStrings* List3) {
    auto obsolete = [&](const String& Line) { return !kxDataSetIsValidField(Component, SplitParts(Line)[0]); };
    for (Integer i = List1 ? List1->GetCount() - 1 : -1; i >= 0; --i) {
        if (!obsolete(List1->Get(i))) continue;
        List1->Delete(i);
        if (List2 && i < List2->GetCount()) List2->Delete(i);
    }
    for (Integer i = List3 ? List3->GetCount() - 1 : -1; i >= 0; --i)
        if (obsolete(List3->Get(i))) List3->Delete(i);
}

namespace {

// One filter positioning at a time: positioning a lookup table may filter
// it, which asks for lookup fields again.
Boolean FilterPositioning = false;

// The destructor clears the flag without restoring an earlier state, so guards must not nest. The
// early return in kxDataSet_GetFilterLookupField sees to that. The flag is shared by all datasets.
class TFilterPositioning {
public:
    TFilterPositioning() { FilterPositioning = true; }
    ~TFilterPositioning() { FilterPositioning = false; }
};

using TFieldPairs = std::vector<std::pair<String, String>>;

// Positions LookupTable from the filter's values. A TkxTable gets every pair as one key; another
// dataset is searched with Locate on the first pair alone.
Boolean PositionForFilter(TDataSet* DataSet, TDataSet* LookupTable, const TFieldPairs& Pairs,
                          const TkxFilterFieldMethod& FilterFieldMethod) {
    if (!LookupTable || Pairs.empty()) return false;
    if (kxIsClass(LookupTable, u"TkxTable")) {
        if (Pairs.size() > 6 || !FilterFieldMethod) return false;
        std::vector<String> values;
        for (const auto& [master, lookup] : Pairs) {
            TParam* value = FilterFieldMethod(master);
            // A master field with no filter value still takes its place in the key as empty text,
            // so the later values do not move up.
            values.push_back(value ? value->GetAsString() : String());
        }
        return kxFindKey(LookupTable, values);
    }
    const auto& [master, lookup] = Pairs[0];
    TField* masterField = DataSet->FindField(master);
    Variant value;
    if (FilterFieldMethod) {
        TParam* p = FilterFieldMethod(master);
        if (!p) return false;
        // The parameter's own value is passed only when the master field exists and is null;
        // otherwise its text is used.
        value = masterField && masterField->GetIsNull() ? p->GetValue() : Variant(p->GetAsString());
    } else {
        if (!masterField) return false;
        value = masterField->GetIsNull() ? masterField->GetValue() : Variant(masterField->GetAsString());
    }
    return LookupTable->Locate(lookup, value, {});
}

} // namespace

// Returns the display field of the lookup record that fits the filter values, or null when there
// is none. Fields of another kind than calculated use their own lookup properties, calculated ones
// the dataset's lookup lines.
TField* kxDataSet_GetFilterLookupField(TDataSet* DataSet, TField* Field, const TkxFilterFieldMethod& FilterFieldMethod) {
    if (!DataSet || !Field) return nullptr;
    if (Field->GetFieldKind() != fkCalculated) {
        TDataSet* lookup = Field->GetLookupDataSet();
        if (!lookup) return nullptr;
        const std::vector<String> keys = SplitParts(Field->GetKeyFields());
        const std::vector<String> lookupKeys = SplitParts(Field->GetLookupKeyFields());
        TFieldPairs pairs;
        // Keys are paired by position, and surplus names on either side are dropped: "A;B" against
        // "X" gives the single pair A and X.
        for (size_t i = 0; i < keys.size() && i < lookupKeys.size(); ++i) pairs.emplace_back(keys[i], lookupKeys[i]);
        return PositionForFilter(DataSet, lookup, pairs, FilterFieldMethod)
                   ? lookup->FindField(Field->GetLookupResultField())
                   : nullptr;
    }
    // A nested request made during positioning ends here, which stops the recursion and keeps the
    // guard below from being set twice.
    if (FilterPositioning) return nullptr;
    TList* tables = kxGetLookupTables(DataSet);
    TStrings* fields = LinesOrNil(DataSet, u"LookupFields");
    if (!tables || !fields) return nullptr;
    const String linkLine = kxDataSetGetLinks(DataSet, Field->GetFieldName());
    for (Integer i = 0; i < fields->GetCount(); ++i) {
        const std::vector<String> parts = SplitParts(fields->Get(i));
        if (!kxEqualStr(parts[0], Field->GetFieldName())) continue;
        // Only tables already in the list are considered. The first that fits decides, and a
        // failed positioning gives null without trying another.
        for (Integer t = 0; t < tables->GetCount(); ++t) {
            auto* table = static_cast<TDataSet*>(tables->Get(t));
            if (!SameTable(table, parts) || CalcLinksOf(table) != LowerCase(linkLine)) continue;
            const std::vector<String> links = SplitParts(linkLine);
            TFieldPairs pairs;
            for (size_t k = 0; k + 1 < links.size(); k += 2) pairs.emplace_back(links[k], links[k + 1]);
            // The flag is cleared on each way out of this block, including an exception.
            TFilterPositioning guard;
            if (PositionForFilter(DataSet, table, pairs, FilterFieldMethod) && parts.size() > 3)
                return table->FindField(parts[3]);
            return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

Boolean kxisNonPhysicalField(TField* Field) {
    return Field && (Field->GetFieldKind() == fkCalculated || Field->GetFieldKind() == fkLookup);
}

// A field without a dataset gives false even if it is calculated. Otherwise a calculated or lookup
// field counts whatever the class of its dataset.
Boolean kxisNonBDEField(TField* Field) {
    if (!Field || !Field->GetDataSet()) return false;
    return kxisNonPhysicalField(Field) || !kxIsClass(Field->GetDataSet(), u"TBDEDataSet");
}

} // namespace velmora
