/*
 * Drives the combo list dialog through kxEditComboList, and the about form, as a user would. Run
 * installs a handler that performs the steps while the dialog is modal; afterwards the test looks
 * at what came back in the string list and the mapping flag. A mapped item is one line with the
 * displayed value, a tab and the stored value; in the grid these are columns 0 and 1, below a
 * heading in row 0. Questions the dialog asks are answered by ScriptedDialogs, so the answer has
 * to be set before the step that asks.
 */
#include "design/kxprpcom.h"

#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/label.h"
#include "platform/controls/memo.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/stringgrid.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "tests/design/designtest.h"

#include <vector>

namespace velmora {
namespace {

std::vector<String> Lines(TStrings* S) {
    std::vector<String> v;
    for (Integer i = 0; i < S->GetCount(); ++i) v.push_back(S->GetStrings(i));
    return v;
}

class ComboItemsEditorTest : public test::DesignTest {
protected:
    // MapList works both ways: it selects the page the dialog opens on and receives the final
    // choice. The ASSERT_NE inside the handler leaves only the handler, so Steps never runs on a
    // null form.
    Boolean Run(TStrings* Items, Boolean& MapList, std::function<void(TkxPrpEditComboList*)> Steps) {
        Responder.OnModalForm([Steps](TCustomForm* F) {
            auto* f = dynamic_cast<TkxPrpEditComboList*>(F);
            ASSERT_NE(f, nullptr);
            Steps(f);
        });
        return kxEditComboList(Items, MapList);
    }
    // Calls the key handler directly, so no focus or window message is involved; the grid's row
    // and column must be set beforehand.
    static void Key(TkxPrpEditComboList* F, Word K, TShiftState Shift = {}) { F->StringGrid1KeyDown(K, Shift); }
    // R counts the heading row, so the first item is row 1.
    static std::vector<String> Row(TkxPrpEditComboList* F, Integer R) {
        return {F->StringGrid1->GetCells(0, R), F->StringGrid1->GetCells(1, R)};
    }
};

TEST_F(ComboItemsEditorTest, MappedRowsWithoutADisplayedValueAreNotWritten) {
    TStringList items;
    items.Add(u"Red\tR");
    items.Add(u"Blue\tB");
    Boolean map = true;
    EXPECT_TRUE(Run(&items, map, [](TkxPrpEditComboList* f) {
        EXPECT_EQ(f->Notebook->GetActivePage(), f->MapListPage);
        EXPECT_TRUE(f->btnRemoveItem->GetVisible());
        EXPECT_EQ(f->StringGrid1->GetCells(0, 0), u"Displayed Value");
        EXPECT_EQ(Row(f, 2), (std::vector<String>{u"Blue", u"B"}));
        // Row 1 is now an empty displayed value with "R" beside it. On OK that row is skipped,
        // which leaves Blue as the only line.
        f->StringGrid1->SetCells(0, 1, String()); // a stored value alone
        f->OKBtn->Click();
    }));
    EXPECT_EQ(Lines(&items), (std::vector<String>{u"Blue\tB"}));
    EXPECT_TRUE(map);
}

TEST_F(ComboItemsEditorTest, SwitchingMappingCopiesAndDropsStoredValues) {
    TStringList items;
    items.Add(u"One");
    items.Add(u"Two");
    Boolean map = false;
    EXPECT_TRUE(Run(&items, map, [](TkxPrpEditComboList* f) {
        EXPECT_EQ(f->Notebook->GetActivePage(), f->NoMapListPage);
        // The check box acts at once: each plain line is copied into both columns, so "One"
        // becomes the pair One and One.
        f->SeparateStoredList->SetChecked(true);
        EXPECT_EQ(Row(f, 1), (std::vector<String>{u"One", u"One"}));
        EXPECT_EQ(Row(f, 2), (std::vector<String>{u"Two", u"Two"}));
        // Only the second item's stored value is changed, so the result should be "One\tOne" and
        // "Two\t2".
        f->StringGrid1->SetCells(1, 2, u"2");
        // No keeps the grid
        ScriptedDialogs().Answer(mrNo);
        // Unchecking would lose the stored values, so the dialog asks first. After No the box has
        // to be checked again, or it would disagree with the page shown.
        f->SeparateStoredList->SetChecked(false);
        EXPECT_TRUE(f->SeparateStoredList->GetChecked());
        EXPECT_EQ(f->Notebook->GetActivePage(), f->MapListPage);
        f->OKBtn->Click();
    }));
    EXPECT_EQ(Lines(&items), (std::vector<String>{u"One\tOne", u"Two\t2"}));
    EXPECT_TRUE(map);

    // This run starts from the result of the first: map is now true, so the dialog opens on the
    // grid. Answering Yes keeps the displayed column only, and "Two\t2" becomes "Two".
    EXPECT_TRUE(Run(&items, map, [](TkxPrpEditComboList* f) {
        ScriptedDialogs().Answer(mrYes);
        f->SeparateStoredList->SetChecked(false);
        EXPECT_EQ(f->Notebook->GetActivePage(), f->NoMapListPage);
        EXPECT_FALSE(f->btnRemoveItem->GetVisible());
        f->OKBtn->Click();
    }));
    EXPECT_EQ(Lines(&items), (std::vector<String>{u"One", u"Two"}));
    EXPECT_FALSE(map);
}

TEST_F(ComboItemsEditorTest, GridKeysAddAndDeleteRows) {
    TStringList items;
    items.Add(u"A\ta");
    Boolean map = true;
    EXPECT_TRUE(Run(&items, map, [](TkxPrpEditComboList* f) {
        TStringGrid* g = f->StringGrid1;
        g->SetRow(1);
        g->SetCol(0);
        // The grid has two rows here, the heading and A with a. Return in column 0 only steps to
        // column 1.
        Key(f, VK_RETURN);
        EXPECT_EQ(g->GetCol(), 1);
        Key(f, VK_RETURN); // column 1 of a filled last row: a new row
        EXPECT_EQ(g->GetRowCount(), 3);
        EXPECT_EQ(g->GetRow(), 2);
        EXPECT_EQ(g->GetCol(), 0);
        g->SetCol(1);
        Key(f, VK_RETURN); // an empty last row: nothing
        EXPECT_EQ(g->GetRowCount(), 3);
        Key(f, VK_UP); // an empty row below row 1 goes
        // Leaving the empty row 2 upwards removes it, so the count falls from 3 to 2.
        EXPECT_EQ(g->GetRowCount(), 2);
        g->SetCells(0, 1, u"B");
        g->SetRow(1);
        Key(f, VK_INSERT); // the current row moves down, left empty
        EXPECT_EQ(Row(f, 1), (std::vector<String>{String(), String()}));
        EXPECT_EQ(Row(f, 2), (std::vector<String>{u"B", u"a"}));
        g->SetRow(2);
        // There are three rows at this point. The first press removes B and a, and the second
        // finds a single data row and leaves the count at 2.
        Key(f, VK_DELETE, TShiftState{ssCtrl});
        Key(f, VK_DELETE, TShiftState{ssCtrl}); // the last data row is emptied, not removed
        EXPECT_EQ(g->GetRowCount(), 2);
        EXPECT_EQ(Row(f, 1), (std::vector<String>{String(), String()}));
        EXPECT_TRUE(f->changed);
        f->OKBtn->Click();
    }));
    // The remaining empty row has no displayed value, so it is not written as a line holding just
    // a tab.
    EXPECT_TRUE(items.GetCount() == 0);
}

TEST_F(ComboItemsEditorTest, CancelWithChangesAsksAndLeavesTheItems) {
    TStringList items;
    items.Add(u"Keep");
    Boolean map = false;
    EXPECT_FALSE(Run(&items, map, [](TkxPrpEditComboList* f) {
        ScriptedDialogs().Answer(mrYes);
        // Clearing the list asks for confirmation too, hence the Yes set before it.
        f->ClearList();
        EXPECT_EQ(f->Memo1->GetLines()->GetCount(), 0);
        ScriptedDialogs().Answer(mrNo);
        EXPECT_FALSE(f->CloseQuery()); // No: the form stays
        ScriptedDialogs().Answer(mrYes);
        // Cancel asks the same question again, now answered Yes. The clearing took place only in
        // the dialog, so the caller's list still holds "Keep".
        f->CancelBtn->Click();
    }));
    EXPECT_EQ(Lines(&items), (std::vector<String>{u"Keep"}));
    EXPECT_FALSE(map);
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"Changes have been made!  Are you sure you want to cancel?");
}

TEST_F(ComboItemsEditorTest, AboutFormShowsTheVersionGiven) {
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TVLAboutForm*>(F);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Version->GetCaption(), u"Version 2.8");
        EXPECT_EQ(f->GetCaption(), u"About Velmora");
        f->OKButton->Click();
    });
    TVLAboutForm about(nullptr);
    // The text has to be set before ShowModal, because the handler already reads it from the
    // Version label.
    about.AVersion = u"Version 2.8";
    EXPECT_EQ(about.ShowModal(), mrOk);
}

} // namespace
} // namespace velmora
