#include "platform/controls/hintwindow.h"

#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

TClass HintWindowClass = THintWindow::StaticClass();

String GetShortHint(const String& Hint) {
    const size_t bar = Hint.find(u'|');
    return bar == String::npos ? Hint : Hint.substr(0, bar);
}

String GetLongHint(const String& Hint) {
    const size_t bar = Hint.find(u'|');
    return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

VELMORA_MESSAGES(THintWindow) {
    m.On(WM_NCHITTEST, &THintWindow::WMNCHitTest);
    m.On(WM_MOUSEACTIVATE, &THintWindow::WMMouseActivate);
    m.On(CM_TEXTCHANGED, &THintWindow::CMTextChanged);
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    // Shown by ActivateHint only, never by the Visible machinery of forms.
    SetVisible(false);
    SetParentColor(false);
    SetColor(clInfoBk);
    SetParentFont(false);
    GetFont()->Assign(Screen->GetHintFont());
    GetFont()->SetColor(clInfoText);
    // The canvas font is the one measured and painted with: a descendant
    // or the hint's owner sets it to what the hint is about.
    GetCanvas()->GetFont()->Assign(GetFont());
}

THintWindow::~THintWindow() = default;

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A window of the desktop: no parent, above every other, never active.
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void THintWindow::WMNCHitTest(TMessage& Message) {
    // The mouse goes through to the window below: the hint never hides
    // what it is about from the pointer.
    Message.Result = HTTRANSPARENT;
}

void THintWindow::WMMouseActivate(TMessage& Message) {
    Message.Result = MA_NOACTIVATE;
}

void THintWindow::CMTextChanged(TMessage& Message) {
    DefaultHandler(Message);
    if (HandleAllocated() && !FActivating) Invalidate();
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, Pointer) {
    TRect r{0, 0, MaxWidth > 0 ? MaxWidth : 0, 0};
    if (!AHint.empty()) {
        // Measured on a screen-compatible context in the window's font, so
        // no window is needed for it.
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT old = SelectObject(dc, GetCanvas()->GetFont()->GetHandle());
        UINT flags = DT_CALCRECT | DT_LEFT | DT_NOPREFIX | UINT(DrawTextBiDiModeFlagsReadingOnly());
        if (MaxWidth > 0) flags |= DT_WORDBREAK;
        DrawText(dc, AHint, r, flags);
        SelectObject(dc, old);
        DeleteDC(dc);
    } else {
        r.Right = 0;
    }
    r.Right += 2 * (HintBorder + HintMarginX);
    r.Bottom += 2 * (HintBorder + HintMarginY);
    return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
    FActivating = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FActivating};
    SetCaption(AHint);
    TRect r = Rect;
    const Integer w = r.Width();
    const Integer h = r.Height();
    // Inside the work area of the monitor the hint lands on; the left and
    // top edges win when the hint is larger than the area.
    const TRect work = Screen->MonitorFromRect(r)->GetWorkareaRect();
    if (r.Right > work.Right) r.Left = work.Right - w;
    if (r.Bottom > work.Bottom) r.Top = work.Bottom - h;
    r.Left = std::max(r.Left, work.Left);
    r.Top = std::max(r.Top, work.Top);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    SetBoundsRect(r);
    SetWindowPos(GetHandle(), HWND_TOPMOST, r.Left, r.Top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, Pointer) {
    ActivateHint(Rect, AHint);
}

bool THintWindow::IsShowing() {
    return HandleAllocated() && IsWindowVisible(FHandle);
}

bool THintWindow::IsHintMsg(const TMsg& Msg) {
    if (!IsShowing()) return false;
    const UINT m = Msg.message;
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN ||
           m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK ||
           m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN || m == WM_MOUSEWHEEL ||
           m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == CM_ACTIVATE || m == CM_DEACTIVATE;
}

void THintWindow::ReleaseHandle() {
    if (FHandle && !IsWindow(FHandle)) {
        // The window layer took the window already (a reset): only forget it.
        FHandle = nullptr;
        return;
    }
    DestroyHandle();
}

void THintWindow::PaintBackground(const TRect& R, TColor& TextColor) {
    TCanvas* c = GetCanvas();
    TCustomStyleServices* style = StyleServices();
    if (style->GetEnabled() && !style->GetIsSystemStyle()) {
        // A custom style paints its hint: gradient, frame and text colour.
        const TThemedElementDetails d = style->GetElementDetails(thHintNormal);
        style->DrawElement(c->GetHandle(), d, R);
        TColor text = clNone;
        if (style->GetElementColor(d, ecTextColor, text) && text != clNone) TextColor = text;
        return;
    }
    if (style->GetEnabled() && (GetColor() == clInfoBk || GetColor() == clDefault)) {
        // The themed system look: the tool-tip element, unless the program
        // chose a hint colour of its own.
        const TThemedElementDetails d = style->GetElementDetails(tttStandardNormal);
        style->DrawElement(c->GetHandle(), d, R);
        TColor text = clNone;
        if (TextColor == clInfoText && style->GetElementColor(d, ecTextColor, text) && text != clNone)
            TextColor = text;
        return;
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(R);
    c->GetBrush()->SetColor(clWindowFrame);
    c->FrameRect(R);
}

void THintWindow::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    const TColor fontColor = c->GetFont()->GetColor();
    TColor textColor = fontColor;
    PaintBackground(client, textColor);
    TRect r = client;
    r.Left += HintBorder + HintMarginX;
    r.Top += HintBorder + HintMarginY;
    r.Right -= HintBorder + HintMarginX;
    r.Bottom -= HintBorder + HintMarginY;
    c->GetFont()->SetColor(textColor);
    c->GetBrush()->SetStyle(bsClear);
    DrawText(c->GetHandle(), GetCaption(), r,
             DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | UINT(DrawTextBiDiModeFlagsReadingOnly()));
    // The look's colour is for this paint only.
    c->GetFont()->SetColor(fontColor);
}

} // namespace velmora
