/*
 * Checks the calendar arithmetic, the formatter and the parsers for date-time values by running
 * tables of cases through a few small helpers. A value is a double whose integral part counts days
 * from 1899-12-30 and whose absolute fraction is the time of day, so values below zero get cases
 * of their own. Calls without a settings argument use the global FormatSettings, and parsed dates
 * with a short or absent year take it from Clock; both must therefore be set before the call under
 * test. Parsed values are mostly compared as text in a fixed format, and failed parses must leave
 * their output untouched.
 */
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace velmora {
namespace {

using test::VelmoraTest;

// Tests here assign the global FormatSettings and move the Clock without putting either back,
// while others expect English settings and a clock at 2026-12-21 10:00. They rely on starting from
// that state, whatever ran before.
class DateTimeTest : public VelmoraTest {};

// 2026-03-07 (a Saturday) 13:05:09.045
const TDateTime Sample = 46088.0 + (((13 * 60 + 5) * 60 + 9) * 1000 + 45) / 86400000.0;
// Neither value has a calendar day; they serve as input that must raise, and Nan also shows how
// such a value is spelled in the error text.
const TDateTime Nan = std::numeric_limits<double>::quiet_NaN();
const TDateTime Inf = std::numeric_limits<double>::infinity();

// Returns the text of the EConvertError raised by f, or a marker string when nothing is raised, so
// a missing error shows up as a plain text mismatch. An exception of another type passes through
// and fails the test.
String Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return u"<no EConvertError>";
}

// The dashes and the dot are literal in this format, but the colons print as the global
// TimeSeparator, so expected texts with colons hold only while that separator is a colon.
String Iso(TDateTime v) {
    return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v);
}

// ---- calendar

TEST_F(DateTimeTest, EncodeDateMatchesKnownSerialsAndWeekdays) {
    struct Case {
        Word Y, M, D;
        TDateTime Serial;
        Word DayOfWeek;
    };
    // Serials count from 1899-12-30, which is 0, and weekdays run from 1 for Sunday to 7 for
    // Saturday. The row for 1900-03-01 pins the century rule: January 1 is 2, 31 days later
    // February 1 is 33, and 28 more give 61, so 1900 has no February 29.
    const Case cases[] = {
        {1, 1, 1, -693593, 2},   {1600, 2, 29, -109512, 3}, {1752, 9, 14, -53797, 5},   {1899, 12, 29, -1, 6},
        {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},         {1900, 3, 1, 61, 5},
        {2000, 2, 29, 36585, 3}, {2026, 12, 21, 46377, 2},  {9999, 12, 31, 2958465, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Y << "-" << c.M << "-" << c.D);
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Serial);
        EXPECT_EQ(DayOfWeek(c.Serial), c.DayOfWeek);
        Word y, m, d, dow;
        // The return value tells whether the decoded year is a leap year; the date itself comes
        // back through the four outputs.
        EXPECT_EQ(DecodeDateFully(c.Serial, y, m, d, dow), IsLeapYear(c.Y));
        EXPECT_EQ(y, c.Y);
        EXPECT_EQ(m, c.M);
        EXPECT_EQ(d, c.D);
        EXPECT_EQ(dow, c.DayOfWeek);
    }
}

TEST_F(DateTimeTest, EveryDayOfTheCalendarRoundTrips) {
    // The first day, 0001-01-01, seeds the weekday chain, so the loop starts one day later. Its
    // own encoding is covered by the table of known serials.
    Word prevDow = DayOfWeek(-693593.0);
    for (Integer day = -693592; day <= 2958465; ++day) {
        Word y, m, d;
        DecodeDate(day, y, m, d);
        Word dow = DayOfWeek(day);
        ASSERT_EQ(EncodeDate(y, m, d), day) << y << "-" << m << "-" << d;
        // Weekdays must follow one another without a gap: after 2 comes 2 % 7 + 1 = 3, and after
        // Saturday 7 % 7 + 1 = 1, Sunday.
        ASSERT_EQ(dow, prevDow % 7 + 1) << day;
        prevDow = dow;
    }
}

TEST_F(DateTimeTest, LeapYearsAndMonthLengths) {
    // A century year is a leap year only when 400 divides it, which 2000 passes and 1900 does not.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2026));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2026, 4), 30);
    EXPECT_EQ(DaysInMonth(EncodeDate(2000, 2, 10)), 29);
    // The table is indexed by the leap-year flag first and then by the month counted from 1, so
    // December is index 12.
    EXPECT_EQ(MonthDays[true][2], 29);
    EXPECT_EQ(MonthDays[false][12], 31);
    EXPECT_THROW(DaysInAMonth(2026, 13), EConvertError);
}

