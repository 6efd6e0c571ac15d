// The dataset's buffer window, moves, state machine and the order of what
// it announces, seen through data links and events.
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace velmora {
namespace {

using test::TRecordingLink;
using Log = std::vector<std::string>;

// Puts a recording link on a dataset of 20 numbered records, so that tests can check both the
// records the link shows and the order of what it hears. The dataset and source belong to owner,
// which is held by pointer so that TearDown can free them at a chosen moment: after the link has
// let go and before the base class cleans up.
class DataSetTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        ds = test::BuildNumbered(owner.get(), 20);
        src = new TDataSource(owner.get());
        src->SetDataSet(ds);
        link.SetDataSource(src);
    }
    void TearDown() override {
        link.SetDataSource(nullptr);
        owner.reset();
        VelmoraTest::TearDown();
    }
    Integer Id() const { return ds->FieldByName(u"ID")->GetAsInteger(); }
    std::vector<String> Ids(TRecordingLink& l) { return l.Visible(u"ID"); }
    // Both ends are included: Range(4, 5) gives "4" and "5", and From above To gives an empty
    // list. The numbers are strings because that is what Visible returns.
    static std::vector<String> Range(Integer From, Integer To) {
        std::vector<String> r;
        for (Integer i = From; i <= To; ++i) r.push_back(IntToStr(i));
        return r;
    }

    std::unique_ptr<TComponent> owner;
    TClientDataSet* ds = nullptr;
    TDataSource* src = nullptr;
    TRecordingLink link;
};

// ---- the window

TEST_F(DataSetTest, LinkWindowFollowsMovesAndReportsRealDistance) {
    link.SetBufferCount(5);
    EXPECT_EQ(Ids(link), Range(1, 5));
    EXPECT_EQ(link.GetActiveRecord(), 0);

    // By is the distance asked for and Moved the distance MoveBy returns. ActiveRecord is the
    // current row within the link's slice, counted from 0, and FirstShown is the ID in its top
    // row.
    struct Step {
        Integer By;
        Integer Moved;
        Integer CurrentId;
        Integer ActiveRecord;
        Integer FirstShown;
        const char* Heard;
    };
    // Each step starts where the one before ended. In the third, record 5 plus 3 is record 8,
    // three past the slice 1 to 5, so the slice becomes 4 to 8 and reports a scroll of 3. In the
    // last, 100 is cut to the 19 records left, and the top row goes from 1 to 16, a scroll of 15.
    const Step steps[] = {
        {1, 1, 2, 1, 1, "DataSetScrolled(0)"},
        {3, 3, 5, 4, 1, "DataSetScrolled(0)"},
        {3, 3, 8, 4, 4, "DataSetScrolled(3)"},
        {-1, -1, 7, 3, 4, "DataSetScrolled(0)"},
        {-6, -6, 1, 0, 1, "DataSetScrolled(-3)"},
        {100, 19, 20, 4, 16, "DataSetScrolled(15)"},
    };
    for (const Step& s : steps) {
        link.Log().clear();
        EXPECT_EQ(ds->MoveBy(s.By), s.Moved) << "MoveBy " << s.By;
        EXPECT_EQ(Id(), s.CurrentId);
        EXPECT_EQ(link.GetActiveRecord(), s.ActiveRecord);
        EXPECT_EQ(Ids(link), Range(s.FirstShown, s.FirstShown + 4));
        EXPECT_EQ(link.Log(), (Log{"CheckBrowseMode", s.Heard})) << "MoveBy " << s.By;
    }
    EXPECT_TRUE(ds->GetEof());
    link.Log().clear();
    // Already on the last record, so nothing moves and no scroll is announced. The browse check is
    // still heard, because it comes before the move is tried.
    EXPECT_EQ(ds->MoveBy(1), 0);
    EXPECT_EQ(link.Log(), (Log{"CheckBrowseMode"}));
}

