/*
 * Moves the focus between two tab stops on a shown form, by call and by key, and checks that the
 * form's and the screen's active control follow and that no exception was reported.
 */
#include "platform/controls/forms.h"
#include "platform/controls/messageloop.h"
#include "platform/windows/focus.h"
#include "tests/support/controlstest.h"

namespace velmora {
namespace {

using test::ControlsTest;

TEST_F(ControlsTest, Smoke) {
    TForm* form = ShowForm();
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_TRUE(form->GetShowing());
    auto* a = new TWinControl(form);
    a->SetParent(form);
    a->SetBounds(10, 10, 50, 20);
    a->SetTabStop(true);
    auto* b = new TWinControl(form);
    b->SetParent(form);
    b->SetBounds(10, 40, 50, 20);
    b->SetTabStop(true);
    EXPECT_TRUE(a->HandleAllocated());
    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(form->GetActiveControl(), a);
    b->SetFocus();
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(ScreenActiveControl(), b);
    // b was added last, so Tab wraps round to a.
    PressKey(VK_TAB);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(LastExceptionMessage(), u"");
    delete form;
}

} // namespace
} // namespace velmora
