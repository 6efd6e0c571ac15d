// The column-selection dialog: what its tree offers (hidden fields only,
// categories from OnAddSelectColumn, an application's own filling), the
// order the checked fields land in Selected, the title menu's add items,
// and the popup editor's floating grid for a nested dataset field.
#include "dbgrid/kxgridselectcolumns.h"

#include "dbgrid/kxdbgrid.h"
#include "dbgrid/kxgridfilter.h"
#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dockform.h"
#include "platform/controls/panels.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace velmora {
namespace {

using Names = std::vector<String>;

// Tests first set which fields the grid shows, then install an answer for the modal dialog and
// open it through the grid or the title menu. While the dialog is up, the answer copies its tree,
// root option and caption into the fixture and checks nodes; the test then compares these copies
// and the grid's Selected list. The copies are needed because they are read after the dialog has
// closed. ShowLines and Answer therefore both come before the call that opens the dialog.
class SelectColumnsTest : public test::ControlsTest {
protected:
    // The source gets its data but the grid is not bound yet. ShowLines binds it once the field
    // list is filled, and other tests bind it directly to get the dataset's own fields.
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
        Grid = new TkxDBGrid(Form.get());
        Grid->SetName(u"Grid1");
        Grid->SetControlInfoInDataset(false);
        Grid->SetBounds(10, 10, 560, 220);
        Grid->SetParent(Form.get());
        Data = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)",
                                                u"Born:Date", u"Zone:String(4)"},
                                               {u"1", u"Ann", u"Oslo", u"1970-03-05", u"N"},
                                               {u"2", u"Bob", u"Rome", u"1980-07-01", u"S"}});
        Source->SetDataSet(Data);
    }
    // The modal handler holds a pointer to this fixture, so it is removed before anything else
    // goes.
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Form.reset();
        ControlsTest::TearDown();
    }
    // The grid shows the fields of Lines, from its field list.
    void ShowLines(std::initializer_list<const char16_t*> Lines) {
        // Makes the columns come from Selected rather than from the dataset's fields. Each line
        // holds field name, width and label, separated by tabs.
        Grid->SetUseTFields(false);
        Grid->GetSelected()->Clear();
        for (const char16_t* line : Lines) Grid->GetSelected()->Add(line);
        Grid->SetDataSource(Source);
        // When the grid is bound already, as in the second and later rounds of a loop, setting the
        // same source may change nothing, so the layout is rebuilt explicitly.
        Grid->LayoutChanged();
        Pump();
    }
    // Takes the text before the first tab, so the line for ID with width 5 gives ID. A line
    // without a tab is taken whole.
    Names SelectedNames() {
        Names names;
        for (Integer i = 0; i < Grid->GetSelected()->GetCount(); ++i) {
            const String line = Grid->GetSelected()->GetStrings(i);
            names.push_back(line.substr(0, line.find(u'\t')));
        }
        return names;
    }
    // Answers the dialog: records what its tree holds, checks the nodes
    // whose field names (or category texts) are given, and closes it.
    void Answer(Names Check, TModalResult Result = mrOk) {
        // The names and the result are captured by value, since the handler runs after Answer has
        // returned.
        SetModalFormHandler([this, Check, Result](TCustomForm* f) {
            auto* form = dynamic_cast<TkxGridSelectColumnsForm*>(f);
            ASSERT_NE(form, nullptr);
            Caption = form->GetCaption();
            // The handler can run more than once in a test, and nodes from an earlier dialog must
            // not remain.
            Tree.clear();
            TkxSelectColumnsTreeView* tree = form->TreeView1;
            ShowRoot = tree->GetOptions().Contains(kxtvoShowRoot);
            // GetNext walks the whole tree from top to bottom, children included, and not just the
            // top level.
            for (TkxTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
                auto* node = static_cast<TkxSelectColumnsTreeNode*>(n);
                // A category has no field, so it is known by its text. The same key serves for
                // recording the node and for finding the nodes to check.
                const String key = node->GetIsCategory() ? node->GetText() : node->GetFieldName();
                // One dot for each level, with categories in brackets: Born under a category Place
                // is recorded as .Born after [Place].
                Tree.push_back(String(node->GetLevel(), u'.') + (node->GetIsCategory() ? u"[" + key + u"]" : key));
                for (const String& c : Check)
                    if (c == key) node->SetChecked(true);
            }
            // The OK click runs the form's own OK code. On Cancel the nodes have been checked but
            // that code is skipped, so nothing may be added.
            if (Result == mrOk) form->OKBtn->Click();
            form->SetModalResult(Result);
        });
    }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDBGrid* Grid = nullptr;
    TClientDataSet* Data = nullptr;
    // The last dialog's nodes, root option and caption as copied by Answer; they keep their values
    // until the next dialog.
    Names Tree;
    Boolean ShowRoot = false;
    String Caption;
};

