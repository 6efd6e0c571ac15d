// TCountedTree: an indexable sequence of plain values (trivially copyable)
// kept as a B+-tree whose inner nodes hold, for each child, the number of
// entries below it and a copy of its last entry. Position, insert and
// delete anywhere are O(log n); a search by a predicate reads only the
// copies on its way down and then one small leaf, so that it touches few
// cache lines even when the sequence is far larger than the caches, and an
// insert or delete moves at most one leaf's entries. Reads by position next
// to the previous one are O(1), as loops do. Reads from several threads at
// once are safe, as with the standard containers.
//
// The nodes of a sequence assigned whole come from large-page regions (see
// largepages.h): a search's few random reads then cost no page-table walks.
// A leaf keeps room on both sides of its entries, so that an insert or
// delete moves the entries on the shorter side of its place: a quarter of
// a leaf on average, not half. Leaves that empty are reused; leaves are
// not merged when they thin out, and the pools keep their regions, so a
// sequence that shrank a lot keeps its room until it is cleared or
// assigned again.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/rtl/largepages.h"

namespace velmora {

template <class T, std::size_t LeafMax = 64, std::size_t InnerMax = 16>
class TCountedTree {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");
    static_assert(LeafMax >= 4 && InnerMax >= 4);
    static_assert(alignof(T) <= 64, "nodes are 64-byte aligned");

    struct TInner;
    struct TNode {
        TInner* Parent = nullptr;
        std::uint32_t N = 0;
        bool IsLeaf = false;
    };
    // One spare place in each node: an insert may overfill it just before
    // it splits.
    struct TLeaf : TNode {
        TLeaf* Prev = nullptr;
        TLeaf* Next = nullptr;
        std::uint32_t Slot = 0;  // in FLeaves
        std::uint32_t Begin = 0; // the entries are Items[Begin, Begin + N)
        T Items[LeafMax + 1];
        T* Entries() { return Items + Begin; }
        const T* Entries() const { return Items + Begin; }
    };
    struct TInner : TNode {
        bool LeafChildren = false;
        std::uint32_t Counts[InnerMax + 1]; // entries below each child
        TNode* Child[InnerMax + 1];
        T Last[InnerMax + 1];             // each child's last entry
    };

public:
    // Where a search's first step ended (see find_block).
    struct TPlace {
        const void* Leaf = nullptr;
        std::size_t Start = 0;
        const void* Node = nullptr; // the next to search, while stepping
    };

    TCountedTree() = default;
    TCountedTree(const TCountedTree&) = delete;
    TCountedTree& operator=(const TCountedTree&) = delete;
    ~TCountedTree() { clear(); }

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }

    const T& operator[](std::size_t i) const {
        std::size_t off;
        const TLeaf* leaf = Locate(i, off);
        return leaf->Entries()[off];
    }

    // The last entry (the sequence must not be empty): the root keeps a
    // copy of it, so an append's check for the end reads one node.
    const T& back() const { return LastOf(FRoot); }

    void insert(std::size_t i, const T& value) {
        insert(i, value, [](const T&, std::uint32_t) {});
    }

    // insert, telling Placed where each entry it places or moves to another
    // leaf now stands (Placed(entry, place)): the new one, and those a split
    // moves. A place names the leaf and the entry's room in it; later edits
    // of that leaf move the entry by a room or so each, and a split tells
    // the new places. A caller that keeps each entry's place can then find
    // it again without a search (see erase_in).
    template <class Placed>
    void insert(std::size_t i, const T& value, Placed placed) {
        if (i > FCount) throw std::out_of_range("TCountedTree::insert");
        if (FCount == UINT32_MAX) throw std::length_error("TCountedTree::insert");
        if (!FRoot) FRoot = NewLeaf();
        // The leaf a search or a read just found, else down to the leaf: a
        // place between two children goes to the start of the second, the
        // end to the last leaf.
        TNode* n = FRoot;
        std::size_t rest = i, start = 0;
        if (const TLeaf* known = Remembered(start); known && i >= start && i <= start + known->N) {
            n = const_cast<TLeaf*>(known);
            rest = i - start;
        } else {
            start = 0;
        }
        Forget();
        while (!n->IsLeaf) {
            TInner* in = static_cast<TInner*>(n);
            std::uint32_t k = 0;
            while (k + 1 < in->N && rest >= in->Counts[k]) {
                rest -= in->Counts[k];
                start += in->Counts[k];
                ++k;
            }
            n = in->Child[k];
        }
        TLeaf* leaf = static_cast<TLeaf*>(n);
        const std::size_t off = rest;
        const bool atEnd = i == FCount;
        const std::uint32_t room = MakeRoom(leaf, off);
        leaf->Items[room] = value;
        ++leaf->N;
        ++FCount;
        Up(leaf, 1, off + 1 == leaf->N);
        if (leaf->N <= LeafMax) {
            Remember(leaf, start);
            placed(value, PlaceOf(leaf, room));
            return;
        }
        // Full: an append starts a new leaf (entries mostly come in order
        // then), any other insert splits the leaf in half.
        TLeaf* right = NewLeaf();
        const std::uint32_t keep = atEnd ? leaf->N - 1 : leaf->N / 2;
        right->N = leaf->N - keep;
        std::memcpy(static_cast<void*>(right->Items), leaf->Entries() + keep, right->N * sizeof(T));
        leaf->N = keep;
        right->Next = leaf->Next;
        right->Prev = leaf;
        if (leaf->Next) leaf->Next->Prev = right;
        leaf->Next = right;
        InsertAfter(leaf, right);
        if (off < keep) placed(value, PlaceOf(leaf, room));
        for (std::uint32_t k = 0; k < right->N; ++k) placed(right->Items[k], PlaceOf(right, k));
    }

