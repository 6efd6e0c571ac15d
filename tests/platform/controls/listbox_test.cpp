/*
 * Exercises a list box through its own methods, through window messages and through simulated
 * keys, typing and clicks. The fixture puts one list on a form and logs each OnClick with the item
 * index at that moment, so tests can tell a user's choice, which clicks, from a program's, which
 * leaves the log empty. Time is moved by hand with Clock::Advance where typing or clicks must be
 * kept apart. Painting is checked through canvas traces, pixels and a snapshot in each look.
 */
#include "platform/controls/listbox.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/scrollbars.h"
#include "tests/support/input.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

TPoint Middle(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class ListBoxTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        FForm = ShowForm();
        FList = new TListBox(FForm);
        FList->SetParent(FForm);
        FList->SetBounds(10, 10, 150, 100);
        FList->OnClick = [this](TObject*) { FLog.push_back("click:" + std::to_string(FList->GetItemIndex())); };
    }
    // The form is deleted while the base fixture is still set up, hence before its TearDown.
    void TearDown() override {
        delete FForm;
        LooksTest::TearDown();
    }
    void Fill(std::initializer_list<const Char*> Items) {
        for (const Char* s : Items) FList->GetItems()->Add(s);
    }
    // Goes straight to the window, past the control's methods. For the search messages wp is the
    // row after which to begin, and WPARAM(-1) begins at the top.
    LRESULT Send(UINT Msg, WPARAM wp, const Char* Text) {
        return SendMessage(FList->GetHandle(), Msg, wp, reinterpret_cast<LPARAM>(Text));
    }
    TForm* FForm = nullptr;
    TListBox* FList = nullptr;
    std::vector<std::string> FLog;
};

