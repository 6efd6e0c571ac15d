// The frame and button effects that edit-like and button-bearing controls
// own and publish (as Frame or EditFrame, and ButtonEffects), with the
// routines that draw and invalidate with them. A frame replaces the
// control's window border by a flat, partial or styled edge that may differ
// between the focused and the unfocused state, and lets an unfocused
// control show its parent's background; controls inside a grid never draw
// it. Transparency works through extended window styles and invalidation of
// the parent's area, never by painting the parent. Both objects are found on
// any component by published property name.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

namespace velmora {

class TCanvas;
class TComponent;
class TControl;
class TWinControl;

VELMORA_ENUM(TkxEditFrameEnabledType, efLeftBorder, efTopBorder, efRightBorder, efBottomBorder);
using TkxEditFrameEnabledSet = TSet<TkxEditFrameEnabledType>;

VELMORA_ENUM(TkxEditFocusStyle, efsFrameBox, efsFrameSunken, efsFrameRaised, efsFrameEtched, efsFrameBump,
             efsFrameSingle);

class TkxEditFrame : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxEditFrame, TPersistent)
public:
    // Control is Owner when it is a windowed control, else nil (the
    // controller's frame).
    explicit TkxEditFrame(TComponent* Owner);

    // The frame published by the component as Frame, else as EditFrame;
    // nil when it publishes neither.
    static TkxEditFrame* Get(TComponent* Control);

    // Enabled, Control set, and Control's parent no grid.
    Boolean IsFrameEffective() const;
    static Boolean IsSingleBorderStyle(TkxEditFocusStyle Style);
    // Where the text starts inside the client area (Left) and how far down
    // (Indent), the text offsets added whatever Focused says.
    virtual void GetFrameTextPosition(Integer& Left, Integer& Indent, Boolean Focused);
    // The margins of the edit's text rectangle; the caller has set Right
    // to the client width - 1 and Bottom to the client height + 1.
    void GetEditRectForFrame(TRect& Loc);
    // Control's height from its font with the frame's extra.
    void AdjustHeight();
    // Recreates the control when it is transparent and its parent clips its
    // children, so that the control clears that style as it makes its window.
    void CheckParentClipping();
    void RefreshControl();
    // Repaints where an unfocused transparent edit shows its text.
    void RefreshTransparentText(Boolean InvalidateBorders, Boolean UseEditRect, Boolean Exiting, Boolean ForceClear);
    // Paints the frame in the non-client area (a DC of 0: the window's DC);
    // 1 when the frame is not effective and the caller paints its border.
    Integer NCPaint(Boolean Focused, Boolean AlwaysTransparent, HDC DC);

    void Assign(TPersistent* Source) override;
    // With SkipOptimize False a disabled source copies Enabled and
    // Transparent only.
    void AssignAll(TPersistent* Source, Boolean SkipOptimize);

    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparent(Boolean Value);
    Integer GetAutoSizeHeightAdjust() const { return FAutoSizeHeightAdjust; }
    void SetAutoSizeHeightAdjust(Integer Value) { FAutoSizeHeightAdjust = Value; }
    TkxEditFrameEnabledSet GetFocusBorders() const { return FFocusBorders; }
    void SetFocusBorders(TkxEditFrameEnabledSet Value);
    TkxEditFrameEnabledSet GetNonFocusBorders() const { return FNonFocusBorders; }
    void SetNonFocusBorders(TkxEditFrameEnabledSet Value);
    TkxEditFocusStyle GetFocusStyle() const { return FFocusStyle; }
    void SetFocusStyle(TkxEditFocusStyle Value) { FFocusStyle = Value; }
    TkxEditFocusStyle GetNonFocusStyle() const { return FNonFocusStyle; }
    void SetNonFocusStyle(TkxEditFocusStyle Value);
    Integer GetNonFocusTextOffsetX() const { return FNonFocusTextOffsetX; }
    void SetNonFocusTextOffsetX(Integer Value) { FNonFocusTextOffsetX = Value; }
    Integer GetNonFocusTextOffsetY() const { return FNonFocusTextOffsetY; }
    void SetNonFocusTextOffsetY(Integer Value) { FNonFocusTextOffsetY = Value; }
    TColor GetNonFocusTransparentFontColor() const { return FNonFocusTransparentFontColor; }
    void SetNonFocusTransparentFontColor(TColor Value) { FNonFocusTransparentFontColor = Value; }
    TColor GetNonFocusColor() const { return FNonFocusColor; }
    void SetNonFocusColor(TColor Value) { FNonFocusColor = Value; }
    TColor GetNonFocusFontColor() const { return FNonFocusFontColor; }
    void SetNonFocusFontColor(TColor Value) { FNonFocusFontColor = Value; }
    Boolean GetMouseEnterSameAsFocus() const { return FMouseEnterSameAsFocus; }
    void SetMouseEnterSameAsFocus(Boolean Value) { FMouseEnterSameAsFocus = Value; }
    // Invalidations of the area under the control erase the parent's
    // background (public, not published).
    Boolean GetTransparentClearsBackground() const { return FTransparentClearsBackground; }
    void SetTransparentClearsBackground(Boolean Value) { FTransparentClearsBackground = Value; }

    TWinControl* Control = nullptr;
    // The owner adds the transparent extended style when it next makes its
    // window.
    Boolean CreateTransparent = false;

