/*
 * Checks how controls behave inside a shown form: properties taken from the parent, sizes, text,
 * scaling, mouse input, popup menus, the rules for parents, and storing. The ControlTest fixture
 * puts a panel on a form, and its tests add graphic children with Child, act on them through
 * setters, Perform or queued mouse input, and compare properties or a log of the events heard.
 * Queued input takes effect only once the message queue is pumped. Many handlers write to locals
 * of the test by reference, so they must not run after the test body has ended. A second fixture
 * near the end writes controls to a stream, looks at the text form and reads them back.
 */
#include "platform/controls/control.h"

#include "platform/controls/forms.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/controls/menus.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/input.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/controlstest.h"
#include "tests/support/menuscript.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

class ControlTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
        Panel = new TWinControl(Form);
        Panel->SetBounds(10, 10, 300, 200);
        Panel->SetParent(Form);
    }
    // The form goes first, while what the base fixture set up is still there. The panel needs no
    // delete, because Form owns it.
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    // Form is the owner whatever the parent is, so the two can differ. Bounds takes left, top,
    // width and height: the default child covers 20 to 80 across and 20 to 50 down in its parent.
    TGraphicControl* Child(TWinControl* parent, TRect bounds = Bounds(20, 20, 60, 30)) {
        auto* c = new TGraphicControl(Form);
        c->SetBoundsRect(bounds);
        c->SetParent(parent);
        return c;
    }
    TForm* Form = nullptr;
    TWinControl* Panel = nullptr;
};

// Colour, font, hint and bidirectional mode follow the parent while the
// Parent... flag holds; setting the property of the control itself ends that.
TEST_F(ControlTest, ParentPropertiesFollowTheParentUntilSetOnTheControl) {
    // Each row wraps one property in the same four operations, so that a single loop can put
    // properties with unlike setters through the same steps.
    struct TProp {
        const char* Name;
        std::function<void(TControl*, int)> Set; // a distinct value per int
        std::function<bool(TControl*, int)> Has;
        std::function<bool(TControl*)> FromParent;
        std::function<void(TControl*)> FollowParent;
    };
    // ShowHint and BiDiMode have two values here, picked by odd or even: the 11, 13 and 15 given
    // to parents are one value and the child's own 12 is the other. Color turns 11 into 0x0B0B0B
    // and Font into a height of -11. A new number for a parent should stay odd, or the child's own
    // value can no longer be told from it.
    const TProp props[] = {
        {"Color", [](TControl* c, int v) { c->SetColor(TColor(0x010101 * v)); },
         [](TControl* c, int v) { return c->GetColor() == TColor(0x010101 * v); },
         [](TControl* c) { return c->GetParentColor(); }, [](TControl* c) { c->SetParentColor(true); }},
        {"Font", [](TControl* c, int v) { c->GetFont()->SetHeight(-v); },
         [](TControl* c, int v) { return c->GetFont()->GetHeight() == -v; },
         [](TControl* c) { return c->GetParentFont(); }, [](TControl* c) { c->SetParentFont(true); }},
        {"ShowHint", [](TControl* c, int v) { c->SetShowHint(v % 2 == 1); },
         [](TControl* c, int v) { return c->GetShowHint() == (v % 2 == 1); },
         [](TControl* c) { return c->GetParentShowHint(); }, [](TControl* c) { c->SetParentShowHint(true); }},
        {"BiDiMode", [](TControl* c, int v) { c->SetBiDiMode(v % 2 ? bdRightToLeft : bdLeftToRight); },
         [](TControl* c, int v) { return c->GetBiDiMode() == (v % 2 ? bdRightToLeft : bdLeftToRight); },
         [](TControl* c) { return c->GetParentBiDiMode(); }, [](TControl* c) { c->SetParentBiDiMode(true); }},
    };
    for (const TProp& p : props) {
        SCOPED_TRACE(p.Name);
        TGraphicControl* child = Child(Panel);
        EXPECT_TRUE(p.FromParent(child));
        // Down two levels: the form, the panel, the child.
        p.Set(Form, 11);
        EXPECT_TRUE(p.Has(Panel, 11));
        EXPECT_TRUE(p.Has(child, 11));
        // The control's own value stops the following.
        p.Set(child, 12);
        EXPECT_FALSE(p.FromParent(child));
        p.Set(Form, 13);
        EXPECT_TRUE(p.Has(Panel, 13));
        EXPECT_TRUE(p.Has(child, 12));
        // Following again takes the parent's value at once.
        p.FollowParent(child);
        EXPECT_TRUE(p.Has(child, 13));
        // A new parent gives its value.
        auto* other = new TWinControl(Form);
        other->SetParent(Form);
        p.Set(other, 15);
        // The new parent has its value before the child moves in, so the child must pick it up
        // during SetParent and not from a later change.
        child->SetParent(other);
        EXPECT_TRUE(p.Has(child, 15));
        EXPECT_TRUE(p.FromParent(child));
        delete other; // frees the child too
    }
}

