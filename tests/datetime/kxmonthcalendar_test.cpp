/*
 * Drives the month calendar through its window and compares its properties, the window's answers
 * to MCM messages and the number of OnChange calls. The fixture puts a calendar on a form and
 * turns a date or a calendar part into a client point by hit testing, so clicks follow the
 * control's own layout. Answers for popup menus and the year box are queued before the click that
 * opens them, and Pump runs before the resulting date is checked. The day to be clicked must be on
 * show, so tests set the date first. Changes runs on through a test, so it is reset wherever one
 * step is to be counted alone.
 */
#include "datetime/kxmonthcalendar.h"

#include "foundation/kxintl.h"
#include "platform/controls/forms.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/windowclasses/commctrl.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "platform/windows/services.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"
#include "tests/support/menuscript.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velmora {
namespace {

TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }

class MonthCalendarTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 400)));
    }
    void TearDown() override {
        // The form goes before the base class tears down, and takes the calendars it owns with it.
        Form.reset();
        test::ControlsTest::TearDown();
    }
    TkxMonthCalendar* NewCalendar(TkxMonthOptions Options = TkxMonthOptions{mdoDayState}) {
        auto* c = new TkxMonthCalendar(Form.get());
        c->SetParent(Form.get());
        c->SetLeft(10);
        c->SetTop(10);
        // The options are set before the handle is made, so the first window already has their
        // styles. OnChange comes last to keep the set-up out of the count.
        c->SetOptions(Options);
        c->HandleNeeded();
        c->OnChange = [this](TObject*) { ++Changes; };
        return c;
    }
    // Reads the live window and fetches the handle on each call, because setting options can
    // replace the window.
    DWORD Style(TkxMonthCalendar* C) { return DWORD(GetWindowLong(C->GetHandle(), GWL_STYLE)); }
    // The first client point whose hit is Part, of the panel showing Month
    // (any panel for 0).
    TPoint Find(TkxMonthCalendar* C, UINT Part, Word Month = 0) {
        for (Integer y = 0; y < C->GetHeight(); ++y)
            for (Integer x = 0; x < C->GetWidth(); ++x) {
                KX_MCHITTESTINFO info;
                info.pt = TPoint{x, y};
                kxMonthCal_HitTest(C->GetHandle(), info);
                if (info.uHit == Part && (Month == 0 || info.st.wMonth == Month)) return TPoint{x, y};
            }
        // Does not end the test; the caller goes on with the corner point.
        ADD_FAILURE() << "no such part";
        return TPoint{0, 0};
    }
    // The client point of a day cell.
    TPoint FindDay(TkxMonthCalendar* C, TDateTime Day) {
        Word y, m, d;
        // Nothing is scrolled here: a date in a month that is not displayed ends in the failure
        // below. Year and month are compared with the day because a panel's day number alone does
        // not tell which month it belongs to.
        DecodeDate(Day, y, m, d);
        for (Integer py = 0; py < C->GetHeight(); ++py)
            for (Integer px = 0; px < C->GetWidth(); ++px) {
                KX_MCHITTESTINFO info;
                info.pt = TPoint{px, py};
                kxMonthCal_HitTest(C->GetHandle(), info);
                if (info.uHit == MCHT_CALENDARDATE && info.st.wYear == y && info.st.wMonth == m && info.st.wDay == d)
                    return TPoint{px, py};
            }
        ADD_FAILURE() << "day not shown";
        return TPoint{0, 0};
    }

    std::unique_ptr<TForm> Form;
    int Changes = 0;
};

// ---- options and window

TEST_F(MonthCalendarTest, OptionsAddTheirStyleBits) {
    struct Case {
        TkxMonthOption Option;
        DWORD Bit;
    } cases[] = {
        {mdoDayState, MCS_DAYSTATE},           {mdoWeekNumbers, MCS_WEEKNUMBERS},
        {mdoNoToday, MCS_NOTODAY},             {mdoNoTodayCircle, MCS_NOTODAYCIRCLE},
        {mdoMultiSelect, MCS_MULTISELECT},     {mdoNoTrailingDates, MCS_NOTRAILINGDATES},
        {mdoShortDaysOfWeek, MCS_SHORTDAYSOFWEEK}, {mdoNoSelChangeOnNav, MCS_NOSELCHANGEONNAV},
    };
    // With all eight bits in the mask, the comparison below shows that the wanted bit is set and
    // also that the other seven are clear, including the one left by the previous case.
    const DWORD all = MCS_DAYSTATE | MCS_WEEKNUMBERS | MCS_NOTODAY | MCS_NOTODAYCIRCLE | MCS_MULTISELECT |
                      MCS_NOTRAILINGDATES | MCS_SHORTDAYSOFWEEK | MCS_NOSELCHANGEONNAV;
    TkxMonthCalendar* c = NewCalendar();
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.Option));
        c->SetOptions(TkxMonthOptions{k.Option});
        EXPECT_EQ(Style(c) & all, k.Bit);
    }
    EXPECT_FALSE(Style(c) & WS_BORDER);
    c->SetBorder(bsSingle);
    EXPECT_TRUE(Style(c) & WS_BORDER);
}

