/*
 * Checks the string helpers that cut a text into tokens, pieces and words, and those that strip,
 * replace, count and compare. Two ways of walking a text are covered: strGetToken and kxGetWord
 * advance a one-based position that the caller passes back in, while kxGetToken and kxFindToken
 * work with a zero-based piece index. The tables therefore pair each expected text with the
 * position left behind, since the next call starts from it.
 */
#include "foundation/kxstr.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxStrTest : public VelmoraTest {};

TEST_F(KxStrTest, GetTokenSteps) {
    struct Case {
        const char16_t* s;
        const char16_t* delim;
        Integer pos;
        const char16_t* token;
        Integer nextPos;
    };
    // A token ends at the delimiter and the position moves just past it: in Name;Mask the
    // delimiter is character 5, so the next position is 6. When no delimiter follows, the position
    // becomes -1. A start of 0 or -1 gives an empty token and leaves the position as it was.
    const Case cases[] = {
        {u"Name;Mask", u";", 1, u"Name", 6},
        {u"Name;Mask", u";", 6, u"Mask", -1},
        {u"Name;Mask", u";", -1, u"", -1},
        {u"Name;Mask", u";", 0, u"", 0},
        {u"Name;Mask", u";", 10, u"", -1}, // Length + 1
        {u"Name;Mask", u";", 99, u"", -1},
        {u"Name;", u";", 1, u"Name", 6},
        {u"abc", u";", 1, u"abc", -1},
        {u"a;b", u";", 2, u"", 3},
        {u"a OR b", u"or", 1, u"a", 6},   // whole words, any case: " or " is four long
        {u"a and b AND c", u"AND", 7, u"b", 13},
        {u"color or", u"or", 1, u"color or", -1}, // no blank after the word
        {u"x  y", u"", 1, u"x", 4},        // an empty delimiter is two blanks
        {u"aXXb", u"X", 1, u"a", 3},       // one character: case-sensitive
        {u"axb", u"X", 1, u"axb", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.s) + " / " + StringToUtf8(c.delim) + " @" + std::to_string(c.pos));
        Integer pos = c.pos;
        EXPECT_EQ(strGetToken(c.s, c.delim, pos), c.token);
        EXPECT_EQ(pos, c.nextPos);
    }
}

std::vector<String> AllTokens(const String& s, const String& delim) {
    std::vector<String> tokens;
    Integer pos = 1;
    while (pos > 0) tokens.push_back(strGetToken(s, delim, pos));
    return tokens;
}

TEST_F(KxStrTest, GetTokenLoopsOverALine) {
    EXPECT_EQ(AllTokens(u"Field;###-####;T", u";"), (std::vector<String>{u"Field", u"###-####", u"T"}));
    // A trailing delimiter leaves Pos at Length + 1: the loop reads one more, empty token.
    EXPECT_EQ(AllTokens(u"a;b;", u";"), (std::vector<String>{u"a", u"b", u""}));
    EXPECT_EQ(AllTokens(u"x = 1 or y = 2 OR z", u"or"), (std::vector<String>{u"x = 1", u"y = 2", u"z"}));
    // Long lines are split in one pass.
    String line;
    for (int k = 0; k < 20000; ++k) line += u"ab;";
    // The line ends in a delimiter, so the 20000 tokens are followed by one empty token.
    EXPECT_EQ(AllTokens(line, u";").size(), 20001u);
}

