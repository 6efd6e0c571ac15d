// The owner-drawn check box, bound to a field or not.
//
// It paints its box (themed, classic, or a glyph from image lists at 100,
// 150 and 200 per cent) and caption itself, can be transparent over its
// parent through its edit frame, and works inside a grid: while the grid
// paints its cells the control paints the row's field into the grid's
// canvas (the paint-copy state), and there it toggles only on a click on
// the glyph or on the release of the space key.
//
// The bound box reads its state from the field: a Boolean field by value,
// any other by matching its text against ValueChecked, then ValueUnchecked
// (";"-separated lists, case-insensitive); a null field or a text in
// neither list shows NullAndBlankState. Grayed writes null; checked and
// unchecked write the Boolean or the first entry of the matching list.
#pragma once

#include "buttons/kxradiobutton.h"
#include "foundation/kxframe.h"
#include "foundation/kxintl.h"
#include "platform/controls/checkbox.h"
#include "platform/data/datalink.h"
#include "platform/graphics/styles.h"

#include <memory>

namespace velmora {

class TCanvas;
class TControlCanvas;
class TCustomImageList;
class TField;
class TkxController;

// The message the grid's expand button posts itself to drop down later
// (registered as "VLEXPANDBUTTONDROPDOWN" when the unit starts).
extern UINT WM_EXPANDBUTTONDROPDOWN;

class TkxCustomCheckBox : public TCustomCheckBox {
    VELMORA_CLASS_PUBLISHED(TkxCustomCheckBox, TCustomCheckBox)
    VELMORA_MESSAGE_MAP(TkxCustomCheckBox)
public:
    explicit TkxCustomCheckBox(TComponent* AOwner);
    ~TkxCustomCheckBox() override;

    // The themed check-glyph size, shared with the radio button; kept by
    // the texts-and-options object, which refreshes it with its ramps.
    static inline Integer& CheckWidth = TkxIntl::CheckWidth;
    static inline Integer& CheckHeight = TkxIntl::CheckHeight;
    static void GetCheckSize(Integer& ACheckWidth, Integer& ACheckHeight);

