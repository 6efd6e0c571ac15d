/*
 * Puts a single-line edit through keys, mouse, window messages and its own methods, and checks
 * that the text, selection, flags and change events agree whichever way they are reached. The
 * fixture shows a form with two edits: FEdit has the focus and logs its changes, and FOther gives
 * the focus somewhere else to go. Most tests set a known text and selection with Start, act as the
 * user would, then compare State and FLog. Tests that alter a window style must fetch the handle
 * again, since the edit may have a new window. The tests at the end look at painted pixels
 * instead.
 */
#include "platform/controls/edit.h"

#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/clock.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/focus.h"
#include "platform/windows/shell.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/input.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Each UTF-16 unit is cut down to one char, so this is only faithful for ASCII text, which is all
// that is passed through it for comparison.
std::string Narrow(const String& s) { return std::string(s.begin(), s.end()); }

class EditTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        FForm = ShowForm();
        FEdit = new TEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 150, 21);
        // The handler reads the text at the moment of the event, so each log entry shows the state
        // that the change left behind.
        FEdit->OnChange = [this](TObject*) { FLog.push_back("change:" + Narrow(FEdit->GetText())); };
        FOther = new TEdit(FForm);
        FOther->SetParent(FForm);
        FOther->SetBounds(10, 40, 150, 21);
        // Typed keys go to whichever control has the focus, so FEdit must hold it before a test
        // begins.
        FEdit->SetFocus();
        Pump();
    }
    void TearDown() override {
        delete FForm;
        LooksTest::TearDown();
    }
    // Text, selection start and length in one answer.
    std::string State() {
        return Narrow(FEdit->GetText()) + "|" + std::to_string(FEdit->GetSelStart()) + "," +
               std::to_string(FEdit->GetSelLength());
    }
    // The order matters: the selection refers to the new text, the length counts from the start,
    // and the log is cleared last to drop the change that SetText itself fired.
    void Start(const String& Text, Integer SelStart, Integer SelLength = 0) {
        FEdit->SetText(Text);
        FEdit->SetSelStart(SelStart);
        FEdit->SetSelLength(SelLength);
        FLog.clear();
    }
    // The count is a running total, so tests note it beforehand and compare the difference.
    std::size_t Beeps() const { return BeepsHeard().size(); }

    TForm* FForm = nullptr;
    TEdit* FEdit = nullptr;
    TEdit* FOther = nullptr;
    std::vector<std::string> FLog;
};

TEST_F(EditTest, TypingGoesThroughTheWindowAndFiresChangeEachTime) {
    TypeText(u"abc");
    EXPECT_EQ(State(), "abc|3,0");
    EXPECT_TRUE(FEdit->GetModified());
    EXPECT_EQ(FLog, (std::vector<std::string>{"change:a", "change:ab", "change:abc"}));
    // A program's text is not the user's edit: not modified, one change.
    FLog.clear();
    FEdit->SetText(u"set");
    EXPECT_FALSE(FEdit->GetModified());
    EXPECT_EQ(FLog, (std::vector<std::string>{"change:set"}));
    // Modified is the window's flag both ways.
    FEdit->SetModified(true);
    // Asks the window itself, while the next step sets the flag there and reads it through the
    // edit: neither side may keep a copy that goes stale.
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_GETMODIFY, 0, 0), TRUE);
    SendMessage(FEdit->GetHandle(), EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(FEdit->GetModified());
}

TEST_F(EditTest, KeyEventsComeAroundTheChange) {
    std::vector<std::string> events;
    FEdit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { events.push_back("down:" + std::to_string(Key)); };
    FEdit->OnKeyPress = [&](TObject*, Char& Key) { events.push_back(std::string("press:") + char(Key)); };
    FEdit->OnKeyUp = [&](TObject*, Word& Key, TShiftState) { events.push_back("up:" + std::to_string(Key)); };
    FEdit->OnChange = [&](TObject*) { events.push_back("change:" + Narrow(FEdit->GetText())); };
    // 'A' is the key code, 65, and without Shift it yields the character a. The text changes
    // between the key press and the key up.
    PressKey('A');
    EXPECT_EQ(events, (std::vector<std::string>{"down:65", "press:a", "change:a", "up:65"}));
    // a handler may change or swallow the key before the window sees it
    FEdit->OnKeyPress = [&](TObject*, Char& Key) {
        // Key is a reference, so writing to it alters what the window receives: zero drops the x,
        // and b becomes B, which turns "a" into "aB".
        if (Key == u'x') Key = 0;
        if (Key == u'b') Key = u'B';
    };
    events.clear();
    TypeText(u"xb");
    EXPECT_EQ(FEdit->GetText(), u"aB");
    EXPECT_EQ(std::count(events.begin(), events.end(), "change:aB"), 1);
    // The test matches entries that begin with "change", so it would also catch an event fired for
    // the swallowed x with the text unaltered.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("change", 0) == 0; }),
              1) << "the swallowed key changed nothing";
    // a key handler that zeroes a navigation key stops it
    FEdit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_HOME) Key = 0;
    };
    // The caret stands at 2, after "aB", and must still be there once the handler has zeroed Home.
    PressKey(VK_HOME);
    EXPECT_EQ(FEdit->GetSelStart(), 2);
}

