/*
 * Checks that a loaded style takes its element sizes from a live object tree, and that the tree
 * can be reached and rebuilt by name. The style's source holds two TSeStyle trees, the live one
 * and a clean copy. An edit to the live tree shows in GetElementSize at once, while an edit to the
 * clean copy shows after ResetStyle has copied it over. The tests therefore edit one tree, reset,
 * and compare it with the other.
 */
#include "platform/graphics/stylesource.h"

#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles.h"
#include "platform/windows/screen.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

class StyleSourceTest : public test::VelmoraTest {
protected:
    // The cast gives null for a style of another class, so the result is asserted before its first
    // use below.
    TCustomStyle* Slate() { return dynamic_cast<TCustomStyle*>(TStyleManager::Style(u"Velmora Slate")); }
    TSize SizeOf(TCustomStyleServices* Style, TThemedWindow Part, Integer DPI = 0) {
        // A size left unwritten stays at -1 by -1 and cannot pass for a real one.
        TSize size{-1, -1};
        EXPECT_TRUE(Style->GetElementSize(nullptr, Style->GetElementDetails(Part), esActual, size, DPI));
        return size;
    }
};

TEST_F(StyleSourceTest, TitleBarSizesComeFromTheLiveStyleInPixels) {
    TCustomStyle* slate = Slate();
    ASSERT_NE(slate, nullptr);
    ASSERT_NE(slate->GetSource(), nullptr);
    const struct {
        TThemedWindow Part;
        TSize Size;
    } cases[] = {
        {twCaptionActive, {1, 22}},        {twSmallCaptionActive, {1, 17}}, {twSysButtonNormal, {20, 20}},
        {twCloseButtonHot, {28, 20}},      {twMinButtonNormal, {28, 20}},   {twSmallCloseButtonNormal, {20, 16}},
        {twFrameLeftActive, {4, 4}},
    };
    // The same table serves both resolutions: a close button is 28 by 20 at 96 dpi and still 28 by
    // 20 at 192.
    for (Integer dpi : {96, 192}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, part " << Integer(c.Part));
            EXPECT_EQ(SizeOf(slate, c.Part, dpi), c.Size);
        }
    }
    // The system style scales its own designed sizes.
    EXPECT_EQ(SizeOf(TStyleManager::SystemStyle(), twCaptionActive, 192), (TSize{2, 44}));
    // A change to the live object shows; ResetStyle brings the clean copy back.
    TSeStyleSource* source = slate->GetSource();
    // Width alone changes, so the expected size goes from 28 by 20 to 40 by 20.
    source->GetStyle()->FindObject(u"btnClose")->SetWidth(40);
    EXPECT_EQ(SizeOf(slate, twCloseButtonNormal), (TSize{40, 20}));
    source->ResetStyle();
    EXPECT_EQ(SizeOf(slate, twCloseButtonNormal), (TSize{28, 20}));
    // This edits the other tree: the live caption keeps its height of 22 until the reset brings
    // the 30 across.
    source->GetCleanCopy()->FindObject(u"Caption")->SetHeight(30);
    EXPECT_EQ(SizeOf(slate, twCaptionInactive), (TSize{1, 22}));
    source->ResetStyle();
    EXPECT_EQ(SizeOf(slate, twCaptionInactive), (TSize{1, 30}));
}

