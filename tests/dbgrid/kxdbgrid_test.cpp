// The published grid: the application's controls bound by name and shown
// over the current cell, the date-time picker, the text each cell shows,
// fixed columns, row positioning and the grid's life in form files.
#include "dbgrid/kxdbgrid.h"

#include "buttons/kxradiogroup.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "lookup/kxdblook.h"
#include "platform/rtl/exceptions.h"
#include "platform/classes/filer.h"
#include "richedit/kxriched.h"
#include "platform/classes/objtext.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/windows/focus.h"
#include "platform/windows/services.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/formtext.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Puts grids on a shown form over small client datasets and checks in-cell controls, cell texts,
// columns, scrolling and storage in form files. A typical test makes a grid, names controls in its
// ControlType lines, attaches a dataset with Bind, moves with keys and calls Paint before it looks
// at where a control stands. Bind goes through one shared Source, so a second Bind also changes
// the dataset of a grid bound earlier. Grid columns have the indicator at 0 and data from 1,
// whereas GetFieldValue counts fields from 0.
class KxDBGridTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
    }
    // The running number keeps component names on the form distinct when a test makes two grids.
    // Control information is kept in the grid's own ControlType lines instead of the dataset. The
    // grid has no data until it is given a source.
    TkxDBGrid* MakeGrid() {
        auto* grid = new TkxDBGrid(Form.get());
        grid->SetName(u"Grid" + IntToStr(++FGrids));
        grid->SetControlInfoInDataset(false);
        grid->SetBounds(10, 10, 560, 220);
        grid->SetParent(Form.get());
        return grid;
    }
    // Focus comes last, after the grid has dealt with its new dataset, and PressKey depends on it.
    void Bind(TkxDBGrid* Grid, TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
        Grid->SetFocus();
        Pump();
    }
    // The first row declares the fields, the others hold values. In the grid ID is column 1, Name
    // 2, Born 3 and Note 4. The third note is empty.
    TClientDataSet* People() {
        return test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"Born:Date", u"Note:Memo"},
                                               {u"1", u"Ann", u"1970-03-05", u"first note"},
                                               {u"2", u"Bob", u"1980-07-01", u"second"},
                                               {u"3", u"Cid", u"1990-12-24", u""}});
    }
    // Update paints at once instead of waiting for a paint message, and Pump then handles what the
    // painting left in the queue.
    void Paint(TkxDBGrid* Grid) {
        Grid->Invalidate();
        Grid->Update();
        Pump();
    }
    // Owner of the source, the grids and the datasets made with it, so they go with the form
    // unless a test deletes them sooner.
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    Integer FGrids = 0;
};

// ---- in-cell controls

