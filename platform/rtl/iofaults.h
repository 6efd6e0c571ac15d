// Faults at the I/O boundary, for tests. Every write the stream layer makes
// to a file (THandleStream and its file streams, and the whole-file writer
// of the settings stores and data packets) goes through WriteToHandle, so a
// test can make the N-th write fail, or let the disk fill up after a number
// of bytes, and see what the caller does with the failure. Without faults
// set, WriteToHandle is the system's write.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

namespace velmora {

struct TWriteFaults {
    // The write, counted from 1 when the faults are set, that fails with an
    // input/output error (EIO) before moving a byte; 0 for none.
    Integer FailWrite = 0;
    // Bytes the disk still takes: a write past them moves what fits, and the
    // writes after it fail with "no space left on device" (ENOSPC); -1 for
    // no limit.
    Int64 SpaceLeft = -1;
};

// Sets the faults for the writes that follow on this thread (the count of
// writes starts again); answers the faults set before.
TWriteFaults SetWriteFaults(const TWriteFaults& Faults);

// Faults set for the lifetime of the scope; the ones before come back after.
class TWriteFaultScope {
public:
    explicit TWriteFaultScope(const TWriteFaults& Faults) : FSaved(SetWriteFaults(Faults)) {}
    ~TWriteFaultScope() { SetWriteFaults(FSaved); }
    TWriteFaultScope(const TWriteFaultScope&) = delete;
    TWriteFaultScope& operator=(const TWriteFaultScope&) = delete;

private:
    TWriteFaults FSaved;
};

// Writes up to Count bytes of Buffer to the file descriptor Handle, as the
// system's write does: answers the bytes moved, or -1 with errno set.
NativeInt WriteToHandle(THandle Handle, const void* Buffer, size_t Count);

} // namespace velmora
