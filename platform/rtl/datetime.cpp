#include "platform/rtl/datetime.h"
#include "platform/rtl/datetime_internal.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <charconv>
#include <cstdint>
#include <cmath>

namespace velmora {

namespace {

constexpr Int64 MinDay = -693593; // 0001-01-01
constexpr Int64 MaxDay = 2958465; // 9999-12-31

// A value taken apart: the calendar day and the milliseconds of its time.
struct TDaySplit {
    Int64 Day = 0;
    Integer MSec = 0;
};

[[noreturn]] void RaiseInvalidValue(TDateTime value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    String text = Utf8ToString(std::string_view(buf, res.ptr - buf));
    String msg = SInvalidDateTime;
    msg.replace(msg.find(u"%s"), 2, text);
    throw EConvertError(msg);
}

// The day is the integral part and the time the absolute value of the
// fraction. Rounding to the millisecond may carry into the next day.
TDaySplit Split(TDateTime value) {
    if (!std::isfinite(value) || value <= MinDay - 1.0 || value >= MaxDay + 1.0) RaiseInvalidValue(value);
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
    }
    if (s.Day < MinDay || s.Day > MaxDay) RaiseInvalidValue(value);
    s.MSec = static_cast<Integer>(ms);
    return s;
}

TDateTime Compose(Int64 day, Integer msec) {
    double time = static_cast<double>(msec) / MSecsPerDay;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

void DayToDate(Int64 day, Word& year, Word& month, Word& dayOfMonth) {
    Int64 t = day + DateDelta - 1; // 0 = 0001-01-01
    Int64 n400 = t / 146097;
    t %= 146097;
    Int64 n100 = t / 36524;
    if (n100 == 4) n100 = 3; // the last day of a 400-year cycle
    t -= n100 * 36524;
    Int64 n4 = t / 1461;
    t %= 1461;
    Int64 n1 = t / 365;
    if (n1 == 4) n1 = 3; // the last day of a leap year
    t -= n1 * 365;
    year = static_cast<Word>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    const TDayTable& table = MonthDays[IsLeapYear(year)];
    Word m = 1;
    while (t >= table[m]) {
        t -= table[m];
        ++m;
    }
    month = m;
    dayOfMonth = static_cast<Word>(t + 1);
}

Int64 DateToDay(Word year, Word month, Word day) {
    const TDayTable& table = MonthDays[IsLeapYear(year)];
    Int64 d = day;
    for (Word m = 1; m < month; ++m)
        d += table[m];
    Int64 y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + d - DateDelta;
}

} // namespace

Boolean IsLeapYear(Word Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

Word DaysInAMonth(Word AYear, Word AMonth) {
    if (AMonth < 1 || AMonth > 12) throw EConvertError(SDateEncodeError);
    return MonthDays[IsLeapYear(AYear)][AMonth];
}

Word DaysInMonth(TDateTime AValue) {
    Word y, m, d;
    DecodeDate(AValue, y, m, d);
    return DaysInAMonth(y, m);
}

Boolean TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
        return false;
    Date = static_cast<double>(DateToDay(Year, Month, Day));
    return true;
}

Boolean TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin || MSec >= MSecsPerSec) return false;
    Integer ms = ((Hour * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec;
    Time = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

Boolean TryEncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                          Word AMilliSecond, TDateTime& AValue) {
    TDateTime date, time;
    if (!TryEncodeDate(AYear, AMonth, ADay, date) ||
        !TryEncodeTime(AHour, AMinute, ASecond, AMilliSecond, time))
        return false;
    AValue = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime r;
    if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError(SDateEncodeError);
    return r;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime r;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, r)) throw EConvertError(STimeEncodeError);
    return r;
}

TDateTime EncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                         Word AMilliSecond) {
    TDateTime date = EncodeDate(AYear, AMonth, ADay);
    TDateTime time = EncodeTime(AHour, AMinute, ASecond, AMilliSecond);
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
    DayToDate(Split(DateTime).Day, Year, Month, Day);
}

void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    Integer ms = Split(DateTime).MSec;
    MSec = static_cast<Word>(ms % MSecsPerSec);
    ms /= MSecsPerSec;
    Sec = static_cast<Word>(ms % SecsPerMin);
    ms /= SecsPerMin;
    Min = static_cast<Word>(ms % MinsPerHour);
    Hour = static_cast<Word>(ms / MinsPerHour);
}

