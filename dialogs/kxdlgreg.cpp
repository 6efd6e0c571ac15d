// The pack's dialog classes that the navigator's dialog buttons find by
// class name, and the windows of the filter dialog. The navigator and the
// filter dialog sit below this folder in the layer map, so what they show
// is registered here, where it is seen: the filter dialog's class, its
// window (the factory filter/ calls from Execute) and its search summary.
// The locate dialog registers itself in its own unit.
#include "dialogs/kxdlgreg.h"

#include "dialogs/kxfltdlgform.h"
#include "dialogs/kxfltvw.h"
#include "filter/kxfltdlg.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/windows/application.h"

#include <memory>

namespace velmora {

namespace {

// The window for one Execute: made for the dialog, freed with this.
class TFilterWindow : public IkxFilterWindow {
public:
    TFilterWindow(TkxFilterDialog* Dialog, Boolean Sizeable, const String& Caption)
        : FForm(new TkxFilterDlg(Application, Dialog)) {
        FForm->SetBorderStyle(Sizeable ? bsSizeable : bsDialog);
        FForm->SetCaption(Caption);
        FForm->RefreshFieldList(true);
    }
    TkxFilterDlg* GetForm() override { return FForm.get(); }
    Boolean ShowModal() override { return FForm->ShowModal() == mrOk; }
    Boolean GetFilterChanged() override { return FForm->FilterChanged; }
    TList* GetFieldInfo() override { return FForm->FieldInfo.get(); }

private:
    std::unique_ptr<TkxFilterDlg> FForm;
};

} // namespace

void kxInstallFilterWindows() {
    kxSetFilterWindowFactory([](TkxFilterDialog* Dialog, Boolean Sizeable, const String& Caption) {
        return std::unique_ptr<IkxFilterWindow>(new TFilterWindow(Dialog, Sizeable, Caption));
    });
    kxSetFilterDialogViewProc(&kxFilterDialogView);
}

VELMORA_INITIALIZATION(kxdlgreg, 8121) {
    RegisterClasses({TkxFilterDialog::StaticClass()});
    kxInstallFilterWindows();
}

VELMORA_FINALIZATION(kxdlgreg) {
    kxSetFilterWindowFactory(nullptr);
    kxSetFilterDialogViewProc(nullptr);
}

} // namespace velmora
