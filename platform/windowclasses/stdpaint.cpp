/*
 * Paints captions, disabled text, small glyphs and button faces straight onto a canvas the caller
 * passes in. The helpers set the canvas's pen, brush or font as they need and don't put the old
 * settings back, so callers set their own again afterwards. Text drawing turns DT_ flags into the
 * canvas's format set first, and the disabled look is two such text calls. CurrentLook reads the
 * style services afresh on a call, so a style switch shows at the next paint.
 */
#include "platform/windowclasses/stdpaint.h"

#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"

#include <algorithm>

namespace velmora {

namespace {

// Bits without a row in the table are dropped silently. DT_LEFT and DT_TOP are zero and need no
// row: DT_LEFT | DT_VCENTER gives just tfVerticalCenter.
TTextFormat FlagsToTextFormat(UINT Flags) {
    static constexpr struct {
        UINT Flag;
        TTextFormats Format;
    } map[] = {
        {DT_BOTTOM, tfBottom},         {DT_CALCRECT, tfCalcRect},       {DT_CENTER, tfCenter},
        {DT_EDITCONTROL, tfEditControl}, {DT_END_ELLIPSIS, tfEndEllipsis}, {DT_PATH_ELLIPSIS, tfPathEllipsis},
        {DT_EXPANDTABS, tfExpandTabs}, {DT_EXTERNALLEADING, tfExternalLeading}, {DT_NOCLIP, tfNoClip},
        {DT_NOPREFIX, tfNoPrefix},     {DT_RIGHT, tfRight},             {DT_RTLREADING, tfRtlReading},
        {DT_SINGLELINE, tfSingleLine}, {DT_VCENTER, tfVerticalCenter},  {DT_WORDBREAK, tfWordBreak},
        {DT_HIDEPREFIX, tfHidePrefix}, {DT_NOFULLWIDTHCHARBREAK, tfNoFullWidthCharBreak},
        {DT_PREFIXONLY, tfPrefixOnly}, {DT_TABSTOP, tfTabStop},         {DT_WORD_ELLIPSIS, tfWordEllipsis},
    };
    TTextFormat f;
    for (const auto& m : map)
        if (Flags & m.Flag) f.Include(m.Format);
    return f;
}

void SolidPen(TCanvas* Canvas, TColor Color) {
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetPen()->SetWidth(1);
    Canvas->GetPen()->SetColor(Color);
}

void SolidBrush(TCanvas* Canvas, TColor Color) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
}

} // namespace

// The enabled test comes first: with styles switched off the look is Classic, whichever style is
// active.
TControlLook CurrentLook() {
    TCustomStyleServices* styles = StyleServices();
    if (!styles->GetEnabled()) return TControlLook::Classic;
    return styles->GetIsSystemStyle() ? TControlLook::Themed : TControlLook::Custom;
}

TColor LookColor(TColor Color) {
    return CurrentLook() == TControlLook::Custom ? StyleServices()->GetSystemColor(Color) : Color;
}

// TextRect gets a copy of the string because Text is const. With DT_CALCRECT the answer is the
// height measured into Rect; otherwise it is the height Rect had on entry, so a 20 pixel box
// answers 20 whatever the font.
Integer DrawControlText(TCanvas* Canvas, const String& Text, TRect& Rect, UINT Flags, TColor Color) {
    Canvas->GetFont()->SetColor(Color);
    Canvas->GetBrush()->SetStyle(bsClear);
    String text = Text;
    const TRect before = Rect;
    Canvas->TextRect(Rect, text, FlagsToTextFormat(Flags));
    return (Flags & DT_CALCRECT) ? Rect.Height() : before.Height();
}

// The highlight copy goes first so that the grey text covers it where the two overlap.
void DrawDisabledText(TCanvas* Canvas, const String& Text, TRect Rect, UINT Flags) {
    TRect shadow = MovedRect(Rect, 1, 1);
    DrawControlText(Canvas, Text, shadow, Flags, clBtnHighlight);
    DrawControlText(Canvas, Text, Rect, Flags, clGrayText);
}

