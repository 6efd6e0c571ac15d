/*
 * Runs the filter dialog as a user would, over a dataset of five records, and checks the criteria
 * it returns and the records that then pass. A test hands a list of steps to the fixture, which
 * installs a modal form handler and calls Execute; the handler receives the window and performs
 * the steps on its controls in order. The results are then read from the dialog's criteria list,
 * the dataset and the recorded messages. Criteria can also be put in place beforehand without a
 * window, to test what it opens with. The dialog and dataset live through a whole test, so tests
 * with several runs clear or reuse what an earlier run left.
 */
#include "dialogs/kxfltdlgform.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "datetime/kxdbdatetimepicker.h"
#include "dialogs/kxdlgreg.h"
#include "dialogs/kxfltvw.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/stringgrid.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "platform/graphics/styles.h"
#include "tests/support/canvastrace.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using TStep = std::function<void(TkxFilterDlg*)>;

// A criterion as a test expects it.
struct TCriterion {
    // The defaults let a plain criterion be written as label, match type and value, while a range
    // gives an empty value and its two bounds.
    TCriterion(String ALabel, TkxFilterMatchType AMatch, String AValue, String AMin = {}, String AMax = {},
               Boolean ANonMatching = false)
        : Label(ALabel), Match(AMatch), Value(AValue), Min(AMin), Max(AMax), NonMatching(ANonMatching) {}
    String Label;
    TkxFilterMatchType Match;
    String Value;
    String Min;
    String Max;
    Boolean NonMatching;
};

// A user's click on one button of a radio group.
void ClickItem(TkxRadioGroup* Group, Integer Item) {
    // The button is checked before its click event is called, so a handler that reads the group's
    // item index finds the new choice.
    TkxRadioButton* b = Group->GetButton(Item);
    b->SetChecked(true);
    b->OnClick(b);
}

