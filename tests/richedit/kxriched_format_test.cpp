// Formatting, find and replace of the pack's rich edit, observed through the
// control's own messages and text.
#include "richedit/kxriched.h"

#include "foundation/kxintl.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/richole_hooks.h"
#include "platform/rtl/streams.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/dialogscript.h"

#include <memory>
#include <string>

namespace velmora {
namespace {

// Gives each test an empty data-aware rich edit on a form that is never shown. The edit belongs to
// the form, so the plain pointer must not be deleted and is invalid once the form is reset.
class KxRichEditFormatTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TkxDBRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 400, 200);
        edit->HandleNeeded();
    }
    void TearDown() override {
        // The form goes here and not with the fixture's own destructor, which would run after the
        // base class has been taken down.
        form.reset();
        test::ControlsTest::TearDown();
    }
    void Text(const String& S) { edit->SetText(S); }
    String Text() { return edit->GetText(); }
    void Select(Integer Start, Integer Length) {
        edit->SetSelStart(Start);
        edit->SetSelLength(Length);
    }
    // Reads the paragraph format back from the control for the current selection, so the tests see
    // what was really applied.
    TkxParaFormat2 Para() {
        TkxParaFormat2 pf;
        edit->GetParaFormat(pf);
        return pf;
    }
    // Shows the modeless dialog (the user's screen takes it).
    static void ShowDialogs(Integer Count) {
        // Queues one accepting answer per expected dialog, so it must be called before the dialog
        // is opened.
        for (Integer i = 0; i < Count; ++i) test::ScriptDialog([](TCommonDialog*) { return true; });
    }
    static Integer NoMoreMatches() {
        Integer n = 0;
        // Compares with the message text in use, not a literal, so the count holds if the texts
        // are replaced.
        for (const TDialogRequest& r : ScriptedDialogs().Asked())
            if (r.Text == kxInternational->GetUserMessages()->GetLocateNoMoreMatches()) ++n;
        return n;
    }
    std::unique_ptr<TForm> form;
    TkxDBRichEdit* edit = nullptr;
};

// ---- paragraphs

TEST_F(KxRichEditFormatTest, AlignmentTextsChooseTheAlignment) {
    // The alignment is chosen by comparing texts, so the cases take them from the same table as
    // the dialog. An empty or unknown text ends up centred.
    TkxRichEditParagraphDlg* t = kxInternational->GetRichEdit()->GetParagraphDialog();
    Text(u"one");
    const struct {
        String Alignment;
        Word Expected;
    } cases[] = {{t->GetAlignLeft(), PFA_LEFT},     {t->GetAlignRight(), PFA_RIGHT},
                 {t->GetAlignJustify(), PFA_JUSTIFY}, {t->GetAlignCenter(), PFA_CENTER},
                 {String(), PFA_CENTER},             {u"anything", PFA_CENTER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Alignment.begin(), c.Alignment.end()));
        // Alignment is the sole option given, so the zeros for the other members are not applied.
        edit->SetParaFormat(TkxRichEditParaOptions{rpoAlignment}, c.Alignment, false, 0, 0, 0, 0, nullptr, 0, 0, 0,
                            0);
        EXPECT_EQ(Para().wAlignment, c.Expected);
    }
}

TEST_F(KxRichEditFormatTest, TabsAreCutTo32AndOnlyTheMaskedMembersChange) {
    Text(u"one");
    Integer tabs[40];
    // Tabs run from 100 to 4000. After the cut to 32 the last one kept is index 31, which holds 32
    // * 100 = 3200.
    for (Integer i = 0; i < 40; ++i) tabs[i] = (i + 1) * 100;
    edit->SetParaFormat(TkxRichEditParaOptions{rpoTabs, rpoFirstLineIndent}, String(), false, 0, 0, 360, 40, tabs,
                        0, 0, 0, 0);
    TkxParaFormat2 pf = Para();
    EXPECT_EQ(pf.cTabCount, 32);
    EXPECT_EQ(pf.rgxTabs[31], 3200);
    EXPECT_EQ(pf.dxStartIndent, 360);
    // right indent was not in the options: it stays
    edit->SetParaFormat(TkxRichEditParaOptions{rpoSpaceBefore, rpoLineSpacing}, String(), false, 0, 999, 0, 0,
                        nullptr, 120, 0, 0, 2);
    pf = Para();
    EXPECT_EQ(pf.dxRightIndent, 0);
    EXPECT_EQ(pf.dySpaceBefore, 120);
    EXPECT_EQ(pf.dxStartIndent, 360);
    // double spacing, in either of its two forms
    EXPECT_TRUE(pf.bLineSpacingRule == 2 || (pf.bLineSpacingRule == 5 && pf.dyLineSpacing == 40));
    // a count with no array sets no tabs
    edit->SetParaFormat(TkxRichEditParaOptions{rpoTabs}, String(), false, 0, 0, 0, 5, nullptr, 0, 0, 0, 0);
    // The 32 tabs set earlier are removed, not kept.
    EXPECT_EQ(Para().cTabCount, 0);
}

