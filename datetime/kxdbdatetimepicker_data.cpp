// The picker's binding: the field data link, the value setters with their
// range checks, what a date-only or time-only picker keeps of the field's
// other part, editability, the focus changes that commit the value, and the
// clipboard.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/caret.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <cmath>

namespace velmora {

namespace {

// A TDateTime counts whole days from zero in both directions while its fraction always runs
// forward. So -1.25 is day -1 at 06:00: WholeDay gives -1 and TimePart gives 0.25.
TDateTime WholeDay(TDateTime Value) { return std::trunc(Value); }
TDateTime TimePart(TDateTime Value) { return std::fabs(Value - std::trunc(Value)); }
// Rebuilds what WholeDay and TimePart split. Before day zero the time has to be subtracted:
// Combine(-1, 0.25) is -1.25, where a plain sum would give -0.75 and lose the day.
TDateTime Combine(TDateTime Day, TDateTime Time) { return Day >= 0 ? Day + Time : Day - Time; }

// A null dataset counts as not editing, so callers can pass a data source's dataset unchecked.
Boolean IsEditing(TDataSet* DataSet) {
    return DataSet && (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert);
}

[[noreturn]] void RaiseRange(const Char* Text, TDateTime Bound) {
    throw EDateTimeError(Format(Text, {DateToStr(Bound)}));
}

} // namespace

// A step outside 1 to 59 is ignored without an error, and the former step stays.
void TkxDTInterval::SetMinutesInterval(Integer Value) {
    if (Value < 1 || Value > 59) return;
    FMinutesInterval = Value;
}

// ---- binding setters

void TkxDBCustomDateTimePicker::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // The free notification brings the source's removal to Notification, which calls back here
    // with null. Without a source the picker returns to the plain date-time type.
    if (Value)
        Value->FreeNotification(this);
    else
        FUnboundDataType = kxDTEdtDateTime;
}

const String& TkxDBCustomDateTimePicker::GetDataField() const { return FDataLink->GetFieldName(); }

void TkxDBCustomDateTimePicker::SetDataField(const String& Value) {
    FDataLink->SetFieldName(Value);
    if (Value.empty()) FUnboundDataType = kxDTEdtDateTime;
}

