// Index services: whether a typed text suits a field type, the active index
// definition of any dataset, switching and sorting, and the nearest-key
// search of a table's search box.
#include "foundation/kxcommon.h"

#include "foundation/kxstr.h"
#include "foundation/kxsystem.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <vector>

namespace velmora {

namespace {

Boolean IsIntegerType(TFieldType T) { return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc; }

Boolean IsFloatType(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd || T == ftSingle;
}

Boolean IsDateTimeType(TFieldType T) { return T == ftDateTime || T == ftTimeStamp; }

// The types whose text has to parse before it can be searched for. All others count as text in
// kxTableFindNearest, where a prefix is enough.
Boolean IsTypedGroup(TFieldType T) {
    return IsIntegerType(T) || IsFloatType(T) || T == ftDate || T == ftTime || IsDateTimeType(T);
}

// The types whose nearest-search answer compares the text exactly.
Boolean IsExactTextType(TFieldType T) {
    // Narrower than IsTypedGroup: BCD, date and time types are left out, so kxTableFindNearest
    // judges them by the start of their text.
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftFloat || T == ftCurrency || T == ftAutoInc ||
           T == ftSingle;
}

// Only the 26 ASCII letters change case, whatever the locale. Names with other letters therefore
// match only when those letters are identical.
Char AsciiUpper(Char C) { return (C >= u'a' && C <= u'z') ? Char(C - 32) : C; }
Char AsciiLower(Char C) { return (C >= u'A' && C <= u'Z') ? Char(C + 32) : C; }

String AsciiUpperCase(String S) {
    for (Char& c : S) c = AsciiUpper(c);
    return S;
}

String AsciiLowerCase(String S) {
    for (Char& c : S) c = AsciiLower(c);
    return S;
}

Boolean AsciiSameText(const String& A, const String& B) { return AsciiUpperCase(A) == AsciiUpperCase(B); }

// A null, empty or unconvertible value reads as false, so an option the dataset cannot supply
// counts as switched off.
Boolean VarTrue(const Variant& V) {
    if (VarIsNull(V) || VarIsEmpty(V)) return false;
    try {
        return V.AsBoolean();
    } catch (const Exception&) {
        return false;
    }
}

Integer VarInt(const Variant& V) {
    if (VarIsNull(V) || VarIsEmpty(V)) return 0;
    try {
        return V.AsInteger();
    } catch (const Exception&) {
        return 0;
    }
}

// Unlike VarTrue and VarInt, a failed conversion is not caught here and reaches the caller.
String VarText(const Variant& V) {
    if (VarIsNull(V) || VarIsEmpty(V)) return String();
    return V.AsString();
}

// Folds three cases into one null result: no dataset, a dataset without index definitions, and a
// null list.
TIndexDefs* DefsOf(TDataSet* DataSet) {
    TIndexDefs* defs = nullptr;
    if (!DataSet || !kxGetIndexDefs(DataSet, defs) || !defs) return nullptr;
    return defs;
}

// Whether the definition is the one the dataset's order names: its fields
// begin with IndexFieldNames when those are set, else its name is IndexName.
Boolean Selects(TDataSet* DataSet, TIndexDef* Def) {
    // IndexFieldNames takes precedence over IndexName. The test is on the beginning of the field
    // list, so "city" selects an index on "City;Name". When neither property is set, the
    // definition with an empty name is the one selected.
    const String names = kxGetIndexFieldNames(DataSet);
    if (!names.empty()) return AsciiUpperCase(Def->GetFields()).starts_with(AsciiUpperCase(names));
    return AsciiSameText(Def->GetName(), kxGetIndexName(DataSet));
}

std::vector<String> SplitFields(const String& Fields) {
    std::vector<String> names;
    const Integer count = kxCountTokens(Fields, u";");
    for (Integer i = 0; i < count; ++i) names.push_back(kxGetToken(Fields, u";", i));
    return names;
}

Boolean IsTkxTable(TDataSet* DataSet) { return kxIsClass(DataSet, u"TkxTable"); }

// The hourglass and disabled controls for the duration of a range rebuild.
class TBusyDataSet {
public:
    // Takes effect for the lifetime of the object, so the controls and the cursor are restored on
    // an early return or an exception too. DataSet must not be null when controls are to be
    // disabled, and must outlive the object.
    explicit TBusyDataSet(TDataSet* DataSet, Boolean DisableControls = true)
        : FDataSet(DataSet), FDisabled(DisableControls) {
        if (Screen) Screen->SetCursor(crHourGlass);
        if (FDisabled) FDataSet->DisableControls();
    }
    ~TBusyDataSet() {
        if (FDisabled) FDataSet->EnableControls();
        if (Screen) Screen->SetCursor(crDefault);
    }
    // A copy would enable the controls a second time for a single disabling, so copying is ruled
    // out.
    TBusyDataSet(const TBusyDataSet&) = delete;
    TBusyDataSet& operator=(const TBusyDataSet&) = delete;

private:
    TDataSet* FDataSet;
    Boolean FDisabled;
};

// The current record's texts of index fields 0 to Count - 1; false when one
// of them is missing or null.
Boolean LeadingKeyTexts(TDataSet* DataSet, Integer Count, std::vector<String>& Values, String* FieldNames) {
    // Values are appended, and on false those read so far remain in the vector, so the result must
    // be checked before use. Each name is followed by a semicolon, ready for the caller to add the
    // last field. A Count of 0 succeeds with nothing added.
    for (Integer i = 0; i < Count; ++i) {
        TField* f = kxGetIndexFields(DataSet, i);
        if (!f || f->IsNull()) return false;
        Values.emplace_back(f->GetAsString());
        if (FieldNames) *FieldNames += f->GetFieldName() + u";";
    }
    return true;
}

} // namespace

// ---- value validity

Boolean kxIsValidValue(TFieldType DataType, const String& Text) {
    // The kxStrTo functions report whether the text parses instead of raising, which makes them
    // the quiet counterpart of kxIsValidValue2. A date-time field also accepts a date alone, and
    // types outside these groups accept any text.
    if (IsIntegerType(DataType)) return kxStrToInt(Text);
    if (IsFloatType(DataType)) return kxStrToFloat(Text);
    if (DataType == ftDate) return kxStrToDate(Text);
    if (DataType == ftTime) return kxStrToTime(Text);
    if (IsDateTimeType(DataType)) return kxStrToDateTime(Text) || kxStrToDate(Text);
    return true;
}

Boolean kxFieldIsValidValue(TField* Field, const String& Text) {
    return Field && kxIsValidValue(Field->GetDataType(), Text);
}

Boolean kxFieldIsValidLocateValue(TField* Field, const String& Text) {
    if (!Field) return false;
    // An empty text gives a number or date field nothing to look for, so it is refused here
    // whatever kxIsValidValue would say. Text fields still accept it.
    if (Text.empty() && IsTypedGroup(Field->GetDataType())) return false;
    return kxFieldIsValidValue(Field, Text);
}

// Reports a bad value by letting the parser's exception through. Blank text passes for every type.
// For a date-time the quiet test runs first, and only if it fails does StrToDate either accept a
// plain date or raise.
void kxIsValidValue2(TFieldType DataType, const String& Text) {
    const String text = TrimRight(Text);
    if (text.empty()) return;
    if (IsIntegerType(DataType)) StrToInt(text);
    else if (IsFloatType(DataType)) StrToFloat(text);
    else if (DataType == ftDate) StrToDate(text);
    else if (DataType == ftTime) StrToTime(text);
    else if (IsDateTimeType(DataType) && !kxStrToDateTime(text)) StrToDate(text);
}

// ---- index information

String kxGetIndexName(TObject* DataSet) {
    // The property is looked up by name at run time, so any dataset class will do. One without an
    // IndexName property gives an empty string.
    PPropInfo p = DataSet ? GetPropInfo(DataSet, u"IndexName", tkStrings) : nullptr;
    return p ? GetStrProp(DataSet, p) : String();
}

void kxSetIndexName(TObject* DataSet, const String& Name) { kxSetString(DataSet, u"IndexName", Name); }

String kxGetIndexFieldNames(TObject* DataSet) {
    PPropInfo p = DataSet ? GetPropInfo(DataSet, u"IndexFieldNames", tkStrings) : nullptr;
    if (!p) return String();
    // Brackets around field names are dropped so that the result can be compared with the field
    // lists of index definitions: "[City];[Name]" becomes "City;Name".
    return strRemoveChar(strRemoveChar(GetStrProp(DataSet, p), u'['), u']');
}

Boolean kxDataSetActiveIndexDef(TDataSet* DataSet, TIndexDef*& IndexDef) {
    // Cleared first, so the caller never sees a stale pointer when the answer is false. A
    // definition that is found still belongs to the dataset's list.
    IndexDef = nullptr;
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return false;
    const Boolean byFields = !kxGetIndexFieldNames(DataSet).empty();
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        if (!Selects(DataSet, def)) continue;
        // Ordering by IndexFieldNames is taken as ascending, so a descending index on the same
        // fields is not the active one. An index chosen by name may be descending.
        if (byFields && def->GetOptions().Contains(ixDescending)) continue;
        IndexDef = def;
        return true;
    }
    return false;
}

