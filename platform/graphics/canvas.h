// TCanvas: drawing with a font, a pen and a brush on a device context. The
// handle comes from a descendant (a bitmap's canvas makes a memory DC; a
// control's canvas asks its window) or from SetHandle.
#pragma once

#include "platform/graphics/drawtools.h"

#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class TGraphic;
class TCanvasTrace;

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;

enum TCanvasOrientation { coLeftToRight, coRightToLeft };

enum TTextFormats {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited
};
using TTextFormat = TSet<TTextFormats>;
// The DrawText flags of a text format.
UINT TextFormatToFlags(TTextFormat format);

// Copy modes are the ternary raster operations of the blits.
using TCopyMode = Integer;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

class TCanvas : public TPersistent {
    VELMORA_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    // ---- drawing
    void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
    void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
    void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
    void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Ellipse(const TRect& Rect);
    void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
    void Rectangle(const TRect& Rect);
    void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
    void RoundRect(const TRect& Rect, Integer CX, Integer CY);
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void DrawFocusRect(const TRect& Rect);
    void Polygon(const std::vector<TPoint>& Points);
    void Polyline(const std::vector<TPoint>& Points);
    // Counts: the number of points of each polyline, in order.
    void PolyPolyline(const std::vector<TPoint>& Points, const std::vector<Integer>& Counts);
    void MoveTo(Integer X, Integer Y);
    void LineTo(Integer X, Integer Y);

    // ---- text
    void TextOut(Integer X, Integer Y, const String& Text);
    // Text at (X, Y), clipped to Rect, on the brush unless it is clear.
    void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
    // DrawText with a text format; tfCalcRect measures into Rect, and
    // tfModifyString writes the shortened text back into Text.
    void TextRect(TRect& Rect, String& Text, TTextFormat TextFormat = {});
    TSize TextExtent(const String& Text);
    Integer TextWidth(const String& Text);
    Integer TextHeight(const String& Text);

    // ---- pictures and copies
    void Draw(Integer X, Integer Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    // Source of Canvas to Dest of this canvas with CopyMode.
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Source of Bitmap to Dest, the pixels of Color replaced by the brush.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

    // ---- state
    HDC GetHandle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TPoint GetPenPos();
    void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
    TColor GetPixel(Integer X, Integer Y);
    void SetPixel(Integer X, Integer Y, TColor Value);
    // The visible part of the canvas, logical coordinates.
    TRect GetClipRect();
    TCopyMode GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    // Extra ExtTextOut options (ETO_...) of TextOut and TextRect.
    Integer GetTextFlags() const { return FTextFlags; }
    void SetTextFlags(Integer Value) { FTextFlags = Value; }
    // Right to left when the DC's layout or its mapping mirrors it.
    TCanvasOrientation GetCanvasOrientation();
    Integer GetLockCount() const { return FLockCount; }

    // Serialises drawing from several threads; nests.
    void Lock();
    bool TryLock();
    void Unlock();
    // Lets go of the selected font, pen and brush; they are selected again on
    // the next drawing.
    void Refresh();

    // Where this canvas's drawing is recorded (see canvastrace.h).
    void SetTrace(TCanvasTrace* Trace);
    TCanvasTrace* GetTrace() const { return FTrace; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Makes the handle when a drawing needs one; the base has none to make.
    virtual void CreateHandle() {}
    virtual void Changing();
    virtual void Changed();
    // Makes sure of a handle and the selected objects.
    virtual void RequiredState(TCanvasState ReqState);
    TCanvasState GetState() const { return FState; }

private:
    void CreateFont();
    void CreatePen();
    void CreateBrush();
    void DeselectHandles();
    void FontChanged(TObject* Sender);
    void PenChanged(TObject* Sender);
    void BrushChanged(TObject* Sender);

    HDC FHandle = nullptr;
    TCanvasState FState;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    TPoint FPenPos;
    TCopyMode FCopyMode = cmSrcCopy;
    Integer FTextFlags = 0;
    std::recursive_mutex FLock;
    Integer FLockCount = 0;
    TCanvasTrace* FTrace = nullptr;
};

} // namespace velmora
