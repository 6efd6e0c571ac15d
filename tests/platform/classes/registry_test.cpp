/*
 * Exercises a registry kept by the program itself. TRegistry objects open keys and read or write
 * values in one store that they all share, so a change made through one is seen by the others.
 * TRegistryStore decides whether that store lives in memory or in a text file; tests of the file
 * call UseFile before any TRegistry is used. Changes normally reach the file when a key closes or
 * the root changes, or at once with lazy writing off. The last tests put the ini-style classes and
 * a string list on top of the same store.
 */
#include "platform/classes/registry.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/tempfiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The support reset installs an empty memory store before every test; tests
// of the store file use a folder of their own as configuration home.
class RegistryTest : public test::ConfigFolderTest {
protected:
    // The store belongs to the whole process, so a test that chose a file must undo this. It
    // happens before the base class cleans up, so that the store no longer refers to the test's
    // folder by then.
    void TearDown() override {
        TRegistryStore::UseMemory();
        ConfigFolderTest::TearDown();
    }
};

// Sits in an unnamed namespace, so it does not clash with the function of the same name in the ini
// file tests.
std::vector<String> Items(TStrings& list) {
    std::vector<String> items;
    for (Integer i = 0; i < list.GetCount(); ++i)
        items.push_back(list.Get(i));
    return items;
}

