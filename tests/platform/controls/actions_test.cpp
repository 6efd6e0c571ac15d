#include "platform/controls/actions.h"

#include "platform/controls/forms.h"
#include "platform/controls/graphiccontrol.h"
#include "tests/support/controlstest.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// An action that works on any graphic control: it counts and recolours it.
class TPaintAction : public TCustomAction {
    VELMORA_CLASS(TPaintAction, TCustomAction)
public:
    using TCustomAction::TCustomAction;
    bool HandlesTarget(TObject* Target) override { return dynamic_cast<TGraphicControl*>(Target) != nullptr; }
    void ExecuteTarget(TObject* Target) override { static_cast<TControl*>(Target)->SetColor(clRed); }
    void UpdateTarget(TObject*) override { ++Updates; }
    int Updates = 0;
};

class ActionsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
        Button = new TGraphicControl(Form);
        Button->SetControlStyle({csClickEvents, csCaptureMouse});
        Button->SetBounds(10, 10, 80, 25);
        Button->SetParent(Form);
    }
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    TGraphicControl* Button = nullptr;
};

TEST_F(ActionsTest, ALinkedControlShowsTheActionAndRunsItOnClick) {
    auto* action = new TAction(Form);
    action->SetCaption(u"&Save");
    action->SetHint(u"Save the record");
    action->SetEnabled(false);
    std::vector<std::string> log;
    action->OnExecute = [&](TObject* Sender) {
        log.push_back(static_cast<TBasicAction*>(Sender)->GetActionComponent() == Button ? "execute from button"
                                                                                        : "execute");
    };
    Button->SetAction(action);
    EXPECT_EQ(Button->GetCaption(), u"&Save");
    EXPECT_EQ(Button->GetHint(), u"Save the record");
    EXPECT_FALSE(Button->GetEnabled());
    EXPECT_TRUE(Button->GetControlStyle().Contains(csActionClient));

    // Changes of the action reach the control.
    action->SetCaption(u"Save &all");
    action->SetEnabled(true);
    EXPECT_EQ(Button->GetCaption(), u"Save &all");
    EXPECT_TRUE(Button->GetEnabled());

    Click(Button);
    EXPECT_EQ(log, std::vector<std::string>{"execute from button"});
    EXPECT_EQ(action->GetActionComponent(), nullptr);

    // The control's own OnClick takes the click instead.
    Button->OnClick = [&](TObject*) { log.push_back("own click"); };
    Click(Button);
    EXPECT_EQ(log.back(), "own click");
    EXPECT_EQ(log.size(), 2u);

    // A disabled action does not run.
    Button->OnClick = nullptr;
    action->SetEnabled(false);
    Button->SetEnabled(true);
    Click(Button);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ActionsTest, AnActionWithoutHandlerFindsItsTargetOnTheActiveForm) {
    auto* action = new TPaintAction(Form);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(Button->GetColor(), clRed);
    EXPECT_EQ(action->Updates, 1); // an action updates before it runs
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(action->Updates, 2);
    // Nothing on the form handles it when the only candidate is hidden.
    Button->SetVisible(false);
    EXPECT_FALSE(action->Execute());
}

TEST_F(ActionsTest, FreeingTheActionUnlinksTheControl) {
    auto* action = new TAction(Form);
    action->SetCaption(u"Go");
    Button->SetAction(action);
    delete action;
    EXPECT_EQ(Button->GetAction(), nullptr);
    EXPECT_EQ(Button->GetCaption(), u"Go");
    Click(Button); // nothing to run, nothing breaks
    // And the other way round.
    auto* second = new TAction(Form);
    Button->SetAction(second);
    delete Button;
    Button = nullptr;
    EXPECT_EQ(second->GetClientCount(), 0);
}

TEST_F(ActionsTest, AutoCheckFlipsCheckedBeforeEachRun) {
    auto* action = new TAction(Form);
    action->SetAutoCheck(true);
    std::vector<bool> seen;
    action->OnExecute = [&](TObject*) { seen.push_back(action->GetChecked()); };
    action->Execute();
    action->Execute();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace velmora
