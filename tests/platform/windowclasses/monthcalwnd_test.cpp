/*
 * Drives a SysMonthCal32 window through real messages, clicks, drags and key presses and checks
 * what it answers, notifies and paints. The fixture makes a form whose WM_NOTIFY handler turns
 * each notification into a note, then puts a calendar on it with a fixed today and a fixed
 * selection. Tests find places to click by scanning the client area with MCM_HITTEST, so no pixel
 * position of a date or button is written down. Notes gathered while a calendar is being made are
 * cleared at the end of making it, so a test sees just what its own steps caused. Tests that need
 * another style destroy the fixture's calendar and make a new one.
 */
#include "platform/windowclasses/monthcalwnd.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "tests/support/canvastrace.h"
#include "tests/support/input.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace velmora {
namespace {

using test::WindowTest;

// Sets the date fields and no others: the weekday is not worked out here, so a result must not be
// compared with this as a whole structure.
TSystemTime St(Word y, Word m, Word d) {
    TSystemTime st;
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    return st;
}

// Compares the date alone, so a weekday or time that the control fills in does not make two equal
// days differ.
bool Same(const TSystemTime& a, const TSystemTime& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Numbers are not padded: 1 June 2024 reads 2024-6-1 in a failure message.
std::string Show(const TSystemTime& s) {
    return std::to_string(s.wYear) + "-" + std::to_string(s.wMonth) + "-" + std::to_string(s.wDay);
}

// Start and End are filled for MCN_SELCHANGE and MCN_SELECT. MCN_GETDAYSTATE fills Start with the
// first month asked about and leaves End alone. Other codes carry neither.
struct TNote {
    UINT Code;
    TSystemTime Start, End;
    Integer Count = 0; // MCN_GETDAYSTATE
};

class MonthCalWndTest : public WindowTest {
protected:
    // The notification handler goes in before the calendar is made, because a calendar may notify
    // while it is being created, as one with MCS_DAYSTATE does.
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(50, 50, 700, 500));
        On(FForm, WM_NOTIFY, [this](HWND, UINT, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
            handled = true;
            auto* hdr = reinterpret_cast<TNMHdr*>(lp);
            TNote n{hdr->code, {}, {}};
            if (hdr->code == MCN_SELCHANGE || hdr->code == MCN_SELECT) {
                auto* sc = reinterpret_cast<TNMSelChange*>(hdr);
                n.Start = sc->stSelStart;
                n.End = sc->stSelEnd;
            } else if (hdr->code == MCN_GETDAYSTATE) {
                auto* ds = reinterpret_cast<TNMDayState*>(hdr);
                n.Start = ds->stStart;
                n.Count = ds->cDayState;
                // One mask for each month asked about, all of them FBold. The vector is a member
                // because the control reads the masks through prgDayState after this handler has
                // returned.
                FDayStates.assign(std::size_t(ds->cDayState), FBold);
                ds->prgDayState = FDayStates.data();
            }
            // The note is stored before the hook runs, so a hook that destroys the calendar still
            // leaves the notification on record.
            FNotes.push_back(n);
            if (FOnNote) FOnNote(hdr->code);
            return 0;
        });
        FCal = MakeCal(0);
    }

