/*
 * Tests TkxIntl, a component that carries texts and options, and kxInternational, the global
 * instance that other instances copy their settings into when they connect. Small helpers reach
 * the settings by dotted property path through run-time type information, so tables of paths can
 * check defaults and copying. The later tests cover what is derived from the system colours, the
 * active style and the screen resolution: the static colour ramps, the Screen fonts and the dialog
 * buttons. Much of this state is process-wide, so the order in which a test sets colours, style
 * and resolution before calling an Init function matters.
 */
#include "foundation/kxintl.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/control.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/color.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/fixture.h"
#include "tests/support/formtext.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxIntlTest : public VelmoraTest {};

// The object a dotted path of published object properties leads to, and
// the last name of the path.
TObject* Walk(TObject* Root, const String& Path, String& Last) {
    // Each pass takes one name off the front and steps into that object. For
    // "RichEdit.TabDialog.HelpContext" it steps into RichEdit, then TabDialog, and leaves
    // HelpContext in Last. A path without a dot skips the loop and returns Root itself.
    TObject* o = Root;
    String rest = Path;
    for (size_t dot; (dot = rest.find(u'.')) != String::npos; rest = rest.substr(dot + 1))
        o = GetObjectProp(o, rest.substr(0, dot));
    Last = rest;
    return o;
}

// Goes through the published property rather than the C++ getter, so it also proves that the path
// exists under exactly that spelling.
String Text(TObject* Root, const String& Path) {
    String name;
    TObject* o = Walk(Root, Path, name);
    return GetStrProp(o, name);
}

// Booleans, enumerations, sets and colours all come back as one integer type, which lets a single
// table in DefaultOptions hold them together.
Int64 Ordinal(TObject* Root, const String& Path) {
    String name;
    TObject* o = Walk(Root, Path, name);
    return GetOrdProp(o, name);
}

// Every published string property under Root (not the component's own
// Name), as dotted paths.
void StringPaths(TObject* Root, const String& Prefix, std::vector<String>& Out) {
    for (PPropInfo p : GetPropList(Root)) {
        // Tests the class that declared the property, not its name, so a string that TkxIntl or
        // one of its parts declares is kept whatever it is called.
        if (p->Owner == TComponent::StaticClass()) continue;
        if (p->PropType->Kind == tkClass) {
            // Descends into parts that are plain persistent objects. A property holding a
            // component is a reference to something with a life of its own, so it is not followed,
            // and a null part ends the branch.
            if (auto* sub = dynamic_cast<TPersistent*>(GetObjectProp(Root, p)); sub && !dynamic_cast<TComponent*>(sub))
                StringPaths(sub, Prefix + p->Name + u".", Out);
        } else if (tkStrings.Contains(p->PropType->Kind)) {
            // The prefix already ends in a dot: "Navigator." becomes "Navigator.Hints." one level
            // down, giving "Navigator.Hints.FirstHint", which Walk can take apart again.
            Out.push_back(Prefix + p->Name);
        }
    }
}

void SetText(TObject* Root, const String& Path, const String& Value) {
    String name;
    TObject* o = Walk(Root, Path, name);
    SetStrProp(o, name, Value);
}

TEST_F(KxIntlTest, StartUpMakesTheGlobalObject) {
    EXPECT_TRUE(IsUnitInitialized("kxintl"));
    ASSERT_NE(kxInternational, nullptr);
    // Application owns the global, so it is freed with the application unless something deletes it
    // earlier.
    EXPECT_EQ(kxInternational->GetOwner(), Application);
    ASSERT_NE(TkxIntl::GridCheckControls, nullptr);
    EXPECT_EQ(TkxIntl::GridCheckControls->GetCount(), 0);
    EXPECT_FALSE(kxInternational->GetConnected());
    EXPECT_TRUE(kxInternational->GetFastSQLCancelRange());
    // Patch is a variant array with one dimension and the bounds 0 to 1, so it has two elements,
    // both still unassigned after start-up.
    EXPECT_EQ(VarArrayLowBound(kxInternational->Patch, 1), 0);
    EXPECT_EQ(VarArrayHighBound(kxInternational->Patch, 1), 1);
    EXPECT_TRUE(VarIsEmpty(kxInternational->Patch[0]));
    EXPECT_TRUE(VarIsEmpty(kxInternational->Patch[1]));
}

TEST_F(KxIntlTest, PublishesItsPartsInOrder) {
    std::vector<String> names;
    // The owner check leaves out inherited properties, so the list holds just what TkxIntl itself
    // declares.
    for (PPropInfo p : GetPropList(TkxIntl::StaticClass()))
        if (p->Owner == TkxIntl::StaticClass()) names.push_back(p->Name);
    // The comparison is exact in spelling and order. Property lookups go by these names as text,
    // so renaming one also breaks the paths used in the tables below.
    const std::vector<String> expected = {
        u"ADO", u"Navigator", u"SearchDialog", u"LocateDialog", u"MonthCalendar", u"GridTitleMenu",
        u"GridTitlesAlwaysUseStyle", u"FilterDialog", u"ValidationFeedback", u"RichEdit", u"UserMessages",
        u"Compatibilty", u"OKCancelBitmapped", u"BtnOKCaption", u"BtnCancelCaption", u"CheckBoxInGridStyle",
        u"GridPaintStyle", u"VersionVelmora", u"FilterMemoSize", u"IniFileName", u"UseLocateMethodForSearch",
        u"DialogFontStyle", u"DefaultEpochYear", u"OnValidationErrorUsingMask", u"OnInitVelmoraDialog",
        u"HiResSettings", u"Connected"};
    EXPECT_EQ(names, expected);
    // Public, for the extended listing only.
    EXPECT_EQ(GetPropInfo(TkxIntl::StaticClass(), u"FastSQLCancelRange"), nullptr);
    // The pair of checks pins down that the property is reachable at run time but absent from the
    // normal published list.
    EXPECT_NE(GetExtendedPropInfo(TkxIntl::StaticClass(), u"FastSQLCancelRange"), nullptr);
}

