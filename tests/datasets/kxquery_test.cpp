// The pack's query, query by example and stored procedure on SQLite files:
// the settings lists the controls read by name, the record filter and the
// values it reads, the picture check before posting, and the query by
// example's parameter substitution and failures.
#include "datasets/kxqbe.h"
#include "datasets/kxquery.h"
#include "datasets/kxstorep.h"

#include "foundation/kxcommon.h"
#include "platform/classes/typinfo.h"
#include "platform/data/field.h"
#include "platform/controls/controltypes.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/screen.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

// Runs the pack's three dataset kinds against a small SQLite file that the fixture builds anew for
// each test. Most query tests take a closed query from the fixture's helper, attach a handler,
// mask or field while it is still closed, and then open it, so the first fetch already goes
// through the setting under test. Results are judged by what the dataset shows, by what a handler
// recorded, or by reading the file again after a reopen. The parameter substitution is called
// directly on string lists and needs no dataset. The small helper here joins its parts with tabs,
// the layout a picture mask line uses.
String Tabbed(std::initializer_list<const char16_t*> parts) {
    String s;
    for (const char16_t* p : parts) {
        if (!s.empty()) s += u'\t';
        s += p;
    }
    return s;
}

class EngineDatasetsTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        folder = std::make_unique<test::TTempFolder>("velmora-kxquery");
        file = Utf8ToString(folder->File("people.db"));
        owner = std::make_unique<TComponent>(nullptr);
        Sql(u"CREATE TABLE People (ID INTEGER PRIMARY KEY, Name VARCHAR(400), Zip VARCHAR(5))");
        // ID is left out, so SQLite numbers the rows 1, 2 and 3. Tests lean on this: ORDER BY ID
        // gives Ann, Bob, Cid, and the stored procedure's filter drops Bob by testing for ID 2.
        Sql(u"INSERT INTO People (Name, Zip) VALUES ('Ann', '12345'), ('Bob', '54321'), ('Cid', NULL)");
    }
    // The order matters: the owner frees the datasets while their session still exists, the
    // sessions then let go of the database, and only after that is the folder holding the file
    // removed. Registered procedures are global, so they are cleared to keep them out of the next
    // test.
    void TearDown() override {
        owner.reset();
        UnregisterAllStoredProcs();
        ResetSessions();
        folder.reset();
        VelmoraTest::TearDown();
    }
    void Sql(const String& Text) { Session()->OpenDatabase(file)->Execute(Text); }
    // The query comes back closed, so the caller can still add handlers, masks or fields before
    // the first fetch. The owner component frees it, and callers must not delete it.
    TkxQuery* Query(const String& Text, Boolean Live = false) {
        auto* q = new TkxQuery(owner.get());
        q->SetDatabaseName(file);
        q->SetRequestLive(Live);
        q->GetSQL()->SetText(Text);
        return q;
    }

    std::unique_ptr<test::TTempFolder> folder;
    String file;
    std::unique_ptr<TComponent> owner;
};

// ---- settings lists and names the controls look up

TEST_F(EngineDatasetsTest, SettingsListsArePublishedAndReadByName) {
    TkxQuery* q = Query(u"SELECT * FROM People");
    auto* p = new TkxStoredProc(owner.get());
    auto* e = new TkxQBE(owner.get());
    // The loop sees only TDataSet pointers, so the helpers have to find each setting by its name
    // at run time. None of the three datasets is opened, so the settings must exist before any
    // data does.
    for (TDataSet* d : std::initializer_list<TDataSet*>{q, p, e}) {
        SCOPED_TRACE(StringToUtf8(d->ClassName()));
        TStrings* masks = kxGetPictureMasks(d);
        ASSERT_NE(masks, nullptr);
        masks->Add(Tabbed({u"Zip", u"#####", u"T", u"T"}));
        // The line was added through the first pointer and is counted through a second lookup,
        // which shows that both reach the dataset's own list and not a copy.
        EXPECT_EQ(kxGetStrings(d, u"PictureMasks")->GetCount(), 1);
        ASSERT_NE(kxGetControlType(d), nullptr);
        ASSERT_NE(kxGetLookupFields(d), nullptr);
        ASSERT_NE(kxGetStrings(d, u"LookupLinks"), nullptr);
        EXPECT_NE(kxGetLookupTables(d), nullptr);
        for (const char16_t* event : {u"OnFilter", u"OnFilterEscape", u"OnInvalidValue"})
            EXPECT_NE(GetPropInfo(d, event), nullptr) << StringToUtf8(event);
        // The callback filter's switches, by name, with their defaults.
        EXPECT_EQ(kxGetOnFilterOptions(d), (TkxOnFilterOptions{ofoEnabled, ofoShowHourGlass}));
        // Only ofoEnabled may leave the set. The hourglass switch has to survive turning the
        // filter off.
        kxSetOnFilterEnabled(d, false);
        EXPECT_EQ(kxGetOnFilterOptions(d), TkxOnFilterOptions{ofoShowHourGlass});
    }
    // Only the query publishes its value reader.
    EXPECT_NE(MethodAddress(q, u"kxFilterField"), nullptr);
    // The stored procedure does have a kxFilterField member, which a later test calls directly.
    // What is checked here is that it cannot be found by name.
    EXPECT_EQ(MethodAddress(p, u"kxFilterField"), nullptr);
    EXPECT_EQ(MethodAddress(e, u"kxFilterField"), nullptr);
}

