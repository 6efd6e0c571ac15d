// Designed sizes and margins of the elements, at 96 pixels per inch.
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/styles_internal.h"

namespace velmora::styles {

// The look matters only for tree glyphs and caption buttons; the other sizes are shared by the
// classic and flat looks. State is not consulted, so an element keeps its size when it becomes hot
// or pressed.
TSize ElementSize96(const TLook& look, const TElementInfo& e) {
    bool classic = look.Kind == lkClassic;
    switch (e.Visual) {
    case vCheckBox:
    case vRadioButton: return {13, 13};
    case vTreeGlyph: return classic ? TSize{9, 9} : TSize{16, 16};
    case vScrollArrow:
    case vSizeBox: return {17, 17};
    case vScrollThumb: return {8, 8};
    case vSpinButton:
        // Left and right arrows get the upright 11 by 15 shape, and other directions the same
        // shape turned on its side, 15 by 11.
        return (e.Variant == adLeft || e.Variant == adRight) ? TSize{11, 15} : TSize{15, 11};
    case vComboButton: return {17, 20};
    case vPopupCheck: return {16, 16};
    case vPopupSubMenu: return {9, 9};
    case vPopupSeparator: return {1, 7};
    case vPopupGutter: return {3, 3};
    case vHeaderSortArrow:
    case vGridSortArrow: return {9, 5};
    case vGridIndicator: return {9, 9};
    case vCaptionButton:
        // The small close button is the one caption part with its own size; the remaining WP_
        // parts share the size below.
        if (e.Variant == WP_SMALLCLOSEBUTTON) return classic ? TSize{12, 10} : TSize{20, 16};
        return classic ? TSize{16, 14} : TSize{28, 20};
    case vToolSeparator: return {6, 6};
    case vToolTipClose: return {10, 10};
    case vEditCaret: return {1, 1};
    case vPushButton:
    case vComboReadOnly:
    case vUserButton:
    case vToolButton:
    case vToolDropDownButton:
    case vToolSplitButton:
    case vToolSplitDropDown: return {6, 6};
    case vEditText:
    case vEditBorder:
    case vComboBorder:
    case vGroupBox:
    case vTabPane:
    case vProgressBar:
    case vToolTip:
    case vHint:
    case vPopupBorders: return {4, 4};
    case vTabItem: return {12, 4};
    case vHeaderItem:
    case vFixedCell:
    case vCell: return {4, 2};
    case vPopupCheckBackground: return {6, 6};
    case vCaption: return {1, e.Variant == 1 ? 17 : 22};
    case vFrame: return {4, 4};
    // Visuals without a designed size answer 0 by 0, so a caller has to be ready for an empty
    // size.
    default: return {0, 0};
    }
}

TElementMargins ElementMargins96(const TElementInfo& e, TElementMargin kind) {
    // The argument order is left, right, top, bottom, so m(6, 6, 2, 2) means 6 at the sides and 2
    // above and below.
    auto m = [](Integer l, Integer r, Integer t, Integer b) { return TElementMargins{l, r, t, b}; };
    switch (e.Visual) {
    case vPushButton:
    case vComboReadOnly:
    case vUserButton:
    case vToolButton:
    case vToolDropDownButton:
    case vToolSplitButton:
    case vToolSplitDropDown: return m(3, 3, 3, 3);
    case vEditText:
    case vEditBorder:
    case vComboBorder: return m(2, 2, 2, 2);
    case vComboButton:
    case vSpinButton:
    case vScrollArrow: return m(1, 1, 1, 1);
    case vCell:
    case vFixedCell: return m(2, 2, 2, 2);
    case vHeaderItem: return kind == emContent ? m(4, 4, 2, 2) : m(2, 2, 2, 2);
    // Only the content margin widens to 6; for other kinds the bottom margin is 0.
    case vTabItem: return kind == emContent ? m(6, 6, 2, 2) : m(2, 2, 2, 0);
    case vTabPane:
    case vProgressBar:
    case vPopupBorders: return m(1, 1, 1, 1);
    case vGroupBox: return m(4, 4, 4, 4);
    case vToolTip:
    case vHint: return kind == emContent ? m(4, 4, 3, 3) : m(1, 1, 1, 1);
    case vPopupItem: return m(2, 2, 0, 0);
    case vPopupCheck: return m(3, 3, 3, 3);
    case vPopupCheckBackground: return m(1, 1, 1, 1);
    case vPopupSeparator: return m(0, 0, 1, 1);
    // A caption has margins only when asked for emCaption; other kinds get zeros, as do visuals
    // that reach the default.
    case vCaption: return kind == emCaption ? m(8, 8, 0, 0) : m(0, 0, 0, 0);
    default: return {};
    }
}

} // namespace velmora::styles
