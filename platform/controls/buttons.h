// Push buttons: the windowed TButton (the system button window), the
// owner-drawn TBitBtn with a glyph and standard kinds, and the windowless
// TSpeedButton that can latch down in groups. TButtonGlyph lays out and
// draws a caption beside a glyph of up to four state images (up, disabled,
// down, latched) for both.
//
// Default and cancel buttons: while a form's focus is on a control that is
// not a button, its Default button is the active one, else the focused
// button is; Enter clicks the active button and Escape the Cancel button
// (CM_DIALOGKEY). A click sets the form's ModalResult to the button's, which
// ends a modal form.
#pragma once

#include "platform/controls/actions.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"

#include <memory>

namespace velmora {

// ---- the base of buttons, check boxes and radio buttons
class TButtonControl : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TButtonControl, TWinControl)
    VELMORA_MESSAGE_MAP(TButtonControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TButtonControl(TComponent* AOwner);

    // The caption wraps (BS_MULTILINE).
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}
    // While set, BN_CLICKED does not click (the focus taken by a press).
    bool GetClicksDisabled() const { return FClicksDisabled; }
    void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void CNCtlColorStatic(TMessage& Message);

private:
    bool FClicksDisabled = false;
    bool FWordWrap = false;
};

VELMORA_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew);

class TCustomButton : public TButtonControl {
    VELMORA_CLASS_PUBLISHED(TCustomButton, TButtonControl)
    VELMORA_MESSAGE_MAP(TCustomButton)
public:
    explicit TCustomButton(TComponent* AOwner);

    // Sets the form's ModalResult (when the button is on a form), then OnClick.
    void Click() override;
    // The button's own click from code (as a user's click).
    void PerformClick() { Click(); }

    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // Whether Enter clicks this button now.
    bool GetActive() const { return FActive; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // Shows the button as the default one or not (BM_SETSTYLE).
    virtual void SetButtonStyle(bool ADefault);

    void CMDialogKey(TCMDialogKey& Message);
    void CMDialogChar(TCMDialogChar& Message);
    void CMFocusChanged(TCMFocusChanged& Message);
    void CNCommand(TWMCommand& Message);

    bool FActive = false;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

class TButton : public TCustomButton {
    VELMORA_CLASS_PUBLISHED(TButton, TCustomButton)
public:
    explicit TButton(TComponent* AOwner) : TCustomButton(AOwner) {}
};

// ---- glyphs
VELMORA_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);
VELMORA_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive);
using TNumGlyphs = Integer; // 1 .. 4

// Places a glyph of GlyphSize and a caption in Client: by Layout (sides
// swapped for right-to-left reading), Margin (-1: centred) and Spacing (-1:
// equal gaps), moved by Offset. Answers where both go.
void CalcGlyphLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption, TSize GlyphSize,
                     TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds,
                     Integer BiDiFlags);

// A glyph strip of up to four images side by side, one per button state:
// up, disabled, down, latched (exclusive). Missing images fall back to the
// up image; a missing disabled image is made by embossing the up image.
// The bitmap's transparent colour (its bottom-left pixel) shows the face.
class TButtonGlyph : public TObject {
    VELMORA_CLASS(TButtonGlyph, TObject)
public:
    TButtonGlyph();
    ~TButtonGlyph() override;

    TBitmap* GetGlyph() const { return FOriginal.get(); }
    // Copies the bitmap; a strip whose width is a multiple of its height
    // (up to four images) sets NumGlyphs.
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    // Clamped to 1..4.
    void SetNumGlyphs(TNumGlyphs Value);
    TSize ImageSize() const;

    // Places glyph and caption in Client: by Layout, Margin (-1: centred)
    // and Spacing (-1: equal gaps), moved by Offset. Answers where both go.
    void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                          TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds,
                          Integer BiDiFlags);
    // Draws the glyph for State and the caption; answers the caption's rectangle.
    TRect Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption, TButtonLayout Layout,
               Integer Margin, Integer Spacing, TButtonState State, bool Transparent, Integer BiDiFlags);
    void DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State);
    void DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                        Integer BiDiFlags);

    TNotifyEvent OnChange;

private:
    void GlyphChanged(TObject* Sender);
    void Invalidate();
    // The image list holding the state images (built on first draw).
    Integer StateImage(TButtonState State);

    std::unique_ptr<TBitmap> FOriginal;
    std::unique_ptr<TImageList> FImages;
    Integer FIndexes[4] = {-1, -1, -1, -1};
    TNumGlyphs FNumGlyphs = 1;
    bool FBuilding = false;
};

