/*
 * Drives a TComboBox on a shown form with simulated mouse and keyboard input, window messages and
 * its own methods, then checks its state, the order of its events and the codes its parent hears.
 * Most tests take a focused combo with five rows from MakeCombo, whose handlers append to the
 * fixture's FLog, so one comparison covers both which events fired and in what order. Raw input
 * has to be followed by Pump before the state is read. Tests that need separate clicks or letters
 * move Clock forward by hand instead of waiting. The form owns the controls built on it and goes
 * in TearDown.
 */
#include "platform/controls/combobox.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/streams.h"
#include "platform/windowclasses/combownd.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::LooksTest;

// Narrows each Char to a single char, so the result matches the text only for ASCII, which is
// enough for the trace labels and failure messages it feeds.
std::string Utf8(const String& s) {
    return std::string(s.begin(), s.end());
}

class ComboBoxTest : public LooksTest {
protected:
    // The base fixture comes up before the form is shown, and TearDown undoes this in reverse.
    // FOther starts at x = 200, clear of the default combo that ends at x = 160, so it can take
    // the focus or a click of its own.
    void SetUp() override {
        LooksTest::SetUp();
        FForm = ShowForm(Bounds(100, 100, 400, 300));
        FOther = new TEdit(FForm);
        FOther->SetParent(FForm);
        FOther->SetBounds(200, 10, 100, 21);
    }
    void TearDown() override {
        // Combos that a test leaves behind are owned by the form and go with it, so a test deletes
        // one itself only when it needs it gone earlier.
        delete FForm;
        LooksTest::TearDown();
    }

    // A combo of the given style with the fruit rows, focused, logging its events.
    TComboBox* MakeCombo(TComboBoxStyle Style, TRect R = Bounds(10, 10, 150, 21)) {
        auto* cb = new TComboBox(FForm);
        cb->SetParent(FForm);
        cb->SetStyle(Style);
        cb->SetBoundsRect(R);
        for (auto s : {u"Apple", u"Banana", u"Cherry", u"Blueberry", u"Date"})
            cb->GetItems()->Add(s);
        cb->OnChange = [this](TObject*) { FLog.push_back("change"); };
        // cb is captured by value because the handler outlives this function. The index is read
        // when the event fires, so the entry also proves that the choice was already updated by
        // then.
        cb->OnSelect = [this, cb](TObject*) {
            FLog.push_back("select:" + std::to_string(cb->GetItemIndex()));
        };
        cb->OnDropDown = [this](TObject*) { FLog.push_back("dropdown"); };
        cb->OnCloseUp = [this](TObject*) { FLog.push_back("closeup"); };
        // Focus is taken and its messages are handled before the log is cleared, so a test starts
        // from an empty log with the combo focused.
        cb->SetFocus();
        Pump();
        FLog.clear();
        return cb;
    }

    // In the combo's client coordinates, 6 pixels in from the right edge and half way down: x =
    // 144 for the default width of 150.
    TPoint ButtonPoint(TComboBox* cb) { return {cb->GetWidth() - 6, cb->GetHeight() / 2}; }

    // The centre of a row of the open list, on the screen.
    TPoint RowPoint(TComboBox* cb, Integer Row) {
        // LB_GETITEMRECT answers in the list's client coordinates, so the centre is converted to a
        // screen point before it is used with mouse input.
        TRect r;
        SendMessage(cb->GetListHandle(), LB_GETITEMRECT, WPARAM(Row), reinterpret_cast<LPARAM>(&r));
        return test::ScreenPoint(cb->GetListHandle(), {r.Left + r.Width() / 2, r.Top + r.Height() / 2});
    }

    void ClickScreen(TPoint P) {
        test::Click(P);
        Pump();
    }

    TForm* FForm = nullptr;
    TEdit* FOther = nullptr;
    // Shared by all the combos a test makes; a further MakeCombo clears what was logged before.
    std::vector<std::string> FLog;
};

using TLog = std::vector<std::string>;

TEST_F(ComboBoxTest, TheButtonDropsTheListAndAClickOnARowChoosesIt) {
    TComboBox* cb = MakeCombo(csDropDownList);
    Click(cb, ButtonPoint(cb));
    ASSERT_TRUE(cb->GetDroppedDown());
    EXPECT_TRUE(IsWindowVisible(cb->GetListHandle()));
    // the list hangs below the combo, at least as wide
    TRect list, combo;
    GetWindowRect(cb->GetListHandle(), list);
    GetWindowRect(cb->GetHandle(), combo);
    EXPECT_EQ(list.Top, combo.Bottom);
    EXPECT_EQ(list.Left, combo.Left);
    EXPECT_GE(list.Width(), combo.Width());
    EXPECT_EQ(GetFocus(), cb->GetHandle()); // the list never takes the focus
    EXPECT_EQ(FLog, (TLog{"dropdown"}));

    ClickScreen(RowPoint(cb, 2));
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_FALSE(IsWindowVisible(cb->GetListHandle()));
    EXPECT_EQ(cb->GetItemIndex(), 2);
    EXPECT_EQ(cb->GetText(), u"Cherry");
    // The new choice is reported before the list's closing is: change, then select, then closeup.
    EXPECT_EQ(FLog, (TLog{"dropdown", "change", "select:2", "closeup"}));
}