TEST_F(KxRichEditFormatTest, BulletsAndNumbering) {
    Text(u"one\r\ntwo");
    Select(0, 5);
    // The checks below depend on starting without an indent: a bullet then gets an offset of 720
    // twips, half an inch, while numbering gets 360.
    ASSERT_EQ(edit->GetBulletIndent(), 0);
    edit->SetBullet(true);
    EXPECT_EQ(edit->GetNumbering(), renBullet);
    EXPECT_EQ(Para().dxOffset, 720);
    edit->SetBullet(false);
    EXPECT_EQ(edit->GetNumbering(), renNone);
    EXPECT_EQ(Para().dxOffset, 0);

    // numbered from none: the indent becomes 360, numbers start at 1 with
    // the data-aware control's style, a number and a period
    edit->SetNumbering(renArabic);
    EXPECT_EQ(edit->GetBulletIndent(), 360);
    TkxParaFormat2 pf = Para();
    EXPECT_EQ(pf.wNumbering, PFN_ARABIC);
    EXPECT_EQ(pf.wNumberingStart, 1);
    EXPECT_EQ(pf.wNumberingStyle, PFNS_PERIOD);
    EXPECT_EQ(pf.dxOffset, 360);
    // another numbered kind changes the kind and keeps the rest
    edit->SetNumbering(renUppercaseRoman);
    EXPECT_EQ(edit->GetNumbering(), renUppercaseRoman);
    EXPECT_EQ(Para().dxOffset, 360);
    // a new style is applied to the numbered paragraphs at once
    edit->SetNumberingStyle(PFNS_PARENS);
    EXPECT_EQ(Para().wNumberingStyle, PFNS_PARENS);
    EXPECT_EQ(edit->GetNumbering(), renUppercaseRoman);
    // a new indent is applied to bulleted paragraphs at once; negative is ignored
    edit->SetBullet(true);
    edit->SetBulletIndent(500);
    EXPECT_EQ(Para().dxOffset, 500);
    edit->SetBulletIndent(-3);
    // The negative value is dropped and the last valid indent stays.
    EXPECT_EQ(edit->GetBulletIndent(), 500);
}

TEST_F(KxRichEditFormatTest, PixelIndentsGoThroughTwips) {
    Text(u"one");
    // The three values are set before any is read, so one setter disturbing another would show.
    edit->SetSelectionIndent(48);
    edit->SetSelectionHangingIndent(24);
    edit->SetSelectionRightIndent(12);
    EXPECT_EQ(edit->GetSelectionIndent(), 48);
    EXPECT_EQ(edit->GetSelectionHangingIndent(), 24);
    EXPECT_EQ(edit->GetSelectionRightIndent(), 12);
    // Compared through the control's own conversion because the result depends on the resolution:
    // at 96 pixels per inch, 48 pixels are 48 * 1440 / 96 = 720 twips.
    EXPECT_EQ(Para().dxStartIndent, edit->PixelsToTwips(48));
}

// ---- characters

TEST_F(KxRichEditFormatTest, StyleCommandsSetAndClearOneEffect) {
    Text(u"plain");
    Select(0, 5);
    // Each value is given twice in a row. A command that toggled would fail on the second pass,
    // and the last pass leaves bold off for the check at the end.
    for (Boolean twice : {true, true, false, false}) {
        edit->SetBold(twice);
        EXPECT_EQ(edit->GetSelAttributes()->GetStyle().Contains(fsBold), twice);
    }
    edit->SetItalic(true);
    edit->SetUnderline(true);
    const TFontStyles style = edit->GetSelAttributes()->GetStyle();
    EXPECT_TRUE(style.Contains(fsItalic));
    EXPECT_TRUE(style.Contains(fsUnderline));
    EXPECT_FALSE(style.Contains(fsBold));
}

