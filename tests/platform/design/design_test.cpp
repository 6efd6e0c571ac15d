/*
 * Exercises the design-time side of the platform: a form designer, the registries for components,
 * editors and categories, the menu services and the dataset designer. The sample classes at the
 * top publish a handful of properties, and the sample editors override just enough to be told
 * apart by class name or by effect. The fixture gives each test a form with a designer on it. The
 * tests then go through lookup functions such as GetPropertyEditor and GetComponentEditor, and
 * check both the editor they get and what it does to the component. The registration test brackets
 * its main registrations with BeginPackage and EndPackage, so that one UnloadPackage can take them
 * back.
 */
#include "platform/design/datasetdesigner.h"
#include "platform/design/designintf.h"
#include "platform/design/designreg.h"
#include "platform/design/menuservices.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

// A component with one published member of each kind the base editors serve.
class TDesignSample : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDesignSample, TComponent)
public:
    explicit TDesignSample(TComponent* AOwner) : TComponent(AOwner), FLines(std::make_unique<TStringList>()) {}
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    Integer GetCount() const { return FCount; }
    void SetCount(Integer V) { FCount = V; }
    TStrings* GetLines() const { return FLines.get(); }
    // Copies the contents instead of taking the pointer, so the sample keeps its own list for life
    // and the caller keeps V.
    void SetLines(TStrings* V) { FLines->Assign(V); }
    TComponent* GetBuddy() const { return FBuddy; }
    void SetBuddy(TComponent* V) { FBuddy = V; }

private:
    String FCaption;
    Integer FCount = 0;
    std::unique_ptr<TStringList> FLines;
    // A plain reference to another component; the sample does not own it and never frees it.
    TComponent* FBuddy = nullptr;
};
// Adds no behaviour. It gives the lookups a descendant, to show when a registration for the parent
// class is used and when a nearer one replaces it.
class TDesignSampleChild : public TDesignSample {
    VELMORA_CLASS(TDesignSampleChild, TDesignSample)
public:
    using TDesignSample::TDesignSample;
};

// The names given here are the ones the editors are later asked for. Lines is published with the
// getter's type TStrings, not the TStringList behind it, which is why its base editor shows
// (TStrings) and why its own editor is registered under that type name.
VELMORA_PUBLISHED(TDesignSample) {
    using Self = TDesignSample;
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"Count", &Self::GetCount, &Self::SetCount);
    r.Property(u"Lines", &Self::GetLines, &Self::SetLines);
    r.Property(u"Buddy", &Self::GetBuddy, &Self::SetBuddy);
}

