// The grid's title drop-down menu: item states on opening, the criteria its
// filter items put into the grid's filter dialog (prompts scripted), the
// date periods on fixed days, and sorting, grouping and columns.
#include "dbgrid/kxgridfilter.h"

#include "datetime/kxdbdatetimepicker.h"
#include "dbgrid/kxdbgrid.h"
#include "dialogs/kxinputstring.h"
#include "dialogs/kxinputstring2.h"
#include "edits/kxdbedit.h"
#include "filter/kxfltdlg.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/data/standins.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/menuscript.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmora {
namespace {

// Each test binds a dataset to a grid on a shown form, calls Open to recompute the menu items for
// one column, clicks items directly and then reads the criterion, the dataset rows or the item
// states. Prompts run through one modal form handler that a test installs before the click that
// needs it. Item states are only read after a new Open, because that call refreshes check marks
// and visibility. The form owns the source, grid and datasets, and what the grid reports after
// filter changes gathers in Actions.
class TitleMenuTest : public test::ControlsTest {
protected:
    // The base set-up runs first because the form is shown on what it prepares. The source and the
    // grid get the form as their owner, so the raw pointers need no delete and are valid only
    // until TearDown resets the form.
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
        Grid = new TkxDBGrid(Form.get());
        Grid->SetName(u"Grid1");
        Grid->SetControlInfoInDataset(false);
        Grid->SetBounds(10, 10, 560, 220);
        Grid->SetParent(Form.get());
        Grid->GetTitleMenuAttributes()->SetMenuEnabled(true);
        // Records each reported filter change in order, so a test can check both what was reported
        // and that a cancelled prompt reported nothing.
        Grid->OnAfterMenuFilter = [this](TObject*, const String& Name, TkxGridFilterAction A) {
            Actions.emplace_back(Name, A);
        };
    }
    // Goes in reverse order: the modal handler and the virtual clock are global and would leak
    // into the next test, and the form must be gone before the base class tears down.
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Clock::UseReal();
        Form.reset();
        ControlsTest::TearDown();
    }
    // The Seen values sit at the edges of the week from Sunday 7 to Saturday 13 June 2026: row 3
    // is its first moment, row 1 is in the afternoon of its last day, and row 2 is half an hour
    // past its end. Text is left empty in every row and serves as a string column for the date
    // items.
    TClientDataSet* People() {
        return test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"Born:Date", u"Seen:DateTime",
                                                u"Note:Memo", u"Text:String(12)"},
                                               {u"1", u"Ann", u"1970-03-05", u"2026-06-13 15:00", u"a", u""},
                                               {u"2", u"Bob", u"1980-07-01", u"2026-06-14 00:30", u"b", u""},
                                               {u"3", u"Cid", u"1990-12-24", u"2026-06-07 00:00", u"c", u""}});
    }
    // Can be called again with another dataset on the same grid. Pumping lets the grid finish its
    // pending work before a test looks up columns.
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
    }
    // Opens the menu on a column as a title click does.
    TkxFormGridFilterTypes* Open(const String& FieldName) {
        // Tests keep the pointer from their first Open and use it after later calls, so they rely
        // on the grid handing back the same form each time.
        auto* form = static_cast<TkxFormGridFilterTypes*>(Grid->FormGridFilterTypesNeeded());
        // The column has to be set before the popup handler runs, since the handler works out the
        // item states for it. Calling the handler directly updates the items without putting a
        // menu on the screen.
        form->Column = Grid->ColumnByName(FieldName);
        form->PopupFilterMenuPopup(form->PopupFilterMenu);
        return form;
    }
    // Reads the menu form the grid already has and does not create one, so Open must have run
    // before. The result is null when the field has no criterion, which tests use as proof that
    // nothing was filtered.
    TkxFieldInfo* Criterion(const String& FieldName) {
        return static_cast<TkxFormGridFilterTypes*>(Grid->FormGridFilterTypes)->FindItem(FieldName);
    }
    // The handler stays installed after its first prompt and answers later ones the same way until
    // it is replaced. Steps is captured by value because it runs during a later click, when the
    // caller's argument is gone. A modal form of another class fails the test, and the steps are
    // then skipped.
    void AnswerOne(std::function<void(TkxInputStringForm*)> Steps) {
        SetModalFormHandler([Steps](TCustomForm* f) {
            auto* prompt = dynamic_cast<TkxInputStringForm*>(f);
            ASSERT_NE(prompt, nullptr);
            Steps(prompt);
        });
    }
    // Clicks OK so that the prompt's own OK code runs, then sets the modal result, which is what
    // the waiting caller gets.
    void Type(const String& Value) {
        AnswerOne([Value](TkxInputStringForm* f) {
            f->filtervalue->SetText(Value);
            f->OKBtn->Click();
            f->SetModalResult(mrOk);
        });
    }
    // Turns an unwanted modal form into a test failure. It holds for the rest of the test unless
    // another handler is installed.
    void NoPrompt() {
        SetModalFormHandler([](TCustomForm*) { ADD_FAILURE() << "no prompt expected"; });
    }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDBGrid* Grid = nullptr;
    // Field name and action in the order reported; clearing all filters comes with an empty name.
    std::vector<std::pair<String, TkxGridFilterAction>> Actions;
};

