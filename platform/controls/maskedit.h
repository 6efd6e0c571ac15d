// TCustomMaskEdit and TMaskEdit: the edit with an edit mask (maskengine.h).
// The window shows the EditText (literals and blanks); Text is the value
// (blanks as spaces, the literals only when the mask saves them). Typed,
// deleted, cut and pasted characters go through the mask: they land in edit
// positions only, the caret steps over literals, and a character that does
// not fit is refused with a beep. Leaving a modified control whose text
// misses a required character raises EDBEditError (ValidateEdit) and keeps
// the focus there; Escape puts back the text the control had on entry.
#pragma once

#include "platform/controls/edit.h"
#include "platform/controls/maskengine.h"
#include "platform/rtl/exceptions.h"

namespace velmora {

VELMORA_EXCEPTION(EDBEditError, Exception);

enum TMaskedStateItem { msMasked, msReEnter, msDBSetText };
using TMaskedState = TSet<TMaskedStateItem>;

class TCustomMaskEdit : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TCustomMaskEdit, TCustomEdit)
    VELMORA_MESSAGE_MAP(TCustomMaskEdit)
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    const String& GetEditMask() const { return FEditMask; }
    // A new mask reformats the current Text for it.
    void SetEditMask(const String& Value);
    Boolean IsMasked() const { return FMask.IsMasked(); }
    TMaskedState GetMaskState() const;
    void SetMaskState(TMaskedState Value) { FMaskState = Value - TMaskedState{msMasked}; }
    // The text as shown (the window's text).
    String GetEditText();
    void SetEditText(const String& Value);
    // The value: the edit text without blanks (and literals, unless saved).
    String GetText();
    void SetText(const String& Value);
    // Raises EDBEditError (SMaskEditErr) with the caret at the first
    // position that fails, when the text is modified and incomplete.
    virtual void ValidateEdit();
    // Puts back the text the control had when it got the focus.
    virtual void Reset();
    // Whether the edit text fills the mask.
    Boolean Validate(const String& Value, Integer& Pos) const;

protected:
    // Asked before the user's edit of a masked text goes in; false refuses
    // it with a beep. A data-aware descendant asks its data link here.
    virtual Boolean EditCanModify() { return true; }
    void DoSetMaxLength(Integer Value) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    virtual void ValidateError();

    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void WMCut(TMessage& Message);
    void WMPaste(TMessage& Message);
    void WMClear(TMessage& Message);

    const TEditMask& Mask() const { return FMask; }

private:
    // Shows an edit the mask allowed: the new edit text (marked modified)
    // and the caret.
    void Apply(const TEditMask::TEditResult& Result);
    // Whether a user's edit may go in now: the window takes edits (a
    // descendant may make it read-only by message alone) and EditCanModify
    // agrees. Beeps when not.
    Boolean CanEditNow();
    void SelRange(Integer& Start, Integer& Length);
    // Blanks the edit positions of a range, the caret at its start.
    void BlankRange(Integer Start, Integer Length);

    String FEditMask;
    TEditMask FMask;
    TMaskedState FMaskState;
    String FOldValue;
};

class TMaskEdit : public TCustomMaskEdit {
    VELMORA_CLASS_PUBLISHED(TMaskEdit, TCustomMaskEdit)
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

} // namespace velmora