class TSampleEditor : public TComponentEditor {
    VELMORA_CLASS(TSampleEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    Integer GetVerbCount() override { return 2; }
    String GetVerb(Integer Index) override { return Index == 0 ? u"&Reset" : u"&About"; }
    // Verb 0 clears the count and must call Modified itself, because SetCount tells the designer
    // nothing. Verb 1 does nothing. The cast relies on this editor being registered for
    // TDesignSample, so the component is that class or a descendant.
    void ExecuteVerb(Integer Index) override {
        if (Index == 0) {
            static_cast<TDesignSample*>(GetComponent())->SetCount(0);
            GetDesigner()->Modified();
        }
    }
};
// Overrides nothing; the test recognises it by its class name alone.
class TChildEditor : public TComponentEditor {
    VELMORA_CLASS(TChildEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
};

// A dialog property editor: the value text is fixed, Edit changes the lines.
class TLinesEditor : public TPropertyEditor {
    VELMORA_CLASS(TLinesEditor, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override { return TPropertyAttributes{paDialog}; }
    String GetValue() override { return u"(Lines)"; }
    // Changes the list in place through the property's object, so SetLines does not run and the
    // explicit Modified call is what reports the change.
    void Edit() override {
        static_cast<TStrings*>(GetObjectValue())->Add(u"edited");
        Modified();
    }
};
class TCaptionEditor : public TStringProperty {
    VELMORA_CLASS(TCaptionEditor, TStringProperty)
public:
    using TStringProperty::TStringProperty;
};

// Holds a form and its designer for one test. The designer is built on a raw pointer to the form,
// so the form has to be created first and destroyed last.
class DesignHostTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        // The form has no owner, which leaves the unique_ptr as the only one to free it.
        // Components created with the form as owner go with it, so most tests do not delete them.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Form.get());
    }
    void TearDown() override {
        Designer.reset();
        Form.reset();
        test::VelmoraTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TFormDesigner> Designer;
};

TEST_F(DesignHostTest, DesignerCreatesUniquelyNamedChildrenAndHearsChanges) {
    Integer heard = 0;
    Designer->OnModified = [&] { ++heard; };
    EXPECT_EQ(FindDesigner(Form.get()), static_cast<IDesignerHook*>(Designer.get()));
    TComponent* a = Designer->CreateComponent(TButton::StaticClass(), Form.get(), 10, 20, 75, 25);
    // A null parent is accepted too. The name is the class name without its T plus a number, and
    // since Button1 is taken this one becomes Button2.
    TComponent* b = Designer->CreateComponent(TButton::StaticClass(), nullptr, 0, 0, 0, 0);
    EXPECT_EQ(a->GetName(), u"Button1");
    EXPECT_EQ(b->GetName(), u"Button2");
    EXPECT_EQ(static_cast<TButton*>(a)->GetParent(), Form.get());
    EXPECT_EQ(static_cast<TButton*>(a)->GetLeft(), 10);
    EXPECT_EQ(static_cast<TButton*>(a)->GetWidth(), 75);
    EXPECT_TRUE(a->GetComponentState().Contains(csDesigning));
    EXPECT_EQ(a->GetOwner(), Form.get());
    // Each CreateComponent is heard once; naming, placing and sizing the new button add no further
    // notifications.
    EXPECT_EQ(heard, 2);
    // a freed name is offered again; the root's own name is taken
    delete a;
    // Button2 is still in use by b, so getting Button1 shows that the number is searched for
    // afresh and is not a running counter.
    EXPECT_EQ(Designer->UniqueName(u"TButton"), u"Button1");
    // The lookup ignores case and finds the root form as well as its children.
    EXPECT_EQ(Designer->GetComponent(u"form1"), Form.get());
    EXPECT_THROW(Designer->ValidateRename(b, u"Button2", u"Form1"), EComponentError);
}

TEST_F(DesignHostTest, SelectionsFollowRemovals) {
    auto* s1 = new TDesignSample(Form.get());
    auto* s2 = new TDesignSample(Form.get());
    Designer->SetSelections({s1, s2});
    EXPECT_TRUE(Designer->IsSelected(s2));
    // Deleting a selected component must also take it off the designer's list, or GetSelections
    // would hand out a dangling pointer.
    delete s2;
    std::vector<TPersistent*> sel;
    Designer->GetSelections(sel);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0], s1);
    Designer->SelectComponent(nullptr);
    // The vector still holds s1 from the first call, so an empty result also shows that
    // GetSelections replaces the contents and does not append.
    Designer->GetSelections(sel);
    EXPECT_TRUE(sel.empty());
}

TEST_F(DesignHostTest, BasePropertyEditorsShowAndSetValues) {
    auto* s = new TDesignSample(Form.get());
    s->SetName(u"Sample1");
    auto* other = new TDesignSample(Form.get());
    other->SetName(u"Other");
    auto caption = GetPropertyEditor(Designer.get(), s, u"Caption");
    caption->SetValue(u"Hello");
    EXPECT_EQ(s->GetCaption(), u"Hello");
    EXPECT_EQ(caption->GetValue(), u"Hello");
    EXPECT_EQ(caption->GetName(), u"Caption");

    auto count = GetPropertyEditor(Designer.get(), s, u"Count");
    // Blanks around the number are ignored. Text that is no number raises and leaves the old 42 in
    // place.
    count->SetValue(u" 42 ");
    EXPECT_EQ(s->GetCount(), 42);
    EXPECT_THROW(count->SetValue(u"x"), EConvertError);
    EXPECT_EQ(s->GetCount(), 42);

    auto lines = GetPropertyEditor(Designer.get(), s, u"Lines");
    EXPECT_EQ(lines->GetValue(), u"(TStrings)");
    EXPECT_TRUE(lines->GetAttributes().Contains(paSubProperties));

    auto buddy = GetPropertyEditor(Designer.get(), s, u"Buddy");
    std::vector<String> names;
    buddy->GetValues([&](const String& n) { names.push_back(n); });
    // Both samples are offered in the order they were created, including the one being edited; the
    // form is not in the list.
    EXPECT_EQ(names, (std::vector<String>{u"Sample1", u"Other"}));
    buddy->SetValue(u"Other");
    EXPECT_EQ(s->GetBuddy(), other);
    EXPECT_EQ(buddy->GetValue(), u"Other");
    EXPECT_THROW(buddy->SetValue(u"Nobody"), EPropertyError);
    buddy->SetValue(u"");
    EXPECT_EQ(s->GetBuddy(), nullptr);
    // One each for Caption and Count and two for Buddy. The two SetValue calls that raised are not
    // counted.
    EXPECT_EQ(Designer->GetModifiedCount(), 4);
}

