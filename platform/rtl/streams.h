// Streams: the abstract TStream with its buffer and copy helpers, streams
// over operating-system handles and files, and streams over memory (owned
// memory, a byte array, a string in an encoding, or a caller's buffer).
//
// Read and Write answer the number of bytes moved and may move fewer than
// asked; ReadBuffer and WriteBuffer move all of them or raise EReadError /
// EWriteError. Positions and sizes are 64-bit.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <memory>
#include <type_traits>

namespace velmora {

class TEncoding;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
// The older origin names; the same values.
inline constexpr TSeekOrigin soFromBeginning = soBeginning;
inline constexpr TSeekOrigin soFromCurrent = soCurrent;
inline constexpr TSeekOrigin soFromEnd = soEnd;

// File open modes: one access mode, optionally or'ed with a share flag. The
// share flags are accepted and ignored (this system does not lock files).
// fmCreate creates the file or empties an existing one, open for reading and
// writing; fmCreate | fmExclusive fails when the file already exists.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmExclusive = 0x0004;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
    VELMORA_CLASS(TStream, TObject)
public:
    virtual Integer Read(void* Buffer, Integer Count) = 0;
    virtual Integer Write(const void* Buffer, Integer Count) = 0;
    // Answers the new position.
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

    // Into / from Buffer[Offset .. Offset + Count); a range outside Buffer
    // raises ERangeError.
    Integer Read(TBytes& Buffer, Integer Offset, Integer Count);
    Integer Write(const TBytes& Buffer, Integer Offset, Integer Count);

    void ReadBuffer(void* Buffer, Int64 Count);
    void WriteBuffer(const void* Buffer, Int64 Count);
    // Buffer[0 .. Count); Buffer must hold Count bytes (else ERangeError).
    void ReadBuffer(TBytes& Buffer, Int64 Count);
    void WriteBuffer(const TBytes& Buffer, Int64 Count);

    // The bytes of a trivially copyable value, as it lies in memory.
    template <class T>
    Integer ReadData(T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "ReadData copies raw bytes");
        return Read(&Value, Integer(sizeof(T)));
    }
    template <class T>
    Integer WriteData(const T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "WriteData copies raw bytes");
        return Write(&Value, Integer(sizeof(T)));
    }
    template <class T>
    void ReadBufferData(T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "ReadBufferData copies raw bytes");
        ReadBuffer(&Value, Int64(sizeof(T)));
    }
    template <class T>
    void WriteBufferData(const T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "WriteBufferData copies raw bytes");
        WriteBuffer(&Value, Int64(sizeof(T)));
    }

    // Copies Count bytes from Source's position; Count 0 (or less) copies the
    // whole of Source from its beginning. Answers the bytes copied; a short
    // source raises EReadError.
    Int64 CopyFrom(TStream* Source, Int64 Count);

    Int64 GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
    virtual Int64 GetSize();
    // Streams that cannot change their size ignore this.
    virtual void SetSize(Int64 NewSize);
};

// A stream over an operating-system file descriptor it does not own. A
// failing read or write answers -1; a failing seek or resize raises
// EStreamError with the system's text.
class THandleStream : public TStream {
    VELMORA_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}

    using TStream::Read;
    using TStream::Write;
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    // Truncates or extends the file; the position moves to NewSize.
    void SetSize(Int64 NewSize) override;

    THandle GetHandle() const { return FHandle; }

protected:
    THandle FHandle;
};

// A named file (UTF-8 on disk). Failing to open raises EFOpenError, failing
// to create EFCreateError; both name the full path and give the system's text.
class TFileStream : public THandleStream {
    VELMORA_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const String& AFileName, Word Mode);
    // Rights: the permission bits a new file gets (before the umask).
    TFileStream(const String& AFileName, Word Mode, Cardinal Rights);
    ~TFileStream() override;

    const String& GetFileName() const { return FFileName; }

private:
    String FFileName;
};

// A stream over a block of memory someone else manages; reads and seeks.
// Seeking past the end is allowed (reads there answer 0 bytes).
class TCustomMemoryStream : public TStream {
    VELMORA_CLASS(TCustomMemoryStream, TStream)
public:
    using TStream::Read;
    using TStream::Write;
    Integer Read(void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 GetSize() override { return FSize; }

    void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);

    void* GetMemory() const { return FMemory; }

protected:
    void SetPointer(void* Ptr, Int64 Size);

    Byte* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growable stream in memory it owns. Writing past the end grows it; a gap
// left by seeking past the end reads as zeros.
class TMemoryStream : public TCustomMemoryStream {
    VELMORA_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;

    using TStream::Write;
    Integer Write(const void* Buffer, Integer Count) override;
    void SetSize(Int64 NewSize) override;

    // Empties the stream and frees its memory.
    void Clear();
    // Replaces the contents with the whole of Stream (read from its start).
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const String& FileName);

    Int64 GetCapacity() const { return Int64(FData.capacity()); }
    // Never below the size: a smaller capacity shrinks the stream first.
    void SetCapacity(Int64 NewCapacity);

protected:
    explicit TMemoryStream(TBytes Data);
    void Resize(Int64 NewSize);

    TBytes FData; // always exactly FSize bytes
};

// A memory stream whose contents are a byte array. Bytes holds exactly Size
// bytes.
class TBytesStream : public TMemoryStream {
    VELMORA_CLASS(TBytesStream, TMemoryStream)
public:
    TBytesStream() = default;
    explicit TBytesStream(TBytes ABytes) : TMemoryStream(std::move(ABytes)) {}

    const TBytes& GetBytes() const { return FData; }
};

// A byte stream holding text in an encoding (Default unless given).
class TStringStream : public TBytesStream {
    VELMORA_CLASS(TStringStream, TBytesStream)
public:
    TStringStream();
    explicit TStringStream(const String& AString);
    // A non-standard encoding is freed with the stream when AOwnsEncoding.
    TStringStream(const String& AString, TEncoding* AEncoding, Boolean AOwnsEncoding = false);
    // The stream owns the encoding it makes for the code page.
    explicit TStringStream(Integer ACodePage);
    explicit TStringStream(const TBytes& ABytes);
    ~TStringStream() override;

    // The whole contents decoded.
    String GetDataString() const;
    // Count bytes from the position, decoded; the position moves past them.
    String ReadString(Integer Count);
    // Writes the encoded text at the position (no preamble).
    void WriteString(const String& AString);

    TEncoding* GetEncoding() const { return FEncoding; }

private:
    TEncoding* FEncoding;
    std::unique_ptr<TEncoding> FOwnedEncoding;
};

// A stream over a caller's buffer of fixed size: reads, seeks, and writes
// within the buffer unless it is read-only.
class TPointerStream : public TCustomMemoryStream {
    VELMORA_CLASS(TPointerStream, TCustomMemoryStream)
public:
    TPointerStream(void* Ptr, Int64 Size, Boolean ReadOnly = false);

    using TStream::Write;
    // Writes what fits before the end of the buffer; read-only raises EStreamError.
    Integer Write(const void* Buffer, Integer Count) override;
    // The size is fixed: raises EStreamError.
    void SetSize(Int64 NewSize) override;

private:
    Boolean FReadOnly;
};

} // namespace velmora
