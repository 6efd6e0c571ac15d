// The inspector's item tree: walks, mapped and check-box values, Assign,
// name paths, and the tree saved to a stream and read back.
#include "recordview/kxdatainspector.h"

#include "edits/kxdbedit.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/tempfiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The form owns the inspector, and the inspector's collection holds the items, so the plain
// pointers in these tests are good until Form.reset(), or until an earlier Clear(), load or
// delete.
class InspectorItemsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 400, 300)));
        Form->SetName(u"InspectorForm");
        Inspector = new TkxDataInspector(Form.get());
        // The name matters: GetNamePath begins with it, and the path test compares the full text.
        Inspector->SetName(u"Inspector1");
        Inspector->SetBounds(10, 10, 300, 240);
        Inspector->SetParent(Form.get());
    }
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    TkxInspectorItem* Add(TkxInspectorCollection* C, const String& Caption) {
        TkxInspectorItem* item = C->Add();
        item->SetCaption(Caption);
        return item;
    }
    // A: A1 (A1a, A1b), A2;  B;  C: C1
    void BuildTree() {
        // Nothing is expanded here, so walks limited to expanded items see only A, B and C until a
        // test opens more.
        TkxInspectorCollection* top = Inspector->GetItems();
        TkxInspectorItem* a = Add(top, u"A");
        TkxInspectorItem* a1 = Add(a->GetItems(), u"A1");
        Add(a1->GetItems(), u"A1a");
        Add(a1->GetItems(), u"A1b");
        Add(a->GetItems(), u"A2");
        Add(top, u"B");
        TkxInspectorItem* c = Add(top, u"C");
        Add(c->GetItems(), u"C1");
    }
    // Joins the captions with single spaces, so a walk is compared as one string and a failure
    // prints the whole order instead of a pointer.
    static std::string Captions(const std::vector<TkxInspectorItem*>& Items) {
        std::string out;
        for (TkxInspectorItem* i : Items) {
            if (!out.empty()) out += " ";
            out += StringToUtf8(i->GetCaption());
        }
        return out;
    }
    std::unique_ptr<TForm> Form;
    TkxDataInspector* Inspector = nullptr;
};

TEST_F(InspectorItemsTest, ANewItemHasItsConstructionValues) {
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    EXPECT_TRUE(item->GetEnabled());
    EXPECT_TRUE(item->GetVisible());
    EXPECT_TRUE(item->GetTabStop());
    EXPECT_TRUE(item->GetCustomControlAlwaysPaints());
    EXPECT_FALSE(item->GetExpanded());
    // Compares the whole set, so an option newly switched on by default fails here as well.
    EXPECT_EQ(item->GetOptions(), TkxInspectorItemOptions{iioAutoDateTimePicker});
    EXPECT_EQ(item->GetControl(), Inspector);
    EXPECT_EQ(item->GetLevel(), 0);
    EXPECT_TRUE(item->GetPickList()->GetShowMatchText());
    EXPECT_EQ(item->GetPickList()->GetStyle(), csDropDown);
    // A child added through an item's own collection gets that item as ParentItem and a level one
    // higher, yet reports the same inspector as its parent does.
    TkxInspectorItem* child = item->GetItems()->Add();
    EXPECT_EQ(child->ParentItem, item);
    EXPECT_EQ(child->GetLevel(), 1);
    EXPECT_EQ(child->GetControl(), Inspector);
    // The display name is the index, a dash and the caption, with a placeholder in angle brackets
    // while the caption is empty.
    EXPECT_EQ(item->GetDisplayName(), u"0 - <InspectorItem>");
    item->SetCaption(u"Name");
    EXPECT_EQ(item->GetDisplayName(), u"0 - Name");
}

