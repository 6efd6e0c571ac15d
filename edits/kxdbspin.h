// The data-aware spin edit: a masked edit with a spin button at its right.
// Numbers step by Increment; in date, time and date-time edits the up and
// down buttons (and the Up and Down keys) step the part under the caret:
// days within the month, months within the year, hours, minutes and seconds
// round the clock, AM/PM by twelve hours. Values are clamped to MinValue ..
// MaxValue unless both are 0; leaving the edit clamps what was typed.
// An unreadable or empty text reads as MinValue.
#pragma once

#include "edits/kxdbedit.h"
#include "edits/kxspin.h"

#include <memory>

namespace velmora {

class TkxButtonEffects;

class TkxDBSpinEdit : public TkxDBCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBSpinEdit, TkxDBCustomEdit)
    VELMORA_MESSAGE_MAP(TkxDBSpinEdit)
public:
    explicit TkxDBSpinEdit(TComponent* AOwner);
    ~TkxDBSpinEdit() override;

    // ---- values
    // The text as a number or date-time, by the field's type (MinValue when
    // it does not read).
    Extended GetValue();
    // Writes X (clamped) as the field's type shows it, and marks the text
    // modified.
    void SetValue(Extended X);
    Extended CheckValue(Extended X) const;
    void UpClick(TObject* Sender);
    void DownClick(TObject* Sender);

    // ---- properties
    Extended GetMinValue() const { return FMinValue; }
    void SetMinValue(Extended Value) { FMinValue = Value; }
    Extended GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Extended Value) { FMaxValue = Value; }
    Extended GetIncrement() const { return FIncrement; }
    void SetIncrement(Extended Value) { FIncrement = Value; }
    Boolean GetEditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(Boolean Value) { FEditorEnabled = Value; }
    TkxButtonEffects* GetButtonEffects() const { return FButtonEffects.get(); }
    void SetButtonEffects(TkxButtonEffects* Value);
    Boolean GetLimitEditRect() const { return FLimitEditRect; }
    void SetLimitEditRect(Boolean Value);
    TkxSpinButton* GetButton() const { return FButton; }
    void SetDisplayFormat(const String& Value) override;

    Boolean GetShowButton() override;
    Integer GetIconIndent() override;
    Integer GetIconLeft() override;
    void SetEditRect() override;
    // Whether a character may be typed: anything in date and time edits,
    // else digits, signs, the decimal separator and control characters;
    // without EditorEnabled only control characters other than backspace.
    Boolean IsValidChar(Char C);

    TNotifyEvent BeforeUpClick;
    TNotifyEvent BeforeDownClick;
    TNotifyEvent AfterUpClick;
    TNotifyEvent AfterDownClick;

    // Set while the parent repaints what shows through the buttons: they do
    // not paint meanwhile.
    Boolean SkipUpdate = false;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;

    void WMPaint(TWMPaint& Message);
    void WMSize(TWMSize& Message);
    void WMPaste(TMessage& Message);
    void WMCut(TMessage& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);

    // One step up (Up) or down; the buttons' and the arrow keys' work.
    void Step(Boolean Up);
    // The date or time part under the caret stepped; False when the result
    // is no valid date or time.
    Boolean StepDateTime(Boolean Up, TDateTime& Value);
    Boolean IsDateTimeEdit() const;
    Boolean IsMinValueStored() const;
    Boolean IsMaxValueStored() const;
    Boolean IsIncrementStored() const;
    Boolean IsValueStored() const;

    Extended FMinValue = 0;
    Extended FMaxValue = 0;
    Extended FIncrement = 1.0;
    TkxSpinButton* FButton = nullptr;
    Boolean FEditorEnabled = true;
    std::unique_ptr<TkxButtonEffects> FButtonEffects;
    Boolean FLimitEditRect = false;
};

} // namespace velmora
