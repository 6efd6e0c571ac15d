// The controls that find the pack's table and query by class name, on
// SQLite files: the key combo's index list and switch, the incremental
// search's delay and roads, and the foundation's index services.
#include "datasets/kxquery.h"
#include "datasets/kxtable.h"

#include "edits/kxkeycb.h"
#include "foundation/kxcommon.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// Drives visible controls against a SQLite table of four people with three named indexes. A shown
// form owns the datasets, the data source and the controls, and the data source links whichever
// dataset a test opens to its control. Tests press keys or type text, then read the dataset's
// current record or index name to see what the control did. The incremental search acts only after
// a pause, so typed text has no effect until the test clock is moved on and messages are pumped.
class TableControlsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FFolder = std::make_unique<test::TTempFolder>("velmora-kxtable-controls");
        FFile = Utf8ToString(FFolder->File("people.sqlite"));
        TDatabase* db = Session()->OpenDatabase(FFile);
        db->Execute(u"CREATE TABLE People (Id INTEGER PRIMARY KEY, Name VARCHAR(20), City VARCHAR(20))");
        // The two name indexes ignore case, while the city index below has no collation and so
        // compares exactly. The tests on case-sensitive indexes depend on this difference.
        db->Execute(u"CREATE INDEX ByName ON People (Name COLLATE NOCASE)");
        db->Execute(u"CREATE INDEX ByNameDesc ON People (Name COLLATE NOCASE DESC)");
        db->Execute(u"CREATE INDEX ByCity ON People (City)");
        // Smith and Smythe agree in their first two letters, so a search for smy has to use the
        // third to pick the right one.
        db->Execute(u"INSERT INTO People (Name, City) VALUES ('Smith', 'Oslo'), ('Jones', 'Rome'), "
                    u"('Adams', 'Lima'), ('Smythe', 'Kiev')");
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        FSource = new TDataSource(FForm.get());
    }
    void TearDown() override {
        // Freeing the form also frees the tables, queries and controls it owns. That has to happen
        // before the sessions are reset, and the folder goes last because the database file lies
        // in it.
        FForm.reset();
        ResetSessions();
        FFolder.reset();
        test::ControlsTest::TearDown();
    }
    // The table opens with no index chosen, so it starts in primary key order. Tests that need
    // another order set the index name afterwards.
    TkxTable* Table() {
        auto* t = new TkxTable(FForm.get());
        t->SetDatabaseName(FFile);
        t->SetTableName(u"People");
        t->Open();
        FSource->SetDataSet(t);
        return t;
    }
    // Moving the clock alone runs nothing. The pump is what lets a delay that has now passed take
    // effect.
    void Wait(UInt64 Ms) {
        Clock::Advance(Ms);
        Pump();
    }

    std::unique_ptr<test::TTempFolder> FFolder;
    String FFile;
    std::unique_ptr<TForm> FForm;
    TDataSource* FSource = nullptr;
};

TEST_F(TableControlsTest, TheKeyComboListsTheTablesIndexesAndSwitchesToTheOneChosen) {
    TkxTable* t = Table();
    t->FieldByName(u"Name")->SetDisplayLabel(u"Last~Name");
    auto* combo = new TkxKeyCombo(FForm.get());
    combo->SetParent(FForm.get());
    combo->SetBounds(10, 10, 150, 21);
    combo->SetKeySource(FSource);
    TStrings* items = combo->GetItems();
    // Indexes appear under their field's display label: the tilde in the label becomes a space,
    // and a descending index gets a suffix. The quotes come from the comma text format, which
    // wraps items containing spaces.
    EXPECT_EQ(items->GetCommaText(), u"Id,\"Last Name\",\"Last Name - Desc\",City");
    EXPECT_EQ(combo->GetItemIndex(), 0); // the primary index is the current order
    combo->SetFocus();
    // Two steps down from item 0 pass the ascending name index and end on the descending one, at
    // item 2.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(t->GetIndexName(), u"ByNameDesc");
    EXPECT_EQ(test::Column(t, u"Name"), (std::vector<String>{u"Smythe", u"Smith", u"Jones", u"Adams"}));
    EXPECT_EQ(combo->GetText(), u"Last Name - Desc");
    // All indexes by name; the primary one, unnamed, as PrimaryKey.
    combo->SetShowAllIndexes(true);
    EXPECT_EQ(items->GetCommaText(), u"PrimaryKey,ByName,ByNameDesc,ByCity");
    // Rebuilding the list keeps the choice: ByNameDesc is still the active index and stands at
    // position 2 here as well. Two steps up then reach the primary key, which the table expresses
    // as an empty index name.
    EXPECT_EQ(combo->GetItemIndex(), 2);
    PressKey(VK_UP);
    PressKey(VK_UP);
    EXPECT_EQ(combo->GetText(), u"PrimaryKey");
    EXPECT_EQ(t->GetIndexName(), u"");
    // A table opened from query text offers no order.
    ScriptedDialogs().Answer(IDOK);
    TStringList sql;
    sql.Add(u"SELECT * FROM People");
    // Changing over to query text brings up the combo's message, so the answer to it had to be
    // queued beforehand.
    t->SetQuery(&sql);
    t->Open();
    ASSERT_FALSE(ScriptedDialogs().Asked().empty());
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"TkxKeyCombo: DataSet cannot be a TkxTable using a Query.");
}

