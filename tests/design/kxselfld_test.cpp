/*
 * Checks the field-selection dialog: what it shows from a component's lists, what it writes on OK
 * and what it puts back on Cancel. Run queues the steps, then calls kxSelectTableFields on the
 * fixture's grid, and the steps work the form through its methods and controls until they click OK
 * or Cancel. A line of Selected is name, width, title, read-only flag and an optional group,
 * separated by tabs, while control types and lookup links use semicolons. Picture and regex masks
 * have lists of their own, and UseTFields decides whether display settings also go into the
 * fields, so the tests compare these places after the dialog has closed.
 */
#include "design/kxselfld.h"

#include "design/kxprpfld.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/data/field.h"
#include "platform/design/datasetdesigner.h"
#include "platform/design/designintf.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "richedit/kxriched.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

String Tabbed(std::initializer_list<String> Parts) {
    String s;
    // The first part is recognised by its address as well as by the empty result. With the
    // emptiness test alone, an empty first part would lose the tab after it, and {"", "a"} would
    // give "a" instead of a tab and "a".
    for (const String& p : Parts) s += (s.empty() && &p == Parts.begin() ? String() : String(u"\t")) + p;
    return s;
}

// Returns copies, so a list taken before the dialog can be compared with the list after it.
std::vector<String> Lines(TStrings* S) {
    std::vector<String> v;
    for (Integer i = 0; i < S->GetCount(); ++i) v.push_back(S->GetStrings(i));
    return v;
}

