/*
 * Exercises windowed controls on a live form: the order of focus messages, keyboard dispatch, tab
 * order, and how real windows follow their controls. A fixture shows one form for each test, and a
 * factory hangs logging controls on it that all append to one shared log. Tests usually set the
 * scene, clear the log, perform one action and compare the complete sequence, so an entry too many
 * fails as surely as one missing. Key tests drive simulated input through the message loop instead
 * of calling handlers, and the window tests check the control's own record against what the system
 * reports for its handle.
 */
#include "platform/controls/wincontrol.h"

#include "platform/controls/forms.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// A windowed control that logs its focus messages and events by name.
class TLogged : public TWinControl {
    VELMORA_CLASS(TLogged, TWinControl)
public:
    // The log is borrowed, not owned, so it must outlive the control. The event entries come from
    // ordinary handlers set here, so a test that assigns its own OnExit or OnEnter also removes
    // that entry from the log.
    TLogged(TComponent* AOwner, std::vector<std::string>* Log, const char* Name)
        : TWinControl(AOwner), FLog(Log), FName(Name) {
        SetTabStop(true);
        OnEnter = [this](TObject*) { Add("OnEnter"); };
        OnExit = [this](TObject*) { Add("OnExit"); };
    }
    // The dialog code the control answers (DLGC_WANTTAB ...).
    LRESULT DlgCode = 0;

protected:
    // Each message is logged before the inherited handling runs. That is why "A:CM_EXIT" comes
    // before "A:OnExit": the event is fired from inside the inherited call.
    void WndProc(TMessage& Message) override {
        switch (Message.Msg) {
        case WM_SETFOCUS: Add("WM_SETFOCUS"); break;
        case WM_KILLFOCUS: Add("WM_KILLFOCUS"); break;
        case CM_ENTER: Add("CM_ENTER"); break;
        case CM_EXIT: Add("CM_EXIT"); break;
        // Answered without the inherited handling, so DlgCode alone decides which keys the control
        // claims. The default 0 claims none.
        case WM_GETDLGCODE: Message.Result = DlgCode; return;
        default: break;
        }
        TWinControl::WndProc(Message);
    }

private:
    void Add(const char* what) { FLog->push_back(FName + ":" + what); }
    std::vector<std::string>* FLog;
    std::string FName;
};

class WinControlTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
    }
    // The form goes first, while the log is still alive, because controls being destroyed may
    // still write to it. The controls from Make are owned by the form and go with it.
    void TearDown() override {
        delete Form;
        ControlsTest::TearDown();
    }
    // The owner is the form whatever the parent is, so nested controls need no separate cleanup.
    // Bounds are relative to the parent. The name is widened character by character, which suits
    // plain ASCII names only.
    TLogged* Make(const char* name, TWinControl* parent, TRect bounds) {
        auto* c = new TLogged(Form, &Log, name);
        c->SetName(String(name, name + std::char_traits<char>::length(name)));
        c->SetBoundsRect(bounds);
        c->SetParent(parent);
        return c;
    }
    TForm* Form = nullptr;
    std::vector<std::string> Log;
};

TEST_F(WinControlTest, FocusLeavesInnermostFirstAndEntersOutermostFirst) {
    TLogged* left = Make("Left", Form, Bounds(0, 0, 150, 200));
    TLogged* a = Make("A", left, Bounds(10, 10, 100, 20));
    TLogged* right = Make("Right", Form, Bounds(200, 0, 150, 200));
    TLogged* b = Make("B", right, Bounds(10, 10, 100, 20));
    a->SetFocus();
    // Drops the entries from focusing A, so that the log holds nothing but the move to B.
    Log.clear();

    b->SetFocus();
    // Both window messages come first, then the CM_ notifications. The exits climb from A to Left
    // and the entries descend from Right to B. The form contains both sides, so it is neither left
    // nor entered; being no TLogged, it could not show up here anyway.
    const std::vector<std::string> expected = {
        "A:WM_KILLFOCUS", "B:WM_SETFOCUS", "A:CM_EXIT",   "A:OnExit",   "Left:CM_EXIT",
        "Left:OnExit",    "Right:CM_ENTER", "Right:OnEnter", "B:CM_ENTER", "B:OnEnter",
    };
    EXPECT_EQ(Log, expected);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(Form->GetActiveControl(), b);
    EXPECT_EQ(Screen->GetActiveControl(), b);
    EXPECT_EQ(Screen->GetActiveCustomForm(), Form);

    // Within one container only the control itself is left and entered.
    TLogged* c = Make("C", right, Bounds(10, 40, 100, 20));
    Log.clear();
    c->SetFocus();
    EXPECT_EQ(Log, (std::vector<std::string>{"B:WM_KILLFOCUS", "C:WM_SETFOCUS", "B:CM_EXIT", "B:OnExit",
                                              "C:CM_ENTER", "C:OnEnter"}));

    // A hidden or disabled control cannot take the focus, nor one on no form.
    a->SetVisible(false);
    EXPECT_FALSE(a->CanFocus());
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
    // A is made visible again below and is itself enabled, so the second refusal can come only
    // from its disabled parent.
    left->SetEnabled(false);
    a->SetVisible(true);
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
    // The refused attempts must leave the focus where it was.
    EXPECT_TRUE(c->Focused());
    TWinControl orphan(nullptr);
    EXPECT_FALSE(orphan.CanFocus());
    EXPECT_THROW(orphan.SetFocus(), EInvalidOperation);
}

