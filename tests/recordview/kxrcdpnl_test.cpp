/*
 * Exercises the record view panel on a form with an in-memory dataset of four fields and two rows.
 * The fixture leaves the panel unbound, so a test can set options, event handlers and list entries
 * first and then bind the source, which builds the controls. Because a rebuild replaces control
 * objects, tests look controls up again by field name instead of keeping old pointers, except
 * where an unchanged pointer is the point being proved. Expected positions are computed from
 * measured text, so they follow the fonts in use.
 */
#include "recordview/kxrcdpnl.h"

#include "foundation/kxcommon.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Holds the form, data and panel for one test. The panel is created but not bound in SetUp,
// because binding builds controls at once and would be too early for tests that prepare the panel
// first.
class RecordViewPanelTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm(Bounds(50, 50, 500, 400));
        // The first inner list declares the fields as name and type, and the later ones are rows.
        // The current row after building is the first, Smith, which the binding test relies on.
        Data = test::BuildDataSet(Form, {{u"ID:Integer", u"Name:String(20)", u"Notes:Memo", u"City:String(10)"},
                                         {u"1", u"Smith", u"first", u"Oslo"},
                                         {u"2", u"Jones", u"second", u"Rome"}});
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        Panel = new TkxRecordViewPanel(Form);
        Panel->SetName(u"Panel");
        Panel->SetParent(Form);
        // The width of 400 is part of the expected geometry: the vertical layout test subtracts
        // from it, and the borrowed control test changes it to 380 to cause a resize.
        Panel->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        // The dataset, source and panel were created with the form as owner, so this single delete
        // releases them too. It comes before the base teardown, in the reverse order of SetUp.
        delete Form;
        ControlsTest::TearDown();
    }
    // Searches the panel's current children, so the result is valid only until the next rebuild.
    // Labels are passed over, and nullptr means that no control is bound to the field.
    TControl* ControlFor(const String& FieldName) {
        for (Integer i = 0; i < Panel->GetControlCount(); ++i) {
            TControl* c = Panel->GetControls(i);
            if (!dynamic_cast<TLabel*>(c) && kxGetControlDataField(c) == FieldName) return c;
        }
        return nullptr;
    }
    // A label is tied to its control through the focus control, not through a caption or position,
    // so the lookup works in both layouts.
    TLabel* LabelFor(TControl* Control) {
        for (Integer i = 0; i < Panel->GetControlCount(); ++i)
            if (auto* l = dynamic_cast<TLabel*>(Panel->GetControls(i)); l && l->GetFocusControl() == Control)
                return l;
        return nullptr;
    }

    TForm* Form = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxRecordViewPanel* Panel = nullptr;
};

TEST_F(RecordViewPanelTest, BindingAnActiveSourceBuildsALabelAndAControlPerField) {
    Panel->SetDataSource(Source);
    // Four fields with one label and one control each make eight children.
    EXPECT_EQ(Panel->GetControlCount(), 8);
    for (const char16_t* name : {u"ID", u"Name", u"Notes", u"City"}) {
        SCOPED_TRACE(StringToUtf8(name));
        TControl* c = ControlFor(name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->GetVisible());
        EXPECT_NE(LabelFor(c), nullptr);
        // A control the panel built itself is owned by the panel; a borrowed one keeps its own
        // owner.
        EXPECT_EQ(c->GetOwner(), Panel);
    }
    EXPECT_EQ(ControlFor(u"Notes")->ClassName(), u"TkxDBEditMemo");
    EXPECT_EQ(static_cast<TkxDBEdit*>(ControlFor(u"Name"))->GetText(), u"Smith");
    // Moving to the second row must reach the bound edit without a new Apply or SetDataSource.
    Data->Next();
    EXPECT_EQ(static_cast<TkxDBEdit*>(ControlFor(u"Name"))->GetText(), u"Jones");
}

