/*
 * Drives a masked edit on a shown form with typed keys, window messages and clipboard text, then
 * checks the displayed text, the value, the caret, the modified flag and the beeps. The fixture
 * builds the form with the masked edit and a plain edit that can take the focus from it. Most
 * tests go through Enter first, which installs a mask, empties the text and puts the caret at the
 * start. A mask reads pattern;save literals;blank character. GetEditText gives the text as
 * displayed, while the mask's second field decides whether GetText includes the literals.
 */
#include "platform/controls/maskedit.h"

#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/shell.h"
#include "tests/platform/controls/looks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Cuts each UTF-16 unit down to one char, which is faithful for ASCII only. That is enough for the
// masks it prints in failure messages.
std::string Narrow(const String& s) { return std::string(s.begin(), s.end()); }

class MaskEditTest : public test::LooksTest {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the form exists only while the base's
        // environment does.
        LooksTest::SetUp();
        FForm = ShowForm();
        FEdit = new TMaskEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 150, 21);
        FOther = new TEdit(FForm);
        FOther->SetParent(FForm);
        FOther->SetBounds(10, 40, 150, 21);
        FEdit->OnChange = [this](TObject*) { ++FChanges; };
    }
    void TearDown() override {
        // The form owns both edits and frees them with itself. An edit that a test has already
        // deleted has left its owner by then, so it is not freed twice.
        delete FForm;
        LooksTest::TearDown();
    }
    // A mask set, the focus in the edit and the caret at the start.
    void Enter(const String& Mask) {
        FEdit->SetEditMask(Mask);
        FEdit->SetText(u"");
        FEdit->SetFocus();
        Pump();
        // Getting the focus selects the whole text. Home drops that selection; without it the
        // first typed key would replace the text instead of filling one position.
        PressKey(VK_HOME);
        // Setting the mask and the text may raise changes of its own, so the count starts after
        // them.
        FChanges = 0;
    }
    // A running total, so tests keep an earlier value and compare against it plus the expected
    // number of refusals.
    std::size_t Beeps() const { return BeepsHeard().size(); }

    TForm* FForm = nullptr;
    TMaskEdit* FEdit = nullptr;
    TEdit* FOther = nullptr;
    Integer FChanges = 0;
};

TEST_F(MaskEditTest, PhoneNumberTypedOverTheBlanksSkippingLiterals) {
    Enter(u"!\\(999\\)000-0000;1;_");
    EXPECT_TRUE(FEdit->IsMasked());
    EXPECT_TRUE(FEdit->GetMaskState().Contains(msMasked));
    EXPECT_EQ(FEdit->GetEditText(), u"(___)___-____");
    EXPECT_EQ(FEdit->GetMaxLength(), 0) << "the window's limit is the mask's, not the property";
    // Thirteen is the number of displayed positions: 1 + 3 + 1 + 3 + 1 + 4. The '!' and the
    // backslashes take no position.
    EXPECT_EQ(SendMessage(FEdit->GetHandle(), EM_GETLIMITTEXT, 0, 0), 13);
    // the caret steps over the literals as the digits go in
    const struct {
        Char Key;
        Integer Caret;
    } steps[] = {{u'5', 2}, {u'5', 3}, {u'5', 5}, {u'1', 6}, {u'2', 7}, {u'3', 9}};
    // Digits belong at 1-3, 5-7 and 9-12. The first key, typed at 0, skips '(' and fills 1,
    // leaving the caret at 2. The third fills 3 and the caret passes ')' at 4 to stand at 5. The
    // sixth fills 7 and passes '-' at 8 to stand at 9.
    for (const auto& s : steps) {
        TypeText(String(1, s.Key));
        EXPECT_EQ(FEdit->GetSelStart(), s.Caret) << char(s.Key);
    }
    // a letter does not fit a digit: refused with a beep, nothing changes
    const std::size_t beeps = Beeps();
    const Integer changes = FChanges;
    TypeText(u"x");
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(FChanges, changes);
    EXPECT_EQ(FEdit->GetEditText(), u"(555)123-____");
    TypeText(u"4567");
    EXPECT_EQ(FEdit->GetEditText(), u"(555)123-4567");
    EXPECT_TRUE(FEdit->GetModified());
    // past the last position nothing more goes in
    TypeText(u"8");
    // Counted from the same baseline as before: one beep for the letter and one for the digit
    // beyond the end.
    EXPECT_EQ(Beeps(), beeps + 2);
    EXPECT_EQ(FEdit->GetText(), u"(555)123-4567") << "literals saved";
    FEdit->SetEditMask(u"!\\(999\\)000-0000;0;_");
    EXPECT_EQ(FEdit->GetText(), u"5551234567") << "literals not saved";
    EXPECT_EQ(FEdit->GetEditText(), u"(555)123-4567") << "the typed characters carry over";
    // typing the literal at the caret steps over it
    FEdit->SetText(u"");
    PressKey(VK_HOME);
    // '(' matches the literal at the caret, and 1 and 2 fill positions 1 and 2. The ')' comes
    // while position 3 is still blank, and must neither fill that position nor disturb the rest.
    TypeText(u"(12)");
    EXPECT_EQ(FEdit->GetEditText(), u"(12_)___-____");
}