// Walking forward with GetNext and back with GetPrior visits the same items
// in opposite orders, whatever the tree's depth (Shift+Tab relies on it).
TEST_F(InspectorItemsTest, GetPriorIsTheInverseOfGetNext) {
    BuildTree();
    // every item expanded, so both walks see the whole tree
    Inspector->IterateItems([](TkxInspectorItem* I, Pointer, Boolean&) { I->SetExpanded(true); }, false, nullptr);
    std::vector<TkxInspectorItem*> forward;
    // GetNext returns null after the last item, which ends the loop. It goes down into children
    // first, then on to siblings, then to what follows the parent.
    for (TkxInspectorItem* i = Inspector->GetItems()->GetItems(0); i; i = i->GetNext(true, true)) forward.push_back(i);
    EXPECT_EQ(Captions(forward), "A A1 A1a A1b A2 B C C1");
    std::vector<TkxInspectorItem*> back;
    // Inserting at the front turns the backward walk round, so both vectors should read the same
    // if GetPrior undoes GetNext.
    for (TkxInspectorItem* i = forward.back(); i; i = i->GetPrior(true, true)) back.insert(back.begin(), i);
    EXPECT_EQ(Captions(back), Captions(forward));
    // From A2 back: A1's deepest last descendant A1b, not A1.
    EXPECT_EQ(forward[4]->GetPrior(true, true)->GetCaption(), u"A1b");
}

TEST_F(InspectorItemsTest, WalksHonourTheVisibleAndExpandedFilters) {
    BuildTree();
    TkxInspectorItem* a = Inspector->GetItems()->GetItems(0);
    TkxInspectorItem* b = Inspector->GetItems()->GetItems(1);
    // collapsed A: its children are skipped with ExpandedOnly
    EXPECT_EQ(a->GetNext(true, true), b);
    // The first argument limits the walk to visible items, the second to expanded parents. With
    // the second off, the step from A goes into its children although A is collapsed.
    EXPECT_EQ(a->GetNext(true, false)->GetCaption(), u"A1");
    EXPECT_EQ(b->GetPrior(true, true), a);
    // Going back from B without the expanded filter reaches A2, the last child of A; with the
    // filter, A itself comes next.
    EXPECT_EQ(b->GetPrior(true, false)->GetCaption(), u"A2");
    // Hiding B separates the two kinds of sibling step: the visible-only one passes over B in
    // either direction, while the plain one still returns it.
    b->SetVisible(false);
    EXPECT_EQ(a->GetNextSibling(true)->GetCaption(), u"C");
    EXPECT_EQ(a->GetNextSibling(false), b);
    EXPECT_EQ(Inspector->GetItems()->GetItems(2)->GetPriorSibling(true), a);
    EXPECT_TRUE(a->HaveItems());
    EXPECT_TRUE(a->HaveVisibleItem());
    // A has children, as HaveItems says, but it is collapsed, so the expanded filter makes it look
    // childless.
    EXPECT_EQ(a->GetFirstChild(true, true), nullptr);
    EXPECT_EQ(a->GetLastChild(true, false)->GetCaption(), u"A2");
    // the last item has no successor, the first no predecessor
    TkxInspectorItem* c1 = Inspector->GetItems()->GetItems(2)->GetItems()->GetItems(0);
    EXPECT_EQ(c1->GetNext(true, false), nullptr);
    EXPECT_EQ(a->GetPrior(true, false), nullptr);
    // C1 is the first child of C, so the step back goes up to the parent.
    EXPECT_EQ(c1->GetPrior(true, false)->GetCaption(), u"C");
}