TEST_F(KxDBGridTest, ControlsNamedInControlTypeLinesAreBoundAndFollowTheCurrentCell) {
    // The grid refers to the edit by name only. The ID line names a control that does not exist,
    // to show that such a line is tolerated.
    test::ReadFormText(u"object Form1: TForm\n"
                       u"  object NameEdit: TkxDBEdit\n"
                       u"    Left = 400\n"
                       u"    Top = 300\n"
                       u"  end\n"
                       u"  object Grid1: TkxDBGrid\n"
                       u"    Left = 10\n"
                       u"    Top = 10\n"
                       u"    Width = 560\n"
                       u"    Height = 220\n"
                       u"    ControlInfoInDataset = False\n"
                       u"    ControlType.Strings = (\n"
                       u"      'Name;CustomEdit;NameEdit'\n"
                       u"      'ID;CustomEdit;NoSuchControl')\n"
                       u"  end\n"
                       u"end\n",
                       Form.get());
    auto* grid = test::FindComponentAs<TkxDBGrid>(Form.get(), u"Grid1");
    auto* edit = test::FindComponentAs<TkxDBEdit>(Form.get(), u"NameEdit");
    ASSERT_TRUE(grid && edit);
    Bind(grid, People());

    // Bound by name: re-parented, the grid's source and the line's field,
    // no 3-D look and no border, hidden until its cell is current.
    EXPECT_EQ(edit->GetParent(), grid);
    // Source and field are read as published properties by name, the way the grid can address
    // controls of different classes.
    EXPECT_EQ(GetObjectProp(edit, u"DataSource"), Source);
    EXPECT_EQ(GetStrProp(edit, u"DataField"), u"Name");
    EXPECT_FALSE(edit->GetCtl3D());
    EXPECT_EQ(GetEnumProp(edit, u"BorderStyle"), u"bsNone");
    EXPECT_FALSE(edit->GetVisible());
    // A name that resolves to nothing is edited in place.
    EXPECT_FALSE(grid->GetCurrentCustomEdit());

    // Entering the column shows the control over the current cell.
    PressKey(VK_RIGHT);
    Paint(grid);
    EXPECT_EQ(grid->GetCurrentCustomEdit(), edit);
    EXPECT_TRUE(edit->GetVisible());
    // Column 2 is Name, behind the indicator and ID. Row 1 is the first record, below the titles.
    EXPECT_EQ(edit->GetBoundsRect().TopLeft(), grid->CellRect(2, 1).TopLeft());
    EXPECT_EQ(edit->GetWidth(), grid->CellRect(2, 1).Width());

    // A record move takes it along.
    Source->GetDataSet()->Next();
    Pump();
    Paint(grid);
    EXPECT_TRUE(edit->GetVisible());
    // The row is asked from the grid, since the record move has changed it from 1 to 2.
    EXPECT_EQ(edit->GetBoundsRect().TopLeft(), grid->CellRect(2, grid->GetRow()).TopLeft());
    EXPECT_EQ(grid->GetRow(), 2);

    // Leaving the column hides it.
    PressKey(VK_LEFT);
    Paint(grid);
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_EQ(grid->GetCurrentCustomEdit(), nullptr);

    // Leaving the grid hides a control that shows.
    PressKey(VK_RIGHT);
    Paint(grid);
    ASSERT_TRUE(edit->GetVisible());
    // Any focusable control outside the grid will do to take the focus away.
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 300, 80, 20);
    other->SetFocus();
    Pump();
    EXPECT_FALSE(edit->GetVisible());
}

// A control showing over the current cell keeps its pixels: the grid copies
// that cell from its window into the buffer before the buffer goes out.
TEST_F(KxDBGridTest, PaintingKeepsThePixelsOfTheControlInTheCurrentCell) {
    TkxDBGrid* grid = MakeGrid();
    auto* edit = new TkxDBEdit(Form.get());
    edit->SetName(u"NameEdit");
    edit->SetParent(Form.get());
    grid->SetControlType(u"Name", fctCustom, u"NameEdit");
    Bind(grid, People());
    PressKey(VK_RIGHT);
    Paint(grid);
    ASSERT_TRUE(edit->GetVisible());
    // The qualified call takes the base grid's rectangle, not the one the grid's own CellRect may
    // give. The copied area starts one pixel further right than that cell.
    TRect cell = grid->TCustomGrid::CellRect(2, 1);
    cell.Left += 1;
    // Traces a single repaint and counts the block copies whose rectangle equals cell. Since cell
    // is captured by reference, the same lambda serves for the other column below.
    auto copies = [&] {
        test::TTraceScope scope;
        Paint(grid);
        Integer n = 0;
        for (const TCanvasTraceEntry* e : test::TraceEntries(scope.Trace(), ctBlt)) n += e->Rect == cell;
        return n;
    };
    // More than none is enough, as the number of copies in one repaint is not what is being
    // tested.
    EXPECT_GT(copies(), 0);
    // Another column shows no control: nothing is kept there.
    PressKey(VK_LEFT);
    cell = grid->TCustomGrid::CellRect(1, 1);
    cell.Left += 1;
    EXPECT_EQ(copies(), 0);
}

