/*
 * Checks how actions drive controls: a linked control takes over caption, hint and enabled state,
 * follows later changes, and runs the action when clicked. An action without a handler looks for a
 * target on the active form instead. Further tests cover the links being cut when either side is
 * freed, and what speed buttons take besides: group, checked state and image. The fixture shows a
 * form with one graphic control on it, and the form owns nearly everything the tests create.
 */
#include "platform/controls/actions.h"

#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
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
    // Decides which controls the search may settle on. ExecuteTarget casts without a check and so
    // depends on this having answered true.
    bool HandlesTarget(TObject* Target) override { return dynamic_cast<TGraphicControl*>(Target) != nullptr; }
    void ExecuteTarget(TObject* Target) override { static_cast<TControl*>(Target)->SetColor(clRed); }
    // Counts the updates, so that a test can see that Execute performs one first.
    void UpdateTarget(TObject*) override { ++Updates; }
    int Updates = 0;
};

// The form owns the button, so freeing the form frees both. It has to go before the base class
// tears down the controls environment.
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
    // The control that caused the run is known through GetActionComponent, and only while the
    // action runs; after the click it is null again.
    action->OnExecute = [&](TObject* Sender) {
        log.push_back(static_cast<TBasicAction*>(Sender)->GetActionComponent() == Button ? "execute from button"
                                                                                        : "execute");
    };
    // Linking copies the present caption, hint and enabled state at once, without waiting for a
    // change.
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
    // One entry from the action and one from the handler: had the click run both, there would be
    // three.
    EXPECT_EQ(log.size(), 2u);

    // A disabled action does not run.
    Button->OnClick = nullptr;
    action->SetEnabled(false);
    // Disabling the action also disabled the button, and a disabled button would not show who
    // refuses the click. Enabled again by hand, it passes the click on, and the action itself
    // declines.
    Button->SetEnabled(true);
    Click(Button);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ActionsTest, AnActionWithoutHandlerFindsItsTargetOnTheActiveForm) {
    auto* action = new TPaintAction(Form);
    // There is no OnExecute, so the form is searched, and the fixture's button is the graphic
    // control that accepts.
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
    // The caption was copied when linking, so it outlives the action it came from.
    EXPECT_EQ(Button->GetCaption(), u"Go");
    Click(Button); // nothing to run, nothing breaks
    // And the other way round.
    auto* second = new TAction(Form);
    Button->SetAction(second);
    delete Button;
    // The button is gone; clearing the pointer keeps later code from using it. The form no longer
    // lists it either, so TearDown does not free it twice.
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
    // Checked starts false and is flipped before the handler runs, so the handler sees true first
    // and then false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// ---- speed buttons

TEST_F(ActionsTest, AGroupedSpeedButtonShowsTheActionsCheckedAsDown) {
    auto* action = new TAction(Form);
    action->SetGroupIndex(3);
    auto* latching = new TSpeedButton(Form);
    latching->SetParent(Form);
    // Needed for the link to show Checked as Down; the button named sticky below omits it and
    // stays up.
    latching->SetAllowAllUp(true);
    latching->SetAction(action);
    EXPECT_EQ(latching->GetGroupIndex(), 3) << "an ungrouped button takes the action's group";
    EXPECT_TRUE(dynamic_cast<TSpeedButtonActionLink*>(latching->GetActionLink()));

    action->SetChecked(true);
    EXPECT_TRUE(latching->GetDown());
    action->SetChecked(false);
    EXPECT_FALSE(latching->GetDown());

    // The group follows the action's.
    action->SetGroupIndex(5);
    EXPECT_EQ(latching->GetGroupIndex(), 5);
    action->SetGroupIndex(8);
    EXPECT_EQ(latching->GetGroupIndex(), 8);

    // A button that cannot be all up does not show Checked.
    auto* sticky = new TSpeedButton(Form);
    sticky->SetParent(Form);
    // Already in the action's group, so the missing AllowAllUp is the one thing that keeps it from
    // going down.
    sticky->SetGroupIndex(8);
    sticky->SetAction(action);
    action->SetChecked(true);
    EXPECT_FALSE(sticky->GetDown());
}

TEST_F(ActionsTest, ASpeedButtonWithoutGlyphCopiesTheActionsImage) {
    auto* images = new TImageList(Form);
    images->SetSize(16, 16);
    TBitmap red;
    red.SetSize(16, 16);
    red.GetCanvas()->GetBrush()->SetColor(clRed);
    red.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    images->Add(&red, nullptr);
    auto* list = new TActionList(Form);
    // The action has no images of its own: it reaches them through its list, and it loses them
    // when the image list is freed.
    list->SetImages(images);
    auto* action = new TAction(Form);
    action->SetActionList(list);
    action->SetImageIndex(0);
    EXPECT_EQ(action->GetImages(), images);

    auto* plain = new TSpeedButton(Form);
    plain->SetParent(Form);
    plain->SetAction(action);
    ASSERT_FALSE(plain->GetGlyph()->GetEmpty());
    EXPECT_EQ(plain->GetGlyph()->GetWidth(), 16);
    // Both sides go through ColorToRGB so that a colour constant and a pixel are compared in the
    // same form.
    EXPECT_EQ(ColorToRGB(plain->GetGlyph()->GetCanvas()->GetPixel(8, 8)), ColorToRGB(clRed));

    // A glyph of its own stays; an index outside the list copies nothing.
    TBitmap own;
    own.SetSize(10, 10);
    auto* drawn = new TSpeedButton(Form);
    // Set before the action is linked, since linking would fill an empty glyph.
    drawn->SetGlyph(&own);
    drawn->SetAction(action);
    EXPECT_EQ(drawn->GetGlyph()->GetWidth(), 10);
    auto* outside = new TAction(Form);
    outside->SetActionList(list);
    // The list holds a single image at index 0, so 4 names none.
    outside->SetImageIndex(4);
    auto* none = new TSpeedButton(Form);
    none->SetAction(outside);
    EXPECT_TRUE(none->GetGlyph()->GetEmpty());

    // The images going leave the actions without any.
    delete images;
    EXPECT_EQ(action->GetImages(), nullptr);
    delete list;
    EXPECT_EQ(action->GetActionList(), nullptr);
}

} // namespace
} // namespace velmora
