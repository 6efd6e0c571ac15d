/*
 * Measures and draws multi-line text with rotation, shadow, extrusion, outline or emboss on a
 * canvas it is given. The effect objects hold settings and report changes to their text, which
 * passes them on through callbacks as a repaint, preceded by a bounds update where the extent may
 * change. Draw settles flags and FTextRect, then a style routine calls PrepareCanvas for FRect and
 * the rotated font, lays down coloured copies through TextAt and DrawText, and releases the font.
 * The extrusion must come first, because it moves FRect to where the face belongs.
 */
#include "buttons/kxtext.h"

#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/control.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>

namespace velmora {

// Rounds down, negatives included, with a tolerance of 0.0001 for floating point noise: 2.9 gives
// 2, -2.3 gives -3, and 2.99995 gives 3.
Integer pqTrunc(Double X) { return Integer(Round(X - 0.4999)); }

// Unit steps with y growing downwards: four diagonals, then four straight directions. The table
// follows the order of the enumeration and is not range checked, so O must be 0 to 7.
TPoint kxOrientationVector(TkxOrientation O) {
    static const TPoint v[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    return v[O];
}

TkxTextCallbacks MakeCallbacks(std::function<void()> Invalidate, std::function<void()> AdjustBounds,
                               std::function<Boolean()> GetTextEnabled) {
    return TkxTextCallbacks{std::move(Invalidate), std::move(AdjustBounds), std::move(GetTextEnabled)};
}

namespace {

// Returns whether the value changed. The setters notify only then, so assigning an equal value
// causes no repaint.
template <typename T>
bool Store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Source must not be null. A null Dest is allowed and is named nil in the message.
[[noreturn]] void CastError(TPersistent* Source, TPersistent* Dest) {
    throw EInvalidCast(u"Cannot assign a " + Source->ClassName() + u" to a " +
                       (Dest ? Dest->ClassName() : String(u"nil")));
}

} // namespace

// ---- the effect objects

void TkxShadowEffects::SetColor(TColor Value) {
    // A colour takes no room, so a repaint is enough. The setters below that affect the extent
    // adjust the bounds first, so that the repaint covers the new size.
    if (Store(FColor, Value)) FText->CallInvalidate();
}
void TkxShadowEffects::SetEnabled(Boolean Value) {
    if (!Store(FEnabled, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}
void TkxShadowEffects::SetXOffset(Integer Value) {
    if (!Store(FXOffset, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}
void TkxShadowEffects::SetYOffset(Integer Value) {
    if (!Store(FYOffset, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}

// The offset as it counts for measuring. With extrusion on, an axis keeps its offset only if it
// points the same way as the extrusion: offset (10, 10) with direction (1, -1) gives (10, 0), and
// with (0, 1) gives (0, 10).
TPoint TkxShadowEffects::EffectiveOffset() const {
    if (!FEnabled) return {0, 0};
    TPoint r{FXOffset, FYOffset};
    const TkxExtrudeEffects* e = FText->GetExtrudeEffects();
    if (e->GetEnabled()) {
        const TPoint v = kxOrientationVector(e->GetOrientation());
        auto keep = [](Integer vc, Integer off) { return (vc == 1 && off > 0) || (vc == -1 && off < 0) ? off : 0; };
        r = {keep(v.X, r.X), keep(v.Y, r.Y)};
    }
    return r;
}

// Writes through the target's setters, so the target's own text is notified. A null or foreign
// target throws before anything is copied.
void TkxShadowEffects::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TkxShadowEffects*>(Dest);
    if (!d) CastError(this, Dest);
    d->SetColor(FColor);
    d->SetEnabled(FEnabled);
    d->SetXOffset(FXOffset);
    d->SetYOffset(FYOffset);
}

void TkxExtrudeEffects::SetDepth(Integer Value) {
    if (!Store(FDepth, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}
void TkxExtrudeEffects::SetEnabled(Boolean Value) {
    if (!Store(FEnabled, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}
void TkxExtrudeEffects::SetFarColor(TColor Value) {
    if (Store(FFarColor, Value)) FText->CallInvalidate();
}
void TkxExtrudeEffects::SetNearColor(TColor Value) {
    if (Store(FNearColor, Value)) FText->CallInvalidate();
}
void TkxExtrudeEffects::SetOrientation(TkxOrientation Value) {
    if (!Store(FOrientation, Value)) return;
    FText->CallAdjustBounds();
    FText->CallInvalidate();
}
void TkxExtrudeEffects::SetStriated(Boolean Value) {
    if (Store(FStriated, Value)) FText->CallInvalidate();
}

// Without CheckOrient the depth counts on both axes. With it, only on the axes the extrusion runs
// along: depth 10 with direction (0, -1) gives (0, 10). The direction's sign is dropped, since
// this is a size.
TPoint TkxExtrudeEffects::EffectiveDepth(Boolean CheckOrient) const {
    if (!FEnabled) return {0, 0};
    if (!CheckOrient) return {FDepth, FDepth};
    const TPoint v = kxOrientationVector(FOrientation);
    return {FDepth * std::abs(v.X), FDepth * std::abs(v.Y)};
}

void TkxExtrudeEffects::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TkxExtrudeEffects*>(Dest);
    if (!d) CastError(this, Dest);
    d->SetDepth(FDepth);
    d->SetEnabled(FEnabled);
    d->SetFarColor(FFarColor);
    d->SetNearColor(FNearColor);
    d->SetOrientation(FOrientation);
    d->SetStriated(FStriated);
}

void TkxDisabledColors::SetHighlightColor(TColor Value) {
    if (Store(FHighlightColor, Value)) FText->CallInvalidate();
}
void TkxDisabledColors::SetShadeColor(TColor Value) {
    if (Store(FShadeColor, Value)) FText->CallInvalidate();
}

void TkxDisabledColors::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TkxDisabledColors*>(Dest);
    if (!d) CastError(this, Dest);
    d->SetHighlightColor(FHighlightColor);
    d->SetShadeColor(FShadeColor);
}

// ---- the text

TkxText::TkxText(TkxTextCallbacks Callbacks, TCanvas* ACanvas, TFont* AFont)
    : FCanvas(ACanvas), FDisabledColors(std::make_unique<TkxDisabledColors>(this)),
      FExtrudeEffects(std::make_unique<TkxExtrudeEffects>(this)), FFlags(DT_NOCLIP), FFont(AFont),
      FShadow(std::make_unique<TkxShadowEffects>(this)), FCallbacks(std::move(Callbacks)) {}

// A rotated font is a GDI handle that nothing else frees.
TkxText::~TkxText() { ReleaseRotatedFont(); }

void TkxText::CallInvalidate() {
    if (FCallbacks.Invalidate) FCallbacks.Invalidate();
}

void TkxText::SetAlignment(TAlignment Value) {
    if (Store(FAlignment, Value)) CallInvalidate();
}
void TkxText::SetHighlightColor(TColor Value) {
    if (Store(FHighlightColor, Value)) CallInvalidate();
}
void TkxText::SetOutlineColor(TColor Value) {
    if (Store(FOutlineColor, Value)) CallInvalidate();
}
void TkxText::SetScaledFont(Boolean Value) {
    if (Store(FScaledFont, Value)) CallInvalidate();
}
void TkxText::SetShadeColor(TColor Value) {
    if (Store(FShadeColor, Value)) CallInvalidate();
}
void TkxText::SetVAlignment(TkxVAlignment Value) {
    if (Store(FVAlignment, Value)) CallInvalidate();
}
void TkxText::SetLineSpacing(Integer Value) {
    if (!Store(FLineSpacing, Value)) return;
    CallAdjustBounds();
    CallInvalidate();
}
void TkxText::SetStyle(TkxTextStyle Value) {
    if (!Store(FStyle, Value)) return;
    CallAdjustBounds();
    CallInvalidate();
}
void TkxText::SetOptions(TkxTextOptions Value) {
    if (!Store(FOptions, Value)) return;
    // DT_NOPREFIX is the reverse of toShowAccel: with the flag on, an ampersand is drawn as a
    // character instead of underlining the next one.
    if (FOptions.Contains(toShowAccel))
        FFlags &= ~UINT(DT_NOPREFIX);
    else
        FFlags |= DT_NOPREFIX;
    if (FOptions.Contains(toShowEllipsis)) FFlags |= DT_END_ELLIPSIS;
    CallAdjustBounds();
    CallInvalidate();
}
// DT_WORDBREAK mirrors the field for DrawTextEx, while GetTextSize and DrawText read the field
// itself. Both have to change together.
void TkxText::SetWordWrap(Boolean Value) {
    if (!Store(FWordWrap, Value)) return;
    if (FWordWrap)
        FFlags |= DT_WORDBREAK;
    else
        FFlags &= ~UINT(DT_WORDBREAK);
    CallInvalidate();
}
// Brings the angle into a positive turn: 450 becomes 90 and -90 becomes 270. Unlike the setters
// above, it notifies even when the angle stays the same.
void TkxText::SetRotation(Integer Value) {
    FRotation = Value >= 0 ? Value % 360 : 360 - ((-Value) % 360);
    CallAdjustBounds();
    CallInvalidate();
}

// Copies the values into the font given at construction instead of replacing the pointer, so
// whoever shares that font sees the change.
void TkxText::UpdateFont(TFont* AFont) {
    FFont->SetStyle(AFont->GetStyle());
    FFont->SetName(AFont->GetName());
    FFont->SetSize(AFont->GetSize());
    FFont->SetColor(AFont->GetColor());
    FFont->SetHeight(AFont->GetHeight());
    FFont->SetPitch(AFont->GetPitch());
    FFont->SetCharset(AFont->GetCharset());
}

// During a double buffered Draw all measuring and drawing goes to the bitmap. Use this in drawing
// code, since FCanvas would bypass the buffer.
TCanvas* TkxText::GetCanvas() { return InDraw && FPaintBitmap ? FPaintBitmap->GetCanvas() : FCanvas; }

// A custom style overrides the font's colour only for disabled text.
TColor TkxText::GetTextColor() {
    if (kxIsCustomStyle(nullptr) && !TextEnabled()) return StyleServices()->GetStyleFontColor(sfButtonTextDisabled);
    return FFont->GetColor();
}

// Here the style's colour wins in both states, and the base rule is left for when no custom style
// is active.
TColor TkxCaptionText::GetTextColor() {
    if (kxIsCustomStyle(nullptr))
        return StyleServices()->GetStyleFontColor(TextEnabled() ? sfButtonTextNormal : sfButtonTextDisabled);
    return TkxText::GetTextColor();
}

// The style question is put for this text's Control, and the normal colour is used whether or not
// the text is enabled.
TColor TkxLabelText::GetTextColor() {
    if (kxIsCustomStyle(Control)) return StyleServices()->GetStyleFontColor(sfButtonTextNormal);
    return FFont->GetColor();
}

LOGFONT TkxText::GetLogFont() {
    LOGFONT lf;
    // Scales from 96 dots per inch. At 144, a height of -13 becomes -19.5 and pqTrunc makes it
    // -20, so negative heights grow when rounded.
    lf.lfHeight = FScaledFont ? pqTrunc(Screen->GetPixelsPerInch() / 96.0 * FFont->GetHeight()) : FFont->GetHeight();
    lf.lfWidth = 0;
    // GDI counts angles in tenths of a degree, so 90 is passed as 900. Escapement and orientation
    // are kept equal, so the letters turn with the line.
    lf.lfEscapement = FRotation * 10;
    lf.lfOrientation = FRotation * 10;
    const TFontStyles st = FFont->GetStyle();
    lf.lfWeight = st.Contains(fsBold) ? 700 : 400;
    lf.lfItalic = st.Contains(fsItalic);
    lf.lfUnderline = st.Contains(fsUnderline);
    lf.lfStrikeOut = st.Contains(fsStrikeOut);
    const Integer cs = Integer(FFont->GetCharset());
    lf.lfCharSet = Byte(cs == DEFAULT_CHARSET ? 0 : cs);
    lf.lfOutPrecision = FRotation != 0 ? 7 : 4;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 2;
    const String name = FFont->GetName();
    // Longer names are cut. The last element is not written here, as it is the place of the
    // terminating null.
    for (std::size_t i = 0; i < name.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = name[i];
    return lf;
}

// Releasing first means a second call cannot leak the earlier handle. The font is only created
// here; DrawText selects it.
void TkxText::SelectRotatedFont() {
    ReleaseRotatedFont();
    FRotatedFont = CreateFontIndirect(GetLogFont());
}

void TkxText::ReleaseRotatedFont() {
    if (!FRotatedFont) return;
    // The canvas lets go of whatever is selected before the font is deleted.
    if (TCanvas* c = GetCanvas()) c->Refresh();
    DeleteObject(FRotatedFont);
    // Makes a further release do nothing, so the destructor can call it after any drawing.
    FRotatedFont = nullptr;
}

// The plain size, before rotation and effects. Ampersands are stripped when they mark
// accelerators, since they then take no width. Wrapping leaves room for the larger of shadow and
// depth: a 200 wide rectangle with shadow 10 and depth 4 wraps at 190.
TSize TkxText::GetTextSize() {
    String text = FText;
    if (FOptions.Contains(toShowAccel)) text = kxStripAmpersands(text);
    const Integer width =
        FTextRect.Width() - std::max(FShadow->EffectiveOffset().X, FExtrudeEffects->EffectiveDepth(true).X);
    TSize s = kxMultiLineTextSize(GetCanvas(), text, FLineSpacing, FWordWrap ? width : 0, FFlags);
    s.cx += 1;
    return s;
}

// Adds the effects to the plain size, then finds the box around the turned text. A 100 by 20 text
// at 90 degrees gives 20 by 100, and at 30 degrees 96 by 67.
TSize TkxText::CalcTextSize(Boolean IgnoreRect) {
    TSize s = GetTextSize();
    const TPoint depth = FExtrudeEffects->EffectiveDepth(false);
    const TPoint shadow = FShadow->EffectiveOffset();
    s.cx += depth.X + shadow.X;
    s.cy += depth.Y + shadow.Y;
    // The outline sticks out one pixel on each side.
    if (FStyle == pqlsOutline) {
        s.cx += 2;
        s.cy += 2;
    }
    const Double a = FRotation * M_PI / 180.0;
    if (FRotation != 0) {
        const TSize raw = s;
        s.cx = pqTrunc(std::abs(std::cos(a)) * raw.cx + std::abs(std::sin(a)) * raw.cy);
        s.cy = pqTrunc(std::abs(std::sin(a)) * raw.cx + std::abs(std::cos(a)) * raw.cy);
    }
    // Clipping to the rectangle comes after the rotation, because FTextRect is not turned.
    if (!IgnoreRect) {
        s.cx = std::min(s.cx, FTextRect.Width());
        s.cy = std::min(s.cy, FTextRect.Height());
    }
    return s;
}

// Finds where the text starts by stepping back from the rectangle's centre by half of each extent,
// along the turned axes. In a 200 by 200 rectangle at the origin, a 100 by 20 text without effects
// starts at (50, 90) unrotated, and at 90 degrees at (90, 150), since it then runs upwards.
TRect TkxText::CalcRect(Boolean IgnoreRect) {
    TPoint p{FTextRect.Left + FTextRect.Width() / 2, FTextRect.Top + FTextRect.Height() / 2};
    const TPoint shadow = FShadow->EffectiveOffset();
    const TPoint depth = FExtrudeEffects->EffectiveDepth(false);
    p.X -= shadow.X / 2 + depth.X / 2;
    p.Y -= shadow.Y / 2 + depth.Y / 2;
    const TSize s = GetTextSize();
    const Double a = FRotation * M_PI / 180.0;
    p.X -= pqTrunc(std::cos(a) * s.cx) / 2;
    p.Y += pqTrunc(std::sin(a) * s.cx) / 2;
    p.Y -= pqTrunc(std::cos(a) * s.cy) / 2;
    p.X -= pqTrunc(std::sin(a) * s.cy) / 2;
    const TSize size = CalcTextSize(IgnoreRect);
    TRect r{p.X, p.Y, p.X + size.cx, p.Y + size.cy};
    // Text too large for its place is pushed back to the left and top edges with its size kept, so
    // its beginning stays in view.
    if (r.Left < FTextRect.Left) {
        const Integer d = FTextRect.Left - r.Left;
        r.Left += d;
        r.Right += d;
    }
    if (r.Top < FTextRect.Top) {
        const Integer d = FTextRect.Top - r.Top;
        r.Top += d;
        r.Bottom += d;
    }
    return r;
}

// Leaves no rotated font behind, not even one that was held before the call. It therefore must not
// be called between PrepareCanvas and the end of a style routine's drawing.
TRect TkxText::CalcDrawRect(Boolean IgnoreRect) {
    SelectRotatedFont();
    try {
        const TRect r = CalcRect(IgnoreRect);
        ReleaseRotatedFont();
        return r;
    } catch (...) {
        ReleaseRotatedFont();
        throw;
    }
}

// Leaves FRect and a live rotated font for the caller, who has to release the font when done.
void TkxText::PrepareCanvas() {
    FRect = CalcRect(false);
    SelectRotatedFont();
    SetTextColor(GetCanvas()->GetHandle(), ColorToRGB(FFont->GetColor()));
}

void TkxText::Draw() {
    if (!FCanvas) return;
    auto body = [this] {
        // Rotated text is placed by CalcRect alone, so the horizontal flags must go. FFlags
        // outlives the call, which is why each flag below is cleared as well as set.
        if (FRotation % 360 != 0) {
            FFlags &= ~UINT(DT_CENTER | DT_RIGHT);
        } else {
            if (FAlignment == taCenter)
                FFlags |= DT_CENTER;
            else
                FFlags &= ~UINT(DT_CENTER);
            if (FAlignment == taRightJustify)
                FFlags |= DT_RIGHT;
            else
                FFlags &= ~UINT(DT_RIGHT);
            // CalcRect centres, so other alignments are reached by shrinking FTextRect to the text
            // first. Right-justified text with a fit of 80 in a rectangle from 0 to 200 makes it
            // 120 to 200. The shrunk rectangle is stored in the field, not in a copy.
            if (FAlignment != taCenter || FVAlignment != vaVCenter) {
                const TRect fit = CalcDrawRect(false);
                if (FAlignment == taLeftJustify) FTextRect.Right = FTextRect.Left + fit.Width();
                if (FAlignment == taRightJustify) FTextRect.Left = FTextRect.Right - fit.Width();
                if (FVAlignment == vaTop) FTextRect.Bottom = FTextRect.Top + fit.Height();
                if (FVAlignment == vaBottom) FTextRect.Top = FTextRect.Bottom - fit.Height();
            }
        }
        switch (FStyle) {
        case pqlsDefault: DrawStandardText(); break;
        case pqlsLowered: DrawEmbossedText(false); break;
        case pqlsRaised: DrawEmbossedText(true); break;
        case pqlsOutline: DrawOutlineText(); break;
        }
    };
    if (!FDoubleBuffered) {
        body();
        return;
    }
    const TRect clip = FCanvas->GetClipRect();
    FPaintBitmap = std::make_unique<TBitmap>();
    try {
        // The bitmap reaches from the origin to the clip's far corner, so canvas coordinates hold
        // unchanged: a clip of (50, 20) to (150, 60) needs 150 by 60.
        FPaintBitmap->SetSize(std::max(clip.Right, 0), std::max(clip.Bottom, 0));
        // The existing background is copied in first, because the text is drawn transparently over
        // it.
        FPaintBitmap->GetCanvas()->CopyRect(clip, FCanvas, clip);
        FPaintBitmap->GetCanvas()->SetFont(FCanvas->GetFont());
        // From here GetCanvas returns the bitmap's canvas. The flag is cleared on failure too, or
        // later calls would be misdirected.
        InDraw = true;
        body();
        InDraw = false;
        FCanvas->CopyRect(clip, FPaintBitmap->GetCanvas(), clip);
    } catch (...) {
        InDraw = false;
        FPaintBitmap.reset();
        throw;
    }
    FPaintBitmap.reset();
}

namespace {

// Runs a style routine's drawing and deletes the rotated font also when the
// drawing fails.
template <typename F>
void WithFont(TkxText* t, F&& draw, std::function<void()> release) {
    try {
        draw();
    } catch (...) {
        release();
        throw;
    }
    release();
}

} // namespace

void TkxText::DrawStandardText() {
    const Boolean enabled = TextEnabled();
    // Without a custom style, disabled text is drawn as lowered emboss in the disabled colours.
    // With one, it stays flat and GetTextColor supplies the style's colour.
    if (!enabled && !kxIsCustomStyle(nullptr)) {
        DrawEmbossedText(false);
        return;
    }
    PrepareCanvas();
    WithFont(
        this,
        [&] {
            // Later copies cover earlier ones, so the face comes last. FRect is read only after
            // DrawExtrusion has moved it.
            DrawExtrusion();
            DrawShadow(FRect);
            TextAt(FRect, GetTextColor());
        },
        [this] { ReleaseRotatedFont(); });
}

void TkxText::DrawOutlineText() {
    PrepareCanvas();
    WithFont(
        this,
        [&] {
            DrawExtrusion();
            DrawShadow(FRect);
            DrawOutline();
        },
        [this] { ReleaseRotatedFont(); });
}

void TkxText::DrawEmbossedText(Boolean Raised) {
    PrepareCanvas();
    // The canvas is kept in c so that Lock and Unlock meet the same one. Locking follows
    // PrepareCanvas, so a failure there leaves nothing locked.
    TCanvas* c = GetCanvas();
    c->Lock();
    WithFont(
        this,
        [&] {
            DrawExtrusion();
            DrawShadow(FRect);
            DrawEmbossed(Raised);
        },
        [this, c] {
            c->Unlock();
            ReleaseRotatedFont();
        });
}

// Uses the set offset directly, not EffectiveOffset, which serves measuring.
void TkxText::DrawShadow(const TRect& R) {
    if (!FShadow->GetEnabled()) return;
    TRect r = R;
    r.Left += FShadow->GetXOffset();
    r.Right += FShadow->GetXOffset();
    r.Top += FShadow->GetYOffset();
    r.Bottom += FShadow->GetYOffset();
    TextAt(r, TextEnabled() ? FShadow->GetColor() : FDisabledColors->GetShadeColor());
}

namespace {
TRect Moved(const TRect& r, Integer dx, Integer dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }
} // namespace

void TkxText::DrawOutline() {
    const Boolean e = TextEnabled();
    // The eight directions serve as one-pixel shifts around the text. The face drawn afterwards
    // covers the middle and leaves a rim.
    for (Integer o = 0; o < 8; ++o) {
        const TPoint v = kxOrientationVector(TkxOrientation(o));
        TextAt(Moved(FRect, v.X, v.Y), e ? FOutlineColor : FDisabledColors->GetShadeColor());
    }
    TextAt(FRect, e ? FFont->GetColor() : FDisabledColors->GetHighlightColor());
}

void TkxText::DrawEmbossed(Boolean Raised) {
    const Boolean e = TextEnabled();
    const TColor H = e ? FHighlightColor : FDisabledColors->GetHighlightColor();
    const TColor S = e ? FShadeColor : FDisabledColors->GetShadeColor();
    // Light falls from the top left: raised text has the highlight up and left and the shade down
    // and right, and lowered text swaps them. A copy whose colour is clNone is left out. Disabled
    // text gets no upper left copy.
    if (e && (S != clNone || Raised) && !(Raised && H == clNone)) TextAt(Moved(FRect, -1, -1), Raised ? H : S);
    if ((H != clNone || Raised) && !(Raised && S == clNone)) TextAt(Moved(FRect, 1, 1), Raised ? S : H);
    TextAt(FRect, e ? FFont->GetColor() : FDisabledColors->GetShadeColor());
}

void TkxText::DrawHighlight() {
    const TPoint v = kxOrientationVector(FExtrudeEffects->GetOrientation());
    TextAt(Moved(FRect, -v.X, -v.Y), FHighlightColor);
    TextAt(FRect, FFont->GetColor());
}

void TkxText::DrawExtrusion() {
    if (!FExtrudeEffects->GetEnabled()) return;
    const Integer D = FExtrudeEffects->GetDepth();
    Byte hb, nb, ng, nr, fb, fg, fr;
    kxColorToByteValues(FExtrudeEffects->GetNearColor(), hb, nb, ng, nr);
    kxColorToByteValues(FExtrudeEffects->GetFarColor(), hb, fb, fg, fr);
    const TPoint e2 = FExtrudeEffects->EffectiveDepth(true);
    const TPoint v = kxOrientationVector(FExtrudeEffects->GetOrientation());
    // Centres the stack of layers. With depth 10 and direction (1, -1), CalcRect has moved the
    // text by (-5, -5). These two lines add (5, 5) and (-5, 5), and the ten steps add (10, -10),
    // so the layers end at (5, -5) from the centre.
    FRect = Moved(FRect, e2.X / 2, e2.Y / 2);
    FRect = Moved(FRect, -v.X * (e2.X / 2), -v.Y * (e2.Y / 2));
    const bool striated = FExtrudeEffects->GetStriated();
    // Layers run from far to near, each covering the last, and FRect remains at the nearest one.
    // With a depth of 0 the loop is skipped, so the divisions by D are not reached.
    for (Integer i = 1; i <= D; ++i) {
        FRect = Moved(FRect, v.X, v.Y);
        auto channel = [&](Integer nearC, Integer farC) -> Byte {
            if (striated) {
                // Every even layer is a quarter as strong, which makes the stripes, and only the
                // low byte is kept. With near 200, far 0 and depth 10, the first three layers give
                // 20, 10 and 60.
                const Integer c = (((nearC - farC) / D + farC) * i) / (i % 2 == 0 ? 4 : 1);
                return Byte(c & 0xFF);
            }
            // A straight blend that reaches the near colour at the last layer: near 200, far 0 and
            // depth 10 give 100 at layer 5.
            return Byte(pqTrunc(farC + (nearC - farC) / (Double(D) / i)));
        };
        const TColor layer = TColor(RGB(channel(nr, fr), channel(ng, fg), channel(nb, fb)));
        TextAt(FRect, layer);
    }
}

// The colour travels in the device context: DrawText reads it from there and applies it again
// after each measurement.
void TkxText::TextAt(const TRect& R, TColor Color) {
    SetTextColor(GetCanvas()->GetHandle(), ColorToRGB(Color));
    DrawText(R);
}

void TkxText::DrawText(const TRect& R) {
    TCanvas* c = GetCanvas();
    // The sample text gives a typical line height, used for the justified lines and their limit.
    // Zero means nothing can be measured, and returning here also avoids dividing by it.
    const Integer LH = kxLineHeight(c, FFlags, std::max(5, R.Width()), u"AgTpjW");
    if (LH == 0) return;
    const Integer maxLines = R.Height() / LH + 1;
    HDC dc = c->GetHandle();
    const COLORREF color = ::velmora::GetTextColor(dc);
    // Measuring goes through the canvas, which may select its own font again. This puts the
    // rotated font and the colour back and must run just before each output.
    auto select = [&] {
        dc = c->GetHandle();
        if (FRotatedFont) SelectObject(dc, FRotatedFont);
        SetTextColor(dc, color);
    };
    const Integer oldMode = SetBkMode(dc, TRANSPARENT);
    const Double a = FRotation * M_PI / 180.0;
    // Moves at right angles to the baseline: a height of 16 goes 16 down at 0 degrees and 16 to
    // the right at 90.
    auto advance = [&](TRect& r, Integer h) {
        const Integer dx = pqTrunc(std::sin(a) * h), dy = pqTrunc(std::cos(a) * h);
        r = Moved(r, dx, dy);
    };

    if (!(FWordWrap && FOptions.Contains(toFullJustify))) {
        const String crlf = u"\r\n";
        const Integer n = kxCountTokens(FText, crlf);
        TRect r = R;
        for (Integer i = 0; i < n; ++i) {
            const String line = kxGetToken(FText, crlf, i);
            const Integer h = kxLineHeight(c, FFlags, R.Width(), line);
            select();
            // DrawTextEx may change the rectangle it is given, so it gets a copy and r stays the
            // line's start.
            TRect box = r;
            DrawTextEx(dc, line, box, FFlags);
            advance(r, h + FLineSpacing);
        }
        SetBkMode(c->GetHandle(), oldMode);
        return;
    }

    // Full justification: paragraphs between blank lines when the text has
    // any, else between line breaks.
    const String sep = FText.find(u"\n\n") != String::npos ? String(u"\n\n") : String(u"\r\n");
    const Integer paragraphs = kxCountTokens(FText, sep);
    TRect r = R;
    const Integer width = R.Width();
    for (Integer p = 0; p < paragraphs; ++p) {
        const String para = kxGetToken(FText, sep, p);
        // Positions count from 1, and kxGetWord moves pos past the word it returns.
        Integer pos = 1;
        for (Integer lineNo = 0; lineNo < maxLines + 2; ++lineNo) {
            // Remembers where the current word began, so a word that does not fit can be read
            // again for the next line.
            Integer before = pos;
            String word = kxGetWord(para, pos, {}, u" \t");
            if (word.empty()) {
                // A paragraph without words still takes up one line.
                advance(r, LH);
                break;
            }
            String line;
            bool last = false;
            for (;;) {
                const String piece = word.size() == 1 && word != u" " ? word + u" " : word;
                // The line must stay strictly narrower than the width. A piece that would fill it
                // exactly goes to the next line.
                if (c->TextWidth(line + piece) < width) {
                    line += piece;
                } else if (line.empty()) {
                    // A first word wider than the line gets a line of its own
                    // (clipped there) rather than being lost.
                    line = piece;
                    before = pos;
                    // Looks one word ahead to learn whether this is the paragraph's last line,
                    // then restores the position so that word is not lost.
                    last = kxGetWord(para, pos, {}, u" \t").empty();
                    pos = before;
                    break;
                } else {
                    pos = before; // back for the next line
                    break;
                }
                before = pos;
                word = kxGetWord(para, pos, {}, u" \t");
                if (word.empty()) {
                    last = true;
                    break;
                }
            }
            // Trimmed before counting, or a blank at the end would take a share of the stretch and
            // the right edge would not be met.
            line = Trim(line);
            const Integer spaces = Integer(std::count(line.begin(), line.end(), u' '));
            const Integer lineWidth = c->TextWidth(line);
            select();
            // The missing pixels are spread over the blanks: a 170 wide line with 3 blanks in 200
            // gets 10 more at each. The last line of a paragraph keeps its natural width.
            if (!last && spaces > 0 && lineWidth < width) SetTextJustification(dc, width - lineWidth, spaces);
            if (lineWidth > width) {
                TRect clipBox = r;
                // The wide word is drawn with clipping on and wrapping off, so it neither leaves
                // the box nor runs into the next line.
                DrawTextEx(dc, line, clipBox, (FFlags & ~UINT(DT_NOCLIP | DT_WORDBREAK)) | DT_SINGLELINE);
            } else {
                TextOut(dc, r.Left, r.Top, line);
            }
            // The extra spacing stays in the device context until cleared and would distort later
            // measuring and drawing.
            SetTextJustification(dc, 0, 0);
            advance(r, LH);
            if (last) break;
        }
        // Line spacing is added between paragraphs here, not between the lines inside one.
        advance(r, FLineSpacing);
    }
}

// Unlike in the effect objects, another kind of target is left to the inherited method. The
// canvas, the font, FTextRect and the callbacks are not handed over, so the target goes on drawing
// in its own place.
void TkxText::AssignTo(TPersistent* Dest) {
    auto* d = dynamic_cast<TkxText*>(Dest);
    if (!d) {
        inherited::AssignTo(Dest);
        return;
    }
    d->SetAlignment(FAlignment);
    d->SetDisabledColors(FDisabledColors.get());
    d->SetDoubleBuffered(FDoubleBuffered);
    d->SetWordWrap(FWordWrap);
    d->SetVAlignment(FVAlignment);
    d->SetExtrudeEffects(FExtrudeEffects.get());
    d->SetHighlightColor(FHighlightColor);
    d->SetLineSpacing(FLineSpacing);
    d->SetOptions(FOptions);
    d->SetOutlineColor(FOutlineColor);
    d->SetRotation(FRotation);
    d->SetShadeColor(FShadeColor);
    d->SetShadow(FShadow.get());
    d->SetStyle(FStyle);
    d->SetText(FText);
}

// ---- published

VELMORA_PUBLISHED(TkxShadowEffects) {
    using Self = TkxShadowEffects;
    // As in the other lists, Default only names the value that need not be written. It has to
    // match what the object starts with, or an untouched setting would change on loading.
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(false);
    r.Property(u"XOffset", &Self::GetXOffset, &Self::SetXOffset).Default(10);
    r.Property(u"YOffset", &Self::GetYOffset, &Self::SetYOffset).Default(10);
}

VELMORA_PUBLISHED(TkxExtrudeEffects) {
    using Self = TkxExtrudeEffects;
    r.Property(u"Depth", &Self::GetDepth, &Self::SetDepth).Default(10);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(false);
    r.Property(u"FarColor", &Self::GetFarColor, &Self::SetFarColor).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"NearColor", &Self::GetNearColor, &Self::SetNearColor).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"Orientation", &Self::GetOrientation, &Self::SetOrientation).Default(pqBottomRight);
    r.Property(u"Striated", &Self::GetStriated, &Self::SetStriated).Default(false);
}

VELMORA_PUBLISHED(TkxDisabledColors) {
    using Self = TkxDisabledColors;
    r.Property(u"HighlightColor", &Self::GetHighlightColor, &Self::SetHighlightColor)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"ShadeColor", &Self::GetShadeColor, &Self::SetShadeColor).Type(TypeInfoColor()).Default(clBtnShadow);
}

VELMORA_PUBLISHED(TkxCaptionText) {
    using Self = TkxCaptionText;
    // Alignment and VAlignment declare no default. The text itself, its font and its rectangle are
    // not in this list.
    r.Property(u"Alignment", &Self::GetAlignment, &Self::SetAlignment);
    r.Property(u"DisabledColors", &Self::GetDisabledColors, &Self::SetDisabledColors);
    r.Property(u"ExtrudeEffects", &Self::GetExtrudeEffects, &Self::SetExtrudeEffects);
    r.Property(u"HighlightColor", &Self::GetHighlightColor, &Self::SetHighlightColor)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"LineSpacing", &Self::GetLineSpacing, &Self::SetLineSpacing).Default(5);
    // The default is a whole set, so any other combination, the empty one included, differs from
    // it.
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxTextOptions{toShowAccel});
    r.Property(u"OutlineColor", &Self::GetOutlineColor, &Self::SetOutlineColor).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"Rotation", &Self::GetRotation, &Self::SetRotation).Default(0);
    r.Property(u"ShadeColor", &Self::GetShadeColor, &Self::SetShadeColor).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"Shadow", &Self::GetShadow, &Self::SetShadow);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(pqlsDefault);
    r.Property(u"VAlignment", &Self::GetVAlignment, &Self::SetVAlignment);
    r.Property(u"WordWrap", &Self::GetWordWrap, &Self::SetWordWrap).Default(false);
    r.Property(u"DoubleBuffered", &Self::GetDoubleBuffered, &Self::SetDoubleBuffered).Default(false);
}

} // namespace velmora
