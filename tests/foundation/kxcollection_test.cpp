/*
 * Checks three promises of the collection classes: interface queries answer by identifier,
 * reference counts never decide when an object dies, and an editor can drive a collection through
 * interfaces alone. The two helper classes join the Tkx bases to the Ikx interfaces and forward
 * the calls to the underlying collection code. A collection sits on the stack, creates its items
 * through Add and frees them when it goes out of scope, so the tests hold plain pointers to items.
 */
#include "foundation/kxcollection.h"

#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// A navigator-like button list as the collection editor sees it.
class TTestButton : public TkxCollectionItem, public IkxCollectionItem {
    VELMORA_CLASS(TTestButton, TkxCollectionItem)
public:
    using TkxCollectionItem::TkxCollectionItem;
    ~TTestButton() override {
        // The counter is optional and must outlive the item, because it is written during
        // destruction.
        if (Freed) ++*Freed;
    }

    // The cast goes sideways from the owning collection to its interface, so it yields null when
    // that collection does not implement IkxCollection.
    IkxCollection* GetCollection() override { return dynamic_cast<IkxCollection*>(TCollectionItem::GetCollection()); }
    String GetDisplayName() const override { return FCaption.empty() ? u"Button" : FCaption; }
    Integer GetIndex() const override { return TCollectionItem::GetIndex(); }
    TPersistent* GetInstance() override { return this; }
    // The class qualifier is needed: an unqualified call would come back to this override and
    // recurse without end.
    void SetIndex(Integer Index) override { TCollectionItem::SetIndex(Index); }
    void SetOnUpdateName(const TkxUpdateNameEvent& Event) override { FOnUpdateName = Event; }
    void SetSelectionMethod(const TkxSelectionMethod& Method) override { FSelect = Method; }

    void SetCaption(const String& Value) {
        // The caption is stored before the event fires, so a handler calling GetDisplayName
        // already gets the new text.
        FCaption = Value;
        if (FOnUpdateName) FOnUpdateName(this);
    }
    void Select() {
        if (FSelect) FSelect(this);
    }
    Integer* Freed = nullptr;

private:
    String FCaption;
    TkxUpdateNameEvent FOnUpdateName;
    TkxSelectionMethod FSelect;
};

class TTestButtons : public TkxCollection, public IkxCollection, public IkxNavButtons {
    VELMORA_CLASS(TTestButtons, TkxCollection)
public:
    // Passing the item class makes Add create TTestButton objects, which the unchecked static
    // casts below rely on.
    TTestButtons() : TkxCollection(TTestButton::StaticClass()) {}

    Integer GetCount() const override { return TCollection::GetCount(); }
    IkxCollectionItem* GetItem(Integer Index) override { return static_cast<TTestButton*>(GetItems(Index)); }
    IkxCollectionItem* Add() override { return static_cast<TTestButton*>(TCollection::Add()); }
    void BeginUpdate() override { TCollection::BeginUpdate(); }
    void Clear() override { TCollection::Clear(); }
    void EndUpdate() override { TCollection::EndUpdate(); }
    void SetDesigner(TObject* Control) override { Designer = Control; }
    void AddVelmoraDialogs() override {
        static_cast<TTestButton*>(TCollection::Add())->SetCaption(u"Filter");
        static_cast<TTestButton*>(TCollection::Add())->SetCaption(u"Locate");
    }
    TObject* Designer = nullptr;
};

class KxCollectionTest : public VelmoraTest {};

