/*
 * Checks the memory, pointer, byte, string and file streams, the replacing file stream and the
 * write faults that tests can set. Most tests write through a stream, move its position and then
 * compare bytes, positions and return values. Read and Write report a short count, while
 * ReadBuffer and WriteBuffer turn one into an exception, and many cases check both sides of that
 * split. File tests work in a temporary folder and read the results back with the standard
 * library, mostly after the stream's block has ended and closed the file.
 */
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace velmora {
namespace {

using test::VelmoraTest;

// Takes a view so that data with zero bytes can be passed with its length; a bare literal would be
// cut at the first zero.
TBytes Raw(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Each test gets a fresh folder for its files.
class StreamsTest : public VelmoraTest {
protected:
    String PathOf(const std::string& name) const { return Utf8ToString(FDir.File(name)); }
    // Reads through std::ifstream, not through the streams under test, so a fault in them can't
    // hide itself.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(FDir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TTempFolder FDir{"velmora-streams"};
};

// A file written in pieces takes its new content only on Commit: until then,
// and when the stream goes without one, the old content stays and no other
// file is left in the folder.
TEST_F(StreamsTest, ReplacingFileStreamPutsTheFileInPlaceOnlyOnCommit) {
    // Counts the regular files in the folder. This shows the second file that holds the new
    // content while the stream is open: two entries then, one again after it has gone.
    auto entries = [&] {
        Integer n = 0;
        for (const auto& e : std::filesystem::directory_iterator(FDir.GetPath())) n += e.is_regular_file() ? 1 : 0;
        return n;
    };
    {
        std::ofstream(FDir.File("a.txt"), std::ios::binary) << "old";
        // Sets a mode that the committed file is later compared with: the replacement has to keep
        // the permissions of the file it replaces.
        std::filesystem::permissions(FDir.File("a.txt"), std::filesystem::perms(0640));
    }
    {
        TReplacingFileStream s(PathOf("a.txt"));
        s.WriteBuffer("new ", 4);
        EXPECT_EQ(ReadFile("a.txt"), "old");
        EXPECT_EQ(entries(), 2);
    }
    EXPECT_EQ(ReadFile("a.txt"), "old");
    EXPECT_EQ(entries(), 1);
    {
        TReplacingFileStream s(PathOf("a.txt"));
        s.WriteBuffer("new content", 11);
        s.Commit();
        EXPECT_EQ(s.GetTargetName(), PathOf("a.txt"));
    }
    EXPECT_EQ(ReadFile("a.txt"), "new content");
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(std::filesystem::status(FDir.File("a.txt")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    // A new file, and a folder that does not exist.
    {
        // Commit without a single write still creates the file.
        TReplacingFileStream s(PathOf("b.txt"));
        s.Commit();
    }
    EXPECT_TRUE(std::filesystem::exists(FDir.File("b.txt")));
    EXPECT_THROW(TReplacingFileStream(PathOf("no/such/c.txt")), EFCreateError);
}

// Uses the size, not a terminator, so zero bytes stay in the result, and reads the memory directly
// so the stream's position doesn't move.
std::string Contents(TMemoryStream& s) {
    return std::string(static_cast<const char*>(s.GetMemory()), size_t(s.GetSize()));
}

TEST_F(StreamsTest, MemoryStreamSeeksFromEachOriginAndGrowsOnWrite) {
    TMemoryStream s;
    s.WriteBuffer("hello world", 11);
    EXPECT_EQ(s.GetSize(), 11);
    EXPECT_EQ(s.GetPosition(), 11);
    struct {
        Int64 offset;
        TSeekOrigin origin;
        Int64 position;
    } seeks[] = {{3, soBeginning, 3}, {2, soCurrent, 5}, {-1, soFromCurrent, 4},
                 {-5, soEnd, 6},      {0, soFromBeginning, 0}, {2, soFromEnd, 13}};
    // The order of the rows matters, as the ones from the current position build on the row
    // before: 3, then 3+2=5, then 5-1=4. From the end of the 11 bytes come 11-5=6 and 11+2=13, and
    // this last position, two past the end, is where the next write starts.
    for (const auto& k : seeks) EXPECT_EQ(s.Seek(k.offset, k.origin), k.position) << k.offset << "/" << k.origin;

    // Writing past the end fills the gap with zeros.
    s.WriteBuffer("!", 1);
    // Eleven bytes, two zeros and the mark make 14. The length is given because the literal
    // contains zeros.
    EXPECT_EQ(Contents(s), std::string("hello world\0\0!", 14));

    s.SetPosition(6);
    char word[5];
    s.ReadBuffer(word, 5);
    EXPECT_EQ(std::string(word, 5), "world");

    s.SetSize(4); // the position follows a shrinking end
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(Contents(s), "hell");
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST_F(StreamsTest, ShortReadsAndWritesRaise) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    s.SetPosition(1);
    char buf[8];
    EXPECT_EQ(s.Read(buf, 8), 2); // Read answers what there was
    s.SetPosition(1);
    // Two bytes are left after position 1, so asking for three raises, where Read above answered
    // 2.
    try {
        s.ReadBuffer(buf, 3);
        ADD_FAILURE() << "ReadBuffer past the end";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
    }
    // A memory stream accepts a negative position; the failure shows only on use, as a read of 0
    // bytes or a write that raises.
    s.SetPosition(-1);
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);

    // After "ab" two of the four bytes are free. Of "cde" only "cd" fits, and the short write
    // becomes an exception without taking those two bytes back. The buffer has no terminator, so
    // it is compared by length.
    char fixed[4] = {};
    TPointerStream p(fixed, 4);
    p.WriteBuffer("ab", 2);
    try {
        p.WriteBuffer("cde", 3);
        ADD_FAILURE() << "WriteBuffer past a fixed buffer";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), u"Stream write error");
    }
    EXPECT_EQ(std::string(fixed, 4), "abcd"); // what fitted was written
    EXPECT_THROW(p.SetSize(10), EStreamError);
}

TEST_F(StreamsTest, ReadOnlyPointerStreamReadsButRefusesWrites) {
    const char data[] = "xyz";
    // The cast is needed because the constructor takes a writable pointer. The last argument makes
    // the stream read-only, so a write raises before it reaches the constant data.
    TPointerStream s(const_cast<char*>(data), 3, true);
    char buf[3];
    s.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    s.SetPosition(0);
    try {
        s.Write("q", 1);
        ADD_FAILURE();
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), u"Cannot write to a read-only stream");
    }
    EXPECT_EQ(std::string(data), "xyz");
}

