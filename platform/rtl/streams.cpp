/*
 * Gives files, descriptors and memory blocks one byte-stream interface with a current position.
 * The whole-transfer helpers, copying and the default size query are built on the virtual Read,
 * Write and Seek, so a derived class supplies those and inherits the rest. The memory streams
 * share FMemory, FSize and FPosition. Where the bytes are owned they live in FData, and SetPointer
 * must run after FData is resized or moved, because reads and writes go through FMemory. The
 * string stream adds an encoding on top, and its positions still count bytes, not characters.
 */
#include "platform/rtl/streams.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// The file's full path and the system's reason, for the open and create errors.
String FileError(const Char* text, const String& fileName, int error) {
    return Format(text, {fileName.empty() ? fileName : ExpandFileName(fileName), SysErrorMessage(error)});
}

void CheckBytesRange(size_t length, Int64 offset, Int64 count) {
    // Count is compared with what remains after the offset, so offset + count is never formed and
    // cannot overflow. With length 10, offset 8 and count 3 fail (2 remain), while offset 10 and
    // count 0 pass.
    if (offset < 0 || count < 0 || UInt64(offset) > length || length - size_t(offset) < UInt64(count))
        throw ERangeError(SRangeError);
}

int Fd(THandle h) { return int(h); }

// Count bytes through a read or a write call, called again after an
// interruption or a partial transfer: the bytes moved, or -1 when nothing
// moved before an error.
template <class TCall> Integer TransferAll(Integer Count, TCall Call) {
    if (Count <= 0) return 0;
    Integer total = 0;
    while (total < Count) {
        ssize_t n = Call(total, size_t(Count - total));
        if (n < 0 && errno == EINTR) continue;
        // An error after a partial transfer is not reported here: if 4 of 10 bytes moved, the
        // answer is 4, so callers must compare the result with Count.
        if (n < 0) return total ? total : -1;
        // Zero means end of file on a read; without this exit the loop would never finish.
        if (n == 0) break;
        total += Integer(n);
    }
    return total;
}

} // namespace

// ---- TStream

Integer TStream::Read(TBytes& Buffer, Integer Offset, Integer Count) {
    CheckBytesRange(Buffer.size(), Offset, Count);
    return Count ? Read(Buffer.data() + Offset, Count) : 0;
}

Integer TStream::Write(const TBytes& Buffer, Integer Offset, Integer Count) {
    CheckBytesRange(Buffer.size(), Offset, Count);
    return Count ? Write(Buffer.data() + Offset, Count) : 0;
}

// Read takes an Integer count, so larger requests are split into chunks of at most INT_MAX. Each
// chunk gets a single Read, and a short answer raises at once, with no retry, so a Read override
// must deliver all it can in one call.
void TStream::ReadBuffer(void* Buffer, Int64 Count) {
    Byte* p = static_cast<Byte*>(Buffer);
    while (Count > 0) {
        Integer chunk = Integer(std::min<Int64>(Count, INT_MAX));
        Integer got = Read(p, chunk);
        if (got != chunk) throw EReadError(SReadError);
        p += got;
        Count -= got;
    }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
    const Byte* p = static_cast<const Byte*>(Buffer);
    while (Count > 0) {
        Integer chunk = Integer(std::min<Int64>(Count, INT_MAX));
        Integer put = Write(p, chunk);
        if (put != chunk) throw EWriteError(SWriteError);
        p += put;
        Count -= put;
    }
}

void TStream::ReadBuffer(TBytes& Buffer, Int64 Count) {
    CheckBytesRange(Buffer.size(), 0, Count);
    ReadBuffer(Buffer.data(), Count);
}

