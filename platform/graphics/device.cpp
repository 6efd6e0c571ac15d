// Text of drawing devices (device.h) on the leaf library's contexts: the
// faces and advances a raster DC's text has, so a page shows its runs where
// they were measured.
#include "platform/graphics/device.h"

#include "platform/graphics/fonts.h"

#include <cairo.h>

#include <cmath>

namespace velmora {

using namespace gdi;

void DrawDeviceText(TNativeContext* Cairo, const TDeviceText& Run) {
    if (!Cairo || Run.Text.empty()) return;
    TFontFace* face = GetFontFace(Run.Font, Run.Scale);
    TRunDraw how;
    how.X = Run.Origin.X;
    how.Baseline = Run.Origin.Y;
    how.Angle = Run.Angle;
    how.Color = (std::uint32_t(GetRValue(Run.Color)) << 16) | (std::uint32_t(GetGValue(Run.Color)) << 8) |
                GetBValue(Run.Color);
    how.Rtl = Run.Rtl;
    // Where each character starts: the given advances, or the font's own
    // with the blanks widened.
    const std::vector<Integer> natural = FaceCaretPositions(face, Run.Text, Run.Rtl);
    std::vector<Integer> at(Run.Text.size() + 1, 0);
    bool asLaidOut = true;
    Integer extraLeft = Run.BreakExtra, blanksLeft = Run.BreakCount;
    for (std::size_t i = 0; i < Run.Text.size(); ++i) {
        Integer advance = natural[i + 1] - natural[i];
        if (i < Run.Advances.size()) advance = Run.Advances[i];
        else if (Run.Text[i] == u' ' && blanksLeft > 0) {
            Integer e = extraLeft / blanksLeft;
            extraLeft -= e;
            --blanksLeft;
            advance += e;
        }
        at[i + 1] = at[i] + advance;
        if (at[i + 1] != natural[i + 1] - natural[0]) asLaidOut = false;
    }
    if (asLaidOut || Run.Rtl) {
        FaceDrawRun(Cairo, face, Run.Text, how);
        return;
    }
    // Runs placed otherwise than the font would (tabs, justification): each
    // character at its own place.
    const double c = std::cos(Run.Angle), s = std::sin(Run.Angle);
    for (std::size_t i = 0; i < Run.Text.size(); ++i) {
        if (Run.Text[i] == u' ' || Run.Text[i] == u'\t') continue;
        std::size_t n = 1;
        if (i + 1 < Run.Text.size() && Run.Text[i] >= 0xD800 && Run.Text[i] < 0xDC00) n = 2;
        how.X = Run.Origin.X + at[i] * c;
        how.Baseline = Run.Origin.Y - at[i] * s;
        FaceDrawRun(Cairo, face, Run.Text.substr(i, n), how);
        i += n - 1;
    }
}

} // namespace velmora