// Turns the outcome into text that can be compared in one line. If nothing is raised, the answer
// is a text that no test expects, so the comparison fails. Exceptions of other types pass through
// and fail the test.
template <class F> String RegistryError(F&& action) {
    try {
        action();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return u"(no exception)";
}

// The suffix s keeps the length of the literal, so the text runs on past the NUL in its middle;
// built from a plain pointer it would end there. The single surrogate near the end is there
// because UTF-8 cannot hold it and the store file must escape it.
const String Tricky =
    u"quote \" backslash \\ line\nbreak tab\t nul\u0000 \u00E4\u20AC\U0001F600 lone \xD800 end"s;

// Writes one value of each kind under the open key.
void WriteEveryKind(TRegistry& reg) {
    // The bytes include 00 and FF, which break code that treats the data as text or as signed
    // numbers.
    const Byte blob[] = {0x00, 0xFF, 0x10};
    reg.WriteString(u"Text", Tricky);
    reg.WriteString(u"Empty", u"");
    reg.WriteExpandString(u"Expand", u"$HOME/x");
    reg.WriteInteger(u"Count", -2);
    reg.WriteBool(u"Flag", true);
    // 0.1 has no exact binary form, so the exact comparison on reading would fail if the number
    // passed through a rounded text.
    reg.WriteFloat(u"Ratio", 0.1);
    reg.WriteDateTime(u"When", EncodeDate(2024, 2, 29) + 0.5);
    reg.WriteBinaryData(u"Blob", blob, 3);
    // No data at all is a valid value, and with size 0 the pointer may be null.
    reg.WriteBinaryData(u"NoBytes", nullptr, 0);
}

void ExpectEveryKind(TRegistry& reg) {
    // The name is given in lower case on purpose; value names match without regard to case.
    EXPECT_EQ(reg.ReadString(u"text"), Tricky);
    EXPECT_EQ(reg.ReadString(u"Empty"), u"");
    // The variable in the text is not replaced on reading; the kind is merely recorded and shows
    // up in GetDataType.
    EXPECT_EQ(reg.ReadString(u"Expand"), u"$HOME/x");
    EXPECT_EQ(reg.ReadInteger(u"Count"), -2);
    EXPECT_TRUE(reg.ReadBool(u"Flag"));
    EXPECT_EQ(reg.ReadFloat(u"Ratio"), 0.1);
    EXPECT_EQ(reg.ReadDateTime(u"When"), EncodeDate(2024, 2, 29) + 0.5);
    Byte buffer[8] = {};
    // The buffer may be larger than the value. The answer is the number of bytes really stored, 3
    // of the 8 available.
    EXPECT_EQ(reg.ReadBinaryData(u"Blob", buffer, sizeof buffer), 3);
    EXPECT_EQ(buffer[1], 0xFF);
    // An empty value has size 0, which differs from the -1 of a missing one in the table below.
    EXPECT_EQ(reg.GetDataSize(u"NoBytes"), 0);

    // Text sizes are in bytes, two per unit plus the closing NUL: "$HOME/x" has 7 units, so (7 +
    // 1) * 2 = 16, and an empty text still takes 2. Booleans share the integer kind, while floats
    // and date-times are stored as 8 raw bytes and so report as binary.
    struct Info {
        const char16_t* name;
        TRegDataType type;
        Integer size;
    } infos[] = {
        {u"Text", rdString, Integer(Tricky.size() + 1) * 2}, // with the terminating NUL
        {u"Empty", rdString, 2},
        {u"Expand", rdExpandString, 16},
        {u"Count", rdInteger, 4},
        {u"Flag", rdInteger, 4},
        {u"Ratio", rdBinary, 8},
        {u"When", rdBinary, 8},
        {u"Blob", rdBinary, 3},
        {u"Missing", rdUnknown, -1},
    };
    for (const auto& i : infos) {
        SCOPED_TRACE(StringToUtf8(i.name));
        EXPECT_EQ(reg.GetDataType(i.name), i.type);
        EXPECT_EQ(reg.GetDataSize(i.name), i.size);
    }
    TStringList names;
    // The names come back in the order in which WriteEveryKind wrote them and in the spelling used
    // there, so the two functions have to be changed together.
    reg.GetValueNames(&names);
    EXPECT_EQ(Items(names), (std::vector<String>{u"Text", u"Empty", u"Expand", u"Count", u"Flag", u"Ratio",
                                                 u"When", u"Blob", u"NoBytes"}));
}

TEST_F(RegistryTest, ValuesOfEveryKindRoundTrip) {
    TRegistry reg;
    EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
    // With true the missing keys along the path are created. A failure here would make the rest
    // pointless, hence the assertion.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\Velmora", true));
    WriteEveryKind(reg);
    ExpectEveryKind(reg);

    // Had this made a second value, Count would still read -2.
    reg.WriteInteger(u"COUNT", 7); // the same value, whatever the case
    EXPECT_EQ(reg.ReadInteger(u"Count"), 7);
    reg.WriteString(u"Count", u"now text"); // a write replaces the kind as well
    EXPECT_EQ(reg.GetDataType(u"Count"), rdString);
    EXPECT_TRUE(reg.DeleteValue(u"count"));
    // Deleting again answers false and does not raise, so a caller need not check for the value
    // first.
    EXPECT_FALSE(reg.DeleteValue(u"Count"));
    EXPECT_FALSE(reg.ValueExists(u"Count"));
    EXPECT_TRUE(reg.ValueExists(u"TEXT"));
}

TEST_F(RegistryTest, KeysArePathsFromTheRootOrTheOpenKey) {
    TRegistry reg;
    // A failed open leaves no key open, as the empty path after it shows.
    EXPECT_FALSE(reg.OpenKey(u"Software\\Missing", false));
    EXPECT_EQ(reg.GetCurrentPath(), u"");
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\", true));
    // The path is reported without the backslashes at its ends, whichever way the key was opened.
    EXPECT_EQ(reg.GetCurrentPath(), u"Software\\Daskette");
    ASSERT_TRUE(reg.OpenKey(u"VelmoraSydney\\Designers", true)); // relative to the open key
    EXPECT_EQ(reg.GetCurrentPath(), u"Software\\Daskette\\VelmoraSydney\\Designers");
    // A leading backslash starts from the root even while a key is open, and case does not count.
    EXPECT_TRUE(reg.KeyExists(u"\\SOFTWARE\\daskette\\velmorasydney"));
    EXPECT_FALSE(reg.KeyExists(u"VelmoraSydney")); // relative: not below Designers
    EXPECT_TRUE(reg.CreateKey(u"GridColumns"));
    EXPECT_TRUE(reg.CreateKey(u"gridcolumns")); // exists already
    EXPECT_TRUE(reg.KeyExists(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\GridColumns"));
    reg.CloseKey();
    EXPECT_EQ(reg.GetCurrentPath(), u"");
    EXPECT_TRUE(reg.KeyExists(u"Software\\Daskette")); // relative to the root when none is open

    // The two calls report a bad name differently: CreateKey raises with the name in the message,
    // OpenKey just answers false. Control characters such as \x01 and a line break are refused in
    // both.
    EXPECT_EQ(RegistryError([&] { reg.CreateKey(u"Bad\x01Name"); }), u"Failed to create key Bad\x01Name");
    EXPECT_FALSE(reg.OpenKey(u"Bad\nName", true));
    // The store's file is UTF-8: a key name with an unpaired surrogate would
    // come back as another name.
    EXPECT_EQ(RegistryError([&] { reg.CreateKey(u"Bad\xD800Name"); }), u"Failed to create key Bad\xD800Name");
    EXPECT_FALSE(reg.OpenKey(u"Software\\\xDD01", true));
    // Merely asking for an impossible name is no error; such a key cannot exist.
    EXPECT_FALSE(reg.KeyExists(u"Software\\\xDD01"));

    // Deleting takes the subkeys along; the root and missing keys are refused.
    EXPECT_TRUE(reg.DeleteKey(u"\\Software\\Daskette\\VelmoraSydney"));
    // A key two levels down is checked, since the delete has to take the whole tree and not just
    // the named key.
    EXPECT_FALSE(reg.KeyExists(u"\\Software\\Daskette\\VelmoraSydney\\Designers"));
    EXPECT_TRUE(reg.KeyExists(u"\\Software\\Daskette"));
    EXPECT_FALSE(reg.DeleteKey(u"\\Software\\Daskette\\VelmoraSydney"));
    EXPECT_FALSE(reg.DeleteKey(u"\\"));

    // Roots are separate trees; the extra roots start empty; unknown roots have nothing.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(u"\\Software\\Daskette"));
    // An empty path opens the root itself, which is there even though nothing was ever created
    // below it.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        reg.SetRootKey(root);
        EXPECT_TRUE(reg.OpenKey(u"", false));
        EXPECT_FALSE(reg.HasSubKeys());
    }
    reg.SetRootKey(HKEY(0x12345));
    // An unknown root refuses even a request to create the key.
    EXPECT_FALSE(reg.OpenKey(u"Software", true));
}

TEST_F(RegistryTest, EnumeratesSubkeysInNameOrderAndValuesInCreationOrder) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Converters\\Import", true));
    // Created out of order and in mixed case. Sorting by character code would put "MSWord6" and
    // "Rtf" before "html"; the expected order ignores case.
    for (const char16_t* name : {u"MSWord6", u"html", u"Rtf", u"msword8"})
        reg.CreateKey(name);
    // Zeta is written before alpha, so a list sorted by name would be noticed.
    reg.WriteString(u"Zeta", u"1");
    reg.WriteString(u"alpha", u"2");
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList names;
    reg.GetKeyNames(&names);
    EXPECT_EQ(Items(names), (std::vector<String>{u"html", u"MSWord6", u"msword8", u"Rtf"}));
    reg.GetValueNames(&names);
    EXPECT_EQ(Items(names), (std::vector<String>{u"Zeta", u"alpha"}));
    ASSERT_TRUE(reg.OpenKey(u"html", false));
    EXPECT_FALSE(reg.HasSubKeys());
    // The list still holds two value names at this point, so the count of 0 shows that it is
    // cleared for a key without subkeys.
    reg.GetKeyNames(&names);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST_F(RegistryTest, WrongKindsAndMissingValuesRaiseThePlatformTexts) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Types", true));
    reg.WriteString(u"S", u"text");
    reg.WriteInteger(u"I", 1);
    // Floats and date-times are 8 bytes, so 9 bytes have the right kind but the wrong size. The
    // same value is too large for the 4-byte buffer below, where the read has to raise and not cut
    // it short.
    const Byte nine[9] = {};
    reg.WriteBinaryData(u"B", nine, 9);
    Byte small[4];
    // The calls are kept as functions and run in the loop below, so each one's exception is caught
    // and compared with its own message. A wrong kind or size and a missing value have different
    // texts.
    struct Case {
        const char* what;
        std::function<void()> read;
        const char16_t* message;
    } cases[] = {
        {"string as integer", [&] { reg.ReadInteger(u"S"); }, u"Invalid data type for 'S'"},
        {"integer as string", [&] { reg.ReadString(u"I"); }, u"Invalid data type for 'I'"},
        {"integer as bool", [&] { reg.ReadBool(u"S"); }, u"Invalid data type for 'S'"},
        {"integer as float", [&] { reg.ReadFloat(u"I"); }, u"Invalid data type for 'I'"},
        {"9 bytes as float", [&] { reg.ReadDateTime(u"B"); }, u"Invalid data type for 'B'"},
        {"string as binary", [&] { reg.ReadBinaryData(u"S", small, 4); }, u"Invalid data type for 'S'"},
        {"binary too large", [&] { reg.ReadBinaryData(u"B", small, 4); }, u"Invalid data type for 'B'"},
        {"missing integer", [&] { reg.ReadInteger(u"None"); }, u"Failed to get data for 'None'"},
        {"missing float", [&] { reg.ReadFloat(u"None"); }, u"Failed to get data for 'None'"},
        {"negative size", [&] { reg.WriteBinaryData(u"X", nine, -1); }, u"Failed to set data for 'X'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistryError(c.read), c.message) << c.what;
    // A missing text or binary value gives an empty result and does not raise, unlike the missing
    // numbers in the table.
    EXPECT_EQ(reg.ReadString(u"None"), u"");
    EXPECT_EQ(reg.ReadBinaryData(u"None", small, 4), 0);
}

TEST_F(RegistryTest, AReadOnlyKeyRefusesChanges) {
    {
        // The key is filled by another object in its own block, so it is closed before the
        // read-only one opens it.
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(u"\\Software\\Daskette\\Velmora", true));
        writer.WriteString(u"DefaultCheckBoxTrue", u"Yes");
        writer.CreateKey(u"Sub");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Daskette\\Velmora"));
    EXPECT_EQ(reg.GetAccess(), KEY_ALL_ACCESS); // only the open key is read-only
    EXPECT_EQ(reg.ReadString(u"DefaultCheckBoxTrue"), u"Yes");
    // Refusals follow the style of each call: writing and creating raise, while deleting answers
    // false.
    EXPECT_EQ(RegistryError([&] { reg.WriteString(u"DefaultCheckBoxTrue", u"No"); }),
              u"Failed to set data for 'DefaultCheckBoxTrue'");
    EXPECT_EQ(RegistryError([&] { reg.WriteInteger(u"New", 1); }), u"Failed to set data for 'New'");
    EXPECT_FALSE(reg.DeleteValue(u"DefaultCheckBoxTrue"));
    EXPECT_FALSE(reg.DeleteKey(u"Sub"));
    EXPECT_EQ(RegistryError([&] { reg.CreateKey(u"Other"); }), u"Failed to create key Other");
    // A failed open keeps the key that was open before, which is why the next read still finds its
    // value.
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"Missing"));
    EXPECT_EQ(reg.ReadString(u"DefaultCheckBoxTrue"), u"Yes");
    EXPECT_FALSE(reg.ValueExists(u"New"));

    // An object made for reading cannot create keys either.
    TRegistry reader(KEY_READ);
    // Asking for creation does not help an object with read access. The same argument does no harm
    // when the key already exists, as the next line shows.
    EXPECT_FALSE(reader.OpenKey(u"\\Software\\Nothing", true));
    EXPECT_TRUE(reader.OpenKey(u"\\Software\\Daskette\\Velmora", true));
    EXPECT_THROW(reader.WriteString(u"X", u"y"), ERegistryException);
}

TEST_F(RegistryTest, AKeyDeletedMeanwhileReadsEmptyAndRefusesWrites) {
    TRegistry holder;
    ASSERT_TRUE(holder.OpenKey(u"\\Gone", true));
    holder.WriteString(u"V", u"x");
    TRegistry other;
    // This object has no key open and deletes by a path from the root, while the other still has
    // that key open.
    ASSERT_TRUE(other.DeleteKey(u"\\Gone"));
    EXPECT_EQ(holder.ReadString(u"V"), u"");
    EXPECT_FALSE(holder.ValueExists(u"V"));
    // The write must raise; creating the key again would undo the other object's delete without
    // anyone noticing.
    EXPECT_EQ(RegistryError([&] { holder.WriteString(u"V", u"y"); }), u"Failed to set data for 'V'");
}

TEST_F(RegistryTest, TheStoreFileKeepsEveryValue) {
    String file = Path("store/registry.txt");
    // The folder "store" does not exist yet, so the first write has to create it as well.
    TRegistryStore::UseFile(file);
    EXPECT_EQ(TRegistryStore::GetFileName(), file);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\Velmora", true));
        WriteEveryKind(reg);
        reg.CreateKey(u"Empty Key");
        // Moving to another key by itself leaves the file unwritten.
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Other", true));
        EXPECT_FALSE(FileExists(file)); // written when the key closes
        // Changing the root closes the open key, and with it everything changed so far reaches the
        // file.
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(FileExists(file));
        ASSERT_TRUE(reg.OpenKey(u"Software\\Text Converters", true));
        reg.WriteString(u"", u"default value");
    }
    // Read after the object is gone, so that all its changes are on disk.
    std::string text = ReadBytes(file);
    EXPECT_EQ(text.substr(0, text.find('\n')), "VELMORA REGISTRY 1");
    EXPECT_NE(
        text.find("[HKEY_CURRENT_USER\\Software\\Daskette\\Velmora]\n\"Text\"=\"quote \\\" backslash \\\\ "
                  "line\\nbreak tab\\t nul\\0 \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 lone \\uD800 end\"\n"),
        std::string::npos);
    // Integers are written as 32 bits without a sign: -2 becomes FFFFFFFE.
    EXPECT_NE(text.find("\"Count\"=dword:FFFFFFFE\n"), std::string::npos);
    EXPECT_NE(text.find("\"Blob\"=hex:00,FF,10\n"), std::string::npos);

    // Without this call the checks would read what is still in memory and prove nothing about the
    // file.
    TRegistryStore::UseFile(file); // read again from the file
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Daskette\\Velmora"));
    ExpectEveryKind(reg);
    // A key without values or subkeys needs its own header line in the file to come back.
    EXPECT_TRUE(reg.KeyExists(u"Empty Key"));
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Text Converters"));
    EXPECT_EQ(reg.ReadString(u""), u"default value");
}

