/*
 * Keeps the list of class groups and finds registered classes in them by name. Group 0, built
 * around TPersistent, stays active; groups added by StartClassGroup begin inactive until
 * ActivateClassGroup picks one. A class falls to the group that holds its nearest ancestor among
 * the group classes, so both functions that add group classes end with Regroup, which moves
 * classes registered earlier. GetClass looks in active groups only, while TClassFinder looks in
 * the groups it chose at construction. The helpers in the unnamed namespace take no lock
 * themselves: their callers must hold it.
 */
#include "platform/classes/classregistry.h"

#include "platform/classes/msgfmt.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <mutex>

namespace velmora {

namespace detail {

struct TClassGroup {
    std::vector<TClass> GroupClasses;
    std::vector<TClass> Classes;
    TNameMap<TClass> ByName;
    bool Active = false;

    void Add(TClass c) {
        Classes.push_back(c);
        // emplace leaves an existing entry alone, so callers check the name first; otherwise the
        // class would be listed in Classes without being found by name.
        ByName.emplace(c->Name, c);
    }
    void Drop(TClass c) {
        Classes.erase(std::remove(Classes.begin(), Classes.end(), c), Classes.end());
        auto it = ByName.find(c->Name);
        // The name may map to another class of the same name, whose entry must stay. This also
        // lets UnRegisterClass call Drop on groups that never held the class.
        if (it != ByName.end() && it->second == c) ByName.erase(it);
    }
};

struct TClassRegistryState {
    std::vector<TClassGroup> Groups;
};

} // namespace detail

namespace {

using detail::TClassGroup;

std::recursive_mutex& Lock() {
    static std::recursive_mutex m;
    return m;
}

// Built on first use, so classes can be registered while static objects of other source files are
// still being initialised. Group 0 exists from then on, which gives GroupIndexOf a valid answer in
// every case.
std::vector<TClassGroup>& Groups() {
    static std::vector<TClassGroup> groups = [] {
        std::vector<TClassGroup> g(1);
        g[0].GroupClasses.push_back(TPersistent::StaticClass());
        g[0].Active = true;
        return g;
    }();
    return groups;
}

// Counts the class itself and its ancestors: of two ancestors of one class, the one with the
// greater depth is the nearer.
int Depth(TClass c) {
    int d = 0;
    for (; c; c = c->Parent) ++d;
    return d;
}

// The group a class falls into: the one with the nearest group class among
// its ancestors; the base group when none.
size_t GroupIndexOf(TClass c) {
    auto& groups = Groups();
    size_t best = 0;
    int bestDepth = -1;
    // If group 0 holds TPersistent and group 1 one of its direct descendants, a class derived from
    // that descendant matches both; the descendant is one deeper, so group 1 wins. The strict
    // comparison gives a tie to the earlier group.
    for (size_t i = 0; i < groups.size(); ++i)
        for (TClass g : groups[i].GroupClasses)
            if (c->InheritsFrom(g) && Depth(g) > bestDepth) {
                best = i;
                bestDepth = Depth(g);
            }
    return best;
}

// Moves registered classes into the group they now belong to.
void Regroup() {
    auto& groups = Groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        // A copy, because Drop and Add change the lists while the loop runs.
        std::vector<TClass> classes = groups[i].Classes;
        for (TClass c : classes) {
            size_t target = GroupIndexOf(c);
            if (target == i) continue;
            groups[i].Drop(c);
            // A class whose name is already taken in the target group is not added there. Having
            // been dropped from its old group, it is then no longer registered at all.
            if (!groups[target].ByName.count(c->Name)) groups[target].Add(c);
        }
    }
}

void RegisterOne(TClass c) {
    TClassGroup& g = Groups()[GroupIndexOf(c)];
    auto it = g.ByName.find(c->Name);
    if (it != g.ByName.end()) {
        if (it->second == c) return;
        throw EFilerError(detail::FormatMsg(SDuplicateClass, {String(c->Name)}));
    }
    g.Add(c);
}

} // namespace

void RegisterClass(TPersistentClass AClass) {
    if (!AClass) return;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Goes from the class up to its ancestors, each placed by its own nearest group class. If an
    // ancestor's name clashes, the exception leaves the classes below it registered.
    for (TClass c = AClass; c && c != TPersistent::StaticClass(); c = c->Parent) RegisterOne(c);
}

void RegisterClasses(std::initializer_list<TPersistentClass> AClasses) {
    for (TClass c : AClasses) RegisterClass(c);
}

void UnRegisterClass(TPersistentClass AClass) {
    if (!AClass) return;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Takes out the class alone; ancestors that RegisterClass added with it stay.
    for (TClassGroup& g : Groups()) g.Drop(AClass);
}

void UnRegisterClasses(std::initializer_list<TPersistentClass> AClasses) {
    for (TClass c : AClasses) UnRegisterClass(c);
}