class SelectFieldsTest : public test::DesignTest {
protected:
    // Total is a calculated field, which the tests of the links page need. The edit and the rich
    // edit are named because the dialog offers controls by name, each in its own box.
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Table = test::BuildTable(Root.get(), {u"CustNo:Integer", u"Name:String", u"City:String", u"Total:Calc"},
                                 {{u"1", u"Smith", u"Oslo"}});
        Table->SetName(u"Table1");
        Source = new TDataSource(Root.get());
        Source->SetDataSet(Table);
        Grid = new test::TFieldListComponent(Root.get());
        Grid->SetName(u"Grid1");
        Grid->SetDataSource(Source);
        auto* edit = new TkxDBEdit(Root.get());
        edit->SetName(u"Edit1");
        edit->SetParent(Root.get());
        auto* rich = new TkxDBRichEdit(Root.get());
        rich->SetName(u"Notes1");
        rich->SetParent(Root.get());
        DataSetDesigner = std::make_unique<TDataSetDesigner>(Table);
    }
    // Both designers were given pointers to objects that Root owns or is, so they are released
    // before it.
    void TearDown() override {
        DataSetDesigner.reset();
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    // The default for WithDesigner is a marker address that is compared but never dereferenced.
    // Null could not serve as the default, because it is a case of its own: a call without a
    // designer.
    Boolean Run(std::function<void(TSelFieldsForm*)> Steps, TkxSelectedPropertyType Type = sptNone,
                IDesigner* WithDesigner = reinterpret_cast<IDesigner*>(1)) {
        Responder.OnModalForm([Steps](TCustomForm* F) {
            auto* f = dynamic_cast<TSelFieldsForm*>(F);
            ASSERT_NE(f, nullptr);
            // The form must have finished loading before the steps run, otherwise they would act
            // on half-filled boxes.
            EXPECT_TRUE(f->initialized);
            Steps(f);
        });
        TStrings* selected = Grid->GetSelected();
        IDesigner* designer = WithDesigner == reinterpret_cast<IDesigner*>(1) ? Designer.get() : WithDesigner;
        return kxSelectTableFields(Grid, Table, selected, UseTFields, designer, Type);
    }
    // Selects the kind by its text, then calls ControlTypeChanged so that the form reacts as it
    // does to a user's choice.
    static void Kind(TSelFieldsForm* F, const String& Kind) {
        F->ControlTypeEdit->SetItemIndex(F->ControlTypeEdit->GetItems()->IndexOf(Kind));
        F->ControlTypeChanged();
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
    std::unique_ptr<TDataSetDesigner> DataSetDesigner;
    test::TkxTable* Table = nullptr;
    TDataSource* Source = nullptr;
    test::TFieldListComponent* Grid = nullptr;
    // Handed to the dialog and updated by it, so a test sets it before Run and can read the
    // outcome afterwards.
    Boolean UseTFields = false;
};

TEST_F(SelectFieldsTest, ShowsEachFieldsLinesAndWritesTheEditsOnOK) {
    TStrings* sel = Grid->GetSelected();
    sel->Add(Tabbed({u"Name", u"20", u"Customer", u"F"}));
    // The table has no field of this name, so the dialog drops the line, and OK leaves it out of
    // the list for good. The line break after it also matches no field, but is kept.
    sel->Add(Tabbed({u"Gone", u"5", u"X", u"F"}));
    sel->Add(kxNewLineItem);
    sel->Add(Tabbed({u"CustNo", u"8", u"No", u"T", u"grp"}));
    // The parts are field, kind, control name and the always-paints flag. LookupCombo is shown as
    // CustomEdit, and edit1 finds Edit1 despite the different case.
    Grid->GetControlType()->Add(u"CustNo;LookupCombo;edit1;T");
    Grid->GetControlType()->Add(u"City;CustomEdit;NotThere;F");
    EXPECT_TRUE(Run([this](TSelFieldsForm* f) {
        EXPECT_EQ(Lines(f->DstList->GetItems()), (std::vector<String>{u"Name", kxNewLineItem, u"CustNo"}));
        EXPECT_EQ(Lines(f->DBLookupComboList->GetItems()), (std::vector<String>{u"Edit1"}));
        EXPECT_EQ(Lines(f->DBRichEditComboList->GetItems()), (std::vector<String>{u"Notes1"}));
        EXPECT_EQ(f->ControlTypeEdit->GetItems()->GetCount(), 7);
        // The dialog opens with the first line current, so these are the values of Name.
        EXPECT_EQ(f->DisplayWidth->GetText(), u"20");
        EXPECT_EQ(f->DisplayTitle->GetText(), u"Customer");
        EXPECT_EQ(f->ControlTypeEdit->GetText(), u"Field");

        // Row 2 is CustNo, since Gone was dropped: Name is 0, the line break 1.
        f->SelectDest(2);
        EXPECT_EQ(f->SelectedFieldCaption->GetCaption(), u"Currently Selected Field: CustNo");
        EXPECT_EQ(f->ControlTypeEdit->GetText(), u"CustomEdit");
        EXPECT_EQ(f->DBLookupComboList->GetText(), u"Edit1");
        EXPECT_EQ(f->DBLookupComboList->GetFont()->GetColor(), clWindowText);
        EXPECT_TRUE(f->ControlAlwaysPaints->GetChecked());
        EXPECT_TRUE(f->ReadOnlyCB->GetChecked());
        EXPECT_EQ(f->GroupName->GetText(), u"grp");
        // CustNo is not a calculated field, so there is no link to edit.
        EXPECT_FALSE(f->LinksPage->GetTabVisible());
        Kind(f, u"CheckBox");
        // True and False are filled in as the starting values and are written out with the kind.
        EXPECT_EQ(f->CheckOnValue->GetText(), u"True");
        EXPECT_EQ(f->CheckOffValue->GetText(), u"False");
        // From here the edits belong to CustNo, and they must survive the moves to other rows
        // before OK is clicked.
        f->PictureMaskEdit->SetText(u"#####");
        f->AutoFillCheckbox->SetChecked(false);
        f->RegexEdit->SetText(u"^[0-9]+$");
        f->DisplayTitle->SetText(u"Number");
        f->ReadOnlyCB->SetChecked(false);

        f->SelectDest(1); // a line break: no field properties
        EXPECT_FALSE(f->SelectedFieldCaption->GetVisible());
        EXPECT_EQ(f->curField, nullptr);

        test::TkxTable* t = Table;
        Responder.OnModalForm([t](TCustomForm* F) {
            auto* p = dynamic_cast<TkxSelectField*>(F);
            ASSERT_NE(p, nullptr);
            // The fields already in the list are not offered again, which leaves City and Total.
            EXPECT_EQ(Lines(p->ListBox1->GetItems()), (std::vector<String>{u"City", u"Total"}));
            p->ListBox1->SetSelected(0, true);
            p->SetModalResult(mrOk);
            (void)t;
        });
        f->AddFields();
        // City was appended behind CustNo, so it is row 3.
        f->SelectDest(3);
        EXPECT_EQ(f->DBLookupComboList->GetText(), u"NotThere");
        // No control called NotThere exists on the form. The name is kept and shown in red instead
        // of being cleared.
        EXPECT_EQ(f->DBLookupComboList->GetFont()->GetColor(), clRed);
        Kind(f, u"Bitmap");
        f->RasterCombo->SetItemIndex(2);
        f->OKBtn->Click();
    }));
    // CustNo keeps width 8 and group grp, with the new title and the flag turned from T to F. City
    // gets the field's width and name and no group part.
    EXPECT_EQ(Lines(sel), (std::vector<String>{Tabbed({u"Name", u"20", u"Customer", u"F"}), kxNewLineItem,
                                               Tabbed({u"CustNo", u"8", u"Number", u"F", u"grp"}),
                                               Tabbed({u"City", u"20", u"City", u"F"})}));
    // The old entries are replaced, not added to. The third raster choice is written as Source
    // And, and Original Size is the size mode that was left as it stood.
    EXPECT_EQ(Lines(Grid->GetControlType()),
              (std::vector<String>{u"CustNo;CheckBox;True;False", u"City;Bitmap;Original Size;Source And"}));
    String mask, regex, error;
    // autoFill starts as true, so the false expected below has to come from the stored mask.
    Boolean autoFill = true, use = false, caseSensitive = false;
    kxPictureByField(Grid, u"CustNo", false, mask, autoFill, use);
    EXPECT_EQ(mask, u"#####");
    EXPECT_FALSE(autoFill);
    kxRegexByField(Grid, u"CustNo", regex, caseSensitive, error);
    EXPECT_EQ(regex, u"^[0-9]+$");
    // One refresh for the whole dialog, however many fields were edited.
    EXPECT_EQ(DataSetDesigner->GetRefreshCount(), 1);
    EXPECT_EQ(GetDataSetDesigner(Table), DataSetDesigner.get());
    EXPECT_GT(Designer->GetModifiedCount(), 0);
}

// The dialog changes fields and lists while it is still open, so Cancel has to undo real changes.
// The test fills the lists the dialog can edit, changes them in the steps and compares them all
// with copies taken before.
TEST_F(SelectFieldsTest, CancelLeavesTheComponentAndTheFieldsAsTheyWere) {
    TStrings* sel = Grid->GetSelected();
    sel->Add(Tabbed({u"Name", u"30", u"Customer", u"F"}));
    sel->Add(Tabbed({u"Total", u"12", u"Sum", u"F"}));
    Grid->GetControlType()->Add(u"Name;ImageIndex;Shrink To Fit");
    Grid->GetRegexMasks()->Add(Tabbed({u"Name", u"^[A-Z]", u"T", u"Capital"}));
    Grid->GetPictureMasks()->Add(Tabbed({u"Name", u"&*?", u"T", u"T"}));
    Table->GetLookupFields()->Add(u"Total;DB;Orders;Amount;ByCust;F");
    Table->GetLookupLinks()->Add(u"CustNo;CustNo");
    // With this on, the dialog writes widths and titles to the fields as they are typed.
    UseTFields = true;
    // The properties of a field that the dialog may change and must restore.
    struct TField0 {
        Integer Width;
        String Label;
        Integer Index;
        Boolean Visible;
    };
    auto fields = [this] {
        std::vector<TField0> v;
        // Goes by name, because the field order is one of the things that may have changed.
        for (const Char* n : {u"CustNo", u"Name", u"City", u"Total"}) {
            TField* f = Table->FieldByName(n);
            v.push_back({f->GetDisplayWidth(), f->GetDisplayLabel(), f->GetIndex(), f->GetVisible()});
        }
        return v;
    };
    const auto before = fields();
    const auto selectedBefore = Lines(sel);
    const auto typesBefore = Lines(Grid->GetControlType());
    const auto regexBefore = Lines(Grid->GetRegexMasks());
    const auto picturesBefore = Lines(Grid->GetPictureMasks());
    EXPECT_FALSE(Run([this](TSelFieldsForm* f) {
        // the widths and titles of Selected went into the fields
        EXPECT_EQ(Table->FieldByName(u"Name")->GetDisplayWidth(), 30);
        EXPECT_EQ(Table->FieldByName(u"Name")->GetDisplayLabel(), u"Customer");
        EXPECT_TRUE(f->ShrinkToFit->GetChecked());
        EXPECT_EQ(f->RegexErrorMsgEdit->GetText(), u"Capital");
        f->DisplayTitle->SetText(u"Client");
        EXPECT_EQ(Table->FieldByName(u"Name")->GetDisplayLabel(), u"Client");
        // Field is the plain kind and needs no entry, so the ImageIndex line of Name goes from the
        // control types, as the count of 0 further down shows.
        Kind(f, u"Field");
        f->PictureMaskEdit->SetText(u"");
        f->RegexEdit->SetText(u"");
        f->SelectDest(1); // Total: calculated, with a link
        EXPECT_TRUE(f->LinksPage->GetTabVisible());
        EXPECT_EQ(f->LookupTableCaption->GetCaption(), u"Orders");
        EXPECT_EQ(f->LookupFieldCaption->GetCaption(), u"Amount");
        EXPECT_TRUE(f->EditLookupButton->GetEnabled());
        // Takes the link out of the table's own list at once, not on OK.
        f->ClearLink();
        EXPECT_EQ(f->LookupTableCaption->GetCaption(), u"???");
        EXPECT_EQ(Table->GetLookupFields()->GetCount(), 0);
        EXPECT_EQ(Grid->GetControlType()->GetCount(), 0);
        // Drags row 1, Total, to the top, so that the order has to be restored too.
        f->dragFromRow = 1;
        f->DropAt(0);
        f->CancelBtn->Click();
    }));
    EXPECT_EQ(Lines(sel), selectedBefore);
    EXPECT_EQ(Lines(Grid->GetControlType()), typesBefore);
    EXPECT_EQ(Lines(Grid->GetRegexMasks()), regexBefore);
    EXPECT_EQ(Lines(Grid->GetPictureMasks()), picturesBefore);
    // ClearLink had emptied this list, so the line must have been put back.
    EXPECT_EQ(Lines(Table->GetLookupFields()), (std::vector<String>{u"Total;DB;Orders;Amount;ByCust;F"}));
    EXPECT_EQ(Lines(Table->GetLookupLinks()), (std::vector<String>{u"CustNo;CustNo"}));
    const auto after = fields();
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].Width, before[i].Width);
        EXPECT_EQ(after[i].Label, before[i].Label);
        EXPECT_EQ(after[i].Index, before[i].Index);
        EXPECT_EQ(after[i].Visible, before[i].Visible);
    }
    EXPECT_TRUE(UseTFields);
    // Cancel refreshes the data set designer as well, since the fields changed while the dialog
    // was open.
    EXPECT_EQ(DataSetDesigner->GetRefreshCount(), 1);
}

