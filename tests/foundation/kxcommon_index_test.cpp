/*
 * Tests the routines that choose, switch, sort by and search with dataset indexes, using small
 * in-memory tables. TTable gives the plain case; TkxTable adds named variables that answer from
 * flags and a log of the calls it receives. A typical test builds a table with People, sets an
 * index or flags, calls a routine, then checks the current record, the index properties or the
 * log. Several searches take part of their key from the current record, so the row a test moves to
 * beforehand matters. The fixture owns the datasets and frees them before it removes temporary
 * files.
 */
#include "foundation/kxcommon.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/data/standins.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

// The platform's BDE table, known to the routines by its class name.
class TTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
};

VELMORA_PUBLISHED(TTable) {}

// Values that are not Unicode strings show as "?", so the log comparisons also check that keys are
// passed as text, even for the integer field Age.
std::string Text(const TVarRec& V) {
    return V.VType() == vtUnicodeString ? StringToUtf8(V.VString()) : std::string("?");
}

// The pack's BDE table as the index routines see it: the variables they
// read, the range operations they call (each heard in Log), and the method
// that switches to an index holding a field.
class TkxTable : public TTable {
    VELMORA_CLASS_PUBLISHED(TkxTable, TTable)
public:
    using TTable::TTable;

    // Names are compared in upper case, so a caller's spelling does not matter, and an unknown
    // name gives an empty Variant. The field count is worked out from the index now active, so it
    // needs no upkeep when a test switches.
    Variant GetVariable(const String& VariableName) {
        const String name = UpperCase(VariableName);
        if (name == u"NARROWSEARCH") return NarrowSearch;
        if (name == u"SYNCSQLBYRANGE") return SyncSQLByRange;
        if (name == u"ISSQLBASED") return IsSQLBased;
        if (name == u"NARROWSEARCHUPPERCHAR") return Integer(u'z');
        if (name == u"INDEXFIELDCOUNT") return kxGetIndexFieldCount(this);
        if (name == u"ISQUERYTABLE") return IsQueryTable;
        if (name == u"INDEXNAME") return GetIndexName();
        return Variant();
    }
    // Records the call but sets no range, so the rows stay as they were. An entry reads
    // NAME(start,;end,); a start value Sm with no end value gives NAME(Sm,;).
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues) {
        std::string call = StringToUtf8(UpperCase(VariableName)) + "(";
        for (const TVarRec& v : StartValues) call += Text(v) + ",";
        call += ";";
        for (const TVarRec& v : EndValues) call += Text(v) + ",";
        Log.push_back(call + ")");
        return Null();
    }
    TObject* GetVariableObject(const String& VariableName, const Variant& Param) {
        if (UpperCase(VariableName) == u"INDEXFIELDS") return kxGetIndexFields(this, Param.AsInteger());
        return nullptr;
    }
    // Logs before acting, so the entry tells whether the controls were off at the moment of the
    // call. A name without a branch below is just logged. Code that calls SetIndexName directly
    // bypasses this method, so an empty log shows that no variable was set.
    void SetVariable(const String& VariableName, const Variant& Value) {
        const String name = UpperCase(VariableName);
        Log.push_back(StringToUtf8(name) + (ControlsDisabled() ? " (controls off)" : ""));
        if (name == u"INDEXNAME") SetIndexName(Value.AsString());
        if (name == u"SETRANGESTART") SetRangeStart();
        if (name == u"APPLYRANGE") ApplyRange();
        if (name == u"FASTCANCELRANGE") CancelRange();
    }
    void SetToIndexContainingField(const String& Selected) { Log.push_back("index for " + StringToUtf8(Selected)); }

    std::vector<std::string> Log;
    Boolean NarrowSearch = false;
    Boolean SyncSQLByRange = false;
    Boolean IsSQLBased = false;
    Boolean IsQueryTable = false;
    // Takes effect at the next opening; a table that is already open stays open.
    Boolean FailOpen = false;

protected:
    void OpenCursor(Boolean InfoQuery) override {
        if (FailOpen) throw EDatabaseError(u"cannot open");
        TTable::OpenCursor(InfoQuery);
    }
};

