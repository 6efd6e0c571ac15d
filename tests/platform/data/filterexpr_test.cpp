// Filter texts: what they select, how they fail, and that no text crashes.
#include "platform/data/clientdataset.h"
#include "platform/data/filterexpr.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <random>

namespace velmora {
namespace {

// The records are built around edge cases: 2 has a name in lower case and an apostrophe in the
// city, 3 has no amount, 4 has no name, date or flag, and 5 has no city. "City Name" contains a
// space, so filters must put it in brackets.
class FilterTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ds = test::BuildDataSet(&owner, {
            {u"ID:Integer", u"Name:String(20)", u"Amount:Float", u"Born:Date", u"Active:Boolean", u"City Name:String(20)"},
            {u"1", u"Smith", u"1.5", u"1970-03-05", u"True", u"Paris"},
            {u"2", u"smithers", u"20", u"1985-12-24", u"False", u"O'Hara"},
            {u"3", u"Jones", u"", u"2001-01-01", u"True", u"Rome"},
            {u"4", u"", u"-3.25", u"", u"", u"Paris"},
            {u"5", u"Brown", u"100", u"1999-07-14", u"False", u""},
        });
    }
    // Returns the IDs that pass the filter. It is switched off first so that new options are never
    // applied to the old text, and off again at the end so that the next call starts from all
    // records.
    std::vector<String> Filtered(const String& Text, TFilterOptions Options = {}) {
        ds->SetFiltered(false);
        ds->SetFilterOptions(Options);
        ds->SetFilter(Text);
        ds->SetFiltered(true);
        std::vector<String> ids = test::Column(ds, u"ID");
        ds->SetFiltered(false);
        return ids;
    }
    TComponent owner{nullptr};
    TClientDataSet* ds = nullptr;
};

using Ids = std::vector<String>;