TEST_F(KxIntlTest, DefaultTexts) {
    struct Case {
        const char16_t* path;
        const char16_t* text;
    };
    // A sample of texts from each part, down to the third level. The ampersands mark access keys
    // and the %d is filled in later, so both belong to the expected text.
    const Case cases[] = {
        {u"BtnOKCaption", u"&OK"},
        {u"BtnCancelCaption", u"Cancel"},
        {u"IniFileName", u""},
        {u"VersionVelmora", kxVersionVelmora},
        {u"Navigator.ConfirmDeleteMessage", u"Delete record?"},
        {u"Navigator.Hints.FirstHint", u"Move to first record"},
        {u"Navigator.Hints.PriorPageHint", u"Move backward %d records"},
        {u"Navigator.Hints.SearchDialogHint", u"Search the dataset"},
        {u"SearchDialog.StatusRecLabel", u"Rec #"},
        {u"LocateDialog.MatchAnyLabel", u"Partial Match &Anywhere"},
        {u"LocateDialog.FieldNameHint", u"Select the field to search on"},
        {u"FilterDialog.BtnViewSummary", u"View Su&mmary"},
        {u"FilterDialog.MatchAnyLabel", u"Partial Match Any&where"},
        {u"FilterDialog.SummaryCaption", u""},
        {u"FilterDialog.ViewSummaryNotText", u"NOT"},
        {u"UserMessages.PictureValidateError", u"Invalid characters. Field : "},
        {u"UserMessages.MemoChangesWarning", u"Changes have been made!  Are you sure you wish to cancel?"},
        {u"UserMessages.RichEditMSWordNotFound", u"Unable to start Microsoft Word's Spell Checker."},
        {u"MonthCalendar.EnterYearPrompt", u"Enter Valid Year"},
        {u"GridTitleMenu.DateFiltersCaptionToday", u""},
        {u"GridTitleMenu.SelectColumnsDialogCaption", u""},
        {u"RichEdit.FontNameComboHint", u"Font | Changes the font of the selection"},
        {u"RichEdit.NUMLockCaption", u"NUM"},
        {u"RichEdit.MenuLabels.PrintPreviewCaption", u"&Print Pre&view"},
        {u"RichEdit.MenuLabels.RedoCaption", u""},
        {u"RichEdit.MenuLabels.HelpCaption", u"Help"},
        {u"RichEdit.PopupMenuLabels.ParagraphCaption", u"P&aragraph"},
        {u"RichEdit.ParagraphDialog.WithinParagraphCaption", u"Li&ne Spacing"},
        {u"RichEdit.ParagraphDialog.Spacing1_5", u""},
        {u"RichEdit.TabDialog.TabGroupBoxCaption", u"&Tab Stop Position"},
    };
    for (const Case& c : cases) {
        // Adds the path to a failure message; without it a failing row could not be told from the
        // others.
        SCOPED_TRACE(StringToUtf8(c.path));
        EXPECT_EQ(Text(kxInternational, c.path), c.text);
    }
    std::vector<String> paths;
    StringPaths(kxInternational->GetGridTitleMenu(), u"", paths);
    // The fixed count keeps the loop below from passing because nothing was found, and it fails
    // when a text is added to or taken from this part.
    EXPECT_EQ(paths.size(), 50u);
    for (const String& p : paths) EXPECT_EQ(Text(kxInternational->GetGridTitleMenu(), p), u"") << StringToUtf8(p);
}

TEST_F(KxIntlTest, DefaultOptions) {
    // The values are Int64 so that enumeration constants, colours and plain numbers convert into
    // the same column; 1 and 0 stand for true and false.
    struct Case {
        const char16_t* path;
        Int64 value;
    };
    const Case cases[] = {
        {u"GridTitlesAlwaysUseStyle", 1},
        {u"OKCancelBitmapped", 1},
        {u"CheckBoxInGridStyle", cbStyleAuto},
        {u"GridPaintStyle", gpsDynamicDeviceContext},
        {u"FilterMemoSize", 65536},
        {u"UseLocateMethodForSearch", 1},
        {u"DialogFontStyle", 0},
        {u"DefaultEpochYear", 1950},
        {u"Connected", 0},
        {u"ADO.UseLocateWhenFindingValue", 1},
        {u"MonthCalendar.PopupYearStart", 2000},
        {u"ValidationFeedback.ErrorForeColor", clNone},
        {u"ValidationFeedback.ErrorBackColor", clNone},
        {u"Compatibilty.PaintNonEditableComboAsButton", 0},
        {u"Compatibilty.RichEditEnableZoom", 1},
        {u"Compatibilty.GridLinePaintingAsVL10", 0},
        {u"Compatibilty.FilterDialogTabsUseThemes", 0},
        {u"Compatibilty.GlobalGridPadColumnStyle", UseGridSettings},
        {u"HiResSettings.Enabled", 1},
        {u"HiResSettings.NavAlwaysUseHiResStyleGlyphs", 1},
        {u"HiResSettings.NavDefaultIconSize", Large},
        {u"HiResSettings.FixTitleBar", 0},
        {u"HiResSettings.FixMenuFont", 0},
        {u"RichEdit.ParagraphDialog.HelpContext", 0},
        {u"RichEdit.TabDialog.HelpContext", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.path));
        EXPECT_EQ(Ordinal(kxInternational, c.path), c.value);
    }
}

