/*
 * Exercises the record view dialog on a dataset of six fields of different types. Tests set
 * options and list entries on the dialog and then run it. Modal runs pass through a handler that
 * inspects the form and then presses OK or Cancel, while modeless runs are closed by calling the
 * button handlers or by deleting an object. Message boxes are answered from a script, so an answer
 * must be queued before the action that asks. Several tests also check that lent controls and
 * navigators return to their old parents.
 */
#include "recordview/kxrcdvw.h"

#include "datetime/kxdbdatetimepicker.h"
#include "foundation/kxcommon.h"
#include "lookup/kxdblook.h"
#include "navigator/kxdbnavigator.h"
#include "platform/classes/classregistry.h"
#include "platform/controls/buttons.h"
#include "platform/controls/panels.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dbctrls.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "richedit/kxriched.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Keeps one dialog for the whole test, so options and list entries set for one run are still in
// force in the next. Several tests use this to compare two runs with different options.
class RecordViewDialogTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // This form owns the dataset, source and dialog, and it is also where the tests put the
        // controls that the dialog borrows by name.
        OwnerForm = std::make_unique<TForm>(nullptr);
        OwnerForm->SetName(u"OwnerForm");
        Data = test::BuildDataSet(OwnerForm.get(),
                                  {{u"ID:Integer", u"Name:String(20)", u"Born:DateTime", u"Notes:Memo",
                                    u"Photo:Graphic", u"Active:String(1)"},
                                   {u"1", u"Smith", u"1970-03-05 10:00", u"first", u"", u"Y"},
                                   {u"2", u"Jones", u"1980-01-02 11:00", u"second", u"", u"N"}});
        Source = new TDataSource(OwnerForm.get());
        Source->SetDataSet(Data);
        Dialog = new TkxRecordViewDialog(OwnerForm.get());
        Dialog->SetDataSource(Source);
    }
    void TearDown() override {
        // The handler is removed first because it may still refer to the dialog and to variables
        // of the finished test. Resetting the form then frees the dialog with the other
        // components.
        SetModalFormHandler(nullptr);
        OwnerForm.reset();
        ControlsTest::TearDown();
    }
    // Runs a modal Execute; Look sees the form as it shows, then the form
    // closes with Result.
    Boolean RunModal(std::function<void(TkxRecordViewForm*)> Look, TModalResult Result = mrCancel) {
        // Look and Result are captured by value, because the handler stays installed after this
        // function has returned, until another one replaces it.
        SetModalFormHandler([this, Look, Result](TCustomForm* F) {
            auto* form = dynamic_cast<TkxRecordViewForm*>(F);
            ASSERT_NE(form, nullptr);
            if (Look) Look(form);
            // Look may have ended the run itself, for instance by a key press or by setting the
            // modal result. A second click would then overwrite that outcome, so a button is
            // pressed only while the result is still mrNone.
            if (form->GetModalResult() == mrNone) {
                if (Result == mrOk)
                    Dialog->OKBtnClick(nullptr);
                else
                    Dialog->CancelBtnClick(nullptr);
            }
        });
        // The result is true for a run ended by OK and false for one ended by Cancel.
        return Dialog->Execute();
    }
    // The control bound to a field on the form's scroll box.
    static TControl* ControlFor(TkxRecordViewForm* Form, const String& FieldName) {
        TScrollBox* box = Form->ScrollBox;
        for (Integer i = 0; i < box->GetControlCount(); ++i) {
            TControl* c = box->GetControls(i);
            if (!dynamic_cast<TLabel*>(c) && kxGetControlDataField(c) == FieldName) return c;
        }
        return nullptr;
    }
    // Goes from a control to its label through the label's focus control. The result is nullptr
    // when no label on the scroll box points at the control.
    static TLabel* LabelFor(TkxRecordViewForm* Form, TControl* Control) {
        TScrollBox* box = Form->ScrollBox;
        for (Integer i = 0; i < box->GetControlCount(); ++i)
            if (auto* l = dynamic_cast<TLabel*>(box->GetControls(i)); l && l->GetFocusControl() == Control) return l;
        return nullptr;
    }

    std::unique_ptr<TForm> OwnerForm;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxRecordViewDialog* Dialog = nullptr;
};

