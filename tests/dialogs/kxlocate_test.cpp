/*
 * Plays scripted user steps on the modal locate form over a small dataset and checks where the
 * cursor lands, which messages appear and what the form hands back. Each step is a closure on the
 * form; Run installs a modal handler that plays them in order while Execute shows the form. First
 * and Next steps append the current record's ID to Seen, and message texts are read back from the
 * scripted dialogs. Both logs grow across runs, so a test that runs the form twice clears what it
 * compares. Calls that reach the form need a handler installed beforehand.
 */
#include "dialogs/kxlocate.h"

#include "filter/kxfltdlg.h"
#include "buttons/kxcheckbox.h"
#include "buttons/kxradiobutton.h"
#include "navigator/kxdbnavigator.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// One step a user takes on the form.
using TStep = std::function<void(TkxLocateDlg*)>;

// Owner holds the dataset, the source and the dialog component, so the three raw pointers are
// valid until TearDown resets it and must not be deleted by a test.
class LocateDialogTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        // The names separate the match types. Ignoring case, "smith" equals records 1 and 5,
        // starts records 1, 2 and 5, and occurs in 1, 2, 4 and 5; record 3 matches in none of
        // them.
        Data = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)",
                                                 u"Notes:Memo", u"Photo:Blob"},
                                                {u"1", u"Smith", u"Oslo", u"", u""},
                                                {u"2", u"smithers", u"Rome", u"", u""},
                                                {u"3", u"Jones", u"Lima", u"", u""},
                                                {u"4", u"Blacksmith", u"Oslo", u"", u""},
                                                {u"5", u"SMITH", u"Kiev", u"", u""}});
        // The tilde shows as a space in the form's field list. Steps therefore pick "Last Name",
        // while the component's search field is read and set as "Name".
        Data->FieldByName(u"Name")->SetDisplayLabel(u"Last~Name");
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(Data);
        Dialog = new TkxLocateDialog(Owner.get());
        Dialog->SetDataSource(Source);
    }
    void TearDown() override {
        // The installed handler may hold this and references to a test's locals, so it is dropped
        // before the components go.
        SetModalFormHandler(nullptr);
        Owner.reset();
        test::VelmoraTest::TearDown();
    }
    // Runs Execute with the steps done on the form as it shows.
    Boolean Run(std::vector<TStep> Steps) {
        // The steps are captured by value because the handler stays installed after Run returns
        // and can be played again by a later call that opens the form.
        SetModalFormHandler([Steps](TCustomForm* F) {
            auto* d = dynamic_cast<TkxLocateDlg*>(F);
            // A failed ASSERT here leaves the lambda, not the test: the steps are skipped and
            // Execute's result is still returned.
            ASSERT_NE(d, nullptr);
            // Once a step has set a modal result, the remaining ones are skipped. A trailing Close
            // thus does nothing after a match has closed the form, and otherwise ends it.
            for (const TStep& s : Steps)
                if (d->GetModalResult() == mrNone) s(d);
        });
        return Dialog->Execute();
    }
    // Picks by display label, then calls OnChange directly so that the form's reaction to a new
    // field runs as part of this step.
    static TStep Field(const String& Label) {
        return [Label](TkxLocateDlg* d) {
            d->FieldNameComboBox->SetItemIndex(d->FieldNameComboBox->GetItems()->IndexOf(Label));
            d->FieldNameComboBox->OnChange(d->FieldNameComboBox);
        };
    }
    static TStep Value(const String& Text) {
        return [Text](TkxLocateDlg* d) { d->SearchValue->SetText(Text); };
    }
    static TStep Match(TkxLocateMatchType M) {
        return [M](TkxLocateDlg* d) {
            (M == mtExactMatch ? d->ExactMatchBtn : M == mtPartialMatchStart ? d->PartialMatchStartBtn
                                                                              : d->PartialMatchAnyBtn)
                ->SetChecked(true);
        };
    }
    static TStep Case(Boolean On) {
        return [On](TkxLocateDlg* d) { d->CaseSensitiveCheckBox->SetChecked(On); };
    }
    // Logs the record under the cursor after the click whether or not anything was found, so a
    // failed search shows up as the ID where the cursor stayed.
    TStep First() {
        return [this](TkxLocateDlg* d) {
            d->FirstButton->Click();
            Seen.push_back(Data->FieldByName(u"ID")->GetAsInteger());
        };
    }
    TStep Next() {
        return [this](TkxLocateDlg* d) {
            d->NextButton->Click();
            Seen.push_back(Data->FieldByName(u"ID")->GetAsInteger());
        };
    }
    static TStep Close() {
        return [](TkxLocateDlg* d) { d->CancelBtn->Click(); };
    }
    // Returns the texts asked since the last Clear, in order; Run itself clears nothing.
    std::vector<String> Messages() {
        std::vector<String> out;
        for (const TDialogRequest& r : ScriptedDialogs().Asked()) out.push_back(r.Text);
        return out;
    }

    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxLocateDialog* Dialog = nullptr;
    std::vector<Integer> Seen;
};