TEST_F(KxIntlTest, VersionCannotBeWritten) {
    TkxIntl intl(nullptr);
    // The write has to be ignored quietly rather than raise, because the next test writes to every
    // string path, this one included.
    SetStrProp(&intl, u"VersionVelmora", u"Other 1.0");
    EXPECT_EQ(intl.GetVersionVelmora(), kxVersionVelmora);
}

TEST_F(KxIntlTest, ConnectingCopiesEveryTextIntoTheGlobal) {
    TkxIntl intl(nullptr);
    std::vector<String> paths;
    StringPaths(&intl, u"", paths);
    // Each text is set to its own path in brackets, so a value copied into the wrong property
    // shows up as well as one not copied. Navigator.Hints.FirstHint, for example, becomes
    // "[Navigator.Hints.FirstHint]".
    for (const String& p : paths) SetText(&intl, p, u"[" + p + u"]");
    intl.SetConnected(true);

    EXPECT_TRUE(kxInternational->GetConnected());
    for (const String& p : paths) {
        SCOPED_TRACE(StringToUtf8(p));
        // Two paths differ from the plain copy: the version keeps its constant because the write
        // above was ignored, and the ini file name gains its extension on the way into the global.
        if (p == u"VersionVelmora")
            EXPECT_EQ(Text(kxInternational, p), kxVersionVelmora);
        else if (p == u"IniFileName")
            EXPECT_EQ(Text(kxInternational, p), u"[IniFileName].ini");
        else
            EXPECT_EQ(Text(kxInternational, p), u"[" + p + u"]");
    }
}

TEST_F(KxIntlTest, ConnectingCopiesTheOptionsAndEvents) {
    TkxIntl intl(nullptr);
    // Each setting from here on differs from its default as listed in DefaultOptions, or from the
    // start-up value; a setting left out of the copy would otherwise still compare equal.
    intl.SetGridTitlesAlwaysUseStyle(false);
    intl.GetADO()->SetUseLocateWhenFindingValue(false);
    intl.SetOKCancelBitmapped(false);
    intl.GetValidationFeedback()->SetErrorForeColor(clRed);
    intl.GetValidationFeedback()->SetErrorBackColor(clYellow);
    intl.GetMonthCalendar()->SetPopupYearStart(1990);
    // The two help contexts differ from each other, so exchanging the dialogs during the copy
    // would be noticed.
    intl.GetRichEdit()->GetParagraphDialog()->SetHelpContext(12);
    intl.GetRichEdit()->GetTabDialog()->SetHelpContext(13);
    intl.GetCompatibilty()->SetRichEditEnableZoom(false);
    intl.GetCompatibilty()->SetPaintNonEditableComboAsButton(true);
    intl.GetCompatibilty()->SetGridLinePaintingAsVL10(true);
    intl.GetCompatibilty()->SetGlobalGridPadColumnStyle(PadAll);
    intl.GetHiResSettings()->SetEnabled(false);
    intl.GetHiResSettings()->SetNavDefaultIconSize(Small);
    intl.GetHiResSettings()->SetFixMenuFont(true);
    intl.SetCheckBoxInGridStyle(cbStyleXmark);
    intl.SetGridPaintStyle(gpsBitmapCanvas);
    intl.SetDialogFontStyle(TFontStyles{fsBold});
    intl.SetUseLocateMethodForSearch(false);
    intl.SetFastSQLCancelRange(false);
    intl.SetDefaultEpochYear(1930);
    intl.SetFilterMemoSize(1024);
    Integer reports = 0;
    // Both handlers count through references to locals of this test, so they may run no later than
    // its end.
    intl.OnValidationErrorUsingMask = [&](TObject*, TField*, String&, Boolean& DoDefault) {
        ++reports;
        // Suppresses the default reaction, which is to beep and raise, so that the call through
        // the global further down returns normally.
        DoDefault = false;
    };
    Integer dialogs = 0;
    intl.OnInitVelmoraDialog = [&](TObject*, TCustomForm*) { ++dialogs; };

    // Called directly here, whereas the other tests assign Connected. The difference shows at the
    // end: the settings are copied and the flag of the source stays as it was.
    intl.Connect();

    TkxIntl& g = *kxInternational;
    EXPECT_FALSE(g.GetGridTitlesAlwaysUseStyle());
    EXPECT_FALSE(g.GetADO()->GetUseLocateWhenFindingValue());
    EXPECT_FALSE(g.GetOKCancelBitmapped());
    EXPECT_EQ(g.GetValidationFeedback()->GetErrorForeColor(), clRed);
    EXPECT_EQ(g.GetValidationFeedback()->GetErrorBackColor(), clYellow);
    EXPECT_EQ(g.GetMonthCalendar()->GetPopupYearStart(), 1990);
    EXPECT_EQ(g.GetRichEdit()->GetParagraphDialog()->GetHelpContext(), 12);
    EXPECT_EQ(g.GetRichEdit()->GetTabDialog()->GetHelpContext(), 13);
    EXPECT_FALSE(g.GetCompatibilty()->GetRichEditEnableZoom());
    EXPECT_TRUE(g.GetCompatibilty()->GetPaintNonEditableComboAsButton());
    EXPECT_TRUE(g.GetCompatibilty()->GetGridLinePaintingAsVL10());
    EXPECT_EQ(g.GetCompatibilty()->GetGlobalGridPadColumnStyle(), PadAll);
    EXPECT_FALSE(g.GetHiResSettings()->GetEnabled());
    EXPECT_EQ(g.GetHiResSettings()->GetNavDefaultIconSize(), Small);
    EXPECT_TRUE(g.GetHiResSettings()->GetFixMenuFont());
    EXPECT_EQ(g.GetCheckBoxInGridStyle(), cbStyleXmark);
    EXPECT_EQ(g.GetGridPaintStyle(), gpsBitmapCanvas);
    EXPECT_EQ(g.GetDialogFontStyle(), TFontStyles{fsBold});
    EXPECT_FALSE(g.GetUseLocateMethodForSearch());
    EXPECT_FALSE(g.GetFastSQLCancelRange());
    EXPECT_EQ(g.GetDefaultEpochYear(), 1930);
    EXPECT_EQ(g.GetFilterMemoSize(), 1024);
    // A copied event must be callable before it is used, so the assertion stops the test here if
    // it is not set.
    ASSERT_TRUE(g.OnValidationErrorUsingMask);
    g.ValidationErrorUsingMask(nullptr, nullptr, u"x");
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(g.OnInitVelmoraDialog);
    g.OnInitVelmoraDialog(nullptr, nullptr);
    EXPECT_EQ(dialogs, 1);
    // The component itself is not marked connected by Connect.
    EXPECT_FALSE(intl.GetConnected());
}