String kxGetIndexFieldName(TDataSet* DataSet) {
    // IndexFieldNames is asked first, which gives an answer even when no definition matches it.
    const String names = kxGetIndexFieldNames(DataSet);
    if (!names.empty()) return kxGetToken(names, u";", 0);
    TIndexDef* def = nullptr;
    if (kxDataSetActiveIndexDef(DataSet, def)) return kxGetToken(def->GetFields(), u";", 0);
    return String();
}

// Counts the fields of the whole definition, which may be more than IndexFieldNames lists. Without
// an active definition the count is 0, which kxTableFindNearest takes to mean no index.
Integer kxGetIndexFieldCount(TDataSet* DataSet) {
    TIndexDef* def = nullptr;
    return kxDataSetActiveIndexDef(DataSet, def) ? kxCountTokens(def->GetFields(), u";") : 0;
}

TField* kxGetIndexFields(TDataSet* DataSet, Integer I) {
    TIndexDef* def = nullptr;
    if (!kxDataSetActiveIndexDef(DataSet, def)) return nullptr;
    const std::vector<String> names = SplitFields(def->GetFields());
    if (I < 0 || I >= Integer(names.size())) return nullptr;
    return DataSet->FindField(names[size_t(I)]);
}

// The result is a position for kxGetIndexFields, or -1 when the field is not part of the active
// index. An empty name means the first index field.
Integer kxGetSearchIndex(TDataSet* DataSet, const String& FieldName) {
    if (!kxHasIndex(DataSet)) return -1;
    if (FieldName.empty()) return 0;
    TIndexDef* def = nullptr;
    if (!kxDataSetActiveIndexDef(DataSet, def)) return -1;
    const std::vector<String> names = SplitFields(def->GetFields());
    for (size_t i = 0; i < names.size(); ++i)
        if (AsciiSameText(names[i], FieldName)) return Integer(i);
    return -1;
}