// Scrolling the current cell away hides the control over it; scrolling
// back shows it in the cell's new place.
TEST_F(KxDBGridTest, HorizontalScrollingHidesAndMovesTheControl) {
    TkxDBGrid* grid = MakeGrid();
    // Narrow enough that the columns do not all fit, so that there is something to scroll.
    grid->SetWidth(200);
    auto* edit = new TkxDBEdit(Form.get());
    edit->SetName(u"IdEdit");
    edit->SetParent(Form.get());
    grid->SetControlType(u"ID", fctCustom, u"IdEdit");
    Bind(grid, People());
    Paint(grid);
    ASSERT_TRUE(edit->GetVisible());
    // With column 3 leftmost, ID in column 1 is out of view although it remains the current
    // column.
    grid->SetLeftCol(3);
    Pump();
    Paint(grid);
    // Hidden, or kept out of sight beyond the grid's right edge.
    EXPECT_TRUE(!edit->GetVisible() || edit->GetLeft() >= grid->GetWidth());
    // Scrolling back has to place the control again, not just make it visible, so its left edge is
    // compared with the cell as well.
    grid->SetLeftCol(1);
    Pump();
    Paint(grid);
    EXPECT_TRUE(edit->GetVisible());
    EXPECT_EQ(edit->GetLeft(), grid->CellRect(1, 1).Left);
}

TEST_F(KxDBGridTest, DisabledCustomControlsLeaveTheOtherKindsInForce) {
    TkxDBGrid* grid = MakeGrid();
    auto* edit = new TkxDBEdit(Form.get());
    edit->SetName(u"NameEdit");
    edit->SetParent(Form.get());
    // Lines added directly to the list, before Bind. The test shows that the option is judged by
    // kind of line: the custom edit is ignored and the check box still counts.
    grid->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    grid->GetControlType()->Add(u"ID;CheckBox;1;0");
    grid->SetEditControlOptions(grid->GetEditControlOptions() + TkxEditControlOptions{ecoDisableCustomControls});
    Bind(grid, People());
    String kind, parameters;
    grid->GetControlInfo(u"Name", kind, parameters);
    // The line is still in ControlType, but for the disabled kind the grid answers as if the field
    // had none.
    EXPECT_EQ(kind, u"");
    grid->GetControlInfo(u"ID", kind, parameters);
    EXPECT_EQ(kind, u"CheckBox");
    // The edit was never taken over, so it is still a child of the form.
    EXPECT_EQ(edit->GetParent(), Form.get());
}

TEST_F(KxDBGridTest, SetControlTypeWritesTheLineAndAttachesTheControl) {
    TkxDBGrid* grid = MakeGrid();
    auto* combo = new TkxDBComboBox(Form.get());
    combo->SetName(u"NameCombo");
    combo->SetParent(Form.get());
    Bind(grid, People());
    // Called after Bind, so the control has to be attached at once and not at the next change of
    // dataset.
    grid->SetControlType(u"Name", fctComboBox, u"NameCombo");
    grid->SetControlType(u"ID", fctURLLink, u"");
    // A combo box is written as CustomEdit like other controls. A link has no parameter, but its
    // line keeps the closing semicolon.
    EXPECT_EQ(grid->GetControlType()->GetText(), u"Name;CustomEdit;NameCombo\nID;URL-Link;\n");
    EXPECT_EQ(combo->GetParent(), grid);
    EXPECT_EQ(GetStrProp(combo, u"DataField"), u"Name");
    // fctField removes the line.
    grid->SetControlType(u"ID", fctField, u"");
    // What remains is the line for Name.
    EXPECT_EQ(grid->GetControlType()->GetCount(), 1);
}

// ---- the date-time picker

