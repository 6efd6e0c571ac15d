/*
 * Wraps the Windows month calendar: it keeps date, range, bounds and colours in fields, passes
 * changes on by message while a window exists, and sends them again from CreateWnd when one is
 * made. User actions return through CNNotify, MouseDown, KeyDown and the two title menus, which
 * update FDateTime and then call Change. WndProc withholds clicks on title parts and out-of-bounds
 * days from the window. A title menu relies on FPopupSystemTime and FPrevPopupMonth, recorded when
 * it opens, to know which month was clicked. In bounds and range ends, 0 means not set.
 */
#include "datetime/kxmonthcalendar.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The bold days of the months a calendar asks for, shared by all calendars:
// each request fills the entries it asks for before the window reads them.
std::array<MONTHDAYSTATE, 14> DayStateArray{};

// February stands at 28 here; DaysThisMonth adds the leap day.
constexpr std::array<Integer, 12> DaysPerMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Truncates towards zero, so both parts carry the value's sign: -1.25 splits into -1 and -0.25,
// and adding WholeDay and Frac gives the value back.
TDateTime WholeDay(TDateTime Value) { return std::trunc(Value); }
TDateTime Frac(TDateTime Value) { return Value - std::trunc(Value); }

TSystemTime ToSystemTime(TDateTime Value) {
    TSystemTime st;
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(Value, y, m, d, h, n, s, ms);
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = n;
    st.wSecond = s;
    st.wMilliseconds = ms;
    // DayOfWeek counts from 1 for Sunday, while a system time counts from 0 for Sunday.
    st.wDayOfWeek = Word(DayOfWeek(Value) - 1);
    return st;
}

// The day a system time names (no time of day); 0 when it names none.
TDateTime DayOf(const TSystemTime& st) {
    TDateTime d = 0;
    if (!TryEncodeDate(st.wYear, st.wMonth, st.wDay, d)) return 0;
    return d;
}

[[noreturn]] void RaiseMax(TDateTime MaxDate) {
    throw EDateTimeError(Format(SDateTimeMax, {DateToStr(MaxDate)}));
}

[[noreturn]] void RaiseMin(TDateTime MinDate) {
    throw EDateTimeError(Format(SDateTimeMin, {DateToStr(MinDate)}));
}

Boolean IsYearNumber(const String& S, Integer& Year) {
    return TryStrToInt(S, Year);
}

} // namespace

// ---- unit routines

LRESULT kxMonthCal_HitTest(HWND Handle, KX_MCHITTESTINFO& Info) {
    // Info must arrive with cbSize and pt filled in, as HitTest does; the window fills in the
    // rest.
    return SendMessage(Handle, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info));
}

// Month must be 1 to 12, since the checked array access throws for anything else. For February
// 2024 the result is 28 + 1 = 29. Callers use it to cut a day number down to one that exists in
// the month.
Integer DaysThisMonth(Integer Month, Integer Year) {
    Integer days = DaysPerMonth.at(std::size_t(Month - 1));
    if (Month == 2 && IsLeapYear(Word(Year))) ++days;
    return days;
}

// Day 1 is bit 0 and day 31 is bit 30. A day outside 1 to 31 leaves the mask as it was, which also
// keeps the shift within the word.
DWORD BoldDay(DWORD Mask, Integer Day) {
    if (Day < 1 || Day > 31) return Mask;
    return Mask | (DWORD(1) << (Day - 1));
}

// Compares year, then month, then day, without checking that the dates exist. The year menu relies
// on this: it passes the same year twice to compare just month and day, and 29 February may be
// paired with a year that lacks it.
Boolean LessThanDate(Integer Y1, Integer M1, Integer D1, Integer Y2, Integer M2, Integer D2) {
    if (Y1 != Y2) return Y1 < Y2;
    if (M1 != M2) return M1 < M2;
    return D1 < D2;
}

// Reports whether the common controls are newer than 4.70: 4.71 and 5.0 pass, 4.70 does not. When
// the version cannot be read, the answer is true. CreateParams asks this before using the style
// that hides today's date.
Boolean UpdatedComCtlVersion() {
    if (IsVistaComCtrlVersion()) return true;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(u"comctl32.dll", &handle);
    if (size == 0) return true;
    std::vector<Byte> block(size);
    if (!GetFileVersionInfo(u"comctl32.dll", handle, size, block.data())) return true;
    // The version record returned here lies inside block, so block has to outlive every use of
    // info.
    Pointer buffer = nullptr;
    UINT len = 0;
    if (!VerQueryValue(block.data(), u"\\", &buffer, &len) || !buffer) return true;
    const auto* info = static_cast<const TVSFixedFileInfo*>(buffer);
    const DWORD major = info->dwFileVersionMS >> 16;
    const DWORD minor = info->dwFileVersionMS & 0xFFFF;
    return (major == 4 && minor > 70) || major >= 5;
}

// ---- colours

namespace {

// The order matches the numbering in Slot, because SetColor uses one index for both; the two have
// to be changed together.
constexpr std::array<WPARAM, 6> ColorIndex{MCSC_BACKGROUND, MCSC_TEXT,    MCSC_TITLEBK,
                                           MCSC_TITLETEXT,  MCSC_MONTHBK, MCSC_TRAILINGTEXT};
// Indexed by the enabled flag, so the disabled entry must come first. The style hook reads both
// tables too.
constexpr std::array<TStyleColor, 2> ColorStates{scEditDisabled, scEdit};
constexpr std::array<TStyleFont, 2> FontColorStates{sfEditBoxTextDisabled, sfEditBoxTextNormal};

} // namespace

TkxDateTimeColors::TkxDateTimeColors(TWinControl* AOwner) : Owner(AOwner) {}

// Rejects an index outside 0 to 5. SetColor calls this first, so a bad index never reaches the
// ColorIndex table.
TColor& TkxDateTimeColors::Slot(Integer Index) {
    switch (Index) {
    case 0: return FBackColor;
    case 1: return FTextColor;
    case 2: return FTitleBackColor;
    case 3: return FTitleTextColor;
    case 4: return FMonthBackColor;
    case 5: return FTrailingTextColor;
    default: throw ERangeError(SRangeError);
    }
}

// The stored colour and the one sent can differ: under a custom style the window gets the style's
// colour, while the field keeps the chosen one. Changing back to the plain style therefore loses
// nothing.
void TkxDateTimeColors::SetColor(Integer Index, TColor Value) {
    Slot(Index) = Value;
    const Boolean enabled = Owner && Owner->GetEnabled();
    TColor sent = Value;
    if (kxIsCustomStyle(Owner)) {
        TCustomStyleServices* style = StyleServices();
        switch (Index) {
        case 0:
        case 4: sent = style->GetStyleColor(ColorStates[enabled]); break;
        case 1: sent = style->GetStyleFontColor(FontColorStates[enabled]); break;
        case 2: sent = style->GetStyleColor(scButtonNormal); break;
        case 3: sent = style->GetStyleFontColor(sfCaptionTextNormal); break;
        default: sent = style->GetStyleFontColor(sfEditBoxTextDisabled); break;
        }
    }
    // The owner is held as a general control; only a calendar understands the colour message. It
    // takes a plain RGB value, so system colours such as clWindow are resolved before sending.
    auto* calendar = dynamic_cast<TkxMonthCalendar*>(Owner);
    // A calendar without a window gets its colours when the window is made.
    if (calendar && calendar->HandleAllocated())
        SendMessage(calendar->GetHandle(), MCM_SETCOLOR, ColorIndex[std::size_t(Index)], LPARAM(ColorToRGB(sent)));
}

