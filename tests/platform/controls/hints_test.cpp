// The application's hints: the pause before a hint shows, its hiding, the
// short pause between hints, what the control and OnShowHint may change, and
// what takes a hint down.
#include "platform/controls/customcontrol.h"
#include "platform/controls/hintwindow.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// A control that records the hint messages it gets and can refuse a hint,
// narrow its cursor rectangle or change the pause.
class THinted : public TCustomControl {
    VELMORA_CLASS(THinted, TCustomControl)
public:
    explicit THinted(TComponent* AOwner) : TCustomControl(AOwner) {}
    bool Refuse = false;
    bool LeftHalfOnly = false;
    Integer Pause = -1;
    Integer Reshow = 0;
    std::vector<THintInfo> Shown;
    std::vector<WPARAM> PauseAsked;

protected:
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_HINTSHOW) {
            THintInfo* info = reinterpret_cast<THintInfo*>(Message.LParam);
            Shown.push_back(*info);
            if (LeftHalfOnly) info->CursorRect = Rect(0, 0, GetWidth() / 2, GetHeight());
            if (Reshow > 0) {
                info->ReshowTimeout = Reshow;
                info->HintStr += u" " + IntToStr(Integer(Shown.size()));
            }
            Message.Result = Refuse ? 1 : 0;
            return;
        }
        if (Message.Msg == CM_HINTSHOWPAUSE) {
            PauseAsked.push_back(Message.WParam);
            if (Pause >= 0) *reinterpret_cast<Integer*>(Message.LParam) = Pause;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

class HintsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm(Bounds(100, 100, 400, 300));
        A = Add(Rect(10, 10, 110, 50), u"Save|Saves the document");
        B = Add(Rect(150, 10, 250, 50), u"Open|Opens a document");
    }
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    THinted* Add(TRect Where, const String& Hint) {
        auto* c = new THinted(Form);
        c->SetBoundsRect(Where);
        c->SetHint(Hint);
        c->SetShowHint(true);
        c->SetParent(Form);
        return c;
    }
    static TPoint Centre(TControl* C) { return C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2}); }
    void Over(TControl* C) { test::MouseMove(Centre(C)); }
    static HWND HintWnd() { return FindWindow(u"THintWindow", u""); }
    // The text of the hint on the screen, empty when none shows.
    static String Showing() {
        HWND h = HintWnd();
        if (!h || !IsWindowVisible(h)) return String();
        Char text[256] = {};
        GetWindowText(h, text, 256);
        return String(text);
    }
    void Wait(UInt64 Ms) {
        Clock::Advance(Ms);
        Pump();
    }

    TForm* Form = nullptr;
    THinted* A = nullptr;
    THinted* B = nullptr;
};

TEST_F(HintsTest, ShowsTheShortPartAfterThePauseAndHidesAfterTheHidePause) {
    Over(A);
    EXPECT_EQ(Application->GetHint(), u"Saves the document"); // the long part, at once
    Wait(Application->GetHintPause() - 1);
    EXPECT_EQ(Showing(), u"");
    Wait(1);
    EXPECT_EQ(Showing(), u"Save");
    // Below the pointer, at its x.
    TRect r;
    GetWindowRect(HintWnd(), r);
    EXPECT_EQ(r.Left, Centre(A).X);
    EXPECT_GT(r.Top, Centre(A).Y);
    // Not active: the form keeps the activation.
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle());

    Wait(Application->GetHintHidePause() - 1);
    EXPECT_EQ(Showing(), u"Save");
    Wait(1);
    EXPECT_EQ(Showing(), u"");
    // It stays hidden while the pointer stays on the control.
    test::MouseMove(A->ClientToScreen({51, 21}));
    Wait(10000);
    EXPECT_EQ(Showing(), u"");
}

TEST_F(HintsTest, MovingToAnotherControlTakesTheShortPause) {
    Application->SetHintShortPause(50);
    Over(A);
    Wait(Application->GetHintPause());
    ASSERT_EQ(Showing(), u"Save");
    Over(B);
    EXPECT_EQ(Showing(), u"") << "the old hint goes at once";
    Wait(49);
    EXPECT_EQ(Showing(), u"");
    Wait(1);
    EXPECT_EQ(Showing(), u"Open");
    EXPECT_EQ(Application->GetHint(), u"Opens a document");
    // Over the form, which shows no hints, everything is cancelled: the next
    // hint waits the full pause again.
    test::MouseMove(Form->ClientToScreen({300, 200}));
    EXPECT_EQ(Showing(), u"");
    EXPECT_EQ(Application->GetHint(), u"");
    Over(A);
    Wait(50);
    EXPECT_EQ(Showing(), u"");
    Wait(Application->GetHintPause() - 50);
    EXPECT_EQ(Showing(), u"Save");
}