TEST_F(InspectorItemsTest, MappedTextsReadCaseSensitiveAndWriteIgnoringCase) {
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    // A pick list line holds the shown text, a tab and the stored value: the user sees Green while
    // the item keeps G. The second part counts only once SetMapList is on.
    item->GetPickList()->GetItems()->SetText(u"Red\tR\r\nGreen\tG\r\n");
    item->SetEditText(u"G");
    EXPECT_EQ(item->GetDisplayText(), u"G"); // no map yet: the value itself
    item->GetPickList()->SetMapList(true);
    const struct {
        const char16_t* Value;
        const char16_t* Shown;
    } reads[] = {{u"G", u"Green"}, {u"R", u"Red"}, {u"g", u""}, {u"X", u""}, {u"", u""}};
    // Looking up a stored value is exact, so "g" finds nothing although "G" does. A value without
    // a line paints as empty text, not as itself.
    for (const auto& c : reads) {
        SCOPED_TRACE(StringToUtf8(c.Value));
        EXPECT_EQ(item->GetMappedPaintText(c.Value), String(c.Shown));
    }
    std::vector<String> changes;
    item->OnItemChanged = [&](TkxDataInspector*, TkxInspectorItem*, const String& V) { changes.push_back(V); };
    Inspector->OnItemChanged = [&](TkxDataInspector*, TkxInspectorItem*, const String& V) { changes.push_back(V); };
    // Writing goes from shown text to stored value and ignores case, so "rED" matches the line for
    // Red and stores R.
    item->SetDisplayText(u"rED");
    EXPECT_EQ(item->GetEditText(), u"R");
    item->SetDisplayText(u"Blue"); // no line: the value stays, nothing fires
    EXPECT_EQ(item->GetEditText(), u"R");
    item->SetDisplayText(u"red"); // the same value: nothing fires
    // One change gives two entries because the item's handler and the inspector's handler both
    // fire. The rejected "Blue" and the repeated "red" add none.
    EXPECT_EQ(changes, (std::vector<String>{u"R", u"R"}));
}

TEST_F(InspectorItemsTest, CheckedReadsLineZeroAndWritesOnlyWithTwoLines) {
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    EXPECT_FALSE(item->GetChecked()); // empty pick list
    // With no pick list there is no value that could stand for checked, so the call leaves the
    // text empty.
    item->SetChecked(true);
    EXPECT_EQ(item->GetEditText(), u"");
    item->GetPickList()->GetItems()->Add(u"Yes");
    item->SetEditText(u"Yes");
    EXPECT_TRUE(item->GetChecked());
    item->SetChecked(false); // one line only: nothing happens
    EXPECT_EQ(item->GetEditText(), u"Yes");
    // The second line supplies the value for unchecked. From here on SetChecked(false) can write,
    // and it stores "No".
    item->GetPickList()->GetItems()->Add(u"No");
    item->SetChecked(false);
    EXPECT_EQ(item->GetEditText(), u"No");
    EXPECT_FALSE(item->GetChecked());
    item->SetEditText(u"yes"); // compared exactly
    EXPECT_FALSE(item->GetChecked());
}

TEST_F(InspectorItemsTest, CheckedWithAFieldEditsTheRecord) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"Paid:String(3)"}, {u"N"}});
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(ds);
    Inspector->SetDataSource(source);
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    item->SetDataField(u"Paid");
    item->GetPickList()->GetItems()->SetText(u"Y\r\nN\r\n");
    Pump();
    Inspector->SetActiveItem(item);
    EXPECT_FALSE(item->GetChecked());
    // Checking a bound item puts the dataset into edit state and changes the field, but does not
    // post: the record is still in dsEdit afterwards.
    item->SetChecked(true);
    EXPECT_EQ(ds->GetState(), dsEdit);
    EXPECT_EQ(ds->FieldByName(u"Paid")->GetAsString(), u"Y");
    EXPECT_EQ(item->GetEditText(), u"Y");
    EXPECT_TRUE(item->GetChecked());
    // a read-only inspector does not edit
    ds->Cancel();
    // The cancel above restored N and browse state, so the two checks that follow would show any
    // edit that slipped through the read-only setting.
    Inspector->SetReadOnly(true);
    item->SetChecked(true);
    EXPECT_EQ(ds->GetState(), dsBrowse);
    EXPECT_EQ(ds->FieldByName(u"Paid")->GetAsString(), u"N");
}

TEST_F(InspectorItemsTest, UseDefaultComboBoxFollowsThePickListAndTheButtonEvent) {
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    EXPECT_FALSE(item->UseDefaultComboBox());
    item->GetPickList()->GetItems()->Add(u"x");
    EXPECT_TRUE(item->UseDefaultComboBox());
    // Showing the list as a check box takes the combo box away even though the list still has a
    // line.
    item->GetPickList()->SetDisplayAsCheckbox(true);
    EXPECT_FALSE(item->UseDefaultComboBox());
    // An assigned button handler brings the combo box back, ahead of the check box setting.
    item->OnEditButtonClick = [](TkxDataInspector*, TkxInspectorItem*) {};
    EXPECT_TRUE(item->UseDefaultComboBox());
}

