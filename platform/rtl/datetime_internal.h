// Inside the runtime library: a date-time value taken apart in one pass,
// for the formatter, which needs every part of it at once. Inline, so the
// formatter keeps the parts in registers and computes only what it reads.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/types.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace velmora {

inline constexpr Int64 MinDateTimeDay = -693593; // 0001-01-01
inline constexpr Int64 MaxDateTimeDay = 2958465; // 9999-12-31

// Raises EConvertError naming a value outside the calendar.
[[noreturn]] void RaiseInvalidDateTime(TDateTime Value);

// A value taken apart: the calendar day and the milliseconds of its time.
struct TDaySplit {
    Int64 Day = 0;
    Integer MSec = 0;
};

// The day is the integral part and the time the absolute value of the
// fraction. Rounding to the millisecond may carry into the next day.
inline TDaySplit SplitDateTime(TDateTime value) {
    // One test for NaN, the infinities and the range: every comparison
    // with NaN is false.
    if (!(value > MinDateTimeDay - 1.0 && value < MaxDateTimeDay + 1.0)) [[unlikely]]
        RaiseInvalidDateTime(value);
    // The range check above keeps the value far inside Int64, where the
    // integral part and the fraction split exactly.
    TDaySplit s;
    s.Day = static_cast<Int64>(value);
    const double frac = std::fabs(value - static_cast<double>(s.Day)) * MSecsPerDay;
    // Rounded half away from zero, as llround, without the library call.
    Int64 ms = static_cast<Int64>(frac);
    if (frac - static_cast<double>(ms) >= 0.5) ++ms;
    if (ms >= MSecsPerDay) {
        ms = 0;
        ++s.Day;
        // Only the last day can carry out of the calendar.
        if (s.Day > MaxDateTimeDay) [[unlikely]]
            RaiseInvalidDateTime(value);
    }
    s.MSec = static_cast<Integer>(ms);
    return s;
}

// The parts of a value as the formatter writes them: each below 100, so a
// text of fixed width is made of digit pairs looked up by group.
enum class TDigitsOf : std::uint8_t { Day, Month, Century, YearOfCentury, Hour, Hour12, Min, Sec, CentiSec, MSecDigit };
inline constexpr unsigned kDigitGroups = 10;

struct TDateTimeParts {
    std::array<std::uint32_t, kDigitGroups> Groups{}; // in the order of TDigitsOf
    // Days since 0000-03-01, a Wednesday; the weekday only when asked.
    std::uint32_t DayCount = 0;

    unsigned Group(TDigitsOf g) const { return Groups[unsigned(g)]; }
    unsigned Day() const { return Group(TDigitsOf::Day); }
    unsigned Month() const { return Group(TDigitsOf::Month); }
    unsigned Year() const { return Group(TDigitsOf::Century) * 100u + Group(TDigitsOf::YearOfCentury); }
    unsigned Hour() const { return Group(TDigitsOf::Hour); }
    unsigned Min() const { return Group(TDigitsOf::Min); }
    unsigned Sec() const { return Group(TDigitsOf::Sec); }
    unsigned MSec() const { return Group(TDigitsOf::CentiSec) * 10u + Group(TDigitsOf::MSecDigit); }
    unsigned DayOfWeek() const { return (DayCount + 3) % 7 + 1; } // 1 = Sunday
    bool HasTime() const {
        return (Group(TDigitsOf::Hour) | Group(TDigitsOf::Min) | Group(TDigitsOf::Sec) | Group(TDigitsOf::CentiSec) |
                Group(TDigitsOf::MSecDigit)) != 0;
    }
};

// The parts DecodeDateFully and DecodeTime answer, from one split of the
// value; raises EConvertError as they do for a value outside the calendar.
[[gnu::always_inline]] inline void DecodeDateTimeParts(TDateTime Value, TDateTimeParts& p) {
    const TDaySplit s = SplitDateTime(Value);
    auto set = [&p](TDigitsOf g, std::uint32_t v) { p.Groups[unsigned(g)] = v; };
    // The calendar from the day count in closed form, without DayToDate's
    // walk through the months: eras of 400 years and then years counted
    // from 0000-03-01, each step a multiply and a shift (Euclidean affine
    // functions in place of the divisions by 1461, 36524 and 153). Every
    // valid day is a positive count below 2^22 from there, so the sums
    // run unsigned in 32 bits; the formatter's tests compare it with
    // DecodeDate on every day of the calendar.
    const std::uint32_t z = static_cast<std::uint32_t>(s.Day + 693899); // day 0 (1899-12-30) is day 693899
    const std::uint32_t n1 = 4 * z + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t n2 = (n1 % 146097) | 3; // 4 * (day of the century) + 3
    const std::uint64_t p2 = std::uint64_t(2939745) * n2;
    const std::uint32_t yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745 / 4; // 0 = March 1
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const std::uint32_t month = n3 >> 16; // 3 = March ... 14 = February
    const bool january = dayOfYear >= 306; // January or February: the next year
    set(TDigitsOf::Day, (n3 & 0xFFFF) / 2141 + 1);
    set(TDigitsOf::Month, january ? month - 12 : month);
    // January and February of a year ending in 00 start the next century.
    const std::uint32_t year = yearOfCentury + (january ? 1 : 0);
    const bool nextCentury = year == 100;
    set(TDigitsOf::Century, century + (nextCentury ? 1 : 0));
    set(TDigitsOf::YearOfCentury, nextCentury ? 0 : year);
    p.DayCount = z;
    const std::uint32_t ms = static_cast<std::uint32_t>(s.MSec);
    const std::uint32_t secs = ms / MSecsPerSec;
    const std::uint32_t mins = secs / SecsPerMin;
    const std::uint32_t hour = mins / MinsPerHour;
    const std::uint32_t msec = ms - secs * MSecsPerSec;
    set(TDigitsOf::Hour, hour);
    set(TDigitsOf::Hour12, hour == 0 ? 12 : hour > 12 ? hour - 12 : hour);
    set(TDigitsOf::Min, mins - hour * MinsPerHour);
    set(TDigitsOf::Sec, secs - mins * SecsPerMin);
    set(TDigitsOf::CentiSec, msec / 10);
    set(TDigitsOf::MSecDigit, msec % 10);
}

} // namespace velmora