TEST_F(MaskEditTest, ArrowsStepOverLiterals) {
    Enter(u"!\\(999\\)000-0000;1;_");
    struct Step {
        Word Key;
        TShiftState Shift;
        Integer Caret;
    };
    // One continuous walk: each row starts from the caret the row before left, so rows cannot be
    // reordered or dropped on their own. Home goes to 0 although a literal stands there, and at
    // both ends a further arrow leaves the caret where it is.
    const Step steps[] = {
        {VK_RIGHT, {}, 1},       {VK_RIGHT, {}, 2}, {VK_RIGHT, {}, 3}, {VK_RIGHT, {}, 5} /* over ')' */,
        {VK_RIGHT, {}, 6},       {VK_RIGHT, {}, 7}, {VK_RIGHT, {}, 9} /* over '-' */,
        {VK_LEFT, {}, 7},        {VK_LEFT, {}, 6},  {VK_LEFT, {}, 5},  {VK_LEFT, {}, 3} /* back over ')' */,
        {VK_END, {}, 13},        {VK_RIGHT, {}, 13}, {VK_HOME, {}, 0}, {VK_LEFT, {}, 0},
    };
    for (const Step& s : steps) {
        PressKey(s.Key, s.Shift);
        EXPECT_EQ(FEdit->GetSelStart(), s.Caret) << s.Key;
        EXPECT_EQ(FEdit->GetSelLength(), 0);
    }
    // with Shift the window selects as a plain edit does
    PressKey(VK_RIGHT, {ssShift});
    EXPECT_EQ(FEdit->GetSelLength(), 1);
    // a typed digit after an arrow lands where the caret shows
    FEdit->SetSelStart(4);
    // The caret was put on the ')' at 4 by code. One step right brings it to 5, which is where the
    // 7 must go.
    PressKey(VK_RIGHT);
    TypeText(u"7");
    EXPECT_EQ(FEdit->GetEditText(), u"(___)7__-____");
}

TEST_F(MaskEditTest, EditsWaitForTheWindowAndEditCanModify) {
    // a descendant that may refuse edits, as a data-aware one does
    class TGuardedMaskEdit : public TMaskEdit {
    public:
        using TMaskEdit::TMaskEdit;
        bool Allow = false;
        // Counts the questions, so the test can tell that an edit was refused by this method and
        // not for another reason.
        Integer Asked = 0;

    protected:
        // The edit asks here before it changes the text by a key or a paste. False must leave the
        // text and the modified flag untouched.
        Boolean EditCanModify() override {
            ++Asked;
            return Allow;
        }
    };
    auto* edit = new TGuardedMaskEdit(FForm);
    edit->SetParent(FForm);
    edit->SetBounds(10, 70, 150, 21);
    edit->SetEditMask(u"000;1;_");
    edit->SetText(u"123");
    edit->SetFocus();
    Pump();
    PressKey(VK_HOME);
    const std::size_t beeps = Beeps();
    TypeText(u"9");
    PressKey(VK_DELETE);
    // Back needs a position before the caret to act on, so the caret goes to the end first.
    PressKey(VK_END);
    PressKey(VK_BACK);
    Clipboard()->SetAsText(u"4");
    PressKey('V', {ssCtrl});
    EXPECT_EQ(edit->GetEditText(), u"123");
    EXPECT_FALSE(edit->GetModified());
    // The digit, Delete, Back and the paste ask once each and beep once each. Home and End change
    // nothing and do not ask.
    EXPECT_EQ(edit->Asked, 4);
    EXPECT_EQ(Beeps(), beeps + 4);
    edit->Allow = true;
    PressKey(VK_HOME);
    TypeText(u"9");
    EXPECT_EQ(edit->GetEditText(), u"923");
    // a window made read-only by message refuses too, whatever the property says
    SendMessage(edit->GetHandle(), EM_SETREADONLY, TRUE, 0);
    // The message went straight to the window, so the property still says false while the window
    // refuses edits.
    EXPECT_FALSE(edit->GetReadOnly());
    TypeText(u"8");
    PressKey(VK_BACK);
    EXPECT_EQ(edit->GetEditText(), u"923");
}

