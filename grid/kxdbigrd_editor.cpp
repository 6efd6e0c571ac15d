// The grid's in-place editor: the field's picture and regular-expression
// masks checked per keystroke, literals filled in, the validation colours
// and OnCheckValue, word wrap, and keys handed to the grid.
#include "grid/kxdbigrd.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpict.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "platform/windows/geometry.h"

#include <algorithm>

namespace velmora {

// The handlers for these messages run the inherited handling through VELMORA_INHERITED_MESSAGE, so
// the edit has done its own work by the time they look at the text or the font.
VELMORA_MESSAGES(TkxInplaceEdit) {
    m.On(WM_SETFOCUS, &TkxInplaceEdit::WMSetFocus);
    m.On(WM_PASTE, &TkxInplaceEdit::WMPaste);
    m.On(WM_CUT, &TkxInplaceEdit::WMCut);
    m.On(CM_FONTCHANGED, &TkxInplaceEdit::CMFontChanged);
}

namespace {

// Throws instead of returning null. It runs in the constructor's initializer list, so an editor
// whose owner is not a TkxCustomDBGrid does not come into being, and the methods below use
// ParentGrid without a null check.
TkxCustomDBGrid* GridEngine(TComponent* AOwner) {
    auto* grid = dynamic_cast<TkxCustomDBGrid*>(AOwner);
    if (!grid) throw EInvalidCast(SInvalidCast);
    return grid;
}

// clNone stands for "no colour configured": ApplyValidationColors leaves the font or the
// background alone when it gets it, which is also what happens while kxInternational does not
// exist.
TColor ErrorColor(bool Fore) {
    if (!kxInternational) return clNone;
    TkxValidationFeedback* f = kxInternational->GetValidationFeedback();
    return Fore ? f->GetErrorForeColor() : f->GetErrorBackColor();
}

} // namespace

TkxInplaceEdit::TkxInplaceEdit(TComponent* AOwner, Integer /*Dummy*/)
    : TInplaceEdit(AOwner), ParentGrid(GridEngine(AOwner)) {
    FkxPicture = std::make_unique<TkxDBPicture>(this);
    FRegexMask = std::make_unique<TkxRegexMask>(this);
    // Set directly and not through SetWordWrap: there is no window yet to re-create, and
    // CreateParams reads the flag when one is made.
    FWordWrap = ParentGrid->GetOptions().Contains(dgWordWrap);
    SetImeMode(ParentGrid->GetImeMode());
    SetImeName(ParentGrid->GetImeName());
}

TkxInplaceEdit::~TkxInplaceEdit() = default;

// Both parts count: a mask that is present but switched off for the field is ignored, and so is a
// switched-on mask with no text.
Boolean TkxInplaceEdit::HavePictureMask() const { return FUsePictureMask && !FkxPicture->GetPictureMask().empty(); }

void TkxInplaceEdit::SetWordWrap(Boolean Value) {
    // A new window only for a new value: re-creating the focused editor's
    // window at every cell would cost its caret and focus for nothing.
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    // The wrap styles are applied in CreateParams, so an existing window has to be built again to
    // take them. Without a handle the flag alone is enough.
    if (HandleAllocated()) RecreateWnd();
}

// One editor moves from column to column, so wrapping is decided again for the current column:
// link cells stay on one line, and others follow dgWordWrap.
void TkxInplaceEdit::UpdateContents() {
    TInplaceEdit::UpdateContents();
    TkxCacheColInfoItem* item = ParentGrid->GetCacheColInfo(ParentGrid->GetCol());
    if (item && item->ControlType == u"URL-Link")
        SetWordWrap(false);
    else
        SetWordWrap(ParentGrid->GetOptions().Contains(dgWordWrap));
}

void TkxInplaceEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    // Without ES_WANTRETURN a multiline edit does not claim Return for a line break, which leaves
    // that key to the grid's handling.
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    if (FWordWrap) {
        Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
        // A multiline edit breaks lines at its width only when it may not scroll sideways, so
        // ES_AUTOHSCROLL has to go for wrapping to work.
        Params.Style &= ~ES_AUTOHSCROLL;
    }
}

