// The published grid's own input: check-box cells toggled by key and click
// with their gates, memo cells opening the memo dialog, keys handed to
// in-cell controls, fixed data columns sized by their title edges, and the
// designer's hit test.
#include "dbgrid/kxdbgrid.h"

#include "edits/kxdbedit.h"
#include "lookup/kxdblook.h"
#include "platform/controls/memo.h"
#include "platform/controls/buttons.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/windows/messages.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Sends keys, clicks and drags to a live grid and checks what reaches the data set, the memo
// dialog, the in-cell controls and the column widths. Control types are registered on the grid
// before Bind, which attaches the data set, focuses the grid and pumps messages so that key
// presses arrive there. Cell coordinates count the indicator column and the title row: with the
// Flags data, column 2, row 2 is Paid in the second record. The click helpers advance the clock
// afterwards so that the next click is not joined to the last one.
class KxDBGridInputTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
        Grid = new TkxDBGrid(Form.get());
        Grid->SetName(u"Grid1");
        Grid->SetControlInfoInDataset(false);
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetParent(Form.get());
    }
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
        Grid->SetFocus();
        Pump();
    }
    TClientDataSet* Flags() {
        return test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Paid:String(5)", u"Note:Memo"},
                                               {u"1", u"Y", u"one"},
                                               {u"2", u"n", u"two"},
                                               {u"3", u"y", u"three"}});
    }
    TPoint Centre(Integer ACol, Integer ARow) {
        const TRect r = Grid->CellRect(ACol, ARow);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void ClickCell(Integer ACol, Integer ARow) {
        test::Click(Grid->GetHandle(), Centre(ACol, ARow));
        Clock::Advance(1000);
        Pump();
    }
    void DoubleClickCell(Integer ACol, Integer ARow) {
        test::DoubleClick(Grid->GetHandle(), Centre(ACol, ARow));
        Clock::Advance(1000);
        Pump();
    }
    String Paid() { return Source->GetDataSet()->FieldByName(u"Paid")->GetAsString(); }
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDBGrid* Grid = nullptr;
};

// ---- check boxes

TEST_F(KxDBGridInputTest, CheckBoxCellsToggleBySpaceAndByClick) {
    // The line gives the field, the kind of control, then the checked and the unchecked value.
    Grid->GetControlType()->Add(u"Paid;CheckBox;Y;N");
    TClientDataSet* ds = Flags();
    Bind(ds);
    // Moves from ID to Paid, the column the space bar has to act on.
    PressKey(VK_RIGHT);
    // A value stored in another case still counts as checked.
    PressKey(VK_SPACE);
    EXPECT_EQ(Paid(), u"N");
    PressKey(VK_SPACE);
    EXPECT_EQ(Paid(), u"Y");
    ds->Post();

    struct TCase {
        const char* Name;
        bool SingleClick;
        bool Double;
        // Compared with exact case, which tells an untouched "n" from an "N" written by toggling
        // on and off again.
        const char16_t* After;
    };
    // Record 2 holds "n" (unchecked): a toggle checks it.
    const TCase cases[] = {
        {"a single click toggles with ecoCheckboxSingleClick", true, false, u"Y"},
        {"a double click toggles twice with ecoCheckboxSingleClick", true, true, u"N"},
        {"a single click alone does not toggle", false, false, u"n"},
        {"a double click toggles once", false, true, u"Y"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ds->Locate(u"ID", 2, {});
        ds->Edit();
        // Puts back the lower-case value before each case. From "n" one toggle writes "Y" and a
        // second writes "N", so the text left behind tells how many toggles ran.
        ds->FieldByName(u"Paid")->SetAsString(u"n");
        ds->Post();
        Pump();
        // The set is changed in a copy and written back whole, so the grid's other edit options
        // stay as they are.
        TkxEditControlOptions options = Grid->GetEditControlOptions();
        if (c.SingleClick)
            options.Include(ecoCheckboxSingleClick);
        else
            options.Exclude(ecoCheckboxSingleClick);
        Grid->SetEditControlOptions(options);
        if (c.Double)
            DoubleClickCell(2, 2);
        else
            ClickCell(2, 2);
        // Makes sure the current record is still the clicked one, since Paid() reads whatever
        // record is current.
        EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 2);
        EXPECT_EQ(Paid(), c.After);
        // Ends an edit that a toggle left open, so the next case starts from a browsing data set.
        if (ds->GetState() != dsBrowse) ds->Post();
    }
}