void DrawCheckGlyph(TCanvas* Canvas, const TRect& Box, TColor Color) {
    // A 7 x 7 mark, strokes three pixels tall: down-right from the left, then
    // up-right to the top right.
    const Integer side = std::min(Box.Width(), Box.Height());
    // A box with a side under 7 pixels gets no mark.
    if (side < 7) return;
    const TRect mark = CenteredRect(Box, 7, 7);
    SolidPen(Canvas, Color);
    for (Integer dy = 0; dy < 3; ++dy) {
        const Integer x0 = mark.Left, y0 = mark.Top + 2 + dy;
        Canvas->MoveTo(x0, y0);
        Canvas->LineTo(x0 + 3, y0 + 3);
        Canvas->LineTo(x0 + 8, y0 - 2);
    }
}

void DrawBulletGlyph(TCanvas* Canvas, const TRect& Box, TColor Color) {
    const Integer side = std::min(Box.Width(), Box.Height());
    // Forces an odd number from 3 to 7, then takes one off; the ellipse call adds it back, since
    // its right and bottom edges are exclusive. A 13 pixel box gives 6 + 1 = 7, d = 6, and an
    // ellipse from 3 to 10: seven pixels round pixel 6.
    const Integer d = std::clamp(side / 2 - (side / 2) % 2 + 1, 3, 7) - 1;
    const TRect dot = CenteredRect(Box, d, d);
    SolidPen(Canvas, Color);
    SolidBrush(Canvas, Color);
    Canvas->Ellipse(dot.Left, dot.Top, dot.Right + 1, dot.Bottom + 1);
}

void DrawArrowGlyph(TCanvas* Canvas, const TRect& Box, TGlyphDirection Direction, TColor Color) {
    const bool horizontal = Direction == TGlyphDirection::Left || Direction == TGlyphDirection::Right;
    const Integer room = horizontal ? std::min(Box.Width() * 2, Box.Height()) : std::min(Box.Height() * 2, Box.Width());
    // The base is about twice the height, hence the doubled side in room. A 16 x 16 box gives h =
    // 4 and lines of 7, 5, 3 and 1 pixels, as LineTo leaves out its end point. The lower bound of
    // 2 holds even in a tiny box, where the arrow can stick out.
    const Integer h = std::clamp(room / 4, 2, 4); // tip to base
    const Integer cx = Box.Left + Box.Width() / 2, cy = Box.Top + Box.Height() / 2;
    SolidPen(Canvas, Color);
    for (Integer i = 0; i < h; ++i) {
        switch (Direction) {
        case TGlyphDirection::Right:
            Canvas->MoveTo(cx - h / 2 + i, cy - (h - 1 - i));
            Canvas->LineTo(cx - h / 2 + i, cy + (h - i));
            break;
        case TGlyphDirection::Left:
            Canvas->MoveTo(cx + h / 2 - i, cy - (h - 1 - i));
            Canvas->LineTo(cx + h / 2 - i, cy + (h - i));
            break;
        case TGlyphDirection::Down:
            Canvas->MoveTo(cx - (h - 1 - i), cy - h / 2 + i);
            Canvas->LineTo(cx + (h - i), cy - h / 2 + i);
            break;
        case TGlyphDirection::Up:
            Canvas->MoveTo(cx - (h - 1 - i), cy + h / 2 - i);
            Canvas->LineTo(cx + (h - i), cy + h / 2 - i);
            break;
        }
    }
}

void DrawButtonFace(TCanvas* Canvas, TRect& Rect, bool Pressed, bool IsDefault) {
    if (IsDefault) {
        Canvas->GetBrush()->SetStyle(bsClear);
        SolidPen(Canvas, clWindowFrame);
        Canvas->Rectangle(Rect);
        Rect = InflatedRect(Rect, -1, -1);
    }
    // DFCS_ADJUSTRECT makes the call shrink Rect to the area inside the edges, which the caller
    // then uses for its content.
    DrawFrameControl(Canvas->GetHandle(), Rect, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? UINT(DFCS_PUSHED) : 0u) | DFCS_ADJUSTRECT);
}

void FillChecker(TCanvas* Canvas, const TRect& Rect, TColor Even, TColor Odd) {
    // the graphics layer's shared pattern, as the brush for the fill
    Canvas->GetBrush()->SetBitmap(AllocPatternBitmap(Even, Odd));
    Canvas->FillRect(Rect);
    // Takes the shared bitmap off again, because the canvas keeps this brush after the call.
    Canvas->GetBrush()->SetBitmap(nullptr);
    SolidBrush(Canvas, Even);
}

} // namespace velmora