TEST_F(DataSetTest, SettingALinksActiveRecordChangesWhatEveryFieldReads) {
    TRecordingLink other;
    other.SetDataSource(src);
    link.SetBufferCount(5);
    other.SetBufferCount(2);
    ds->MoveBy(4); // record 5, last row of the 5-row slice
    EXPECT_EQ(other.GetActiveRecord(), 1);
    EXPECT_EQ(Ids(other), Range(4, 5));
    // Row 1 of the slice 1 to 5 is record 2, and the dataset's fields read from that row until the
    // row is set back. Setting row 4 below returns them to record 5, the current one.
    link.SetActiveRecord(1);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"n2");
    link.SetActiveRecord(4);
    EXPECT_EQ(Id(), 5);
    other.SetDataSource(nullptr);
}

TEST_F(DataSetTest, SmallerSliceScrollsByItsOwnDistance) {
    TRecordingLink small;
    small.SetDataSource(src);
    link.SetBufferCount(5);
    small.SetBufferCount(2);
    small.Log().clear();
    ds->Next();
    // The first Next only goes to the second row of the small slice, with no scroll. The second
    // needs a new row there, so it reports 1, although record 3 still lies inside the five-row
    // slice.
    ds->Next(); // record 3: the 2-row slice moves by one
    EXPECT_EQ(small.Log().back(), "DataSetScrolled(1)");
    EXPECT_EQ(Ids(small), Range(2, 3));
    small.SetDataSource(nullptr);
}

TEST_F(DataSetTest, BufferCountAboveRecordCountHoldsAllRecords) {
    TComponent o(nullptr);
    TClientDataSet* few = test::BuildNumbered(&o, 3);
    // The source lives on the stack, so it is given no owner that would also try to delete it.
    TDataSource s(nullptr);
    s.SetDataSet(few);
    TRecordingLink l;
    l.SetDataSource(&s);
    // Ten rows are asked for but three records exist, so the link's record count is 3 and the last
    // row is 2.
    l.SetBufferCount(10);
    EXPECT_EQ(l.GetRecordCount(), 3);
    few->Last();
    EXPECT_EQ(l.GetActiveRecord(), 2);
    l.SetDataSource(nullptr);
}

// A link that joins while the dataset stands at its end makes the window
// grow backwards, over the records before the current one; the link must
// show all of them, then and after later moves.
TEST_F(DataSetTest, ALinkJoiningAtTheEndHoldsAFullSlice) {
    const std::pair<const char*, std::function<void(TClientDataSet*)>> arrangements[] = {
        {"on a record just appended", [](TClientDataSet* d) { d->AppendRecord({1001, u"n1001"}); }},
        {"on the last record", [](TClientDataSet* d) {
             // Going away and coming back reaches the end by a move, so the window is tested apart
             // from the state an append leaves behind.
             d->AppendRecord({1001, u"n1001"});
             d->First();
             d->Last();
         }},
    };
    for (const auto& [name, arrange] : arrangements) {
        SCOPED_TRACE(name);
        TComponent o(nullptr);
        TClientDataSet* d = test::BuildNumbered(&o, 1000);
        arrange(d);
        TDataSource s(nullptr);
        s.SetDataSet(d);
        TRecordingLink l;
        l.SetDataSource(&s);
        l.SetBufferCount(44);
        struct Step {
            const char* Move;
            std::function<void()> Run;
            Integer FirstShown;
            Integer ActiveRecord;
        };
        // There are 1001 records after the append, so a full slice of 44 at the end starts at 1001
        // - 44 + 1 = 958 with the current record in row 43. SetRecNo(500) centres instead: row 21
        // is half of 43 rounded down, and 500 - 21 = 479 is the top row. Last must then bring back
        // the first picture.
        const Step steps[] = {
            {"linked", [] {}, 958, 43},
            {"SetRecNo(500)", [&] { d->SetRecNo(500); }, 479, 21},
            {"Last", [&] { d->Last(); }, 958, 43},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.Move);
            step.Run();
            EXPECT_EQ(l.GetRecordCount(), 44);
            EXPECT_EQ(l.GetActiveRecord(), step.ActiveRecord);
            EXPECT_EQ(l.Visible(u"ID"), Range(step.FirstShown, step.FirstShown + 43));
        }
        l.SetDataSource(nullptr);
    }
}