// One selected definition without ixCaseInsensitive is enough for true. With IndexFieldNames
// several definitions can be selected, because the match is by prefix.
Boolean kxDataSetIsCaseSensitiveIndex(TDataSet* DataSet) {
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return false;
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        if (Selects(DataSet, def) && !def->GetOptions().Contains(ixCaseInsensitive)) return true;
    }
    return false;
}

Boolean kxDataSetIsDescendingIndex(TDataSet* DataSet) {
    // The same rule as in kxDataSetActiveIndexDef: an order given by field names counts as
    // ascending. Only an index chosen by name can make the answer true.
    if (!kxGetIndexFieldNames(DataSet).empty()) return false;
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return false;
    const String name = kxGetIndexName(DataSet);
    for (Integer i = 0; i < defs->GetCount(); ++i)
        if (AsciiSameText(defs->GetItems(i)->GetName(), name))
            return defs->GetItems(i)->GetOptions().Contains(ixDescending);
    return false;
}

Boolean kxDataSetIsValidIndexField(TDataSet* DataSet, const String&, Boolean CaseSensitive) {
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return false;
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        // The negation binds before the comparison: the definition's case sensitivity is worked
        // out first and then compared with the one asked for.
        if (Selects(DataSet, def) && !def->GetOptions().Contains(ixCaseInsensitive) == CaseSensitive) return true;
    }
    return false;
}

