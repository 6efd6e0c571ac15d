// The shaped button's paint pipeline: face off screen, then glyph, caption
// and focus rectangle on it, then one copy to the screen.
#include "buttons/kxbutton.h"
#include "buttons/kxquietbitmap_internal.h"

#include "foundation/kxcommon.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/paint.h"
#include "platform/windows/rectset.h"
#include "platform/windows/screen.h"

#include <memory>

namespace velmora {

// The second call of each pair starts from the shade that the first has just set, so the order
// inside a pair matters: BtnBlack is a darker BtnShadow, BtnHighlight a lighter Btn3DLight.
void TkxShadeColors::UpdateShadeColors(TColor Color) {
    SetBtnShadow(kxModifyColor(Color, -50, true));
    SetBtnBlack(kxModifyColor(FBtnShadow, -50, true));
    SetBtn3DLight(kxModifyColor(Color, 50, true));
    SetBtnHighlight(kxModifyColor(FBtn3DLight, 50, true));
}

void TkxCustomBitBtn::UpdateShadeColors(TColor Color) { FShadeColors->UpdateShadeColors(Color); }

// Needs FCanvas to hold a device context already; DrawItem and WMPaint set it before the call and
// clear it afterwards.
void TkxCustomBitBtn::Paint() {
    const Boolean down = EffectiveDown();
    TkxBitmap face;
    face.SetUseHalftonePalette(FUseHalftonePalette);
    const bool flatNow = FFlat || (FShadeStyle == kxbsFlat && BasePatch[0].AsBoolean());
    // With flatNow set, kxbsNormal goes in place of FShadeStyle, which makes GetDrawBitmap treat
    // the face as bevelled whatever the mouse does.
    GetDrawBitmap(&face, false, flatNow ? kxbsNormal : FShadeStyle, down, true);
    // GetDrawBitmap gives the bitmap the button's size, so a button without area ends here.
    if (face.GetEmpty()) return;
    Draw(face.GetCanvas());
    FCanvas->Draw(0, 0, &face);
    if (FSmoothFont) {
        // Once more straight on the button, so smoothed text blends with
        // what is really behind it.
        FTextOptions->SetCanvas(FCanvas.get());
        // FTextRect was computed by Draw a moment ago, so this second caption lands exactly on the
        // first.
        DrawButtonText(FCanvas.get(), FTextRect);
    }
}

void TkxCustomBitBtn::DrawItem(const TDrawItemStruct& DrawItemStruct) {
    if (GetComponentState().Contains(csDestroying) || GetWidth() <= 0 || GetHeight() <= 0) return;
    // The device context belongs to the message. FCanvas gives it up on both ways out, so no
    // handle is left behind when Paint throws.
    FCanvas->SetHandle(DrawItemStruct.hDC);
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}

void TkxCustomBitBtn::CNDrawItem(TMessage& Message) {
    if (auto* dis = reinterpret_cast<TDrawItemStruct*>(Message.LParam)) DrawItem(*dis);
    Message.Result = 1;
}

void TkxCustomBitBtn::WMPaint(TMessage& Message) {
    // Only a paint copy, where another control asks for the button's picture in its own device
    // context, is painted here; ordinary paints take the inherited way.
    if (!GetControlState().Contains(csPaintCopy)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    TColor color = GetFont()->GetColor();
    // In such a grid the caption takes the text colour that the device context already carries. It
    // is read before FCanvas takes over the context with a font of its own.
    if (IsInkxGridPaint(this)) color = TColor(::velmora::GetTextColor(dc));
    FCanvas->SetHandle(dc);
    try {
        FCanvas->GetFont()->Assign(GetFont());
        FCanvas->GetFont()->SetColor(color);
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}

void TkxCustomBitBtn::Draw(TCanvas* ACanvas) {
    TRect r = GetClientRect();
    // Two pixels on each side are kept free for the bevel; caption and glyph are laid out in what
    // remains.
    r = TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    FTextOptions->SetCanvas(ACanvas);
    FTextOptions->SetText(GetDBCaption());
    FTextOptions->SetTextRect(r);
    TRect drawn = FTextOptions->CalcDrawRect(false);
    TSize textSize{drawn.Width(), drawn.Height()};
    TRect paintRect;
    CalcButtonLayout(ACanvas, r, paintRect, textSize, FGlyphRect, FTextRect);
    // The first layout only tells where the glyph ends. The caption is then measured again in the
    // rectangle that begins at the glyph's right edge, and the layout is repeated with the new
    // size.
    if (FLayout == blGlyphLeft) {
        TRect t = FTextOptions->GetTextRect();
        t.Left = FGlyphRect.Right;
        FTextOptions->SetTextRect(t);
        drawn = FTextOptions->CalcDrawRect(false);
        textSize = TSize{drawn.Width(), drawn.Height()};
        CalcButtonLayout(ACanvas, r, paintRect, textSize, FGlyphRect, FTextRect);
    }
    // Offsets or a long caption can push the text outside the button. On a button 75 wide, a text
    // from -5 to 80 is cut to 0 to 75.
    FTextRect = TRect{std::max(0, FTextRect.Left), std::max(0, FTextRect.Top),
                      std::min(GetClientWidth(), FTextRect.Right), std::min(GetClientHeight(), FTextRect.Bottom)};
    // FGlyph comes before FImages, and an image index before an image name: the name is tried only
    // while FImageIndex is negative.
    if (!FGlyph->GetEmpty())
        DrawButtonGlyph(ACanvas, FGlyphRect.TopLeft());
    else if (FImages && FImageIndex >= 0)
        PaintImage(ACanvas, FGlyphRect, FImageIndex);
    else if (FImages && !FImageName.empty())
        PaintImage(ACanvas, FGlyphRect, FImageName);
    DrawButtonText(ACanvas, FTextRect);
    if (FOptions.Contains(boFocusRect) && FOptions.Contains(boFocusable) && Focused()) {
        TRect f = wnd_detail::UnionRects(FTextRect, FGlyphRect);
        f = TRect{f.Left - 2, f.Top - 2, f.Right + 2, f.Bottom + 2};
        ACanvas->GetBrush()->SetColor(clWhite);
        ACanvas->GetFont()->SetColor(clBlack);
        kxDrawFocusRect(ACanvas, f);
    }
}

void TkxCustomBitBtn::PaintImage(TCanvas* ACanvas, const TRect& AGlyphRect, Integer AImageIndex) {
    if (FImages) FImages->Draw(ACanvas, AGlyphRect.Left, AGlyphRect.Top, AImageIndex, true);
}

void TkxCustomBitBtn::PaintImage(TCanvas* ACanvas, const TRect& AGlyphRect, const String& AImageName) {
    // Names can be looked up only in a TVirtualImageList. Another kind of list, or none, makes the
    // cast null, and nothing is drawn.
    auto* virtualList = dynamic_cast<TVirtualImageList*>(FImages);
    if (!virtualList) return;
    const Integer index = virtualList->GetIndexByName(AImageName);
    if (index >= 0) PaintImage(ACanvas, AGlyphRect, index);
}

void TkxCustomBitBtn::CalcButtonLayout(TCanvas*, const TRect& Client, TRect& PaintRect, TSize TextSize,
                                       TRect& GlyphRect, TRect& TextRect) {
    PaintRect = TRect{Client.Left + FMargin, Client.Top + FMargin, Client.Right - FMargin, Client.Bottom - FMargin};
    // A margin of -1 stands for the default, for which the alignment below uses 4 pixels.
    const Integer M = FMargin == -1 ? 4 : FMargin;
    GlyphRect = TRect{};
    TSize glyph{0, 0};
    if (FGlyph->GetEmpty()) {
        if (FImages) glyph = TSize{FImages->GetWidth(), FImages->GetHeight()};
    } else {
        glyph = TSize{kxAdjustPixels(GlyphWidth(), 96), kxAdjustPixels(FGlyph->GetHeight(), 96)};
    }
    // The gap counts only when there are both a caption and a glyph to keep apart.
    const Integer S = !GetDBCaption().empty() && glyph.cx > 0 ? FSpacing : 0;
    TPoint P;
    // P is the middle of glyph, gap and caption taken together. Left-justified, with a text of 40,
    // a glyph of 16, a gap of 4 and a margin of 4, P.X is 60 / 2 + 4 = 34, so the group spans 4 to
    // 64.
    switch (FTextOptions->GetAlignment()) {
    case taLeftJustify: P = {(TextSize.cx + glyph.cx + S) / 2 + M, GetHeight() / 2}; break;
    case taRightJustify: P = {GetWidth() - M - (TextSize.cx + glyph.cx + S) / 2, GetHeight() / 2}; break;
    default: P = {GetWidth() / 2, GetHeight() / 2}; break;
    }
    if (FTextOptions->GetVAlignment() == vaTop) P.Y = 0;
    kxCalcButtonLayout(P, &TextRect, &GlyphRect, TextSize, glyph, FLayout, S);
    auto move = [](TRect& r, Integer dx, Integer dy) { r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; };
    move(TextRect, GetOffsets()->GetTextX(), GetOffsets()->GetTextY());
    move(GlyphRect, GetOffsets()->GetGlyphX(), GetOffsets()->GetGlyphY());
    // A pressed button adds the down offsets to the normal ones. The glyph uses the caption's
    // values, so both move together.
    if (EffectiveDown()) {
        move(TextRect, GetOffsets()->GetTextDownX(), GetOffsets()->GetTextDownY());
        move(GlyphRect, GetOffsets()->GetTextDownX(), GetOffsets()->GetTextDownY());
    }
}

namespace {

// Image Index of a strip of NumGlyphs as a bitmap of its own.
std::unique_ptr<TBitmap> StripImage(TBitmap* strip, Integer numGlyphs, Integer index) {
    // The lower bound of 1 avoids a division by zero. A strip 64 wide with 4 images gives w = 16,
    // and index 2 copies the columns 32 to 47.
    const Integer w = strip->GetWidth() / std::max(1, numGlyphs), h = strip->GetHeight();
    auto image = std::make_unique<TBitmap>();
    image->SetPixelFormat(pf24bit);
    image->SetSize(w, h);
    image->GetCanvas()->CopyRect(Rect(0, 0, w, h), strip->GetCanvas(), Rect(index * w, 0, index * w + w, h));
    return image;
}

} // namespace

void TkxCustomBitBtn::DrawButtonGlyph(TCanvas* ACanvas, TPoint GlyphPos) {
    // Cutting the state's image out of the strip reads the glyph's pixels:
    // that is no change of the glyph.
    kxbutton::TQuietBitmap quiet(FGlyph.get());
    Integer index = 0;
    const bool enabled = GetEnabled();
    // The strip's order is normal, disabled, pressed, hot. Disabled goes before pressed and
    // pressed before hot, and a state whose image the strip lacks falls back to a later test or to
    // image 0.
    if (!enabled && FNumGlyphs >= 2)
        index = 1;
    else if (EffectiveDown() && FNumGlyphs >= 3)
        index = 2;
    else if (MouseInControl(-1, -1, false) && FNumGlyphs == 4)
        index = 3;
    if (index >= FNumGlyphs) index = 0;

    if (Screen->GetPixelsPerInch() <= 96) {
        const Integer w = GlyphWidth(), h = FGlyph->GetHeight();
        if (w <= 0 || h <= 0) return;
        std::unique_ptr<TImageList> list(TImageList::CreateSize(w, h));
        auto image = StripImage(FGlyph.get(), FNumGlyphs, index);
        // The bottom left pixel of the state's image names its transparent colour.
        const TColor key = image->GetCanvas()->GetPixel(0, h - 1);
        // A disabled button with a single image has no picture for that state, so a greyed one is
        // made from it in the other branch.
        if (enabled || FNumGlyphs > 1) {
            list->AddMasked(image.get(), key);
            kxImageListDrawFixBug(list.get(), 0, ACanvas, GlyphPos.X, GlyphPos.Y, ILD_NORMAL, true);
        } else {
            TBitmap disabled;
            kxCreateDisabledBitmap(image.get(), &disabled);
            list->AddMasked(&disabled, clBtnFace);
            kxImageListDraw(list.get(), 0, ACanvas, GlyphPos.X, GlyphPos.Y, ILD_NORMAL, true);
        }
        return;
    }
    TRect target = Bounds(GlyphPos.X, GlyphPos.Y, kxAdjustPixels(FGlyph->GetWidth() / FNumGlyphs, 96),
                          kxAdjustPixels(FGlyph->GetHeight(), 96));
    Integer scale = 1;
    // A scaled glyph that starts above or left of the button is halved and centred. On a button 60
    // wide, a target 64 wide at -2 becomes 32 wide at (60 - 32) / 2 = 14.
    if (FGlyphAutoShrink && (target.Left < 0 || target.Top < 0)) {
        const Integer w = target.Width() / 2, h = target.Height() / 2;
        target = Bounds((GetWidth() - w) / 2, (GetHeight() - h) / 2, w, h);
        scale = 2;
    }
    TBitmap* glyph = GetEffectiveGlyph();
    const bool base = glyph == FGlyph.get();
    // The state's own image of the strip, scaled, so a disabled or pressed
    // button looks so at every resolution.
    auto image = StripImage(glyph, FNumGlyphs, index);
    std::unique_ptr<TBitmap> disabled;
    if (!enabled && FNumGlyphs == 1) {
        disabled = std::make_unique<TBitmap>();
        kxCreateDisabledBitmap(image.get(), disabled.get());
        image = std::move(disabled);
    }
    // FGlyph counts as drawn for 96 pixels per inch, or for 192 when the target was halved, so the
    // image's stated resolution follows the target. A different bitmap from GetEffectiveGlyph
    // counts as made for the screen's own resolution.
    kxDrawScaledImage(ACanvas, image.get(), 1, target, base ? 96 * scale : Screen->GetPixelsPerInch(), clNone);
}

void TkxCustomBitBtn::DrawButtonText(TCanvas* ACanvas, const TRect& ATextRect) {
    ACanvas->GetBrush()->SetStyle(bsClear);
    FTextOptions->SetCanvas(ACanvas);
    FTextOptions->SetTextRect(ATextRect);
    FTextOptions->Draw();
}

} // namespace velmora
