#include "platform/classes/unitinit.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

std::vector<std::string> trace;

// Declared out of order on purpose: the order keys decide.
VELMORA_INITIALIZATION(sample_late, 900000) { trace.push_back("init late"); }
VELMORA_FINALIZATION(sample_late) { trace.push_back("fin late"); }
VELMORA_INITIALIZATION(sample_early, 899000) { trace.push_back("init early"); }
VELMORA_FINALIZATION(sample_early) { trace.push_back("fin early"); }
VELMORA_INITIALIZATION(sample_middle, 899500) { trace.push_back("init middle"); }

class UnitInitTest : public test::VelmoraTest {};

TEST_F(UnitInitTest, RunsInOrderOnceAndFinalizesInReverse) {
    // The test program initialized every unit before the tests.
    EXPECT_TRUE(IsUnitInitialized("sample_early"));
    EXPECT_EQ(trace, (std::vector<std::string>{"init early", "init middle", "init late"}));
    RunUnitInitialization(); // nothing runs twice
    EXPECT_EQ(trace.size(), 3u);

    trace.clear();
    RunUnitFinalization();
    EXPECT_FALSE(IsUnitInitialized("sample_early"));
    EXPECT_EQ(trace, (std::vector<std::string>{"fin late", "fin early"}));
    // Start again for the rest of the program.
    RunUnitInitialization();
    EXPECT_EQ(trace.size(), 5u);
}

} // namespace
} // namespace velmora
