/*
 * Draws shapes, text and pictures on a device context with a font, pen and brush that the canvas
 * owns. A drawing method raises Changing, calls RequiredState to get a DC with the tools it needs
 * selected, makes the graphics call and raises Changed. FState records which of these are in
 * place, so tools already selected are not selected again. Changing a tool clears its flag and
 * puts a stock object in the DC, and the next drawing selects the new one. A tool flag is set only
 * while there is a handle, which is why the handlers can use FHandle unchecked.
 */
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

UINT TextFormatToFlags(TTextFormat f) {
    // Indexed by the TTextFormats value, so the order must follow the enum exactly. tfComposited,
    // the last, has no DrawText flag and adds 0. For example {tfCenter, tfVerticalCenter,
    // tfSingleLine} picks entries 2, 16 and 14, giving 0x1 | 0x4 | 0x20 = 0x25.
    static constexpr UINT flags[] = {
        DT_BOTTOM,         DT_CALCRECT,  DT_CENTER,   DT_EDITCONTROL,  DT_END_ELLIPSIS, DT_PATH_ELLIPSIS,
        DT_EXPANDTABS,     DT_EXTERNALLEADING, DT_LEFT, DT_MODIFYSTRING, DT_NOCLIP,     DT_NOPREFIX,
        DT_RIGHT,          DT_RTLREADING, DT_SINGLELINE, DT_TOP,         DT_VCENTER,      DT_WORDBREAK,
        DT_HIDEPREFIX,     DT_NOFULLWIDTHCHARBREAK, DT_PREFIXONLY, DT_TABSTOP, DT_WORD_ELLIPSIS, 0,
    };
    UINT r = 0;
    for (TTextFormats t : f) r |= flags[t];
    return r;
}

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    // SetFont, SetPen and SetBrush assign into these objects instead of replacing them, so
    // handlers attached once here serve for the canvas's whole life.
    FFont->OnChange = [this](TObject* s) { FontChanged(s); };
    FPen->OnChange = [this](TObject* s) { PenChanged(s); };
    FBrush->OnChange = [this](TObject* s) { BrushChanged(s); };
}

TCanvas::~TCanvas() {
    // A descendant frees its own handle in its destructor; an assigned one is
    // the caller's, but must not keep our objects selected.
    SetHandle(nullptr);
}

// ---- state

HDC TCanvas::GetHandle() {
    // Whoever draws on the handle itself draws with the canvas's objects.
    Changing();
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    Changed();
    return FHandle;
}

// Swaps the DC without deleting the old one. The old DC must lose our tools and trace while
// FHandle still points to it. Setting the same handle again returns early and keeps the selected
// tools.
void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    if (FHandle) {
        DeselectHandles();
        SetDCTrace(FHandle, nullptr);
        FState.Exclude(csHandleValid);
    }
    FHandle = Value;
    if (FHandle) {
        FState.Include(csHandleValid);
        if (FTrace) SetDCTrace(FHandle, FTrace);
        // A new DC has its own current position, so the remembered one is carried over. This is
        // how a MoveTo made before there was a handle takes effect.
        MoveToEx(FHandle, FPenPos.X, FPenPos.Y, nullptr);
    }
}

void TCanvas::SetTrace(TCanvasTrace* Trace) {
    // The trace is remembered even without a handle, and SetHandle attaches it later. The canvas
    // never deletes it.
    FTrace = Trace;
    if (FHandle) SetDCTrace(FHandle, Trace);
}

// Supplies only what is missing. With handle and font valid, a request for handle, font and pen
// leaves just the pen in needed, so only CreatePen runs.
void TCanvas::RequiredState(TCanvasState ReqState) {
    TCanvasState needed = ReqState - FState;
    if (needed.Empty()) return;
    if (needed.Contains(csHandleValid)) {
        // The handle comes first because the tools are selected into it. FHandle is private, so an
        // override of CreateHandle delivers its DC through SetHandle; the base makes none, which
        // ends in the exception.
        CreateHandle();
        if (!FHandle) throw EInvalidOperation(SNoCanvasHandle);
    }
    if (needed.Contains(csFontValid)) CreateFont();
    if (needed.Contains(csPenValid)) CreatePen();
    if (needed.Contains(csBrushValid)) CreateBrush();
    // Flags are set last, so if a step above throws, the tools count as not selected and are tried
    // again next time.
    FState += needed;
}

void TCanvas::CreateFont() {
    SelectObject(FHandle, FFont->GetHandle());
    // The text colour belongs to the DC and not to the font object, so it has to be applied along
    // with each selection.
    SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
}