TEST_F(KxCollectionTest, InterfacesAreFoundByTheirIdentifiers) {
    TTestButtons buttons;
    auto* button = static_cast<TTestButton*>(buttons.Add());
    void* obj = nullptr;
    EXPECT_EQ(button->QueryInterface(IkxCollectionItem::IID, obj), S_OK);
    // The query must return the address of the interface part, which can differ from the start of
    // the object under multiple inheritance.
    EXPECT_EQ(obj, static_cast<IkxCollectionItem*>(button));
    // Starting from a non-null pointer proves that a failed query clears it.
    obj = button;
    EXPECT_EQ(button->QueryInterface(IkxCollection::IID, obj), E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(buttons.QueryInterface(IkxCollection::IID, obj), S_OK);
    EXPECT_EQ(obj, static_cast<IkxCollection*>(&buttons));
    EXPECT_EQ(buttons.QueryInterface(IkxNavButtons::IID, obj), S_OK);
    EXPECT_EQ(obj, static_cast<IkxNavButtons*>(&buttons));
    EXPECT_EQ(buttons.QueryInterface(IkxCollectionItem::IID, obj), E_NOINTERFACE);
    EXPECT_EQ(buttons.QueryInterface(TGUID{1, 2, 3, {4}}, obj), E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);

    // The bases declare no interfaces themselves.
    TkxCollection plain(TkxCollectionItem::StaticClass());
    auto* item = static_cast<TkxCollectionItem*>(plain.Add());
    for (const TGUID& iid : {IkxCollection::IID, IkxCollectionItem::IID, IkxNavButtons::IID}) {
        obj = item;
        EXPECT_EQ(item->QueryInterface(iid, obj), E_NOINTERFACE);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(plain.QueryInterface(iid, obj), E_NOINTERFACE);
    }
    // The identifiers as stored.
    EXPECT_EQ(IkxCollection::IID.D1, 0xD4CC0380u);
    // Literals catch a changed identifier, which the queries above would miss because both sides
    // use the same constant.
    EXPECT_EQ(IkxCollectionItem::IID.D1, 0xD4CC0381u);
    EXPECT_EQ(IkxNavButtons::IID.D2, 0x2D56);
    EXPECT_EQ(IkxNavButtons::IID.D4[7], 0x5B);
}

TEST_F(KxCollectionTest, ReferenceCountsNeverFreeAnything) {
    Integer freed = 0;
    {
        TTestButtons buttons;
        auto* button = static_cast<TTestButton*>(buttons.Add());
        button->Freed = &freed;
        // The answers are constants, 1 for _AddRef and 0 for _Release, whatever the number of
        // earlier calls.
        EXPECT_EQ(button->_AddRef(), 1);
        EXPECT_EQ(button->_AddRef(), 1);
        EXPECT_EQ(button->_Release(), 0);
        EXPECT_EQ(button->_Release(), 0);
        // This is one release more than there were references, and the item still has to survive
        // it.
        EXPECT_EQ(button->_Release(), 0);
        EXPECT_EQ(buttons._AddRef(), 1);
        EXPECT_EQ(buttons._Release(), 0);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(buttons.GetCount(), 1);
        EXPECT_EQ(button->GetDisplayName(), u"Button");
    }
    EXPECT_EQ(freed, 1); // freeing the collection freed it
}

TEST_F(KxCollectionTest, TheEditorWorksThroughTheInterfaces) {
    TTestButtons buttons;
    IkxCollection* list = &buttons;
    TObject designer;
    list->SetDesigner(&designer);
    EXPECT_EQ(buttons.Designer, &designer);
    list->BeginUpdate();
    IkxCollectionItem* first = list->Add();
    IkxCollectionItem* second = list->Add();
    list->EndUpdate();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(first->GetCollection(), list);
    EXPECT_EQ(second->GetIndex(), 1);

    std::vector<String> renamed, selected;
    // The handlers capture the local vectors by reference, so they may run only while this test is
    // active.
    second->SetOnUpdateName([&](IkxCollectionItem* Item) { renamed.push_back(Item->GetDisplayName()); });
    second->SetSelectionMethod([&](IkxCollectionItem* Item) { selected.push_back(Item->GetDisplayName()); });
    auto* button = static_cast<TTestButton*>(second->GetInstance());
    button->SetCaption(u"Next");
    button->Select();
    EXPECT_EQ(renamed, std::vector<String>{u"Next"});
    EXPECT_EQ(selected, std::vector<String>{u"Next"});

    // Moving the second item from 1 to 0 pushes the first from 0 to 1.
    second->SetIndex(0);
    EXPECT_EQ(list->GetItem(0), second);
    EXPECT_EQ(first->GetIndex(), 1);

    void* nav = nullptr;
    // The void pointer holds exactly an IkxNavButtons address, so it may be cast back to that type
    // only.
    ASSERT_EQ(buttons.QueryInterface(IkxNavButtons::IID, nav), S_OK);
    static_cast<IkxNavButtons*>(nav)->AddVelmoraDialogs();
    // Two items plus the two dialogs make 4, and stopping here on failure keeps index 3 in range.
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetItem(3)->GetDisplayName(), u"Locate");
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

} // namespace
} // namespace velmora