TEST_F(WinControlTest, AnExceptionFromOnExitKeepsTheFocus) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    TLogged* b = Make("B", Form, Bounds(10, 40, 100, 20));
    a->SetFocus();
    // Takes the place of the logging handler, so no "A:OnExit" appears from here on.
    a->OnExit = [](TObject*) { throw EInvalidOperation(u"value required"); };
    Log.clear();

    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
    EXPECT_TRUE(a->Focused());
    // Asks the system as well as the control: the window focus has already moved to B when OnExit
    // throws, so it has to be put back along with the form's and the screen's records.
    EXPECT_EQ(GetFocus(), a->GetHandle());
    EXPECT_EQ(Form->GetActiveControl(), a);
    EXPECT_EQ(Form->GetFocusedControl(), a);
    EXPECT_EQ(Screen->GetActiveControl(), a);
    // A search with rfind from position 0 matches only at the start, so npos means that the entry
    // does not begin with "B:CM_ENTER".
    for (const std::string& entry : Log) EXPECT_EQ(entry.rfind("B:CM_ENTER", 0), std::string::npos) << entry;

    // Once the control lets go, the move goes through.
    a->OnExit = nullptr;
    Log.clear();
    b->SetFocus();
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(Log, (std::vector<std::string>{"A:WM_KILLFOCUS", "B:WM_SETFOCUS", "A:CM_EXIT", "B:CM_ENTER",
                                              "B:OnEnter"}));
}

TEST_F(WinControlTest, AControlThatTakesTheFocusBackInOnExitIsEnteredAgain) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    TLogged* b = Make("B", Form, Bounds(10, 40, 100, 20));
    a->SetFocus();
    // The data-aware pattern: a failed write takes the focus back and lets
    // the error go on.
    a->OnExit = [a](TObject*) {
        // Runs nested inside b->SetFocus(), while A is still being left. The exception then
        // unwinds through both moves.
        a->SetFocus();
        throw EInvalidOperation(u"cannot post");
    };
    Log.clear();

    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(Form->GetActiveControl(), a);
    // A's first entry was cleared from the log, so the one counted here is the re-entry. Zero
    // would mean that A has the focus but was left without being entered again; two would mean
    // that the nested call and the recovery both entered it.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "A:CM_ENTER"), 1);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "B:CM_ENTER"), 0);
}

TEST_F(WinControlTest, ExceptionsFromHandlersEndAtTheMessageLoop) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    a->SetFocus();
    a->OnKeyDown = [](TObject*, Word&, TShiftState) { throw EConvertError(u"not a number"); };
    Application->OnException = [](TObject*, Exception*) {}; // no message box
    PressKey('X');
    // PressKey returned normally, so the exception was stopped on the way. It is recorded even
    // though the handler above does nothing with it.
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EConvertError");
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"not a number");
    // Abort is silent.
    Application->ClearLastException();
    a->OnKeyDown = [](TObject*, Word&, TShiftState) { Abort(); };
    PressKey('X');
    // The record was cleared before the second key press, so 0 shows that Abort added nothing to
    // the count.
    EXPECT_EQ(Application->GetExceptionCount(), 0);
}

