// The month calendar on the platform's "SysMonthCal32" window class. The
// window draws the months and selects days; this class adds what the window
// does not do itself: month and year menus opened from a month's title (with
// an input box for any year), bold days asked through OnCalcBoldDay, bounds
// that also hold the mouse and the keys off days outside them, the first day
// of the week from the locale, and its own mouse events that report the day
// under the pointer. The date setters come in two kinds: SetDate, SetTime,
// SetStartDate, SetEndDate, SetMinDate and SetMaxDate refuse a date outside
// the bounds with EDateTimeError; SetDateTime clamps silently.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/edit.h"
#include "platform/controls/menus.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/datalink.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/variant.h"
#include "platform/windowclasses/commctrl.h"

#include <array>
#include <functional>
#include <memory>

namespace velmora {

class TkxMonthCalendar;

VELMORA_ENUM(TkxMonthOption, mdoDayState, mdoWeekNumbers, mdoNoToday, mdoNoTodayCircle, mdoMultiSelect,
             mdoNoTrailingDates, mdoShortDaysOfWeek, mdoNoSelChangeOnNav);
using TkxMonthOptions = TSet<TkxMonthOption>;

// Monday to Sunday as the window numbers them (0..6), then the locale's.
VELMORA_ENUM(TkxCalDayOfWeek, kxdowMonday, kxdowTuesday, kxdowWednesday, kxdowThursday, kxdowFriday, kxdowSaturday,
             kxdowSunday, kxdowLocaleDefault);

// Accept comes in False; True makes the day bold.
using TCalcBoldDayEvent =
    std::function<void(TObject* Sender, TDate ADate, Integer Month, Integer Day, Integer Year, Boolean& Accept)>;
// Month, Day and Year are the window's hit test at the point (0 where the
// hit carries none).
using TmcMouseUPDownEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                               Integer Y, Integer Month, Integer Day, Integer Year)>;
using TmcMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y,
                                             Integer Month, Integer Day, Integer Year)>;

using KX_MCHITTESTINFO = TMCHitTestInfo;
// Sends MCM_HITTEST with Info (its size set by the caller) and answers the
// window's result.
LRESULT kxMonthCal_HitTest(HWND Handle, KX_MCHITTESTINFO& Info);

// Days of Month (1..12) in Year.
Integer DaysThisMonth(Integer Month, Integer Year);
// Mask with bit Day-1 set for a day 1..31, unchanged for any other day.
DWORD BoldDay(DWORD Mask, Integer Day);
// (Y1, M1, D1) is before (Y2, M2, D2).
Boolean LessThanDate(Integer Y1, Integer M1, Integer D1, Integer Y2, Integer M2, Integer D2);
// Whether the common controls offer MCS_NOTODAY: always from version 4.71
// on; True when their version cannot be read.
Boolean UpdatedComCtlVersion();

// The six colours of a calendar. The owner is a TkxMonthCalendar, whose
// window gets each colour as it is set, or a date-time picker, which only
// keeps them for the calendar it drops down.
class TkxDateTimeColors : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDateTimeColors, TPersistent)
public:
    explicit TkxDateTimeColors(TWinControl* AOwner);

    TColor GetBackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { SetColor(0, Value); }
    TColor GetTextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { SetColor(1, Value); }
    TColor GetTitleBackColor() const { return FTitleBackColor; }
    void SetTitleBackColor(TColor Value) { SetColor(2, Value); }
    TColor GetTitleTextColor() const { return FTitleTextColor; }
    void SetTitleTextColor(TColor Value) { SetColor(3, Value); }
    TColor GetMonthBackColor() const { return FMonthBackColor; }
    void SetMonthBackColor(TColor Value) { SetColor(4, Value); }
    TColor GetTrailingTextColor() const { return FTrailingTextColor; }
    void SetTrailingTextColor(TColor Value) { SetColor(5, Value); }

    // Stores the colour of slot Index (0..5, ERangeError else) and, for a
    // calendar owner, sends it to the window (under a custom style the
    // style's colour for the slot goes instead).
    void SetColor(Integer Index, TColor Value);
    // SetColor of every slot with its stored colour.
    void SetAllColors();
    // Copies the five published colours, sending nothing; EConvertError
    // from any other source.
    void Assign(TPersistent* Source) override;

    TWinControl* Owner;

private:
    TColor& Slot(Integer Index);

    TColor FBackColor = clWindow;
    TColor FTextColor = clWindowText;
    TColor FTitleBackColor = clActiveCaption;
    TColor FTitleTextColor = clWhite;
    TColor FMonthBackColor = clWhite;
    TColor FTrailingTextColor = clInactiveCaptionText;
};