TEST_F(DataSetTest, ShrinkingTheWindowKeepsTheCurrentRecord) {
    link.SetBufferCount(10);
    ds->MoveBy(8); // record 9, row 8
    // Row 8 does not fit in three rows, so the slice moves instead of the current record: it
    // becomes 7 to 9, with record 9 in its last row.
    link.SetBufferCount(3);
    EXPECT_EQ(Id(), 9);
    EXPECT_EQ(link.GetActiveRecord(), 2);
    EXPECT_EQ(Ids(link), Range(7, 9));
}

TEST_F(DataSetTest, RecNoAndBofEofAtTheEnds) {
    EXPECT_TRUE(ds->GetBof());
    EXPECT_EQ(ds->GetRecNo(), 1);
    // Stepping back from the first record does not raise; the dataset stays put and Bof stays
    // true.
    ds->Prior();
    EXPECT_TRUE(ds->GetBof());
    ds->Last();
    EXPECT_TRUE(ds->GetEof());
    EXPECT_EQ(ds->GetRecNo(), 20);
    ds->SetRecNo(7);
    EXPECT_EQ(Id(), 7);
    EXPECT_FALSE(ds->GetBof() || ds->GetEof());
    EXPECT_EQ(ds->GetRecordCount(), 20);
    // Record numbers run from 1 to the record count, so 21 is one too far with 20 records.
    EXPECT_THROW(ds->SetRecNo(21), EDatabaseError);
}

// ---- editing

TEST_F(DataSetTest, InsertThenCancelLeavesNoRecord) {
    link.SetBufferCount(5);
    ds->MoveBy(2);
    // The new record starts with null fields and is not yet among the stored ones. Cancel drops it
    // with its 99 and returns to record 3, where the insert began.
    ds->Insert();
    EXPECT_EQ(ds->GetState(), dsInsert);
    EXPECT_TRUE(ds->FieldByName(u"ID")->GetIsNull());
    ds->FieldByName(u"ID")->SetAsInteger(99);
    ds->Cancel();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(ds->GetRecordCount(), 20);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Ids(link), Range(1, 5));
    EXPECT_FALSE(ds->Locate(u"ID", 99, {}));
}

TEST_F(DataSetTest, InsertPutsTheRecordBeforeTheCurrentOne) {
    ds->MoveBy(2);
    // Inserting at position 3 gives the new record that position and pushes ID 3 to position 4,
    // which is why Next lands on it.
    ds->Insert();
    ds->FieldByName(u"ID")->SetAsInteger(99);
    ds->Post();
    EXPECT_EQ(Id(), 99);
    EXPECT_EQ(ds->GetRecNo(), 3);
    ds->Next();
    EXPECT_EQ(Id(), 3);
}

TEST_F(DataSetTest, AppendAddsAtTheEnd) {
    link.SetBufferCount(5);
    // The new record is number 21, so the five-row slice ends there and starts at 17, with the
    // current record in row 4.
    ds->Append();
    ds->FieldByName(u"ID")->SetAsInteger(21);
    ds->Post();
    EXPECT_EQ(ds->GetRecNo(), 21);
    EXPECT_EQ(link.GetActiveRecord(), 4);
    EXPECT_EQ(Ids(link), Range(17, 21));
}

TEST_F(DataSetTest, FailingPostStaysInEditWithTheTypedValues) {
    TField* name = ds->FieldByName(u"Name");
    struct Case {
        const char* What;
        std::function<void()> Arrange;
    };
    // Each case installs one reason for Post to fail, and the end of the loop removes both.
    // Otherwise the required field would still be refusing when the BeforePost case runs.
    const Case cases[] = {
        {"required field empty", [&] { name->SetRequired(true); }},
        {"BeforePost raises", [&] { ds->BeforePost = [](TDataSet*) { DatabaseError(u"refused"); }; }},
    };
    for (const Case& c : cases) {
        c.Arrange();
        ds->Edit();
        ds->FieldByName(u"ID")->SetAsInteger(500);
        name->Clear();
        // A failed Post must not lose what was typed: the state stays dsEdit and ID still reads
        // 500. Cancel is what brings back the stored 1.
        EXPECT_THROW(ds->Post(), EDatabaseError) << c.What;
        EXPECT_EQ(ds->GetState(), dsEdit) << c.What;
        EXPECT_EQ(Id(), 500) << c.What;
        ds->Cancel();
        EXPECT_EQ(Id(), 1);
        name->SetRequired(false);
        ds->BeforePost = nullptr;
    }
}

