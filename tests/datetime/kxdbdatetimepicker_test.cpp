/*
 * Exercises the date-time picker through a real form, with simulated keys and clicks. The first
 * tests compare its formats, text and tokens with what FormatDateTime produces, and the date
 * routines are checked with plain values. The drop-down tests follow one path: a key or the button
 * opens the calendar, moving in it changes the picker's value, and closing keeps that value or, on
 * Escape, restores the old one. They also watch two things that outlive a single call: the mouse
 * hook shared by the picker class, and the calendar object, which survives a close-up and is freed
 * by a later message once the focus has left. The last tests cover published properties and a
 * picker bound to a dataset.
 */
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/windowclasses/commctrl.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velmora {
namespace {

TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }
// A time is a fraction of a day, so adding it to a date gives a moment on that day: D(2023, 3, 5)
// + T(12, 0) is the day's number plus 0.5.
TDateTime T(Word H, Word N, Word S = 0) { return EncodeTime(H, N, S, 0); }

class PickerTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 300)));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 200, 100, 21);
    }
    void TearDown() override {
        Form.reset();
        test::ControlsTest::TearDown();
    }
    // The form owns the picker, so most tests simply leave it there. Tests that make one per table
    // row delete it themselves, which keeps earlier pickers from lying under the next one.
    TkxDBDateTimePicker* NewPicker(TRect R = Bounds(10, 10, 150, 21)) {
        auto* p = new TkxDBDateTimePicker(Form.get());
        p->SetParent(Form.get());
        p->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        return p;
    }
    // Gives screen coordinates, so the picker and its calendar, which are separate windows, can be
    // compared directly.
    TRect WindowRect(TWinControl* C) {
        TRect r;
        GetWindowRect(C->GetHandle(), r);
        return r;
    }

    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
};

// ---- kinds, formats and text

TEST_F(PickerTest, KindAndEffectiveFormatOfAnUnboundPicker) {
    TkxDBDateTimePicker* p = NewPicker();
    struct Case {
        TkxDTEditDataType Kind;
        TDTDateFormat DateFormat;
        String Format;
        Boolean DateOnly, TimeOnly, cFormat;
    } cases[] = {
        {kxDTEdtDateTime, dfShort, u"c", false, false, true},
        {kxDTEdtDateTime, dfLong, FormatSettings.LongDateFormat + u" " + FormatSettings.LongTimeFormat, false, false,
         false},
        {kxDTEdtDate, dfShort, FormatSettings.ShortDateFormat, true, false, false},
        {kxDTEdtDate, dfLong, FormatSettings.LongDateFormat, true, false, false},
        {kxDTEdtTime, dfShort, FormatSettings.ShortTimeFormat, false, true, false},
        {kxDTEdtTime, dfLong, FormatSettings.LongTimeFormat, false, true, false},
    };
    // One picker goes through all rows, so each row also checks that nothing is left over from the
    // kind and format before it.
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.Kind) * 10 + int(k.DateFormat));
        p->SetUnboundDataType(k.Kind);
        p->SetDateFormat(k.DateFormat);
        // With true the picker falls back on the default for its kind; with false it reports only
        // a format set explicitly, which is why the next line expects an empty string until
        // "hh:nn" is set below.
        EXPECT_EQ(p->GetEffectiveDisplayFormat(true), k.Format);
        EXPECT_EQ(p->GetEffectiveDisplayFormat(false), u"");
        EXPECT_EQ(p->IsDateOnlyField(), k.DateOnly);
        EXPECT_EQ(p->isTimeOnlyField(), k.TimeOnly);
        EXPECT_EQ(p->IscFormat(), k.cFormat);
    }
    p->SetDisplayFormat(u"hh:nn");
    EXPECT_EQ(p->GetEffectiveDisplayFormat(false), u"hh:nn");
}

TEST_F(PickerTest, DisplayText) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDisplayFormat(u"dd/mm/yyyy hh:nn");
    p->SetDateTime(D(2023, 3, 5) + T(14, 7));
    EXPECT_EQ(p->GetText(), u"05/03/2023 14:07");
    // A bare time shows nothing in a date-time picker, but midnight does in
    // a time picker.
    EXPECT_EQ(p->GetDateTimeDisplayText(T(9, 30)), u"");
    p->SetUnboundDataType(kxDTEdtTime);
    p->SetDisplayFormat(u"hh:nn");
    // The value 0 has neither a day nor a time of day. A time picker must still read it as
    // midnight, while a date-time picker treats a missing day as nothing to show.
    EXPECT_EQ(p->GetDateTimeDisplayText(0), u"00:00");
    // An unbound picker that names a field it does not have shows nothing.
    p->SetDataField(u"Shipped");
    EXPECT_EQ(p->GetDateTimeDisplayText(D(2023, 3, 5)), u"");
    // The long default without a time of day is the long date.
    TkxDBDateTimePicker* q = NewPicker();
    // No display format is set here, so the long default of date plus time applies. The value has
    // no time of day, and the time part is left out instead of showing midnight.
    q->SetDateFormat(dfLong);
    EXPECT_EQ(q->GetDateTimeDisplayText(D(2023, 3, 5)), FormatDateTime(FormatSettings.LongDateFormat, D(2023, 3, 5)));
}

