// The data-aware date-time picker: a single-line edit that holds one
// TDateTime (0 is empty), shows it through a display format and lets the
// user edit it token by token. The day, month, year, hour, minute, second
// and AM/PM parts of the (macro-expanded) format are the tokens; the token
// model answers, for a token index, the 0-based offset and length of that
// token in the text FormatDateTime shows, so that selecting (Start, Len)
// highlights exactly the token. Quoted literal text of a format is text,
// never tokens.
//
// A button inside the right edge drops down a month calendar
// (TkxPopupCalendar) below the picker, or above it when the work area has
// no room below. The calendar never takes the focus: the picker keeps it,
// follows the calendar's date, and closes it on Enter, Escape (which puts
// back the value from before the drop-down), a click on a day, a click
// elsewhere (seen by a thread mouse hook shared by all pickers and counted
// by them), Tab or the loss of the focus.
#pragma once

#include "datetime/kxmonthcalendar.h"
#include "edits/kxcombobutton.h"
#include "edits/kxdotdot.h"
#include "foundation/kxframe.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/edit.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/datalink.h"
#include "platform/rtl/variant.h"

#include <cmath>
#include <memory>

namespace velmora {

class TField;
class TDataSource;
class TkxController;
class TkxDBCustomDateTimePicker;

VELMORA_ENUM(TkxDTEditDataType, kxDTEdtDateTime, kxDTEdtDate, kxDTEdtTime);
VELMORA_ENUM(TkxDTCalAlignment, kxdtaLeft, kxdtaRight, kxdtaCenter);
VELMORA_ENUM(TkxDTOption, kxDTOAutoAdvance);
using TkxDTOptions = TSet<TkxDTOption>;

// Minute stepping of the Up and Down keys.
class TkxDTInterval : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDTInterval, TPersistent)
public:
    TkxDTInterval() = default;

    Integer GetMinutesInterval() const { return FMinutesInterval; }
    // A step outside 1..59 is refused (the value stays): 0 would divide by
    // zero when rounding, and 60 or more is no step of the minute at all.
    void SetMinutesInterval(Integer Value);
    Boolean GetRoundMinutes() const { return FRoundMinutes; }
    void SetRoundMinutes(Boolean Value) { FRoundMinutes = Value; }
    void Assign(TPersistent* Source) override;

private:
    Integer FMinutesInterval = 1;
    Boolean FRoundMinutes = false;
};

// What the drop-down calendar takes from its picker each time it drops
// down; changing these does nothing else.
class TkxCalendarOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxCalendarOptions, TPersistent)
public:
    explicit TkxCalendarOptions(TkxDBCustomDateTimePicker* AOwner);
    ~TkxCalendarOptions() override;

    TkxDTCalAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TkxDTCalAlignment Value) { FAlignment = Value; }
    TkxDateTimeColors* GetColors() const { return FColors.get(); }
    void SetColors(TkxDateTimeColors* Value) { FColors->Assign(Value); }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TkxMonthOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxMonthOptions Value) { FOptions = Value; }
    TkxPopupYearOptions* GetPopupYearOptions() const { return FPopupYearOptions.get(); }
    void SetPopupYearOptions(TkxPopupYearOptions* Value) { FPopupYearOptions->Assign(Value); }
    TkxCalDayOfWeek GetFirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(TkxCalDayOfWeek Value) { FFirstDayOfWeek = Value; }
    // The requested calendar size; 0, or a size below the calendar's
    // minimal one, gives the minimal size.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }

private:
    TkxDTCalAlignment FAlignment = kxdtaLeft;
    std::unique_ptr<TkxDateTimeColors> FColors;
    std::unique_ptr<TFont> FFont;
    TkxMonthOptions FOptions{mdoDayState};
    std::unique_ptr<TkxPopupYearOptions> FPopupYearOptions;
    TkxCalDayOfWeek FFirstDayOfWeek = kxdowLocaleDefault;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