TEST_F(RecordViewDialogTest, WithoutAnActiveDataSetItWarnsAndShowsNothing) {
    enum TArrange { NoSource, NoDataSet, Closed };
    // A missing source and a source without a dataset give the same message, while a closed
    // dataset has its own.
    const struct {
        const char* Name;
        TArrange Arrange;
        const char16_t* Message;
    } cases[] = {
        {"no data source", NoSource, u"DataSource or DataSource.DataSet not defined."},
        {"no dataset", NoDataSet, u"DataSource or DataSource.DataSet not defined."},
        {"closed dataset", Closed, u"DataSet must be active."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Arrange == NoSource) Dialog->SetDataSource(nullptr);
        if (c.Arrange == NoDataSet) Source->SetDataSet(nullptr);
        if (c.Arrange == Closed) Data->Close();
        ScriptedDialogs().Clear();
        // The warning is itself a dialog, so its answer is queued in advance. Clearing first lets
        // the count below show that exactly one box appeared in this pass.
        ScriptedDialogs().Answer(mrOk);
        Boolean shown = false;
        // This handler only records that a modal form was shown, which must not happen when
        // Execute refuses to run.
        SetModalFormHandler([&](TCustomForm*) { shown = true; });
        EXPECT_FALSE(Dialog->Execute());
        EXPECT_FALSE(shown);
        ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
        EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, c.Message);
        EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
        TearDown();
    }
    // The loop ends with everything torn down, so the fixture is built once more for the teardown
    // that the test framework runs itself.
    SetUp();
}

TEST_F(RecordViewDialogTest, EachFieldGetsTheControlItsTypeCallsFor) {
    // The tilde marks a break in the display label; in the vertical layout's caption it shows as a
    // space.
    Data->FieldByName(u"Name")->SetDisplayLabel(u"Last~Name");
    RunModal([&](TkxRecordViewForm* form) {
        // With no ControlType entries the choice rests on the field type alone, so Active, a
        // one-character string, gets a plain edit here.
        const struct {
            const char16_t* Field;
            const char16_t* Class;
        } expected[] = {{u"ID", u"TkxDBEdit"},        {u"Name", u"TkxDBEdit"},       {u"Born", u"TkxDBDateTimePicker"},
                        {u"Notes", u"TkxDBEditMemo"}, {u"Photo", u"TDBImage"},       {u"Active", u"TkxDBEdit"}};
        for (const auto& e : expected) {
            SCOPED_TRACE(StringToUtf8(e.Field));
            TControl* c = ControlFor(form, e.Field);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->ClassName(), e.Class);
            ASSERT_NE(LabelFor(form, c), nullptr);
        }
        EXPECT_EQ(LabelFor(form, ControlFor(form, u"Name"))->GetCaption(), u"Last Name");
        // A string field's edit takes the field's size as its limit.
        EXPECT_EQ(static_cast<TkxDBEdit*>(ControlFor(form, u"Name"))->GetMaxLength(), 20);
        // No navigator was assigned to the dialog, so the form provides one and binds it to the
        // dialog's source.
        EXPECT_NE(form->Navigator, nullptr);
        EXPECT_EQ(form->Navigator->GetDataSource(), Source);
    });
}

TEST_F(RecordViewDialogTest, DateTimePickersAndCheckBoxesFollowTheOptions) {
    // The parts after the kind are the checked and unchecked values. The current row holds Y in
    // Active, so the box must come up checked.
    Dialog->GetControlType()->Add(u"Active;CheckBox;Y;N");
    RunModal([&](TkxRecordViewForm* form) {
        auto* box = dynamic_cast<TkxDBCheckBox*>(ControlFor(form, u"Active"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValueChecked(), u"Y");
        EXPECT_EQ(box->GetValueUnchecked(), u"N");
        EXPECT_TRUE(box->GetChecked());
        // The link runs both ways: the box knows its label, and the label has the box as its focus
        // control.
        EXPECT_EQ(box->LabelControl, LabelFor(form, box));
        EXPECT_EQ(LabelFor(form, box)->ClassName(), u"TkxLabel");
        // Check boxes do not join the list of laid-out controls.
        EXPECT_EQ(Dialog->GetControlList()->IndexOf(box), -1);
    });
    // The ControlType entry stays in place, but with custom controls switched off it is ignored
    // and Active falls back to an edit. Born loses its picker in the same run.
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoUseCustomControls, rvoUseDateTimePicker});
    RunModal([&](TkxRecordViewForm* form) {
        EXPECT_EQ(ControlFor(form, u"Active")->ClassName(), u"TkxDBEdit");
        EXPECT_EQ(ControlFor(form, u"Born")->ClassName(), u"TkxDBEdit");
    });
}

