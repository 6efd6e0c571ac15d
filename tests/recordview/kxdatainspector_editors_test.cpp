// The inspector's editors: which control edits each kind of item, typing
// and choosing against the value, the picture and regular-expression checks
// with their colours and messages, write-back and cancel.
#include "recordview/kxdatainspector.h"

#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxintl.h"
#include "lookup/kxdblook.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/shell.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

// Gives each test a form with an inspector and a data source that has no dataset yet. Tests add
// their items first and then either bind a dataset or, for items without a field, call
// ApplySettings before moving into a cell.
class InspectorEditorsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 420, 320)));
        // The form owns the data source and the inspector, so the raw pointers are valid until the
        // form is reset.
        Source = new TDataSource(Form.get());
        Inspector = new TkxDataInspector(Form.get());
        Inspector->SetBounds(10, 10, 360, 260);
        Inspector->SetParent(Form.get());
        Pump();
    }
    void TearDown() override {
        // The form goes before the base class tears down, so that its controls are destroyed while
        // the test environment still stands.
        Form.reset();
        ControlsTest::TearDown();
    }
    // Without a field name the item stays unbound and keeps its own edit text.
    TkxInspectorItem* Add(const String& Caption, const String& Field = String()) {
        TkxInspectorItem* item = Inspector->GetItems()->Add();
        item->SetCaption(Caption);
        if (!Field.empty()) item->SetDataField(Field);
        return item;
    }
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Inspector->SetDataSource(Source);
        Pump();
    }
    // Gives the inspector the keyboard focus first and then moves to the value column, which is
    // column 1. The messages are pumped after each step, so the editor for the row is in place
    // when the method returns.
    void Focus(Integer Row) {
        Inspector->SetFocus();
        Pump();
        Inspector->SetFocusCell(1, Row);
        Pump();
    }
    // Null when there is no in-place editor or when it is of another class, so tests assert on it
    // before use.
    TkxDataInspectorEdit* Editor() { return dynamic_cast<TkxDataInspectorEdit*>(Inspector->GetInplaceEditor()); }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDataInspector* Inspector = nullptr;
};

TEST_F(InspectorEditorsTest, EachKindOfItemGetsItsEditor) {
    // The first line names the columns with type and size, and the following lines are records.
    auto* customers = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Name:String(20)"}, {u"1", u"Ann"}});
    auto* orders = new TClientDataSet(Form.get());
    orders->GetFieldDefs()->Add(u"CustNo", ftInteger, 0);
    orders->GetFieldDefs()->Add(u"Due", ftTime, 0);
    orders->GetFieldDefs()->Add(u"Sent", ftDate, 0);
    orders->GetFieldDefs()->Add(u"Note", ftString, 20);
    // These fields are created explicitly so that they stand beside the lookup field added by hand
    // below.
    for (Integer i = 0; i < 4; ++i) orders->GetFieldDefs()->GetItems(i)->CreateField(orders);
    auto* name = new TStringField(orders);
    name->SetFieldName(u"CustName");
    name->SetSize(20);
    // The lookup field takes CustNo from the order, finds the customer with the same CustNo and
    // shows that customer's Name. The order added below has CustNo 1, which is Ann.
    name->SetFieldKind(fkLookup);
    name->SetLookupDataSet(customers);
    name->SetKeyFields(u"CustNo");
    name->SetLookupKeyFields(u"CustNo");
    name->SetLookupResultField(u"Name");
    name->SetDataSet(orders);
    orders->CreateDataSet();
    orders->Append();
    orders->FieldByName(u"CustNo")->SetAsInteger(1);
    orders->Post();

    TkxInspectorItem* pick = Add(u"Pick");
    pick->GetPickList()->GetItems()->Add(u"red");
    pick->GetPickList()->GetItems()->Add(u"blue");
    TkxInspectorItem* check = Add(u"Check");
    check->GetPickList()->GetItems()->Add(u"Yes");
    check->GetPickList()->GetItems()->Add(u"No");
    check->GetPickList()->SetDisplayAsCheckbox(true);
    TkxInspectorItem* lookup = Add(u"Customer", u"CustName");
    lookup->SetOptions({iioAutoLookupCombo});
    Add(u"Due", u"Due");
    Add(u"Sent", u"Sent");
    Add(u"Note", u"Note");
    Bind(orders);

    // Rows follow the order of the Add calls: 0 Pick, 1 Check, 2 Customer, 3 Due, 4 Sent, 5 Note.
    Focus(0);
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), Inspector->GetDefaultCombo());
    ASSERT_NE(Inspector->GetDefaultCombo(), nullptr);
    EXPECT_TRUE(Inspector->GetDefaultCombo()->GetVisible());
    EXPECT_EQ(Inspector->GetDefaultCombo()->GetItems()->GetCount(), 2);

    Inspector->SetFocusCell(1, 1);
    Pump();
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), nullptr);
    EXPECT_EQ(Inspector->GetActiveEdit(), nullptr) << "a check box row has no editor";
    // The combo is not destroyed when the row is left, only hidden, so it can serve the next row
    // with a pick list.
    EXPECT_FALSE(Inspector->GetDefaultCombo()->GetVisible());

    Inspector->SetFocusCell(1, 2);
    Pump();
    auto* combo = dynamic_cast<TkxDBLookupCombo*>(Inspector->GetCurrentCustomEdit());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(lookup->GetCustomControl(), combo) << "the lookup combo stays the item's control";
    EXPECT_EQ(combo->GetLookupTable(), customers);
    // The combo takes its settings from the lookup field: the customers dataset, its key field
    // and, below, the result field as the column to show.
    EXPECT_EQ(combo->GetLookupField(), u"CustNo");
    // An entry describes a column in parts separated by tabs, with the field name first, so the
    // first five characters are the name and its tab.
    EXPECT_EQ(combo->GetSelected()->Get(0).substr(0, 5), u"Name\t");

    Inspector->SetFocusCell(1, 3);
    Pump();
    auto* picker = dynamic_cast<TkxDBCustomDateTimePicker*>(Inspector->GetCurrentCustomEdit());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->GetShowButton()) << "a time field drops nothing down";
    Inspector->SetFocusCell(1, 4);
    Pump();
    // One picker serves both the time and the date row; only its button is switched.
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), picker);
    EXPECT_TRUE(picker->GetShowButton());

    Inspector->SetFocusCell(1, 5);
    Pump();
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), nullptr);
    EXPECT_FALSE(picker->GetVisible());
    // A plain text field falls back to the inspector's in-place editor, and the picker of the
    // previous row must be hidden.
    EXPECT_EQ(Inspector->GetActiveEdit(), Editor());
}

