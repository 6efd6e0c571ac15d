/*
 * Checks the table that leads from a drawing object's handle back to the object. Each test builds
 * pens of a minimal subclass, looks them up with or without a kind filter, and passes their
 * handles to DeleteGdiObject. A lookup must fail once the object is gone, while a stock object
 * refuses deletion and stays findable.
 */
#include "platform/graphics/gdihandle.h"

#include "tests/support/fixture.h"

namespace velmora {
namespace {

class TTestPen : public TGdiObject {
public:
    TTestPen() : TGdiObject(gokPen) {}
};

using GdiObjectTest = test::VelmoraTest;

TEST_F(GdiObjectTest, HandlesFindTheirObjectOfTheRightKindOnly) {
    // Allocated with new and not deleted here, because DeleteGdiObject disposes of the pen through
    // its handle.
    auto* pen = new TTestPen;
    HGDIOBJ h = pen->Handle();
    EXPECT_EQ(TGdiObject::Find(h), pen);
    EXPECT_EQ(TGdiObject::Find(h, gokPen), pen);
    EXPECT_EQ(TGdiObject::Find(h, gokRegion), nullptr);
    EXPECT_EQ(TGdiObject::Find(ToGdiObj(pen->HandleAs<HPEN>()), gokPen), pen);
    EXPECT_TRUE(DeleteGdiObject(h));
}

TEST_F(GdiObjectTest, FreedNullAndMadeUpHandlesFindNothing) {
    auto* pen = new TTestPen;
    HGDIOBJ h = pen->Handle();
    Integer before = GdiObjectCount(gokPen);
    EXPECT_TRUE(DeleteGdiObject(h));
    EXPECT_EQ(GdiObjectCount(gokPen), before - 1);
    EXPECT_EQ(TGdiObject::Find(h), nullptr);
    EXPECT_FALSE(DeleteGdiObject(h)); // a second delete is refused, not a double free
    EXPECT_EQ(TGdiObject::Find(nullptr), nullptr);
    EXPECT_EQ(TGdiObject::Find(reinterpret_cast<HGDIOBJ>(std::uintptr_t(0x12345))), nullptr);
    // A new object never gets the handle of a freed one.
    TTestPen next;
    EXPECT_NE(next.Handle(), h);
}

TEST_F(GdiObjectTest, StockObjectsSurviveDelete) {
    TTestPen pen;
    // The pen lives on the stack, so only the stock flag makes the DeleteGdiObject call below
    // acceptable.
    pen.SetStock(true);
    EXPECT_FALSE(DeleteGdiObject(pen.Handle()));
    EXPECT_EQ(TGdiObject::Find(pen.Handle()), &pen);
}

} // namespace
} // namespace velmora
