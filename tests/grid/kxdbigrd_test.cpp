/*
 * Drives a data-bound grid on a shown form against in-memory datasets and checks what it displays,
 * reports and writes back. The fixture builds the form, a data source and a parented grid; Bind
 * then connects a dataset through the source and pumps messages so that the layout settles. Tests
 * act through setters, dataset moves, scroll messages or simulated typing, then read back widths,
 * the tab-separated Selected lines, field values, or the event names gathered in Heard. With
 * titles and indicator on, grid row 0 is the title row and column 0 the indicator, so data rows
 * and field columns count from 1. Lines meant to shape the first layout have to be set before
 * Bind.
 */
#include "grid/kxdbigrd.h"

#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/scrollbars.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "platform/windows/services.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A grid that lets a test reach what a user's typing would reach.
class TTestDBGrid : public TkxCustomDBGrid {
public:
    using TkxCustomDBGrid::TkxCustomDBGrid;
    using TkxCustomDBGrid::ColumnMoved;
    using TkxCustomDBGrid::ColWidthsChanged;
    // A border drag of column Index from its width PriorWidth, as the mouse
    // reports it.
    void DragBorder(Integer Index, Integer PriorWidth, Integer NewWidth) {
        // The dragged column and its old width are stored before ProportionalColWidths runs, so
        // that the layout can tell a drag from a plain resize.
        FSizingIndex = Index;
        FPriorSizingWidth = PriorWidth;
        // The pixel setter changes the width without rewriting the column's line in Selected, so
        // the proportional pass starts from the dragged width alone.
        SetColWidthsPixels(Index, NewWidth);
        ProportionalColWidths();
        // Minus one means that no border is being dragged; leaving the index set would make later
        // layouts look like part of this drag.
        FSizingIndex = -1;
    }
    // The editor's text as if typed into the current cell.
    void Type(const String& Text) {
        // This is more than a query: on success the dataset is left in edit state. A failed ASSERT
        // returns from Type alone, so the calling test carries on after it.
        ASSERT_TRUE(CanEditModify());
        // The text is now pending in the grid. The field does not see it until FlushChanges runs
        // or the focus leaves.
        SetEditText(GetCol(), GetRow(), Text);
    }
};

// Source and Grid are created with the form as owner, so the fixture holds plain pointers to them
// and owns just the form. A test that deletes one of them early has to clear the pointer itself.
class KxDBGridTest : public test::ControlsTest {
protected:
    // The grid gets its bounds and its parent before the pump, so it has a window by the time a
    // test binds data. Row and cell events are held back while a grid has no window.
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 400)));
        Source = new TDataSource(Form.get());
        Grid = new TTestDBGrid(Form.get());
        Grid->SetBounds(10, 10, 400, 200);
        Grid->SetParent(Form.get());
        Pump();
    }
    // The source gets its dataset first, so connecting the grid runs the column layout at once
    // with the fields known. An error in a Selected line therefore comes out of SetDataSource.
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
    }
    // The handlers append to one list in the order they fire, so comparing Heard with an expected
    // vector checks the order as well as the set of events.
    void Hear() {
        Grid->OnTopRowChanged = [this](TObject*) { Heard.push_back("TopRowChanged"); };
        Grid->OnRowChanged = [this](TObject*) { Heard.push_back("RowChanged"); };
        Grid->OnCellChanged = [this](TObject*) { Heard.push_back("CellChanged"); };
        Grid->OnColEnter = [this](TObject*) { Heard.push_back("ColEnter"); };
        // The field's name goes into the entry, so a change of Name is heard as FieldChanged(Name)
        // and a notice for the wrong field fails the comparison.
        Grid->OnFieldChanged = [this](TObject*, TField* f) {
            Heard.push_back("FieldChanged(" + StringToUtf8(f->GetFieldName()) + ")");
        };
    }
    // Width in pixels of one character cell, the unit of display widths. It leaves the grid's font
    // on the canvas, so a test that measures titles has to assign the title font after this call.
    Integer Zero() {
        Grid->GetCanvas()->GetFont()->Assign(Grid->GetFont());
        return Grid->GetCanvas()->TextWidth(u"0");
    }
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TTestDBGrid* Grid = nullptr;
    // Binding and arranging also add entries, so tests clear this right before the step they
    // measure.
    std::vector<std::string> Heard;
};

// ---- the class, its options and setters

TEST_F(KxDBGridTest, StartsWithTheDefaultOptionsAndTheirPlatformOptions) {
    EXPECT_EQ(Grid->GetOptions(),
              (TkxDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                dgConfirmDelete, dgCancelOnExit, dgWordWrap}));
    EXPECT_EQ(Grid->GetKeyOptions(), (TkxDBGridKeyOptions{dgAllowDelete, dgAllowInsert}));
    EXPECT_EQ(Grid->GetEditControlOptions(), (TkxEditControlOptions{ecoSearchOwnerForm}));
    // The qualified call reads the base class's own option set, which the grid derives from its
    // options. Column moving is on by default although no dg option in the first list names it.
    EXPECT_EQ(Grid->TCustomGrid::GetOptions(), (TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                                             goColSizing, goColMoving, goEditing, goTabs}));
    EXPECT_TRUE(Grid->GetUseTFields());
    EXPECT_TRUE(Grid->GetShowVertScrollBar());
    // The offset counts the title rows above the data, so it is 1 here and drops to 0 when
    // dgTitles is taken out.
    EXPECT_EQ(Grid->GetTitleOffset(), 1);
    EXPECT_EQ(Grid->GetLineStyle(), glsDynamic);
    EXPECT_EQ(Grid->GetPadColumnStyle(), pcsPadHeaderAndData);
    EXPECT_EQ(Grid->GetDragVertOffset(), 15);
    EXPECT_EQ(Grid->GetColor(), clWindow);
}

TEST_F(KxDBGridTest, OptionsMapToThePlatformGridOptions) {
    // Row selection wins over editing, so goEditing is missing from the result. Without dgRowLines
    // the fixed horizontal line would still be drawn; dgRowLinesDisableFixed takes that away too.
    Grid->SetOptions({dgRowSelect, dgEditing, dgColumnResize, dgDisableColumnReorder, dgRowLinesDisableFixed});
    EXPECT_EQ(Grid->TCustomGrid::GetOptions(), (TGridOptions{goColSizing, goRowSelect}));
    // Here dgRowLines is absent but so is dgRowLinesDisableFixed, hence goFixedHorzLine stays.
    // Column moving is off even though reordering is not disabled, so it depends on more than that
    // one option.
    Grid->SetOptions({dgEditing, dgColLines, dgRowResize, dgAlwaysShowEditor});
    EXPECT_EQ(Grid->TCustomGrid::GetOptions(),
              (TGridOptions{goFixedVertLine, goVertLine, goFixedHorzLine, goRowSizing, goEditing, goAlwaysShowEditor}));
    // Without titles there is no title row.
    EXPECT_EQ(Grid->GetTitleOffset(), 0);
    EXPECT_EQ(Grid->GetFixedRows(), 0);
}

TEST_F(KxDBGridTest, SimpleSettersIgnoreValuesOutOfRange) {
    // A valid percent is stored twice, as the current value and as the minimum that
    // RestoreRowHeights returns to.
    Grid->SetRowHeightPercent(150);
    EXPECT_EQ(Grid->GetMinRowHeightPercent(), 150);
    // Zero puts the current percent back to 100 but does not touch the stored 150, which is what
    // lets RestoreRowHeights bring the 150 back.
    Grid->SetRowHeightPercent(0);
    EXPECT_EQ(Grid->GetRowHeightPercent(), 100);
    EXPECT_EQ(Grid->GetMinRowHeightPercent(), 150);
    Grid->RestoreRowHeights();
    EXPECT_EQ(Grid->GetRowHeightPercent(), 150);
    Grid->SetTitleLines(2);
    // A title needs at least one line, so the zero is dropped and the 2 set before remains.
    Grid->SetTitleLines(0);
    EXPECT_EQ(Grid->GetTitleLines(), 2);
    Grid->SetRowOffset(1);
    EXPECT_TRUE(Grid->GetAlternatingEven());
    Grid->SetRowOffset(3);
    EXPECT_TRUE(Grid->GetAlternatingEven());
    Grid->SetRowOffset(4);
    EXPECT_FALSE(Grid->GetAlternatingEven());
}

