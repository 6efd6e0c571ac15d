/*
 * Checks how components own, name, announce and create one another. The tests build small trees of
 * TGadget and TWatcher and read the effects back through the owner's list or through the watcher.
 * TWatcher turns each notice into a log entry and drops its link when the linked component goes,
 * so a test can see both who was told and in what state the dying component was. Children made
 * with new belong to the owner passed to them and are deleted either early by the test or by that
 * owner.
 */
#include "platform/classes/component.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// A component that keeps a reference to another and records what it hears.
class TWatcher : public TComponent {
    VELMORA_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    TComponent* FLink = nullptr;
    // Borrowed, and null means nothing is recorded. The vector has to outlive the watcher, which
    // is why the removal test declares it before the form.
    std::vector<std::pair<TComponent*, TOperation>>* Log = nullptr;
    String SeenClassOfRemoved;

    // Registering with the target is what brings the removal notice when the two have no common
    // owner. A null target only clears the link.
    void SetLink(TComponent* c) {
        FLink = c;
        if (c) c->FreeNotification(this);
    }
    // ClassName is asked for during the notice itself, so the recorded name shows whether the
    // component still has its full type at that moment.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Log) Log->push_back({AComponent, Operation});
        if (Operation == opRemove && AComponent == FLink) {
            FLink = nullptr;
            SeenClassOfRemoved = AComponent->ClassName();
        }
    }
};

class TGadget : public TComponent {
    VELMORA_CLASS(TGadget, TComponent)
public:
    using TComponent::TComponent;
};

class ComponentTest : public test::VelmoraTest {};

TEST_F(ComponentTest, OwnerListsAndFreesItsComponents) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* a = new TGadget(owner.get());
    auto* b = new TGadget(owner.get());
    a->SetName(u"Alpha");
    b->SetName(u"Beta");
    ASSERT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponents(0), a);
    EXPECT_EQ(a->GetOwner(), owner.get());
    EXPECT_EQ(b->GetComponentIndex(), 1);
    EXPECT_EQ(owner->FindComponent(u"BETA"), b);
    EXPECT_EQ(owner->FindComponent(u""), nullptr);
    EXPECT_THROW(owner->GetComponents(2), EListError);

    // Moves b from index 1 to 0, which pushes a back to index 1.
    b->SetComponentIndex(0);
    EXPECT_EQ(owner->GetComponents(0), b);

    delete a; // freed early: leaves its owner
    EXPECT_EQ(owner->GetComponentCount(), 1);
    EXPECT_EQ(owner->FindComponent(u"Alpha"), nullptr);
    // b is freed with its owner (LeakSanitizer checks it).
}

TEST_F(ComponentTest, NamesAreCheckedForFormAndUniqueness) {
    TComponent owner(nullptr);
    auto* a = new TGadget(&owner);
    auto* b = new TGadget(&owner);
    a->SetName(u"Edit1");
    struct Case {
        const Char* name;
        const Char* message; // null: accepted
    } cases[] = {
        {u"edit1", u"A component named edit1 already exists"},
        {u"1Edit", u"'1Edit' is not a valid component name"},
        {u"Edit 2", u"'Edit 2' is not a valid component name"},
        {u"_Edit2", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        // Narrows the name one character at a time, which works because these names are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<Char>::length(c.name)));
        if (c.message) {
            try {
                b->SetName(c.name);
                // Records the failure without leaving the test, so the remaining names are still
                // tried.
                ADD_FAILURE() << "accepted";
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
        } else {
            EXPECT_NO_THROW(b->SetName(c.name));
            EXPECT_EQ(b->GetName(), c.name);
        }
    }
    // A change of case only is a rename to the same name.
    EXPECT_NO_THROW(a->SetName(u"EDIT1"));
    // A component with a taken name cannot join.
    TComponent other(nullptr);
    auto* c = new TGadget(&other);
    c->SetName(u"Edit1");
    // The name has to be checked before c leaves its old owner. Otherwise a refused insertion
    // would leave c with no owner to free it.
    EXPECT_THROW(owner.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->GetOwner(), &other);
}

TEST_F(ComponentTest, RemovalNotifiesOwnerSiblingsAndFreeNotifiers) {
    std::vector<std::pair<TComponent*, TOperation>> log;
    TComponent form(nullptr);
    auto* watcher = new TWatcher(&form);
    // Attached only after construction, so the watcher's own insertion cannot appear in the log.
    watcher->Log = &log;
    auto* sibling = new TGadget(&form);
    ASSERT_EQ(log.size(), 1u); // the sibling's insertion, told through the owner
    EXPECT_EQ(log[0], std::make_pair(static_cast<TComponent*>(sibling), opInsert));

    // A reference across owners is cleared through FreeNotification, while
    // the dying component is still whole.
    auto* outside = new TGadget(nullptr);
    watcher->SetLink(outside);
    log.clear();
    delete outside;
    EXPECT_EQ(watcher->FLink, nullptr);
    EXPECT_EQ(watcher->SeenClassOfRemoved, u"TGadget");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, opRemove);

    // A sibling is announced through the owner.
    watcher->FLink = sibling;
    // The link above was assigned directly, without SetLink, so this removal can reach the watcher
    // only through the shared owner.
    log.clear();
    delete sibling;
    EXPECT_EQ(watcher->FLink, nullptr);
    EXPECT_EQ(log.size(), 1u);

    // A watcher freed first is forgotten by what it watched.
    auto* target = new TGadget(nullptr);
    watcher->SetLink(target);
    delete watcher;
    delete target; // must not notify the freed watcher (ASan would see it)
}

TEST_F(ComponentTest, StackComponentStillLeavesItsOwner) {
    TComponent owner(nullptr);
    {
        // The inner scope ends first, and the destructor must take the component off the list. An
        // owner that still listed it would later delete an object on the stack.
        TGadget local(&owner);
        EXPECT_EQ(owner.GetComponentCount(), 1);
    }
    EXPECT_EQ(owner.GetComponentCount(), 0);
}

TEST_F(ComponentTest, StateFlagsAndDesigningReachChildren) {
    TComponent owner(nullptr);
    auto* child = new TGadget(&owner);
    owner.SetDesigning(true);
    EXPECT_TRUE(child->GetComponentState().Contains(csDesigning));
    // Created after the flag was set, so it has to pick the flag up on joining its owner.
    auto* late = new TGadget(&owner);
    EXPECT_TRUE(late->GetComponentState().Contains(csDesigning));
    owner.Updating();
    EXPECT_TRUE(owner.GetComponentState().Contains(csUpdating));
    owner.Updated();
    EXPECT_FALSE(owner.GetComponentState().Contains(csUpdating));
}

TEST_F(ComponentTest, MetaclassCreatesTheExactClassWithOwner) {
    TComponent owner(nullptr);
    TComponentClass cls(TGadget::StaticClass());
    TComponent* made = cls.Create(&owner);
    EXPECT_EQ(made->ClassType(), TGadget::StaticClass());
    EXPECT_EQ(made->GetOwner(), &owner);
    // TPersistent is not a kind of TComponent, so the wrapper refuses it at construction, before
    // Create could be called.
    EXPECT_THROW({ TComponentClass bad(TPersistent::StaticClass()); }, EInvalidCast);
}

} // namespace
} // namespace velmora
