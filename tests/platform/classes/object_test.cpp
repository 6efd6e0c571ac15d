/*
 * Checks class information, checked casts and the Assign error on a small chain from TPersistent
 * over TShape to TCircle, whose classes add nothing but their VELMORA_CLASS entry.
 */
#include "platform/classes/persistent.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

class TShape : public TPersistent {
    VELMORA_CLASS(TShape, TPersistent)
};

class TCircle : public TShape {
    VELMORA_CLASS(TCircle, TShape)
};

class ObjectTest : public test::VelmoraTest {};

TEST_F(ObjectTest, ClassInfoFollowsTheParentChain) {
    TCircle c;
    TObject* o = &c;
    EXPECT_EQ(o->ClassName(), u"TCircle");
    EXPECT_EQ(o->ClassParent(), TShape::StaticClass());
    EXPECT_TRUE(o->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(TCircle::StaticClass()));
    // Class names are compared without regard to case.
    EXPECT_TRUE(o->ClassNameIs(u"tcircle"));
    // The caller owns the object that CreateDefault returns, so it goes straight into a smart
    // pointer.
    std::unique_ptr<TObject> made(TCircle::StaticClass()->CreateDefault());
    EXPECT_EQ(made->ClassType(), TCircle::StaticClass());
}

TEST_F(ObjectTest, CheckedCastRaisesOnWrongClass) {
    TShape s;
    EXPECT_EQ(As<TShape>(static_cast<TObject*>(&s)), &s);
    EXPECT_THROW(As<TCircle>(static_cast<TObject*>(&s)), EInvalidCast);
    // A null pointer belongs to no wrong class, so the cast passes it through instead of raising.
    EXPECT_EQ(As<TCircle>(static_cast<TObject*>(nullptr)), nullptr);
}

TEST_F(ObjectTest, AssignWithoutSupportNamesBothClasses) {
    TShape s;
    TCircle c;
    try {
        s.Assign(&c);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TCircle to a TShape");
    }
}

} // namespace
} // namespace velmora
