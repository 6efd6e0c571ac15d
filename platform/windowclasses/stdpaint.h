// Drawing helpers the standard window classes and the controls share:
// captions with accelerator underlines, the embossed text of disabled
// controls, and the small glyphs (check mark, bullet, arrow) of menus, check
// boxes and buttons. One place, so every control draws these the same way.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/color.h"
#include "platform/windows/messages.h"

namespace velmora {

enum class TGlyphDirection { Up, Down, Left, Right };

// The look controls paint in: the classic frames of the system colours, the
// themed look of the system style, or a custom style (its elements and its
// own colours for the system colours).
enum class TControlLook { Classic, Themed, Custom };
TControlLook CurrentLook();
// A colour as the current look shows it: system colours through the custom
// style's colour table, everything else unchanged.
TColor LookColor(TColor Color);

// Rect grown by DX on the left and right and DY on the top and bottom
// (shrunk for negative values).
constexpr TRect InflatedRect(const TRect& R, Integer DX, Integer DY) {
    return {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}
constexpr TRect MovedRect(const TRect& R, Integer DX, Integer DY) {
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
// A Width x Height rectangle centred in R.
constexpr TRect CenteredRect(const TRect& R, Integer Width, Integer Height) {
    const Integer l = R.Left + (R.Width() - Width) / 2;
    const Integer t = R.Top + (R.Height() - Height) / 2;
    return {l, t, l + Width, t + Height};
}

// DrawText on the canvas in Color with a transparent background; the
// canvas font is used as it is. Answers the text height (DT_CALCRECT
// measures into Rect).
Integer DrawControlText(TCanvas* Canvas, const String& Text, TRect& Rect, UINT Flags, TColor Color);
// The disabled look: the text once in clBtnHighlight one pixel right and
// down, then in clGrayText.
void DrawDisabledText(TCanvas* Canvas, const String& Text, TRect Rect, UINT Flags);

// A check mark filling the square centred in Box.
void DrawCheckGlyph(TCanvas* Canvas, const TRect& Box, TColor Color);
// A round bullet centred in Box.
void DrawBulletGlyph(TCanvas* Canvas, const TRect& Box, TColor Color);
// A solid triangle pointing in Direction, centred in Box.
void DrawArrowGlyph(TCanvas* Canvas, const TRect& Box, TGlyphDirection Direction, TColor Color);

// The classic raised button face: two rings (highlight / dark shadow outer,
// light / shadow inner), or pressed (a dark frame and a shadow ring); the
// face is filled with clBtnFace. Rect shrinks past the rings.
void DrawButtonFace(TCanvas* Canvas, TRect& Rect, bool Pressed, bool IsDefault = false);
// Fills Rect with the one-pixel checkerboard of two colours that latched
// buttons and checked menu images show (the graphics layer's shared
// pattern, AllocPatternBitmap); the brush is left solid in Even. The 3D
// rings round such faces are Frame3D of the graphics layer.
void FillChecker(TCanvas* Canvas, const TRect& Rect, TColor Even, TColor Odd);

} // namespace velmora
