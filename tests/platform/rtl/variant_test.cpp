/*
 * Exercises the Variant type from its kind tags through conversion, comparison, arrays and copying
 * to its construction from TVarRec. Tests build variants from C++ values, run a conversion,
 * operator or array call on them, then check the resulting kind as well as the value, since values
 * of different kinds can compare as equal. Failures are checked through VariantErrorText, which
 * turns a raised EVariantError into its message for comparison with the resource strings. Larger
 * groups of inputs sit in local tables walked by one loop, with the row index or value reported on
 * a mismatch. The conversion tests also depend on the global FormatSettings, because text is read
 * and written with its separators.
 */
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/object.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"
#include "tests/support/fixture.h"

#include <functional>
#include <limits>

namespace velmora {
namespace {

using test::VelmoraTest;

class VariantTest : public VelmoraTest {};

// The message of the EVariantError the call raises.
String VariantErrorText(const std::function<void()>& f) {
    // Only EVariantError is caught; another exception type passes through to the test. A call that
    // returns normally yields the marker text below, so a missing error appears as a readable
    // mismatch.
    try {
        f();
    } catch (const EVariantError& e) {
        return e.Message();
    }
    return u"<no EVariantError>";
}

// Takes the amount in ten-thousandths, the unit Currency stores: Curr(15000) is 1.5 and
// Curr(12346) is 1.2346.
Currency Curr(Int64 scaled) {
    return Currency::FromScaled(scaled);
}

// ---- empty and Null

TEST_F(VariantTest, UnassignedAndNullAreDifferentThings) {
    Variant empty;
    Variant null = Null();
    EXPECT_EQ(VarType(empty), varEmpty);
    EXPECT_EQ(VarType(null), varNull);
    EXPECT_EQ(VarType(Variant::Null()), varNull);
    EXPECT_EQ(VarType(Unassigned()), varEmpty);
    EXPECT_TRUE(VarIsEmpty(empty) && VarIsClear(empty) && !VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null) && !VarIsEmpty(null) && !VarIsClear(null));

    // Null equals Null here, unlike in SQL, but it does not equal Unassigned even though both hold
    // no value.
    EXPECT_TRUE(null == Null());
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(empty == Unassigned());