TEST_F(KxDBGridTest, RowHeightFollowsTheFontThePercentAndTheRowLines) {
    Bind(test::BuildNumbered(Form.get(), 5));
    // The canvas may carry another font, so the grid's own is assigned before measuring; otherwise
    // h would not be the height the grid computed from.
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetFont());
    const Integer h = Grid->GetCanvas()->TextHeight(u"W");
    EXPECT_EQ(Grid->GetDefaultRowHeight(), h + 3);
    Grid->SetRowHeightPercent(150);
    // The percent applies to the text height plus its allowance, multiplied before the integer
    // division. With h = 16 that is 19 * 150 / 100 = 28, the half pixel being cut.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), (h + 3) * 150 / 100);
    // Row lines off keeps the allowance while the fixed lines stay; both off drop it.
    Grid->SetRowHeightPercent(100);
    // This is a copy of the option set, so the Exclude and Include calls take effect when it is
    // handed back through SetOptions.
    TkxDBGridOptions o = Grid->GetOptions();
    o.Exclude(dgRowLines);
    Grid->SetOptions(o);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), h + 3);
    o.Include(dgRowLinesDisableFixed);
    Grid->SetOptions(o);
    Grid->SetTitleLines(3); // a relayout
    // One pixel of the three belongs to the row line. It goes once neither the data rows nor the
    // fixed row draw one, leaving h + 2.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), h + 2);
}

TEST_F(KxDBGridTest, TheTitleFontFollowsTheParentUntilItIsSetItself) {
    Bind(test::BuildNumbered(Form.get(), 3));
    ASSERT_TRUE(Grid->GetParentFont());
    // While ParentFont holds, a change to the form's font reaches the title font as well, and
    // receiving it does not count as setting the font.
    Form->GetFont()->SetSize(14);
    EXPECT_EQ(Grid->GetTitleFont()->GetSize(), 14);
    EXPECT_TRUE(Grid->GetParentFont());
    // Read after the form's change to size 14, so the later comparison measures the step from 14
    // to 20 alone.
    const Integer before = Grid->GetRowHeights(0);
    // Changing the title font directly breaks the link to the parent: ParentFont turns false and
    // the title row is laid out again.
    Grid->GetTitleFont()->SetSize(20);
    EXPECT_FALSE(Grid->GetParentFont());
    EXPECT_GT(Grid->GetRowHeights(0), before); // the title row grew with it
}

TEST_F(KxDBGridTest, RemovingTheDataSourceDetachesTheGrid) {
    Bind(test::BuildNumbered(Form.get(), 5));
    // Five records and the title row.
    EXPECT_EQ(Grid->GetRowCount(), 6);
    // The grid still refers to the source at this point and has to drop its reference when the
    // source goes. Clearing the fixture's pointer afterwards keeps it from dangling.
    delete Source;
    Source = nullptr;
    EXPECT_EQ(Grid->GetDataSource(), nullptr);
    EXPECT_EQ(Grid->GetRowCount(), 2); // one empty data row
    EXPECT_EQ(Grid->GetFieldCount(), 0);
}

TEST_F(KxDBGridTest, ARightToLeftCornerButtonFollowsTheClientEdge) {
    Bind(test::BuildNumbered(Form.get(), 5));
    // The locale switch is a global setting and not part of the form, so it has to be put back at
    // the end of the test. The checks in between are EXPECTs, which let the test run on to that
    // line after a failure.
    SetMiddleEastLocale(true);
    Grid->SetBiDiMode(bdRightToLeft);
    auto* button = new TkxIButton(Form.get());
    button->SetParent(Grid);
    Grid->SetIndicatorButton(button);
    button->SetBounds(0, 0, 12, 18);
    // Worked out afresh on every call, since the client width changes during the test. With a
    // client width of 380 and a button of 12 the left edge is 369, so the button reaches one pixel
    // past the client edge.
    auto atTheEdge = [&] { return Grid->GetClientWidth() - button->GetWidth() + 1; };
    EXPECT_EQ(button->GetLeft(), atTheEdge());
    Grid->SetWidth(Grid->GetWidth() - 40);
    Pump();
    EXPECT_EQ(button->GetLeft(), atTheEdge());
    const Integer before = Grid->GetClientWidth();
    // Hiding the scroll bar changes the client width while the grid's own bounds stay the same, so
    // the button has to follow the client area and not just a resize.
    Grid->SetShowVertScrollBar(false);
    // Guards the next check: if the client width had not changed, the button would match without
    // having moved.
    EXPECT_NE(Grid->GetClientWidth(), before);
    EXPECT_EQ(button->GetLeft(), atTheEdge());
    SetMiddleEastLocale(false);
}

TEST_F(KxDBGridTest, ResizingADesignedGridSnapsItToWholeRows) {
    Bind(test::BuildNumbered(Form.get(), 40));
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgPerfectRowFit});
    // Taken once up front, because the helper below measures the last row as its top plus this
    // height.
    const Integer row = Grid->GetDefaultRowHeight();
    // The client space under the last whole row after resizing to Height.
    auto leftOver = [&](Integer Height) {
        Grid->SetHeight(Height);
        Pump();
        const TRect last = Grid->TCustomGrid::CellRect(0, Grid->GetRowCount() - 1);
        return Grid->GetClientHeight() - (last.Top + row);
    };
    // At run time the grid keeps any height it is given, however ragged.
    std::vector<Integer> ragged;
    // A row and its line take row + 1 pixels, so this many heights in sequence run through a whole
    // cycle of leftover space, from a perfect fit to almost one more row.
    for (Integer h = 150; h <= 150 + row; ++h) {
        const Integer space = leftOver(h);
        EXPECT_EQ(Grid->GetHeight(), h);
        // Heights within a pixel or so of a whole row are left out, because snapping them would
        // hardly differ from leaving them alone.
        if (space >= 2 && space <= row - 2) ragged.push_back(h);
    }
    // The first, middle and last entries are used below; with fewer than three they would not be
    // different heights.
    ASSERT_GE(ragged.size(), 3u);
    Form->SetDesigning(true);
    for (Integer h : {ragged.front(), ragged[ragged.size() / 2], ragged.back()}) {
        SCOPED_TRACE(h);
        // Starting three rows taller makes the next call a real change of height, whatever the
        // previous round left behind.
        Grid->SetHeight(h + row * 3); // from a height of its own
        Pump();
        EXPECT_LE(leftOver(h), 1);
        // The grid snaps downwards: the result is below the height asked for, never rounded up to
        // one more row.
        EXPECT_LT(Grid->GetHeight(), h);
    }
    Form->SetDesigning(false);
}

// ---- columns

TEST_F(KxDBGridTest, ColumnsFromTheVisibleFieldsInFieldOrder) {
    // The first inner list describes the fields as name, type and size; the lists after it are
    // records given as text. Datasets throughout these tests are built this way.
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"Note:String(5)"},
                                                   {u"1", u"a", u"x"}});
    ds->FieldByName(u"Note")->SetVisible(false);
    ds->FieldByName(u"ID")->SetDisplayWidth(3);
    Bind(ds);
    ASSERT_EQ(Grid->GetFieldCount(), 2);
    // Two visible fields and the indicator column.
    EXPECT_EQ(Grid->GetColCount(), 3);
    EXPECT_EQ(Grid->FieldName(1), u"ID");
    EXPECT_EQ(Grid->FieldName(2), u"Name");
    // Zero puts the grid's font on the canvas, so the unit is taken before the title font replaces
    // it a few lines down.
    const Integer zero = Zero();
    // The name column: 20 characters; the ID column widens to its title.
    EXPECT_EQ(Grid->GetColWidths(2), 20 * zero + 4);
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetTitleFont());
    // A column is as wide as the larger of its data and its title, with 4 pixels of padding on
    // either measure. At 7 pixels a character the data side is 3 * 7 + 4 = 25.
    EXPECT_EQ(Grid->GetColWidths(1), std::max(3 * zero + 4, Grid->GetCanvas()->TextWidth(u"ID") + 4));
    // GetColumn counts fields from 0, while FieldName and GetColWidths take grid columns, where
    // the first field is 1. Name is therefore column 1 here and column 2 above.
    EXPECT_EQ(Grid->GetColumn(1)->GetFieldName(), u"Name");
    // An index past the end yields a nameless, hidden column object, so callers need not test for
    // null.
    EXPECT_EQ(Grid->GetColumn(5)->GetFieldName(), u""); // the dummy
    EXPECT_FALSE(Grid->GetColumn(5)->GetVisible());
}