TEST_F(EditTest, TypingOverASelectionReplacesIt) {
    Start(u"hello world", 6, 5);
    EXPECT_EQ(FEdit->GetSelText(), u"world");
    TypeText(u"there");
    // Six kept characters and five typed ones put the caret at 11.
    EXPECT_EQ(State(), "hello there|11,0");
    EXPECT_TRUE(FEdit->GetModified());
    // the first key replaced the selection: one change per key
    EXPECT_EQ(FLog.front(), "change:hello t");
    EXPECT_EQ(FLog.size(), 5u);
    // SelText replaces the selection too, leaving the caret after it
    FEdit->SelectAll();
    EXPECT_EQ(FEdit->GetSelLength(), 11);
    // The text set here counts as a replacement of the selection: all eleven characters go and the
    // caret ends at 3.
    FEdit->SetSelText(u"new");
    EXPECT_EQ(State(), "new|3,0");
}

TEST_F(EditTest, CaretKeysMoveAndShiftSelects) {
    struct Case {
        const char* Name;
        Integer Start, Length; // the selection before the key
        Word Key;
        TShiftState Shift;
        // The expected selection after the key, as "start,length"; the start is the lower end
        // whichever way the selection was made.
        const char* After;
    };
    // "one two  three": words start at 0, 4 and 9
    const Case cases[] = {
        {"left", 5, 0, VK_LEFT, {}, "4,0"},
        {"right", 5, 0, VK_RIGHT, {}, "6,0"},
        {"left at start", 0, 0, VK_LEFT, {}, "0,0"},
        {"right at end", 14, 0, VK_RIGHT, {}, "14,0"},
        {"left collapses a selection", 4, 3, VK_LEFT, {}, "4,0"},
        {"right collapses a selection", 4, 3, VK_RIGHT, {}, "7,0"},
        {"home", 6, 0, VK_HOME, {}, "0,0"},
        {"end", 6, 0, VK_END, {}, "14,0"},
        {"shift+home", 6, 0, VK_HOME, {ssShift}, "0,6"},
        {"shift+end", 6, 0, VK_END, {ssShift}, "6,8"},
        {"shift+left", 6, 0, VK_LEFT, {ssShift}, "5,1"},
        {"ctrl+left inside a word", 6, 0, VK_LEFT, {ssCtrl}, "4,0"},
        {"ctrl+left at a word start", 4, 0, VK_LEFT, {ssCtrl}, "0,0"},
        {"ctrl+left over blanks", 9, 0, VK_LEFT, {ssCtrl}, "4,0"},
        {"ctrl+right", 1, 0, VK_RIGHT, {ssCtrl}, "4,0"},
        {"ctrl+right over two blanks", 5, 0, VK_RIGHT, {ssCtrl}, "9,0"},
        {"ctrl+right in the last word", 10, 0, VK_RIGHT, {ssCtrl}, "14,0"},
        {"ctrl+shift+right selects a word", 4, 0, VK_RIGHT, {ssCtrl, ssShift}, "4,5"},
        {"ctrl+shift+left selects back", 9, 0, VK_LEFT, {ssCtrl, ssShift}, "4,5"},
        {"up is left on one line", 6, 0, VK_UP, {}, "5,0"},
        {"down is right on one line", 6, 0, VK_DOWN, {}, "7,0"},
    };
    for (const Case& c : cases) {
        // Each case sets the text afresh, so no anchor or caret is carried over from the case
        // before.
        Start(u"one two  three", c.Start, c.Length);
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(std::to_string(FEdit->GetSelStart()) + "," + std::to_string(FEdit->GetSelLength()), c.After)
            << c.Name;
        EXPECT_TRUE(FLog.empty()) << c.Name << ": moves change nothing";
        EXPECT_EQ(FEdit->GetText(), u"one two  three");
    }
    // A shift-extended selection keeps its anchor: back past it flips it.
    Start(u"one two  three", 6);
    // The anchor is 6 and the caret goes to 8, selecting "o ". Home then takes the caret to 0 with
    // the anchor still at 6, so the selection becomes the first six characters.
    PressKey(VK_RIGHT, {ssShift});
    PressKey(VK_RIGHT, {ssShift});
    EXPECT_EQ(FEdit->GetSelText(), u"o ");
    PressKey(VK_HOME, {ssShift});
    EXPECT_EQ(FEdit->GetSelText(), u"one tw");
}