TEST_F(KxStrTest, PiecesByIndex) {
    EXPECT_EQ(kxGetToken(u"a,b,c", u",", 0), u"a");
    EXPECT_EQ(kxGetToken(u"a,b,c", u",", 1), u"b");
    EXPECT_EQ(kxGetToken(u"a,b,c", u",", 2), u"c");
    // An index past the last piece, or a negative one, gives an empty string. The empty middle
    // piece of a,,c gives the same result, so the return value alone does not show whether the
    // piece exists.
    EXPECT_EQ(kxGetToken(u"a,b,c", u",", 3), u"");
    EXPECT_EQ(kxGetToken(u"a,b,c", u",", -1), u"");
    EXPECT_EQ(kxGetToken(u"a,,c", u",", 1), u"");
    EXPECT_EQ(kxGetToken(u"a::b::c", u"::", 2), u"c");
    EXPECT_EQ(kxGetToken(u"", u",", 0), u"");
    EXPECT_EQ(kxGetToken(u"abc", u"", 0), u"abc"); // an empty delimiter never splits
    EXPECT_EQ(kxGetToken(u"abc", u"", 1), u"");

    EXPECT_EQ(kxFindToken(u"a b c", u" ", u"b"), 1);
    EXPECT_EQ(kxFindToken(u"a b c", u" ", u"a"), 0);
    EXPECT_EQ(kxFindToken(u"a b c", u" ", u"B"), -1); // exact comparison
    EXPECT_EQ(kxFindToken(u"a b c", u" ", u"d"), -1);
    EXPECT_EQ(kxFindToken(u"a,,c", u",", u""), 1);
    // An empty text has no piece to find, not even an empty one, although strBreakApart turns the
    // same text into a single empty entry.
    EXPECT_EQ(kxFindToken(u"", u",", u""), -1);
}

TEST_F(KxStrTest, BreakApart) {
    TStringList list;
    list.Add(u"old");
    // The list is refilled, not appended to: the entry "old" is gone, and the text after the last
    // delimiter adds an empty fourth entry.
    strBreakApart(u"a;;b;", u";", &list);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetStrings(0), u"a");
    EXPECT_EQ(list.GetStrings(1), u"");
    EXPECT_EQ(list.GetStrings(2), u"b");
    EXPECT_EQ(list.GetStrings(3), u"");
    strBreakApart(u"", u";", &list);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetStrings(0), u"");
    strBreakApart(u"one<>two", u"<>", &list);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetStrings(1), u"two");
    // An empty delimiter leaves the text whole here, unlike in strGetToken, where it stands for
    // two blanks.
    strBreakApart(u"a;b", u"", &list);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetStrings(0), u"a;b");
    EXPECT_THROW(strBreakApart(u"a;b", u";", nullptr), EArgumentException);
}

TEST_F(KxStrTest, Words) {
    struct Case {
        const char16_t* s;
        Integer pos;
        TkxGetWordOptions options;
        const char16_t* delims;
        const char16_t* word;
        Integer nextPos;
    };
    const TkxGetWordOptions none;
    const TkxGetWordOptions quotes{kxgwQuotesAsWords, kxgwStripQuotes};
    // A word stops before a blank or a delimiter, and the next call returns that character as a
    // word of its own: ab(c gives ab, then (, then c, with positions 3, 4 and 5. Blanks end a word
    // even when no delimiters are passed, unless kxgwSpacesInWords is set. Stripping quotes
    // changes the returned text but not the position, which is 6 either way for "x y".
    const Case cases[] = {
        {u"ab(c", 1, none, u"(", u"ab", 3},
        {u"ab(c", 3, none, u"(", u"(", 4},
        {u"ab(c", 4, none, u"(", u"c", 5},
        {u"x(1)", 1, none, u"()", u"x", 2}, // a one-letter word keeps the delimiter after it
        {u"x(1)", 2, none, u"()", u"(", 3},
        {u"ab cd", 1, none, u"", u"ab", 3},
        {u"ab cd", 3, none, u"", u" ", 4},
        {u"ab cd", 3, {kxgwSkipLeadingBlanks}, u"", u"cd", 6},
        {u" \t x", 1, {kxgwSkipLeadingBlanks}, u"", u"x", 5},
        {u"   ", 1, {kxgwSkipLeadingBlanks}, u"", u"", 4},
        {u"ab cd,e", 1, {kxgwSpacesInWords}, u",", u"ab cd", 6},
        {u"\"x y\" z", 1, quotes, u"", u"x y", 6},
        {u"\"x y\" z", 1, {kxgwQuotesAsWords}, u"", u"\"x y\"", 6},
        {u"\"x y", 1, quotes, u"", u"x y", 5}, // unterminated: the rest
        {u"\"\"", 1, quotes, u"", u"", 3},
        {u"\"x y\" z", 1, none, u"", u"\"x", 3}, // quotes are plain characters without the option
        {u"abc", 0, none, u"", u"", 0},
        {u"abc", 4, none, u"", u"", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.s) + " @" + std::to_string(c.pos));
        Integer pos = c.pos;
        // A position outside the text comes back unchanged, such as 4 for abc. A loop that waits
        // for a value below 1, as AllTokens does, would not end with kxGetWord, so a caller has to
        // compare the position with the length.
        EXPECT_EQ(kxGetWord(c.s, pos, c.options, c.delims), c.word);
        EXPECT_EQ(pos, c.nextPos);
    }
}