// One row of the item state table: the dataset kind, menu options and column to open, then the
// visibility expected of each group of items.
struct MenuCase {
    const char* What;
    bool Client;
    TkxSortFilterOptions Options;
    const char16_t* Field;
    bool AscIndex;
    // Clear Filter has no entry of its own, as it is expected whenever one of Number, Date or Text
    // is.
    bool Asc, Desc, Group, Number, Date, Text, Columns, Nulls;
};

// Sorting depends on more than the options. A client dataset offers it without an index, while the
// other dataset offers it only when an index begins with the field, even though index creation is
// among the options. A BLOB column can be neither sorted nor grouped but still gets the text
// filters.
TEST_F(TitleMenuTest, ItemStatesFollowFieldTypeOptionsAndIndexes) {
    const TkxSortFilterOptions defaults{sfoSortAscending, sfoFilter, sfoCreateIndexes, sfoAutoTitleButtonSort};
    const TkxSortFilterOptions all{sfoSortAscending, sfoSortDescending, sfoFilter, sfoGrouping,
                                   sfoSelectColumns, sfoCreateIndexes, sfoAllowNullFilters};
    const MenuCase cases[] = {
        {"client cursor, defaults", true, defaults, u"ID", false, true, false, false, true, false, false, false, false},
        {"other dataset, no index", false, defaults, u"ID", false, false, false, false, true, false, false, false,
         false},
        {"other dataset, ascending index", false, defaults, u"ID", true, true, false, false, true, false, false,
         false, false},
        {"BLOB column", true, all, u"Note", false, false, false, false, false, false, true, true, true},
        {"everything on a date", true, all, u"Born", false, true, true, true, false, true, false, true, true},
        {"string field", true, all, u"Name", false, true, true, true, false, false, true, true, true},
        {"without filter", true, TkxSortFilterOptions{sfoSortAscending}, u"Name", false, true, false, false, false,
         false, false, false, false},
    };
    // Every case builds its own dataset and reuses the grid, so the case must unbind and delete it
    // at the end.
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.What);
        TCustomClientDataSet* ds;
        if (c.Client) {
            ds = People();
        } else {
            auto* simple = new TSimpleDataSet(Form.get());
            simple->GetFieldDefs()->Add(u"ID", ftInteger);
            simple->GetFieldDefs()->Add(u"Name", ftString, 10);
            // The index has two fields, which shows that ID only needs to be its first field for
            // the ascending item to appear.
            if (c.AscIndex) simple->GetIndexDefs()->Add(u"ByID", u"ID;Name", TIndexOptions{});
            simple->CreateDataSet();
            ds = simple;
        }
        Bind(ds);
        Grid->GetTitleMenuAttributes()->SetOptions(c.Options);
        TkxFormGridFilterTypes* m = Open(c.Field);
        EXPECT_EQ(m->SortSmallesttoLargest1->GetVisible(), c.Asc);
        EXPECT_EQ(m->SortLargesttoSmallest1->GetVisible(), c.Desc);
        EXPECT_EQ(m->GroupBy1->GetVisible(), c.Group);
        EXPECT_EQ(m->NumberFilters1->GetVisible(), c.Number);
        EXPECT_EQ(m->DateFilters1->GetVisible(), c.Date);
        EXPECT_EQ(m->TextFilters1->GetVisible(), c.Text);
        EXPECT_EQ(m->ClearFilter1->GetVisible(), c.Number || c.Date || c.Text);
        // Visible and enabled are separate here: the item shows as soon as the column can be
        // filtered, but stays grey until there is something to clear.
        EXPECT_FALSE(m->ClearFilter1->GetEnabled()) << "no criterion yet";
        EXPECT_EQ(m->AddRemoveColumns1->GetVisible(), c.Columns);
        EXPECT_EQ(m->IsNull1->GetVisible(), c.Nulls);
        EXPECT_EQ(m->NullSeparatorDate->GetVisible(), c.Nulls);
        // The source lets go of the dataset before it is deleted, so the grid is not left bound to
        // a dying object. Deleting it here also takes it off the form's list, so the form will not
        // free it a second time.
        Source->SetDataSet(nullptr);
        delete ds;
    }
}

