/*
 * Checks the two dialogs for choosing fields: the picker that offers fields not yet chosen, and
 * the editor for a filter's selected fields, which opens that picker to add more. Both are modal,
 * so a test first hands the responder the steps to take and then makes the call that shows the
 * dialog; the steps run inside that call. The choices come back in a string list, as field names
 * or as Name;Label lines, and a cancelled dialog leaves that list as it was.
 */
#include "design/kxfltfld.h"
#include "design/kxprpfld.h"

#include "filter/kxfltdlg.h"
#include "platform/classes/registry.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panels.h"
#include "platform/data/field.h"
#include "platform/windows/services.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

std::vector<String> Lines(TStrings* S) {
    std::vector<String> v;
    for (Integer i = 0; i < S->GetCount(); ++i) v.push_back(S->GetStrings(i));
    return v;
}

class FieldPickersTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Data = test::BuildDataSet(Owner.get(), {{u"CustNo:Integer", u"Name:String(20)", u"City:String(20)",
                                                 u"Notes:Memo", u"Photo:Blob"},
                                                {u"1", u"Smith", u"Oslo", u"", u""}});
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(Data);
        Filter = new TkxFilterDialog(Owner.get());
    }
    void TearDown() override {
        Owner.reset();
        test::DesignTest::TearDown();
    }
    // The add-fields picker, when it shows, selects these names and closes.
    void PickerChooses(std::vector<String> Names, TModalResult Result = mrOk,
                       std::vector<String>* Offered = nullptr) {
        // Captured by value, because the handler runs after this call has returned. Offered is
        // copied as a pointer, so what it points to must still exist when the picker shows.
        Responder.OnModalForm([=](TCustomForm* F) {
            auto* p = dynamic_cast<TkxSelectField*>(F);
            ASSERT_NE(p, nullptr);
            TStrings* items = p->ListBox1->GetItems();
            if (Offered) *Offered = Lines(items);
            for (const String& n : Names) p->ListBox1->SetSelected(items->IndexOf(n), true);
            p->SetModalResult(Result);
        });
    }
    void OnFilterFields(std::function<void(TSelFilterFieldsForm*)> Steps) {
        // Steps must set the modal result itself, as nothing here closes the dialog after it.
        Responder.OnModalForm([Steps](TCustomForm* F) {
            auto* f = dynamic_cast<TSelFilterFieldsForm*>(F);
            ASSERT_NE(f, nullptr);
            Steps(f);
        });
    }
    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxFilterDialog* Filter = nullptr;
};

TEST_F(FieldPickersTest, PickerOffersWhatIsNotChosenAlphabeticalOrInFieldOrder) {
    TStringList current, selection;
    // Written in lower case, yet the field Name is missing from the offer below, so names are
    // compared without regard to case.
    current.Add(u"name");
    selection.Add(u"Existing");
    std::vector<String> offered, resorted;
    Responder.OnModalForm([&](TCustomForm* F) {
        auto* p = dynamic_cast<TkxSelectField*>(F);
        ASSERT_NE(p, nullptr);
        offered = Lines(p->ListBox1->GetItems());
        // The box switches from alphabetical to field order, and FillList builds the list anew
        // with it, which brings CustNo in front of City.
        p->SortAvailCheckbox->SetChecked(true);
        p->FillList();
        resorted = Lines(p->ListBox1->GetItems());
        // The indexes are those of the refilled list. Selecting Photo before CustNo does not
        // matter: the result follows the list order.
        p->ListBox1->SetSelected(3, true); // Photo
        p->ListBox1->SetSelected(0, true); // CustNo
        p->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxDlgSelectFields(Data, &current, &selection));
    EXPECT_EQ(offered, (std::vector<String>{u"City", u"CustNo", u"Notes", u"Photo"}));
    EXPECT_EQ(resorted, (std::vector<String>{u"CustNo", u"City", u"Notes", u"Photo"}));
    // Chosen names are appended, so what the list held before stays in front.
    EXPECT_EQ(Lines(&selection), (std::vector<String>{u"Existing", u"CustNo", u"Photo"}));
    // closing remembered where the picker was
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\SelectColumnsForm"));

    TStringList avail;
    // A plain list of names takes the data set's place here. CITY sorts between alpha and Zeta, so
    // the order ignores case; by character code it would come first and alpha last.
    avail.SetCommaText(u"Zeta,alpha,CITY");
    PickerChooses({u"alpha"}, mrCancel, &offered);
    EXPECT_FALSE(kxDlgSelectFilterFields(&avail, &current, &selection));
    EXPECT_EQ(offered, (std::vector<String>{u"alpha", u"CITY", u"Zeta"}));
    EXPECT_EQ(selection.GetCount(), 3);
}

TEST_F(FieldPickersTest, FilterableFieldsNeedAnActiveDataSet) {
    TStringList fields;
    EXPECT_FALSE(kxSelectFilterableFields(Filter, &fields));
    Filter->SetDataSource(Source);
    // Now a data set is there but closed, which is refused with a message of its own.
    Data->Close();
    EXPECT_FALSE(kxSelectFilterableFields(Filter, &fields));
    const auto& asked = ScriptedDialogs().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Text, u"Data source must reference a DataSet");
    EXPECT_EQ(asked[0].DlgType, mtError);
    EXPECT_EQ(asked[1].Text, u"Cannot edit field properties.  Dataset must be active.");
}

