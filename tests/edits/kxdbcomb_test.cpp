#include "edits/kxdbcomb.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/graphics/styles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"
#include "platform/windows/paint.h"
#include <algorithm>
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"
#include "tests/platform/controls/looks.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

class ComboBoxTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Other = new TEdit(FForm.get());
        Other->SetParent(FForm.get());
        Other->SetBounds(10, 200, 100, 21);
        kxInternational->OnValidationErrorUsingMask = nullptr;
    }
    void TearDown() override {
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    TkxDBComboBox* NewCombo(std::initializer_list<const char16_t*> Items, Integer Left = 10, Integer Top = 10) {
        auto* c = new TkxDBComboBox(FForm.get());
        c->SetParent(FForm.get());
        c->SetBounds(Left, Top, 150, 21);
        for (const char16_t* s : Items) c->GetItems()->Add(s);
        c->OnDropDown = [this](TObject*) { Events.push_back("DropDown"); };
        c->OnCloseUp = [this](TObject*, Boolean Select) { Events.push_back(Select ? "CloseUp(True)" : "CloseUp(False)"); };
        return c;
    }
    TClientDataSet* Colours() {
        auto* ds = test::BuildDataSet(FForm.get(), {{u"Colour:String(10)"}, {u"R"}});
        Source = new TDataSource(FForm.get());
        Source->SetDataSet(ds);
        return ds;
    }
    // A source of its own for a dataset of a test.
    TDataSource* SourceOf(TDataSet* DataSet) {
        auto* source = new TDataSource(FForm.get());
        source->SetDataSet(DataSet);
        return source;
    }
    TRect ListRect(TkxDBComboBox* C) {
        TRect r;
        GetWindowRect(C->GetListbox()->GetHandle(), r);
        return r;
    }

    std::unique_ptr<TForm> FForm;
    TEdit* Other = nullptr;
    TDataSource* Source = nullptr;
    std::vector<std::string> Events;
};

TEST_F(ComboBoxTest, MapListShowsDisplayPartsAndStoresTheirValues) {
    TClientDataSet* ds = Colours();
    TkxDBComboBox* c = NewCombo({u"Red\tR", u"Green\tG"});
    c->SetMapList(true);
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    EXPECT_EQ(c->GetText(), u"Red");
    c->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(c->IsDroppedDown());
    ASSERT_EQ(c->GetListbox()->GetCount(), 2);
    EXPECT_EQ(c->GetListbox()->GetItems()->Get(1), u"Green");
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(c->GetText(), u"Green");
    Other->SetFocus();
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"G");
    EXPECT_EQ(Events, (std::vector<std::string>{"DropDown", "CloseUp(True)"}));

    ds->Edit();
    ds->FieldByName(u"Colour")->SetAsString(u"X");
    EXPECT_EQ(c->GetText(), u"");

    // Without MapList the shown text is the stored one.
    c->SetMapList(false);
    EXPECT_EQ(c->GetComboValue(u"Green"), u"Green");
    c->SetTwoColumnDisplay(true);
    EXPECT_EQ(c->GetComboValue(u"green"), u"G");
    EXPECT_EQ(c->GetComboDisplay(u"G"), u"Green");
    EXPECT_EQ(c->GetComboDisplay(u"g"), u"");
}

TEST_F(ComboBoxTest, TypedTextOfNoItemIsRefusedAndTheFieldKeepsItsValue) {
    TClientDataSet* ds = Colours();
    TkxDBComboBox* c = NewCombo({u"Red\tR", u"Green\tG"});
    c->SetMapList(true);
    c->SetDataSource(Source);
    c->SetDataField(u"Colour");
    c->SetFocus();
    c->SelectAll();
    TypeText(u"Blue");
    EXPECT_THROW(c->GetDataLink()->UpdateRecord(), EInvalidOperation);
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"R");
    c->SelectAll();
    TypeText(u"green");
    c->GetDataLink()->UpdateRecord();
    EXPECT_EQ(ds->FieldByName(u"Colour")->GetAsString(), u"G");
}