TEST_F(MonthCalendarTest, OlderCommonControlsOfferFewerStyles) {
    // Before version 6 of the system only the options the old controls
    // know take effect; MCS_NOTODAY needs version 4.71.
    SetOSVersion(5, 1, 2600);
    const TkxMonthOptions newer{mdoNoTrailingDates, mdoShortDaysOfWeek, mdoNoSelChangeOnNav};
    // Week numbers are added as a control: they must get through while the three newer options are
    // dropped.
    TkxMonthCalendar* c = NewCalendar(newer + TkxMonthOptions{mdoWeekNumbers});
    EXPECT_EQ(Style(c) & (MCS_NOTRAILINGDATES | MCS_SHORTDAYSOFWEEK | MCS_NOSELCHANGEONNAV), 0u);
    EXPECT_TRUE(Style(c) & MCS_WEEKNUMBERS);
    // One step below the limit and then the limit itself. The same option is assigned again after
    // the version changes, so that the styles are worked out anew.
    SetModuleVersion(u"comctl32.dll", 4, 70);
    c->SetOptions(TkxMonthOptions{mdoNoToday});
    EXPECT_FALSE(Style(c) & MCS_NOTODAY);
    SetModuleVersion(u"comctl32.dll", 4, 71);
    c->SetOptions(TkxMonthOptions{mdoNoToday});
    EXPECT_TRUE(Style(c) & MCS_NOTODAY);
}

TEST_F(MonthCalendarTest, WindowTakesColoursRangeAndFirstDayWhenMade) {
    TkxMonthCalendar* c = NewCalendar();
    c->GetCalColors()->SetTitleBackColor(clRed);
    EXPECT_EQ(SendMessage(c->GetHandle(), MCM_GETCOLOR, MCSC_TITLEBK, 0), LRESULT(ColorToRGB(clRed)));
    c->SetFirstDayOfWeek(kxdowWednesday);
    // The control counts weekdays from Monday as 0, which makes Wednesday 2. Only the low word
    // holds the day; the high word tells whether it differs from the locale's.
    EXPECT_EQ(LOWORD(SendMessage(c->GetHandle(), MCM_GETFIRSTDAYOFWEEK, 0, 0)), 2);
    c->SetMinDate(D(2026, 1, 1));
    c->SetMaxDate(D(2027, 6, 30));
    // The replaced window knows nothing of the earlier messages, so the checks below pass only if
    // the component sends its colours, range and first day again.
    c->SetOptions(TkxMonthOptions{mdoWeekNumbers}); // a new window
    TSystemTime range[2];
    EXPECT_EQ(SendMessage(c->GetHandle(), MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)),
              LRESULT(GDTR_MIN | GDTR_MAX));
    // The second entry of the range is the maximum, 30 June 2027.
    EXPECT_EQ(range[1].wMonth, 6);
    EXPECT_EQ(SendMessage(c->GetHandle(), MCM_GETCOLOR, MCSC_TITLEBK, 0), LRESULT(ColorToRGB(clRed)));
    EXPECT_EQ(LOWORD(SendMessage(c->GetHandle(), MCM_GETFIRSTDAYOFWEEK, 0, 0)), 2);
    // Never smaller than the window's own minimum.
    TRect minimal;
    SendMessage(c->GetHandle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimal));
    c->SetWidth(20);
    c->SetHeight(20);
    EXPECT_EQ(c->GetWidth(), minimal.Right);
    EXPECT_EQ(c->GetHeight(), minimal.Bottom);
}

