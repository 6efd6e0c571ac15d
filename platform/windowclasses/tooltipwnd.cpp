// A tool tip's window: its text in the info colours, in the font it was given.
#include "platform/windowclasses/tooltipwnd.h"

#include "platform/windowclasses/stdpaint.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"

namespace velmora {

LRESULT ToolTipWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    // Passes the mouse on to the window below, so the tip doesn't take clicks meant for its tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETFONT:
        // Only the handle is kept and nothing here deletes it: the font stays the sender's and
        // must outlive its use.
        SetWindowLongPtr(hWnd, GWLP_USERDATA, LONG_PTR(wParam));
        if (LOWORD(std::uintptr_t(lParam))) InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LRESULT(GetWindowLongPtr(hWnd, GWLP_USERDATA));
    // WM_PAINT fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        TPaintStruct ps;
        const HDC dc = BeginPaint(hWnd, ps);
        TRect r;
        GetClientRect(hWnd, r);
        const HBRUSH back = CreateSolidBrush(COLORREF(ColorToRGB(LookColor(clInfoBk))));
        FillRect(dc, &r, back);
        DeleteObject(back);
        HGDIOBJ oldFont = nullptr;
        if (const auto font = reinterpret_cast<HFONT>(GetWindowLongPtr(hWnd, GWLP_USERDATA)))
            oldFont = SelectObject(dc, ToGdiObj(font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, COLORREF(ColorToRGB(LookColor(clInfoText))));
        r.Left += 2;
        DrawText(dc, GetWindowTextString(hWnd), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The caller's font must not stay selected in the DC. Null means no font was set and the
        // DC's own was used.
        if (oldFont) SelectObject(dc, oldFont);
        EndPaint(hWnd, ps);
        return 0;
    }
    default: return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
}

namespace {
// Runs during static initialisation, which ties the procedure to the class before windows are
// made.
const bool gToolTipClass = [] {
    SetSystemClassProc(TOOLTIPS_CLASS, WndProcPointer(&ToolTipWndProc));
    return true;
}();
} // namespace

} // namespace velmora