TEST_F(RegistryTest, WithoutLazyWriteEveryChangeIsWrittenAtOnce) {
    // Without a name the store takes its usual place below the configuration home, which here is
    // the test's folder.
    TRegistryStore::UseFile();
    String file = Path("velmora/registry.txt");
    EXPECT_EQ(TRegistryStore::GetFileName(), file);
    TRegistry reg;
    // Set on this object before its first change; the key stays open through all the checks below,
    // so no close can be the cause of the writing.
    reg.SetLazyWrite(false);
    ASSERT_TRUE(reg.OpenKey(u"\\A", true));
    reg.WriteInteger(u"N", 1);
    EXPECT_NE(ReadBytes(file).find("\"N\"=dword:00000001"), std::string::npos);
    EXPECT_TRUE(reg.DeleteValue(u"N"));
    // A delete is written at once too, not just a new value.
    EXPECT_EQ(ReadBytes(file).find("\"N\""), std::string::npos);
}

TEST_F(RegistryTest, ADamagedStoreFileIsReportedAndLeftAlone) {
    // Each text is sound up to the line named in the message, where lines are counted from 1 with
    // the heading included. In the case of the repeated value the names differ in case, which does
    // not make them different. In the last case the byte FF can never occur in UTF-8.
    struct Case {
        const char* content;
        const char16_t* why;
    } cases[] = {
        {"something else\n", u"line 1 (this is not a registry store file)"},
        {"VELMORA REGISTRY 1\n\"V\"=\"x\"\n", u"line 2 (a value comes before any key)"},
        {"VELMORA REGISTRY 1\n[HKEY_NOWHERE\\A]\n", u"line 2 (unknown root key HKEY_NOWHERE)"},
        {"VELMORA REGISTRY 1\n[HKEY_CURRENT_USER\\A]\n\"V\"=dword:xyz\n",
         u"line 3 (hexadecimal digits were expected)"},
        {"VELMORA REGISTRY 1\n[HKEY_CURRENT_USER\\A]\n\"V\"=\"open\n",
         u"line 3 (a quoted text is not closed)"},
        {"VELMORA REGISTRY 1\n[HKEY_CURRENT_USER\\A]\n\"V\"=\"1\"\n\"v\"=\"2\"\n",
         u"line 4 (the value \"v\" is given twice)"},
        {"VELMORA REGISTRY 1\n[HKEY_CURRENT_USER\\A]\n\"V\"=hex:0102\n",
         u"line 3 (',' was expected between bytes)"},
        {"VELMORA REGISTRY 1\n[HKEY_CURRENT_USER\\\xFF]\n", u"line 2 (the line is not UTF-8 text)"},
    };
    String file = Path("damaged.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteBytes(file, c.content);
        // Choosing the file raises nothing; the damage is reported when the store is used. It can
        // also be chosen again after a damaged round, as no unsaved changes hold it back.
        TRegistryStore::UseFile(file);
        String expected =
            u"The registry store " + file + u" is damaged at " + c.why + u"; it was left as it is";
        {
            // The object can be made on a damaged store, and it is gone again before the file is
            // compared, so closing it must not write either.
            TRegistry reg;
            EXPECT_EQ(RegistryError([&] { reg.OpenKey(u"\\A", true); }), expected);
            EXPECT_EQ(RegistryError([&] { reg.ReadString(u"V"); }),
                      expected); // every use, not only the first
        }
        EXPECT_EQ(ReadBytes(file), c.content);
    }
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenKeepsItsChanges) {
    // A plain file stands where the store's folder should be, which blocks the write for any user.
    WriteBytes(Path("plain"), "not a folder");
    String file = Path("plain/registry.txt");
    TRegistryStore::UseFile(file);
    TRegistry reg;
    // The missing file counts as an empty store, so work goes on in memory until the first write.
    ASSERT_TRUE(reg.OpenKey(u"\\A", true));
    reg.WriteString(u"V", u"kept");
    EXPECT_EQ(RegistryError([&] { reg.CloseKey(); }), u"Unable to write the registry store " + file +
                                                          u": The folder " + Path("plain") +
                                                          u" cannot be created");
    // Opened without creating, so this succeeds only if the key outlived the failed write.
    ASSERT_TRUE(reg.OpenKey(u"\\A", false));
    EXPECT_EQ(reg.ReadString(u"V"), u"kept");
    EXPECT_THROW(TRegistryStore::UseFile(Path("other.txt")),
                 ERegistryException); // not replaced while unsaved
    // With the obstacle gone, closing the key again is enough to write the changes kept from
    // before, with no need to repeat them.
    fs::remove(FFolder + "/plain");
    reg.CloseKey(); // now it can be written
    EXPECT_NE(ReadBytes(file).find("\"V\"=\"kept\""), std::string::npos);
}