TEST_F(DateTimeTest, EncodingOutOfRangeRaises) {
    struct DateCase {
        Word Y, M, D;
    };
    const DateCase badDates[] = {{0, 1, 1},     {10000, 1, 1}, {2026, 0, 1},  {2026, 13, 1},
                                 {2026, 2, 29}, {2024, 2, 30}, {2026, 4, 31}, {2026, 1, 0}};
    for (const DateCase& c : badDates) {
        SCOPED_TRACE(testing::Message() << c.Y << "-" << c.M << "-" << c.D);
        // A recognisable starting value shows that a failed Try call leaves its output alone.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(c.Y, c.M, c.D, v));
        EXPECT_EQ(v, 123);
        EXPECT_EQ(Message([&] { EncodeDate(c.Y, c.M, c.D); }), u"Invalid argument to date encode");
        EXPECT_THROW(EncodeDateTime(c.Y, c.M, c.D, 0, 0, 0, 0), EConvertError);
    }
    struct TimeCase {
        Word H, N, S, MS;
    };
    const TimeCase badTimes[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const TimeCase& c : badTimes) {
        SCOPED_TRACE(testing::Message() << c.H << ":" << c.N << ":" << c.S << "." << c.MS);
        TDateTime v;
        EXPECT_FALSE(TryEncodeTime(c.H, c.N, c.S, c.MS, v));
        EXPECT_EQ(Message([&] { EncodeTime(c.H, c.N, c.S, c.MS); }), u"Invalid argument to time encode");
        EXPECT_FALSE(TryEncodeDateTime(2026, 1, 1, c.H, c.N, c.S, c.MS, v));
    }
    // The last millisecond of the day is 86399999 of 86400000. The comparison is exact, so the
    // result has to be the same double as this single division.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1) / double(MSecsPerDay));
}

TEST_F(DateTimeTest, NegativeDatesKeepTheTimeInTheAbsoluteFraction) {
    struct Case {
        TDateTime Value;
        const char16_t* Shown;
    };
    // The day is the integral part and the time the fraction without its sign: -1.75 is day -1 at
    // 0.75, or 18:00. Times round to the millisecond: 0.9999999999 of a day is 86399999.99 ms and
    // carries into the next day, while 0.99999999 is 86399999.14 ms and stays at 23:59:59.999,
    // which keeps the last row inside the calendar.
    const Case cases[] = {
        {-1.25, u"1899-12-29 06:00:00.000"},         {-1.75, u"1899-12-29 18:00:00.000"},
        {-0.25, u"1899-12-30 06:00:00.000"}, // the day is the integral part, 0
        {-2.5, u"1899-12-28 12:00:00.000"},          {-693593.5, u"0001-01-01 12:00:00.000"},
        {-1.9999999999, u"1899-12-30 00:00:00.000"}, // rounds up into the next day
        {0.9999999999, u"1899-12-31 00:00:00.000"},  {2958465.99999999, u"9999-12-31 23:59:59.999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Iso(c.Value), c.Shown) << c.Value;

    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // On day 0 the values 0.25 and -0.25 both read as 06:00; encoding yields the positive one.
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(-2.75, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::vector<Word>{y, m, d, h, n, s, ms}), (std::vector<Word>{1899, 12, 28, 18, 0, 0, 0}));
    // DateOf cuts toward zero instead of rounding down, so -1.25 belongs to day -1 and not to day
    // -2, and TimeOf drops the sign.
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(DayOfWeek(-1.25), 6); // Friday
}

TEST_F(DateTimeTest, ValuesOutsideTheCalendarRaise) {
    // The calendar runs from day -693593 to day 2958465, so -693594.0 and 2958466.0 are the
    // nearest whole days outside it. The literal -693593.99999999999 lies closer to -693594.0 than
    // doubles can tell apart there, so it is that same value.
    const TDateTime bad[] = {Nan, Inf, -Inf, -693594.0, -693593.99999999999, 2958466.0, 1e300, -1e18};
    for (TDateTime v : bad) {
        SCOPED_TRACE(v);
        Word y, m, d, dow;
        EXPECT_THROW(DecodeDate(v, y, m, d), EConvertError);
        // The date variables merely lend four Word outputs here. Reading the time alone must still
        // reject a value whose day is outside the calendar, and so must the time-only format
        // below.
        EXPECT_THROW(DecodeTime(v, y, m, d, dow), EConvertError);
        EXPECT_THROW(DecodeDateFully(v, y, m, d, dow), EConvertError);
        EXPECT_THROW(DayOfWeek(v), EConvertError);
        EXPECT_THROW(FormatDateTime(u"hh:nn", v), EConvertError);
        EXPECT_THROW(IncDay(v), EConvertError);
        EXPECT_THROW(DateOf(v), EConvertError);
    }
    // Such a value has no date text, so the message shows the number itself.
    EXPECT_EQ(Message([] { DateTimeToStr(2958466.0); }), u"'2958466' is not a valid date and time");
    EXPECT_EQ(Message([] { DateTimeToStr(Nan); }), u"'nan' is not a valid date and time");
}

TEST_F(DateTimeTest, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        TDateTime From;
        Integer Months;
        TDateTime To;
    };
    const TDateTime t = EncodeTime(6, 30, 0, 0);
    // When the target month is shorter, the day drops to its last day, as January 31 does to
    // February 28. Rows before day 0 need EncodeDateTime: adding t, which is 0.2708, to day -1
    // would give -0.7292, and that reads as December 30 at 17:30.
    const Case cases[] = {
        {EncodeDate(2026, 1, 31), 1, EncodeDate(2026, 2, 28)},
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 2, 29), 12, EncodeDate(2025, 2, 28)},
        {EncodeDate(2026, 12, 15), 1, EncodeDate(2027, 1, 15)},
        {EncodeDate(2026, 3, 31), -1, EncodeDate(2026, 2, 28)},
        {EncodeDate(2026, 1, 15), -13, EncodeDate(2024, 12, 15)},
        {EncodeDate(2026, 5, 31) + t, 1, EncodeDate(2026, 6, 30) + t},
        {EncodeDateTime(1899, 12, 29, 6, 30, 0, 0), 1, EncodeDate(1900, 1, 29) + t}, // crosses day 0
        {EncodeDate(1900, 1, 29) + t, -1, EncodeDateTime(1899, 12, 29, 6, 30, 0, 0)},
    };
    // Comparing text to the millisecond ignores differences in the last bits that come from adding
    // the time to the day in another order.
    for (const Case& c : cases)
        EXPECT_EQ(Iso(IncMonth(c.From, c.Months)), Iso(c.To)) << StringToUtf8(Iso(c.From));
    // Without a count, IncMonth moves one month ahead.
    EXPECT_EQ(IncMonth(EncodeDate(2026, 1, 31)), EncodeDate(2026, 2, 28));
    EXPECT_EQ(Message([] { IncMonth(EncodeDate(9999, 12, 1)); }), u"Invalid argument to date encode");
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    // The most negative count must end in the ordinary error and not wrap round to a valid month.
    EXPECT_THROW(IncMonth(EncodeDate(2026, 1, 1), std::numeric_limits<Integer>::min()), EConvertError);
}

