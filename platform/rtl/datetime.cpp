/*
 * Converts between TDateTime values and calendar fields, and does date arithmetic on them. Reading
 * a value starts with SplitDateTime, which yields a signed day number and the milliseconds of that
 * day; DayToDate and DateToDay then map day numbers to year, month and day and back. Arithmetic
 * works on the split parts and joins them again with Compose, because the fraction of a negative
 * value counts away from zero and plain addition would shift the time. No state is kept between
 * calls.
 */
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

// Day -1 with 21600000 ms gives -1 - 0.25 = -1.25; adding the fraction would give -0.75, another
// day and time.
TDateTime Compose(Int64 day, Integer msec) {
    double time = static_cast<double>(msec) / MSecsPerDay;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// Peels off 400-, 100-, 4- and 1-year blocks, then whole months. Day 0 gives t = 693593, blocks 4,
// 2, 24 and 2, so year 1899 with 363 days left; January to November take 334, leaving 29, December
// 30. The day must not precede 0001-01-01, as the divisions assume t >= 0.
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

// Inverse of DayToDate; callers check the fields first. For 1900-01-01, 1899 full years give
// 693135 + 474 - 18 + 4 = 693595 days, plus 1, minus DateDelta, is day 2.
Int64 DateToDay(Word year, Word month, Word day) {
    const TDayTable& table = MonthDays[IsLeapYear(year)];
    Int64 d = day;
    for (Word m = 1; m < month; ++m)
        d += table[m];
    Int64 y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + d - DateDelta;
}

} // namespace

void RaiseInvalidDateTime(TDateTime Value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, Value);
    String text = Utf8ToString(std::string_view(buf, res.ptr - buf));
    String msg = SInvalidDateTime;
    // The message must contain %s, since replace throws std::out_of_range when find returns npos.
    msg.replace(msg.find(u"%s"), 2, text);
    throw EConvertError(msg);
}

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
    // Month is tested before DaysInAMonth is reached, because that call throws on a bad month
    // instead of answering False.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
        return false;
    Date = static_cast<double>(DateToDay(Year, Month, Day));
    return true;
}

Boolean TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin || MSec >= MSecsPerSec) return false;
    // At most 86399999, so the fraction stays below 1.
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
    // Same sign rule as Compose. AValue is written only once both halves have passed.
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
    DayToDate(SplitDateTime(DateTime).Day, Year, Month, Day);
}

void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    Integer ms = SplitDateTime(DateTime).MSec;
    MSec = static_cast<Word>(ms % MSecsPerSec);
    ms /= MSecsPerSec;
    Sec = static_cast<Word>(ms % SecsPerMin);
    ms /= SecsPerMin;
    Min = static_cast<Word>(ms % MinsPerHour);
    Hour = static_cast<Word>(ms / MinsPerHour);
}

// Both calls split the same value, so a time that rounds up to midnight gives 00:00 together with
// the next day's date.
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

Word DayOfWeek(TDateTime DateTime) {
    // 1899-12-30 (day 0) was a Saturday.
    Int64 r = (SplitDateTime(DateTime).Day + 6) % 7;
    // The remainder of a negative day can be negative: day -7 gives -1, raised to 6, so 7,
    // Saturday like day 0.
    if (r < 0) r += 7;
    return static_cast<Word>(r + 1);
}

TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
    TDaySplit s = SplitDateTime(DateTime);
    Word y, m, d;
    DayToDate(s.Day, y, m, d);
    // Months are counted from zero so that division carries the year: January 1900 plus 1 is
    // 22801, which is year 1900, remainder 1, February.
    Int64 months = Int64(y) * 12 + (m - 1) + NumberOfMonths;
    Int64 year = months / 12; // months >= 0 whenever the result is a valid year
    if (months < 0 || year < 1 || year > 9999) throw EConvertError(SDateEncodeError);
    Word newYear = static_cast<Word>(year);
    Word newMonth = static_cast<Word>(months % 12 + 1);
    Word lastDay = DaysInAMonth(newYear, newMonth);
    return Compose(DateToDay(newYear, newMonth, d < lastDay ? d : lastDay), s.MSec);
}

// Adding to the raw value would fail across day 0: -1.25 plus 2 is 0.75 (18:00), while the split
// parts give 1.25 (06:00).
TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays) {
    TDaySplit s = SplitDateTime(AValue);
    Int64 day = s.Day + ANumberOfDays;
    if (day < MinDateTimeDay || day > MaxDateTimeDay) throw EConvertError(SDateEncodeError);
    return Compose(day, s.MSec);
}

TDateTime DateOf(TDateTime AValue) {
    return static_cast<double>(SplitDateTime(AValue).Day);
}

TDateTime TimeOf(TDateTime AValue) {
    return static_cast<double>(SplitDateTime(AValue).MSec) / MSecsPerDay;
}

// The day part of NewTime is ignored. If either value is invalid, the exception leaves DateTime
// unchanged.
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
    DateTime = Compose(SplitDateTime(DateTime).Day, SplitDateTime(NewTime).MSec);
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
    DateTime = Compose(SplitDateTime(NewDate).Day, SplitDateTime(DateTime).MSec);
}

TDateTime Now() {
    return Clock::NowValue();
}

// Date and Time each read the clock, so a pair of calls can straddle midnight; split a single
// Now() when the halves must match.
TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

} // namespace velmora
