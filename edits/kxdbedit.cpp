/*
 * Implements a masked edit control in two layers: the lower one checks text against a picture mask
 * and a regular expression, the upper one ties the control to a dataset field through a data link.
 * Typing goes through KeyPress, which tests the text a key would produce, asks for edit mode and
 * colours the control by the answer. Field data comes in through DataChange and goes out through
 * UpdateData, which runs on exit before DoExit makes its own check. Event handlers may free the
 * control, so code that calls out holds a TControlGuard and stops when the control is gone.
 */
#include "edits/kxdbedit.h"
#include "edits/kxdbedit_internal.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpict.h"
#include "foundation/kxsystem.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/designer.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/text.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "foundation/kxstr.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/caret.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <cmath>

namespace velmora {

// ---------------------------------------------------------------- TkxDBPicture

VELMORA_PUBLISHED(TkxDBPicture) {
    using Self = TkxDBPicture;
    r.Property(u"PictureMaskFromDataSet", &Self::GetPictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet)
        .Default(true);
    r.Property(u"PictureMask", &Self::GetPictureMask, &Self::SetPictureMask);
    r.Property(u"AutoFill", &Self::GetAutoFill, &Self::SetAutoFill).Default(true);
    r.Property(u"AllowInvalidExit", &Self::GetAllowInvalidExit, &Self::SetAllowInvalidExit).Default(false);
}

// Owner is the edit this object serves. If it is not a TkxDBCustomEdit, EditOf gives null,
// IsDatasetMask is false and the object's own fields apply.
TkxDBPicture::TkxDBPicture(TComponent* Owner) : RelatedComponent(Owner) {}

// Reads the source through its getters, so a source bound to a dataset hands over the mask in
// force there. The fields are written directly, without FlushToDataset, so assigning does not by
// itself change the target's dataset.
void TkxDBPicture::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TkxDBPicture*>(Source)) {
        FPictureMask = src->GetPictureMask();
        FAutoFill = src->GetAutoFill();
        return;
    }
    TPersistent::Assign(Source);
}

namespace {

TkxDBCustomEdit* EditOf(TComponent* C) { return dynamic_cast<TkxDBCustomEdit*>(C); }

// The dataset's list changed from the designer: the form being designed
// is modified.
void TellDesignerModified(TComponent* Component) {
    if (TCustomForm* form = kxGetOwnerForm(Component))
        if (IDesignerHook* designer = form->GetDesigner()) designer->Modified();
}

} // namespace

// Whether a host grid's published Options hold the named member (a grid
// without Options holds none).
Boolean kxGridHasOption(TControl* Grid, const String& Option) {
    if (!Grid || !GetPropInfo(Grid, u"Options", TTypeKinds{tkSet})) return false;
    const String options = GetSetProp(Grid, u"Options");
    size_t start = 0;
    // The test is <= so that an empty tail still counts as a piece and an empty string ends after
    // one pass. For "dgEdit, dgTabs" (14 characters) start is 0, then 7, then 15, which ends the
    // loop. Whole pieces are compared, so dgRowLines does not match dgRowLinesDisableFixed.
    while (start <= options.size()) {
        size_t end = options.find(u',', start);
        if (end == String::npos) end = options.size();
        if (Trim(options.substr(start, end - start)) == Option) return true;
        start = end + 1;
    }
    return false;
}

// A TkxDBGrid parent that draws row lines.
Boolean kxGridDrawsRowLines(TControl* Grid) {
    // A grid with neither option counts as drawing row lines. The answer is false for a TkxDBGrid
    // just when dgRowLinesDisableFixed is set and dgRowLines is not.
    return kxIsClass(Grid, u"TkxDBGrid") &&
           (kxGridHasOption(Grid, u"dgRowLines") || !kxGridHasOption(Grid, u"dgRowLinesDisableFixed"));
}

namespace {

} // namespace

// Tells whether the dataset, not this object, supplies the mask. The other methods dereference the
// edit, its data source and its dataset without tests of their own once this has returned true, so
// each of these checks has to stay.
Boolean TkxDBPicture::IsDatasetMask() const {
    if (!FPictureMaskFromDataSet) return false;
    TkxDBCustomEdit* edit = EditOf(RelatedComponent);
    if (!edit || !edit->GetDataSource() || !edit->GetDataSource()->GetDataSet()) return false;
    if (edit->GetDataField().empty()) return false;
    return kxGetPictureMasks(edit->GetDataSource()->GetDataSet()) != nullptr;
}

String TkxDBPicture::GetPictureMask() const {
    if (!IsDatasetMask()) return FPictureMask;
    TkxDBCustomEdit* edit = EditOf(RelatedComponent);
    String mask;
    Boolean autoFill = true, usePicture = true;
    // All three results come back through the reference arguments; mask stays empty when nothing
    // is written to it.
    kxPictureByField(edit->GetDataSource()->GetDataSet(), edit->GetDataField(), false, mask, autoFill, usePicture);
    return mask;
}

Boolean TkxDBPicture::GetAutoFill() const {
    if (!IsDatasetMask()) return FAutoFill;
    TkxDBCustomEdit* edit = EditOf(RelatedComponent);
    String mask;
    Boolean autoFill = true, usePicture = true;
    kxPictureByField(edit->GetDataSource()->GetDataSet(), edit->GetDataField(), false, mask, autoFill, usePicture);
    // An empty mask means the dataset holds nothing for this field, so its auto-fill answer is
    // dropped in favour of the object's own flag.
    return mask.empty() ? FAutoFill : autoFill;
}

// With a mask from the dataset an invalid exit is refused whatever the stored flag says, and the
// setter ignores writes in that state, so the stored flag survives until the mask is local again.
Boolean TkxDBPicture::GetAllowInvalidExit() const { return IsDatasetMask() ? false : FAllowInvalidExit; }

void TkxDBPicture::SetAllowInvalidExit(Boolean Value) {
    if (!IsDatasetMask()) FAllowInvalidExit = Value;
}

void TkxDBPicture::SetPictureMask(const String& S) {
    if (IsDatasetMask()) {
        TkxDBCustomEdit* edit = EditOf(RelatedComponent);
        // A mask held by the Paradox table itself cannot be overridden from here: the user is
        // warned, and both the field and the dataset keep what they had.
        if (!kxPdxPictureMask(edit->GetDataSource()->GetDataSet(), edit->GetDataField()).empty()) {
            MessageDlg(u"Picture mask already defined in Paradox table. ", mtWarning, TMsgDlgButtons{mbOK}, 0);
            return;
        }
    }
    // The field has to be set first, because FlushToDataset takes the mask to write from it.
    FPictureMask = S;
    FlushToDataset();
}

void TkxDBPicture::SetAutoFill(Boolean Value) {
    FAutoFill = Value;
    FlushToDataset();
}

// Writes mask and auto-fill together, so changing one also writes the other as it stands in the
// fields. TkxDBCustomEdit::GetPicture refreshes both from the dataset beforehand, which keeps an
// old mask from being written back. Without a dataset mask it does nothing.
void TkxDBPicture::FlushToDataset() {
    if (!IsDatasetMask()) return;
    TkxDBCustomEdit* edit = EditOf(RelatedComponent);
    kxSetPictureMask(edit->GetDataSource()->GetDataSet(), edit->GetDataField(), FPictureMask, FAutoFill, true, true,
                     true, false);
    // While the form is being streamed out, setting the mask must not mark it as modified again.
    if (edit->GetComponentState().Contains(csDesigning) && !edit->GetComponentState().Contains(csWriting))
        TellDesignerModified(edit);
}