// With the settings stored in the fields, the list decides their order and visibility. City and
// CustNo move to index 0 and 1 although the table has CustNo first, and Name and Total, which are
// not listed, are hidden.
TEST_F(SelectFieldsTest, StoringDisplaySettingsInTheFieldsOrdersAndHidesThem) {
    TStrings* sel = Grid->GetSelected();
    sel->Add(Tabbed({u"City", u"15", u"Town", u"F"}));
    sel->Add(Tabbed({u"CustNo", u"6", u"No", u"F"}));
    EXPECT_TRUE(Run([](TSelFieldsForm* f) {
        f->UseTFieldCheckbox->SetChecked(true);
        // The group has no place in a field, so its box is off in this mode.
        EXPECT_FALSE(f->GroupName->GetEnabled());
        f->OKBtn->Click();
    }));
    EXPECT_TRUE(UseTFields);
    EXPECT_EQ(Table->FieldByName(u"City")->GetIndex(), 0);
    EXPECT_EQ(Table->FieldByName(u"CustNo")->GetIndex(), 1);
    EXPECT_FALSE(Table->FieldByName(u"Name")->GetVisible());
    EXPECT_FALSE(Table->FieldByName(u"Total")->GetVisible());
    EXPECT_TRUE(Table->FieldByName(u"City")->GetVisible());
}

