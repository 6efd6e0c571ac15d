// The rich edit's editor window: what it keeps when it closes, its menus
// from the options, its texts, keys, status bar, file and print commands,
// and the page-setup dialog.
#include "richedit/kxrich.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "richedit/kxricheditbar.h"
#include "richedit/kxruler.h"

#include "foundation/kxintl.h"
#include "platform/controls/menus.h"
#include "platform/controls/statusbar.h"
#include "platform/printing/pagesetup.h"
#include "platform/printing/printers.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/dialogscript.h"
#include "tests/support/tempfiles.h"

#include <fstream>
#include <sstream>

namespace velmora {
namespace {

// Without its codes this reads "bold plain": ten characters, the first four of them bold. The
// texts and selection lengths in the tests below build on that.
const String kRtf = u"{\\rtf1\\ansi {\\b bold} plain}";

// Fixture for the editor window. The window edits a working copy, RichEdit1, and the source
// control takes the result only when Execute is confirmed. What happens in the window is therefore
// checked inside the script, and what was kept is checked on the source afterwards.
class KxRichEditWindowTest : public test::LooksTest {
protected:
    void SetUp() override {
        test::LooksTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        source = new TkxDBRichEdit(form);
        source->SetParent(form);
        source->SetBounds(10, 10, 300, 150);
        source->HandleNeeded();
        source->SetRtfText(kRtf);
        // Loading comes first and the flag is cleared after it, so a modified source later on can
        // only come from the editor.
        source->SetModified(false);
        // The scripted answers are shared between tests, so leftovers are dropped before each one.
        ScriptedDialogs().Clear();
    }
    void TearDown() override {
        delete form;
        // Style and theming apply to the whole application. They are put back once the form is
        // gone, so a test that changes the look does not affect the next.
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        test::LooksTest::TearDown();
    }
    // Runs the editor with Act on its window; whether it was confirmed.
    Boolean RunEditor(std::function<void(TkxRichEditForm*)> Act) {
        Boolean shown = false;
        // Locals are captured by reference, which holds because Execute returns only after the
        // window has closed.
        Responder.OnModalForm([&, Act](TCustomForm* Form) {
            auto* window = dynamic_cast<TkxRichEditForm*>(Form);
            ASSERT_NE(window, nullptr);
            shown = true;
            Act(window);
        });
        const Boolean confirmed = source->Execute();
        // Catches a run in which the window never appeared. Otherwise the checks inside the script
        // would be skipped without a word.
        EXPECT_TRUE(shown);
        return confirmed;
    }
    static void Change(TkxRichEditForm* W) {
        // An empty selection at the very start makes this an insertion, giving "new bold plain".
        // The modified flag is then set explicitly, as the exit question depends on it.
        W->RichEdit1->SetSelStart(0);
        W->RichEdit1->SetSelLength(0);
        W->RichEdit1->SetSelText(u"new ");
        W->RichEdit1->SetModified(true);
    }
    static void PostMenu(TkxRichEditForm* W, TMenuItem* Item) {
        // The command is posted, so the message loop handles it and not the script itself. A high
        // word of 0 marks a WM_COMMAND as coming from a menu.
        PostMessage(W->GetHandle(), WM_COMMAND, MAKEWPARAM(Item->GetCommand(), 0), 0);
    }
    // SC_CLOSE is the system command that the close button of the window frame gives.
    static void PostFrameClose(TkxRichEditForm* W) { PostMessage(W->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }
    // Sent to the edit and not to the window, as a key typed into the text would be. VK_ESCAPE has
    // the same value as the Escape character.
    static void PostEscape(TkxRichEditForm* W) { PostMessage(W->RichEdit1->GetHandle(), WM_CHAR, VK_ESCAPE, 0); }
    void SetOption(TkxRichEditOption Option, Boolean On) {
        // The options are read, changed and set as a whole, so the other options stay as they
        // were.
        TkxRichEditOptions o = source->GetEditorOptions();
        if (On) o.Include(Option);
        else o.Exclude(Option);
        source->SetEditorOptions(o);
    }

    TForm* form = nullptr;
    TkxDBRichEdit* source = nullptr;
};

// ---- closing

// Each way out, with and without reoNoConfirmation, and each answer to the
// exit question: a close that carries Cancel never keeps the changes unless
// the user says Yes; a close from the frame keeps them under the option.
TEST_F(KxRichEditWindowTest, ClosingKeepsOnlyWhatTheUserChose) {
    // SaveExit is the way that never asks. The exit and frame rows without confirmation differ in
    // their result: the first drops the changes, the second keeps them.
    enum TPath { Exit, Escape, Frame, SaveExit };
    struct Case {
        const char* Name;
        TPath Path;
        Boolean NoConfirmation;
        std::vector<Integer> Answers; // one per question; a Cancel asks again
        Boolean Kept;
    } cases[] = {
        {"exit, yes", Exit, false, {mrYes}, true},
        {"exit, no", Exit, false, {mrNo}, false},
        {"exit, cancel then no", Exit, false, {mrCancel, mrNo}, false},
        {"exit without confirmation", Exit, true, {}, false},
        {"escape, yes", Escape, false, {mrYes}, true},
        {"escape, no", Escape, false, {mrNo}, false},
        {"escape without confirmation", Escape, true, {}, false},
        {"frame, yes", Frame, false, {mrYes}, true},
        {"frame, no", Frame, false, {mrNo}, false},
        {"frame, cancel then yes", Frame, false, {mrCancel, mrYes}, true},
        {"frame without confirmation", Frame, true, {}, true},
        {"save and exit", SaveExit, false, {}, true},
        {"save and exit without confirmation", SaveExit, true, {}, true},
    };
    // Needed for the Escape rows, which would otherwise undo the change and not close the window.
    SetOption(reoCloseOnEscape, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every row starts from the same unmodified text, whatever the row before it left in the
        // source.
        source->ILines()->Clear();
        source->SetRtfText(kRtf);
        source->SetModified(false);
        SetOption(reoNoConfirmation, c.NoConfirmation);
        ScriptedDialogs().Clear();
        // The answers are queued before the window opens and are used up in order, one per
        // question.
        for (Integer a : c.Answers) ScriptedDialogs().Answer(a);
        const Boolean confirmed = RunEditor([&](TkxRichEditForm* W) {
            Change(W);
            // one attempt per question, and one more after a Cancel
            const std::size_t attempts = std::max<std::size_t>(1, c.Answers.size());
            // All closes are posted at once. In "frame, cancel then yes" the first one asks and
            // gets Cancel, the window stays open, and the second asks again and gets Yes. A row
            // without answers still needs one close, hence the minimum of 1.
            for (std::size_t i = 0; i < attempts; ++i) {
                switch (c.Path) {
                case Exit: PostMenu(W, W->Exit1); break;
                case Escape: PostEscape(W); break;
                case Frame: PostFrameClose(W); break;
                case SaveExit: PostMenu(W, W->SaveExit1); break;
                }
            }
        });
        EXPECT_EQ(confirmed, c.Kept);
        EXPECT_EQ(source->GetText(), c.Kept ? u"new bold plain" : u"bold plain");
        // Changes that were dropped must not mark the source as modified either.
        EXPECT_EQ(source->GetModified(), c.Kept);
        // Together these two counts show that no question came unasked for and that no queued
        // answer was left over.
        EXPECT_EQ(ScriptedDialogs().Asked().size(), c.Answers.size());
        EXPECT_EQ(ScriptedDialogs().Unanswered(), 0);
        for (const TDialogRequest& r : ScriptedDialogs().Asked())
            EXPECT_EQ(r.Text, kxInternational->GetUserMessages()->GetRichEditExitWarning());
    }
}

TEST_F(KxRichEditWindowTest, AnUnchangedTextClosesWithoutAQuestion) {
    // Both helpers are static, so their addresses are plain function pointers of one type and can
    // share the list.
    for (auto post : {&KxRichEditWindowTest::PostFrameClose, &KxRichEditWindowTest::PostEscape}) {
        SetOption(reoCloseOnEscape, true);
        ScriptedDialogs().Clear();
        // Closing without a change counts as not confirmed, so Execute gives false although
        // nothing was lost.
        EXPECT_FALSE(RunEditor([&](TkxRichEditForm* W) { post(W); }));
        EXPECT_TRUE(ScriptedDialogs().Asked().empty());
        EXPECT_EQ(source->GetText(), u"bold plain");
    }
}

// Without reoCloseOnEscape Escape undoes the last change.
TEST_F(KxRichEditWindowTest, WithoutCloseOnEscapeEscapeUndoes) {
    SetOption(reoCloseOnEscape, false);
    String afterEscape;
    RunEditor([&](TkxRichEditForm* W) {
        W->RichEdit1->SetFocus();
        TypeText(u"x");
        ASSERT_EQ(W->RichEdit1->GetText(), u"xbold plain");
        PressKey(VK_ESCAPE);
        afterEscape = W->RichEdit1->GetText();
        // Escape was used for the undo, so the window has to be open still; the script then closes
        // it itself.
        EXPECT_EQ(W->GetModalResult(), mrNone);
        W->SetModalResult(mrOk);
    });
    EXPECT_EQ(afterEscape, u"bold plain");

    // Ctrl+Z undoes one step (the menu's shortcut and the key release share it)
    String afterUndo;
    RunEditor([&](TkxRichEditForm* W) {
        W->RichEdit1->SetFocus();
        TypeText(u"x");
        // The End key between the two letters splits the typing into two undo steps. Without it
        // one undo could take both letters and the result would say nothing.
        PressKey(VK_END);
        TypeText(u"y");
        PressKey(u'Z', {ssCtrl});
        afterUndo = W->RichEdit1->GetText();
        W->SetModalResult(mrOk);
    });
    // Only the y is gone. If the shortcut and the key release each undid a step, the x would be
    // gone as well.
    EXPECT_EQ(afterUndo, u"xbold plain");
}

// Ctrl+B makes plain text bold and, again, plain; Ctrl+I and Ctrl+U toggle
// likewise.
TEST_F(KxRichEditWindowTest, ControlKeysToggleTheSelectionsStyle) {
    // loaded whole: put over the fixture's selection the text would take its
    // bold
    source->ILines()->Clear();
    source->SetRtfText(u"{\\rtf1\\ansi plain text}");
    RunEditor([&](TkxRichEditForm* W) {
        TkxDBRichEdit* e = W->RichEdit1;
        e->SetFocus();
        e->SetSelStart(0);
        // Selects the word "plain", which has no style at the start.
        e->SetSelLength(5);
        EXPECT_TRUE(e->GetSelAttributes()->GetStyle().Empty());
        const struct {
            Char Letter;
            TFontStyle Style;
        } keys[] = {{u'B', fsBold}, {u'I', fsItalic}, {u'U', fsUnderline}};
        for (const auto& k : keys) {
            SCOPED_TRACE(char(k.Letter));
            PressKey(k.Letter, {ssCtrl});
            // The set must hold this one style and no other. That works for each key because the
            // second press takes its style away before the next key is tried.
            EXPECT_EQ(e->GetSelAttributes()->GetStyle(), TFontStyles{k.Style});
            PressKey(k.Letter, {ssCtrl});
            EXPECT_TRUE(e->GetSelAttributes()->GetStyle().Empty());
        }
        EXPECT_EQ(e->GetText(), u"plain text");
        W->SetModalResult(mrCancel);
    });
}

// ---- menus, texts, status bar

TEST_F(KxRichEditWindowTest, MenusFollowTheOptions) {
    struct Case {
        const char* Name;
        TkxRichEditOptions Options;
        Boolean ReadOnly;
        Boolean SpellCheck;
        // Names of components with the visibility expected; a row lists only the ones that matter
        // to it.
        std::vector<std::pair<const char*, Boolean>> Visible;
    } cases[] = {
        {"defaults",
         TkxRichEditOptions{reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowPrint, reoShowPrintPreview,
                            reoShowPageSetup, reoShowStatusBar, reoShowInsertObject, reoShowSpellCheck},
         false,
         false,
         {{"Load1", true}, {"FileSep1", true}, {"FileSep2", true}, {"Tools1", false}, {"Insert1", true},
          {"Format1", true}, {"View1", true}, {"StatusBar", true}}},
        {"save as alone",
         TkxRichEditOptions{reoShowSaveAs},
         false,
         false,
         {{"Load1", false}, {"SaveAs1", true}, {"SaveExit1", false}, {"FileSep1", false}, {"FileSep2", false},
          {"PageSetup1", false}, {"Print1", false}, {"Insert1", false}, {"StatusBar", false}}},
        {"spell check with a handler",
         TkxRichEditOptions{reoShowSpellCheck},
         false,
         true,
         {{"Tools1", true}, {"Spelling1", true}}},
        {"read only",
         TkxRichEditOptions{reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowStatusBar, reoShowSpellCheck,
                            reoShowInsertObject, reoShowPrint},
         true,
         true,
         {{"Load1", false}, {"SaveAs1", false}, {"SaveExit1", false}, {"Format1", false}, {"View1", false},
          {"Tools1", false}, {"Insert1", false}, {"StatusBar", false}, {"Print1", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All rows use the same source, so each sets options, read-only state and handler anew.
        // The handler is cleared first, or the one from an earlier row would stay.
        source->SetEditorOptions(c.Options);
        source->SetReadOnly(c.ReadOnly);
        source->OnSpellCheck = nullptr;
        if (c.SpellCheck) source->OnSpellCheck = [](TObject*) {};
        RunEditor([&](TkxRichEditForm* W) {
            for (const auto& [name, visible] : c.Visible) {
                SCOPED_TRACE(name);
                // A name may belong to a control, such as StatusBar, or to a menu item, so both
                // casts are tried and one of them has to succeed.
                auto* control = dynamic_cast<TControl*>(W->FindComponent(Utf8ToString(name)));
                auto* item = dynamic_cast<TMenuItem*>(W->FindComponent(Utf8ToString(name)));
                ASSERT_TRUE(control || item);
                EXPECT_EQ(control ? control->GetVisible() : item->GetVisible(), visible);
            }
            // Holds in every row: the check mark in the View menu agrees with the bar itself.
            EXPECT_EQ(W->StatusBar1->GetChecked(), W->StatusBar->GetVisible());
            W->SetModalResult(mrCancel);
        });
    }
}

TEST_F(KxRichEditWindowTest, TextsComeFromTheGlobalTextsAndShortcutsGetATab) {
    TkxRichEditMenuLabels* labels = kxInternational->GetRichEdit()->GetMenuLabels();
    labels->SetFileCaption(u"&Datei");
    // An empty caption does not blank the menu; the item keeps its own text, &Redo here and
    // &Insert below.
    labels->SetRedoCaption(u"");
    labels->SetInsertCaption(u"");
    source->SetEditorOptions(TkxRichEditOptions{reoShowHints, reoShowSaveExit});
    RunEditor([&](TkxRichEditForm* W) {
        EXPECT_EQ(W->File1->GetCaption(), u"&Datei");
        EXPECT_EQ(W->Redo1->GetCaption(), u"&Redo");
        EXPECT_EQ(W->Insert1->GetCaption(), u"&Insert");
        EXPECT_EQ(W->SaveExit1->GetHint(), kxInternational->GetRichEdit()->GetSaveExitHint());
        EXPECT_EQ(W->Load1->GetHint(), kxInternational->GetRichEdit()->GetLoadButtonHint());
        // Called directly at normal resolution. It adds a tab to the captions of items with a
        // shortcut; Exit1 has none and keeps its caption as it is.
        W->FixMenus(W->MainMenu1->GetItems());
        EXPECT_EQ(W->SaveExit1->GetCaption(), labels->GetSaveExitCaption() + u"\t");
        EXPECT_EQ(W->Exit1->GetCaption(), labels->GetExitCaption());
        EXPECT_EQ(W->FindNext1->GetCaption(), labels->GetFindNextCaption() + u"\t");
        W->SetModalResult(mrCancel);
    });
}

// Above 96 dots per inch the menus take the large images, recoloured, and a
// tab after every caption with a shortcut.
TEST_F(KxRichEditWindowTest, HiResScreensGetTheLargeMenuImages) {
    Screen->SetPixelsPerInch(144);
    source->SetEditorOptions(source->GetEditorOptions() + TkxRichEditOptions{reoShowMainMenuIcons});
    RunEditor([&](TkxRichEditForm* W) {
        EXPECT_EQ(W->MainMenu1->GetImages(), W->RichEditButtonIcons200);
        EXPECT_EQ(W->SaveExit1->GetCaption(),
                  kxInternational->GetRichEdit()->GetMenuLabels()->GetSaveExitCaption() + u"\t");
        // File1 has no shortcut, so its caption gets no tab even here.
        EXPECT_EQ(W->File1->GetCaption(), kxInternational->GetRichEdit()->GetMenuLabels()->GetFileCaption());
        W->SetModalResult(mrCancel);
    });
    // Checks the ordinary images and also puts the screen back for the tests that follow.
    Screen->SetPixelsPerInch(96);
    RunEditor([&](TkxRichEditForm* W) {
        EXPECT_EQ(W->MainMenu1->GetImages(), W->ImageList1);
        W->SetModalResult(mrCancel);
    });
}

TEST_F(KxRichEditWindowTest, EditMenuStateFollowsTheSelectionAndTheStatusBarTheLocks) {
    Byte keys[256] = {};
    // The lowest bit of a key's state says that it is toggled on. It is set before the window
    // opens, so the status bar shows NUM from the start.
    keys[VK_NUMLOCK] = 1;
    SetKeyboardState(keys);
    RunEditor([&](TkxRichEditForm* W) {
        TStatusPanels* panels = W->StatusBar->GetPanels();
        EXPECT_EQ(panels->GetItems(2)->GetText(), kxInternational->GetRichEdit()->GetNUMLockCaption());
        EXPECT_EQ(panels->GetItems(1)->GetText(), u"");
        W->RichEdit1->SetSelLength(0);
        // The script refreshes the menu itself so that the new selection shows in it at once.
        W->RefreshControls();
        EXPECT_FALSE(W->Cut1->GetEnabled());
        // Copy1 changes its picture with its state: 33 with nothing selected, 19 with a selection.
        EXPECT_EQ(W->Copy1->GetImageIndex(), 33);
        EXPECT_TRUE(W->SelectAll1->GetEnabled());
        EXPECT_FALSE(W->FindNext1->GetEnabled());
        W->RichEdit1->SetSelStart(0);
        // The first four characters are "bold", so Clear below leaves " plain" with its leading
        // space.
        W->RichEdit1->SetSelLength(4);
        W->RefreshControls();
        EXPECT_TRUE(W->Cut1->GetEnabled());
        EXPECT_TRUE(W->Clear1->GetEnabled());
        EXPECT_EQ(W->Copy1->GetImageIndex(), 19);
        W->Clear1->Click();
        EXPECT_EQ(W->RichEdit1->GetText(), u" plain");
        W->SetModalResult(mrCancel);
    });
    // The keyboard state outlives the window, so Num Lock is switched off again.
    const Byte none[256] = {};
    SetKeyboardState(none);
}

// ---- the bar on the window

TEST_F(KxRichEditWindowTest, TheBarShowsWhatTheEditorOptionsAskAndTheViewMenuToggles) {
    // The format bar is left out on purpose, so that the first click on its menu item below has to
    // show it.
    source->SetEditorOptions(TkxRichEditOptions{reoShowToolBar, reoShowRuler, reoShowLoad, reoShowHints,
                                                reoShowInsertObject, reoShowStatusBar});
    RunEditor([&](TkxRichEditForm* W) {
        ASSERT_NE(W->RichEditBar1, nullptr);
        EXPECT_EQ(W->RichEdit1, W->RichEditBar1->GetRichEdit());
        // While the window is open the source points to the working copy, which is the same edit
        // the bar and the ruler are tied to.
        EXPECT_EQ(source->DialogRichEdit, W->RichEdit1);
        // The bar gets only the options that concern it; the status bar and insert-object options
        // are not passed on.
        EXPECT_EQ(W->RichEditBar1->GetOptions(),
                  (TkxRichEditBarOptions{rebShowToolBar, rebShowRuler, rebShowLoad, rebShowHints}));
        ASSERT_NE(W->RulerPanel, nullptr);
        EXPECT_EQ(W->RulerPanel->RichEdit, W->RichEdit1);
        TkxRichBarFrame* f = W->RichEditBar1->GetRichEditBarFrame();
        EXPECT_FALSE(f->FormatOptionsButton->GetVisible());
        // The separator has to follow its button, whether or not the button is shown on this
        // system.
        EXPECT_EQ(f->Sep6->GetVisible(), f->InsertObjectButton->GetVisible());
        EXPECT_TRUE(W->Toolbar1->GetChecked());
        EXPECT_FALSE(W->FormatBar1->GetChecked());
        EXPECT_TRUE(W->Ruler1->GetChecked());
        EXPECT_EQ(W->Load1->GetHint(), f->LoadButton->GetHint());
        // the status bar sits right below the bar
        EXPECT_EQ(W->StatusBar->GetTop(), W->RichEditBar1->GetTop() + W->RichEditBar1->GetHeight());

        W->FormatBar1->Click();
        EXPECT_TRUE(W->GetFormatBar()->GetVisible());
        EXPECT_TRUE(W->FormatBar1->GetChecked());
        W->Toolbar1->Click();
        EXPECT_FALSE(W->GetToolBar()->GetVisible());
        EXPECT_FALSE(W->Toolbar1->GetChecked());
        // The ruler is switched through the bar's options, while the tool bar, format bar and
        // status bar are checked by their own visibility.
        W->Ruler1->Click();
        EXPECT_FALSE(W->RichEditBar1->GetOptions().Contains(rebShowRuler));
        EXPECT_FALSE(W->Ruler1->GetChecked());
        W->StatusBar1->Click();
        EXPECT_FALSE(W->StatusBar->GetVisible());
        W->SetModalResult(mrCancel);
    });
}

// On the window the bar's file buttons run the window's handlers, which
// ask the source control's events first.
TEST_F(KxRichEditWindowTest, TheBarsFileButtonsRunTheWindowsHandlers) {
    std::vector<String> heard;
    // Setting DoDefault to false tells the window that the event has done the work, so its own
    // dialog must stay away.
    source->OnMenuLoadClick = [&](TForm*, TkxCustomRichEdit*, Boolean& DoDefault) {
        heard.push_back(u"load");
        DoDefault = false;
    };
    source->OnMenuSaveAsClick = [&](TForm*, TkxCustomRichEdit*, Boolean& DoDefault) {
        heard.push_back(u"save as");
        DoDefault = false;
    };
    source->OnMenuPrintClick = [&](TForm*, TkxCustomRichEdit*, Boolean& DoDefault) {
        heard.push_back(u"print");
        DoDefault = false;
    };
    RunEditor([&](TkxRichEditForm* W) {
        TkxRichBarFrame* f = W->RichEditBar1->GetRichEditBarFrame();
        // The list may already hold dialogs from earlier on, so its length is compared before and
        // after the clicks.
        const std::size_t shown = test::DialogsShown().size();
        f->LoadButton->Click();
        f->SaveAsButton->Click();
        f->PrintButton->Click();
        EXPECT_EQ(test::DialogsShown().size(), shown);
        W->SetModalResult(mrCancel);
    });
    EXPECT_EQ(heard, (std::vector<String>{u"load", u"save as", u"print"}));
}

// An Escape that closes a format-bar combo's drop-down leaves the window
// open; the next Escape closes it.
TEST_F(KxRichEditWindowTest, EscapeOnADroppedComboOnlyClosesTheDropDown) {
    SetOption(reoCloseOnEscape, true);
    // Starts as mrOk, so the check for mrNone below can pass only if the script got as far as
    // recording it.
    TModalResult afterFirst = mrOk;
    RunEditor([&](TkxRichEditForm* W) {
        TkxDBComboBox* combo = W->RichEditBar1->GetRichEditBarFrame()->FontNameCombo;
        // The bar's combo needs this hook to tell the window about an Escape that belongs to the
        // drop-down.
        ASSERT_TRUE(combo->OnHandleDropDownKeys);
        combo->SetFocus();
        combo->DropDown();
        ASSERT_TRUE(combo->IsDroppedDown());
        PressKey(VK_ESCAPE); // the drop-down takes it
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_FALSE(W->SkipClose); // used up by that Escape
        afterFirst = W->GetModalResult();
        // The drop-down is closed and SkipClose is down again, so this Escape reaches the window.
        // The script sets no modal result: the run ends because the key closes the form, and the
        // unchanged text raises no question.
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(afterFirst, mrNone);
    EXPECT_EQ(source->GetText(), u"bold plain");
}

// ---- files and printing

TEST_F(KxRichEditWindowTest, LoadAndSaveAsGoThroughTheDialogsAndTheSourcesEvents) {
    test::TTempFolder folder{"velmora-richwin"};
    const String rtfFile = Utf8ToString(folder.File("notes.rtf"));
    const String txtFile = Utf8ToString(folder.File("notes.txt"));
    {
        // The stream is a temporary and closes at the end of this statement, so the whole file is
        // on disk before the window loads it.
        std::ofstream(StringToUtf8(rtfFile)) << "{\\rtf1\\ansi loaded {\\i text}}";
    }
    Integer saveAsEvents = 0;
    source->OnMenuSaveAsClick = [&](TForm* Form, TkxCustomRichEdit* RichEdit, Boolean& DoDefault) {
        EXPECT_TRUE(dynamic_cast<TkxRichEditForm*>(Form));
        // The event is given the window's working copy, not the source control that holds the
        // handler.
        EXPECT_EQ(RichEdit->GetName(), u"RichEdit1");
        // The first call gives 1 > 1, false, and stops the dialog; the calls after it give true
        // and let it run.
        DoDefault = ++saveAsEvents > 1; // the first one is taken over
    };
    RunEditor([&](TkxRichEditForm* W) {
        // Dialogs are scripted before the click, as the click shows them and waits. Returning true
        // stands for OK, false for Cancel.
        test::ScriptDialogOf<TOpenDialog>([&](TOpenDialog* d) {
            d->SetFileName(rtfFile);
            return true;
        });
        W->Load1->Click();
        EXPECT_EQ(W->RichEdit1->GetText(), u"loaded text");

        const std::size_t shown = test::DialogsShown().size();
        W->SaveAs1->Click(); // the handler said no
        EXPECT_EQ(test::DialogsShown().size(), shown);

        test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
            d->SetFileName(txtFile);
            // The second filter saves plain text, although the name alone could suggest that too;
            // the file is read back at the end.
            d->SetFilterIndex(2);
            return true;
        });
        W->SaveAs1->Click();
        // Saving as text must switch the edit to plain text only for the save. Left on, it would
        // cost the formatting when the window is confirmed.
        EXPECT_FALSE(W->RichEdit1->GetPlainText());

        // an existing file is kept unless the user agrees
        ScriptedDialogs().Answer(mrNo);
        test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
            d->SetFileName(txtFile);
            // The first filter would write RTF over the text file. With the answer No the file
            // keeps its plain text, which the check at the end can tell from an RTF header.
            d->SetFilterIndex(1);
            return true;
        });
        W->SaveAs1->Click();
        ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
        EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"OK to overwrite " + txtFile);
        W->SetModalResult(mrOk);
    });
    std::ifstream in(StringToUtf8(txtFile));
    std::stringstream text;
    text << in.rdbuf();
    // Only the eleven characters of "loaded text" are compared, so a line end after them does not
    // matter.
    EXPECT_EQ(text.str().substr(0, 11), "loaded text");
    EXPECT_EQ(source->GetText(), u"loaded text");
}

TEST_F(KxRichEditWindowTest, PrintAsksWithCollationAndPrintsTheWorkingCopy) {
    test::TTempFolder folder{"velmora-richwin"};
    const String pdf = Utf8ToString(folder.File("notes.pdf"));
    source->SetPrintJobName(u"Customer notes");
    Boolean printEvent = false;
    // The handler leaves DoDefault as it is, so the window goes on to its own print dialog.
    source->OnMenuPrintClick = [&](TForm*, TkxCustomRichEdit*, Boolean&) { printEvent = true; };
    RunEditor([&](TkxRichEditForm* W) {
        test::ScriptDialogOf<TPrintDialog>([](TPrintDialog* d) {
            EXPECT_TRUE(d->GetCollate());
            return false;
        });
        W->Print1->Click();
        // A cancelled print dialog must not produce any output.
        EXPECT_FALSE(FileExists(pdf));
        test::ScriptDialogOf<TPrintDialog>([](TPrintDialog*) { return true; });
        // The printer object is shared, so printer and file name are chosen before the click that
        // prints to them.
        Printer()->SetPrinterIndex(1);
        Printer()->SetFileName(pdf);
        W->Print1->Click();
        EXPECT_EQ(Printer()->GetLastFileName(), pdf);
        // The window is cancelled, yet the print was made: printing takes the working copy and
        // does not wait for the changes to be confirmed.
        W->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(printEvent);
    EXPECT_TRUE(FileExists(pdf));
}

// Margins go to the dialog in the units' thousandths (hundredths of a
// millimetre for centimetres) and come back divided by 1000; Cancel
// changes nothing.
TEST_F(KxRichEditWindowTest, PageSetupTakesAndGivesTheMarginsInTheUnits) {
    TkxDBRichEdit* e = source;
    e->SetMeasurementUnits(muCentimeters);
    e->GetPrintMargins()->SetLeft(1);
    TPageSetupDlg seen;
    SetPageSetupResponder([&](TPageSetupDlg& d) {
        // A copy is kept before the fields are changed, so the checks see what the dialog was
        // given and not what it gave back.
        seen = d;
        d.rtMargin.Left = 25;
        d.DevMode.dmPaperSize = DMPAPER_A4;
        d.DevMode.dmOrientation = DMORIENT_LANDSCAPE;
        return true;
    });
    TkxPageSetupDialog dialog(nullptr);
    // The dialog reads and writes the margins of this edit, so it has to be set before Execute.
    dialog.RichEdit1 = e;
    ASSERT_TRUE(dialog.Execute());
    // A margin of 1 cm times 1000 is 1000 hundredths of a millimetre, or 10 mm. On the way back 25
    // becomes 25 / 1000 = 0.025.
    EXPECT_EQ(seen.rtMargin.Left, 1000);
    EXPECT_TRUE(seen.Flags & PSD_INHUNDREDTHSOFMILLIMETERS);
    EXPECT_TRUE(seen.Flags & PSD_MARGINS);
    EXPECT_DOUBLE_EQ(e->GetPrintMargins()->GetLeft(), 0.025);
    EXPECT_EQ(e->GetPrintPageSize(), DMPAPER_A4);
    // The paper size is kept in the edit, but the orientation goes to the shared printer object.
    EXPECT_EQ(Printer()->GetOrientation(), poLandscape);

    SetPageSetupResponder([](TPageSetupDlg& d) {
        // The margin is changed and the dialog cancelled at once; had it been taken, the left
        // margin would be 9.
        d.rtMargin.Left = 9000;
        return false;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_DOUBLE_EQ(e->GetPrintMargins()->GetLeft(), 0.025);
    EXPECT_EQ(e->GetPrintPageSize(), DMPAPER_A4);

    // from the File menu, in inches; confirmed, the source takes the margins
    e->SetMeasurementUnits(muInches);
    SetPageSetupResponder([&](TPageSetupDlg& d) {
        seen = d;
        d.rtMargin.Top = 1500;
        return true;
    });
    EXPECT_TRUE(RunEditor([&](TkxRichEditForm* W) {
        // This changes the margins of the working copy. They reach the source only because the
        // window is then confirmed, 1500 thousandths of an inch as 1.5.
        W->PageSetup1->Click();
        W->SetModalResult(mrOk);
    }));
    EXPECT_TRUE(seen.Flags & PSD_INTHOUSANDTHSOFINCHES);
    EXPECT_DOUBLE_EQ(source->GetPrintMargins()->GetTop(), 1.5);
    // The responder is global and refers to a local of this test, so it has to be removed before
    // the test returns.
    SetPageSetupResponder(nullptr);
}

// ---- looks

TEST_F(KxRichEditWindowTest, TheWindowPaintsInEveryLook) {
    source->SetEditorOptions(source->GetEditorOptions() + TkxRichEditOptions{reoShowStatusBar});
    std::vector<std::size_t> colours;
    RunEditor([&](TkxRichEditForm* W) {
        colours = SnapshotInEveryLook(W, "richeditform");
        W->SetModalResult(mrCancel);
    });
    ASSERT_EQ(colours.size(), 3u);
    // One count of colours per look. More than two means that something was really drawn, as a
    // blank window would have fewer.
    for (std::size_t n : colours) EXPECT_GT(n, 2u);
}

} // namespace
} // namespace velmora
