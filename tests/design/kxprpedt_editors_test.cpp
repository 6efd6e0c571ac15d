/*
 * Checks the component editors behind the design-time menus: which verbs they offer, what the
 * submenu of custom controls creates, and what running a verb or a double click does to the
 * component. The tests place a component on the fixture's form and hand it, with the designer, to
 * an editor created on the spot. Verbs are addressed by position: 0 is the about box, 1 the
 * submenu of controls and 2, on grids, the clearing of custom controls. Since an editor returns
 * nothing, results are read from the form, the component or the designer's count of modifications.
 */
#include "design/kxprpedt.h"

#include "buttons/kxbutton.h"
#include "design/kxprpcom.h"
#include "edits/kxdbedit.h"
#include "foundation/kxintl.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/data/datalink.h"
#include "platform/rtl/unicode.h"
#include "recordview/kxdatainspector.h"
#include "richedit/kxriched.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A caption's place in the result is the index that PrepareItem and ExecuteVerb take, so comparing
// the whole list also pins those indices.
std::vector<String> Verbs(TComponentEditor& E) {
    std::vector<String> v;
    for (Integer i = 0; i < E.GetVerbCount(); ++i) v.push_back(E.GetVerb(i));
    return v;
}

class ComponentEditorsTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
    }
    void TearDown() override {
        // The designer refers to the form by raw pointer and so must not outlive it.
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
};

// The order is part of the check: a class's position here is its index in the submenu, so
// TkxButton is item 8.
const std::vector<String> kControls = {u"TkxDBEdit",   u"TkxDBComboBox", u"TkxDBSpinEdit", u"TkxDBComboDlg",
                                       u"TkxDBLookupCombo", u"TkxDBLookupComboDlg", u"TkxDBRichEdit", u"TkxCheckBox", u"TkxButton",
                                       u"TkxRadioGroup", u"TkxImageCombo", u"TkxExpandButton"};

TEST_F(ComponentEditorsTest, GridMenuOffersTheControlsAndDropsOneAtTwentyTwenty) {
    auto* grid = new TkxCustomDBGrid(Root.get());
    grid->SetName(u"Grid1");
    grid->SetParent(Root.get());
    TkxDBGridComponentEditor editor(grid, Designer.get());
    EXPECT_EQ(Verbs(editor), (std::vector<String>{u"&About Velmora", u"&Add Custom Control",
                                                  u"&Clear Custom Control Information"}));
    TMenuItem item(nullptr);
    // PrepareItem fills the given item with one child for each control class.
    editor.PrepareItem(1, &item);
    std::vector<String> captions;
    for (Integer i = 0; i < item.GetCount(); ++i) captions.push_back(item.GetItems(i)->GetCaption());
    EXPECT_EQ(captions, kControls);

    TMenuItem* button = item.GetItems(8);
    // The tag repeats the child's index, 8, the place of TkxButton in kControls.
    EXPECT_EQ(button->GetTag(), 8);
    button->Click();
    TkxButton* made = nullptr;
    // The click hands back no pointer, so the new control is searched for among the form's
    // components. This also shows that the form owns it although its parent is the grid.
    for (Integer i = 0; i < Root->GetComponentCount(); ++i)
        if (auto* b = dynamic_cast<TkxButton*>(Root->GetComponents(i))) made = b;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), grid);
    EXPECT_EQ(made->GetLeft(), 20);
    EXPECT_EQ(made->GetTop(), 20);

    // an edit publishes Ctl3D and its border: both go
    item.GetItems(0)->Click();
    TkxDBEdit* edit = nullptr;
    for (Integer i = 0; i < Root->GetComponentCount(); ++i)
        if (auto* e = dynamic_cast<TkxDBEdit*>(Root->GetComponents(i))) edit = e;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetParent(), grid);
    // The property is read by name, so it is first checked to be published; 0 is the ordinal value
    // of False.
    if (IsPublishedProp(edit, u"Ctl3D")) {
        EXPECT_EQ(GetOrdProp(edit, u"Ctl3D"), 0);
    }
    EXPECT_EQ(edit->GetBorderStyle(), bsNone);

    TMenuItem about(nullptr);
    editor.PrepareItem(0, &about);
    // The about verb has no submenu, so its item is left without children.
    EXPECT_EQ(about.GetCount(), 0);
}

