// The shaped bitmap button. TkxCustomBitBtn never lets the system draw its
// face: every paint and every window-region computation renders the face
// into an off-screen TkxBitmap first (the outside of the shape in a key
// colour, the inside in the button colour, bevels in the six shade colours
// along the outline). The window region is cut from that bitmap, so a round
// or star-shaped button is a round or star-shaped window and hit-testing
// follows the shape. Ten shapes; custom shapes come from a point list whose
// coordinates are small integer expressions (TkxEvaluator). Buttons inside a
// grid keep rectangular windows.
//
// Region data may be stored in form files ("RegionData", "DownRegionData":
// a 32-bit byte count, then the platform's region data); data read from a
// file is checked before it is used and malformed data raises EReadError.
//
// The unit also holds the windowless glyph speed buttons (further below),
// whose state images live in image lists shared by every glyph of a size.
#pragma once

#include "buttons/kxtext.h"
#include "foundation/kxbitmap.h"
#include "foundation/kxglyphcache.h"
#include "platform/controls/buttons.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/datalink.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"

#include <memory>
#include <vector>

namespace velmora {

class TkxBitmap;

VELMORA_ENUM(TkxButtonShape, kxbsRoundRect, kxbsEllipse, kxbsTriangle, kxbsArrow, kxbsDiamond, kxbsRect, kxbsStar,
             kxbsTrapezoid, kxbsCustom, kxbsSystemStyle);
VELMORA_ENUM(TkxShapeOrientation, kxsoLeft, kxsoRight, kxsoUp, kxsoDown);
VELMORA_ENUM(TkxShadeStyle, kxbsNormal, kxbsRaised, kxbsHighlight, kxbsFlat);
VELMORA_ENUM(TkxDitherStyle, kxdsDither, kxdsBlendDither, kxdsFill);
VELMORA_ENUM(TkxButtonOption, boFocusable, boOverrideActionGlyph, boToggleOnUp, boFocusRect, boAutoBold);
using TkxButtonOptions = TSet<TkxButtonOption>;

using TkxPolyGonPoints = std::vector<TPoint>;
using PkxPolyGonPoints = TkxPolyGonPoints*;

// A stored region: dwSize bytes of the platform's region data, or none.
struct TkxRegionData {
    DWORD dwSize = 0;
    std::vector<Byte> rgnData;
    bool HasData() const { return !rgnData.empty(); }
};
using PkxRegionData = TkxRegionData*;

// Integer expressions with * / + - (no parentheses, no unary minus):
// multiplications and divisions first, then additions and subtractions,
// each level left to right.
class TkxEvaluator {
public:
    // EInvalidOperation for a character other than blanks, digits, commas
    // and the four operators, and for a division by zero; EConvertError for
    // an operand that is not a number; EIntOverflow for a result beyond the
    // 32-bit range.
    static Integer Evaluate(const String& S);
};

class TkxCustomBitBtn;

// The six bevel colours.
class TkxShadeColors : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxShadeColors, TPersistent)
public:
    explicit TkxShadeColors(TkxCustomBitBtn* AButton) : FButton(AButton) {}
    void Assign(TPersistent* Source) override;

    TColor GetBtn3DLight() const { return FBtn3DLight; }
    void SetBtn3DLight(TColor Value) { Set(FBtn3DLight, Value); }
    TColor GetBtnHighlight() const { return FBtnHighlight; }
    void SetBtnHighlight(TColor Value) { Set(FBtnHighlight, Value); }
    TColor GetBtnShadow() const { return FBtnShadow; }
    void SetBtnShadow(TColor Value) { Set(FBtnShadow, Value); }
    TColor GetBtnBlack() const { return FBtnBlack; }
    void SetBtnBlack(TColor Value) { Set(FBtnBlack, Value); }
    TColor GetBtnFocus() const { return FBtnFocus; }
    void SetBtnFocus(TColor Value) { Set(FBtnFocus, Value); }
    TColor GetShadow() const { return FShadow; }
    void SetShadow(TColor Value) { Set(FShadow, Value); }

    // Four of the colours from a base colour, lighter and darker.
    void UpdateShadeColors(TColor Color);

private:
    void Set(TColor& Field, TColor Value);

    TkxCustomBitBtn* FButton;
    TColor FBtn3DLight = cl3DLight;
    TColor FBtnHighlight = clBtnHighlight;
    TColor FBtnShadow = clBtnShadow;
    TColor FBtnBlack = clBlack;
    TColor FBtnFocus = clBlack;
    TColor FShadow = clBlack;
};

