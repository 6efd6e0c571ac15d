/*
 * Paints popup menu items into an off-screen bitmap and judges the result by the traced canvas
 * calls and by the pixels left behind. The fixture builds an owner-drawn menu and a one-glyph
 * image list; tests add items, then Paint draws one row per item and hands back the trace. Tests
 * that depend on the look apply it before painting, and TearDown puts the system style back.
 */
#include "foundation/kxmenuitem.h"

#include "platform/classes/classregistry.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/windows/keyboard.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"

#include <memory>

namespace velmora {
namespace {

// Counted by exact match in the checked-image test, so it has to equal the colour painted behind a
// checked image under a theme.
constexpr COLORREF kCheckedImageBack = RGB(255, 214, 105);
constexpr Integer kRowHeight = 24;
constexpr Integer kWidth = 260;

class MenuItemTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        // Menu, Images and the items from AddItem are created with Owner as their owner, so they
        // are held as raw pointers and not deleted one by one.
        Menu = new TPopupMenu(Owner.get());
        Menu->SetOwnerDraw(true);
        Images = new TImageList(Owner.get());
        Images->SetSize(16, 16);
        TBitmap glyph;
        glyph.SetSize(16, 16);
        glyph.GetCanvas()->GetBrush()->SetColor(clBlue);
        glyph.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
        Images->Add(&glyph, nullptr);
    }
    void TearDown() override {
        // Menu and Images must not be used after this. The style is set through a static call, so
        // one left in place would reach the tests that follow.
        Owner.reset();
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        ControlsTest::TearDown();
    }

    TkxMenuItem* AddItem(const String& Caption) {
        auto* item = new TkxMenuItem(Owner.get());
        item->SetCaption(Caption);
        Menu->GetItems()->Add(item);
        return item;
    }

    // Paints the items one under the other, each in its own state, into
    // Target; answers what was traced.
    std::unique_ptr<test::TTraceScope> Paint(TBitmap& Target, const std::vector<TOwnerDrawState>& States) {
        auto scope = std::make_unique<test::TTraceScope>();
        Target.SetSize(kWidth, kRowHeight * Menu->GetItems()->GetCount());
        for (Integer i = 0; i < Menu->GetItems()->GetCount(); ++i) {
            TCanvas* c = Target.GetCanvas();
            // The rows share one canvas, so the font style is cleared before each item; otherwise
            // bold set for a default item could carry into the next row.
            c->GetFont()->SetStyle(TFontStyles{});
            // Items beyond the end of States get an empty state: with one entry and three items,
            // rows 1 and 2 are painted with none.
            TOwnerDrawState st = i < Integer(States.size()) ? States[i] : TOwnerDrawState{};
            TMenuItem* item = Menu->GetItems()->GetItems(i);
            // As the menu's own painting does.
            if (item->GetDefault()) st.Include(odDefault);
            item->AdvancedDrawItem(c, Row(i), st, false);
        }
        return scope;
    }
    static TRect Row(Integer I) { return TRect{0, I * kRowHeight, kWidth, (I + 1) * kRowHeight}; }

    std::unique_ptr<TComponent> Owner;
    TPopupMenu* Menu = nullptr;
    TImageList* Images = nullptr;
};

TEST_F(MenuItemTest, EveryLookDrawsSeparatorsDefaultsAndShortcutsAndMirrorsRightToLeft) {
    TkxMenuItem* open = AddItem(u"&Open");
    open->SetShortCut(TextToShortCut(u"Ctrl+O"));
    AddItem(u"-");
    AddItem(u"Default")->SetDefault(true);
    for (bool rtl : {false, true}) {
        Menu->SetRightToLeft(rtl);
        for (const test::TLookCase& look : test::AllLooks()) {
            SCOPED_TRACE(std::string(look.Name) + (rtl ? " right to left" : ""));
            look.Apply();
            TBitmap bmp;
            auto scope = Paint(bmp, {TOwnerDrawState{odSelected}});
            test::SaveSnapshot(bmp, std::string("kxmenuitem_") + look.Name + (rtl ? "_rtl" : ""));
            const TCanvasTrace& trace = scope->Trace();
            // The separator shows no caption.
            EXPECT_EQ(test::FindTracedText(trace, u"-"), nullptr);
            const TCanvasTraceEntry* caption = test::FindTracedText(trace, u"Open");
            ASSERT_NE(caption, nullptr);
            const TCanvasTraceEntry* shortcut = test::FindTracedText(trace, ShortCutToText(open->GetShortCut()));
            ASSERT_NE(shortcut, nullptr);
            // Half the width is 130. Mirrored, the caption must start to the right of it and the
            // shortcut end to the left of it, so a traced rectangle spanning the whole row would
            // fail.
            if (rtl) {
                EXPECT_GT(caption->Rect.Left, kWidth / 2);
                EXPECT_LT(shortcut->Rect.Right, kWidth / 2);
            } else {
                EXPECT_LT(caption->Rect.Left, kWidth / 2);
                EXPECT_GT(shortcut->Rect.Left, kWidth / 2);
            }
            const TCanvasTraceEntry* bold = test::FindTracedText(trace, u"Default");
            ASSERT_NE(bold, nullptr);
            // A weight of 700 is bold. Open is checked as well, so a look that drew both captions
            // bold would fail.
            EXPECT_GE(bold->FontWeight, 700);
            EXPECT_LT(caption->FontWeight, 700);
        }
    }
}

