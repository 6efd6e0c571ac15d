/*
 * Checks the string helpers: searching, copying, trimming, replacing, quoting, prefixes and line
 * breaks. Most tests run a table of small inputs through one function and compare the text or
 * position that comes back. Positions count UTF-16 code units from one, and 0 means not found.
 * Arguments out of range are ordinary input here: they are clamped, ignored or answered with an
 * empty result, and the functions differ in which of these they do.
 */
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class StrUtilsTest : public VelmoraTest {};

TEST_F(StrUtilsTest, PosFindsOneBasedPositions) {
    struct Case {
        const char16_t* sub;
        const char16_t* s;
        Integer offset;
        Integer expected;
    };
    // The offset says where the search starts, but the result still counts from the start of the
    // text: from 3 the b is found at 4. Offsets below 1 find nothing instead of being raised to 1,
    // and an empty search text isn't found either.
    const Case cases[] = {
        {u"b", u"abcb", 1, 2},  {u"b", u"abcb", 3, 4}, {u"b", u"abcb", 5, 0},  {u"b", u"abcb", 0, 0},
        {u"b", u"abcb", -3, 0}, {u"", u"abc", 1, 0},   {u"cb", u"abcb", 1, 3}, {u"abcd", u"abc", 1, 0},
        {u"x", u"", 1, 0},      {u"B", u"abcb", 1, 0}, // ordinal: case matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.sub) + " in " + StringToUtf8(c.s));
        EXPECT_EQ(PosEx(c.sub, c.s, c.offset), c.expected);
        // Pos and AnsiPos take no offset, so only rows that start at 1 apply to them.
        if (c.offset == 1) {
            EXPECT_EQ(Pos(c.sub, c.s), c.expected);
            EXPECT_EQ(AnsiPos(c.sub, c.s), c.expected);
        }
    }
}

