// The popup editor: the records of a nested dataset field in a floating
// grid of this grid's own class. The floating grid is made once, owned by
// this grid, and shown again (and focused) on later calls for the same
// field; it can be dragged to dock elsewhere.
#include "grid/kxdbigrd.h"

#include "platform/controls/dockform.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/windows/screen.h"

#include <climits>
#include <memory>

namespace velmora {

namespace {

TDataSet* NestedDataSetOf(TkxCustomDBGrid* Grid, TkxColumn* Column) {
    TDataSet* ds = Grid->GetDataLink()->GetDataSet();
    if (!ds || !Column) return nullptr;
    auto* field = dynamic_cast<TDataSetField*>(ds->FindField(Column->GetFieldName()));
    return field ? field->GetNestedDataSet() : nullptr;
}

TPopupMenu* PopupMenuUpTheChain(TControl* Control) {
    for (TControl* c = Control; c; c = c->GetParent())
        if (TPopupMenu* menu = c->GetPopupMenu()) return menu;
    return nullptr;
}

} // namespace

void TkxCustomDBGrid::ShowPopupEditor(TkxColumn* Column, Integer X, Integer Y) {
    TDataSet* nested = NestedDataSetOf(this, Column);
    if (!nested) return;

    for (Integer i = 0; i < GetComponentCount(); ++i) {
        auto* shown = dynamic_cast<TkxCustomDBGrid*>(GetComponents(i));
        if (!shown || shown->GetDataLink()->GetDataSet() != nested || !shown->CanFocus()) continue;
        if (TWinControl* window = shown->GetParent()) window->Show();
        shown->SetFocus();
        return;
    }

    std::unique_ptr<TkxCustomDBGrid> grid(
        static_cast<TkxCustomDBGrid*>(TComponentClass(ClassType()).Create(this)));
    auto* source = new TDataSource(grid.get());
    source->SetDataSet(nested);
    grid->SetDataSource(source);
    grid->SetVisible(false);
    grid->SetFloatingDockSiteClass(TCustomDockForm::StaticClass());

    const TRect cell = CellRect(GetCol(), GetRow());
    TPoint at = ClientToScreen(TPoint{cell.Right, cell.Bottom});
    if (X != INT_MIN && Y != INT_MIN) at = TPoint{X, Y};
    grid->ManualFloat(Bounds(at.X, at.Y, GetWidth(), GetHeight()));
    TWinControl* window = grid->GetHostDockSite();
    if (!window) return; // ManualFloat raises when it cannot float; nothing floats without a host
    window->SetBiDiMode(GetBiDiMode());

    const Integer lastRight = grid->CellRect(grid->GetColCount() - 1, 0).Right;
    if (lastRight > 0 && lastRight < Screen->GetWidth() / 2)
        window->SetClientWidth(lastRight);
    else
        window->SetWidth(Screen->GetWidth() / 4);
    window->SetHeight(Screen->GetHeight() / 4);

    grid->SetAlign(alClient);
    grid->SetDragKind(dkDock);
    grid->SetColor(GetColor());
    grid->SetCtl3D(GetCtl3D());
    grid->SetCursor(GetCursor());
    grid->SetEnabled(GetEnabled());
    grid->SetFixedColor(GetFixedColor());
    grid->GetFont()->Assign(GetFont());
    grid->SetHelpContext(GetHelpContext());
    grid->SetImeMode(GetImeMode());
    grid->SetImeName(GetImeName());
    grid->SetOptions(GetOptions());
    grid->GetTitleFont()->Assign(GetTitleFont());
    grid->SetPopupMenu(PopupMenuUpTheChain(this));

    grid->SetVisible(true);
    window->Show();
    grid.release();
}

} // namespace velmora