TEST_F(StyleSourceTest, EngineMembersAreReachedByName) {
    TCustomStyleServices* slate = TStyleManager::Style(u"Velmora Slate");
    TObject* source = GetObjectField(slate, u"FSource");
    ASSERT_NE(source, nullptr);
    auto* copy = dynamic_cast<TSeStyle*>(GetObjectField(source, u"FCleanCopy"));
    ASSERT_NE(copy, nullptr);
    auto* bitmaps = dynamic_cast<TObjectList*>(GetObjectField(copy, u"FBitmaps"));
    auto* objects = dynamic_cast<TObjectList*>(GetObjectField(copy, u"FObjects"));
    ASSERT_NE(bitmaps, nullptr);
    ASSERT_NE(objects, nullptr);
    // The count is asserted first because item 0 is then fetched and cast without a check.
    ASSERT_EQ(bitmaps->GetCount(), 1);
    auto* atlas = static_cast<TBitmap*>(bitmaps->GetItems(0));
    EXPECT_GT(atlas->GetWidth(), 0);
    // Every bitmap link of every object names a rectangle inside the atlas.
    Integer links = 0;
    // A std::function is used so that the lambda can call itself for the components an object
    // owns.
    std::function<void(TComponent*)> walk = [&](TComponent* o) {
        EXPECT_NE(GetPropInfo(o, u"TextMarginRight"), nullptr) << std::string(o->ClassName().begin(), o->ClassName().end());
        // A null field is skipped, so an object need not have a link under each of these names.
        for (const Char* f : {u"FBitmap", u"FActiveBitmap", u"FBitmapPressed", u"FBitmapHot", u"FBitmapFocused",
                              u"FBitmapDisabled"})
            if (TObject* link = GetObjectField(o, f)) {
                ++links;
                const Int64 l = GetOrdProp(link, u"Left"), t = GetOrdProp(link, u"Top");
                const Int64 r = GetOrdProp(link, u"Right"), b = GetOrdProp(link, u"Bottom");
                // Right and bottom are exclusive: they may equal the atlas size, but an empty
                // rectangle fails.
                EXPECT_TRUE(0 <= l && l < r && r <= atlas->GetWidth() && 0 <= t && t < b && b <= atlas->GetHeight());
            }
        for (Integer i = 0; i < o->GetComponentCount(); ++i) walk(o->GetComponents(i));
    };
    for (Integer i = 0; i < objects->GetCount(); ++i) walk(static_cast<TComponent*>(objects->GetItems(i)));
    // The sum is 38. Without it the walk would also pass if it found no links.
    EXPECT_EQ(links, 1 + 2 * 2 + 7 * 4 + 5);
    // The class names a tool looks for.
    auto* sysMenu = copy->FindObject(u"btnSysMenu");
    ASSERT_NE(sysMenu, nullptr);
    EXPECT_EQ(sysMenu->ClassName(), u"TSeSystemButton");
    EXPECT_EQ(copy->FindObject(u"Caption")->ClassName(), u"TSeActiveBitmap");
    EXPECT_EQ(copy->FindObject(u"Frame")->ClassName(), u"TSeBitmapObject");
    EXPECT_EQ(copy->FindObject(u"PushButton")->ClassName(), u"TSeButtonObject");
    // ResetStyle is callable by name, not published.
    EXPECT_EQ(MethodAddress(source, u"ResetStyle"), nullptr);
    PMethodInfo reset = GetExtendedMethodInfo(source, u"ResetStyle");
    ASSERT_NE(reset, nullptr);
    // The width is set in the clean copy and read back from the live tree, which shows that the
    // invoked method really ran.
    sysMenu->SetWidth(50);
    InvokeMethod(source, reset, {});
    EXPECT_EQ(static_cast<TSeStyleSource*>(source)->GetStyle()->FindObject(u"btnSysMenu")->GetWidth(), 50);
    // The system style has no engine source.
    EXPECT_EQ(GetObjectField(TStyleManager::SystemStyle(), u"FSource"), nullptr);
}

TEST_F(StyleSourceTest, ResetStyleCopiesBitmapsAndObjectsAfresh) {
    TSeStyleSource* source = Slate()->GetSource();
    // This pointer is used again after ResetStyle, so the reset must refill the same TSeStyle
    // object, not replace it.
    TSeStyle* live = source->GetStyle();
    TSeStyle* clean = source->GetCleanCopy();
    auto* cleanAtlas = static_cast<TBitmap*>(clean->GetBitmaps()->GetItems(0));
    // Doubling the atlas and adding a second bitmap make the clean list differ from the live one
    // in both size and count.
    cleanAtlas->SetSize(cleanAtlas->GetWidth() * 2, cleanAtlas->GetHeight() * 2);
    clean->GetBitmaps()->Add(new TBitmap);
    source->ResetStyle();
    ASSERT_EQ(live->GetBitmaps()->GetCount(), 2);
    auto* liveAtlas = static_cast<TBitmap*>(live->GetBitmaps()->GetItems(0));
    EXPECT_NE(liveAtlas, cleanAtlas);
    EXPECT_EQ(liveAtlas->GetWidth(), cleanAtlas->GetWidth());
    // The objects are copies, with their parts and links.
    TSeStyleObject* liveClose = live->FindObject(u"btnClose");
    TSeStyleObject* cleanClose = clean->FindObject(u"btnClose");
    EXPECT_NE(liveClose, cleanClose);
    // The owner must be the live Window. A copy still owned by the clean tree's Window would fail
    // here.
    EXPECT_EQ(liveClose->GetOwner(), live->FindObject(u"Window"));
    EXPECT_EQ(static_cast<TSeSystemButton*>(liveClose)->GetBitmapHot()->GetRect(),
              static_cast<TSeSystemButton*>(cleanClose)->GetBitmapHot()->GetRect());
}

} // namespace
} // namespace velmora