TEST_F(RecordViewPanelTest, AClosedDataSetShowsNothingAndOpeningRebuildsAfterThePostedResize) {
    // Closing before binding makes the panel meet an inactive dataset, for which it builds
    // nothing.
    Data->Close();
    Panel->SetDataSource(Source);
    EXPECT_EQ(Panel->GetControlCount(), 0);
    Data->CreateDataSet();
    // Opening only marks the panel as due for a rebuild. The controls appear once the message
    // queue has been pumped, and the mark is then cleared.
    EXPECT_TRUE(Panel->GetRecreateNextTime());
    Pump();
    EXPECT_NE(ControlFor(u"Name"), nullptr);
    EXPECT_FALSE(Panel->GetRecreateNextTime());
    // Closing unbinds the panel's own controls before the next rebuild.
    Data->Close();
    // The child is fetched by index because its field name is now empty, so a search for a field
    // name could no longer find it.
    EXPECT_EQ(kxGetControlDataField(Panel->GetControls(1)), u"");
}

TEST_F(RecordViewPanelTest, ASetterRebuildsOnlyWhenTheValueChanges) {
    Panel->SetDataSource(Source);
    // The cases share one panel and run in order, so settings accumulate. The case that sets 2
    // memo lines counts as unchanged only while the starting value of 2 is in force, and so must
    // precede the case that sets 4.
    const struct {
        const char* Name;
        std::function<void(TkxRecordViewPanel*)> Set;
        Boolean Rebuilds;
    } cases[] = {
        {"same style", [](TkxRecordViewPanel* p) { p->SetStyle(p->GetStyle()); }, false},
        {"other style", [](TkxRecordViewPanel* p) { p->SetStyle(rvpsHorizontal); }, true},
        {"same options", [](TkxRecordViewPanel* p) { p->SetOptions(p->GetOptions()); }, false},
        {"other options",
         [](TkxRecordViewPanel* p) { p->SetOptions(p->GetOptions() + TkxRecordViewPanelOptions{rvopHideCalculated}); },
         true},
        {"same control options", [](TkxRecordViewPanel* p) { p->SetControlOptions(p->GetControlOptions()); }, false},
        {"other control options",
         [](TkxRecordViewPanel* p) { p->SetControlOptions(TkxRecordViewControlOptions{rvcFlatButtons}); }, true},
        {"same memo lines", [](TkxRecordViewPanel* p) { p->SetLinesPerMemoControl(2); }, false},
        {"memo lines 0", [](TkxRecordViewPanel* p) { p->SetLinesPerMemoControl(0); }, false},
        {"other memo lines", [](TkxRecordViewPanel* p) { p->SetLinesPerMemoControl(4); }, true},
    };
    // a rebuilt panel has new controls: the old one's mark is gone (its
    // address alone could be handed out again)
    Integer mark = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TControl* before = ControlFor(u"Name");
        ASSERT_NE(before, nullptr);
        // Each pass writes a fresh number. In the first pass the tag is 1 and stays 1, so the
        // comparison yields false, meaning no rebuild; in the second the new control does not
        // carry the 2, so it yields true.
        before->SetTag(++mark);
        c.Set(Panel);
        TControl* after = ControlFor(u"Name");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetTag() != mark, c.Rebuilds);
    }
    // The earlier attempt to set 0 was ignored, and 4 is the last value accepted.
    EXPECT_EQ(Panel->GetLinesPerMemoControl(), 4);
}

