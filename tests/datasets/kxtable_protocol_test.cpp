/*
 * Drives a TkxTable over a small SQLite table of people, mostly through calls that name a property
 * or action by string, as the controls do. The fixture builds the file and its indexes through the
 * session, then opens the table under test on the case-insensitive name index, so most searches
 * and ranges start from that order. Tests judge a search by the record the cursor ends on and a
 * range by the column of values still visible. Table state carries over from step to step inside a
 * test, so many expectations depend on the calls before them. The last test reopens the same file
 * through a second database marked as SQL based, where keys are found by ranges.
 */
#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// People with four indexes: a case-sensitive and a case-insensitive one on
// LastName;FirstName, a longer one on LastName;FirstName;City and a
// case-sensitive one on City.
class TableProtocolTest : public test::VelmoraTest {
protected:
    // Builds the file first, through the session's own database object, and opens the table last,
    // because Open() names the ByNameCI index, which has to exist by then.
    void SetUp() override {
        test::VelmoraTest::SetUp();
        FFolder = std::make_unique<test::TTempFolder>("velmora-kxtable-protocol");
        FFile = Utf8ToString(FFolder->File("people.sqlite"));
        TDatabase* db = Session()->OpenDatabase(FFile);
        db->Execute(u"CREATE TABLE People (LastName VARCHAR(20), FirstName VARCHAR(20), City VARCHAR(20))");
        db->Execute(u"CREATE INDEX ByNameCS ON People (LastName, FirstName)");
        db->Execute(u"CREATE INDEX ByNameCI ON People (LastName COLLATE NOCASE, FirstName COLLATE NOCASE)");
        db->Execute(u"CREATE INDEX ByNameCity ON People (LastName COLLATE NOCASE, FirstName COLLATE NOCASE, "
                    u"City COLLATE NOCASE)");
        db->Execute(u"CREATE INDEX ByCity ON People (City)");
        // In ByNameCI order the rows read Adams Cy, Brown Di, Jones Bo, Smith Ann, Smith Jay. The
        // searches and ranges below rely on this order and on the count of five.
        db->Execute(u"INSERT INTO People VALUES ('Smith','Ann','Oslo'), ('Jones','Bo','Rome'), "
                    u"('Smith','Jay','Lima'), ('Adams','Cy','Kiev'), ('Brown','Di','Oslo')");
        FTable.reset(Open());
        FTable->SetName(u"People");
    }
    // Releases in reverse order of use: the table before the sessions it works through, and the
    // sessions before the folder that holds their database file.
    void TearDown() override {
        FTable.reset();
        ResetSessions();
        FFolder.reset();
        test::VelmoraTest::TearDown();
    }
    // Returns a new, open table that the caller owns. SetUp hands it to FTable; a test that wants
    // a second cursor on the same rows wraps its own.
    TkxTable* Open() {
        auto* t = new TkxTable(nullptr);
        t->SetDatabaseName(FFile);
        t->SetTableName(u"People");
        t->SetIndexName(u"ByNameCI");
        t->Open();
        return t;
    }
    TkxTable* T() { return FTable.get(); }
    // Last and First read the current record, so they serve as the check of where a search left
    // the cursor.
    String Last() { return T()->FieldByName(u"LastName")->GetAsString(); }
    String First() { return T()->FieldByName(u"FirstName")->GetAsString(); }

    std::unique_ptr<test::TTempFolder> FFolder;
    String FFile;
    std::unique_ptr<TkxTable> FTable;
};

// Makes null and empty variants visible as "<empty>", which keeps them apart from an empty string:
// MASTERFIELDS answers "", while an unknown name answers "<empty>".
String Text(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V) ? u"<empty>" : V.AsString(); }

