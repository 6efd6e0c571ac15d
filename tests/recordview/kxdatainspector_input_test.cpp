// The inspector under the keyboard and the mouse: key scripts over items
// and records, the keyboard hook for embedded controls, clicks that expand,
// collapse and toggle, and sizing the caption column and rows.
#include "recordview/kxdatainspector.h"

#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/screen.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora {
namespace {

// Stands for the published grid, known to the inspector by its class name:
// it records the keys handed to it.
class TkxDBGrid : public TCustomControl {
    VELMORA_CLASS(TkxDBGrid, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // Holds the key codes in order of arrival. Nothing clears the list, so a test compares the
    // whole history after a press, not just the latest key.
    std::vector<Word> Keys;

    void WndProc(TMessage& Message) override {
        // Sent keys come as they are; posted ones through the loop first.
        if (Message.Msg == WM_KEYDOWN || Message.Msg == CN_KEYDOWN) {
            // Result 1 marks the key as handled, and returning before the inherited call keeps the
            // base control from acting on it too. Whatever moves afterwards was moved by the
            // inspector.
            Keys.push_back(Word(Message.WParam));
            Message.Result = 1;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

// The form owns the inspector and the edit, so both are held as plain pointers that die with
// Form.reset() and must not be used after it. The edit is created after the inspector, which puts
// it next in the tab order.
class InspectorInputTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 420, 320)));
        Inspector = new TkxDataInspector(Form.get());
        Inspector->SetBounds(10, 10, 360, 260);
        Inspector->SetParent(Form.get());
        After = new TEdit(Form.get());
        After->SetParent(Form.get());
        After->SetBounds(10, 280, 100, 20);
        Pump();
    }
    void TearDown() override {
        // Screen outlives the test, and the two sizing tests set it to 120, so it goes back to 96
        // before another fixture builds its form.
        Screen->SetPixelsPerInch(96);
        Form.reset();
        ControlsTest::TearDown();
    }
    TkxInspectorItem* Add(TkxInspectorCollection* C, const String& Caption) {
        TkxInspectorItem* item = C->Add();
        item->SetCaption(Caption);
        return item;
    }
    // A  B(B1 B2(B21))  C  D: B expanded, B2 collapsed.
    void Tree() {
        TkxInspectorCollection* top = Inspector->GetItems();
        Add(top, u"A");
        TkxInspectorItem* b = Add(top, u"B");
        Add(b->GetItems(), u"B1");
        TkxInspectorItem* b2 = Add(b->GetItems(), u"B2");
        Add(b2->GetItems(), u"B21");
        b->SetExpanded(true);
        Add(top, u"C");
        Add(top, u"D");
        // With B open and B2 closed the rows are A, B, B1, B2, C, D, numbered 0 to 5. Tests that
        // name a row by number count on this order.
        Inspector->ApplySettings();
        Inspector->SetFocus();
        Pump();
    }
    // Gives "-" when no item is active, so a wrong state shows up as a failed comparison instead
    // of a null dereference.
    std::string Active() {
        TkxInspectorItem* item = Inspector->GetActiveItem();
        return item ? StringToUtf8(item->GetCaption()) : "-";
    }
    // Column 0 holds the captions and column 1 the data. The result is in the inspector's client
    // coordinates, which Click takes as they are; the drags pass theirs through ScreenPoint first.
    TPoint Centre(Integer ACol, Integer ARow) {
        const TRect r = Inspector->CellRect(ACol, ARow);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::unique_ptr<TForm> Form;
    TkxDataInspector* Inspector = nullptr;
    TEdit* After = nullptr;
};

TEST_F(InspectorInputTest, KeyScriptsMoveThroughTheItems) {
    Tree();
    struct TCase {
        const char* Name;
        std::vector<std::pair<Word, TShiftState>> Keys;
        const char* Expected;
    };
    // The Tab cases start at A: three presses pass B and B1 and reach B2, and a fourth goes into
    // the collapsed B2 and lands on B21. Walking back from D, Shift+Tab gives C and then B21, the
    // last descendant of B, not B itself.
    const TCase cases[] = {
        {"down walks the rows", {{VK_DOWN, {}}, {VK_DOWN, {}}}, "B1"},
        {"up stops at the first", {{VK_DOWN, {}}, {VK_UP, {}}, {VK_UP, {}}}, "A"},
        {"down stops at the last", {{VK_NEXT, {}}, {VK_DOWN, {}}}, "D"},
        {"page down to the last row", {{VK_NEXT, {}}}, "D"},
        {"page up to the first", {{VK_END, {ssCtrl}}, {VK_PRIOR, {}}}, "A"},
        {"ctrl end and home", {{VK_END, {ssCtrl}}, {VK_HOME, {ssCtrl}}}, "A"},
        {"enter is tab", {{VK_RETURN, {}}}, "B"},
        {"tab enters expanded items only when shown", {{VK_TAB, {}}, {VK_TAB, {}}, {VK_TAB, {}}}, "B2"},
        {"tab enters a collapsed item", {{VK_TAB, {}}, {VK_TAB, {}}, {VK_TAB, {}}, {VK_TAB, {}}}, "B21"},
        {"shift tab walks back into the last child", {{VK_END, {ssCtrl}}, {VK_TAB, {ssShift}}, {VK_TAB, {ssShift}}},
         "B21"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Inspector->SetFocus();
        // Puts the cursor back on A before a script runs. The tree itself is built once, so an
        // item that one case leaves expanded is still expanded in the next; keep that in mind when
        // reordering the cases.
        Inspector->SetFocusCell(1, 0);
        Pump();
        for (const auto& [key, shift] : c.Keys) PressKey(key, shift);
        EXPECT_EQ(Active(), c.Expected);
    }
}

TEST_F(InspectorInputTest, TabSkipsItemsWithoutATabStopAndLeavesAtTheEnd) {
    Tree();
    Inspector->GetItemByCaption(u"C")->SetTabStop(false);
    Inspector->GetItemByCaption(u"B1")->SetEnabled(false);
    // Without this option Tab goes into collapsed items, as the key scripts show with B21. With
    // it, the walk from A is B, then B2 because B1 is disabled, then D because B21 is hidden and C
    // has no tab stop.
    Inspector->SetOptions(Inspector->GetOptions() + TkxDataInspectorOptions{ovTabToVisibleOnly});
    Inspector->SetFocusCell(1, 0);
    Pump();
    PressKey(VK_TAB);
    EXPECT_EQ(Active(), "B");
    PressKey(VK_TAB);
    EXPECT_EQ(Active(), "B2");
    PressKey(VK_TAB);
    EXPECT_EQ(Active(), "D");
    PressKey(VK_TAB);
    EXPECT_TRUE(After->Focused()) << "past the last item the form's next control";
}

TEST_F(InspectorInputTest, CtrlArrowsExpandAndCollapse) {
    Tree();
    std::vector<std::string> events;
    Inspector->OnExpanded = [&](TkxDataInspector*, TkxInspectorItem* I) {
        events.push_back("+" + StringToUtf8(I->GetCaption()));
    };
    Inspector->OnCollapsed = [&](TkxDataInspector*, TkxInspectorItem* I) {
        events.push_back("-" + StringToUtf8(I->GetCaption()));
    };
    Inspector->SetActiveItem(Inspector->GetItemByCaption(u"B2"));
    Pump();
    PressKey(VK_RIGHT, {ssCtrl});
    EXPECT_TRUE(Inspector->GetItemByCaption(u"B2")->GetExpanded());
    PressKey(VK_LEFT, {ssCtrl});
    EXPECT_FALSE(Inspector->GetItemByCaption(u"B2")->GetExpanded());
    PressKey(VK_LEFT, {ssCtrl}); // already collapsed: nothing
    // Comparing the whole list also proves that the third key press raised no second "-B2".
    EXPECT_EQ(events, (std::vector<std::string>{"+B2", "-B2"}));
}

TEST_F(InspectorInputTest, InsideAGridTheEndsOfTheItemsHandTheKeyToTheGrid) {
    auto* grid = new TkxDBGrid(Form.get());
    grid->SetBounds(0, 0, 400, 300);
    grid->SetParent(Form.get());
    // The inspector must sit in the grid before the keys are sent, because it is the parent's
    // class that changes what happens at the first and last row.
    Inspector->SetParent(grid);
    Tree();
    Inspector->SetFocusCell(1, 0);
    Pump();
    // The cursor is on the first row, so Up has nowhere to go inside the inspector. The grid
    // receives the key and the inspector wraps to D; Down from D does the reverse and comes back
    // to A.
    PressKey(VK_UP);
    EXPECT_EQ(grid->Keys, std::vector<Word>{VK_UP});
    EXPECT_EQ(Active(), "D") << "the inspector goes to its last row";
    PressKey(VK_DOWN);
    EXPECT_EQ(grid->Keys, (std::vector<Word>{VK_UP, VK_DOWN}));
    EXPECT_EQ(Active(), "A");
    // The last press left the cursor on A, so it is moved to D first: Tab is handed to the grid
    // only when no item follows.
    Inspector->SetFocusCell(1, Inspector->GetRowCount() - 1);
    Pump();
    PressKey(VK_TAB);
    EXPECT_EQ(grid->Keys, (std::vector<Word>{VK_UP, VK_DOWN, VK_TAB}));
}

TEST_F(InspectorInputTest, ACustomEditorHidesWhenItsRowScrollsAway) {
    for (Integer i = 0; i < 30; ++i) Add(Inspector->GetItems(), u"Item" + IntToStr(i));
    auto* edit = new TEdit(Form.get());
    Inspector->GetItems()->GetItems(0)->SetCustomControl(edit);
    Inspector->ApplySettings();
    Inspector->SetFocus();
    Pump();
    Inspector->SetFocusCell(1, 0);
    Pump();
    ASSERT_EQ(Inspector->GetCurrentCustomEdit(), edit);
    // Scrolls row 0, which holds the edit, out of view without moving the cursor by a key or a
    // click. Thirty items make sure that there is something to scroll.
    Inspector->SetTopRow(10);
    Pump();
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), nullptr);
    EXPECT_FALSE(edit->GetVisible());
    // A hidden control cannot keep the focus, so it must return to the inspector or its in-place
    // editor; otherwise the next key would be lost.
    EXPECT_TRUE(Inspector->Focused() || Inspector->GetInplaceEditor()->Focused());
}