// ---- tokens against FormatDateTime

struct TTokenCase {
    const char* Name;
    TkxDTEditDataType Kind;
    const char16_t* Format;
    // The same value is set on the picker, formatted for comparison and passed to
    // GetDatetimeToken.
    TDateTime Value;
    // The tokens in order: what each shows and its format token.
    std::vector<std::pair<String, String>> Tokens;
};

// Adds nothing to the base fixture; it gives the token tests a suite name of their own.
class TokenTest : public PickerTest {};

TEST_F(TokenTest, TokensLieWhereFormatDateTimeShowsThem) {
    // The day and month differ, so a swap would show, and the date is a Sunday, which the row with
    // names relies on.
    const TDateTime march5 = D(2023, 3, 5);
    // Token formats are reported in a normal form: MM becomes mm, and an mm that follows an hour
    // becomes nn. In "mm/dd/yy hh:mm" at 14:07 the first mm is thus the month, "03", and the
    // second comes back as nn with "07". The last rows check midnight, which reads 0 without an
    // AM/PM marker and 12 with one, and literals, whose letters must not be counted as tokens.
    const TTokenCase cases[] = {
        {"dd/MM/yyyy", kxDTEdtDateTime, u"dd/MM/yyyy", march5, {{u"05", u"dd"}, {u"03", u"mm"}, {u"2023", u"yyyy"}}},
        {"mm/dd/yy hh:mm: the second mm is minutes",
         kxDTEdtDateTime,
         u"mm/dd/yy hh:mm",
         march5 + T(14, 7),
         {{u"03", u"mm"}, {u"05", u"dd"}, {u"23", u"yy"}, {u"14", u"hh"}, {u"07", u"nn"}}},
        {"h:mm:ss AMPM",
         kxDTEdtTime,
         u"h:mm:ss AMPM",
         T(14, 7, 9),
         {{u"2", u"h"}, {u"07", u"nn"}, {u"09", u"ss"}, {u"PM", u"AMPM"}}},
        {"a last token of one character", kxDTEdtDate, u"yyyy-MM-d", march5,
         {{u"2023", u"yyyy"}, {u"03", u"mm"}, {u"5", u"d"}}},
        {"c",
         kxDTEdtDateTime,
         u"c",
         march5 + T(14, 7, 9),
         {{u"3", u"m"}, {u"5", u"d"}, {u"2023", u"yyyy"}, {u"2", u"h"}, {u"07", u"nn"}, {u"09", u"ss"}, {u"PM", u"AMPM"}}},
        {"am/pm is one token", kxDTEdtTime, u"hh:nn am/pm", T(9, 5), {{u"09", u"hh"}, {u"05", u"nn"}, {u"am", u"am/pm"}}},
        {"a/p is one token", kxDTEdtTime, u"h:nn a/p", T(21, 5), {{u"9", u"h"}, {u"05", u"nn"}, {u"p", u"a/p"}}},
        {"a date picker skips the time", kxDTEdtDate, u"dd/mm/yyyy hh:nn", march5 + T(14, 7),
         {{u"05", u"dd"}, {u"03", u"mm"}, {u"2023", u"yyyy"}}},
        {"names", kxDTEdtDate, u"dddd d mmmm yy", march5,
         {{u"Sunday", u"dddd"}, {u"5", u"d"}, {u"March", u"mmmm"}, {u"23", u"yy"}}},
        {"midnight on the 24-hour clock", kxDTEdtTime, u"h:nn", D(2023, 3, 5), {{u"0", u"h"}, {u"00", u"nn"}}},
        {"midnight on the 12-hour clock", kxDTEdtTime, u"h:nn AMPM", D(2023, 3, 5),
         {{u"12", u"h"}, {u"00", u"nn"}, {u"AM", u"AMPM"}}},
        {"a year below ten", kxDTEdtDate, u"d/m/yy", D(2005, 1, 2), {{u"2", u"d"}, {u"1", u"m"}, {u"05", u"yy"}}},
        // Quoted text is shown as it stands: no macro, no token.
        {"quoted text", kxDTEdtDate, u"'Week' d", march5, {{u"5", u"d"}}},
        {"quoted macros", kxDTEdtDateTime, u"\"cut at\" hh:nn 'to' d", march5 + T(14, 7),
         {{u"14", u"hh"}, {u"07", u"nn"}, {u"5", u"d"}}},
    };
    for (const TTokenCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxDBDateTimePicker* p = NewPicker();
        p->SetUnboundDataType(k.Kind);
        p->SetDisplayFormat(k.Format);
        p->SetDateTime(k.Value);
        const String shown = FormatDateTime(p->GetEffectiveDisplayFormat(true), k.Value);
        EXPECT_EQ(p->GetText(), shown);
        EXPECT_EQ(p->GetMaxTokens(p->GetFormatStr()), Integer(k.Tokens.size()));
        for (std::size_t i = 0; i < k.Tokens.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // Starting from -1 keeps a call that sets nothing from passing as a token at position
            // 0.
            Integer start = -1, len = -1;
            String format;
            // Returns the shown text up to and including the token, with a zero-based start. For
            // dd/MM/yyyy and token 2, "05/03/2023" gives start 3, length 2 and "05/03".
            const String upTo = p->GetDatetimeToken(k.Value, Integer(i + 1), start, len, format);
            // Stops the test before substr is asked for a range outside the shown text.
            ASSERT_LE(std::size_t(start + len), shown.size());
            EXPECT_EQ(shown.substr(std::size_t(start), std::size_t(len)), k.Tokens[i].first);
            EXPECT_EQ(format, k.Tokens[i].second);
            EXPECT_EQ(upTo, shown.substr(0, std::size_t(start + len)));
        }
        Integer start = 0, len = 0;
        String format;
        // One position past the last token is a valid question with an empty answer, so a caller
        // can recognise the end by it.
        EXPECT_EQ(p->GetDatetimeToken(k.Value, Integer(k.Tokens.size() + 1), start, len, format), u"");
        delete p;
    }
}