TEST_F(EditTest, BackspaceAndDelete) {
    struct Case {
        const char* Name;
        Integer Start, Length;
        Word Key;
        TShiftState Shift;
        // The expected State: text, then selection start and length, in the form
        // "text|start,length".
        const char* After;
    };
    const Case cases[] = {
        {"backspace", 3, 0, VK_BACK, {}, "on two|2,0"},
        {"backspace at start", 0, 0, VK_BACK, {}, "one two|0,0"},
        {"backspace a selection", 1, 4, VK_BACK, {}, "owo|1,0"},
        {"delete", 3, 0, VK_DELETE, {}, "onetwo|3,0"},
        {"delete at end", 7, 0, VK_DELETE, {}, "one two|7,0"},
        {"delete a selection", 0, 4, VK_DELETE, {}, "two|0,0"},
        {"ctrl+backspace a word", 7, 0, VK_BACK, {ssCtrl}, "one |4,0"},
        {"ctrl+delete a word", 0, 0, VK_DELETE, {ssCtrl}, "two|0,0"},
    };
    for (const Case& c : cases) {
        Start(u"one two", c.Start, c.Length);
        FEdit->SetModified(false);
        const std::string before = State();
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(State(), c.After) << c.Name;
        // Only the part before the bar is compared, so a mere caret move does not count as a
        // change. Backspace at the start must therefore leave Modified false and the log empty,
        // while a real deletion gives exactly one event, even for a whole word.
        const bool changed = State().substr(0, State().find('|')) != before.substr(0, before.find('|'));
        EXPECT_EQ(FEdit->GetModified(), changed) << c.Name;
        EXPECT_EQ(FLog.size(), changed ? 1u : 0u) << c.Name;
    }
}

TEST_F(EditTest, UndoPutsBackTheLastEditAndUndoingAgainRedoes) {
    Start(u"abc", 3);
    EXPECT_FALSE(FEdit->GetCanUndo()) << "a program's text leaves nothing to undo";
    TypeText(u"def");
    EXPECT_TRUE(FEdit->GetCanUndo());
    // the keys typed in a row are one step
    PressKey('Z', {ssCtrl});
    // One undo removes all three typed characters, and the next call puts them back: undo swaps
    // the text with the step it keeps, so CanUndo stays true.
    EXPECT_EQ(FEdit->GetText(), u"abc");
    EXPECT_TRUE(FEdit->GetCanUndo());
    FEdit->Undo();
    EXPECT_EQ(FEdit->GetText(), u"abcdef");
    // a deletion is its own step; EM_UNDO and WM_UNDO undo alike
    PressKey(VK_HOME);
    // Deletes the a at the start, leaving "bcdef"; this is now the step that EM_UNDO takes back,
    // not the earlier typing.
    PressKey(VK_DELETE);
    EXPECT_EQ(FEdit->GetText(), u"bcdef");
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_CANUNDO, 0, 0), TRUE);
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(FEdit->GetText(), u"abcdef");
    EXPECT_EQ(FEdit->GetSelText(), u"a") << "what came back is selected";
    FEdit->ClearUndo();
    EXPECT_FALSE(FEdit->GetCanUndo());
    FLog.clear();
    // With nothing to undo the message answers FALSE, and it must neither change the text nor fire
    // an event.
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), WM_UNDO, 0, 0), FALSE);
    EXPECT_EQ(FEdit->GetText(), u"abcdef");
    EXPECT_TRUE(FLog.empty());
}

