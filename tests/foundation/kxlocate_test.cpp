/*
 * Exercises the record search, kxFindMatch and kxDataSetFindRecord, on a four-row in-memory
 * dataset. The searches can reach a record by three routes: a scan, the dataset's own Locate, or a
 * key lookup on the active index. Two dataset subclasses record the calls they receive, so a test
 * can check the route as well as the record found. The fixture builds the rows and leaves the
 * cursor on the first one. Most tests then check two things: where the cursor ends after a hit,
 * and that a miss leaves it where it started.
 */
#include "foundation/kxlocate.h"

#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/clientdataset.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

// A client dataset that tells whether its own Locate was asked, and with
// which options.
class TLocatingDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TLocatingDataSet, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    // Notes the call before passing it on, so a Locate that finds nothing is recorded too. A
    // case-insensitive start search for smith on Name is stored as "Name=smith ci partial";
    // without options the entry is just "Name=smith".
    Boolean Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override {
        Located.push_back(StringToUtf8(KeyFields + u"=" + KeyValues.AsString()) +
                          (Options.Contains(loCaseInsensitive) ? " ci" : "") +
                          (Options.Contains(loPartialKey) ? " partial" : ""));
        return TClientDataSet::Locate(KeyFields, KeyValues, Options);
    }
    std::vector<std::string> Located;
};
VELMORA_PUBLISHED(TLocatingDataSet) {}

// The pack's table as the search sees it: it answers the key lookups on its
// active index (each heard in Log) over the client dataset's order.
class TkxTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TkxTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;

    // Names are compared in upper case, so callers may use any casing. An unknown name gives an
    // empty Variant rather than an error.
    Variant GetVariable(const String& VariableName) {
        const String name = UpperCase(VariableName);
        if (name == u"INDEXFIELDCOUNT") return kxGetIndexFieldCount(this);
        if (name == u"ISQUERYTABLE") return false;
        if (name == u"INDEXNAME") return GetIndexName();
        return Variant();
    }
    TObject* GetVariableObject(const String& VariableName, const Variant& Param) {
        if (UpperCase(VariableName) == u"INDEXFIELDS") return kxGetIndexFields(this, Param.AsInteger());
        return nullptr;
    }
    // Handles both key lookups by walking the records in index order. Only the first start value
    // is used and the end values are ignored. The leading index field is read without a check, so
    // an index must be active.
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray) {
        const String name = UpperCase(VariableName);
        const String key = StartValues.size() ? StartValues[0].VString() : String();
        // Logged before the lookup and with the key exactly as received, so the log shows misses
        // as well as any upper-casing done by the caller.
        Log.push_back(StringToUtf8(name + u"(" + key + u")"));
        TField* f0 = kxGetIndexFields(this, 0);
        // Field values and key are folded only when the index itself ignores case, so comparisons
        // agree with the order of the records.
        const Boolean ci = !kxDataSetIsCaseSensitiveIndex(this);
        auto prep = [&](const String& s) { return ci ? AnsiUpperCase(s) : s; };
        if (name == u"FINDKEY") {
            // Like the engine's: a missing key leaves the cursor alone.
            const TBookmark start = GetBookmark();
            for (First(); !GetEof(); Next())
                if (prep(f0->GetAsString()) == prep(key)) return true;
            // The loop has moved the cursor to the end by now; without this a miss would lose the
            // caller's record.
            GotoBookmark(start);
            return false;
        }
        // Returns Null whether or not the record reached really starts with the key, so the caller
        // has to inspect it. With ADAMS, JONES, SMITH and SMITHERS, "SM" stops on SMITH, but so
        // does "K".
        if (name == u"FINDNEAREST") {
            // The first key not below the one sought, else the last record.
            for (First(); !GetEof(); Next())
                if (prep(f0->GetAsString()) >= prep(key)) return Null();
            Last();
        }
        return Null();
    }
    std::vector<std::string> Log;
};

VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
}

class LocateTest : public VelmoraTest {
protected:
    // Builds the shared rows in a dataset of type T. Field and index definitions must be added
    // before CreateDataSet, and each row lists its values in the order of the field definitions.
    // Without an index the order is Adams, Smith, Jones, smithers; with an index on Name, Jones
    // comes before Smith.
    template <class T = TClientDataSet>
    T* People(std::initializer_list<std::tuple<String, String, TIndexOptions>> Defs = {}, String IndexName = {}) {
        auto* ds = new T(nullptr);
        // Handed to the fixture at once, so tests can use the raw pointer without deleting it.
        FOwned.emplace_back(ds);
        ds->GetFieldDefs()->Add(u"Name", ftString, 20);
        ds->GetFieldDefs()->Add(u"City", ftString, 20);
        ds->GetFieldDefs()->Add(u"Salary", ftFloat);
        ds->GetFieldDefs()->Add(u"Born", ftDate);
        ds->GetFieldDefs()->Add(u"Notes", ftMemo);
        for (const auto& [name, fields, options] : Defs) ds->GetIndexDefs()->Add(name, fields, options);
        ds->CreateDataSet();
        // The values serve particular cases: Smith and smithers share a start but differ in case,
        // Jones has an empty City, and only 400.25 contains "00.2".
        test::AppendRows(ds, {{u"Adams", u"Bath", u"400.25", u"1970-07-08", u"{\\rtf1 plain \\i note\\i0}"},
                              {u"Smith", u"Leeds", u"1.5", u"1980-01-02", u"{\\rtf1 Hello \\b World\\b0}"},
                              {u"Jones", u"", u"300", u"1995-05-06", u""},
                              {u"smithers", u"York", u"200", u"1990-03-04", u"{\\rtf1 other}"}});
        if (!IndexName.empty()) ds->SetIndexName(IndexName);
        // Adams comes first in insertion order and in the Name indexes used here, so each test
        // starts from the same record.
        ds->First();
        return ds;
    }
    static String Name(TDataSet* ds) { return ds->FieldByName(u"Name")->GetAsString(); }

    std::vector<std::unique_ptr<TComponent>> FOwned;
};

// ---- the scan, on a dataset without an index

