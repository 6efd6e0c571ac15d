// TRankedBits: a growing sequence of bits that also answers how many set
// bits lie before a place (its rank) in O(log n). The bits sit in words of
// 64; a Fenwick tree keeps the set bits of each block of 512 (one cache
// line of words), so a rank reads a few kilobytes of counts that stay in
// cache and one line of bits. A bit set once may be cleared, not set again:
// that is all its one user (which records of a store are live) needs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class TRankedBits {
public:
    std::size_t size() const { return FSize; }
    bool test(std::size_t i) const { return (FWords[i >> 6] >> (i & 63)) & 1; }

    void push_back(bool bit) {
        if ((FSize & 63) == 0) FWords.push_back(0);
        if ((FSize & (BlockBits - 1)) == 0) StartBlock();
        if (bit) {
            FWords.back() |= std::uint64_t(1) << (FSize & 63);
            Add(FSize >> BlockShift, +1);
        }
        ++FSize;
    }

    // Clears bit i (< size()); a clear bit stays as it is.
    void reset(std::size_t i) {
        const std::uint64_t mask = std::uint64_t(1) << (i & 63);
        std::uint64_t& w = FWords[i >> 6];
        if (!(w & mask)) return;
        w &= ~mask;
        Add(i >> BlockShift, -1);
    }

    // The number of set bits before place i (<= size()).
    std::size_t rank(std::size_t i) const {
        const std::size_t block = i >> BlockShift;
        std::size_t n = Prefix(block);
        const std::size_t word = i >> 6;
        for (std::size_t w = block << (BlockShift - 6); w < word; ++w) n += CountBits(FWords[w]);
        if (i & 63) n += CountBits(FWords[word] & ((std::uint64_t(1) << (i & 63)) - 1));
        return n;
    }

    void clear() {
        FWords.clear();
        FWords.shrink_to_fit();
        FTree.clear();
        FTree.shrink_to_fit();
        FSize = 0;
    }
    void shrink_to_fit() {
        FWords.shrink_to_fit();
        FTree.shrink_to_fit();
    }
    std::size_t capacity_bytes() const {
        return FWords.capacity() * sizeof(std::uint64_t) + FTree.capacity() * sizeof(std::uint32_t);
    }

private:
    // The set bits of a word: the instruction where the build may use it,
    // else a few shifts and adds in place (the library's count is a call,
    // and a rank makes up to eight).
    static std::size_t CountBits(std::uint64_t W) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
        return std::size_t(std::popcount(W));
#else
        W = W - ((W >> 1) & 0x5555555555555555ull);
        W = (W & 0x3333333333333333ull) + ((W >> 2) & 0x3333333333333333ull);
        W = (W + (W >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return std::size_t((W * 0x0101010101010101ull) >> 56);
#endif
    }

    static constexpr unsigned BlockShift = 9;
    static constexpr std::size_t BlockBits = std::size_t(1) << BlockShift;

    // A new last block, empty: its Fenwick entry covers the blocks it spans
    // before it (their sum, from two prefix sums).
    void StartBlock() {
        const std::size_t j = FTree.size() + 1; // 1-based
        const std::size_t from = j - (j & (~j + 1));
        FTree.push_back(std::uint32_t(Prefix(j - 1) - Prefix(from)));
    }
    // The set bits of blocks [0, j).
    std::size_t Prefix(std::size_t j) const {
        std::size_t n = 0;
        for (; j > 0; j &= j - 1) n += FTree[j - 1];
        return n;
    }
    void Add(std::size_t block, int delta) {
        for (std::size_t j = block + 1; j <= FTree.size(); j += j & (~j + 1)) FTree[j - 1] += std::uint32_t(delta);
    }

    std::vector<std::uint64_t> FWords;
    std::vector<std::uint32_t> FTree; // Fenwick sums over blocks
    std::size_t FSize = 0;
};

} // namespace velmora