void TCanvas::CreatePen() {
    SelectObject(FHandle, FPen->GetHandle());
    // The pen's mode is likewise DC state, the ROP2 code, and not part of the pen handle.
    SetROP2(FHandle, PenModeToRop2(FPen->GetMode()));
}

void TCanvas::CreateBrush() {
    UnrealizeObject(ToGdiObj(FBrush->GetHandle()));
    SelectObject(FHandle, FBrush->GetHandle());
    SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
    // Text and hatch gaps show the brush colour only under a solid brush.
    SetBkMode(FHandle, FBrush->GetStyle() == bsSolid && !FBrush->GetBitmap() ? OPAQUE : TRANSPARENT);
}

// GDI does not properly delete an object that is still selected in a DC, so stock objects take the
// place of ours. csHandleValid stays set, since the DC itself remains usable.
void TCanvas::DeselectHandles() {
    if (!FHandle) return;
    if (FState.Contains(csFontValid)) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    if (FState.Contains(csPenValid)) SelectObject(FHandle, GetStockObject(BLACK_PEN));
    if (FState.Contains(csBrushValid)) SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    FState -= TCanvasState{csFontValid, csPenValid, csBrushValid};
}

// Only lets go of the font. Reselecting waits for the next RequiredState, so several changes in a
// row cost one selection.
void TCanvas::FontChanged(TObject*) {
    if (FState.Contains(csFontValid)) {
        FState.Exclude(csFontValid);
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
}

void TCanvas::PenChanged(TObject*) {
    if (FState.Contains(csPenValid)) {
        FState.Exclude(csPenValid);
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
    }
}

void TCanvas::BrushChanged(TObject*) {
    if (FState.Contains(csBrushValid)) {
        FState.Exclude(csBrushValid);
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    }
}

void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

TPoint TCanvas::GetPenPos() {
    // The DC's position wins, because code drawing directly on the handle may have moved it.
    // Without a handle the remembered position is returned.
    if (FHandle) GetCurrentPositionEx(FHandle, &FPenPos);
    return FPenPos;
}

TColor TCanvas::GetPixel(Integer X, Integer Y) {
    RequiredState({csHandleValid});
    // The namespace is spelled out because the member of the same name hides the free function.
    // The drawing methods below do so for the same reason.
    return TColor(::velmora::GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(Integer X, Integer Y, TColor Value) {
    Changing();
    RequiredState({csHandleValid, csPenValid});
    ::velmora::SetPixel(FHandle, X, Y, ColorToRGB(Value));
    Changed();
}

TRect TCanvas::GetClipRect() {
    RequiredState({csHandleValid});
    TRect r;
    GetClipBox(FHandle, &r);
    return r;
}

TCanvasOrientation TCanvas::GetCanvasOrientation() {
    RequiredState({csHandleValid});
    if (GetLayout(FHandle) & LAYOUT_RTL) return coRightToLeft;
    // MM_TEXT maps units one to one and cannot mirror. In other modes, opposite signs of the
    // horizontal extents do: window 100 with viewport -100 is right to left, while two negative
    // extents cancel out.
    if (GetMapMode(FHandle) != MM_TEXT) {
        TSize w, v;
        GetWindowExtEx(FHandle, &w);
        GetViewportExtEx(FHandle, &v);
        if ((w.cx < 0) != (v.cx < 0)) return coRightToLeft;
    }
    return coLeftToRight;
}

// The drawing methods do not take this lock themselves, so threads sharing a canvas must bracket
// their drawing with it. The count changes only while the mutex is held.
void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

// Must be called on the thread that took the lock, once per successful Lock or TryLock. A call
// with a zero count is ignored.
void TCanvas::Unlock() {
    if (FLockCount <= 0) return;
    --FLockCount;
    FLock.unlock();
}

// ---- drawing

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
    // Changing comes before RequiredState so that a tool altered by its handler is selected again
    // before the drawing.
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::RoundRect(const TRect& R, Integer CX, Integer CY) { RoundRect(R.Left, R.Top, R.Right, R.Bottom, CX, CY); }

void TCanvas::FillRect(const TRect& Rect) {
    Changing();
    // The brush is passed by handle below, but the gaps of a hatch also depend on the DC's
    // background colour and mode, which CreateBrush sets.
    RequiredState({csHandleValid, csBrushValid});
    ::velmora::FillRect(FHandle, &Rect, FBrush->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::velmora::FrameRect(FHandle, &Rect, FBrush->GetHandle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::velmora::DrawFocusRect(FHandle, &Rect);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Polygon(FHandle, Points.data(), Integer(Points.size()));
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::Polyline(FHandle, Points.data(), Integer(Points.size()));
    Changed();
}

// Counts are checked before Changing, so a rejected call raises no events. Counts {2, 3} need 5
// points: with 4 the call throws, with 6 the last point is unused.
void TCanvas::PolyPolyline(const std::vector<TPoint>& Points, const std::vector<Integer>& Counts) {
    std::size_t total = 0;
    std::vector<DWORD> counts;
    for (Integer c : Counts) {
        // A negative count would turn into a huge DWORD below.
        if (c < 0) throw EInvalidOperation(SRangeError);
        total += std::size_t(c);
        counts.push_back(DWORD(c));
    }
    if (total > Points.size()) throw EInvalidOperation(SRangeError);
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::PolyPolyline(FHandle, Points.data(), counts.data(), DWORD(counts.size()));
    Changed();
}

// Needs no handle and creates none.
void TCanvas::MoveTo(Integer X, Integer Y) {
    FPenPos = {X, Y};
    if (FHandle) MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(Integer X, Integer Y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::velmora::LineTo(FHandle, X, Y);
    FPenPos = {X, Y};
    Changed();
}

// ---- text

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOut(FHandle, X, Y, UINT(FTextFlags), nullptr, Text);
    // Leaves the pen at the right end of the text: a text 40 wide written at (10, 5) moves it to
    // (50, 5).
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT options = ETO_CLIPPED | UINT(FTextFlags);
    // ETO_OPAQUE fills the whole Rect with the background colour, not just the area behind the
    // characters.
    if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
    ExtTextOut(FHandle, X, Y, options, &Rect, Text);
    Changed();
}

void TCanvas::TextRect(TRect& Rect, String& Text, TTextFormat TextFormat) {
    UINT flags = TextFormatToFlags(TextFormat);
    if (FTextFlags & ETO_RTLREADING) flags |= DT_RTLREADING;
    // Measuring paints nothing, so it raises neither event.
    bool measure = TextFormat.Contains(tfCalcRect);
    if (!measure) Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    if (TextFormat.Contains(tfModifyString)) {
        std::vector<Char> buffer(Text.begin(), Text.end());
        // DT_MODIFYSTRING may add up to four characters, and the fifth extra place keeps a
        // terminating null. Ten characters get a buffer of 15.
        buffer.resize(Text.size() + 5, 0);
        DrawTextEx(FHandle, buffer.data(), Integer(Text.size()), &Rect, flags, nullptr);
        // Copies up to the first null, so a shortened text loses its old tail.
        Text.assign(buffer.data());
    } else {
        DrawTextEx(FHandle, Text, Rect, flags);
    }
    if (!measure) Changed();
}

TSize TCanvas::TextExtent(const String& Text) {
    RequiredState({csHandleValid, csFontValid});
    TSize s;
    GetTextExtentPoint32(FHandle, Text, &s);
    return s;
}

Integer TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

Integer TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }

// ---- pictures and copies

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(this, Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(this, Rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (!Canvas) return;
    Changing();
    // Besides the brush for pattern copy modes, blits between monochrome and colour use the DC's
    // text and background colours, which are set with the font and brush.
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    HDC src = Canvas->GetHandle();
    // GetHandle has already selected these, but it raises Changed afterwards, and a handler there
    // may have altered a tool.
    Canvas->RequiredState({csFontValid, csBrushValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, Source.Left, Source.Top,
               Source.Width(), Source.Height(), DWORD(FCopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->GetEmpty() || Source.IsEmpty()) return;
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // The source is copied out first: it may be this canvas's own bitmap.
    TBitmap part(Source.Width(), Source.Height());
    BitBlt(part.GetCanvas()->GetHandle(), 0, 0, Source.Width(), Source.Height(), Bitmap->GetCanvas()->GetHandle(),
           Source.Left, Source.Top, SRCCOPY);
    // The brush where the key colour is, the bitmap everywhere else.
    ::velmora::FillRect(FHandle, &Dest, FBrush->GetHandle());
    // Pixels of the key colour are skipped, so the fill must come first to show through them. The
    // copy starts at (0, 0) in part and is stretched to Dest here.
    TransparentBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), part.GetCanvas()->GetHandle(), 0, 0,
                   Source.Width(), Source.Height(), ColorToRGB(Color));
    Changed();
}

} // namespace velmora
