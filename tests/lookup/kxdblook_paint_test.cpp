// The lookup combo's button host placement, edit rectangle and button face.
#include "lookup/kxdblook.h"

#include "foundation/kxframe.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"

#include <memory>

namespace velmora {
namespace {

class LookupPaintTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
    }
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(LookupPaintTest, TheButtonHostAndEditRectFollowDirectionBorderAndFrame) {
    struct Case {
        const char* Name;
        Boolean RightToLeft;
        TBorderStyle Border;
        Boolean Frame;
        // Host bounds, relative: left from Width - w (ltr) or absolute (rtl),
        // top, width beyond w, height below the client height.
        Integer Left, Top, ExtraWidth, LessHeight;
    };
    const Case cases[] = {
        {"ltr 3d", false, bsSingle, false, -4, 0, 0, 0},
        {"ltr flat", false, bsNone, false, 0, 0, 0, 0},
        {"ltr frame", false, bsNone, true, -2, 2, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* combo = new TkxDBLookupCombo(Form.get());
        combo->SetBounds(10, 10, 200, 25);
        combo->SetParent(Form.get());
        combo->SetBorderStyle(c.Border);
        combo->SetBiDiMode(c.RightToLeft ? bdRightToLeft : bdLeftToRight);
        combo->GetFrame()->SetEnabled(c.Frame);
        combo->HandleNeeded();
        combo->UpdateButtonPosition();
        const Integer w = combo->GetButton()->GetWidth();
        const TBtnWinControl* host = combo->GetButtonHost();
        // Right to left, the platform mirrors the host's left; its width and
        // height tell the cases apart there.
        if (!c.RightToLeft) {
            EXPECT_EQ(host->GetLeft(), combo->GetWidth() - w + c.Left);
        }
        EXPECT_EQ(host->GetTop(), c.Top);
        EXPECT_EQ(host->GetWidth(), w + c.ExtraWidth);
        EXPECT_EQ(host->GetHeight(), combo->GetClientHeight() - c.LessHeight);
        // The button fills the host; without a border it reaches one pixel above.
        EXPECT_EQ(combo->GetButton()->GetTop(), c.Border == bsNone ? -1 : 0);
        const TRect r = combo->CalcEditRect();
        EXPECT_EQ(r.Bottom, combo->GetClientHeight() + 1);
        if (!c.Frame) {
            // (with a frame the frame narrows the right edge itself)
            EXPECT_EQ(r.Right, c.RightToLeft ? combo->GetClientWidth() : host->GetLeft() - 2);
            EXPECT_EQ(r.Left, c.Border == bsNone ? 1 : 0);
            EXPECT_EQ(r.Top, c.Border == bsNone ? 1 : 0);
        } else {
            EXPECT_GE(r.Top, 2);
        }
        delete combo;
    }
}

TEST_F(LookupPaintTest, WithoutTheButtonTheEditReachesTheRightEdgeLessTwo) {
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    combo->SetShowButton(false);
    EXPECT_EQ(combo->CalcEditRect().Right, combo->GetClientWidth() - 2);
    // The window's formatting rectangle is the one worked out.
    combo->SetEditRect();
    TRect sent;
    SendMessage(combo->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&sent));
    EXPECT_EQ(sent.Right, combo->GetClientWidth() - 2);
}

TEST_F(LookupPaintTest, TheButtonFaceFollowsTheButtonStyle) {
    auto* combo = new TkxDBLookupCombo(Form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(Form.get());
    TBitmap bmp;
    bmp.SetWidth(20);
    bmp.SetHeight(20);
    const TRect r(0, 0, 20, 20);
    struct Case {
        TkxComboButtonStyle Style;
        Boolean DefaultDraw;
    };
    for (const Case& c : {Case{cbsDownArrow, false}, Case{cbsEllipsis, false}, Case{cbsCustom, true}}) {
        SCOPED_TRACE(Integer(c.Style));
        combo->SetButtonStyle(c.Style);
        Boolean defaultDraw = true;
        combo->DrawButton(bmp.GetCanvas(), r, bsUp, {}, defaultDraw);
        EXPECT_EQ(defaultDraw, c.DefaultDraw);
    }
    // The button follows the combo's Enabled.
    combo->SetEnabled(false);
    EXPECT_FALSE(combo->GetButton()->GetEnabled());
    combo->SetEnabled(true);
    EXPECT_TRUE(combo->GetButton()->GetEnabled());
    // A flat down arrow shows the drop-down glyph.
    combo->SetButtonStyle(cbsCustom);
    combo->GetButtonEffects()->SetFlat(true);
    combo->SetButtonStyle(cbsDownArrow);
    EXPECT_FALSE(combo->GetButtonGlyph()->GetEmpty());
}

} // namespace
} // namespace velmora
