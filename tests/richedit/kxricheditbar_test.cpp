// The rich edit bar: its layout from the options, each command clicked as a
// user clicks it against the embedded rich edit's text and formats, the
// buttons following the selection, the colour menu's drawing, and the bar
// in the three looks.
#include "richedit/kxricheditbar.h"

#include "richedit/kxriched.h"
#include "richedit/kxruler.h"

#include "buttons/kxtoolbar.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxintl.h"
#include "platform/classes/filer.h"
#include "platform/controls/bevel.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/dialogscript.h"
#include "tests/support/menuscript.h"
#include "tests/support/tempfiles.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace velmora {
namespace {

// Puts a bar on a form and gives the tests short names for its frame and its embedded rich edit.
// The tests drive the frame's buttons and combos and then read the result from the rich edit.
class KxRichEditBarTest : public test::LooksTest {
protected:
    void SetUp() override {
        test::LooksTest::SetUp();
        form = ShowForm(Bounds(0, 0, 700, 400));
        bar = new TkxRichEditBar(form);
        bar->SetName(u"RichEditBar1");
        bar->SetParent(form);
        bar->SetBounds(0, 0, 680, 360);
        bar->HandleNeeded();
        f = bar->GetRichEditBarFrame();
        edit = bar->GetRichEdit();
        edit->HandleNeeded();
        // The tests count on the positions in this text: "Notes" is 0 to 4, the space after it 5,
        // and "on" starts at 6. The first five characters are selected at the start.
        edit->SetText(u"Notes on the customer");
        Select(0, 5);
    }
    void TearDown() override {
        delete form;
        test::LooksTest::TearDown();
    }
    void Select(Integer Start, Integer Length) {
        // The start has to be set first, because setting it collapses the selection to length 0.
        // The refresh then brings the buttons up to date without waiting for a message.
        edit->SetSelStart(Start);
        edit->SetSelLength(Length);
        bar->RefreshControls();
    }
    // Read from the rich edit rather than from the buttons, so a test can compare what the text
    // has with what the bar shows.
    TkxParaFormat2 Para() {
        TkxParaFormat2 pf;
        edit->GetParaFormat(pf);
        return pf;
    }
    TForm* form = nullptr;
    TkxRichEditBar* bar = nullptr;
    TkxRichBarFrame* f = nullptr;
    TkxDBRichEdit* edit = nullptr;
};

// ---- layout

TEST_F(KxRichEditBarTest, FrameMovesItsPanelIntoTheBarAroundTheRichEdit) {
    ASSERT_NE(f, nullptr);
    // The frame is only the source of the controls: its panel is moved into the bar and the frame
    // itself stays hidden, as checked below.
    EXPECT_EQ(f->RichEditBar->GetParent(), bar);
    EXPECT_EQ(f->RichEditBar->GetAlign(), alClient);
    EXPECT_EQ(edit->GetParent(), f->RichEditBar);
    // Parent and owner differ: the rich edit is shown inside the panel but belongs to the bar.
    // Together with the subcomponent style, this lets its properties be saved as part of the bar.
    EXPECT_EQ(edit->GetOwner(), bar);
    EXPECT_EQ(edit->GetName(), u"RichEdit");
    EXPECT_TRUE(edit->GetComponentStyle().Contains(csSubComponent));
    EXPECT_EQ(f->RichEdit1, edit);
    ASSERT_NE(f->kxRulerPanel, nullptr);
    EXPECT_EQ(f->kxRulerPanel->RichEdit, edit);
    EXPECT_FALSE(f->GetVisible());
    EXPECT_EQ(bar->GetOptions(), DefaultRichEditBarOptions());
    EXPECT_EQ(edit->GetGutterWidth(), 6);
    EXPECT_FALSE(edit->GetHideSelection());
}

TEST_F(KxRichEditBarTest, OptionsStackTheBarsRulerAndRichEdit) {
    // The heights are read once, before any option changes, and the expected positions are worked
    // out from them instead of being fixed numbers, so the test does not depend on the font or the
    // look.
    const Integer inner = f->RichEditBar->GetHeight();
    const Integer tool = f->Toolbar->GetHeight(), format = f->FormatBar->GetHeight();
    const Integer ruler = f->kxRulerPanel->GetHeight();
    const struct {
        const char* Name;
        TkxRichEditBarOptions Options;
        // A top of -1 means that the bar is hidden; 0 is a real position. With heights of 30, 28
        // and 20 for tool bar, format bar and ruler, "all" puts the format bar at 32, the ruler at
        // 63 and the rich edit at 85.
        Integer FormatTop, RulerTop, EditTop;
        // The bevel parts the tool bar from the format bar, so it is expected only when both are
        // shown.
        Boolean FormatBevel;
    } cases[] = {
        {"all",
         {rebShowToolBar, rebShowFormatBar, rebShowRuler},
         tool + 2,
         tool + 2 + format + 3,
         tool + 2 + format + 3 + ruler + 2,
         true},
        {"no tool bar", {rebShowFormatBar, rebShowRuler}, 0, format + 3, format + 3 + ruler + 2, false},
        {"no ruler", {rebShowToolBar, rebShowFormatBar}, tool + 2, -1, tool + 2 + format + 2, true},
        {"tool bar only", {rebShowToolBar}, -1, -1, tool + 2, false},
        {"nothing", {}, -1, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same bar goes through all the cases, so each change of options also has to undo the
        // layout of the one before.
        bar->SetOptions(c.Options);
        EXPECT_EQ(f->Toolbar->GetVisible(), c.Options.Contains(rebShowToolBar));
        EXPECT_EQ(f->FormatBar->GetVisible(), c.FormatTop >= 0);
        if (c.FormatTop >= 0) {
            EXPECT_EQ(f->FormatBar->GetTop(), c.FormatTop);
        }
        EXPECT_EQ(f->FormatBarBevel->GetVisible(), c.FormatBevel);
        EXPECT_EQ(f->kxRulerPanel->GetVisible(), c.RulerTop >= 0);
        if (c.RulerTop >= 0) {
            EXPECT_EQ(f->kxRulerPanel->GetTop(), c.RulerTop);
        }
        EXPECT_EQ(edit->GetTop(), c.EditTop);
        // The rich edit takes all the height that is left: with 360 inside and a top of 85 it gets
        // 275.
        EXPECT_EQ(edit->GetHeight(), inner - c.EditTop);
        EXPECT_EQ(edit->GetWidth(), f->RichEditBar->GetWidth());
        EXPECT_FALSE(f->RichEditBevel->GetVisible());
    }
}

TEST_F(KxRichEditBarTest, OptionsShowTheirButtons) {
    // Options not in the set hide their buttons. The load, save, print and justify buttons go
    // because their options are missing here.
    bar->SetOptions({rebShowToolBar, rebShowSpellCheck});
    EXPECT_FALSE(f->LoadButton->GetVisible());
    EXPECT_FALSE(f->SaveAsButton->GetVisible());
    EXPECT_FALSE(f->PrintButton->GetVisible());
    EXPECT_FALSE(f->PrintPreviewButton->GetVisible());
    EXPECT_FALSE(f->Sep2->GetVisible());
    EXPECT_FALSE(f->JustifyButton->GetVisible());
    EXPECT_TRUE(f->SpellButton->GetVisible());
    EXPECT_FALSE(f->ZoomCombo->GetVisible());
    bar->SetOptions({rebShowToolBar, rebShowPrintPreview, rebShowZoomCombo});
    // The separator comes back with the preview option alone, although the print button's option
    // is still off.
    EXPECT_TRUE(f->Sep2->GetVisible());
    EXPECT_FALSE(f->SpellButton->GetVisible());
    EXPECT_TRUE(f->ZoomCombo->GetVisible());
    // the zoom combo also needs the compatibility switch
    kxInternational->GetCompatibilty()->SetRichEditEnableZoom(false);
    // The options are set again after the switch has changed, so that the bar works out the
    // combo's visibility anew.
    bar->SetOptions({rebShowToolBar, rebShowZoomCombo});
    EXPECT_FALSE(f->ZoomCombo->GetVisible());
}

TEST_F(KxRichEditBarTest, InsertObjectButtonNeedsThePopupOptionAndOle) {
    TkxRichEditPopupOptions popup = edit->GetPopupOptions();
    // Starts from the current options and changes one, so the button's state can be put down to
    // that option.
    popup.Include(rpoPopupInsertObject);
    edit->SetPopupOptions(popup);
    bar->UpdateControlPositions();
    EXPECT_TRUE(f->InsertObjectButton->GetVisible());
    edit->SetOleOptions(TkxRichEditOleOptions{reoDisableOLE});
    bar->UpdateControlPositions();
    EXPECT_FALSE(f->InsertObjectButton->GetVisible());
    // OLE is allowed again before the popup option is taken out, so that the last check fails on
    // the missing popup option alone.
    edit->SetOleOptions({});
    popup.Exclude(rpoPopupInsertObject);
    edit->SetPopupOptions(popup);
    bar->UpdateControlPositions();
    EXPECT_FALSE(f->InsertObjectButton->GetVisible());
}

TEST_F(KxRichEditBarTest, ButtonsStandInTheOrderOfTheirRow) {
    // Neighbours are compared by their left edges, so the order is tested without fixing widths or
    // gaps. The trace gives the index of the right-hand control: 3 means that the italic button is
    // not to the right of the bold one.
    const std::vector<TControl*> format = {
        f->FontNameCombo, f->FontSizeCombo, f->BoldButton,      f->ItalicButton, f->UnderlineButton,
        f->ColorButton,   f->FontStyleSep,  f->LeftButton,      f->CenterButton, f->RightButton,
        f->JustifyButton, f->AlignmentSep,  f->NumberingButton, f->BulletButton, f->HighlightButton};
    for (std::size_t i = 1; i < format.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(format[i - 1]->GetLeft(), format[i]->GetLeft());
    }
    EXPECT_LT(f->NewButton->GetLeft(), f->LoadButton->GetLeft());
    EXPECT_LT(f->UndoButton->GetLeft(), f->RedoButton->GetLeft());
    EXPECT_LT(f->CutButton->GetLeft(), f->PasteButton->GetLeft());
}

TEST_F(KxRichEditBarTest, HintsComeFromTheTextsWithShowHints) {
    edit->SetEditorOptions(TkxRichEditOptions{reoShowHints});
    // An emptied text makes the bar fall back on its built-in hint, which is checked below for the
    // redo button, while the bold button shows the text as set.
    kxInternational->GetRichEdit()->SetRedoButtonHint(u"");
    bar->ApplyIntl();
    EXPECT_EQ(f->BoldButton->GetHint(), kxInternational->GetRichEdit()->GetBoldButtonHint());
    EXPECT_TRUE(f->BoldButton->GetShowHint());
    EXPECT_EQ(f->RedoButton->GetHint(), u"Redo | Reverses the last undo action");
    EXPECT_EQ(f->Toolbar->GetHint(), kxInternational->GetRichEdit()->GetToolbarHint());
    EXPECT_FALSE(f->ZoomCombo->GetShowHint());
}

// ---- the format bar

TEST_F(KxRichEditBarTest, StyleButtonsToggleTheSelectionsStyle) {
    const struct {
        const char* Name;
        // A pointer to member, because the frame is a new object for each test. It is joined with
        // the frame by f->*c.Button.
        TkxToolButton* TkxRichBarFrame::*Button;
        TFontStyle Style;
    } cases[] = {{"bold", &TkxRichBarFrame::BoldButton, fsBold},
                 {"italic", &TkxRichBarFrame::ItalicButton, fsItalic},
                 {"underline", &TkxRichBarFrame::UnderlineButton, fsUnderline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxToolButton* button = f->*c.Button;
        // The first click sets the style and the second takes it off, so the next row starts from
        // plain text again.
        Click(button);
        EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(c.Style));
        EXPECT_TRUE(button->GetDown());
        Click(button);
        EXPECT_FALSE(edit->GetSelAttributes()->GetStyle().Contains(c.Style));
        EXPECT_FALSE(button->GetDown());
    }
    // the rest of the text kept its style
    Select(8, 3);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Empty());
}

TEST_F(KxRichEditBarTest, ButtonsFollowTheSelection) {
    // Applies to the selection made in SetUp, characters 0 to 4. The range from 10 is therefore
    // plain and the one from 0 is bold.
    edit->SetBold(true);
    Select(10, 3);
    EXPECT_FALSE(f->BoldButton->GetDown());
    Select(0, 3);
    EXPECT_TRUE(f->BoldButton->GetDown());
    // an application's selection handler is replaced by the bar's
    edit->SetSelStart(12);
    edit->SetSelLength(0);
    Pump();
    EXPECT_FALSE(f->CutButton->GetEnabled());
    // A disabled button has its own greyed image instead of a drawn effect: cut goes from 20 to
    // 32, copy from 19 to 33, and paste from 21 to 34.
    EXPECT_EQ(f->CutButton->GetImageIndex(), 32);
    EXPECT_FALSE(f->CopyButton->GetEnabled());
    EXPECT_EQ(f->CopyButton->GetImageIndex(), 33);
    Select(0, 4);
    EXPECT_TRUE(f->CutButton->GetEnabled());
    EXPECT_EQ(f->CutButton->GetImageIndex(), 20);
    EXPECT_EQ(f->CopyButton->GetImageIndex(), 19);
    // Read-only text can still be copied, so only the commands that would change it are turned
    // off, even with a selection.
    edit->SetReadOnly(true);
    bar->RefreshControls();
    EXPECT_FALSE(f->CutButton->GetEnabled());
    EXPECT_TRUE(f->CopyButton->GetEnabled());
    EXPECT_FALSE(f->PasteButton->GetEnabled());
    EXPECT_EQ(f->PasteButton->GetImageIndex(), 34);
}

TEST_F(KxRichEditBarTest, AlignmentButtonsSetTheParagraphAndGoDown) {
    // Left comes last, when the paragraph is justified, so that its click has something to change.
    const struct {
        const char* Name;
        TkxToolButton* TkxRichBarFrame::*Button;
        Word Alignment;
    } cases[] = {{"centre", &TkxRichBarFrame::CenterButton, PFA_CENTER},
                 {"right", &TkxRichBarFrame::RightButton, PFA_RIGHT},
                 {"justify", &TkxRichBarFrame::JustifyButton, PFA_JUSTIFY},
                 {"left", &TkxRichBarFrame::LeftButton, PFA_LEFT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(f->*c.Button);
        EXPECT_EQ(Para().wAlignment, c.Alignment);
        EXPECT_TRUE((f->*c.Button)->GetDown());
        // The four buttons act as one group: setting one alignment has to release the button of
        // the one before.
        for (auto* other : {f->LeftButton, f->CenterButton, f->RightButton, f->JustifyButton})
            if (other != f->*c.Button) {
                EXPECT_FALSE(other->GetDown());
            }
    }
}

TEST_F(KxRichEditBarTest, BulletAndNumberingButtons) {
    Click(f->BulletButton);
    EXPECT_EQ(edit->GetNumbering(), renBullet);
    EXPECT_TRUE(f->BulletButton->GetDown());
    EXPECT_FALSE(f->NumberingButton->GetDown());
    // Numbering replaces the bullet directly, without a click to remove it first. A click on a
    // button that is already down sets the paragraph back to none.
    Click(f->NumberingButton);
    EXPECT_EQ(edit->GetNumbering(), renArabic);
    EXPECT_TRUE(f->NumberingButton->GetDown());
    EXPECT_FALSE(f->BulletButton->GetDown());
    Click(f->NumberingButton);
    EXPECT_EQ(edit->GetNumbering(), renNone);
    // From none, two clicks on the same button turn the bullet on and off again.
    Click(f->BulletButton);
    Click(f->BulletButton);
    EXPECT_EQ(edit->GetNumbering(), renNone);
    EXPECT_FALSE(f->BulletButton->GetDown());
}

TEST_F(KxRichEditBarTest, HighlightButtonSetsAndClearsTheBackground) {
    // This only chooses the colour that the button applies; the text changes with the click.
    edit->SetHighlightColor(clAqua);
    Click(f->HighlightButton);
    // ColorToRGB turns system colours into plain RGB values, so two names for the same colour
    // compare equal.
    EXPECT_EQ(ColorToRGB(edit->GetTextBackgroundColor()), ColorToRGB(clAqua));
    EXPECT_TRUE(f->HighlightButton->GetDown());
    Click(f->HighlightButton);
    EXPECT_NE(ColorToRGB(edit->GetTextBackgroundColor()), ColorToRGB(clAqua));
    EXPECT_FALSE(f->HighlightButton->GetDown());
}

TEST_F(KxRichEditBarTest, FontComboShowsAMissingFaceInRed) {
    // The first entry of the list is by definition a face the combo knows, which gives the normal
    // colour to compare with the red one.
    const String listed = f->FontNameCombo->GetItems()->GetStrings(0);
    edit->GetSelAttributes()->SetName(listed);
    bar->RefreshControls();
    EXPECT_EQ(f->FontNameCombo->GetText(), listed);
    EXPECT_EQ(f->FontNameCombo->GetFont()->GetColor(), clWindowText);
    edit->GetSelAttributes()->SetName(u"No Such Face");
    bar->RefreshControls();
    EXPECT_EQ(f->FontNameCombo->GetText(), u"No Such Face");
    // The face is shown by name although no item matches it, so the index is -1 while the text is
    // not empty.
    EXPECT_EQ(f->FontNameCombo->GetItemIndex(), -1);
    EXPECT_EQ(f->FontNameCombo->GetFont()->GetColor(), clRed);
}

TEST_F(KxRichEditBarTest, ChoosingAFontSetsTheSelectionsFace) {
    // Takes the last face, so that it is likely to differ from the one the text has. The checks
    // with EXPECT_NE below need that difference.
    const Integer last = f->FontNameCombo->GetItems()->GetCount() - 1;
    ASSERT_GT(last, 0);
    const String face = f->FontNameCombo->GetItems()->GetStrings(last);
    f->FontNameCombo->SetItemIndex(last);
    // The handler is called directly, and its second argument tells whether the user made a
    // choice: true here, false further down.
    f->FontNameComboCloseUp(f->FontNameCombo, true);
    EXPECT_EQ(edit->GetSelAttributes()->GetName(), face);
    // This range was not selected when the face was chosen, so it must keep its own. It then
    // serves as the selection for the drop-down closed without a choice.
    Select(8, 3);
    EXPECT_NE(edit->GetSelAttributes()->GetName(), face);
    // a drop-down closed without a choice changes nothing
    f->FontNameCombo->SetItemIndex(last);
    f->FontNameComboCloseUp(f->FontNameCombo, false);
    EXPECT_NE(edit->GetSelAttributes()->GetName(), face);
}

TEST_F(KxRichEditBarTest, SizeComboShowsAndSetsTheSize) {
    // 13 is not in the list, so the combo shows it as text with no item selected. 12 is in the
    // list and is shown through its item.
    edit->GetSelAttributes()->SetSize(13);
    bar->RefreshControls();
    EXPECT_EQ(f->FontSizeCombo->GetText(), u"13");
    EXPECT_EQ(f->FontSizeCombo->GetItemIndex(), -1);
    edit->GetSelAttributes()->SetSize(12);
    bar->RefreshControls();
    EXPECT_EQ(f->FontSizeCombo->GetItems()->GetStrings(f->FontSizeCombo->GetItemIndex()), u"12");

    // A typed size does not have to be in the list; it is applied when the combo is left.
    f->FontSizeCombo->SetComboText(u"200");
    f->FontSizeComboExit(f->FontSizeCombo);
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 200);
    // An empty box is not read as a size: the selection keeps its 200.
    f->FontSizeCombo->SetComboText(u"");
    f->FontSizeComboExit(f->FontSizeCombo);
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 200);
    f->FontSizeCombo->SetItemIndex(f->FontSizeCombo->GetItems()->IndexOf(u"36"));
    f->FontSizeComboCloseUp(f->FontSizeCombo, true);
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 36);
    // The key is passed by reference and set to 0 to mark it as handled, so that Enter goes no
    // further.
    Word enter = VK_RETURN;
    f->FontSizeComboKeyDown(f->FontSizeCombo, enter, {});
    EXPECT_EQ(enter, 0);
}

