// Style services: how controls draw their parts in the active look. Three
// looks are built in, all drawn by the graphics layer itself:
// - the system style ("Windows") in its classic look: the 3D frames of
//   frames.h in the system colours; its services report themselves disabled;
// - the same system style in its themed look (flat, light), when the
//   application runs themed (SetAppThemed); its services are enabled;
// - the custom style "Velmora Slate", a dark look: enabled, not the system
//   style, and with its own colours for the system colours.
// Controls ask StyleServices() for element details, draw them, and read their
// sizes, margins and colours; TStyleManager switches the active style and
// keeps the style hooks registered per control class.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/themeparts.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TComponent;
struct TMessage;

VELMORA_EXCEPTION(EStyleEngineException, Exception);

// The theme classes.
enum TThemedElement {
    teButton,
    teComboBox,
    teEdit,
    teGrid,
    teHeader,
    teHint,
    teMenu,
    teProgress,
    teScrollBar,
    teSpin,
    teTab,
    teToolBar,
    teToolTip,
    teTreeview,
    teWindow,
};

enum TThemedButton {
    tbButtonDontCare, tbButtonRoot,
    tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted,
    tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
    tbRadioButtonUncheckedDisabled,
    tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed, tbRadioButtonCheckedDisabled,
    tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
    tbGroupBoxNormal, tbGroupBoxDisabled,
    tbUserButton,
};

enum TThemedComboBox {
    tcComboBoxDontCare, tcComboBoxRoot,
    tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled,
    tcBackground,
    tcTransparentBackgroundNormal, tcTransparentBackgroundHot, tcTransparentBackgroundDisabled,
    tcTransparentBackgroundFocused,
    tcBorderNormal, tcBorderHot, tcBorderFocused, tcBorderDisabled,
    tcReadOnlyNormal, tcReadOnlyHot, tcReadOnlyPressed, tcReadOnlyDisabled,
    tcDropDownButtonRightNormal, tcDropDownButtonRightHot, tcDropDownButtonRightPressed,
    tcDropDownButtonRightDisabled,
    tcDropDownButtonLeftNormal, tcDropDownButtonLeftHot, tcDropDownButtonLeftPressed, tcDropDownButtonLeftDisabled,
};

enum TThemedEdit {
    teEditDontCare, teEditRoot,
    teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused,
    teEditTextReadOnly, teEditTextAssist,
    teEditCaret,
    teBackgroundNormal, teBackgroundHot, teBackgroundDisabled, teBackgroundFocused, teBackgroundReadOnly,
    teBackgroundAssist,
    teEditBorderNoScrollNormal, teEditBorderNoScrollHot, teEditBorderNoScrollFocused, teEditBorderNoScrollDisabled,
};

// Grid cells: the plain, classic and gradient drawing styles of grids, fixed
// (title) cells, sort arrows and the indicator column's glyphs.
enum TThemedGrid {
    tgCellNormal, tgCellSelected, tgCellRowSelectedLeft, tgCellRowSelectedCenter, tgCellRowSelectedRight,
    tgSortArrowAscending, tgSortArrowDescending,
    tgClassicCellNormal, tgClassicCellSelected, tgClassicCellRowSelectedLeft, tgClassicCellRowSelectedCenter,
    tgClassicCellRowSelectedRight,
    tgClassicFixedCellNormal, tgClassicFixedCellHot, tgClassicFixedCellPressed,
    tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed,
    tgGradientCellNormal, tgGradientCellSelected, tgGradientCellRowSelectedLeft, tgGradientCellRowSelectedCenter,
    tgGradientCellRowSelectedRight,
    tgGradientFixedCellNormal, tgGradientFixedCellHot, tgGradientFixedCellPressed,
    tgIndicatorArrow, tgIndicatorEdit, tgIndicatorInsert, tgIndicatorMultiDot, tgIndicatorMultiArrow,
};

enum TThemedHeader {
    thHeaderDontCare, thHeaderRoot,
    thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
    thHeaderItemLeftNormal, thHeaderItemLeftHot, thHeaderItemLeftPressed,
    thHeaderItemRightNormal, thHeaderItemRightHot, thHeaderItemRightPressed,
    thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown,
};

