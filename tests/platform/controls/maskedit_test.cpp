#include "platform/controls/maskedit.h"

#include "tests/support/controlstest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class MaskEditTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        FForm = ShowForm();
        FEdit = new TMaskEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 150, 21);
        FOther = new TEdit(FForm);
        FOther->SetParent(FForm);
        FOther->SetBounds(10, 40, 150, 21);
    }
    void TearDown() override {
        delete FForm;
        ControlsTest::TearDown();
    }
    TForm* FForm = nullptr;
    TMaskEdit* FEdit = nullptr;
    TEdit* FOther = nullptr;
};

TEST_F(MaskEditTest, Smoke) {
    FEdit->SetEditMask(u"!\\(999\\)000-0000;1;_");
    FEdit->SetFocus();
    Pump();
    EXPECT_EQ(FEdit->GetEditText(), u"(___)___-____");
    PressKey(VK_HOME);
    TypeText(u"5551234567");
    EXPECT_EQ(FEdit->GetEditText(), u"(555)123-4567");
    EXPECT_EQ(FEdit->GetText(), u"(555)123-4567");
    FEdit->SetEditMask(u"!\\(999\\)000-0000;0;_");
    EXPECT_EQ(FEdit->GetText(), u"5551234567");
}

} // namespace
} // namespace velmora