// The class is in an unnamed namespace, so the tested routines cannot name its type and have to
// reach these methods through the names registered here. Renaming an entry would hide that method
// from them.
VELMORA_PUBLISHED(TkxTable) {
    using Self = TkxTable;
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"GetVariableWithParams2", &Self::GetVariableWithParams2);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"SetVariable", &Self::SetVariable);
    r.Method(u"SetToIndexContainingField", &Self::SetToIndexContainingField);
}

// A dataset with published index properties but no IndexDefs.
class TBareDataSet : public TComponent {
    VELMORA_CLASS_PUBLISHED(TBareDataSet, TComponent)
public:
    using TComponent::TComponent;
    String FIndexName = u"ByName";
};

VELMORA_PUBLISHED(TBareDataSet) { r.Property(u"IndexName", &TBareDataSet::FIndexName); }

// Raw pointers handed to the tests stay valid until TearDown, because FOwned holds the datasets. A
// dataset made outside People must be added to it as well.
class IndexServicesTest : public VelmoraTest {
protected:
    // A people table of the class wanted, with LastName, FirstName, City,
    // Zip, Age, Salary and Born, and the definitions given.
    template <class T>
    T* People(std::initializer_list<std::tuple<String, String, TIndexOptions>> Defs = {}) {
        auto* ds = new T(nullptr);
        FOwned.emplace_back(ds);
        ds->SetName(u"People");
        ds->GetFieldDefs()->Add(u"LastName", ftString, 20);
        ds->GetFieldDefs()->Add(u"FirstName", ftString, 20);
        ds->GetFieldDefs()->Add(u"City", ftString, 20);
        ds->GetFieldDefs()->Add(u"Zip", ftString, 10);
        ds->GetFieldDefs()->Add(u"Age", ftInteger);
        ds->GetFieldDefs()->Add(u"Salary", ftFloat);
        ds->GetFieldDefs()->Add(u"Born", ftDate);
        ds->GetFieldDefs()->Add(u"Notes", ftMemo);
        // Field and index definitions have to be in place before CreateDataSet, which builds the
        // table from them.
        for (const auto& [name, fields, options] : Defs) ds->GetIndexDefs()->Add(name, fields, options);
        ds->CreateDataSet();
        // Values follow the order of the field definitions, eight to a row. The two Smiths make
        // the second index field matter in searches by last and first name.
        test::AppendRows(ds, {{u"Smith", u"Anna", u"Leeds", u"LS1", u"40", u"100.5", u"1980-01-02", u""},
                              {u"Smith", u"Bob", u"York", u"YO1", u"31", u"200", u"1990-03-04", u""},
                              {u"Jones", u"Carl", u"Hull", u"HU1", u"25", u"300", u"1995-05-06", u""},
                              {u"Adams", u"Dora", u"Bath", u"BA1", u"52", u"400.25", u"1970-07-08", u""}});
        ds->First();
        return ds;
    }
    // The process id in the directory name keeps test runs going on at the same time apart. The
    // directory is made if needed, the file itself is not.
    static String TempFile(const String& Name) {
        const auto dir = std::filesystem::temp_directory_path() / ("velmora-index-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return Utf8ToString((dir / StringToUtf8(Name)).string());
    }
    void TearDown() override {
        // Datasets go first, so that none still uses a file when the directory is removed.
        FOwned.clear();
        std::error_code ec;
        // With an error code passed in, a failure does not throw, and a directory that no test
        // made is no error.
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("velmora-index-" + std::to_string(::getpid())), ec);
        VelmoraTest::TearDown();
    }
    std::vector<std::unique_ptr<TDataSet>> FOwned;
};

// ---- value validity