// Hint windows: their background (gradient colours 1 and 2) and text.
enum TThemedHint { thHintDontCare, thHintRoot, thHintNormal, thHintBalloon };

enum TThemedMenu {
    tmMenuDontCare, tmMenuRoot,
    tmMenuBarBackgroundActive, tmMenuBarBackgroundInactive,
    tmMenuBarItemNormal, tmMenuBarItemHot, tmMenuBarItemPushed, tmMenuBarItemDisabled, tmMenuBarItemDisabledHot,
    tmMenuBarItemDisabledPushed,
    tmPopupBackground, tmPopupBorders,
    tmPopupCheckMarkNormal, tmPopupCheckMarkDisabled, tmPopupBulletNormal, tmPopupBulletDisabled,
    tmPopupCheckBackgroundDisabled, tmPopupCheckBackgroundNormal, tmPopupCheckBackgroundBitmap,
    tmPopupGutter,
    tmPopupItemNormal, tmPopupItemHot, tmPopupItemDisabled, tmPopupItemDisabledHot,
    tmPopupSeparator,
    tmPopupSubMenuNormal, tmPopupSubMenuDisabled,
};

enum TThemedProgress { tpProgressDontCare, tpProgressRoot, tpBar, tpBarVert, tpChunk, tpChunkVert };

enum TThemedScrollBar {
    tsScrollBarDontCare, tsScrollBarRoot,
    tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
    tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
    tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
    tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
    tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed, tsThumbBtnHorzDisabled,
    tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed, tsThumbBtnVertDisabled,
    tsLowerTrackHorzNormal, tsLowerTrackHorzHot, tsLowerTrackHorzPressed, tsLowerTrackHorzDisabled,
    tsUpperTrackHorzNormal, tsUpperTrackHorzHot, tsUpperTrackHorzPressed, tsUpperTrackHorzDisabled,
    tsLowerTrackVertNormal, tsLowerTrackVertHot, tsLowerTrackVertPressed, tsLowerTrackVertDisabled,
    tsUpperTrackVertNormal, tsUpperTrackVertHot, tsUpperTrackVertPressed, tsUpperTrackVertDisabled,
    tsSizeBoxRightAlign, tsSizeBoxLeftAlign,
};

enum TThemedSpin {
    tsSpinDontCare, tsSpinRoot,
    tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled,
    tsDownNormal, tsDownHot, tsDownPressed, tsDownDisabled,
    tsUpHorzNormal, tsUpHorzHot, tsUpHorzPressed, tsUpHorzDisabled,
    tsDownHorzNormal, tsDownHorzHot, tsDownHorzPressed, tsDownHorzDisabled,
};

enum TThemedTab {
    ttTabDontCare, ttTabRoot,
    ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttTabItemFocused,
    ttTopTabItemNormal, ttTopTabItemHot, ttTopTabItemSelected, ttTopTabItemDisabled, ttTopTabItemFocused,
    ttPane, ttBody,
};

enum TThemedToolBar {
    ttbToolBarDontCare, ttbToolBarRoot,
    ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot,
    ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed, ttbDropDownButtonDisabled,
    ttbDropDownButtonChecked, ttbDropDownButtonCheckedHot,
    ttbSplitButtonNormal, ttbSplitButtonHot, ttbSplitButtonPressed, ttbSplitButtonDisabled, ttbSplitButtonChecked,
    ttbSplitButtonCheckedHot,
    ttbSplitButtonDropDownNormal, ttbSplitButtonDropDownHot, ttbSplitButtonDropDownPressed,
    ttbSplitButtonDropDownDisabled, ttbSplitButtonDropDownChecked, ttbSplitButtonDropDownCheckedHot,
    ttbSeparatorNormal, ttbSeparatorVertNormal,
};

enum TThemedToolTip {
    tttToolTipDontCare, tttToolTipRoot,
    tttStandardNormal, tttStandardLink, tttStandardTitleNormal, tttStandardTitleLink,
    tttBaloonNormal, tttBaloonLink, tttBaloonTitleNormal, tttBaloonTitleLink,
    tttCloseNormal, tttCloseHot, tttClosePressed,
};