TEST_F(TokenTest, HighlightSelectsTheToken) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDisplayFormat(u"dd/MM/yyyy");
    p->SetDateTime(D(2023, 3, 5));
    p->SetTokenPos(3);
    p->HighlightToken(p->GetDateTime());
    // Six characters, "05/03/", come before the third token, and the year is four long.
    EXPECT_EQ(p->GetSelStart(), 6);
    EXPECT_EQ(p->GetSelLength(), 4);
    // A read-only picker has no token to type into, so the same call selects the whole text of ten
    // characters.
    p->SetPickerReadOnly(true);
    p->HighlightToken(p->GetDateTime());
    EXPECT_EQ(p->GetSelStart(), 0);
    EXPECT_EQ(p->GetSelLength(), 10);
}

TEST_F(TokenTest, cFormatHidesAZeroTime) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDateTime(D(2023, 3, 5));
    ASSERT_EQ(p->GetText(), u"3/5/2023");
    // The format c always counts seven tokens: month, day, year, hour, minute, second and AM/PM.
    // With a zero time the text ends after the year, so the last visible token is 3; at 8:00 all
    // seven can be reached.
    EXPECT_EQ(p->GetMaxTokens(p->GetFormatStr()), 7);
    EXPECT_EQ(p->GetMaxVisibleToken(), 3);
    EXPECT_FALSE(p->TimeShowing());
    p->SetDateTime(D(2023, 3, 5) + T(8, 0));
    EXPECT_EQ(p->GetMaxVisibleToken(), 7);
    EXPECT_TRUE(p->TimeShowing());
}

// ---- bounds and date routines

