// Dates and times: TDateTime is days since 1899-12-30. The integral part is
// the day (negative before 1899-12-30) and the absolute value of the
// fractional part is the time of day, so -1.25 is 1899-12-29 06:00.
// Calendar years run from 1 to 9999 (proleptic Gregorian).
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"

#include <array>

namespace velmora {

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days from 0001-01-01 to 1899-12-31.
inline constexpr Integer DateDelta = 693594;

// Days of each month, indexed [IsLeapYear(year)][month] with months 1..12.
using TDayTable = std::array<Word, 13>;
inline constexpr std::array<TDayTable, 2> MonthDays{{
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

Boolean IsLeapYear(Word Year);
// Raises EConvertError for a month outside 1..12.
Word DaysInAMonth(Word AYear, Word AMonth);
Word DaysInMonth(TDateTime AValue);

// Encoding: the Try forms answer False out of range, the others raise
// EConvertError (SDateEncodeError, STimeEncodeError).
Boolean TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
Boolean TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
Boolean TryEncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                          Word AMilliSecond, TDateTime& AValue);
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
TDateTime EncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                         Word AMilliSecond);

// Decoding rounds to the millisecond (23:59:59.9996 is the next midnight).
// A value outside years 1..9999, NaN or infinite raises EConvertError
// (SInvalidDateTime), here and in every routine below that reads a value.
void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime AValue, Word& AYear, Word& AMonth, Word& ADay, Word& AHour, Word& AMinute,
                    Word& ASecond, Word& AMilliSecond);
// Also answers the day of the week (1 = Sunday); the result is IsLeapYear.
Boolean DecodeDateFully(TDateTime DateTime, Word& Year, Word& Month, Word& Day, Word& DOW);

// 1 = Sunday ... 7 = Saturday.
Word DayOfWeek(TDateTime DateTime);
// Moves by whole months keeping the time of day; a day past the end of the
// target month becomes its last day (Jan 31 + 1 month = Feb 28 or 29).
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths = 1);
// Moves by whole days keeping the time of day, also across 1899-12-30.
TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays = 1);
// The day at midnight, and the time of day as a value in [0, 1).
TDateTime DateOf(TDateTime AValue);
TDateTime TimeOf(TDateTime AValue);
// Replace one half of a value, keeping the other.
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime);
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate);

// The platform clock's date and time (virtual in tests).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Formatting with the date-time format language (d, dd, ddd, dddd, ddddd,
// dddddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz, c, t, tt,
// am/pm, a/p, ampm, '/', ':', quoted literals). An empty format means "c".
String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings);

String DateToStr(TDateTime DateTime);
String DateToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings);
String TimeToStr(TDateTime DateTime);
String TimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings);
String DateTimeToStr(TDateTime DateTime);
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings);

// Parsing. Dates are two or three numbers in the short date format's order
// (MDY, DMY or YMD) split by DateSeparator; two numbers take the current
// year; a year of one or two digits falls in the TwoDigitYearCenturyWindow.
// Times are h[:n[:s[.z]]] with an optional AM/PM marker before or after.
// The plain forms raise EConvertError (SInvalidDate, SInvalidTime,
// SInvalidDateTime); the Def forms answer the default instead.
Boolean TryStrToDate(const String& S, TDateTime& Value);
Boolean TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
Boolean TryStrToTime(const String& S, TDateTime& Value);
Boolean TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
Boolean TryStrToDateTime(const String& S, TDateTime& Value);
Boolean TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
TDateTime StrToDate(const String& S);
TDateTime StrToDate(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToTime(const String& S);
TDateTime StrToTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTime(const String& S);
TDateTime StrToDateTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateDef(const String& S, TDateTime Default);
TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
TDateTime StrToTimeDef(const String& S, TDateTime Default);
TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);

} // namespace velmora
