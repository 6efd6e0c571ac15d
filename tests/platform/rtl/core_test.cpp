/*
 * Checks the basics of the runtime library: sets, UTF-8 conversion, case mapping, comparison, the
 * clock and exceptions. The tests share no data of their own, and orderings are checked by sign
 * alone, since the size of a comparison's result carries no meaning.
 */
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

enum TDemo { dmA, dmB, dmC };

class CoreTest : public VelmoraTest {};

TEST_F(CoreTest, SetsCombineAndIterateInOrdinalOrder) {
    TSet<TDemo> s{dmC, dmA};
    EXPECT_TRUE(s.Contains(dmA));
    EXPECT_FALSE(s.Contains(dmB));
    // Ordinals are bit positions: dmA is bit 0 and dmC bit 2, so 1 + 4 = 5.
    EXPECT_EQ(s.Bits(), 0b101u);
    EXPECT_EQ((s - TSet<TDemo>{dmA}), TSet<TDemo>{dmC});
    EXPECT_TRUE((TSet<TDemo>{dmA}) <= s);
    std::vector<TDemo> seen(s.begin(), s.end());
    EXPECT_EQ(seen, (std::vector<TDemo>{dmA, dmC}));
}

TEST_F(CoreTest, Utf8RoundTripsAndReplacesMalformedBytes) {
    String s = u"Gr\u00FC\u00DFe \U0001F600";
    EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
    EXPECT_EQ(Utf8ToString("a\xC3"), u"a\uFFFD");     // truncated sequence
    EXPECT_EQ(Utf8ToString("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong
    // A surrogate without its partner has no UTF-8 form and becomes U+FFFD, whose bytes are EF BF
    // BD.
    EXPECT_EQ(StringToUtf8(String(1, Char(0xD800))), "\xEF\xBF\xBD");
}

TEST_F(CoreTest, PlainCaseFunctionsTouchOnlyAscii) {
    EXPECT_EQ(UpperCase(u"abc\u00E4"), u"ABC\u00E4");
    EXPECT_EQ(AnsiUpperCase(u"abc\u00E4"), u"ABC\u00C4");
    EXPECT_EQ(AnsiUpperCase(u"stra\u00DFe"), u"STRASSE");
    EXPECT_TRUE(SameText(u"Field", u"FIELD"));
    EXPECT_FALSE(SameText(u"\u00E4", u"\u00C4"));
    EXPECT_TRUE(AnsiSameText(u"\u00E4", u"\u00C4"));
}

TEST_F(CoreTest, LocaleCollationOrdersLettersNotCodeUnits) {
    EXPECT_LT(AnsiCompareText(u"apple", u"Banana"), 0);
    EXPECT_GT(CompareStr(u"apple", u"Banana"), 0);
    EXPECT_LT(AnsiCompareStr(u"a", u"A"), 0); // lower case first
    // The accent weighs less than the letters after it, so b against c decides.
    EXPECT_LT(AnsiCompareText(u"\u00E4b", u"ac"), 0);
    EXPECT_EQ(AnsiCompareText(u"ABC", u"abc"), 0);
}

TEST_F(CoreTest, VirtualClockAdvancesOnlyWhenTold) {
    UInt64 t0 = GetTickCount64();
    EXPECT_EQ(GetTickCount64(), t0);
    Clock::Advance(1500);
    EXPECT_EQ(GetTickCount64(), t0 + 1500);
    // Values count days: the clock is expected to start at 10:00 on day 46377, and 1500 ms add 1.5
    // / 86400.
    EXPECT_NEAR(Clock::NowValue() - (46377.0 + 10.0 / 24.0), 1.5 / 86400.0, 1e-9);
}

TEST_F(CoreTest, AbortRaisesSilentException) {
    EXPECT_THROW(Abort(), EAbort);
    try {
        Abort();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Operation aborted");
    }
}

TEST_F(CoreTest, AssertRaisesWithTheCallersFileAndLine) {
    EXPECT_NO_THROW(Assert(true, u"never seen"));
    // The Assert call must stay exactly two lines below this one, or the expected number is wrong.
    const int line = __LINE__ + 2;
    try {
        Assert(1 + 1 == 3, u"DrawScaled: no canvas");
        FAIL() << "Assert(false) returned";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), u"DrawScaled: no canvas (core_test.cpp, line " + Utf8ToString(std::to_string(line)) + u")");
    }
    // Without a text the message still says what failed.
    try {
        Assert(false);
    } catch (const Exception& e) {
        // A backward search from 0 can match only at the start, so this tests the prefix and
        // leaves the line number open.
        EXPECT_EQ(e.Message().rfind(u"Assertion failed (core_test.cpp, line ", 0), 0u);
    }
}

} // namespace
} // namespace velmora
