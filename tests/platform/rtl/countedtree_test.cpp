// The counted tree against a plain vector doing the same edits: every
// position, searches and scans, through splits, emptied leaves and roots
// that give way, with tiny nodes (deep trees) and with the real sizes.
#include "platform/rtl/countedtree.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

struct TItem {
    std::uint32_t Key = 0; // the order the searches go by
    std::uint32_t Tag = 0; // which item it is
    bool operator==(const TItem&) const = default;
};

class CountedTreeTest : public VelmoraTest {};

template <class Tree>
void ExpectSame(const Tree& tree, const std::vector<TItem>& model) {
    ASSERT_EQ(tree.size(), model.size());
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(tree[i], model[i]) << "at " << i;
    if (!model.empty()) {
        ASSERT_EQ(tree.back(), model.back());
    }
    // Reads out of order too (the last-leaf shortcut must not answer them).
    std::mt19937 rng(unsigned(model.size()));
    for (size_t k = 0; k < std::min<size_t>(model.size(), 64); ++k) {
        size_t i = rng() % model.size();
        ASSERT_EQ(tree[i], model[i]) << "at " << i;
    }
}

// Random inserts and erases keeping the items sorted by Key (equal keys in
// the order they came), as an index does; each answer of the searches is
// checked against the vector's.
template <size_t Leaf, size_t Inner>
void SortedEdits(unsigned seed, int steps, std::uint32_t keys) {
    TCountedTree<TItem, Leaf, Inner> tree;
    std::vector<TItem> model;
    std::mt19937 rng(seed);
    std::uint32_t tag = 0;
    for (int step = 0; step < steps; ++step) {
        const bool grow = model.size() < 8 || rng() % 100 < (step < steps / 2 ? 70u : 35u);
        if (grow) {
            const TItem item{std::uint32_t(rng() % keys), ++tag};
            auto after = [&](const TItem& x) { return x.Key <= item.Key; };
            const size_t want = size_t(std::partition_point(model.begin(), model.end(), after) - model.begin());
            // Both ways of searching, the one-step and the two-step.
            const size_t got = step % 2 ? tree.partition_point(after)
                                        : tree.partition_point_in(tree.find_block(after), after);
            ASSERT_EQ(got, want) << "step " << step;
            tree.insert(got, item);
            model.insert(model.begin() + std::ptrdiff_t(got), item);
        } else {
            const size_t at = rng() % model.size();
            ASSERT_EQ(tree.erase(at), model[at]) << "step " << step;
            model.erase(model.begin() + std::ptrdiff_t(at));
        }
        if (step % 97 == 0) {
            ExpectSame(tree, model);
            const std::uint32_t which = model.empty() ? 0 : model[rng() % model.size()].Tag;
            auto is = [&](const TItem& x) { return x.Tag == which; };
            ASSERT_EQ(tree.find_if(is), size_t(std::find_if(model.begin(), model.end(), is) - model.begin()));
            ASSERT_EQ(tree.find_if([](const TItem&) { return false; }), model.size());
        }
    }
    ExpectSame(tree, model);
    // Emptied from random places, then filled again.
    while (!model.empty()) {
        const size_t at = rng() % model.size();
        ASSERT_EQ(tree.erase(at), model[at]);
        model.erase(model.begin() + std::ptrdiff_t(at));
    }
    ExpectSame(tree, model);
    EXPECT_EQ(tree.partition_point([](const TItem&) { return true; }), 0u);
    for (std::uint32_t k = 0; k < 3 * Leaf * Inner; ++k) {
        tree.insert(tree.size(), TItem{k, k});
        model.push_back(TItem{k, k});
    }
    ExpectSame(tree, model);
}

TEST_F(CountedTreeTest, SortedEditsMatchAVector) {
    // Tiny nodes make a deep tree of many splits and removals; few keys make
    // long runs of equal keys across leaves.
    SortedEdits<4, 4>(1, 6000, 1000000);
    SortedEdits<4, 4>(2, 6000, 5);
    SortedEdits<5, 6>(3, 6000, 50);
    SortedEdits<64, 64>(4, 40000, 1000000);
    SortedEdits<64, 64>(5, 40000, 8);
}

// Inserts and erases at any place (front, end, middle, next to the last
// one), with positional reads between them, as a cursor does.
TEST_F(CountedTreeTest, EditsAnywhereMatchAVector) {
    TCountedTree<TItem, 4, 4> tree;
    std::vector<TItem> model;
    std::mt19937 rng(9);
    std::uint32_t tag = 0;
    size_t last = 0;
    for (int step = 0; step < 20000; ++step) {
        const unsigned r = rng() % 10;
        size_t at;
        if (model.empty() || r < 6) {
            switch (rng() % 4) {
            case 0: at = 0; break;
            case 1: at = model.size(); break;
            case 2: at = std::min(last, model.size()); break;
            default: at = rng() % (model.size() + 1);
            }
            const TItem item{0, ++tag};
            tree.insert(at, item);
            model.insert(model.begin() + std::ptrdiff_t(at), item);
        } else {
            at = r == 6 ? model.size() - 1 : rng() % model.size();
            ASSERT_EQ(tree.erase(at), model[at]) << "step " << step;
            model.erase(model.begin() + std::ptrdiff_t(at));
        }
        last = at;
        // A read or two near the edit.
        for (size_t i = at; i < std::min(model.size(), at + 3); ++i) ASSERT_EQ(tree[i], model[i]) << "step " << step;
        if (step % 211 == 0) ExpectSame(tree, model);
    }
    ExpectSame(tree, model);
}