// The options and the integer field would allow all these items, so only the handlers can be what
// hides them.
TEST_F(TitleMenuTest, HandlersMayRefuseSortFilterAndGroup) {
    Bind(People());
    Grid->GetTitleMenuAttributes()->SetOptions(TkxSortFilterOptions{sfoSortAscending, sfoFilter, sfoGrouping});
    Grid->OnCanSort = [](TObject*, const String&, Boolean, Boolean& Can) { Can = false; };
    Grid->OnCanFilter = [](TObject*, const String&, Boolean& Can) { Can = false; };
    Grid->OnCanGroup = [](TObject*, const String&, Boolean& Can) { Can = false; };
    TPopupMenu* shown = nullptr;
    // The drop-down event must still come with the menu when the handlers have refused everything,
    // so an application can add its own items.
    Grid->OnPopupTitleDropDown = [&](TObject*, TPopupMenu* Menu) { shown = Menu; };
    TkxFormGridFilterTypes* m = Open(u"ID");
    EXPECT_FALSE(m->SortSmallesttoLargest1->GetVisible());
    EXPECT_FALSE(m->NumberFilters1->GetVisible());
    EXPECT_FALSE(m->ClearFilter1->GetVisible());
    EXPECT_FALSE(m->GroupBy1->GetVisible());
    EXPECT_EQ(shown, m->PopupFilterMenu);
}

