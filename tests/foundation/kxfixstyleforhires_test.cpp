/*
 * Checks that a custom style is enlarged for high-resolution screens, judged by the sizes the
 * style reports and by its bitmap atlas. The fixture activates one custom style, records its
 * unscaled look and compares later looks with computed ones. ScaleStyle enlarges the style's clean
 * copy and the live style is rebuilt from it, so tests that scale more than once restore the style
 * sources in between. A fixer also remembers the styles it has dealt with, which is why fresh
 * fixers are made where a new start is needed.
 */
#include "foundation/kxfixstyleforhires.h"

#include "foundation/kxintl.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/stylesource.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// What the rescaling changes in the custom style, as a program sees it:
// the title bar's sizes the style answers, and the style's atlas.
struct TStyleLook {
    TSize Close, SysMenu, Caption;
    Integer AtlasWidth = 0, AtlasHeight = 0;
    // One comparison covers all five measures, so a size that scales while the atlas does not is
    // still caught.
    bool operator==(const TStyleLook&) const = default;
};

class KxFixStyleForHiResTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        TStyleManager::SetStyle(u"Velmora Slate");
        slate = dynamic_cast<TCustomStyle*>(TStyleManager::ActiveStyle());
        // The baseline can be read only after the style is active and before any fixer has scaled
        // it.
        unscaled = Look();
    }
    void TearDown() override {
        // Members are destroyed only after TearDown has returned, so the fixer is released by hand
        // while the base fixture is still set up.
        fixer.reset();
        VelmoraTest::TearDown();
    }
    TSize SizeOf(TThemedWindow Part) {
        TSize s;
        slate->GetElementSize(nullptr, slate->GetElementDetails(Part), esActual, s);
        return s;
    }
    TStyleLook Look() {
        // The atlas is looked up on each call, because scaling rebuilds the live style and a kept
        // pointer could go stale.
        auto* atlas = static_cast<TBitmap*>(slate->GetSource()->GetStyle()->GetBitmaps()->GetItems(0));
        return {SizeOf(twCloseButtonNormal), SizeOf(twSysButtonNormal), SizeOf(twCaptionActive), atlas->GetWidth(),
                atlas->GetHeight()};
    }
    TStyleLook ScaledTo(Integer ppi) {
        // MulDiv rounds to nearest: at 121 pixels per inch a width of 28 becomes 35 (35.29) and a
        // height of 20 becomes 25 (25.2).
        auto s = [ppi](Integer v) { return MulDiv(v, ppi, 96); };
        // The system button's width is expected to be the scaled 28 of the close button, not its
        // own 20, so at 192 it is 56 by 40. The caption's width is expected to be 1, and only its
        // height follows the scale.
        return {{s(unscaled.Close.cx), s(unscaled.Close.cy)},
                {s(28), s(unscaled.SysMenu.cy)},
                {1, s(unscaled.Caption.cy)},
                s(unscaled.AtlasWidth),
                s(unscaled.AtlasHeight)};
    }
    // A fixer made at 96 pixels per inch (so it leaves the style alone),
    // then set up.
    TkxFixStyleForHiRes* MakeFixer() {
        const Integer saved = Screen->GetPixelsPerInch();
        Screen->SetPixelsPerInch(96);
        // The new fixer is fully constructed before the assignment destroys the old one, so two
        // exist for a moment.
        fixer = std::make_unique<TkxFixStyleForHiRes>(nullptr);
        Screen->SetPixelsPerInch(saved);
        return fixer.get();
    }
    TCustomStyle* slate = nullptr;
    TStyleLook unscaled;
    std::unique_ptr<TkxFixStyleForHiRes> fixer;
};

