// The class registry: classes found by name when form files are read and
// when code asks for a class it does not link. Registered classes fall into
// class groups (a group holds the descendants of its group classes); only the
// classes of active groups are found, so two groups may each have a class of
// the same name.
#pragma once

#include "platform/rtl/object.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace velmora {

using TPersistentClass = TClass;

// Registers the class and its ancestors up to TPersistent, each in its group.
// Registering the same class again does nothing; another class of the same
// name in the same group raises EFilerError (SDuplicateClass).
void RegisterClass(TPersistentClass AClass);
void RegisterClasses(std::initializer_list<TPersistentClass> AClasses);
void UnRegisterClass(TPersistentClass AClass);
void UnRegisterClasses(std::initializer_list<TPersistentClass> AClasses);

// The registered class of that name (any case) in an active group: null when
// none, or EClassNotFound (SClassNotFound) from FindClass.
TPersistentClass GetClass(const String& AClassName);
TPersistentClass FindClass(const String& ClassName);

// Starts a group holding AClass and its descendants.
void StartClassGroup(TPersistentClass AClass);
// Puts AClass and its descendants into the group AClassGroup belongs to.
void GroupDescendentsWith(TPersistentClass AClass, TPersistentClass AClassGroup);
// Makes the group of AClass the one whose classes are found (the base group,
// of TPersistent, always is). Answers the first group class of the group that
// was active before.
TPersistentClass ActivateClassGroup(TPersistentClass AClass);
// The first group class of the group AClass belongs to.
TPersistentClass ClassGroupOf(TPersistentClass AClass);

using TGetClass = std::function<void(TPersistentClass AClass)>;

// Lists and finds the registered classes of some class groups: the base
// group, the group of AClass (of the active group when null) and, with
// AIncludeActiveGroups, every active group. The groups are those at
// construction; classes registered later into them are seen.
class TClassFinder {
public:
    explicit TClassFinder(TPersistentClass AClass = nullptr, bool AIncludeActiveGroups = false);
    // Calls Proc for every class of the groups, in the order of registration
    // within a group, each class once.
    void GetClasses(const TGetClass& Proc) const;
    // The class of that name (any case) in the groups, or null.
    TPersistentClass GetClass(const String& AClassName) const;

private:
    std::vector<TPersistentClass> FGroupClasses; // a group class of each group
};

namespace detail {
// Tests restore the registry to what it was before them.
struct TClassRegistryState;
TClassRegistryState* SaveClassRegistry();
void RestoreClassRegistry(const TClassRegistryState* State);
} // namespace detail

} // namespace velmora