TEST_F(PickerTest, DateRoutines) {
    using kxdbdatetimepicker::IncMonth;
    // The day is cut to the length of the new month and the time of day is kept: 31 January plus
    // one month is 28 February, or 29 in 2024, and the quarter day stays.
    EXPECT_EQ(IncMonth(D(2023, 1, 31) + 0.25, 1), D(2023, 2, 28) + 0.25);
    EXPECT_EQ(IncMonth(D(2024, 1, 31), 1), D(2024, 2, 29));
    // Months carry into the year: November plus 3 is month 14, so February of the next year.
    EXPECT_EQ(IncMonth(D(2023, 11, 15), 3), D(2024, 2, 15));
    EXPECT_EQ(IncMonth(D(2023, 2, 15), -3), D(2022, 11, 15));
    // The two ends differ: a step past year 9999 returns the date unchanged, while one below year
    // 1 raises EConvertError.
    EXPECT_EQ(IncMonth(D(9999, 5, 1), 12), D(9999, 5, 1));
    EXPECT_THROW(IncMonth(D(1, 3, 1), -12), EConvertError);

    // The epoch is the first year of a span of one hundred. With 1950 the span runs to 2049, so 49
    // becomes 2049 and 50 becomes 1950; with 2000, 99 becomes 2099.
    EXPECT_EQ(Get4DigitFrom2DigitYear(49, 1, 1, 1950), 2049);
    EXPECT_EQ(Get4DigitFrom2DigitYear(50, 1, 1, 1950), 1950);
    EXPECT_EQ(Get4DigitFrom2DigitYear(99, 1, 1, 2000), 2099);
    // Whole days are compared and the time is ignored, so 21:36 on 1 January counts as no later
    // than that day's midnight.
    EXPECT_TRUE(LessThanOrEqual(D(2023, 1, 1) + 0.9, D(2023, 1, 1)));
    EXPECT_FALSE(LessThanOrEqual(D(2023, 1, 2), D(2023, 1, 1) + 0.9));

    TkxDBDateTimePicker* p = NewPicker();
    EXPECT_EQ(p->GetEpoch(), 1950);
    // With no bounds set, the earliest valid date is day 1 of the TDateTime count. Day 0 is left
    // out, as a value of 0 means no date.
    EXPECT_EQ(p->GetValidMinDate(), D(1899, 12, 31));
    EXPECT_EQ(p->GetValidMaxDate(), D(9999, 12, 31));
    struct Day {
        TkxCalDayOfWeek First;
        // Days are numbered from Sunday as 1. The last day is the one before the first, wrapping
        // from 1 to 7: Monday gives 2 and 1.
        Integer FirstDay, LastDay;
    } days[] = {{kxdowSunday, 1, 7}, {kxdowMonday, 2, 1}, {kxdowSaturday, 7, 6}, {kxdowLocaleDefault, 1, 7}};
    for (const Day& d : days) {
        p->GetCalendarAttributes()->SetFirstDayOfWeek(d.First);
        Integer first = 0, last = 0;
        p->GetFirstLastDayOfWeek(first, last);
        EXPECT_EQ(first, d.FirstDay);
        EXPECT_EQ(last, d.LastDay);
    }
    p->SetDisplayFormat(u"h:nn AMPM");
    // With an AM/PM marker the typed hour stays in the half of the day the old hour was in: typing
    // 12 over 9 gives 0, over 13 gives 12, and 3 over 15 stays 15. Without a marker the typed 3 is
    // taken as it is.
    EXPECT_EQ(p->GetNewHour(9, 12), 0);
    EXPECT_EQ(p->GetNewHour(13, 12), 12);
    EXPECT_EQ(p->GetNewHour(15, 3), 15);
    p->SetDisplayFormat(u"hh:nn");
    EXPECT_EQ(p->GetNewHour(15, 3), 3);
    // The first digit of a two-digit year: 199x ends before a minimum of
    // 2001, 200x does not.
    p->SetMinDate(D(2001, 6, 1));
    EXPECT_FALSE(p->isvalid2year(9));
    EXPECT_TRUE(p->isvalid2year(0));
}

// ---- the drop-down