TEST_F(InspectorItemsTest, AssignCopiesItsListAndKeepsChildrenWhenTheSourceHasNone) {
    TkxInspectorItem* target = Inspector->GetItems()->Add();
    // Gives the target a child of its own, to tell apart the two ways Assign treats children: kept
    // when the source has none, replaced when it has some.
    Add(target->GetItems(), u"kept");
    TkxInspectorItem* source = Inspector->GetItems()->Add();
    source->SetCaption(u"Source");
    source->SetEditText(u"text");
    source->SetCellHeight(30);
    source->SetReadOnly(true);
    source->SetDataField(u"Name");
    source->SetResizeable(true);
    source->SetTag(7);
    source->SetTagString(u"t");
    source->SetExpanded(true);
    source->GetPickList()->GetItems()->Add(u"a");
    source->GetPickList()->SetMapList(true);
    // not copied:
    source->SetAlignment(taRightJustify);
    source->SetTabStop(false);
    source->SetEnabled(false);
    source->SetWordWrap(true);
    source->GetRegexMask()->SetMask(u"[0-9]+");
    // The settings in the second group must still have their construction values on the target
    // afterwards. A property added to Assign later belongs in one of the two groups.
    target->Assign(source);
    EXPECT_EQ(target->GetCaption(), u"Source");
    EXPECT_EQ(target->GetEditText(), u"text");
    EXPECT_EQ(target->GetCellHeight(), 30);
    EXPECT_TRUE(target->GetReadOnly());
    EXPECT_EQ(target->GetDataField(), u"Name");
    EXPECT_TRUE(target->GetResizeable());
    EXPECT_EQ(target->GetTag(), 7);
    EXPECT_EQ(target->GetTagString(), u"t");
    EXPECT_TRUE(target->GetExpanded());
    EXPECT_TRUE(target->GetPickList()->GetMapList());
    EXPECT_EQ(target->GetPickList()->GetItems()->GetCount(), 1);
    EXPECT_EQ(target->GetAlignment(), taLeftJustify);
    EXPECT_TRUE(target->GetTabStop());
    EXPECT_TRUE(target->GetEnabled());
    EXPECT_FALSE(target->GetWordWrap());
    EXPECT_EQ(target->GetRegexMask()->GetMask(), u"");
    ASSERT_EQ(target->GetItems()->GetCount(), 1);
    EXPECT_EQ(target->GetItems()->GetItems(0)->GetCaption(), u"kept");
    // With a child in the source, the second Assign replaces the target's children rather than
    // adding to them: the count stays 1 and "kept" is gone.
    Add(source->GetItems(), u"new");
    target->Assign(source);
    ASSERT_EQ(target->GetItems()->GetCount(), 1);
    EXPECT_EQ(target->GetItems()->GetItems(0)->GetCaption(), u"new");
}

TEST_F(InspectorItemsTest, NamePathsJoinOnePartPerLevel) {
    BuildTree();
    TkxInspectorItem* a = Inspector->GetItems()->GetItems(0);
    EXPECT_EQ(a->GetNamePath(), u"Inspector1.Items[0]");
    // A dot follows the inspector's name only; the levels below are joined without one. A1b is
    // item 1 of item 0 of item 0, hence Items[0]Items[0]Items[1].
    EXPECT_EQ(a->GetItems()->GetItems(1)->GetNamePath(), u"Inspector1.Items[0]Items[1]");
    EXPECT_EQ(a->GetItems()->GetItems(0)->GetItems()->GetItems(1)->GetNamePath(), u"Inspector1.Items[0]Items[0]Items[1]");
    EXPECT_EQ(Inspector->GetItems()->GetOwner(), Inspector);
}

