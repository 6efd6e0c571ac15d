// TBlockSequence: the storage behind TStringList. An indexable sequence kept
// in blocks of at most a few hundred entries, with a Fenwick tree over the
// block sizes, so that a list of a million entries still inserts and deletes
// anywhere in O(log n) plus one short block shift, and reads by index in
// O(log n) (O(1) for reads next to the previous one, as loops do). Reads
// from several threads at once are safe, as with the standard containers.
// For entries that are plain values (trivially copyable), a copy of each
// block's last entry is kept side by side, so that a search runs over
// memory it has just read rather than into every block: such entries must
// not be changed through operator[] (take them out and assign them back,
// or set() them). MaxBlock trades the shift of an insert (half a block)
// against the number of blocks a search and a split pass over.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

template <class T, std::size_t MaxBlock = 256>
class TBlockSequence {
public:
    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }

    T& operator[](std::size_t i) {
        auto [b, off] = Locate(i);
        return FBlocks[b][off];
    }
    const T& operator[](std::size_t i) const {
        auto [b, off] = Locate(i);
        return FBlocks[b][off];
    }

    void set(std::size_t i, const T& value) {
        auto [b, off] = Locate(i);
        FBlocks[b][off] = value;
        if (off + 1 == FBlocks[b].size()) Fence(b);
    }

    void insert(std::size_t i, T value) {
        if (FBlocks.empty()) {
            FBlocks.emplace_back();
            FencesInserted(0, 1);
            Rebuild();
        }
        std::size_t b, off;
        if (i == FCount) {
            b = FBlocks.size() - 1;
            off = FBlocks[b].size();
            if (off >= kMaxBlock) {
                // Appending: start a new block rather than split a full one.
                FBlocks.emplace_back();
                FBlocks.back().reserve(kMaxBlock);
                FBlocks.back().push_back(std::move(value));
                ++FCount;
                FencesInserted(FBlocks.size() - 1, 1);
                Rebuild();
                return;
            }
        } else {
            std::tie(b, off) = Locate(i);
        }
        std::size_t start = i - off;
        auto& block = FBlocks[b];
        block.insert(block.begin() + std::ptrdiff_t(off), std::move(value));
        ++FCount;
        if (block.size() > kMaxBlock) {
            std::vector<T> tail;
            tail.reserve(kMaxBlock);
            std::size_t half = block.size() / 2;
            for (std::size_t k = half; k < block.size(); ++k) tail.push_back(std::move(block[k]));
            block.erase(block.begin() + std::ptrdiff_t(half), block.end());
            FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(b + 1), std::move(tail));
            FencesInserted(b, 2);
            Rebuild();
        } else {
            Add(b, 1);
            if (off + 1 == block.size()) Fence(b);
        }
        Remember(b, start);
    }

    T erase(std::size_t i) {
        auto [b, off] = Locate(i);
        auto& block = FBlocks[b];
        T value = std::move(block[off]);
        block.erase(block.begin() + std::ptrdiff_t(off));
        --FCount;
        if (block.empty()) {
            FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(b));
            if constexpr (kFences) FLast.erase(FLast.begin() + std::ptrdiff_t(b));
            Rebuild();
        } else {
            Add(b, -1);
            if (off == block.size()) Fence(b);
        }
        return value;
    }

    void clear() {
        FBlocks.clear();
        FTree.clear();
        FLast.clear();
        FCount = 0;
        Forget();
    }

    // Moves every entry out in order, leaving the sequence empty.
    std::vector<T> take_all() {
        std::vector<T> all;
        all.reserve(FCount);
        for (auto& block : FBlocks)
            for (auto& v : block) all.push_back(std::move(v));
        clear();
        return all;
    }

    void assign(std::vector<T>&& items) {
        clear();
        const std::size_t chunk = kMaxBlock / 2;
        for (std::size_t at = 0; at < items.size(); at += chunk) {
            std::size_t end = std::min(items.size(), at + chunk);
            FBlocks.emplace_back();
            FBlocks.back().reserve(end - at);
            for (std::size_t k = at; k < end; ++k) FBlocks.back().push_back(std::move(items[k]));
        }
        FCount = items.size();
        items.clear();
        if constexpr (kFences) {
            FLast.clear();
            FLast.reserve(FBlocks.size());
            for (const auto& block : FBlocks) FLast.push_back(block.back());
        }
        Rebuild();
    }

    // With the entries partitioned by Pred (true for a prefix), the index of
    // the first entry for which it is false: O(log n) calls of Pred.
    template <class Pred>
    std::size_t partition_point(Pred pred) const {
        std::size_t lo = 0, hi = FBlocks.size();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (pred(Last(mid))) lo = mid + 1;
            else hi = mid;
        }
        if (lo == FBlocks.size()) return FCount;
        const auto& block = FBlocks[lo];
        std::size_t a = 0, z = block.size();
        while (a < z) {
            std::size_t mid = (a + z) / 2;
            if (pred(block[mid])) a = mid + 1;
            else z = mid;
        }
        // The caller mostly inserts or reads here next: let its Locate know.
        const std::size_t start = Prefix(lo);
        Remember(lo, start);
        return start + a;
    }

    // The index of the first entry for which Fn answers true, or size().
    template <class Fn>
    std::size_t find_if(Fn fn) const {
        std::size_t index = 0;
        for (const auto& block : FBlocks)
            for (const auto& v : block) {
                if (fn(v)) return index;
                ++index;
            }
        return FCount;
    }