TEST_F(IndexServicesTest, ValuesSuitTheirFieldTypes) {
    struct Case {
        TFieldType Type;
        const char16_t* Text;
        bool Valid;
    };
    // Large integer, string and Boolean types accept any of the texts tried here, while an
    // auto-increment value must be whole. 1/2/2020 is a date in day-first and in month-first order
    // and 45/45/2020 in neither, so these cases do not hang on the date order.
    const std::vector<Case> cases = {
        {ftInteger, u"42", true},     {ftInteger, u"4x", false},   {ftSmallint, u"-7", true},
        {ftAutoInc, u"1.5", false},   {ftFloat, u"1.5", true},     {ftCurrency, u"abc", false},
        {ftBCD, u"3", true},          {ftDate, u"1/2/2020", true}, {ftDate, u"45/45/2020", false},
        {ftTime, u"10:30", true},     {ftTime, u"99:99", false},   {ftDateTime, u"1/2/2020", true},
        {ftTimeStamp, u"1/2/2020 10:30", true},                    {ftDateTime, u"nonsense", false},
        {ftLargeint, u"abc", true},   {ftString, u"", true},       {ftBoolean, u"maybe", true},
    };
    for (const Case& c : cases) EXPECT_EQ(kxIsValidValue(c.Type, c.Text), c.Valid) << StringToUtf8(c.Text);

    TTable* ds = People<TTable>();
    // Empty text cannot be looked for in an integer field but can in a string field. A null field
    // gives false instead of an error.
    EXPECT_FALSE(kxFieldIsValidLocateValue(ds->FieldByName(u"Age"), u""));
    EXPECT_TRUE(kxFieldIsValidLocateValue(ds->FieldByName(u"City"), u""));
    EXPECT_TRUE(kxFieldIsValidLocateValue(ds->FieldByName(u"Age"), u"12"));
    EXPECT_FALSE(kxFieldIsValidLocateValue(ds->FieldByName(u"Age"), u"x"));
    EXPECT_FALSE(kxFieldIsValidLocateValue(nullptr, u"1"));
    EXPECT_TRUE(kxFieldIsValidValue(ds->FieldByName(u"Born"), u"1/2/2020"));
    EXPECT_FALSE(kxFieldIsValidValue(nullptr, u"1"));
}

TEST_F(IndexServicesTest, InvalidValuesRaiseThePlatformsConversionError) {
    EXPECT_NO_THROW(kxIsValidValue2(ftInteger, u"12   "));
    EXPECT_NO_THROW(kxIsValidValue2(ftInteger, u"   "));
    EXPECT_NO_THROW(kxIsValidValue2(ftString, u"anything"));
    EXPECT_NO_THROW(kxIsValidValue2(ftDateTime, u"1/2/2020 10:30"));
    for (TFieldType type : {ftInteger, ftFloat, ftDate, ftTime, ftDateTime})
        EXPECT_THROW(kxIsValidValue2(type, u"xyz"), EConvertError) << type;
}

// ---- the active index