TEST_F(ComboBoxTest, EscapeClosesWithoutChangeAndKeysOpenAndClose) {
    TkxDBComboBox* c = NewCombo({u"Apple", u"Banana", u"Cherry"});
    c->SetText(u"Apple");
    c->SetFocus();
    PressKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(c->IsDroppedDown());
    PressKey(VK_DOWN);
    EXPECT_EQ(c->GetText(), u"Banana"); // the navigation key copies the row
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(c->IsDroppedDown());
    PressKey(VK_F4);
    EXPECT_TRUE(c->IsDroppedDown());
    PressKey(VK_UP, {ssAlt});
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(Events, (std::vector<std::string>{"DropDown", "CloseUp(False)", "DropDown", "CloseUp(True)"}));
    // Closed, Down steps through the rows.
    c->SetItemIndex(0);
    PressKey(VK_DOWN);
    EXPECT_EQ(c->GetText(), u"Banana");
}

// Escape closes an open list and nothing more: the text the list left (a
// row copied by the arrows, or what was typed) stays; only an Escape with
// the list closed undoes the edit.
TEST_F(ComboBoxTest, EscapeThatClosesTheListKeepsTheText) {
    {
        SCOPED_TRACE("unbound");
        TkxDBComboBox* c = NewCombo({u"Apple", u"Banana", u"Cherry"});
        c->SetText(u"Apple");
        c->SetFocus();
        PressKey(VK_F4);
        PressKey(VK_DOWN);
        ASSERT_EQ(c->GetText(), u"Banana");
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(c->IsDroppedDown());
        EXPECT_EQ(c->GetText(), u"Banana");
        PressKey(VK_ESCAPE);
        EXPECT_EQ(c->GetText(), u"Apple"); // the text at focus time
        delete c;
    }
    {
        SCOPED_TRACE("bound");
        TClientDataSet* ds = test::BuildDataSet(FForm.get(), {{u"Fruit:String(10)"}, {u"Apple"}});
        auto* source = SourceOf(ds);
        TkxDBComboBox* c = NewCombo({u"Apple", u"Banana", u"Cherry"});
        c->SetDataSource(source);
        c->SetDataField(u"Fruit");
        c->SetFocus();
        c->SelectAll();
        TypeText(u"Ch");
        ASSERT_EQ(c->GetText(), u"Ch");
        PressKey(VK_F4);
        ASSERT_TRUE(c->IsDroppedDown());
        PressKey(VK_ESCAPE);
        EXPECT_FALSE(c->IsDroppedDown());
        EXPECT_EQ(c->GetText(), u"Ch");
        EXPECT_TRUE(c->GetModified());
        PressKey(VK_ESCAPE);
        EXPECT_EQ(c->GetText(), u"Apple"); // from the field
    }
}

// The letter s has the code of F4: typed into an open list it searches
// as every other letter does.
TEST_F(ComboBoxTest, TheLetterSReachesTheOpenListsSearch) {
    for (TkxDBLookupComboStyle style : {csDropDown, csOwnerDrawFixed}) {
        SCOPED_TRACE(style);
        TkxDBComboBox* c = NewCombo({u"Apple", u"Banana", u"Sugar", u"Salt"});
        c->SetStyle(style);
        c->SetFocus();
        PressKey(VK_F4);
        ASSERT_TRUE(c->IsDroppedDown());
        TypeText(u"s");
        EXPECT_TRUE(c->IsDroppedDown());
        EXPECT_EQ(c->GetListbox()->GetItemIndex(), 2);
        EXPECT_EQ(c->GetListbox()->GetSearchText(), u"s");
        c->CloseUp(false);
        delete c;
    }
}

// A plain list's rows are as high as the combo asks (ItemHeight, else the
// measured height), so the list shows DropDownCount rows at the most.
TEST_F(ComboBoxTest, APlainListTakesTheRowHeight) {
    TkxDBComboBox* c = NewCombo({u"1", u"2", u"3", u"4", u"5"});
    c->SetDropDownCount(3);
    for (Integer height : {30, 0}) {
        SCOPED_TRACE(height);
        c->SetItemHeight(height);
        const Integer row = height != 0 ? height : c->CalcItemHeight();
        c->DropDown();
        TkxPopupListbox* list = c->GetListbox();
        EXPECT_EQ(list->GetStyle(), lbStandard);
        EXPECT_EQ(Integer(SendMessage(list->GetHandle(), LB_GETITEMHEIGHT, 0, 0)), row);
        EXPECT_EQ(list->ItemRect(1).Top, row);
        EXPECT_EQ(list->GetClientHeight() / row, 3);
        c->CloseUp(false);
    }
}

