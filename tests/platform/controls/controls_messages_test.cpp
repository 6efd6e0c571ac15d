// Message handlers by class: the table of the nearest class that handles an
// id, the inherited handling, the default handler and subclassing through
// WindowProc.
#include "platform/controls/controls_messages.h"

#include "platform/controls/control.h"
#include "tests/support/fixture.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

// The ids are consecutive offsets from WM_USER, so the default handler can log the offset alone:
// WM_BOTH shows up as "default 2" and WM_NOBODY as "default 3".
inline constexpr UINT WM_BASEONLY = WM_USER + 1;
inline constexpr UINT WM_BOTH = WM_USER + 2;
inline constexpr UINT WM_NOBODY = WM_USER + 3;

// Shared by the handlers and the tests, in call order; the fixture empties it before each test.
std::vector<std::string> calls;

class TBase : public TControl {
    VELMORA_CLASS(TBase, TControl)
    VELMORA_MESSAGE_MAP(TBase)
public:
    using TControl::TControl;
    void DefaultHandler(TMessage& Message) override {
        // The subtraction is unsigned, so an id below WM_USER would log a huge wrapped number.
        calls.push_back("default " + std::to_string(Message.Msg - WM_USER));
        TControl::DefaultHandler(Message);
    }

protected:
    void WMBaseOnly(TMessage& Message) {
        calls.push_back("base only");
        Message.Result = 10;
    }
    void WMBoth(TMessage& Message) {
        calls.push_back("base both");
        // Added, not assigned, so that the part a derived handler has already put into the result
        // survives.
        Message.Result += 1;
        // No class above handles this id, so the inherited call ends in DefaultHandler, which logs
        // after "base both".
        VELMORA_INHERITED_MESSAGE(Message);
    }
    // A typed record writes through to the message.
    void WMKey(TWMKey& Message) {
        calls.push_back("key " + std::to_string(Message.CharCode()));
        // Clearing the code through the record lets the test see the change in the plain message's
        // WParam.
        Message.SetCharCode(0);
        Message.Result = 5;
    }
};

VELMORA_MESSAGES(TBase) {
    m.On(WM_BASEONLY, &TBase::WMBaseOnly);
    m.On(WM_BOTH, &TBase::WMBoth);
    m.On(WM_KEYDOWN, &TBase::WMKey);
}

// A class without handlers of its own between the two.
class TMiddle : public TBase {
    VELMORA_CLASS(TMiddle, TBase)
public:
    using TBase::TBase;
};

class TDerived : public TMiddle {
    VELMORA_CLASS(TDerived, TMiddle)
    VELMORA_MESSAGE_MAP(TDerived)
public:
    using TMiddle::TMiddle;

protected:
    // Hides the base method rather than overriding it: WMBoth is not virtual, and the base version
    // is reached only through the inherited call.
    void WMBoth(TMessage& Message) {
        calls.push_back("derived both");
        Message.Result += 100;
        VELMORA_INHERITED_MESSAGE(Message);
    }
};

VELMORA_MESSAGES(TDerived) { m.On(WM_BOTH, &TDerived::WMBoth); }

class ControlsMessagesTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        calls.clear();
    }
};

TEST_F(ControlsMessagesTest, TheNearestHandlerRunsAndInheritedGoesUp) {
    TDerived d(nullptr);
    EXPECT_EQ(d.Perform(WM_BASEONLY), 10);
    // The result starts at 0, gets 100 here and 1 in the base handler, and the default handler
    // leaves it at 101.
    EXPECT_EQ(d.Perform(WM_BOTH), 101);
    EXPECT_EQ(d.Perform(WM_NOBODY), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"base only", "derived both", "base both", "default 2", "default 3"}));
    // The table of a class without handlers is its parent's.
    EXPECT_EQ(&TMiddle(nullptr).GetMessageTable(), &TBase::MessageTable());
    // TMiddle declares no map, so it adds no link to the chain.
    EXPECT_EQ(TDerived::MessageTable().Parent(), &TBase::MessageTable());

    calls.clear();
    // Dispatched as a record, not through Perform, because the test must read back WParam as well
    // as the result.
    TMessage m;
    m.Msg = WM_KEYDOWN;
    m.WParam = 'A';
    d.Dispatch(m);
    EXPECT_EQ(m.WParam, 0u);
    EXPECT_EQ(m.Result, 5);
    EXPECT_EQ(calls, std::vector<std::string>{"key 65"});
}

TEST_F(ControlsMessagesTest, WindowProcSubclassingSeesEveryMessageFirst) {
    TDerived d(nullptr);
    TWndMethod old = d.GetWindowProc();
    std::vector<UINT> seen;
    d.SetWindowProc([&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_BASEONLY) {
            m.Result = 77; // swallowed
            // Returning without calling the old procedure keeps the message from the table, so the
            // result is 77 and not the handler's 10.
            return;
        }
        old(m);
    });
    EXPECT_EQ(d.Perform(WM_BASEONLY), 77);
    EXPECT_EQ(d.Perform(WM_BOTH), 101);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_BASEONLY, WM_BOTH}));
    // Text without a window lives in the control.
    d.SetText(u"caption");
    EXPECT_EQ(d.GetText(), u"caption");
    // The lambda holds old and seen by reference, and both are destroyed before d. Putting the old
    // procedure back keeps d's destruction from calling into dead locals.
    d.SetWindowProc(old);
}

} // namespace
} // namespace velmora