TEST_F(KxDBGridTest, ColumnsFromSelectedLines) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"},
                                                   {u"1", u"a", u"x"}});
    // The tokens are field, width in characters, title, read-only flag and group name. A tilde
    // breaks the title into lines, and trailing tokens may be left out.
    Grid->GetSelected()->SetText(u"City\t5\tWhere~it is\tT\tPlace\nGhost\t4\tNone\nid\t6\tKey\n");
    // With this off the Selected lines decide which columns exist and in what order, in place of
    // the dataset's visible fields.
    Grid->SetUseTFields(false);
    Bind(ds);
    // The line of a field the dataset does not have goes.
    ASSERT_EQ(Grid->GetSelected()->GetCount(), 2);
    ASSERT_EQ(Grid->GetFieldCount(), 2);
    EXPECT_EQ(Grid->FieldName(1), u"City");
    // The line says "id", but fields are matched without regard to case and the column reports the
    // dataset's spelling.
    EXPECT_EQ(Grid->FieldName(2), u"ID");
    const Integer zero = Zero();
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetTitleFont());
    // A title of several lines needs the width of its longest line, not of the whole text.
    const Integer titleWidth =
        std::max(Grid->GetCanvas()->TextWidth(u"Where"), Grid->GetCanvas()->TextWidth(u"it is")) + 4;
    EXPECT_EQ(Grid->GetColWidths(1), std::max(5 * zero + 4, titleWidth));
    EXPECT_EQ(Grid->GetColWidths(2), std::max(6 * zero + 4, Grid->GetCanvas()->TextWidth(u"Key") + 4));
    TkxColumn* city = Grid->ColumnByName(u"CITY");
    EXPECT_EQ(city->GetDisplayLabel(), u"Where~it is");
    EXPECT_TRUE(city->GetReadOnly());
    EXPECT_EQ(city->GetGroupName(), u"Place");
    EXPECT_EQ(city->GetDisplayWidth(), 5);
    // A read-only column is no tab stop.
    EXPECT_FALSE(Grid->GetTabStops(1));
    EXPECT_TRUE(Grid->GetTabStops(2));
}

TEST_F(KxDBGridTest, AWidthTokenThatIsNoNumberRaises) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    // The width token is converted during layout, so the bad line is accepted here and raises
    // later, when the source is connected.
    Grid->GetSelected()->SetText(u"ID\twide\tKey\n");
    Grid->SetUseTFields(false);
    // Bind is not used, because the raise has to be caught around SetDataSource alone, with the
    // dataset already in place.
    Source->SetDataSet(ds);
    EXPECT_THROW(Grid->SetDataSource(Source), EConvertError);
}

TEST_F(KxDBGridTest, FieldListLineEdits) {
    // One edit of a single line: Kind picks the token that Value replaces, and Expected is the
    // complete line afterwards, so side effects on the other tokens show up too.
    struct Case {
        const char* Name;
        String Line;
        TkxUpdateSelected Kind;
        String Value;
        String Expected;
    };
    // An edit normalises the line to at least four tokens: "A", "5" with a new width gains an
    // empty title and the flag F. Tokens beyond the fifth are lost. An edit of kind sptUpdateField
    // ignores its value and just applies this normalising.
    const Case cases[] = {
        {"six tokens keep the group, drop the sixth", u"A\t5\tTitle\tT\tG\tmore", sptUpdateWidth, u"9",
         u"A\t9\tTitle\tT\tG"},
        {"two tokens grow to four", u"A\t5", sptUpdateWidth, u"7", u"A\t7\t\tF"},
        {"label", u"A\t5\tOld", sptUpdateLabel, u"New", u"A\t5\tNew\tF"},
        {"read-only", u"A\t5\tT", sptUpdateReadOnly, u"T", u"A\t5\tT\tT"},
        {"group", u"A\t5\tT\tF", sptUpdateGroup, u"G", u"A\t5\tT\tF\tG"},
        {"field rewrites as it stood", u"A\t5\tT\t\tG", sptUpdateField, u"x", u"A\t5\tT\tF\tG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList list;
        list.Add(c.Line);
        // The name is given in lower case while the lines start with "A", so the lookup has to
        // ignore case.
        UpdateSelectedProp(&list, u"a", c.Value, c.Kind, -1);
        EXPECT_EQ(list.GetStrings(0), c.Expected);
    }
    TStringList list;
    list.SetText(u"A\t1\nB\t2\nC\t3\n");
    // The index is a zero-based position in the finished list: A taken from the front and placed
    // at 2 ends up behind B and C.
    UpdateSelectedProp(&list, u"A", u"2", sptUpdateIndex, -1);
    EXPECT_EQ(list.GetText(), u"B\t2\nC\t3\nA\t1\n");
    // The line has no flag token, and a missing one reads as F, not as an empty string.
    EXPECT_EQ(GetSelectedProp(&list, u"c", sptUpdateReadOnly), u"F");
    EXPECT_EQ(GetSelectedProp(&list, u"c", sptUpdateWidth), u"3");
    // A field without a line gives an empty string for the width rather than an error, so callers
    // can use this to test for presence.
    EXPECT_EQ(GetSelectedProp(&list, u"missing", sptUpdateWidth), u"");
}

TEST_F(KxDBGridTest, AddFieldAndHidingAndShowingColumns) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(8)"},
                                                   {u"1", u"a", u"x"}});
    Bind(ds);
    // A field the dataset does not have still gets a line, with a width of 10 and its own name as
    // title.
    Grid->AddField(u"Unknown", -1, false);
    // The second call differs in case alone and adds nothing, so a field cannot end up with two
    // lines.
    Grid->AddField(u"UNKNOWN", 0, false);
    EXPECT_EQ(Grid->GetSelected()->GetText(), u"Unknown\t10\tUnknown\n");
    // The visibility part below relies on starting from an empty list.
    Grid->GetSelected()->Clear();
    // With the dataset's fields and no lines, the first visibility change
    // fills the list with every field, then removes the hidden one.
    Grid->ColumnByName(u"ID")->SetVisible(false);
    EXPECT_EQ(Grid->GetSelected()->GetCount(), 2);
    // Hiding keeps the removed line aside, and showing the column again takes it back out, so this
    // count goes from 1 to 0.
    EXPECT_EQ(Grid->GetSavedColumnCount(), 1);
    Grid->ColumnByName(u"ID")->SetVisible(true);
    ASSERT_EQ(Grid->GetSelected()->GetCount(), 3);
    // The comparison covers just the name token and its tab, leaving the rest of the restored line
    // open.
    EXPECT_EQ(Grid->GetSelected()->GetStrings(2).substr(0, 3), u"ID\t"); // shown again at the end
    EXPECT_EQ(Grid->GetSavedColumnCount(), 0);
}