TEST_F(InspectorEditorsTest, TheEditButtonEventReplacesTheDropDown) {
    TkxInspectorItem* item = Add(u"Colour");
    Integer clicks = 0;
    // The item has no pick list, yet having this event is enough to give it the default combo. The
    // event is set before ApplySettings.
    item->OnEditButtonClick = [&](TkxDataInspector* Sender, TkxInspectorItem* I) {
        EXPECT_EQ(Sender, Inspector);
        EXPECT_EQ(I, item);
        ++clicks;
        // Text set from inside the handler must end up in the item, as checked at the end of the
        // test.
        Inspector->GetDefaultCombo()->SetText(u"chosen");
    };
    Inspector->ApplySettings();
    Focus(0);
    TkxDBComboBox* combo = Inspector->GetDefaultCombo();
    ASSERT_EQ(Inspector->GetCurrentCustomEdit(), combo);
    combo->SetButtonStyle(cbsDownArrow);
    // With the event set, the request to drop down calls the handler once and opens no list.
    combo->DropDown();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(item->GetEditText(), u"chosen");
}

TEST_F(InspectorEditorsTest, ChoosingInTheComboWritesTheItem) {
    TkxInspectorItem* item = Add(u"Colour");
    item->GetPickList()->GetItems()->Add(u"red");
    item->GetPickList()->GetItems()->Add(u"blue");
    item->SetEditText(u"red");
    Add(u"Other");
    std::vector<String> changes;
    // Collects each reported value, so the comparison below also shows that one choice is reported
    // once, not again for each step on the way.
    Inspector->OnItemChanged = [&](TkxDataInspector*, TkxInspectorItem*, const String& V) { changes.push_back(V); };
    Integer made = 0;
    // Counts how often the combo is built; it must stay at 1 after leaving the row and coming
    // back.
    Inspector->OnCreateDefaultCombo = [&](TkxDataInspector*, TkxDBComboBox*) { ++made; };
    Inspector->ApplySettings();
    Focus(0);
    auto* combo = Inspector->GetDefaultCombo();
    ASSERT_EQ(Inspector->GetCurrentCustomEdit(), combo);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(combo->GetText(), u"red");
    combo->DropDown();
    combo->SetItemIndex(1);
    // The argument accepts the choice; closing this way writes the item at once, before the row is
    // left.
    combo->CloseUp(true);
    EXPECT_EQ(item->GetEditText(), u"blue");
    EXPECT_EQ(changes, std::vector<String>{u"blue"});
    // Leaving the row keeps the chosen value.
    Inspector->SetFocusCell(1, 1);
    Pump();
    EXPECT_EQ(item->GetEditText(), u"blue");
    Inspector->SetFocusCell(1, 0);
    Pump();
    EXPECT_EQ(made, 1) << "the combo is shared";
}

