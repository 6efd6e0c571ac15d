/*
 * Runs the two ini classes against real files in a folder made for the test and compares values,
 * lists and raw bytes. The usual path is to write bytes to a file, act through a class, then check
 * the file itself or read it back with a fresh object, often of the other class. TMemIniFile works
 * on text held in memory and changes the file when UpdateFile is called, while TIniFile reads and
 * writes the file on each call. Rules shared by both run in a loop over IniClasses through the
 * base TCustomIniFile; the rest are tested on the class they concern.
 */
#include "platform/classes/inifiles.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/tempfiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own, which is also its configuration home.
using IniFilesTest = test::ConfigFolderTest;

using TIniFactory = std::function<std::unique_ptr<TCustomIniFile>(const String&)>;

// One row per class under test; the name goes into the failure trace, since the loops would
// otherwise not show which class failed.
struct IniClass {
    const char* name;
    TIniFactory make;
};

// The factories hand out the objects as their base class, so the tests that loop here can use just
// what TCustomIniFile offers, and the objects are destroyed through that base.
const IniClass IniClasses[] = {
    {"TMemIniFile", [](const String& f) { return std::make_unique<TMemIniFile>(f); }},
    {"TIniFile", [](const String& f) { return std::make_unique<TIniFile>(f); }},
};

// Copies the list into a vector so that one comparison covers count, order and spelling, and a
// failure prints both sides. An empty list gives an empty vector.
std::vector<String> Items(TStrings& list) {
    std::vector<String> items;
    for (Integer i = 0; i < list.GetCount(); ++i)
        items.push_back(list.Get(i));
    return items;
}

// The order of the lines matters. The section Grid comes twice in different case, with Other
// between, and its second part repeats Width with another value, so a reader that stops at the
// first part, or lets the last value win, is caught.
const char SampleFile[] = "; settings of the sample\n"
                          "Orphan=before any section\n"
                          "[Grid]\n"
                          "  Width =  120  \n"
                          "Title=\"  padded  \"\n"
                          "Single='quoted'\n"
                          "Half=\"open\n"
                          "BareKey\n"
                          "; Commented=1\n"
                          "Empty=\n"
                          "Eq=a=b\n"
                          "\n"
                          "[Other]\n"
                          "Width=7\n"
                          "[grid]\n"
                          "width=999\n"
                          "Extra=from the second part\n";

TEST_F(IniFilesTest, ReadsWhatTheProfileFunctionsRead) {
    // The default "?" occurs nowhere in SampleFile, so getting it back proves that the default was
    // used and not some text of the file. An empty result, as for Empty, is therefore different
    // from a missing value.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value; // with the default "?"
    } cases[] = {
        {u"Grid", u"Width", u"120"},        // key and value trimmed
        {u"GRID", u" width ", u"120"},      // names without case, trimmed; first value wins
        {u"Grid", u"Title", u"  padded  "}, // matching quotes removed, blanks inside kept
        {u"Grid", u"Single", u"quoted"},
        {u"Grid", u"Half", u"\"open"},   // a lone quote stays
        {u"Grid", u"BareKey", u"?"},     // a key without a value reads the default
        {u"Grid", u"; Commented", u"?"}, // comments are not keys
        {u"Grid", u"Empty", u""},
        {u"Grid", u"Eq", u"a=b"},                     // the first '=' separates
        {u"Grid", u"Extra", u"from the second part"}, // a repeated section is one section
        {u"Other", u"Width", u"7"},
        {u"", u"Orphan", u"?"}, // text before any section is never read
        {u"Missing", u"Width", u"?"},
    };
    String file = Path("sample.ini");
    WriteBytes(file, SampleFile);
    for (const auto& cls : IniClasses) {
        SCOPED_TRACE(cls.name);
        auto ini = cls.make(file);
        for (const auto& c : cases) {
            // The trace needs narrow text, hence the conversion; it names the section and key of
            // the row that failed.
            SCOPED_TRACE(StringToUtf8(String(c.section) + u"/" + c.key));
            EXPECT_EQ(ini->ReadString(c.section, c.key, u"?"), c.value);
        }
    }
}