TEST_F(ControlTest, ConstraintsAndResizeEventsShapeNewSizes) {
    TGraphicControl* c = Child(Panel, Bounds(0, 0, 50, 50));
    c->GetConstraints()->SetMinWidth(20);
    c->GetConstraints()->SetMaxWidth(100);
    c->GetConstraints()->SetMaxHeight(60);
    struct TCase {
        Integer W, H, ExpectW, ExpectH;
    };
    // In the first row the width rises to the minimum of 20, while the height stays 10 because no
    // minimum height is set. The second row is cut to both maximums, and the third fits as it is.
    const TCase cases[] = {{10, 10, 20, 10}, {500, 500, 100, 60}, {70, 40, 70, 40}};
    for (const TCase& k : cases) {
        c->SetBounds(0, 0, k.W, k.H);
        EXPECT_EQ(c->GetWidth(), k.ExpectW);
        EXPECT_EQ(c->GetHeight(), k.ExpectH);
    }
    // A maximum below the minimum lowers the minimum; negatives are refused.
    c->GetConstraints()->SetMaxWidth(10);
    // The minimum was 20, so a maximum of 10 pulls it down to 10 and both limits are now equal.
    EXPECT_EQ(c->GetConstraints()->GetMinWidth(), 10);
    EXPECT_THROW(c->GetConstraints()->SetMinHeight(-1), ERangeError);
    EXPECT_EQ(c->GetWidth(), 10); // the new constraints applied at once

    // OnCanResize may refuse; OnResize fires for what changed.
    int resized = 0;
    c->OnResize = [&](TObject*) { ++resized; };
    // Width 7 alone is refused; any other request passes.
    c->OnCanResize = [](TObject*, Integer& W, Integer&, bool& Resize) { Resize = W != 7; };
    // Both width limits are 10 by now, so the handler can only see 7 if it is asked before the
    // constraints are applied. The refusal covers the whole request: the height stays 40, left
    // from the last row above.
    c->SetBounds(0, 0, 7, 7);
    EXPECT_EQ(c->GetHeight(), 40);
    EXPECT_EQ(resized, 0);
    c->SetBounds(0, 0, 8, 8);
    EXPECT_EQ(c->GetHeight(), 8);
    // The width is held at 10 and only the height changes, from 40 to 8, which is still one
    // OnResize.
    EXPECT_EQ(resized, 1);
}

TEST_F(ControlTest, TextChangesAreAnnouncedOnce) {
    TGraphicControl* c = Child(Panel);
    int changes = 0;
    // The counter wraps the window procedure already there and must pass each message on to it, or
    // the control would stop handling its own messages.
    c->SetWindowProc([old = c->GetWindowProc(), &changes](TMessage& m) {
        if (m.Msg == CM_TEXTCHANGED) ++changes;
        old(m);
    });
    c->SetCaption(u"First");
    c->SetCaption(u"First");
    c->SetText(u"Second");
    EXPECT_EQ(c->GetCaption(), u"Second");
    EXPECT_EQ(c->GetTextLen(), 6);
    Char buf[4];
    // A buffer of four holds three characters and the closing null, and the result counts the
    // characters alone.
    EXPECT_EQ(c->GetTextBuf(buf, 4), 3);
    EXPECT_EQ(String(buf), u"Sec");
    // The second "First" changes nothing, so only "First" and "Second" count. SetCaption and
    // SetText write the same text.
    EXPECT_EQ(changes, 2);
    // A windowed control keeps its text in its window.
    Panel->SetText(u"in the window");
    EXPECT_EQ(GetWindowTextString(Panel->GetHandle()), u"in the window");
}

