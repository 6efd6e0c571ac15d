/*
 * Registers the component set with the IDE and adds its entry to the help menu. LoadPackage is the
 * way in: it adds the menu item, then runs Register between BeginPackage and EndPackage, so that
 * the registrations fall within the package. UnloadPackage gives the package name back to the
 * platform, then removes the menu item and frees the two shared editors. The menu service pointer
 * and the menu item are kept at file level because loading and unloading both need them. A click
 * on the item looks up the install folder in the registry and opens the help document there.
 */
#include "design/velmora.h"

#include "buttons/kxbutton.h"
#include "buttons/kxcheckbox.h"
#include "buttons/kxradiobutton.h"
#include "buttons/kxradiogroup.h"
#include "buttons/kxtoolbar.h"
#include "datetime/kxdbdatetimepicker.h"
#include "dbgrid/kxdbdlg.h"
#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxexpandbutton.h"
#include "dbgrid/kxgridselectcolumns.h"
#include "dbgrid/kxidlg.h"
#include "datetime/kxmonthcalendar.h"
#include "design/kxcollectioneditor.h"
#include "design/kxdbnavedt.h"
#include "design/kximagenamepropeditor.h"
#include "design/kxinspectorprop.h"
#include "design/kxinspectorprpedt.h"
#include "design/kxprpds.h"
#include "design/kxprpedt.h"
#include "dialogs/kxlocate.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "edits/kxdbspin.h"
#include "edits/kxdotdot.h"
#include "edits/kximagecombo.h"
#include "edits/kxkeycb.h"
#include "edits/kxmemo.h"
#include "filter/kxfltdlg.h"
#include "foundation/kxdatsrc.h"
#include "foundation/kxintl.h"
#include "foundation/kxmenuitem.h"
#include "grid/kxdbigrd.h"
#include "lookup/kxdblook.h"
#include "navigator/kxdbnavigator.h"
#include "platform/classes/registry.h"
#include "platform/controls/menus.h"
#include "platform/design/designreg.h"
#include "platform/design/menuservices.h"
#include "platform/rtl/fileutils.h"
#include "platform/windows/geometry.h"
#include "platform/windows/shell.h"
#include "recordview/kxdatainspector.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"
#include "richedit/kxriched.h"
#include "richedit/kxricheditbar.h"

#include <memory>