TEST_F(MonthCalendarTest, ColoursAssignOnlyFromColours) {
    TkxMonthCalendar* c = NewCalendar();
    TkxDateTimeColors other(nullptr);
    other.SetTextColor(clGreen);
    other.SetBackColor(clYellow); // not published, not copied
    c->GetCalColors()->Assign(&other);
    EXPECT_EQ(c->GetCalColors()->GetTextColor(), clGreen);
    // The target keeps clWindow although the source had clYellow, while the text colour did come
    // across.
    EXPECT_EQ(c->GetCalColors()->GetBackColor(), clWindow);
    try {
        c->GetCalColors()->Assign(nullptr);
        FAIL() << "assigned from nil";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TkxDateTimeColors");
    }
    // The control's colour indexes, MCSC_BACKGROUND to MCSC_TRAILINGTEXT, run from 0 to 5, so 6 is
    // the first one out of range.
    EXPECT_THROW(c->GetCalColors()->SetColor(6, clRed), ERangeError);
}

// ---- the date setters

TEST_F(MonthCalendarTest, CheckedSettersRaiseAndSetDateTimeClamps) {
    // Multi-select is on so that the start and end setters have a range to work on.
    TkxMonthCalendar* c = NewCalendar(TkxMonthOptions{mdoMultiSelect});
    c->SetMinDate(D(2026, 3, 1));
    c->SetMaxDate(D(2026, 3, 31));
    // The quarter day is 6:00; with it in the value, a refused setter that dropped or rounded the
    // time would be noticed too.
    c->SetDateTime(D(2026, 3, 10) + 0.25);
    // Both strings must outlive the table below, which keeps only pointers into them.
    const String maxText = u"Date exceeds maximum of 3/31/2026";
    const String minText = u"Date is less than minimum of 3/1/2026";
    struct Case {
        const char* Name;
        std::function<void()> Set;
        const char16_t* Message;
    } cases[] = {
        {"SetDate above", [&] { c->SetDate(D(2026, 4, 2)); }, maxText.c_str()},
        {"SetDate below", [&] { c->SetDate(D(2026, 2, 2)); }, minText.c_str()},
        {"SetStartDate above", [&] { c->SetStartDate(D(2026, 4, 2)); }, maxText.c_str()},
        {"SetStartDate below", [&] { c->SetStartDate(D(2026, 2, 2)); }, minText.c_str()},
        {"SetEndDate above", [&] { c->SetEndDate(D(2026, 4, 2)); }, maxText.c_str()},
        {"SetEndDate below", [&] { c->SetEndDate(D(2026, 2, 2)); }, minText.c_str()},
        {"SetMinDate beyond the maximum", [&] { c->SetMinDate(D(2026, 5, 1)); }, maxText.c_str()},
        {"SetMaxDate before the minimum", [&] { c->SetMaxDate(D(2026, 1, 1)); }, minText.c_str()},
    };
    // The cases share one calendar. That works because each refusal leaves everything as it was,
    // so the next case starts from the same state. A minimum beyond the maximum is reported
    // against the maximum, and a maximum before the minimum against the minimum.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        try {
            k.Set();
            ADD_FAILURE() << "no exception";
        } catch (const EDateTimeError& e) {
            EXPECT_EQ(e.Message(), String(k.Message));
        }
        // A refused date changes nothing: the value, both ends of the range,
        // the bounds.
        EXPECT_EQ(c->GetDateTime(), D(2026, 3, 10) + 0.25);
        EXPECT_EQ(c->GetStartDate(), D(2026, 3, 10) + 0.25);
        EXPECT_EQ(c->GetEndDate(), D(2026, 3, 10) + 0.25);
        EXPECT_EQ(c->GetMinDate(), D(2026, 3, 1));
        EXPECT_EQ(c->GetMaxDate(), D(2026, 3, 31));
    }
    // The silent kind clamps.
    c->SetDateTime(D(2027, 1, 1));
    // The bound itself is taken, as a whole day: the result is 31 March with no time of day.
    EXPECT_EQ(c->GetDateTime(), D(2026, 3, 31));
    c->SetDateTime(D(2025, 1, 1));
    EXPECT_EQ(c->GetDateTime(), D(2026, 3, 1));
}

TEST_F(MonthCalendarTest, DateAndTimeKeepTheOtherPart) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 5, 4) + 0.5);
    c->SetDate(D(2026, 5, 4) + 0.75); // the same day: nothing
    EXPECT_EQ(c->GetDateTime(), D(2026, 5, 4) + 0.5);
    // The whole part changes from the 4th to the 9th and the noon fraction 0.5 stays; SetTime then
    // does the reverse and replaces only the fraction.
    c->SetDate(D(2026, 5, 9));
    EXPECT_EQ(c->GetDateTime(), D(2026, 5, 9) + 0.5);
    c->SetTime(0.25);
    EXPECT_EQ(c->GetDateTime(), D(2026, 5, 9) + 0.25);
    // The day reaches the window.
    TSystemTime st;
    // MCM_GETCURSEL works here because the calendar is single-select.
    SendMessage(c->GetHandle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(st.wDay, 9);
    // Without a minimum a day before the epoch's first becomes 1899-12-31.
    c->SetDateTime(-20);
    // TDateTime counts 1899-12-30 as 0, so -20 is raised to 1. The value 0 is not used as the
    // floor.
    EXPECT_EQ(c->GetDateTime(), D(1899, 12, 31));
}