TEST_F(IniFilesTest, ListsSectionsKeysAndValues) {
    String file = Path("sample.ini");
    WriteBytes(file, SampleFile);
    for (const auto& cls : IniClasses) {
        SCOPED_TRACE(cls.name);
        auto ini = cls.make(file);
        TStringList list;
        ini->ReadSections(&list);
        // The repeated section is listed once, in its first spelling and place, and the line
        // before the first section header does not create a section with an empty name.
        EXPECT_EQ(Items(list), (std::vector<String>{u"Grid", u"Other"}));
        // The same list is passed to call after call, and the exact comparisons show that each one
        // replaces the old content. The second part's "width" adds no entry, because it counts as
        // the Width already listed.
        ini->ReadSection(u"grid", &list);
        EXPECT_EQ(Items(list), (std::vector<String>{u"Width", u"Title", u"Single", u"Half", u"BareKey",
                                                    u"Empty", u"Eq", u"Extra"}));
        // Values appear as ReadString would give them, without outer blanks and matching quotes. A
        // key that has no '=' in the file has none here either, which keeps BareKey apart from
        // Empty.
        ini->ReadSectionValues(u"Grid", &list);
        EXPECT_EQ(Items(list),
                  (std::vector<String>{u"Width=120", u"Title=  padded  ", u"Single=quoted", u"Half=\"open",
                                       u"BareKey", u"Empty=", u"Eq=a=b", u"Extra=from the second part"}));
        // The list splits its own line "Title=  padded  " at the '=' and must not trim, or the
        // blanks that the quotes protected in the file would be lost at this point.
        EXPECT_EQ(list.GetValues(u"Title"), u"  padded  ");
        // The list still holds eight entries here, so a count of 0 shows that a missing section
        // clears it.
        ini->ReadSection(u"Missing", &list);
        EXPECT_EQ(list.GetCount(), 0);

        EXPECT_TRUE(ini->SectionExists(u"OTHER"));
        EXPECT_FALSE(ini->SectionExists(u"Missing"));
        // Existence and reading differ for a key without '=': it exists, although ReadString
        // answers the default for it.
        EXPECT_TRUE(ini->ValueExists(u"Grid", u"BareKey"));
        EXPECT_TRUE(ini->ValueExists(u"Grid", u"Empty"));
        // The line "; Commented=1" must not be found under the name after the semicolon either.
        EXPECT_FALSE(ini->ValueExists(u"Grid", u"Commented"));
        EXPECT_FALSE(ini->ValueExists(u"Other", u"Title"));
    }
}

TEST_F(IniFilesTest, WritingKeepsCommentsOrderAndLineBreaks) {
    String file = Path("keep.ini");
    // Section A is split in two parts around B, and the first part ends with a comment and a blank
    // line. These are the places where an insert or delete could land wrongly. The CR LF line ends
    // must also be used for added lines.
    WriteBytes(file, "; top\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
    TMemIniFile ini(file);
    // Memory is changed by four edits before a single UpdateFile, so the comparison below sees
    // their combined effect.
    ini.WriteString(u"a", u"X", u"10");  // replaced where it is, its spelling kept
    ini.WriteString(u"A", u"new", u"n"); // into the first part, before the blank line
    ini.WriteString(u"C", u"k", u"v");   // a new section at the end
    ini.DeleteKey(u"B", u"y");
    ini.UpdateFile();
    // The header [B] stays although its last key is gone. The new section C is set off by a blank
    // line, which was not in the file before.
    EXPECT_EQ(ReadBytes(file),
              "; top\r\n[A]\r\nx=10\r\n; note\r\nnew=n\r\n\r\n[B]\r\n[a]\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");

    ini.EraseSection(u"A"); // both parts
    ini.UpdateFile();
    // Erasing takes comments and blank lines inside the section along: "; note" goes with the
    // first part, and the blank line before [C] goes because it stood at the end of the second.
    // The comment "; top" lies before any section and stays.
    EXPECT_EQ(ReadBytes(file), "; top\r\n[B]\r\n[C]\r\nk=v\r\n");
}

TEST_F(IniFilesTest, StringsReadBackAsTheyWereWritten) {
    // Reading trims blanks and removes a matching pair of quotes, so values that have these
    // themselves need protection when written. A lone quote, an '=' or ';' inside the value, a tab
    // at the start and a character outside the 16-bit range are the other risky forms.
    const String values[] = {u"plain", u"",          u"  leading and trailing  ", u"\"quoted\"", u"'single'",
                             u"\"",    u"a = b ; c", u"\u00E4\u20AC\U0001F600",   u"\tTab"};
    String file = Path("values.ini");
    {
        TMemIniFile ini(file);
        // The index serves as key, so the nine values stand side by side in one section under "0"
        // to "8" without overwriting each other.
        for (size_t i = 0; i < std::size(values); ++i)
            ini.WriteString(u"S", IntToStr(Integer(i)), values[i]);
        // Before UpdateFile this checks the text in memory alone; the loop after the block checks
        // the same values through the file and the other class.
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(ini.ReadString(u"S", IntToStr(Integer(i)), u"?"), values[i]);
        ini.UpdateFile();
    }
    TIniFile again(file);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.ReadString(u"S", IntToStr(Integer(i)), u"?"), values[i]);
    // A key without a value gets one when written.
    WriteBytes(file, "[S]\nBare\n");
    // The object was made before the file was replaced under it, yet it edits the new content. The
    // key keeps the spelling "Bare" from the file, not the "bare" of the call.
    again.WriteString(u"S", u"bare", u"now");
    EXPECT_EQ(ReadBytes(file), "[S]\nBare=now\n");
}