TEST_F(KxRichEditBarTest, ColourMenuColoursTheSelection) {
    // The choice has to be scripted before the click, because the menu opens during it. The
    // messages are then pumped so that the chosen item's command reaches the bar.
    test::ScriptPopupChoices({u"Red"});
    Click(f->ColorButton);
    test::PumpMessages();
    EXPECT_EQ(ColorToRGB(edit->GetSelAttributes()->GetColor()), ColorToRGB(clRed));
    ASSERT_FALSE(test::PopupsShown().empty());
    const test::TShownPopup& shown = test::PopupsShown().back();
    EXPECT_EQ(shown.Menu, f->ColorMenu);
    // The menu opens at the lower left corner of the button, one pixel further left, in screen
    // coordinates.
    EXPECT_EQ(shown.Point, f->ColorButton->ClientToScreen(Point(-1, f->ColorButton->GetHeight())));
    EXPECT_EQ(shown.Captions.size(), 17u);
    EXPECT_TRUE(f->ColorMenu->GetOwnerDraw());
}

TEST_F(KxRichEditBarTest, AutomaticIsTheFontColourWhenTheMenuWasMade) {
    edit->GetFont()->SetColor(clNavy);
    f->InitColorMenu();
    // The Automatic item keeps the colour that the font had when the menu was built, so this later
    // change must not show: the text turns navy, not green.
    edit->GetFont()->SetColor(clGreen);
    test::ScriptPopupChoices({u"Automatic"});
    Click(f->ColorButton);
    test::PumpMessages();
    EXPECT_EQ(ColorToRGB(edit->GetSelAttributes()->GetColor()), ColorToRGB(clNavy));
}

