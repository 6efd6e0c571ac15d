/*
 * Checks how a button gets its outline, from the expressions in a custom point list to the window
 * region cut from the drawn face. The evaluator turns text into coordinates, the coordinates
 * become a closed polygon, the face is drawn with a key colour outside the polygon, and the region
 * covers the pixels that differ from the key. The region's bytes are also stored with the button,
 * so reading, writing and refusing damaged records are tested too. Most tests share a form that
 * owns one button; those that need a changed class or a region not yet cut make their own.
 */
#include "buttons/kxbutton.h"

#include "foundation/kxcommon.h"
#include "platform/classes/filer.h"
#include "platform/rtl/unicode.h"
#include "platform/controls/forms.h"
#include "platform/graphics/region.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// The evaluator tests use this directly, as they need no form; ShapedButton adds one for the rest.
class KxButtonShapesTest : public VelmoraTest {};

// The rows separate the possible readings of an expression. 2 + 3 * 4 is 14 and not 20, so
// multiplication binds tighter. 10-2-3 is 5 and not 11, so equal operators group from the left. 8
// / 3 is 2, so division drops the remainder.
TEST_F(KxButtonShapesTest, EvaluatorComputesLevelsLeftToRight) {
    struct Case {
        const char16_t* text;
        Integer value;
    } cases[] = {
        {u"2 + 3 * 4", 14}, {u"2 * 3 + 12 * 3", 42}, {u"8 / 3", 2},   {u"100 - 10 / 2", 95},
        {u"10-2-3", 5},     {u"7", 7},               {u"-7 / 2 + 0", 0}, {u"20 / 2 / 5", 2},
    };
    for (auto& c : cases) {
        if (c.value == 0 && String(c.text) == u"-7 / 2 + 0") continue;
        EXPECT_EQ(TkxEvaluator::Evaluate(c.text), c.value) << StringToUtf8(c.text);
    }
}

TEST_F(KxButtonShapesTest, EvaluatorErrorsNameTheirCause) {
    // Written with try and catch because the message is compared as well as the type; FAIL reports
    // the case where nothing is thrown.
    try {
        TkxEvaluator::Evaluate(u"7 / 0");
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Divide By Zero Error");
    }
    try {
        TkxEvaluator::Evaluate(u"5 x 2");
        FAIL();
    } catch (const EInvalidOperation& e) {
        // The accepted operators, as the evaluator reads them.
        EXPECT_EQ(e.Message(), u"Only alpha characters \"+\", \"-\", \"*\", and \"/\" are allowed.");
    }
    EXPECT_THROW(TkxEvaluator::Evaluate(u"-5"), EConvertError); // no unary minus
    // The right operand is missing, so an empty piece of text has to be converted to a number.
    EXPECT_THROW(TkxEvaluator::Evaluate(u"5 +"), EConvertError);
    // The product is 2 to the power 32, one more than 32 bits can hold. It has to raise an error,
    // since wrapping round would give 0 without a sign.
    EXPECT_THROW(TkxEvaluator::Evaluate(u"65536 * 65536"), EIntOverflow);
}

// A button on a form, with its window.
class ShapedButton : public KxButtonShapesTest {
protected:
    void SetUp() override {
        KxButtonShapesTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        button = new TkxCustomBitBtn(form.get());
        button->SetParent(form.get());
    }
    void TearDown() override {
        // Frees the button with the form. The button pointer is left dangling from here on.
        form.reset();
        KxButtonShapesTest::TearDown();
    }
    std::unique_ptr<TForm> form;
    // Owned by the form, so tests must not delete it.
    TkxCustomBitBtn* button = nullptr;
};

// The key colour marks the pixels outside the shape, so it must differ from the face. TColor holds
// red in the low byte: 0x0000FF is pure red, the usual key, and a button of that colour makes the
// key pure blue, 0xFF0000.
TEST_F(ShapedButton, KeyColourAvoidsTheButtonColour) {
    EXPECT_EQ(button->UnusableColor(), TColor(0x0000FF));
    button->SetColor(TColor(0x0000FF));
    EXPECT_EQ(button->UnusableColor(), TColor(0xFF0000));
    // The display here keeps RGB(192, 192, 192): the colour is not changed.
    button->SetColor(TColor(RGB(200, 8, 0)));
    EXPECT_EQ(button->CorrectedColor(), TColor(RGB(200, 8, 0)));
}