TEST_F(InspectorInputTest, LeftAndRightMoveTheRecordsWhenSeveralShow) {
    TClientDataSet* ds = test::BuildNumbered(Form.get(), 5);
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(ds);
    Inspector->SetDataColumns(2);
    Inspector->SetDataSource(source);
    Inspector->SetFocus();
    Pump();
    // Starting from record 1, Right goes to 2, the next Right to 3, and Left back to 2. With two
    // data columns the horizontal arrows step through records.
    PressKey(VK_RIGHT);
    EXPECT_EQ(ds->GetRecNo(), 2);
    PressKey(VK_RIGHT);
    PressKey(VK_LEFT);
    EXPECT_EQ(ds->GetRecNo(), 2);
}

TEST_F(InspectorInputTest, TheHookCarriesArrowsOutOfAnEmbeddedEditUntilF2) {
    Tree();
    auto* edit = new TEdit(Form.get());
    Inspector->GetItemByCaption(u"A")->SetCustomControl(edit);
    // Starts on B, which has no embedded control, to show that the hook is installed as soon as
    // the inspector has the focus and not only once an edit is active.
    Inspector->SetFocusCell(1, 1);
    Inspector->SetFocus();
    Pump();
    EXPECT_TRUE(kxInspectorKeyboardHookInstalled());
    Inspector->SetFocusCell(1, 0);
    Pump();
    ASSERT_EQ(Inspector->GetCurrentCustomEdit(), edit);
    ASSERT_TRUE(edit->Focused());
    PressKey(VK_DOWN);
    EXPECT_EQ(Active(), "B");
    PressKey(VK_UP);
    ASSERT_TRUE(edit->Focused());
    // F2 switches the key mode on, and a second F2 switches it off. In between, Down stays with
    // the edit and A remains active; after the second press Down leaves for B again.
    PressKey(VK_F2);
    EXPECT_TRUE(Inspector->GetCustomControlKeyMode());
    PressKey(VK_DOWN);
    EXPECT_EQ(Active(), "A") << "in key mode the arrows stay the control's";
    PressKey(VK_F2);
    PressKey(VK_DOWN);
    EXPECT_EQ(Active(), "B");
    // Moving the focus out of the inspector must remove the hook, or it would go on seeing keys
    // meant for other controls.
    After->SetFocus();
    Pump();
    EXPECT_FALSE(kxInspectorKeyboardHookInstalled());
}

