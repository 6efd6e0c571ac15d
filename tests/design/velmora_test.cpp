// The design packages' registration, as the IDE sees it once both are
// loaded: every published component of the pack is on its palette page with
// its editors and categories. A component the pack registers for streaming
// that has no palette entry (and is not one of the parts forms stream
// without one) fails here by name.
#include "design/velmora.h"

#include "design/velmorabde.h"
#include "design/kxcollectioneditor.h"
#include "design/kxinspectorprop.h"
#include "navigator/kxdbnavigator.h"
#include "recordview/kxdatainspector.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/registry.h"
#include "platform/controls/menus.h"
#include "platform/design/designreg.h"
#include "platform/design/menuservices.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/shell.h"
#include "tests/design/designtest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace velmora {
namespace {

// Stands in for the IDE's services and hands out Menus without giving up ownership. While Menus is
// empty GetNTAServices returns null, so a test fills it before passing the object to
// SetIDEServices.
class TTestIDE : public TIDEServices {
public:
    INTAServices* GetNTAServices() override { return Menus.get(); }
    std::unique_ptr<TIDEMenuServices> Menus;
};

class RegistrationTest : public test::DesignTest {
protected:
    // The pack runs through its own LoadPackage, while the engine datasets are registered by hand
    // between BeginPackage and EndPackage, so those entries belong to velmorabde::PackageName. The
    // pack goes first because the expected Velmora Access page starts with its TkxDataSource,
    // followed by the engine's four classes.
    void LoadBoth() {
        velmorapkg::LoadPackage();
        BeginPackage(velmorabde::PackageName, u"Velmora engine datasets");
        velmorabde::Register();
        EndPackage();
    }
    // Also runs when an ASSERT ends a test early, so a loaded pack does not carry over. Tests that
    // unload the pack themselves reach this call a second time, so UnloadPackage has to accept a
    // pack that is already gone. The services are cleared only after the unload.
    void TearDown() override {
        velmorapkg::UnloadPackage();
        SetIDEServices(nullptr);
        test::DesignTest::TearDown();
    }
    // Keeps the order of Classes, so comparing the result with a list checks the order on the page
    // as well as its members.
    static std::vector<String> Names(const std::vector<TClass>& Classes) {
        std::vector<String> v;
        for (TClass c : Classes) v.push_back(c->ClassName());
        return v;
    }
};

// The palette as the packages on main lay it out.
const std::map<String, std::vector<String>> kPalette = {
    {u"Velmora Controls",
     {u"TkxDBGrid", u"TkxDataInspector", u"TkxDBEdit", u"TkxDBComboBox", u"TkxDBSpinEdit", u"TkxDBComboDlg", u"TkxDBLookupCombo",
      u"TkxDBLookupComboDlg", u"TkxDBRichEdit", u"TkxDBDateTimePicker", u"TkxCheckBox", u"TkxExpandButton", u"TkxButton", u"TkxRadioGroup", u"TkxRadioButton",
      u"TkxImageCombo", u"TkxDBNavigator", u"TkxRichEditBar", u"TkxRecordViewPanel", u"TkxController", u"TkxKeyCombo",
      u"TkxIncrementalSearch", u"TkxDBMonthCalendar"}},
    {u"Velmora Access", {u"TkxDataSource", u"TkxTable", u"TkxQuery", u"TkxStoredProc", u"TkxQBE"}},
    {u"Velmora Dialogs",
     {u"TkxMemoDialog", u"TkxSearchDialog", u"TkxLocateDialog", u"TkxLookupDialog", u"TkxFilterDialog", u"TkxRecordViewDialog", u"TkxIntl"}},
};

// Parts that forms stream but the palette does not offer: each is here on
// purpose (a bar's buttons, a grid's indicator, a menu item, a navigator's
// buttons, the edits' own spin and glyph buttons, the controls a record
// view makes for its fields, the rich edit's ruler, the collection
// streamer, the grid's column-selection tree).
const std::set<String> kStreamedParts = {
    u"TkxIButton",   u"TkxMenuItem",    u"TkxToolButton", u"TkxToolBar",    u"TkxSpinButton",
    u"TkxSpeedButton", u"TkxTrackIcon", u"TkxNavButton",  u"TkxDBCheckBox", u"TkxDBMemo",
    u"TkxDBEditMemo", u"TkxLabel",      u"TkxRulerPanel", u"TkxCollectionStreamComponent",
    u"TkxSelectColumnsTreeView"};

// Checks the registration in both directions: each listed page holds exactly its classes, and each
// class found for streaming is listed somewhere. The editor tables follow, and unloading comes
// last because the earlier checks need the registrations in place. Adding a component to the pack
// means adding it to kPalette or, if it has no palette entry, to kStreamedParts.
TEST_F(RegistrationTest, EveryPublishedComponentIsOnItsPaletteWithItsEditors) {
    LoadBoth();
    // The vectors are compared whole, so a missing class, an extra one or a changed order fails,
    // and the trace names the page.
    for (const auto& [page, classes] : kPalette) {
        SCOPED_TRACE(StringToUtf8(page));
        EXPECT_EQ(Names(GetPaletteClasses(page)), classes);
    }
    EXPECT_EQ(GetPackageDescription(velmorapkg::PackageName), u"Daskette Velmora Sydney VCL");

    // every component class the pack registers for streaming is placed
    std::set<String> placed(kStreamedParts);
    // The set already holds the parts without a palette entry; adding the names of each page makes
    // it the full list of accepted classes.
    for (const auto& [page, classes] : kPalette) placed.insert(classes.begin(), classes.end());
    for (const String& n : Names(GetStreamingClasses()))
        EXPECT_TRUE(placed.count(n)) << StringToUtf8(n) << " is registered for streaming but on no palette page";
    // The accepted names are turned into classes for the ancestor test below. A name that GetClass
    // does not find is left out, so it cannot excuse an ancestor.
    std::vector<TClass> placedClasses;
    for (const String& n : placed)
        if (TClass c = GetClass(n)) placedClasses.push_back(c);
    // A second pass, over the classes the finder knows and not only those GetStreamingClasses
    // returns. Here a base class may turn up that is on no page itself, so unlike the first pass
    // this one lets ancestors through.
    TClassFinder({}, true).GetClasses([&placed, &placedClasses](TPersistentClass c) {
        const String name = c->ClassName();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: TkxLabel gives 0 and goes on, while a name with Tkx further in gives npos and is
        // skipped, as is a class that is not a component.
        if (name.rfind(u"Tkx", 0) != 0 || !c->InheritsFrom(TComponent::StaticClass())) return;
        // an ancestor of a placed class streams through its descendants
        if (std::any_of(placedClasses.begin(), placedClasses.end(),
                        [c](TClass p) { return p != c && p->InheritsFrom(c); }))
            return;
        EXPECT_TRUE(placed.count(name)) << StringToUtf8(name) << " is registered for streaming but on no palette page";
    });

    // component editors, a descendant served by its ancestor's
    const std::vector<std::pair<String, String>> editors = {
        {u"TkxDBGrid", u"TkxDBGridComponentEditor"},
        {u"TkxDBNavigator", u"TkxDBNavigatorEditor"},
        {u"TkxNavButton", u"TkxNavButtonEditor"},
        {u"TkxDBLookupCombo", u"TkxDBLookupDisplayComponentEditor"},
        {u"TkxDBLookupComboDlg", u"TkxDBLookupDisplayComponentEditor"},
        {u"TkxLookupDialog", u"TkxDBLookupDisplayComponentEditor"},
        {u"TkxSearchDialog", u"TkxDBLookupDisplayComponentEditor"},
        {u"TkxRecordViewPanel", u"TkxRecordViewPanelComponentEditor"},
        {u"TkxRecordViewDialog", u"TkxRecordViewComponentEditor"},
        {u"TkxDataInspector", u"TkxObjectViewComponentEditor"},
        {u"TkxDBRichEdit", u"TkxRichEditComponentEditor"},
        {u"TkxRichEditBar", u"TkxRichEditBarComponentEditor"},
        {u"TkxDBEdit", u"TkxComponentEditor"},
        {u"TkxIntl", u"TkxComponentEditor"},
        {u"TkxMemoDialog", u"TkxComponentEditor"},
    };
    // Only the name of the editor found is compared; none is created, so no form or designer is
    // needed here.
    for (const auto& [cls, editor] : editors) {
        SCOPED_TRACE(StringToUtf8(cls));
        EXPECT_EQ(FindComponentEditor(GetClass(cls)).Name, editor);
    }

    // property editors by type, class and name
    struct Row {
        String Class, Property, Editor;
    };
    // The class matters as well as the property name: Selected gives TSelectedFieldsProperty on
    // TkxDBGrid but TkxDBLookupDisplayProperty on TkxDBLookupCombo, and PictureMasks differs in
    // the same way between the grid and TkxSearchDialog.
    const std::vector<Row> properties = {
        {u"TkxDBGrid", u"Selected", u"TSelectedFieldsProperty"},
        {u"TkxDBGrid", u"PictureMasks", u"TSelectedFieldsProperty"},
        {u"TkxDBGrid", u"IndicatorButton", u"TkxGridIndicatorProperty"},
        {u"TkxDBEdit", u"Picture", u"TkxPictureProperty"},
        {u"TkxDBEdit", u"RegexMask", u"TkxRegexProperty"},
        {u"TkxDBComboBox", u"Items", u"TkxComboItemsProperty"},
        {u"TkxDBLookupCombo", u"LookupField", u"TkxIndexFieldProperty"},
        {u"TkxDBLookupCombo", u"Selected", u"TkxDBLookupDisplayProperty"},
        {u"TkxRecordViewPanel", u"Selected", u"TkxDBLookupDisplayProperty"},
        {u"TkxRecordViewDialog", u"ControlType", u"TkxDBLookupDisplayProperty"},
        {u"TkxLocateDialog", u"SearchField", u"TkxSearchFieldProperty"},
        {u"TkxFilterDialog", u"DefaultField", u"TkxSearchFieldProperty"},
        {u"TkxFilterDialog", u"SelectedFields", u"TkxFilterFieldsProperty"},
        {u"TkxIncrementalSearch", u"PictureMask", u"TkxPicturePropertyGen"},
        {u"TkxDataSource", u"DataSet", u"TkxDataSetProperty"},
        {u"TkxButton", u"ImageName", u"TkxImageNameProperty"},
        {u"TkxDBLookupCombo", u"LookupTable", u"TkxDataSetProperty"},
        {u"TkxDBRichEdit", u"Lines", u"TkxRichEditItemsProperty"},
        {u"TkxDBNavigator", u"Buttons", u"TkxDBNavigatorButtonsEditor"},
        {u"TkxDataInspector", u"Items", u"TkxInspectorCollectionEditor"},
        {u"TkxDBLookupComboDlg", u"LookupField", u"TkxIndexFieldProperty"},
        {u"TkxDBLookupComboDlg", u"ControlType", u"TkxDBLookupDisplayProperty"},
        {u"TkxLookupDialog", u"Selected", u"TkxDBLookupDisplayProperty"},
        {u"TkxSearchDialog", u"PictureMasks", u"TkxDBLookupDisplayProperty"},
    };
    for (const Row& r : properties) {
        // A failure is reported with the row it came from, for example TkxDBGrid.Selected.
        SCOPED_TRACE(StringToUtf8(r.Class + u"." + r.Property));
        TClass c = GetClass(r.Class);
        ASSERT_NE(c, nullptr);
        PPropInfo info = GetPropInfo(c, r.Property);
        // The next line dereferences info, so a property that is not published has to stop the
        // test here. The rows after it then go unchecked.
        ASSERT_NE(info, nullptr);
        // The type comes from the property's own published information and not from the table, so
        // changing a property's type can change the editor found and fail its row.
        EXPECT_EQ(FindPropertyEditor(info->PropType, c, r.Property).Name, r.Editor);
    }
    for (const Char* type : {u"TkxSortEvent", u"TkxTitleMenuAttributes", u"TkxOnInitSelectColumnsDialogEvent"})
        EXPECT_EQ(GetPropertyCategory(type), u"TitleMenu");

    // Only the pack is unloaded. The engine package was registered under its own name and must
    // keep its entries, so Velmora Access drops from five classes to four by losing TkxDataSource.
    velmorapkg::UnloadPackage();
    EXPECT_TRUE(GetPaletteClasses(u"Velmora Controls").empty());
    EXPECT_EQ(Names(GetPaletteClasses(u"Velmora Access")),
              (std::vector<String>{u"TkxTable", u"TkxQuery", u"TkxStoredProc", u"TkxQBE"}));
}

// Loads the pack twice, first with no services set and then with a menu to attach to. The first
// load has to be undone before the second, and SetIDEServices has to come before the load that is
// expected to add the item.
TEST_F(RegistrationTest, HelpCommandComesAndGoesWithThePackage) {
    // without menu services: everything registers, no help command
    velmorapkg::LoadPackage();
    EXPECT_EQ(velmorapkg::GetMyHelpMenuItem(), nullptr);
    EXPECT_FALSE(GetPaletteClasses(u"Velmora Controls").empty());
    velmorapkg::UnloadPackage();

    TTestIDE ide;
    ide.Menus = std::make_unique<TIDEMenuServices>();
    TMainMenu* menu = ide.Menus->GetMainMenu();
    // Builds the part of the IDE's menu that the pack needs: a Help menu with a third-party
    // submenu, both found by name. The menu is passed as owner, so the test does not delete these
    // items.
    auto* help = new TMenuItem(menu);
    help->SetName(u"HelpMenu");
    menu->GetItems()->Add(help);
    auto* third = new TMenuItem(menu);
    third->SetName(u"HelpThirdPartyMenuItem");
    help->Add(third);
    SetIDEServices(&ide);

    velmorapkg::LoadPackage();
    TMenuItem* item = FindMenuItemByName(menu, u"VelmoraMenuItem");
    ASSERT_NE(item, nullptr);
    // The item must hang under the third-party submenu and not directly under Help.
    EXPECT_EQ(item->GetParent(), third);
    EXPECT_EQ(item->GetCaption(), u"Daskette Velmora");
    EXPECT_EQ(item->GetImageIndex(), 16);

    // the help file opens only when it is there
    const String root = IncludeTrailingPathDelimiter(GetTempDirectory()) + u"velmora_help_root";
    // Only the folder is made at this point. The first click must find no help file in it.
    ForceDirectories(root + u"/help");
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\VelmoraSydney", true));
    // Written after LoadPackage has returned, so the click can open the file only if the handler
    // looks up RootDir when it runs and not while the pack loads.
    reg.WriteString(u"RootDir", root);
    // Launches are counted from here because the recorder may already hold earlier ones: the first
    // click must leave the count as it is and the second must add exactly one.
    const size_t before = ShellExecutesRecorded().size();
    item->Click();
    EXPECT_EQ(ShellExecutesRecorded().size(), before);
    // The stream that creates this file is a temporary, destroyed at the end of its statement, so
    // the file is written and closed before the next click.
    const String file = root + u"/help/velmora.chm";
    { std::ofstream(StringToUtf8(file)) << "help"; }
    item->Click();
    // Stops the test if nothing was recorded, since back() on an empty list is undefined.
    ASSERT_EQ(ShellExecutesRecorded().size(), before + 1);
    EXPECT_EQ(ShellExecutesRecorded().back().Operation, u"open");
    EXPECT_EQ(ShellExecutesRecorded().back().File, file);
    EXPECT_EQ(ShellExecutesRecorded().back().Directory, root + u"/help");
    // A file left behind would make the first click of the next run open it and fail the unchanged
    // count.
    std::remove(StringToUtf8(file).c_str());

    // Unloaded here and not left to TearDown, because the checks below read menu and third, which
    // live only as long as the local ide.
    velmorapkg::UnloadPackage();
    EXPECT_EQ(FindMenuItemByName(menu, u"VelmoraMenuItem"), nullptr);
    // The submenu belongs to the test and survives; a count of zero shows that the pack took its
    // item out of it.
    EXPECT_EQ(third->GetCount(), 0);
    EXPECT_EQ(velmorapkg::GetNTAServices(), nullptr);
}

// Calls Edit directly, which is what a double click in the designer leads to. The windows opened
// are held in the globals kxCollectionEditorForm and InspectorPropEdit, which must be null again
// after unloading.
TEST_F(RegistrationTest, DoubleClicksOpenTheItemWindowsAndUnloadingFreesThem) {
    LoadBoth();
    auto root = std::make_unique<TForm>(nullptr);
    root->SetName(u"Form1");
    // Declared after root, so it is destroyed first and does not outlive the form it was given.
    TFormDesigner designer(root.get());
    auto* nav = new TkxDBNavigator(root.get());
    nav->SetName(u"Nav1");
    nav->SetParent(root.get());
    // Gives the navigator an entry to edit. The window's caption is made from the component's name
    // and the property, here Nav1.Buttons.
    nav->GetButtons()->Add(nbsFirst, nullptr);
    auto* inspector = new TkxDataInspector(root.get());
    inspector->SetName(u"Inspector1");
    inspector->SetParent(root.get());
    inspector->GetItems()->Add()->SetCaption(u"A");

    GetComponentEditor(nav, &designer)->Edit();
    ASSERT_NE(kxCollectionEditorForm, nullptr);
    EXPECT_EQ(kxCollectionEditorForm->GetCaption(), u"Editing Nav1.Buttons");
    GetComponentEditor(inspector, &designer)->Edit();
    ASSERT_NE(InspectorPropEdit, nullptr);
    EXPECT_EQ(InspectorPropEdit->TreeView->GetItems()->GetCount(), 1);
    // The Items property editor is a second way into the same window, which must still be tied to
    // this inspector afterwards.
    GetPropertyEditor(&designer, inspector, u"Items")->Edit();
    EXPECT_EQ(InspectorPropEdit->Inspector, inspector);

    // The form, its components and the designer are all still alive here, so the windows have to
    // go because of the unload and not because their subject was destroyed.
    velmorapkg::UnloadPackage();
    EXPECT_EQ(kxCollectionEditorForm, nullptr);
    EXPECT_EQ(InspectorPropEdit, nullptr);
}

} // namespace
} // namespace velmora