TEST_F(KxDBGridTest, TheDateTimePickerIsCreatedOnceOnTheFirstDateColumn) {
    TkxDBGrid* grid = MakeGrid();
    int created = 0;
    grid->OnCreateDateTimePicker = [&](TObject* Sender, TkxDBCustomDateTimePicker* Picker) {
        EXPECT_EQ(Sender, grid);
        EXPECT_NE(Picker, nullptr);
        ++created;
    };
    TClientDataSet* ds = People();
    Bind(grid, ds);
    // The current column is ID, and this getter does not create a picker, so there is none yet.
    EXPECT_EQ(grid->GetExistingDateTimePicker(), nullptr);
    // End goes to Note in column 4, and Left from there enters Born in column 3.
    PressKey(VK_END);
    PressKey(VK_LEFT);
    Paint(grid);
    TkxDBCustomDateTimePicker* picker = grid->GetExistingDateTimePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetParent(), grid);
    EXPECT_EQ(picker->GetDataField(), u"Born");
    EXPECT_FALSE(picker->GetPickerReadOnly());
    PressKey(VK_LEFT);
    // Changed while another column is current, so the picker can learn of it only when the column
    // is entered again.
    ds->FieldByName(u"Born")->SetReadOnly(true);
    PressKey(VK_RIGHT);
    Paint(grid);
    EXPECT_EQ(grid->GetExistingDateTimePicker(), picker);
    EXPECT_TRUE(picker->GetPickerReadOnly());
    EXPECT_EQ(created, 1);
    // Now that a picker exists, the creating getter hands out the same one and raises no second
    // event.
    EXPECT_EQ(grid->GetDateTimePicker(), picker);
    EXPECT_EQ(created, 1);
}

TEST_F(KxDBGridTest, WithoutThePickerADateIsEditedInPlace) {
    TkxDBGrid* grid = MakeGrid();
    grid->SetEditControlOptions(grid->GetEditControlOptions() + TkxEditControlOptions{ecoDisableDateTimePicker});
    Bind(grid, People());
    // Column 3 is Born, which would otherwise bring up the picker.
    grid->SetCol(3);
    Paint(grid);
    EXPECT_EQ(grid->GetExistingDateTimePicker(), nullptr);
    grid->ShowEditor();
    EXPECT_TRUE(grid->GetEditorMode());
}

// ---- cell texts

TEST_F(KxDBGridTest, CellTextsOfMemosMappedValuesAndLinks) {
    TkxDBGrid* grid = MakeGrid();
    auto* combo = new TkxDBComboBox(Form.get());
    combo->SetName(u"NameCombo");
    combo->SetParent(Form.get());
    combo->SetMapList(true);
    // The text before the tab is displayed and the text after it is the stored value, so "Ann" in
    // the field appears as "Anne Smith".
    combo->GetItems()->Add(u"Anne Smith\tAnn");
    grid->GetControlType()->Add(u"Name;CustomEdit;NameCombo");
    TClientDataSet* ds = People();
    Bind(grid, ds);
    // Memo: a placeholder unless the grid shows memo texts.
    EXPECT_EQ(grid->GetFieldValue(3), u"(Memo)");
    grid->SetMemoAttributes(grid->GetMemoAttributes() + TkxMemoAttributes{mGridShow});
    EXPECT_EQ(grid->GetFieldValue(3), u"first note");
    // A mapped value shows its display text; one that does not map, the field's.
    EXPECT_EQ(grid->GetFieldValue(1), u"Anne Smith");
    ds->Next();
    // Bob has no entry in the combo's items, so the field's own text is shown.
    EXPECT_EQ(grid->GetFieldValue(1), u"Bob");
    // A link shows the part before "#".
    TClientDataSet* links = test::BuildDataSet(Form.get(), {{u"Site:String(40)"}, {u"Home#https://example.org"}});
    TkxDBGrid* linkGrid = MakeGrid();
    linkGrid->GetControlType()->Add(u"Site;URL-Link;");
    // A source of its own. Pointing the shared Source at the link dataset would take the first
    // grid's data away.
    auto* linkSource = new TDataSource(Form.get());
    linkSource->SetDataSet(links);
    linkGrid->SetDataSource(linkSource);
    Pump();
    EXPECT_EQ(linkGrid->GetFieldValue(0), u"Home");
}

