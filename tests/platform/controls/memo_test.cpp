/*
 * Exercises a multi-line edit through its line list, its caret and typed keys, and checks that all
 * three describe the same window text. The fixture shows a form with a focused memo, so a test can
 * type at once, and a second edit to which the focus can go. Lines are read back from the window's
 * text, so with word wrap on they are the shown lines rather than the paragraphs. Caret positions
 * are column first, then line, both counted from 0.
 */
#include "platform/controls/memo.h"

#include "platform/controls/buttons.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/shell.h"
#include "tests/platform/controls/looks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

class MemoTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        FForm = ShowForm();
        FMemo = new TMemo(FForm);
        FMemo->SetParent(FForm);
        FMemo->SetBounds(10, 10, 200, 100);
        // Counts changes from the start; a test that needs an exact number zeroes it after its own
        // preparations.
        FMemo->OnChange = [this](TObject*) { ++FChanges; };
        FOther = new TEdit(FForm);
        FOther->SetParent(FForm);
        FOther->SetBounds(10, 150, 150, 21);
        FMemo->SetFocus();
        Pump();
    }
    void TearDown() override {
        // Frees the memo and the other edit as well, since the form owns them.
        delete FForm;
        LooksTest::TearDown();
    }
    // Takes a copy of the lines, index by index, so that a whole list can be compared at once.
    std::vector<String> Lines() {
        std::vector<String> out;
        for (Integer i = 0; i < FMemo->GetLines()->GetCount(); ++i) out.push_back(FMemo->GetLines()->Get(i));
        return out;
    }
    TPoint Caret() { return FMemo->GetCaretPos(); }

    TForm* FForm = nullptr;
    TMemo* FMemo = nullptr;
    TEdit* FOther = nullptr;
    Integer FChanges = 0;
};

