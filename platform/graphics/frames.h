// Frames and the system's classic control faces: DrawEdge, DrawFrameControl,
// Frame3D, and the dotted and patterned lines of tree views, splitters and
// sizing feedback. All colours come from the system colours (color.h), so a
// changed colour table changes every frame drawn after it.
#pragma once

#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"

namespace velmora {

class TCanvas;
class TBitmap;

// ---- DrawEdge
// Borders: the outer ring and the inner ring, raised or sunken.
enum : UINT {
    BDR_RAISEDOUTER = 0x0001,
    BDR_SUNKENOUTER = 0x0002,
    BDR_RAISEDINNER = 0x0004,
    BDR_SUNKENINNER = 0x0008,
    BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER,
    BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER,
    BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
// Sides and options.
enum : UINT {
    BF_LEFT = 0x0001,
    BF_TOP = 0x0002,
    BF_RIGHT = 0x0004,
    BF_BOTTOM = 0x0008,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_TOPRIGHT = BF_TOP | BF_RIGHT,
    BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_DIAGONAL = 0x0010,
    BF_DIAGONAL_ENDTOPRIGHT = BF_DIAGONAL | BF_TOP | BF_RIGHT,
    BF_DIAGONAL_ENDTOPLEFT = BF_DIAGONAL | BF_TOP | BF_LEFT,
    BF_DIAGONAL_ENDBOTTOMLEFT = BF_DIAGONAL | BF_BOTTOM | BF_LEFT,
    BF_DIAGONAL_ENDBOTTOMRIGHT = BF_DIAGONAL | BF_BOTTOM | BF_RIGHT,
    BF_MIDDLE = 0x0800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// Draws the edge's rings (outer first) along the sides in Flags, one pixel
// each, inside Rect. Top and left sides take the light colour of a raised
// ring (the dark one of a sunken ring) and run the full length of their side;
// bottom and right sides are drawn after them and own the top-right and
// bottom-left corner pixels.
//   raised outer: 3D light / 3D dark shadow    raised inner: highlight / shadow
//   sunken outer: shadow / highlight           sunken inner: 3D dark shadow / 3D light
// BF_SOFT makes the top-left of raised rings softer (highlight outside, 3D
// light inside) and of sunken rings deeper (3D dark shadow outside, shadow
// inside). BF_FLAT draws the outer ring in the shadow colour and the inner
// ring in the face colour; BF_MONO the outer ring in the window frame colour
// and the inner ring in the window colour. BF_MIDDLE fills what the rings
// enclose (window colour with BF_MONO, else the face colour); BF_ADJUST
// shrinks Rect to it. Each ring shrinks only the sides it was drawn on.
// With BF_DIAGONAL the side bits name the corner the line ends at
// (BF_DIAGONAL_ENDTOPRIGHT runs from the bottom-left corner to the top-right
// one; BF_DIAGONAL alone ends top-right too); lines ending at the top take
// the top-left colours, lines ending at the bottom the bottom-right ones, the
// inner ring runs one pixel beside the outer one towards the side BF_MIDDLE
// fills, and Rect is never adjusted. Answers FALSE for a bad DC or no rect.
BOOL DrawEdge(HDC DC, TRect* Rect, UINT Edge, UINT Flags);
inline BOOL DrawEdge(HDC DC, TRect& Rect, UINT Edge, UINT Flags) { return DrawEdge(DC, &Rect, Edge, Flags); }

// ---- DrawFrameControl
enum : UINT {
    DFC_CAPTION = 1,
    DFC_MENU = 2,
    DFC_SCROLL = 3,
    DFC_BUTTON = 4,
    DFC_POPUPMENU = 5,
};
enum : UINT {
    DFCS_CAPTIONCLOSE = 0x0000,
    DFCS_CAPTIONMIN = 0x0001,
    DFCS_CAPTIONMAX = 0x0002,
    DFCS_CAPTIONRESTORE = 0x0003,
    DFCS_CAPTIONHELP = 0x0004,

    DFCS_MENUARROW = 0x0000,
    DFCS_MENUCHECK = 0x0001,
    DFCS_MENUBULLET = 0x0002,
    DFCS_MENUARROWRIGHT = 0x0004,

