// Slot pools and the large-page allocator: every slot usable and apart from
// the others, in large-page regions made ahead and in heap regions after.
#include "platform/rtl/largepages.h"
#include "tests/support/fixture.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class LargePagesTest : public VelmoraTest {};

TEST_F(LargePagesTest, PoolSlotsStayApartThroughLargeRegions) {
    constexpr std::size_t slot = 1560; // rounded up to whole cache lines
    TSlotPool pool(slot);
    std::vector<unsigned char*> slots;
    // Room made ahead in large pages (past one), then slots one by one
    // beyond it from the heap.
    pool.Reserve(3000);
    for (int k = 0; k < 6000; ++k) {
        auto* p = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        std::memset(p, k & 0xFF, slot);
        slots.push_back(p);
    }
    EXPECT_GE(pool.Bytes(), 6000 * slot);
    EXPECT_LT(pool.Bytes(), 4 * 6000 * slot);
    for (int k = 0; k < 6000; ++k) {
        ASSERT_EQ(slots[k][0], k & 0xFF) << k;
        ASSERT_EQ(slots[k][slot - 1], k & 0xFF) << k;
    }
    // Freed slots come back before new room is taken.
    std::set<unsigned char*> freed;
    for (int k = 0; k < 6000; k += 3) {
        pool.Free(slots[k]);
        freed.insert(slots[k]);
    }
    const std::size_t bytes = pool.Bytes();
    for (std::size_t k = 0; k < freed.size(); ++k) EXPECT_TRUE(freed.count(static_cast<unsigned char*>(pool.Allocate())));
    EXPECT_EQ(pool.Bytes(), bytes);
    pool.Clear();
    EXPECT_EQ(pool.Bytes(), 0u);
    // Usable again after Clear.
    auto* p = static_cast<unsigned char*>(pool.Allocate());
    std::memset(p, 7, slot);
    EXPECT_EQ(p[slot - 1], 7);
}

TEST_F(LargePagesTest, LargeAllocatorHoldsSmallAndLargeBlocks) {
    std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> v;
    // Grows through heap blocks into large-page regions and back down.
    for (std::uint32_t k = 0; k < 3000000; ++k) v.push_back(k * 2654435761u);
    for (std::uint32_t k = 0; k < 3000000; k += 997) ASSERT_EQ(v[k], k * 2654435761u);
    v.resize(1000);
    v.shrink_to_fit();
    for (std::uint32_t k = 0; k < 1000; ++k) ASSERT_EQ(v[k], k * 2654435761u);
    auto* region = static_cast<unsigned char*>(AllocateLargeRegion(LargePageBytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % LargePageBytes, 0u);
    std::memset(region, 1, LargePageBytes);
    FreeLargeRegion(region, LargePageBytes);
}

} // namespace
} // namespace velmora