TEST_F(SelectColumnsTest, CheckedFieldsLandNextToTheColumnInTheirOrder) {
    struct Case {
        const char* What;
        // The field next to which the checked ones are placed. It need not have a column, and
        // Nothing in the table is such a name.
        const char16_t* At;
        Boolean Before;
        Names Check;
        Names Expected;
    };
    const Case cases[] = {
        // Each insertion goes straight after the column: reverse tree order.
        {"after", u"ID", false, {u"City", u"Zone"}, {u"ID", u"Zone", u"City", u"Name"}},
        // Straight before it: tree order.
        {"before", u"Name", true, {u"City", u"Zone"}, {u"ID", u"City", u"Zone", u"Name"}},
        {"one field after the last", u"Name", false, {u"Born"}, {u"ID", u"Name", u"Born"}},
        // A field without column: after the placeholder is the top, before it the end.
        {"after no column", u"Nothing", false, {u"City", u"Zone"}, {u"Zone", u"City", u"ID", u"Name"}},
        {"before no column", u"Nothing", true, {u"City", u"Zone"}, {u"ID", u"Name", u"City", u"Zone"}},
        {"nothing checked", u"ID", false, {}, {u"ID", u"Name"}},
    };
    // Takes the first case: City goes in after ID and gives ID, City, Name; Zone then also goes in
    // directly after ID and gives ID, Zone, City, Name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Starts each case from the same two columns, as the case before has added to the list.
        ShowLines({u"ID\t5\tID", u"Name\t10\tName"});
        Answer(c.Check);
        // True means the dialog was confirmed, not that a column was added, so the case with
        // nothing checked returns true as well.
        EXPECT_TRUE(Grid->ExecuteSelectGridColumnsDialog(c.At, c.Before));
        // The hidden fields, sorted by their labels.
        EXPECT_EQ(Tree, (Names{u"Born", u"City", u"Zone"}));
        EXPECT_EQ(SelectedNames(), c.Expected);
        // The list alone is not enough: the grid must have made visible columns from the new
        // lines.
        for (const String& name : c.Check) EXPECT_TRUE(Grid->ColumnByName(name)->GetVisible());
    }
}

TEST_F(SelectColumnsTest, CancelAddsNothingAndAFullGridOpensAnEmptyDialog) {
    ShowLines({u"ID\t5\tID", u"Name\t10\tName"});
    // City is checked before the dialog is cancelled, so an unchanged list proves that checks
    // count only on OK.
    Answer({u"City"}, mrCancel);
    EXPECT_FALSE(Grid->ExecuteSelectGridColumnsDialog(u"ID", false));
    EXPECT_EQ(SelectedNames(), (Names{u"ID", u"Name"}));

    // All five fields are shown, which leaves the tree nothing to offer. The dialog still opens
    // and can be confirmed.
    ShowLines({u"ID\t5\tID", u"Name\t10\tName", u"City\t10\tCity", u"Born\t10\tBorn", u"Zone\t4\tZone"});
    // The caption is set before the dialog is opened, which takes it from the shared text
    // settings.
    kxInternational->GetGridTitleMenu()->SetSelectColumnsDialogCaption(u"Pick columns");
    Answer({});
    EXPECT_TRUE(Grid->ExecuteSelectGridColumnsDialog(u"ID", false));
    EXPECT_TRUE(Tree.empty());
    EXPECT_EQ(Caption, u"Pick columns");
    EXPECT_EQ(SelectedNames().size(), 5u);
}