TEST_F(InspectorEditorsTest, APictureMaskChecksEveryKeystroke) {
    struct TCase {
        const char* Name;
        const char16_t* Typed;
        const char16_t* Text;
        Integer Beeps;
    };
    // In the mask, # takes a digit and the dash is a literal that fills itself in: typing 1234
    // gives 123-4. In the last case the letter is refused after 12, so the text stays and one beep
    // sounds.
    const TCase cases[] = {
        {"digits fill in the literal", u"1234", u"123-4", 0},
        {"a complete text", u"1234567", u"123-4567", 0},
        {"a refused letter at the end beeps", u"12a", u"12", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with fresh items, so no text or mask is carried over from the case
        // before.
        Inspector->GetItems()->Clear();
        TkxInspectorItem* item = Add(u"Phone");
        item->GetPicture()->SetPictureMask(u"###-####");
        Add(u"Other");
        Inspector->ApplySettings();
        // Row 0 may already be the current one, so going to row 1 and back makes sure that it is
        // entered anew for this case.
        Focus(1);
        Focus(0);
        ASSERT_TRUE(Editor() && Editor()->Focused());
        // The count runs on through the cases, so only the difference belongs to this one.
        const Integer beeps = BeepCount();
        TypeText(c.Typed);
        EXPECT_EQ(Editor()->GetText(), c.Text);
        EXPECT_EQ(BeepCount() - beeps, c.Beeps);
    }
}

TEST_F(InspectorEditorsTest, ARefusedCharacterInsideTheTextIsTypedAndColoured) {
    // These colours belong to a global object that outlives the form, so they are set back to
    // clNone at the end of the test.
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clYellow);
    TkxInspectorItem* item = Add(u"Phone");
    item->GetPicture()->SetPictureMask(u"###-####");
    Add(u"Other");
    Inspector->ApplySettings();
    Focus(0);
    ASSERT_TRUE(Editor());
    const TColor normal = Editor()->GetFont()->GetColor();
    TypeText(u"123");
    // After 123 the mask has added its dash, so the text is 123- with the caret now behind the 1.
    // The x goes in there and gives 1x23-; unlike a refused character at the end, it makes no beep
    // but turns the text to the error colours.
    Editor()->SetSelStart(1);
    Editor()->SetSelLength(0);
    const Integer beeps = BeepCount();
    TypeText(u"x");
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(Editor()->GetText(), u"1x23-");
    EXPECT_EQ(Editor()->GetFont()->GetColor(), clRed);
    EXPECT_EQ(Editor()->GetColor(), clYellow);
    // Valid again: the saved colours come back.
    Editor()->SetText(u"");
    TypeText(u"1234567");
    EXPECT_EQ(Editor()->GetFont()->GetColor(), normal);
    EXPECT_NE(Editor()->GetColor(), clYellow);

    // Unbound, the invalid text may not leave its cell.
    Editor()->SetText(u"12");
    // The text was set by code, so it is marked as modified to be treated like typed text. Since
    // 12 does not fill the mask, the down key must leave the row at 0 and beep once.
    Editor()->SetModified(true);
    const Integer before = BeepCount();
    PressKey(VK_DOWN);
    EXPECT_EQ(Inspector->GetRow(), 0);
    EXPECT_EQ(BeepCount(), before + 1);
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clNone);
    kxInternational->GetValidationFeedback()->SetErrorBackColor(clNone);
}

TEST_F(InspectorEditorsTest, ARegularExpressionMarksButDoesNotStopAKey) {
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clRed);
    TkxInspectorItem* item = Add(u"Code");
    // The expression allows digits only: 1 matches and 1a does not. The letter is kept all the
    // same, and the error colour is the only sign of the mismatch.
    item->GetRegexMask()->SetMask(u"^[0-9]*$");
    Inspector->ApplySettings();
    Focus(0);
    ASSERT_TRUE(Editor());
    TypeText(u"1a");
    EXPECT_EQ(Editor()->GetText(), u"1a");
    EXPECT_EQ(Editor()->GetFont()->GetColor(), clRed);
    kxInternational->GetValidationFeedback()->SetErrorForeColor(clNone);
}