// The drop-down calendar: a top-level tool window over the desktop that
// draws as focused without ever taking the focus; its picker follows it.
class TkxPopupCalendar : public TkxMonthCalendar {
    VELMORA_CLASS(TkxPopupCalendar, TkxMonthCalendar)
    VELMORA_MESSAGE_MAP(TkxPopupCalendar)
public:
    explicit TkxPopupCalendar(TComponent* AOwner);

    TkxDBCustomDateTimePicker* Picker = nullptr;

    void GetFocus() override {}

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMLButtonUp(TWMLButtonUp& Message);
};

// The window that hosts the picker's button at its edge.
class TkxDateBtnWinControl : public TBtnWinControl {
    VELMORA_CLASS(TkxDateBtnWinControl, TBtnWinControl)
    VELMORA_MESSAGE_MAP(TkxDateBtnWinControl)
public:
    explicit TkxDateBtnWinControl(TComponent* AOwner);

    TkxDBCustomDateTimePicker* Picker = nullptr;

protected:
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMMouseLeave(TMessage& Message);
};

// The drop-down button; it answers the combo button's questions for its
// picker.
class TkxDateComboButton : public TkxComboButton {
    VELMORA_CLASS(TkxDateComboButton, TkxComboButton)
public:
    explicit TkxDateComboButton(TComponent* AOwner);

    TkxDBCustomDateTimePicker* Picker() const;

    Boolean IsVistaComboNonEditable() override { return false; }
    Boolean IsVistaTransparentButton() override;
    Boolean ParentMouseInControl() override;
    Boolean ParentDroppedDown() override;
    void Paint() override;
};

// Button effects whose refresh updates the picker's button glyph.
class TkxDateComboButtonEffects : public TkxComboButtonEffects {
    VELMORA_CLASS(TkxDateComboButtonEffects, TkxComboButtonEffects)
public:
    TkxDateComboButtonEffects(TComponent* Owner, TComponent* AButton) : TkxComboButtonEffects(Owner, AButton) {}
    void Refresh() override;
};

// The custom style leaves the border to an enabled frame and the
// background to an unfocused picker with an enabled frame.
class TkxDateTimeEditStyleHook : public TEditStyleHook {
    VELMORA_CLASS(TkxDateTimeEditStyleHook, TEditStyleHook)
public:
    explicit TkxDateTimeEditStyleHook(TComponent* AControl);

    void PaintNC(TCanvas* Canvas) override;
    void WndProc(TMessage& Message) override;
};

