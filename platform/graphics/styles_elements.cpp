// Element details: the part and state of every member of the element
// enumerations, their names, and what each element is for the renderers.
#include "platform/graphics/styles_internal.h"

#include "platform/graphics/pixelsketch.h"

#include <array>
#include <string>

namespace velmora {

using namespace styles;

namespace {

// Translates between three descriptions of a themed element: the enumeration member, the system's
// part and state numbers, and the visual, state and variant that renderers draw from. One table
// per enumeration, built and checked at compile time, is indexed by the member's value.
// GetElementDetails reads a table forwards to get part and state, ElementName searches it
// backwards for the member's name, and Classify switches on the element, then the part, to reach a
// TElementInfo. The tables are constant and the functions keep no state, so calls can come in any
// order.
struct TDetailEntry {
    Integer Part = 0;
    Integer State = 0;
    // Null marks a slot that no line of the table has filled; Complete looks for exactly that.
    const Char* Name = nullptr;
};

// A member that was given no line leaves its value-initialised entry with a null Name, so the
// static_assert after the table stops the build instead of letting the member silently map to part
// 0, state 0.
template <std::size_t N>
constexpr bool Complete(const std::array<TDetailEntry, N>& t) {
    for (const TDetailEntry& e : t)
        if (!e.Name) return false;
    return true;
}

// Writes to the slot numbered by the enumerator, so the order of the lines does not matter, but a
// second line for the same member would overwrite the first. The enumerator's spelling becomes the
// Name that ElementName returns. It expects a local array called t.
#define D(name, part, state) t[name] = TDetailEntry{part, state, VELMORA_WIDEN_(#name)}

// The array size is written by hand. An index beyond it is not allowed in constant evaluation, so
// a size that is too small fails to compile.
constexpr auto MakeThemedButtonTable() {
    std::array<TDetailEntry, 30> t{};
    // The DontCare and Root members have no part of their own. Their 0, 0 pair is also what
    // Details returns for a value outside the table.
    D(tbButtonDontCare, 0, 0);
    D(tbButtonRoot, 0, 0);
    D(tbPushButtonNormal, BP_PUSHBUTTON, PBS_NORMAL);
    D(tbPushButtonHot, BP_PUSHBUTTON, PBS_HOT);
    D(tbPushButtonPressed, BP_PUSHBUTTON, PBS_PRESSED);
    D(tbPushButtonDisabled, BP_PUSHBUTTON, PBS_DISABLED);
    D(tbPushButtonDefaulted, BP_PUSHBUTTON, PBS_DEFAULTED);
    D(tbRadioButtonUncheckedNormal, BP_RADIOBUTTON, RBS_UNCHECKEDNORMAL);
    D(tbRadioButtonUncheckedHot, BP_RADIOBUTTON, RBS_UNCHECKEDHOT);
    D(tbRadioButtonUncheckedPressed, BP_RADIOBUTTON, RBS_UNCHECKEDPRESSED);
    D(tbRadioButtonUncheckedDisabled, BP_RADIOBUTTON, RBS_UNCHECKEDDISABLED);
    D(tbRadioButtonCheckedNormal, BP_RADIOBUTTON, RBS_CHECKEDNORMAL);
    D(tbRadioButtonCheckedHot, BP_RADIOBUTTON, RBS_CHECKEDHOT);
    D(tbRadioButtonCheckedPressed, BP_RADIOBUTTON, RBS_CHECKEDPRESSED);
    D(tbRadioButtonCheckedDisabled, BP_RADIOBUTTON, RBS_CHECKEDDISABLED);
    D(tbCheckBoxUncheckedNormal, BP_CHECKBOX, CBS_UNCHECKEDNORMAL);
    D(tbCheckBoxUncheckedHot, BP_CHECKBOX, CBS_UNCHECKEDHOT);
    D(tbCheckBoxUncheckedPressed, BP_CHECKBOX, CBS_UNCHECKEDPRESSED);
    D(tbCheckBoxUncheckedDisabled, BP_CHECKBOX, CBS_UNCHECKEDDISABLED);
    D(tbCheckBoxCheckedNormal, BP_CHECKBOX, CBS_CHECKEDNORMAL);
    D(tbCheckBoxCheckedHot, BP_CHECKBOX, CBS_CHECKEDHOT);
    D(tbCheckBoxCheckedPressed, BP_CHECKBOX, CBS_CHECKEDPRESSED);
    D(tbCheckBoxCheckedDisabled, BP_CHECKBOX, CBS_CHECKEDDISABLED);
    D(tbCheckBoxMixedNormal, BP_CHECKBOX, CBS_MIXEDNORMAL);
    D(tbCheckBoxMixedHot, BP_CHECKBOX, CBS_MIXEDHOT);
    D(tbCheckBoxMixedPressed, BP_CHECKBOX, CBS_MIXEDPRESSED);
    D(tbCheckBoxMixedDisabled, BP_CHECKBOX, CBS_MIXEDDISABLED);
    D(tbGroupBoxNormal, BP_GROUPBOX, GBS_NORMAL);
    D(tbGroupBoxDisabled, BP_GROUPBOX, GBS_DISABLED);
    // A part with a single look is given state 1; ClassifyButton accepts any state for it.
    D(tbUserButton, BP_USERBUTTON, 1);
    return t;
}
constexpr auto ThemedButtonTable = MakeThemedButtonTable();
// The two checks together mean that each slot up to tbUserButton is filled and there are no spare
// ones. A member added after tbUserButton needs a line, a larger size and its own name here; until
// then the check still passes, because it measures only up to the member it names.
static_assert(Complete(ThemedButtonTable) && ThemedButtonTable.size() == std::size_t(tbUserButton) + 1);

// The combo box states do not follow one order: the transparent background and the border both
// have four states but place disabled and focused differently. ClassifyComboBox therefore keeps a
// separate list for each.
constexpr auto MakeThemedComboBoxTable() {
    std::array<TDetailEntry, 27> t{};
    D(tcComboBoxDontCare, 0, 0);
    D(tcComboBoxRoot, 0, 0);
    D(tcDropDownButtonNormal, CP_DROPDOWNBUTTON, CBXS_NORMAL);
    D(tcDropDownButtonHot, CP_DROPDOWNBUTTON, CBXS_HOT);
    D(tcDropDownButtonPressed, CP_DROPDOWNBUTTON, CBXS_PRESSED);
    D(tcDropDownButtonDisabled, CP_DROPDOWNBUTTON, CBXS_DISABLED);
    D(tcBackground, CP_BACKGROUND, 1);
    D(tcTransparentBackgroundNormal, CP_TRANSPARENTBACKGROUND, CBTBS_NORMAL);
    D(tcTransparentBackgroundHot, CP_TRANSPARENTBACKGROUND, CBTBS_HOT);
    D(tcTransparentBackgroundDisabled, CP_TRANSPARENTBACKGROUND, CBTBS_DISABLED);
    D(tcTransparentBackgroundFocused, CP_TRANSPARENTBACKGROUND, CBTBS_FOCUSED);
    D(tcBorderNormal, CP_BORDER, CBB_NORMAL);
    D(tcBorderHot, CP_BORDER, CBB_HOT);
    D(tcBorderFocused, CP_BORDER, CBB_FOCUSED);
    D(tcBorderDisabled, CP_BORDER, CBB_DISABLED);
    D(tcReadOnlyNormal, CP_READONLY, CBRO_NORMAL);
    D(tcReadOnlyHot, CP_READONLY, CBRO_HOT);
    D(tcReadOnlyPressed, CP_READONLY, CBRO_PRESSED);
    D(tcReadOnlyDisabled, CP_READONLY, CBRO_DISABLED);
    // The plain, right and left drop-down buttons are separate parts that share the CBXS_ states,
    // and ClassifyComboBox draws all three as one visual.
    D(tcDropDownButtonRightNormal, CP_DROPDOWNBUTTONRIGHT, CBXS_NORMAL);
    D(tcDropDownButtonRightHot, CP_DROPDOWNBUTTONRIGHT, CBXS_HOT);
    D(tcDropDownButtonRightPressed, CP_DROPDOWNBUTTONRIGHT, CBXS_PRESSED);
    D(tcDropDownButtonRightDisabled, CP_DROPDOWNBUTTONRIGHT, CBXS_DISABLED);
    D(tcDropDownButtonLeftNormal, CP_DROPDOWNBUTTONLEFT, CBXS_NORMAL);
    D(tcDropDownButtonLeftHot, CP_DROPDOWNBUTTONLEFT, CBXS_HOT);
    D(tcDropDownButtonLeftPressed, CP_DROPDOWNBUTTONLEFT, CBXS_PRESSED);
    D(tcDropDownButtonLeftDisabled, CP_DROPDOWNBUTTONLEFT, CBXS_DISABLED);
    return t;
}
constexpr auto ThemedComboBoxTable = MakeThemedComboBoxTable();
// The left button's disabled state is the last member, so its value plus one must equal the 27
// slots.
static_assert(Complete(ThemedComboBoxTable) && ThemedComboBoxTable.size() == std::size_t(tcDropDownButtonLeftDisabled) + 1);

// Text and background are separate parts with separate state lists. The text has a selected state
// that the background lacks, so equal state numbers do not mean the same thing in both.
constexpr auto MakeThemedEditTable() {
    std::array<TDetailEntry, 20> t{};
    D(teEditDontCare, 0, 0);
    D(teEditRoot, 0, 0);
    D(teEditTextNormal, EP_EDITTEXT, ETS_NORMAL);
    D(teEditTextHot, EP_EDITTEXT, ETS_HOT);
    D(teEditTextSelected, EP_EDITTEXT, ETS_SELECTED);
    D(teEditTextDisabled, EP_EDITTEXT, ETS_DISABLED);
    D(teEditTextFocused, EP_EDITTEXT, ETS_FOCUSED);
    D(teEditTextReadOnly, EP_EDITTEXT, ETS_READONLY);
    D(teEditTextAssist, EP_EDITTEXT, ETS_ASSIST);
    D(teEditCaret, EP_CARET, 1);
    D(teBackgroundNormal, EP_BACKGROUND, EBS_NORMAL);
    D(teBackgroundHot, EP_BACKGROUND, EBS_HOT);
    D(teBackgroundDisabled, EP_BACKGROUND, EBS_DISABLED);
    D(teBackgroundFocused, EP_BACKGROUND, EBS_FOCUSED);
    D(teBackgroundReadOnly, EP_BACKGROUND, EBS_READONLY);
    D(teBackgroundAssist, EP_BACKGROUND, EBS_ASSIST);
    D(teEditBorderNoScrollNormal, EP_EDITBORDER_NOSCROLL, EPSN_NORMAL);
    D(teEditBorderNoScrollHot, EP_EDITBORDER_NOSCROLL, EPSN_HOT);
    D(teEditBorderNoScrollFocused, EP_EDITBORDER_NOSCROLL, EPSN_FOCUSED);
    D(teEditBorderNoScrollDisabled, EP_EDITBORDER_NOSCROLL, EPSN_DISABLED);
    return t;
}
constexpr auto ThemedEditTable = MakeThemedEditTable();
static_assert(Complete(ThemedEditTable) && ThemedEditTable.size() == std::size_t(teEditBorderNoScrollDisabled) + 1);

// Unlike the other tables this one has no DontCare and Root pair; its first line is already a real
// cell.
constexpr auto MakeThemedGridTable() {
    std::array<TDetailEntry, 31> t{};
    D(tgCellNormal, GP_CELL, GCS_NORMAL);
    D(tgCellSelected, GP_CELL, GCS_SELECTED);
    D(tgCellRowSelectedLeft, GP_CELL, GCS_ROWSELECTEDLEFT);
    D(tgCellRowSelectedCenter, GP_CELL, GCS_ROWSELECTEDCENTER);
    D(tgCellRowSelectedRight, GP_CELL, GCS_ROWSELECTEDRIGHT);
    D(tgSortArrowAscending, GP_SORTARROW, GSAS_ASCENDING);
    D(tgSortArrowDescending, GP_SORTARROW, GSAS_DESCENDING);
    // The plain, classic and gradient cells repeat the same GCS_ states under different parts.
    // ClassifyGrid turns the part into a style number and reads the state the same way for all
    // three.
    D(tgClassicCellNormal, GP_CLASSICCELL, GCS_NORMAL);
    D(tgClassicCellSelected, GP_CLASSICCELL, GCS_SELECTED);
    D(tgClassicCellRowSelectedLeft, GP_CLASSICCELL, GCS_ROWSELECTEDLEFT);
    D(tgClassicCellRowSelectedCenter, GP_CLASSICCELL, GCS_ROWSELECTEDCENTER);
    D(tgClassicCellRowSelectedRight, GP_CLASSICCELL, GCS_ROWSELECTEDRIGHT);
    D(tgClassicFixedCellNormal, GP_CLASSICFIXEDCELL, GFCS_NORMAL);
    D(tgClassicFixedCellHot, GP_CLASSICFIXEDCELL, GFCS_HOT);
    D(tgClassicFixedCellPressed, GP_CLASSICFIXEDCELL, GFCS_PRESSED);
    D(tgFixedCellNormal, GP_FIXEDCELL, GFCS_NORMAL);
    D(tgFixedCellHot, GP_FIXEDCELL, GFCS_HOT);
    D(tgFixedCellPressed, GP_FIXEDCELL, GFCS_PRESSED);
    D(tgGradientCellNormal, GP_GRADIENTCELL, GCS_NORMAL);
    D(tgGradientCellSelected, GP_GRADIENTCELL, GCS_SELECTED);
    D(tgGradientCellRowSelectedLeft, GP_GRADIENTCELL, GCS_ROWSELECTEDLEFT);
    D(tgGradientCellRowSelectedCenter, GP_GRADIENTCELL, GCS_ROWSELECTEDCENTER);
    D(tgGradientCellRowSelectedRight, GP_GRADIENTCELL, GCS_ROWSELECTEDRIGHT);
    D(tgGradientFixedCellNormal, GP_GRADIENTFIXEDCELL, GFCS_NORMAL);
    D(tgGradientFixedCellHot, GP_GRADIENTFIXEDCELL, GFCS_HOT);
    D(tgGradientFixedCellPressed, GP_GRADIENTFIXEDCELL, GFCS_PRESSED);
    // Indicator states are kept as numbers through ClassifyGrid and reach the glyph drawing as the
    // variant.
    D(tgIndicatorArrow, GP_INDICATOR, GIS_ARROW);
    D(tgIndicatorEdit, GP_INDICATOR, GIS_EDIT);
    D(tgIndicatorInsert, GP_INDICATOR, GIS_INSERT);
    D(tgIndicatorMultiDot, GP_INDICATOR, GIS_MULTIDOT);
    D(tgIndicatorMultiArrow, GP_INDICATOR, GIS_MULTIARROW);
    return t;
}
constexpr auto ThemedGridTable = MakeThemedGridTable();
static_assert(Complete(ThemedGridTable) && ThemedGridTable.size() == std::size_t(tgIndicatorMultiArrow) + 1);

// The left, middle and right header items differ only by part and share the HIS_ states, so a
// lookup by state alone would be ambiguous; ElementName compares both.
constexpr auto MakeThemedHeaderTable() {
    std::array<TDetailEntry, 13> t{};
    D(thHeaderDontCare, 0, 0);
    D(thHeaderRoot, 0, 0);
    D(thHeaderItemNormal, HP_HEADERITEM, HIS_NORMAL);
    D(thHeaderItemHot, HP_HEADERITEM, HIS_HOT);
    D(thHeaderItemPressed, HP_HEADERITEM, HIS_PRESSED);
    D(thHeaderItemLeftNormal, HP_HEADERITEMLEFT, HIS_NORMAL);
    D(thHeaderItemLeftHot, HP_HEADERITEMLEFT, HIS_HOT);
    D(thHeaderItemLeftPressed, HP_HEADERITEMLEFT, HIS_PRESSED);
    D(thHeaderItemRightNormal, HP_HEADERITEMRIGHT, HIS_NORMAL);
    D(thHeaderItemRightHot, HP_HEADERITEMRIGHT, HIS_HOT);
    D(thHeaderItemRightPressed, HP_HEADERITEMRIGHT, HIS_PRESSED);
    D(thHeaderSortArrowSortedUp, HP_HEADERSORTARROW, HSAS_SORTEDUP);
    D(thHeaderSortArrowSortedDown, HP_HEADERSORTARROW, HSAS_SORTEDDOWN);
    return t;
}
constexpr auto ThemedHeaderTable = MakeThemedHeaderTable();
static_assert(Complete(ThemedHeaderTable) && ThemedHeaderTable.size() == std::size_t(thHeaderSortArrowSortedDown) + 1);

// Header and hint members share the th prefix, so the full enumerator names must stay distinct.
constexpr auto MakeThemedHintTable() {
    std::array<TDetailEntry, 4> t{};
    D(thHintDontCare, 0, 0);
    D(thHintRoot, 0, 0);
    D(thHintNormal, HNTP_HINT, HNTS_NORMAL);
    D(thHintBalloon, HNTP_HINT, HNTS_BALLOON);
    return t;
}
constexpr auto ThemedHintTable = MakeThemedHintTable();
static_assert(Complete(ThemedHintTable) && ThemedHintTable.size() == std::size_t(thHintBalloon) + 1);

// Menu parts mix those with states and those without.
constexpr auto MakeThemedMenuTable() {
    std::array<TDetailEntry, 27> t{};
    D(tmMenuDontCare, 0, 0);
    D(tmMenuRoot, 0, 0);
    D(tmMenuBarBackgroundActive, MENU_BARBACKGROUND, MB_ACTIVE);
    D(tmMenuBarBackgroundInactive, MENU_BARBACKGROUND, MB_INACTIVE);
    D(tmMenuBarItemNormal, MENU_BARITEM, MBI_NORMAL);
    D(tmMenuBarItemHot, MENU_BARITEM, MBI_HOT);
    D(tmMenuBarItemPushed, MENU_BARITEM, MBI_PUSHED);
    D(tmMenuBarItemDisabled, MENU_BARITEM, MBI_DISABLED);
    D(tmMenuBarItemDisabledHot, MENU_BARITEM, MBI_DISABLEDHOT);
    D(tmMenuBarItemDisabledPushed, MENU_BARITEM, MBI_DISABLEDPUSHED);
    // State 0 here means that the part has no states. ElementName still finds the entry because it
    // rejects part 0, not state 0.
    D(tmPopupBackground, MENU_POPUPBACKGROUND, 0);
    D(tmPopupBorders, MENU_POPUPBORDERS, 0);
    D(tmPopupCheckMarkNormal, MENU_POPUPCHECK, MC_CHECKMARKNORMAL);
    D(tmPopupCheckMarkDisabled, MENU_POPUPCHECK, MC_CHECKMARKDISABLED);
    D(tmPopupBulletNormal, MENU_POPUPCHECK, MC_BULLETNORMAL);
    D(tmPopupBulletDisabled, MENU_POPUPCHECK, MC_BULLETDISABLED);
    // The disabled state is listed before the normal one, following the order of the system's MCB_
    // constants, unlike the other menu parts.
    D(tmPopupCheckBackgroundDisabled, MENU_POPUPCHECKBACKGROUND, MCB_DISABLED);
    D(tmPopupCheckBackgroundNormal, MENU_POPUPCHECKBACKGROUND, MCB_NORMAL);
    D(tmPopupCheckBackgroundBitmap, MENU_POPUPCHECKBACKGROUND, MCB_BITMAP);
    D(tmPopupGutter, MENU_POPUPGUTTER, 0);
    D(tmPopupItemNormal, MENU_POPUPITEM, MPI_NORMAL);
    D(tmPopupItemHot, MENU_POPUPITEM, MPI_HOT);
    D(tmPopupItemDisabled, MENU_POPUPITEM, MPI_DISABLED);
    D(tmPopupItemDisabledHot, MENU_POPUPITEM, MPI_DISABLEDHOT);
    D(tmPopupSeparator, MENU_POPUPSEPARATOR, 0);
    D(tmPopupSubMenuNormal, MENU_POPUPSUBMENU, MSM_NORMAL);
    D(tmPopupSubMenuDisabled, MENU_POPUPSUBMENU, MSM_DISABLED);
    return t;
}
constexpr auto ThemedMenuTable = MakeThemedMenuTable();
static_assert(Complete(ThemedMenuTable) && ThemedMenuTable.size() == std::size_t(tmPopupSubMenuDisabled) + 1);

// Each bar and chunk has one look, so the state is a fixed 1 and Classify does not pass it on to
// ClassifyProgress.
constexpr auto MakeThemedProgressTable() {
    std::array<TDetailEntry, 6> t{};
    D(tpProgressDontCare, 0, 0);
    D(tpProgressRoot, 0, 0);
    D(tpBar, PP_BAR, 1);
    D(tpBarVert, PP_BARVERT, 1);
    D(tpChunk, PP_CHUNK, 1);
    D(tpChunkVert, PP_CHUNKVERT, 1);
    return t;
}
constexpr auto ThemedProgressTable = MakeThemedProgressTable();
static_assert(Complete(ThemedProgressTable) && ThemedProgressTable.size() == std::size_t(tpChunkVert) + 1);

// The arrow button packs direction and state into one number, in blocks of four, while thumbs and
// tracks use a part for each orientation and four plain states.
constexpr auto MakeThemedScrollBarTable() {
    std::array<TDetailEntry, 44> t{};
    D(tsScrollBarDontCare, 0, 0);
    D(tsScrollBarRoot, 0, 0);
    D(tsArrowBtnUpNormal, SBP_ARROWBTN, ABS_UPNORMAL);
    D(tsArrowBtnUpHot, SBP_ARROWBTN, ABS_UPHOT);
    D(tsArrowBtnUpPressed, SBP_ARROWBTN, ABS_UPPRESSED);
    D(tsArrowBtnUpDisabled, SBP_ARROWBTN, ABS_UPDISABLED);
    D(tsArrowBtnDownNormal, SBP_ARROWBTN, ABS_DOWNNORMAL);
    D(tsArrowBtnDownHot, SBP_ARROWBTN, ABS_DOWNHOT);
    D(tsArrowBtnDownPressed, SBP_ARROWBTN, ABS_DOWNPRESSED);
    D(tsArrowBtnDownDisabled, SBP_ARROWBTN, ABS_DOWNDISABLED);
    D(tsArrowBtnLeftNormal, SBP_ARROWBTN, ABS_LEFTNORMAL);
    D(tsArrowBtnLeftHot, SBP_ARROWBTN, ABS_LEFTHOT);
    D(tsArrowBtnLeftPressed, SBP_ARROWBTN, ABS_LEFTPRESSED);
    D(tsArrowBtnLeftDisabled, SBP_ARROWBTN, ABS_LEFTDISABLED);
    D(tsArrowBtnRightNormal, SBP_ARROWBTN, ABS_RIGHTNORMAL);
    D(tsArrowBtnRightHot, SBP_ARROWBTN, ABS_RIGHTHOT);
    D(tsArrowBtnRightPressed, SBP_ARROWBTN, ABS_RIGHTPRESSED);
    D(tsArrowBtnRightDisabled, SBP_ARROWBTN, ABS_RIGHTDISABLED);
    D(tsThumbBtnHorzNormal, SBP_THUMBBTNHORZ, SCRBS_NORMAL);
    D(tsThumbBtnHorzHot, SBP_THUMBBTNHORZ, SCRBS_HOT);
    D(tsThumbBtnHorzPressed, SBP_THUMBBTNHORZ, SCRBS_PRESSED);
    D(tsThumbBtnHorzDisabled, SBP_THUMBBTNHORZ, SCRBS_DISABLED);
    D(tsThumbBtnVertNormal, SBP_THUMBBTNVERT, SCRBS_NORMAL);
    D(tsThumbBtnVertHot, SBP_THUMBBTNVERT, SCRBS_HOT);
    D(tsThumbBtnVertPressed, SBP_THUMBBTNVERT, SCRBS_PRESSED);
    D(tsThumbBtnVertDisabled, SBP_THUMBBTNVERT, SCRBS_DISABLED);
    // Lower and upper tracks are separate parts for the system; ClassifyScrollBar keeps only their
    // orientation.
    D(tsLowerTrackHorzNormal, SBP_LOWERTRACKHORZ, SCRBS_NORMAL);
    D(tsLowerTrackHorzHot, SBP_LOWERTRACKHORZ, SCRBS_HOT);
    D(tsLowerTrackHorzPressed, SBP_LOWERTRACKHORZ, SCRBS_PRESSED);
    D(tsLowerTrackHorzDisabled, SBP_LOWERTRACKHORZ, SCRBS_DISABLED);
    D(tsUpperTrackHorzNormal, SBP_UPPERTRACKHORZ, SCRBS_NORMAL);
    D(tsUpperTrackHorzHot, SBP_UPPERTRACKHORZ, SCRBS_HOT);
    D(tsUpperTrackHorzPressed, SBP_UPPERTRACKHORZ, SCRBS_PRESSED);
    D(tsUpperTrackHorzDisabled, SBP_UPPERTRACKHORZ, SCRBS_DISABLED);
    D(tsLowerTrackVertNormal, SBP_LOWERTRACKVERT, SCRBS_NORMAL);
    D(tsLowerTrackVertHot, SBP_LOWERTRACKVERT, SCRBS_HOT);
    D(tsLowerTrackVertPressed, SBP_LOWERTRACKVERT, SCRBS_PRESSED);
    D(tsLowerTrackVertDisabled, SBP_LOWERTRACKVERT, SCRBS_DISABLED);
    D(tsUpperTrackVertNormal, SBP_UPPERTRACKVERT, SCRBS_NORMAL);
    D(tsUpperTrackVertHot, SBP_UPPERTRACKVERT, SCRBS_HOT);
    D(tsUpperTrackVertPressed, SBP_UPPERTRACKVERT, SCRBS_PRESSED);
    D(tsUpperTrackVertDisabled, SBP_UPPERTRACKVERT, SCRBS_DISABLED);
    D(tsSizeBoxRightAlign, SBP_SIZEBOX, SZB_RIGHTALIGN);
    D(tsSizeBoxLeftAlign, SBP_SIZEBOX, SZB_LEFTALIGN);
    return t;
}
constexpr auto ThemedScrollBarTable = MakeThemedScrollBarTable();
static_assert(Complete(ThemedScrollBarTable) && ThemedScrollBarTable.size() == std::size_t(tsSizeBoxLeftAlign) + 1);

// Direction is held in the part and not in the state, the reverse of the scroll bar arrows.
constexpr auto MakeThemedSpinTable() {
    std::array<TDetailEntry, 18> t{};
    D(tsSpinDontCare, 0, 0);
    D(tsSpinRoot, 0, 0);
    D(tsUpNormal, SPNP_UP, UPS_NORMAL);
    D(tsUpHot, SPNP_UP, UPS_HOT);
    D(tsUpPressed, SPNP_UP, UPS_PRESSED);
    D(tsUpDisabled, SPNP_UP, UPS_DISABLED);
    // The down and horizontal parts reuse the UPS_ constants, since their own states run from 1 to
    // 4 in the same order.
    D(tsDownNormal, SPNP_DOWN, UPS_NORMAL);
    D(tsDownHot, SPNP_DOWN, UPS_HOT);
    D(tsDownPressed, SPNP_DOWN, UPS_PRESSED);
    D(tsDownDisabled, SPNP_DOWN, UPS_DISABLED);
    D(tsUpHorzNormal, SPNP_UPHORZ, UPS_NORMAL);
    D(tsUpHorzHot, SPNP_UPHORZ, UPS_HOT);
    D(tsUpHorzPressed, SPNP_UPHORZ, UPS_PRESSED);
    D(tsUpHorzDisabled, SPNP_UPHORZ, UPS_DISABLED);
    D(tsDownHorzNormal, SPNP_DOWNHORZ, UPS_NORMAL);
    D(tsDownHorzHot, SPNP_DOWNHORZ, UPS_HOT);
    D(tsDownHorzPressed, SPNP_DOWNHORZ, UPS_PRESSED);
    D(tsDownHorzDisabled, SPNP_DOWNHORZ, UPS_DISABLED);
    return t;
}
constexpr auto ThemedSpinTable = MakeThemedSpinTable();
static_assert(Complete(ThemedSpinTable) && ThemedSpinTable.size() == std::size_t(tsDownHorzDisabled) + 1);

// Ordinary and top tab items are separate parts with the same TIS_ states, and both become
// vTabItem.
constexpr auto MakeThemedTabTable() {
    std::array<TDetailEntry, 14> t{};
    D(ttTabDontCare, 0, 0);
    D(ttTabRoot, 0, 0);
    D(ttTabItemNormal, TABP_TABITEM, TIS_NORMAL);
    D(ttTabItemHot, TABP_TABITEM, TIS_HOT);
    D(ttTabItemSelected, TABP_TABITEM, TIS_SELECTED);
    D(ttTabItemDisabled, TABP_TABITEM, TIS_DISABLED);
    D(ttTabItemFocused, TABP_TABITEM, TIS_FOCUSED);
    D(ttTopTabItemNormal, TABP_TOPTABITEM, TIS_NORMAL);
    D(ttTopTabItemHot, TABP_TOPTABITEM, TIS_HOT);
    D(ttTopTabItemSelected, TABP_TOPTABITEM, TIS_SELECTED);
    D(ttTopTabItemDisabled, TABP_TOPTABITEM, TIS_DISABLED);
    D(ttTopTabItemFocused, TABP_TOPTABITEM, TIS_FOCUSED);
    // Pane and body have no states, so ClassifyTab does not look at the number for them.
    D(ttPane, TABP_PANE, 0);
    D(ttBody, TABP_BODY, 0);
    return t;
}
constexpr auto ThemedTabTable = MakeThemedTabTable();
static_assert(Complete(ThemedTabTable) && ThemedTabTable.size() == std::size_t(ttBody) + 1);

// The four button parts share the TS_ states, which lets ClassifyToolBar use one state list for
// all of them.
constexpr auto MakeThemedToolBarTable() {
    std::array<TDetailEntry, 28> t{};
    D(ttbToolBarDontCare, 0, 0);
    D(ttbToolBarRoot, 0, 0);
    D(ttbButtonNormal, TP_BUTTON, TS_NORMAL);
    D(ttbButtonHot, TP_BUTTON, TS_HOT);
    D(ttbButtonPressed, TP_BUTTON, TS_PRESSED);
    D(ttbButtonDisabled, TP_BUTTON, TS_DISABLED);
    D(ttbButtonChecked, TP_BUTTON, TS_CHECKED);
    // The member says CheckedHot where the system constant says HOTCHECKED; they are the same
    // state.
    D(ttbButtonCheckedHot, TP_BUTTON, TS_HOTCHECKED);
    D(ttbDropDownButtonNormal, TP_DROPDOWNBUTTON, TS_NORMAL);
    D(ttbDropDownButtonHot, TP_DROPDOWNBUTTON, TS_HOT);
    D(ttbDropDownButtonPressed, TP_DROPDOWNBUTTON, TS_PRESSED);
    D(ttbDropDownButtonDisabled, TP_DROPDOWNBUTTON, TS_DISABLED);
    D(ttbDropDownButtonChecked, TP_DROPDOWNBUTTON, TS_CHECKED);
    D(ttbDropDownButtonCheckedHot, TP_DROPDOWNBUTTON, TS_HOTCHECKED);
    D(ttbSplitButtonNormal, TP_SPLITBUTTON, TS_NORMAL);
    D(ttbSplitButtonHot, TP_SPLITBUTTON, TS_HOT);
    D(ttbSplitButtonPressed, TP_SPLITBUTTON, TS_PRESSED);
    D(ttbSplitButtonDisabled, TP_SPLITBUTTON, TS_DISABLED);
    D(ttbSplitButtonChecked, TP_SPLITBUTTON, TS_CHECKED);
    D(ttbSplitButtonCheckedHot, TP_SPLITBUTTON, TS_HOTCHECKED);
    D(ttbSplitButtonDropDownNormal, TP_SPLITBUTTONDROPDOWN, TS_NORMAL);
    D(ttbSplitButtonDropDownHot, TP_SPLITBUTTONDROPDOWN, TS_HOT);
    D(ttbSplitButtonDropDownPressed, TP_SPLITBUTTONDROPDOWN, TS_PRESSED);
    D(ttbSplitButtonDropDownDisabled, TP_SPLITBUTTONDROPDOWN, TS_DISABLED);
    D(ttbSplitButtonDropDownChecked, TP_SPLITBUTTONDROPDOWN, TS_CHECKED);
    D(ttbSplitButtonDropDownCheckedHot, TP_SPLITBUTTONDROPDOWN, TS_HOTCHECKED);
    // Separators are listed in the normal state only, and ClassifyToolBar returns them before it
    // checks any state.
    D(ttbSeparatorNormal, TP_SEPARATOR, TS_NORMAL);
    D(ttbSeparatorVertNormal, TP_SEPARATORVERT, TS_NORMAL);
    return t;
}
constexpr auto ThemedToolBarTable = MakeThemedToolBarTable();
static_assert(Complete(ThemedToolBarTable) && ThemedToolBarTable.size() == std::size_t(ttbSeparatorVertNormal) + 1);

constexpr auto MakeThemedToolTipTable() {
    std::array<TDetailEntry, 13> t{};
    D(tttToolTipDontCare, 0, 0);
    D(tttToolTipRoot, 0, 0);
    D(tttStandardNormal, TTP_STANDARD, TTSS_NORMAL);
    D(tttStandardLink, TTP_STANDARD, TTSS_LINK);
    D(tttStandardTitleNormal, TTP_STANDARDTITLE, TTSS_NORMAL);
    D(tttStandardTitleLink, TTP_STANDARDTITLE, TTSS_LINK);
    // The spelling with one l belongs to the enumeration. ElementName returns it as written, so
    // correcting it would change that text.
    D(tttBaloonNormal, TTP_BALLOON, TTSS_NORMAL);
    D(tttBaloonLink, TTP_BALLOON, TTSS_LINK);
    D(tttBaloonTitleNormal, TTP_BALLOONTITLE, TTSS_NORMAL);
    D(tttBaloonTitleLink, TTP_BALLOONTITLE, TTSS_LINK);
    D(tttCloseNormal, TTP_CLOSE, TTCS_NORMAL);
    D(tttCloseHot, TTP_CLOSE, TTCS_HOT);
    D(tttClosePressed, TTP_CLOSE, TTCS_PRESSED);
    return t;
}
constexpr auto ThemedToolTipTable = MakeThemedToolTipTable();
static_assert(Complete(ThemedToolTipTable) && ThemedToolTipTable.size() == std::size_t(tttClosePressed) + 1);

// Tree view and tab members share the tt prefix; they are told apart by their enumeration types,
// which choose the overload and so the table.
constexpr auto MakeThemedTreeviewTable() {
    std::array<TDetailEntry, 12> t{};
    D(ttTreeviewDontCare, 0, 0);
    D(ttTreeviewRoot, 0, 0);
    D(ttItemNormal, TVP_TREEITEM, TREIS_NORMAL);
    D(ttItemHot, TVP_TREEITEM, TREIS_HOT);
    D(ttItemSelected, TVP_TREEITEM, TREIS_SELECTED);
    D(ttItemDisabled, TVP_TREEITEM, TREIS_DISABLED);
    D(ttItemSelectedNotFocus, TVP_TREEITEM, TREIS_SELECTEDNOTFOCUS);
    D(ttGlyphClosed, TVP_GLYPH, GLPS_CLOSED);
    D(ttGlyphOpened, TVP_GLYPH, GLPS_OPENED);
    D(ttBranch, TVP_BRANCH, 1);
    // Hovering over a glyph is a part of its own here, not a state. ClassifyTreeview turns it back
    // into vsHot.
    D(ttHotGlyphClosed, TVP_HOTGLYPH, GLPS_CLOSED);
    D(ttHotGlyphOpened, TVP_HOTGLYPH, GLPS_OPENED);
    return t;
}
constexpr auto ThemedTreeviewTable = MakeThemedTreeviewTable();
static_assert(Complete(ThemedTreeviewTable) && ThemedTreeviewTable.size() == std::size_t(ttHotGlyphOpened) + 1);

// The caption buttons differ by part and share the CBS_ states normal, hot, pushed and disabled.
// Captions and frames have shorter lists of their own, with active first.
constexpr auto MakeThemedWindowTable() {
    std::array<TDetailEntry, 42> t{};
    D(twWindowDontCare, 0, 0);
    D(twWindowRoot, 0, 0);
    D(twCaptionActive, WP_CAPTION, CS_ACTIVE);
    D(twCaptionInactive, WP_CAPTION, CS_INACTIVE);
    D(twCaptionDisabled, WP_CAPTION, CS_DISABLED);
    D(twSmallCaptionActive, WP_SMALLCAPTION, CS_ACTIVE);
    D(twSmallCaptionInactive, WP_SMALLCAPTION, CS_INACTIVE);
    D(twSmallCaptionDisabled, WP_SMALLCAPTION, CS_DISABLED);
    D(twFrameLeftActive, WP_FRAMELEFT, FS_ACTIVE);
    D(twFrameLeftInactive, WP_FRAMELEFT, FS_INACTIVE);
    D(twFrameRightActive, WP_FRAMERIGHT, FS_ACTIVE);
    D(twFrameRightInactive, WP_FRAMERIGHT, FS_INACTIVE);
    D(twFrameBottomActive, WP_FRAMEBOTTOM, FS_ACTIVE);
    D(twFrameBottomInactive, WP_FRAMEBOTTOM, FS_INACTIVE);
    D(twSysButtonNormal, WP_SYSBUTTON, CBS_NORMAL);
    D(twSysButtonHot, WP_SYSBUTTON, CBS_HOT);
    D(twSysButtonPushed, WP_SYSBUTTON, CBS_PUSHED);
    D(twSysButtonDisabled, WP_SYSBUTTON, CBS_DISABLED);
    D(twMinButtonNormal, WP_MINBUTTON, CBS_NORMAL);
    D(twMinButtonHot, WP_MINBUTTON, CBS_HOT);
    D(twMinButtonPushed, WP_MINBUTTON, CBS_PUSHED);
    D(twMinButtonDisabled, WP_MINBUTTON, CBS_DISABLED);
    D(twMaxButtonNormal, WP_MAXBUTTON, CBS_NORMAL);
    D(twMaxButtonHot, WP_MAXBUTTON, CBS_HOT);
    D(twMaxButtonPushed, WP_MAXBUTTON, CBS_PUSHED);
    D(twMaxButtonDisabled, WP_MAXBUTTON, CBS_DISABLED);
    D(twCloseButtonNormal, WP_CLOSEBUTTON, CBS_NORMAL);
    D(twCloseButtonHot, WP_CLOSEBUTTON, CBS_HOT);
    D(twCloseButtonPushed, WP_CLOSEBUTTON, CBS_PUSHED);
    D(twCloseButtonDisabled, WP_CLOSEBUTTON, CBS_DISABLED);
    // The small close button remains a separate part in the details; the classic renderer draws it
    // like the large one.
    D(twSmallCloseButtonNormal, WP_SMALLCLOSEBUTTON, CBS_NORMAL);
    D(twSmallCloseButtonHot, WP_SMALLCLOSEBUTTON, CBS_HOT);
    D(twSmallCloseButtonPushed, WP_SMALLCLOSEBUTTON, CBS_PUSHED);
    D(twSmallCloseButtonDisabled, WP_SMALLCLOSEBUTTON, CBS_DISABLED);
    D(twRestoreButtonNormal, WP_RESTOREBUTTON, CBS_NORMAL);
    D(twRestoreButtonHot, WP_RESTOREBUTTON, CBS_HOT);
    D(twRestoreButtonPushed, WP_RESTOREBUTTON, CBS_PUSHED);
    D(twRestoreButtonDisabled, WP_RESTOREBUTTON, CBS_DISABLED);
    D(twHelpButtonNormal, WP_HELPBUTTON, CBS_NORMAL);
    D(twHelpButtonHot, WP_HELPBUTTON, CBS_HOT);
    D(twHelpButtonPushed, WP_HELPBUTTON, CBS_PUSHED);
    D(twHelpButtonDisabled, WP_HELPBUTTON, CBS_DISABLED);
    return t;
}
constexpr auto ThemedWindowTable = MakeThemedWindowTable();
static_assert(Complete(ThemedWindowTable) && ThemedWindowTable.size() == std::size_t(twHelpButtonDisabled) + 1);

#undef D

// Drops the array size from the type so that tables of different lengths can be returned from one
// function. It does not own the entries.
struct TTableRef {
    const TDetailEntry* Entries;
    std::size_t Count;
};

// The result points into the array passed in, so that array has to outlive it. The tables here
// have static storage, but a temporary array would leave the pointer dangling.
template <std::size_t N>
constexpr TTableRef Ref(const std::array<TDetailEntry, N>& t) {
    return {t.data(), N};
}

// An element without a case gets a null pointer with a count of 0, so a loop bounded by Count
// never touches the pointer. A new element needs a case here as well as in Classify and
// ElementClassName.
TTableRef TableOf(TThemedElement e) {
    switch (e) {
    case teButton: return Ref(ThemedButtonTable);
    case teComboBox: return Ref(ThemedComboBoxTable);
    case teEdit: return Ref(ThemedEditTable);
    case teGrid: return Ref(ThemedGridTable);
    case teHeader: return Ref(ThemedHeaderTable);
    case teHint: return Ref(ThemedHintTable);
    case teMenu: return Ref(ThemedMenuTable);
    case teProgress: return Ref(ThemedProgressTable);
    case teScrollBar: return Ref(ThemedScrollBarTable);
    case teSpin: return Ref(ThemedSpinTable);
    case teTab: return Ref(ThemedTabTable);
    case teToolBar: return Ref(ThemedToolBarTable);
    case teToolTip: return Ref(ThemedToolTipTable);
    case teTreeview: return Ref(ThemedTreeviewTable);
    case teWindow: return Ref(ThemedWindowTable);
    }
    return {nullptr, 0};
}

// The element and the table are passed separately and nothing checks that they belong together, so
// the caller has to pair them.
template <class E, std::size_t N>
TThemedElementDetails Details(TThemedElement element, const std::array<TDetailEntry, N>& t, E member) {
    // A negative value cast to the enumeration would become a huge index here, so the one
    // comparison below covers both ends of the range.
    std::size_t i = std::size_t(member);
    if (i >= N) return {element, 0, 0};
    return {element, t[i].Part, t[i].State};
}

// Supplies the prefix for the names ElementName makes up when no table entry matches.
const Char* ElementClassName(TThemedElement e) {
    switch (e) {
    case teButton: return u"teButton";
    case teComboBox: return u"teComboBox";
    case teEdit: return u"teEdit";
    case teGrid: return u"teGrid";
    case teHeader: return u"teHeader";
    case teHint: return u"teHint";
    case teMenu: return u"teMenu";
    case teProgress: return u"teProgress";
    case teScrollBar: return u"teScrollBar";
    case teSpin: return u"teSpin";
    case teTab: return u"teTab";
    case teToolBar: return u"teToolBar";
    case teToolTip: return u"teToolTip";
    case teTreeview: return u"teTreeview";
    case teWindow: return u"teWindow";
    }
    // Reached only for a value that is none of the cases above.
    return u"?";
}

// to_string yields narrow characters. Copying them one by one into a String is correct because a
// number holds only digits and perhaps a minus sign.
String Number(Integer v) {
    std::string s = std::to_string(v);
    return String(s.begin(), s.end());
}

// Indexed with state - 1, because the system's states start at 1. Parts with only three states use
// the first three entries, and parts that pack several groups into one number index it with (state
// - 1) % 4.
constexpr TVisualState Four[4] = {vsNormal, vsHot, vsPressed, vsDisabled};

// A state 1..4 in the usual normal, hot, pressed, disabled order.
bool InFour(Integer s) { return s >= 1 && s <= 4; }

// Most parts need no variant and many have no state, so both default to the plain case.
TElementInfo Info(TVisual v, TVisualState s = vsNormal, Integer variant = 0) { return {v, s, variant}; }

// As in the other Classify functions, a part or state that is not recognised breaks out of the
// switch and ends in a default TElementInfo instead of indexing past a list.
TElementInfo ClassifyButton(Integer p, Integer s) {
    switch (p) {
    case BP_PUSHBUTTON: {
        // Defaulted comes fifth, after the usual four, so this part cannot use Four.
        constexpr TVisualState states[5] = {vsNormal, vsHot, vsPressed, vsDisabled, vsDefaulted};
        if (s >= 1 && s <= 5) return Info(vPushButton, states[s - 1]);
        break;
    }
    case BP_RADIOBUTTON:
        // Eight states are two groups of four, unchecked and then checked. State 6 gives 5 % 4 =
        // 1, hot, and 5 / 4 = 1, checked.
        if (s >= 1 && s <= 8) return Info(vRadioButton, Four[(s - 1) % 4], (s - 1) / 4);
        break;
    case BP_CHECKBOX:
        // Three groups of four: unchecked, checked, mixed. State 11 gives 10 % 4 = 2, pressed, and
        // 10 / 4 = 2, mixed. Numbers above 12 are not recognised.
        if (s >= 1 && s <= 12) return Info(vCheckBox, Four[(s - 1) % 4], (s - 1) / 4);
        break;
    case BP_GROUPBOX:
        // Group boxes have only two states, and the second is disabled where Four would give hot.
        if (s == GBS_NORMAL) return Info(vGroupBox);
        if (s == GBS_DISABLED) return Info(vGroupBox, vsDisabled);
        break;
    case BP_USERBUTTON: return Info(vUserButton);
    default: break;
    }
    return {};
}

// The three drop-down buttons become one visual, so the side they sit on is not passed on to the
// renderer.
TElementInfo ClassifyComboBox(Integer p, Integer s) {
    switch (p) {
    case CP_DROPDOWNBUTTON:
    case CP_DROPDOWNBUTTONRIGHT:
    case CP_DROPDOWNBUTTONLEFT:
        if (InFour(s)) return Info(vComboButton, Four[s - 1]);
        break;
    case CP_BACKGROUND: return Info(vComboBackground);
    case CP_TRANSPARENTBACKGROUND: {
        // Disabled is third and focused fourth here; the border below has them the other way
        // round, so the lists cannot be merged.
        constexpr TVisualState states[4] = {vsNormal, vsHot, vsDisabled, vsFocused};
        // Variant 1 tells the classic renderer to draw the border but leave the inside unfilled.
        if (InFour(s)) return Info(vComboBorder, states[s - 1], 1);
        break;
    }
    case CP_BORDER: {
        constexpr TVisualState states[4] = {vsNormal, vsHot, vsFocused, vsDisabled};
        if (InFour(s)) return Info(vComboBorder, states[s - 1]);
        break;
    }
    case CP_READONLY:
        if (InFour(s)) return Info(vComboReadOnly, Four[s - 1]);
        break;
    default: break;
    }
    return {};
}

// Text, background and border each have their own state order, so each case carries its own list.
TElementInfo ClassifyEdit(Integer p, Integer s) {
    switch (p) {
    case EP_EDITTEXT: {
        // The list follows the ETS_ numbers. The last one, assist, has no visual state of its own
        // and is shown as normal.
        constexpr TVisualState states[7] = {vsNormal, vsHot, vsSelected, vsDisabled, vsFocused, vsReadOnly, vsNormal};
        if (s >= 1 && s <= 7) return Info(vEditText, states[s - 1]);
        break;
    }
    case EP_CARET: return Info(vEditCaret);
    case EP_BACKGROUND: {
        // This is the text list without selected, so every state from the third on is one lower:
        // disabled is 3 here and 4 for text.
        constexpr TVisualState states[6] = {vsNormal, vsHot, vsDisabled, vsFocused, vsReadOnly, vsNormal};
        if (s >= 1 && s <= 6) return Info(vEditBackground, states[s - 1]);
        break;
    }
    case EP_EDITBORDER_NOSCROLL: {
        constexpr TVisualState states[4] = {vsNormal, vsHot, vsFocused, vsDisabled};
        if (InFour(s)) return Info(vEditBorder, states[s - 1]);
        break;
    }
    default: break;
    }
    return {};
}

TElementInfo ClassifyGrid(Integer p, Integer s) {
    switch (p) {
    case GP_CELL:
    case GP_CLASSICCELL:
    case GP_GRADIENTCELL: {
        // The style number, 0 plain, 1 classic and 2 gradient, goes out as the variant, so the
        // three cell kinds share one visual.
        Integer style = p == GP_CELL ? 0 : p == GP_CLASSICCELL ? 1 : 2;
        if (s == GCS_NORMAL) return Info(vCell, vsNormal, style);
        // A selected cell and the left, centre and right cells of a selected row all become
        // vsSelected. The range test relies on those GCS_ constants being consecutive.
        if (s >= GCS_SELECTED && s <= GCS_ROWSELECTEDRIGHT) return Info(vCell, vsSelected, style);
        break;
    }
    case GP_FIXEDCELL:
    case GP_CLASSICFIXEDCELL:
    case GP_GRADIENTFIXEDCELL: {
        Integer style = p == GP_FIXEDCELL ? 0 : p == GP_CLASSICFIXEDCELL ? 1 : 2;
        // Fixed cells have no disabled state, so the limit is 3 and the last entry of Four is
        // never reached.
        if (s >= 1 && s <= 3) return Info(vFixedCell, Four[s - 1], style);
        break;
    }
    case GP_SORTARROW:
        // Ascending order is shown by an arrow pointing up; the variant is the direction that
        // SortArrow reads.
        if (s == GSAS_ASCENDING) return Info(vGridSortArrow, vsNormal, adUp);
        if (s == GSAS_DESCENDING) return Info(vGridSortArrow, vsNormal, adDown);
        break;
    case GP_INDICATOR:
        // The state number itself becomes the variant, because each indicator is a different shape
        // and not a different state.
        if (s >= GIS_ARROW && s <= GIS_MULTIARROW) return Info(vGridIndicator, vsNormal, s);
        break;
    default: break;
    }
    return {};
}

// Left and right header items lose their side here and are drawn like the middle ones.
TElementInfo ClassifyHeader(Integer p, Integer s) {
    switch (p) {
    case HP_HEADERITEM:
    case HP_HEADERITEMLEFT:
    case HP_HEADERITEMRIGHT:
        if (s >= 1 && s <= 3) return Info(vHeaderItem, Four[s - 1]);
        break;
    case HP_HEADERSORTARROW:
        // The direction travels in the variant, as for the grid's sort arrow, so the renderer can
        // handle both in one case.
        if (s == HSAS_SORTEDUP) return Info(vHeaderSortArrow, vsNormal, adUp);
        if (s == HSAS_SORTEDDOWN) return Info(vHeaderSortArrow, vsNormal, adDown);
        break;
    default: break;
    }
    return {};
}

TElementInfo ClassifyHint(Integer p, Integer s) {
    // The state only chooses the shape, so it turns into the variant, 1 for a balloon, and the
    // visual state stays normal.
    if (p == HNTP_HINT && (s == HNTS_NORMAL || s == HNTS_BALLOON)) return Info(vHint, vsNormal, s == HNTS_BALLOON ? 1 : 0);
    return {};
}

TElementInfo ClassifyMenu(Integer p, Integer s) {
    switch (p) {
    // Only MB_INACTIVE is tested; any other number, even an unknown one, counts as active.
    case MENU_BARBACKGROUND: return Info(vMenuBarBackground, s == MB_INACTIVE ? vsInactive : vsNormal);
    case MENU_BARITEM: {
        // Disabled pushed has no visual state of its own and shares vsDisabledHot with the entry
        // before it.
        constexpr TVisualState states[6] = {vsNormal, vsHot, vsPressed, vsDisabled, vsDisabledHot, vsDisabledHot};
        if (s >= 1 && s <= 6) return Info(vMenuBarItem, states[s - 1]);
        break;
    }
    case MENU_POPUPBACKGROUND: return Info(vPopupBackground);
    case MENU_POPUPBORDERS: return Info(vPopupBorders);
    case MENU_POPUPCHECK:
        // The states run check mark normal, check mark disabled, bullet normal, bullet disabled.
        // Even numbers are therefore disabled and the upper two are bullets: state 4 gives
        // vsDisabled with variant 1.
        if (InFour(s)) return Info(vPopupCheck, (s % 2) == 0 ? vsDisabled : vsNormal, s >= MC_BULLETNORMAL ? 1 : 0);
        break;
    case MENU_POPUPCHECKBACKGROUND:
        // Compared by name, because disabled is the first number here and an index into Four would
        // be wrong.
        if (s == MCB_DISABLED) return Info(vPopupCheckBackground, vsDisabled);
        if (s == MCB_NORMAL) return Info(vPopupCheckBackground);
        // Variant 1 marks a bitmap in place of a mark; the classic renderer then omits the sunken
        // edge.
        if (s == MCB_BITMAP) return Info(vPopupCheckBackground, vsNormal, 1);
        break;
    case MENU_POPUPGUTTER: return Info(vPopupGutter);
    case MENU_POPUPITEM: {
        // Popup items have no pressed state, so disabled moves up to third place and disabled hot
        // follows.
        constexpr TVisualState states[4] = {vsNormal, vsHot, vsDisabled, vsDisabledHot};
        if (InFour(s)) return Info(vPopupItem, states[s - 1]);
        break;
    }
    case MENU_POPUPSEPARATOR: return Info(vPopupSeparator);
    case MENU_POPUPSUBMENU:
        if (s == MSM_NORMAL) return Info(vPopupSubMenu);
        if (s == MSM_DISABLED) return Info(vPopupSubMenu, vsDisabled);
        break;
    default: break;
    }
    return {};
}

// Takes no state, since none of the four parts has more than one look. Variant 1 marks the
// vertical parts.
TElementInfo ClassifyProgress(Integer p) {
    switch (p) {
    case PP_BAR: return Info(vProgressBar);
    case PP_BARVERT: return Info(vProgressBar, vsNormal, 1);
    case PP_CHUNK: return Info(vProgressChunk);
    case PP_CHUNKVERT: return Info(vProgressChunk, vsNormal, 1);
    default: return {};
    }
}

TElementInfo ClassifyScrollBar(Integer p, Integer s) {
    switch (p) {
    case SBP_ARROWBTN:
        // Sixteen states are four directions of four states each. State 7 gives 6 % 4 = 2,
        // pressed, and 6 / 4 = 1, down. This relies on the ad constants counting up, down, left,
        // right from 0, because ScrollKind reads the quotient as a direction.
        if (s >= 1 && s <= 16) return Info(vScrollArrow, Four[(s - 1) % 4], (s - 1) / 4);
        break;
    case SBP_THUMBBTNHORZ:
    case SBP_THUMBBTNVERT:
        if (InFour(s)) return Info(vScrollThumb, Four[s - 1], p == SBP_THUMBBTNVERT ? 1 : 0);
        break;
    case SBP_LOWERTRACKHORZ:
    case SBP_UPPERTRACKHORZ:
    case SBP_LOWERTRACKVERT:
    case SBP_UPPERTRACKVERT:
        // Both vertical track parts are numbered after both horizontal ones, so a single
        // comparison finds the orientation. Lower and upper tracks look alike from here on.
        if (InFour(s)) return Info(vScrollTrack, Four[s - 1], p >= SBP_LOWERTRACKVERT ? 1 : 0);
        break;
    case SBP_SIZEBOX:
        if (s == SZB_RIGHTALIGN) return Info(vSizeBox);
        // Variant 1 selects the grip for the left corner when the classic renderer draws it.
        if (s == SZB_LEFTALIGN) return Info(vSizeBox, vsNormal, 1);
        break;
    default: break;
    }
    return {};
}

TElementInfo ClassifySpin(Integer p, Integer s) {
    // Checked once before the switch, because all four parts index Four with s - 1.
    if (!InFour(s)) return {};
    switch (p) {
    case SPNP_UP: return Info(vSpinButton, Four[s - 1], adUp);
    case SPNP_DOWN: return Info(vSpinButton, Four[s - 1], adDown);
    // For a horizontal spin button, up means increasing and points right, while down points left.
    case SPNP_UPHORZ: return Info(vSpinButton, Four[s - 1], adRight);
    case SPNP_DOWNHORZ: return Info(vSpinButton, Four[s - 1], adLeft);
    default: return {};
    }
}

// Top tabs are merged with ordinary ones, so a renderer cannot tell which kind it was given.
TElementInfo ClassifyTab(Integer p, Integer s) {
    switch (p) {
    case TABP_TABITEM:
    case TABP_TOPTABITEM: {
        // Selected takes the third place that pressed has in Four, and focused is added as the
        // fifth state. The classic renderer treats both selected and focused as the open tab.
        constexpr TVisualState states[5] = {vsNormal, vsHot, vsSelected, vsDisabled, vsFocused};
        if (s >= 1 && s <= 5) return Info(vTabItem, states[s - 1]);
        break;
    }
    case TABP_PANE: return Info(vTabPane);
    case TABP_BODY: return Info(vTabBody);
    default: break;
    }
    return {};
}

TElementInfo ClassifyToolBar(Integer p, Integer s) {
    constexpr TVisualState states[6] = {vsNormal, vsHot, vsPressed, vsDisabled, vsChecked, vsCheckedHot};
    // Left unset on purpose until the switch: each path that reaches the state check below has
    // assigned it, and the others have already returned.
    TVisual v;
    switch (p) {
    case TP_BUTTON: v = vToolButton; break;
    case TP_DROPDOWNBUTTON: v = vToolDropDownButton; break;
    case TP_SPLITBUTTON: v = vToolSplitButton; break;
    case TP_SPLITBUTTONDROPDOWN: v = vToolSplitDropDown; break;
    // Separators return at once with any state. The variant is 1 for the part that the classic
    // renderer draws as a flat line.
    case TP_SEPARATOR: return Info(vToolSeparator);
    case TP_SEPARATORVERT: return Info(vToolSeparator, vsNormal, 1);
    default: return {};
    }
    // Six states here, with checked and checked hot after the usual four.
    if (s >= 1 && s <= 6) return Info(v, states[s - 1]);
    return {};
}

TElementInfo ClassifyToolTip(Integer p, Integer s) {
    switch (p) {
    case TTP_STANDARD:
    // The link state is dropped, and titles are treated like the tip body. Only the balloon parts
    // below differ, through variant 1.
    case TTP_STANDARDTITLE: return Info(vToolTip);
    case TTP_BALLOON:
    case TTP_BALLOONTITLE: return Info(vToolTip, vsNormal, 1);
    case TTP_CLOSE:
        // The close button has three states, so it stops before the disabled entry of Four.
        if (s >= 1 && s <= 3) return Info(vToolTipClose, Four[s - 1]);
        break;
    default: break;
    }
    return {};
}

TElementInfo ClassifyTreeview(Integer p, Integer s) {
    switch (p) {
    case TVP_TREEITEM: {
        // The fifth state is a selected item in a tree that does not have the focus, kept apart
        // from vsSelected so that a renderer can colour it differently.
        constexpr TVisualState states[5] = {vsNormal, vsHot, vsSelected, vsDisabled, vsSelectedNotFocus};
        if (s >= 1 && s <= 5) return Info(vTreeItem, states[s - 1]);
        break;
    }
    case TVP_GLYPH:
    case TVP_HOTGLYPH:
        // The state says closed or opened and so becomes the variant; whether the mouse is over
        // the glyph comes from the part.
        if (s == GLPS_CLOSED || s == GLPS_OPENED)
            return Info(vTreeGlyph, p == TVP_HOTGLYPH ? vsHot : vsNormal, s == GLPS_OPENED ? 1 : 0);
        break;
    case TVP_BRANCH: return Info(vTreeBranch);
    default: break;
    }
    return {};
}

TElementInfo ClassifyWindow(Integer p, Integer s) {
    switch (p) {
    case WP_CAPTION:
    case WP_SMALLCAPTION: {
        // These are the CS_ numbers in order: active, shown as normal, then inactive and disabled.
        constexpr TVisualState states[3] = {vsNormal, vsInactive, vsDisabled};
        if (s >= 1 && s <= 3) return Info(vCaption, states[s - 1], p == WP_SMALLCAPTION ? 1 : 0);
        break;
    }
    case WP_FRAMELEFT:
    case WP_FRAMERIGHT:
    case WP_FRAMEBOTTOM:
        // The part number is passed on as the variant, since the renderer needs it to decide which
        // side of the frame to draw.
        if (s == FS_ACTIVE || s == FS_INACTIVE) return Info(vFrame, s == FS_INACTIVE ? vsInactive : vsNormal, p);
        break;
    case WP_SYSBUTTON:
    case WP_MINBUTTON:
    case WP_MAXBUTTON:
    case WP_CLOSEBUTTON:
    case WP_SMALLCLOSEBUTTON:
    case WP_RESTOREBUTTON:
    case WP_HELPBUTTON:
        // The part number becomes the variant here too, and CaptionButton switches on it to choose
        // the symbol.
        if (InFour(s)) return Info(vCaptionButton, Four[s - 1], p);
        break;
    default: break;
    }
    return {};
}

} // namespace

namespace styles {

// The details may hold any numbers, not only pairs from the tables, so each function called here
// checks its own ranges. The result depends on nothing but the three fields.
TElementInfo Classify(const TThemedElementDetails& d) {
    switch (d.Element) {
    case teButton: return ClassifyButton(d.Part, d.State);
    case teComboBox: return ClassifyComboBox(d.Part, d.State);
    case teEdit: return ClassifyEdit(d.Part, d.State);
    case teGrid: return ClassifyGrid(d.Part, d.State);
    case teHeader: return ClassifyHeader(d.Part, d.State);
    case teHint: return ClassifyHint(d.Part, d.State);
    case teMenu: return ClassifyMenu(d.Part, d.State);
    case teProgress: return ClassifyProgress(d.Part);
    case teScrollBar: return ClassifyScrollBar(d.Part, d.State);
    case teSpin: return ClassifySpin(d.Part, d.State);
    case teTab: return ClassifyTab(d.Part, d.State);
    case teToolBar: return ClassifyToolBar(d.Part, d.State);
    case teToolTip: return ClassifyToolTip(d.Part, d.State);
    case teTreeview: return ClassifyTreeview(d.Part, d.State);
    case teWindow: return ClassifyWindow(d.Part, d.State);
    }
    // An element without a case ends up with the same default result as an unknown part or state.
    return {};
}

// Searches the element's table from the start and returns the first entry where both part and
// state match. The result is meant for reading: it is either a member's name or a made-up text.
String ElementName(const TThemedElementDetails& d) {
    TTableRef t = TableOf(d.Element);
    // Skip the DontCare and Root members, which share part and state 0.
    for (std::size_t i = 0; i < t.Count; ++i)
        if (t.Entries[i].Part == d.Part && t.Entries[i].State == d.State && d.Part != 0) return t.Entries[i].Name;
    // Without a match the text is built from the numbers, so teButton with part 1 and state 9
    // gives "teButton 1/9". Part 0 always comes here, so a Root member gives "teButton 0/0".
    return String(ElementClassName(d.Element)) + u" " + Number(d.Part) + u"/" + Number(d.State);
}

} // namespace styles

// The type of the argument picks the overload, and the overload pairs the element with its table.
// The member itself is not kept in the result, only its element, part and state.
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedButton Detail) const {
    return Details(teButton, ThemedButtonTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedComboBox Detail) const {
    return Details(teComboBox, ThemedComboBoxTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedEdit Detail) const {
    return Details(teEdit, ThemedEditTable, Detail);
}
// Here value 0 is a real cell, so a zero-initialised TThemedGrid gives the details of a normal
// cell and not an empty pair.
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedGrid Detail) const {
    return Details(teGrid, ThemedGridTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedHeader Detail) const {
    return Details(teHeader, ThemedHeaderTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedHint Detail) const {
    return Details(teHint, ThemedHintTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedMenu Detail) const {
    return Details(teMenu, ThemedMenuTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedProgress Detail) const {
    return Details(teProgress, ThemedProgressTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedScrollBar Detail) const {
    return Details(teScrollBar, ThemedScrollBarTable, Detail);
}
// Spin and scroll bar members both begin with ts; only the enumeration type keeps their lookups
// apart.
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedSpin Detail) const {
    return Details(teSpin, ThemedSpinTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedTab Detail) const {
    return Details(teTab, ThemedTabTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedToolBar Detail) const {
    return Details(teToolBar, ThemedToolBarTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedToolTip Detail) const {
    return Details(teToolTip, ThemedToolTipTable, Detail);
}
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedTreeview Detail) const {
    return Details(teTreeview, ThemedTreeviewTable, Detail);
}
// The large and small captions keep different parts in the details; ClassifyWindow later joins
// them into one visual with a variant.
TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedWindow Detail) const {
    return Details(teWindow, ThemedWindowTable, Detail);
}

} // namespace velmora
