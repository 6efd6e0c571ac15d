// Painting helpers the grid unit's files share.
#pragma once

#include "platform/graphics/canvas.h"

namespace velmora {

class TCustomImageList;

// Draws image Index of List at (X, Y) with its OldColor pixels in NewColor,
// through a one-image list masked with 0xFF00FF.
void DrawRecolouredImage(TCanvas* Canvas, TCustomImageList* List, Integer Index, Integer X, Integer Y,
                         TColor NewColor, TColor OldColor);

// The grids' shared keyboard hook: installed by the first grid that gets
// the focus, removed when the focus leaves for good (and by the destructor).
void kxInstallGridKeyboardHook();
void kxRemoveGridKeyboardHook();

} // namespace velmora