TEST_F(KxRichEditFormatTest, FontAttributesKeepTheColourWithClNone) {
    Text(u"plain");
    Select(0, 5);
    edit->SetRichEditFontAttributes(u"Courier New", 14, TFontStyles{fsBold}, clRed);
    // The object reads the selection afresh at each call, so the same pointer shows the second set
    // of attributes too.
    TTextAttributes* a = edit->GetSelAttributes();
    EXPECT_EQ(a->GetName(), u"Courier New");
    EXPECT_EQ(a->GetSize(), 14);
    EXPECT_TRUE(a->GetStyle().Contains(fsBold));
    // Both sides go through ColorToRGB so that the actual colours are compared, not the ways of
    // writing them.
    EXPECT_EQ(ColorToRGB(a->GetColor()), ColorToRGB(clRed));
    edit->SetRichEditFontAttributes(u"Arial", 10, TFontStyles{}, clNone);
    EXPECT_EQ(ColorToRGB(a->GetColor()), ColorToRGB(clRed));
    EXPECT_EQ(a->GetName(), u"Arial");
}

TEST_F(KxRichEditFormatTest, TheFontDialogStartsFromTheSelectionAndKeepsColoursUnlessChanged) {
    // Entry 1 of the colour table is red and entry 2 blue. The text is "red blue", with the blue
    // word at 4 to 7.
    edit->SetRtfText(u"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                     u"\\cf1 red \\cf2 blue}");
    Select(0, 3);
    // The answer is queued before the dialog opens. Returning true stands for OK, so the new size
    // is applied.
    test::ScriptDialogOf<TFontDialog>([](TFontDialog* d) {
        EXPECT_EQ(ColorToRGB(d->GetFont()->GetColor()), ColorToRGB(clRed));
        EXPECT_FALSE(d->GetOptions().Contains(fdWysiwyg)); // no printer width here
        d->GetFont()->SetSize(20);
        return true;
    });
    edit->ExecuteFontDialog();
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 20);
    // the whole text: the colour shown is the first one's; unchanged, each
    // part keeps its own
    Select(0, 8);
    // Just the name changes here. The dialog holds a single colour for the mixed selection, and
    // applying it would turn the blue word red.
    test::ScriptDialogOf<TFontDialog>([](TFontDialog* d) {
        d->GetFont()->SetName(u"Courier New");
        return true;
    });
    edit->ExecuteFontDialog();
    Select(4, 4);
    EXPECT_EQ(ColorToRGB(edit->GetSelAttributes()->GetColor()), ColorToRGB(clBlue));
    EXPECT_EQ(edit->GetSelAttributes()->GetName(), u"Courier New");
    // cancelled: nothing changes
    edit->ExecuteFontDialog();
    EXPECT_EQ(edit->GetSelAttributes()->GetName(), u"Courier New");
}