    // A calendar of one month (Across months side by side), May 2024 selected.
    HWND MakeCal(DWORD style, Integer across = 1) {
        // The first size is a placeholder: the minimal size depends on font and style and can be
        // asked only of an existing window. The real size follows below.
        HWND h = CreateWindowEx(0, u"SysMonthCal32", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 10, 10, FForm, 1,
                                nullptr, nullptr);
        TRect min;
        SendMessage(h, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
        // The width is a whole multiple of the minimum, so Across 2 gives room for exactly two
        // months side by side.
        SetWindowPos(h, nullptr, 0, 0, min.Width() * across, min.Height(), SWP_NOMOVE | SWP_NOZORDER);
        // A fixed today keeps the today mark, and so the painting, independent of the day the
        // tests run.
        TSystemTime today = St(2024, 5, 20);
        SendMessage(h, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
        // A multi-select calendar refuses MCM_SETCURSEL, so there the single day goes in as a
        // range that begins and ends on it.
        if (style & MCS_MULTISELECT) {
            TSystemTime range[2] = {St(2024, 5, 15), St(2024, 5, 15)};
            SendMessage(h, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
        } else {
            TSystemTime sel = St(2024, 5, 15);
            SendMessage(h, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&sel));
        }
        // Outstanding messages are handled first and the notes cleared after, else a late
        // notification from the set-up would show up in the test's own list.
        Pump();
        FNotes.clear();
        FPoints.clear();
        return h;
    }

    // Without a handle this asks the fixture's calendar; a test with a second calendar passes that
    // one.
    TSystemTime Cur(HWND h = nullptr) {
        TSystemTime st;
        SendMessage(h ? h : FCal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
        return st;
    }
    std::pair<TSystemTime, TSystemTime> Range(HWND h = nullptr) {
        TSystemTime st[2];
        SendMessage(h ? h : FCal, MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(st));
        return {st[0], st[1]};
    }
    // GMR_VISIBLE leaves out the trailing days of neighbouring months, so with May 2024 in view
    // this is 1 May and not a day of April.
    TSystemTime FirstShown() {
        TSystemTime st[2];
        SendMessage(FCal, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(st));
        return st[0];
    }
    // The structure size is left as TMCHitTestInfo sets it. A size that is too small makes the
    // message answer -1, as HitTestNamesTheParts checks.
    TMCHitTestInfo Hit(TPoint p) {
        TMCHitTestInfo info;
        info.pt = p;
        SendMessage(FCal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }
    // The first point (scanning the client area) whose hit answers Code and,
    // when given, the date.
    TPoint Find(UINT code, const TSystemTime* date = nullptr) {
        TRect c;
        GetClientRect(FCal, c);
        // Scans row by row from the top left in steps of two pixels, so the topmost, then
        // leftmost, match wins. The answer is moved one pixel right and down, off the edge of the
        // part: a match at (1, 1) is returned as (2, 2).
        for (Integer y = 1; y < c.Bottom; y += 2)
            for (Integer x = 1; x < c.Right; x += 2) {
                const TMCHitTestInfo h = Hit({x, y});
                if (h.uHit == code && (!date || Same(h.st, *date))) return {x + 1, y + 1};
            }
        // A miss fails the test but does not end it. The point returned lies outside the client
        // area, so a click that follows cannot land on some other part.
        ADD_FAILURE() << "no point hits " << code << (date ? " " + Show(*date) : "");
        return {-100, -100};
    }
    // The same scan as Find, but finding nothing is a plain answer and not a failure, which a
    // check that a part is absent needs.
    bool Any(UINT code) {
        TRect c;
        GetClientRect(FCal, c);
        for (Integer y = 1; y < c.Bottom; y += 2)
            for (Integer x = 1; x < c.Right; x += 2)
                if (Hit({x, y}).uHit == code) return true;
        return false;
    }
    // Code tells a day in its own month from the same day shown as a trailing one: 31 May in the
    // June view is found only as MCHT_CALENDARDATEPREV.
    TPoint Day(Word y, Word m, Word d, UINT code = MCHT_CALENDARDATE) {
        const TSystemTime st = St(y, m, d);
        return Find(code, &st);
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> v;
        for (const TNote& n : FNotes) v.push_back(n.Code);
        return v;
    }
    // Key presses go to the window with the focus, so the calendar takes it first.
    void Key(Word vk, TShiftState shift = {}) {
        SetFocus(FCal);
        test::KeyPress(vk, shift);
        Pump();
    }

    HWND FForm = nullptr, FCal = nullptr;
    std::vector<TNote> FNotes;
    std::vector<MONTHDAYSTATE> FDayStates;
    // Bit 0 stands for the first day of a month, so 1u << 9 marks the 10th.
    MONTHDAYSTATE FBold = 0;
    // Called with the code after each note is stored; a test uses it to act in the middle of a
    // notification.
    std::function<void(UINT)> FOnNote;
    std::map<int, TPoint> FPoints;
};

TEST_F(MonthCalWndTest, MessagesAnswerAsTheContractSays) {
    const HWND multi = MakeCal(MCS_MULTISELECT);
    TSystemTime st = St(2024, 2, 30); // no such day
    TSystemTime ok = St(2024, 6, 1);
    TSystemTime range[2] = {St(2024, 5, 1), St(2024, 5, 10)};
    // 31 days, well over the ten that the count is set to before this range is tried.
    TSystemTime tooLong[2] = {St(2024, 5, 1), St(2024, 5, 31)};
    TSystemTime limits[2] = {St(2024, 5, 10), St(2024, 6, 20)};
    // The rows run in order and build on each other. The count of ten must be set before the
    // ten-day range, and the limits come after 1 June is selected. A read-back row depends on the
    // set row before it, so rows cannot be moved freely.
    struct TCase {
        const char* What;
        std::function<LRESULT()> Send;
        LRESULT Want;
    } cases[] = {
        {"set an invalid day", [&] { return SendMessage(FCal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)); }, FALSE},
        {"set a day", [&] { return SendMessage(FCal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&ok)); }, TRUE},
        {"no single day in multi-select",
         [&] { return SendMessage(multi, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&ok)); }, FALSE},
        {"no range in single select",
         [&] { return SendMessage(FCal, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)); }, FALSE},
        {"a range of ten days", [&] { return SendMessage(multi, MCM_SETMAXSELCOUNT, 10, 0); }, TRUE},
        {"the range", [&] { return SendMessage(multi, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)); }, TRUE},
        {"beyond the count",
         [&] { return SendMessage(multi, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(tooLong)); }, FALSE},
        {"no count in single select", [&] { return SendMessage(FCal, MCM_SETMAXSELCOUNT, 3, 0); }, FALSE},
        {"limits", [&] { return SendMessage(FCal, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(limits)); }, TRUE},
        {"limits read back", [&] { return SendMessage(FCal, MCM_GETRANGE, 0, 0); }, LRESULT(GDTR_MIN | GDTR_MAX)},
        {"a day outside the limits",
         [&] {
             // The upper limit in force by now is 20 June, so 1 July is refused and 1 June stays
             // selected.
             TSystemTime late = St(2024, 7, 1);
             return SendMessage(FCal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&late));
         },
         FALSE},
        {"crossed limits",
         [&] {
             // The minimum lies after the maximum; the message answers FALSE.
             TSystemTime crossed[2] = {St(2024, 7, 1), St(2024, 6, 1)};
             return SendMessage(FCal, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(crossed));
         },
         FALSE},
        {"colour slot", [&] { return SendMessage(FCal, MCM_SETCOLOR, MCSC_TITLEBK, LPARAM(RGB(1, 2, 3))); },
         LRESULT(ColorToRGB(clActiveCaption))},
        {"colour read back", [&] { return SendMessage(FCal, MCM_GETCOLOR, MCSC_TITLEBK, 0); }, LRESULT(RGB(1, 2, 3))},
        {"no seventh slot", [&] { return SendMessage(FCal, MCM_SETCOLOR, 6, 0); }, LRESULT(-1)},
        {"first day of the week", [&] { return SendMessage(FCal, MCM_SETFIRSTDAYOFWEEK, 0, 0); },
         MAKELONG(Word(FormatSettings.FirstDayOfWeek), 0)},
        {"first day read back", [&] { return SendMessage(FCal, MCM_GETFIRSTDAYOFWEEK, 0, 0); },
         MAKELONG(0, Word(FormatSettings.FirstDayOfWeek != 0))},
        {"one month shows", [&] { return SendMessage(FCal, MCM_GETMONTHRANGE, GMR_VISIBLE, 0); }, 1},
        {"three with trailing days", [&] { return SendMessage(FCal, MCM_GETMONTHRANGE, GMR_DAYSTATE, 0); }, 3},
        {"views: year", [&] { return SendMessage(FCal, MCM_SETCURRENTVIEW, 0, MCMV_YEAR); }, TRUE},
        {"view read back", [&] { return SendMessage(FCal, MCM_GETCURRENTVIEW, 0, 0); }, MCMV_YEAR},
        {"no fifth view", [&] { return SendMessage(FCal, MCM_SETCURRENTVIEW, 0, 4); }, FALSE},
    };
    // The message is sent here and not when the table is built, because each row holds a function.
    // That is what keeps the effects in table order.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Send(), c.Want);
    }
    // 1 June lies within 10 May to 20 June, so setting the limits did not move it, and the refused
    // days left it alone too.
    EXPECT_TRUE(Same(Cur(), St(2024, 6, 1)));
    EXPECT_TRUE(Same(Range(multi).first, St(2024, 5, 1)));
    EXPECT_TRUE(Same(Range(multi).second, St(2024, 5, 10)));
    // messages notify nothing but the view change
    EXPECT_EQ(Codes(), (std::vector<UINT>{MCN_VIEWCHANGE}));
}

