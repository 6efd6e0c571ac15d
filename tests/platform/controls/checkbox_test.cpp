/*
 * Checks that check boxes and radio buttons change state in the same way by mouse, keyboard and
 * program, and that their windows follow. A fixture shows one form for each test, and a helper
 * creates the controls with their parent as owner, so the form frees them. Click handlers record
 * what happened, which lets the tests tell a real change from a repeated one. Radio buttons are
 * grouped by parent, so one test adds a second parent to show that groups stay apart.
 */
#include "platform/controls/checkbox.h"

#include "platform/rtl/clock.h"
#include "platform/windows/focus.h"
#include "tests/platform/controls/looks.h"

#include <memory>

namespace velmora {
namespace {

class CheckBoxTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm());
    }
    template <class T>
    T* Add(TWinControl* Parent, TRect Where, const String& Caption) {
        auto* c = new T(Parent);
        c->SetBoundsRect(Where);
        c->SetCaption(Caption);
        c->SetParent(Parent);
        return c;
    }
    // Moves the clock on before clicking, so a run of clicks on one control counts as single
    // clicks.
    void ClickOnce(TControl* c) {
        Clock::Advance(1000); // not a double click
        Click(c);
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(CheckBoxTest, ClicksCycleThroughTheStates) {
    struct Case {
        bool AllowGrayed;
        std::vector<TCheckBoxState> After;
    };
    // Each list holds the state after each of four clicks on a box that starts unchecked. The
    // cycles have three or two steps, so the fourth click also shows that they start over.
    const Case cases[] = {
        {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
        {false, {cbChecked, cbUnchecked, cbChecked, cbUnchecked}},
    };
    Integer y = 10;
    for (const Case& c : cases) {
        auto* box = Add<TCheckBox>(Form.get(), Bounds(10, y, 120, 17), u"Box");
        // Places the second case's box 30 pixels lower, since the first box stays on the form and
        // would otherwise be in the way.
        y += 30;
        box->SetAllowGrayed(c.AllowGrayed);
        Integer clicks = 0;
        box->OnClick = [&](TObject*) { ++clicks; };
        Pump();
        for (TCheckBoxState expected : c.After) {
            ClickOnce(box);
            EXPECT_EQ(box->GetState(), expected) << c.AllowGrayed;
            // The cast works because the state values have the same order as the Win32 ones:
            // BST_UNCHECKED 0, BST_CHECKED 1, BST_INDETERMINATE 2. Reordering the enumeration
            // would break it.
            EXPECT_EQ(SendMessage(box->GetHandle(), BM_GETCHECK, 0, 0), LRESULT(expected)) << "the window shows it";
        }
        EXPECT_EQ(clicks, Integer(c.After.size()));
        // The lists end grayed and unchecked, so both cases expect false here: grayed does not
        // count as checked.
        EXPECT_EQ(box->GetChecked(), c.After.back() == cbChecked);
    }
}

TEST_F(CheckBoxTest, StateChangesByProgramClickToo) {
    auto* box = Add<TCheckBox>(Form.get(), Bounds(10, 10, 120, 17), u"&Box");
    std::vector<TCheckBoxState> seen;
    box->OnClick = [&](TObject*) { seen.push_back(box->GetState()); };
    box->SetChecked(true);
    box->SetChecked(true); // no change, no click
    box->SetState(cbGrayed);
    // Three calls leave two entries, as the repeated SetChecked changes nothing. The handler reads
    // the state itself, so this also shows that the new state is set before OnClick runs.
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbGrayed}));
    EXPECT_FALSE(box->GetChecked());

    // Space and the accelerator toggle from the keyboard.
    Pump();
    box->SetFocus();
    PressKey(VK_SPACE);
    // The box was left grayed by program without AllowGrayed. Space leads from there to checked,
    // and the next toggle to unchecked.
    EXPECT_EQ(box->GetState(), cbChecked);
    PressKey('B', {ssAlt});
    EXPECT_EQ(box->GetState(), cbUnchecked);
}