// Holds the dialog, its dataset and the helpers that build steps. The helpers that return a TStep
// do nothing when called; their work happens later, when the handler in Run plays them on the open
// window.
class FilterWindowTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        kxInstallFilterWindows();
        Owner = std::make_unique<TComponent>(nullptr);
        // The expected record numbers in the tests rest on these rows. Two names start with sm in
        // different case (1 and 2), a third has smith inside (4), and Oslo occurs twice (1 and 4),
        // so changing a row means going through the expectations.
        Data = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)", u"Born:Date",
                                                 u"Notes:Memo", u"Photo:Blob"},
                                                {u"1", u"Smith", u"Oslo", u"1970-03-05", u"", u""},
                                                {u"2", u"smithers", u"Rome", u"1981-07-01", u"", u""},
                                                {u"3", u"Jones", u"Lima", u"1990-01-20", u"", u""},
                                                {u"4", u"Blacksmith", u"Oslo", u"1975-11-11", u"", u""},
                                                {u"5", u"Young", u"Kiev", u"1968-02-29", u"", u""}});
        // The source and the dialog are created with Owner as their owner, so no test deletes
        // them.
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(Data);
        Dialog = new TkxFilterDialog(Owner.get());
        Dialog->SetDataSource(Source);
    }
    // The handler goes first because it captures the fixture and a copy of the steps, which may
    // refer to a test's locals. The components are freed before the base class tears down its own
    // part.
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Owner.reset();
        test::VelmoraTest::TearDown();
    }
    // Execute with the steps done on the window as it shows; a summary
    // window that opens meanwhile is read and closed.
    Boolean Run(std::vector<TStep> Steps) {
        // The steps are captured by value, since the handler stays installed after Run has
        // returned, until the next Run or TearDown replaces it.
        SetModalFormHandler([this, Steps](TCustomForm* F) {
            // The summary opens from a step that clicks ViewButton, so this handler is entered a
            // second time while the loop below is still running for the filter window. The type of
            // the form tells the two calls apart.
            if (auto* view = dynamic_cast<TkxFilterDialogView*>(F)) {
                // Clearing first means that Summary holds the last summary shown, not the rows of
                // several.
                Summary.clear();
                // Row 0 is the heading, so a summary of one criterion gives two entries, each with
                // its three cells joined by a bar.
                for (Integer r = 0; r < view->StringGrid1->GetRowCount(); ++r)
                    Summary.push_back(view->StringGrid1->GetCells(0, r) + u"|" + view->StringGrid1->GetCells(1, r) +
                                      u"|" + view->StringGrid1->GetCells(2, r));
                view->OKBtn->Click();
                return;
            }
            auto* d = dynamic_cast<TkxFilterDlg*>(F);
            ASSERT_NE(d, nullptr);
            // A step runs only while the window has no modal result. Once OK or Cancel has set
            // one, the remaining steps are skipped instead of acting on a window that is about to
            // close.
            for (const TStep& s : Steps)
                if (d->GetModalResult() == mrNone) s(d);
        });
        // The tests expect true after a session that ends in Ok and false after one that ends in
        // Cancel.
        return Dialog->Execute();
    }
    // Looks the label up when the step runs, so the index fits the list as it stands then: the
    // searched fields, all fields or a sorted list. The click event is called by hand after the
    // index is set, as that is what makes the window change fields.
    static TStep Pick(const String& Label) {
        return [Label](TkxFilterDlg* d) {
            d->FieldsListBox->SetItemIndex(d->FieldsListBox->GetItems()->IndexOf(Label));
            d->FieldsListBox->OnClick(d->FieldsListBox);
        };
    }
    // Types into whichever editor is current when the step runs. FilterValueEditControl may be the
    // plain edit, the combo or the date picker, depending on the field, so this step belongs after
    // the Pick it is meant for.
    static TStep Type(const String& Text) {
        return [Text](TkxFilterDlg* d) { d->FilterValueEditControl->SetText(Text); };
    }
    // Item 0 is the exact match, 1 the match at the beginning and 2 the match anywhere, as the
    // scripts below show.
    static TStep Match(Integer Item) {
        return [Item](TkxFilterDlg* d) { ClickItem(d->MatchTypeGroup, Item); };
    }
    // Brings the range page to the front before filling both bounds. No match type is chosen, yet
    // the criterion is expected to come back as fdMatchRange, so the page in front is part of the
    // input.
    static TStep Range(const String& Min, const String& Max) {
        return [Min, Max](TkxFilterDlg* d) {
            d->SelectNotebook->SetActivePage(d->SelectNotebook->GetPages(1));
            d->MinValueEditControl->SetText(Min);
            d->MaxValueEditControl->SetText(Max);
        };
    }
    // Goes back to page 0, where a single value is entered, for fields that may have come up with
    // the range page in front.
    static TStep ValuePage() {
        return [](TkxFilterDlg* d) { d->SelectNotebook->SetActivePage(d->SelectNotebook->GetPages(0)); };
    }
    // Takes a pointer to a member of the window, because the window does not exist yet when the
    // step is built; the box is looked up on the window that the step receives.
    static TStep Check(TkxCheckBox* TkxFilterDlg::*Box, Boolean On) {
        return [Box, On](TkxFilterDlg* d) { (d->*Box)->SetChecked(On); };
    }
    static TStep Ok() {
        return [](TkxFilterDlg* d) { d->OKBtn->Click(); };
    }
    static TStep Cancel() {
        return [](TkxFilterDlg* d) { d->CancelBtn->Click(); };
    }
    // Copies the dialog's criteria in list order. ExpectCriteria compares by position, so the
    // order of the entries counts as well as their contents.
    std::vector<TCriterion> Criteria() const {
        std::vector<TCriterion> out;
        for (Integer i = 0; i < Dialog->FieldInfo->GetCount(); ++i) {
            // The list hands back untyped pointers, hence the cast; its entries must be
            // TkxFieldInfo objects.
            auto* f = static_cast<TkxFieldInfo*>(Dialog->FieldInfo->Get(i));
            out.push_back({f->DisplayLabel, f->MatchType, f->FilterValue, f->MinValue, f->MaxValue, f->NonMatching});
        }
        return out;
    }
    // Walks the dataset as it is currently filtered, so the result is the records that pass. It
    // moves the cursor and leaves it on the first record.
    std::vector<Integer> Ids() {
        std::vector<Integer> ids;
        Data->First();
        for (; !Data->GetEof(); Data->Next()) ids.push_back(Data->FieldByName(u"ID")->GetAsInteger());
        Data->First();
        return ids;
    }
    // Gives the texts of the message dialogs asked so far, in order. An empty result proves that
    // no message was shown.
    std::vector<String> Messages() {
        std::vector<String> out;
        for (const TDialogRequest& r : ScriptedDialogs().Asked()) out.push_back(r.Text);
        return out;
    }
    // Adds a criterion straight to the dialog, without a window and without filtering the dataset.
    // The field name doubles as the display label, so Pick and the expectations find it under the
    // same text.
    void Criterion(const String& Field, TkxFilterMatchType M, const String& Value, const String& Min = {},
                   const String& Max = {}) {
        TkxFieldInfo* info = Dialog->AddFieldInfo();
        info->FieldName = Field;
        info->DisplayLabel = Field;
        info->MatchType = M;
        info->FilterValue = Value;
        info->MinValue = Min;
        info->MaxValue = Max;
    }

    // Owns the dataset, the source and the dialog; the raw pointers below are valid from SetUp
    // until this is reset.
    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxFilterDialog* Dialog = nullptr;
    // Rows of the last summary window that Run has read, heading included.
    std::vector<String> Summary;
};

