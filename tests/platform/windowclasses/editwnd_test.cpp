/*
 * Checks the EDIT window class by typing into it and by sending it EM_ messages. The fixture
 * creates a form with one focused edit; Key and Type queue input and pump it, so it goes to
 * whichever edit has the focus, and MakeEdit moves the focus to each edit it creates. The outcome
 * is read from the window text, from the answers to the messages and from the WM_COMMAND
 * notifications logged by the form.
 */
#include "platform/windowclasses/editwnd.h"

#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"
#include "platform/windows/shell.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class EditWndTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 400, 300));
        FEdit = CreateWindowEx(WS_EX_CLIENTEDGE, u"EDIT", u"hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               10, 10, 200, 24, FForm, 1, nullptr, nullptr);
        SetFocus(FEdit);
        Pump();
    }
    void Key(Word vk) {
        QueueKeyInput(vk, true);
        QueueKeyInput(vk, false);
        Pump();
    }
    // Queues finished characters, not key presses, so the text does not depend on a keyboard
    // layout. Keys without a character, such as VK_END, go through Key.
    void Type(const String& s) {
        for (Char c : s) QueueCharInput(c);
        Pump();
    }
    HWND MakeEdit(DWORD style, TRect r, const String& text = u"") {
        HWND h = CreateWindowEx(0, u"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width(),
                                r.Height(), FForm, 2, nullptr, nullptr);
        SetFocus(h);
        Pump();
        return h;
    }
    // The notification codes the edit sent its parent, in order.
    std::vector<Word> Notifications(HWND edit) {
        // The lParam of WM_COMMAND is the sender's handle, which keeps several edits on the same
        // form apart.
        std::vector<Word> codes;
        for (const test::TLogged& l : Logged(FForm, WM_COMMAND))
            if (reinterpret_cast<HWND>(l.LParam) == edit) codes.push_back(HIWORD(l.WParam));
        return codes;
    }
    HWND FForm = nullptr, FEdit = nullptr;
};

TEST_F(EditWndTest, Smoke) {
    EXPECT_EQ(GetWindowTextString(FEdit), u"hello world");
    // Selects "hello", so the typing replaces it instead of being inserted.
    SendMessage(FEdit, EM_SETSEL, 0, 5);
    Type(u"HELLO");
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world");
    Key(VK_END);
    Type(u"!");
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world!");
    EXPECT_TRUE(SendMessage(FEdit, EM_GETMODIFY));
    // Undo takes back only the "!" typed after the caret was moved; the earlier replacement by
    // "HELLO" stays.
    SendMessage(FEdit, EM_UNDO);
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world");
}