TEST_F(IniFilesTest, ReadsAndWritesBackEachEncoding) {
    // The text goes beyond ASCII so that a wrong encoding shows up as wrong characters. It must
    // still be representable in every encoding of the table, and so must the two letters added
    // later, or GetBytes would lose characters.
    const String text = u"[S]\nK=\u00E4\u00F6\u00FC\u20AC\n";
    struct Case {
        const char* name;
        TEncoding* encoding;
        bool bom;
    } cases[] = {
        {"UTF-8 with BOM", TEncoding::UTF8(), true},
        {"UTF-8 without BOM", TEncoding::Default(), false},
        {"UTF-16 LE with BOM", TEncoding::Unicode(), true},
        {"UTF-16 BE with BOM", TEncoding::BigEndianUnicode(), true},
        {"UTF-16 LE without BOM", TEncoding::Unicode(), false},
        {"UTF-16 BE without BOM", TEncoding::BigEndianUnicode(), false},
        {"ANSI", TEncoding::ANSI(), false},
    };
    // Each round rewrites the same file name from scratch, so no round depends on the encoding
    // left by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a mark the encoding can be read off the first bytes; without one the classes have
        // to work it out from the content alone.
        TBytes bytes = c.bom ? c.encoding->GetPreamble() : TBytes();
        TBytes body = c.encoding->GetBytes(text);
        bytes.insert(bytes.end(), body.begin(), body.end());
        String file = Path("enc.ini");
        WriteBytes(file, bytes);

        EXPECT_EQ(TIniFile(file).ReadString(u"S", u"K", u"?"), u"\u00E4\u00F6\u00FC\u20AC");
        TMemIniFile ini(file);
        EXPECT_EQ(ini.ReadString(u"S", u"K", u"?"), u"\u00E4\u00F6\u00FC\u20AC");
        ini.WriteString(u"S", u"L", u"\u00DF");
        ini.UpdateFile();
        // The expected file is the old text plus one line, encoded anew with the mark in front
        // once. This catches a mark that gets lost or doubled as well as a change of encoding.
        TBytes expected = c.bom ? c.encoding->GetPreamble() : TBytes();
        TBytes newBody = c.encoding->GetBytes(text + u"L=\u00DF\n");
        expected.insert(expected.end(), newBody.begin(), newBody.end());
        EXPECT_EQ(ReadBytes(file), std::string(expected.begin(), expected.end()));

        // The profile class keeps the encoding too.
        TIniFile(file).WriteString(u"S", u"M", u"\u00C4");
        // Fresh objects find the encoding again from the bytes that TIniFile wrote. Code pages are
        // compared, not pointers, so it does not matter whether the same encoding object is
        // returned.
        EXPECT_EQ(TMemIniFile(file).GetEncoding()->GetCodePage(), c.encoding->GetCodePage());
        EXPECT_EQ(TMemIniFile(file).ReadString(u"S", u"M", u"?"), u"\u00C4");
    }
}

