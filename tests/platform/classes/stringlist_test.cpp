/*
 * Exercises TStringList, and the TStrings interface beneath it, by filling lists, changing them
 * and comparing the result with expected lines. Helpers turn a list into a plain vector and back,
 * so that a test can state its contents as a literal, and many tests run a table of cases through
 * one loop. Small descendants and tracked objects expose what is otherwise hidden: which
 * primitives get called, when owned objects are freed, and whether a comparison shortcut changes
 * the order. The later tests apply thousands of random edits, with fixed seeds, to a list and a
 * simple model side by side.
 */
#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace velmora {
namespace {

using test::VelmoraTest;
using Lines = std::vector<String>;

// Takes a view with its own length, so bytes after an embedded NUL are kept, as the UTF-16 cases
// need.
TBytes Raw(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Reads through the public Get and GetCount, so it serves any TStrings descendant, TVectorStrings
// included.
Lines Items(const TStrings& l) {
    Lines out;
    for (Integer i = 0; i < l.GetCount(); ++i) out.push_back(l.Get(i));
    return out;
}

// Goes through Add, so a sorted list would place the lines itself and change events would fire if
// attached.
void Fill(TStrings& l, const Lines& lines) {
    l.Clear();
    for (const String& s : lines) l.Add(s);
}

// Brackets make empty lines visible in failure messages: "a" and an empty line show as "[a][]".
std::string Show(const Lines& lines) {
    std::string s;
    for (const String& line : lines) s += "[" + StringToUtf8(line) + "]";
    return s;
}

// Writes its name to a shared log when freed.
class TTracked : public TObject {
public:
    // The log is held by reference and written in the destructor, so it must outlive the object.
    TTracked(char name, std::string& log) : FName(name), FLog(log) {}
    ~TTracked() override { FLog += FName; }

private:
    char FName;
    std::string& FLog;
};

class StringListTest : public VelmoraTest {};

TEST_F(StringListTest, NamesAndValues) {
    TStringList l;
    // Covers a name repeated in another line, a line without a separator, a value containing the
    // separator and an empty name.
    Fill(l, {u"a=1", u"B=2", u"c", u"d=x=y", u"=e", u"a=dup"});
    EXPECT_EQ(l.GetNames(0), u"a");
    EXPECT_EQ(l.GetNames(2), u""); // no separator, no name
    EXPECT_EQ(l.GetNames(4), u"");
    EXPECT_EQ(l.GetValues(u"b"), u"2"); // names compare without case
    EXPECT_EQ(l.GetValues(u"d"), u"x=y");
    EXPECT_EQ(l.GetValues(u"a"), u"1"); // the first line of that name
    EXPECT_EQ(l.GetValues(u"c"), u"");
    EXPECT_EQ(l.GetValues(u"zz"), u"");
    EXPECT_EQ(l.GetValueFromIndex(3), u"x=y");
    EXPECT_EQ(l.GetValueFromIndex(2), u"");
    EXPECT_EQ(l.GetValueFromIndex(-1), u"");
    EXPECT_EQ(l.IndexOfName(u"A"), 0);
    EXPECT_EQ(l.IndexOfName(u"c"), -1);
    // "=e" has a separator and so an empty name; "c" has none and is passed over, which is why the
    // answer is 4, not 2.
    EXPECT_EQ(l.IndexOfName(u""), 4);

    l.SetValues(u"b", u"3");   // replaced in place, under the name given
    l.SetValues(u"new", u"v"); // appended
    l.SetValues(u"a", u"");    // '' deletes the line
    // Deleting a name that is not there changes nothing, and no empty entry is appended.
    l.SetValues(u"absent", u"");
    EXPECT_EQ(Items(l), (Lines{u"b=3", u"c", u"d=x=y", u"=e", u"a=dup", u"new=v"}));

    // "c" has no name, so a new value turns it into "=z". Index -1 appends "=q", and the empty
    // value at index 0 deletes "b=3".
    l.SetValueFromIndex(1, u"z");
    l.SetValueFromIndex(-1, u"q");
    l.SetValueFromIndex(0, u"");
    EXPECT_EQ(Items(l), (Lines{u"=z", u"d=x=y", u"=e", u"a=dup", u"new=v", u"=q"}));

    // The separator governs how lines are read, not how they are stored: existing lines keep their
    // text, and "k:v=w" now splits at the colon.
    l.SetNameValueSeparator(u':');
    l.SetValues(u"k", u"v=w");
    EXPECT_EQ(l.Get(l.GetCount() - 1), u"k:v=w");
    EXPECT_EQ(l.GetValues(u"k"), u"v=w");
    EXPECT_EQ(l.GetNames(1), u""); // "d=x=y" has no ':'
}

// On a sorted list a changed value cannot simply be put at its old index, since Put is refused
// there. The line must still end up in sorted place and keep its object.
TEST_F(StringListTest, ValuesOfASortedListKeepItSorted) {
    TStringList l;
    l.SetSorted(true);
    l.SetValues(u"m", u"1");
    l.SetValues(u"c", u"2");
    l.SetValues(u"x", u"3");
    // The list's own address serves as a handy non-null pointer; a default-constructed list does
    // not free its objects.
    l.AddObject(u"d=4", &l);
    l.SetValues(u"m", u"0");  // moves nowhere: m still sorts after d
    l.SetValues(u"c", u"9");
    l.SetValueFromIndex(l.IndexOfName(u"d"), u"44");
    EXPECT_EQ(Items(l), (Lines{u"c=9", u"d=44", u"m=0", u"x=3"}));
    EXPECT_EQ(l.GetObject(1), &l); // the line kept its object
    l.SetValues(u"x", u"");
    EXPECT_EQ(l.GetCount(), 3);
}

// Writes each case and reads the text back into a second list, so quoting and parsing have to
// agree. A single empty line is written as a pair of quotes, because an empty text already stands
// for an empty list; two empty lines need just the comma.
TEST_F(StringListTest, CommaTextQuotesWhatNeedsIt) {
    struct {
        Lines items;
        String text;
    } cases[] = {
        {{u"a", u"b"}, u"a,b"},
        {{u"a b"}, u"\"a b\""},
        {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
        {{u"x,y"}, u"\"x,y\""},
        {{u"tab\there"}, u"\"tab\there\""},
        {{u"\u00E4\u00F6"}, u"\u00E4\u00F6"},
        {{u""}, u"\"\""},
        {{u"a", u"", u"b"}, u"a,,b"},
        {{u"", u""}, u","},
        {{}, u""},
    };
    TStringList l;
    TStringList back;
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.items));
        Fill(l, c.items);
        EXPECT_EQ(l.GetCommaText(), c.text);
        back.SetCommaText(c.text);
        EXPECT_EQ(Items(back), c.items);
    }
}

