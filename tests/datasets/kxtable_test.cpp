#include "datasets/kxtable.h"

#include "foundation/kxcommon.h"
#include "foundation/kxlocate.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/params.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// A folder holding the lookup table "cities.cds" (Code, Country, Name,
// indexed on Code;Country) and a people table of the pack's class whose
// calculated fields look cities up.
class LookupFieldsTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        FFolder = Utf8ToString(FTemp.GetPath());
        TClientDataSet cities(nullptr);
        cities.GetFieldDefs()->Add(u"Code", ftString, 5);
        cities.GetFieldDefs()->Add(u"Country", ftString, 5);
        cities.GetFieldDefs()->Add(u"Name", ftString, 20);
        cities.GetFieldDefs()->Add(u"Mayor", ftString, 20);
        cities.GetIndexDefs()->Add(u"ByCode", u"Code;Country", {ixCaseInsensitive});
        cities.CreateDataSet();
        test::AppendRows(&cities, {{u"P", u"FR", u"Paris", u"Anne"},
                                   {u"P", u"US", u"Portland", u"Keith"},
                                   {u"L", u"UK", u"London", u"Sadiq"}});
        cities.SaveToFile(FFolder + u"/cities.cds");
    }

    TkxTable* People(std::initializer_list<const char16_t*> Calculated) {
        auto* t = new TkxTable(nullptr);
        FOwned.reset(t);
        t->GetFieldDefs()->Add(u"Person", ftString, 20);
        t->GetFieldDefs()->Add(u"CityCode", ftString, 5);
        t->GetFieldDefs()->Add(u"Country", ftString, 5);
        for (TFieldDef* d : {t->GetFieldDefs()->GetItems(0), t->GetFieldDefs()->GetItems(1),
                                   t->GetFieldDefs()->GetItems(2)})
            d->CreateField(t);
        for (const char16_t* name : Calculated) {
            auto* f = new TStringField(t);
            f->SetFieldName(name);
            f->SetSize(20);
            f->SetFieldKind(fkCalculated);
            f->SetDataSet(t);
        }
        return t;
    }
    void Open(TkxTable* T) {
        T->CreateDataSet();
        test::AppendRows(T, {{u"Ann", u"P", u"US"}, {u"Bo", u"L", u"UK"}, {u"Cy", u"X", u"FR"}});
        T->First();
    }
    Integer TableCount(TkxTable* T) { return T->GetLookupTables()->GetCount(); }

    test::TTempFolder FTemp;
    String FFolder;
    std::unique_ptr<TkxTable> FOwned;
};