TEST_F(HintsTest, TheHintInfoAndOnShowHint) {
    Over(A);
    Wait(Application->GetHintPause());
    ASSERT_EQ(A->Shown.size(), 1u);
    const THintInfo& info = A->Shown[0];
    EXPECT_EQ(info.HintControl, A);
    EXPECT_EQ(info.HintStr, u"Save");
    EXPECT_EQ(info.HintColor, clInfoBk);
    EXPECT_EQ(info.HideTimeout, Application->GetHintHidePause());
    EXPECT_EQ(info.ReshowTimeout, 0);
    EXPECT_EQ(info.HintMaxWidth, Screen->GetWidth());
    EXPECT_EQ(info.CursorRect, A->GetClientRect());
    EXPECT_EQ(info.CursorPos, (TPoint{50, 20}));
    EXPECT_EQ(info.HintWindowClass, HintWindowClass);
    Application->CancelHint();

    // The handler changes text, place and colour, and can refuse.
    bool refuse = false;
    Application->OnShowHint = [&](String& HintStr, bool& CanShow, THintInfo& Info) {
        HintStr = u"Changed " + HintStr;
        Info.HintPos = {5, 6};
        Info.HintColor = clYellow;
        if (refuse) CanShow = false;
    };
    Over(B);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"Changed Open");
    TRect r;
    GetWindowRect(HintWnd(), r);
    EXPECT_EQ(r.TopLeft(), (TPoint{5, 6}));
    auto* w = dynamic_cast<THintWindow*>(FindControl(HintWnd()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetColor(), clYellow);

    refuse = true;
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
}

TEST_F(HintsTest, TheControlRefusesOrNarrowsItsHint) {
    A->Refuse = true;
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
    EXPECT_EQ(A->Shown.size(), 1u);
    // No new attempt while the pointer stays in the control...
    test::MouseMove(A->ClientToScreen({53, 20}));
    Wait(Application->GetHintPause() * 2);
    EXPECT_EQ(A->Shown.size(), 1u);

    // ...but a narrowed cursor rectangle makes each part a hint of its own.
    A->Refuse = false;
    A->LeftHalfOnly = true;
    Application->CancelHint();
    test::MouseMove(A->ClientToScreen({10, 10}));
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"Save");
    EXPECT_EQ(A->Shown.size(), 2u);
    test::MouseMove(A->ClientToScreen({20, 10}));
    EXPECT_EQ(Showing(), u"Save") << "still inside the rectangle";
    test::MouseMove(A->ClientToScreen({80, 10}));
    EXPECT_EQ(Showing(), u"");
    Wait(Application->GetHintShortPause());
    EXPECT_EQ(Showing(), u"Save");
    EXPECT_EQ(A->Shown.size(), 3u);
}

TEST_F(HintsTest, AReshowTimeoutShowsTheHintAnew) {
    // A hint that follows something changing (a clock, a progress).
    A->Reshow = 300;
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"Save 1");
    Wait(299);
    EXPECT_EQ(Showing(), u"Save 1");
    Wait(1);
    EXPECT_EQ(Showing(), u"Save 2");
    Wait(300 * 10);
    EXPECT_EQ(Showing(), u"Save 12") << "no hide pause while it reshows";
    // Once the control stops asking for it, the hide pause applies again.
    A->Reshow = 0;
    Wait(300);
    EXPECT_EQ(Showing(), u"Save");
    Wait(Application->GetHintHidePause());
    EXPECT_EQ(Showing(), u"");
}

TEST_F(HintsTest, TheControlChangesThePause) {
    A->Pause = 1000;
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
    Wait(1000 - Application->GetHintPause());
    EXPECT_EQ(Showing(), u"Save");
    // Asked with "no hint active" first, with "active" when moving on.
    B->Pause = 0;
    Over(B);
    EXPECT_EQ(Showing(), u"Open") << "a pause of 0 shows at once";
    EXPECT_EQ(A->PauseAsked, std::vector<WPARAM>{0});
    EXPECT_EQ(B->PauseAsked, std::vector<WPARAM>{1});
}

