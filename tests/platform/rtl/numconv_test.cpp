/*
 * Pins down how integers, floating-point numbers, currency amounts and Booleans are turned into
 * text and read back. Most tests walk a table of inputs and expected outcomes, with a trace that
 * names the failing row. The reading functions come in families that must agree: the Try form
 * returns false on bad text, the plain form raises EConvertError, and the Def form returns the
 * caller's default. Calls without a settings argument use the global FormatSettings, which the
 * expected texts take to be US English except where a test replaces it.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <cmath>
#include <limits>

namespace velmora {
namespace {

using test::VelmoraTest;

class NumConvTest : public VelmoraTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------- integers

TEST_F(NumConvTest, IntegerTextReadsDecimalAndHexWithinRange) {
    struct Case {
        const char16_t* text;
        bool ok;
        // Compared only in rows where ok is true; the 0 in the other rows is a filler.
        Integer value;
    };
    // Leading spaces are skipped, then come an optional sign, an optional $, 0x or X prefix, and
    // at least one digit. Decimal text must fit the signed range. Hexadecimal text may fill all 32
    // bits, so $FFFFFFFF reads as -1, while $100000000 needs a 33rd bit and fails. A sign before
    // the prefix negates the value: -$10 is -16.
    const Case cases[] = {
        {u"0", true, 0},
        {u" 12", true, 12},
        {u"+5", true, 5},
        {u"-17", true, -17},
        {u"$FF", true, 255},
        {u"0x1f", true, 31},
        {u"X1F", true, 31},
        {u"-$10", true, -16},
        {u"$FFFFFFFF", true, -1}, // hexadecimal is a bit pattern
        {u"$80000000", true, std::numeric_limits<Integer>::min()},
        {u"2147483647", true, 2147483647},
        {u"-2147483648", true, std::numeric_limits<Integer>::min()},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"$100000000", false, 0},
        {u"12 ", false, 0}, // nothing may follow the digits
        {u"", false, 0},
        {u"  ", false, 0},
        {u"-", false, 0},
        {u"$", false, 0},
        {u"0x", false, 0},
        {u"- 5", false, 0},
        {u"1.0", false, 0},
        {u"1e3", false, 0},
        {u"12a", false, 0},
        {u"$FG", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        // 77 is not the value of any row, so a match below proves that the call stored its result.
        Integer v = 77;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            // -99 is the value of no row either, so getting it back shows that the default was
            // used.
            EXPECT_EQ(StrToIntDef(c.text, -99), -99);
        }
    }
}

TEST_F(NumConvTest, Int64TextCoversTheWholeRange) {
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    // 2^32 would come out as 0 if the value passed through 32 bits on the way.
    EXPECT_EQ(StrToInt64(u"4294967296"), Int64(4294967296));
    Int64 v = 0;
    // The first text is 2^63, one above the largest Int64. The second has 17 hexadecimal digits,
    // one more than 64 bits can hold.
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
    EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", v));
    EXPECT_EQ(StrToInt64Def(u"x", 5), 5);
}

TEST_F(NumConvTest, BadIntegerTextRaisesWithThePlatformMessage) {
    try {
        StrToInt(u"12abc");
        // Reached only if the call returned normally. It ends the test as failed and is no
        // exception itself, so the handler below does not run for it.
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'12abc' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt64(u""), EConvertError);
}

TEST_F(NumConvTest, IntegersToText) {
    EXPECT_EQ(IntToStr(Integer(0)), u"0");
    // The lowest values have no positive counterpart in their own type, so negating them before
    // writing the digits would overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<Integer>::min()), u"-2147483648");
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
    // The second argument is a minimum width: 255 is padded to 00FF, but longer values are not
    // cut. Negative numbers show every bit of their type, 8 digits for Integer and 16 for Int64.
    EXPECT_EQ(IntToHex(255, 1), u"FF");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(-1, 4), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-2), 4), u"FFFFFFFFFFFFFFFE");
    EXPECT_EQ(IntToHex(Int64(0xABCDEF), 8), u"00ABCDEF");
}

// ---------------------------------------------------------------- FloatToStr / FloatToStrF

TEST_F(NumConvTest, FloatToStrShowsFifteenDigitsAndSwitchesToExponents) {
    struct Case {
        double value;
        const char16_t* text;
    };
    // The number is first rounded to 15 significant digits, which turns 0.30000000000000004 into
    // 0.3, and trailing zeros are dropped. Only then is the notation chosen: up to 15 integer
    // digits are written out, so 1e14 is plain and 1e15 gets an exponent. On the small side 0.0001
    // is still plain and 0.00001 becomes 1E-5. Negative zero loses its sign.
    const Case cases[] = {
        {0, u"0"},
        {-0.0, u"0"},
        {100, u"100"},
        {-2.5, u"-2.5"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {1e14, u"100000000000000"},
        {1e15, u"1E15"},
        {123456789012345678.0, u"1.23456789012346E17"},
        {999999999999999.9, u"1E15"}, // rounding carries into a new digit
        {0.0001, u"0.0001"},
        {0.00001, u"1E-5"},
        {1.5e-5, u"1.5E-5"},
        {-1.5e300, u"-1.5E300"},
        {2.2250738585072014e-308, u"2.2250738585072E-308"},
        {kNaN, u"NAN"},
        {kInf, u"INF"},
        {-kInf, u"-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
    EXPECT_EQ(FloatToStr(-1234.5, TFormatSettings::German()), u"-1234,5");
}

TEST_F(NumConvTest, FloatToStrFFormats) {
    struct Case {
        double value;
        TFloatFormat format;
        // Precision is the number of significant digits. The meaning of digits depends on the
        // format: decimals for ffFixed, ffNumber and ffCurrency, the least number of exponent
        // digits for ffGeneral and ffExponent.
        Integer precision, digits;
        const char16_t* us;
        const char16_t* german;
    };
    // Rounding to precision comes before rounding to digits: 1234.5678 at precision 5 becomes
    // 1234.6 and is then padded to 1234.600. ffGeneral turns to an exponent when the integer part
    // needs more digits than precision allows, as 1234.5 does at 3. ffFixed does the same for 1e20
    // at 15. Halves go away from zero, and a result that rounds to zero carries no minus sign and
    // no brackets.
    const Case cases[] = {
        {1234.5, ffGeneral, 15, 0, u"1234.5", u"1234,5"},
        {1234.5, ffGeneral, 3, 0, u"1.23E3", u"1,23E3"},
        {1e-10, ffGeneral, 15, 3, u"1E-010", u"1E-010"},
        {0.000012345, ffGeneral, 4, 0, u"1.235E-5", u"1,235E-5"},
        {1234.5, ffExponent, 5, 2, u"1.2345E+03", u"1,2345E+03"},
        {1234.5, ffExponent, 3, 0, u"1.23E+3", u"1,23E+3"},
        {12, ffExponent, 15, 0, u"1.20000000000000E+1", u"1,20000000000000E+1"},
        {0, ffExponent, 4, 2, u"0.000E+00", u"0,000E+00"},
        {-0.00123, ffExponent, 2, 1, u"-1.2E-3", u"-1,2E-3"},
        {1234.5, ffFixed, 15, 2, u"1234.50", u"1234,50"},
        {1234.5678, ffFixed, 5, 3, u"1234.600", u"1234,600"}, // precision first
        {2.5, ffFixed, 15, 0, u"3", u"3"},
        {-0.001, ffFixed, 15, 2, u"0.00", u"0,00"},
        {0.5, ffFixed, 15, 0, u"1", u"1"},
        {1e20, ffFixed, 15, 2, u"1E20", u"1E20"},
        {1234567.891, ffNumber, 15, 2, u"1,234,567.89", u"1.234.567,89"},
        {-999.999, ffNumber, 15, 2, u"-1,000.00", u"-1.000,00"},
        {123, ffNumber, 15, 0, u"123", u"123"},
        {1234.5, ffCurrency, 15, 2, u"$1,234.50", u"1.234,50 \u20AC"},
        {-1234.5, ffCurrency, 15, 2, u"($1,234.50)", u"-1.234,50 \u20AC"},
        {-0.001, ffCurrency, 15, 2, u"$0.00", u"0,00 \u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " format " << c.format << " " << c.precision << "," << c.digits);
        // Passes no settings, so the us column also checks that the global ones are used by
        // default.
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.us);
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, TFormatSettings::German()), c.german);
    }
}

TEST_F(NumConvTest, CurrencyFormatsFollowTheSettings) {
    // A local copy, so the changes below leave the global settings alone.
    TFormatSettings fs = TFormatSettings::EnglishUS();
    fs.CurrencyString = u"EUR";
    // The position in the array is the CurrencyFormat value: 0 puts the symbol in front, 1 behind,
    // and 2 and 3 do the same with a space between.
    const char16_t* positive[] = {u"EUR5.00", u"5.00EUR", u"EUR 5.00", u"5.00 EUR"};
    for (Byte f = 0; f < 4; ++f) {
        fs.CurrencyFormat = f;
        EXPECT_EQ(FloatToStrF(5, ffCurrency, 15, 2, fs), positive[f]);
    }
    // Indexed by NegCurrFormat. Values 0, 4, 14 and 15 use brackets in place of a minus; the
    // others vary where the minus stands relative to number and symbol, and whether a space parts
    // them. For example 8 gives "-5.00 EUR" and 12 gives "EUR -5.00".
    const char16_t* negative[] = {u"(EUR5.00)", u"-EUR5.00",  u"EUR-5.00",   u"EUR5.00-",
                                  u"(5.00EUR)", u"-5.00EUR",  u"5.00-EUR",   u"5.00EUR-",
                                  u"-5.00 EUR", u"-EUR 5.00", u"5.00 EUR-",  u"EUR 5.00-",
                                  u"EUR -5.00", u"5.00- EUR", u"(EUR 5.00)", u"(5.00 EUR)"};
    for (Byte f = 0; f < 16; ++f) {
        fs.NegCurrFormat = f;
        EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2, fs), negative[f]) << int(f);
    }
}

TEST_F(NumConvTest, GlobalSettingsApplyWithoutAnExplicitArgument) {
    // Changes the global settings, so the calls below need no argument to write and read a decimal
    // comma.
    FormatSettings = TFormatSettings::German();
    EXPECT_EQ(FloatToStr(0.5), u"0,5");
    // The format string keeps '.' for the decimal point and ',' for grouping whatever the settings
    // are; only the output is translated.
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234.5), u"1.234,50");
    EXPECT_DOUBLE_EQ(StrToFloat(u"2,25"), 2.25);
    // A scaled currency counts ten-thousandths, so 12345 stands for 1.2345.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(12345)), u"1,2345");
}

// ---------------------------------------------------------------- FormatFloat

struct FormatCase {
    const char16_t* format;
    double value;
    const char16_t* expected;
};

// Takes a half-open range of cases, with end one past the last. The settings are passed on
// explicitly, so the result does not depend on the global ones.
void CheckFormats(const FormatCase* begin, const FormatCase* end, const TFormatSettings& fs) {
    for (const FormatCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << StringToUtf8(c->format) << " with " << c->value);
        EXPECT_EQ(FormatFloat(c->format, c->value, fs), c->expected);
    }
}

TEST_F(NumConvTest, FormatFloatPlaceholdersAndRounding) {
    // A 0 shows a digit even if the number has none there, while a # shows only digits that exist,
    // so "#" turns 0 into empty text. Digits are dealt out from the decimal point leftwards and
    // the first placeholder takes the surplus: "0-0" gives 3 to the last place and 12 to the
    // first. A comma anywhere among the integer places turns on grouping for all of them. The
    // percent sign is plain text and does not multiply by 100.
    const FormatCase cases[] = {
        {u"0", 0.5, u"1"}, // half away from zero, not to even
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"0.00", 1.005, u"1.01"}, // rounds the digits as written, not the binary neighbour
        {u"#0.##%", 12.345, u"12.35%"},
        {u"##0.0", 0.05, u"0.1"},
        {u"0.0", 0.95, u"1.0"},
        {u"0.00", 123456789012345.678, u"123456789012346.00"}, // 15 significant digits
        {u"0000", 12, u"0012"},
        {u"#", 0, u""},
        {u"#.##", 0, u""},
        {u"#.##", 1, u"1"},
        {u"0.##", 1.5, u"1.5"},
        {u"0.#0", 1.5, u"1.50"}, // a trailing 0 keeps the decimals before it
        {u".00", 0.5, u".50"},
        {u"#.00", 1.5, u"1.50"},
        {u"0.", 1, u"1"},
        {u"0.0.0", 1.25, u"1.25"}, // only the first point counts
        {u"0-0", 123, u"12-3"},    // extra integer digits go to the first placeholder
        {u"00-00", 1234, u"12-34"},
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", -1234567.891, u"-1,234,567.89"},
        {u"#,##0", 999.5, u"1,000"},
        {u"#,##0", 0, u"0"},
        {u"#,#", 1234567, u"1,234,567"},
        {u"0,", 1234.5, u"1,235"},
        {u"0", 1e20, u"1E20"}, // beyond fixed-point reach
        {u"#,##0", 1e17, u"100,000,000,000,000,000"},
        {u"0.00", 1e-20, u"0.00"},
        {u"", 3.14159, u"3.14159"},
    };
    CheckFormats(std::begin(cases), std::end(cases), TFormatSettings::EnglishUS());
}

TEST_F(NumConvTest, FormatFloatSectionsAndSigns) {
    // Sections are positive, negative and zero, in that order. The choice is made after rounding
    // to the decimals of the format, so -0.001 under two decimals counts as zero and takes the
    // third section, or the first if there is no third. A negative section receives the number
    // without its sign and must supply its own mark: "0 DR" turns -12 into "12 DR". A fourth
    // section is ignored.
    const FormatCase cases[] = {
        {u"$0.00", -5, u"-$5.00"}, // the minus leads the whole text
        {u"0.00;(0.00)", 5, u"5.00"},
        {u"0.00;(0.00)", -5, u"(5.00)"},
        {u"0.00;(0.00)", -0.001, u"0.00"}, // rounds to zero: first section, no sign
        {u"0.00;(0.00);\"zero\"", -0.001, u"zero"},
        {u"0.00;(0.00);\"zero\"", 0, u"zero"},
        {u"0.0;-0.0;\"nil\"", 0.01, u"nil"},
        {u"0.00;-0.00;0.000", 0, u"0.000"},
        {u"0.00;;\"zero\"", -5, u"-5.00"}, // empty negative section: the first one, signed
        {u"0.00;;\"zero\"", 0, u"zero"},
        {u"0;-0", 0.4, u"0"},
        {u"0;-0", -0.6, u"-1"},
        {u"#0.#", -0.04, u"0"},
        {u"0.00", -0.004, u"0.00"},
        {u"0.00;(0.00);zero;fourth", 0, u"zero"},
        {u"0;0 DR;0", -12, u"12 DR"},
    };
    CheckFormats(std::begin(cases), std::end(cases), TFormatSettings::EnglishUS());
}

TEST_F(NumConvTest, FormatFloatLiteralsAndExponents) {
    // The integer placeholders fix how many digits stand before the point, and the exponent
    // follows from that: "00.0E+0" writes 1234.5 as 12.3E+2, and ".00E+00" writes 1234 as .12E+04.
    // E+ shows the sign of every exponent, E- only a minus, and the zeros after it set the least
    // number of exponent digits. If rounding carries, the mantissa is shifted again: 9.96 becomes
    // 10.0 and so 1.0E+1.
    const FormatCase cases[] = {
        {u"\"abc\"0.0'x'", 3.14159, u"abc3.1x"},
        {u"\"a;b\"0", 3, u"a;b3"},
        {u"'0.00'0", 7, u"0.007"}, // placeholders inside quotes are text
        {u"0.0 USD", 3.14159, u"3.1 USD"},
        {u"abc", 5, u"abc"},
        {u"'unterminated 0", 5, u"unterminated 0"},
        {u"0E", 5, u"5E"}, // E without a sign is a literal
        {u"0.00E+00", 1234.5, u"1.23E+03"},
        {u"0.00E+00", -1234.5, u"-1.23E+03"},
        {u"00.0E+0", 1234.5, u"12.3E+2"},
        {u"0.00E-00", 1234.5, u"1.23E03"},
        {u"0.00E-00", 0.0012345, u"1.23E-03"},
        {u"0.00e+0000", 0.0012345, u"1.23e-0003"},
        {u"0.0E+0", 9.96, u"1.0E+1"},
        {u"0.0E+0", 0, u"0.0E+0"},
        {u"#.##E+0", 0, u"0E+0"},
        {u"#.##E+0", 1500, u"1.5E+3"},
        {u".00E+00", 1234, u".12E+04"},
        {u"0E+0", 1e300, u"1E+300"},
    };
    CheckFormats(std::begin(cases), std::end(cases), TFormatSettings::EnglishUS());
}

TEST_F(NumConvTest, FormatFloatUsesTheSeparatorsOfTheSettings) {
    const FormatCase cases[] = {
        {u"#,##0.00", 1234567.891, u"1.234.567,89"},
        {u"0.00E+00", 1234.5, u"1,23E+03"},
        {u"0.0 \u20AC", 2.25, u"2,3 \u20AC"},
        {u"'1.000,00' 0", 1, u"1.000,00 1"}, // quoted text is never translated
    };
    CheckFormats(std::begin(cases), std::end(cases), TFormatSettings::German());
    // Values that are not finite ignore the format string, and only infinity keeps a sign.
    EXPECT_EQ(FormatFloat(u"0.0", kNaN), u"NAN");
    EXPECT_EQ(FormatFloat(u"0.0", -kInf), u"-INF");
}

// ---------------------------------------------------------------- StrToFloat

TEST_F(NumConvTest, StrToFloatAcceptsThePlatformSyntaxOnly) {
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    };
    // Unlike integer text, spaces are allowed on both sides. At least one digit must stand in the
    // mantissa, and one after an E. Too small a number reads as 0, but too large a one fails. The
    // upper limit is 1.79769313486232E308, slightly above the largest double: text up to it is
    // brought down to that double, and 1.7976931348623201E308 is already refused.
    const Case cases[] = {
        {u"1.5", true, 1.5},
        {u" 1.5 ", true, 1.5},
        {u".5", true, 0.5},
        {u"5.", true, 5},
        {u"-0", true, 0},
        {u"1e5", true, 1e5},
        {u"1E+5", true, 1e5},
        {u"-1.5e-3", true, -0.0015},
        {u"+.5e1", true, 5},
        {u"1e-400", true, 0},
        {u"1.7976931348623157e308", true, 1.7976931348623157e308},
        // FloatToStr's text of the largest double, rounded up past it
        {u"1.79769313486232E308", true, std::numeric_limits<double>::max()},
        {u"-1.79769313486232E308", true, -std::numeric_limits<double>::max()},
        {u"1.797693134862316E308", true, std::numeric_limits<double>::max()},
        {u"1.79769313486233E308", false, 0},
        {u"1.7976931348623201E308", false, 0},
        {u"", false, 0},
        {u" ", false, 0},
        {u".", false, 0},
        {u"-", false, 0},
        {u"1e", false, 0},
        {u"1e+", false, 0},
        {u"e5", false, 0},
        {u"1,5", false, 0},
        {u"1 000", false, 0},
        {u"$10", false, 0},
        {u"1.5.2", false, 0},
        {u"--1", false, 0},
        {u"0x10", false, 0},
        {u"1.5x", false, 0},
        {u"1e400", false, 0},
        {u"-1e400", false, 0},
        {u"INF", false, 0},
        {u"NAN", false, 0},
        {u"\uFF11", false, 0}, // only ASCII digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        // 42 is the value of no row, so it shows below whether a failed call wrote to v.
        Extended v = 42;
        // Stops the test at the first wrong row, since StrToFloat in the branch below would raise
        // if the text were refused.
        ASSERT_EQ(TryStrToFloat(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(StrToFloat(c.text), c.value);
        } else {
            EXPECT_EQ(v, 42); // untouched on failure
            EXPECT_EQ(StrToFloatDef(c.text, -1), -1);
        }
    }
}

// Texts of every length read alike, also past the length the reader
// narrows on the stack: leading zeros, padding and digits far past a double's
// precision change nothing, and a digit far out still decides a tie.
TEST_F(NumConvTest, StrToFloatReadsLongTextsAsShortOnes) {
    // The counts include neighbours around 128, so that an error of one character in handling long
    // texts would show up, besides none at all and far more.
    for (size_t zeros : {0u, 10u, 100u, 126u, 127u, 128u, 129u, 500u}) {
        SCOPED_TRACE(zeros);
        const String padded = String(zeros, u'0') + u"12.5";
        EXPECT_EQ(StrToFloat(padded), 12.5);
        EXPECT_EQ(StrToFloat(String(zeros, u' ') + u"-12.5" + String(zeros, u' ')), -12.5);
        // Currency text takes the same padding: 12.5 is 125000 ten-thousandths.
        EXPECT_EQ(StrToCurr(padded).Value, 125000);
        // The exponent cancels the zeros: with 10 zeros the digits mean 1e-11 and the exponent 11
        // brings them back to 1. Dropping a digit on either side would change the power of ten.
        EXPECT_EQ(StrToFloat(u"0." + String(zeros, u'0') + u"1e" + IntToStr(Integer(zeros + 1))), 1.0);
        Extended v = 7;
        EXPECT_FALSE(TryStrToFloat(padded + u"x", v));
        EXPECT_EQ(v, 7);
    }
    // 2^53 + 1 lies halfway between two doubles: the nearest even one wins,
    // unless a nonzero digit far out makes it more than half.
    const String half = u"9007199254740993";
    EXPECT_EQ(StrToFloat(half), 9007199254740992.0);
    // Doubles are 2 apart at this size. The final 1 after 300 zeros lifts the number above the
    // midpoint, so it goes up to ...994, where the tie above went down to ...992.
    EXPECT_EQ(StrToFloat(half + u"." + String(300, u'0') + u"1"), 9007199254740994.0);
    // The largest double as FloatToStr writes it, with a long tail of zeros.
    EXPECT_EQ(StrToFloat(u"1.79769313486232" + String(200, u'0') + u"E308"), std::numeric_limits<double>::max());
    Extended v = 0;
    // Still above the accepted limit: trailing zeros must neither hide the excess nor count as an
    // error themselves.
    EXPECT_FALSE(TryStrToFloat(u"1.79769313486233" + String(200, u'0') + u"E308", v));
}

TEST_F(NumConvTest, StrToFloatReadsTheDecimalSeparatorOfTheSettings) {
    const TFormatSettings de = TFormatSettings::German();
    EXPECT_DOUBLE_EQ(StrToFloat(u"1,5", de), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(u"-2,5E2", de), -250);
    Extended v;
    // With German settings the point is not a second decimal separator, nor is it skipped as
    // grouping. It makes the text invalid, so 1.5 cannot be misread as 15.
    EXPECT_FALSE(TryStrToFloat(u"1.5", v, de));
    EXPECT_FALSE(TryStrToFloat(u"1.000,5", v, de)); // no thousand separators
    EXPECT_EQ(StrToFloatDef(u"1.5", 9, de), 9);
}

TEST_F(NumConvTest, BadFloatTextRaisesWithThePlatformMessage) {
    try {
        StrToFloat(u" 12,5 ");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the text as it was passed, including the spaces that reading would
        // skip.
        EXPECT_EQ(e.Message(), u"' 12,5 ' is not a valid floating point value");
    }
    EXPECT_THROW(StrToFloat(u"1.5", TFormatSettings::German()), EConvertError);
}

TEST_F(NumConvTest, FloatTextRoundTrips) {
    // Each value has at most 15 significant digits, so FloatToStr loses nothing and the exact
    // comparison holds.
    const double values[] = {0.1, -123.456, 1e-7, 6.02214076e23, 987654321012345.0, 0.000123};
    for (const TFormatSettings& fs : {TFormatSettings::EnglishUS(), TFormatSettings::German()})
        for (double v : values)
            EXPECT_EQ(StrToFloat(FloatToStr(v, fs), fs), v) << v;
}

TEST_F(NumConvTest, FloatTextOfEveryFiniteDoubleReadsBack) {
    // Fifteen digits do not give back every double, but they must read back
    // as a number, near the largest double too.
    const double max = std::numeric_limits<double>::max();
    // The extremes of the type: the largest double and its lower neighbour, the smallest normal
    // number and the smallest subnormal one. The largest is written as 1.79769313486232E308, which
    // is above the type's own limit.
    const double values[] = {max, -max, std::nextafter(max, 0.0), 1.7976931348623e308,
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min()};
    for (const TFormatSettings& fs : {TFormatSettings::EnglishUS(), TFormatSettings::German()})
        for (double v : values) {
            SCOPED_TRACE(StringToUtf8(FloatToStr(v, fs)));
            Extended back = 0;
            ASSERT_TRUE(TryStrToFloat(FloatToStr(v, fs), back, fs));
            // Compares texts rather than doubles, because 15 digits may lead back to a
            // neighbouring double that is still written the same way.
            EXPECT_EQ(FloatToStr(back, fs), FloatToStr(v, fs));
        }
    // The largest double does come back exactly, since its text, rounded upwards, is brought down
    // to it on reading.
    EXPECT_EQ(StrToFloat(FloatToStr(max)), max);
}

// ---------------------------------------------------------------- currency and Booleans

TEST_F(NumConvTest, CurrencyTextIsExact) {
    EXPECT_EQ(CurrToStr(Currency::FromScaled(12345000)), u"1234.5");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(-1)), u"-0.0001");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(0)), u"0");
    // The largest amount has 19 digits, more than a double can carry, so a route through floating
    // point would spoil the last ones.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(std::numeric_limits<Int64>::max())), u"922337203685477.5807");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(std::numeric_limits<Int64>::min())), u"-922337203685477.5808");
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(12345000), ffCurrency, 2), u"$1,234.50");
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(-12345000), ffCurrency, 2, TFormatSettings::German()),
              u"-1.234,50 \u20AC");
    // Writing rounds halves away from zero, so 2.5 without decimals gives 3. Reading, in the table
    // below, rounds halves to even instead.
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(25000), ffFixed, 0), u"3");
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(std::numeric_limits<Int64>::max()), ffNumber, 4),
              u"922,337,203,685,477.5807");

    struct Case {
        const char16_t* text;
        bool ok;
        // The expected amount in ten-thousandths, compared only where ok is true.
        Int64 scaled;
    };
    // Digits past the fourth decimal are rounded from the decimal text itself: 1.23445 is 12344.5
    // units and goes to the even 12344, while 1.23455 is 12345.5 and goes to 12346. The range is
    // checked to the last unit, so ...5807 passes and ...5808 passes only with a minus. A hugely
    // negative exponent simply gives 0.
    const Case cases[] = {
        {u"1.23456", true, 12346},
        {u"1.23445", true, 12344}, // half to even on the fourth decimal
        {u"1.23455", true, 12346},
        {u"-0.00005", true, 0},
        {u"12.5e2", true, 12500000},
        {u"0.05", true, 500},
        {u"922337203685477.5807", true, std::numeric_limits<Int64>::max()},
        {u"-922337203685477.5808", true, std::numeric_limits<Int64>::min()},
        {u"922337203685477.5808", false, 0},
        {u"1e19", false, 0},
        {u"1e-100000000", true, 0},
        {u"abc", false, 0},
        {u"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        Currency v;
        ASSERT_EQ(TryStrToCurr(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v.Value, c.scaled);
        }
    }
    EXPECT_EQ(StrToCurr(u"2,5", TFormatSettings::German()).Value, 25000);
    EXPECT_EQ(StrToCurrDef(u"x", Currency::FromScaled(7)).Value, 7);
    try {
        StrToCurr(u"1.2.3");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'1.2.3' is not a valid currency value");
    }
}

TEST_F(NumConvTest, FloatToCurrRoundsTheShownDigitsAndChecksRange) {
    EXPECT_EQ(FloatToCurr(1234.5).Value, 12345000);
    EXPECT_EQ(FloatToCurr(1.00005).Value, 10000); // half to even
    EXPECT_EQ(FloatToCurr(1.00015).Value, 10002);
    EXPECT_EQ(FloatToCurr(-0.00001).Value, 0);
    EXPECT_DOUBLE_EQ(CurrToFloat(FloatToCurr(-98.7654)), -98.7654);
    // 1e20 is far above the largest amount, about 9.2e14. The message quotes the number as
    // FloatToStr writes it.
    try {
        FloatToCurr(1e20);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'1E20' is not a valid currency value");
    }
    // NaN and infinity have no currency value: the plain form raises and the Try form returns
    // false.
    EXPECT_THROW(FloatToCurr(kNaN), EConvertError);
    Currency c;
    EXPECT_FALSE(TryFloatToCurr(-kInf, c));
}

TEST_F(NumConvTest, BooleansToAndFromText) {
    // Without the second argument the result is numeric text, with -1 for true; with it, a word.
    EXPECT_EQ(BoolToStr(true), u"-1");
    EXPECT_EQ(BoolToStr(false), u"0");
    EXPECT_EQ(BoolToStr(true, true), u"True");
    EXPECT_EQ(BoolToStr(false, true), u"False");
    struct Case {
        const char16_t* text;
        bool ok, value;
    };
    // Text is accepted either as one of the two words, in any letter case, or as a number, where
    // everything but zero means true, even 0.5. Abbreviations such as T are refused.
    const Case cases[] = {{u"True", true, true}, {u"fALSE", true, false}, {u"-1", true, true},
                          {u"0", true, false},   {u"0.5", true, true},    {u"yes", false, false},
                          {u"", false, false},   {u"T", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        Boolean b = false;
        // Ends the test on a wrong row, so that b is compared only after a successful read.
        ASSERT_EQ(TryStrToBool(c.text, b), c.ok);
        if (c.ok) {
            EXPECT_EQ(b, c.value);
        }
    }
    EXPECT_TRUE(StrToBoolDef(u"maybe", true));
    try {
        StrToBool(u"maybe");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'maybe' is not a valid boolean value");
    }
}

} // namespace
} // namespace velmora
