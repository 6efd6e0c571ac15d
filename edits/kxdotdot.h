// The data-aware edit with a built-in button. TkxDBCustomCombo owns the
// button and the small window that hosts it at the edit's side, keeps both
// placed and painted, routes the drop-down keys (F4, Alt+Down/Up, Enter and
// Escape while open) and mouse presses, and defines the drop-down protocol
// (DropDown, CloseUp(Accept), IsDroppedDown) that descendants fill in. The
// base's own drop-down is the application's dialog: OnCustomDlg, run by the
// published TkxDBComboDlg.
#pragma once

#include "edits/kxcombobutton.h"
#include "edits/kxdbedit.h"
#include "foundation/kxframe.h"
#include "platform/controls/combobox.h"
#include "platform/controls/wincontrol.h"

#include <functional>
#include <memory>

namespace velmora {

class TkxDBCustomCombo;

VELMORA_ENUM(TkxComboButtonStyle, cbsEllipsis, cbsDownArrow, cbsCustom);
// The combo's text style shares the platform combo box's members (the
// combo box descendants use all of them; the dialog combo only csDropDown
// and csDropDownList).
using TkxDBLookupComboStyle = TComboBoxStyle;

using TkxHandleDropDownKeys = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

// The windowed host of the button, a child window at the edit's side.
class TBtnWinControl : public TWinControl {
    VELMORA_CLASS(TBtnWinControl, TWinControl)
    VELMORA_MESSAGE_MAP(TBtnWinControl)
public:
    explicit TBtnWinControl(TComponent* AOwner);

    TkxDBCustomCombo* EditControl = nullptr;

protected:
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
};

// The combo's button: it asks the combo for its themed look and paints the
// combo's own face in the classic look.
class TkxComboDlgButton : public TkxComboButton {
    VELMORA_CLASS(TkxComboDlgButton, TkxComboButton)
public:
    explicit TkxComboDlgButton(TComponent* AOwner);

    TkxDBCustomCombo* Combo() const;

    Boolean IsVistaComboNonEditable() override;
    Boolean IsVistaTransparentButton() override;
    Boolean ParentMouseInControl() override;
    Boolean ParentDroppedDown() override;
    void Paint() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

// Button effects whose refresh updates the owning combo's button glyph.
class TkxComboButtonEffects : public TkxButtonEffects {
    VELMORA_CLASS(TkxComboButtonEffects, TkxButtonEffects)
public:
    TkxComboButtonEffects(TComponent* Owner, TComponent* AButton) : TkxButtonEffects(Owner, AButton) {}
    void Refresh() override;
};

class TkxDBCustomCombo : public TkxDBCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomCombo, TkxDBCustomEdit)
    VELMORA_MESSAGE_MAP(TkxDBCustomCombo)
public:
    explicit TkxDBCustomCombo(TComponent* AOwner);
    ~TkxDBCustomCombo() override;

    // ---- the drop-down protocol
    virtual Boolean IsCustom() { return FButtonStyle == cbsCustom; }
    // The button face of the classic look; DefaultPaint stays True when the
    // button's own painting is to run.
    virtual void DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State, TControlState ControlState,
                            Boolean& DefaultPaint);
    // The base marks the edit modified when Accept is set.
    virtual void CloseUp(Boolean Accept);
    virtual Boolean MouseEditable() { return FStyle != csDropDownList; }
    // The base runs OnCustomDlg.
    virtual void DropDown();
    Boolean IsDroppedDown() override { return FDroppedDown; }
    Boolean Editable() override;
    Boolean IsVistaComboNonEditable() override;
    Boolean GetShowButton() override;
    void SetShowButton(Boolean Value) override;
    void SetEditRect() override;

    // ---- properties
    TkxDBLookupComboStyle GetStyle() const { return FStyle; }
    virtual void SetStyle(TkxDBLookupComboStyle Value);
    TkxComboButtonStyle GetButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TkxComboButtonStyle Value);
    TBitmap* GetButtonGlyph() const;
    void SetButtonGlyph(TBitmap* Value);
    Integer GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value);
    TkxButtonEffects* GetButtonEffects() const { return FButtonEffects.get(); }
    void SetButtonEffects(TkxButtonEffects* Value) { FButtonEffects->Assign(Value); }
    Boolean GetLimitEditRect() const { return FLimitEditRect; }
    void SetLimitEditRect(Boolean Value);
    Boolean GetAutoEnableEdit() const { return FAutoEnableEdit; }
    void SetAutoEnableEdit(Boolean Value) { FAutoEnableEdit = Value; }
    TkxComboDlgButton* GetButton() const { return FButton; }
    TBtnWinControl* GetButtonHost() const { return FBtnControl; }
    Boolean GetMouseInButtonControl() const { return FMouseInButtonControl; }
    // Const for the published-member registry; IsCustom is virtual and not const.
    Boolean IsButtonGlyphStored() const { return const_cast<TkxDBCustomCombo*>(this)->IsCustom(); }

    // Switch 2 of Patch: the button opens on its click (True) or on the
    // press itself.
    Boolean ClickMode() const { return PatchOn(2); }
    void UpdateButtonGlyph();
    void UpdateButtonPosition();
    void InvalidateTransparentButton();
    void HandleDropDownKeys(Word& Key, TShiftState Shift);
    // The button's click: closes an open drop-down, else takes the focus and
    // drops down.
    void ButtonClick(TObject* Sender);

    TNotifyEvent OnCustomDlg;
    TkxHandleDropDownKeys OnHandleDropDownKeys;

    // Set while the host repaints what a transparent button shows through.
    Boolean SkipUpdate = false;
    Boolean FMouseInButtonControl = false;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    Integer GetIconIndent() override;
    Integer GetIconLeft() override;

    void WMPaint(TWMPaint& Message);
    void WMSize(TWMSize& Message);
    void WMSetFocus(TMessage& Message);
    void WMLButtonDown(TWMLButtonDown& Message);
    void WMLButtonDblClk(TWMLButtonDblClk& Message);
    void WMLButtonUp(TWMLButtonUp& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMEnabledChanged(TMessage& Message);

    // The text rectangle SetEditRect gives the edit window.
    TRect CalcEditRect();
    // The press on a non-editable combo's text: focus, then toggle.
    Boolean ToggleFromPress(TWMMouse& Message);

    TBtnWinControl* FBtnControl = nullptr;
    TkxComboDlgButton* FButton = nullptr;
    TkxDBLookupComboStyle FStyle = csDropDown;
    TkxComboButtonStyle FButtonStyle = cbsEllipsis;
    Boolean FDroppedDown = false;
    Boolean FLimitEditRect = false;
    std::unique_ptr<TkxComboButtonEffects> FButtonEffects;
    Integer FButtonWidth = 0;
    Boolean FAutoEnableEdit = true;
};

// The published edit with an ellipsis button that runs the application's
// dialog (OnCustomDlg).
class TkxDBComboDlg : public TkxDBCustomCombo {
    VELMORA_CLASS_PUBLISHED(TkxDBComboDlg, TkxDBCustomCombo)
public:
    explicit TkxDBComboDlg(TComponent* AOwner) : TkxDBCustomCombo(AOwner) {}
};

} // namespace velmora