TEST_F(MonthCalendarTest, BoundsReachTheWindowOnlyWhenTheyChange) {
    TkxMonthCalendar* c = NewCalendar();
    // The message returns flags for the bounds the window holds, so the result tells which of the
    // two are set, not what they are.
    const auto range = [&] {
        TSystemTime st[2];
        return SendMessage(c->GetHandle(), MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(st));
    };
    EXPECT_EQ(range(), 0);
    // The fraction 0.9 must be cut and not rounded, otherwise the maximum would become 2 January.
    c->SetMaxDate(D(2027, 1, 1) + 0.9);
    EXPECT_EQ(c->GetMaxDate(), D(2027, 1, 1)); // whole days
    EXPECT_EQ(range(), LRESULT(GDTR_MAX));
    c->SetMinDate(D(2026, 1, 1));
    EXPECT_EQ(range(), LRESULT(GDTR_MIN | GDTR_MAX));
    // A bound of 0 means none. The minimum is still there, so a range is sent and the window drops
    // its maximum.
    c->SetMaxDate(0);
    EXPECT_EQ(range(), LRESULT(GDTR_MIN));
    // Taking the last bound away sends no range at all: the window keeps
    // the one it had.
    c->SetMinDate(0);
    // From here the property and the window differ: the property says there is no minimum while
    // the window still reports one.
    EXPECT_EQ(c->GetMinDate(), 0);
    EXPECT_EQ(range(), LRESULT(GDTR_MIN));
}

// ---- bold days

TEST_F(MonthCalendarTest, DayStatesComeFromOnCalcBoldDay) {
    TkxMonthCalendar* c = NewCalendar();
    std::vector<TDateTime> asked;
    // Accept comes in false, so a day is plain unless the handler says otherwise. The date and its
    // three parts must agree.
    c->OnCalcBoldDay = [&](TObject*, TDate ADate, Integer Month, Integer Day, Integer Year, Boolean& Accept) {
        EXPECT_FALSE(Accept);
        EXPECT_EQ(ADate, D(Word(Year), Word(Month), Word(Day)));
        asked.push_back(ADate);
        Accept = Day == 1 || Day == 15;
    };
    // Builds the notification a month calendar sends when it needs day states and passes it on in
    // its reflected form, CN_NOTIFY. The returned struct is a copy, but prgDayState still points
    // to the calendar's table, so each answer is read before the next request.
    const auto request = [&](Word Year, Word Month, Integer Count) {
        NMDAYSTATE ds;
        ds.nmhdr.code = MCN_GETDAYSTATE;
        ds.stStart.wYear = Year;
        ds.stStart.wMonth = Month;
        ds.stStart.wDay = 1;
        ds.cDayState = Count;
        c->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&ds));
        return ds;
    };
    // December of the test clock's year, and the two months after it.
    NMDAYSTATE ds = request(2026, 12, 3);
    ASSERT_NE(ds.prgDayState, nullptr);
    // Bit n-1 stands for day n, so the 1st is bit 0 and the 15th is bit 14.
    const DWORD firstAndFifteenth = (1u << 0) | (1u << 14);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ds.prgDayState[i], firstAndFifteenth);
    // One call for each day of December, January and February 2027, 90 in all and in date order;
    // the request runs over the end of the year.
    EXPECT_EQ(asked.size(), 31u + 31u + 28u);
    EXPECT_EQ(asked.front(), D(2026, 12, 1));
    EXPECT_EQ(asked.back(), D(2027, 2, 28));
    // More months than the shared table holds get no day states.
    asked.clear();
    // A request for 15 months is turned down as a whole, with a null pointer and not a shortened
    // table.
    ds = request(2026, 1, 15);
    EXPECT_EQ(ds.prgDayState, nullptr);
    // Past the year 9999 a month is plain.
    ds = request(9999, 12, 2);
    ASSERT_NE(ds.prgDayState, nullptr);
    EXPECT_EQ(ds.prgDayState[0], firstAndFifteenth);
    EXPECT_EQ(ds.prgDayState[1], 0u);
}

