// Check boxes and radio buttons on the system button window.
//
// A check box keeps its State (unchecked, checked, grayed) itself and tells
// its window; a click toggles it: unchecked goes to grayed when AllowGrayed
// is set, else to checked; checked to unchecked; grayed to checked. Every
// change of State fires OnClick (also one made by the program).
//
// A radio button, once checked, unchecks the radio buttons among its
// parent's controls and fires OnClick. Checked radio buttons are tab stops;
// the arrow keys move the focus to the neighbouring buttons, which check
// themselves as the focus arrives.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/controls/buttons.h"

namespace velmora {

VELMORA_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);

class TCustomCheckBox : public TButtonControl {
    VELMORA_CLASS_PUBLISHED(TCustomCheckBox, TButtonControl)
    VELMORA_MESSAGE_MAP(TCustomCheckBox)
public:
    explicit TCustomCheckBox(TComponent* AOwner);

    TCheckBoxState GetState() const { return FState; }
    virtual void SetState(TCheckBoxState Value);
    bool GetChecked() const override { return FState == cbChecked; }
    void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // taRightJustify: the caption right of the box (the default);
    // taLeftJustify: the caption left of it. taCenter is taken as right.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    // The next state of a click (see the top of this file).
    virtual void Toggle();
    void Click() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

    void CMDialogChar(TCMDialogChar& Message);
    void CNCommand(TWMCommand& Message);

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    VELMORA_CLASS_PUBLISHED(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
    VELMORA_CLASS_PUBLISHED(TRadioButton, TButtonControl)
    VELMORA_MESSAGE_MAP(TRadioButton)
public:
    explicit TRadioButton(TComponent* AOwner);

    bool GetChecked() const override { return FChecked; }
    void SetChecked(bool Value) override;
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

    void CMDialogChar(TCMDialogChar& Message);
    void CNCommand(TWMCommand& Message);

private:
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

} // namespace velmora