// Rounding turns the screen factor into a whole number with halves to even: 144 gives 1.5 and so
// 192, 240 gives 2.5 and so also 192. Without rounding the screen value is used as it is. A custom
// value replaces the screen's and is not rounded, so 144 stays 144. A target up to 120 leaves the
// style alone, while 121 already scales it.
TEST_F(KxFixStyleForHiResTest, TargetResolutionByScreenRoundingAndCustomSetting) {
    // ScaledTo uses the literal 28, so these base sizes must hold before its results mean
    // anything.
    ASSERT_EQ(unscaled.Close, (TSize{28, 20}));
    ASSERT_EQ(unscaled.SysMenu, (TSize{20, 20}));
    const struct {
        Integer ScreenPPI;
        bool Round;
        bool UseCustom;
        Integer CustomPPI;
        Integer Target; // 0: left alone
    } cases[] = {
        {96, true, false, 96, 0},     {120, true, false, 96, 0},   {120, false, false, 96, 0},
        {144, true, false, 96, 192},  {144, false, false, 96, 144}, {192, true, false, 96, 192},
        {192, false, false, 96, 192}, {240, true, false, 96, 192},  {240, false, false, 96, 240},
        {288, true, false, 96, 288},  {288, false, false, 96, 288}, {288, true, true, 96, 0},
        {96, true, true, 144, 144},   {96, false, true, 121, 121},  {192, true, true, 120, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ScreenPPI << " round " << c.Round << " custom " << c.UseCustom << " "
                                        << c.CustomPPI);
        // The previous row may have enlarged the clean copy; without this the factors would
        // multiply from row to row.
        styles::RestoreStyleSources();
        TkxFixStyleForHiRes* f = MakeFixer();
        f->SetRoundScalingFactor(c.Round);
        f->SetUseCustomScalingFactor(c.UseCustom);
        f->SetCustomPPI(c.CustomPPI);
        Screen->SetPixelsPerInch(c.ScreenPPI);
        f->ScaleStyle(slate);
        if (c.Target == 0) {
            EXPECT_EQ(Look(), unscaled);
        } else {
            EXPECT_EQ(Look(), ScaledTo(c.Target));
        }
    }
}

TEST_F(KxFixStyleForHiResTest, EveryObjectAndBitmapLinkIsScaled) {
    TSeStyle* clean = slate->GetSource()->GetCleanCopy();
    auto rectOf = [](TSeStyle* s) {
        return static_cast<TSeSystemButton*>(s->FindObject(u"btnClose"))->GetBitmapHot()->GetRect();
    };
    // The expected values are copied out before scaling, because ScaleStyle changes the clean copy
    // that they come from.
    const TRect hot = rectOf(clean);
    TSeStyleObject* push = clean->FindObject(u"PushButton");
    const Integer margin = push->GetMarginLeft(), textMargin = push->GetTextMarginRight();
    const Integer buttonTop = clean->FindObject(u"btnMinimize")->GetTop();
    const TRect pushed = static_cast<TSeButtonObject*>(push)->GetBitmapPressed()->GetRect();
    // 288 is exactly three times 96, so each coordinate can be checked by multiplying, with no
    // rounding to allow for.
    Screen->SetPixelsPerInch(288);
    MakeFixer()->ScaleStyle(slate);
    TSeStyle* live = slate->GetSource()->GetStyle();
    EXPECT_EQ(rectOf(live), (TRect{hot.Left * 3, hot.Top * 3, hot.Right * 3, hot.Bottom * 3}));
    TSeStyleObject* livePush = live->FindObject(u"PushButton");
    EXPECT_EQ(livePush->GetMarginLeft(), margin * 3);
    EXPECT_EQ(livePush->GetTextMarginRight(), textMargin * 3);
    EXPECT_EQ(static_cast<TSeButtonObject*>(livePush)->GetBitmapPressed()->GetRect(),
              (TRect{pushed.Left * 3, pushed.Top * 3, pushed.Right * 3, pushed.Bottom * 3}));
    EXPECT_EQ(live->FindObject(u"btnMinimize")->GetTop(), buttonTop * 3);
    // The clean copy itself was enlarged; the live style is built from it.
    EXPECT_EQ(rectOf(clean), rectOf(live));
}

TEST_F(KxFixStyleForHiResTest, EachStyleIsRescaledOnce) {
    Screen->SetPixelsPerInch(192);
    TkxFixStyleForHiRes* f = MakeFixer();
    f->ScaleStyle(slate);
    EXPECT_EQ(Look(), ScaledTo(192));
    // A second scaling would double the sizes again, to 384.
    f->ScaleStyle(slate);
    // Switching away and back tells the fixer, which leaves it as it is.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    f->Perform(CM_STYLECHANGED, 0, 0);
    TStyleManager::SetStyle(slate);
    f->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(Look(), ScaledTo(192));
    // A style left alone at 120 was not recorded: a later, larger screen
    // rescales it.
    styles::RestoreStyleSources();
    Screen->SetPixelsPerInch(120);
    f = MakeFixer();
    Screen->SetPixelsPerInch(120);
    f->ScaleStyle(slate);
    EXPECT_EQ(Look(), unscaled);
    // 144 is 1.5 times 96 and the default rounding makes that 2, so the look expected below is the
    // one for 192.
    Screen->SetPixelsPerInch(144);
    f->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(Look(), ScaledTo(192));
}