void TStream::WriteBuffer(const TBytes& Buffer, Int64 Count) {
    CheckBytesRange(Buffer.size(), 0, Count);
    WriteBuffer(Buffer.data(), Count);
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
    // Only Source is rewound; this stream writes from its current position. An empty Source leaves
    // Count at 0 and nothing is copied.
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    constexpr Int64 kChunk = 64 * 1024;
    // The buffer never exceeds one chunk: 150000 bytes go as 65536, 65536 and 18928. If Source
    // ends early, the chunks before the failing one have already been written.
    TBytes buffer(size_t(std::min(Count, kChunk)));
    Int64 left = Count;
    while (left > 0) {
        Int64 n = std::min(left, kChunk);
        Source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return Count;
}

Int64 TStream::GetSize() {
    // The size is found by seeking to the end, so the position is saved first and put back
    // afterwards.
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(Int64) {}

// ---- THandleStream

Integer THandleStream::Read(void* Buffer, Integer Count) {
    Byte* p = static_cast<Byte*>(Buffer);
    return TransferAll(Count, [&](Integer done, size_t left) { return ::read(Fd(FHandle), p + done, left); });
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
    const Byte* p = static_cast<const Byte*>(Buffer);
    return TransferAll(Count, [&](Integer done, size_t left) { return WriteToHandle(FHandle, p + done, left); });
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int whence = Origin == soBeginning ? SEEK_SET : (Origin == soCurrent ? SEEK_CUR : SEEK_END);
    off_t r = ::lseek(Fd(FHandle), off_t(Offset), whence);
    if (r < 0) throw EStreamError(Format(SSeekError, {SysErrorMessage(errno)}));
    return Int64(r);
}

void THandleStream::SetSize(Int64 NewSize) {
    // ftruncate does not move the file position, so the seek does. Seeking first also rejects a
    // negative size before the file is changed.
    Seek(NewSize, soBeginning);
    if (::ftruncate(Fd(FHandle), off_t(NewSize)) != 0)
        throw EStreamError(Format(SSetSizeError, {SysErrorMessage(errno)}));
}

// ---- TFileStream

TFileStream::TFileStream(const String& AFileName, Word Mode) : TFileStream(AFileName, Mode, 0666) {}

TFileStream::TFileStream(const String& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(THandle(-1)), FFileName(AFileName) {
    std::string path = StringToUtf8(AFileName);
    // fmCreate spans several bits, so all of them are compared; adding fmExclusive still counts as
    // creating.
    bool create = (Mode & fmCreate) == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | ((Mode & fmExclusive) ? O_EXCL : O_TRUNC);
    } else {
        // The mask drops the share flags: fmOpenRead | fmShareDenyWrite is 0x0020 and leaves 0,
        // read-only. The value 3 names no access mode and is refused.
        switch (Mode & 3) {
        case fmOpenRead: flags |= O_RDONLY; break;
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default:
            throw EFOpenError(FileError(SFOpenError, AFileName, EINVAL));
        }
    }
    int fd = path.empty() ? -1 : ::open(path.c_str(), flags, mode_t(Rights));
    // errno is saved at once, before later calls can overwrite it. An empty name never reaches
    // open and is reported as a missing file.
    int error = path.empty() ? ENOENT : errno;
    if (fd >= 0) {
        // A folder opens for reading on this system, but it is not a file.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            error = EISDIR;
        }
    }
    if (fd < 0) {
        String text = FileError(create ? SFCreateError : SFOpenError, AFileName, error);
        if (create) throw EFCreateError(text);
        throw EFOpenError(text);
    }
    // Set only on success. A constructor that throws does not run this class's destructor, which
    // is why the folder case closes its descriptor itself.
    FHandle = THandle(fd);
}

TFileStream::~TFileStream() {
    if (Fd(FHandle) >= 0) ::close(Fd(FHandle));
}

// ---- TCustomMemoryStream

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
    // Clamped to what is left: size 10, position 8 and Count 5 give 2 bytes and position 10.
    Integer n = Integer(std::min<Int64>(Count, FSize - FPosition));
    std::memcpy(Buffer, FMemory + FPosition, size_t(n));
    FPosition += n;
    return n;
}

// The new position is not checked against the bounds, so it may be negative or past the end; Read
// and Write test for that themselves.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = FSize + Offset; break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
    // Writes from the start of the block whatever FPosition is, and leaves FPosition alone.
    if (FSize) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file);
}

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
    FMemory = static_cast<Byte*>(Ptr);
    FSize = Size;
}

// ---- TMemoryStream

TMemoryStream::TMemoryStream(TBytes Data) : FData(std::move(Data)) { SetPointer(FData.data(), Int64(FData.size())); }

void TMemoryStream::Resize(Int64 NewSize) {
    if (NewSize < 0) throw EStreamError(SMemoryStreamError);
    try {
        FData.resize(size_t(NewSize));
    } catch (const std::bad_alloc&) {
        throw EStreamError(SMemoryStreamError);
    } catch (const std::length_error&) {
        throw EStreamError(SMemoryStreamError);
    }
    // Resizing may have moved the bytes, so FMemory is refreshed before anyone uses it.
    SetPointer(FData.data(), NewSize);
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0 || FPosition < 0) return 0;
    Int64 end = FPosition + Count;
    // With size 4, position 6 and Count 3, the stream grows to 9 and bytes 4 and 5 become the zero
    // gap.
    if (end > FSize) Resize(end);
    std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
    FPosition = end;
    return Count;
}

