/*
 * Paints what lies outside a control's client area: scroll bars, the box between them and the
 * border, all on the window's own DC. PaintControlNonClient works in window coordinates, with the
 * window's top left corner at 0,0. It paints each visible bar and widens the inner rectangle to
 * take it in, so the bars must come before PaintBorder, which leaves that rectangle alone. Bars
 * and border use the active style's elements when styles are enabled and classic system drawing
 * otherwise.
 */
#include "platform/controls/ncpaint.h"

#include "platform/controls/controlpaint.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>

namespace velmora {

namespace {

// A window with neither a client edge nor a plain border gets nothing. The exclusion of Inner ends
// with RestoreDC, so it does not reach later drawing on the same DC.
void PaintBorder(HWND Wnd, HDC DC, const TRect& Whole, const TRect& Inner, Boolean Focused) {
    const DWORD style = DWORD(GetWindowLong(Wnd, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLong(Wnd, GWL_EXSTYLE));
    if (!(ex & WS_EX_CLIENTEDGE) && !(style & WS_BORDER)) return;
    const Integer saved = SaveDC(DC);
    // The themed element is drawn over the whole rectangle; without this it would cover the client
    // area and the bars.
    ExcludeClipRect(DC, Inner.Left, Inner.Top, Inner.Right, Inner.Bottom);
    TCustomStyleServices* styles = StyleServices();
    TRect r = Whole;
    if (styles->GetEnabled()) {
        // Disabled wins over focused.
        TThemedEdit part = teEditBorderNoScrollNormal;
        if (!IsWindowEnabled(Wnd)) part = teEditBorderNoScrollDisabled;
        else if (Focused) part = teEditBorderNoScrollFocused;
        styles->DrawElement(DC, styles->GetElementDetails(part), r);
    } else if (ex & WS_EX_CLIENTEDGE) {
        DrawEdge(DC, r, EDGE_SUNKEN, BF_RECT);
    } else {
        FrameRect(DC, &r, SysColorBrushArg(COLOR_WINDOWFRAME));
    }
    RestoreDC(DC, saved);
}

// One scroll bar: two arrow buttons, the track and the thumb.
void PaintScrollBar(HWND Wnd, HDC DC, TCanvas* Canvas, Boolean Vertical, const TRect& Bar,
                    const TScrollBarInfo& Info) {
    const Boolean disabled = (Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0 || !IsWindowEnabled(Wnd);
    const Integer length = Vertical ? Bar.Height() : Bar.Width();
    // On a short bar the buttons share the length: with 17 asked for and a length of 20 each gets
    // 10, and the track between them is empty.
    const Integer button = std::min(Info.dxyLineButton, length / 2);
    TRect first = Bar, second = Bar, track = Bar;
    if (Vertical) {
        first.Bottom = Bar.Top + button;
        second.Top = Bar.Bottom - button;
        track.Top = first.Bottom;
        track.Bottom = second.Top;
    } else {
        first.Right = Bar.Left + button;
        second.Left = Bar.Right - button;
        track.Left = first.Right;
        track.Right = second.Left;
    }
    TRect thumb = Bar;
    // The thumb's ends are offsets from the start of the bar, so the bar's own position is added
    // below. A disabled bar shows no thumb.
    const Boolean hasThumb = !disabled && Info.xyThumbBottom > Info.xyThumbTop;
    if (Vertical) {
        thumb.Top = Bar.Top + Info.xyThumbTop;
        thumb.Bottom = Bar.Top + Info.xyThumbBottom;
    } else {
        thumb.Left = Bar.Left + Info.xyThumbTop;
        thumb.Right = Bar.Left + Info.xyThumbBottom;
    }
    TCustomStyleServices* styles = StyleServices();
    if (styles->GetEnabled()) {
        // Added to the Normal value of the arrows and the track, so it relies on the four states
        // following each other in this order. The thumb needs no offset, as it is left out when
        // disabled.
        const Integer state = disabled ? 3 : 0; // Normal, Hot, Pressed, Disabled
        const TThemedScrollBar up = Vertical ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal;
        const TThemedScrollBar down = Vertical ? tsArrowBtnDownNormal : tsArrowBtnRightNormal;
        const TThemedScrollBar trackPart = Vertical ? tsUpperTrackVertNormal : tsUpperTrackHorzNormal;
        const TThemedScrollBar thumbPart = Vertical ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal;
        styles->DrawElement(DC, styles->GetElementDetails(TThemedScrollBar(trackPart + state)), track);
        styles->DrawElement(DC, styles->GetElementDetails(TThemedScrollBar(up + state)), first);
        styles->DrawElement(DC, styles->GetElementDetails(TThemedScrollBar(down + state)), second);
        if (hasThumb) styles->DrawElement(DC, styles->GetElementDetails(thumbPart), thumb);
        return;
    }
    FillChecker(Canvas, track, clBtnFace, clBtnHighlight);
    const UINT inactive = disabled ? UINT(DFCS_INACTIVE) : 0u;
    DrawFrameControl(DC, first, DFC_SCROLL, (Vertical ? UINT(DFCS_SCROLLUP) : UINT(DFCS_SCROLLLEFT)) | inactive);
    DrawFrameControl(DC, second, DFC_SCROLL, (Vertical ? UINT(DFCS_SCROLLDOWN) : UINT(DFCS_SCROLLRIGHT)) | inactive);
    if (hasThumb) DrawFrameControl(DC, thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
}

} // namespace

void PaintControlNonClient(HWND Wnd, Boolean Focused) {
    HDC dc = GetWindowDC(Wnd);
    if (!dc) return;
    TRect wr, cr;
    GetWindowRect(Wnd, wr);
    GetClientRect(Wnd, cr);
    TPoint origin{0, 0};
    ClientToScreen(Wnd, origin);
    const TRect whole{0, 0, wr.Width(), wr.Height()};
    // A window at 100,100 whose client area starts at 102,102 on screen gives an inner rectangle
    // starting at 2,2.
    TRect inner = Bounds(origin.X - wr.Left, origin.Y - wr.Top, cr.Width(), cr.Height());
    TCanvas canvas;
    canvas.SetHandle(dc);
    const LONG bars[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
    TRect shown[2];
    Boolean visible[2] = {false, false};
    for (Integer i = 0; i < 2; ++i) {
        TScrollBarInfo info;
        // A bar skipped here keeps its visible flag false, so it neither widens the inner
        // rectangle nor counts for the corner box.
        if (!GetScrollBarInfo(Wnd, bars[i], info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) continue;
        // The system reports the bar in screen coordinates.
        shown[i] = MovedRect(info.rcScrollBar, -wr.Left, -wr.Top);
        if (shown[i].Width() <= 0 || shown[i].Height() <= 0) continue;
        visible[i] = true;
        PaintScrollBar(Wnd, dc, &canvas, i == 0, shown[i], info);
        // the border goes round the bars as well
        if (i == 0) inner.Right = std::max(inner.Right, shown[i].Right);
        else inner.Bottom = std::max(inner.Bottom, shown[i].Bottom);
    }
    if (visible[0] && visible[1]) {
        // the box where the two bars meet
        const TRect corner{shown[0].Left, shown[1].Top, shown[0].Right, shown[1].Bottom};
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(LookColor(clBtnFace));
        canvas.FillRect(corner);
    }
    PaintBorder(Wnd, dc, whole, inner, Focused);
    // The canvas only borrows the DC and must let go before it is released.
    canvas.SetHandle(nullptr);
    ReleaseDC(Wnd, dc);
}

} // namespace velmora