TEST_F(DateTimeTest, DayArithmeticAcrossTheZeroDayKeepsTheTimeOfDay) {
    // Plain addition would give 0.25 - 1 = -0.75, which is 18:00 on day 0. Crossing zero means
    // splitting off the time and putting it back with the sign of the new day.
    EXPECT_EQ(IncDay(0.25, -1), -1.25); // 1899-12-30 06:00 -> 1899-12-29 06:00
    EXPECT_EQ(IncDay(-1.25, 2), 1.25);  // -> 1899-12-31 06:00
    EXPECT_EQ(IncDay(-1.25), 0.25);
    EXPECT_THROW(IncDay(EncodeDate(9999, 12, 31)), EConvertError);

    TDateTime v = -3.0;
    ReplaceTime(v, 0.75);
    // On a negative day the time is subtracted, so day -3 at 18:00 is -3 - 0.75.
    EXPECT_EQ(v, -3.75);
    ReplaceDate(v, 10.0);
    EXPECT_EQ(v, 10.75);
    // Only the day of the new date counts: -1.5 supplies day -1, its own 12:00 is dropped, and the
    // 0.75 already in v stays.
    ReplaceDate(v, -1.5);
    EXPECT_EQ(v, -1.75);
}

TEST_F(DateTimeTest, NowDateAndTimeReadThePlatformClock) {
    EXPECT_EQ(Iso(Now()), u"2026-12-21 10:00:00.000");
    EXPECT_EQ(Date(), 46377.0);
    // Time returns the bare time of day, which prints as day 0, 1899-12-30.
    EXPECT_EQ(Iso(Time()), u"1899-12-30 10:00:00.000");
    // Advance takes milliseconds: 90 minutes and 250 ms make 5400250, so 10:00 becomes
    // 11:30:00.250.
    Clock::Advance(90 * 60 * 1000 + 250);
    EXPECT_EQ(Iso(Now()), u"2026-12-21 11:30:00.250");
    EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", Time()), u"11:30:00.250");
}

