/*
 * Checks the reading of dates, times and numbers from text, the encoding and stepping of dates,
 * and the lookup and selection of a date or time part by caret position. Results depend on the
 * global FormatSettings: its date order, separators, names and designators. Several tests assign
 * that global part way through, so the assertions after such a line are read under the new
 * settings and cannot be moved above it. The scan and encode routines report success and fill an
 * output argument, while the Val routines return the value itself, with 0 for text they cannot
 * read.
 */
#include "foundation/kxsystem.h"
#include "foundation/kxintl.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "tests/support/controlstest.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

// Tests run on the fixture's virtual clock: the current year is 2026.
class KxSystemTest : public VelmoraTest {
protected:
    // Changes just the date order and the date separator. The other settings stay as the test left
    // them, including German ones assigned earlier.
    static void UseYMD() {
        FormatSettings.ShortDateFormat = u"yyyy-MM-dd";
        FormatSettings.DateSeparator = u'-';
    }
};

// Year 0 is free to mark a failure, because kxDoEncodeDate accepts years from 1 to 9999.
constexpr Integer kNoDate = 0;

struct DateCase {
    const char16_t* text;
    Integer year, month, day; // kNoDate: not a date
};

void CheckDates(std::initializer_list<DateCase> cases, Integer epoch) {
    for (const DateCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text) + " epoch " + std::to_string(epoch));
        // A value that no case expects, so a failed scan that wrote to its output would show up.
        TDateTime d = -12345;
        const Boolean ok = kxScanDateEpoch(c.text, d, epoch);
        if (c.year == kNoDate) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(d, -12345); // untouched
        } else {
            // A failed ASSERT_TRUE returns from this helper, not from the test: the remaining
            // cases of this call are skipped and the caller goes on with its next line.
            ASSERT_TRUE(ok);
            EXPECT_EQ(d, EncodeDate(Word(c.year), Word(c.month), Word(c.day)));
        }
    }
}

TEST_F(KxSystemTest, DatesInTheLocalesOrderWithTheEpochWindow) {
    // The epoch is the first year of a hundred-year window into which a short year is placed. With
    // 1950 the window runs to 2049, so 49 becomes 2049 and 50 becomes 1950. A year such as 1850 is
    // taken as written, although it lies outside the window.
    CheckDates(
        {
            {u"1/2/03", 2003, 1, 2},
            {u"1/2/49", 2049, 1, 2},
            {u"1/2/50", 1950, 1, 2},
            {u"1/2/99", 1999, 1, 2},
            {u"1/2/0049", 2049, 1, 2}, // by value
            {u"1/2/1850", 1850, 1, 2},
            {u"1/2", 2026, 1, 2}, // the current year
            {u"Jan/5/2020", 2020, 1, 5},
            {u"5/jan/2020", 2020, 5, 1}, // a month name stands wherever a number may
            {u"  1 / 2 / 2020  ", 2020, 1, 2},
            {u"2/29/2020", 2020, 2, 29},
            {u"2/29/2019", kNoDate, 0, 0},
            {u"12345/1/1", kNoDate, 0, 0}, // the fifth digit stays unread
            {u"13/1/2020", kNoDate, 0, 0},
            {u"1/32/2020", kNoDate, 0, 0},
            {u"1/2/", kNoDate, 0, 0},
            {u"1", kNoDate, 0, 0},
            {u"", kNoDate, 0, 0},
            {u"\t1/2/2020", kNoDate, 0, 0}, // only blanks are skipped
            {u"1-2-2020", kNoDate, 0, 0},
            {u"1/2/2020 x", 2020, 1, 2}, // what follows does not matter
        },
        1950);
    // The window moves with the epoch: from 2000 it ends at 2099, and from 1920 it ends at 2019,
    // so 19 is 2019 but 20 is 1920.
    CheckDates({{u"1/2/99", 2099, 1, 2}, {u"1/2/00", 2000, 1, 2}}, 2000);
    CheckDates({{u"1/2/19", 2019, 1, 2}, {u"1/2/20", 1920, 1, 2}}, 1920);
    // Here 50 falls on the year 99950, above the limit of 9999, and the scan fails without trying
    // another century.
    CheckDates({{u"1/2/50", kNoDate, 0, 0}}, 99950); // no year of the calendar

    TDateTime d;
    ASSERT_TRUE(kxScanDate(u"1/2/49", d));
    EXPECT_EQ(d, EncodeDate(2049, 1, 2));

    FormatSettings = TFormatSettings::German();
    // With two numbers the year is the missing part and the other two keep the locale's order, so
    // 1.2 is 1 February.
    CheckDates({{u"1.2", 2026, 2, 1}, {u"1.2.03", 2003, 2, 1}, {u"31.12.2020", 2020, 12, 31}}, 1950);
    UseYMD();
    // A two-digit year at the front goes through the same window, so 20 is 2020. In 3-4 the year
    // is missing, which leaves month and day.
    CheckDates({{u"2020-3-4", 2020, 3, 4}, {u"3-4", 2026, 3, 4}, {u"20-3-4", 2020, 3, 4}}, 1950);
}