    DFCS_SCROLLUP = 0x0000,
    DFCS_SCROLLDOWN = 0x0001,
    DFCS_SCROLLLEFT = 0x0002,
    DFCS_SCROLLRIGHT = 0x0003,
    DFCS_SCROLLCOMBOBOX = 0x0005,
    DFCS_SCROLLSIZEGRIP = 0x0008,
    DFCS_SCROLLSIZEGRIPRIGHT = 0x0010,

    DFCS_BUTTONCHECK = 0x0000,
    DFCS_BUTTONRADIOIMAGE = 0x0001,
    DFCS_BUTTONRADIOMASK = 0x0002,
    DFCS_BUTTONRADIO = 0x0004,
    DFCS_BUTTON3STATE = 0x0008,
    DFCS_BUTTONPUSH = 0x0010,

    DFCS_INACTIVE = 0x0100,
    DFCS_PUSHED = 0x0200,
    DFCS_CHECKED = 0x0400,
    DFCS_TRANSPARENT = 0x0800,
    DFCS_HOT = 0x1000,
    DFCS_ADJUSTRECT = 0x2000,
    DFCS_FLAT = 0x4000,
    DFCS_MONO = 0x8000,
};

// Draws a classic control face into Rect:
// - DFC_BUTTON: push buttons (raised soft edge; pushed: dark frame; checked:
//   sunken over a checkered face), check boxes and radio buttons (a square of
//   the rectangle's smaller side, centred; pushed or inactive boxes have the
//   face colour inside, inactive marks the shadow colour; DFCS_BUTTON3STATE
//   with DFCS_CHECKED is the mixed state: a shadow mark on a checkered box),
//   and the image and mask of a radio button for non-rectangular drawing.
// - DFC_SCROLL: arrow buttons and the combo-box button (pushed: a flat frame
//   and the arrow one pixel down and right), size grips.
// - DFC_CAPTION: close, minimise, maximise, restore and help buttons.
// - DFC_MENU, DFC_POPUPMENU: arrow, check mark and bullet in black on white
//   (the glyph alone with DFCS_TRANSPARENT), to be used as masks.
// Inactive glyphs are embossed (highlight copy one pixel down-right, then the
// shadow colour). DFCS_FLAT and DFCS_MONO flatten the edges as in DrawEdge;
// a flat push button that is hot shows a thin raised edge. DFCS_TRANSPARENT
// leaves the face unfilled. DFCS_ADJUSTRECT shrinks Rect past the edges of
// push, scroll and caption buttons. Answers FALSE for a bad DC, no rect or an
// unknown kind.
BOOL DrawFrameControl(HDC DC, TRect* Rect, UINT Type, UINT State);
inline BOOL DrawFrameControl(HDC DC, TRect& Rect, UINT Type, UINT State) {
    return DrawFrameControl(DC, &Rect, Type, State);
}

// ---- canvas frames
// Width rings, each one pixel: TopColor along the top and left, BottomColor
// along the right and bottom (owning the top-right and bottom-left corners).
// Rect shrinks by Width on every side. The canvas's pen and brush are left
// as they were.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

// ---- dotted and patterned lines
// Every other pixel of the line from (X1, Y1), which is set, towards
// (X2, Y2), which is left out as lines leave out their last pixel: the
// connector lines of tree views.
void DrawDottedLine(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2, COLORREF Color);
// Fills Rect with a one-pixel checkerboard: the DC's text colour on even
// pixels (x + y even), its background colour on odd ones, combined with what
// is there by the raster operation (PATCOPY, or PATINVERT for the sizing and
// splitter lines that a second call erases).
void DrawPatternLine(HDC DC, const TRect& Rect, DWORD Rop);
// The shared 8 x 8 checkerboard of two colours (BkColor on even pixels), as
// the brush bitmap of patterned faces; owned by the graphics layer, rebuilt
// when a system colour it shows changes. Do not free it.
TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor);
// Frees the shared pattern bitmaps (tests call it between cases).
void FreePatternBitmaps();

} // namespace velmora