enum TThemedTreeview {
    ttTreeviewDontCare, ttTreeviewRoot,
    ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttItemSelectedNotFocus,
    ttGlyphClosed, ttGlyphOpened,
    ttBranch,
    ttHotGlyphClosed, ttHotGlyphOpened,
};

enum TThemedWindow {
    twWindowDontCare, twWindowRoot,
    twCaptionActive, twCaptionInactive, twCaptionDisabled,
    twSmallCaptionActive, twSmallCaptionInactive, twSmallCaptionDisabled,
    twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
    twFrameBottomActive, twFrameBottomInactive,
    twSysButtonNormal, twSysButtonHot, twSysButtonPushed, twSysButtonDisabled,
    twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonDisabled,
    twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonDisabled,
    twCloseButtonNormal, twCloseButtonHot, twCloseButtonPushed, twCloseButtonDisabled,
    twSmallCloseButtonNormal, twSmallCloseButtonHot, twSmallCloseButtonPushed, twSmallCloseButtonDisabled,
    twRestoreButtonNormal, twRestoreButtonHot, twRestoreButtonPushed, twRestoreButtonDisabled,
    twHelpButtonNormal, twHelpButtonHot, twHelpButtonPushed, twHelpButtonDisabled,
};

// An element: its class, part and state (themeparts.h). Details made from
// numbers the styles do not know draw nothing.
struct TThemedElementDetails {
    TThemedElement Element = teButton;
    Integer Part = 0;
    Integer State = 0;

    static TThemedElementDetails Create(TThemedElement AElement, Integer APart, Integer AState) {
        return {AElement, APart, AState};
    }
    bool operator==(const TThemedElementDetails&) const = default;
};

enum TElementSize { esMinimum, esActual, esStretch };
enum TElementMargin { emSizing, emContent, emCaption };

struct TElementMargins {
    Integer cxLeftWidth = 0;
    Integer cxRightWidth = 0;
    Integer cyTopHeight = 0;
    Integer cyBottomHeight = 0;
    bool operator==(const TElementMargins&) const = default;
};

enum TElementColor {
    ecBorderColor,
    ecFillColor,
    ecTextColor,
    ecEdgeLightColor,
    ecEdgeHighLightColor,
    ecEdgeShadowColor,
    ecEdgeDkShadowColor,
    ecEdgeFillColor,
    ecTransparentColor,
    ecGradientColor1,
    ecGradientColor2,
    ecShadowColor,
    ecGlowColor,
    ecTextBorderColor,
    ecTextShadowColor,
    ecGlyphTextColor,
};

// Colours of surfaces.
enum TStyleColor {
    scBorder,
    scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
    scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup,
    scComboBox, scComboBoxDisabled,
    scEdit, scEditDisabled,
    scGrid,
    scGenericBackground, scGenericGradientBase, scGenericGradientEnd,
    scHintGradientBase, scHintGradientEnd,
    scListBox, scListBoxDisabled,
    scListView,
    scPanel, scPanelDisabled,
    scSplitter,
    scToolBarGradientBase, scToolBarGradientEnd,
    scTreeView,
    scWindow,
};

// Colours of text.
enum TStyleFont {
    sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
    sfCaptionTextInactive, sfCaptionTextNormal,
    sfCheckBoxTextDisabled, sfCheckBoxTextFocused, sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed,
    sfComboBoxItemDisabled, sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemNormal, sfComboBoxItemSelected,
    sfEditBoxTextDisabled, sfEditBoxTextFocused, sfEditBoxTextHot, sfEditBoxTextNormal, sfEditBoxTextSelected,
    sfGridItemFixedHot, sfGridItemFixedNormal, sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected,
    sfGroupBoxTextDisabled, sfGroupBoxTextNormal,
    sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal, sfHeaderSectionTextPressed,
    sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot, sfListItemTextNormal, sfListItemTextSelected,
    sfMenuItemTextDisabled, sfMenuItemTextHot, sfMenuItemTextNormal, sfMenuItemTextSelected,
    sfPanelTextDisabled, sfPanelTextNormal,
    sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal, sfPopupMenuItemTextSelected,
    sfRadioButtonTextDisabled, sfRadioButtonTextFocused, sfRadioButtonTextHot, sfRadioButtonTextNormal,
    sfRadioButtonTextPressed,
    sfSmCaptionTextInactive, sfSmCaptionTextNormal,
    sfStatusPanelTextDisabled, sfStatusPanelTextNormal,
    sfTabTextActiveDisabled, sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled,
    sfTabTextInactiveHot, sfTabTextInactiveNormal,
    sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal,
    sfToolItemTextDisabled, sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected,
    sfTreeItemTextDisabled, sfTreeItemTextFocused, sfTreeItemTextHot, sfTreeItemTextNormal, sfTreeItemTextSelected,
    sfWindowTextDisabled, sfWindowTextNormal,
};

