// The inside of the style services: the looks and their palettes, what an
// element is (its visual and state), its colours, sizes and margins, and the
// two renderers (classic frames, flat boxes). Internal to the graphics layer.
#pragma once

#include "platform/graphics/styles.h"

#include <memory>

namespace velmora {
class TSeStyleSource;
}

namespace velmora::styles {

// The colours of a flat look, all plain RGB values.
struct TPalette {
    COLORREF Window, WindowText, Face, FaceText, Frame;
    COLORREF Button, ButtonHot, ButtonPressed, ButtonDisabled;
    COLORREF ButtonBorder, ButtonBorderHot, ButtonBorderPressed, ButtonBorderDisabled;
    COLORREF ButtonText, ButtonTextDisabled;
    COLORREF Accent, AccentHot, AccentPressed, AccentText, AccentLight;
    COLORREF EditBg, EditBgDisabled, EditBorder, EditBorderHot, EditText, EditTextDisabled;
    COLORREF Glyph, GlyphHot, GlyphDisabled;
    COLORREF Header, HeaderHot, HeaderPressed, HeaderBorder, HeaderText;
    COLORREF Cell, CellText, GridLine, Selection, SelectionText, SelectionInactive, ItemHot;
    COLORREF ToolTipBg, ToolTipBorder, ToolTipText;
    COLORREF MenuBg, MenuBar, MenuHot, MenuText, MenuTextDisabled, MenuSeparator, MenuBorder, MenuGutter;
    COLORREF Track, TrackPressed, Thumb, ThumbHot, ThumbPressed;
    COLORREF TabNormal, TabHot, TabSelected, TabBorder;
    COLORREF Caption, CaptionInactive, CaptionText, CaptionTextInactive, CaptionButtonHot, CaptionButtonPressed,
        CloseHot, CloseText;
    COLORREF Highlight, HighlightText, GrayText, InfoBk, InfoText, Desktop;
};

enum TLookKind { lkClassic, lkFlat };

struct TLook {
    TLookKind Kind;
    const TPalette* Palette; // null for the classic look
    // Whether the look maps the system colours to its own (custom styles).
    bool OwnSystemColors;
    // Whether grid elements have colours of their own (custom styles only:
    // under the system looks a grid keeps the colours it was given).
    bool GridColors;
};

const TLook& ClassicLook();
const TLook& ThemedLook();
const TLook& SlateLook();

// What an element is.
enum TVisual {
    vNone,
    vPushButton, vCheckBox, vRadioButton, vGroupBox, vUserButton,
    vComboButton, vComboBackground, vComboBorder, vComboReadOnly,
    vEditText, vEditCaret, vEditBackground, vEditBorder,
    vCell, vFixedCell, vGridSortArrow, vGridIndicator,
    vHeaderItem, vHeaderSortArrow,
    vMenuBarBackground, vMenuBarItem, vPopupBackground, vPopupBorders, vPopupCheck, vPopupCheckBackground,
    vPopupGutter, vPopupItem, vPopupSeparator, vPopupSubMenu,
    vProgressBar, vProgressChunk,
    vScrollArrow, vScrollThumb, vScrollTrack, vSizeBox,
    vSpinButton,
    vTabItem, vTabPane, vTabBody,
    vToolButton, vToolDropDownButton, vToolSplitButton, vToolSplitDropDown, vToolSeparator,
    vToolTip, vToolTipClose, vHint,
    vTreeItem, vTreeGlyph, vTreeBranch,
    vCaption, vFrame, vCaptionButton,
};

enum TVisualState {
    vsNormal, vsHot, vsPressed, vsDisabled, vsFocused, vsSelected, vsDefaulted, vsReadOnly, vsChecked,
    vsCheckedHot, vsInactive, vsDisabledHot, vsSelectedNotFocus,
};

// Variants: check boxes 0 unchecked, 1 checked, 2 mixed; radio buttons 0/1;
// arrows, spin buttons and sort arrows the direction (TArrowDirection);
// thumbs, tracks and progress parts 1 when vertical, tool bar separators 1
// when the line runs across; tree glyphs 1 when opened; grid indicators the
// GIS_ kind; cells and fixed cells 0 plain, 1 classic, 2 gradient; caption
// buttons and frames the WP_ part; popup checks 1 for a bullet; popup check
// backgrounds 1 for the bitmap kind; combo borders 1 when transparent inside;
// tool tips and hints 1 for balloons; size boxes 1 when left-aligned; captions 1 when
// small.
struct TElementInfo {
    TVisual Visual = vNone;
    TVisualState State = vsNormal;
    Integer Variant = 0;
};

TElementInfo Classify(const TThemedElementDetails& d);
// The member name of the details ("tbPushButtonNormal"), or a description
// by numbers for details outside the tables.
String ElementName(const TThemedElementDetails& d);

// The colours an element is drawn with; clNone where it has none.
struct TElementPaint {
    TColor Fill = clNone;
    TColor Fill2 = clNone; // the far end of a gradient
    TColor Border = clNone;
    TColor Text = clNone;
    TColor Glyph = clNone;
};
TElementPaint ElementPaint(const TLook& look, const TElementInfo& e);
TColor StyleColor(const TLook& look, TStyleColor c);
TColor StyleFontColor(const TLook& look, TStyleFont f);
TColor SystemColor(const TLook& look, TColor c);

// Sizes and margins at 96 pixels per inch.
TSize ElementSize96(const TLook& look, const TElementInfo& e);
TElementMargins ElementMargins96(const TElementInfo& e, TElementMargin kind);

void DrawClassicElement(HDC dc, const TElementInfo& e, const TRect& r);
// Glyphs shared by both renderers.
TRect CentredBox(const TRect& r, Integer w, Integer h);
void DrawIndicatorGlyph(HDC dc, const TRect& r, Integer kind, COLORREF color);
void FillGradient(HDC dc, const TRect& r, COLORREF from, COLORREF to, bool vertical);
void DrawFlatElement(HDC dc, const TLook& look, const TElementInfo& e, const TRect& r);

// The engine source of a custom style with this palette: its frame,
// caption and title-bar button objects and their atlas (stylesource.h).
std::unique_ptr<TSeStyleSource> MakeStyleSource(const TPalette& Palette);
// The object of a title-bar button part (WP_...), or null.
const Char* CaptionButtonObjectName(Integer Part);

} // namespace velmora::styles