TEST_F(DataSetTest, OnValidateRefusesTheValueAndKeepsEditing) {
    TField* id = ds->FieldByName(u"ID");
    Integer seen = 0;
    id->OnValidate = [&seen](TField* F) {
        // While the handler runs, the field returns the proposed value rather than the stored one.
        // When the handler raises, the proposal is dropped, so after -3 is refused the field reads
        // 7 again and the edit goes on.
        seen = F->GetAsInteger();  // reads the value being written
        if (seen < 0) DatabaseError(u"negative");
    };
    ds->Edit();
    id->SetAsInteger(7);
    EXPECT_EQ(seen, 7);
    EXPECT_THROW(id->SetAsInteger(-3), EDatabaseError);
    EXPECT_EQ(id->GetAsInteger(), 7);
    EXPECT_EQ(ds->GetState(), dsEdit);
    ds->Post();
    EXPECT_EQ(Id(), 7);
}

TEST_F(DataSetTest, ValueRefusedWhileAControlWritesItFailsThePost) {
    TFieldDataLink edit;
    edit.SetFieldName(u"ID");
    edit.SetDataSource(src);
    // Runs inside Post, when the dataset collects pending changes from its links. The validator
    // then refuses -1, and that exception has to come out of Post rather than be swallowed on the
    // way.
    edit.OnUpdateData = [&edit](TObject*) { edit.GetField()->SetAsInteger(-1); };
    ds->FieldByName(u"ID")->OnValidate = [](TField* F) {
        if (F->GetAsInteger() < 0) DatabaseError(u"negative");
    };
    ds->Edit();
    ds->FieldByName(u"Name")->SetAsString(u"typed");
    // Without this mark Post would not ask the link for its value, and nothing would be refused.
    edit.Modified();
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->GetState(), dsEdit);
    // Values written before the failure survive, while ID keeps 1 because the refused -1 was never
    // stored.
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"typed");
    EXPECT_EQ(Id(), 1);
    edit.SetDataSource(nullptr);
}

TEST_F(DataSetTest, WritingInBrowseModeRaises) {
    // Both calls need an edit or insert in progress; in browse state they raise instead of
    // starting one.
    EXPECT_THROW(ds->FieldByName(u"ID")->SetAsInteger(3), EDatabaseError);
    EXPECT_THROW(ds->Post(), EDatabaseError);
}

TEST_F(DataSetTest, EditOnAnEmptyDatasetInserts) {
    ds->EmptyDataSet();
    // There is no record to edit, so Edit starts an insert. Cancelling it leaves the dataset
    // empty, and Delete then has nothing to act on and raises.
    ds->Edit();
    EXPECT_EQ(ds->GetState(), dsInsert);
    ds->Cancel();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST_F(DataSetTest, DeleteMovesToTheNextRecordOrThePriorAtTheEnd) {
    ds->SetRecNo(5);
    // The record after the deleted one becomes current. When the last record is deleted below
    // there is none after it, so the dataset falls back to the one before, ID 19.
    ds->Delete();
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(ds->GetRecordCount(), 19);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(Id(), 19);
}

TEST_F(DataSetTest, MoveWhileEditingPostsModifiedAndCancelsUnmodified) {
    ds->Edit();
    // Nothing was changed, so the move simply ends the edit. The Prior further down leaves a
    // modified record and posts it first, which the return to record 2 proves.
    ds->Next();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    ds->Edit();
    ds->FieldByName(u"Name")->SetAsString(u"changed");
    ds->Prior();
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"n1");
    ds->Next();
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"changed");
}