TEST_F(KxSystemTest, RoutinesWithoutAnEpochUse1950WhateverTheGlobalSays) {
    // The global DefaultEpochYear is for the controls to pass on; the
    // routines that take no epoch keep 1950.
    kxInternational->SetDefaultEpochYear(2000);
    TDateTime d;
    // Under the global's 2000 this year would be 2099; 1999 shows that the fixed 1950 was used.
    ASSERT_TRUE(kxScanDate(u"1/2/99", d));
    EXPECT_EQ(d, EncodeDate(1999, 1, 2));
    EXPECT_EQ(kxStrToDateVal(u"1/2/50"), EncodeDate(1950, 1, 2));
    // Adding the time to the date is valid because 2049 lies after day zero; for negative dates
    // the sum would give another time of day.
    EXPECT_EQ(kxStrToDateTimeVal(u"1/2/49 10:30"), EncodeDate(2049, 1, 2) + EncodeTime(10, 30, 0, 0));
    ASSERT_TRUE(kxScanDateEpoch(u"1/2/99", d, 2000));
    EXPECT_EQ(d, EncodeDate(2099, 1, 2));
}

TEST_F(KxSystemTest, MonthNamesOfOtherLengthsNeverMatch) {
    // The changed name shuts January out altogether: the four-letter text is not matched, and Jan
    // is no longer in the list. The other months keep working.
    FormatSettings.ShortMonthNames[0] = u"Janv";
    TDateTime d;
    EXPECT_FALSE(kxScanDate(u"Janv/5/2020", d));
    EXPECT_FALSE(kxScanDate(u"Jan/5/2020", d));
    EXPECT_TRUE(kxScanDate(u"Feb/5/2020", d));
    EXPECT_EQ(d, EncodeDate(2020, 2, 5));
}

