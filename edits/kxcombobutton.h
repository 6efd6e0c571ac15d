// The window-less button that the pack's edits carry inside themselves: the
// drop-down or ellipsis button of the combos. It behaves as a speed button
// (groups, Down, flat and transparent looks, a glyph of up to four state
// images, caption, action link) and, when themes are used, imitates the
// native combo box: an ellipsis push button or the combo's drop-down part.
// The owning edit decides the themed look by answering the four virtual
// questions (IsVistaComboNonEditable ... ParentDroppedDown).
#pragma once

#include "foundation/kxglyphcache.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/actions.h"
#include "platform/controls/buttons.h"
#include "platform/controls/graphiccontrol.h"

#include <memory>

namespace velmora {

class TBitmap;
class TkxComboButton;

// The combo buttons' glyphs keep their state images in a cache of their
// own, apart from the speed buttons'.
namespace kxcombobutton {

using ::velmora::TGlyphCache;
using ::velmora::TGlyphList;

// Whether the combo buttons' shared cache exists now.
Boolean GlyphCacheAllocated();

} // namespace kxcombobutton

// The button's glyph strip: one image per state (up, disabled, down,
// exclusive), with the strip's bottom-left pixel as its transparent colour,
// built on first need into the combo buttons' shared image lists.
class TkxComboButtonGlyph : public TkxCachedGlyph {
    VELMORA_CLASS(TkxComboButtonGlyph, TkxCachedGlyph)
public:
    explicit TkxComboButtonGlyph(TkxComboButton* AButton);

    // Lays out glyph and caption in Client and draws both; answers the
    // caption's rectangle in TextBounds.
    void Draw(TCanvas* Canvas, const TRect& Client, TRect& TextBounds, const String& Caption, TButtonLayout Layout,
              Integer Margin, Integer Spacing, TButtonState State, Boolean Transparent, Integer BiDiFlags,
              TPoint Offset);
    // Places glyph and caption by Layout, Margin (-1: centred) and Spacing
    // (-1: equal gaps), moved by the client's origin and Offset (the
    // caption by Offset only without themes).
    void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                          TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds,
                          Integer BiDiFlags);
    // Themed, the style's icon drawing in the push button's state; else the
    // image list's, transparent or over the button face.
    void DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, Boolean Transparent);
    // Centred in TextBounds; disabled, embossed in the highlight and shadow
    // colours.
    void DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                        Integer BiDiFlags);

private:
    TkxComboButton* FComboButton;
};

class TkxComboButton : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TkxComboButton, TGraphicControl)
    VELMORA_MESSAGE_MAP(TkxComboButton)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxComboButton(TComponent* AOwner);
    ~TkxComboButton() override;

    Boolean GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(Boolean Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    Boolean GetDown() const { return FDown; }
    // An ungrouped button is never down; a down button of a group that does
    // not allow all up stays down.
    void SetDown(Boolean Value);
    Boolean GetFlat() const { return FFlat; }
    void SetFlat(Boolean Value);
    TBitmap* GetGlyph() const { return FGlyph->GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // Values below -1 are refused.
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    TNumGlyphs GetNumGlyphs() const { return FGlyph->GetNumGlyphs(); }
    void SetNumGlyphs(TNumGlyphs Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparent(Boolean Value);
    Boolean GetVisibleInGridRows() const { return FVisibleInGridRows; }
    void SetVisibleInGridRows(Boolean Value) { FVisibleInGridRows = Value; }

    TButtonState GetState() const { return FState; }
    Boolean GetMouseInControl() const { return FMouseInControl; }
    Boolean GetEllipsis() const { return FEllipsis; }
    void SetEllipsis(Boolean Value) { FEllipsis = Value; }
    Boolean GetDragging() const { return FDragging; }

    // The owner's answers for the themed look; all False here.
    virtual Boolean IsVistaComboNonEditable() { return false; }
    virtual Boolean IsVistaTransparentButton() { return false; }
    virtual Boolean ParentMouseInControl() { return false; }
    virtual Boolean ParentDroppedDown() { return false; }

    void Paint() override;
    void Click() override;

protected:
    // The glyph's palette.
    HPALETTE GetPalette() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    TClass GetActionLinkClass() const override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void UpdateExclusive();
    void UpdateTracking();

    void CMButtonPressed(TMessage& Message);
    void CMDialogChar(TCMDialogChar& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMSysColorChange(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void WMLButtonDblClk(TWMLButtonDblClk& Message);

    // The state a paint shows: disabled while the button is, and back from
    // disabled once it is enabled again.
    void FixUpState();
    // The themed faces, split from Paint.
    void PaintThemed(TCanvas* Canvas);
    void PaintClassic(TCanvas* Canvas);

    Integer FGroupIndex = 0;
    Boolean FDown = false;
    Boolean FDragging = false;
    Boolean FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FSpacing = 4;
    Boolean FTransparent = true;
    Integer FMargin = -1;
    Boolean FFlat = false;
    Boolean FMouseInControl = false;
    Boolean FEllipsis = false;
    Boolean FVisibleInGridRows = false;
    std::unique_ptr<TkxComboButtonGlyph> FGlyph;
    TButtonState FState = bsUp;

private:
    Boolean Inside(Integer X, Integer Y);
};

// One arrow of a spin pair: the classic look is the combo button's with the
// arrow as its glyph; themed, the spin control's up or down arrow (the
// scroll bar's arrows under a custom style).
class TkxSpinControlButton : public TkxComboButton {
    VELMORA_CLASS(TkxSpinControlButton, TkxComboButton)
public:
    explicit TkxSpinControlButton(TComponent* AOwner) : TkxComboButton(AOwner) {}

    // 0: the up arrow; 1: the down arrow.
    Integer GetScrollDirection() const { return FScrollDirection; }
    void SetScrollDirection(Integer Value);

    void Paint() override;

protected:
    void PaintSpinThemed(TCanvas* Canvas);

    Integer FScrollDirection = 0;
};

// A grouped button that allows all up shows a linked action's Checked as
// Down; a button shares the action's group while their groups agree.
class TkxComboButtonActionLink : public TControlActionLink {
    VELMORA_CLASS(TkxComboButtonActionLink, TControlActionLink)
public:
    explicit TkxComboButtonActionLink(TComponent* AClient) : TControlActionLink(AClient) {}

    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(Integer Value) override;

private:
    TkxComboButton* Button() const { return dynamic_cast<TkxComboButton*>(FClient); }
};

} // namespace velmora
