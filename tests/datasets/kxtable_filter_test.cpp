// The pack's table filtering a SQLite table: its filter lines (one text,
// applied at open and at once on an open table), a line refused at open,
// the OnFilter handler the engine calls per record with its options, and
// the values a handler reads of the record being filtered.
#include "datasets/kxtable.h"

#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "platform/data/datalink.h"
#include "platform/controls/controltypes.h"
#include "platform/data/field.h"
#include "platform/rtl/unicode.h"
#include "platform/classes/typinfo.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

class TableFilterTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        FFolder = std::make_unique<test::TTempFolder>("velmora-kxtable-filter");
        FFile = Utf8ToString(FFolder->File("people.sqlite"));
        TDatabase* db = Session()->OpenDatabase(FFile);
        db->Execute(u"CREATE TABLE People (Name VARCHAR(20), Age INTEGER, City VARCHAR(20))");
        db->Execute(u"INSERT INTO People VALUES ('Ann', 30, 'Oslo'), ('Bob', 40, 'Rome'), ('Cid', 35, 'Oslo'), "
                    u"('Dee', 25, 'Lima'), ('Eve', 50, 'Oslo')");
    }
    void TearDown() override {
        FTable.reset();
        ResetSessions();
        FFolder.reset();
        test::VelmoraTest::TearDown();
    }
    TkxTable* Table() {
        FTable = std::make_unique<TkxTable>(nullptr);
        FTable->SetDatabaseName(FFile);
        FTable->SetTableName(u"People");
        return FTable.get();
    }
    static void Lines(TkxTable* T, std::initializer_list<const char16_t*> L) {
        TStringList list;
        for (const char16_t* line : L) list.Add(line);
        T->SetkxFilter(&list);
    }
    static std::vector<String> Names(TDataSet* D) { return test::Column(D, u"Name"); }

    std::unique_ptr<test::TTempFolder> FFolder;
    String FFile;
    std::unique_ptr<TkxTable> FTable;
};

TEST_F(TableFilterTest, FilterLinesBecomeOneText) {
    TkxTable* t = Table();
    struct Case {
        std::initializer_list<const char16_t*> Lines;
        const char16_t* Text;
    } cases[] = {
        {{u"A = 1", u"", u"B = 2 OR C = 3"}, u"A = 1 AND (B = 2 OR C = 3)"},
        {{u"A = 1 \t ", u"  \t", u"B = 2\t"}, u"A = 1 AND (B = 2)"},
        {{u"", u"A = 1 OR B = 2", u"C = 3"}, u"A = 1 OR B = 2 AND (C = 3)"},
        {{u" ", u"\t"}, u""},
    };
    for (const Case& c : cases) {
        Lines(t, c.Lines);
        EXPECT_EQ(t->FilterString(), c.Text);
    }
}

TEST_F(TableFilterTest, LinesApplyAtOpenAndAtOnceOnAnOpenTable) {
    TkxTable* t = Table();
    Lines(t, {u"City = \"Oslo\"", u"Age > 30"});
    EXPECT_FALSE(t->GetActive()); // stored only
    t->Open();
    EXPECT_EQ(Names(t), (std::vector<String>{u"Cid", u"Eve"}));
    EXPECT_EQ(t->GetFilterCount(), 2);
    EXPECT_FALSE(t->IsSequenced());
    Lines(t, {u"Age < 35"});
    EXPECT_EQ(Names(t), (std::vector<String>{u"Ann", u"Dee"}));
    // A line the compiler refuses on an open table: a warning, and the
    // filter installed before stays.
    ScriptedDialogs().Answer(IDOK);
    Lines(t, {u"Age <"});
    ASSERT_FALSE(ScriptedDialogs().Asked().empty());
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"Fail to set filter");
    EXPECT_EQ(Names(t), (std::vector<String>{u"Ann", u"Dee"}));
    Lines(t, {});
    EXPECT_EQ(Names(t).size(), 5u);
    EXPECT_TRUE(t->IsSequenced());
    // setFilter makes the text the one line.
    EXPECT_TRUE(t->setFilter(u"Name = \"Bob\""));
    EXPECT_EQ(Names(t), std::vector<String>{u"Bob"});
    EXPECT_EQ(t->GetkxFilter()->GetCommaText(), u"\"Name = \"\"Bob\"\"\"");
    ScriptedDialogs().Answer(IDOK);
    EXPECT_FALSE(t->setFilter(u"Name ="));
    EXPECT_EQ(t->GetkxFilter()->GetCommaText(), u"\"Name = \"\"Bob\"\"\"");
}

// A line refused at open time would leave the table open with every
// record showing: the open fails with the filter's error instead.
TEST_F(TableFilterTest, ALineRefusedAtOpenRaisesAndTheTableStaysClosed) {
    TkxTable* t = Table();
    Lines(t, {u"City = \"Oslo\"", u"Age >"});
    try {
        t->Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Fail to set filter");
    }
    EXPECT_FALSE(t->GetActive());
    // Mended, the same table opens filtered.
    Lines(t, {u"City = \"Oslo\"", u"Age > 30"});
    t->Open();
    EXPECT_EQ(Names(t), (std::vector<String>{u"Cid", u"Eve"}));
}

