/*
 * Keeps one caret record in a static that all the calls here share. CreateCaret replaces the
 * record, ShowCaret and HideCaret move its hide count, and GetCaretInfo hands out a copy to draw
 * from. CaretWindowDestroyed drops the record when its owner goes, leaving the blink time as it
 * was.
 */
#include "platform/windows/caret.h"

#include "platform/windows/sysmetrics.h"
#include "platform/windows/window_internal.h"

namespace velmora {

using namespace wnd_detail;

namespace {

struct TCaretState {
    TCaretInfo Caret;
    UINT BlinkTime = 530;
};

TCaretState& State() {
    static TCaretState s;
    return s;
}

// A null h matches any live owner; with no caret, or a dead owner, the answer is false.
bool Owns(HWND h) {
    const TCaretInfo& c = State().Caret;
    return c.Owner && IsWindow(c.Owner) && (!h || h == c.Owner);
}

} // namespace

namespace wnd_detail {

void CaretWindowDestroyed(HWND h) {
    if (State().Caret.Owner == h) State().Caret = TCaretInfo{};
}

void ResetCaret() { State() = TCaretState{}; }

} // namespace wnd_detail

BOOL CreateCaret(HWND hWnd, HBITMAP bitmap, Integer width, Integer height) {
    if (!IsWindow(hWnd)) return FALSE;
    TCaretInfo c;
    c.Owner = hWnd;
    c.Bitmap = bitmap;
    c.Rect = Bounds(0, 0, width > 0 ? width : GetSystemMetrics(SM_CXBORDER),
                    height > 0 ? height : GetSystemMetrics(SM_CYBORDER));
    // Starting at 1 makes the first ShowCaret bring the count to 0 and the caret into view. One
    // HideCaret before that makes it 2, so two ShowCaret calls are needed.
    c.HideCount = 1;
    State().Caret = c;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!State().Caret.Owner) return FALSE;
    State().Caret = TCaretInfo{};
    return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
    if (!Owns(hWnd)) return FALSE;
    TCaretInfo& c = State().Caret;
    // Stops at 0, so surplus ShowCaret calls are not saved up against a later HideCaret.
    if (c.HideCount > 0) --c.HideCount;
    c.Visible = c.HideCount == 0;
    return TRUE;
}

BOOL HideCaret(HWND hWnd) {
    if (!Owns(hWnd)) return FALSE;
    TCaretInfo& c = State().Caret;
    ++c.HideCount;
    c.Visible = false;
    return TRUE;
}

BOOL SetCaretPos(Integer x, Integer y) {
    TCaretInfo& c = State().Caret;
    if (!c.Owner) return FALSE;
    c.Rect = Bounds(x, y, c.Rect.Width(), c.Rect.Height());
    return TRUE;
}

BOOL GetCaretPos(TPoint& point) {
    const TCaretInfo& c = State().Caret;
    if (!c.Owner) return FALSE;
    point = c.Rect.TopLeft();
    return TRUE;
}

UINT GetCaretBlinkTime() { return State().BlinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
    State().BlinkTime = ms ? ms : 530;
    return TRUE;
}

TCaretInfo GetCaretInfo() {
    TCaretInfo c = State().Caret;
    if (!IsWindow(c.Owner)) return TCaretInfo{};
    c.Visible = c.HideCount == 0;
    return c;
}

} // namespace velmora