protected:
    // Invalidates Control when it is an edit control.
    void InvalidateEdit();

    Boolean FEnabled = false;
    TkxEditFrameEnabledSet FNonFocusBorders{efBottomBorder};
    TkxEditFrameEnabledSet FFocusBorders{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
    TkxEditFocusStyle FFocusStyle = efsFrameBox;
    TkxEditFocusStyle FNonFocusStyle = efsFrameBox;
    Integer FNonFocusTextOffsetX = 0;
    Integer FNonFocusTextOffsetY = 0;
    Boolean FTransparent = false;
    Boolean FTransparentClearsBackground = false;
    Boolean FMouseEnterSameAsFocus = false;
    Integer FAutoSizeHeightAdjust = 0;
    TColor FNonFocusTransparentFontColor = clNone;
    TColor FNonFocusColor = clNone;
    TColor FNonFocusFontColor = clNone;
};

// The radio group's frame for its buttons: no sides by default.
class TkxRGEditFrame : public TkxEditFrame {
    VELMORA_CLASS_PUBLISHED(TkxRGEditFrame, TkxEditFrame)
public:
    explicit TkxRGEditFrame(TComponent* Owner);
};

// The Flat and Transparent look of the drop-down, dialog or spin button a
// control carries.
class TkxButtonEffects : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxButtonEffects, TPersistent)
public:
    // AButton is nil for the controller's shared settings.
    TkxButtonEffects(TComponent* Owner, TComponent* AButton);

    // The effects published by the component as ButtonEffects; nil when none.
    static TkxButtonEffects* Get(TComponent* Control);

    // The stored values; False at run time while a custom style is active
    // for Control.
    Boolean GetFlat() const;
    void SetFlat(Boolean Value);
    Boolean GetTransparent() const;
    void SetTransparent(Boolean Value);

    void Assign(TPersistent* Source) override;
    void AssignAll(TPersistent* Source, Boolean SkipOptimize);
    // Updates the button's look; descendants redraw their glyph.
    virtual void Refresh() {}

    TComponent* Control = nullptr;
    TComponent* Button = nullptr;

private:
    // Sets the button's published Boolean when it has one, then refreshes
    // and repaints it.
    void StyleButton(Boolean SetTransparentToo);

    Boolean FTransparent = false;
    Boolean FFlat = false;
};

// The frame's edge for the focused or unfocused state on a canvas (nothing
// for a nil canvas) or on a device context (nothing for an empty side set).
void kxDrawEdge(TWinControl* Control, TkxEditFrame* Frame, TCanvas* Canvas, Boolean Focused);
void kxDrawEdge(TWinControl* Control, TkxEditFrame* Frame, HDC DC, Boolean Focused);
// A frame that shows hovering as focus (effective, MouseEnterSameAsFocus)
// on a control without the focus: draws the edge in its hovered (Entering)
// or plain look and answers True; the control's own hover state then stays
// as it was. False, drawing nothing, otherwise.
Boolean kxDrawFrameHover(TWinControl* Control, TkxEditFrame* Frame, Boolean Focused, Boolean Entering);
// Whether the cursor is over the control's client area; moving onto a
// child (a button host) does not leave the control.
Boolean kxCursorOverClient(TWinControl* Control);
// Whether the control's parent shows through: a transparent TpqPanel,
// TpqGroupBox or TpqButtonGroup, a parent with ParentBackground, a scroll
// box, or a window with the transparent extended style.
Boolean kxIsTransparentParent(TControl* Control);
// kxInvalidateTransparentArea2, erasing when the control's frame clears
// the background or ForceErase is set.
void kxInvalidateTransparentArea(TControl* Control, Boolean Exiting, Boolean ForceErase);
// Invalidates the control's visible area on its parent and on every further
// ancestor while the level below shows through. Exiting has no effect.
void kxInvalidateTransparentArea2(TControl* Control, Boolean Exiting, Boolean Erase);

} // namespace velmora