TEST_F(EditTest, ClipboardKeysAndMessages) {
    Start(u"cut me", 0, 3);
    // Cutting the first three characters leaves " me" with the caret at 0, so End is needed before
    // the paste to append.
    PressKey('X', {ssCtrl});
    EXPECT_EQ(State(), " me|0,0");
    EXPECT_EQ(Clipboard()->GetAsText(), u"cut");
    PressKey(VK_END);
    PressKey('V', {ssCtrl});
    EXPECT_EQ(State(), " mecut|6,0");
    FEdit->SetSelStart(1);
    FEdit->SetSelLength(2);
    PressKey('C', {ssCtrl});
    EXPECT_EQ(Clipboard()->GetAsText(), u"me");
    EXPECT_EQ(FEdit->GetText(), u" mecut") << "copy leaves the text";
    PressKey(VK_INSERT, {ssShift}); // paste over the selection
    // "me" replaces the same "me", so the text looks untouched; the caret at 3 with nothing
    // selected shows that the paste took place.
    EXPECT_EQ(State(), " mecut|3,0");
    FEdit->SetSelStart(0);
    FEdit->SetSelLength(1);
    // Removes the leading blank as an edit, which Ctrl+Z below can take back.
    SendMessage(FEdit->GetHandle(), WM_CLEAR, 0, 0);
    EXPECT_EQ(State(), "mecut|0,0");
    EXPECT_EQ(Clipboard()->GetAsText(), u"me") << "clear does not touch the clipboard";
    PressKey('Z', {ssCtrl});
    EXPECT_EQ(FEdit->GetText(), u" mecut");
    // the methods send the same messages
    FEdit->SelectAll();
    FEdit->CutToClipboard();
    EXPECT_EQ(FEdit->GetText(), u"");
    FEdit->PasteFromClipboard();
    // The first paste leaves the caret after its text, so the second appends and the content
    // appears twice.
    FEdit->PasteFromClipboard();
    EXPECT_EQ(FEdit->GetText(), u" mecut mecut");
}

TEST_F(EditTest, PasteOfSeveralLinesIntoOneLineKeepsTheFirst) {
    Start(u"[]", 1);
    Clipboard()->SetAsText(u"first line\r\nsecond line\r\n");
    PressKey('V', {ssCtrl});
    // The caret started between the brackets at 1, and the ten characters of the first line move
    // it to 11.
    EXPECT_EQ(State(), "[first line]|11,0");
    EXPECT_TRUE(FEdit->GetModified());
    EXPECT_EQ(FLog, (std::vector<std::string>{"change:[first line]"}));
    // a bare line feed ends the line as well
    Start(u"", 0);
    Clipboard()->SetAsText(u"a\nb");
    FEdit->PasteFromClipboard();
    EXPECT_EQ(FEdit->GetText(), u"a");
    // a program's SelText is cut the same way
    FEdit->SetSelText(u"x\r\ny");
    // The caret stands after the pasted a, so the x lands behind it and the line break ends the
    // rest.
    EXPECT_EQ(FEdit->GetText(), u"ax");
}

TEST_F(EditTest, MaxLengthLimitsTheUserNotTheProgram) {
    FEdit->SetMaxLength(5);
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_GETLIMITTEXT, 0, 0), 5);
    Start(u"", 0);
    const std::size_t beeps = Beeps();
    TypeText(u"abcdefg");
    // Seven keys against a limit of five: five go in with one change each, and the last two are
    // refused with a beep each.
    EXPECT_EQ(State(), "abcde|5,0");
    EXPECT_EQ(FLog.size(), 5u);
    EXPECT_EQ(Beeps(), beeps + 2) << "each refused key beeps";
    // typing over a selection fits again
    FEdit->SetSelStart(1);
    FEdit->SetSelLength(2);
    // Replacing "bc" by X leaves four characters, Y makes it five again, and Z no longer fits.
    TypeText(u"XYZ");
    EXPECT_EQ(FEdit->GetText(), u"aXYde");
    // a paste is cut to the room that is left
    FEdit->SetSelStart(1);
    FEdit->SetSelLength(1);
    Clipboard()->SetAsText(u"1234");
    // The selected character is given up first, so four remain and there is room for one: only the
    // 1 of "1234" goes in, with the caret after it at 2.
    FEdit->PasteFromClipboard();
    EXPECT_EQ(State(), "a1Yde|2,0");
    // the program's text is not limited
    FEdit->SetText(u"longer than five");
    EXPECT_EQ(FEdit->GetText(), u"longer than five");
    // the limit lives on across a new window
    FEdit->SetMaxLength(3);
    FEdit->SetText(u"");
    // The limit belongs to the window, so a new window has to be given it again; without that all
    // five keys below would be accepted.
    FEdit->SetAlignment(taRightJustify); // recreates the window
    TypeText(u"12345");
    EXPECT_EQ(FEdit->GetText(), u"123");
    FEdit->SetMaxLength(-4);
    EXPECT_EQ(FEdit->GetMaxLength(), 0) << "a negative limit is no limit";
    // With the limit gone, the two keys bring the text to five characters, past the old limit of
    // three.
    TypeText(u"45");
    EXPECT_EQ(FEdit->GetText(), u"12345");
}