TEST_F(WinControlTest, TabAndArrowKeysMoveAlongTheTabOrder) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    TLogged* b = Make("B", Form, Bounds(10, 40, 100, 20));
    TLogged* skipped = Make("Skipped", Form, Bounds(10, 70, 100, 20));
    TLogged* hidden = Make("Hidden", Form, Bounds(10, 100, 100, 20));
    TLogged* disabled = Make("Disabled", Form, Bounds(10, 130, 100, 20));
    TLogged* c = Make("C", Form, Bounds(10, 160, 100, 20));
    skipped->SetTabStop(false);
    hidden->SetVisible(false);
    disabled->SetEnabled(false);
    // Tab order is the list order unless changed.
    c->SetTabOrder(1);
    EXPECT_EQ(a->GetTabOrder(), 0);
    EXPECT_EQ(c->GetTabOrder(), 1);
    EXPECT_EQ(b->GetTabOrder(), 2);
    a->SetFocus();

    struct TStep {
        Word Key;
        TShiftState Shift;
        TWinControl* Expected;
    };
    const TStep steps[] = {
        {VK_TAB, {}, c},
        {VK_TAB, {}, b},
        {VK_TAB, {}, a},            // wraps round
        {VK_TAB, {ssShift}, b},     // backwards
        {VK_DOWN, {}, skipped},     // arrows ignore TabStop
        {VK_UP, {}, b},
    };
    // The steps form one walk: each starts where the one before ended, so rows cannot be reordered
    // or dropped alone. The third Tab leaves B, passes over Skipped, Hidden and Disabled, and
    // wraps to A.
    for (const TStep& s : steps) {
        PressKey(s.Key, s.Shift);
        EXPECT_TRUE(s.Expected->Focused()) << "after key " << s.Key << " focus is on "
                                           << (FindControl(GetFocus()) ? "another control" : "nothing");
    }
}

TEST_F(WinControlTest, AControlThatWantsTabKeepsIt) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    // Gives Tab somewhere to go, so that A keeping the focus proves something.
    TLogged* b = Make("B", Form, Bounds(10, 40, 100, 20));
    a->DlgCode = DLGC_WANTTAB;
    std::vector<Word> keys;
    a->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { keys.push_back(Key); };
    a->SetFocus();
    PressKey(VK_TAB);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(keys, std::vector<Word>{VK_TAB});
    (void)b;
}

// A default button in miniature: Enter clicks it unless the focused control
// wants Enter itself; Alt plus its accelerator clicks it too.
class TDefaultButton : public TWinControl {
    VELMORA_CLASS(TDefaultButton, TWinControl)
    VELMORA_MESSAGE_MAP(TDefaultButton)
public:
    using TWinControl::TWinControl;
    int Clicks = 0;

protected:
    void CMDialogKey(TCMDialogKey& Message) {
        // A result of 1 marks the key as handled, which keeps it from the focused control. Other
        // dialog keys go on to the inherited handling.
        if (Message.CharCode() == VK_RETURN) {
            ++Clicks;
            Message.Result = 1;
            return;
        }
        VELMORA_INHERITED_MESSAGE(Message);
    }
    void CMDialogChar(TCMDialogChar& Message) {
        if (Message.CharCode() == 's' || Message.CharCode() == 'S') {
            ++Clicks;
            Message.Result = 1;
        }
    }
};

VELMORA_MESSAGES(TDefaultButton) {
    m.On(CM_DIALOGKEY, &TDefaultButton::CMDialogKey);
    m.On(CM_DIALOGCHAR, &TDefaultButton::CMDialogChar);
}

TEST_F(WinControlTest, DialogKeysAndCharactersReachTheControlsThatTakeThem) {
    TLogged* field = Make("Field", Form, Bounds(10, 10, 100, 20));
    auto* button = new TDefaultButton(Form);
    button->SetBounds(10, 40, 80, 25);
    button->SetParent(Form);
    std::vector<Word> fieldKeys;
    field->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { fieldKeys.push_back(Key); };
    field->SetFocus();

    PressKey(VK_RETURN);
    EXPECT_EQ(button->Clicks, 1);
    EXPECT_TRUE(fieldKeys.empty()); // the dialog key never reached the field

    // With this code the same Enter goes to the field: Clicks stays at 1 and the field records one
    // key.
    field->DlgCode = DLGC_WANTALLKEYS;
    PressKey(VK_RETURN);
    EXPECT_EQ(button->Clicks, 1);
    EXPECT_EQ(fieldKeys, std::vector<Word>{VK_RETURN});

    // Alt plus the accelerator.
    QueueKeyInput(VK_MENU, true);
    // Queued rather than pressed, so that S goes down and up while Alt is held. Nothing is
    // dispatched until Pump.
    QueueKeyInput('S', true);
    QueueKeyInput('S', false);
    QueueKeyInput(VK_MENU, false);
    Pump();
    // The field still has the focus and still asks for all keys, yet the accelerator gets past it.
    EXPECT_EQ(button->Clicks, 2);

    // A container hears its children's keys first (CM_CHILDKEY) and may take them.
    TLogged* panel = Make("Panel", Form, Bounds(150, 10, 200, 100));
    TLogged* inner = Make("Inner", panel, Bounds(5, 5, 50, 20));
    std::vector<Word> innerKeys;
    inner->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { innerKeys.push_back(Key); };
    // The previous procedure is captured by value and receives everything except F2. Without that
    // forwarding the panel would lose its normal message handling.
    panel->SetWindowProc([old = panel->GetWindowProc()](TMessage& m) {
        if (m.Msg == CM_CHILDKEY && m.WParam == VK_F2) {
            m.Result = 1;
            return;
        }
        old(m);
    });
    inner->SetFocus();
    PressKey(VK_F2);
    PressKey(VK_F3);
    EXPECT_EQ(innerKeys, std::vector<Word>{VK_F3});
}

