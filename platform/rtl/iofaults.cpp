/*
 * Passes writes on to the system's write and, while faults are set on the calling thread, counts
 * them and may fail or shorten them first. SetWriteFaults arms the per-thread state that
 * WriteToHandle then uses up.
 */
#include "platform/rtl/iofaults.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace velmora {

namespace {

struct TFaultState {
    TWriteFaults Faults;
    Integer Writes = 0;
    bool Active = false;
};

// Per thread: a test's faults do not reach writes other threads make.
TFaultState& State() {
    thread_local TFaultState state;
    return state;
}

} // namespace

TWriteFaults SetWriteFaults(const TWriteFaults& Faults) {
    TFaultState& s = State();
    // Holds the space still left, not the amount first set, so restoring it resumes there; the
    // write count restarts at 0.
    const TWriteFaults before = s.Faults;
    s.Faults = Faults;
    s.Writes = 0;
    s.Active = Faults.FailWrite > 0 || Faults.SpaceLeft >= 0;
    return before;
}

NativeInt WriteToHandle(THandle Handle, const void* Buffer, size_t Count) {
    TFaultState& s = State();
    if (s.Active) {
        ++s.Writes;
        if (s.Writes == s.Faults.FailWrite) {
            errno = EIO;
            return -1;
        }
        if (s.Faults.SpaceLeft >= 0) {
            if (Count == 0) return 0;
            if (s.Faults.SpaceLeft == 0) {
                errno = ENOSPC;
                return -1;
            }
            // With 10 bytes left, a write of 16 asks for 10; once those are moved, the next write
            // fails with ENOSPC.
            Count = size_t(std::min<Int64>(Int64(Count), s.Faults.SpaceLeft));
            const ssize_t n = ::write(int(Handle), Buffer, Count);
            if (n > 0) s.Faults.SpaceLeft -= n;
            return NativeInt(n);
        }
    }
    return NativeInt(::write(int(Handle), Buffer, Count));
}

} // namespace velmora