TEST_F(KxIntlTest, IniFileNameGetsOneExtension) {
    struct Case {
        const char16_t* name;
        const char16_t* global;
    };
    // The test is on the ending and ignores case: "MyApp.INI" is left as it is, while "My.App" and
    // "MyApp.ini.bak" contain dots but do not end in .ini, so the extension is appended.
    const Case cases[] = {
        {u"MyApp", u"MyApp.ini"},
        {u"MyApp.ini", u"MyApp.ini"}, // never a second extension
        {u"MyApp.INI", u"MyApp.INI"},
        {u"My.App", u"My.App.ini"},
        {u"MyApp.ini.bak", u"MyApp.ini.bak.ini"},
        {u".ini", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.name));
        // Puts a different name into the global before each row, so that the result comes from
        // this row's copy and not from the one before.
        kxInternational->SetIniFileName(u"old.ini");
        TkxIntl intl(nullptr);
        intl.SetIniFileName(c.name);
        intl.SetConnected(true);
        EXPECT_EQ(kxInternational->GetIniFileName(), c.global);
    }
}

TEST_F(KxIntlTest, AConnectedComponentStaysIndependent) {
    TkxIntl intl(nullptr);
    intl.SetConnected(true);
    intl.GetLocateDialog()->SetBtnNext(u"&Weiter");
    intl.SetDefaultEpochYear(1900);
    // Texts and the epoch year are copied at the moment of connecting and not afterwards, so the
    // global still has its defaults here.
    EXPECT_EQ(kxInternational->GetLocateDialog()->GetBtnNext(), u"&Next");
    EXPECT_EQ(kxInternational->GetDefaultEpochYear(), 1950);
    // The grid styles are forwarded while the component is connected.
    intl.SetCheckBoxInGridStyle(cbStyleCheckmarkFlat);
    intl.SetGridPaintStyle(gpsBitmapCanvas);
    EXPECT_EQ(kxInternational->GetCheckBoxInGridStyle(), cbStyleCheckmarkFlat);
    EXPECT_EQ(kxInternational->GetGridPaintStyle(), gpsBitmapCanvas);
    // A new assignment to Connected copies again.
    intl.SetConnected(true);
    // Connected was already true, so the setter must copy on each assignment of true and may not
    // return early because the value is unchanged.
    EXPECT_EQ(kxInternational->GetLocateDialog()->GetBtnNext(), u"&Weiter");

    // Disconnecting stops the forwarding but takes nothing back: the global keeps the flat check
    // mark it received last.
    intl.SetConnected(false);
    intl.SetCheckBoxInGridStyle(cbStyleXmark);
    EXPECT_EQ(kxInternational->GetCheckBoxInGridStyle(), cbStyleCheckmarkFlat);

    // A component that was never connected changes nothing but itself, so the global keeps
    // gpsBitmapCanvas.
    TkxIntl other(nullptr);
    other.SetGridPaintStyle(gpsDynamicDeviceContext);
    EXPECT_EQ(kxInternational->GetGridPaintStyle(), gpsBitmapCanvas);
}

TEST_F(KxIntlTest, ConnectingTheGlobalItselfOnlyMarksIt) {
    kxInternational->GetNavigator()->SetConfirmDeleteMessage(u"Sure?");
    kxInternational->SetIniFileName(u"Own");
    kxInternational->SetConnected(true);
    EXPECT_TRUE(kxInternational->GetConnected());
    // The missing extension is the proof that no copy took place, since a copy would have turned
    // "Own" into "Own.ini".
    EXPECT_EQ(kxInternational->GetIniFileName(), u"Own");
    EXPECT_EQ(kxInternational->GetNavigator()->GetConfirmDeleteMessage(), u"Sure?");
    // Forwarding to itself must not recurse.
    kxInternational->SetCheckBoxInGridStyle(cbStyleXmark);
    EXPECT_EQ(kxInternational->GetCheckBoxInGridStyle(), cbStyleXmark);
}

TEST_F(KxIntlTest, FreeingTheGlobalClearsIt) {
    // The destructor has to reset the global pointer itself, as nothing here does. Deleting it by
    // hand is allowed although Application owns it.
    delete kxInternational;
    EXPECT_EQ(kxInternational, nullptr);
    TkxIntl intl(nullptr);
    intl.SetConnected(true); // nothing to copy into
    // Forwarding is active because the component is connected, so the setter must check for a
    // missing global before it writes there.
    intl.SetCheckBoxInGridStyle(cbStyleXmark);
    EXPECT_EQ(kxInternational, nullptr);
}