TEST_F(MonthCalWndTest, TheMinimalSizeFollowsTheFontAndStyles) {
    // The rectangle is returned by value, and a failed message is reported here, so the
    // comparisons below need no check of their own.
    auto min = [](HWND h) {
        TRect r;
        EXPECT_TRUE(SendMessage(h, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r)));
        return r;
    };
    const TRect plain = min(FCal);
    EXPECT_EQ(min(FCal), plain) << "asked twice, the same";
    EXPECT_GT(min(MakeCal(MCS_WEEKNUMBERS)).Width(), plain.Width());
    EXPECT_LT(min(MakeCal(MCS_NOTODAY)).Height(), plain.Height());
    // A negative height asks for a character height of 24 pixels, large enough to need more room
    // both across and down.
    HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
    SendMessage(FCal, WM_SETFONT, reinterpret_cast<WPARAM>(big), 0);
    EXPECT_GT(min(FCal).Width(), plain.Width());
    EXPECT_GT(min(FCal).Height(), plain.Height());
    // The window goes before the font it was given, so no living window is left holding a deleted
    // font.
    DestroyWindow(FCal);
    DeleteObject(big);
    // a window twice as wide shows two months
    FCal = MakeCal(0, 2);
    // Twice the minimal width is enough: the second month needs no extra gap.
    EXPECT_EQ(SendMessage(FCal, MCM_GETMONTHRANGE, GMR_VISIBLE, 0), 2);
}