// ---------------------------------------------------------------- TkxRegexMask

VELMORA_PUBLISHED(TkxRegexMask) {
    using Self = TkxRegexMask;
    r.Property(u"Mask", &Self::GetMask, &Self::SetMask);
    r.Property(u"CaseSensitive", &Self::GetCaseSensitive, &Self::SetCaseSensitive).Default(true);
    r.Property(u"AllowInvalidExit", &Self::GetAllowInvalidExit, &Self::SetAllowInvalidExit).Default(false);
    r.Property(u"ErrorMessage", &Self::GetErrorMessage, &Self::SetErrorMessage);
}

TkxRegexMask::TkxRegexMask(TComponent* Owner) : RelatedComponent(Owner) {}

void TkxRegexMask::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TkxRegexMask*>(Source)) {
        FMask = src->FMask;
        FCaseSensitive = src->FCaseSensitive;
        FErrorMessage = src->FErrorMessage;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TkxCustomMaskEdit

VELMORA_PUBLISHED(TkxCustomMaskEdit) {}

VELMORA_MESSAGES(TkxCustomMaskEdit) {
    m.On(WM_SIZE, &TkxCustomMaskEdit::WMSize);
    m.On(WM_VSCROLL, &TkxCustomMaskEdit::WMVScroll);
}

TkxCustomMaskEdit::TkxCustomMaskEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner),
      FkxPicture(std::make_unique<TkxDBPicture>(this)),
      FRegexMask(std::make_unique<TkxRegexMask>(this)),
      FFrame(std::make_unique<TkxEditFrame>(this)) {}

TkxCustomMaskEdit::~TkxCustomMaskEdit() {
    // Detaches from the controller while this object still exists, by passing null as the new
    // controller.
    if (FController) kxUpdateController(FController, nullptr, this);
}

TkxDBPicture* TkxCustomMaskEdit::GetPicture() { return FkxPicture.get(); }

void TkxCustomMaskEdit::SetPicture(TkxDBPicture* Value) { FkxPicture->Assign(Value); }

