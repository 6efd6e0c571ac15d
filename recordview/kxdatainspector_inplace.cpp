// The inspector's in-place editor: the item's picture mask and regular
// expression checked per keystroke (literals filled in, a refused character
// at the end beeps), the validation colours, word wrap, and the navigation
// keys handed to the inspector.
#include "recordview/kxdatainspector.h"

#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpict.h"
#include "platform/controls/controlcanvas.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

VELMORA_MESSAGES(TkxDataInspectorEdit) {
    m.On(WM_PASTE, &TkxDataInspectorEdit::WMPaste);
    m.On(WM_SETFOCUS, &TkxDataInspectorEdit::WMSetFocus);
    m.On(WM_PAINT, &TkxDataInspectorEdit::WMPaint);
    m.On(WM_ERASEBKGND, &TkxDataInspectorEdit::WMEraseBkgnd);
    m.On(CM_FONTCHANGED, &TkxDataInspectorEdit::CMFontChanged);
    m.On(CM_EXIT, &TkxDataInspectorEdit::CMExit);
}

namespace {

// Runs in the constructor's initialiser list, so a wrong or null owner throws before the body
// starts. Every other method can therefore use ParentGrid without a null check.
TkxDataInspector* OwningInspector(TComponent* AOwner) {
    auto* inspector = dynamic_cast<TkxDataInspector*>(AOwner);
    if (!inspector) throw EInvalidCast(SInvalidCast);
    return inspector;
}

// clNone means that no colour is to be applied; ApplyValidationColors then leaves that side, text
// or background, as it is.
TColor ErrorColor(bool Fore) {
    if (!kxInternational) return clNone;
    TkxValidationFeedback* f = kxInternational->GetValidationFeedback();
    return Fore ? f->GetErrorForeColor() : f->GetErrorBackColor();
}

// What the text becomes when the key replaces the selection (Backspace:
// deletes the character before the selection's start).
String NewText(const String& Text, Integer SelStart, Integer SelLength, Char Key) {
    const Integer start = std::clamp<Integer>(SelStart, 0, Integer(Text.size()));
    // The selection length plays no part here. With "abc" and the start at 2 the result is "ac";
    // at 0 the text comes back unchanged.
    if (Key == Char(VK_BACK)) {
        if (start <= 0) return Text;
        return Text.substr(0, start - 1) + Text.substr(start);
    }
    // The end is held between the start and the text's length, so an outdated selection cannot
    // make substr throw. With "abcd", start 1, length 2 and key X, the end is 3 and the result
    // "aXd".
    const Integer end = std::clamp<Integer>(start + SelLength, start, Integer(Text.size()));
    return Text.substr(0, start) + Key + Text.substr(end);
}

} // namespace

TkxDataInspectorEdit::TkxDataInspectorEdit(TComponent* AOwner, Integer /*Dummy*/)
    : TInplaceEdit(AOwner), ParentGrid(OwningInspector(AOwner)) {
    FkxPicture = std::make_unique<TkxDBPicture>(this);
    FRegexMask = std::make_unique<TkxRegexMask>(this);
    SetImeMode(ParentGrid->GetImeMode());
    SetImeName(ParentGrid->GetImeName());
    SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

TkxDataInspectorEdit::~TkxDataInspectorEdit() = default;

Boolean TkxDataInspectorEdit::HavePictureMask() const { return !FkxPicture->GetPictureMask().empty(); }

// Only a complete match counts as valid; a text that merely could still become valid does not. The
// check works on a copy because the validator takes its text by reference and may fill in
// literals. An empty text, or no mask, is valid.
Boolean TkxDataInspectorEdit::IsValidPictureValue(const String& S) {
    if (S.empty() || !HavePictureMask()) return true;
    TkxPictureValidator validator(FkxPicture->GetPictureMask(), FkxPicture->GetAutoFill());
    String text = S;
    return validator.Picture(text, false) == prComplete;
}

// CreateParams turns the flag into window styles, so an existing window has to be built anew.
// Without a handle the flag just waits for the window's creation.
void TkxDataInspectorEdit::SetWordWrap(Boolean Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    if (HandleAllocated()) RecreateWnd();
}

// Copies the active item's state into the editor: read-only, enabled and wrapping. Without an
// active item the previous settings stay.
void TkxDataInspectorEdit::UpdateContents() {
    TInplaceEdit::UpdateContents();
    TkxInspectorItem* item = ParentGrid->GetActiveItem();
    if (!item) return;
    SetReadOnly(item->GetReadOnly());
    TField* field = item->GetField();
    // A new window only when the wrapping changes: the window style holds it.
    const Boolean wrap = item->GetWordWrap() || (field && field->IsBlob());
    SetEnabled(item->GetEnabled());
    if (wrap != FWordWrap) {
        const Boolean skip = ParentGrid->FSkipFocus;
        // Rebuilding the window can move the focus about. While this flag is set, the inspector's
        // WMSetFocus stops after the inherited handling and leaves the editors alone. The old
        // value is put back afterwards, so that nested use works.
        ParentGrid->FSkipFocus = true;
        SetWordWrap(wrap);
        ParentGrid->FSkipFocus = skip;
        // If the focus ended up on the inspector during the rebuild, it goes on to the editor.
        if (ParentGrid->Focused() && CanFocus()) SetFocus();
    }
}

void TkxDataInspectorEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    // Windows honours EM_SETRECTNP only in multiline edit controls, so a borderless editor is
    // multiline even without wrapping. Otherwise the rectangles set in BoundsChanged and
    // CMFontChanged would have no effect.
    if (GetBorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
    if (FWordWrap) {
        // A multiline edit control wraps its lines only when it does not scroll sideways by
        // itself, so this style has to go for wrapping to work.
        Params.Style &= ~ES_AUTOHSCROLL;
        Params.Style |= ES_AUTOVSCROLL;
    }
}

// The grid places the editor over the cell: it sits 1 pixel in from the
// cell's left edge, 2 pixels narrower and 1 pixel shorter, clear of the
// separator lines. Applied to the bounds themselves, an unchanged cell
// moves nothing and repaints nothing.
void TkxDataInspectorEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TInplaceEdit::SetBounds(ALeft + 1, ATop, std::max(1, AWidth - 2), std::max(1, AHeight - 1));
}

