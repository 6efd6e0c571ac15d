// The picker's keys, digits and clicks. The edit control never changes its
// text character by character: KeyDown moves between tokens, steps the
// highlighted token, builds it from typed digits or letters, or empties the
// value, and KeyPress swallows the characters those keys produce, so the
// text changes only through the value. Keys a hosting grid navigates with
// go to the grid.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/caret.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Truncation is toward zero, so a value before the epoch keeps its own day: -1.25 gives -1, where
// rounding down would give -2.
TDateTime WholeDay(TDateTime Value) { return std::trunc(Value); }
// The fraction comes back without its sign, so -1.25 and 1.25 both give 0.25; Combine needs it
// that way to put the sign back.
TDateTime TimePart(TDateTime Value) { return std::fabs(Value - std::trunc(Value)); }

// Calls a control's own key handling as its class would.
struct TKeyAccess : TWinControl {
    using TWinControl::KeyDown;
    using TWinControl::KeyPress;
};

// Only the ASCII letters are folded; a letter outside A to Z comes back unchanged.
Char LowerChar(Char C) { return C >= u'A' && C <= u'Z' ? Char(C + 32) : C; }
Char UpperChar(Char C) { return C >= u'a' && C <= u'z' ? Char(C - 32) : C; }

// An empty token gives 0, which matches none of the letters the key code compares with, so such a
// token falls through to the default branches.
Char FirstLetter(const String& Token) { return Token.empty() ? Char(0) : LowerChar(Token[0]); }

// These are the tokens that one or two typed digits fill. The four-digit year has a path of its
// own, and name tokens and AM/PM take letters instead. The comparison is case sensitive.
Boolean IsTwoDigitToken(const String& T) {
    return T == u"d" || T == u"dd" || T == u"m" || T == u"mm" || T == u"h" || T == u"hh" || T == u"n" ||
           T == u"nn" || T == u"s" || T == u"ss" || T == u"yy";
}

Boolean IsDayToken(const String& T) { return T == u"d" || T == u"dd"; }
Boolean IsWeekdayToken(const String& T) { return T == u"ddd" || T == u"dddd"; }
Boolean IsMonthToken(const String& T) { return !T.empty() && T[0] == u'm'; }
Boolean IsMonthNameToken(const String& T) { return T == u"mmm" || T == u"mmmm"; }
Boolean IsAMPMToken(const String& T) { return FirstLetter(T) == u'a'; }

// The keys that may fill an empty picker or restart a fully selected one. The range 48 to 111
// holds digits, letters and the numeric keypad; Up, Down, Home, End and the function keys are
// outside it and start nothing.
Boolean IsValidCharKey(Word Key) {
    return Key == VK_BACK || Key == VK_SPACE || Key == VK_RIGHT || Key == VK_DELETE || (Key >= 48 && Key <= 111) ||
           Key > 145;
}
Boolean IsLetterKey(Word Key) { return Key >= 65 && Key <= 90; }
// Codes above 128 are let in because national layouts place letters on them. Punctuation keys have
// such codes too, which is why DoKeyDown translates signs and separators before it asks this.
Boolean IsIntlLetterKey(Word Key) { return IsLetterKey(Key) || Key > 128; }
Boolean IsNumberKey(Word Key) { return Key >= 48 && Key <= 57; }

// A date and a time of day into one value, the time keeping its sense on
// either side of the epoch.
TDateTime Combine(TDateTime Day, TDateTime Time) { return Day >= 0 ? Day + Time : Day - Time; }

Boolean Within(TDateTime Value, TDateTime Min, TDateTime Max) {
    return LessThanOrEqual(Min, Value) && LessThanOrEqual(Value, Max);
}

void SetYMD(Word& Year, Word& Month, Word& Day, TDateTime Value) { DecodeDate(Value, Year, Month, Day); }

} // namespace

// ---- the working record

void TkxDBCustomDateTimePicker::DecodeValue(TKeyRecord& R) {
    DecodeDateTime(FDateTime, R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
}

// Takes one snapshot of the value, the two bounds and the highlighted token. It goes stale as soon
// as FDateTime or FTokenPos changes, so code that commits typed digits first must fill the record
// again before stepping it.
void TkxDBCustomDateTimePicker::FillKeyRecord(TKeyRecord& R) {
    DecodeValue(R);
    R.MinDate = GetValidMinDate();
    R.MaxDate = GetValidMaxDate();
    DecodeDate(R.MinDate, R.MinYear, R.MinMonth, R.MinDay);
    DecodeDate(R.MaxDate, R.MaxYear, R.MaxMonth, R.MaxDay);
    GetDatetimeToken(FDateTime, FTokenPos, R.Start, R.Len, R.Token);
}

// ---- small tests of the key routines

Boolean TkxDBCustomDateTimePicker::ForwardMovement() {
    // dgAlwaysShowEditor is the second member of the grid's options.
    return (kxGetGridOptions(this) & 0x2) != 0 && !IsDroppedDown();
}

// Can be true only for the "c" format. The letter m is ambiguous there: it counts as minutes when
// the token before it starts with h, and as a month otherwise.
Boolean TkxDBCustomDateTimePicker::TokeninTimePortion() {
    Integer start = 0, len = 0;
    String token;
    GetDatetimeToken(FDateTime, FTokenPos, start, len, token);
    const Char first = FirstLetter(token);
    if (FTokenPos == 1 && (first == u'd' || first == u'y' || first == u'm')) return false;
    if (!IscFormat() || first == u'd' || first == u'y') return false;
    if (first == u'm') {
        String previous;
        if (FTokenPos > 1) GetDatetimeToken(FDateTime, FTokenPos - 1, start, len, previous);
        return FirstLetter(previous) == u'h';
    }
    return true;
}

void TkxDBCustomDateTimePicker::SendToParent(Word& Key, TShiftState Shift) {
    TWinControl* grid = GetParent();
    // Moving the focus can run handlers that destroy this control, so the guard is asked before
    // going on. The grid gets the key only if it really has the focus, but Key is cleared in every
    // case and the caller has nothing left to handle.
    TControlGuard alive(this);
    if (grid && grid->GetVisible() && grid->CanFocus()) grid->SetFocus();
    if (alive && grid && grid->Focused()) (grid->*(&TKeyAccess::KeyDown))(Key, Shift);
    Key = 0;
}

void TkxDBCustomDateTimePicker::ParentEvent(Word& Key, TShiftState Shift) {
    TWinControl* grid = GetParent();
    if (!grid || !grid->OnKeyDown) return;
    // If the focus has already left the picker, the grid has dealt with Enter or Tab, and its
    // handler must not be told a second time.
    if ((Key == VK_RETURN || Key == VK_TAB) && Screen->GetActiveControl() != this) return;
    grid->OnKeyDown(grid, Key, Shift);
}

// The keys a hosting grid or data inspector takes; True when KeyDown ends.
Boolean TkxDBCustomDateTimePicker::HandGridKey(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    const Boolean inspector = IsInkxObjectView(this);
    const Boolean ctrl = Shift.Contains(ssCtrl);
    const Boolean alt = Shift.Contains(ssAlt);
    DWORD selStart = 0, selEnd = 0;
    if (HandleAllocated())
        SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const DWORD length = DWORD(GetText().size());
    // For an empty text the length is 0, so all three flags are true: the caret is at both ends
    // and everything counts as selected.
    const Boolean leftSide = selStart == 0;
    const Boolean rightSide = selEnd == length;
    const Boolean allSelected = selEnd == length && selEnd - selStart == length;
    const Boolean dropped = IsDroppedDown();
    Boolean hand = false;
    switch (Key) {
    // Escape goes to the grid only while there is nothing to undo; after an edit it stays here so
    // that KeyPress can reset the value.
    case VK_ESCAPE: hand = !GetModified(); break;
    case VK_PRIOR:
    case VK_NEXT: hand = !dropped && !alt; break;
    case VK_END:
    case VK_HOME: hand = ForwardMovement() && (ctrl || allSelected); break;
    case VK_LEFT:
    case VK_RIGHT: {
        const Boolean side = Key == VK_LEFT ? leftSide : rightSide;
        if (inspector) {
            // The inspector receives the arrow straight through its KeyDown and the focus stays
            // put, unlike SendToParent, which moves it. Without Ctrl the caret must already be at
            // the edge on the arrow's side.
            if (!dropped && (ctrl || side)) {
                if (TWinControl* view = GetParent()) (view->*(&TKeyAccess::KeyDown))(Key, Shift);
                Key = 0;
                return true;
            }
        } else {
            hand = ForwardMovement() && (ctrl || side);
        }
        break;
    }
    case VK_UP:
    // A single highlighted token keeps Up and Down for stepping. With the whole text selected no
    // token is chosen, so the grid changes row instead.
    case VK_DOWN: hand = ctrl || allSelected; break;
    case VK_INSERT: hand = !Shift.Contains(ssShift); break;
    case VK_DELETE: hand = ctrl; break;
    case VK_F2:
        ParentEvent(Key, Shift);
        if (!alive) return true;
        // The grid's handler may have cleared F2 to use it for itself. If it has not, the old
        // selection is dropped and the first token is highlighted.
        if (Key == VK_F2) {
            if (HandleAllocated()) SendMessage(GetHandle(), EM_SETSEL, WPARAM(-1), 0);
            FTokenPos = 1;
            HighlightToken(FDateTime);
        }
        return true;
    default: break;
    }
    if (hand) {
        SendToParent(Key, Shift);
        return true;
    }
    // A picker that cannot be edited has no use for moving between tokens, so these four keys go
    // to the grid whatever the selection is.
    if (!CanEdit() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) {
        SendToParent(Key, Shift);
        return true;
    }
    // Keys the picker keeps are still shown to the grid's OnKeyDown first; a handler that sets Key
    // to 0 stops them here.
    if (Key != 0) ParentEvent(Key, Shift);
    return !alive || Key == 0;
}

// ---- KeyDown

void TkxDBCustomDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
    // The text may change several times for one key; OnChange hears of it
    // once, at the end, and not while digits are still being typed.
    const String before = GetText();
    // The handler is parked in a local variable, so text changes made during the key find no
    // OnChange to call. A handler assigned to OnChange meanwhile is lost, because the parked one
    // is put back over it.
    TNotifyEvent onChange = std::move(OnChange);
    OnChange = nullptr;
    TControlGuard alive(this);
    const auto restore = [&] {
        if (!alive) return;
        OnChange = std::move(onChange);
        if (GetText() != before && !FInDigitEdit && OnChange) OnChange(this);
    };
    try {
        DoKeyDown(Key, Shift);
    } catch (...) {
        // Without this an exception in the middle of a key would leave the control without its
        // OnChange for good.
        restore();
        throw;
    }
    restore();
}