TEST_F(ListBoxTest, ItemsAndObjectsLiveInTheWindowAndSurviveANewOne) {
    // These live on the stack, so the list may hold their addresses but must not own them; Clear
    // would otherwise delete them.
    TObject a, b;
    TStrings* items = FList->GetItems();
    items->AddObject(u"one", &a);
    items->Add(u"two");
    FList->AddItem(u"three", &b);
    EXPECT_EQ(FList->GetCount(), 3);
    EXPECT_EQ(SendMessage(FList->GetHandle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(items->GetObject(0), &a);
    EXPECT_EQ(items->GetObject(1), nullptr);
    EXPECT_EQ(items->GetObject(2), &b);
    items->Insert(1, u"one and a half");
    // The rows go from one, one and a half, two, three to three, one and a half, two, one. Move
    // then takes three out and puts it back at index 2, between two and one.
    items->Exchange(0, 3);
    EXPECT_EQ(items->Get(0), u"three");
    EXPECT_EQ(items->GetObject(0), &b) << "objects go with their rows";
    items->Move(0, 2);
    EXPECT_EQ(items->GetCommaText(), u"\"one and a half\",two,three,one");
    EXPECT_EQ(items->IndexOf(u"TWO"), 1) << "case does not matter";
    items->Put(1, u"2");
    EXPECT_EQ(items->Get(1), u"2");
    items->Delete(0);
    EXPECT_EQ(items->GetCount(), 3);
    // Three rows are left, so 3 is the first index out of range. The failed calls must change
    // nothing, which the comma text below confirms.
    EXPECT_THROW(items->Get(3), EStringListError);
    EXPECT_THROW(items->Delete(-1), EStringListError);
    EXPECT_THROW(items->PutObject(9, nullptr), EStringListError);
    // a new window keeps the rows, their objects, the selection and the top row
    FList->SetItemIndex(2);
    FList->SetBorderStyle(bsNone);
    EXPECT_EQ(items->GetCommaText(), u"2,three,one");
    EXPECT_EQ(items->GetObject(2), &a);
    EXPECT_EQ(FList->GetItemIndex(), 2);
    FList->Clear();
    EXPECT_EQ(FList->GetCount(), 0);
    EXPECT_EQ(FList->GetItemIndex(), -1);
}

TEST_F(ListBoxTest, ItemIndexTopIndexAndHeights) {
    for (Integer i = 0; i < 30; ++i) FList->GetItems()->Add(u"row " + IntToStr(i));
    EXPECT_EQ(FList->GetItemIndex(), -1);
    FList->SetItemIndex(4);
    EXPECT_EQ(FList->GetItemIndex(), 4);
    EXPECT_TRUE(FList->GetSelected(4));
    EXPECT_TRUE(FLog.empty()) << "a program's choice is no click";
    FList->SetItemIndex(-1);
    EXPECT_EQ(FList->GetItemIndex(), -1);
    FList->SetItemIndex(25);
    EXPECT_GT(FList->GetTopIndex(), 0) << "the chosen row is scrolled into view";
    FList->SetTopIndex(10);
    EXPECT_EQ(FList->GetTopIndex(), 10);
    EXPECT_EQ(FList->ItemRect(10).Top, 0);
    // One pixel into the second visible row: with rows 13 high, y is 14 and falls in 13 to 26. Row
    // 10 is on top, so the answer is 11.
    EXPECT_EQ(FList->ItemAtPos(TPoint{5, FList->GetItemHeight() + 1}, true), 11);
    EXPECT_EQ(FList->ItemRect(11).Height(), FList->GetItemHeight());
    // a standard list's row height comes from its font
    const Integer before = FList->GetItemHeight();
    FList->GetFont()->SetSize(20);
    EXPECT_GT(FList->GetItemHeight(), before);
    // an owner-drawn list keeps the height it is given
    FList->SetStyle(lbOwnerDrawFixed);
    FList->SetItemHeight(30);
    EXPECT_EQ(FList->GetItemHeight(), 30);
    EXPECT_EQ(FList->ItemRect(FList->GetTopIndex()).Height(), 30);
    // an integral height shows only whole rows
    FList->SetIntegralHeight(true);
    FList->SetHeight(100);
    TRect client = FList->GetClientRect();
    // Rows are 30 high, so a height of 100 has to give way to a client area of whole rows, such as
    // 90.
    EXPECT_EQ(client.Height() % 30, 0);
    FList->SetIntegralHeight(false);
    // Set again, because the integral height may have shortened the control. A client height of
    // 96, for example, leaves 6 over.
    FList->SetHeight(100);
    client = FList->GetClientRect();
    EXPECT_NE(client.Height() % 30, 0);
}

TEST_F(ListBoxTest, KeyboardNavigationSelectsAndClicks) {
    for (Integer i = 0; i < 20; ++i) FList->GetItems()->Add(u"row " + IntToStr(i));
    FList->SetFocus();
    Pump();
    struct Step {
        Word Key;
        Integer Index;
    };
    // Whole rows that fit, by integer division: a client height of 96 with rows of 13 gives 7.
    // Page Down from row 0 then lands on row 6, the last one fully in view.
    const Integer page = FList->GetClientRect().Height() / FList->GetItemHeight();
    // Each expected index builds on the step before it, so the order matters. Down on the last row
    // and Up on the first stay where they are, and Right acts as Down.
    const Step steps[] = {
        {VK_DOWN, 0}, // the first arrow selects the first row
        {VK_DOWN, 1},  {VK_DOWN, 2}, {VK_UP, 1},        {VK_END, 19}, {VK_DOWN, 19},
        {VK_HOME, 0},  {VK_UP, 0},   {VK_NEXT, page - 1}, {VK_PRIOR, 0}, {VK_RIGHT, 1},
    };
    std::vector<std::string> expected;
    Integer last = -1;
    for (const Step& s : steps) {
        PressKey(s.Key);
        EXPECT_EQ(FList->GetItemIndex(), s.Index) << s.Key;
        // Only a changed index is expected to click. Of the eleven steps, the two that stay put at
        // the ends add nothing, which leaves nine clicks.
        if (s.Index != last) expected.push_back("click:" + std::to_string(s.Index));
        last = s.Index;
    }
    EXPECT_EQ(FLog, expected) << "a click for each change, none for a key that moves nothing";
    PressKey(VK_END);
    // The last row sits at the bottom of the view: with 7 rows to a page the top row is 13,
    // showing 13 to 19.
    EXPECT_EQ(FList->GetTopIndex(), 20 - page) << "the focused row is kept in view";
    // the scroll bar shows while there are more rows than room, and goes with them
    TScrollBarInfo info;
    GetScrollBarInfo(FList->GetHandle(), OBJID_VSCROLL, info);
    EXPECT_FALSE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    while (FList->GetCount() > 2) FList->GetItems()->Delete(0);
    // The two rows left fit into the window, so the bar must have gone without the list being
    // resized.
    GetScrollBarInfo(FList->GetHandle(), OBJID_VSCROLL, info);
    EXPECT_TRUE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    for (Integer i = 0; i < 20; ++i) FList->GetItems()->Add(u"again");
    GetScrollBarInfo(FList->GetHandle(), OBJID_VSCROLL, info);
    EXPECT_FALSE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "and comes back";
}

TEST_F(ListBoxTest, AListMayBeFreedByItsOwnClickHandler) {
    for (bool multi : {false, true}) {
        auto* list = new TListBox(FForm);
        list->SetParent(FForm);
        list->SetMultiSelect(multi);
        list->GetItems()->Add(u"a");
        list->GetItems()->Add(u"b");
        // The exchange clears the test's pointer before the delete, so a null list proves the
        // handler ran and a second click would delete nothing. The handler belongs to the list it
        // destroys, so the list must not touch itself after the call.
        list->OnClick = [&list](TObject*) { delete std::exchange(list, nullptr); };
        list->SetFocus();
        Pump();
        TypeText(u"b"); // the search clicks
        EXPECT_EQ(list, nullptr) << multi;
    }
    // The third way in: here the click comes from an arrow key and not from the typed search.
    auto* list = new TListBox(FForm);
    list->SetParent(FForm);
    list->GetItems()->Add(u"a");
    list->OnClick = [&list](TObject*) { delete std::exchange(list, nullptr); };
    list->SetFocus();
    Pump();
    PressKey(VK_DOWN); // the window's selection change clicks
    EXPECT_EQ(list, nullptr);
}

TEST_F(ListBoxTest, TypingSearchesByPrefix) {
    Fill({u"Apple", u"Banana", u"Cherry", u"Blueberry", u"Blackberry"});
    FList->SetFocus();
    Pump();
    TypeText(u"b");
    EXPECT_EQ(FList->GetItemIndex(), 1);
    // The prefix grows to "bl", which Banana no longer fits, so the search moves on to Blueberry
    // at 3. The next letter makes it "bla" and leads to Blackberry at 4.
    TypeText(u"l"); // "bl", quickly after: one prefix
    EXPECT_EQ(FList->GetItemIndex(), 3);
    TypeText(u"a");
    EXPECT_EQ(FList->GetItemIndex(), 4);
    // A second's pause ends the prefix. Without it the next letter would be added to "bla" and
    // match nothing.
    Clock::Advance(1000);
    TypeText(u"b"); // a new prefix looks past the current row, round to the start
    EXPECT_EQ(FList->GetItemIndex(), 1);
    Clock::Advance(1000);
    TypeText(u"z");
    EXPECT_EQ(FList->GetItemIndex(), 1) << "no match leaves the selection";
    // Four searches moved the selection and clicked; the one for "z" found nothing and must not
    // appear.
    EXPECT_EQ(FLog, (std::vector<std::string>{"click:1", "click:3", "click:4", "click:1"}));
    // without AutoComplete each character starts again, by the window
    FList->SetAutoComplete(false);
    Clock::Advance(1000);
    TypeText(u"c");
    EXPECT_EQ(FList->GetItemIndex(), 2);
}

TEST_F(ListBoxTest, SelectStringFindsAPrefixFromAStartAndWraps) {
    Fill({u"Apple", u"Banana", u"apricot", u"Cherry", u"Avocado"});
    struct Case {
        Integer Start; // the search begins after this row
        const Char* Prefix;
        LRESULT Found;
    };
    // The search runs from the row after Start to the end, then from the top, and looks at Start
    // itself last. From 3, "ap" passes Avocado and wraps to Apple, while "ch" goes all the way
    // round to Cherry at 3. Case is ignored, and an empty prefix fits the first row looked at.
    const Case cases[] = {
        {-1, u"a", 0},   {0, u"a", 2},   {2, u"A", 4},   {4, u"a", 0} /* wraps */,
        {3, u"ap", 0},   {-1, u"ch", 3}, {3, u"ch", 3} /* round to itself */,
        {-1, u"x", LB_ERR}, {-1, u"", 0},
    };
    for (const Case& c : cases) {
        const LRESULT found = Send(LB_SELECTSTRING, WPARAM(c.Start), c.Prefix);
        EXPECT_EQ(found, c.Found) << c.Start << " " << std::string(c.Prefix, c.Prefix + 2);
        if (found != LB_ERR) {
            EXPECT_EQ(FList->GetItemIndex(), Integer(found));
        }
        // Finding takes the same start and prefix and must give the same row, although the
        // selection may have moved in between.
        EXPECT_EQ(Send(LB_FINDSTRING, WPARAM(c.Start), c.Prefix), c.Found);
    }
    EXPECT_EQ(FList->GetItemIndex(), 0) << "a failed search keeps the selection";
    // The exact search ignores case as well but wants the whole text, so "apri" finds nothing.
    EXPECT_EQ(Send(LB_FINDSTRINGEXACT, WPARAM(-1), u"APRICOT"), 2);
    EXPECT_EQ(Send(LB_FINDSTRINGEXACT, WPARAM(-1), u"apri"), LB_ERR);
    EXPECT_EQ(Send(LB_SELECTSTRING, 99, u"a"), 0) << "a start past the end searches from the top";
    EXPECT_TRUE(FLog.empty()) << "a program's search is no click";
}

TEST_F(ListBoxTest, SortedListsKeepTheirOrder) {
    Fill({u"pear", u"Apple", u"fig"});
    FList->SetSorted(true);
    EXPECT_EQ(FList->GetItems()->GetCommaText(), u"Apple,fig,pear");
    FList->GetItems()->Add(u"banana");
    EXPECT_EQ(FList->GetItems()->GetCommaText(), u"Apple,banana,fig,pear");
    EXPECT_EQ(FList->GetItems()->IndexOf(u"fig"), 2);
    FList->SetSorted(false);
    FList->GetItems()->Add(u"aaa");
    // Turning sorting off leaves the rows where they are, and a new one goes to the end: "aaa" is
    // at 4, not at the top.
    EXPECT_EQ(FList->GetItems()->Get(4), u"aaa");
}

TEST_F(ListBoxTest, SortingKeepsTheSelectionOnItsRow) {
    // with a window: the sorted window takes the rows anew
    Fill({u"Plum", u"Fig", u"Apple"});
    FList->SetItemIndex(0);
    FList->SetSorted(true);
    EXPECT_EQ(FList->GetItems()->Get(0), u"Apple");
    // Plum moves from 0 to 2 behind Apple and Fig, and the index has to follow it.
    EXPECT_EQ(FList->GetItemIndex(), 2);
    EXPECT_EQ(FList->GetItems()->Get(FList->GetItemIndex()), u"Plum");

    // without one: the kept rows are sorted, rows of equal text keep their
    // order and the selection its own row among them
    auto lb = std::make_unique<TListBox>(nullptr);
    TObject first, second;
    lb->GetItems()->AddObject(u"pear", &first);
    lb->GetItems()->Add(u"Apple");
    lb->GetItems()->AddObject(u"Pear", &second);
    lb->SetItemIndex(0);
    lb->SetSorted(true);
    EXPECT_EQ(lb->GetItems()->GetCommaText(), u"Apple,pear,Pear");
    // The texts pear and Pear compare as equal, so the objects tell the two rows apart. The
    // selected one goes from 0 to 1, behind Apple, and stays ahead of its twin.
    EXPECT_EQ(lb->GetItems()->GetObject(2), &second);
    EXPECT_EQ(lb->GetItemIndex(), 1);
    EXPECT_EQ(lb->GetItems()->GetObject(lb->GetItemIndex()), &first);
}

TEST_F(ListBoxTest, MultiSelectWithTheKeyboardAndTheMouse) {
    Fill({u"a", u"b", u"c", u"d", u"e"});
    FList->SetMultiSelect(true);
    EXPECT_TRUE(GetWindowLong(FList->GetHandle(), GWL_STYLE) & LBS_EXTENDEDSEL);
    FList->SetFocus();
    Pump();
    // Home selects row 0 and makes it the anchor; two Shift+Down presses stretch the selection
    // over rows 0 to 2.
    PressKey(VK_HOME);
    PressKey(VK_DOWN, {ssShift});
    PressKey(VK_DOWN, {ssShift});
    EXPECT_EQ(FList->GetSelCount(), 3);
    EXPECT_TRUE(FList->GetSelected(0) && FList->GetSelected(1) && FList->GetSelected(2));
    EXPECT_EQ(FList->GetItemIndex(), 2) << "the focused row";
    // Ctrl moves the focus alone; Ctrl+Space toggles
    PressKey(VK_DOWN, {ssCtrl});
    PressKey(VK_DOWN, {ssCtrl});
    PressKey(VK_SPACE, {ssCtrl});
    // Ctrl+Down took the focus from row 2 over 3 to 4 and left the three selected rows alone.
    // Space then added row 4, so row 3 stays unselected.
    EXPECT_EQ(FList->GetSelCount(), 4);
    EXPECT_TRUE(FList->GetSelected(4));
    EXPECT_FALSE(FList->GetSelected(3));
    // a click selects one; a Ctrl+click adds
    Clock::Advance(1000);
    Click(FList, Middle(FList->ItemRect(1)));
    EXPECT_EQ(FList->GetSelCount(), 1);
    Clock::Advance(1000);
    test::Click(FList->GetHandle(), Middle(FList->ItemRect(3)), ssLeft, {ssCtrl});
    test::ProcessInput();
    EXPECT_EQ(FList->GetSelCount(), 2);
    // Rows 1 and 3 are selected. Deleting b shifts d from 3 to 2, so the deletion must allow for
    // moving indices to leave a, c and e.
    FList->DeleteSelected();
    EXPECT_EQ(FList->GetItems()->GetCommaText(), u"a,c,e");
    FList->SelectAll();
    EXPECT_EQ(FList->GetSelCount(), 3);
    FList->ClearSelection();
    EXPECT_EQ(FList->GetSelCount(), 0);
    FList->SetSelected(1, true);
    EXPECT_EQ(FList->GetSelCount(), 1);
    // the choice survives leaving multiple selection
    FList->SetMultiSelect(false);
    EXPECT_EQ(FList->GetItemIndex(), 1);
}

TEST_F(ListBoxTest, OwnerDrawnRowsDrawThroughOnDrawItem) {
    Fill({u"red", u"green", u"blue"});
    FList->SetStyle(lbOwnerDrawFixed);
    FList->SetItemHeight(20);
    FList->SetItemIndex(1);
    FList->SetFocus();
    Pump();
    struct Drawn {
        Integer Index;
        TRect Rect;
        bool Selected, Focused;
    };
    std::vector<Drawn> drawn;
    // Set only after Pump, so that paints before the Repaint below are not recorded. The handler
    // chooses no colours itself; those found in the trace were put on the canvas by the list.
    FList->OnDrawItem = [&](TWinControl* Control, Integer Index, const TRect& Rect, TOwnerDrawState State) {
        EXPECT_EQ(Control, FList);
        drawn.push_back({Index, Rect, State.Contains(odSelected), State.Contains(odFocused)});
        TCanvas* c = FList->GetCanvas();
        c->FillRect(Rect);
        c->TextOut(Rect.Left + 20, Rect.Top + 2, u"[" + FList->GetItems()->Get(Index) + u"]");
    };
    test::TTraceScope scope;
    FList->Repaint();
    // Exactly one call for each row, and a guard for the indexing that follows.
    ASSERT_EQ(drawn.size(), 3u);
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[std::size_t(i)].Index, i);
        EXPECT_EQ(drawn[std::size_t(i)].Rect, FList->ItemRect(i));
        EXPECT_EQ(drawn[std::size_t(i)].Rect.Height(), 20);
    }
    EXPECT_TRUE(drawn[1].Selected);
    EXPECT_TRUE(drawn[1].Focused);
    EXPECT_FALSE(drawn[0].Selected);
    EXPECT_EQ(test::TracedTexts(scope.Trace()), (std::vector<String>{u"[red]", u"[green]", u"[blue]"}));
    // the selected row's canvas comes with the highlight colours
    const TCanvasTraceEntry* green = test::FindTracedText(scope.Trace(), u"[green]");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->Color, ColorToRGB(clHighlightText));

    // without a handler each row is the standard one: its text on its colours
    FList->OnDrawItem = nullptr;
    test::TTraceScope plain;
    FList->Repaint();
    EXPECT_EQ(test::TracedTexts(plain.Trace()), (std::vector<String>{u"red", u"green", u"blue"}));
    const TCanvasTraceEntry* selected = test::FindTracedText(plain.Trace(), u"green");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Color, ColorToRGB(clHighlightText));
    EXPECT_EQ(test::FindTracedText(plain.Trace(), u"red")->Color, ColorToRGB(clWindowText));
}