TEST_F(MenuItemTest, ACheckedItemWithAnImageShowsItOverTheCheckedSquareWhenThemed) {
    Menu->SetImages(Images);
    TkxMenuItem* item = AddItem(u"Bold");
    item->SetImageIndex(0);
    item->SetChecked(true);
    TkxMenuItem* plain = AddItem(u"Wrap");
    plain->SetChecked(true);
    plain->SetRadioItem(true);
    for (const test::TLookCase& look : test::AllLooks()) {
        SCOPED_TRACE(look.Name);
        look.Apply();
        TBitmap bmp;
        auto scope = Paint(bmp, {});
        const bool themed = StyleServices()->GetEnabled();
        const Integer square = test::CountPixels(*bmp.GetSurface(), Row(0), kCheckedImageBack);
        if (themed) {
            EXPECT_GT(square, 0);
            // A checked item without an image gets the theme's bullet.
            bool bullet = false;
            // With two items, a top of 24 or more can only mean the second row, so an element
            // drawn for the first item does not count.
            for (const TCanvasTraceEntry* e : test::TraceEntries(scope->Trace(), ctElement))
                bullet = bullet || e->Rect.Top >= kRowHeight;
            EXPECT_TRUE(bullet);
        } else {
            EXPECT_EQ(square, 0);
        }
        // The glyph is 16 by 16 solid blue, 256 pixels; asking for more than 100 shows that it was
        // drawn without demanding an exact fit.
        EXPECT_GT(test::CountPixels(*bmp.GetSurface(), Row(0), RGB(0, 0, 255)), 100);
    }
}

TEST_F(MenuItemTest, HandlersOnAnOwnerDrawnMenuDrawTheItemAlone) {
    TkxMenuItem* item = AddItem(u"Mine");
    std::vector<std::string> calls;
    item->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool Selected) {
        calls.push_back(Selected ? "draw selected" : "draw");
    };
    item->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { calls.push_back("advanced"); };
    TBitmap bmp;
    auto scope = Paint(bmp, {TOwnerDrawState{odSelected}});
    // Both handlers run in one paint, OnDrawItem before OnAdvancedDrawItem; the caption's absence
    // from the trace shows that the item's own text drawing is skipped.
    EXPECT_EQ(calls, (std::vector<std::string>{"draw selected", "advanced"}));
    EXPECT_EQ(test::FindTracedText(scope->Trace(), u"Mine"), nullptr);
}

TEST_F(MenuItemTest, NoAccelHidesTheUnderlinedLetter) {
    AddItem(u"&File");
    for (const test::TLookCase& look : test::AllLooks()) {
        SCOPED_TRACE(look.Name);
        look.Apply();
        TBitmap shown, hidden;
        Paint(shown, {});
        Paint(hidden, {TOwnerDrawState{odNoAccel}});
        // The underline is a row of text-coloured pixels below the "F" that
        // the hidden prefix leaves out.
        TSurface* a = shown.GetSurface();
        TSurface* b = hidden.GetSurface();
        Integer differing = 0;
        for (Integer y = 0; y < kRowHeight; ++y)
            for (Integer x = 0; x < kWidth; ++x) differing += test::PixelAt(*a, x, y) != test::PixelAt(*b, x, y);
        EXPECT_GT(differing, 0);
    }
}

TEST_F(MenuItemTest, TheClassIsRegisteredForStreaming) {
    kxMenuItemRegister();
    EXPECT_EQ(GetClass(u"TkxMenuItem"), TkxMenuItem::StaticClass());
}

} // namespace
} // namespace velmora
