#include "platform/rtl/largepages.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmora {

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kFirstRegion = std::size_t(64) << 10;
constexpr std::size_t kLastRegion = std::size_t(1) << 20;

} // namespace

void* AllocateLargeRegion(std::size_t Bytes) {
#if defined(__linux__)
    // Mapped one large page over, then cut to an aligned start.
    const std::size_t mapped = Bytes + LargePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + LargePageBytes - 1) & ~std::uintptr_t(LargePageBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + Bytes;
    if (end < start + mapped) munmap(reinterpret_cast<void*>(end), start + mapped - end);
    void* p = reinterpret_cast<void*>(aligned);
    // Only a hint: without large pages the region works as it is.
    madvise(p, Bytes, MADV_HUGEPAGE);
    return p;
#else
    return ::operator new(Bytes, std::align_val_t(LargePageBytes));
#endif
}

void FreeLargeRegion(void* P, std::size_t Bytes) {
    if (!P) return;
#if defined(__linux__)
    munmap(P, Bytes);
#else
    (void)Bytes;
    ::operator delete(P, std::align_val_t(LargePageBytes));
#endif
}

TSlotPool::TSlotPool(std::size_t SlotBytes)
    : FSlot(std::max((SlotBytes + kLine - 1) / kLine * kLine, kLine)) {}

TSlotPool::~TSlotPool() { Clear(); }

void* TSlotPool::Allocate() {
    if (FFree) {
        void* p = FFree;
        FFree = *static_cast<void**>(p);
        return p;
    }
    if (FEnd - FNext < std::ptrdiff_t(FSlot)) Grow();
    void* p = FNext;
    FNext += FSlot;
    return p;
}

void TSlotPool::Free(void* P) {
    if (!P) return;
    *static_cast<void**>(P) = FFree;
    FFree = P;
}

void TSlotPool::Clear() {
    for (const TRegion& r : FRegions) {
        if (r.Large) FreeLargeRegion(r.P, r.Bytes);
        else ::operator delete(r.P, std::align_val_t(kLine));
    }
    FRegions.clear();
    FNext = FEnd = nullptr;
    FFree = nullptr;
    FBytes = 0;
}

void TSlotPool::Reserve(std::size_t Slots) {
    if (std::size_t(FEnd - FNext) / FSlot >= Slots) return;
    std::size_t bytes = Slots * FSlot;
    TRegion r{nullptr, 0, false};
    if (bytes >= LargePageBytes) {
        bytes = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
        r = {AllocateLargeRegion(bytes), bytes, true};
    } else {
        r = {::operator new(bytes, std::align_val_t(kLine)), bytes, false};
    }
    Use(r);
}

void TSlotPool::Grow() {
    // Each region as large as all before it, up to a bound, from the heap:
    // slots taken one by one come from memory the heap may have touched
    // before, where a fresh large page costs its zeroing at first touch.
    std::size_t bytes = std::min(std::max(kFirstRegion, FBytes), kLastRegion);
    bytes = std::max(bytes, FSlot);
    Use({::operator new(bytes, std::align_val_t(kLine)), bytes, false});
}

void TSlotPool::Use(const TRegion& R) {
    FRegions.push_back(R);
    FBytes += R.Bytes;
    FNext = static_cast<char*>(R.P);
    FEnd = FNext + R.Bytes;
}

} // namespace velmora