TEST_F(RecordViewDialogTest, TheChoiceOfControlIsOnePublicRoutine) {
    Dialog->GetControlType()->Add(u"Active;CheckBox;Y;N");
    // This edit gets no parent, since the routine only has to find it by name and nothing is
    // shown.
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    // Active and Name are tried both ways: with UseCustom false their ControlType entries are
    // passed over and the default kind results. The remaining fields have no entry, so their type
    // decides.
    const struct {
        const char16_t* Field;
        Boolean UseCustom;
        TkxFieldControlKind Kind;
    } cases[] = {
        {u"Active", true, fckCheckBox}, {u"Active", false, fckDefault}, {u"Name", true, fckCustom},
        {u"Name", false, fckDefault},   {u"Born", true, fckDateTimePicker}, {u"Notes", true, fckMemo},
        {u"Photo", true, fckImage},     {u"ID", true, fckDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Field));
        const TkxFieldControlChoice choice =
            kxChooseFieldControl(Dialog, OwnerForm.get(), nullptr, Data->FieldByName(c.Field), c.UseCustom, true);
        EXPECT_EQ(choice.Kind, c.Kind);
        // The Custom member is compared only for the custom kind, the one case in which a
        // particular control is expected.
        if (c.Kind == fckCustom) {
            EXPECT_EQ(choice.Custom, custom);
        }
    }
}

TEST_F(RecordViewDialogTest, ReadOnlyEntriesAreGreyedAndSkippedOrHidden) {
    // The T in the last part makes the entry read-only. Nowhere matches no field, so it gets no
    // control, and the list holds 2 controls for 3 entries.
    Dialog->GetSelected()->Add(u"ID\t5\tNumber\tT");
    Dialog->GetSelected()->Add(u"Nowhere\t5\tGone\tF");
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    RunModal([&](TkxRecordViewForm* form) {
        TControl* id = ControlFor(form, u"ID");
        ASSERT_NE(id, nullptr);
        EXPECT_FALSE(id->GetEnabled());
        EXPECT_EQ(id->GetColor(), clInactiveCaptionText);
        // A read-only control is also taken out of the tab order, so keyboard movement passes it
        // by.
        EXPECT_FALSE(static_cast<TWinControl*>(id)->GetTabStop());
        EXPECT_TRUE(ControlFor(form, u"Name")->GetEnabled());
        // Born exists in the dataset but is not listed in Selected, so it is left out.
        EXPECT_EQ(ControlFor(form, u"Born"), nullptr);
        EXPECT_EQ(Dialog->GetControlList()->GetCount(), 2);
    });
    // With this option the read-only entry is dropped instead of greyed, leaving Name as the only
    // control.
    Dialog->SetOptions(Dialog->GetOptions() + TkxRecordViewOptions{rvoHideReadOnly});
    RunModal([&](TkxRecordViewForm* form) {
        EXPECT_EQ(ControlFor(form, u"ID"), nullptr);
        EXPECT_EQ(Dialog->GetControlList()->GetCount(), 1);
    });
}

// A width that is not a number refuses the run before any control is built
// or borrowed: nothing shows, the borrowed control stays home.
TEST_F(RecordViewDialogTest, ABadDisplayWidthIsRefusedBeforeAnythingIsBuilt) {
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    custom->SetParent(OwnerForm.get());
    custom->SetBounds(10, 20, 30, 21);
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    // The valid entry comes first on purpose: code that converted widths while building would
    // already have borrowed NameEdit by the time it reached the bad width of ID.
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    Dialog->GetSelected()->Add(u"ID\twide\tNumber\tF");
    Boolean shown = false;
    SetModalFormHandler([&](TCustomForm*) { shown = true; });
    // The error is caught by hand because its text is checked too: it has to quote the offending
    // width.
    try {
        Dialog->Execute();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message().find(u"wide"), String::npos);
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(Dialog->GetForm(), nullptr);
    EXPECT_EQ(custom->GetParent(), OwnerForm.get());
    EXPECT_EQ(custom->GetBoundsRect(), Bounds(10, 20, 30, 21));
}