TEST_F(ControlTest, RightToLeftHelpersNeedAMiddleEastSystem) {
    struct TCase {
        bool MiddleEast;
        TBiDiMode Mode;
        bool Alignment, Reading;
        Integer Flags; // of DrawTextBiDiModeFlags(DT_LEFT)
    };
    // The first row shows that a right-to-left mode has no effect without a Middle East system.
    // The last two rows keep the text at the left but still read from right to left, so alignment
    // and reading have to be asked for separately.
    const TCase cases[] = {
        {false, bdRightToLeft, false, false, Integer(DT_LEFT)},
        {true, bdLeftToRight, false, false, Integer(DT_LEFT)},
        {true, bdRightToLeft, true, true, Integer(DT_RIGHT | DT_RTLREADING)},
        {true, bdRightToLeftNoAlign, false, true, Integer(DT_LEFT | DT_RTLREADING)},
        {true, bdRightToLeftReadingOnly, false, true, Integer(DT_LEFT | DT_RTLREADING)},
    };
    TGraphicControl* c = Child(Panel);
    for (const TCase& k : cases) {
        SetMiddleEastLocale(k.MiddleEast);
        c->SetBiDiMode(k.Mode);
        EXPECT_EQ(c->UseRightToLeftAlignment(), k.Alignment) << k.Mode;
        EXPECT_EQ(c->UseRightToLeftReading(), k.Reading) << k.Mode;
        EXPECT_EQ(c->DrawTextBiDiModeFlags(Integer(DT_LEFT)), k.Flags) << k.Mode;
    }
    // Centred text stays centred.
    EXPECT_EQ(c->DrawTextBiDiModeFlags(Integer(DT_CENTER)), Integer(DT_CENTER | DT_RTLREADING));
}

TEST_F(ControlTest, ScaleForPPIScalesBoundsFontAndConstraints) {
    TGraphicControl* c = Child(Panel, Bounds(10, 20, 100, 30));
    c->GetFont()->SetHeight(-12);
    c->GetConstraints()->SetMaxWidth(200);
    c->GetMargins()->SetBounds(2, 2, 2, 2);
    const Integer before = c->GetCurrentPPI();
    ASSERT_EQ(before, 96);
    // Going from 96 to 144 multiplies by 1.5: the left edge 10 becomes 15, the width 100 becomes
    // 150, the font height -12 becomes -18, the maximum width 200 becomes 300 and a margin of 2
    // becomes 3.
    c->ScaleForPPI(144);
    EXPECT_EQ(c->GetCurrentPPI(), 144);
    EXPECT_EQ(c->GetBoundsRect(), Bounds(15, 30, 150, 45));
    EXPECT_EQ(c->GetFont()->GetHeight(), -18);
    EXPECT_EQ(c->GetConstraints()->GetMaxWidth(), 300);
    EXPECT_EQ(c->GetMargins()->GetLeft(), 3);
    // A container scales its children with it.
    TGraphicControl* inner = Child(Panel, Bounds(0, 0, 40, 40));
    // The panel and the new child are both still at 96, so 192 doubles them and 40 becomes 80. The
    // first child is at 144 already and would not double, which is why a new one is used.
    Panel->ScaleForPPI(192);
    EXPECT_EQ(inner->GetBoundsRect(), Bounds(0, 0, 80, 80));
    EXPECT_THROW(c->ScaleForPPI(0), EInvalidOperation);
}

