/*
 * Runs the "SysMonthCal32" month calendar: it keeps the state of its windows, lays out month
 * panels, finds what lies under the mouse and answers the MCM_ messages. MonthCalWndProc looks up
 * the window's TCal and passes the message to Handle, which calls the input, selection and
 * scrolling helpers. Layout, hit testing and scrolling share Panels, which starts from FirstYear
 * and FirstMonth and uses the cached Metrics. Dates are handled as whole day numbers and become
 * TSystemTime at the message boundary. A notification may destroy the window, so code that goes on
 * after one checks Dead.
 */
#include "platform/windowclasses/monthcalwnd.h"

#include "platform/windowclasses/monthcalwnd_internal.h"
#include "platform/windowclasses/ncpaint.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace velmora {

namespace monthcal {

TCal::~TCal() {
    // The DC goes first because BoldFont may still be selected in it, and GDI does not delete a
    // font that a DC holds. Font is not deleted, as it belongs to whoever set it.
    if (MeasureDC) DeleteDC(MeasureDC);
    if (BoldFont) DeleteObject(BoldFont);
}

// Drops the time of day, so that dates can be compared, subtracted and stepped as plain integers.
Integer DayNumber(Word y, Word m, Word d) { return Integer(std::floor(EncodeDate(y, m, d))); }

void SplitDay(Integer day, Word& y, Word& m, Word& d) { DecodeDate(TDateTime(day), y, m, d); }

// 0 is Sunday, as in wDayOfWeek. Day 1 gives (1 + 7 + 6) % 7 = 0. Adding 7 keeps the result from
// going negative for day numbers below zero: day -1 gives 12 % 7 = 5, a Friday.
Integer WeekDay(Integer day) { return ((day % 7) + 7 + 6) % 7; }

Integer FirstDayOfWeek(const TCal& c) {
    // Here 0 is Monday and 6 is Sunday, unlike WeekDay, so callers add 1 modulo 7 before they
    // compare the two. A negative FirstDay follows the format settings.
    return c.FirstDay >= 0 ? c.FirstDay : Integer(FormatSettings.FirstDayOfWeek) % 7;
}

Integer TodayDay(const TCal& c) { return c.TodaySet ? c.Today : Integer(std::floor(Date())); }

Integer GridStart(const TCal& c, Word y, Word m) {
    const Integer first = DayNumber(y, m, 1);
    const Integer sundayFirst = (FirstDayOfWeek(c) + 1) % 7; // the first column, 0 = Sunday
    // Columns between the grid's first column and the 1st of the month. With weeks from Monday (1)
    // and a 1st on Wednesday (3) this is 2.
    Integer offset = (WeekDay(first) - sundayFirst + 7) % 7;
    // A month that starts in the first column gets a full row of the month before, so the grid
    // shows at least one earlier day. Even then 7 + 31 = 38 days fit the 42 cells.
    if (offset == 0) offset = 7;
    return first - offset;
}

Integer WeekNumber(const TCal& c, Integer rowStart) {
    Word y, m, d;
    // The row's last day decides the year, so a row that runs from December into January counts as
    // week 1 of the new year.
    SplitDay(rowStart + 6, y, m, d);
    const Integer jan1 = DayNumber(y, 1, 1);
    const Integer sundayFirst = (FirstDayOfWeek(c) + 1) % 7;
    // Week 1 is the week that holds 1 January. With weeks from Monday and 1 January on a Wednesday
    // it starts two days earlier, on 30 December, and the row of 6 January gives 7 / 7 + 1 = 2.
    const Integer week1 = jan1 - (WeekDay(jan1) - sundayFirst + 7) % 7;
    return (rowStart - week1) / 7 + 1;
}

// Both limits are inclusive, and a limit that is not set leaves its side open.
bool InRange(const TCal& c, Integer day) { return (!c.HasMin || day >= c.Min) && (!c.HasMax || day <= c.Max); }

bool IsSelected(const TCal& c, Integer day) {
    return c.Multi() ? day >= c.SelStart && day <= c.SelEnd : day == c.Sel;
}

Integer DaysIn(Word y, Word m) { return DaysInAMonth(y, m); }

COLORREF Colour(const TCal& c, Integer slot) { return c.Colours[std::size_t(slot)]; }

TMetrics Metrics(TCal& cal) {
    // measured again only when what it depends on changed
    String names;
    for (const String& name : FormatSettings.ShortDayNames) names += name;
    // Whatever changes a measured size has to be in this key, or the old layout stays in use.
    // Today is part of it because the width of the "Today:" line depends on the date's text.
    const std::array<std::uintptr_t, 4> key{reinterpret_cast<std::uintptr_t>(cal.Font), cal.Style(),
                                            std::uintptr_t(TodayDay(cal)), std::hash<String>{}(names)};
    if (cal.MetricsKey == key) return cal.MetricsCache;
    TMetrics m;
    // Measured with the bold font where there is one, so that bold text fits the cells too.
    SelectObject(cal.MeasureDC, cal.BoldFont ? cal.BoldFont : cal.Font);
    TSize digits{0, 0};
    GetTextExtentPoint32(cal.MeasureDC, u"00", 2, &digits);
    Integer cell = digits.cx;
    for (const String& name : FormatSettings.ShortDayNames) {
        TSize s{0, 0};
        const String shown = name.substr(0, 2);
        GetTextExtentPoint32(cal.MeasureDC, shown.c_str(), Integer(shown.size()), &s);
        cell = std::max(cell, s.cx);
    }
    m.Cell = cell + 6;
    m.Row = digits.cy + 2;
    m.Title = digits.cy + digits.cy / 2 + 4;
    const Integer columns = 7 + (cal.Has(MCS_WEEKNUMBERS) ? 1 : 0);
    m.Width = 2 * m.Margin + columns * m.Cell;
    m.Height = m.Title + m.Row + 2 + 6 * m.Row + m.Margin;
    if (!cal.Has(MCS_NOTODAY)) {
        m.TodayHeight = m.Row + 4;
        // the "Today:" line must fit as well
        TSize t{0, 0};
        const String today = u"Today: " + DateToStr(TDateTime(TodayDay(cal)));
        GetTextExtentPoint32(cal.MeasureDC, today.c_str(), Integer(today.size()), &t);
        m.Width = std::max(m.Width, t.cx + 2 * m.Margin + m.Row + 8);
    }
    cal.MetricsKey = key;
    cal.MetricsCache = m;
    return m;
}

std::vector<TPanel> Panels(TCal& c) {
    const TMetrics m = Metrics(c);
    TRect client;
    GetClientRect(c.Wnd, client);
    // At least one panel is laid out however small the window is, so callers may use front() and
    // back() unchecked. A width of 500 with panels of 200 gives 2 columns, and the 100 left over
    // is split evenly on both sides.
    Integer cols = std::max(1, client.Width() / m.Width);
    Integer rows = std::max(1, (client.Height() - m.TodayHeight) / m.Height);
    // The wider views show one panel, which stands for a year, a decade or a century.
    if (c.View != MCMV_MONTH) cols = rows = 1;
    while (cols * rows > MaxMonths) {
        // Over the limit, rows are given up first, and columns once a single row is left.
        if (rows > 1) --rows;
        else --cols;
    }
    const Integer left = std::max(0, (client.Width() - cols * m.Width) / 2);
    const Integer top = std::max(0, (client.Height() - m.TodayHeight - rows * m.Height) / 2);
    std::vector<TPanel> panels;
    Integer y = c.FirstYear, mo = c.FirstMonth;
    for (Integer r = 0; r < rows; ++r)
        for (Integer k = 0; k < cols; ++k) {
            TPanel p;
            p.Year = Word(y);
            p.Month = Word(mo);
            p.Bounds = TRect{left + k * m.Width, top + r * m.Height, left + (k + 1) * m.Width, top + (r + 1) * m.Height};
            panels.push_back(p);
            // Panels follow one another by month, left to right and then down, so December is
            // followed by January of the next year.
            if (++mo > 12) {
                mo = 1;
                ++y;
            }
        }
    return panels;
}

String TitleText(const TCal& c, Word y, Word m) {
    switch (c.View) {
    case MCMV_MONTH: return FormatSettings.LongMonthNames[std::size_t(m - 1)] + u" " + IntToStr(Integer(y));
    case MCMV_YEAR: return IntToStr(Integer(y));
    case MCMV_DECADE: {
        // Integer division finds the first year: 2024 gives 2020-2029 here, and 2000-2099 in the
        // century view below.
        const Integer from = Integer(y) / 10 * 10;
        return IntToStr(from) + u"-" + IntToStr(from + 9);
    }
    default: {
        const Integer from = Integer(y) / 100 * 100;
        return IntToStr(from) + u"-" + IntToStr(from + 99);
    }
    }
}

TRect PrevButton(TCal& c, const std::vector<TPanel>& panels) {
    const TMetrics m = Metrics(c);
    const TRect& b = panels.front().Bounds;
    // A square with sides of Title - 4, two pixels clear of the title's top and bottom.
    return TRect{b.Left + m.Margin, b.Top + 2, b.Left + m.Margin + m.Title - 4, b.Top + m.Title - 2};
}

TRect NextButton(TCal& c, const std::vector<TPanel>& panels) {
    const TMetrics m = Metrics(c);
    // the top-right panel
    const TPanel* right = &panels.front();
    // Panels are stored row by row, so the last one with the same top as the first ends the top
    // row.
    for (const TPanel& p : panels)
        if (p.Bounds.Top == panels.front().Bounds.Top) right = &p;
    const TRect& b = right->Bounds;
    return TRect{b.Right - m.Margin - (m.Title - 4), b.Top + 2, b.Right - m.Margin, b.Top + m.Title - 2};
}

} // namespace monthcal

