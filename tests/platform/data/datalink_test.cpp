// Data sources and field data links: what a single-value control sees.
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/params.h"
#include "platform/rtl/numconv.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <algorithm>

namespace velmora {
namespace {

using Log = std::vector<std::string>;

// Binds one field link to the ID column of a three-record dataset and writes what it announces
// into log as short words, so a test can compare whole sequences. Notifications travel from the
// dataset through src to the link and its callbacks; edits travel back when a post runs
// OnUpdateData, which stores pending in the field. The owner component owns the dataset and the
// source, while the link is a plain member.
class FieldLinkTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = test::BuildNumbered(&owner, 3);
        src = new TDataSource(&owner);
        src->SetDataSet(ds);
        link.OnDataChange = [this](TObject*) { log.push_back("data:" + (link.GetField() ? std::to_string(link.GetField()->GetAsInteger()) : std::string("-"))); };
        link.OnEditingChange = [this](TObject*) { log.push_back(link.GetEditing() ? "editing" : "browsing"); };
        link.OnActiveChange = [this](TObject*) { log.push_back(link.GetActive() ? "active" : "inactive"); };
        link.OnUpdateData = [this](TObject*) {
            log.push_back("update");
            link.GetField()->SetAsInteger(pending);
        };
        // The callbacks are in place before the link gets its source, so whatever attaching
        // announces already lands in log. Tests that compare the log therefore clear it first.
        link.SetFieldName(u"ID");
        link.SetDataSource(src);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, log before link. Detaching here means that a
        // callback fired by the detach still finds a live log to write to.
        link.SetDataSource(nullptr);
        VelmoraTest::TearDown();
    }
    TComponent owner{nullptr};
    TClientDataSet* ds = nullptr;
    TDataSource* src = nullptr;
    TFieldDataLink link;
    Log log;
    // What OnUpdateData writes into the field. It is read when the update runs, so a test may set
    // it as late as just before Post.
    Integer pending = 0;
};

TEST_F(FieldLinkTest, FollowsItsFieldThroughMovesAndEdits) {
    EXPECT_EQ(link.GetField(), ds->FieldByName(u"ID"));
    log.clear();
    ds->Next();
    EXPECT_EQ(log, (Log{"data:2"}));
    log.clear();
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(ds->GetState(), dsEdit);
    // Marks the link as holding a change, which is what makes Post ask it for data. The log then
    // reads: "editing" and "data:2" from Edit, "update" from Post, nothing for the 42 written
    // inside the update, then "browsing" and "data:42" once the record is posted.
    link.Modified();
    pending = 42;
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 42);
    // The link does not hear the change it writes itself.
    EXPECT_EQ(log, (Log{"editing", "data:2", "update", "browsing", "data:42"}));
}

TEST_F(FieldLinkTest, OtherFieldsChangesAreNotItsBusiness) {
    ds->Edit();
    log.clear();
    ds->FieldByName(u"Name")->SetAsString(u"x");
    EXPECT_TRUE(log.empty());
    ds->FieldByName(u"ID")->SetAsInteger(5);
    EXPECT_EQ(log, (Log{"data:5"}));
}

TEST_F(FieldLinkTest, ResetDropsTheControlsChangeAndNothingIsWritten) {
    link.Edit();
    link.Modified();
    EXPECT_TRUE(link.GetModified());
    // Reset clears the modified mark but leaves the dataset in edit state, so the Post below still
    // runs and has nothing to collect from the link. Had it asked, OnUpdateData would have written
    // pending, which is 0 here.
    link.Reset();
    EXPECT_FALSE(link.GetModified());
    log.clear();
    ds->Post();
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 0);
}

TEST_F(FieldLinkTest, AutoEditReadOnlyAndDisabledSources) {
    // With AutoEdit off the link may not start an edit on its own: Edit returns false and the
    // dataset stays in browse state.
    src->SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds->GetState(), dsBrowse);
    src->SetAutoEdit(true);
    // AutoEdit is on again at this point, so the refusal comes from the link's own read-only flag.
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    link.SetReadOnly(false);
    log.clear();
    // The dataset stays open, yet a disabled source makes the link inactive and takes its field
    // away. The "data:-" expected first in the log shows that the field was already null when
    // OnDataChange ran.
    src->SetEnabled(false);
    EXPECT_FALSE(link.GetActive());
    EXPECT_EQ(link.GetField(), nullptr);
    src->SetEnabled(true);
    EXPECT_EQ(link.GetField(), ds->FieldByName(u"ID"));
    EXPECT_EQ(log.front(), "data:-");
    EXPECT_THROW(link.SetFieldName(u"Nope"), EDatabaseError);  // an unknown field, while active
    // Puts back a name that resolves, since the failed assignment was made on a link that is still
    // active.
    link.SetFieldName(u"ID");
}

TEST_F(FieldLinkTest, FocusControlAsksTheControlsLayer) {
    TComponent control(nullptr);
    link.SetControl(&control);
    TComponent* focused = nullptr;
    SetFocusControlHandler([&](TComponent* C) {
        focused = C;
        return true;
    });
    // The field knows nothing of controls itself: the request goes through the link bound to ID,
    // whose control is handed to the installed handler.
    ds->FieldByName(u"ID")->FocusControl();
    EXPECT_EQ(focused, &control);
    focused = nullptr;
    // No link is bound to Name, so no control may reach the handler. Clearing focused first keeps
    // the earlier result from hiding a wrong call.
    ds->FieldByName(u"Name")->FocusControl();
    EXPECT_EQ(focused, nullptr);
}