TEST_F(ComboBoxTest, PressingTheButtonAndReleasingOnARowChoosesIt) {
    TComboBox* cb = MakeCombo(csDropDown);
    // Only the press is sent here, which must already open the list; the release comes later over
    // a row, so one drag opens and chooses.
    test::MouseDown(cb->ClientToScreen(ButtonPoint(cb)));
    Pump();
    ASSERT_TRUE(cb->GetDroppedDown());
    TComboBoxInfo info;
    GetComboBoxInfo(cb->GetHandle(), &info);
    EXPECT_EQ(info.stateButton, STATE_SYSTEM_PRESSED);
    test::MouseMove(RowPoint(cb, 4));
    test::MouseUp(RowPoint(cb, 4));
    Pump();
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_EQ(cb->GetText(), u"Date");
    // the button again while the list is down closes it
    Clock::Advance(1000);
    Click(cb, ButtonPoint(cb));
    ASSERT_TRUE(cb->GetDroppedDown());
    // Puts a second of clock time between the click that opens the list and the one that closes
    // it.
    Clock::Advance(1000);
    Click(cb, ButtonPoint(cb));
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_EQ(cb->GetItemIndex(), 4);
    // The second opening adds only dropdown and closeup: closing with the button chooses nothing,
    // so row 4 stays.
    EXPECT_EQ(FLog, (TLog{"dropdown", "change", "select:4", "closeup", "dropdown", "closeup"}));
}

