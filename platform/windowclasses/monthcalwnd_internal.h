// What a month-calendar window keeps, shared by its procedure and its
// painting. Dates are whole days (TDateTime days, no time of day). Private
// to platform/windowclasses.
#pragma once

#include "platform/windowclasses/commctrl.h"
#include "platform/windows/window.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::monthcal {

inline constexpr Integer MaxMonths = 12;

// The layout of one month panel, from the font (client coordinates of the
// panel's top-left corner added by the caller).
struct TMetrics {
    Integer Cell = 0;    // width of a day cell
    Integer Row = 0;     // height of a day row
    Integer Title = 0;   // height of the title bar
    Integer Margin = 4;
    Integer Width = 0;   // one month panel
    Integer Height = 0;
    Integer TodayHeight = 0; // the "Today:" line under the panels, 0 without it
};

struct TPanel {
    Word Year = 0;
    Word Month = 0;
    TRect Bounds;
};

struct TCal {
    HWND Wnd = nullptr;
    HWND Owner = nullptr; // hears the notifications instead of the parent
    bool NoFocus = false; // a click leaves the focus where it is
    bool Dead = false;
    Integer Sel = 0;                // single selection
    TSystemTime SelTime;            // the time of day MCM_SETCURSEL brought
    Integer SelStart = 0, SelEnd = 0, Anchor = 0;
    Integer MaxSel = 7;
    bool HasMin = false, HasMax = false;
    Integer Min = 0, Max = 0;
    bool TodaySet = false;
    Integer Today = 0;
    Word FirstYear = 0, FirstMonth = 0; // the first month shown
    Integer Delta = 0;                  // months per scroll, 0 for the months shown
    Integer FirstDay = -1;              // 0 = Monday .. 6 = Sunday, -1 from the locale
    LRESULT View = MCMV_MONTH;
    std::array<COLORREF, 6> Colours{};
    std::array<bool, 6> ColourSet{};
    std::vector<MONTHDAYSTATE> DayStates; // per month of the day-state range
    HFONT Font = nullptr;
    HFONT BoldFont = nullptr;
    HDC MeasureDC = nullptr;
    bool Tracking = false;
    bool Focused = false;
    std::array<std::uintptr_t, 4> MetricsKey{};
    TMetrics MetricsCache;

    ~TCal();
    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Has(DWORD s) const { return (Style() & s) != 0; }
    bool Multi() const { return Has(MCS_MULTISELECT); }
};

// ---- monthcalwnd.cpp
TMetrics Metrics(TCal& c);
std::vector<TPanel> Panels(TCal& c);
Integer FirstDayOfWeek(const TCal& c);    // 0 = Monday
Integer DayNumber(Word y, Word m, Word d); // whole days
void SplitDay(Integer day, Word& y, Word& m, Word& d);
Integer WeekDay(Integer day);             // 0 = Sunday
Integer TodayDay(const TCal& c);
// The first day shown in a panel's grid (in the row above the 1st when the
// month starts on the first day of the week).
Integer GridStart(const TCal& c, Word y, Word m);
Integer WeekNumber(const TCal& c, Integer rowStart);
bool InRange(const TCal& c, Integer day);
bool IsSelected(const TCal& c, Integer day);
bool IsBold(const TCal& c, Integer day);
COLORREF Colour(const TCal& c, Integer slot);
// The title of a panel in the current view ("May 2024", "2024", "2020-2029").
String TitleText(const TCal& c, Word y, Word m);
TRect PrevButton(TCal& c, const std::vector<TPanel>& panels);
TRect NextButton(TCal& c, const std::vector<TPanel>& panels);

// ---- monthcalwnd_paint.cpp
void Paint(TCal& c, HDC dc);

} // namespace velmora::monthcal