TEST_F(StreamsTest, TypedHelpersMoveRawValues) {
    TMemoryStream s;
    // The type of the argument decides how many bytes are written, hence the explicit types: 4 for
    // the Integer, 8 for the Double and 2 for the Word, 14 in all.
    s.WriteBufferData(Integer(0x01020304));
    s.WriteBufferData(Double(2.5));
    EXPECT_EQ(s.WriteData(Word(7)), 2);
    EXPECT_EQ(s.GetSize(), 14);
    s.SetPosition(0);
    Integer i = 0;
    Double d = 0;
    Word w = 0;
    s.ReadBufferData(i);
    s.ReadBufferData(d);
    EXPECT_EQ(s.ReadData(w), 2);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(w, 7);
    // At the end of the data ReadData answers 0, while ReadBufferData raises.
    EXPECT_EQ(s.ReadData(w), 0);
    EXPECT_THROW(s.ReadBufferData(w), EReadError);

    TBytes bytes(4);
    s.SetPosition(0);
    // The arguments after the array are the index in it and the count. The first three bytes of
    // 0x01020304, lowest first on a little-endian machine, land at 1 to 3, and byte 0 keeps its
    // zero.
    EXPECT_EQ(s.Read(bytes, 1, 3), 3);
    EXPECT_EQ(bytes, (TBytes{0, 4, 3, 2}));
    // Index 2 plus count 3 ends at 5, past the four bytes of the array. This is a range error, not
    // a read error, as is the write of 5 bytes below.
    EXPECT_THROW(s.Read(bytes, 2, 3), ERangeError); // outside the array
    EXPECT_THROW(s.WriteBuffer(bytes, 5), ERangeError);
}

TEST_F(StreamsTest, CopyFromCopiesACountOrTheWholeSource) {
    TBytesStream source(Raw("0123456789"));
    TBytesStream dest;
    source.SetPosition(7);
    // Count 0: the whole source, from its beginning.
    EXPECT_EQ(dest.CopyFrom(&source, 0), 10);
    EXPECT_EQ(dest.GetBytes(), Raw("0123456789"));
    // A count above zero copies from the source's current position: "234" from 2, which leaves it
    // at 5. Five bytes then remain, so asking for six raises.
    source.SetPosition(2);
    EXPECT_EQ(dest.CopyFrom(&source, 3), 3);
    EXPECT_EQ(dest.GetBytes(), Raw("0123456789234"));
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_THROW(dest.CopyFrom(&source, 6), EReadError);

    // Bigger than one internal chunk.
    TMemoryStream big;
    std::string text(200000, 'x');
    // A different last byte shows whether the final chunk really arrived, which a row of equal
    // letters could not.
    text[199999] = 'y';
    big.WriteBuffer(text.data(), Int64(text.size()));
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(&big, 0), 200000);
    EXPECT_EQ(Contents(copy), text);
}