TEST_F(ComboBoxTest, DropDownKeysOpenAndAcceptOrDrop) {
    struct TCase {
        const char* Name;
        Word OpenKey;
        TShiftState OpenShift;
        Word CloseKey;
        TShiftState CloseShift;
        Integer Expected; // the row after two Downs from Banana, or Banana again
    };
    // Each case starts on row 1 and presses Down twice, which puts the highlight on row 3. Enter,
    // F4 and Alt+Up accept that row; Escape drops it and row 1 remains.
    const TCase cases[] = {
        {"F4 and Enter", VK_F4, {}, VK_RETURN, {}, 3},
        {"Alt+Down and F4", VK_DOWN, {ssAlt}, VK_F4, {}, 3},
        {"Alt+Down and Alt+Up", VK_DOWN, {ssAlt}, VK_UP, {ssAlt}, 3},
        {"F4 and Escape", VK_F4, {}, VK_ESCAPE, {}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TComboBox* cb = MakeCombo(csDropDownList);
        // A choice made by code logs nothing, which is why the expected logs below start with
        // dropdown.
        cb->SetItemIndex(1);
        test::KeyPress(c.OpenKey, c.OpenShift);
        Pump();
        ASSERT_TRUE(cb->GetDroppedDown());
        test::KeyPress(VK_DOWN);
        test::KeyPress(VK_DOWN);
        Pump();
        // while the list is down only its highlight moves
        EXPECT_EQ(cb->GetItemIndex(), 1);
        EXPECT_EQ(SendMessage(cb->GetListHandle(), LB_GETCURSEL, 0, 0), 3);
        test::KeyPress(c.CloseKey, c.CloseShift);
        Pump();
        EXPECT_FALSE(cb->GetDroppedDown());
        EXPECT_EQ(cb->GetItemIndex(), c.Expected);
        // An expected row of 1 marks the cancelled case, where neither change nor select may
        // appear.
        if (c.Expected == 1)
            EXPECT_EQ(FLog, (TLog{"dropdown", "closeup"}));
        else
            EXPECT_EQ(FLog, (TLog{"dropdown", "change", "select:3", "closeup"}));
        // The next case puts its combo at the same bounds on the same form, so this one has to go
        // first.
        delete cb;
        FLog.clear();
    }
}

TEST_F(ComboBoxTest, EnterAndEscapeInAnOpenListStayInTheCombo) {
    TComboBox* cb = MakeCombo(csDropDown);
    auto* ok = new TButton(FForm);
    ok->SetParent(FForm);
    ok->SetBounds(10, 200, 75, 25);
    // As the default button it answers an Enter that reaches the form, so clicked shows whether a
    // key got past the combo: still false after Escape closed the list, true after Enter on the
    // closed combo.
    ok->SetDefault(true);
    bool clicked = false;
    ok->OnClick = [&](TObject*) { clicked = true; };
    PressKey(VK_F4);
    ASSERT_TRUE(cb->GetDroppedDown());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_FALSE(clicked);
    // closed, Enter is the form's again
    PressKey(VK_RETURN);
    EXPECT_TRUE(clicked);
}

TEST_F(ComboBoxTest, ArrowsOnAClosedComboChooseAtOnce) {
    TComboBox* cb = MakeCombo(csDropDownList);
    // Nothing is chosen yet, so Down moves from -1 to row 0.
    PressKey(VK_DOWN);
    EXPECT_EQ(cb->GetItemIndex(), 0);
    PressKey(VK_END);
    EXPECT_EQ(cb->GetItemIndex(), 4);
    PressKey(VK_DOWN); // at the end: nothing
    PressKey(VK_HOME);
    EXPECT_EQ(cb->GetItemIndex(), 0);
    PressKey(VK_UP); // at the top: nothing
    // Five presses give only three pairs, because Down on row 4 and Up on row 0 log nothing. There
    // is no dropdown entry either: the arrows choose without opening the list.
    EXPECT_EQ(FLog, (TLog{"change", "select:0", "change", "select:4", "change", "select:0"}));
}

TEST_F(ComboBoxTest, AClickOutsideClosesWithoutAChange) {
    TComboBox* cb = MakeCombo(csDropDownList);
    cb->SetItemIndex(0);
    Click(cb, ButtonPoint(cb));
    ASSERT_TRUE(cb->GetDroppedDown());
    // moving over the rows moves the highlight only
    test::MouseMove(RowPoint(cb, 3));
    Pump();
    // The highlight is the list window's own selection and is now 3, while the combo's choice is
    // still 0 when the click outside comes.
    EXPECT_EQ(SendMessage(cb->GetListHandle(), LB_GETCURSEL, 0, 0), 3);
    ClickScreen(FOther->ClientToScreen({5, 5}));
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_EQ(cb->GetItemIndex(), 0);
    EXPECT_EQ(FLog, (TLog{"dropdown", "closeup"}));
    // Closing must leave no mouse capture behind, or later clicks would still go to the combo.
    EXPECT_EQ(GetCapture(), nullptr);
    // the click that closed the list went to nobody else
    EXPECT_EQ(GetFocus(), cb->GetHandle());
}

TEST_F(ComboBoxTest, LosingTheFocusClosesTheList) {
    TComboBox* cb = MakeCombo(csDropDown);
    PressKey(VK_F4);
    ASSERT_TRUE(cb->GetDroppedDown());
    FOther->SetFocus();
    Pump();
    EXPECT_FALSE(cb->GetDroppedDown());
    // Losing the focus closes the list without choosing, so no change or select stands between the
    // two entries.
    EXPECT_EQ(FLog, (TLog{"dropdown", "closeup"}));
}

TEST_F(ComboBoxTest, TypingInTheEditFiresChangeAndFindsTheRow) {
    TComboBox* cb = MakeCombo(csDropDown);
    // With completion on, a typed prefix would be filled up to a whole row, and the states without
    // a matching row could not be seen.
    cb->SetAutoComplete(false);
    ASSERT_NE(cb->GetEditHandle(), nullptr);
    // In an editable combo the focus sits in the inner edit window, not in the combo's own window
    // as with csDropDownList.
    EXPECT_EQ(GetFocus(), cb->GetEditHandle());
    std::vector<Word> codes;
    FForm->OnKeyPress = nullptr;
    TypeText(u"Dat");
    EXPECT_EQ(cb->GetText(), u"Dat");
    EXPECT_EQ(cb->GetItemIndex(), -1);
    TypeText(u"e");
    // the text names a row: that row is the choice
    EXPECT_EQ(cb->GetItemIndex(), 4);
    // One change for each of the four letters. The last one also makes row 4 the choice, yet no
    // select is logged: a match found by typing is not reported as a selection.
    EXPECT_EQ(FLog, (TLog{"change", "change", "change", "change"}));
    PressKey(VK_BACK);
    EXPECT_EQ(cb->GetText(), u"Dat");
    EXPECT_EQ(cb->GetItemIndex(), -1);
}

TEST_F(ComboBoxTest, TheEditSendsEditChangeAndEditUpdate) {
    TComboBox* cb = MakeCombo(csDropDown);
    cb->SetAutoComplete(false);
    std::vector<Word> codes;
    // the parent hears the window's notifications
    auto old = FForm->GetWindowProc();
    // WM_COMMAND carries the sender's handle in LParam and the notification code in the high word
    // of WParam. Messages are passed on to the old procedure so that the form keeps working.
    FForm->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_COMMAND && reinterpret_cast<HWND>(m.LParam) == cb->GetHandle())
            codes.push_back(HIWORD(m.WParam));
        old(m);
    });
    TypeText(u"x");
    cb->SetText(u"Cherry"); // a program's text: no edit notification
    EXPECT_EQ(cb->GetItemIndex(), 2);
    // The replacement procedure refers to locals of this test, so the old one must be back before
    // they go out of scope and TearDown deletes the form.
    FForm->SetWindowProc(old);
    // Both codes come from the typed x, the update before the change; the text set by code added
    // neither, though it did choose row 2.
    EXPECT_EQ(codes, (std::vector<Word>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
}

TEST_F(ComboBoxTest, TheWindowsNotificationsInOrder) {
    TComboBox* cb = MakeCombo(csDropDown);
    // MakeCombo left the focus in the combo. Moving it away before the hook is set makes the
    // CBN_SETFOCUS below come from one fresh change of focus.
    FOther->SetFocus();
    Pump();
    std::vector<Word> codes;
    auto old = FForm->GetWindowProc();
    FForm->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_COMMAND && reinterpret_cast<HWND>(m.LParam) == cb->GetHandle())
            codes.push_back(HIWORD(m.WParam));
        old(m);
    });
    cb->SetFocus();
    Pump();
    EXPECT_EQ(codes, (std::vector<Word>{CBN_SETFOCUS}));
    codes.clear();
    test::KeyPress(VK_DOWN, {ssAlt});
    Pump();
    ASSERT_TRUE(cb->GetDroppedDown());
    ClickScreen(RowPoint(cb, 1));
    EXPECT_EQ(cb->GetText(), u"Banana");
    // CBN_SELENDOK says that the choice was accepted and comes before CBN_SELCHANGE, which reports
    // the new row; the closing is last.
    EXPECT_EQ(codes, (std::vector<Word>{CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
    codes.clear();
    // the same row again changes nothing
    PressKey(VK_F4);
    PressKey(VK_RETURN);
    // Enter accepts row 1, which is already the choice, so CBN_SELENDOK is sent but CBN_SELCHANGE
    // is not.
    EXPECT_EQ(codes, (std::vector<Word>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    codes.clear();
    PressKey(VK_F4);
    PressKey(VK_DOWN);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(cb->GetText(), u"Banana");
    // The highlight had moved on, but Escape sends CBN_SELENDCANCEL in place of CBN_SELENDOK and
    // the text stays as it was.
    EXPECT_EQ(codes, (std::vector<Word>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    codes.clear();
    FOther->SetFocus();
    Pump();
    EXPECT_EQ(codes, (std::vector<Word>{CBN_KILLFOCUS}));
    FForm->SetWindowProc(old);
}

TEST_F(ComboBoxTest, AutoCompleteCompletesTheTypedText) {
    TComboBox* cb = MakeCombo(csDropDown);
    TypeText(u"bl");
    EXPECT_EQ(cb->GetText(), u"Blueberry"); // in the row's own case
    EXPECT_EQ(cb->GetSelStart(), 2);
    // Blueberry has 9 letters and 2 were typed, so the 7 that were filled in are selected and the
    // next key replaces them.
    EXPECT_EQ(cb->GetSelLength(), 7);
    EXPECT_EQ(cb->GetSelText(), u"ueberry");
    EXPECT_EQ(cb->GetItemIndex(), 3);
    TypeText(u"x");
    // The x replaces the selected "ueberry". The "Bl" keeps the case it took from the row, and as
    // no row begins with "Blx" the choice is dropped.
    EXPECT_EQ(cb->GetText(), u"Blx");
    EXPECT_EQ(cb->GetItemIndex(), -1);
}

TEST_F(ComboBoxTest, SelectStringFindsByPrefixFromAStartRow) {
    TComboBox* cb = MakeCombo(csDropDownList);
    const HWND h = cb->GetHandle();
    struct TCase {
        WPARAM Start;
        const Char* Prefix;
        LRESULT Expected;
    };
    // The search begins after the start row, ignores case and wraps at the end: "b" from row 1
    // finds Blueberry at 3, and from row 3 it comes round to Banana at 1. A start of -1 begins at
    // the first row.
    const TCase cases[] = {
        {WPARAM(-1), u"b", 1},    {1, u"b", 3},       {3, u"B", 1},
        {WPARAM(-1), u"blue", 3}, {0, u"zz", CB_ERR}, {WPARAM(-1), u"", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf8(c.Prefix));
        // The choice is cleared for each case, so a hit cannot be mistaken for the row left by the
        // case before.
        cb->SetItemIndex(-1);
        EXPECT_EQ(SendMessage(h, CB_SELECTSTRING, c.Start, reinterpret_cast<LPARAM>(c.Prefix)), c.Expected);
        EXPECT_EQ(cb->GetItemIndex(), c.Expected == CB_ERR ? -1 : Integer(c.Expected));
    }
    // The exact search also ignores case but needs the whole text: "cherry" finds row 2, while its
    // prefix "cher" finds nothing.
    EXPECT_EQ(SendMessage(h, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"cherry")), 2);
    EXPECT_EQ(SendMessage(h, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"cher")), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_FINDSTRING, 2, reinterpret_cast<LPARAM>(u"c")), 2); // wraps round to itself
    EXPECT_TRUE(FLog.empty());                                                      // messages notify nothing
}

TEST_F(ComboBoxTest, CharactersSelectRowsInADropDownList) {
    TComboBox* cb = MakeCombo(csDropDownList);
    TypeText(u"b");
    EXPECT_EQ(cb->GetItemIndex(), 1);
    // The pause ends the typed prefix. Without it the second letter would extend the first to "bb"
    // instead of searching again for "b".
    Clock::Advance(1000);
    TypeText(u"b");
    EXPECT_EQ(cb->GetItemIndex(), 3); // the next row with the letter
    Clock::Advance(1000);
    TypeText(u"c");
    EXPECT_EQ(cb->GetItemIndex(), 2);
    Clock::Advance(1000);
    // letters in quick succession are one prefix
    TypeText(u"bl");
    EXPECT_EQ(cb->GetItemIndex(), 3);
    Clock::Advance(1000);
    TypeText(u"q");
    // No row begins with q, so the choice stays where it was instead of being cleared.
    EXPECT_EQ(cb->GetItemIndex(), 3);
    EXPECT_EQ(cb->GetText(), u"Blueberry");
}

TEST_F(ComboBoxTest, RowsAndChoiceOutliveARecreatedWindow) {
    TComboBox* cb = MakeCombo(csDropDown);
    // The combo serves as the row's object only because it is a pointer at hand to compare after
    // the style changes.
    cb->GetItems()->AddObject(u"Elder", cb);
    cb->SetItemIndex(5);
    // This change takes the inner edit away, as the null edit handle below shows. The six rows,
    // the object of row 5, the choice and the text all have to come through it.
    cb->SetStyle(csDropDownList);
    EXPECT_EQ(cb->GetItems()->GetCount(), 6);
    EXPECT_EQ(cb->GetItemIndex(), 5);
    EXPECT_EQ(cb->GetText(), u"Elder");
    EXPECT_EQ(cb->GetItems()->GetObject(5), cb);
    EXPECT_EQ(cb->GetEditHandle(), nullptr);
    cb->SetSorted(true);
    // Sorting puts Blueberry before Cherry, so it moves from row 3 to row 2.
    EXPECT_EQ(cb->GetItems()->Get(2), u"Blueberry");
    cb->SetStyle(csDropDown);
    EXPECT_EQ(cb->GetText(), u"Elder");
    // a text no row has stays in an editable combo
    cb->SetText(u"Fig");
    cb->SetStyle(csSimple);
    EXPECT_EQ(cb->GetText(), u"Fig");
    EXPECT_EQ(cb->GetItemIndex(), -1);
}

TEST_F(ComboBoxTest, ItemsWithoutAWindowAndBadIndexes) {
    // Without a parent there is no window, so rows, sorting and choice have to work from what the
    // control itself keeps.
    auto cb = std::make_unique<TComboBox>(nullptr);
    cb->SetSorted(true);
    for (auto s : {u"pear", u"Apple", u"fig"})
        cb->GetItems()->Add(s);
    EXPECT_EQ(cb->GetItems()->Get(0), u"Apple");
    // The sorted rows are Apple, fig, pear, so index 2 is the row that was added first.
    cb->SetItemIndex(2);
    EXPECT_EQ(cb->GetText(), u"pear");
    // An index beyond the rows clears the choice without an exception, whereas the row access
    // below throws for a bad index.
    cb->SetItemIndex(7);
    EXPECT_EQ(cb->GetItemIndex(), -1);
    EXPECT_THROW(cb->GetItems()->Get(3), EStringListError);
    EXPECT_THROW(cb->GetItems()->Delete(-1), EStringListError);
    EXPECT_THROW(cb->GetItems()->Insert(4, u"x"), EStringListError);
    // From here the rows are reached with a parent in place; the count and the exceptions must be
    // the same as before.
    cb->SetParent(FForm);
    EXPECT_EQ(cb->GetItems()->GetCount(), 3);
    EXPECT_THROW(cb->GetItems()->Get(3), EStringListError);
    EXPECT_THROW(cb->GetItems()->PutObject(5, nullptr), EStringListError);
    cb->GetItems()->Put(1, u"Fig tree");
    EXPECT_EQ(cb->GetItems()->IndexOf(u"fig tree"), 1);
    // The combo belongs to the unique_ptr and not to the form, so it is taken off its parent
    // before it is freed.
    cb->SetParent(nullptr);
}

TEST_F(ComboBoxTest, MessagesOfTheWindow) {
    TComboBox* cb = MakeCombo(csDropDown);
    const HWND h = cb->GetHandle();
    EXPECT_EQ(SendMessage(h, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXTLEN, 3, 0), 9);
    EXPECT_EQ(SendMessage(h, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_SETITEMDATA, 1, 42), CB_OKAY);
    EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, 1, 0), 42);
    EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, 7, 0), CB_ERR);
    // Row 9 does not exist among five rows: the message fails and leaves no choice.
    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(SendMessage(h, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Acorn")), 0);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 4); // the choice moves with its row
    // The answer is the number of rows left, 5 of the 6. Row 4 was the chosen one, so deleting it
    // leaves no choice, and the valid rows are now 0 to 4.
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 4, 0), 5);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 5, 0), CB_ERR);

    // the edit's selection and limit
    cb->SetText(u"Grapefruit");
    // The range runs from 2 up to but not including 5, the "ape" in "Grapefruit"; cutting it out
    // below leaves "Grfruit".
    EXPECT_EQ(SendMessage(h, CB_SETEDITSEL, 0, MAKELPARAM(2, 5)), TRUE);
    DWORD start = 0, end = 0;
    const LRESULT sel =
        SendMessage(h, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    // Besides filling the two variables, the message returns both ends packed, start in the low
    // word and end in the high word.
    EXPECT_EQ(sel, MAKELRESULT(2, 5));
    cb->SetSelText(u"");
    EXPECT_EQ(cb->GetText(), u"Grfruit");
    cb->SetMaxLength(8);
    // With the old text selected, typing replaces it. The limit of 8 then lets in the first eight
    // of the ten letters.
    cb->SelectAll();
    cb->SetAutoComplete(false);
    TypeText(u"abcdefghij");
    EXPECT_EQ(cb->GetText(), u"abcdefgh");

    // the drop-down list's geometry
    EXPECT_EQ(SendMessage(h, CB_SETDROPPEDWIDTH, 300, 0), 300);
    cb->SetDropDownCount(3);
    TRect dropped;
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)), CB_OKAY);
    EXPECT_EQ(dropped.Width(), 300);
    // There are five rows, but the drop-down count of 3 sets the height: three item heights and 2
    // pixels more.
    EXPECT_EQ(dropped.Height(), 3 * Integer(SendMessage(h, CB_GETITEMHEIGHT, 0, 0)) + 2);
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    TRect list;
    GetWindowRect(cb->GetListHandle(), list);
    // The rectangle announced while the list was closed must be exactly where the list then opens.
    EXPECT_EQ(list, dropped);
    SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0), FALSE);

    TComboBoxInfo info;
    ASSERT_TRUE(GetComboBoxInfo(h, &info));
    EXPECT_EQ(info.hwndItem, cb->GetEditHandle());
    EXPECT_EQ(info.hwndList, cb->GetListHandle());
    EXPECT_EQ(info.rcButton.Right, cb->GetClientWidth() - 2);
    EXPECT_LE(info.rcItem.Right, info.rcButton.Left);
    TComboBoxInfo bad;
    // cbSize tells the callee which structure it was given, so a wrong size must make the call
    // fail.
    bad.cbSize = 3;
    EXPECT_FALSE(GetComboBoxInfo(h, &bad));
    EXPECT_EQ(SendMessage(h, CB_GETCOMBOBOXINFO, 0, 0), FALSE);
    // A minimum of zero rows is refused, and the value read back is still 3.
    EXPECT_EQ(SendMessage(h, CB_SETMINVISIBLE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(h, CB_GETMINVISIBLE, 0, 0), 3);
}