// Stores each colour over itself for the sake of sending it. CreateWnd needs this because a new
// window starts with its own default colours.
void TkxDateTimeColors::SetAllColors() {
    for (Integer i = 0; i <= 5; ++i) SetColor(i, Slot(i));
}

void TkxDateTimeColors::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TkxDateTimeColors*>(Source);
    if (!source) {
        // A null source has no class to ask for its name, so the error message calls it nil.
        const String from = Source ? Source->ClassName() : String(u"nil");
        throw EConvertError(Format(SAssignError, {from, ClassName()}));
    }
    FTextColor = source->FTextColor;
    FTitleBackColor = source->FTitleBackColor;
    FTitleTextColor = source->FTitleTextColor;
    FMonthBackColor = source->FMonthBackColor;
    FTrailingTextColor = source->FTrailingTextColor;
}

// ---- year menu options

Integer TkxPopupYearOptions::GetStartYear() const {
    // A stored 2000 doubles as not chosen: it yields the start year of the shared kxInternational
    // settings when those exist. With 2010 set there, 2000 becomes 2010, while a stored 1990 stays
    // 1990. While the shared component is being designed, the stored year is returned unchanged.
    if (kxInternational && kxInternational->GetComponentState().Contains(csDesigning)) return FStartYear;
    if (FStartYear == 2000 && kxInternational) return kxInternational->GetMonthCalendar()->GetPopupYearStart();
    return FStartYear;
}

// Copies the start year as it currently resolves, so a source still at 2000 hands over the shared
// setting's year as a fixed value. A source of another kind goes to the inherited method.
void TkxPopupYearOptions::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TkxPopupYearOptions*>(Source)) {
        FYearsPerColumn = source->FYearsPerColumn;
        FNumberColumns = source->FNumberColumns;
        FStartYear = source->GetStartYear();
        FShowEditYear = source->FShowEditYear;
        return;
    }
    TPersistent::Assign(Source);
}

// The inherited call returns when the menu has closed, so the flag is true just while the menu is
// up. It is also cleared on an exception; otherwise the calendar would go on believing that its
// menu is showing.
void TCalendarPopupMenu::Popup(Integer X, Integer Y) {
    PoppedUp = true;
    try {
        TPopupMenu::Popup(X, Y);
    } catch (...) {
        PoppedUp = false;
        throw;
    }
    PoppedUp = false;
}

// ---- calendar

VELMORA_MESSAGES(TkxMonthCalendar) {
    m.On(CN_NOTIFY, &TkxMonthCalendar::CNNotify);
    m.On(CN_KEYDOWN, &TkxMonthCalendar::CNKeyDown);
    m.On(WM_SIZE, &TkxMonthCalendar::WMSize);
    m.On(WM_ERASEBKGND, &TkxMonthCalendar::WMEraseBkgnd);
    m.On(CM_COLORCHANGED, &TkxMonthCalendar::CMColorChanged);
    m.On(CM_FONTCHANGED, &TkxMonthCalendar::CMFontChanged);
    m.On(CM_SHOWINGCHANGED, &TkxMonthCalendar::CMShowingChanged);
}

TkxMonthCalendar::TkxMonthCalendar(TComponent* AOwner)
    : TWinControl(AOwner), FCalColors(std::make_unique<TkxDateTimeColors>(this)),
      FPopupYearOptions(std::make_unique<TkxPopupYearOptions>(this)) {
    FDateTime = Now();
    SetControlStyle(TControlStyle{csClickEvents, csOpaque, csDoubleClicks, csFixedHeight});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetWidth(155);
    FFirstDayOfWeek = kxdowLocaleDefault;
    FMonthPopupMenu = new TCalendarPopupMenu(this);
    // Automatic hotkeys would insert an ampersand into the captions, and kxMonthPopupMenuClick
    // finds the chosen month by comparing the caption with the month's name.
    FMonthPopupMenu->SetAutoHotkeys(maManual);
    // TitleMenuPoint returns the right edge of a month name, and the menu is lined up with its
    // right side there.
    FMonthPopupMenu->SetAlignment(paRight);
    for (Integer month = 1; month <= 12; ++month) {
        auto* item = new TMenuItem(FMonthPopupMenu);
        item->SetCaption(kxLongMonthNames(month));
        item->OnClick = [this](TObject* Sender) { kxMonthPopupMenuClick(Sender); };
        FMonthPopupMenu->GetItems()->Add(item);
    }
    // Two flags, both false at first. kxPopupMenuClick raises entry 1 around its call of Change.
    Patch = VarArrayCreate({0, 1}, varVariant);
    Patch.PutElement({0}, Variant(false));
    Patch.PutElement({1}, Variant(false));
}

TkxMonthCalendar::~TkxMonthCalendar() {
    FCalColors.reset();
    FPopupYearOptions.reset();
    // The menu is also owned by the calendar, but deleting it takes it off the owner's list, so it
    // is not freed twice. The year menu is left to that ownership.
    delete FMonthPopupMenu;
    FMonthPopupMenu = nullptr;
}

Boolean TkxMonthCalendar::PatchEntry(Integer Index) const { return Patch.GetElement({Index}).AsBoolean(); }

void TkxMonthCalendar::SetPatchEntry(Integer Index, Boolean Value) { Patch.PutElement({Index}, Variant(Value)); }

// ---- window

void TkxMonthCalendar::CreateParams(TCreateParams& Params) {
    // These styles are read when the window is made, which is why SetOptions and SetBorder
    // recreate it instead of sending a message.
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"SysMonthCal32");
    // Three of the options below exist only in the newer common controls and are ignored when
    // those are missing.
    const Boolean vista = IsVistaComCtrlVersion();
    if (FOptions.Contains(mdoDayState)) Params.Style |= MCS_DAYSTATE;
    if (FOptions.Contains(mdoWeekNumbers)) Params.Style |= MCS_WEEKNUMBERS;
    if (FOptions.Contains(mdoNoToday) && UpdatedComCtlVersion()) Params.Style |= MCS_NOTODAY;
    if (FOptions.Contains(mdoNoTodayCircle)) Params.Style |= MCS_NOTODAYCIRCLE;
    if (FOptions.Contains(mdoMultiSelect)) Params.Style |= MCS_MULTISELECT;
    if (FOptions.Contains(mdoNoTrailingDates) && vista) Params.Style |= MCS_NOTRAILINGDATES;
    if (FOptions.Contains(mdoShortDaysOfWeek) && vista) Params.Style |= MCS_SHORTDAYSOFWEEK;
    if (FOptions.Contains(mdoNoSelChangeOnNav) && vista) Params.Style |= MCS_NOSELCHANGEONNAV;
    if (FBorder == bsSingle) Params.Style |= WS_BORDER;
    // Without the two redraw styles a resize does not repaint the whole window. Double clicks must
    // be asked for, or the window would never get the WM_LBUTTONDBLCLK that WndProc handles.
    Params.WindowClass.style = (Params.WindowClass.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
}

void TkxMonthCalendar::CreateWnd() {
    TWinControl::CreateWnd();
    // Bounds and the maximum selection length go first, because the window judges a selection
    // against them and refuses one that is too long.
    SetRange(FMinDate, FMaxDate);
    if (FOptions.Contains(mdoMultiSelect)) {
        SendMessage(GetHandle(), MCM_SETMAXSELCOUNT, WPARAM(FMaxSelectCount), 0);
        // A stored range is restored when both of its ends are set; otherwise the selection
        // becomes the single day in FDateTime.
        if (WholeDay(FStartDate) != 0 && WholeDay(FEndDate) != 0)
            SetSelRange(FStartDate, FEndDate);
        else
            SetDateTime(FDateTime);
    } else {
        SetDateTime(FDateTime);
    }
    FCalColors->SetAllColors();
    SetFirstDayOfWeek(FFirstDayOfWeek);
    AdjustHeight();
}

