// Uses the platform and the runtime package through their installed headers:
// a dataset, a form with an edit, and the pack's texts object.
#include "foundation/kxintl.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/classes/unitinit.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/unicode.h"

#include <cstdio>
#include <memory>

using namespace velmora;

int main() {
    RunUnitInitialization();
    TClientDataSet data(nullptr);
    data.GetFieldDefs()->Add(u"Name", ftString, 20);
    data.CreateDataSet();
    data.Append();
    data.FieldByName(u"Name")->SetAsString(u"installed");
    data.Post();
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetText(data.FieldByName(u"Name")->GetAsString());
    const bool ok = edit->GetText() == u"installed" && kxInternational != nullptr;
    std::printf("%s\n", StringToUtf8(edit->GetText()).c_str());
    form.reset();
    RunUnitFinalization();
    return ok ? 0 : 1;
}
