// The owner-drawn radio button and the indent settings that it, the check
// box and the radio group share.
//
// TkxWinButtonIndents moves the glyph (ButtonX, ButtonY) and the caption
// (TextX, TextY) of its control by pixels; every change repaints the
// control through the virtual Repaint, which a group overrides to lay its
// buttons out again.
#pragma once

#include "foundation/kxframe.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/checkbox.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TComponent;
class TWinControl;
class TCustomImageList;
class TControlCanvas;

class TkxWinButtonIndents : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxWinButtonIndents, TPersistent)
public:
    // Owner is the control repainted on changes (when it is windowed).
    explicit TkxWinButtonIndents(TComponent* Owner);

    Integer GetButtonX() const { return FIndentBX; }
    void SetButtonX(Integer Value);
    Integer GetButtonY() const { return FIndentBY; }
    void SetButtonY(Integer Value);
    Integer GetTextX() const { return FIndentTX; }
    void SetTextX(Integer Value);
    Integer GetTextY() const { return FIndentTY; }
    void SetTextY(Integer Value);

    // From another indents object through the setters; anything else as
    // TPersistent assigns.
    void Assign(TPersistent* Source) override;

protected:
    // Invalidates the control (nothing for nil).
    virtual void Repaint(TWinControl* Control);

private:
    void Changed();

    TWinControl* FWinControl = nullptr;
    Integer FIndentBX = 0;
    Integer FIndentBY = 0;
    Integer FIndentTX = 0;
    Integer FIndentTY = 0;
};

VELMORA_ENUM(TkxTransparentRegion, kxtrBorder, kxtrText, kxtrIcon);
using TkxTransparentRegions = TSet<TkxTransparentRegion>;

// An owner-drawn radio button: a radio glyph (themed, classic, or from
// image lists at 100, 150 and 200 per cent: index 0 unchecked, 1 checked),
// an optional picture between glyph and caption (the image at
// GetButtonIndex of the glyph lists), and the caption. The radio group's
// own button overrides the small hooks marked below.
class TkxCustomRadioButton : public TRadioButton {
    VELMORA_CLASS_PUBLISHED(TkxCustomRadioButton, TRadioButton)
    VELMORA_MESSAGE_MAP(TkxCustomRadioButton)
public:
    explicit TkxCustomRadioButton(TComponent* AOwner);
    ~TkxCustomRadioButton() override;

    Boolean SpaceKeyPressed = false;

    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxWinButtonIndents* GetIndents() const { return FIndents.get(); }
    void SetIndents(TkxWinButtonIndents* Value) { FIndents->Assign(Value); }
    Boolean GetAlwaysTransparent() const { return FAlwaysTransparent; }
    void SetAlwaysTransparent(Boolean Value);
    const String& GetValueChecked() const { return FValueChecked; }
    void SetValueChecked(const String& Value) { FValueChecked = Value; }
    const String& GetValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const String& Value) { FValueUnchecked = Value; }
    Boolean GetShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(Boolean Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetImages150() const { return FImages150; }
    void SetImages150(TCustomImageList* Value);
    TCustomImageList* GetImages200() const { return FImages200; }
    void SetImages200(TCustomImageList* Value);
    Boolean GetImagesAutoScale() const { return FImagesAutoScale; }
    void SetImagesAutoScale(Boolean Value);
    Boolean GetGlyphImagesAutoScale() const { return FGlyphImagesAutoScale; }
    void SetGlyphImagesAutoScale(Boolean Value);
    TCustomImageList* GetGlyphImages() const { return FGlyphImages; }
    void SetGlyphImages(TCustomImageList* Value);
    TCustomImageList* GetGlyphImages150() const { return FGlyphImages150; }
    void SetGlyphImages150(TCustomImageList* Value);
    TCustomImageList* GetGlyphImages200() const { return FGlyphImages200; }
    void SetGlyphImages200(TCustomImageList* Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    TCanvas* GetCanvasProp() { return GetCanvas(); }

    void SetChecked(bool Value) override;

    // Images, Images200 or Images150 holds two images at least.
    Boolean HaveImage() const;
    // Any glyph list holds an image.
    Boolean HaveGlyphImage() const;
    // The glyph list for the screen's resolution and its scale factor.
    TCustomImageList* EffectiveGlyphImages(double& Factor) const;
    Boolean IsTransparentEffective() const;
    Boolean IsMouseInControl();
    void PaintBorder();
    void TransparentInvalidate(TkxTransparentRegions Regions);

    virtual void ComputeImageRect(TRect& Rect);
    virtual void ComputeTextRect(TRect& Rect);
    virtual void ComputeGlyphRect(TRect& Rect);

protected:
    virtual void DrawItem(const TDrawItemStruct& DrawItemStruct);
    virtual Boolean GetShowText() { return true; }                // radio group hook
    virtual TColor GetPaintCopyTextColor() { return clNone; }     // radio group hook
    virtual TColor GetLastBrushColor() { return clNone; }         // radio group hook
    virtual Integer GetButtonIndex() { return 0; }                // radio group hook
    virtual Boolean GetEffectiveChecked() { return GetChecked(); } // radio group hook
    virtual void Paint();
    virtual TCanvas* GetCanvas();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyUp(Word& Key, TShiftState Shift) override;

    Boolean IsPaintingCopy() const;
    Boolean ParentUsesThemes();
    TThemedButton GetRadioButtonThemeStyle(Boolean Pressed);
    void PaintCheckbox();
    void PaintTextGlyph();
    void PaintText();
    // Draws Index of the first list set among the three for the screen's
    // resolution (scaled by the factor that goes with it).
    void DrawFromLists(const TRect& R, Integer Index, TCustomImageList* L100, TCustomImageList* L150,
                       TCustomImageList* L200, Boolean AutoScale);

    void CNDrawItem(TWMDrawItem& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void CMDialogChar(TCMDialogChar& Message);
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMTextChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void BMSetCheck(TMessage& Message);
    void WMLButtonDown(TWMLButtonDown& Message);

private:
    Boolean InGrid() const;
    Boolean PushedNow(const TRect& Glyph);

    std::unique_ptr<TControlCanvas> FCanvas;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxWinButtonIndents> FIndents;
    Boolean FAlwaysTransparent = false;
    String FValueChecked;
    String FValueUnchecked;
    Boolean FShowFocusRect = true;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FImages150 = nullptr;
    TCustomImageList* FImages200 = nullptr;
    Boolean FImagesAutoScale = true;
    Boolean FGlyphImagesAutoScale = true;
    TCustomImageList* FGlyphImages = nullptr;
    TCustomImageList* FGlyphImages150 = nullptr;
    TCustomImageList* FGlyphImages200 = nullptr;
    Boolean FWordWrap = false;
};

class TkxRadioButton : public TkxCustomRadioButton {
    VELMORA_CLASS_PUBLISHED(TkxRadioButton, TkxCustomRadioButton)
public:
    explicit TkxRadioButton(TComponent* AOwner) : TkxCustomRadioButton(AOwner) {}
};

} // namespace velmora