TEST_F(InspectorItemsTest, DataSourceEqualToTheInspectorsIsStoredAsNone) {
    auto* own = new TDataSource(Form.get());
    auto* other = new TDataSource(Form.get());
    Inspector->SetDataSource(own);
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    // Setting the inspector's own source is stored as null, and the effective source then falls
    // back to the inspector's. The item uses the inspector's record link in that case and its own
    // field link once it has a different source.
    item->SetDataSource(own);
    EXPECT_EQ(item->GetDataSource(), nullptr);
    EXPECT_EQ(item->GetEffectiveDataSource(), own);
    EXPECT_EQ(item->GetEffectiveDataLink(), Inspector->GetRecordDataLink());
    item->SetDataSource(other);
    EXPECT_EQ(item->GetDataSource(), other);
    EXPECT_EQ(item->GetEffectiveDataLink(), item->GetFieldDataLink());
    delete other; // the item hears it go
    // The item must drop its pointer when the source is freed, or the next read would reach a dead
    // object.
    EXPECT_EQ(item->GetDataSource(), nullptr);
}

TEST_F(InspectorItemsTest, CustomControlsHideAndGoBackToTheirForm) {
    auto* edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    TkxInspectorItem* item = Inspector->GetItems()->Add();
    // The inspector cannot be embedded in one of its own items, so the call leaves the item
    // without a control.
    item->SetCustomControl(Inspector); // the inspector itself is refused
    EXPECT_EQ(item->GetCustomControl(), nullptr);
    item->SetCustomControl(edit);
    // Attaching hides the edit at once and adds csNoDesignVisible to its style. Detaching has to
    // take the style off again and leave the edit on its form.
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_TRUE(edit->GetControlStyle().Contains(csNoDesignVisible));
    item->SetCustomControl(nullptr);
    EXPECT_FALSE(edit->GetControlStyle().Contains(csNoDesignVisible));
    EXPECT_EQ(edit->GetParent(), Form.get());
    item->SetCustomControl(edit);
    delete edit; // freed on its form: the item forgets it
    EXPECT_EQ(item->GetCustomControl(), nullptr);
}

// ---- the stream

