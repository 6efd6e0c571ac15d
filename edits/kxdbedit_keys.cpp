// The data-aware edit's keys: what it hands to a host grid, what it lets
// through to the text, the clipboard, and date and time completion.
#include "edits/kxdbedit.h"
#include "edits/kxdbedit_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "foundation/kxsystem.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

namespace velmora {

using namespace kxdbedit_detail;

// ---- keys

TWinControl* TkxDBCustomEdit::ParentGrid() {
    // Null means the edit does not sit directly in a grid, and the key methods below then skip
    // their grid steps.
    return kxIsClass(GetParent(), u"TCustomGrid") ? GetParent() : nullptr;
}

// Hands a key over for good. The grid is focused first, its KeyDown runs only if it really took
// the focus, and Key is zeroed in either case, so the caller's variable shows that nothing is left
// to handle.
void TkxDBCustomEdit::GridKeyDown(TWinControl* Grid, Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    if (Grid->GetVisible() && Grid->CanFocus()) Grid->SetFocus();
    if (Grid->Focused()) (Grid->*(&TKeyAccess::KeyDown))(Key, Shift);
    Key = 0;
}

void TkxDBCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    // Handlers reached from here may destroy the edit. Once alive turns false no member may be
    // touched, hence the tests after such calls.
    TControlGuard alive(this);
    TWinControl* grid = ParentGrid();
    // A memo with part of its text selected keeps its keys and skips the grid altogether, its
    // OnKeyDown included. With 4 of 10 characters selected the block is skipped; with none or all
    // 10 selected it runs.
    if (grid && !(IsMemoField() && GetSelLength() > 0 && GetSelLength() < Integer(GetText().size()))) {
        const Boolean dbGridEditor =
            kxIsClass(grid, u"TkxDBGrid") && kxGridHasOption(grid, u"dgAlwaysShowEditor");
        const Boolean inspector = kxIsClass(grid, u"TkxDataInspector");
        const Integer start = GetSelStart(), length = GetSelLength(), textLength = Integer(GetText().size());
        // A single selected character counts as a caret under an edit mask, because a masked edit
        // marks its current position that way.
        const Boolean atStart =
            start == 0 && (length == 0 || length == textLength || (length == 1 && !GetEditMask().empty()));
        // Fully selected text is at its start and its end at once, so either arrow can leave the
        // cell. For "abc", start 3 with length 0 is the end, and start 0 with length 3 is both.
        const Boolean atEnd = (length == 0 && start == textLength) || (start == 0 && length == textLength);
        Boolean hand = false;
        switch (Key) {
        // Escape goes to the grid while the text is unmodified. After a change it stays here, and
        // KeyPress resets the text.
        case VK_ESCAPE: hand = !GetModified(); break;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: hand = !Shift.Contains(ssAlt); break;
        case VK_HOME: hand = dbGridEditor && (Shift.Contains(ssCtrl) || atStart); break;
        case VK_LEFT: hand = !inspector && dbGridEditor && (Shift.Contains(ssCtrl) || atStart); break;
        case VK_END: hand = dbGridEditor && (Shift.Contains(ssCtrl) || atEnd); break;
        case VK_RIGHT: hand = !inspector && dbGridEditor && (Shift.Contains(ssCtrl) || atEnd); break;
        // Shift+Insert is paste and belongs to the text.
        case VK_INSERT: hand = !Shift.Contains(ssShift); break;
        // A plain Delete edits the text, so the grid gets it only together with Ctrl.
        case VK_DELETE: hand = Shift.Contains(ssCtrl); break;
        default: break;
        }
        // Without editing there is no use for moving the caret, so these four keys go to the grid
        // whatever its options and even in the inspector.
        if (!Editable() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) hand = true;
        if (hand) {
            GridKeyDown(grid, Key, Shift);
            return;
        }
        // F2 ends here and does not reach the inherited handling. If the grid's handler leaves the
        // key alone, equal start and end positions drop the selection and put the caret behind the
        // last character.
        if (Key == VK_F2) {
            if (grid->OnKeyDown) grid->OnKeyDown(grid, Key, Shift);
            if (!alive) return;
            if (Key != 0 && Editable()) SendMessage(GetHandle(), EM_SETSEL, WPARAM(textLength), LPARAM(textLength));
            return;
        }
        // The grid's OnKeyDown also sees the keys the edit keeps, and may consume them by zeroing
        // Key. Return and Tab are offered only while this edit is the active control.
        const Boolean enterOrTab = Key == VK_RETURN || Key == VK_TAB;
        if (Key != 0 && (!enterOrTab || Screen->GetActiveControl() == this) && grid->OnKeyDown)
            grid->OnKeyDown(grid, Key, Shift);
        if (!alive || Key == 0) return;
    }
    // The inherited handling may zero Key, so the tests after it use this copy.
    const Word key = Key;
    TkxCustomMaskEdit::KeyDown(Key, Shift);
    if (!alive) return;
    // Delete and Shift+Insert change the text without a character message, so KeyPress does not
    // see them. The edit state has to be opened here, before the window acts on the key.
    if (key == VK_DELETE || (key == VK_INSERT && Shift.Contains(ssShift))) {
        if (GetField()) {
            if (PreventEdit()) {
                Key = 0;
            } else {
                EnableEdit();
                if (!alive) return;
                SetModified(true);
            }
        } else if (!GetReadOnly()) {
            // With no field there is no record to put into edit mode; lifting the window's
            // read-only state is enough.
            SetWindowReadOnly(false);
        }
    }
}

