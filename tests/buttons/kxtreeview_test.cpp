#include "buttons/kxtreeview.h"

#include "tests/support/controlstest.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

class KxTreeViewTest : public test::ControlsTest {};

TEST_F(KxTreeViewTest, Builds) {
    std::unique_ptr<TForm> owned(ShowForm());
    TForm* form = owned.get();
    auto* tree = new TkxTreeView(form);
    tree->SetParent(form);
    TkxTreeNode* a = tree->GetItems()->Add(nullptr, u"a");
    EXPECT_EQ(a->GetText(), u"a");
}

} // namespace
} // namespace velmora