// Sets the formatting rectangle again once the inherited handling has dealt with the new font. An
// edit without a border gets a margin of 2 pixels at the left and top, a bordered one none.
void TkxInplaceEdit::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!HandleAllocated()) return;
    const Integer m = GetBorderStyle() == bsNone ? 2 : 0;
    TRect r{m, m, GetClientWidth() - 1, GetClientHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TkxInplaceEdit::BoundsChanged() {
    if (!HandleAllocated()) return;
    const TkxDBGridOptions options = ParentGrid->GetOptions();
    Integer x = GetLeft(), width = GetWidth();
    if (ParentGrid->GetCol() < ParentGrid->GetLeftCol() && !options.Contains(dgColLinesDisableFixed)) {
        // An editable fixed column: inside its lines.
        x += 1;
        // With dgColLines, a cell at 10 that is 80 wide puts the editor at 11 with width 79;
        // without that option the width becomes 78.
        width -= options.Contains(dgColLines) ? 1 : 2;
    }
    SetWindowPos(GetHandle(), nullptr, x, GetTop(), width, GetHeight(),
                 SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
    const Integer top = options.Contains(dgRowLinesDisableFixed) ? 1 : 2;
    // The text rectangle is in the editor's own coordinates. For a width of 80 it runs from 1 to
    // 78, and the lower limit of 1 keeps the right edge from falling left of the left edge in a
    // very narrow column.
    TRect r{1, top, std::max(1, width - 2), GetHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    // The caret is scrolled into view last, because the new rectangle decides which part of the
    // text is visible.
    SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
}

// Loads the masks of the field being entered. The error colours left by the previous cell are
// taken back first, so the new cell starts from the normal colours.
void TkxInplaceEdit::WMSetFocus(TMessage& Message) {
    ResetValidationColors(clNone, clNone);
    VELMORA_INHERITED_MESSAGE(Message);
    TDataSource* source = ParentGrid->GetDataSource();
    TField* f = ParentGrid->GetSelectedField();
    if (!source || !source->GetDataSet() || !f) return;
    String mask;
    Boolean autoFill = true, usePicture = false;
    kxPictureByField(ParentGrid->GetPictureControl(), f->GetFieldName(), true, mask, autoFill, usePicture);
    FkxPicture->SetPictureMask(mask);
    FkxPicture->SetAutoFill(autoFill);
    FkxPicture->SetAllowInvalidExit(false);
    FUsePictureMask = usePicture;
    // The result is not used: the call is made for OnCheckValue, which tells the application the
    // state of the stored value on entry. It has to follow the mask setup, since it checks against
    // that mask, and it changes no colours.
    IsValidPictureValue(f->GetEditText());
    String regex, error;
    Boolean caseSensitive = true;
    kxRegexByField(ParentGrid, f->GetFieldName(), regex, caseSensitive, error);
    FRegexMask->SetMask(regex);
    FRegexMask->SetCaseSensitive(caseSensitive);
    FRegexMask->SetErrorMessage(error);
    FRegexMask->SetAllowInvalidExit(false);
}

// The check comes after the inherited handling so that GetText already holds the pasted text. When
// the grid does not allow modification, the display is left as it was.
void TkxInplaceEdit::WMPaste(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (ParentGrid->CanEditModify()) DoRefreshValidationDisplay(GetText());
}

void TkxInplaceEdit::WMCut(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (ParentGrid->CanEditModify()) DoRefreshValidationDisplay(GetText());
}

// Works out the text a key would produce without touching the edit. With "abcd", start 1 and
// length 2, typing x gives "axd". Backspace at position 0 returns the text unchanged, and
// positions outside the text are clamped.
String TkxInplaceEdit::NewText(const String& Text, Integer SelStart, Integer SelLength, Char Key) {
    const Integer start = std::clamp<Integer>(SelStart, 0, Integer(Text.size()));
    if (Key == Char(VK_BACK)) {
        if (start <= 0) return Text;
        return Text.substr(0, start - 1) + Text.substr(start);
    }
    const Integer end = std::clamp<Integer>(start + SelLength, start, Integer(Text.size()));
    return Text.substr(0, start) + Key + Text.substr(end);
}

void TkxInplaceEdit::SetSelection(Integer Start, Integer Length) {
    // The start goes first because the length is counted from it.
    SetSelStart(Start);
    SetSelLength(Length);
}

// Runs in stages: translate the key, let the inherited handler have it, test the regular
// expression, then let the picture decide the text. Where the picture has produced the text
// itself, Key is set to 0 so that the character is not entered a second time.
void TkxInplaceEdit::KeyPress(Char& Key) {
    // The translation comes before the candidate is built. Return thus counts as a control
    // character below, and neither mask tests it.
    if (ParentGrid->GetKeyOptions().Contains(dgEnterToTab) && Key == Char(VK_RETURN)) Key = Char(VK_TAB);
    const String before = GetText();
    const Integer oldStart = GetSelStart(), oldLength = GetSelLength();
    // The candidate is what the key would make of the text before the edit
    // handles it.
    const String candidateForKey = NewText(before, oldStart, oldLength, Key);
    // Kept apart from Key, which the inherited handler may change or clear.
    const Char typed = Key;
    TControlGuard alive(this);
    TInplaceEdit::KeyPress(Key);
    // The inherited handler can run application code that destroys this editor, so the guard is
    // asked before any member is used again.
    if (!alive || Key == 0) return;
    if (Key == Char(10) && dynamic_cast<TFloatField*>(ParentGrid->GetSelectedField())) Key = 0;
    const Integer maxLength = GetMaxLength();
    // Only a text that grows counts as too long. With a limit of 5 and "12345", a sixth character
    // is too long, but replacing one selected character, or shortening a value already over the
    // limit, is not.
    auto tooLong = [&](const String& candidate) {
        return maxLength > 0 && Integer(candidate.size()) > maxLength && candidate.size() > before.size();
    };
    bool invalid = false;
    const bool haveRegex = !FRegexMask->GetMask().empty();
    // The key already went into the edit (or was refused there): the
    // checks below look at the text it was meant to make.
    // Control characters other than Backspace (copy, select all) change no
    // text and are not checked.
    if (haveRegex && (typed >= u' ' || typed == Char(VK_BACK))) {
        if (tooLong(candidateForKey)) return;
        // A mismatch does not refuse the key: a half-typed value often fails the expression, so it
        // only leads to the error colours. It also skips the picture check below.
        if (!RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), candidateForKey)) invalid = true;
    }
    if (!invalid && HavePictureMask()) {
        // Picture gets a copy, because it can write the literals it fills in back into its
        // argument, while candidateForKey stays what the key alone would give.
        String candidate = candidateForKey;
        if (typed == Char(VK_BACK)) {
            // An emptied field is shown as valid directly. Passing the empty string would make the
            // other overload fall back to the text still in the edit.
            if (candidate.empty())
                DoRefreshValidationDisplay(true);
            else
                DoRefreshValidationDisplay(candidate);
            return;
        }
        if (typed < u' ') return;
        if (tooLong(candidate)) return;
        const Boolean autoFill = FkxPicture->GetAutoFill();
        TkxPictureValidator validator(FkxPicture->GetPictureMask(), autoFill);
        TkxPicResult result = validator.Picture(candidate, autoFill);
        if (result == prError && autoFill && ParentGrid->IsPublishedGrid() && !ParentGrid->PatchBoolean(3)) {
            // A blank may be what the picture wanted before the character.
            String spaced = NewText(before, oldStart, oldLength, u' ');
            TkxPicResult retry = validator.Picture(spaced, autoFill);
            if (retry != prError) {
                spaced += typed;
                result = validator.Picture(spaced, autoFill);
                candidate = spaced;
            }
        }
        // Undo what the edit did with the key: the result decides the text.
        auto restore = [&] {
            if (GetText() != before) SetText(before);
            SetSelection(oldStart, oldLength);
        };
        switch (result) {
        case prComplete: {
            restore();
            // Must be worked out from the values saved at the start, since SetText replaces the
            // text and moves the selection.
            const bool allSelected = oldStart == 0 && oldLength == Integer(before.size()) && !before.empty();
            SetText(candidate);
            ParentGrid->SetEditText(ParentGrid->GetCol(), ParentGrid->GetRow(), candidate);
            Integer caret;
            if (allSelected)
                caret = Integer(candidate.size());
            else if (candidate.size() > before.size())
                caret = oldStart + Integer(candidate.size() - before.size());
            else
                caret = oldStart + 1;
            SetSelection(std::min<Integer>(caret, Integer(candidate.size())), 0);
            Key = 0;
            break;
        }
        case prIncomplete: {
            restore();
            const bool allSelected = oldStart == 0 && oldLength == Integer(before.size()) && !before.empty();
            SetText(candidate);
            ParentGrid->SetEditText(ParentGrid->GetCol(), ParentGrid->GetRow(), GetText());
            const Integer caret = allSelected ? Integer(candidate.size())
                                              : oldStart + Integer(candidate.size()) - Integer(before.size());
            SetSelection(std::clamp<Integer>(caret, 0, Integer(candidate.size())), 0);
            Key = 0;
            // An incomplete value is kept in the edit and in the grid so that typing can go on,
            // but it is shown in the error colours until the picture is complete.
            invalid = true;
            break;
        }
        case prError:
            // With text behind the caret or selection, the value may still be put right by further
            // editing, so the key is left alone and only the error display follows. At the end of
            // the text the key is refused with a beep and the old text and selection are put back.
            if (oldStart + oldLength < Integer(before.size())) {
                invalid = true;
            } else {
                restore();
                Key = 0;
                MessageBeep(0);
                return;
            }
            break;
        default: break;
        }
    }
    if (HavePictureMask() || haveRegex) DoRefreshValidationDisplay(!invalid);
}

void TkxInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    const TkxDBGridOptions options = ParentGrid->GetOptions();
    if (UseRightToLeftAlignment() && (Key == VK_LEFT || Key == VK_RIGHT) && options.Contains(dgAlwaysShowEditor)) {
        const Integer start = GetSelStart(), end = start + GetSelLength();
        const Integer length = Integer(GetText().size());
        // Left counts as being at the edge when the caret stands before the first character or the
        // whole text is selected; rightSide below is the mirror case. In a text of length 3, a
        // selection from 0 to 3 satisfies both.
        const bool leftSide = start == 0 && (end == 0 || end == length);
        const bool rightSide = (start == 0 || start == end) && end == length;
        if ((Key == VK_LEFT && (Shift.Contains(ssCtrl) || leftSide)) ||
            (Key == VK_RIGHT && (Shift.Contains(ssCtrl) || rightSide))) {
            ParentGrid->KeyDown(Key, Shift);
            Key = 0;
            return;
        }
    }
    if ((Key == VK_RETURN && ParentGrid->GetKeyOptions().Contains(dgEnterToTab)) ||
        (Key == VK_DELETE && Shift.Contains(ssCtrl))) {
        // Moving the focus to the grid can destroy the editor, hence the check before ParentGrid
        // is used and again before Update. Key is cleared so that the caller does not process the
        // key too.
        ParentGrid->SetFocus();
        if (!alive) return;
        ParentGrid->KeyDown(Key, Shift);
        Key = 0;
        if (alive) Update();
        return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TkxInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    if (ParentGrid->GetKeyOptions().Contains(dgEnterToTab) && Key == VK_RETURN) Key = VK_TAB;
    const Word key = Key;
    TControlGuard alive(this);
    TInplaceEdit::KeyUp(Key, Shift);
    // Delete produces no character message, so KeyPress does not see it. The check waits for the
    // key's release, when the text has already changed.
    if (alive && key == VK_DELETE) DoRefreshValidationDisplay(GetText());
}

Boolean TkxInplaceEdit::IsValidPictureValue(const String& S) {
    Boolean valid = true;
    if (!S.empty() && HavePictureMask()) {
        TkxPictureValidator validator(FkxPicture->GetPictureMask(), FkxPicture->GetAutoFill());
        String text = S;
        // Only prComplete is valid here, so a correct but unfinished beginning fails. Filling is
        // off because the value is only being judged, and an empty text passes without asking the
        // picture.
        valid = validator.Picture(text, false) == prComplete;
    }
    if (ParentGrid->OnCheckValue) ParentGrid->OnCheckValue(this, valid);
    return valid;
}

void TkxInplaceEdit::DoRefreshValidationDisplay(const String& Input) {
    // An empty Input means "use what the edit holds now". If that is empty too, the value counts
    // as valid and the normal colours come back.
    const String text = Input.empty() ? GetText() : Input;
    bool valid = true;
    if (!text.empty()) {
        valid = IsValidPictureValue(text);
        // The expression is tried only after the picture has accepted the text, so both must agree
        // when a field has both.
        if (valid && !FRegexMask->GetMask().empty())
            valid = RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), text);
    }
    DoRefreshValidationDisplay(Boolean(valid));
}

