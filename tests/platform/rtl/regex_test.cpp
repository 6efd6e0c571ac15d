/*
 * Checks the regular expression wrapper: searching, match positions, groups, replacement and the
 * errors raised for bad patterns. Tables of pattern, input and expected result drive the matching
 * and replacement tests, and single cases cover positions, lifetimes and failures. Positions count
 * UTF-16 code units from one, so a character outside the basic plane moves what follows it by two.
 * A failed search gives an empty match, while a bad pattern, an unset expression or an unknown
 * group raises ERegularExpressionError.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/regex.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class RegexTest : public VelmoraTest {};

TEST_F(RegexTest, IsMatchSearchesAnywhereUnlessAnchored) {
    struct Case {
        const char16_t* pattern;
        const char16_t* input;
        TRegExOptions options;
        bool expected;
    };
    const Case cases[] = {
        {u"\\d{3}", u"abc123", {}, true},
        {u"\\d{3}", u"ab12", {}, false},
        {u"^\\d{3}$", u"a123", {}, false},
        {u"^\\d{3}$", u"123", {}, true},
        {u"abc", u"xABCx", {}, false},
        {u"abc", u"xABCx", {roIgnoreCase}, true},
        {u"\u00E4", u"\u00C4", {roIgnoreCase}, true}, // Unicode case folding
        {u"^\\w+$", u"caf\u00E9", {}, true},          // \w is Unicode-aware
        {u"^\\d$", u"\u0663", {}, true},              // any decimal digit
        {u"^b", u"a\nb", {}, false},
        {u"^b", u"a\nb", {roMultiLine}, true},
        {u"^b$", u"a\r\nb\r\nc", {roMultiLine}, true}, // CR LF ends a line too
        {u"a.b", u"a\nb", {}, false},
        {u"a.b", u"a\nb", {roSingleLine}, true},
        {u"a b # a comment", u"xaby", {roIgnorePatternSpace}, true},
        {u"x*", u"abc", {}, true},
        {u"x*", u"abc", {roNotEmpty}, false},
        {u"^.$", u"\U0001F600", {}, true}, // a surrogate pair is one character
    };
    // Each row goes through the object and the static form, which must agree. The object is built
    // from the pattern, but the static call takes the input first; both are plain text pointers,
    // so a swap would still compile.
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.pattern) + " on " + StringToUtf8(c.input));
        EXPECT_EQ(TRegEx(c.pattern, c.options).IsMatch(c.input), c.expected);
        EXPECT_EQ(TRegEx::IsMatch(c.input, c.pattern, c.options), c.expected);
    }
    // The second argument is the one-based place to start from. The b of "abc" stands at 2, so a
    // search from 3 misses it, and a start beyond the end answers false instead of raising.
    TRegEx re(u"b");
    EXPECT_TRUE(re.IsMatch(u"abc", 2));
    EXPECT_FALSE(re.IsMatch(u"abc", 3));
    EXPECT_FALSE(re.IsMatch(u"abc", 10));
}

TEST_F(RegexTest, MatchReportsOneBasedPositionsAndGroups) {
    // In the input the surrogate pair takes places 1 and 2 and the blank 3, so "12" starts at 4,
    // the dash is at 6 and "kg" starts at 7. The count of four is the whole match plus three
    // groups, although the last one matches nothing.
    TRegEx re(u"(\\d+)-(?<unit>[a-z]+)?(x)?");
    TMatch m = re.Match(u"\U0001F600 12-kg");
    ASSERT_TRUE(m.GetSuccess());
    EXPECT_EQ(m.GetIndex(), 4); // after the surrogate pair and the blank
    EXPECT_EQ(m.GetLength(), 5);
    EXPECT_EQ(m.GetValue(), u"12-kg");
    TGroupCollection g = m.GetGroups();
    ASSERT_EQ(g.GetCount(), 4);
    EXPECT_EQ(g[0].GetValue(), u"12-kg");
    EXPECT_EQ(g[1].GetValue(), u"12");
    EXPECT_EQ(g[1].GetIndex(), 4);
    EXPECT_EQ(g[u"unit"].GetValue(), u"kg");
    EXPECT_EQ(g[u"unit"].GetIndex(), 7);
    EXPECT_FALSE(g[3].GetSuccess()); // took no part
    EXPECT_EQ(g[3].GetValue(), u"");
    EXPECT_EQ(g[3].GetIndex(), 0);
    // Only 0 to 3 are valid here. An unknown number or name raises, unlike group 3, which exists
    // in the pattern and answers with empty text and index 0.
    EXPECT_THROW(g[4], ERegularExpressionError);
    EXPECT_THROW(g[-1], ERegularExpressionError);
    EXPECT_THROW(g[u"none"], ERegularExpressionError);

    // A failed match has no groups at all, not even group 0, and asking it for the next match
    // gives another failure rather than an exception.
    TMatch none = re.Match(u"no digits");
    EXPECT_FALSE(none.GetSuccess());
    EXPECT_EQ(none.GetIndex(), 0);
    EXPECT_EQ(none.GetValue(), u"");
    EXPECT_EQ(none.GetGroups().GetCount(), 0);
    EXPECT_FALSE(none.NextMatch().GetSuccess());
    EXPECT_FALSE(TMatch().GetSuccess());

    // With explicit capture the plain parentheses only group, which leaves the whole match and n.
    EXPECT_EQ(TRegEx(u"(a)(?<n>b)", {roExplicitCapture}).Match(u"ab").GetGroups().GetCount(), 2);
    EXPECT_EQ(TRegEx::Match(u"xyz", u"y").GetIndex(), 2);
}

TEST_F(RegexTest, SuccessiveMatchesCoverTheInputOnce) {
    TRegEx digits(u"\\d+");
    TMatchCollection all = digits.Matches(u"a1b22c333");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].GetValue(), u"1");
    EXPECT_EQ(all[1].GetIndex(), 4);
    EXPECT_EQ(all[2].GetValue(), u"333");
    EXPECT_EQ(digits.Match(u"a1b22").NextMatch().GetValue(), u"22");

    // Empty matches advance by one character, also over a surrogate pair.
    TMatchCollection empty = TRegEx(u"x*").Matches(u"a\U0001F600");
    // The empty matches lie before the a at 1, before the pair at 2 and at the end of the text at
    // 4. An index of 3 would mean a stop inside the pair.
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[1].GetIndex(), 2);
    EXPECT_EQ(empty[2].GetIndex(), 4);
}

TEST_F(RegexTest, ReplaceExpandsGroupReferences) {
    struct Case {
        const char16_t* pattern;
        const char16_t* input;
        const char16_t* replacement;
        const char16_t* expected;
    };
    // In "$11$10$1" two digits are read as one group number, giving k, j and a; the braces in
    // "${1}1" end the number so that a literal 1 can follow. For "a*" on "baaac" the run of a's is
    // one match and the empty place before c another, hence the two dashes between b and c. An
    // unclosed "${" is copied as it stands.
    const Case cases[] = {
        {u"(\\w+)@(\\w+)", u"joe@home, ann@work", u"$2:$1", u"home:joe, work:ann"},
        {u"(\\w+)@(\\w+)", u"joe@home", u"\\2/\\1", u"home/joe"},
        {u"(?<user>\\w+)@\\w+", u"joe@home", u"<${user}>", u"<joe>"},
        {u"(\\w+)@\\w+", u"joe@home", u"${1}1", u"joe1"},
        {u"o", u"foo", u"[$&]", u"f[o][o]"},
        {u"o", u"foo", u"$$\\\\", u"f$\\$\\"},
        {u"(a)|(b)", u"ab", u"[$2]", u"[][b]"}, // a group that took no part is empty
        {u"a*", u"baaac", u"-", u"-b--c-"},
        {u"x", u"abc", u"y", u"abc"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"abcdefghijk", u"$11$10$1", u"kja"},
        {u"(a)", u"a", u"$2 $9", u" "}, // missing groups are empty
        {u"a", u"aaa", u"${", u"${${${"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.pattern) + " -> " + StringToUtf8(c.replacement));
        EXPECT_EQ(TRegEx(c.pattern).Replace(c.input, c.replacement), c.expected);
    }
    EXPECT_EQ(TRegEx::Replace(u"a.b.c", u"\\.", u"/"), u"a/b/c");
    // The replacement may also be a function, called with each match; its result goes in as
    // returned.
    EXPECT_EQ(TRegEx(u"\\d+").Replace(u"a1b22", [](const TMatch& m) { return u"<" + m.GetValue() + u">"; }),
              u"a<1>b<22>");
}

TEST_F(RegexTest, MalformedPatternsRaiseWithTheEngineMessageAndOffset) {
    try {
        // The offset counts from zero: the pattern has four characters, and the parenthesis is
        // found missing at its end.
        TRegEx bad(u"ab(c");
        FAIL() << "no exception";
    } catch (const ERegularExpressionError& e) {
        EXPECT_EQ(e.Message(), u"Error in regular expression at offset 4: missing closing parenthesis");
    }
    // In turn: an open character class, a repeat with nothing before it, a range whose minimum
    // exceeds its maximum, a group name used twice and a lone backslash at the end.
    for (const char16_t* p : {u"[a-", u"*a", u"a{2,1}", u"(?<n>a)(?<n>b)", u"\\"}) {
        SCOPED_TRACE(StringToUtf8(p));
        EXPECT_THROW(TRegEx{p}, ERegularExpressionError);
        EXPECT_THROW(TRegEx::IsMatch(u"a", p), ERegularExpressionError);
    }
    EXPECT_THROW(TRegEx(String(1, Char(0xDC00))), ERegularExpressionError); // not UTF-16
    try {
        TRegEx empty(u"");
        FAIL() << "no exception";
    } catch (const ERegularExpressionError& e) {
        EXPECT_EQ(e.Message(), u"A regular expression specified in RegEx is required");
    }
    // An expression without a pattern can be declared, as the copy test below needs, but using it
    // raises.
    TRegEx unset;
    EXPECT_THROW(unset.IsMatch(u"a"), ERegularExpressionError);
}

TEST_F(RegexTest, MalformedUtf16InputIsSearchedSafely) {
    // Five code units: a, a lone high surrogate, b, c and a lone low surrogate. A dot matches
    // either lone surrogate, so the last match is at 5, and Replace must hand both back unchanged.
    const String input = String(u"a") + Char(0xD800) + u"bc" + Char(0xDC00);
    TRegEx re(u"b.");
    EXPECT_TRUE(re.IsMatch(input));
    TMatch m = TRegEx(u"a.").Match(input);
    ASSERT_TRUE(m.GetSuccess());
    EXPECT_EQ(m.GetValue(), input.substr(0, 2)); // the caller's text, lone surrogate and all
    EXPECT_EQ(TRegEx(u".$").Match(input).GetIndex(), 5);
    EXPECT_EQ(TRegEx(u"c").Replace(input, u"C"), String(u"a") + Char(0xD800) + u"bC" + Char(0xDC00));
}

TEST_F(RegexTest, CopiesShareTheCompiledExpression) {
    // Declared outside the block so that it outlives the expression it is copied from.
    TRegEx copy;
    {
        TRegEx original(u"^[A-Z]{2}\\d{2}$", {roIgnoreCase});
        copy = original;
    }
    EXPECT_TRUE(copy.IsMatch(u"ab12"));
    TMatch m = TRegEx(u"(\\d)").Match(u"x7");
    // A match keeps what it needs after the expression and the input are gone.
    EXPECT_EQ(m.GetGroups()[1].GetValue(), u"7");
}

} // namespace
} // namespace velmora