TEST_F(KxSystemTest, Encoding) {
    // The output keeps its -1 through all four refusals, so a caller's earlier value survives a
    // bad date.
    TDateTime d = -1;
    EXPECT_FALSE(kxDoEncodeDate(0, 1, 1, d));
    EXPECT_FALSE(kxDoEncodeDate(10000, 1, 1, d));
    EXPECT_FALSE(kxDoEncodeDate(2020, 0, 1, d));
    EXPECT_FALSE(kxDoEncodeDate(2021, 2, 29, d));
    EXPECT_EQ(d, -1);
    ASSERT_TRUE(kxDoEncodeDate(1, 1, 1, d));
    // A date is a day count from 1899-12-30, so earlier days are negative and that day itself is
    // 0.
    EXPECT_EQ(d, -693593);
    ASSERT_TRUE(kxDoEncodeDate(1899, 12, 30, d));
    EXPECT_EQ(d, 0);
    ASSERT_TRUE(kxDoEncodeDate(9999, 12, 31, d));
    EXPECT_EQ(d, EncodeDate(9999, 12, 31));
    // Century years are leap years only when divisible by 400, which admits 29 February in 2000
    // and refuses it in 1900.
    ASSERT_TRUE(kxDoEncodeDate(2000, 2, 29, d));
    EXPECT_EQ(d, EncodeDate(2000, 2, 29));
    EXPECT_FALSE(kxDoEncodeDate(1900, 2, 29, d));

    TDateTime t = -1;
    EXPECT_FALSE(kxDoEncodeTime(24, 0, 0, 0, t));
    EXPECT_FALSE(kxDoEncodeTime(0, 60, 0, 0, t));
    EXPECT_FALSE(kxDoEncodeTime(0, 0, 60, 0, t));
    EXPECT_FALSE(kxDoEncodeTime(0, 0, 0, 1000, t));
    EXPECT_EQ(t, -1);
    ASSERT_TRUE(kxDoEncodeTime(23, 59, 59, 999, t));
    EXPECT_DOUBLE_EQ(t, EncodeTime(23, 59, 59, 999));
    ASSERT_TRUE(kxDoEncodeTime(12, 0, 0, 0, t));
    // A time is a fraction of a day, so noon is exactly one half.
    EXPECT_EQ(t, 0.5);
}

TEST_F(KxSystemTest, Times) {
    struct Case {
        const char16_t* text;
        Integer hour, minute, second; // hour -1: not a time
    };
    // A designator limits the hour to 1 through 12: 12:30 AM becomes 0:30, while 0:30 AM and 13:00
    // PM are refused. Hours and minutes are both required, and a separator with nothing after it
    // fails.
    const Case cases[] = {
        {u"12:30 AM", 0, 30, 0},  {u"12:00 PM", 12, 0, 0},  {u"10:30 pm", 22, 30, 0},
        {u"1:05:07 am", 1, 5, 7}, {u"23:59:59", 23, 59, 59}, {u" 7:5 ", 7, 5, 0},
        {u"10:30PM", 22, 30, 0},  {u"0:30 AM", -1, 0, 0},   {u"13:00 PM", -1, 0, 0},
        {u"10:30:", -1, 0, 0},    {u"24:00", -1, 0, 0},     {u"10:60", -1, 0, 0},
        {u"10", -1, 0, 0},        {u"10:30 XM", -1, 0, 0},  {u"", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text));
        EXPECT_EQ(kxStrToTime(c.text), c.hour >= 0);
        const TDateTime expected = c.hour >= 0 ? EncodeTime(Word(c.hour), Word(c.minute), Word(c.second), 0) : 0;
        // The value is 0 for a refused text, which is also what midnight gives, so kxStrToTime is
        // needed to tell them apart.
        EXPECT_DOUBLE_EQ(kxStrToTimeVal(c.text), expected);
    }
    // The locale's designators, with the English ones as a fallback.
    FormatSettings.TimeAMString = u"a.m.";
    FormatSettings.TimePMString = u"p.m.";
    // Designators match in any case: P.M. is accepted for the p.m. set above.
    EXPECT_DOUBLE_EQ(kxStrToTimeVal(u"9:15 P.M."), EncodeTime(21, 15, 0, 0));
    EXPECT_DOUBLE_EQ(kxStrToTimeVal(u"9:15 PM"), EncodeTime(21, 15, 0, 0));
    FormatSettings = TFormatSettings::German();
    EXPECT_DOUBLE_EQ(kxStrToTimeVal(u"21:15"), EncodeTime(21, 15, 0, 0));
}