    T erase(std::size_t i) {
        if (i >= FCount) throw std::out_of_range("TCountedTree::erase");
        std::size_t off;
        TLeaf* leaf = const_cast<TLeaf*>(Locate(i, off));
        return EraseAt(leaf, off, i - off);
    }

    // Erases the entry for which Fn answers true from the leaf of Place, a
    // place insert told of (or visit_slots), and answers true; answers false
    // when that leaf holds no such entry now (the place is out of date).
    // The entry is looked for from its room outwards, so that only the
    // lines near it are read.
    template <class Fn>
    bool erase_in(std::uint32_t place, Fn fn) {
        TLeaf* leaf = LeafAt(place);
        if (!leaf || leaf->N == 0) return false;
        // The counts above change next, and this way up was not just come
        // down: the parent starts to come while the leaf is read.
        if (leaf->Parent && FCount >= kFarCount) FetchLinks(leaf->Parent);
        const std::ptrdiff_t from = leaf->Begin, to = from + leaf->N;
        const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(place & kRoomMask, from, to - 1);
        for (std::ptrdiff_t d = 0; at - d >= from || at + d < to; ++d) {
            if (at + d < to && fn(leaf->Items[at + d])) {
                EraseAt(leaf, std::size_t(at + d - from), NoStart);
                return true;
            }
            if (d > 0 && at - d >= from && fn(leaf->Items[at - d])) {
                EraseAt(leaf, std::size_t(at - d - from), NoStart);
                return true;
            }
        }
        return false;
    }
    // Starts fetching the leaf of Place, for erase_in soon.
    void prefetch_slot(std::uint32_t place) const {
        if (const TLeaf* leaf = LeafAt(place)) FetchWhole<TLeaf>(leaf);
    }
    // Fn(entry, place) for every entry, in order: where each stands.
    template <class Fn>
    void visit_slots(Fn fn) const {
        for (const TLeaf* leaf = First(); leaf; leaf = leaf->Next)
            for (std::uint32_t k = leaf->Begin; k < leaf->Begin + leaf->N; ++k) fn(leaf->Items[k], PlaceOf(leaf, k));
    }

private:
    static constexpr std::size_t NoStart = SIZE_MAX;

    // A place: the leaf's slot (in FLeaves) above the room's index. A slot
    // too large for the bits left gives NoPlace, which no entry has (a
    // search finds it then).
    static constexpr std::uint32_t NoPlace = UINT32_MAX;
    static constexpr unsigned kRoomBits = std::bit_width(LeafMax + 1);
    static constexpr std::uint32_t kRoomMask = (std::uint32_t(1) << kRoomBits) - 1;
    static std::uint32_t PlaceOf(const TLeaf* leaf, std::uint32_t room) {
        if (leaf->Slot > (NoPlace >> kRoomBits) - 1) return NoPlace;
        return (leaf->Slot << kRoomBits) | room;
    }
    TLeaf* LeafAt(std::uint32_t place) const {
        const std::size_t slot = place >> kRoomBits;
        if (place == NoPlace || slot >= FLeaves.size()) return nullptr;
        return FLeaves[slot];
    }

