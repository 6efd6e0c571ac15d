/*
 * Paints the frame area of a window, its border and its own scroll bars, through a window DC whose
 * origin is the window's top-left corner. PaintControlNonClient turns the screen positions of the
 * client area and the bars into that system, draws each visible bar and widens the inner rectangle
 * to take it in. The border comes last, because it is clipped to what lies outside the finished
 * inner rectangle. Bars and border each choose between the active style's elements and classic
 * drawing.
 */
#include "platform/windowclasses/ncpaint.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/geometry.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// Draws nothing unless the window has a client edge or a plain border. Whole and Inner are in
// window coordinates, and only the ring between them is painted.
void PaintBorder(HWND Wnd, HDC DC, const TRect& Whole, const TRect& Inner, Boolean Focused, Boolean Styled) {
    const DWORD style = DWORD(GetWindowLong(Wnd, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLong(Wnd, GWL_EXSTYLE));
    if (!(ex & WS_EX_CLIENTEDGE) && !(style & WS_BORDER)) return;
    const Integer saved = SaveDC(DC);
    // Keeps the border drawing off the client area and the scroll bars, as a styled element may
    // also fill its middle. The exclusion lasts until RestoreDC.
    ExcludeClipRect(DC, Inner.Left, Inner.Top, Inner.Right, Inner.Bottom);
    TCustomStyleServices* styles = StyleServices();
    TRect r = Whole;
    if (Styled && styles->GetEnabled()) {
        TThemedEdit part = teEditBorderNoScrollNormal;
        // Disabled is tested before focused, so a disabled window never shows the focused border.
        if (!IsWindowEnabled(Wnd))
            part = teEditBorderNoScrollDisabled;
        else if (Focused)
            part = teEditBorderNoScrollFocused;
        styles->DrawElement(DC, styles->GetElementDetails(part), r);
    } else if (ex & WS_EX_CLIENTEDGE) {
        // The sunken edge wins when the window has both WS_EX_CLIENTEDGE and WS_BORDER.
        DrawEdge(DC, r, EDGE_SUNKEN, BF_RECT);
    } else {
        FrameRect(DC, &r, SysColorBrushArg(COLOR_WINDOWFRAME));
    }
    RestoreDC(DC, saved);
}

// One scroll bar: two arrow buttons, the track and the thumb, the part the
// mouse holds down pressed.
void PaintScrollBar(HWND Wnd, HDC DC, TCanvas* Canvas, Boolean Vertical, const TRect& Bar,
                    const TScrollBarInfo& Info) {
    // The length of an arrow button along the bar; across it, the buttons fill the bar's whole
    // thickness.
    const Integer arrow = Info.dxyLineButton;
    const TRect first = Vertical ? TRect{Bar.Left, Bar.Top, Bar.Right, Bar.Top + arrow}
                                 : TRect{Bar.Left, Bar.Top, Bar.Left + arrow, Bar.Bottom};
    const TRect second = Vertical ? TRect{Bar.Left, Bar.Bottom - arrow, Bar.Right, Bar.Bottom}
                                  : TRect{Bar.Right - arrow, Bar.Top, Bar.Right, Bar.Bottom};
    const TRect track = Vertical ? TRect{Bar.Left, first.Bottom, Bar.Right, second.Top}
                                 : TRect{first.Right, Bar.Top, second.Left, Bar.Bottom};
    // The thumb offsets count from the start of the bar, not of the track, so the arrow's length
    // is not added. A vertical bar at 10 with xyThumbTop 20 has its thumb start at 30.
    const TRect thumb =
        Vertical ? TRect{Bar.Left, Bar.Top + Info.xyThumbTop, Bar.Right, Bar.Top + Info.xyThumbBottom}
                 : TRect{Bar.Left + Info.xyThumbTop, Bar.Top, Bar.Left + Info.xyThumbBottom, Bar.Bottom};
    // A bar counts as disabled through its own state or through its window's.
    const Boolean disabled = (Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0 || !IsWindowEnabled(Wnd);
    // A disabled bar shows no thumb, and neither does one whose thumb is hidden or has no length.
    const Boolean hasThumb =
        !disabled && !(Info.rgstate[3] & STATE_SYSTEM_INVISIBLE) && Info.xyThumbBottom > Info.xyThumbTop;
    // the parts of rgstate: 1 first arrow, 3 thumb, 5 second arrow
    const auto pressed = [&](Integer Part) { return (Info.rgstate[Part] & STATE_SYSTEM_PRESSED) != 0; };
    TCustomStyleServices* styles = StyleServices();
    if (styles->GetEnabled()) {
        // Per part the states follow each other: normal, hot, pressed, disabled.
        const auto state = [&](TThemedScrollBar Normal, Integer Part) {
            // The offset is added to the part's normal state: 2 gives pressed and 3 disabled, with
            // disabled winning. The hot state is not used here.
            return styles->GetElementDetails(TThemedScrollBar(Normal + (disabled        ? 3
                                                                        : pressed(Part) ? 2
                                                                                        : 0)));
        };
        // The track comes first because the thumb is drawn on top of it.
        styles->DrawElement(
            DC, styles->GetElementDetails(Vertical ? tsUpperTrackVertNormal : tsUpperTrackHorzNormal), track);
        styles->DrawElement(DC, state(Vertical ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal, 1), first);
        styles->DrawElement(DC, state(Vertical ? tsArrowBtnDownNormal : tsArrowBtnRightNormal, 5), second);
        if (hasThumb)
            styles->DrawElement(DC, state(Vertical ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal, 3), thumb);
        return;
    }
    // Classic drawing, reached only when no style is enabled.
    FillChecker(Canvas, track, clBtnFace, clBtnHighlight);
    const UINT inactive = disabled ? UINT(DFCS_INACTIVE) : 0u;
    const auto push = [&](Integer Part) { return pressed(Part) ? UINT(DFCS_PUSHED | DFCS_FLAT) : 0u; };
    TRect r = first;
    DrawFrameControl(DC, r, DFC_SCROLL,
                     (Vertical ? UINT(DFCS_SCROLLUP) : UINT(DFCS_SCROLLLEFT)) | inactive | push(1));
    r = second;
    DrawFrameControl(DC, r, DFC_SCROLL,
                     (Vertical ? UINT(DFCS_SCROLLDOWN) : UINT(DFCS_SCROLLRIGHT)) | inactive | push(5));
    if (hasThumb) {
        r = thumb;
        // BF_MIDDLE fills the inside as well, so the track's pattern does not show through the
        // thumb.
        DrawEdge(DC, r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

} // namespace

void PaintControlNonClient(HWND Wnd, Boolean Focused, Boolean StyledBorder) {
    HDC dc = GetWindowDC(Wnd);
    if (!dc) return;
    TRect wr, cr;
    GetWindowRect(Wnd, wr);
    GetClientRect(Wnd, cr);
    TPoint origin{0, 0};
    ClientToScreen(Wnd, origin);
    const TRect whole{0, 0, wr.Width(), wr.Height()};
    // The client area in window coordinates: with the window at (100, 50) and its client origin at
    // (102, 52) on screen, inner starts at (2, 2).
    TRect inner = Bounds(origin.X - wr.Left, origin.Y - wr.Top, cr.Width(), cr.Height());
    TCanvas canvas;
    canvas.SetHandle(dc);
    // The vertical bar must stay at index 0: the i == 0 test and the corner box below rely on it.
    const LONG bars[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
    TRect shown[2];
    Boolean visible[2] = {false, false};
    for (Integer i = 0; i < 2; ++i) {
        TScrollBarInfo info;
        if (!GetScrollBarInfo(Wnd, bars[i], info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) continue;
        // GetScrollBarInfo reports screen coordinates, while the window DC counts from the
        // window's corner.
        shown[i] = MovedRect(info.rcScrollBar, -wr.Left, -wr.Top);
        if (shown[i].Width() <= 0 || shown[i].Height() <= 0) continue;
        // Set only once the bar has a real area, so the corner box is never built from an empty
        // rectangle.
        visible[i] = true;
        PaintScrollBar(Wnd, dc, &canvas, i == 0, shown[i], info);
        // the border goes round the bars as well, on whichever side they stand
        inner = {std::min(inner.Left, shown[i].Left), std::min(inner.Top, shown[i].Top),
                 std::max(inner.Right, shown[i].Right), std::max(inner.Bottom, shown[i].Bottom)};
    }
    if (visible[0] && visible[1]) {
        // the box where the two bars meet
        const TRect corner{shown[0].Left, shown[1].Top, shown[0].Right, shown[1].Bottom};
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(LookColor(clBtnFace));
        canvas.FillRect(corner);
    }
    // Must follow the loop: before inner has grown, the border could paint over the bars.
    PaintBorder(Wnd, dc, whole, inner, Focused, StyledBorder);
    // The canvas lets go of the DC before it is released.
    canvas.SetHandle(nullptr);
    ReleaseDC(Wnd, dc);
}

} // namespace velmora