private:
    static constexpr std::size_t kMaxBlock = MaxBlock;
    static constexpr bool kFences = std::is_trivially_copyable_v<T>;

    const T& Last(std::size_t block) const { return kFences ? FLast[block] : FBlocks[block].back(); }
    void Fence(std::size_t block) {
        if constexpr (kFences) FLast[block] = FBlocks[block].back();
    }
    // Blocks [block, block + count) are new or changed, and all but the
    // first of them new; an empty block's fence is set by its first insert.
    void FencesInserted(std::size_t block, std::size_t count) {
        if constexpr (kFences) {
            FLast.insert(FLast.begin() + std::ptrdiff_t(std::min(block + 1, FLast.size())), count - 1, T{});
            if (FLast.size() < FBlocks.size()) FLast.resize(FBlocks.size());
            for (std::size_t k = block; k < block + count; ++k)
                if (!FBlocks[k].empty()) FLast[k] = FBlocks[k].back();
        }
    }
    // The last block read and its first index, packed in one word so that a
    // reader never sees one without the other.
    static constexpr unsigned kStartBits = 40;
    static constexpr std::uint64_t kNoBlock = UINT64_MAX;

    void Remember(std::size_t block, std::size_t start) const {
        FCache.store((std::uint64_t(block) << kStartBits) | std::uint64_t(start), std::memory_order_relaxed);
    }
    void Forget() const { FCache.store(kNoBlock, std::memory_order_relaxed); }

    // Sizes of the blocks before `block`.
    std::size_t Prefix(std::size_t block) const {
        std::size_t sum = 0;
        for (std::size_t k = block; k > 0; k &= k - 1) sum += FTree[k];
        return sum;
    }

    void Add(std::size_t block, std::ptrdiff_t delta) {
        for (std::size_t k = block + 1; k < FTree.size(); k += k & (~k + 1)) FTree[k] += std::size_t(delta);
    }

    void Rebuild() {
        FTree.assign(FBlocks.size() + 1, 0);
        for (std::size_t k = 1; k < FTree.size(); ++k) {
            FTree[k] += FBlocks[k - 1].size();
            std::size_t parent = k + (k & (~k + 1));
            if (parent < FTree.size()) FTree[parent] += FTree[k];
        }
        Forget();
    }

    // The block holding entry i and i's offset in it.
    std::pair<std::size_t, std::size_t> Locate(std::size_t i) const {
        std::uint64_t cache = FCache.load(std::memory_order_relaxed);
        if (cache != kNoBlock) {
            std::size_t block = std::size_t(cache >> kStartBits);
            std::size_t start = std::size_t(cache & ((std::uint64_t(1) << kStartBits) - 1));
            if (block < FBlocks.size()) {
                std::size_t end = start + FBlocks[block].size();
                if (i >= start && i < end) return {block, i - start};
                if (i >= end && block + 1 < FBlocks.size() && i < end + FBlocks[block + 1].size()) {
                    Remember(block + 1, end);
                    return {block + 1, i - end};
                }
            }
        }
        std::size_t pos = 0, rest = i;
        std::size_t step = 1;
        while (step * 2 < FTree.size()) step *= 2;
        for (; step; step /= 2) {
            if (pos + step < FTree.size() && FTree[pos + step] <= rest) {
                pos += step;
                rest -= FTree[pos];
            }
        }
        Remember(pos, i - rest);
        return {pos, rest};
    }

    std::vector<std::vector<T>> FBlocks;
    std::vector<std::size_t> FTree; // Fenwick tree over block sizes, 1-based
    std::vector<T> FLast;           // with kFences: each block's last entry
    std::size_t FCount = 0;
    mutable std::atomic<std::uint64_t> FCache{kNoBlock};
};

} // namespace velmora