    // Room for one more entry at Off of Leaf, whose room it answers: the
    // entries on the shorter side move, into the room before them or after.
    static std::uint32_t MakeRoom(TLeaf* leaf, std::size_t off) {
        T* items = leaf->Items;
        std::uint32_t begin = leaf->Begin;
        const std::uint32_t n = leaf->N;
        if (begin > 0 && off < n / 2) {
            std::memmove(static_cast<void*>(items + begin - 1), items + begin, off * sizeof(T));
            leaf->Begin = --begin;
            return std::uint32_t(begin + off);
        }
        if (begin + n == LeafMax + 1) {
            // No room after them: all go to the front once.
            std::memmove(static_cast<void*>(items), items + begin, n * sizeof(T));
            leaf->Begin = begin = 0;
        }
        std::memmove(static_cast<void*>(items + begin + off + 1), items + begin + off, (n - off) * sizeof(T));
        return std::uint32_t(begin + off);
    }

    // Erases entry Off of Leaf, whose first entry has index Start (NoStart:
    // not known). The entries on the shorter side of it close the gap.
    T EraseAt(TLeaf* leaf, std::size_t off, std::size_t start) {
        T* items = leaf->Entries();
        T value = items[off];
        if (off < leaf->N / 2) {
            std::memmove(static_cast<void*>(items + 1), items, off * sizeof(T));
            ++leaf->Begin;
        } else {
            std::memmove(static_cast<void*>(items + off), items + off + 1, (leaf->N - off - 1) * sizeof(T));
        }
        --leaf->N;
        --FCount;
        Up(leaf, -1, leaf->N > 0 && off == leaf->N);
        // The entries before the leaf did not move: a read next to the
        // erased place (as a cursor does next) starts from it.
        if (leaf->N == 0 || start == NoStart) Forget();
        else Remember(leaf, start);
        if (leaf->N == 0) Remove(leaf);
        return value;
    }

public:
    void clear() {
        // Nodes hold plain values only: their memory goes back whole.
        FLeafPool.Clear();
        FInnerPool.Clear();
        FRoot = nullptr;
        FCount = 0;
        FLeaves.clear();
        FFreeSlots.clear();
        Forget();
    }

    // Moves every entry out in order, leaving the sequence empty.
    std::vector<T> take_all() {
        std::vector<T> all;
        all.reserve(FCount);
        for (const TLeaf* leaf = First(); leaf; leaf = leaf->Next) all.insert(all.end(), leaf->Entries(), leaf->Entries() + leaf->N);
        clear();
        return all;
    }

    // The entries of Items, in order, replacing any there were. Nodes are
    // filled to three quarters, leaving room for inserts.
    void assign(std::vector<T>&& items) {
        clear();
        if (items.empty()) return;
        const std::size_t perLeaf = LeafMax * 3 / 4, perInner = InnerMax * 3 / 4;
        const std::size_t leaves = (items.size() + perLeaf - 1) / perLeaf;
        FLeafPool.Reserve(leaves);
        FInnerPool.Reserve(leaves / (perInner - 1) + 2);
        std::vector<TNode*> level;
        TLeaf* prev = nullptr;
        for (std::size_t at = 0; at < items.size(); at += perLeaf) {
            TLeaf* leaf = NewLeaf();
            leaf->N = std::uint32_t(std::min(perLeaf, items.size() - at));
            std::memcpy(static_cast<void*>(leaf->Items), items.data() + at, leaf->N * sizeof(T));
            leaf->Prev = prev;
            if (prev) prev->Next = leaf;
            prev = leaf;
            level.push_back(leaf);
        }
        while (level.size() > 1) {
            std::vector<TNode*> up;
            for (std::size_t at = 0; at < level.size(); at += perInner) {
                TInner* in = NewInner();
                const std::size_t end = std::min(level.size(), at + perInner);
                for (std::size_t k = at; k < end; ++k) Put(in, std::uint32_t(k - at), level[k]);
                in->N = std::uint32_t(end - at);
                up.push_back(in);
            }
            level.swap(up);
        }
        FRoot = level[0];
        FCount = items.size();
        items.clear();
    }

    // With the entries partitioned by Pred (true for a prefix), the index of
    // the first entry for which it is false: O(log n) calls of Pred.
    template <class Pred>
    std::size_t partition_point(Pred pred) const {
        return partition_point_in(find_block(pred), pred);
    }

    // partition_point in two steps, for a caller that runs several searches
    // at once: find_block goes down the inner nodes to the leaf the answer
    // lies in and starts fetching that leaf, so that the leaves of several
    // searches come from memory together; partition_point_in finishes in it.
    template <class Pred>
    TPlace find_block(Pred pred) const {
        TPlace place = find_begin();
        while (find_step(place, pred)) {
        }
        return place;
    }