TEST_F(KxRichEditBarTest, ColourItemsAnswerTheOwnerDrawMessages) {
    TMenuItem* red = f->ColorMenu->GetItems()->Find(u"Red");
    ASSERT_NE(red, nullptr);
    TMeasureItemStruct mis;
    mis.CtlType = ODT_MENU;
    mis.itemData = reinterpret_cast<std::uintptr_t>(red);
    // The owner-draw messages go to the bar's window, and itemData carries the item itself, so the
    // bar can find what to measure or draw without looking up the menu.
    SendMessage(bar->GetHandle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    TBitmap probe;
    // Measured with the menu font, so that the probe gives the same text size as the bar. A text
    // 25 wide and 16 high gives an item of 70 by 18.
    probe.GetCanvas()->GetFont()->Assign(Screen->GetMenuFont());
    EXPECT_EQ(Integer(mis.itemHeight), probe.GetCanvas()->TextHeight(u"Red") + 2);
    EXPECT_EQ(Integer(mis.itemWidth), probe.GetCanvas()->TextWidth(u"Red") + 40 + 5);

    // The item is drawn into a bitmap whose pixels can be read back, so no menu has to be opened.
    TBitmap target;
    target.SetSize(120, 20);
    TDrawItemStruct dis;
    dis.CtlType = ODT_MENU;
    dis.itemData = reinterpret_cast<std::uintptr_t>(red);
    dis.itemState = ODS_SELECTED;
    dis.hDC = target.GetCanvas()->GetHandle();
    dis.rcItem = Rect(0, 0, 120, 20);
    SendMessage(bar->GetHandle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    // The first point lies inside the colour swatch, the second in the corner outside it, where
    // the background of a selected item shows.
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(20, 10)), ColorToRGB(clRed)) << "the swatch";
    EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(1, 1)), ColorToRGB(clHighlight)) << "selected";

    // the item's command clicks it
    SendMessage(bar->GetHandle(), WM_COMMAND, MAKEWPARAM(red->GetCommand(), 0), 0);
    EXPECT_EQ(ColorToRGB(edit->GetSelAttributes()->GetColor()), ColorToRGB(clRed));
}

