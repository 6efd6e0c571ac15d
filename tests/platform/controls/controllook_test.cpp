/*
 * Checks how controls look and how they pass requests up to their parents: the 3D look, borders,
 * bevels, themed backgrounds, gestures, F1 help and mirroring. Make builds a TLookLogged on the
 * fixture's form or inside another control, and each one writes the 3D-look messages it hears into
 * the shared Log, so their order can be compared. Other results are read from properties, from the
 * styles of the real window or from painted pixels, and the pixels count only after Pump has let
 * the painting run. Tests that need program-wide settings, such as NewStyleControls or the themed
 * state, change them in their own body.
 */
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/controls/panels.h"
#include "platform/controls/touchmanager.h"
#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// A windowed control that logs the 3D-look messages it hears.
class TLookLogged : public TWinControl {
    VELMORA_CLASS(TLookLogged, TWinControl)
public:
    TLookLogged(TComponent* AOwner, std::vector<std::string>* Log, std::string Name)
        : TWinControl(AOwner), FLog(Log), FName(std::move(Name)) {}

protected:
    // The entry is written before the message is handled, so a control stands in the log ahead of
    // the children its handling goes on to tell.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_CTL3DCHANGED) FLog->push_back(FName + ":CM_CTL3DCHANGED");
        if (Message.Msg == CM_PARENTCTL3DCHANGED) FLog->push_back(FName + ":CM_PARENTCTL3DCHANGED");
        TWinControl::WndProc(Message);
    }

private:
    // This points to the fixture's Log, which must outlive the control. It does, as TearDown
    // deletes the form and its controls while the fixture still exists.
    std::vector<std::string>* FLog;
    std::string FName;
};

class ControlLookTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
    }
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    TLookLogged* Make(const char* Name, TWinControl* Parent, TRect R) {
        auto* c = new TLookLogged(Form, &Log, Name);
        c->SetBoundsRect(R);
        c->SetParent(Parent);
        return c;
    }
    // Both helpers ask for the handle anew on each call, because a change of look can make the
    // window again and an old handle would then be of no use.
    static DWORD ExStyle(TWinControl* C) { return DWORD(GetWindowLong(C->GetHandle(), GWL_EXSTYLE)); }
    static DWORD Style(TWinControl* C) { return DWORD(GetWindowLong(C->GetHandle(), GWL_STYLE)); }

    TForm* Form = nullptr;
    std::vector<std::string> Log;
};

TEST_F(ControlLookTest, Ctl3DFollowsTheParentChainUntilAControlHasItsOwn) {
    TLookLogged* outer = Make("Outer", Form, Bounds(0, 0, 300, 200));
    TLookLogged* middle = Make("Middle", outer, Bounds(10, 10, 200, 150));
    TLookLogged* inner = Make("Inner", middle, Bounds(10, 10, 100, 100));
    // Putting the controls in place can log messages too, and only those of the calls below are to
    // be compared.
    Log.clear();

    outer->SetCtl3D(false);
    EXPECT_FALSE(outer->GetParentCtl3D()) << "a value of its own stops following the form";
    EXPECT_FALSE(middle->GetCtl3D());
    EXPECT_FALSE(inner->GetCtl3D());
    EXPECT_TRUE(middle->GetParentCtl3D());
    EXPECT_TRUE(inner->GetParentCtl3D());
    // The change runs down the chain: each follower first hears that its parent changed, then that
    // its own look did, and only then is its child told. Outer has no parent entry because the
    // change began there.
    const std::vector<std::string> expected = {
        "Outer:CM_CTL3DCHANGED",  "Middle:CM_PARENTCTL3DCHANGED", "Middle:CM_CTL3DCHANGED",
        "Inner:CM_PARENTCTL3DCHANGED", "Inner:CM_CTL3DCHANGED"};
    EXPECT_EQ(Log, expected);

    // The middle one takes its own value: the change above it no longer reaches it.
    middle->SetCtl3D(true);
    EXPECT_TRUE(inner->GetCtl3D());
    // Outer is already false, so it goes to true and back to make real changes that could reach
    // the middle one, and it ends on the value opposite to the middle's.
    outer->SetCtl3D(true);
    outer->SetCtl3D(false);
    EXPECT_TRUE(middle->GetCtl3D());
    EXPECT_TRUE(inner->GetCtl3D());

    // Following the parent again takes its value at once.
    middle->SetParentCtl3D(true);
    EXPECT_FALSE(middle->GetCtl3D());
    EXPECT_FALSE(inner->GetCtl3D());

    // A control moved under another parent takes that parent's look.
    TLookLogged* other = Make("Other", Form, Bounds(0, 0, 50, 50));
    // The new control follows the form, which has kept its 3D look throughout, so moving the inner
    // one here turns it from false to true.
    EXPECT_TRUE(other->GetCtl3D());
    inner->SetParent(other);
    EXPECT_TRUE(inner->GetCtl3D());
}