namespace styles {
struct TLook;
}

// The services of one style. DPI 0 means the screen's resolution; sizes and
// margins are designed at 96 and scaled to DPI. Drawing happens in the DC's
// logical coordinates, is recorded in the DC's trace (or the global one) as
// one element entry naming the element, and never leaves the rectangle.
class TCustomStyleServices : public TObject {
    VELMORA_CLASS(TCustomStyleServices, TObject)
public:
    ~TCustomStyleServices() override;

    String GetName() const { return FName; }
    // Whether controls should draw with this style's elements (a themed or
    // custom look); false for the classic look.
    virtual bool GetEnabled() const = 0;
    // Whether the style can draw at all (always, here).
    bool GetAvailable() const { return true; }
    virtual bool GetIsSystemStyle() const = 0;

    TThemedElementDetails GetElementDetails(TThemedButton Detail) const;
    TThemedElementDetails GetElementDetails(TThemedComboBox Detail) const;
    TThemedElementDetails GetElementDetails(TThemedEdit Detail) const;
    TThemedElementDetails GetElementDetails(TThemedGrid Detail) const;
    TThemedElementDetails GetElementDetails(TThemedHeader Detail) const;
    TThemedElementDetails GetElementDetails(TThemedHint Detail) const;
    TThemedElementDetails GetElementDetails(TThemedMenu Detail) const;
    TThemedElementDetails GetElementDetails(TThemedProgress Detail) const;
    TThemedElementDetails GetElementDetails(TThemedScrollBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedSpin Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTab Detail) const;
    TThemedElementDetails GetElementDetails(TThemedToolBar Detail) const;
    TThemedElementDetails GetElementDetails(TThemedToolTip Detail) const;
    TThemedElementDetails GetElementDetails(TThemedTreeview Detail) const;
    TThemedElementDetails GetElementDetails(TThemedWindow Detail) const;

    // Draws the element filling R, clipped to ClipRect when given. False for
    // a bad DC and for details the style does not know (the DontCare and
    // Root members among them); nothing is drawn then.
    bool DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect = nullptr,
                     Integer DPI = 0);
    // Text in the element's text colour (Color, when not clNone, instead:
    // through GetSystemColor), on a transparent background, with the DrawText
    // flags (DT_CALCRECT measures into R). The DC's text colour and
    // background mode are restored.
    bool DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R, UINT Flags,
                  TColor Color = clNone, Integer DPI = 0);
    bool DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R, TTextFormat Flags,
                  TColor Color = clNone, Integer DPI = 0);
    // The image list's image Index with its top-left corner at R's, as the
    // element shows icons: greyed in disabled states. False for a bad DC, an
    // image list handle that is not live or an index out of range.
    bool DrawIcon(HDC DC, const TThemedElementDetails& Details, const TRect& R, HIMAGELIST Images, Integer Index);
    // The element's own size: esMinimum and esActual its designed size,
    // esStretch the same (with the overload taking a rectangle: grown to the
    // rectangle's size).
    bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Size,
                        Integer DPI = 0);
    bool GetElementSize(HDC DC, const TThemedElementDetails& Details, const TRect& Rect, TElementSize ElementSize,
                        TSize& Size, Integer DPI = 0);
    // BoundingRect less the element's content margins.
    bool GetElementContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect,
                               TRect& ContentRect, Integer DPI = 0);
    bool GetElementMargins(HDC DC, const TThemedElementDetails& Details, TElementMargin ElementMargin,
                           TElementMargins& Margins, Integer DPI = 0);
    // The colour the style draws that part of the element with; false (and
    // Color untouched) when the element has no such colour in this style.
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor, TColor& Color);
    TColor GetStyleColor(TStyleColor Color);
    TColor GetStyleFontColor(TStyleFont Font);
    // A system colour as this style shows it; other colours unchanged.
    TColor GetSystemColor(TColor Color);
    // Whether the element leaves part of its rectangle to what is under it
    // (the check box, radio button and group box glyphs do).
    bool HasTransparentParts(const TThemedElementDetails& Details) const;
    // Paints Window's parent's background into DC (Window's client
    // coordinates) by the parent's own erase (WM_ERASEBKGND), limited to
    // Bounds when given. With OnlyIfTransparent and Details, only for an
    // element with transparent parts. False when nothing was painted: no
    // parent, or an opaque element.
    bool DrawParentBackground(HWND Window, HDC DC, const TThemedElementDetails* Details, bool OnlyIfTransparent,
                              const TRect* Bounds = nullptr);