// ---- formatting

struct FormatCase {
    const char16_t* Format;
    TDateTime Value;
    const char16_t* Expected;
};

// Formats with the global settings, so a test for another locale must assign FormatSettings before
// calling this.
void CheckFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatDateTime(c.Format, c.Value), c.Expected) << StringToUtf8(c.Format);
}

TEST_F(DateTimeTest, FormatSpecifiersInEnglish) {
    // A run longer than the longest form of its specifier acts like that form: ddddddd gives the
    // long date and mmmmm the long month name. An empty format means c, and g prints nothing,
    // which leaves the trailing space after 2026 in the e g row.
    CheckFormats({
        {u"", Sample, u"3/7/2026 1:05:09 PM"},
        {u"c", Sample, u"3/7/2026 1:05:09 PM"},
        {u"c", 46088.0, u"3/7/2026"},                             // time left out when zero
        {u"c", 46088.0 + 0.045 / 86400, u"3/7/2026 12:00:00 AM"}, // milliseconds are a time
        {u"c", 0.5, u"12/30/1899 12:00:00 PM"},
        {u"c", -1.25, u"12/29/1899 6:00:00 AM"},
        {u"c", -0.75, u"12/30/1899 6:00:00 PM"},
        {u"d dd ddd dddd", Sample, u"7 07 Sat Saturday"},
        {u"ddddd", Sample, u"3/7/2026"},
        {u"dddddd", Sample, u"Saturday, March 7, 2026"},
        {u"ddddddd", Sample, u"Saturday, March 7, 2026"},
        {u"dddd", -1.25, u"Friday"},
        {u"m mm mmm mmmm mmmmm", Sample, u"3 03 Mar March March"},
        {u"y yy yyy yyyy", Sample, u"26 26 2026 2026"},
        {u"yy yyyy", EncodeDate(5, 1, 2), u"05 0005"},
        {u"h hh hhh", Sample, u"13 13 13"},
        {u"h hh", EncodeTime(7, 0, 0, 0), u"7 07"},
        {u"n nn s ss", Sample, u"5 05 9 09"},
        {u"z zzz", Sample, u"45 045"},
        {u"t", Sample, u"1:05 PM"},
        {u"tt", Sample, u"1:05:09 PM"},
        {u"e g", Sample, u"2026 "},
        {u"yyyy/mm/dd hh:nn:ss", Sample, u"2026/03/07 13:05:09"},
    });
}

TEST_F(DateTimeTest, FormatLettersIgnoreCase) {
    // Letters are compared without case even inside one run, so dDdD is a single run of four and
    // gives the long day name.
    CheckFormats({
        {u"YYYY-MM-DD HH:NN:SS.ZZZ", Sample, u"2026-03-07 13:05:09.045"},
        {u"Dd dDdD", Sample, u"07 Saturday"},
        {u"C", Sample, u"3/7/2026 1:05:09 PM"},
        {u"T", Sample, u"1:05 PM"},
    });
}

TEST_F(DateTimeTest, MonthLettersAfterHoursMeanMinutes) {
    // One or two m mean minutes when the last specifier read was an hour. In h:m:m the first m is
    // read as minutes and becomes the last specifier itself, so the second is the month again:
    // 13:5:3.
    CheckFormats({
        {u"h:m", Sample, u"13:5"},
        {u"hh:mm", Sample, u"13:05"},
        {u"hh mm", Sample, u"13 05"},  // separators do not break the rule
        {u"h'x'm", Sample, u"13x5"},   // nor quoted literals
        {u"h x m", Sample, u"13 x 5"}, // nor unquoted literal letters
        {u"h d m", Sample, u"13 7 3"}, // another specifier does
        {u"h:mmm", Sample, u"13:Mar"}, // month names stay month names
        {u"h:m:m", Sample, u"13:5:3"}, // only right after the hour
        {u"mm/dd hh:mm", Sample, u"03/07 13:05"},
        {u"hh:nn mm", Sample, u"13:05 03"},
        {u"hh:mm am/pm", Sample, u"01:05 pm"},
    });
}