TEST_F(SelectColumnsTest, OnAddSelectColumnGroupsAndSkipsFields) {
    // Only ID is shown, so the other four fields are hidden and can be offered.
    ShowLines({u"ID\t5\tID"});
    std::vector<String> offered;
    // The arguments must arrive fresh for each field. If a group or a refusal carried over from
    // the field before, the first two checks would fail.
    Grid->OnAddSelectColumn = [&](TObject*, TField* F, String& Groups, Boolean& CanAdd) {
        EXPECT_TRUE(Groups.empty());
        EXPECT_TRUE(CanAdd);
        offered.push_back(F->GetFieldName());
        // Zone is refused and gets no node, though the event is still raised for it. City and Born
        // name the same category in different case.
        if (F->GetFieldName() == u"Zone") CanAdd = false;
        if (F->GetFieldName() == u"City") Groups = u"Place";
        if (F->GetFieldName() == u"Born") Groups = u"PLACE";
    };
    // Only the category is checked, and that has to check the fields under it.
    Answer({u"Place"});
    EXPECT_TRUE(Grid->ExecuteSelectGridColumnsDialog(u"ID", false));
    EXPECT_EQ(offered, (Names{u"Name", u"City", u"Born", u"Zone"})) << "field order, hidden fields only";
    // One category for both spellings; the unchecked Name stays out.
    EXPECT_EQ(Tree, (Names{u"Name", u"[Place]", u".Born", u".City"}));
    // With categories in the tree the root lines are shown, so that a category can be opened and
    // closed.
    EXPECT_TRUE(ShowRoot);
    // Both fields go in directly after ID: Born first, then City in front of it. This is the
    // reverse of their order in the tree.
    EXPECT_EQ(SelectedNames(), (Names{u"ID", u"City", u"Born"}));
}

TEST_F(SelectColumnsTest, AnApplicationFillsTheTreeItself) {
    ShowLines({u"ID\t5\tID", u"Name\t10\tWho"});
    // With DoDefault cleared the grid adds no nodes of its own, so the tree holds just what the
    // handler puts in.
    Grid->OnInitSelectColumnsDialog = [](TCustomForm*, TkxSelectColumnsTreeView* Tree, Boolean& DoDefault) {
        DoDefault = false;
        Tree->AddField(u"", u"Zone");
        Tree->AddField(u"", u"zone");         // listed already
        Tree->AddField(u"Shown", u"Name");    // the grid shows it: no category either
        Tree->AddField(u"Where", u"City");
        // An unknown field name is an error and not skipped silently, unlike a field that is
        // listed or shown already.
        EXPECT_THROW(Tree->AddField(u"", u"Missing"), EDatabaseError);
    };
    // Mixes a field at the top level with a category, to show that both ways of checking work in a
    // tree the application filled.
    Answer({u"Zone", u"Where"});
    // Each field goes in straight before Name, so the tree order Zone, City is kept.
    EXPECT_TRUE(Grid->ExecuteSelectGridColumnsDialog(u"Name", true));
    EXPECT_EQ(Tree, (Names{u"Zone", u"[Where]", u".City"}));
    EXPECT_TRUE(ShowRoot);
    EXPECT_EQ(SelectedNames(), (Names{u"ID", u"Zone", u"City", u"Name"}));
}

