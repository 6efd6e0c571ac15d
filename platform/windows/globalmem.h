// Movable memory blocks, the currency of clipboard data and of the text
// converters' interface. Blocks never move: a locked pointer stays valid
// until the block is freed. Tests can make the N-th allocation fail
// (SetGlobalAllocFaults) to see what the caller does with a null handle.
#pragma once

#include "platform/rtl/handles.h"

#include <cstddef>

namespace velmora {

using HGLOBAL = THandle;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_SHARE = GMEM_DDESHARE;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed; every block is). 0 when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's memory; stays valid until the block is freed. Null for an invalid handle.
Pointer GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem);
// Answers 0 when freed, the handle itself when it was not a block.
HGLOBAL GlobalFree(HGLOBAL mem);

// The allocation, counted from 1 when set, that answers 0; 0 for none. Later
// allocations succeed again. Answers the setting before.
Integer SetGlobalAllocFaults(Integer FailAlloc);

} // namespace velmora
