// The mouse as the system keeps it: the cursor position, double-click
// settings, leave tracking, and cursors (shapes) as named records.
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

// ---- cursor position
BOOL GetCursorPos(TPoint& point);
// Moves the cursor; the move reaches the windows as mouse input.
BOOL SetCursorPos(Integer x, Integer y);

// ---- double clicks: a second press of the same button on the same window
// within the double-click time and inside a SM_CXDOUBLECLK x SM_CYDOUBLECLK
// rectangle centred on the first press is a double click (windows of classes
// with CS_DBLCLKS).
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms); // 0 restores the default, 500 ms

// ---- leave tracking
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_NONCLIENT = 0x00000010;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TTrackMouseEvent {
    DWORD cbSize = sizeof(TTrackMouseEvent);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = HOVER_DEFAULT;
};
using TRACKMOUSEEVENT = TTrackMouseEvent;

// TME_LEAVE: WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) is posted
// once when the cursor leaves the window (or its client area); at once when
// the cursor is not over it. TME_CANCEL ends tracking, TME_QUERY fills the
// record with the current tracking. Hover tracking is not offered: a request
// for TME_HOVER answers false.
BOOL TrackMouseEvent(TTrackMouseEvent& tme);

// ---- cursors
inline constexpr Integer IDC_ARROW = 32512;
inline constexpr Integer IDC_IBEAM = 32513;
inline constexpr Integer IDC_WAIT = 32514;
inline constexpr Integer IDC_CROSS = 32515;
inline constexpr Integer IDC_UPARROW = 32516;
inline constexpr Integer IDC_SIZE = 32640;
inline constexpr Integer IDC_ICON = 32641;
inline constexpr Integer IDC_SIZENWSE = 32642;
inline constexpr Integer IDC_SIZENESW = 32643;
inline constexpr Integer IDC_SIZEWE = 32644;
inline constexpr Integer IDC_SIZENS = 32645;
inline constexpr Integer IDC_SIZEALL = 32646;
inline constexpr Integer IDC_NO = 32648;
inline constexpr Integer IDC_HAND = 32649;
inline constexpr Integer IDC_APPSTARTING = 32650;
inline constexpr Integer IDC_HELP = 32651;

// A system cursor by id (null for an unknown id), or a cursor resource by
// name: each name (case-insensitive) is one shared cursor record.
HCURSOR LoadCursor(HINSTANCE hInstance, Integer id);
HCURSOR LoadCursor(HINSTANCE hInstance, const String& name);
// "IDC_ARROW" ... for system cursors, the resource name for the others;
// empty for a value that is not a cursor.
String CursorName(HCURSOR cursor);
BOOL DestroyCursor(HCURSOR cursor); // shared cursors stay; answers true

// The cursor shape now shown; answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more.
Integer ShowCursor(BOOL show);

} // namespace velmora
