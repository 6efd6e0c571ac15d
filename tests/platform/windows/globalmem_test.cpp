/*
 * Follows one block of global memory from zeroed allocation through counted locks to its release,
 * and checks a setting that makes a chosen allocation answer a null handle.
 */
#include "platform/windows/globalmem.h"

#include "tests/support/fixture.h"

#include <cstring>

namespace velmora {
namespace {

class GlobalMemTest : public test::VelmoraTest {};

TEST_F(GlobalMemTest, BlocksAreZeroedStayPutAndGoWhenFreed) {
    HGLOBAL h = GlobalAlloc(GHND, 5);
    ASSERT_NE(h, HGLOBAL(0));
    EXPECT_EQ(GlobalSize(h), 5u);
    Byte* p = static_cast<Byte*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0", 5), 0);
    // Five bytes hold the four letters and their terminating null, which fills the block exactly.
    std::memcpy(p, "abcd", 5);
    EXPECT_EQ(GlobalLock(h), p); // a block never moves
    // Two locks are open here, so the first unlock leaves one and the second answers 0.
    EXPECT_EQ(GlobalUnlock(h), 1);
    EXPECT_EQ(GlobalUnlock(h), 0);
    EXPECT_EQ(GlobalFree(h), HGLOBAL(0));
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h); // not a block any more
}

TEST_F(GlobalMemTest, TheAllocationSetToFailAnswersNothing) {
    EXPECT_EQ(SetGlobalAllocFaults(2), 0);
    HGLOBAL first = GlobalAlloc(GHND, 1);
    HGLOBAL second = GlobalAlloc(GHND, 1);
    HGLOBAL third = GlobalAlloc(GHND, 1);
    EXPECT_NE(first, HGLOBAL(0));
    EXPECT_EQ(second, HGLOBAL(0));
    EXPECT_NE(third, HGLOBAL(0));
    // Setting a new value answers the old one, here the 2 given above.
    EXPECT_EQ(SetGlobalAllocFaults(0), 2);
    GlobalFree(first);
    GlobalFree(third);
}

} // namespace
} // namespace velmora