// ---- the record filter

TEST_F(EngineDatasetsTest, OnFilterDecidesWhichRecordsShowAndReadsWholeValues) {
    // At 300 characters the name is longer than 255 but still fits the 400 declared for the
    // column. Its row gets ID 4 and so comes last in the expected list.
    const String longName(300, u'x');
    Sql(u"INSERT INTO People (Name, Zip) VALUES ('" + longName + u"', '99999')");
    TkxQuery* q = Query(u"SELECT * FROM People ORDER BY ID");
    std::vector<String> seen;
    // The cast holds because this handler is attached to a TkxQuery and nothing else. Names are
    // recorded before the decision, so rejected records such as Bob land in the list too.
    q->SetOnFilter([&](TDataSet* D, Boolean& Accept) {
        auto* Q = static_cast<TkxQuery*>(D);
        TParam* name = Q->kxFilterField(u"Name");
        seen.push_back(name->GetAsString());
        Accept = name->GetAsString() != u"Bob";
    });
    q->Open();
    EXPECT_EQ(test::Column(q, u"Name"), (std::vector<String>{u"Ann", u"Cid", longName}));
    // The whole value, not its first 255 characters.
    EXPECT_NE(std::find(seen.begin(), seen.end(), longName), seen.end());
    EXPECT_FALSE(q->IsSequenced());
    // Switching the filter off shows every record at once.
    q->SetOnFilterOptions(TkxOnFilterOptions{ofoShowHourGlass});
    // The handler is still attached and only ofoEnabled is gone. The three fixture rows plus the
    // long name make 4, with Bob back and no reopen needed.
    EXPECT_EQ(q->GetRecordCount(), 4);
    q->SetOnFilter(nullptr);
    // With the handler already cleared, this shows that an unknown field name raises even when no
    // filter is running.
    EXPECT_THROW(q->kxFilterField(u"NoSuchField"), EDatabaseError);
}