// ---- the tool bar

TEST_F(KxRichEditBarTest, ClipboardAndUndoButtons) {
    // Six characters take the space along with "Notes", so the text left after the cut starts at
    // "on".
    Select(0, 6);
    // Pump lets the change of the clipboard be noticed before the paste button is checked.
    Click(f->CopyButton);
    Pump();
    bar->RefreshControls();
    EXPECT_TRUE(f->PasteButton->GetEnabled());
    EXPECT_EQ(f->PasteButton->GetImageIndex(), 21);
    Click(f->CutButton);
    EXPECT_EQ(edit->GetText(), u"on the customer");
    EXPECT_TRUE(f->UndoButton->GetEnabled());
    // The caret is moved to the end, so that the paste appends "Notes " instead of putting it back
    // where it was cut.
    edit->SetSelStart(Integer(edit->GetText().size()));
    Click(f->PasteButton);
    EXPECT_EQ(edit->GetText(), u"on the customerNotes ");
    // Takes back the paste alone; the cut before it stays done.
    Click(f->UndoButton);
    EXPECT_EQ(edit->GetText(), u"on the customer");
    EXPECT_TRUE(f->RedoButton->GetEnabled());
    Click(f->RedoButton);
    EXPECT_EQ(edit->GetText(), u"on the customerNotes ");
}