TEST_F(ComponentEditorsTest, InspectorMenuHasAboutAndTheControlsOnly) {
    auto* inspector = new TkxDataInspector(Root.get());
    inspector->SetParent(Root.get());
    TkxObjectViewComponentEditor editor(inspector, Designer.get());
    // There is no clearing verb here, so index 2, valid on a grid, does not exist for an
    // inspector.
    EXPECT_EQ(Verbs(editor), (std::vector<String>{u"&About Velmora", u"&Add Custom Control"}));
    TMenuItem item(nullptr);
    editor.PrepareItem(1, &item);
    EXPECT_EQ(item.GetCount(), Integer(kControls.size()));
}

TEST_F(ComponentEditorsTest, AboutShowsTheVersion) {
    auto* edit = new TkxDBEdit(Root.get());
    TkxComponentEditor editor(edit, Designer.get());
    EXPECT_EQ(Verbs(editor), (std::vector<String>{u"&About Velmora"}));
    String shown;
    Responder.OnModalForm([&shown](TCustomForm* F) {
        auto* f = dynamic_cast<TVLAboutForm*>(F);
        ASSERT_NE(f, nullptr);
        // The caption is copied while the form is open, so the comparison does not depend on the
        // form after ExecuteVerb returns.
        shown = f->Version->GetCaption();
        f->SetModalResult(mrOk);
    });
    editor.ExecuteVerb(0);
    // The expected text is built from the library's own version string, so a new version does not
    // break the test.
    EXPECT_EQ(shown, u"Version: " + kxInternational->GetVersionVelmora());
}

TEST_F(ComponentEditorsTest, ClearingCustomControlsUnbindsThemAndEmptiesTheList) {
    auto* table = test::BuildTable(Root.get(), {u"CustNo:Integer", u"Name:String"});
    auto* source = new TDataSource(Root.get());
    source->SetDataSet(table);
    auto* grid = new test::TFieldListComponent(Root.get());
    grid->SetDataSource(source);
    std::vector<TkxDBEdit*> edits;
    for (const Char* name : {u"Edit1", u"Edit2"}) {
        auto* e = new TkxDBEdit(Root.get());
        e->SetName(name);
        e->SetParent(Root.get());
        e->SetDataSource(source);
        e->SetDataField(u"Name");
        edits.push_back(e);
    }
    // An entry holds the field, the control type and the control's name, parted by semicolons.
    // Edit1 is listed under CustNo but bound to Name, so its unbinding shows that the control is
    // found by its name and not by the field it is bound to.
    grid->GetControlType()->Add(u"CustNo;CustomEdit;Edit1");
    grid->GetControlType()->Add(u"Name;CustomEdit;Edit2");
    TkxGridComponentEditor editor(grid, Designer.get());
    editor.ExecuteVerb(2);
    EXPECT_EQ(grid->GetControlType()->GetCount(), 0);
    for (TkxDBEdit* e : edits) {
        SCOPED_TRACE(StringToUtf8(e->GetName()));
        EXPECT_EQ(e->GetDataSource(), nullptr);
        EXPECT_EQ(e->GetDataField(), u"");
    }
}

TEST_F(ComponentEditorsTest, RichEditDoubleClickRestoresItsEditorOptions) {
    auto* rich = new TkxDBRichEdit(Root.get());
    rich->SetParent(Root.get());
    const TkxRichEditOptions before{reoShowPrint};
    rich->SetEditorOptions(before);
    // Both outcomes are tried, because the options must be restored after Cancel as well as after
    // OK.
    for (const TModalResult answer : {mrOk, mrCancel}) {
        SCOPED_TRACE(answer);
        TkxRichEditOptions during;
        Responder.OnModalForm([&during, rich, answer](TCustomForm* F) {
            // The added options exist only while the dialog is open, so they have to be recorded
            // here.
            during = rich->GetEditorOptions();
            F->SetModalResult(answer);
        });
        // The designer's count carries over from one pass to the next, so each pass compares with
        // its own starting value.
        const Integer modified = Designer->GetModifiedCount();
        TkxRichEditComponentEditor(rich, Designer.get()).Edit();
        EXPECT_TRUE(during.Contains(reoShowLoad));
        EXPECT_EQ(rich->GetEditorOptions(), before);
        // Both sides are Booleans: the count must grow after OK and must not after Cancel.
        EXPECT_EQ(Designer->GetModifiedCount() > modified, answer == mrOk);
    }
}

} // namespace
} // namespace velmora