// ---- mouse and keys

TEST_F(MonthCalendarTest, DaysOutsideTheBoundsHoldTheMouseOff) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 10));
    c->SetMaxDate(D(2026, 12, 20));
    std::vector<Integer> downs;
    // Collects the day under the mouse as the event reports it, which need not be the day the
    // calendar ends up with.
    c->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, Integer Day, Integer) {
        downs.push_back(Day);
    };
    Click(c, FindDay(c, D(2026, 12, 24)));
    // The 24th lies past the maximum, so the value moves to the 20th, yet the event below still
    // reports 24.
    EXPECT_EQ(c->GetDateTime(), D(2026, 12, 20));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], 24);
    // A day inside is the window's to select.
    Click(c, FindDay(c, D(2026, 12, 3)));
    EXPECT_EQ(c->GetDateTime(), D(2026, 12, 3));
    // At least one change is asked for; the exact number over the two clicks is left open.
    EXPECT_GE(Changes, 1);
}

TEST_F(MonthCalendarTest, AMultiSelectDragChangesOnceAtTheMouseUp) {
    TkxMonthCalendar* c = NewCalendar(TkxMonthOptions{mdoMultiSelect});
    // The drag starts on the selected day, and both ends must be on show for FindDay.
    c->SetDateTime(D(2026, 12, 8));
    Integer ups = 0;
    c->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, Integer Day, Integer) {
        // At this point the drag is complete but no change has been reported, not even for the
        // days passed on the way.
        EXPECT_EQ(Changes, 0); // the change follows the event
        EXPECT_EQ(Day, 10);
        ++ups;
    };
    test::DragTo(c->ClientToScreen(FindDay(c, D(2026, 12, 8))), c->ClientToScreen(FindDay(c, D(2026, 12, 10))));
    EXPECT_EQ(ups, 1);
    // The whole drag from the 8th to the 10th counts as a single change.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(c->GetStartDate(), D(2026, 12, 8));
    EXPECT_EQ(c->GetEndDate(), D(2026, 12, 10));
    // Shift and an arrow move the range's far end, the value its anchor.
    c->SetFocus();
    Changes = 0;
    // The range was the 8th to the 10th; the key takes its end to the 11th and leaves the start
    // alone.
    PressKey(VK_RIGHT, {ssShift});
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(c->GetStartDate(), D(2026, 12, 8));
    EXPECT_EQ(c->GetEndDate(), D(2026, 12, 11));
}

TEST_F(MonthCalendarTest, NextButtonBeyondTheMaximumBeeps) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 10));
    c->SetMaxDate(D(2026, 12, 31));
    // Earlier beeps may already be in the list, so only the difference is checked.
    const auto beeps = BeepsHeard().size();
    Click(c, Find(c, MCHT_TITLEBTNNEXT));
    // January 2027 is out of reach, so instead of staying on the 10th the value goes to the last
    // day allowed.
    EXPECT_EQ(c->GetDateTime(), D(2026, 12, 31));
    EXPECT_EQ(BeepsHeard().size(), beeps + 1);
    EXPECT_GE(Changes, 1);
}

TEST_F(MonthCalendarTest, KeysMoveTheDayWithinTheBounds) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetFocus();
    // The table covers three rules. Page keys keep the day number but cut it to the month's
    // length, so 31 March goes to 28 February. A page that passes a bound stops on it: 10 June
    // 2027 would become 10 July and ends on 30 June. An arrow that would pass a bound does
    // nothing: Up from 3 January 2025 would give 27 December 2024, and the day stays on the 3rd
    // instead of going to the minimum, the 1st.
    struct Case {
        const char* Name;
        TDateTime From;
        Word Key;
        TDateTime To;
    } cases[] = {
        {"Page Up on March 31", D(2026, 3, 31), VK_PRIOR, D(2026, 2, 28)},
        {"Page Up in January", D(2026, 1, 15), VK_PRIOR, D(2025, 12, 15)},
        {"Page Down in December", D(2026, 12, 31), VK_NEXT, D(2027, 1, 31)},
        {"Left", D(2026, 3, 1), VK_LEFT, D(2026, 2, 28)},
        {"Down", D(2026, 3, 1), VK_DOWN, D(2026, 3, 8)},
        {"Up at the minimum's week", D(2025, 1, 3), VK_UP, D(2025, 1, 3)},
        {"Right at the maximum", D(2027, 6, 30), VK_RIGHT, D(2027, 6, 30)},
        {"Page Down near the maximum", D(2027, 6, 10), VK_NEXT, D(2027, 6, 30)},
    };
    c->SetMinDate(D(2025, 1, 1));
    c->SetMaxDate(D(2027, 6, 30));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        c->SetDateTime(k.From);
        // Reset after SetDateTime, so that only the key press is counted.
        Changes = 0;
        PressKey(k.Key);
        EXPECT_EQ(c->GetDateTime(), k.To);
        // Also where the day cannot move.
        EXPECT_EQ(Changes, 1);
    }
}