TEST_F(IniFilesTest, AGivenEncodingWritesTheFile) {
    String file = Path("unicode.ini");
    WriteBytes(file, "[S]\nA=1\n");
    // The encoding passed in overrides what the content suggests. The bytes of "[S" pair up into
    // the single unit 0x535B, so no section header is recognised.
    TMemIniFile ini(file, TEncoding::Unicode());
    EXPECT_EQ(ini.ReadString(u"S", u"A", u"?"), u"?"); // ASCII bytes are not UTF-16 text
    // Clear drops the misread text but not the encoding, as the UTF-16 bytes below show.
    ini.Clear();
    ini.WriteString(u"Layout", u"CustNo", u"10;;Customer No;;F");
    ini.UpdateFile();
    std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 4u);
    // The length is given because the text holds a NUL byte, where a plain literal would end.
    // Expected are the little-endian mark FF FE and then '[' as 5B 00.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
    // This reader is given no encoding and finds it by the mark. The semicolons inside the value
    // do not start a comment.
    EXPECT_EQ(TIniFile(file).ReadString(u"Layout", u"CustNo", u"?"), u"10;;Customer No;;F");

    // Without a given encoding, a new file is UTF-8 without a mark.
    TMemIniFile fresh(Path("fresh.ini"));
    // The two bytes C3 A4 in the comparison below are the UTF-8 form of this one character.
    fresh.WriteString(u"S", u"K", u"\u00E4");
    fresh.UpdateFile();
    EXPECT_EQ(ReadBytes(Path("fresh.ini")), "[S]\nK=\xC3\xA4\n");
}

TEST_F(IniFilesTest, TheProfileClassWritesThroughAndReadsTheFileAsItIs) {
    String file = Path("deep/er/through.ini"); // the folders do not exist yet
    TIniFile ini(file);
    // Reading a missing file is no error and leaves the disk alone; it simply yields the default.
    EXPECT_EQ(ini.ReadString(u"S", u"K", u"none"), u"none");
    EXPECT_FALSE(FileExists(file));
    ini.DeleteKey(u"S", u"K"); // nothing to delete: no file made
    ini.EraseSection(u"S");
    EXPECT_FALSE(FileExists(file));

    // The first real write creates both missing folders and the file, with no UpdateFile needed.
    ini.WriteString(u"S", u"K", u"v");
    ini.WriteInteger(u"S", u"N", 5);
    ini.WriteString(u"T", u"K", u"w");
    // Each check loads a new TMemIniFile, so it sees what is on disk and not something the writing
    // object may remember.
    EXPECT_EQ(TMemIniFile(file).ReadString(u"S", u"K", u"?"), u"v");
    EXPECT_EQ(TMemIniFile(file).ReadInteger(u"S", u"N", 0), 5);

    ini.DeleteKey(u"S", u"N");
    EXPECT_FALSE(TMemIniFile(file).ValueExists(u"S", u"N"));
    ini.EraseSection(u"T");
    EXPECT_FALSE(TMemIniFile(file).SectionExists(u"T"));

    // Someone else changes the file: the next read sees it.
    TMemIniFile other(file);
    // UpdateFile writes the whole text that this object loaded, with the one value changed, so it
    // must be loaded after the edits above or it would bring back what they removed.
    other.WriteString(u"S", u"K", u"changed");
    other.UpdateFile();
    EXPECT_EQ(ini.ReadString(u"S", u"K", u"?"), u"changed");
    // The blank line at the end was put in when section T was added after S. It belongs to S, so
    // erasing T left it there.
    EXPECT_EQ(ReadBytes(file), "[S]\nK=changed\n\n");
}

TEST_F(IniFilesTest, ABareNameIsAFileInTheConfigurationFolder) {
    // The path is built from the test's configuration home, which is why this test does not touch
    // the real settings of the user running it.
    String expected = Path("velmora/app.ini");
    TIniFile ini(u"app.ini");
    EXPECT_EQ(ini.GetFileName(), expected);
    ini.WriteString(u"S", u"K", u"v"); // creates the velmora folder
    EXPECT_TRUE(FileExists(expected));
    // A bare name must not be resolved against the current directory of the process.
    EXPECT_FALSE(FileExists(u"app.ini"));
    // Both classes must map the name the same way, or one would not find what the other wrote.
    TMemIniFile mem(u"app.ini");
    EXPECT_EQ(mem.GetFileName(), expected);
    EXPECT_EQ(mem.ReadString(u"S", u"K", u"?"), u"v");
    // A name with a folder is taken as it is.
    EXPECT_EQ(TMemIniFile(Path("x.ini")).GetFileName(), Path("x.ini"));
}