TEST_F(TitleMenuTest, NumberItemsReplaceTheFieldsCriterionAndShowTheirMark) {
    TClientDataSet* ds = People();
    Bind(ds);
    Grid->GetTitleMenuAttributes()->SetOptions(
        TkxSortFilterOptions{sfoSortAscending, sfoFilter, sfoAllowNullFilters});
    // The later Open calls in this test ignore their result and refresh this same form.
    TkxFormGridFilterTypes* m = Open(u"ID");
    // The label joins the column title with the comparison, and the handler confirms with a modal
    // result alone.
    AnswerOne([](TkxInputStringForm* f) {
        EXPECT_EQ(f->FilterLabel->GetCaption(), u"ID less than");
        f->filtervalue->SetText(u"3");
        f->SetModalResult(mrOk);
    });
    m->LessThan1->Click();
    TkxFieldInfo* c = Criterion(u"ID");
    ASSERT_NE(c, nullptr);
    // Less Than is stored as a range with an open lower end: the empty text means no limit, and
    // only the upper value is set.
    EXPECT_EQ(c->MatchType, fdMatchRange);
    EXPECT_EQ(c->MinValue, u"");
    EXPECT_EQ(c->MaxValue, u"3");
    EXPECT_EQ(test::Column(ds, u"ID"), (std::vector<String>{u"1", u"2", u"3"}));
    // Reopening is what moves the mark: the clicked item, its parent Number Filters and Clear
    // Filter all take their state from the criterion.
    Open(u"ID");
    EXPECT_TRUE(m->LessThan1->GetChecked());
    EXPECT_TRUE(m->ClearFilter1->GetEnabled());
    EXPECT_TRUE(m->NumberFilters1->GetChecked());
    // The field name is matched without regard to case.
    EXPECT_TRUE(Grid->IsMenuFiltered(u"id"));

    // Equals after Less Than: the prompt starts empty, one criterion stays.
    AnswerOne([](TkxInputStringForm* f) {
        EXPECT_EQ(f->filtervalue->GetText(), u"");
        f->filtervalue->SetText(u"2");
        f->SetModalResult(mrOk);
    });
    m->Equals1->Click();
    // Choosing a second item for the same field replaces its criterion. If it were added instead,
    // both conditions would apply and this count would be 2.
    EXPECT_EQ(static_cast<TkxFilterDialog*>(Grid->GetFilterDialog())->FieldInfo->GetCount(), 1);
    EXPECT_EQ(Criterion(u"ID")->MatchType, fdMatchExact);
    EXPECT_EQ(test::Column(ds, u"Name"), (std::vector<String>{u"Bob"}));

    // Cancel leaves it.
    AnswerOne([](TkxInputStringForm* f) { f->SetModalResult(mrCancel); });
    // The prompt is cancelled, so the Equals value 2 must survive and no action may be reported,
    // which the count at the end confirms.
    m->GreaterThan1->Click();
    EXPECT_EQ(Criterion(u"ID")->FilterValue, u"2");

    NoPrompt();
    // Null tests take no value, so this item must work without a prompt. It is stored as the text
    // null with the match inverted.
    m->IsNotNull2->Click();
    EXPECT_EQ(Criterion(u"ID")->FilterValue, u"null");
    EXPECT_TRUE(Criterion(u"ID")->NonMatching);
    Open(u"ID");
    // The number, date and text submenus each have their own not-null item, and all three show the
    // mark whatever the field type is.
    EXPECT_TRUE(m->IsNotNull1->GetChecked() && m->IsNotNull2->GetChecked() && m->IsNotNull3->GetChecked());
    EXPECT_FALSE(m->IsNull2->GetChecked());
    EXPECT_FALSE(m->Doesnotequal1->GetChecked()) << "the null marker is no value";

    m->ClearFilter1->Click();
    EXPECT_EQ(Criterion(u"ID"), nullptr);
    Grid->ClearMenuFilter();
    // Five reports: Less Than, Equals, Is Not Null, Clear Filter and clearing all. The cancelled
    // Greater Than adds none, and clearing all is reported even though no criterion was left.
    ASSERT_EQ(Actions.size(), 5u);
    EXPECT_EQ(Actions[0].second, TkxGridFilterAction::Add);
    EXPECT_EQ(Actions[3], std::make_pair(String(u"ID"), TkxGridFilterAction::Remove));
    EXPECT_EQ(Actions[4], std::make_pair(String(), TkxGridFilterAction::ClearAll));
}

TEST_F(TitleMenuTest, TextItemsSetTheirMatchAndPromptsStartFromTheCriterion) {
    Bind(People());
    // The menu has to exist before the table below, which takes its item pointers from it.
    TkxFormGridFilterTypes* m = Open(u"Name");
    // Four kinds of match, each with an inverted twin that differs only in NonMatching.
    const struct {
        TkxMenuItem* Item;
        TkxFilterMatchType Match;
        bool Inverted;
    } cases[] = {{m->Startswith1, fdMatchStart, false}, {m->Doesnotstartwith1, fdMatchStart, true},
                 {m->Contains1, fdMatchAny, false},     {m->Doesnotcontain1, fdMatchAny, true},
                 {m->Endswith1, fdMatchEnd, false},     {m->Doesnotendwith1, fdMatchEnd, true},
                 {m->Equals2, fdMatchExact, false},     {m->Doesnotequal2, fdMatchExact, true}};
    // The criterion of one round is still there in the next, so each item also proves that it
    // replaces the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item->GetTag());
        // Installed before the click, because the click runs the prompt to its end before it
        // returns.
        Type(u"b");
        c.Item->Click();
        TkxFieldInfo* info = Criterion(u"Name");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->MatchType, c.Match);
        EXPECT_EQ(info->NonMatching, c.Inverted);
        EXPECT_FALSE(info->CaseSensitive);
        Open(u"Name");
        EXPECT_TRUE(c.Item->GetChecked());
        // The same item again starts with the value.
        AnswerOne([](TkxInputStringForm* f) {
            EXPECT_EQ(f->filtervalue->GetText(), u"b");
            f->SetModalResult(mrCancel);
        });
        // Answered with Cancel, so this second click only looks at the starting text and leaves
        // the criterion as it was.
        c.Item->Click();
    }
}

