/*
 * Reads whole files into memory and replaces files so that the old content stays until the new one
 * is complete. Replacement writes a temporary file beside the target, gives it the target's
 * permission bits and renames it over the target; a direct rewrite is used only when the folder
 * refuses the temporary. The functions report failure through a false result and a reason text,
 * while the stream class raises from Commit and, if never committed, deletes its temporary when
 * destroyed.
 */
#include "platform/rtl/wholefile.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

String Reason(int error) {
    return SysErrorMessage(error);
}

// The most one write hands the system: a large content goes in pieces.
constexpr size_t WriteChunk = size_t(64) << 10;

// Writes all of Data to the descriptor and flushes it to the disk; answers 0
// or the errno of the failure.
int WriteAll(int fd, const Byte* Data, size_t Size) {
    size_t done = 0;
    // A write may take fewer bytes than offered, so the loop advances by what was accepted: 150000
    // bytes need at least three rounds, 65536, 65536 and 18928.
    while (done < Size) {
        const NativeInt n = WriteToHandle(THandle(fd), Data + done, std::min(Size - done, WriteChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error would loop forever, so it is reported as an I/O failure.
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The file a name stands for: a symbolic link is followed to its target, so
// that replacing the file does not replace the link.
std::string TargetOf(const std::string& name) {
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(name.c_str(), resolved))
        return resolved;
    return name;
}

// The temporary stays in the target's folder because rename cannot cross file systems. The process
// id separates processes, and the atomic counter separates calls and threads within one.
std::string SiblingName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Rewrites an existing file in place: the fallback for a folder that refuses
// new files.
Boolean RewriteInPlace(const std::string& target, const Byte* Data, size_t Size, String& Why) {
    // O_TRUNC empties the file before the first write, so a failure after this point does not
    // bring the old content back.
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        Why = Reason(errno);
        return false;
    }
    int error = WriteAll(fd, Data, Size);
    // Close can report a late write error, but an earlier error is kept because it is the cause.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) Why = Reason(error);
    return error == 0;
}

} // namespace

Boolean TryReadWholeFile(const String& FileName, TBytes& Data, String& Why) {
    std::string name = StringToUtf8(FileName);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Why = Reason(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        Why = Reason(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    TBytes out;
    Byte buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Why = Reason(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    // The caller's buffer is assigned only here, so a failed read leaves it as it was.
    Data = std::move(out);
    return true;
}

Boolean TryReplaceWholeFile(const String& FileName, const TBytes& Data, String& Why) {
    return TryReplaceWholeFile(FileName, Data.data(), Data.size(), Why);
}

Boolean TryReplaceWholeFile(const String& FileName, const void* Data, size_t Size, String& Why) {
    const Byte* bytes = static_cast<const Byte*>(Data);
    if (FileName.empty()) {
        Why = u"No file name was given";
        return false;
    }
    String dir = ExtractFileDir(FileName);
    // An empty folder part means the name is relative to the current directory, so there is
    // nothing to create.
    if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir)) {
        Why = u"The folder " + dir + u" cannot be created";
        return false;
    }
    std::string target = TargetOf(StringToUtf8(FileName));
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            Why = Reason(EISDIR);
            return false;
        }
        // Rename needs write permission on the folder, not on the file; without this test a
        // read-only file would be replaced.
        if (::access(target.c_str(), W_OK) != 0) {
            Why = Reason(errno);
            return false;
        }
    }

    std::string temp = SiblingName(target);
    // 0666 before the umask, as any new file; an existing file's bits follow.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return RewriteInPlace(target, bytes, Size, Why);
        Why = Reason(error);
        return false;
    }
    int error = WriteAll(fd, bytes, Size);
    // The mode is set before the rename, so the target name never shows the new content with the
    // wrong permissions.
    if (error == 0 && exists && ::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        Why = Reason(error);
        return false;
    }
    return true;
}

namespace {

String TemporarySibling(const String& FileName) {
    return Utf8ToString(SiblingName(TargetOf(StringToUtf8(FileName))));
}

} // namespace

TReplacingFileStream::TReplacingFileStream(const String& AFileName)
    : TFileStream(TemporarySibling(AFileName), fmCreate | fmExclusive), FTargetName(AFileName) {}

TReplacingFileStream::~TReplacingFileStream() {
    // Runs before the base class is destroyed; unlinking a file that is still open is allowed on
    // POSIX systems.
    if (!FCommitted) ::unlink(StringToUtf8(GetFileName()).c_str());
}

void TReplacingFileStream::Commit() {
    if (FCommitted) return;
    const std::string temp = StringToUtf8(GetFileName());
    const std::string target = TargetOf(StringToUtf8(FTargetName));
    const int fd = int(GetHandle());
    int error = 0;
    struct stat st;
    if (error == 0 && ::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    // FCommitted is still false here, so the destructor removes the temporary after a failed
    // commit.
    if (error != 0) throw EFCreateError(Format(SFCreateError, {ExpandFileName(FTargetName), Reason(error)}));
    FCommitted = true;
}

} // namespace velmora