TEST_F(IndexServicesTest, ActiveDefinitionByFieldNamesOrByName) {
    TTable* ds = People<TTable>({{u"ByName", u"LastName;City", {ixDescending}},
                                 {u"ByName2", u"LastName;City;Zip", {}},
                                 {u"ByCity", u"City", {ixCaseInsensitive}}});
    TIndexDef* def = nullptr;
    // These names begin both LastName definitions. ByName is descending, so ByName2 is chosen, and
    // its three fields are counted, not the two named here.
    ds->SetIndexFieldNames(u"LastName;City");
    ASSERT_TRUE(kxDataSetActiveIndexDef(ds, def));
    EXPECT_EQ(def->GetName(), u"ByName2"); // the descending one is passed over
    EXPECT_EQ(kxGetIndexFieldCount(ds), 3);
    EXPECT_EQ(kxGetIndexFieldName(ds), u"LastName");
    // Positions start at zero: 2 is Zip, the last field, while 3 and -1 fall outside and give
    // null.
    EXPECT_EQ(kxGetIndexFields(ds, 2), ds->FieldByName(u"Zip"));
    EXPECT_EQ(kxGetIndexFields(ds, 3), nullptr);
    EXPECT_EQ(kxGetIndexFields(ds, -1), nullptr);
    EXPECT_FALSE(kxDataSetIsDescendingIndex(ds)); // only by name
    // The case test does not skip descending definitions.
    EXPECT_TRUE(kxDataSetIsCaseSensitiveIndex(ds));

    ds->SetIndexName(u"bycity"); // by name, ASCII case ignored
    ASSERT_TRUE(kxDataSetActiveIndexDef(ds, def));
    EXPECT_EQ(def->GetName(), u"ByCity");
    EXPECT_EQ(kxGetIndexFieldName(ds), u"City");
    EXPECT_FALSE(kxDataSetIsCaseSensitiveIndex(ds));
    EXPECT_TRUE(kxDataSetIsValidIndexField(ds, u"City", false));
    EXPECT_FALSE(kxDataSetIsValidIndexField(ds, u"City", true));
    String indexName;
    // This overload also hands out the index name, spelled as it was set and not as the definition
    // has it. The field name given is not in the index, and the call still succeeds.
    EXPECT_TRUE(kxDataSetIsValidIndexField(ds, u"ignored", false, indexName));
    EXPECT_EQ(indexName, u"bycity");
    ds->SetIndexName(u"ByName");
    EXPECT_TRUE(kxDataSetIsDescendingIndex(ds));

    // An empty name switches the index off, and the answers from here are the empty ones: no
    // definition, no fields, false.
    ds->SetIndexName(u"");
    EXPECT_FALSE(kxDataSetActiveIndexDef(ds, def));
    EXPECT_EQ(kxGetIndexFieldCount(ds), 0);
    EXPECT_EQ(kxGetIndexFieldName(ds), u"");
    EXPECT_FALSE(kxDataSetIsCaseSensitiveIndex(ds));
    EXPECT_FALSE(kxDataSetActiveIndexDef(nullptr, def));
}

TEST_F(IndexServicesTest, BracketedAdoFieldNamesFindTheirDefinition) {
    auto* ado = new TADOTable(nullptr);
    FOwned.emplace_back(ado);
    ado->GetFieldDefs()->Add(u"Last Name", ftString, 20);
    ado->GetIndexDefs()->Add(u"ByLast", u"Last Name", {});
    ado->CreateDataSet();
    // The space in the name matters: the routine writes it to the ADO table in brackets, and the
    // matching getter takes them off again, so the definition listed without brackets is still
    // found.
    kxSetIndexFieldNames(ado, u"Last Name");
    EXPECT_EQ(ado->GetIndexFieldNames(), u"[Last Name]");
    EXPECT_EQ(kxGetIndexFieldNames(ado), u"Last Name");
    TIndexDef* def = nullptr;
    ASSERT_TRUE(kxDataSetActiveIndexDef(ado, def));
    EXPECT_EQ(def->GetName(), u"ByLast");
    // A client-side ADO cursor counts as a client cursor, a server-side one not.
    EXPECT_TRUE(kxIsClientCursor(ado));
    ado->SetCursorLocation(clUseServer);
    EXPECT_FALSE(kxIsClientCursor(ado));
}

TEST_F(IndexServicesTest, DatasetsWithoutTheServicesAnswerTheDefaults) {
    TBareDataSet bare(nullptr);
    EXPECT_EQ(kxGetIndexName(&bare), u"ByName");
    EXPECT_EQ(kxGetIndexFieldNames(&bare), u"");
    kxSetIndexName(&bare, u"Other");
    EXPECT_EQ(bare.FIndexName, u"Other");
    TComponent none(nullptr);
    EXPECT_EQ(kxGetIndexName(&none), u"");
    EXPECT_EQ(kxGetIndexName(nullptr), u"");
    // Without the property the write is dropped silently.
    kxSetIndexName(&none, u"x");
    TTable* plain = People<TTable>();
    EXPECT_EQ(kxGetSearchIndex(plain, u"LastName"), -1); // no TkxTable
    EXPECT_FALSE(kxHasIndex(plain));
    EXPECT_FALSE(kxIsTableQuery(plain));
    EXPECT_EQ(kxGetIndexForFields(nullptr, u"x", false, true), nullptr);
    kxSetToIndexContainingField(plain, u"City"); // nothing to call
}