Boolean kxDataSetIsValidIndexField(TDataSet* DataSet, const String& FieldName, Boolean CaseSensitive,
                                   String& IndexName) {
    // The name is filled in whatever the answer is, so it alone does not show that the check
    // succeeded.
    IndexName = kxGetIndexName(DataSet);
    return kxDataSetIsValidIndexField(DataSet, FieldName, CaseSensitive);
}

// Looks for an exact field list first and only then for an index that begins with Fields, so a
// closer match wins over an earlier one. The order must agree in both passes.
TIndexDef* kxGetIndexForFields(TDataSet* DataSet, const String& Fields, Boolean CaseInsensitive, Boolean Ascending) {
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return nullptr;
    const TIndexOptions wanted = Ascending ? TIndexOptions{} : TIndexOptions{ixDescending};
    auto qualifies = [&](TIndexDef* def) {
        // Reducing the options to these two lets one comparison check the direction and turn away
        // expression indexes, since wanted never contains ixExpression. The case test works one
        // way: asking for a case-insensitive index demands one, while not asking accepts either
        // kind.
        const TIndexOptions order = def->GetOptions() * TIndexOptions{ixDescending, ixExpression};
        return order == wanted && (!CaseInsensitive || def->GetOptions().Contains(ixCaseInsensitive));
    };
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        if (qualifies(def) && kxEqualStr(def->GetFields(), Fields)) return def;
    }
    const Integer length = Length(Fields);
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        const String& fields = def->GetFields();
        if (!qualifies(def) || Length(fields) < length || !kxEqualStr(Copy(fields, 1, length), Fields)) continue;
        // The prefix must end at a field boundary. For "City", an index on "City;Name" qualifies,
        // but "CityCode;Name" does not, since a C follows the four letters. Copy counts from 1 and
        // the brackets from 0, so position length is the character just after the prefix.
        if (Length(fields) == length || fields[size_t(length)] == u';') return def;
    }
    return nullptr;
}

Boolean kxHasIndex(TDataSet* DataSet) {
    return IsTkxTable(DataSet) && VarInt(kxGetVariable(DataSet, u"IndexFieldCount")) > 0;
}

Boolean kxIsTableQuery(TDataSet* DataSet) {
    return IsTkxTable(DataSet) && VarTrue(kxGetVariable(DataSet, u"IsQueryTable"));
}

Boolean kxIsClientCursor(TDataSet* DataSet) {
    // A TClientDataSet qualifies by its class alone, while the ADO classes depend on their cursor
    // type as well.
    if (kxIsClass(DataSet, u"TClientDataSet")) return true;
    return (kxIsClass(DataSet, u"TADOTable") || kxIsClass(DataSet, u"TADODataSet")) &&
           kxGetDatabaseCursorType(DataSet) == 1;
}

// ---- switching and sorting

void kxSetTableIndex(TDataSet* DataSet, const String& Fields) {
    TIndexDefs* defs = DefsOf(DataSet);
    if (!defs) return;
    // The definitions are refreshed before the search, so that indexes created since the last
    // update can be found.
    defs->Update();
    TIndexDef* def = defs->GetIndexForFields(Fields, false);
    if (!def) def = defs->GetIndexForFields(Fields, true);
    // An existing index is preferred. Without one, a client cursor is sorted by the fields, and
    // any other dataset keeps its present order.
    if (def) kxSetIndexName(DataSet, def->GetName());
    else if (kxIsClientCursor(DataSet)) kxDataSetSort(DataSet, Fields, false, false);
}