// Column1Width 0 splits the rows at half the list's width (its window, not
// its client area inside the border).
TEST_F(ComboBoxTest, TwoColumnsSplitAtHalfTheListsWidth) {
    test::TTraceScope trace;
    TkxDBComboBox* c = NewCombo({u"Red\tR", u"Green\tG"});
    c->SetTwoColumnDisplay(true);
    c->SetDropDownWidth(200);
    c->DropDown();
    TkxPopupListbox* list = c->GetListbox();
    ASSERT_EQ(list->GetWidth(), 200);
    ASSERT_LT(list->GetClientWidth(), 200);
    trace.Trace().Clear();
    list->Invalidate();
    UpdateWindow(list->GetHandle());
    // The rows hold the stored parts; the second column shows the display part.
    const TCanvasTraceEntry* second = test::FindTracedText(trace.Trace(), u"Red");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Rect.Left, 100 + 1);
    c->CloseUp(false);
}

// A mapped combo shows display texts, not the field's numbers: it aligns
// them as UnboundAlignment says. Unmapped, the field's alignment holds.
TEST_F(ComboBoxTest, AMappedComboAlignsByUnboundAlignment) {
    TClientDataSet* ds = test::BuildDataSet(FForm.get(), {{u"Size:Integer"}, {u"2"}});
    auto* source = SourceOf(ds);
    struct Case {
        Boolean MapList;
        TAlignment Unbound;
        const char16_t* Shown;
        Boolean Right;
    } cases[] = {{true, taLeftJustify, u"Two", false}, {true, taRightJustify, u"Two", true}, {false, taLeftJustify, u"2", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.MapList << " " << k.Unbound);
        TkxDBComboBox* c = NewCombo({u"One\t1", u"Two\t2"});
        c->SetMapList(k.MapList);
        c->SetUnboundAlignment(k.Unbound);
        c->SetDataSource(source);
        c->SetDataField(u"Size");
        ASSERT_EQ(c->GetText(), k.Shown);
        test::TTraceScope trace;
        c->Invalidate();
        UpdateWindow(c->GetHandle());
        const TCanvasTraceEntry* text = test::FindTracedText(trace.Trace(), k.Shown);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Rect.Left > c->GetClientWidth() / 2, k.Right);
        delete c;
    }
}

// Typing into a field whose display text is not its stored text puts the
// record into edit mode, which shows the field's texts again; the key still
// goes where it was typed, over the selection or at the caret.
TEST_F(ComboBoxTest, TypingIntoAFormattedFieldKeepsTheSelection) {
    TClientDataSet* ds = test::BuildDataSet(FForm.get(), {{u"Price:Float"}, {u"1.5"}});
    auto* price = static_cast<TFloatField*>(ds->FieldByName(u"Price"));
    price->SetDisplayFormat(u"0.00");
    price->SetEditFormat(u"0.0");
    auto* source = SourceOf(ds);
    TkxDBComboBox* c = NewCombo({u"1.5", u"2.5"});
    c->SetDataSource(source);
    c->SetDataField(u"Price");
    struct Case {
        Integer Start, Length;
        const char16_t* Typed;
        const char16_t* Text;
    } cases[] = {{0, 3, u"3", u"3"}, {3, 0, u"7", u"1.57"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Start);
        c->SetFocus();
        Pump();
        ASSERT_EQ(c->GetText(), u"1.5");
        c->SetSelStart(k.Start);
        c->SetSelLength(k.Length);
        TypeText(k.Typed);
        EXPECT_EQ(ds->GetState(), dsEdit);
        EXPECT_EQ(c->GetText(), k.Text);
        ds->Cancel();
        Other->SetFocus();
    }
}

