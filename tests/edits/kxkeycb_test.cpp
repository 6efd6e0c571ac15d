/*
 * Checks a combo that lists the fields of a dataset and sorts the dataset by the field picked. The
 * fixture builds a small client dataset and a data source on a form that owns them, and each test
 * adds a combo bound to that source. From there the tests pick fields by key, narrow the list
 * through a host grid, or close the list and then free the source.
 */
#include "edits/kxkeycb.h"
#include "platform/classes/publishing.h"

#include "platform/classes/stringlist.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {

// A host standing in for the pack's grid: it publishes the list of the
// fields it shows, one "name<TAB>..." line per field.
class TKeyHostGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TKeyHostGrid, TCustomGrid)
public:
    explicit TKeyHostGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
    TStringList* GetSelected() const { return FSelected.get(); }
    // Copies the lines into the grid's own list, so the caller keeps ownership of the list it
    // passes.
    void SetSelected(TStringList* Value) { FSelected->Assign(Value); }

private:
    std::unique_ptr<TStringList> FSelected = std::make_unique<TStringList>();
};

// The combo cannot know this test class, so the property name is its only way to the list.
VELMORA_PUBLISHED(TKeyHostGrid) { r.Property(u"Selected", &TKeyHostGrid::GetSelected, &TKeyHostGrid::SetSelected); }

namespace {

class KeyComboTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Data = test::BuildDataSet(FForm.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"},
                                                {u"1", u"Smith", u"Oslo"},
                                                {u"2", u"Jones", u"Bergen"}});
        // The tilde in the label appears as a space in the combo's list.
        Data->FieldByName(u"Name")->SetDisplayLabel(u"Last~Name");
        Source = new TDataSource(FForm.get());
        Source->SetDataSet(Data);
    }
    void TearDown() override {
        // The form owns the dataset, the source and the combos, so this frees them all and leaves
        // the raw pointers unusable.
        FForm.reset();
        test::ControlsTest::TearDown();
    }
    TkxKeyCombo* NewCombo() {
        auto* c = new TkxKeyCombo(FForm.get());
        c->SetParent(FForm.get());
        c->SetBounds(10, 10, 150, 21);
        return c;
    }
    std::unique_ptr<TForm> FForm;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(KeyComboTest, AClientDatasetListsItsFieldsAndSortsByTheOneChosen) {
    TkxKeyCombo* c = NewCombo();
    c->SetKeySource(Source);
    TStrings* items = c->GetItems();
    ASSERT_EQ(items->GetCount(), 3);
    EXPECT_EQ(items->Get(1), u"Last Name");
    EXPECT_EQ(c->GetItemIndex(), -1);

    c->SetFocus();
    // Nothing is chosen at first (index -1), so the first Down picks ID and the second picks Name.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(Data->GetIndexFieldNames(), u"Name");
    Data->First();
    EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), u"Jones");
    // The dataset's change notice does not rebuild the list.
    EXPECT_EQ(items->GetCount(), 3);
    EXPECT_EQ(c->GetText(), u"Last Name");
    // A field without a label is listed, and chosen, by its name.
    PressKey(VK_DOWN);
    EXPECT_EQ(c->GetText(), u"City");
    EXPECT_EQ(Data->GetIndexFieldNames(), u"City");
    // Jones of Bergen comes first by name and by city alike, so no move to the first record is
    // needed.
    EXPECT_EQ(Data->FieldByName(u"City")->GetAsString(), u"Bergen");
    EXPECT_EQ(c->GetItemIndex(), 2);
}

TEST_F(KeyComboTest, AHostGridLimitsTheFieldsToThoseItShows) {
    TkxKeyCombo* c = NewCombo();
    c->SetKeySource(Source);
    auto* grid = new TKeyHostGrid(FForm.get());
    // The field name is the part before the first tab.
    grid->GetSelected()->Add(u"City\t20\tCity");
    // Replaces the list of three fields built when the source was bound.
    c->InitComboWithGrid(grid);
    ASSERT_EQ(c->GetItems()->GetCount(), 1);
    EXPECT_EQ(c->GetItems()->Get(0), u"City");
}

TEST_F(KeyComboTest, ClosingTheListClearsTheMatchTextAndFiresItsEvent) {
    TkxKeyCombo* c = NewCombo();
    c->SetKeySource(Source);
    std::vector<bool> closed;
    c->OnCloseUp = [&](TkxKeyCombo*, Boolean Select) { closed.push_back(Select); };
    c->SetFocus();
    PressKey(VK_F4);
    EXPECT_TRUE(c->GetShowMatchText());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(c->GetShowMatchText());
    // Escape closes the list without a choice, so the event comes once, with false.
    EXPECT_EQ(closed, (std::vector<bool>{false}));
    // The bound data source going away unbinds the combo.
    delete Source;
    Source = nullptr;
    EXPECT_EQ(c->GetKeySource(), nullptr);
    // The handler refers to a local vector, while the combo lives on until the form is freed in
    // TearDown; it is removed before the vector goes.
    c->OnCloseUp = nullptr;
}

} // namespace
} // namespace velmora