using TkxButtonGetCaptionEvent = std::function<void(TObject* Sender, String& ACaption)>;
// A class reference to TkxCustomBitBtn or a descendant: the class a button is
// made of by name or by class (TkxCustomBitBtn::StaticClass()).
using TkxCustomBitBtnClass = TClass;

// Per-state offsets of glyph and caption.
class TkxOffsets : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxOffsets, TPersistent)
public:
    explicit TkxOffsets(TControl* AControl) : FControl(AControl) {}
    void Assign(TPersistent* Source) override;
    Integer GetGlyphX() const { return FGlyphX; }
    void SetGlyphX(Integer Value) { Set(FGlyphX, Value); }
    Integer GetGlyphY() const { return FGlyphY; }
    void SetGlyphY(Integer Value) { Set(FGlyphY, Value); }
    Integer GetTextX() const { return FTextX; }
    void SetTextX(Integer Value) { Set(FTextX, Value); }
    Integer GetTextY() const { return FTextY; }
    void SetTextY(Integer Value) { Set(FTextY, Value); }
    Integer GetTextDownX() const { return FTextDownX; }
    void SetTextDownX(Integer Value) { FTextDownX = Value; }
    Integer GetTextDownY() const { return FTextDownY; }
    void SetTextDownY(Integer Value) { FTextDownY = Value; }

private:
    void Set(Integer& Field, Integer Value);
    TControl* FControl;
    Integer FGlyphX = 0, FGlyphY = 0, FTextX = 0, FTextY = 0, FTextDownX = 0, FTextDownY = 0;
};

class TkxCustomBitBtn : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TkxCustomBitBtn, TWinControl)
    VELMORA_MESSAGE_MAP(TkxCustomBitBtn)
