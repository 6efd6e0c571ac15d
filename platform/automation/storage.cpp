/*
 * Keeps a tree of named storages and streams in memory and turns it into one byte array and back.
 * Opening parses the bytes of an ILockBytes into nodes; storage and stream objects are then thin
 * handles that read and change those shared nodes directly. Changes reach the ILockBytes only
 * through Commit, which writes the whole tree again from its root. Write access is decided when a
 * handle is made and checked by the calls that change something.
 */
#include "platform/automation/storage.h"

#include "platform/rtl/casing.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

// One element of the tree: a stream uses Data, a storage uses Children. Nodes are shared with the
// open handles, so one that is removed from its parent lives on until its last handle goes.
struct TStgNode {
    Boolean IsStorage = false;
    String Name;
    TCLSID Class;
    TBytes Data;
    std::vector<std::shared_ptr<TStgNode>> Children;
};

// The byte array a tree is loaded from and committed to. Bytes() answers a reference to the
// member, so its contents change with the next SetBytes.
class TMemLockBytes : public TInterfacedObject, public ILockBytes {
public:
    explicit TMemLockBytes(TBytes D) : FData(std::move(D)) {}
    const TBytes& Bytes() const override { return FData; }
    void SetBytes(TBytes D) override { FData = std::move(D); }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_ILockBytes ? static_cast<ILockBytes*>(this) : nullptr;
    }

private:
    TBytes FData;
};

// ---- the tree as bytes: "VMCS", then the root node; a node is its kind
// (0 stream, 1 storage), its name (count and UTF-16 units), its class (16
// bytes) and either its data (count and bytes) or its children (count and
// nodes). Counts are 32-bit little-endian.

constexpr Byte Magic[4] = {'V', 'M', 'C', 'S'};
// Bounds the recursion of the parser, so that deeply nested input is refused before it can use up
// the stack. The root counts as depth 0.
constexpr Integer MaxDepth = 64;

// Lowest byte first: 0x0102 is written as 02 01 00 00.
void PutU32(TBytes& B, Cardinal V) {
    for (int I = 0; I < 4; ++I)
        B.push_back(Byte(V >> (8 * I)));
}

// The order of the fields must stay in step with TParser::Node, which reads them back one by one;
// children follow their parent depth first.
void PutNode(TBytes& B, const TStgNode& N) {
    B.push_back(N.IsStorage ? 1 : 0);
    PutU32(B, Cardinal(N.Name.size()));
    for (Char C : N.Name) {
        B.push_back(Byte(C));
        B.push_back(Byte(C >> 8));
    }
    // The class goes out as it lies in memory, and the parser copies it back the same way.
    const Byte* G = reinterpret_cast<const Byte*>(&N.Class);
    B.insert(B.end(), G, G + sizeof(TCLSID));
    if (N.IsStorage) {
        PutU32(B, Cardinal(N.Children.size()));
        for (const auto& C : N.Children)
            PutNode(B, *C);
    } else {
        PutU32(B, Cardinal(N.Data.size()));
        B.insert(B.end(), N.Data.begin(), N.Data.end());
    }
}

// A cursor over the bytes. Each reader first moves P past its field with Take and then reads
// backwards from P, so nothing is touched before its length has been checked.
struct TParser {
    const TBytes& B;
    std::size_t P = 0;
    bool Take(std::size_t N) {
        // P never passes the end, so the subtraction cannot wrap, while P + N could for a huge N.
        if (B.size() - P < N)
            return false;
        P += N;
        return true;
    }
    bool U32(Cardinal& V) {
        if (!Take(4))
            return false;
        V = Cardinal(B[P - 4]) | Cardinal(B[P - 3]) << 8 | Cardinal(B[P - 2]) << 16 | Cardinal(B[P - 1]) << 24;
        return true;
    }
    // Reads one node and, for a storage, everything below it. On false, N may be half filled and
    // must be thrown away.
    bool Node(TStgNode& N, Integer Depth) {
        if (Depth > MaxDepth || !Take(1) || B[P - 1] > 1)
            return false;
        N.IsStorage = B[P - 1] == 1;
        Cardinal Len = 0;
        // The same limit of 31 units as ValidName; it also keeps the doubled length small.
        if (!U32(Len) || Len > 31 || !Take(std::size_t(Len) * 2))
            return false;
        // P already stands behind the name: with Len 2, the units are at P - 4 and P - 2, low byte
        // first.
        for (Cardinal I = 0; I < Len; ++I)
            N.Name += Char(B[P - 2 * Len + 2 * I] | B[P - 2 * Len + 2 * I + 1] << 8);
        if (!Take(sizeof(TCLSID)))
            return false;
        std::memcpy(&N.Class, &B[P - sizeof(TCLSID)], sizeof(TCLSID));
        // The count is bytes for a stream and children for a storage. The smallest child is 1 byte
        // of kind, 4 of name length, 16 of class and 4 of count, 25 in all, so 60 bytes left admit
        // at most 2 children.
        Cardinal Count = 0;
        if (!U32(Count))
            return false;
        if (!N.IsStorage) {
            if (!Take(Count))
                return false;
            N.Data.assign(B.begin() + std::ptrdiff_t(P - Count), B.begin() + std::ptrdiff_t(P));
            return true;
        }
        // Each child takes at least 25 bytes: a count beyond what is left is damage.
        if (Count > (B.size() - P) / 25)
            return false;
        for (Cardinal I = 0; I < Count; ++I) {
            auto C = std::make_shared<TStgNode>();
            if (!Node(*C, Depth + 1))
                return false;
            N.Children.push_back(std::move(C));
        }
        return true;
    }
};

