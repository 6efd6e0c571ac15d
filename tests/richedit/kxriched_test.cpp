#include "richedit/kxriched.h"

#include "buttons/kxtrackicon.h"
#include "platform/controls/forms.h"
#include "platform/windows/messages.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxRichEditTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TkxCustomRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 40, 400, 200);
        ruler = new TkxRulerPanel(form.get());
        ruler->SetParent(form.get());
        ruler->SetBounds(0, 0, 400, 40);
    }
    void TearDown() override {
        form.reset();
        VelmoraTest::TearDown();
    }
    void Zoom(DWORD numerator, DWORD denominator) {
        edit->Perform(EM_SETZOOM, WPARAM(numerator), LPARAM(denominator));
    }
    std::unique_ptr<TForm> form;
    TkxCustomRichEdit* edit = nullptr;
    TkxRulerPanel* ruler = nullptr;
};

TEST_F(KxRichEditTest, ZoomFactorIsReadFromTheControlAndKept) {
    // No window yet: nothing read, the factor is 1.
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1);
    edit->HandleNeeded();
    Zoom(3, 2);
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.5);
    Zoom(0, 0); // no zoom
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1);
    Zoom(5, 4);
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.25);
    // Without its window the control answers what it read last.
    edit->SetParent(nullptr);
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.25);
}

TEST_F(KxRichEditTest, RulerMarkersFollowTheRichEditZoom) {
    auto* marker = new TkxTrackIcon(ruler);
    marker->SetParent(ruler);
    marker->SetBitmapName(u"KXRULERUP");
    marker->SetMinValue(10);
    // Without a rich edit the ruler's zoom is 1.
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 1);
    ruler->RichEdit = edit;
    edit->HandleNeeded();
    Zoom(2, 1);
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 2);
    marker->SetPosition(50);
    EXPECT_EQ(marker->GetLeft(), 110);
    EXPECT_EQ(marker->GetPosition(), 50);
    // The ruler forgets a rich edit that goes.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(ruler->RichEdit, nullptr);
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 1);
    EXPECT_EQ(marker->GetPosition(), 100);
}

} // namespace
} // namespace velmora