void DecodeDateTime(TDateTime AValue, Word& AYear, Word& AMonth, Word& ADay, Word& AHour, Word& AMinute,
                    Word& ASecond, Word& AMilliSecond) {
    DecodeDate(AValue, AYear, AMonth, ADay);
    DecodeTime(AValue, AHour, AMinute, ASecond, AMilliSecond);
}

Boolean DecodeDateFully(TDateTime DateTime, Word& Year, Word& Month, Word& Day, Word& DOW) {
    DecodeDate(DateTime, Year, Month, Day);
    DOW = DayOfWeek(DateTime);
    return IsLeapYear(Year);
}

void DecodeDateTimeParts(TDateTime Value, TDateTimeParts& Parts) {
    const TDaySplit s = Split(Value);
    // The calendar from the day count in closed form, without DayToDate's
    // walk through the months: eras of 400 years and then years counted
    // from 0000-03-01, each step a multiply and a shift (Euclidean affine
    // functions in place of the divisions by 1461, 36524 and 153). Every
    // valid day is a positive count below 2^22 from there, so the sums
    // run unsigned in 32 bits; the formatter's tests compare it with
    // DecodeDate on every day of the calendar.
    const std::uint32_t z = std::uint32_t(s.Day + 693899); // day 0 (1899-12-30) is day 693899
    const std::uint32_t n1 = 4 * z + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t n2 = (n1 % 146097) | 3; // 4 * (day of the century) + 3
    const std::uint64_t p2 = std::uint64_t(2939745) * n2;
    const std::uint32_t yearOfCentury = std::uint32_t(p2 >> 32);
    const std::uint32_t dayOfYear = std::uint32_t(p2) / 2939745 / 4; // 0 = March 1
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const std::uint32_t month = n3 >> 16; // 3 = March ... 14 = February
    const bool january = dayOfYear >= 306; // January or February: the next year
    Parts.Day = static_cast<Word>((n3 & 0xFFFF) / 2141 + 1);
    Parts.Month = static_cast<Word>(january ? month - 12 : month);
    Parts.Year = static_cast<Word>(100 * century + yearOfCentury + (january ? 1 : 0));
    // 0000-03-01 was a Wednesday: z + 3 counts from a Sunday.
    Parts.DayOfWeek = static_cast<Word>((z + 3) % 7 + 1);
    std::uint32_t ms = std::uint32_t(s.MSec);
    Parts.MSec = static_cast<Word>(ms % MSecsPerSec);
    ms /= MSecsPerSec;
    Parts.Sec = static_cast<Word>(ms % SecsPerMin);
    ms /= SecsPerMin;
    Parts.Min = static_cast<Word>(ms % MinsPerHour);
    Parts.Hour = static_cast<Word>(ms / MinsPerHour);
}

Word DayOfWeek(TDateTime DateTime) {
    // 1899-12-30 (day 0) was a Saturday.
    Int64 r = (Split(DateTime).Day + 6) % 7;
    if (r < 0) r += 7;
    return static_cast<Word>(r + 1);
}

TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
    TDaySplit s = Split(DateTime);
    Word y, m, d;
    DayToDate(s.Day, y, m, d);
    Int64 months = Int64(y) * 12 + (m - 1) + NumberOfMonths;
    Int64 year = months / 12; // months >= 0 whenever the result is a valid year
    if (months < 0 || year < 1 || year > 9999) throw EConvertError(SDateEncodeError);
    Word newYear = static_cast<Word>(year);
    Word newMonth = static_cast<Word>(months % 12 + 1);
    Word lastDay = DaysInAMonth(newYear, newMonth);
    return Compose(DateToDay(newYear, newMonth, d < lastDay ? d : lastDay), s.MSec);
}

TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays) {
    TDaySplit s = Split(AValue);
    Int64 day = s.Day + ANumberOfDays;
    if (day < MinDay || day > MaxDay) throw EConvertError(SDateEncodeError);
    return Compose(day, s.MSec);
}

TDateTime DateOf(TDateTime AValue) {
    return static_cast<double>(Split(AValue).Day);
}

TDateTime TimeOf(TDateTime AValue) {
    return static_cast<double>(Split(AValue).MSec) / MSecsPerDay;
}

void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
    DateTime = Compose(Split(DateTime).Day, Split(NewTime).MSec);
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
    DateTime = Compose(Split(NewDate).Day, Split(DateTime).MSec);
}

TDateTime Now() {
    return Clock::NowValue();
}

TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

} // namespace velmora