TEST_F(KxSystemTest, WholeTextValidators) {
    EXPECT_TRUE(kxStrToDate(u"1/2/2020"));
    EXPECT_TRUE(kxStrToDate(u"1/2/2020   "));
    // The validator allows nothing but blanks after the date, whereas kxStrToDateVal stops reading
    // once it has a date and ignores the x.
    EXPECT_FALSE(kxStrToDate(u"1/2/2020 x"));
    EXPECT_EQ(kxStrToDateVal(u"1/2/2020 x"), EncodeDate(2020, 1, 2));
    EXPECT_EQ(kxStrToDateVal(u"x"), 0);

    EXPECT_TRUE(kxStrToDateTime(u"1/2/2020 10:30"));
    EXPECT_TRUE(kxStrToDateTime(u"1/2/2020 10:30:15 PM"));
    EXPECT_FALSE(kxStrToDateTime(u"1/2/2020"));
    EXPECT_FALSE(kxStrToDateTime(u"1/2/2020 10:30 x"));
    EXPECT_DOUBLE_EQ(kxStrToDateTimeVal(u"1/2/2020 10:30:15 PM"), EncodeDateTime(2020, 1, 2, 22, 30, 15, 0));
    // A date without a time is refused as a whole: the result is 0, not the date at midnight.
    EXPECT_EQ(kxStrToDateTimeVal(u"1/2/2020"), 0);
    // Before 1899-12-30 the time of day still reads as that day's time.
    const TDateTime old = kxStrToDateTimeVal(u"1/2/1850 6:00");
    // On a negative date the fraction still counts as a positive time, so 6:00 is the day number
    // minus 0.25. For example, -1.25 is 6:00 on 1899-12-29. Adding 0.25 to the day number would
    // give a different moment.
    EXPECT_DOUBLE_EQ(old, EncodeDateTime(1850, 1, 2, 6, 0, 0, 0));
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(old, y, m, d, h, n, s, ms);
    EXPECT_EQ(std::vector<Word>({y, m, d, h, n}), std::vector<Word>({1850, 1, 2, 6, 0}));
}

TEST_F(KxSystemTest, IntegerAndFloatTexts) {
    // Just the form is checked: digits with an optional leading minus, or nothing at all. The last
    // text passes although it exceeds even a 64-bit integer, so a true result does not promise
    // that the number can be converted.
    for (const char16_t* yes : {u"", u"0", u"-5", u"123", u"99999999999999999999"})
        EXPECT_TRUE(kxStrToInt(yes)) << StringToUtf8(yes);
    for (const char16_t* no : {u"-", u"+5", u"5-", u"1 2", u" 5", u"1.0", u"--5"})
        EXPECT_FALSE(kxStrToInt(no)) << StringToUtf8(no);

    EXPECT_TRUE(kxStrToFloat(u""));
    EXPECT_TRUE(kxStrToFloat(u"1.5"));
    EXPECT_TRUE(kxStrToFloat(u"-1.5E3"));
    EXPECT_FALSE(kxStrToFloat(u"1,5"));
    EXPECT_FALSE(kxStrToFloat(u"abc"));
    // The decimal separator comes from the current settings, so the two texts swap results after
    // this assignment.
    FormatSettings = TFormatSettings::German();
    EXPECT_TRUE(kxStrToFloat(u"1,5"));
    EXPECT_FALSE(kxStrToFloat(u"1.5"));
}