TEST_F(LocateTest, ScanMatchesByTypeAndCase) {
    struct Case {
        const char* Name;
        // False starts after the current record and does not wrap: from Adams, a search for adams
        // finds nothing although the current record holds it.
        Boolean FromBeginning;
        const char16_t* Field;
        const char16_t* Value;
        // For the float field the match type decides the comparison: an exact "1.50" equals the
        // stored 1.5, while "00.2" is looked for within the text of 400.25.
        TkxLocateMatchType Match;
        Boolean CaseSensitive;
        Boolean Found;
        const char16_t* Current; // Name afterwards; Adams is where each starts
    } cases[] = {
        {"start, any case", true, u"Name", u"sm", mtPartialMatchStart, false, true, u"Smith"},
        {"start, case kept", true, u"Name", u"sm", mtPartialMatchStart, true, true, u"smithers"},
        {"anywhere", true, u"Name", u"ONE", mtPartialMatchAny, false, true, u"Jones"},
        {"exact needs the whole value", true, u"Name", u"smith", mtExactMatch, false, true, u"Smith"},
        {"exact prefix is no match", true, u"Name", u"smit", mtExactMatch, false, false, u"Adams"},
        {"first record tested from the beginning", true, u"Name", u"adams", mtExactMatch, false, true, u"Adams"},
        {"not from the beginning skips the current", false, u"Name", u"adams", mtExactMatch, false, false, u"Adams"},
        {"empty text, exact: the empty value", true, u"City", u"", mtExactMatch, false, true, u"Jones"},
        {"empty text, anywhere: nothing", true, u"City", u"", mtPartialMatchAny, false, false, u"Adams"},
        {"empty text, start: nothing", true, u"City", u"", mtPartialMatchStart, false, false, u"Adams"},
        {"float 1.50 is 1.5", true, u"Salary", u"1.50", mtExactMatch, false, true, u"Smith"},
        {"float by any text", true, u"Salary", u"00.2", mtPartialMatchAny, false, true, u"Adams"},
        {"not a number never matches a float", true, u"Salary", u"abc", mtExactMatch, false, false, u"Adams"},
        {"date typed in the locale's form", true, u"Born", u"1/2/1980", mtExactMatch, false, true, u"Smith"},
        {"rich text by its plain text", true, u"Notes", u"hello world", mtExactMatch, false, true, u"Smith"},
        {"not by its control words", true, u"Notes", u"\\b", mtPartialMatchAny, false, false, u"Adams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new dataset for each case, so a cursor moved by one hit cannot affect the next.
        TClientDataSet* ds = People();
        // The last argument is false, which keeps the dataset's own Locate out of it.
        EXPECT_EQ(kxFindMatch(c.FromBeginning, ds, c.Field, c.Value, c.Match, c.CaseSensitive, false), c.Found);
        EXPECT_EQ(Name(ds), c.Current);
        // Checked after misses too: the controls must be enabled again however the search ends.
        EXPECT_FALSE(ds->ControlsDisabled());
    }
}

TEST_F(LocateTest, NextSearchFindsTheNextRecordOrStaysWhereItWas) {
    TClientDataSet* ds = People();
    ASSERT_TRUE(kxFindMatch(true, ds, u"Name", u"sm", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(ds), u"Smith");
    ASSERT_TRUE(kxFindMatch(false, ds, u"Name", u"sm", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(ds), u"smithers");
    // No record after smithers matches. Smith, earlier in the order, must not be found by wrapping
    // round.
    EXPECT_FALSE(kxFindMatch(false, ds, u"Name", u"sm", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(ds), u"smithers");
}

TEST_F(LocateTest, NumbersTypedWithTheLocalesSeparator) {
    // Set before the rows are built, so the comma is in force both while they are stored and while
    // they are searched. The row texts themselves keep the point.
    FormatSettings.DecimalSeparator = u',';
    TClientDataSet* ds = People();
    EXPECT_TRUE(kxFindMatch(true, ds, u"Salary", u"400,25", mtExactMatch, false, false));
    EXPECT_EQ(Name(ds), u"Adams");
    EXPECT_TRUE(kxFindMatch(true, ds, u"Salary", u"1,50", mtExactMatch, false, false));
    EXPECT_EQ(Name(ds), u"Smith");
}

TEST_F(LocateTest, EditedRecordIsPostedFirst) {
    TClientDataSet* ds = People();
    ds->Edit();
    ds->FieldByName(u"Name")->SetAsString(u"Zed");
    // No stored row holds Zed until the edit is posted, so a hit shows that the pending change was
    // saved rather than dropped.
    EXPECT_TRUE(kxFindMatch(true, ds, u"Name", u"zed", mtExactMatch, false, false));
    EXPECT_EQ(ds->GetState(), dsBrowse);
}

TEST_F(LocateTest, MissingFieldWarnsAndStays) {
    TClientDataSet* ds = People();
    // Moves off the first record, so that staying put can be told from a jump to the beginning.
    ds->Next();
    // The answer has to be queued before the search, because the warning is raised during it.
    ScriptedDialogs().Answer(IDOK);
    EXPECT_FALSE(kxFindMatch(true, ds, u"Nope", u"x", mtExactMatch, false, false));
    // Stops the test here if no dialog was shown, since the next lines read the first entry.
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Field Nope not found.");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
    EXPECT_EQ(Name(ds), u"Smith");
}

TEST_F(LocateTest, RichTextIsComparedWithoutAnActiveForm) {
    ASSERT_EQ(Screen->GetActiveForm(), nullptr);
    TClientDataSet* ds = People();
    EXPECT_TRUE(kxFindMatch(true, ds, u"Notes", u"OTHER", mtExactMatch, false, false));
    EXPECT_EQ(Name(ds), u"smithers");
    // Plain memo text is read as it stands.
    EXPECT_TRUE(kxFindMatch(true, ds, u"Notes", u"plain", mtPartialMatchStart, false, false));
    // Adams's memo is stored with a leading \rtf1, so "plain" can only be its start once the
    // control words are removed.
    EXPECT_EQ(Name(ds), u"Adams");
}

TEST_F(LocateTest, ErrorWhileScanningPassesAfterRestoring) {
    TClientDataSet* ds = People();
    ds->Next();
    // The scan goes from Smith over Jones to smithers, where this throws. Searching for nobody
    // makes sure it gets that far.
    ds->AfterScroll = [](TDataSet* d) {
        if (d->FieldByName(u"Name")->GetAsString() == u"smithers") throw EDatabaseError(u"read failed");
    };
    EXPECT_THROW(kxFindMatch(false, ds, u"Name", u"nobody", mtExactMatch, false, false), EDatabaseError);
    ds->AfterScroll = nullptr;
    EXPECT_EQ(Name(ds), u"Smith");
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(LocateTest, BoundControlsSeeOneRefreshForTheWholeScan) {
    TClientDataSet* ds = People();
    std::vector<std::string> log;
    test::TRecordingLink link(&log);
    TDataSource source(nullptr);
    source.SetDataSet(ds);
    link.SetDataSource(&source);
    // Drops whatever attaching the link logged, leaving only the events of the search.
    log.clear();
    // smithers is the last of the four rows, so the scan passes over all of them and any
    // notification per record would show up in the log.
    ASSERT_TRUE(kxFindMatch(true, ds, u"Name", u"smithers", mtExactMatch, false, false));
    // The move to the first record, then nothing while the records are
    // visited, and one refresh for the match.
    EXPECT_EQ(log, (std::vector<std::string>{"CheckBrowseMode", "CheckBrowseMode", "DataSetChanged",
                                             "DataSetChanged"}));
}

// ---- the dataset's own Locate

TEST_F(LocateTest, LocateMethodOnExactAndStartFromTheBeginning) {
    struct Case {
        const char* Name;
        Boolean FromBeginning;
        TkxLocateMatchType Match;
        Boolean CaseSensitive;
        const char* Located; // "" when the search scans instead
    } cases[] = {
        {"exact, any case", true, mtExactMatch, false, "Name=smith ci"},
        {"exact, case kept", true, mtExactMatch, true, "Name=smith"},
        {"start, any case", true, mtPartialMatchStart, false, "Name=smith ci partial"},
        {"anywhere scans", true, mtPartialMatchAny, false, ""},
        {"a next search scans", false, mtExactMatch, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLocatingDataSet* ds = People<TLocatingDataSet>();
        // The result is ignored; only the route taken matters here.
        kxFindMatch(c.FromBeginning, ds, u"Name", u"smith", c.Match, c.CaseSensitive, true);
        EXPECT_EQ(ds->Located.empty() ? std::string() : ds->Located[0], c.Located);
    }
}

// ---- the index shortcut of the pack's table

TEST_F(LocateTest, ExactKeyIsOneLookupOnTheLeadingIndexField) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"Name", {ixCaseInsensitive}}}, u"ByName");
    ASSERT_TRUE(kxFindMatch(true, t, u"Name", u"jones", mtExactMatch, false, false));
    EXPECT_EQ(Name(t), u"Jones");
    // The typed jones arrives as JONES, so the search folds the key itself before asking a
    // case-insensitive index.
    EXPECT_EQ(t->Log, (std::vector<std::string>{"FINDKEY(JONES)"}));
    // The current record holds the key: a next search scans on instead.
    t->Log.clear();
    EXPECT_FALSE(kxFindMatch(false, t, u"Name", u"jones", mtExactMatch, false, false));
    EXPECT_TRUE(t->Log.empty());
    EXPECT_EQ(Name(t), u"Jones");
}

TEST_F(LocateTest, ExactKeyMissLeavesTheTableWhereItWas) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"Name", {ixCaseInsensitive}}}, u"ByName");
    // In index order this is Jones, not Smith.
    t->Next();
    const String start = Name(t);
    EXPECT_FALSE(kxFindMatch(true, t, u"Name", u"nobody", mtExactMatch, false, false));
    EXPECT_EQ(Name(t), start);
}

