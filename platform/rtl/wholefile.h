// Reading a file whole and replacing a file's whole content safely, for the
// stores that rewrite a file at once (ini files, the registry store, the
// client dataset's data packets).
#pragma once

#include "platform/rtl/streams.h"
#include "platform/rtl/types.h"

namespace velmora {

// Reads the whole file into Data. On failure answers False with the system's
// reason in Reason (a missing file fails too: callers test FileExists first).
Boolean TryReadWholeFile(const String& FileName, TBytes& Data, String& Reason);

// Makes Data the whole content of FileName, creating its folder when needed.
// The new content is written beside the file and moved over it once it is
// complete on disk, so a failure (a full disk) leaves the old content intact;
// an existing file keeps its permission bits, and a symbolic link keeps
// pointing at the file it names. A file the process may not write is refused
// (a read-only file is not replaced). When the folder does not accept new
// files, an existing writable file is rewritten in place. On failure answers
// False with a sentence saying why in Reason.
Boolean TryReplaceWholeFile(const String& FileName, const TBytes& Data, String& Reason);
// The same with the Size bytes at Data.
Boolean TryReplaceWholeFile(const String& FileName, const void* Data, size_t Size, String& Reason);

// A file written piece by piece and put in place whole: the bytes go to a new
// file beside FileName (a symbolic link's target), and Commit moves it over
// FileName in one step, keeping an existing file's permission bits. Freed
// without Commit (a failed write, an exception), the new file is removed and
// FileName is as it was. Creating the new file raises EFCreateError; a
// Commit that cannot move it raises EFCreateError with the system's text.
// Commit does not wait for the disk (as a file stream's writes do not): the
// move is what makes a failed write leave the old content whole.
class TReplacingFileStream : public TFileStream {
    VELMORA_CLASS(TReplacingFileStream, TFileStream)
public:
    explicit TReplacingFileStream(const String& AFileName);
    ~TReplacingFileStream() override;

    // The file that Commit replaces.
    const String& GetTargetName() const { return FTargetName; }
    void Commit();

private:
    String FTargetName;
    Boolean FCommitted = false;
};

} // namespace velmora