TEST_F(EditTest, ReadOnlyRefusesEveryEditButCopies) {
    FEdit->SetReadOnly(true);
    EXPECT_TRUE(GetWindowLong(FEdit->GetHandle(), GWL_STYLE) & ES_READONLY);
    // The program may still set the text of a read-only edit; only the user's edits are refused.
    Start(u"fixed", 0, 2);
    Clipboard()->SetAsText(u"other");
    const std::size_t beeps = Beeps();
    // From here each way to alter the text is tried in turn: a character, both delete keys, cut,
    // paste, the clear message and undo.
    TypeText(u"x");
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    PressKey('X', {ssCtrl});
    PressKey('V', {ssCtrl});
    SendMessage(FEdit->GetHandle(), WM_CLEAR, 0, 0);
    PressKey('Z', {ssCtrl});
    EXPECT_EQ(FEdit->GetText(), u"fixed");
    EXPECT_FALSE(FEdit->GetModified());
    EXPECT_TRUE(FLog.empty());
    // A lower bound only, so the test does not settle how many of the refused edits beep.
    EXPECT_GE(Beeps(), beeps + 2) << "typed keys beep";
    // moving and copying still work
    PressKey(VK_END, {ssShift});
    EXPECT_EQ(FEdit->GetSelText(), u"fixed");
    PressKey('C', {ssCtrl});
    EXPECT_EQ(Clipboard()->GetAsText(), u"fixed");
    // EM_SETREADONLY from a program, and back
    FEdit->SetReadOnly(false);
    // Sets the state through the window and not the property, and typing must be refused all the
    // same.
    SendMessage(FEdit->GetHandle(), EM_SETREADONLY, TRUE, 0);
    TypeText(u"y");
    EXPECT_EQ(FEdit->GetText(), u"fixed");
    SendMessage(FEdit->GetHandle(), EM_SETREADONLY, FALSE, 0);
    TypeText(u"y");
    // The whole text was still selected from the Shift+End above, so the first accepted key
    // replaces it.
    EXPECT_EQ(FEdit->GetText(), u"y");
}

TEST_F(EditTest, PasswordCharCaseAndNumbersOnly) {
    // a password shows its character and keeps its text off the clipboard
    FEdit->SetPasswordChar(u'#');
    Start(u"secret", 0, 6);
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_GETPASSWORDCHAR, 0, 0), u'#');
    // A known text is put on the clipboard, so a copy or cut that got through would show.
    Clipboard()->SetAsText(u"clip");
    PressKey('C', {ssCtrl});
    PressKey('X', {ssCtrl});
    EXPECT_EQ(Clipboard()->GetAsText(), u"clip");
    EXPECT_EQ(FEdit->GetText(), u"secret");
    // A password character of 0 turns the masking off, and the cases after this need a plain edit.
    FEdit->SetPasswordChar(0);
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_GETPASSWORDCHAR, 0, 0), 0);

    struct Case {
        TEditCharCase CharCase;
        const Char* Typed;
        const Char* Text;
    };
    // The Ä shows that the case mapping reaches beyond ASCII.
    const Case cases[] = {
        {ecUpperCase, u"Mixed Äpfel", u"MIXED ÄPFEL"},
        {ecLowerCase, u"Mixed Äpfel", u"mixed äpfel"},
        {ecNormal, u"Mixed Äpfel", u"Mixed Äpfel"},
    };
    for (const Case& c : cases) {
        FEdit->SetCharCase(c.CharCase);
        Start(u"", 0);
        TypeText(c.Typed);
        EXPECT_EQ(FEdit->GetText(), c.Text);
    }
    FEdit->SetCharCase(ecUpperCase);
    // The case rule holds for the program's text as well, unlike the length limit.
    FEdit->SetText(u"program");
    EXPECT_EQ(FEdit->GetText(), u"PROGRAM");
    FEdit->SetCharCase(ecNormal);

    FEdit->SetNumbersOnly(true);
    Start(u"", 0);
    const std::size_t beeps = Beeps();
    TypeText(u"1a2-3");
    // The a and the dash are refused with a beep each, and the digits around them still go in.
    EXPECT_EQ(FEdit->GetText(), u"123");
    EXPECT_EQ(Beeps(), beeps + 2);
    FEdit->SetNumbersOnly(false);
    // Lifting the rule leaves the digits alone and lets the letter through.
    TypeText(u"x");
    EXPECT_EQ(FEdit->GetText(), u"123x");
}