TEST_F(MonthCalWndTest, HitTestNamesTheParts) {
    DestroyWindow(FCal);
    FCal = MakeCal(MCS_WEEKNUMBERS);
    // Dated says whether the hit must carry a day. Title parts give a year and month but leave the
    // day zero.
    struct TCase {
        UINT Code;
        bool Dated;
    } cases[] = {
        {MCHT_TITLEBTNPREV, false}, {MCHT_TITLEBTNNEXT, false}, {MCHT_TITLEMONTH, false}, {MCHT_TITLEYEAR, false},
        {MCHT_CALENDARDAY, false},  {MCHT_CALENDARWEEKNUM, false}, {MCHT_CALENDARDATE, true},
        {MCHT_CALENDARDATEPREV, true}, {MCHT_CALENDARDATENEXT, true}, {MCHT_TODAYLINK, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Code);
        // Tests the point that Find moved by one pixel, so this also shows that the part reaches
        // beyond the single point the scan met first.
        const TMCHitTestInfo h = Hit(Find(c.Code));
        EXPECT_EQ(h.uHit, c.Code);
        EXPECT_EQ(h.st.wDay != 0, c.Dated) << "only dates carry a day";
        if (c.Code == MCHT_TITLEMONTH || c.Code == MCHT_TITLEYEAR) {
            EXPECT_EQ(h.st.wYear, 2024);
            EXPECT_EQ(h.st.wMonth, 5);
        }
    }
    // The scan meets the top row first, so this is a trailing day of April 2024.
    const TMCHitTestInfo before = Hit(Find(MCHT_CALENDARDATEPREV));
    EXPECT_EQ(before.st.wMonth, 4);
    const TMCHitTestInfo fifteenth = Hit(Day(2024, 5, 15));
    // Weekdays count from Sunday as 0, which makes Wednesday 3.
    EXPECT_EQ(fifteenth.st.wDayOfWeek, 3) << "a Wednesday";
    // without trailing dates the other months' days are background
    DestroyWindow(FCal);
    FCal = MakeCal(MCS_NOTRAILINGDATES);
    EXPECT_FALSE(Any(MCHT_CALENDARDATEPREV));
    EXPECT_FALSE(Any(MCHT_CALENDARDATENEXT));
    TSystemTime range[2];
    // With trailing dates GMR_DAYSTATE would begin in April; without them it begins on the first
    // of the month itself.
    SendMessage(FCal, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range));
    EXPECT_TRUE(Same(range[0], St(2024, 5, 1))) << "no trailing days to ask about";
    TMCHitTestInfo small;
    // A structure size that is too small, and a null pointer below, both answer -1 and not a hit
    // code.
    small.cbSize = 8;
    EXPECT_EQ(SendMessage(FCal, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&small)), -1);
    EXPECT_EQ(SendMessage(FCal, MCM_HITTEST, 0, 0), -1);
}