    // find_block one level at a time, for searches of several sequences
    // side by side: each step starts fetching the node the next one reads,
    // so that the searches wait for memory together. find_step answers
    // whether there are more steps before partition_point_in.
    TPlace find_begin() const {
        TPlace place;
        place.Node = FRoot;
        return place;
    }
    template <class Pred>
    bool find_step(TPlace& place, Pred pred) const {
        const TNode* n = static_cast<const TNode*>(place.Node);
        if (!n) return false;
        if (n->IsLeaf) { // a root leaf
            place.Leaf = n;
            place.Node = nullptr;
            return false;
        }
        const TInner* in = static_cast<const TInner*>(n);
        std::uint32_t a = 0, z = in->N;
        while (a < z) {
            const std::uint32_t mid = (a + z) / 2;
            if (pred(in->Last[mid])) a = mid + 1;
            else z = mid;
        }
        if (a == in->N) { // true everywhere
            place.Start = FCount;
            place.Node = nullptr;
            return false;
        }
        for (std::uint32_t k = 0; k < a; ++k) place.Start += in->Counts[k];
        n = in->Child[a];
        if (FCount >= kFarCount) {
            if (in->LeafChildren)
                FetchWhole<TLeaf>(n);
            else
                FetchWhole<TInner>(n);
        }
        if (in->LeafChildren) {
            place.Leaf = n;
            place.Node = nullptr;
            return false;
        }
        place.Node = n;
        return true;
    }

    // The way down to place i (<= size()) one level at a time, as
    // find_step, for a caller that knows the place and will read, erase or
    // insert there (which then start from the leaf found): seek_step
    // answers whether there are more steps. Begin with find_begin.
    bool seek_step(TPlace& place, std::size_t i) const {
        const TNode* n = static_cast<const TNode*>(place.Node);
        if (!n) return false;
        if (!n->IsLeaf) {
            const TInner* in = static_cast<const TInner*>(n);
            std::size_t rest = i - place.Start;
            std::uint32_t k = 0;
            for (; k + 1 < in->N && rest >= in->Counts[k]; ++k) {
                rest -= in->Counts[k];
                place.Start += in->Counts[k];
            }
            n = in->Child[k];
            if (FCount >= kFarCount) {
                if (in->LeafChildren)
                    FetchWhole<TLeaf>(n);
                else
                    FetchLinks(n);
            }
            if (!in->LeafChildren) {
                place.Node = n;
                return true;
            }
        }
        place.Leaf = n;
        place.Node = nullptr;
        Remember(static_cast<const TLeaf*>(n), place.Start);
        return false;
    }

    template <class Pred>
    std::size_t partition_point_in(const TPlace& place, Pred pred) const {
        if (!place.Leaf) return place.Start; // 0 or size(): nothing to search
        const TLeaf* leaf = static_cast<const TLeaf*>(place.Leaf);
        const T* items = leaf->Entries();
        std::uint32_t a = 0, z = leaf->N;
        while (a < z) {
            const std::uint32_t mid = (a + z) / 2;
            if (pred(items[mid])) a = mid + 1;
            else z = mid;
        }
        // The caller mostly inserts or reads here next.
        Remember(leaf, place.Start);
        return place.Start + a;
    }

    // The index of the first entry for which Fn answers true, or size().
    template <class Fn>
    std::size_t find_if(Fn fn) const {
        std::size_t index = 0;
        for (const TLeaf* leaf = First(); leaf; leaf = leaf->Next)
            for (std::uint32_t k = 0; k < leaf->N; ++k, ++index)
                if (fn(leaf->Entries()[k])) return index;
        return FCount;
    }

private:
    // From this size on (a tree of ~100 KB and more, beside the records a
    // search reads), nodes are mostly not in the nearest cache when a
    // search or read reaches them; below, fetching ahead only costs
    // instructions.
    static constexpr std::size_t kFarCount = std::size_t(1) << 12;