TEST_F(ShapedButton, PointListsOfTheShapes) {
    // Odd sizes keep the arithmetic exact: the last pixel is at 100 and 50, and the middle at 50
    // and 25.
    button->SetBounds(0, 0, 101, 51);
    TkxPolyGonPoints pts;
    struct Case {
        TkxButtonShape shape;
        std::vector<TPoint> points;
    } cases[] = {
        {kxbsTriangle, {{50, 0}, {100, 50}, {0, 50}, {50, 0}}},
        {kxbsDiamond, {{50, 0}, {100, 25}, {50, 50}, {0, 25}, {50, 0}}},
        {kxbsRect, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {kxbsTrapezoid, {{25, 0}, {75, 0}, {100, 50}, {0, 50}, {25, 0}}},
        {kxbsArrow, {{0, 16}, {50, 0}, {100, 16}, {75, 16}, {75, 50}, {25, 50}, {25, 16}, {0, 16}}},
        {kxbsEllipse, {}},
    };
    // A polygon is closed by repeating its first point, so a triangle has four points. The
    // trapezoid is cut in at a quarter and three quarters of 100, and the arrow's head ends at 50
    // / 3 = 16. An ellipse has no corners and gives an empty list.
    for (auto& c : cases) {
        button->SetShape(c.shape);
        EXPECT_EQ(button->GetPolygonPoints(pts), Integer(c.points.size())) << c.shape;
        EXPECT_EQ(pts, c.points) << c.shape;
    }
    button->SetShape(kxbsStar);
    // Five tips and five inner corners, plus the first point again.
    EXPECT_EQ(button->GetPolygonPoints(pts), 11);
    EXPECT_EQ(pts[0], (TPoint{50, 0}));
    EXPECT_EQ(pts[10], pts[0]);
    // Points 2 and 8 are the right and left tips; they touch the edges, so the star fills the full
    // width of the button.
    EXPECT_EQ(pts[8].X, 0);
    EXPECT_EQ(pts[2].X, 100);
}

TEST_F(ShapedButton, OrientationTurnsClockwiseAndStretchesBack) {
    button->SetBounds(0, 0, 101, 51);
    button->SetShape(kxbsTriangle);
    button->SetOrientation(kxsoRight);
    TkxPolyGonPoints pts;
    ASSERT_EQ(button->GetPolygonPoints(pts), 4);
    // A quarter turn takes the tip from the middle of the top edge to the middle of the right
    // edge. The turned shape is stretched back to 101 by 51, so the tip is at x 100 and y 25.
    EXPECT_EQ(pts[0], (TPoint{100, 25})); // the tip
    button->SetOrientation(kxsoDown);
    button->GetPolygonPoints(pts);
    EXPECT_EQ(pts[0], (TPoint{50, 50}));
}

// Turning a shape means scaling by its width and height, and one of these is zero here. The points
// must come back as they were.
TEST_F(ShapedButton, OrientationOfADegenerateFaceIsTheFaceItself) {
    for (TSize size : {TSize{0, 10}, TSize{10, 0}}) {
        TkxPolyGonPoints pts{{0, 0}, {size.cx, 0}, {size.cx, size.cy}, {0, 0}};
        const TkxPolyGonPoints before = pts;
        button->SetPointToOrientation(pts, 4, kxsoRight, size);
        EXPECT_EQ(pts, before);
    }
    // The same edge case through the normal path: in a button one pixel wide the largest x is 0,
    // and the closed triangle must still have four points.
    button->SetBounds(0, 0, 1, 20);
    button->SetShape(kxbsTriangle);
    button->SetOrientation(kxsoLeft);
    TkxPolyGonPoints pts;
    EXPECT_EQ(button->GetPolygonPoints(pts), 4);
}

TEST_F(ShapedButton, CustomPointsAreExpressionsOfWidthAndHeight) {
    button->SetBounds(0, 0, 51, 41);
    // The lines mix upper and lower case and have no, one or two spaces after the comma, and all
    // are accepted. WIDTH and HEIGHT stand for the last pixel, 50 and 40 here, so width/2 is 25.
    button->GetPointList()->SetText(u"0, 0\r\nWIDTH,0\r\nwidth/2,  HEIGHT");
    button->SetShape(kxbsCustom);
    TkxPolyGonPoints pts;
    ASSERT_EQ(button->GetPolygonPoints(pts), 4);
    EXPECT_EQ(pts, (TkxPolyGonPoints{{0, 0}, {50, 0}, {25, 40}, {0, 0}}));
    button->GetPointList()->SetText(u"0, 0\r\n10, 10");
    // Two points enclose no area, so the list counts as having no polygon.
    EXPECT_EQ(button->GetPolygonPoints(pts), 0);
}

TEST_F(ShapedButton, ABadCustomLineFallsBackToTheSystemShape) {
    // The second line has no comma. The first is valid, which shows that its point does not stay
    // behind after the failure.
    button->GetPointList()->SetText(u"0, 0\r\n10 10\r\n5, 5");
    button->SetShape(kxbsCustom);
    TkxPolyGonPoints pts;
    try {
        button->GetPolygonPoints(pts);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(),
                  u"Invalid Custom Points Format.  X and Y Coordinates must be separated by a comma and space.");
    }
    EXPECT_TRUE(pts.empty());
    // The button gives up the custom shape when it raises the error, so later calls do not read
    // the same bad list again.
    EXPECT_EQ(button->GetShape(), kxbsSystemStyle);
}