// The size is asserted first, and a difference ends this function, because the loop indexes Want
// by Got's size.
void ExpectCriteria(const std::vector<TCriterion>& Got, const std::vector<TCriterion>& Want) {
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t i = 0; i < Got.size(); ++i) {
        EXPECT_EQ(Got[i].Label, Want[i].Label);
        EXPECT_EQ(Got[i].Match, Want[i].Match);
        EXPECT_EQ(Got[i].Value, Want[i].Value);
        EXPECT_EQ(Got[i].Min, Want[i].Min);
        EXPECT_EQ(Got[i].Max, Want[i].Max);
        EXPECT_EQ(Got[i].NonMatching, Want[i].NonMatching);
    }
}

// Scripted sessions: what the user chooses and types, the criteria the
// dialog gets back and the records the dataset then passes.
TEST_F(FilterWindowTest, ScriptsGiveTheCriteriaAndTheFilteredRecords) {
    // One session and its outcome. The case of the text is ignored here, so exact jones finds
    // Jones (3). The value "oslo or lima" is split at the word or and passes 1, 3 and 4. With two
    // fields a record must satisfy both: s gives 1 and 2, Rome gives 2, so 2 remains.
    struct Script {
        const char* Name;
        std::vector<TStep> Steps;
        std::vector<TCriterion> Criteria;
        std::vector<Integer> Ids;
    } scripts[] = {
        {"start of a name", {Pick(u"Name"), Type(u"sm"), Ok()}, {{u"Name", fdMatchStart, u"sm"}}, {1, 2}},
        {"exact", {Pick(u"Name"), Match(0), Type(u"jones"), Ok()}, {{u"Name", fdMatchExact, u"jones"}}, {3}},
        {"anywhere", {Pick(u"Name"), Match(2), Type(u"smith"), Ok()}, {{u"Name", fdMatchAny, u"smith"}}, {1, 2, 4}},
        {"two tokens", {Pick(u"City"), Match(0), Type(u"oslo or lima"), Ok()},
         {{u"City", fdMatchExact, u"oslo or lima"}}, {1, 3, 4}},
        {"non-matching", {Pick(u"City"), Match(0), Type(u"oslo"), Check(&TkxFilterDlg::Nonmatching, true), Ok()},
         {{u"City", fdMatchExact, u"oslo", u"", u"", true}}, {2, 3, 5}},
        {"a numeric range", {Pick(u"ID"), Range(u"2", u"4"), Ok()}, {{u"ID", fdMatchRange, u"", u"2", u"4"}},
         {2, 3, 4}},
        {"two fields, the first stored on moving on",
         {Pick(u"Name"), Type(u"s"), Pick(u"City"), Match(0), Type(u"Rome"), Ok()},
         {{u"Name", fdMatchStart, u"s"}, {u"City", fdMatchExact, u"Rome"}}, {2}},
    };
    for (Script& s : scripts) {
        SCOPED_TRACE(s.Name);
        // The scripts share one dialog and one dataset. Without this reset the next window would
        // open on the fields of the previous script, where Pick might not find its label, and the
        // old filter would still hide records.
        Dialog->ClearFilter();
        Data->SetFiltered(false);
        EXPECT_TRUE(Run(s.Steps));
        ExpectCriteria(Criteria(), s.Criteria);
        // The records are compared in dataset order, not as a set.
        EXPECT_EQ(Ids(), s.Ids);
    }
}