TEST_F(StreamsTest, StringStreamHoldsTextInItsEncoding) {
    TStringStream utf8(u"a\u00E4");
    EXPECT_EQ(utf8.GetEncoding(), TEncoding::Default());
    EXPECT_EQ(utf8.GetBytes(), Raw("a\xC3\xA4"));
    EXPECT_EQ(utf8.GetSize(), 3);

    TStringStream wide(u"ab", TEncoding::Unicode());
    // UTF-16 with the low byte first, two bytes for each of these letters.
    EXPECT_EQ(wide.GetBytes(), Raw(std::string_view("a\0b\0", 4)));
    // Positions are in bytes, so 2 stands after the a. The read takes the b and stops at the end,
    // where "cd" is then appended; going back to 2 and writing X overwrites the b instead of
    // inserting before it.
    wide.SetPosition(2);
    EXPECT_EQ(wide.ReadString(10), u"b"); // a count in bytes, cut at the end
    wide.WriteString(u"cd");
    EXPECT_EQ(wide.GetDataString(), u"abcd");
    wide.SetPosition(2);
    wide.WriteString(u"X");
    EXPECT_EQ(wide.GetDataString(), u"aXcd");

    // Code page 28591 is ISO 8859-1. It has the accented e as one byte but no euro sign, which
    // becomes a question mark.
    TStringStream latin(28591); // owns the encoding it made
    latin.WriteString(u"\u00E9\u20AC");
    EXPECT_EQ(latin.GetBytes(), Raw("\xE9?"));
    EXPECT_EQ(latin.GetEncoding()->GetCodePage(), 28591);

    // Passing true hands the encoding to the stream, so the test doesn't free it. Code page 1201
    // is UTF-16 with the high byte first.
    TStringStream owned(u"x", TEncoding::GetEncoding(1201), true);
    EXPECT_EQ(owned.GetBytes(), Raw(std::string_view("\0x", 2)));

    TStringStream fromBytes(Raw("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(fromBytes.GetDataString(), u"\u00E9t\u00E9");
}

TEST_F(StreamsTest, FileStreamWritesReadsAndReopens) {
    String name = PathOf("data.bin");
    {
        TFileStream f(name, fmCreate | fmShareExclusive);
        f.WriteBuffer("abcdef", 6);
        EXPECT_EQ(f.GetSize(), 6);
        EXPECT_EQ(f.GetFileName(), name);
    }
    EXPECT_EQ(ReadFile("data.bin"), "abcdef");
    {
        TFileStream f(name, fmOpenReadWrite | fmShareDenyNone);
        // Two before the end of six bytes is 4, so "XYZ" overwrites "ef" and adds one byte, making
        // 7. Cutting the file to 3 then pulls the position back from 7 to 3.
        EXPECT_EQ(f.Seek(-2, soEnd), 4);
        f.WriteBuffer("XYZ", 3);
        EXPECT_EQ(f.GetSize(), 7);
        f.SetSize(3);
        EXPECT_EQ(f.GetPosition(), 3);
    }
    EXPECT_EQ(ReadFile("data.bin"), "abc");
    {
        TFileStream f(name, fmOpenRead | fmShareDenyWrite);
        char buf[8];
        EXPECT_EQ(f.Read(buf, 8), 3);
        // A refused write answers -1 from Write and raises from WriteBuffer. Seeking before the
        // start raises too, unlike setting a negative position on a memory stream.
        EXPECT_EQ(f.Write("q", 1), -1); // opened for reading only
        EXPECT_THROW(f.WriteBuffer("q", 1), EWriteError);
        EXPECT_THROW(f.Seek(-10, soBeginning), EStreamError);
    }
    {
        TFileStream f(name, fmCreate); // empties an existing file
        EXPECT_EQ(f.GetSize(), 0);
    }
    EXPECT_EQ(ReadFile("data.bin"), "");
}

// The faults a test sets at the I/O boundary: the N-th write fails, or the
// disk takes only so many bytes; the faults before come back with the scope.
TEST_F(StreamsTest, WritesFailAsTheFaultsSetSay) {
    struct Case {
        const char* Name;
        TWriteFaults Faults;
        std::vector<Integer> Answers;  // of four writes of 4 bytes
        std::string OnDisk;
    };
    // The first number of the faults is the write that fails, with 0 for none, and the second is
    // how many bytes the disk still takes, with -1 for no limit. With room for 10, the third write
    // of 4 bytes puts down only 2 and answers 2; the fourth finds no room and answers -1.
    const Case cases[] = {
        {"none", {}, {4, 4, 4, 4}, "aaaabbbbccccdddd"},
        {"the second write fails", {2, -1}, {4, -1, 4, 4}, "aaaaccccdddd"},
        {"the disk fills up in the third", {0, 10}, {4, 4, 2, -1}, "aaaabbbbcc"},
        {"a full disk", {0, 0}, {-1, -1, -1, -1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Integer> answers;
        {
            TFileStream f(PathOf("faults.bin"), fmCreate);
            // Set after the stream is opened, so the scope ends before the stream does and the
            // file closes without faults.
            TWriteFaultScope faults(c.Faults);
            for (const char* piece : {"aaaa", "bbbb", "cccc", "dddd"}) answers.push_back(f.Write(piece, 4));
        }
        EXPECT_EQ(answers, c.Answers);
        EXPECT_EQ(ReadFile("faults.bin"), c.OnDisk);
    }
    {
        TFileStream f(PathOf("faults.bin"), fmCreate);
        // The inner scope hides the outer one and fails its first write, which puts nothing on
        // disk. Once it ends the outer limit applies with all six bytes left, so "123456" arrives
        // before the write raises.
        TWriteFaultScope outer({0, 6});
        {
            TWriteFaultScope inner({1, -1});
            EXPECT_THROW(f.WriteBuffer("xy", 2), EWriteError);
        }
        EXPECT_THROW(f.WriteBuffer("12345678", 8), EWriteError);  // six fit
    }
    EXPECT_EQ(ReadFile("faults.bin"), "123456");
    {
        TFileStream f(PathOf("faults.bin"), fmCreate);
        f.WriteBuffer("free", 4);  // nothing set once the scopes are gone
    }
    EXPECT_EQ(ReadFile("faults.bin"), "free");
}

TEST_F(StreamsTest, FileErrorsNameThePathAndTheReason) {
    String missing = PathOf("missing.txt");
    String existing = PathOf("here.txt");
    { TFileStream(existing, fmCreate); }
    struct {
        const char* what;
        std::function<void()> open;
        String message;
    } cases[] = {
        {"missing", [&] { TFileStream f(missing, fmOpenRead); },
         u"Cannot open file \"" + missing + u"\". No such file or directory"},
        {"folder", [&] { TFileStream f(PathOf(""), fmOpenRead); },
         u"Cannot open file \"" + Utf8ToString(FDir.GetPath()) + u"/\". Is a directory"},
        {"no folder", [&] { TFileStream f(PathOf("nowhere/x.txt"), fmCreate); },
         u"Cannot create file \"" + PathOf("nowhere/x.txt") + u"\". No such file or directory"},
        {"exclusive", [&] { TFileStream f(existing, fmCreate | fmExclusive); },
         u"Cannot create file \"" + existing + u"\". File exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), c.message);
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The loop above accepts either exception type, so the exact one is checked here: opening
    // raises EFOpenError and creating EFCreateError.
    EXPECT_THROW(TFileStream(missing, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(PathOf("nowhere/x.txt"), fmCreate), EFCreateError);

    // A relative name is reported as the full path.
    try {
        TFileStream f(u"no-such-velmora-file.txt", fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        String full = Utf8ToString((std::filesystem::current_path() / "no-such-velmora-file.txt").string());
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + full + u"\". No such file or directory");
    }
}

TEST_F(StreamsTest, FileNamesAreUtf8OnDisk) {
    String name = PathOf("") + u"gr\u00FC\u00DFe-\u65E5\u672C.txt";
    TMemoryStream m;
    m.WriteBuffer("data", 4);
    m.SaveToFile(name);
    // The expected name is spelled as UTF-8 bytes. The literal is split before the e because e is
    // a hex digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(FDir.GetPath()) / "gr\xC3\xBC\xC3\x9F" "e-\xE6\x97\xA5\xE6\x9C\xAC.txt"));
    TMemoryStream back;
    back.LoadFromFile(name);
    EXPECT_EQ(Contents(back), "data");
    EXPECT_THROW(back.LoadFromFile(PathOf("absent")), EFOpenError);
    EXPECT_EQ(Contents(back), "data"); // a failed load keeps the contents
}

TEST_F(StreamsTest, MemoryStreamLoadsAndSavesOtherStreams) {
    TBytesStream source(Raw("payload"));
    source.SetPosition(3);
    TMemoryStream m;
    m.LoadFromStream(&source); // the whole source, whatever its position
    EXPECT_EQ(Contents(m), "payload");
    TBytesStream out;
    // SaveToStream writes at the target's position, so the byte already there stays in front of
    // the whole payload.
    out.WriteBuffer("<", 1);
    m.SaveToStream(&out);
    EXPECT_EQ(out.GetBytes(), Raw("<payload"));

    // Raising the capacity only reserves room; the size and contents stay the same.
    m.SetCapacity(1000);
    EXPECT_GE(m.GetCapacity(), 1000);
    EXPECT_EQ(Contents(m), "payload");
    m.SetCapacity(3); // below the size: the stream shrinks
    EXPECT_EQ(Contents(m), "pay");
}

} // namespace
} // namespace velmora
