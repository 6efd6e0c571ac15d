/*
 * Checks the design-time editing of field layouts, from the function that rebuilds a Selected list
 * and opens the field dialog to the component and property editors that lead there. A test first
 * queues a reply with Answer, which inspects the dialog and closes it with OK or Cancel, and then
 * calls the editor, because the call does not return until the dialog is closed. Results are read
 * back from the tab-separated lines of the list, from the fields of the shared table and from the
 * message texts that ScriptedDialogs recorded. The fixture builds form, designer, table and data
 * source anew for each test.
 */
#include "design/kxprpedt.h"

#include "dbgrid/kxdbgrid.h"
#include "lookup/kxdblook.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/data/field.h"
#include "platform/design/designintf.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A grid that counts the layouts it redoes from Selected.
class TCountingGrid : public TkxDBGrid {
public:
    using TkxDBGrid::TkxDBGrid;
    // Counts first and then passes on to the base, so the grid still takes over its list while a
    // test compares Applied before and after a call.
    void ApplySelected() override {
        ++Applied;
        TkxDBGrid::ApplySelected();
    }
    Integer Applied = 0;
};

// Copies the strings out, so that a whole list can be compared in one expectation, order included.
std::vector<String> Lines(TStrings* S) {
    std::vector<String> v;
    for (Integer i = 0; i < S->GetCount(); ++i) v.push_back(S->GetStrings(i));
    return v;
}