TEST_F(ControlTest, WheelTurnsInWholeNotchesAndUnhandledGoToTheParent) {
    TGraphicControl* c = Child(Panel);
    std::vector<std::string> log;
    c->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
        log.push_back("down");
        Handled = true;
    };
    Panel->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& Handled) {
        log.push_back("parent up");
        Handled = true;
    };
    // The turn travels in the high word of wParam, and the cast to Word keeps the bits of a
    // negative turn. The result is 1 when a handler took the turn and 0 when none did.
    auto turn = [&](SmallInt delta) {
        return c->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, Word(delta)), 0);
    };
    EXPECT_EQ(turn(120), 1); // the child has no handler for up: the parent's
    // The control keeps the half notch and adds the next one to it: -60 and -60 make the -120 of
    // one whole notch, which calls OnMouseWheelDown once.
    EXPECT_EQ(turn(-60), 0); // half a notch: nothing yet
    EXPECT_EQ(turn(-60), 1);
    EXPECT_EQ(turn(-240), 1); // two notches
    // The two halves give one "down" and the turn of -240 gives two, three in all after the
    // parent's entry.
    EXPECT_EQ(log, (std::vector<std::string>{"parent up", "down", "down", "down"}));
    // OnMouseWheel sees the raw turn first and may take it.
    c->OnMouseWheel = [&](TObject*, TShiftState, Integer Delta, TPoint, bool& Handled) {
        log.push_back("wheel " + std::to_string(Delta));
        Handled = true;
    };
    log.clear();
    EXPECT_EQ(turn(-120), 1);
    // No "down" follows although the turn is a whole notch, because OnMouseWheel has set Handled.
    EXPECT_EQ(log, (std::vector<std::string>{"wheel -120"}));
}

TEST_F(ControlTest, TheParentRoutesClicksToGraphicChildren) {
    TGraphicControl* c = Child(Panel, Bounds(20, 20, 60, 30));
    c->SetControlStyle({csClickEvents, csCaptureMouse, csDoubleClicks});
    std::vector<std::string> log;
    c->OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, Integer X, Integer Y) {
        log.push_back("down " + std::to_string(X) + "," + std::to_string(Y) + (Shift.Contains(ssDouble) ? " double" : ""));
    };
    c->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { log.push_back("up"); };
    c->OnClick = [&](TObject*) { log.push_back("click"); };
    c->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
    // The point is in the child's own coordinates and arrives as 5,6, although the child sits at
    // 20,20 in the panel.
    Click(c, {5, 6});
    // On release OnClick runs before OnMouseUp. The test that frees a control in its click handler
    // builds on this order.
    EXPECT_EQ(log, (std::vector<std::string>{"down 5,6", "click", "up"}));
    log.clear();
    DoubleClick(c);
    // Without a point the press lands in the middle, 30,15 of a control of 60 by 30. The second
    // press gives OnDblClick and then OnMouseDown with ssDouble, and its release gives no second
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"down 30,15", "click", "up", "dblclick", "down 30,15 double", "up"}));
    // A press outside the child goes to the panel.
    log.clear();
    bool panelDown = false;
    Panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { panelDown = true; };
    Click(Panel, {200, 150});
    EXPECT_TRUE(panelDown);
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, AControlFreedByItsOwnClickHandlerIsGone) {
    // A graphic control and a windowed control, each freed by its own click.
    TGraphicControl* g = Child(Panel, Bounds(20, 20, 60, 30));
    g->SetControlStyle({csClickEvents, csCaptureMouse});
    bool upAfter = false;
    g->OnClick = [g](TObject*) { delete g; };
    // OnMouseUp would normally come right after OnClick, so this flag shows whether the release
    // still goes on to a control that has been deleted.
    g->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { upAfter = true; };
    Click(g, {5, 5});
    EXPECT_EQ(Panel->GetControlCount(), 0);
    EXPECT_FALSE(upAfter);

    auto* w = new TWinControl(Form);
    // The panel ends at 210, so a top of 220 keeps this control clear of it and the click reaches
    // it.
    w->SetBounds(20, 220, 60, 30);
    w->SetParent(Form);
    w->SetControlStyle({csClickEvents, csCaptureMouse});
    // The handle is taken beforehand because w cannot be asked for it after its click handler has
    // run.
    const HWND h = w->GetHandle();
    w->OnClick = [w](TObject*) { delete w; };
    Click(w);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Form->GetControlCount(), 1); // the panel
    // The form goes on taking input.
    bool formDown = false;
    Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { formDown = true; };
    // This point lies outside both the panel and the place where the freed control was, so the
    // press is for the form itself.
    Click(Form, {350, 250});
    EXPECT_TRUE(formDown);
}

