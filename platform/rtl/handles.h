// The platform's handle and message-parameter types. Handles are opaque
// pointers to records the owning layer defines (windows, graphics).
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using THandle = std::uintptr_t;

#define VELMORA_HANDLE(Name) \
    struct Name##__;         \
    using Name = Name##__*

VELMORA_HANDLE(HWND);      // platform/windows
VELMORA_HANDLE(HHOOK);     // platform/windows
VELMORA_HANDLE(HMENU);     // platform/controls (menus)
VELMORA_HANDLE(HCURSOR);   // platform/windows
VELMORA_HANDLE(HINSTANCE); // the module; one value for the whole program
VELMORA_HANDLE(HMODULE);   // platform/rtl (modules.h): a shared library loaded at run time
VELMORA_HANDLE(HMONITOR);  // platform/windows
VELMORA_HANDLE(HDC);       // platform/graphics
VELMORA_HANDLE(HGDIOBJ);   // platform/graphics: pens, brushes, fonts, bitmaps, regions
VELMORA_HANDLE(HPEN);
VELMORA_HANDLE(HBRUSH);
VELMORA_HANDLE(HFONT);
VELMORA_HANDLE(HBITMAP);
VELMORA_HANDLE(HRGN);
VELMORA_HANDLE(HPALETTE);
VELMORA_HANDLE(HICON);
VELMORA_HANDLE(HIMAGELIST);

#undef VELMORA_HANDLE

} // namespace velmora