void TkxMonthCalendar::Loaded() {
    TWinControl::Loaded();
    // Makes the window again once the stored properties have been read, so that CreateParams and
    // CreateWnd see their final values.
    RecreateWnd();
}

void TkxMonthCalendar::SetOptions(TkxMonthOptions Value) {
    FOptions = Value;
    RecreateWnd();
}

void TkxMonthCalendar::SetBorder(TBorderStyle Value) {
    if (FBorder == Value) return;
    FBorder = Value;
    RecreateWnd();
}

// ---- size

Boolean TkxMonthCalendar::MinReqRect(TRect& R) {
    if (!HandleAllocated()) return false;
    R = TRect();
    return SendMessage(GetHandle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&R)) != 0;
}

// Only ever enlarges the control, so a pass that finds enough room changes nothing. That matters
// because SetHeight and SetWidth may recreate the window, and CreateWnd calls this method again.
void TkxMonthCalendar::AdjustHeight() {
    TRect r;
    if (!MinReqRect(r)) return;
    if (GetHeight() < r.Bottom) SetHeight(r.Bottom);
    if (GetWidth() < r.Right) SetWidth(r.Right);
}

void TkxMonthCalendar::SetHeight(Integer Value) {
    if (Value == GetHeight()) return;
    TRect r;
    // A height below the minimum is raised to it: with a minimum of 160, a request for 100 gives
    // 160. SetWidth does the same for the width.
    if (MinReqRect(r) && Value < r.Bottom) Value = r.Bottom;
    TWinControl::SetHeight(Value);
    if (!GetComponentState().Contains(csDesigning) && HandleAllocated()) RecreateWnd();
}

void TkxMonthCalendar::SetWidth(Integer Value) {
    if (Value == GetWidth()) return;
    TRect r;
    if (MinReqRect(r) && Value < r.Right) Value = r.Right;
    TWinControl::SetWidth(Value);
    if (!GetComponentState().Contains(csDesigning) && HandleAllocated()) RecreateWnd();
}

void TkxMonthCalendar::WMSize(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // In the designer a calendar dragged too small springs back to its minimum. With alClient the
    // parent dictates the size, so it is left alone.
    if (GetComponentState().Contains(csDesigning) && GetAlign() != alClient) AdjustHeight();
}

void TkxMonthCalendar::WMEraseBkgnd(TWMEraseBkgnd& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TkxMonthCalendar::CMColorChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, true);
}

void TkxMonthCalendar::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The minimum size depends on the font, so a larger font may need a larger control.
    AdjustHeight();
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, true);
}

void TkxMonthCalendar::CMShowingChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // When the calendar is shown or hidden, a title click made earlier is forgotten, so the next
    // click opens a menu instead of being taken for one that closes it.
    FAfterYearPopup = false;
    FAfterMonthPopup = false;
}

void TkxMonthCalendar::SetFirstDayOfWeek(TkxCalDayOfWeek Value) {
    // The locale's number is reduced modulo 7, so 7 is sent as 0. The field keeps
    // kxdowLocaleDefault itself, and each new window looks the locale up again.
    const Integer day = Value == kxdowLocaleDefault ? Integer(FormatSettings.FirstDayOfWeek) % 7 : Integer(Value);
    // A calendar without a window is told when the window is made.
    if (HandleAllocated()) SendMessage(GetHandle(), MCM_SETFIRSTDAYOFWEEK, 0, LPARAM(day));
    FFirstDayOfWeek = Value;
}

void TkxMonthCalendar::SetMaxSelectCount(Integer Value) {
    if (FMaxSelectCount == Value) return;
    FMaxSelectCount = Value;
    if (HandleAllocated()) SendMessage(GetHandle(), MCM_SETMAXSELCOUNT, WPARAM(Value), 0);
}

// ---- dates

Boolean TkxMonthCalendar::SetMonthCalDateTime(TDateTime Value) {
    // A multi-select window does not accept the single-day message, so the day is sent as a range
    // that starts and ends on it.
    if (FOptions.Contains(mdoMultiSelect)) return SetSelRange(Value, Value);
    // Without a window the value is kept for the window to come.
    if (!HandleAllocated()) return true;
    TSystemTime st = ToSystemTime(Value);
    return SendMessage(GetHandle(), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)) != 0;
}

Boolean TkxMonthCalendar::SetSelRange(TDate AStart, TDate AEnd) {
    // A calendar without multi-select has no range to set; false is returned and both ends stay as
    // they are.
    if (!FOptions.Contains(mdoMultiSelect)) return false;
    Boolean accepted = true;
    if (HandleAllocated()) {
        TSystemTime st[2] = {ToSystemTime(AStart), ToSystemTime(AEnd)};
        accepted = SendMessage(GetHandle(), MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(st)) != 0;
    }
    // The ends are stored in order whichever way round they come: the 12th to the 5th is kept as
    // the 5th to the 12th. KeyDown and the two range setters rely on this.
    if (WholeDay(AStart) <= WholeDay(AEnd)) {
        FStartDate = AStart;
        FEndDate = AEnd;
    } else {
        FStartDate = AEnd;
        FEndDate = AStart;
    }
    return accepted;
}

// Moves a day beyond a bound onto that bound without complaint, where SetDate raises an exception.
// With no minimum, a day before day 0 becomes 31 December 1899, which is day 1.
void TkxMonthCalendar::SetDateTime(TDateTime Value) {
    if (FMaxDate != 0 && FMaxDate < WholeDay(Value))
        Value = FMaxDate;
    else if (FMinDate != 0 && FMinDate > WholeDay(Value))
        Value = FMinDate;
    else if (FMinDate == 0 && WholeDay(Value) < 0)
        Value = EncodeDate(1899, 12, 31);
    if (FOptions.Contains(mdoMultiSelect)) {
        FStartDate = Value;
        FEndDate = Value;
    }
    // The date is kept only if the window accepted it, so the two do not drift apart. Without a
    // window the answer is true and CreateWnd sends the date later.
    if (SetMonthCalDateTime(Value)) FDateTime = Value;
}

void TkxMonthCalendar::SetDate(TDate Value) {
    if (WholeDay(Value) == WholeDay(FDateTime)) return;
    // Replaces the day and keeps the time: 45000.25 set to day 45010 becomes 45010.25. If day and
    // time are both 0, there is no date to set and the control is just repainted.
    const TDateTime value = WholeDay(Value) + Frac(FDateTime);
    if (value == 0) {
        Invalidate();
        return;
    }
    try {
        if (FMaxDate != 0 && WholeDay(value) > FMaxDate) RaiseMax(FMaxDate);
        if (FMinDate != 0 && FMinDate > WholeDay(value)) RaiseMin(FMinDate);
        SetDateTime(value);
    } catch (...) {
        // Sends the date still held once more, so the window goes back to it before the caller
        // sees the exception.
        SetDateTime(FDateTime);
        throw;
    }
}

void TkxMonthCalendar::SetTime(TTime Value) {
    if (Frac(Value) == Frac(FDateTime)) return;
    // The counterpart of SetDate: the day stays and the time is replaced. Since the day does not
    // change, no bound is raised here.
    const TDateTime value = WholeDay(FDateTime) + Frac(Value);
    if (value == 0) {
        Invalidate();
        return;
    }
    SetDateTime(value);
}

