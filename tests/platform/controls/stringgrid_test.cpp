/*
 * Checks a string grid on a shown form: its cell texts, its painting and its in-place editor. The
 * fixture leaves the numbers of columns and rows at their defaults, and the tests count on a cell
 * (4, 4) being there and a column 5 not. Painted texts are read from a trace of the canvas calls.
 */
#include "platform/controls/stringgrid.h"

#include "platform/controls/forms.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

class StringGridTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 400)));
        Grid = new TStringGrid(Form.get());
        Grid->SetBounds(10, 10, 300, 150);
        Grid->SetParent(Form.get());
        Pump();
    }
    std::unique_ptr<TForm> Form;
    TStringGrid* Grid = nullptr;
};

TEST_F(StringGridTest, KeepsCellTextsAndChecksTheirPlace) {
    // A cell that was never set reads as empty and does not raise.
    EXPECT_EQ(Grid->GetCells(2, 3), u"");
    Grid->SetCells(2, 3, u"text");
    EXPECT_EQ(Grid->GetCells(2, 3), u"text");
    Grid->SetCells(2, 3, u"");
    EXPECT_EQ(Grid->GetCells(2, 3), u"");
    EXPECT_THROW(Grid->GetCells(5, 0), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetCells(0, -1, u"x"), EInvalidGridOperation);
    // A smaller grid no longer reaches the old cells.
    Grid->SetCells(4, 4, u"corner");
    // Rows 0 to 2 remain, so row 4 is out of range although column 4 still exists.
    Grid->SetRowCount(3);
    EXPECT_THROW(Grid->GetCells(4, 4), EInvalidGridOperation);
}

TEST_F(StringGridTest, PaintsEachCellsTextThenItsHandler) {
    Grid->SetCells(0, 0, u"Head");
    Grid->SetCells(1, 1, u"Body");
    std::vector<std::pair<Integer, Integer>> handled;
    // The handler notes the cells it is called for, so the check can look for (1, 1) in
    // particular.
    Grid->OnDrawCell = [&](TObject*, Integer C, Integer R, const TRect&, TGridDrawState) {
        handled.push_back({C, R});
    };
    test::TTraceScope scope;
    Grid->Repaint();
    const std::vector<String> texts = test::TracedTexts(scope.Trace());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Head"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Body"), texts.end());
    EXPECT_NE(std::find(handled.begin(), handled.end(), std::make_pair(1, 1)), handled.end());
    // Without the default drawing only the handler paints.
    Grid->SetDefaultDrawing(false);
    test::TTraceScope quiet;
    Grid->Repaint();
    const std::vector<String> none = test::TracedTexts(quiet.Trace());
    EXPECT_EQ(std::find(none.begin(), none.end(), u"Body"), none.end());
}

TEST_F(StringGridTest, TheEditorEditsTheCellsText) {
    // The option is added to the present set, as assigning it alone would drop the others.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
    Grid->SetCells(1, 1, u"ab");
    Grid->SetFocus();
    // Enter opens the editor on the selected cell, which is (1, 1) at the start. The typed letter
    // goes after the old text, and the second Enter stores the result in the cell.
    PressKey(VK_RETURN);
    ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
    EXPECT_EQ(Grid->GetInplaceEditor()->GetText(), u"ab");
    test::TypeText(u"c");
    PressKey(VK_RETURN);
    EXPECT_EQ(Grid->GetCells(1, 1), u"abc");
}

} // namespace
} // namespace velmora
