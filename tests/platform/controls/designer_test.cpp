/*
 * Puts a recording designer on a shown form and checks what the form and its components report to
 * it. Renames and insert or remove notices are read back from the designer's lists, while its
 * CheckName and TakeDesignMsg hooks let a test refuse a name or take a message. The fixture
 * attaches the designer after the form exists and detaches it before the form is deleted. The last
 * test looks the designer up from components that hang on the form in different ways.
 */
#include "platform/controls/designer.h"

#include "platform/controls/buttons.h"
#include "platform/controls/panels.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/clock.h"
#include "tests/support/controlstest.h"
#include "tests/support/designerhook.h"

namespace velmora {
namespace {

using test::ControlsTest;
using test::TRecordingDesigner;

class DesignerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
        Designer = std::make_unique<TRecordingDesigner>(Form);
        Form->SetDesigner(Designer.get());
    }
    void TearDown() override {
        // Detached first: deleting the form also deletes the components it owns, and their removal
        // should no longer reach the designer.
        Form->SetDesigner(nullptr);
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    std::unique_ptr<TRecordingDesigner> Designer;
};

TEST_F(DesignerTest, TheDesignerIsToldOfRenamesAndMayRefuseThem) {
    auto* button = new TButton(Form);
    button->SetName(u"Button1");
    button->SetName(u"OkButton");
    ASSERT_GE(Designer->Renames.size(), 2u);
    // The count is kept so that the refused rename below can be shown to leave no entry.
    const size_t told = Designer->Renames.size();
    EXPECT_EQ(Designer->Renames.back().Component, button);
    EXPECT_EQ(Designer->Renames.back().CurName, u"Button1");
    EXPECT_EQ(Designer->Renames.back().NewName, u"OkButton");

    Designer->CheckName = [](const String& Name) {
        if (Name == u"Taken") throw EComponentError(u"refused");
    };
    EXPECT_THROW(button->SetName(u"Taken"), EComponentError);
    // The exception comes before the name is stored, so the button still has its former one.
    EXPECT_EQ(button->GetName(), u"OkButton");
    EXPECT_EQ(Designer->Renames.size(), told);

    // A name the form already holds is refused before the designer hears of it.
    auto* other = new TButton(Form);
    // Taken after the second button is created, so only its rename could change the count.
    const size_t before = Designer->Renames.size();
    EXPECT_THROW(other->SetName(u"OkButton"), EComponentError);
    EXPECT_EQ(Designer->Renames.size(), before);
}

TEST_F(DesignerTest, TheDesignerHearsComponentsInsertedAndDeleted) {
    auto* button = new TButton(Form);
    ASSERT_FALSE(Designer->Notices.empty());
    EXPECT_EQ(Designer->Notices.back().Component, button);
    EXPECT_EQ(Designer->Notices.back().Operation, opInsert);
    delete button;
    EXPECT_EQ(Designer->Notices.back().Component, button);
    EXPECT_EQ(Designer->Notices.back().Operation, opRemove);
}

TEST_F(DesignerTest, ADesignedControlsInputGoesToTheDesignerFirst) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    auto* button = new TButton(Form);
    button->SetParent(panel);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };

    // At run time the designer sees nothing.
    Click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Designer->DesignMessages.empty());

    // Without the pause the second press could arrive as WM_LBUTTONDBLCLK, which the hook below
    // does not take.
    Clock::Advance(1000); // a new press, not a double click
    Form->SetDesigning(true);
    // True means the designer has used the message up. Only the press is taken, but a release
    // without its press makes no click.
    Designer->TakeDesignMsg = [](TControl*, TMessage& Message) { return Message.Msg == WM_LBUTTONDOWN; };
    Click(button);
    EXPECT_EQ(clicks, 1) << "the press went to the designer";
    bool sawPress = false;
    for (const auto& [sender, msg] : Designer->DesignMessages)
        if (msg == WM_LBUTTONDOWN) sawPress = sender == button;
    EXPECT_TRUE(sawPress);

}

TEST_F(DesignerTest, FindDesignerReachesTheFormFromWhatItHolds) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    // Created without an owner, so the only way to the form is through the parent chain, and the
    // test has to delete it itself.
    auto* nested = new TButton(nullptr);
    nested->SetParent(panel);
    auto* plain = new TComponent(Form);
    EXPECT_EQ(FindDesigner(Form), Designer.get());
    EXPECT_EQ(FindDesigner(nested), Designer.get()) << "through its parent form, though unowned";
    EXPECT_EQ(FindDesigner(plain), Designer.get()) << "through its owner";
    Designer->SelectComponent(panel);
    EXPECT_TRUE(Designer->IsSelected(panel));
    Form->SetDesigner(nullptr);
    // Nothing remembers the earlier designer: the lookup follows the form's present state.
    EXPECT_EQ(FindDesigner(nested), nullptr);
    delete nested;
}

} // namespace
} // namespace velmora