TEST_F(FieldPickersTest, ByFilterOffersBlobsAndDropsUnknownLines) {
    Filter->SetDataSource(Source);
    TStrings* fields = Filter->GetSelectedFields();
    fields->Add(u"City");
    // A line may be Name;Label. No field is called Gone, so this line is dropped from the list the
    // dialog shows.
    fields->Add(u"Gone;Old label");
    fields->Add(u"Name");
    std::vector<String> offered;
    OnFilterFields([&](TSelFilterFieldsForm* f) {
        EXPECT_FALSE(f->Panel1->GetVisible());
        EXPECT_EQ(Lines(f->DstList->GetItems()), (std::vector<String>{u"City", u"Name"}));
        EXPECT_EQ(f->DstList->GetItemIndex(), 0);
        // Queued from inside the running dialog, since AddFields opens the picker as a second
        // modal form.
        PickerChooses({u"Photo", u"CustNo"}, mrOk, &offered);
        f->AddFields();
        f->DstList->SetSelected(0, false);
        f->DstList->SetSelected(3, true); // Name, now last
        f->RemoveFields();
        f->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxSelectFilterableFields(Filter, fields));
    EXPECT_EQ(offered, (std::vector<String>{u"CustNo", u"Notes", u"Photo"}));
    EXPECT_EQ(Lines(fields), (std::vector<String>{u"City", u"CustNo", u"Photo"}));

    OnFilterFields([](TSelFilterFieldsForm* f) {
        f->DstList->SetSelected(0, true);
        f->RemoveFields();
        f->SetModalResult(mrCancel);
    });
    // The removal was made in the dialog's own list, so the cancel leaves the caller's three
    // lines.
    EXPECT_FALSE(kxSelectFilterableFields(Filter, fields));
    EXPECT_EQ(Lines(fields), (std::vector<String>{u"City", u"CustNo", u"Photo"}));
}

TEST_F(FieldPickersTest, ByQueryLabelsOfAFieldAreFoundByItsOwnName) {
    // Cust is calculated: outside the field definitions, so its label is ours.
    test::TkxTable* table = test::BuildTable(Owner.get(), {u"CustNo:Integer", u"Cust:Calc", u"Photo:String"});
    table->FieldByName(u"CustNo")->SetDisplayLabel(u"Number");
    // With these two settings the label panel shows; in the test above, with neither set, it is
    // hidden.
    Filter->SetFilterMethod(fdByQueryModify);
    Filter->SetFieldsFetchMethod(fmUseTFields);
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(table);
    Filter->SetDataSource(source);
    TStrings* fields = Filter->GetSelectedFields();
    // This label differs from the field's own, Number. The dialog shows Number, yet the line must
    // still come back with Customer number.
    fields->Add(u"CustNo;Customer number");
    fields->Add(u"Cust;Customer");
    OnFilterFields([](TSelFilterFieldsForm* f) {
        EXPECT_TRUE(f->Panel1->GetVisible());
        // CustNo has a field definition: its own label, not editable
        EXPECT_EQ(f->FieldDisplay->GetText(), u"Number");
        EXPECT_FALSE(f->FieldDisplay->GetEnabled());
        // The search goes by field name and not by label, and ignores case.
        EXPECT_EQ(f->FindLine(u"Cust"), 1);
        EXPECT_EQ(f->FindLine(u"cust"), 1);
        f->DstList->SetItemIndex(1);
        f->DstList->OnClick(f->DstList);
        EXPECT_TRUE(f->FieldDisplay->GetEnabled());
        EXPECT_EQ(f->FieldDisplay->GetText(), u"Customer");
        f->FieldDisplay->SetText(u"Client");
        // Text set from code is not typing, so the modified mark is set by hand before the label
        // is stored.
        f->FieldDisplay->SetModified(true);
        f->StoreFieldDisplay();
        // dragged to the top
        f->dragFromRow = 1;
        // dragFromRow names the dragged line, so Cust goes from row 1 to row 0 and CustNo moves
        // down to 1.
        f->DropAt(0);
        EXPECT_EQ(f->DstList->GetItemIndex(), 0);
        f->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxSelectFilterableFields(Filter, fields));
    EXPECT_EQ(Lines(fields), (std::vector<String>{u"Cust;Client", u"CustNo;Customer number"}));
}

} // namespace
} // namespace velmora