TEST_F(EditWndTest, NotificationsComeInTheirOrder) {
    ClearLog();
    SendMessage(FEdit, EM_SETSEL, 0, 0);
    Type(u"x");
    EXPECT_EQ(Notifications(FEdit), (std::vector<Word>{EN_UPDATE, EN_CHANGE}));
    // a limit reached tells the parent
    ClearLog();
    // The text now has 12 characters, so a limit of 13 leaves room for one: "y" goes in with its
    // two notifications, and "z" is refused with EN_MAXTEXT and no change.
    SendMessage(FEdit, EM_LIMITTEXT, 13, 0);
    Type(u"yz");
    EXPECT_EQ(GetWindowTextString(FEdit), u"xyhello world");
    EXPECT_EQ(Notifications(FEdit), (std::vector<Word>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
    // focus changes are told as well
    ClearLog();
    SetFocus(FForm);
    Pump();
    EXPECT_EQ(Notifications(FEdit), (std::vector<Word>{EN_KILLFOCUS}));
}

TEST_F(EditWndTest, WithoutAutomaticScrollingTheTextStaysInTheWindow) {
    // one line without ES_AUTOHSCROLL takes no more than its width shows
    HWND narrow = MakeEdit(0, Bounds(10, 50, 40, 20));
    // Counted before typing because only the difference shows that refused characters beep.
    const std::size_t beeps = BeepsHeard().size();
    Type(u"wwwwwwwwwwwwwwwwwwww");
    const Integer kept = Integer(GetWindowTextString(narrow).size());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 20);
    EXPECT_GT(BeepsHeard().size(), beeps);
    // with it the text scrolls on
    HWND wide = MakeEdit(ES_AUTOHSCROLL, Bounds(10, 80, 40, 20));
    Type(u"wwwwwwwwwwwwwwwwwwww");
    EXPECT_EQ(GetWindowTextString(wide).size(), 20u);
    // several lines without ES_AUTOVSCROLL take no more lines than fit
    HWND lines = MakeEdit(ES_MULTILINE, Bounds(10, 110, 100, 40));
    for (Integer i = 0; i < 10; ++i) {
        Type(u"a");
        Key(VK_RETURN);
    }
    // Ten returns were typed, but without scrolling only the lines that fit in the 40 pixels are
    // accepted. The bounds stay loose because the number depends on the font height.
    const LRESULT count = SendMessage(lines, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(count, 1);
    EXPECT_LT(count, 5);
    HWND scrolling = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, Bounds(120, 110, 100, 40));
    for (Integer i = 0; i < 10; ++i) {
        Type(u"a");
        Key(VK_RETURN);
    }
    EXPECT_EQ(SendMessage(scrolling, EM_GETLINECOUNT, 0, 0), 11);
    EXPECT_GT(SendMessage(scrolling, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the caret's line is scrolled into view";
}

TEST_F(EditWndTest, MultiLineTextWrapsAndAnswersByLine) {
    HWND memo = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, Bounds(10, 50, 120, 200),
                         u"first line\r\na second line that is far too long for the window\r\nlast");
    // The text has three lines of its own, so more than three can only come from wrapping.
    const LRESULT lines = SendMessage(memo, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 3) << "the long line wraps";
    // "first line" has 10 characters, and the CR and LF count as well, so the second line starts
    // at 12. EM_LINELENGTH takes a character index, not a line number, and leaves the line break
    // out.
    EXPECT_EQ(SendMessage(memo, EM_LINEINDEX, 1, 0), 12);
    EXPECT_EQ(SendMessage(memo, EM_LINEFROMCHAR, 12, 0), 1);
    EXPECT_EQ(SendMessage(memo, EM_LINELENGTH, 0, 0), 10);
    EXPECT_EQ(SendMessage(memo, EM_LINEINDEX, 99, 0), -1);
    Char buf[32] = {};
    // EM_GETLINE reads the buffer's capacity from its first character. It does not terminate what
    // it copies, so the string below is built from the returned length.
    buf[0] = 31;
    EXPECT_EQ(SendMessage(memo, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 10);
    EXPECT_EQ(String(buf, 10), u"first line");
    // every wrapped piece fits the width
    TRect r;
    SendMessage(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    for (LRESULT i = 0; i < lines; ++i) {
        const LRESULT start = SendMessage(memo, EM_LINEINDEX, WPARAM(i), 0);
        const LRESULT len = SendMessage(memo, EM_LINELENGTH, WPARAM(start), 0);
        // An empty line has no last character to ask the position of.
        if (len == 0) continue;
        const LRESULT end = SendMessage(memo, EM_POSFROMCHAR, WPARAM(start + len - 1), 0);
        // The position is packed into two 16-bit halves; the SmallInt cast keeps the sign, so a
        // coordinate scrolled off to the left does not turn into a large positive one.
        EXPECT_LT(SmallInt(LOWORD(end)), r.Right) << i;
    }
    // the caret stands where the character is drawn
    SendMessage(memo, EM_SETSEL, 14, 14);
    // Character 14 is the third one of the second line, which starts at 12.
    TPoint caret;
    GetCaretPos(caret);
    const LRESULT at = SendMessage(memo, EM_POSFROMCHAR, 14, 0);
    EXPECT_EQ(caret.X, SmallInt(LOWORD(at)));
    EXPECT_EQ(caret.Y, SmallInt(HIWORD(at)));
    // a click lands on the character under it
    const LRESULT hit = SendMessage(memo, EM_CHARFROMPOS, 0, at);
    // The low word is the character index and the high word the line, counted from 0.
    EXPECT_EQ(LOWORD(hit), 14);
    EXPECT_EQ(HIWORD(hit), 1);
}

TEST_F(EditWndTest, ReplaceSelAsksWhetherItCanBeUndone) {
    SendMessage(FEdit, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessage(FEdit, EM_SETSEL, 0, 5);
    // With FALSE in wParam the replacement is not recorded, so nothing can be undone afterwards.
    // The caret is left behind "bye", where the next replacement inserts "!" with TRUE and can be
    // taken back.
    SendMessage(FEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"bye"));
    EXPECT_EQ(GetWindowTextString(FEdit), u"bye world");
    EXPECT_FALSE(SendMessage(FEdit, EM_CANUNDO, 0, 0));
    SendMessage(FEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"!"));
    EXPECT_TRUE(SendMessage(FEdit, EM_CANUNDO, 0, 0));
    SendMessage(FEdit, EM_UNDO, 0, 0);
    EXPECT_EQ(GetWindowTextString(FEdit), u"bye world");
    // a text set from outside empties the undo
    SendMessage(FEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"?"));
    SetWindowText(FEdit, u"new");
    EXPECT_FALSE(SendMessage(FEdit, EM_CANUNDO, 0, 0));
    // SetWindowText also clears the modified flag, which the earlier replacements would otherwise
    // have left set.
    EXPECT_FALSE(SendMessage(FEdit, EM_GETMODIFY, 0, 0));
}

} // namespace
} // namespace velmora