void TkxInplaceEdit::DoRefreshValidationDisplay(Boolean Valid) {
    ApplyValidationColors(Valid);
    if (ParentGrid->OnCheckValue) ParentGrid->OnCheckValue(this, Valid);
}

// The saved colours double as the state: clNone means the normal colour is showing. With a black
// font and red for errors, the first failure saves black and sets red, a second one changes
// nothing, and the next valid text restores black. Without that test the second failure would save
// red as the original.
void TkxInplaceEdit::ApplyValidationColors(Boolean Valid) {
    if (GetComponentState().Contains(csDesigning)) return;
    const TColor fore = ErrorColor(true), back = ErrorColor(false);
    if (fore != clNone) {
        if (Valid) {
            if (OrigForeColor != clNone) {
                GetFont()->SetColor(OrigForeColor);
                OrigForeColor = clNone;
            }
        } else if (OrigForeColor == clNone) {
            OrigForeColor = GetFont()->GetColor();
            GetFont()->SetColor(fore);
        }
    }
    if (back != clNone) {
        if (Valid) {
            if (OrigBackColor != clNone) {
                SetColor(OrigBackColor);
                OrigBackColor = clNone;
            }
        } else if (OrigBackColor == clNone) {
            OrigBackColor = GetColor();
            SetColor(back);
        }
    }
}

// Given clNone, it puts back the saved colours; given a real fore colour, it installs both
// arguments as the new normal colours. Either way the saved ones are forgotten, so a later failure
// saves afresh.
void TkxInplaceEdit::ResetValidationColors(TColor ForeColor, TColor BackColor) {
    if (ForeColor == clNone) {
        if (OrigForeColor != clNone) GetFont()->SetColor(OrigForeColor);
        if (OrigBackColor != clNone) SetColor(OrigBackColor);
    } else {
        GetFont()->SetColor(ForeColor);
        SetColor(BackColor);
    }
    OrigForeColor = clNone;
    OrigBackColor = clNone;
}

} // namespace velmora
