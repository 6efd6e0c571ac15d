/*
 * Checks where an image control places its picture and what ends up on the screen, and then does
 * the same for the paint box and the bevel. The fixture shows a yellow form and puts controls on
 * it, so a yellow pixel means that the control left that spot to its parent. The tests set
 * properties, pump the messages so that painting happens, and probe single pixels. Geometry such
 * as DestRect and the bounds is read directly, without painting.
 */
#include "platform/controls/image.h"

#include "platform/controls/bevel.h"
#include "platform/controls/paintbox.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphicformats.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"

#include <memory>

namespace velmora {
namespace {

class ImageTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 400, 300)));
        Form->SetColor(clYellow);
    }
    template <class T> T* Add(TRect Where) {
        // The form is the owner, so a test need not delete what it adds. Bounds are set before the
        // parent, so the control appears at its final place.
        auto* c = new T(Form.get());
        c->SetBoundsRect(Where);
        c->SetParent(Form.get());
        return c;
    }
    // A picture of one colour.
    static std::unique_ptr<TBitmap> Solid(Integer W, Integer H, TColor Color) {
        auto b = std::make_unique<TBitmap>(W, H);
        b->GetCanvas()->GetBrush()->SetColor(Color);
        b->GetCanvas()->FillRect(TRect{0, 0, W, H});
        return b;
    }
    // The point is in the control's own coordinates, wherever the control lies on the form.
    COLORREF PixelOf(TControl* Control, TPoint Local) { return test::PixelOf(Form.get(), Control, Local); }
    std::unique_ptr<TForm> Form;
};

TEST_F(ImageTest, DestinationFollowsStretchCenterAndProportional) {
    struct Case {
        Integer PictureW, PictureH;
        bool Stretch, Center, Proportional;
        TRect Dest;
    };
    // Rectangles are relative to the 100 x 100 control. Proportional takes the smaller of the two
    // scales: 20 x 40 could grow 5 times across but only 2.5 times down, giving 50 x 100, and
    // centring adds (100 - 50) / 2 = 25 on the left. Without Stretch a picture is only ever
    // shrunk: 200 x 100 becomes 100 x 50, while 40 x 20 stays as it is.
    const Case cases[] = {
        {40, 20, false, false, false, {0, 0, 40, 20}},
        {40, 20, false, true, false, {30, 40, 70, 60}},
        {40, 20, true, false, false, {0, 0, 100, 100}},
        {40, 20, true, false, true, {0, 0, 100, 50}},    // grown, keeping 2:1
        {20, 40, true, true, true, {25, 0, 75, 100}},    // tall: fits the height
        {40, 20, false, false, true, {0, 0, 40, 20}},    // fits: proportional alone leaves it
        {200, 100, false, false, true, {0, 0, 100, 50}}, // too large: shrunk
        {200, 100, false, true, true, {0, 25, 100, 75}},
        {300, 100, false, false, false, {0, 0, 300, 100}}, // clipped by the control
    };
    auto* image = Add<TImage>(Bounds(10, 10, 100, 100));
    for (const Case& c : cases) {
        auto picture = Solid(c.PictureW, c.PictureH, clRed);
        image->GetPicture()->SetBitmap(picture.get());
        image->SetStretch(c.Stretch);
        image->SetCenter(c.Center);
        image->SetProportional(c.Proportional);
        EXPECT_EQ(image->DestRect(), c.Dest)
            << c.PictureW << "x" << c.PictureH << " " << c.Stretch << c.Center << c.Proportional;
    }
    // What is drawn: the stretched, centred picture and the parent around it.
    image->SetStretch(true);
    image->SetCenter(true);
    image->SetProportional(true);
    // 40 x 20 grows to 100 x 50 and is centred from y = 25 to 75. The probe at y = 26 is just
    // inside it; those at 10 and 90 fall in the bands above and below.
    auto picture = Solid(40, 20, clRed);
    image->GetPicture()->SetBitmap(picture.get());
    Pump();
    EXPECT_EQ(PixelOf(image, {50, 50}), ColorToRGB(clRed));
    EXPECT_EQ(PixelOf(image, {1, 26}), ColorToRGB(clRed));
    EXPECT_EQ(PixelOf(image, {50, 10}), ColorToRGB(clYellow));
    EXPECT_EQ(PixelOf(image, {50, 90}), ColorToRGB(clYellow));
}

