// Painting: windowed controls paint on WM_PAINT, graphic controls through
// their parent, PaintTo into any device context with csPaintCopy set.
#include "platform/classes/typinfo.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/forms.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/bitmap.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/platform/controls/pixelprobe.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;
using test::TTraceScope;

// Paints its caption on its colour, and notes whether it paints a copy.
template <class Base>
class TSwatch : public Base {
public:
    explicit TSwatch(TComponent* AOwner) : Base(AOwner) {}
    // One entry for each call of Paint, so the length also tells how often the control painted.
    std::vector<bool> Copies;

protected:
    // Coordinates are the control's own, so the same code serves a control with a window and one
    // drawn by its parent. The text offset of 2 comes back in the traced positions that the tests
    // expect. Members need this-> because Base is a template parameter.
    void Paint() override {
        TCanvas* c = this->GetCanvas();
        Copies.push_back(this->GetControlState().Contains(csPaintCopy));
        c->GetBrush()->SetColor(this->GetColor());
        c->FillRect(Rect(0, 0, this->GetWidth(), this->GetHeight()));
        c->TextOut(2, 2, this->GetCaption());
    }
};

// Nests a graphic control in a windowed one on a shown form. Chip sits at (30, 40) inside Box, and
// Box at (10, 20) on the form. The first paint is still pending when SetUp ends, so a test that
// wants a settled picture calls Pump first.
class PaintTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm(Bounds(0, 0, 400, 300));
        Box = new TSwatch<TCustomControl>(Form);
        Box->SetBounds(10, 20, 200, 150);
        Box->SetColor(clYellow);
        Box->SetCaption(u"box");
        Box->SetParent(Form);
        Chip = new TSwatch<TGraphicControl>(Form);
        Chip->SetBounds(30, 40, 50, 30);
        Chip->SetColor(clBlue);
        Chip->SetCaption(u"chip");
        Chip->SetParent(Box);
    }
    void TearDown() override {
        // The form owns Box and Chip, so this frees them too, and it has to happen before the base
        // class takes its own setup down.
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    TSwatch<TCustomControl>* Box = nullptr;
    TSwatch<TGraphicControl>* Chip = nullptr;
};

TEST_F(PaintTest, WindowsPaintThemselvesAndTheirGraphicChildren) {
    // Opened before Pump, so that the first paint is traced.
    TTraceScope scope;
    Pump();
    EXPECT_EQ(test::TracedTexts(scope.Trace()), (std::vector<String>{u"box", u"chip"}));
    // The chip painted at its place in the box, not as a copy.
    const TCanvasTraceEntry* chip = test::FindTracedText(scope.Trace(), u"chip");
    ASSERT_NE(chip, nullptr);
    // Measured from Box's window: 30 for the chip plus 2 for the text. From the form it would be
    // 10 more.
    EXPECT_EQ(chip->DeviceRect.Left, 30 + 2);
    EXPECT_EQ(Chip->Copies, std::vector<bool>{false});
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    // A point near the chip's far corner, away from its caption. The surface starts at the corner
    // of the form's window, so the window's screen position is subtracted from the screen point.
    TPoint inChip = Chip->ClientToScreen({45, 25});
    TRect formRect;
    GetWindowRect(Form->GetHandle(), formRect);
    EXPECT_EQ(test::PixelAt(*surface, inChip.X - formRect.Left, inChip.Y - formRect.Top), ColorToRGB(clBlue));
    TPoint inBox = Box->ClientToScreen({190, 140});
    EXPECT_EQ(test::PixelAt(*surface, inBox.X - formRect.Left, inBox.Y - formRect.Top), ColorToRGB(clYellow));

    // Nothing more to paint until something is invalidated.
    scope.Trace().Clear();
    Pump();
    EXPECT_TRUE(test::TracedTexts(scope.Trace()).empty());
    // The chip has no window of its own; invalidating it makes its parent paint again, hence both
    // captions.
    Chip->Invalidate();
    Pump();
    EXPECT_EQ(test::TracedTexts(scope.Trace()), (std::vector<String>{u"box", u"chip"}));
}

TEST_F(PaintTest, PaintToDrawsACopyAtAnyPlace) {
    Pump();
    // Drops the entries of the normal paint, so what follows shows PaintTo alone.
    Box->Copies.clear();
    Chip->Copies.clear();
    TBitmap bitmap(300, 200);
    TTraceScope scope;
    Box->PaintTo(bitmap.GetCanvas()->GetHandle(), 50, 10);
    EXPECT_EQ(Box->Copies, std::vector<bool>{true});
    EXPECT_EQ(Chip->Copies, std::vector<bool>{true});
    // The flag holds only while the copy is painted; left on, later normal paints would pass for
    // copies.
    EXPECT_FALSE(Box->GetControlState().Contains(csPaintCopy));
    EXPECT_FALSE(Chip->GetControlState().Contains(csPaintCopy));
    const TCanvasTraceEntry* chip = test::FindTracedText(scope.Trace(), u"chip");
    ASSERT_NE(chip, nullptr);
    // 50 from PaintTo, 30 for the chip in the box and 2 for the text make 82. The pixel below is
    // at (125, 75) by the same sum.
    EXPECT_EQ(chip->DeviceRect.Left, 50 + 30 + 2);
    EXPECT_EQ(bitmap.GetCanvas()->GetPixel(50 + 30 + 45, 10 + 40 + 25), clBlue);
}