TEST_F(ControlTest, TheMouseEntersAndLeavesControls) {
    TGraphicControl* c = Child(Panel, Bounds(20, 20, 60, 30));
    std::vector<std::string> log;
    auto watch = [&](TControl* control, const char* name) {
        control->OnMouseEnter = [&log, name](TObject*) { log.push_back(std::string(name) + " enter"); };
        control->OnMouseLeave = [&log, name](TObject*) { log.push_back(std::string(name) + " leave"); };
    };
    watch(c, "child");
    watch(Panel, "panel");
    watch(Form, "form");
    // Mouse input is given in screen coordinates. The events are in the log when moveTo returns,
    // because Pump has handled the queued move.
    auto moveTo = [&](TControl* control, TPoint p) {
        QueueMouseInput(WM_MOUSEMOVE, control->ClientToScreen(p));
        Pump();
    };
    moveTo(Panel, {200, 150});
    moveTo(Panel, {210, 150}); // still there: nothing new
    moveTo(c, {5, 5});
    moveTo(Form, {380, 250});
    // One control at a time counts as having the mouse: going onto the child leaves the panel,
    // although the child lies on it. The second move stays in the panel and logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"panel enter", "panel leave", "child enter", "child leave",
                                              "form enter"}));
}

// A form freed with the graphic child the mouse is over takes that child
// out of the mouse's reach: moving another control afterwards touches
// nothing that is gone.
TEST_F(ControlTest, AChildUnderTheMouseFreedWithItsFormIsForgotten) {
    auto* other = new TForm(nullptr);
    other->SetBounds(500, 100, 300, 200);
    other->Show();
    // Child makes Form the owner, so this control is freed below as a child of the other form and
    // not by its owner.
    TGraphicControl* c = Child(other, Bounds(20, 20, 60, 30));
    QueueMouseInput(WM_MOUSEMOVE, c->ClientToScreen({5, 5}));
    Pump();
    delete other;
    auto* moved = new TWinControl(Form);
    moved->SetParent(Panel);
    moved->SetParent(Form);
    EXPECT_EQ(moved->GetParent(), Form);
}

TEST_F(ControlTest, TheContextMenuOpensThePopupMenuUnlessOnContextPopupTakesIt) {
    TGraphicControl* c = Child(Panel, Bounds(20, 20, 60, 30));
    auto* menu = new TPopupMenu(Form);
    int copied = 0;
    menu->GetItems()->Add(NewItem(u"&Copy", scNone, false, true, [&](TObject*) { ++copied; }));
    c->SetPopupMenu(menu);
    // The choice is named without the ampersand of the caption and must be queued before the menu
    // opens.
    test::ScriptPopupChoices({u"Copy"});
    // WM_CONTEXTMENU carries a screen position, so the client point is converted first.
    const TPoint at = c->ClientToScreen({5, 6});
    c->Perform(WM_CONTEXTMENU, 0, PointToLParam(at));
    Pump();
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    EXPECT_EQ(test::PopupsShown()[0].Point, at);
    EXPECT_EQ(menu->GetPopupComponent(), c);
    EXPECT_EQ(copied, 1);
    // From the keyboard the menu opens at the control's corner.
    c->Perform(WM_CONTEXTMENU, 0, PointToLParam({-1, -1}));
    // The position -1,-1 is how WM_CONTEXTMENU marks a request from the keyboard; it is not a
    // place on the screen.
    EXPECT_EQ(test::PopupsShown().back().Point, c->ClientToScreen({0, 0}));
    // OnContextPopup may take it.
    c->OnContextPopup = [](TObject*, TPoint, bool& Handled) { Handled = true; };
    EXPECT_EQ(c->Perform(WM_CONTEXTMENU, 0, PointToLParam(at)), 1);
    // The count stays at the two popups from before, so the handler kept a third from opening.
    EXPECT_EQ(test::PopupsShown().size(), 2u);
    // The control forgets a menu that goes.
    delete menu;
    EXPECT_EQ(c->GetPopupMenu(), nullptr);
}