TEST_F(IndexServicesTest, SearchIndexAndQueryTestOnThePacksTable) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"LastName;FirstName", {}}});
    EXPECT_FALSE(kxHasIndex(t));
    EXPECT_EQ(kxGetSearchIndex(t, u""), -1);
    t->SetIndexName(u"ByName");
    EXPECT_TRUE(kxHasIndex(t));
    // An empty field name stands for the first index field, position 0, once an index is active;
    // before that the answer was -1. Other names are looked up without regard to case.
    EXPECT_EQ(kxGetSearchIndex(t, u""), 0);
    EXPECT_EQ(kxGetSearchIndex(t, u"firstname"), 1);
    EXPECT_EQ(kxGetSearchIndex(t, u"City"), -1);
    EXPECT_FALSE(kxIsTableQuery(t));
    t->IsQueryTable = true;
    EXPECT_TRUE(kxIsTableQuery(t));
    kxSetToIndexContainingField(t, u"City");
    EXPECT_EQ(t->Log, std::vector<std::string>{"index for City"});
}

TEST_F(IndexServicesTest, IndexForFieldsByOrderCaseAndPrefix) {
    TTable* ds = People<TTable>({{u"Desc", u"LastName", {ixDescending}},
                                 {u"Expr", u"LastName", {ixExpression}},
                                 {u"Long", u"LastName;FirstName", {ixCaseInsensitive}},
                                 {u"Exact", u"lastname", {}},
                                 {u"DescCi", u"City", {ixDescending, ixCaseInsensitive}}});
    // Definitions only listed, never used to sort here: a longer name that
    // merely begins with the fields does not count.
    ds->GetIndexDefs()->Add(u"Prefix", u"CityX", TIndexOptions{ixCaseInsensitive});
    ds->GetIndexDefs()->Add(u"CityLong", u"City;Zip", TIndexOptions{ixCaseInsensitive});
    auto name = [&](TIndexDef* d) { return d ? d->GetName() : String(u"nil"); };
    // The third argument asks for a case-insensitive index, the fourth for an ascending one. Desc
    // fails on the order, Expr is an expression index and Long ignores case, so the search moves
    // on to Exact, whose lower-case field name still matches.
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"LastName", false, true)), u"Exact");
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"LastName", true, true)), u"Long"); // ";" follows the prefix
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"LastName", false, false)), u"Desc");
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"LastName", true, false)), u"nil");
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"City", true, false)), u"DescCi");
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"Zip", false, true)), u"nil");
    // Prefix is listed before CityLong but passed over: after the letters of City comes an X, not
    // the semicolon that ends a whole field name.
    EXPECT_EQ(name(kxGetIndexForFields(ds, u"city", true, true)), u"CityLong");
}

// ---- switching and sorting

TEST_F(IndexServicesTest, SetTableIndexSelectsADefinitionOrSortsAClientCursor) {
    TTable* ds = People<TTable>({{u"ByCity", u"City", {}}});
    kxSetTableIndex(ds, u"City");
    EXPECT_EQ(ds->GetIndexName(), u"ByCity");
    kxSetTableIndex(ds, u"Zip"); // a client cursor: sorted by field names
    EXPECT_EQ(ds->GetIndexFieldNames(), u"Zip");
    EXPECT_EQ(test::Column(ds, u"Zip"), (std::vector<String>{u"BA1", u"HU1", u"LS1", u"YO1"}));
    auto* ado = new TADOTable(nullptr);
    FOwned.emplace_back(ado);
    ado->GetFieldDefs()->Add(u"Zip", ftString, 10);
    ado->CreateDataSet();
    ado->SetCursorLocation(clUseServer);
    kxSetTableIndex(ado, u"Zip"); // not a client cursor: nothing
    EXPECT_EQ(ado->GetIndexFieldNames(), u"");
}