TEST_F(SelectFieldsTest, ListCommandsAndLineBreaksByKindOfComponent) {
    TStrings* sel = Grid->GetSelected();
    for (const Char* n : {u"CustNo", u"Name", u"City"}) sel->Add(Tabbed({n, u"10", n, u"F"}));
    EXPECT_TRUE(Run(
        [](TSelFieldsForm* f) {
            EXPECT_TRUE(f->InsertNewLineButton->GetVisible());
            EXPECT_FALSE(f->UseTFieldCheckbox->GetEnabled());
            f->SelectDest(1);
            // Inserts the break at the current row 1, giving CustNo, break, Name, City. Ctrl+Down
            // on row 0 then swaps CustNo with the break: break, CustNo, Name, City.
            f->InsertNewLine();
            Word key = VK_DOWN;
            f->DstList->SetItemIndex(0);
            f->DstList->OnKeyDown(f->DstList, key, TShiftState{ssCtrl});
            // The key is cleared so that the list box does not move the selection a second time.
            EXPECT_EQ(key, 0);
            EXPECT_EQ(f->DstList->GetItemIndex(), 1);
            // More than one row can be selected, and RemoveFields works on the selected rows.
            // Clearing them first makes sure that just City, row 3, goes.
            for (Integer i = 0; i < f->DstList->GetCount(); ++i) f->DstList->SetSelected(i, false);
            f->DstList->SetSelected(3, true);
            f->RemoveFields();
            // City was the last row, so the line before it becomes current.
            EXPECT_EQ(f->curField->GetFieldName(), u"Name");
            f->OKBtn->Click();
        },
        sptRecordViewType));
    EXPECT_EQ(Lines(sel), (std::vector<String>{kxNewLineItem, Tabbed({u"CustNo", u"10", u"CustNo", u"F"}),
                                               Tabbed({u"Name", u"10", u"Name", u"F"})}));

    // For a component without line breaks the insert button is hidden and the add button takes the
    // place at the list's left edge. A break already in the list is still shown.
    EXPECT_FALSE(Run([](TSelFieldsForm* f) {
        EXPECT_FALSE(f->InsertNewLineButton->GetVisible());
        EXPECT_EQ(f->DstList->GetItems()->GetStrings(0), kxNewLineItem);
        EXPECT_EQ(f->AddFieldsButton->GetLeft(), f->DstList->GetLeft());
        f->CancelBtn->Click();
    }));
}