TEST_F(MaskEditTest, DateWithItsOwnBlankCharacter) {
    // The third field is a space, so unfilled positions look the same as spaces in the text.
    Enter(u"99/99/0000;1; ");
    EXPECT_EQ(FEdit->GetEditText(), u"  /  /    ");
    TypeText(u"12");
    EXPECT_EQ(FEdit->GetEditText(), u"12/  /    ");
    EXPECT_EQ(FEdit->GetSelStart(), 3);
    EXPECT_EQ(FEdit->GetText(), u"12/  /    ");
    TypeText(u"0");
    PressKey(VK_BACK); // blanks the position before the caret, the caret stays on it
    // The 0 went into position 3 and moved the caret to 4. Back blanks position 3 again and
    // returns there.
    EXPECT_EQ(FEdit->GetEditText(), u"12/  /    ");
    EXPECT_EQ(FEdit->GetSelStart(), 3);
    // 3 and 1 fill positions 3 and 4, the '/' at 5 is stepped over and 1999 fills 6 to 9.
    TypeText(u"311999");
    EXPECT_EQ(FEdit->GetText(), u"12/31/1999");
    // without saved literals the value is the typed characters
    FEdit->SetEditMask(u"99/99/0000;0;*");
    EXPECT_EQ(FEdit->GetEditText(), u"12/31/1999");
    EXPECT_EQ(FEdit->GetText(), u"12311999");
    FEdit->SetText(u"0102");
    EXPECT_EQ(FEdit->GetEditText(), u"01/02/****");
    // Blank positions come back as spaces and not as the mask's '*'. The value therefore keeps its
    // full eight characters: four digits and four spaces.
    EXPECT_EQ(FEdit->GetText(), u"0102    ");
    // the '/' of a mask is the locale's date separator
    FormatSettings.DateSeparator = u'.';
    // The separator is changed before the mask is set. The digits already held are laid out again
    // around the new literal.
    FEdit->SetEditMask(u"99/99/0000;1;_");
    EXPECT_EQ(FEdit->GetEditText(), u"01.02.____");
}

TEST_F(MaskEditTest, CaseDirectivesConvertTypedLetters) {
    struct Case {
        const Char* Mask;
        const Char* Typed;
        const Char* EditText;
    };
    // '>' turns the letters after it to upper case, '<' to lower case, and '<>' ends the
    // conversion. None of them takes a position, so ">LL<LL" holds four letters and abCD becomes
    // ABcd. In the last two rows digits and '-' pass through unchanged.
    const Case cases[] = {
        {u">LLLL", u"abCd", u"ABCD"},
        {u"<LLLL", u"abCd", u"abcd"},
        {u">LL<LL", u"abCD", u"ABcd"},
        {u">LL<>LL", u"abCd", u"ABCd"},
        {u">aaa", u"x1y", u"X1Y"},
        {u">ccc", u"a-b", u"A-B"},
    };
    for (const Case& c : cases) {
        Enter(c.Mask);
        TypeText(c.Typed);
        EXPECT_EQ(FEdit->GetEditText(), c.EditText) << Narrow(c.Mask);
    }
}