// Scripts on the form without ldoCloseOnMatch: the records each press of
// First or Next reaches, and the messages shown.
TEST_F(LocateDialogTest, ScriptsFindFirstNextByMatchAndCase) {
    // Seen holds one ID for First and one for each of the Nexts. In "exact", First reaches 1, the
    // first Next reaches 5, and the second finds nothing, leaving 5 again and one message. In
    // "anywhere with case", "mith" passes over the SMITH of record 5, so the cursor stays on 4.
    struct Script {
        const char* Name;
        TkxLocateMatchType Match;
        Boolean CaseSensitive;
        String Text;
        Integer Nexts;
        std::vector<Integer> Seen;
        std::vector<String> Messages;
    } scripts[] = {
        {"exact", mtExactMatch, false, u"smith", 2, {1, 5, 5}, {u"No more matches found"}},
        {"exact with case", mtExactMatch, true, u"SMITH", 1, {5, 5}, {u"No more matches found"}},
        {"start", mtPartialMatchStart, false, u"smith", 3, {1, 2, 5, 5}, {u"No more matches found"}},
        {"start with case", mtPartialMatchStart, true, u"smith", 1, {2, 2}, {u"No more matches found"}},
        {"anywhere", mtPartialMatchAny, false, u"smith", 4, {1, 2, 4, 5, 5}, {u"No more matches found"}},
        {"anywhere with case", mtPartialMatchAny, true, u"mith", 3, {1, 2, 4, 4}, {u"No more matches found"}},
        {"not found", mtPartialMatchAny, false, u"zed", 0, {1}, {u"No matches found"}},
    };
    // With no options set, a match leaves the form open, which is what lets several presses of
    // Next follow First in one run.
    Dialog->SetOptions({});
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.Name);
        Seen.clear();
        ScriptedDialogs().Clear();
        // "not found" expects ID 1 because a failed search leaves the cursor where it was, and
        // that is set here.
        Data->First();
        std::vector<TStep> steps{Field(u"Last Name"), Value(s.Text), Match(s.Match), Case(s.CaseSensitive), First()};
        for (Integer i = 0; i < s.Nexts; ++i) steps.push_back(Next());
        steps.push_back(Close());
        // Execute returns False even though records were found, since the form was ended by its
        // cancel button.
        EXPECT_FALSE(Run(steps));
        EXPECT_EQ(Seen, s.Seen);
        EXPECT_EQ(Messages(), s.Messages);
        // What the form showed stays with the component.
        EXPECT_EQ(Dialog->GetSearchField(), u"Name");
        EXPECT_EQ(Dialog->GetFieldValue(), s.Text);
        EXPECT_EQ(Dialog->GetMatchType(), s.Match);
        EXPECT_EQ(Dialog->GetCaseSensitive(), s.CaseSensitive);
    }
}

TEST_F(LocateDialogTest, AMatchClosesTheFormWithTheCloseOption) {
    // Starting on record 5 shows that First searches from the top: Jones is record 3, behind the
    // cursor.
    Data->Last();
    // The options are left at their defaults, which include closing on a match. The match ends the
    // form with a True result before Close gets its turn.
    EXPECT_TRUE(Run({Field(u"Last Name"), Value(u"jones"), Match(mtExactMatch), First(), Close()}));
    EXPECT_EQ(Seen, (std::vector<Integer>{3}));
    EXPECT_EQ(Dialog->Form, nullptr);
    // Without a match it stays open: the next step closes it.
    Seen.clear();
    // No city is Paris, so the cursor stays on record 3 from the run before, and Close ends the
    // form with False.
    EXPECT_FALSE(Run({Field(u"City"), Value(u"Paris"), First(), Close()}));
    EXPECT_EQ(Seen, (std::vector<Integer>{3}));
}