// A new controller hands its frame settings to the picker. CreateParams reads the frame for the
// window styles, so a window that already exists has to be built again. Setting null leaves the
// frame as it was.
void TkxDBCustomDateTimePicker::SetController(TkxController* Value) {
    if (Value == FController) return;
    kxUpdateController(FController, Value, this);
    if (FController) {
        FFrame->Assign(FController->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

// The edit gets the action first, and the data link is asked only when the edit did not take it.
bool TkxDBCustomDateTimePicker::ExecuteAction(TBasicAction* Action) {
    return TCustomEdit::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkxDBCustomDateTimePicker::UpdateAction(TBasicAction* Action) {
    return TCustomEdit::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

// The answer is a bare pointer. The picker keeps ownership of the link, so the pointer must not be
// kept beyond the picker's life.
void TkxDBCustomDateTimePicker::CMGetDataLink(TMessage& Message) {
    Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
}

// ---- the link's handlers

void TkxDBCustomDateTimePicker::DataChange(TObject* /*Sender*/) {
    // Setting the value or the text can run handlers that destroy the picker, so the guard is
    // tested before the members are used again.
    TControlGuard alive(this);
    TField* f = GetField();
    const auto showCaret = [&] {
        if (HandleAllocated()) ShowCaret(GetHandle());
    };
    // With no field the text is refreshed only if a source or a field name is set. A picker that
    // is not bound at all keeps what it shows.
    if (!f) {
        FFieldAlignment = taLeftJustify;
        if (GetDataSource() || !GetDataField().empty()) {
            RefreshText();
            if (Focused()) showCaret();
        }
        return;
    }
    if (FFieldAlignment != f->GetAlignment()) {
        SetText(String());
        FFieldAlignment = f->GetAlignment();
    }
    TDataSource* source = GetDataSource();
    const TDataSetState state = source ? source->GetState() : dsInactive;
    // For a time-only picker SetDateTime(0) writes a text for the zero time, so the text is
    // emptied once more afterwards. The alive test between the two covers a handler that destroys
    // the picker.
    if (f->IsNull()) {
        SetDateTime(0);
        if (!alive) return;
        SetText(String());
        showCaret();
        if (state == dsBrowse || state == dsInsert) {
            FTokenPos = 1;
            SelectAll();
        }
    } else {
        // The field's value as it stands: the bounds act on editing only.
        FDateTime = f->GetAsDateTime();
        SetText(GetDateTimeStoredText(FDateTime));
        if (state == dsBrowse) {
            FTokenPos = 1;
            SelectAll();
        }
        Invalidate();
    }
    if (GetText().empty()) {
        SetText(GetDateTimeStoredText(f->IsNull() ? 0 : f->GetAsDateTime()));
        showCaret();
    }
}

// Runs when the link asks for the value, as through UpdateRecord. Nothing is written unless the
// user changed something and the dataset is being edited; calculated and lookup fields are let
// through without the edit state.
void TkxDBCustomDateTimePicker::UpdateData(TObject* /*Sender*/) {
    TField* f = GetField();
    if (!f || GetPickerReadOnly() || !GetModified()) return;
    if (!FDataLink->GetEditing() && !f->GetCalculated() && !f->GetLookup()) return;
    // A value still pending from digit typing is taken over first. It is zeroed before
    // SetDateTime, so a value the bounds refuse is not tried a second time.
    if (FDigitDateTime != 0) {
        const TDateTime pending = FDigitDateTime;
        FDigitDateTime = 0;
        SetDateTime(pending);
    }
    const TDateTime fieldValue = f->IsNull() ? 0 : f->GetAsDateTime();
    // The picked day joins the field's time: with 45000 picked and 44990.75 in the field, 45000.75
    // is written. When day and time are both zero, FCleared is set so that the end of the method
    // empties the field.
    if (IsDateOnlyField()) {
        SetDateTime(FDateTime);
        // The field keeps its time of day.
        FDateTime = Combine(WholeDay(FDateTime), TimePart(fieldValue));
        if (FDateTime == 0) FCleared = true;
    } else if (isTimeOnlyField()) {
        // The field keeps its date; a time the user emptied empties it.
        FDateTime = Combine(WholeDay(fieldValue), TimePart(FDateTime));
        // Zero is also midnight, so the value alone cannot tell an emptied time from 00:00. The
        // field is cleared only if the text is empty too. Otherwise 0.5 picked over 45000.25
        // stores 45000.5.
        if (GetText().empty() && (FDateTime == 0 || FCleared))
            f->Clear();
        else
            f->SetAsDateTime(FDateTime);
        return;
    }
    // A zero value empties the field only when FCleared says that it was cleared. Without that
    // flag the field is left untouched.
    if (FDateTime != 0)
        f->SetAsDateTime(FDateTime);
    else if (FCleared)
        f->Clear();
}

// ---- editability

Boolean TkxDBCustomDateTimePicker::CanEdit() {
    // Answers whether editing could begin, while EditCanModify answers whether the field may be
    // changed right now. An unbound picker depends on the read-only flag and, if it has a source,
    // on the AutoEdit test below.
    if (GetPickerReadOnly()) return false;
    if (TField* f = GetField()) {
        if (f->GetReadOnly() || !f->GetDataSet() || !f->GetDataSet()->GetCanModify()) return false;
    }
    // With AutoEdit off the picker may not start an edit itself, so the dataset must already be in
    // edit or insert state.
    if (TDataSource* source = GetDataSource(); source && !source->GetAutoEdit()) return IsEditing(source->GetDataSet());
    return true;
}

// No field means nothing to protect, so the answer is true. A calculated or lookup field may
// change outside the edit state, as long as neither it nor the picker is read-only and its dataset
// can be modified.
Boolean TkxDBCustomDateTimePicker::EditCanModify() {
    TField* f = GetField();
    if (!f) return true;
    if (IsEditing(f->GetDataSet())) return true;
    if ((f->GetCalculated() || f->GetLookup()) && !f->GetReadOnly() && !GetPickerReadOnly())
        return f->GetDataSet() && f->GetDataSet()->GetCanModify();
    return false;
}

Boolean TkxDBCustomDateTimePicker::EnableEdit() { return FDataLink->Edit(); }

// A read-only field leaves both the link's flag and the edit's flag as they are. Otherwise true
// marks both, since the link writes only when its own flag is set; false resets the edit's flag
// alone.
void TkxDBCustomDateTimePicker::SetModified(bool Value) {
    if (TField* f = GetField(); f && f->GetReadOnly()) return;
    if (Value) FDataLink->Modified();
    TCustomEdit::SetModified(Value);
    if (GetModified() != Value) TCustomEdit::SetModified(Value);
}

void TkxDBCustomDateTimePicker::SetModifiedFlag() { SetModified(true); }

void TkxDBCustomDateTimePicker::UpdateRecord() { FDataLink->UpdateRecord(); }

// Resetting the link makes it report the field again, so DataChange reloads the text. An edit not
// yet written would be lost here, which is why CMExit calls UpdateRecord before it drops the focus
// state.
void TkxDBCustomDateTimePicker::SetFocused(Boolean Value) {
    if (FIsFocused == Value) return;
    FIsFocused = Value;
    if (FFieldAlignment != taLeftJustify) Invalidate();
    if (GetField()) FDataLink->Reset();
}

// ---- the value

void TkxDBCustomDateTimePicker::SetDateTime(TDateTime Value) {
    // Setting the text clears the modified flag, so the flag is saved here and put back on both
    // the normal and the failing path.
    const Boolean modified = GetModified();
    TField* f = GetField();
    // Zero goes through even if the value is zero already, because the text may still need
    // emptying. An equal value other than zero ends the call at once.
    if (!f && Value == 0)
        FCleared = false;
    else if (Value == FDateTime && FDateTime != 0)
        return;
    if (Value == 0) {
        FDateTime = 0;
        // Zero means empty for a picker that shows a date, but midnight for a time-only picker,
        // which goes on to display it.
        if (!isTimeOnlyField()) {
            if (!GetText().empty()) SetText(String());
            return;
        }
    }
    TControlGuard alive(this);
    try {
        // The bounds are skipped for zero, for a bare time in a time-only picker and while the
        // field is null. The maximum is compared by day and the minimum by the full value: with
        // both at 45000, 45000.9 passes while 45001 and 44999.9 raise.
        if (Value != 0 && (WholeDay(Value) != 0 || !isTimeOnlyField()) && (!f || !f->IsNull())) {
            if (FMaxDate != 0 && FMaxDate < WholeDay(Value)) RaiseRange(SDateTimeMax, FMaxDate);
            if (FMinDate != 0 && Value < FMinDate) RaiseRange(SDateTimeMin, FMinDate);
        }
        FDateTime = Value;
        const String text = GetDateTimeDisplayText(FDateTime);
        if (GetText() != text) SetText(text);
        HighlightToken(FDateTime);
        TCustomEdit::SetModified(modified);
    } catch (...) {
        // A refused value is not kept: the picker goes on showing the value
        // it had, so nothing can write the refused one back.
        if (alive) {
            const String text = GetDateTimeDisplayText(FDateTime);
            if (GetText() != text) SetText(text);
            HighlightToken(FDateTime);
            TCustomEdit::SetModified(modified);
        }
        throw;
    }
}

// Replaces the day and keeps the time. A day outside the bounds is dropped quietly by passing the
// current value on, whereas SetDateTime itself raises for such a value.
void TkxDBCustomDateTimePicker::SetDate(TDate Value) {
    if (isTimeOnlyField()) return;
    if (!GetField() && Value == 0) {
        FCleared = false;
        SetDateTime(0);
        return;
    }
    if (WholeDay(Value) == WholeDay(FDateTime)) return;
    TDateTime value = Combine(WholeDay(Value), TimePart(FDateTime));
    if (value == 0) {
        SetDateTime(0);
        Invalidate();
        return;
    }
    Boolean refused = false;
    // A late time on the last allowed day only costs the time: with a maximum of 45000, 45000.5
    // becomes 45000. A later day is refused.
    if (FMaxDate != 0 && value > FMaxDate) {
        if (WholeDay(value) > WholeDay(FMaxDate))
            refused = true;
        else
            value = WholeDay(value);
    }
    if (!refused && FMinDate != 0 && value < FMinDate) refused = true;
    SetDateTime(refused ? FDateTime : value);
}

// Takes just the time of the argument and keeps the picker's day: 0.5 set over 45000.25 gives
// 45000.5. The bounds are left to SetDateTime, so this setter can raise where SetDate would not.
void TkxDBCustomDateTimePicker::SetTime(TTime Value) {
    if (isDateField()) return;
    if (!GetField() && Value == 0) {
        FCleared = false;
        SetDateTime(0);
        return;
    }
    if (TimePart(Value) == TimePart(FDateTime)) return;
    const TDateTime value = Combine(WholeDay(FDateTime), TimePart(Value));
    if (value == 0) {
        SetDateTime(0);
        Invalidate();
        return;
    }
    SetDateTime(value);
}

// A time-only picker carries the field's day inside FDateTime, so it reports zero here instead of
// letting that day show. GetTime does the same with the time of a date field.
TDate TkxDBCustomDateTimePicker::GetDate() {
    InDigitEditUpdateRecord();
    return isTimeOnlyField() ? 0 : WholeDay(FDateTime);
}

TTime TkxDBCustomDateTimePicker::GetTime() {
    InDigitEditUpdateRecord();
    return isDateField() ? 0 : TimePart(FDateTime);
}

void TkxDBCustomDateTimePicker::ClearDateTime() {
    TControlGuard alive(this);
    EnableEdit();
    if (!alive || !CanEdit()) return;
    SetDateTime(0);
    // Set after SetDateTime(0), which resets the flag for an unbound picker. The text is emptied
    // separately because a time-only picker shows the zero time.
    FCleared = true;
    SetText(String());
    Update();
    if (HandleAllocated()) ShowCaret(GetHandle());
    FTokenPos = 1;
    // Comes last, since emptying the text clears the modified flag and UpdateData would then skip
    // the write.
    SetModified(true);
}

// Zero means no maximum. A maximum below the minimum raises and the old one stays. The picker's
// current value is not checked against the new bound.
void TkxDBCustomDateTimePicker::SetMaxDate(TDate Value) {
    if (Value != 0 && FMinDate != 0 && Value < FMinDate) RaiseRange(SDateTimeMin, FMinDate);
    if (Value != FMaxDate) FMaxDate = Value;
}

void TkxDBCustomDateTimePicker::SetMinDate(TDate Value) {
    if (FMaxDate != 0 && Value > FMaxDate) RaiseRange(SDateTimeMax, FMaxDate);
    if (Value != FMinDate) FMinDate = Value;
}

// ---- the edit's change

void TkxDBCustomDateTimePicker::Change() {
    // Setting the text clears the modified flag; a change that follows the
    // calendar keeps it.
    if (FSetModifiedInChange) SetModified(true);
    TControlGuard alive(this);
    TCustomEdit::Change();
    if (!alive) return;
    FDataLink->Modified();
    // An emptied text removes the part being edited and keeps the other: 45000.5 becomes 45000 in
    // a time-only picker and 0.5 in the others.
    if (GetText().empty()) FDateTime = isTimeOnlyField() ? WholeDay(FDateTime) : TimePart(FDateTime);
}

// ---- focus

void TkxDBCustomDateTimePicker::CMEnter(TCMEnter& /*Message*/) {
    TControlGuard alive(this);
    SetEditRect();
    // This resets the link, which reloads the field through DataChange, so the text and the
    // selection are set up after it.
    SetFocused(true);
    if (!alive) return;
    if (IsInGrid(this)) FTokenPos = 1;
    TField* f = GetField();
    if (f && f->IsNull()) {
        SetText(String());
    } else {
        FEntryDateTime = FDateTime;
        SetText(GetDateTimeStoredText(FDateTime));
        HighlightToken(FDateTime);
    }
    DoEnter();
    if (!alive) return;
    if (FDateTime != 0 && !GetText().empty()) {
        Invalidate();
        // BtnClick sets FSkipFocusSelect while it moves the focus here, so a click on the button
        // does not select the text.
        if (!FSkipFocusSelect) SelectAll();
    }
    if (!f) SetModified(false);
    if (FButtonEffects->GetFlat() && FButton) FButton->Invalidate();
    // The transparent style is taken off while the picker has the focus. CMExit sets
    // CreateTransparent again and recreates the window, and CreateParams then restores the style.
    if (isTransparentEffective()) {
        FFrame->CreateTransparent = false;
        if (HandleAllocated())
            SetWindowLong(GetHandle(), GWL_EXSTYLE,
                          GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
        Invalidate();
    }
    if (FFrame->GetEnabled()) Invalidate();
}

void TkxDBCustomDateTimePicker::CMExit(TCMExit& /*Message*/) {
    TControlGuard alive(this);
    InDigitEditUpdateRecord();
    if (!alive) return;
    if (GetModified()) {
        // If the write fails, the focus comes back, the value is marked modified again so that the
        // next exit retries it, and the error goes on to the caller.
        try {
            UpdateRecord();
        } catch (...) {
            if (alive) {
                HighlightToken(FDateTime);
                if (CanFocus()) SetFocus();
                if (alive) SetModified(true);
            }
            throw;
        }
        if (!alive) return;
    }
    DoExit();
    if (!alive) return;
    SetFocused(false);
    if (!alive) return;
    if (FButtonEffects->GetFlat() && FButton) FButton->Invalidate();
    if (isTransparentEffective()) {
        FFrame->CreateTransparent = true;
        RecreateWnd();
        SetEditRect();
    }
    if (FFrame->GetEnabled()) {
        Invalidate();
        kxInvalidateTransparentArea(this, true, false);
    }
    FDigitDateTime = 0;
}

void TkxDBCustomDateTimePicker::WMSetFocus(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || IsInGrid(this) || !HandleAllocated()) return;
    TField* f = GetField();
    // The highlighted token marks the place; no caret besides.
    if ((!f || !f->IsNull()) && !GetText().empty() && !FInDigitEdit) HideCaret(GetHandle());
}

// ---- clipboard

void TkxDBCustomDateTimePicker::WMCut(TMessage& Message) {
    TControlGuard alive(this);
    EnableEdit();
    if (!alive) return;
    // The inherited cut puts the selected text on the clipboard. After that the whole value is
    // cleared, however little was selected.
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !CanEdit()) return;
    SetDateTime(0);
    SetText(String());
    Update();
    if (HandleAllocated()) ShowCaret(GetHandle());
    FTokenPos = 1;
    FCleared = true;
    SetModified(true);
}

void TkxDBCustomDateTimePicker::WMPaste(TMessage& Message) {
    // Kept so that a refused paste can put the old text back.
    const String before = GetText();
    if (!CanEdit()) return;
    TControlGuard alive(this);
    EnableEdit();
    if (!alive) return;
    // With everything selected, the paste replaces the whole text. The edit's own read-only flag
    // is lifted too, because DropDown may have set it, and the native control ignores a paste
    // while it is on.
    SelectAll();
    TCustomEdit::SetReadOnly(false);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    const String pasted = GetText();
    try {
        if (isTimeOnlyField()) {
            const TDateTime value = kxStrToTimeVal(pasted);
            if (value != 0) SetDateTime(value);
        } else {
            // The text is read as date and time first, then as a date alone if no day came out. A
            // result without a day leaves the value alone.
            TDateTime value = kxStrToDateTimeVal(pasted);
            if (WholeDay(value) == 0) value = kxStrToDateVal(pasted);
            if (WholeDay(value) != 0) SetDateTime(value);
        }
    } catch (const Exception&) {
        // A date the bounds refuse is no paste: the value stays.
        if (!alive) return;
        SetText(before);
        MessageBeep(MB_OK);
    }
    if (!alive) return;
    RefreshText();
    HighlightToken(FDateTime);
    SetModified(true);
}

} // namespace velmora