// Inserting next to a column puts the line right before or after the
// column's line; next to the placeholder a lookup answers for a name the
// grid does not show (no line, index -1), before it is the end and after it
// the top.
TEST_F(KxDBGridTest, InsertingNextToAColumnOrThePlaceholder) {
    struct Case {
        const char* Name;
        const char16_t* At;
        Boolean Before;
        String Expected;
    };
    const Case cases[] = {
        {"before a column", u"Name", true, u"ID,City,Name"},
        {"after a column", u"ID", false, u"ID,City,Name"},
        {"after the last column", u"name", false, u"ID,Name,City"},
        {"before the placeholder", u"Nothing", true, u"ID,Name,City"},
        {"after the placeholder", u"Nothing", false, u"City,ID,Name"},
    };
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(8)"},
                                                   {u"1", u"a", u"x"}});
    Grid->SetUseTFields(false);
    Bind(ds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->GetSelected()->SetText(u"ID\t5\tKey\nName\t10\tWho\n");
        // Replacing the text does not rebuild the columns by itself here, so a relayout is asked
        // for before the lookup; otherwise the column could reflect the previous case.
        Grid->LayoutChanged();
        // An unknown name gives the placeholder, whose insert methods still work on the grid's
        // list, as the last two cases show.
        TkxColumn* column = Grid->ColumnByName(c.At);
        if (c.Before)
            column->InsertBeforeColumn(u"City");
        else
            column->InsertAfterColumn(u"City");
        String names;
        // Reduces the list to its name tokens joined by commas, so that one comparison covers both
        // the order and the count of lines.
        for (Integer i = 0; i < Grid->GetSelected()->GetCount(); ++i) {
            const String line = Grid->GetSelected()->GetStrings(i);
            const String name = line.substr(0, line.find(u'\t'));
            names += (i ? u"," : u"") + name;
            // The new line is built from the dataset's field.
            if (name == u"City") {
                // The width 8 comes from the declared size of the string field, and the title from
                // the field's name.
                EXPECT_EQ(line, u"City\t8\tCity");
            }
        }
        EXPECT_EQ(names, c.Expected);
    }
    // The placeholder itself stays as it was: no name, no line, hidden.
    TkxColumn* none = Grid->ColumnByName(u"Nothing");
    EXPECT_EQ(none->GetFieldName(), u"");
    EXPECT_EQ(none->GetIndex(), -1);
    EXPECT_FALSE(none->GetVisible());
}

// A field without a label of its own is titled by its name, wherever the
// title comes from.
TEST_F(KxDBGridTest, FieldsWithoutALabelAreTitledByTheirNames) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(8)"},
                                                   {u"1", u"a", u"x"}});
    // One field with a label of its own and one without, so both sources of a title are covered
    // side by side.
    ds->FieldByName(u"Name")->SetDisplayLabel(u"Customer");
    Bind(ds);
    // AddField writes three tokens, with the label falling back to the field's name. The line
    // written when a column is shown again below carries the read-only flag as a fourth.
    Grid->AddField(u"City", -1, false);
    Grid->AddField(u"Name", -1, false);
    EXPECT_EQ(Grid->GetSelected()->GetText(), u"City\t8\tCity\nName\t20\tCustomer\n");
    Grid->GetSelected()->Clear();
    Grid->ColumnByName(u"City")->SetVisible(false);
    Grid->ColumnByName(u"City")->SetVisible(true);
    ASSERT_EQ(Grid->GetSelected()->GetCount(), 3);
    EXPECT_EQ(Grid->GetSelected()->GetStrings(2), u"City\t8\tCity\tF");  // shown again

    // Lines without a title (or with an empty one) show the field's label.
    Grid->SetDataSource(nullptr);
    // A width of one character makes sure that the title decides the column width, so the pixel
    // checks below reveal which title was used.
    Grid->GetSelected()->SetText(u"City\t1\nName\t1\t\tF\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    EXPECT_EQ(Grid->ColumnByName(u"City")->GetDisplayLabel(), u"City");
    EXPECT_EQ(Grid->ColumnByName(u"Name")->GetDisplayLabel(), u"Customer");
    Zero();
    Grid->GetCanvas()->GetFont()->Assign(Grid->GetTitleFont());
    EXPECT_EQ(Grid->GetColWidths(1), Grid->GetCanvas()->TextWidth(u"City") + 4);
    EXPECT_EQ(Grid->GetColWidths(2), Grid->GetCanvas()->TextWidth(u"Customer") + 4);
}

// The grid follows its source to another open dataset, and fills its rows
// from a dataset that stands on a record just appended.
TEST_F(KxDBGridTest, ColumnsAndRowsFollowTheSourcesDataset) {
    Bind(test::BuildNumbered(Form.get(), 5));
    EXPECT_EQ(Grid->FieldName(1), u"ID");
    TClientDataSet* other = test::BuildDataSet(Form.get(), {{u"Code:String(4)"}, {u"a"}});
    // The new dataset replaces the old one directly, without a step through null, so the grid has
    // to rebuild its columns on the change itself.
    Source->SetDataSet(other);
    Pump();
    ASSERT_EQ(Grid->GetFieldCount(), 1);
    EXPECT_EQ(Grid->FieldName(1), u"Code");

    // A grid new to its data learns how many rows it shows once it is bound.
    TClientDataSet* many = test::BuildNumbered(Form.get(), 500);
    many->AppendRecord({501, u"n501"});
    // The fixture's grid already knows its row count from the first binding, so a new one is
    // needed to see how the count is learned.
    auto* fresh = new TTestDBGrid(Form.get());
    fresh->SetBounds(10, 10, 400, 200);
    fresh->SetParent(Form.get());
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(many);
    fresh->SetDataSource(source);
    Pump();
    const Integer visible = fresh->GetDataLink()->GetBufferCount();
    // The checks below would prove little if the grid showed just one or two rows.
    ASSERT_GT(visible, 2);
    EXPECT_EQ(fresh->GetDataLink()->GetRecordCount(), visible);
    EXPECT_EQ(fresh->GetRowCount(), visible + 1);
    // Row 0 holds the titles, so the row number of the last data row equals the number of visible
    // records.
    EXPECT_EQ(fresh->GetRow(), visible);
    EXPECT_EQ(fresh->GetFieldValue(0), u"501");
    // The dataset already stands on its last record; going there explicitly must not change how
    // many records the grid buffers.
    many->Last();
    EXPECT_EQ(fresh->GetDataLink()->GetRecordCount(), visible);
}

TEST_F(KxDBGridTest, PixelWidthsBecomeCharactersWhenAColumnIsSized) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Grid->GetSelected()->SetText(u"ID\t4\tKey\nName\t10\tN\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    const Integer w = Zero();
    // Setting the width and converting it are two steps here; the second call writes the character
    // count into the column's line.
    Grid->SetColWidths(2, 74);
    Grid->ColWidthsChanged();
    // The 4 pixels of padding come off first, then a small allowance is added before dividing. At
    // 8 pixels a character that is (70 + 1) / 8 = 8; at 7 the allowance is 0 and the result is 10.
    EXPECT_EQ(GetSelectedProp(Grid->GetSelected(), u"Name", sptUpdateWidth),
              IntToStr((74 - 4 + std::max(0, w / 2 - 3)) / w));
    // The guard leaves the list alone.
    Grid->SetColWidthsPixels(2, 200);
    EXPECT_EQ(Grid->GetColWidthsPixels(2), 200);
    EXPECT_EQ(GetSelectedProp(Grid->GetSelected(), u"Name", sptUpdateWidth),
              IntToStr((74 - 4 + std::max(0, w / 2 - 3)) / w));
}

TEST_F(KxDBGridTest, NeighboursWithTheSameGroupNameShareAGroupHeader) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"A:Integer", u"B:Integer", u"C:Integer", u"D:Integer"},
                                                   {u"1", u"2", u"3", u"4"}});
    // The third group name differs from the first two in case alone, and the last line has no
    // group token at all.
    Grid->GetSelected()->SetText(u"A\t4\tA\tF\tMoney\nB\t5\tB\tF\tMoney\nC\t6\tC\tF\tmoney\nD\t4\tD\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    Integer start = -1, end = -1;
    // Asked for column 2, the method walks back to the start of the run, so any column of a group
    // gives the same header.
    TRect r = Grid->GroupNameCellRect(2, 0, start, end, true);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2); // "money" is another group
    const TRect title1 = Grid->CellRect(1, 0);
    EXPECT_EQ(r.Left, title1.Left);
    // The header spans both columns and the one-pixel line between them, but not the line after
    // the last column.
    EXPECT_EQ(r.Right, title1.Left + Grid->GetColWidths(1) + 1 + Grid->GetColWidths(2));
    EXPECT_EQ(r.Top, title1.Top);
    // The group header takes the upper half of the title cell and the columns' own titles the
    // lower: a title 40 pixels high splits at 20.
    EXPECT_EQ(r.Bottom, title1.Top + (title1.Bottom - title1.Top) / 2);
    Grid->GroupNameCellRect(4, 0, start, end, false);
    EXPECT_EQ(start, 4); // no group: the column alone
    EXPECT_EQ(end, 4);
}