// Every name GetVariable answers, read by name as the controls read it, in
// the spelling of the table and in others.
TEST_F(TableProtocolTest, EveryGetVariableNameAnswersInAnySpelling) {
    // Three values are stored beforehand, so that the rows for NarrowSearch, CalcLookupLinks and
    // UPTODATE show what was set.
    T()->SetNarrowSearch(true);
    kxSetVariable(T(), u"CalcLookupLinks", u"a;b");
    kxSetVariable(T(), u"upToDate", true);
    struct Case {
        const char16_t* Name;
        String Expected;
    } cases[] = {
        {u"ISDBASETABLE", u"False"},     {u"IndexFieldCount", u"2"},    {u"indexname", u"ByNameCI"},
        {u"NarrowSearch", u"True"},      {u"MASTERFIELDS", u""},        {u"SyncSQLByRange", u"False"},
        {u"IsSQLBased", u"False"},       {u"IsSequencable", u"False"},  {u"InFindRecordCount", u"0"},
        {u"IsParadoxTable", u"False"},   {u"ISPARADOXTABLE", u"False"}, {u"IndexFieldName", u"LastName"},
        {u"CalcLookupLinks", u"a;b"},    {u"InLookupLink", u"False"},   {u"UPTODATE", u"True"},
        {u"UpToDateRes", u"False"},      {u"IgnoreMasterLink", u"False"},
        {u"NarrowSearchUpperChar", u"255"}, {u"IsQueryTable", u"False"}, {u"NoSuchVariable", u"<empty>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(kxGetVariable(T(), c.Name)), c.Expected) << StringToUtf8(c.Name);
    }
    // Unknown names answer differently by call: an empty variant with one parameter, a null one
    // with two lists, a null pointer for objects. Text() would blur the first two, so they are
    // tested directly.
    EXPECT_TRUE(VarIsEmpty(T()->GetVariableWithParams(u"Nothing", 1)));
    EXPECT_TRUE(VarIsNull(T()->GetVariableWithParams2(u"Nothing", {}, {})));
    EXPECT_EQ(T()->GetVariableObject(u"Nothing", 0), nullptr);
}

TEST_F(TableProtocolTest, TableKindsFollowTheTableName) {
    struct Case {
        const char16_t* Name;
        bool Paradox, DBase;
    } cases[] = {{u"people.db", true, false}, {u"PEOPLE.DB", true, false}, {u"people.dbf", false, true},
                 {u"People.DBF", false, true}, {u"people.cds", false, false}, {u"", false, false},
                 // The extension decides, not a ".db" anywhere in the path.
                 {u"my.dbfiles/people.cds", false, false}, {u"old.db.bak/web", false, false},
                 {u"people.dbf.txt", false, false}, {u"data.dbx/people.db", true, false}};
    // The table stays closed from here on, so the names below need no files behind them; the kind
    // is worked out from the name and the table type.
    T()->Close();
    for (const Case& c : cases) {
        T()->SetTableName(c.Name);
        EXPECT_EQ(kxGetVariable(T(), u"IsParadoxTable").AsBoolean(), c.Paradox) << StringToUtf8(c.Name);
        EXPECT_EQ(kxGetVariable(T(), u"IsDBaseTable").AsBoolean(), c.DBase) << StringToUtf8(c.Name);
    }
    // A table type other than the default decides alone.
    T()->SetTableName(u"people.cds");
    T()->SetTableType(ttParadox);
    EXPECT_TRUE(T()->IsParadoxTable());
    EXPECT_FALSE(T()->IsDBaseTable());
    // The opposite clash: the extension says Paradox while the type says dBASE, and the type wins.
    T()->SetTableName(u"people.db");
    T()->SetTableType(ttDBase);
    EXPECT_FALSE(T()->IsParadoxTable());
    EXPECT_TRUE(T()->IsDBaseTable());
}

// "?" is the answer when no index fits. Fields must be whole names from the start of an index:
// LastName alone fits, but "LastName;First" and FirstName do not. City shows the difference
// between the two variables: FieldsToIndex falls back to the case-sensitive ByCity, while
// FieldsToIndexWithCase with false refuses it.
TEST_F(TableProtocolTest, IndexesForFieldsPreferExactCaseInsensitiveOnes) {
    struct Case {
        const char16_t* Variable;
        Variant Params;
        const char16_t* Expected;
    } cases[] = {
        {u"FieldsToIndex", u"LastName;FirstName", u"ByNameCI"},
        {u"FIELDSTOINDEX", u"lastname;firstname", u"ByNameCI"},
        {u"FieldsToIndex", u"LastName", u"ByNameCI"},
        {u"FieldsToIndex", u"LastName;First", u"?"},
        {u"FieldsToIndex", u"City", u"ByCity"},
        {u"FieldsToIndex", u"FirstName", u"?"},
        {u"FieldsToIndexWithCase", VarArrayOf({u"LastName;FirstName", true}), u"ByNameCS"},
        {u"FIELDSTOINDEXWITHCASE", VarArrayOf({u"LastName;FirstName", false}), u"ByNameCI"},
        {u"fieldstoindexwithcase", VarArrayOf({u"LastName;FirstName;City", false}), u"ByNameCity"},
        {u"FieldsToIndexWithCase", VarArrayOf({u"City", false}), u"?"},
        {u"FieldsToIndexWithCase", VarArrayOf({u"City", true}), u"ByCity"},
    };
    // A parameter may be a plain field list or an array whose first element is the list; the
    // failure message prints the list in both cases.
    for (const Case& c : cases)
        EXPECT_EQ(Text(kxGetVariableWithParams(T(), c.Variable, c.Params)), c.Expected)
            << StringToUtf8(Text(VarIsArray(c.Params) ? c.Params[0] : c.Params));
    // Index names are matched in their exact spelling here, unlike the field names above, so
    // "bycity" gives an empty list.
    EXPECT_EQ(T()->IndexToFields(u"ByCity"), u"City");
    EXPECT_EQ(T()->IndexToFields(u"bycity"), u"");
}

TEST_F(TableProtocolTest, KeySearchesAndRangesByName) {
    // KXFINDKEY and FINDKEY position on a key; a missing key stays put.
    EXPECT_TRUE(kxGetVariableWithParams2(T(), u"kxFindKey", {u"smith", u"jay"}, {}).AsBoolean());
    EXPECT_EQ(First(), u"Jay");
    EXPECT_FALSE(kxGetVariableWithParams2(T(), u"FindKey", {u"Zed"}, {}).AsBoolean());
    EXPECT_EQ(First(), u"Jay");
    // FINDNEAREST moves to the first key not below the values.
    EXPECT_TRUE(VarIsNull(kxGetVariableWithParams2(T(), u"FindNearest", {u"C"}, {})));
    // Adams and Brown sort below "C", which makes Jones the first key not below it.
    EXPECT_EQ(Last(), u"Jones");
    // FINDNEAREST with parameters: the first n index fields of the current
    // record, then the text.
    kxGetVariableWithParams2(T(), u"FindKey", {u"Smith"}, {});
    // One field is taken from the current Smith record, making the key Smith;B. Ann sorts below B,
    // so the cursor moves on to Jay.
    kxGetVariableWithParams(T(), u"FindNearest", VarArrayOf({1, u"B"}));
    EXPECT_EQ(Last() + u" " + First(), u"Smith Jay");
    kxGetVariableWithParams(T(), u"FindNearest", VarArrayOf({7, u"A"}));
    EXPECT_EQ(First(), u"Jay"); // n outside 0..3 does nothing
    // SETRANGE shows the keys between its ends, KXSETRANGESTART those from
    // its start on; CANCELRANGE shows all again.
    kxGetVariableWithParams2(T(), u"SetRange", {u"B"}, {u"K"});
    // Adams lies below B and Smith above K, leaving the two names between.
    EXPECT_EQ(test::Column(T(), u"LastName"), (std::vector<String>{u"Brown", u"Jones"}));
    kxGetVariableWithParams2(T(), u"kxSetRangeStart", {u"Jones"}, {});
    EXPECT_EQ(test::Column(T(), u"LastName"), (std::vector<String>{u"Jones", u"Smith", u"Smith"}));
    // Actions reached through kxSetVariable ignore the value's content here, so an empty variant
    // is passed.
    kxSetVariable(T(), u"CancelRange", Variant());
    EXPECT_EQ(T()->GetRecordCount(), 5);
    // The range by steps, as the foundation builds it.
    kxSetVariable(T(), u"SetRangeStart", Variant());
    T()->FieldByName(u"LastName")->SetAsString(u"S");
    kxSetVariable(T(), u"SetRangeEnd", Variant());
    T()->FieldByName(u"LastName")->SetAsString(u"T");
    kxSetVariable(T(), u"ApplyRange", Variant());
    EXPECT_EQ(test::Column(T(), u"FirstName"), (std::vector<String>{u"Ann", u"Jay"}));
    kxSetVariable(T(), u"FastCancelRange", Variant());
    EXPECT_EQ(T()->GetRecordCount(), 5);
    // EDITKEY and GOTONEAREST.
    T()->SetKey();
    T()->FieldByName(u"LastName")->SetAsString(u"Jo");
    T()->Post();
    kxSetVariable(T(), u"EditKey", Variant());
    kxSetVariable(T(), u"GotoNearest", Variant());
    EXPECT_EQ(Last(), u"Jones");
}

TEST_F(TableProtocolTest, FindKeyShortCutComparesAsTheIndexDoes) {
    kxGetVariableWithParams2(T(), u"FindKey", {u"Smith", u"Ann"}, {});
    // Case-insensitive index: the current record answers another case.
    EXPECT_TRUE(T()->kxFindKey({u"SMITH"}));
    EXPECT_EQ(First(), u"Ann");
    // Case-sensitive index: "smith" is no key of it, even on Smith.
    T()->SetIndexName(u"ByNameCS");
    // The search is repeated after the change of index to make Smith Ann current again. Both
    // FindKey and kxFindKey must then refuse "smith", although the current record differs from it
    // in case alone.
    kxGetVariableWithParams2(T(), u"FindKey", {u"Smith", u"Ann"}, {});
    EXPECT_FALSE(T()->isCaseInsensitiveIndex());
    EXPECT_FALSE(T()->FindKey({Variant(u"smith")}));
    EXPECT_FALSE(T()->kxFindKey({u"smith"}));
    EXPECT_EQ(First(), u"Ann");
    EXPECT_TRUE(T()->kxFindKey({u"Smith", u"Jay"}));
    EXPECT_EQ(First(), u"Jay");
    // Integers compare as their text.
    EXPECT_FALSE(T()->kxFindKey({42}));
}

TEST_F(TableProtocolTest, FindKeyWithTooManyValuesWarnsAndCountersComeBack) {
    // The answer is queued before the call because the warning is shown while kxFindKey runs.
    // ByNameCI has two fields, so three values are one too many: one dialog, and false.
    ScriptedDialogs().Answer(IDOK);
    EXPECT_FALSE(T()->kxFindKey({u"Smith", u"Ann", u"Oslo"}));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Table People: FindKey has too many lookup values for index ByNameCI");
    // Searches count themselves while they run, and not after, even when
    // they raise.
    EXPECT_THROW(kxTableFindRecord(T(), u"x", u"NoSuchField", mtExactMatch, false), Exception);
    EXPECT_EQ(kxGetVariable(T(), u"InFindRecordCount").AsInteger(), 0);
    // Two increments and one decrement leave 1, which also shows that the action names are matched
    // without regard to case.
    kxSetVariable(T(), u"InFindRecordCount_Inc", Variant());
    kxSetVariable(T(), u"INFINDRECORDCOUNT_INC", Variant());
    kxSetVariable(T(), u"infindrecordcount_dec", Variant());
    EXPECT_EQ(kxGetVariable(T(), u"InFindRecordCount").AsInteger(), 1);
    // Without an active index there is no key to find.
    T()->SetIndexName(u"");
    EXPECT_FALSE(T()->kxFindKey({u"Smith"}));
}

TEST_F(TableProtocolTest, SettersByName) {
    kxSetVariable(T(), u"IndexName", u"ByCity");
    EXPECT_EQ(T()->GetIndexName(), u"ByCity");
    kxSetVariable(T(), u"IndexFieldNames", u"FirstName");
    EXPECT_EQ(T()->GetIndexFieldNames(), u"FirstName");
    // With the order given by field names instead of an index name, IndexFieldName still answers
    // the leading field.
    EXPECT_EQ(kxGetVariable(T(), u"IndexFieldName").AsString(), u"FirstName");
    // Each flag is set under its own spelling, cleared under an upper-case one and read back after
    // both, so the two spellings must reach the same value.
    for (const char16_t* flag : {u"InLookupLink", u"UpToDate", u"UpToDateRes", u"IgnoreMasterLink"}) {
        kxSetVariable(T(), flag, true);
        EXPECT_TRUE(kxGetVariable(T(), flag).AsBoolean());
        kxSetVariable(T(), UpperCase(flag), false);
        EXPECT_FALSE(kxGetVariable(T(), flag).AsBoolean());
    }
    kxSetVariable(T(), u"NoSuchVariable", true); // ignored
    EXPECT_EQ(kxGetVariableObject(T(), u"LookupTables", Null()), T()->GetLookupTables());
    // Depends on the IndexFieldNames set above: position 0 is FirstName, and position 3 lies past
    // the end and gives null.
    EXPECT_EQ(kxGetVariableObject(T(), u"IndexFields", 0), T()->FieldByName(u"FirstName"));
    EXPECT_EQ(kxGetVariableObject(T(), u"IndexFields", 3), nullptr);
}

TEST_F(TableProtocolTest, OtherTablesByName) {
    std::unique_ptr<TkxTable> other(Open());
    ASSERT_TRUE(other->FindKey({Variant(u"Smith"), Variant(u"Jay")}));
    // The second table has its own cursor on the same rows; T() moves to the record that cursor
    // stands on.
    kxSetVariableObject(T(), u"GotoCurrent", other.get());
    EXPECT_EQ(First(), u"Jay");
    other->First();
    other->Next(); // Brown
    other->Next(); // Jones
    kxSetVariableObject(T(), u"SYNCSQLTABLE", other.get());
    // The range starts at the other table's current key, Jones, and runs to the end, so Adams and
    // Brown drop out.
    EXPECT_EQ(test::Column(T(), u"LastName"), (std::vector<String>{u"Jones", u"Smith", u"Smith"}));
    TStringList notATable;
    EXPECT_THROW(kxSetVariableObject(T(), u"GotoCurrent", &notATable), EInvalidCast);
    kxSetVariableObject(T(), u"Unknown", &notATable); // ignored
}

TEST_F(TableProtocolTest, SetToIndexContainingField) {
    T()->SetIndexName(u"ByNameCS");
    EXPECT_TRUE(kxIsClass(T(), u"TkxTable"));
    TStringList selected;
    // The field name is the part before the first tab; the rest plays no part in finding the index
    // ByCity.
    selected.Add(u"City\t10\tTown");
    EXPECT_TRUE(T()->SetToIndexContainingFields(&selected));
    EXPECT_EQ(T()->GetIndexName(), u"ByCity");
    EXPECT_TRUE(T()->SetToIndexContainingField(u"city")); // already on it
    // FirstName leads none of the indexes. A refused request leaves the current index in place, as
    // the next check shows.
    EXPECT_FALSE(T()->SetToIndexContainingField(u"FirstName"));
    EXPECT_EQ(T()->GetIndexName(), u"ByCity");
    EXPECT_FALSE(T()->SetToIndexContainingField(u""));
    // All three name indexes begin with LastName; the case-insensitive ByNameCI is taken, not the
    // ByNameCS the test started on.
    T()->SetIndexFieldName(u"LastName");
    EXPECT_EQ(T()->GetIndexName(), u"ByNameCI");
    selected.Clear();
    EXPECT_FALSE(T()->SetToIndexContainingFields(&selected));
}

TEST_F(TableProtocolTest, FilterFieldGivesTheFieldsValue) {
    // The parameter carries the current record's value, and a field name the table lacks raises
    // instead of giving null.
    TParam* p = T()->kxFilterField(u"City");
    EXPECT_EQ(p->GetAsString(), T()->FieldByName(u"City")->GetAsString());
    EXPECT_THROW(T()->kxFilterField(u"Nope"), EDatabaseError);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// On a server database (SQLBASED=TRUE) with SyncSQLByRange, kxFindKey
// positions by ranges, and FastCancelRange drops a range by reopening.
TEST_F(TableProtocolTest, OnAnSQLDatabaseKeysAreFoundByRanges) {
    // Declared before the table so that it is destroyed after it. PATH points at the fixture's own
    // file, so the same five rows are seen through a database that calls itself SQL based.
    TDatabase server(nullptr);
    server.SetDatabaseName(u"Server");
    server.GetParams()->Add(u"PATH=" + FFile);
    server.GetParams()->Add(u"SQLBASED=TRUE");
    TkxTable t(nullptr);
    t.SetDatabaseName(u"Server");
    t.SetTableName(u"People");
    t.SetIndexName(u"ByNameCI");
    t.SetSyncSQLByRange(true);
    t.Open();
    EXPECT_TRUE(kxGetVariable(&t, u"IsSQLBased").AsBoolean());
    EXPECT_TRUE(t.kxFindKey({u"Smith"}));
    EXPECT_EQ(test::Column(&t, u"FirstName"), (std::vector<String>{u"Ann", u"Jay"}));
    // An empty first key drops the range.
    EXPECT_FALSE(t.kxFindKey({u""}));
    EXPECT_EQ(t.GetRecordCount(), 5);
    // Inside a lookup link the range is the key itself, and an empty key
    // leaves it.
    kxSetVariable(&t, u"InLookupLink", true);
    // Jones tells the two kinds of range apart: one running from Jones onwards would also show
    // both Smiths, while here a single record remains.
    EXPECT_TRUE(t.kxFindKey({u"Jones"}));
    EXPECT_EQ(test::Column(&t, u"LastName"), std::vector<String>{u"Jones"});
    EXPECT_FALSE(t.kxFindKey({u""}));
    EXPECT_EQ(t.GetRecordCount(), 1);
    // Dropping the range by reopening keeps the fields' layout.
    t.FieldByName(u"City")->SetVisible(false);
    kxSetVariable(&t, u"FastCancelRange", Variant());
    EXPECT_TRUE(t.GetActive());
    EXPECT_EQ(t.GetRecordCount(), 5);
    EXPECT_FALSE(t.FieldByName(u"City")->GetVisible());
    t.Close();
}

} // namespace
} // namespace velmora