TEST_F(EditTest, AutoSelectOnEntryByKeyboardNotByMouse) {
    FEdit->SetText(u"all of it");
    FOther->SetFocus();
    Pump();
    PressKey(VK_TAB, {ssShift});
    EXPECT_TRUE(FEdit->Focused());
    // Coming in by the keyboard selects all nine characters.
    EXPECT_EQ(FEdit->GetSelLength(), 9);
    // without AutoSelect the selection stays where it was
    FEdit->SetSelStart(3);
    FEdit->SetAutoSelect(false);
    PressKey(VK_TAB);
    PressKey(VK_TAB, {ssShift});
    EXPECT_TRUE(FEdit->Focused());
    EXPECT_EQ(FEdit->GetSelLength(), 0);
    // a click places the caret rather than selecting all
    FEdit->SetAutoSelect(true);
    FOther->SetFocus();
    Pump();
    // The clock moves on so that the click stands alone and is not taken with an earlier press as
    // a double click.
    Clock::Advance(1000);
    // The point lies at the left edge of the text, so the caret goes to 0.
    Click(FEdit, TPoint{3, 10});
    EXPECT_TRUE(FEdit->Focused());
    EXPECT_EQ(FEdit->GetSelLength(), 0);
    EXPECT_EQ(FEdit->GetSelStart(), 0);
}

TEST_F(EditTest, TheMouseSelectsByDragAndByWord) {
    FEdit->SetText(u"alpha beta gamma");
    const HWND h = FEdit->GetHandle();
    // Gives a client point just inside a character. The position comes packed with x in the low
    // word and y in the high one; both are read as signed, since text scrolled out of view has
    // negative coordinates.
    auto at = [&](Integer pos) {
        const LRESULT p = SendMessage(h, EM_POSFROMCHAR, WPARAM(pos), 0);
        return TPoint{SmallInt(LOWORD(p)) + 1, SmallInt(HIWORD(p)) + 5};
    };
    Clock::Advance(1000);
    // "beta" covers positions 6 to 9, so the drag ends at 10, just behind it.
    test::DragTo(test::ScreenPoint(h, at(6)), test::ScreenPoint(h, at(10)));
    Pump();
    EXPECT_EQ(FEdit->GetSelText(), u"beta");
    Clock::Advance(1000);
    // Position 12 is inside "gamma", which starts at 11; the double click selects the whole word
    // and leaves the anchor at 11.
    test::DoubleClick(h, at(12));
    Pump();
    EXPECT_EQ(FEdit->GetSelText(), u"gamma");
    // Shift+click extends from the anchor: the word's start
    Clock::Advance(1000);
    // From the anchor at 11 back to 0, the selection covers "alpha beta " with its blank.
    test::Click(h, at(0), ssLeft, {ssShift});
    Pump();
    EXPECT_EQ(FEdit->GetSelText(), u"alpha beta ");
    EXPECT_EQ(FEdit->GetSelStart(), 0);
}

TEST_F(EditTest, AutoSizeHeightFollowsTheFont) {
    const Integer small = FEdit->GetHeight();
    FEdit->GetFont()->SetSize(20);
    const Integer large = FEdit->GetHeight();
    EXPECT_GT(large, small);
    TEXTMETRIC tm;
    HDC dc = GetDC(nullptr);
    // The font must be selected into the device context before it can be measured, and the old one
    // put back before the context is released.
    HGDIOBJ old = SelectObject(dc, ToGdiObj(FEdit->GetFont()->GetHandle()));
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The height must hold the text plus 4 to 10 pixels for border and padding, a range loose
    // enough for different fonts.
    EXPECT_GE(large, tm.tmHeight + 4);
    EXPECT_LE(large, tm.tmHeight + 10);
    // without AutoSize the height is the program's
    FEdit->SetAutoSize(false);
    FEdit->SetHeight(60);
    FEdit->GetFont()->SetSize(8);
    EXPECT_EQ(FEdit->GetHeight(), 60);
    FEdit->SetAutoSize(true);
    // Turning AutoSize on again drops the 60 at once; at size 8 the edit may be no taller than it
    // was at first.
    EXPECT_LT(FEdit->GetHeight(), small + 1);
}