TEST_F(MonthCalWndTest, ClicksSelectAndTheButtonsMoveTheView) {
    // A click on a day gives two notes in this order: the selection changed, then the user's
    // choice is final.
    test::Click(FCal, Day(2024, 5, 22));
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 22)));
    EXPECT_EQ(Codes(), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
    EXPECT_TRUE(Same(FNotes[0].Start, St(2024, 5, 22)));
    // the next button moves the view and the selection a month on
    FNotes.clear();
    test::Click(FCal, Find(MCHT_TITLEBTNNEXT));
    EXPECT_TRUE(Same(FirstShown(), St(2024, 6, 1)));
    EXPECT_TRUE(Same(Cur(), St(2024, 6, 22)));
    // Moving the view by the button changes the selection from 22 May to 22 June but is not a
    // choice of a day, so MCN_SELECT does not follow.
    EXPECT_EQ(Codes(), (std::vector<UINT>{MCN_SELCHANGE}));
    // a trailing day of the month before selects it and shows its month
    test::Click(FCal, Day(2024, 5, 31, MCHT_CALENDARDATEPREV));
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 31)));
    EXPECT_TRUE(Same(FirstShown(), St(2024, 5, 1)));
    // a day beyond the limit is not taken
    TSystemTime limits[2] = {St(2024, 5, 10), St(2024, 5, 25)};
    SendMessage(FCal, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(limits));
    // 31 May was selected and the new maximum is 25 May, so the selection moves to the nearest day
    // allowed.
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 25))) << "the limits pulled the selection in";
    FNotes.clear();
    // 28 May is still shown and can be hit, but lies past the maximum. The click neither moves the
    // selection nor notifies.
    test::Click(FCal, Day(2024, 5, 28));
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 25)));
    EXPECT_TRUE(FNotes.empty());
    // without selection change on navigation the day stays
    DestroyWindow(FCal);
    // The new calendar starts again without limits and with 15 May selected, so nothing carries
    // over from the steps above.
    FCal = MakeCal(MCS_NOSELCHANGEONNAV);
    test::Click(FCal, Find(MCHT_TITLEBTNPREV));
    EXPECT_TRUE(Same(FirstShown(), St(2024, 4, 1)));
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 15)));
    EXPECT_TRUE(FNotes.empty());
}

TEST_F(MonthCalWndTest, DragsAndShiftClicksExtendAMultiSelection) {
    DestroyWindow(FCal);
    FCal = MakeCal(MCS_MULTISELECT);
    // Must come before the drags, as it sets how far they may stretch the range.
    SendMessage(FCal, MCM_SETMAXSELCOUNT, 5, 0);
    test::DragTo(test::ScreenPoint(FCal, Day(2024, 5, 6)), test::ScreenPoint(FCal, Day(2024, 5, 8)));
    EXPECT_TRUE(Same(Range().first, St(2024, 5, 6)));
    EXPECT_TRUE(Same(Range().second, St(2024, 5, 8)));
    // Releasing the button ends the drag with MCN_SELECT, after the changes made on the way.
    EXPECT_EQ(FNotes.back().Code, MCN_SELECT);
    // past the maximum count the range stops at five days from where it began
    test::DragTo(test::ScreenPoint(FCal, Day(2024, 5, 20)), test::ScreenPoint(FCal, Day(2024, 5, 10)));
    // 20 May back to 10 May would be eleven days. The anchor, 20 May, is kept and the moving end
    // stops at 16 May, which makes five.
    EXPECT_TRUE(Same(Range().first, St(2024, 5, 16)));
    EXPECT_TRUE(Same(Range().second, St(2024, 5, 20)));
    // Time passes between the presses so that two of them cannot count as a double click.
    Clock::Advance(1000);
    test::Click(FCal, Day(2024, 5, 2));
    Clock::Advance(1000);
    test::Click(FCal, Day(2024, 5, 4), ssLeft, {ssShift});
    EXPECT_TRUE(Same(Range().first, St(2024, 5, 2)));
    EXPECT_TRUE(Same(Range().second, St(2024, 5, 4)));
    // Shift and the arrows move the end away from the anchor
    Key(VK_RIGHT, {ssShift});
    // The anchor is still 2 May, so the range is now 2 to 5 May: four days, within the maximum of
    // five.
    EXPECT_TRUE(Same(Range().second, St(2024, 5, 5)));
}

