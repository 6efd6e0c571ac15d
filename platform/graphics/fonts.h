// Font faces for the text calls: a LOGFONT at a device size resolved through
// fontconfig and shaped by Pango, with metrics and cached layouts. Internal
// to the graphics layer.
#pragma once

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/pixels.h"
#include "platform/graphics/surface.h"

#include <string_view>
#include <vector>

namespace velmora::gdi {

struct TFaceMetrics {
    Integer EmHeight = 0; // device pixels
    Integer Ascent = 0;
    Integer Descent = 0;
    Integer Height = 0;
    Integer InternalLeading = 0;
    Integer ExternalLeading = 0;
    Integer AveCharWidth = 0;
    Integer MaxCharWidth = 0;
    Integer Weight = FW_NORMAL;
    double UnderlinePosition = 1;  // below the baseline
    double UnderlineThickness = 1;
    Byte PitchAndFamily = 0;
    String Family; // the family fontconfig settled on
};

class TFontFace;

// The face for a font at a vertical scale (device pixels per logical unit);
// faces are cached and live for the program's run.
TFontFace* GetFontFace(const LOGFONT& lf, double scaleY);
const TFaceMetrics& FaceMetrics(const TFontFace* face);
// Width of a run of text in device pixels.
Integer FaceTextWidth(TFontFace* face, std::u16string_view text, bool rtl = false);
// The x offset before each character (size + 1 entries; the last is the
// width), device pixels. Kept with the face's layout of the text: valid
// until the face measures or draws another text.
const std::vector<Integer>& FaceCaretPositions(TFontFace* face, std::u16string_view text, bool rtl = false);
// The same positions as a one-line layout of the text gives them, whichever
// way FaceCaretPositions shapes it (the reference its plain-text shaping is
// checked against).
std::vector<Integer> FaceLayoutCaretPositions(TFontFace* face, std::u16string_view text, bool rtl = false);

struct TRunDraw {
    double X = 0;        // left end of the run (surface coordinates)
    double Baseline = 0; // baseline (surface coordinates)
    double Angle = 0;    // radians, anticlockwise on screen, about (X, Baseline)
    std::uint32_t Color = 0; // 0xRRGGBB
    bool Rtl = false;
    bool TextShown = true; // false: only the prefix underlines
    const std::vector<std::size_t>* Underlines = nullptr; // characters to underline
};

// Draws a plain run straight onto pixels from cached glyph masks (X, Y: the
// run's start on the baseline; Clip: surface rectangles). False when the run
// needs the full renderer (decorations, missing glyphs).
struct TRunBlit {
    const TPixelView* Target = nullptr;
    const std::vector<TRect>* Clip = nullptr;
    Integer X = 0;
    Integer Y = 0;
    std::uint32_t Color = 0; // 0xRRGGBB
    bool Rtl = false;
    bool TextShown = true;
    const std::vector<std::size_t>* Underlines = nullptr;
};
bool FaceBlitRun(TFontFace* face, const String& text, const TRunBlit& how);

// Draws a run on the leaf library's drawing context (clip already set).
void FaceDrawRun(TNativeContext* cairo, TFontFace* face, const String& text, const TRunDraw& how);

// Makes sure fontconfig reads our font mapping (FONTCONFIG_FILE) before
// anything asks it for a font.
void EnsureFontConfig();

} // namespace velmora::gdi
