// Memory for large structures read at random (the nodes of an index of a
// million records, the chunks of a record store): regions the system may
// back with large pages, so that a random read costs one cache miss rather
// than a page-table walk as well. Small structures stay on the ordinary
// heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace velmora {

inline constexpr std::size_t LargePageBytes = std::size_t(2) << 20;

// A region of Bytes (a multiple of LargePageBytes), aligned to a large
// page and marked for large pages where the system has them; throws
// std::bad_alloc when there is no memory.
void* AllocateLargeRegion(std::size_t Bytes);
void FreeLargeRegion(void* P, std::size_t Bytes);

// Slots of one size, 64-byte aligned. Room made ahead for many slots at once
// (Reserve, as a structure built whole does) is a large-page region; slots
// taken one by one beyond it come from heap regions of growing size. A freed
// slot is reused; the regions go back only with Clear or the pool.
class TSlotPool {
public:
    explicit TSlotPool(std::size_t SlotBytes);
    ~TSlotPool();
    TSlotPool(const TSlotPool&) = delete;
    TSlotPool& operator=(const TSlotPool&) = delete;

    void* Allocate();
    void Free(void* P);
    // Room for Slots more slots in one region.
    void Reserve(std::size_t Slots);
    // Gives every region back; no slot may be in use after.
    void Clear();
    // Bytes held in regions.
    std::size_t Bytes() const { return FBytes; }

private:
    struct TRegion {
        void* P;
        std::size_t Bytes;
        bool Large;
    };
    void Grow();
    void Use(const TRegion& R);

    std::size_t FSlot;
    std::vector<TRegion> FRegions;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    void* FFree = nullptr; // freed slots, each holding the next
    std::size_t FBytes = 0;
};

} // namespace velmora

namespace velmora {

// An allocator for containers that may grow large (chunks of records): a
// block of LargePageBytes or more goes in a large-page region (its size
// rounded up to whole large pages), a smaller one on the heap.
template <class T>
struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <class U>
    TLargeAllocator(const TLargeAllocator<U>&) {}

    static std::size_t RegionBytes(std::size_t Bytes) {
        return (Bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    }
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= LargePageBytes) return static_cast<T*>(AllocateLargeRegion(RegionBytes(bytes)));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= LargePageBytes) FreeLargeRegion(p, RegionBytes(bytes));
        else ::operator delete(p);
    }
    template <class U>
    bool operator==(const TLargeAllocator<U>&) const {
        return true;
    }
};

} // namespace velmora