TEST_F(FilterWindowTest, CancelKeepsTheCriteriaAndTheDataSet) {
    // The criterion is stored but not applied, so the dataset still shows its five records before
    // the window opens and must do so after Cancel as well.
    Criterion(u"Name", fdMatchStart, u"sm");
    EXPECT_FALSE(Run({Pick(u"Name"), Type(u"jo"), Cancel()}));
    ExpectCriteria(Criteria(), {{u"Name", fdMatchStart, u"sm"}});
    EXPECT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 4, 5}));
}

// The window opens on the searched fields with the first one's criterion,
// and on all fields (the first selected) without criteria.
TEST_F(FilterWindowTest, OpensOnTheSearchedFieldsWhenThereAreCriteria) {
    // City is added before ID on purpose: the list is expected to show ID first, following the
    // order of the fields in the dataset and not the order in which the criteria were added.
    Criterion(u"City", fdMatchExact, u"Oslo");
    // Only the lower bound is given; an open range is a criterion too.
    Criterion(u"ID", fdMatchRange, u"", u"2", u"");
    std::vector<String> items;
    String value;
    Run({[&](TkxFilterDlg* d) {
             // These checks come before any Pick, so they see the state the window set up by
             // itself.
             EXPECT_EQ(d->FieldTabSet->GetActivePage(), d->tsSearched);
             for (Integer i = 0; i < d->FieldsListBox->GetItems()->GetCount(); ++i)
                 items.push_back(d->FieldsListBox->GetItems()->Get(i));
             // The first searched field, in the fields' order, is the range.
             EXPECT_EQ(d->SelectNotebook->GetActivePage(), d->TabSheet2);
             EXPECT_EQ(d->MinValueEditControl->GetText(), u"2");
             EXPECT_TRUE(d->ClearSearchButton->GetEnabled());
         },
         Pick(u"City"),
         [&](TkxFilterDlg* d) {
             // The value is read after the move to City, which must replace the range of ID by
             // City's own criterion and bring the value page back to the front.
             value = d->FilterValueEditControl->GetText();
             EXPECT_EQ(d->MatchTypeGroup->GetItemIndex(), 0);
             EXPECT_EQ(d->SelectNotebook->GetActivePage(), d->TabSheet1);
         },
         Cancel()});
    EXPECT_EQ(items, (std::vector<String>{u"ID", u"City"}));
    EXPECT_EQ(value, u"Oslo");

    // The same dialog is opened again, so its two criteria must go for the window to start on all
    // fields.
    Dialog->ClearFilter();
    std::vector<String> all;
    Run({[&](TkxFilterDlg* d) {
             EXPECT_EQ(d->FieldTabSet->GetActivePage(), d->tsAll);
             EXPECT_EQ(d->FieldsListBox->GetItemIndex(), 0);
             EXPECT_FALSE(d->OKBtn->GetEnabled()) << "OK waits for a change";
             for (Integer i = 0; i < d->FieldsListBox->GetItems()->GetCount(); ++i)
                 all.push_back(d->FieldsListBox->GetItems()->Get(i));
         },
         Cancel()});
    // The blob cannot be searched.
    EXPECT_EQ(all, (std::vector<String>{u"ID", u"Name", u"City", u"Born", u"Notes"}));
}