TEST_F(InspectorItemsTest, ATreeSavedToAStreamComesBackWithWhatAssignCopies) {
    BuildTree();
    auto* edit = new TEdit(Form.get());
    // The edit needs a name, because a stream can only refer to it by name and not by address. It
    // stays alive through the load, so the item can find the same object again.
    edit->SetName(u"Edit1");
    edit->SetParent(Form.get());
    TkxInspectorItem* a = Inspector->GetItems()->GetItems(0);
    a->SetExpanded(true);
    a->SetEditText(u"value");
    a->SetCellHeight(40);
    a->SetTagString(u"tag");
    a->SetDataField(u"City");
    a->GetPickList()->GetItems()->SetText(u"x\r\ny\r\n");
    a->SetCustomControl(edit);
    // settings that do not travel
    auto* source = new TDataSource(Form.get());
    a->SetDataSource(source);
    a->SetAlignment(taCenter);
    a->SetEnabled(false);
    a->SetTabStop(false);
    a->GetRegexMask()->SetMask(u"[a-z]");
    a->OnItemChanged = [](TkxDataInspector*, TkxInspectorItem*, const String&) {};

    TMemoryStream stream;
    a->GetItems()->SaveToStream(&stream); // any collection of the tree saves the whole tree
    // the platform's binary component format: signature, the helper's class
    // and an empty name
    const std::string bytes(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    // The 28 is the length byte in front of the class name, which has 28 characters, and the final
    // zero is the length of an empty component name. That zero is added as a char because a string
    // literal would end at it.
    const std::string head = std::string("TPF0") + char(28) + "TkxCollectionStreamComponent" + char(0);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    Inspector->GetItems()->Clear();
    // Saving leaves the position at the end of the stream, so it must be rewound or the load would
    // find nothing to read.
    stream.SetPosition(0);
    Inspector->GetItems()->LoadFromStream(&stream);

    ASSERT_EQ(Inspector->GetItems()->GetCount(), 3);
    TkxInspectorItem* back = Inspector->GetItems()->GetItems(0);
    EXPECT_EQ(back->GetCaption(), u"A");
    EXPECT_TRUE(back->GetExpanded());
    EXPECT_EQ(back->GetEditText(), u"value");
    EXPECT_EQ(back->GetCellHeight(), 40);
    EXPECT_EQ(back->GetTagString(), u"tag");
    EXPECT_EQ(back->GetDataField(), u"City");
    EXPECT_EQ(back->GetPickList()->GetItems()->GetCount(), 2);
    EXPECT_EQ(back->GetCustomControl(), edit);
    EXPECT_EQ(back->GetItems()->GetItems(0)->GetItems()->GetItems(1)->GetCaption(), u"A1b");
    // Parent links have to be rebuilt by the load: the old items were destroyed by Clear, so any
    // pointer taken from them is stale.
    EXPECT_EQ(back->GetItems()->GetItems(0)->ParentItem, back);
    EXPECT_EQ(back->GetDataSource(), nullptr);
    // From here on, the checks expect construction values, not those set before saving: a loaded
    // item carries only what Assign copies, and event handlers are not part of that.
    EXPECT_EQ(back->GetAlignment(), taLeftJustify);
    EXPECT_TRUE(back->GetEnabled());
    EXPECT_TRUE(back->GetTabStop());
    EXPECT_EQ(back->GetRegexMask()->GetMask(), u"");
    EXPECT_FALSE(static_cast<bool>(back->OnItemChanged));
}

TEST_F(InspectorItemsTest, ACustomControlThatIsGoneWhenTheTreeLoadsStaysNone) {
    auto* edit = new TEdit(Form.get());
    edit->SetName(u"GoneEdit");
    edit->SetParent(Form.get());
    Inspector->GetItems()->Add()->SetCustomControl(edit);
    TMemoryStream stream;
    Inspector->GetItems()->SaveToStream(&stream);
    // The edit goes after the save and before the load, so the name in the stream no longer
    // matches a control. The load must still succeed and leave the item without one.
    delete edit;
    Inspector->GetItems()->Clear();
    stream.SetPosition(0);
    Inspector->GetItems()->LoadFromStream(&stream);
    ASSERT_EQ(Inspector->GetItems()->GetCount(), 1);
    EXPECT_EQ(Inspector->GetItems()->GetItems(0)->GetCustomControl(), nullptr);
}

TEST_F(InspectorItemsTest, FilesSaveAndLoadAndAFailedLoadKeepsTheItems) {
    BuildTree();
    test::TTempFolder dir("inspector");
    const String file = Utf8ToString(dir.File("items.bin"));
    Inspector->GetItems()->SaveToFile(file);
    Inspector->GetItems()->Clear();
    Inspector->GetItems()->LoadFromFile(file);
    EXPECT_EQ(Inspector->GetItems()->GetCount(), 3);
    // A load that fails must leave the present items alone, both when the file cannot be opened
    // and when the content is wrong.
    EXPECT_THROW(Inspector->GetItems()->LoadFromFile(Utf8ToString(dir.File("missing.bin"))), Exception);
    EXPECT_EQ(Inspector->GetItems()->GetCount(), 3);
    TMemoryStream junk;
    // Twelve is the length of the text without its terminating zero. The bytes do not start with
    // the TPF0 signature, so the reader has to refuse them.
    junk.Write("not a stream", 12);
    junk.SetPosition(0);
    EXPECT_THROW(Inspector->GetItems()->LoadFromStream(&junk), Exception);
    EXPECT_EQ(Inspector->GetItems()->GetCount(), 3);
}

TEST_F(InspectorItemsTest, ATreeNoInspectorOwnsCannotBeStreamed) {
    // The owner is a form, not an inspector. Streaming and change notification both need the
    // inspector and fail with EInvalidCast when the owner is something else.
    TkxInspectorCollection loose(Form.get());
    loose.Add()->SetCaption(u"x");
    TMemoryStream stream;
    EXPECT_THROW(loose.SaveToStream(&stream), EInvalidCast);
    EXPECT_THROW(loose.LoadFromStream(&stream), EInvalidCast);
    EXPECT_THROW(loose.GetItems(0)->DoItemTextChanged(), EInvalidCast);
    // the setters only store
    loose.GetItems(0)->SetVisible(false);
    // Setters must work without an inspector, so that items can be filled in a collection that
    // stands alone.
    EXPECT_FALSE(loose.GetItems(0)->GetVisible());
}

} // namespace
} // namespace velmora