namespace velmora::velmorapkg {

namespace {

// Borrowed from the IDE and not freed here. It is null before loading, after unloading, and when
// the IDE services are not available.
INTAServices* NTAServices = nullptr;
// This pointer owns the menu item; the IDE's menu is handed only the raw pointer. Resetting it
// destroys the item.
std::unique_ptr<TMenuItem> MyHelpMenuItem;

const String kProduct = u"Velmora";

// Registers a single class per call, so that the order of the calls in Register is the order of
// registration.
void One(const String& Page, TClass Class) { RegisterComponents(Page, {Class}); }

// Ties the component editor E to Class. The template only turns the editor type into what
// RegisterComponentEditor takes, which keeps the table in Register to one line per pair.
template <class E>
void Editor(TClass Class) {
    RegisterComponentEditor(Class, ComponentEditorOf<E>());
}

// Ties the property editor E to a property given by its type name, the class that has it and the
// property name. The type is passed as text, so a misspelt one is not caught when compiling.
template <class E>
void Property(const String& Type, TClass Class, const String& Name) {
    RegisterPropertyEditor(Type, Class, Name, PropertyEditorOf<E>());
}

} // namespace

// Carries out all registrations in five steps. It must run between BeginPackage and EndPackage, as
// LoadPackage does, and it catches nothing itself: an exception goes up to LoadPackage.
void Register() {
    // The product name is the common prefix, so the first page is called "Velmora Controls".
    const String controls = kProduct + u" Controls";
    const String access = kProduct + u" Access";
    const String dialogs = kProduct + u" Dialogs";

    // 1. The palette, one class at a time; the interleaving of the three
    //    pages is the order the IDE shows them in.
    One(controls, TkxDBGrid::StaticClass());
    One(controls, TkxDataInspector::StaticClass());
    One(controls, TkxDBEdit::StaticClass());
    One(controls, TkxDBComboBox::StaticClass());
    One(controls, TkxDBSpinEdit::StaticClass());
    One(controls, TkxDBComboDlg::StaticClass());
    One(controls, TkxDBLookupCombo::StaticClass());
    One(controls, TkxDBLookupComboDlg::StaticClass());
    One(controls, TkxDBRichEdit::StaticClass());
    One(controls, TkxDBDateTimePicker::StaticClass());
    One(controls, TkxCheckBox::StaticClass());
    One(controls, TkxExpandButton::StaticClass());
    One(controls, TkxButton::StaticClass());
    One(controls, TkxRadioGroup::StaticClass());
    One(controls, TkxRadioButton::StaticClass());
    One(controls, TkxImageCombo::StaticClass());
    One(access, TkxDataSource::StaticClass());
    One(controls, TkxDBNavigator::StaticClass());
    One(controls, TkxRichEditBar::StaticClass());
    One(controls, TkxRecordViewPanel::StaticClass());
    One(controls, TkxController::StaticClass());
    One(controls, TkxKeyCombo::StaticClass());
    One(controls, TkxIncrementalSearch::StaticClass());
    One(dialogs, TkxMemoDialog::StaticClass());
    One(dialogs, TkxSearchDialog::StaticClass());
    One(dialogs, TkxLocateDialog::StaticClass());
    One(dialogs, TkxLookupDialog::StaticClass());
    One(dialogs, TkxFilterDialog::StaticClass());
    One(dialogs, TkxRecordViewDialog::StaticClass());
    One(dialogs, TkxIntl::StaticClass());
    One(controls, TkxDBMonthCalendar::StaticClass());

    // 2. Component editors.
    Editor<TkxDBGridComponentEditor>(TkxDBGrid::StaticClass());
    Editor<TkxDBNavigatorEditor>(TkxDBNavigator::StaticClass());
    Editor<TkxNavButtonEditor>(TkxNavButton::StaticClass());
    // These four lookup and search classes share one component editor.
    for (TClass c : {TkxDBLookupCombo::StaticClass(), TkxDBLookupComboDlg::StaticClass(),
                     TkxLookupDialog::StaticClass(), TkxSearchDialog::StaticClass()})
        Editor<TkxDBLookupDisplayComponentEditor>(c);
    Editor<TkxRichEditComponentEditor>(TkxCustomRichEdit::StaticClass());
    Editor<TkxRichEditBarComponentEditor>(TkxRichEditBar::StaticClass());
    Editor<TkxObjectViewComponentEditor>(TkxDataInspector::StaticClass());
    Editor<TkxRecordViewPanelComponentEditor>(TkxRecordViewPanel::StaticClass());
    Editor<TkxRecordViewComponentEditor>(TkxRecordViewDialog::StaticClass());
    // The classes in this list get the general TkxComponentEditor. A new component that needs no
    // editor of its own belongs here.
    for (TClass c : {TkxCheckBox::StaticClass(), TkxExpandButton::StaticClass(), TkxRadioGroup::StaticClass(), TkxDBEdit::StaticClass(),
                     TkxDBComboDlg::StaticClass(), TkxDBSpinEdit::StaticClass(), TkxDBDateTimePicker::StaticClass(),
                     TkxKeyCombo::StaticClass(), TkxIncrementalSearch::StaticClass(), TkxMonthCalendar::StaticClass(),
                     TkxIntl::StaticClass(), TkxFilterDialog::StaticClass(), TkxLocateDialog::StaticClass(),
                     TkxMemoDialog::StaticClass(), TkxImageCombo::StaticClass()})
        Editor<TkxComponentEditor>(c);

    // 3. Property editors.
    Property<TkxDBNavigatorButtonsEditor>(u"TkxNavButtons", TkxDBNavigator::StaticClass(), String());
    // One editor serves all three properties, so whichever of them is opened in the grid leads to
    // the same place.
    for (const Char* name : {u"ControlType", u"PictureMasks", u"Selected"})
        Property<TSelectedFieldsProperty>(u"TStrings", TkxDBGrid::StaticClass(), name);
    Property<TkxGridIndicatorProperty>(u"TkxIButton", TkxDBGrid::StaticClass(), u"IndicatorButton");
    Property<TkxRegexProperty>(u"TkxRegexMask", TkxCustomMaskEdit::StaticClass(), String());
    Property<TkxPictureProperty>(u"TkxDBPicture", TkxCustomMaskEdit::StaticClass(), String());
    Property<TkxPicturePropertyGen>(u"String", TkxIncrementalSearch::StaticClass(), u"PictureMask");
    Property<TkxDBLookupDisplayProperty>(u"TStrings", TkxDBCustomLookupCombo::StaticClass(), u"Selected");
    // Three classes times three names make nine registrations, all with the same editor.
    for (TClass c : {TkxRecordViewDialog::StaticClass(), TkxRecordViewPanel::StaticClass(),
                     TkxCustomLookupDialog::StaticClass()})
        for (const Char* name : {u"Selected", u"ControlType", u"PictureMasks"})
            Property<TkxDBLookupDisplayProperty>(u"TStrings", c, name);
    Property<TkxComboItemsProperty>(u"TStrings", TkxDBComboBox::StaticClass(), u"Items");
    Property<TkxComboItemsProperty>(u"TStrings", TkxInspectorPickList::StaticClass(), u"Items");
    Property<TkxPictureProperty>(u"TkxDBPicture", TkxDBEdit::StaticClass(), u"Picture");
    for (TClass c : {TkxDBLookupCombo::StaticClass(), TkxDBLookupComboDlg::StaticClass()})
        Property<TkxIndexFieldProperty>(u"String", c, u"LookupField");
    // Selected is not in this list because it is registered above for TkxDBCustomLookupCombo.
    for (const Char* name : {u"ControlType", u"PictureMasks"})
        Property<TkxDBLookupDisplayProperty>(u"TStrings", TkxDBLookupComboDlg::StaticClass(), name);
    Property<TkxSearchFieldProperty>(u"String", TkxLocateDialog::StaticClass(), u"SearchField");
    Property<TkxSearchFieldProperty>(u"String", TkxFilterDialog::StaticClass(), u"DefaultField");
    Property<TkxMultiLineStringProperty>(u"String", TkxInspectorItem::StaticClass(), u"Caption");
    Property<TkxFilterFieldsProperty>(u"TStrings", TkxFilterDialog::StaticClass(), u"SelectedFields");
    Property<TkxObjPictureProperty>(u"TkxDBPicture", TkxInspectorItem::StaticClass(), u"Picture");
    Property<TkxObjRegexProperty>(u"TkxRegexMask", TkxInspectorItem::StaticClass(), u"RegexMask");
    Property<TkxDataSetProperty>(u"TDataSet", TkxDBCustomLookupCombo::StaticClass(), u"LookupTable");
    Property<TkxDataSetProperty>(u"TDataSet", TkxDataSource::StaticClass(), u"DataSet");
    Property<TkxRichEditItemsProperty>(u"TStrings", TkxCustomRichEdit::StaticClass(), u"Lines");
    Property<TkxCustomEditPropertyEditor>(u"TWinControl", TkxInspectorItem::StaticClass(), u"CustomControl");
    Property<TkxDataFieldEditor>(u"String", TkxInspectorItem::StaticClass(), u"DataField");
    // Both lines concern a property called Items of the same collection type. The class tells them
    // apart: an inspector item's own Items gets one editor, and the Items of the data inspector
    // gets another.
    Property<TkxInspectorItemsProperty>(u"TkxInspectorCollection", TkxInspectorItem::StaticClass(), u"Items");
    Property<TkxInspectorCollectionEditor>(u"TkxInspectorCollection", TkxDataInspector::StaticClass(), u"Items");
    for (TClass c : {TkxButton::StaticClass(), TkxNavButton::StaticClass(),
                     TkxNavigatorBackgroundOptions::StaticClass()})
        // The platform has no image-name string type: the names are plain strings.
        Property<TkxImageNameProperty>(u"String", c, u"ImageName");
    Property<TkxControllerListProperty>(u"TList", TkxController::StaticClass(), u"ControlList");

    // 4. Classes forms stream without a palette entry.
    RegisterStreamingClasses({TkxIButton::StaticClass()});
    RegisterStreamingClasses({TkxMenuItem::StaticClass()});
    RegisterStreamingClasses({TkxSelectColumnsTreeView::StaticClass()});
    RegisterStreamingClasses({TkxToolButton::StaticClass(), TkxToolBar::StaticClass()});

    // 5. The grid's title-menu properties in one category.
    RegisterPropertiesInCategory(
        u"TitleMenu",
        {u"TkxBeforeSortEvent", u"TkxSortEvent", u"TkxCanSortEvent", u"TkxCanFilterEvent", u"TkxCanGroupEvent",
         u"TkxQuerySortFieldEvent", u"TkxTitleMenuAttributes", u"TkxCanShowTitleDropDownEvent",
         u"TkxBeforeTitleMenuEvent", u"TkxPopupTitleDropDownEvent", u"TkxBeforeColumnAddEvent",
         u"TkxAddSelectColumnEvent", u"TkxOnInitSelectColumnsDialogEvent"});
}

// ---------------------------------------------------------------- help command

void AddHelpMenuItem() {
    // The menu service is reached through the general IDE services, so both steps can give null.
    TIDEServices* services = GetIDEServices();
    NTAServices = services ? services->GetNTAServices() : nullptr;
    if (!NTAServices) return;
    // It is created without an owner because MyHelpMenuItem owns it. A component owner would
    // destroy the item as well.
    MyHelpMenuItem = std::make_unique<TMenuItem>(nullptr);
    MyHelpMenuItem->SetName(u"VelmoraMenuItem");
    MyHelpMenuItem->SetCaption(u"Daskette Velmora");
    MyHelpMenuItem->SetImageIndex(16);
    // The event passes the click to the static handler. The lambda captures nothing, so it depends
    // on no object that could go away before the item does.
    MyHelpMenuItem->OnClick = [](TObject* Sender) { MyHelpFile::VelmoraHelpClick(Sender); };
    // A failure to attach the entry must not stop the package from loading, so the exception ends
    // here. The item is kept all the same and is destroyed by RemoveHelpMenuItem.
    try {
        NTAServices->AddActionMenu(u"HelpThirdPartyMenuItem", nullptr, MyHelpMenuItem.get(), false, true);
    } catch (const Exception&) {
        // The IDE's menu lacks the entry: the item stays unattached.
    }
}

// Destroys the item first and then forgets the service. It can also be called when AddHelpMenuItem
// created nothing, since resetting an empty pointer does nothing.
void RemoveHelpMenuItem() {
    MyHelpMenuItem.reset();
    NTAServices = nullptr;
}

// The install folder is read at each click, so a changed RootDir takes effect without reloading
// the package. A missing key, a missing value and an empty value all end the click without a
// message.
void MyHelpFile::VelmoraHelpClick(TObject*) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    String root;
    if (reg.OpenKeyReadOnly(u"\\Software\\Daskette\\VelmoraSydney") && reg.ValueExists(u"RootDir"))
        root = reg.ReadString(u"RootDir");
    if (root.empty()) return;
    // The delimiter is added only if the folder does not end with one. Both "C:\Tools" and
    // "C:\Tools\" give "C:\Tools\help\velmora.chm".
    OpenHelpDocument(IncludeTrailingPathDelimiter(root) + u"help" + PathDelim + u"velmora.chm");
}

