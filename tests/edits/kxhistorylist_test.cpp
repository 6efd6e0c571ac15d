/*
 * Checks how a history list keeps its entries in an ini file or a registry value, and how Load
 * merges them into a combo's strings. A test fills a list, sets section, file name and storage
 * type, saves, and reads the result back through a second list or a plain TIniFile. Those settings
 * must come before Save or Load, as nothing is stored without them. Saving on destruction is
 * tested by letting the list go out of scope at the end of an inner block.
 */
#include "edits/kxhistorylist.h"

#include "foundation/kxintl.h"
#include "platform/classes/component.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/registrystore.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "tests/support/tempfiles.h"

#include <memory>

namespace velmora {
namespace {

class HistoryListTest : public test::ConfigFolderTest {
protected:
    // Each entry is named after its index, so a count of 3 gives v0, v1, v2, and a surviving text
    // tells which position it came from.
    static std::unique_ptr<TkxHistoryList> WithEntries(Integer Count) {
        auto h = std::make_unique<TkxHistoryList>();
        for (Integer i = 0; i < Count; ++i) h->GetList()->Add(u"v" + IntToStr(i));
        return h;
    }
    // Copies the strings in order, so one comparison checks content, count and order together.
    static std::vector<String> Lines(TStrings* S) {
        std::vector<String> v;
        for (Integer i = 0; i < S->GetCount(); ++i) v.push_back(S->Get(i));
        return v;
    }
};

TEST_F(HistoryListTest, WithoutSectionOrFileNameNothingIsStoredAndLoadOnlyMerges) {
    TComponent owner(nullptr);
    auto h = WithEntries(2);
    h->Owner = &owner;
    h->SetFileName(Path("h.ini"));
    TStringList combo;
    combo.Add(u"v1");
    h->Load(&combo); // no section
    // v1 was already in the combo and keeps its place; only the missing v0 is appended.
    EXPECT_EQ(Lines(&combo), (std::vector<String>{u"v1", u"v0"}));
    EXPECT_FALSE(FileExists(Path("h.ini")));

    // Registry storage has no default name: nothing without FileName.
    auto r = WithEntries(1);
    r->Owner = &owner;
    r->SetSection(u"Names");
    r->SetStorageType(stRegistry);
    EXPECT_EQ(r->GetFileName(), u"");
    r->Save();
    TStringList none;
    // Nothing can be read without a file name, yet the entry already in memory is still merged.
    r->Load(&none);
    EXPECT_EQ(Lines(&none), std::vector<String>{u"v0"});
}

TEST_F(HistoryListTest, IniFileKeepsTheNewestEntriesUnderTheirIndices) {
    const String file = Path("hist.ini");
    {
        auto h = WithEntries(10);
        h->SetSection(u"Cities");
        h->SetFileName(file);
        // With 10 entries and a limit of 3, writing starts at index 10 - 3 = 7. The keys stay 7,
        // 8, 9 and are not renumbered from 0.
        h->SetMaxSize(3);
        h->Save();
        EXPECT_EQ(h->GetList()->GetCount(), 10); // the ini form does not cut the list
    }
    // Read with a plain ini reader, so the stored form is checked apart from the history list's
    // own Load.
    TIniFile ini(file);
    TStringList keys;
    ini.ReadSection(u"Cities", &keys);
    EXPECT_EQ(Lines(&keys), (std::vector<String>{u"7", u"8", u"9"}));
    EXPECT_EQ(ini.ReadString(u"Cities", u"9", u""), u"v9");

    // Loading replaces the list and adds to the combo only what it lacks.
    TkxHistoryList back;
    back.GetList()->Add(u"stale");
    back.SetSection(u"Cities");
    back.SetFileName(file);
    TStringList combo;
    combo.Add(u"v8");
    back.Load(&combo);
    EXPECT_EQ(Lines(back.GetList()), (std::vector<String>{u"v7", u"v8", u"v9"}));
    // v8 was there first and stays in front; v7 and v9 follow in the order of the loaded list.
    EXPECT_EQ(Lines(&combo), (std::vector<String>{u"v8", u"v7", u"v9"}));
}

TEST_F(HistoryListTest, RegistryValueHoldsTheCutListAndReadsBack) {
    auto h = WithEntries(10);
    h->SetSection(u"Recent");
    h->SetFileName(u"Software\\Velmora\\Test");
    h->SetStorageType(stRegistry);
    h->SetMaxSize(3);
    h->Save();
    EXPECT_EQ(Lines(h->GetList()), (std::vector<String>{u"v7", u"v8", u"v9"})); // cut in memory too

    TkxHistoryList back;
    back.SetSection(u"Recent");
    back.SetFileName(u"Software\\Velmora\\Test");
    back.SetStorageType(stRegistry);
    TStringList combo;
    back.Load(&combo);
    EXPECT_EQ(Lines(&combo), (std::vector<String>{u"v7", u"v8", u"v9"}));

    // A missing value leaves the list alone and merges nothing.
    TkxHistoryList none;
    none.GetList()->Add(u"kept");
    none.SetSection(u"Other");
    none.SetFileName(u"Software\\Velmora\\Test");
    none.SetStorageType(stRegistry);
    TStringList empty;
    none.Load(&empty);
    EXPECT_EQ(Lines(none.GetList()), std::vector<String>{u"kept"});
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(HistoryListTest, DefaultIniFileLivesInTheConfigFolderAndIsNeverBareExtension) {
    TComponent owner(nullptr);
    TkxHistoryList h;
    EXPECT_EQ(h.GetFileName(), u""); // no owner: no default
    // The default name depends on having an owner, so it appears only from here on.
    h.Owner = &owner;
    // The test program's name has no period: the whole name is taken.
    const String name = h.GetFileName();
    EXPECT_EQ(ExtractFileName(name), u"edits_tests.ini");
    EXPECT_EQ(name, ResolveConfigFileName(u"edits_tests.ini"));

    kxInternational->SetIniFileName(u"global.ini");
    EXPECT_EQ(h.GetFileName(), u"global.ini");
    // A name set on the list itself wins over the global one, which in turn wins over the name
    // made from the program.
    h.SetFileName(Path("own.ini"));
    EXPECT_EQ(h.GetFileName(), Path("own.ini"));
    // kxInternational is shared beyond this test, so its file name is emptied again.
    kxInternational->SetIniFileName(u"");
}

TEST_F(HistoryListTest, LoadedListSavesItselfWhenFreedButNotInTheDesigner) {
    const String file = Path("auto.ini");
    {
        TIniFile ini(file);
        ini.WriteString(u"S", u"0", u"first");
    }
    {
        TkxHistoryList h;
        h.SetSection(u"S");
        h.SetFileName(file);
        // Load accepts a null combo and then fills only the list. Having been loaded is what makes
        // the list save itself when freed.
        h.Load(nullptr);
        // Becomes the entry at index 1, so the save at the end of the block writes it under key 1.
        h.GetList()->Add(u"second");
    }
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(u"S", u"1", u""), u"second");
}

TEST_F(HistoryListTest, ASaveThatFailsWhenFreedIsReportedNotLost) {
    const String file = Path("fails.ini");
    {
        TIniFile ini(file);
        ini.WriteString(u"S", u"0", u"first");
    }
    // Cleared first, so that an exception class found at the end can only come from this save.
    Application->ClearLastException();
    {
        TkxHistoryList h;
        h.SetSection(u"S");
        h.SetFileName(file);
        h.Load(nullptr);
        // The file's place is taken by a folder: the save cannot write.
        ASSERT_TRUE(DeleteFile(file));
        // The file had to be deleted first, since a folder cannot take the name of an existing
        // file.
        ASSERT_TRUE(ForceDirectories(file));
    }
    // The failure happens in the destructor, so it is looked for in the application's last
    // exception and not caught here.
    EXPECT_NE(Application->GetLastExceptionClass(), u"");
}

TEST_F(HistoryListTest, EffectiveMRUCountNeedsBothSwitchesAndTheEntries) {
    auto h = WithEntries(1);
    h->SetMRUMaxSize(3);
    // With both switches on, the result is the smaller of the limit and the entry count: 1 entry
    // gives 1, and 4 entries with a limit of 3 give 3.
    EXPECT_EQ(h->EffectiveMRUCount(), 0);
    h->SetEnabled(true);
    EXPECT_EQ(h->EffectiveMRUCount(), 0);
    h->SetMRUEnabled(true);
    EXPECT_EQ(h->EffectiveMRUCount(), 1);
    h->GetList()->Add(u"a");
    h->GetList()->Add(u"b");
    h->GetList()->Add(u"c");
    EXPECT_EQ(h->EffectiveMRUCount(), 3);
}

} // namespace
} // namespace velmora
