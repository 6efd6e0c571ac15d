// Containers: the group box (a frame with a caption round its controls),
// the panel (bevels, border and a caption) and the scroll box (a client area
// larger than the box, scrolled by its scroll bars).
//
// A group box places its children below the caption, inside the frame; its
// caption's accelerator focuses the first control inside. A panel's children
// stay inside its bevels and border (BevelSize on each side). A scroll box
// moves its children when scrolled (the scroll messages, the wheel, a child
// taking the focus, ScrollInView); with AutoScroll the bars' ranges follow
// the children's extent, and a bar shows while its range exceeds the view.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/forms.h"

namespace velmora {

using TPanelBevel = TBevelCut;
VELMORA_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter);
// The panel's and scroll box's border: none or a single line (the form
// border styles bsNone and bsSingle).
using TBorderStyle = TFormBorderStyle;

// The colours of a bevel cut: light on top for raised, dark for lowered.
void BevelColors(TBevelCut Cut, TColor& Top, TColor& Bottom);

class TCustomGroupBox : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TCustomGroupBox, TCustomControl)
    VELMORA_MESSAGE_MAP(TCustomGroupBox)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TCustomGroupBox(TComponent* AOwner);

    // Bevels and border drawn inside the frame by descendants that ask for
    // them (the transparent group box); the group box itself draws its frame.
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    Integer GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    Integer GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);

protected:
    void Paint() override;
    // Children stay inside the frame and below the caption.
    void AdjustClientRect(TRect& Rect) override;
    // The caption's accelerator focuses the first child that takes the focus.
    void CMDialogChar(TCMDialogChar& Message);
    void CMTextChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    void BevelChanged();

    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvNone;
    Integer FBevelWidth = 1;
    Integer FBorderWidth = 0;
};

class TGroupBox : public TCustomGroupBox {
    VELMORA_CLASS_PUBLISHED(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

class TCustomPanel : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TCustomPanel, TCustomControl)
    VELMORA_MESSAGE_MAP(TCustomPanel)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TCustomPanel(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerticalAlignment GetVerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    TPanelBevel GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    Integer GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    Integer GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Integer Value);
    // bsSingle adds a sunken window border; other styles raise
    // EInvalidOperation.
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool GetFullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    // A locked panel stays while a form embedded in it changes.
    bool GetLocked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    // The sum of the bevels and the border on each side.
    Integer BevelSize() const;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CreateParams(TCreateParams& Params) override;
    // Without FullRepaint only the frame is repainted on a resize (as long
    // as there is no caption to move).
    void Resize() override;
    // The border of bsSingle, in the current look.
    void WMNCPaint(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    // A bevel or border changed: the children move, the frame repaints.
    void Changed();

    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvRaised;
    Integer FBevelWidth = 1;
    Integer FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    bool FShowCaption = true;
    bool FFullRepaint = true;
    bool FLocked = false;
};

class TPanel : public TCustomPanel {
    VELMORA_CLASS_PUBLISHED(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// ---- the scroll box
class TScrollingWinControl;

VELMORA_ENUM(TScrollBarKind, sbHorizontal, sbVertical);

// One of a scroll box's scroll bars: the range of the content, the position
// scrolled to, and how far a click on an arrow scrolls.
class TControlScrollBar : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind);

    void Assign(TPersistent* Source) override;
    TScrollBarKind GetKind() const { return FKind; }
    // The content's extent (0: no scroll bar); set by AutoScroll from the
    // children, or by the program (which ends AutoScroll). Negative values
    // raise ERangeError.
    Integer GetRange() const { return FRange; }
    void SetRange(Integer Value);
    // Clamped to 0 .. Range - the visible extent; moves the children.
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value);
    Integer GetIncrement() const { return FIncrement; }
    // 1 .. 32767 (ERangeError otherwise).
    void SetIncrement(Integer Value);
    // The space kept between a control scrolled into view and the edge.
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value) { FMargin = Value; }
    bool GetTracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    // Whether the bar shows now (visible and the content does not fit).
    bool IsScrollBarVisible() const;

private:
    friend class TScrollingWinControl;
    Integer ControlExtent() const;
    void Update();
    void ScrollMessage(Integer Code, Integer Pos);

    TScrollingWinControl* FControl;
    TScrollBarKind FKind;
    Integer FRange = 0;
    Integer FPosition = 0;
    Integer FIncrement = 8;
    Integer FMargin = 0;
    bool FTracking = false;
    bool FVisible = true;
};

class TScrollingWinControl : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TScrollingWinControl, TWinControl)
    VELMORA_MESSAGE_MAP(TScrollingWinControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;

    TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
    void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
    TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
    void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
    // The ranges follow the children's extent.
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    // Scrolls so that the control (one inside this one) shows whole, or as
    // much of it as fits from its top-left corner; null does nothing.
    void ScrollInView(TControl* AControl);

protected:
    void CreateWnd() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // Children are aligned in the whole scrolled area, not in the view.
    void AdjustClientRect(TRect& Rect) override;
    void Resize() override;
    // The wheel scrolls vertically (horizontally with Shift, or when only
    // the horizontal bar shows) by the bar's increment per notch.
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    // Moves every child by the scroll distance.
    void ScrollBy(Integer DeltaX, Integer DeltaY);
    void UpdateScrollBars();
    // The border and the scroll bars, in the current look.
    void WMNCPaint(TMessage& Message);
    // A control inside that takes the focus is scrolled into view.
    void CMFocusChanged(TCMFocusChanged& Message);
    void WMHScroll(TWMScroll& Message);
    void WMVScroll(TWMScroll& Message);

private:
    friend class TControlScrollBar;
    // The ranges from the children's extent (AutoScroll).
    void CalcAutoRange();
    bool WheelScroll(TShiftState Shift, bool Down);

    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
    bool FUpdatingScrollBars = false;
};

class TScrollBox : public TScrollingWinControl {
    VELMORA_CLASS_PUBLISHED(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* AOwner);

    // bsSingle (the default) or bsNone; other styles raise EInvalidOperation.
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TBorderStyle FBorderStyle = bsSingle;
};

} // namespace velmora