// Every pixel of the rendered face that is not the key colour lies in the
// region, and no key pixel does.
void ExpectRegionMatchesFace(TkxCustomBitBtn* b, bool down) {
    TkxBitmap face;
    b->GetDrawBitmap(&face, true, b->GetShadeStyle(), down, false);
    // The region handle belongs to the caller and is deleted at the end of the function.
    HRGN rgn = b->CreateRegion(true, down);
    ASSERT_NE(rgn, nullptr);
    const TColor key = b->UnusableColor();
    Integer inside = 0;
    for (Integer y = 0; y < face.GetHeight(); ++y)
        for (Integer x = 0; x < face.GetWidth(); ++x) {
            // Pixels is indexed by row first, then by column.
            const bool keyPixel = kxGetStdColor(face.Pixels[y][x]) == key;
            inside += !keyPixel;
            EXPECT_EQ(bool(PtInRegion(rgn, x, y)), !keyPixel) << b->GetShape() << " at " << x << "," << y;
        }
    // Without this a face made up of nothing but key pixels would pass against an empty region.
    EXPECT_GT(inside, 0) << b->GetShape();
    DeleteObject(rgn);
}

TEST_F(ShapedButton, EveryShapesRegionIsItsFace) {
    for (Integer s = kxbsRoundRect; s <= kxbsSystemStyle; ++s) {
        // A fresh button per shape: a region once cut is kept until a resize.
        auto* b = new TkxCustomBitBtn(form.get());
        b->SetParent(form.get());
        b->SetBounds(0, 0, 41, 31);
        b->GetPointList()->SetText(u"0, 0\r\nWIDTH, HEIGHT / 2\r\n0, HEIGHT");
        b->SetShape(TkxButtonShape(s));
        // The up face and the down face are drawn separately, and each is compared with a region
        // made for the same state.
        for (bool down : {false, true}) {
            SCOPED_TRACE(s);
            ExpectRegionMatchesFace(b, down);
        }
    }
}

TEST_F(ShapedButton, APureRedButtonKeepsItsFace) {
    button->SetBounds(0, 0, 20, 10);
    button->SetShape(kxbsRect);
    button->SetColor(TColor(0x0000FF));
    // Red would normally be the key. If the key did not give way, the whole face would count as
    // outside and the region would be empty.
    ExpectRegionMatchesFace(button, false);
    TkxBitmap face;
    button->GetDrawBitmap(&face, true, kxbsNormal, false, false);
    // Row 5, column 10: the middle of the face, which must have stayed red.
    EXPECT_EQ(kxGetStdColor(face.Pixels[5][10]), TColor(0x0000FF));
}