void TkxDBCustomEdit::KeyPress(Char& Key) {
    // A character passes through stages: the grid, the edit-state checks, date completion, the
    // inherited mask handling, the field's character test, and last the modified flag. A stage
    // that consumes it sets Key to 0, which stops the window from inserting it.
    TControlGuard alive(this);
    TWinControl* grid = ParentGrid();
    if (grid) {
        (grid->*(&TKeyAccess::KeyPress))(Key);
        if (!alive || Key == 0) return;
    }
    if (Key == Char(VK_TAB)) {
        Key = 0;
        return;
    }
    TField* field = GetField();
    // Characters that change the text. Others, such as Ctrl+C with code 3, skip the whole block
    // and so do not put the record into edit mode.
    const Boolean editKey = Key >= u' ' || Key == Char(VK_BACK) || (Key == Char(VK_RETURN) && FWantReturns);
    if (editKey) {
        TDataSource* source = GetDataSource();
        // With AutoEdit off, typing must not start an edit; the character is dropped until the
        // dataset is already in edit or insert state.
        if (source && !source->GetAutoEdit() && source->GetDataSet() && !IsEditingState(source->GetDataSet())) {
            Key = 0;
            return;
        }
        if (PreventEdit()) {
            Key = 0;
            return;
        }
        if (!field) {
            if (GetReadOnly()) return;
            SetWindowReadOnly(false);
        } else if (!GetReadOnly()) {
            // A calculated or lookup field that cannot be modified leaves here, before EnableEdit
            // could touch the record.
            if ((field->GetCalculated() || field->GetLookup()) &&
                (field->GetReadOnly() || !field->GetDataSet() || !field->GetDataSet()->GetCanModify()))
                return;
            EnableEdit();
            if (!alive) return;
            SetWindowReadOnly(false);
        }
    }

    // Space completes a date or time unless the picture mask fills in text on its own or Ctrl is
    // held; the high bit of GetKeyState means the key is down.
    const Boolean pictureFill = HavePictureMask() && GetPicture()->GetAutoFill();
    if (Key == u' ' && FAutoFillDate && !pictureFill && !(GetKeyState(VK_CONTROL) & 0x8000) &&
        (isDateField() || isTimeField() || isDateTimeField())) {
        EnableEdit();
        if (!alive) return;
        // False means the caret is inside the text, and the space is then typed like any other
        // character.
        if (DoAutoFillDate()) {
            Key = 0;
            if (alive) DoRefreshValidationDisplay(GetText());
            return;
        }
        if (!alive) return;
    }

    const Char typed = Key;
    TkxCustomMaskEdit::KeyPress(Key);
    if (!alive) return;
    Boolean consumeAtEnd = false;
    // A zero key has three meanings. If the inherited code changed the text itself, only the
    // modified flag is missing. Without a mask the character was refused. With a mask it has been
    // taken already, so it is restored for the steps below and zeroed again at the end, or it
    // would go in twice.
    if (Key == 0) {
        if (ModifiedInKeyPress) {
            SetModified(true);
            return;
        }
        if (!IsMasked()) return;
        // The platform's edit mask took the key: the steps below still see it.
        Key = typed;
        consumeAtEnd = true;
    }

    String mapText;
    // The field's character test is left out for mapped text, for unbound edits and for control
    // characters.
    if (!GetFieldMapText(GetText(), mapText) && !PatchOn(4) && field && Key >= u' ') {
        const TFieldType type = field->GetDataType();
        const Boolean withFormat = !GetDisplayFormat().empty();
        Boolean accepted;
        // With a display format the field is not asked. An integer field then takes 7 and - but
        // refuses a decimal separator; a float field takes the separator and an exponent letter as
        // well.
        if (IsIntegerType(type) && withFormat) {
            accepted = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9');
        } else if (IsFloatType(type) && withFormat) {
            accepted = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9') || Key == u'E' || Key == u'e' ||
                       String(1, Key) == kxDecimalSeparator();
        } else {
            accepted = field->IsValidChar(Key);
        }
        if (!accepted) {
            MessageBeep(MB_OK);
            Key = 0;
            return;
        }
    }

    const Boolean inKxGrid = kxIsClass(GetParent(), u"TkxCustomDBGrid");
    if (Key == Char(VK_TAB)) {
        if (inKxGrid) Key = 0;
    } else if (Key == Char(VK_RETURN)) {
        // A Return that is not wanted as text is swallowed inside the pack's grid and left alone
        // elsewhere. A wanted one counts as a change.
        if (PreventEdit() || !FWantReturns) {
            if (inKxGrid) Key = 0;
        } else {
            EnableEdit();
            if (!alive) return;
            SetModified(true);
        }
    } else if (Key == Char(VK_ESCAPE)) {
        // Escape is used up after the reset, and inside the pack's grid the focus goes back to the
        // grid.
        Reset();
        if (!alive) return;
        Invalidate();
        Key = 0;
        if (inKxGrid && GetParent()->CanFocus()) GetParent()->SetFocus();
    } else if (Key < u' ' && Key != Char(VK_BACK) && Key != Char(22) && Key != Char(24)) {
        // other control characters pass
    } else {
        // Printable characters and Backspace arrive here, as do 22 and 24, the codes of Ctrl+V and
        // Ctrl+X, because they change the text too.
        EnableEdit();
        if (!alive) return;
        SetModified(true);
        // EnableEdit may not have succeeded; the character must then not reach the text.
        if (!Editable()) Key = 0;
    }
    if (consumeAtEnd) Key = 0;
}