TEST_F(KxSystemTest, FormattedNumbers) {
    struct Case {
        const char16_t* text;
        const char16_t* displayFormat;
        bool ok;
        double value;
    };
    // Characters that are not part of a number are skipped, so 12abc34 reads as 1234, and
    // parentheses or a minus before the digits make the value negative. A sign after the digits
    // counts only when the negative section of the display format ends in it: 5.00- is -5 with
    // 0.00;0.00- but 5 with no format.
    const Case cases[] = {
        {u"", u"", true, 0},
        {u"$1,234.50", u"", true, 1234.5},
        {u"(5.00)", u"", true, -5},
        {u"($1,000.00)", u"", true, -1000},
        {u"12abc34", u"", true, 1234},
        {u"1.5E+3", u"", true, 1500},
        {u"1.5e-2", u"", true, 0.015},
        {u"2E 3", u"", true, 2000},
        {u"1.5e", u"", true, 1.5}, // an exponent mark needs something after it
        {u"-$5", u"", true, -5},
        {u"$-5", u"", true, -5},
        {u".5", u"", true, 0.5},
        {u"abc", u"", false, 0},
        {u"$", u"", false, 0},
        {u"1.2.3", u"", false, 0},
        {u"5.00-", u"0.00;0.00-", true, -5},
        {u"5.00CR", u"0.00;0.00CR", true, -5},
        {u"5.00", u"0.00;0.00-", true, 5},
        {u"5.00-", u"", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text) + " / " + StringToUtf8(c.displayFormat));
        // Unlike the date scan, a refused text overwrites the output: 99 becomes 0.
        Extended v = 99;
        EXPECT_EQ(kxStrToFloat2(c.text, v, c.displayFormat), c.ok);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    FormatSettings = TFormatSettings::German();
    Extended v = 0;
    // The period is now the thousand separator and is dropped, while the comma marks the decimals.
    EXPECT_TRUE(kxStrToFloat2(u"1.234,50 \u20ac", v, u""));
    EXPECT_DOUBLE_EQ(v, 1234.5);
}

TEST_F(KxSystemTest, DateOrderAndDaySteps) {
    // In these cases the order follows the first d, m or y of the format, in upper or lower case.
    // A format with none of them gives month, day, year.
    const std::pair<const char16_t*, TkxDateOrder> orders[] = {
        {u"M/d/yyyy", doMDY}, {u"dd.MM.yyyy", doDMY}, {u"yyyy-MM-dd", doYMD}, {u"", doMDY},
        {u"ddd", doDMY},      {u"'x' YY/m", doYMD},   {u"xx", doMDY},
    };
    for (const auto& [format, order] : orders) EXPECT_EQ(kxGetDateOrder(format), order) << StringToUtf8(format);

    struct Step {
        Word year, month, day;
        Integer next, prior;
    };
    // Steps wrap inside the same month and do not carry into the next: the day after 30 April is
    // 1, and the day before 1 February is 28 or 29, the end of February itself, not 31.
    const Step steps[] = {
        {2020, 2, 29, 1, 28}, {2021, 2, 28, 1, 27}, {2021, 2, 1, 2, 28}, {2020, 2, 1, 2, 29},
        {2021, 12, 31, 1, 30}, {2021, 4, 30, 1, 29}, {2021, 1, 15, 16, 14},
        {2021, 0, 5, 5, 5},   {2021, 13, 5, 5, 5}, // no such month: the day stays
    };
    for (const Step& s : steps) {
        EXPECT_EQ(kxNextDay(s.year, s.month, s.day), s.next) << s.year << "-" << s.month << "-" << s.day;
        EXPECT_EQ(kxPriorDay(s.year, s.month, s.day), s.prior) << s.year << "-" << s.month << "-" << s.day;
    }
}