// Controls named in a ControlType line are lent for the run and come back
// with their parent, bounds and visibility, however the run ends.
TEST_F(RecordViewDialogTest, BorrowedControlsGoBackOnOKCancelAndErrors) {
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    custom->SetParent(OwnerForm.get());
    custom->SetBounds(10, 20, 30, 21);
    // The edit starts hidden, so the test can tell that the dialog shows it during the run and
    // hides it again afterwards.
    custom->SetVisible(false);
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    const struct {
        const char* Name;
        TModalResult Result;
        Boolean Raise;
    } cases[] = {{"OK", mrOk, false}, {"Cancel", mrCancel, false}, {"error", mrCancel, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boolean lent = false;
        // The event fires for labels and other controls as well, so all but the borrowed edit are
        // ignored. Throwing from here breaks the run off midway through building, when the edit is
        // already on the form.
        Dialog->OnAfterCreateControl = [&](TkxRecordViewForm* form, TField*, TControl* control) {
            if (control != custom) return;
            lent = custom->GetParent() == form->ScrollBox && custom->GetVisible();
            if (c.Raise) throw EDatabaseError(u"refused");
        };
        if (c.Raise) {
            // The exception must pass out of Execute to the caller, and the checks below hold for
            // this ending as for the other two.
            EXPECT_THROW(RunModal(nullptr, c.Result), EDatabaseError);
        } else {
            EXPECT_EQ(RunModal(nullptr, c.Result), c.Result == mrOk);
        }
        EXPECT_TRUE(lent);
        EXPECT_EQ(custom->GetParent(), OwnerForm.get());
        EXPECT_EQ(custom->GetBoundsRect(), Bounds(10, 20, 30, 21));
        EXPECT_FALSE(custom->GetVisible());
        // The dialog must let go of its form after each run, or the next pass could not start
        // afresh.
        EXPECT_EQ(Dialog->GetForm(), nullptr);
    }
}

TEST_F(RecordViewDialogTest, VerticalLayoutGeometryOnFixedMetrics) {
    Dialog->GetSelected()->Add(u"ID\t5\tNo\tF");
    Dialog->GetSelected()->Add(u"Name\t10\tLong label\tF");
    Dialog->GetSelected()->Add(u"Notes\t10\tNotes\tF");
    RunModal([&](TkxRecordViewForm* form) {
        TCanvas* canvas = form->GetCanvas();
        // Labels and edits use different fonts, so the canvas gets the label font to measure the
        // column and then the form's font to measure the edits.
        canvas->GetFont()->Assign(Dialog->GetLabelFont());
        const Integer labelColumn = canvas->TextWidth(u"Long label");
        canvas->GetFont()->Assign(form->GetFont());
        const Integer zero = canvas->TextWidth(u"0");
        // A left margin of 5, the widest caption and a gap of 5 give the column where the controls
        // begin.
        const Integer start = 5 + labelColumn + 5;
        EXPECT_EQ(Dialog->GetEditStartOffset(), start);
        EXPECT_EQ(Dialog->GetFixedEditWidthConst(), 2 * GetSystemMetrics(SM_CXFRAME) + 12);

        TControl* id = ControlFor(form, u"ID");
        TControl* name = ControlFor(form, u"Name");
        TControl* notes = ControlFor(form, u"Notes");
        EXPECT_EQ(id->GetBoundsRect().TopLeft(), (TPoint{start, 5}));
        // The listed width of 5 gains one character, plus 3 pixels: with a zero 7 pixels wide, 7 *
        // 6 + 3 = 45.
        EXPECT_EQ(id->GetWidth(), zero * 6 + 3);
        // Rows follow each other with 2 pixels between the bottom of one control and the top of
        // the next.
        EXPECT_EQ(name->GetTop(), 5 + id->GetHeight() + 2);
        EXPECT_EQ(name->GetWidth(), zero * 11 + 3);
        EXPECT_EQ(notes->GetTop(), name->GetTop() + name->GetHeight() + 2);
        // A memo takes the memo height and, maximised, the form's width.
        EXPECT_EQ(notes->GetHeight(), canvas->TextHeight(u"0") * 2 + 8);
        const Integer stretched =
            form->GetWidth() - start - 5 - Dialog->GetFixedEditWidthConst();
        // Only an upper limit is tested: the memo may be narrower than the full stretch but must
        // not exceed it.
        EXPECT_LE(notes->GetWidth(), stretched);
        TLabel* label = LabelFor(form, name);
        // The label sits 4 pixels below the top of its control. It takes the full column width and
        // is right-justified, so captions of different lengths end at the same distance from the
        // controls.
        EXPECT_EQ(label->GetBoundsRect().TopLeft(), (TPoint{5, name->GetTop() + 4}));
        EXPECT_EQ(label->GetWidth(), labelColumn);
        EXPECT_EQ(label->GetAlignment(), taRightJustify);
        EXPECT_EQ(form->ScrollBox->GetVertScrollBar()->GetMargin(), 6);
    });
}

TEST_F(RecordViewDialogTest, HorizontalLayoutWrapsRowsAndBreaksOnMissingFields) {
    Dialog->SetStyle(rvsHorizontal);
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoMaximizeMemoWidth});
    Dialog->GetSelected()->Add(u"ID\t5\tNo\tF");
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    // This text matches no field, and in the horizontal layout such an entry ends the current row.
    Dialog->GetSelected()->Add(u"<New Line>");
    Dialog->GetSelected()->Add(u"Active\t3\tActive\tF");
    RunModal([&](TkxRecordViewForm* form) {
        TControl* id = ControlFor(form, u"ID");
        TControl* name = ControlFor(form, u"Name");
        TControl* active = ControlFor(form, u"Active");
        TLabel* idLabel = LabelFor(form, id);
        // There is no label column in this layout, so controls start at the plain margin.
        EXPECT_EQ(Dialog->GetEditStartOffset(), 5);
        EXPECT_EQ(idLabel->GetBoundsRect().TopLeft(), (TPoint{5 + 1, 5}));
        EXPECT_EQ(id->GetLeft(), 5);
        // The label stands above the control: with a label height of 13, the control's top is 5 +
        // 1 + 13 = 19.
        EXPECT_EQ(id->GetTop(), 5 + 1 + idLabel->GetHeight());
        // Side by side in one row, then the missing field breaks the row.
        EXPECT_EQ(name->GetTop(), id->GetTop());
        TCanvas* canvas = form->GetCanvas();
        canvas->GetFont()->Assign(Dialog->GetLabelFont());
        const Integer labelWidth = canvas->TextWidth(u"No");
        canvas->GetFont()->Assign(form->GetFont());
        // A field takes up the wider of its control and its label plus one pixel, followed by a
        // gap of 5. A control of 45 and a label of 14 put the next field at 5 + 45 + 5 = 55.
        EXPECT_EQ(name->GetLeft(), 5 + std::max(id->GetWidth(), labelWidth + 1) + 5);
        EXPECT_EQ(active->GetLeft(), 5);
        // The next row is lower by one control height, one label height and 3 pixels. With a
        // control top of 19, a control height of 21 and a label height of 13, it lies at 19 + 2 +
        // 1 + 21 + 13 = 56.
        EXPECT_EQ(active->GetTop(), id->GetTop() + 2 + 1 + id->GetHeight() + idLabel->GetHeight());
    });
}

