/*
 * Exercises the property editors for data inspector items: the modal dialog for an expression, and
 * the lists of values offered for controls, fields and datasets. The tests wrap components in an
 * editor through EditorOn and then drive it as an object inspector would, with Edit, GetValue and
 * GetValues. A modal dialog is played by a handler given to Responder, which has to be in place
 * before Edit is called. Components are created with a form as owner, so they are freed with that
 * form.
 */
#include "design/kxinspectorprpedt.h"

#include "design/kxprpds.h"
#include "design/kxprprx.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include <algorithm>
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/data/datalink.h"
#include "recordview/kxdatainspector.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

class InspectorPropertyEditorsTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Root = std::make_unique<TForm>(nullptr);
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Inspector = new TkxDataInspector(Root.get());
        Inspector->SetName(u"Inspector1");
        Inspector->SetParent(Root.get());
    }
    void TearDown() override {
        // The designer was given a raw pointer to the form, so it goes first. Inspector needs no
        // delete: the form owns it.
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    // The number of entries is fixed when the editor is constructed, so the loop has to fill
    // exactly the indices 0 to Items.size() - 1. The order of Items matters: the first one becomes
    // entry 0.
    template <class E>
    std::unique_ptr<E> EditorOn(std::vector<TPersistent*> Items, const Char* Property) {
        auto e = std::make_unique<E>(Designer.get(), Integer(Items.size()));
        for (size_t i = 0; i < Items.size(); ++i)
            e->SetPropEntry(Integer(i), Items[i], GetPropInfo(dynamic_cast<TObject*>(Items[i]), Property));
        return e;
    }
    static std::vector<String> Values(TPropertyEditor& E) {
        std::vector<String> v;
        E.GetValues([&v](const String& S) { v.push_back(S); });
        return v;
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
    TkxDataInspector* Inspector = nullptr;
};

TEST_F(InspectorPropertyEditorsTest, ExpressionOfSeveralItemsCopiesItsErrorMessageToo) {
    TkxInspectorItem* a = Inspector->GetItems()->Add();
    TkxInspectorItem* b = Inspector->GetItems()->Add();
    a->GetRegexMask()->SetErrorMessage(u"digits only");
    b->GetRegexMask()->SetErrorMessage(u"other");
    // Item a is entry 0. The handler below leaves the error message alone, so b can only get
    // "digits only" from a.
    auto editor = EditorOn<TkxObjRegexProperty>({a, b}, u"RegexMask");
    Responder.OnModalForm([](TCustomForm* F) {
        auto* f = dynamic_cast<TkxEditRegexForm*>(F);
        ASSERT_NE(f, nullptr);
        f->NewPicture->SetText(u"^[0-9]+$");
        // Nothing else in this handler touches case sensitivity, so the check further down that b
        // is case sensitive rests on this box.
        f->AutoFill->SetChecked(true);
        f->SetModalResult(mrOk);
    });
    editor->Edit();
    EXPECT_EQ(editor->GetValue(), u"^[0-9]+$");
    EXPECT_EQ(b->GetRegexMask()->GetMask(), u"^[0-9]+$");
    EXPECT_TRUE(b->GetRegexMask()->GetCaseSensitive());
    EXPECT_EQ(b->GetRegexMask()->GetErrorMessage(), u"digits only");
}

TEST_F(InspectorPropertyEditorsTest, ValueListsOfferOnlyWhatFits) {
    auto* table = test::BuildTable(Root.get(), {u"CustNo:Integer", u"Name:String"});
    table->SetName(u"Table1");
    new TClientDataSet(Root.get());
    auto* source = new TDataSource(Root.get());
    source->SetName(u"Source1");
    source->SetDataSet(table);
    auto* edit = new TEdit(Root.get());
    edit->SetName(u"Edit1");
    edit->SetParent(Root.get());
    // a control of another form is not the designer's
    TForm other(nullptr);
    auto* foreign = new TEdit(&other);
    foreign->SetName(u"Foreign1");

    TkxInspectorItem* item = Inspector->GetItems()->Add();
    auto control = EditorOn<TkxCustomEditPropertyEditor>({item}, u"CustomControl");
    const std::vector<String> controls = Values(*control);
    EXPECT_NE(std::find(controls.begin(), controls.end(), u"Edit1"), controls.end());
    // The inspector that holds the item is itself among the choices.
    EXPECT_NE(std::find(controls.begin(), controls.end(), u"Inspector1"), controls.end());
    EXPECT_EQ(std::find(controls.begin(), controls.end(), u"Foreign1"), controls.end());
    // Source1 has the right owner but is not a control, so ownership alone does not put a
    // component on the list.
    EXPECT_EQ(std::find(controls.begin(), controls.end(), u"Source1"), controls.end());

    auto field = EditorOn<TkxDataFieldEditor>({item}, u"DataField");
    // The same editor is asked again once a data source is set, so the list has to be worked out
    // at each call and not kept from the first.
    EXPECT_TRUE(Values(*field).empty());
    item->SetDataSource(source);
    EXPECT_EQ(Values(*field), (std::vector<String>{u"CustNo", u"Name"}));

    // of the designer's datasets, the unnamed one is left out
    auto dataSet = EditorOn<TkxDataSetProperty>({source}, u"DataSet");
    const std::vector<String> offered = Values(*dataSet);
    EXPECT_EQ(offered, (std::vector<String>{u"Table1"}));

    auto items = EditorOn<TkxInspectorItemsProperty>({item}, u"Items");
    EXPECT_EQ(items->GetValue(), u"<Velmora use only>");
    EXPECT_TRUE(items->GetAttributes().Contains(paReadOnly));
}

} // namespace
} // namespace velmora
