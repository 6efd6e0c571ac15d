// TComponent: the persistent object that owns others, has a name unique among
// its owner's components, hears of its neighbours' arrival and removal, and
// is what form files store.
//
// Ownership: a component created with an owner is freed by it; `delete` on a
// component frees it early and takes it out of its owner. Before it goes,
// every component that asked for FreeNotification and, through the owner,
// every other component of that owner gets Notification(it, opRemove), so
// references to it can be cleared.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"

#include <functional>
#include <vector>

namespace velmora {

class TReader;
class TWriter;

VELMORA_ENUM(TOperation, opInsert, opRemove);

VELMORA_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
             csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance);
using TComponentState = TSet<TComponentStateItem>;

VELMORA_ENUM(TComponentStyleItem, csInheritable, csCheckPropAvail, csSubComponent, csTransient);
using TComponentStyle = TSet<TComponentStyleItem>;

using TComponentName = String;

class TComponent;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TComponent, TPersistent)
public:
    // The virtual constructor: every component class is made with its owner
    // (null for none).
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* GetOwner() const override { return FOwner; }
    Integer GetComponentCount() const { return static_cast<Integer>(FComponents.size()); }
    // Raises EListError for an index outside 0..ComponentCount-1.
    TComponent* GetComponents(Integer Index) const;
    // Position in the owner's list; -1 without an owner.
    Integer GetComponentIndex() const;
    void SetComponentIndex(Integer Value);

    const String& GetName() const { return FName; }
    // Raises EComponentError when the name is not an identifier (SInvalidName)
    // or another component of the owner already has it (SDuplicateName; names
    // compare without regard to case). An empty name is allowed.
    virtual void SetName(const String& NewName);
    NativeInt GetTag() const { return FTag; }
    void SetTag(NativeInt Value) { FTag = Value; }
    // The designer's position of a non-visual component: left in the low and
    // top in the high 16 bits. Streamed as Left and Top.
    LongInt GetDesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(LongInt Value) { FDesignInfo = Value; }
    TComponentState GetComponentState() const { return FComponentState; }
    TComponentStyle GetComponentStyle() const { return FComponentStyle; }

    // The owned component of that name (any case); null when none or empty.
    TComponent* FindComponent(const String& AName) const;
    // Makes this component the owner of AComponent (taking it from its old
    // owner); the name must be unique here. Sends opInsert.
    void InsertComponent(TComponent* AComponent);
    // Sends opRemove and gives AComponent up; it then has no owner.
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, last first.
    void DestroyComponents();
    // Marks this component and its owned components as being destroyed.
    void Destroying();

    // AComponent is told (Notification opRemove) when this component goes,
    // and the other way round; used for references across owners.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    // Whether any component asked to hear when this one goes.
    bool HasFreeNotifications() const { return !FFreeNotifies.empty(); }

    String GetNamePath() const override;
    // A component streamed as part of its owner's properties, not on its own.
    void SetSubComponent(bool IsSubComponent);

    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value);
    void SetAncestor(bool Value);
    void SetDesignInstance(bool Value);

    // Form-file structure. GetChildren lists the components written inside
    // this one (none by default); the reader gives children their parent and
    // order through SetParentComponent and SetChildOrder.
    virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent* Child, Integer Order);
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }
    virtual void SetParentComponent(TComponent* Value);
    virtual void ReadState(TReader* Reader);
    virtual void WriteState(TWriter* Writer);

    // Called once the component and the whole form it belongs to are read
    // and their references resolved; clears csLoading.
    virtual void Loaded();
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Raises EComponentError(SDuplicateName) when AComponent, owned here, is
    // to take a name another owned component has.
    virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
    virtual void ValidateContainer(TComponent* AComponent);
    virtual void ValidateInsert(TComponent* AComponent);
    virtual void Updating();
    virtual void Updated();

protected:
    void ChangeName(const String& NewName);
    void DefineProperties(TFiler* Filer) override;
    void BeforeDestruction() override;
    void Loading();

    TComponentState FComponentState;
    TComponentStyle FComponentStyle{csInheritable};

    friend class TReader;
    friend class TWriter;

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void AddFreeLink(TComponent* AComponent);
    void DropFreeLink(TComponent* AComponent);
    void AnnounceRemoval();

    TComponent* FOwner = nullptr;
    String FName;
    NativeInt FTag = 0;
    LongInt FDesignInfo = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FRemovalAnnounced = false;
};

// A metaclass of components: creates an instance of the exact class with an
// owner, as the platform's `TComponentClass(C).Create(AOwner)`.
class TComponentClass {
public:
    TComponentClass() = default;
    // Raises EInvalidCast when the class is not a component class.
    TComponentClass(TClass AClass);
    // Raises EComponentError for a class that cannot be made (abstract).
    TComponent* Create(TComponent* AOwner) const;
    TClass ClassInfo() const { return FClass; }
    operator TClass() const { return FClass; }
    const TClassInfo* operator->() const { return FClass; }
    explicit operator bool() const { return FClass != nullptr; }

private:
    TClass FClass = nullptr;
};

// Identifier rules of component names: a letter or underscore, then letters,
// digits and underscores.
bool IsValidComponentName(const String& Name);

// A persistent object that implements interfaces (reached with Supports)
// without reference counts deciding its lifetime.
class TInterfacedPersistent : public TPersistent {
    VELMORA_CLASS(TInterfacedPersistent, TPersistent)
};

} // namespace velmora