TEST_F(PickerTest, CalendarOpensBelowOrAboveAndInsideTheScreen) {
    // Each row computes its place from the measured windows, because the calendar's size is not a
    // fixed number here.
    struct Case {
        const char* Name;
        TRect FormBounds;
        TkxDTCalAlignment Alignment;
        // Expected calendar left and top from the picker's window rect, the
        // calendar's size and the button width.
        std::function<TPoint(const TRect& Picker, TSize Cal, Integer Button)> Expected;
    } cases[] = {
        {"below, left-aligned", Bounds(100, 100, 600, 300), kxdtaLeft,
         [](const TRect& P, TSize, Integer) { return TPoint{P.Left + 1, P.Top + P.Height() - 1}; }},
        {"right-aligned", Bounds(300, 100, 600, 300), kxdtaRight,
         [](const TRect& P, TSize C, Integer B) {
             // The calendar's right edge meets the button's left edge. With a picker at 310, 150
             // wide, a button of 17 and a calendar of 200, the left is 310 + 150 - 17 - 200 = 243.
             return TPoint{P.Left + P.Width() - B - C.cx - 1 + 1, P.Top + P.Height() - 1};
         }},
        {"centred", Bounds(300, 100, 600, 300), kxdtaCenter,
         [](const TRect& P, TSize C, Integer B) {
             // The difference is negative when the calendar is wider than the room beside the
             // button, and truncation goes towards zero: -33.5 becomes -33, not -34.
             return TPoint{P.Left + Integer(std::trunc((P.Width() - C.cx - B - 1) / 2.0)) + 1,
                           P.Top + P.Height() - 1};
         }},
        {"above near the work area's bottom", Bounds(100, 900, 600, 130), kxdtaLeft,
         [](const TRect& P, TSize C, Integer) { return TPoint{P.Left + 1, P.Top - C.cy}; }},
        {"left-aligned at the screen's right edge", Bounds(1790, 100, 300, 300), kxdtaLeft,
         [](const TRect& P, TSize C, Integer) {
             // The -1 and +1 cancel, so the calendar's right edge coincides with the picker's.
             return TPoint{P.Left + P.Width() - 1 - C.cx + 1, P.Top + P.Height() - 1};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Form->SetBoundsRect(k.FormBounds);
        TkxDBDateTimePicker* p = NewPicker();
        p->GetCalendarAttributes()->SetAlignment(k.Alignment);
        p->SetFocus();
        PressKey(VK_F4);
        ASSERT_TRUE(p->IsDroppedDown());
        // Measured while the calendar is down, since its size is settled on opening.
        const TRect cal = WindowRect(p->GetCalendar());
        const TPoint at = k.Expected(WindowRect(p), TSize{cal.Width(), cal.Height()},
                                     std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
        EXPECT_EQ(cal.Left, at.X);
        EXPECT_EQ(cal.Top, at.Y);
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(p->IsDroppedDown());
        delete p;
    }
}

TEST_F(PickerTest, CalendarStaysBelowWithoutRoomAbove) {
    // A low monitor with a work area 280 high, and the form near its top, leave too little room on
    // both sides of the picker.
    SetMonitors({{Bounds(0, 0, 1024, 300), Bounds(0, 0, 1024, 280)}});
    Form->SetBoundsRect(Bounds(0, 60, 600, 200));
    TkxDBDateTimePicker* p = NewPicker();
    p->SetFocus();
    PressKey(VK_F4);
    const TRect picker = WindowRect(p);
    const TRect cal = WindowRect(p->GetCalendar());
    // Proves the setup: if the calendar did fit above, the next check would not show that below is
    // the fallback.
    ASSERT_GT(cal.Height(), picker.Top);
    EXPECT_EQ(cal.Top, picker.Top + picker.Height() - 1);
    SetMonitors({});
}

TEST_F(PickerTest, OnASecondMonitorTheCalendarStaysOnIt) {
    // The second monitor begins at x 1920, so a calendar placed with the first monitor's limits
    // would end up left of that line.
    SetMonitors({DefaultMonitor(), {Bounds(1920, 0, 1280, 1024), Bounds(1920, 0, 1280, 1024)}});
    Form->SetBoundsRect(Bounds(2000, 100, 600, 300));
    TkxDBDateTimePicker* p = NewPicker();
    p->GetCalendarAttributes()->SetAlignment(kxdtaCenter);
    p->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(p->IsDroppedDown());
    const TRect cal = WindowRect(p->GetCalendar());
    EXPECT_GE(cal.Left, 1920);
    EXPECT_EQ(cal.Top, WindowRect(p).Bottom - 1);
    // Enter closes the calendar, and the following F4 checks that it can be opened again on this
    // monitor.
    PressKey(VK_RETURN);
    PressKey(VK_F4);
    EXPECT_TRUE(p->IsDroppedDown());
    SetMonitors({});
}

TEST_F(PickerTest, CalendarTakesItsAttributesAndSize) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetMinDate(D(2026, 1, 1));
    p->SetMaxDate(D(2027, 1, 1));
    p->GetCalendarAttributes()->GetColors()->SetTitleBackColor(clMaroon);
    p->GetCalendarAttributes()->SetOptions(TkxMonthOptions{mdoDayState, mdoWeekNumbers});
    p->GetCalendarAttributes()->SetWidth(10); // below the minimum: ignored
    Integer bold = 0;
    // The control asks for bold days only with the day-state option, which is set above; without
    // it the counter would stay 0.
    p->OnCalcBoldDay = [&](TObject*, TDate, Integer, Integer, Integer, Boolean& Accept) {
        ++bold;
        Accept = true;
    };
    p->SetFocus();
    PressKey(VK_F4);
    TkxPopupCalendar* cal = p->GetCalendar();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->GetCalColors()->GetTitleBackColor(), clMaroon);
    EXPECT_TRUE(cal->GetOptions().Contains(mdoWeekNumbers));
    EXPECT_EQ(cal->GetMinDate(), D(2026, 1, 1));
    EXPECT_EQ(cal->GetMaxDate(), D(2027, 1, 1));
    EXPECT_GT(bold, 0);
    TRect minimal;
    // Fills a rectangle that starts at 0, so its Right is the smallest width the control needs.
    SendMessage(cal->GetHandle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimal));
    EXPECT_EQ(WindowRect(cal).Width(), minimal.Right);
    PressKey(VK_RETURN);
    p->GetCalendarAttributes()->SetWidth(minimal.Right + 40);
    PressKey(VK_F4);
    // The pointer fetched at the first opening is used again, which holds because a close-up hides
    // the calendar without freeing it while the picker keeps the focus. The new width takes effect
    // on this opening.
    EXPECT_EQ(WindowRect(cal).Width(), minimal.Right + 40);
    // The calendar never takes the focus.
    EXPECT_TRUE(p->Focused());
}

