// Uses the platform alone through its installed headers: a dataset and a
// form with an edit.
#include "platform/classes/unitinit.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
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
    data.AppendRecord({u"platform"});
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetText(data.FieldByName(u"Name")->GetAsString());
    const bool ok = edit->GetText() == u"platform";
    std::printf("%s\n", StringToUtf8(edit->GetText()).c_str());
    form.reset();
    RunUnitFinalization();
    return ok ? 0 : 1;
}