TEST_F(LocateTest, CaseOfTheIndexMustAgreeForTheShortcut) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"Name", {}}}, u"ByName");
    EXPECT_TRUE(kxFindMatch(true, t, u"Name", u"jones", mtExactMatch, false, false));
    EXPECT_TRUE(t->Log.empty()); // a case-sensitive index, a case-insensitive search: the scan
    EXPECT_EQ(Name(t), u"Jones");
}

TEST_F(LocateTest, StartMatchGoesToTheNearestKey) {
    // Index order: Adams, Jones, Smith, smithers (upper-cased keys).
    TkxTable* t = People<TkxTable>({{u"ByName", u"Name", {ixCaseInsensitive}}}, u"ByName");
    // The lookup stops on SMITH, the first key not below SM, and that record does start with the
    // text.
    ASSERT_TRUE(kxFindMatch(true, t, u"Name", u"sm", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(t), u"Smith");
    EXPECT_EQ(t->Log, (std::vector<std::string>{"FINDNEAREST(SM)"}));
    // The current record matches: only the record after it is looked at.
    t->Log.clear();
    ASSERT_TRUE(kxFindMatch(false, t, u"Name", u"sm", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(t), u"smithers");
    EXPECT_TRUE(t->Log.empty());
}

TEST_F(LocateTest, NearestKeyMissLeavesTheTableWhereItWas) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"Name", {ixCaseInsensitive}}}, u"ByName");
    t->Next(); // Jones
    // The nearest key to "K" is Smith, which does not start with it.
    EXPECT_FALSE(kxFindMatch(true, t, u"Name", u"k", mtPartialMatchStart, false, false));
    EXPECT_EQ(Name(t), u"Jones");
    // A text sorting before the current key answers at once.
    t->Log.clear();
    // Keys after JONES only grow, so no later record can start with B and neither a lookup nor a
    // scan is needed.
    EXPECT_FALSE(kxFindMatch(false, t, u"Name", u"b", mtPartialMatchStart, false, false));
    EXPECT_TRUE(t->Log.empty());
    EXPECT_EQ(Name(t), u"Jones");
}

// ---- kxDataSetFindRecord

TEST_F(LocateTest, FindRecordKeepsARecordThatHoldsTheKey) {
    TClientDataSet* ds = People();
    ds->Next(); // Smith
    // Value comes before field name here, the reverse of kxFindMatch.
    EXPECT_TRUE(kxDataSetFindRecord(ds, u"SMITH", u"Name", mtPartialMatchStart, false));
    EXPECT_EQ(ds->GetRecNo(), 2);
    EXPECT_TRUE(kxDataSetFindRecord(ds, u"Jones", u"Name", mtExactMatch, true));
    EXPECT_EQ(Name(ds), u"Jones");
    // Case counts in this call, so ADAMS does not match Adams and the cursor stays on Jones.
    EXPECT_FALSE(kxDataSetFindRecord(ds, u"ADAMS", u"Name", mtExactMatch, true));
    EXPECT_EQ(Name(ds), u"Jones");
    // An unknown field raises an exception here, whereas kxFindMatch shows a warning and returns
    // false.
    EXPECT_THROW(kxDataSetFindRecord(ds, u"x", u"Nope", mtExactMatch, false), EDatabaseError);
}

} // namespace
} // namespace velmora