TEST_F(PickerTest, AnEmptyPickerOpensOnTodayWithinItsBounds) {
    struct Case {
        const char* Name;
        // A bound of 0 means no bound. Today is expected to be 21 December 2026, so the test
        // depends on the clock standing on that day.
        TDateTime Min, Max, Expected;
    } cases[] = {
        {"today", 0, 0, D(2026, 12, 21)},
        {"a maximum before today", 0, D(2026, 6, 30), D(2026, 6, 30)},
        {"a minimum after today", D(2027, 2, 1), 0, D(2027, 2, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxDBDateTimePicker* p = NewPicker();
        p->SetMinDate(k.Min);
        p->SetMaxDate(k.Max);
        p->SetFocus();
        PressKey(VK_F4);
        ASSERT_TRUE(p->IsDroppedDown());
        // Opening alone gives the empty picker a date: today, moved to the nearer bound if it lies
        // outside. With a maximum of 30 June 2026 it becomes that day.
        EXPECT_EQ(p->GetDateTime(), k.Expected);
        EXPECT_EQ(std::trunc(p->GetCalendar()->GetDateTime()), k.Expected);
        EXPECT_EQ(p->GetText(), FormatDateTime(u"c", k.Expected));
        delete p;
    }
}

TEST_F(PickerTest, ATimePickerNeverDropsDown) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetUnboundDataType(kxDTEdtTime);
    p->SetFocus();
    PressKey(VK_F4);
    // Calling the method directly must be refused as well as the key, and no calendar object may
    // be made along the way.
    p->DropDown();
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(p->GetCalendar(), nullptr);
}

TEST_F(PickerTest, KeysMoveTheCalendarAndEscapeRestores) {
    TkxDBDateTimePicker* p = NewPicker();
    // The time of day is there to show that Escape brings back the full value and not just the
    // date.
    p->SetDateTime(D(2026, 12, 10) + T(9, 30));
    p->SetFocus();
    Integer drops = 0, closes = 0;
    p->OnDropDown = [&](TObject*) { ++drops; };
    p->OnCloseUp = [&](TObject*) { ++closes; };
    PressKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(p->IsDroppedDown());
    // The hook belongs to the class and not to one picker, hence the static call.
    EXPECT_TRUE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    // The keys move the calendar, and the value follows it.
    PressKey(VK_DOWN);
    PressKey(VK_RIGHT);
    // Down adds a week and Right a day: 10 + 7 + 1 = 18.
    EXPECT_EQ(std::trunc(p->GetDateTime()), D(2026, 12, 18));
    EXPECT_TRUE(p->GetModified());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 10) + T(9, 30));
    EXPECT_FALSE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    EXPECT_EQ(drops, 1);
    // Cancelling fires the close event too, once for each opening.
    EXPECT_EQ(closes, 1);
    // Enter keeps what the calendar shows; the close-up selects all text,
    // and the Enter character that follows highlights the current token.
    PressKey(VK_F4);
    PressKey(VK_LEFT);
    PressKey(VK_RETURN);
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(std::trunc(p->GetDateTime()), D(2026, 12, 9));
    EXPECT_EQ(p->GetSelStart(), 0);
    EXPECT_EQ(p->GetSelLength(), 2); // "12" of 12/9/2026
    // F4 and Alt+Up close as they open.
    PressKey(VK_UP, {ssAlt});
    EXPECT_TRUE(p->IsDroppedDown());
    PressKey(VK_F4);
    EXPECT_FALSE(p->IsDroppedDown());
}

TEST_F(PickerTest, AClickOnADayClosesAcceptingButNotOnAHeader) {
    TkxDBDateTimePicker* p = NewPicker();
    p->GetCalendarAttributes()->SetOptions(TkxMonthOptions{mdoWeekNumbers});
    p->SetDateTime(D(2026, 12, 10));
    p->SetFocus();
    PressKey(VK_F4);
    TkxPopupCalendar* cal = p->GetCalendar();
    // Scans the calendar pixel by pixel, row by row, and returns the first point that satisfies
    // Match. Asking the control itself where its parts lie keeps the test free of fixed
    // coordinates. If nothing matches, the test is marked as failed and goes on with the corner
    // point.
    const auto find = [&](auto Match) {
        for (Integer y = 0; y < cal->GetHeight(); ++y)
            for (Integer x = 0; x < cal->GetWidth(); ++x) {
                KX_MCHITTESTINFO info;
                info.pt = TPoint{x, y};
                kxMonthCal_HitTest(cal->GetHandle(), info);
                if (Match(info)) return TPoint{x, y};
            }
        ADD_FAILURE() << "not found";
        return TPoint{0, 0};
    };
    // Week numbers and day names are part of the calendar but are not dates, so clicking them must
    // leave it open.
    Click(cal, find([](const KX_MCHITTESTINFO& i) { return i.uHit == MCHT_CALENDARWEEKNUM; }));
    EXPECT_TRUE(p->IsDroppedDown());
    Click(cal, find([](const KX_MCHITTESTINFO& i) { return i.uHit == MCHT_CALENDARDAY; }));
    EXPECT_TRUE(p->IsDroppedDown());
    EXPECT_TRUE(p->Focused());
    // (The week number's click moves the window to that week's first day.)
    TDateTime day = 0;
    Click(cal, find([&](const KX_MCHITTESTINFO& i) {
              // The exact comparison leaves out the trailing days of the neighbouring months,
              // whose hit codes carry extra flags.
              if (i.uHit != MCHT_CALENDARDATE || i.st.wDay != 17) return false;
              // The date is recorded from the hit, because the earlier week-number click may have
              // changed the month shown.
              day = D(i.st.wYear, i.st.wMonth, i.st.wDay);
              return true;
          }));
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(p->GetDateTime(), day);
    EXPECT_TRUE(p->Focused());
}

