#include "platform/controls/listbox.h"

#include "tests/support/controlstest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class ListBoxTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        FForm = ShowForm();
        FList = new TListBox(FForm);
        FList->SetParent(FForm);
        FList->SetBounds(10, 10, 150, 100);
        FList->OnClick = [this](TObject*) { FLog.push_back("click:" + std::to_string(FList->GetItemIndex())); };
    }
    void TearDown() override {
        delete FForm;
        ControlsTest::TearDown();
    }
    TForm* FForm = nullptr;
    TListBox* FList = nullptr;
    std::vector<std::string> FLog;
};

TEST_F(ListBoxTest, Smoke) {
    for (auto s : {u"Apple", u"Banana", u"Cherry", u"Blueberry"}) FList->GetItems()->Add(s);
    FList->SetFocus();
    Pump();
    PressKey(VK_DOWN);
    EXPECT_EQ(FList->GetItemIndex(), 0);
    PressKey(VK_DOWN);
    EXPECT_EQ(FList->GetItemIndex(), 1);
    TypeText(u"b");
    EXPECT_EQ(FList->GetItemIndex(), 3);
    EXPECT_EQ(FLog, (std::vector<std::string>{"click:0", "click:1", "click:3"}));
    EXPECT_EQ(SendMessage(FList->GetHandle(), LB_SELECTSTRING, 3, reinterpret_cast<LPARAM>(u"a")), 0);
    FList->SetStyle(lbOwnerDrawFixed);
    EXPECT_EQ(FList->GetCount(), 4);
    EXPECT_EQ(FList->GetItemIndex(), 0);
}

} // namespace
} // namespace velmora
