// The published grid's side of the title menu: the form it creates on first
// need, the filter dialog the form owns, and the title's filtered mark.
#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxgridfilter.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxstr.h"

namespace velmora {

TComponent* TkxDBGrid::FormGridFilterTypesNeeded() {
    if (!FormGridFilterTypes) {
        auto* form = new TkxFormGridFilterTypes(this);
        form->Grid = this;
        FormGridFilterTypes = form;
    }
    return FormGridFilterTypes;
}

TComponent* TkxDBGrid::GetFilterDialog() {
    auto* form = dynamic_cast<TkxFormGridFilterTypes*>(FormGridFilterTypes);
    return form ? form->FilterDialog : nullptr;
}

void TkxDBGrid::ClearMenuFilter() {
    if (auto* form = dynamic_cast<TkxFormGridFilterTypes*>(FormGridFilterTypes)) form->ClearFilter();
}

Boolean TkxDBGrid::IsMenuFiltered(const String& AFieldName) {
    auto* form = dynamic_cast<TkxFormGridFilterTypes*>(FormGridFilterTypes);
    return form && form->FilterDialog && form->FindItem(AFieldName);
}

Boolean TkxDBGrid::PopupTitleMenu(TkxColumn* Column, const TPoint& ScreenPoint) {
    auto* form = static_cast<TkxFormGridFilterTypes*>(FormGridFilterTypesNeeded());
    form->Column = Column;
    form->PopupFilterMenu->Popup(ScreenPoint.X, ScreenPoint.Y);
    return true;
}

} // namespace velmora
