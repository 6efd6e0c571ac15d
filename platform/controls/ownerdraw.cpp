/*
 * Translates item states between ODS_ bits and the set handlers receive, and draws single rows of
 * owner-drawn lists. Both translations read one table, so a state added there works in both
 * directions; the inactive bit is handled beside it. DrawOwnerDrawnItem prepares the canvas from
 * the state before it calls Draw, and DrawStandardItem paints with whatever font and brush the
 * canvas then holds.
 */
#include "platform/controls/ownerdraw.h"

#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"

#include <algorithm>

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

// Bits without an entry are dropped.
TOwnerDrawState OwnerDrawStateFromODS(UINT ItemState) {
    TOwnerDrawState s;
    for (const TOdsBit& b : OdsBits)
        if (ItemState & b.Bit) s.Include(b.Item);
    if (ItemState & ODS_INACTIVE_BIT) s.Include(odInactive);
    return s;
}

// The two reserved states have no bit and are lost here.
UINT OwnerDrawStateToODS(TOwnerDrawState State) {
    UINT bits = 0;
    for (const TOdsBit& b : OdsBits)
        if (State.Contains(b.Item)) bits |= b.Bit;
    if (State.Contains(odInactive)) bits |= ODS_INACTIVE_BIT;
    return bits;
}

bool DrawOwnerDrawnItem(TWinControl* Control, TCanvas* Canvas, const TDrawItemStruct& Item,
                        const std::function<void(TOwnerDrawState State)>& Draw) {
    const TOwnerDrawState state = OwnerDrawStateFromODS(Item.itemState);
    TCustomStyleServices* styles = StyleServices();
    Canvas->SetHandle(Item.hDC);
    Canvas->SetFont(Control->GetFont());
    Canvas->GetFont()->SetColor(styles->GetSystemColor(Control->GetFont()->GetColor()));
    Canvas->GetBrush()->SetColor(styles->GetSystemColor(Control->GetColor()));
    if (state.Contains(odSelected)) {
        Canvas->GetBrush()->SetColor(styles->GetSystemColor(clHighlight));
        Canvas->GetFont()->SetColor(styles->GetSystemColor(clHighlightText));
    }
    // Comes after the highlight, so a row both selected and disabled shows gray text on the
    // highlight colour.
    if (state.Contains(odDisabled)) Canvas->GetFont()->SetColor(styles->GetSystemColor(clGrayText));
    TControlGuard alive(Control);
    try {
        Draw(state);
    } catch (...) {
        if (alive) Canvas->SetHandle(nullptr);
        throw;
    }
    // The canvas may have gone with the control, so it is not touched.
    if (!alive) return false;
    // Drawn after the row, whose background would otherwise cover it.
    if (state.Contains(odFocused)) DrawFocusRect(Item.hDC, &Item.rcItem);
    Canvas->SetHandle(nullptr);
    return true;
}

void DrawStandardItem(TCanvas* Canvas, const TRect& Rect, const String& Text) {
    Canvas->FillRect(Rect);
    // A row 20 high with text 14 high starts the text 3 down; text taller than the row starts at
    // its top.
    const Integer y = Rect.Top + std::max(0, (Rect.Height() - Canvas->TextHeight(Text)) / 2);
    Canvas->TextRect(Rect, Rect.Left + 2, y, Text);
}

} // namespace velmora