TEST_F(HintsTest, KeysClicksAndLeavingTakeTheHintDown) {
    struct TCase {
        const char* Name;
        std::function<void()> Act;
    };
    const std::vector<TCase> cases{
        {"leave",
         [] {
             test::MouseMove(TPoint{700, 700});
         }},
        {"key", [this] { PressKey(VK_SHIFT); }},
        {"click", [this] { Click(A); }},
        {"leave after a click",
         [] {
             test::MouseMove(TPoint{700, 700});
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::MouseMove(TPoint{700, 700});
        Application->CancelHint();
        Over(A);
        Wait(Application->GetHintPause());
        ASSERT_EQ(Showing(), u"Save");
        c.Act();
        EXPECT_EQ(Showing(), u"");
        Wait(Application->GetHintShortPause());
        EXPECT_EQ(Showing(), u"") << "cancelled, not only hidden";
    }
}

TEST_F(HintsTest, ShowHintFollowsTheParentsAndTheApplication) {
    // A child without a hint of its own shows its parent's text when it
    // takes its ShowHint from the parent.
    auto* child = new THinted(A);
    child->SetBoundsRect(Rect(5, 5, 25, 25));
    child->SetParent(A);
    EXPECT_TRUE(child->GetParentShowHint());
    EXPECT_TRUE(child->GetShowHint());
    test::MouseMove(child->ClientToScreen({10, 10}));
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"Save");
    ASSERT_EQ(child->Shown.size(), 1u) << "the child takes ShowHint from its parent";
    EXPECT_EQ(child->Shown[0].HintControl, child);
    EXPECT_EQ(child->Shown[0].HintStr, u"Save");
    Application->CancelHint();

    // ShowHint off on the control: no hint.
    B->SetShowHint(false);
    Over(B);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");

    // Off in the application: none anywhere, and the window goes.
    Over(A);
    Wait(Application->GetHintPause());
    ASSERT_EQ(Showing(), u"Save");
    Application->SetShowHint(false);
    EXPECT_EQ(HintWnd(), nullptr);
    test::MouseMove(A->ClientToScreen({50, 25}));
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
}

TEST_F(HintsTest, ActivateAndCancelByTheProgram) {
    Application->ActivateHint(Centre(B));
    EXPECT_EQ(Showing(), u"Open");
    Application->CancelHint();
    EXPECT_EQ(Showing(), u"");
    // Nothing under the point: nothing shows.
    Application->ActivateHint(TPoint{700, 700});
    EXPECT_EQ(Showing(), u"");
    // The colour of the application's hints.
    Application->SetHintColor(clAqua);
    Application->ActivateHint(Centre(A));
    auto* w = dynamic_cast<THintWindow*>(FindControl(HintWnd()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetColor(), clAqua);
}

TEST_F(HintsTest, AHintControlFreedDuringThePauseOrTheHint) {
    Over(A);
    delete A;
    A = nullptr;
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
    Over(B);
    Wait(Application->GetHintPause());
    ASSERT_EQ(Showing(), u"Open");
    delete B;
    B = nullptr;
    EXPECT_EQ(Showing(), u"");
    Wait(Application->GetHintHidePause());
    EXPECT_EQ(Showing(), u"");
}

TEST_F(HintsTest, AnExceptionInOnShowHintReachesTheApplication) {
    Application->OnShowHint = [](String&, bool&, THintInfo&) { throw EInvalidOperation(u"no hints today"); };
    Over(A);
    Wait(Application->GetHintPause());
    EXPECT_EQ(Showing(), u"");
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"no hints today");
}

TEST(HintText, ShortAndLongParts) {
    struct TCase {
        String Hint, Short, Long;
    };
    const std::vector<TCase> cases{
        {u"Save|Saves the document", u"Save", u"Saves the document"},
        {u"Save", u"Save", u"Save"},
        {u"", u"", u""},
        {u"|Only long", u"", u"Only long"},
        {u"Only short|", u"Only short", u""},
        {u"a|b|c", u"a", u"b|c"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GetShortHint(c.Hint), c.Short);
        EXPECT_EQ(GetLongHint(c.Hint), c.Long);
    }
}

} // namespace
} // namespace velmora