TEST_F(ComboBoxTest, NearTheBottomTheListDropsAbove) {
    const TRect work = Screen->GetWorkAreaRect();
    // The form's top is 80 pixels above the end of the work area and the combo sits at least 10
    // lower, so less than 70 pixels remain below it, too little for the list of five rows.
    FForm->SetBounds(100, work.Bottom - 80, 300, 70);
    Pump();
    TComboBox* cb = MakeCombo(csDropDownList);
    PressKey(VK_F4);
    TRect list, combo;
    GetWindowRect(cb->GetListHandle(), list);
    GetWindowRect(cb->GetHandle(), combo);
    EXPECT_EQ(list.Bottom, combo.Top);
}

TEST_F(ComboBoxTest, ASimpleComboShowsItsListAlways) {
    TComboBox* cb = MakeCombo(csSimple, Bounds(10, 10, 150, 120));
    EXPECT_EQ(cb->GetHeight(), 120);
    ASSERT_NE(cb->GetListHandle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(cb->GetListHandle()));
    // The list is a child window inside the combo here, so it shows all the time and
    // GetDroppedDown stays false.
    EXPECT_EQ(GetParent(cb->GetListHandle()), cb->GetHandle());
    PressKey(VK_F4); // nothing to drop
    EXPECT_FALSE(cb->GetDroppedDown());
    PressKey(VK_DOWN);
    EXPECT_EQ(cb->GetItemIndex(), 0);
    EXPECT_EQ(cb->GetText(), u"Apple");
    // a click on a row chooses it and leaves the focus in the edit
    TRect r;
    // These are client coordinates of the list, and the click below is given the list's handle, so
    // unlike RowPoint nothing is converted to the screen.
    SendMessage(cb->GetListHandle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    test::Click(cb->GetListHandle(), {r.Left + 5, r.Top + 2});
    Pump();
    EXPECT_EQ(cb->GetItemIndex(), 2);
    EXPECT_EQ(cb->GetText(), u"Cherry");
    EXPECT_EQ(GetFocus(), cb->GetEditHandle());
    // Neither dropdown nor closeup appears, because this list never opens or closes.
    EXPECT_EQ(FLog, (TLog{"change", "select:0", "change", "select:2"}));
}

TEST_F(ComboBoxTest, ADropDownComboHasTheHeightOfItsField) {
    TComboBox* cb = MakeCombo(csDropDown, Bounds(10, 10, 150, 200));
    // The bounds ask for 200, but this style sets its own height from the field, unlike csSimple,
    // which keeps the 120 it is given. The larger font below must therefore make the combo taller.
    EXPECT_LT(cb->GetHeight(), 40);
    const Integer before = cb->GetHeight();
    cb->GetFont()->SetSize(20);
    Pump();
    EXPECT_GT(cb->GetHeight(), before);
}

TEST_F(ComboBoxTest, OwnerDrawnRowsAndField) {
    struct TDrawn {
        Integer Index;
        TRect Rect;
        // True when the item is drawn in the combo's field, false for a row of the list; it is
        // taken from odComboBoxEdit.
        bool Field;
        bool Selected;
    };
    for (TComboBoxStyle style : {csOwnerDrawFixed, csOwnerDrawVariable}) {
        SCOPED_TRACE(Integer(style));
        std::vector<TDrawn> drawn;
        auto* cb = new TComboBox(FForm);
        cb->SetStyle(style);
        cb->SetItemHeight(20);
        for (auto s : {u"One", u"Two", u"Three"})
            cb->GetItems()->Add(s);
        // Rows 0, 1 and 2 get heights of 10, 15 and 20. Only the variable style uses them; the
        // fixed one keeps the item height of 20 for all rows.
        cb->OnMeasureItem = [](TWinControl*, Integer Index, Integer& Height) { Height = 10 + 5 * Index; };
        cb->OnDrawItem = [&](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
            drawn.push_back({Index, R, State.Contains(odComboBoxEdit), State.Contains(odSelected)});
        };
        // The parent is set after the rows, the item height and the handlers, so they are all in
        // place before the combo has a window.
        cb->SetParent(FForm);
        cb->SetBounds(10, 40, 150, 21);
        cb->SetItemIndex(1);
        cb->SetFocus();
        Pump();
        UpdateWindow(cb->GetHandle());
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(drawn.back().Field);
        EXPECT_EQ(drawn.back().Index, 1);
        EXPECT_TRUE(drawn.back().Selected); // focused and closed
        // The field is 20 high in both styles, although row 1 itself measures 15 in the variable
        // one.
        EXPECT_EQ(drawn.back().Rect.Height(), 20);
        // Forgets the drawing of the closed combo; the filter on Field below then leaves out any
        // further drawing of the field, so only list rows are measured.
        drawn.clear();
        PressKey(VK_F4);
        UpdateWindow(cb->GetListHandle());
        std::vector<Integer> heights;
        for (const TDrawn& d : drawn)
            if (!d.Field) heights.push_back(d.Rect.Height());
        if (style == csOwnerDrawFixed)
            EXPECT_EQ(heights, (std::vector<Integer>{20, 20, 20}));
        else
            EXPECT_EQ(heights, (std::vector<Integer>{10, 15, 20}));
        PressKey(VK_ESCAPE);
        // The draw handler refers to drawn, which ends with this pass, so the combo must go before
        // it.
        delete cb;
    }
}

TEST_F(ComboBoxTest, WithoutOnDrawItemRowsShowTheirText) {
    TComboBox* cb = MakeCombo(csOwnerDrawFixed);
    cb->SetItemIndex(2);
    {
        test::TTraceScope trace;
        InvalidateRect(cb->GetHandle(), nullptr, TRUE);
        UpdateWindow(cb->GetHandle());
        EXPECT_NE(test::FindTracedText(trace.Trace(), u"Cherry"), nullptr);
    }
    test::TTraceScope trace;
    PressKey(VK_F4);
    UpdateWindow(cb->GetListHandle());
    const std::vector<String> texts = test::TracedTexts(trace.Trace());
    // Cherry is left out because it is also the text of the field, so finding it would not prove
    // that the list drew it.
    for (auto s : {u"Apple", u"Banana", u"Blueberry", u"Date"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), String(s)), texts.end()) << Utf8(s);
}