void TMemoryStream::SetSize(Int64 NewSize) {
    // Resizing comes first, so a failure leaves the position as it was. Afterwards the position is
    // only pulled back: from 8, a size of 5 gives 5 and a size of 20 keeps 8.
    Resize(NewSize);
    if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
    // Swapping with an empty temporary releases the storage; clear() would keep the capacity.
    TBytes().swap(FData);
    SetPointer(nullptr, 0);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    Int64 count = Stream->GetSize();
    // Sizing first gives ReadBuffer room to fill. This stream's own position is kept unless it
    // lies past the new size.
    SetSize(count);
    if (count) Stream->ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    if (NewCapacity < FSize) SetSize(std::max<Int64>(NewCapacity, 0));
    if (NewCapacity > Int64(FData.capacity())) {
        try {
            FData.reserve(size_t(NewCapacity));
        } catch (const std::exception&) {
            throw EStreamError(SMemoryStreamError);
        }
    } else if (NewCapacity < Int64(FData.capacity())) {
        // Cutting the size does not lower a vector's capacity, so the bytes are copied into a new
        // array reserved at the smaller capacity, which then replaces the old one.
        TBytes smaller;
        smaller.reserve(size_t(std::max<Int64>(NewCapacity, 0)));
        smaller.assign(FData.begin(), FData.end());
        FData.swap(smaller);
    }
    SetPointer(FData.data(), FSize);
}

// ---- TStringStream

TStringStream::TStringStream() : TStringStream(String(), nullptr, false) {}

TStringStream::TStringStream(const String& AString) : TStringStream(AString, nullptr, false) {}

TStringStream::TStringStream(const String& AString, TEncoding* AEncoding, Boolean AOwnsEncoding)
    : FEncoding(AEncoding ? AEncoding : TEncoding::Default()) {
    // FEncoding is the pointer used for all conversions; FOwnedEncoding only decides whether it is
    // deleted with the stream.
    if (AOwnsEncoding && !TEncoding::IsStandardEncoding(FEncoding)) FOwnedEncoding.reset(FEncoding);
    // The text is stored without moving the position, so reading starts at its first byte and a
    // write overwrites it from there.
    FData = FEncoding->GetBytes(AString);
    SetPointer(FData.data(), Int64(FData.size()));
}

TStringStream::TStringStream(Integer ACodePage) : TStringStream(String(), TEncoding::GetEncoding(ACodePage), true) {}

TStringStream::TStringStream(const TBytes& ABytes) : TBytesStream(ABytes), FEncoding(TEncoding::Default()) {}

// Defined here because deleting the owned encoding needs the complete TEncoding type, which the
// header only declares.
TStringStream::~TStringStream() = default;

String TStringStream::GetDataString() const { return FEncoding->GetString(FMemory, size_t(FSize)); }

// Count is in bytes and should end on a character boundary: in UTF-8, "né" needs 3, not 2.
String TStringStream::ReadString(Integer Count) {
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return String();
    Int64 n = std::min<Int64>(Count, FSize - FPosition);
    String s = FEncoding->GetString(FMemory + FPosition, size_t(n));
    FPosition += n;
    return s;
}

void TStringStream::WriteString(const String& AString) {
    TBytes bytes = FEncoding->GetBytes(AString);
    WriteBuffer(bytes.data(), Int64(bytes.size()));
}

// ---- TPointerStream

TPointerStream::TPointerStream(void* Ptr, Int64 Size, Boolean ReadOnly) : FReadOnly(ReadOnly) {
    // A null pointer or a negative size becomes size 0, so Read and Write return before touching
    // memory.
    SetPointer(Ptr, Ptr ? std::max<Int64>(Size, 0) : 0);
}

Integer TPointerStream::Write(const void* Buffer, Integer Count) {
    // Checked before Count, so even an empty write raises on a read-only stream.
    if (FReadOnly) throw EStreamError(SReadOnlyStreamError);
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
    Integer n = Integer(std::min<Int64>(Count, FSize - FPosition));
    std::memcpy(FMemory + FPosition, Buffer, size_t(n));
    FPosition += n;
    return n;
}

void TPointerStream::SetSize(Int64) {
    throw EStreamError(Format(SSetSizeError, {u"The stream is a fixed buffer."}));
}

} // namespace velmora