    // A node's lines are fetched at once as soon as its address is known,
    // rather than one by one as a search's steps reach them: of an inner
    // node, its counts and children (address arithmetic only: the node is
    // not read), which a walk by place or a change of counts reads.
    static void FetchLinks(const TNode* n) {
        const TInner* in = static_cast<const TInner*>(n);
        const char* bytes = reinterpret_cast<const char*>(in);
        const std::size_t size = std::size_t(reinterpret_cast<const char*>(in->Last) - bytes);
        for (std::size_t b = 0; b < size; b += 64) __builtin_prefetch(bytes + b);
    }
    // A whole leaf or inner node: a run of fetches with no loop around
    // them, as every search step makes one.
    template <class Node>
    static void FetchWhole(const void* node) {
        const char* bytes = static_cast<const char*>(node);
#pragma GCC unroll 64
        for (std::size_t b = 0; b < sizeof(Node); b += 64) __builtin_prefetch(bytes + b);
    }

    static std::size_t CountOf(const TNode* n) {
        if (n->IsLeaf) return n->N;
        const TInner* in = static_cast<const TInner*>(n);
        std::size_t sum = 0;
        for (std::uint32_t k = 0; k < in->N; ++k) sum += in->Counts[k];
        return sum;
    }
    static const T& LastOf(const TNode* n) {
        return n->IsLeaf ? static_cast<const TLeaf*>(n)->Entries()[n->N - 1] : static_cast<const TInner*>(n)->Last[n->N - 1];
    }
    static std::uint32_t IndexIn(const TInner* parent, const TNode* child) {
        std::uint32_t k = 0;
        while (parent->Child[k] != child) ++k;
        return k;
    }
    // Child k of In is C, with its count and last entry.
    static void Put(TInner* in, std::uint32_t k, TNode* c) {
        in->Child[k] = c;
        in->LeafChildren = c->IsLeaf;
        in->Counts[k] = std::uint32_t(CountOf(c));
        in->Last[k] = LastOf(c);
        c->Parent = in;
    }

    // Delta entries more (or fewer) below N; with LastChanged, N's last
    // entry changed, and so the copies of it above.
    static void Up(TNode* n, std::ptrdiff_t delta, bool lastChanged) {
        for (TInner* p = n->Parent; p; n = p, p = p->Parent) {
            const std::uint32_t k = IndexIn(p, n);
            p->Counts[k] += std::uint32_t(delta);
            if (lastChanged) {
                p->Last[k] = LastOf(n);
                lastChanged = k + 1 == p->N;
            }
        }
    }

    // Right is new, to stand after Left (its half after a split); the
    // counts above Left already include both.
    void InsertAfter(TNode* left, TNode* right) {
        TInner* p = left->Parent;
        if (!p) {
            TInner* root = NewInner();
            Put(root, 0, left);
            Put(root, 1, right);
            root->N = 2;
            FRoot = root;
            return;
        }
        const std::uint32_t k = IndexIn(p, left);
        const std::uint32_t move = p->N - k - 1;
        std::memmove(p->Counts + k + 2, p->Counts + k + 1, move * sizeof(std::uint32_t));
        std::memmove(static_cast<void*>(p->Child + k + 2), p->Child + k + 1, move * sizeof(TNode*));
        std::memmove(static_cast<void*>(p->Last + k + 2), p->Last + k + 1, move * sizeof(T));
        Put(p, k, left);
        Put(p, k + 1, right);
        ++p->N;
        if (k + 2 == p->N) Up(p, 0, true);
        if (p->N <= InnerMax) return;
        TInner* q = NewInner();
        const std::uint32_t keep = p->N / 2;
        for (std::uint32_t j = keep; j < p->N; ++j) Put(q, j - keep, p->Child[j]);
        q->N = p->N - keep;
        p->N = keep;
        InsertAfter(p, q);
    }

    // N has no entries left: out of its parent, and the parent too if that
    // leaves it empty.
    void Remove(TNode* n) {
        TInner* p = n->Parent;
        if (n->IsLeaf) {
            TLeaf* leaf = static_cast<TLeaf*>(n);
            if (leaf->Prev) leaf->Prev->Next = leaf->Next;
            if (leaf->Next) leaf->Next->Prev = leaf->Prev;
            FreeSlot(leaf);
            FLeafPool.Free(leaf);
        } else {
            FInnerPool.Free(n);
        }
        if (!p) {
            FRoot = nullptr;
            return;
        }
        const std::uint32_t k = IndexIn(p, n);
        const std::uint32_t move = p->N - k - 1;
        std::memmove(p->Counts + k, p->Counts + k + 1, move * sizeof(std::uint32_t));
        std::memmove(static_cast<void*>(p->Child + k), p->Child + k + 1, move * sizeof(TNode*));
        std::memmove(static_cast<void*>(p->Last + k), p->Last + k + 1, move * sizeof(T));
        --p->N;
        if (p->N == 0) {
            Remove(p);
            return;
        }
        if (k == p->N) Up(p, 0, true);
        // A root left with one child gives way to it.
        while (!FRoot->IsLeaf && FRoot->N == 1) {
            TInner* old = static_cast<TInner*>(FRoot);
            FRoot = old->Child[0];
            FRoot->Parent = nullptr;
            FInnerPool.Free(old);
        }
    }

