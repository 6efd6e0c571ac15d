/*
 * Checks how a TkxTable resolves calculated fields through lookup tables, and how it handles
 * pictures, query texts, packing and destruction. Two parallel lists drive the lookups: a line in
 * the lookup fields says where a value comes from, and the line at the same position in the lookup
 * links says which fields are matched. Tests fill both lists before opening the table, then read
 * the calculated column and the lookup tables that were opened. The later fixtures reuse the same
 * temporary folder, in which a folder path serves as the database name and a file name as the
 * table.
 */
#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "foundation/kxlocate.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// A folder of SQLite table files: the lookup table "cities.db" (Code,
// Country, Name, Mayor, indexed on Code;Country without regard to case) and
// "people.db", opened by a table of the pack's class whose calculated
// fields look cities up.
class LookupFieldsTest : public test::VelmoraTest {
protected:
    // Code P appears twice in cities, told apart by Country, so a lookup that ignores the second
    // key gives Paris where Portland is due. Cy's code X matches no city and stands for the empty
    // result.
    void SetUp() override {
        test::VelmoraTest::SetUp();
        FTemp = std::make_unique<test::TTempFolder>("velmora-kxtable");
        FFolder = Utf8ToString(FTemp->GetPath());
        Sql(u"cities.db", u"CREATE TABLE cities (Code VARCHAR(5), Country VARCHAR(5), Name VARCHAR(20), "
                          u"Mayor VARCHAR(20))");
        Sql(u"cities.db", u"CREATE INDEX ByCode ON cities (Code COLLATE NOCASE, Country COLLATE NOCASE)");
        Sql(u"cities.db", u"INSERT INTO cities VALUES ('P','FR','Paris','Anne'), ('P','US','Portland','Keith'), "
                          u"('L','UK','London','Sadiq')");
        Sql(u"people.db", u"CREATE TABLE people (Person VARCHAR(20), CityCode VARCHAR(5), Country VARCHAR(5))");
        Sql(u"people.db", u"INSERT INTO people VALUES ('Ann','P','US'), ('Bo','L','UK'), ('Cy','X','FR')");
    }
    // The table goes first, then the sessions holding the files open, then the folder with the
    // files.
    void TearDown() override {
        FOwned.reset();
        ResetSessions();
        FTemp.reset();
        test::VelmoraTest::TearDown();
    }
    // Runs one statement on one file of the folder. Each table has a database file of its own,
    // which is why the file is named on every call.
    void Sql(const String& File, const String& Text) { Session()->OpenDatabase(FFolder + u"/" + File)->Execute(Text); }
    // Creates a string field owned by the table. Name, size and kind are set before SetDataSet, so
    // the field joins the table fully described.
    static void AddField(TDataSet* T, const String& Name, TFieldKind Kind) {
        auto* f = new TStringField(T);
        f->SetFieldName(Name);
        f->SetSize(20);
        f->SetFieldKind(Kind);
        f->SetDataSet(T);
    }
    // Returns a closed table so that a test can still add its lookup lines. FOwned keeps
    // ownership: the pointer is borrowed, and a second call would destroy the table from the
    // first.
    TkxTable* People(std::initializer_list<const char16_t*> Calculated) {
        auto* t = new TkxTable(nullptr);
        FOwned.reset(t);
        t->SetDatabaseName(FFolder);
        t->SetTableName(u"people.db");
        // The stored columns are added by hand along with the calculated ones, because the links
        // read CityCode, Country and Person by field name.
        for (const char16_t* name : {u"Person", u"CityCode", u"Country"}) AddField(t, name, fkData);
        for (const char16_t* name : Calculated) AddField(t, name, fkCalculated);
        return t;
    }
    void Open(TkxTable* T) {
        T->Open();
        T->First();
    }
    Integer TableCount(TkxTable* T) { return T->GetLookupTables()->GetCount(); }

    std::unique_ptr<test::TTempFolder> FTemp;
    String FFolder;
    std::unique_ptr<TkxTable> FOwned;
};