TPersistentClass GetClass(const String& AClassName) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The active group first, then the base group.
    auto& groups = Groups();
    for (size_t n = 0; n < groups.size(); ++n) {
        // Starts at group 1 and ends with group 0: three groups are visited as 1, 2, 0, and a lone
        // base group as 0. A class in the active group thus hides a namesake in the base group.
        const TClassGroup& g = groups[(n + 1) % groups.size()];
        if (!g.Active) continue;
        auto it = g.ByName.find(AClassName);
        if (it != g.ByName.end()) return it->second;
    }
    return nullptr;
}

TPersistentClass FindClass(const String& ClassName) {
    TClass c = GetClass(ClassName);
    if (!c) throw EClassNotFound(detail::FormatMsg(SClassNotFound, {ClassName}));
    return c;
}

void StartClassGroup(TPersistentClass AClass) {
    if (!AClass) return;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (const TClassGroup& g : Groups())
        if (std::find(g.GroupClasses.begin(), g.GroupClasses.end(), AClass) != g.GroupClasses.end()) return;
    TClassGroup g;
    g.GroupClasses.push_back(AClass);
    // The list may be reallocated here, so no reference to a group may be kept across this call.
    Groups().push_back(std::move(g));
    Regroup();
}

void GroupDescendentsWith(TPersistentClass AClass, TPersistentClass AClassGroup) {
    if (!AClass || !AClassGroup) return;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Appending AClass leaves the group's first group class as it was. TClassFinder and
    // ClassGroupOf identify a group by that first class, so it must not change.
    TClassGroup& target = Groups()[GroupIndexOf(AClassGroup)];
    if (std::find(target.GroupClasses.begin(), target.GroupClasses.end(), AClass) == target.GroupClasses.end())
        target.GroupClasses.push_back(AClass);
    Regroup();
}

TPersistentClass ActivateClassGroup(TPersistentClass AClass) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& groups = Groups();
    TClass previous = groups[0].GroupClasses.front();
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i].Active) {
            previous = groups[i].GroupClasses.front();
            break;
        }
    // A null class only asks which group is active and changes nothing.
    if (!AClass) return previous;
    size_t chosen = GroupIndexOf(AClass);
    // Starts at 1 so that the base group is never switched off. A class that falls into the base
    // group (chosen is 0) makes the others inactive.
    for (size_t i = 1; i < groups.size(); ++i) groups[i].Active = i == chosen;
    return previous;
}

TPersistentClass ClassGroupOf(TPersistentClass AClass) {
    if (!AClass) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Groups()[GroupIndexOf(AClass)].GroupClasses.front();
}

TClassFinder::TClassFinder(TPersistentClass AClass, bool AIncludeActiveGroups) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& groups = Groups();
    auto add = [this](const TClassGroup& g) {
        TClass key = g.GroupClasses.front();
        if (std::find(FGroupClasses.begin(), FGroupClasses.end(), key) == FGroupClasses.end())
            FGroupClasses.push_back(key);
    };
    add(groups[0]);
    if (AClass) {
        add(groups[GroupIndexOf(AClass)]);
    } else {
        for (size_t i = 1; i < groups.size(); ++i)
            if (groups[i].Active) {
                add(groups[i]);
                break;
            }
    }
    if (AIncludeActiveGroups)
        for (const TClassGroup& g : groups)
            if (g.Active) add(g);
}

void TClassFinder::GetClasses(const TGetClass& Proc) const {
    // Collected under the lock and passed on after it is released, so what Proc registers or
    // unregisters does not alter this run.
    std::vector<TClass> classes;
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        for (TClass key : FGroupClasses)
            for (const TClassGroup& g : Groups())
                if (g.GroupClasses.front() == key)
                    for (TClass c : g.Classes)
                        if (std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
    }
    // Outside the lock: Proc may register classes itself.
    for (TClass c : classes) Proc(c);
}

// Unlike the global GetClass, this ignores whether a group is active, and it searches the base
// group first.
TPersistentClass TClassFinder::GetClass(const String& AClassName) const {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (TClass key : FGroupClasses)
        for (const TClassGroup& g : Groups())
            if (g.GroupClasses.front() == key) {
                auto it = g.ByName.find(AClassName);
                if (it != g.ByName.end()) return it->second;
            }
    return nullptr;
}

namespace detail {

// The state is a full copy that the caller owns; restoring copies it back without freeing it, so
// one state can be restored more than once.
TClassRegistryState* SaveClassRegistry() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto* s = new TClassRegistryState;
    s->Groups = Groups();
    return s;
}

void RestoreClassRegistry(const TClassRegistryState* State) {
    if (!State) return;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Groups() = State->Groups;
}

} // namespace detail

} // namespace velmora