TEST_F(TableControlsTest, TheIncrementalSearchUsesTheTablesNearestKeyAfterAShortDelay) {
    TkxTable* t = Table();
    // No search field is named in this test. The search works on Name because that is the field of
    // the active index.
    t->SetIndexName(u"ByName");
    auto* search = new TkxIncrementalSearch(FForm.get());
    search->SetParent(FForm.get());
    search->SetDataSource(FSource);
    search->SetShowMatchText(true);
    std::vector<Boolean> found;
    search->OnAfterSearch = [&](TkxIncrementalSearch*, Boolean Found) { found.push_back(Found); };
    search->SetFocus();
    TypeText(u"smy");
    // A local table of the pack is searched 100 ms after the last key.
    Wait(99);
    EXPECT_TRUE(found.empty());
    // The 99 ms before and this last one add up to exactly 100, which pins the delay from both
    // sides.
    Wait(1);
    EXPECT_EQ(found, std::vector<Boolean>{true});
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"Smythe");
    // The text is completed from the record found and takes its capital S. The selection starts at
    // 3, just behind the typed letters, so the next key replaces the completed part.
    EXPECT_EQ(search->GetText(), u"Smythe");
    EXPECT_EQ(search->GetSelStart(), 3);
}

TEST_F(TableControlsTest, TheIncrementalSearchFindsInThePacksQueryByRecord) {
    auto* q = new TkxQuery(FForm.get());
    q->SetDatabaseName(FFile);
    // Sorted by city the names run Smythe, Adams, Smith, Jones. They are in no name order and the
    // match comes last, so the search has to get past the other three.
    q->GetSQL()->SetText(u"SELECT Name, City FROM People ORDER BY City");
    q->Open();
    FSource->SetDataSet(q);
    EXPECT_FALSE(q->GetVariable(u"IsLiveQuery").AsBoolean());
    EXPECT_FALSE(q->GetVariable(u"IsParameterizedQuery").AsBoolean());
    auto* search = new TkxIncrementalSearch(FForm.get());
    search->SetParent(FForm.get());
    search->SetDataSource(FSource);
    // The query has no active index to take a field from, so the search field is named here.
    search->SetSearchField(u"Name");
    search->SetFocus();
    TypeText(u"JON");
    Wait(200);
    EXPECT_EQ(q->FieldByName(u"Name")->GetAsString(), u"Jones");
}

