/*
 * Tests a marker that slides along a ruler, from the bitmap that gives it size and shape to the
 * mouse drag that moves it. The marker asks its owner for a zoom to turn pixels into ruler units
 * and back, and paints from an image list shared between markers. A drag runs inside the handling
 * of the button press and returns when it is over. Tests that send the press directly must
 * therefore queue any further input first.
 */
#include "buttons/kxtrackicon.h"

#include "foundation/kxintl.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/region.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/paint.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"
#include "tests/support/input.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

// A ruler as the markers see it: a panel answering a zoom.
class TStubRuler : public TPanel, public IkxTrackIconRuler {
public:
    explicit TStubRuler(TComponent* AOwner) : TPanel(AOwner) {}
    Double TrackIconZoomFactor() override { return Zoom; }
    // A plain field, so changing it does not move markers already placed. The new zoom counts from
    // the next conversion on.
    Double Zoom = 1;
};

// The form owns the ruler and the ruler owns its markers, so freeing the form clears up after a
// test.
class KxTrackIconTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 100);
        ruler = new TStubRuler(form.get());
        ruler->SetParent(form.get());
        ruler->SetBounds(0, 0, 400, 40);
    }
    void TearDown() override {
        form.reset();
        VelmoraTest::TearDown();
    }
    // The ruler is made the owner as well as the parent, which lets the marker find its zoom. The
    // name comes first because it sets the size, and the place is then given in pixels.
    TkxTrackIcon* AddMarker(const String& name = u"KXRULERUP", Integer left = 50) {
        auto* icon = new TkxTrackIcon(ruler);
        icon->SetParent(ruler);
        icon->SetBitmapName(name);
        icon->SetLeft(left);
        icon->SetTop(20);
        return icon;
    }
    // The centre of the marker in screen coordinates.
    TPoint Centre(TkxTrackIcon* icon) {
        return test::ScreenPoint(icon->GetHandle(), {icon->GetWidth() / 2, icon->GetHeight() / 2});
    }
    std::unique_ptr<TForm> form;
    TStubRuler* ruler = nullptr;
};

TEST_F(KxTrackIconTest, ScaleSuffixFollowsTheScreenWhileHiResSettingsAreOn) {
    // The steps are at 144, 192 and 288, which are 150, 200 and 300 per cent of 96. Values between
    // them take the lower set, so 191 still gives 150 and 120 gives no suffix. With the settings
    // off the suffix is empty even at 288.
    const struct {
        Integer PPI;
        bool Enabled;
        const Char* Suffix;
    } cases[] = {
        {96, true, u""},     {120, true, u""},     {143, true, u""},     {144, true, u"150"},
        {191, true, u"150"}, {192, true, u"200"},  {287, true, u"200"},  {288, true, u"300"},
        {288, false, u""},   {144, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PPI << (c.Enabled ? " on" : " off"));
        Screen->SetPixelsPerInch(c.PPI);
        kxInternational->GetHiResSettings()->SetEnabled(c.Enabled);
        EXPECT_EQ(kxGetBitmapScaleTrackIcon(), String(c.Suffix));
    }
}

TEST_F(KxTrackIconTest, MarkerResourcesInFourSizesPointUpAndDown) {
    const struct {
        const Char* Suffix;
        Integer Size;
    } cases[] = {{u"", 11}, {u"150", 18}, {u"200", 22}, {u"300", 33}};
    TBitmap sheet;
    // One column of 40 pixels per size, with up markers in the top row and down markers below. The
    // sheet is just for the snapshot, and the checks read the bitmaps themselves.
    sheet.SetSize(4 * 40, 80);
    sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
    sheet.GetCanvas()->FillRect(Rect(0, 0, 160, 80));
    Integer column = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size);
        sheet.GetCanvas()->Draw(column * 40 + 2, 2, LoadBitmapResource(String(u"KXRULERUP") + c.Suffix).get());
        sheet.GetCanvas()->Draw(column++ * 40 + 2, 42, LoadBitmapResource(String(u"KXRULERDOWN") + c.Suffix).get());
        auto up = LoadBitmapResource(String(u"KXRULERUP") + c.Suffix);
        auto down = LoadBitmapResource(String(u"KXRULERDOWN") + c.Suffix);
        // Later loops run over this size, so a wrong one ends the test here.
        ASSERT_EQ(up->GetWidth(), c.Size);
        ASSERT_EQ(up->GetHeight(), c.Size);
        ASSERT_EQ(down->GetWidth(), c.Size);
        // For 11 pixels these are 5 and 10, the middle and the last column.
        const Integer mid = c.Size / 2, last = c.Size - 1;
        TCanvas* u = up->GetCanvas();
        TCanvas* d = down->GetCanvas();
        // The corners are background, so the top-left pixel keys the region.
        for (TPoint p : {TPoint{0, 0}, TPoint{last, 0}, TPoint{0, last}, TPoint{last, last}}) {
            EXPECT_EQ(u->GetPixel(p.X, p.Y), clFuchsia);
            EXPECT_EQ(d->GetPixel(p.X, p.Y), clFuchsia);
        }
        // The up marker's point is at the top, its body at the bottom; the
        // down marker is its mirror.
        EXPECT_NE(u->GetPixel(mid, 0), clFuchsia);
        EXPECT_EQ(u->GetPixel(1, 1), clFuchsia);
        // Only one pixel in from the left, the bottom row belongs to the marker while the top row
        // does not: the shape widens downwards.
        EXPECT_NE(u->GetPixel(1, last), clFuchsia);
        // Row y of one must equal row last - y of the other, so at size 11 row 0 is compared with
        // row 10.
        for (Integer y = 0; y < c.Size; ++y)
            for (Integer x = 0; x < c.Size; ++x) ASSERT_EQ(u->GetPixel(x, y), d->GetPixel(x, last - y));
    }
    test::SaveSnapshot(sheet, "kxtrackicon_resources");
}