TEST_F(ImageTest, AutoSizeTakesThePictureSize) {
    auto* image = Add<TImage>(Bounds(10, 10, 100, 100));
    // AutoSize is on before there is a picture, so it is the change of picture that has to resize
    // the control. Its position stays.
    image->SetAutoSize(true);
    auto picture = Solid(30, 20, clBlue);
    image->GetPicture()->SetBitmap(picture.get());
    EXPECT_EQ(image->GetBoundsRect(), Bounds(10, 10, 30, 20));
    // An empty picture leaves the size.
    image->GetPicture()->SetGraphic(nullptr);
    EXPECT_EQ(image->GetBoundsRect(), Bounds(10, 10, 30, 20));
}

TEST_F(ImageTest, CanvasDrawsOnThePictureBitmap) {
    auto* image = Add<TImage>(Bounds(10, 10, 60, 40));
    Pump();
    EXPECT_EQ(PixelOf(image, {5, 5}), ColorToRGB(clYellow)) << "no picture: the parent shows";
    // The first use makes a bitmap of the image's size.
    TCanvas* canvas = image->GetCanvas();
    // Asking for the canvas is enough to give the empty picture a bitmap, even before anything is
    // drawn.
    ASSERT_NE(dynamic_cast<TBitmap*>(image->GetPicture()->GetGraphic()), nullptr);
    EXPECT_EQ(image->GetPicture()->GetWidth(), 60);
    EXPECT_EQ(image->GetPicture()->GetHeight(), 40);
    canvas->GetBrush()->SetColor(clGreen);
    // Only the left half of the 60 pixels is filled, which is where the probe at x = 5 looks.
    canvas->FillRect(TRect{0, 0, 30, 40});
    Pump(); // the drawing repaints the image
    EXPECT_EQ(PixelOf(image, {5, 5}), ColorToRGB(clGreen));
    // A second call must give the same canvas; a new bitmap would lose what was drawn.
    EXPECT_EQ(image->GetCanvas(), canvas);

    // A picture of another kind has no canvas to draw on.
    TIcon icon;
    // The size makes the icon a real picture, so the call below meets a graphic of the wrong kind
    // and not an empty one.
    icon.SetSize(16, 16);
    image->GetPicture()->SetGraphic(&icon);
    EXPECT_THROW(image->GetCanvas(), EInvalidOperation);
    EXPECT_NE(dynamic_cast<TIcon*>(image->GetPicture()->GetGraphic()), nullptr) << "the picture stays";
    // The image must also paint with the icon in it; no pixel is checked.
    Pump();
}

TEST_F(ImageTest, TransparentPictureLetsTheParentThrough) {
    auto* image = Add<TImage>(Bounds(10, 10, 40, 40));
    auto picture = Solid(40, 40, clWhite);
    picture->GetCanvas()->GetBrush()->SetColor(clNavy);
    // The navy square leaves a white border 10 pixels wide, which includes the bottom-left pixel
    // that picks the transparent colour.
    picture->GetCanvas()->FillRect(TRect{10, 10, 30, 30});
    image->GetPicture()->SetBitmap(picture.get());
    Pump();
    EXPECT_EQ(PixelOf(image, {2, 2}), ColorToRGB(clWhite));
    EXPECT_TRUE(image->GetControlStyle().Contains(csOpaque));
    // The bottom-left pixel's colour (white) becomes see-through.
    image->SetTransparent(true);
    EXPECT_TRUE(image->GetPicture()->GetGraphic()->GetTransparent());
    // An opaque control claims to cover its whole area. The flag has to go together with the
    // transparency, or the parent would not need to paint behind the picture.
    EXPECT_FALSE(image->GetControlStyle().Contains(csOpaque));
    Pump();
    EXPECT_EQ(PixelOf(image, {2, 2}), ColorToRGB(clYellow));
    EXPECT_EQ(PixelOf(image, {20, 20}), ColorToRGB(clNavy));
}