TEST_F(KxSystemTest, PartUnderTheCaret) {
    //                 1234567890123456789012
    const String dt = u"01/02/2020 10:30:45 PM";
    struct Case {
        Integer p;
        TkxDateTimeSelection part;
    };
    // The position is a caret offset, so p stands after character p of the ruler. At 2 the caret
    // is still behind the month digits and selects the month; at 3 it has passed the separator and
    // selects the day.
    const Case cases[] = {
        {0, kxdsMonth},  {2, kxdsMonth},   {3, kxdsDay},     {5, kxdsDay},     {6, kxdsYear},
        {8, kxdsYear},   {10, kxdsYear},   {11, kxdsHour},   {13, kxdsHour},   {14, kxdsMinute},
        {15, kxdsMinute}, {16, kxdsMinute}, {17, kxdsSecond}, {19, kxdsSecond}, {20, kxdsAMPM},
        {22, kxdsAMPM},
    };
    for (const Case& c : cases) EXPECT_EQ(kxGetDateTimeCursorPosition(c.p, dt, false), c.part) << c.p;

    EXPECT_EQ(kxGetTimeCursorPosition(0, u"10:30:45"), kxdsHour);
    EXPECT_EQ(kxGetTimeCursorPosition(4, u"10:30:45"), kxdsMinute);
    EXPECT_EQ(kxGetTimeCursorPosition(8, u"10:30:45"), kxdsSecond);
    // With the last argument true the text is read as a time alone, giving the same part as
    // kxGetTimeCursorPosition.
    EXPECT_EQ(kxGetDateTimeCursorPosition(4, u"10:30:45", true), kxdsMinute);
    // Parts of one digit, and a designator right after the minutes.
    EXPECT_EQ(kxGetTimeCursorPosition(6, u"1:5:7 AM"), kxdsAMPM);
    EXPECT_EQ(kxGetTimeCursorPosition(5, u"1:5:7 AM"), kxdsSecond);
    EXPECT_EQ(kxGetTimeCursorPosition(3, u"1:5:7 AM"), kxdsMinute);
    EXPECT_EQ(kxGetTimeCursorPosition(8, u"10:30 PM"), kxdsAMPM);
    EXPECT_EQ(kxGetTimeCursorPosition(5, u"10:30 PM"), kxdsMinute);
    // A text without a date before the caret is read as a date throughout.
    EXPECT_EQ(kxGetDateTimeCursorPosition(4, u"10:30:45", false), kxdsMonth);

    FormatSettings = TFormatSettings::German();
    // The part depends on the locale's order: offset 1 is in the day here, but in the year after
    // UseYMD.
    EXPECT_EQ(kxGetDateTimeCursorPosition(1, u"01.02.2020 10:30", false), kxdsDay);
    EXPECT_EQ(kxGetDateTimeCursorPosition(4, u"01.02.2020 10:30", false), kxdsMonth);
    EXPECT_EQ(kxGetDateTimeCursorPosition(14, u"01.02.2020 10:30", false), kxdsMinute);
    UseYMD();
    EXPECT_EQ(kxGetDateTimeCursorPosition(1, u"2020-01-02", false), kxdsYear);
    EXPECT_EQ(kxGetDateTimeCursorPosition(9, u"2020-01-02", false), kxdsDay);
}

TEST_F(KxSystemTest, SelectionOfAPart) {
    struct Case {
        const char16_t* text;
        TkxDateTimeSelection part;
        bool timeOnly;
        Integer start, length;
    };
    // Start is a zero-based offset, so the day of 01/02/2020 starts at 3. A missing part gives
    // length 0 at the end of the text, as with the seconds of 10:30 at offset 5; a time part with
    // no date before it gives 0 and 0.
    const Case cases[] = {
        {u"01/02/2020 10:30:45 PM", kxdsMonth, false, 0, 2},
        {u"01/02/2020 10:30:45 PM", kxdsDay, false, 3, 2},
        {u"01/02/2020 10:30:45 PM", kxdsYear, false, 6, 4},
        {u"01/02/2020 10:30:45 PM", kxdsHour, false, 11, 2},
        {u"01/02/2020 10:30:45 PM", kxdsMinute, false, 14, 2},
        {u"01/02/2020 10:30:45 PM", kxdsSecond, false, 17, 2},
        {u"01/02/2020 10:30:45 PM", kxdsAMPM, false, 20, 2},
        {u"10:30:45", kxdsSecond, true, 6, 2},
        {u"10:30 PM", kxdsMinute, true, 3, 2}, // the designator is not part of the minutes
        {u"10:30 PM", kxdsAMPM, true, 6, 2},
        {u"10:30", kxdsSecond, true, 5, 0}, // no seconds: nothing, at the end
        {u"10:30", kxdsAMPM, true, 5, 0},
        {u"1/2", kxdsYear, false, 3, 0},
        {u"x", kxdsHour, false, 0, 0}, // no date before the time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.text) + " part " + std::to_string(c.part));
        // Both outputs start at -1, so the cases with an empty selection also show that start and
        // length were written.
        Integer start = -1, length = -1;
        kxGetDateTimeSelection(c.part, c.text, c.timeOnly, start, length);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
    }
    FormatSettings = TFormatSettings::German();
    Integer start, length;
    kxGetDateTimeSelection(kxdsMonth, u"01.02.2020", false, start, length);
    EXPECT_EQ(std::pair(start, length), std::pair(3, 2));
}