TEST_F(CheckBoxTest, RadioButtonsUncheckTheirSiblingsOnly) {
    TRadioButton* r[3];
    for (Integer i = 0; i < 3; ++i) r[i] = Add<TRadioButton>(Form.get(), Bounds(10, 10 + 20 * i, 100, 17), u"R");
    // A plain window serves as a second parent, so its radio button forms a group of its own.
    auto* box = new TWinControl(Form.get());
    box->SetBounds(150, 10, 150, 80);
    box->SetParent(Form.get());
    auto* elsewhere = Add<TRadioButton>(box, Bounds(5, 5, 100, 17), u"Other");
    elsewhere->SetChecked(true);
    std::vector<Integer> clicked;
    // The index is captured by value, as the loop variable is gone by the time a click arrives.
    for (Integer i = 0; i < 3; ++i) r[i]->OnClick = [&clicked, i](TObject*) { clicked.push_back(i); };
    Pump();

    ClickOnce(r[1]);
    EXPECT_TRUE(r[1]->GetChecked());
    ClickOnce(r[2]);
    EXPECT_FALSE(r[1]->GetChecked());
    EXPECT_TRUE(r[2]->GetChecked());
    ClickOnce(r[2]); // checked already: no new click
    // Button 1 lost its check when button 2 was clicked, yet it logs nothing for that: only the
    // button that becomes checked runs OnClick.
    EXPECT_EQ(clicked, (std::vector<Integer>{1, 2}));
    EXPECT_TRUE(elsewhere->GetChecked()) << "another parent is another group";
    // Only the checked button is a tab stop.
    EXPECT_TRUE(r[2]->GetTabStop());
    EXPECT_FALSE(r[0]->GetTabStop());
    r[0]->SetChecked(true);
    EXPECT_FALSE(r[2]->GetChecked());
    // The window of the released button must be cleared as well, not just the control's own state.
    EXPECT_EQ(SendMessage(r[2]->GetHandle(), BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
}

TEST_F(CheckBoxTest, ArrowKeysMoveAndCheck) {
    TRadioButton* r[3];
    for (Integer i = 0; i < 3; ++i) r[i] = Add<TRadioButton>(Form.get(), Bounds(10, 10 + 20 * i, 100, 17), u"R");
    r[0]->SetChecked(true);
    Pump();
    r[0]->SetFocus();
    Pump();
    PressKey(VK_DOWN);
    EXPECT_TRUE(r[1]->Focused());
    EXPECT_TRUE(r[1]->GetChecked()) << "the focus arriving from the keyboard checks the button";
    EXPECT_FALSE(r[0]->GetChecked());
    // Down moves to the third button and Up returns to the second, so the check has to follow the
    // focus both ways.
    PressKey(VK_DOWN);
    PressKey(VK_UP);
    EXPECT_TRUE(r[1]->Focused());
    EXPECT_TRUE(r[1]->GetChecked());
    EXPECT_FALSE(r[2]->GetChecked());
    // The accelerator focuses and so checks.
    r[2]->SetCaption(u"&Third");
    PressKey('T', {ssAlt});
    EXPECT_TRUE(r[2]->GetChecked());
}

TEST_F(CheckBoxTest, PaintInEveryLook) {
    const TCheckBoxState states[] = {cbUnchecked, cbChecked, cbGrayed};
    for (Integer i = 0; i < 3; ++i) {
        auto* box = Add<TCheckBox>(Form.get(), Bounds(10, 10 + 22 * i, 150, 20), u"Check box");
        box->SetAllowGrayed(true);
        box->SetState(states[i]);
    }
    auto* off = Add<TCheckBox>(Form.get(), Bounds(10, 76, 150, 20), u"Disabled");
    off->SetChecked(true);
    off->SetEnabled(false);
    auto* left = Add<TCheckBox>(Form.get(), Bounds(10, 100, 150, 20), u"Text left");
    left->SetAlignment(taLeftJustify);
    // At 90 pixels wide the box is narrower than the others and is made 34 high, to give the
    // caption room for a second line.
    auto* wrap = Add<TCheckBox>(Form.get(), Bounds(10, 124, 90, 34), u"A caption that wraps");
    wrap->SetWordWrap(true);
    for (Integer i = 0; i < 3; ++i) {
        auto* radio = Add<TRadioButton>(Form.get(), Bounds(200, 10 + 22 * i, 150, 20), u"Radio button");
        // The three radio buttons share one parent, so only one can be shown checked; the last
        // shows the disabled look.
        if (i == 1) radio->SetChecked(true);
        if (i == 2) radio->SetEnabled(false);
    }
    // More than four colours in each look rules out a blank picture, not a wrong one.
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "checkboxes")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
