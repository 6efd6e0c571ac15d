// Compound storage on memory: a storage holds named streams and named
// sub-storages (names up to 31 characters, compared without case), as an
// embedded object keeps its data. A storage lives on lock bytes (a growable
// block of bytes in memory); its Commit writes the whole tree into them, and
// opening a storage on lock bytes reads the tree back, so an object's
// storage can be saved as bytes (an RTF object group) and loaded again.
#pragma once

#include "platform/automation/olebase.h"
#include "platform/rtl/handles.h"

#include <vector>

namespace velmora {

inline constexpr HRESULT STG_E_FILENOTFOUND = HRESULT(0x80030002);
inline constexpr HRESULT STG_E_ACCESSDENIED = HRESULT(0x80030005);
inline constexpr HRESULT STG_E_INVALIDNAME = HRESULT(0x800300FC);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = HRESULT(0x80030050);
inline constexpr HRESULT STG_E_INVALIDHEADER = HRESULT(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001);

inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

inline constexpr TIID IID_ILockBytes{0x564D0010, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IStream{0x564D0011, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IStorage{0x564D0012, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class ILockBytes : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_ILockBytes;
    virtual const TBytes& Bytes() const = 0;
    virtual void SetBytes(TBytes Data) = 0;
};

class IStream : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IStream;
    // Reads up to Count bytes at the position; Read answers how many.
    virtual HRESULT Read(void* Buffer, Cardinal Count, Cardinal* Read) = 0;
    virtual HRESULT Write(const void* Buffer, Cardinal Count, Cardinal* Written) = 0;
    // Origin 0 start, 1 current, 2 end; a position before the start is
    // STG_E_INVALIDFUNCTION.
    virtual HRESULT Seek(Int64 Move, Integer Origin, Int64* NewPosition) = 0;
    virtual HRESULT SetSize(Int64 Size) = 0;
    virtual Int64 GetSize() = 0;
};

class IStorage : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IStorage;
    // Creating an element that exists fails with STG_E_FILEALREADYEXISTS
    // unless Mode holds STGM_CREATE (which empties it); opening one that
    // does not exist fails with STG_E_FILENOTFOUND; a name that is empty,
    // longer than 31 characters or holds ! / \ : is STG_E_INVALIDNAME.
    // Writing through a storage opened for reading is STG_E_ACCESSDENIED.
    virtual HRESULT CreateStream(const String& Name, DWORD Mode, TComPtr<IStream>& Stream) = 0;
    virtual HRESULT OpenStream(const String& Name, DWORD Mode, TComPtr<IStream>& Stream) = 0;
    virtual HRESULT CreateStorage(const String& Name, DWORD Mode, TComPtr<IStorage>& Storage) = 0;
    virtual HRESULT OpenStorage(const String& Name, DWORD Mode, TComPtr<IStorage>& Storage) = 0;
    virtual HRESULT DestroyElement(const String& Name) = 0;
    // The names of the streams and sub-storages, in creation order.
    virtual std::vector<String> ElementNames() = 0;
    // Writes the whole tree into the lock bytes it was opened on (a
    // sub-storage commits its root).
    virtual HRESULT Commit() = 0;
    virtual TCLSID GetClass() = 0;
    virtual HRESULT SetClass(const TCLSID& ClassID) = 0;
};

// New lock bytes, empty or holding Data.
TComPtr<ILockBytes> CreateILockBytesOnMemory(TBytes Data = {});
// A new, empty storage on LockBytes (whatever they held is replaced at the
// first Commit).
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* LockBytes, DWORD Mode, TComPtr<IStorage>& Storage);
// The storage the lock bytes hold; STG_E_INVALIDHEADER when they hold none
// or are damaged.
HRESULT StgOpenStorageOnILockBytes(ILockBytes* LockBytes, DWORD Mode, TComPtr<IStorage>& Storage);
// Copies every element of Source into Target (replacing those of the same
// names) and Source's class.
HRESULT CopyStorage(IStorage* Source, IStorage* Target);

} // namespace velmora