TEST_F(MaskEditTest, EachMaskCharacterAcceptsItsOwnKind) {
    struct Case {
        Char MaskChar;
        const Char* Fits;
        const Char* Refused;
        // Whether a blank at this position makes the text incomplete, which Validate must report.
        bool Required;
    };
    // The letters come in pairs, the capital for a required position and the small letter for an
    // optional one. Likewise '0' requires a digit and '9' does not.
    const Case cases[] = {
        {u'L', u"aZ", u"1 -", true},  {u'l', u"aZ", u"1-", false}, {u'A', u"a1", u" -", true},
        {u'a', u"a1", u"-", false},   {u'C', u"a1-", u"", true},   {u'c', u"a1- ", u"", false},
        {u'0', u"09", u"a -", true},  {u'9', u"09", u"a-", false}, {u'#', u"1+-", u"a", false},
    };
    for (const Case& c : cases) {
        const String mask = String(1, c.MaskChar) + u";1;_";
        for (const Char* p = c.Fits; *p; ++p) {
            // The mask is entered anew for each character. With a single position, a character
            // left from the round before would fill it.
            Enter(mask);
            TypeText(String(1, *p));
            // A space fits 'c' but is displayed as the blank character, hence the separate
            // expectation.
            EXPECT_EQ(FEdit->GetEditText(), *p == u' ' ? u"_" : String(1, *p)) << char(c.MaskChar) << char(*p);
        }
        for (const Char* p = c.Refused; *p; ++p) {
            Enter(mask);
            const std::size_t beeps = Beeps();
            TypeText(String(1, *p));
            // a blank in an optional position is no refusal
            if (*p != u' ' || c.Required) {
                EXPECT_EQ(Beeps(), beeps + 1) << char(c.MaskChar) << char(*p);
            }
            EXPECT_EQ(FEdit->GetEditText(), u"_") << char(c.MaskChar) << char(*p);
        }
        // a blank leaves a required position incomplete, an optional one not
        Integer pos = 0;
        // Validate judges the text passed to it, not the one in the edit. For 'C' the edit still
        // holds '-' here, yet "_" must fail.
        EXPECT_EQ(FEdit->Validate(u"_", pos), !c.Required) << char(c.MaskChar);
    }
    // '\' makes a mask character a literal; ':' is the time separator
    Enter(u"\\L0:00;1;_");
    // The escaped L is a literal at 0, so the 9 typed next goes to position 1 and 30 follows the
    // separator at 2.
    EXPECT_EQ(FEdit->GetEditText(), u"L_" + String(1, FormatSettings.TimeSeparator) + u"__");
    TypeText(u"930");
    EXPECT_EQ(FEdit->GetText(), u"L9" + String(1, FormatSettings.TimeSeparator) + u"30");
}

TEST_F(MaskEditTest, ReversedMaskAlignsTheValueRight) {
    // With '!' the value is set against the right end and the blanks come before it. The same 7
    // under the mask without '!' goes to the left end.
    FEdit->SetEditMask(u"!999;0;_");
    FEdit->SetText(u"7");
    EXPECT_EQ(FEdit->GetEditText(), u"__7");
    FEdit->SetEditMask(u"999;0;_");
    FEdit->SetText(u"7");
    EXPECT_EQ(FEdit->GetEditText(), u"7__");
}

TEST_F(MaskEditTest, ValidateEditRaisesTheMaskErrorOnAnIncompleteText) {
    Enter(u"!\\(999\\)000-0000;1;_");
    TypeText(u"555123");
    EXPECT_EQ(FEdit->GetEditText(), u"(555)123-____");
    try {
        FEdit->ValidateEdit();
        // Records the failure without leaving the test, so the checks on the caret and the state
        // still run.
        ADD_FAILURE() << "no error";
    } catch (const EDBEditError& e) {
        EXPECT_EQ(e.Message(), String(SMaskEditErr));
    }
    // Six digits fill positions up to 7 and '-' stands at 8, so 9 is the first required position
    // left blank.
    EXPECT_EQ(FEdit->GetSelStart(), 9) << "the caret goes to the first missing character";
    EXPECT_TRUE(FEdit->GetMaskState().Contains(msReEnter));
    // leaving the control is refused: the error reaches the loop and the
    // focus stays
    Application->ClearLastException();
    PressKey(VK_TAB);
    EXPECT_TRUE(FEdit->Focused());
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EDBEditError");
    EXPECT_EQ(Application->GetLastExceptionMessage(), String(SMaskEditErr));
    // the optional digits may stay blank; the required ones complete it
    TypeText(u"4567");
    EXPECT_NO_THROW(FEdit->ValidateEdit());
    FEdit->SetText(u"(   )123-4567");
    // Text set by code counts as unmodified and would pass unchecked. The flag makes the next
    // check examine the blank area code for real.
    FEdit->SetModified(true);
    EXPECT_NO_THROW(FEdit->ValidateEdit());
    Application->ClearLastException();
    PressKey(VK_TAB);
    EXPECT_TRUE(FOther->Focused());
    EXPECT_EQ(Application->GetExceptionCount(), 0);
    // an unmodified incomplete text is not checked
    FEdit->SetText(u"(1");
    // "(1" lacks the required digits, so only the cleared flag keeps ValidateEdit from raising.
    EXPECT_FALSE(FEdit->GetModified());
    EXPECT_NO_THROW(FEdit->ValidateEdit());
}

TEST_F(MaskEditTest, EscapePutsBackTheTextOfEntry) {
    // Enter is not used here: it would empty the text and drop the selection that the first typed
    // key has to replace.
    FEdit->SetEditMask(u"000;1;_");
    FEdit->SetText(u"12");
    FEdit->SetFocus();
    Pump();
    TypeText(u"98"); // over the whole text, selected on entry
    EXPECT_EQ(FEdit->GetEditText(), u"98_");
    PressKey(VK_ESCAPE);
    EXPECT_EQ(FEdit->GetEditText(), u"12_");
    EXPECT_FALSE(FEdit->GetModified());
    // After Escape the whole text of three positions is selected again, as it was on entry.
    EXPECT_EQ(FEdit->GetSelLength(), 3);
}

