// Shared libraries loaded at run time: the module loader behind the text
// converters and anything else that reaches code another product installed.
//
// Loading a library runs its code, so the loader takes only a full path: a
// name without a leading '/' is refused and never searched for (not in the
// current folder, not on the library path). The path is the caller's to
// trust; the loader neither finds nor second-guesses it.
//
// A module is counted: every successful LoadLibrary needs one FreeLibrary,
// and the library leaves the process with the last one. Entry points found
// by GetProcAddress are valid only while the module is loaded.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

namespace velmora {

// Any exported function; cast it to its real type before calling.
using FARPROC = void (*)();

// The module of the library at FileName (a full path), loaded with all its
// symbols resolved now; null when the path is not absolute or the library
// cannot be loaded (GetModuleError tells why).
HMODULE LoadLibrary(const String& FileName);
// The exported function ProcName of the module; null when it exports none
// of that name (or Module is null).
FARPROC GetProcAddress(HMODULE Module, const String& ProcName);
// Releases one load of the module; False for a null module or when the
// system refuses.
BOOL FreeLibrary(HMODULE Module);
// Why the last LoadLibrary on this thread failed; empty after a success.
String GetModuleError();

} // namespace velmora