TEST_F(IndexServicesTest, SortingOnOneFieldAfterTheMasterFields) {
    auto* master = test::BuildDataSet(nullptr, {{u"CustNo"}, {u"1"}});
    FOwned.emplace_back(master);
    auto* source = new TDataSource(nullptr);
    std::unique_ptr<TDataSource> ownedSource(source);
    source->SetDataSet(master);
    auto* orders = new TClientDataSet(nullptr);
    FOwned.emplace_back(orders);
    orders->GetFieldDefs()->Add(u"CustNo", ftString, 20);
    orders->GetFieldDefs()->Add(u"OrderDate", ftDate);
    orders->GetFieldDefs()->Add(u"Memo", ftMemo);
    orders->CreateDataSet();
    orders->SetMasterSource(source);
    orders->SetMasterFields(u"CustNo");
    // The master field is put in front of the chosen one, so the orders of one customer stay
    // together and are sorted by date among themselves.
    kxDataSetSort(orders, u"OrderDate", false, false);
    EXPECT_EQ(orders->GetIndexFieldNames(), u"CustNo;OrderDate");
    kxDataSetSort(orders, u"Memo", false, false); // blobs are not sorted
    kxDataSetSort(orders, u"Missing", false, false);
    EXPECT_EQ(orders->GetIndexFieldNames(), u"CustNo;OrderDate");
    kxDataSetSort(nullptr, u"x", false, false);

    auto* fd = new TFDDataSet(nullptr);
    FOwned.emplace_back(fd);
    fd->GetFieldDefs()->Add(u"CustNo", ftString, 20);
    fd->GetFieldDefs()->Add(u"OrderDate", ftDate);
    fd->CreateDataSet();
    fd->SetMasterSource(source);
    fd->SetMasterFields(u"CustNo");
    // The third argument asks for descending order. The :DN mark goes on the sorted field alone,
    // so the master field stays ascending.
    kxDataSetSort(fd, u"OrderDate", true, false);
    EXPECT_EQ(fd->GetIndexFieldNames(), u"CustNo;OrderDate:DN");
}

TEST_F(IndexServicesTest, DescendingSortMakesItsIndexOnceAndReusesIt) {
    TTable* ds = People<TTable>({{u"ByAge", u"Age", {ixDescending}}});
    kxDataSetSort(ds, u"Age", true, true);
    EXPECT_EQ(ds->GetIndexName(), u"ByAge"); // a fitting definition wins
    // The fourth argument permits the making of an index. Without it, a descending sort that finds
    // no fitting index changes nothing, and ByAge stays active.
    kxDataSetSort(ds, u"LastName", true, false); // no index and none made
    EXPECT_EQ(ds->GetIndexName(), u"ByAge");
    kxDataSetSort(ds, u"LastName", true, true);
    EXPECT_EQ(ds->GetIndexName(), u"ktzLastName");
    const Integer count = ds->GetIndexDefs()->GetCount();
    TIndexDef* made = ds->GetIndexDefs()->Find(u"ktzLastName");
    EXPECT_EQ(made->GetOptions(), (TIndexOptions{ixDescending, ixCaseInsensitive}));
    EXPECT_EQ(test::Column(ds, u"LastName"), (std::vector<String>{u"Smith", u"Smith", u"Jones", u"Adams"}));
    // Cleared first, so that the name read below must come from the new call. The unchanged count
    // then shows that the existing definition was found again and not added twice.
    ds->SetIndexName(u"");
    kxDataSetSort(ds, u"LastName", true, true);
    EXPECT_EQ(ds->GetIndexName(), u"ktzLastName");
    EXPECT_EQ(ds->GetIndexDefs()->GetCount(), count);
    // Ascending without a fitting index sorts by field names, once.
    kxDataSetSort(ds, u"City", false, true);
    EXPECT_EQ(ds->GetIndexFieldNames(), u"City");
    EXPECT_EQ(test::Column(ds, u"City"), (std::vector<String>{u"Bath", u"Hull", u"Leeds", u"York"}));
}

// ---- the nearest search

