// What the pack's controls ask of the published grid by name while they
// stand in its cells: the cell-colour event while they paint highlighted,
// the text colour of a radio group painted as a copy, the current row's
// background, and the field list.
#include "dbgrid/kxdbgrid.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "edits/kxdbedit.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// Checks what passes between a grid and the controls standing in its cells, from both sides. One
// test paints real controls inside the focused grid and watches the cell-colour event, another
// finds the grid's methods by name and invokes them, and the last paints a radio group in the
// paint-copy state and reads the colour it took. The fixture binds the grid to a single record and
// pumps messages after binding and again after focusing, so each test starts from a settled grid.
class KxDBGridHooksTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
        Grid = new TkxDBGrid(Form.get());
        Grid->SetControlInfoInDataset(false);
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetParent(Form.get());
        Source->SetDataSet(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Flag:String(1)"}, {u"1", u"Y"}}));
        Grid->SetDataSource(Source);
        Pump();
        Grid->SetFocus();
        Pump();
    }
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDBGrid* Grid = nullptr;
};

TEST_F(KxDBGridHooksTest, ControlsPaintingHighlightedInTheGridAskItsCellColours) {
    struct TCase {
        const char* Name;
        // A factory instead of a ready object, because each round needs a fresh control that it
        // deletes again at its end.
        std::function<TWinControl*(TComponent*)> Make;
    };
    const TCase cases[] = {
        {"data-aware edit", [](TComponent* O) -> TWinControl* { return new TkxDBEdit(O); }},
        {"check box", [](TComponent* O) -> TWinControl* { return new TkxCheckBox(O); }},
        {"radio group", [](TComponent* O) -> TWinControl* { return new TkxRadioGroup(O); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWinControl* control = c.Make(Form.get());
        control->SetBounds(0, 0, 120, 24);
        control->SetParent(Grid);
        // Set by name because the loop holds the controls as TWinControl, which lets one body
        // serve three unrelated classes.
        SetObjectProp(control, u"DataSource", Source);
        SetStrProp(control, u"DataField", u"Flag");
        control->SetVisible(true);
        Pump();
        Integer calls = 0;
        TField* seen = nullptr;
        Grid->OnCalcCellColors = [&](TObject* Sender, TField* Field, TGridDrawState State, Boolean Highlight,
                                     TFont* AFont, TBrush*) {
            // Calls with another sender, a non-empty draw state or no highlight are not counted,
            // so ordinary cell painting of that kind cannot make the test pass.
            if (Sender != Grid || !State.Empty() || !Highlight) return;
            ++calls;
            seen = Field;
            AFont->SetColor(clRed);
        };
        // Showing the control must not have moved the focus, as the case tested is a control
        // painted while the grid has it.
        ASSERT_TRUE(Grid->Focused());
        control->Repaint();
        Pump();
        EXPECT_GT(calls, 0);
        EXPECT_EQ(seen, Source->GetDataSet()->FieldByName(u"Flag"));
        // The handler refers to calls and seen, which end with this round, so it is removed before
        // the delete and the pump can cause more painting.
        Grid->OnCalcCellColors = nullptr;
        delete control;
        Pump();
    }
}

TEST_F(KxDBGridHooksTest, TheGridAnswersByNameWhatItsControlsAsk) {
    // The text colour over the cells.
    Grid->SetIndicatorIconColor(clGreen);
    PMethodInfo text = GetExtendedMethodInfo(Grid, u"GetEffectiveTextColor");
    // Stops here if the name is not found, so no null method info reaches InvokeMethod.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(TColor(InvokeMethod(Grid, text, {}).AsInteger()), clGreen);
    // The field list itself.
    Grid->GetSelected()->Add(u"ID\t5\tNo.");
    PMethodInfo fields = GetExtendedMethodInfo(Grid, u"GetSelectedFields");
    ASSERT_NE(fields, nullptr);
    // Compared as pointers: the caller must get the grid's own list and not a copy with equal
    // lines.
    EXPECT_EQ(InvokeMethodObject(Grid, fields, {}), Grid->GetSelected());
    // The current row's background: the grid's colour, or the active-record
    // colour when it has one.
    PMethodInfo background = GetExtendedMethodInfo(Grid, u"PaintActiveRowBackground");
    ASSERT_NE(background, nullptr);
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    Grid->SetColor(clYellow);
    // The numbers span the whole 20 by 10 bitmap, so the pixel read at (5, 5) lies inside the
    // painted area.
    InvokeMethod(Grid, background, {bitmap.GetCanvas(), 0, 0, 20, 10});
    EXPECT_EQ(bitmap.GetCanvas()->GetPixel(5, 5), ColorToRGB(clYellow));
    // The alternating parity of the current row.
    EXPECT_EQ(Grid->IsActiveRowAlternatingColor(), Grid->IsAlternatingRow(Grid->DbRow(Grid->GetRow())));
}

TEST_F(KxDBGridHooksTest, ARadioGroupPaintedAsACopyTakesTheGridsTextColour) {
    auto* group = new TkxRadioGroup(Form.get());
    group->GetItems()->Add(u"Yes");
    group->SetBounds(0, 0, 120, 40);
    group->SetParent(Grid);
    Pump();
    Grid->SetIndicatorIconColor(clBlue);
    TBitmap bitmap;
    bitmap.SetSize(120, 40);
    // The flag is added to the current state, leaving the other flags alone, and is taken out
    // again the same way at the end.
    group->SetControlState(group->GetControlState() + TControlState{csPaintCopy});
    group->PaintTo(bitmap.GetCanvas()->GetHandle(), 0, 0);
    // The group keeps the colour it used in a member, which saves the test from searching the
    // bitmap for text pixels.
    EXPECT_EQ(group->PaintCopyTextColor, clBlue);
    group->SetControlState(group->GetControlState() - TControlState{csPaintCopy});
}

} // namespace
} // namespace velmora