// A key passes through fixed stages: the drop-down, the hosting grid, the inherited handling, and
// then the picker's own tokens. Any stage can end it by clearing Key or by destroying the control,
// so both are tested after each one.
void TkxDBCustomDateTimePicker::DoKeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    HandleDropDownKeys(Key, Shift);
    if (!alive || Key == 0) return;
    if (IsInGrid(this)) {
        if (HandGridKey(Key, Shift)) return;
    }
    if (!alive || Key == 0) return;
    TCustomEdit::KeyDown(Key, Shift);
    if (!alive || Key == 0) return;

    // The selection is read only now because the handlers above may have changed it.
    DWORD selStart = 0, selEnd = 0;
    if (HandleAllocated())
        SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const DWORD length = DWORD(GetText().size());
    const Boolean allSelected = selEnd == length && selEnd - selStart == length;
    // With one token highlighted Backspace only steps back a token. It empties the value only when
    // the whole text is selected.
    if (Key == VK_BACK && !allSelected) Key = VK_LEFT;
    // A data source or field name is set but there is no field behind it yet, so there is nothing
    // to edit.
    if (!GetField() && (GetDataSource() || !GetDataField().empty())) return;
    TField* field = GetField();
    // A required field may not become empty. The exception is a time token of the "c" format,
    // since deleting it drops the time and keeps the date; with everything selected the date would
    // go too, so that stays barred.
    if ((Key == VK_BACK || Key == VK_DELETE) && field && field->GetRequired() &&
        !(IscFormat() && TimeShowing() && TokeninTimePortion() && !allSelected)) {
        Key = 0;
        return;
    }
    if (Key == VK_RIGHT && Shift.Contains(ssShift) && FTokenPos == 1) {
        SelectAll();
        Key = 0;
        return;
    }
    if (!CanEdit()) {
        // The inherited edit is made read-only as well, so the native control refuses the key too.
        // The flag is lifted again below as soon as editing is possible.
        TCustomEdit::SetReadOnly(true);
        Key = 0;
        return;
    }
    TCustomEdit::SetReadOnly(false);
    // Ctrl combinations, and Tab inside a grid, leave with Key untouched, so later handling still
    // sees them.
    if (Shift.Contains(ssCtrl) || (Key == VK_TAB && IsInGrid(this))) return;
    const Boolean alt = Shift.Contains(ssAlt);
    const Boolean dropped = IsDroppedDown();
    if (!dropped) {
        if (IsValidCharKey(Key) && !alt) {
            if (GetText().empty()) {
                const Boolean timeOnly = isTimeOnlyField();
                // With no text shown, the part this field would display decides whether the value
                // is empty: 0.5 has no day and is empty for a date field, while 45000.0 has no
                // time and is empty for a time-only field. Filling it gives the key tokens to work
                // on.
                if (FDateTime == 0 || (!timeOnly && WholeDay(FDateTime) == 0) ||
                    (timeOnly && FDateTime == WholeDay(FDateTime))) {
                    FillEmptyValue(Key);
                    if (!alive) return;
                    SetModified(true);
                    FTokenPos = 1;
                    HighlightToken(FDateTime);
                }
            } else if (allSelected) {
                // Typing over a fully selected text starts again at the first token.
                FTokenPos = 1;
                HighlightToken(FDateTime);
            }
        }
        if (alt) return;

        // Keys that stand for others.
        const Boolean autoAdvance = FOptions.Contains(kxDTOAutoAdvance);
        // The mapping gives the key's unshifted character. On a US layout the key for = and +
        // yields = with or without Shift, so both signs have to be accepted for stepping up.
        const Char typed = Char(MapVirtualKey(Key, MAPVK_VK_TO_CHAR));
        if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) {
            // Keypad digits become the codes of the main row, so the code below knows one kind of
            // digit: keypad 5 is 101 and becomes 48 + 5 = 53.
            Key = Word(u'0' + (Key - VK_NUMPAD0));
        } else if (typed == u'+' || typed == u'=') {
            Key = VK_UP;
        } else if (typed == u'-') {
            Key = VK_DOWN;
        } else if (typed == u'/' && kxDateSeparator() == u'/' && !(autoAdvance && !FInDigitEdit)) {
            Key = VK_RIGHT;
        }
        // With auto-advance a finished token has already moved on, and a separator typed after it
        // would skip the next one. It therefore moves right only while digits are pending or when
        // auto-advance is off.
        if (!autoAdvance || FInDigitEdit) {
            // VkKeyScan returns the key code in the low byte and Shift as 256. A colon on a US
            // layout is 186 with Shift, so both sides come to 442.
            const SHORT code = SHORT(Key + (Shift.Contains(ssShift) ? 256 : 0));
            if (code == VkKeyScan(kxDateSeparator()) || code == VkKeyScan(kxTimeSeparator())) Key = VK_RIGHT;
        }

        const Boolean letter = IsIntlLetterKey(Key);
        const Boolean digit = IsNumberKey(Key);
        const Boolean editing = Key == VK_DELETE || Key == VK_BACK || Key == VK_UP || Key == VK_DOWN ||
                                Key == VK_HOME || Key == VK_END || letter || digit;
        Boolean savedDigitEdit = false;
        // The record is filled only for the editing keys below. Left, Right and Space pass it on
        // unfilled, so their branches in ApplyKey must not read it.
        TKeyRecord record;
        if (editing) {
            FCleared = false;
            if (Shift.Contains(ssShift) && (Key == VK_END || Key == VK_HOME)) {
                SelectAll();
                Key = 0;
                return;
            }
            if (Key == VK_DELETE && FInDigitEdit) {
                Key = 0;
                return;
            }
            // The flag is lowered so that only a digit that still waits for another raises it
            // again. Its old state goes along to ApplyKey, which puts it back when the key is
            // refused.
            if (letter || digit) {
                savedDigitEdit = FInDigitEdit;
                FInDigitEdit = false;
            }
            if (FDateTime == 0 && (Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN))
                FDateTime = Date();
            FillKeyRecord(record);
            EnableEdit();
            if (!alive) return;
        }
        // Both are copies because ApplyKey changes the value and receives Key by reference, and
        // the tests after it need the state from before.
        const TDateTime previous = FDateTime;
        const Word key = Key;
        Boolean consumed = false;
        ApplyKey(Key, Shift, record, savedDigitEdit, consumed);
        if (!alive) return;
        const Boolean stepping = key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || letter;
        const Boolean deleting = key == VK_DELETE || key == VK_BACK;
        // Steps, letters and completed digits have so far changed only the record, and this writes
        // it to the value. Deleting has already set the value itself, and a digit still waiting
        // for its partner must not be encoded yet.
        if (!consumed && (stepping || deleting || (digit && !FInDigitEdit))) {
            if (!deleting) {
                ReEncodeDateTime(record.Year, record.Month, record.Day, record.Hour, record.Min, record.Sec,
                                 record.MSec);
                if (!alive) return;
                // The "c" format leaves out a midnight: the time tokens go.
                if (isDateTimeField() && IscFormat() && TimePart(previous) != 0 && record.Hour == 0 &&
                    record.Min == 0 && record.Sec == 0) {
                    // For example, Up on hour 23 at 23:00:00 wraps to 0. The time vanishes from
                    // the text, so the position falls back to the last token still shown.
                    FTokenPos = GetMaxVisibleToken();
                    HighlightToken(FDateTime);
                }
            }
            // The value is now up to date, so a date held back for half-typed digits must not be
            // applied by a later click.
            FDigitDateTime = 0;
            SetModified(true);
        }
        if (consumed) {
            Key = 0;
            return;
        }
    }
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END: Key = 0; break;
    case VK_DELETE:
    case VK_BACK:
        if (!FInDigitEdit) Key = 0;
        break;
    default: break;
    }
}