TEST_F(KxDBGridTest, ADragStartsFromTheGroupHeaderOrTheTitleBelowIt) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"A:Integer", u"B:Integer", u"C:Integer"}, {u"1", u"2", u"3"}});
    Grid->GetSelected()->SetText(u"A\t4\tA\tF\tG\nB\t5\tB\tF\tG\nC\t6\tC\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    const TRect title = Grid->CellRect(2, 0);
    // A point in the upper half picks up the whole group: the rectangle starts at the group's
    // first column and covers the full title height.
    TRect upper = Grid->DragTitleCellRect(2, title.Left + 1, title.Top + 1);
    EXPECT_EQ(upper.Left, Grid->CellRect(1, 0).Left);
    EXPECT_EQ(upper.Bottom, title.Bottom);
    // A point in the lower half picks up this column alone, and just its lower half.
    TRect lower = Grid->DragTitleCellRect(2, title.Left + 1, title.Bottom - 1);
    EXPECT_EQ(lower.Left, title.Left);
    EXPECT_EQ(lower.Top, title.Top + (title.Bottom - title.Top) / 2);
    // Column 3 has no group, so the point is irrelevant and the full title cell is returned.
    EXPECT_EQ(Grid->DragTitleCellRect(3, 0, 0), Grid->CellRect(3, 0));
    Grid->SetOptions(Grid->GetOptions() - TkxDBGridOptions{dgTitles});
    EXPECT_EQ(Grid->DragTitleCellRect(2, 0, 0), TRect{});
}

TEST_F(KxDBGridTest, TheLastColumnWidensToTheEdgeAndNeverShrinks) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Grid->GetSelected()->SetText(u"ID\t4\tKey\nName\t6\tN\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    const Integer before = Grid->GetColWidths(2);
    Grid->SizeLastColumn();
    EXPECT_GT(Grid->GetColWidths(2), before);
    // At 60 pixels the columns no longer fit, so there is no free space to hand out and a plain
    // fit to the edge would make the last column narrower.
    Grid->SetBounds(10, 10, 60, 200);
    Pump();
    const Integer wide = Grid->GetColWidths(2);
    Grid->SizeLastColumn();
    EXPECT_GE(Grid->GetColWidths(2), wide);
}

TEST_F(KxDBGridTest, MovingAColumnMovesItsLine) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Grid->GetSelected()->SetText(u"ID\t4\tKey\nName\t10\tN\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    Integer from = -1, to = -1;
    // The handler receives positions without the indicator column: moving grid column 2 to 1 is
    // reported as 1 to 0.
    Grid->OnColumnMoved = [&](TObject*, Integer f, Integer t) { from = f, to = t; };
    Grid->MoveColumn(2, 1);
    // The whole line moves with its column, so width and title stay attached to the right field.
    EXPECT_EQ(Grid->GetSelected()->GetText(), u"Name\t10\tN\nID\t4\tKey\n");
    EXPECT_EQ(Grid->FieldName(1), u"Name");
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 0);
}

TEST_F(KxDBGridTest, ProportionalColumnsShareTheClientWidth) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Grid->GetSelected()->SetText(u"ID\t5\tKey\nName\t10\tN\n");
    Grid->SetUseTFields(false);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgProportionalColResize});
    Bind(ds);
    // Adds up the two field columns without their lines. The final check therefore adds 1 for the
    // indicator's line and 2 for the lines of these columns to reach the client width.
    auto total = [this] { return Grid->GetColWidths(1) + Grid->GetColWidths(2); };
    const Integer before = total();
    const Integer narrow = Grid->GetColWidths(1);
    Grid->SetBounds(10, 10, 560, 200);
    Pump();
    EXPECT_GT(Grid->GetColWidths(1), narrow);
    EXPECT_GT(total(), before);
    // The last column takes what is left: its line is the client's last pixel.
    EXPECT_EQ(Grid->GetColWidths(0) + 1 + total() + 2, Grid->GetClientWidth());
}

TEST_F(KxDBGridTest, DraggingTheLastBorderOfAGroupSizesTheGroupInProportion) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"A:Integer", u"B:Integer", u"C:Integer"}, {u"1", u"2", u"3"}});
    Grid->GetSelected()->SetText(u"A\t8\tA\tF\tG\nB\t8\tB\tF\tG\nC\t8\tC\n");
    Grid->SetUseTFields(false);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgProportionalColResize});
    Bind(ds);
    Grid->SetBounds(10, 10, 401, 200); // reference widths from a first layout
    Pump();
    const Integer a = Grid->GetColWidths(1), b = Grid->GetColWidths(2);
    // The lines ask for equal widths, so the two have to start out close; the checks on an even
    // split of the drag depend on it.
    ASSERT_NEAR(a, b, 16);
    // Column 2 is the last of group G, so its border moves the group's right edge and the 40
    // pixels go to both columns, roughly 20 each.
    Grid->DragBorder(2, b, b + 40);
    // Both columns of the group grew, by about half the drag each.
    EXPECT_GT(Grid->GetColWidths(1), a + 10);
    EXPECT_GT(Grid->GetColWidths(2), b + 10);
    // The group must not grow by more than the drag; the 2 pixels allow for rounding the two
    // shares.
    EXPECT_LE(Grid->GetColWidths(1) + Grid->GetColWidths(2), a + b + 40 + 2);
}

// ---- following the dataset

TEST_F(KxDBGridTest, RowsFollowTheBufferedRecords) {
    TDataSet* few = test::BuildNumbered(Form.get(), 3);
    Bind(few);
    EXPECT_EQ(Grid->GetRowCount(), 3 + 1);
    // The buffer count is the number of rows that fit, not the number of records, so it exceeds 3
    // here and stays the same for the 500 records below.
    const Integer visible = Grid->GetDataLink()->GetBufferCount();
    EXPECT_GT(visible, 3);
    TDataSet* many = test::BuildNumbered(Form.get(), 500);
    Source->SetDataSet(nullptr);
    Source->SetDataSet(many);
    Pump();
    EXPECT_EQ(Grid->GetDataLink()->GetBufferCount(), visible);
    EXPECT_EQ(Grid->GetRowCount(), visible + 1);
    TDataSet* empty = test::BuildDataSet(Form.get(), {{u"ID:Integer"}});
    Source->SetDataSet(nullptr);
    Source->SetDataSet(empty);
    Pump();
    EXPECT_EQ(Grid->GetRowCount(), 2); // one empty data row
    Source->SetDataSet(nullptr);
    Source->SetDataSet(many);
    // From record 1 this lands on record visible + 5. The grid scrolls just far enough to show it,
    // which puts it on the last row: with 9 visible rows, record 14 in row 9.
    many->MoveBy(visible + 4);
    EXPECT_EQ(Grid->GetRow(), visible); // the last visible row
    EXPECT_EQ(Grid->GetFieldValue(0), u"" + IntToStr(visible + 5));
}

// One line of the event table. What Arrange causes is thrown away, what Act causes is compared
// with Expected in order, and a null Arrange means that Act starts from the first record.
struct TGridOrderCase {
    const char* Name;
    std::function<void(TDataSet*)> Arrange;
    std::function<void(TDataSet*)> Act;
    std::vector<std::string> Expected;
};

