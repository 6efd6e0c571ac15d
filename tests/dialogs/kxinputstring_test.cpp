/*
 * Checks the small windows that ask for one filter value or for the two bounds of a range. A test
 * installs a handler with OnShow, calls a prompt function with a dataset field, and the handler
 * examines and fills the window while it is open. The field's type decides whether a value is
 * typed or picked as a date and how the text is checked. The caller's variables are passed by
 * reference: they give the starting values and take the new ones on OK.
 */
#include "dialogs/kxinputstring.h"
#include "dialogs/kxinputstring2.h"

#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbedit.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Supplies a dataset whose fields serve to tell the prompts which type of value is wanted.
class ValuePromptTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        // There is one field for each type the prompts are tested with: number, text, date, date
        // with time, and time. The starting values come from the tests, not from this record.
        Data = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)", u"Born:Date",
                                                 u"Seen:DateTime", u"At:Time"},
                                                {u"1", u"Smith", u"1970-03-05", u"2020-01-02 10:30", u"08:15"}});
    }
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Owner.reset();
        test::VelmoraTest::TearDown();
    }
    // The handler for the one window the test expects.
    template <class F>
    void OnShow(std::function<void(F*)> Steps) {
        // A form of another type fails the test and is left alone. The steps are copied into the
        // handler, so the caller's lambda may be a temporary.
        SetModalFormHandler([Steps](TCustomForm* Form) {
            auto* f = dynamic_cast<F*>(Form);
            ASSERT_NE(f, nullptr);
            Steps(f);
        });
    }
    TField* Field(const char16_t* Name) { return Data->FieldByName(Name); }

    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Data = nullptr;
};

TEST_F(ValuePromptTest, OneValueIsTypedCheckedAndReturned) {
    String value = u"7";
    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        EXPECT_EQ(f->GetCaption(), u"Custom Filter");
        EXPECT_EQ(f->FilterLabel->GetCaption(), u"Number");
        EXPECT_EQ(f->filtervalue->GetText(), u"7");
        EXPECT_TRUE(f->filtervalue->GetVisible());
        EXPECT_FALSE(f->FilterDateEdit->GetVisible());
        // The editor stands 8 right of the label, the buttons under it.
        EXPECT_EQ(f->filtervalue->GetLeft(), f->FilterLabel->GetLeft() + f->FilterLabel->GetWidth() + 8);
        EXPECT_EQ(f->OKBtn->GetTop(), f->filtervalue->GetTop() + f->filtervalue->GetHeight() + 12);
        // The Cancel button's right edge is 8 short of the client width, so the window is fitted
        // to its contents.
        EXPECT_EQ(f->CancelBtn->GetLeft() + f->CancelBtn->GetWidth() + 8, f->GetClientWidth());
        f->filtervalue->SetText(u"12a");
        // The value is checked for a window closing with OK, so the result is set before
        // CloseQuery is asked.
        f->SetModalResult(mrOk);
        EXPECT_THROW(f->CloseQuery(), EConvertError) << "reported, and the window stays";
        f->filtervalue->SetText(u"12");
        EXPECT_TRUE(f->CloseQuery());
        f->OKBtn->Click();
        // OKBtnpressed records that the window was left through the OK button, apart from the
        // modal result.
        EXPECT_TRUE(f->OKBtnpressed);
    });
    EXPECT_TRUE(kxInputStringDialog(nullptr, Field(u"ID"), u"Number", value));
    EXPECT_EQ(value, u"12");

    // Cancel after a refused OK closes, and the value stays.
    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        f->filtervalue->SetText(u"zz");
        f->SetModalResult(mrOk);
        EXPECT_THROW(f->CloseQuery(), EConvertError);
        // Cancel replaces the mrOk set above. The text is still zz, yet CloseQuery now allows
        // closing, since the value of a cancelled window is not checked.
        f->CancelBtn->Click();
        EXPECT_TRUE(f->CloseQuery());
    });
    EXPECT_FALSE(kxInputStringDialog(nullptr, Field(u"ID"), u"Number", value));
    // The variable still holds the 12 of the first window, not the zz typed into the second.
    EXPECT_EQ(value, u"12");
}

// Dates are picked; a time field is typed like any other text.
TEST_F(ValuePromptTest, DateFieldsArePickedTimesAreTyped) {
    // The date is passed as text in the current format, and the result is compared through
    // DateToStr as well, so the test does not depend on the regional settings.
    String value = DateToStr(EncodeDate(1970, 3, 5));
    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        EXPECT_TRUE(f->FilterDateEdit->GetVisible());
        EXPECT_FALSE(f->filtervalue->GetVisible());
        // The picker takes the place of the edit, which is there but hidden.
        EXPECT_EQ(f->FilterDateEdit->GetTop(), f->filtervalue->GetTop());
        EXPECT_EQ(f->FilterDateEdit->GetUnboundDataType(), kxDTEdtDate);
        EXPECT_EQ(f->FilterDateEdit->GetDateTime(), EncodeDate(1970, 3, 5));
        f->FilterDateEdit->SetDate(EncodeDate(1971, 4, 6));
        f->OKBtn->Click();
    });
    EXPECT_TRUE(kxInputStringDialog(nullptr, Field(u"Born"), u"Born", value));
    EXPECT_EQ(value, DateToStr(EncodeDate(1971, 4, 6)));

    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        // A date and time field also uses the picker, but with a type that keeps the time of day.
        EXPECT_EQ(f->FilterDateEdit->GetUnboundDataType(), kxDTEdtDateTime);
        EXPECT_EQ(f->FilterDateEdit->GetDateTime(), 0) << "a text that is no date leaves the picker unset";
        f->CancelBtn->Click();
    });
    String bad = u"someday";
    EXPECT_FALSE(kxInputStringDialog(nullptr, Field(u"Seen"), u"Seen", bad));

    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        // The field At holds only a time, so it gets the plain edit and its text comes back as
        // typed.
        EXPECT_TRUE(f->filtervalue->GetVisible());
        EXPECT_FALSE(f->FilterDateEdit->GetVisible());
        f->filtervalue->SetText(u"09:00");
        f->OKBtn->Click();
    });
    String at;
    EXPECT_TRUE(kxInputStringDialog(nullptr, Field(u"At"), u"At", at));
    EXPECT_EQ(at, u"09:00");

    // This variant takes and returns a TDateTime, so no text conversion lies between the caller
    // and the picker.
    TDateTime date = EncodeDate(2001, 2, 3);
    OnShow<TkxInputStringForm>([](TkxInputStringForm* f) {
        EXPECT_EQ(f->FilterDateEdit->GetDateTime(), EncodeDate(2001, 2, 3));
        f->FilterDateEdit->SetDate(EncodeDate(2002, 3, 4));
        f->OKBtn->Click();
    });
    EXPECT_TRUE(kxInputDateDialogAsDate(nullptr, Field(u"Born"), u"Born", date));
    EXPECT_EQ(date, EncodeDate(2002, 3, 4));
}

