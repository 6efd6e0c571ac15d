/*
 * Checks the timer component by advancing a test clock, so that OnTimer runs inside Clock::Advance
 * at exact tick counts. The tests cover enabling, interval changes, the published properties, and
 * handlers that throw or delete their own timer.
 */
#include "platform/windows/timercomponent.h"

#include "platform/classes/typinfo.h"
#include "platform/rtl/clock.h"
#include "platform/windows/application.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class TimerComponentTest : public WindowTest {};

TEST_F(TimerComponentTest, FiresEveryIntervalWhileEnabled) {
    TComponent owner(nullptr);
    auto* t = new TTimer(&owner);
    std::vector<Cardinal> fired;
    t->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, t);
        fired.push_back(GetTickCount());
    };
    t->SetInterval(250);
    Clock::Advance(600);
    // Advancing 600 ms passes two due moments, 250 and 500; the third would be at 750.
    EXPECT_EQ(fired, (std::vector<Cardinal>{250, 500}));
    t->SetEnabled(false);
    Clock::Advance(1000);
    EXPECT_EQ(fired.size(), 2u);
    t->SetEnabled(true); // counts from now
    Clock::Advance(249);
    EXPECT_EQ(fired.size(), 2u);
    Clock::Advance(1);
    // The clock stood at 600 + 1000 = 1600 when the timer was enabled again, so it fires at 1850,
    // a full interval later.
    EXPECT_EQ(fired.back(), 1850u);
    // A zero interval stops the timer although it is still enabled.
    t->SetInterval(0);
    Clock::Advance(1000);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimerComponentTest, DefaultsArePublished) {
    TTimer t(nullptr);
    EXPECT_TRUE(t.GetEnabled());
    EXPECT_EQ(t.GetInterval(), 1000u);
    PPropInfo enabled = GetPropInfo(&t, u"Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->Default, 1);
    // Setting the value by property name must reach the same interval that GetInterval reads.
    SetOrdProp(&t, u"Interval", 40);
    EXPECT_EQ(t.GetInterval(), 40u);
    EXPECT_NE(GetPropInfo(&t, u"OnTimer"), nullptr);
}

TEST_F(TimerComponentTest, AnExceptionInOnTimerGoesToTheApplication) {
    TTimer t(nullptr);
    t.SetInterval(100);
    Integer calls = 0;
    t.OnTimer = [&](TObject*) {
        ++calls;
        throw EInvalidOperation(u"timer trouble");
    };
    // The exception ends here and does not escape from Clock::Advance, so the second interval is
    // still reached.
    Application->OnException = [](TObject*, Exception*) {};
    Clock::Advance(200);
    EXPECT_EQ(calls, 2) << "the timer keeps running";
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"timer trouble");
}

TEST_F(TimerComponentTest, ATimerFreedInItsOwnHandler) {
    auto* t = new TTimer(nullptr);
    t->SetInterval(100);
    Integer calls = 0;
    t->OnTimer = [&](TObject* sender) {
        // Counting comes before the delete, because the delete destroys the OnTimer member that
        // holds this closure.
        ++calls;
        delete static_cast<TTimer*>(sender);
    };
    Clock::Advance(500);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace velmora
