#include "platform/controls/edit.h"

#include "tests/support/controlstest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class EditTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        FForm = ShowForm();
        FEdit = new TEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 150, 21);
        FEdit->OnChange = [this](TObject*) { FLog.push_back("change:" + std::to_string(FEdit->GetText().size())); };
        FEdit->SetFocus();
        Pump();
    }
    void TearDown() override {
        delete FForm;
        ControlsTest::TearDown();
    }
    TForm* FForm = nullptr;
    TEdit* FEdit = nullptr;
    std::vector<std::string> FLog;
};

TEST_F(EditTest, Smoke) {
    TypeText(u"abc");
    EXPECT_EQ(FEdit->GetText(), u"abc");
    EXPECT_EQ(FEdit->GetSelStart(), 3);
    EXPECT_TRUE(FEdit->GetModified());
    EXPECT_EQ(FLog.size(), 3u);
    PressKey(VK_LEFT, {ssShift});
    EXPECT_EQ(FEdit->GetSelText(), u"c");
    EXPECT_EQ(FEdit->GetHeight(), 21);
}

} // namespace
} // namespace velmora