// A refused day leaves both ends as they were: the caller learns of the
// bound from the exception, and the range never holds a day it did not ask
// for.
void TkxMonthCalendar::SetStartDate(TDate Value) {
    const TDateTime d = WholeDay(Value);
    if (!CheckRangeEnd(d)) return;
    FStartDate = d;
    // The window is told once there is a second end on a different day. SetSelRange puts the two
    // in order: with an end on the 10th, a start set to the 15th gives the 10th to the 15th.
    if (FEndDate != 0 && FEndDate != d) SetSelRange(d, FEndDate);
}

void TkxMonthCalendar::SetEndDate(TDate Value) {
    const TDateTime d = WholeDay(Value);
    if (!CheckRangeEnd(d)) return;
    FEndDate = d;
    if (FStartDate != 0 && FStartDate != d) SetSelRange(FStartDate, d);
}

// Returns false for 0, raises past a bound and returns true otherwise. The setters call it before
// storing, so a refused day changes nothing.
Boolean TkxMonthCalendar::CheckRangeEnd(TDateTime Day) {
    if (Day == 0) {
        Invalidate();
        return false;
    }
    if (FMaxDate != 0 && Day > FMaxDate) RaiseMax(FMaxDate);
    if (FMinDate != 0 && Day < FMinDate) RaiseMin(FMinDate);
    return true;
}

void TkxMonthCalendar::SetMaxDate(TDate Value) {
    const TDateTime d = WholeDay(Value);
    // 0 stands for no upper bound, so it is let through although it is smaller than the minimum.
    if (d != 0 && FMinDate != 0 && d < FMinDate) RaiseMin(FMinDate);
    if (d == FMaxDate) return;
    SetRange(FMinDate, d);
    FMaxDate = d;
}

void TkxMonthCalendar::SetMinDate(TDate Value) {
    const TDateTime d = WholeDay(Value);
    if (FMaxDate != 0 && FMaxDate < d) RaiseMax(FMaxDate);
    if (d == FMinDate) return;
    SetRange(d, FMaxDate);
    FMinDate = d;
}

void TkxMonthCalendar::SetRange(TDate AMin, TDate AMax) {
    // The flags tell the window which of the two entries to read: the first is the minimum, the
    // second the maximum. An entry whose bound is 0 stays unflagged.
    WPARAM flags = 0;
    TSystemTime st[2];
    if (AMin != 0) {
        flags |= GDTR_MIN;
        st[0] = ToSystemTime(AMin);
    }
    if (AMax != 0) {
        flags |= GDTR_MAX;
        st[1] = ToSystemTime(AMax);
    }
    if (flags != 0 && HandleAllocated()) SendMessage(GetHandle(), MCM_SETRANGE, flags, reinterpret_cast<LPARAM>(st));
}

// ---- notifications

