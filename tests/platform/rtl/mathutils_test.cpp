/*
 * Checks integer scaling, conversions from floating point to integers, range and tolerance
 * comparisons, and the random generator. Most expected values sit on a boundary: exact halves, the
 * ends of the 32-bit and 64-bit ranges, and the edges of an interval. The random tests share the
 * global RandSeed, which they set or read directly, and rely on it being 0 when a test begins.
 */
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "tests/support/fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class MathUtilsTest : public VelmoraTest {};

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();
constexpr Integer kMinInt = std::numeric_limits<Integer>::min();

// The product is formed at full width, divided, and rounded with halves going away from zero:
// 5*3/2 is 7.5 and gives 8, and with one negative operand -8. A zero divisor or a result outside
// Integer yields -1, which a caller cannot tell from a true result of -1.
TEST_F(MathUtilsTest, MulDivRoundsHalfAwayFromZeroWithoutOverflow) {
    struct Case {
        Integer a, b, c, expected;
    };
    const Case cases[] = {
        {16, 120, 96, 20},
        {5, 3, 2, 8}, // 7.5
        {-5, 3, 2, -8},
        {5, -3, 2, -8},
        {5, 3, -2, -8},
        {-5, -3, -2, -8},
        {7, 1, 3, 2}, // 2.33
        {8, 1, 3, 3}, // 2.67
        {-7, 1, 3, -2},
        {kMaxInt, kMaxInt, kMaxInt, kMaxInt}, // the product needs 64 bits
        {kMinInt, 1, 1, kMinInt},
        {kMaxInt, 2, 1, -1}, // the result does not fit
        {kMinInt, -1, 1, -1},
        {5, 3, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(MathUtilsTest, FloatToIntegerConversions) {
    struct Case {
        double x;
        // Round takes halves to the even neighbour, so 1.5 and 2.5 both give 2. Trunc cuts toward
        // zero, so -2.75 gives -2.
        Int64 round, trunc;
        Integer ceil, floor;
        // Keeps the sign of x, so Int(x) and Frac(x) add up to x: -2.75 splits into -2 and -0.75.
        double frac;
    };
    const Case cases[] = {
        {0.5, 0, 0, 1, 0, 0.5},       {1.5, 2, 1, 2, 1, 0.5},         {2.5, 2, 2, 3, 2, 0.5},
        {3.5, 4, 3, 4, 3, 0.5},       {-2.5, -2, -2, -2, -3, -0.5},   {-3.5, -4, -3, -3, -4, -0.5},
        {2.4999, 2, 2, 3, 2, 0.4999}, {-2.75, -3, -2, -2, -3, -0.75}, {7, 7, 7, 7, 7, 0},
        {-0.0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Round(c.x), c.round);
        EXPECT_EQ(Trunc(c.x), c.trunc);
        EXPECT_EQ(Ceil(c.x), c.ceil);
        EXPECT_EQ(Floor(c.x), c.floor);
        // A tolerance is needed because 2.4999 minus 2 is not exactly the double nearest to
        // 0.4999.
        EXPECT_NEAR(Frac(c.x), c.frac, 1e-12);
        EXPECT_EQ(Int(c.x), static_cast<double>(c.trunc));
    }
    EXPECT_EQ(Round(4503599627370497.0), 4503599627370497); // integral values beyond 2^52 stay exact
    // -2^63 is the lowest Int64 and is exact as a double, so it must pass, whereas +2^63 is one
    // too many and raises in the next test.
    EXPECT_EQ(Trunc(-9223372036854775808.0), std::numeric_limits<Int64>::min());
}

TEST_F(MathUtilsTest, ConversionsOutOfRangeRaiseInvalidOp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The Int64 range ends near 9.22e18, so 9.3e18 lies just outside it on either side.
    for (double x : {nan, inf, -inf, 9.3e18, -9.3e18}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(Round(x), EInvalidOp);
        EXPECT_THROW(Trunc(x), EInvalidOp);
    }
    EXPECT_THROW(Round(9223372036854775808.0), EInvalidOp); // 2^63
    // The check applies to the rounded result, not to x: the ceiling is 2147483648, one past the
    // largest Integer, while the floor of the same number still fits.
    EXPECT_THROW(Ceil(2147483647.5), EInvalidOp);
    EXPECT_EQ(Floor(2147483647.5), kMaxInt);
    EXPECT_THROW(Floor(-2147483648.5), EInvalidOp);
    EXPECT_THROW(Frac(inf), EInvalidOp);
    // The loop above already requires Trunc(nan) to raise, so this block checks the message, and
    // that the error can be caught as EMathError.
    try {
        Trunc(nan);
    } catch (const EMathError& e) {
        EXPECT_EQ(e.Message(), u"Invalid floating point operation");
    }
}

TEST_F(MathUtilsTest, SignsRangesAndComparisons) {
    EXPECT_EQ(Sign(-5), -1);
    EXPECT_EQ(Sign(Int64(0)), 0);
    EXPECT_EQ(Sign(0.001), 1);
    EXPECT_EQ(Sign(-0.0), 0);
    EXPECT_EQ(Min(3, -4), -4);
    EXPECT_EQ(Max(Int64(3), Int64(1) << 40), Int64(1) << 40);
    EXPECT_EQ(Max(-0.5, -0.25), -0.25);
    // Both ends of the range belong to it.
    EXPECT_TRUE(InRange(5, 5, 10));
    EXPECT_TRUE(InRange(10, 5, 10));
    EXPECT_FALSE(InRange(11, 5, 10));
    EXPECT_FALSE(InRange(4.999, 5.0, 10.0));
    EXPECT_EQ(EnsureRange(11, 5, 10), 10);
    EXPECT_EQ(EnsureRange(-3, 5, 10), 5);
    EXPECT_EQ(EnsureRange(Int64(7), Int64(5), Int64(10)), 7);
    EXPECT_EQ(EnsureRange(0.5, 1.0, 2.0), 1.0);

    // The default tolerance lies between 1e-13 and 1e-11. A second argument replaces it.
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_TRUE(IsZero(0.05, 0.1));
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_TRUE(SameValue(1e10, 1e10 + 0.001)); // tolerance relative to the magnitude
    // At 1e10 a difference of 1 is a relative 1e-10 and counts, while the 0.001 above is a
    // relative 1e-13 and does not.
    EXPECT_FALSE(SameValue(1e10, 1e10 + 1));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1.0, 1.0001, 0.001));
}

TEST_F(MathUtilsTest, RandomRepeatsForTheSameSeedAndStaysInRange) {
    EXPECT_EQ(RandSeed, 0); // every test starts from the same seed
    std::vector<Integer> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Random(1000));
    // Putting the seed back restarts the sequence, so the next 20 numbers must equal the first 20.
    RandSeed = 0;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random(1000), first[static_cast<size_t>(i)]);

    RandSeed = 12345;
    int buckets[10] = {};
    for (int i = 0; i < 10000; ++i) {
        double r = Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // Relies on the assertions just above: they leave the test if r is outside [0, 1), where
        // the index would miss the ten buckets.
        ++buckets[static_cast<int>(r * 10)];
        Integer n = Random(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
    }
    // 10000 draws over ten buckets average 1000 each. The seed is fixed, so the counts are the
    // same on each run and the margin of 150 cannot fail by chance.
    for (int b : buckets)
        EXPECT_NEAR(b, 1000, 150);
    EXPECT_EQ(Random(0), 0);
    for (int i = 0; i < 100; ++i) {
        // A negative range mirrors the positive one: -5 yields -4 to 0.
        Integer n = Random(-5);
        ASSERT_LE(n, 0);
        ASSERT_GT(n, -5);
    }
}

TEST_F(MathUtilsTest, RandomizeSeedsFromTheClock) {
    Randomize();
    Integer a = RandSeed;
    // Moves the clock between the two calls, so that they seed from different times.
    Clock::Advance(1);
    Randomize();
    EXPECT_NE(RandSeed, a);
}

} // namespace
} // namespace velmora