public:
    explicit TkxCustomBitBtn(TComponent* AOwner);
    ~TkxCustomBitBtn() override;

    // ---- shape
    TkxButtonShape GetShape() const { return FShape; }
    void SetShape(TkxButtonShape Value);
    TkxShapeOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TkxShapeOrientation Value);
    TStrings* GetPointList() const { return FPointList.get(); }
    void SetPointList(TStrings* Value);
    Integer GetRoundRectBias() const { return FRoundRectBias; }
    void SetRoundRectBias(Integer Value);
    TkxShadeStyle GetShadeStyle() const { return FShadeStyle; }
    void SetShadeStyle(TkxShadeStyle Value);
    TkxShadeColors* GetShadeColors() const { return FShadeColors.get(); }
    void SetShadeColors(TkxShadeColors* Value) { FShadeColors->Assign(Value); }
    TColor GetDitherColor() const { return FDitherColor; }
    void SetDitherColor(TColor Value);
    TkxDitherStyle GetDitherStyle() const { return FDitherStyle; }
    void SetDitherStyle(TkxDitherStyle Value);
    Boolean GetFlat() const { return FFlat; }
    void SetFlat(Boolean Value);
    TkxButtonOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxButtonOptions Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    Boolean GetDown() const { return FDown; }
    virtual void SetDown(Boolean Value);
    Boolean GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(Boolean Value);
    Boolean GetDefault() const { return FDefault; }
    void SetDefault(Boolean Value);
    Boolean GetCancel() const { return FCancel; }
    void SetCancel(Boolean Value) { FCancel = Value; }
    Boolean GetShowDownAsUp() const { return FShowDownAsUp; }
    void SetShowDownAsUp(Boolean Value) { FShowDownAsUp = Value; }
    Boolean GetSelected() const { return FSelected; }
    Boolean GetHot() const { return FHot; }
    void SetHot(Boolean Value) { FHot = Value; }
    Boolean GetUseHalftonePalette() const { return FUseHalftonePalette; }
    void SetUseHalftonePalette(Boolean Value) { FUseHalftonePalette = Value; }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }
    // ---- kinds, glyphs and caption
    TBitBtnKind GetKind();
    void SetKind(TBitBtnKind Value);
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    TBitmap* GetGlyph150() const { return FGlyph150.get(); }
    void SetGlyph150(TBitmap* Value);
    TBitmap* GetGlyph200() const { return FGlyph200.get(); }
    void SetGlyph200(TBitmap* Value);
    Boolean HaveGlyph150() const { return !FGlyph150->GetEmpty(); }
    Boolean HaveGlyph200() const { return !FGlyph200->GetEmpty(); }
    // Glyph200 from 192 pixels per inch and Glyph150 from 144 when set.
    TBitmap* GetEffectiveGlyph();
    Integer GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(Integer Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TButtonStyle Value);
    Boolean GetGlyphAutoShrink() const { return FGlyphAutoShrink; }
    void SetGlyphAutoShrink(Boolean Value);
    Boolean GetStaticCaption() const { return FStaticCaption; }
    void SetStaticCaption(Boolean Value) { FStaticCaption = Value; }
    Boolean GetSmoothFont() const { return FSmoothFont; }
    void SetSmoothFont(Boolean Value) { FSmoothFont = Value; }
    // Made by CreateOffsets on first use, so that a descendant's offsets
    // class is the one made.
    TkxOffsets* GetOffsets() const;
    void SetOffsets(TkxOffsets* Value) { GetOffsets()->Assign(Value); }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    String GetImageName() const { return FImageName; }
    void SetImageName(const String& Value);
    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value);
    String GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    TField* GetField() const { return FDataLink->GetField(); }
    // The caption to show: the field's value when bound (not as a copy in a
    // grid, not with StaticCaption), through OnGetCaption.
    virtual String GetDBCaption();
    virtual Boolean IsCustom() { return GetKind() == bkCustom; }
    virtual Boolean IsCustomCaption();
    virtual Integer GlyphWidth();
    virtual Boolean GetTextEnabled() { return GetEnabled(); }
    virtual void AdjustBounds() {}
    virtual void SizeToDefault() {}
    void Click() override;
    void SetName(const String& NewName) override;
    // Adds S to the events list and answers its index.
    Integer GetEvents(const String& S);
    virtual void RegisterChanges(TkxChangeLink* Value);
    virtual void UnRegisterChanges(TkxChangeLink* Value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnSelChange;
    TNotifyEvent OnSetName;
    TkxButtonGetCaptionEvent OnGetCaption;

    // The region most recently handed to the window.
    HRGN GetRegion() const { return FRegion; }

    // ---- 3.112: shapes, face and regions
    virtual Boolean RoundShape();
    // The key colour: pure red, or pure blue for a pure red button.
    TColor UnusableColor();
    // The face colour, kept off the key colour on a display that quantises.
    TColor CorrectedColor();
    // The shape's outline with its closing point, turned by Orientation;
    // the count including the closing point, 0 for round shapes and short
    // custom lists.
    Integer GetPolygonPoints(TkxPolyGonPoints& Points);
    Integer GetCustomPoints(TkxPolyGonPoints& Points, const TSize& Size);
    Integer GetStarPoints(TkxPolyGonPoints& Points, const TSize& Size);
    // Quarter turns clockwise for kxsoRight, kxsoDown and kxsoLeft; a face
    // one pixel wide or high (Size 0 on a side) is left as it is.
    void SetPointToOrientation(TkxPolyGonPoints& Points, Integer Count, TkxShapeOrientation AOrientation,
                               const TSize& Size);
    // Renders the face (ForRegion: for cutting the region, no bevel).
    virtual void GetDrawBitmap(TkxBitmap* Bitmap, Boolean ForRegion, TkxShadeStyle AShadeStyle, Boolean ADown,
                               Boolean PaintBackground);
    // The region of the up or down face: from stored data when there is
    // some, else (with Save) cut from the face and stored. The caller owns it.
    virtual HRGN CreateRegion(Boolean Save, Boolean ADown);
    virtual void ClearRegion(TkxRegionData& Data);
    virtual void SaveRegion(HRGN Region, Boolean ADown);
    virtual void ReadRegionData(TStream* Stream);
    virtual void ReadDownRegionData(TStream* Stream);
    virtual void WriteRegionData(TStream* Stream);
    virtual void WriteDownRegionData(TStream* Stream);
    virtual Boolean UseRegions() { return true; }
    virtual Boolean IsMultipleRegions() { return false; }
    virtual Boolean StoreRegionData() { return false; }
    virtual void Draw3dLines(TkxBitmap* Bitmap, const TkxPolyGonPoints& Points, Integer NumPoints, TColor KeyColor,
                             TkxBitmap* Target);
    virtual void Draw3DLines(TkxBitmap* Source, TkxBitmap* Target, TColor KeyColor, Boolean ADown);
    virtual void ApplyRegion();
    virtual void InvalidateNotRegion(Boolean Erase);
    const TkxRegionData& GetRegionData() const { return FRegionData; }
    const TkxRegionData& GetDownRegionData() const { return FDownRegionData; }

    // ---- painting
    TkxCaptionText* GetTextOptions() const { return FTextOptions.get(); }
    void SetTextOptions(TkxCaptionText* Value) { FTextOptions->Assign(Value); }
    virtual void UpdateShadeColors(TColor Color);
    // Glyph, caption and focus rectangle onto a face.
    virtual void Draw(TCanvas* ACanvas);
    virtual void Paint();
    virtual void DrawItem(const TDrawItemStruct& DrawItemStruct);
    virtual void CalcButtonLayout(TCanvas* ACanvas, const TRect& Client, TRect& PaintRect, TSize TextSize,
                                  TRect& GlyphRect, TRect& TextRect);
    virtual void DrawButtonGlyph(TCanvas* ACanvas, TPoint GlyphPos);
    virtual void DrawButtonText(TCanvas* ACanvas, const TRect& ATextRect);
    virtual void PaintImage(TCanvas* ACanvas, const TRect& AGlyphRect, Integer AImageIndex);
    virtual void PaintImage(TCanvas* ACanvas, const TRect& AGlyphRect, const String& AImageName);
    TRect GetLastGlyphRect() const { return FGlyphRect; }
    TRect GetLastTextRect() const { return FTextRect; }

    // ---- state
    // FDown unless painted as a copy, adjusted for ShowDownAsUp.
    Boolean EffectiveDown();
    // Whether the point (client coordinates; -1, -1: the cursor) hits the
    // button's window, following its region.
    Boolean MouseInControl(Integer X, Integer Y, Boolean CheckClicked);
    void SetButtonDown(Boolean Value, Boolean NotifyGroup, Boolean Repaint);

    // Public switches: 0 is True while Click runs; 1 lets a click on an
    // inactive form reach the button.
    Variant BasePatch;
    // While set, clicks and press, move and release do nothing.
    Boolean DisableButton = false;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    virtual void DoComputeCanvasAttributes(TCanvas*) {}
    // The offsets object the button owns: a TkxOffsets bound to the button.
    virtual std::unique_ptr<TkxOffsets> CreateOffsets();
    // The glyph's palette.
    HPALETTE GetPalette() override { return FGlyph->GetPalette(); }
    virtual void ChangeButtonDown();
    virtual void CleanUp();
    virtual void UpdateExclusive();
    virtual void SelChange();
    virtual void NotifyChange();
    virtual void NotifyChanging();
    virtual void NotifyLoaded();
    virtual void GlyphChanged(TObject* Sender);
    virtual void DataChange(TObject* Sender);
    void AssignTo(TPersistent* Dest) override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void ProcessMouseDown();
    void ProcessMouseUp(Integer X, Integer Y, Boolean Inside, Boolean Clicked);
    virtual void Redraw() { Repaint(); }

    void WMLButtonDown(TMessage& Message);
    void WMMouseActivate(TMessage& Message);
    void WMCancelMode(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMFocusChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMGetDataLink(TMessage& Message);
    void CNMeasureItem(TMessage& Message);
    void CNDrawItem(TMessage& Message);
    void WMPaint(TMessage& Message);

    void WMSize(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void CMButtonPressed(TMessage& Message);

    // The canvas the face is painted on (its handle set while painting).
    TCanvas* GetButtonCanvas() const { return FCanvas.get(); }
    // Whether the parent is the platform's custom grid or derives from it.
    Boolean ParentIsGrid() const;
    void ShapeChanged();

    TkxRegionData FRegionData;
    TkxRegionData FDownRegionData;
    HRGN FRegion = nullptr;
    HRGN FLastRegion = nullptr;
    Boolean FClicked = false;
    Boolean FInitialDown = false;
    Boolean FActive = false;
    Boolean FHot = false;

private:
    void ReadRegion(TStream* Stream, TkxRegionData& Data);
    void WriteRegion(TStream* Stream, TkxRegionData& Data);
    void ThemedFace(TkxBitmap* Bitmap, const TRect& Target, Boolean Themed, Boolean ADown);

    std::unique_ptr<TStringList> FPointList;
    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TkxLabelText> FTextOptions;
    TRect FGlyphRect;
    TRect FTextRect;
    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TBitmap> FGlyph150;
    std::unique_ptr<TBitmap> FGlyph200;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    TModalResult FModalResult = mrNone;
    Integer FNumGlyphs = 1;
    Integer FSpacing = 4;
    TButtonStyle FStyle = bsAutoDetect;
    Boolean FSmoothFont = false;
    Boolean FModifiedGlyph = false;
    Boolean FShowFocusRect = true;
    Boolean FStaticCaption = false;
    Boolean FGlyphAutoShrink = false;
    Boolean FSettingKind = false;
    // A press re-sent by the mouse activation of an inactive form.
    Boolean FInMouseSendForMouseActivate = false;
    mutable std::unique_ptr<TkxOffsets> FOffsets;
    std::vector<TkxChangeLink*> FChangeLinks;
    std::unique_ptr<TStringList> FEvents;
    std::unique_ptr<TFieldDataLink> FDataLink;
    TCustomImageList* FImages = nullptr;
    Integer FImageIndex = -1;
    String FImageName;
    Boolean FAllowAllUp = false;
    Boolean FCancel = false;
    Boolean FDefault = false;
    Boolean FDown = false;
    Integer FGroupIndex = 0;
    std::unique_ptr<TkxShadeColors> FShadeColors;
    TkxShadeStyle FShadeStyle = kxbsNormal;
    Boolean FUseHalftonePalette = false;
    Boolean FShowDownAsUp = false;
    Boolean FDisableThemes = false;
    TkxButtonShape FShape = kxbsSystemStyle;
    TkxShapeOrientation FOrientation = kxsoUp;
    TColor FDitherColor = clWhite;
    TkxDitherStyle FDitherStyle = kxdsDither;
    Integer FRoundRectBias = 25;
    Boolean FFlat = false;
    TkxButtonOptions FOptions;
    Boolean FSelected = false;
};

// The palette component: the shaped button with its properties published.
class TkxButton : public TkxCustomBitBtn {
    VELMORA_CLASS_PUBLISHED(TkxButton, TkxCustomBitBtn)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxButton(TComponent* AOwner) : TkxCustomBitBtn(AOwner) {}
    bool CaptionStored() const { return const_cast<TkxButton*>(this)->IsCustomCaption(); }
    bool GlyphStored() const { return const_cast<TkxButton*>(this)->IsCustom(); }
    bool Glyph150Stored() const { return HaveGlyph150(); }
    bool Glyph200Stored() const { return HaveGlyph200(); }
};

// ---- glyph speed buttons
//
// A speed button's glyph keeps its state images (up, disabled, down,
// latched) in image lists shared by every speed-button glyph of the
// process (the foundation's glyph cache; the combo buttons keep a cache of
// their own). The platform's own button glyph keeps a private list per
// glyph; these classes live in their own namespace so both can be used
// side by side.
namespace kxbutton {

using ::velmora::TGlyphCache;
using ::velmora::TGlyphList;

// Whether the speed buttons' shared cache exists now.
Boolean GlyphCacheAllocated();

// One button's glyph: a strip of up to four state images, built into the
// shared lists when first drawn, and the layout of glyph and caption.
class TButtonGlyph : public TkxCachedGlyph {
    VELMORA_CLASS(TButtonGlyph, TkxCachedGlyph)
public:
    // Makes the speed buttons' cache when it does not exist yet.
    TButtonGlyph();

    void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                          TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds,
                          Integer BiDiFlags);
    void DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, Boolean Transparent);
    void DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                        Integer BiDiFlags);
    // Lays out and draws glyph and caption; answers the caption's rectangle.
    TRect Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption, TButtonLayout Layout,
               Integer Margin, Integer Spacing, TButtonState State, Boolean Transparent, Integer BiDiFlags);

    // How Draw paints: the style element whose text colour and icon drawing
    // are used, and whether the caption takes that element's colour.
    Boolean FPaintOnGlass = false;
    TThemedElementDetails FThemeDetails;
    Boolean FThemesEnabled = false;
    Boolean FThemeTextColor = true;
};

} // namespace kxbutton