TEST_F(LocateDialogTest, RepeatsTheLastSearchWithoutTheForm) {
    Dialog->SetSearchField(u"City");
    Dialog->SetFieldValue(u"oslo");
    Dialog->SetMatchType(mtExactMatch);
    // No modal handler is installed for these searches; field, value and match type come from the
    // component's properties. Oslo is in records 1 and 4, so the second FindNext fails and stays
    // on 4.
    EXPECT_TRUE(Dialog->FindFirst());
    EXPECT_EQ(Data->FieldByName(u"ID")->GetAsInteger(), 1);
    EXPECT_TRUE(Dialog->FindNext());
    EXPECT_EQ(Data->FieldByName(u"ID")->GetAsInteger(), 4);
    EXPECT_FALSE(Dialog->FindNext());
    EXPECT_EQ(Data->FieldByName(u"ID")->GetAsInteger(), 4);
    EXPECT_FALSE(Dialog->FindPrior());
    EXPECT_EQ(Data->FieldByName(u"ID")->GetAsInteger(), 4);
    EXPECT_EQ(Messages(), (std::vector<String>{u"No more matches found"}));
    Dialog->SetShowMessages(false);
    // Drops the message logged above, so that the check for none speaks for the silenced search
    // alone.
    ScriptedDialogs().Clear();
    Dialog->SetFieldValue(u"Nowhere");
    EXPECT_FALSE(Dialog->FindFirst());
    EXPECT_TRUE(Messages().empty());
    // An empty value opens the form, with First as its default button.
    Dialog->SetFieldValue(u"");
    Boolean firstIsDefault = false;
    // The form is shown twice. Run returns False after Close, so the right side of the || is
    // evaluated, and FindFirst opens the form because the value is empty. The same handler plays
    // both times, which leaves firstIsDefault with what FindFirst's form showed.
    EXPECT_FALSE(Run({[&](TkxLocateDlg* d) { firstIsDefault = d->FirstButton->GetDefault() && !d->NextButton->GetDefault(); },
                      Close()}) ||
                 Dialog->FindFirst());
    EXPECT_EQ(Dialog->GetDefaultButton(), dbFindFirst);
    EXPECT_TRUE(firstIsDefault);
}

TEST_F(LocateDialogTest, WithoutAnActiveDataSetNothingIsShownOrFound) {
    Data->Close();
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_FALSE(Dialog->FindFirst());
    EXPECT_FALSE(Dialog->FindNext());
    // Execute words its message differently from FindFirst and FindNext; the list is in call
    // order.
    EXPECT_EQ(Messages(), (std::vector<String>{u"DataSource does not reference an active DataSet",
                                               u"DataSource does not refer to an active table!",
                                               u"DataSource does not refer to an active table!"}));
    Dialog->SetDataSource(nullptr);
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_EQ(Dialog->GetPrimaryDataSet(), nullptr);
}

TEST_F(LocateDialogTest, TheFieldListOffersSearchableFields) {
    // Hiding City tells the two field selections apart: the first run below still lists it, the
    // run with fsVisibleFields does not. Photo, a blob, is in neither list, while the memo Notes
    // is in both.
    Data->FieldByName(u"City")->SetVisible(false);
    std::vector<String> items;
    String selected, value;
    // Copies the controls' contents into locals while the form is up, because the component's Form
    // pointer is null again once Execute has returned.
    auto read = [&](TkxLocateDlg* d) {
        items.clear();
        for (Integer i = 0; i < d->FieldNameComboBox->GetItems()->GetCount(); ++i)
            items.push_back(d->FieldNameComboBox->GetItems()->Get(i));
        selected = d->FieldNameComboBox->GetText();
        value = d->SearchValue->GetText();
    };
    Dialog->SetSearchField(u"Name");
    Dialog->SetFieldValue(u"Jo");
    Run({read, Close()});
    // By default the list is ordered by display label, not by position in the dataset.
    EXPECT_EQ(items, (std::vector<String>{u"City", u"ID", u"Last Name", u"Notes"}));
    EXPECT_EQ(selected, u"Last Name");
    EXPECT_EQ(value, u"Jo");
    Dialog->SetSortFields(fsSortByFieldNo);
    Dialog->SetFieldSelection(fsVisibleFields);
    // A search field that the dataset lacks selects nothing, and it also clears the value "Jo" and
    // the component's search field.
    Dialog->SetSearchField(u"Nothing");
    Run({read, Close()});
    EXPECT_EQ(items, (std::vector<String>{u"ID", u"Last Name", u"Notes"}));
    EXPECT_EQ(selected, u"");
    EXPECT_EQ(value, u"");
    EXPECT_EQ(Dialog->GetSearchField(), u"");
    // Another field empties the value unless it is kept.
    Dialog->SetSearchField(u"Name");
    Run({Field(u"ID"), read, Close()});
    EXPECT_EQ(value, u"");
    Dialog->SetOptions({ldoCloseOnMatch, ldoPreserveSearchText});
    // The last run left ID as the search field. Name is set again so that picking ID is a real
    // change, which the preserve option must survive.
    Dialog->SetSearchField(u"Name");
    Dialog->SetFieldValue(u"Jo"); // the last form left it empty
    Run({Field(u"ID"), read, Close()});
    EXPECT_EQ(value, u"Jo");
}