TEST_F(ControlLookTest, ASingleBorderIsTheSunkenEdgeOnlyWithCtl3DAndNewStyleControls) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    EXPECT_TRUE(ExStyle(edit) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(Style(edit) & WS_BORDER);

    // The change makes the window again in the other look, keeping the text.
    edit->SetText(u"kept");
    edit->SetCtl3D(false);
    EXPECT_FALSE(ExStyle(edit) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(Style(edit) & WS_BORDER);
    EXPECT_EQ(edit->GetText(), u"kept");

    edit->SetCtl3D(true);
    // This switch belongs to the whole program and setting it tells no control, so RecreateWnd is
    // called to work out the window styles again. Ctl3D is back to true, so the switch alone makes
    // the difference.
    NewStyleControls = false;
    edit->RecreateWnd();
    EXPECT_FALSE(ExStyle(edit) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(Style(edit) & WS_BORDER);
}

TEST_F(ControlLookTest, BevelsTakeRoomFromTheClientAreaOnTheEdgesNamed) {
    struct Case {
        const char* Name;
        TBevelKind Kind;
        TBevelCut Inner, Outer;
        TBevelEdges Edges;
        Integer Width;
        TRect Margins; // left, top, right, bottom
    };
    // A margin is the bevel width times the number of cuts other than bvNone, on the named edges
    // only. With width 2, bvLowered and bvSpace make 4 at the left and bottom and nothing
    // elsewhere; bvSpace takes room like any other cut. The kind bkNone switches the whole bevel
    // off.
    const TBevelEdges all{beLeft, beTop, beRight, beBottom};
    const Case cases[] = {
        {"no kind: no bevel", bkNone, bvRaised, bvLowered, all, 1, {0, 0, 0, 0}},
        {"both cuts", bkTile, bvRaised, bvLowered, all, 1, {2, 2, 2, 2}},
        {"one cut, wide", bkFlat, bvNone, bvRaised, all, 3, {3, 3, 3, 3}},
        {"left and bottom only", bkSoft, bvLowered, bvSpace, TBevelEdges{beLeft, beBottom}, 2, {4, 0, 0, 4}},
        {"no cuts", bkTile, bvNone, bvNone, all, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLookLogged* box = Make("Box", Form, Bounds(10, 10, 100, 60));
        box->SetBevelKind(c.Kind);
        box->SetBevelInner(c.Inner);
        box->SetBevelOuter(c.Outer);
        box->SetBevelEdges(c.Edges);
        box->SetBevelWidth(c.Width);
        EXPECT_EQ(box->BevelMargins(), c.Margins);
        // For the case with left and bottom only, this gives 100 - 4 - 0 = 96 across and 60 - 0 -
        // 4 = 56 down.
        EXPECT_EQ(box->GetClientWidth(), 100 - c.Margins.Left - c.Margins.Right);
        EXPECT_EQ(box->GetClientHeight(), 60 - c.Margins.Top - c.Margins.Bottom);
        TRect window;
        GetWindowRect(box->GetHandle(), window);
        // The start of the client area on the screen, less the corner of the window, shows that
        // the room is really taken at the left and top and not merely off the size.
        const TPoint origin = box->ClientToScreen({0, 0});
        EXPECT_EQ(origin.X - window.Left, c.Margins.Left);
        EXPECT_EQ(origin.Y - window.Top, c.Margins.Top);
        delete box;
    }
}

TEST_F(ControlLookTest, ARaisedBevelPaintsItsLightAndDarkEdges) {
    TLookLogged* box = Make("Box", Form, Bounds(10, 10, 100, 60));
    box->SetColor(clWhite);
    box->SetBevelKind(bkTile);
    box->SetBevelOuter(bvRaised);
    // With one cut the bevel is a single pixel wide, so there is one colour to check on each side.
    box->SetBevelInner(bvNone);
    Pump();
    // The bevel is outside the client area: client x -1 is its left edge.
    const Integer right = box->GetClientWidth();
    EXPECT_EQ(test::PixelOf(Form, box, {-1, 20}), ColorToRGB(cl3DLight));
    EXPECT_EQ(test::PixelOf(Form, box, {right, 20}), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(test::PixelOf(Form, box, {right - 1, 20}), ColorToRGB(clWhite));

    box->SetBevelOuter(bvLowered);
    Pump();
    EXPECT_EQ(test::PixelOf(Form, box, {-1, 20}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(test::PixelOf(Form, box, {right, 20}), ColorToRGB(clBtnHighlight));
}

TEST_F(ControlLookTest, ABevelWidthBelowOneIsRefused) {
    TLookLogged* box = Make("Box", Form, Bounds(10, 10, 100, 60));
    EXPECT_THROW(box->SetBevelWidth(0), EInvalidOperation);
    // The refused call leaves the width as it was.
    EXPECT_EQ(box->GetBevelWidth(), 1);
}

TEST_F(ControlLookTest, TheLookPropertiesArePublishedByName) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    struct Case {
        const char16_t* Name;
        Int64 Value;
    };
    // Booleans and enumerations both travel as whole numbers here, so one pair of calls can write
    // and read back every row.
    const Case cases[] = {{u"Ctl3D", 0}, {u"ParentCtl3D", 0}, {u"BevelKind", bkFlat}, {u"BevelInner", bvLowered},
                          {u"BevelOuter", bvNone}, {u"BevelWidth", 2}, {u"ImeMode", imHira}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        ASSERT_NE(GetPropInfo(edit, c.Name), nullptr);
        SetOrdProp(edit, c.Name, c.Value);
        EXPECT_EQ(GetOrdProp(edit, c.Name), c.Value);
    }
    // By-name writers may spell it as they like ("ctl3D").
    SetOrdProp(edit, u"ctl3D", 1);
    EXPECT_TRUE(edit->GetCtl3D());
    SetStrProp(edit, u"ImeName", u"none here");
    EXPECT_EQ(edit->GetImeName(), u"none here");
    EXPECT_NE(GetPropInfo(edit, u"StyleElements"), nullptr);
    EXPECT_EQ(GetObjectProp(edit, u"Touch"), edit->GetTouch());
    EXPECT_NE(GetPropInfo(edit, u"OnGesture"), nullptr);
    EXPECT_NE(GetPropInfo(edit, u"HelpContext"), nullptr);
}

TEST_F(ControlLookTest, AControlWithParentBackgroundErasesThroughItsParentUnderThemes) {
    TLookLogged* parent = Make("Parent", Form, Bounds(10, 10, 200, 120));
    parent->SetColor(clRed);
    TLookLogged* child = Make("Child", parent, Bounds(20, 20, 80, 50));
    // Parent and child get different colours, so the pixel tells which of them painted the
    // background.
    child->SetColor(clBlue);
    child->SetParentBackground(true);
    Pump();
    EXPECT_EQ(test::PixelOf(Form, child, {5, 5}), ColorToRGB(clBlue)) << "the classic look keeps its own colour";

    SetAppThemed(true);
    // Invalidate marks the child for painting and Pump carries it out; without them the pixel
    // would still be from the earlier painting.
    child->Invalidate();
    Pump();
    EXPECT_EQ(test::PixelOf(Form, child, {5, 5}), ColorToRGB(clRed));

    child->SetParentBackground(false);
    child->Invalidate();
    Pump();
    EXPECT_EQ(test::PixelOf(Form, child, {5, 5}), ColorToRGB(clBlue));

    // Only elements that let the background through ask for it.
    HDC dc = GetDC(child->GetHandle());
    const TThemedElementDetails button = StyleServices()->GetElementDetails(tbPushButtonNormal);
    const TThemedElementDetails check = StyleServices()->GetElementDetails(tbCheckBoxCheckedNormal);
    // The last argument asks for drawing only where the element needs it. A push button covers its
    // whole area, so nothing is drawn, while a check box leaves some of the background showing.
    EXPECT_FALSE(StyleServices()->DrawParentBackground(child->GetHandle(), dc, &button, true));
    EXPECT_TRUE(StyleServices()->DrawParentBackground(child->GetHandle(), dc, &check, true));
    // With no element and no such condition given, the form having no parent is the one reason
    // left for false.
    EXPECT_FALSE(StyleServices()->DrawParentBackground(Form->GetHandle(), dc, nullptr, false)) << "no parent";
    ReleaseDC(child->GetHandle(), dc);
}

// ---- gestures

TEST_F(ControlLookTest, AGestureReachesTheControlUnderItInClientCoordinates) {
    TLookLogged* outer = Make("Outer", Form, Bounds(0, 0, 300, 200));
    TLookLogged* inner = Make("Inner", outer, Bounds(20, 30, 100, 100));
    std::vector<std::string> heard;
    TPoint where;
    inner->OnGesture = [&](TObject*, const TGestureEventInfo& Info, bool& Handled) {
        heard.push_back("Inner");
        where = Info.Location;
        // Only the start of a gesture is taken, so the same control later lets a gesture without
        // gfBegin go on to its parent.
        Handled = Info.Flags.Contains(gfBegin);
    };
    outer->OnGesture = [&](TObject*, const TGestureEventInfo& Info, bool& Handled) {
        heard.push_back("Outer");
        where = Info.Location;
        Handled = true;
    };
    TGestureEventInfo info;
    info.GestureID = igiPan;
    // The message carries a screen position, and each handler receives it converted to its own
    // client area.
    info.Location = inner->ClientToScreen({5, 7});
    info.Flags = {gfBegin};
    EXPECT_EQ(SendMessage(inner->GetHandle(), WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(heard, std::vector<std::string>{"Inner"});
    EXPECT_EQ(where, (TPoint{5, 7}));

    // Not handled: the parent is offered it, in its own coordinates.
    heard.clear();
    info.Flags = {};
    EXPECT_EQ(SendMessage(inner->GetHandle(), WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Inner", "Outer"}));
    // The inner control sits at 20,30 in the outer one, so its point 5,7 is 25,37 there.
    EXPECT_EQ(where, (TPoint{25, 37}));

    // A gesture the control does not take goes straight to the parent; without
    // passing through, nobody else hears it.
    heard.clear();
    // The control now takes only zooming, so the pan skips its handler altogether and goes to the
    // outer one.
    inner->GetTouch()->SetInteractiveGestures({igZoom});
    SendMessage(inner->GetHandle(), WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(heard, std::vector<std::string>{"Outer"});
    heard.clear();
    // Clearing the options also removes the passing on to the parent, so no handler runs and the
    // result is 0.
    inner->GetTouch()->SetInteractiveGestureOptions({});
    EXPECT_EQ(SendMessage(inner->GetHandle(), WM_GESTURE, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_TRUE(heard.empty());
}

// ---- help

TEST_F(ControlLookTest, F1AsksForTheHelpOfTheNearestControlThatHasSome) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    auto* edit = new TEdit(Form);
    edit->SetParent(panel);
    panel->SetHelpContext(42);
    // F1 starts at the focused edit, which has no help of its own, and goes up to the panel's 42.
    edit->SetFocus();

    test::KeyPress(VK_F1);
    ASSERT_EQ(Application->GetHelpRequests().size(), 1u);
    EXPECT_EQ(Application->GetHelpRequests()[0].Command, HELP_CONTEXT);
    EXPECT_EQ(Application->GetHelpRequests()[0].Context, 42);

    // A keyword, when that is the edit's kind of help.
    Application->SetHelpFile(u"guide.chm");
    edit->SetHelpKeyword(u"Customers");
    // Setting a keyword also switches the kind of help, so the edit now answers for itself and the
    // panel is no longer reached.
    EXPECT_EQ(edit->GetHelpType(), htKeyword);
    test::KeyPress(VK_F1);
    ASSERT_EQ(Application->GetHelpRequests().size(), 2u);
    EXPECT_EQ(Application->GetHelpRequests()[1].Command, HELP_KEY);
    EXPECT_EQ(Application->GetHelpRequests()[1].Keyword, u"Customers");
    EXPECT_EQ(Application->GetHelpRequests()[1].HelpFile, u"guide.chm");

    // OnHelp sees the request first and may keep it from the help system.
    Word command = 0;
    NativeInt data = 0;
    Application->OnHelp = [&](Word Command, NativeInt Data, bool& CallHelp) {
        command = Command;
        data = Data;
        // Clearing CallHelp stops the request before it is recorded, which is why the count stays
        // at two below.
        CallHelp = false;
        return true;
    };
    edit->SetHelpContext(7);
    test::KeyPress(VK_F1);
    // Setting a help context turned the kind back from keyword to context, although the keyword is
    // still there.
    EXPECT_EQ(command, HELP_CONTEXT);
    EXPECT_EQ(data, 7);
    EXPECT_EQ(Application->GetHelpRequests().size(), 2u);

    // Nobody with help: nothing is asked.
    Application->OnHelp = nullptr;
    edit->SetHelpContext(0);
    panel->SetHelpContext(0);
    test::KeyPress(VK_F1);
    // OnHelp is gone, so a request would be recorded as a third one. A context of zero counts as
    // no help, both for the edit and for the panel.
    EXPECT_EQ(Application->GetHelpRequests().size(), 2u);
}

// ---- mirroring

TEST_F(ControlLookTest, FlipChildrenMirrorsPositionsAndSwapsSideAlignment) {
    TLookLogged* box = Make("Box", Form, Bounds(0, 0, 200, 100));
    TLookLogged* free = Make("Free", box, Bounds(10, 10, 30, 20));
    TLookLogged* left = Make("Left", box, Bounds(0, 0, 25, 20));
    left->SetAlign(alLeft);
    TLookLogged* top = Make("Top", box, Bounds(0, 0, 50, 15));
    top->SetAlign(alTop);
    TLookLogged* nested = Make("Nested", free, Bounds(2, 2, 10, 10));

    // A position is mirrored as parent width less left less own width, here 200 - 10 - 30 = 160.
    // An aligned control changes sides instead, and its new alignment puts it at 175.
    box->FlipChildren(false);
    EXPECT_EQ(free->GetLeft(), 200 - 10 - 30);
    EXPECT_EQ(left->GetAlign(), alRight);
    EXPECT_EQ(left->GetLeft(), 200 - 25);
    EXPECT_EQ(top->GetAlign(), alTop);
    EXPECT_EQ(nested->GetLeft(), 2) << "one level only";

    // With true the children of children are mirrored as well. The first level has now been
    // mirrored twice and is back where it began, while the nested one was mirrored once: 30 - 2 -
    // 10 = 18.
    box->FlipChildren(true);
    EXPECT_EQ(free->GetLeft(), 10);
    EXPECT_EQ(left->GetAlign(), alLeft);
    EXPECT_EQ(nested->GetLeft(), 30 - 2 - 10);
}

} // namespace
} // namespace velmora