TEST_F(KxRichEditBarTest, NewAsksBeforeClearing) {
    // The bar asks even when the text has no unsaved change. After the clearing the text counts as
    // modified.
    edit->SetModified(false);
    ScriptedDialogs().Answer(mrCancel);
    Click(f->NewButton);
    EXPECT_EQ(edit->GetText(), u"Notes on the customer");
    ScriptedDialogs().Answer(mrOk);
    Click(f->NewButton);
    EXPECT_EQ(edit->GetText(), u"");
    EXPECT_TRUE(edit->GetModified());
    ASSERT_GE(ScriptedDialogs().Asked().size(), 2u);
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text,
              kxInternational->GetUserMessages()->GetRichEditClearWarning());
}

// Reads the bytes as they stand, without changing line ends. A file that is not there gives an
// empty string.
std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(KxRichEditBarTest, SaveAsWritesRichOrPlainTextAndAsksBeforeOverwriting) {
    test::TTempFolder folder("richbar");
    const String rtf = Utf8ToString(folder.File("notes.rtf"));
    const String txt = Utf8ToString(folder.File("notes.txt"));
    // The function runs when the save dialog opens and stands in for the user; true means that the
    // dialog was confirmed. Filter 1 saves rich text and filter 2 plain text.
    test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
        d->SetFileName(rtf);
        d->SetFilterIndex(1);
        return true;
    });
    Click(f->SaveAsButton);
    EXPECT_EQ(ReadFile(folder.File("notes.rtf")).rfind("{\\rtf", 0), 0u);
    test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
        d->SetFileName(txt);
        d->SetFilterIndex(2);
        return true;
    });
    Click(f->SaveAsButton);
    // "Notes on the customer" has 21 characters. The cut at that length leaves out a line end that
    // the save may add.
    EXPECT_EQ(ReadFile(folder.File("notes.txt")).substr(0, 21), "Notes on the customer");
    // Saving as plain text must not leave the control in plain text mode, which would cost the
    // text its formats.
    EXPECT_FALSE(edit->GetPlainText());

    // an existing file: No keeps it
    edit->SetText(u"Changed");
    test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
        d->SetFileName(txt);
        d->SetFilterIndex(2);
        return true;
    });
    ScriptedDialogs().Answer(mrNo);
    Click(f->SaveAsButton);
    EXPECT_EQ(ReadFile(folder.File("notes.txt")).substr(0, 21), "Notes on the customer");
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"OK to overwrite " + txt);
    // a cancelled dialog does nothing
    Click(f->SaveAsButton);
    // a failed text save passes the error on and leaves the control rich
    test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
        d->SetFileName(Utf8ToString(folder.File("no/such/folder/notes.txt")));
        d->SetFilterIndex(2);
        return true;
    });
    // Called directly, so that the exception comes straight back to the test.
    EXPECT_ANY_THROW(f->SaveAsButtonClick(f->SaveAsButton));
    EXPECT_FALSE(edit->GetPlainText());
}