TEST_F(KxFixStyleForHiResTest, CleanCopyWithoutExactlyOneBitmapIsOnlyRecorded) {
    for (Integer count : {0, 2}) {
        SCOPED_TRACE(count);
        styles::RestoreStyleSources();
        TObjectList* bitmaps = slate->GetSource()->GetCleanCopy()->GetBitmaps();
        // The copy normally holds one bitmap, so clearing the list gives the count of 0 and adding
        // one gives 2.
        if (count == 0) bitmaps->Clear();
        else bitmaps->Add(new TBitmap);
        Screen->SetPixelsPerInch(192);
        TkxFixStyleForHiRes* f = MakeFixer();
        f->ScaleStyle(slate);
        EXPECT_EQ(SizeOf(twCloseButtonNormal), unscaled.Close);
        // Recorded: with one bitmap again it is still not rescaled.
        styles::RestoreStyleSources();
        // The same fixer must be used here, since the record of handled styles belongs to it and a
        // new one would rescale.
        f->ScaleStyle(slate);
        EXPECT_EQ(Look(), unscaled);
    }
}

TEST_F(KxFixStyleForHiResTest, TheActiveStyleRescaledRemakesTheFormsWindows) {
    auto form = std::make_unique<TForm>(nullptr);
    // The window has to exist before scaling, as a changed handle is the sign that it was made
    // again.
    form->HandleNeeded();
    const HWND before = form->GetHandle();
    Screen->SetPixelsPerInch(192);
    // The system style is never rescaled, and the forms stay.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    TkxFixStyleForHiRes* f = MakeFixer();
    f->ScaleStyle(TStyleManager::SystemStyle());
    EXPECT_EQ(form->GetHandle(), before);
    // A style rescaled while another is active leaves the forms too.
    f->ScaleStyle(slate);
    EXPECT_EQ(Look(), ScaledTo(192));
    EXPECT_EQ(form->GetHandle(), before);
    // The active style: every form makes its window again.
    styles::RestoreStyleSources();
    TStyleManager::SetStyle(slate);
    // A new fixer is needed because the earlier one has already recorded this style and would
    // ignore the message.
    MakeFixer()->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(Look(), ScaledTo(192));
    EXPECT_NE(form->GetHandle(), before);
}

TEST_F(KxFixStyleForHiResTest, MadeOnceByFixTitleBarUnderACustomStyle) {
    TkxHiResSettings* settings = kxInternational->GetHiResSettings();
    // Under the system style nothing is made.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    settings->SetFixTitleBar(true);
    EXPECT_EQ(TkxIntl::FixStyleForHiRes, nullptr);
    // Back to False, so that the later True is a change of value and not a repeat.
    settings->SetFixTitleBar(false);
    // A designed owner makes none either.
    TStyleManager::SetStyle(slate);
    auto designed = std::make_unique<TkxIntl>(nullptr);
    designed->SetDesigning(true);
    designed->GetHiResSettings()->SetFixTitleBar(true);
    EXPECT_EQ(TkxIntl::FixStyleForHiRes, nullptr);
    // At run time under a custom style: one fixer, which rescales at once.
    Screen->SetPixelsPerInch(192);
    settings->SetFixTitleBar(true);
    TkxFixStyleForHiRes* made = TkxIntl::FixStyleForHiRes;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(settings->GetFixTitleBar());
    // No style message was sent, so the scaling must have happened while the fixer was being made.
    EXPECT_EQ(Look(), ScaledTo(192));
    settings->SetFixTitleBar(false);
    settings->SetFixTitleBar(true);
    // Switching the setting off and on again keeps the same object.
    EXPECT_EQ(TkxIntl::FixStyleForHiRes, made);
    // Its options by name, with their defaults.
    EXPECT_EQ(GetOrdProp(made, u"RoundScalingFactor"), 1);
    EXPECT_EQ(GetOrdProp(made, u"UseCustomScalingFactor"), 0);
    EXPECT_EQ(GetOrdProp(made, u"CustomPPI"), 96);
    EXPECT_EQ(GetPropInfo(made, u"CustomPPI")->Default, 96);
}

} // namespace
} // namespace velmora
