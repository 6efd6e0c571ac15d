// The speed buttons' glyphs: their own cache of the shared state images,
// and the layout and drawing of glyph and caption on a face.
#include "buttons/kxbutton.h"
#include "buttons/kxspeed_internal.h"

#include "foundation/kxcommon.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/screen.h"

#include <algorithm>

namespace velmora::kxbutton {

namespace {

// The speed buttons' cache: made by the first glyph, freed by a glyph that
// goes while the cache holds no list.
TkxGlyphCacheHome GlyphCache;

} // namespace

Boolean GlyphCacheAllocated() { return GlyphCache.Allocated(); }

TButtonGlyph::TButtonGlyph() : TkxCachedGlyph(GlyphCache) { NeedCache(); }

void TButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                    TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos,
                                    TRect& TextBounds, Integer BiDiFlags) {
    // ImageSize() supplies the glyph's size, so a caller passes only the caption and the
    // placement. GlyphPos and TextBounds are the results that Draw hands on to the two drawing
    // methods.
    CalcGlyphLayout(Canvas, Client, Offset, Caption, ImageSize(), Layout, Margin, Spacing, GlyphPos, TextBounds,
                    BiDiFlags);
}

void TButtonGlyph::DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, Boolean) {
    // An original without width or height has no state images to make, so CreateButtonGlyph isn't
    // called for it.
    if (FOriginal->GetWidth() == 0 || FOriginal->GetHeight() == 0) return;
    const Integer index = CreateButtonGlyph(State);
    // A negative index or a missing list leaves the face without a glyph; Draw still goes on to
    // the caption.
    if (index < 0 || !FGlyphList) return;
    const Integer w = FGlyphList->GetWidth(), h = FGlyphList->GetHeight();
    TRect r = Bounds(GlyphPos.X, GlyphPos.Y, w, h);
    TCustomStyleServices* styles = StyleServices();
    // bsDown and bsExclusive share the pressed look. A state that is neither of these nor
    // bsDisabled gets the normal one.
    const TThemedButton element = State == bsDisabled                        ? tbPushButtonDisabled
                                  : State == bsDown || State == bsExclusive ? tbPushButtonPressed
                                                                            : tbPushButtonNormal;
    const TThemedElementDetails details = styles->GetElementDetails(element);
    if (Screen->GetPixelsPerInch() <= 96) {
        styles->DrawIcon(Canvas->GetHandle(), details, r, FGlyphList->GetHandle(), index);
        return;
    }
    // Taken out of the list on fuchsia, so the masked pixels stay clear.
    TBitmap image(w, h);
    image.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    image.GetCanvas()->FillRect(Rect(0, 0, w, h));
    FGlyphList->GetBitmap(index, &image);
    // Only the left edge moves, so the right edge stays at GlyphPos.X + w and the width becomes
    // kxAdjustPixels(w, 96). If that call gives 32 for a w of 16, Left goes 16 pixels to the left.
    r.Left = r.Left + w - kxAdjustPixels(w, 96);
    kxDrawScaledImage(Canvas, &image, 1, r, 96, clFuchsia);
}

void TButtonGlyph::DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                                  Integer BiDiFlags) {
    if (Caption.empty()) return;
    // A clear brush keeps the text from filling its background over the face and the glyph.
    Canvas->GetBrush()->SetStyle(bsClear);
    const UINT flags = DT_CENTER | DT_VCENTER | DT_NOCLIP | UINT(BiDiFlags);
    TCustomStyleServices* styles = StyleServices();
    TColor element = clNone;
    // A style may report success and still give clNone; both conditions must hold before its
    // colour counts.
    const bool hasColour = styles->GetElementColor(FThemeDetails, ecTextColor, element) && element != clNone;
    if (!hasColour && State == bsDisabled) {
        // Without an element to say how, a disabled caption is embossed.
        DrawDisabledText(Canvas, Caption, TextBounds, flags);
        return;
    }
    TColor colour = element;
    // The font's colour is used when the style has none, and for an enabled caption also under the
    // system style or with FThemeTextColor off. A disabled caption that got a style colour keeps
    // it.
    if (!hasColour || (State != bsDisabled && (styles->GetIsSystemStyle() || !FThemeTextColor)))
        colour = Canvas->GetFont()->GetColor();
    styles->DrawText(Canvas->GetHandle(), FThemeDetails, Caption, TextBounds, flags, colour);
}

TRect TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                         TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State,
                         Boolean Transparent, Integer BiDiFlags) {
    TPoint glyphPos;
    TRect textBounds;
    // The layout must run first: both drawing calls below depend on the position and bounds it
    // fills in.
    CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, glyphPos, textBounds, BiDiFlags);
    DrawButtonGlyph(Canvas, glyphPos, State, Transparent);
    DrawButtonText(Canvas, Caption, textBounds, State, BiDiFlags);
    return textBounds;
}

} // namespace velmora::kxbutton