TEST_F(ComboBoxTest, PublishedProperties) {
    TComboBox* cb = MakeCombo(csDropDown);
    for (const char* name : {"Style", "Items", "ItemIndex", "Text", "DropDownCount", "Sorted", "MaxLength",
                             "CharCase", "AutoComplete", "ItemHeight", "OnChange", "OnSelect", "OnDropDown",
                             "OnCloseUp", "OnDrawItem", "OnMeasureItem"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(GetPropInfo(cb, String(name, name + std::strlen(name))), nullptr);
    }
    SetOrdProp(cb, u"Style", csDropDownList);
    EXPECT_EQ(cb->GetStyle(), csDropDownList);
    // Never set in this test, so 8 is the default.
    EXPECT_EQ(GetOrdProp(cb, u"DropDownCount"), 8);
    SetStrProp(cb, u"Text", u"Date");
    // With csDropDownList there is no edit to hold free text; setting Text chooses the row that
    // has it.
    EXPECT_EQ(cb->GetItemIndex(), 4);
}

TEST_F(ComboBoxTest, CharCaseAppliesToRowsAndTyping) {
    TComboBox* cb = MakeCombo(csDropDown);
    cb->SetCharCase(ecUpperCase);
    // The rows were added before the case was set, so the setting must also reach rows that are
    // already there.
    EXPECT_EQ(cb->GetItems()->Get(0), u"APPLE");
    cb->SetAutoComplete(false);
    cb->SelectAll();
    TypeText(u"kiwi");
    EXPECT_EQ(cb->GetText(), u"KIWI");
}

TEST_F(ComboBoxTest, ADisabledComboIgnoresTheMouse) {
    TComboBox* cb = MakeCombo(csDropDownList);
    cb->SetEnabled(false);
    Click(cb, ButtonPoint(cb));
    EXPECT_FALSE(cb->GetDroppedDown());
    EXPECT_TRUE(FLog.empty());
}

TEST_F(ComboBoxTest, AHandlerThatFreesTheComboOnDropDown) {
    TComboBox* cb = MakeCombo(csDropDownList);
    // The combo is freed inside its own event while the click is still being handled. Whatever
    // called the handler may not touch the control afterwards, and neither may the rest of this
    // test.
    cb->OnDropDown = [cb](TObject*) { delete cb; };
    Click(cb, ButtonPoint(cb));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, TheEditsKeysReachTheControlFirst) {
    TComboBox* cb = MakeCombo(csDropDown);
    std::vector<Word> keys;
    String typed;
    // Key is passed by reference, so setting it to 0 swallows it: F4 is recorded here but never
    // opens the list.
    cb->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        keys.push_back(Key);
        if (Key == VK_F4) Key = 0; // the control keeps F4 from the combo
    };
    cb->OnKeyPress = [&](TObject*, Char& Key) {
        typed += Key;
        if (Key == u'x') Key = 0;
    };
    cb->SetAutoComplete(false);
    PressKey(VK_F4);
    EXPECT_FALSE(cb->GetDroppedDown());
    TypeText(u"axb");
    EXPECT_EQ(typed, u"axb");
    // The x was seen by the handler, as typed shows, but being set to 0 it never reached the edit.
    EXPECT_EQ(cb->GetText(), u"ab");
    EXPECT_EQ(keys.front(), VK_F4);
}