TEST_F(KxRichEditBarTest, LoadReadsTheChosenFile) {
    test::TTempFolder folder("richbar");
    {
        // The block closes the stream, so the text is on disk before the bar loads it.
        std::ofstream out(folder.File("in.txt"));
        out << "Loaded text";
    }
    test::ScriptDialogOf<TOpenDialog>([&](TOpenDialog* d) {
        d->SetFileName(Utf8ToString(folder.File("in.txt")));
        return true;
    });
    Click(f->LoadButton);
    // Compared over the 11 characters of "Loaded text", so a paragraph end added by the control
    // does not matter.
    EXPECT_EQ(edit->GetText().substr(0, 11), u"Loaded text");
    // a missing file passes the loading error on
    test::ScriptDialogOf<TOpenDialog>([&](TOpenDialog* d) {
        d->SetFileName(Utf8ToString(folder.File("missing.txt")));
        return true;
    });
    EXPECT_ANY_THROW(f->LoadButtonClick(f->LoadButton));
}

TEST_F(KxRichEditBarTest, PrintAsksThePrintDialogWithCollation) {
    // Starts out false, so a true can only have come from the dialog. The script then cancels, and
    // nothing is printed.
    Boolean collate = false;
    test::ScriptDialogOf<TPrintDialog>([&](TPrintDialog* d) {
        collate = d->GetCollate();
        return false;
    });
    Click(f->PrintButton);
    EXPECT_TRUE(collate);
}