namespace {

using namespace monthcal;
using TCalPtr = std::shared_ptr<TCal>;

std::map<HWND, TCalPtr>& Calendars() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. The shared pointers let a running message keep its TCal after the entry is
    // erased.
    static std::map<HWND, TCalPtr> cals;
    return cals;
}

TCalPtr FindCal(HWND h) {
    auto it = Calendars().find(h);
    return it == Calendars().end() ? nullptr : it->second;
}

TSystemTime ToSystemTime(Integer day) {
    TSystemTime st;
    SplitDay(day, st.wYear, st.wMonth, st.wDay);
    st.wDayOfWeek = Word(WeekDay(day));
    return st;
}

bool FromSystemTime(const TSystemTime* st, Integer& day) {
    if (!st) return false;
    TDateTime d;
    // An impossible date such as 30 February is refused, and day is then left untouched. The time
    // fields are not looked at.
    if (!TryEncodeDate(st->wYear, st->wMonth, st->wDay, d)) return false;
    day = Integer(std::floor(d));
    return true;
}

// hdr is the header inside a larger notification structure. It is passed by reference, so the
// caller can read what the receiver filled in, as AskDayStates does with prgDayState.
LRESULT Notify(TCal& c, UINT code, TNMHdr& hdr) {
    if (c.Dead) return 0;
    LRESULT r = 0;
    // A living owner hears the notification in place of the parent. Without one it goes to the
    // parent.
    if (c.Owner && IsWindow(c.Owner)) {
        hdr.hwndFrom = c.Wnd;
        hdr.idFrom = UINT_PTR(GetDlgCtrlID(c.Wnd));
        hdr.code = code;
        r = SendMessage(c.Owner, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    } else {
        r = NotifyParent(c.Wnd, code, hdr);
    }
    // The receiver may have destroyed the calendar while handling this. Callers that go on working
    // must test Dead first.
    if (!IsWindow(c.Wnd)) c.Dead = true;
    return r;
}

void Invalidate(TCal& c) {
    if (!c.Dead) InvalidateRect(c.Wnd, nullptr, TRUE);
}

Integer VisibleCount(TCal& c) { return Integer(Panels(c).size()); }

// The months whose days show, trailing ones included: the month before the
// first panel to the month after the last.
Integer DayStateMonths(TCal& c) { return c.View == MCMV_MONTH ? VisibleCount(c) + 2 : 0; }

void AddMonths(Word& y, Word& m, Integer delta) {
    // Counts months from year 0, so that steps across a year's end need no special case. January
    // 2024 less one month is 24287, which splits into 2023 and remainder 11, December.
    Integer total = Integer(y) * 12 + (Integer(m) - 1) + delta;
    // Stays between January 1601 and December 9999. The day is no part of this, so callers shorten
    // it to the new month's length themselves.
    total = std::clamp(total, 1601 * 12, 9999 * 12 + 11);
    y = Word(total / 12);
    m = Word(total % 12 + 1);
}

void AskDayStates(TCal& c) {
    const Integer count = DayStateMonths(c);
    // Sized and zeroed even without MCS_DAYSTATE, because MCM_SETDAYSTATE compares its count with
    // this size. In the wider views the array becomes empty.
    c.DayStates.assign(std::size_t(std::max(0, count)), 0);
    if (!c.Has(MCS_DAYSTATE) || count <= 0) return;
    TNMDayState ds;
    Word y = c.FirstYear, m = c.FirstMonth;
    // The states begin with the month before the first panel, whose last days show in that panel's
    // grid.
    AddMonths(y, m, -1);
    ds.stStart = ToSystemTime(DayNumber(y, m, 1));
    ds.cDayState = count;
    Notify(c, MCN_GETDAYSTATE, ds.nmhdr);
    if (c.Dead || !ds.prgDayState) return;
    // The receiver may have changed the view or the size while it answered, which resizes
    // DayStates. Copying the old count would then run past its end.
    if (Integer(c.DayStates.size()) == count) std::copy_n(ds.prgDayState, count, c.DayStates.begin());
}

bool IsShown(TCal& c, Integer day) {
    const std::vector<TPanel> panels = Panels(c);
    // Counts the panels' own months. A day that shows merely as a trailing date is not shown in
    // this sense, so choosing it scrolls to its month.
    const Integer first = DayNumber(panels.front().Year, panels.front().Month, 1);
    const TPanel& lastPanel = panels.back();
    const Integer last = DayNumber(lastPanel.Year, lastPanel.Month, Word(DaysIn(lastPanel.Year, lastPanel.Month)));
    return day >= first && day <= last;
}

void ShowMonth(TCal& c, Word y, Word m) {
    // An unchanged month asks for no day states and repaints nothing.
    if (y == c.FirstYear && m == c.FirstMonth) return;
    c.FirstYear = y;
    c.FirstMonth = m;
    AskDayStates(c);
    Invalidate(c);
}

// Scrolls as little as needed so that Day's month is shown.
void ShowDay(TCal& c, Integer day) {
    if (IsShown(c, day)) return;
    Word y, m, d;
    SplitDay(day, y, m, d);
    const Integer first = DayNumber(c.FirstYear, c.FirstMonth, 1);
    // A later day goes into the last panel, an earlier one into the first. With January and
    // February shown, a day in April steps back one month and shows March and April.
    if (day > first) AddMonths(y, m, -(VisibleCount(c) - 1));
    ShowMonth(c, y, m);
}

void NotifySelection(TCal& c, UINT code) {
    TNMSelChange sc;
    // In single selection both ends carry the same day.
    sc.stSelStart = ToSystemTime(c.Multi() ? c.SelStart : c.Sel);
    sc.stSelEnd = ToSystemTime(c.Multi() ? c.SelEnd : c.Sel);
    Notify(c, code, sc.nmhdr);
}

Integer Clamp(const TCal& c, Integer day) {
    if (c.HasMin) day = std::max(day, c.Min);
    if (c.HasMax) day = std::min(day, c.Max);
    return day;
}

// A selection the user made; false when nothing changed.
bool UserSelect(TCal& c, Integer day, bool extend) {
    // A day outside the range becomes the nearest limit, so the keyboard stops there.
    day = Clamp(c, day);
    if (c.Multi()) {
        Integer start = day, end = day;
        if (extend) {
            start = std::min(c.Anchor, day);
            end = std::max(c.Anchor, day);
            // no more days than the maximum, counted from the anchor
            if (end - start + 1 > c.MaxSel) {
                // With a maximum of 7 and the anchor on day 10, dragging to day 20 selects 10 to
                // 16, and dragging to day 2 selects 4 to 10.
                if (day < c.Anchor) start = c.Anchor - (c.MaxSel - 1);
                else end = c.Anchor + (c.MaxSel - 1);
            }
        } else {
            // A plain selection sets the anchor, and later extending ones leave it in place, so a
            // drag can turn round to its other side.
            c.Anchor = day;
        }
        if (start == c.SelStart && end == c.SelEnd) return false;
        c.SelStart = start;
        c.SelEnd = end;
    } else {
        if (day == c.Sel) return false;
        c.Sel = day;
    }
    // The notification comes last, when the state is complete, because its receiver may read the
    // selection or destroy the window.
    ShowDay(c, day);
    Invalidate(c);
    NotifySelection(c, MCN_SELCHANGE);
    return true;
}

void SetView(TCal& c, LRESULT view) {
    if (view == c.View || view < MCMV_MONTH || view > MCMV_CENTURY) return;
    TNMViewChange vc;
    vc.dwOldView = DWORD(c.View);
    vc.dwNewView = DWORD(view);
    // The view is set before the states are asked for, since their count depends on it.
    c.View = view;
    AskDayStates(c);
    Invalidate(c);
    Notify(c, MCN_VIEWCHANGE, vc.nmhdr);
}

// Moves the view by whole months (the month delta), taking the selection
// along unless MCS_NOSELCHANGEONNAV.
void Scroll(TCal& c, Integer direction) {
    if (c.View != MCMV_MONTH) {
        // the other views step by a year, ten years or a hundred
        const Integer years = c.View == MCMV_YEAR ? 1 : c.View == MCMV_DECADE ? 10 : 100;
        Word y = c.FirstYear, m = c.FirstMonth;
        // Here the selection stays where it is, and just the year or years on show change.
        AddMonths(y, m, direction * years * 12);
        ShowMonth(c, y, m);
        return;
    }
    const Integer delta = (c.Delta > 0 ? c.Delta : VisibleCount(c)) * direction;
    Word y = c.FirstYear, m = c.FirstMonth;
    AddMonths(y, m, delta);
    ShowMonth(c, y, m);
    // A multi-selection also stays put when the view scrolls.
    if (c.Has(MCS_NOSELCHANGEONNAV) || c.Multi()) return;
    Word sy, sm, sd;
    SplitDay(c.Sel, sy, sm, sd);
    AddMonths(sy, sm, delta);
    // The day is shortened to the new month: 31 January plus one month becomes 29 February in
    // 2024. The range limits apply after that, so the selection may stay where it was.
    const Integer moved = Clamp(c, DayNumber(sy, sm, Word(std::min<Integer>(sd, DaysIn(sy, sm)))));
    if (moved != c.Sel) {
        c.Sel = moved;
        Invalidate(c);
        NotifySelection(c, MCN_SELCHANGE);
    }
}

// ---- hit testing

struct THit {
    UINT Code = MCHT_NOWHERE;
    Integer Day = 0;      // for dates
    // Set for single days of the month view. The cells of the wider views and week numbers fill in
    // Day but leave this false, so a drag passes over them.
    bool HasDay = false;
    Word Year = 0, Month = 0; // for titles and cells of the other views
    Integer DayOfWeek = -1;
};

THit HitTest(TCal& c, TPoint p) {
    THit h;
    TRect client;
    GetClientRect(c.Wnd, client);
    if (!client.Contains(p)) return h;
    const std::vector<TPanel> panels = Panels(c);
    const TMetrics m = Metrics(c);
    // The buttons lie inside the title of a panel, so they must be tested before the panels.
    if (PrevButton(c, panels).Contains(p)) {
        h.Code = MCHT_TITLEBTNPREV;
        return h;
    }
    if (NextButton(c, panels).Contains(p)) {
        h.Code = MCHT_TITLEBTNNEXT;
        return h;
    }
    if (m.TodayHeight && p.Y >= client.Bottom - m.TodayHeight) {
        h.Code = MCHT_TODAYLINK;
        return h;
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const TPanel& panel = panels[i];
        const TRect& b = panel.Bounds;
        if (!b.Contains(p)) continue;
        h.Year = panel.Year;
        h.Month = panel.Month;
        if (p.Y < b.Top + m.Title) {
            // the title: the month's name, then the year, centred
            SelectObject(c.MeasureDC, c.BoldFont ? c.BoldFont : c.Font);
            const String month = c.View == MCMV_MONTH ? FormatSettings.LongMonthNames[std::size_t(panel.Month - 1)] : String();
            const String whole = TitleText(c, panel.Year, panel.Month);
            TSize ws{0, 0}, ms{0, 0};
            GetTextExtentPoint32(c.MeasureDC, whole.c_str(), Integer(whole.size()), &ws);
            GetTextExtentPoint32(c.MeasureDC, month.c_str(), Integer(month.size()), &ms);
            const Integer left = b.Left + (b.Width() - ws.cx) / 2;
            h.Code = MCHT_TITLEBK;
            if (c.View == MCMV_MONTH) {
                if (p.X >= left && p.X < left + ms.cx) h.Code = MCHT_TITLEMONTH;
                else if (p.X >= left + ms.cx && p.X < left + ws.cx) h.Code = MCHT_TITLEYEAR;
            } else if (p.X >= left && p.X < left + ws.cx) {
                h.Code = MCHT_TITLEYEAR;
            }
            return h;
        }
        const Integer gridLeft = b.Left + m.Margin + (c.Has(MCS_WEEKNUMBERS) ? m.Cell : 0);
        const Integer namesTop = b.Top + m.Title;
        const Integer gridTop = namesTop + m.Row + 2;
        if (c.View != MCMV_MONTH) {
            // twelve cells, four by three
            const Integer cw = (b.Width() - 2 * m.Margin) / 4, chh = (b.Height() - m.Title - m.Margin) / 3;
            const Integer col = (p.X - b.Left - m.Margin) / std::max(1, cw), row = (p.Y - namesTop) / std::max(1, chh);
            // The left edge needs its own test: integer division rounds towards zero and would put
            // a point just left of the cells into column 0.
            if (p.X < b.Left + m.Margin || col > 3 || row > 2) {
                h.Code = MCHT_CALENDARBK;
                return h;
            }
            const Integer index = row * 4 + col;
            h.Code = MCHT_CALENDARDATE;
            if (c.View == MCMV_YEAR) {
                h.Month = Word(index + 1);
            } else {
                const Integer span = c.View == MCMV_DECADE ? 1 : 10;
                // The twelve cells begin one step before the period. For 2024 the decade view
                // starts at 2020 - 1 = 2019 and ends at 2030, and the century view runs from 1990
                // to 2100 in tens.
                const Integer base = (panel.Year / (span * 10)) * (span * 10) - span;
                h.Year = Word(std::clamp<Integer>(base + index * span, 1601, 9999));
                h.Month = 1;
                // The first and last cells lie outside the decade or century, so they are reported
                // as dates of the previous and next one.
                if (index == 0) h.Code = MCHT_CALENDARDATEPREV;
                if (index == 11) h.Code = MCHT_CALENDARDATENEXT;
            }
            h.Day = DayNumber(h.Year, h.Month, 1);
            return h;
        }
        if (p.Y < gridTop) {
            h.Code = p.Y < namesTop + m.Row && p.X >= gridLeft ? MCHT_CALENDARDAY : MCHT_CALENDARBK;
            // Numbered from Monday as 0, like FirstDayOfWeek. HitTestMessage turns it into the
            // numbering from Sunday.
            if (h.Code == MCHT_CALENDARDAY) h.DayOfWeek = ((p.X - gridLeft) / m.Cell + FirstDayOfWeek(c)) % 7;
            return h;
        }
        const Integer row = (p.Y - gridTop) / m.Row;
        // Six rows make up the grid, and below them lies just the panel's margin.
        if (row > 5) {
            h.Code = MCHT_CALENDARBK;
            return h;
        }
        const Integer start = GridStart(c, panel.Year, panel.Month) + row * 7;
        if (c.Has(MCS_WEEKNUMBERS) && p.X >= b.Left + m.Margin && p.X < gridLeft) {
            h.Code = MCHT_CALENDARWEEKNUM;
            // A week number stands for its row, so the row's first day is reported.
            h.Day = start;
            return h;
        }
        const Integer col = (p.X - gridLeft) / m.Cell;
        if (p.X < gridLeft || col > 6) {
            h.Code = MCHT_CALENDARBK;
            return h;
        }
        const Integer day = start + col;
        Word y, mo, d;
        SplitDay(day, y, mo, d);
        h.Code = MCHT_CALENDARDATE;
        if (mo != panel.Month) {
            // another month's day: shown only before the first panel and after the last
            const bool before = day < DayNumber(panel.Year, panel.Month, 1);
            // Between two panels such a day would appear twice. With January and February shown, 1
            // February counts in its own panel, and its place in January's grid is background.
            const bool shown = !c.Has(MCS_NOTRAILINGDATES) &&
                               ((before && i == 0) || (!before && i + 1 == panels.size()));
            if (!shown) {
                h.Code = MCHT_CALENDARBK;
                return h;
            }
            h.Code = before ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT;
        }
        h.Day = day;
        h.HasDay = true;
        h.Year = y;
        h.Month = mo;
        return h;
    }
    // The point lies beside the centred panels.
    h.Code = MCHT_CALENDARBK;
    return h;
}

LRESULT HitTestMessage(TCal& c, TMCHitTestInfo* info) {
    // A structure smaller than expected is refused, because the fields written below might lie
    // beyond its end.
    if (!info || info->cbSize < sizeof(TMCHitTestInfo)) return LRESULT(-1);
    const THit h = HitTest(c, info->pt);
    info->uHit = h.Code;
    info->st = TSystemTime{};
    // Week numbers must come before the dates, because their code contains the bits of
    // MCHT_CALENDARDATE and would pass the mask test that follows.
    if (h.Code == MCHT_CALENDARWEEKNUM) {
        info->st = ToSystemTime(h.Day);
        info->st.wDay = 0;
    } else if (h.HasDay || (h.Code & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) {
        info->st = ToSystemTime(h.Day);
    } else if ((h.Code & MCHT_TITLE) == MCHT_TITLE && h.Year) {
        info->st.wYear = h.Year; // a title names its month, with no day
        info->st.wMonth = h.Month;
    } else if (h.Code == MCHT_CALENDARDAY) {
        info->st.wDayOfWeek = Word((h.DayOfWeek + 1) % 7);
    }
    return LRESULT(h.Code);
}

// ---- input

void ButtonDown(TCal& c, TPoint p, WPARAM keys) {
    if (!c.NoFocus && GetFocus() != c.Wnd) {
        // Changing the focus sends messages, and a handler may destroy the calendar in the course
        // of them.
        SetFocus(c.Wnd);
        if (c.Dead) return;
    }
    const THit h = HitTest(c, p);
    switch (h.Code) {
    case MCHT_TITLEBTNPREV: Scroll(c, -1); return;
    case MCHT_TITLEBTNNEXT: Scroll(c, +1); return;
    case MCHT_TITLEMONTH:
    case MCHT_TITLEYEAR:
    case MCHT_TITLEBK:
        // the title steps out to the next wider view
        if (c.View < MCMV_CENTURY) SetView(c, c.View + 1);
        return;
    case MCHT_TODAYLINK: {
        const Integer today = TodayDay(c);
        // A today outside the range does nothing at all, where UserSelect would move to the
        // nearest limit.
        if (!InRange(c, today)) return;
        if (c.View != MCMV_MONTH) SetView(c, MCMV_MONTH);
        if (c.Dead) return;
        UserSelect(c, today, false);
        // MCN_SELECT goes out even if today was already selected and UserSelect therefore sent no
        // MCN_SELCHANGE.
        if (!c.Dead) NotifySelection(c, MCN_SELECT);
        return;
    }
    default: break;
    }
    if ((h.Code & MCHT_CALENDARDATE) != MCHT_CALENDARDATE) return;
    if (c.View != MCMV_MONTH) {
        // a cell steps in: a month opens its days, a year its months
        ShowMonth(c, h.Year, c.View == MCMV_YEAR ? h.Month : c.FirstMonth);
        if (c.View == MCMV_YEAR) ShowMonth(c, h.Year, h.Month);
        SetView(c, c.View - 1);
        return;
    }
    // A click on a day outside the range is ignored. It must not reach UserSelect, which would
    // select the limit instead.
    if (!InRange(c, h.Day)) return;
    const bool extend = c.Multi() && (keys & MK_SHIFT);
    UserSelect(c, h.Day, extend);
    if (c.Dead) return;
    // The choice is final when the button comes up, and ButtonUp then sends MCN_SELECT. The
    // capture brings that message here even if the mouse has left the window.
    c.Tracking = true;
    SetCapture(c.Wnd);
}

void MouseMove(TCal& c, TPoint p) {
    if (!c.Tracking) return;
    const THit h = HitTest(c, p);
    if (!h.HasDay || !InRange(c, h.Day)) return;
    // a drag extends a multi-selection from where it began; a single one follows the mouse
    UserSelect(c, h.Day, c.Multi());
}

void ButtonUp(TCal& c) {
    if (!c.Tracking) return;
    // Cleared before the capture is released, because losing the capture sends WM_CAPTURECHANGED.
    // If the capture is taken away during a drag, Tracking is cleared there and no MCN_SELECT
    // follows.
    c.Tracking = false;
    if (GetCapture() == c.Wnd) ReleaseCapture();
    NotifySelection(c, MCN_SELECT);
}

void KeyDown(TCal& c, Word vk) {
    if (c.View != MCMV_MONTH) return;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // The keys move the end opposite the anchor. With the anchor on day 10 and days 10 to 14
    // selected, Shift and Left lead to 13; with 6 to 10 selected they lead to 5.
    const Integer current = c.Multi() ? (c.SelStart == c.Anchor ? c.SelEnd : c.SelStart) : c.Sel;
    Word y, m, d;
    SplitDay(current, y, m, d);
    Integer to = current;
    switch (vk) {
    case VK_LEFT: to = current - 1; break;
    case VK_RIGHT: to = current + 1; break;
    case VK_UP: to = current - 7; break;
    case VK_DOWN: to = current + 7; break;
    case VK_HOME: to = DayNumber(y, m, 1); break;
    case VK_END: to = DayNumber(y, m, Word(DaysIn(y, m))); break;
    case VK_PRIOR:
    case VK_NEXT: {
        AddMonths(y, m, (vk == VK_PRIOR ? -1 : 1) * (ctrl ? 12 : 1));
        // Page Down from 31 January stops at the last day of February. With Ctrl the step is a
        // year, which matters in the same way for 29 February.
        to = DayNumber(y, m, Word(std::min<Integer>(d, DaysIn(y, m))));
        break;
    }
    default: return;
    }
    // Without Shift the selection shrinks to the single new day, which also becomes the anchor.
    UserSelect(c, to, c.Multi() && shift);
}

// ---- the procedure

void TakeFont(TCal& c, HFONT font) {
    // The caller keeps ownership of the font it passes, and null selects the stock system font.
    // The bold copy is made here and belongs to the calendar.
    c.Font = font ? font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT));
    if (c.BoldFont) DeleteObject(c.BoldFont);
    c.BoldFont = nullptr;
    LOGFONT lf;
    // If the font cannot be described BoldFont stays null, and measuring falls back to the plain
    // font.
    if (GetObject(ToGdiObj(c.Font), sizeof(lf), &lf) == Integer(sizeof(lf))) {
        lf.lfWeight = FW_BOLD;
        c.BoldFont = CreateFontIndirect(lf);
    }
}