TEST_F(ComboBoxTest, AClickIntoTheEditMakesTheComboTheActiveControl) {
    TComboBox* cb = MakeCombo(csDropDown);
    FOther->SetFocus();
    Pump();
    std::vector<std::string> log;
    cb->OnEnter = [&](TObject*) { log.push_back("enter"); };
    FOther->OnExit = [&](TObject*) { log.push_back("exit other"); };
    // x = 10 lies in the edit part, well to the left of the button.
    Click(cb, {10, cb->GetHeight() / 2});
    EXPECT_EQ(GetFocus(), cb->GetEditHandle());
    // The control counts as focused although the focus is in its inner edit window.
    EXPECT_TRUE(cb->Focused());
    EXPECT_EQ(FForm->GetActiveControl(), cb);
    EXPECT_EQ(log, (std::vector<std::string>{"exit other", "enter"}));
    EXPECT_FALSE(cb->GetDroppedDown()); // the edit part does not drop the list
}

TEST_F(ComboBoxTest, AutoDropDownOpensTheListOnTyping) {
    TComboBox* cb = MakeCombo(csDropDown);
    cb->SetAutoDropDown(true);
    TypeText(u"c");
    EXPECT_TRUE(cb->GetDroppedDown());
    // Completion is left on here, so the single c is filled up to the whole row.
    EXPECT_EQ(cb->GetText(), u"Cherry");
    // the open list highlights the row the text begins
    EXPECT_EQ(SendMessage(cb->GetListHandle(), LB_GETCURSEL, 0, 0), 2);
    PressKey(VK_RETURN);
    EXPECT_EQ(cb->GetItemIndex(), 2);
}

