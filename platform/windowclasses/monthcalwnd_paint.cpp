// How a month-calendar window paints: per panel a title bar with the
// previous and next arrows, the day names, the week numbers, and six rows
// of days (trailing days of the neighbouring months before the first panel
// and after the last, bold days from the parent, the selection, today's
// frame); the other views show twelve cells of months, years or decades;
// under the panels the "Today:" line. The six colour slots are the
// parent's; until it sets them they follow the active look, whose styles
// also draw the arrows' buttons in the themed and custom looks.
#include "platform/windowclasses/stdpaint.h"
#include "platform/windowclasses/monthcalwnd_internal.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/geometry.h"

#include <algorithm>

namespace velmora::monthcal {

namespace {

// Indexed by the MCSC_ slot number, so the order must stay background, text, title background,
// title text, month background, trailing text.
constexpr std::array<TColor, 6> LookDefaults{clWindow, clWindowText, clActiveCaption, clCaptionText, clWindow, clGrayText};

// A slot's colour: the parent's when it set one, else the look's. The
// themed and custom looks draw a quiet title on the button face.
COLORREF SlotColour(const TCal& c, Integer slot) {
    // The parent's choice is tested first, so it also overrides the button-face title of the
    // themed and custom looks.
    if (c.ColourSet[std::size_t(slot)]) return Colour(c, slot);
    const TControlLook look = CurrentLook();
    if (look != TControlLook::Classic && slot == MCSC_TITLEBK) return COLORREF(ColorToRGB(LookColor(clBtnFace)));
    if (look != TControlLook::Classic && slot == MCSC_TITLETEXT) return COLORREF(ColorToRGB(LookColor(clBtnText)));
    return COLORREF(ColorToRGB(LookColor(LookDefaults[std::size_t(slot)])));
}

// FillRect leaves out the right and bottom edges, so a rectangle one unit wide or high gives the
// thin rules in the month grid.
void Fill(HDC dc, const TRect& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws in whatever font the caller has selected and leaves the text colour and background mode
// changed in the DC. DT_NOPREFIX keeps an ampersand in the text as a plain character.
void Text(HDC dc, const String& s, TRect r, COLORREF colour, UINT align = DT_CENTER) {
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, s, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

// The colour argument counts only in the classic look; otherwise the arrow sits on a style-drawn
// push button and takes the look's button text colour.
void Arrow(TCal& c, HDC dc, const TRect& r, TGlyphDirection direction, COLORREF colour) {
    if (CurrentLook() != TControlLook::Classic) {
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(tbPushButtonNormal), r);
        colour = COLORREF(ColorToRGB(LookColor(clBtnText)));
    }
    TCanvas canvas;
    canvas.SetHandle(dc);
    DrawArrowGlyph(&canvas, CenteredRect(r, r.Width() / 2, r.Height() / 2), direction, TColor(colour));
    // The canvas only borrows the DC, so it is detached before it goes out of scope and the DC
    // stays with the caller.
    canvas.SetHandle(nullptr);
    (void)c;
}

void Frame(HDC dc, const TRect& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

// Draws the names, rules, week numbers and days over the background and title that Paint has
// already filled. It expects c.Font to be selected on entry and leaves it selected. The first and
// last flags say whether this panel may show days of the month before or after it.
void PaintMonth(TCal& c, HDC dc, const TPanel& panel, const TMetrics& m, bool first, bool last) {
    const TRect& b = panel.Bounds;
    // The week numbers take one extra cell on the left, which moves the names and the days alike.
    const Integer gridLeft = b.Left + m.Margin + (c.Has(MCS_WEEKNUMBERS) ? m.Cell : 0);
    const Integer namesTop = b.Top + m.Title;
    // The two extra pixels make room for the rule drawn directly under the day names.
    const Integer gridTop = namesTop + m.Row + 2;
    const COLORREF text = SlotColour(c, MCSC_TEXT), trailing = SlotColour(c, MCSC_TRAILINGTEXT);
    // day names, from the first day of the week
    const Integer firstDay = FirstDayOfWeek(c);
    for (Integer k = 0; k < 7; ++k) {
        // FirstDay counts from Monday as 0, while ShortDayNames starts with Sunday. With Monday
        // first, k = 0 gives (0 + 1 + 0) % 7 = 1, Monday; with Sunday first (6) it gives 7 % 7 =
        // 0, Sunday.
        const Integer sunday0 = (firstDay + 1 + k) % 7;
        const String& name = FormatSettings.ShortDayNames[std::size_t(sunday0)];
        const String shown = c.Has(MCS_SHORTDAYSOFWEEK) ? name.substr(0, 1) : name.substr(0, 2);
        Text(dc, shown, TRect{gridLeft + k * m.Cell, namesTop, gridLeft + (k + 1) * m.Cell, namesTop + m.Row}, text);
    }
    Fill(dc, TRect{gridLeft, namesTop + m.Row, gridLeft + 7 * m.Cell, namesTop + m.Row + 1}, text);
    if (c.Has(MCS_WEEKNUMBERS))
        Fill(dc, TRect{gridLeft - 2, gridTop, gridLeft - 1, gridTop + 6 * m.Row}, text);
    const Integer start = GridStart(c, panel.Year, panel.Month);
    const Integer monthFirst = DayNumber(panel.Year, panel.Month, 1);
    // Inclusive, hence the minus one: a month of 31 days ends at monthFirst + 30.
    const Integer monthLast = monthFirst + DaysInAMonth(panel.Year, panel.Month) - 1;
    const Integer today = TodayDay(c);
    for (Integer row = 0; row < 6; ++row) {
        const Integer top = gridTop + row * m.Row;
        // Between two panels the neighbouring days stay blank, since the next panel shows them
        // itself. Testing only the two ends of a row is enough for the week number: a month is
        // longer than a week, so a row that touches it has its first or last day in it.
        auto shown = [&](Integer day) {
            if (day >= monthFirst && day <= monthLast) return true;
            return !c.Has(MCS_NOTRAILINGDATES) && ((day < monthFirst && first) || (day > monthLast && last));
        };
        // a week number only for a row that shows days
        if (c.Has(MCS_WEEKNUMBERS) && (shown(start + row * 7) || shown(start + row * 7 + 6)))
            Text(dc, IntToStr(WeekNumber(c, start + row * 7)),
                 TRect{b.Left + m.Margin, top, gridLeft - 2, top + m.Row}, text);
        for (Integer col = 0; col < 7; ++col) {
            const Integer day = start + row * 7 + col;
            const bool inMonth = day >= monthFirst && day <= monthLast;
            if (!shown(day)) continue;
            const TRect cell{gridLeft + col * m.Cell, top, gridLeft + (col + 1) * m.Cell, top + m.Row};
            Word y, mo, d;
            SplitDay(day, y, mo, d);
            // Days of this month outside the range limits are greyed with the trailing colour.
            // Trailing days get neither the selection fill nor today's frame, even when they are
            // selected or today.
            COLORREF colour = inMonth && InRange(c, day) ? text : trailing;
            if (inMonth && IsSelected(c, day)) {
                Fill(dc, cell, SlotColour(c, MCSC_TITLEBK));
                colour = SlotColour(c, MCSC_TITLETEXT);
            }
            // Without a bold font the day falls back to the normal one. Trailing days can be bold
            // too, as the day states begin one month before the first panel.
            SelectObject(dc, ToGdiObj(IsBold(c, day) && c.BoldFont ? c.BoldFont : c.Font));
            Text(dc, IntToStr(Integer(d)), cell, colour);
            // Framed after the fill, so that today stays marked when it is also selected.
            if (day == today && !c.Has(MCS_NOTODAYCIRCLE) && inMonth) Frame(dc, cell, RGB(255, 0, 0));
        }
    }
    // The last day drawn may have left the bold font selected.
    SelectObject(dc, ToGdiObj(c.Font));
}

// Twelve cells: months of a year, years of a decade, decades of a century.
void PaintCells(TCal& c, HDC dc, const TPanel& panel, const TMetrics& m) {
    const TRect& b = panel.Bounds;
    const Integer top = b.Top + m.Title;
    // Four columns by three rows; what the integer division leaves over stays empty at the right
    // and bottom.
    const Integer cw = (b.Width() - 2 * m.Margin) / 4, chh = (b.Height() - m.Title - m.Margin) / 3;
    const COLORREF text = SlotColour(c, MCSC_TEXT), trailing = SlotColour(c, MCSC_TRAILINGTEXT);
    Word sy, sm, sd;
    // With a range selected, only the cell holding its first day is marked.
    SplitDay(c.Multi() ? c.SelStart : c.Sel, sy, sm, sd);
    for (Integer i = 0; i < 12; ++i) {
        const TRect cell{b.Left + m.Margin + (i % 4) * cw, top + (i / 4) * chh, b.Left + m.Margin + (i % 4 + 1) * cw,
                         top + (i / 4 + 1) * chh};
        String label;
        bool selected = false, outside = false;
        if (c.View == MCMV_YEAR) {
            label = FormatSettings.ShortMonthNames[std::size_t(i)];
            selected = sy == panel.Year && Integer(sm) == i + 1;
        } else {
            const Integer span = c.View == MCMV_DECADE ? 1 : 10;
            // The cells start one span before the decade or century. For 2024 the decade view runs
            // from 2020 - 1 = 2019 to 2030, and the century view from 2000 - 10 = 1990 to 2100.
            const Integer from = (panel.Year / (span * 10)) * (span * 10) - span + i * span;
            label = span == 1 ? IntToStr(from) : IntToStr(from) + u"-";
            // Half-open, so neighbouring cells never both match: in the century view 2024 falls in
            // the cell from 2020, which stops before 2030.
            selected = Integer(sy) >= from && Integer(sy) < from + span;
            // The first and last cells belong to the neighbouring decades or centuries, so they
            // are greyed like trailing days.
            outside = i == 0 || i == 11;
        }
        COLORREF colour = outside ? trailing : text;
        if (selected) {
            Fill(dc, cell, SlotColour(c, MCSC_TITLEBK));
            colour = SlotColour(c, MCSC_TITLETEXT);
        }
        Text(dc, label, cell, colour);
    }
}

} // namespace

// Answers false when the parent has given no day states, outside the month view, and for months
// beyond the stored ones.
bool IsBold(const TCal& c, Integer day) {
    if (c.DayStates.empty() || c.View != MCMV_MONTH) return false;
    Word y, m, d;
    SplitDay(day, y, m, d);
    // month index from the month before the first panel
    const Integer index = (Integer(y) * 12 + m) - (Integer(c.FirstYear) * 12 + c.FirstMonth) + 1;
    if (index < 0 || index >= Integer(c.DayStates.size())) return false;
    // Bit 0 stands for the 1st of the month, so the 31st is bit 30.
    return (c.DayStates[std::size_t(index)] >> (d - 1)) & 1;
}

// Paints from back to front: the background, each panel with its title and cells, then the arrows
// and the today line.
void Paint(TCal& c, HDC dc) {
    TRect client;
    GetClientRect(c.Wnd, client);
    Fill(dc, client, SlotColour(c, MCSC_BACKGROUND));
    const HGDIOBJ oldFont = SelectObject(dc, ToGdiObj(c.Font));
    SetBkMode(dc, TRANSPARENT);
    const TMetrics m = Metrics(c);
    const std::vector<TPanel> panels = Panels(c);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const TPanel& p = panels[i];
        Fill(dc, p.Bounds, SlotColour(c, MCSC_MONTHBK));
        // Inset by one pixel at the left, top and right, so the month background shows as a thin
        // edge round the title.
        const TRect title{p.Bounds.Left + 1, p.Bounds.Top + 1, p.Bounds.Right - 1, p.Bounds.Top + m.Title};
        Fill(dc, title, SlotColour(c, MCSC_TITLEBK));
        SelectObject(dc, ToGdiObj(c.BoldFont ? c.BoldFont : c.Font));
        Text(dc, TitleText(c, p.Year, p.Month), title, SlotColour(c, MCSC_TITLETEXT));
        SelectObject(dc, ToGdiObj(c.Font));
        // A single panel is both first and last, so it shows trailing days on both sides.
        if (c.View == MCMV_MONTH) PaintMonth(c, dc, p, m, i == 0, i + 1 == panels.size());
        else PaintCells(c, dc, p, m);
    }
    // Drawn once for the whole window and after all panels, whose fills would otherwise cover the
    // arrows.
    Arrow(c, dc, PrevButton(c, panels), TGlyphDirection::Left, SlotColour(c, MCSC_TITLETEXT));
    Arrow(c, dc, NextButton(c, panels), TGlyphDirection::Right, SlotColour(c, MCSC_TITLETEXT));
    if (m.TodayHeight) {
        const TRect line{client.Left + m.Margin, client.Bottom - m.TodayHeight, client.Right - m.Margin, client.Bottom};
        Integer left = line.Left;
        if (!c.Has(MCS_NOTODAYCIRCLE)) {
            // The sample frame is m.Row + 4 wide; the text starts at m.Row + 8, which leaves a gap
            // of four pixels.
            Frame(dc, TRect{left, line.Top + 2, left + m.Row + 4, line.Bottom - 2}, RGB(255, 0, 0));
            left += m.Row + 8;
        }
        SelectObject(dc, ToGdiObj(c.BoldFont ? c.BoldFont : c.Font));
        Text(dc, u"Today: " + DateToStr(TDateTime(TodayDay(c))), TRect{left, line.Top, line.Right, line.Bottom},
             SlotColour(c, MCSC_TEXT), DT_LEFT);
    }
    // Puts the caller's font back, so that none of the calendar's own fonts stays selected in a DC
    // it does not own.
    SelectObject(dc, oldFont);
}

} // namespace velmora::monthcal