void TkxDBCustomDateTimePicker::FillEmptyValue(Word Key) {
    TControlGuard alive(this);
    EnableEdit();
    if (!alive) return;
    if (isTimeOnlyField()) {
        const Boolean digit = IsNumberKey(Key) || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
        // A typed digit starts from midnight, so the parts not yet typed are zero. Any other key
        // starts from the present time.
        FDateTime = digit ? 0 : TimePart(Now());
        SetText(GetDateTimeDisplayText(FDateTime));
        return;
    }
    const TDateTime today = Date();
    TDateTime value = today;
    // Today is used only if the bounds allow it. A minimum after today or a maximum before today
    // takes its place, and a bound of 0 means that none is set.
    if (FMinDate != 0 && WholeDay(FMinDate) > today) {
        value = FMinDate;
    } else if (FMaxDate != 0 && WholeDay(FMaxDate) < today) {
        value = FMaxDate;
    } else if (FAutoFillDateAndTime) {
        value = IsDateOnlyField() || IscFormat() ? today : Now();
    } else if (GetFormatStr().find(u'd') == String::npos) {
        Word y, m, d;
        DecodeDate(today, y, m, d);
        // The format shows no day, so the first of the month is taken; a hidden 31 would not fit
        // into a shorter month chosen later.
        value = EncodeDate(y, m, 1);
    }
    // The field is assigned directly and the text set by hand; the caller marks the change and
    // highlights the first token.
    FDateTime = value;
    SetText(GetDateTimeDisplayText(FDateTime));
}

// ---- the key table