class FieldLayoutTest : public test::DesignTest {
protected:
    // Gives CustNo a width and Name a label that differ from what the tests put into old list
    // lines. A rebuilt line therefore shows whether a value came from the field or from the old
    // list.
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Table = test::BuildTable(Root.get(), {u"CustNo:Integer", u"Name:String", u"City:String"}, {{u"1", u"Smith"}});
        Table->SetName(u"Table1");
        Table->FieldByName(u"CustNo")->SetDisplayWidth(6);
        Table->FieldByName(u"Name")->SetDisplayLabel(u"Customer");
        Source = new TDataSource(Root.get());
        Source->SetDataSet(Table);
    }
    // The designer holds a plain pointer to the form, so it goes first. Deleting the form then
    // frees the table, the data source and the other components it owns.
    void TearDown() override {
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    // The dialog's run: what it shows is handed to Check, then OK or Cancel.
    void Answer(Boolean Ok, std::function<void(TSelFieldsForm*)> Check = nullptr) {
        // Ok and Check are captured by copy, because the handler runs after Answer has returned,
        // when the dialog opens.
        Responder.OnModalForm([Ok, Check](TCustomForm* F) {
            auto* f = dynamic_cast<TSelFieldsForm*>(F);
            ASSERT_NE(f, nullptr);
            if (Check) Check(f);
            f->SetModalResult(Ok ? mrOk : mrCancel);
        });
    }
    static std::vector<String> Shown(TSelFieldsForm* F) { return Lines(F->DstList->GetItems()); }
    // The grid starts without a data source, and Root owns it, so a test must not delete it.
    TCountingGrid* NewGrid() {
        auto* g = new TCountingGrid(Root.get());
        g->SetName(u"Grid1");
        g->SetParent(Root.get());
        return g;
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
    // Table and Source are owned by Root and dangle once TearDown has reset it.
    test::TkxTable* Table = nullptr;
    TDataSource* Source = nullptr;
};

// A rebuild takes order, width and title from the data set's fields, and flag and group from the
// old line of the same name. The old Name line with 40, Old, T and grp comes back as 20, Customer,
// T and grp, and moves behind CustNo. City is hidden and drops out, although the old list had it.
TEST_F(FieldLayoutTest, RebuildKeepsFlagAndGroupAndSkipsHiddenFields) {
    Table->FieldByName(u"City")->SetVisible(false);
    TStringList list;
    list.Add(u"Name\t40\tOld\tT\tgrp");
    list.Add(u"CustNo\t9\tNo"); // three tokens: the flag and group come back empty
    list.Add(u"City\t5\tTown\tF");
    Boolean use = true;
    Answer(true, [](TSelFieldsForm* f) { EXPECT_EQ(Shown(f), (std::vector<String>{u"CustNo", u"Name"})); });
    ASSERT_TRUE(EditSelectedFieldsProperty(Table, &list, Table, Designer.get(), true, use, sptNone));
    EXPECT_EQ(Lines(&list), (std::vector<String>{u"CustNo\t6\tCustNo\t\t", u"Name\t20\tCustomer\tT\tgrp"}));
    EXPECT_GT(Designer->GetModifiedCount(), 0);

    // With an empty list there is no old flag to keep, so the flag becomes F. For
    // sptObjectViewType the width is written as 0, even for CustNo with its 6, and the line ends
    // after the flag without a group part.
    TStringList objects;
    use = false;
    Answer(true);
    ASSERT_TRUE(EditSelectedFieldsProperty(Table, &objects, Table, nullptr, true, use, sptObjectViewType));
    EXPECT_EQ(Lines(&objects), (std::vector<String>{u"CustNo\t0\tCustNo\tF", u"Name\t0\tCustomer\tF"}));
}

// The dialog already shows the three rebuilt fields, yet Cancel has to bring back the single old
// line, so the rebuild must not cost the caller its list.
TEST_F(FieldLayoutTest, CancelAfterARebuildLeavesTheOldList) {
    TStringList list;
    list.Add(u"Name\t40\tOld\tT\tgrp");
    Boolean use = true;
    Answer(false, [](TSelFieldsForm* f) {
        EXPECT_EQ(Shown(f), (std::vector<String>{u"CustNo", u"Name", u"City"}));
    });
    EXPECT_FALSE(EditSelectedFieldsProperty(Table, &list, Table, Designer.get(), true, use, sptNone));
    EXPECT_EQ(Lines(&list), (std::vector<String>{u"Name\t40\tOld\tT\tgrp"}));
    EXPECT_TRUE(use);
    EXPECT_EQ(Table->FieldByName(u"Name")->GetDisplayLabel(), u"Customer");
}

// No Answer is queued here, since the refusal comes as a message before a dialog would open. The
// data set is neither open nor does it have fields to build lines from.
TEST_F(FieldLayoutTest, ClosedDataSetWithoutFieldsRefusesARebuild) {
    auto* closed = new TClientDataSet(Root.get());
    TStringList list;
    Boolean use = true;
    EXPECT_FALSE(EditSelectedFieldsProperty(closed, &list, closed, Designer.get(), true, use, sptNone));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text,
              u"DataSet for this component must be active or have persistent fields to edit design.");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FieldLayoutTest, GridOpensOnItsListOrARebuildAndReappliesOnCancel) {
    TCountingGrid* grid = NewGrid();
    grid->SetDataSource(Source);
    grid->SetUseTFields(false);
    grid->GetSelected()->Add(u"City\t8\tTown\tF\t");
    TkxDBGridComponentEditor editor(grid, Designer.get());
    // Taken after the set-up calls, which may themselves have applied the list, so that the
    // expectation below counts just what Edit adds.
    const Integer appliedBefore = grid->Applied;

    // UseTFields False and a list: no rebuild; Cancel re-applies the list
    Answer(false, [](TSelFieldsForm* f) { EXPECT_EQ(Shown(f), (std::vector<String>{u"City"})); });
    editor.Edit();
    EXPECT_EQ(grid->Applied, appliedBefore + 1);
    EXPECT_EQ(Lines(grid->GetSelected()), (std::vector<String>{u"City\t8\tTown\tF\t"}));

    // UseTFields True: rebuilt before the dialog, taken on OK
    grid->SetUseTFields(true);
    Answer(true, [](TSelFieldsForm* f) { EXPECT_EQ(Shown(f).size(), 3u); });
    TSelectedFieldsProperty property(Designer.get(), 1);
    // The entry points at the Name property, whose value is Grid1, but GetValue answers kxDBGrid.
    // The text shown therefore does not depend on the property's own value.
    property.SetPropEntry(0, grid, GetPropInfo(grid, u"Name"));
    EXPECT_EQ(property.GetValue(), u"kxDBGrid");
    EXPECT_TRUE(property.GetAttributes().Contains(paDialog));
    property.Edit();
    EXPECT_EQ(grid->GetSelected()->GetCount(), 3);
    EXPECT_TRUE(grid->GetUseTFields());
}

