// The system's own bitmaps, drawn on request with the classic control faces.
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/resources.h"
#include "platform/rtl/mathutils.h"

namespace velmora {

// Draws the check box strip or the lone menu check mark into a new 32-bit bitmap on each request.
// Cells are sized from 13 pixels at 96 dpi, so at 192 dpi a cell is 26 pixels square and the strip
// 104 by 78. LoadBitmap answers null for an instance handle or another id.
TSize SystemCheckSize() {
    const Integer side = MulDiv(13, GetScreenLogPixels(), 96);
    return {side, side};
}

HBITMAP LoadBitmap(HINSTANCE Instance, Integer ID) {
    if (Instance || (ID != OBM_CHECKBOXES && ID != OBM_CHECK)) return nullptr;
    const TSize cell = SystemCheckSize();
    const bool strip = ID == OBM_CHECKBOXES;
    const Integer width = strip ? 4 * cell.cx : cell.cx, height = strip ? 3 * cell.cy : cell.cy;
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, bitmap);
    TRect all{0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(strip ? COLOR_BTNFACE : COLOR_WINDOW));
    if (strip) {
        const UINT kinds[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
        const UINT states[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
        for (Integer row = 0; row < 3; ++row)
            for (Integer col = 0; col < 4; ++col) {
                TRect r = Bounds(col * cell.cx, row * cell.cy, cell.cx, cell.cy);
                DrawFrameControl(dc, r, DFC_BUTTON, kinds[row] | states[col]);
            }
    } else {
        DrawFrameControl(dc, all, DFC_MENU, DFCS_MENUCHECK);
    }
    // The old bitmap goes back before the DC is deleted, so the new one is selected nowhere when
    // the caller receives it and takes over its deletion.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace velmora
