#include "edits/kxkeycb.h"

#include "platform/classes/publishing.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/clock.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// The platform's BDE table, known to the search by its class name.
class TTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTable, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
};
VELMORA_PUBLISHED(TTable) {}

class IncrementalSearchTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm());
        FData.reset(test::BuildDataSet(nullptr, {{u"Last:String(20)", u"First:String(10)", u"Age:Integer"},
                                                 {u"Adams", u"Dora", u"52"},
                                                 {u"Jones", u"Carl", u"25"},
                                                 {u"Smith", u"Bob", u"31"},
                                                 {u"Smith", u"Jane", u"40"},
                                                 {u"Smythe", u"Ann", u"12"}}));
        FSource = std::make_unique<TDataSource>(nullptr);
        FSource->SetDataSet(FData.get());
        Search = new TkxIncrementalSearch(FForm.get());
        Search->SetName(u"Search");
        Search->SetParent(FForm.get());
        Search->SetDataSource(FSource.get());
        Search->SetSearchField(u"Last");
        Search->OnAfterSearch = [this](TkxIncrementalSearch*, Boolean Found) { Searches.push_back(Found); };
        Search->SetFocus();
    }
    void TearDown() override {
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    void Wait(UInt64 Ms) {
        Clock::Advance(Ms);
        Pump();
    }
    String Last() { return FData->FieldByName(u"Last")->GetAsString(); }
    String First() { return FData->FieldByName(u"First")->GetAsString(); }

    std::unique_ptr<TForm> FForm;
    std::unique_ptr<TClientDataSet> FData;
    std::unique_ptr<TDataSource> FSource;
    TkxIncrementalSearch* Search = nullptr;
    std::vector<Boolean> Searches;
};

TEST_F(IncrementalSearchTest, SearchesOnceWhenTypingPauses) {
    struct Case {
        const char* Name;
        Integer Delay;
        UInt64 Quiet; // the wait that is still too short
        UInt64 Due;
    } cases[] = {{"client dataset: 200 ms", 0, 199, 1}, {"SearchDelay 500", 500, 499, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Search->Clear();
        FData->First();
        Searches.clear();
        Search->SetSearchDelay(c.Delay);
        TypeText(u"s");
        Wait(150);
        TypeText(u"mi");
        Wait(c.Quiet);
        EXPECT_TRUE(Searches.empty());
        Wait(c.Due);
        EXPECT_EQ(Searches, (std::vector<Boolean>{true}));
        EXPECT_EQ(Last(), u"Smith");
        EXPECT_EQ(First(), u"Bob");
        Wait(1000);
        EXPECT_EQ(Searches.size(), 1u);
    }
}

TEST_F(IncrementalSearchTest, MatchTextShowsTheRestSelected) {
    Search->SetShowMatchText(true);
    TypeText(u"smi");
    Wait(200);
    EXPECT_EQ(Search->GetText(), u"Smith");
    EXPECT_EQ(Search->GetSelStart(), 3);
    EXPECT_EQ(Search->GetSelLength(), 2);
    // Backspace only shortens what is shown.
    PressKey(VK_BACK);
    Wait(500);
    EXPECT_EQ(Searches.size(), 1u);
}

TEST_F(IncrementalSearchTest, EmptiedTextGoesToTheFirstRecord) {
    TypeText(u"j");
    Wait(200);
    ASSERT_EQ(Last(), u"Jones");
    PressKey(VK_BACK);
    Wait(200);
    EXPECT_EQ(Last(), u"Adams");
    EXPECT_EQ(Searches.size(), 1u); // the empty text fires no event
}

TEST_F(IncrementalSearchTest, SeveralFieldsAtOnceOnATable) {
    TTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    table.GetFieldDefs()->Add(u"First", ftString, 10);
    table.CreateDataSet();
    test::AppendRows(&table, {{u"Smith", u"Bob"}, {u"Smith", u"Jane"}, {u"Smythe", u"Jo"}});
    table.First();
    FSource->SetDataSet(&table);
    Search->SetSearchField(u"Last;First");
    TypeText(u"smith;j");
    Wait(200);
    EXPECT_EQ(table.FieldByName(u"First")->GetAsString(), u"Jane");
    FSource->SetDataSet(FData.get());
}

TEST_F(IncrementalSearchTest, CaseSensitiveOnATableSearchesWithTheLocateRoutine) {
    TTable table(nullptr);
    table.GetFieldDefs()->Add(u"Last", ftString, 20);
    table.GetIndexDefs()->Add(u"ByLast", u"Last", {ixCaseInsensitive});
    table.CreateDataSet();
    test::AppendRows(&table, {{u"adams"}, {u"smith"}, {u"Smith"}});
    table.SetIndexName(u"ByLast");
    table.First();
    FSource->SetDataSet(&table);
    Search->SetCaseSensitivity(kxcsCaseSensitive);
    TypeText(u"Sm");
    Wait(200);
    EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), u"Smith");
    Search->Clear();
    table.First();
    Search->SetCaseSensitivity(kxcsCaseInsensitive);
    TypeText(u"Sm");
    Wait(200);
    EXPECT_EQ(table.FieldByName(u"Last")->GetAsString(), u"smith");
    FSource->SetDataSet(FData.get());
}

TEST_F(IncrementalSearchTest, InvalidNumberFindsNothing) {
    Search->SetSearchField(u"Age");
    FData->Next();
    TypeText(u"12a");
    Wait(200);
    EXPECT_EQ(Searches, (std::vector<Boolean>{false}));
    EXPECT_EQ(Last(), u"Jones");
}

TEST_F(IncrementalSearchTest, CustomSearchGetsTheFieldAndTheCutText) {
    Search->SetSearchField(u"");
    Search->SetShowMatchText(true);
    String field, value;
    Boolean lookup = true;
    Search->OnPerformCustomSearch = [&](TObject*, TDataSet* D, const String& F, const String& V, Boolean L,
                                        Boolean& Found) {
        field = F;
        value = V;
        lookup = L;
        D->Last();
        Found = true;
    };
    TypeText(u"abcdefghijklmnopqrstuvwxyz");
    Wait(200);
    EXPECT_EQ(field, u"Last");
    EXPECT_EQ(value, u"abcdefghijklmnopqrst"); // the field holds 20
    EXPECT_FALSE(lookup);
    EXPECT_EQ(Searches, (std::vector<Boolean>{true}));
    EXPECT_EQ(Search->GetText(), u"Smythe");
}

TEST_F(IncrementalSearchTest, WithoutDataSourceAWarning) {
    Search->SetDataSource(nullptr);
    ScriptedDialogs().Answer(IDOK);
    TypeText(u"s");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"DataSource not defined - object Search");
    TDataSource empty(nullptr);
    Search->SetDataSource(&empty);
    ScriptedDialogs().Answer(IDOK);
    TypeText(u"m");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 2u);
    EXPECT_EQ(ScriptedDialogs().Asked()[1].Text, u"Dataset not defined for DataSource");
    Search->SetDataSource(nullptr);
    Wait(500);
    EXPECT_TRUE(Searches.empty());
}

} // namespace
} // namespace velmora