TEST_F(RecordViewPanelTest, VerticalGeometryAndNarrowingWhenAScrollBarIsNeeded) {
    Panel->SetDataSource(Source);
    TBitmap measure;
    measure.GetCanvas()->GetFont()->Assign(Panel->GetLabelFont());
    // The label column is as wide as the widest caption in the label font. The canvas then
    // switches to the panel's font, because edits are sized by that one.
    const Integer labelColumn = std::max({measure.GetCanvas()->TextWidth(u"ID"), measure.GetCanvas()->TextWidth(u"Name"),
                                          measure.GetCanvas()->TextWidth(u"Notes"),
                                          measure.GetCanvas()->TextWidth(u"City")});
    measure.GetCanvas()->GetFont()->Assign(Panel->GetFont());
    const Integer zero = measure.GetCanvas()->TextWidth(u"0");
    const Integer start = 5 + labelColumn + 5;
    EXPECT_EQ(Panel->GetEditStartOffset(), start);
    TControl* name = ControlFor(u"Name");
    TControl* notes = ControlFor(u"Notes");
    EXPECT_EQ(name->GetLeft(), start);
    // The width is one character more than the display width, plus 3 pixels. With a zero 7 pixels
    // wide and a display width of 20, that is 7 * 21 + 3 = 150.
    EXPECT_EQ(name->GetWidth(), zero * (Data->FieldByName(u"Name")->GetDisplayWidth() + 1) + 3);
    // The memo stretches over what remains of the panel: with a start of 50, 400 - 50 - 5 - 4 =
    // 341.
    const Integer available = 400 - start - 5 - 4;
    EXPECT_EQ(notes->GetWidth(), available);
    EXPECT_EQ(notes->GetHeight(), measure.GetCanvas()->TextHeight(u"0") * 2 + 8);
    EXPECT_EQ(LabelFor(name)->GetAlignment(), taRightJustify);

    // Shrinking until the content no longer fits narrows the memo by the
    // thumb width and keeps every control.
    Panel->SetHeight(40);
    // The same pointer shows that a height change only lays the controls out again and does not
    // rebuild them.
    EXPECT_EQ(ControlFor(u"Notes"), notes);
    EXPECT_EQ(notes->GetWidth(), available - GetSystemMetrics(SM_CXHTHUMB));
    EXPECT_GT(Panel->GetVertScrollBar()->GetRange(), 40);
    EXPECT_EQ(Panel->GetVertScrollBar()->GetMargin(), 6);
}

// Both layouts give a created edit the field's regular-expression mask.
TEST_F(RecordViewPanelTest, BothLayoutsApplyRegularExpressionMasks) {
    // The parts are separated by tabs: field, expression, case flag and error message. The F is
    // read back below as a mask that is not case sensitive.
    Panel->GetRegexMasks()->Add(u"City\t[A-Z][a-z]*\tF\tA capitalised name");
    for (TkxRecordViewPanelStyle style : {rvpsVertical, rvpsHorizontal}) {
        SCOPED_TRACE(int(style));
        Panel->SetStyle(style);
        Panel->SetDataSource(Source);
        Panel->Apply(true);
        auto* city = dynamic_cast<TkxDBEdit*>(ControlFor(u"City"));
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(city->GetRegexMask()->GetMask(), u"[A-Z][a-z]*");
        EXPECT_FALSE(city->GetRegexMask()->GetCaseSensitive());
        EXPECT_EQ(city->GetRegexMask()->GetErrorMessage(), u"A capitalised name");
    }
}

TEST_F(RecordViewPanelTest, ABorrowedControlKeepsItsIdentityAndGoesBack) {
    auto* custom = new TkxDBEdit(Form);
    custom->SetName(u"CityEdit");
    custom->SetParent(Form);
    custom->SetBounds(410, 10, 50, 21);
    // The entry names the field, the kind and the component, so the edit needs its name set before
    // the panel is bound.
    Panel->GetControlType()->Add(u"City;CustomEdit;CityEdit");
    Panel->SetDataSource(Source);
    EXPECT_EQ(custom->GetParent(), Panel);
    EXPECT_EQ(custom->GetDataField(), u"City");
    EXPECT_EQ(ControlFor(u"City"), custom);
    // A forced rebuild has to pick up the same borrowed object again, while an unforced Apply
    // leaves it on the panel.
    Panel->Apply(true);
    EXPECT_EQ(ControlFor(u"City"), custom);
    Panel->Apply(false);
    EXPECT_EQ(custom->GetParent(), Panel);
    Panel->ClearControls();
    // Clearing hands the control back with its old parent and bounds and also removes the data
    // binding that the panel gave it.
    EXPECT_EQ(custom->GetParent(), Form);
    EXPECT_EQ(custom->GetBoundsRect(), Bounds(410, 10, 50, 21));
    EXPECT_EQ(custom->GetDataSource(), nullptr);
    EXPECT_EQ(custom->GetDataField(), u"");
    EXPECT_EQ(Panel->GetControlCount(), 0);
}