TEST_F(DateTimeTest, AmPmMarkersSwitchToTheTwelveHourClock) {
    // These hours are the edges of the 12-hour clock: 0 and 12 both leave 0 after division by 12
    // and show as 12, and 23 shows as 11. From 12 on, the marker is pm.
    const TDateTime early = EncodeTime(0, 5, 0, 0), noon = EncodeTime(12, 5, 0, 0),
                    late = EncodeTime(23, 5, 0, 0);
    CheckFormats({
        {u"h:nn am/pm", early, u"12:05 am"},
        {u"h:nn am/pm", noon, u"12:05 pm"},
        {u"hh:nn AM/PM", late, u"11:05 PM"},
        {u"h Am/pM", late, u"11 pM"}, // the marker is copied as written
        {u"h a/p", early, u"12 a"},
        {u"h A/P", late, u"11 P"},
        {u"h ampm", early, u"12 AM"}, // the locale's strings
        {u"h AMPM", late, u"11 PM"},
        {u"ampm h:nn", late, u"PM 11:05"}, // a marker before the hour counts too
        {u"h 'am/pm'", late, u"23 am/pm"}, // but not one in quotes
        {u"h a", late, u"23 a"},           // a lone a is a literal
        {u"h \"a\" a/p", late, u"11 a p"},
    });
    FormatSettings.TimeAMString = u"vorm.";
    FormatSettings.TimePMString = u"nachm.";
    EXPECT_EQ(FormatDateTime(u"hh:nn ampm", late), u"11:05 nachm.");
}

TEST_F(DateTimeTest, QuotedLiteralsAndSeparators) {
    // A doubled quote is no escape: 'It''s' is two quoted pieces side by side, It and s, so the
    // apostrophe disappears. In the last row x is no specifier and is copied like the punctuation
    // around it.
    CheckFormats({
        {u"'d' \"m\" yyyy", Sample, u"d m 2026"},
        {u"'It''s' h", Sample, u"Its 13"},
        {u"yyyy 'unterminated dd", Sample, u"2026 unterminated dd"},
        {u"\"mixed 'quote\" d", Sample, u"mixed 'quote 7"},
        {u"[x]-%", Sample, u"[x]-%"},
    });
    // An unquoted slash or colon stands for the locale's separator, also inside the short date and
    // long time that c expands to. A quoted slash stays a slash.
    FormatSettings.DateSeparator = u'-';
    FormatSettings.TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn", Sample), u"2026-03-07 13.05");
    EXPECT_EQ(FormatDateTime(u"yyyy'/'mm", Sample), u"2026/03");
    EXPECT_EQ(FormatDateTime(u"c", Sample), u"3-7-2026 1.05.09 PM");
}

TEST_F(DateTimeTest, FormatInGerman) {
    // The am/pm marker switches to the 12-hour clock even where the locale's strings are empty, so
    // hh:nn ampm gives 01:05 and a trailing space.
    FormatSettings = TFormatSettings::German();
    CheckFormats({
        {u"c", Sample, u"07.03.2026 13:05:09"},
        {u"c", -1.25, u"29.12.1899 06:00:00"},
        {u"dddddd", Sample, u"Samstag, 7. M\u00E4rz 2026"},
        {u"ddd, d. mmm yy", Sample, u"Sa, 7. M\u00E4r 26"},
        {u"t", Sample, u"13:05"},
        {u"hh:nn ampm", Sample, u"01:05 "}, // no AM/PM strings in this locale
        {u"dd/mm/yyyy", Sample, u"07.03.2026"},
    });
    EXPECT_EQ(DateToStr(Sample), u"07.03.2026");
    EXPECT_EQ(TimeToStr(Sample), u"13:05:09");
    EXPECT_EQ(DateTimeToStr(46088.0), u"07.03.2026");
    // An explicit settings argument wins over the global one.
    EXPECT_EQ(DateTimeToStr(Sample, TFormatSettings::EnglishUS()), u"3/7/2026 1:05:09 PM");
}

TEST_F(DateTimeTest, LocaleFormatsThatNameThemselvesStopNesting) {
    FormatSettings.ShortDateFormat = u"[ddddd]";
    // Locale formats expand two levels deep. The outer ddddd opens one pair of brackets, the ddddd
    // inside it a second, and the third prints nothing, which gives [[]].
    EXPECT_EQ(FormatDateTime(u"ddddd", Sample), u"[[]]");
    FormatSettings.LongTimeFormat = u"<c>";
    // The first level writes <c>. Its c adds the short date, [] at the second level, then a space
    // and the long time, whose own c can expand no further and leaves just the space between date
    // and time: < >.
    EXPECT_EQ(FormatDateTime(u"tt", Sample), u"<[] < >>");
}

// ---- parsing

struct DateCase {
    const char16_t* Text;
    const char16_t* Expected; // yyyy-mm-dd
};

// Runs each text through the Try form and the raising form, which must agree, and checks that a
// parsed date carries no time. The comparison format uses literal dashes, so it works under any
// locale's date separator.
void CheckDates(const std::vector<DateCase>& cases) {
    for (const DateCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        TDateTime v = 0;
        ASSERT_TRUE(TryStrToDate(c.Text, v));
        EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd", v), c.Expected);
        EXPECT_EQ(StrToDate(c.Text), v);
        EXPECT_EQ(TimeOf(v), 0.0);
    }
}