TEST_F(IndexServicesTest, NearestSearchByLocateOnAPlainTable) {
    TTable* ds = People<TTable>({{u"ByName", u"LastName;FirstName", {ixCaseInsensitive}},
                                 {u"ByAge", u"Age", {}},
                                 {u"BySalary", u"Salary", {}}});
    ds->SetIndexName(u"ByName");
    // The last argument is a position among the index's fields. Part of a key is enough and case
    // is ignored, so "jo" finds Jones.
    EXPECT_TRUE(kxTableFindNearest(ds, u"jo", 0));
    EXPECT_EQ(ds->FieldByName(u"LastName")->GetAsString(), u"Jones");
    EXPECT_FALSE(kxTableFindNearest(ds, u"Zed", 0));
    EXPECT_EQ(ds->FieldByName(u"LastName")->GetAsString(), u"Jones"); // left where it was
    // A second index field: the current record's last name and the typed text.
    ds->Locate(u"FirstName", Variant(u"Anna"), {});
    // Moving to Anna first matters: her last name, Smith, is taken for the first field and "b" for
    // the second, which leads to Bob. From Jones the search would be for a Jones starting with b.
    EXPECT_TRUE(kxTableFindNearest(ds, u"b", 1));
    EXPECT_EQ(ds->FieldByName(u"FirstName")->GetAsString(), u"Bob");
    // An empty value goes to the first record.
    EXPECT_TRUE(kxTableFindNearest(ds, u"", 0));
    EXPECT_EQ(ds->GetRecNo(), 1);
    EXPECT_FALSE(kxTableFindNearest(ds, u"x", 5)); // no such index field

    ds->SetIndexName(u"ByAge");
    EXPECT_FALSE(kxTableFindNearest(ds, u"abc", 0)); // does not suit the type: no search
    EXPECT_TRUE(kxTableFindNearest(ds, u"31", 0));
    EXPECT_EQ(ds->FieldByName(u"FirstName")->GetAsString(), u"Bob");
    EXPECT_FALSE(kxTableFindNearest(ds, u"3", 0)); // partial key, but integers compare exactly
    ds->SetIndexName(u"BySalary");
    EXPECT_TRUE(kxTableFindNearest(ds, u"400.25", 0));
    EXPECT_EQ(ds->FieldByName(u"FirstName")->GetAsString(), u"Dora");

    // Not of the table family: nothing.
    auto* client = new TClientDataSet(nullptr);
    FOwned.emplace_back(client);
    EXPECT_FALSE(kxTableFindNearest(client, u"x", 0));
}

TEST_F(IndexServicesTest, NearestSearchWithoutIndexFieldsWarns) {
    TTable* ds = People<TTable>();
    ScriptedDialogs().Answer(IDOK);
    EXPECT_FALSE(kxTableFindNearest(ds, u"Smith", 0));
    // Asserted, not merely expected, because the lines below read the first entry.
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Table People: Table index not found");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(IndexServicesTest, NarrowSearchSetsRangesWithTheControlsOff) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"LastName", {}},
                                    {u"ByNameDesc", u"LastName", {ixDescending}},
                                    {u"ByAge", u"Age", {}}});
    t->NarrowSearch = true;
    t->SetIndexName(u"ByName");
    const String upper = u"Sm" + String(18, u'z'); // up to the field's 20 characters
    kxTableFindNearest(t, u"Sm", 0);
    kxTableFindNearest(t, u"", 0);
    t->SetIndexName(u"ByNameDesc");
    kxTableFindNearest(t, u"Sm", 0);
    t->SetIndexName(u"ByAge");
    kxTableFindNearest(t, u"40", 0);
    // The four searches give one entry each, in order. A text field gets a range from the typed
    // text to its padded form, and empty text cancels the range. A descending index runs from high
    // to low, so its bounds are swapped. The integer field gets just a start value.
    EXPECT_EQ(t->Log, (std::vector<std::string>{"SETRANGE(Sm,;" + StringToUtf8(upper) + ",)", "FASTCANCELRANGE (controls off)",
                                                 "SETRANGE(" + StringToUtf8(upper) + ",;Sm,)", "KXSETRANGESTART(40,;)"}));
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(IndexServicesTest, RangeSynchronisationStartsAtTheCurrentKey) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"LastName;FirstName", {}}});
    t->SetIndexName(u"ByName");
    t->SyncSQLByRange = true;
    // Both flags are needed for the range route; the end of the test clears this one and the
    // search falls back to Locate.
    t->IsSQLBased = true;
    t->Locate(u"FirstName", Variant(u"Anna"), {});
    // A search on the second field needs a key of two values: Smith from the current record, then
    // the typed B. That is why the table was first moved to Anna.
    kxTableFindNearest(t, u"B", 1);
    kxTableFindNearest(t, u"", 1);
    kxTableFindNearest(t, u"x", 4); // no such index field: nothing
    EXPECT_EQ(t->Log, (std::vector<std::string>{"KXSETRANGESTART(Smith,B,;)", "FASTCANCELRANGE (controls off)"}));
    // Not SQL-based: the platform's Locate instead.
    t->Log.clear();
    t->IsSQLBased = false;
    EXPECT_TRUE(kxTableFindNearest(t, u"Jo", 0));
    EXPECT_TRUE(t->Log.empty());
    EXPECT_EQ(t->FieldByName(u"LastName")->GetAsString(), u"Jones");
}