// In the order of the MCSC_ constants, which serve as indexes into Colours.
constexpr std::array<TColor, 6> DefaultColours{clWindow, clWindowText, clActiveCaption, clCaptionText, clWindow, clGrayText};

LRESULT Handle(TCal& c, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        const Integer today = TodayDay(c);
        // Both kinds of selection start at today, so either style finds valid days from the
        // beginning.
        c.Sel = c.SelStart = c.SelEnd = c.Anchor = today;
        Word y, m, d;
        SplitDay(today, y, m, d);
        c.FirstYear = y;
        c.FirstMonth = m;
        AskDayStates(c);
        return 0;
    }
    case MCM_GETCURSEL: {
        auto* st = reinterpret_cast<TSystemTime*>(lp);
        if (!st || c.Multi()) return FALSE;
        *st = ToSystemTime(c.Sel);
        // The time comes from the last MCM_SETCURSEL. A date the user picks later leaves it as it
        // was.
        st->wHour = c.SelTime.wHour;
        st->wMinute = c.SelTime.wMinute;
        st->wSecond = c.SelTime.wSecond;
        st->wMilliseconds = c.SelTime.wMilliseconds;
        return TRUE;
    }
    case MCM_SETCURSEL: {
        Integer day;
        if (c.Multi() || !FromSystemTime(reinterpret_cast<const TSystemTime*>(lp), day) || !InRange(c, day))
            return FALSE;
        // A selection set by message sends no MCN_SELCHANGE. If it scrolls the view,
        // MCN_GETDAYSTATE may still go out.
        c.Sel = day;
        c.SelTime = *reinterpret_cast<const TSystemTime*>(lp);
        ShowDay(c, day);
        Invalidate(c);
        return TRUE;
    }
    case MCM_GETMAXSELCOUNT: return c.MaxSel;
    case MCM_SETMAXSELCOUNT:
        if (!c.Multi() || Integer(LONG(wp)) < 1) return FALSE;
        c.MaxSel = Integer(LONG(wp));
        if (c.SelEnd - c.SelStart + 1 > c.MaxSel) {
            // The first day is kept and the end is cut: 10 to 20 with a new maximum of 7 becomes
            // 10 to 16.
            c.SelEnd = c.SelStart + c.MaxSel - 1;
            Invalidate(c);
        }
        return TRUE;
    case MCM_GETSELRANGE: {
        auto* st = reinterpret_cast<TSystemTime*>(lp);
        if (!st || !c.Multi()) return FALSE;
        st[0] = ToSystemTime(c.SelStart);
        st[1] = ToSystemTime(c.SelEnd);
        return TRUE;
    }
    case MCM_SETSELRANGE: {
        auto* st = reinterpret_cast<const TSystemTime*>(lp);
        Integer a, b;
        if (!st || !c.Multi() || !FromSystemTime(&st[0], a) || !FromSystemTime(&st[1], b)) return FALSE;
        // The two dates may come in either order. A range that is too long or leaves the limits is
        // refused whole, without being shortened.
        if (a > b) std::swap(a, b);
        if (b - a + 1 > c.MaxSel || !InRange(c, a) || !InRange(c, b)) return FALSE;
        c.SelStart = c.Anchor = a;
        c.SelEnd = b;
        ShowDay(c, a);
        Invalidate(c);
        return TRUE;
    }
    case MCM_GETMONTHRANGE: {
        const std::vector<TPanel> panels = Panels(c);
        auto* st = reinterpret_cast<TSystemTime*>(lp);
        const TPanel& first = panels.front();
        const TPanel& last = panels.back();
        Integer from = DayNumber(first.Year, first.Month, 1);
        Integer to = DayNumber(last.Year, last.Month, Word(DaysIn(last.Year, last.Month)));
        Integer count = Integer(panels.size());
        if (wp == GMR_DAYSTATE && c.View == MCMV_MONTH && !c.Has(MCS_NOTRAILINGDATES)) {
            from = GridStart(c, first.Year, first.Month);
            // The last of the 42 cells is 41 days after the first. The count matches the size of
            // DayStates: two panels answer 4 months, where the plain range answers 2.
            to = GridStart(c, last.Year, last.Month) + 41;
            count = DayStateMonths(c);
        }
        if (st) {
            st[0] = ToSystemTime(from);
            st[1] = ToSystemTime(to);
        }
        return count;
    }
    case MCM_SETDAYSTATE: {
        const auto* states = reinterpret_cast<const MONTHDAYSTATE*>(lp);
        // The count must match what is stored, which is the figure GMR_DAYSTATE reports when
        // trailing dates are on.
        if (!states || Integer(LONG(wp)) != Integer(c.DayStates.size())) return FALSE;
        std::copy_n(states, c.DayStates.size(), c.DayStates.begin());
        Invalidate(c);
        return TRUE;
    }
    case MCM_GETMINREQRECT: {
        auto* r = reinterpret_cast<TRect*>(lp);
        if (!r) return FALSE;
        const TMetrics m = Metrics(c);
        *r = TRect{0, 0, m.Width, m.Height + m.TodayHeight};
        return TRUE;
    }
    case MCM_SETCOLOR: {
        // The bound protects the array accesses below, since wp is used directly as an index.
        if (wp > MCSC_TRAILINGTEXT) return LRESULT(-1);
        const COLORREF old = c.Colours[wp];
        c.Colours[wp] = COLORREF(lp);
        c.ColourSet[wp] = true;
        Invalidate(c);
        return LRESULT(old);
    }
    case MCM_GETCOLOR: return wp > MCSC_TRAILINGTEXT ? LRESULT(-1) : LRESULT(c.Colours[wp]);
    case MCM_SETTODAY: {
        Integer day;
        if (lp && FromSystemTime(reinterpret_cast<const TSystemTime*>(lp), day)) {
            c.Today = day;
            c.TodaySet = true;
        } else {
            // A null or impossible date returns to the system's current date.
            c.TodaySet = false;
        }
        Invalidate(c);
        return 0;
    }
    case MCM_GETTODAY: {
        auto* st = reinterpret_cast<TSystemTime*>(lp);
        if (!st) return FALSE;
        *st = ToSystemTime(TodayDay(c));
        return TRUE;
    }
    case MCM_HITTEST: return HitTestMessage(c, reinterpret_cast<TMCHitTestInfo*>(lp));
    case MCM_SETFIRSTDAYOFWEEK: {
        const Integer locale = Integer(FormatSettings.FirstDayOfWeek) % 7;
        const Integer old = FirstDayOfWeek(c);
        // Worked out before the change. The low word holds the old first day, the high word 1 if
        // it differs from the locale's: Sunday under a locale starting on Monday gives 6 and 1.
        const LRESULT answer = MAKELONG(Word(old), Word(old != locale ? 1 : 0));
        const Integer day = Integer(LONG(lp));
        // A value outside 0 to 6 drops the calendar's own setting, so the locale's day applies
        // again.
        c.FirstDay = day >= 0 && day <= 6 ? day : -1;
        AskDayStates(c);
        Invalidate(c);
        return answer;
    }
    case MCM_GETFIRSTDAYOFWEEK: {
        const Integer locale = Integer(FormatSettings.FirstDayOfWeek) % 7;
        const Integer day = FirstDayOfWeek(c);
        return MAKELONG(Word(day), Word(day != locale ? 1 : 0));
    }
    case MCM_GETRANGE: {
        auto* st = reinterpret_cast<TSystemTime*>(lp);
        if (st) {
            st[0] = c.HasMin ? ToSystemTime(c.Min) : TSystemTime{};
            st[1] = c.HasMax ? ToSystemTime(c.Max) : TSystemTime{};
        }
        return (c.HasMin ? GDTR_MIN : 0) | (c.HasMax ? GDTR_MAX : 0);
    }
    case MCM_SETRANGE: {
        auto* st = reinterpret_cast<const TSystemTime*>(lp);
        Integer lo = 0, hi = 0;
        // The arguments are checked in full before anything is stored, so a refused call leaves
        // the old range in force. A limit whose flag is missing is removed.
        if ((wp & (GDTR_MIN | GDTR_MAX)) && !st) return FALSE;
        if ((wp & GDTR_MIN) && !FromSystemTime(&st[0], lo)) return FALSE;
        if ((wp & GDTR_MAX) && !FromSystemTime(&st[1], hi)) return FALSE;
        if ((wp & GDTR_MIN) && (wp & GDTR_MAX) && lo > hi) return FALSE;
        c.HasMin = (wp & GDTR_MIN) != 0;
        c.HasMax = (wp & GDTR_MAX) != 0;
        c.Min = lo;
        c.Max = hi;
        // the selection moves inside
        c.Sel = Clamp(c, c.Sel);
        c.SelStart = Clamp(c, c.SelStart);
        c.SelEnd = Clamp(c, c.SelEnd);
        Invalidate(c);
        return TRUE;
    }
    case MCM_GETMONTHDELTA: return c.Delta > 0 ? c.Delta : VisibleCount(c);
    case MCM_SETMONTHDELTA: {
        const LRESULT old = c.Delta;
        // Zero or less means that scrolling goes by the number of months on show. The answer is
        // the stored value, so it is 0 if none was set.
        c.Delta = std::max(0, Integer(LONG(wp)));
        return old;
    }
    case MCM_GETCURRENTVIEW: return c.View;
    case MCM_SETCURRENTVIEW:
        if (LONG(lp) < MCMV_MONTH || LONG(lp) > MCMV_CENTURY) return FALSE;
        SetView(c, LRESULT(lp));
        return TRUE;

    case WM_SETFONT:
        TakeFont(c, reinterpret_cast<HFONT>(wp));
        if (LOWORD(std::uintptr_t(lp))) Invalidate(c);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c.Font);
    case WM_SIZE:
        // A new size may change the number of panels, and with it the number of months that need
        // states.
        AskDayStates(c);
        Invalidate(c);
        return 0;
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_MOUSEACTIVATE:
        if (c.NoFocus) return MA_NOACTIVATE;
        return DefWindowProc(c.Wnd, msg, wp, lp);
    case WM_SETFOCUS: c.Focused = true; Invalidate(c); return 0;
    case WM_KILLFOCUS: c.Focused = false; Invalidate(c); return 0;
    case WM_KEYDOWN: KeyDown(c, Word(wp)); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so quick clicks on the
    // title buttons each scroll.
    case WM_LBUTTONDBLCLK: ButtonDown(c, LParamToPoint(lp), wp); return 0;
    case WM_MOUSEMOVE:
        if (wp & MK_LBUTTON) MouseMove(c, LParamToPoint(lp));
        return 0;
    case WM_LBUTTONUP: ButtonUp(c); return 0;
    case WM_CAPTURECHANGED: c.Tracking = false; return 0;
    case WM_PAINT: {
        // A DC in wParam is painted on directly. BeginPaint and EndPaint are for the ordinary
        // case, where the window has an update region.
        if (HDC dc = reinterpret_cast<HDC>(wp)) {
            Paint(c, dc);
            return 0;
        }
        TPaintStruct ps;
        HDC dc = BeginPaint(c.Wnd, ps);
        Paint(c, dc);
        if (!c.Dead) EndPaint(c.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(c, reinterpret_cast<HDC>(wp)); return 0;
    // Answers that the background is dealt with, so it is not erased before Paint draws, which
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT:
        DefWindowProc(c.Wnd, msg, wp, lp);
        PaintControlNonClient(c.Wnd, false);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SYSCOLORCHANGE: Invalidate(c); return 0;
    default: return DefWindowProc(c.Wnd, msg, wp, lp);
    }
}

} // namespace