void TkxCustomMaskEdit::SetController(TkxController* Value) {
    if (Value == FController) return;
    kxUpdateController(FController, Value, this);
    // The frame takes over the new controller's settings, and an existing window is rebuilt
    // because CreateParams and the text rectangle depend on the frame. When the controller is
    // removed, the frame keeps the settings it has.
    if (FController) {
        FFrame->Assign(FController->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

void TkxCustomMaskEdit::SetWordWrap(Boolean Value) {
    FWordWrap = Value;
    // Wrapping is a matter of window style bits chosen in CreateParams, so the window has to be
    // built again for it to take effect.
    RecreateWnd();
}

void TkxCustomMaskEdit::SetShowVertScrollBar(Boolean Value) {
    if (Value == FShowVertScrollBar) return;
    FShowVertScrollBar = Value;
    RecreateWnd();
}

// Reads one switch from the Patch array. A Patch that is no array, or an element that is null or
// empty, counts as off. Index has to lie within the array's bounds, 0 to 7 for the array the
// TkxDBCustomEdit constructor makes.
Boolean TkxCustomMaskEdit::PatchOn(Integer Index) const {
    if (!VarIsArray(Patch)) return false;
    const Variant v = Patch[Index];
    return !VarIsNull(v) && !VarIsEmpty(v) && v.AsBoolean();
}

Boolean TkxCustomMaskEdit::HavePictureMask() { return FUsePictureMask && !GetPicture()->GetPictureMask().empty(); }

// Just a complete match is valid: text that could still grow into a match answers prIncomplete and
// gives false. Empty text and an empty mask pass. The validator may alter the string it gets, so
// it works on a copy and the control's text stays as it is.
Boolean TkxCustomMaskEdit::IsValidPictureValue(const String& S) {
    const String mask = GetPicture()->GetPictureMask();
    if (S.empty() || mask.empty()) return true;
    TkxPictureValidator validator(mask, GetPicture()->GetAutoFill());
    String text = S;
    return validator.Picture(text, false) == prComplete;
}

Boolean TkxCustomMaskEdit::IsValidRegexValue(const String& S) {
    // The second argument asks for case to be ignored, hence the negation. An empty mask is not
    // handled here, so DoExit and UpdateData test for one before they call.
    return RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), S);
}

// Checks a candidate mask by building a throwaway validator from it; the mask in use is not
// touched.
Boolean TkxCustomMaskEdit::IsValidPictureMask(const String& S) {
    TkxPictureValidator validator(S, false);
    return !validator.isSyntaxError();
}

Boolean TkxCustomMaskEdit::IsValidRegexMask(const String& S) { return RegexSyntaxValid(S); }

void TkxCustomMaskEdit::ApplyMask() {
    const String mask = GetPicture()->GetPictureMask();
    if (mask.empty()) return;
    const Boolean autoFill = GetPicture()->GetAutoFill();
    TkxPictureValidator validator(mask, autoFill);
    String text = GetText();
    // The answer is not looked at: whatever the validator has filled in is kept, even if the text
    // is not complete.
    validator.Picture(text, autoFill);
    // Writing back unchanged text would raise a needless change notification.
    if (text != GetText()) SetText(text);
}

Char TkxCustomMaskEdit::GetMaskBlank() { return MaskGetMaskBlank(GetEditMask()); }

// Strips the literals of the platform edit mask and keeps what the user typed, walking mask and
// text side by side. With mask 99-99;1;_ the separator is at 6, so offsets 1 to 5 are walked; text
// 12-3_ loses the dash to give 123_, then the unfilled blank to give 123.
String TkxCustomMaskEdit::RemoveEditFormat(const String& S) {
    const String mask = GetEditMask();
    const Integer sep = MaskGetFldSeparator(mask);
    const Integer last = sep > 0 ? sep - 1 : Integer(mask.size());
    String result;
    Integer pos = 0; // 0-based position in S
    for (Integer offset = 1; offset <= last; ++offset) {
        const TMaskCharType kind = MaskGetCharType(mask, offset);
        // A directive takes up a place in the mask but none in the text, so pos must not move.
        if (kind == mcDirective) continue;
        // Text shorter than the mask ends the walk instead of reading past its end.
        if (pos >= Integer(S.size())) break;
        if (kind == mcMask || kind == mcMaskOpt) result += S[size_t(pos)];
        ++pos; // literals (escaped ones too) are dropped
    }
    const Char blank = GetMaskBlank();
    // A reversed mask fills from the right, so its unfilled blanks gather at the front and are
    // trimmed there instead of at the back.
    const Boolean reversed = !mask.empty() && mask[0] == mDirReverse;
    if (reversed) {
        size_t first = 0;
        while (first < result.size() && result[first] == blank) ++first;
        result.erase(0, first);
    } else {
        while (!result.empty() && result.back() == blank) result.pop_back();
    }
    // Blanks between typed characters are gaps the user left and are kept as spaces: with blank _
    // the text 1_3 becomes 1 3.
    if (blank != u' ')
        for (Char& c : result)
            if (c == blank) c = u' ';
    return result;
}

// True when the platform mask shows its literals but nothing has been typed, in which case
// UpdateData clears the field instead of storing the bare template. It is off when the template is
// to be stored, when a picture mask is in use or when there is no edit mask.
Boolean TkxCustomMaskEdit::JustHaveLiteralTemplate() {
    if (FMaskStoreLiteralTemplate || HavePictureMask() || GetEditMask().empty()) return false;
    return TrimRight(RemoveEditFormat(GetEditText())).empty();
}

// Places the text inside the client area. The cases are tried in order, so in a borderless edit
// the host, an inspector or a grid, decides before the frame is asked. Without a window there is
// nothing to set; CreateWnd calls this again once there is one.
void TkxCustomMaskEdit::SetEditRect() {
    if (!HandleAllocated()) return;
    TRect loc;
    loc.Right = GetClientWidth() - 1;
    loc.Bottom = GetClientHeight() + 1;
    const Boolean borderless = GetBorderStyle() == bsNone;
    if (borderless && kxIsClass(GetParent(), u"TkxDataInspector")) {
        loc.Left = 1;
        loc.Top = 1;
    } else if (borderless && IsInGrid(this)) {
        loc.Left = 2;
        loc.Top = 2;
        // Where the grid draws row lines the text starts one pixel higher than in other grids.
        if (kxGridDrawsRowLines(GetParent())) loc.Top = 1;
    } else if (FFrame->GetEnabled()) {
        FFrame->GetEditRectForFrame(loc);
    } else {
        loc.Left = GetBorderStyle() == bsNone ? 1 : 0;
        loc.Top = loc.Left;
    }
    // Windows honours this message in multiline edits only, which is why CreateParams gives a
    // borderless edit ES_MULTILINE even when it holds a single line.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TkxCustomMaskEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // These bits are cleared first and then set again from the properties, so the inherited style
    // cannot bring them in on its own.
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    if (GetBorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
    if (FWordWrap) {
        // A multiline edit with automatic horizontal scrolling does not wrap, so that style has to
        // go and the text scrolls vertically instead.
        Params.Style &= ~ES_AUTOHSCROLL;
        Params.Style |= ES_AUTOVSCROLL;
    }
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TkxCustomMaskEdit::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // The height is settled before the text rectangle is set, because SetEditRect measures the
    // client area. An edit in a grid keeps the height it was given.
    if (GetBorderStyle() == bsNone && GetAutoSize() && !IsInGrid(this)) FFrame->AdjustHeight();
    SetEditRect();
}

void TkxCustomMaskEdit::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The rectangle is derived from the client size, so a resize makes the old one stale.
    SetEditRect();
}

void TkxCustomMaskEdit::WMVScroll(TMessage& Message) {
    // An edit in a grid takes the focus before it scrolls.
    if (kxIsClass(GetParent(), u"TkxCustomDBGrid") && !Focused()) SetFocus();
    VELMORA_INHERITED_MESSAGE(Message);
}

// Works out the text a key would leave, without touching the control. In abcd with the caret at 2,
// Backspace gives acd; with bc selected, x gives axd. Backspace at the very start with no
// selection changes nothing. The selection has to lie within GetText, as erase and replace throw
// on a start past the end.
String TkxCustomMaskEdit::NewTextFor(Char Key) {
    String text = GetText();
    Integer start = GetSelStart();
    Integer length = GetSelLength();
    if (Key == Char(VK_BACK)) {
        if (length == 0 && start > 0) {
            --start;
            length = 1;
        }
        return text.erase(size_t(start), size_t(length));
    }
    return text.replace(size_t(start), size_t(length), 1, Key);
}

// Sets the text as if the user had typed it. While the flag is up, TkxDBCustomEdit::Change marks
// the edit as modified even if the dataset is not in an editing state. The flag is lowered on both
// paths, but not if a change handler has freed the control.
void TkxCustomMaskEdit::SetTextModified(const String& Value) {
    TControlGuard alive(this);
    SetModifiedInChangeEvent = true;
    try {
        SetText(Value);
    } catch (...) {
        if (alive) SetModifiedInChangeEvent = false;
        throw;
    }
    if (alive) SetModifiedInChangeEvent = false;
}

void TkxCustomMaskEdit::KeyPress(Char& Key) {
    // The inherited handler, EnableEdit, the text change and the display refresh can all run user
    // code, so the guard is tested after them before any member is used again.
    TControlGuard alive(this);
    TCustomMaskEdit::KeyPress(Key);
    if (!alive) return;
    ModifiedInKeyPress = false;
    // Zero means the inherited handler has already used up the key.
    if (Key == 0) return;
    const Boolean haveRegex = !FRegexMask->GetMask().empty();
    Boolean invalid = false;
    Boolean beeped = false;
    Boolean regexPassed = true;
    const Integer maxLength = GetMaxLength();
    auto tooLong = [&](const String& newText) {
        return maxLength > 0 && Integer(newText.size()) > maxLength && Integer(GetText().size()) < maxLength;
    };

    if (haveRegex) {
        const String newText = NewTextFor(Key);
        if (tooLong(newText)) return;
        // The expression is matched against the text the key leads to. A failure does not swallow
        // the key: the text is shown as invalid and typing can go on, since a match may need more
        // characters. The picture check is then skipped.
        regexPassed = RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), newText);
        EnableEdit();
        if (!alive) return;
        if (!regexPassed) invalid = true;
    }

    if (regexPassed && HavePictureMask()) {
        if (Key == Char(VK_BACK)) {
            EnableEdit();
            if (!alive) return;
            if (!WindowReadOnly()) {
                const String newText = NewTextFor(Key);
                // The overload that takes a string reads an empty one as "use the current text",
                // which still holds the character about to go. An emptied edit is therefore
                // reported as valid through the Boolean overload.
                if (newText.empty()) DoRefreshValidationDisplay(true);
                else DoRefreshValidationDisplay(newText);
            }
            // The deletion happens after this check; the display already
            // shows the text it leaves.
            return;
        }
        // Control characters add no text and are not tried against the picture.
        if (Key >= u' ') {
            const String newText = NewTextFor(Key);
            if (tooLong(newText)) return;
            const String mask = GetPicture()->GetPictureMask();
            const Boolean autoFill = GetPicture()->GetAutoFill();
            TkxPictureValidator validator(mask, autoFill);
            String result = newText;
            TkxPicResult answer = validator.Picture(result, autoFill);
            // Position, length and selection are taken now because SetTextModified below changes
            // them, and the caret is worked out from the old values.
            const Integer selStart = GetSelStart();
            const Integer oldLength = Integer(GetText().size());
            const Integer selLength = GetSelLength();
            // Runs with auto-fill on, after the plain text has failed; element 0 of Patch turns it
            // off. If the text is 123, the key is 4 and the validator turns the trailing space
            // into a dash, the next text tried is 123-4.
            if (autoFill && !PatchOn(0) && answer == prError) {
                // A space stands for the literal the picture expects here.
                String spaced = NewTextFor(u' ');
                const TkxPicResult retry = validator.Picture(spaced, autoFill);
                if (retry != prError) {
                    result = spaced + Key;
                    answer = validator.Picture(result, autoFill);
                }
            }
            // The length test keeps an empty edit, where start and length are both 0, from
            // counting as fully selected.
            const Boolean allSelected = selStart == 0 && selLength == oldLength && oldLength > 0;
            const Integer growth = Integer(result.size()) - oldLength;
            switch (answer) {
            case prComplete:
            case prIncomplete: {
                EnableEdit();
                if (!alive) return;
                // The window stays read-only when edit mode was refused. The text is then left
                // alone, yet the key is still swallowed below.
                if (!WindowReadOnly()) {
                    SetTextModified(result);
                    if (!alive) return;
                    // Replacing everything puts the caret at the end, and an incomplete result
                    // over a part selection puts it after the typed character. Otherwise it moves
                    // by the growth, so literals filled in are skipped: start 3, old length 3 and
                    // a result of 5 characters give growth 2 and caret 5. Without growth it moves
                    // on by one.
                    Integer caret;
                    if (allSelected) caret = Integer(result.size());
                    else if (answer == prIncomplete && selLength > 0) caret = selStart + 1;
                    else if (growth > 0) caret = selStart + growth;
                    else caret = selStart + 1;
                    SendMessage(GetHandle(), EM_SETSEL, WPARAM(caret), LPARAM(caret));
                    if (answer == prIncomplete) SendMessage(GetHandle(), EM_SCROLLCARET, 0, 0);
                }
                // The text is already in place, so the window must not insert the character a
                // second time.
                Key = 0;
                ModifiedInKeyPress = true;
                // An incomplete value is accepted but shown as invalid until the rest is typed.
                if (answer == prIncomplete) invalid = true;
                break;
            }
            case prError:
                // With text after the caret the user may be partway through a correction, so the
                // key goes through and the result is shown as invalid. At the end of the text the
                // key is refused with a beep.
                if (selStart + selLength < oldLength) {
                    invalid = true;
                } else {
                    Key = 0;
                    MessageBeep(MB_OK);
                    beeped = true;
                }
                break;
            default: break;
            }
        } else if (Key == Char(VK_RETURN) && !FWantReturns) {
            Key = 0;
        }
    }

    // After a beep the text has not changed, so the display keeps its state.
    if ((haveRegex || HavePictureMask()) && !beeped && !WindowReadOnly()) {
        DoRefreshValidationDisplay(!invalid);
        if (!alive) return;
    }
    // Covers edits without a picture mask, where the branch above does not run. Enter gets through
    // just when WantReturns is set.
    if (Key == Char(VK_RETURN) && !FWantReturns) Key = 0;
}

void TkxCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
    // A copy is kept because the inherited handler gets the key by reference and may clear it.
    const Word key = Key;
    TCustomMaskEdit::KeyUp(Key, Shift);
    // Delete sends no character and so does not pass through KeyPress; the display is refreshed on
    // release, when the text is already gone.
    if (key == VK_DELETE) DoRefreshValidationDisplay(GetText());
}

void TkxCustomMaskEdit::DoOnCheckValue(Boolean Valid) {
    if (OnCheckValue) OnCheckValue(this, Valid);
}

void TkxCustomMaskEdit::ValidationErrorUsingMask(const String& Msg) {
    kxInternational->ValidationErrorUsingMask(this, nullptr, Msg);
}

// The event comes first and its handler may free the edit, so the colours are applied after
// testing the guard.
void TkxCustomMaskEdit::DoRefreshValidationDisplay(Boolean Valid) {
    TControlGuard alive(this);
    DoOnCheckValue(Valid);
    if (alive) ApplyValidationColors(Valid);
}

// Judges Input, or the current text when Input is empty. Empty text is valid. Otherwise both the
// picture and the expression have to accept it, and a mask that is not set accepts everything.
void TkxCustomMaskEdit::DoRefreshValidationDisplay(const String& Input) {
    const String text = Input.empty() ? GetText() : Input;
    Boolean valid = true;
    if (!text.empty()) {
        valid = IsValidPictureValue(text);
        if (valid && !FRegexMask->GetMask().empty())
            valid = RegexMatch(FRegexMask->GetMask(), !FRegexMask->GetCaseSensitive(), text);
    }
    TControlGuard alive(this);
    DoOnCheckValue(valid);
    if (alive) ApplyValidationColors(valid);
}

// Swaps error colours in and out, with clNone in OrigForeColor or OrigBackColor meaning that
// nothing is saved. With a black font and red as error colour, the first invalid call saves black
// and sets red, further invalid calls do nothing, and a valid one restores black and clears the
// slot. Without that test red would be saved as the original.
void TkxCustomMaskEdit::ApplyValidationColors(Boolean Valid) {
    if (kxIsDesigning(this) || !kxInternational) return;
    TkxValidationFeedback* feedback = kxInternational->GetValidationFeedback();
    if (feedback->GetErrorForeColor() != clNone) {
        if (Valid && OrigForeColor != clNone) {
            GetFont()->SetColor(OrigForeColor);
            OrigForeColor = clNone;
        } else if (!Valid && OrigForeColor == clNone) {
            OrigForeColor = GetFont()->GetColor();
            GetFont()->SetColor(feedback->GetErrorForeColor());
        }
    }
    // The background is handled apart from the font, so either error colour can be left at clNone
    // and has no effect.
    if (feedback->GetErrorBackColor() != clNone) {
        if (Valid && OrigBackColor != clNone) {
            SetColor(OrigBackColor);
            OrigBackColor = clNone;
        } else if (!Valid && OrigBackColor == clNone) {
            OrigBackColor = GetColor();
            SetColor(feedback->GetErrorBackColor());
        }
    }
}

void TkxCustomMaskEdit::ResetValidationColors(TColor ForeColor, TColor BackColor) {
    // Each colour falls back to the one saved for it, and a colour that is
    // neither given nor saved stays as it is (never clNone).
    const TColor fore = ForeColor != clNone ? ForeColor : OrigForeColor;
    const TColor back = BackColor != clNone ? BackColor : OrigBackColor;
    if (fore != clNone) GetFont()->SetColor(fore);
    if (back != clNone) SetColor(back);
    // With both slots empty the edit counts as valid again, and the next invalid text saves the
    // colours just set.
    OrigForeColor = clNone;
    OrigBackColor = clNone;
}

void TkxCustomMaskEdit::DoExit() {
    TControlGuard alive(this);
    TCustomMaskEdit::DoExit();
    if (!alive) return;
    // CMExit reads this after the call to decide whether the edit still counts as focused, so a
    // result from an earlier exit must not linger.
    DoExitPictureError = false;
    // Text the user has not changed is not checked, so a value that was stored invalid does not
    // hold the user in the edit.
    if (!GetModified()) return;
    const String text = GetText();
    if (!FRegexMask->GetMask().empty() && !IsValidRegexValue(text) && !FRegexMask->GetAllowInvalidExit()) {
        SelectAll();
        SetFocus();
        SetModified(true);
        // Set before the error is reported, so that the flag stands even if the report throws.
        DoExitPictureError = true;
        ValidationErrorUsingMask(FRegexMask->GetErrorMessage());
        MessageBeep(MB_OK);
        return;
    }
    // Reached when the expression is absent, satisfied or lenient. A picture failure brings the
    // focus back with a beep and no message.
    if (HavePictureMask() && !IsValidPictureValue(text) && !GetPicture()->GetAllowInvalidExit()) {
        SelectAll();
        SetFocus();
        SetModified(true);
        MessageBeep(MB_OK);
        DoExitPictureError = true;
    }
}