TEST_F(KxIntlTest, AFormPlacedComponentConnectsWhenRead) {
    // The reader creates objects by class name, so the class must be registered before the text is
    // read.
    RegisterClass(TkxIntl::StaticClass());
    // Connected is read before the rest here: the copy made when the form
    // has been read still takes them.
    const String text = u"object Intl1: TkxIntl\n"
                        u"  Connected = True\n"
                        u"  Navigator.ConfirmDeleteMessage = 'Datensatz l'#246'schen?'\n"
                        u"  IniFileName = 'Kasse'\n"
                        u"  DefaultEpochYear = 1940\n"
                        u"end\n";
    // Holds ownership of what was read; intl merely points into it, so this must stay alive as
    // long as intl is used.
    std::unique_ptr<TComponent> read;
    auto* intl = test::ReadFormTextAs<TkxIntl>(text, read);
    ASSERT_NE(intl, nullptr);
    EXPECT_TRUE(intl->GetConnected());
    EXPECT_EQ(kxInternational->GetNavigator()->GetConfirmDeleteMessage(), u"Datensatz l\u00f6schen?");
    EXPECT_EQ(kxInternational->GetIniFileName(), u"Kasse.ini");
    // This line stands after Connected in the form text, so a copy made while the properties were
    // still being read would have left 1950 in the global.
    EXPECT_EQ(kxInternational->GetDefaultEpochYear(), 1940);
}

TEST_F(KxIntlTest, StreamsAndReadsBackItsSettings) {
    RegisterClass(TkxIntl::StaticClass());
    TkxIntl intl(nullptr);
    intl.SetName(u"Intl1");
    intl.GetUserMessages()->SetLocateNoMatches(u"Nichts gefunden");
    intl.GetValidationFeedback()->SetErrorBackColor(clRed);
    intl.GetHiResSettings()->SetNavDefaultIconSize(Medium);
    intl.SetDialogFontStyle(TFontStyles{fsItalic});
    TBytesStream out;
    WriteComponent(&out, &intl);
    // The text form shows which properties were stored at all, which reading the component back
    // could not: an omitted default and a stored one give the same object.
    const String text = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(text.find(u"ValidationFeedback.ErrorBackColor = clRed"), String::npos);
    EXPECT_EQ(text.find(u"ValidationFeedback.ErrorForeColor"), String::npos); // clNone is the default
    EXPECT_NE(text.find(u"DialogFontStyle = [fsItalic]"), String::npos);
    EXPECT_NE(text.find(u"FilterMemoSize = 65536"), String::npos); // always stored
    // Connected is false and not written, so reading the component back does not connect it, as
    // the last check confirms.
    EXPECT_EQ(text.find(u"Connected"), String::npos);

    // Reads the same bytes into a new object. The values compared below all differ from the
    // defaults, so a property that was lost on the way would be noticed.
    TBytesStream in(out.GetBytes());
    std::unique_ptr<TComponent> read(ReadComponent(&in));
    auto* back = dynamic_cast<TkxIntl*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUserMessages()->GetLocateNoMatches(), u"Nichts gefunden");
    EXPECT_EQ(back->GetValidationFeedback()->GetErrorBackColor(), clRed);
    EXPECT_EQ(back->GetHiResSettings()->GetNavDefaultIconSize(), Medium);
    EXPECT_EQ(back->GetDialogFontStyle(), TFontStyles{fsItalic});
    EXPECT_FALSE(back->GetConnected());
}

TEST_F(KxIntlTest, ValidationErrorReporting) {
    std::unique_ptr<TClientDataSet> owner(new TClientDataSet(nullptr));
    // One row is one call: the message passed in, what the handler does with it, and the error
    // expected. With doDefault false nothing may be raised, even if the handler has changed the
    // text.
    struct Case {
        const char16_t* msg;
        bool handler;
        const char16_t* reworded; // the handler's text, null to keep Msg
        bool doDefault;
        const char16_t* raised;   // null: nothing raised
    };
    const Case cases[] = {
        {u"Bad date", false, nullptr, true, u"Bad date"},
        {u"", false, nullptr, true, SMaskEditErr},
        {u"Bad date", true, nullptr, true, u"Bad date"},
        {u"Bad date", true, u"Falsches Datum", true, u"Falsches Datum"},
        {u"Bad date", true, nullptr, false, nullptr},
        {u"", true, u"ignored", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.msg) + (c.handler ? " handled" : ""));
        // Removes the previous row's handler, which refers to that row's seen and sender. Rows
        // without a handler depend on this too.
        kxInternational->OnValidationErrorUsingMask = nullptr;
        String seen;
        TObject* sender = nullptr;
        if (c.handler)
            kxInternational->OnValidationErrorUsingMask = [&](TObject* Sender, TField*, String& Msg,
                                                                Boolean& DoDefault) {
                sender = Sender;
                seen = Msg;
                if (c.reworded) Msg = c.reworded;
                DoDefault = c.doDefault;
            };
        const Integer beeps = BeepCount();
        try {
            kxInternational->ValidationErrorUsingMask(owner.get(), nullptr, c.msg);
            // Reached when the call returns normally, so it fails for a row that expected an
            // error. The catch block checks the opposite case, and an exception of another type
            // escapes and fails the test.
            EXPECT_EQ(c.raised, nullptr);
        } catch (const EInvalidOperation& e) {
            ASSERT_NE(c.raised, nullptr);
            EXPECT_EQ(e.Message(), c.raised);
        }
        // The beep goes with the exception: a handler that clears DoDefault suppresses both. The
        // difference is taken because the counter runs on from row to row.
        EXPECT_EQ(BeepCount() - beeps, c.raised ? 1 : 0);
        if (c.raised) {
            // Looked at just for rows that raised, since the list of beeps may be empty otherwise.
            EXPECT_EQ(BeepsHeard().back().Kind, MB_OK);
        }
        if (c.handler) {
            EXPECT_EQ(sender, owner.get());
            // An empty message is replaced by the standard text before the handler is called, so
            // the handler sees what would be raised, not what was passed in.
            EXPECT_EQ(seen, String(c.msg).empty() ? String(SMaskEditErr) : String(c.msg));
        }
    }
}