void TkxMonthCalendar::CNNotify(TWMNotify& Message) {
    TNMHdr* hdr = Message.NMHdr();
    if (!hdr) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    if (hdr->code == MCN_SELCHANGE) {
        const auto* sel = reinterpret_cast<const NMSELCHANGE*>(hdr);
        // Kept to tell afterwards whether the selection has really moved to other days.
        const TDateTime oldStart = FStartDate, oldEnd = FEndDate;
        const TDateTime start = DayOf(sel->stSelStart);
        if (start < WholeDay(FMinDate))
            SetStartDate(FMinDate);
        else
            FStartDate = start;
        if (FMaxDate != 0 && FStartDate > FMaxDate) FStartDate = FMaxDate;
        if (FOptions.Contains(mdoMultiSelect)) {
            const TDateTime end = DayOf(sel->stSelEnd);
            if (end < WholeDay(FMinDate))
                SetEndDate(FMinDate);
            else
                FEndDate = end;
            // Dragging a range can notify many times, so the change is just noted here. MouseUp
            // calls Change once when the button is released.
            if (WholeDay(FStartDate) != WholeDay(oldStart) || WholeDay(FEndDate) != WholeDay(oldEnd))
                FSelChanged = true;
        } else {
            FEndDate = FStartDate;
        }
        // A one-day selection becomes the calendar's date; a wider range lives in FStartDate and
        // FEndDate and leaves FDateTime alone. A notification for the day already held raises no
        // Change.
        if (WholeDay(FStartDate) == WholeDay(FEndDate) && WholeDay(FStartDate) != WholeDay(FDateTime)) {
            if (IsVistaComCtrlVersion())
                FDateTime = WholeDay(FStartDate);
            else
                SetDate(FStartDate);
            Change();
        }
        Message.Result = 0;
        return;
    }
    if (hdr->code == MCN_GETDAYSTATE) {
        Message.Result = 0;
        if (GetComponentState().Contains(csLoading)) return;
        auto* ds = reinterpret_cast<NMDAYSTATE*>(hdr);
        for (Integer i = 0; i < ds->cDayState; ++i) {
            // More months than the shared array holds get no bold days.
            if (i == Integer(DayStateArray.size())) return;
            // The month number runs on past 12 and is folded back. Starting in November 2023, the
            // fourth month has m = 14, so the month is 14 % 12 = 2 and the year is 13 / 12 + 2023
            // = 2024. For December, 12 % 12 gives 0, which is put back to 12, and 11 / 12 adds no
            // year.
            const Integer m = ds->stStart.wMonth + i;
            Integer month = m % 12;
            if (month == 0) month = 12;
            const Integer year = (m - 1) / 12 + ds->stStart.wYear;
            // The array is shared, so the entry may still hold another calendar's days and has to
            // be cleared first.
            DayStateArray[std::size_t(i)] = 0;
            // EncodeDate takes no year above 9999; such a month keeps its empty mask.
            if (year >= 10000) continue;
            for (Integer day = 1; day <= DaysThisMonth(month, year); ++day) {
                Boolean accept = false;
                // The handler is asked about one day at a time and sets accept for a bold one.
                // Without a handler no day is bold.
                if (OnCalcBoldDay)
                    OnCalcBoldDay(this, EncodeDate(Word(year), Word(month), Word(day)), month, day, year, accept);
                if (accept) DayStateArray[std::size_t(i)] = BoldDay(DayStateArray[std::size_t(i)], day);
            }
        }
        // The window reads the array after this method has returned, so it must not be a local.
        ds->prgDayState = DayStateArray.data();
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- mouse

KX_MCHITTESTINFO TkxMonthCalendar::HitTest(Integer X, Integer Y) {
    KX_MCHITTESTINFO info;
    info.cbSize = sizeof(KX_MCHITTESTINFO);
    info.pt = TPoint{X, Y};
    if (HandleAllocated()) kxMonthCal_HitTest(GetHandle(), info);
    return info;
}

// Also true when the point names no valid date, so titles and buttons are not mistaken for
// forbidden days. A day number past the month's end is cut down first: 31 in a 30-day month is
// judged as the 30th. With no minimum the lower limit is day 0.
Boolean TkxMonthCalendar::HitInRange(const KX_MCHITTESTINFO& Info) {
    if (Info.st.wYear > 9999 || Info.st.wDay == 0 || Info.st.wDay > 31 || Info.st.wMonth < 1 ||
        Info.st.wMonth > 12)
        return true;
    const Integer day = std::min<Integer>(Info.st.wDay, DaysThisMonth(Info.st.wMonth, Info.st.wYear));
    TDateTime date = 0;
    if (!TryEncodeDate(Info.st.wYear, Info.st.wMonth, Word(day), date)) return true;
    return (FMaxDate == 0 || date <= WholeDay(FMaxDate)) && date >= WholeDay(FMinDate);
}

void TkxMonthCalendar::WndProc(TMessage& Message) {
    // In the designer, or while hidden, the mouse gets no special treatment.
    if (GetComponentState().Contains(csDesigning) || !GetVisible()) {
        TWinControl::WndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        const KX_MCHITTESTINFO hit = HitTest(p.X, p.Y);
        if (HitInRange(hit)) break;
        // The window never sees the mouse on a day outside the bounds.
        if (Message.Msg == WM_LBUTTONUP) MouseUp(mbLeft, KeysToShiftState(Word(Message.WParam)), p.X, p.Y);
        Message.Result = 1;
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Recorded before MouseDown runs, because MouseDown uses both flags to tell a click that
        // dismisses an open menu from one that opens it.
        FYearPopupShowing = FYearPopupMenu && FYearPopupMenu->isPoppedUp();
        FMonthPopupShowing = FMonthPopupMenu && FMonthPopupMenu->isPoppedUp();
        const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        const KX_MCHITTESTINFO hit = HitTest(p.X, p.Y);
        // Title clicks are the menus', never the window's own view change.
        if (hit.uHit == MCHT_TITLEMONTH || hit.uHit == MCHT_TITLEYEAR || !HitInRange(hit)) {
            // Called directly because the inherited handling, which would normally call it, is
            // skipped. MouseDown then opens the menu or moves to the nearest bound.
            MouseDown(mbLeft, KeysToShiftState(Word(Message.WParam)), p.X, p.Y);
            Message.Result = 0;
            return;
        }
        break;
    }
    default: break;
    }
    TWinControl::WndProc(Message);
}

// Returns the first and last day of the months that are fully on show. The menus and the arrow
// buttons work out their target month from these.
void TkxMonthCalendar::VisibleRange(TSystemTime& First, TSystemTime& Last) {
    TSystemTime st[2];
    if (HandleAllocated()) SendMessage(GetHandle(), MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(st));
    First = st[0];
    Last = st[1];
}

// Fires OnMouseDown first, then acts on the part that was hit: a day, an arrow button, the year,
// the month name or anything else. Each branch resets the menu flags that no longer apply.
// Handlers and menus can free the calendar, so the guard is asked after them.
void TkxMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (!GetVisible()) return;
    if (Button == mbRight) {
        TWinControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    TControlGuard alive(this);
    // A calendar that belongs to the date picker does not take the focus, since the picker paints
    // and behaves according to having it.
    if (!kxIsClass(GetOwner(), u"TkxDBCustomDateTimePicker") && CanFocus()) SetFocus();
    if (!alive) return;
    const KX_MCHITTESTINFO hit = HitTest(X, Y);
    const Integer hitDay = hit.st.wDay >= 1 && hit.st.wDay <= 32 ? hit.st.wDay : 0;
    if (OnMouseDown) {
        try {
            OnMouseDown(this, Button, Shift, X, Y, hit.st.wMonth, hitDay, hit.st.wYear);
        } catch (...) {
            // The handler's failure is its own; the calendar stays usable.
            if (!alive) return;
            FAfterYearPopup = false;
            FAfterMonthPopup = false;
            return;
        }
        if (!alive) return;
    }
    // A day within bounds needs nothing more here, as the window selects it. For a day outside,
    // the nearer bound is chosen: with a maximum on the 20th, a click on the 25th selects the
    // 20th.
    if (hit.st.wDay >= 1 && hit.st.wDay <= 31) {
        FAfterYearPopup = false;
        FAfterMonthPopup = false;
        if (!HitInRange(hit)) {
            const Integer day = std::min<Integer>(hit.st.wDay, DaysThisMonth(hit.st.wMonth, hit.st.wYear));
            const TDateTime date = EncodeDate(hit.st.wYear, hit.st.wMonth, Word(day));
            if (FMaxDate != 0 && date > WholeDay(FMaxDate))
                SetDate(FMaxDate);
            else
                SetDate(FMinDate);
        }
        return;
    }
    // The arrows carry the day number over to the first visible month for previous or the last one
    // for next, cut to that month's length: the 31st becomes the 29th in February 2024. FDateTime
    // is assigned directly, so nothing is sent to the window. Running into a bound stops at it
    // with a beep.
    if (hit.uHit == MCHT_TITLEBTNPREV || hit.uHit == MCHT_TITLEBTNNEXT) {
        FAfterYearPopup = false;
        FAfterMonthPopup = false;
        TSystemTime first, last;
        VisibleRange(first, last);
        Word y, m, d;
        DecodeDate(FDateTime, y, m, d);
        if (hit.uHit == MCHT_TITLEBTNPREV) {
            const TDateTime candidate =
                EncodeDate(first.wYear, first.wMonth, Word(std::min<Integer>(d, DaysThisMonth(first.wMonth, first.wYear))));
            if (FMinDate > candidate) {
                FDateTime = WholeDay(FMinDate);
                MessageBeep(MB_OK);
            } else {
                FDateTime = candidate;
            }
        } else {
            const TDateTime candidate =
                EncodeDate(last.wYear, last.wMonth, Word(std::min<Integer>(d, DaysThisMonth(last.wMonth, last.wYear))));
            if (FMaxDate != 0 && candidate > FMaxDate) {
                FDateTime = WholeDay(FMaxDate);
                MessageBeep(MB_OK);
            } else {
                FDateTime = candidate;
            }
        }
        Change();
        return;
    }
    if (hit.uHit == MCHT_TITLEYEAR) {
        FAfterMonthPopup = false;
        // A second click on the same title dismisses its menu and does not open it again. The
        // month is compared because several months, each with its own title, can be on show.
        if ((FYearPopupShowing || FAfterYearPopup) && hit.st.wMonth == FPrevPopupMonth) {
            FAfterYearPopup = false;
            return;
        }
        // Set before the menu opens, because kxMonthPopupMenuClick measures its shift from this
        // month.
        FPrevPopupMonth = hit.st.wMonth;
        ShowYearMenu(X, Y, hit);
        // The menu runs its own message loop, in which the calendar may be freed.
        if (alive) FAfterYearPopup = true;
        return;
    }
    if (hit.uHit == MCHT_TITLEMONTH) {
        FAfterYearPopup = false;
        if ((FMonthPopupShowing || FAfterMonthPopup) && FPrevPopupMonth == hit.st.wMonth) {
            FAfterYearPopup = false;
            FAfterMonthPopup = false;
            return;
        }
        FPrevPopupMonth = hit.st.wMonth;
        ShowMonthMenu(X, Y, hit);
        if (alive) FAfterMonthPopup = true;
        return;
    }
    FAfterYearPopup = false;
    FAfterMonthPopup = false;
}

void TkxMonthCalendar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    const KX_MCHITTESTINFO hit = HitTest(X, Y);
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y, hit.st.wMonth, hit.st.wDay, hit.st.wYear);
}

void TkxMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    const KX_MCHITTESTINFO hit = HitTest(X, Y);
    const Integer hitDay = hit.st.wDay >= 1 && hit.st.wDay <= 32 ? hit.st.wDay : 0;
    TControlGuard alive(this);
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y, hit.st.wMonth, hitDay, hit.st.wYear);
    if (!alive) return;
    if (FOptions.Contains(mdoMultiSelect)) {
        if (FSelChanged) Change();
        FSelChanged = false;
    }
}

// ---- menus

TPoint TkxMonthCalendar::TitleMenuPoint(Integer X, Integer Y, UINT Part) {
    // The title part's bottom edge under the click, then its left (year) or
    // right (month name) edge along that line. A window never has a part
    // taller or wider than itself, which bounds the walks.
    const Integer limit = std::max(GetWidth(), GetHeight()) + 1;
    Integer yb = Y;
    for (Integer step = 0; step < limit && HitTest(X, yb).uHit == Part; ++step) ++yb;
    Integer x = X;
    if (Part == MCHT_TITLEYEAR) {
        for (Integer step = 0; step < limit && HitTest(x, yb - 1).uHit == Part; ++step) --x;
        return TPoint{x + 1, yb + 1};
    }
    for (Integer step = 0; step < limit && HitTest(x, yb - 1).uHit == Part; ++step) ++x;
    return TPoint{x - 1, yb + 1};
}