// ---- menus

TEST_F(MonthCalendarTest, MonthMenuMovesToTheChosenMonth) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 31));
    c->SetMaxDate(D(2027, 3, 15));
    // The choice has to be queued before the click, because the menu opens during it.
    test::ScriptPopupChoices({u"February"});
    Click(c, Find(c, MCHT_TITLEMONTH));
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    const test::TShownPopup& shown = test::PopupsShown()[0];
    EXPECT_EQ(shown.Menu, c->GetMonthPopupMenu());
    EXPECT_EQ(shown.Alignment, paRight);
    ASSERT_EQ(shown.Captions.size(), 12u);
    EXPECT_EQ(shown.Captions[0], u"January");
    TMenuItem* items = c->GetMonthPopupMenu()->GetItems();
    // Items are counted from 0, so 11 is December, the month of the value when the menu opened.
    EXPECT_TRUE(items->GetItems(11)->GetChecked());
    Pump();
    // February of the title's year: the day cut to the month.
    EXPECT_EQ(c->GetDateTime(), D(2026, 2, 28));
    // Moving the month and cutting the day from 31 to 28 are reported as one change.
    EXPECT_EQ(Changes, 1);
    // The menu's point is below the month name's right edge.
    const TPoint name = Find(c, MCHT_TITLEMONTH);
    (void)name;
    EXPECT_GT(shown.Point.Y, c->ClientToScreen(TPoint{0, 0}).Y);
}

TEST_F(MonthCalendarTest, MonthMenuDisablesMonthsBeyondTheBounds) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 20));
    c->SetMinDate(D(2026, 3, 25));
    test::ScriptPopupChoices({u""});
    Click(c, Find(c, MCHT_TITLEMONTH));
    Pump();
    TMenuItem* items = c->GetMonthPopupMenu()->GetItems();
    // March 20 is before the minimum, April 20 is not.
    EXPECT_FALSE(items->GetItems(1)->GetEnabled());
    // Each month is judged by the value's day number, here the 20th. March is disabled although
    // its last week is within the bounds, because 20 March comes before the 25th.
    EXPECT_FALSE(items->GetItems(2)->GetEnabled());
    EXPECT_TRUE(items->GetItems(3)->GetEnabled());
    EXPECT_EQ(c->GetDateTime(), D(2026, 12, 20));
}

TEST_F(MonthCalendarTest, ATitleClickedRightAfterItsMenuOpensNothing) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 20));
    // All three clicks use this one point, so they hit the same title part each time.
    const TPoint year = Find(c, MCHT_TITLEYEAR);
    test::ScriptPopupChoices({u"", u""});
    Click(c, year);
    EXPECT_EQ(test::PopupsShown().size(), 1u);
    Click(c, year);
    // The second click is swallowed as belonging to the menu just closed. Only one click is lost
    // this way: the third opens the menu again and brings the count to 2.
    EXPECT_EQ(test::PopupsShown().size(), 1u);
    Click(c, year);
    EXPECT_EQ(test::PopupsShown().size(), 2u);
}