TEST_F(MemoTest, LinesAreTheWindowsText) {
    TStrings* lines = FMemo->GetLines();
    EXPECT_EQ(lines->GetCount(), 0);
    lines->Add(u"first");
    lines->Add(u"second");
    lines->Insert(1, u"between");
    // Added and inserted lines end in a break of their own. The final break does not open a
    // fourth, empty line, as the next check shows.
    EXPECT_EQ(FMemo->GetText(), u"first\r\nbetween\r\nsecond\r\n");
    EXPECT_EQ(Lines(), (std::vector<String>{u"first", u"between", u"second"}));
    lines->Put(0, u"1st");
    lines->Delete(1);
    EXPECT_EQ(Lines(), (std::vector<String>{u"1st", u"second"}));
    // a text without a final break has its last line too
    FMemo->SetText(u"a\r\nb");
    EXPECT_EQ(lines->GetCount(), 2);
    // The last line, "b", has no break after it. Add must supply one first, or the result would be
    // a single line "bc".
    lines->Add(u"c");
    EXPECT_EQ(Lines(), (std::vector<String>{u"a", u"b", u"c"}));
    // bare line feeds become line breaks
    lines->SetText(u"x\ny\n");
    EXPECT_EQ(Lines(), (std::vector<String>{u"x", u"y"}));
    // With two lines held, 2 is the first index past the end.
    EXPECT_THROW(lines->Get(2), EStringListError);
    EXPECT_THROW(lines->Delete(-1), EStringListError);
    EXPECT_THROW(lines->Insert(5, u"z"), EStringListError);
    lines->Clear();
    EXPECT_EQ(FMemo->GetText(), u"");
    // the lines survive a new window
    lines->Add(u"kept");
    FMemo->SetScrollBars(ssBoth);
    // The scroll bars are window styles and the window was made anew for them, so the handle is
    // asked for again and not kept from before.
    EXPECT_TRUE(GetWindowLong(FMemo->GetHandle(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLong(FMemo->GetHandle(), GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(Lines(), (std::vector<String>{u"kept"}));
}

TEST_F(MemoTest, CaretByLineAndColumn) {
    // up and down keep the caret's x: with a fixed pitch that is its column
    FMemo->GetFont()->SetName(u"Courier New");
    FMemo->SetText(u"short\r\na longer line\r\nmid");
    FMemo->SetCaretPos(TPoint{3, 1});
    // "short" and its two-character break take 7 positions, and column 3 is added to them.
    EXPECT_EQ(FMemo->GetSelStart(), 7 + 3);
    EXPECT_EQ(Caret(), (TPoint{3, 1}));
    // down keeps the column where the line is long enough, else the end
    PressKey(VK_DOWN);
    EXPECT_EQ(Caret(), (TPoint{3, 2}));
    PressKey(VK_UP);
    PressKey(VK_END);
    // "a longer line" has 13 characters, so End stops at column 13.
    EXPECT_EQ(Caret(), (TPoint{13, 1}));
    PressKey(VK_DOWN);
    // Down from column 13 ends at column 3 because "mid" is only three characters long.
    EXPECT_EQ(Caret(), (TPoint{3, 2}));
    PressKey(VK_HOME);
    EXPECT_EQ(Caret(), (TPoint{0, 2}));
    PressKey(VK_LEFT); // over the line break as one step
    EXPECT_EQ(Caret(), (TPoint{13, 1}));
    PressKey(VK_HOME, {ssCtrl});
    EXPECT_EQ(Caret(), (TPoint{0, 0}));
    PressKey(VK_DOWN, {ssShift});
    // One line down from the start selects the five letters and the break, up to column 0 of the
    // next line.
    EXPECT_EQ(FMemo->GetSelText(), u"short\r\n");
    PressKey(VK_END, {ssCtrl});
    EXPECT_EQ(Caret(), (TPoint{3, 2}));
    // a column past the line's end stops at the end; a line past the last does nothing
    FMemo->SetCaretPos(TPoint{50, 0});
    EXPECT_EQ(Caret(), (TPoint{5, 0}));
    FMemo->SetCaretPos(TPoint{0, 9});
    EXPECT_EQ(Caret(), (TPoint{5, 0}));
}

TEST_F(MemoTest, ReturnsAndTabsTypeOrGoToTheForm) {
    auto* ok = new TButton(FForm);
    ok->SetParent(FForm);
    ok->SetBounds(250, 10, 75, 25);
    // Makes Enter click this button when the focused control does not want the key itself, which
    // is the case tested further down.
    ok->SetDefault(true);
    Integer clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_TRUE(GetWindowLong(FMemo->GetHandle(), GWL_STYLE) & ES_WANTRETURN);
    TypeText(u"one");
    PressKey(VK_RETURN);
    TypeText(u"two");
    EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Caret(), (TPoint{3, 1}));
    // without WantReturns Enter is the default button's, and types nothing
    FMemo->SetWantReturns(false);
    PressKey(VK_RETURN);
    EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo");
    EXPECT_EQ(clicks, 1);
    // Ctrl+Enter still breaks the line
    PressKey(VK_RETURN, {ssCtrl});
    // The break goes in after "two", so the Enter that went to the button left the caret where it
    // was.
    EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo\r\n");
    EXPECT_EQ(clicks, 1);
    FMemo->SetWantTabs(true);
    PressKey(VK_TAB);
    EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo\r\n\t");
    EXPECT_TRUE(FMemo->Focused());
    FMemo->SetWantTabs(false);
    PressKey(VK_TAB);
    EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo\r\n\t");
    EXPECT_FALSE(FMemo->Focused()) << "Tab moves the focus on";
}

TEST_F(MemoTest, WordWrapBreaksLongLinesAtBlanks) {
    const String text = u"the quick brown fox jumps over the lazy dog and runs away into the woods";
    FMemo->SetText(text);
    EXPECT_TRUE(FMemo->GetWordWrap());
    // The exact number depends on the font, so the test asks only that there is more than one
    // line.
    const Integer wrapped = FMemo->GetLines()->GetCount();
    EXPECT_GT(wrapped, 1);
    // every shown line fits and they join back into the text
    String joined;
    // The blank at which a line is broken stays in the line, so joining without separators must
    // give the text back.
    for (const String& line : Lines()) joined += line;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(FMemo->GetText(), text) << "wrapping does not change the text";
    // without word wrap the text is one line that scrolls
    FMemo->SetWordWrap(false);
    EXPECT_TRUE(GetWindowLong(FMemo->GetHandle(), GWL_STYLE) & ES_AUTOHSCROLL);
    EXPECT_EQ(FMemo->GetLines()->GetCount(), 1);
    PressKey(VK_END, {ssCtrl});
    // With a single line the caret's column equals the length of the text.
    EXPECT_EQ(Caret(), (TPoint{Integer(text.size()), 0}));
}

TEST_F(MemoTest, PasteKeepsTheLinesAndUndoTakesItBack) {
    FMemo->SetText(u"[]");
    FMemo->SetSelStart(1);
    Clipboard()->SetAsText(u"a\nb\r\nc");
    // SetText may have raised changes, so the count starts just before the paste.
    FChanges = 0;
    PressKey('V', {ssCtrl});
    EXPECT_EQ(FMemo->GetText(), u"[a\r\nb\r\nc]");
    // The caret stands after the pasted c and before the ']': column 1 of the third line.
    EXPECT_EQ(Caret(), (TPoint{1, 2}));
    // Three lines in one paste raise a single change, and the undo below takes them back in one
    // step.
    EXPECT_EQ(FChanges, 1);
    EXPECT_TRUE(FMemo->GetModified());
    PressKey('Z', {ssCtrl});
    EXPECT_EQ(FMemo->GetText(), u"[]");
}

TEST_F(MemoTest, MaxLengthCountsTheLineBreaks) {
    FMemo->SetMaxLength(5);
    const std::size_t beeps = BeepsHeard().size();
    TypeText(u"ab");
    PressKey(VK_RETURN);
    TypeText(u"cde");
    // The break counts as two characters: a, b, CR, LF and c make five. The d and the e are then
    // refused with one beep each.
    EXPECT_EQ(FMemo->GetText(), u"ab\r\nc");
    EXPECT_EQ(BeepsHeard().size(), beeps + 2);
}

TEST_F(MemoTest, LongLinesAndParagraphsComeBackWhole) {
    // a line longer than a line request can carry
    FMemo->SetWordWrap(false);
    // EM_GETLINE takes its buffer size in a 16-bit word, at most 65535 characters. At 66000 the
    // line cannot be read whole by that request.
    String line(66000, u'x');
    // A different last character makes a copy with a wrong tail fail the comparison.
    line.back() = u'y';
    FMemo->GetLines()->Add(line);
    FMemo->GetLines()->Add(u"next");
    EXPECT_EQ(FMemo->GetLines()->Get(0), line);
    EXPECT_EQ(FMemo->GetLines()->Get(1), u"next");
    FMemo->SetCaretPos(TPoint{66000, 0});
    // EM_GETSEL's return value packs both ends into 16-bit words, so this caret column also lies
    // beyond what that value can carry.
    EXPECT_EQ(Caret(), (TPoint{66000, 0}));
    // a long paragraph wraps into lines that join back into it
    FMemo->SetWordWrap(true);
    String paragraph;
    // 4000 times five characters makes 20000, so more than 100 lines means fewer than 200
    // characters to a line on average.
    for (Integer i = 0; i < 4000; ++i) paragraph += u"word ";
    FMemo->SetText(paragraph);
    const Integer lines = FMemo->GetLines()->GetCount();
    EXPECT_GT(lines, 100);
    String joined;
    for (Integer i = 0; i < lines; ++i) joined += FMemo->GetLines()->Get(i);
    EXPECT_EQ(joined, paragraph);
}

TEST_F(MemoTest, MemosPaintInEveryLook) {
    FMemo->GetLines()->SetText(u"First line\nSecond line that is long enough to wrap in the memo\nThird");
    // Six characters in is the word "line"; ten more take in its break and "Seco". The selection
    // is therefore painted over a line end.
    FMemo->SetSelStart(6);
    FMemo->SetSelLength(10);
    FMemo->SetScrollBars(ssVertical);
    auto* plain = new TMemo(FForm);
    plain->SetParent(FForm);
    plain->SetBounds(220, 10, 150, 100);
    plain->SetWordWrap(false);
    plain->SetScrollBars(ssBoth);
    plain->GetLines()->SetText(u"No wrap here, the line goes on and on\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7");
    auto* off = new TMemo(FForm);
    off->SetParent(FForm);
    off->SetBounds(220, 120, 150, 50);
    off->GetLines()->SetText(u"Disabled");
    off->SetEnabled(false);
    // One count for each look, covering the wrapped, the unwrapped and the disabled memo in one
    // picture.
    for (std::size_t colours : SnapshotInEveryLook(FForm, "memos")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