TEST_F(SelectColumnsTest, TheTitleMenuAddsColumnsThroughTheDialog) {
    Grid->SetDataSource(Source); // the dataset's own fields
    Pump();
    Grid->GetTitleMenuAttributes()->SetMenuEnabled(true);
    Grid->GetTitleMenuAttributes()->SetOptions(TkxSortFilterOptions{sfoSortAscending, sfoSelectColumns});
    auto* menu = static_cast<TkxFormGridFilterTypes*>(Grid->FormGridFilterTypesNeeded());
    // Sets the column and runs the popup handler, as an opened title menu would. It captures by
    // reference, so it is only usable inside this test.
    auto open = [&](const String& Field) {
        menu->Column = Grid->ColumnByName(Field);
        menu->PopupFilterMenuPopup(menu->PopupFilterMenu);
    };
    open(u"City");
    // Hides two columns so that the dialog has fields to offer; the menu has to be reopened on
    // each column first.
    menu->RemoveColumn1->Click();
    open(u"Zone");
    menu->RemoveColumn1->Click();
    EXPECT_FALSE(Grid->ColumnByName(u"City")->GetVisible());

    std::vector<Boolean> asked;
    // Records the side but leaves the last argument as it came, and the dialog opens all the same:
    // adding is allowed unless a handler refuses it.
    Grid->OnBeforeMenuColumnAdd = [&](TObject*, const String& Name, Boolean Before, Boolean&) {
        EXPECT_EQ(Name, u"ID");
        asked.push_back(Before);
    };
    open(u"ID");
    // Refreshes the add items. They must be enabled now, as City and Zone are hidden.
    menu->AddRemoveColumns1->Click();
    ASSERT_TRUE(menu->AddColumnsAfter1->GetEnabled());
    Answer({u"Zone"});
    menu->AddColumnsAfter1->Click();
    EXPECT_EQ(Tree, (Names{u"City", u"Zone"}));
    // Selected was not filled by this test, yet after the add it lists all the shown columns in
    // order, with Zone after ID and the still hidden City left out.
    EXPECT_EQ(SelectedNames(), (Names{u"ID", u"Zone", u"Name", u"Born"}));
    EXPECT_TRUE(Grid->ColumnByName(u"Zone")->GetVisible());
    EXPECT_EQ(Grid->GetColumn(1)->GetFieldName(), u"Zone");

    open(u"ID");
    Answer({u"City"});
    // Of the two removed fields only City is left to offer, and it goes in front of ID to become
    // the first column.
    menu->AddColumnsBefore1->Click();
    EXPECT_EQ(SelectedNames(), (Names{u"City", u"ID", u"Zone", u"Name", u"Born"}));
    EXPECT_EQ(Grid->GetColumn(0)->GetFieldName(), u"City");
    EXPECT_EQ(asked, (std::vector<Boolean>{false, true}));
}

TEST_F(SelectColumnsTest, ALineWithoutAWidthTakesTheFieldsWidth) {
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgNoLimitColSize});
    ShowLines({u"ID\t5\tID", u"Name\t10\tName"});
    // A column is as wide as its characters times the width of one digit, plus 4 pixels. With ID
    // at 5 characters, a width of 39 would give (39 - 4) / 5 = 7.
    const Integer zero = (Grid->GetColWidths(1) - 4) / 5;
    ASSERT_GT(zero, 0);
    Grid->GetSelected()->Clear();
    // Three ways to leave out the width: an empty part between tabs, a line with just the name,
    // and an empty part followed by more parts. None of them may raise an error when the text is
    // read as a number.
    Grid->GetSelected()->Add(u"ID\t\tID");
    Grid->GetSelected()->Add(u"City");
    Grid->GetSelected()->Add(u"Zone\t\tZone\tF");
    EXPECT_NO_THROW(Grid->LayoutChanged());
    EXPECT_NO_THROW(Pump());
    // The indicator column and three fields. Column 0 is the indicator, so the field widths are
    // read from 1 to 3.
    ASSERT_EQ(Grid->GetColCount(), 4);
    const Integer widths[] = {Data->FieldByName(u"ID")->GetDisplayWidth(),
                              Data->FieldByName(u"City")->GetDisplayWidth(),
                              Data->FieldByName(u"Zone")->GetDisplayWidth()};
    // The same formula with the field's display width: at 7 pixels a digit, a display width of 4
    // gives 4 * 7 + 4 = 32.
    for (Integer c = 1; c <= 3; ++c) EXPECT_EQ(Grid->GetColWidths(c), widths[c - 1] * zero + 4) << c;
}

// ---- the popup editor