// ---------------------------------------------------------------- TkxDBCustomEdit

using namespace kxdbedit_detail;

VELMORA_PUBLISHED(TkxDBCustomEdit) {}

VELMORA_MESSAGES(TkxDBCustomEdit) {
    m.On(CM_ENTER, &TkxDBCustomEdit::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomEdit::CMExit);
    m.On(CM_GETDATALINK, &TkxDBCustomEdit::CMGetDataLink);
    m.On(CM_FONTCHANGED, &TkxDBCustomEdit::CMFontChanged);
    m.On(CM_MOUSEENTER, &TkxDBCustomEdit::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxDBCustomEdit::CMMouseLeave);
    m.On(CM_TEXTCHANGED, &TkxDBCustomEdit::CMTextChanged);
    m.On(CN_KEYDOWN, &TkxDBCustomEdit::CNKeyDown);
    m.On(WM_PAINT, &TkxDBCustomEdit::WMPaint);
    m.On(WM_ERASEBKGND, &TkxDBCustomEdit::WMEraseBkgnd);
    m.On(WM_NCPAINT, &TkxDBCustomEdit::WMNCPaint);
    m.On(WM_PASTE, &TkxDBCustomEdit::WMPaste);
    m.On(WM_CUT, &TkxDBCustomEdit::WMCut);
    m.On(WM_UNDO, &TkxDBCustomEdit::WMUndo);
    m.On(WM_SETFOCUS, &TkxDBCustomEdit::WMSetFocus);
    m.On(WM_SETFONT, &TkxDBCustomEdit::WMSetFont);
}


TkxDBCustomEdit::TkxDBCustomEdit(TComponent* AOwner)
    : TkxCustomMaskEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The edit starts closed to typing. It is opened by EditingChange, by CMEnter, or by Loaded
    // when it has no field.
    SetWindowReadOnly(true);
    SetAutoSize(true);
    TkxIntl::InitStyleColorsAndFonts();
    FControlStyle.Include(csReplicatable);
    FDataLink->SetControl(this);
    // The handlers capture this, so the destructor has to clear them before the link goes.
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    FUsePictureMask = true;
    FAutoFillDate = true;
    CalcTextMargin();
    // Eight switches, all off except number 2. In this code KeyPress reads element 0, UpdateData
    // reads 7 and SetModified sets 6.
    Patch = VarArrayCreate({0, 7}, varVariant);
    for (Integer i = 0; i <= 7; ++i) Patch.PutElement({i}, Variant(i == 2));
    // Zero stands for no epoch of its own: UpdateData then uses kxDefaultEpoch.
    FEpochYear = 0;
}

TkxDBCustomEdit::~TkxDBCustomEdit() {
    // The handlers go first, because detaching the data source could otherwise call back into an
    // object that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->SetControl(nullptr);
    FDataLink->SetDataSource(nullptr);
    FDataLink.reset();
    FCanvas.reset();
}

TDataSource* TkxDBCustomEdit::GetDataSource() const { return FDataLink->GetDataSource(); }

void TkxDBCustomEdit::SetDataSource(TDataSource* Value) {
    // A newly attached source starts read-only, even if the edit was open for typing before; the
    // link opens it when editing begins.
    if (Value && Value != FDataLink->GetDataSource()) SetWindowReadOnly(true);
    FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed, so that Notification can let go of it.
    if (Value) Value->FreeNotification(this);
}

const String& TkxDBCustomEdit::GetDataField() const { return FDataLink->GetFieldName(); }

void TkxDBCustomEdit::SetDataField(const String& Name) {
    // Has to run while the link still points at the old field. With an old field of size 10 and a
    // limit of 10 the limit drops to 0, and DataChange can then take the size of the new field.
    if (!FComponentState.Contains(csDesigning)) ResetMaxLength();
    FDataLink->SetFieldName(Name);
}

void TkxDBCustomEdit::ResetMaxLength() {
    if (GetMaxLength() <= 0) return;
    TField* field = GetField();
    // A limit equal to the string field's size is taken to be the one DataChange set. Any other
    // limit, such as 8 on a field of size 10, is treated as the user's own and kept.
    if (field && field->GetDataType() == ftString && field->GetSize() == GetMaxLength()) SetMaxLength(0);
}

Boolean TkxDBCustomEdit::GetReadOnly() const { return FDataLink->GetReadOnly(); }

void TkxDBCustomEdit::SetReadOnly(Boolean Value) {
    FDataLink->SetReadOnly(Value);
    const Boolean bound = GetDataSource() && GetDataSource()->GetDataSet();
    // When a bound edit is made read-only the window is left to EditingChange, and while loading
    // it is left to Loaded.
    if (!(Value && bound) && !FComponentState.Contains(csLoading)) SetWindowReadOnly(Value);
}

TField* TkxDBCustomEdit::GetField() const { return FDataLink->GetField(); }

void TkxDBCustomEdit::CMGetDataLink(TMessage& Message) {
    Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
}

void TkxDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomMaskEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is tested first because GetDataSource goes through it.
    if (FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
    if (FController && AComponent == static_cast<TComponent*>(FController)) FController = nullptr;
}

void TkxDBCustomEdit::Loaded() {
    TkxCustomMaskEdit::Loaded();
    ResetMaxLength();
    // An edit without a field gets no editing events from the link, so it is opened here once its
    // properties are loaded.
    if (!GetField() && !GetReadOnly()) SetWindowReadOnly(false);
}

Boolean TkxDBCustomEdit::isDateField() const {
    // When bound, the class of the field decides and FDataType is ignored; FDataType counts just
    // for an unbound edit. The two methods below follow the same rule.
    if (TField* f = GetField()) return dynamic_cast<TDateField*>(f) != nullptr;
    return FDataType == kxEdtDate;
}

Boolean TkxDBCustomEdit::isTimeField() const {
    if (TField* f = GetField()) return dynamic_cast<TTimeField*>(f) != nullptr;
    return FDataType == kxEdtTime;
}

Boolean TkxDBCustomEdit::isDateTimeField() const {
    if (TField* f = GetField()) return dynamic_cast<TDateTimeField*>(f) != nullptr;
    return FDataType == kxEdtDateTime;
}

Boolean TkxDBCustomEdit::IsMemoField() {
    TField* f = GetField();
    if (!f || !f->IsBlob()) return false;
    const TFieldType t = f->GetDataType();
    return t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo;
}

String TkxDBCustomEdit::GetDisplayFormat() {
    // The edit's own format wins over that of a numeric field. An empty result tells callers to do
    // no numeric formatting.
    if (!FDisplayFormat.empty()) return FDisplayFormat;
    if (auto* numeric = dynamic_cast<TNumericField*>(GetField())) return numeric->GetDisplayFormat();
    return String();
}