TEST_F(ControlTest, AParentCannotBeTheControlOrInsideIt) {
    auto* inner = new TWinControl(Form);
    inner->SetParent(Panel);
    // Either call would close a loop in the chain of parents: the panel in itself, or in a control
    // that already sits in the panel. The refused calls leave the old parent in place.
    EXPECT_THROW(Panel->SetParent(Panel), EInvalidOperation);
    EXPECT_THROW(Panel->SetParent(inner), EInvalidOperation);
    EXPECT_EQ(Panel->GetParent(), Form);
    EXPECT_THROW(Panel->GetControls(5), EListError);
}

TEST_F(ControlTest, ControlAtPosFindsTheTopmostVisibleChild) {
    TGraphicControl* below = Child(Panel, Bounds(0, 0, 100, 100));
    TGraphicControl* above = Child(Panel, Bounds(50, 50, 100, 100));
    auto* win = new TWinControl(Form);
    win->SetBounds(60, 60, 10, 10);
    win->SetParent(Panel);
    // The point 60,60 lies in all three children. The second argument lets disabled controls be
    // found and the third windowed ones; without the third, win is passed over and the upper
    // graphic child is the answer.
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, false), above);
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, false, true), win);
    EXPECT_EQ(Panel->ControlAtPos({10, 10}, false), below);
    above->SetEnabled(false);
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, false), below);
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, true), above);
    above->BringToFront();
    // The one brought forward last is on top, so the lower child now covers the upper one at the
    // shared point.
    below->BringToFront();
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, true), below);
    below->SetVisible(false);
    EXPECT_EQ(Panel->ControlAtPos({60, 60}, true), above);
    EXPECT_EQ(Panel->ControlAtPos({250, 150}, true), nullptr);
}

} // namespace
} // namespace velmora

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/bevel.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace velmora {
namespace {

class ControlStreamingTest : public test::ControlsTest {};

// A control that follows its parent's ShowHint stores neither, so it reads
// back still following it; one with its own stores it.
TEST_F(ControlStreamingTest, ShowHintIsStoredOnlyWhenItIsTheControlsOwn) {
    // Each entry builds a control for the owner it is given, so the same steps can run over
    // unrelated classes.
    const std::vector<std::pair<const char*, std::function<TControl*(TComponent*)>>> classes = {
        {"TPanel", [](TComponent* o) { return new TPanel(o); }},
        {"TButton", [](TComponent* o) { return new TButton(o); }},
        {"TCheckBox", [](TComponent* o) { return new TCheckBox(o); }},
        {"TLabel", [](TComponent* o) { return new TLabel(o); }},
        {"TBevel", [](TComponent* o) { return new TBevel(o); }},
        {"TImage", [](TComponent* o) { return new TImage(o); }},
        {"TToolBar", [](TComponent* o) { return new TToolBar(o); }},
        {"TStatusBar", [](TComponent* o) { return new TStatusBar(o); }},
    };
    TForm* form = ShowForm();
    for (const auto& [name, make] : classes) {
        for (bool own : {false, true}) {
            SCOPED_TRACE(std::string(name) + (own ? " own" : " parent's"));
            // There is no owner, so the test has to delete both this control and the copy read
            // back.
            TControl* control = make(nullptr);
            control->SetParent(form);
            // Setting the property ends the following, so in this round both ShowHint and
            // ParentShowHint have to appear in the text.
            if (own) control->SetShowHint(false);
            TBytesStream out{TBytes()};
            WriteComponent(&out, control);
            TBytes bytes = out.GetBytes();
            // The byte buffer may be longer than what was written, so it is cut to the stream's
            // size before it is converted and read.
            bytes.resize(std::size_t(out.GetSize()));
            const std::string text = StringToUtf8(ObjectBinaryToText(bytes));
            EXPECT_EQ(text.find("ShowHint = False") != std::string::npos, own) << text;
            EXPECT_EQ(text.find("ParentShowHint = False") != std::string::npos, own) << text;
            TControl* back = make(nullptr);
            TBytesStream in(bytes);
            ReadComponent(&in, back);
            back->SetParent(form);
            // The copy joins the form before this check, so the flag that was read must also hold
            // once there is a parent to follow.
            EXPECT_EQ(back->GetParentShowHint(), !own);
            delete back;
            delete control;
        }
    }
    delete form;
}

} // namespace
} // namespace velmora