TEST_F(EngineDatasetsTest, RejectingRecordsShowsTheHourglassUntilTheFetchEnds) {
    TkxQuery* q = Query(u"SELECT * FROM People ORDER BY ID");
    std::vector<TCursor> during;
    q->SetOnFilter([&](TDataSet*, Boolean& Accept) {
        // The cursor is sampled before this record is rejected, so the first sample shows the
        // state before any rejection and the second is the earliest that can show the hourglass.
        during.push_back(Screen->GetCursor());
        Accept = false;
    });
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    // With a single sample, front and back would be the same call and the two checks below would
    // contradict each other.
    ASSERT_GE(during.size(), 2u);
    // Not before the first rejection, from then on until the fetch is over.
    EXPECT_NE(during.front(), crHourGlass);
    EXPECT_EQ(during.back(), crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), crArrow);
    // Without the switch the cursor is left alone.
    Screen->SetCursor(crDefault);
    q->Close();
    q->SetOnFilterOptions(TkxOnFilterOptions{ofoEnabled});
    // Samples from the first open contain the hourglass and would fail the loop below if they were
    // kept.
    during.clear();
    q->Open();
    for (TCursor c : during) EXPECT_EQ(c, crDefault);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(EngineDatasetsTest, AnUnresolvedCalculatedFieldReadsAsNullNotThePreviousValue) {
    TkxQuery* q = Query(u"SELECT ID, Name FROM People ORDER BY ID");
    auto* id = new TIntegerField(q);
    id->SetFieldName(u"ID");
    id->SetDataSet(q);
    auto* name = new TStringField(q);
    name->SetFieldName(u"Name");
    name->SetSize(400);
    name->SetDataSet(q);
    // Calc is no column of the SELECT, which is why the fields are built by hand. No handler that
    // computes it is attached, so it has no value to give.
    auto* calc = new TStringField(q);
    calc->SetFieldName(u"Calc");
    calc->SetSize(20);
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(q);
    std::vector<Boolean> nulls;
    q->SetOnFilter([&](TDataSet* D, Boolean&) {
        auto* Q = static_cast<TkxQuery*>(D);
        // Name is read first on purpose: it is never null in these rows, so a reader that kept its
        // last value would hand Ann back for Calc.
        Q->kxFilterField(u"Name");
        nulls.push_back(Q->kxFilterField(u"Calc")->GetIsNull());
    });
    q->Open();
    // Without this guard the loop below would pass on an empty list.
    ASSERT_FALSE(nulls.empty());
    for (Boolean n : nulls) EXPECT_TRUE(n);
}

TEST_F(EngineDatasetsTest, TheStoredProceduresFilterAsksOnlyItsHandler) {
    // The registered function returns query text, and opening the procedure yields that query's
    // rows.
    RegisterStoredProc(
        u"Everyone", [](TDatabase*, TParams*) { return String(u"SELECT ID, Name FROM People ORDER BY ID"); }, {});
    auto* p = new TkxStoredProc(owner.get());
    p->SetDatabaseName(file);
    p->SetStoredProcName(u"Everyone");
    p->SetOnFilter([](TDataSet* D, Boolean& Accept) {
        Accept = static_cast<TkxStoredProc*>(D)->kxFilterField(u"ID")->GetAsInteger() != 2;
    });
    p->Open();
    EXPECT_EQ(test::Column(p, u"Name"), (std::vector<String>{u"Ann", u"Cid"}));
    EXPECT_FALSE(p->IsSequenced());
}

// ---- the picture check before posting

TEST_F(EngineDatasetsTest, APictureFailureRefusesThePostAndWritesNothing) {
    // The query is asked for as live because a read-only answer could not be edited. The assertion
    // on GetCanModify stops the test early if that request was not met.
    TkxQuery* q = Query(u"SELECT ID, Name, Zip FROM People ORDER BY ID", true);
    q->GetPictureMasks()->Add(Tabbed({u"Zip", u"#####", u"T", u"T"}));
    std::vector<String> reported;
    q->OnInvalidValue = [&](TDataSet*, TField* F) { reported.push_back(F->GetFieldName()); };
    q->Open();
    ASSERT_TRUE(q->GetCanModify());
    q->Edit();
    // The value has the right length, but the letter in the third place does not fit the mask.
    q->FieldByName(u"Zip")->SetAsString(u"12a45");
    try {
        q->Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Invalid characters. Field : Zip");
    }
    EXPECT_EQ(reported, std::vector<String>{u"Zip"});
    // The refused edit is dropped first. Closing and opening then reads the row from the file, so
    // the check sees what was stored and not what the edit buffer held.
    q->Cancel();
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName(u"Zip")->GetAsString(), u"12345");
    // Without the check the same value is written.
    q->SetValidateWithMask(false);
    q->Edit();
    q->FieldByName(u"Zip")->SetAsString(u"12a45");
    q->Post();
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName(u"Zip")->GetAsString(), u"12a45");
}

// ---- query by example