TEST_F(KxDBGridTest, AnEmptyDatasetShowsAnEmptyMemoExceptWhileInserting) {
    TkxDBGrid* grid = MakeGrid();
    // Just the declaring row, so the dataset opens without records.
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Note:Memo"}});
    Bind(grid, ds);
    EXPECT_EQ(grid->GetFieldValue(1), u"");
    ds->Insert();
    // The record being inserted counts as one, so the placeholder appears although nothing has
    // been posted.
    EXPECT_EQ(grid->GetFieldValue(1), u"(Memo)");
    ds->Cancel();
}

TEST_F(KxDBGridTest, ARichTextBlobShowsItsPlainText) {
    TkxDBGrid* grid = MakeGrid();
    // One record holds RTF and the other ordinary text, because both can turn up in such a field.
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Doc:Memo"},
                                                         {u"1", u"{\\rtf1\\ansi Hello {\\b bold} world}"},
                                                         {u"2", u"plain words"}});
    // The third part names no control on the form. The cell text does not need one.
    grid->GetControlType()->Add(u"Doc;RichEdit;NoEditor");
    grid->SetLoadAllRTF(true);
    Bind(grid, ds);
    EXPECT_EQ(grid->GetFieldValue(1), u"Hello bold world");
    ds->Next();
    // Text that is not RTF comes through unchanged.
    EXPECT_EQ(grid->GetFieldValue(1), u"plain words");
    // After these reads the grid has a rich edit of its own, which must not show up on the form.
    EXPECT_NE(grid->GetTempRichEdit(), nullptr);
    EXPECT_FALSE(grid->GetTempRichEdit()->GetVisible());
}

// ---- lookup combos for lookup fields

