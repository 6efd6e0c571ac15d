// The state an owner-drawn item (menu item, list row, combo row) is drawn in,
// as the class library passes it to drawing handlers, and its translation
// from the ODS_ bits of a draw-item request.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/windows/messages.h"

namespace velmora {

VELMORA_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
             odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit);
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

// The state named by the ODS_ bits of TDrawItemStruct::itemState.
TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState);
UINT OwnerDrawStateToODS(TOwnerDrawState State);

} // namespace velmora