TEST_F(LookupFieldsTest, LookupTablesOpenByClassNameAndAreShared) {
    TkxTable* t = People({u"City", u"Mayor"});
    // Parts of the line: calculated field, database, table, field to show, index name (empty
    // here), index fields, flag. The link line holds pairs, a field of this table followed by the
    // lookup table's field: CityCode with Code, then Country with Country.
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Mayor;" + FFolder + u";cities.db;Mayor;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    // Both keys take part: P with US is Portland, not Paris.
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Portland", u"London", u""}));
    EXPECT_EQ(test::Column(t, u"Mayor"), (std::vector<String>{u"Keith", u"Sadiq", u""}));
    ASSERT_EQ(TableCount(t), 1); // one table for the same table and link line
    // The lookup table belongs to the main table, so the pointer taken from the list must not be
    // deleted here.
    auto* lookup = static_cast<TDataSet*>(t->GetLookupTables()->Get(0));
    EXPECT_EQ(lookup->GetOwner(), t);
    EXPECT_EQ(lookup->ClassName(), u"TkxTable");
    EXPECT_TRUE(kxGetLookupTables(t) == t->GetLookupTables());
}

TEST_F(LookupFieldsTest, DifferentLinksOpenTwoTables) {
    TkxTable* t = People({u"City", u"Other"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Other;" + FFolder + u";cities.db;Name;;Code;Country;F");
    // Same table and index as the first line, but Person is now compared with Country. That alone
    // forces a second lookup table, and as no person's name is a country code, the column stays
    // empty.
    t->GetLookupLinks()->Add(u"CityCode;Code;Person;Country");
    Open(t);
    EXPECT_EQ(TableCount(t), 2);
    EXPECT_EQ(test::Column(t, u"Other"), (std::vector<String>{u"", u"", u""}));
}

TEST_F(LookupFieldsTest, FlagNOpensTheTableByItsNameWithoutExtension) {
    Sql(u"towns.db", u"CREATE TABLE towns (Code VARCHAR(5), Country VARCHAR(5), Name VARCHAR(20))");
    // Towns has no index and one row for each code, so this result shows that the table was opened
    // and searched, not that both keys were compared.
    Sql(u"towns.db", u"INSERT INTO towns VALUES ('P','US','Portland'), ('L','UK','London')");
    TkxTable* t = People({u"City"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";towns.db;Name;;Code;Country;N");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Portland", u"London", u""}));
    EXPECT_EQ(GetStrProp(static_cast<TObject*>(t->GetLookupTables()->Get(0)), u"TableName"), u"towns");
}

TEST_F(LookupFieldsTest, WithoutAnIndexTheFirstPairIsSearched) {
    TkxTable* t = People({u"City"});
    // Five parts: the index name (empty) leaves the table unindexed.
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    Open(t);
    // Ann has P and US, yet gets Paris: with Code as the sole key, the first row with P is taken
    // and her country plays no part.
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Paris", u"London", u""}));
}

TEST_F(LookupFieldsTest, FailuresLeaveOneFieldEmptyAndTheOthersGoOn) {
    // Four lookups fail or succeed side by side: Missing names a table that does not exist,
    // Unlinked links from a field people does not have, Far lists fourteen link names against a
    // two-field index, and City is correct. Opening must not raise for the first three.
    TkxTable* t = People({u"Missing", u"Unlinked", u"Far", u"City"});
    t->GetLookupFields()->Add(u"Missing;" + FFolder + u";nosuch.cds;Name;;Code;F");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    t->GetLookupFields()->Add(u"Unlinked;" + FFolder + u";cities.db;Name;;Code;F");
    t->GetLookupLinks()->Add(u"NoField;Code");
    t->GetLookupFields()->Add(u"Far;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"A;B;C;D;E;F;G;H;I;J;K;L;M;N");
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    EXPECT_EQ(test::Column(t, u"Missing"), (std::vector<String>{u"", u"", u""}));
    EXPECT_EQ(test::Column(t, u"Unlinked"), (std::vector<String>{u"", u"", u""}));
    // An unusable link also hides its field, beyond leaving it empty.
    EXPECT_FALSE(t->FieldByName(u"Unlinked")->GetVisible());
    EXPECT_EQ(test::Column(t, u"Far"), (std::vector<String>{u"", u"", u""}));
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Portland", u"London", u""}));
}

TEST_F(LookupFieldsTest, DisplayFieldPositionsOnEveryKey) {
    TkxTable* t = People({u"City", u"Loose"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    String key;
    TField* display = nullptr;
    ASSERT_TRUE(kxDataSetLookupDisplayField(t->FieldByName(u"City"), key, display));
    // The key returned is the value of the first linked field, P, although the position was found
    // with both keys: P alone would have shown Paris.
    EXPECT_EQ(key, u"P");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetAsString(), u"Portland");
    // A field with no lookup table: an empty answer, the field itself.
    EXPECT_FALSE(kxDataSetLookupDisplayField(t->FieldByName(u"Loose"), key, display));
    EXPECT_EQ(display, t->FieldByName(u"Loose"));
    // A plain TTable has no lookup lists, so the helpers answer false and null for it instead of
    // raising.
    TTable plain(nullptr);
    plain.SetDatabaseName(FFolder);
    plain.SetTableName(u"cities.db");
    plain.Open();
    EXPECT_FALSE(kxDataSetLookupDisplayField(plain.FieldByName(u"Name"), key, display));
    EXPECT_EQ(kxGetLookupTables(&plain), nullptr);
}

TEST_F(LookupFieldsTest, FilterComparesTheDisplayFieldOfTheRecordFiltered) {
    TkxTable* t = People({u"City"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    // The table itself stays on Ann, whose country is US. The parameters describe another record,
    // P with FR, so the answer Paris proves that the values come from the callback and not from
    // the current record.
    TParam code(nullptr), country(nullptr);
    code.SetAsString(u"P");
    country.SetAsString(u"FR");
    // Captures by reference, so the later change of code to Q is seen without building a new
    // callback. Names other than the two linked fields give null.
    auto values = [&](const String& Name) -> TParam* {
        return Name == u"CityCode" ? &code : Name == u"Country" ? &country : nullptr;
    };
    TField* f = kxDataSet_GetFilterLookupField(t, t->FieldByName(u"City"), values);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetAsString(), u"Paris");
    code.SetAsString(u"Q");
    // Null covers two cases: keys that match no city, and a field such as Person that has no
    // lookup line.
    EXPECT_EQ(kxDataSet_GetFilterLookupField(t, t->FieldByName(u"City"), values), nullptr);
    EXPECT_EQ(kxDataSet_GetFilterLookupField(t, t->FieldByName(u"Person"), values), nullptr);
}

TEST_F(LookupFieldsTest, SyncPositionsATableForOneField) {
    TkxTable* t = People({u"City"});
    // Here the fifth part names an index, ByCode, instead of listing index fields after an empty
    // name.
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.db;Name;ByCode");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Gone;" + FFolder + u";cities.db;Name;ByCode");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    Open(t);
    TkxTable cities(nullptr);
    cities.SetDatabaseName(FFolder);
    cities.SetTableName(u"cities.db");
    // Opened without an index on purpose of the check below: the sync has to select ByCode itself
    // before it can position on P and US.
    cities.Open();
    String master;
    ASSERT_TRUE(kxDataSetSyncLookupTable(t, &cities, u"city", master));
    EXPECT_EQ(cities.GetIndexName(), u"ByCode");
    EXPECT_EQ(cities.FieldByName(u"Name")->GetAsString(), u"Portland");
    // The last argument receives the first linked field of the main table.
    EXPECT_EQ(master, u"CityCode");
    // The line of a field the table lacks went with the sync.
    EXPECT_EQ(t->GetLookupFields()->GetCount(), 1);
    // Its line was removed by the first sync, so there is nothing left to follow.
    EXPECT_FALSE(kxDataSetSyncLookupTable(t, &cities, u"Gone", master));
}

TEST_F(LookupFieldsTest, DefinitionsAreWrittenAndRemoved) {
    TkxTable* t = People({u"City"});
    // Passing index fields leaves the index name part empty, which accounts for the two semicolons
    // after Name in the stored line.
    kxDataSet_SetLookupLink(t, u"City", u"db", u"cities", u"Name", u"Code;Country", u"CityCode;Code", u'F');
    EXPECT_EQ(t->GetLookupFields()->Get(0), u"City;db;cities;Name;;Code;Country;F");
    EXPECT_EQ(kxDataSetGetLinks(t, u"City"), u"CityCode;Code");
    EXPECT_EQ(kxDataSetGetDisplayField(t, u"City"), u"Name");
    // Empty index fields mean removal. The field is found although it is spelled "city", and its
    // lines leave both lists together.
    kxDataSet_SetLookupLink(t, u"city", u"db", u"cities", u"Name", u"", u"CityCode;Code", u'F');
    EXPECT_EQ(t->GetLookupFields()->GetCount(), 0);
    EXPECT_EQ(t->GetLookupLinks()->GetCount(), 0);
    t->GetLookupFields()->Add(u"Gone;db;t;x;i");
    t->GetLookupLinks()->Add(u"a;b");
    t->GetLookupFields()->Add(u"City;db;t;x;i");
    t->GetLookupLinks()->Add(u"c;d");
    // Gone is no field of the table, so its line goes along with the link at the same position.
    // Keeping "c;d" shows that City still has its own link and the lists stay in step.
    kxDataSetRemoveObsolete(t, t->GetLookupFields(), t->GetLookupLinks(), nullptr);
    ASSERT_EQ(t->GetLookupLinks()->GetCount(), 1);
    EXPECT_EQ(t->GetLookupLinks()->Get(0), u"c;d");
}

TEST_F(LookupFieldsTest, TableFindsRecordsByName) {
    TkxTable cities(nullptr);
    cities.SetDatabaseName(FFolder);
    cities.SetTableName(u"cities.db");
    cities.Open();
    // Name has no index, so this search works without one, and "london" finds London because the
    // last argument turns case sensitivity off.
    EXPECT_TRUE(kxTableFindRecord(&cities, u"london", u"Name", mtExactMatch, false));
    EXPECT_EQ(cities.FieldByName(u"Code")->GetAsString(), u"L");
    cities.SetIndexName(u"ByCode");
    // Both keys are given in lower case; ByCode ignores case, so they reach Paris. The failed
    // search for Q then leaves the cursor there.
    EXPECT_TRUE(kxFindKey(&cities, {u"p", u"fr"}));
    EXPECT_EQ(cities.FieldByName(u"Name")->GetAsString(), u"Paris");
    EXPECT_FALSE(kxFindKey(&cities, {u"Q"}));
    EXPECT_EQ(cities.FieldByName(u"Name")->GetAsString(), u"Paris");
    TkxTable missing(nullptr);
    missing.SetTableName(FFolder + u"/nosuch.cds");
    EXPECT_THROW(missing.Open(), EDatabaseError);
}


// The picture check before posting: a failing field refuses the post with
// the check's message and leaves the record as it was; without the check
// the value is written. The lists are the ones the controls read by name.
class TablePicturesTest : public LookupFieldsTest {};

TEST_F(TablePicturesTest, APictureFailureRefusesThePostAndWritesNothing) {
    Sql(u"zips.db", u"CREATE TABLE zips (Zip VARCHAR(5))");
    Sql(u"zips.db", u"INSERT INTO zips VALUES ('12345')");
    TkxTable t(nullptr);
    t.SetDatabaseName(FFolder);
    t.SetTableName(u"zips.db");
    t.Open();
    // The parts are separated by tabs: field, picture, two flags. The picture asks for five
    // digits, which "12a45" breaks at its third character.
    t.GetPictureMasks()->Add(u"Zip\t#####\tT\tT");
    EXPECT_EQ(kxGetPictureMasks(&t), t.GetPictureMasks());
    EXPECT_EQ(kxGetControlType(&t), t.GetControlType());
    std::vector<String> reported;
    // The handler gathers field names, so the test can tell that it ran once, for Zip, as well as
    // that the post was refused.
    t.OnInvalidValue = [&](TDataSet*, TField* F) { reported.push_back(F->GetFieldName()); };
    t.Edit();
    t.FieldByName(u"Zip")->SetAsString(u"12a45");
    // Written as a try block because the message is checked too. ADD_FAILURE is reached only when
    // Post returns normally.
    try {
        t.Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Zip");
    }
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
    // The refused post leaves the edit pending, so it is cancelled and the record read again; the
    // value compared then comes from the file and not from the edit buffer.
    t.Cancel();
    t.Refresh();
    EXPECT_EQ(t.FieldByName(u"Zip")->GetAsString(), u"12345"); // nothing reached the file
    // The picture stays in the list; switching the check off is enough to let the same value
    // through.
    t.SetValidateWithMask(false);
    t.Edit();
    t.FieldByName(u"Zip")->SetAsString(u"12a45");
    t.Post();
    t.Refresh();
    EXPECT_EQ(t.FieldByName(u"Zip")->GetAsString(), u"12a45");
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The table beyond its file: a Query text opened instead, the pictures kept
// with a Paradox-kind table, packing by kind, and what its destruction
// tells.
class TableMaintenanceTest : public LookupFieldsTest {
protected:
    // Like People(), but without fields added by hand. Each call replaces FOwned, so a pointer
    // from an earlier call in the same test is dangling afterwards.
    TkxTable* Table(const String& Name) {
        auto* t = new TkxTable(nullptr);
        FOwned.reset(t);
        t->SetDatabaseName(FFolder);
        t->SetTableName(Name);
        return t;
    }
};

TEST_F(TableMaintenanceTest, AQueryTextOpensInsteadOfTheTable) {
    TkxTable* t = Table(u"people");
    // The database is now the file itself and not the folder, so the SQL text can name the table
    // people without an extension.
    t->SetDatabaseName(FFolder + u"/people.db");
    // Set so that there is an order for the query text to clear.
    t->SetIndexFieldNames(u"Person");
    TStringList sql;
    sql.Add(u"SELECT Person, CityCode FROM people");
    sql.Add(u"WHERE CityCode <> 'X' ORDER BY Person DESC");
    t->SetQuery(&sql);
    // The text replaces the table, its order and its master.
    EXPECT_EQ(t->GetTableName(), u"");
    EXPECT_EQ(t->GetIndexFieldNames(), u"");
    EXPECT_TRUE(kxGetVariable(t, u"IsQueryTable").AsBoolean());
    t->Open();
    EXPECT_EQ(t->GetQueryType(), u"SQL");
    // The WHERE clause drops Cy with code X, and the descending order puts Bo before Ann.
    EXPECT_EQ(test::Column(t, u"Person"), (std::vector<String>{u"Bo", u"Ann"}));
    // A query result has no index to switch to, so the request is refused.
    EXPECT_FALSE(t->SetToIndexContainingField(u"Person"));
    // Writing the text closes the table.
    sql.Clear();
    sql.Add(u"select Person from people where Person = 'Cy'");
    t->SetQuery(&sql);
    EXPECT_FALSE(t->GetActive());
    t->Open();
    EXPECT_EQ(test::Column(t, u"Person"), std::vector<String>{u"Cy"});
    t->Close();
    EXPECT_EQ(t->GetTableName(), u"");
    // A first word "query" in any case asks for a query by example, which
    // this engine has no language for: its error, and the table stays shut.
    sql.Clear();
    sql.Add(u"  QUERY");
    sql.Add(u"people.db | Person |");
    t->SetQuery(&sql);
    EXPECT_THROW(t->Open(), EDBEngineError);
    // The kind is decided from the text before the engine refuses it, so it can be read after the
    // failed Open. The leading blanks before the word do not matter.
    EXPECT_EQ(t->GetQueryType(), u"QBE");
    EXPECT_FALSE(t->GetActive());
    // A text the engine refuses raises its error.
    sql.Clear();
    sql.Add(u"SELECT nothing FROM nowhere");
    t->SetQuery(&sql);
    EXPECT_THROW(t->Open(), EDBEngineError);
    EXPECT_FALSE(t->GetActive());
    // A table name empties the text again.
    t->SetTableName(u"people");
    EXPECT_EQ(t->GetQuery()->GetCount(), 0);
    t->Open();
    // The row count shows that the whole table is open again, with no remainder of the earlier
    // WHERE clauses.
    EXPECT_EQ(t->GetRecordCount(), 3);
}

TEST_F(TableMaintenanceTest, PicturesKeptWithAParadoxTable) {
    Sql(u"zips.db", u"CREATE TABLE zips (Zip VARCHAR(5), Area VARCHAR(3))");
    TkxTable* t = Table(u"zips.db");
    t->Open();
    CRTblDesc desc;
    desc.szTblName = u"zips.db";
    desc.bSetVchks = true;
    // The number is the field's position counted from 1: Zip is 1 and Area is 2.
    desc.Vchks = {VCHKDesc{1, u"#####"}, VCHKDesc{2, u"&&&"}};
    // Restructuring needs the handle of an open table, hence the Open before it and the Close
    // after it.
    ASSERT_EQ(DbiDoRestructure(t->GetDBHandle(), desc), DBIERR_NONE);
    t->Close();
    EXPECT_EQ(t->GetDBPicture(u"Zip"), u"#####"); // read with the table closed
    EXPECT_FALSE(t->GetActive());
    EXPECT_EQ(t->GetDBPicture(u"zip"), u""); // names compare exactly
    EXPECT_EQ(kxGetVariableWithParams(t, u"GetDBPicture", u"Area").AsString(), u"&&&");
    // The controls' reading (of an open table: a closed one has no fields
    // to name): the table's own picture wins over its list.
    EXPECT_EQ(kxPdxPictureMask(t, u"Zip"), u"");
    t->Open();
    EXPECT_EQ(kxPdxPictureMask(t, u"Zip"), u"#####");
    t->GetPictureMasks()->Add(u"Zip\t###\tT\tT");
    String mask;
    Boolean autoFill = false, use = false;
    // The list offers "###" and the table "#####" for the same field, so the mask returned shows
    // which source won.
    kxPictureByField(t, u"Zip", true, mask, autoFill, use);
    EXPECT_EQ(mask, u"#####");
    // Read once; LoadPdxMasks reads them again.
    desc.Vchks = {VCHKDesc{1, u""}};
    ASSERT_EQ(DbiDoRestructure(t->GetDBHandle(), desc), DBIERR_NONE);
    EXPECT_EQ(t->GetDBPicture(u"Zip"), u"#####");
    t->LoadPdxMasks();
    EXPECT_EQ(t->GetDBPicture(u"Zip"), u"");
    EXPECT_EQ(t->GetDBPicture(u"Area"), u"&&&");
    // Another kind of table has none.
    TkxTable* other = Table(u"people.dbf");
    EXPECT_EQ(other->GetDBPicture(u"Person"), u"");
}

TEST_F(TableMaintenanceTest, PackingByKind) {
    // The _DELETED column marks the rows to drop: 1 is removed by packing, while 0 and NULL both
    // count as kept.
    Sql(u"old.dbf", u"CREATE TABLE old (Name VARCHAR(10), _DELETED INTEGER)");
    Sql(u"old.dbf", u"INSERT INTO old VALUES ('keep', 0), ('gone', 1), ('also', NULL)");
    // Starts with text in it so that a successful Pack can be seen to clear the message.
    String msg = u"stale";
    TkxTable* t = Table(u"old.dbf");
    t->Open();
    EXPECT_TRUE(t->Pack(msg));
    EXPECT_EQ(msg, u"");
    EXPECT_TRUE(t->GetActive()); // as it was
    // Pack returns the table to the state it was in, open and shared, with the remaining rows
    // readable at once.
    EXPECT_FALSE(t->GetExclusive());
    EXPECT_EQ(test::Column(t, u"Name"), (std::vector<String>{u"keep", u"also"}));
    // A Paradox-kind table is rebuilt, closed as it was.
    TkxTable* p = Table(u"people.db");
    EXPECT_TRUE(p->Pack(msg));
    EXPECT_FALSE(p->GetActive());
    p->Open();
    EXPECT_EQ(p->GetRecordCount(), 3);
    // Any other kind is refused.
    Sql(u"notes.txt", u"CREATE TABLE notes (Line VARCHAR(10))");
    TkxTable* n = Table(u"notes.txt");
    // The refusal comes as false with a message; the table exists, so its kind is the reason.
    EXPECT_FALSE(n->Pack(msg));
    EXPECT_EQ(msg, u"Invalid table type for packing.");
    // An engine failure is told in the message, not raised.
    TkxTable* missing = Table(u"missing.db");
    EXPECT_THROW(missing->Pack(msg), EDatabaseError); // its cursor cannot be read
    EXPECT_FALSE(missing->GetActive());
}

TEST_F(TableMaintenanceTest, DestructionTellsDependentsAndFiresOnDestroy) {
    // Declared outside the inner block because the table keeps pointers to the flags and writes
    // through them while it is being destroyed. They have to outlive it.
    Boolean kept = false, removed = false;
    Integer destroyed = 0;
    {
        TkxTable t(nullptr);
        t.AddDependentTablePtr(&kept);
        t.AddDependentTablePtr(&removed);
        // Withdrawn before the destruction, so this flag must stay false while the other turns
        // true.
        t.RemoveDependentTablePtr(&removed);
        // Runs during destruction at the end of the block. The counter is read afterwards to show
        // that the handler fired exactly once.
        t.OnDestroy = [&](TObject* Sender) {
            ++destroyed;
            EXPECT_TRUE(kept); // the flags are set first
            EXPECT_EQ(Sender, &t);
        };
    }
    EXPECT_TRUE(kept);
    EXPECT_FALSE(removed);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace velmora
