/*
 * Keeps memory blocks in one static map from handle to bytes, size and lock count. GlobalAlloc
 * adds a zeroed block, the lock calls count on it, and GlobalFree erases it with its memory
 * whatever the count says. Handles come from a rising number, so a later block gets a different
 * one from a freed block.
 */
#include "platform/windows/globalmem.h"

#include "platform/windows/window_internal.h"

#include <map>
#include <memory>
#include <new>

namespace velmora {

namespace {

struct TBlock {
    std::unique_ptr<Byte[]> Data;
    std::size_t Size = 0;
    Integer Locks = 0;
};

struct TMemState {
    std::map<HGLOBAL, TBlock> Blocks;
    HGLOBAL NextId = 0x50010;
    Integer FailAlloc = 0; // the allocation that fails, counted from the setting
    Integer Allocs = 0;
};

TMemState& State() {
    static TMemState s;
    return s;
}

TBlock* FindBlock(HGLOBAL h) {
    auto it = State().Blocks.find(h);
    return it == State().Blocks.end() ? nullptr : &it->second;
}

} // namespace

namespace wnd_detail {

void ResetGlobalMemory() {
    State().Blocks.clear();
    State().FailAlloc = 0;
}

} // namespace wnd_detail

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    TMemState& s = State();
    // Allocations are counted while a fault is set: with FailAlloc 2 the first call makes Allocs 1
    // and succeeds, the second reaches 2 and answers 0, the third passes at 3.
    if (s.FailAlloc > 0 && ++s.Allocs == s.FailAlloc) return 0;
    TBlock b;
    // At least one byte is made, so a block of size 0 still locks to a non-null pointer.
    b.Data.reset(new (std::nothrow) Byte[bytes ? bytes : 1]());
    if (!b.Data) return 0;
    b.Size = bytes;
    const HGLOBAL h = s.NextId;
    s.NextId += 4;
    s.Blocks.emplace(h, std::move(b));
    return h;
}

Pointer GlobalLock(HGLOBAL mem) {
    TBlock* b = FindBlock(mem);
    if (!b) return nullptr;
    ++b->Locks;
    return b->Data.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    TBlock* b = FindBlock(mem);
    if (!b || b->Locks == 0) return FALSE;
    return --b->Locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL mem) {
    TBlock* b = FindBlock(mem);
    return b ? b->Size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) { return State().Blocks.erase(mem) ? 0 : mem; }

Integer SetGlobalAllocFaults(Integer FailAlloc) {
    TMemState& s = State();
    const Integer before = s.FailAlloc;
    s.FailAlloc = FailAlloc;
    s.Allocs = 0;
    return before;
}

} // namespace velmora