TEST_F(MonthCalWndTest, KeysMoveTheSelectionWithinTheLimits) {
    // Each row starts from the day the row before it reached, beginning at 15 May. Page Down from
    // 31 May gives 30 June, since June has no 31st, and Home then goes to the first of that month.
    struct TCase {
        Word Key;
        TSystemTime Want;
    } cases[] = {
        {VK_RIGHT, St(2024, 5, 16)}, {VK_DOWN, St(2024, 5, 23)}, {VK_LEFT, St(2024, 5, 22)},
        {VK_UP, St(2024, 5, 15)},    {VK_NEXT, St(2024, 6, 15)}, {VK_PRIOR, St(2024, 5, 15)},
        {VK_END, St(2024, 5, 31)},   {VK_NEXT, St(2024, 6, 30)}, {VK_HOME, St(2024, 6, 1)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.Key);
        Key(c.Key);
        EXPECT_TRUE(Same(Cur(), c.Want)) << Show(Cur());
    }
    EXPECT_TRUE(Same(FirstShown(), St(2024, 6, 1))) << "the view follows";
    // at a limit the selection stays and nobody is told
    TSystemTime limits[2] = {St(2024, 6, 1), St(2024, 6, 30)};
    // GDTR_MIN alone makes the first entry count and leaves the calendar without an upper limit.
    SendMessage(FCal, MCM_SETRANGE, GDTR_MIN, reinterpret_cast<LPARAM>(limits));
    FNotes.clear();
    // Left from 1 June would be 31 May, before the minimum.
    Key(VK_LEFT);
    EXPECT_TRUE(Same(Cur(), St(2024, 6, 1)));
    EXPECT_TRUE(FNotes.empty());
    Key(VK_RIGHT);
    // A key press gives MCN_SELCHANGE just once, here for the step to 2 June.
    EXPECT_EQ(Codes(), (std::vector<UINT>{MCN_SELCHANGE}));
}

TEST_F(MonthCalWndTest, DayStatesAreAskedForEveryMonthWhoseDaysShow) {
    FBold = 1u << 9; // the 10th of every month
    DestroyWindow(FCal);
    // Made by hand and not by MakeCal, which clears the notes at its end and would lose the
    // request sent during creation.
    FCal = CreateWindowEx(0, u"SysMonthCal32", u"", WS_CHILD | WS_VISIBLE | MCS_DAYSTATE, 10, 10, 10, 10, FForm, 1,
                          nullptr, nullptr);
    ASSERT_FALSE(FNotes.empty()) << "asked at once";
    EXPECT_EQ(FNotes.back().Code, MCN_GETDAYSTATE);
    TRect min;
    SendMessage(FCal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
    // Room for two months, so that the months asked about are the two shown and one on each side.
    SetWindowPos(FCal, nullptr, 0, 0, min.Width() * 2, min.Height(), SWP_NOMOVE | SWP_NOZORDER);
    TSystemTime sel = St(2024, 5, 15);
    SendMessage(FCal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&sel));
    ASSERT_EQ(FNotes.back().Code, MCN_GETDAYSTATE);
    EXPECT_EQ(FNotes.back().Count, 4) << "two months and the ones before and after";
    // Either answer is right. If April and May show, the request begins in March; if May and June
    // show, it begins in April.
    EXPECT_TRUE(Same(FNotes.back().Start, St(2024, 3, 1)) || Same(FNotes.back().Start, St(2024, 4, 1)))
        << Show(FNotes.back().Start);
    const TSystemTime firstAsked = FNotes.back().Start;
    FNotes.clear();
    SetFocus(FCal);
    Pump();
    test::Click(FCal, Find(MCHT_TITLEBTNNEXT));
    ASSERT_FALSE(FNotes.empty());
    EXPECT_EQ(FNotes.front().Code, MCN_GETDAYSTATE);
    // A view of two months steps by two: a request that began in March now begins in May, one that
    // began in April in June.
    EXPECT_EQ(FNotes.front().Start.wMonth, firstAsked.wMonth + 2) << "the view moved by the two months shown";
    // the parent can answer later too, but only for the same months
    std::vector<MONTHDAYSTATE> states(4, 1);
    EXPECT_TRUE(SendMessage(FCal, MCM_SETDAYSTATE, 4, reinterpret_cast<LPARAM>(states.data())));
    // Four months were asked about, so an array of three masks does not match and is refused.
    EXPECT_FALSE(SendMessage(FCal, MCM_SETDAYSTATE, 3, reinterpret_cast<LPARAM>(states.data())));
}