TEST_F(FieldLinkTest, ClosingAndFreeingTheDataset) {
    log.clear();
    // The field goes before the active state: OnDataChange runs with a null field, then
    // OnActiveChange reports the link inactive.
    ds->Close();
    EXPECT_EQ(log, (Log{"data:-", "inactive"}));
    EXPECT_FALSE(link.GetActive());
    // The source has to forget a dataset that is destroyed under it, and from then on reports
    // dsInactive instead of asking a freed object.
    delete ds;
    EXPECT_EQ(src->GetDataSet(), nullptr);
    EXPECT_EQ(src->GetState(), dsInactive);
}

// Pointing a source at another dataset: its links let go of the old one
// and take up the new one, whatever state either is in.
TEST_F(FieldLinkTest, ASourceTurnedToAnotherDatasetMovesItsLinksOver) {
    // IDs from 101 tell this dataset's records from those of ds, and ID is the second column here
    // but the first in ds, so a link that kept its old field or position would be caught.
    TClientDataSet* other = test::BuildDataSet(&owner, {{u"Code:String(10)", u"ID:Integer"},
                                                        {u"a", u"101"}, {u"b", u"102"}, {u"c", u"103"}});
    TClientDataSet* closed = test::BuildNumbered(&owner, 2);
    closed->Close();
    Log heard;
    test::TRecordingLink rows(&heard);
    rows.SetDataSource(src);
    rows.SetBufferCount(2);
    Log events;
    src->OnStateChange = [&](TObject*) { events.push_back("state:" + std::to_string(Integer(src->GetState()))); };
    src->OnDataChange = [&](TObject*, TField*) { events.push_back("data"); };

    // Heard is the exact log expected from the rows link. Id is the ID of the target's first
    // record, or -1 when the target is closed and there is no field to read.
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        TDataSet* Target;
        Log Heard;
        Integer Id;
    };
    // The cases build on each other: the source goes from ds to other, back to ds, then to closed,
    // then to other again. The second case leaves other in edit state, because turning the source
    // away does not end the edit, so the last one cancels it before returning.
    const Case cases[] = {
        {"open to open", [] {}, other, {"ActiveChanged(off)", "ActiveChanged(on)"}, 101},
        {"editing to open", [&] { other->Edit(); }, ds,
         {"ActiveChanged(off)", "EditingChanged(off)", "ActiveChanged(on)"}, 1},
        {"open to closed", [] {}, closed, {"ActiveChanged(off)"}, -1},
        {"closed to open", [&] { other->Cancel(); }, other, {"ActiveChanged(on)"}, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        // Cleared after Arrange, so that what Edit or Cancel announces is not counted as part of
        // the switch.
        heard.clear();
        events.clear();
        log.clear();
        src->SetDataSet(c.Target);
        EXPECT_EQ(heard, c.Heard);
        EXPECT_EQ(src->GetDataSet(), c.Target);
        EXPECT_EQ(rows.GetDataSet(), c.Target);
        if (c.Id < 0) {
            EXPECT_EQ(link.GetField(), nullptr);
            EXPECT_EQ(log.back(), "inactive");
            continue;
        }
        EXPECT_EQ(link.GetField(), c.Target->FieldByName(u"ID"));
        // The comparison below takes the last two entries, which needs at least two to exist.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{"data:" + std::to_string(c.Id), "active"}));
        EXPECT_EQ(rows.Visible(u"ID"), (std::vector<String>{IntToStr(c.Id), IntToStr(c.Id + 1)}));
        EXPECT_EQ(events.back(), "data");
        EXPECT_EQ(events[events.size() - 2], "state:" + std::to_string(Integer(dsBrowse)));
    }
    rows.SetDataSource(nullptr);
}

class ParamsTest : public test::VelmoraTest {};

TEST_F(ParamsTest, ParseSqlFindsPlaceholdersOutsideQuotes) {
    TParams p;
    // Each placeholder becomes a question mark and an item of p, in the order of the text. Quoted
    // text is copied as it stands, and a doubled colon yields one colon and no parameter.
    String text = p.ParseSQL(u"select * from t where a = :A and b = ':notme' and c::int = :Cust_No", true);
    EXPECT_EQ(text, u"select * from t where a = ? and b = ':notme' and c:int = ?");
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p.GetItems(1)->GetName(), u"Cust_No");
    // Names are matched without regard to case, so "a" finds the parameter written as :A. Setting
    // an integer also sets its data type.
    p.ParamByName(u"a")->SetAsInteger(5);
    EXPECT_EQ(p.GetItems(0)->GetDataType(), ftInteger);
    EXPECT_EQ(p.GetParamValues(u"A").AsInteger(), 5);
    try {
        p.ParamByName(u"missing");
        ADD_FAILURE();
    } catch (EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Parameter 'missing' not found");
    }
}

TEST_F(ParamsTest, ParamTakesFieldValues) {
    TComponent o(nullptr);
    TClientDataSet* d = test::BuildNumbered(&o, 1);
    TParam lone;  // a parameter outside any collection
    lone.AssignField(d->FieldByName(u"Name"));
    EXPECT_EQ(lone.GetName(), u"Name");
    EXPECT_EQ(lone.GetDataType(), ftString);
    EXPECT_EQ(lone.GetAsString(), u"n1");
    // The data type comes from the field and the value from the second argument, so the parameter
    // turns from string to integer even though it is null.
    lone.AssignFieldValue(d->FieldByName(u"ID"), Null());
    EXPECT_TRUE(lone.GetIsNull());
    EXPECT_EQ(lone.GetDataType(), ftInteger);
}

} // namespace
} // namespace velmora