TEST_F(KxDBGridTest, EventsHeardForEachDatasetOperation) {
    // Five rows show, so moving 2 and then 8 goes from record 3 to 11 and scrolls the window,
    // while a single Next stays inside it. No case changes the column, so ColEnter is listened for
    // but not expected. Posting reports nothing, since the field was already reported when it was
    // set.
    const std::vector<TGridOrderCase> table = {
        {"next inside the rows", nullptr, [](TDataSet* d) { d->Next(); }, {"RowChanged", "CellChanged"}},
        {"move past the last row", [](TDataSet* d) { d->MoveBy(2); }, [](TDataSet* d) { d->MoveBy(8); },
         {"TopRowChanged", "RowChanged", "CellChanged"}},
        {"move more than a page", nullptr, [](TDataSet* d) { d->MoveBy(30); },
         {"TopRowChanged", "RowChanged", "CellChanged"}},
        {"last", nullptr, [](TDataSet* d) { d->Last(); }, {"RowChanged", "CellChanged"}},
        {"no move", nullptr, [](TDataSet* d) { d->MoveBy(0); }, {}},
        {"edit", nullptr, [](TDataSet* d) { d->Edit(); }, {}},
        {"field set while editing", [](TDataSet* d) { d->Edit(); },
         [](TDataSet* d) { d->FieldByName(u"Name")->SetAsString(u"x"); }, {"FieldChanged(Name)"}},
        {"post", [](TDataSet* d) { d->Edit(); d->FieldByName(u"Name")->SetAsString(u"x"); },
         [](TDataSet* d) { d->Post(); }, {}},
        {"cancel", [](TDataSet* d) { d->Edit(); }, [](TDataSet* d) { d->Cancel(); }, {}},
        {"insert", nullptr, [](TDataSet* d) { d->Insert(); }, {"RowChanged", "CellChanged"}},
        {"cancel an insert", [](TDataSet* d) { d->Insert(); }, [](TDataSet* d) { d->Cancel(); },
         {"RowChanged", "CellChanged"}},
        // The deleted record's bookmark cannot be compared: the same record.
        {"delete", nullptr, [](TDataSet* d) { d->Delete(); }, {}},
    };
    for (const TGridOrderCase& c : table) {
        SCOPED_TRACE(c.Name);
        TDataSet* ds = test::BuildNumbered(Form.get(), 40);
        Hear();
        Bind(ds);
        // Five rows show.
        Grid->SetBounds(10, 10, 400, Grid->GetRowHeights(0) + 1 + 5 * (Grid->GetDefaultRowHeight() + 1) + 4);
        Pump();
        // Cases that turn on leaving the window assume exactly five rows, so the test stops here
        // if the sizing above gives another number.
        ASSERT_EQ(Grid->GetDataLink()->GetBufferCount(), 5);
        // The first check after binding reports the current row: the
        // table starts after it.
        ds->First();
        if (c.Arrange) c.Arrange(ds);
        // Events still waiting from Arrange have to arrive before the list is cleared, or they
        // would be counted as Act's.
        Pump();
        Heard.clear();
        c.Act(ds);
        Pump();
        EXPECT_EQ(Heard, c.Expected);
        // The handlers come off and the grid lets go of its data before the dataset is deleted, so
        // tearing down one case reports nothing. Hear installs them again in the next round.
        Grid->OnTopRowChanged = nullptr;
        Grid->OnRowChanged = nullptr;
        Grid->OnCellChanged = nullptr;
        Grid->OnColEnter = nullptr;
        Grid->OnFieldChanged = nullptr;
        Grid->SetDataSource(nullptr);
        delete ds;
    }
}

TEST_F(KxDBGridTest, TheAlternativeComparisonReportsARowChangeAfterADelete) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 10);
    Hear();
    Bind(ds);
    ds->First();
    // With this method a deleted record counts as a different one, so the delete that is silent in
    // the table above now reports the new row.
    Grid->SetCompareBookmarksAltMethod(true);
    Heard.clear();
    ds->Delete();
    // There is no pump after the delete, so both events have to come from within the Delete call.
    EXPECT_EQ(Heard, (std::vector<std::string>{"RowChanged", "CellChanged"}));
}

TEST_F(KxDBGridTest, BindingBeforeTheWindowReportsTheCellOnce) {
    // This grid has no parent yet and so no window, unlike the fixture's, which is parented in
    // SetUp. The fixture's own grid stays unbound here.
    auto* grid = new TTestDBGrid(Form.get());
    grid->SetBounds(10, 220, 300, 120);
    grid->OnRowChanged = [this](TObject*) { Heard.push_back("RowChanged"); };
    grid->OnCellChanged = [this](TObject*) { Heard.push_back("CellChanged"); };
    grid->OnColEnter = [this](TObject*) { Heard.push_back("ColEnter"); };
    Source->SetDataSet(test::BuildNumbered(Form.get(), 5));
    grid->SetDataSource(Source);
    // Binding alone reports nothing; the events wait until the grid has a window.
    EXPECT_TRUE(Heard.empty());
    grid->SetParent(Form.get());
    Pump();
    // Giving the grid its parent reports the current position one time, row first, then cell, then
    // column.
    EXPECT_EQ(Heard, (std::vector<std::string>{"RowChanged", "CellChanged", "ColEnter"}));
    EXPECT_EQ(grid->GetRowCount(), 6);
}

// ---- the scroll bar

TEST_F(KxDBGridTest, TheScrollBarShowsAndMovesTheDatasetOfTenRecords) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 10);
    Bind(ds);
    const Integer visible = Grid->GetDataLink()->GetBufferCount();
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Grid->GetHandle(), SB_VERT, si);
    EXPECT_EQ(si.nMin, 1);
    // A Windows scroll bar can reach nMax - nPage + 1 at most, so the page is added to make the
    // last record reachable. With 8 visible rows: 17 - 8 + 1 = 10.
    EXPECT_EQ(si.nMax, 10 + visible - 1);
    EXPECT_EQ(Integer(si.nPage), visible);
    EXPECT_EQ(si.nPos, 1);
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(ds->GetRecNo(), 2);
    Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(ds->GetRecNo(), 10);
    GetScrollInfo(Grid->GetHandle(), SB_VERT, si);
    EXPECT_EQ(si.nPos, 10);
    Grid->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(ds->GetRecNo(), 9);
    Grid->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(ds->GetRecNo(), 1);
    si.fMask = SIF_POS;
    si.nPos = 7;
    // The position is stored in the bar first, because the grid takes it from there and not from
    // the message; the test with a million records depends on this.
    SetScrollInfo(Grid->GetHandle(), SB_VERT, si, FALSE);
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(ds->GetRecNo(), 7);
}

TEST_F(KxDBGridTest, LineScrollsLeaveAnUnchangedAppendedRecord) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 10);
    Bind(ds);
    ds->Append();
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0); // at the end: stays
    EXPECT_EQ(ds->GetState(), dsInsert);
    // Nothing was entered, so moving up cancels the insert instead of posting an empty record, and
    // the count is back at 10.
    Grid->Perform(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(ds->GetRecordCount(), 10);
    ds->Append();
    // Setting a single field is enough to mark the record as changed, which turns the same scroll
    // from a cancel into a post.
    ds->FieldByName(u"ID")->SetAsInteger(11);
    Grid->Perform(WM_VSCROLL, SB_LINEUP, 0); // a changed record is posted by the move
    EXPECT_EQ(ds->GetRecordCount(), 11);
}

TEST_F(KxDBGridTest, TheScrollBarMovesAMillionRecords) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 1000000);
    Hear();
    Bind(ds);
    const Integer visible = Grid->GetDataLink()->GetBufferCount();
    EXPECT_EQ(Grid->GetRowCount(), visible + 1);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Grid->GetHandle(), SB_VERT, si);
    EXPECT_EQ(si.nMax, 1000000 + visible - 1);
    // Past the 16 bits of the message.
    si.fMask = SIF_POS;
    si.nPos = 700000;
    SetScrollInfo(Grid->GetHandle(), SB_VERT, si, FALSE);
    Heard.clear();
    // The message has room for 16 bits, so it carries 700000 - 10 * 65536 = 44640. Landing on
    // record 700000 shows that the full position was read from the bar.
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(700000 & 0xFFFF)), 0);
    EXPECT_EQ(ds->GetRecNo(), 700000);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 700000);
    // The record moves first, then the top row is reported.
    EXPECT_EQ(Heard, (std::vector<std::string>{"RowChanged", "CellChanged", "TopRowChanged"}));
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page moves the dataset by the number of visible rows, not by a fixed step.
    EXPECT_EQ(ds->GetRecNo(), 700000 + visible);
    Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(ds->GetRecNo(), 1000000);
    si.fMask = SIF_POS;
    GetScrollInfo(Grid->GetHandle(), SB_VERT, si);
    EXPECT_EQ(si.nPos, 1000000);
    EXPECT_EQ(Grid->GetRowCount(), visible + 1);
}