TEST_F(KxDBGridTest, LookupFieldsGetALookupComboEachOnRequest) {
    TClientDataSet* customers =
        test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Company:String(30)"}, {u"7", u"Acme"}, {u"8", u"Bolt"}});
    customers->SetName(u"Customers");
    auto* orders = new TClientDataSet(Form.get());
    // The dataset's name becomes part of the combo's name: kxDBLookupCombo, then Orders, then the
    // field Company.
    orders->SetName(u"Orders");
    orders->GetFieldDefs()->Add(u"OrderNo", ftInteger);
    orders->GetFieldDefs()->Add(u"CustNo", ftInteger);
    // The stored fields are created by hand because a lookup field is added beside them. A dataset
    // that already has fields of its own does not create the default ones when it opens.
    for (const char16_t* name : {u"OrderNo", u"CustNo"}) orders->GetFieldDefs()->Find(name)->CreateField(orders);
    auto* company = new TStringField(orders);
    company->SetFieldName(u"Company");
    company->SetSize(30);
    // Company is not stored in Orders. Its value comes from the Customers record with the same
    // CustNo, so order 1 with customer 7 gives Acme.
    company->SetFieldKind(fkLookup);
    company->SetLookupDataSet(customers);
    company->SetKeyFields(u"CustNo");
    company->SetLookupKeyFields(u"CustNo");
    company->SetLookupResultField(u"Company");
    // The field joins the dataset once it is fully described, and before CreateDataSet opens it.
    company->SetDataSet(orders);
    orders->CreateDataSet();
    // Values for the two stored fields only; the lookup field takes none.
    test::AppendRows(orders, {{u"1", u"7"}, {u"2", u"8"}});
    orders->First();
    TkxDBGrid* grid = MakeGrid();
    Bind(grid, orders);
    // Nothing until the application asks.
    EXPECT_EQ(Form->FindComponent(u"kxDBLookupComboOrdersCompany"), nullptr);
    grid->InitializeDefaultLookupFields();
    // The new combo is looked up on the form, which owns it, although its parent is the grid.
    auto* combo = dynamic_cast<TkxDBLookupCombo*>(Form->FindComponent(u"kxDBLookupComboOrdersCompany"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetOwner(), Form.get());
    EXPECT_EQ(combo->GetParent(), grid);
    EXPECT_EQ(combo->GetLookupTable(), customers);
    EXPECT_TRUE(combo->GetShowMatchText());
    EXPECT_EQ(combo->GetSelected()->GetStrings(0), u"Company\t20\tCompany");
    // The request also writes the ControlType line, so from then on the combo is bound by name
    // like one the application placed.
    EXPECT_EQ(grid->GetControlType()->GetStrings(0), u"Company;CustomEdit;kxDBLookupComboOrdersCompany");
    // Without a dataset there is nothing to create them for.
    auto* lonely = new TkxDBGrid(Form.get());
    // This grid was given no source, and the call reports that instead of doing nothing.
    EXPECT_THROW(lonely->InitializeDefaultLookupFields(), EInvalidOperation);
}

// ---- fixed columns and rows

TEST_F(KxDBGridTest, FixedColsHoldDataColumnsAndTakeTheTitleColour) {
    TkxDBGrid* grid = MakeGrid();
    grid->SetTitleColor(clYellow);
    grid->SetFixedCols(1);
    Bind(grid, People());
    // The grid's own FixedCols counts data columns, while the base grid also counts the indicator:
    // 1 + 1 = 2.
    EXPECT_EQ(grid->TCustomGrid::GetFixedCols(), 2);
    EXPECT_EQ(grid->CellColor(1, 1), clYellow);
    // The first column that scrolls keeps the grid's normal colour, so the title colour stops at
    // the fixed ones.
    EXPECT_EQ(grid->CellColor(2, 1), grid->GetColor());
}

TEST_F(KxDBGridTest, ScrollCurrentToTopNearTheEndLeavesTheWindow) {
    TkxDBGrid* grid = MakeGrid();
    // Low enough that the 30 records do not fit and the window can move over them.
    grid->SetHeight(120);
    TClientDataSet* ds = test::BuildNumbered(Form.get(), 30);
    Bind(grid, ds);
    // From record 1 ten steps lead to 11. The scroll below moves the window, so the current record
    // must still be 11 afterwards.
    ds->MoveBy(10);
    Pump();
    const Integer row = grid->ActiveRow();
    grid->ScrollCurrentToTop(0);
    Pump();
    EXPECT_EQ(grid->ActiveRow(), 0);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 11);
    // Had the record been in the top row already, the scroll would have proved nothing.
    EXPECT_GT(row, 0);
    ds->Last();
    Pump();
    const Integer lastRow = grid->ActiveRow();
    grid->ScrollCurrentToTop(0);
    Pump();
    // Behind record 30 there is nothing to fill the rows below, so the window stays and the
    // current record keeps its row.
    EXPECT_EQ(grid->ActiveRow(), lastRow);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 30);
}

TEST_F(KxDBGridTest, AtDesignTimeFixedColsThatLeaveNoScrollingColumnAreRefused) {
    TkxDBGrid* grid = MakeGrid();
    Bind(grid, People());
    grid->SetDesigning(true, false);
    // Answers left over from elsewhere are dropped, and one is queued before the call, because the
    // refusal shows a message that has to be closed.
    ScriptedDialogs().Clear();
    ScriptedDialogs().Answer(IDOK);
    // The dataset has four columns, so 4 would fix every one of them. With 2, further down, two
    // are left to scroll.
    grid->SetFixedCols(4);
    // The refused value is not stored; the earlier one, 0, remains.
    EXPECT_EQ(grid->GetFixedCols(), 0);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Invalid value for FixedCols");
    grid->SetFixedCols(2);
    EXPECT_EQ(grid->GetFixedCols(), 2);
    grid->SetDesigning(false, false);
    // At run time every value is kept.
    grid->SetFixedCols(-1);
    EXPECT_EQ(grid->GetFixedCols(), -1);
}

