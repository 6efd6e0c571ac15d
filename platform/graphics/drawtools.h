// TFont, TPen and TBrush: the drawing objects of a canvas, each owning the
// GDI handle made from its properties (made on first use, freed when a
// property changes).
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"

#include <functional>

namespace velmora {

class TBitmap;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The base of TFont, TPen, TBrush: OnChange fires after every change.
class TGraphicsObject : public TPersistent {
    VELMORA_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// Named here, so any class may publish a font style set.
VELMORA_ENUM_NAMES(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
using TFontName = String;
using TFontCharset = Byte;

class TFont : public TGraphicsObject {
    VELMORA_CLASS_PUBLISHED(TFont, TGraphicsObject)
public:
    // "Tahoma", 8 points at the screen's resolution, clWindowText.
    TFont();
    ~TFont() override;

    void Assign(TPersistent* Source) override;

    HFONT GetHandle();
    // Takes over the font handle; its logical record becomes the properties.
    void SetHandle(HFONT value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFontName GetName() const { return FName; }
    void SetName(const TFontName& value);
    // Height in pixels: negative is the character height, positive the cell
    // height (with internal leading).
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer value);
    // Size in points at PixelsPerInch: -MulDiv(Height, 72, PixelsPerInch).
    Integer GetSize() const;
    void SetSize(Integer value);
    Integer GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    // Tenths of a degree, anticlockwise.
    Integer GetOrientation() const { return FOrientation; }
    void SetOrientation(Integer value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TFontQuality GetQuality() const { return FQuality; }
    void SetQuality(TFontQuality value);

protected:
    void Changed() override;

private:
    void FreeHandle();
    HFONT FHandle = nullptr;
    TFontName FName;
    Integer FHeight = -11;
    Integer FPixelsPerInch = 96;
    TFontStyles FStyle;
    TColor FColor;
    Integer FOrientation = 0;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = 1; // DEFAULT_CHARSET
    TFontQuality FQuality = fqDefault;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

// The ROP2 code of a pen mode (R2_COPYPEN for pmCopy ...).
Integer PenModeToRop2(TPenMode mode);

class TPen : public TGraphicsObject {
    VELMORA_CLASS_PUBLISHED(TPen, TGraphicsObject)
public:
    // Black, solid, 1 pixel, pmCopy.
    TPen();
    ~TPen() override;

    void Assign(TPersistent* Source) override;

    HPEN GetHandle();
    void SetHandle(HPEN value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode value);

protected:
    void Changed() override;

private:
    void FreeHandle();
    HPEN FHandle = nullptr;
    TColor FColor;
    Integer FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
    VELMORA_CLASS_PUBLISHED(TBrush, TGraphicsObject)
public:
    // White, solid.
    TBrush();
    ~TBrush() override;

    void Assign(TPersistent* Source) override;

    HBRUSH GetHandle();
    void SetHandle(HBRUSH value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TColor GetColor() const { return FColor; }
    // A colour on a clear brush makes it solid.
    void SetColor(TColor value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    // A pattern: the brush paints with a copy of the bitmap (which it does not
    // own); null goes back to the style.
    TBitmap* GetBitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value);

protected:
    void Changed() override;

private:
    void FreeHandle();
    HBRUSH FHandle = nullptr;
    TColor FColor;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
};

} // namespace velmora