TEST_F(RecordViewDialogTest, LabelsBeneathTheirControlsInTheHorizontalLayout) {
    Dialog->SetStyle(rvsHorizontal);
    Dialog->SetOptions(Dialog->GetOptions() + TkxRecordViewOptions{rvoLabelsBeneathControl});
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    RunModal([&](TkxRecordViewForm* form) {
        TControl* name = ControlFor(form, u"Name");
        TLabel* label = LabelFor(form, name);
        // With the label beneath, the control itself starts at the top margin.
        EXPECT_EQ(name->GetTop(), 5);
        // The two single pixels cancel out, so the label begins exactly at the control's bottom
        // edge: a top of 5 and a height of 21 give 26.
        EXPECT_EQ(label->GetTop(), name->GetTop() + name->GetHeight() + 1 - 1);
    });
}

TEST_F(RecordViewDialogTest, OKPostsAndCancelCancelsTheEdit) {
    RunModal(
        [&](TkxRecordViewForm* form) {
            // The change is made on the dataset directly while the form is open, so OK has a
            // pending edit to post.
            Data->Edit();
            Data->FieldByName(u"Name")->SetAsString(u"Brown");
            (void)form;
        },
        mrOk);
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), u"Brown");

    // Cancelling an edit without typing in a control asks first.
    ScriptedDialogs().Clear();
    // The answer No discards the pending edit, so the value stored by the earlier OK run, Brown,
    // must still be there.
    ScriptedDialogs().Answer(mrNo);
    EXPECT_FALSE(RunModal([&](TkxRecordViewForm*) {
        Data->Edit();
        Data->FieldByName(u"Name")->SetAsString(u"Green");
    }));
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Changes have been made!  Do you wish to save your changes?");
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), u"Brown");
}

