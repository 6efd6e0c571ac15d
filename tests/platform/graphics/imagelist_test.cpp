/*
 * Exercises image lists, which hold pictures of one size and draw them by index. Small images are
 * built in memory, added with a key colour or a mask, drawn onto a known background and compared
 * pixel by pixel. The first tests draw onto raw pixel views; later ones go through canvases,
 * device contexts and handles, where the same masking rules must hold. The last tests use virtual
 * lists, which take their pictures by name from a collection and must follow its changes and its
 * destruction.
 */
#include "platform/graphics/imagelist.h"

#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

// Pixels are written as alpha, red, green, blue from the top byte down. The cl... and CLR_...
// colours used with the lists are a different type with red in the lowest byte, which is why some
// tests convert between them.
constexpr std::uint32_t Red = 0xFFFF0000u, Green = 0xFF00FF00u, Blue = 0xFF0000FFu, Fuchsia = 0xFFFF00FFu;
constexpr std::uint32_t White = 0xFFFFFFFFu, Black = 0xFF000000u, Back = 0xFF336699u;

// A w x h strip of images: image k is filled with colours[k], with a key
// (fuchsia) pixel wherever x == y and in the whole last column.
TRasterImage Strip(Integer w, Integer h, const std::vector<std::uint32_t>& colours) {
    // For w = 4 and h = 3 each image has key pixels at (0, 0), (1, 1), (2, 2) and all three of
    // column 3, so 6 of its 12 pixels are coloured. Two colours give a strip of 8 x 3.
    TRasterImage img(w * Integer(colours.size()), h);
    for (Integer k = 0; k < Integer(colours.size()); ++k)
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x) img.At(k * w + x, y) = (x == y || x == w - 1) ? Fuchsia : colours[std::size_t(k)];
    return img;
}
// Has to state the same rule as Strip, since the tests use it to predict which pixels stay
// untouched. Coordinates are relative to the image, not to the strip or the target.
bool IsKey(Integer x, Integer y, Integer w) { return x == y || x == w - 1; }

// CreateSize returns a plain pointer that the caller must free, so it goes straight into a
// unique_ptr.
std::unique_ptr<TImageList> List(Integer w = 4, Integer h = 3) { return std::unique_ptr<TImageList>(TImageList::CreateSize(w, h)); }

using ImageListTest = test::VelmoraTest;

TEST_F(ImageListTest, MaskedDrawLeavesTheKeyColourTransparent) {
    auto list = List();
    TRasterImage strip = Strip(4, 3, {Red, Green});
    // The strip is 8 pixels wide and the list's images are 4, so it is split in two. The result is
    // the index of the first image added.
    EXPECT_EQ(list->AddMasked(strip.View(), clFuchsia), 0); // two images from one strip
    EXPECT_EQ(list->GetCount(), 2);
    TRasterImage dest(6, 5, Back);
    list->Draw(dest.View(), 1, 2, 1);
    for (Integer y = 0; y < 5; ++y)
        for (Integer x = 0; x < 6; ++x) {
            // The image covers columns 1 to 4 and rows 2 to 4 of the target. At (2, 2) its own
            // pixel (1, 0) is drawn green, while at (1, 2) its pixel (0, 0) is a key pixel and the
            // background remains.
            bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
            std::uint32_t want = inside && !IsKey(x - 1, y - 2, 4) ? Green : Back;
            EXPECT_EQ(dest.At(x, y), want) << x << "," << y;
        }
}

TEST_F(ImageListTest, BackgroundColourFillsTheMaskUnlessDrawnTransparently) {
    auto list = List();
    TRasterImage strip = Strip(4, 3, {Red});
    list->AddMasked(strip.View(), clFuchsia);
    list->SetBkColor(clBlue);
    TRasterImage dest(4, 3, Back);
    list->Draw(dest.View(), 0, 0, 0);
    EXPECT_EQ(dest.At(0, 0), Blue); // key pixel
    EXPECT_EQ(dest.At(1, 0), Red);
    dest = TRasterImage(4, 3, Back);
    // The transparent style given with the call overrules the list's blue background, so the key
    // pixel leaves the target as it was.
    list->Draw(dest.View(), 0, 0, 0, dsTransparent, itImage);
    EXPECT_EQ(dest.At(0, 0), Back);
    // GetBitmap shows the list's background under the mask.
    list->SetBkColor(clFuchsia);
    TRasterImage got;
    ASSERT_TRUE(list->GetBitmap(0, got));
    EXPECT_EQ(got.Width, 4);
    // The background is now the key colour itself, so filling the masked pixels with it gives back
    // exactly the strip that was added.
    EXPECT_EQ(got.Pixels, strip.Pixels);
    EXPECT_FALSE(list->GetBitmap(5, got));
}