TEST_F(TableFilterTest, OnFilterRunsPerRecordAndReadsTheRecordFiltered) {
    TkxTable* t = Table();
    std::vector<String> seen;
    t->SetOnFilter([&](TDataSet* D, Boolean& Accept) {
        auto* Self = static_cast<TkxTable*>(D);
        seen.push_back(Self->kxFilterField(u"Name")->GetAsString());
        Accept = Self->kxFilterField(u"Age")->GetAsInteger() >= 35;
    });
    t->Open();
    EXPECT_EQ(Names(t), (std::vector<String>{u"Bob", u"Cid", u"Eve"}));
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), u"Ann"); // the record being filtered, not the current one
    EXPECT_FALSE(t->IsSequenced());
    EXPECT_THROW(t->kxFilterField(u"Nope"), EDatabaseError);
    // Lines and handler together.
    Lines(t, {u"City = \"Oslo\""});
    EXPECT_EQ(Names(t), (std::vector<String>{u"Cid", u"Eve"}));
    // Switching ofoEnabled off shows what the lines let through.
    t->SetOnFilterOptions(TkxOnFilterOptions{ofoShowHourGlass});
    EXPECT_EQ(Names(t), (std::vector<String>{u"Ann", u"Cid", u"Eve"}));
    t->SetOnFilterOptions(TkxOnFilterOptions{ofoEnabled});
    t->Refresh();
    EXPECT_EQ(Names(t), (std::vector<String>{u"Cid", u"Eve"}));
    // Clearing the handler removes the record filter at once.
    t->SetOnFilter(nullptr);
    Lines(t, {});
    EXPECT_EQ(Names(t).size(), 5u);
    EXPECT_TRUE(t->IsSequenced());
}

TEST_F(TableFilterTest, RejectionsShowTheHourglassUntilTheFetchEnds) {
    TkxTable* t = Table();
    std::vector<TCursor> during;
    t->SetOnFilter([&](TDataSet*, Boolean& Accept) {
        during.push_back(Screen->GetCursor());
        Accept = false;
    });
    t->Open();
    EXPECT_TRUE(t->IsEmpty());
    ASSERT_GE(during.size(), 2u);
    EXPECT_NE(during.front(), crHourGlass);
    EXPECT_EQ(during.back(), crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), crArrow);
}

TEST_F(TableFilterTest, EscapeDuringAFilteredScanSwitchesTheFilterOff) {
    TDatabase* db = Session()->OpenDatabase(FFile);
    db->Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                u"INSERT INTO People SELECT 'Many', 99, 'Far' FROM n");
    TkxTable* t = Table();
    Integer escapes = 0;
    t->OnFilterEscape = [&](TObject*) { ++escapes; };
    t->SetOnFilterOptions(TkxOnFilterOptions{ofoEnabled, ofoCancelOnEscape});
    t->SetOnFilter([](TDataSet* D, Boolean& Accept) {
        Accept = static_cast<TkxTable*>(D)->kxFilterField(u"Age")->GetAsInteger() < 99;
    });
    PostMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    t->Open();
    t->Last();
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(t->GetOnFilterOptions().Contains(ofoEnabled));
    t->Refresh();
    t->First();
    EXPECT_EQ(Names(t).size(), 305u);
}

// The filter dialog finds the published OnFilter by name and puts its
// record test there; the engine then runs it for every record, reading the
// values through kxFilterField.
TEST_F(TableFilterTest, TheFilterDialogsRecordTestRunsInTheEngine) {
    TkxTable* t = Table();
    t->Open();
    TComponent owner(nullptr);
    auto* source = new TDataSource(&owner);
    source->SetDataSet(t);
    auto* dialog = new TkxFilterDialog(&owner);
    dialog->SetDataSource(source);
    TkxFieldInfo* info = dialog->AddFieldInfo();
    info->FieldName = u"City";
    info->DisplayLabel = u"City";
    info->MatchType = fdMatchExact;
    info->FilterValue = u"Oslo";
    dialog->ApplyFilter();
    EXPECT_TRUE(static_cast<bool>(t->GetOnFilter()));
    EXPECT_TRUE(t->GetOnFilterOptions().Contains(ofoEnabled));
    EXPECT_EQ(Names(t), (std::vector<String>{u"Ann", u"Cid", u"Eve"}));
    EXPECT_FALSE(t->IsSequenced());
    // Switched off, every record shows again.
    t->SetOnFilterOptions(TkxOnFilterOptions{ofoShowHourGlass});
    EXPECT_EQ(Names(t).size(), 5u);
    delete dialog;
}

TEST_F(TableFilterTest, OnFilterAndOptionsArePublished) {
    TkxTable* t = Table();
    for (const char16_t* name : {u"kxFilter", u"OnFilter", u"OnFilterEscape", u"OnFilterOptions", u"Query"})
        EXPECT_NE(GetPropInfo(t, name), nullptr) << StringToUtf8(name);
    EXPECT_EQ(kxGetOnFilterOptions(t), (TkxOnFilterOptions{ofoEnabled, ofoShowHourGlass}));
    EXPECT_NE(MethodAddress(t, u"kxFilterField"), nullptr);
}

} // namespace
} // namespace velmora