TEST_F(KxStrTest, StripReplaceAndSearch) {
    String s = u" \t a b \t";
    strStripWhiteSpace(s);
    EXPECT_EQ(s, u"a b");
    EXPECT_EQ(strWhiteSpace(), u" \t");
    s = u"xxyabcyx";
    // The second argument is a set of characters, not a prefix: x, x and y are taken off the
    // front, and the first character outside the set stops the strip.
    strStripPreceding(s, u"xy");
    EXPECT_EQ(s, u"abcyx");
    strStripTrailing(s, u"xy");
    EXPECT_EQ(s, u"abc");
    s = u"xxx";
    strStripPreceding(s, u"x");
    EXPECT_EQ(s, u"");

    EXPECT_EQ(strRemoveChar(u"a-b-c", u'-'), u"abc");
    EXPECT_EQ(strReplaceChar(u"a-b-c", u'-', u'+'), u"a+b+c");
    EXPECT_EQ(strReplaceCharWithStr(u"a'b", u'\'', u"''"), u"a''b"); // the inserted text may hold C
    EXPECT_EQ(strReplace(u"aaa", u"aa", u"b"), u"ba");                 // non-overlapping, left to right
    EXPECT_EQ(strReplace(u"a.b.c", u".", u"::"), u"a::b::c");
    EXPECT_EQ(strReplace(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(strCount(u"a;b;c", u';'), 2);
    // The cut is at the first = sign, so a later one stays in the result. Without the sign,
    // strTrailing and strPreceding both give an empty string, not the whole text.
    EXPECT_EQ(strTrailing(u"key=val=x", u'='), u"val=x");
    EXPECT_EQ(strTrailing(u"key", u'='), u"");
    EXPECT_EQ(strPreceding(u"key=val", u'='), u"key");
    EXPECT_EQ(strPreceding(u"key", u'='), u"");
    EXPECT_TRUE(strCharMatch(u'b', u"abc"));
    EXPECT_FALSE(strCharMatch(u'B', u"abc"));

    EXPECT_TRUE(kxEqualStr(u"stra\u00dfe", u"STRASSE")); // full Unicode upper case
    EXPECT_TRUE(kxEqualStr(u"\u00e9t\u00e9", u"\u00c9T\u00c9"));
    EXPECT_FALSE(kxEqualStr(u"abc", u"abd"));

    // The file name is cut at its first period, which drops v1 along with the extension; a name
    // without a period gives an empty string.
    EXPECT_EQ(kxExtractFileNameOnly(u"C:\\dir\\report.v1.txt"), u"report");
    EXPECT_EQ(kxExtractFileNameOnly(u"/home/u/data.ini"), u"data");
    EXPECT_EQ(kxExtractFileNameOnly(u"README"), u"");
    EXPECT_EQ(kxExtractFileNameOnly(u"dir.d/README"), u""); // a period in the folder does not count
}

} // namespace
} // namespace velmora
