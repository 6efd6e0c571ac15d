// The caret: one per thread, owned by a window. It starts hidden; hiding is
// counted (each HideCaret needs a ShowCaret). Painting a window hides its
// caret from BeginPaint to EndPaint.
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

// Replaces any caret. Width or height 0 takes the system border size;
// a bitmap gives the caret its shape.
BOOL CreateCaret(HWND hWnd, HBITMAP bitmap, Integer width, Integer height);
BOOL DestroyCaret();
// hWnd null: the caret's owner, whichever it is.
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
BOOL SetCaretPos(Integer x, Integer y); // client coordinates of the owner
BOOL GetCaretPos(TPoint& point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms); // 0 restores the default, 530 ms

// The caret as a presenter draws it.
struct TCaretInfo {
    HWND Owner = nullptr; // null when there is no caret
    HBITMAP Bitmap = nullptr;
    TRect Rect;           // owner's client coordinates
    Integer HideCount = 0;
    Boolean Visible = false;
};
TCaretInfo GetCaretInfo();

} // namespace velmora