TAlignment TkxDBCustomEdit::GetEffectiveAlignment() const {
    if (kxIsClass(GetParent(), u"TkxDataInspector")) return taLeftJustify;
    // Bound, the alignment the data change took (the field's, or for a
    // mapped combo its unbound one).
    if (GetField()) return FAlignment;
    return FUnboundAlignment;
}

void TkxDBCustomEdit::SetUnboundAlignment(TAlignment Value) {
    if (Value == FUnboundAlignment) return;
    FUnboundAlignment = Value;
    Invalidate();
}

void TkxDBCustomEdit::SetEditAlignment(TkxEditAlignment Value) {
    if (Value == FEditAlignment) return;
    FEditAlignment = Value;
    RecreateWnd();
}

void TkxDBCustomEdit::SetDisableThemes(Boolean Value) {
    if (Value == FDisableThemes) return;
    FDisableThemes = Value;
    Invalidate();
}

// With AutoEdit off, typing may not start an edit, but one already under way in the dataset can go
// on. A bound read-only edit is refused in either case.
Boolean TkxDBCustomEdit::PreventEdit() {
    TDataSource* source = GetDataSource();
    if (source && !source->GetAutoEdit() && source->GetDataSet() && !IsEditingState(source->GetDataSet()))
        return true;
    return GetField() && GetReadOnly();
}

void TkxDBCustomEdit::EnableEdit() {
    if (!PreventEdit()) FDataLink->Edit();
}

Boolean TkxDBCustomEdit::EditCanModify() {
    TField* field = GetField();
    if (!field) return true;
    if (FDataLink->Edit()) return true;
    // The link cannot put a calculated or lookup field into edit mode, so for these the answer
    // depends on whether the dataset can be modified.
    if ((field->GetCalculated() || field->GetLookup()) && !field->GetReadOnly() && !GetReadOnly() &&
        field->GetDataSet())
        return field->GetDataSet()->GetCanModify();
    return false;
}

void TkxDBCustomEdit::SetModified(bool Value) {
    TField* field = GetField();
    // A field that cannot be written must not become modified, or leaving the edit would try to
    // store it. Clearing the flag always goes through.
    if (Value && field && (GetReadOnly() || field->GetReadOnly())) return;
    if (Value && GetDataSource() && GetDataSource()->GetDataSet() &&
        GetDataSource()->GetDataSet()->GetState() != dsBrowse) {
        // The link writes on UpdateRecord just when it has been told of a change, so setting the
        // edit's own flag alone would not store anything.
        FDataLink->Modified();
        Patch.PutElement({6}, Variant(true));
    }
    TkxCustomMaskEdit::SetModified(Value);
}

void TkxDBCustomEdit::Change() {
    if (!FComponentState.Contains(csLoading)) {
        TDataSet* ds = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
        // A bound edit also gets new text when the dataset moves to another record, and that must
        // not count as user input. The change counts when there is no field, when SetTextModified
        // is running or when the dataset is being edited.
        if (!GetField() || SetModifiedInChangeEvent || (GetField() && IsEditingState(ds))) SetModified(true);
    }
    TkxCustomMaskEdit::Change();
}

void TkxDBCustomEdit::Reset() {
    // A bound edit reads its field again; an unbound one goes back to the text SetFocused saved on
    // entry.
    if (GetField()) FDataLink->Reset();
    else SetText(StartValue);
    SelectAll();
    SetModified(false);
    DoRefreshValidationDisplay(GetText());
}

void TkxDBCustomEdit::InitText(const String& Value) {
    SetText(Value);
    SetModified(true);
}

void TkxDBCustomEdit::UpdateRecord() {
    // Kept because the flag may have changed by the time the write fails. The user is put back in
    // the edit with the entry still marked as unsaved, and the exception goes on so that CMExit
    // stops there.
    const Boolean modified = GetModified();
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        SetModified(modified);
        throw;
    }
}

Boolean TkxDBCustomEdit::AllSelected() {
    return GetSelStart() == 0 && GetSelLength() == Integer(GetText().size());
}

// Returns 0 for a bound edit, for a missing format and for text that does not parse, so 0 alone
// does not prove that a number was entered.
Double TkxDBCustomEdit::GetUnboundValue() {
    const String format = GetDisplayFormat();
    if (GetField() || format.empty()) return 0;
    Extended value = 0;
    return kxStrToFloat2(GetText(), value, format) ? Double(value) : 0;
}

void TkxDBCustomEdit::SetUnboundValue(Double X) {
    const String format = GetDisplayFormat();
    if (GetField() || format.empty()) return;
    SetText(FormatFloat(format, X));
}

void TkxDBCustomEdit::ValidationErrorUsingMask(const String& Msg) {
    kxInternational->ValidationErrorUsingMask(this, GetField(), Msg);
}