TEST_F(EngineDatasetsTest, QbeParametersAreSubstitutedOnceLongestNameFirst) {
    struct Case {
        const char16_t* Line;
        std::vector<std::pair<const char16_t*, const char16_t*>> Params;
        const char16_t* Expected;
    };
    // The second case has no parameter at all: the marker turns into a single space, which with
    // the spaces around it makes the three in the expected text. In the case with quotes, the
    // value say "hi\" gains a backslash before each quote and before its own backslash, then a
    // pair of outer quotes. A plain space, as in New York, calls for no quoting.
    const std::vector<Case> cases = {
        {u"Cust | ~cust |", {{u"cust", u"1234"}}, u"Cust | 1234 |"},
        {u"Cust | ~cust |", {}, u"Cust |   |"},
        // A prefix name never takes a longer name's place, whatever the order.
        {u"| ~ab | ~a |", {{u"ab", u"2"}, {u"a", u"1"}}, u"| 2 | 1 |"},
        {u"| ~ab | ~a |", {{u"a", u"1"}, {u"ab", u"2"}}, u"| 2 | 1 |"},
        // Still a prefix of an unknown longer name.
        {u"| ~abc |", {{u"a", u"1"}}, u"| 1bc |"},
        // A value holding its own name is not searched again.
        {u"| ~n |", {{u"n", u"~n"}}, u"| \"~n\" |"},
        {u"| ~N |", {{u"n", u"7"}}, u"| 7 |"},
        // Special characters are quoted, quotes and backslashes escaped.
        {u"| ~v |", {{u"v", u"a, b"}}, u"| \"a, b\" |"},
        {u"| ~v |", {{u"v", u"1..5"}}, u"| \"1..5\" |"},
        {u"| ~v |", {{u"v", u"say \"hi\\\""}}, u"| \"say \\\"hi\\\\\\\"\" |"},
        {u"| ~v |", {{u"v", u"_join"}}, u"| \"_join\" |"},
        {u"| ~v |", {{u"v", u"New York"}}, u"| New York |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Line));
        TStringList lines, names, values, out;
        lines.Add(c.Line);
        // Names and values are parallel lists matched by position, so each pair must be added to
        // both in the same step.
        for (auto& [n, v] : c.Params) {
            names.Add(n);
            values.Add(v);
        }
        kxQBESubstituteParams(&lines, &names, &values, &out);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(StringToUtf8(out.Get(0)), StringToUtf8(c.Expected));
    }
    // Lines are kept whole after a substitution.
    TStringList lines, names, values, out;
    lines.Add(u"~p" + String(400, u'z'));
    names.Add(u"p");
    values.Add(String(300, u'y'));
    kxQBESubstituteParams(&lines, &names, &values, &out);
    // The two characters of the marker give way to 300 of y, and 400 of z follow: 700. Quoting
    // would have made it 702.
    EXPECT_EQ(out.Get(0).size(), 700u);
}

TEST_F(EngineDatasetsTest, QbeParamsAreKeptByNameIgnoringCase) {
    auto* e = new TkxQBE(owner.get());
    e->SetParam(u"Cust", u"1");
    // The same name in other case replaces the first value instead of adding a second entry, so
    // the lookup below gives 2.
    e->SetParam(u"CUST", u"2");
    e->SetParam(u"Other", u"3");
    EXPECT_EQ(e->GetParam(u"cust"), u"2");
    EXPECT_EQ(e->GetParam(u"none"), u"");
    e->ClearParams();
    EXPECT_EQ(e->GetParam(u"Other"), u"");
    EXPECT_TRUE(e->GetAuxiliaryTables());
    EXPECT_TRUE(e->GetBlankAsZero());
}

TEST_F(EngineDatasetsTest, AFailingQbeRaisesTheEnginesErrorAndTellsOnError) {
    auto* e = new TkxQBE(owner.get());
    e->SetDatabaseName(file);
    e->GetQBE()->Add(u"Query");
    e->GetQBE()->Add(u"People | Name |");
    e->GetQBE()->Add(u"       | Check ~who |");
    e->SetParam(u"who", u"Ann");
    std::vector<Integer> codes;
    // The handler only listens. The exception still reaches the caller afterwards, and the code
    // must be reported exactly once.
    e->OnError = [&](TkxQBE*, Integer Code) { codes.push_back(Code); };
    try {
        e->Open();
        ADD_FAILURE() << "opened";
    } catch (const EDBEngineError& x) {
        EXPECT_EQ(x.GetErrorCode(), DBIERR_NOTSUPPORTED);
        EXPECT_EQ(x.Message(), DbiErrorText(DBIERR_NOTSUPPORTED));
    }
    EXPECT_EQ(codes, std::vector<Integer>{Integer(DBIERR_NOTSUPPORTED)});
    EXPECT_FALSE(e->GetActive());
}

} // namespace
} // namespace velmora