TEST_F(KxRichEditFormatTest, PastingAskedOfTheControlAndTheClipboardsFormats) {
    // Formats are put on the clipboard in the order listed, and that order matters. In these cases
    // the result follows the last one: a bitmap at the end gives false although text came before
    // it.
    const struct {
        const char* Label;
        std::vector<UINT> Formats;
        Boolean Expected;
    } cases[] = {
        {"nothing", {}, false},
        {"text", {CF_UNICODETEXT}, true},
        {"a bitmap after the text", {CF_UNICODETEXT, CF_BITMAP}, false},
        {"a metafile after a bitmap", {CF_BITMAP, CF_METAFILEPICT}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Emptying makes each case start from nothing, so formats of the case before cannot
        // influence it.
        EmptyClipboard();
        for (UINT f : c.Formats) {
            if (f == CF_BITMAP) {
                TBitmap picture(2, 2);
                // The clipboard owns the handle after this call. ReleaseHandle takes it away from
                // the bitmap object, which would otherwise destroy it at the end of the block.
                SetClipboardData(f, THandle(picture.ReleaseHandle()));
                continue;
            }
            // Clipboard memory must be movable. Four bytes hold two characters, the x and the
            // closing zero.
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
            if (auto* p = static_cast<Char*>(GlobalLock(mem))) {
                p[0] = u'x';
                p[1] = 0;
                GlobalUnlock(mem);
            }
            // From here the memory belongs to the clipboard and must not be freed. The metafile
            // case gets the same bytes, as the test depends on which formats are present and not
            // on their content.
            SetClipboardData(f, mem);
        }
        CloseClipboard();
        EXPECT_EQ(edit->CanPaste(), c.Expected);
    }
    // a read-only control is asked as if it were editable
    edit->SetReadOnly(true);
    EXPECT_TRUE(edit->CanPaste());
    EXPECT_TRUE(edit->GetReadOnly());
}

TEST_F(KxRichEditFormatTest, HighlightIsSetReadAndCleared) {
    Text(u"one two");
    Select(0, 3);
    edit->SetTextBackgroundColor(clYellow);
    // Setting the highlight drops the selection, so the three characters are selected again before
    // the colour is read.
    EXPECT_EQ(edit->GetSelLength(), 0);
    Select(0, 3);
    EXPECT_EQ(edit->GetTextBackgroundColor(), ColorToRGB(clYellow));
    // The highlight must also reach the RTF, so that it is stored with the text.
    EXPECT_NE(edit->GetRTFText().find(u"\\highlight"), String::npos);
    // -1 removes the highlight and shows the control's colour
    Select(0, 3);
    edit->SetTextBackgroundColor(TColor(-1));
    Select(0, 3);
    EXPECT_EQ(edit->GetTextBackgroundColor(), ColorToRGB(edit->GetColor()));
    EXPECT_EQ(Text(), u"one two");
}

TEST_F(KxRichEditFormatTest, ClearingTheHighlightKeepsEscapedTextAndWords) {
    // Of the two spaces after the second code, the first ends the code and the other is text. The
    // doubled backslash is an escaped one, so the word after it is text that looks like a code.
    // Clearing must remove the real codes and keep that word and the space.
    edit->SetRtfText(
        u"{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}\\highlight1 word\\highlight0  a\\\\highlight b}");
    Select(0, edit->GetTextLen());
    edit->ClearSelectedBackgroundColor();
    EXPECT_EQ(Text(), u"word a\\highlight b");
    Select(0, 4);
    EXPECT_EQ(edit->GetTextBackgroundColor(), ColorToRGB(edit->GetColor()));
}

// ---- RTF and pictures

TEST_F(KxRichEditFormatTest, RtfGoesInPlaceOfTheSelection) {
    Text(u"head tail");
    // Selects "tail", characters 5 to 8. The RTF replaces the selection and leaves "head " in
    // place.
    Select(5, 4);
    edit->SetRtfText(u"{\\rtf1 {\\b bold}}");
    EXPECT_EQ(Text(), u"head bold");
    Select(5, 4);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
    TBytesStream out;
    edit->GetRTFSelection(&out);
    const TBytes bytes = out.GetBytes();
    // The stream's byte array can be longer than what was written, so it is cut to the stream's
    // size.
    const std::string rtf(bytes.begin(), bytes.begin() + std::ptrdiff_t(out.GetSize()));
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf.find("bold"), std::string::npos);
    // The text outside the selection must not be in the output.
    EXPECT_EQ(rtf.find("head"), std::string::npos);
}

TEST_F(KxRichEditFormatTest, ABitmapGoesInAsOnePicture) {
    Text(u"ab");
    // The caret stands between the two letters, so the picture takes character position 1.
    Select(1, 0);
    TBitmap bitmap(4, 3);
    edit->InsertBitmap(&bitmap);
    EXPECT_EQ(edit->Perform(EM_GETOBJECTCOUNT), 1);
    EXPECT_EQ(edit->Perform(EM_GETOBJECTPOSITION, 0), 1);
    EXPECT_NE(edit->GetRTFText().find(u"\\pict"), String::npos);
    // an empty bitmap inserts nothing
    TBitmap empty;
    // The count must stay at 1, the picture already there.
    edit->InsertBitmap(&empty);
    EXPECT_EQ(edit->Perform(EM_GETOBJECTCOUNT), 1);
}

// ---- units

TEST_F(KxRichEditFormatTest, UnitsConvertAndSnap) {
    edit->SetMeasurementUnits(muInches);
    // The value moves to the next eighth of an inch above it, 1.375, although 1.25 is nearer.
    // Centimetres move to the next twentieth, 1.02 to 1.05, and a negative value moves away from
    // zero.
    EXPECT_EQ(edit->RoundedFormatUnitStr(1.30, 0), u"1.375''");
    // An inch has 1440 twips, so half an inch is 720, and 1080 twips are 1080 / 1440 = 0.75
    // inches.
    EXPECT_EQ(edit->UnitStrToTwips(u"1''"), 1440);
    EXPECT_EQ(edit->UnitsToTwips(0.5), 720);
    EXPECT_DOUBLE_EQ(edit->TwipsToUnits(1080), 0.75);
    EXPECT_EQ(edit->FormatUnitStr(2), u"2''");
    edit->SetMeasurementUnits(muCentimeters);
    EXPECT_EQ(edit->RoundedFormatUnitStr(1.02, 0), u"1.05 cm");
    EXPECT_EQ(edit->RoundedFormatUnitStr(-1.02, 0), u"-1.05 cm");
    EXPECT_EQ(edit->UnitStrToTwips(u"2 cm"), 1135);
    EXPECT_DOUBLE_EQ(edit->TwipsToUnits(1440), 2.54);
    // Text that is not a number raises an error and does not count as 0.
    EXPECT_THROW(edit->UnitStrToTwips(u"two cm"), EConvertError);
}

