#include "foundation/kxdialog.h"

#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/control.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace {

// Runs before the component is built, as the dialogs' colours must be
// current when their forms are made.
TComponent* WithStyleColors(TComponent* AOwner) {
    TkxIntl::InitStyleColorsAndFonts();
    return AOwner;
}

} // namespace

TkxCustomDialog::TkxCustomDialog(TComponent* AOwner) : TComponent(WithStyleColors(AOwner)) {}

Boolean TkxCustomDialog::Execute() { throw EAbstractError(SAbstractError); }

TDataSet* TkxCustomDialog::GetPrimaryDataSet() { throw EAbstractError(SAbstractError); }

VELMORA_INITIALIZATION(kxdialog, 1070) {
    // The IDE's framework filter lists the dialog components with the
    // visual controls.
    GroupDescendentsWith(TkxCustomDialog::StaticClass(), TControl::StaticClass());
}

} // namespace velmora