TEST_F(KxIntlTest, HiResSettingsCopyAndScreenTest) {
    TkxIntl intl(nullptr);
    intl.SetName(u"Intl1");
    TkxHiResSettings* s = intl.GetHiResSettings();
    // The path ends in the class name, not in the property name HiResSettings.
    EXPECT_EQ(s->GetNamePath(), u"Intl1.TkxHiResSettings");
    TkxHiResSettings other(nullptr);
    // All five settings are moved off their defaults, so each one has to be copied for the checks
    // to hold.
    other.SetEnabled(false);
    other.SetNavAlwaysUseHiResStyleGlyphs(false);
    other.SetNavDefaultIconSize(Medium);
    other.SetFixTitleBar(true);
    other.SetFixMenuFont(true);
    // The setter copies values into the existing part: s was fetched before and shows the new
    // settings, while other remains an independent object on the stack.
    intl.SetHiResSettings(&other);
    EXPECT_FALSE(s->GetEnabled());
    EXPECT_FALSE(s->GetNavAlwaysUseHiResStyleGlyphs());
    EXPECT_EQ(s->GetNavDefaultIconSize(), Medium);
    EXPECT_TRUE(s->GetFixTitleBar());
    EXPECT_TRUE(s->GetFixMenuFont());
    // Assigning from an unrelated class must raise instead of silently doing nothing.
    EXPECT_THROW(s->Assign(intl.GetADO()), EConvertError);

    TkxHiResSettings h(nullptr);
    // IsEnabled combines two conditions: the setting, which is on by default, and a resolution
    // above 96. The steps below switch the resolution on and then the setting off.
    EXPECT_FALSE(h.IsEnabled()); // 96 dots per inch
    SetSystemDpi(120);
    EXPECT_TRUE(h.IsEnabled());
    h.SetEnabled(false);
    EXPECT_FALSE(h.IsEnabled());
}

// ---- colour ramps

TColor Resolved(TColor c) { return TColor(ColorToRGB(c)); }

TEST_F(KxIntlTest, RampsFollowTheStyleColours) {
    // The two arrays are parallel: the first colour belongs to the button face, the second to the
    // window text, and so on.
    const Integer indexes[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_GRAYTEXT, COLOR_WINDOW};
    const COLORREF colours[] = {RGB(200, 100, 0), RGB(0, 50, 255), RGB(100, 100, 100), RGB(255, 255, 255)};
    SetSysColors(4, indexes, colours);
    TkxIntl::InitStyleColorsAndFonts();

    ASSERT_EQ(TkxIntl::AllGray.size(), 256u);
    // In this ramp the index is the brightness, so entry 128 is the grey (128, 128, 128), with
    // black and white at the ends.
    EXPECT_EQ(TkxIntl::AllGray[0], clBlack);
    EXPECT_EQ(TkxIntl::AllGray[128], TColor(RGB(128, 128, 128)));
    EXPECT_EQ(TkxIntl::AllGray[255], clWhite);
    ASSERT_EQ(TkxIntl::AllIconColor.size(), 256u);
    EXPECT_EQ(TkxIntl::AllIconColor[0], TColor(RGB(0, 50, 255)));   // window text
    EXPECT_EQ(TkxIntl::AllIconColor[255], TColor(RGB(200, 100, 0))); // button face
    // 200 × 100/255 = 78.4, 50 × 155/255 + 100 × 100/255 = 69.6, 255 × 155/255 = 155.
    EXPECT_EQ(TkxIntl::AllIconColor[100], TColor(RGB(78, 70, 155)));
    // The classic system style draws check boxes in window text on window.
    EXPECT_EQ(TkxIntl::CheckboxColor, clWindowText);
    EXPECT_EQ(Resolved(TkxIntl::CheckboxBackColor), TColor(RGB(255, 255, 255)));
    EXPECT_EQ(TkxIntl::AllCheckboxInGridColor[0], TColor(RGB(0, 50, 255)));
    EXPECT_EQ(TkxIntl::AllCheckboxInGridColor[255], clWhite);
    // The disabled ramp runs from the grey text colour to white, in the same way as the others run
    // from their own colour to a background.
    EXPECT_EQ(TkxIntl::AllDisabled[0], TColor(RGB(100, 100, 100)));
    EXPECT_EQ(TkxIntl::AllDisabled[255], clWhite);
    // The remembered style decides whether the next call does any work, as the following step
    // shows.
    EXPECT_NE(TkxIntl::LastActiveStyle, nullptr);

    // The same style again rebuilds nothing, even though the colours moved.
    const COLORREF other[] = {RGB(10, 10, 10)};
    // A count of 1 uses just the first index, so the button face changes and the other three
    // colours stay.
    SetSysColors(1, indexes, other);
    TkxIntl::InitStyleColorsAndFonts();
    EXPECT_EQ(TkxIntl::AllIconColor[255], TColor(RGB(200, 100, 0)));
    // A direct rebuild takes them.
    TkxIntl::InitBitmapGrayScaleConverter();
    EXPECT_EQ(TkxIntl::AllIconColor[255], TColor(RGB(10, 10, 10)));
}