// A dataset that reports no record numbers.
class TUnsequencedDataSet : public TClientDataSet {
public:
    using TClientDataSet::TClientDataSet;
    // Without record numbers the grid cannot place the thumb by record and falls back to a small
    // fixed range of positions.
    Boolean IsSequenced() const override { return false; }
};

TEST_F(KxDBGridTest, TheScrollBarOfADatasetWithoutRecordNumbersHasFivePositions) {
    auto* ds = new TUnsequencedDataSet(Form.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->CreateDataSet();
    for (Integer i = 1; i <= 100; ++i) ds->AppendRecord({Variant(i)});
    // Appending leaves the dataset on the last record, so it is moved back for the bar to start at
    // 0.
    ds->First();
    Bind(ds);
    const Integer visible = Grid->GetDataLink()->GetBufferCount();
    // Checks the fixed range from 0 to 4 on each call and returns the position: 0 at the start, 2
    // in between and 4 at the end.
    auto pos = [this] {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        GetScrollInfo(Grid->GetHandle(), SB_VERT, si);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, 4);
        return si.nPos;
    };
    EXPECT_EQ(pos(), 0);
    ds->MoveBy(50);
    EXPECT_EQ(pos(), 2);
    // Record 51, after moving 50 on from the first.
    const Integer at = ds->FieldByName(u"ID")->GetAsInteger();
    // Imitates dropping the thumb at a position: the bar is set first, then the message is sent,
    // as a real drag would leave them.
    auto thumb = [this](Integer p) {
        TScrollInfo si;
        si.fMask = SIF_POS;
        si.nPos = p;
        SetScrollInfo(Grid->GetHandle(), SB_VERT, si, FALSE);
        Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(p)), 0);
    };
    thumb(1); // a page up
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), at - visible);
    thumb(2); // nothing
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), at - visible);
    // The outer positions are jumps: 4 goes to the last record and 0 to the first, while 1 moves
    // by a page and 2 stays put.
    thumb(4);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 100);
    EXPECT_EQ(pos(), 4);
    thumb(0);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 1);
}

TEST_F(KxDBGridTest, TheFooterTakesItsStripFromTheClientArea) {
    Bind(test::BuildNumbered(Form.get(), 50));
    // Read before the footer appears, to show afterwards that it costs visible rows.
    const Integer rows = Grid->GetDataLink()->GetBufferCount();
    Integer footers = 0;
    Grid->OnUpdateFooter = [&](TObject*) { ++footers; };
    Grid->SetFooterHeight(40);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowFooter});
    // The qualified call gives the full client area. The grid's own GetClientRect leaves out the
    // footer, so row layout and buffer count shrink with it.
    const Integer full = Grid->TCustomGrid::GetClientRect().Bottom;
    EXPECT_EQ(Grid->GetClientRect().Bottom, full - 40);
    EXPECT_EQ(Grid->GetFooterRect().Top, full - 40);
    // One pixel more than the height set, although the client area above loses exactly 40.
    EXPECT_EQ(Grid->GetEffectiveFooterHeight(), 41);
    EXPECT_LT(Grid->GetDataLink()->GetBufferCount(), rows);
    // A record that the dataset no longer has asks for new footer values.
    TDataSet* ds = Grid->GetDataLink()->GetDataSet();
    ds->Next();
    // Reset after the move, so that just the delete is counted.
    footers = 0;
    ds->Delete();
    EXPECT_EQ(footers, 1);
}

TEST_F(KxDBGridTest, EscapeDropsTheEditorChangeThenAsksBeforeDiscardingTheRecord) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Bind(ds);
    Grid->SetSelectedField(ds->FieldByName(u"Name"));
    // Two layers of change are built up: "changed" is in the field of the open record, "typed" is
    // still pending in the grid. Reset undoes them one at a time, starting with the pending text.
    ds->Edit();
    ds->FieldByName(u"Name")->SetAsString(u"changed");
    Grid->Type(u"typed");
    Grid->GetDataLink()->Reset();
    EXPECT_FALSE(Grid->GetDataLink()->GetIsFieldModified());
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    // The answer has to be queued before Reset, which asks during the call.
    ScriptedDialogs().Answer(IDNO);
    Grid->GetDataLink()->Reset();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Discard changes to this record?");
    // Answering no keeps the record open with its changes, so the next Reset asks again.
    EXPECT_EQ(ds->GetState(), dsEdit);
    ScriptedDialogs().Answer(IDYES);
    Grid->GetDataLink()->Reset();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    // The yes discards the record's changes, and the value the dataset was built with returns.
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"n1");
}

// ---- cell values, control types and write-back

TEST_F(KxDBGridTest, ControlTypeLinesAreReadByExactName) {
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Done:Boolean"}, {u"1", u"true"}}));
    // Two lines name the field exactly and the third differs in case, so the checks can tell which
    // line each lookup uses.
    Grid->GetControlType()->SetText(u"Done;CheckBox;Yes;No\nDone;CheckBox;Y;N\ndone;CheckBox;a;b\n");
    String on, off;
    ASSERT_TRUE(Grid->IsCheckBox(2, 1, on, off));
    // The checkbox lookup takes the first matching line, while GetControlInfo below takes the
    // last, so duplicate lines give different answers.
    EXPECT_EQ(on, u"Yes");
    EXPECT_EQ(off, u"No");
    String type, params;
    Grid->GetControlInfo(u"Done", type, params);
    EXPECT_EQ(params, u"Y;N"); // the last line wins
    Grid->GetControlInfo(u"DONE", type, params);
    // A name in other letter case matches no line and leaves the type empty.
    EXPECT_EQ(type, u"");
    EXPECT_FALSE(Grid->IsCheckBox(1, 1, on, off));
    EXPECT_FALSE(Grid->IsCheckBox(2, 0, on, off) && Grid->GetFieldCount() == 0);
    String display, address;
    // The text splits at the hash signs: the first part is shown, the second is the address and
    // anything after that is ignored.
    Grid->GetURLLink(u"Home#http://x.test#more", display, address);
    EXPECT_EQ(display, u"Home");
    EXPECT_EQ(address, u"http://x.test");
    Grid->GetURLLink(u"http://y.test", display, address);
    // Text without a hash sign serves as the address itself.
    EXPECT_EQ(address, u"http://y.test");
}

TEST_F(KxDBGridTest, AnEmptyDatasetWithoutInsertCannotBeEdited) {
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)"}}));
    Grid->SetCol(2);
    // Editing an empty dataset would have to insert a record first; with no key options that is
    // not allowed, so the request is refused.
    Grid->SetKeyOptions({});
    EXPECT_FALSE(Grid->CanEditModify());
    // The refusal must not leave an insert or edit half started.
    EXPECT_EQ(Source->GetState(), dsBrowse);
}

TEST_F(KxDBGridTest, AReadOnlyLineOrGridRefusesEditing) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    // The T in the fourth token makes the ID column read-only while the grid as a whole stays
    // editable.
    Grid->GetSelected()->SetText(u"ID\t4\tKey\tT\nName\t10\tN\n");
    Grid->SetUseTFields(false);
    Bind(ds);
    Grid->SetCol(1);
    EXPECT_FALSE(Grid->CanEditModify());
    Grid->SetCol(2);
    // The editor's limit is the size of the string field, so a longer text cannot be typed in the
    // first place.
    EXPECT_EQ(Grid->GetEditLimit(), ds->FieldByName(u"Name")->GetSize());
    Grid->SetReadOnly(true);
    EXPECT_FALSE(Grid->CanEditModify());
    Grid->SetReadOnly(false);
    EXPECT_TRUE(Grid->CanEditModify());
    // Asking whether the cell can be edited has put the dataset into edit state; the refused calls
    // above did not.
    EXPECT_EQ(ds->GetState(), dsEdit);
}