TEST_F(ImageListTest, ExplicitMasksAndTheirPictures) {
    auto list = List(2, 2);
    // In a mask, black marks pixels that are drawn and white marks pixels that are left out.
    TRasterImage img(2, 2, Red), mask(2, 2, Black);
    mask.At(1, 0) = White; // transparent
    // Added without a mask first, so the masked picture gets index 1 and the list holds both
    // sorts.
    list->Add(img.View(), nullptr);
    TPixelView mv = mask.View();
    list->Add(img.View(), &mv);
    TRasterImage dest(2, 2, Back);
    list->Draw(dest.View(), 0, 0, 1);
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{Red, Back, Red, Red}));
    // The mask drawn as a picture: white where transparent.
    list->Draw(dest.View(), 0, 0, 1, dsNormal, itMask);
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{Black, White, Black, Black}));
    TRasterImage pixels, gotMask;
    ASSERT_TRUE(list->GetImages(1, pixels, gotMask));
    // The pixel under the mask comes back red: masking leaves the stored colour alone. That is
    // also why it appears once masking is switched off below.
    EXPECT_EQ(pixels.Pixels, img.Pixels);
    EXPECT_EQ(gotMask.Pixels, mask.Pixels);
    // Without masking the mask is ignored.
    list->SetMasked(false);
    dest = TRasterImage(2, 2, Back);
    list->Draw(dest.View(), 0, 0, 1);
    EXPECT_EQ(dest.At(1, 0), Red);
}

