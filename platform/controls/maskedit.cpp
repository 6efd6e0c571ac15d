/*
 * A user's edit of a masked text takes one path: a key or clipboard handler asks CanEditNow, reads
 * the selection with SelRange, has FMask work out the new text and caret, and gives the result to
 * Apply, which puts it in the window. The window holds the only copy of the edit text; GetText and
 * SetText convert between it and the value. CMEnter takes the copy that Reset restores, and CMExit
 * runs the check that can refuse to let the focus go. Calls that may run a handler can destroy the
 * control, so a TControlGuard is tested before members are used again. Without a mask the work is
 * left to the inherited edit.
 */
#include "platform/controls/maskedit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/shell.h"

namespace velmora {

VELMORA_PUBLISHED(TCustomMaskEdit) {
    r.Property(u"EditMask", &TCustomMaskEdit::GetEditMask, &TCustomMaskEdit::SetEditMask).Public();
    // EditText is never stored, since it can be rebuilt from the mask and the value.
    r.Property(u"EditText", &TCustomMaskEdit::GetEditText, &TCustomMaskEdit::SetEditText).Stored(false).Public();
}

VELMORA_MESSAGES(TCustomMaskEdit) {
    m.On(CM_ENTER, &TCustomMaskEdit::CMEnter);
    m.On(CM_EXIT, &TCustomMaskEdit::CMExit);
    // Catching the clipboard messages, not just their keys, also covers the edit window's own
    // context menu, which sends the same messages.
    m.On(WM_CUT, &TCustomMaskEdit::WMCut);
    m.On(WM_PASTE, &TCustomMaskEdit::WMPaste);
    m.On(WM_CLEAR, &TCustomMaskEdit::WMClear);
}

VELMORA_PUBLISHED(TMaskEdit) {
    PublishEditMembers(r);
    // the mask first: the text read after it takes its shape
    r.Property(u"EditMask", &TMaskEdit::GetEditMask, &TMaskEdit::SetEditMask);
    r.Property(u"Text", &TMaskEdit::GetText, &TMaskEdit::SetText);
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TMaskedState TCustomMaskEdit::GetMaskState() const {
    TMaskedState s = FMaskState;
    // msMasked is worked out from the mask on each call and never kept in FMaskState; SetMaskState
    // strips it for the same reason.
    if (IsMasked()) s.Include(msMasked);
    return s;
}

void TCustomMaskEdit::SetEditMask(const String& Value) {
    if (Value == FEditMask) return;
    // the typed characters carry over into the new mask's edit positions
    const Boolean wasMasked = IsMasked();
    // Must be read before FMask is replaced, because the old mask decides which positions are
    // literals. "12/34" with a literal slash gives "1234", with a space for each blank so that
    // later characters keep their places.
    const String value = wasMasked ? FMask.EditChars(GetEditText()) : GetText();
    FEditMask = Value;
    FMask = TEditMask(Value);
    // DoSetMaxLength looks at FMask, so the limit has to be applied again once the new mask is in
    // place.
    DoSetMaxLength(GetMaxLength());
    // Characters taken from an old mask carry no literals and go in by position; a text that had
    // no mask may contain literals, which FormatText can match. When the mask is removed, the
    // spaces left by trailing blanks are trimmed off.
    if (!IsMasked()) SetEditText(wasMasked ? TrimRight(value) : value);
    else SetEditText(wasMasked ? FMask.FormatEditChars(value) : FMask.FormatText(value));
}

void TCustomMaskEdit::DoSetMaxLength(Integer Value) {
    // a masked text is exactly as long as the mask
    TCustomEdit::DoSetMaxLength(IsMasked() ? FMask.Length() : Value);
}

String TCustomMaskEdit::GetEditText() { return TControl::GetText(); }

void TCustomMaskEdit::SetEditText(const String& Value) {
    // Normalize writes the mask's literals over whatever the caller has at those positions, and
    // pads or cuts the text to the mask's length.
    TControl::SetText(IsMasked() ? FMask.Normalize(Value) : Value);
}

String TCustomMaskEdit::GetText() {
    if (!IsMasked()) return TControl::GetText();
    return FMask.ExtractText(GetEditText());
}

void TCustomMaskEdit::SetText(const String& Value) {
    if (!IsMasked()) {
        TControl::SetText(Value);
        return;
    }
    // FormatText keeps characters that do not fit their position, so a value set by the program
    // can be invalid until Validate looks at it.
    SetEditText(FMask.FormatText(Value));
}

Boolean TCustomMaskEdit::Validate(const String& Value, Integer& Pos) const {
    // Pos is the 0-based index of the first failing character, or -1 when the text is valid.
    Pos = FMask.FirstInvalidPos(Value);
    return Pos < 0;
}

void TCustomMaskEdit::ValidateEdit() {
    // A text the user has not changed is not checked, so an incomplete value set by the program
    // does not hold the focus.
    if (!IsMasked() || !GetModified()) return;
    Integer pos = 0;
    if (Validate(GetEditText(), pos)) return;
    // Set before ValidateError, which leaves by an exception; the next CMEnter clears it.
    if (!FComponentState.Contains(csDesigning)) FMaskState.Include(msReEnter);
    SendMessage(GetHandle(), EM_SETSEL, WPARAM(pos), LPARAM(pos));
    // An override of ValidateError that returns instead of throwing lets CMExit go on and the
    // focus leave.
    ValidateError();
}

void TCustomMaskEdit::ValidateError() {
    MessageBeep(MB_OK);
    throw EDBEditError(SMaskEditErr);
}

void TCustomMaskEdit::Reset() {
    if (!GetModified()) return;
    SetEditText(FOldValue);
    // With the mark cleared, a second Escape finds nothing to restore and KeyPress passes the key
    // on.
    SetModified(false);
    SelectAll();
}

void TCustomMaskEdit::SelRange(Integer& Start, Integer& Length) {
    // EM_GETSEL fills 32-bit values, the end being one past the last selected character; a bare
    // caret gives a length of 0.
    DWORD start = 0, end = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Start = Integer(start);
    Length = Integer(end - start);
}

void TCustomMaskEdit::Apply(const TEditMask::TEditResult& Result) {
    const HWND h = GetHandle();
    TControlGuard alive(this);
    // An unchanged text is not written, so a refused key or a mere caret move neither marks the
    // control modified nor sends a change notification.
    if (Result.Text != GetEditText()) {
        SendMessage(h, EM_SETSEL, 0, -1);
        // Replacing the whole selection marks the edit modified and can be undone, which setting
        // the window text would not do. The change notification may run a handler that destroys
        // the control, hence the test after it.
        SendMessage(h, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(Result.Text.c_str()));
        if (!alive) return;
    }
    // The replacement leaves the caret at the end of the text, so the caret is set afterwards.
    SendMessage(h, EM_SETSEL, WPARAM(Result.Caret), LPARAM(Result.Caret));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    if (!Result.Accepted) MessageBeep(MB_OK);
}

Boolean TCustomMaskEdit::CanEditNow() {
    if ((GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_READONLY)) || !EditCanModify()) {
        MessageBeep(MB_OK);
        return false;
    }
    return true;
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    TCustomEdit::KeyDown(Key, Shift);
    // The inherited call comes first and may have used up the key or destroyed the control.
    if (!alive || !IsMasked() || Key == 0) return;
    if ((Key == VK_LEFT || Key == VK_RIGHT) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        // the caret steps over literals: from one edit position to the next
        Integer start = 0, length = 0;
        SelRange(start, length);
        Integer to;
        // With a selection the arrow only collapses it to the end on that side.
        if (length > 0) {
            to = Key == VK_LEFT ? start : start + length;
        } else if (Key == VK_LEFT) {
            const Integer prev = FMask.PrevEditPos(start);
            to = prev < 0 ? start : prev;
        } else {
            // With a literal at 2, Right at caret 1 looks from 2 and lands on 3; Left at 3 goes
            // back to 1. At either end the caret stays put.
            to = start >= FMask.Length() ? start : FMask.NextEditPos(start + 1);
        }
        Key = 0;
        SendMessage(GetHandle(), EM_SETSEL, WPARAM(to), LPARAM(to));
        SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
        return;
    }
    if (GetReadOnly()) return;
    // Shift+Delete is the edit window's cut shortcut and is left to it.
    if (Key == VK_DELETE && !Shift.Contains(ssShift)) {
        Key = 0;
        if (!CanEditNow()) return;
        Integer start = 0, length = 0;
        SelRange(start, length);
        Apply(FMask.DeleteForward(GetEditText(), start, length));
    }
}

void TCustomMaskEdit::KeyPress(Char& Key) {
    TControlGuard alive(this);
    TCustomEdit::KeyPress(Key);
    if (!alive || !IsMasked() || Key == 0) return;
    if (Key == Char(VK_ESCAPE)) {
        if (GetModified()) {
            // Escape is used up only when there was something to restore.
            Reset();
            Key = 0;
        }
        return;
    }
    if (GetReadOnly()) return; // the window refuses it
    Integer start = 0, length = 0;
    if (Key == Char(VK_BACK)) {
        Key = 0;
        if (!CanEditNow()) return;
        SelRange(start, length);
        Apply(FMask.DeleteBack(GetEditText(), start, length));
        return;
    }
    // Control codes such as the one Ctrl+V produces go on to the window.
    if (Key < u' ') return;
    const Char typed = Key;
    // Cleared so that the window does not insert the character a second time; the mask places it
    // instead.
    Key = 0;
    if (!CanEditNow()) return;
    SelRange(start, length);
    Apply(FMask.TypeChar(GetEditText(), start, length, typed));
}

void TCustomMaskEdit::CMEnter(TCMEnter& Message) {
    // Taken before the inherited handling, so a text set there is not part of what Reset restores.
    FOldValue = GetEditText();
    FMaskState.Exclude(msReEnter);
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomMaskEdit::CMExit(TCMExit& Message) {
    // an incomplete text refuses the focus move
    ValidateEdit();
    // Not reached when ValidateEdit throws.
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomMaskEdit::BlankRange(Integer Start, Integer Length) {
    TEditMask::TEditResult r;
    r.Text = FMask.ClearRange(GetEditText(), Start, Length);
    r.Caret = Start;
    // A range with no edit positions, or an empty one, leaves the text as it is and only moves the
    // caret.
    Apply(r);
}

void TCustomMaskEdit::WMCut(TMessage& Message) {
    if (!IsMasked() || GetReadOnly()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    Integer start = 0, length = 0;
    SelRange(start, length);
    if (length == 0) return;
    TControlGuard alive(this);
    if (!CanEditNow() || !alive) return;
    // Copied while the selection still holds its characters; blanking comes second.
    CopyToClipboard();
    if (alive) BlankRange(start, length);
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
    if (!IsMasked() || GetReadOnly()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    TControlGuard alive(this);
    if (!CanEditNow() || !alive) return;
    Integer start = 0, length = 0;
    SelRange(start, length);
    // Paste takes the text up to its first line break and keeps what fitted before a refused
    // character, in which case Apply beeps.
    Apply(FMask.Paste(GetEditText(), start, length, Clipboard()->GetAsText()));
}

void TCustomMaskEdit::WMClear(TMessage& Message) {
    if (!IsMasked() || GetReadOnly()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    TControlGuard alive(this);
    if (!CanEditNow() || !alive) return;
    Integer start = 0, length = 0;
    SelRange(start, length);
    BlankRange(start, length);
}

VELMORA_INITIALIZATION(maskedit, 400) {
    RegisterClasses({TMaskEdit::StaticClass()});
}

} // namespace velmora