TEST_F(ComboBoxTest, TabAcceptsTheRowAndEnterAddsItToTheHistory) {
    TkxDBComboBox* c = NewCombo({u"Apple", u"Banana"});
    c->GetHistoryList()->SetEnabled(true);
    c->SetFocus();
    PressKey(VK_F4);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_EQ(c->GetText(), u"Banana");
    EXPECT_TRUE(c->GetModified());
    EXPECT_EQ(c->GetHistoryList()->GetList()->IndexOf(u"Banana"), 0);
    PressKey(VK_F4);
    PressKey(VK_UP);
    PressKey(VK_TAB);
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(c->GetText(), u"Apple");
    EXPECT_FALSE(c->Focused());
    EXPECT_EQ(Events, (std::vector<std::string>{"DropDown", "CloseUp(True)", "DropDown", "CloseUp(True)"}));
}

TEST_F(ComboBoxTest, AmpersandAndParenthesisReachTheEditWhileOpen) {
    TkxDBComboBox* c = NewCombo({u"A&B", u"(x)"});
    c->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(c->IsDroppedDown());
    c->SelectAll();
    TypeText(u"&(");
    EXPECT_EQ(c->GetText(), u"&(");
}

TEST_F(ComboBoxTest, ListHeightAndPlacementNearTheWorkAreaEdges) {
    const TRect work = Screen->GetWorkAreaRect();
    TkxDBComboBox* c = NewCombo({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"});
    c->SetItemHeight(16);
    c->DropDown();
    TRect r = ListRect(c);
    // Eight rows inside the list's frame (four pixels with the themed
    // list's client edge, two with the classic border).
    EXPECT_EQ(c->GetListbox()->GetClientHeight(), 8 * 16);
    EXPECT_EQ(r.Height(), 8 * 16 + 2);
    {
        SetAppThemed(true);
        struct TUnthemed {
            ~TUnthemed() { SetAppThemed(false); }
        } unthemed;
        TkxDBComboBox* themed = NewCombo({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"}, 10, 40);
        themed->SetItemHeight(16);
        themed->DropDown();
        EXPECT_EQ(ListRect(themed).Height(), 8 * 16 + 4);
        themed->CloseUp(false);
        delete themed;
    }
    const TPoint p = c->GetClientOrigin();
    const TRect wr = [&] { TRect w; GetWindowRect(c->GetHandle(), w); return w; }();
    EXPECT_EQ(r.Top, wr.Top + c->GetHeight() - 1);
    EXPECT_EQ(r.Left, wr.Left);
    c->CloseUp(false);
    (void)p;

    // Near the bottom of the work area: the list opens above.
    FForm->SetBounds(100, work.Bottom - 60, 400, 60);
    c->SetTop(0);
    c->DropDown();
    GetWindowRect(c->GetHandle(), (TRect&)wr);
    r = ListRect(c);
    EXPECT_EQ(r.Bottom, wr.Top);
    c->CloseUp(false);

    // Near the right screen edge: the list's right edge one pixel inside.
    FForm->SetBounds(Screen->GetWidth() - 200, 100, 200, 100);
    c->SetLeft(40);
    c->SetDropDownWidth(300);
    c->DropDown();
    GetWindowRect(c->GetHandle(), (TRect&)wr);
    r = ListRect(c);
    EXPECT_EQ(r.Right, wr.Left + c->GetWidth() - 1);
    c->CloseUp(false);
}

TEST_F(ComboBoxTest, AClickOutsideClosesTheListAndTheHookIsCounted) {
    TkxDBComboBox* a = NewCombo({u"One", u"Two"});
    TkxDBComboBox* b = NewCombo({u"One", u"Two"}, 10, 60);
    a->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(a->IsDroppedDown());
    EXPECT_TRUE(TkxDBCustomComboBox::MouseHookInstalled());
    // A click on the combo itself or in the list keeps it open.
    test::MouseDown(a->ClientToScreen({5, 5}));
    test::ProcessInput();
    Pump();
    EXPECT_TRUE(a->IsDroppedDown());
    test::MouseUp(a->ClientToScreen({5, 5}));
    test::ProcessInput();
    // Another combo destroyed while this list is open leaves the hook.
    delete b;
    EXPECT_TRUE(TkxDBCustomComboBox::MouseHookInstalled());
    Click(FForm.get(), {300, 250});
    Pump();
    EXPECT_FALSE(a->IsDroppedDown());
    delete a;
    EXPECT_FALSE(TkxDBCustomComboBox::MouseHookInstalled());
}

// The list never takes the focus: a click on a row leaves the focus with
// the combo until the release closes the list with that row.
TEST_F(ComboBoxTest, AClickOnARowChoosesIt) {
    TkxDBComboBox* c = NewCombo({u"One", u"Two", u"Three"});
    c->SetText(u"One");
    c->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(c->IsDroppedDown());
    const TRect row = c->GetListbox()->ItemRect(2);
    test::MouseDown(test::ScreenPoint(c->GetListbox()->GetHandle(), {row.Left + 10, row.Top + 2}));
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(c->IsDroppedDown());
    test::MouseUp(test::ScreenPoint(c->GetListbox()->GetHandle(), {row.Left + 10, row.Top + 2}));
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(c->GetText(), u"Three");
    EXPECT_EQ(Events, (std::vector<std::string>{"DropDown", "CloseUp(True)"}));
}

TEST_F(ComboBoxTest, DisabledListRunsTheEventOnly) {
    TkxDBComboBox* c = NewCombo({u"One"});
    c->SetDisableDropDownList(true);
    c->SetFocus();
    PressKey(VK_F4);
    EXPECT_FALSE(c->IsDroppedDown());
    EXPECT_EQ(Events, (std::vector<std::string>{"DropDown"}));
}

TEST_F(ComboBoxTest, OwnerDrawTypeAheadKeepsTheSearchFor1500ms) {
    TkxDBComboBox* c = NewCombo({u"Alpha", u"Beta", u"Bravo", u"Charlie"});
    c->SetStyle(csOwnerDrawFixed);
    c->SetFocus();
    PressKey(VK_F4);
    ASSERT_TRUE(c->IsDroppedDown());
    TypeText(u"b");
    Clock::Advance(500);
    TypeText(u"r");
    EXPECT_EQ(c->GetListbox()->GetItemIndex(), 2); // "br"
    Clock::Advance(1600);
    TypeText(u"c");
    EXPECT_EQ(c->GetListbox()->GetItemIndex(), 3);
    EXPECT_EQ(c->GetListbox()->GetSearchText(), u"c");
    // Escape forgets the search at once.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->GetListbox()->GetSearchText(), u"");
    PressKey(VK_F4);
    TypeText(u"b");
    EXPECT_EQ(c->GetListbox()->GetSearchText(), u"b");
}

TEST_F(ComboBoxTest, MRURowsHeadTheListAndOwnerDrawnRowsNeverStayBlank) {
    test::TTraceScope trace;
    TkxDBComboBox* c = NewCombo({u"Apple", u"Banana"});
    c->GetHistoryList()->SetEnabled(true);
    c->GetHistoryList()->SetMRUEnabled(true);
    c->GetHistoryList()->SetMRUMaxSize(2);
    for (const char16_t* v : {u"A", u"B", u"C"}) c->AddItem(v, true);
    // A handler for another list: the rows keep their standard look.
    c->OnDrawItem = [](TWinControl*, Integer, const TRect&, TOwnerDrawState) {};
    c->DropDown();
    TStrings* rows = c->GetListbox()->GetItems();
    ASSERT_GE(rows->GetCount(), 2);
    EXPECT_EQ(rows->Get(0), u"C");
    EXPECT_EQ(rows->Get(1), u"B");
    UpdateWindow(c->GetListbox()->GetHandle());
    Pump();
    const std::vector<String> texts = test::TracedTexts(trace.Trace());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Apple"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"C"), texts.end());
    c->CloseUp(false);
}

TEST_F(ComboBoxTest, AddItemStripsTrailingBlanks) {
    TkxDBComboBox* c = NewCombo({});
    c->AddItem(u"Value  ", true);
    c->AddItem(u"   ", true);
    ASSERT_EQ(c->GetHistoryList()->GetList()->GetCount(), 1);
    EXPECT_EQ(c->GetHistoryList()->GetList()->Get(0), u"Value");
}

// A themed combo that cannot be typed into looks like the system's
// read-only combo box: its whole window is that element (pressed while
// open, hot under the mouse), the client area is left to its own painting.
TEST_F(ComboBoxTest, ANonEditableThemedComboDrawsItsWindowAsTheReadOnlyComboBox) {
    SetAppThemed(true);
    struct TUnthemed {
        ~TUnthemed() { SetAppThemed(false); }
    } unthemed;
    TkxDBComboBox* c = NewCombo({u"One", u"Two"});
    const auto frame = [&] {
        test::TTraceScope trace;
        SendMessage(c->GetHandle(), WM_NCPAINT, 1, 0);
        std::vector<String> names;
        for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctElement)) {
            if (e->Text.rfind(u"tcReadOnly", 0) != 0) continue;
            EXPECT_EQ(e->Rect, Rect(-1, -1, c->GetWidth() + 1, c->GetHeight() + 1));
            names.push_back(e->Text);
        }
        return names;
    };
    EXPECT_TRUE(frame().empty()); // editable: the edit's own border
    c->SetStyle(csDropDownList);
    ASSERT_TRUE(c->IsVistaComboNonEditable());
    EXPECT_EQ(frame(), std::vector<String>{u"tcReadOnlyNormal"});
    c->DropDown();
    EXPECT_EQ(frame(), std::vector<String>{u"tcReadOnlyPressed"});
    c->CloseUp(false);
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(frame(), std::vector<String>{u"tcReadOnlyHot"});
    // The middle of the window is not drawn over.
    TSurface* surface = GetWindowSurface(FForm->GetHandle());
    ASSERT_NE(surface, nullptr);
    const TPoint middle = test::SurfacePoint(c, {c->GetClientWidth() / 2, c->GetClientHeight() / 2});
    const COLORREF before = test::PixelAt(*surface, middle.X, middle.Y);
    SendMessage(c->GetHandle(), WM_NCPAINT, 1, 0);
    EXPECT_EQ(test::PixelAt(*surface, middle.X, middle.Y), before);
    c->GetFrame()->SetEnabled(true); // a frame of its own draws the border
    EXPECT_TRUE(frame().empty());
}

} // namespace
} // namespace velmora