// A file that does not exist is ignored silently. Otherwise the program associated with its type
// opens it, with the document's own folder as the working folder.
void OpenHelpDocument(const String& FileName) {
    if (!FileExists(FileName)) return;
    ShellExecute(nullptr, u"open", FileName, String(), ExtractFileDir(FileName), SW_SHOWDEFAULT);
}

// Both getters hand out pointers they do not give away: callers must not free them, must expect
// null, and must not keep them beyond UnloadPackage.
INTAServices* GetNTAServices() { return NTAServices; }
TMenuItem* GetMyHelpMenuItem() { return MyHelpMenuItem.get(); }

// The menu entry does not depend on the package registration and is added before it begins.
void LoadPackage() {
    AddHelpMenuItem();
    BeginPackage(PackageName, PackageDescription);
    try {
        Register();
    } catch (...) {
        // EndPackage has to follow BeginPackage on the failing path too, or later registrations
        // would still fall within this package. The exception is then passed on to the caller.
        EndPackage();
        throw;
    }
    EndPackage();
}

void UnloadPackage() {
    // The qualifier is needed: inside this namespace the plain name means this very function,
    // which takes no argument and hides the outer one.
    velmora::UnloadPackage(PackageName);
    RemoveHelpMenuItem();
    // The editors are freed last, after the package has been unloaded by name, so that they
    // outlast the registrations that can lead to them.
    kxFreeCollectionEditor();
    kxFreeInspectorEditor();
}

} // namespace velmora::velmorapkg