TEST_F(LookupFieldsTest, LookupTablesOpenByClassNameAndAreShared) {
    TkxTable* t = People({u"City", u"Mayor"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Mayor;" + FFolder + u";cities.cds;Mayor;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    // Both keys take part: P with US is Portland, not Paris.
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Portland", u"London", u""}));
    EXPECT_EQ(test::Column(t, u"Mayor"), (std::vector<String>{u"Keith", u"Sadiq", u""}));
    ASSERT_EQ(TableCount(t), 1); // one table for the same table and link line
    auto* lookup = static_cast<TDataSet*>(t->GetLookupTables()->Get(0));
    EXPECT_EQ(lookup->GetOwner(), t);
    EXPECT_EQ(lookup->ClassName(), u"TkxTable");
    EXPECT_TRUE(kxGetLookupTables(t) == t->GetLookupTables());
}

TEST_F(LookupFieldsTest, DifferentLinksOpenTwoTables) {
    TkxTable* t = People({u"City", u"Other"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Other;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Person;Country");
    Open(t);
    EXPECT_EQ(TableCount(t), 2);
    EXPECT_EQ(test::Column(t, u"Other"), (std::vector<String>{u"", u"", u""}));
}

TEST_F(LookupFieldsTest, FlagNOpensTheTableByItsNameWithoutExtension) {
    TkxTable cities(nullptr);
    cities.SetFileName(FFolder + u"/cities.cds");
    cities.Open();
    cities.SaveToFile(FFolder + u"/towns");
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
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    Open(t);
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Paris", u"London", u""}));
}

TEST_F(LookupFieldsTest, FailuresLeaveOneFieldEmptyAndTheOthersGoOn) {
    TkxTable* t = People({u"Missing", u"Unlinked", u"Far", u"City"});
    t->GetLookupFields()->Add(u"Missing;" + FFolder + u";nosuch.cds;Name;;Code;F");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    t->GetLookupFields()->Add(u"Unlinked;" + FFolder + u";cities.cds;Name;;Code;F");
    t->GetLookupLinks()->Add(u"NoField;Code");
    t->GetLookupFields()->Add(u"Far;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"A;B;C;D;E;F;G;H;I;J;K;L;M;N");
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    EXPECT_EQ(test::Column(t, u"Missing"), (std::vector<String>{u"", u"", u""}));
    EXPECT_EQ(test::Column(t, u"Unlinked"), (std::vector<String>{u"", u"", u""}));
    EXPECT_FALSE(t->FieldByName(u"Unlinked")->GetVisible());
    EXPECT_EQ(test::Column(t, u"Far"), (std::vector<String>{u"", u"", u""}));
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Portland", u"London", u""}));
}

TEST_F(LookupFieldsTest, DisplayFieldPositionsOnEveryKey) {
    TkxTable* t = People({u"City", u"Loose"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    String key;
    TField* display = nullptr;
    ASSERT_TRUE(kxDataSetLookupDisplayField(t->FieldByName(u"City"), key, display));
    EXPECT_EQ(key, u"P");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetAsString(), u"Portland");
    // A field with no lookup table: an empty answer, the field itself.
    EXPECT_FALSE(kxDataSetLookupDisplayField(t->FieldByName(u"Loose"), key, display));
    EXPECT_EQ(display, t->FieldByName(u"Loose"));
    TClientDataSet plain(nullptr);
    plain.GetFieldDefs()->Add(u"A", ftString, 5);
    plain.CreateDataSet();
    EXPECT_FALSE(kxDataSetLookupDisplayField(plain.FieldByName(u"A"), key, display));
    EXPECT_EQ(kxGetLookupTables(&plain), nullptr);
}

TEST_F(LookupFieldsTest, FilterComparesTheDisplayFieldOfTheRecordFiltered) {
    TkxTable* t = People({u"City"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;;Code;Country;F");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    Open(t);
    TParam code(nullptr), country(nullptr);
    code.SetAsString(u"P");
    country.SetAsString(u"FR");
    auto values = [&](const String& Name) -> TParam* {
        return Name == u"CityCode" ? &code : Name == u"Country" ? &country : nullptr;
    };
    TField* f = kxDataSet_GetFilterLookupField(t, t->FieldByName(u"City"), values);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetAsString(), u"Paris");
    code.SetAsString(u"Q");
    EXPECT_EQ(kxDataSet_GetFilterLookupField(t, t->FieldByName(u"City"), values), nullptr);
    EXPECT_EQ(kxDataSet_GetFilterLookupField(t, t->FieldByName(u"Person"), values), nullptr);
}

TEST_F(LookupFieldsTest, SyncPositionsATableForOneField) {
    TkxTable* t = People({u"City"});
    t->GetLookupFields()->Add(u"City;" + FFolder + u";cities.cds;Name;ByCode");
    t->GetLookupLinks()->Add(u"CityCode;Code;Country;Country");
    t->GetLookupFields()->Add(u"Gone;" + FFolder + u";cities.cds;Name;ByCode");
    t->GetLookupLinks()->Add(u"CityCode;Code");
    Open(t);
    TkxTable cities(nullptr);
    cities.SetDatabaseName(FFolder);
    cities.SetTableName(u"cities.cds");
    cities.Open();
    String master;
    ASSERT_TRUE(kxDataSetSyncLookupTable(t, &cities, u"city", master));
    EXPECT_EQ(cities.GetIndexName(), u"ByCode");
    EXPECT_EQ(cities.FieldByName(u"Name")->GetAsString(), u"Portland");
    EXPECT_EQ(master, u"CityCode");
    // The line of a field the table lacks went with the sync.
    EXPECT_EQ(t->GetLookupFields()->GetCount(), 1);
    EXPECT_FALSE(kxDataSetSyncLookupTable(t, &cities, u"Gone", master));
}

TEST_F(LookupFieldsTest, DefinitionsAreWrittenAndRemoved) {
    TkxTable* t = People({u"City"});
    kxDataSet_SetLookupLink(t, u"City", u"db", u"cities", u"Name", u"Code;Country", u"CityCode;Code", u'F');
    EXPECT_EQ(t->GetLookupFields()->Get(0), u"City;db;cities;Name;;Code;Country;F");
    EXPECT_EQ(kxDataSetGetLinks(t, u"City"), u"CityCode;Code");
    EXPECT_EQ(kxDataSetGetDisplayField(t, u"City"), u"Name");
    kxDataSet_SetLookupLink(t, u"city", u"db", u"cities", u"Name", u"", u"CityCode;Code", u'F');
    EXPECT_EQ(t->GetLookupFields()->GetCount(), 0);
    EXPECT_EQ(t->GetLookupLinks()->GetCount(), 0);
    t->GetLookupFields()->Add(u"Gone;db;t;x;i");
    t->GetLookupLinks()->Add(u"a;b");
    t->GetLookupFields()->Add(u"City;db;t;x;i");
    t->GetLookupLinks()->Add(u"c;d");
    kxDataSetRemoveObsolete(t, t->GetLookupFields(), t->GetLookupLinks(), nullptr);
    ASSERT_EQ(t->GetLookupLinks()->GetCount(), 1);
    EXPECT_EQ(t->GetLookupLinks()->Get(0), u"c;d");
}

TEST_F(LookupFieldsTest, TableFindsRecordsByName) {
    TkxTable cities(nullptr);
    cities.SetDatabaseName(FFolder);
    cities.SetTableName(u"cities.cds");
    cities.Open();
    EXPECT_TRUE(kxTableFindRecord(&cities, u"london", u"Name", mtExactMatch, false));
    EXPECT_EQ(cities.FieldByName(u"Code")->GetAsString(), u"L");
    cities.SetIndexName(u"ByCode");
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
class TablePicturesTest : public test::VelmoraTest {};

TEST_F(TablePicturesTest, APictureFailureRefusesThePostAndWritesNothing) {
    TkxTable t(nullptr);
    t.GetFieldDefs()->Add(u"Zip", ftString, 5);
    t.CreateDataSet();
    test::AppendRows(&t, {{u"12345"}});
    t.First();
    t.GetPictureMasks()->Add(u"Zip\t#####\tT\tT");
    EXPECT_EQ(kxGetPictureMasks(&t), t.GetPictureMasks());
    EXPECT_EQ(kxGetControlType(&t), t.GetControlType());
    std::vector<String> reported;
    t.OnInvalidValue = [&](TDataSet*, TField* F) { reported.push_back(F->GetFieldName()); };
    t.Edit();
    t.FieldByName(u"Zip")->SetAsString(u"12a45");
    try {
        t.Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Zip");
    }
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
    t.Cancel();
    EXPECT_EQ(t.FieldByName(u"Zip")->GetAsString(), u"12345");
    t.SetValidateWithMask(false);
    t.Edit();
    t.FieldByName(u"Zip")->SetAsString(u"12a45");
    t.Post();
    EXPECT_EQ(t.FieldByName(u"Zip")->GetAsString(), u"12a45");
}

} // namespace
} // namespace velmora