TEST_F(RecordViewDialogTest, TheCancelQuestionsAnswerDecides) {
    const struct {
        const char* Name;
        Integer Answer;
        const char16_t* Stored;
    } cases[] = {{"Yes posts", mrYes, u"Green"}, {"No cancels", mrNo, u"Smith"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The Yes case leaves Green in the table, so each pass first puts Smith back. Without this
        // the No case would find the wrong stored value.
        Data->First();
        Data->Edit();
        Data->FieldByName(u"Name")->SetAsString(u"Smith");
        Data->Post();
        ScriptedDialogs().Clear();
        ScriptedDialogs().Answer(c.Answer);
        // RunModal ends this run with Cancel, which is what raises the question about the pending
        // edit.
        RunModal([&](TkxRecordViewForm*) {
            Data->Edit();
            Data->FieldByName(u"Name")->SetAsString(u"Green");
        });
        EXPECT_EQ(Data->GetState(), dsBrowse);
        EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), c.Stored);
    }
}

TEST_F(RecordViewDialogTest, AModelessFormStaysOpenAndIsShownAgain) {
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    custom->SetParent(OwnerForm.get());
    custom->SetBounds(10, 20, 30, 21);
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoModalForm});
    // A modeless Execute returns at once with the form still open, so its result says that a form
    // was opened, not that OK was pressed.
    EXPECT_TRUE(Dialog->Execute());
    TkxRecordViewForm* form = Dialog->GetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(custom->GetParent(), form->ScrollBox);
    // A second call while the form is open builds nothing: it returns false, and the dialog keeps
    // the same form.
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_EQ(Dialog->GetForm(), form);
    Dialog->OKBtnClick(nullptr);
    // The dialog drops its form and returns the loan as soon as OK is handled, before any messages
    // are pumped.
    EXPECT_EQ(Dialog->GetForm(), nullptr);
    EXPECT_EQ(custom->GetParent(), OwnerForm.get());
    EXPECT_EQ(custom->GetBoundsRect(), Bounds(10, 20, 30, 21));
    Pump();
    // Closed, it is built anew.
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_NE(Dialog->GetForm(), nullptr);
    Dialog->CancelBtnClick(nullptr);
    Pump();
    EXPECT_EQ(Dialog->GetForm(), nullptr);
}

// A modeless form freed without closing (its owner, the application, going)
// hands its lent control and navigator back before its children go.
TEST_F(RecordViewDialogTest, AModelessFormFreedByItsOwnerGivesItsLoansBack) {
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    custom->SetParent(OwnerForm.get());
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    auto* nav = new TkxDBNavigator(OwnerForm.get());
    nav->SetParent(OwnerForm.get());
    // Both kinds of loan are in play here, the edit named in ControlType and the assigned
    // navigator, so both ways back are tested.
    Dialog->SetNavigator(nav);
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoModalForm});
    ASSERT_TRUE(Dialog->Execute());
    ASSERT_EQ(custom->GetParent(), Dialog->GetForm()->ScrollBox);
    // Deleting the form skips the OK and Cancel handlers. The loans must be returned during
    // destruction, because a control still parented to the form would be destroyed along with it.
    delete Dialog->GetForm();
    EXPECT_EQ(Dialog->GetForm(), nullptr);
    EXPECT_EQ(custom->GetParent(), OwnerForm.get());
    EXPECT_EQ(nav->GetParent(), OwnerForm.get());
    // The navigator ends up hidden, just as it does after an ordinary run.
    EXPECT_FALSE(nav->GetVisible());
}

TEST_F(RecordViewDialogTest, ADialogFreedWhileItsModelessFormIsOpenTakesTheFormWithIt) {
    auto* custom = new TkxDBEdit(OwnerForm.get());
    custom->SetName(u"NameEdit");
    custom->SetParent(OwnerForm.get());
    Dialog->GetControlType()->Add(u"Name;CustomEdit;NameEdit");
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoModalForm});
    ASSERT_TRUE(Dialog->Execute());
    // The edit belongs to the owner form, not to the dialog, so it must outlive both the dialog
    // and the form that is open.
    delete Dialog;
    Dialog = nullptr;
    EXPECT_EQ(custom->GetParent(), OwnerForm.get());
    // The dialog can no longer be asked for its form, so the screen's list of forms is searched
    // for any that was left behind.
    for (Integer i = 0; i < Screen->GetFormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TkxRecordViewForm*>(Screen->GetForms(i)), nullptr);
}