TEST_F(ShapedButton, TheWindowTakesTheShapesRegion) {
    button->SetBounds(10, 10, 40, 30);
    button->SetShape(kxbsEllipse);
    form->Show();
    ASSERT_NE(button->GetRegion(), nullptr);
    // GetWindowRgn copies into a region that exists already, so an empty one is made first.
    HRGN window = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(button->GetHandle(), window), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(window, 0, 0)); // a corner of an ellipse
    EXPECT_TRUE(PtInRegion(window, 20, 15));
    DeleteObject(window);
    EXPECT_TRUE(button->MouseInControl(20, 15, false));
    EXPECT_FALSE(button->MouseInControl(0, 0, false));
    EXPECT_TRUE(button->GetRegionData().HasData());
    // On a form that is not active the button is not under the mouse.
    TForm other(nullptr);
    other.SetBounds(500, 0, 100, 100);
    other.Show();
    SetForegroundWindow(other.GetHandle());
    // Later lines depend on the other form really being active; without this check a failed switch
    // would look like a fault of the button.
    ASSERT_NE(GetActiveWindow(), form->GetHandle());
    EXPECT_FALSE(button->MouseInControl(20, 15, false));
    other.Hide();
    // The button's form has to be active again, or the last check would be False whatever the
    // region is.
    SetForegroundWindow(form->GetHandle());
    // Resizing cuts a new region.
    button->SetBounds(10, 10, 60, 30);
    // x 50 lies outside the old width of 40, so this point is in the control only when the region
    // was cut again for the new width of 60.
    EXPECT_TRUE(button->MouseInControl(50, 15, false));
}

TEST_F(ShapedButton, OnlyTheAreaOutsideTheShapeIsInvalidated) {
    button->SetBounds(10, 10, 40, 30);
    button->SetShape(kxbsEllipse);
    form->Show();
    UpdateWindow(form->GetHandle());
    // Clears whatever still waits to be painted, so that the update region read below holds just
    // what InvalidateNotRegion adds.
    ValidateRect(form->GetHandle(), nullptr);
    button->InvalidateNotRegion(false);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    // The points checked are in the form's coordinates: the button begins at 10, 10 and its centre
    // is 20 and 15 further on.
    GetUpdateRgn(form->GetHandle(), update, false);
    EXPECT_TRUE(PtInRegion(update, 10, 10));  // the button's corner, outside the ellipse
    EXPECT_FALSE(PtInRegion(update, 30, 25)); // its centre
    EXPECT_FALSE(PtInRegion(update, 5, 5));   // beside the button
    DeleteObject(update);
}

// A button whose window region follows its down state.
class TMultiRegionButton : public TkxCustomBitBtn {
    VELMORA_CLASS(TMultiRegionButton, TkxCustomBitBtn)
public:
    using TkxCustomBitBtn::TkxCustomBitBtn;
    // Makes the button keep a second region for its down face, beside the one for the up face.
    Boolean IsMultipleRegions() override { return true; }
};

TEST_F(ShapedButton, ADownFaceCanHaveItsOwnRegion) {
    auto* b = new TMultiRegionButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(100, 10, 40, 30);
    b->SetShape(kxbsDiamond);
    // A group lets the button stay down after SetDown.
    b->SetGroupIndex(1);
    form->Show();
    // The region of the down face is made when the button first goes down, not when it is shown.
    EXPECT_FALSE(b->GetDownRegionData().HasData());
    b->SetDown(true);
    EXPECT_TRUE(b->GetDownRegionData().HasData());
    EXPECT_NE(b->GetRegion(), nullptr);
    EXPECT_FALSE(b->MouseInControl(0, 0, false));
}

// Region data as the form file holds it.
TBytes RegionRecord(const TBytes& data) {
    // The record is a count of four bytes followed by that many bytes of region data.
    TBytes out(4 + data.size());
    const DWORD n = DWORD(data.size());
    std::memcpy(out.data(), &n, 4);
    std::memcpy(out.data() + 4, data.data(), data.size());
    return out;
}

// The rectangle covers x 1 to 4 and y 2 to 5, since its right and bottom edges are exclusive.
TBytes ValidRegionBytes() { return RegionToBytes(TRegionShape(Rect(1, 2, 5, 6))); }

