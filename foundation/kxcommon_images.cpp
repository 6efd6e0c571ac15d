// Images, image lists and regions: the drawing helpers of the toolbox.
#include "foundation/kxbitmap.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/region.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace velmora {

namespace {

// The raster operation that paints the brush where the source is 1 and
// leaves the destination where it is 0.
constexpr DWORD ROP_PSDPxax = 0x00E20746;

// ImageList_DrawEx gives CLR_NONE and CLR_DEFAULT meanings of their own, so the two special
// colours are handed over as those constants. Other colours, system colours included, become plain
// RGB values first.
std::uint32_t ListColor(TColor c) {
    if (c == clNone) return CLR_NONE;
    if (c == clDefault) return CLR_DEFAULT;
    return ColorToRGB(c);
}

// The raster operation works on the source after GDI has expanded it to the destination's colours.
// For a one-bit source the caller must therefore set the text and background colours of dest
// first: they decide which bits count as 1 and receive the brush.
void BlitWithBrush(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, TColor brushColor) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(brushColor));
    HBRUSH old = SelectObject(dest, brush);
    BitBlt(dest, x, y, w, h, src, 0, 0, ROP_PSDPxax);
    // A brush must not be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(dest, old);
    DeleteObject(brush);
}

// A 24-bit bitmap of the list's size holding image Index over Fill; false
// when the index is not in the list.
bool FetchImage(TCustomImageList* list, Integer index, TBitmap& bmp, TColor fill) {
    // The fill has to come before GetBitmap: where the image is transparent the fill shows
    // through, and callers pass clFuchsia to recognise those places again. The 24-bit format
    // matters too, since kxConvertToGrayScale walks the rows of this bitmap in steps of three
    // bytes.
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(list->GetWidth(), list->GetHeight());
    bmp.GetCanvas()->GetBrush()->SetStyle(bsSolid);
    bmp.GetCanvas()->GetBrush()->SetColor(fill);
    bmp.GetCanvas()->FillRect(Rect(0, 0, bmp.GetWidth(), bmp.GetHeight()));
    return list->GetBitmap(index, &bmp);
}

// Screen may be null, so the resolution then comes from GetScreenLogPixels instead.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : GetScreenLogPixels(); }

} // namespace

// Builds an embossed look from a one-bit copy of Source, painted twice over a button-face
// background. Dest is resized to match Source and loses its former contents, while Source is only
// read.
void kxCreateDisabledBitmap(TBitmap* Source, TBitmap* Dest) {
    Integer w = Source->GetWidth(), h = Source->GetHeight();
    TBitmap mono;
    mono.Assign(Source);
    if (mono.GetMonochrome()) {
        mono.GetCanvas()->GetFont()->SetColor(clWhite);
        mono.GetCanvas()->GetBrush()->SetColor(clWhite);
        mono.SetMonochrome(false);
    }
    mono.SetHandleType(bmDDB);
    mono.GetCanvas()->GetBrush()->SetColor(clBlack);
    mono.SetMonochrome(true);

    Dest->SetSize(w, h);
    TCanvas* c = Dest->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, w, h));
    HDC dc = c->GetHandle();
    // When GDI expands a one-bit source, 0 bits take the destination's text colour and 1 bits its
    // background colour. Black text on a white background keeps the bits as they are, so the brush
    // lands on the 1 bits. ImageListDrawAt uses the opposite pair because its mask has the
    // opposite sense.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    HDC src = mono.GetCanvas()->GetHandle();
    // The order matters: the highlight goes down first, one pixel to the right and below, and the
    // shadow then covers all they share. What stays visible of the highlight is a thin rim at the
    // lower right edges of the shape.
    BlitWithBrush(dc, 1, 1, w, h, src, clBtnHighlight);
    BlitWithBrush(dc, 0, 0, w, h, src, clBtnShadow);
    // The device context belongs to the canvas of Dest, so its colours are put back for later
    // drawing.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

