// The rich edit window's state and the parts of its procedure that its two
// files share: richeditwnd.cpp holds the text, formats, streams, the
// clipboard and the procedure; richeditwnd_view.cpp what the layout drives
// (positions, scrolling, the caret, painting, moving by keys, page
// formatting and links under the mouse).
#pragma once

#include "platform/richtext/richdoc.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/richlayout.h"
#include "platform/windows/window.h"

#include <memory>
#include <vector>

namespace velmora::richedit_detail {

struct TRichEditWnd {
    HWND Wnd = nullptr;
    Boolean Dead = false;
    TRichDocument Doc;
    DWORD EventMask = ENM_NONE;
    Boolean AutoUrl = false;
    std::vector<TCharRange> Urls;
    DWORD ZoomNum = 0;
    DWORD ZoomDen = 0;
    COLORREF BackColor = 0xFFFFFF;
    Boolean SysBack = true;
    DWORD Typography = 0;
    // a format set on an empty selection, for the next typing there
    Boolean HasInsertFormat = false;
    Integer InsertAt = 0;
    TRichCharFormat InsertFormat;
    // the message being handled, for EN_PROTECTED
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // the hard lines: their starts, rebuilt after a change
    std::vector<Integer> Lines;
    Boolean LinesValid = false;
    Integer LastSelMin = 0;
    Integer LastSelMax = 0;
    HFONT Font = nullptr;
    // the lines at the formatting rectangle's width (or the target
    // device's line width), scrolled by Scroll
    std::unique_ptr<TRichLayout> Layout;
    Boolean HasFormatRect = false;
    TRect FormatRect;
    Boolean HasTarget = false;
    Integer TargetWidth = 0; // twips; 0 wraps at the window, 1 never wraps
    TPoint Scroll;
    // EM_FORMATRANGE's layout, kept from page to page until released, the
    // device changes or the text does
    std::unique_ptr<TRichLayout> PageLayout;
    HDC PageDc = nullptr;
    Integer PageWidth = -1;
    Boolean Focused = false;
    Boolean HideSel = false; // EM_HIDESELECTION
    Boolean Tracking = false; // a left-button drag selecting
    Boolean DragScrolling = false; // its timer runs: the pointer is outside
    Boolean Overwrite = false; // Insert switches it: typing replaces
    // the bars the window was made with (a hidden bar's style bit goes)
    DWORD Bars = 0;
    Integer RequestedHeight = -1; // the last EN_REQUESTRESIZE's

    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    Boolean ReadOnly() const { return (Style() & ES_READONLY) != 0; }
};

// ---- richeditwnd.cpp
LRESULT Notify(TRichEditWnd& e, TNMHdr& hdr, UINT code);
// After the selection moved: the caret, a repaint and EN_SELCHANGE.
void SelectionMoved(TRichEditWnd& e);
// Where Ctrl+Left and Ctrl+Right go from Pos.
Integer WordLeft(const TRichEditWnd& e, Integer pos);
Integer WordRight(const TRichEditWnd& e, Integer pos);

// ---- richeditwnd_view.cpp
// The formatting rectangle: the client area less a one-pixel left margin
// unless EM_SETRECT set one.
TRect FormatRect(TRichEditWnd& e);
// The layout at the width in force.
TRichLayout& Layout(TRichEditWnd& e);
// Client positions, the scroll position and the formatting rectangle counted.
TPoint PosFromChar(TRichEditWnd& e, Integer pos);
Integer CharFromPos(TRichEditWnd& e, TPoint p);
Integer VisibleHeight(TRichEditWnd& e);
Integer VisibleWidth(TRichEditWnd& e);
Integer ScrollWidth(TRichEditWnd& e);
void UpdateScrollBars(TRichEditWnd& e);
Boolean SetScroll(TRichEditWnd& e, TPoint p);
Boolean SetScrollY(TRichEditWnd& e, Integer y);
Boolean ScrollBy(WPARAM request, Integer& pos, Integer line, Integer page, Integer end);
void ScrollCaret(TRichEditWnd& e);
void RequestResize(TRichEditWnd& e);
void Relaid(TRichEditWnd& e);
void PlaceCaret(TRichEditWnd& e);
void PaintClient(TRichEditWnd& e, HDC dc);
void MoveByKey(TRichEditWnd& e, Word key);
void ToggleEffect(TRichEditWnd& e, DWORD effect);
LRESULT FormatRange(TRichEditWnd& e, Boolean render, const TFormatRange* fr);
Boolean LinkNotification(TRichEditWnd& e, UINT msg, WPARAM wp, LPARAM lp);

} // namespace velmora::richedit_detail