TEST_F(FilterTest, SelectsTheRecordsTheTextDescribes) {
    struct Case {
        const char* Text;
        TFilterOptions Options;
        Ids Expected;
    };
    // Nulls match no ordinary comparison: record 4 is missing from both Name = 'Sm*' and Name <>
    // 'Sm*', and only "is null" or "= NULL" finds it. Yet "not Active" does select it, since a
    // null flag counts as not true. A trailing * compares the beginning, unless foNoPartialCompare
    // makes it a plain character. Dates are accepted in ISO and in local form.
    const Case cases[] = {
        {"ID = 3", {}, {u"3"}},
        {"[ID] > 2 and ID <> 4", {}, {u"3", u"5"}},
        {"ID < 2 or ID >= 5", {}, {u"1", u"5"}},
        {"not (ID <= 4)", {}, {u"5"}},
        {"Name = 'Smith'", {}, {u"1"}},
        {"Name = 'smith'", {foCaseInsensitive}, {u"1"}},
        {"Name = 'Sm*'", {}, {u"1"}},
        {"Name = 'sm*'", {foCaseInsensitive}, {u"1", u"2"}},
        {"Name = 'Sm*'", {foNoPartialCompare}, {}},
        {"Name <> 'Sm*'", {}, {u"2", u"3", u"5"}},
        {"Name like '%ith%'", {}, {u"1", u"2"}},
        {"Name like '_ones'", {}, {u"3"}},
        {"Name not like 'S%'", {}, {u"2", u"3", u"5"}},
        {"Name is null", {}, {u"4"}},
        {"Name is not null and Amount is null", {}, {u"3"}},
        {"Name = NULL", {}, {u"4"}},
        {"ID in (1, 3, 9)", {}, {u"1", u"3"}},
        {"Name in ('Jones', 'brown')", {foCaseInsensitive}, {u"3", u"5"}},
        {"ID not in (1, 2, 3)", {}, {u"4", u"5"}},
        {"Amount = 1.5", {}, {u"1"}},
        {"Amount < 0", {}, {u"4"}},
        {"Amount >= '20'", {}, {u"2", u"5"}},
        {"Amount > -4 and Amount < 2", {}, {u"1", u"4"}},
        {"Born < '1980-01-01'", {}, {u"1"}},
        {"Born >= '12/24/1985'", {}, {u"2", u"3", u"5"}},
        {"Active = True", {}, {u"1", u"3"}},
        {"Active", {}, {u"1", u"3"}},
        {"not Active", {}, {u"2", u"4", u"5"}},
        {"Active = 'false'", {}, {u"2", u"5"}},
        {"[City Name] = 'O''Hara'", {}, {u"2"}},
        {"[City Name] = \"Paris\"", {}, {u"1", u"4"}},
        {"Upper(Name) = 'SMITH'", {}, {u"1"}},
        {"Lower(Name) like 'smith%'", {}, {u"1", u"2"}},
        {"  ([Name]='Sm*')  and ([ID]=1)", {}, {u"1"}},
        {"((ID = 1) or (ID = 2)) and not (Name = 'Smith')", {}, {u"2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Filtered(S(c.Text), c.Options), c.Expected) << c.Text;
}

TEST_F(FilterTest, TextAndEventFiltersAgree) {
    struct Case {
        const char* Text;
        std::function<Boolean(TDataSet*)> Test;
    };
    const Case cases[] = {
        {"Amount > 1", [](TDataSet* d) { return !d->FieldByName(u"Amount")->GetIsNull() && d->FieldByName(u"Amount")->GetAsFloat() > 1; }},
        {"Name = 'Sm*' or Active = False",
         [](TDataSet* d) {
             String n = d->FieldByName(u"Name")->GetAsString();
             TField* a = d->FieldByName(u"Active");
             // rfind from position 0 can match only at the start, which mirrors 'Sm*'. The null
             // check matters because an empty flag also reads as False and would let record 4 in.
             return n.rfind(u"Sm", 0) == 0 || (!a->GetIsNull() && !a->GetAsBoolean());
         }},
    };
    for (const Case& c : cases) {
        Ids byText = Filtered(S(c.Text));
        ds->SetOnFilterRecord([&](TDataSet* d, Boolean& Accept) { Accept = c.Test(d); });
        ds->SetFiltered(true);
        EXPECT_EQ(test::Column(ds, u"ID"), byText) << c.Text;
        ds->SetFiltered(false);
        // The handler refers to this turn's c, so it has to go before the next case begins.
        ds->SetOnFilterRecord(nullptr);
    }
    // Both at once: a record must pass both.
    ds->SetFilter(u"ID > 1");
    ds->SetOnFilterRecord([](TDataSet* d, Boolean& Accept) { Accept = d->FieldByName(u"ID")->GetAsInteger() < 4; });
    ds->SetFiltered(true);
    EXPECT_EQ(test::Column(ds, u"ID"), (Ids{u"2", u"3"}));
    // Counts only the records that pass, 2 of the 5.
    EXPECT_EQ(ds->GetRecordCount(), 2);
    EXPECT_FALSE(ds->IsSequenced());
}

// While the filter is off, any text can be set; it is parsed when the filter is switched on. A
// failure there must leave Filtered false.
TEST_F(FilterTest, MalformedTextRaisesNamingTheProblem) {
    struct Case {
        const char* Text;
        const char* MessagePart;
    };
    // Positions count from 1. "ID =" has four characters, so the missing operand is at 5, just
    // past the end; in the second case 8 is where the open quote stands. Most entries check only
    // the telling part of the message.
    const Case cases[] = {
        {"ID =", "position 5: operand expected"},
        {"Name = 'abc", "position 8: unterminated string literal"},
        {"[Name = 'x'", "missing ']'"},
        {"(ID = 1", "missing ')'"},
        {"ID = 1)", "unexpected ')'"},
        {"ID == 1", "unexpected '='"},
        {"ID = 1 and", "operand expected"},
        {"ID @ 2", "unexpected '@'"},
        {"Foo(ID) = 1", "unknown function 'Foo'"},
        {"Nope = 1", "Field 'Nope' not found"},
        {"ID = 'abc'", "'abc' cannot be compared with field 'ID'"},
        {"Born > 'yesterday'", "cannot be compared with field 'Born'"},
        {"   ", "incomplete"},
        {"ID is 3", "unexpected '3'"},
    };
    for (const Case& c : cases) {
        ds->SetFiltered(false);
        ds->SetFilter(S(c.Text));
        try {
            ds->SetFiltered(true);
            ADD_FAILURE() << "no error for: " << c.Text;
        } catch (EDatabaseError& e) {
            EXPECT_NE(e.Message().find(S(c.MessagePart)), String::npos) << c.Text << " -> " << e.what();
        }
        EXPECT_FALSE(ds->GetFiltered()) << c.Text;
    }
    // A bad text set on a filtered dataset is refused and the old one stays.
    ds->SetFilter(u"ID = 2");
    ds->SetFiltered(true);
    // With the filter active the new text is parsed right away, before it can replace the old one.
    EXPECT_THROW(ds->SetFilter(u"ID = = 2"), EDatabaseError);
    EXPECT_EQ(ds->GetFilter(), u"ID = 2");
    EXPECT_EQ(test::Column(ds, u"ID"), (Ids{u"2"}));
}

TEST_F(FilterTest, NoInputCrashesTheParserOrTheEvaluator) {
    // A fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(12345);
    const String alphabet = u" ()[]'\"=<>!,*%_-.0123456789eE andornotislikeinullIDNameAmountBornActive\t\n\x00e9";
    const std::vector<String> words = {u"ID", u"Name", u"Amount", u"and", u"or", u"not", u"is", u"null", u"like",
                                       u"in", u"(", u")", u"=", u"<>", u"<", u"'x*'", u"3", u"-2.5", u",", u"[Born]",
                                       u"Upper(", u"'1999-07-14'", u"True"};
    Integer parsed = 0;
    for (Integer i = 0; i < 3000; ++i) {
        String text;
        Integer len = std::uniform_int_distribution<Integer>(0, 24)(rng);
        for (Integer k = 0; k < len; ++k) {
            // Odd turns string together single characters, which mainly tries the scanner. Even
            // turns join whole words, which gets further into the grammar and yields some valid
            // filters.
            if (i % 2)
                text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            else
                text += words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)] + u" ";
        }
        ds->SetFiltered(false);
        ds->SetFilter(text);
        try {
            ds->SetFiltered(true);
            // Walks the records, so that the expression is evaluated and not just parsed.
            test::Column(ds, u"ID");
            ++parsed;
        } catch (EDatabaseError&) {
        } catch (EConvertError&) {
        }
    }
    // Guards against a run in which nearly every text is refused and the evaluator is hardly
    // reached.
    EXPECT_GT(parsed, 10);
    // Deep nesting is refused, not followed down the stack.
    String deep(5000, u'(');
    EXPECT_THROW(TFilterExpression{deep + u"ID = 1"}, EDatabaseError);
    // No parentheses here, and each part is valid, but 5001 comparisons joined by "or" are refused
    // just like the deep nesting.
    String chain = u"ID = 1";
    for (Integer i = 0; i < 5000; ++i) chain += u" or ID = 1";
    EXPECT_THROW(TFilterExpression{chain}, EDatabaseError);
}

TEST_F(FilterTest, FieldNamesAreListed) {
    // Built from the text alone, without a dataset. Names are found inside parentheses and
    // function arguments, and they are listed without brackets; the function Upper is not among
    // them.
    TFilterExpression e(u"[City Name] = 'x' and (ID > 1 or Upper(Name) like 'A%')");
    EXPECT_EQ(e.FieldNames(), (std::vector<String>{u"City Name", u"ID", u"Name"}));
}

} // namespace
} // namespace velmora