// A handler that fails stops the click with its error, for the
// application's error handling; nothing is filtered.
TEST_F(TitleMenuTest, BeforeFilterHandlersMayVetoSkipOrFailWithoutChange) {
    Bind(People());
    TkxFormGridFilterTypes* m = Open(u"ID");
    // Stays in force for the whole test: a failing handler, a veto and a range supplied by the
    // handler must all finish without a modal form.
    NoPrompt();
    Grid->OnBeforeMenuGetFilterValue = [](TObject*, const String&, String&, String&, Boolean&, Boolean&) {
        throw Exception(u"handler failed");
    };
    EXPECT_THROW(m->Equals1->Click(), Exception);
    EXPECT_EQ(Criterion(u"ID"), nullptr);
    // Between takes two values and so has its own event. The value handler set above is not asked
    // for it, which is why both are tested for failure.
    Grid->OnBeforeMenuGetFilterRange = [](TObject*, const String&, String&, String&, String&, Boolean&,
                                          Boolean&) { throw Exception(u"handler failed"); };
    EXPECT_THROW(m->Between1->Click(), Exception);
    EXPECT_EQ(Criterion(u"ID"), nullptr);

    // Replaces the failing handler. Clearing the last argument drops the filter before any prompt,
    // and the click then ends without an error.
    Grid->OnBeforeMenuGetFilterValue = [](TObject*, const String&, String&, String&, Boolean&, Boolean& Apply) {
        Apply = false;
    };
    m->Equals1->Click();
    EXPECT_EQ(Criterion(u"ID"), nullptr);

    // Supplies both ends and switches the dialog off while leaving the last argument alone, so the
    // filter is applied with the handler's values: 2 becomes the minimum and 3 the maximum. The
    // label arrives filled in already.
    Grid->OnBeforeMenuGetFilterRange = [](TObject*, const String&, String& Label, String& Lo, String& Hi,
                                          Boolean& Dialog, Boolean&) {
        EXPECT_EQ(Label, u"ID between");
        Lo = u"2";
        Hi = u"3";
        Dialog = false;
    };
    m->Between1->Click();
    ASSERT_NE(Criterion(u"ID"), nullptr);
    EXPECT_EQ(Criterion(u"ID")->MinValue, u"2");
    EXPECT_EQ(Criterion(u"ID")->MaxValue, u"3");
}