TEST_F(ComboBoxTest, SortingKeepsTheChoiceOnItsRow) {
    auto* cb = new TComboBox(FForm);
    cb->SetParent(FForm);
    cb->SetStyle(csDropDownList);
    for (auto s : {u"Plum", u"Fig", u"Apple"})
        cb->GetItems()->Add(s);
    cb->SetItemIndex(0);
    cb->SetSorted(true);
    EXPECT_EQ(cb->GetItems()->Get(0), u"Apple");
    EXPECT_EQ(cb->GetText(), u"Plum");
    // The rows become Apple, Fig, Plum: the chosen Plum moves from 0 to 2 and the index has to
    // follow it.
    EXPECT_EQ(cb->GetItemIndex(), 2);
}

TEST_F(ComboBoxTest, SortingWithoutAWindowKeepsTheChoiceOnItsOwnRow) {
    // two rows of the same text: the choice stays on the one it was on
    auto cb = std::make_unique<TComboBox>(nullptr);
    // Their addresses are all that tells the two equal rows apart.
    TObject first, second;
    cb->GetItems()->AddObject(u"Fig", &first);
    cb->GetItems()->Add(u"Apple");
    cb->GetItems()->AddObject(u"Fig", &second);
    cb->SetItemIndex(2);
    // Apple moves to the front, so the Fig rows end up at 1 and 2. Looking the choice up again by
    // its text could land on row 1, which carries the other object.
    cb->SetSorted(true);
    EXPECT_EQ(cb->GetItems()->GetCommaText(), u"Apple,Fig,Fig");
    EXPECT_EQ(cb->GetItemIndex(), 2);
    EXPECT_EQ(cb->GetItems()->GetObject(cb->GetItemIndex()), &second);
}

