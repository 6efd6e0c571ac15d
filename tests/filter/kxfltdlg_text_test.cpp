// The criteria written as a dataset's Filter text: the text per field type,
// match type and option, values that try to leave their literal, and what
// a refused or failed build leaves behind.
#include "tests/filter/filterfixture.h"

#include "platform/controls/controltypes.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/services.h"

#include <algorithm>

namespace velmora::filtertest {
namespace {

class FilterTextTest : public FilterTest {
protected:
    // The first row describes the fields, the others hold values. The names carry a quote, a
    // percent sign and a star on purpose, and "abc" stands beside "a*" to show a star wrongly read
    // as a wildcard. The length 10 of Name decides where values are cut and how far an upper bound
    // is padded.
    TClientDataSet* People() {
        return test::BuildDataSet(FOwner.get(),
                                  {{u"ID:Integer", u"Name:String(10)", u"City:String(10)", u"Age:Integer",
                                    u"Active:Boolean", u"Price:Float", u"Born:Date", u"Notes:Memo"},
                                   {u"1", u"smith", u"york", u"30", u"True", u"1.5", u"1970-03-05", u"a"},
                                   {u"2", u"o'hara", u"york", u"40", u"False", u"2.25", u"1980-01-01", u"b"},
                                   {u"3", u"50%off", u"bath", u"20", u"True", u"3", u"1990-12-31", u"c"},
                                   {u"4", u"a*", u"bath", u"35", u"False", u"4", u"2000-06-15", u"d"},
                                   {u"5", u"abc", u"null", u"50", u"True", u"5", u"2010-01-01", u"e"}});
    }
    // fdUseFilterProp sends the criteria to the dataset's Filter text instead of a record event.
    TkxFilterDialog* TextDialog(TDataSet* DataSet) {
        TkxFilterDialog* d = Dialog(DataSet);
        d->GetFilterPropertyOptions()->SetDatasetFilterType(fdUseFilterProp);
        return d;
    }
    // Execute's window answers OK with the criteria unchanged.
    std::unique_ptr<TWindowScript> FWindow;
    void SetUp() override {
        // The base fixture is set up before the window script and torn down after it, so the
        // script lives wholly inside it.
        FilterTest::SetUp();
        FWindow = std::make_unique<TWindowScript>();
    }
    void TearDown() override {
        FWindow.reset();
        FilterTest::TearDown();
    }
};

// The members stand in the order in which AddCriterion takes its arguments. The defaults let a
// case stop after the value.
struct TCriterion {
    const char16_t* Field;
    TkxFilterMatchType Match;
    const char16_t* Value;
    const char16_t* Min = u"";
    const char16_t* Max = u"";
    Boolean CaseSensitive = false;
    Boolean NonMatching = false;
};

TEST_F(FilterTextTest, TextPerTypeMatchAndOption) {
    struct TCase {
        const char* Name;
        std::vector<TCriterion> Criteria;
        Boolean Like;
        Boolean Upper;
        Boolean Brackets;
        // The whole text is compared, leading and double blanks included, so a change of spacing
        // in the builder shows up here.
        const char16_t* Text;
        std::vector<Integer> Ids;
    };
    // A plain "=" reads a closing star as a wildcard, so the exact "a*" becomes a pair of >= and
    // <= and does not find "abc". With like, a typed "%" would be a wildcard, so "50%" goes back
    // to "=" and a star. "abcdefghijk'" is cut to its first ten characters before the star is
    // added, which also drops the quote. The upper bound "o" is padded to ten characters, while
    // numbers are written from their parsed value: " 030" becomes 30.
    const std::vector<TCase> cases = {
        {"start and exact number",
         {{u"Name", fdMatchStart, u"smi"}, {u"Age", fdMatchExact, u"30"}},
         false, false, true, u" ([Name]='smi*')  and ([Age]=30)", {1}},
        {"anywhere without like drops the criterion and its connector",
         {{u"Name", fdMatchAny, u"x"}, {u"City", fdMatchExact, u"bath"}},
         false, false, true, u" ([City]='bath')", {3, 4}},
        {"non-matching first and second",
         {{u"City", fdMatchExact, u"york", u"", u"", false, true}, {u"Name", fdMatchExact, u"abc", u"", u"", false, true}},
         false, false, false, u"   not (City='york')   and not (Name='abc')", {3, 4}},
        {"a quote is doubled",
         {{u"Name", fdMatchExact, u"o'hara", u"", u"", true}}, false, false, true, u" ([Name]='o''hara')", {2}},
        {"like and upper",
         {{u"Name", fdMatchStart, u"SMI"}}, true, true, true, u" (Upper([Name]) like 'SMI%')", {1}},
        {"like anywhere",
         {{u"City", fdMatchAny, u"or"}}, true, false, true, u" ([City] like '%or%')", {1, 2}},
        {"a typed wildcard in a like start reads literally",
         {{u"Name", fdMatchStart, u"50%"}}, true, false, true, u" ([Name]='50%*')", {3}},
        {"an exact text ending in a star is no partial comparison",
         {{u"Name", fdMatchExact, u"a*"}}, false, false, true, u" (([Name]>='a*' and [Name]<='a*'))", {4}},
        {"a start ending in a star",
         {{u"Name", fdMatchStart, u"a*"}}, false, false, true, u" ([Name]='a**')", {4}},
        {"tokens and the null word",
         {{u"Name", fdMatchExact, u"smith or null or abc"}}, false, false, true,
         u" ([Name]='smith' or [Name] is NULL or [Name]='abc')", {1, 5}},
        {"numbers and Booleans from their values",
         {{u"Age", fdMatchExact, u" 030 or 50"}, {u"Active", fdMatchExact, u"true"}}, false, false, true,
         u" ([Age]=30 or [Age]=50)  and ([Active]=TRUE)", {1, 5}},
        {"a Boolean typed as a number keeps the form",
         {{u"Active", fdMatchExact, u"0"}}, false, false, true, u" ([Active]=0)", {2, 4}},
        {"a float in the invariant form",
         {{u"Price", fdMatchExact, u"2.25"}}, false, false, true, u" ([Price]=2.25)", {2}},
        {"ranges: text padded, numbers bare",
         {{u"Name", fdMatchRange, u"", u"a", u"o"}, {u"Age", fdMatchRange, u"", u"25", u""}}, false, false, true,
         u" ([Name] >= 'a')  and ([Name] <= 'ozzzzzzzzz')  and ([Age] >= 25)", {2, 4, 5}},
        {"a memo criterion gives no line and no connector",
         {{u"Notes", fdMatchExact, u"a"}, {u"Age", fdMatchExact, u"20"}}, false, false, true, u" ([Age]=20)", {3}},
        {"a text is cut to the field before the wildcard",
         {{u"Name", fdMatchStart, u"abcdefghijk'"}}, false, false, true, u" ([Name]='abcdefghij*')", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new dataset and dialog for each case keep options and criteria from carrying over.
        TClientDataSet* ds = People();
        TkxFilterDialog* d = TextDialog(ds);
        d->GetFilterPropertyOptions()->SetUseLikeOperator(c.Like);
        d->GetFilterPropertyOptions()->SetLikeSupportsUpperKeyword(c.Upper);
        d->GetFilterPropertyOptions()->SetUseBracketsAroundFields(c.Brackets);
        for (const TCriterion& k : c.Criteria)
            AddCriterion(d, k.Field, k.Match, k.Value, k.Min, k.Max, k.CaseSensitive, k.NonMatching);
        EXPECT_TRUE(d->Execute());
        EXPECT_EQ(ds->GetFilter(), String(c.Text));
        EXPECT_TRUE(ds->GetFiltered());
        // The dataset evaluates the text itself, so this checks that the text is not just spelled
        // as expected but also selects the right rows.
        EXPECT_EQ(Ids(ds), c.Ids);
        EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    }
}

TEST_F(FilterTextTest, DatesFollowTheModeAndTheEncodeEvent) {
    TClientDataSet* ds = test::BuildDataSet(
        FOwner.get(), {{u"ID:Integer", u"At:DateTime", u"On:Date"}, {u"1", u"2024-03-05 14:07:09", u"2024-03-05"}});
    TkxFilterDialog* d = TextDialog(ds);
    d->SetQueryFormatDateMode(qfdDayMonthYear);
    // The value is typed in the form of the current locale, so that it can be read back on
    // whatever machine runs the test.
    const String typed = DateTimeToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    AddCriterion(d, u"At", fdMatchExact, typed);
    std::vector<String> heard;
    d->OnEncodeDateTime = [&](TDateTime, TFieldType, const String& Field, String& Text) {
        heard.push_back(Field + u":" + Text);
    };
    // The platform's filters read dates in the locale's form, so the
    // literal the mode writes is only checked as text here.
    d->Execute();
    // The handler gets the text after the mode has formatted it, and may replace it. The parts
    // have no leading zeros: 5 March at 14:07:09 becomes 5/3/2024 14:7:9.
    EXPECT_EQ(heard, (std::vector<String>{u"At:5/3/2024 14:7:9"}));
    EXPECT_EQ(ds->GetFilter(), u" (   [At]='5/3/2024 14:7:9')");
    ScriptedDialogs().Clear();

    // A handler that writes a quote cannot leave the literal.
    d->ClearFilter();
    AddCriterion(d, u"On", fdMatchExact, DateToStr(EncodeDate(2024, 3, 5)));
    d->OnEncodeDateTime = [](TDateTime, TFieldType, const String&, String& Text) { Text = u"2024-03-05') or (1=1"; };
    ScriptedDialogs().Clear();
    d->Execute();
    EXPECT_EQ(ScriptedDialogs().Asked().size(), 1u);
    // The handler's quote is doubled, so the rest of its text, "or (1=1" included, stays inside
    // the literal. That literal is no date, which is why one message with the refused text
    // appears.
    EXPECT_NE(ScriptedDialogs().Asked()[0].Text.find(u"([On]='2024-03-05'') or (1=1')"), String::npos);

    // A date that does not scan is refused before the dataset is touched.
    d->ClearFilter();
    d->OnEncodeDateTime = nullptr;
    AddCriterion(d, u"On", fdMatchExact, u"x'); DELETE");
    // The existing filter serves as a marker: it must still be there after the exception.
    ds->SetFilter(u"ID=1");
    EXPECT_THROW(d->Execute(), EConvertError);
    EXPECT_EQ(ds->GetFilter(), u"ID=1");
}

TEST_F(FilterTextTest, ValuesThatDoNotParseAreRefusedAndNothingChanges) {
    struct TCase {
        const char16_t* Field;
        TkxFilterMatchType Match;
        const char16_t* Value;
        const char16_t* Min;
        const char16_t* Max;
    };
    // Typed values are split at operators before they are parsed: "30 or 1=1" gives a valid 30 and
    // then "1=1", which is no number. The bounds of a range have to be numbers as they stand.
    // "1e400" has the form of a number but lies beyond the range of a double.
    const std::vector<TCase> cases = {
        {u"Age", fdMatchExact, u"1);DELETE FROM T;--", u"", u""},
        {u"Age", fdMatchExact, u"30 or 1=1", u"", u""},
        {u"Active", fdMatchExact, u"a' OR '1'='1", u"", u""},
        {u"Price", fdMatchExact, u"1e400", u"", u""},
        {u"Age", fdMatchRange, u"", u"1) or (1=1", u""},
        {u"Price", fdMatchRange, u"", u"", u"2 or 1=1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Value) + StringToUtf8(c.Min) + StringToUtf8(c.Max));
        TClientDataSet* ds = People();
        TkxFilterDialog* d = TextDialog(ds);
        AddCriterion(d, c.Field, c.Match, c.Value, c.Min, c.Max);
        EXPECT_THROW(d->Execute(), EConvertError);
        // The exception has to come before the dataset is touched: not filtered, no text, five
        // rows.
        EXPECT_FALSE(ds->GetFiltered());
        EXPECT_TRUE(ds->GetFilter().empty());
        EXPECT_EQ(Ids(ds).size(), 5u);
    }
}

TEST_F(FilterTextTest, AFieldNotFoundOrATextRefusedReportsFalse) {
    TClientDataSet* ds = People();
    TkxFilterDialog* d = TextDialog(ds);
    d->GetFilterPropertyOptions()->SetDatasetFilterType(fdUseBothFilterTypes);
    ds->SetFilter(u"ID=1");
    ds->SetFiltered(true);
    // The valid criterion comes first, so a builder that applied its results piece by piece would
    // leave a trace of it.
    AddCriterion(d, u"Age", fdMatchExact, u"30");
    AddCriterion(d, u"Nowhere", fdMatchExact, u"x");
    EXPECT_FALSE(d->Execute());
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Field Name not found in referenced tables. \rNowhere");
    // Left as it was: open, its own filter, no record event installed.
    EXPECT_TRUE(ds->GetActive());
    EXPECT_EQ(ds->GetFilter(), u"ID=1");
    // Both filter types are asked for, so the failure of the text must hold back the record event
    // as well.
    EXPECT_FALSE(static_cast<bool>(ds->GetOnFilterRecord()));
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{1}));

    // A text the dataset refuses: unfiltered, open, the lines shown.
    d->ClearFilter();
    ScriptedDialogs().Clear();
    AddCriterion(d, u"Born", fdMatchExact, DateToStr(EncodeDate(1970, 3, 5)));
    // The typed date scans, so the build succeeds, and it is the dataset that rejects the text the
    // handler puts in its place.
    d->OnEncodeDateTime = [](TDateTime, TFieldType, const String&, String& Text) { Text = u"not a date"; };
    EXPECT_FALSE(d->Execute());
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Unable to Execute Filter:\r([Born]='not a date')\r");
    EXPECT_FALSE(ds->GetFiltered());
    EXPECT_TRUE(ds->GetFilter().empty());
    EXPECT_TRUE(ds->GetActive());
    // The criteria are kept after the refusal.
    EXPECT_EQ(d->FieldInfo->GetCount(), 1);

    // Both types: the text and the record test filter together.
    d->ClearFilter();
    d->OnEncodeDateTime = nullptr;
    AddCriterion(d, u"City", fdMatchExact, u"york");
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(ds->GetFilter(), u" ([City]='york')");
    EXPECT_TRUE(static_cast<bool>(ds->GetOnFilterRecord()));
    EXPECT_EQ(Ids(ds), (std::vector<Integer>{1, 2}));
}

TEST_F(FilterTextTest, InjectionValuesMatchExactlyWhatAPlainComparisonWould) {
    for (const String& v : InjectionValues()) {
        SCOPED_TRACE(StringToUtf8(v));
        TkxFieldOperators ops;
        Boolean isOr = false, isAnd = false;
        const String op = kxGetFilterOperator(v, &ops, isOr, isAnd);
        Integer pos = 1;
        const String first = Trim(kxGetFilterToken(v, op, pos));
        // The names surround the value with near misses: the value itself, the value with more
        // text after it, its first token and that token with one more letter. An exact match that
        // is too loose, or a start match that is too strict, then gives the wrong rows.
        const std::vector<String> names = {u"plain", v, v + u"tail", first, first + u"x"};
        TClientDataSet* ds = test::BuildDataSet(FOwner.get(), {{u"ID:Integer", u"Name:String(30)"}});
        for (size_t i = 0; i < names.size(); ++i) test::AppendRows(ds, {{IntToStr(Integer(i) + 1), names[i]}});
        for (TkxFilterMatchType match : {fdMatchExact, fdMatchStart}) {
            TkxFilterDialog* d = TextDialog(ds);
            // The comparison is case-sensitive here, to agree with the plain comparison of
            // characters it is checked against.
            AddCriterion(d, u"Name", match, v, u"", u"", true);
            EXPECT_TRUE(d->Execute());
            std::vector<Integer> got = Ids(ds);
            // Only the set of rows matters, so the IDs are sorted before they are compared.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, PlainMatches(names, v, match == fdMatchStart));
            // The dialog goes before the next one is attached to the same dataset.
            delete d;
        }
        TkxFilterDialog* d = TextDialog(ds);
        AddCriterion(d, u"Name", fdMatchRange, u"", v, v);
        EXPECT_TRUE(d->Execute());
        // The field holds 30 characters, so the upper bound is padded to that length. For a value
        // "ab" the range runs from "ab" to "ab" and 28 times "z", which takes in "abtail".
        const String high = kxPadUpperRange(30, v, u'z');
        std::vector<Integer> expected;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] >= v && names[i] <= high) expected.push_back(Integer(i) + 1);
        std::vector<Integer> got = Ids(ds);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    }
}

} // namespace
} // namespace velmora::filtertest