TEST_F(TitleMenuTest, DateItemsAskForADayAndKeepItsWholeRange) {
    TClientDataSet* ds = People();
    Bind(ds);
    TkxFormGridFilterTypes* m = Open(u"Seen");
    // Answers with a day instead of a text. The date edit has to be visible, as that is how the
    // prompt shows it was opened for a date field.
    auto pick = [](TDateTime Day) {
        SetModalFormHandler([Day](TCustomForm* f) {
            auto* prompt = dynamic_cast<TkxInputStringForm*>(f);
            ASSERT_NE(prompt, nullptr);
            EXPECT_TRUE(prompt->FilterDateEdit->GetVisible());
            prompt->FilterDateEdit->SetDate(Day);
            prompt->OKBtn->Click();
            prompt->SetModalResult(mrOk);
        });
    };
    pick(EncodeDate(2026, 6, 13));
    m->Equals3->Click();
    TkxFieldInfo* c = Criterion(u"Seen");
    ASSERT_NE(c, nullptr);
    // Equals on a date and time field is kept as a range, because an exact match on 13 June would
    // miss the row at 15:00. Row 2, at 00:30 on the 14th, has to stay out.
    EXPECT_EQ(c->MatchType, fdMatchRange);
    // The bounds are texts in the current date format, so the expected value is built with
    // DateToStr and not written out.
    EXPECT_EQ(c->MinValue, DateToStr(EncodeDate(2026, 6, 13)));
    EXPECT_EQ(test::Column(ds, u"ID"), (std::vector<String>{u"1"})) << "15:00 of that day is kept";
    Open(u"Seen");
    EXPECT_TRUE(m->Equals3->GetChecked());

    pick(EncodeDate(2026, 6, 10));
    m->After1->Click();
    // An open upper end is what marks this criterion as After. From 10 June on, the rows of the
    // 13th and 14th are kept and the row of the 7th is dropped.
    EXPECT_EQ(Criterion(u"Seen")->MinValue, DateToStr(EncodeDate(2026, 6, 10)));
    EXPECT_EQ(Criterion(u"Seen")->MaxValue, u"");
    EXPECT_EQ(test::Column(ds, u"ID"), (std::vector<String>{u"1", u"2"}));
    Open(u"Seen");
    EXPECT_TRUE(m->After1->GetChecked());
    // Both items store a range, so the menu must tell them apart by their bounds.
    EXPECT_FALSE(m->Equals3->GetChecked());
}

TEST_F(TitleMenuTest, PeriodsOnFixedDays) {
    // Both ends are inclusive days. 10 June 2026 is a Wednesday and weeks start on Sunday, so its
    // week is 7 to 13 June. Other rows cross a year end, such as the quarter before February 2026,
    // which is October to December 2025. Others start from 31 January 2024, where the next month
    // has only 29 days.
    const struct {
        TDateTime Today;
        Integer Tag;
        TDateTime First, Last;
    } cases[] = {
        {EncodeDate(2026, 6, 10), 115, EncodeDate(2026, 6, 7), EncodeDate(2026, 6, 13)},
        {EncodeDate(2026, 6, 10), 114, EncodeDate(2026, 6, 14), EncodeDate(2026, 6, 20)},
        {EncodeDate(2026, 6, 10), 116, EncodeDate(2026, 5, 31), EncodeDate(2026, 6, 6)},
        {EncodeDate(2026, 6, 10), 121, EncodeDate(2026, 4, 1), EncodeDate(2026, 6, 30)},
        {EncodeDate(2026, 6, 10), 112, EncodeDate(2026, 6, 10), EncodeDate(2026, 6, 10)},
        {EncodeDate(2026, 2, 15), 122, EncodeDate(2025, 10, 1), EncodeDate(2025, 12, 31)},
        {EncodeDate(2026, 2, 15), 119, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31)},
        {EncodeDate(2026, 2, 15), 120, EncodeDate(2026, 4, 1), EncodeDate(2026, 6, 30)},
        {EncodeDate(2026, 10, 20), 120, EncodeDate(2027, 1, 1), EncodeDate(2027, 3, 31)},
        {EncodeDate(2026, 10, 20), 122, EncodeDate(2026, 7, 1), EncodeDate(2026, 9, 30)},
        {EncodeDate(2026, 10, 20), 123, EncodeDate(2027, 1, 1), EncodeDate(2027, 12, 31)},
        {EncodeDate(2024, 1, 31), 117, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 1, 31), 118, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)},
        {EncodeDate(2024, 1, 31), 125, EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31)},
        {EncodeDate(2024, 1, 31), 111, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        TDateTime first = 0, last = 0;
        // The added 0.75 makes the moment 18:00. The results are compared with whole days, so the
        // time of day must not reach either end.
        ASSERT_TRUE(kxGridFilterPeriod(c.Tag, c.Today + 0.75, first, last));
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(last, c.Last);
    }
    TDateTime a, b;
    // A tag that is no period gives false, and the two dates are then not read.
    EXPECT_FALSE(kxGridFilterPeriod(5, EncodeDate(2026, 6, 10), a, b));
}