// The number of digits typed, not the value, decides whether the century is filled in: 26 becomes
// 2026, but 0026 stays year 26. A date without a year takes the clock's year, and one separator
// may trail.
TEST_F(DateTimeTest, StrToDateInEnglish) {
    // The clock stands in 2026: two-digit years fall in 1976..2075.
    CheckDates({
        {u"3/7/2026", u"2026-03-07"},
        {u"03/07/2026", u"2026-03-07"},
        {u"3/7", u"2026-03-07"},
        {u"3/7/26", u"2026-03-07"},
        {u"3/7/75", u"2075-03-07"},
        {u"3/7/76", u"1976-03-07"},
        {u"3/7/00", u"2000-03-07"},
        {u"3/7/5", u"2005-03-07"},
        {u"3/7/126", u"0126-03-07"}, // three digits are taken as they are
        {u"3/7/0026", u"0026-03-07"},
        {u" 3 / 7 / 2026 ", u"2026-03-07"},
        {u"3/7/2026/", u"2026-03-07"},
        {u"12/31/9999", u"9999-12-31"},
        {u"2/29/2024", u"2024-02-29"},
    });
}

TEST_F(DateTimeTest, StrToDateInGerman) {
    FormatSettings = TFormatSettings::German();
    CheckDates({
        {u"7.3.2026", u"2026-03-07"},
        {u"07.03.26", u"2026-03-07"},
        {u"7.3.", u"2026-03-07"},
        {u"7.3", u"2026-03-07"},
        {u"31.12.75", u"2075-12-31"},
        {u"1.1.76", u"1976-01-01"},
    });
    TDateTime v;
    EXPECT_FALSE(TryStrToDate(u"3/7/2026", v)); // the English separator is no separator here
}

TEST_F(DateTimeTest, StrToDateFollowsTheShortDateOrder) {
    // The order of the letters in ShortDateFormat decides which number is the year, the month and
    // the day; DateSeparator alone says what stands between them.
    TFormatSettings iso = TFormatSettings::EnglishUS();
    iso.ShortDateFormat = u"yyyy-MM-dd";
    iso.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(u"2026-03-07", iso), 46088.0);
    EXPECT_EQ(StrToDate(u"26-3-7", iso), 46088.0);
    EXPECT_EQ(StrToDate(u"3-7", iso), 46088.0); // two numbers are month and day
    // The letters in the quoted word must not count towards the order, or its y would put the year
    // before the month. Read as day, month, year, 7-3-2026 is March 7.
    iso.ShortDateFormat = u"'Day' d-M-yy";
    EXPECT_EQ(StrToDate(u"7-3-2026", iso), 46088.0);
}

TEST_F(DateTimeTest, TwoDigitYearWindow) {
    struct Case {
        Word Window;
        const char16_t* Text;
        Word Year;
    };
    // The window starts that many years before the clock's year and spans a hundred: with 10 in
    // 2026 it runs from 2016 to 2115, so 16 is 2016 and 15 is 2115. A window of 0 keeps the
    // clock's century instead, so 00 is 2000 although that lies in the past.
    const Case cases[] = {
        {50, u"1/1/75", 2075}, {50, u"1/1/76", 1976}, {0, u"1/1/75", 2075},
        {0, u"1/1/99", 2099},  {0, u"1/1/00", 2000},  {10, u"1/1/16", 2016},
        {10, u"1/1/15", 2115}, {99, u"1/1/27", 1927}, {5000, u"1/1/10", 0}, // a window past year 1 fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Window << " " << StringToUtf8(c.Text));
        FormatSettings.TwoDigitYearCenturyWindow = c.Window;
        TDateTime v;
        // Year 0 in the table marks a text that must fail to parse.
        if (c.Year == 0) {
            EXPECT_FALSE(TryStrToDate(c.Text, v));
            continue;
        }
        ASSERT_TRUE(TryStrToDate(c.Text, v));
        Word y, m, d;
        DecodeDate(v, y, m, d);
        EXPECT_EQ(y, c.Year);
    }
    // The window moves with the clock's year.
    FormatSettings.TwoDigitYearCenturyWindow = 50;
    // With the clock in 2090 and a window of 50 the span is 2040 to 2139, so 30 becomes 2130 and
    // 40 stays 2040.
    Clock::UseVirtual(EncodeDate(2090, 6, 1));
    EXPECT_EQ(FormatDateTime(u"yyyy", StrToDate(u"1/1/30")), u"2130");
    EXPECT_EQ(FormatDateTime(u"yyyy", StrToDate(u"1/1/40")), u"2040");
    EXPECT_EQ(FormatDateTime(u"yyyy", StrToDate(u"3/7")), u"2090");
}