// A press on a window outside the class library that never takes the
// activation: only the hook can see it.
class TForeignWindow {
public:
    // Creates the window straight through the system call, as a visible popup in screen
    // coordinates; the destructor destroys it, so it lives as long as the test's local variable.
    explicit TForeignWindow(TRect R)
        : FWnd(CreateWindowEx(WS_EX_NOACTIVATE, u"STATIC", u"", WS_POPUP | WS_VISIBLE, R.Left, R.Top, R.Width(),
                              R.Height(), nullptr, 0, nullptr, nullptr)) {}
    ~TForeignWindow() { DestroyWindow(FWnd); }
    TPoint Centre() const {
        TRect r;
        GetWindowRect(FWnd, r);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

private:
    HWND FWnd;
};

// Works at a screen point instead of on a control, so it can reach windows that are no
// TWinControl.
void Press(TPoint Screen) {
    test::MouseDown(Screen);
    test::MouseUp(Screen);
}

TEST_F(PickerTest, AClickOutsideClosesThroughTheHook) {
    // Lies well away from the form, which spans 100 to 700 across and 100 to 400 down, so the
    // press cannot land on the form.
    TForeignWindow outside(Bounds(1000, 600, 100, 100));
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDateTime(D(2026, 12, 10));
    p->SetFocus();
    PressKey(VK_F4);
    PressKey(VK_DOWN);
    // A press inside the calendar's window (on its border) is no click
    // outside.
    TRect cal;
    GetWindowRect(p->GetCalendar()->GetHandle(), cal);
    Press(TPoint{cal.Left, (cal.Top + cal.Bottom) / 2});
    // Pending messages are handled before the check, so a close that was merely delayed would be
    // noticed.
    Pump();
    EXPECT_TRUE(p->IsDroppedDown());
    Press(outside.Centre());
    Pump();
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_TRUE(p->Focused());
    // The day reached with the Down key is kept: 10 + 7 = 17. The second round starts from there
    // and gives 24.
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 17));
    EXPECT_FALSE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    // A click on another control closes accepting as well.
    PressKey(VK_F4);
    PressKey(VK_DOWN);
    Click(Other);
    Pump();
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(p->GetDateTime(), D(2026, 12, 24));
    // The focus has moved to the edit control and messages were pumped, so the calendar is already
    // freed here, unlike after the press on the foreign window.
    EXPECT_EQ(p->GetCalendar(), nullptr);
}

TEST_F(PickerTest, DestroyingAnotherPickerLeavesTheHook) {
    TkxDBDateTimePicker* other = NewPicker(Bounds(10, 60, 150, 21));
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDateTime(D(2026, 12, 10));
    p->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    // This picker never opened its calendar, so its destruction must not remove the hook that the
    // open one still needs. The press below shows that the hook still works.
    delete other;
    EXPECT_TRUE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    TForeignWindow outside(Bounds(1000, 600, 100, 100));
    Press(outside.Centre());
    Pump();
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_FALSE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    // A picker destroyed while its own calendar is down takes the hook.
    PressKey(VK_F4);
    ASSERT_TRUE(TkxDBCustomDateTimePicker::MouseHookInstalled());
    delete p;
    EXPECT_FALSE(TkxDBCustomDateTimePicker::MouseHookInstalled());
}

TEST_F(PickerTest, LeavingThePickerFreesTheCalendar) {
    TkxDBDateTimePicker* p = NewPicker();
    p->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(p->GetCalendar());
    Other->SetFocus();
    // Losing the focus closes the calendar at once, but the object remains until the posted
    // message is handled by Pump. Code running during the focus change can therefore still use it.
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_TRUE(p->GetCalendar());
    Pump();
    EXPECT_EQ(p->GetCalendar(), nullptr);
    // Back before the message arrives: the calendar stays.
    p->SetFocus();
    PressKey(VK_F4);
    TkxPopupCalendar* cal = p->GetCalendar();
    // The destroy message is under way when the focus returns. Handling it must look at the focus
    // again and, finding the picker focused, keep the calendar; the same pointer shows that it was
    // not replaced.
    Other->SetFocus();
    p->SetFocus();
    Pump();
    EXPECT_EQ(p->GetCalendar(), cal);
    // A message number of 0 would be WM_NULL and could not be told from an empty message.
    EXPECT_NE(kxDatePickerDestroyCalendarMessage(), 0u);
}

TEST_F(PickerTest, TheButtonDropsDownAndCloses) {
    TkxDBDateTimePicker* p = NewPicker();
    // Starts with the focus elsewhere, so the click has to bring the focus to the picker as well
    // as open the calendar.
    Other->SetFocus();
    Click(p->GetButton());
    EXPECT_TRUE(p->Focused());
    EXPECT_TRUE(p->IsDroppedDown());
    // The hook is active now and this press falls outside the calendar. The click must end with
    // the calendar closed, not closed by the press and opened again by the button.
    Click(p->GetButton());
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_TRUE(p->GetShowButton());
    p->SetShowButton(false);
    EXPECT_FALSE(p->GetButtonHost()->GetVisible());
}