TEST_F(KxTrackIconTest, BitmapNameLoadsTheMarkerAndSizesIt) {
    // The name is taken as written, suffix included, so the size follows from the resource and not
    // from the screen.
    TkxTrackIcon* icon = AddMarker(u"KXRULERDOWN200");
    EXPECT_EQ(icon->TrackBmp->GetWidth(), 22);
    EXPECT_EQ(icon->GetWidth(), 22);
    EXPECT_EQ(icon->GetHeight(), 22);
    EXPECT_EQ(GetStrProp(icon, u"BitmapName"), u"KXRULERDOWN200");
    // An empty name keeps the size; an unknown one makes an empty marker.
    icon->SetBitmapName(u"");
    EXPECT_EQ(icon->GetWidth(), 22);
    icon->SetBitmapName(u"KXNOSUCHMARKER");
    // An unknown name is no error. The bitmap is emptied and the marker shrinks to nothing.
    EXPECT_TRUE(icon->TrackBmp->GetEmpty());
    EXPECT_EQ(icon->GetWidth(), 0);
    EXPECT_EQ(icon->GetHeight(), 0);
}

TEST_F(KxTrackIconTest, BoundsAndPositionAreAlwaysStored) {
    TkxTrackIcon* icon = AddMarker();
    for (const Char* name : {u"MinValue", u"MaxValue", u"Position"}) {
        // The three names have eight letters each, which is what makes this fixed length right.
        SCOPED_TRACE(testing::Message() << std::string(name, name + 8));
        PPropInfo p = GetPropInfo(icon, name);
        ASSERT_NE(p, nullptr);
        // With no default to compare against, a value of 0 is written to the form file like any
        // other.
        EXPECT_FALSE(p->HasDefault);
        EXPECT_TRUE(IsStoredProp(icon, p));
    }
    EXPECT_NE(GetPropInfo(icon, u"OnEndDrag"), nullptr);
}

TEST_F(KxTrackIconTest, PositionIsInRulerUnitsThroughTheZoom) {
    ruler->Zoom = 2;
    TkxTrackIcon* icon = AddMarker();
    icon->SetMinValue(10);
    icon->SetMaxValue(300);
    icon->SetPosition(50);
    // The left edge is position * zoom + MinValue: 50 * 2 + 10 = 110. MinValue is added in pixels,
    // without the zoom.
    EXPECT_EQ(icon->GetLeft(), 110);
    icon->SetLeft(111);
    // The way back is (111 - 10) / 2 = 50.5.
    EXPECT_EQ(icon->GetPosition(), 51); // 50.5 rounds half up
    // A position beyond a bound takes the bound (in ruler units).
    icon->SetPosition(5);
    // The 5 becomes 10, then 10 * 2 + 10 = 30. Likewise 400 becomes 300 and ends at 610.
    EXPECT_EQ(icon->GetLeft(), 30);
    icon->SetPosition(400);
    EXPECT_EQ(icon->GetLeft(), 610);
    // Without bounds a position is taken as it is.
    icon->SetMinValue(0);
    icon->SetMaxValue(0);
    icon->SetPosition(-7);
    // With both at 0 nothing is limited or added, which leaves -7 * 2 = -14.
    EXPECT_EQ(icon->GetLeft(), -14);
}