// The cases run in order and share their components: the first needs the grid without a data
// source, and the second then gives it one that has no data set. Moving the second to the front
// would change the message of the first.
TEST_F(FieldLayoutTest, MissingDataSourceOrDataSetTellsWhichAndOpensNothing) {
    TCountingGrid* grid = NewGrid();
    auto* combo = new TkxDBCustomLookupCombo(Root.get());
    auto* dialog = new TkxRecordViewDialog(Root.get());
    auto* panel = new TkxRecordViewPanel(Root.get());
    panel->SetParent(Root.get());
    auto* empty = new TDataSource(Root.get());
    // Run opens the editor under test, and Text is the message it must produce.
    struct Case {
        std::function<void()> Run;
        const Char* Text;
    };
    const std::vector<Case> cases = {
        {[&] { TkxDBGridComponentEditor(grid, Designer.get()).Edit(); }, u"Grid requires a DataSource"},
        {[&] {
             grid->SetDataSource(empty);
             TkxDBGridComponentEditor(grid, Designer.get()).Edit();
         },
         u"Grid requires a DataSet"},
        {[&] { TkxDBLookupDisplayComponentEditor(combo, Designer.get()).Edit(); }, u"Missing LookupTable"},
        {[&] {
             TkxDBLookupDisplayProperty p(Designer.get(), 1);
             p.SetPropEntry(0, dialog, GetPropInfo(dialog, u"Selected"));
             p.Edit();
         },
         u"DataSet required to customize RecordViewDialog Layout."},
        {[&] {
             // The same property class as in the case before, now on a panel: the message names
             // the kind of component.
             TkxDBLookupDisplayProperty p(Designer.get(), 1);
             p.SetPropEntry(0, panel, GetPropInfo(panel, u"Selected"));
             p.Edit();
         },
         u"DataSet required to customize RecordViewPanel Layout."},
        {[&] { TkxRecordViewPanelComponentEditor(panel, Designer.get()).Edit(); },
         u"Component requires a DataSourc/DataSet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        // Asked keeps growing over the cases, so each is measured against the count before it;
        // exactly one new message is expected.
        const size_t before = ScriptedDialogs().Asked().size();
        c.Run();
        ASSERT_EQ(ScriptedDialogs().Asked().size(), before + 1);
        EXPECT_EQ(ScriptedDialogs().Asked().back().Text, c.Text);
    }
}

// Both editors start from the same empty Selected. The component editor shows it as it is, while
// the property fills it from the table first.
TEST_F(FieldLayoutTest, LookupComboDoubleClickNeverRebuildsItsPropertyDoes) {
    auto* combo = new TkxDBCustomLookupCombo(Root.get());
    combo->SetParent(Root.get());
    combo->SetLookupTable(Table);
    TkxDBLookupDisplayProperty property(Designer.get(), 1);
    property.SetPropEntry(0, combo, GetPropInfo(combo, u"Name"));
    EXPECT_EQ(property.GetValue(), u"");

    // the double click opens on the empty list
    Answer(false, [](TSelFieldsForm* f) { EXPECT_TRUE(Shown(f).empty()); });
    // This run is cancelled, which leaves Selected empty for the property's turn below.
    TkxDBLookupDisplayComponentEditor(combo, Designer.get()).Edit();
    // the property rebuilds an empty list
    Answer(true, [](TSelFieldsForm* f) { EXPECT_EQ(Shown(f).size(), 3u); });
    property.Edit();
    ASSERT_EQ(combo->GetSelected()->GetCount(), 3);
    // Once Selected has lines, the value is the first of them. A line built without an old one has
    // the flag F and an empty group, hence the tab at the end.
    EXPECT_EQ(property.GetValue(), u"CustNo\t6\tCustNo\tF\t");
}

TEST_F(FieldLayoutTest, RecordViewPanelRebuildsAndDataSetEditsItsFields) {
    auto* panel = new TkxRecordViewPanel(Root.get());
    panel->SetParent(Root.get());
    panel->SetDataSource(Source);
    // The dialog adapts to the kind of component, so the type handed to it matters as well as the
    // list.
    Answer(true, [](TSelFieldsForm* f) { EXPECT_EQ(f->propertyType, sptRecordViewType); });
    TkxRecordViewPanelComponentEditor(panel, Designer.get()).Edit();
    EXPECT_EQ(panel->GetSelected()->GetCount(), 3);

    // Here the component is the data set itself, so the edits end up in its fields.
    TkxTableDisplayProperty display(Designer.get(), 1);
    display.SetPropEntry(0, Table, GetPropInfo(Table, u"ControlType"));
    EXPECT_EQ(display.GetValue(), u"<Display>");
    Answer(true, [](TSelFieldsForm* f) {
        EXPECT_EQ(f->propertyType, sptDataSetType);
        f->DstList->SetItemIndex(1);
        // Row 1 is Name in the table's order. SelectDest makes it the current field, and without
        // that the title below would belong to another one.
        f->SelectDest(1);
        f->DisplayTitle->SetText(u"Client");
    });
    display.Edit();
    EXPECT_EQ(Table->FieldByName(u"Name")->GetDisplayLabel(), u"Client");
}

TEST_F(FieldLayoutTest, AComponentThatIsNoDataSetIsAnInvalidCast) {
    TStrings* list = nullptr;
    TDataSet* dataSet = nullptr;
    TComponent other(nullptr);
    EXPECT_THROW(GetComponentFieldList(&other, list, dataSet), EInvalidCast);
    // A data set has no Selected list to offer, so list stays null while dataSet receives the
    // component itself. Callers must be ready for a null list.
    GetComponentFieldList(Table, list, dataSet);
    EXPECT_EQ(dataSet, Table);
    EXPECT_EQ(list, nullptr);
}

} // namespace
} // namespace velmora