TEST_F(RegistryTest, TheIniStyleClassesUseSubkeysAsSections) {
    {
        TRegIniFile ini(u"Software\\Daskette\\VelmoraSydney\\Designers");
        EXPECT_EQ(ini.GetCurrentPath(), u"Software\\Daskette\\VelmoraSydney\\Designers");
        // The section does not exist yet; reading gives the default.
        EXPECT_EQ(ini.ReadString(u"GridColumns", u"Width", u"-1"), u"-1");
        ini.WriteInteger(u"GridColumns", u"Width", 640);
        ini.WriteString(u"GridColumns", u"Title", u"Columns");
        ini.WriteBool(u"CollectionEditor", u"Shown", true);
        EXPECT_EQ(ini.ReadString(u"GridColumns", u"Width", u""), u"640"); // integers are strings
        EXPECT_EQ(ini.ReadInteger(u"GridColumns", u"Width", 0), 640);
        // The text "Columns" is no number, so the default is returned.
        EXPECT_EQ(ini.ReadInteger(u"GridColumns", u"Title", 5), 5);
        EXPECT_TRUE(ini.ReadBool(u"CollectionEditor", u"Shown", false));
        TStringList list;
        // Sections are subkeys and come in name order, although GridColumns was made first. The
        // values listed below keep the order in which they were written.
        ini.ReadSections(&list);
        EXPECT_EQ(Items(list), (std::vector<String>{u"CollectionEditor", u"GridColumns"}));
        ini.ReadSection(u"GridColumns", &list);
        EXPECT_EQ(Items(list), (std::vector<String>{u"Width", u"Title"}));
        ini.ReadSectionValues(u"GridColumns", &list);
        EXPECT_EQ(Items(list), (std::vector<String>{u"Width=640", u"Title=Columns"}));
        ini.DeleteKey(u"GridColumns", u"Title");
        ini.EraseSection(u"CollectionEditor");
        ini.ReadSections(&list);
        EXPECT_EQ(Items(list), (std::vector<String>{u"GridColumns"}));
    }
    TRegistry reg;
    // A plain TRegistry looks at the same place, which shows that section and key names are stored
    // as an ordinary subkey and value, with the number kept as text.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\GridColumns", false));
    EXPECT_EQ(reg.ReadString(u"Width"), u"640");
    EXPECT_FALSE(reg.ValueExists(u"Title"));
    // This stores a true integer, unlike the WriteInteger of TRegIniFile above, and the next class
    // has to read it as well.
    reg.WriteInteger(u"Height", 480);

    // Over TCustomIniFile, as the grid and the history list use it.
    TRegistryIniFile ini(u"Software\\Daskette\\VelmoraSydney\\Designers");
    TCustomIniFile& custom = ini;
    EXPECT_EQ(custom.ReadInteger(u"GridColumns", u"Height", 0), 480); // a REG_DWORD
    // Through this class numbers and dates keep their own kinds, which the two checks with reg
    // further down confirm.
    custom.WriteInteger(u"GridColumns", u"Depth", 3);
    custom.WriteFloat(u"GridColumns", u"Ratio", 0.25);
    custom.WriteDate(u"GridColumns", u"Day", EncodeDate(2020, 1, 31));
    custom.WriteString(u"GridColumns", u"Text", u"1.5");
    custom.WriteString(u"GridColumns", u"Word", u"soon");
    EXPECT_EQ(custom.ReadInteger(u"GridColumns", u"Depth", 0), 3);
    EXPECT_EQ(custom.ReadFloat(u"GridColumns", u"Ratio", 0), 0.25);
    // Reading a number also accepts a value stored as text, so entries written by TRegIniFile stay
    // readable. Text that does not convert, like "soon", gives the default.
    EXPECT_EQ(custom.ReadFloat(u"GridColumns", u"Text", 0), 1.5);
    EXPECT_EQ(custom.ReadDate(u"GridColumns", u"Day", 0), EncodeDate(2020, 1, 31));
    EXPECT_EQ(custom.ReadDate(u"GridColumns", u"Word", -1), -1);
    EXPECT_TRUE(custom.SectionExists(u"gridcolumns"));
    EXPECT_FALSE(custom.SectionExists(u"CollectionEditor"));
    EXPECT_TRUE(custom.ValueExists(u"GridColumns", u"depth"));
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\GridColumns", false));
    EXPECT_EQ(reg.GetDataType(u"Depth"), rdInteger);
    // Read as a raw float, which would raise if the ratio had been stored as text.
    EXPECT_EQ(reg.ReadFloat(u"Ratio"), 0.25);

    TMemoryStream in;
    in.WriteBuffer("abc", 3);
    // Writing "abc" left the position at the end, so it is set back before the stream is handed
    // over.
    in.SetPosition(0);
    custom.WriteBinaryStream(u"History", u"Values", &in);
    TMemoryStream out;
    EXPECT_EQ(custom.ReadBinaryStream(u"History", u"Values", &out), 3);
    // The length is given because the stream's memory does not end with a NUL.
    EXPECT_EQ(std::string(static_cast<char*>(out.GetMemory()), 3), "abc");
    custom.EraseSection(u"History");
    EXPECT_FALSE(custom.SectionExists(u"History"));
}

