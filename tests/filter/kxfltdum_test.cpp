// The record test: criteria per field type and match kind against the
// records a dataset keeps, on a client dataset and on a SQLite table of the
// engine, through the dialog's record filter.
#include "tests/filter/filterfixture.h"

#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/exceptions.h"

namespace velmora::filtertest {
namespace {

using Rows = std::initializer_list<test::TTableRow>;

// The columns run in the order ID, Name, Notes, Age, Big, Price, Born, Seen, At, the same for both
// stores, so a change of order here must be made in both branches of People(). A cell that reads
// null is found by the filter word "null", and so is the empty memo of row 2. Several expected ID
// lists depend on edge values, such as 2.50004 beside 2.5002 and 23:59 beside midnight of the next
// day.
const Rows kPeople = {
    {u"1", u"Smithers", u"likes tea", u"30", u"5000000000", u"1.5", u"1970-03-05", u"2024-03-05 10:00", u"09:30"},
    {u"2", u"Jonesy", u"", u"40", u"10", u"2.50004", u"1980-01-01", u"2024-03-06 23:59", u"12:00"},
    {u"3", u"Bob", u"TEA time", u"null", u"-3", u"2.5002", u"1990-12-31", u"2024-03-07 00:00", u"18:45"},
    {u"4", u"Smith-Jones", u"null", u"25", u"7", u"null", u"null", u"2024-03-05 00:00", u"null"},
    {u"5", u"M\u00e9lanie", u"x", u"35", u"0", u"3", u"2000-01-01", u"null", u"08:00"},
    {u"6", u"M{ax", u"null", u"50", u"1", u"4", u"null", u"null", u"null"},
    {u"7", u"Hanson", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
    {u"8", u"Jensen", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
    {u"9", u"null", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
    {u"10", u"Hans", u"null", u"null", u"null", u"null", u"null", u"null", u"null"},
};

enum class TStore { Client, Engine };

// Each TEST_P on this class runs once per TStore value, so an expected ID list has to hold for the
// in-memory dataset and for the engine table alike.
class RecordTest : public FilterTest, public ::testing::WithParamInterface<TStore> {
protected:
    // Returns an open dataset filled with kPeople and set to its first record. FOwner is passed as
    // the owner, so the tests don't delete the result.
    TDataSet* People() {
        if (GetParam() == TStore::Client) {
            TClientDataSet* ds = test::BuildDataSet(FOwner.get(), {{u"ID:Integer", u"Name:String(12)", u"Notes:Memo",
                                                                   u"Age:Smallint", u"Big:Largeint", u"Price:Float",
                                                                   u"Born:Date", u"Seen:DateTime", u"At:Time"}});
            test::AppendRows(ds, kPeople);
            ds->First();
            return ds;
        }
        // The table has to exist before the TTable below opens it by name, and the rows are
        // appended only through the opened table. The column list repeats the client's field list
        // in SQL types.
        Sql(u"CREATE TABLE People (ID INTEGER, Name VARCHAR(12), Notes MEMO, Age SMALLINT, Big BIGINT, "
            u"Price FLOAT, Born DATE, Seen DATETIME, At TIME)");
        Sql(u"CREATE INDEX ByName ON People (Name)");
        auto* t = new TTable(FOwner.get());
        t->SetDatabaseName(File());
        t->SetTableName(u"People");
        t->Open();
        test::AppendRows(t, kPeople);
        t->First();
        return t;
    }
};

// One filter criterion and the IDs it should leave. Value is filled for the word matches (start,
// anywhere, end, exact, keyword), Min and Max for fdMatchRange, where an empty bound leaves that
// side open. Kept is compared as a vector, so the order of the IDs counts as well as the set.
struct TCase {
    const char* Name;
    const char16_t* Field;
    TkxFilterMatchType Match;
    const char16_t* Value;
    const char16_t* Min;
    const char16_t* Max;
    Boolean CaseSensitive;
    Boolean NonMatching;
    std::vector<Integer> Kept;
};

// Some results need a second look. "smith and jones" keeps only 4, the one name with both words.
// The text range a to m keeps Mélanie and M{ax because they begin with the bound, and with just
// the upper bound h the null name 9 passes too. Price up to 2.5 keeps 2.50004 but drops 2.5002.
// Seen up to 3/6/2024 keeps 23:59 of that day and drops midnight of 3/7, while a bound of 12:00:00
// on that day drops record 2.
const std::vector<TCase>& Cases() {
    // Static, so the table is built on the first call and the reference stays valid for later
    // calls from both store runs.
    static const std::vector<TCase> cases = {
        {"start, or", u"Name", fdMatchStart, u"smith or jones", u"", u"", false, false, {1, 2, 4}},
        {"anywhere, and", u"Name", fdMatchAny, u"smith and jones", u"", u"", false, false, {4}},
        {"end, or", u"Name", fdMatchEnd, u"son or sen", u"", u"", false, false, {7, 8}},
        {"null word", u"Name", fdMatchExact, u"null", u"", u"", false, false, {9}},
        {"null word in and-mode", u"Name", fdMatchExact, u"null and bob", u"", u"", false, false, {}},
        {"exact, case", u"Name", fdMatchExact, u"Bob", u"", u"", true, false, {3}},
        {"exact, wrong case", u"Name", fdMatchExact, u"bob", u"", u"", true, false, {}},
        {"exact, non-matching", u"Name", fdMatchExact, u"bob", u"", u"", false, true, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {"start beyond ASCII", u"Name", fdMatchStart, u"m", u"", u"", false, false, {5, 6}},
        // Texts going on past the bound with a letter above "z" or a
        // character above it are in the range.
        {"text range", u"Name", fdMatchRange, u"", u"a", u"m", false, false, {2, 3, 5, 6, 7, 8, 10}},
        {"text range, non-matching ignored", u"Name", fdMatchRange, u"", u"a", u"m", false, true,
         {2, 3, 5, 6, 7, 8, 10}},
        {"text range, upper bound only", u"Name", fdMatchRange, u"", u"", u"h", false, false, {3, 7, 9, 10}},
        {"memo anywhere", u"Notes", fdMatchAny, u"tea", u"", u"", false, false, {1, 3}},
        {"memo start", u"Notes", fdMatchStart, u"tea", u"", u"", false, false, {3}},
        {"memo exact", u"Notes", fdMatchExact, u"x", u"", u"", false, false, {5}},
        {"memo null", u"Notes", fdMatchExact, u"null", u"", u"", false, false, {2, 4, 6, 7, 8, 9, 10}},
        {"memo range passes all", u"Notes", fdMatchRange, u"", u"a", u"b", false, false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"small integer range", u"Age", fdMatchRange, u"", u"26", u"35", false, false, {1, 5}},
        {"integer exact by value", u"Age", fdMatchExact, u"030", u"", u"", false, false, {1}},
        {"large integer range", u"Big", fdMatchRange, u"", u"100", u"6000000000", false, false, {1}},
        {"float range with rounding", u"Price", fdMatchRange, u"", u"1.5", u"2.5", false, false, {1, 2}},
        {"float exact by value", u"Price", fdMatchExact, u"1.50", u"", u"", false, false, {1}},
        {"date range", u"Born", fdMatchRange, u"", u"1/1/1975", u"12/31/1990", false, false, {2, 3}},
        {"date-time range, whole last day", u"Seen", fdMatchRange, u"", u"3/5/2024", u"3/6/2024", false, false,
         {1, 2, 4}},
        {"date-time range to a time", u"Seen", fdMatchRange, u"", u"3/5/2024", u"3/6/2024 12:00:00", false, false,
         {1, 4}},
        {"time range", u"At", fdMatchRange, u"", u"9:00", u"12:00", false, false, {1, 2}},
        {"keyword selects nothing", u"Name", fdMatchKeyword, u"a or b", u"", u"", false, false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    return cases;
}

TEST_P(RecordTest, CriteriaKeepTheirRecords) {
    TDataSet* people = People();
    TkxFilterDialog* dialog = Dialog(people);
    // All cases share one dialog and one dataset, so each round must first clear the criterion of
    // the round before; otherwise the criteria would add up and narrow the result.
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        dialog->ClearFilter();
        AddCriterion(dialog, c.Field, c.Match, c.Value, c.Min, c.Max, c.CaseSensitive, c.NonMatching);
        dialog->ApplyFilter();
        // Filtering is on after ApplyFilter even where the criterion lets all ten records pass, as
        // with the memo range and the keyword case.
        EXPECT_TRUE(people->GetFiltered());
        EXPECT_EQ(Ids(people), c.Kept);
    }
}

TEST_P(RecordTest, CriteriaCombineAndTheDialogsEventDecidesFirst) {
    TDataSet* people = People();
    TkxFilterDialog* dialog = Dialog(people);
    // Criteria on different fields must both hold. The name test alone gives 1, 2 and 4; the ages
    // are 30, 40 and 25, so the bound of 30, which is inclusive, removes 2.
    AddCriterion(dialog, u"Name", fdMatchStart, u"smith or jones");
    AddCriterion(dialog, u"Age", fdMatchRange, u"", u"", u"30");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(people), (std::vector<Integer>{1, 4}));

    // The event rejects alone, or decides alone without the criteria.
    dialog->OnAcceptFilterRecord = [](TObject*, TDataSet* DataSet, Boolean& Accept, Boolean& DefaultFiltering) {
        // Accept is true on entry: record 9 is kept although the handler doesn't set Accept for
        // it. Switching DefaultFiltering off skips the criteria, which 9 with its null name would
        // fail. Record 1 passes both criteria, yet Accept = false is final. Record 4 is left to
        // the criteria and stays.
        const Integer id = DataSet->FieldByName(u"ID")->GetAsInteger();
        if (id == 1) Accept = false;
        if (id == 9) DefaultFiltering = false;
    };
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(people), (std::vector<Integer>{4, 9}));
}

TEST_P(RecordTest, ValuesThatDoNotConvertRaiseAndAMissingFieldSelectsNothing) {
    TDataSet* people = People();
    TkxFilterDialog* dialog = Dialog(people);
    AddCriterion(dialog, u"Age", fdMatchRange, u"", u"ten", u"");
    // The bound "ten" is accepted when the criterion is added; the conversion to the field's
    // integer type, and so the exception, comes with ApplyFilter.
    EXPECT_THROW(dialog->ApplyFilter(), EConvertError);

    dialog->ClearFilter();
    // Together with ClearFilter this gives the second half a fresh start, whatever state the
    // failed ApplyFilter left the dataset in.
    people->SetFiltered(false);
    // The dataset has no field called Gone. Such a criterion neither raises nor rejects, so all
    // ten records remain.
    AddCriterion(dialog, u"Gone", fdMatchExact, u"x");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(people).size(), 10u);
}

// The lambda replaces the numeric suffixes GoogleTest would use, so a failing run is named after
// its store. The names must be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, RecordTest, ::testing::Values(TStore::Client, TStore::Engine),
                         [](const auto& Info) { return Info.param == TStore::Client ? "Client" : "Engine"; });

// The ordered types only a client dataset keeps take part in ranges too.
TEST_F(FilterTest, RangesCoverEveryOrderedType) {
    // Each tested column holds a low, a middle and a high value: 1, 5, 10 or a, e, x. Bounds of 2
    // to 9 or b to f therefore keep record 2 alone, and a range that ignored either bound would
    // let in 1 or 3.
    TClientDataSet* ds = test::BuildDataSet(
        FOwner.get(), {{u"ID:Integer", u"Fix:FixedChar(3)", u"Short:Shortint", u"Byt:Byte", u"LW:LongWord",
                        u"Wd:Word", u"Ext:Extended", u"WS:WideString(5)"},
                       {u"1", u"a", u"1", u"1", u"1", u"1", u"1", u"a"},
                       {u"2", u"e", u"5", u"5", u"5", u"5", u"5", u"e"},
                       {u"3", u"x", u"10", u"10", u"10", u"10", u"10", u"x"}});
    TkxFilterDialog* dialog = Dialog(ds);
    struct TRange {
        const char16_t* Field;
        const char16_t* Min;
        const char16_t* Max;
    };
    for (const TRange& r : {TRange{u"Fix", u"b", u"f"}, TRange{u"Short", u"2", u"9"}, TRange{u"Byt", u"2", u"9"},
                            TRange{u"LW", u"2", u"9"}, TRange{u"Wd", u"2", u"9"},
                            TRange{u"Ext", u"2", u"9"}, TRange{u"WS", u"b", u"f"}}) {
        SCOPED_TRACE(StringToUtf8(r.Field));
        dialog->ClearFilter();
        AddCriterion(dialog, r.Field, fdMatchRange, u"", r.Min, r.Max);
        dialog->ApplyFilter();
        EXPECT_EQ(Ids(ds), (std::vector<Integer>{2}));
    }
}

// Record 1 looks up Lyon and is dropped, record 2 looks up Paris and matches "par". Code X of
// record 3 has no city, so its looked-up value is null and the word "null" keeps it.
TEST_F(FilterTest, LookupFieldsAreTestedByTheirLookedUpValue) {
    TClientDataSet* cities =
        test::BuildDataSet(FOwner.get(), {{u"Code:String(2)", u"City:String(20)"}, {u"P", u"Paris"}, {u"L", u"Lyon"}});
    auto* people = new TClientDataSet(FOwner.get());
    people->GetFieldDefs()->Add(u"ID", ftInteger);
    people->GetFieldDefs()->Add(u"Code", ftString, 2);
    // Only the two stored columns get their fields from definitions. CityName has no definition
    // and is built by hand below, since its value comes from the other dataset.
    for (Integer i = 0; i < 2; ++i) people->GetFieldDefs()->GetItems(i)->CreateField(people);
    auto* city = new TStringField(people);
    city->SetFieldName(u"CityName");
    city->SetSize(20);
    city->SetFieldKind(fkLookup);
    city->SetLookupDataSet(cities);
    // KeyFields names the column in people, LookupKeyFields the one in cities; here both happen to
    // be called Code.
    city->SetKeyFields(u"Code");
    city->SetLookupKeyFields(u"Code");
    city->SetLookupResultField(u"City");
    city->SetDataSet(people);
    people->CreateDataSet();
    // Rows carry two values, ID and Code; the lookup field takes none.
    test::AppendRows(people, {{u"1", u"L"}, {u"2", u"P"}, {u"3", u"X"}});
    TkxFilterDialog* dialog = Dialog(people);
    AddCriterion(dialog, u"CityName", fdMatchStart, u"par or null");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(people), (std::vector<Integer>{2, 3}));
}

// A dataset whose ControlType says a memo holds rich text.
class TRichClient : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TRichClient, TClientDataSet)
public:
    // The list is created with the object, so GetControlType has a list to return from the start.
    explicit TRichClient(TComponent* AOwner) : TClientDataSet(AOwner), FControlType(std::make_unique<TStringList>()) {}
    // The object keeps ownership; callers may change the list in place, as the test below does
    // with Add.
    TStrings* GetControlType() const { return FControlType.get(); }
    // Copies the strings into the object's own list, so the caller keeps its list and may free it
    // afterwards.
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }

private:
    std::unique_ptr<TStringList> FControlType;
};

// Publishing ControlType lets code that holds the dataset only as a base class reach the list by
// its property name.
VELMORA_PUBLISHED(TRichClient) { r.Property(u"ControlType", &TRichClient::GetControlType, &TRichClient::SetControlType); }

TEST_F(FilterTest, RichTextMemosAreSearchedAsPlainTextAndLongMemosStayInTheBuffer) {
    auto* ds = new TRichClient(FOwner.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Add(u"Notes", ftMemo);
    // An entry is the field name, a semicolon and the kind of control. It marks Notes as rich text
    // for the filter.
    ds->GetControlType()->Add(u"Notes;RichEdit");
    ds->CreateDataSet();
    // The needle begins at offset 40000, well behind the 32767 characters that are searched.
    const String longText = String(40000, u'a') + u"needle";
    test::AppendRows(ds, {{u"1", u"{\\rtf1 plain \\b bold\\b0  text}"}, {u"2", u"rtf1 bold"}});
    ds->Append();
    ds->FieldByName(u"ID")->SetAsInteger(3);
    ds->FieldByName(u"Notes")->SetAsString(longText);
    ds->Post();
    TkxFilterDialog* dialog = Dialog(ds);
    // With its markup removed record 1 reads "plain bold text" and so starts with the value.
    // Searched raw, it would start with a brace and fail. Record 2 only looks a little like markup
    // and starts with "rtf1".
    AddCriterion(dialog, u"Notes", fdMatchStart, u"plain bold");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{1}));

    // Text past the buffer (32767 characters) is not searched; nothing is
    // written beyond it.
    dialog->ClearFilter();
    // The word "aaaa" shows that the front part of the long memo is searched; without it, the
    // empty result for "needle" alone below could also mean that the memo was skipped altogether.
    AddCriterion(dialog, u"Notes", fdMatchAny, u"needle or aaaa");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{3}));
    dialog->ClearFilter();
    AddCriterion(dialog, u"Notes", fdMatchAny, u"needle");
    dialog->ApplyFilter();
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{}));
}

} // namespace
} // namespace velmora::filtertest