TEST_F(KxTrackIconTest, ZoomIsOneWithoutARulerOwner) {
    ruler->Zoom = 3;
    TkxTrackIcon* onRuler = AddMarker();
    EXPECT_DOUBLE_EQ(onRuler->GetZoomFactor(), 3);
    // This marker belongs to the form, which answers no zoom, so its positions are pixels.
    auto* loose = new TkxTrackIcon(form.get());
    EXPECT_DOUBLE_EQ(loose->GetZoomFactor(), 1);
    loose->SetPosition(40);
    EXPECT_EQ(loose->GetLeft(), 40);
}

TEST_F(KxTrackIconTest, WindowRegionIsTheMarkerShape) {
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP");
    // The region belongs to the window, so the window has to exist before it is asked for.
    icon->HandleNeeded();
    HRGN region = icon->GetRegion();
    ASSERT_NE(region, nullptr);
    auto up = LoadBitmapResource(u"KXRULERUP");
    for (Integer y = 0; y < 11; ++y)
        for (Integer x = 0; x < 11; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The region must hold exactly the pixels that are not in the background colour, so
            // clicks and painting follow the visible shape.
            EXPECT_EQ(PtInRegion(region, x, y) != 0, up->GetCanvas()->GetPixel(x, y) != clFuchsia);
        }
    // The marker's window lets its parent paint under it and keeps no
    // region data for form files.
    EXPECT_TRUE(GetWindowLong(icon->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // The ruler must not leave out the area of its children, or nothing would be painted under the
    // marker.
    EXPECT_FALSE(GetWindowLong(ruler->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_FALSE(icon->GetRegionData().HasData());
}

TEST_F(KxTrackIconTest, MarkersShareOneImageListMadeOnce) {
    // The images are shared by the class and outlive a single marker, so a list from earlier use
    // is dropped first.
    TkxTrackIcon::FreeSharedImages();
    EXPECT_EQ(TkxTrackIcon::SharedImages(), nullptr);
    AddMarker();
    TCustomImageList* images = TkxTrackIcon::SharedImages();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetCount(), 2);
    // The size of the markers without suffix, fixed at the moment the list is made.
    EXPECT_EQ(images->GetWidth(), 11);
    // Not rebuilt for a later change of resolution.
    Screen->SetPixelsPerInch(192);
    AddMarker(u"KXRULERDOWN");
    // The same pointer shows that the second marker found the list and did not build another at
    // the new resolution.
    EXPECT_EQ(TkxTrackIcon::SharedImages(), images);
    EXPECT_EQ(images->GetWidth(), 11);
    // Made anew, at 192 the images are the 200 per cent markers.
    TkxTrackIcon::FreeSharedImages();
    AddMarker();
    EXPECT_EQ(TkxTrackIcon::SharedImages()->GetWidth(), 22);
}

TEST_F(KxTrackIconTest, UnderACustomStyleTheGreysTakeTheIconColours) {
    // Colours go into the images when the list is made. The old list must go and the style be set
    // before the marker is added.
    TkxTrackIcon::FreeSharedImages();
    TStyleManager::SetStyle(u"Velmora Slate");
    AddMarker();
    TBitmap face;
    TkxTrackIcon::SharedImages()->GetBitmap(0, &face);
    // The face grey (192) became its entry of the icon ramp.
    TkxIntl::InitStyleColorsAndFonts();
    const TColor expected = TkxIntl::AllIconColor[192];
    // The point lies inside the marker's body, on its face.
    EXPECT_EQ(face.GetCanvas()->GetPixel(5, 8), expected);
    // Were the ramp's entry the same plain grey, the comparison above would pass without any
    // recolouring.
    EXPECT_NE(expected, TColor(RGB(192, 192, 192)));
}

TEST_F(KxTrackIconTest, PaintShowsOnlyTheMarkerImage) {
    form->SetColor(clWhite);
    ruler->SetColor(clWhite);
    // Without a bevel the ruler is plain white around the markers, which is what the pixel check
    // expects.
    ruler->SetBevelOuter(bvNone);
    TkxTrackIcon* down = AddMarker(u"KXRULERDOWN", 100);
    TkxTrackIcon* blank = AddMarker(u"", 200);
    // A marker without a name gets no size from a bitmap, so it is given the 11 by 11 of the image
    // it will paint.
    blank->SetBounds(200, 20, 11, 11);
    form->Show();
    test::ProcessInput();
    TSurface* surface = GetWindowSurface(form->GetHandle());
    ASSERT_NE(surface, nullptr);
    test::SaveSnapshot(*surface, "kxtrackicon_markers");
    // An empty name paints the down marker; around the marker the ruler
    // shows through the window's region.
    auto expected = LoadBitmapResource(u"KXRULERDOWN");
    for (TkxTrackIcon* icon : {down, blank})
        for (Integer y = 0; y < 11; ++y)
            for (Integer x = 0; x < 11; ++x) {
                SCOPED_TRACE(testing::Message() << icon->GetLeft() << ": " << x << "," << y);
                const TColor image = expected->GetCanvas()->GetPixel(x, y);
                const TPoint at = test::SurfacePoint(icon, {x, y});
                // Where the image has its background colour the white ruler must show, and
                // elsewhere the image itself.
                ASSERT_EQ(test::PixelAt(*surface, at.X, at.Y), ColorToRGB(image == clFuchsia ? clWhite : image));
            }
}

// ---- the drag

TEST_F(KxTrackIconTest, DragMovesTheMarkerAndReportsTheEnd) {
    // The window has to be up before the centre of the marker is taken in screen coordinates.
    form->Show();
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP", 50);
    icon->SetMinValue(10);
    icon->SetMaxValue(300);
    Integer ends = 0;
    Integer leftAtEnd = 0;
    icon->OnEndDrag = [&](TObject* Sender) {
        EXPECT_EQ(Sender, icon);
        ++ends;
        // Read inside the handler, to show that the marker is already at its final place when the
        // end is reported.
        leftAtEnd = icon->GetLeft();
    };
    const TPoint from = Centre(icon);
    // The three pixels down are there to show that a drag ignores vertical movement.
    test::DragTo(from, {from.X + 40, from.Y + 3});
    EXPECT_EQ(icon->GetLeft(), 90);
    EXPECT_EQ(icon->GetTop(), 20); // only across
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(leftAtEnd, 90);
    // The mouse must be let go at the end, or later input would still go to the marker.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(KxTrackIconTest, PressAndReleaseWithoutMovingReportsNothing) {
    form->Show();
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP", 50);
    Integer ends = 0;
    icon->OnEndDrag = [&](TObject*) { ++ends; };
    const TPoint at = Centre(icon);
    test::DragTo(at, at, 3);
    EXPECT_EQ(icon->GetLeft(), 50);
    // A press without movement is a click and not a drag, so no end is reported.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(KxTrackIconTest, DragIsPinnedToTheBoundsInPixels) {
    form->Show();
    ruler->Zoom = 2; // the bounds of a drag are pixels, whatever the zoom
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP", 50);
    icon->SetMinValue(10);
    icon->SetMaxValue(120);
    TPoint from = Centre(icon);
    test::DragTo(from, {from.X + 200, from.Y});
    // Unlimited, the marker would stand at 50 + 200 = 250. MaxValue stops it at 120, and no zoom
    // is applied to it.
    EXPECT_EQ(icon->GetLeft(), 120);
    // The marker has moved, so the next drag must start from its new centre.
    from = Centre(icon);
    test::DragTo(from, {from.X - 300, from.Y});
    EXPECT_EQ(icon->GetLeft(), 10);
    // Both bounds 0: no bounds at all.
    icon->SetMinValue(0);
    icon->SetMaxValue(0);
    from = Centre(icon);
    test::DragTo(from, {from.X - 30, from.Y});
    // From 10 by -30 gives -20: with no bounds the marker may even leave the ruler on the left.
    EXPECT_EQ(icon->GetLeft(), -20);
}

TEST_F(KxTrackIconTest, QuitEndsTheDragAndIsPostedAgain) {
    form->Show();
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP", 50);
    Integer ends = 0;
    icon->OnEndDrag = [&](TObject*) { ++ends; };
    const TPoint from = Centre(icon);
    // The press below is sent straight to the marker and does not place the cursor, so the cursor
    // is put at the starting point here.
    SetCursorPos(from.X, from.Y);
    // Queued ahead of the press, because Perform does not come back until the drag is over. The
    // move and then the quit are what the drag finds waiting.
    QueueMouseInput(WM_MOUSEMOVE, {from.X + 20, from.Y});
    PostQuitMessage(7);
    icon->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The move was handled before the quit ended the drag: 50 + 20 = 70. The marker stays there,
    // but no end is reported.
    EXPECT_EQ(icon->GetLeft(), 70);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    TMsg msg;
    // The drag took the quit message out of the queue, so it has to post it again with the same
    // exit code. Otherwise the program's main loop would not learn of it.
    ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST_F(KxTrackIconTest, NothingLeftToWaitForEndsTheDrag) {
    form->Show();
    TkxTrackIcon* icon = AddMarker(u"KXRULERUP", 50);
    Integer ends = 0;
    icon->OnEndDrag = [&](TObject*) { ++ends; };
    // Headless, with an empty queue nothing can arrive: the wait fails.
    icon->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(icon->GetLeft(), 50);
    // A failed wait counts as a broken-off drag: no end is reported, yet the mouse is released as
    // usual.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
} // namespace velmora
