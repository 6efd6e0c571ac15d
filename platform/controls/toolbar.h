// TToolBar and TToolButton: a bar of small buttons in a row, wrapping onto
// more rows when the bar is too narrow (Wrapable) or after a button that
// asks to (Wrap). The bar places its buttons in the order they joined it and
// lends them its image list, caption display, flatness and button size.
//
// Button styles: tbsButton clicks; tbsCheck latches down and up on each
// click, and with Grouped belongs to the group of grouped check buttons next
// to it, of which one at most is down (none only with AllowAllUp); a click
// on the arrow part of tbsDropDown opens its DropdownMenu below the button;
// tbsSeparator and tbsDivider are gaps (a divider shows a line).
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/imagelist.h"

#include <memory>
#include <vector>

namespace velmora {

class TToolBar;
class TPopupMenu;

VELMORA_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);

class TToolButton : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TToolButton, TGraphicControl)
    VELMORA_MESSAGE_MAP(TToolButton)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    void Click() override;

    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value);
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool GetDown() const { return FDown; }
    // Shows the button latched (separators never are); a grouped check
    // button going down releases the others of its group. A click on the
    // down button of a group goes up only with AllowAllUp.
    void SetDown(bool Value);
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool Value);
    TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);

    // The tool bar it is on (its parent), or null.
    TToolBar* GetToolBar() const;
    // Its place among the bar's buttons; -1 off a bar.
    Integer GetIndex() const;
    // Pressed by the mouse now.
    bool GetPressed() const { return FPressed; }
    bool GetMouseInControl() const { return FMouseInControl; }
    // The arrow part of a drop-down button, in its client coordinates.
    TRect DropDownRect();
    // Opens the drop-down menu below the button; false without one.
    bool CheckMenuDropdown();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    friend class TToolBar;
    // The grouped check buttons next to this one, itself among them.
    std::vector<TToolButton*> Group() const;
    void Relayout();
    bool Inside(Integer X, Integer Y);

    TToolButtonStyle FStyle = tbsButton;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FDown = false;
    TImageIndex FImageIndex = -1;
    bool FWrap = false;
    TPopupMenu* FDropdownMenu = nullptr;
    bool FPressed = false;
    bool FArrowPressed = false;
    bool FTracking = false;
    bool FMouseInControl = false;
    // The order buttons joined the bar in.
    Integer FOrder = 0;
};

class TToolBar : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TToolBar, TCustomControl)
    VELMORA_MESSAGE_MAP(TToolBar)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    Integer GetButtonCount() const;
    // EListError outside 0..ButtonCount-1.
    TToolButton* GetButtons(Integer Index) const;
    // The rows the buttons take now.
    Integer GetRowCount() const { return FRowCount; }

    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // A disabled button's picture comes from here, drawn as it stands;
    // without it, Images' picture is drawn dimmed.
    TCustomImageList* GetDisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    bool GetShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    // Values below 1 are refused (EInvalidOperation).
    Integer GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value);
    Integer GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(Integer Value);
    bool GetWrapable() const { return FWrapable; }
    void SetWrapable(bool Value);
    Integer GetIndent() const { return FIndent; }
    void SetIndent(Integer Value);

    // With AutoSize the bar's height follows its rows.
    void SetAutoSize(bool Value) override;
    // Places the buttons (each change that moves them does). A bar that has
    // no window and cannot make one (no parent window above it) waits: the
    // buttons are placed when its window is made.
    void ArrangeButtons();
    // The size every button of the bar is given (separators: their own width).
    TSize ButtonSize();

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Loaded() override;
    void CreateWnd() override;
    void CMControlChange(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void WMSize(TWMSize& Message);

private:
    friend class TToolButton;
    std::vector<TToolButton*> OrderedButtons() const;
    void ImageListChange(TObject* Sender);
    // The bar has a window, or asking for its client area can make one.
    bool CanGetWindow() const;

    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
    bool FShowCaptions = false;
    bool FFlat = true;
    Integer FButtonWidth = 23;
    Integer FButtonHeight = 22;
    bool FWrapable = true;
    Integer FIndent = 0;
    Integer FRowCount = 1;
    Integer FNextOrder = 0;
    bool FArranging = false;
};

} // namespace velmora