TEST_F(InspectorInputTest, ClicksExpandCollapseAndToggle) {
    Tree();
    TkxInspectorItem* b = Inspector->GetItemByCaption(u"B");
    TkxInspectorItem* check = Inspector->GetItemByCaption(u"D");
    check->GetPickList()->GetItems()->Add(u"Y");
    check->GetPickList()->GetItems()->Add(u"N");
    check->GetPickList()->SetDisplayAsCheckbox(true);
    // ButtonPoint is set while the caption is painted, so a repaint has to be forced and pumped
    // through before the point is read.
    Inspector->Invalidate();
    Pump();
    // The expand button's centre is kept by the painted caption.
    const TPoint button = b->ButtonPoint;
    Click(Inspector, button);
    EXPECT_FALSE(b->GetExpanded());
    EXPECT_EQ(Active(), "B");
    Inspector->Invalidate();
    Pump();
    // Moves the test clock on so that this click does not pair with the previous one as a double
    // click, which would toggle the item on its own account.
    Clock::Advance(1000);
    Click(Inspector, b->ButtonPoint);
    EXPECT_TRUE(b->GetExpanded());
    // A double click anywhere on the caption toggles as well.
    Clock::Advance(1000);
    // Five pixels inside the right edge of the caption column keeps the point away from the expand
    // button. Row 1 is B, whether it is open or closed.
    test::DoubleClick(Inspector->GetHandle(), TPoint{Inspector->GetColWidths(0) - 5, Centre(0, 1).Y});
    EXPECT_FALSE(b->GetExpanded());

    // A click on a data cell moves there; on the check box it toggles.
    Clock::Advance(1000);
    // B is collapsed by now, so C has moved up from row 4 to row 2. Rows are therefore looked up
    // by item here.
    const Integer row = Inspector->GetRowByItem(Inspector->GetItemByCaption(u"C"));
    Click(Inspector, Centre(1, row));
    EXPECT_EQ(Active(), "C");
    const Integer checkRow = Inspector->GetRowByItem(check);
    Clock::Advance(1000);
    Click(Inspector, Centre(1, checkRow));
    EXPECT_EQ(Active(), "D");
    const TRect box = Inspector->CheckboxRect(Inspector->CellRect(1, checkRow), check);
    Clock::Advance(1000);
    // The item starts with no text, so one toggle gives Y. Had the click on the middle of the cell
    // toggled it too, this one would have turned it to N.
    Click(Inspector, TPoint{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
    EXPECT_EQ(check->GetEditText(), u"Y");
}

TEST_F(InspectorInputTest, DraggingTheCaptionEdgeStoresTheWidthAt96Dpi) {
    Screen->SetPixelsPerInch(120);
    Tree();
    // The property is in 96 dpi units while the column is in screen pixels: 100 * 120 / 96 = 125.
    // Dragging the edge to 150 pixels stores 150 * 96 / 120 = 120.
    Inspector->SetCaptionWidth(100);
    const Integer edge = Inspector->GetColWidths(0);
    EXPECT_EQ(edge, 125);
    const TPoint from = test::ScreenPoint(Inspector->GetHandle(), TPoint{edge, Centre(1, 0).Y});
    const TPoint to = test::ScreenPoint(Inspector->GetHandle(), TPoint{150, Centre(1, 0).Y});
    test::DragTo(from, to);
    Pump();
    EXPECT_EQ(Inspector->GetCaptionWidth(), 120);
    EXPECT_EQ(Inspector->GetColWidths(0), 150);
}

TEST_F(InspectorInputTest, OnlyResizeableRowsAreSizedAndNeverBelowTheMinimum) {
    Screen->SetPixelsPerInch(120);
    Tree();
    TkxInspectorItem* a = Inspector->GetItemByCaption(u"A");
    TkxInspectorItem* c = Inspector->GetItemByCaption(u"C");
    a->SetResizeable(true);
    const Integer x = 20;
    auto drag = [&](Integer Row, Integer By) {
        // The rectangle is read anew for each drag, since an earlier one may have moved the row's
        // bottom edge, which is the line being grabbed.
        const TRect r = Inspector->CellRect(0, Row);
        const TPoint from = test::ScreenPoint(Inspector->GetHandle(), TPoint{x, r.Bottom});
        const TPoint to = test::ScreenPoint(Inspector->GetHandle(), TPoint{x, r.Bottom + By});
        test::DragTo(from, to);
        Pump();
    };
    const Integer height = Inspector->GetRowHeights(0);
    drag(0, 20);
    EXPECT_EQ(Inspector->GetRowHeights(0), height + 20);
    // The stored height is scaled back to 96 dpi with integer division. A row of 20 pixels dragged
    // to 40 would store 40 * 96 / 120 = 32.
    EXPECT_EQ(a->GetCellHeight(), (height + 20) * 96 / 120);
    // The row is height + 20 pixels high at this point, so the drag asks for 10. The checks demand
    // only that the row and the stored height both stay positive.
    drag(0, -(height + 10));
    EXPECT_GE(Inspector->GetRowHeights(0), 1);
    EXPECT_GT(a->GetCellHeight(), 0);
    const Integer row = Inspector->GetRowByItem(c);
    const Integer before = Inspector->GetRowHeights(row);
    drag(row, 20);
    EXPECT_EQ(Inspector->GetRowHeights(row), before) << "C is not resizeable";
    // Zero is what an item reports when it has no height of its own, so the refused drag must not
    // have stored even the unchanged row height.
    EXPECT_EQ(c->GetCellHeight(), 0);
}

} // namespace
} // namespace velmora