// A form paints its client area through OnPaint on its Canvas, under its
// controls, also when it holds none; the canvas draws outside painting too.
TEST_F(PaintTest, AFormPaintsThroughOnPaintOnItsCanvas) {
    std::vector<bool> copies;
    // Builds a handler for the given form. The inner lambda takes both pointers by value because
    // it outlives this call, and Copies may be null when nothing is to be recorded.
    auto paint = [](TForm* F, std::vector<bool>* Copies) {
        return [F, Copies](TObject* Sender) {
            EXPECT_EQ(Sender, F);
            if (Copies) Copies->push_back(F->GetControlState().Contains(csPaintCopy));
            F->GetCanvas()->GetBrush()->SetColor(clLime);
            F->GetCanvas()->FillRect(Rect(0, 0, F->GetClientWidth(), F->GetClientHeight()));
            F->GetCanvas()->TextOut(2, 2, u"form");
        };
    };
    Form->OnPaint = paint(Form, &copies);
    // The event can also be found by name through the type information.
    EXPECT_NE(GetPropInfo(Form, u"OnPaint"), nullptr);
    TTraceScope scope;
    // RDW_ALLCHILDREN brings Box into the repaint; the trace below expects the form first and its
    // controls after it.
    RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Pump();
    EXPECT_EQ(test::TracedTexts(scope.Trace()), (std::vector<String>{u"form", u"box", u"chip"}));
    // Box ends at (210, 170) on the form, so this point shows the form's own painting, while the
    // next one shows that Box was not painted over.
    EXPECT_EQ(test::PixelOf(Form, Form, {300, 200}), ColorToRGB(clLime));
    EXPECT_EQ(test::PixelOf(Form, Box, {190, 140}), ColorToRGB(clYellow));
    EXPECT_EQ(copies, std::vector<bool>{false});

    TBitmap bitmap(400, 300);
    Form->PaintTo(bitmap.GetCanvas()->GetHandle(), 0, 0);
    // The second entry comes from PaintTo, the first from the window's paint.
    EXPECT_EQ(copies, (std::vector<bool>{false, true}));
    EXPECT_EQ(bitmap.GetCanvas()->GetPixel(300, 200), clLime);

    // Outside painting the canvas takes the window's device context.
    Form->GetCanvas()->GetBrush()->SetColor(clRed);
    Form->GetCanvas()->FillRect(Rect(300, 200, 305, 205));
    EXPECT_EQ(test::PixelOf(Form, Form, {301, 201}), ColorToRGB(clRed));
    // WM_NULL asks for nothing; it merely gives the window a message to handle, after which the
    // canvas lets go of its device context.
    Form->Perform(WM_NULL);
    SendMessage(Form->GetHandle(), WM_NULL);
    EXPECT_FALSE(Form->GetCanvas()->HandleAllocated());

    // A form without controls paints as well.
    TForm* bare = ShowForm(Bounds(0, 0, 200, 100));
    bare->OnPaint = paint(bare, nullptr);
    // Removes the first form's texts, so that the single "form" left can only come from the bare
    // one.
    scope.Trace().Clear();
    bare->Invalidate();
    Pump();
    EXPECT_EQ(test::TracedTexts(scope.Trace()), (std::vector<String>{u"form"}));
    EXPECT_EQ(test::PixelOf(bare, bare, {150, 60}), ColorToRGB(clLime));
    delete bare;
    // The handler points at the local vector, while the form lives on until TearDown.
    Form->OnPaint = nullptr;
}

TEST_F(PaintTest, AGraphicControlDrawsOnItsParentOutsidePainting) {
    // Gets the pending paint out of the way, which would otherwise cover the red square.
    Pump();
    // The canvas takes the parent's device context, moved to the control.
    TCanvas* canvas = Chip->GetCanvas();
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 5, 5));
    // The context stays with the canvas after the drawing call and is not returned at once.
    EXPECT_TRUE(canvas->HandleAllocated());
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    TRect formRect;
    GetWindowRect(Form->GetHandle(), formRect);
    const TPoint corner = Chip->ClientToScreen({0, 0});
    EXPECT_EQ(test::PixelAt(*surface, corner.X - formRect.Left, corner.Y - formRect.Top), ColorToRGB(clRed));
    // One pixel to the left is still Box's yellow, so the origin was moved to exactly the chip's
    // corner.
    EXPECT_EQ(test::PixelAt(*surface, corner.X - formRect.Left - 1, corner.Y - formRect.Top), ColorToRGB(clYellow));
    // The context goes back once a window message has been handled.
    Box->Perform(WM_NULL);
    SendMessage(Box->GetHandle(), WM_NULL);
    EXPECT_FALSE(canvas->HandleAllocated());
}

} // namespace
} // namespace velmora