// Sizes around the node boundaries: assign, read back, take all out.
TEST_F(CountedTreeTest, AssignAndTakeAllKeepEveryEntry) {
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(8), size_t(9),
                     size_t(12), size_t(13), size_t(47), size_t(48), size_t(49), size_t(64), size_t(65), size_t(2303),
                     size_t(2304), size_t(2305), size_t(150000)}) {
        SCOPED_TRACE(n);
        std::vector<TItem> items;
        for (size_t k = 0; k < n; ++k) items.push_back(TItem{std::uint32_t(k / 3), std::uint32_t(k)});
        const std::vector<TItem> model = items;
        TCountedTree<TItem> tree;
        tree.assign(std::move(items));
        ExpectSame(tree, model);
        TCountedTree<TItem, 4, 4> small;
        std::vector<TItem> copy = model;
        small.assign(std::move(copy));
        ExpectSame(small, model);
        // A search on a freshly built tree, and an insert into it.
        const std::uint32_t key = std::uint32_t(n / 6);
        auto before = [&](const TItem& x) { return x.Key < key; };
        const size_t want = size_t(std::partition_point(model.begin(), model.end(), before) - model.begin());
        ASSERT_EQ(tree.partition_point(before), want);
        ASSERT_EQ(small.partition_point(before), want);
        small.insert(want, TItem{key, 999999});
        std::vector<TItem> grown = model;
        grown.insert(grown.begin() + std::ptrdiff_t(want), TItem{key, 999999});
        ExpectSame(small, grown);
        EXPECT_EQ(tree.take_all(), model);
        EXPECT_EQ(tree.size(), 0u);
        EXPECT_EQ(small.take_all(), grown);
    }
}

// Slots as insert and visit_slots tell them, kept per item: every entry is
// found again in the leaf its slot names, through splits and emptied leaves;
// erase_in with a slot that no longer holds the entry answers false. A walk
// down to a known place (seek_step) leaves reads, erases and inserts there
// right.
template <size_t Leaf, size_t Inner>
void SlotEdits(unsigned seed, int steps, size_t start) {
    TCountedTree<TItem, Leaf, Inner> tree;
    std::vector<TItem> model;
    std::vector<std::uint32_t> slot; // by tag
    auto placed = [&](const TItem& x, std::uint32_t s) {
        if (x.Tag >= slot.size()) slot.resize(x.Tag + 1, UINT32_MAX);
        slot[x.Tag] = s;
    };
    std::uint32_t tag = 0;
    for (; tag < start; ++tag) model.push_back(TItem{tag / 2, tag});
    std::vector<TItem> items = model;
    tree.assign(std::move(items));
    tree.visit_slots(placed);
    std::mt19937 rng(seed);
    for (int step = 0; step < steps; ++step) {
        const bool grow = model.size() < 8 || rng() % 100 < (step < steps / 2 ? 65u : 35u);
        if (grow) {
            const TItem item{std::uint32_t(rng() % 1000), tag++};
            auto after = [&](const TItem& x) { return x.Key <= item.Key; };
            const size_t at = size_t(std::partition_point(model.begin(), model.end(), after) - model.begin());
            tree.insert(at, item, placed);
            model.insert(model.begin() + std::ptrdiff_t(at), item);
        } else {
            const size_t at = rng() % model.size();
            const TItem gone = model[at];
            ASSERT_TRUE(tree.erase_in(slot[gone.Tag], [&](const TItem& x) { return x.Tag == gone.Tag; }))
                << "step " << step;
            model.erase(model.begin() + std::ptrdiff_t(at));
            EXPECT_FALSE(tree.erase_in(slot[gone.Tag], [&](const TItem& x) { return x.Tag == gone.Tag; }));
        }
        if (step % 7 == 0) {
            const size_t at = rng() % (model.size() + 1);
            auto place = tree.find_begin();
            while (tree.seek_step(place, at)) {
            }
            if (at < model.size()) {
                ASSERT_EQ(tree[at], model[at]) << "step " << step;
            }
            if (step % 14 == 0 && at < model.size()) {
                ASSERT_EQ(tree.erase(at), model[at]);
                model.erase(model.begin() + std::ptrdiff_t(at));
            } else {
                const std::uint32_t key = at < model.size() ? model[at].Key : model.empty() ? 0 : model.back().Key;
                const TItem item{key, tag++};
                tree.insert(at, item, placed);
                model.insert(model.begin() + std::ptrdiff_t(at), item);
            }
        }
        if (step % 503 == 0) ExpectSame(tree, model);
    }
    ExpectSame(tree, model);
    EXPECT_FALSE(tree.erase_in(UINT32_MAX, [](const TItem&) { return true; }));
}

TEST_F(CountedTreeTest, SlotsFindEntriesAgain) {
    SlotEdits<4, 4>(11, 8000, 0);
    SlotEdits<4, 4>(12, 8000, 300);
    SlotEdits<64, 16>(13, 30000, 20000);
}

TEST_F(CountedTreeTest, OutOfRangeEditsThrow) {
    TCountedTree<TItem> tree;
    EXPECT_THROW(tree.erase(0), std::out_of_range);
    EXPECT_THROW(tree.insert(1, TItem{}), std::out_of_range);
    tree.insert(0, TItem{1, 1});
    EXPECT_THROW(tree.erase(1), std::out_of_range);
    EXPECT_EQ(tree.erase(0), (TItem{1, 1}));
    EXPECT_TRUE(tree.empty());
}

} // namespace
} // namespace velmora