TEST_F(ListBoxTest, VariableRowsAskOnMeasureItem) {
    std::vector<Integer> asked;
    FList->OnMeasureItem = [&](TWinControl*, Integer Index, Integer& Height) {
        asked.push_back(Index);
        // Heights of 10, 20 and 30 put the rows at 0 to 10, 10 to 30 and 30 to 60. The handler is
        // in place before the rows are added, and each is asked about once.
        Height = 10 + 10 * Index;
    };
    FList->SetStyle(lbOwnerDrawVariable);
    Fill({u"a", u"b", u"c"});
    EXPECT_EQ(asked, (std::vector<Integer>{0, 1, 2}));
    EXPECT_EQ(FList->ItemRect(0), Rect(0, 0, FList->GetClientWidth(), 10));
    EXPECT_EQ(FList->ItemRect(1), Rect(0, 10, FList->GetClientWidth(), 30));
    EXPECT_EQ(FList->ItemRect(2), Rect(0, 30, FList->GetClientWidth(), 60));
    EXPECT_EQ(FList->ItemAtPos(TPoint{3, 35}, true), 2);
    // Below the last row, whose bottom is 60, the flag decides the answer: -1 when only an
    // existing row will do, otherwise the row count, 3.
    EXPECT_EQ(FList->ItemAtPos(TPoint{3, 90}, true), -1);
    EXPECT_EQ(FList->ItemAtPos(TPoint{3, 90}, false), 3);
    // a handler asking for no height still gets a row
    FList->OnMeasureItem = [](TWinControl*, Integer, Integer& Height) { Height = 0; };
    FList->GetItems()->Add(u"d");
    EXPECT_GE(FList->ItemRect(3).Height(), 1);
}