TEST_F(KxSystemTest, LocaleAccessors) {
    EXPECT_EQ(kxShortDateFormat(), u"M/d/yyyy");
    EXPECT_EQ(kxLongTimeFormat(), FormatSettings.LongTimeFormat);
    EXPECT_EQ(kxDateSeparator(), u'/');
    EXPECT_EQ(kxDecimalSeparator(), u".");
    EXPECT_EQ(kxThousandSeparator(), u",");
    EXPECT_EQ(kxTimePMString(), u"PM");
    EXPECT_EQ(kxCurrencyString(), u"$");
    EXPECT_EQ(kxShortMonthNames(1), u"Jan");
    EXPECT_EQ(kxLongMonthNames(12), u"December");
    EXPECT_EQ(kxShortDayNames(1), u"Sun");
    EXPECT_EQ(kxLongDayNames(7), u"Saturday");
    // The accessors count from 1, as in kxLongMonthNames(3) reading element 2 of the array, and an
    // index outside 1 to 12 or 1 to 7 raises instead of returning an empty name.
    EXPECT_THROW(kxShortMonthNames(0), ERangeError);
    EXPECT_THROW(kxLongMonthNames(13), ERangeError);
    EXPECT_THROW(kxShortDayNames(8), ERangeError);
    EXPECT_THROW(kxLongDayNames(-1), ERangeError);
    // Each call reads the current settings.
    FormatSettings = TFormatSettings::German();
    EXPECT_EQ(kxDecimalSeparator(), u",");
    EXPECT_EQ(kxDateSeparator(), u'.');
    EXPECT_EQ(kxLongMonthNames(3), FormatSettings.LongMonthNames[2]);
}

class KxSystemEditTest : public test::ControlsTest {};

TEST_F(KxSystemEditTest, SelectingAPartOfAnEdit) {
    TForm* form = ShowForm();
    // The form is passed as the owner, so deleting the form at the end also frees the edit; the
    // pointer must not be used after that.
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetText(u"01/02/2020 10:30:45 PM");
    edit->SetFocus();
    Pump();
    struct Case {
        TkxDateTimeSelection part;
        const char16_t* selected;
    };
    const Case cases[] = {
        {kxdsYear, u"2020"}, {kxdsDay, u"02"}, {kxdsMinute, u"30"}, {kxdsAMPM, u"PM"}, {kxdsMonth, u"01"},
    };
    // The parts are requested out of text order, so every call has to replace the selection left
    // by the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.part));
        kxSetDateTimeCursorSelection(c.part, edit, false);
        EXPECT_EQ(edit->GetSelText(), c.selected);
    }
    // A time part of a text without a date: an empty selection at the start.
    edit->SetText(u"10:30");
    // The caret is moved to the end first, so the 0 checked below has to come from the call.
    edit->SetSelStart(5);
    kxSetDateTimeCursorSelection(kxdsHour, edit, false);
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 0);
    // With the time-only flag set, the same text yields its minutes, because no date is looked for
    // in front.
    kxSetDateTimeCursorSelection(kxdsMinute, edit, true);
    EXPECT_EQ(edit->GetSelText(), u"30");
    delete form;
    EXPECT_THROW(kxSetDateTimeCursorSelection(kxdsDay, nullptr, false), EArgumentException);
}

} // namespace
} // namespace velmora
