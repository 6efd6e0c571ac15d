// The published grid's column layout kept in ini files (plain and UTF-16)
// and the registry store: the exact stored text, the round trip, the
// checks on what is read back, and the warnings and failures on the way.
#include "dbgrid/kxdbgrid.h"

#include "foundation/kxintl.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/tempfiles.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace velmora {
namespace {

// Saves and loads a grid's column layout through ini files and the registry store, checking the
// exact text on both sides. In the grid a column is a tab-separated line of field, width, title,
// read-only flag and optional group; in the store it is a key named after the field, its value the
// other parts joined by a delimiter. MakeGrid points a grid at section Layout of a temporary file,
// and Stored, Bytes and Warnings read back what came of it. A grid whose ini attributes are
// enabled also saves when deleted, so tests enable them just where they want that.
class KxDBGridLayoutTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Form->SetName(u"CustomerForm");
        Source = new TDataSource(Form.get());
        Data = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Company:String(20)", u"City:String(12)"},
                                               {u"1", u"Acme", u"Oslo"},
                                               {u"2", u"Bolt", u"Rome"}});
        Source->SetDataSet(Data);
        File = Utf8ToString(Temp.File("layout.ini"));
    }
    TkxDBGrid* MakeGrid(const String& Lines) {
        auto* grid = new TkxDBGrid(Form.get());
        grid->SetName(u"Grid1");
        grid->SetBounds(10, 10, 560, 220);
        grid->SetParent(Form.get());
        // With this off, the columns come from Lines and not from the data set's fields.
        grid->SetUseTFields(false);
        grid->GetSelected()->SetText(Lines);
        grid->SetDataSource(Source);
        grid->GetIniAttributes()->SetFileName(File);
        grid->GetIniAttributes()->SetSectionName(u"Layout");
        Pump();
        return grid;
    }
    static std::string Bytes(const String& Name) {
        // Binary mode keeps the byte order mark and line ends exactly as they are on disk.
        std::ifstream in(StringToUtf8(Name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    String Stored(const String& Key) {
        // A new reader is opened on each call, so the answer is what the file holds now and not
        // what the grid remembers.
        TMemIniFile ini(File);
        // The default text tells a missing key from one stored with an empty value.
        return ini.ReadString(u"Layout", Key, u"<none>");
    }
    std::vector<String> Warnings() {
        std::vector<String> texts;
        for (const auto& r : ScriptedDialogs().Asked()) texts.push_back(r.Text);
        return texts;
    }

    // Declared before Form so that it is destroyed after it: members go in reverse order, and a
    // grid owned by the form can still reach the folder as it goes.
    test::TTempFolder Temp{"kxlayout"};
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TDataSet* Data = nullptr;
    String File;
};

// ---- the stored text

TEST_F(KxDBGridLayoutTest, EachLineIsStoredAsOneKeyInThePartsOrder) {
    struct Case {
        const char16_t* Line;
        const char16_t* Key;
        const char16_t* Value;
    };
    const Case cases[] = {
        {u"CustNo\t10\tCustomer No\tF", u"CustNo", u"10;;Customer No;;F"},
        {u"Company\t20\tName\tT\tFirm", u"Company", u"20;;Name;;T;;Firm"},   // five parts: the group
        {u"City\t12\tTown", u"City", u"12;;Town;;F"},                          // no read-only part
        {u"CustNo\t10\tNo\tF\t", u"CustNo", u"10;;No;;F"},                     // empty group
        {u"Company\t20\tName\tF\tG\tmore", u"Company", u"20;;Name;;F"},        // six parts: no group
        {u"Company\t20\tA;;B\tF", u"Company", u"20;;\"A;;B\";;F"},             // title holding the delimiter
        {u"Company\t20\t\"Quoted\"\tF", u"Company", u"20;;\"Quoted\";;F"},     // kept as it stands
        // Short lines (the grid itself shows none: they come from code
        // after the layout) are completed from the column, never raising.
        {u"City", u"City", u"12;;City;;F"},
        {u"City\t7", u"City", u"7;;City;;F"},
        {u"City\t\t", u"City", u"12;;;;F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Line));
        // Removes the last case's file, so an old City or Company key cannot answer for this one.
        DeleteFile(File);
        const String line = c.Line;
        // Short means fewer than two tabs, as in "City" or "City\t7". "City\t\t" has two tabs but
        // no width, so it is picked out by its start.
        const Boolean shortLine = line.substr(0, 6) == u"City\t\t" || std::count(line.begin(), line.end(), u'\t') < 2;
        TkxDBGrid* grid = MakeGrid(shortLine ? String(u"City\t12\tCity\tF") : line);
        // Swapped in after the grid was built from a full line, with no pump before the save, so
        // the save itself meets the short line.
        if (shortLine) grid->GetSelected()->SetText(line);
        EXPECT_NO_THROW(grid->SaveToIniFile());
        EXPECT_EQ(Stored(c.Key), c.Value);
        // Frees the name Grid1: two components of one owner cannot share a name.
        delete grid;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(KxDBGridLayoutTest, TheFileHoldsTheSectionWithExactlyTheLayoutsKeys) {
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tCustomer No\tF\nCity\t12\tTown\tT");
    {
        TIniFile ini(File);
        // Gone belongs to no column and must vanish with the save, while the key in section Other
        // must survive it. The block closes the file before the grid writes.
        ini.WriteString(u"Layout", u"Gone", u"5;;Old;;F");
        ini.WriteString(u"Other", u"Keep", u"1");
    }
    grid->SaveToIniFile();
    const std::string text = Bytes(File);
    EXPECT_NE(text.find("CustNo=10;;Customer No;;F"), std::string::npos);
    EXPECT_NE(text.find("City=12;;Town;;T"), std::string::npos);
    EXPECT_EQ(text.find("Gone"), std::string::npos);
    EXPECT_NE(text.find("Keep=1"), std::string::npos);
}

TEST_F(KxDBGridLayoutTest, FieldsFromTheDataSetStoreTheirReadOnlyFlag) {
    TkxDBGrid* grid = MakeGrid(String());
    grid->SetUseTFields(true);
    Data->FieldByName(u"Company")->SetDisplayLabel(u"Firm");
    Data->FieldByName(u"City")->SetReadOnly(true);
    // Lets the new label and read-only flag reach the grid before it is saved.
    Pump();
    grid->SaveToIniFile();
    // The integer field's width is not set by this test, so it is read from the field; the 20 and
    // 12 below are the sizes of the string fields.
    EXPECT_EQ(Stored(u"CustNo"), u"" + IntToStr(Data->FieldByName(u"CustNo")->GetDisplayWidth()) + u";;CustNo;;F");
    EXPECT_EQ(Stored(u"Company"), u"20;;Firm;;F");
    EXPECT_EQ(Stored(u"City"), u"12;;City;;T");
}

// ---- round trips

TEST_F(KxDBGridLayoutTest, ALayoutComesBackFromEveryKindOfStore) {
    // The columns are not in the data set's order, one has a group, and one title holds both the
    // delimiter and quote marks, so order, group and quoting all have to survive the trip.
    const String layout = u"City\t14\tTown\tT\nCustNo\t10\tCustomer No\tF\tKeys\nCompany\t20\tA;;B \"x\"\tF";
    enum Kind { Ini, Unicode, Registry };
    for (Kind kind : {Ini, Unicode, Registry}) {
        SCOPED_TRACE(int(kind));
        // Also makes the later check fair: in the registry round the file may exist only if the
        // grid wrote it.
        DeleteFile(File);
        TkxDBGrid* grid = MakeGrid(layout);
        if (kind == Unicode) grid->GetIniAttributes()->SetUnicodeIniFile(true);
        if (kind == Registry) {
            grid->GetIniAttributes()->SetSaveToRegistry(true);
            // For the registry the file name serves as the key path, the same one that is opened
            // again below.
            grid->GetIniAttributes()->SetFileName(u"Software\\Velmora\\Tests");
        }
        grid->SaveToIniFile();
        // Puts a different layout in place, so that the right text afterwards can only have come
        // from the store.
        grid->GetSelected()->SetText(u"CustNo\t3\tX\tF");
        grid->LoadFromIniFile();
        EXPECT_EQ(grid->GetSelected()->GetText(), layout + u"\n");
        // The load keeps the layout it replaced in OrigSelected.
        EXPECT_EQ(grid->GetOrigSelected()->GetText(), u"CustNo\t3\tX\tF\n");
        if (kind == Unicode) {
            // FF FE is the byte order mark of little-endian UTF-16.
            EXPECT_EQ(Bytes(File).substr(0, 2), "\xFF\xFE");
        }
        if (kind == Registry) {
            EXPECT_FALSE(FileExists(File));
            TRegistryIniFile reg(u"Software\\Velmora\\Tests");
            EXPECT_EQ(reg.ReadString(u"Layout", u"CustNo", String()), u"10;;Customer No;;F;;Keys");
        }
        delete grid;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(KxDBGridLayoutTest, IgnoreTitlesKeepsTheCurrentTitles) {
    {
        TIniFile ini(File);
        ini.WriteString(u"Layout", u"Company", u"30;;Stored;;F");
        ini.WriteString(u"Layout", u"City", u"9;;Stored too;;T");
    }
    // The grid lists Company but not City, so the two stored lines take their titles from two
    // different places.
    TkxDBGrid* grid = MakeGrid(u"Company\t20\tCurrent\tF");
    grid->GetIniAttributes()->SetIgnoreTitles(true);
    Data->FieldByName(u"City")->SetDisplayLabel(u"Town");
    // Only the titles are ignored: the widths 30 and 9 and City's read-only flag T still come from
    // the file.
    grid->LoadFromIniFile();
    // The backup's title where it has the field, else the field's label.
    EXPECT_EQ(grid->GetSelected()->GetText(), u"Company\t30\tCurrent\tF\nCity\t9\tTown\tT\n");
}

TEST_F(KxDBGridLayoutTest, NewFieldsAreAppendedOnlyWithCheckNewFields) {
    {
        TIniFile ini(File);
        ini.WriteString(u"Layout", u"City", u"9;;Town;;F");
    }
    for (Boolean check : {false, true}) {
        SCOPED_TRACE(check);
        TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF\nCity\t12\tCity\tF\nCompany\t20\tFirm\tF");
        grid->GetIniAttributes()->SetCheckNewFields(check);
        grid->LoadFromIniFile();
        // Stored columns come first with their stored values; the missing ones follow in the order
        // they had in the grid. Without the option they are simply gone from the layout.
        EXPECT_EQ(grid->GetSelected()->GetText(), check ? u"City\t9\tTown\tF\nCustNo\t10\tNo\tF\nCompany\t20\tFirm\tF\n"
                                                        : u"City\t9\tTown\tF\n");
        delete grid;
    }
}

TEST_F(KxDBGridLayoutTest, AnEmptySectionLeavesTheLayout) {
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    // No file has been written at this point, so this also covers loading from a file that does
    // not exist.
    grid->LoadFromIniFile();
    EXPECT_EQ(grid->GetSelected()->GetText(), u"CustNo\t10\tNo\tF\n");
    EXPECT_TRUE(Warnings().empty());
}

// ---- what is read back is checked

TEST_F(KxDBGridLayoutTest, AValueWithoutTheDelimiterKeepsTheDesignLayout) {
    {
        TIniFile ini(File);
        // Bars stand where the delimiter ;; is expected, so the value cannot be split into its
        // parts.
        ini.WriteString(u"Layout", u"City", u"9|Town|F");
    }
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    grid->LoadFromIniFile();
    EXPECT_EQ(Warnings(), std::vector<String>{u"Key Delimiter Not Found"});
    EXPECT_EQ(grid->GetSelected()->GetText(), u"CustNo\t10\tNo\tF\n");
}

TEST_F(KxDBGridLayoutTest, UnreadableLinesAreDroppedAndTheRestIsKept) {
    {
        TIniFile ini(File);
        // Of the four values only City's can be used: the others have a word as width, nothing
        // behind the first delimiter, and a width that is not a whole number.
        ini.WriteString(u"Layout", u"CustNo", u"wide;;No;;F");
        ini.WriteString(u"Layout", u"City", u"9;;Town;;F");
        ini.WriteString(u"Layout", u"Company", u"20;;");
        ini.WriteString(u"Layout", u"Extra", u"4.5;;Half;;F");
    }
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    EXPECT_NO_THROW(grid->LoadFromIniFile());
    // One warning for the whole load, although three lines are dropped.
    EXPECT_EQ(Warnings(), std::vector<String>{u"Key Delimiter Not Found"});
    // The design layout is not mixed in: CustNo was in the grid before, but its stored line is
    // unreadable, so it is gone.
    EXPECT_EQ(grid->GetSelected()->GetText(), u"City\t9\tTown\tF\n");
}

// ---- warnings and failures

TEST_F(KxDBGridLayoutTest, SettingsThatCannotWorkAreWarnedOf) {
    struct Case {
        const char* Name;
        Boolean Registry;
        // Null leaves the file name that MakeGrid set, while an empty string really clears it.
        const char16_t* FileName;
        const char16_t* Delimiter;
        const char16_t* Warning;
    };
    const Case cases[] = {
        {"registry without a key", true, u"", u";;", u"FileName required when saving to registry"},
        {"missing folder", false, u"/nonexistent-velmora/x/layout.ini", u";;", u"Directory does not exist"},
        {"no delimiter", false, nullptr, u"", u"Key delimiter required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
        grid->GetIniAttributes()->SetSaveToRegistry(c.Registry);
        if (c.FileName) grid->GetIniAttributes()->SetFileName(c.FileName);
        grid->GetIniAttributes()->SetDelimiter(c.Delimiter);
        // The first pass saves and the second loads; both must give the same single warning.
        for (int load = 0; load < 2; ++load) {
            ScriptedDialogs().Clear();
            if (load) grid->LoadFromIniFile();
            else grid->SaveToIniFile();
            EXPECT_EQ(Warnings(), std::vector<String>{c.Warning});
        }
        EXPECT_EQ(grid->GetSelected()->GetText(), u"CustNo\t10\tNo\tF\n");
        ScriptedDialogs().Clear();
        // While the grid goes only the missing delimiter is worth a box.
        grid->GetIniAttributes()->SetEnabled(true);
        delete grid;
        EXPECT_EQ(Warnings().size(), String(c.Warning) == u"Key delimiter required" ? 1u : 0u);
    }
    // The case without a delimiter still points at this file, so its absence shows that the
    // refused saves wrote nothing.
    EXPECT_FALSE(FileExists(File));
}

TEST_F(KxDBGridLayoutTest, ASaveThatFailsIsReported) {
    // A folder where the file should be: the write cannot succeed.
    ASSERT_EQ(::mkdir(StringToUtf8(File).c_str(), 0700), 0);
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    EXPECT_THROW(grid->SaveToIniFile(), Exception);
    // The destructor cannot raise: the failure shows in a warning box.
    grid->GetIniAttributes()->SetEnabled(true);
    EXPECT_NO_THROW(delete grid);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
    // The wording may come from the system, so it only has to be there.
    EXPECT_FALSE(ScriptedDialogs().Asked()[0].Text.empty());
}

// ---- names and lifecycle

TEST_F(KxDBGridLayoutTest, DefaultSectionAndBareFileNamesResolve) {
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    // An empty section name falls back to the form's name followed by the grid's: CustomerForm and
    // Grid1 give CustomerFormGrid1.
    grid->GetIniAttributes()->SetSectionName(String());
    grid->GetIniAttributes()->SetFormName(Form->GetName());
    EXPECT_EQ(grid->GetIniAttributes()->GetSectionName(), u"CustomerFormGrid1");
    // A bare name lands in the user's configuration folder.
    const String bare = u"kxlayout-" + IntToStr(Integer(::getpid())) + u".ini";
    grid->GetIniAttributes()->SetFileName(bare);
    grid->SaveToIniFile();
    const String resolved = UserConfigFolder() + bare;
    EXPECT_TRUE(FileExists(resolved));
    TMemIniFile ini(resolved);
    EXPECT_EQ(ini.ReadString(u"CustomerFormGrid1", u"CustNo", String()), u"10;;No;;F");
    // This file lies outside the temporary folder, so the test has to remove it itself.
    DeleteFile(resolved);
}

TEST_F(KxDBGridLayoutTest, AnEmptyFileNameFollowsTheConnectedOptions) {
    TkxDBGrid* grid = MakeGrid(u"CustNo\t10\tNo\tF");
    grid->GetIniAttributes()->SetFileName(String());
    // Not connected: no file, and nothing is stored.
    EXPECT_EQ(grid->GetIniAttributes()->GetFileName(), u"");
    EXPECT_NO_THROW(grid->SaveToIniFile());
    TkxIntl intl(nullptr);
    intl.SetConnected(true);
    // Connected without a file of its own: the executable's name, in the
    // configuration folder; none for the registry.
    const String exe = ExtractFileName(Application->GetExeName());
    EXPECT_EQ(grid->GetIniAttributes()->GetFileName(),
              UserConfigFolder() + exe.substr(0, exe.find(u'.')) + u".ini");
    grid->GetIniAttributes()->SetSaveToRegistry(true);
    EXPECT_EQ(grid->GetIniAttributes()->GetFileName(), u"");
    intl.SetIniFileName(u"Shared");
    intl.SetConnected(true);
    // "Shared" has no extension and gets ".ini". It is used for the registry too, which had no
    // name a moment ago.
    EXPECT_EQ(grid->GetIniAttributes()->GetFileName(), u"Shared.ini");
    // The grid's own file name takes precedence over the connected options.
    grid->GetIniAttributes()->SetFileName(File);
    EXPECT_EQ(grid->GetIniAttributes()->GetFileName(), File);
}

TEST_F(KxDBGridLayoutTest, AnEnabledGridSavesWhenItGoesAndLoadsWithItsWindow) {
    TkxDBGrid* grid = MakeGrid(u"City\t12\tTown\tF");
    grid->GetIniAttributes()->SetEnabled(true);
    // Nothing calls SaveToIniFile here; the delete alone has to write the layout.
    delete grid;
    EXPECT_EQ(Stored(u"City"), u"12;;Town;;F");

    // Built by hand and not by MakeGrid, because the ini attributes must be set and enabled before
    // the window exists for the load to happen with it.
    auto* again = new TkxDBGrid(Form.get());
    again->SetName(u"Grid1");
    again->SetUseTFields(false);
    again->GetSelected()->SetText(u"CustNo\t10\tNo\tF");
    again->GetIniAttributes()->SetFileName(File);
    again->GetIniAttributes()->SetSectionName(u"Layout");
    again->GetIniAttributes()->SetEnabled(true);
    again->SetParent(Form.get());
    again->SetDataSource(Source);
    // Creates the window if there is none yet, which is the moment the stored layout is due to be
    // read.
    again->HandleNeeded();
    Pump();
    // The CustNo line given above has been replaced by the City line that the first grid left
    // behind.
    EXPECT_EQ(again->GetSelected()->GetText(), u"City\t12\tTown\tF\n");
    // A short line put in by code is completed as the grid goes.
    again->GetSelected()->SetText(u"City");
    EXPECT_NO_THROW(delete again);
    // The width 12 and the title come from the City field, since the line held nothing but the
    // name.
    EXPECT_EQ(Stored(u"City"), u"12;;City;;F");
    EXPECT_TRUE(Warnings().empty());
}

} // namespace
} // namespace velmora