// A dBASE table's expression index: the engine lists the ones a key can
// serve (columns, and upper() or lower() of one), and the search sets the
// key through the field the expression names.
TEST_F(TableControlsTest, TheIncrementalSearchKeysADBaseExpressionIndexThroughItsField) {
    TDatabase* db = Session()->OpenDatabase(FFile);
    db->Execute(u"CREATE INDEX ByUpper ON People (upper(Name), City DESC)");
    db->Execute(u"CREATE INDEX ByLength ON People (length(Name))");
    auto* t = new TkxTable(FForm.get());
    t->SetDatabaseName(FFile);
    t->SetTableName(u"People");
    t->SetTableType(ttDBase);
    t->Open();
    FSource->SetDataSet(t);
    TIndexDefs* defs = t->GetIndexDefs();
    ASSERT_GE(defs->IndexOf(u"ByUpper"), 0);
    EXPECT_LT(defs->IndexOf(u"ByLength"), 0); // no key can serve it
    TIndexDef* byUpper = defs->GetItems(defs->IndexOf(u"ByUpper"));
    EXPECT_TRUE(byUpper->GetOptions().Contains(ixExpression));
    EXPECT_EQ(byUpper->GetExpression(), u"upper(Name), City DESC");
    // The field list keeps just the columns: the function around Name and the DESC after City are
    // stripped. This is what lets the search find a field to key on.
    EXPECT_EQ(byUpper->GetFields(), u"Name;City");
    t->SetIndexName(u"ByUpper");
    EXPECT_EQ(test::Column(t, u"Name"), (std::vector<String>{u"Adams", u"Jones", u"Smith", u"Smythe"}));
    auto* search = new TkxIncrementalSearch(FForm.get());
    search->SetParent(FForm.get());
    search->SetDataSource(FSource);
    search->SetShowMatchText(true);
    search->SetFocus();
    // Upper case matches the index's keys, where Smythe is held as SMYTHE. The text shown
    // afterwards still comes from the record, in its own spelling.
    TypeText(u"SMY");
    Wait(100);
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"Smythe");
    EXPECT_EQ(search->GetText(), u"Smythe");
}

// A live answer has the indexes of the table it edits; the search lets
// them choose Locate's case.
TEST_F(TableControlsTest, ALiveQueryAnswersItsIndexTestFromItsTable) {
    auto* q = new TkxQuery(FForm.get());
    q->SetDatabaseName(FFile);
    q->GetSQL()->SetText(u"SELECT * FROM People");
    EXPECT_FALSE(q->IsValidIndexField(u"Name", false)); // closed
    q->Open();
    EXPECT_FALSE(q->IsValidIndexField(u"Name", false)); // read only: no indexes
    // Live or read-only is settled when the query opens, so it is closed before the request
    // changes.
    q->Close();
    q->SetRequestLive(true);
    q->Open();
    EXPECT_TRUE(q->GetVariable(u"IsLiveQuery").AsBoolean());
    struct Case {
        const char16_t* Fields;
        Boolean CaseSensitive, Valid;
    } cases[] = {{u"Name", false, true}, {u"name", false, true}, {u"Name", true, false},
                 {u"City", true, true},  {u"City", false, false}, {u"Name;City", false, false},
                 {u"Nam", false, false}, {u"", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(q->IsValidIndexField(c.Fields, c.CaseSensitive), c.Valid) << StringToUtf8(c.Fields);
    }
    FSource->SetDataSet(q);
    auto* search = new TkxIncrementalSearch(FForm.get());
    search->SetParent(FForm.get());
    search->SetDataSource(FSource);
    search->SetSearchField(u"Name");
    search->SetFocus();
    TypeText(u"SMY");
    Wait(200);
    EXPECT_EQ(q->FieldByName(u"Name")->GetAsString(), u"Smythe");
}

TEST_F(TableControlsTest, TheFoundationsIndexServicesReadTheTablesIndexes) {
    TkxTable* t = Table();
    EXPECT_EQ(kxGetSearchIndex(t, u"City"), -1); // no active index yet
    t->SetIndexName(u"ByName");
    // The result is the field's position within the active index, so 0 means its first field and
    // the -1 above means none.
    EXPECT_EQ(kxGetSearchIndex(t, u"Name"), 0);
    EXPECT_FALSE(kxDataSetIsCaseSensitiveIndex(t));
    // The lower-case jo lands on Jones because ByName ignores case.
    EXPECT_TRUE(kxTableFindNearest(t, u"jo", 0));
    EXPECT_EQ(t->FieldByName(u"Name")->GetAsString(), u"Jones");
    t->SetIndexName(u"ByCity");
    EXPECT_TRUE(kxDataSetIsCaseSensitiveIndex(t));
    // ByCity is active at this point. The first call only names an index that serves the field,
    // and the second makes it the active one.
    EXPECT_EQ(t->FieldsToIndex(u"Name"), u"ByName");
    EXPECT_TRUE(t->SetToIndexContainingField(u"Name"));
    EXPECT_EQ(t->GetIndexName(), u"ByName");
}

} // namespace
} // namespace velmora
