/*
 * Checks Format and the TVarRec values that carry its arguments. Most tests hand RunTable a table
 * of format, arguments and expected text; the settings tests call Format directly, with a
 * TFormatSettings or with the global FormatSettings. The error tests expect EConvertError with a
 * message naming the offending format. The last tests cover TVarRec and TOpenArray themselves:
 * which kind a C++ value becomes, that stored strings outlive their source, and how bounds are
 * checked.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/object.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/variant.h"
#include "tests/support/fixture.h"

#include <functional>
#include <limits>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class FormatTest : public VelmoraTest {};

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Currency counts ten-thousandths in an Int64, so 12.34 becomes 123400. The cast cuts off any
// remaining fraction instead of rounding it.
Currency Curr(double v) {
    return Currency::FromScaled(static_cast<Int64>(v * 10000.0));
}

struct Case {
    const char16_t* Fmt;
    std::vector<TVarRec> Args;
    const char16_t* Expected;
};

// Uses the overload without settings, so the expected separators and currency signs depend on the
// global FormatSettings. An exception is caught per row, so the rows after it still run.
void RunTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Fmt));
        try {
            EXPECT_EQ(StringToUtf8(Format(c.Fmt, c.Args)), StringToUtf8(c.Expected));
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
    }
}

TEST_F(FormatTest, IntegersWithWidthPrecisionAndJustification) {
    // Precision sets the minimum number of digits, not counting the sign, and width then pads the
    // whole: -42 under %8.5d becomes -00042, six characters, and gets two spaces. For %u and %x
    // the argument's own size decides how a negative value reads, so -1 gives 32 bits as an int
    // and 64 bits as an Int64.
    RunTable({
        {u"%d", {42}, u"42"},
        {u"%5d|", {42}, u"   42|"},
        {u"%-5d|", {42}, u"42   |"},
        {u"%05d", {3}, u"    3"}, // a leading 0 is part of the width, not a flag
        {u"%.5d", {-42}, u"-00042"},
        {u"%8.5d", {-42}, u"  -00042"},
        {u"%3.2d", {12345}, u"12345"},
        {u"%d", {Int64(12345678901)}, u"12345678901"},
        {u"%d", {std::numeric_limits<Int64>::min()}, u"-9223372036854775808"},
        {u"%u", {-1}, u"4294967295"},
        {u"%u", {Int64(-1)}, u"18446744073709551615"},
        {u"%u", {Cardinal(4000000000u)}, u"4000000000"},
        {u"%x", {255}, u"FF"},
        {u"%.4x", {255}, u"00FF"},
        {u"%x", {-1}, u"FFFFFFFF"},
        {u"%x", {Int64(-1)}, u"FFFFFFFFFFFFFFFF"},
        {u"%D %X", {1, 255}, u"1 FF"},
        {u"%p", {reinterpret_cast<Pointer>(0x1234)}, u"0000000000001234"},
        {u"100%%", {}, u"100%"},
    });
}

TEST_F(FormatTest, StringsCharactersAndVariants) {
    // Precision cuts the text before width pads it: %5.1s reduces abc to a, then puts four spaces
    // in front. A Null variant formats as empty text.
    RunTable({
        {u"%s", {u"abc"}, u"abc"},
        {u"%.2s", {u"abc"}, u"ab"},
        {u"%.5s", {u"abc"}, u"abc"},
        {u"%5s|", {u"abc"}, u"  abc|"},
        {u"%-5s|", {u"abc"}, u"abc  |"},
        {u"%5.1s|", {u"abc"}, u"    a|"},
        {u"%s%s", {u'q', 'r'}, u"qr"},
        {u"%S", {String(u"\u00E4")}, u"\u00E4"},
        {u"%s|%s|%s", {Variant(12), Variant(1.5), Null()}, u"12|1.5|"},
    });
}

TEST_F(FormatTest, StarsAndIndexes) {
    // A star takes its value from the argument list, ahead of the value to be formatted. An
    // explicit index also moves the position for what follows: after %0:s a plain %s takes
    // argument 1, giving b a b. A width of -6 from a star pads on the left just like 6.
    RunTable({
        {u"%*d", {6, 42}, u"    42"},
        {u"%*d", {-6, 42}, u"    42"},
        {u"%-*d|", {4, 1}, u"1   |"},
        {u"%-*.*f|", {9, 1, 3.14159}, u"3.1      |"},
        {u"%*.*s|", {5, 2, u"abcd"}, u"   ab|"},
        {u"%.*d", {-3, 5}, u"5"}, // a negative precision is no precision
        {u"%1:s %0:s %s", {u"a", u"b", u"c"}, u"b a b"},
        {u"%0:s%0:s%s", {u"a", u"b"}, u"aab"},
        {u"%*:s", {1, u"a", u"b"}, u"a"},
        {u"%1:5d|", {0, 7}, u"    7|"},
    });
}

TEST_F(FormatTest, FixedAndThousandsRoundHalvesAwayFromZero) {
    // Rounding works on the decimal digits, not on the binary value: the double nearest to 1.005
    // lies slightly below it, yet the result is 1.01. The sign is settled after rounding, so -0.04
    // with one decimal has no minus. A dot with no digits after it means precision 0.
    RunTable({
        {u"%f", {1234.5}, u"1234.50"},
        {u"%.0f", {2.5}, u"3"},
        {u"%.0f", {-2.5}, u"-3"},
        {u"%.0f", {3.5}, u"4"},
        {u"%.2f", {0.125}, u"0.13"},
        {u"%.2f", {1.005}, u"1.01"}, // the half of the value as it reads
        {u"%.1f", {-0.04}, u"0.0"},  // no minus on a value that rounds to zero
        {u"%f", {-0.0}, u"0.00"},
        {u"%.f", {1.5}, u"2"},
        {u"%10.4f|", {-3.14159}, u"   -3.1416|"},
        {u"%.25f", {1.5}, u"1.500000000000000000"}, // at most 18 decimals
        {u"%f", {12345678901234568.0}, u"12345678901234568.00"},
        {u"%f", {1e20}, u"1E20"}, // beyond the fixed form's digits
        {u"%n", {1234567.891}, u"1,234,567.89"},
        {u"%n", {-1234567.891}, u"-1,234,567.89"},
        {u"%.0n", {999.5}, u"1,000"},
        {u"%n", {0.5}, u"0.50"},
        {u"%.3n", {1234.5678}, u"1,234.568"},
        {u"%n", {123.0}, u"123.00"},
        {u"%m", {1234.5}, u"$1,234.50"},
        {u"%m", {-1234.5}, u"($1,234.50)"},
        {u"%.0m", {1234.5}, u"$1,235"},
    });
}

TEST_F(FormatTest, ScientificAndGeneral) {
    // For %e the precision counts all digits, not decimals: %.3e gives 1.23E+003. Rounding can
    // carry into the exponent, as when 9.999 at two digits becomes 1.0E+001. %g turns to the
    // exponent form when the whole part has more digits than the precision, so at the default of
    // 15 the value 1e14 stays plain and 1e15 does not. Small values switch between 0.0001 and
    // 0.00001.
    RunTable({
        {u"%e", {1234.5}, u"1.23450000000000E+003"},
        {u"%.3e", {1234.5}, u"1.23E+003"},
        {u"%.1e", {1234.5}, u"1E+003"},
        {u"%.2e", {9.999}, u"1.0E+001"},
        {u"%e", {-0.000123}, u"-1.23000000000000E-004"},
        {u"%e", {0.0}, u"0.00000000000000E+000"},
        {u"%e", {1e100}, u"1.00000000000000E+100"},
        {u"%.20e", {0.1}, u"1.00000000000000E-001"}, // at most 15 digits
        {u"%-10.4e|", {3.14159}, u"3.142E+000|"},
        {u"%g", {1234.5}, u"1234.5"},
        {u"%g", {-1.5}, u"-1.5"},
        {u"%g", {0.0}, u"0"},
        {u"%g", {1.0 / 3}, u"0.333333333333333"},
        {u"%g", {0.1 + 0.2}, u"0.3"},
        {u"%g", {1e14}, u"100000000000000"},
        {u"%g", {1e15}, u"1E15"},
        {u"%g", {1234567890123456.0}, u"1.23456789012346E15"},
        {u"%g", {0.0001}, u"0.0001"},
        {u"%g", {0.00001}, u"1E-5"},
        {u"%g", {1.5e-7}, u"1.5E-7"},
        {u"%.3g", {1234.5}, u"1.23E3"},
        {u"%.2g", {150.0}, u"1.5E2"},
        {u"%f|%e|%g", {Inf, -Inf, NaN}, u"INF|-INF|NAN"},
        {u"%8.2f|", {NaN}, u"     NAN|"},
    });
}

TEST_F(FormatTest, CurrencyArgumentsAreExact) {
    // The two extreme values have 19 digits, more than a double can hold, so they come out right
    // only if the amount is not passed through one. The smallest also has no positive counterpart
    // in Int64.
    RunTable({
        {u"%f", {Curr(12.34)}, u"12.34"},
        {u"%m", {Curr(-12.34)}, u"($12.34)"},
        {u"%g", {Curr(12.34)}, u"12.34"},
        {u"%.4f", {Currency::FromScaled(std::numeric_limits<Int64>::max())}, u"922337203685477.5807"},
        {u"%.4f", {Currency::FromScaled(std::numeric_limits<Int64>::min())}, u"-922337203685477.5808"},
        {u"%.2f", {Currency::FromScaled(125)}, u"0.01"}, // 0.0125
        {u"%.3f", {Currency::FromScaled(125)}, u"0.013"},
    });
}

TEST_F(FormatTest, CurrencyFormatsFollowTheSettings) {
    // The position in each array is the value of CurrencyFormat or NegCurrFormat that must give
    // that text, so the order of the entries matters.
    const char16_t* positive[] = {u"$1.50", u"1.50$", u"$ 1.50", u"1.50 $"};
    const char16_t* negative[] = {u"($1.50)", u"-$1.50",  u"$-1.50",   u"$1.50-",  u"(1.50$)", u"-1.50$",
                                  u"1.50-$",  u"1.50$-",  u"-1.50 $",  u"-$ 1.50", u"1.50 $-", u"$ 1.50-",
                                  u"$ -1.50", u"1.50- $", u"($ 1.50)", u"(1.50 $)"};
    TFormatSettings fs = TFormatSettings::EnglishUS();
    for (Byte f = 0; f < 4; ++f) {
        fs.CurrencyFormat = f;
        // The cast to int makes a failure print the number, as a Byte would be streamed as a
        // character.
        EXPECT_EQ(Format(u"%m", {1.5}, fs), positive[f]) << int(f);
    }
    for (Byte f = 0; f < 16; ++f) {
        fs.NegCurrFormat = f;
        EXPECT_EQ(Format(u"%m", {-1.5}, fs), negative[f]) << int(f);
    }
    // CurrencyDecimals applies when %m has no precision of its own. CurrencyFormat has to be reset
    // because the first loop left it at 3.
    fs.CurrencyDecimals = 0;
    fs.CurrencyFormat = 0;
    EXPECT_EQ(Format(u"%m", {1234.5}, fs), u"$1,235");
}

TEST_F(FormatTest, SeparatorsComeFromTheSettings) {
    TFormatSettings de = TFormatSettings::German();
    EXPECT_EQ(Format(u"%n|%f|%e|%g", {1234567.891, 1.5, 1234.5, 0.25}, de),
              u"1.234.567,89|1,50|1,23450000000000E+003|0,25");
    EXPECT_EQ(Format(u"%m|%m", {1234.5, -1234.5}, de), u"1.234,50 \u20AC|-1.234,50 \u20AC");
    de.ThousandSeparator = 0; // no separator at all
    EXPECT_EQ(Format(u"%n", {1234567.0}, de), u"1234567,00");

    // Without settings, the global ones.
    FormatSettings = TFormatSettings::German();
    // The halves still round away from zero here: 2.25 at one decimal gives 2,3.
    EXPECT_EQ(Format(u"%.1f %n", {2.25, 1000.0}), u"2,3 1.000,00");
    String r;
    FmtStr(r, u"%d-%s", {7, u"x"});
    EXPECT_EQ(r, u"7-x");
}

TEST_F(FormatTest, BadFormatsAndArgumentsRaiseConvertError) {
    struct ErrorCase {
        const char16_t* Fmt;
        std::vector<TVarRec> Args;
        const Char* Text;
    };
    // Arguments are not converted to suit the letter: %f refuses an integer and %s refuses a
    // number or a Boolean. Arguments are missing when the list runs out: in %*d with only 5, the
    // star uses up the 5 and no value is left, and %2:s asks for a third argument out of two.
    const std::vector<ErrorCase> cases = {
        {u"%d", {u"x"}, SInvalidFormat},
        {u"%d", {1.5}, SInvalidFormat},
        {u"%x", {true}, SInvalidFormat},
        {u"%f", {1}, SInvalidFormat},
        {u"%s", {true}, SInvalidFormat},
        {u"%s", {1}, SInvalidFormat},
        {u"%p", {1}, SInvalidFormat},
        {u"%z", {1}, SInvalidFormat},
        {u"abc%", {}, SInvalidFormat},
        {u"%-", {1}, SInvalidFormat},
        {u"%5.", {1}, SInvalidFormat},
        {u"%1:", {1}, SInvalidFormat},
        {u"%*d", {u"x", 1}, SInvalidFormat},
        {u"%99999999d", {1}, SInvalidFormat},
        {u"%d", {}, SArgumentMissing},
        {u"%s %s", {u"a"}, SArgumentMissing},
        {u"%2:s", {u"a", u"b"}, SArgumentMissing},
        {u"%*d", {5}, SArgumentMissing},
        {u"%99:d", {5}, SArgumentMissing},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Fmt));
        try {
            Format(c.Fmt, c.Args);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            // The expected message is itself built by Format, with the bad format passed as an
            // argument so that its percent signs are not interpreted.
            EXPECT_EQ(e.Message(), Format(c.Text, {String(c.Fmt)}));
        }
    }
    try {
        Format(u"Value: %d", {u"x"});
    } catch (const EConvertError& e) {
        // Compared with literal text, so a change to the wording of the resource string shows up
        // here.
        EXPECT_EQ(e.Message(), u"Format 'Value: %d' invalid or incompatible with argument");
    }
}

class OpenArrayTest : public VelmoraTest {};

TEST_F(OpenArrayTest, ValuesTakeThePlatformKinds) {
    TObject obj;
    String s = u"text";
    struct KindCase {
        TVarRec Rec;
        Byte Kind;
    };
    // Cardinal is stored as Int64 because its upper half does not fit a signed 32-bit integer. A
    // Byte counts as a number, not as a character.
    const KindCase cases[] = {
        {42, vtInteger},
        {SmallInt(-2), vtInteger},
        {Word(2), vtInteger},
        {Byte(2), vtInteger},
        {Cardinal(2), vtInt64},
        {Int64(2), vtInt64},
        {UInt64(2), vtInt64},
        {true, vtBoolean},
        {'c', vtChar},
        {u'c', vtWideChar},
        {1.5, vtExtended},
        {1.5f, vtExtended},
        {Curr(1.5), vtCurrency},
        {u"literal", vtUnicodeString},
        {s, vtUnicodeString},
        {nullptr, vtPointer},
        {static_cast<Pointer>(&s), vtPointer},
        {&obj, vtObject},
        {TObject::StaticClass(), vtClass},
        {Variant(1), vtVariant},
        {Null(), vtVariant},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].Rec.VType(), cases[i].Kind) << i;
    // The indexes below are positions in the table, so a row inserted earlier shifts them.
    EXPECT_EQ(cases[0].Rec.VInteger(), 42);
    EXPECT_EQ(cases[14].Rec.VString(), u"text");
    EXPECT_EQ(cases[17].Rec.VObject(), &obj);
    EXPECT_EQ(cases[18].Rec.VClass(), TObject::StaticClass());
    // The accessors check the stored kind and raise on a mismatch instead of converting.
    EXPECT_THROW(cases[0].Rec.VString(), EInvalidCast);
    EXPECT_THROW(cases[14].Rec.VInteger(), EInvalidCast);
}

TEST_F(OpenArrayTest, StoredRecordsOwnTheirStrings) {
    std::vector<TVarRec> args;
    {
        // Goes out of scope before the records are read, so they must hold the text themselves.
        String name = u"temporary " + String(40, u'x'); // long enough to live on the heap
        args.push_back(name);
        args.push_back(Variant(name));
        args.emplace_back(3);
    }
    std::vector<TVarRec> copy = args;
    // Destroys the first set of records, so the copies cannot depend on them either.
    args.clear();
    EXPECT_EQ(Format(u"%.9s|%.9s|%d", copy), u"temporary|temporary|3");
    TOpenArray view(copy);
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(view.High(), 2);
    EXPECT_THROW(view[3], ERangeError);
    // High is the size less one, so an empty array gives -1 and a loop from 0 to High does not
    // run.
    EXPECT_EQ(TOpenArray().High(), -1);
}

} // namespace
} // namespace velmora