// A value that does not fit its field keeps the field selected, with the
// value selected in its focused editor.
TEST_F(FilterWindowTest, AValueThatDoesNotFitKeepsItsField) {
    // Accepted says whether the move from ID to Name succeeds. A value is checked token by token:
    // "1 or 2" gives 1 and 2, both integers, while "1 or x" fails on x. The word null counts as a
    // value for a number field, and an empty text is simply no criterion.
    struct Case {
        String Value;
        Boolean Accepted;
    } cases[] = {{u"abc", false}, {u"1 or 2", true}, {u"1 OR 2", true}, {u"1 or x", false}, {u"null", true},
                 {u"3 or null", true}, {u"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        Dialog->ClearFilter();
        // The second Pick is the real test: leaving ID is what has its value checked. The step
        // after it sees either Name selected or the selection put back on ID.
        Run({Pick(u"ID"), Match(0), Type(c.Value), Pick(u"Name"),
             [&](TkxFilterDlg* d) {
                 const String selected = d->FieldsListBox->GetItems()->Get(d->FieldsListBox->GetItemIndex());
                 EXPECT_EQ(selected, c.Accepted ? u"Name" : u"ID");
                 if (!c.Accepted) {
                     EXPECT_EQ(d->GetActiveControl(), d->FilterValueEditControl);
                     // The whole text is selected, including the good part of "1 or x", so typing
                     // replaces it.
                     EXPECT_EQ(d->FilterValueEditControl->GetSelText(), c.Value);
                     EXPECT_EQ(d->SelectNotebook->GetActivePage(), d->TabSheet1);
                 }
             },
             Cancel()});
    }
    EXPECT_TRUE(Messages().empty()) << "no message: the editor says it";
}

TEST_F(FilterWindowTest, OkWithABadRangeBoundStaysOpenOnThatBound) {
    Boolean closed = true;
    EXPECT_FALSE(Run({Pick(u"ID"), Range(u"1", u"x"),
                      [&](TkxFilterDlg* d) {
                          // Closing is imitated by setting the result and asking CloseQuery
                          // directly, which makes its answer visible to the test.
                          d->SetModalResult(mrOk);
                          closed = d->CloseQuery();
                          // The result is taken back because Run skips further steps while one is
                          // set; otherwise the Cancel step would not be played.
                          d->SetModalResult(mrNone);
                          // The lower bound 1 fits the integer field and the upper bound x does
                          // not, so the focus must be on the second editor.
                          EXPECT_EQ(d->GetActiveControl(), d->MaxValueEditControl);
                          EXPECT_EQ(d->SelectNotebook->GetActivePage(), d->TabSheet2);
                      },
                      Cancel()}));
    EXPECT_FALSE(closed);
    // The refused bound leaves no half-made range in the dialog, and neither does the Cancel that
    // follows.
    EXPECT_TRUE(Criteria().empty());
}

TEST_F(FilterWindowTest, EmptyingAValueOrANewSearchRemovesCriteria) {
    Criterion(u"Name", fdMatchStart, u"sm");
    Criterion(u"City", fdMatchExact, u"Oslo");
    // Filtering is switched on beforehand so that the last check of this test, that it is off
    // again, has something to prove.
    Data->SetFiltered(true);
    // The first searched field is Name: emptying its value removes it.
    EXPECT_TRUE(Run({Type(u""), Ok()}));
    ExpectCriteria(Criteria(), {{u"City", fdMatchExact, u"Oslo"}});
    // Only the City criterion is left, and Oslo is the city of records 1 and 4.
    EXPECT_EQ(Ids(), (std::vector<Integer>{1, 4}));

    EXPECT_TRUE(Run({[](TkxFilterDlg* d) {
                         d->ClearSearchButton->Click();
                         // This is the window's own list, which empties as soon as the button is
                         // clicked. The dialog's list is checked below, after Ok has handed the
                         // result over.
                         EXPECT_EQ(d->FieldInfo->GetCount(), 0);
                         EXPECT_FALSE(d->ClearSearchButton->GetEnabled());
                         EXPECT_EQ(d->FieldTabSet->GetActivePage(), d->tsAll);
                         // A new search also returns the match type to item 1, the match at the
                         // beginning, in place of City's exact match.
                         EXPECT_EQ(d->MatchTypeGroup->GetItemIndex(), 1);
                         EXPECT_EQ(d->FilterValueEditControl->GetText(), u"");
                     },
                     Ok()}));
    EXPECT_TRUE(Criteria().empty());
    // Ok without a criterion turns filtering off, so the dataset shows its records again.
    EXPECT_FALSE(Data->GetFiltered());
}

// Numbers and dates can only be matched exactly in a filter text: the
// match type and case switch are then fixed; texts keep them free.
TEST_F(FilterWindowTest, AFilterTextFixesTheMatchOfValueFields) {
    // The options are set before Run, because the window consults them as it shows its fields.
    Dialog->GetFilterPropertyOptions()->SetDatasetFilterType(fdUseFilterProp);
    Dialog->GetFilterPropertyOptions()->SetUseLikeOperator(true);
    Run({Pick(u"ID"),
         [](TkxFilterDlg* d) {
             // No Match step has been played: the window itself moves from its usual item 1 to the
             // exact match and then locks the group.
             EXPECT_EQ(d->MatchTypeGroup->GetItemIndex(), 0);
             EXPECT_FALSE(d->MatchTypeGroup->GetEnabled());
             EXPECT_FALSE(d->CaseSensitive->GetEnabled());
         },
         Pick(u"Name"),
         [](TkxFilterDlg* d) {
             // The lock belongs to the field and not to the window, so moving on to a text field
             // must lift it.
             EXPECT_TRUE(d->MatchTypeGroup->GetEnabled());
             EXPECT_TRUE(d->CaseSensitive->GetEnabled());
         },
         Cancel()});
}

// A SelectedFields label of its own is what the list shows and what the
// criterion is stored under; the criterion still filters its field.
TEST_F(FilterWindowTest, ASelectedFieldsLabelNamesTheCriterion) {
    // A semicolon parts the field name from the label. An entry without one, such as City, is
    // shown under its field name.
    Dialog->GetSelectedFields()->Add(u"Name;Customer name");
    Dialog->GetSelectedFields()->Add(u"City");
    std::vector<String> items;
    EXPECT_TRUE(Run({[&](TkxFilterDlg* d) {
                         for (Integer i = 0; i < d->FieldsListBox->GetItems()->GetCount(); ++i)
                             items.push_back(d->FieldsListBox->GetItems()->Get(i));
                     },
                     Pick(u"Customer name"), Type(u"jo"), Ok()}));
    // The list holds the selected fields and nothing else from the dataset.
    EXPECT_EQ(items, (std::vector<String>{u"Customer name", u"City"}));
    ExpectCriteria(Criteria(), {{u"Customer name", fdMatchStart, u"jo"}});
    // The prefix jo finds Jones, which proves that the label leads back to the field Name, as the
    // dataset has no field called Customer name.
    EXPECT_EQ(Ids(), (std::vector<Integer>{3}));
}

TEST_F(FilterWindowTest, TheSummaryShowsTheWindowsCriteria) {
    // ViewButton is clicked twice in one session: first without a criterion, which gives a message
    // and no summary, then with one that has been typed but not confirmed. Cancel ends the
    // session, so the summary must come from the window's state and not from the dialog's.
    EXPECT_FALSE(Run({[](TkxFilterDlg* d) { d->ViewButton->Click(); }, Pick(u"Name"),
                      Type(u"smith or jones"), Check(&TkxFilterDlg::Nonmatching, true),
                      [](TkxFilterDlg* d) { d->ViewButton->Click(); }, Cancel()}));
    EXPECT_EQ(Messages(), (std::vector<String>{u"You have not selected any search criteria"}));
    // The value has two tokens, so NOT is followed by brackets around them.
    EXPECT_EQ(Summary, (std::vector<String>{u"Field|Search Type|Value",
                                            u"Name|Partial Match at Beginning|NOT (smith or jones)"}));
}

TEST_F(FilterWindowTest, TheSearchedTabNeedsCriteriaAndDeleteRemovesOne) {
    Run({[](TkxFilterDlg* d) {
             bool allow = true;
             // The event is called directly, with allow set to true as a tab control would pass
             // it. The handler must set it to false and give the message.
             d->FieldTabSet->OnChanging(d->FieldTabSet, allow);
             EXPECT_FALSE(allow);
         },
         Cancel()});
    EXPECT_EQ(Messages(), (std::vector<String>{u"You have not selected any search criteria"}));

    Criterion(u"Name", fdMatchStart, u"sm");
    Criterion(u"City", fdMatchExact, u"Oslo");
    std::vector<String> left;
    EXPECT_TRUE(Run({[&](TkxFilterDlg* d) {
                         // The focus is put on the list because Delete in a value editor would
                         // have to edit its text and not remove a criterion.
                         d->FieldsListBox->SetFocus();
                         Word key = VK_DELETE;
                         d->OnKeyDown(d, key, {});
                         // The key is passed by reference, and zero tells the caller that it has
                         // been used up.
                         EXPECT_EQ(key, 0);
                         for (Integer i = 0; i < d->FieldsListBox->GetItems()->GetCount(); ++i)
                             left.push_back(d->FieldsListBox->GetItems()->Get(i));
                         // With Name removed, City moves up to be the selected field and its
                         // criterion is shown.
                         EXPECT_EQ(d->FilterValueEditControl->GetText(), u"Oslo");
                     },
                     Ok()}));
    EXPECT_EQ(left, (std::vector<String>{u"City"}));
    ExpectCriteria(Criteria(), {{u"City", fdMatchExact, u"Oslo"}});
}

TEST_F(FilterWindowTest, ArrowKeysMoveThroughTheFieldsStoringEachCriterion) {
    EXPECT_TRUE(Run({Pick(u"Name"),
                     [](TkxFilterDlg* d) {
                         // The focus is in the value editor, so the key is seen to change the
                         // field without the list having the focus.
                         d->FilterValueEditControl->SetFocus();
                         Word key = VK_DOWN;
                         d->OnKeyDown(d, key, {});
                         EXPECT_EQ(key, 0);
                         // The fields stand as ID 0, Name 1, City 2, so Down from Name gives 2 and
                         // Up from there gives 1 again.
                         EXPECT_EQ(d->FieldsListBox->GetItemIndex(), 2);
                         EXPECT_EQ(d->FieldCriteria->GetCaption(), u"City");
                     },
                     Type(u"oslo"), Match(0),
                     [](TkxFilterDlg* d) {
                         Word key = VK_UP;
                         d->OnKeyDown(d, key, {});
                         EXPECT_EQ(d->FieldsListBox->GetItemIndex(), 1);
                         // Name was left without a value, so returning to it shows an empty editor
                         // and not the oslo typed for City.
                         EXPECT_EQ(d->FilterValueEditControl->GetText(), u"");
                     },
                     Ok()}));
    // City was stored by the Up key, as Ok was clicked with Name selected. Name has no value and
    // therefore gives no criterion.
    ExpectCriteria(Criteria(), {{u"City", fdMatchExact, u"oslo"}});
}

// An exact date match is typed in a date picker when the option asks for
// it; a range of dates always is, unless the option turns pickers off.
TEST_F(FilterWindowTest, DatesAreEditedInPickers) {
    // The option is added to those already set, so the dialog keeps its other defaults.
    Dialog->SetOptions(Dialog->GetOptions() + TkxFilterDialogOptions{fdUseDatePickerForExactMatch});
    // The expected text is made with DateToStr, so it follows the date format in force and is not
    // tied to one written form.
    const String born = DateToStr(EncodeDate(1981, 7, 1));
    EXPECT_TRUE(Run({Pick(u"Born"), ValuePage(), Match(0),
                     [&](TkxFilterDlg* d) {
                         // The current editor is a pointer to one of several controls on the page;
                         // the test checks both the pointer and which control is visible, since
                         // the two must agree.
                         EXPECT_EQ(d->FilterValueEditControl, d->FilterValueDatePicker);
                         EXPECT_TRUE(d->FilterValueDatePicker->GetVisible());
                         EXPECT_FALSE(d->FilterValueEdit->GetVisible());
                         EXPECT_EQ(d->MinValueEditControl, d->MinDateEdit);
                         d->FilterValueDatePicker->SetDate(EncodeDate(1981, 7, 1));
                     },
                     Ok()}));
    ExpectCriteria(Criteria(), {{u"Born", fdMatchExact, born}});
    EXPECT_EQ(Ids(), (std::vector<Integer>{2}));

    // The first option stays set, so this also shows that turning the pickers off applies while a
    // picker for exact matches is still asked for. Born is still a criterion from the first run.
    Dialog->SetOptions(Dialog->GetOptions() + TkxFilterDialogOptions{fdDisableDateTimePicker});
    Run({Pick(u"Born"),
         [](TkxFilterDlg* d) {
             EXPECT_EQ(d->MinValueEditControl, d->MinValueEdit);
             EXPECT_TRUE(d->MinValueEdit->GetVisible());
         },
         Cancel()});
}

// The application's OnSelectField offers values: a mask for the editors
// and a list; a mapped list shows texts and stores values.
TEST_F(FilterWindowTest, OnSelectFieldOffersAListOfValues) {
    // Returning early leaves the mask and the list as they came, so other fields get no offer. In
    // a list entry the text before the tab is shown and the one after it is the value.
    Dialog->OnSelectField = [](TObject*, const String& Field, String& Mask, TStrings* List) {
        if (Field != u"City") return;
        Mask = u"*&";
        List->Add(u"Norway's capital\tOslo");
        List->Add(u"Italy's capital\tRome");
    };
    EXPECT_TRUE(Run({Pick(u"City"), Match(0),
                     [](TkxFilterDlg* d) {
                         EXPECT_EQ(d->FilterValueEditControl, d->FilterValueCombo);
                         EXPECT_EQ(d->FilterValueCombo->GetPicture()->GetPictureMask(), u"*&");
                         EXPECT_TRUE(d->FilterValueCombo->GetShowButton());
                         // Mapping is switched on before the text is set, so that "Italy's
                         // capital" is taken as a shown text, whose value Rome goes into the
                         // criterion.
                         d->FilterValueCombo->SetMapList(true);
                         d->FilterValueCombo->SetText(u"Italy's capital");
                     },
                     Ok()}));
    ExpectCriteria(Criteria(), {{u"City", fdMatchExact, u"Rome"}});
    EXPECT_EQ(Ids(), (std::vector<Integer>{2}));
}

TEST_F(FilterWindowTest, ShowingFollowsTheOptionsAndTheTexts) {
    kxInternational->GetFilterDialog()->SetBtnViewSummary(u"Summary");
    // This replaces the whole set of options. Controls that depend on an option missing here are
    // expected to be hidden, which the checks below go through.
    Dialog->SetOptions({fdHidePartialAnywhere});
    Dialog->SetCaption(u"Find customers");
    Boolean initialised = false;
    // The event must receive the very window that the dialog holds in Form, not just be called.
    Dialog->OnInitDialog = [&](TkxFilterDlg* d) { initialised = d == Dialog->Form; };
    Run({[](TkxFilterDlg* d) {
             EXPECT_EQ(d->GetCaption(), u"Find customers");
             EXPECT_EQ(d->GetBorderStyle(), bsDialog);
             // Three match types less the one for a match anywhere.
             EXPECT_EQ(d->MatchTypeGroup->GetItems()->GetCount(), 2);
             EXPECT_FALSE(d->ViewButton->GetVisible());
             EXPECT_EQ(d->ViewButton->GetCaption(), u"Summary");
             EXPECT_FALSE(d->CaseSensitive->GetVisible());
             EXPECT_FALSE(d->CheckBoxGroup->GetVisible());
             EXPECT_FALSE(d->FieldOrder->GetVisible());
             EXPECT_FALSE(d->TabSheet1->GetTabVisible());
             // A negative left edge puts the OK button outside the client area of the window.
             EXPECT_LT(d->OKBtn->GetLeft(), 0);
         },
         Cancel()});
    EXPECT_TRUE(initialised);
}

// Themed, the value and range tabs are drawn by the window, unless the
// compatibility switch keeps the theme's own or the tabs go on top.
TEST_F(FilterWindowTest, ThemedTabsAreDrawnByTheWindow) {
    // The theme switch is application-wide, so it is turned back off at the end of the test.
    SetAppThemed(true);
    struct Case {
        const char* Name;
        Boolean Compat;
        Boolean TabsAtTop;
        Boolean OwnerDrawn;
    } cases[] = {{"themed", false, false, true}, {"kept by the switch", true, false, false},
                 {"tabs at the top", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        kxInternational->GetCompatibilty()->SetFilterDialogTabsUseThemes(c.Compat);
        // The options stay on the dialog from one case to the next, so each case must set or
        // remove fdTabsAtTop explicitly.
        TkxFilterDialogOptions options = Dialog->GetOptions();
        if (c.TabsAtTop) options.Include(fdTabsAtTop);
        else options.Exclude(fdTabsAtTop);
        Dialog->SetOptions(options);
        Boolean owner = false;
        std::vector<String> texts;
        Run({[&](TkxFilterDlg* d) {
                 owner = d->SelectNotebook->GetOwnerDraw();
                 // The scope is opened just before Repaint, so the trace holds what the repaint
                 // draws.
                 test::TTraceScope scope;
                 d->SelectNotebook->Repaint();
                 texts = test::TracedTexts(scope.Trace());
             },
             Cancel()});
        EXPECT_EQ(owner, c.OwnerDrawn);
        // Either way both captions show.
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"By Value"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"By Range"), texts.end());
    }
    SetAppThemed(false);
}

TEST_F(FilterWindowTest, TheFieldOrderSortsTheList) {
    std::vector<String> items;
    Run({[&](TkxFilterDlg* d) {
             // Item 0 sorts by name. The dataset order is ID, Name, City, Born, Notes, so the
             // expected list differs from it and the click must have had an effect.
             ClickItem(d->FieldOrder, 0);
             for (Integer i = 0; i < d->FieldsListBox->GetItems()->GetCount(); ++i)
                 items.push_back(d->FieldsListBox->GetItems()->Get(i));
         },
         Cancel()});
    EXPECT_EQ(items, (std::vector<String>{u"Born", u"City", u"ID", u"Name", u"Notes"}));
}

} // namespace
} // namespace velmora