TEST_F(KxIntlTest, AnotherStyleRebuildsTheRamps) {
    TkxIntl::InitStyleColorsAndFonts();
    // Taken by value, because the static ramp is overwritten by the next rebuild and is compared
    // with this copy.
    const TkxColorArray systemIcons = TkxIntl::AllIconColor;
    EXPECT_EQ(TkxIntl::LastActiveStyle, TStyleManager::SystemStyle());
    // Setting the style does not rebuild the ramps by itself; the next call notices that the
    // active style differs from LastActiveStyle.
    TStyleManager::SetStyle(u"Velmora Slate");
    TkxIntl::InitStyleColorsAndFonts();
    EXPECT_EQ(TkxIntl::LastActiveStyle, TStyleManager::ActiveStyle());
    EXPECT_NE(TkxIntl::AllIconColor, systemIcons);
    // The dark style's own colours, not the system's.
    TCustomStyleServices* style = StyleServices();
    EXPECT_EQ(TkxIntl::AllIconColor[255],
              TColor(ColorToRGB(style->GetSystemColor(style->GetStyleColor(scButtonNormal)))));
    EXPECT_EQ(TkxIntl::AllIconColor[0],
              TColor(ColorToRGB(style->GetSystemColor(style->GetStyleFontColor(sfWindowTextNormal)))));
    // A dark style reverses the ramps that ask for it.
    TkxColorArray ramp;
    TkxIntl::InitColorArray(clRed, ramp, true);
    // In a light style the colour passed in would be at index 0; finding it at 255 shows the
    // reversal.
    EXPECT_EQ(ramp[255], clRed);
}

TEST_F(KxIntlTest, SystemFontsIntoTheScreen) {
    Application->SetShowHint(true);
    // The hint setting must come out as it went in. That is checked with true here and with false
    // at the end, so leaving it at a fixed value would fail one of them.
    ScreenGetMetricSettings();
    EXPECT_TRUE(Application->GetShowHint());
    for (TFont* f : {Screen->GetIconFont(), Screen->GetMenuFont(), Screen->GetMessageFont(), Screen->GetCaptionFont()})
        EXPECT_EQ(f->GetName(), u"System");
    // The hint font does not follow the other four: it has its own name, size and colour.
    EXPECT_EQ(Screen->GetHintFont()->GetName(), u"Segoe UI");
    EXPECT_EQ(Screen->GetHintFont()->GetSize(), 8);
    EXPECT_EQ(Screen->GetHintFont()->GetColor(), clInfoText);
    EXPECT_EQ(Screen->GetMenuFont()->GetColor(), clMenuText);
    EXPECT_EQ(Screen->GetMessageFont()->GetColor(), clWindowText);
    Application->SetShowHint(false);
    ScreenGetMetricSettings();
    EXPECT_FALSE(Application->GetShowHint());
}

TEST_F(KxIntlTest, FixMenuFontScalesTheMenuFontBack) {
    // Scaling needs three things at once: the setting on, a resolution other than 96 and the
    // system style. With the setting off the menu font is not touched at all, and with a custom
    // style it is replaced but not scaled.
    struct Case {
        bool fix;
        Integer dpi;
        bool customStyle;
        const char16_t* name;
        Integer size;
    };
    // The system font is 16 pixels high: -12 points at the screen fonts' 96.
    const Case cases[] = {
        {false, 144, false, u"Segoe UI", 9}, // left alone
        {true, 96, false, u"System", -12},
        {true, 144, false, u"System", -8}, // -12 × 96 / 144
        {true, 144, true, u"System", -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + (c.fix ? " fix" : "") + (c.customStyle ? " custom" : ""));
        // Needed for each row, because InitStyleColorsAndFonts skips its work for a style it has
        // already handled; rows sharing the system style would otherwise keep the first result. It
        // comes before the resolution, style and setting so that it cannot undo them.
        test::ResetGlobals();
        SetSystemDpi(c.dpi);
        if (c.customStyle) TStyleManager::SetStyle(u"Velmora Slate");
        kxInternational->GetHiResSettings()->SetFixMenuFont(c.fix);
        TkxIntl::InitStyleColorsAndFonts();
        EXPECT_EQ(Screen->GetMenuFont()->GetName(), c.name);
        EXPECT_EQ(Screen->GetMenuFont()->GetSize(), c.size);
    }
}