TEST_F(DateTimeTest, BadDatesRaiseWithTheText) {
    // Besides malformed text, the list holds well-formed dates that do not exist, numbers too long
    // for an integer, which must fail and not wrap, and a no-break space, which is not skipped as
    // a plain space is. 13/1/2026 fails because day and month are not swapped to make it fit.
    const char16_t* bad[] = {
        u"",
        u" ",
        u"abc",
        u"3",
        u"3/",
        u"/3/7",
        u"3//7",
        u"3/7/2026 x",
        u"3/7/2026/5",
        u"2/30/2026",
        u"2/29/2026",
        u"3/7/0000",
        u"13/1/2026",
        u"0/1/2026",
        u"1/0/2026",
        u"3-7-2026",
        u"12345/1/2026",
        u"1/1/99999999999999999999",
        u"99999999999999999999999999/1",
        u"3/7/2026 10:00",
        u"\uFFFF/\uFFFE",
        u"3\u00A0/7",
    };
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        TDateTime v = 42;
        EXPECT_FALSE(TryStrToDate(text, v));
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToDateDef(text, -5), -5);
        EXPECT_EQ(Message([&] { StrToDate(text); }), u"'" + String(text) + u"' is not a valid date");
    }
}

TEST_F(DateTimeTest, StrToTimeForms) {
    struct Case {
        const char16_t* Text;
        const char16_t* Expected; // hh:nn:ss.zzz
    };
    // With a marker, 12 AM is hour 0 and 12 PM stays 12. A lone number is the hour, and a marker
    // may stand before or after the time.
    const Case cases[] = {
        {u"13:05", u"13:05:00.000"},        {u"13:05:09", u"13:05:09.000"},
        {u"10", u"10:00:00.000"},           {u" 1 : 05 ", u"01:05:00.000"},
        {u"1:05 PM", u"13:05:00.000"},      {u"1:05pm", u"13:05:00.000"},
        {u"12:00 AM", u"00:00:00.000"},     {u"12:30 PM", u"12:30:00.000"},
        {u"11:59:59 pm", u"23:59:59.000"},  {u"AM 10:00", u"10:00:00.000"},
        {u"PM 10:00", u"22:00:00.000"},     {u"10:00:00.5", u"10:00:00.005"}, // the number of milliseconds
        {u"10:00:00.500", u"10:00:00.500"}, {u"23:59:59.999", u"23:59:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToTime(c.Text, v));
        EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", v), c.Expected);
        EXPECT_EQ(DateOf(v), 0.0);
    }
    FormatSettings.TimeAMString = u"vorm.";
    FormatSettings.TimePMString = u"nachm.";
    EXPECT_EQ(FormatDateTime(u"hh:nn", StrToTime(u"2:15 nachm.")), u"14:15");
    EXPECT_EQ(FormatDateTime(u"hh:nn", StrToTime(u"2:15 PM")), u"14:15"); // the English markers always work
}

TEST_F(DateTimeTest, StrToTimeInGerman) {
    FormatSettings = TFormatSettings::German();
    // The German settings accept both a comma and a dot before the milliseconds.
    EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", StrToTime(u"13:05:09,250")), u"13:05:09.250");
    EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", StrToTime(u"13:05:09.250")), u"13:05:09.250");
    // TimeToStr writes no milliseconds, so the 45 ms of Sample are lost and the expected value is
    // built from 13:05:09 alone.
    EXPECT_EQ(StrToTime(TimeToStr(Sample)), TimeOf(46088.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0));
}

TEST_F(DateTimeTest, BadTimesRaiseWithTheText) {
    // With a marker the hour must be 1 to 12, so 0:30 AM and 13:00 PM fail although both hours are
    // valid without one. A trailing colon is refused, unlike the trailing separator of a date.
    const char16_t* bad[] = {u"",
                             u"AM",
                             u"25:00",
                             u"24:00",
                             u"10:60",
                             u"10:00:60",
                             u"0:30 AM",
                             u"13:00 PM",
                             u"10:00:00.1000",
                             u"10:",
                             u"10:00 XM",
                             u"10:00 AM PM",
                             u"AM 10 PM",
                             u"10:00:00:00",
                             u"3/7/2026",
                             u"-1:00",
                             u"99999999999999999:00"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        TDateTime v = 42;
        EXPECT_FALSE(TryStrToTime(text, v));
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToTimeDef(text, 0.5), 0.5);
        EXPECT_EQ(Message([&] { StrToTime(text); }), u"'" + String(text) + u"' is not a valid time");
    }
}