// One text typed into one numeric field. Stored is compared with the plain field text, without the
// display format, so "1,234.50" is expected back as "1234.5".
struct TWriteCase {
    const char* Name;
    const char16_t* Field;
    const char16_t* DisplayFormat;
    const char16_t* Text;
    const char16_t* Stored; // the field's text afterwards; null: the write raises
};

TEST_F(KxDBGridTest, EditorTextIsWrittenThroughDisplayFormats) {
    const TWriteCase cases[] = {
        {"float with thousands and decimals", u"Price", u"#,##0.00", u"1,234.50", u"1234.5"},
        {"float in parentheses is negative", u"Price", u"#,##0.00;(#,##0.00)", u"(12.00)", u"-12"},
        {"float without a format", u"Price", u"", u"7.25", u"7.25"},
        {"float that is no number", u"Price", u"", u"abc", nullptr},
        {"formatted integer", u"Qty", u"#,##0", u"1,200", u"1200"},
        {"formatted integer with a fraction is refused", u"Qty", u"#,##0", u"12.6", nullptr},
        {"integer without a format", u"Qty", u"", u"12.6", nullptr},
    };
    for (const TWriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataSet* ds =
            test::BuildDataSet(Form.get(), {{u"Qty:Integer", u"Price:Float"}, {u"5", u"1.5"}});
        // The cast holds because the cases name just Qty and Price, an integer and a float field.
        // A case for another kind of field would need a different way to set its format.
        auto* field = static_cast<TNumericField*>(ds->FieldByName(c.Field));
        field->SetDisplayFormat(c.DisplayFormat);
        Bind(ds);
        Grid->SetSelectedField(field);
        // Kept for the refusing cases, where the field must come out exactly as it went in.
        const String before = field->GetAsString();
        Grid->Type(c.Text);
        if (c.Stored) {
            Grid->FlushChanges();
            EXPECT_EQ(field->GetAsString(), String(c.Stored));
        } else {
            // A fraction in an integer field is refused, not rounded: "12.6" raises with a format
            // and without one, and never becomes 13.
            EXPECT_THROW(Grid->FlushChanges(), EConvertError);
            EXPECT_EQ(field->GetAsString(), before);
        }
        // Typing opened the record for editing, so it is closed before the grid lets go and the
        // dataset is deleted.
        ds->Cancel();
        Grid->SetDataSource(nullptr);
        delete ds;
    }
}

TEST_F(KxDBGridTest, ADateTakesTheTimeOnlyAsFarAsTheTextCarriesOne) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"When:DateTime"}, {u"2020-01-02 10:30"}});
    Bind(ds);
    TField* when = ds->FieldByName(u"When");
    Grid->SetSelectedField(when);
    // The text carries no time, so the old 10:30 is not kept and the result is midnight of the new
    // day. DateToStr builds the text so that it fits the current date format.
    Grid->Type(DateToStr(EncodeDate(2021, 3, 4)));
    Grid->FlushChanges();
    EXPECT_EQ(when->GetAsDateTime(), EncodeDate(2021, 3, 4));
    Grid->Type(DateTimeToStr(EncodeDate(2021, 3, 5) + EncodeTime(8, 15, 0, 0)));
    Grid->FlushChanges();
    // Date values count in days, so the tolerance of 1e-6 is less than a tenth of a second and
    // covers the rounding of the time part.
    EXPECT_NEAR(when->GetAsDateTime(), EncodeDate(2021, 3, 5) + EncodeTime(8, 15, 0, 0), 1e-6);
    Grid->Type(u"not a date");
    EXPECT_THROW(Grid->FlushChanges(), EConvertError);
    // The failed text leaves the value of the previous write, not the one the dataset started
    // with.
    EXPECT_NEAR(when->GetAsDateTime(), EncodeDate(2021, 3, 5) + EncodeTime(8, 15, 0, 0), 1e-6);
}

TEST_F(KxDBGridTest, MasksRefuseTextBeforeTheFieldIsWritten) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"Code:String(10)", u"Zip:String(10)"}, {u"AB", u"12345"}});
    Grid->SetPictureMaskFromDataSet(false);
    Bind(ds);
    // The expression is registered as "code" yet applies to the field Code, so its lookup ignores
    // case. The last argument becomes the text of the exception.
    Grid->SetRegex(u"code", u"^[A-Z]+$", true, u"Letters only");
    Grid->SetPictureMask(u"Zip", u"#####");
    TField* code = ds->FieldByName(u"Code");
    TField* zip = ds->FieldByName(u"Zip");
    Grid->SetSelectedField(code);
    Grid->Type(u"ab1");
    // Written out as try and catch because the message is checked too, which EXPECT_THROW would
    // not allow.
    try {
        Grid->FlushChanges();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Letters only");
    }
    EXPECT_EQ(code->GetAsString(), u"AB");
    Grid->Type(u"XY");
    Grid->FlushChanges();
    EXPECT_EQ(code->GetAsString(), u"XY");
    Grid->SetSelectedField(zip);
    // The mask asks for five digits; this text is too short and contains a letter.
    Grid->Type(u"12a");
    EXPECT_THROW(Grid->FlushChanges(), EInvalidOperation);
    EXPECT_EQ(zip->GetAsString(), u"12345");
    Grid->Type(u"54321");
    Grid->FlushChanges();
    EXPECT_EQ(zip->GetAsString(), u"54321");
}

TEST_F(KxDBGridTest, AnErrorPostingOnFocusLossIsShownAndTheRecordStaysOpen) {
    TDataSet* ds = test::BuildDataSet(Form.get(), {{u"Qty:Integer", u"Name:String(10)"}, {u"5", u"a"}});
    Bind(ds);
    auto* other = new TEdit(Form.get());
    other->SetBounds(10, 250, 100, 24);
    other->SetParent(Form.get());
    // The grid needs the focus first, otherwise moving it to the edit box would not be a loss of
    // focus for the grid.
    Grid->SetFocus();
    Pump();
    Grid->SetSelectedField(ds->FieldByName(u"Qty"));
    Grid->Type(u"lots");
    // Cleared so that the exception read below can only come from the focus change.
    Application->ClearLastException();
    other->SetFocus();
    Pump();
    // The error is raised while messages are handled, so it reaches the application object and not
    // the test, which has to ask for it there.
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EConvertError");
    // The focus comes back to the grid or to its in-place editor, depending on whether an editor
    // is showing; both count as the grid having it.
    EXPECT_TRUE(Grid->Focused() || (Grid->GetInplaceEditor() && Grid->GetInplaceEditor()->Focused()));
    EXPECT_TRUE(Grid->HasFocus());
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_EQ(ds->FieldByName(u"Qty")->GetAsInteger(), 5);
    // A good text leaves with the focus.
    Grid->Type(u"6");
    other->SetFocus();
    // With a text that converts, the same move goes through and the value is in the field
    // afterwards.
    Pump();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(ds->FieldByName(u"Qty")->GetAsInteger(), 6);
}

TEST_F(KxDBGridTest, LeavingWritesThePendingTextOfAChangedAppendedRecord) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Bind(ds);
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    Grid->SetFocus();
    Pump();
    ds->Append();
    Grid->SetSelectedField(ds->FieldByName(u"Name"));
    Grid->Type(u"fresh");
    other->SetFocus();
    Pump();
    // Leaving writes the typed text into the field but does not post: the appended record stays
    // open, now counting as changed.
    EXPECT_EQ(ds->GetState(), dsInsert);
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"fresh");
}

TEST_F(KxDBGridTest, LeavingCancelsAnUnchangedAppendedRecord) {
    TDataSet* ds = test::BuildNumbered(Form.get(), 3);
    Bind(ds);
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    Grid->SetFocus();
    Pump();
    ds->Append();
    // Nothing was typed this time, so leaving removes the appended record and the count stays at
    // the 3 built above. Typed text is what separates this from the test before.
    other->SetFocus();
    Pump();
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(ds->GetRecordCount(), 3);
}

} // namespace
} // namespace velmora
