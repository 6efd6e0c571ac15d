/*
 * Answers the common dialogs from code in place of a user and checks what they keep.
 * ScriptDialogOf queues an answer that a later Execute of a matching dialog runs: it sets
 * properties on the dialog and returns true for OK. An Execute that finds no answer waiting counts
 * as cancelled and returns false, so an answer must be queued before the Execute it is meant for.
 * Find and replace stay open after Execute and are then driven by their Click methods, and the
 * last test reads a dialog from form text without showing it.
 */
#include "platform/controls/commondialogs.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/dialogscript.h"
#include "tests/support/fixture.h"
#include "tests/support/formtext.h"

#include <memory>

namespace velmora {
namespace {

using test::DialogsShown;
using test::ScriptDialogOf;

class CommonDialogsTest : public test::VelmoraTest {};

TEST_F(CommonDialogsTest, OpenDialogTakesTheScriptedFileName) {
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(u"Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    dialog.SetDefaultExt(u"rtf");
    std::vector<std::string> events;
    dialog.OnShow = [&](TObject*) { events.push_back("show"); };
    dialog.OnClose = [&](TObject*) { events.push_back("close"); };

    ScriptDialogOf<TOpenDialog>([](TOpenDialog* d) {
        EXPECT_EQ(d->FilterPairs().size(), 2u);
        d->SetFileName(u"/tmp/notes.txt");
        // Filter indexes count from one, so 2 is the second pair, the one FilterPairs() holds at
        // index 1.
        d->SetFilterIndex(2);
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_EQ(dialog.GetFileName(), u"/tmp/notes.txt");
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    ASSERT_EQ(dialog.GetFiles()->GetCount(), 1);
    EXPECT_EQ(dialog.GetFiles()->GetStrings(0), u"/tmp/notes.txt");
    // The chosen name ends in .txt while DefaultExt is rtf, and Execute reports that difference by
    // adding this option.
    EXPECT_TRUE(dialog.GetOptions().Contains(ofExtensionDifferent));
    EXPECT_EQ(dialog.FilterPairs()[1], (std::pair<String, String>{u"Text Files (*.TXT)", u"*.TXT"}));

    // Cancelled (nothing scripted): the properties stay as they were.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), u"/tmp/notes.txt");
    // The cancelled Execute is listed as well, since the dialog was shown even though nothing
    // answered it.
    EXPECT_EQ(DialogsShown(), (std::vector<String>{u"TOpenDialog", u"TOpenDialog"}));
}

TEST_F(CommonDialogsTest, OpenDialogMultiSelectAndCanClose) {
    TOpenDialog dialog(nullptr);
    // Adding to the current options keeps the defaults, which a plain set would replace.
    dialog.SetOptions(dialog.GetOptions() + TOpenOptions{ofAllowMultiSelect});
    ScriptDialogOf<TOpenDialog>([](TOpenDialog* d) {
        d->GetFiles()->Add(u"a.rtf");
        d->GetFiles()->Add(u"b.rtf");
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    // The answer fills only the file list, so FileName has to come from its first entry.
    EXPECT_EQ(dialog.GetFileName(), u"a.rtf");
    EXPECT_EQ(dialog.GetFiles()->GetCount(), 2);

    // OK without a file name is no answer; OnCanClose may refuse.
    ScriptDialogOf<TOpenDialog>([](TOpenDialog*) { return true; });
    // A fresh dialog is needed here, because the one above already holds a.rtf as its file name.
    TOpenDialog empty(nullptr);
    EXPECT_FALSE(empty.Execute());

    TSaveDialog save(nullptr);
    save.SetFileName(u"old.txt");
    save.OnCanClose = [](TObject*, bool& CanClose) { CanClose = false; };
    ScriptDialogOf<TOpenDialog>([](TOpenDialog* d) {
        d->SetFileName(u"new.txt");
        return true;
    });
    // A refusal by OnCanClose ends like a cancel: Execute returns false and the name is old.txt
    // again, not the new.txt of the answer.
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.GetFileName(), u"old.txt");
}

TEST_F(CommonDialogsTest, FontColorPrintAndPageSetupAnswers) {
    TFontDialog font(nullptr);
    font.SetOptions({fdLimitSize, fdApplyButton});
    font.SetMinFontSize(8);
    font.SetMaxFontSize(24);
    // Any value but null will do as a start, so that the null found below proves OnApply has run.
    HWND applied = reinterpret_cast<HWND>(1);
    font.OnApply = [&](TObject*, HWND Wnd) { applied = Wnd; };
    ScriptDialogOf<TFontDialog>([](TFontDialog* d) {
        d->GetFont()->SetName(u"Courier New");
        d->GetFont()->SetSize(72);
        d->ClickApply();
        return true;
    });
    ASSERT_TRUE(font.Execute());
    EXPECT_EQ(font.GetFont()->GetName(), u"Courier New");
    EXPECT_EQ(font.GetFont()->GetSize(), 24) << "the size is kept in the limits";
    EXPECT_EQ(applied, nullptr);

    TColorDialog color(nullptr);
    ScriptDialogOf<TColorDialog>([](TColorDialog* d) {
        d->SetColor(clTeal);
        return true;
    });
    ASSERT_TRUE(color.Execute());
    EXPECT_EQ(color.GetColor(), clTeal);

    TPrintDialog print(nullptr);
    print.SetOptions({poPageNums});
    print.SetMinPage(1);
    print.SetMaxPage(10);
    ScriptDialogOf<TPrintDialog>([](TPrintDialog* d) {
        d->SetPrintRange(prPageNums);
        d->SetFromPage(8);
        d->SetToPage(40);
        d->SetCopies(2);
        return true;
    });
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(print.GetFromPage(), 8);
    // Page 40 is cut to the MaxPage of 10, while the first page, 8, lies within 1 to 10 and stays.
    EXPECT_EQ(print.GetToPage(), 10);
    EXPECT_EQ(print.GetCopies(), 2);

    TPageSetupDialog page(nullptr);
    page.SetOptions({psoMinMargins});
    page.SetMinMarginLeft(250);
    ScriptDialogOf<TPageSetupDialog>([](TPageSetupDialog* d) {
        d->SetMarginLeft(100);
        d->SetMarginTop(500);
        return true;
    });
    ASSERT_TRUE(page.Execute());
    // The left margin of 100 is raised to its minimum of 250. No minimum was set for the top, so
    // its 500 stays.
    EXPECT_EQ(page.GetMarginLeft(), 250);
    EXPECT_EQ(page.GetMarginTop(), 500);

    TPrinterSetupDialog setup(nullptr);
    EXPECT_FALSE(setup.Execute());
}

TEST_F(CommonDialogsTest, FindAndReplaceAreModeless) {
    TReplaceDialog dialog(nullptr);
    std::vector<std::string> events;
    dialog.OnFind = [&](TObject* Sender) {
        auto* d = static_cast<TReplaceDialog*>(Sender);
        events.push_back("find " + std::string(d->GetOptions().Contains(frFindNext) ? "next" : "?"));
    };
    // OnReplace serves both buttons; frReplaceAll in the options at the time of the call tells
    // them apart.
    dialog.OnReplace = [&](TObject* Sender) {
        auto* d = static_cast<TReplaceDialog*>(Sender);
        events.push_back(d->GetOptions().Contains(frReplaceAll) ? "replace all" : "replace");
    };
    dialog.OnClose = [&](TObject*) { events.push_back("close"); };

    EXPECT_THROW(dialog.ClickFindNext(), EInvalidOperation) << "not showing yet";
    // An answer queued for TFindDialog also serves a TReplaceDialog, which reaches it as its base
    // type.
    ScriptDialogOf<TFindDialog>([](TFindDialog* d) {
        d->SetFindText(u"cat");
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.GetShowing());
    // The second Execute needs no answer of its own and adds no entry to DialogsShown, so the
    // count stays at one.
    EXPECT_TRUE(dialog.Execute()) << "a showing dialog just shows again";
    EXPECT_EQ(DialogsShown().size(), 1u);

    dialog.SetReplaceText(u"dog");
    dialog.ClickFindNext();
    dialog.ClickReplace();
    dialog.ClickReplaceAll();
    dialog.CloseDialog();
    dialog.CloseDialog(); // closed already: nothing
    EXPECT_EQ(events, (std::vector<std::string>{"find next", "replace", "replace all", "close"}));
    EXPECT_EQ(dialog.GetFindText(), u"cat");
    EXPECT_FALSE(dialog.GetOptions().Contains(frReplace));
    EXPECT_TRUE(dialog.GetOptions().Contains(frDown));
}

TEST_F(CommonDialogsTest, DialogsStreamTheirProperties) {
    const String text = u"object OpenDialog1: TOpenDialog\n"
                        u"  DefaultExt = 'rtf'\n"
                        u"  Filter = 'Rich Text Files (*.RTF)|*.RTF'\n"
                        u"  Options = [ofOverwritePrompt, ofEnableSizing]\n"
                        u"end\n";
    // This pointer is the owner handed to the helper and must outlive every use of dialog, which
    // is never deleted here.
    std::unique_ptr<TComponent> read;
    auto* dialog = test::ReadFormTextAs<TOpenDialog>(text, read);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDefaultExt(), u"rtf");
    EXPECT_EQ(dialog->GetOptions(), (TOpenOptions{ofOverwritePrompt, ofEnableSizing}));
    // The text names no FilterIndex, so this is the value a new dialog starts with.
    EXPECT_EQ(dialog->GetFilterIndex(), 1);
}

} // namespace
} // namespace velmora
