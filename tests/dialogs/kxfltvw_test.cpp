/*
 * Checks how search criteria are turned into a readable summary, in three stages. First single
 * criteria are passed to kxFilterSummaryRow and the texts compared; then the whole list is shown
 * in the summary window, whose grid is read by a modal form handler; last, the dialog's
 * OnDialogSummary event decides whether that window appears. Criteria are added directly to a
 * dialog that has no data source, as the summary needs only what they hold.
 */
#include "dialogs/kxfltvw.h"

#include "filter/kxfltdlg.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stringgrid.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Owner keeps the dialog alive during a test. TearDown removes the form handler before freeing it,
// since handlers here capture locals of the tests.
class FilterSummaryTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Dialog = new TkxFilterDialog(Owner.get());
    }
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Owner.reset();
        test::VelmoraTest::TearDown();
    }
    // Fills a new entry in the dialog's list and returns it so that a test can ask for its row.
    // FieldName is not set, because the summary is expected to show DisplayLabel. The entry comes
    // from the dialog, so the caller does not delete it.
    TkxFieldInfo* Add(const String& Label, TkxFilterMatchType Match, const String& Value, const String& Min = {},
                      const String& Max = {}, Boolean NonMatching = false) {
        TkxFieldInfo* f = Dialog->AddFieldInfo();
        f->DisplayLabel = Label;
        f->MatchType = Match;
        f->FilterValue = Value;
        f->MinValue = Min;
        f->MaxValue = Max;
        f->NonMatching = NonMatching;
        return f;
    }
    std::unique_ptr<TComponent> Owner;
    TkxFilterDialog* Dialog = nullptr;
};

TEST_F(FilterSummaryTest, EachCriterionGivesItsRow) {
    struct Case {
        const char* Name;
        TkxFilterMatchType Match;
        String Value, Min, Max;
        Boolean NonMatching;
        // Type and Shown are the expected second and third cell. An empty Type stands for a
        // criterion that gives no row text at all, as with fdMatchEnd, and then the field cell
        // must be empty too.
        String Type, Shown;
    } cases[] = {
        {"start", fdMatchStart, u"smi", u"", u"", false, u"Partial Match at Beginning", u"smi"},
        {"anywhere", fdMatchAny, u"mit", u"", u"", false, u"Partial Match Anywhere", u"mit"},
        {"exact", fdMatchExact, u"Smith", u"", u"", false, u"Exact Match", u"Smith"},
        {"not one value", fdMatchExact, u"smith", u"", u"", true, u"Exact Match", u"NOT smith"},
        {"not two values", fdMatchExact, u"smith or jones", u"", u"", true, u"Exact Match", u"NOT (smith or jones)"},
        {"upper bound", fdMatchRange, u"", u"", u"10", false, u"By Range", u"<=10"},
        {"lower bound", fdMatchRange, u"", u"1", u"", false, u"By Range", u">=1"},
        {"both bounds", fdMatchRange, u"", u"1", u"10", false, u"By Range", u">=1, <=10"},
        {"end match", fdMatchEnd, u"ith", u"", u"", false, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Entries pile up in the dialog from case to case. That does no harm, because the row is
        // made from the entry passed in.
        TkxFieldInfo* f = Add(u"Name", c.Match, c.Value, c.Min, c.Max, c.NonMatching);
        const TkxFilterSummaryRow row = kxFilterSummaryRow(Dialog, f);
        EXPECT_EQ(row.Field, c.Type.empty() ? u"" : u"Name");
        EXPECT_EQ(row.SearchType, c.Type);
        EXPECT_EQ(row.Value, c.Shown);
    }
    // The dialog's own words: another operator and another NOT.
    Dialog->GetFieldOperators()->SetOrChar(u"|");
    kxInternational->GetFilterDialog()->SetViewSummaryNotText(u"NICHT");
    // With the bar as operator, "a | b" holds two values and gets brackets after the NOT word. In
    // the next check "a or b" is a single value, as the word or no longer separates, and so it
    // gets none.
    EXPECT_EQ(kxFilterSummaryRow(Dialog, Add(u"Name", fdMatchStart, u"a | b", {}, {}, true)).Value, u"NICHT (a | b)");
    EXPECT_EQ(kxFilterSummaryRow(Dialog, Add(u"Name", fdMatchStart, u"a or b", {}, {}, true)).Value,
              u"NICHT a or b");
}

TEST_F(FilterSummaryTest, TheWindowShowsOneRowPerCriterion) {
    Add(u"Name", fdMatchStart, u"smi");
    Add(u"ID", fdMatchRange, u"", u"2", u"4");
    kxInternational->GetFilterDialog()->SetSummaryCaption(u"Current search");
    std::vector<String> rows;
    String caption;
    Boolean readOnly = false;
    SetModalFormHandler([&](TCustomForm* F) {
        // The cast also proves that the form shown is the summary window; without it the handler
        // stops before touching the form.
        auto* view = dynamic_cast<TkxFilterDialogView*>(F);
        ASSERT_NE(view, nullptr);
        caption = view->GetCaption();
        TStringGrid* grid = view->StringGrid1;
        for (Integer r = 0; r < grid->GetRowCount(); ++r)
            rows.push_back(grid->GetCells(0, r) + u"|" + grid->GetCells(1, r) + u"|" + grid->GetCells(2, r));
        grid->SetFocus(); // entering makes the editor read-only
        // The in-place editor may be null, so it is tested before being asked. A missing editor
        // counts as a failure here.
        readOnly = grid->GetInplaceEditor() && grid->GetInplaceEditor()->GetReadOnly();
        EXPECT_FALSE(grid->GetEditorMode());
        view->OKBtn->Click();
    });
    // Shows the window straight from a list, without running the filter dialog.
    kxFilterDialogView(Dialog, Dialog->FieldInfo.get());
    EXPECT_EQ(caption, u"Current search");
    // The heading is row 0, followed by the criteria in the order they were added. The range from
    // 2 to 4 is written as two comparisons.
    EXPECT_EQ(rows, (std::vector<String>{u"Field|Search Type|Value", u"Name|Partial Match at Beginning|smi",
                                         u"ID|By Range|>=2, <=4"}));
    EXPECT_TRUE(readOnly);
}

// The dialog shows the summary unless its handler takes over.
TEST_F(FilterSummaryTest, TheDialogsHandlerMayTakeOver) {
    Add(u"Name", fdMatchStart, u"smi");
    Integer shown = 0;
    SetModalFormHandler([&](TCustomForm* F) {
        // Counts the windows shown. Setting a result closes them at once, so the form's contents
        // play no part.
        ++shown;
        F->SetModalResult(mrOk);
    });
    Boolean handled = false;
    Dialog->OnDialogSummary = [&](TObject*, TList* List, Boolean& DoDefault) {
        // The handler must get the same list object that was passed in, so the pointers are
        // compared.
        handled = List == Dialog->FieldInfo.get();
        DoDefault = false;
    };
    Dialog->FilterDialogView(Dialog->FieldInfo.get());
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown, 0);
    // With DoDefault left true the standard window follows, and the count goes from 0 to 1.
    Dialog->OnDialogSummary = [](TObject*, TList*, Boolean& DoDefault) { DoDefault = true; };
    Dialog->FilterDialogView(Dialog->FieldInfo.get());
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace velmora