class PopupEditorTest : public SelectColumnsTest {
protected:
    // Builds a dataset with a nested one in its Lines field and puts it in place of the data from
    // the base fixture. The nested dataset can only be linked after CreateDataSet, when the field
    // object exists.
    void SetUp() override {
        SelectColumnsTest::SetUp();
        Orders = new TClientDataSet(Form.get());
        Orders->GetFieldDefs()->Add(u"Name", ftString, 10);
        Orders->GetFieldDefs()->Add(u"Lines", ftDataSet);
        Orders->CreateDataSet();
        Lines = new TClientDataSet(Form.get());
        Lines->GetFieldDefs()->Add(u"Item", ftString, 10);
        Lines->SetDataSetField(static_cast<TDataSetField*>(Orders->FieldByName(u"Lines")));
        test::AppendRows(Orders, {{u"first"}});
        Orders->First();
        // The nested dataset shows the rows of the current order, so the order is added and made
        // current first. The nested row belongs to that order, and posting the order stores it.
        Lines->Open();
        Lines->AppendRecord({u"a"});
        Orders->Post();
        Source->SetDataSet(Orders);
        Grid->SetDataSource(Source);
        Pump();
    }
    // The popup grid is owned by the grid it was opened from, so it is found among that grid's
    // components. The count shows whether a call made a new one or used the old one again.
    std::vector<TkxCustomDBGrid*> PopupGrids() {
        std::vector<TkxCustomDBGrid*> grids;
        for (Integer i = 0; i < Grid->GetComponentCount(); ++i)
            if (auto* g = dynamic_cast<TkxCustomDBGrid*>(Grid->GetComponents(i))) grids.push_back(g);
        return grids;
    }
    TClientDataSet* Orders = nullptr;
    TClientDataSet* Lines = nullptr;
};

TEST_F(PopupEditorTest, ANestedFieldOpensOneFloatingGridThatIsShownAgain) {
    // Set before the popup is made, so that the check further down can see the colour being taken
    // over.
    Grid->SetColor(clYellow);
    Grid->ShowPopupEditor(Grid->ColumnByName(u"Name"), INT_MIN, INT_MIN);
    EXPECT_TRUE(PopupGrids().empty()) << "not a nested dataset field";

    // The first call for the nested field creates the grid and its window at the given screen
    // position.
    Grid->ShowPopupEditor(Grid->ColumnByName(u"Lines"), 200, 150);
    ASSERT_EQ(PopupGrids().size(), 1u);
    TkxCustomDBGrid* popup = PopupGrids()[0];
    // The popup is of the same class as its grid, so a derived grid would get a popup of its own
    // kind.
    EXPECT_EQ(popup->ClassType(), Grid->ClassType());
    EXPECT_EQ(popup->GetDataLink()->GetDataSet(), Lines);
    EXPECT_TRUE(popup->GetFloating());
    EXPECT_EQ(popup->GetDragKind(), dkDock);
    EXPECT_EQ(popup->GetAlign(), alClient);
    EXPECT_EQ(popup->GetColor(), clYellow);
    // While it floats, the popup is docked in a window of its own. The pointer is used again after
    // the window is closed, which works because closing hides it and does not destroy it.
    TWinControl* window = popup->GetHostDockSite();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<TCustomDockForm*>(window), nullptr);
    EXPECT_TRUE(window->GetVisible());
    // The position is that of the client area, so the window's caption and border lie outside it.
    EXPECT_EQ(window->ClientToScreen({0, 0}), (TPoint{200, 150}));

    // Closing the window hides it; the next call shows the same grid again.
    static_cast<TCustomForm*>(window)->Close();
    Pump();
    EXPECT_FALSE(window->GetVisible());
    Grid->ShowPopupEditor(Grid->ColumnByName(u"Lines"), INT_MIN, INT_MIN);
    ASSERT_EQ(PopupGrids().size(), 1u);
    // The same object must come back, with its window visible and the focus in the popup.
    EXPECT_EQ(PopupGrids()[0], popup);
    EXPECT_TRUE(window->GetVisible());
    EXPECT_TRUE(popup->Focused());

    // Dragged by its window's caption onto a dock site of the form, it docks
    // there, and the next call focuses it where it is.
    auto* site = new TPanel(Form.get());
    site->SetBounds(10, 240, 560, 150);
    site->SetParent(Form.get());
    // Without this the panel would not accept the drop and the popup would go on floating.
    site->SetDockSite(true);
    Pump();
    // Starts 4 pixels above the client area, which is inside the window's caption, and ends within
    // the panel.
    test::DragTo(window->ClientToScreen({20, -4}), site->ClientToScreen({50, 50}));
    Pump();
    EXPECT_EQ(popup->GetParent(), site);
    EXPECT_EQ(popup->GetHostDockSite(), site);
    // Now that it is docked, the call must leave it in the panel and only move the focus to it.
    Grid->ShowPopupEditor(Grid->ColumnByName(u"Lines"), INT_MIN, INT_MIN);
    EXPECT_EQ(PopupGrids().size(), 1u);
    EXPECT_TRUE(popup->Focused());
}

} // namespace
} // namespace velmora
