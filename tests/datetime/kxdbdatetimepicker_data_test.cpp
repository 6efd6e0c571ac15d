// The picker bound to fields: what it writes back and keeps of the field's
// other part, its setters' range checks, editability and the clipboard.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxintl.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Keys, setters and the clipboard drive a picker here, and its text and value are then compared
// with a one-row dataset. SetUp builds the form, the second edit, the dataset and its data source,
// and Bound and Unbound put pickers on that form. A picker writes a pending edit to its field when
// the focus moves to Other or the dataset posts, so a test must do one of these before it reads
// At(). Tables of cases share the dataset and the source, so a loop that changes either must
// restore it before the next case.
TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }
TDateTime T(Word H, Word N, Word S = 0) { return EncodeTime(H, N, S, 0); }

class PickerDataTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 300)));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 200, 100, 21);
        // The first list names the columns with their types, the second is the single row.
        Data = test::BuildDataSet(Form.get(), {{u"At:DateTime", u"Born:Date"}, {u"2024-05-01 13:30", u"1970-03-05"}});
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Data);
    }
    void TearDown() override {
        // The form goes while the base fixture is still set up. Components created with the form
        // as owner go with it, so the raw pointers below must not be used afterwards.
        Form.reset();
        test::ControlsTest::TearDown();
    }
    // An empty Format leaves the picker on its default "c" format, which shows the At value as
    // 5/1/2024 1:30:00 PM. The source is set before the field name, so the picker comes back
    // already showing the record.
    TkxDBDateTimePicker* Bound(const String& Field, const String& Format = String()) {
        auto* p = new TkxDBDateTimePicker(Form.get());
        p->SetParent(Form.get());
        p->SetBounds(10, 10, 200, 21);
        p->SetDisplayFormat(Format);
        p->SetDataSource(Source);
        p->SetDataField(Field);
        return p;
    }
    TkxDBDateTimePicker* Unbound(TkxDTEditDataType Kind = kxDTEdtDateTime) {
        auto* p = new TkxDBDateTimePicker(Form.get());
        p->SetParent(Form.get());
        p->SetBounds(10, 40, 200, 21);
        p->SetUnboundDataType(Kind);
        return p;
    }
    // Keys go to the control that has the focus, so the caller must focus the picker first. The
    // cast works for digits because their virtual key codes equal their character codes.
    void Type(TkxDBDateTimePicker* P, const String& Keys) {
        for (Char c : Keys) PressKey(c == u'>' ? Word(VK_RIGHT) : Word(c));
        (void)P;
    }
    // Reads the current record, so a value the picker has written shows here before Post.
    TDateTime At() { return Data->FieldByName(u"At")->GetAsDateTime(); }

    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

// ---- the other part of the field's value

TEST_F(PickerDataTest, ADateOnlyPickerKeepsTheFieldsTime) {
    // The field holds date and time, but the format has only date tokens, and that alone makes the
    // picker date-only.
    TkxDBDateTimePicker* p = Bound(u"At", u"dd/mm/yyyy");
    ASSERT_TRUE(p->IsDateOnlyField());
    EXPECT_EQ(p->GetText(), u"01/05/2024");
    p->SetFocus();
    Type(p, u"0206"); // the day, then the month: auto-advance
    // Typing puts the dataset in edit state while the focus is still in the picker.
    EXPECT_EQ(Data->GetState(), dsEdit);
    Other->SetFocus();
    // Only the date part is replaced: 2024-05-01 13:30 becomes 2024-06-02 13:30.
    EXPECT_EQ(At(), D(2024, 6, 2) + T(13, 30));
    Data->Post();
    EXPECT_EQ(At(), D(2024, 6, 2) + T(13, 30));
}

TEST_F(PickerDataTest, ATimeOnlyPickerKeepsTheFieldsDateAndEmptyingClearsTheField) {
    TkxDBDateTimePicker* p = Bound(u"At", u"hh:nn");
    ASSERT_TRUE(p->isTimeOnlyField());
    EXPECT_EQ(p->GetText(), u"13:30");
    p->SetFocus();
    // 09 completes the hour and advances, so 15 lands in the minutes.
    Type(p, u"0915");
    EXPECT_EQ(p->GetText(), u"09:15");
    Other->SetFocus();
    EXPECT_EQ(At(), D(2024, 5, 1) + T(9, 15));
    // Emptying the time empties the field, the date with it.
    p->SetFocus();
    PressKey(VK_DELETE);
    EXPECT_EQ(p->GetText(), u"");
    Other->SetFocus();
    EXPECT_TRUE(Data->FieldByName(u"At")->IsNull());
    EXPECT_EQ(p->GetText(), u"");
}