TEST_F(TitleMenuTest, PeriodItemsKeepEveryMomentOfTheLastDay) {
    // Fixes now at noon on 10 June 2026, so the period items give the same days whenever the test
    // runs. TearDown puts the real clock back.
    Clock::UseVirtual(EncodeDate(2026, 6, 10) + 0.5);
    TClientDataSet* ds = People();
    Bind(ds);
    NoPrompt();
    TkxFormGridFilterTypes* m = Open(u"Seen");
    ASSERT_TRUE(m->DateFilters1->GetVisible());
    m->ThisWeek1->Click();
    TkxFieldInfo* c = Criterion(u"Seen");
    // The criterion remembers which period item made it, by the same tag that the period table
    // uses for this week.
    EXPECT_EQ(c->Tag, 115);
    EXPECT_EQ(c->MinValue, DateToStr(EncodeDate(2026, 6, 7)));
    // A record at 15:00 on Saturday is inside; one after Saturday is not.
    EXPECT_EQ(test::Column(ds, u"ID"), (std::vector<String>{u"1", u"3"}));
    Open(u"Seen");
    EXPECT_TRUE(m->ThisWeek1->GetChecked());
    EXPECT_FALSE(m->Today1->GetChecked());

    // Today: a date field gives a range of one date text, a string an exact
    // date text.
    Open(u"Born");
    // The criterion on Seen stays, as criteria of different fields exist side by side.
    m->Today1->Click();
    EXPECT_EQ(Criterion(u"Born")->MatchType, fdMatchRange);
    EXPECT_EQ(Criterion(u"Born")->MinValue, Criterion(u"Born")->MaxValue);
    Open(u"Text");
    // The date submenu is hidden for a string column, but clicking the item in code still runs its
    // handler, which lets the string case be tested.
    m->Today1->Click();
    EXPECT_EQ(Criterion(u"Text")->MatchType, fdMatchExact);
    EXPECT_EQ(Criterion(u"Text")->FilterValue, DateToStr(EncodeDate(2026, 6, 10)));
}