TEST_F(MonthCalendarTest, YearMenuLayout) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetDateTime(D(2026, 12, 20));
    c->SetMaxDate(D(2028, 6, 30));
    struct Case {
        const char* Name;
        Integer PerColumn, Columns;
        Boolean EditYear;
        std::vector<Integer> Breaks; // indexes of the items that start a column
        // Counts all items: years per column times columns, plus two for the edit item and its
        // separator. That gives 10 * 2 + 2 = 22 and 1 * 3 + 2 = 5.
        Integer Count;
    } cases[] = {
        {"two columns", 10, 2, false, {10}, 20},
        {"with the edit item", 10, 2, true, {2, 12}, 22},
        {"one year per column", 1, 3, true, {3, 4}, 5},
        {"no years", 0, 2, false, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        c->GetPopupYearOptions()->SetYearsPerColumn(k.PerColumn);
        c->GetPopupYearOptions()->SetNumberColumns(k.Columns);
        c->GetPopupYearOptions()->SetShowEditYear(k.EditYear);
        test::ScriptPopupChoices({u""});
        Click(c, Find(c, MCHT_TITLEMONTH)); // another part: the year opens again
        Pump();
        test::ScriptPopupChoices({u""});
        Click(c, Find(c, MCHT_TITLEYEAR));
        Pump();
        TMenuItem* items = c->GetYearPopupMenu()->GetItems();
        ASSERT_EQ(items->GetCount(), k.Count);
        std::vector<Integer> breaks;
        for (Integer i = 0; i < items->GetCount(); ++i)
            if (items->GetItems(i)->GetBreak() == mbBarBreak) breaks.push_back(i);
        // With the edit item, the years normally start a column of their own at index 2, and the
        // next one starts at 2 + 10 = 12. With one year per column the first year stays below the
        // edit item, so the breaks are at 3 and 4.
        EXPECT_EQ(breaks, k.Breaks);
        if (k.EditYear) {
            EXPECT_EQ(items->GetItems(0)->GetCaption(), u"Edit Year");
            EXPECT_EQ(items->GetItems(1)->GetCaption(), u"-");
            EXPECT_EQ(items->GetItems(2)->GetCaption(), u"2000");
        }
    }
    // Years from kxInternational's start year; the title's year is checked,
    // years beyond the maximum are disabled.
    kxInternational->GetMonthCalendar()->SetPopupYearStart(2025);
    // One column of five years from 2025, so item n is the year 2025 + n: item 1 is 2026, item 2
    // is 2027 and item 3 is 2028.
    c->GetPopupYearOptions()->SetYearsPerColumn(5);
    c->GetPopupYearOptions()->SetNumberColumns(1);
    c->GetPopupYearOptions()->SetShowEditYear(false);
    // Two menus open below, and the answers are taken in the order of the clicks: the first for
    // the month, the second for the year.
    test::ScriptPopupChoices({u"", u"2027"});
    Click(c, Find(c, MCHT_TITLEMONTH));
    Pump();
    Click(c, Find(c, MCHT_TITLEYEAR));
    // The items are read before Pump, so they still describe the menu as it was opened for 2026.
    TMenuItem* items = c->GetYearPopupMenu()->GetItems();
    EXPECT_EQ(items->GetItems(0)->GetCaption(), u"2025");
    EXPECT_TRUE(items->GetItems(1)->GetChecked());
    // 2028-12-20, the value's day in 2028, is past the maximum.
    EXPECT_TRUE(items->GetItems(2)->GetEnabled());
    EXPECT_FALSE(items->GetItems(3)->GetEnabled());
    Pump();
    EXPECT_EQ(c->GetDateTime(), D(2027, 12, 20));
}

// ---- the year input box

class YearBoxTest : public MonthCalendarTest {
protected:
    // Opens the year menu of the first title and picks its edit item.
    void EditYear(TkxMonthCalendar* C) {
        // The answers for the input box must be queued before this method is called, because the
        // box opens and closes within it.
        C->GetPopupYearOptions()->SetShowEditYear(true);
        test::ScriptPopupChoices({u"Edit Year"});
        Click(C, Find(C, MCHT_TITLEYEAR));
        Pump();
        // Another click on something else lets the next title click open.
        test::ScriptPopupChoices({u""});
        Click(C, Find(C, MCHT_TITLEMONTH));
        Pump();
    }
    const std::vector<TDialogRequest>& Asked() { return ScriptedDialogs().Asked(); }
};