TEST_F(RegistryTest, AStringListKeptAsBinaryDataReadsBackThroughAPointerStream) {
    // The history list's way: the list's stream form as one binary value.
    TStringList list;
    // The second line has a character outside ASCII, so the stream form must be read with the same
    // encoding as it was written.
    list.SetText(u"first\nsecond \u00E4\n");
    {
        TMemoryStream stream;
        list.SaveToStream(&stream);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\App", true));
        // The stream still owns its memory and stands at its end; the bytes are taken from the
        // start by pointer and size, whatever the position.
        reg.WriteBinaryData(u"Cities", stream.GetMemory(), Integer(stream.GetSize()));
        reg.CloseKey();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\App", true));
    // The size is asked first because a buffer that is too small makes ReadBinaryData raise. A
    // missing value would give -1, so the assertion also keeps a negative size out of the buffer's
    // constructor.
    Integer size = reg.GetDataSize(u"Cities");
    ASSERT_GT(size, 0);
    TBytes buffer(static_cast<size_t>(size));
    ASSERT_EQ(reg.ReadBinaryData(u"Cities", buffer.data(), size), size);
    // The stream is laid over the buffer, which is declared before it and so outlives it.
    TPointerStream stream(buffer.data(), size);
    TStringList back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(Items(back), Items(list));
}

} // namespace
} // namespace velmora
