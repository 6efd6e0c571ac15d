// A windowless push button whose picture is an image of an image list,
// chosen by index or by name, with an optional caption under it. It keeps
// no bitmaps of its own: its other states are further images of the same
// list (the next indexes, or the name with a disabled suffix). Descendants
// supply their own images, names and backgrounds through the virtual
// operations.
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

class TkxSpeedButton;

// The two colours of a disabled button's embossed caption.
class TkxDisabledTextColors : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDisabledTextColors, TPersistent)
public:
    explicit TkxDisabledTextColors(TkxSpeedButton* AButton) : FButton(AButton) {}
    void Assign(TPersistent* Source) override;

    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor GetShadeColor() const { return FShadeColor; }
    void SetShadeColor(TColor Value);

private:
    TkxSpeedButton* FButton;
    TColor FHighlightColor = clBtnHighlight;
    TColor FShadeColor = clGray;
};

class TkxSpeedButton : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TkxSpeedButton, TGraphicControl)
    VELMORA_MESSAGE_MAP(TkxSpeedButton)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxSpeedButton(TComponent* AOwner);
    ~TkxSpeedButton() override;

    virtual Integer GetImageIndex();
    virtual void SetImageIndex(Integer Value);
    virtual String GetImageName();
    virtual void SetImageName(const String& Value);
    // The list the images come from (ImageList here).
    virtual TCustomImageList* GetImageList();
    TCustomImageList* GetOwnImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value);
    Boolean GetFlat() const { return FFlat; }
    void SetFlat(Boolean Value);
    // -1 centres image and caption.
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    // The images per state: up, disabled, held, hot.
    Integer GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(Integer Value);
    // The caption is drawn only while set.
    Boolean GetShowText() const { return FShowText; }
    void SetShowText(Boolean Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparent(Boolean Value);
    Boolean GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(Boolean Value) { FAllowAllUp = Value; }
    TkxDisabledTextColors* GetDisabledTextColors() const { return FDisabledTextColors.get(); }
    void SetDisabledTextColors(TkxDisabledTextColors* Value) { FDisabledTextColors->Assign(Value); }
    Boolean GetMouseInControl() const { return FMouseInControl; }
    using TControl::GetPublishedAction;

    // Switches 0 and 1, unassigned, for descendants.
    Variant Patch;

protected:
    // The index to paint before the state's offset.
    virtual Integer GetPaintImageIndex();
    // Image Index of the list at Rect's top-left; DrawDimmed: greyed while
    // the button is disabled.
    virtual void PaintImage(const TRect& Rect, Integer Index, Boolean DrawDimmed);
    // Whether the parent's background is drawn under a themed face.
    virtual Boolean UseThemeBackground();

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);

    // The left button is down on the button and the mouse is inside it.
    Boolean Held();

private:
    Boolean FTransparent = false;
    Boolean FFlat = false;
    Integer FImageIndex = -1;
    String FImageName;
    TCustomImageList* FImageList = nullptr;
    Integer FMargin = -1;
    Integer FNumGlyphs = 1;
    Boolean FShowText = false;
    Integer FSpacing = 4;
    std::unique_ptr<TkxDisabledTextColors> FDisabledTextColors;
    Boolean FAllowAllUp = false;
    Boolean FMouseInControl = false;
};

} // namespace velmora