TEST_F(KxRichEditBarTest, FormatMenuOpensTheDialogs) {
    test::ScriptPopupChoices({u"Font"});
    // Declines whichever common dialog opens. The test is only about which one it is, so its name
    // is read from the record afterwards.
    test::ScriptDialog([](TCommonDialog*) { return false; });
    Click(f->FormatOptionsButton);
    test::PumpMessages();
    ASSERT_FALSE(test::PopupsShown().empty());
    EXPECT_EQ(test::PopupsShown().back().Menu, f->FormatMenu);
    ASSERT_FALSE(test::DialogsShown().empty());
    EXPECT_EQ(test::DialogsShown().back(), u"TFontDialog");
}

TEST_F(KxRichEditBarTest, ZoomComboSetsAndShowsTheZoom) {
    // Index 0 is the largest zoom, 500%, and 6 the smallest, 25%. With no item, -1, the factor
    // goes back to 1; it comes last, after 0.25, so that the reset can be seen.
    const struct {
        Integer Index;
        Double Factor;
    } cases[] = {{0, 5}, {1, 2}, {2, 1.5}, {3, 1}, {4, 0.75}, {5, 0.5}, {6, 0.25}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        f->ZoomCombo->SetItemIndex(c.Index);
        f->ZoomComboCloseUp(f->ZoomCombo, true);
        EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), c.Factor);
    }
    // 1.25 matches no item, so Initialize writes it as text: 1.25 * 100 gives "125%", with the
    // index at -1.
    edit->SetZoomFactor(1.25);
    f->Initialize();
    EXPECT_EQ(f->ZoomCombo->GetText(), u"125%");
    EXPECT_EQ(f->ZoomCombo->GetItemIndex(), -1);
}