void TkxMonthCalendar::ShowYearMenu(Integer X, Integer Y, const KX_MCHITTESTINFO& Hit) {
    TPoint p = TitleMenuPoint(X, Y, MCHT_TITLEYEAR);
    // Kept for the click handler, which needs to know the year of the title that the menu was
    // opened from.
    FPopupSystemTime = Hit.st;
    if (!FYearPopupMenu) {
        FYearPopupMenu = new TCalendarPopupMenu(this);
        // The caption is read back as a number when an item is clicked, so no hotkey mark may be
        // added to it.
        FYearPopupMenu->SetAutoHotkeys(maManual);
    }
    TMenuItem* items = FYearPopupMenu->GetItems();
    // The list is built afresh each time, because the options, bounds and current date may have
    // changed since the last opening.
    items->Clear();
    const TkxPopupYearOptions* options = FPopupYearOptions.get();
    const Integer perColumn = options->GetYearsPerColumn();
    const Boolean editYear = options->GetShowEditYear();
    const auto onClick = [this](TObject* Sender) { kxPopupMenuClick(Sender); };
    // The item for typing a year has to stay first, as kxPopupMenuClick recognises it by its index
    // of 0.
    if (editYear) {
        auto* edit = new TMenuItem(FYearPopupMenu);
        edit->SetCaption(kxInternational->GetMonthCalendar()->GetPopupYearLabel());
        edit->OnClick = onClick;
        items->Add(edit);
        auto* line = new TMenuItem(FYearPopupMenu);
        line->SetCaption(u"-");
        items->Add(line);
    }
    Word vy, vm, vd;
    DecodeDate(FDateTime, vy, vm, vd);
    const Integer start = options->GetStartYear();
    // A count of 0 skips the loop, which also keeps a perColumn of 0 from being used as a divisor.
    const Integer count = perColumn * options->GetNumberColumns();
    for (Integer year = start; count > 0 && year <= start + count - 1; ++year) {
        auto* item = new TMenuItem(FYearPopupMenu);
        item->SetCaption(IntToStr(year));
        item->OnClick = onClick;
        item->SetChecked(year == Hit.st.wYear);
        if (year >= 1 && year <= 9999) {
            // A year is offered if the current month and day fall within bounds in it. With a
            // minimum of 15 June 2010 and 1 March as the current day, 2010 is disabled and 2011 is
            // enabled.
            const TDateTime date =
                EncodeDate(Word(year), vm, Word(std::min<Integer>(vd, DaysThisMonth(vm, year))));
            if ((FMaxDate != 0 && date > WholeDay(FMaxDate)) || date < WholeDay(FMinDate)) item->SetEnabled(false);
        } else {
            item->SetEnabled(false);
        }
        // Starts a new column after each perColumn years: from 2000 with 10 per column, 2010 heads
        // the second. The next line puts the typing item into a column of its own before the first
        // year.
        if ((year - start) % perColumn == 0 && year != start) item->SetBreak(mbBarBreak);
        if (year == start && editYear && perColumn != 1) item->SetBreak(mbBarBreak);
        items->Add(item);
    }
    if (editYear && perColumn != 1) {
        Integer labelWidth = 0;
        // Measured in the parent form's font, as the form's canvas would.
        if (TCustomForm* form = GetParentForm(this)) {
            TBitmap measure;
            measure.GetCanvas()->GetFont()->Assign(form->GetFont());
            labelWidth = measure.GetCanvas()->TextWidth(kxInternational->GetMonthCalendar()->GetPopupYearLabel());
        }
        // Moves the menu left to make up for the extra first column, so that the years stay near
        // the title. The fixed part grows with the screen's resolution: 45 at 96 pixels per inch,
        // 67 at 144.
        p.X -= labelWidth + 45 * Screen->GetPixelsPerInch() / 96;
    }
    p = ClientToScreen(p);
    FAfterYearPopup = false;
    FYearPopupMenu->Popup(p.X, p.Y);
}

// Reuses the twelve items made in the constructor and just updates their check marks and enabled
// states for the year of the clicked title.
void TkxMonthCalendar::ShowMonthMenu(Integer X, Integer Y, const KX_MCHITTESTINFO& Hit) {
    TPoint p = TitleMenuPoint(X, Y, MCHT_TITLEMONTH);
    FPopupSystemTime = Hit.st;
    Word vy, vm, vd;
    DecodeDate(FDateTime, vy, vm, vd);
    const Integer titleYear = Hit.st.wYear;
    TMenuItem* items = FMonthPopupMenu->GetItems();
    for (Integer month = 1; month <= 12 && month <= items->GetCount(); ++month) {
        TMenuItem* item = items->GetItems(month - 1);
        item->SetChecked(month == Hit.st.wMonth);
        // EncodeDate may be called only for years 1 to 9999, so other years disable the month
        // without trying.
        Boolean enabled = titleYear >= 1 && titleYear <= 9999;
        if (enabled) {
            const TDateTime date = EncodeDate(Word(titleYear), Word(month),
                                              Word(std::min<Integer>(vd, DaysThisMonth(month, titleYear))));
            // The test uses the current day number in each month: with a maximum of 10 May 2024
            // and the 20th as the current day, May is already disabled.
            enabled = !((FMaxDate != 0 && date > WholeDay(FMaxDate)) || date < WholeDay(FMinDate));
        }
        item->SetEnabled(enabled);
    }
    p = ClientToScreen(p);
    FAfterMonthPopup = false;
    FMonthPopupMenu->Popup(p.X, p.Y);
}

Boolean TkxMonthCalendar::IsPopupYearMonthShowing() const {
    return (FYearPopupMenu && FYearPopupMenu->isPoppedUp()) || (FMonthPopupMenu && FMonthPopupMenu->isPoppedUp());
}