class TkxDBCustomDateTimePicker : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomDateTimePicker, TCustomEdit)
    VELMORA_MESSAGE_MAP(TkxDBCustomDateTimePicker)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxDBCustomDateTimePicker(TComponent* AOwner);
    ~TkxDBCustomDateTimePicker() override;

    // ---- virtual slots
    virtual Boolean IsVistaComboNonEditable() { return false; }
    virtual void DataChange(TObject* Sender);
    virtual void UpdateData(TObject* Sender);
    virtual Boolean IsCustom() { return FButtonStyle == cbsCustom; }
    virtual void DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State, TControlState ControlState,
                            Boolean& DefaultDraw);
    virtual void CloseUp(Boolean Accept);
    virtual Boolean IsDroppedDown();
    virtual Boolean EditCanModify();
    virtual void SetShowButton(Boolean Value);
    virtual TRect GetClientEditRect();
    virtual void SetEditRect();
    virtual Boolean Editable() { return true; }
    virtual void DrawFrame(TCanvas* Canvas);
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void DropDown();
    // Puts the data link into edit mode; its answer.
    virtual Boolean EnableEdit();
    virtual Integer GetIconIndent();
    virtual Integer GetIconLeft();

    // ---- kind of value
    Boolean isDateTimeField();
    Boolean isDateField();
    Boolean isTimeOnlyField();
    Boolean IsDateOnlyField();
    static Boolean isAMPM(const String& Fmt);
    Boolean IscFormat();
    Boolean TimeShowing();

    // ---- format
    String GetEffectiveDisplayFormat(Boolean WithDefault);
    // The effective format with its macros expanded (c, dddddd, ddddd, tt,
    // t), quoted text kept as it stands.
    String GetFormatStr();
    Boolean DateTokenInString(const String& Fmt);
    static Boolean TimeTokenInString(const String& Fmt);

    // ---- tokens
    // Collects the token starting at Pos (1-based) of Fmt; Pos ends on its
    // last character.
    static void GetCompleteToken(Char Letter, const String& Fmt, String& Token, Integer& Pos);
    // The tokens of Fmt the picker's kind edits.
    Integer GetMaxTokens(const String& Fmt);
    Integer GetMaxVisibleToken();
    // The text up to and including token Index as FormatDateTime shows Value
    // (empty when the format has fewer tokens); Start is the token's 0-based
    // offset in it, Len its length, TokenFormat its format ("dd", "mmm",
    // "nn", "ampm", ...).
    String GetDatetimeToken(TDateTime Value, Integer Index, Integer& Start, Integer& Len, String& TokenFormat);
    void HighlightToken(TDateTime Value);

    // ---- text
    String GetDateTimeDisplayText(TDateTime Value);
    String GetDateTimeStoredText(TDateTime Value);
    void RefreshText();

    // ---- bounds and date routines
    TDateTime GetValidMinDate();
    TDateTime GetValidMaxDate();
    void GetFirstLastDayOfWeek(Integer& FirstDay, Integer& LastDay);
    Integer GetNewHour(Integer OldHour, Integer NewHour);
    Boolean isvalid2year(Integer Digit);

    // ---- editing
    // Whether the value may change: not read-only, and a bound picker's
    // field and dataset can be modified (with AutoEdit off, only while the
    // dataset is being edited).
    Boolean CanEdit();
    // Completes an unfinished digit entry from the digits typed so far.
    void InDigitEditUpdateRecord();
    // Sets the value from its parts; a date outside the valid bounds keeps
    // the value and shows its text again.
    void ReEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);
    // A bound picker shows its field again; an unbound one returns to the
    // value it had on entry.
    void Reset();
    // Empties the value (when it can be edited).
    void ClearDateTime();
    void SetModified(bool Value) override;
    void UpdateRecord();
    void SetFocused(Boolean Value);
    // The frame is transparent and effective, and the picker not designed.
    Boolean isTransparentEffective();
    Boolean Is3DBorder() { return true; }
    void ShowText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X, Integer Y);
    void Invalidate() override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The value takes the calendar's day while it is down; the edit stays
    // modified.
    void FollowCalendar(TDate Value);
    void HandleDropDownKeys(Word& Key, TShiftState Shift);
    void BtnClick(TObject* Sender);
    void BtnMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
    void UpdateButtonGlyph();
    void UpdateButtonPosition();
    void InvalidateTransparentButton();

    // ---- properties
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    void SetDataField(const String& Value);
    TField* GetField() const;
    TkxDTEditDataType GetUnboundDataType() const { return FUnboundDataType; }
    void SetUnboundDataType(TkxDTEditDataType Value);
    const String& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    TDTDateFormat GetDateFormat() const { return FDateFormat; }
    void SetDateFormat(TDTDateFormat Value);
    TDateTime GetDateTime() const { return FDateTime; }
    // The value and its text; 0 empties the picker.
    void SetDateTime(TDateTime Value);
    // Both complete a digit entry first.
    TDate GetDate();
    // A date outside MinDate..MaxDate is ignored (the value stays).
    void SetDate(TDate Value);
    TTime GetTime();
    void SetTime(TTime Value);
    TDate GetMinDate() const { return FMinDate; }
    // EDateTimeError when the bounds would cross; the value is not checked.
    void SetMinDate(TDate Value);
    TDate GetMaxDate() const { return FMaxDate; }
    void SetMaxDate(TDate Value);
    Integer GetEpoch() const { return FEpoch; }
    void SetEpoch(Integer Value) { FEpoch = Value; }
    TkxDTOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDTOptions Value) { FOptions = Value; }
    TkxDTInterval* GetInterval() const { return FInterval.get(); }
    void SetInterval(TkxDTInterval* Value) { FInterval->Assign(Value); }
    Boolean GetAutoFillDateAndTime() const { return FAutoFillDateAndTime; }
    void SetAutoFillDateAndTime(Boolean Value) { FAutoFillDateAndTime = Value; }
    TkxCalendarOptions* GetCalendarAttributes() const { return FCalendarAttributes.get(); }
    void SetCalendarAttributes(TkxCalendarOptions* Value) { FCalendarAttributes->Assign(Value); }
    Boolean GetShowButton() const { return FShowButton; }
    TkxComboButtonStyle GetButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TkxComboButtonStyle Value);
    TBitmap* GetButtonGlyph() const;
    void SetButtonGlyph(TBitmap* Value);
    Boolean IsButtonGlyphStored() const { return FButtonStyle == cbsCustom; }
    Integer GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value);
    TkxButtonEffects* GetButtonEffects() const { return FButtonEffects.get(); }
    void SetButtonEffects(TkxButtonEffects* Value) { FButtonEffects->Assign(Value); }
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    Boolean GetPickerReadOnly() const;
    void SetPickerReadOnly(Boolean Value);
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }
    Boolean GetVelmora() const { return false; }
    void SetVelmora(Boolean) {}
    Integer GetTokenPos() const { return FTokenPos; }
    void SetTokenPos(Integer Value) { FTokenPos = Value; }
    TkxPopupCalendar* GetCalendar() const { return FCalendar; }
    Boolean GetDroppedDown() { return IsDroppedDown(); }
    TkxComboButton* GetButton() const { return FButton; }
    Boolean GetInDigitEdit() const { return FInDigitEdit; }
    TkxDateBtnWinControl* GetButtonHost() const { return FBtnControl; }
    Boolean GetMouseInControl() const { return FMouseInControl; }

    // Whether the shared mouse hook of the pickers is installed.
    static Boolean MouseHookInstalled();

    TCalcBoldDayEvent OnCalcBoldDay;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    // Neither created nor read by the picker.
    Variant Patch;

    // Paint state the button and its host read.
    Boolean FSkipUpdate = false;
    Boolean FMouseInButton = false;
    Boolean FIsFocused = false;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void DoExit() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void Change() override;

    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void WMSetFocus(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMPaste(TMessage& Message);
    void CMGetDataLink(TMessage& Message);
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMTextChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void WMLButtonDown(TWMMouse& Message);
    void WMLButtonDblClk(TWMMouse& Message);
    void WMLButtonUp(TWMMouse& Message);

    void CMCancelMode(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMSize(TMessage& Message);
    void WMSetFont(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CNKeyDown(TWMKeyDown& Message);

    // The calendar's placement for the picker's screen position.
    void UpdateXY(Integer ScreenLeft, Integer ScreenTop, Integer CalWidth, Integer CalHeight, Integer& Left,
                  Integer& Top);
    void SetModifiedFlag();
    Integer DefaultButtonWidth() const;

    // One key stroke's working record: the value's parts, the current token
    // and the valid bounds.
    struct TKeyRecord {
        Word Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
        Integer Start = 0, Len = 0;
        String Token;
        TDateTime MinDate = 0, MaxDate = 0;
        Word MinYear = 0, MinMonth = 0, MinDay = 0, MaxYear = 0, MaxMonth = 0, MaxDay = 0;
    };
    void FillKeyRecord(TKeyRecord& R);
    void DecodeValue(TKeyRecord& R);
    // The key-down steps after the drop-down keys (KeyDown wraps them with
    // the change notification).
    void DoKeyDown(Word& Key, TShiftState Shift);
    Boolean HandGridKey(Word& Key, TShiftState Shift);
    void ApplyKey(Word& Key, TShiftState Shift, TKeyRecord& R, Boolean SavedDigitEdit, Boolean& Consumed);
    void FillEmptyValue(Word Key);
    void IncDate(TKeyRecord& R, const String& Token, Integer Delta, Boolean Wrap);
    Boolean GetNextMonth(TKeyRecord& R, Char Letter, Boolean Loose);
    Boolean GetNextDay(TKeyRecord& R, Char Letter);
    Integer GetNextAMPM(const TKeyRecord& R, Char Letter);
    Boolean TokeninTimePortion();
    Boolean ForwardMovement();
    // The digit routine: the token's new part for the digit typed, -1 when
    // the digit is refused.
    Integer GetNewDateTimeValue(TKeyRecord& R, Integer Digit);
    Boolean SingleDigitOnly(const TKeyRecord& R, Integer V);
    Boolean ValidValue(TKeyRecord& R, Integer V, Boolean FourDigitYear);
    // The token under a client X position; 0 when none.
    Integer TokenAt(Integer X);
    void SendToParent(Word& Key, TShiftState Shift);
    void ParentEvent(Word& Key, TShiftState Shift);
    void PaintItself(TWMPaint& Message);
    void DrawFocusedFrame(Boolean Focused);

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TkxCalendarOptions> FCalendarAttributes;
    std::unique_ptr<TkxDTInterval> FInterval;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxDateComboButtonEffects> FButtonEffects;
    TkxPopupCalendar* FCalendar = nullptr;
    TkxDateBtnWinControl* FBtnControl = nullptr;
    TkxDateComboButton* FButton = nullptr;
    TkxController* FController = nullptr;

    TkxDTEditDataType FUnboundDataType = kxDTEdtDateTime;
    String FDisplayFormat;
    TDTDateFormat FDateFormat = dfShort;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    Integer FEpoch = 1950;
    TkxDTOptions FOptions{kxDTOAutoAdvance};
    Boolean FAutoFillDateAndTime = false;
    Boolean FShowButton = false;
    TkxComboButtonStyle FButtonStyle = cbsDownArrow;
    Integer FButtonWidth = 0;
    Boolean FDisableThemes = false;

    // The editing state (see the contract at the top).
    TDateTime FDateTime = 0;
    Integer FTokenPos = 1;
    TDateTime FEntryDateTime = 0;
    TDateTime FDropDownDateTime = 0;
    Boolean FInDigitEdit = false;
    TDateTime FDigitDateTime = 0;
    Boolean FCleared = true;
    TAlignment FFieldAlignment = taLeftJustify;
    Boolean FInCloseUp = false;
    Boolean FSkipEscapeReset = false;
    Boolean FSkipFocusSelect = false;
    Boolean FSetModifiedInChange = false;
    Boolean FSavedShowHint = false;
    Boolean FMouseInControl = false;
    // Whether this picker's calendar installed the shared mouse hook.
    Boolean FOwnsMouseHook = false;
    // The calendar's minimal size when it last dropped down.
    TRect FCalMinRect;
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The published picker.
class TkxDBDateTimePicker : public TkxDBCustomDateTimePicker {
    VELMORA_CLASS_PUBLISHED(TkxDBDateTimePicker, TkxDBCustomDateTimePicker)
public:
    explicit TkxDBDateTimePicker(TComponent* AOwner) : TkxDBCustomDateTimePicker(AOwner) {}
};

// ---- unit routines

// DaysThisMonth is the month calendar's (kxmonthcalendar.h).
namespace kxdbdatetimepicker {
// Date moved by Months, the day cut to the new month, the time of day kept;
// past the year 9999 the date stays. EConvertError before the year 1. (Its
// own namespace: the run-time library's IncMonth has the same signature.)
TDateTime IncMonth(TDateTime Date, Integer Months);
} // namespace kxdbdatetimepicker
Integer Get4DigitFrom2DigitYear(Integer Year, Integer Month, Integer Day, Integer Epoch);
Boolean LessThanOrEqual(TDateTime D1, TDateTime D2);
// The current year's century and year within it.
void getcurmillenium(Integer& Century, Integer& Year);
String ReplaceStrWithStr(const String& S, const String& Old, const String& New);
// The low 16 bits of the Options a "TkxDBGrid" parent publishes; 0 else.
Integer kxGetGridOptions(TControl* Control);
Boolean ParentGridFocused(TkxDBCustomDateTimePicker* Picker);
// The field's published DisplayFormat; empty when it has none.
String kxGetDisplayFormat(TComponent* Field);
// A TField's DataType; another component's published DataType; 0 else.
Integer kxGetDataType(TComponent* Field);
// The identifier of the registered message "VLDATEPICKERDESTROYCALENDAR".
UINT kxDatePickerDestroyCalendarMessage();

} // namespace velmora