    TInner* NewInner() { return new (FInnerPool.Allocate()) TInner; }
    TLeaf* NewLeaf() {
        TLeaf* leaf = new (FLeafPool.Allocate()) TLeaf;
        leaf->IsLeaf = true;
        if (!FFreeSlots.empty()) {
            leaf->Slot = FFreeSlots.back();
            FFreeSlots.pop_back();
            FLeaves[leaf->Slot] = leaf;
        } else {
            leaf->Slot = std::uint32_t(FLeaves.size());
            FLeaves.push_back(leaf);
        }
        return leaf;
    }
    void FreeSlot(TLeaf* leaf) {
        FLeaves[leaf->Slot] = nullptr;
        FFreeSlots.push_back(leaf->Slot);
    }
    const TLeaf* First() const {
        const TNode* n = FRoot;
        if (!n) return nullptr;
        while (!n->IsLeaf) n = static_cast<const TInner*>(n)->Child[0];
        return static_cast<const TLeaf*>(n);
    }

    // The last leaf read and its first index, packed in one word so that a
    // reader never sees one without the other.
    static constexpr unsigned kStartBits = 40;
    static constexpr std::uint64_t kNone = UINT64_MAX;
    // The leaf itself is kept beside, so that a large sequence's slot
    // table (mostly not in cache) is read only when two readers' stores
    // crossed; a leaf is freed only by a writer, which forgets it first.
    void Remember(const TLeaf* leaf, std::size_t start) const {
        FCache.store((std::uint64_t(leaf->Slot) << kStartBits) | std::uint64_t(start), std::memory_order_relaxed);
        FCacheLeaf.store(leaf, std::memory_order_relaxed);
    }
    void Forget() const {
        FCache.store(kNone, std::memory_order_relaxed);
        FCacheLeaf.store(nullptr, std::memory_order_relaxed);
    }

    // The last leaf read and its first index, or null.
    const TLeaf* Remembered(std::size_t& start) const {
        const std::uint64_t cache = FCache.load(std::memory_order_relaxed);
        if (cache == kNone) return nullptr;
        const std::size_t slot = std::size_t(cache >> kStartBits);
        start = std::size_t(cache & ((std::uint64_t(1) << kStartBits) - 1));
        if (const TLeaf* leaf = FCacheLeaf.load(std::memory_order_relaxed); leaf && leaf->Slot == slot) return leaf;
        return slot < FLeaves.size() ? FLeaves[slot] : nullptr;
    }

    // The leaf holding entry i (< size()) and i's place in it.
    const TLeaf* Locate(std::size_t i, std::size_t& off) const {
        {
            std::size_t start = 0;
            if (const TLeaf* leaf = Remembered(start)) {
                const std::size_t end = start + leaf->N;
                if (i >= start && i < end) {
                    off = i - start;
                    return leaf;
                }
                if (i >= end && leaf->Next && i < end + leaf->Next->N) {
                    Remember(leaf->Next, end);
                    off = i - end;
                    return leaf->Next;
                }
            }
        }
        const TNode* n = FRoot;
        std::size_t rest = i;
        while (!n->IsLeaf) {
            const TInner* in = static_cast<const TInner*>(n);
            std::uint32_t k = 0;
            while (rest >= in->Counts[k]) rest -= in->Counts[k++];
            n = in->Child[k];
            // Only the counts and the children are read on the way.
            if (!in->LeafChildren && FCount >= kFarCount) FetchLinks(n);
        }
        const TLeaf* leaf = static_cast<const TLeaf*>(n);
        Remember(leaf, i - rest);
        off = rest;
        return leaf;
    }

    TNode* FRoot = nullptr;
    std::size_t FCount = 0;
    std::vector<TLeaf*> FLeaves; // by slot; null for a freed one
    std::vector<std::uint32_t> FFreeSlots;
    TSlotPool FLeafPool{sizeof(TLeaf)}, FInnerPool{sizeof(TInner)};
    mutable std::atomic<std::uint64_t> FCache{kNone};
    mutable std::atomic<const TLeaf*> FCacheLeaf{nullptr};
};

} // namespace velmora