// Covers texts that writing would not produce. A trailing comma adds an empty last item, while
// blanks alone add nothing, and text straight after a closing quote begins a new item: "a"b,c
// gives a, b and c.
TEST_F(StringListTest, CommaTextReadsQuotesCommasAndBlanks) {
    struct {
        String text;
        Lines items;
    } cases[] = {
        {u" a , b ", {u"a", u"b"}},
        {u"a b  c", {u"a", u"b", u"c"}}, // blanks separate outside quotes
        {u"\"a b\",c", {u"a b", u"c"}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"a,", {u"a", u""}},
        {u"a, ", {u"a", u""}},
        {u",a", {u"", u"a"}},
        {u"\"abc", {u"abc"}}, // an unclosed quote runs to the end
        {u"\"a\"b,c", {u"a", u"b", u"c"}},
        {u"   ", {}},
        {String(u"a\0b", 3), {u"a", u"b"}}, // a NUL is a blank, not an end
    };
    TStringList l;
    for (const auto& c : cases) {
        l.SetCommaText(c.text);
        EXPECT_EQ(Items(l), c.items) << StringToUtf8(c.text) << " gave " << Show(Items(l));
    }
}

// With strict on, the delimiter alone separates items, so blanks are kept and need no quotes: " a
// ; b;" reads as " a ", " b" and an empty item. With strict off the same text reads as "a", "b"
// and an empty item.
TEST_F(StringListTest, DelimitedTextFollowsDelimiterQuoteAndStrictness) {
    struct {
        Char delimiter;
        Char quote;
        bool strict;
        Lines items;
        String text;   // what the items write
        String reread; // other text to read
        Lines rereadItems;
    } cases[] = {
        {u';', u'"', true, {u"a b", u"c"}, u"a b;c", u" a ; b;", {u" a ", u" b", u""}},
        {u';', u'"', false, {u"a b", u"c"}, u"\"a b\";c", u" a ; b;", {u"a", u"b", u""}},
        {u'|', u'\'', true, {u"it's", u"x|y"}, u"'it''s'|'x|y'", u"it's|z", {u"it's", u"z"}},
        {u'\t', u'"', true, {u"a b", u"c,d"}, u"a b\tc,d", u"\"q\tq\"\tr", {u"q\tq", u"r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        TStringList l;
        // The settings go in before the first write, since both GetDelimitedText and
        // SetDelimitedText depend on them.
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        Fill(l, c.items);
        EXPECT_EQ(l.GetDelimitedText(), c.text);
        l.SetDelimitedText(c.text);
        EXPECT_EQ(Items(l), c.items);
        // The third case reads it's|z as two items: a quote character that does not open the item
        // is ordinary text.
        l.SetDelimitedText(c.reread);
        EXPECT_EQ(Items(l), c.rereadItems);
        // CommaText keeps its own rules and leaves the settings alone.
        Fill(l, {u"a b", u"c"});
        // The expected text is the same for each row, whichever delimiter, quote and strictness
        // the list holds.
        EXPECT_EQ(l.GetCommaText(), u"\"a b\",c");
        EXPECT_EQ(l.GetDelimiter(), c.delimiter);
        EXPECT_EQ(l.GetQuoteChar(), c.quote);
        EXPECT_EQ(l.GetStrictDelimiter(), c.strict);
    }
}

// The break ends a line rather than separating two, so one empty line gives a lone break and no
// lines give an empty text. In reading, CR LF counts as one break but LF CR as two, hence the two
// empty lines from that text.
TEST_F(StringListTest, TextWritesLineBreaksAndReadsAnyOfThem) {
    TStringList l;
    Fill(l, {u"a", u"b"});
    EXPECT_EQ(l.GetText(), u"a\nb\n");
    Fill(l, {u""});
    EXPECT_EQ(l.GetText(), u"\n");
    Fill(l, {});
    EXPECT_EQ(l.GetText(), u"");

    struct {
        String text;
        Lines lines;
    } reads[] = {
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\nb\n", {u"a", u"b"}},
        {u"a\rb\r\n\r\nc", {u"a", u"b", u"", u"c"}},
        {u"a\n\n", {u"a", u""}},
        {u"\n\r", {u"", u""}},
        {u"\n", {u""}},
        {u"", {}},
    };
    for (const auto& r : reads) {
        l.SetText(r.text);
        EXPECT_EQ(Items(l), r.lines) << StringToUtf8(r.text);
    }

    l.SetLineBreak(u"\r\n"); // writes CR LF, still reads any break
    Fill(l, {u"a", u"b"});
    EXPECT_EQ(l.GetText(), u"a\r\nb\r\n");
    l.SetText(u"x\ny");
    EXPECT_EQ(Items(l), (Lines{u"x", u"y"}));

    l.SetLineBreak(u"|"); // an unusual break splits at exactly itself
    // The line feed inside the first item is no break any more, and the two closing bars yield one
    // empty line, so GetText returns the very text that was set.
    l.SetText(u"x\ny|z||");
    EXPECT_EQ(Items(l), (Lines{u"x\ny", u"z", u""}));
    EXPECT_EQ(l.GetText(), u"x\ny|z||");
}

// With dupAccept a new entry goes in front of its equals: after b and a, adding B answers 1 and
// gives a, B, b. With dupIgnore the same call answers 1 as well, but that is the index of the b
// already there.
TEST_F(StringListTest, SortedListsHandleDuplicatesByMode) {
    struct {
        const char* what;
        TDuplicates mode;
        bool caseSensitive;
        Lines items;
        std::vector<Integer> indexes; // what each Add answered (-1: raised)
    } cases[] = {
        {"ignore", dupIgnore, false, {u"a", u"b", u"c"}, {0, 0, 1, 2, 0}},
        {"accept", dupAccept, false, {u"a", u"a", u"B", u"b", u"c"}, {0, 0, 1, 3, 0}},
        {"error", dupError, false, {u"a", u"b", u"c"}, {0, 0, -1, 2, -1}},
        {"ignore, case-sensitive", dupIgnore, true, {u"a", u"b", u"B", u"c"}, {0, 0, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList l;
        l.SetDuplicates(c.mode);
        l.SetCaseSensitive(c.caseSensitive);
        l.SetSorted(true);
        std::vector<Integer> indexes;
        // The second "a" repeats exactly and "B" differs from "b" by case alone, so the
        // case-sensitive row stores B as an entry of its own at index 2.
        for (const Char* s : {u"b", u"a", u"B", u"c", u"a"}) {
            try {
                indexes.push_back(l.Add(s));
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
                // Stands for a refused Add, so that each row has one answer per text added.
                indexes.push_back(-1);
            }
        }
        EXPECT_EQ(Items(l), c.items) << Show(Items(l));
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST_F(StringListTest, SortedListsSearchAndRefusePositionalChanges) {
    TStringList l;
    // "Apple" comes in before "apple"; they are equal without case, so the sort keeps them in that
    // order.
    Fill(l, {u"pear", u"Apple", u"fig", u"apple"});
    l.SetSorted(true); // sorts what is there, duplicates included
    EXPECT_EQ(Items(l), (Lines{u"Apple", u"apple", u"fig", u"pear"}));

    Integer index = -1;
    EXPECT_TRUE(l.Find(u"APPLE", index));
    EXPECT_EQ(index, 0); // the first of the equal entries
    EXPECT_FALSE(l.Find(u"grape", index));
    EXPECT_EQ(index, 3); // where it would go
    EXPECT_EQ(l.IndexOf(u"FIG"), 2);
    EXPECT_EQ(l.IndexOf(u"kiwi"), -1);

    // These calls name a position, which would let a caller break the sorted order, so each must
    // raise. Put is among them because a new text might belong elsewhere.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { l.Insert(0, u"x"); }, [&] { l.InsertObject(1, u"x", nullptr); }, [&] { l.Put(0, u"x"); },
             [&] { l.Move(0, 3); }}) {
        try {
            call();
            ADD_FAILURE() << "allowed on a sorted list";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
        }
    }
    EXPECT_EQ(Items(l), (Lines{u"Apple", u"apple", u"fig", u"pear"})); // nothing lost

    l.SetCaseSensitive(true); // re-sorts: lower case first
    EXPECT_EQ(Items(l), (Lines{u"apple", u"Apple", u"fig", u"pear"}));
    EXPECT_EQ(l.IndexOf(u"APPLE"), -1);
    // Turning sorting off lifts the ban on positional inserts, so "zebra" may go to the front.
    l.SetSorted(false);
    l.Insert(0, u"zebra");
    EXPECT_EQ(l.Get(0), u"zebra");
}

TEST_F(StringListTest, SearchesIgnoreCaseUnlessCaseSensitive) {
    TStringList l;
    Fill(l, {u"Stra\u00DFe", u"\u00C4rger", u"abc"});
    EXPECT_EQ(l.IndexOf(u"ABC"), 2);
    EXPECT_EQ(l.IndexOf(u"\u00E4rger"), 1); // locale casing, not just ASCII
    EXPECT_EQ(l.IndexOf(u"arger"), -1);     // but accents count
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf(u"ABC"), -1);
    EXPECT_EQ(l.IndexOf(u"abc"), 2);
}

TEST_F(StringListTest, SortsAreStableAndCustomSortReadsTheListByIndex) {
    TStringList l;
    Fill(l, {u"b", u"a", u"B", u"A"});
    // Without case, a equals A and b equals B, so a stable sort keeps each pair in its original
    // order.
    l.Sort();
    EXPECT_EQ(Items(l), (Lines{u"a", u"A", u"b", u"B"}));

    Fill(l, {u"ccc", u"a", u"bb", u"dd", u"e"});
    // Compares by length: a and e have one character, bb and dd two, ccc three. Entries of equal
    // length stay in the order they were added.
    l.CustomSort([](TStringList* list, Integer i, Integer j) {
        return Integer(list->Get(i).size()) - Integer(list->Get(j).size());
    });
    EXPECT_EQ(Items(l), (Lines{u"a", u"e", u"bb", u"dd", u"ccc"}));

    // An exception from the comparison reaches the caller, and the order is the one from before
    // the call.
    EXPECT_THROW(l.CustomSort([](TStringList*, Integer, Integer) -> Integer { throw EAbort(); }), EAbort);
    EXPECT_EQ(Items(l), (Lines{u"a", u"e", u"bb", u"dd", u"ccc"}));
}

// The messages carry the offending index, so Exchange(0, 7) reports 7. Insert fails at 4 but would
// accept 3, one past the last entry, as an append. The capacity case fails because 2 is below the
// count of 3.
TEST_F(StringListTest, IndexErrorsRaiseStringListErrors) {
    TStringList l;
    Fill(l, {u"a", u"b", u"c"});
    struct {
        std::function<void()> run;
        String message;
    } cases[] = {
        {[&] { l.Get(3); }, u"List index out of bounds (3)"},
        {[&] { l.Get(-1); }, u"List index out of bounds (-1)"},
        {[&] { l.Put(5, u"x"); }, u"List index out of bounds (5)"},
        {[&] { l.GetObject(3); }, u"List index out of bounds (3)"},
        {[&] { l.PutObject(-2, nullptr); }, u"List index out of bounds (-2)"},
        {[&] { l.Insert(4, u"x"); }, u"List index out of bounds (4)"},
        {[&] { l.Delete(3); }, u"List index out of bounds (3)"},
        {[&] { l.Exchange(0, 7); }, u"List index out of bounds (7)"},
        {[&] { l.Move(9, 0); }, u"List index out of bounds (9)"},
        {[&] { l.GetNames(3); }, u"List index out of bounds (3)"},
        {[&] { l.SetCapacity(2); }, u"List capacity out of bounds (2)"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << "no error for " << testing::PrintToString(c.message);
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // None of the failed calls changed the list, which also means each case ran against the same
    // three lines.
    EXPECT_EQ(Items(l), (Lines{u"a", u"b", u"c"}));
}

// A log entry "<2>3 " means OnChanging saw 2 lines and OnChange saw 3. Every case starts from two
// lines, so the first number is 2 wherever events fire. A single pair is expected even for calls
// that change several lines, such as SetText.
TEST_F(StringListTest, ChangeEventsBracketEachChangeAndEachBatchOnce) {
    TStringList l;
    Fill(l, {u"x", u"y"});
    std::string log;
    struct {
        const char* what;
        std::function<void()> run;
        std::string log;
    } cases[] = {
        {"add", [&] { l.Add(u"z"); }, "<2>3 "},
        {"delete", [&] { l.Delete(0); }, "<2>1 "},
        {"put", [&] { l.Put(0, u"q"); }, "<2>2 "},
        {"object", [&] { l.PutObject(0, &l); }, "<2>2 "},
        {"exchange", [&] { l.Exchange(0, 1); }, "<2>2 "},
        {"move", [&] { l.Move(0, 1); }, "<2>2 "},
        {"clear", [&] { l.Clear(); }, "<2>0 "},
        {"clear empty", [&] { l.Clear(); l.Clear(); }, "<2>0 "},
        {"text", [&] { l.SetText(u"a\nb\nc"); }, "<2>3 "},
        {"comma text", [&] { l.SetCommaText(u"a,b,c"); }, "<2>3 "},
        {"sort", [&] { l.Sort(); }, "<2>2 "},
        {"values", [&] { l.SetValues(u"k", u"v"); }, "<2>3 "},
        {"add strings", [&] { l.AddStrings(&l); }, "<2>4 "},
        {"nested batch",
         [&] {
             l.BeginUpdate();
             l.Add(u"1");
             l.BeginUpdate();
             l.Add(u"2");
             l.EndUpdate();
             EXPECT_EQ(l.GetUpdateCount(), 1);
             l.Delete(0);
             l.EndUpdate();
         },
         "<2>3 "},
        {"empty batch", [&] { l.BeginUpdate(); l.EndUpdate(); }, "<2>2 "},
        {"unbalanced end", [&] { l.EndUpdate(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Detached while the list is refilled, so the setup of a case does not reach the handlers
        // of the previous one.
        l.OnChange = nullptr, l.OnChanging = nullptr;
        Fill(l, {u"y", u"x"});
        l.OnChanging = [&](TObject* sender) {
            EXPECT_EQ(sender, &l);
            log += "<" + std::to_string(l.GetCount());
        };
        l.OnChange = [&](TObject* sender) {
            EXPECT_EQ(sender, &l);
            log += ">" + std::to_string(l.GetCount()) + " ";
        };
        log.clear();
        c.run();
        EXPECT_EQ(log, c.log);
        // Holds even for the unbalanced EndUpdate, which must neither fire an event nor push the
        // count below zero.
        EXPECT_EQ(l.GetUpdateCount(), 0);
    }
}

// A list that keeps its items elsewhere and overrides only the primitives,
// as a control's item list does: the rest of TStrings works through them.
class TVectorStrings : public TStrings {
public:
    Lines Data;
    // One letter per primitive: I, D and C for insert, delete and clear, with brackets where an
    // update begins and ends.
    std::string Calls;

    String Get(Integer Index) const override {
        if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
        return Data[size_t(Index)];
    }
    Integer GetCount() const override { return Integer(Data.size()); }
    // Index has to lie between 0 and the count, as no check is made here; the count itself
    // appends.
    void Insert(Integer Index, const String& S) override {
        Calls += 'I';
        Data.insert(Data.begin() + Index, S);
    }
    void Delete(Integer Index) override {
        Calls += 'D';
        Data.erase(Data.begin() + Index);
    }
    void Clear() override {
        Calls += 'C';
        Data.clear();
    }

protected:
    // Logging the state change shows whether TStrings wraps a compound operation in one update.
    void SetUpdateState(Boolean Updating) override { Calls += Updating ? '[' : ']'; }
};

TEST_F(StringListTest, ADescendantGetsTheWholeInterfaceFromItsPrimitives) {
    TVectorStrings v;
    v.SetText(u"b=2\na=1\nc");
    // One update surrounds a clear and three inserts, so a control would be told once and not per
    // line.
    EXPECT_EQ(v.Calls, "[CIII]");
    EXPECT_EQ(v.Data, (Lines{u"b=2", u"a=1", u"c"}));
    v.Calls.clear();
    v.Put(0, u"b=3"); // delete and insert at the same place
    // Move(2, 0) turns b=3, a=1, c into c, b=3, a=1, and the exchange of the outer two then gives
    // a=1, b=3, c.
    v.Move(2, 0);
    v.Exchange(0, 2);
    EXPECT_EQ(v.Data, (Lines{u"a=1", u"b=3", u"c"}));
    EXPECT_EQ(v.GetValues(u"B"), u"3");
    EXPECT_EQ(v.IndexOf(u"C"), 2);
    EXPECT_EQ(v.GetCommaText(), u"a=1,b=3,c");
    // The class stores no objects, so the inherited GetObject answers null.
    EXPECT_EQ(v.GetObject(0), nullptr);
    // Just the calls made by Put are compared; the ones Move and Exchange need are left open.
    EXPECT_EQ(v.Calls.substr(0, 4), "[DI]");

    TStringList copy;
    // Copies in both directions, so Assign has to work between two different descendants of
    // TStrings.
    copy.Assign(&v);
    EXPECT_EQ(Items(copy), v.Data);
    EXPECT_TRUE(copy.Equals(&v));
    v.Assign(&copy);
    EXPECT_EQ(v.Data, Items(copy));
}

TEST_F(StringListTest, AssignCopiesEntriesAndSettings) {
    TStringList source;
    source.SetCaseSensitive(true);
    source.SetDuplicates(dupAccept);
    source.SetSorted(true);
    source.SetDelimiter(u';');
    source.SetQuoteChar(u'\'');
    source.SetNameValueSeparator(u':');
    source.SetLineBreak(u"\r\n");
    source.SetWriteBOM(false);
    source.AddObject(u"b", &source);
    source.Add(u"a");
    source.Add(u"a");

    // Set up to differ from the source: if dest kept its own dupIgnore, the second "a" would be
    // lost in the copy.
    TStringList dest;
    dest.SetDuplicates(dupIgnore);
    dest.SetSorted(true);
    dest.Add(u"old");
    dest.Assign(&source);
    EXPECT_EQ(Items(dest), (Lines{u"a", u"a", u"b"}));
    // The object belongs to "b", which stands at index 2 behind the two equal lines.
    EXPECT_EQ(dest.GetObject(2), &source);
    EXPECT_TRUE(dest.GetSorted());
    EXPECT_TRUE(dest.GetCaseSensitive());
    EXPECT_EQ(dest.GetDuplicates(), dupAccept);
    EXPECT_EQ(dest.GetDelimiter(), u';');
    EXPECT_EQ(dest.GetQuoteChar(), u'\'');
    EXPECT_EQ(dest.GetNameValueSeparator(), u':');
    EXPECT_EQ(dest.GetLineBreak(), u"\r\n");
    EXPECT_FALSE(dest.GetWriteBOM());
    EXPECT_TRUE(dest.Equals(&source));

    // Assigning a list to itself must not clear the entries it is about to copy.
    dest.Assign(&dest);
    EXPECT_EQ(dest.GetCount(), 3);
}

TEST_F(StringListTest, AssignFromSomethingElseRaises) {
    TStringList l;
    l.Add(u"kept");
    // A plain TPersistent has no strings to offer. The error has to come before the old lines are
    // dropped, as the check for "kept" shows.
    TPersistent other;
    try {
        l.Assign(&other);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TPersistent to a TStringList");
    }
    EXPECT_EQ(Items(l), (Lines{u"kept"}));

    TStringList other2;
    other2.Add(u"KEPT");
    EXPECT_FALSE(l.Equals(&other2)); // Equals minds case
    EXPECT_FALSE(l.Equals(nullptr));
}

// The log records the order of destruction, so it shows both that an object was freed and when.
TEST_F(StringListTest, AnOwningListFreesObjectsItDrops) {
    std::string log;
    {
        TStringList l(true);
        l.AddObject(u"a", new TTracked('a', log));
        l.AddObject(u"b", new TTracked('b', log));
        l.AddObject(u"c", new TTracked('c', log));
        l.AddObject(u"d", new TTracked('d', log));
        l.Move(0, 3); // moving keeps the object
        // After the move the order is b, c, d, a, and after the exchange c, b, d, a. That is why
        // Delete(0) frees c and Clear then frees b, d and a.
        l.Exchange(0, 1);
        EXPECT_EQ(log, "");
        l.Delete(0);
        EXPECT_EQ(log, "c");
        l.Clear();
        EXPECT_EQ(log, "cbda");
        l.AddObject(u"e", new TTracked('e', log));
    }
    EXPECT_EQ(log, "cbdae"); // and the destructor frees the rest

    // Lives on the stack, so a list that tried to free it would corrupt the program. The borrowing
    // list must leave it alone both in Clear and in its destructor.
    TTracked kept('k', log);
    {
        TStringList borrowing;
        borrowing.AddObject(u"k", &kept);
        EXPECT_EQ(borrowing.IndexOfObject(&kept), 0);
        borrowing.Clear();
    }
    EXPECT_EQ(log, "cbdae");
}

TEST_F(StringListTest, SaveAndLoadRoundTripInEachEncoding) {
    // The umlauts and the euro sign tell the encodings apart, and the empty last line shows that
    // the final break survives.
    const Lines lines{u"plain", u"\u00E4\u00F6\u00FC \u20AC", u""};
    struct {
        const char* what;
        TEncoding* encoding;
        bool bom;
        std::string_view prefix; // the first bytes written
        TEncoding* loadWith;     // null: detect
        // Unmarked UTF-8 is reported as the default encoding. Unmarked UTF-16 LE and UTF-7 are
        // loaded with their encoding named, while the ANSI bytes are recognised without a mark.
        TEncoding* found;        // Encoding after the load
    } cases[] = {
        {"default", nullptr, true, "plain\n", nullptr, TEncoding::Default()},
        {"UTF-8 with mark", TEncoding::UTF8(), true, "\xEF\xBB\xBFplain", nullptr, TEncoding::UTF8()},
        {"UTF-8 without", TEncoding::UTF8(), false, "plain", nullptr, TEncoding::Default()},
        {"UTF-16 LE", TEncoding::Unicode(), true, std::string_view("\xFF\xFEp\0", 4), nullptr,
         TEncoding::Unicode()},
        {"UTF-16 LE without", TEncoding::Unicode(), false, std::string_view("p\0l\0", 4), TEncoding::Unicode(),
         TEncoding::Unicode()},
        {"UTF-16 BE", TEncoding::BigEndianUnicode(), true, std::string_view("\xFE\xFF\0p", 4), nullptr,
         TEncoding::BigEndianUnicode()},
        {"ANSI, found by its bytes", TEncoding::ANSI(), true, "plain\n\xE4\xF6\xFC \x80\n", nullptr,
         TEncoding::ANSI()},
        {"UTF-7", TEncoding::UTF7(), true, "plain\n+AOQA9gD8- +IKw-", TEncoding::UTF7(), TEncoding::UTF7()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList l;
        Fill(l, lines);
        l.SetWriteBOM(c.bom);
        TBytesStream out;
        if (c.encoding) l.SaveToStream(&out, c.encoding);
        else l.SaveToStream(&out);
        const TBytes& bytes = out.GetBytes();
        // Must stop the test here: with fewer bytes than the prefix, the range built below would
        // run past the end.
        ASSERT_GE(bytes.size(), c.prefix.size());
        EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.prefix.size())), Raw(c.prefix));

        TStringList back;
        // Writing a mark is a setting of the list and not something the load is given, so it is
        // repeated here to make the second save comparable.
        back.SetWriteBOM(c.bom);
        // Saving left the position at the end, and loading starts from the current position.
        out.SetPosition(0);
        back.LoadFromStream(&out, c.loadWith);
        EXPECT_EQ(Items(back), lines);
        EXPECT_EQ(back.GetEncoding(), c.found);
        // Saved again without naming an encoding, the bytes come out the same.
        TBytesStream again;
        // No encoding is named, so the list has to use the one it noted during the load.
        back.SaveToStream(&again);
        EXPECT_EQ(again.GetBytes(), bytes);
    }
}

// A reader takes a U+FEFF at a file's start for its byte-order mark: a
// first line that starts with one keeps it, marked or not.
TEST_F(StringListTest, AFirstLineStartingWithAByteOrderMarkCharacterKeepsIt) {
    // Taken for a mark, the character would be dropped and the first line would come back as
    // "first". That risk is greatest in the rows saved without a mark, where the text itself
    // begins with it.
    const Lines lines{u"\uFEFFfirst", u"second"};
    struct {
        const char* what;
        TEncoding* encoding;
        bool bom;
        TEncoding* loadWith;
    } cases[] = {
        {"default", TEncoding::Default(), true, nullptr},
        {"UTF-8 with mark", TEncoding::UTF8(), true, nullptr},
        {"UTF-8 without", TEncoding::UTF8(), false, nullptr},
        {"UTF-16 LE without", TEncoding::Unicode(), false, TEncoding::Unicode()},
        {"UTF-16 BE without", TEncoding::BigEndianUnicode(), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList l;
        Fill(l, lines);
        l.SetWriteBOM(c.bom);
        TBytesStream out;
        l.SaveToStream(&out, c.encoding);
        TStringList back;
        out.SetPosition(0);
        // Most rows let the load detect the encoding; the unmarked little-endian one names it. The
        // character has to survive both ways.
        back.LoadFromStream(&out, c.loadWith);
        EXPECT_EQ(Items(back), lines);
    }
}

TEST_F(StringListTest, LoadingReadsFromThePositionAndAcceptsForeignLineBreaks) {
    TBytesStream in(Raw("skip|\xEF\xBB\xBF" "one\r\ntwo\rthree"));
    // Position 5 is just behind "skip|", so the mark is found where reading starts and not at the
    // beginning of the stream.
    in.SetPosition(5);
    TStringList l;
    l.LoadFromStream(&in);
    EXPECT_EQ(Items(l), (Lines{u"one", u"two", u"three"}));
    EXPECT_EQ(l.GetEncoding(), TEncoding::UTF8());

    // A given encoding reads a mark of another encoding as text.
    TBytesStream marked(Raw("\xEF\xBB\xBFx"));
    // Since the caller names ANSI, the three bytes of the UTF-8 mark come out as three characters
    // in front of the x.
    l.LoadFromStream(&marked, TEncoding::ANSI());
    EXPECT_EQ(l.Get(0), u"\u00EF\u00BB\u00BFx");
}

TEST_F(StringListTest, DefaultEncodingDecidesUnmarkedFilesAndSaves) {
    TStringList l;
    EXPECT_EQ(l.GetDefaultEncoding(), TEncoding::Default());
    l.SetDefaultEncoding(TEncoding::Unicode());
    l.Add(u"\u00E4");
    TBytesStream out;
    l.SaveToStream(&out);
    // Two bytes of mark, then two for the letter and two for the line feed, low byte first: six in
    // all.
    EXPECT_EQ(out.GetBytes(), Raw(std::string_view("\xFF\xFE\xE4\0\n\0", 6)));

    std::unique_ptr<TEncoding> mine(TEncoding::GetEncoding(28591));
    l.SetDefaultEncoding(mine.get()); // the list keeps its own copy
    // Destroys the caller's encoding, so the load below works only if the list does not depend on
    // that object.
    mine.reset();
    // This byte alone is not valid UTF-8, so the right letter shows that the list's own default
    // was used to decode it.
    TBytesStream latin(Raw("\xE9"));
    l.LoadFromStream(&latin);
    EXPECT_EQ(l.Get(0), u"\u00E9");
    // The code page is compared rather than the pointer, because the list holds a copy.
    EXPECT_EQ(l.GetDefaultEncoding()->GetCodePage(), 28591);
    EXPECT_EQ(l.GetEncoding()->GetCodePage(), 28591);
    l.SetDefaultEncoding(nullptr);
    EXPECT_EQ(l.GetDefaultEncoding(), TEncoding::Default());
}

// Adds a temporary folder to the fixture. The test framework builds a new fixture object for each
// test, so the folder is not shared between tests.
class StringListFileTest : public StringListTest {
protected:
    String PathOf(const std::string& name) const { return Utf8ToString(FDir.File(name)); }
    test::TTempFolder FDir{"velmora-strings"};
};

TEST_F(StringListFileTest, FilesRoundTripAndMissingFilesRaise) {
    TStringList l;
    Fill(l, {u"k=v", u"\u65E5\u672C"});
    l.SaveToFile(PathOf("list.txt"), TEncoding::UTF8());
    TStringList back;
    back.LoadFromFile(PathOf("list.txt"));
    EXPECT_EQ(Items(back), Items(l));
    // The file was saved with its mark, which is how the load without a named encoding finds
    // UTF-8.
    EXPECT_EQ(back.GetEncoding(), TEncoding::UTF8());
    back.Add(u"more");
    back.SaveToFile(PathOf("list.txt")); // in the encoding it was read in
    l.LoadFromFile(PathOf("list.txt"), TEncoding::UTF8());
    EXPECT_EQ(l.GetCount(), 3);

    try {
        // Fails when the file is opened, before the old lines are cleared; the count of 3 below
        // depends on that.
        l.LoadFromFile(PathOf("absent.txt"));
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  u"Cannot open file \"" + PathOf("absent.txt") + u"\". No such file or directory");
    }
    EXPECT_EQ(l.GetCount(), 3); // the list is untouched
    // The parent folder does not exist, and creating the file must report this rather than make
    // the folder.
    EXPECT_THROW(l.SaveToFile(PathOf("no/such/folder.txt")), EFCreateError);
}

// The block storage behind the list, against a plain vector, across many
// block splits and removals (a few thousand entries span a dozen blocks).
TEST_F(StringListTest, ManyEditsAnywhereKeepTheOrder) {
    // A fixed seed repeats the same edits on each run, so a reported step can be reproduced.
    std::mt19937 rng(12345);
    TStringList l;
    Lines model;
    for (int step = 0; step < 12000; ++step) {
        int op = int(rng() % 10);
        Integer n = Integer(model.size());
        String s = u"s" + Utf8ToString(std::to_string(step));
        // Half of the steps insert and a fifth delete, so the list gains about 0.3 entries per
        // step, some 3600 over the run. Fewer than two entries force an insert, which keeps the
        // other operations from picking an index in an empty list.
        if (op < 5 || n < 2) {
            // The range includes n itself, so appending is tested too.
            Integer at = Integer(rng() % size_t(n + 1));
            l.Insert(at, s);
            model.insert(model.begin() + at, s);
        } else if (op < 7) {
            Integer at = Integer(rng() % size_t(n));
            l.Delete(at);
            model.erase(model.begin() + at);
        } else if (op < 8) {
            Integer a = Integer(rng() % size_t(n)), b = Integer(rng() % size_t(n));
            l.Move(a, b);
            // Copied before the erase, which would destroy it. The target index counts in the list
            // after the removal, and Move has to mean the same.
            String t = model[size_t(a)];
            model.erase(model.begin() + a);
            model.insert(model.begin() + b, t);
        } else if (op < 9) {
            Integer a = Integer(rng() % size_t(n)), b = Integer(rng() % size_t(n));
            l.Exchange(a, b);
            std::swap(model[size_t(a)], model[size_t(b)]);
        } else {
            Integer at = Integer(rng() % size_t(n));
            l.Put(at, s);
            model[size_t(at)] = s;
        }
        // Comparing all lines at each step would be slow, so it is done at steps 0, 3000, 6000 and
        // 9000 and once more after the loop.
        if (step % 3000 == 0) {
            ASSERT_EQ(Items(l), model) << "after step " << step;
        }
    }
    ASSERT_EQ(Items(l), model);
    // Reading backwards and at random matches too (not only the forward scan).
    for (Integer i = Integer(model.size()) - 1; i >= 0; i -= 7) ASSERT_EQ(l.Get(i), model[size_t(i)]);
    while (l.GetCount() > 0) l.Delete(Integer(rng() % size_t(l.GetCount())));
    // After the random deletions no text may remain, not even a line break.
    EXPECT_EQ(l.GetText(), u"");
}

TEST_F(StringListTest, ManySortedAddsStayInOrderAndAreFound) {
    std::mt19937 rng(7);
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(dupAccept);
    Lines added;
    for (int i = 0; i < 5000; ++i) {
        // With 3000 possible texts and 5000 adds, duplicates are certain.
        String s = Utf8ToString("k" + std::to_string(rng() % 3000));
        added.push_back(s);
        l.Add(s);
    }
    ASSERT_EQ(l.GetCount(), 5000);
    // Comparing neighbours is enough to prove the whole order, and 0 is allowed because equal
    // texts stand side by side.
    for (Integer i = 1; i < l.GetCount(); ++i) ASSERT_LE(AnsiCompareText(l.Get(i - 1), l.Get(i)), 0) << i;
    for (const String& s : added) {
        Integer at = l.IndexOf(s);
        ASSERT_GE(at, 0);
        ASSERT_EQ(l.Get(at), s);
        ASSERT_TRUE(at == 0 || l.Get(at - 1) != s) << "IndexOf answers the first of equal entries";
    }
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A list that compares through its own CompareStrings (the collation's, as
// the list's), so it takes none of the list's shortcuts for plain texts.
class TPlainComparingList : public TStringList {
protected:
    // Gives the same answer as the inherited method, so both lists must sort alike and a
    // difference points to the shortcuts.
    Integer CompareStrings(const String& S1, const String& S2) const override {
        return TStringList::CompareStrings(S1, S2);
    }
};

TEST_F(StringListTest, ShortcutsForPlainTextsKeepTheCollationsOrder) {
    std::mt19937 random(11);
    const char16_t alphabet[] = u"aAbBzZ09 -_.\u00E9\u00C4ssSS";
    // The array has a closing NUL, so subtracting 2 makes the last real character the highest
    // index.
    std::uniform_int_distribution<int> letter(0, int(std::size(alphabet)) - 2), length(0, 11);
    for (const char* locale : {"en_US", "da_DK", "et_EE"}) {
        // Chosen before the lists are filled, so that both are sorted and searched under the same
        // locale.
        SetCollationLocale(locale);
        for (bool caseSensitive : {false, true}) {
            SCOPED_TRACE(std::string(locale) + (caseSensitive ? " case-sensitive" : ""));
            TStringList fast;
            TPlainComparingList plain;
            fast.SetCaseSensitive(caseSensitive);
            plain.SetCaseSensitive(caseSensitive);
            std::vector<String> texts;
            for (int n = 0; n < 600; ++n) {
                String s;
                // Mostly plain texts, sharing long prefixes; some with other characters.
                if (n % 4 != 0) s = u"keyab";
                // The modulus picks the mix: two texts in three draw from the first six letters,
                // the others from the first fifteen characters, which include digits, punctuation
                // and accented letters.
                for (int k = length(random); k > 0; --k) s += alphabet[letter(random) % (n % 3 ? 6 : 15)];
                texts.push_back(s);
                fast.Add(s);
                plain.Add(s);
            }
            fast.Sort();
            plain.Sort();
            // Both lists got the same texts in the same order and the sort is stable, so even ties
            // must fall alike.
            ASSERT_EQ(fast.GetText(), plain.GetText());
            // From here on the lists are sorted, so IndexOf is checked on sorted lists and has to
            // give the same index in both.
            fast.SetSorted(true);
            plain.SetSorted(true);
            for (const String& s : texts) ASSERT_EQ(fast.IndexOf(s), plain.IndexOf(s));
            // Adds the bare prefix, a variant in other case, a text without the prefix and the
            // empty text, which may or may not be present; -1 then has to agree as well.
            for (const String& s : {String(u"keyab"), String(u"KEYAB0"), String(u"zz"), String()})
                ASSERT_EQ(fast.IndexOf(s), plain.IndexOf(s));
        }
    }
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A sorted list under random Adds, Deletes and Finds, checked against the
// plainest model: the same entries, newest first, put in order by
// std::stable_sort with the list's comparison (dupAccept puts a new entry
// before its equals, so among equals the newest comes first). The texts share
// long prefixes and differ in case, so many comparisons are ties of the
// prefix keys; a few are not plain text at all. Thousands of entries span
// a dozen storage blocks, split and emptied as the list grows and shrinks.
TEST_F(StringListTest, SortedListMatchesAStableSortOfItsEntries) {
    struct TEntry {
        String Text;
        // Tells entries with equal texts apart, which the text alone cannot do.
        TObject* Tag;
        bool Live = true;
    };
    // Declared outside the loop and not trimmed, so the tags outlive the lists. Keeping the tags
    // of deleted entries also prevents a new one from getting the same address, which would make
    // the lookup by tag ambiguous.
    std::vector<std::unique_ptr<TObject>> tags;
    const char16_t alphabet[] = u"aAbBcCzZ09\u00E9-";
    for (auto mode : {std::pair(dupAccept, false), std::pair(dupIgnore, true)}) {
        // Plain variables: the lambdas below capture them.
        const auto duplicates = mode.first;
        const bool caseSensitive = mode.second;
        SCOPED_TRACE(std::string(duplicates == dupAccept ? "dupAccept" : "dupIgnore") +
                     (caseSensitive ? " case-sensitive" : ""));
        std::mt19937 random(caseSensitive ? 5 : 3);
        // Seven texts in eight start with "keyabcd" and the rest with "KeyAb", followed by zero to
        // five random letters. One text in sixteen may also draw the accented letter and the
        // hyphen.
        auto text = [&] {
            String s = random() % 8 ? u"keyabcd" : u"KeyAb";
            const int letters = random() % 16 ? 10 : 12; // the last two are not plain
            for (int k = int(random() % 6); k > 0; --k) s += alphabet[random() % unsigned(letters)];
            return s;
        };
        // A strict "less than"; two entries are equal when neither comes before the other, which
        // is how the code below detects duplicates.
        auto before = [&](const TEntry& a, const TEntry& b) {
            return (caseSensitive ? AnsiCompareStr(a.Text, b.Text) : AnsiCompareText(a.Text, b.Text)) < 0;
        };
        TStringList list;
        list.SetCaseSensitive(caseSensitive);
        list.SetDuplicates(duplicates);
        list.SetSorted(true);
        std::vector<TEntry> oldestFirst; // deleted ones stay, not Live
        auto expected = [&] {
            std::vector<TEntry> sorted;
            // Walking backwards puts the newest first, and the stable sort keeps that order among
            // equals, as the list does with dupAccept.
            for (auto e = oldestFirst.rbegin(); e != oldestFirst.rend(); ++e)
                if (e->Live) sorted.push_back(*e);
            std::stable_sort(sorted.begin(), sorted.end(), before);
            return sorted;
        };
        // Where Text goes in the sorted entries (the count of those before
        // it), and whether an equal one is there.
        auto place = [&](const TEntry& entry) {
            // The count of smaller entries is the index of the first equal one, or the gap where
            // the text would go. It is found by a plain scan, independent of the sorted model.
            size_t less = 0;
            bool equal = false;
            for (const TEntry& e : oldestFirst) {
                if (!e.Live) continue;
                if (before(e, entry)) ++less;
                else if (!before(entry, e)) equal = true;
            }
            return std::pair<Integer, bool>(Integer(less), equal);
        };
        auto check = [&](int step) {
            std::vector<TEntry> sorted = expected();
            // Compared first, so that the loop does not ask the list for an index it lacks. A
            // failed assertion here leaves the lambda, not the test.
            ASSERT_EQ(size_t(list.GetCount()), sorted.size()) << "step " << step;
            for (size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(list.Get(Integer(i)), sorted[i].Text) << "step " << step << " at " << i;
                ASSERT_EQ(list.GetObject(Integer(i)), sorted[i].Tag) << "step " << step << " at " << i;
            }
        };
        // Single steps, each answer checked against the model.
        // Deletes an entry at random; the model marks it gone.
        auto deleteAtRandom = [&] {
            // Needs at least one entry, because the modulus would be zero otherwise.
            const Integer at = Integer(random() % unsigned(list.GetCount()));
            TObject* tag = list.GetObject(at);
            list.Delete(at);
            // Marks the entry instead of erasing it. The tag is known to be in the model, since an
            // entry is added there whenever the list accepts one.
            std::find_if(oldestFirst.begin(), oldestFirst.end(), [&](const TEntry& e) {
                return e.Tag == tag;
            })->Live = false;
        };
        for (int step = 0; step < 1500; ++step) {
            const unsigned op = random() % 10;
            // Below ten entries every step adds, so deleteAtRandom has something to pick.
            if (op < 6 || list.GetCount() < 10) {
                TEntry entry{text(), nullptr};
                // Taken before the add, which would change the answer.
                const auto [first, present] = place(entry);
                tags.push_back(std::make_unique<TObject>());
                entry.Tag = tags.back().get();
                const Integer at = list.AddObject(entry.Text, entry.Tag);
                // Holds in both modes: a new entry goes in front of its equals, and an ignored one
                // answers with the index of its equal, which is the same place.
                ASSERT_EQ(at, first) << "step " << step;
                if (!present || duplicates == dupAccept) oldestFirst.push_back(entry);
            } else if (op < 8) {
                deleteAtRandom();
            } else {
                const TEntry probe{text(), nullptr};
                const auto [first, present] = place(probe);
                Integer at = -1;
                ASSERT_EQ(list.Find(probe.Text, at), present) << "step " << step;
                // Find sets the index on a miss as well, to the place where the text would be
                // inserted.
                ASSERT_EQ(at, first) << "step " << step;
                ASSERT_EQ(list.IndexOf(probe.Text), present ? at : -1) << "step " << step;
            }
            if (step % 500 == 0) check(step);
        }
        check(1500);
        // Rounds that grow the list to thousands of entries (more Adds than
        // Deletes), each checked whole at its end, then probed.
        for (int round = 0; round < 16; ++round) {
            // With dupAccept, 500 adds and 300 deletes gain 200 entries per round, 3200 over the
            // sixteen rounds. With dupIgnore the gain is smaller whenever a text is already there.
            for (int k = 0; k < 500; ++k) {
                tags.push_back(std::make_unique<TObject>());
                const TEntry entry{text(), tags.back().get()};
                const Integer had = list.GetCount();
                const Integer at = list.AddObject(entry.Text, entry.Tag);
                const bool added = list.GetCount() > had;
                // An add that leaves the count unchanged is acceptable with dupIgnore alone.
                ASSERT_TRUE(added || duplicates == dupIgnore);
                // An ignored text answers with the older entry, which carries a different tag; an
                // accepted one must lead to its own.
                ASSERT_EQ(list.GetObject(at) == entry.Tag, added) << "Add answers where the entry is";
                if (added) oldestFirst.push_back(entry);
            }
            for (int k = 0; k < 300; ++k) {
                deleteAtRandom();
            }
            check(2000 + round);
            // Built once per round and searched by halves, because the scan in place would be slow
            // for 200 probes over thousands of entries.
            const std::vector<TEntry> sorted = expected();
            for (int k = 0; k < 200; ++k) {
                const TEntry probe{text(), nullptr};
                auto first = std::lower_bound(sorted.begin(), sorted.end(), probe, before);
                // The lower bound is the first entry not before the probe, so the two are equal
                // unless the probe comes before it.
                const bool present = first != sorted.end() && !before(probe, *first);
                Integer at = -1;
                ASSERT_EQ(list.Find(probe.Text, at), present) << "round " << round;
                ASSERT_EQ(at, Integer(first - sorted.begin())) << "round " << round;
            }
        }
        // Emptied entry by entry, then filled again: the list starts afresh.
        while (list.GetCount() > 0) list.Delete(Integer(random() % unsigned(list.GetCount())));
        // The model is emptied along with the list, while the tags stay owned until the test ends.
        oldestFirst.clear();
        for (int k = 0; k < 600; ++k) {
            tags.push_back(std::make_unique<TObject>());
            TEntry entry{text(), tags.back().get()};
            // The change in count tells whether the text was taken, so the model needs no
            // duplicate rule of its own here.
            const Integer had = list.GetCount();
            list.AddObject(entry.Text, entry.Tag);
            if (list.GetCount() > had) oldestFirst.push_back(entry);
        }
        // The -1 marks this phase in failure messages, as 1500 and 2000 plus the round mark the
        // earlier ones.
        check(-1);
    }
}

} // namespace
} // namespace velmora