TEST_F(EditTest, AlignmentPlacesTheText) {
    FEdit->SetText(u"abc");
    const HWND h = FEdit->GetHandle();
    // Asks for the handle at each call, because changing the alignment makes a new window and h
    // would then be stale.
    auto xOf = [&](Integer pos) { return SmallInt(LOWORD(SendMessage(FEdit->GetHandle(), EM_POSFROMCHAR, pos, 0))); };
    const Integer left = xOf(0);
    TRect r;
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(left, r.Left);
    FEdit->SetAlignment(taRightJustify);
    EXPECT_TRUE(GetWindowLong(FEdit->GetHandle(), GWL_STYLE) & ES_RIGHT);
    EXPECT_EQ(FEdit->GetText(), u"abc") << "the text survives the new window";
    const Integer right = xOf(0);
    // Position 3 is just behind the last character, so this is the right end of the text.
    EXPECT_NEAR(xOf(3), r.Right - 1, 2) << "right-aligned text ends at the rectangle's right";
    FEdit->SetAlignment(taCenter);
    const Integer centre = xOf(0);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
    EXPECT_NEAR(centre - r.Left, r.Right - xOf(3), 2) << "centred text has equal room both sides";
}

TEST_F(EditTest, MarginsAndTheFormattingRectangle) {
    const HWND h = FEdit->GetHandle();
    TRect client;
    GetClientRect(h, client);
    // The low word is the left margin and the high word the right, and the flags say which of the
    // two to take.
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
    EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELRESULT(7, 9));
    TRect r;
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Left, client.Left + 7);
    EXPECT_EQ(r.Right, client.Right - 9);
    // only the named margin changes
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(2, 50));
    // The 50 is ignored because only the left flag was given; the right margin stays 9.
    EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELRESULT(2, 9));
    // the rectangle set is the one answered, and the text starts in it
    FEdit->SetText(u"text");
    const TRect set = Rect(20, 2, 100, 15);
    // Like EM_SETRECT further down, but without repainting; both must store the same rectangle.
    SendMessage(h, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&set));
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, set);
    EXPECT_EQ(SendMessage(h, EM_POSFROMCHAR, 0, 0), MAKELRESULT(20, 2));
    const TRect other = Rect(30, 3, 110, 16);
    SendMessage(h, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&other));
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, other);
    // a click in the rectangle lands on the character there
    const LRESULT hit = SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(29, 5));
    EXPECT_EQ(LOWORD(hit), 0);
    // a new size puts back the rectangle of the margins
    FEdit->SetWidth(200);
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    GetClientRect(h, client);
    EXPECT_EQ(r.Left, client.Left + 2);
}