// Common body of kxImageListDraw and kxImageListDrawFixBug. EnabledX is the position of the normal
// image and X that of the disabled one, which lets a caller shift the first without the second.
static void ImageListDrawAt(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, Integer EnabledX,
                            Integer X, Integer Y, UINT Style, Boolean Enabled) {
    // A list whose handle has not been created yet is skipped, not forced to create one.
    if (!ImageList || !ImageList->HandleAllocated()) return;
    HDC dc = Canvas->GetHandle();
    if (Enabled) {
        // A width and height of 0 tell ImageList_DrawEx to draw the image at its full size.
        ImageList_DrawEx(ImageList->GetHandle(), Index, dc, EnabledX, Y, 0, 0, ListColor(ImageList->GetBkColor()),
                         ListColor(ImageList->GetBlendColor()), Style);
        return;
    }
    // The disabled look needs only the outline, so it is built from the mask of the image. Style
    // and the list's colours play no part on this path.
    Integer w = ImageList->GetWidth(), h = ImageList->GetHeight();
    TBitmap mask;
    mask.SetSize(w, h);
    mask.SetMonochrome(true);
    // ILD_MASK draws the mask in place of the picture: 0 bits where the image is opaque, 1 bits
    // where it is transparent.
    ImageList_DrawEx(ImageList->GetHandle(), Index, mask.GetCanvas()->GetHandle(), 0, 0, 0, 0, 0, 0, ILD_MASK);
    // White text on a black background inverts the mask during the blit. The opaque 0 bits arrive
    // as white and take the brush, while the transparent 1 bits arrive as black and leave the
    // canvas alone.
    COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 0));
    HDC src = mask.GetCanvas()->GetHandle();
    BlitWithBrush(dc, X + 1, Y + 1, w, h, src, clBtnHighlight);
    BlitWithBrush(dc, X, Y, w, h, src, clBtnShadow);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

void kxImageListDraw(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, Integer X, Integer Y, UINT Style,
                     Boolean Enabled) {
    ImageListDrawAt(ImageList, Index, Canvas, X, X, Y, Style, Enabled);
}

void kxImageListDrawFixBug(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, Integer X, Integer Y,
                           UINT Style, Boolean Enabled) {
    // Clearing the lowest bit moves an enabled image to the next even column on the left: 7
    // becomes 6, 6 stays, and -3 becomes -4. A disabled image keeps the exact X.
    ImageListDrawAt(ImageList, Index, Canvas, X & ~1, X, Y, Style, Enabled);
}

void kxImageListDrawRect(TCustomImageList* ImageList, Integer Index, TCanvas* Canvas, const TRect& Rect) {
    if (!ImageList) return;
    TBitmap image;
    // An index outside the list draws nothing.
    if (!FetchImage(ImageList, Index, image, clFuchsia)) return;
    image.SetTransparentColor(clFuchsia);
    image.SetTransparent(true);
    TBitmap scaled;
    scaled.SetPixelFormat(pf24bit);
    scaled.SetSize(Rect.Width(), Rect.Height());
    // The parameter Rect hides the function of the same name, hence the qualified call. The image
    // is stretched to the full rectangle, without keeping its proportions.
    scaled.GetCanvas()->StretchDraw(velmora::Rect(0, 0, Rect.Width(), Rect.Height()), &image);
    scaled.SetTransparentColor(clFuchsia);
    scaled.SetTransparent(true);
    Canvas->Draw(Rect.Left, Rect.Top, &scaled);
}