#include "tests/platform/controls/looks.h"

namespace velmora {
namespace {

class ComboLooksTest : public test::LooksTest {
protected:
    void TearDown() override {
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        test::LooksTest::TearDown();
    }
};

// Each look paints the combos' faces and buttons, and the button's element
// follows the look: none in the classic look, the combo's drop-down part
// themed, and the custom style's own.
TEST_F(ComboLooksTest, CombosPaintInEveryLook) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 120)));
    auto* combo = new TkxDBComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 150, 23);
    combo->GetItems()->Add(u"One");
    combo->SetText(u"One");
    auto* dialog = new TkxDBComboDlg(form.get());
    dialog->SetParent(form.get());
    dialog->SetBounds(10, 50, 150, 23);
    dialog->SetText(u"Two");
    const std::vector<std::size_t> colours = SnapshotInEveryLook(form.get(), "combos");
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours) EXPECT_GT(n, 2u);

    struct Case {
        const char* Look;
        bool Element;
    } cases[] = {{"system", false}, {"themed", true}, {"custom", true}};
    const std::vector<test::TLookCase> looks = test::AllLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(cases[i].Look);
        looks[i].Apply();
        test::TTraceScope trace;
        combo->GetButton()->Invalidate();
        dialog->GetButton()->Invalidate();
        UpdateWindow(form->GetHandle());
        Pump();
        std::vector<String> elements;
        for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctElement)) elements.push_back(e->Text);
        // The system style on new systems draws the transparent right part.
        const bool dropDown = std::any_of(elements.begin(), elements.end(), [](const String& e) {
            return e == u"tcDropDownButtonNormal" || e == u"tcDropDownButtonRightNormal";
        });
        const bool push = std::find(elements.begin(), elements.end(), u"tbPushButtonNormal") != elements.end();
        EXPECT_EQ(dropDown, cases[i].Element);
        EXPECT_EQ(push, cases[i].Element);
    }
}

} // namespace
} // namespace velmora