Boolean TkxDBCustomEdit::ExecuteAction(TBasicAction* Action) {
    return TkxCustomMaskEdit::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

// The link is asked just when the inherited class has not dealt with the action.
Boolean TkxDBCustomEdit::UpdateAction(TBasicAction* Action) {
    return TkxCustomMaskEdit::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

// ---- picture settings

String TkxDBCustomEdit::GetDBPicture() {
    TDataSet* ds = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
    if (!ds) return FkxPicture->GetPictureMask();
    // For a dataset of another class the result is empty, not the edit's own mask.
    if (!kxIsClass(ds, u"TkxTable")) return String();
    const Variant paradox = kxGetVariable(ds, u"isParadoxTable");
    if (!VarIsNull(paradox) && !VarIsEmpty(paradox) && paradox.AsBoolean()) return kxPdxPictureMask(ds, GetDataField());
    return FkxPicture->GetPictureMask();
}

TkxDBPicture* TkxDBCustomEdit::GetPicture() {
    // Copies the dataset's mask and auto-fill into the fields before handing the object out, so
    // that a later FlushToDataset starts from current values.
    if (FkxPicture->IsDatasetMask()) {
        FkxPicture->FPictureMask = FkxPicture->GetPictureMask();
        FkxPicture->FAutoFill = FkxPicture->GetAutoFill();
        FkxPicture->FAllowInvalidExit = false;
    }
    return FkxPicture.get();
}

void TkxDBCustomEdit::SetPicture(TkxDBPicture* Value) {
    FkxPicture->Assign(Value);
    // A picture mask and a platform edit mask are not used together: the field's edit mask is
    // applied just when no picture mask is in force.
    if (HavePictureMask() || !GetField()) SetEditMask(String());
    else SetEditMask(GetField()->GetEditMask());
    if (Value && !Value->GetPictureMask().empty() && FkxPicture->IsDatasetMask()) {
        // Assign fills the fields without flushing, so the dataset has to be told here.
        kxSetPictureMask(GetDataSource()->GetDataSet(), GetDataField(), Value->GetPictureMask(), Value->GetAutoFill(),
                         true, true, true, false);
        if (FComponentState.Contains(csDesigning)) TellDesignerModified(this);
    }
}

// Keeps the property out of the form file when the dataset is in charge of the mask but has none
// for this field.
Boolean TkxDBCustomEdit::StorePictureProperty() const {
    return !(FkxPicture->IsDatasetMask() && FkxPicture->GetPictureMask().empty());
}

// ---- showing and writing the field

void TkxDBCustomEdit::DataChange(TObject*) {
    TField* field = GetField();
    if (field) {
        if (field->GetAlignment() != FAlignment) {
            SetEditText(String());
            SetAlignment(field->GetAlignment());
        }
        if (!HavePictureMask()) SetEditMask(field->GetEditMask());
        // The field's size becomes the limit just when none is set, so a limit chosen by the user
        // stays.
        if (!FComponentState.Contains(csDesigning) &&
            (field->GetDataType() == ftString || field->GetDataType() == ftWideString) && GetMaxLength() == 0)
            SetMaxLength(field->GetSize());
        const Boolean memo = IsMemoField();
        // Inside the edit the user gets the text to be edited, elsewhere the formatted display
        // text. Memos use the plain string in both cases, since a memo field's display text is a
        // placeholder and not its content.
        if ((FFocused || memo) && FDataLink->GetCanModify()) {
            SetText(memo ? field->GetAsString() : field->GetEditText());
        } else {
            SetEditText(memo ? field->GetAsString() : field->GetDisplayText());
        }
    } else {
        // Without a field the edit is emptied at run time and shows its name in the designer.
        FAlignment = taLeftJustify;
        SetEditMask(String());
        SetEditText(FComponentState.Contains(csDesigning) ? GetName() : String());
    }
    if (isTransparentEffective()) FFrame->RefreshTransparentText(false, false, false, false);
}

void TkxDBCustomEdit::EditingChange(TObject*) { SetWindowReadOnly(!FDataLink->GetEditing()); }

void TkxDBCustomEdit::UpdateData(TObject*) {
    // A read-only window cannot hold a user's entry, so there is nothing to check or write.
    if (WindowReadOnly()) return;
    TControlGuard alive(this);
    TField* field = GetField();
    const String text = GetText();
    // One check applies, in order of rank: the expression, then the picture, then the platform
    // mask. A picture mask is therefore not tested here when an expression is set.
    if (!FRegexMask->GetMask().empty()) {
        if (!IsValidRegexValue(text)) ValidationErrorUsingMask(FRegexMask->GetErrorMessage());
    } else if (!GetPicture()->GetPictureMask().empty()) {
        if (IsValidPictureValue(text)) {
            DoRefreshValidationDisplay(true);
        } else {
            DoRefreshValidationDisplay(false);
            if (!alive) return;
            TDataSet* ds = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
            // The dataset's own handler takes the place of the standard report. In both cases the
            // write below goes on unless the call throws or frees the edit.
            TkxInvalidValueEvent onInvalid = kxGetOnInvalidValue(ds);
            if (onInvalid) onInvalid(ds, field);
            else ValidationErrorUsingMask(String());
        }
    } else if (!JustHaveLiteralTemplate()) {
        ValidateEdit();
    }
    // A handler that freed the edit leaves nothing to write.
    if (!alive || !GetModified() || !field) return;
    const String stored = GetStoredText();
    if (IsMemoField()) {
        field->SetAsString(stored);
        return;
    }
    // When the link is not in edit mode only calculated and lookup fields can still be written.
    if (!FDataLink->GetEditing() && !field->GetCalculated() && !field->GetLookup()) return;
    if (stored.empty()) {
        field->SetEditText(String());
        return;
    }
    if (dynamic_cast<TDateTimeField*>(field) && kxStrToDate(stored)) {
        TDateTime date = 0;
        if (kxScanDateEpoch(stored, date, FEpochYear == 0 ? kxDefaultEpoch : FEpochYear)) {
            TDateTime full = 0;
            // The date comes from the scan that knows the epoch, the time of day from a second
            // parse of the same text. If that parse fails the time is 0, which is midnight.
            const Double time = TryStrToDateTime(stored, full) ? Frac(full) : 0;
            field->SetAsDateTime(date + (date < 0 ? -time : time));
            return;
        }
    }
    // Nothing was typed into the mask, so the field becomes null instead of holding bare literals.
    if (JustHaveLiteralTemplate()) {
        field->Clear();
        return;
    }
    const TFieldType type = field->GetDataType();
    const String format = GetDisplayFormat();
    // The display format may add text the field's own conversion would reject, so the number is
    // read back with that same format. Element 7 of Patch turns this off.
    if ((IsIntegerType(type) || IsFloatType(type)) && !format.empty() && !PatchOn(7)) {
        // A field with its own handler gets the text as typed and does the conversion itself.
        if (field->OnSetText) {
            field->SetEditText(stored);
            return;
        }
        Extended value = 0;
        if (!kxStrToFloat2(stored, value, format)) {
            // Dropping the text would lose the user's entry without a word:
            // the write fails as the field's own conversion would.
            throw EConvertError(DbFormat(IsIntegerType(type) ? SInvalidInteger : SInvalidFloat, {stored}));
        }
        // Integer fields round halves away from zero, so 2.5 is stored as 3. A large integer goes
        // in as a float because it may not fit in Integer.
        if (IsFloatType(type)) field->SetAsFloat(Double(value));
        else if (type == ftLargeint) field->SetAsFloat(std::round(Double(value)));
        else field->SetAsInteger(Integer(std::round(Double(value))));
        return;
    }
    field->SetEditText(stored);
}

// ---- focus

void TkxDBCustomEdit::CMEnter(TCMEnter& Message) {
    TControlGuard alive(this);
    SetEditRect();
    // Has to come before SelectAll: for a bound edit it resets the link, which puts new text in
    // the control and would lose the selection.
    SetFocused(true);
    if (!alive) return;
    // When a mouse click brought the focus, selecting everything would spoil the caret position
    // the click is about to set.
    if (GetAutoSelect() && !FControlState.Contains(csLButtonDown)) SelectAll();
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // The window opens for typing although the dataset may still be browsing; the first key starts
    // the edit through EnableEdit.
    if ((!GetField() && !GetReadOnly()) || (GetField() && FDataLink->GetCanModify())) SetWindowReadOnly(false);
    if (!Editable()) Invalidate();
    if (isTransparentEffective()) {
        // A focused edit paints its own background, so the transparent style is taken off until
        // CMExit rebuilds the window with it.
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
        FFrame->CreateTransparent = false;
        Invalidate();
    }
    if (FFrame->GetEnabled()) Invalidate();
}

void TkxDBCustomEdit::DoEnter() {
    TControlGuard alive(this);
    TkxCustomMaskEdit::DoEnter();
    if (!alive) return;
    // Called for its side effect: it refreshes the picture settings from the dataset on entry.
    GetPicture();
    if (kxIsClass(GetParent(), u"TkxDBGrid") && kxGridHasOption(GetParent(), u"dgAlwaysShowEditor")) SelectAll();
    // For an unbound edit the flag now tells whether the text changed since entry, which is what
    // DoExit goes by.
    if (!GetField()) SetModified(false);
}

void TkxDBCustomEdit::SetFocused(Boolean Value) {
    if (Value == FFocused) return;
    FFocused = Value;
    if (GetEditMask().empty() && GetEffectiveAlignment() != taLeftJustify) Invalidate();
    // FFocused is already updated, so the DataChange this triggers picks edit text on the way in
    // and display text on the way out.
    if (GetField()) FDataLink->Reset();
    else if (Value) StartValue = GetText();
}

void TkxDBCustomEdit::CMExit(TCMExit&) {
    TControlGuard alive(this);
    // The write comes first. If it throws, nothing below runs and the edit still counts as
    // focused.
    UpdateRecord();
    if (!alive) return;
    DoExit();
    if (!alive) return;
    // A failed check has taken the focus back, so the focused state and the selection must stay.
    if (!DoExitPictureError) {
        SetFocused(false);
        if (HandleAllocated()) SendMessage(GetHandle(), EM_SETSEL, 0, 0);
    }
    const String format = GetDisplayFormat();
    if (!GetField() && !format.empty()) {
        Extended value = 0;
        // Brings an unbound number into its display format: with format 0.00 the text 3.5 becomes
        // 3.50. Text that does not parse is left as typed.
        if (!GetText().empty() && kxStrToFloat2(GetText(), value, format)) SetText(FormatFloat(format, Double(value)));
    }
    if (!Editable()) Invalidate();
    if (isTransparentEffective()) {
        // CreateParams reads this flag, so it has to be set before the window is rebuilt.
        FFrame->CreateTransparent = true;
        RecreateWnd();
    }
    if (FFrame->GetEnabled()) {
        Invalidate();
        kxInvalidateTransparentArea(this, true, false);
    }
}

void TkxDBCustomEdit::WMSetFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!Editable() && HandleAllocated()) HideCaret(GetHandle());
}