TEST_F(RecordViewDialogTest, AStayOnTopFormIsTopmostOnlyWhileAnotherWindowIsActive) {
    Dialog->SetOptions(Dialog->GetOptions() - TkxRecordViewOptions{rvoModalForm} +
                       TkxRecordViewOptions{rvoStayOnTopForm});
    ASSERT_TRUE(Dialog->Execute());
    TkxRecordViewForm* form = Dialog->GetForm();
    // Reads the style from the window itself on each call, so it reports the real state and not a
    // property of the form.
    auto topmost = [form] { return (GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_TOPMOST)) != 0; };
    EXPECT_FALSE(topmost());
    // The form's handlers are called directly, which stands in for switching to another window and
    // back.
    form->OnDeactivate(form);
    EXPECT_TRUE(form->Deactivated);
    EXPECT_TRUE(topmost());
    form->OnActivate(form);
    EXPECT_FALSE(form->Deactivated);
    EXPECT_FALSE(topmost());
    Dialog->CancelBtnClick(nullptr);
    Pump();
}

TEST_F(RecordViewDialogTest, AnAssignedNavigatorIsLentAndHiddenAgain) {
    auto* panel = new TPanel(OwnerForm.get());
    panel->SetParent(OwnerForm.get());
    auto* nav = new TkxDBNavigator(OwnerForm.get());
    nav->SetParent(panel);
    // The flat setting is changed beforehand so that the check during the run can tell whether the
    // dialog left it alone.
    nav->SetFlat(false);
    Dialog->SetNavigator(nav);
    // Assigning the navigator hides it at once, even before the dialog runs.
    EXPECT_FALSE(nav->GetVisible());
    RunModal([&](TkxRecordViewForm* form) {
        EXPECT_EQ(form->Navigator, nav);
        EXPECT_EQ(nav->GetParent(), form->NavigatorPanel);
        EXPECT_TRUE(nav->GetVisible());
        EXPECT_FALSE(nav->GetFlat());
    });
    // The navigator's parent was the panel while its owner is the form, so this shows that the
    // former parent is restored and not simply the owner.
    EXPECT_EQ(nav->GetParent(), panel);
    EXPECT_FALSE(nav->GetVisible());
}

TEST_F(RecordViewDialogTest, EscapeTakesTypingBackFirstThenCloses) {
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    // Typing put the record into edit state: leaving asks, No cancels.
    ScriptedDialogs().Clear();
    ScriptedDialogs().Answer(mrNo);
    // Starts as true so that the check fails if the lambda stops before the first Escape has been
    // judged.
    Boolean closedOnFirst = true;
    const Boolean ok = RunModal([&](TkxRecordViewForm* form) {
        auto* edit = static_cast<TkxDBEdit*>(ControlFor(form, u"Name"));
        // The form is shown here because the edit can take focus only on a visible form, and the
        // simulated keys go to the focused control.
        form->Show();
        edit->SetFocus();
        TypeText(u"x");
        ASSERT_TRUE(edit->GetModified());
        // The first Escape only undoes the typing and leaves the form open. The dataset is still
        // in edit state, so closing asks its single question.
        PressKey(VK_ESCAPE);
        closedOnFirst = form->GetModalResult() != mrNone;
        PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(closedOnFirst);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Dialog->GetCloseAction(), rvcCancel);
    EXPECT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), u"Smith");
}