TEST_F(LocateDialogTest, TheFormTakesItsTextsAndEventsWhenShown) {
    kxInternational->GetLocateDialog()->SetBtnFirst(u"Erst");
    TkxLocateDlg* initialised = nullptr;
    String selectedLabel;
    Dialog->OnInitDialog = [&](TkxLocateDlg* D) { initialised = D; };
    Dialog->OnSelectField = [&](TkxLocateDlg*, const String& Label) { selectedLabel = Label; };
    Dialog->SetOptions({ldoCaseSensitiveBelow});
    String caption, cancel, first;
    Integer checkTop = 0;
    // Captions and position are read during the modal run, the time when Dialog->Form points at
    // the form.
    Run({[&](TkxLocateDlg* d) {
             caption = d->GetCaption();
             first = d->FirstButton->GetCaption();
             cancel = d->CancelBtn->GetCaption();
             checkTop = d->CaseSensitiveCheckBox->GetTop();
             EXPECT_EQ(Dialog->Form, d);
         },
         Field(u"Last Name"), Close()});
    // The form may be gone by now, so the pointer is compared and not dereferenced.
    EXPECT_NE(initialised, nullptr);
    EXPECT_EQ(caption, u"Locate Field Value");
    EXPECT_EQ(first, u"Erst");
    EXPECT_EQ(cancel, u"Close");
    EXPECT_EQ(checkTop, 75);
    // The event passes the display label, not the field name "Name".
    EXPECT_EQ(selectedLabel, u"Last Name");
}

// The navigator's locate button finds the pack's locate dialog by its class
// name, gives it its data source and shows it.
TEST_F(LocateDialogTest, TheNavigatorsLocateButtonOpensThisDialog) {
    // Owns the navigator, and through it the locate dialog made below; it goes at the end of the
    // test, before the fixture's dataset.
    auto form = std::make_unique<TForm>(nullptr);
    auto* nav = new TkxDBNavigator(form.get());
    nav->SetParent(form.get());
    nav->SetDataSource(Source);
    TkxNavButton* locate = nav->GetButtons()->Add(nbsLocateDialog, nullptr);
    Boolean shown = false;
    // Run is no use here because it executes the fixture's own Dialog. This handler notes the
    // form's type and sets a result to end the modal run.
    SetModalFormHandler([&](TCustomForm* F) {
        shown = dynamic_cast<TkxLocateDlg*>(F) != nullptr;
        F->SetModalResult(mrCancel);
    });
    locate->Click();
    EXPECT_TRUE(shown);
    auto* made = dynamic_cast<TkxLocateDialog*>(locate->GetDialogProp());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataSource(), Source);
    EXPECT_EQ(made->GetOwner(), nav);
    // The filter button finds the pack's filter dialog the same way; it
    // belongs to the dataset.
    TkxNavButton* filter = nav->GetButtons()->Add(nbsFilterDialog, nullptr);
    auto* found = dynamic_cast<TkxFilterDialog*>(filter->GetDialog(Data));
    ASSERT_NE(found, nullptr);
    // Owned by the dataset, the filter dialog outlives the navigator and is freed with Data in
    // TearDown.
    EXPECT_EQ(found->GetOwner(), Data);
    EXPECT_EQ(found->GetDataSource(), Source);
}

} // namespace
} // namespace velmora
