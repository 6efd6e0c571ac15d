#include "platform/classes/classregistry.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/classes/samples.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using namespace sample;

// A second family with a class named as one of the first, for class groups.
namespace other {
class TSampleCircle : public TComponent {
    VELMORA_CLASS(TSampleCircle, TComponent)
public:
    using TComponent::TComponent;
};
} // namespace other

class ClassRegistryTest : public test::VelmoraTest {};

TEST_F(ClassRegistryTest, FindsRegisteredClassesByNameWithAncestors) {
    EXPECT_EQ(GetClass(u"TSampleCircle"), nullptr);
    RegisterClasses({TSampleCircle::StaticClass(), TSampleFont::StaticClass()});
    EXPECT_EQ(FindClass(u"tsamplecircle"), TSampleCircle::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleShape"), TSampleShape::StaticClass()); // the ancestor came along
    EXPECT_EQ(GetClass(u"TComponent"), TComponent::StaticClass());
    RegisterClass(TSampleCircle::StaticClass()); // again: nothing happens

    TComponentClass cls(FindClass(u"TSampleCircle"));
    std::unique_ptr<TComponent> made(cls.Create(nullptr));
    EXPECT_EQ(made->ClassName(), u"TSampleCircle");

    UnRegisterClass(TSampleCircle::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleCircle"), nullptr);
    try {
        FindClass(u"TSampleCircle");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), u"Class TSampleCircle not found");
    }
    // Another class of a registered name in the same group.
    RegisterClass(TSampleCircle::StaticClass());
    EXPECT_THROW(RegisterClass(other::TSampleCircle::StaticClass()), EFilerError);
}

TEST_F(ClassRegistryTest, GroupsKeepClassesOfTheSameNameApart) {
    StartClassGroup(TSampleShape::StaticClass());
    RegisterClass(TSampleCircle::StaticClass());
    RegisterClass(other::TSampleCircle::StaticClass()); // base group: no clash
    EXPECT_EQ(ClassGroupOf(TSampleCircle::StaticClass()), TSampleShape::StaticClass());
    // The shape group is not active yet: the base group's class is found.
    EXPECT_EQ(GetClass(u"TSampleCircle"), other::TSampleCircle::StaticClass());
    EXPECT_EQ(ActivateClassGroup(TSampleShape::StaticClass()), TPersistent::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleCircle"), TSampleCircle::StaticClass());

    // A class outside the hierarchy joins the group.
    GroupDescendentsWith(TSampleFont::StaticClass(), TSampleShape::StaticClass());
    RegisterClass(TSampleFont::StaticClass());
    EXPECT_EQ(ClassGroupOf(TSampleFont::StaticClass()), TSampleShape::StaticClass());
    EXPECT_EQ(GetClass(u"TSampleFont"), TSampleFont::StaticClass());
}

TEST_F(ClassRegistryTest, EachTestStartsFromTheSameRegistry) {
    // The previous tests' registrations and groups are gone.
    EXPECT_EQ(GetClass(u"TSampleCircle"), nullptr);
    EXPECT_EQ(ClassGroupOf(TSampleCircle::StaticClass()), TPersistent::StaticClass());
}

} // namespace
} // namespace velmora