TEST_F(DesignHostTest, RegistrationsReadBackAndGoWithTheirPackage) {
    BeginPackage(u"dsample", u"Sample Design Package");
    RegisterComponents(u"Samples", {TDesignSample::StaticClass()});
    RegisterComponents(u"Others", {TButton::StaticClass()});
    // A second call for a page adds to it. The pages therefore read back as Samples, Others, in
    // order of first use, and Samples holds both classes.
    RegisterComponents(u"Samples", {TDesignSampleChild::StaticClass()});
    RegisterComponentEditor(TDesignSample::StaticClass(), ComponentEditorOf<TSampleEditor>());
    RegisterPropertyEditor(u"TStrings", TDesignSample::StaticClass(), u"Lines", PropertyEditorOf<TLinesEditor>());
    // A null class leaves the component class open, which is why the Caption lookup further down
    // succeeds even for TButton.
    RegisterPropertyEditor(u"String", nullptr, u"", PropertyEditorOf<TCaptionEditor>());
    RegisterPropertiesInCategory(u"Sample", {u"TNotifyEvent", u"TStrings"});
    RegisterStreamingClasses({TDesignSampleChild::StaticClass()});
    EndPackage();

    EXPECT_EQ(GetPackageDescription(u"dsample"), u"Sample Design Package");
    EXPECT_EQ(GetPalettePages(), (std::vector<String>{u"Samples", u"Others"}));
    EXPECT_EQ(GetPaletteClasses(u"Samples"),
              (std::vector<TClass>{TDesignSample::StaticClass(), TDesignSampleChild::StaticClass()}));
    // RegisterStreamingClasses was given only the child class, so this name is found without being
    // passed to that call.
    EXPECT_EQ(GetClass(u"TDesignSample"), TDesignSample::StaticClass());
    EXPECT_EQ(GetPropertyCategory(u"TStrings"), u"Sample");
    EXPECT_EQ(GetPropertyCategory(u"Integer"), u"");

    // a component editor serves descendants; a nearer registration wins
    auto* child = new TDesignSampleChild(Form.get());
    child->SetCount(5);
    // The child class has no editor of its own yet, so the search climbs to the one registered for
    // TDesignSample.
    auto editor = GetComponentEditor(child, Designer.get());
    EXPECT_EQ(editor->ClassType()->ClassName(), u"TSampleEditor");
    ASSERT_EQ(editor->GetVerbCount(), 2);
    EXPECT_EQ(editor->GetVerb(1), u"&About");
    // TSampleEditor does not override Edit, so the inherited one has to lead to verb 0, which
    // turns the 5 into 0 and reports one modification.
    editor->Edit();
    EXPECT_EQ(child->GetCount(), 0);
    EXPECT_EQ(Designer->GetModifiedCount(), 1);
    RegisterComponentEditor(TDesignSampleChild::StaticClass(), ComponentEditorOf<TChildEditor>());
    EXPECT_EQ(FindComponentEditor(TDesignSampleChild::StaticClass()).Name, u"TChildEditor");
    EXPECT_EQ(FindComponentEditor(TDesignSample::StaticClass()).Name, u"TSampleEditor");
    // No editor is registered for the form's class, so the plain base editor is created.
    EXPECT_EQ(GetComponentEditor(Form.get(), Designer.get())->ClassType(), TComponentEditor::StaticClass());

    // property editors: by type (and the class type's ancestors), class and name
    auto lines = GetPropertyEditor(Designer.get(), child, u"Lines");
    EXPECT_EQ(lines->GetValue(), u"(Lines)");
    lines->Edit();
    EXPECT_EQ(child->GetLines()->GetCommaText(), u"edited");
    EXPECT_EQ(FindPropertyEditor(FindPropInfo(child, u"Caption")->PropType, TButton::StaticClass(), u"Caption").Name,
              u"TCaptionEditor");
    // The type and the property name match the TLinesEditor entry, but TButton does not descend
    // from TDesignSample, so the entry does not apply.
    EXPECT_EQ(FindPropertyEditor(FindPropInfo(child, u"Lines")->PropType, TButton::StaticClass(), u"Lines").Name,
              u"");

    // One call takes back the palette pages, the component editor, the category and the
    // description.
    UnloadPackage(u"dsample");
    EXPECT_TRUE(GetPalettePages().empty());
    EXPECT_EQ(FindComponentEditor(TDesignSample::StaticClass()).Name, u"");
    EXPECT_EQ(GetPropertyCategory(u"TStrings"), u"");
    EXPECT_EQ(GetPackageDescription(u"dsample"), u"");
}

