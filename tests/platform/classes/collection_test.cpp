/*
 * Checks how a collection keeps its items in order, announces changes to them and is copied. A
 * logging subclass writes each announcement as text into one list, so a test can compare the exact
 * sequence and clears the list between steps. The items come from the sample classes, and pointers
 * to them are used across index moves, deletions and a change of collection. The last test hangs a
 * collection on a named component to check name paths, then copies it and tries wrong types.
 */
#include "platform/classes/collection.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/classes/samples.h"
#include "tests/support/fixture.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

using namespace sample;

// Records what the collection announces, and the item's class at that time.
class TLoggedCollection : public TCollection {
    VELMORA_CLASS(TLoggedCollection, TCollection)
public:
    TLoggedCollection() : TCollection(TSampleItem::StaticClass()) {}
    std::vector<String> Log;

protected:
    // A null item means that the collection as a whole changed and is logged as "all"; otherwise
    // one item changed and is logged by its display name.
    void Update(TCollectionItem* Item) override {
        Log.push_back(u"update " + (Item ? Item->GetDisplayName() : String(u"all")));
    }
    // The class name is asked for during the call: an item still being built, or already partly
    // destroyed, would answer with the name of a base class.
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        Log.push_back(GetEnumName(TypeInfo<TCollectionNotification>(), Action) + u" " + Item->ClassName());
    }
};

class CollectionTest : public test::VelmoraTest {};

TEST_F(CollectionTest, AddInsertDeleteAndIndexMoves) {
    TLoggedCollection c;
    auto* a = static_cast<TSampleItem*>(c.Add());
    a->SetLabel(u"a");
    auto* b = static_cast<TSampleItem*>(c.Add());
    b->SetLabel(u"b");
    // The items move up to make room, so the order is now first, a, b.
    auto* first = static_cast<TSampleItem*>(c.Insert(0));
    first->SetLabel(u"first");
    ASSERT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c.GetItems(0), first);
    EXPECT_EQ(a->GetIndex(), 1);
    EXPECT_EQ(c.FindItemID(b->GetID()), b);
    EXPECT_NE(a->GetID(), b->GetID());

    // The order becomes b, first, a: the items that stood before b each move up by one.
    b->SetIndex(0);
    EXPECT_EQ(c.GetItems(0), b);
    EXPECT_EQ(c.GetItems(2), a);
    EXPECT_THROW(b->SetIndex(3), EListError);
    EXPECT_THROW(c.GetItems(3), EListError);
    EXPECT_THROW(c.Delete(-1), EListError);
    EXPECT_THROW(c.Insert(4), EListError);

    // The item is destroyed, so the pointer first must not be used from here on.
    c.Delete(1); // "first"
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetItems(1), a);
    delete a; // an item freed on its own leaves the collection
    EXPECT_EQ(c.GetCount(), 1);
    c.Clear();
    EXPECT_EQ(c.GetCount(), 0);
}

TEST_F(CollectionTest, NotificationsSeeWholeItemsAndUpdatesBatch) {
    TLoggedCollection c;
    c.Add();
    EXPECT_EQ(c.Log, (std::vector<String>{u"cnAdded TSampleItem", u"update all"}));
    c.Log.clear();
    auto* item = static_cast<TSampleItem*>(c.GetItems(0));
    item->SetLabel(u"x");
    EXPECT_EQ(c.Log, (std::vector<String>{u"update x"}));

    c.Log.clear();
    // Inside the bracket the additions are still notified at once, but updates are held back.
    // EndUpdate sends a single "update all", and the label change gets no entry of its own.
    c.BeginUpdate();
    c.Add();
    c.Add();
    item->SetLabel(u"y");
    c.EndUpdate();
    EXPECT_EQ(c.Log, (std::vector<String>{u"cnAdded TSampleItem", u"cnAdded TSampleItem", u"update all"}));

    c.Log.clear();
    c.Delete(0);
    EXPECT_EQ(c.Log, (std::vector<String>{u"cnDeleting TSampleItem", u"update all"}));
    c.Log.clear();
    // Destroying an item directly is logged as cnExtracting, while Delete on the collection gives
    // cnDeleting. One of the three items is left for the move below.
    delete c.GetItems(0);
    EXPECT_EQ(c.Log, (std::vector<String>{u"cnExtracting TSampleItem", u"update all"}));

    // Moving an item to another collection extracts it here.
    TLoggedCollection other;
    c.Log.clear();
    c.GetItems(0)->SetCollection(&other);
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(c.Log.front(), u"cnExtracting TSampleItem");
}

TEST_F(CollectionTest, AssignCopiesItemsAndNamePathsNameTheOwner) {
    TComponent form(nullptr);
    form.SetName(u"Form1");
    auto* shape = new TSampleShape(&form);
    shape->SetName(u"Shape1");
    auto* item = static_cast<TSampleItem*>(shape->GetItems()->Add());
    item->SetLabel(u"one");
    item->SetValue(1);
    shape->GetItems()->Add();
    EXPECT_EQ(shape->GetItems()->GetNamePath(), u"Shape1.Items");
    EXPECT_EQ(shape->GetItems()->GetItems(1)->GetNamePath(), u"Shape1.Items[1]");
    EXPECT_EQ(item->GetDisplayName(), u"one");
    EXPECT_EQ(shape->GetItems()->GetItems(1)->GetDisplayName(), u"TSampleItem");

    TCollection copy(TSampleItem::StaticClass());
    // The copy starts with an item of its own and must end with 2, not 3: Assign replaces what was
    // there.
    copy.Add();
    copy.Assign(shape->GetItems());
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(static_cast<TSampleItem*>(copy.GetItems(0))->GetValue(), 1);
    EXPECT_EQ(copy.GetNamePath(), u"TCollection");

    TSampleFont font;
    EXPECT_THROW(copy.Assign(&font), EConvertError);
    // The item class must descend from TCollectionItem, which TSampleFont doesn't, so the
    // constructor itself raises.
    EXPECT_THROW({ TCollection bad(TSampleFont::StaticClass()); }, EInvalidCast);
}

} // namespace
} // namespace velmora