// The layout of the year menu.
class TkxPopupYearOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxPopupYearOptions, TPersistent)
public:
    explicit TkxPopupYearOptions(TComponent* AOwner) : FOwner(AOwner) {}

    Integer GetYearsPerColumn() const { return FYearsPerColumn; }
    void SetYearsPerColumn(Integer Value) { FYearsPerColumn = Value; }
    Integer GetNumberColumns() const { return FNumberColumns; }
    void SetNumberColumns(Integer Value) { FNumberColumns = Value; }
    // The stored year; 2000 stands for kxInternational's PopupYearStart
    // outside the designer.
    Integer GetStartYear() const;
    Integer GetStoredStartYear() const { return FStartYear; }
    void SetStartYear(Integer Value) { FStartYear = Value; }
    Boolean GetShowEditYear() const { return FShowEditYear; }
    void SetShowEditYear(Boolean Value) { FShowEditYear = Value; }

    void Assign(TPersistent* Source) override;

private:
    TComponent* FOwner;
    Integer FYearsPerColumn = 10;
    Integer FNumberColumns = 2;
    Integer FStartYear = 2000;
    Boolean FShowEditYear = false;
};

// A popup menu that knows whether it is open.
class TCalendarPopupMenu : public TPopupMenu {
    VELMORA_CLASS(TCalendarPopupMenu, TPopupMenu)
public:
    explicit TCalendarPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}

    Boolean isPoppedUp() const { return PoppedUp; }
    void Popup(Integer X, Integer Y) override;

    Boolean PoppedUp = false;
};

class TkxMonthCalendar : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TkxMonthCalendar, TWinControl)
    VELMORA_MESSAGE_MAP(TkxMonthCalendar)
public:
    explicit TkxMonthCalendar(TComponent* AOwner);
    ~TkxMonthCalendar() override;

    // ---- dates
    TDateTime GetDateTime() const { return FDateTime; }
    // Clamps to the bounds (a day before 1899-12-31 without a minimum
    // becomes that day) and never raises; the value changes only when the
    // window takes the date.
    void SetDateTime(TDateTime Value);
    TDate GetDate() const { return FDateTime; }
    void SetDate(TDate Value);
    TTime GetTime() const { return FDateTime; }
    void SetTime(TTime Value);
    TDate GetStartDate() const { return FStartDate; }
    void SetStartDate(TDate Value);
    TDate GetEndDate() const { return FEndDate; }
    void SetEndDate(TDate Value);
    TDate GetMinDate() const { return FMinDate; }
    void SetMinDate(TDate Value);
    TDate GetMaxDate() const { return FMaxDate; }
    void SetMaxDate(TDate Value);
    void SetRange(TDate AMin, TDate AMax);
    // Puts the date into the window; whether it took it.
    Boolean SetMonthCalDateTime(TDateTime Value);
    // Multi-select only: the range into the window, the earlier day kept as
    // StartDate; whether the window took it.
    Boolean SetSelRange(TDate AStart, TDate AEnd);

    // ---- look
    TBorderStyle GetBorderStyle() const { return FBorder; }
    void SetBorder(TBorderStyle Value);
    void SetBorderStyle(TBorderStyle Value) { SetBorder(Value); }
    TkxDateTimeColors* GetCalColors() const { return FCalColors.get(); }
    void SetCalColors(TkxDateTimeColors* Value) { FCalColors->Assign(Value); }
    TkxMonthOptions GetOptions() const { return FOptions; }
    virtual void SetOptions(TkxMonthOptions Value);
    TkxPopupYearOptions* GetPopupYearOptions() const { return FPopupYearOptions.get(); }
    void SetPopupYearOptions(TkxPopupYearOptions* Value) { FPopupYearOptions->Assign(Value); }
    TkxCalDayOfWeek GetFirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(TkxCalDayOfWeek Value);
    Integer GetMaxSelectCount() const { return FMaxSelectCount; }
    void SetMaxSelectCount(Integer Value);
    // Never below the window's minimal size; the window is made again
    // outside the designer.
    Integer GetHeight() const { return TWinControl::GetHeight(); }
    void SetHeight(Integer Value);
    Integer GetWidth() const { return TWinControl::GetWidth(); }
    void SetWidth(Integer Value);
    // Grows the control to the window's minimal size.
    void AdjustHeight();

    // ---- menus
    Boolean IsPopupYearMonthShowing() const;
    TCalendarPopupMenu* GetMonthPopupMenu() const { return FMonthPopupMenu; }
    TCalendarPopupMenu* GetYearPopupMenu() const { return FYearPopupMenu; }
    void kxPopupMenuClick(TObject* Sender);
    void kxMonthPopupMenuClick(TObject* Sender);

    // Takes the focus while visible.
    virtual void GetFocus();

    TCalcBoldDayEvent OnCalcBoldDay;
    TNotifyEvent OnChange;
    TmcMouseUPDownEvent OnMouseDown;
    TmcMouseMoveEvent OnMouseMove;
    TmcMouseUPDownEvent OnMouseUp;

    // Two switches: entry 0 is the data-aware calendar's; entry 1 is True
    // only while Change runs after a year was chosen from the year menu.
    Variant Patch;
    Boolean PatchEntry(Integer Index) const;
    void SetPatchEntry(Integer Index, Boolean Value);