TEST_F(ImageListTest, EditingKeepsOrderAndRaisesOnBadIndexes) {
    auto list = List(1, 1);
    // Reads an image back through GetBitmap; with 1 x 1 images, one pixel identifies the picture
    // and so the order of the list.
    auto colourAt = [&](Integer i) {
        TRasterImage px;
        list->GetBitmap(i, px);
        return px.At(0, 0);
    };
    auto one = [](std::uint32_t c) { return TRasterImage(1, 1, c); };
    TRasterImage r = one(Red), g = one(Green), b = one(Blue), w = one(White);
    list->Add(r.View(), nullptr);
    list->Add(g.View(), nullptr);
    list->Insert(1, b.View(), nullptr); // R B G
    // An insert index equal to the count appends. clNone names no key colour, so the white pixel
    // isn't masked out.
    list->InsertMasked(3, w.View(), clNone); // R B G W
    EXPECT_EQ(colourAt(1), Blue);
    EXPECT_EQ(colourAt(3), White);
    // The second index is the position after the move: taking R out leaves B G W, and putting it
    // back at 2 gives B G R W.
    list->Move(0, 2); // B G R W
    EXPECT_EQ(colourAt(0), Blue);
    EXPECT_EQ(colourAt(2), Red);
    list->Replace(3, g.View(), nullptr); // B G R G
    list->ReplaceMasked(0, w.View(), clNone); // W G R G
    EXPECT_EQ(colourAt(0), White);
    EXPECT_EQ(colourAt(3), Green);
    list->Delete(1); // W R G
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(colourAt(1), Red);

    // The message is compared as well as the type, because empty pictures raise EInvalidOperation
    // too and must not pass for an index error.
    auto raisesIndexError = [](auto&& f) {
        try {
            f();
        } catch (const EInvalidOperation& e) {
            return e.Message() == SImageIndexError;
        }
        return false;
    };
    EXPECT_TRUE(raisesIndexError([&] { list->Delete(3); }));
    EXPECT_TRUE(raisesIndexError([&] { list->Delete(-1); }));
    // With three images, 3 is still a valid place to insert but 4 is not. Replace and Move need an
    // existing image, so for them 3 is already out of range.
    EXPECT_TRUE(raisesIndexError([&] { list->Insert(4, r.View(), nullptr); }));
    EXPECT_TRUE(raisesIndexError([&] { list->Replace(3, r.View(), nullptr); }));
    EXPECT_TRUE(raisesIndexError([&] { list->Move(0, 3); }));
    EXPECT_THROW(list->Replace(0, TPixelView{}, nullptr), EInvalidOperation);
    EXPECT_THROW(list->Add(TPixelView{}, nullptr), EInvalidOperation);
    EXPECT_EQ(list->GetCount(), 3); // failed edits change nothing
    TRasterImage dest(1, 1, Back);
    list->Draw(dest.View(), 0, 0, 7); // an invalid index draws nothing
    EXPECT_EQ(dest.At(0, 0), Back);

    list->SetWidth(1); // same size: images stay
    EXPECT_EQ(list->GetCount(), 3);
    list->SetHeight(2); // a new size empties the list
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_THROW(list->SetWidth(0), EInvalidOperation);
    list->Add(r.View(), nullptr);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ImageListTest, ChangeLinksHearOfChangesBeforeTheListsOwnEvent) {
    auto list = List();
    std::vector<std::string> heard;
    // Held by a pointer so that the link can be destroyed in the middle of the test while the list
    // lives on.
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, list.get());
        heard.push_back("link");
    };
    list->OnChange = [&](TObject*) { heard.push_back("list"); };
    list->RegisterChanges(link.get());
    EXPECT_EQ(link->GetSender(), list.get());
    TRasterImage strip = Strip(4, 3, {Red});
    list->AddMasked(strip.View(), clFuchsia);
    list->SetBkColor(clRed);
    list->SetBkColor(clRed); // no change, no event
    // Two real changes, the added image and the new background colour, each reach the link first
    // and then the list's own handler.
    EXPECT_EQ(heard, (std::vector<std::string>{"link", "list", "link", "list"}));
    // The list must not keep a pointer to the destroyed link, or the Clear below would call into
    // freed memory.
    link.reset(); // a freed link leaves the list
    heard.clear();
    list->Clear();
    EXPECT_EQ(heard, (std::vector<std::string>{"list"}));
    // A freed list lets go of its links.
    TChangeLink survivor;
    list->RegisterChanges(&survivor);
    // Here the list goes first. The link's sender has to become null, since the link is still
    // alive and would otherwise point to a freed list.
    list.reset();
    EXPECT_EQ(survivor.GetSender(), nullptr);
}