void kxDataSetSort(TDataSet* DataSet, const String& FieldName, Boolean Descending, Boolean CreateIndex) {
    if (!DataSet) return;
    TField* field = DataSet->FindField(FieldName);
    // Unknown fields and blobs cannot be sorted by, so the order stays unchanged.
    if (!field || field->IsBlob()) return;
    PPropInfo master = GetPropInfo(DataSet, u"MasterFields", tkStrings);
    const String masterFields = master ? GetStrProp(DataSet, master) : String();
    // The link fields of a master-detail relation must stay in front, or the new order would no
    // longer serve the link. With the master field "CustID", sorting by "Name" asks for
    // "CustID;Name".
    const String fields = masterFields.empty() ? FieldName : masterFields + u";" + FieldName;
    if (Descending) {
        // The first search insists on an index that ignores case; the second takes either kind.
        TIndexDef* def = kxGetIndexForFields(DataSet, fields, true, false);
        if (!def) def = kxGetIndexForFields(DataSet, fields, false, false);
        if (def) {
            kxSetIndexName(DataSet, def->GetName());
        } else if (kxIsClass(DataSet, u"TFDDataSet")) {
            // In FireDAC the letters after the colon belong to the field before it: D for
            // descending, N for ignoring case. Master fields in front therefore stay ascending.
            kxSetIndexFieldNames(DataSet, fields + u":DN");
        } else if (CreateIndex) {
            if (TIndexDefs* defs = DefsOf(DataSet)) {
                // The list is brought up to date before the new definition is added, and the index
                // is selected only after it exists.
                defs->Update();
                const String name = u"ktz" + fields;
                defs->Add(name, fields, TIndexOptions{ixDescending, ixCaseInsensitive});
                kxSetIndexName(DataSet, name);
            }
        }
        // The descending case ends here even when no way to sort was found; it does not fall back
        // to ascending order.
        return;
    }
    // Already sorted this way, so nothing is switched.
    if (kxGetIndexFieldNames(DataSet) == fields) return;
    TIndexDef* def = kxGetIndexForFields(DataSet, fields, true, true);
    if (!def) def = kxGetIndexForFields(DataSet, fields, false, true);
    // Without a suitable index the order is requested by field names, which leaves it to the
    // dataset to find a way.
    if (def) kxSetIndexName(DataSet, def->GetName());
    else kxSetIndexFieldNames(DataSet, fields);
}

void kxSetToIndexContainingField(TDataSet* DataSet, const String& FieldName) {
    if (!IsTkxTable(DataSet)) return;
    // The method is looked up by name at run time, and a table that does not publish it is left
    // alone.
    if (PMethodInfo m = MethodAddress(DataSet, u"SetToIndexContainingField")) InvokeMethod(DataSet, m, {FieldName});
}

// ---- the nearest search