LRESULT MonthCalWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE skips the lookup, so a handle that still has an entry gets fresh state. This
    // pointer also keeps the TCal alive until the message ends, even if the window is destroyed
    // meanwhile.
    TCalPtr c = Msg == WM_NCCREATE ? nullptr : FindCal(hWnd);
    if (!c) {
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        c = std::make_shared<TCal>();
        c->Wnd = hWnd;
        c->MeasureDC = CreateCompatibleDC(nullptr);
        for (std::size_t i = 0; i < DefaultColours.size(); ++i) c->Colours[i] = COLORREF(ColorToRGB(DefaultColours[i]));
        TakeFont(*c, nullptr);
        Calendars()[hWnd] = c;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Messages still running further up the stack share this TCal and learn from Dead that the
        // window is gone.
        c->Dead = true;
        Calendars().erase(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (c->Dead) return 0;
    return Handle(*c, Msg, wParam, lParam);
}

// Dropping the entries also frees their DCs and bold fonts, through the destructor of TCal.
void ResetMonthCalWindows() { Calendars().clear(); }

void SetMonthCalOwner(HWND Calendar, HWND Owner) {
    // A handle that is not a calendar is ignored. A null Owner sends the notifications to the
    // parent again.
    if (TCalPtr c = FindCal(Calendar)) c->Owner = Owner;
}

void SetMonthCalTakesFocus(HWND Calendar, bool TakesFocus) {
    // Without focus, clicks still select: ButtonDown leaves out SetFocus, and WM_MOUSEACTIVATE
    // answers MA_NOACTIVATE.
    if (TCalPtr c = FindCal(Calendar)) c->NoFocus = !TakesFocus;
}

namespace {
// The initialiser runs during static initialisation and ties the procedure to its class name. The
// value itself serves no other purpose.
const bool gMonthCalClass = [] {
    SetSystemClassProc(u"SysMonthCal32", WndProcPointer(&MonthCalWndProc));
    return true;
}();
} // namespace

} // namespace velmora
