#include "platform/controls/ownerdraw.h"

namespace velmora {

namespace {
struct TOdsBit {
    TOwnerDrawStateItem Item;
    UINT Bit;
};
constexpr TOdsBit OdsBits[] = {
    {odSelected, ODS_SELECTED}, {odGrayed, ODS_GRAYED},         {odDisabled, ODS_DISABLED},
    {odChecked, ODS_CHECKED},   {odFocused, ODS_FOCUS},         {odDefault, ODS_DEFAULT},
    {odHotLight, ODS_HOTLIGHT}, {odNoAccel, ODS_NOACCEL},       {odNoFocusRect, ODS_NOFOCUSRECT},
    {odComboBoxEdit, ODS_COMBOBOXEDIT},
};
constexpr UINT ODS_INACTIVE_BIT = 0x0080;
} // namespace

TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState) {
    TOwnerDrawState s;
    for (const TOdsBit& b : OdsBits)
        if (ItemState & b.Bit) s.Include(b.Item);
    if (ItemState & ODS_INACTIVE_BIT) s.Include(odInactive);
    return s;
}

UINT OwnerDrawStateToODS(TOwnerDrawState State) {
    UINT bits = 0;
    for (const TOdsBit& b : OdsBits)
        if (State.Contains(b.Item)) bits |= b.Bit;
    if (State.Contains(odInactive)) bits |= ODS_INACTIVE_BIT;
    return bits;
}

} // namespace velmora