TEST_F(MonthCalWndTest, TitleClicksStepOutAndCellsStepIn) {
    // Each click on a title part goes one view outwards: month to year, then year to decade.
    test::Click(FCal, Find(MCHT_TITLEMONTH));
    EXPECT_EQ(SendMessage(FCal, MCM_GETCURRENTVIEW, 0, 0), MCMV_YEAR);
    ASSERT_FALSE(FNotes.empty());
    EXPECT_EQ(FNotes.back().Code, MCN_VIEWCHANGE);
    // Keeps this click and the next from being taken as one double click.
    Clock::Advance(1000);
    test::Click(FCal, Find(MCHT_TITLEYEAR));
    EXPECT_EQ(SendMessage(FCal, MCM_GETCURRENTVIEW, 0, 0), MCMV_DECADE);
    // a year of the decade opens its months, a month its days
    Clock::Advance(1000);
    // In the decade view a cell answers with 1 January of its year, in the year view with the
    // first of its month. Those are the dates to search for.
    const TSystemTime year2027 = St(2027, 1, 1);
    test::Click(FCal, Find(MCHT_CALENDARDATE, &year2027));
    EXPECT_EQ(SendMessage(FCal, MCM_GETCURRENTVIEW, 0, 0), MCMV_YEAR);
    Clock::Advance(1000);
    const TSystemTime march = St(2027, 3, 1);
    test::Click(FCal, Find(MCHT_CALENDARDATE, &march));
    EXPECT_EQ(SendMessage(FCal, MCM_GETCURRENTVIEW, 0, 0), MCMV_MONTH);
    // Stepping inwards moved the view to March 2027, nearly three years away from the selected
    // day.
    EXPECT_TRUE(Same(FirstShown(), St(2027, 3, 1)));
    EXPECT_TRUE(Same(Cur(), St(2024, 5, 15))) << "changing views selects nothing";
}

TEST_F(MonthCalWndTest, TheFirstDayOfTheWeekComesFromTheLocaleUntilSet) {
    // 1 September 2024 is a Sunday and 1 July 2024 a Monday. So each month begins on the first day
    // of the week in one locale and not in the other, and both ways of filling the top row are
    // covered.
    struct TCase {
        const char* Locale;
        // Counted from Monday as 0, as MCM_SETFIRSTDAYOFWEEK takes it, so 2 is Wednesday.
        Integer FirstDay; // set by message, -1 for the locale's
        TSystemTime Month;
        TSystemTime FirstShown; // the top-left day
    } cases[] = {
        // a month beginning on the first day of the week shows the week before it too
        {"en-US", -1, St(2024, 9, 1), St(2024, 8, 25)},
        {"de-DE", -1, St(2024, 9, 1), St(2024, 8, 26)},
        {"en-US", -1, St(2024, 7, 1), St(2024, 6, 30)},
        {"de-DE", -1, St(2024, 7, 1), St(2024, 6, 24)},
        {"en-US", 2, St(2024, 7, 1), St(2024, 6, 26)}, // Wednesday
    };
    // FormatSettings is shared by the whole program; it is put back at the end so that later tests
    // see the locale they expect.
    const TFormatSettings saved = FormatSettings;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Locale << " " << c.FirstDay << " " << Show(c.Month));
        // Switched before the calendar is made, so that it begins its life under this locale.
        FormatSettings = std::string(c.Locale) == "de-DE" ? TFormatSettings::German() : TFormatSettings::EnglishUS();
        DestroyWindow(FCal);
        FCal = MakeCal(0);
        if (c.FirstDay >= 0) SendMessage(FCal, MCM_SETFIRSTDAYOFWEEK, 0, c.FirstDay);
        TSystemTime month = c.Month;
        SendMessage(FCal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&month));
        TSystemTime range[2];
        EXPECT_EQ(SendMessage(FCal, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range)), 3);
        EXPECT_TRUE(Same(range[0], c.FirstShown)) << Show(range[0]);
        // The scan starts at the top left, so the first trailing date it meets is the one in the
        // first cell.
        const TMCHitTestInfo corner = Hit(Find(MCHT_CALENDARDATEPREV));
        EXPECT_TRUE(Same(corner.st, c.FirstShown)) << Show(corner.st);
    }
    FormatSettings = saved;
}