void TkxMonthCalendar::kxPopupMenuClick(TObject* Sender) {
    FAfterYearPopup = false;
    FAfterMonthPopup = false;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    TSystemTime first, last;
    VisibleRange(first, last);
    Word y, m, d, ymax, mmax, dmax, ymin, mmin, dmin;
    DecodeDate(FDateTime, y, m, d);
    DecodeDate(FMaxDate, ymax, mmax, dmax);
    DecodeDate(FMinDate, ymin, mmin, dmin);
    const Integer M = m, D = d;
    Integer b = 0, h = 0;
    // b and h are the first and last years in which the current month and day lie within bounds; 0
    // means no bound. With a minimum of 15 June 2010 and 1 March as the current day, b is 2011.
    // With a maximum of 15 June 2020 and 1 September, h is 2019.
    if (WholeDay(FMinDate) != 0) b = ymin + (LessThanDate(ymin, M, D, ymin, mmin, dmin) ? 1 : 0);
    if (WholeDay(FMaxDate) != 0) h = ymax - (LessThanDate(ymax, mmax, dmax, ymax, M, D) ? 1 : 0);
    const Integer titleYear = FPopupSystemTime.wYear;

    Integer newYear = 0;
    const Boolean isEditItem = FYearPopupMenu && FPopupYearOptions->GetShowEditYear() &&
                               FYearPopupMenu->GetItems()->IndexOf(item) == 0;
    if (!isEditItem) {
        // An ordinary item carries its year as its caption. The separator line is no number and
        // ends the method here.
        if (!IsYearNumber(item->GetCaption(), newYear)) return;
    } else {
        // The default moves to the nearer allowed year when the text passes
        // a bound; it stays as it is when it is no number.
        const auto defaultFor = [&](const String& Text) {
            Integer n = 0;
            if (!IsYearNumber(Text, n)) return Text;
            if (FMaxDate != 0 && LessThanDate(ymax, mmax, dmax, n, M, D)) return h != 0 ? IntToStr(h) : Text;
            if (LessThanDate(n, M, D, ymin, mmin, dmin)) return b != 0 ? IntToStr(b) : Text;
            return Text;
        };
        // Tests the whole date, not just the year, so a bound's own year is refused when the
        // current month and day lie beyond the bound.
        const auto accepted = [&](const String& Text, Integer& Year) {
            if (!IsYearNumber(Text, Year) || Year == -1) return false;
            if (FMaxDate != 0 && LessThanDate(ymax, mmax, dmax, Year, M, D)) return false;
            return !LessThanDate(Year, M, D, ymin, mmin, dmin);
        };
        const String prompt = kxInternational->GetMonthCalendar()->GetEnterYearPrompt();
        String caption = prompt;
        String firstPrompt = u" ", laterPrompt = u" ";
        // The caption shows the years that can be entered, such as (2011-2019), or one limit with
        // >= or <= when there is just one bound.
        if (b != 0 && h != 0) {
            caption = prompt + u" (" + IntToStr(b) + u"-" + IntToStr(h) + u")";
            firstPrompt = String();
            laterPrompt = u"Enter New Year:";
        } else if (b != 0) {
            caption = prompt + u" (>=" + IntToStr(b) + u")";
            firstPrompt = laterPrompt = u"Enter New Year:";
        } else if (h != 0) {
            caption = prompt + u" (<=" + IntToStr(h) + u")";
            firstPrompt = laterPrompt = u"Enter New Year:";
        }
        // The first suggestion is the year of the clicked title, already moved inside the bounds
        // where needed.
        String answer = defaultFor(IntToStr(titleYear));
        Boolean firstTime = true;
        for (;;) {
            // Cancel leaves the calendar as it is: the default is not taken
            // for an answer, so a default the bounds refuse cannot hold the
            // box open for ever.
            if (!InputQuery(caption, firstTime ? firstPrompt : laterPrompt, answer)) return;
            firstTime = false;
            if (accepted(answer, newYear)) break;
            answer = defaultFor(answer);
        }
    }
    // Moves the view before the date is set. With March to May 2024 on show, choosing 2025 sends 1
    // May 2025 and choosing 2023 sends 1 March 2023, so the months on show shift together. The
    // same year ends the method without a Change.
    if (newYear > titleYear)
        SetMonthCalDateTime(EncodeDate(Word(newYear), last.wMonth, 1));
    else if (newYear < titleYear)
        SetMonthCalDateTime(EncodeDate(Word(newYear), first.wMonth, 1));
    else
        return;
    // The day is cut to the new month's length, so 29 February 2024 becomes 28 February in 2023.
    SetDate(EncodeDate(Word(newYear), Word(M), Word(std::min<Integer>(D, DaysThisMonth(M, newYear)))));
    // Entry 1 reads true while this Change runs and goes back to false even if the handler throws,
    // so code called from OnChange can ask PatchEntry about it.
    SetPatchEntry(1, true);
    try {
        Change();
    } catch (...) {
        SetPatchEntry(1, false);
        throw;
    }
    SetPatchEntry(1, false);
}

void TkxMonthCalendar::kxMonthPopupMenuClick(TObject* Sender) {
    FAfterYearPopup = false;
    FAfterMonthPopup = false;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    Word y, m, d;
    DecodeDate(FDateTime, y, m, d);
    TSystemTime first, last;
    VisibleRange(first, last);
    Integer chosen = 0;
    // The item is matched by its caption, so the month names must still be those the constructor
    // used. Without a match chosen stays 0 and nothing happens.
    for (Integer month = 1; month <= 12; ++month)
        if (kxLongMonthNames(month) == item->GetCaption()) chosen = month;
    const Integer P = FPrevPopupMonth;
    const Integer titleYear = FPopupSystemTime.wYear;
    if (chosen == 0 || chosen == P) return;
    Integer target = 0, year = 0;
    // Shifts the view so that the chosen month takes the clicked month's place. With March to May
    // on show and April clicked, July is 3 ahead, so the last month goes from May to August and
    // July lands in the middle. February is 2 back, so the first month goes from March to January.
    // Crossing the year's end moves the year along.
    if (chosen > P) {
        target = last.wMonth + (chosen - P);
        year = last.wYear;
        if (target > 12) {
            target -= 12;
            ++year;
        }
    } else {
        target = first.wMonth - (P - chosen);
        year = titleYear;
        if (target < 1) {
            target += 12;
            --year;
        }
    }
    SetMonthCalDateTime(EncodeDate(Word(year), Word(target), 1));
    // The view has been placed by the line above; this selects the day itself in the title's year.
    SetDate(EncodeDate(Word(titleYear), Word(chosen), Word(std::min<Integer>(d, DaysThisMonth(chosen, titleYear)))));
    Change();
}

// ---- keys

void TkxMonthCalendar::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited call comes first, so a key handler can set Key to 0 and the test below then
    // ignores it.
    TWinControl::KeyDown(Key, Shift);
    if (Key != VK_PRIOR && Key != VK_NEXT && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)
        return;
    const Boolean multi = FOptions.Contains(mdoMultiSelect);
    const Boolean pageKey = Key == VK_PRIOR || Key == VK_NEXT;
    TDateTime current = WholeDay(FDateTime);
    if (HandleAllocated()) {
        if (multi) {
            TSystemTime st[2];
            SendMessage(GetHandle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(st));
            const TDateTime s = DayOf(st[0]), e = DayOf(st[1]);
            // A page key needs a single starting day. With several days selected it is swallowed
            // and nothing moves.
            if (s == e) {
                current = s;
            } else if (pageKey) {
                Key = 0;
                return;
            }
        } else {
            TSystemTime st;
            if (SendMessage(GetHandle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) current = DayOf(st);
        }
    }
    const TDateTime value = FDateTime;
    if (pageKey) {
        Word y, m, d;
        DecodeDate(current, y, m, d);
        // Page keys keep the day number and change the month, wrapping at the year's ends: 31
        // January 2024 goes to 29 February, and December goes on to January of the next year. A
        // result past a bound becomes the bound.
        Integer year = y, month = m + (Key == VK_PRIOR ? -1 : 1);
        if (month < 1) {
            month = 12;
            --year;
        } else if (month > 12) {
            month = 1;
            ++year;
        }
        TDateTime result =
            EncodeDate(Word(year), Word(month), Word(std::min<Integer>(d, DaysThisMonth(month, year))));
        if (Key == VK_PRIOR) {
            if (FMinDate >= result) result = FMinDate;
        } else if (FMaxDate != 0 && FMaxDate <= result) {
            result = FMaxDate;
        }
        SetDate(result);
    } else if (multi && Shift.Contains(ssShift) && HandleAllocated()) {
        TSystemTime st[2];
        SendMessage(GetHandle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(st));
        const TDateTime S = DayOf(st[0]), E = DayOf(st[1]);
        // FDateTime is the fixed end and the other end moves by n days. With the 10th fixed and 10
        // to 12 selected, Right calls SetSelRange(13, 10), stored as 10 to 13. With the 10th
        // alone, Left gives 9 to 10.
        const Integer n = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : Key == VK_UP ? -7 : 7;
        if (WholeDay(value) < E)
            SetSelRange(E + n, value);
        else
            SetSelRange(value, S + n);
    } else {
        // Bounds compare whole days: a value with a time of day at a bound
        // does not move past it.
        const TDateTime day = WholeDay(value);
        switch (Key) {
        case VK_LEFT:
            if (day != WholeDay(FMinDate)) SetDate(value - 1);
            break;
        case VK_RIGHT:
            if (day != WholeDay(FMaxDate)) SetDate(value + 1);
            break;
        case VK_UP:
            // Up and Down move a full week or not at all: with a minimum on the 10th, Up from the
            // 15th would reach the 8th, so the date stays.
            if (!(FMinDate > day - 7)) SetDate(value - 7);
            break;
        default:
            if (!(FMaxDate != 0 && FMaxDate < day + 7)) SetDate(value + 7);
            break;
        }
    }
    // Reached by each key handled above, also when a bound kept the date in place. Clearing Key
    // then stops the window from acting on the same key again.
    Change();
    Key = 0;
}