TEST_F(PickerTest, PublishedByName) {
    TkxDBDateTimePicker* p = NewPicker();
    const std::vector<String> names{u"DataSource", u"DataField", u"UnboundDataType", u"DisplayFormat", u"DateFormat", u"Date", u"Time",
          u"MinDate", u"MaxDate", u"Epoch", u"Interval", u"AutoFillDateAndTime", u"CalendarAttributes", u"ShowButton",
          u"ButtonStyle", u"ButtonGlyph", u"ButtonWidth", u"ButtonEffects", u"Frame", u"Controller", u"ReadOnly",
          u"DisableThemes", u"Velmora", u"AutoSize", u"BorderStyle", u"Color", u"ParentColor", u"OnCalcBoldDay",
          u"OnDropDown", u"OnCloseUp", u"OnMouseEnter", u"OnMouseLeave", u"BevelKind", u"StyleElements", u"Touch"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(IsPublishedProp(p, names[i])) << "property " << i;
    EXPECT_EQ(GetOrdProp(p, u"Epoch"), 1950);
    EXPECT_EQ(GetOrdProp(p, u"ShowButton"), 1);
    TObject* attributes = GetObjectProp(p, u"CalendarAttributes");
    ASSERT_TRUE(attributes);
    // Enumerated and Boolean properties are read as ordinals, hence the conversion here and the 1
    // for ShowButton above.
    EXPECT_EQ(GetOrdProp(attributes, u"FirstDayOfWeek"), Int64(kxdowLocaleDefault));
    EXPECT_TRUE(IsPublishedProp(GetObjectProp(attributes, u"Colors"), u"TitleBackColor"));
    // The picker's colour object offers fewer published properties than it might: the title's
    // background is there, the plain background is not.
    EXPECT_FALSE(IsPublishedProp(GetObjectProp(attributes, u"Colors"), u"BackColor"));
    auto* cal = new TkxMonthCalendar(Form.get());
    EXPECT_EQ(GetOrdProp(cal, u"MaxSelectCount"), 31);
    EXPECT_EQ(GetOrdProp(cal, u"Width"), 155);
    EXPECT_TRUE(IsPublishedProp(cal, u"PopupYearOptions"));
    EXPECT_EQ(GetOrdProp(GetObjectProp(cal, u"PopupYearOptions"), u"YearsPerColumn"), 10);
}

// ---- bound to a field

TEST_F(PickerTest, AFieldDecidesTheKind) {
    // One record with a column for each field type, so changing the field name is enough to change
    // the type the picker sees.
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"Born:Date", u"At:DateTime", u"Clock:Time"},
                                                         {u"1970-03-05", u"2023-03-05 14:07", u"09:30"}});
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(ds);
    TkxDBDateTimePicker* p = NewPicker();
    p->SetDataSource(source);
    struct Case {
        const char16_t* Field;
        const char16_t* FieldFormat;
        Boolean DateOnly, TimeOnly, cFormat;
        const char16_t* Text;
    } cases[] = {
        {u"Born", u"", true, false, false, u"3/5/1970"},
        {u"At", u"", false, false, true, u"3/5/2023 2:07:00 PM"},
        {u"At", u"dd/mm/yyyy", true, false, false, u"05/03/2023"},
        {u"At", u"hh:nn", false, true, false, u"14:07"},
        {u"Clock", u"", false, true, false, u"9:30 AM"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (&k - cases));
        // The format is set before the field name. The three rows for At name the same field, so
        // the picker has to follow the changed format and not just a changed name.
        if (auto* f = dynamic_cast<TDateTimeField*>(ds->FieldByName(k.Field))) f->SetDisplayFormat(k.FieldFormat);
        p->SetDataField(k.Field);
        ASSERT_EQ(p->GetField(), ds->FieldByName(k.Field));
        EXPECT_EQ(p->IsDateOnlyField(), k.DateOnly);
        EXPECT_EQ(p->isTimeOnlyField(), k.TimeOnly);
        EXPECT_EQ(p->IscFormat(), k.cFormat);
        EXPECT_EQ(p->GetText(), String(k.Text));
    }
    // The drop-down of a bound picker puts the dataset into edit mode and
    // takes the calendar's day.
    p->SetDataField(u"Born");
    p->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(p->IsDroppedDown());
    PressKey(VK_RIGHT);
    // The state is checked after the calendar has moved, with Enter still to come: editing begins
    // with the change and not with its acceptance.
    EXPECT_EQ(ds->GetState(), dsEdit);
    PressKey(VK_RETURN);
    // One day to the right of 5 March 1970. The test posts nothing, so this is the value as the
    // picker holds it during the edit.
    EXPECT_EQ(p->GetDateTime(), D(1970, 3, 6));
    EXPECT_EQ(p->GetText(), u"3/6/1970");
}

} // namespace
} // namespace velmora