TEST_F(MonthCalWndTest, TheColourSlotsPaintTheirParts) {
    // one colour per slot, none of them a system colour
    const COLORREF colours[6] = {RGB(250, 240, 230), RGB(10, 20, 200), RGB(200, 20, 10),
                                 RGB(255, 255, 0), RGB(230, 250, 240), RGB(0, 160, 160)};
    // The position in the array is the slot number, so the MCSC_ constants can index it below.
    for (WPARAM slot = 0; slot < 6; ++slot) SendMessage(FCal, MCM_SETCOLOR, slot, LPARAM(colours[slot]));
    InvalidateRect(FCal, nullptr, TRUE);
    Pump();
    TSurface* surface = GetWindowSurface(FForm);
    ASSERT_TRUE(surface);
    TRect client;
    GetClientRect(FCal, client);
    // Rectangles are in calendar coordinates. The pixels come from the form's surface, where the
    // calendar sits at (10, 10), hence the offset.
    auto count = [&](COLORREF c, TRect r) {
        Integer n = 0;
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (test::PixelAt(*surface, 10 + x, 10 + y) == c) ++n;
        return n;
    };
    for (WPARAM slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_GT(count(colours[slot], client), 0);
    }
    // the selected day stands on the title colour, a trailing day in its own colour
    const TPoint fifteenth = Day(2024, 5, 15);
    // A small box around the point is enough to meet the cell's background whatever the digits
    // cover.
    EXPECT_GT(count(colours[MCSC_TITLEBK], TRect{fifteenth.X - 3, fifteenth.Y - 3, fifteenth.X + 3, fifteenth.Y + 3}), 0);
    const TPoint trailing = Find(MCHT_CALENDARDATEPREV);
    const TPoint sixteenth = Day(2024, 5, 16);
    // Find gives a point near the top left of a cell and not its middle, so the box reaches a
    // little further right than left to take in the digits.
    auto cell = [](TPoint p) { return TRect{p.X - 8, p.Y - 8, p.X + 10, p.Y + 8}; };
    EXPECT_GT(count(colours[MCSC_TRAILINGTEXT], cell(trailing)), 0);
    EXPECT_EQ(count(colours[MCSC_TRAILINGTEXT], cell(sixteenth)), 0);
    EXPECT_GT(count(colours[MCSC_TEXT], cell(sixteenth)), 0);
}

TEST_F(MonthCalWndTest, AHandlerMayDestroyTheCalendar) {
    // MCN_SELCHANGE comes before MCN_SELECT, so the window goes while the calendar still has a
    // notification to send. It must notice this when the handler returns.
    FOnNote = [this](UINT code) {
        if (code == MCN_SELCHANGE) DestroyWindow(FCal);
    };
    test::Click(FCal, Day(2024, 5, 22));
    EXPECT_FALSE(IsWindow(FCal));
    EXPECT_EQ(Codes(), (std::vector<UINT>{MCN_SELCHANGE})) << "nothing more after the window went";
}

} // namespace
} // namespace velmora