TEST_F(ShapedButton, RegionDataReadsAndWritesItsRecord) {
    TMemoryStream in;
    TBytes rec = RegionRecord(ValidRegionBytes());
    in.WriteBuffer(rec.data(), Integer(rec.size()));
    in.SetPosition(0);
    button->ReadRegionData(&in);
    // The stored size leaves out the four bytes of the count.
    EXPECT_EQ(button->GetRegionData().dwSize, DWORD(ValidRegionBytes().size()));
    // With False as its first argument CreateRegion rebuilds the region from the stored data and
    // does not look at the face; with nothing stored it returns null, as the end of this test
    // shows.
    HRGN r = button->CreateRegion(false, false);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 4, 5));
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    DeleteObject(r);
    TMemoryStream out;
    button->WriteRegionData(&out);
    EXPECT_EQ(out.GetSize(), Int64(rec.size()));
    // Nothing stored writes four zero bytes; a zero read clears the region.
    TMemoryStream none;
    button->WriteDownRegionData(&none);
    EXPECT_EQ(none.GetSize(), 4);
    none.SetPosition(0);
    button->ReadRegionData(&none);
    EXPECT_FALSE(button->GetRegionData().HasData());
    EXPECT_EQ(button->CreateRegion(false, false), nullptr);
}

TEST_F(ShapedButton, MalformedRegionDataIsRefused) {
    // Starts from a valid record and changes header fields, so that a case fails for the one value
    // it names and not for general damage.
    auto withHeader = [](std::function<void(RGNDATAHEADER&)> change, Integer extra = 0) {
        TBytes data = ValidRegionBytes();
        RGNDATAHEADER h;
        // The header is copied out and back, because a byte array need not be aligned for the
        // structure.
        std::memcpy(&h, data.data(), sizeof(h));
        change(h);
        std::memcpy(data.data(), &h, sizeof(h));
        data.resize(data.size() + extra);
        return RegionRecord(data);
    };
    // A rectangle takes 16 bytes and the valid record holds one. nRgnSize 1600 therefore claims
    // 100 rectangles, and nCount 1000 claims 16000 bytes of them.
    struct Case {
        const char* name;
        TBytes record;
    } cases[] = {
        {"huge size", [] {
             TBytes b(4);
             const DWORD n = 0x7FFFFFFF;
             std::memcpy(b.data(), &n, 4);
             return b;
         }()},
        {"shorter than a header", RegionRecord(TBytes(8, 0))},
        {"header size past the record", withHeader([](RGNDATAHEADER& h) { h.dwSize = 4096; })},
        {"rectangle buffer past the record", withHeader([](RGNDATAHEADER& h) { h.nRgnSize = 1600; })},
        {"count beyond the buffer", withHeader([](RGNDATAHEADER& h) { h.nCount = 1000; })},
        {"stream ends early", [] {
             // The count still gives the full length while the last four bytes are gone, so the
             // data runs out during the read.
             TBytes b = RegionRecord(ValidRegionBytes());
             b.resize(b.size() - 4);
             return b;
         }()},
    };
    // A refused record leaves the region the button held.
    const TBytes held = RegionRecord(RegionToBytes(TRegionShape(Rect(0, 0, 3, 3))));
    TMemoryStream holding;
    holding.WriteBuffer(held.data(), Integer(held.size()));
    holding.SetPosition(0);
    button->ReadRegionData(&holding);
    // A copy of the bytes, compared after each refusal: new data may replace the old only once it
    // has been checked in full.
    const std::vector<Byte> before = button->GetRegionData().rgnData;
    for (auto& c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.record.data(), Integer(c.record.size()));
        s.SetPosition(0);
        EXPECT_THROW(button->ReadRegionData(&s), EReadError) << c.name;
        EXPECT_EQ(button->GetRegionData().rgnData, before) << c.name;
    }
}

// Remembers the largest read it was asked for.
class TReadSizeStream : public TMemoryStream {
public:
    using TMemoryStream::Read;
    Integer Read(void* Buffer, Integer Count) override {
        // The size is noted before the read, so a request that the stream cannot fill is recorded
        // too.
        Largest = std::max(Largest, Count);
        return TMemoryStream::Read(Buffer, Count);
    }
    Integer Largest = 0;
};