TEST_F(PickerDataTest, EmptyingADateTimePickerClearsTheFieldOnlyWhenTheUserDidIt) {
    TkxDBDateTimePicker* p = Bound(u"At");
    p->SetFocus();
    PressKey(VK_DELETE);
    EXPECT_EQ(p->GetText(), u"");
    Other->SetFocus();
    EXPECT_TRUE(Data->FieldByName(u"At")->IsNull());
    // Cancel discards the cleared value, so the second half starts again from 2024-05-01 13:30.
    Data->Cancel();
    EXPECT_EQ(At(), D(2024, 5, 1) + T(13, 30));
    // A value of 0 set by the program is no emptying by the user.
    Data->Edit();
    // Modified is forced on so that Post sees a pending edit. What then protects the field is that
    // the 0 came from SetDateTime and not from a key.
    p->SetModified(true);
    p->SetDateTime(0);
    Data->Post();
    EXPECT_EQ(At(), D(2024, 5, 1) + T(13, 30));
}

TEST_F(PickerDataTest, AFieldShowsAndEmptiesTheTextAndAnEmptyDataFieldUnbinds) {
    TkxDBDateTimePicker* p = Bound(u"Born");
    EXPECT_EQ(p->GetText(), u"3/5/1970");
    // In browse mode the whole text is selected.
    EXPECT_EQ(p->GetSelLength(), Integer(p->GetText().size()));
    Data->Edit();
    // The field is cleared by the program, and the picker follows without any change of focus.
    Data->FieldByName(u"Born")->Clear();
    EXPECT_EQ(p->GetText(), u"");
    EXPECT_EQ(p->GetDateTime(), 0);
    Data->Cancel();
    EXPECT_EQ(p->GetDateTime(), D(1970, 3, 5));
    // A type other than the default is set first, otherwise the reset to kxDTEdtDateTime could not
    // be seen. The same is done again before the data source is removed.
    p->SetUnboundDataType(kxDTEdtDate);
    p->SetDataField(u"");
    EXPECT_EQ(p->GetField(), nullptr);
    EXPECT_EQ(p->GetUnboundDataType(), kxDTEdtDateTime);
    p->SetUnboundDataType(kxDTEdtDate);
    p->SetDataSource(nullptr);
    EXPECT_EQ(p->GetUnboundDataType(), kxDTEdtDateTime);
}

// ---- the setters