// The windowless glyph button: a caption beside a strip of up to four state
// images, or an image of an image list, in the push-button or (Flat) the
// tool-bar look. With a GroupIndex it latches down and releases the other
// buttons of its group among its parent's controls.
class TkxCustomSpeedButton : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TkxCustomSpeedButton, TGraphicControl)
    VELMORA_MESSAGE_MAP(TkxCustomSpeedButton)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxCustomSpeedButton(TComponent* AOwner);
    ~TkxCustomSpeedButton() override;

    void Click() override;

    Boolean GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(Boolean Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    Boolean GetDown() const { return FDown; }
    // A click button is never down; a down button of a group that does not
    // allow all up stays down.
    virtual void SetDown(Boolean Value);
    Boolean GetFlat() const { return FFlat; }
    void SetFlat(Boolean Value);
    TBitmap* GetGlyph() const { return FGlyph->GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TBitmap* GetGlyph150() const { return FGlyph150.get(); }
    void SetGlyph150(TBitmap* Value);
    TBitmap* GetGlyph200() const { return FGlyph200.get(); }
    void SetGlyph200(TBitmap* Value);
    Boolean HaveGlyph150() const { return !FGlyph150->GetEmpty(); }
    Boolean HaveGlyph200() const { return !FGlyph200->GetEmpty(); }
    // Glyph200 from 192 pixels per inch and Glyph150 from 144, when set;
    // else Glyph.
    virtual TBitmap* GetEffectiveGlyph();
    TNumGlyphs GetNumGlyphs() const { return FGlyph->GetNumGlyphs(); }
    // Values above 4 count as 4.
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // -1 centres glyph and caption; values below -1 are ignored.
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparent(Boolean Value);
    // The button's own image list (published as Images); GetImages answers
    // the list it paints from.
    TCustomImageList* GetOwnImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    virtual TCustomImageList* GetImages();
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    // A glyph too big for the button is drawn at half its size.
    Boolean GetGlyphAutoShrink() const { return FGlyphAutoShrink; }
    void SetGlyphAutoShrink(Boolean Value);
    TButtonState GetState() const { return FState; }
    Boolean GetMouseInControl() const { return FMouseInControl; }
    // The glyph becomes the list's image Index on clFuchsia, at the list's size.
    void CopyImage(TCustomImageList* ImageList, Integer Index);
    // Whether a click leaves the button up: it belongs to no group.
    virtual Boolean IsClickButton();

    // Unless it came from the linked action's image.
    bool GlyphStored() const;
    bool Glyph150Stored() const { return HaveGlyph150(); }
    bool Glyph200Stored() const { return HaveGlyph200(); }
    using TControl::GetPublishedAction;
    using TControl::IsBiDiModeStored;

protected:
    void Paint() override;
    virtual void BasePaint();
    // Glyph and caption, or the image-list image, on the client area moved
    // by Offset; Details is the style element drawn under them.
    virtual void Draw(TCanvas* ACanvas, TPoint Offset, const TThemedElementDetails& Details, Boolean PaintOnGlass);
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // The platform's speed-button link: Down follows a grouped action's Checked.
    TClass GetActionLinkClass() const override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Tells the group (the parent's controls) that this button went down,
    // or of a new group or AllowAllUp.
    void UpdateExclusive();
    // A flat button follows the mouse: enter or leave by what is under it.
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

    TButtonState FState = bsUp;

private:
    Boolean Inside(Integer X, Integer Y);

    Integer FGroupIndex = 0;
    std::unique_ptr<kxbutton::TButtonGlyph> FGlyph;
    std::unique_ptr<TBitmap> FGlyph150;
    std::unique_ptr<TBitmap> FGlyph200;
    Boolean FDown = false;
    Boolean FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FSpacing = 4;
    Boolean FTransparent = true;
    Integer FMargin = -1;
    Boolean FFlat = false;
    Boolean FMouseInControl = false;
    Integer FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    Boolean FGlyphAutoShrink = false;
    Boolean FDragging = false;
    // The linked action's image index the glyph was copied from.
    Integer FActionImageIndex = -1;
};

class TkxGlyphSpeedButton : public TkxCustomSpeedButton {
    VELMORA_CLASS_PUBLISHED(TkxGlyphSpeedButton, TkxCustomSpeedButton)
public:
    explicit TkxGlyphSpeedButton(TComponent* AOwner) : TkxCustomSpeedButton(AOwner) {}
};

} // namespace velmora
