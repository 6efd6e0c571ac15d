/*
 * Does integer and floating-point arithmetic with fixed rules for rounding, range and tolerance,
 * and generates pseudo-random numbers. The float-to-integer conversions first make a whole number,
 * then pass it through ToInteger, which raises EInvalidOp for what does not fit. Both Random
 * overloads advance one shared state, RandSeed, so a repeated sequence needs the same order of
 * calls to them.
 */
#include "platform/rtl/mathutils.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

constexpr Double kResolution = 1E-12;

[[noreturn]] void InvalidOp() {
    throw EInvalidOp(SInvalidOp);
}

// x, already integral, as a T; EInvalidOp when it is NaN or outside T.
template <typename T> T ToInteger(Double x) {
    // The upper bound 2^63 (or 2^31) is exact as a double; the lower is -2^n.
    constexpr Double hi = -static_cast<Double>(std::numeric_limits<T>::min());
    // Negated so that NaN, which fails both comparisons, is refused too. For Integer, -2147483648
    // passes and 2147483648 does not.
    if (!(x >= -hi && x < hi)) InvalidOp();
    return static_cast<T>(x);
}

} // namespace

Integer MulDiv(Integer a, Integer b, Integer c) {
    if (c == 0) return -1;
    Int64 p = static_cast<Int64>(a) * b;
    Int64 q = p / c, r = p % c;
    // Steps away from zero when the remainder is at least half of c: 7 / 2 gives 3 remainder 1,
    // then 4. The sign comes from p and c because q may be 0, as in -1 / 2, which gives -1.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<Int64>(c) : c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q < std::numeric_limits<Integer>::min() || q > std::numeric_limits<Integer>::max()) return -1;
    return static_cast<Integer>(q);
}

Int64 Round(Double x) {
    // nearbyint follows the current rounding mode; halves go to even in the default one.
    return ToInteger<Int64>(std::nearbyint(x));
}
Int64 Trunc(Double x) {
    return ToInteger<Int64>(std::trunc(x));
}
Integer Ceil(Double x) {
    return ToInteger<Integer>(std::ceil(x));
}
Integer Floor(Double x) {
    return ToInteger<Integer>(std::floor(x));
}

Double Int(Double x) {
    return std::trunc(x);
}

Double Frac(Double x) {
    // Infinity minus infinity would give NaN; a NaN argument passes through.
    if (std::isinf(x)) InvalidOp();
    return x - std::trunc(x);
}

Integer Sign(Integer v) {
    return (v > 0) - (v < 0);
}
Integer Sign(Int64 v) {
    return (v > 0) - (v < 0);
}
Integer Sign(Double v) {
    return (v > 0) - (v < 0);
}

Integer Min(Integer a, Integer b) {
    return a < b ? a : b;
}
Int64 Min(Int64 a, Int64 b) {
    return a < b ? a : b;
}
Double Min(Double a, Double b) {
    return a < b ? a : b;
}
Integer Max(Integer a, Integer b) {
    return a > b ? a : b;
}
Int64 Max(Int64 a, Int64 b) {
    return a > b ? a : b;
}
Double Max(Double a, Double b) {
    return a > b ? a : b;
}

Boolean InRange(Integer v, Integer Min, Integer Max) {
    return v >= Min && v <= Max;
}
Boolean InRange(Int64 v, Int64 Min, Int64 Max) {
    return v >= Min && v <= Max;
}
Boolean InRange(Double v, Double Min, Double Max) {
    return v >= Min && v <= Max;
}

Integer EnsureRange(Integer v, Integer Min, Integer Max) {
    return v < Min ? Min : (v > Max ? Max : v);
}
Int64 EnsureRange(Int64 v, Int64 Min, Int64 Max) {
    return v < Min ? Min : (v > Max ? Max : v);
}
Double EnsureRange(Double v, Double Min, Double Max) {
    return v < Min ? Min : (v > Max ? Max : v);
}

Boolean IsZero(Double a, Double Epsilon) {
    if (Epsilon == 0) Epsilon = kResolution;
    return std::fabs(a) <= Epsilon;
}

Boolean SameValue(Double a, Double b, Double Epsilon) {
    // For values near 1000000 the tolerance is about 1E-6; near zero it stays at 1E-12 rather than
    // shrinking to nothing.
    if (Epsilon == 0) Epsilon = Max(Min(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
    return a > b ? (a - b) <= Epsilon : (b - a) <= Epsilon;
}

Integer RandSeed = 0;

namespace {

// A linear congruential step on the 32-bit state (unsigned, so it wraps).
Cardinal NextRandom() {
    Cardinal s = static_cast<Cardinal>(RandSeed) * 0x08088405u + 1u;
    RandSeed = static_cast<Integer>(s);
    return s;
}

} // namespace

void Randomize() {
    UInt64 ms = Clock::Milliseconds();
    Double now = Clock::NowValue();
    UInt64 bits;
    std::memcpy(&bits, &now, sizeof bits);
    // The cast keeps the low 32 bits, so the high half of the clock value is folded in first.
    RandSeed = static_cast<Integer>(static_cast<Cardinal>(ms ^ bits ^ (bits >> 32)));
}

Double Random() {
    // The largest state, 2^32 - 1, still gives less than 1.
    return static_cast<Double>(NextRandom()) * (1.0 / 4294967296.0);
}

Integer Random(Integer Range) {
    // The high half of state * |Range|: uniform in [0, |Range|).
    Int64 magnitude = Range < 0 ? -static_cast<Int64>(Range) : Range;
    // State 0x80000000 with a Range of 10 gives 5; a Range of 0 gives 0 but still advances the
    // state.
    Int64 r = static_cast<Int64>((static_cast<UInt64>(NextRandom()) * static_cast<UInt64>(magnitude)) >> 32);
    return static_cast<Integer>(Range < 0 ? -r : r);
}

} // namespace velmora