TEST_F(DataSetTest, EditErrorHandlerMayRetry) {
    Integer calls = 0;
    // daRetry makes Post try again after the handler returns. The handler has to remove the cause
    // first, here by choosing the free ID 1000, or the same error would bring it back; one call
    // shows that the second try succeeded.
    ds->OnPostError = [&calls](TDataSet* D, EDatabaseError&, TDataAction& Action) {
        ++calls;
        D->FieldByName(u"ID")->SetAsInteger(1000);
        Action = daRetry;
    };
    // The unique index is what turns a second ID of 2 into a post error.
    ds->AddIndex(u"ByID", u"ID", {ixUnique});
    ds->Edit();
    ds->FieldByName(u"ID")->SetAsInteger(2); // taken: the handler picks another
    ds->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Id(), 1000);
}

// ---- bookmarks

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletes) {
    ds->SetRecNo(10);
    TBookmark b10 = ds->GetBookmark();
    ds->SetRecNo(15);
    TBookmark b15 = ds->GetBookmark();
    ds->First();
    // Goes in before record 1 and shifts everything down by one. Position 4 then holds ID 3, and
    // deleting it moves ID 10 back from position 11 to 10.
    ds->InsertRecord({0, u"zero"});
    ds->SetRecNo(4);
    ds->Delete();
    ds->GotoBookmark(b10);
    EXPECT_EQ(Id(), 10);
    EXPECT_EQ(ds->GetRecNo(), 10);  // one inserted before it, one deleted
    // The result gives the order of the two records: -1 when the first comes earlier, 1 when it
    // comes later, 0 when they are equal. An empty second bookmark against a real one gives 2, and
    // two empty ones count as equal.
    EXPECT_EQ(ds->CompareBookmarks(b10, b15), -1);
    EXPECT_EQ(ds->CompareBookmarks(b15, b10), 1);
    EXPECT_EQ(ds->CompareBookmarks(b10, b10), 0);
    EXPECT_EQ(ds->CompareBookmarks(b10, TBookmark{}), 2);
    EXPECT_EQ(ds->CompareBookmarks(TBookmark{}, TBookmark{}), 0);
    // Deleting the record invalidates its own bookmark, and going to it raises; b15, on another
    // record, stays valid.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(b10));
    EXPECT_THROW(ds->GotoBookmark(b10), EDatabaseError);
    EXPECT_TRUE(ds->BookmarkValid(b15));
}

// ---- controls

TEST_F(DataSetTest, DisableControlsNestsAndRefreshesOnceAtTheEnd) {
    link.Log().clear();
    ds->DisableControls();
    // The calls are counted, so the first EnableControls only goes from two to one and the link
    // still hears nothing. The second reaches zero and sends a single DataSetChanged that stands
    // for both moves.
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Next();
    ds->Last();
    ds->EnableControls();
    EXPECT_TRUE(link.Log().empty());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.Log(), (Log{"DataSetChanged"}));
}

TEST_F(DataSetTest, DisabledControlsStillWriteTheirPendingEdits) {
    ds->Edit();
    ds->DisableControls();
    link.Log().clear();
    // Disabling controls holds back display news but not the request for pending edits. If it did,
    // a value typed in a control would be missing from the posted record.
    ds->Post();
    ds->EnableControls();
    EXPECT_EQ(link.Log().front(), "UpdateData");
}

// ---- the order of notifications

String TempPacket() { return S(test::TempFilePath("velmora_order.xml")); }

// The shared table, after the client dataset's own way of opening.
std::vector<test::TOrderCase> OrderTable() {
    // Opening is specific to the client dataset: the arrangement saves the records to a file and
    // closes, and the action reopens by loading that file. The casts rely on the test below
    // passing a TClientDataSet.
    std::vector<test::TOrderCase> table = {
        {"open", [](TDataSet* d) { static_cast<TClientDataSet*>(d)->SaveToFile(TempPacket()); d->Close(); },
         [](TDataSet* d) { static_cast<TClientDataSet*>(d)->LoadFromFile(TempPacket()); },
         {"BeforeOpen", "ActiveChanged(on)", "ds.OnStateChange", "ds.OnDataChange(nil)", "AfterOpen", "AfterScroll"}},
    };
    for (const test::TOrderCase& c : test::DataLinkOrderTable()) table.push_back(c);
    return table;
}