// Whether a column of a row shows a dark (text) pixel.
bool InkAt(TForm* Form, TListBox* List, Integer Row, Integer X) {
    const TRect r = List->ItemRect(Row);
    for (Integer y = r.Top; y < r.Bottom; ++y)
        if ((test::PixelOf(Form, List, {X, y}) & 0xFF) < 0x80) return true;
    return false;
}

// Where the second word of a row's text starts: the first ink after the
// first word's ink and a gap.
Integer SecondWordAt(TForm* Form, TListBox* List, Integer Row) {
    // The first word must be a single unbroken shape, like the "a" used below: a blank column
    // between two letters would pass for the gap. The answer is -1 if the row ends before a second
    // word is found.
    const Integer right = List->ItemRect(Row).Right;
    Integer x = 0;
    while (x < right && !InkAt(Form, List, Row, x)) ++x;
    while (x < right && InkAt(Form, List, Row, x)) ++x;
    while (x < right && !InkAt(Form, List, Row, x)) ++x;
    return x < right ? x : -1;
}

TEST_F(ListBoxTest, TabStopsPlaceTheTextAfterATab) {
    // The text after the tab starts at the stop: further right for a wider
    // spacing (in dialog units, a quarter of an average character each).
    std::vector<Integer> starts;
    // These are 6 and 24 average characters. At 6 pixels a character the stops lie at 36 and 144,
    // well over the 20 pixels asked for below.
    for (Integer width : {24, 96}) {
        auto* list = new TListBox(FForm);
        list->SetTabWidth(width);
        list->SetParent(FForm);
        list->SetBounds(10, 120, 300, 60);
        list->GetItems()->Add(u"a\tb");
        RedrawWindow(FForm->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
        starts.push_back(SecondWordAt(FForm, list, 0));
        // Both lists use the same place on the form, so the first has to go before the second is
        // measured.
        delete list;
    }
    // Rules out the -1 of a missing second word, which would make the comparison below
    // meaningless.
    ASSERT_GT(starts[0], 0);
    EXPECT_GT(starts[1], starts[0] + 20);
}

TEST_F(ListBoxTest, ListBoxesPaintInEveryLook) {
    Fill({u"First", u"Second (selected)", u"Third", u"Fourth"});
    FList->SetItemIndex(1);
    FList->SetFocus();
    auto* drawn = new TListBox(FForm);
    drawn->SetParent(FForm);
    drawn->SetBounds(170, 10, 150, 100);
    drawn->SetStyle(lbOwnerDrawFixed);
    drawn->SetItemHeight(22);
    for (const Char* s : {u"Owner", u"drawn", u"rows"}) drawn->GetItems()->Add(s);
    drawn->SetItemIndex(0);
    drawn->OnDrawItem = [drawn](TWinControl*, Integer Index, const TRect& Row, TOwnerDrawState) {
        TCanvas* c = drawn->GetCanvas();
        c->FillRect(Row);
        c->GetBrush()->SetColor(Index == 0 ? clRed : Index == 1 ? clGreen : clBlue);
        c->FillRect(Rect(Row.Left + 2, Row.Top + 3, Row.Left + 18, Row.Bottom - 3));
        // The brush still has the marker's colour; clearing it keeps TextOut from filling a box
        // behind the text.
        c->GetBrush()->SetStyle(bsClear);
        c->TextOut(Row.Left + 22, Row.Top + 3, drawn->GetItems()->Get(Index));
    };
    auto* scrolled = new TListBox(FForm);
    scrolled->SetParent(FForm);
    scrolled->SetBounds(10, 120, 150, 60);
    for (Integer i = 0; i < 12; ++i) scrolled->GetItems()->Add(u"Scrolled " + IntToStr(i));
    // Multiple selection comes first, so that both of the rows chosen next can stay selected.
    scrolled->SetMultiSelect(true);
    scrolled->SetSelected(1, true);
    scrolled->SetSelected(2, true);
    auto* off = new TListBox(FForm);
    off->SetParent(FForm);
    off->SetBounds(170, 120, 150, 60);
    off->GetItems()->Add(u"Disabled");
    off->SetEnabled(false);
    TScrollBarInfo info;
    ASSERT_TRUE(GetScrollBarInfo(scrolled->GetHandle(), OBJID_VSCROLL, info));
    EXPECT_FALSE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "more rows than room show the bar";
    // Both lists are 150 wide, so the difference is the room the scroll bar takes from the client
    // area.
    EXPECT_LT(scrolled->GetClientWidth(), off->GetClientWidth());
    // One count for each look, sampled at every second pixel of the form. A look in which the
    // lists painted next to nothing would fall short of five colours.
    for (std::size_t colours : SnapshotInEveryLook(FForm, "listboxes")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