TEST_F(RecordViewPanelTest, ABorrowedControlThatGoesIsDroppedAndTheNextResizeRebuilds) {
    auto* custom = new TkxDBEdit(Form);
    custom->SetName(u"CityEdit");
    custom->SetParent(Form);
    Panel->GetControlType()->Add(u"City;CustomEdit;CityEdit");
    Panel->SetDataSource(Source);
    ASSERT_EQ(ControlFor(u"City"), custom);
    // Deleting the control while it is on loan must leave no stale pointer in the panel. The panel
    // marks itself for rebuilding, and the next change of size replaces the lost edit with one it
    // owns.
    delete custom;
    EXPECT_TRUE(Panel->GetRecreateNextTime());
    Panel->SetWidth(380);
    EXPECT_FALSE(Panel->GetRecreateNextTime());
    EXPECT_EQ(ControlFor(u"City")->ClassName(), u"TkxDBEdit");
    EXPECT_EQ(ControlFor(u"City")->GetOwner(), Panel);
}

TEST_F(RecordViewPanelTest, ALabelColourSetByAnEventSurvivesRelayouts) {
    // The handler has to be in place before binding, since that is when controls are created. It
    // is called for labels as well as for edits, hence the cast.
    Panel->OnAfterCreateControl = [](TObject*, TField* Field, TControl* Control) {
        if (auto* l = dynamic_cast<TLabel*>(Control); l && Field->GetFieldName() == u"Name")
            l->GetFont()->SetColor(clRed);
    };
    Panel->SetDataSource(Source);
    // Changing the label font must reach the City label's size without resetting the colour that
    // the handler gave to the Name label.
    Panel->GetLabelFont()->SetSize(12);
    EXPECT_EQ(LabelFor(ControlFor(u"Name"))->GetFont()->GetColor(), clRed);
    EXPECT_EQ(LabelFor(ControlFor(u"City"))->GetFont()->GetSize(), 12);
}

TEST_F(RecordViewPanelTest, ABadDisplayWidthRaisesAndThePanelStaysUsable) {
    Panel->SetDataSource(Source);
    // The second tab-separated part is the display width, and x cannot be converted to a number.
    // The error surfaces in Apply, not when the line is added.
    Panel->GetSelected()->Add(u"Name\tx\tName\tF");
    EXPECT_THROW(Panel->Apply(true), EConvertError);
    Panel->GetSelected()->Clear();
    Panel->GetSelected()->Add(u"Name\t5\tName\tF");
    EXPECT_TRUE(Panel->Apply(true));
    EXPECT_NE(ControlFor(u"Name"), nullptr);
    // Once Selected has entries, only the listed fields get controls, so City has none.
    EXPECT_EQ(ControlFor(u"City"), nullptr);
}

TEST_F(RecordViewPanelTest, HorizontalRowsWrapAtThePanelWidth) {
    Panel->SetStyle(rvpsHorizontal);
    // Style, options and entries are all set before binding, so the first build already uses them.
    Panel->SetOptions(Panel->GetOptions() - TkxRecordViewPanelOptions{rvopMaximizeMemoWidth});
    Panel->GetSelected()->Add(u"ID\t5\tNo\tF");
    Panel->GetSelected()->Add(u"Name\t10\tName\tF");
    Panel->GetSelected()->Add(u"City\t60\tCity\tF");
    Panel->SetDataSource(Source);
    TControl* id = ControlFor(u"ID");
    TControl* name = ControlFor(u"Name");
    TControl* city = ControlFor(u"City");
    EXPECT_EQ(id->GetLeft(), 5);
    EXPECT_EQ(name->GetTop(), id->GetTop());
    EXPECT_GT(name->GetLeft(), id->GetLeft() + id->GetWidth());
    // Sixty characters do not fit beside the others: a new row.
    EXPECT_EQ(city->GetLeft(), 5);
    EXPECT_GT(city->GetTop(), id->GetTop() + id->GetHeight());
    // In the horizontal layout a label starts one pixel to the right of its control's left edge.
    EXPECT_EQ(LabelFor(id)->GetLeft(), 5 + 1);
}

} // namespace
} // namespace velmora