TEST_F(WinControlTest, KeyPreviewGivesTheFormTheKeysFirst) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    a->SetFocus();
    std::vector<std::string> order;
    Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        order.push_back("form");
        // Setting the key to 0 stops the control's OnKeyDown but not the character: the last
        // expectation still has "press s".
        if (Key == 'S') Key = 0; // swallowed
    };
    a->OnKeyDown = [&](TObject*, Word&, TShiftState) { order.push_back("control"); };
    a->OnKeyPress = [&](TObject*, Char& Key) { order.push_back(std::string("press ") + char(Key)); };

    PressKey('A');
    EXPECT_EQ(order, (std::vector<std::string>{"control", "press a"}));
    order.clear();
    Form->SetKeyPreview(true);
    PressKey('A');
    EXPECT_EQ(order, (std::vector<std::string>{"form", "control", "press a"}));
    order.clear();
    PressKey('S');
    EXPECT_EQ(order, (std::vector<std::string>{"form", "press s"}));
}

TEST_F(WinControlTest, RecreateWndKeepsBoundsTextChildrenAndFocus) {
    TLogged* panel = Make("Panel", Form, Bounds(20, 30, 200, 150));
    TLogged* inner = Make("Inner", panel, Bounds(5, 6, 70, 25));
    TLogged* second = Make("Second", panel, Bounds(5, 40, 70, 25));
    panel->SetText(u"panel text");
    inner->SetText(u"inner text");
    inner->SetFocus();
    // Kept because the control gives only its current handle once the window has been made again.
    const HWND oldPanel = panel->GetHandle();
    const HWND oldInner = inner->GetHandle();
    Log.clear();

    panel->RecreateWnd();

    EXPECT_NE(panel->GetHandle(), oldPanel);
    EXPECT_NE(inner->GetHandle(), oldInner);
    EXPECT_FALSE(IsWindow(oldPanel));
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(20, 30, 200, 150));
    EXPECT_EQ(inner->GetBoundsRect(), Bounds(5, 6, 70, 25));
    TRect r;
    // Measures the real window; the bounds checked above are the control's own record and could be
    // right while the window is not.
    GetWindowRect(inner->GetHandle(), r);
    EXPECT_EQ(r.Width(), 70);
    EXPECT_EQ(GetParent(inner->GetHandle()), panel->GetHandle());
    EXPECT_EQ(GetWindowTextString(panel->GetHandle()), u"panel text");
    EXPECT_EQ(inner->GetText(), u"inner text");
    EXPECT_EQ(panel->GetControlCount(), 2);
    // The children keep their z-order: the first one stays below.
    EXPECT_EQ(GetWindow(second->GetHandle(), GW_HWNDNEXT), inner->GetHandle());
    EXPECT_TRUE(inner->Focused());
    // A recreated window is not a focus change.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "Inner:CM_EXIT"), 0);
}

TEST_F(WinControlTest, ChildWindowsFollowTheControls) {
    TLogged* a = Make("A", Form, Bounds(10, 10, 100, 20));
    EXPECT_TRUE(IsWindowVisible(a->GetHandle()));
    a->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(a->GetHandle()));
    a->SetVisible(true);
    a->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(a->GetHandle()));
    a->SetBounds(15, 25, 90, 30);
    TRect r;
    GetWindowRect(a->GetHandle(), r);
    // GetWindowRect answers in screen coordinates while the bounds are relative to the form's
    // client area, so the expected corner is converted first. The size needs no conversion.
    TPoint origin = Form->ClientToScreen({15, 25});
    EXPECT_EQ(r, Bounds(origin.X, origin.Y, 90, 30));
    // A windowed control without a window to live in cannot make one.
    auto* orphan = new TWinControl(nullptr);
    EXPECT_THROW(orphan->HandleNeeded(), EInvalidOperation);
    delete orphan;
    // Removing a control from its parent destroys its window; the text stays.
    a->SetText(u"kept");
    // Saved before the parent is taken away, since afterwards the control has no handle to ask
    // about.
    const HWND h = a->GetHandle();
    a->SetParent(nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(a->HandleAllocated());
    EXPECT_EQ(a->GetText(), u"kept");
    // The form still owns this control and is deleted later in TearDown, so this relies on a
    // destroyed component leaving its owner's list.
    delete a;
}

} // namespace
} // namespace velmora
