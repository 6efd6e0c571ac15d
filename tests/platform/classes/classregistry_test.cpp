#include "platform/classes/classregistry.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/classes/samples.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

using namespace sample;

// A second family with a class named as one of the first, for class groups.
namespace other {
class TSampleSquare : public TComponent {
    VELMORA_CLASS(TSampleSquare, TComponent)
public:
    using TComponent::TComponent;
};
} // namespace other

class ClassRegistryTest : public test::VelmoraTest {};

TEST_F(ClassRegistryTest, UnitsRegisterTheirClassesAtStartUp) {
    // The example family's unit registered its classes with their ancestors.
    EXPECT_EQ(FindClass(u"tsamplecircle"), TSampleCircle::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleShape"), TSampleShape::StaticClass());
    EXPECT_EQ(GetClass(u"TComponent"), TComponent::StaticClass());
    TComponentClass cls(FindClass(u"TSampleCircle"));
    std::unique_ptr<TComponent> made(cls.Create(nullptr));
    EXPECT_EQ(made->ClassName(), u"TSampleCircle");
}

TEST_F(ClassRegistryTest, RegisterUnregisterAndDuplicates) {
    EXPECT_EQ(GetClass(u"TSampleSquare"), nullptr);
    RegisterClasses({TSampleSquare::StaticClass(), TSampleFont::StaticClass()});
    EXPECT_EQ(FindClass(u"TSAMPLESQUARE"), TSampleSquare::StaticClass());
    RegisterClass(TSampleSquare::StaticClass()); // again: nothing happens
    UnRegisterClass(TSampleSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleSquare"), nullptr);
    try {
        FindClass(u"TSampleSquare");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), u"Class TSampleSquare not found");
    }
    // Another class of a registered name in the same group.
    RegisterClass(TSampleSquare::StaticClass());
    try {
        RegisterClass(other::TSampleSquare::StaticClass());
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Message(), u"A class named TSampleSquare already exists");
    }
}

TEST_F(ClassRegistryTest, GroupsKeepClassesOfTheSameNameApart) {
    // The group the units activated at start-up (the controls' group).
    const TPersistentClass active = ActivateClassGroup(TPersistent::StaticClass());
    ActivateClassGroup(active);
    StartClassGroup(TSampleShape::StaticClass());
    RegisterClass(TSampleSquare::StaticClass());
    RegisterClass(other::TSampleSquare::StaticClass()); // base group: no clash
    EXPECT_EQ(ClassGroupOf(TSampleSquare::StaticClass()), TSampleShape::StaticClass());
    // Classes registered before the group started moved into it.
    EXPECT_EQ(ClassGroupOf(TSampleCircle::StaticClass()), TSampleShape::StaticClass());
    // The shape group is not active yet: the base group's class is found.
    EXPECT_EQ(GetClass(u"TSampleSquare"), other::TSampleSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleCircle"), nullptr);
    EXPECT_EQ(ActivateClassGroup(TSampleShape::StaticClass()), active);
    EXPECT_EQ(GetClass(u"TSampleSquare"), TSampleSquare::StaticClass());

    // A class outside the hierarchy joins the group.
    GroupDescendentsWith(TSampleFont::StaticClass(), TSampleShape::StaticClass());
    RegisterClass(TSampleFont::StaticClass());
    EXPECT_EQ(ClassGroupOf(TSampleFont::StaticClass()), TSampleShape::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleFont"), TSampleFont::StaticClass());
}

TEST_F(ClassRegistryTest, AFinderListsTheClassesOfItsGroups) {
    auto listed = [](const TClassFinder& Finder) {
        std::vector<TPersistentClass> classes;
        Finder.GetClasses([&](TPersistentClass c) { classes.push_back(c); });
        return classes;
    };
    auto holds = [](const std::vector<TPersistentClass>& Classes, TPersistentClass c) {
        return std::count(Classes.begin(), Classes.end(), c);
    };
    RegisterClass(TSampleSquare::StaticClass());
    std::vector<TPersistentClass> base = listed(TClassFinder());
    EXPECT_EQ(holds(base, TSampleSquare::StaticClass()), 1);
    EXPECT_EQ(holds(base, TSampleShape::StaticClass()), 1) << "ancestors are registered too, once";
    EXPECT_EQ(TClassFinder().GetClass(u"tsamplesquare"), TSampleSquare::StaticClass());

    // A group not active is listed only when asked for by a class of it.
    StartClassGroup(TSampleShape::StaticClass());
    RegisterClass(other::TSampleSquare::StaticClass());
    EXPECT_EQ(holds(listed(TClassFinder()), TSampleSquare::StaticClass()), 0);
    EXPECT_EQ(TClassFinder().GetClass(u"TSampleSquare"), other::TSampleSquare::StaticClass());
    std::vector<TPersistentClass> shapes = listed(TClassFinder(TSampleCircle::StaticClass()));
    EXPECT_EQ(holds(shapes, TSampleSquare::StaticClass()), 1);
    EXPECT_EQ(holds(shapes, other::TSampleSquare::StaticClass()), 1) << "the base group is always listed";
    EXPECT_EQ(TClassFinder(TSampleCircle::StaticClass()).GetClass(u"TSampleFont"), nullptr);
    ActivateClassGroup(TSampleShape::StaticClass());
    EXPECT_EQ(holds(listed(TClassFinder(nullptr, true)), TSampleSquare::StaticClass()), 1);
}

TEST_F(ClassRegistryTest, EachTestStartsFromTheSameRegistry) {
    // The previous tests' registrations and groups are gone.
    EXPECT_EQ(GetClass(u"TSampleSquare"), nullptr);
    EXPECT_EQ(ClassGroupOf(TSampleCircle::StaticClass()), TPersistent::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleCircle"), TSampleCircle::StaticClass());
}

} // namespace
} // namespace velmora