TEST_F(TitleMenuTest, SortGroupAndColumnsThroughTheMenu) {
    TClientDataSet* ds = People();
    Bind(ds);
    Grid->GetTitleMenuAttributes()->SetOptions(TkxSortFilterOptions{
        sfoSortAscending, sfoSortDescending, sfoGrouping, sfoSelectColumns, sfoCreateIndexes});
    // Lets the sort go ahead explicitly, so the result does not depend on the value the argument
    // arrives with.
    Grid->OnBeforeMenuSort = [](TObject*, const String&, Boolean, Boolean& Do) { Do = true; };
    TkxFormGridFilterTypes* m = Open(u"Name");
    m->SortLargesttoSmallest1->Click();
    EXPECT_EQ(test::Column(ds, u"Name"), (std::vector<String>{u"Cid", u"Bob", u"Ann"}));
    // The mark on the sort item comes from the order the dataset now has.
    Open(u"Name");
    EXPECT_TRUE(m->SortLargesttoSmallest1->GetChecked());

    // Grouping replaces the descending sort with an ascending one on the group field, so equal
    // values come together, and moves the column to the front.
    m->GroupBy1->Click();
    EXPECT_EQ(Grid->GetGroupFieldName(), u"Name");
    EXPECT_EQ(Grid->GetColumn(0)->GetFieldName(), u"Name") << "moved to the first place";
    EXPECT_EQ(test::Column(ds, u"Name"), (std::vector<String>{u"Ann", u"Bob", u"Cid"}));
    Open(u"Name");
    EXPECT_EQ(m->GroupBy1->GetCaption(), u"Group By Name");
    EXPECT_TRUE(m->GroupBy1->GetChecked());
    // Grouping again by the same field would change nothing, so the item is marked and disabled
    // and the item that clears the group appears.
    EXPECT_FALSE(m->GroupBy1->GetEnabled());
    EXPECT_TRUE(m->ClearGroupBy1->GetVisible());
    m->ClearGroupBy1->Click();
    EXPECT_EQ(Grid->GetGroupFieldName(), u"");

    // Captured by reference, so changing it later switches the same handler from refusing to
    // allowing.
    Boolean veto = true;
    Grid->OnBeforeMenuColumnRemove = [&](TObject*, const String&, Boolean& Do) { Do = !veto; };
    m->RemoveColumn1->Click();
    EXPECT_TRUE(Grid->ColumnByName(u"Name")->GetVisible());
    // Clicking the parent item stands for opening its submenu, which is when the add items are
    // enabled or disabled. It is repeated after each change below for that reason.
    m->AddRemoveColumns1->Click();
    EXPECT_FALSE(m->AddColumnsAfter1->GetEnabled()) << "every field is shown";
    veto = false;
    m->RemoveColumn1->Click();
    EXPECT_FALSE(Grid->ColumnByName(u"Name")->GetVisible());
    m->AddRemoveColumns1->Click();
    EXPECT_TRUE(m->AddColumnsAfter1->GetEnabled());
    // A hidden field exists now, but the handler refuses it, so there is nothing to offer and the
    // add items are disabled again.
    Grid->OnAddSelectColumn = [](TObject*, TField*, String&, Boolean& Can) { Can = false; };
    m->AddRemoveColumns1->Click();
    EXPECT_FALSE(m->AddColumnsBefore1->GetEnabled());

    Grid->OnAddSelectColumn = nullptr;
    m->AddRemoveColumns1->Click();
    std::vector<Boolean> asked;
    // Refusing here stops the click before the selection dialog opens, so no modal handler is
    // needed. The name is that of the menu's column, which is still Name although it is hidden.
    Grid->OnBeforeMenuColumnAdd = [&](TObject*, const String& Name, Boolean Before, Boolean& Do) {
        EXPECT_EQ(Name, u"Name");
        asked.push_back(Before);
        Do = false;
    };
    m->AddColumnsAfter1->Click();
    m->AddColumnsBefore1->Click();
    EXPECT_EQ(asked, (std::vector<Boolean>{false, true}));
}

// The one test that goes through a real mouse click, where the grid itself has to find the column,
// place the menu and run the chosen item.
TEST_F(TitleMenuTest, AClickOnTheTitleImageOpensTheMenuForThatColumn) {
    TClientDataSet* ds = People();
    Bind(ds);
    Grid->SetFocus();
    Pump();
    const Integer col = 2; // the indicator, ID, Name
    const TRect image = Grid->TitleImageRect(col);
    // An empty rectangle would make the click below land beside the image, so the test stops here.
    ASSERT_LT(image.Left, image.Right);
    // Must be set before the click, because the popup asks for its choice while it is open. The
    // caption is matched with its ampersand.
    test::ScriptPopupChoices({u"S&ort Largest to Smallest"});
    Grid->GetTitleMenuAttributes()->SetOptions(
        TkxSortFilterOptions{sfoSortAscending, sfoSortDescending, sfoFilter, sfoCreateIndexes});
    Grid->OnBeforeMenuSort = [](TObject*, const String&, Boolean, Boolean& Do) { Do = true; };
    Click(Grid, TPoint{(image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2});
    test::PumpMessages();
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    const test::TShownPopup& shown = test::PopupsShown()[0];
    // The menu hangs from the title: its left edge is that of the image, and its top is the last
    // pixel row of the title cell, in screen coordinates.
    EXPECT_EQ(shown.Point, Grid->ClientToScreen(TPoint{image.Left, Grid->TitleCellRect(col, 0, false).Bottom - 1}));
    EXPECT_EQ(shown.Captions.front(), u"&Sort Smallest to Largest");
    // The descending order by Name shows that the menu was opened for the clicked column and that
    // the scripted choice ran.
    EXPECT_EQ(test::Column(ds, u"Name"), (std::vector<String>{u"Cid", u"Bob", u"Ann"}));
}

} // namespace
} // namespace velmora
