// The tree view's node stream as a file or form file brings it: the input
// is loaded into a tree view on a form. A stream the reader refuses raises
// the platform's read error; one it takes never restores a pointer, and what
// the tree then saves loads back and saves again to the same bytes.
#include "fuzz/fuzz.h"

#include "buttons/kxtreeview.h"
#include "platform/controls/forms.h"
#include "platform/rtl/streams.h"

#include <memory>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 320, 240);
    auto* tree = new TkxTreeView(form.get());
    tree->SetParent(form.get());
    tree->HandleNeeded();
    TBytesStream in(TBytes(Data, Data + Size));
    if (fuzz::Refused<EReadError>([&] { tree->LoadFromStream(&in); }, "LoadFromStream")) return 0;
    for (TkxTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNext())
        VELMORA_FUZZ_CHECK(n->GetData() == nullptr, "a stored Data value became a pointer");
    TBytesStream first;
    tree->SaveToStream(&first);
    first.SetPosition(0);
    try {
        tree->LoadFromStream(&first);
    } catch (const std::exception& e) {
        fuzz::Fail("a saved tree does not load back", e.what());
    }
    TBytesStream second;
    tree->SaveToStream(&second);
    VELMORA_FUZZ_CHECK(first.GetBytes() == second.GetBytes(), "a saved tree saves differently once loaded");
    return 0;
}