TEST_F(ImageListTest, BlendingPartialDrawsAndClipping) {
    auto list = List(2, 1);
    TRasterImage img(2, 1, 0xFF808080u);
    list->Add(img.View(), nullptr);
    TRasterImage dest(2, 1, Black);
    TBltContext c(TRasterSurface{dest.View(), false});
    // This colour has red in its lowest byte, unlike the pixels it is mixed into.
    ASSERT_TRUE(list->DrawEx(c, 0, 0, 0, 0, 0, CLR_NONE, 0x000000FFu /* red */, ILD_BLEND50));
    // Red is (128 + 255) / 2, rounded down to 191 or 0xBF; green and blue are (128 + 0) / 2 = 64
    // or 0x40.
    EXPECT_EQ(dest.At(0, 0), 0xFFBF4040u); // half grey, half red
    dest = TRasterImage(2, 1, Black);
    TBltContext c2(TRasterSurface{dest.View(), false});
    ASSERT_TRUE(list->DrawEx(c2, 0, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND25)); // with the destination
    // Without a blend colour the target shows through instead. A quarter of black and three
    // quarters of 128 make 96, or 0x60.
    EXPECT_EQ(dest.At(0, 0), 0xFF606060u);
    // DX: only the first column; the clip keeps the rest untouched too.
    dest = TRasterImage(2, 1, Black);
    TBltContext c3(TRasterSurface{dest.View(), false});
    ASSERT_TRUE(list->DrawEx(c3, 0, 0, 0, 1, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{0xFF808080u, Black}));
    // The clip leaves only column 1. Column 0 is set back to black first, so that a draw ignoring
    // the clip would be noticed there.
    c3.Clip = Rect(1, 0, 2, 1);
    dest.At(0, 0) = Black;
    ASSERT_TRUE(list->DrawEx(c3, 0, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{Black, 0xFF808080u}));
    EXPECT_FALSE(list->DrawEx(c3, 1, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    // Through the handle, as the device-context layer calls it.
    EXPECT_EQ(TCustomImageList::FromHandle(list->GetHandle()), list.get());
    EXPECT_TRUE(ImageListDrawPixels(list->GetHandle(), 0, c3, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    // The handle value is kept past the life of its list, to show that a lookup then finds nothing
    // and drawing reports false.
    HIMAGELIST dead = list->GetHandle();
    list.reset();
    EXPECT_EQ(TCustomImageList::FromHandle(dead), nullptr);
    EXPECT_FALSE(ImageListDrawPixels(dead, 0, c3, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
}

TEST_F(ImageListTest, OverlaysDrawOnTopOfTheImage) {
    auto list = List(2, 1);
    TRasterImage base(2, 1, Red), badge(2, 1, Blue);
    // The badge's left pixel is the key colour, so the base image's red must show through there
    // while the right pixel becomes blue.
    badge.At(0, 0) = Fuchsia;
    list->Add(base.View(), nullptr);
    list->AddMasked(badge.View(), clFuchsia);
    // The first argument is the image and the second the overlay slot. The next two calls fail for
    // an image that doesn't exist and for a slot number that is too high.
    EXPECT_TRUE(list->Overlay(1, 0));
    EXPECT_FALSE(list->Overlay(2, 0));
    EXPECT_FALSE(list->Overlay(1, 15));
    TRasterImage dest(2, 1, Back);
    list->DrawOverlay(dest.View(), 0, 0, 0, 0);
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{Red, Blue}));
}

TEST_F(ImageListTest, DisabledImagesAreEmbossedInHighlightAndShadow) {
    auto list = List(4, 3);
    TRasterImage strip = Strip(4, 3, {Red});
    list->AddMasked(strip.View(), clFuchsia);
    TRasterImage dest(6, 5, Back);
    // The final false asks for the disabled look.
    list->Draw(dest.View(), 1, 1, 0, false);
    const std::uint32_t shadow = ColorRefToPixel(ColorToRGB(clBtnShadow)), highlight = ColorRefToPixel(ColorToRGB(clBtnHighlight));
    auto opaque = [](Integer x, Integer y) { return x >= 0 && x < 4 && y >= 0 && y < 3 && !IsKey(x, y, 4); };
    for (Integer y = 0; y < 5; ++y)
        for (Integer x = 0; x < 6; ++x) {
            // The shape is drawn in shadow at the image's position and in highlight one pixel
            // further right and down, with shadow on top where both fall. At (3, 2) both shapes
            // are opaque, so shadow wins; at (4, 2) the shadow shape has a key pixel and the
            // highlight is seen.
            std::uint32_t want = opaque(x - 1, y - 1) ? shadow : opaque(x - 2, y - 2) ? highlight : Back;
            EXPECT_EQ(dest.At(x, y), want) << x << "," << y;
        }
}

TEST_F(ImageListTest, ThirtyTwoBitListsDrawWithAlpha) {
    auto list = List(2, 1);
    // The depth is set before adding, as this is what makes the list honour the alpha channel of
    // its pictures.
    list->SetColorDepth(cd32Bit);
    TRasterImage img(2, 1);
    img.At(0, 0) = 0x80FFFFFFu; // half-transparent white, straight alpha
    img.At(1, 0) = 0x00FF0000u; // fully transparent
    list->Add(img.View(), nullptr);
    TRasterImage dest(2, 1, Black);
    list->Draw(dest.View(), 0, 0, 0);
    // White at alpha 0x80 over black gives 0x80 in each colour channel, and the result is opaque.
    EXPECT_EQ(dest.At(0, 0), 0xFF808080u);
    EXPECT_EQ(dest.At(1, 0), Black);
    // A list of another depth ignores the alpha channel.
    auto plain = List(2, 1);
    plain->Add(img.View(), nullptr);
    plain->Draw(dest.View(), 0, 0, 0);
    // Even the pixel with alpha 0 is drawn, as full red. Both pixels of the target are
    // overwritten, so what the first list left there doesn't matter.
    EXPECT_EQ(dest.Pixels, (std::vector<std::uint32_t>{White, Red}));
}

TEST_F(ImageListTest, PublishedPropertiesByName) {
    auto list = List();
    EXPECT_EQ(GetOrdProp(list.get(), u"Width"), 4);
    EXPECT_EQ(GetEnumProp(list.get(), u"DrawingStyle"), u"dsNormal");
    // Set by name but read back through the ordinary getter, so both ways must reach the same
    // value. The style is also the one that Assign has to carry over below.
    SetEnumProp(list.get(), u"DrawingStyle", u"dsSelected");
    EXPECT_EQ(list->GetDrawingStyle(), dsSelected);
    EXPECT_EQ(GetOrdProp(list.get(), u"BkColor"), clNone);
    TImageList copy(nullptr);
    TRasterImage strip = Strip(4, 3, {Red, Green});
    list->AddMasked(strip.View(), clFuchsia);
    copy.Assign(list.get());
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetDrawingStyle(), dsSelected);
}

// Follows one drag from start to end and checks the state after each step. Setting the image and
// beginning the drag fail while the list is empty, moving fails before the drag has begun, and
// ending it a second time fails as well.
TEST_F(ImageListTest, DragImageBookkeeping) {
    TDragImageList drag(nullptr);
    drag.SetSize(4, 3);
    // A made-up window handle, used only to see that the same value is handed back.
    HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    EXPECT_FALSE(drag.SetDragImage(0, 1, 1)); // no images yet
    EXPECT_FALSE(drag.BeginDrag(window, 10, 10));
    TRasterImage strip = Strip(4, 3, {Red});
    drag.AddMasked(strip.View(), clFuchsia);
    EXPECT_TRUE(drag.SetDragImage(0, 2, 1));
    EXPECT_EQ(drag.GetHotSpot(), Point(2, 1));
    EXPECT_FALSE(drag.DragMove(5, 5));
    EXPECT_TRUE(drag.BeginDrag(window, 10, 20));
    EXPECT_TRUE(drag.GetDragging());
    EXPECT_EQ(drag.GetDragWindow(), window);
    // The image is placed so that its hot spot lies under the given point: (10, 20) minus (2, 1)
    // is (8, 19). The move to (30, 40) gives (28, 39) in the same way.
    EXPECT_EQ(drag.GetDragImagePos(), Point(8, 19));
    EXPECT_TRUE(drag.DragMove(30, 40));
    EXPECT_EQ(drag.GetDragImagePos(), Point(28, 39));
    // Hiding affects only the visibility; the drag goes on, and EndDrag still succeeds later.
    drag.HideDragImage();
    EXPECT_FALSE(drag.GetDragImageVisible());
    drag.ShowDragImage();
    EXPECT_TRUE(drag.GetDragImageVisible());
    EXPECT_TRUE(drag.EndDrag());
    EXPECT_FALSE(drag.GetDragging());
    EXPECT_FALSE(drag.EndDrag());
}

// ---- through canvases and device contexts

// A bitmap holding a copy of an image's pixels.
std::unique_ptr<TBitmap> BitmapOf(const TRasterImage& img) {
    // Pixels are copied one at a time through the canvas and converted to its colour order. A
    // COLORREF has no alpha, so only the colours survive.
    auto bmp = std::make_unique<TBitmap>(img.Width, img.Height);
    for (Integer y = 0; y < img.Height; ++y)
        for (Integer x = 0; x < img.Width; ++x) bmp->GetCanvas()->SetPixel(x, y, TColor(PixelToColorRef(img.At(x, y))));
    return bmp;
}

TEST_F(ImageListTest, CanvasDrawingKeepsTheKeyTransparentAndHonoursOriginAndClip) {
    auto list = List();
    auto strip = BitmapOf(Strip(4, 3, {Red}));
    EXPECT_EQ(list->AddMasked(strip.get(), clFuchsia), 0);
    TBitmap dest(10, 8);
    TCanvas* canvas = dest.GetCanvas();
    canvas->GetBrush()->SetColor(TColor(PixelToColorRef(Back)));
    canvas->FillRect(Rect(0, 0, 10, 8));
    HDC dc = canvas->GetHandle();
    SetWindowOrgEx(dc, -2, -1, nullptr);         // logical (0, 0) is pixel (2, 1)
    IntersectClipRect(dc, 0, 0, 3, 10);          // logical columns 0..2 only
    list->Draw(canvas, 0, 0, 0);
    // Origin and clip are reset before checking, because GetPixel on the same canvas would
    // otherwise take logical coordinates.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    const TColor back = TColor(PixelToColorRef(Back)), red = clRed;
    for (Integer y = 0; y < 8; ++y)
        for (Integer x = 0; x < 10; ++x) {
            // Undoes the origin shift to get the image's own coordinates. Pixel (3, 1) is image
            // pixel (1, 0) and red; pixel (2, 1) is image pixel (0, 0), a key pixel, and keeps the
            // background.
            Integer ix = x - 2, iy = y - 1;
            bool drawn = ix >= 0 && ix < 3 && iy >= 0 && iy < 3 && !IsKey(ix, iy, 4);
            EXPECT_EQ(canvas->GetPixel(x, y), drawn ? red : back) << x << "," << y;
        }
}

TEST_F(ImageListTest, ImageListDrawExOnADeviceContext) {
    auto list = List(2, 2);
    TRasterImage img(2, 2, Green);
    img.At(0, 0) = Fuchsia;
    auto bmp = BitmapOf(img);
    TBitmap maskBmp(2, 2); // white (transparent) where the image is fuchsia
    maskBmp.GetCanvas()->GetBrush()->SetColor(clBlack);
    maskBmp.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
    maskBmp.GetCanvas()->SetPixel(0, 0, clWhite);
    list->Add(bmp.get(), &maskBmp);
    TBitmap dest(3, 2);
    dest.GetCanvas()->GetBrush()->SetColor(clBlue);
    dest.GetCanvas()->FillRect(Rect(0, 0, 3, 2));
    HDC dc = dest.GetCanvas()->GetHandle();
    // Drawn one column to the right, so image column 0 lands on target column 1, and column 0 of
    // the target must stay blue.
    EXPECT_TRUE(ImageList_DrawEx(list->GetHandle(), 0, dc, 1, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), COLORREF(clBlue));
    EXPECT_EQ(GetPixel(dc, 1, 0), COLORREF(clBlue)); // masked
    EXPECT_EQ(GetPixel(dc, 2, 0), COLORREF(clLime));
    EXPECT_TRUE(ImageList_DrawEx(list->GetHandle(), 0, dc, 1, 0, 0, 0, RGB(255, 0, 0), CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 1, 0), COLORREF(clRed)); // the background colour under the mask
    // An index past the end, a null list handle and a null device context each make the call
    // return false instead of raising.
    EXPECT_FALSE(ImageList_DrawEx(list->GetHandle(), 1, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_FALSE(ImageList_DrawEx(nullptr, 0, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_FALSE(ImageList_DrawEx(list->GetHandle(), 0, nullptr, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL));

    // GetBitmap into a bitmap: sized to the list, the image drawn on it.
    list->SetBkColor(clFuchsia);
    TBitmap got;
    ASSERT_TRUE(list->GetBitmap(0, &got));
    // The bitmap had no size before the call; GetBitmap gives it that of the list's images.
    EXPECT_EQ(got.GetWidth(), 2);
    EXPECT_EQ(got.GetCanvas()->GetPixel(0, 0), clFuchsia);
    EXPECT_EQ(got.GetCanvas()->GetPixel(1, 1), clLime);
    // A bitmap without any pixels is refused both for adding and for replacing.
    TBitmap empty;
    EXPECT_THROW(list->Add(&empty, nullptr), EInvalidOperation);
    EXPECT_THROW(list->ReplaceMasked(0, &empty, clNone), EInvalidOperation);
}

// ---- virtual image lists

TRasterImage Solid(Integer w, Integer h, std::uint32_t c) { return TRasterImage(w, h, c); }

TEST_F(ImageListTest, VirtualListsRenderNamedImagesFromTheBestVariant) {
    TComponent owner(nullptr);
    // The collection and the list below belong to owner, which frees whatever is still alive at
    // the end of the test.
    auto* collection = new TImageCollection(&owner);
    collection->Add(u"Save", Solid(16, 16, Red));
    collection->Add(u"Save", Solid(32, 32, Green)); // a larger variant of the same image
    collection->Add(u"Open", Solid(16, 16, Blue));
    // Adding under an existing name adds a variant, not an image, so three calls give two images.
    // The lookup by name ignores case.
    EXPECT_EQ(collection->GetCount(), 2);
    EXPECT_EQ(collection->GetVariantCount(0), 2);
    EXPECT_EQ(collection->GetIndexByName(u"open"), 1);

    auto* list = new TVirtualImageList(&owner);
    list->SetSize(16, 16);
    list->SetImageCollection(collection);
    EXPECT_EQ(list->GetCount(), 0);
    // The first name is looked up in the collection, the second is the name in this list. With a
    // single name, as for Save, it serves for both.
    list->Add(u"Open", u"FileOpen");
    list->Add(u"Save");
    list->Add(u"Missing");
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetIndexByName(u"fileopen"), 0);
    EXPECT_EQ(list->GetNameByIndex(1), u"Save");
    EXPECT_THROW(list->GetNameByIndex(3), EListError);

    TRasterImage px;
    list->GetBitmap(1, px);
    EXPECT_EQ(px.At(5, 5), Red); // 16 x 16 variant, exactly
    // At 24 x 24 no variant fits exactly, and the larger one is scaled down. The two variants have
    // different colours so that the pixel tells which was used.
    list->SetSize(24, 24); // re-rendered from the 32 x 32 variant
    EXPECT_EQ(list->GetCount(), 3);
    list->GetBitmap(1, px);
    EXPECT_EQ(px.Width, 24);
    EXPECT_EQ(px.At(5, 5), Green);
    // A missing name keeps its place, empty (transparent).
    TRasterImage dest(24, 24, Back);
    list->Draw(dest.View(), 0, 0, 2);
    EXPECT_EQ(dest.At(3, 3), Back);

    // Changes in the collection show at once; freeing it empties the images.
    collection->Add(u"Missing", Solid(8, 8, White));
    // The list isn't touched between the change and this draw. The 8 x 8 white picture fills the
    // whole 24 x 24 image, so it has been scaled up.
    list->Draw(dest.View(), 0, 0, 2);
    EXPECT_EQ(dest.At(3, 3), White);
    // Deleted ahead of its owner while the list still uses it; the list must drop its pointer.
    delete collection;
    EXPECT_EQ(list->GetImageCollection(), nullptr);
    // The target is white from the draw before, so it is renewed to show that the emptied image
    // draws nothing.
    dest = TRasterImage(24, 24, Back);
    list->Draw(dest.View(), 0, 0, 1);
    EXPECT_EQ(dest.At(3, 3), Back);
}

TEST_F(ImageListTest, AutoFilledVirtualListsShowTheWholeCollection) {
    TImageCollection collection(nullptr);
    collection.Add(u"A", Solid(4, 4, Red));
    collection.Add(u"B", Solid(4, 4, 0x80FF0000u)); // half-transparent red keeps its alpha
    {
        // The inner block ends the list's life before that of the collection it refers to.
        TVirtualImageList list(nullptr);
        list.SetSize(4, 4);
        // With auto-fill the list takes every image of the collection without Add calls, and a
        // deletion there shortens it too.
        list.SetAutoFill(true);
        list.SetImageCollection(&collection);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetNameByIndex(1), u"B");
        TRasterImage dest(4, 4, Black);
        list.Draw(dest.View(), 0, 0, 1);
        // Half-transparent red over black leaves 0x80 in the red channel.
        EXPECT_EQ(dest.At(0, 0), 0xFF800000u);
        collection.Delete(0);
        EXPECT_EQ(list.GetCount(), 1);
    }
    EXPECT_EQ(collection.GetCount(), 1); // the list went first; the collection is unharmed
    EXPECT_THROW(collection.GetBitmap(4, 4, 4), EListError);
    EXPECT_THROW(collection.Add(u"C", TRasterImage()), EInvalidOperation);
}

} // namespace
} // namespace velmora