TEST_F(IniFilesTest, TypedValuesUseTheirTextForms) {
    TMemIniFile ini(Path("typed.ini"));
    TStringList lines;
    // The values are set as raw lines rather than through the Write methods, so the readers also
    // meet forms that a writer might not produce, such as "$1F" and "0x10".
    lines.SetText(u"[T]\nDec=-42\nDollar=$1F\nHex0x=0x10\nBad=12abc\nOne=1\nZero=0\nWord=True\n"
                  u"F=1.5\nBlob=00FF10\nOdd=ABC\nNotHex=GG\n");
    ini.SetStrings(&lines);
    EXPECT_EQ(ini.ReadInteger(u"T", u"Dec", 0), -42);
    EXPECT_EQ(ini.ReadInteger(u"T", u"Dollar", 0), 31);
    EXPECT_EQ(ini.ReadInteger(u"T", u"Hex0x", 0), 16);
    // The whole text has to be a number: "12abc" gives the default 7, not 12. A missing key is
    // treated the same way.
    EXPECT_EQ(ini.ReadInteger(u"T", u"Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger(u"T", u"Missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool(u"T", u"One", false));
    EXPECT_FALSE(ini.ReadBool(u"T", u"Zero", true));
    EXPECT_TRUE(ini.ReadBool(u"T", u"Word", true)); // not a number: the default
    // Booleans are kept as digits, matching what ReadBool accepts above.
    ini.WriteBool(u"T", u"B", true);
    EXPECT_EQ(ini.ReadString(u"T", u"B", u""), u"1");

    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"F", 0), 1.5);
    // This is a global setting, so everything from here to the end of the test runs with a decimal
    // comma and day.month.year dates.
    FormatSettings = TFormatSettings::German();
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"F", 0), 1.5); // the invariant form still reads
    ini.WriteFloat(u"T", u"G", 2.25);
    // Writing follows the current format settings, so the text has a comma. Reading has to try
    // this form as well as the one with a point.
    EXPECT_EQ(ini.ReadString(u"T", u"G", u""), u"2,25");
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"G", 0), 2.25);
    // The value has a time part, 13:05 on a leap day. WriteDateTime must keep it, while WriteDate
    // drops it, so Day reads back as midnight.
    TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0);
    ini.WriteDateTime(u"T", u"When", when);
    ini.WriteDate(u"T", u"Day", when);
    EXPECT_EQ(ini.ReadString(u"T", u"Day", u""), u"29.02.2024");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(u"T", u"When", 0), when);
    EXPECT_DOUBLE_EQ(ini.ReadDate(u"T", u"Day", 0), EncodeDate(2024, 2, 29));
    // "True" is no time of day, so the default comes back and no exception is raised.
    EXPECT_DOUBLE_EQ(ini.ReadTime(u"T", u"Word", -1), -1);

    TMemoryStream in;
    // The explicit length is needed because of the zero byte. From position 1 on the bytes are AB,
    // 00 and 'z' = 7A, which gives "AB007A".
    in.WriteBuffer("\x01\xAB\x00z", 4);
    in.SetPosition(1); // from the position on
    ini.WriteBinaryStream(u"T", u"Bin", &in);
    EXPECT_EQ(ini.ReadString(u"T", u"Bin", u""), u"AB007A");
    TMemoryStream out;
    // The stream already holds two bytes and stands behind them, to show that reading adds at the
    // position and does not start over.
    out.WriteBuffer("..", 2);
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"Blob", &out), 3);
    // The position is put back to where the data begins, so a caller can read the three new bytes
    // straight away. The two earlier bytes stay, five in total.
    EXPECT_EQ(out.GetPosition(), 2);
    EXPECT_EQ(std::string(static_cast<char*>(out.GetMemory()), size_t(out.GetSize())),
              std::string("..\x00\xFF\x10", 5));
    EXPECT_EQ(ini.ReadBinaryStream(u"T", u"Missing", &out), 0);
    // One value has three digits, so half a byte is left over; the other has an even count but
    // letters that are no hex digits. Both raise the same message with the key's name.
    for (const char16_t* bad : {u"Odd", u"NotHex"}) {
        try {
            ini.ReadBinaryStream(u"T", bad, &out);
            // This records a failure without leaving the test, so the second bad value is tried as
            // well.
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), u"The value of '" + String(bad) + u"' is not hexadecimal binary data");
        }
    }
}

