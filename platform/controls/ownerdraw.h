// The state an owner-drawn item (menu item, list row, combo row) is drawn in,
// as the class library passes it to drawing handlers, and its translation
// from the ODS_ bits of a draw-item request; and the drawing of the rows of
// owner-drawn lists (list boxes, combo boxes), which they share.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

class TCanvas;
class TWinControl;

VELMORA_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
             odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit);
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

// The state named by the ODS_ bits of TDrawItemStruct::itemState.
TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState);
UINT OwnerDrawStateToODS(TOwnerDrawState State);

// Answers the draw-item request Item of Control's list on Canvas: the canvas
// takes the request's DC and the control's font and colours as the active
// style shows them (the highlight for a selected row, gray text for a
// disabled one), Draw paints the row, a focused row gets its focus rectangle.
// The canvas lets go of the DC afterwards, also when Draw throws. False when
// Draw freed the control.
bool DrawOwnerDrawnItem(TWinControl* Control, TCanvas* Canvas, const TDrawItemStruct& Item,
                        const std::function<void(TOwnerDrawState State)>& Draw);
// The standard row: Rect filled with the canvas brush, Text on it two pixels
// in, vertically centred.
void DrawStandardItem(TCanvas* Canvas, const TRect& Rect, const String& Text);

} // namespace velmora