TEST_F(EditTest, SelectionMessagesAndScrollingTheCaretIntoView) {
    const HWND h = FEdit->GetHandle();
    FEdit->SetText(String(200, u'w'));
    DWORD start = 0, end = 0;
    SendMessage(h, EM_SETSEL, 5, 2); // a backwards range
    // The range can be had through two pointers or, as just below, packed in the result; both must
    // agree.
    SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(SendMessage(h, EM_GETSEL, 0, 0), MAKELRESULT(2, 5));
    // An end of -1 stands for the end of the text, so this selects everything.
    SendMessage(h, EM_SETSEL, 0, -1);
    EXPECT_EQ(FEdit->GetSelLength(), 200);
    SendMessage(h, EM_SETSEL, 3, 500); // clamped to the text
    // The end 500 is cut to 200, which leaves 197 characters from position 3.
    EXPECT_EQ(FEdit->GetSelLength(), 197);
    SendMessage(h, EM_SETSEL, WPARAM(-1), 0); // -1 drops the selection
    EXPECT_EQ(FEdit->GetSelLength(), 0);
    // the caret at the end scrolls the text: the first visible character moves
    SendMessage(h, EM_SETSEL, 200, 200);
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    // For a single-line edit this message answers the index of the first visible character, not a
    // line.
    EXPECT_GT(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Moving the caret through the property scrolls by itself; no EM_SCROLLCARET is needed to
    // return to the start.
    FEdit->SetSelStart(0);
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // SelText and the buffer forms
    FEdit->SetText(u"abcdef");
    FEdit->SetSelStart(1);
    FEdit->SetSelLength(3);
    Char buf[3];
    // The size includes the terminating null, so a buffer of 3 takes two of the three selected
    // characters, "bc" out of "bcd".
    EXPECT_EQ(FEdit->GetSelTextBuf(buf, 3), 2);
    EXPECT_EQ(String(buf), u"bc");
    // Replaces the whole selection, not just the part that fitted in the buffer.
    FEdit->SetSelTextBuf(u"X");
    EXPECT_EQ(FEdit->GetText(), u"aXef");
}

TEST_F(EditTest, PropertiesKeptWithoutAWindow) {
    auto* edit = new TEdit(FForm);
    edit->SetMaxLength(4);
    edit->SetReadOnly(true);
    edit->SetModified(true);
    // Without a parent there is no window, so the values set above can only be held by the edit
    // itself.
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_TRUE(edit->GetModified());
    edit->SetParent(FForm);
    EXPECT_TRUE(edit->GetModified());
    // The window comes into being with the limit, and the style below, already applied.
    EXPECT_EQ(SendMessage(edit->GetHandle(), EM_GETLIMITTEXT, 0, 0), 4);
    EXPECT_TRUE(GetWindowLong(edit->GetHandle(), GWL_STYLE) & ES_READONLY);
}

// Counts the pixels of a colour in a control's client area.
Integer Count(TWinControl* Control, TColor Color) {
    TSurface* surface = GetWindowSurface(Control->GetParent()->GetHandle());
    const TPoint p = test::SurfacePoint(Control, TPoint{0, 0});
    return test::CountPixels(*surface, Bounds(p.X, p.Y, Control->GetClientWidth(), Control->GetClientHeight()),
                             ColorToRGB(Color));
}

TEST_F(EditTest, AnEditMayBeFreedByItsOwnChangeHandler) {
    // the handler goes with the edit: it touches nothing after the delete
    FEdit->OnChange = [this](TObject*) { delete std::exchange(FEdit, nullptr); };
    // The first key already frees the edit, so the second arrives when the focused control is
    // gone.
    TypeText(u"ab");
    EXPECT_EQ(FEdit, nullptr);
    EXPECT_TRUE(FOther->HandleAllocated());
}

TEST_F(EditTest, SelectionPaintsOnlyWhileFocusedUnlessHideSelectionIsOff) {
    FEdit->SetText(u"selected text");
    FEdit->SelectAll();
    FForm->Repaint();
    Pump();
    EXPECT_GT(Count(FEdit, clHighlight), 20);
    FOther->SetFocus();
    Pump();
    FForm->Repaint();
    // The text is still selected; only its highlight goes with the focus.
    EXPECT_EQ(Count(FEdit, clHighlight), 0);
    FEdit->SetHideSelection(false);
    FEdit->SelectAll();
    FForm->Repaint();
    Pump();
    // FOther still has the focus, so the highlight is there only because HideSelection is off.
    EXPECT_GT(Count(FEdit, clHighlight), 20);
    // read-only and disabled edits paint on the button face
    FEdit->SetReadOnly(true);
    FForm->Repaint();
    EXPECT_GT(Count(FEdit, clBtnFace), 100);
}

TEST_F(EditTest, EditsPaintInEveryLook) {
    FEdit->SetText(u"Selected text");
    FEdit->SelectAll();
    FOther->SetText(u"Plain");
    // Returns the new edit so that each line below can vary a single property; the form owns the
    // edits and frees them in TearDown.
    auto add = [this](TRect where, const String& text) {
        auto* e = new TEdit(FForm);
        e->SetParent(FForm);
        e->SetBoundsRect(where);
        e->SetText(text);
        return e;
    };
    add(Bounds(10, 70, 150, 21), u"Read only")->SetReadOnly(true);
    add(Bounds(10, 100, 150, 21), u"Disabled")->SetEnabled(false);
    add(Bounds(10, 130, 150, 21), u"password")->SetPasswordChar(u'*');
    add(Bounds(10, 160, 150, 21), u"Right")->SetAlignment(taRightJustify);
    add(Bounds(10, 190, 150, 21), u"No border")->SetBorderStyle(bsNone);
    // A caret at 40 lies beyond the visible width, so the snapshot includes text that is scrolled.
    add(Bounds(200, 10, 150, 21), u"A text much longer than the edit is wide, scrolled")->SetSelStart(40);
    for (std::size_t colours : SnapshotInEveryLook(FForm, "edits")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