// What the storages of one tree share: the root and where it is written.
struct TStgRoot {
    std::shared_ptr<TStgNode> Node;
    TComPtr<ILockBytes> LockBytes;
};

// Applied to names on creating and opening, but not to names read by the parser, which checks just
// their length.
bool ValidName(const String& Name) {
    if (Name.empty() || Name.size() > 31)
        return false;
    for (Char C : Name)
        if (C == u'!' || C == u'/' || C == u'\\' || C == u':' || C < 0x20)
            return false;
    return true;
}

// The low two bits hold the access as a number, not as separate flags: reading is 0, so it has no
// bit to test for.
bool Writable(DWORD Mode) { return (Mode & 3) == STGM_WRITE || (Mode & 3) == STGM_READWRITE; }

// Streams opened on the same element share its data but each has its own position, so a write
// through one is seen at once by the others.
class TMemStream : public TInterfacedObject, public IStream {
public:
    TMemStream(std::shared_ptr<TStgNode> N, Boolean CanWrite) : FNode(std::move(N)), FWrite(CanWrite) {}
    HRESULT Read(void* Buffer, Cardinal Count, Cardinal* Read) override {
        const TBytes& D = FNode->Data;
        // A position at or past the end reads nothing. With 10 bytes, position 8 and Count 5, N is
        // 2; a short read is still S_OK, so the caller has to look at the count.
        Cardinal N = FPos >= Int64(D.size()) ? 0 : Cardinal(std::min<Int64>(Count, Int64(D.size()) - FPos));
        if (N)
            std::memcpy(Buffer, D.data() + FPos, N);
        FPos += N;
        if (Read)
            *Read = N;
        return S_OK;
    }
    HRESULT Write(const void* Buffer, Cardinal Count, Cardinal* Written) override {
        // Cleared before the access check, so a refused write reports 0 bytes.
        if (Written)
            *Written = 0;
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        TBytes& D = FNode->Data;
        // Writing past the end grows the data and fills any gap with zeros: 4 bytes, position 10
        // and a write of 2 give 12 bytes, with 4 to 9 zero.
        if (Int64(D.size()) < FPos + Count)
            D.resize(std::size_t(FPos + Count));
        if (Count)
            std::memcpy(D.data() + FPos, Buffer, Count);
        FPos += Count;
        if (Written)
            *Written = Count;
        return S_OK;
    }
    HRESULT Seek(Int64 Move, Integer Origin, Int64* NewPosition) override {
        // Base -1 marks an unknown origin. A target before the start is refused and leaves the
        // position alone; one past the end is allowed.
        Int64 Base = Origin == 0 ? 0 : Origin == 1 ? FPos : Origin == 2 ? Int64(FNode->Data.size()) : -1;
        if (Base < 0 || Base + Move < 0)
            return STG_E_INVALIDFUNCTION;
        FPos = Base + Move;
        if (NewPosition)
            *NewPosition = FPos;
        return S_OK;
    }
    HRESULT SetSize(Int64 Size) override {
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        if (Size < 0)
            return STG_E_INVALIDFUNCTION;
        // Positions are not adjusted: a stream left beyond a shortened end reads nothing until it
        // seeks back.
        FNode->Data.resize(std::size_t(Size));
        return S_OK;
    }
    Int64 GetSize() override { return Int64(FNode->Data.size()); }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IStream ? static_cast<IStream*>(this) : nullptr;
    }