TEST_F(PickerDataTest, SettersRaiseOrRefuseOutsideTheBounds) {
    const TDateTime max = D(2024, 6, 15), min = D(2024, 1, 10);
    const TDateTime start = D(2024, 3, 1) + T(12, 0);
    struct Case {
        const char* Name;
        std::function<void(TkxDBDateTimePicker*)> Set;
        // SetDateTime throws on a value outside the bounds, while SetDate leaves the value alone
        // without an error. Expected is the value after the call in both situations.
        Boolean Raises;
        TDateTime Expected;
    } cases[] = {
        {"DateTime after the maximum", [&](auto* p) { p->SetDateTime(max + 1); }, true, start},
        {"DateTime on the maximum's day", [&](auto* p) { p->SetDateTime(max + T(9, 0)); }, false, max + T(9, 0)},
        {"DateTime before the minimum", [&](auto* p) { p->SetDateTime(min - 1); }, true, start},
        {"Date after the maximum", [&](auto* p) { p->SetDate(max + 3); }, false, start},
        {"Date before the minimum", [&](auto* p) { p->SetDate(min - 3); }, false, start},
        {"Date on the maximum's day drops the time", [&](auto* p) { p->SetDate(max); }, false, max},
        {"Date inside keeps the time", [&](auto* p) { p->SetDate(D(2024, 4, 2)); }, false, D(2024, 4, 2) + T(12, 0)},
        {"Time keeps the date", [&](auto* p) { p->SetTime(T(8, 15)); }, false, D(2024, 3, 1) + T(8, 15)},
    };
    // Bounds compare whole days: 2024-06-15 09:00 passes a maximum of 2024-06-15, and 2024-06-16
    // does not. SetDate normally keeps the 12:00 of the start value, but on the maximum's day it
    // gives 2024-06-15 00:00.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxDBDateTimePicker* p = Unbound();
        p->SetDisplayFormat(u"dd/mm/yyyy hh:nn");
        p->SetMinDate(min);
        p->SetMaxDate(max);
        p->SetDateTime(start);
        if (k.Raises)
            EXPECT_THROW(k.Set(p), EDateTimeError);
        else
            EXPECT_NO_THROW(k.Set(p));
        EXPECT_EQ(p->GetDateTime(), k.Expected);
        // The text shows the value kept, never a refused one.
        EXPECT_EQ(p->GetText(), FormatDateTime(u"dd/mm/yyyy hh:nn", k.Expected));
        delete p;
    }
    TkxDBDateTimePicker* p = Unbound();
    p->SetMaxDate(max);
    EXPECT_THROW(p->SetMinDate(max + 1), EDateTimeError);
    // A bound of 0 means no bound. The maximum is lifted here so that the next refusal comes from
    // the minimum alone.
    p->SetMaxDate(0);
    p->SetMinDate(min);
    // A try block is used because the message is checked as well as the type. Afterwards the
    // maximum is still 0, so a refused bound does not replace the old one.
    try {
        p->SetMaxDate(min - 1);
        ADD_FAILURE() << "no error";
    } catch (const EDateTimeError& e) {
        EXPECT_EQ(e.Message(), u"Date is less than minimum of " + DateToStr(min));
    }
    EXPECT_EQ(p->GetMaxDate(), 0);
}

TEST_F(PickerDataTest, ARefusedDateTimeIsNeverWrittenBack) {
    TkxDBDateTimePicker* p = Bound(u"At");
    p->SetMaxDate(D(2024, 12, 31));
    p->SetFocus();
    PressKey(VK_UP); // 2024-06-01: the edit is modified
    ASSERT_TRUE(p->GetModified());
    EXPECT_THROW(p->SetDateTime(D(2025, 2, 1)), EDateTimeError);
    EXPECT_EQ(p->GetDateTime(), D(2024, 6, 1) + T(13, 30));
    // Leaving writes the pending edit, which must be the stepped 2024-06-01 13:30 and not the
    // refused 2025-02-01.
    Other->SetFocus();
    Data->Post();
    EXPECT_EQ(At(), D(2024, 6, 1) + T(13, 30));
}

// ---- editability