void TkxMonthCalendar::CNKeyDown(TWMKeyDown& Message) {
    if (!GetComponentState().Contains(csDesigning)) {
        const Word key = Message.CharCode();
        const Boolean ctrl = GetKeyState(VK_CONTROL) < 0;
        const Boolean arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
        // A result of 0 says that this key is not wanted for navigation or shortcuts, so it goes
        // on to KeyDown instead of moving the focus between the form's controls. With Ctrl held,
        // arrows are claimed just inside a grid.
        if (((key == VK_PRIOR || key == VK_NEXT || arrow) && !ctrl) || (arrow && ctrl && IsInGrid(this))) {
            Message.Result = 0;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// Moves the keyboard focus to the calendar; it does not report who has it. A hidden or disabled
// calendar is left alone.
void TkxMonthCalendar::GetFocus() {
    if (GetVisible() && CanFocus()) SetFocus();
}

// The date setters do not call this themselves. The mouse, key, menu and notification code does,
// after FDateTime has been updated.
void TkxMonthCalendar::Change() {
    if (OnChange) OnChange(this);
}

// ---- style hook

TkxMonthCalendarStyleHook::TkxMonthCalendarStyleHook(TComponent* AControl) : TStyleHook(AControl) {
    SetOverrideEraseBkgnd(true);
    UpdateColors();
}

// Uses the same tables as TkxDateTimeColors, so the hook and the calendar agree on the enabled and
// disabled colours. A missing control counts as disabled.
void TkxMonthCalendarStyleHook::UpdateColors() {
    auto* control = dynamic_cast<TControl*>(GetControl());
    const Boolean enabled = control && control->GetEnabled();
    TCustomStyleServices* style = StyleServices();
    BrushColor = style->GetStyleColor(ColorStates[enabled]);
    FontColor = style->GetStyleFontColor(FontColorStates[enabled]);
}

void TkxMonthCalendarStyleHook::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        TStyleHook::WndProc(Message);
        // CreateParams removes the redraw-on-resize styles, so a styled calendar has to be
        // invalidated as a whole when its size changes.
        Invalidate();
        SetHandled(true);
        return;
    }
    TStyleHook::WndProc(Message);
}

// ---- published

VELMORA_PUBLISHED(TkxDateTimeColors) {
    using Self = TkxDateTimeColors;
    r.Property(u"BackColor", &Self::GetBackColor, &Self::SetBackColor).Type(TypeInfoColor()).Public();
    r.Property(u"TextColor", &Self::GetTextColor, &Self::SetTextColor).Type(TypeInfoColor()).Default(clWindowText);
    r.Property(u"TitleBackColor", &Self::GetTitleBackColor, &Self::SetTitleBackColor)
        .Type(TypeInfoColor())
        .Default(clActiveCaption);
    r.Property(u"TitleTextColor", &Self::GetTitleTextColor, &Self::SetTitleTextColor)
        .Type(TypeInfoColor())
        .Default(clWhite);
    r.Property(u"MonthBackColor", &Self::GetMonthBackColor, &Self::SetMonthBackColor)
        .Type(TypeInfoColor())
        .Default(clWhite);
    r.Property(u"TrailingTextColor", &Self::GetTrailingTextColor, &Self::SetTrailingTextColor)
        .Type(TypeInfoColor())
        .Default(clInactiveCaptionText);
}

VELMORA_PUBLISHED(TkxPopupYearOptions) {
    using Self = TkxPopupYearOptions;
    r.Property(u"YearsPerColumn", &Self::GetYearsPerColumn, &Self::SetYearsPerColumn).Default(10);
    r.Property(u"NumberColumns", &Self::GetNumberColumns, &Self::SetNumberColumns).Default(2);
    // Reads the stored year and not the resolved one, so the year from the shared settings is not
    // saved as the control's own choice.
    r.Property(u"StartYear", &Self::GetStoredStartYear, &Self::SetStartYear).Default(2000);
    r.Property(u"ShowEditYear", &Self::GetShowEditYear, &Self::SetShowEditYear).Default(false);
}

VELMORA_PUBLISHED(TkxMonthCalendar) {
    using Self = TkxMonthCalendar;
    r.Property(u"BorderStyle", &Self::GetBorderStyle, &Self::SetBorder).Default(bsNone);
    r.Property(u"CalColors", &Self::GetCalColors, &Self::SetCalColors);
    r.Property(u"Date", &Self::GetDate, &Self::SetDate).Type(TypeInfoDate());
    r.Property(u"Time", &Self::GetTime, &Self::SetTime).Type(TypeInfoTime());
    // Default values are left out when a form is saved, so they have to match what the constructor
    // sets, as here clWindow, and below false for ParentColor and true for TabStop.
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clWindow);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxMonthOptions{mdoDayState});
    r.Property(u"PopupYearOptions", &Self::GetPopupYearOptions, &Self::SetPopupYearOptions);
    r.Property(u"FirstDayOfWeek", &Self::GetFirstDayOfWeek, &Self::SetFirstDayOfWeek).Default(kxdowLocaleDefault);
    r.Property(u"Height", &Self::GetHeight, &Self::SetHeight);
    r.Property(u"MaxSelectCount", &Self::GetMaxSelectCount, &Self::SetMaxSelectCount).Default(31);
    r.Property(u"MaxDate", &Self::GetMaxDate, &Self::SetMaxDate).Type(TypeInfoDate());
    r.Property(u"MinDate", &Self::GetMinDate, &Self::SetMinDate).Type(TypeInfoDate());
    r.Property(u"ParentColor", &Self::GetParentColor, &Self::SetParentColor).Default(false);
    r.Property(u"TabStop", &Self::GetTabStop, &Self::SetTabStop).Default(true);
    r.Property(u"Width", &Self::GetWidth, &Self::SetWidth);
    r.Event(u"OnCalcBoldDay", &Self::OnCalcBoldDay);
    r.Event(u"OnChange", &Self::OnChange);
    r.Event(u"OnMouseDown", &Self::OnMouseDown);
    r.Event(u"OnMouseMove", &Self::OnMouseMove);
    r.Event(u"OnMouseUp", &Self::OnMouseUp);
    r.Property(u"DateTime", &Self::GetDateTime, &Self::SetDateTime).Public();
    r.Property(u"StartDate", &Self::GetStartDate, &Self::SetStartDate).Type(TypeInfoDate()).Public();
    r.Property(u"EndDate", &Self::GetEndDate, &Self::SetEndDate).Type(TypeInfoDate()).Public();
}

VELMORA_INITIALIZATION(kxmonthcalendar, 1500) {
    // Registered once and kept for the life of the program.
    TCustomStyleEngine::RegisterStyleHook(TkxMonthCalendar::StaticClass(), TkxMonthCalendarStyleHook::StaticClass());
}

} // namespace velmora