TEST_F(KxDBGridInputTest, CheckBoxGatesLeaveTheValueAlone) {
    Grid->GetControlType()->Add(u"Paid;CheckBox;Y;N");
    TClientDataSet* ds = Flags();
    Bind(ds);
    PressKey(VK_RIGHT);
    struct TCase {
        const char* Name;
        // Each gate is set and lifted by its own pair, so one grid and one data set serve all
        // three cases.
        std::function<void()> Arrange, Undo;
    };
    const TCase gates[] = {
        {"a read-only field", [&] { ds->FieldByName(u"Paid")->SetReadOnly(true); },
         [&] { ds->FieldByName(u"Paid")->SetReadOnly(false); }},
        {"a read-only grid", [&] { Grid->SetReadOnly(true); }, [&] { Grid->SetReadOnly(false); }},
        {"a source that does not edit by itself", [&] { Source->SetAutoEdit(false); },
         [&] { Source->SetAutoEdit(true); }},
    };
    for (const TCase& g : gates) {
        SCOPED_TRACE(g.Name);
        g.Arrange();
        PressKey(VK_SPACE);
        // Record 1 starts with "Y", so a toggle that got through would show as "N".
        EXPECT_EQ(Paid(), u"Y");
        // The state check goes further than the value: not even an edit may have been started.
        EXPECT_EQ(ds->GetState(), dsBrowse);
        // The gate is lifted before the next round; left in place, it could make the next case
        // pass for the wrong reason.
        g.Undo();
    }
    // Called directly, the toggle answers only to the cell's own gates.
    ds->FieldByName(u"Paid")->SetReadOnly(true);
    // The arguments are column and row: column 2 is Paid and row 1 the first record.
    Grid->ToggleCheckBox(2, 1);
    EXPECT_EQ(Paid(), u"Y");
    ds->FieldByName(u"Paid")->SetReadOnly(false);
    Grid->ToggleCheckBox(2, 1);
    EXPECT_EQ(Paid(), u"N");
}

TEST_F(KxDBGridInputTest, TheSelectedCheckBoxColumnTogglesTheSelection) {
    auto* ds = new TClientDataSet(Form.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    // Once a data set has field objects of its own, opening it creates no default ones, so ID
    // needs one made by hand beside the calculated field.
    ds->GetFieldDefs()->Find(u"ID")->CreateField(ds);
    // A calculated field named "selected" shows and toggles the selection.
    auto* selected = new TStringField(ds);
    selected->SetFieldName(u"Selected");
    selected->SetSize(1);
    // A calculated field has no stored value to toggle, so the check box can only stand for the
    // grid's own selection.
    selected->SetFieldKind(fkCalculated);
    selected->SetDataSet(ds);
    ds->CreateDataSet();
    test::AppendRows(ds, {{u"1"}, {u"2"}});
    // Appending leaves the cursor elsewhere, so the test returns to the first record before
    // binding.
    ds->First();
    Grid->GetControlType()->Add(u"Selected;CheckBox;T;F");
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgMultiSelect});
    // Read-only stops an ordinary check box, as the gates test shows, but selecting a record
    // writes no data and must still work.
    Grid->SetReadOnly(true);
    Bind(ds);
    PressKey(VK_RIGHT);
    PressKey(VK_SPACE);
    EXPECT_TRUE(Grid->IsSelectedRecord());
    PressKey(VK_SPACE);
    EXPECT_FALSE(Grid->IsSelectedRecord());
    // Still browsing after two toggles, so the selection changed without opening an edit.
    EXPECT_EQ(ds->GetState(), dsBrowse);
}

// ---- memo cells