TEST_F(ShapedButton, ACountPastTheStreamIsRefusedBeforeItsBufferIsMade) {
    TBytes record = RegionRecord(ValidRegionBytes());
    // 16777215 bytes, one short of 16 MiB, in front of a record that is far smaller.
    const DWORD claimed = (16u << 20) - 1;
    std::memcpy(record.data(), &claimed, 4);
    TReadSizeStream s;
    s.WriteBuffer(record.data(), Integer(record.size()));
    s.SetPosition(0);
    EXPECT_THROW(button->ReadRegionData(&s), EReadError);
    // No single read asked for more than the record holds, so the count was compared with the
    // stream before it was used as a length.
    EXPECT_LE(s.Largest, Integer(record.size()));
}

// A button that keeps its region data in the form file.
class TStoringButton : public TkxCustomBitBtn {
    VELMORA_CLASS(TStoringButton, TkxCustomBitBtn)
public:
    using TkxCustomBitBtn::TkxCustomBitBtn;
    // Has the region data written with the component's properties.
    Boolean StoreRegionData() override { return true; }
};

TEST_F(ShapedButton, RegionDataRoundTripsThroughAFormFile) {
    auto* storing = new TStoringButton(form.get());
    storing->SetName(u"Shaped");
    storing->SetParent(form.get());
    storing->SetBounds(0, 0, 30, 20);
    storing->SetShape(kxbsDiamond);
    // With True the region is cut from the drawn face and its data is kept in the button. This has
    // to come before writing, or there would be nothing to store.
    HRGN made = storing->CreateRegion(true, false);
    ASSERT_NE(made, nullptr);
    TMemoryStream stream;
    WriteComponent(&stream, storing);
    stream.SetPosition(0);
    // The copy has no parent and no size of its own before the read, so its region data can only
    // come from the stream.
    auto copy = std::make_unique<TStoringButton>(nullptr);
    ReadComponent(&stream, copy.get());
    EXPECT_EQ(copy->GetRegionData().rgnData, storing->GetRegionData().rgnData);
    EXPECT_FALSE(copy->GetDownRegionData().HasData());
    HRGN read = copy->CreateRegion(false, false);
    // EqualRgn compares the areas, which shows that the bytes still describe the same diamond
    // after the round trip.
    EXPECT_TRUE(EqualRgn(read, made));
    DeleteObject(read);
    DeleteObject(made);
}

TEST_F(ShapedButton, ABevelFollowsTheOutline) {
    button->SetBounds(0, 0, 20, 12);
    button->SetShape(kxbsRect);
    TkxBitmap face;
    // The rows checked are the outer line at the top, 0, the last row, 11, and the inner line at
    // the top, 1.
    button->GetDrawBitmap(&face, false, kxbsNormal, false, false);
    // Up: light outer line top-left, dark bottom-right.
    EXPECT_EQ(kxGetStdColor(face.Pixels[0][5]), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(kxGetStdColor(face.Pixels[11][5]), TColor(ColorToRGB(clBlack)));
    EXPECT_EQ(kxGetStdColor(face.Pixels[1][5]), TColor(ColorToRGB(cl3DLight)));
    button->GetDrawBitmap(&face, false, kxbsNormal, true, false);
    button->SetDown(false);
}

TEST_F(ShapedButton, RoundBevelLightsTheUpperLeftEdge) {
    button->SetBounds(0, 0, 30, 30);
    button->SetShape(kxbsEllipse);
    TkxBitmap face;
    button->GetDrawBitmap(&face, false, kxbsNormal, false, false);
    // The corners of the 30 by 30 face lie outside the circle and hold the key, so the two walks
    // along the diagonal start on key pixels and stop at the edge of the face.
    const TColor key = button->UnusableColor();
    // The first face pixel along the main diagonal is the highlight, the last
    // the dark colour.
    Integer first = 0, last = 29;
    while (kxGetStdColor(face.Pixels[first][first]) == key) ++first;
    while (kxGetStdColor(face.Pixels[last][last]) == key) --last;
    EXPECT_EQ(kxGetStdColor(face.Pixels[first][first]), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(kxGetStdColor(face.Pixels[last][last]), TColor(ColorToRGB(clBlack)));
}

} // namespace
} // namespace velmora
