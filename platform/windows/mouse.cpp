/*
 * Holds one process-wide mouse state and a table of cursor records, and answers the Win32-style
 * mouse calls from them. SetCursorPos only queues a WM_MOUSEMOVE; the stored position changes when
 * SetCursorPosition is called. TrackMouseEvent arms leave tracking for one window at a time, and
 * MouseOver ends it with a posted leave message. A cursor handle is the address of its table
 * record, so handles are checked by looking for that address.
 */
#include "platform/windows/mouse.h"

#include "platform/rtl/casing.h"
#include "platform/windows/input.h"
#include "platform/windows/queue.h"
#include "platform/windows/window_internal.h"

#include <deque>

namespace velmora {

struct HCURSOR__ {
    String Name;
    Integer Id = 0;
};

using namespace wnd_detail;

namespace {

struct TCursorTable {
    std::deque<HCURSOR__> Records; // stable addresses; cursors live as long as the process
};

TCursorTable& Cursors() {
    static TCursorTable t = [] {
        TCursorTable x;
        const std::pair<Integer, const Char*> system[] = {
            {IDC_ARROW, u"IDC_ARROW"},       {IDC_IBEAM, u"IDC_IBEAM"},     {IDC_WAIT, u"IDC_WAIT"},
            {IDC_CROSS, u"IDC_CROSS"},       {IDC_UPARROW, u"IDC_UPARROW"}, {IDC_SIZE, u"IDC_SIZE"},
            {IDC_ICON, u"IDC_ICON"},         {IDC_SIZENWSE, u"IDC_SIZENWSE"}, {IDC_SIZENESW, u"IDC_SIZENESW"},
            {IDC_SIZEWE, u"IDC_SIZEWE"},     {IDC_SIZENS, u"IDC_SIZENS"},   {IDC_SIZEALL, u"IDC_SIZEALL"},
            {IDC_NO, u"IDC_NO"},             {IDC_HAND, u"IDC_HAND"},       {IDC_APPSTARTING, u"IDC_APPSTARTING"},
            {IDC_HELP, u"IDC_HELP"},
        };
        for (auto& [id, name] : system) x.Records.push_back(HCURSOR__{name, id});
        return x;
    }();
    return t;
}

// Compares addresses without reading through c, so a null or foreign value can be tested.
bool IsCursor(HCURSOR c) {
    for (HCURSOR__& r : Cursors().Records)
        if (&r == c) return true;
    return false;
}

struct TMouseState {
    TPoint Pos{960, 540};
    UINT DoubleClickTime = 500;
    HCURSOR Current = nullptr;
    Integer ShowCount = 0;
    HWND Tracked = nullptr;
    DWORD TrackFlags = 0;
};

TMouseState& State() {
    static TMouseState s;
    return s;
}

} // namespace

namespace wnd_detail {

void SetCursorPosition(TPoint p) { State().Pos = p; }

void MouseOver(HWND under, bool nonClient) {
    TMouseState& s = State();
    if (!s.Tracked) return;
    const bool wantNc = (s.TrackFlags & TME_NONCLIENT) != 0;
    if (under == s.Tracked && nonClient == wantNc) return;
    HWND left = s.Tracked;
    // Tracking ends with the first leave: the window must call TrackMouseEvent again to hear of
    // the next one.
    s.Tracked = nullptr;
    s.TrackFlags = 0;
    PostMessage(left, wantNc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

void MouseTrackingWindowDestroyed(HWND h) {
    if (State().Tracked == h) {
        State().Tracked = nullptr;
        State().TrackFlags = 0;
    }
}

// Cursor records are kept, so handles from LoadCursor stay valid after a reset.
void ResetMouse() {
    TMouseState& s = State();
    s = TMouseState{};
}

} // namespace wnd_detail

BOOL GetCursorPos(TPoint& point) {
    point = State().Pos;
    return TRUE;
}

BOOL SetCursorPos(Integer x, Integer y) {
    QueueMouseInput(WM_MOUSEMOVE, {x, y});
    return TRUE;
}

UINT GetDoubleClickTime() { return State().DoubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
    State().DoubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL TrackMouseEvent(TTrackMouseEvent& tme) {
    TMouseState& s = State();
    // A query is answered before hwndTrack is checked, so it needs no valid window.
    if (tme.dwFlags & TME_QUERY) {
        tme.dwFlags = s.Tracked ? s.TrackFlags : 0;
        tme.hwndTrack = s.Tracked;
        tme.dwHoverTime = HOVER_DEFAULT;
        return TRUE;
    }
    if (tme.dwFlags & TME_HOVER) return FALSE;
    if (!IsWindow(tme.hwndTrack)) return FALSE;
    if (tme.dwFlags & TME_CANCEL) {
        if (s.Tracked == tme.hwndTrack) {
            s.Tracked = nullptr;
            s.TrackFlags = 0;
        }
        return TRUE;
    }
    if (!(tme.dwFlags & TME_LEAVE)) return TRUE;
    const bool nc = (tme.dwFlags & TME_NONCLIENT) != 0;
    LRESULT hit = HTNOWHERE;
    HWND under = MouseTarget(s.Pos, hit);
    const bool overNc = hit != HTCLIENT;
    // With the cursor over the caption and a client-area request, overNc is true and nc false, so
    // WM_MOUSELEAVE goes out at once and nothing is armed.
    if (under != tme.hwndTrack || overNc != nc) {
        PostMessage(tme.hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    s.Tracked = tme.hwndTrack;
    s.TrackFlags = TME_LEAVE | (nc ? TME_NONCLIENT : 0);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE, Integer id) {
    // Cursors loaded by name carry id 0, so a lookup for 0 must find nothing rather than the first
    // of them.
    for (HCURSOR__& r : Cursors().Records)
        if (r.Id == id && id != 0) return &r;
    return nullptr;
}

// System cursors are found by name too: "idc_arrow" gives the IDC_ARROW record. An unknown name
// adds a record, so the next call with it gets the same handle.
HCURSOR LoadCursor(HINSTANCE, const String& name) {
    if (name.empty()) return nullptr;
    for (HCURSOR__& r : Cursors().Records)
        if (AnsiSameText(r.Name, name)) return &r;
    Cursors().Records.push_back(HCURSOR__{name, 0});
    return &Cursors().Records.back();
}

String CursorName(HCURSOR cursor) { return IsCursor(cursor) ? cursor->Name : String(); }

BOOL DestroyCursor(HCURSOR) { return TRUE; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = State().Current;
    // A value that is no cursor leaves no current cursor, as null does.
    State().Current = IsCursor(cursor) ? cursor : nullptr;
    return old;
}

HCURSOR GetCursor() { return State().Current; }

// Hides and shows add up: from 0, two hides give -2, and it takes two shows to get back to 0.
Integer ShowCursor(BOOL show) { return show ? ++State().ShowCount : --State().ShowCount; }

} // namespace velmora
