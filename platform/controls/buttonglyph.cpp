// TButtonGlyph: the state images of a glyph strip and the layout of glyph
// and caption on a button face.
#include "platform/controls/buttons.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"

#include <algorithm>

namespace velmora {

// Hooks the source bitmap, so that edits made directly to it also reach GlyphChanged and drop the
// cached state images.
TButtonGlyph::TButtonGlyph() : FOriginal(std::make_unique<TBitmap>()) {
    FOriginal->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
}

TButtonGlyph::~TButtonGlyph() = default;

// An index of -1 means that the state has no image yet. The list and the indexes must be cleared
// together, because an index is only valid for the list it came from.
void TButtonGlyph::Invalidate() {
    FImages.reset();
    for (Integer& i : FIndexes) i = -1;
}

void TButtonGlyph::GlyphChanged(TObject*) {
    // Reading the source's pixels through its canvas tells of a change too.
    if (FBuilding) return;
    // The cache goes before the owner is told, so a repaint started by OnChange builds its images
    // from the new source.
    Invalidate();
    if (OnChange) OnChange(this);
}

void TButtonGlyph::SetGlyph(TBitmap* Value) {
    Invalidate();
    FOriginal->Assign(Value);
    if (Value && Value->GetHeight() > 0) {
        // The strip is taken as square images side by side: 64 by 16 gives 4. A quotient outside 1
        // to 4 gives 1, as with 80 by 16, while a width that is no multiple of the height, such as
        // 40 by 16, keeps the former count.
        const Integer w = Value->GetWidth(), h = Value->GetHeight();
        if (w % h == 0) {
            const Integer n = w / h;
            FNumGlyphs = n >= 1 && n <= 4 ? n : 1;
        }
    }
    // Tells of the change once more now that the count is settled, since a notice sent during
    // Assign would still go with the old one.
    GlyphChanged(FOriginal.get());
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs Value) {
    // Out-of-range counts are pulled in rather than refused: 0 becomes 1 and 9 becomes 4.
    // ImageSize relies on this when it divides by the count.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs) return;
    Invalidate();
    FNumGlyphs = Value;
    GlyphChanged(FOriginal.get());
}

TSize TButtonGlyph::ImageSize() const {
    if (FOriginal->GetEmpty()) return {0, 0};
    // The division drops any remainder: a strip 70 wide with 4 images gives 17 each, and its last
    // two columns are not used.
    return {FOriginal->GetWidth() / FNumGlyphs, FOriginal->GetHeight()};
}

namespace {

// The disabled look of an image: its dark pixels once in the highlight
// colour one pixel down and right, then in the shadow colour; Key where the
// image is transparent or light.
void Emboss(TBitmap* Source, TColor Transparent, TBitmap* Result, TColor Key) {
    const Integer w = Source->GetWidth(), h = Source->GetHeight();
    Result->SetSize(w, h);
    TCanvas* out = Result->GetCanvas();
    out->GetBrush()->SetColor(Key);
    out->FillRect(Rect(0, 0, w, h));
    // One flag per pixel, row by row, collected before drawing because both passes below need the
    // same set.
    std::vector<bool> mark(std::size_t(w * h));
    const COLORREF clear = ColorToRGB(Transparent);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            const COLORREF c = ColorToRGB(Source->GetCanvas()->GetPixel(x, y));
            // Weighted brightness from 0 to 255. Pure red gives 76 and is marked, yellow gives 226
            // and counts as light.
            const Integer luma = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
            mark[std::size_t(y * w + x)] = c != clear && luma < 192;
        }
    const TColor light = TColor(ColorToRGB(LookColor(clBtnHighlight)));
    const TColor dark = TColor(ColorToRGB(LookColor(clBtnShadow)));
    // The highlight pass must come first, so that the shadow pass covers it where they overlap.
    // The bounds test drops highlights that would fall outside the image.
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            if (mark[std::size_t(y * w + x)] && x + 1 < w && y + 1 < h) out->SetPixel(x + 1, y + 1, light);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            if (mark[std::size_t(y * w + x)]) out->SetPixel(x, y, dark);
}

} // namespace

// Returns the image list index for a state, building the image on first use and remembering it in
// FIndexes. An empty source gives -1, which DrawButtonGlyph takes as nothing to draw. A strip with
// fewer than three images shows the up image while pressed.
Integer TButtonGlyph::StateImage(TButtonState State) {
    if (FOriginal->GetEmpty()) return -1;
    if (State == bsDown && FNumGlyphs < 3) State = bsUp;
    if (FIndexes[State] >= 0) return FIndexes[State];
    const TSize size = ImageSize();
    if (!FImages) {
        FImages = std::unique_ptr<TImageList>(TImageList::CreateSize(size.cx, size.cy));
    }
    // Keeps GlyphChanged quiet while the source canvas is read; otherwise it would reset FImages
    // in the middle of the build. The local struct clears the flag on every way out, exceptions
    // included.
    FBuilding = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FBuilding};
    const TColor transparent = FOriginal->GetTransparentColor();
    TBitmap image(size.cx, size.cy);
    Integer index = -1;
    if (State == bsDisabled && FNumGlyphs < 2) {
        // Without an image of its own, the disabled state is embossed from the first image. The
        // same key colour fills the background and serves as the mask, so that the background
        // becomes transparent.
        TBitmap up(size.cx, size.cy);
        up.GetCanvas()->CopyRect(Rect(0, 0, size.cx, size.cy), FOriginal->GetCanvas(), Rect(0, 0, size.cx, size.cy));
        Emboss(&up, transparent, &image, clFuchsia);
        index = FImages->AddMasked(&image, clFuchsia);
    } else {
        // The state's number picks its place in the strip: with two images of 16 pixels, state 1
        // is copied from x = 16, and states 2 and up fall back to x = 0.
        const Integer n = Integer(State) < FNumGlyphs ? Integer(State) : 0;
        image.GetCanvas()->CopyRect(Rect(0, 0, size.cx, size.cy), FOriginal->GetCanvas(),
                                    Bounds(n * size.cx, 0, size.cx, size.cy));
        index = FImages->AddMasked(&image, transparent);
    }
    FIndexes[State] = index;
    return index;
}

void CalcGlyphLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption, TSize GlyphSize,
                     TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds,
                     Integer BiDiFlags) {
    // Right-to-left reading mirrors the sides; top and bottom layouts stay as they are.
    if (BiDiFlags & DT_RTLREADING) {
        if (Layout == blGlyphLeft)
            Layout = blGlyphRight;
        else if (Layout == blGlyphRight)
            Layout = blGlyphLeft;
    }
    const Integer cw = Client.Width(), ch = Client.Height();
    const TSize glyph = GlyphSize;
    TSize text{0, 0};
    if (!Caption.empty()) {
        // DT_CALCRECT only measures: it changes the rectangle and draws nothing. An empty caption
        // keeps a size of zero.
        TRect m{0, 0, cw, 0};
        DrawText(Canvas->GetHandle(), Caption, m, DT_CALCRECT | UINT(BiDiFlags));
        text = {m.Width(), m.Height()};
    }
    const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    TPoint textPos;
    if (horizontal) {
        // Centres both parts across the layout direction. The other coordinate is set in the
        // switch below.
        GlyphPos.Y = (ch - glyph.cy + 1) / 2;
        textPos.Y = (ch - text.cy + 1) / 2;
    } else {
        GlyphPos.X = (cw - glyph.cx + 1) / 2;
        textPos.X = (cw - text.cx + 1) / 2;
    }
    // A gap makes sense only between two parts, so a lone glyph or caption is placed without one.
    if (text.cx == 0 || glyph.cx == 0) Spacing = 0;
    const Integer extent = horizontal ? cw : ch;
    const Integer glyphExtent = horizontal ? glyph.cx : glyph.cy;
    const Integer textExtent = horizontal ? text.cx : text.cy;
    if (Margin == -1) {
        // With both values open, the free space is split in three: an extent of 75 with a glyph of
        // 16 and a text of 29 leaves 30, so margin and gap are 10 each.
        if (Spacing < 0) {
            Margin = (extent - glyphExtent - textExtent) / 3;
            Spacing = Margin;
        } else {
            // A fixed gap centres the pair as one block: 75 - 16 - 4 - 29 + 1 is 27, which gives a
            // margin of 13 on both sides.
            Margin = (extent - glyphExtent - Spacing - textExtent + 1) / 2;
        }
    } else if (Spacing < 0) {
        // With a fixed margin, the text is centred in what is left beyond the glyph.
        Spacing = (extent - Margin - glyphExtent - textExtent) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.X = Margin;
        textPos.X = GlyphPos.X + glyph.cx + Spacing;
        break;
    case blGlyphRight:
        GlyphPos.X = cw - Margin - glyph.cx;
        textPos.X = GlyphPos.X - Spacing - text.cx;
        break;
    case blGlyphTop:
        GlyphPos.Y = Margin;
        textPos.Y = GlyphPos.Y + glyph.cy + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.Y = ch - Margin - glyph.cy;
        textPos.Y = GlyphPos.Y - Spacing - text.cy;
        break;
    }
    // Up to here positions are relative to the client area's corner; this moves them to canvas
    // coordinates and adds the pressed offset.
    const Integer dx = Client.Left + Offset.X, dy = Client.Top + Offset.Y;
    GlyphPos = TPoint{GlyphPos.X + dx, GlyphPos.Y + dy};
    TextBounds = Bounds(textPos.X + dx, textPos.Y + dy, text.cx, text.cy);
}

void TButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                    TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos,
                                    TRect& TextBounds, Integer BiDiFlags) {
    CalcGlyphLayout(Canvas, Client, Offset, Caption, ImageSize(), Layout, Margin, Spacing, GlyphPos, TextBounds,
                    BiDiFlags);
}


void TButtonGlyph::DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State) {
    const Integer index = StateImage(State);
    if (index < 0) return;
    FImages->Draw(Canvas, GlyphPos.X, GlyphPos.Y, index, true);
}

void TButtonGlyph::DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                                  Integer BiDiFlags) {
    if (Caption.empty()) return;
    const UINT flags = DT_CENTER | DT_VCENTER | UINT(BiDiFlags);
    if (State == bsDisabled) {
        // The highlight copy is drawn one pixel down and right first, and the shadow copy over it,
        // matching the embossed glyph.
        TRect shadow = MovedRect(TextBounds, 1, 1);
        DrawControlText(Canvas, Caption, shadow, flags, LookColor(clBtnHighlight));
        DrawControlText(Canvas, Caption, TextBounds, flags, LookColor(clBtnShadow));
        return;
    }
    // Enabled text takes the colour of the canvas font, so the caller must set that before
    // drawing.
    DrawControlText(Canvas, Caption, TextBounds, flags, Canvas->GetFont()->GetColor());
}

TRect TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                         TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State, bool,
                         Integer BiDiFlags) {
    TPoint glyphPos;
    TRect textBounds;
    // The layout has to run first, as it fills in both positions. The caption is drawn after the
    // glyph and lies on top if they overlap. The returned rectangle is the caption's.
    CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, glyphPos, textBounds, BiDiFlags);
    DrawButtonGlyph(Canvas, glyphPos, State);
    DrawButtonText(Canvas, Caption, textBounds, State, BiDiFlags);
    return textBounds;
}

} // namespace velmora
