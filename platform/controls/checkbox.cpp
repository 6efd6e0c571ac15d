/*
 * Keeps the check state of check boxes and radio buttons in the control and copies it to the
 * system button window with BM_SETCHECK. The window styles used are not the automatic ones, so a
 * click arrives only as a BN_CLICKED notification, and the control then decides on the new state.
 * Each change follows one path: store the field, tell the window, then Click, unless clicks are
 * disabled. CreateWnd sends the stored state again, since a window can be recreated at any time.
 * Handlers may destroy the control on the way, so a guard is asked before its members are used
 * again.
 */
#include "platform/controls/checkbox.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/menus.h"

namespace velmora {

namespace {
// The caption left of the box takes BS_LEFTTEXT; right-to-left reading
// mirrors it.
DWORD AlignmentStyle(TAlignment Alignment, bool RightToLeft) {
    // Left text and right-to-left reading cancel each other out: taLeftJustify gives BS_LEFTTEXT
    // when reading left to right, the other alignments give it when reading right to left.
    const bool textLeft = Alignment == taLeftJustify;
    return textLeft != RightToLeft ? BS_LEFTTEXT : 0;
}
} // namespace

// ---- TCustomCheckBox

VELMORA_MESSAGES(TCustomCheckBox) {
    m.On(CM_DIALOGCHAR, &TCustomCheckBox::CMDialogChar);
    m.On(CN_COMMAND, &TCustomCheckBox::CNCommand);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    // Assigns the whole set, so flags set by the base constructor do not remain.
    FControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(GetLeft(), GetTop(), 97, 17);
    SetTabStop(true);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    // Setting the same state again sends nothing and fires no click.
    if (FState == Value) return;
    FState = Value;
    TControlGuard alive(this);
    // The value is passed on as it is, so the order of TCheckBoxState has to match BST_UNCHECKED,
    // BST_CHECKED and BST_INDETERMINATE (0, 1, 2).
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, WPARAM(FState), 0);
    if (alive && !GetClicksDisabled()) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // The side of the caption is a window style set in CreateParams, so the window is built anew.
    RecreateWnd();
}

void TCustomCheckBox::Toggle() {
    // Each case leads to a different state, so SetState does not return early and a toggle counts
    // as one click.
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::Click() { inherited::Click(); }

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON");
    // The three-state style is used even without AllowGrayed, because the program can still set
    // cbGrayed.
    Params.Style |= BS_3STATE | AlignmentStyle(FAlignment, UseRightToLeftAlignment());
}

void TCustomCheckBox::CreateWnd() {
    inherited::CreateWnd();
    // A new window starts unchecked. The message is sent directly and not through SetState, so
    // recreating the window fires no click.
    SendMessage(FHandle, BM_SETCHECK, WPARAM(FState), 0);
}

void TCustomCheckBox::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && CanFocus()) {
        TControlGuard alive(this);
        SetFocus();
        // Moving the focus can run handlers that destroy the control or send the focus elsewhere;
        // the box toggles only if it really got the focus. The key counts as handled either way.
        if (alive && Focused()) Toggle();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomCheckBox::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED) Toggle();
}

VELMORA_PUBLISHED(TCustomCheckBox) {}

VELMORA_PUBLISHED(TCheckBox) {
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::Touch(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Color(r, true);
    controlpublish::Windowed(r, true);
    // The defaults equal the values a new check box starts with. Checked and State share one
    // field, and Checked reads false for a grayed box, so only State tells grayed from unchecked.
    r.Property(u"Alignment", &TCheckBox::GetAlignment, &TCheckBox::SetAlignment).Default(taRightJustify);
    r.Property(u"AllowGrayed", &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    r.Property(u"Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked).Default(false);
    r.Property(u"State", &TCheckBox::GetState, &TCheckBox::SetState).Default(cbUnchecked);
}

// ---- TRadioButton

VELMORA_MESSAGES(TRadioButton) {
    m.On(CM_DIALOGCHAR, &TRadioButton::CMDialogChar);
    m.On(CN_COMMAND, &TRadioButton::CNCommand);
}

// Unlike a check box it does not make itself a tab stop here; SetChecked does so once it is
// checked.
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(GetLeft(), GetTop(), 113, 17);
}

void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    SetTabStop(Value);
    TControlGuard alive(this);
    if (HandleAllocated()) SendMessage(FHandle, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!alive || !Value) return;
    // The siblings are released before this button's Click, so its handler already finds them
    // unchecked. Their SetChecked(false) returns before this loop and before Click, so the calls
    // do not go round in circles and a released button fires no click. Only direct controls of the
    // same parent form a group.
    if (TWinControl* parent = GetParent()) {
        for (Integer i = 0; i < parent->GetControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->GetControls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    if (alive && !GetClicksDisabled()) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON");
    // With BS_RADIOBUTTON the system does not uncheck the neighbours itself; SetChecked does it.
    Params.Style |= BS_RADIOBUTTON | AlignmentStyle(FAlignment, UseRightToLeftAlignment());
}

void TRadioButton::CreateWnd() {
    inherited::CreateWnd();
    SendMessage(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus(); // the focus arriving checks the button
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TRadioButton::CNCommand(TWMCommand& Message) {
    switch (Message.NotifyCode()) {
    // Clicking a button that is already checked changes nothing and fires no click, as SetChecked
    // returns at once.
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
    default: break;
    }
}

VELMORA_PUBLISHED(TRadioButton) {
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::Touch(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Color(r, true);
    controlpublish::Windowed(r, false);
    r.Property(u"Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    r.Property(u"Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(false);
}

VELMORA_INITIALIZATION(checkbox, 400) {
    RegisterClasses({TCheckBox::StaticClass(), TRadioButton::StaticClass()});
}

} // namespace velmora