    // A variant array of two entries the control itself never reads.
    Variant Patch;
    // The space key went down while the control had the focus.
    Boolean SpaceKeyPressed = false;

    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxWinButtonIndents* GetIndents() const { return FIndents.get(); }
    void SetIndents(TkxWinButtonIndents* Value) { FIndents->Assign(Value); }
    Boolean GetAlwaysTransparent() const { return FAlwaysTransparent; }
    void SetAlwaysTransparent(Boolean Value);
    const String& GetValueChecked() const { return FValueChecked; }
    void SetValueChecked(const String& Value);
    const String& GetValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const String& Value);
    // Empty: the value list itself.
    String GetDisplayValueChecked() const;
    void SetDisplayValueChecked(const String& Value);
    String GetDisplayValueUnchecked() const;
    void SetDisplayValueUnchecked(const String& Value);
    Boolean GetShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(Boolean Value);
    Boolean GetShowBoxAroundGlyph() const { return FShowBoxAroundGlyph; }
    void SetShowBoxAroundGlyph(Boolean Value);
    Boolean GetDynamicCaption() const { return FDynamicCaption; }
    void SetDynamicCaption(Boolean Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetImages150() const { return FImages150; }
    void SetImages150(TCustomImageList* Value);
    TCustomImageList* GetImages200() const { return FImages200; }
    void SetImages200(TCustomImageList* Value);
    Boolean GetImagesAutoScale() const { return FImagesAutoScale; }
    void SetImagesAutoScale(Boolean Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    Boolean GetModified() const { return FModified; }
    void SetModified(Boolean Value) { FModified = Value; }
    Boolean GetShowAsButton() const { return FShowAsButton; }
    void SetShowAsButton(Boolean Value);
    TCheckBoxState GetNullAndBlankState() const { return FNullAndBlankState; }
    void SetNullAndBlankState(TCheckBoxState Value);
    Boolean GetShowText() const { return FShowText; }
    void SetShowText(Boolean Value);
    Boolean GetCenterTextVertically() const { return FCenterTextVertically; }
    void SetCenterTextVertically(Boolean Value);
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value);
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    TAlignment GetTextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    virtual Boolean GetReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(Boolean Value) { FReadOnly = Value; }
    TCanvas* GetCanvasProp() { return GetCanvas(); }
    // Whether ValueChecked-style List (";"-separated, entries trimmed)
    // holds Value, compared case-insensitively.
    static Boolean ValueMatch(const String& List, const String& Value);

    // The glyph and caption rectangles in client coordinates.
    virtual void ComputeGlyphRect(TRect& Rect);
    void ComputeTextRect(TRect& Rect);

protected:
    virtual void DrawItem(const TDrawItemStruct& DrawItemStruct);
    virtual String GetDisplayText();
    virtual Integer GetExtraIndentX() { return 0; }
    virtual Boolean IsMouseInControl(Boolean GlyphOnly);
    virtual Boolean FillBackground() { return true; }
    virtual TCheckBoxState GetFieldState() { return GetState(); }
    virtual void Paint();
    virtual void DataChange(TObject*) {}
    virtual TCanvas* GetCanvas();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual TCustomImageList* GetImageList() { return FImages; }
    virtual Boolean HideExpand() { return false; }
    virtual TField* GetField() { return nullptr; }
    // Where the box sits: taRightJustify puts the caption right of it.
    virtual TAlignment GetAlignment() { return TCustomCheckBox::GetAlignment(); }
    virtual UINT GetDrawFlags() { return 0; }

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

    void PaintBorder();
    Boolean DrawHighlight();
    Boolean DrawHighlightForRowSelect(Boolean UseActiveColor);
    Boolean IsTransparentEffective() const;
    Boolean IsPaintingCopy() const;
    Boolean HaveImage();
    // The paint steps, in order.
    void PaintCheckbox();
    void PaintText();
    void PaintFocusRect();
    void DoPaintCheckboxFromImageList(const TRect& R, Integer Index);
    TThemedButton GetCheckboxThemeStyle(Boolean Pressed);

    void CNDrawItem(TWMDrawItem& Message);
    void CNCommand(TWMCommand& Message);
    void CNKeyDown(TWMKeyDown& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMPaint(TWMPaint& Message);
    void CMEnter(TCMEnter& Message);
    void WMKillFocus(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void BMSetCheck(TMessage& Message);
    void EMGetModify(TMessage& Message);

private:
    Boolean PushedNow();
    Boolean UseThemesNow();

    std::unique_ptr<TControlCanvas> FCanvas;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxWinButtonIndents> FIndents;
    Boolean FAlwaysTransparent = false;
    String FValueChecked;
    String FValueUnchecked;
    String FDisplayValueChecked;
    String FDisplayValueUnchecked;
    Boolean FShowFocusRect = true;
    Boolean FShowBoxAroundGlyph = false;
    Boolean FDynamicCaption = false;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FImages150 = nullptr;
    TCustomImageList* FImages200 = nullptr;
    Boolean FImagesAutoScale = true;
    Boolean FWordWrap = false;
    Boolean FModified = false;
    Boolean FShowAsButton = false;
    TCheckBoxState FNullAndBlankState = cbUnchecked;
    Boolean FShowText = true;
    Boolean FCenterTextVertically = true;
    Boolean FDisableThemes = false;
    TkxController* FController = nullptr;
    TAlignment FTextAlignment = taLeftJustify;
    Boolean FReadOnly = false;
};

class TkxDBCustomCheckBox : public TkxCustomCheckBox {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomCheckBox, TkxCustomCheckBox)
    VELMORA_MESSAGE_MAP(TkxDBCustomCheckBox)
public:
    explicit TkxDBCustomCheckBox(TComponent* AOwner);
    ~TkxDBCustomCheckBox() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    Boolean GetReadOnly() const override { return FDataLink->GetReadOnly(); }
    void SetReadOnly(Boolean Value) override { FDataLink->SetReadOnly(Value); }
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    // A data source is set and DataField is not empty.
    Boolean IsDataBound() const;

    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // Mirrored as data-aware controls are: not over a numeric field.
    bool UseRightToLeftAlignment() override;

protected:
    void Toggle() override;
    TCheckBoxState GetFieldState() override;
    void DataChange(TObject* Sender) override;
    TField* GetField() override { return FDataLink->GetField(); }
    void KeyPress(Char& Key) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void UpdateData(TObject* Sender);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMGetDataLink(TMessage& Message);
    void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
};

class TkxCheckBox : public TkxDBCustomCheckBox {
    VELMORA_CLASS_PUBLISHED(TkxCheckBox, TkxDBCustomCheckBox)
public:
    explicit TkxCheckBox(TComponent* AOwner) : TkxDBCustomCheckBox(AOwner) {}
    // Color is stored only when ParentColor is off.
    bool ColorStored() const { return !GetParentColor(); }
};

} // namespace velmora