// In the title box the arrow keys change the current field and are used up. In the list they pass
// through untouched, because the list box handles them itself.
TEST_F(SelectFieldsTest, ArrowsInTheDisplayBoxesMoveThroughTheListAndDragsScrollIt) {
    TStrings* sel = Grid->GetSelected();
    for (const Char* n : {u"CustNo", u"Name", u"City", u"Total"}) sel->Add(Tabbed({n, u"10", n, u"F"}));
    EXPECT_FALSE(Run([](TSelFieldsForm* f) {
        f->SetActiveControl(f->DisplayTitle);
        Word key = VK_DOWN;
        f->OnKeyDown(f, key, TShiftState{});
        EXPECT_EQ(key, 0);
        EXPECT_EQ(f->curField->GetFieldName(), u"Name");
        // The row left behind must be deselected, or later commands would also apply to it.
        EXPECT_FALSE(f->DstList->GetSelected(0));
        key = VK_UP;
        f->OnKeyDown(f, key, TShiftState{});
        EXPECT_EQ(f->curField->GetFieldName(), u"CustNo");
        // in the list itself the arrows are the list's
        f->SetActiveControl(f->DstList);
        key = VK_DOWN;
        f->OnKeyDown(f, key, TShiftState{});
        EXPECT_EQ(key, VK_DOWN);

        // Two visible rows for four fields, so that there is something to scroll.
        f->DstList->SetHeight(f->DstList->GetItemHeight() * 2);
        f->GoForwards = true;
        f->ScrollStep();
        EXPECT_EQ(f->DstList->GetTopIndex(), 1);
        f->GoForwards = false;
        f->GoBackwards = true;
        f->ScrollStep();
        // The list went from top row 0 to 1 and back with the step before, so this one has to stop
        // at 0.
        f->ScrollStep();
        EXPECT_EQ(f->DstList->GetTopIndex(), 0);
        f->CancelBtn->Click();
    }));
}

TEST_F(SelectFieldsTest, RefusesWithoutAUsableDataSetAndWarnsWithoutADesigner) {
    TStrings* sel = Grid->GetSelected();
    Boolean use = false;
    EXPECT_FALSE(kxSelectTableFields(Grid, nullptr, sel, use, Designer.get(), sptNone));
    auto* closed = new TClientDataSet(Root.get());
    // A field definition alone is not enough: the data set is closed and has no field objects.
    closed->GetFieldDefs()->Add(u"A", ftInteger);
    EXPECT_FALSE(kxSelectTableFields(Grid, closed, sel, use, Designer.get(), sptNone));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 2u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Data source must reference an Velmora compatible TDataSet.");
    EXPECT_EQ(ScriptedDialogs().Asked()[1].Text,
              u"Cannot edit field properties.  Dataset must be active or have persistent fields.");

    // without a designer the controls of the component's form are offered
    EXPECT_FALSE(Run([](TSelFieldsForm* f) {
        EXPECT_EQ(Lines(f->DBLookupComboList->GetItems()), (std::vector<String>{u"Edit1"}));
        f->CancelBtn->Click();
    }, sptNone, nullptr));
    // The missing designer is a warning and not a refusal, since the dialog opened and could be
    // worked.
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"calling designer is nil");
}

} // namespace
} // namespace velmora
