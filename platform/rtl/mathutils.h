// The platform's arithmetic routines: MulDiv, the float-to-integer
// conversions (banker's Round), comparisons with a tolerance, ranges, and the
// seedable pseudo-random generator.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit an Integer.
Integer MulDiv(Integer a, Integer b, Integer c);

// Float to integer. Round takes halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4). NaN, infinities and values beyond the result type raise
// EInvalidOp.
Int64 Round(Double x);
Int64 Trunc(Double x);
Integer Ceil(Double x);
Integer Floor(Double x);
// The integer and fractional parts, with the sign of x.
Double Int(Double x);
Double Frac(Double x);

// -1, 0 or 1.
Integer Sign(Integer v);
Integer Sign(Int64 v);
Integer Sign(Double v);

Integer Min(Integer a, Integer b);
Int64 Min(Int64 a, Int64 b);
Double Min(Double a, Double b);
Integer Max(Integer a, Integer b);
Int64 Max(Int64 a, Int64 b);
Double Max(Double a, Double b);

// Whether Min <= v <= Max.
Boolean InRange(Integer v, Integer Min, Integer Max);
Boolean InRange(Int64 v, Int64 Min, Int64 Max);
Boolean InRange(Double v, Double Min, Double Max);
// v clamped into Min..Max.
Integer EnsureRange(Integer v, Integer Min, Integer Max);
Int64 EnsureRange(Int64 v, Int64 Min, Int64 Max);
Double EnsureRange(Double v, Double Min, Double Max);

// Tolerant comparisons; an Epsilon of 0 means the default resolution (1E-12,
// relative to the smaller magnitude for SameValue).
Boolean IsZero(Double a, Double Epsilon = 0);
Boolean SameValue(Double a, Double b, Double Epsilon = 0);

// The generator's state. Setting it repeats a sequence; Randomize seeds it
// from the platform clock.
extern Integer RandSeed;
void Randomize();
// A value in [0, 1).
Double Random();
// An integer in [0, Range) (in (Range, 0] for a negative Range).
Integer Random(Integer Range);

} // namespace velmora