TEST_F(ValuePromptTest, TwoValuesAreTheBoundsOfARange) {
    // Both variables are input and output: they fill the two editors and receive the bounds on OK.
    String low = u"1", high = u"9";
    OnShow<TkxInputTwoStringForm>([](TkxInputTwoStringForm* f) {
        EXPECT_EQ(f->FieldLabel->GetCaption(), u"ID between");
        EXPECT_EQ(f->FilterLabel->GetCaption(), u"Smallest");
        EXPECT_EQ(f->FilterLabel2->GetCaption(), u"Largest");
        EXPECT_EQ(f->filtervalue->GetText(), u"1");
        EXPECT_EQ(f->filterValue2->GetText(), u"9");
        // Only the second value is spoiled, which shows that the check does not stop at the first.
        // The result set for the check stays until the click on OK below.
        f->filterValue2->SetText(u"x");
        f->SetModalResult(mrOk);
        EXPECT_THROW(f->CloseQuery(), EConvertError);
        f->filterValue2->SetText(u"20");
        f->OKBtn->Click();
    });
    EXPECT_TRUE(kxInputTwoStringDialog(nullptr, Field(u"ID"), u"ID between", low, high));
    EXPECT_EQ(low, u"1");
    EXPECT_EQ(high, u"20");

    // A date and time for the first bound, none for the second.
    String first = DateTimeToStr(EncodeDate(2020, 1, 2) + EncodeTime(10, 30, 0, 0)), second;
    OnShow<TkxInputTwoStringForm>([](TkxInputTwoStringForm* f) {
        // Date bounds are named by age, whereas the number field above has Smallest and Largest.
        EXPECT_EQ(f->FilterLabel->GetCaption(), u"Oldest");
        EXPECT_EQ(f->FilterLabel2->GetCaption(), u"Newest");
        EXPECT_TRUE(f->FilterDateEdit->GetVisible());
        EXPECT_TRUE(f->FilterDateEdit2->GetVisible());
        EXPECT_FALSE(f->filtervalue->GetVisible());
        // A TDateTime counts days, with the time as the fraction, so the sum is 10:30 on that day.
        // Equality here shows that the time survives the way through text into the picker.
        EXPECT_EQ(f->FilterDateEdit->GetDateTime(), EncodeDate(2020, 1, 2) + EncodeTime(10, 30, 0, 0));
        // The empty text for the second bound leaves its picker at 0, meaning no date.
        EXPECT_EQ(f->FilterDateEdit2->GetDateTime(), 0);
        f->CancelBtn->Click();
    });
    EXPECT_FALSE(kxInputTwoStringDialog(nullptr, Field(u"Seen"), u"Seen", first, second));
    // Cancel leaves the empty bound empty; it does not become the text of date 0.
    EXPECT_EQ(second, u"");
}

TEST_F(ValuePromptTest, BothWindowsTakeTheGlobalCaptionAndInitEvent) {
    kxInternational->GetGridTitleMenu()->SetBetweenDialogCaption(u"Filter by value");
    kxInternational->GetGridTitleMenu()->SetBetweenDialogSmallestCaption(u"From");
    std::vector<TCustomForm*> initialised;
    kxInternational->OnInitVelmoraDialog = [&](TObject* Component, TCustomForm* Form) {
        // The component is null although both prompts are given an owner: that owner is not what
        // the event reports.
        EXPECT_EQ(Component, nullptr);
        initialised.push_back(Form);
    };
    std::vector<String> captions;
    // One handler serves both windows, so it casts to the two-value form and checks the changed
    // label only when the cast succeeds.
    SetModalFormHandler([&](TCustomForm* F) {
        captions.push_back(F->GetCaption());
        if (auto* two = dynamic_cast<TkxInputTwoStringForm*>(F)) {
            EXPECT_EQ(two->FilterLabel->GetCaption(), u"From");
        }
        F->SetModalResult(mrCancel);
    });
    String a, b;
    kxInputStringDialog(Owner.get(), Field(u"Name"), u"Name", a);
    kxInputTwoStringDialog(Owner.get(), Field(u"Name"), u"Name", a, b);
    // The caption set above applies to the window for one value as well as the one for two.
    EXPECT_EQ(captions, (std::vector<String>{u"Filter by value", u"Filter by value"}));
    EXPECT_EQ(initialised.size(), 2u);
    // The event sits on a global object that outlives this test, while its lambda refers to a
    // local vector, so it must be removed before the test returns.
    kxInternational->OnInitVelmoraDialog = nullptr;
}

} // namespace
} // namespace velmora