TEST_F(ImageTest, PaintBoxPaintsThroughOnPaint) {
    auto* box = Add<TPaintBox>(Bounds(20, 20, 50, 50));
    box->SetColor(clLime);
    Integer paints = 0;
    // The handler refers to locals of this test, while the box lives as long as the form. It is
    // removed further down, before those locals go.
    box->OnPaint = [&](TObject* Sender) {
        ++paints;
        EXPECT_EQ(Sender, box);
        TCanvas* c = box->GetCanvas();
        EXPECT_EQ(c->GetBrush()->GetColor(), clLime) << "the brush takes the box's colour";
        c->FillRect(TRect{0, 0, 25, 50});
    };
    Pump();
    // How often the first showing paints is left open. After that, one Invalidate must give
    // exactly one more paint.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(PixelOf(box, {10, 10}), ColorToRGB(clLime));
    // The handler fills 25 of the 50 columns, so x = 40 still shows the form.
    EXPECT_EQ(PixelOf(box, {40, 10}), ColorToRGB(clYellow));
    const Integer before = paints;
    box->Invalidate();
    Pump();
    EXPECT_EQ(paints, before + 1);
    // Without a handler nothing is drawn.
    box->OnPaint = nullptr;
    box->Invalidate();
    Pump();
    EXPECT_EQ(PixelOf(box, {10, 10}), ColorToRGB(clYellow));
}

TEST_F(ImageTest, BevelShapesDrawTheirLines) {
    const COLORREF dark = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight),
                   back = ColorToRGB(clYellow);
    // The colour is the one expected of a lowered bevel; the raised one is worked out from it in
    // the loop.
    struct Probe {
        TPoint At;
        COLORREF Lowered;
    };
    struct Case {
        TBevelShape Shape;
        std::vector<Probe> Probes;
    };
    // 20 x 20 bevels; a raised one swaps the two colours.
    const Case cases[] = {
        {bsBox, {{{0, 10}, dark}, {{10, 0}, dark}, {{19, 10}, light}, {{10, 19}, light}, {{10, 10}, back}}},
        {bsFrame, {{{0, 10}, dark}, {{1, 10}, light}, {{18, 10}, dark}, {{19, 10}, light}, {{10, 10}, back}}},
        {bsTopLine, {{{10, 0}, dark}, {{10, 1}, light}, {{10, 2}, back}, {{10, 19}, back}}},
        {bsBottomLine, {{{10, 18}, dark}, {{10, 19}, light}, {{10, 0}, back}}},
        {bsLeftLine, {{{0, 10}, dark}, {{1, 10}, light}, {{2, 10}, back}}},
        {bsRightLine, {{{18, 10}, dark}, {{19, 10}, light}, {{0, 10}, back}}},
        {bsSpacer, {{{0, 0}, back}, {{19, 19}, back}}},
    };
    for (const Case& c : cases) {
        for (TBevelStyle style : {bsLowered, bsRaised}) {
            auto* bevel = Add<TBevel>(Bounds(10, 10, 20, 20));
            bevel->SetShape(c.Shape);
            bevel->SetStyle(style);
            Pump();
            for (const Probe& p : c.Probes) {
                COLORREF expected = p.Lowered;
                // Background pixels stay the same in both styles; only dark and light change
                // places. This needs the three colours to differ.
                if (style == bsRaised && expected != back) expected = expected == dark ? light : dark;
                EXPECT_EQ(PixelOf(bevel, p.At), expected)
                    << c.Shape << " " << style << " " << p.At.X << "," << p.At.Y;
            }
            // The next bevel goes to the same place, so this one must be gone, or its lines could
            // show where the form's yellow is expected.
            delete bevel;
        }
    }
}

} // namespace
} // namespace velmora