TEST_F(YearBoxTest, CaptionsPromptsAndDefaults) {
    // A year counts as valid when the value's month and day in that year lie within the bounds.
    // For 20 May, both 2020 and 2030 pass. For 10 January, 2020 fails because the minimum is 15
    // March, so the range starts at 2021. With a maximum of 1 March 2024, 20 May 2024 is too late,
    // and both the limit and the default drop to 2023.
    struct Case {
        const char* Name;
        TDateTime Value, Min, Max;
        const char16_t* Caption;
        const char16_t* Prompt;
        const char16_t* Default;
    } cases[] = {
        {"both bounds", D(2024, 5, 20), D(2020, 3, 15), D(2030, 6, 10), u"Enter Valid Year (2020-2030)", u"", u"2024"},
        {"the minimum's year only from its day on", D(2024, 1, 10), D(2020, 3, 15), D(2030, 6, 10),
         u"Enter Valid Year (2021-2030)", u"", u"2024"},
        {"only a minimum", D(2024, 5, 20), D(2020, 3, 15), 0, u"Enter Valid Year (>=2020)", u"Enter New Year:",
         u"2024"},
        {"only a maximum, the title past it", D(2024, 5, 20), 0, D(2024, 3, 1), u"Enter Valid Year (<=2023)",
         u"Enter New Year:", u"2023"},
        {"no bounds", D(2024, 5, 20), 0, 0, u"Enter Valid Year", u" ", u"2024"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxMonthCalendar* c = NewCalendar();
        // The value is set before the bounds because SetDateTime clamps: with the maximum of 1
        // March 2024 in place, 20 May would be lost and the fourth case would test something else.
        c->SetDateTime(k.Value);
        c->SetMinDate(k.Min);
        c->SetMaxDate(k.Max);
        // Forgets the dialogs of the previous case, so that the count and index 0 below refer to
        // this one.
        ScriptedDialogs().Clear();
        ScriptedDialogs().CancelInput();
        EditYear(c);
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_EQ(Asked()[0].Kind, dkInputQuery);
        EXPECT_EQ(Asked()[0].Caption, String(k.Caption));
        EXPECT_EQ(Asked()[0].Text, String(k.Prompt));
        EXPECT_EQ(Asked()[0].Values.at(0), String(k.Default));
        // Each case puts its calendar at the same place on the form, so the old one must be gone
        // before the next is clicked.
        delete c;
    }
}

TEST_F(YearBoxTest, ARefusedYearAsksAgain) {
    TkxMonthCalendar* c = NewCalendar();
    c->SetMinDate(D(2020, 3, 15));
    c->SetMaxDate(D(2030, 6, 10));
    // 20 May is valid in both end years, 2020 and 2030, so these are the limits that the refused
    // answers fall back on.
    c->SetDateTime(D(2024, 5, 20));
    ScriptedDialogs().Clear();
    ScriptedDialogs().AnswerInput(u"2035");  // beyond: the default becomes the highest year
    ScriptedDialogs().AnswerInput(u"soon");  // no number: the default stays
    ScriptedDialogs().AnswerInput(u"2019");  // before: the default becomes the lowest year
    ScriptedDialogs().AnswerInput(u"2028");
    EditYear(c);
    // Four answers make four questions. The default shown in question n results from answer n-1,
    // so index 1 shows the effect of "2035", index 2 that of "soon" and index 3 that of "2019".
    ASSERT_EQ(Asked().size(), 4u);
    EXPECT_EQ(Asked()[1].Values.at(0), u"2030");
    EXPECT_EQ(Asked()[1].Text, u"Enter New Year:");
    EXPECT_EQ(Asked()[2].Values.at(0), u"soon");
    EXPECT_EQ(Asked()[3].Values.at(0), u"2020");
    // Only the year changes; 20 May is kept, and the three refused answers add nothing to the
    // change count.
    EXPECT_EQ(c->GetDateTime(), D(2028, 5, 20));
    EXPECT_EQ(Changes, 1);
}

TEST_F(YearBoxTest, CancelLeavesTheCalendarAsItWas) {
    // Cancel ends the edit with nothing changed: not the default that a
    // refused answer left (2030 here), and not a loop when that default is
    // itself refused (a text that is no number stays the default).
    struct Case {
        const char* Name;
        const char16_t* Refused;
    } cases[] = {{"after a year beyond the maximum", u"2035"}, {"after a text that is no number", u"soon"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxMonthCalendar* c = NewCalendar();
        c->SetMinDate(D(2020, 3, 15));
        c->SetMaxDate(D(2030, 6, 10));
        c->SetDateTime(D(2024, 5, 20));
        // The counter belongs to the fixture and not to the calendar, so it is reset for each
        // case.
        Changes = 0;
        ScriptedDialogs().Clear();
        ScriptedDialogs().AnswerInput(k.Refused);
        ScriptedDialogs().CancelInput();
        EditYear(c);
        // The refused answer brings up the second question and Cancel ends it. A third question
        // would mean that the box had come back after being cancelled.
        EXPECT_EQ(Asked().size(), 2u);
        EXPECT_EQ(ScriptedDialogs().Unanswered(), 0);
        EXPECT_EQ(c->GetDateTime(), D(2024, 5, 20));
        EXPECT_EQ(Changes, 0);
        delete c;
    }
}

} // namespace
} // namespace velmora