TEST_F(DataSetTest, NotificationOrderMatchesTheTable) {
    // Every case gets its own dataset, source and link, so a state left by one sequence cannot
    // change the next.
    for (const test::TOrderCase& c : OrderTable()) {
        Log log;
        TComponent o(nullptr);
        TClientDataSet* d = test::BuildNumbered(&o, 20);
        TDataSource s(nullptr);
        s.SetDataSet(d);
        TRecordingLink l(&log);
        l.SetDataSource(&s);
        l.SetBufferCount(5);
        if (c.Arrange) c.Arrange(d);
        // Event recording starts after the arrangement, but the link has been writing to the same
        // log since it was created, so the log is cleared once more before the action.
        test::RecordEvents(d, &s, log);
        log.clear();
        c.Act(d);
        EXPECT_EQ(log, c.Expected) << c.Name;
        l.SetDataSource(nullptr);
    }
}

// ---- calculated and lookup fields

class DataSetPlain : public test::VelmoraTest {};

TEST_F(DataSetPlain, CalculatedFieldsAreComputedPerRecord) {
    TComponent o(nullptr);
    auto* d = new TClientDataSet(&o);
    // Only ID is defined as a stored column. Twice exists as a field object alone and gets its
    // value from OnCalcFields.
    d->GetFieldDefs()->Add(u"ID", ftInteger);
    auto* id = new TIntegerField(&o);
    id->SetFieldName(u"ID");
    id->SetDataSet(d);
    auto* twice = new TIntegerField(&o);
    twice->SetFieldName(u"Twice");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(d);
    Integer calls = 0;
    d->OnCalcFields = [&](TDataSet* D) {
        ++calls;
        D->FieldByName(u"Twice")->SetAsInteger(D->FieldByName(u"ID")->GetAsInteger() * 2);
    };
    d->CreateDataSet();
    test::AppendRows(d, {{u"1"}, {u"2"}, {u"3"}});
    d->First();
    EXPECT_EQ(test::Column(d, u"Twice"), (std::vector<String>{u"2", u"4", u"6"}));
    d->Edit();
    // Writing ID runs the calculation again at once, so Twice reads 20 before any Post.
    id->SetAsInteger(10);  // recalculated while editing
    EXPECT_EQ(twice->GetAsInteger(), 20);
    d->Cancel();
    // More calls than the three records shows that values are worked out again when needed, not
    // just once per record.
    EXPECT_GT(calls, 3);
    // The handler above may write this field because it runs during a calculation; the same write
    // from ordinary code raises.
    EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError);  // not outside the calculation
}

TEST_F(DataSetPlain, LookupFieldsShowTheOtherDatasetsValue) {
    TComponent o(nullptr);
    TClientDataSet* cities = test::BuildDataSet(&o, {{u"Code:Integer", u"City:String(20)"},
                                                     {u"1", u"Paris"}, {u"2", u"Rome"}});
    auto* people = new TClientDataSet(&o);
    people->GetFieldDefs()->Add(u"Name", ftString, 20);
    people->GetFieldDefs()->Add(u"CityCode", ftInteger);
    for (Integer i = 0; i < 2; ++i) people->GetFieldDefs()->GetItems(i)->CreateField(&o);
    auto* city = new TStringField(&o);
    city->SetFieldName(u"CityName");
    city->SetFieldKind(fkLookup);
    city->SetLookupDataSet(cities);
    // The value of CityCode in people is searched for in Code of cities, and City of the match is
    // shown. Ann's 2 gives Rome and Bob's 1 gives Paris; Cid's 7 has no match and gives an empty
    // text.
    city->SetKeyFields(u"CityCode");
    city->SetLookupKeyFields(u"Code");
    city->SetLookupResultField(u"City");
    city->SetDataSet(people);
    people->CreateDataSet();
    test::AppendRows(people, {{u"Ann", u"2"}, {u"Bob", u"1"}, {u"Cid", u"7"}});
    EXPECT_EQ(test::Column(people, u"CityName"), (std::vector<String>{u"Rome", u"Paris", u""}));
    EXPECT_EQ(cities->FieldByName(u"City")->GetAsString(), u"Paris");  // the lookup did not move it

    auto* broken = new TStringField(&o);
    broken->SetFieldName(u"Broken");
    broken->SetFieldKind(fkLookup);
    // The dataset is closed before the field is added. The field names no lookup dataset or keys,
    // and this comes to light when the dataset is created, not when the field is attached.
    people->Close();
    broken->SetDataSet(people);
    EXPECT_THROW(people->CreateDataSet(), EDatabaseError);
}