TEST_F(DesignHostTest, BadRegistrationsAreRefused) {
    EXPECT_THROW(RegisterComponents(u"", {TButton::StaticClass()}), EInvalidOperation);
    // A null inside the class list is refused just like a null class passed alone.
    EXPECT_THROW(RegisterComponents(u"Page", {nullptr}), EInvalidOperation);
    EXPECT_THROW(RegisterComponentEditor(nullptr, ComponentEditorOf<TSampleEditor>()), EInvalidOperation);
    EXPECT_THROW(GetPropertyEditor(Designer.get(), Form.get(), u"NoSuchProperty"), EPropertyError);
}

TEST_F(DesignHostTest, MenuServicesInsertByNameAndItemsLeaveWhenFreed) {
    TIDEMenuServices services;
    // Owned by the main menu, so the test does not free it; the items made with a null owner below
    // are deleted by hand.
    auto* help = new TMenuItem(services.GetMainMenu());
    help->SetName(u"HelpMenu");
    services.GetMainMenu()->GetItems()->Add(help);
    auto* third = new TMenuItem(services.GetMainMenu());
    third->SetName(u"HelpThirdPartyMenuItem");
    help->Add(third);
    EXPECT_EQ(FindMenuItemByName(services.GetMainMenu(), u"helpthirdpartymenuitem"), third);
    EXPECT_NE(services.GetImageList(), nullptr);

    auto* mine = new TMenuItem(nullptr);
    // The last two flags choose the place. With false, true the item becomes a child of the named
    // item; with true, false it becomes the sibling right after it, hence index 1 in the help
    // menu, where the named item has index 0.
    services.AddActionMenu(u"HelpThirdPartyMenuItem", nullptr, mine, false, true);
    EXPECT_EQ(mine->GetParent(), third);
    auto* after = new TMenuItem(nullptr);
    services.AddActionMenu(u"HelpThirdPartyMenuItem", nullptr, after, true, false);
    EXPECT_EQ(help->IndexOf(after), 1);
    auto* stray = new TMenuItem(nullptr);
    EXPECT_THROW(services.AddActionMenu(u"NoSuchItem", nullptr, stray, false, true), EInvalidOperation);
    // The failed call did not take the item, so it still belongs to the test.
    delete stray;
    delete mine;
    EXPECT_EQ(third->GetCount(), 0);
    delete after;
}

TEST_F(DesignHostTest, DataSetDesignerFollowsItsDataSetUntilEitherGoes) {
    // Raw pointers, because the test destroys the pair in both orders: first the dataset before
    // its designer, then the designer before its dataset.
    auto* data = new TClientDataSet(nullptr);
    auto* designer = new TDataSetDesigner(data);
    EXPECT_EQ(GetDataSetDesigner(data), designer);
    // A dataset can have one designer at a time; the refused second one leaves the first in place
    // and working.
    EXPECT_THROW(TDataSetDesigner second(data), EInvalidOperation);
    Integer heard = 0;
    designer->OnRefresh = [&] { ++heard; };
    designer->Refresh();
    EXPECT_EQ(heard, 1);
    delete data;
    EXPECT_EQ(designer->GetDataSet(), nullptr);
    delete designer;

    auto* other = new TClientDataSet(nullptr);
    // With the designer gone first, the dataset must forget it, or the lookup would return a freed
    // pointer.
    delete new TDataSetDesigner(other);
    EXPECT_EQ(GetDataSetDesigner(other), nullptr);
    delete other;
}

} // namespace
} // namespace velmora