TEST_F(MaskEditTest, DeleteCutPasteAndClearKeepTheMask) {
    Enter(u"000-000;1;_");
    TypeText(u"123456");
    EXPECT_EQ(FEdit->GetEditText(), u"123-456");
    FEdit->SetSelStart(1);
    PressKey(VK_DELETE);
    EXPECT_EQ(FEdit->GetEditText(), u"1_3-456") << "delete blanks the position, nothing moves";
    FEdit->SetSelStart(2);
    FEdit->SetSelLength(3);
    PressKey('X', {ssCtrl});
    // The selection covers positions 2 to 4 of "1_3-456". The cut copies "3-4" with its literal,
    // but blanks only 2 and 4; the '-' stays in place.
    EXPECT_EQ(FEdit->GetEditText(), u"1__-_56");
    EXPECT_EQ(Clipboard()->GetAsText(), u"3-4");
    Clipboard()->SetAsText(u"789x1");
    FEdit->SetSelStart(1);
    PressKey('V', {ssCtrl});
    // From position 1, 7 and 8 fill 1 and 2, the '-' is passed and 9 fills 4. The x does not fit a
    // digit, so the 1 after it is not pasted either.
    EXPECT_EQ(FEdit->GetEditText(), u"178-956") << "the paste stops at what does not fit";
    FEdit->SelectAll();
    SendMessage(FEdit->GetHandle(), WM_CLEAR, 0, 0);
    EXPECT_EQ(FEdit->GetEditText(), u"___-___");
    // a read-only masked edit takes none of it
    FEdit->SetText(u"111222");
    FEdit->SetReadOnly(true);
    // Cleared so that the last check speaks for the refused keys alone.
    FEdit->SetModified(false);
    FEdit->SetSelStart(0);
    TypeText(u"9");
    PressKey(VK_DELETE);
    PressKey(VK_BACK);
    PressKey('V', {ssCtrl});
    EXPECT_EQ(FEdit->GetEditText(), u"111-222");
    EXPECT_FALSE(FEdit->GetModified());
}

TEST_F(MaskEditTest, WithoutAMaskItIsAPlainEdit) {
    EXPECT_FALSE(FEdit->IsMasked());
    EXPECT_FALSE(FEdit->GetMaskState().Contains(msMasked));
    FEdit->SetFocus();
    Pump();
    TypeText(u"free text");
    EXPECT_EQ(FEdit->GetText(), u"free text");
    EXPECT_EQ(FEdit->GetEditText(), u"free text");
    EXPECT_NO_THROW(FEdit->ValidateEdit());
    // a mask set later formats the text; taking it away keeps the characters
    FEdit->SetEditMask(u">LLLL;0;_");
    // The mask takes the first four letters of "free text", converts their case and drops what has
    // no position.
    EXPECT_EQ(FEdit->GetEditText(), u"FREE");
    FEdit->SetEditMask(u"");
    // The conversion is lasting: removing the mask does not bring back the small letters or the
    // dropped part.
    EXPECT_EQ(FEdit->GetText(), u"FREE");
}

TEST_F(MaskEditTest, AMaskEditMayBeFreedByItsOwnChangeHandler) {
    Enter(u"000;1;_");
    // The first change deletes the edit while it is still handling the key, so the edit must not
    // touch itself after raising OnChange. FEdit is nulled by the exchange, which lets the last
    // check tell that the handler ran.
    FEdit->OnChange = [this](TObject*) { delete std::exchange(FEdit, nullptr); };
    TypeText(u"12");
    PressKey(VK_BACK);
    EXPECT_EQ(FEdit, nullptr);
}

TEST_F(MaskEditTest, MaskEditsPaintInEveryLook) {
    FEdit->SetEditMask(u"!\\(999\\)000-0000;1;_");
    FEdit->SetText(u"5551234567");
    auto* date = new TMaskEdit(FForm);
    date->SetParent(FForm);
    date->SetBounds(10, 70, 150, 21);
    date->SetEditMask(u"99/99/0000;1;_");
    date->SetText(u"12");
    auto* off = new TMaskEdit(FForm);
    off->SetParent(FForm);
    off->SetBounds(10, 100, 150, 21);
    off->SetEditMask(u">LLL;1;_");
    off->SetEnabled(false);
    // One colour count comes back for each look. A control left unpainted would give too few
    // colours to pass.
    for (std::size_t colours : SnapshotInEveryLook(FForm, "maskedits")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
