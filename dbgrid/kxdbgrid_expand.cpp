// The published grid's answers about the expand button of its current cell
// and the detail that button shows in the row.
#include "dbgrid/kxdbgrid.h"

#include "dbgrid/kxexpandbutton.h"
#include "platform/windows/focus.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

TkxExpandButton* ShownExpandButton(TWinControl* Control) {
    auto* button = dynamic_cast<TkxExpandButton*>(Control);
    return button && button->GetGrid() && button->GetGrid()->GetVisible() ? button : nullptr;
}

} // namespace

Boolean TkxDBGrid::IsDropDownGridShowing() { return ShownExpandButton(CurrentCustomEdit) != nullptr; }

Boolean TkxDBGrid::IsDropDownGridFocused() {
    TkxExpandButton* button = ShownExpandButton(CurrentCustomEdit);
    if (!button) return false;
    TWinControl* detail = button->GetGrid();
    if (auto* grid = dynamic_cast<TkxCustomDBGrid*>(detail)) return grid->HasFocus();
    if (!detail->HandleAllocated()) return false;
    HWND focus = GetFocus();
    return focus && (focus == detail->GetHandle() || IsChild(detail->GetHandle(), focus));
}

TRect TkxDBGrid::DropDownGridBounds() {
    TkxExpandButton* button = ShownExpandButton(CurrentCustomEdit);
    return button ? button->GetGrid()->GetBoundsRect() : TRect{};
}

void TkxDBGrid::CollapseChildGrid() {
    try {
        for (Integer i = 0; i < GetControlCount(); ++i) {
            auto* button = dynamic_cast<TkxExpandButton*>(GetControls(i));
            if (!button) continue;
            // A button in the middle of its own change is left to finish it.
            if (button->GetInToggle() || button->GetInClickEvent()) return;
            if (!button->GetGrid() || !button->GetGrid()->GetVisible()) continue;
            if (button->GetExpanded()) {
                button->SetExpanded(false);
            } else {
                button->SetExpanded(false);
                button->Click();
            }
            return;
        }
    } catch (const std::exception&) {
    }
}

} // namespace velmora