TEST_F(StrUtilsTest, CopyDeleteInsertClampLikeThePlatform) {
    struct CopyCase {
        Integer index, count;
        const char16_t* expected;
    };
    // An index below 1 counts as 1 and the count stays whole: -2 with 3 gives "abc", not a shorter
    // piece. A count past the end is cut there, and a negative one gives nothing.
    const CopyCase copies[] = {
        {1, 3, u"abc"}, {0, 3, u"abc"}, {-2, 3, u"abc"}, {5, 10, u"ef"},       {6, 1, u"f"},
        {7, 1, u""},    {2, -1, u""},   {2, 0, u""},     {1, 1000, u"abcdef"}, {100, 1, u""},
    };
    for (const CopyCase& c : copies)
        EXPECT_EQ(Copy(u"abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    EXPECT_EQ(Copy(u"abcdef", 3), u"cdef");
    // Index plus count doesn't fit in a 32-bit Integer, so this guards against a sum that wraps
    // around.
    EXPECT_EQ(Copy(u"abcdef", 0x7FFFFFFF, 0x7FFFFFFF), u"");

    struct DeleteCase {
        Integer index, count;
        const char16_t* expected;
    };
    // Unlike Copy, Delete does nothing for index 0. A count past the end removes the rest of the
    // text.
    const DeleteCase deletes[] = {
        {2, 2, u"adef"},   {0, 2, u"abcdef"},  {5, 10, u"abcd"},
        {7, 1, u"abcdef"}, {2, -1, u"abcdef"}, {1, 6, u""},
    };
    for (const DeleteCase& c : deletes) {
        String s = u"abcdef";
        Delete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
    }

    struct InsertCase {
        Integer index;
        const char16_t* expected;
    };
    // Insert clamps at both ends: 0 puts the text in front and 10 appends it.
    const InsertCase inserts[] = {{0, u"XYabc"}, {1, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {10, u"abcXY"}};
    for (const InsertCase& c : inserts) {
        String s = u"abc";
        Insert(u"XY", s, c.index);
        EXPECT_EQ(s, c.expected) << c.index;
    }
    EXPECT_EQ(Length(u"a\U0001F600"), 3); // UTF-16 code units
}

TEST_F(StrUtilsTest, TrimRemovesBlanksAndControlCharacters) {
    // The zero character is added separately because a literal passed as a pointer would end at
    // it. Trimming must go past it to reach the blank and control character on either side.
    const String s = String(u"\t \r\n ab c") + Char(0) + u" \x01";
    EXPECT_EQ(Trim(s), u"ab c");
    EXPECT_EQ(TrimLeft(s), String(u"ab c") + Char(0) + u" \x01");
    EXPECT_EQ(TrimRight(s), u"\t \r\n ab c");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(Trim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0"); // only characters up to the space
    EXPECT_EQ(StringOfChar(u'-', 3), u"---");
    EXPECT_EQ(StringOfChar(u'-', -1), u"");
}

TEST_F(StrUtilsTest, StringReplaceHonoursItsFlags) {
    struct Case {
        const char16_t* s;
        const char16_t* from;
        const char16_t* to;
        TReplaceFlags flags;
        const char16_t* expected;
    };
    // In "aaa" the first two letters become one a and the search goes on after them, so the third
    // is copied and "aa" results. An empty search text changes nothing, and ignoring case without
    // rfReplaceAll still replaces just the first match.
    const Case cases[] = {
        {u"aAbAa", u"a", u"x", {}, u"xAbAa"},
        {u"aAbAa", u"a", u"x", {rfReplaceAll}, u"xAbAx"},
        {u"aAbAa", u"a", u"x", {rfReplaceAll, rfIgnoreCase}, u"xxbxx"},
        {u"aAbAa", u"A", u"x", {rfIgnoreCase}, u"xAbAa"},
        {u"aaa", u"aa", u"a", {rfReplaceAll}, u"aa"}, // replaced text is not scanned again
        {u"aaa", u"a", u"aa", {rfReplaceAll}, u"aaaaaa"},
        {u"aaa", u"", u"x", {rfReplaceAll}, u"aaa"},
        {u"abc", u"abcd", u"x", {rfReplaceAll}, u"abc"},
        {u"a-b-c", u"-", u"", {rfReplaceAll}, u"abc"},
        {u"Gr\u00FC\u00DFE GR\u00DC\u00DFe", u"gr\u00FC\u00DFe", u"X", {rfReplaceAll, rfIgnoreCase}, u"X X"},
        {u"\u0394\u03B4", u"\u03B4", u"d", {rfReplaceAll, rfIgnoreCase}, u"dd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.s) + " / " + StringToUtf8(c.from));
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected);
    }
}

TEST_F(StrUtilsTest, QuotingRoundTripsAndDequotingKeepsUnquotedText) {
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(QuotedStr(u""), u"''");
    EXPECT_EQ(AnsiQuotedStr(u"say \"hi\"", u'"'), u"\"say \"\"hi\"\"\"");
    for (const char16_t* s : {u"", u"plain", u"'", u"''", u"a'b''c'"})
        EXPECT_EQ(AnsiDequotedStr(QuotedStr(s), u'\''), s) << StringToUtf8(s);

    struct Case {
        const char16_t* s;
        const char16_t* expected;
    };
    // Only text that begins with the quote character is unquoted, so "a'b'" comes back whole.
    const Case cases[] = {
        {u"'abc'", u"abc"},   {u"abc", u"abc"}, {u"'ab''c'", u"ab'c"}, {u"''", u""},
        {u"'ab'cd", u"ab"},   // text after the closing quote is dropped
        {u"'abc", u"'abc"},   // unterminated: unchanged
        {u"'ab''", u"'ab''"}, // a doubled quote does not close
        {u"'", u"'"},         {u"", u""},       {u"a'b'", u"a'b'"},    {u"\"x\"", u"\"x\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.s, u'\''), c.expected) << StringToUtf8(c.s);
    EXPECT_EQ(AnsiDequotedStr(u"\"a\"\"b\"", u'"'), u"a\"b");

    // The index must stand on the opening quote, here the third character. The quoted part runs to
    // 8, so the index moves on to 9, just after the closing quote. Starting at 1, on the x, gives
    // empty text and leaves the index alone.
    Integer index = 3;
    EXPECT_EQ(AnsiExtractQuotedStr(u"x='a''b' rest", index, u'\''), u"a'b");
    EXPECT_EQ(index, 9);
    index = 1;
    EXPECT_EQ(AnsiExtractQuotedStr(u"x='a'", index, u'\''), u"");
    EXPECT_EQ(index, 1);
}

TEST_F(StrUtilsTest, DelimitersAndAffixes) {
    // The first argument is a set of single characters, not a text to find. The last dot, at 9,
    // comes after the last backslash, at 7.
    EXPECT_EQ(LastDelimiter(u".\\", u"c:\\a.b\\c.txt"), 9);
    EXPECT_EQ(LastDelimiter(u"/", u"c:\\a.txt"), 0);
    EXPECT_EQ(LastDelimiter(u"", u"abc"), 0);
    EXPECT_TRUE(IsDelimiter(u".,", u"a.b", 2));
    EXPECT_FALSE(IsDelimiter(u".,", u"a.b", 1));
    // Positions 0 and 4 lie outside the three characters and answer false.
    EXPECT_FALSE(IsDelimiter(u".,", u"a.b", 0));
    EXPECT_FALSE(IsDelimiter(u".,", u"a.b", 4));

    // The functions ending in Text ignore case, also beyond ASCII; those ending in Str compare
    // exactly.
    EXPECT_TRUE(StartsText(u"HELLO", u"hello world"));
    EXPECT_TRUE(StartsText(u"", u"x"));
    EXPECT_FALSE(StartsText(u"hello world!", u"hello world"));
    EXPECT_TRUE(EndsText(u"WORLD", u"hello world"));
    EXPECT_FALSE(EndsText(u"x", u""));
    EXPECT_TRUE(ContainsText(u"Stra\u00C4e", u"\u00E4"));
    EXPECT_FALSE(ContainsText(u"abc", u"abd"));
    EXPECT_TRUE(StartsStr(u"he", u"hello"));
    EXPECT_FALSE(StartsStr(u"He", u"hello"));
    EXPECT_TRUE(EndsStr(u"lo", u"hello"));
    EXPECT_FALSE(EndsStr(u"LO", u"hello"));
    EXPECT_TRUE(ContainsStr(u"hello", u"ell"));
    EXPECT_FALSE(ContainsStr(u"hello", u"ELL"));
}

TEST_F(StrUtilsTest, AdjustLineBreaksNormalisesEveryKindOfBreak) {
    // A line feed followed by a carriage return counts as one break, like the usual pair, so d and
    // e end up one line apart. Two equal characters in a row are two breaks.
    EXPECT_EQ(AdjustLineBreaks(u"a\nb\rc\r\nd\n\re"), u"a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(AdjustLineBreaks(u"a\r\n\r\nb", tlbsLF), u"a\n\nb");
    EXPECT_EQ(AdjustLineBreaks(u"\n\n"), u"\r\n\r\n");
    EXPECT_EQ(AdjustLineBreaks(u"none"), u"none");
}

} // namespace
} // namespace velmora