private:
    std::shared_ptr<TStgNode> FNode;
    Boolean FWrite;
    Int64 FPos = 0;
};

// A handle on one storage node. It also holds the tree's root, which Commit needs and which
// substorages are given in turn.
class TMemStorage : public TInterfacedObject, public IStorage {
public:
    TMemStorage(std::shared_ptr<TStgRoot> Root, std::shared_ptr<TStgNode> N, Boolean CanWrite)
        : FRoot(std::move(Root)), FNode(std::move(N)), FWrite(CanWrite) {}

    HRESULT CreateStream(const String& Name, DWORD Mode, TComPtr<IStream>& Stream) override {
        // Cleared first, here and in the three calls below, so that a failure leaves the caller
        // with null and not an earlier object.
        Stream.Reset();
        std::shared_ptr<TStgNode> N;
        HRESULT Hr = Create(Name, Mode, false, N);
        // A new stream is writable whatever access Mode asks for; Create has already made sure
        // that this storage is.
        if (Succeeded(Hr))
            Stream = TComPtr<IStream>(new TMemStream(N, true));
        return Hr;
    }
    HRESULT OpenStream(const String& Name, DWORD Mode, TComPtr<IStream>& Stream) override {
        Stream.Reset();
        std::shared_ptr<TStgNode> N;
        HRESULT Hr = Open(Name, Mode, false, N);
        if (Succeeded(Hr))
            Stream = TComPtr<IStream>(new TMemStream(N, Writable(Mode)));
        return Hr;
    }
    HRESULT CreateStorage(const String& Name, DWORD Mode, TComPtr<IStorage>& Storage) override {
        Storage.Reset();
        std::shared_ptr<TStgNode> N;
        HRESULT Hr = Create(Name, Mode, true, N);
        if (Succeeded(Hr))
            Storage = TComPtr<IStorage>(new TMemStorage(FRoot, N, true));
        return Hr;
    }
    HRESULT OpenStorage(const String& Name, DWORD Mode, TComPtr<IStorage>& Storage) override {
        Storage.Reset();
        std::shared_ptr<TStgNode> N;
        HRESULT Hr = Open(Name, Mode, true, N);
        if (Succeeded(Hr))
            Storage = TComPtr<IStorage>(new TMemStorage(FRoot, N, FWrite && Writable(Mode)));
        return Hr;
    }
    HRESULT DestroyElement(const String& Name) override {
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        auto It = Find(Name);
        if (It == FNode->Children.end())
            return STG_E_FILENOTFOUND;
        // Handles still open on the element keep working on its node, but what they write no
        // longer reaches the tree that Commit saves.
        FNode->Children.erase(It);
        return S_OK;
    }
    std::vector<String> ElementNames() override {
        std::vector<String> Names;
        for (const auto& C : FNode->Children)
            Names.push_back(C->Name);
        return Names;
    }
    // Works from the root whichever storage it is called on, so committing a substorage also saves
    // pending changes everywhere else in the tree.
    HRESULT Commit() override {
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        TBytes B(Magic, Magic + 4);
        PutNode(B, *FRoot->Node);
        FRoot->LockBytes->SetBytes(std::move(B));
        return S_OK;
    }
    TCLSID GetClass() override { return FNode->Class; }
    HRESULT SetClass(const TCLSID& ClassID) override {
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        FNode->Class = ClassID;
        return S_OK;
    }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IStorage ? static_cast<IStorage*>(this) : nullptr;
    }