void TkxDBCustomEdit::WMSetFont(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The frame places the text itself: the window keeps no margins of its own.
    if (FFrame->GetEnabled() && NewStyleControls && HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TkxDBCustomEdit::CalcTextMargin() {
    if (NewStyleControls) {
        FTextMargin = 1;
        return;
    }
    HDC dc = GetDC(nullptr);
    TEXTMETRIC system, own;
    GetTextMetrics(dc, &system);
    HGDIOBJ old = SelectObject(dc, ToGdiObj(GetFont()->GetHandle()));
    GetTextMetrics(dc, &own);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A quarter of the smaller text height: with 16 for the system font and 20 for the edit's own,
    // the margin is 4.
    FTextMargin = std::min(system.tmHeight, own.tmHeight) / 4;
}

void TkxDBCustomEdit::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    CalcTextMargin();
    // While the owner is still loading its properties the rectangle is left alone.
    if (!(GetOwner() && GetOwner()->GetComponentState().Contains(csLoading))) SetEditRect();
}

void TkxDBCustomEdit::CMTextChanged(TMessage& Message) {
    if (isTransparentEffective() && !FFocused) FFrame->RefreshTransparentText(false, false, false, false);
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomEdit::CreateParams(TCreateParams& Params) {
    TkxCustomMaskEdit::CreateParams(Params);
    if (FFrame->GetEnabled()) {
        // The frame draws the border itself, and a system border would show beside it.
        Params.Style &= ~WS_BORDER;
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
    }
    if (SingleLineHigh()) {
        // An edit one line high has no room to wrap, so horizontal scrolling, which the base class
        // took off for wrapping, comes back.
        if (FWordWrap) Params.Style |= ES_AUTOHSCROLL;
        // Windows masks passwords in single-line edits only, so the multiline style set for a
        // borderless edit has to go again.
        if (GetPasswordChar() != 0 && (GetBorderStyle() == bsNone || FFrame->GetEnabled()))
            Params.Style &= ~ES_MULTILINE;
    }
    const Boolean rightToLeft = GetBiDiMode() != bdLeftToRight;
    if (FEditAlignment == eaRightAlignEditing || rightToLeft) Params.ExStyle |= WS_EX_RIGHT;
    else Params.ExStyle &= ~WS_EX_RIGHT;
    if (isTransparentEffective() && FFrame->CreateTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

Boolean TkxDBCustomEdit::SingleLineHigh() {
    // The strip taken by the icon is no room for text, so it is left out of the measurement.
    TRect r = Rect(0, 0, GetWidth() - GetIconIndent(), GetHeight());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ToGdiObj(GetFont()->GetHandle()));
    const Boolean single = kxIsSingleLineEdit(dc, r, DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return single;
}

void TkxDBCustomEdit::CreateWnd() {
    TkxCustomMaskEdit::CreateWnd();
    if (isTransparentEffective()) kxDisableParentClipping(GetParent());
}

TRect TkxDBCustomEdit::GetClientEditRect() {
    TRect r = GetClientRect();
    const Integer indent = GetIconIndent();
    if (indent > 0 && GetShowButton()) {
        // The cut is on the side where the button sits, the left in right-to-left layouts. An
        // indent of 17 with a frame takes away 18.
        const Integer cut = indent + (FFrame->GetEnabled() ? 1 : 0);
        if (GetBiDiMode() != bdLeftToRight) r.Left += cut;
        else r.Right -= cut;
    }
    return r;
}

void TkxDBCustomEdit::WndProc(TMessage& Message) {
    // A transparent edit gets the focus before it scrolls, because CMEnter turns the transparency
    // off.
    if (Message.Msg == WM_VSCROLL && isTransparentEffective() && !Focused() && CanFocus()) SetFocus();
    TkxCustomMaskEdit::WndProc(Message);
}

// ---------------------------------------------------------------- TkxDBEdit

VELMORA_PUBLISHED(TkxDBEdit) {
    using Self = TkxDBEdit;
    // The edit members' ReadOnly and Text resolve to this class's own: the
    // data link's flag, and the value without the platform mask's blanks.
    PublishEditMembers(r);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"AutoFillDate", &Self::GetAutoFillDate, &Self::SetAutoFillDate).Default(true);
    r.Property(u"UnboundDataType", &Self::GetUnboundDataType, &Self::SetUnboundDataType).Default(kxDefault);
    r.Property(u"UnboundAlignment", &Self::GetUnboundAlignment, &Self::SetUnboundAlignment).Default(taLeftJustify);
    r.Property(u"EditAlignment", &Self::GetEditAlignment, &Self::SetEditAlignment).Default(eaLeftAlignEditing);
    r.Property(u"DisplayFormat", &Self::GetDisplayFormatValue, &Self::SetDisplayFormat);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"MaskStoreLiteralTemplate", &Self::GetMaskStoreLiteralTemplate, &Self::SetMaskStoreLiteralTemplate)
        .Default(false);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    // StorePictureProperty decides whether this reaches the form file.
    r.Property(u"Picture", &Self::GetPicture, &Self::SetPicture).Stored(&Self::StorePictureProperty);
    r.Property(u"RegexMask", &Self::GetRegexMask, &Self::SetRegexMask);
    r.Property(u"WordWrap", &Self::GetWordWrap, &Self::SetWordWrap).Default(false);
    r.Property(u"UsePictureMask", &Self::GetUsePictureMask, &Self::SetUsePictureMask).Default(true);
    r.Property(u"WantReturns", &Self::GetWantReturns, &Self::SetWantReturns).Default(false);
    r.Property(u"ShowVertScrollBar", &Self::GetShowVertScrollBar, &Self::SetShowVertScrollBar).Default(false);
    r.Event(u"OnCheckValue", &Self::OnCheckValue);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
}

VELMORA_INITIALIZATION(kxdbedit, 1100) {
    // Form streaming creates components by class name, so the class has to be registered before a
    // form that uses it is loaded.
    RegisterClasses({TkxDBEdit::StaticClass()});
}

} // namespace velmora
