#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"

#include <utility>

namespace velmora {

VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Property(u"DatabaseName", &Self::GetDatabaseName, &Self::SetDatabaseName);
    r.Property(u"TableName", &Self::GetTableName, &Self::SetTableName);
    r.Property(u"LookupFields", &Self::GetLookupFields, &Self::SetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks, &Self::SetLookupLinks);
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableWithParams", &Self::GetVariableWithParams);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"SetVariable", &Self::SetVariable);
    r.Method(u"kxFindRecord", &Self::kxFindRecord);
}

VELMORA_INITIALIZATION(kxtable, 10010) { RegisterClass(TkxTable::StaticClass()); }

TkxTable::TkxTable(TComponent* AOwner)
    : TClientDataSet(AOwner), FLookupFields(std::make_unique<TStringList>()),
      FLookupLinks(std::make_unique<TStringList>()), FLookupTables(std::make_unique<TList>()) {}

// The lookup tables are components this table owns; the list only names them.
TkxTable::~TkxTable() = default;

void TkxTable::OpenCursor(Boolean InfoQuery) {
    if (!FTableName.empty()) {
        const String path = FDatabaseName.empty() ? FTableName : IncludeTrailingPathDelimiter(FDatabaseName) + FTableName;
        if (!FileExists(path)) throw EDatabaseError(u"Table " + path + u" does not exist");
        SetFileName(path);
    }
    TClientDataSet::OpenCursor(InfoQuery);
}

void TkxTable::DoAfterOpen() {
    if (!FPendingIndexFields.empty()) {
        const String fields = std::exchange(FPendingIndexFields, String());
        if (TIndexDef* def = kxGetIndexForFields(this, fields, true, true)) SetIndexName(def->GetName());
        else SetIndexFieldNames(fields);
    }
    TClientDataSet::DoAfterOpen();
}

void TkxTable::DoOnCalcFields() {
    kxDataSetDoOnCalcFields(this, FLookupFields.get(), FLookupLinks.get(), FLookupTables.get());
    TClientDataSet::DoOnCalcFields();
}

namespace {

String TextOf(const TVarRec& V) {
    if (V.VType() == vtUnicodeString || V.VType() == vtString) return V.VString();
    if (V.VType() == vtVariant) return V.VVariant().AsString();
    throw EDatabaseError(u"A key value must be a text");
}

String Keyed(const String& S, Boolean CaseInsensitive) { return CaseInsensitive ? AnsiUpperCase(S) : S; }

} // namespace

Variant TkxTable::GetVariable(const String& VariableName) {
    const String name = UpperCase(VariableName);
    if (name == u"INDEXFIELDCOUNT") return kxGetIndexFieldCount(this);
    if (name == u"INDEXNAME") return GetIndexName();
    if (name == u"CALCLOOKUPLINKS") return FCalcLookupLinks;
    if (name == u"UPTODATE") return FUpToDate;
    if (name == u"UPTODATERES") return FUpToDateRes;
    if (name == u"INLOOKUPLINK") return FInLookupLink;
    if (name == u"IGNOREMASTERLINK") return FIgnoreMasterLink;
    if (name == u"ISQUERYTABLE") return false;
    return Variant();
}

Variant TkxTable::GetVariableWithParams(const String& VariableName, const Variant& Params) {
    if (UpperCase(VariableName) == u"FIELDSTOINDEX") {
        // Before the table is open its definitions are not read yet: the
        // index is chosen when it opens.
        if (!GetActive()) {
            FPendingIndexFields = Params.AsString();
            return String();
        }
        TIndexDef* def = kxGetIndexForFields(this, Params.AsString(), true, true);
        return def ? def->GetName() : String();
    }
    return Variant();
}

Variant TkxTable::GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray) {
    const String name = UpperCase(VariableName);
    if (name == u"KXFINDKEY" || name == u"FINDKEY") return FindKey(StartValues);
    if (name == u"FINDNEAREST") FindNearest(StartValues.size() ? TextOf(StartValues[0]) : String());
    return Variant();
}

TObject* TkxTable::GetVariableObject(const String& VariableName, const Variant& Param) {
    const String name = UpperCase(VariableName);
    if (name == u"LOOKUPTABLES") return FLookupTables.get();
    if (name == u"INDEXFIELDS") return kxGetIndexFields(this, Param.AsInteger());
    return nullptr;
}

void TkxTable::SetVariable(const String& VariableName, const Variant& Value) {
    const String name = UpperCase(VariableName);
    if (name == u"INDEXNAME") SetIndexName(Value.AsString());
    else if (name == u"CALCLOOKUPLINKS") FCalcLookupLinks = Value.AsString();
    else if (name == u"UPTODATE") FUpToDate = Value.AsBoolean();
    else if (name == u"UPTODATERES") FUpToDateRes = Value.AsBoolean();
    else if (name == u"INLOOKUPLINK") FInLookupLink = Value.AsBoolean();
    else if (name == u"IGNOREMASTERLINK") FIgnoreMasterLink = Value.AsBoolean();
}

Boolean TkxTable::kxFindRecord(const String& KeyValue, const String& LookupField, Integer MatchType,
                               Boolean CaseSensitive) {
    if (MatchType < mtExactMatch || MatchType > mtPartialMatchAny) throw EDatabaseError(u"Invalid match type");
    return kxDataSetFindRecord(this, KeyValue, LookupField, TkxLocateMatchType(MatchType), CaseSensitive);
}


Boolean TkxTable::FindKey(TOpenArray Values) {
    CheckBrowseMode();
    const Integer count = std::min<Integer>(Integer(Values.size()), kxGetIndexFieldCount(this));
    if (count <= 0) throw EDatabaseError(u"Table " + GetName() + u" has no active index");
    const Boolean ci = !kxDataSetIsCaseSensitiveIndex(this);
    std::vector<TField*> fields;
    std::vector<String> keys;
    for (Integer i = 0; i < count; ++i) {
        fields.push_back(kxGetIndexFields(this, i));
        keys.push_back(Keyed(TextOf(Values[i]), ci));
    }
    const TBookmark start = GetBookmark();
    DisableControls();
    Boolean found = false;
    try {
        for (First(); !GetEof() && !found; ) {
            found = true;
            for (Integer i = 0; i < count && found; ++i)
                found = fields[i] && Keyed(fields[i]->GetAsString(), ci) == keys[i];
            if (!found) Next();
        }
        if (!found) GotoBookmark(start);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    return found;
}

void TkxTable::FindNearest(const String& Value) {
    CheckBrowseMode();
    TField* f0 = kxGetIndexFieldCount(this) > 0 ? kxGetIndexFields(this, 0) : nullptr;
    if (!f0) throw EDatabaseError(u"Table " + GetName() + u" has no active index");
    const Boolean ci = !kxDataSetIsCaseSensitiveIndex(this);
    const String key = Keyed(Value, ci);
    DisableControls();
    try {
        First();
        while (!GetEof() && Keyed(f0->GetAsString(), ci) < key) Next();
        if (GetEof()) Last();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

} // namespace velmora