private:
    // Compares without regard to case, so "Data" and "DATA" name the same element.
    std::vector<std::shared_ptr<TStgNode>>::iterator Find(const String& Name) {
        auto& C = FNode->Children;
        return std::find_if(C.begin(), C.end(), [&](const auto& N) { return SameText(N->Name, Name); });
    }
    HRESULT Create(const String& Name, DWORD Mode, Boolean AsStorage, std::shared_ptr<TStgNode>& Out) {
        if (!ValidName(Name))
            return STG_E_INVALIDNAME;
        if (!FWrite)
            return STG_E_ACCESSDENIED;
        auto It = Find(Name);
        if (It != FNode->Children.end()) {
            if (!(Mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            // The old element goes with all its contents, and its kind does not matter: a new
            // stream can replace a whole storage.
            FNode->Children.erase(It);
        }
        Out = std::make_shared<TStgNode>();
        Out->IsStorage = AsStorage;
        Out->Name = Name;
        FNode->Children.push_back(Out);
        return S_OK;
    }
    HRESULT Open(const String& Name, DWORD Mode, Boolean AsStorage, std::shared_ptr<TStgNode>& Out) {
        if (!ValidName(Name))
            return STG_E_INVALIDNAME;
        if (Writable(Mode) && !FWrite)
            return STG_E_ACCESSDENIED;
        auto It = Find(Name);
        // An element of the other kind is reported as not found. CopyStorage relies on this to
        // tell streams from storages.
        if (It == FNode->Children.end() || (*It)->IsStorage != AsStorage)
            return STG_E_FILENOTFOUND;
        Out = *It;
        return S_OK;
    }

    std::shared_ptr<TStgRoot> FRoot;
    std::shared_ptr<TStgNode> FNode;
    Boolean FWrite;
};

// Makes the shared root and the first handle on it; LockBytes is held by the root, so it lasts as
// long as any storage of the tree.
HRESULT OnRoot(ILockBytes* LockBytes, DWORD Mode, std::shared_ptr<TStgNode> Node, TComPtr<IStorage>& Storage) {
    auto Root = std::make_shared<TStgRoot>();
    Root->Node = Node;
    Root->LockBytes = TComPtr<ILockBytes>(LockBytes);
    Storage = TComPtr<IStorage>(new TMemStorage(Root, Node, Writable(Mode)));
    return S_OK;
}

} // namespace

TComPtr<ILockBytes> CreateILockBytesOnMemory(TBytes Data) {
    return TComPtr<ILockBytes>(new TMemLockBytes(std::move(Data)));
}

// LockBytes is left untouched here: until the first Commit it still holds its former bytes.
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* LockBytes, DWORD Mode, TComPtr<IStorage>& Storage) {
    Storage.Reset();
    if (!LockBytes)
        return E_POINTER;
    auto Node = std::make_shared<TStgNode>();
    Node->IsStorage = true;
    Node->Name = u"Root Entry";
    return OnRoot(LockBytes, Mode | STGM_READWRITE, Node, Storage);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* LockBytes, DWORD Mode, TComPtr<IStorage>& Storage) {
    Storage.Reset();
    if (!LockBytes)
        return E_POINTER;
    const TBytes& B = LockBytes->Bytes();
    if (B.size() < 4 || std::memcmp(B.data(), Magic, 4) != 0)
        return STG_E_INVALIDHEADER;
    // Starts behind the four magic bytes. The nodes take copies of names and data, so the tree
    // does not depend on B afterwards.
    TParser P{B, 4};
    auto Node = std::make_shared<TStgNode>();
    // The root must be a storage and must use up the input exactly; bytes left over count as
    // damage too.
    if (!P.Node(*Node, 0) || !Node->IsStorage || P.P != B.size())
        return STG_E_INVALIDHEADER;
    return OnRoot(LockBytes, Mode, Node, Storage);
}

// Copies class and contents, recursing into substorages. Elements of the same name in Target are
// replaced and its others stay. Nothing is committed here, and a failure leaves in place what was
// copied so far.
HRESULT CopyStorage(IStorage* Source, IStorage* Target) {
    if (!Source || !Target)
        return E_POINTER;
    HRESULT Hr = Target->SetClass(Source->GetClass());
    for (const String& Name : Source->ElementNames()) {
        if (Failed(Hr))
            return Hr;
        TComPtr<IStream> In;
        // ElementNames does not tell the kind, so each name is tried as a stream first and as a
        // storage when that fails.
        if (Succeeded(Source->OpenStream(Name, STGM_READ, In))) {
            TComPtr<IStream> Out;
            Hr = Target->CreateStream(Name, STGM_CREATE | STGM_READWRITE, Out);
            if (Failed(Hr))
                return Hr;
            TBytes Buf(std::size_t(In->GetSize()));
            Cardinal N = 0;
            In->Read(Buf.data(), Cardinal(Buf.size()), &N);
            // Only the N bytes really read are written. A failure here is caught at the top of the
            // next turn, or returned after the last one.
            Hr = Out->Write(Buf.data(), N, nullptr);
            continue;
        }
        TComPtr<IStorage> Sub, OutSub;
        Hr = Source->OpenStorage(Name, STGM_READ, Sub);
        if (Succeeded(Hr))
            Hr = Target->CreateStorage(Name, STGM_CREATE | STGM_READWRITE, OutSub);
        if (Succeeded(Hr))
            Hr = CopyStorage(Sub.Get(), OutSub.Get());
    }
    return Hr;
}

} // namespace velmora