// A calculated column that shows a control keeps its tab stop; other
// calculated columns lose it.
TEST_F(KxDBGridTest, CalculatedColumnsThatShowAControlKeepTheirTabStop) {
    auto* ds = new TClientDataSet(Form.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Find(u"ID")->CreateField(ds);
    // Two calculated fields that differ in name only, so that the check box line for SELECTED is
    // the one difference between columns 2 and 3.
    for (const char16_t* name : {u"SELECTED", u"Total"}) {
        auto* f = new TStringField(ds);
        f->SetFieldName(name);
        f->SetSize(1);
        f->SetFieldKind(fkCalculated);
        f->SetDataSet(ds);
    }
    ds->CreateDataSet();
    // Rows supply ID alone, the only field here that is stored.
    test::AppendRows(ds, {{u"1"}});
    TkxDBGrid* grid = MakeGrid();
    grid->GetControlType()->Add(u"SELECTED;CheckBox;T;F");
    Bind(grid, ds);
    EXPECT_TRUE(grid->GetTabStops(2));
    EXPECT_FALSE(grid->GetTabStops(3));
}

// Patch entry 4 puts OnColExit before the control is hidden.
TEST_F(KxDBGridTest, PatchFourChangesWhatTheColumnExitSees) {
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "exit event first" : "control hidden first");
        auto* edit = new TkxDBEdit(Form.get());
        // A different name in each pass, so that the ControlType line can only resolve to the edit
        // made in this pass.
        edit->SetName(first ? u"EditB" : u"EditA");
        edit->SetParent(Form.get());
        TkxDBGrid* grid = MakeGrid();
        grid->SetPatch(4, first);
        grid->SetControlType(u"Name", fctCustom, edit->GetName());
        Bind(grid, People());
        PressKey(VK_RIGHT);
        Paint(grid);
        ASSERT_TRUE(edit->GetVisible());
        bool visibleAtExit = false;
        // Notes what the application would see at the moment of the event, not after the column
        // change is finished.
        grid->OnColExit = [&](TObject*) { visibleAtExit = edit->GetVisible(); };
        PressKey(VK_LEFT);
        // With the patch off the edit is already hidden when the event comes, and with it on the
        // edit still shows. Either way it is hidden in the end.
        EXPECT_EQ(visibleAtExit, first);
        EXPECT_FALSE(edit->GetVisible());
        // Deleted so that the next pass has the shared Source to itself, and while the variable
        // its exit handler writes to still exists.
        delete grid;
    }
}

// Records the components it hears of going.
class TDependent : public TComponent {
public:
    using TComponent::TComponent;
    // Good for counting and comparing addresses only, as the components behind the pointers are on
    // their way out.
    std::vector<TComponent*> Removed;
    // The base class comes first so that its own bookkeeping is kept. Insertions are reported
    // through the same method, hence the check of the operation.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) Removed.push_back(AComponent);
    }
};

TEST_F(KxDBGridTest, PublicOperationsActOnTheGridsOwnDataSet) {
    TkxDBGrid* grid = MakeGrid();
    TClientDataSet* ds = People();
    Bind(grid, ds);
    // A field by name, in any case; a name no column has changes nothing.
    grid->SetActiveField(u"born");
    EXPECT_EQ(grid->ActiveField(), ds->FieldByName(u"Born"));
    grid->SetActiveField(u"Nothing");
    // The unknown name raises no error, and Born stays the active field.
    EXPECT_EQ(grid->ActiveField(), ds->FieldByName(u"Born"));
    // A client dataset is ordered by its index field names.
    grid->SetOrder(u"Name", false);
    EXPECT_EQ(GetStrProp(ds, u"IndexFieldNames"), u"Name");
    // Out of range, or without a link, SetFieldValue writes nothing.
    grid->SetFieldValue(9, u"x");
    // Index 9 is past the four fields. The state shows that the dataset was not even put into edit
    // mode.
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_TRUE(grid->IsActiveControl());
    // The field list of a loaded layout comes back.
    grid->GetOrigSelected()->Add(u"Name\t10\tWho");
    grid->RestoreDesignSelected();
    // The text of a string list ends each line with a line break, the last one included.
    EXPECT_EQ(grid->GetSelected()->GetText(), u"Name\t10\tWho\n");
    // Dependents hear of the grid's end.
    auto dependent = std::make_unique<TDependent>(nullptr);
    grid->AddDependent(dependent.get());
    // Registered twice on purpose. The single entry checked below shows that the dependent is
    // still told once.
    grid->AddDependent(dependent.get());
    // Deleted by hand while the dependent is still alive; the form no longer owns the grid after
    // that.
    delete grid;
    ASSERT_EQ(dependent->Removed.size(), 1u);
}

