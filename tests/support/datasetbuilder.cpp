/*
 * Builds small client datasets from text tables and records what datasets, data sources and links
 * announce. The header row is parsed into field definitions, the dataset is created from them, and
 * the remaining rows pass through AssignLiteral, which picks a conversion by the field's native
 * kind. The recording link and RecordEvents write plain strings; given the same log, they show how
 * link notifications and events interleave. The order table holds the sequences to compare such a
 * log with.
 */
#include "tests/support/datasetbuilder.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"

#include <cstdio>
#include <stdexcept>

namespace velmora::test {

namespace {

// The defaults describe a column given by name alone: an optional string without a size.
struct TColumnSpec {
    String Name;
    TFieldType Type = ftString;
    Integer Size = 0;
    Boolean Required = false;
};

TColumnSpec ParseSpec(const String& Spec) {
    TColumnSpec c;
    String s = Spec;
    // The mark is taken off first because it follows the closing parenthesis, and the size below
    // is cut out on the assumption that the parenthesis is the last character.
    if (!s.empty() && s.back() == u'!') {
        c.Required = true;
        s.pop_back();
    }
    auto colon = s.find(u':');
    c.Name = s.substr(0, colon);
    String type = colon == String::npos ? String(u"String") : s.substr(colon + 1);
    auto paren = type.find(u'(');
    if (paren != String::npos) {
        // For "String(20)" the parenthesis is at 6 and the length is 10, so 10 - 6 - 2 = 2
        // characters are taken from position 7: "20".
        c.Size = StrToInt(type.substr(paren + 1, type.size() - paren - 2));
        type = type.substr(0, paren);
    }
    c.Type = FieldTypeFromName(u"ft" + type);
    if (c.Type == ftUnknown) throw std::invalid_argument("unknown type in dataset literal: " + StringToUtf8(type));
    return c;
}

TDateTime ParseDateLiteral(const String& V) {
    std::string s = StringToUtf8(V);
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    TDateTime r = 0;
    // A dash at index 4 marks a date, as in "1970-03-05"; "08:30" is too short and is read as a
    // time. The length test comes first so that index 4 exists.
    if (s.size() >= 10 && s[4] == '-') {
        // sscanf returns how many numbers it read. A date alone gives 3 and leaves the time parts
        // at zero. The last number counts whole milliseconds, so a fraction needs three digits:
        // ".500" is half a second, ".5" is 5 ms.
        int n = std::sscanf(s.c_str(), "%u-%u-%u %u:%u:%u.%u", &y, &mo, &d, &h, &mi, &sec, &ms);
        if (n < 3) throw std::invalid_argument("bad date literal " + s);
        r = EncodeDateTime(Word(y), Word(mo), Word(d), Word(h), Word(mi), Word(sec), Word(ms));
    } else {
        int n = std::sscanf(s.c_str(), "%u:%u:%u.%u", &h, &mi, &sec, &ms);
        // Hours and minutes are required; seconds and milliseconds stay zero when left out.
        if (n < 2) throw std::invalid_argument("bad time literal " + s);
        r = EncodeTime(Word(h), Word(mi), Word(sec), Word(ms));
    }
    return r;
}

// A null field becomes "nil", the spelling the expected sequences use for a change not tied to one
// field.
std::string FieldText(TField* F) { return F ? StringToUtf8(F->GetFieldName()) : "nil"; }

} // namespace

// Since empty text and "null" both clear the field, neither can be stored as a string value this
// way; set such a value on the field directly.
void AssignLiteral(TField* Field, const String& Value) {
    if (Value.empty() || Value == u"null") {
        Field->Clear();
        return;
    }
    switch (NativeKindOf(Field->GetDataType())) {
    case TNativeKind::DateTime:
        Field->SetAsDateTime(ParseDateLiteral(Value));
        break;
    case TNativeKind::Float:
        // Invariant settings keep "1.5" readable whatever the number format of the machine running
        // the tests.
        Field->SetAsFloat(StrToFloat(Value, TFormatSettings::Invariant()));
        break;
    case TNativeKind::Curr:
        Field->SetAsCurrency(StrToCurr(Value, TFormatSettings::Invariant()));
        break;
    default:
        Field->SetAsString(Value);
        break;
    }
}

// The definitions must be complete before CreateDataSet, which makes the dataset from them. A
// table with only a header gives an open dataset without records.
TClientDataSet* BuildDataSet(TComponent* Owner, std::initializer_list<TTableRow> Table) {
    auto* ds = new TClientDataSet(Owner);
    auto it = Table.begin();
    if (it == Table.end()) throw std::invalid_argument("dataset literal without a header");
    for (const String& spec : *it) {
        TColumnSpec c = ParseSpec(spec);
        ds->GetFieldDefs()->Add(c.Name, c.Type, c.Size, c.Required);
    }
    ds->CreateDataSet();
    for (++it; it != Table.end(); ++it) {
        ds->Append();
        // Values match fields by position. A row shorter than the header leaves its last fields
        // unassigned; a longer one would ask for a field index that does not exist.
        for (size_t i = 0; i < it->size(); ++i) AssignLiteral(ds->GetFields()->GetFields(static_cast<Integer>(i)), (*it)[i]);
        ds->Post();
    }
    // Appending leaves the cursor on the last row, so it is moved back for the caller.
    ds->First();
    return ds;
}

// A Count of zero or less skips the loop and gives an empty open dataset. The field pointers are
// looked up once and serve all rows.
TClientDataSet* BuildNumbered(TComponent* Owner, Integer Count) {
    auto* ds = new TClientDataSet(Owner);
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Add(u"Name", ftString, 20);
    ds->CreateDataSet();
    TField* id = ds->FieldByName(u"ID");
    TField* name = ds->FieldByName(u"Name");
    for (Integer i = 1; i <= Count; ++i) {
        ds->Append();
        id->SetAsInteger(i);
        name->SetAsString(u"n" + IntToStr(i));
        ds->Post();
    }
    ds->First();
    return ds;
}

// Unlike BuildDataSet, this does not return to the first record: the cursor stays where the last
// Post left it.
void AppendRows(TDataSet* DataSet, std::initializer_list<TTableRow> Rows) {
    for (const auto& row : Rows) {
        DataSet->Append();
        for (size_t i = 0; i < row.size(); ++i)
            AssignLiteral(DataSet->GetFields()->GetFields(static_cast<Integer>(i)), row[i]);
        DataSet->Post();
    }
}

std::vector<String> Column(TDataSet* DataSet, const String& FieldName) {
    std::vector<String> r;
    TBookmark bm = DataSet->GetBookmark();
    // Controls are disabled during the walk and enabled only after the position is restored, so
    // linked controls do not follow each step.
    DataSet->DisableControls();
    DataSet->First();
    while (!DataSet->GetEof()) {
        r.push_back(DataSet->FieldByName(FieldName)->GetAsString());
        DataSet->Next();
    }
    if (!bm.empty() && DataSet->BookmarkValid(bm)) DataSet->GotoBookmark(bm);
    DataSet->EnableControls();
    return r;
}

// Changing the link's active record makes the fields read another row of its window while the
// dataset's own cursor stays put. The saved index must be restored, or later field reads would
// come from the last row visited.
std::vector<String> TRecordingLink::Visible(const String& FieldName) {
    std::vector<String> r;
    TDataSet* ds = GetDataSet();
    Integer saved = GetActiveRecord();
    for (Integer i = 0; i < GetRecordCount(); ++i) {
        SetActiveRecord(i);
        r.push_back(ds->FieldByName(FieldName)->GetAsString());
    }
    SetActiveRecord(saved);
    return r;
}

// These overrides only log and do not call the base class. On or off is read from the link at the
// moment of the call, so the entry shows the state the link already reports when it is notified.
void TRecordingLink::ActiveChanged() { Log().push_back(GetActive() ? "ActiveChanged(on)" : "ActiveChanged(off)"); }
void TRecordingLink::CheckBrowseMode() { Log().push_back("CheckBrowseMode"); }
void TRecordingLink::DataSetChanged() { Log().push_back("DataSetChanged"); }
void TRecordingLink::DataSetScrolled(Integer Distance) { Log().push_back("DataSetScrolled(" + std::to_string(Distance) + ")"); }
void TRecordingLink::EditingChanged() { Log().push_back(GetEditing() ? "EditingChanged(on)" : "EditingChanged(off)"); }
void TRecordingLink::LayoutChanged() { Log().push_back("LayoutChanged"); }
void TRecordingLink::RecordChanged(TField* Field) { Log().push_back("RecordChanged(" + FieldText(Field) + ")"); }
void TRecordingLink::UpdateData() { Log().push_back("UpdateData"); }

// The handlers keep a reference to Log, so it must outlive them, and they replace handlers set
// earlier. Without a source only the dataset's events are recorded. The "ds." prefix separates
// data source entries from the others.
void RecordEvents(TDataSet* D, TDataSource* S, std::vector<std::string>& Log) {
    auto ev = [&Log](const char* Name) { return [&Log, Name](TDataSet*) { Log.push_back(Name); }; };
    D->BeforeOpen = ev("BeforeOpen");
    D->AfterOpen = ev("AfterOpen");
    D->BeforeClose = ev("BeforeClose");
    D->AfterClose = ev("AfterClose");
    D->BeforeInsert = ev("BeforeInsert");
    D->AfterInsert = ev("AfterInsert");
    D->BeforeEdit = ev("BeforeEdit");
    D->AfterEdit = ev("AfterEdit");
    D->BeforePost = ev("BeforePost");
    D->AfterPost = ev("AfterPost");
    D->BeforeCancel = ev("BeforeCancel");
    D->AfterCancel = ev("AfterCancel");
    D->BeforeDelete = ev("BeforeDelete");
    D->AfterDelete = ev("AfterDelete");
    D->BeforeScroll = ev("BeforeScroll");
    D->AfterScroll = ev("AfterScroll");
    D->OnNewRecord = ev("OnNewRecord");
    if (!S) return;
    S->OnStateChange = [&Log](TObject*) { Log.push_back("ds.OnStateChange"); };
    S->OnDataChange = [&Log](TObject*, TField* F) { Log.push_back("ds.OnDataChange(" + FieldText(F) + ")"); };
    S->OnUpdateData = [&Log](TObject*) { Log.push_back("ds.OnUpdateData"); };
}

// Run Arrange before recording starts, or clear the log after it, since Expected covers Act alone;
// Arrange may be empty and must be tested before it is called. In "scroll past the window", the
// link shows records 1 to 5, MoveBy(4) reaches 5 and MoveBy(2) reaches 7, so the window shifts by
// 2 to show 3 to 7. A move within the window reports 0.
const std::vector<TOrderCase>& DataLinkOrderTable() {
    // In "move while editing", UpdateData comes twice: once for the move's own check, then again
    // at the start of the complete "post" sequence, after which the scroll follows. "close while
    // editing" lists no post or cancel events.
    static const std::vector<TOrderCase> table = {
        {"scroll inside the window", nullptr, [](TDataSet* d) { d->Next(); },
         {"CheckBrowseMode", "BeforeScroll", "DataSetScrolled(0)", "ds.OnDataChange(nil)", "AfterScroll"}},
        {"scroll past the window", [](TDataSet* d) { d->MoveBy(4); }, [](TDataSet* d) { d->MoveBy(2); },
         {"CheckBrowseMode", "BeforeScroll", "DataSetScrolled(2)", "ds.OnDataChange(nil)", "AfterScroll"}},
        {"last", nullptr, [](TDataSet* d) { d->Last(); },
         {"CheckBrowseMode", "BeforeScroll", "DataSetChanged", "ds.OnDataChange(nil)", "AfterScroll"}},
        {"edit", nullptr, [](TDataSet* d) { d->Edit(); },
         {"CheckBrowseMode", "BeforeEdit", "EditingChanged(on)", "ds.OnStateChange", "RecordChanged(nil)",
          "ds.OnDataChange(nil)", "AfterEdit"}},
        {"field change", [](TDataSet* d) { d->Edit(); },
         [](TDataSet* d) { d->FieldByName(u"Name")->SetAsString(u"x"); },
         {"RecordChanged(Name)", "ds.OnDataChange(Name)"}},
        {"post", [](TDataSet* d) { d->Edit(); d->FieldByName(u"Name")->SetAsString(u"x"); },
         [](TDataSet* d) { d->Post(); },
         {"UpdateData", "ds.OnUpdateData", "CheckBrowseMode", "BeforePost", "EditingChanged(off)", "ds.OnStateChange",
          "DataSetChanged", "ds.OnDataChange(nil)", "AfterPost"}},
        {"cancel", [](TDataSet* d) { d->Edit(); }, [](TDataSet* d) { d->Cancel(); },
         {"CheckBrowseMode", "BeforeCancel", "EditingChanged(off)", "ds.OnStateChange", "DataSetChanged",
          "ds.OnDataChange(nil)", "AfterCancel"}},
        {"insert", nullptr, [](TDataSet* d) { d->Insert(); },
         {"CheckBrowseMode", "BeforeInsert", "BeforeScroll", "EditingChanged(on)", "ds.OnStateChange", "OnNewRecord",
          "DataSetChanged", "ds.OnDataChange(nil)", "AfterInsert", "AfterScroll"}},
        {"delete", nullptr, [](TDataSet* d) { d->Delete(); },
         {"CheckBrowseMode", "BeforeDelete", "BeforeScroll", "DataSetChanged", "ds.OnDataChange(nil)", "AfterDelete",
          "AfterScroll"}},
        {"move while editing", [](TDataSet* d) { d->Edit(); d->FieldByName(u"Name")->SetAsString(u"x"); },
         [](TDataSet* d) { d->Next(); },
         {"CheckBrowseMode", "UpdateData", "ds.OnUpdateData", "UpdateData", "ds.OnUpdateData", "CheckBrowseMode",
          "BeforePost", "EditingChanged(off)", "ds.OnStateChange", "DataSetChanged", "ds.OnDataChange(nil)",
          "AfterPost", "BeforeScroll", "DataSetScrolled(0)", "ds.OnDataChange(nil)", "AfterScroll"}},
        {"close", nullptr, [](TDataSet* d) { d->Close(); },
         {"BeforeClose", "ActiveChanged(off)", "ds.OnStateChange", "AfterClose"}},
        {"close while editing", [](TDataSet* d) { d->Edit(); }, [](TDataSet* d) { d->Close(); },
         {"BeforeClose", "ActiveChanged(off)", "EditingChanged(off)", "ds.OnStateChange", "AfterClose"}},
    };
    return table;
}

} // namespace velmora::test
