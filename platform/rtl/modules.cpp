#include "platform/rtl/modules.h"

#include "platform/rtl/unicode.h"

#include <dlfcn.h>

namespace velmora {

namespace {

thread_local String LastError;

} // namespace

HMODULE LoadLibrary(const String& FileName) {
    LastError.clear();
    // A bare or relative name would make the system search for it; only a
    // path the caller named in full is ever loaded.
    if (FileName.empty() || FileName.front() != u'/') {
        LastError = u"not a full path: " + FileName;
        return nullptr;
    }
    if (FileName.find(Char(0)) != String::npos) {
        LastError = u"the path holds a NUL character";
        return nullptr;
    }
    void* handle = dlopen(StringToUtf8(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        LastError = why ? Utf8ToString(why) : String(u"the library cannot be loaded");
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE Module, const String& ProcName) {
    if (!Module || ProcName.empty()) return nullptr;
    dlerror();
    void* symbol = dlsym(static_cast<void*>(Module), StringToUtf8(ProcName).c_str());
    if (!symbol) return nullptr;
    // dlsym answers data and code alike; POSIX guarantees the conversion.
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE Module) {
    if (!Module) return 0;
    return dlclose(static_cast<void*>(Module)) == 0 ? 1 : 0;
}

String GetModuleError() {
    return LastError;
}

} // namespace velmora
