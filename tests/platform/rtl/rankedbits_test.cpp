// The ranked bits against a vector of bools under the same edits: ranks at
// every place, across the block boundaries of the counts.
#include "platform/rtl/rankedbits.h"
#include "tests/support/fixture.h"

#include <random>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class RankedBitsTest : public VelmoraTest {};

void ExpectSame(const TRankedBits& bits, const std::vector<bool>& model) {
    ASSERT_EQ(bits.size(), model.size());
    size_t rank = 0;
    for (size_t i = 0; i <= model.size(); ++i) {
        ASSERT_EQ(bits.rank(i), rank) << "at " << i;
        if (i == model.size()) break;
        ASSERT_EQ(bits.test(i), model[i]) << "at " << i;
        rank += model[i];
    }
}

TEST_F(RankedBitsTest, RanksMatchACount) {
    // Mostly set bits (as live records are), some clear from the start;
    // clears at random, twice on some bits.
    TRankedBits bits;
    std::vector<bool> model;
    std::mt19937 rng(3);
    for (int step = 0; step < 40000; ++step) {
        if (model.empty() || rng() % 3) {
            const bool bit = rng() % 8 != 0;
            bits.push_back(bit);
            model.push_back(bit);
        } else {
            const size_t i = rng() % model.size();
            bits.reset(i);
            model[i] = false;
        }
        if (step % 4999 == 0 || step == 511 || step == 512 || step == 513) ExpectSame(bits, model);
    }
    ExpectSame(bits, model);
    for (size_t i = 0; i < model.size(); ++i) bits.reset(i);
    EXPECT_EQ(bits.rank(bits.size()), 0u);
    bits.clear();
    EXPECT_EQ(bits.size(), 0u);
    EXPECT_EQ(bits.rank(0), 0u);
}

TEST_F(RankedBitsTest, SizesAroundBlocks) {
    for (size_t n : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(511), size_t(512), size_t(513),
                     size_t(1024), size_t(1536), size_t(4097)}) {
        SCOPED_TRACE(n);
        TRankedBits bits;
        std::vector<bool> model;
        for (size_t i = 0; i < n; ++i) {
            bits.push_back(i % 5 != 1);
            model.push_back(i % 5 != 1);
        }
        ExpectSame(bits, model);
        bits.reset(n - 1);
        model[n - 1] = false;
        bits.reset(0);
        model[0] = false;
        ExpectSame(bits, model);
    }
}

} // namespace
} // namespace velmora