TEST_F(KxIntlTest, ColorArraysReverseForDarkStyles) {
    // The decision compares the sums of the colour components. A face of 40 × 3 = 120 is below
    // white text at 765, so the ramp reverses; 240 × 3 = 720 against 0 does not, and neither does
    // 300 against 300.
    struct Case {
        COLORREF face, text;
        bool supportReverse;
        bool reversed;
    };
    const Case cases[] = {
        {RGB(240, 240, 240), RGB(0, 0, 0), true, false},      // light style
        {RGB(40, 40, 40), RGB(255, 255, 255), true, true},     // dark style
        {RGB(40, 40, 40), RGB(255, 255, 255), false, false},   // dark, no reversing asked
        {RGB(100, 100, 100), RGB(100, 100, 100), true, false}, // equal sums do not reverse
    };
    const Integer indexes[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
    for (const Case& c : cases) {
        const COLORREF colours[] = {c.face, c.text};
        SetSysColors(2, indexes, colours);
        TkxColorArray ramp;
        // The array is handed over empty and must come back with 256 entries. The colours are read
        // on each call, so no Init function is needed after SetSysColors.
        TkxIntl::InitColorArray(clRed, ramp, c.supportReverse);
        ASSERT_EQ(ramp.size(), 256u);
        // Normally the ramp goes from the colour passed in to the button face; reversing swaps the
        // two ends.
        const TColor first = c.reversed ? TColor(c.face) : clRed;
        const TColor last = c.reversed ? clRed : TColor(c.face);
        EXPECT_EQ(ramp[0], first);
        EXPECT_EQ(ramp[255], last);
    }
    // A system colour as the new colour is resolved first.
    TkxColorArray ramp(3, clNone);
    TkxIntl::InitColorArray(clWindowText, ramp, false);
    // The colours of the last row are still in force, so window text resolves to (100, 100, 100).
    EXPECT_EQ(ramp[0], TColor(RGB(100, 100, 100)));
}

// ---- dialog buttons

TEST_F(KxIntlTest, CommonButtonsAtStandardResolution) {
    TForm form(nullptr);
    // Set on the global and not passed to the factory, which has to look up caption and font style
    // there.
    kxInternational->SetBtnCancelCaption(u"Abbrechen");
    kxInternational->SetDialogFontStyle(TFontStyles{fsBold});
    struct Case {
        TBitBtnKind kind;
        const char16_t* caption;
        TModalResult result;
        bool cancel;
    };
    const Case cases[] = {
        {bkOK, u"&OK", mrOk, false},
        {bkCancel, u"Abbrechen", mrCancel, true},
        {bkHelp, u"Help", mrNone, false},
        {bkYes, nullptr, mrYes, false}, // the platform's own caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(GetEnumName(TypeInfo<TBitBtnKind>(), c.kind)));
        // The factory returns the common base class; the cast below finds out whether a glyph
        // button or a plain one was made.
        TButton* b = kxCreateCommonButton(&form, c.kind);
        auto* glyph = dynamic_cast<TBitBtn*>(b);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(b->GetOwner(), &form);
        EXPECT_EQ(b->GetParent(), &form);
        // The button comes back hidden, so a dialog has to show it itself.
        EXPECT_FALSE(b->GetVisible());
        EXPECT_EQ(b->GetWidth(), 77);
        EXPECT_EQ(b->GetHeight(), 27);
        EXPECT_EQ(glyph->GetMargin(), 2);
        EXPECT_EQ(glyph->GetSpacing(), -1);
        EXPECT_EQ(glyph->GetLayout(), blGlyphLeft);
        EXPECT_EQ(glyph->GetNumGlyphs(), 2);
        EXPECT_EQ(b->GetFont()->GetHeight(), -11);
        EXPECT_EQ(b->GetFont()->GetName(), u"MS Sans Serif");
        EXPECT_EQ(b->GetFont()->GetColor(), clWindowText);
        EXPECT_EQ(b->GetFont()->GetStyle(), TFontStyles{fsBold});
        // A null caption in the table means that no text of ours replaces the platform's, so the
        // expected one is asked for by kind.
        EXPECT_EQ(b->GetCaption(), c.caption ? String(c.caption) : TBitBtn::KindCaption(c.kind));
        EXPECT_EQ(b->GetModalResult(), c.result);
        EXPECT_EQ(b->GetCancel(), c.cancel);
    }
}

TEST_F(KxIntlTest, CommonButtonsArePlainWithoutGlyphsOrAboveStandardResolution) {
    TForm form(nullptr);
    // Sizes grow with the resolution from 77 by 24 at 96 and are rounded down: 77 × 120 / 96 =
    // 96.25 gives 96, and 77 × 144 / 96 = 115.5 gives 115. The glyph buttons are 27 high instead
    // of 24.
    struct Case {
        Integer dpi;
        bool bitmapped;
        Integer width, height;
    };
    const Case cases[] = {
        {120, true, 96, 30}, // glyphs only at 96 dots per inch
        {144, true, 115, 36},
        {96, false, 77, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi));
        SetSystemDpi(c.dpi);
        kxInternational->SetOKCancelBitmapped(c.bitmapped);
        TButton* ok = kxCreateCommonButton(&form, bkOK);
        // There are two separate ways to a plain button, a higher resolution or the option
        // switched off, and the table covers both.
        EXPECT_EQ(dynamic_cast<TBitBtn*>(ok), nullptr);
        EXPECT_EQ(ok->GetWidth(), c.width);
        EXPECT_EQ(ok->GetHeight(), c.height);
        EXPECT_EQ(ok->GetCaption(), u"&OK");
        EXPECT_EQ(ok->GetModalResult(), mrOk);
        TButton* cancel = kxCreateCommonButton(&form, bkCancel);
        EXPECT_EQ(cancel->GetCaption(), u"Cancel");
        EXPECT_TRUE(cancel->GetCancel());
        // A kind without a configurable caption uses the platform's text here too, as bkYes does
        // among the glyph buttons.
        EXPECT_EQ(kxCreateCommonButton(&form, bkClose)->GetCaption(), TBitBtn::KindCaption(bkClose));
    }
}

TEST_F(KxIntlTest, TheComponentIsGroupedWithTheVisualControls) {
    // Compares the two groups with each other rather than with a fixed value, so regrouping both
    // classes together would still pass.
    EXPECT_EQ(ClassGroupOf(TkxIntl::StaticClass()), ClassGroupOf(TControl::StaticClass()));
}

} // namespace
} // namespace velmora
