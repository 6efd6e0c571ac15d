/*
 * Sends a small painted bitmap through streams, files, icons and form data, then compares what
 * comes back with what went in. Paint lays down a known pattern and SamePixels judges the returned
 * copy, so most checks rest on these two helpers. A memory stream is written first and rewound
 * before it is read. The failing loads share one picture, which must still hold its first bitmap
 * at the end. TPictureHolder gives the form test a component whose picture and font are published
 * properties.
 */
#include "platform/graphics/picture.h"

#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <cstdio>

namespace velmora {

// A component that keeps a picture and a font in its form data.
class TPictureHolder : public TComponent {
    VELMORA_CLASS_PUBLISHED(TPictureHolder, TComponent)
public:
    explicit TPictureHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TPicture* GetPicture() const { return FPicture.get(); }
    // Assign changes the holder's own object in place, so a pointer obtained from GetPicture stays
    // valid and the caller keeps ownership of v.
    void SetPicture(TPicture* v) { FPicture->Assign(v); }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* v) { FFont->Assign(v); }

private:
    // Both objects exist from construction on, so the getters never return null.
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

VELMORA_PUBLISHED(TPictureHolder) {
    // These names become the prefixes in the form text, as in Picture.Data and Font.Color, which
    // the form test searches for.
    r.Property(u"Picture", &TPictureHolder::GetPicture, &TPictureHolder::SetPicture);
    r.Property(u"Font", &TPictureHolder::GetFont, &TPictureHolder::SetFont);
}

namespace {

using test::PixelAt;

class PictureTest : public test::VelmoraTest {
protected:
    // A 5 x 3 picture: a red column, a green column, the rest blue.
    static void Paint(TBitmap& b) {
        b.SetSize(5, 3);
        TCanvas* c = b.GetCanvas();
        // Blue covers the whole area first, then the two columns go on top, so the order matters.
        // Right and bottom edges are excluded: {1, 0, 2, 3} fills column 1 alone.
        c->GetBrush()->SetColor(clBlue);
        c->FillRect({0, 0, 5, 3});
        c->GetBrush()->SetColor(clRed);
        c->FillRect({0, 0, 1, 3});
        c->GetBrush()->SetColor(clLime);
        c->FillRect({1, 0, 2, 3});
    }
    static bool SamePixels(TBitmap& a, TBitmap& b) {
        // The sizes are compared first, so the loops never ask b for a pixel outside it.
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
        for (Integer y = 0; y < a.GetHeight(); ++y)
            for (Integer x = 0; x < a.GetWidth(); ++x)
                if (PixelAt(*a.GetSurface(), x, y) != PixelAt(*b.GetSurface(), x, y)) return false;
        return true;
    }
    static std::string TempFile(const std::string& name) { return testing::TempDir() + "velmora_" + name; }
};

TEST_F(PictureTest, BitmapsRoundTripThroughBmpDataInEveryFormat) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap a;
        Paint(a);
        // The conversion comes before saving and the result is compared with the converted bitmap.
        // Colours a format can't hold, such as three colours in one bit, are therefore lost on
        // both sides alike.
        a.SetPixelFormat(f);
        TMemoryStream s;
        a.SaveToStream(&s);
        // Writing leaves the position at the end, where a load would find no data.
        s.SetPosition(0);
        TPicture p;
        p.LoadFromStream(&s);
        auto* b = dynamic_cast<TBitmap*>(p.GetGraphic());
        ASSERT_NE(b, nullptr) << f;
        EXPECT_TRUE(SamePixels(a, *b)) << f;
        // The 15 and 16 bit formats come back as 24 bit. The other formats must return unchanged.
        TPixelFormat expected = f == pf16bit ? pf24bit : f == pf15bit ? pf24bit : f;
        EXPECT_EQ(b->GetPixelFormat(), expected) << f;
    }
}

TEST_F(PictureTest, FilesChooseTheirGraphicByExtensionAndStreamsBySignature) {
    TBitmap a;
    Paint(a);
    std::string bmp = TempFile("pic.bmp"), png = TempFile("pic.png"), ico = TempFile("pic.ico");
    TPicture p;
    p.SetBitmap(&a);
    p.SaveToFile(Utf8ToString(bmp));
    TPngImage asPng;
    asPng.Assign(&a);
    asPng.SaveToFile(Utf8ToString(png));
    TIcon asIcon;
    asIcon.Assign(&a);
    asIcon.SaveToFile(Utf8ToString(ico));

    struct Case {
        std::string File;
        TClass Class;
    } cases[] = {{bmp, TBitmap::StaticClass()}, {png, TPngImage::StaticClass()}, {ico, TIcon::StaticClass()}};
    for (const auto& c : cases) {
        TPicture q;
        q.LoadFromFile(Utf8ToString(c.File));
        ASSERT_NE(q.GetGraphic(), nullptr);
        // ClassType is compared for equality, so a class merely derived from the expected one
        // would not pass, as it would with dynamic_cast.
        EXPECT_EQ(q.GetGraphic()->ClassType(), c.Class) << c.File;
        EXPECT_EQ(q.GetWidth(), 5);
        EXPECT_EQ(q.GetHeight(), 3);
        TBitmap back;
        back.Assign(q.GetGraphic());
        EXPECT_TRUE(SamePixels(a, back)) << c.File;
        // The same bytes under an unknown name are found by their signature.
        TFileStream f(Utf8ToString(c.File), fmOpenRead);
        TPicture r;
        r.LoadFromStream(&f);
        EXPECT_EQ(r.GetGraphic()->ClassType(), c.Class) << c.File;
    }
    // The stream opened on each file ends with its loop pass, so no file is still open when it is
    // removed.
    for (const auto& f : {bmp, png, ico}) std::remove(f.c_str());
}