TEST_F(PickerDataTest, AReadOnlyPickerChangesNothing) {
    struct Case {
        const char* Name;
        // Each Arrange sets up one reason for refusing edits; the checks in the loop are the same
        // for all three.
        std::function<void(TkxDBDateTimePicker*)> Arrange;
    } cases[] = {
        {"ReadOnly", [](auto* p) { p->SetPickerReadOnly(true); }},
        {"a read-only field", [&](auto*) { Data->FieldByName(u"At")->SetReadOnly(true); }},
        {"AutoEdit off", [&](auto*) { Source->SetAutoEdit(false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxDBDateTimePicker* p = Bound(u"At", u"dd/mm/yyyy hh:nn");
        k.Arrange(p);
        EXPECT_FALSE(p->CanEdit());
        p->SetFocus();
        // Stepping, a digit, emptying and the drop-down are tried in turn, and not one may change
        // the value or open the calendar.
        PressKey(VK_UP);
        PressKey('4');
        PressKey(VK_DELETE);
        PressKey(VK_F4);
        EXPECT_FALSE(p->IsDroppedDown());
        // The text is a valid date in the picker's own format, so a failed paste can only come
        // from the picker not being editable.
        Clipboard()->SetAsText(u"02/02/2024 10:00");
        p->PasteFromClipboard();
        p->CutToClipboard();
        EXPECT_EQ(p->GetDateTime(), D(2024, 5, 1) + T(13, 30));
        EXPECT_EQ(p->GetText(), u"01/05/2024 13:30");
        EXPECT_EQ(Data->GetState(), dsBrowse);
        Other->SetFocus();
        delete p;
        // The field and the source outlive the picker, so both settings are restored whichever
        // case ran.
        Data->FieldByName(u"At")->SetReadOnly(false);
        Source->SetAutoEdit(true);
    }
    // With AutoEdit off the picker edits once the dataset does.
    Source->SetAutoEdit(false);
    TkxDBDateTimePicker* p = Bound(u"At", u"dd/mm/yyyy hh:nn");
    Data->Edit();
    EXPECT_TRUE(p->CanEdit());
    p->SetFocus();
    PressKey(VK_UP);
    EXPECT_EQ(p->GetDateTime(), D(2024, 5, 2) + T(13, 30));
}

// ---- the clipboard

TEST_F(PickerDataTest, Paste) {
    struct Case {
        const char* Name;
        const char16_t* Text;
        TDateTime Expected;
        // Text that is no date is ignored silently, while a real date outside the bounds beeps
        // once. 7/2/2024 is 2 July in the US order, two days after the maximum of 30 June.
        Integer Beeps;
    } cases[] = {
        {"a short date", u"6/2/2024", D(2024, 6, 2), 0},
        {"no date", u"soon", D(2024, 3, 1), 0},
        {"a date after the maximum", u"7/2/2024", D(2024, 3, 1), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TkxDBDateTimePicker* p = Unbound(kxDTEdtDate);
        p->SetMaxDate(D(2024, 6, 30));
        p->SetDateTime(D(2024, 3, 1));
        p->SetFocus();
        Clipboard()->SetAsText(k.Text);
        // BeepCount is a running total, so only the difference belongs to this case.
        const Integer beeps = BeepCount();
        p->PasteFromClipboard();
        EXPECT_EQ(p->GetDateTime(), k.Expected);
        EXPECT_EQ(p->GetText(), FormatDateTime(u"m/d/yyyy", k.Expected));
        EXPECT_EQ(BeepCount() - beeps, k.Beeps);
        Other->SetFocus();
        delete p;
    }
    // Cut takes the text and empties the value.
    TkxDBDateTimePicker* p = Bound(u"At");
    p->SetFocus();
    p->SelectAll();
    p->CutToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), u"5/1/2024 1:30:00 PM");
    EXPECT_EQ(p->GetText(), u"");
    Other->SetFocus();
    EXPECT_TRUE(Data->FieldByName(u"At")->IsNull());
}

// ---- focus and the controller

TEST_F(PickerDataTest, AFailedWriteKeepsTheFocusAndTheEdit) {
    TkxDBDateTimePicker* p = Bound(u"At");
    // The handler makes the write on leaving fail.
    Data->FieldByName(u"At")->OnValidate = [](TField*) { throw EDatabaseError(u"no"); };
    p->SetFocus();
    PressKey(VK_UP); // the month of the "c" format
    EXPECT_THROW(Other->SetFocus(), EDatabaseError);
    // Queued messages run first, so the focus is checked once it has settled.
    Pump();
    EXPECT_TRUE(p->Focused());
    EXPECT_TRUE(p->GetModified());
    // The stepped month survives the failed write, so the user can correct the entry or leave
    // again.
    EXPECT_EQ(p->GetDateTime(), D(2024, 6, 1) + T(13, 30));
}

TEST_F(PickerDataTest, TheControllersFrameIsCopied) {
    auto* controller = new TkxController(Form.get());
    // The frame is set up before the controller is assigned, because the assignment is what copies
    // it to the picker.
    controller->GetFrame()->SetEnabled(true);
    controller->GetFrame()->SetNonFocusColor(clYellow);
    TkxDBDateTimePicker* p = Unbound();
    p->SetController(controller);
    EXPECT_TRUE(p->GetFrame()->GetEnabled());
    EXPECT_EQ(p->GetFrame()->GetNonFocusColor(), clYellow);
    // Deleting the controller must clear the picker's pointer to it, or the picker would be left
    // with a dangling one.
    delete controller;
    EXPECT_EQ(p->GetController(), nullptr);
}

} // namespace
} // namespace velmora