// The text rectangle is set without a repaint, and then the caret is scrolled back into view,
// since the new size may have left it outside.
void TkxDataInspectorEdit::BoundsChanged() {
    if (!HandleAllocated()) return;
    TRect r{1, 1, GetWidth(), GetHeight() + 1};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
}

void TkxDataInspectorEdit::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!HandleAllocated()) return;
    // The text keeps 2 pixels of margin when there is no border. The rectangle is set after the
    // inherited handling, so that nothing done there replaces it.
    const Integer m = GetBorderStyle() == bsNone ? 2 : 0;
    TRect r{m, m, GetClientWidth() - 1, GetClientHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TkxDataInspectorEdit::WMPaint(TMessage& Message) {
    if (ParentGrid->PaintedAsCopy()) return;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDataInspectorEdit::WMEraseBkgnd(TMessage& Message) {
    if (ParentGrid->PaintedAsCopy()) {
        // A result of 1 tells Windows that the background is dealt with, so it erases nothing
        // itself.
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// Loads the rules that KeyPress and the validation display work with. They belong to the active
// item, so they are fetched again each time the focus arrives.
void TkxDataInspectorEdit::WMSetFocus(TMessage& Message) {
    GetFont()->Assign(ParentGrid->GetFont());
    VELMORA_INHERITED_MESSAGE(Message);
    TkxInspectorItem* item = ParentGrid->GetActiveItem();
    if (!item) return;
    TField* field = item->GetField();
    // The mask comes from the dataset when the inspector is set so and the item has a field;
    // otherwise the item's own picture is copied.
    if (ParentGrid->GetPictureMaskFromDataSet() && field) {
        TDataSource* source = item->GetEffectiveDataSource();
        if (!source || !source->GetDataSet()) return;
        String mask;
        Boolean autoFill = true, use = false;
        kxPictureByField(source->GetDataSet(), field->GetFieldName(), true, mask, autoFill, use);
        // When the lookup says the mask is not to be used, an empty one is stored. HavePictureMask
        // then returns false and KeyPress skips the picture check.
        FkxPicture->SetPictureMask(use ? mask : String());
        FkxPicture->SetAutoFill(autoFill);
        FkxPicture->SetAllowInvalidExit(false);
        FUsePictureMask = use;
        IsValidPictureValue(field->GetEditText());
    } else {
        FkxPicture->Assign(item->GetPicture());
        FUsePictureMask = HavePictureMask();
    }
    FRegexMask->Assign(item->GetRegexMask());
}

void TkxDataInspectorEdit::WMPaste(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    ParentGrid->CanEditModify();
}

void TkxDataInspectorEdit::CMExit(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- keys

void TkxDataInspectorEdit::SendToInspector(Word& Key, TShiftState Shift) {
    // The inspector's KeyDown can run event handlers that destroy this editor, so the guard is
    // asked before the editor is touched again.
    TControlGuard alive(this);
    if (ParentGrid->CanFocus()) ParentGrid->SetFocus();
    ParentGrid->KeyDown(Key, Shift);
    // Zero marks the key as used, and KeyDown above the event calls returns on it.
    Key = 0;
    if (alive) Update();
}

void TkxDataInspectorEdit::KeyDown(Word& Key, TShiftState Shift) {
    // At most two columns means the caption and a single data column, so left and right are not
    // needed for moving between records.
    const Boolean single = ParentGrid->GetColCount() <= 2;
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) SendToInspector(Key, Shift);
        break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: SendToInspector(Key, Shift); break;
    case VK_RETURN:
        // Only with ovEnterToTab does Enter go to the inspector, whose KeyDown then treats it as
        // Tab.
        if (ParentGrid->GetOptions().Contains(ovEnterToTab)) SendToInspector(Key, Shift);
        break;
    case VK_HOME:
    case VK_END:
        // Plain Home and End move the caret within the text; with Ctrl they move between the
        // items.
        if (Shift.Contains(ssCtrl)) SendToInspector(Key, Shift);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Called directly, without moving the focus, because the inspector may have no use for the
        // key. It sets Key to 0 if it expanded or collapsed an item; otherwise the key goes on to
        // the checks below.
        if ((Shift.Contains(ssCtrl) || !ParentGrid->ParentIsGrid()) && single) ParentGrid->KeyDown(Key, Shift);
        break;
    case VK_INSERT:
        // Plain Insert belongs to the inspector. Shift+Insert is the edit control's paste, so it
        // is dropped when the inspector refuses a change.
        if (Shift.Empty())
            SendToInspector(Key, Shift);
        else if (Shift.Contains(ssShift) && !ParentGrid->CanEditModify())
            Key = 0;
        break;
    case VK_F2:
        // The handler sees F2 first. Only if it leaves the key as it is does the editor drop its
        // selection and stop here.
        if (ParentGrid->OnKeyDown) ParentGrid->OnKeyDown(ParentGrid, Key, Shift);
        if (Key == VK_F2) {
            Deselect();
            return;
        }
        break;
    case VK_DELETE:
        if (!ParentGrid->CanEditModify()) Key = 0;
        break;
    default: break;
    }
    if (Key == 0) return;
    if (ParentGrid->OnKeyDown) ParentGrid->OnKeyDown(ParentGrid, Key, Shift);
    if (Key == 0) return;
    // The inherited KeyDown runs only when there is an edit mask; without one just the editor's
    // own event is raised.
    if (!GetEditMask().empty())
        TInplaceEdit::KeyDown(Key, Shift);
    else if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TkxDataInspectorEdit::KeyUp(Word& Key, TShiftState Shift) {
    if (ParentGrid->GetOptions().Contains(ovEnterToTab) && Key == VK_RETURN) Key = VK_TAB;
    TInplaceEdit::KeyUp(Key, Shift);
}

void TkxDataInspectorEdit::KeyPress(Char& Key) {
    if (ParentGrid->GetOptions().Contains(ovEnterToTab) && Key == Char(VK_RETURN)) Key = Char(VK_TAB);
    const String before = GetText();
    const Integer oldStart = GetSelStart(), oldLength = GetSelLength();
    const Char typed = Key;
    // The resulting text is worked out before the inherited call, because handlers run there may
    // change the text, the selection or the key.
    const String candidateForKey = NewText(before, oldStart, oldLength, typed);
    TControlGuard alive(this);
    TInplaceEdit::KeyPress(Key);
    if (!alive || Key == 0) return;
    const Integer maxLength = GetMaxLength();
    auto tooLong = [&](const String& candidate) {
        // Only growth beyond the limit counts, so a text that is already too long can still be
        // shortened. With a limit of 5, typing into "abcde" gives 6 characters and is too long;
        // replacing one selected character gives 5 and is not.
        return maxLength > 0 && Integer(candidate.size()) > maxLength && candidate.size() > before.size();
    };
    Boolean invalid = false;
    const Boolean haveRegex = !FRegexMask->GetMask().empty();
    if (haveRegex && (typed >= u' ' || typed == Char(VK_BACK))) {
        if (tooLong(candidateForKey)) return;
        // A regular expression that fails does not stop the key. It goes on to the edit control,
        // the picture check is skipped, and only the colours show the mismatch.
        if (!RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), candidateForKey)) invalid = true;
    }
    if (!invalid && HavePictureMask()) {
        // Backspace is not judged: a shorter text is on its way somewhere.
        if (typed == Char(VK_BACK)) return;
        if (typed < u' ') return;
        if (tooLong(candidateForKey)) return;
        String candidate = candidateForKey;
        const Boolean autoFill = FkxPicture->GetAutoFill();
        TkxPictureValidator validator(FkxPicture->GetPictureMask(), autoFill);
        TkxPicResult result = validator.Picture(candidate, autoFill);
        if (result == prError && autoFill) {
            // A blank may be what the picture wanted before the character.
            String spaced = NewText(before, oldStart, oldLength, u' ');
            if (validator.Picture(spaced, autoFill) != prError) {
                // The character goes behind whatever the validator made of the text with the
                // blank. After "12", if "12A" is refused but "12 " is accepted, the next attempt
                // is "12 A".
                spaced += typed;
                const TkxPicResult retry = validator.Picture(spaced, autoFill);
                if (retry != prError) {
                    result = retry;
                    candidate = spaced;
                }
            }
        }
        // Puts the whole candidate in and uses up the key. Leaving the character to the edit
        // control would lose the literals that the validator filled in.
        auto take = [&](Boolean Complete) {
            if (GetText() != before) SetText(before);
            const Boolean allSelected = oldStart == 0 && oldLength == Integer(before.size()) && !before.empty();
            SetText(candidate);
            ParentGrid->SetEditText(ParentGrid->GetCol(), ParentGrid->GetRow(), candidate);
            Integer caret;
            if (allSelected)
                caret = Integer(candidate.size());
            else if (candidate.size() > before.size())
                caret = oldStart + Integer(candidate.size() - before.size());
            else
                caret = oldStart + 1;
            SetSelStart(std::clamp<Integer>(caret, 0, Integer(candidate.size())));
            SetSelLength(0);
            Key = 0;
            // With a data source, an unfinished text is not marked as modified here; a complete
            // one is, and so is any accepted text without a source.
            if (Complete || !ParentGrid->GetDataSource()) SetModified(true);
        };
        switch (result) {
        case prComplete: take(true); break;
        case prIncomplete:
            // An unfinished text is accepted, since more keys may complete it, but it is shown in
            // the error colours until then.
            take(false);
            invalid = true;
            break;
        case prError:
            // In the middle of the text the key is let through and only coloured, so that a
            // mistake can be repaired step by step. In "12-45" a caret at 1 allows this; at 5 the
            // key is refused with a beep.
            if (oldStart + oldLength < Integer(before.size())) {
                invalid = true;
            } else {
                if (GetText() != before) SetText(before);
                SetSelStart(oldStart);
                SetSelLength(oldLength);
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

// ---- validation colours

void TkxDataInspectorEdit::DoRefreshValidationDisplay(const String& Input) {
    const String text = Input.empty() ? GetText() : Input;
    Boolean valid = true;
    if (!text.empty()) {
        valid = IsValidPictureValue(text);
        if (valid && !FRegexMask->GetMask().empty())
            valid = RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), text);
    }
    // The Boolean argument selects the other overload. A bare string literal passed to this method
    // would select it too, because a pointer converts to Boolean before it converts to String.
    DoRefreshValidationDisplay(valid);
}

void TkxDataInspectorEdit::DoRefreshValidationDisplay(Boolean Valid) { ApplyValidationColors(Valid); }

// The saved colours also serve as the state: clNone means that the normal colour is showing. Text
// and background are handled separately, as either error colour may be missing.
void TkxDataInspectorEdit::ApplyValidationColors(Boolean Valid) {
    if (GetComponentState().Contains(csDesigning)) return;
    const TColor fore = ErrorColor(true), back = ErrorColor(false);
    if (fore != clNone) {
        if (Valid) {
            if (FOrigForeColor != clNone) {
                GetFont()->SetColor(FOrigForeColor);
                FOrigForeColor = clNone;
            }
        } else if (FOrigForeColor == clNone) {
            // Saved only on the change from valid to invalid. Saving again on the next invalid key
            // would store the error colour as the original.
            FOrigForeColor = GetFont()->GetColor();
            GetFont()->SetColor(fore);
        }
    }
    if (back != clNone) {
        if (Valid) {
            if (FOrigBackColor != clNone) {
                SetColor(FOrigBackColor);
                FOrigBackColor = clNone;
            }
        } else if (FOrigBackColor == clNone) {
            FOrigBackColor = GetColor();
            SetColor(back);
        }
    }
}

void TkxDataInspectorEdit::ResetValidationColors(TColor ForeColor, TColor BackColor) {
    // clNone for the text colour means going back to the saved colours, and BackColor is then
    // ignored. Otherwise the given pair becomes the new normal look. Either way the saved colours
    // are forgotten.
    if (ForeColor == clNone) {
        if (FOrigForeColor != clNone) GetFont()->SetColor(FOrigForeColor);
        if (FOrigBackColor != clNone) SetColor(FOrigBackColor);
    } else {
        GetFont()->SetColor(ForeColor);
        SetColor(BackColor);
    }
    FOrigForeColor = clNone;
    FOrigBackColor = clNone;
}

} // namespace velmora
