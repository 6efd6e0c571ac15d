// A windowed pair of up and down arrow buttons that repeat while held: the
// first step comes with the click, a held button clicks again after 400 ms
// and then every 100 ms until it is released or the mouse leaves it. Inside
// a spin edit (kxdbspin.h) the pair follows the edit's button effects, focus
// and transparency; on its own it is a plain pair of arrows.
#pragma once

#include "edits/kxcombobutton.h"
#include "platform/controls/wincontrol.h"

namespace velmora {

class TBitmap;
class TTimer;
class TkxDBSpinEdit;

VELMORA_ENUM(TTimeBtnStates, tbFocusRect, tbAllowTimer);
using TTimeBtnState = TSet<TTimeBtnStates>;

// One arrow of the pair; with tbAllowTimer a held press repeats its click.
class TkxTimerSpeedButton : public TkxSpinControlButton {
    VELMORA_CLASS_PUBLISHED(TkxTimerSpeedButton, TkxSpinControlButton)
public:
    explicit TkxTimerSpeedButton(TComponent* AOwner);
    ~TkxTimerSpeedButton() override;

    TTimeBtnState GetTimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState Value) { FTimeBtnState = Value; }
    // The repeat timer, made by the first press (nil before).
    TTimer* GetRepeatTimer() const { return FRepeatTimer; }
    // The spin edit the pair sits in, or nil.
    TkxDBSpinEdit* Edit() const;

    void Paint() override;

    Boolean MouseInControl = false;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void TimerExpired(TObject* Sender);
    void PaintTransparentBackground();

    TTimer* FRepeatTimer = nullptr;
    TTimeBtnState FTimeBtnState;
};

class TkxSpinButton : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TkxSpinButton, TWinControl)
    VELMORA_MESSAGE_MAP(TkxSpinButton)
public:
    explicit TkxSpinButton(TComponent* AOwner);
    ~TkxSpinButton() override;

    Boolean GetFlat() const;
    void SetFlat(Boolean Value);
    TBitmap* GetUpGlyph() const;
    // A bitmap is copied into the button; nil brings back the standard
    // arrow, or no glyph at all while themes paint the arrows.
    void SetUpGlyph(TBitmap* Value);
    TBitmap* GetDownGlyph() const;
    void SetDownGlyph(TBitmap* Value);
    TkxTimerSpeedButton* GetUpButton() const { return FUpButton; }
    TkxTimerSpeedButton* GetDownButton() const { return FDownButton; }
    // The spin edit the pair sits in, or nil.
    TkxDBSpinEdit* Edit() const;

    // The width is at least 15; the up button takes the upper half, the
    // down button the rest (overlapping by one pixel outside custom styles).
    void AdjustSizes(Integer& W, Integer& H);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    // Invalidates and updates what the edit's parent shows under the pair
    // (flat or transparent button effects only).
    void PaintTransparentBackground();

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TkxTimerSpeedButton* CreateButton();
    void BtnClick(TObject* Sender);
    void SetGlyphOf(TkxTimerSpeedButton* Button, TBitmap* Value, const Char* Resource);
    // The pair's rectangle in the coordinates of the edit's parent.
    TRect BoundsOnEditParent() const;

    void WMSize(TWMSize& Message);
    void WMGetDlgCode(TMessage& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);

    TkxTimerSpeedButton* FUpButton = nullptr;
    TkxTimerSpeedButton* FDownButton = nullptr;
};

} // namespace velmora