Boolean kxTableFindNearest(TDataSet* DataSet, const String& Value, Integer FieldIndex) {
    // The search moves the dataset by a narrowed range, by a range start or by Locate, depending
    // on the table's options. Whichever way is taken, the result then tells whether the record
    // reached matches Value in the chosen index field.
    if (!kxIsClass(DataSet, u"TTable")) return false;
    const Boolean kxTable = IsTkxTable(DataSet);
    const Boolean narrow = kxTable && VarTrue(kxGetVariable(DataSet, u"NarrowSearch"));
    const Boolean syncByRange = kxTable && VarTrue(kxGetVariable(DataSet, u"SyncSQLByRange"));
    if (kxGetIndexFieldCount(DataSet) == 0) {
        MessageDlg(u"Table " + DataSet->GetName() + u": Table index not found", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    TField* f = kxGetIndexFields(DataSet, FieldIndex);
    if (!f) return false;
    const TFieldType type = f->GetDataType();
    const Boolean textSearch = !IsTypedGroup(type);
    // A number or date that does not parse is refused before the dataset is moved.
    if (!textSearch && !kxIsValidValue(type, Value)) return false;

    if (narrow) {
        // The object lives to the end of this branch, so the controls are enabled again before the
        // match is judged.
        TBusyDataSet busy(DataSet);
        if (textSearch && Value.empty()) {
            kxSetVariable(DataSet, u"FastCancelRange", Variant());
        } else if (textSearch) {
            TField* first = kxGetIndexFields(DataSet, 0);
            const Char upperChar = Char(VarInt(kxGetVariable(DataSet, u"NarrowSearchUpperChar")));
            String upper = Value;
            // The upper bound is Value filled up to the size of the first index field. With "Sm",
            // a size of 5 and z as the upper character, the range runs from "Sm" to "Smzzz" and
            // covers what begins with "Sm". A Value that already fills the field is its own upper
            // bound.
            const Integer room = first ? first->GetSize() : 0;
            while (Length(upper) < room) upper.push_back(upperChar);
            TIndexDef* def = nullptr;
            const String indexName = kxGetIndexName(DataSet);
            Boolean descending = false;
            if (!indexName.empty() || kxGetIndexFieldNames(DataSet).empty())
                if (TIndexDefs* defs = DefsOf(DataSet))
                    for (Integer i = 0; i < defs->GetCount() && !def; ++i)
                        if (AsciiSameText(defs->GetItems(i)->GetName(), indexName)) def = defs->GetItems(i);
            // A range has to start with the key that comes first in index order. In a descending
            // index that is the upper bound, so the two change places. When the order comes from
            // field names alone, def stays null and the order counts as ascending.
            descending = def && def->GetOptions().Contains(ixDescending);
            if (descending) kxGetVariableWithParams2(DataSet, u"SetRange", {upper}, {Value});
            else kxGetVariableWithParams2(DataSet, u"SetRange", {Value}, {upper});
        } else if (kxTable) {
            // Numbers and dates have no prefix to narrow by, so only the start of the range is set
            // and its end stays open.
            kxGetVariableWithParams2(DataSet, u"kxSetRangeStart", {Value}, {});
        }
    } else if (syncByRange && VarTrue(kxGetVariable(DataSet, u"IsSQLBased")) && !kxGetControlMasterSource(DataSet)) {
        // An SQL-based table without a master source is positioned by moving the start of its
        // range instead of by Locate.
        TBusyDataSet busy(DataSet);
        if (Value.empty()) {
            kxSetVariable(DataSet, u"FastCancelRange", Variant());
        } else if (FieldIndex >= 0 && FieldIndex <= 3) {
            std::vector<String> texts;
            // A key on a later index field needs the values in front of it, taken from the current
            // record. FieldIndex 2 gives the texts of fields 0 and 1, then Value. If one of them
            // is null, the dataset stays where it is.
            if (LeadingKeyTexts(DataSet, FieldIndex, texts, nullptr)) {
                texts.push_back(Value);
                const std::vector<TVarRec> start(texts.begin(), texts.end());
                kxGetVariableWithParams2(DataSet, u"kxSetRangeStart", TOpenArray(start), {});
            }
        }
    } else {
        TLocateOptions options{loPartialKey};
        // The comparison follows the index: case is ignored unless the active index is
        // case-sensitive.
        if (!kxDataSetIsCaseSensitiveIndex(DataSet)) options.Include(loCaseInsensitive);
        if (Value.empty()) {
            DataSet->First();
        } else if (FieldIndex == 0) {
            DataSet->Locate(f->GetFieldName(), Variant(Value), options);
        } else {
            std::vector<String> leading;
            String keyFields;
            if (LeadingKeyTexts(DataSet, FieldIndex, leading, &keyFields)) {
                keyFields += f->GetFieldName();
                // The bounds are inclusive, so the array has FieldIndex + 1 elements: the leading
                // values and, last, the search text. For an index on "Country;City" and FieldIndex
                // 1 it holds the current country and Value, which keeps the search within that
                // country.
                Variant values = VarArrayCreate({0, FieldIndex}, varVariant);
                for (Integer i = 0; i < FieldIndex; ++i) values.PutElement({i}, Variant(leading[size_t(i)]));
                values.PutElement({FieldIndex}, Variant(Value));
                DataSet->Locate(keyFields, values, options);
            }
        }
    }

    // Floating-point fields are compared as numbers, so "1.50" matches a field that shows 1.5. An
    // empty text matches only an empty field, and text that is not a number gives false instead of
    // an exception.
    if (type == ftFloat || type == ftCurrency) {
        if (Value.empty()) return f->GetAsString().empty();
        try {
            return f->GetAsFloat() == StrToFloat(Value);
        } catch (const EConvertError&) {
            return false;
        }
    }
    // Here the text itself must agree: "07" does not match a field that shows 7.
    if (IsExactTextType(type)) return Value == f->GetAsString();
    // For the remaining types it is enough that the field begins with Value, with ASCII letters
    // compared regardless of case. An empty Value matches any record.
    return AsciiLowerCase(f->GetAsString()).starts_with(AsciiLowerCase(Value));
}

void kxTableChangeIndex(TDataSet* DataSet, TIndexDef* IndexDef) {
    if (!IndexDef || !kxIsClass(DataSet, u"TTable")) return;
    const Boolean byRange = IsTkxTable(DataSet) && VarTrue(kxGetVariable(DataSet, u"SyncSQLByRange")) &&
                            VarTrue(kxGetVariable(DataSet, u"IsSQLBased"));
    // Tables that do not synchronise by range need nothing but the new name.
    if (!byRange) {
        kxSetIndexName(DataSet, IndexDef->GetName());
        return;
    }
    // Reopening may rebuild the definitions, IndexDef among them: keep what
    // is needed of it.
    const String indexName = IndexDef->GetName();
    const String indexFields = IndexDef->GetFields();
    if (VarText(kxGetVariable(DataSet, u"IndexName")) == indexName) return;
    // The controls come back with the cursor even when a step fails, or they
    // would stay frozen.
    TBusyDataSet busy(DataSet, false);
    std::vector<String> saved;
    // The key texts of the current record are read before the dataset closes, since they mark the
    // place to return to. A missing field leaves an empty entry so that later positions still line
    // up with the index.
    for (const String& name : SplitFields(indexFields)) {
        TField* f = DataSet->FindField(name);
        saved.push_back(f ? f->GetAsString() : String());
    }
    DataSet->DisableControls();
    // A second guard is needed because busy was told to leave the controls alone. It is destroyed
    // before busy, so the controls return first and the cursor after them.
    struct TEnable {
        TDataSet* D;
        ~TEnable() { D->EnableControls(); }
    } enable{DataSet};
    DataSet->Close();
    // The index changes while the dataset is closed, so Open already uses the new order.
    kxSetVariable(DataSet, u"indexName", Variant(indexName));
    DataSet->Open();
    // The order is fixed: SetRangeStart, then the key values, then ApplyRange. Values assigned in
    // between describe the start of the range; they are not edits to a record.
    kxSetVariable(DataSet, u"SetRangeStart", Variant());
    const Integer count = kxGetIndexFieldCount(DataSet);
    // The number of index fields is read again after opening and may differ from what was saved,
    // so both counts limit the loop. An entry that is not a field is passed over.
    for (Integer i = 0; i < count && i < Integer(saved.size()); ++i)
        if (auto* f = dynamic_cast<TField*>(kxGetVariableObject(DataSet, u"indexFields", Variant(i))))
            f->SetAsString(saved[size_t(i)]);
    kxSetVariable(DataSet, u"ApplyRange", Variant());
}

} // namespace velmora