TEST_F(KxDBGridInputTest, MemoCellsOpenTheMemoDialogAndTakeNoTyping) {
    TClientDataSet* ds = Flags();
    // The tilde in the label comes out as a space in the dialog's caption, "Long Note", as the log
    // checks below.
    ds->FieldByName(u"Note")->SetDisplayLabel(u"Long~Note");
    Bind(ds);
    PressKey(VK_END);
    std::vector<String> log;
    Grid->OnMemoOpen = [&](TkxDBGrid* G, TkxMemoDialog* D) {
        EXPECT_EQ(G, Grid);
        // The entry ends in " view" only when the dialog was given mViewOnly, so the log tells the
        // two openings apart.
        log.push_back(u"open " + D->GetCaption() + (D->GetMemoAttributes().Contains(mViewOnly) ? u" view" : u""));
    };
    Grid->OnMemoClose = [&](TkxDBGrid*, Boolean Cancel) { log.push_back(Cancel ? u"cancel" : u"ok"); };
    // Set before the key press because the dialog is modal: PressKey does not come back until
    // something has closed it.
    Responder.OnModalForm([&](TCustomForm* f) {
        auto* dlg = dynamic_cast<TkxMemoDlg*>(f);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Memo->GetText(), u"one");
        dlg->Memo->SetText(u"changed");
        dlg->OKBtn->Click();
    });
    PressKey(VK_F2);
    // A memo blob takes the memo's lines.
    const String written = ds->FieldByName(u"Note")->GetAsString();
    // Only the seven characters of "changed" are compared, which leaves room for a line end that
    // the memo's lines may add.
    EXPECT_EQ(written.substr(0, 7), u"changed");
    // Typing into the cell does nothing.
    TypeText(u"xy");
    EXPECT_EQ(ds->FieldByName(u"Note")->GetAsString(), written);
    EXPECT_FALSE(Grid->GetEditorMode());
    // A read-only grid opens it view-only; a double click opens it too.
    Grid->SetReadOnly(true);
    // Replaces the answering handler, so this opening ends in a cancel and the log gains that
    // entry.
    Responder.OnModalForm([](TCustomForm* f) { f->SetModalResult(mrCancel); });
    Grid->CallMemoDialog();
    // mDisableDialog never opens it.
    Grid->SetMemoAttributes(Grid->GetMemoAttributes() + TkxMemoAttributes{mDisableDialog});
    PressKey(VK_F2);
    // Two openings give two entries each, so a third dialog from the last F2 would raise the
    // count. The ASSERT also guards the indexing below.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], u"open Long Note");
    EXPECT_EQ(log[1], u"ok");
    EXPECT_EQ(log[2], u"open Long Note view");
    EXPECT_EQ(log[3], u"cancel");
}

// ---- keys for in-cell controls

TEST_F(KxDBGridInputTest, AKeyTypedOnAControlCellGoesToTheControl) {
    auto* edit = new TkxDBEdit(Form.get());
    // The grid finds the control by this name, so it must equal the last part of the control type
    // line.
    edit->SetName(u"PaidEdit");
    edit->SetParent(Form.get());
    Grid->GetControlType()->Add(u"Paid;CustomEdit;PaidEdit");
    Bind(Flags());
    PressKey(VK_RIGHT);
    // The edit has to stand in the cell before the key is typed; painting and pumping let the grid
    // show it, and the ASSERT confirms that it did.
    Grid->Invalidate();
    Grid->Update();
    Pump();
    ASSERT_TRUE(edit->GetVisible());
    TypeText(u"Q");
    Pump();
    EXPECT_TRUE(edit->Focused());
    // Looks for the letter anywhere in the text, because the cell's old value may still be there
    // beside it.
    EXPECT_NE(edit->GetText().find(u'Q'), String::npos);
}

// Records the key downs it is sent.
class TKeyProbe : public TkxDBEdit {
public:
    using TkxDBEdit::TkxDBEdit;
    std::vector<Word> Keys;
    // The key is noted before the inherited handling. WM_SYSKEYDOWN counts as well because Windows
    // sends that message, not WM_KEYDOWN, for a key pressed with Alt held.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) Keys.push_back(Word(Message.WParam));
        TkxDBEdit::WndProc(Message);
    }
};

TEST_F(KxDBGridInputTest, AltDownOnAControlCellOpensTheControlsDropDown) {
    auto* probe = new TKeyProbe(Form.get());
    probe->SetName(u"PaidProbe");
    probe->SetParent(Form.get());
    Grid->GetControlType()->Add(u"Paid;CustomEdit;PaidProbe");
    Bind(Flags());
    PressKey(VK_RIGHT);
    Grid->Invalidate();
    Grid->Update();
    Pump();
    ASSERT_TRUE(probe->GetVisible());
    // Forgets keys that arrived during the set-up, so the first entry checked below comes from
    // Alt+Down.
    probe->Keys.clear();
    ASSERT_TRUE(probe->GetVisible());
    Word key = VK_DOWN;
    // The key is passed by reference, and the grid sets it to 0 to show that it has dealt with it.
    Grid->KeyDown(key, {ssAlt});
    Pump();
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(probe->Focused());
    ASSERT_FALSE(probe->Keys.empty());
    EXPECT_EQ(probe->Keys.front(), VK_DOWN);
    // The record must not change: without Alt the same key would move down a row.
    EXPECT_EQ(Source->GetDataSet()->FieldByName(u"ID")->GetAsInteger(), 1);
}