// One rewrite must leave what erasing the section and writing key by key
// leaves, whatever the file held before.
TEST_F(IniFilesTest, ReplacingASectionLeavesWhatKeyByKeyWritesLeave) {
    // The entries are chosen to need care: one value has blanks to protect, one is empty, and
    // "width" and "Extra" also occur in the old sample section, where they must leave no trace.
    const std::vector<std::pair<String, String>> values = {
        {u"Logo", u"4;;Logo;;T"}, {u"Company", u"28;;Company;;F"}, {u"width", u"  padded  "}, {u"Extra", u""}};
    struct Case {
        const char* name;
        const char* before; // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"the sample", SampleFile},
        {"line breaks CR LF", "; top\r\n[A]\r\nx=1\r\n[grid]\r\nOld=1\r\n[B]\r\ny=2\r\n"},
        {"no such section", "[Other]\nWidth=7\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Grid]\nLogo=1\n\n[Z]\nk=\xC3\xA4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String keyByKey = Path("keys.ini"), once = Path("once.ini");
        // Both files start from identical bytes. They are removed first because the null case
        // writes nothing and must not find the files of another round.
        for (const String& f : {keyByKey, once}) {
            std::filesystem::remove(StringToUtf8(f));
            if (c.before) WriteBytes(f, c.before);
        }
        TIniFile plain(keyByKey);
        // This is the slow path that serves as reference: one erase and four writes, each working
        // on the file.
        plain.EraseSection(u"Grid");
        for (const auto& [key, value] : values) plain.WriteString(u"Grid", key, value);
        TIniFile(once).ReplaceSection(u"Grid", values);
        // The files are compared with each other, not with a fixed text, so placement, blank
        // lines, line breaks and the mark all have to agree.
        EXPECT_EQ(ReadBytes(once), ReadBytes(keyByKey));
    }

    // Every entry is checked before the file changes.
    const String file = Path("checked.ini");
    WriteBytes(file, SampleFile);
    // The good entry comes first on purpose. If entries were written as they were checked, it
    // would already be in the file when "a=b" raises.
    EXPECT_THROW(TIniFile(file).ReplaceSection(u"Grid", {{u"Good", u"1"}, {u"a=b", u"2"}}), EIniFileException);
    EXPECT_EQ(ReadBytes(file), SampleFile);
    // Nothing to write into a missing section: no file is made.
    const String none = Path("none.ini");
    TIniFile(none).ReplaceSection(u"Grid", {});
    EXPECT_FALSE(FileExists(none));
}

TEST_F(IniFilesTest, TextAnIniFileCannotHoldIsRefused) {
    String file = Path("refuse.ini");
    // Each row has exactly one bad part, so the message tells which check refused it. An \x escape
    // takes in every hex digit that follows, so the letter after a surrogate has to be one like
    // 'k'. In the last row both halves are present but in the wrong order, so they do not form a
    // pair.
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        const char16_t* message;
    } cases[] = {
        {u"S", u"a=b", u"v", u"'a=b' is not a valid ini file key name"},
        {u"S", u"[k", u"v", u"'[k' is not a valid ini file key name"},
        {u"S", u";k", u"v", u"';k' is not a valid ini file key name"},
        {u"S", u"k\nj", u"v", u"'k\nj' is not a valid ini file key name"},
        {u"S]", u"k", u"v", u"'S]' is not a valid ini file section name"},
        {u"S\r", u"k", u"v", u"'S\r' is not a valid ini file section name"},
        {u"S", u"k", u"line\nbreak", u"The value of 'k' holds a line break, which an ini file cannot keep"},
        // Unpaired surrogates: a UTF-8 file would hold U+FFFD in their place.
        {u"S\xDD01", u"k", u"v", u"'S\xDD01' is not a valid ini file section name"},
        {u"S", u"\xD801k", u"v", u"'\xD801k' is not a valid ini file key name"},
        {u"S", u"k", u"v\xD801", u"The value of 'k' holds an unpaired surrogate, which an ini file cannot keep"},
        {u"S", u"k", u"\xDC00\xD800", u"The value of 'k' holds an unpaired surrogate, which an ini file cannot keep"},
    };
    for (const auto& cls : IniClasses) {
        SCOPED_TRACE(cls.name);
        // One object goes through all the rows, so a refused write that left something behind
        // would still show in the section count at the end.
        auto ini = cls.make(file);
        for (const auto& c : cases) {
            try {
                ini->WriteString(c.section, c.key, c.value);
                ADD_FAILURE() << "no exception for " << StringToUtf8(c.key);
            } catch (const EIniFileException& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        // Any text held in memory is written now. As the second class opens the same file, its
        // count of 0 also shows that the first left no section on disk.
        ini->UpdateFile();
        TStringList sections;
        ini->ReadSections(&sections);
        EXPECT_EQ(sections.GetCount(), 0);
    }
    // An empty key is allowed: it is a line "=value".
    TIniFile(file).WriteString(u"S", u"", u"v");
    EXPECT_EQ(TMemIniFile(file).ReadString(u"S", u"", u"?"), u"v");
}

TEST_F(IniFilesTest, AnUnpairedSurrogateReadFromAUtf16FileIsRefusedWhenCopied) {
    // UTF-16 files can hold what no UTF-8 file can: copying such an entry
    // into a new file must raise rather than change it.
    struct Case {
        const char* name;
        std::string bytes; // UTF-16 LE without a mark
    } cases[] = {
        {"surrogate in the value", std::string("[\0S\0]\0\n\0k\0=\0v\0\x01\xD8\n\0", 18)},
        {"surrogate as the section name", std::string("[\0\x01\xDD\n\0=\0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        String source = Path("utf16.ini");
        WriteBytes(source, c.bytes);
        TMemIniFile read(source);
        TStringList sections, keys;
        read.ReadSections(&sections);
        // These two counts are asserted, not just expected, because the code below takes item 0 of
        // each list.
        ASSERT_EQ(sections.GetCount(), 1);
        read.ReadSection(sections.Get(0), &keys);
        ASSERT_EQ(keys.GetCount(), 1);
        String value = read.ReadString(sections.Get(0), keys.Get(0), u"?");
        // Proves that the surrogate survived reading; otherwise the refusal below would test
        // nothing. Checking the joined text is enough, as each case holds a single surrogate that
        // cannot find a partner.
        EXPECT_TRUE(HasUnpairedSurrogate(sections.Get(0) + keys.Get(0) + value));
        for (const auto& cls : IniClasses) {
            SCOPED_TRACE(cls.name);
            auto copy = cls.make(Path("copy.ini"));
            EXPECT_THROW(copy->WriteString(sections.Get(0), keys.Get(0), value), EIniFileException);
            // Even after an update the section must be absent, so the refusal came before anything
            // was stored.
            copy->UpdateFile();
            EXPECT_FALSE(copy->SectionExists(sections.Get(0)));
        }
    }
}

TEST_F(IniFilesTest, WriteFailuresRaiseAndKeepTheData) {
    // A plain file where a folder is needed blocks the path whatever rights the user has, so the
    // test works for the superuser too.
    WriteBytes(Path("plain"), "not a folder");
    String blocked = Path("plain/sub/x.ini"); // its folder cannot be created
    {
        TIniFile ini(blocked);
        // Reading through the blocked path gives the default; the trouble shows only when
        // something is written.
        EXPECT_EQ(ini.ReadString(u"S", u"K", u"?"), u"?");
        try {
            ini.WriteString(u"S", u"K", u"v");
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), u"Unable to write to " + blocked + u": The folder " + Path("plain/sub") +
                                       u" cannot be created");
        }
    }
    {
        TMemIniFile ini(blocked);
        // In memory the write succeeds. The error comes at UpdateFile, and the value has to
        // survive it so that the caller can try again elsewhere.
        ini.WriteString(u"S", u"K", u"kept");
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        EXPECT_EQ(ini.ReadString(u"S", u"K", u"?"), u"kept");
        // With false the new name is taken without loading, so the kept text goes to good.ini.
        // Loading here would throw it away.
        ini.Rename(Path("good.ini"), false);
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(Path("good.ini")), "[S]\nK=kept\n");
    }
    {
        // Here the folder is fine but the target itself is a directory, a failure at a later step
        // than the one above.
        fs::create_directory(FFolder + "/dir.ini"); // a folder where the file should be
        TMemIniFile ini(Path("dir.ini"));
        ini.WriteString(u"S", u"K", u"v");
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        EXPECT_THROW(TIniFile(Path("dir.ini")).WriteString(u"S", u"K", u"v"), EIniFileException);
    }
    {
        TMemIniFile unnamed(u"");
        unnamed.WriteString(u"S", u"K", u"v");
        EXPECT_THROW(unnamed.UpdateFile(), EIniFileException);
    }
}

// Runs Check in a child process; as the superuser, the child first becomes an
// ordinary user, so that file permissions apply to it. Answers Check's result.
bool RunUnprivileged(const std::function<bool()>& Check) {
    // Without superuser rights the permissions already apply, so no child is needed.
    if (::geteuid() != 0) return Check();
    pid_t child = ::fork();
    if (child == 0) {
        // In the child, a failed expectation would be recorded in memory the parent never sees, so
        // the result travels as the exit code. The group is changed before the user, because
        // afterwards the right to do so is gone. Exceptions are caught and _exit is used so that
        // the child never returns into the test runner or repeats its clean-up.
        bool ok = false;
        try {
            ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && Check();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was ended by a signal counts as failed, just like one with a nonzero code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IniFilesTest, AReadOnlyFileIsNotReplaced) {
    String file = Path("locked.ini");
    WriteBytes(file, "[S]\nK=old\n");
    // The folder is open to everyone, so the refusal can come only from the file. Renaming a new
    // file over the old one needs rights on the folder alone and would succeed here, which is what
    // must not happen.
    fs::permissions(FFolder, fs::perms::all);
    fs::permissions(StringToUtf8(file),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(RunUnprivileged([&] {
        TMemIniFile ini(file);
        ini.WriteString(u"S", u"K", u"new");
        // The outcome is gathered in flags, since this lambda may run in the child, where just its
        // answer counts.
        bool refused = false;
        try {
            ini.UpdateFile();
        } catch (const EIniFileException& e) {
            refused = e.Message() == u"Unable to write to " + file + u": Permission denied";
        }
        bool profileRefused = false;
        try {
            TIniFile(file).WriteString(u"S", u"K", u"new");
        } catch (const EIniFileException&) {
            profileRefused = true;
        }
        // After the refusal the object still holds the new value, while the file keeps the old
        // one, as checked below in the parent.
        return refused && profileRefused && ini.ReadString(u"S", u"K", u"?") == u"new";
    }));
    EXPECT_EQ(ReadBytes(file), "[S]\nK=old\n");
}

TEST_F(IniFilesTest, TheMemoryFileAsLines) {
    String file = Path("lines.ini");
    WriteBytes(file, "[S]\nk=1\n");
    TMemIniFile ini(file);
    TStringList lines;
    // The list is a separate copy, so the line added to it reaches the object with SetStrings.
    ini.GetStrings(&lines);
    EXPECT_EQ(Items(lines), (std::vector<String>{u"[S]", u"k=1"}));
    lines.Add(u"j=2");
    ini.SetStrings(&lines);
    EXPECT_EQ(ini.ReadString(u"s", u"J", u"?"), u"2");

    // The setting changes how names are compared from now on, without touching the text: section
    // "s" no longer matches "S".
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(u"s", u"J", u"?"), u"?");
    EXPECT_EQ(ini.ReadString(u"S", u"j", u"?"), u"2");
    // With case counting, "J" is a new key, so the section now has both "j=2" and "J=upper". Once
    // case is ignored again both match, and the earlier line is the one read.
    ini.WriteString(u"S", u"J", u"upper");
    EXPECT_EQ(ini.ReadString(u"S", u"j", u"?"), u"2");
    ini.SetCaseSensitive(false);
    EXPECT_EQ(ini.ReadString(u"S", u"J", u"?"), u"2"); // the first of the two now

    ini.Clear();
    EXPECT_FALSE(ini.SectionExists(u"S"));
    EXPECT_EQ(ReadBytes(file), "[S]\nk=1\n"); // untouched until UpdateFile
    // With true the object loads the named file, even if the name is unchanged, which brings back
    // k=1 after Clear. Loading a file that does not exist leaves it empty.
    ini.Rename(file, true);
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"?"), u"1");
    ini.Rename(Path("absent.ini"), true);
    EXPECT_FALSE(ini.SectionExists(u"S"));
}

} // namespace
} // namespace velmora