protected:
    explicit TCustomStyleServices(String AName);
    // The look drawing now (the system style changes look with SetAppThemed).
    virtual const styles::TLook& Look() const = 0;
    // A size the style's own element objects give, in pixels whatever the
    // resolution; false to take the designed size scaled from 96.
    virtual bool StyleObjectSize(const TThemedElementDetails& Details, TSize& Size) const;

private:
    String FName;
};

// The system style: classic, or themed while the application is themed.
class TSystemStyleServices : public TCustomStyleServices {
    VELMORA_CLASS(TSystemStyleServices, TCustomStyleServices)
public:
    TSystemStyleServices();
    bool GetEnabled() const override;
    bool GetIsSystemStyle() const override { return true; }

protected:
    const styles::TLook& Look() const override;
};

class TSeStyleSource;

// A custom style with a look of its own. Its frame, caption and title-bar
// buttons come from its engine source (stylesource.h): their sizes are the
// live style's element objects, in pixels, as the source was drawn for 96
// pixels per inch (a larger screen needs the objects rescaled).
class TCustomStyle : public TCustomStyleServices {
    VELMORA_CLASS_PUBLISHED(TCustomStyle, TCustomStyleServices)
public:
    TCustomStyle(String AName, const styles::TLook& ALook);
    ~TCustomStyle() override;
    bool GetEnabled() const override { return true; }
    bool GetIsSystemStyle() const override { return false; }
    TSeStyleSource* GetSource() const { return FSource.get(); }
    // A new source as the style was made (the tests' reset).
    void RestoreSource();

protected:
    const styles::TLook& Look() const override { return FLook; }
    bool StyleObjectSize(const TThemedElementDetails& Details, TSize& Size) const override;

private:
    const styles::TLook& FLook;
    std::unique_ptr<TSeStyleSource> FSource;
};

// Whether the application runs with visual themes: the system style then
// draws its themed look. Off by default (and after each test).
bool IsAppThemed();
void SetAppThemed(bool Value);

// Told after the look changes (another style made active, themes turned on
// or off), so whoever shows windows can repaint them in the new look. One
// handler; an empty one for none.
using TStyleChangedHandler = std::function<void()>;
void SetStyleChangedHandler(TStyleChangedHandler Handler);

// The active style's services.
TCustomStyleServices* StyleServices();

// Paints Window's parent's background into DC, a DC of Window, and answers
// whether it did (no parent: false). The window layer installs it; null for
// none.
using TParentBackgroundPainter = std::function<bool(HWND Window, HDC DC)>;
void SetParentBackgroundPainter(TParentBackgroundPainter Painter);