TEST_F(PictureTest, PngAndJpegFilesOfTheCodecsLoad) {
    TPicture p;
    p.LoadFromFile(Utf8ToString(test::TestDataPath("images/palette-trns.png")));
    auto* png = dynamic_cast<TPngImage*>(p.GetGraphic());
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->GetHasAlpha());
    // The second load puts a new graphic into the same picture, so the png pointer must not be
    // used from here on.
    p.LoadFromFile(Utf8ToString(test::TestDataPath("images/halves.jpg")));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(p.GetGraphic()), nullptr);
    EXPECT_GT(p.GetWidth(), 0);
    TMemoryStream s;
    // A picture holding a JPEG can be loaded but refuses to be written to a stream, unlike one
    // holding a bitmap.
    EXPECT_THROW(p.SaveToStream(&s), EInvalidGraphicOperation);
}

TEST_F(PictureTest, BadNamesAndBadDataRaiseAndLeaveThePictureAlone) {
    TBitmap a;
    Paint(a);
    TPicture p;
    p.SetGraphic(&a);
    // EXPECT_THROW can't look at the message, so the exception is caught by hand. The message has
    // to name the extension with its dot.
    try {
        p.LoadFromFile(u"picture.xyz");
        FAIL() << "an unknown extension loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), u"Unknown picture file extension (.xyz)");
    }
    const char junk[] = "not a picture at all";
    // sizeof counts the closing zero too, so the stream holds 21 bytes.
    TBytesStream s(TBytes(junk, junk + sizeof(junk)));
    EXPECT_THROW(p.LoadFromStream(&s), EInvalidGraphic);
    TBytes truncated;
    {
        TMemoryStream m;
        a.SaveToStream(&m);
        auto* bytes = static_cast<const Byte*>(m.GetMemory());
        // Half of a valid bitmap keeps its correct start, so the load gets past the signature and
        // must fail on the missing rest. The bytes are copied because m ends with this block.
        truncated.assign(bytes, bytes + m.GetSize() / 2);
    }
    TBytesStream t(truncated);
    EXPECT_THROW(p.LoadFromStream(&t), EInvalidGraphic);
    TBytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0};
    TBytesStream i(icon);
    EXPECT_THROW(p.LoadFromStream(&i), EInvalidGraphic);
    // Four loads have failed by now, and none may have replaced or altered the bitmap set at the
    // start.
    ASSERT_NE(dynamic_cast<TBitmap*>(p.GetGraphic()), nullptr);
    EXPECT_TRUE(SamePixels(a, *p.GetBitmap()));
}

TEST_F(PictureTest, IconsKeepTheirTransparency) {
    TRasterImage img(3, 2, 0xFF0000FFu);
    img.At(1, 0) = 0x00000000u; // transparent
    img.HasAlpha = true;
    TBytes file = WriteIcon(img);
    TRasterImage back = ReadIcon(file.data(), file.size());
    EXPECT_EQ(back.Width, 3);
    // Only the alpha of the transparent pixel is checked here, while the opaque pixel must match
    // in full.
    EXPECT_EQ(back.At(1, 0) >> 24, 0u);
    EXPECT_EQ(back.At(0, 0), 0xFF0000FFu);

    TIcon icon;
    TBytesStream s(file);
    icon.LoadFromStream(&s);
    TBitmap target(3, 2);
    target.GetCanvas()->GetBrush()->SetColor(clRed);
    target.GetCanvas()->FillRect({0, 0, 3, 2});
    // Drawing over red shows whether transparency is honoured: pixel (1, 0) must stay red, while
    // (0, 0) turns blue.
    target.GetCanvas()->Draw(0, 0, &icon);
    EXPECT_EQ(PixelAt(*target.GetSurface(), 1, 0), ColorToRGB(clRed));
    EXPECT_EQ(PixelAt(*target.GetSurface(), 0, 0), ColorToRGB(clBlue));
}

TEST_F(PictureTest, FormFilesKeepPicturesAndFonts) {
    TPictureHolder a(nullptr);
    Paint(*a.GetPicture()->GetBitmap());
    a.GetFont()->SetName(u"Courier New");
    a.GetFont()->SetColor(clRed);
    a.GetFont()->SetStyle({fsBold});
    TMemoryStream s;
    WriteComponent(&s, &a);
    // The text conversion works on a copy of the bytes, and the stream itself is kept for reading
    // the component back.
    TBytes bytes(static_cast<const Byte*>(s.GetMemory()), static_cast<const Byte*>(s.GetMemory()) + s.GetSize());
    String text = ObjectBinaryToText(bytes);
    EXPECT_NE(text.find(u"Font.Color = clRed"), String::npos) << StringToUtf8(text);
    EXPECT_NE(text.find(u"Font.Style = [fsBold]"), String::npos);
    EXPECT_NE(text.find(u"Font.Height = -11"), String::npos);
    // The size of the font is stored as its height alone, so Size must not appear beside it.
    EXPECT_EQ(text.find(u"Font.Size"), String::npos);
    EXPECT_NE(text.find(u"Picture.Data = {"), String::npos);

    s.SetPosition(0);
    TPictureHolder b(nullptr);
    ReadComponent(&s, &b);
    EXPECT_EQ(b.GetFont()->GetName(), u"Courier New");
    EXPECT_EQ(b.GetFont()->GetColor(), clRed);
    EXPECT_EQ(b.GetFont()->GetStyle(), TFontStyles{fsBold});
    auto* pic = dynamic_cast<TBitmap*>(b.GetPicture()->GetGraphic());
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(SamePixels(*a.GetPicture()->GetBitmap(), *pic));
}

} // namespace
} // namespace velmora