// ---- locate and lookup

TEST_F(DataSetPlain, LocateOverSeveralFieldsWithOptions) {
    TComponent o(nullptr);
    TClientDataSet* d = test::BuildDataSet(&o, {{u"Last:String(20)", u"First:String(20)", u"Age:Integer"},
                                               {u"Smith", u"Anna", u"30"},
                                               {u"smithers", u"Bob", u"41"},
                                               {u"Jones", u"Carl", u"30"},
                                               {u"Smith", u"Bea", u"52"}});
    struct Case {
        const char* Fields;
        Variant Keys;
        TLocateOptions Options;
        const char* FoundFirst;  // nullptr: not found
    };
    // Without options the match is exact and minds case, so "smith" finds nothing. loPartialKey
    // alone lets "smithe" match "smithers". Several fields need an array with one value each: a
    // single value for "Last;Age" finds nothing rather than raising. The text "52" matches the
    // integer 52, while "abc" cannot be a number and is simply not found.
    const Case cases[] = {
        {"Last", u"Smith", {}, "Anna"},
        {"Last", u"smith", {}, nullptr},
        {"Last", u"smith", {loCaseInsensitive}, "Anna"},
        {"Last", u"smithe", {loPartialKey}, "Bob"},
        {"Last;First", VarArrayOf({u"SMITH", u"be"}), {loCaseInsensitive, loPartialKey}, "Bea"},
        {"Last;Age", VarArrayOf({u"Jones", 30}), {}, "Carl"},
        {"Age", u"52", {}, "Bea"},
        {"Age", u"abc", {}, nullptr},
        {"Last;Age", u"Jones", {}, nullptr},
    };
    for (const Case& c : cases) {
        // Every search starts from Bea's record, the last, so a failed Locate that does not move
        // still reads "Bea".
        d->Last();
        Boolean found = d->Locate(S(c.Fields), c.Keys, c.Options);
        EXPECT_EQ(found, c.FoundFirst != nullptr) << c.Fields;
        String expect = c.FoundFirst ? S(c.FoundFirst) : String(u"Bea");  // not found: did not move
        EXPECT_EQ(d->FieldByName(u"First")->GetAsString(), expect) << c.Fields;
    }
    EXPECT_THROW(d->Locate(u"Nope", 1, {}), EDatabaseError);
    d->First();
    // Lookup returns the result field of the matching record, or Null when there is none. With
    // several result fields it returns an array in the order they are named.
    EXPECT_EQ(d->Lookup(u"Age", 41, u"First").AsString(), u"Bob");
    EXPECT_TRUE(VarIsNull(d->Lookup(u"Age", 99, u"First")));
    Variant both = d->Lookup(u"First", u"Carl", u"Last;Age");
    EXPECT_EQ(both[0].AsString(), u"Jones");
    EXPECT_EQ(both[1].AsInteger(), 30);
    EXPECT_EQ(d->FieldByName(u"First")->GetAsString(), u"Anna");  // Lookup does not move
}

TEST_F(DataSetPlain, LocateCentresTheFoundRecordInTheWindow) {
    TComponent o(nullptr);
    TClientDataSet* d = test::BuildNumbered(&o, 50);
    TDataSource s(nullptr);
    s.SetDataSet(d);
    TRecordingLink l;
    l.SetDataSource(&s);
    l.SetBufferCount(5);
    // Record 30 is far outside the first five rows, so the window is rebuilt around it: two rows
    // before, two after, and the found record in row 2.
    EXPECT_TRUE(d->Locate(u"ID", 30, {}));
    EXPECT_EQ(l.GetActiveRecord(), 2);
    EXPECT_EQ(l.Visible(u"ID"), (std::vector<String>{u"28", u"29", u"30", u"31", u"32"}));
    l.SetDataSource(nullptr);
}

} // namespace
} // namespace velmora