    // Unassigned reads as 0, "" and False; Null reads as nothing at all.
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_EQ(empty.AsString(), u"");
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsCurrency(), Curr(0));
    // The results are dropped because only the raise matters. Null refuses each typed read, and
    // VarAsType accepts it only when the target is varNull itself.
    EXPECT_EQ(VariantErrorText([&] { null.AsInteger(); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([&] { null.AsString(); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([&] { null.AsBoolean(); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([&] { VarAsType(null, varInteger); }), SInvalidVarCast);
    EXPECT_EQ(VarType(VarAsType(null, varNull)), varNull);

    // VarToStr gives an empty string for Null where AsString raises. The default of VarToStrDef
    // replaces Null only: Unassigned still converts to an empty string instead of "n/a".
    EXPECT_EQ(VarToStr(null), u"");
    EXPECT_EQ(VarToStrDef(null, u"n/a"), u"n/a");
    EXPECT_EQ(VarToStrDef(empty, u"n/a"), u"");
    EXPECT_EQ(VarToStrDef(Variant(5), u"n/a"), u"5");

    // Unassigned equals 0 but is not the same value; Null only matches Null.
    EXPECT_TRUE(empty == Variant(0));
    // VarSameValue is stricter than == for Unassigned, which matches only another Unassigned on
    // either side. Other kinds may still convert, so "7" and 7 are the same value.
    EXPECT_FALSE(VarSameValue(empty, Variant(0)));
    EXPECT_TRUE(VarSameValue(empty, Unassigned()));
    EXPECT_TRUE(VarSameValue(null, Null()));
    EXPECT_FALSE(VarSameValue(Variant(0), empty));
    EXPECT_TRUE(VarSameValue(Variant(u"7"), Variant(7)));
    // VarCompareValue reports Null against anything else as vrNotEqual, never as less or greater,
    // although the < operator below does order them.
    EXPECT_EQ(VarCompareValue(null, Null()), vrEqual);
    EXPECT_EQ(VarCompareValue(null, Variant(1)), vrNotEqual);
    EXPECT_EQ(VarCompareValue(Variant(1), null), vrNotEqual);
    EXPECT_EQ(VarCompareValue(null, empty), vrNotEqual);
    // In ordering, Null sorts before every value.
    EXPECT_TRUE(null < Variant(-1000));
    // Null comes before even the values that read as 0 or "", namely Unassigned and the empty
    // string, but not before itself.
    EXPECT_TRUE(null < empty);
    EXPECT_FALSE(null < Null());
    EXPECT_TRUE(Variant(u"") > null);
}

// ---- kinds

TEST_F(VariantTest, CppValuesKeepTheirKinds) {
    // The variant made from &obj holds this address, and AsObject must give back the same pointer,
    // so the object has to outlive the cases.
    TObject obj;
    struct KindCase {
        Variant Value;
        TVarType Type;
        bool Numeric;
        bool Str;
    };
    // The C++ type alone picks the kind, with no widening: 1.5f stays varSingle and Byte(1) stays
    // varByte. A date needs VarFromDateTime, since a bare 46377.5 would become a varDouble, and a
    // varDate does not count as numeric. A single character becomes a string.
    const KindCase cases[] = {
        {ShortInt(-1), varShortInt, true, false},
        {Byte(1), varByte, true, false},
        {SmallInt(-1), varSmallint, true, false},
        {Word(1), varWord, true, false},
        {Integer(-1), varInteger, true, false},
        {Cardinal(1), varLongWord, true, false},
        {Int64(-1), varInt64, true, false},
        {1LL, varInt64, true, false},
        {UInt64(1), varUInt64, true, false},
        {1.5f, varSingle, true, false},
        {1.5, varDouble, true, false},
        {Curr(15000), varCurrency, true, false},
        {true, varBoolean, true, false},
        {VarFromDateTime(46377.5), varDate, false, false},
        {u"text", varUString, false, true},
        {String(u"text"), varUString, false, true},
        {u'c', varUString, false, true},
        {&obj, varObject, false, false},
        {Variant(), varEmpty, false, false},
        {Null(), varNull, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VarType(cases[i].Value), cases[i].Type);
        EXPECT_TRUE(VarIsType(cases[i].Value, cases[i].Type));
        EXPECT_EQ(VarIsNumeric(cases[i].Value), cases[i].Numeric);
        EXPECT_EQ(VarIsStr(cases[i].Value), cases[i].Str);
        EXPECT_FALSE(VarIsArray(cases[i].Value));
    }
    // The list form succeeds when the kind is one of those given. It looks at the kind and not the
    // value, so 1.0 is no integer although it is whole.
    EXPECT_TRUE(VarIsType(Variant(Int64(1)), {varInteger, varInt64}));
    EXPECT_FALSE(VarIsType(Variant(1.0), {varInteger, varInt64}));
    EXPECT_EQ(Variant(&obj).AsObject(), &obj);
    EXPECT_EQ(Variant(u'c').AsString(), u"c");
}

// ---- conversions

TEST_F(VariantTest, ConversionsToNumbersAndBooleans) {
    // Floats become integers by rounding halves to even; True is -1.
    struct IntCase {
        Variant Value;
        Int64 Expected;
    };
    // 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour; Curr(-15001) is -1.5001,
    // past the half, so it gives -2. Text may hold a fraction or an exponent and is rounded like a
    // float. A date rounds too instead of dropping its time: 46377.75 becomes 46378.
    const IntCase ints[] = {
        {2.5, 2},           {3.5, 4},         {-2.5, -2},
        {2.6, 3},           {Curr(25000), 2}, {Curr(35000), 4},
        {Curr(-15001), -2}, {true, -1},       {false, 0},
        {u"42", 42},        {u"-7", -7},      {u"1.5", 2},
        {u"2.5e1", 25},     {UInt64(5), 5},   {VarFromDateTime(46377.75), 46378},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(StringToUtf8(VarToStr(c.Value)));
        EXPECT_EQ(c.Value.AsInt64(), c.Expected);
    }
    EXPECT_EQ(Variant(true).AsDouble(), -1.0);
    EXPECT_EQ(Variant(Curr(12345)).AsDouble(), 1.2345);
    EXPECT_EQ(Variant(u"1.25").AsDouble(), 1.25);
    // Currency keeps four decimals: 1.23456 times 10,000 is 12345.6, which rounds to 12346.
    EXPECT_EQ(Variant(1.23456).AsCurrency(), Curr(12346));
    EXPECT_EQ(Variant(u"2.5").AsCurrency(), Curr(25000));
    EXPECT_EQ(Variant(7).AsCurrency(), Curr(70000));
    EXPECT_EQ(Variant(5).AsDateTime(), 5.0);

    // Text is first matched with True and False whatever its case, and numeric text counts as True
    // when it is not zero. 0.5 is True although it would round to the integer 0, so the test is
    // against zero before any rounding.
    EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
    EXPECT_FALSE(Variant(u"false").AsBoolean());
    EXPECT_TRUE(Variant(u"-1").AsBoolean());
    EXPECT_FALSE(Variant(u"0").AsBoolean());
    EXPECT_TRUE(Variant(0.5).AsBoolean());
    EXPECT_FALSE(Variant(Curr(0)).AsBoolean());

    // Strings read with the locale's decimal separator.
    FormatSettings = TFormatSettings::German();
    // The switch has to come last in this test, because the rows above read "1.5" and "1.25" with
    // a dot. It works both ways, for parsing and for writing.
    EXPECT_EQ(Variant(u"1,5").AsDouble(), 1.5);
    EXPECT_EQ(Variant(1.5).AsString(), u"1,5");
}

TEST_F(VariantTest, FailedConversionsRaise) {
    TObject obj;
    // The lambdas below capture this array and obj by reference, so both must stay alive until the
    // loop has run.
    const Variant arr = VarArrayOf({1});
    struct ErrorCase {
        std::function<void()> Call;
        const Char* Text;
    };
    // SInvalidVarCast means the value has no reading as the target kind; SVarOverflow means it is
    // a number the target cannot hold. 3000000000 is above the Integer maximum 2147483647, 1 << 63
    // is one above the Int64 maximum, and 1 << 60 leaves Int64 once scaled by 10,000 for Currency.
    // NaN counts as an overflow. An empty string raises, unlike Unassigned, which reads as 0.
    const ErrorCase cases[] = {
        {[] { Variant(u"abc").AsInteger(); }, SInvalidVarCast},
        {[] { Variant(u"").AsInteger(); }, SInvalidVarCast},
        {[] { Variant(u"12abc").AsDouble(); }, SInvalidVarCast},
        {[] { Variant(u"yes").AsBoolean(); }, SInvalidVarCast},
        {[] { Variant(u"abc").AsCurrency(); }, SInvalidVarCast},
        {[] { Variant(u"not a date").AsDateTime(); }, SInvalidVarCast},
        {[&] { Variant(&obj).AsInteger(); }, SInvalidVarCast},
        {[&] { Variant(&obj).AsString(); }, SInvalidVarCast},
        {[] { Variant(1).AsObject(); }, SInvalidVarCast},
        {[&] { arr.AsString(); }, SInvalidVarCast},
        {[&] { arr.AsInteger(); }, SInvalidVarCast},
        {[] { Variant(Int64(3000000000)).AsInteger(); }, SVarOverflow},
        {[] { Variant(UInt64(1) << 63).AsInt64(); }, SVarOverflow},
        {[] { Variant(1e300).AsInt64(); }, SVarOverflow},
        {[] { Variant(std::numeric_limits<double>::quiet_NaN()).AsInteger(); }, SVarOverflow},
        {[] { Variant(1e300).AsCurrency(); }, SVarOverflow},
        {[] { Variant(Int64(1) << 60).AsCurrency(); }, SVarOverflow},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(VariantErrorText(cases[i].Call), cases[i].Text) << i;
}

TEST_F(VariantTest, TextOfEachKind) {
    TDateTime day = EncodeDate(2026, 12, 21);
    TDateTime moment = day + EncodeTime(10, 30, 0, 0);
    struct TextCase {
        Variant Value;
        String Expected;
    };
    // Floats are written with up to 15 significant digits. 0.1f is widened to double first, which
    // brings out its single-precision error as 0.100000001490116. Currency is written from its
    // scaled integer, so its maximum keeps all 19 digits, which a double could not, and trailing
    // zeros go: 12.3400 becomes "12.34".
    const TextCase cases[] = {
        {42, u"42"},
        {Int64(-12345678901), u"-12345678901"},
        {std::numeric_limits<UInt64>::max(), u"18446744073709551615"},
        {1.5, u"1.5"},
        {1.0 / 3, u"0.333333333333333"},
        {0.1f, u"0.100000001490116"},
        {Curr(123400), u"12.34"},
        {Curr(std::numeric_limits<Int64>::max()), u"922337203685477.5807"},
        {true, u"True"},
        {false, u"False"},
        {VarFromDateTime(day), DateTimeToStr(day)},
        {VarFromDateTime(moment), DateTimeToStr(moment)},
        {u"as is", u"as is"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(VarToStr(c.Value), c.Expected);
    // The way back reads month, day, year. Without a time part the result is midnight, which
    // equals EncodeDate alone.
    EXPECT_EQ(Variant(u"12/21/2026").AsDateTime(), day);
    EXPECT_EQ(Variant(u"12/21/2026 10:30").AsDateTime(), moment);
}

TEST_F(VariantTest, VarAsTypeConvertsAndChecksRange) {
    struct Case {
        Variant Value;
        TVarType Type;
        Variant Expected;
    };
    const Case cases[] = {
        {u"12", varInteger, 12},          {12, varUString, u"12"},
        {true, varInteger, -1},           {-1, varBoolean, true},
        {1.5, varCurrency, Curr(15000)},  {255, varByte, Byte(255)},
        {Int64(7), varUInt64, UInt64(7)}, {46377.0, varDate, VarFromDateTime(46377.0)},
        {Variant(), varInteger, 0},
    };
    // The kind is checked on its own because VarSameValue converts: "12" and 12 would pass as the
    // same value even if nothing had been converted.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Variant r = VarAsType(cases[i].Value, cases[i].Type);
        EXPECT_EQ(VarType(r), cases[i].Type) << i;
        EXPECT_TRUE(VarSameValue(r, cases[i].Expected)) << i;
    }
    EXPECT_TRUE(VarIsStr(VarAsType(5, varOleStr)));
    // With varEmpty or varNull as the target the value 5 is simply dropped, not refused.
    EXPECT_EQ(VarType(VarAsType(5, varEmpty)), varEmpty);
    EXPECT_EQ(VarType(VarAsType(5, varNull)), varNull);
    // Out-of-range values raise where a C++ cast would wrap: 256 is the first value past a Byte,
    // and -1 does not turn into 65535 or the UInt64 maximum. 1e300 is beyond the single maximum of
    // about 3.4e38.
    EXPECT_EQ(VariantErrorText([] { VarAsType(256, varByte); }), SVarOverflow);
    EXPECT_EQ(VariantErrorText([] { VarAsType(-1, varWord); }), SVarOverflow);
    EXPECT_EQ(VariantErrorText([] { VarAsType(-1, varUInt64); }), SVarOverflow);
    EXPECT_EQ(VariantErrorText([] { VarAsType(1e300, varSingle); }), SVarOverflow);
    // Objects, nested variants and arrays are no conversion targets for a plain number.
    EXPECT_EQ(VariantErrorText([] { VarAsType(1, varObject); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([] { VarAsType(1, varVariant); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([] { VarAsType(1, varArray | varInteger); }), SInvalidVarCast);
}

// ---- comparisons

TEST_F(VariantTest, ComparisonsConvertBetweenKinds) {
    TObject a, b;
    // The enumerators index the expected array in the loop below, so their order and that array's
    // must stay the same.
    enum TRel { Less, Equal, Greater, Unordered };
    struct Case {
        Variant A;
        Variant B;
        TRel Rel;
    };
    // A string meets a number as a number, so "9" is less than 10, while two strings compare as
    // text and "9" follows "10". The large values guard the choice of common type: the UInt64
    // maximum has the same bits as -1, and the Int64 maximum and its neighbour become equal as
    // doubles. Byte(200) against ShortInt(-1) would come out wrong if -1 turned into 255. Objects
    // compare by identity, without an order.
    const Case cases[] = {
        {1, 2, Less},
        {2, 1.5, Greater},
        {u"10", 10, Equal},
        {u"9", 10, Less}, // as numbers, not as text
        {u"9", u"10", Greater},
        {u"a", u"b", Less},
        {u"a", u"A", Less}, // the locale puts lower case first
        {u"abc", u"abc", Equal},
        {u"", Variant(), Equal},
        {Variant(), 0, Equal},
        {Variant(), 1, Less},
        {true, -1, Equal},
        {true, false, Greater},
        {u"True", true, Equal},
        {Curr(15000), 1.5, Equal},
        {Curr(20000), 2, Equal},
        {Curr(20001), 2, Greater},
        {std::numeric_limits<UInt64>::max(), -1, Greater},
        {std::numeric_limits<Int64>::max(), std::numeric_limits<Int64>::max() - 1, Greater},
        {VarFromDateTime(46377.5), 46377, Greater},
        {Byte(200), ShortInt(-1), Greater},
        {&a, &a, Equal},
        {&a, &b, Unordered},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, Unordered},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Variant& x = cases[i].A;
        const Variant& y = cases[i].B;
        TRel r = cases[i].Rel;
        // Both operand orders are tried for == and <. For an Unordered pair only != holds, so <=
        // must not be worked out as the negation of >; NaN against 1.0 would then pass as less or
        // equal.
        EXPECT_EQ(x == y, r == Equal);
        EXPECT_EQ(y == x, r == Equal);
        EXPECT_EQ(x != y, r != Equal);
        EXPECT_EQ(x < y, r == Less);
        EXPECT_EQ(y < x, r == Greater);
        EXPECT_EQ(x <= y, r == Less || r == Equal);
        EXPECT_EQ(x >= y, r == Greater || r == Equal);
        EXPECT_EQ(x > y, r == Greater);
        // Picked by r: Equal is 1 and gives vrEqual, and Unordered is 3 and gives vrNotEqual.
        const TVariantRelationship expected[] = {vrLessThan, vrEqual, vrGreaterThan, vrNotEqual};
        EXPECT_EQ(VarCompareValue(x, y), expected[r]);
    }
}

TEST_F(VariantTest, IncomparableValuesRaise) {
    TObject obj;
    // The message tells two failures apart: text that does not read as a number is a failed cast,
    // while two arrays, or an object against a number, have no comparison at all and give
    // SInvalidVarOp.
    EXPECT_EQ(VariantErrorText([] { (void)(Variant(u"abc") == Variant(1)); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([] { (void)(Variant(2) < Variant(u"x")); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([] { (void)(VarArrayOf({1}) == VarArrayOf({1})); }), SInvalidVarOp);
    EXPECT_EQ(VariantErrorText([&] { (void)(Variant(&obj) == Variant(1)); }), SInvalidVarOp);
}

// ---- arrays

TEST_F(VariantTest, OneDimensionalArrayKeepsBoundsAndElementType) {
    // Bounds come as low and high pairs, both inclusive, so {1, 3} makes three elements with
    // indexes 1 to 3. Dimensions are numbered from 1 as well. New integer elements read as 0.
    Variant a = VarArrayCreate({1, 3}, varInteger);
    EXPECT_EQ(VarType(a), varArray | varInteger);
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(VarType(a[1]), varInteger);
    EXPECT_EQ(a[3].AsInteger(), 0);

    a.PutElement({2}, u"7"); // converted to the element type
    EXPECT_EQ(VarType(a[2]), varInteger);
    EXPECT_EQ(a[2].AsInteger(), 7);
    // The conversion has to succeed before anything is stored; after the failed write the element
    // still holds 7.
    EXPECT_EQ(VariantErrorText([&] { a.PutElement({2}, u"seven"); }), SInvalidVarCast);
    EXPECT_EQ(a[2].AsInteger(), 7);

    // 0 and 4 lie just outside 1 to 3. The Integer minimum is there because subtracting the low
    // bound from it would overflow, so a check done on that difference could let it through.
    for (Integer bad : {0, 4, -1, std::numeric_limits<Integer>::min()}) {
        EXPECT_EQ(VariantErrorText([&] { a[bad]; }), SVarArrayBounds) << bad;
        EXPECT_EQ(VariantErrorText([&] { a.PutElement({bad}, 1); }), SVarArrayBounds) << bad;
    }
    // The number of indexes must match the number of dimensions, and a dimension outside 1 to the
    // count raises the same bounds error.
    EXPECT_EQ(VariantErrorText([&] { a.GetElement({1, 1}); }), SVarArrayBounds);
    EXPECT_EQ(VariantErrorText([&] { VarArrayLowBound(a, 0); }), SVarArrayBounds);
    EXPECT_EQ(VariantErrorText([&] { VarArrayHighBound(a, 2); }), SVarArrayBounds);

    Variant strings = VarArrayCreate({0, 1}, varOleStr);
    EXPECT_EQ(VarType(strings[0]), varOleStr);
    strings.PutElement({1}, 12);
    EXPECT_EQ(strings[1].AsString(), u"12");

    // The switches arrays: variants that start Unassigned.
    Variant patch = VarArrayCreate({0, 1}, varVariant);
    EXPECT_TRUE(VarIsEmpty(patch[0]));
    // A varVariant array stores the value with its own kind, so True stays a varBoolean, whereas
    // the varOleStr array above turned 12 into "12".
    patch.PutElement({1}, true);
    EXPECT_TRUE(patch[1].AsBoolean());
    EXPECT_EQ(VarType(patch[1]), varBoolean);
}

TEST_F(VariantTest, MultiDimensionalAndEmptyArrays) {
    // Two pairs make two dimensions, 0 to 1 and 5 to 7, six elements in all. The values i * 10 + j
    // differ in each cell (5, 6, 7, 15, 16, 17), so two cells sharing storage or a swapped index
    // would show.
    Variant m = VarArrayCreate({0, 1, 5, 7}, varVariant);
    EXPECT_EQ(VarArrayDimCount(m), 2);
    EXPECT_EQ(VarArrayLowBound(m, 2), 5);
    EXPECT_EQ(VarArrayHighBound(m, 2), 7);
    for (Integer i = 0; i <= 1; ++i)
        for (Integer j = 5; j <= 7; ++j)
            m.PutElement({i, j}, i * 10 + j);
    EXPECT_EQ(m.GetElement({0, 7}).AsInteger(), 7);
    EXPECT_EQ(m.GetElement({1, 5}).AsInteger(), 15);
    // A single index on two dimensions raises; it does not return a row.
    EXPECT_EQ(VariantErrorText([&] { m.GetElement({1}); }), SVarArrayBounds);
    EXPECT_EQ(VariantErrorText([&] { m.GetElement({2, 5}); }), SVarArrayBounds);
    EXPECT_EQ(VariantErrorText([&] { m.GetElement({0, 4}); }), SVarArrayBounds);

    // A high bound exactly one below the low bound makes a valid array with no elements, so even
    // index 0 is outside. A wider gap such as {5, 3} is refused below.
    Variant none = VarArrayCreate({0, -1}, varVariant);
    EXPECT_EQ(VarArrayLowBound(none, 1), 0);
    EXPECT_EQ(VarArrayHighBound(none, 1), -1);
    EXPECT_EQ(VariantErrorText([&] { none[0]; }), SVarArrayBounds);

    // Creation needs at least one complete pair of bounds and an element kind that can be stored,
    // which excludes varNull and a kind already carrying varArray.
    EXPECT_EQ(VariantErrorText([] { VarArrayCreate({0}, varVariant); }), SVarArrayCreate);
    EXPECT_EQ(VariantErrorText([] { VarArrayCreate({}, varVariant); }), SVarArrayCreate);
    EXPECT_EQ(VariantErrorText([] { VarArrayCreate({5, 3}, varVariant); }), SVarArrayCreate);
    EXPECT_EQ(VariantErrorText([] { VarArrayCreate({0, 1}, varNull); }), SVarArrayCreate);
    EXPECT_EQ(VariantErrorText([] { VarArrayCreate({0, 1}, varArray | varInteger); }), SVarArrayCreate);
    EXPECT_EQ(VariantErrorText([] {
                  // Each dimension fits an Integer by itself, but 2147483647 times 2 is 4294967294
                  // elements, so the product has to be checked as well.
                  VarArrayCreate({0, std::numeric_limits<Integer>::max() - 1, 0, 1}, varByte);
              }),
              SVarArrayCreate);

    Variant scalar = 5;
    // Asking a scalar for its dimension count is allowed and gives 0, which makes it a way to test
    // before indexing; the other array calls raise.
    EXPECT_EQ(VarArrayDimCount(scalar), 0);
    EXPECT_EQ(VariantErrorText([&] { scalar[0]; }), SVarNotArray);
    EXPECT_EQ(VariantErrorText([&] { scalar.PutElement({0}, 1); }), SVarNotArray);
    EXPECT_EQ(VariantErrorText([&] { VarArrayHighBound(scalar, 1); }), SVarNotArray);
}

TEST_F(VariantTest, VarArrayOfHoldsVariantsFromZero) {
    // The elements keep their own kinds, including Null and a nested array, which a second index
    // then reaches.
    Variant a = VarArrayOf({1, u"two", Null(), VarArrayOf({3, 4})});
    EXPECT_EQ(VarType(a), varArray | varVariant);
    EXPECT_EQ(VarArrayLowBound(a, 1), 0);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(VarType(a[0]), varInteger);
    EXPECT_EQ(a[1].AsString(), u"two");
    EXPECT_TRUE(VarIsNull(a[2]));
    EXPECT_EQ(a[3][1].AsInteger(), 4);
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}

TEST_F(VariantTest, CopiesAreIndependent) {
    Variant a = VarArrayOf({1, VarArrayOf({2})});
    Variant b = a;
    b.PutElement({0}, 10);
    // This is a separate value, so changing it does not reach b until PutElement stores it back.
    // The array nested in a must still hold 2 afterwards, which shows that copying a duplicated
    // the inner array too.
    Variant inner = b[1];
    inner.PutElement({0}, 20);
    b.PutElement({1}, inner);
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(a[1][0].AsInteger(), 2);
    EXPECT_EQ(b[1][0].AsInteger(), 20);

    Variant c = u"text";
    // c gives up its string for the array here. The write to a comes after the assignment, so c
    // would read 99 if the two shared storage.
    c = a; // assignment copies too
    a.PutElement({0}, 99);
    EXPECT_EQ(c[0].AsInteger(), 1);
    Variant& self = c;
    // Releasing the old array before copying the source would lose the value here, as both are the
    // same object. c is not read again once it has been moved from.
    c = self; // self-assignment keeps the value
    EXPECT_EQ(c[0].AsInteger(), 1);
    Variant moved = std::move(c);
    EXPECT_EQ(moved[0].AsInteger(), 1);
}

// ---- the open array

TEST_F(VariantTest, OpenArrayValuesBecomeVariants) {
    TObject obj;
    struct Case {
        TVarRec Rec;
        TVarType Type;
        Variant Expected;
    };
    // A narrow and a wide character both become strings. A Variant inside the record passes
    // through with its own kind, so Word(3) stays varWord and is not widened to Integer.
    const Case cases[] = {
        {5, varInteger, 5},        {Int64(1) << 40, varInt64, Int64(1) << 40},
        {1.5, varDouble, 1.5},     {Curr(25000), varCurrency, Curr(25000)},
        {true, varBoolean, true},  {u'x', varUString, u"x"},
        {'y', varUString, u"y"},   {u"text", varUString, u"text"},
        {&obj, varObject, &obj},   {Variant(Word(3)), varWord, Word(3)},
        {Null(), varNull, Null()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Variant v = VarRecToVariant(cases[i].Rec);
        EXPECT_EQ(VarType(v), cases[i].Type) << i;
        EXPECT_TRUE(VarSameValue(v, cases[i].Expected)) << i;
    }
    // A null pointer and a class reference can be held in a TVarRec but have no variant form, so
    // the conversion raises.
    EXPECT_EQ(VariantErrorText([] { VarRecToVariant(TVarRec(nullptr)); }), SInvalidVarCast);
    EXPECT_EQ(VariantErrorText([] { VarRecToVariant(TVarRec(TObject::StaticClass())); }), SInvalidVarCast);
    // The record and the array are temporaries that live until the end of this statement, so the
    // element is read within it.
    EXPECT_EQ(TVarRec(VarArrayOf({1, 2})).VVariant()[1].AsInteger(), 2);
}

} // namespace
} // namespace velmora
