// Compound storage on memory: streams and sub-storages, the tree written
// into lock bytes and read back, and its refusals.
#include "platform/automation/storage.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

using StorageTest = VelmoraTest;

// ASSERT_ returns from this helper alone, so a caller carries on after a failure here. The stream
// is released on return, before the caller commits.
void WriteText(IStorage& Stg, const String& Name, const std::string& Text) {
    TComPtr<IStream> S;
    ASSERT_EQ(Stg.CreateStream(Name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, S), S_OK);
    Cardinal N = 0;
    ASSERT_EQ(S->Write(Text.data(), Cardinal(Text.size()), &N), S_OK);
    EXPECT_EQ(N, Text.size());
}

// A stream that can't be opened gives "(none)", which keeps it apart from an empty one. The result
// is cut to the count Read reports, so a short read shows up as a mismatch.
std::string ReadText(IStorage& Stg, const String& Name) {
    TComPtr<IStream> S;
    if (Stg.OpenStream(Name, STGM_READ, S) != S_OK)
        return "(none)";
    std::string T(std::size_t(S->GetSize()), '\0');
    Cardinal N = 0;
    S->Read(T.data(), Cardinal(T.size()), &N);
    return T.substr(0, N);
}

TEST_F(StorageTest, ATreeCommittedToLockBytesReadsBackWhole) {
    const TCLSID Class{7, 8, 9, {1}};
    // Bytes is declared outside the block below, which releases Root and Sub at its end. What is
    // read back can then come from the committed bytes alone.
    TComPtr<ILockBytes> Bytes = CreateILockBytesOnMemory();
    {
        TComPtr<IStorage> Root;
        ASSERT_EQ(StgCreateDocfileOnILockBytes(Bytes.Get(), STGM_CREATE | STGM_READWRITE, Root), S_OK);
        Root->SetClass(Class);
        WriteText(*Root, u"CONTENTS", "hello");
        WriteText(*Root, u"Empty", "");
        TComPtr<IStorage> Sub;
        ASSERT_EQ(Root->CreateStorage(u"ObjectPool", STGM_READWRITE, Sub), S_OK);
        // The explicit length 3 keeps the zero byte; built from the literal alone, the string
        // would end after "a".
        WriteText(*Sub, u"Inner", std::string("a\0b", 3));
        // A sub-storage's commit writes the whole tree.
        ASSERT_EQ(Sub->Commit(), S_OK);
    }
    TComPtr<IStorage> Back;
    ASSERT_EQ(StgOpenStorageOnILockBytes(Bytes.Get(), STGM_READ, Back), S_OK);
    EXPECT_EQ(Back->GetClass(), Class);
    // Streams and storages share one list, compared with its order. "Inner" is absent because it
    // belongs to ObjectPool, not to the root.
    EXPECT_EQ(Back->ElementNames(), (std::vector<String>{u"CONTENTS", u"Empty", u"ObjectPool"}));
    EXPECT_EQ(ReadText(*Back, u"contents"), "hello"); // names ignore case
    EXPECT_EQ(ReadText(*Back, u"Empty"), "");
    TComPtr<IStorage> Sub;
    ASSERT_EQ(Back->OpenStorage(u"ObjectPool", STGM_READ, Sub), S_OK);
    EXPECT_EQ(ReadText(*Sub, u"Inner"), std::string("a\0b", 3));
    // Copied into a fresh storage, the tree is the same.
    TComPtr<ILockBytes> Bytes2 = CreateILockBytesOnMemory();
    TComPtr<IStorage> Copy;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(Bytes2.Get(), STGM_READWRITE, Copy), S_OK);
    ASSERT_EQ(CopyStorage(Back.Get(), Copy.Get()), S_OK);
    ASSERT_EQ(Copy->Commit(), S_OK);
    // The class read back from Bytes is part of the image, so equal bytes mean CopyStorage carried
    // it along with the elements. Writing must also give the same bytes for the same tree, so a
    // time stamp in the format would break this.
    EXPECT_EQ(Bytes2->Bytes(), Bytes->Bytes());
}

TEST_F(StorageTest, RefusalsAnswerTheirCodes) {
    TComPtr<ILockBytes> Bytes = CreateILockBytesOnMemory();
    TComPtr<IStorage> Root;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(Bytes.Get(), STGM_READWRITE, Root), S_OK);
    WriteText(*Root, u"Data", "x");
    // The commit puts "Data" into Bytes, which the read-only storage and the cuts further down are
    // opened from.
    ASSERT_EQ(Root->Commit(), S_OK);
    TComPtr<IStream> S;
    TComPtr<IStorage> G;
    // The mode lacks STGM_CREATE, the flag that asks to replace an existing element, so the taken
    // name is refused.
    EXPECT_EQ(Root->CreateStream(u"Data", STGM_READWRITE, S), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(Root->OpenStream(u"Missing", STGM_READ, S), STG_E_FILENOTFOUND);
    EXPECT_EQ(Root->OpenStorage(u"Data", STGM_READ, G), STG_E_FILENOTFOUND); // a stream, not a storage
    // The bad names are an empty one, one of 32 characters where compound storage allows 31, and
    // two holding a separator character.
    for (const String& Bad : {String(), String(32, u'a'), String(u"a/b"), String(u"a!b")}) {
        SCOPED_TRACE(StringToUtf8(Bad));
        EXPECT_EQ(Root->CreateStream(Bad, STGM_READWRITE, S), STG_E_INVALIDNAME);
    }
    EXPECT_EQ(Root->DestroyElement(u"Missing"), STG_E_FILENOTFOUND);
    ASSERT_EQ(Root->OpenStream(u"Data", STGM_READWRITE, S), S_OK);
    // Origin 0 counts from the start of the stream, so an offset of -1 would land before it.
    EXPECT_EQ(S->Seek(-1, 0, nullptr), STG_E_INVALIDFUNCTION);

    TComPtr<IStorage> ReadOnly;
    ASSERT_EQ(StgOpenStorageOnILockBytes(Bytes.Get(), STGM_READ, ReadOnly), S_OK);
    EXPECT_EQ(ReadOnly->CreateStream(u"New", STGM_READWRITE, S), STG_E_ACCESSDENIED);
    EXPECT_EQ(ReadOnly->OpenStream(u"Data", STGM_READWRITE, S), STG_E_ACCESSDENIED);
    ASSERT_EQ(ReadOnly->OpenStream(u"Data", STGM_READ, S), S_OK);
    EXPECT_EQ(S->Write("y", 1, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(ReadOnly->Commit(), STG_E_ACCESSDENIED);

    // Damaged bytes: every cut of a good tree, and bytes that are no tree.
    const TBytes Good = Bytes->Bytes();
    // Cut runs from 0 to one byte short of the whole, as the full length is a good tree and would
    // open. The length is printed on failure to show which cut was accepted.
    for (std::size_t Cut = 0; Cut < Good.size(); ++Cut) {
        TComPtr<ILockBytes> Part = CreateILockBytesOnMemory(TBytes(Good.begin(), Good.begin() + std::ptrdiff_t(Cut)));
        EXPECT_EQ(StgOpenStorageOnILockBytes(Part.Get(), STGM_READ, G), STG_E_INVALIDHEADER) << Cut;
    }
    TComPtr<ILockBytes> Junk = CreateILockBytesOnMemory(TBytes{'V', 'M', 'C', 'S', 1, 255, 255, 255, 255});
    EXPECT_EQ(StgOpenStorageOnILockBytes(Junk.Get(), STGM_READ, G), STG_E_INVALIDHEADER);
}

} // namespace
} // namespace velmora::test
