// The ruler panel: its markers dropped against the paragraph's indents, in
// inches and centimetres and at a zoom, their limits, and the scale's ticks.
#include "richedit/kxruler.h"

#include "richedit/kxriched.h"

#include "platform/controls/forms.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/windows/messages.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <cmath>

namespace velmora {
namespace {

class KxRulerTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(0, 0, 600, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(0, 40, 500, 300);
        edit->HandleNeeded();
        edit->SetText(u"A paragraph of notes");
        edit->SelectAll();
        ruler = new TkxRulerPanel(form);
        ruler->SetParent(form);
        ruler->SetBounds(0, 0, 500, 30);
        ruler->RichEdit = edit;
        Prepare();
    }
    void TearDown() override {
        delete form;
        test::ControlsTest::TearDown();
    }
    void Prepare() {
        ruler->UpdateSize(edit);
        ruler->CreateDragButtons();
        ruler->UpdateSize(edit);
        ruler->UpdateDragIcons();
    }
    // The user drops Marker with its centre at X pixels from the scale's 0.
    void Drop(TkxTrackIcon* Marker, Integer X) {
        // the scale's 0 lies half a marker into the panel
        Marker->SetLeft(X);
        ASSERT_TRUE(Marker->OnEndDrag);
        Marker->OnEndDrag(Marker);
    }
    void Indents(Integer& Start, Integer& Offset, Integer& Right) { edit->GetParaIndent(Offset, Right, Start); }
    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
    TkxRulerPanel* ruler = nullptr;
};

TEST_F(KxRulerTest, MarkersStartAtTheScaleAndKeepTheirPlaceOnASecondCall) {
    ASSERT_TRUE(ruler->LeftDragButton && ruler->RightDragButton && ruler->FirstLineDragButton);
    EXPECT_GT(ruler->LeftDragButton->GetWidth(), 0);
    EXPECT_EQ(ruler->RulerRect.Left, edit->GetEffectiveGutterWidth() - 1);
    EXPECT_EQ(ruler->RulerRect.Right, edit->GetClientWidth());
    EXPECT_EQ(ruler->GetMargins()->GetLeft(), ruler->RulerRect.Left - ruler->LeftDragButton->GetWidth() / 2);
    EXPECT_EQ(ruler->LeftDragButton->GetPosition(), 0);
    EXPECT_EQ(ruler->FirstLineDragButton->GetPosition(), 0);
    EXPECT_EQ(ruler->RightDragButton->GetLeft(), ruler->RulerRect.Width());
    EXPECT_EQ(ruler->LeftDragButton->GetMaxValue(), ruler->RulerRect.Width());
    ruler->FirstLineDragButton->SetLeft(50);
    ruler->CreateDragButtons();
    EXPECT_EQ(ruler->FirstLineDragButton->GetLeft(), 50);
}

TEST_F(KxRulerTest, DropsSnapAndWriteTheIndents) {
    struct TCase {
        TkxMeasurementUnits Units;
        DWORD Zoom;
        Integer FirstX, LeftX; // centres dropped at, pixels from the scale's 0 at zoom 1
        Integer Start, Offset; // twips
    } cases[] = {
        // 1 inch and half an inch: the first line at 1440, the others at 720
        {muInches, 1, 100, 50, 1440, -720},
        // just short of the next eighth snaps down
        {muInches, 1, 102, 54, 1440, -720},
        // at zoom 2 the same indents lie twice as far out
        {muInches, 2, 100, 50, 1440, -720},
        // 2.3 cm snaps to 2.25 cm: 83 pixels at 37 pixels a centimetre;
        // 1.3 cm snaps to 1.25 cm: 46 pixels
        {muCentimeters, 1, 87, 49, 1245, -555},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Units << " zoom " << c.Zoom << " at " << c.FirstX);
        edit->SetParaFormat(TkxRichEditParaOptions{rpoLeftIndent, rpoFirstLineIndent, rpoRightIndent}, String(),
                            false, 0, 0, 0, 0, nullptr, 0, 0, 0, 0);
        edit->SetMeasurementUnits(c.Units);
        edit->Perform(EM_SETZOOM, WPARAM(c.Zoom), LPARAM(1));
        Prepare();
        Drop(ruler->FirstLineDragButton, Integer(c.FirstX * c.Zoom));
        Integer start = 0, offset = 0, right = 0;
        Indents(start, offset, right);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(start + offset, 0); // the other lines stay where they were
        Drop(ruler->LeftDragButton, Integer(c.LeftX * c.Zoom));
        Indents(start, offset, right);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(offset, c.Offset);
        // the markers show what the paragraph holds
        ruler->UpdateDragIcons();
        EXPECT_EQ(ruler->FirstLineDragButton->GetPosition(), edit->TwipsToPixels(c.Start));
        EXPECT_EQ(ruler->LeftDragButton->GetPosition(), edit->TwipsToPixels(c.Start + c.Offset));
    }
}