void kxDrawScaledImage(TCanvas* Canvas, TCustomImageList* ImageList, const TRect& Rect, Integer Index,
                       TColor TransparentColor, Boolean HalfSize) {
    if (!ImageList) return;
    const bool isVirtual = dynamic_cast<TVirtualImageList*>(ImageList) != nullptr;
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(ImageList->GetWidth(), ImageList->GetHeight());
    TColor key = TransparentColor;
    if (!isVirtual) {
        if (TransparentColor == clNone) {
            TColor oldBk = ImageList->GetBkColor();
            ImageList->SetBkColor(clFuchsia);
            ImageList->GetBitmap(Index, &bmp);
            ImageList->SetBkColor(oldBk);
            key = clFuchsia;
        } else {
            ImageList->GetBitmap(Index, &bmp);
        }
    }
    ImageList->GetBitmap(Index, &bmp);
    bmp.SetTransparentColor(key);
    bmp.SetTransparent(true);

    Integer tw = ImageList->GetWidth(), th = ImageList->GetHeight();
    // Halving comes before the adjustment for the screen and rounds down, so a 17-pixel image
    // starts from 8.
    if (HalfSize) {
        tw /= 2;
        th /= 2;
    }
    if (!kxIsClass(ImageList, u"TVirtualImageList")) {
        tw = kxAdjustPixels(tw, 96);
        th = kxAdjustPixels(th, 96);
    }
    // The image is centred and then set one pixel lower. A 16-pixel image in a 24-pixel square at
    // the origin lands at left 4 and top 5. An image larger than Rect gives a negative offset and
    // hangs over the edges.
    Integer left = (Rect.Width() - tw) / 2 + Rect.Left;
    Integer top = (Rect.Height() - th) / 2 + Rect.Top + 1;
    Canvas->StretchDraw(Bounds(left, top, tw, th), &bmp);
}

// Bitmap is a strip of NumGlyphs pictures of equal width side by side, and the first one is drawn,
// scaled from DesignPPI to the screen's resolution and centred in Rect.
void kxDrawScaledImage(TCanvas* Canvas, TBitmap* Bitmap, Integer NumGlyphs, const TRect& Rect, Integer DesignPPI,
                       TColor TransparentColor) {
    if (!Bitmap || Bitmap->GetEmpty() || NumGlyphs <= 0 || DesignPPI <= 0) return;
    const Integer ppi = ScreenPPI();
    // The product is formed before the division to keep precision. A 32-pixel strip of two glyphs
    // designed for 96 gives 32 * 144 / (96 * 2) = 24 pixels on a 144 PPI screen.
    Integer tw = Bitmap->GetWidth() * ppi / (DesignPPI * NumGlyphs);
    Integer th = Bitmap->GetHeight() * ppi / DesignPPI;
    // The division can round a tiny bitmap down to nothing.
    if (tw <= 0 || th <= 0) return;
    TBitmap part;
    part.SetPixelFormat(pf24bit);
    part.SetSize(tw, th);
    part.GetCanvas()->CopyRect(velmora::Rect(0, 0, tw, th), Bitmap->GetCanvas(),
                               velmora::Rect(0, 0, Bitmap->GetWidth() / NumGlyphs, Bitmap->GetHeight()));
    // With clNone the top left pixel of the original strip serves as the transparent colour. It is
    // read from Bitmap, not from the scaled copy.
    part.SetTransparentColor(TransparentColor == clNone ? Bitmap->GetCanvas()->GetPixel(0, 0) : TransparentColor);
    part.SetTransparent(true);
    Canvas->Draw(Rect.Left + (Rect.Width() - tw) / 2, Rect.Top + (Rect.Height() - th) / 2, &part);
}

// Stretches the bitmap in place by way of a temporary one with the same pixel format. Bitmap must
// not be null; unlike its neighbours, this helper does not test for it.
void kxResizeBitmap(TBitmap* Bitmap, Integer Width, Integer Height) {
    TBitmap tmp;
    tmp.SetPixelFormat(Bitmap->GetPixelFormat());
    tmp.SetSize(Width, Height);
    tmp.GetCanvas()->StretchDraw(Rect(0, 0, Width, Height), Bitmap);
    // The old pixels are the source of the stretch, so the size changes only after tmp holds the
    // finished result.
    Bitmap->SetSize(Width, Height);
    Bitmap->GetCanvas()->Draw(0, 0, &tmp);
}