TEST_F(KxDBGridInputTest, AltDownOnALookupComboCellDropsItsListDown) {
    TClientDataSet* codes = test::BuildDataSet(Form.get(), {{u"Code:String(5)", u"Text:String(20)"},
                                                            {u"Y", u"paid"},
                                                            {u"n", u"open"}});
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetName(u"PaidCombo");
    combo->SetParent(Form.get());
    combo->SetLookupTable(codes);
    combo->SetLookupField(u"Code");
    combo->GetSelected()->Add(u"Text\t20\tText");
    Grid->GetControlType()->Add(u"Paid;LookupCombo;PaidCombo");
    Bind(Flags());
    PressKey(VK_RIGHT);
    Grid->Invalidate();
    Grid->Update();
    Pump();
    ASSERT_TRUE(combo->GetVisible());
    // Goes through the key press helper, not a direct KeyDown call as in the probe test.
    PressKey(VK_DOWN, {ssAlt});
    Pump();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(Source->GetDataSet()->FieldByName(u"ID")->GetAsInteger(), 1);
    // Closes the list without accepting a choice, so no popup is left open when the fixture goes.
    combo->CloseUp(false);
}

// ---- fixed columns

TEST_F(KxDBGridInputTest, FixedDataColumnsAreSizedByTheirTitleEdge) {
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgFixedResizable});
    Grid->SetFixedCols(1);
    Bind(Flags());
    // The published grid counts data columns only; the base grid adds the indicator, so 1 becomes
    // 2. The qualified call reads the base count.
    ASSERT_EQ(Grid->TCustomGrid::GetFixedCols(), 2);
    // No column has the number -1, so any value from 0 up proves that the event fired.
    Integer reported = -1;
    Grid->OnColWidthChanged = [&](TObject*, Integer Column) { reported = Column; };
    const Integer before = Grid->GetColWidths(1);
    const TRect title = Grid->TCustomGrid::CellRect(1, 0);
    // The right edge of the fixed column's title cell is where the mouse has to take hold.
    const Integer edge = title.Right;
    const Integer y = (title.Top + title.Bottom) / 2;
    // In the title row the edge drags.
    test::DragTo(test::ScreenPoint(Grid->GetHandle(), {edge, y}),
                 test::ScreenPoint(Grid->GetHandle(), {edge + 30, y}));
    Pump();
    EXPECT_EQ(Grid->GetColWidths(1), before + 30);
    EXPECT_GE(reported, 0);
    // Below the titles, without dgRowResize, nothing sizes.
    const Integer now = Grid->GetColWidths(1);
    const Integer dataY = Centre(1, 2).Y;
    // Keeps this press from being paired with the previous one as a double click.
    Clock::Advance(1000);
    // After the first drag the edge stands 30 pixels further right, so the grab point moves with
    // it.
    test::DragTo(test::ScreenPoint(Grid->GetHandle(), {edge + 30, dataY}),
                 test::ScreenPoint(Grid->GetHandle(), {edge + 60, dataY}));
    Pump();
    EXPECT_EQ(Grid->GetColWidths(1), now);
    // A width of one pixel or less is ignored.
    Clock::Advance(1000);
    const Integer left = Grid->TCustomGrid::CellRect(1, 0).Left;
    // Dropping the edge on the column's own left side asks for a width near zero, so the column
    // must keep the width it had.
    test::DragTo(test::ScreenPoint(Grid->GetHandle(), {edge + 30, y}),
                 test::ScreenPoint(Grid->GetHandle(), {left, y}));
    Pump();
    EXPECT_EQ(Grid->GetColWidths(1), now);
}

TEST_F(KxDBGridInputTest, TheDesignerTakesTitleCellsWhileTheDataSetIsOpen) {
    Bind(Flags());
    auto hit = [&](TPoint P) {
        // The message is sent straight to the grid; an answer of 1 means that the grid wants the
        // mouse for itself at design time.
        return Grid->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(P.X, P.Y));
    };
    EXPECT_EQ(hit(Centre(2, 0)), 1);
    EXPECT_EQ(hit(Centre(2, 2)), 0);
    // With no data set attached, the same title cell that answered 1 must now answer 0.
    Source->SetDataSet(nullptr);
    EXPECT_EQ(hit(Centre(2, 0)), 0);
}

} // namespace
} // namespace velmora