// Runs ahead of KeyDown and decides who gets a dialog key. A nonzero Result ends the key here,
// while zero lets it go on to the edit as an ordinary key.
void TkxDBCustomEdit::CNKeyDown(TWMKeyDown& Message) {
    if (FComponentState.Contains(csDesigning)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    const Word key = Message.CharCode();
    const Boolean ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Skipping the dialog handling keeps the form's default button from taking a Return meant as a
    // line break. Ctrl+Return goes on below.
    if (FWantReturns && key == VK_RETURN && !ctrl) {
        Message.Result = 0;
        return;
    }
    if (TWinControl* grid = ParentGrid()) {
        // The pack's grid and the platform's name the Tab option each their own way.
        const Boolean gridTabs = kxGridHasOption(grid, u"dgTabs") || kxGridHasOption(grid, u"goTabs");
        if (key == VK_RETURN || (key == VK_TAB && gridTabs)) {
            // GridKeyDown zeroes the variable it is given, so it gets a copy.
            Word k = key;
            GridKeyDown(grid, k, KeyDataToShiftState(Message.KeyData()));
            Message.Result = 1;
            return;
        }
    }
    // The form is asked first so that its default and cancel buttons still work with a multi-line
    // window. A modified text keeps Escape for its own reset; a modified text with Return not
    // wanted still asks the form.
    const Boolean multiLine = HandleAllocated() && (GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_MULTILINE));
    if (!PatchOn(3) && (key == VK_RETURN || key == VK_ESCAPE) && multiLine &&
        (!GetModified() || (key == VK_RETURN && !FWantReturns))) {
        if (TCustomForm* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGKEY, key, LPARAM(Message.KeyData())) != 0) {
                Message.Result = 1;
                return;
            }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- clipboard

void TkxDBCustomEdit::WMPaste(TMessage& Message) {
    TControlGuard alive(this);
    if (!GetField()) {
        if (GetReadOnly()) return;
        SetWindowReadOnly(false);
    }
    if (PreventEdit()) return;
    // Borderless, unwrapped text shows one line, so a pasted line break has no place in it.
    // Password edits take the inherited way.
    const Boolean firstLineOnly = GetBorderStyle() == bsNone && !FWordWrap && GetPasswordChar() == 0;
    const Integer oldLength = Integer(GetText().size());
    EnableEdit();
    if (!alive) return;
    if (firstLineOnly) {
        // Only the text before the first line break goes in; the user's
        // clipboard is read, never rewritten.
        String text = Clipboard()->GetAsText();
        // "one\r\ntwo" becomes "one". Text that begins with a break becomes empty and merely
        // removes the selection.
        const size_t brk = text.find_first_of(u"\r\n");
        if (brk != String::npos) text.resize(brk);
        // EM_REPLACESEL works on a read-only window too, so the state is tested here. The 1 lets
        // the user undo the paste.
        if (!WindowReadOnly()) SendMessage(GetHandle(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        VELMORA_INHERITED_MESSAGE(Message);
    }
    if (!alive) return;
    SetModified(true);
    ApplyMask();
    if (!alive) return;
    // If the mask step left the caret at the front, it moves past what was added: from 3 to 8
    // characters gives position 5.
    const Integer growth = Integer(GetText().size()) - oldLength;
    if (GetSelStart() == 0 && growth > 0) SendMessage(GetHandle(), EM_SETSEL, WPARAM(growth), LPARAM(growth));
    DoRefreshValidationDisplay(GetText());
}

void TkxDBCustomEdit::WMCut(TMessage& Message) {
    TControlGuard alive(this);
    if (PreventEdit()) return;
    // The window ignores a cut while it is read-only, so the edit state comes before the inherited
    // handling.
    EnableEdit();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    SetModified(true);
    DoRefreshValidationDisplay(GetText());
}

void TkxDBCustomEdit::WMUndo(TMessage& Message) {
    TControlGuard alive(this);
    if (PreventEdit()) return;
    // As with a cut, the record must be in edit state before the text changes back.
    EnableEdit();
    if (!alive) return;
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive) SetModified(true);
}

// ---- date and time completion

Boolean TkxDBCustomEdit::DoAutoFillDate() {
    // Each call adds one step to the text, so repeated spaces build it up: on 5 March, month first
    // and unpadded, an empty edit becomes "3/". True means the space is used up; false means it
    // should be typed.
    const Boolean timeEdit = isTimeField();
    const Boolean dateEdit = isDateField();
    const String current = GetText();
    const Integer length = Integer(current.size());
    const Boolean allSelected = AllSelected() && length > 0;
    const Boolean atEnd = GetSelStart() == length && GetSelLength() == 0;
    // Completion appends, so it needs the caret behind the last character or a full selection,
    // which is replaced.
    if (!atEnd && !allSelected) return false;
    if (WindowReadOnly()) {
        MessageBeep(MB_OK);
        return true;
    }
    if (PreventEdit()) return true;
    EnableEdit();

    String text = allSelected ? String() : current;
    const TDateTime now = Now();
    const Char dateSep = kxDateSeparator();
    const Char timeSep = kxTimeSeparator();
    const String shortDate = LowerCase(kxShortDateFormat());
    auto endsWith = [&](Char c) { return !text.empty() && text.back() == c; };
    // Leaves the caret at the end, which the next space needs in order to continue.
    auto finish = [&] {
        SetText(text);
        SendMessage(GetHandle(), EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        SetModified(true);
        return true;
    };

    Integer part;
    if (timeEdit) {
        part = kxGetTimeCursorPosition(Integer(text.size()), text);
    } else if (text.empty()) {
        // An empty text starts with whichever part the local short date puts first.
        switch (kxGetDateOrder(kxShortDateFormat())) {
        case doDMY: part = kxdsDay; break;
        case doYMD: part = kxdsYear; break;
        default: part = kxdsMonth; break;
        }
    } else {
        const Integer seps = strCount(text, dateSep);
        const Boolean dateComplete = seps >= 2 && !endsWith(dateSep);
        // A typed "12" gets just its separator in this step; the next space adds the following
        // part.
        if (!dateComplete && !endsWith(dateSep)) {
            text += dateSep;
            return finish();
        }
        part = kxGetDateTimeCursorPosition(Integer(text.size()), text, false);
        // Behind a finished year the caret still belongs to the date, so the next part is set to
        // the hour. This comparison needs day, month and year to rank before the time parts.
        if (dateComplete && part <= kxdsYear) part = kxdsHour;
    }
    if (timeEdit && part <= kxdsYear) part = kxdsHour;

    Word year, month, day, hour, minute, second, msec;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, msec);
    auto two = [](Integer v) { return v < 10 ? u"0" + IntToStr(v) : IntToStr(v); };

    if (part <= kxdsYear) {
        // Padding follows the short date format: day 5 gives "05" for dd and "5" for d, and 2007
        // gives "07" unless the format has yyyy.
        if (part == kxdsDay) text += Pos(u"dd", shortDate) > 0 ? two(day) : IntToStr(Integer(day));
        else if (part == kxdsMonth) text += Pos(u"mm", shortDate) > 0 ? two(month) : IntToStr(Integer(month));
        else text += Pos(u"yyyy", shortDate) > 0 ? IntToStr(Integer(year)) : two(year % 100);
        // Day, month and year have two separators between them, so the third part gets none.
        if (!endsWith(dateSep) && strCount(text, dateSep) < 2) text += dateSep;
        return finish();
    }
    if (dateEdit) return finish();
    const String am = kxTimeAMString(), pm = kxTimePMString();
    const String upper = UpperCase(text);
    // The first letter of either marker is enough, in any case: "2:05 p" counts as finished.
    const Boolean ampmPresent = !am.empty() ? (Pos(UpperCase(am.substr(0, 1)), upper) > 0 ||
                                               (!pm.empty() && Pos(UpperCase(pm.substr(0, 1)), upper) > 0))
                                            : false;
    if (ampmPresent) return finish();
    // Two separators with something behind them mean the seconds are there, as in "2:05:09", so
    // the AM or PM marker comes next.
    if (strCount(text, timeSep) >= 2 && !endsWith(timeSep)) part = kxdsAMPM;
    // The space between date and time is a step of its own.
    if (part == kxdsHour && !timeEdit && !text.empty() && !endsWith(u' ')) {
        text += u' ';
        return finish();
    }
    if (part == kxdsMinute && !endsWith(timeSep)) {
        text += timeSep;
        return finish();
    }
    switch (part) {
    case kxdsHour: {
        Integer h = hour;
        // With an AM string the clock has twelve hours: 0 becomes 12, 13 becomes 1, and 12 stays.
        if (!am.empty()) {
            h %= 12;
            if (h == 0) h = 12;
        }
        text += IntToStr(h) + timeSep;
        break;
    }
    case kxdsMinute: text += two(minute) + timeSep; break;
    case kxdsSecond: text += two(second); break;
    case kxdsAMPM:
        if (!endsWith(u' ')) text += u' ';
        text += hour < 12 ? u"AM" : u"PM";
        break;
    default: break;
    }
    return finish();
}

} // namespace velmora