// ---- icons and looks

TEST_F(KxRichEditBarTest, InvertIconsTurnsOnlyTheLineIcons) {
    TImageList* icons = f->RichEditButtonIcons;
    // Copies the image out of the list on each call, so the values read before the inversion are
    // not affected by it.
    auto pixel = [icons](Integer Index, Integer X, Integer Y) {
        TBitmap b;
        icons->GetBitmap(Index, &b);
        return ColorToRGB(b.GetCanvas()->GetPixel(X, Y));
    };
    // image 0 (bold) has black ink in its middle, image 3 none of its own
    const COLORREF boldBefore = pixel(0, 8, 8), otherBefore = pixel(3, 8, 8), cutBefore = pixel(20, 8, 8);
    bar->InvertIcons();
    EXPECT_NE(pixel(0, 8, 8), boldBefore);
    EXPECT_EQ(pixel(3, 8, 8), otherBefore);
    EXPECT_EQ(pixel(20, 8, 8), cutBefore);
}

TEST_F(KxRichEditBarTest, UnderACustomStyleTheColourMenuShowsSwatches) {
    TStyleManager::SetStyle(u"Velmora Slate");
    // The switch to the other menus happens here: under a custom style the bar builds a second
    // colour menu and format menu that use images, and EffectiveColorMenu answers the new one.
    bar->UpdateForDpi();
    ASSERT_NE(f->NewColorMenu, nullptr);
    ASSERT_NE(f->NewFormatMenu, nullptr);
    EXPECT_EQ(f->EffectiveColorMenu(), f->NewColorMenu);
    EXPECT_EQ(f->ColorImages->GetCount(), 17);
    EXPECT_EQ(f->ColorImages->GetWidth(), 40);
    // The item's place in the menu is also the index of its swatch, so both lists have to keep the
    // same order.
    TMenuItem* red = f->NewColorMenu->GetItems()->GetItems(9);
    EXPECT_EQ(red->GetImageIndex(), 9);
    TBitmap b;
    f->ColorImages->GetBitmap(9, &b);
    // Read in the middle of the swatch, away from any border: 20 of its width of 40, at half its
    // height.
    EXPECT_EQ(ColorToRGB(b.GetCanvas()->GetPixel(20, b.GetHeight() / 2)), ColorToRGB(clRed));
    test::ScriptPopupChoices({u"Blue"});
    Click(f->ColorButton);
    test::PumpMessages();
    EXPECT_EQ(test::PopupsShown().back().Menu, f->NewColorMenu);
    EXPECT_EQ(ColorToRGB(edit->GetSelAttributes()->GetColor()), ColorToRGB(clBlue));
    // The style is shared by the whole program, so it is put back for the tests that follow.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
}

TEST_F(KxRichEditBarTest, PaintsInEveryLook) {
    // With bold text selected, the pictures also show a button that is down.
    edit->SetBold(true);
    bar->RefreshControls();
    const std::vector<std::size_t> colours = SnapshotInEveryLook(form, "kxricheditbar");
    // One count of colours for each of the three looks. More than four means that the bar was
    // really drawn and not left as a blank area.
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours)
        EXPECT_GT(n, 4u);
}

// ---- form files

TEST_F(KxRichEditBarTest, TheRichEditsPropertiesTravelWithTheBar) {
    // Both the options and the rich edit's properties are set to values a new bar does not have,
    // so the copy can only have got them from the stream.
    bar->SetOptions({rebShowToolBar, rebShowRuler});
    edit->SetHighlightColor(clLime);
    edit->SetPrintJobName(u"Notes");
    TMemoryStream stream;
    WriteComponent(&stream, bar);
    // Writing leaves the position at the end; without this the read would find nothing.
    stream.SetPosition(0);
    std::unique_ptr<TForm> other = std::make_unique<TForm>(nullptr);
    // Owned by the second form, which frees it at the end of the test.
    auto* copy = new TkxRichEditBar(other.get());
    copy->SetParent(other.get());
    ReadComponent(&stream, copy);
    EXPECT_EQ(copy->GetOptions(), (TkxRichEditBarOptions{rebShowToolBar, rebShowRuler}));
    EXPECT_EQ(copy->GetRichEdit()->GetHighlightColor(), clLime);
    EXPECT_EQ(copy->GetRichEdit()->GetPrintJobName(), u"Notes");
    // Reading has to fill the rich edit that the copy made for itself, so its owner is the copy
    // and not the first bar.
    EXPECT_EQ(copy->GetRichEdit()->GetOwner(), copy);
}

} // namespace
} // namespace velmora