void TkxDBCustomDateTimePicker::ApplyKey(Word& Key, TShiftState /*Shift*/, TKeyRecord& R, Boolean SavedDigitEdit,
                                         Boolean& Consumed) {
    // Steps, letters and digits change the record and leave the encoding to DoKeyDown, while
    // deleting and moving act on the value at once. Consumed is set only for a letter or digit
    // that was refused, and then the record is thrown away.
    TControlGuard alive(this);
    const String& token = R.Token;
    const Char first = FirstLetter(token);
    const auto caretShown = [&] {
        if (HandleAllocated()) ShowCaret(GetHandle());
    };
    switch (Key) {
    case VK_DELETE:
    case VK_BACK: {
        if (FInDigitEdit) {
            const Integer caret = GetSelStart();
            if (caret > R.Start) {
                SetSelStart(caret - 1);
                SetSelLength(1);
                SetSelText(String());
            }
            return;
        }
        TField* field = GetField();
        if (isTimeOnlyField() && field && field->GetDataType() == ftDateTime) {
            // The picker shows only the time of a field that also stores a date. Deleting
            // therefore removes just the time: 45000.75 becomes 45000.
            SetDateTime(WholeDay(FDateTime));
            if (!alive) return;
            SetText(String());
            caretShown();
            FTokenPos = 1;
            FCleared = true;
        } else if (IsDateOnlyField()) {
            SetDate(0);
            if (!alive) return;
            caretShown();
            FTokenPos = 1;
        } else if (IscFormat() && TimeShowing() && TokeninTimePortion()) {
            // Deleting a time token of the "c" format keeps the date. The time is then no longer
            // shown, so the highlight goes to the last visible token.
            SetDateTime(WholeDay(FDateTime));
            if (!alive) return;
            FTokenPos = GetMaxVisibleToken();
            HighlightToken(FDateTime);
        } else {
            SetDateTime(0);
            if (!alive) return;
            SetText(String());
            caretShown();
            FTokenPos = 1;
            FCleared = true;
        }
        return;
    }
    case VK_SPACE:
    case VK_RIGHT: {
        // This counts the tokens of the format and not those on screen, so Right can still go on
        // to a time that the "c" format hides at midnight.
        if (FTokenPos < GetMaxTokens(GetFormatStr())) {
            InDigitEditUpdateRecord();
            if (IscFormat()) {
                Integer start = 0, len = 0;
                String next;
                GetDatetimeToken(FDateTime, FTokenPos + 1, start, len, next);
                // A next token that starts at or after the end of the text is one that is not
                // being shown.
                if (start >= Integer(GetText().size())) {
                    // The time is hidden: it appears, set to now.
                    EnableEdit();
                    if (!alive) return;
                    TDateTime value;
                    if (WholeDay(FDateTime) != 0)
                        value = Combine(WholeDay(FDateTime), TimePart(Now()));
                    else
                        value = Date();
                    TKeyRecord parts;
                    DecodeDateTime(value, parts.Year, parts.Month, parts.Day, parts.Hour, parts.Min, parts.Sec,
                                   parts.MSec);
                    parts.Day = Word(std::min<Integer>(parts.Day, DaysThisMonth(parts.Month, parts.Year)));
                    SetDateTime(Combine(EncodeDate(parts.Year, parts.Month, parts.Day),
                                        EncodeTime(parts.Hour, parts.Min, parts.Sec, parts.MSec)));
                    if (!alive) return;
                    SetModified(true);
                }
            }
            // If the new time happens to be hidden as well, the position stays on a token that can
            // be seen.
            FTokenPos = std::min(FTokenPos + 1, GetMaxVisibleToken());
            HighlightToken(FDateTime);
        } else if (FInDigitEdit) {
            // On the last token there is nowhere to go, so Right merely completes the digits typed
            // so far.
            InDigitEditUpdateRecord();
            if (!alive) return;
            HighlightToken(FDateTime);
        }
        return;
    }
    case VK_LEFT:
        InDigitEditUpdateRecord();
        if (!alive) return;
        // The position never drops below 1, and one that lies past the visible tokens comes back
        // to the last of them.
        FTokenPos = std::max(1, std::min(FTokenPos - 1, GetMaxVisibleToken()));
        HighlightToken(FDateTime);
        return;
    case VK_UP:
    case VK_DOWN: {
        InDigitEditUpdateRecord();
        if (!alive) return;
        // Committing pending digits may have changed the value, so the record is read again.
        // Otherwise the step would start from the old number and undo what was typed.
        FillKeyRecord(R);
        const Boolean up = Key == VK_UP;
        if (IsAMPMToken(token)) {
            // There are only two halves of the day, so Up and Down do the same: 9 becomes 21 and
            // 21 becomes 9.
            R.Hour = Word(R.Hour < 12 ? R.Hour + 12 : R.Hour - 12);
        } else if (first == u'd' || first == u'm' || first == u'y') {
            IncDate(R, token, up ? 1 : -1, true);
        } else if (first == u'h') {
            // Time parts wrap without carrying over: Up from 23 gives 0 on the same day, and Down
            // from 0 gives (0 + 23) % 24 = 23.
            R.Hour = Word(up ? (R.Hour + 1) % 24 : (R.Hour + 23) % 24);
        } else if (first == u'n') {
            const Integer step = FInterval->GetMinutesInterval();
            const Boolean round = FInterval->GetRoundMinutes();
            Integer m = R.Min;
            // With a step of 15 and rounding, Up from 50 gives 65 % 60 = 5, rounded down to 0.
            // Down from 50 first falls to the multiple 45, and only the next Down gives 30.
            // Without rounding, Down from 5 gives 50. The arithmetic relies on a step from 1 to
            // 60.
            if (up) {
                m = (m + step) % 60;
                if (round) m = m / step * step;
            } else if (round && m % step != 0) {
                m = m / step * step;
            } else {
                m = (m - step + 60) % 60;
            }
            R.Min = Word(m);
        } else if (first == u's') {
            R.Sec = Word(up ? (R.Sec + 1) % 60 : (R.Sec + 59) % 60);
        }
        return;
    }
    case VK_END:
    case VK_HOME: {
        InDigitEditUpdateRecord();
        if (!alive) return;
        FillKeyRecord(R);
        const Boolean end = Key == VK_END;
        if (IsAMPMToken(token)) {
            // The clock hour is kept and only the half of the day changes: End turns 3 into 15 and
            // Home turns 15 into 3. An hour already in that half stays.
            if (end && R.Hour < 12) R.Hour = Word(R.Hour + 12);
            if (!end && R.Hour > 11) R.Hour = Word(R.Hour - 12);
        } else if (IsDayToken(token)) {
            // In the month of a bound the bound's own day is the limit: with a maximum of 20 March
            // 2024, End gives 20 and not 31.
            if (end)
                R.Day = Word(R.Year == R.MaxYear && R.Month == R.MaxMonth ? R.MaxDay : DaysThisMonth(R.Month, R.Year));
            else
                R.Day = Word(R.Year == R.MinYear && R.Month == R.MinMonth ? R.MinDay : 1);
        } else if (IsWeekdayToken(token)) {
            Integer firstDay = 1, lastDay = 7;
            GetFirstLastDayOfWeek(firstDay, lastDay);
            const TDateTime base = WholeDay(FDateTime);
            const Integer weekday = DayOfWeek(base);
            // Adding 7 keeps the remainder positive when the week does not start on Sunday. For a
            // week from Monday (2) to Sunday (1) and a Wednesday (4), End moves (1 - 4 + 7) % 7 =
            // 4 days on and Home (4 - 2 + 7) % 7 = 2 days back.
            TDateTime day = end ? base + (lastDay - weekday + 7) % 7 : base - (weekday - firstDay + 7) % 7;
            if (end && !LessThanOrEqual(day, R.MaxDate)) day = R.MaxDate;
            if (!end && !LessThanOrEqual(R.MinDate, day)) day = R.MinDate;
            SetYMD(R.Year, R.Month, R.Day, day);
        } else if (first == u'h') {
            R.Hour = end ? 23 : 0;
        } else if (first == u'n') {
            R.Min = end ? 59 : 0;
        } else if (first == u's') {
            R.Sec = end ? 59 : 0;
        } else if (IsMonthToken(token)) {
            // In the bound's year the month must also leave room for the current day. With a
            // maximum of 20 March and day 25, March would pass the bound, so End stops at
            // February.
            if (end)
                R.Month = Word(R.Year == R.MaxYear ? R.MaxMonth - (R.MaxDay < R.Day ? 1 : 0) : 12);
            else
                R.Month = Word(R.Year == R.MinYear ? R.MinMonth + (R.Day < R.MinDay ? 1 : 0) : 1);
        } else if (first == u'y') {
            // End picks the last year in which the present month and day still lie within the
            // bound: for 4 July and a maximum of 20 March 2024 that is 2023. Home does the same
            // from the other side.
            if (end) {
                const Boolean after = R.Month > R.MaxMonth || (R.Month == R.MaxMonth && R.Day > R.MaxDay);
                R.Year = Word(R.MaxYear - (after ? 1 : 0));
            } else {
                const Boolean before = R.Month < R.MinMonth || (R.Month == R.MinMonth && R.Day < R.MinDay);
                R.Year = Word(R.MinYear + (before ? 1 : 0));
            }
        }
        return;
    }
    case VK_F2: HighlightToken(FDateTime); return;
    default: break;
    }
    const Char letter = Char(MapVirtualKey(Key, MAPVK_VK_TO_CHAR));
    if (IsIntlLetterKey(Key)) {
        // Names are compared by their first character exactly, so the letter is raised to upper
        // case. A key that maps to no character is tried by its own code.
        const Char upper = letter != 0 ? UpperChar(letter) : Char(Key);
        if (IsMonthNameToken(token)) {
            // The first search accepts only months long enough for the current day, so J on 31
            // January finds July and passes over June. If none fits, as with F on that day, the
            // second search ignores the length.
            if (!GetNextMonth(R, upper, false)) GetNextMonth(R, upper, true);
        } else if (IsWeekdayToken(token)) {
            GetNextDay(R, upper);
        } else if (IsAMPMToken(token)) {
            R.Hour = Word(GetNextAMPM(R, upper));
        } else {
            // This token takes no letters. The digit state goes back to what it was, so half-typed
            // digits survive a stray letter.
            FInDigitEdit = SavedDigitEdit;
            Consumed = true;
        }
        return;
    }
    if (IsNumberKey(Key)) {
        const Integer value = GetNewDateTimeValue(R, Key - u'0');
        if (!alive) return;
        // A negative result is a refusal. The earlier digits stay in the text and the next key can
        // still complete them.
        if (value < 0) {
            MessageBeep(MB_OK);
            FInDigitEdit = SavedDigitEdit;
            Consumed = true;
            return;
        }
        switch (first) {
        case u'd': R.Day = Word(value); break;
        case u'h': R.Hour = Word(GetNewHour(R.Hour, value)); break;
        case u'm': R.Month = Word(value); break;
        case u'n': R.Min = Word(value); break;
        case u's': R.Sec = Word(value); break;
        case u'y': R.Year = Word(value); break;
        default: break;
        }
        if (FOptions.Contains(kxDTOAutoAdvance) && !FInDigitEdit && FTokenPos != GetMaxVisibleToken()) {
            // The value is encoded before moving on because HighlightToken works from FDateTime,
            // which would otherwise still lack the new part.
            ReEncodeDateTime(R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
            if (!alive) return;
            ++FTokenPos;
            HighlightToken(FDateTime);
        }
        if (FInDigitEdit) {
            if (isTimeOnlyField()) {
                FDateTime = EncodeTime(R.Hour, R.Min, R.Sec, R.MSec);
            } else {
                // Half-typed digits may already form a usable date. It is kept aside in
                // FDigitDateTime without touching the value, and a mouse click picks it up. A
                // first digit 0 for a day or month forms no date and is passed over.
                Integer year = R.Year;
                if (year < 100) year = Get4DigitFrom2DigitYear(year, R.Month, R.Day, FEpoch);
                TDateTime date = 0;
                if (R.Month != 0 && R.Day != 0 && kxDoEncodeDate(Word(year), R.Month, R.Day, date) &&
                    Within(date, R.MinDate, R.MaxDate))
                    FDigitDateTime = Combine(date, EncodeTime(R.Hour, R.Min, R.Sec, R.MSec));
            }
        }
    }
}

// ---- stepping dates

void TkxDBCustomDateTimePicker::IncDate(TKeyRecord& R, const String& Token, Integer Delta, Boolean Wrap) {
    // FDateTime is the starting point but only the record is changed. With Wrap a step stays
    // inside the larger unit, a day in its month or a month in its year; without it the whole date
    // moves on the calendar, and a step past the bound is dropped.
    const TDateTime base = WholeDay(FDateTime);
    const TDateTime min = WholeDay(R.MinDate);
    const TDateTime max = WholeDay(R.MaxDate);
    const auto takeDate = [&](TDateTime Value) { SetYMD(R.Year, R.Month, R.Day, Value); };
    if (IsDayToken(Token) || (IsWeekdayToken(Token) && Delta != 1 && Delta != -1)) {
        if ((base < 0 && base + Delta < min) || (base > 0 && base + Delta > max)) return;
        const TDateTime next = base + Delta;
        if (Delta <= 0) {
            if (!Wrap && next < min) return;
            if (Wrap) {
                const Integer days = DaysThisMonth(R.Month, R.Year);
                const Integer k = std::abs(Delta) % days;
                // Counts back past the first of the month to its end: day 1 less 1 in a month of
                // 31 gives 31, and day 3 less 5 in a month of 30 gives 30 + 3 - 5 = 28.
                const Integer day = k < R.Day ? R.Day - k : days + R.Day - k;
                const TDateTime date = EncodeDate(R.Year, R.Month, Word(day));
                if (date < min)
                    takeDate(min);
                else if (date <= max)
                    R.Day = Word(day);
                else
                    takeDate(max);
            } else {
                takeDate(next);
            }
        } else {
            if (!Wrap && next > max) return;
            if (Wrap) {
                if (next <= max) {
                    Word y, m, d;
                    DecodeDate(next, y, m, d);
                    // Only the day is taken over while month and year stay, which makes the wrap:
                    // 31 January plus 1 is 1 February, and so the result is 1 January.
                    R.Day = d;
                } else {
                    takeDate(max);
                }
            } else {
                takeDate(next);
            }
        }
        return;
    }
    if (IsWeekdayToken(Token)) {
        Integer firstDay = 1, lastDay = 7;
        GetFirstLastDayOfWeek(firstDay, lastDay);
        const Integer weekday = DayOfWeek(base);
        // The step goes round within one week: from its last day it goes 6 days back to the first,
        // and from the first 6 days on to the last. A bound inside that week then cuts it short.
        TDateTime date;
        if (Delta > 0)
            date = weekday == lastDay ? base - 6 : base + 1;
        else
            date = weekday == firstDay ? base + 6 : base - 1;
        if (date < min) date = min;
        if (date > max) date = max;
        takeDate(date);
        return;
    }
    const Boolean month = IsMonthToken(Token);
    if (!month && FirstLetter(Token) != u'y') return;
    TDateTime next = 0;
    // A year is stepped as 12 months. A step that leaves the range of dates raises EConvertError,
    // and the record then keeps its date.
    try {
        next = kxdbdatetimepicker::IncMonth(base, month ? Delta : 12 * Delta);
    } catch (const EConvertError&) {
        return;
    }
    next = WholeDay(next);
    // Only the bound that the step moves toward is tested.
    const Boolean inside = Delta <= 0 ? next >= min : next <= max;
    if (!Wrap) {
        if (inside) takeDate(next);
        return;
    }
    if (!inside) {
        takeDate(Delta <= 0 ? min : max);
        return;
    }
    Word y, m, d;
    DecodeDate(next, y, m, d);
    // Taking the month alone lets December step to January of the same year. The day may be too
    // long for the new month here; ReEncodeDateTime shortens it.
    if (month) {
        R.Month = m;
    } else {
        R.Year = y;
        // Needed for leap days: 29 February 2024 stepped up a year has to become 28 February 2025.
        R.Day = Word(std::min<Integer>(R.Day, DaysThisMonth(R.Month, R.Year)));
    }
}

Boolean TkxDBCustomDateTimePicker::GetNextMonth(TKeyRecord& R, Char Letter, Boolean Loose) {
    const Word m0 = R.Month;
    const Boolean shortNames = R.Token == u"mmm";
    Word y, m, d;
    DecodeDate(FDateTime, y, m, d);
    // The strict form also asks that the month can hold the current day in the current year, so
    // the day need not be shortened.
    const auto matches = [&](Integer Month) {
        const String name = shortNames ? kxShortMonthNames(Month) : kxLongMonthNames(Month);
        return !name.empty() && name[0] == Letter && (Loose || DaysThisMonth(Month, y) >= d);
    };
    for (Integer month = m0 + 1; month <= 12; ++month)
        if (matches(month)) {
            // The step is made without wrapping, so a month beyond a bound leaves the record as it
            // was. R.Month still equals m0 then, and the search goes on with the earlier months of
            // the year.
            IncDate(R, R.Token, month - m0, false);
            break;
        }
    if (R.Month == m0 && m0 > 1)
        for (Integer month = 1; month < m0; ++month)
            if (matches(month)) {
                IncDate(R, R.Token, month - m0, false);
                break;
            }
    return R.Month != m0;
}

Boolean TkxDBCustomDateTimePicker::GetNextDay(TKeyRecord& R, Char Letter) {
    Integer firstDay = 1, lastDay = 7;
    GetFirstLastDayOfWeek(firstDay, lastDay);
    const TDateTime base = WholeDay(FDateTime);
    const Integer weekday = DayOfWeek(base);
    const auto matches = [&](Integer Day) {
        const String s = kxShortDayNames(Day), l = kxLongDayNames(Day);
        return (!s.empty() && s[0] == Letter) || (!l.empty() && l[0] == Letter);
    };
    // Looks at the remaining days of this week first and stops where the next one would start.
    // From Tuesday (3), T passes Wednesday and finds Thursday, 2 days on.
    for (Integer i = 1; i < 7; ++i) {
        const Integer day = (weekday - 1 + i) % 7 + 1;
        if (day == firstDay) break;
        if (matches(day)) {
            if (LessThanOrEqual(base + i, R.MaxDate)) {
                SetYMD(R.Year, R.Month, R.Day, base + i);
                return true;
            }
            break;
        }
    }
    // Nothing usable lies ahead, so the days from the week's start up to today are tried. In a
    // week that starts on Sunday, S on a Saturday finds that Sunday, 6 days back.
    for (Integer day = firstDay; day != weekday; day = day % 7 + 1) {
        if (!matches(day)) continue;
        const TDateTime date = base - (weekday - day + 7) % 7;
        if (!Within(date, R.MinDate, R.MaxDate)) return false;
        SetYMD(R.Year, R.Month, R.Day, date);
        return true;
    }
    return false;
}

// Returns the hour moved into the half that the letter names, or the same hour if it is there
// already or the letter fits neither. P turns 9 into 21, and A turns 21 into 9.
Integer TkxDBCustomDateTimePicker::GetNextAMPM(const TKeyRecord& R, Char Letter) {
    const String token = R.Token;
    String lower;
    for (Char c : token) lower += LowerChar(c);
    const Integer hour = R.Hour;
    if (lower == u"am/pm" || lower == u"a/p") {
        if (hour < 12 && Letter == u'P') return hour + 12;
        if (hour >= 12 && Letter == u'A') return hour - 12;
        return hour;
    }
    if (lower == u"ampm") {
        const String am = kxTimeAMString(), pm = kxTimePMString();
        const Char a = am.empty() ? Char(0) : UpperChar(am[0]);
        const Char p = pm.empty() ? Char(0) : UpperChar(pm[0]);
        // When both strings begin alike the letter cannot tell them apart, so any letter key
        // switches to the other half.
        if (a == p) return hour < 12 ? hour + 12 : hour - 12;
        if (Letter == p && hour < 12) return hour + 12;
        if (Letter == a && hour >= 12) return hour - 12;
    }
    return hour;
}

// ---- digits

Boolean TkxDBCustomDateTimePicker::SingleDigitOnly(const TKeyRecord& R, Integer V) {
    switch (FirstLetter(R.Token)) {
    case u'd': return V > 3;
    case u'h': return isAMPM(GetFormatStr()) ? V > 1 : V > 2;
    case u'm': return V > 1;
    case u'n':
    case u's': return V > 5;
    default: return false;
    }
}

// Besides testing V this may adjust other parts of the record to make room for it. That does no
// harm on a refusal, because the caller then drops the record without encoding it.
Boolean TkxDBCustomDateTimePicker::ValidValue(TKeyRecord& R, Integer V, Boolean FourDigitYear) {
    const String fmt = GetFormatStr();
    const auto position = [&](auto Match) {
        for (std::size_t i = 0; i < fmt.size(); ++i)
            if (Match(fmt[i])) return Integer(i + 1);
        return 0;
    };
    switch (FirstLetter(R.Token)) {
    case u'd': {
        if (V < 1 || V > 31) return false;
        const Integer dPos = position([](Char c) { return c == u'd'; });
        const Integer mPos = position([](Char c) { return c == u'm' || c == u'M'; });
        const Integer yPos = position([](Char c) { return c == u'y' || c == u'Y'; });
        // The day comes before the month in the format, so the month is still to be typed and may
        // give way. Since January has 31 days it takes every V let through above: 31 typed in
        // April becomes 31 January for now.
        if (dPos < mPos && DaysThisMonth(R.Month, R.Year) < V) {
            Word month = 1;
            while (month < 12 && DaysThisMonth(month, R.Year) < V) ++month;
            R.Month = month;
        }
        // For a month-day-year format, where the year is still to come, 29 February moves to the
        // next leap year. 2023 gives 2023 / 4 * 4 + 4 = 2024; 1897 gives 1900, which is not a leap
        // year, and so 1904.
        if (V == 29 && R.Month == 2 && !IsLeapYear(R.Year) && dPos < yPos) {
            Integer year = R.Year / 4 * 4 + 4;
            if (!IsLeapYear(Word(year))) year += 4;
            R.Year = Word(year);
        }
        if (DaysThisMonth(R.Month, R.Year) < V) return false;
        TDateTime date = 0;
        return TryEncodeDate(R.Year, R.Month, Word(V), date) && Within(date, R.MinDate, R.MaxDate);
    }
    case u'h': return isAMPM(fmt) ? V <= 12 : V < 24;
    case u'm': {
        if (V < 1 || V > 12) return false;
        // The day yields to the month, so 02 can be typed on 31 January; the day becomes 28 or 29.
        R.Day = Word(std::min<Integer>(R.Day, DaysThisMonth(V, R.Year)));
        TDateTime date = 0;
        return TryEncodeDate(R.Year, Word(V), R.Day, date) && Within(date, R.MinDate, R.MaxDate);
    }
    case u'n':
    case u's': return V < 60;
    case u'y': {
        TDateTime date = 0;
        if (!FourDigitYear) {
            const Integer year = Get4DigitFrom2DigitYear(V, R.Month, R.Day, FEpoch);
            return year > 0 && year <= 9999 && kxDoEncodeDate(Word(year), R.Month, R.Day, date) &&
                   Within(date, R.MinDate, R.MaxDate);
        }
        // Unlike the month, a typed year does not shorten the day: 2023 on a 29 February forms no
        // date and is refused.
        if (V == 0 || !kxDoEncodeDate(Word(V), R.Month, R.Day, date)) return false;
        if (!LessThanOrEqual(R.MinDate, date)) return false;
        return FMaxDate == 0 || LessThanOrEqual(date, R.MaxDate);
    }
    default: return false;
    }
}

// Returns the number now in the token, or -1 for a refusal. A completed number is ready to encode,
// while an incomplete one is written only to the text with FInDigitEdit raised. DoKeyDown must
// have lowered that flag before, or a finished token would look unfinished.
Integer TkxDBCustomDateTimePicker::GetNewDateTimeValue(TKeyRecord& R, Integer Digit) {
    const String& token = R.Token;
    const Integer start = R.Start;
    const Integer caret = GetSelStart();
    const String text = GetText();
    // The digits typed earlier are kept only in the text. A character that is not a digit, or a
    // position outside the text, counts as 0.
    const auto digitAt = [&](Integer I) {
        return I >= 0 && I < Integer(text.size()) && text[std::size_t(I)] >= u'0' && text[std::size_t(I)] <= u'9'
                   ? Integer(text[std::size_t(I)] - u'0')
                   : 0;
    };
    const auto setPart = [&](Integer V) {
        switch (FirstLetter(token)) {
        case u'd': R.Day = Word(V); break;
        case u'h': R.Hour = Word(GetNewHour(R.Hour, V)); break;
        case u'm': R.Month = Word(V); break;
        case u'n': R.Min = Word(V); break;
        case u's': R.Sec = Word(V); break;
        case u'y': R.Year = Word(V); break;
        default: break;
        }
    };
    const auto showCaret = [&] {
        if (HandleAllocated()) ShowCaret(GetHandle());
    };
    if (IsTwoDigitToken(token)) {
        // A caret one place into the token means that one digit is already there: after 1, the
        // digit 2 gives 1 * 10 + 2 = 12. The caret is the only count of typed digits, so nothing
        // may move it between two of them.
        if (caret == start + 1) {
            Integer v = digitAt(start) * 10 + Digit;
            if (!ValidValue(R, v, false)) return -1;
            if (token == u"yy") v = Get4DigitFrom2DigitYear(v, R.Month, R.Day, FEpoch);
            setPart(v);
            ReEncodeDateTime(R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
            RefreshText();
            HighlightToken(FDateTime);
            return v;
        }
        const Integer v = Digit;
        if (!SingleDigitOnly(R, v)) {
            if (token == u"yy" && !isvalid2year(Digit)) return -1;
            // The digit replaces the whole token and the caret goes right behind it, where the
            // branch above looks for it when the second digit comes.
            SetSelStart(start);
            SetSelLength(R.Len);
            SetSelText(String(1, Char(u'0' + Digit)));
            SetSelStart(start + 1);
            SetSelLength(0);
            showCaret();
            FInDigitEdit = true;
            return v;
        }
        if (!ValidValue(R, v, false)) return -1;
        // Padded to the width of the token, so 5 shows as 05 for dd and as 5 for d.
        const String shown = token.size() == 2 ? String(u"0") + Char(u'0' + Digit) : String(1, Char(u'0' + Digit));
        SetSelStart(start);
        SetSelLength(R.Len);
        SetSelText(shown);
        SetSelStart(start);
        SetSelLength(Integer(shown.size()));
        return v;
    }
    if (token == u"yyyy") {
        // Three digits stand before the caret and this is the fourth: 202 followed by 4 gives
        // 2024. Only now is the year tested, as shorter ones would mostly lie outside the bounds.
        if (caret == start + 3) {
            Integer v = 0;
            for (Integer i = 0; i < 3; ++i) v = v * 10 + digitAt(start + i);
            v = v * 10 + Digit;
            if (!ValidValue(R, v, true) && v != 0) return -1;
            // Four zeros name no year, so the year of FEntryDateTime is put back instead of
            // refusing the key.
            if (v == 0) {
                Word y, m, d;
                DecodeDate(FEntryDateTime, y, m, d);
                v = y;
            }
            R.Year = Word(v);
            ReEncodeDateTime(R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
            RefreshText();
            HighlightToken(FDateTime);
            return v;
        }
        const Integer typedCount = std::max(0, caret - start);
        Integer v = 0;
        for (Integer i = 0; i < typedCount; ++i) v = v * 10 + digitAt(start + i);
        v = v * 10 + Digit;
        String shown = IntToStr(v);
        const std::size_t width = std::size_t(typedCount + 1);
        // Leading zeros are restored because the caret counts the digits: 0 followed by 5 has the
        // value 5 but must show as 05, or the next digit would be taken for the second.
        if (shown.size() <= width) shown = String(width - shown.size(), u'0') + shown;
        // Later digits replace just those typed so far. For the first one the selection is left
        // alone, so it overwrites the highlighted token.
        if (caret != start) {
            SetSelStart(start);
            SetSelLength(typedCount);
        }
        SetSelText(shown);
        SetSelStart(start + Integer(shown.size()));
        SetSelLength(0);
        FInDigitEdit = true;
        return v;
    }
    return -1;
}

// Settles digits that were left unfinished when another key or a click arrives. Callers run it
// before they move or step, so that the half-typed number becomes part of the value first.
void TkxDBCustomDateTimePicker::InDigitEditUpdateRecord() {
    if (IsDroppedDown() || !FInDigitEdit) return;
    // Lowered before the value is set, so a nested call made on the way returns at once.
    FInDigitEdit = false;
    TKeyRecord R;
    FillKeyRecord(R);
    const String& token = R.Token;
    const Integer caret = GetSelStart();
    const String text = GetText();
    const auto digitAt = [&](Integer I) {
        return I >= 0 && I < Integer(text.size()) && text[std::size_t(I)] >= u'0' && text[std::size_t(I)] <= u'9'
                   ? Integer(text[std::size_t(I)] - u'0')
                   : 0;
    };
    const Char first = FirstLetter(token);
    TControlGuard alive(this);
    // One digit was typed, and it stands for the whole number: 3 is the 3rd or March. A 0 is no
    // day or month, so the old one stays, while hours, minutes and seconds accept it.
    if (IsTwoDigitToken(token) && caret != R.Start) {
        const Integer d = digitAt(R.Start);
        switch (first) {
        case u'd':
            if (d != 0) R.Day = Word(d);
            break;
        case u'm':
            if (d != 0) R.Month = Word(d);
            break;
        case u'h': R.Hour = Word(GetNewHour(R.Hour, d)); break;
        case u'n': R.Min = Word(d); break;
        case u's': R.Sec = Word(d); break;
        case u'y': R.Year = Word(Get4DigitFrom2DigitYear(d, R.Month, R.Day, FEpoch)); break;
        default: break;
        }
        ReEncodeDateTime(R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
    } else if (IsTwoDigitToken(token) || token == u"yyyy") {
        // The number of digits typed decides how a year is read: one or two are expanded around
        // FEpoch like a short year, and three are taken as they stand, except that 000 changes
        // nothing.
        const Integer k = caret - R.Start;
        Integer v = -1;
        if (k == 1) {
            v = Get4DigitFrom2DigitYear(digitAt(R.Start), R.Month, R.Day, FEpoch);
        } else if (k == 2) {
            v = Get4DigitFrom2DigitYear(digitAt(R.Start) * 10 + digitAt(R.Start + 1), R.Month, R.Day, FEpoch);
        } else if (k == 3) {
            v = digitAt(R.Start) * 100 + digitAt(R.Start + 1) * 10 + digitAt(R.Start + 2);
            if (v == 0) v = -1;
        } else if (k == 0) {
            // The caret is at the token's start, so no digit is left. Day, month and hour keep
            // their value, minutes and seconds become 0, and a year is read as a typed 0.
            switch (first) {
            case u'y': v = Get4DigitFrom2DigitYear(0, R.Month, R.Day, FEpoch); break;
            case u'd': v = R.Day; break;
            case u'm': v = R.Month; break;
            case u'h': v = R.Hour; break;
            default: v = 0; break;
            }
        }
        if (v >= 0) {
            switch (first) {
            case u'd':
                if (v != 0) R.Day = Word(v);
                break;
            case u'm':
                if (v != 0) R.Month = Word(v);
                break;
            case u'h': R.Hour = Word(v); break;
            case u'n': R.Min = Word(v); break;
            case u's': R.Sec = Word(v); break;
            case u'y': R.Year = Word(v); break;
            default: break;
            }
            ReEncodeDateTime(R.Year, R.Month, R.Day, R.Hour, R.Min, R.Sec, R.MSec);
        }
    }
    if (!alive) return;
    // The text is rebuilt from the value whether or not the digits were accepted, so nothing
    // half-typed stays on screen.
    RefreshText();
    HighlightToken(FDateTime);
    SetModified(true);
}

// Turns a set of parts into the new value, if it is a possible one within the bounds. If not, the
// value is kept and the text drawn again from it, which also removes digits that did not count.
void TkxDBCustomDateTimePicker::ReEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                                                 Word MSec) {
    if (isTimeOnlyField()) {
        SetTime(EncodeTime(Hour, Min, Sec, MSec));
        return;
    }
    // A step past a bound's month (Home or End on the month of the bound's
    // year) names no month: the value stays.
    if (Month < 1 || Month > 12 || Year < 1 || Year > 9999) {
        RefreshText();
        return;
    }
    // Lets the month change under a long day: a step from 31 January to February gives the 28th or
    // 29th.
    Day = Word(std::min<Integer>(Day, DaysThisMonth(Month, Year)));
    const TDateTime value = Combine(EncodeDate(Year, Month, Day), EncodeTime(Hour, Min, Sec, MSec));
    if (Within(value, GetValidMinDate(), GetValidMaxDate()))
        SetDateTime(value);
    else
        RefreshText();
}

// ---- KeyPress

void TkxDBCustomDateTimePicker::KeyPress(Char& Key) {
    // The hosting grid sees the character before the picker does, and its handlers may clear it or
    // destroy this control.
    TControlGuard alive(this);
    if (auto* grid = dynamic_cast<TCustomGrid*>(GetParent())) {
        (grid->*(&TKeyAccess::KeyPress))(Key);
        if (!alive || Key == 0) return;
    }
    // Control characters other than Backspace go on even if the picker cannot be edited, so
    // combinations that change nothing still work there.
    const Boolean control = Key < u' ' && Key != Char(VK_BACK);
    if (!control && !CanEdit()) return;
    const Char original = Key;
    TCustomEdit::KeyPress(Key);
    if (!alive) return;
    // If the text is still empty when the character arrives, Space enters the present date and
    // time.
    if (Key == u' ' && GetText().empty()) {
        Key = 0;
        if (!GetField() && (GetDataSource() || !GetDataField().empty())) return;
        EnableEdit();
        if (!alive) return;
        SetDateTime(Now());
        if (!alive) return;
        SetModified(true);
        HighlightToken(FDateTime);
        return;
    }
    // Inherited handling that used up the character counts as an edit.
    if (Key == 0 && original != 0) SetModified(true);
    if (Key >= u' ' && GetField() && !GetField()->IsValidChar(Key)) {
        MessageBeep(MB_OK);
        Key = 0;
        return;
    }
    const Boolean inGrid = IsInGrid(this);
    // KeyDown has already acted on these keys, so the characters are dropped; otherwise the edit
    // control would insert them into the formatted text.
    if (Key == Char(VK_BACK) || Key == Char(24) || (Key >= 32 && Key <= 255)) {
        Key = 0;
    } else if (Key == Char(VK_TAB)) {
        if (inGrid) Key = 0;
    } else if (Key == Char(VK_RETURN)) {
        Key = 0;
        // Outside a grid Enter completes half-typed digits.
        if (!inGrid) {
            InDigitEditUpdateRecord();
            if (!alive) return;
            HighlightToken(FDateTime);
        }
    } else if (Key == Char(VK_ESCAPE)) {
        Key = 0;
        if (FSkipEscapeReset) {
            // The Escape that closed the calendar leaves its character behind.
            FSkipEscapeReset = false;
            if (GetText().empty() && HandleAllocated()) ShowCaret(GetHandle());
            return;
        }
        Reset();
        if (!alive) return;
        SetText(GetDateTimeStoredText(FDateTime));
        HighlightToken(FDateTime);
        FInDigitEdit = false;
        if (!GetText().empty())
            FCleared = false;
        else if (HandleAllocated())
            ShowCaret(GetHandle());
        // In a grid Escape also ends the stay in the cell and gives the focus back. Elsewhere the
        // restored text is selected, so the next key starts at the first token.
        if (inGrid && !IsInkxObjectView(this)) {
            if (GetParent()->CanFocus()) GetParent()->SetFocus();
        } else {
            SelectAll();
        }
    }
}

// Goes back to the value from before the edit: a bound picker lets its data link restore it, an
// unbound one returns to FEntryDateTime. The modified flag is cleared last, after the value has
// changed.
void TkxDBCustomDateTimePicker::Reset() {
    if (GetField())
        FDataLink->Reset();
    else
        SetDateTime(FEntryDateTime);
    SetModified(false);
    FTokenPos = 1;
}

// ---- CN_KEYDOWN: what the dialog keys and shortcuts do first

void TkxDBCustomDateTimePicker::CNKeyDown(TWMKeyDown& Message) {
    if (!GetComponentState().Contains(csDesigning)) {
        const Word key = Message.CharCode();
        TField* field = GetField();
        // Returning before the inherited handling keeps Delete from being used as a shortcut; it
        // arrives in DoKeyDown, which decides whether the required field allows it.
        if (key == VK_DELETE && field && field->GetRequired()) return;
        if (IsDroppedDown()) {
            if (key == VK_TAB) {
                CloseUp(true);
            } else if (key == VK_RETURN || key == VK_ESCAPE) {
                // A result of 0 reports the key as not handled here, so Enter and Escape reach the
                // picker's own KeyDown and the open calendar instead of the form's default or
                // cancel button.
                Message.Result = 0;
                return;
            }
        }
        if (auto* grid = dynamic_cast<TCustomGrid*>(GetParent())) {
            // The grid takes Enter, and Tab if it moves between cells, before the dialog handling
            // can use them to leave. It receives a copy of the key, and the message counts as
            // handled even if the grid did not take the focus.
            if (key == VK_RETURN || (key == VK_TAB && grid->GetOptions().Contains(goTabs))) {
                TControlGuard alive(this);
                if (grid->CanFocus()) grid->SetFocus();
                if (alive && grid->Focused()) {
                    Word k = key;
                    (grid->*(&TKeyAccess::KeyDown))(k, KeyDataToShiftState(Message.KeyData()));
                }
                Message.Result = 1;
                return;
            }
        }
        // For a multi-line edit the parent window is asked first, and an answer other than 0 ends
        // the key. Escape after an edit is left out because it has to undo the value here.
        if ((key == VK_RETURN || (key == VK_ESCAPE && !GetModified())) && HandleAllocated() &&
            (GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_MULTILINE)) && GetParent() &&
            GetParent()->HandleAllocated()) {
            if (SendMessage(GetParent()->GetHandle(), Message.Message().Msg, Message.Message().WParam,
                            Message.Message().LParam) != 0) {
                Message.Result = 1;
                return;
            }
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- the mouse: a click chooses the token under the pointer

Integer TkxDBCustomDateTimePicker::TokenAt(Integer X) {
    // Returns the number of the token under X, counted from 1, or 0 if there is none. The canvas
    // needs the control's font, or the measured widths would not match the text on screen.
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    FCanvas->GetFont()->Assign(GetFont());
    const String text = GetText();
    // While the calendar is open its date is measured rather than the picker's own value.
    const TDateTime value = IsDroppedDown() && FCalendar ? FCalendar->GetDateTime() : FDateTime;
    const Boolean cFormat = IscFormat();
    Integer index = 0;
    for (Integer i = 1;; ++i) {
        Integer start = 0, len = 0;
        String token;
        const String upTo = GetDatetimeToken(value, i, start, len, token);
        if (upTo.empty()) break;
        // Each pass measures the text up to the end of token i, and the first width beyond X wins:
        // with widths 20 and 45, X = 30 is the second token. A click right of the text falls to
        // the last one. The "c" test stops before time tokens that are not shown.
        if (start + len >= Integer(text.size()) || X < FCanvas->TextWidth(upTo) ||
            (cFormat && upTo.size() >= text.size())) {
            index = i;
            break;
        }
    }
    FCanvas->SetHandle(nullptr);
    return index;
}

void TkxDBCustomDateTimePicker::WMLButtonDown(TWMMouse& Message) {
    TControlGuard alive(this);
    // An empty picker has no tokens to choose from.
    if (GetText().empty()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    if (IsDroppedDown()) Perform(CM_CANCELMODE, 0, 0);
    if (!alive) return;
    // The platform's handling captures the mouse, fires MouseDown and takes
    // the focus.
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // A date formed by half-typed digits is committed before the click moves to another token. The
    // pending value and the digit flag are cleared first, so neither SetDateTime nor the update
    // below can apply the digits again.
    if (FDigitDateTime != 0) {
        const TDateTime pending = FDigitDateTime;
        FDigitDateTime = 0;
        FInDigitEdit = false;
        SetDateTime(pending);
        if (!alive) return;
    }
    InDigitEditUpdateRecord();
    if (!alive) return;
    // If no token was found the position stays as it was.
    if (const Integer index = TokenAt(Message.XPos())) FTokenPos = index;
    HighlightToken(FDateTime);
}

void TkxDBCustomDateTimePicker::WMLButtonDblClk(TWMMouse& Message) {
    TControlGuard alive(this);
    if (IsDroppedDown()) Perform(CM_CANCELMODE, 0, 0);
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    // With everything selected, the next typed key starts at the first token, and Backspace
    // empties the value.
    if (alive) SelectAll();
}

void TkxDBCustomDateTimePicker::WMLButtonUp(TWMMouse& Message) { VELMORA_INHERITED_MESSAGE(Message); }

} // namespace velmora