TEST_F(KxRulerTest, RightMarkerSnapsAndStaysRightOfTheOthers) {
    const Integer width = ruler->RulerRect.Width();
    Drop(ruler->RightDragButton, width - 96);
    Integer start = 0, offset = 0, right = 0;
    Indents(start, offset, right);
    // an inch from the right end or up to an eighth more, on the eighths
    const Integer snappedEnd = Integer(std::floor((width - 96 + ruler->RightDragButton->GetWidth() / 2) / 12.0)) * 12;
    EXPECT_EQ(right, edit->PixelsToTwips(width - snappedEnd));
    // dropped left of the first-line marker: 48 pixels right of it
    Drop(ruler->FirstLineDragButton, 100);
    Drop(ruler->RightDragButton, 20);
    EXPECT_EQ(ruler->RightDragButton->GetLeft(), ruler->FirstLineDragButton->GetLeft() + 48);
    // the first-line marker never passes 48 pixels left of the right one
    Drop(ruler->FirstLineDragButton, width);
    EXPECT_EQ(ruler->FirstLineDragButton->GetLeft(), ruler->RightDragButton->GetLeft() - 48);
}

TEST_F(KxRulerTest, WithoutAWindowTheMarkersStay) {
    auto* other = new TkxDBRichEdit(form);
    ruler->RichEdit = other;
    ruler->FirstLineDragButton->SetLeft(30);
    ruler->UpdateDragIcons();
    EXPECT_EQ(ruler->FirstLineDragButton->GetLeft(), 30);
    delete other;
    EXPECT_EQ(ruler->RichEdit, nullptr);
}

TEST_F(KxRulerTest, ScaleTicksPerUnit) {
    const struct {
        TkxMeasurementUnits Units;
        DWORD Num, Den;
        Integer Ticks; // between 0 and 1
    } cases[] = {{muInches, 1, 1, 7}, {muCentimeters, 1, 1, 3}, {muCentimeters, 1, 2, 1}, {muInches, 1, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Units << " " << c.Num << "/" << c.Den);
        edit->SetMeasurementUnits(c.Units);
        edit->Perform(EM_SETZOOM, WPARAM(c.Num), LPARAM(c.Den));
        Prepare();
        const Double perUnit = edit->GetZoomFactor() * edit->ScreenPixelsPerInch / (c.Units == muCentimeters ? 2.537 : 1);
        const Integer bandLeft = ruler->LeftDragButton->GetWidth() / 2;
        test::TTraceScope scope;
        ruler->Repaint();
        Integer ticks = 0;
        Boolean one = false;
        for (const TCanvasTraceEntry& e : scope.Trace().Entries) {
            if (e.Kind == ctLine && !e.Points.empty() && e.Points[0].X > bandLeft &&
                e.Points[0].X < bandLeft + perUnit - 0.5)
                ++ticks;
            one = one || (e.Kind == ctText && e.Text == u"1");
        }
        EXPECT_EQ(ticks, c.Ticks);
        EXPECT_TRUE(one);
    }
}

} // namespace
} // namespace velmora