// ---- form files

TEST_F(KxDBGridTest, AFormWithAGridReadsWritesAndReadsToTheSameText) {
    // In form text #9 is a tab, which separates the parts of a Selected line. NameEdit is not on
    // this form, and its line must survive all the same.
    const String text = u"object Form1: TForm\n"
                        u"  object Grid1: TkxDBGrid\n"
                        u"    Left = 10\n"
                        u"    Top = 10\n"
                        u"    Width = 400\n"
                        u"    Height = 200\n"
                        u"    UseTFields = False\n"
                        u"    Selected.Strings = (\n"
                        u"      'Name'#9'20'#9'Name'#9'F'\n"
                        u"      'ID'#9'5'#9'No.'#9'T')\n"
                        u"    ControlType.Strings = (\n"
                        u"      'Name;CustomEdit;NameEdit'\n"
                        u"      'ID;CheckBox;1;0')\n"
                        u"    MemoAttributes = [mSizeable, mWordWrap, mGridShow]\n"
                        u"    FixedCols = 1\n"
                        u"    IniAttributes.Delimiter = ';;'\n"
                        u"    IniAttributes.UnicodeIniFile = False\n"
                        u"  end\n"
                        u"end\n";
    // Separate forms without an owner and without data, so nothing but the streamed properties can
    // affect the result.
    auto first = std::make_unique<TForm>(nullptr);
    test::ReadFormText(text, first.get());
    TBytesStream out1{TBytes()};
    WriteComponent(&out1, first.get());
    TBytes b1 = out1.GetBytes();
    // The buffer may be longer than the data, and the conversion should see only the bytes that
    // were written.
    b1.resize(size_t(out1.GetSize()));
    const String written = ObjectBinaryToText(b1);
    auto second = std::make_unique<TForm>(nullptr);
    // Reads what the first form wrote, so the comparison is between two outputs of the writer. The
    // hand-written text may order or omit properties differently.
    test::ReadFormText(written, second.get());
    TBytesStream out2{TBytes()};
    WriteComponent(&out2, second.get());
    TBytes b2 = out2.GetBytes();
    b2.resize(size_t(out2.GetSize()));
    // The grid's block: the form's own position is the form's business.
    auto block = [](const String& Text) { return Text.substr(Text.find(u"  object Grid1")); };
    EXPECT_EQ(block(ObjectBinaryToText(b2)), block(written));
    auto* grid = test::FindComponentAs<TkxDBGrid>(second.get(), u"Grid1");
    ASSERT_NE(grid, nullptr);
    // Two outputs that both lost a property would still be equal, so the values are also checked
    // on the second grid.
    EXPECT_EQ(grid->GetSelected()->GetCount(), 2);
    EXPECT_EQ(grid->GetControlType()->GetStrings(1), u"ID;CheckBox;1;0");
    EXPECT_TRUE(grid->GetMemoAttributes().Contains(mGridShow));
    EXPECT_EQ(grid->GetFixedCols(), 1);
    EXPECT_FALSE(grid->GetUseTFields());
}

} // namespace
} // namespace velmora