// ---- queries

TEST_F(KxRichEditFormatTest, SelectionTypeAndCommands) {
    Text(u"abc");
    Select(0, 0);
    // A bare caret has no selection type and there is nothing to cut.
    EXPECT_TRUE(edit->GetSelectionType().Empty());
    EXPECT_FALSE(edit->CanCut());
    Select(0, 2);
    EXPECT_EQ(edit->GetSelectionType(), (TkxRichSelectionType{kxstText, kxstMultiChar}));
    EXPECT_TRUE(edit->CanCut());
    EXPECT_FALSE(edit->CanFindNext());
    // A remembered search text is enough for Find Next; no dialog has to be opened first.
    edit->LastSearchText = u"b";
    EXPECT_TRUE(edit->CanFindNext());
    // Kept in a variable so that the characters still exist while the message is handled. The 1
    // passed with the message makes the replacement undoable.
    const String x = u"x";
    edit->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(x.c_str())); // undoable
    EXPECT_TRUE(edit->CanUndo());
    edit->Undo();
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(edit->CanRedo());
    edit->Redo();
    // The x took the place of "ab", so redoing gives "xc" again.
    EXPECT_EQ(Text(), u"xc");
}

// ---- finding

TEST_F(KxRichEditFormatTest, FindTextForwardsAndBackwards) {
    Text(u"Word word sword word");
    // Matches start at 0, 5, 11 (inside "sword") and 16. Length counts from Start, so 6 and 14
    // reach the end at 20. Searching upwards in the first 15 characters for the whole word passes
    // over 11 and gives 5.
    const struct {
        const char* Label;
        Boolean Up;
        Integer Start, Length;
        TSearchTypes Options;
        Integer Expected;
    } cases[] = {
        {"down, any case", false, 0, 20, {}, 0},
        {"down, match case", false, 0, 20, {stMatchCase}, 5},
        {"down, from after the first", false, 1, 19, {}, 5},
        {"down, whole word skips sword", false, 6, 14, {stWholeWord}, 16},
        {"up, nearest before the end", true, 0, 20, {}, 16},
        {"up, whole word", true, 0, 15, {stWholeWord}, 5},
        {"up, match case", true, 0, 20, {stMatchCase, stWholeWord}, 16},
        {"none", false, 0, 20, {stMatchCase, stWholeWord}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // The last case looks for capitals that do not occur, and its Expected value is not used:
        // the result must be -1.
        const String what = std::string(c.Label) == "none" ? u"WORD" : u"word";
        const Integer found = c.Up ? edit->FindTextBefore(what, c.Start, c.Length, c.Options)
                                   : edit->FindTextAfter(what, c.Start, c.Length, c.Options);
        EXPECT_EQ(found, std::string(c.Label) == "none" ? -1 : c.Expected);
        // the upward search puts its switch back
        EXPECT_FALSE(edit->PatchOn(0));
    }
    // An empty search text is never found, not even at the start.
    EXPECT_EQ(edit->FindText(u"", 0, 20, {}), -1);
}

TEST_F(KxRichEditFormatTest, ReplaceAllTakesAdjacentMatches) {
    Text(u"aaaa");
    Select(0, 0);
    ShowDialogs(1);
    edit->ExecuteReplaceDialog();
    // The dialog is modeless, so Execute returns and the test then presses its buttons itself.
    TReplaceDialog* d = edit->GetReplaceDialog();
    d->SetFindText(u"a");
    d->SetReplaceText(u"b");
    d->ClickReplaceAll();
    EXPECT_EQ(Text(), u"bbbb");
    EXPECT_EQ(NoMoreMatches(), 1);
    // This flag must not stay on once the replacing is finished.
    EXPECT_FALSE(edit->InResetToStart);
}

TEST_F(KxRichEditFormatTest, ReplaceAllFromTheCaretWrapsOnceAndStopsWhereItBegan) {
    // In the first case the caret is at 4, on the second a. The search takes 4, 8 and 10, wraps to
    // 2 and stops where it began. In the second case each replacement holds the searched text, so
    // text already replaced must not be matched again.
    const struct {
        const char* Label;
        String Text, Find, Replace;
        Integer Caret;
        String Expected;
    } cases[] = {
        {"wraps to the start", u"x a a x a a", u"a", u"bb", 4, u"x bb bb x bb bb"},
        {"a longer replacement holding the text", u"a a a", u"a", u"aa", 2, u"aa aa aa"},
        {"whole words only", u"cat catalog cat", u"cat", u"dog", 0, u"dog catalog dog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Messages of the case before are dropped, because the count below covers the whole list.
        ScriptedDialogs().Clear();
        Text(c.Text);
        Select(c.Caret, 0);
        ShowDialogs(1);
        edit->ExecuteReplaceDialog();
        TReplaceDialog* d = edit->GetReplaceDialog();
        d->SetFindText(c.Find);
        d->SetReplaceText(c.Replace);
        d->SetOptions(std::string(c.Label) == "whole words only" ? TFindOptions{frDown, frWholeWord}
                                                             : TFindOptions{frDown});
        d->ClickReplaceAll();
        EXPECT_EQ(Text(), c.Expected);
        EXPECT_EQ(NoMoreMatches(), 1);
        // Closed so that the next case opens its own dialog with a new starting position.
        d->CloseDialog();
    }
}

TEST_F(KxRichEditFormatTest, FindNextWrapsAndThenReportsNoMoreMatches) {
    Text(u"ab ab ab");
    // Matches start at 0, 3 and 6. Position 4 is inside the middle one, so the first search finds
    // 6 and the middle match comes last, after the wrap.
    Select(4, 0);
    ShowDialogs(1);
    edit->ExecuteFindDialog();
    // The selection has to stay visible while the dialog is open, since the found text is shown by
    // selecting it. Closing the dialog restores the former setting.
    EXPECT_FALSE(edit->GetHideSelection());
    TFindDialog* d = edit->GetFindDialog();
    d->SetFindText(u"ab");
    std::vector<Integer> found;
    // The fourth click finds nothing more, so the selection stays at 3 and the message appears.
    for (Integer i = 0; i < 4; ++i) {
        d->ClickFindNext();
        found.push_back(edit->GetSelStart());
    }
    // 6, then wrapped to 0 and 3 (at the start position), then nothing more
    EXPECT_EQ(found, (std::vector<Integer>{6, 0, 3, 3}));
    EXPECT_EQ(NoMoreMatches(), 1);
    EXPECT_EQ(edit->LastSearchText, u"ab");
    d->CloseDialog();
    EXPECT_TRUE(edit->GetHideSelection() == edit->OrigHideSelection);
}

TEST_F(KxRichEditFormatTest, TheDialogsStartWithTheSelectionOrTheLastSearch) {
    Text(u"one two\r\nthree");
    edit->LastSearchText = u"last";
    const struct {
        Integer Start, Length;
        String Expected;
    } cases[] = {{4, 3, u"two"}, {0, 0, u"last"}, {4, 6, u"last"}};
    for (const auto& c : cases) {
        Select(c.Start, c.Length);
        ShowDialogs(1);
        edit->ExecuteFindDialog();
        EXPECT_EQ(edit->GetFindDialog()->GetFindText(), c.Expected);
        // The start of the selection is remembered in each case, whichever text the dialog offers.
        EXPECT_EQ(edit->StartingFindPos, c.Start);
        edit->GetFindDialog()->CloseDialog();
    }
}

TEST_F(KxRichEditFormatTest, FindReplaceTextReplacesTheNextMatch) {
    Text(u"one two two");
    // The caret is inside the first "two", so the next match is the one at 8.
    Select(5, 0);
    EXPECT_TRUE(edit->FindReplaceText(u"two", u"2", {}));
    EXPECT_EQ(Text(), u"one two 2");
    // The replacement takes position 8 and the caret lands behind it, at 9.
    EXPECT_EQ(edit->GetSelStart(), 9);
    // The "two" at 4 is still there but lies before the caret: this call does not wrap to the
    // start.
    EXPECT_FALSE(edit->FindReplaceText(u"two", u"2", {}));
}

} // namespace
} // namespace velmora
