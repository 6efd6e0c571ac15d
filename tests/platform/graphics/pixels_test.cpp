// The shared pixel helpers.
#include "platform/graphics/pixels.h"

#include "tests/support/fixture.h"

#include <vector>

namespace velmora {
namespace {

// The four-at-a-time fill against the plain loop: every length around the
// step of four, from every alignment, and nothing written past either end.
TEST(PixelsTest, FillPixelsSetsWhatAPlainLoopSets) {
    for (std::ptrdiff_t start = 0; start < 4; ++start)
        for (std::ptrdiff_t n = 0; n <= 19; ++n) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", n " << n);
            std::vector<std::uint32_t> fast(32, 0x12345678u), plain = fast;
            FillPixels(fast.data() + start, n, 0xFFF0E0D0u);
            for (std::ptrdiff_t i = 0; i < n; ++i) plain[std::size_t(start + i)] = 0xFFF0E0D0u;
            EXPECT_EQ(fast, plain);
        }
}

} // namespace
} // namespace velmora
