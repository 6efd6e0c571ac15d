// The default window procedure: what a window does with a message its own
// procedure passes on.
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

#include <algorithm>

namespace velmora {

using namespace wnd_detail;

namespace {

// Copies at most max - 1 characters and then the terminator, so max has to count the terminating
// zero as well. With max 5, "window" becomes "wind" and the answer is 4. A null buffer or a max of
// 0 writes nothing.
LRESULT CopyText(const String& text, WPARAM max, LPARAM buffer) {
    Char* out = reinterpret_cast<Char*>(buffer);
    if (!out || max == 0) return 0;
    const size_t n = std::min(text.size(), size_t(max) - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return LRESULT(n);
}

// The minimized bit is tested first, so it wins when both bits are set.
WPARAM SizeType(const TWindowRec& w) {
    if (w.Style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (w.Style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

bool IsChildWindow(const TWindowRec& w) { return (w.Style & WS_CHILD) && !IsTopLevel(w); }

} // namespace

// A Send can run a handler that destroys this window, so the cases that still need w afterwards
// look it up again and stop when it is gone.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const TCreateStruct*>(lParam);
        if (cs && cs->lpszName) w->Text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* p = reinterpret_cast<TNCCalcSizeParams*>(lParam);
        if (!p) return 0;
        const TRect proposed = p->rgrc[0];
        // DefaultClientRect answers relative to the window's own corner, while the message works
        // in the coordinates of the proposed rectangle. A window proposed at (100, 50) whose
        // client area starts 8 right and 31 down gets a client corner of (108, 81).
        p->rgrc[0] = OffsetRectBy(DefaultClientRect(*w, proposed), proposed.Left, proposed.Top);
        return 0;
    }
    case WM_NCHITTEST:
        return DefaultHitTest(hWnd, LParamToPoint(lParam));
    case WM_SETTEXT:
        w->Text = lParam ? String(reinterpret_cast<const Char*>(lParam)) : String();
        if (HasNonClient(*w) && IsWindowVisible(hWnd)) w->NcPaint = true;
        return TRUE;
    case WM_GETTEXT:
        return CopyText(w->Text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(w->Text.size());
    case WM_PAINT: {
        TPaintStruct ps;
        BeginPaint(hWnd, ps);
        EndPaint(hWnd, ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return w->ClassBackground ? 1 : 0;
    case WM_SETREDRAW:
        if (wParam) {
            // RedrawOff records that this message took WS_VISIBLE away, so only such a window gets
            // the bit back. A window that was already hidden stays hidden through an off and on
            // pair.
            if (w->RedrawOff) w->Style |= WS_VISIBLE;
            w->RedrawOff = false;
        } else if (w->Style & WS_VISIBLE) {
            w->Style &= ~WS_VISIBLE;
            w->RedrawOff = true;
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const TWindowPos*>(lParam);
        if (!wp) return 0;
        if (!(wp->flags & SWP_NOSIZE)) {
            // WM_SIZE carries the client size, not the window size, cut to 16 bits for each
            // direction.
            Send(hWnd, WM_SIZE, SizeType(*w), MAKELPARAM(Word(w->Client.Width()), Word(w->Client.Height())));
            if (!(w = Find(hWnd))) return 0;
        }
        if (!(wp->flags & SWP_NOMOVE)) Send(hWnd, WM_MOVE, 0, PointToLParam(ClientRectInParent(*w).TopLeft()));
        return 0;
    }
    case WM_SETCURSOR: {
        if (IsChildWindow(*w)) {
            const HWND parent = w->Parent;
            // The parent chooses first, and a nonzero answer from it ends the matter before the
            // class cursor is tried.
            if (Send(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            if (!(w = Find(hWnd))) return TRUE;
        }
        // The hit code is the low word and is read as signed, because HTERROR is negative and
        // would not compare equal as an unsigned word.
        const SmallInt hit = SmallInt(LOWORD(std::uintptr_t(lParam)));
        if (hit == HTCLIENT) {
            if (w->ClassCursor) SetCursor(w->ClassCursor);
        } else if (hit != HTERROR) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (IsChildWindow(*w)) {
            const LRESULT r = Send(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The high word is nonzero for a minimized window, which therefore does not take the
        // focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
        return 0;
    case WM_NCACTIVATE:
        if (HasNonClient(*w) && IsWindowVisible(hWnd)) w->NcPaint = true;
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CANCELMODE:
        EndScrollTracking(hWnd);
        // The capture may belong to another window, which must not lose it here.
        if (GetCapture() == hWnd) ReleaseCapture();
        return 0;
    case WM_RBUTTONUP: {
        // A right click the window did not take asks for its context menu,
        // at the cursor in screen coordinates.
        TPoint p = LParamToPoint(lParam);
        ClientToScreen(hWnd, p);
        // wParam names the window that was clicked. It stays the same while the message climbs
        // through the parents below.
        return Send(hWnd, WM_CONTEXTMENU, WPARAM(reinterpret_cast<std::uintptr_t>(hWnd)), PointToLParam(p));
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
        // The message climbs one parent at a time, so a parent's own procedure sees it before this
        // default passes it further. A window that is no child ends the climb with 0.
        if (IsChildWindow(*w)) return Send(w->Parent, Msg, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == WPARAM(HTVSCROLL) || wParam == WPARAM(HTHSCROLL))
            return ScrollBarHitTestDown(hWnd, LRESULT(wParam), LParamToPoint(lParam));
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF063 is handled as 0xF060, SC_CLOSE.
        switch (wParam & 0xFFF0) {
        // Closing goes through WM_CLOSE, not straight to DestroyWindow, so the window's procedure
        // can still refuse.
        case SC_CLOSE: Send(hWnd, WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_KEYDOWN:
        // F1 asks for help on the window that has the keyboard.
        if (wParam == VK_F1 && !(GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0)) {
            THelpInfo info;
            info.hItemHandle = hWnd;
            info.iCtrlId = Integer(GetWindowLong(hWnd, GWL_ID));
            GetCursorPos(info.MousePos);
            SendMessage(hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace velmora