// A style hook follows one control and lets the active style paint it; hook
// classes are registered per control class with the style engine and made
// with the control they serve (a constructor taking it as a TComponent).
// While a custom style is active, a windowed control hands each of its
// messages to its hook's WndProc first (setting Handle to its window); a
// message the hook marks Handled goes no further. Then the control lets the
// hook paint the parts it overrides: PaintNC for WM_NCPAINT
// (OverridePaintNC, on the window DC), PaintBackground for WM_ERASEBKGND
// (OverrideEraseBkgnd, on the message's DC), Paint for WM_PAINT
// (OverridePaint, between BeginPaint and EndPaint); those messages then go
// no further either. The base's WndProc takes nothing.
class TStyleHook : public TObject {
    VELMORA_CLASS(TStyleHook, TObject)
public:
    explicit TStyleHook(TComponent* AControl);

    TComponent* GetControl() const { return FControl; }
    HWND GetHandle() const { return FHandle; }
    void SetHandle(HWND Value) { FHandle = Value; }
    // Set by a handler that consumed the message.
    bool GetHandled() const { return FHandled; }
    void SetHandled(bool Value) { FHandled = Value; }
    bool GetOverridePaint() const { return FOverridePaint; }
    void SetOverridePaint(bool Value) { FOverridePaint = Value; }
    bool GetOverridePaintNC() const { return FOverridePaintNC; }
    void SetOverridePaintNC(bool Value) { FOverridePaintNC = Value; }
    bool GetOverrideEraseBkgnd() const { return FOverrideEraseBkgnd; }
    void SetOverrideEraseBkgnd(bool Value) { FOverrideEraseBkgnd = Value; }

    // Sees each message of the control before the control does.
    virtual void WndProc(TMessage& Message);
    virtual void Paint(TCanvas* Canvas);
    virtual void PaintNC(TCanvas* Canvas);
    virtual void PaintBackground(TCanvas* Canvas);
    virtual void Invalidate();

private:
    TComponent* FControl;
    HWND FHandle = nullptr;
    bool FHandled = false;
    bool FOverridePaint = false;
    bool FOverridePaintNC = false;
    bool FOverrideEraseBkgnd = false;
};

// The registry of style hooks. A control class may have several hooks; a
// control gets the hook registered last for its class or, when none is, for
// its nearest ancestor.
class TCustomStyleEngine : public TObject {
    VELMORA_CLASS(TCustomStyleEngine, TObject)
public:
    // Raises EStyleEngineException when HookClass is not a style hook class
    // or is already registered for ControlClass.
    static void RegisterStyleHook(TClass ControlClass, TClass HookClass);
    // Nothing when the pair is not registered.
    static void UnRegisterStyleHook(TClass ControlClass, TClass HookClass);
    // The hooks registered for exactly this class, in registration order.
    static std::vector<TClass> GetStyleHooks(TClass ControlClass);
    // The hook class a control of this class gets; null when none.
    static TClass FindStyleHook(TClass ControlClass);
    // A new hook for the control (the caller owns it); null when its class
    // has no hook.
    static TStyleHook* CreateStyleHook(TComponent* Control);
};

class TStyleManager {
public:
    TStyleManager() = delete;

    static TCustomStyleServices* ActiveStyle();
    static TCustomStyleServices* SystemStyle();
    // The style of that name (case-insensitive); null when there is none.
    static TCustomStyleServices* Style(const String& Name);
    // The system style first, then the custom styles.
    static std::vector<String> StyleNames();
    // Raises EStyleEngineException ("Style '...' not found") for an unknown
    // name; the active style stays.
    static void SetStyle(const String& Name);
    static void SetStyle(TCustomStyleServices* Style);
    // As SetStyle, answering false instead of raising.
    static bool TrySetStyle(const String& Name);
    static bool IsCustomStyleActive();
    static TCustomStyleEngine* Engine();

private:
    // Makes Style the active one and tells the style-changed handler.
    static void Activate(TCustomStyleServices* Style);
};

namespace styles {
// The hook registrations, for the tests' reset to the start-up state.
struct THookRegistration {
    TClass Control;
    TClass Hook;
};
std::vector<THookRegistration> SaveStyleHooks();
void RestoreStyleHooks(const std::vector<THookRegistration>& Saved);
// Every custom style's engine source as the style was made.
void RestoreStyleSources();
} // namespace styles

} // namespace velmora