// ---- bit buttons
VELMORA_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll);

class TBitBtn : public TButton {
    VELMORA_CLASS_PUBLISHED(TBitBtn, TButton)
    VELMORA_MESSAGE_MAP(TBitBtn)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    // bkClose closes the form and bkHelp asks for the button's help; the
    // others click as a button does.
    void Click() override;

    TBitmap* GetGlyph() const { return FGlyph->GetGlyph(); }
    // A glyph set by the program makes the button custom (Kind bkCustom).
    void SetGlyph(TBitmap* Value);
    // Setting a kind sets Default (bkOK, bkYes), Cancel (bkCancel, bkNo), the
    // standard caption, ModalResult and the kind's glyph. The kind reads
    // bkCustom again once one of those is changed.
    TBitBtnKind GetKind();
    void SetKind(TBitBtnKind Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // -1 centres glyph and caption; values below -1 are ignored.
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    TNumGlyphs GetNumGlyphs() const { return FGlyph->GetNumGlyphs(); }
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TButtonStyle Value);

    // The kinds' standard captions and modal results.
    static String KindCaption(TBitBtnKind Kind);
    static TModalResult KindModalResult(TBitBtnKind Kind);

protected:
    void CreateParams(TCreateParams& Params) override;
    void SetButtonStyle(bool ADefault) override;
    // Paints the button into the draw request's device context.
    virtual void DrawItem(const TDrawItemStruct& DrawItemStruct);
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void Loaded() override;

public:
    // A kind's glyph is not stored: the kind brings it back.
    bool GlyphStored() const;

private:
    void GlyphChanged(TObject* Sender);

    std::unique_ptr<TButtonGlyph> FGlyph;
    std::unique_ptr<TCanvas> FCanvas;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    Integer FSpacing = 4;
    TButtonStyle FStyle = bsAutoDetect;
    bool FModifiedGlyph = false;
    bool FIsFocused = false;
    bool FSettingKind = false;
};

// ---- speed buttons
// A windowless button. With a GroupIndex it latches: clicking sets it down
// and releases the other buttons of its group among its parent's controls;
// a down button goes up on a click only when AllowAllUp is set (which the
// whole group shares).
class TSpeedButton : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TSpeedButton, TGraphicControl)
    VELMORA_MESSAGE_MAP(TSpeedButton)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    void Click() override;

    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetDown() const { return FDown; }
    // A button without a group is never down; a down button of a group that
    // does not allow all up stays down.
    virtual void SetDown(bool Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap* GetGlyph() const { return FGlyph->GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FGlyph->GetNumGlyphs(); }
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The button's drawing state (pressed while the mouse holds it).
    TButtonState GetState() const { return FState; }
    bool GetMouseInControl() const { return FMouseInControl; }
    // The glyph becomes the list's image Index, on a clFuchsia background
    // (the glyph's transparent colour), at the list's size.
    void CopyImage(TCustomImageList* ImageList, Integer Index);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Loaded() override;
    TClass GetActionLinkClass() const override;
    // Besides the control's own: the action's group index (when defaults
    // are not checked or the button is not grouped) and, into an empty
    // glyph, the action's image from its list.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    // Tells the group (the parent's controls) that this button went down.
    void UpdateExclusive();

    void CMButtonPressed(TMessage& Message);
    void CMDialogChar(TCMDialogChar& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void WMLButtonDblClk(TWMLButtonDblClk& Message);

    TButtonState FState = bsUp;

private:
    void GlyphChanged(TObject* Sender);
    bool Inside(Integer X, Integer Y);

    std::unique_ptr<TButtonGlyph> FGlyph;
    Integer FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FTransparent = true;
    bool FDragging = false;
    bool FMouseInControl = false;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    Integer FSpacing = 4;
};

// The link between an action and a speed button: a grouped button that
// allows all up shows the action's Checked as Down, and a button shares the
// action's group while their groups agree. It serves any button that
// publishes GroupIndex, AllowAllUp and Down (reached by name), so speed
// buttons of other families link to actions the same way.
class TSpeedButtonActionLink : public TControlActionLink {
    VELMORA_CLASS(TSpeedButtonActionLink, TControlActionLink)
public:
    explicit TSpeedButtonActionLink(TComponent* AClient) : TControlActionLink(AClient) {}

    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(Integer Value) override;

private:
    // The client's property of that name; 0 when it publishes none.
    Int64 ButtonProp(const Char* Name) const;
};

} // namespace velmora