protected:
    virtual void Change();

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

    void CNNotify(TWMNotify& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void WMSize(TMessage& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMShowingChanged(TMessage& Message);

    // Whether Day (a whole day) may end the range: False for 0 (nothing is
    // set, the control repaints); EDateTimeError outside the bounds.
    Boolean CheckRangeEnd(TDateTime Day);
    // The window's minimal size; false without a window or an answer.
    Boolean MinReqRect(TRect& R);
    // A hit test of a client point.
    KX_MCHITTESTINFO HitTest(Integer X, Integer Y);
    // Whether a hit test's day (year, month, day clamped to the month) lies
    // within the bounds; a hit that carries no day counts as inside.
    Boolean HitInRange(const KX_MCHITTESTINFO& Info);
    // The visible months (MCM_GETMONTHRANGE with GMR_VISIBLE).
    void VisibleRange(TSystemTime& First, TSystemTime& Last);
    void ShowYearMenu(Integer X, Integer Y, const KX_MCHITTESTINFO& Hit);
    void ShowMonthMenu(Integer X, Integer Y, const KX_MCHITTESTINFO& Hit);
    // The screen point under a title part at which its menu opens.
    TPoint TitleMenuPoint(Integer X, Integer Y, UINT Part);

    TBorderStyle FBorder = bsNone;
    std::unique_ptr<TkxDateTimeColors> FCalColors;
    TDateTime FDateTime = 0;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    TDateTime FMaxDate = 0;
    TDateTime FMinDate = 0;
    TkxMonthOptions FOptions{mdoDayState};
    Integer FMaxSelectCount = 31;
    Boolean FSelChanged = false;
    TCalendarPopupMenu* FYearPopupMenu = nullptr;
    Boolean FYearPopupShowing = false;
    Boolean FMonthPopupShowing = false;
    Boolean FAfterYearPopup = false;
    Boolean FAfterMonthPopup = false;
    TCalendarPopupMenu* FMonthPopupMenu = nullptr;
    TSystemTime FPopupSystemTime;
    Word FPrevPopupMonth = 0;
    std::unique_ptr<TkxPopupYearOptions> FPopupYearOptions;
    TkxCalDayOfWeek FFirstDayOfWeek = kxdowLocaleDefault;
};

// The custom style's look of the calendar: the style's edit colours.
class TkxMonthCalendarStyleHook : public TStyleHook {
    VELMORA_CLASS(TkxMonthCalendarStyleHook, TStyleHook)
public:
    explicit TkxMonthCalendarStyleHook(TComponent* AControl);

    void WndProc(TMessage& Message) override;
    // The brush and font colours the hook paints with.
    TColor BrushColor = clWindow;
    TColor FontColor = clWindowText;

protected:
    void UpdateColors();
};

// The month calendar bound to one date field: it shows the field's date, a
// picked day puts the data set into edit mode and is written back when the
// record is updated. Bound to a field it selects one day only, so
// mdoMultiSelect is refused by the options setter and by the binding setters
// alike; a data change never raises. A date-time field keeps its time of day.
class TkxDBCustomMonthCalendar : public TkxMonthCalendar {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomMonthCalendar, TkxMonthCalendar)
    VELMORA_MESSAGE_MAP(TkxDBCustomMonthCalendar)
public:
    explicit TkxDBCustomMonthCalendar(TComponent* AOwner);
    ~TkxDBCustomMonthCalendar() override;

    const String& GetDataField() const;
    void SetDataField(const String& Value);
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    Boolean GetReadOnly() const;
    void SetReadOnly(Boolean Value);
    TField* GetField() const;

    void SetOptions(TkxMonthOptions Value) override;

    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    void DataChange(TObject* Sender);
    void UpdateData(TObject* Sender);

protected:
    void Change() override;
    void KeyPress(Char& Key) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void CMExit(TCMExit& Message);
    void CMGetDataLink(TMessage& Message);
    void WMPaint(TWMPaint& Message);

    // Raises when Options hold mdoMultiSelect and the calendar would be
    // bound to Source's field Field.
    void CheckSingleSelect(TkxMonthOptions Options, TDataSource* Source, const String& Field) const;

    std::unique_ptr<TFieldDataLink> FDataLink;
    TkxMonthCalendar* FPaintControl = nullptr;
};

class TkxDBMonthCalendar : public TkxDBCustomMonthCalendar {
    VELMORA_CLASS_PUBLISHED(TkxDBMonthCalendar, TkxDBCustomMonthCalendar)
    VELMORA_OWN_APPEARANCE_STORED
public:
    using TkxDBCustomMonthCalendar::TkxDBCustomMonthCalendar;
};

} // namespace velmora