TEST_F(RecordViewDialogTest, CtrlEnterClosesWithOKOnlyWithoutEnterToTab) {
    Dialog->GetSelected()->Add(u"ID\t5\tNo\tF");
    Dialog->GetSelected()->Add(u"Name\t10\tName\tF");
    TWinControl* focusedAfterEnter = nullptr;
    // RunModal would end this run with Cancel if left to itself, so a true result can come only
    // from Ctrl+Enter.
    EXPECT_TRUE(RunModal([&](TkxRecordViewForm* form) {
        form->Show();
        static_cast<TWinControl*>(ControlFor(form, u"ID"))->SetFocus();
        PressKey(VK_RETURN, TShiftState{ssCtrl});
    }));
    Dialog->SetOptions(Dialog->GetOptions() + TkxRecordViewOptions{rvoEnterToTab});
    // Here no key closes the form, so RunModal presses Cancel afterwards and the result is false.
    EXPECT_FALSE(RunModal([&](TkxRecordViewForm* form) {
        form->Show();
        auto* id = static_cast<TWinControl*>(ControlFor(form, u"ID"));
        id->SetFocus();
        // With Enter moving on, Ctrl+Enter moves on too instead of closing.
        PressKey(VK_RETURN, TShiftState{ssCtrl});
        EXPECT_EQ(form->GetModalResult(), mrNone);
        // Focus goes back to ID because the previous key moved it on, and the plain Enter must
        // start from a known control.
        id->SetFocus();
        PressKey(VK_RETURN);
        // Pending messages are handled before the active control is read, so a focus change that
        // is still queued is counted.
        Pump();
        focusedAfterEnter = form->GetActiveControl();
        EXPECT_EQ(focusedAfterEnter, ControlFor(form, u"Name"));
        PressKey(VK_RETURN, TShiftState{ssShift});
        Pump();
        EXPECT_EQ(form->GetActiveControl(), id);
    }));
    // The pointer is set only inside the lambda, so this also proves that the key checks were
    // reached.
    EXPECT_NE(focusedAfterEnter, nullptr);
}

TEST_F(RecordViewDialogTest, F2InAMemoOpensTheMemoDialogOnItsField) {
    Dialog->GetSelected()->Add(u"Notes\t20\tThe notes\tF");
    String memoText;
    String memoCaption;
    RunModal([&](TkxRecordViewForm* form) {
        auto* memo = static_cast<TkxDBEditMemo*>(ControlFor(form, u"Notes"));
        form->Show();
        memo->SetFocus();
        // The memo dialog is modal too, so for the length of the key press a second handler takes
        // the place of the one from RunModal. It copies the text and caption and closes the memo
        // dialog.
        SetModalFormHandler([&](TCustomForm* F) {
            auto* dlg = dynamic_cast<TkxMemoDlg*>(F);
            ASSERT_NE(dlg, nullptr);
            memoText = dlg->Memo->GetText();
            memoCaption = dlg->GetCaption();
            dlg->SetModalResult(mrCancel);
        });
        PressKey(VK_F2);
        SetModalFormHandler(nullptr);
        // Setting the result here ends the run, so RunModal presses no button.
        form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(memoText, u"first");
    // The caption comes from the field and not from the label text given in Selected.
    EXPECT_EQ(memoCaption, u"Notes");
}

TEST_F(RecordViewDialogTest, ResizingKeepsOKAndCancelAtTheRightEdge) {
    RunModal([&](TkxRecordViewForm* form) {
        form->SetWidth(500);
        TButton* ok = nullptr;
        TButton* cancel = nullptr;
        // The first button found counts as OK and the second as Cancel, so the lookup depends on
        // their order in the panel.
        for (Integer i = 0; i < form->ButtonPanel->GetControlCount(); ++i)
            if (auto* b = dynamic_cast<TButton*>(form->ButtonPanel->GetControls(i))) (ok ? cancel : ok) = b;
        ASSERT_NE(cancel, nullptr);
        const Integer s = kxAdjustPixels(13, 96);
        // Counted back from the right edge: with a spacing of 13 and buttons 75 wide, OK is at 500
        // - 2 * 88 - 10 = 314 and Cancel at 500 - 13 - 75 - 10 = 402.
        EXPECT_EQ(ok->GetLeft(), 500 - 2 * (s + ok->GetWidth()) - 10);
        EXPECT_EQ(cancel->GetLeft(), 500 - s - ok->GetWidth() - 10);
        // At a width of 100 the same sum would be negative, so OK stops at 5 and Cancel follows
        // one button and one spacing later, at 13 + 75 + 5 = 93 with the same sizes.
        form->SetWidth(100);
        EXPECT_EQ(ok->GetLeft(), 5);
        EXPECT_EQ(cancel->GetLeft(), s + ok->GetWidth() + 5);
    });
}

TEST_F(RecordViewDialogTest, TheNavigatorFindsTheDialogByItsClassName) {
    // The lookup by name works only while the dialog class is registered, so this guards the
    // registration as well as the name.
    EXPECT_EQ(FindClass(u"TkxRecordViewDialog"), TkxRecordViewDialog::StaticClass());
}

} // namespace
} // namespace velmora