TEST_F(ComboBoxTest, AFormFileKeepsRowsChoiceAndStyle) {
    auto root = std::make_unique<TForm>(nullptr);
    root->SetName(u"Host");
    auto* cb = new TComboBox(root.get());
    // The name is what FindComponent looks for once the form has been read back.
    cb->SetName(u"LineSpacing");
    cb->SetParent(root.get());
    cb->SetStyle(csDropDownList);
    for (auto s : {u"Single", u"1.5 Lines", u"Double"})
        cb->GetItems()->Add(s);
    cb->SetItemIndex(1);
    cb->SetDropDownCount(12);
    TBytesStream out;
    WriteComponent(&out, root.get());
    const String text = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(text.find(u"object LineSpacing: TComboBox"), String::npos) << Utf8(text);

    auto back = std::make_unique<TForm>(nullptr);
    TBytesStream in(out.GetBytes());
    ReadComponent(&in, back.get());
    auto* cb2 = dynamic_cast<TComboBox*>(back->FindComponent(u"LineSpacing"));
    ASSERT_NE(cb2, nullptr);
    EXPECT_EQ(cb2->GetStyle(), csDropDownList);
    EXPECT_EQ(cb2->GetItems()->GetCount(), 3);
    EXPECT_EQ(cb2->GetItemIndex(), 1);
    EXPECT_EQ(cb2->GetText(), u"1.5 Lines");
    EXPECT_EQ(cb2->GetDropDownCount(), 12);
}

TEST_F(ComboBoxTest, FreedWhileTheListIsDown) {
    {
        // by a handler of the choice
        TComboBox* cb = MakeCombo(csDropDownList);
        Click(cb, ButtonPoint(cb));
        ASSERT_TRUE(cb->GetDroppedDown());
        // The list's handle and the row's point are read while the combo still exists, since the
        // click below frees it.
        const HWND list = cb->GetListHandle();
        const TPoint row = RowPoint(cb, 1);
        // Takes the place of MakeCombo's logging handler, so the combo is gone half way through
        // choosing a row, before the steps that normally follow OnChange.
        cb->OnChange = [cb](TObject*) { delete cb; };
        ClickScreen(row);
        EXPECT_FALSE(IsWindow(list));
        EXPECT_EQ(GetCapture(), nullptr);
    }
    {
        // by the program
        TComboBox* cb = MakeCombo(csDropDown);
        PressKey(VK_F4);
        const HWND list = cb->GetListHandle();
        delete cb;
        EXPECT_FALSE(IsWindow(list));
        EXPECT_EQ(GetCapture(), nullptr);
        TypeText(u"a"); // the keys go nowhere harmful
    }
}

TEST_F(ComboBoxTest, PaintsInEveryLook) {
    auto* a = MakeCombo(csDropDown, Bounds(10, 10, 150, 21));
    a->SetText(u"Editable");
    auto* b = MakeCombo(csDropDownList, Bounds(10, 40, 150, 21));
    b->SetItemIndex(1);
    auto* c = MakeCombo(csSimple, Bounds(10, 70, 150, 100));
    c->SetItemIndex(2);
    auto* d = MakeCombo(csDropDownList, Bounds(200, 40, 150, 21));
    d->SetItemIndex(3);
    d->SetEnabled(false);
    // Each MakeCombo took the focus for its own combo, so it is put on b explicitly to fix which
    // one is painted focused.
    b->SetFocus();
    Pump();
    // Each number is the count of colours in the picture of one look; more than 4 rules out a
    // blank or nearly flat one.
    for (std::size_t colours : SnapshotInEveryLook(FForm, "comboboxes"))
        EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