void kxDrawScaledImage2(TCanvas* Canvas, const TRect& Rect, TCustomImageList* ImageList, Integer Index,
                        Double Factor) {
    if (!ImageList) return;
    if (ScreenPPI() >= 96 && Factor != 1) {
        ImageList->SetDrawingStyle(dsNormal);
        ImageList->SetBkColor(clFuchsia);
        TBitmap bmp;
        bmp.SetPixelFormat(pf24bit);
        if (!ImageList->GetBitmap(Index, &bmp)) return;
        TRect r{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
        // Rounded, not cut off: 16 pixels at a factor of 1.25 give 20. A factor that leaves no
        // pixel in one direction ends the call below.
        Integer w = Integer(Round(ImageList->GetWidth() * Factor));
        Integer h = Integer(Round(ImageList->GetHeight() * Factor));
        if (w <= 0 || h <= 0) return;
        // A throwaway list with one enlarged image lets AddMasked turn the fuchsia pixels into a
        // mask, so the drawing leaves them transparent. The unique_ptr frees the list on return.
        std::unique_ptr<TImageList> big(TImageList::CreateSize(w, h));
        kxResizeBitmap(&bmp, w, h);
        big->AddMasked(&bmp, clFuchsia);
        // Index 0 is the single image of the temporary list, not the caller's Index. Only the
        // corner of r counts here, one pixel inside Rect.
        big->Draw(Canvas, r.Left, r.Top, 0, dsTransparent, itImage, true);
    } else {
        // Unscaled images go straight from the list to the corner of Rect, without the one-pixel
        // inset.
        ImageList->Draw(Canvas, Rect.Left, Rect.Top, Index, true);
    }
}

// Rebuilds ImageList with cells suited to the screen. Work is a scratch list supplied by the
// caller: its former contents are discarded, and afterwards it holds the images at their old size.
// At 96 PPI neither list is touched.
void ResizeImageListImagesforHighDPI(TCustomImageList* ImageList, TCustomImageList* Work, Integer Width,
                                     Integer Height) {
    const Integer ppi = ScreenPPI();
    if (!ImageList || !Work || ppi == 96) return;
    Work->Clear();
    // The originals must be copied to Work before the cell size changes, because the common
    // controls drop a list's images when its icon size is set.
    Work->SetSize(ImageList->GetWidth(), ImageList->GetHeight());
    for (Integer i = 0; i < ImageList->GetCount(); ++i) {
        TRasterImage image, mask;
        ImageList->GetImages(i, image, mask);
        TPixelView maskView = mask.View();
        Work->Add(image.View(), &maskView);
    }
    // The cell is 16 pixels scaled to the screen, 24 at 144 PPI, but no larger than the Width and
    // Height asked for.
    const Integer cell = MulDiv(16, ppi, 96);
    ImageList->SetSize(std::min(Width, cell), std::min(Height, cell));
    const Integer w = ImageList->GetWidth(), h = ImageList->GetHeight();
    for (Integer i = 0; i < Work->GetCount(); ++i) {
        // Element 0 of each pair carries the picture and element 1 its mask. Both take the same
        // route so that they still fit each other.
        TBitmap small[2], big[2];
        for (Integer k = 0; k < 2; ++k) {
            small[k].SetPixelFormat(pf24bit);
            small[k].SetSize(16, 16);
            small[k].GetCanvas()->FillRect(Rect(0, 0, 16, 16));
            big[k].SetPixelFormat(pf24bit);
            big[k].SetSize(w, h);
            big[k].GetCanvas()->FillRect(Rect(0, 0, w, h));
            ImageList_DrawEx(Work->GetHandle(), i, small[k].GetCanvas()->GetHandle(), 0, 0, 16, 16, CLR_NONE, CLR_NONE,
                             k == 0 ? ILD_NORMAL : ILD_MASK);
            // The integer percentage decides between stretching and centring. 144 PPI gives
            // exactly 150 and is still centred unscaled, with a margin of (24 - 16) / 2 = 4 pixels
            // in a 24-pixel cell; 192 PPI gives 200 and is stretched.
            if (ppi * 100 / 96 > 150)
                big[k].GetCanvas()->StretchDraw(Rect(0, 0, w, w), &small[k]);
            else
                big[k].GetCanvas()->Draw((w - 16) / 2, (h - 16) / 2, &small[k]);
        }
        ImageList->Add(&big[0], &big[1]);
    }
}

void kxReplaceColors(TBitmap* Bitmap, const std::vector<TColor>& OldColors, const std::vector<TColor>& NewColors,
                     Boolean Reverse) {
    if (!Bitmap) return;
    if (OldColors.size() != NewColors.size())
        throw EInvalidOperation(u"kxReplaceColors: the old and new colour lists differ in length");
    // The reversed lookup reads entry 255 - l: the old list must have them all.
    if (Reverse && OldColors.size() != 256)
        throw EInvalidOperation(u"kxReplaceColors: reversed replacement needs 256 old colours");
    const std::size_t n = OldColors.size();
    std::vector<TkxColor> from(n), to(n);
    for (std::size_t l = 0; l < n; ++l) {
        // Reversed, the old colours are read from the end: new colour 0 replaces old colour 255,
        // and new colour 255 replaces old colour 0.
        from[l] = kxGetColor(OldColors[Reverse ? 255 - l : l]);
        to[l] = kxGetColor(NewColors[l]);
    }
    const TPixelFormat pf = Bitmap->GetPixelFormat();
    if (pf == pf24bit || pf == pf32bit) {
        // Each old colour with the new colour of its first place in the list,
        // in the order of the colours: a pixel finds its own by a search
        // instead of a walk along the list.
        struct TPlace {
            std::uint32_t From, To;
        };
        // Only three bytes enter the key, in the order in which they lie in the scan line. In a
        // 32-bit bitmap the fourth byte is neither compared nor changed.
        auto pack = [](Byte B, Byte G, Byte R) { return std::uint32_t(B) | std::uint32_t(G) << 8 | std::uint32_t(R) << 16; };
        std::vector<TPlace> places(n);
        for (std::size_t l = 0; l < n; ++l)
            places[l] = {pack(from[l].b, from[l].g, from[l].r), pack(to[l].b, to[l].g, to[l].r)};
        auto byFrom = [](const TPlace& a, const TPlace& b) { return a.From < b.From; };
        // The sort must be stable: among equal old colours the one listed first stays in front,
        // and unique keeps just that one. If red is listed with blue and later with green, red
        // becomes blue, as on the canvas path below.
        std::stable_sort(places.begin(), places.end(), byFrom);
        places.erase(std::unique(places.begin(), places.end(),
                                 [](const TPlace& a, const TPlace& b) { return a.From == b.From; }),
                     places.end());
        const Integer step = pf == pf24bit ? 3 : 4;
        const Integer width = Bitmap->GetWidth();
        for (Integer y = 0; y < Bitmap->GetHeight(); ++y) {
            // The pointer is fetched anew for each row, since rows may be padded and need not
            // follow one another directly.
            Byte* p = static_cast<Byte*>(Bitmap->GetScanLine(y));
            for (Integer x = 0; x < width; ++x, p += step) {
                const TPlace pixel{pack(p[0], p[1], p[2]), 0};
                const auto at = std::lower_bound(places.begin(), places.end(), pixel, byFrom);
                // lower_bound yields the first entry not smaller than the pixel, so equality still
                // has to be tested. Each pixel is looked up once by its original value, which lets
                // a list swap two colours.
                if (at == places.end() || at->From != pixel.From) continue;
                p[0] = Byte(at->To);
                p[1] = Byte(at->To >> 8);
                p[2] = Byte(at->To >> 16);
            }
        }
        // Writing through the scan lines bypasses the canvas, so the change is reported by hand.
        Bitmap->SetModified(true);
        return;
    }
    // Other formats map their colours through the canvas, first match first.
    TCanvas* c = Bitmap->GetCanvas();
    for (Integer y = 0; y < Bitmap->GetHeight(); ++y)
        for (Integer x = 0; x < Bitmap->GetWidth(); ++x) {
            // The pixel is read once and the search stops at the first match, so a new colour is
            // not itself replaced by a later entry.
            TColor px = c->GetPixel(x, y);
            for (std::size_t l = 0; l < n; ++l)
                if (kxGetStdColor(from[l]) == px) {
                    c->SetPixel(x, y, kxGetStdColor(to[l]));
                    break;
                }
        }
}

// Gives each pixel the plain average of its three channels, with no weighting: 30, 60 and 90
// become 60. A null bitmap is ignored, while any format other than 24-bit raises an exception.
void kxConvertToGray(TBitmap* Bitmap) {
    if (!Bitmap) return;
    if (Bitmap->GetPixelFormat() != pf24bit) throw Exception(u"Not implemented. PixelFormat has to be \"pf24bit\"");
    // Each row from its own scan line: a one-row bitmap has no second row to
    // measure a step from.
    for (Integer y = 0; y < Bitmap->GetHeight(); ++y) {
        Byte* p = static_cast<Byte*>(Bitmap->GetScanLine(y));
        for (Integer x = 0; x < Bitmap->GetWidth(); ++x, p += 3) {
            // The sum can reach 765 and must be formed as an Integer before the division brings it
            // back into a byte.
            Byte g = Byte((Integer(p[0]) + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = g;
        }
    }
    Bitmap->SetModified(true);
}

// Recolours the list in place: a pixel whose colour occurs in AllGray takes the target colour at
// the same position, and other pixels stay as they are. Without a ToColor the targets come from
// AllIconColor, and FromColor then has no effect.
void kxConvertToGrayScale(TCustomImageList* ImageList, const std::vector<Integer>& ExcludedIndexes,
                          TColor FromColor, TColor ToColor) {
    if (!ImageList) return;
    if (FromColor == clNone) FromColor = StyleServices()->GetStyleFontColor(sfWindowTextNormal);
    TkxColorArray ramp;
    if (ToColor != clNone) {
        COLORREF from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
        ramp.resize(256);
        for (Integer i = 0; i < 256; ++i) {
            // Linear blend per channel: entry 0 is exactly FromColor and entry 255 exactly
            // ToColor. From 0 to 200, entry 51 gives 200 * 51 / 255 = 40.
            auto ch = [i](Byte t, Byte f) { return Byte(Round(t * i / 255.0 + f * (255 - i) / 255.0)); };
            ramp[i] = TColor(RGB(ch(GetRValue(to), GetRValue(from)), ch(GetGValue(to), GetGValue(from)),
                                 ch(GetBValue(to), GetBValue(from))));
        }
    }
    const TkxColorArray& target = ToColor != clNone ? ramp : TkxIntl::AllIconColor;
    const TkxColorArray& gray = TkxIntl::AllGray;
    std::unordered_map<TColor, Integer> grayIndex;
    // Counting down lets the lowest position win when a gray occurs twice. The shorter of the two
    // arrays sets the limit, so each stored position is valid in target; with an empty array the
    // loop does not run.
    for (Integer l = Integer(std::min(gray.size(), target.size())) - 1; l >= 0; --l) grayIndex[gray[l]] = l;
    for (Integer i = 0; i < ImageList->GetCount(); ++i) {
        if (std::find(ExcludedIndexes.begin(), ExcludedIndexes.end(), i) != ExcludedIndexes.end()) continue;
        TBitmap bmp;
        if (!FetchImage(ImageList, i, bmp, clFuchsia)) continue;
        for (Integer y = 0; y < bmp.GetHeight(); ++y) {
            Byte* p = static_cast<Byte*>(bmp.GetScanLine(y));
            for (Integer x = 0; x < bmp.GetWidth(); ++x, p += 3) {
                // Scan lines store blue, green, red, so the bytes are swapped to form the colour.
                auto it = grayIndex.find(TColor(RGB(p[2], p[1], p[0])));
                if (it == grayIndex.end()) continue;
                COLORREF c = ColorToRGB(target[it->second]);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        // The mask is derived again from the fuchsia background that FetchImage laid down.
        ImageList->ReplaceMasked(i, &bmp, clFuchsia);
    }
}

void kxDrawCircle(TBitmap* Bitmap, Double CenterX, Double CenterY, Double Radius, Double LineWidth, Double Feather) {
    if (!Bitmap || Bitmap->GetEmpty() || Bitmap->GetPixelFormat() != pf8bit) return;
    // The ring runs from Ri to Ro, with a soft edge of f on either side of both. Radius 10,
    // LineWidth 4 and Feather 2 give Ri 8, Ro 12 and f 1: full value from 9 to 11, fading to 0 at
    // 7 and 13.
    const Double Ro = Radius + LineWidth / 2, Ri = Radius - LineWidth / 2, f = Feather / 2;
    const Double w = std::min(LineWidth, Feather);
    const Double reach = (Ro + f) * (Ro + f);
    // Clamping keeps the loops inside the bitmap. The upper limit n - 1 is valid because an empty
    // bitmap was turned away above.
    auto lo = [](Double c, Double r, Integer n) { return std::clamp(Integer(std::floor(c - r)), 0, n - 1); };
    auto hi = [](Double c, Double r, Integer n) { return std::clamp(Integer(std::ceil(c + r)), 0, n - 1); };
    const Integer x0 = lo(CenterX, reach, Bitmap->GetWidth()), x1 = hi(CenterX, reach, Bitmap->GetWidth());
    const Integer y0 = lo(CenterY, reach, Bitmap->GetHeight()), y1 = hi(CenterY, reach, Bitmap->GetHeight());
    auto ramp = [w](Double v) {
        // A zero-wide feather has no ramp: the edge is hard.
        if (w <= 0) return Byte(v >= 0 ? 255 : 0);
        // Maps the signed distance from an edge to a byte. With w = 2, a distance of -1 gives 0,
        // the edge itself about half, and +1 gives 255.
        return kxIntToByte(Integer(Round(v * 2 / w * 127.5 + 127.5)));
    };
    for (Integer y = y0; y <= y1; ++y) {
        Byte* row = static_cast<Byte*>(Bitmap->GetScanLine(y));
        for (Integer x = x0; x <= x1; ++x) {
            const Double d2 = (x - CenterX) * (x - CenterX) + (y - CenterY) * (y - CenterY);
            const Double d = std::sqrt(d2);
            Byte v;
            if (d2 < (Ri - f) * (Ri - f) || d2 >= (Ro + f) * (Ro + f))
                v = 0;
            else if (d2 >= (Ro - f) * (Ro - f))
                v = ramp(Ro - d);
            else if (d2 < (Ri + f) * (Ri + f))
                v = ramp(d - Ri);
            else
                v = 255;
            // Pixels off the ring are set to 0, not skipped, so earlier contents within the
            // scanned area are lost.
            row[x] = v;
        }
    }
}

// Collects the pixels that differ from the key colour as horizontal runs and turns them into one
// region. The caller owns the returned handle. A null or empty bitmap yields nullptr.
HRGN kxRegionFromBitmap(TkxBitmap* Bitmap, TColor TransparentColor) {
    if (!Bitmap || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0) return nullptr;
    // GDI may still hold drawing calls in its batch; they must be carried out before the pixels
    // are read directly from memory.
    GdiFlush();
    // TColor(-1) picks the top left pixel as the transparent colour.
    const TkxColor key = TransparentColor == TColor(-1) ? Bitmap->Pixels[0][0] : kxGetColor(TransparentColor);
    const Integer w = Bitmap->GetWidth();
    std::vector<TRect> runs;
    for (Integer y = 0; y < Bitmap->GetHeight(); ++y) {
        const PkxLine line = Bitmap->Pixels[y];
        Integer x = 0;
        while (x < w) {
            while (x < w && line[x] == key) ++x;
            if (x >= w) break;
            Integer start = x;
            while (x < w && !(line[x] == key)) ++x;
            // x already stands one past the run, which fits the exclusive right edge of a
            // rectangle. In a row of five with key pixels at 0 and 3, the runs are 1 to 3 and 4 to
            // 5.
            runs.push_back(Rect(start, y, x, y + 1));
        }
    }
    // A bitmap made up entirely of the key colour gives nullptr too, not an empty region.
    if (runs.empty()) return nullptr;
    // The union of the runs in one step: the same pixels as joining them one
    // by one, without rebuilding the region per run.
    TBytes data = RegionToBytes(TRegionShape::FromRects(runs));
    return ExtCreateRegion(nullptr, DWORD(data.size()), data.data());
}

} // namespace velmora