TEST_F(InspectorEditorsTest, TypedTextIsWrittenBackAndEscapeCancelsIt) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"Name:String(20)", u"City:String(20)"}, {u"Ann", u"Rome"}});
    Add(u"Name", u"Name");
    Add(u"City", u"City");
    Bind(ds);
    Focus(0);
    ASSERT_TRUE(Editor() && Editor()->Focused());
    EXPECT_EQ(Editor()->GetText(), u"Ann");
    // Typing replaces the text that was there when the cell was entered, so the result is Bob and
    // not a mix with Ann.
    TypeText(u"Bob");
    PressKey(VK_DOWN);
    EXPECT_EQ(Inspector->GetRow(), 1);
    EXPECT_EQ(ds->FieldByName(u"Name")->GetAsString(), u"Bob");
    // Leaving the row writes the field and puts the dataset in edit mode but does not post the
    // record; the test does that itself.
    EXPECT_EQ(ds->GetState(), dsEdit);
    ds->Post();

    TypeText(u"Oslo");
    // Escape brings back the text of the field, so leaving the row afterwards has no change to
    // write.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Editor()->GetText(), u"Rome");
    PressKey(VK_UP);
    EXPECT_EQ(ds->FieldByName(u"City")->GetAsString(), u"Rome");
}

TEST_F(InspectorEditorsTest, ABoundMaskedTextReportsItsErrorWhenWrittenBack) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"Phone:String(12)", u"City:String(20)"}, {u"", u""}});
    TkxInspectorItem* item = Add(u"Phone", u"Phone");
    item->GetPicture()->SetPictureMask(u"###-####");
    Add(u"City", u"City");
    Bind(ds);
    Focus(0);
    String seen;
    // Lets the one handler play both parts: first it suppresses the default error handling, later
    // it lets it run.
    Boolean vetoDefault = true;
    Inspector->OnValidationErrorUsingMask = [&](TkxDataInspector*, TkxInspectorItem* I, String& Msg,
                                                Boolean& DoDefault) {
        EXPECT_EQ(I, item);
        seen = Msg;
        if (vetoDefault) DoDefault = false;
    };
    TypeText(u"12");
    // The text 12 does not fill the mask. The handler receives the message and clears DoDefault,
    // so no exception is thrown and the field is left alone.
    EXPECT_NO_THROW(Inspector->FlushContents());
    EXPECT_EQ(seen, String(SMaskEditErr));
    EXPECT_EQ(ds->FieldByName(u"Phone")->GetAsString(), u"") << "a vetoed default writes nothing";
    vetoDefault = false;
    // One more digit still leaves the text short of the seven the mask asks for, so the next flush
    // fails again, this time with the default handling: a beep and an exception.
    TypeText(u"3");
    const Integer beeps = BeepCount();
    EXPECT_THROW(Inspector->FlushContents(), EInvalidOperation);
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(InspectorEditorsTest, ToggleCheckboxWalksThePickListLines) {
    struct TCase {
        const char16_t* Before;
        const char16_t* After;
    };
    // Toggling moves to the next line of the pick list and wraps at the end, so No becomes Yes. A
    // text that is not in the list, such as maybe, becomes the first line.
    const TCase cases[] = {{u"maybe", u"Yes"}, {u"Yes", u"No"}, {u"No", u"Yes"}};
    TkxInspectorItem* item = Add(u"Check");
    item->GetPickList()->GetItems()->Add(u"Yes");
    item->GetPickList()->GetItems()->Add(u"No");
    item->GetPickList()->SetDisplayAsCheckbox(true);
    Inspector->ApplySettings();
    for (const TCase& c : cases) {
        item->SetEditText(c.Before);
        Inspector->ToggleCheckbox(item);
        EXPECT_EQ(item->GetEditText(), c.After);
    }
    item->SetReadOnly(true);
    Inspector->ToggleCheckbox(item);
    // The loop ended on Yes, and a toggle that got through would have made it No.
    EXPECT_EQ(item->GetEditText(), u"Yes") << "read-only stays";
    item->SetReadOnly(false);
    Focus(0);
    // The space bar must do the same as a direct toggle, so Yes becomes No.
    PressKey(VK_SPACE);
    EXPECT_EQ(item->GetEditText(), u"No");
}

TEST_F(InspectorEditorsTest, ACheckboxOverAFieldWritesTheField) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"Paid:String(3)"}, {u"N"}});
    TkxInspectorItem* item = Add(u"Paid", u"Paid");
    item->GetPickList()->GetItems()->Add(u"Y");
    item->GetPickList()->GetItems()->Add(u"N");
    item->GetPickList()->SetDisplayAsCheckbox(true);
    Bind(ds);
    Focus(0);
    // The field holds N, the second and last line, so the toggle wraps to Y and writes it through
    // to the field.
    Inspector->ToggleCheckbox(item);
    EXPECT_EQ(ds->FieldByName(u"Paid")->GetAsString(), u"Y");
    EXPECT_EQ(item->GetEditText(), u"Y");
    // Here the whole inspector is read-only rather than the item; without that, the toggle would
    // turn Y back into N.
    Inspector->SetReadOnly(true);
    Inspector->ToggleCheckbox(item);
    EXPECT_EQ(ds->FieldByName(u"Paid")->GetAsString(), u"Y");
}

} // namespace
} // namespace velmora