TEST_F(DateTimeTest, StrToDateTimeForms) {
    struct Case {
        const char16_t* Text;
        const char16_t* Expected;
    };
    // A missing time means midnight and a missing date means day 0, so a text with a time alone is
    // still accepted.
    const Case cases[] = {
        {u"3/7/2026 1:05 PM", u"2026-03-07 13:05:00.000"},
        {u"3/7/2026 13:05:09", u"2026-03-07 13:05:09.000"},
        {u"3/7/26 10", u"2026-03-07 10:00:00.000"},
        {u"3/7 10:00", u"2026-03-07 10:00:00.000"},
        {u"3/7/2026", u"2026-03-07 00:00:00.000"},
        {u"10:00", u"1899-12-30 10:00:00.000"},
        {u"12/29/1899 6:00 AM", u"1899-12-29 06:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(Iso(StrToDateTime(c.Text)), c.Expected);
    }
    // The time of a date before day 0 is subtracted: day -1 at 06:00 is -1.25, where adding would
    // give -0.75.
    EXPECT_EQ(StrToDateTime(u"12/29/1899 6:00 AM"), -1.25);
    FormatSettings = TFormatSettings::German();
    EXPECT_EQ(Iso(StrToDateTime(u"07.03.2026 13:05")), u"2026-03-07 13:05:00.000");

    const char16_t* bad[] = {u"",        u"3/7/2026 x",     u"3/7/2026 25:00",
                             u"x 10:00", u"10:00 3/7/2026", u"7.3.2026 1:00"};
    // Back to English before the bad texts run: under the German settings 7.3.2026 1:00 would be a
    // valid date and time.
    FormatSettings = TFormatSettings::EnglishUS();
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        TDateTime v = 42;
        EXPECT_FALSE(TryStrToDateTime(text, v));
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToDateTimeDef(text, 7), 7);
        EXPECT_EQ(Message([&] { StrToDateTime(text); }),
                  u"'" + String(text) + u"' is not a valid date and time");
    }
}

TEST_F(DateTimeTest, DateTimeTextRoundTripsInBothLocales) {
    const TDateTime values[] = {Sample,
                                46088.0,
                                0.5,
                                -1.25,
                                -693593.5,
                                EncodeDateTime(9999, 12, 31, 23, 59, 59, 0),
                                EncodeDateTime(1976, 1, 1, 0, 0, 1, 0),
                                EncodeDateTime(2075, 12, 31, 12, 0, 0, 0)};
    for (auto settings : {TFormatSettings::EnglishUS(), TFormatSettings::German()}) {
        for (TDateTime v : values) {
            String text = DateTimeToStr(v, settings);
            SCOPED_TRACE(StringToUtf8(text));
            TDateTime back;
            ASSERT_TRUE(TryStrToDateTime(text, back, settings));
            // Compared to the second, since the text carries no milliseconds and Sample has 45 of
            // them.
            EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", back),
                      FormatDateTime(u"yyyy-mm-dd hh:nn:ss", v));
            EXPECT_EQ(StrToDate(DateToStr(v, settings), settings), DateOf(v));
        }
    }
}

TEST_F(DateTimeTest, ParsersSurviveArbitraryText) {
    const String alphabet = u"0123456789/.:- APMapm\u00E4\uFFFF";
    // The fixed seed makes the same texts come up on each run, so a failure can be repeated.
    std::mt19937 rng(20261221);
    for (int i = 0; i < 20000; ++i) {
        String s(rng() % 24, u' ');
        for (Char& c : s)
            c = alphabet[rng() % alphabet.size()];
        TDateTime v;
        SCOPED_TRACE(StringToUtf8(s));
        // Most random texts may be refused; the rule is that an accepted one yields a value inside
        // the calendar, because Iso raises for anything outside it.
        if (TryStrToDateTime(s, v)) {
            EXPECT_NO_THROW(Iso(v));
        }
        if (TryStrToDate(s, v)) {
            EXPECT_NO_THROW(Iso(v));
        }
        if (TryStrToTime(s, v)) {
            EXPECT_NO_THROW(Iso(v));
        }
    }
    // A number of 200000 digits must be refused like other bad text, neither overflowing into an
    // accepted value nor raising from a Try call.
    String huge(200000, u'9');
    TDateTime v;
    EXPECT_FALSE(TryStrToDateTime(huge + u"/1/1", v));
    EXPECT_FALSE(TryStrToTime(huge, v));
}

} // namespace
} // namespace velmora