TEST_F(IndexServicesTest, ChangingTheIndexOfARangeSynchronisedTable) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"LastName;FirstName", {}}, {u"ByCity", u"City", {}}});
    // The table reopens from its file, as an engine table reopens.
    const String file = TempFile(u"people.xml");
    t->SaveToFile(file);
    t->SetFileName(file);
    t->SetIndexName(u"ByName");
    TIndexDef* byCity = t->GetIndexDefs()->Find(u"ByCity");
    // A plain table just switches.
    TTable* plain = People<TTable>({{u"ByCity", u"City", {}}});
    kxTableChangeIndex(plain, plain->GetIndexDefs()->Find(u"ByCity"));
    EXPECT_EQ(plain->GetIndexName(), u"ByCity");
    kxTableChangeIndex(t, byCity); // not synchronised: switched by name
    EXPECT_EQ(t->GetIndexName(), u"ByCity");
    // Empty because the name was set directly and not through SetVariable.
    EXPECT_TRUE(t->Log.empty());

    t->SetIndexName(u"ByName");
    t->SyncSQLByRange = true;
    t->IsSQLBased = true;
    // The current city becomes the start of the new range, so the row chosen here decides which
    // rows are left below.
    t->Locate(u"City", Variant(u"Hull"), {});
    kxTableChangeIndex(t, byCity);
    EXPECT_EQ(t->GetIndexName(), u"ByCity");
    EXPECT_EQ(t->Log, (std::vector<std::string>{"INDEXNAME (controls off)", "SETRANGESTART (controls off)",
                                                 "APPLYRANGE (controls off)"}));
    // In city order Bath comes before Hull, so it falls outside the range.
    EXPECT_EQ(test::Column(t, u"City"), (std::vector<String>{u"Hull", u"Leeds", u"York"}));
    t->Log.clear();
    // Looked up afresh, because byCity dates from before the table was reopened. With the index
    // already active the log must stay empty, so the range is not built a second time.
    kxTableChangeIndex(t, t->GetIndexDefs()->Find(u"ByCity")); // already on it
    EXPECT_TRUE(t->Log.empty());
}

TEST_F(IndexServicesTest, AFailedIndexChangeLeavesTheControlsAndCursorAsTheyWere) {
    TkxTable* t = People<TkxTable>({{u"ByName", u"LastName", {}}, {u"ByCity", u"City", {}}});
    t->SetIndexName(u"ByName");
    t->SyncSQLByRange = true;
    t->IsSQLBased = true;
    // Set after People, which has to open the table itself. From here a reopening fails, and the
    // exception expected below shows that the change does reopen the table.
    t->FailOpen = true;
    EXPECT_THROW(kxTableChangeIndex(t, t->GetIndexDefs()->Find(u"ByCity")), EDatabaseError);
    // The error reaches the caller, but the controls must be on again by then, or controls linked
    // to the table would no longer follow it.
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

} // namespace
} // namespace velmora
