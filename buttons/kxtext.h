// Text effects: a persistent engine that draws a multi-line caption into a
// rectangle of a host's canvas, rotated (through a rotated font), aligned,
// word-wrapped or fully justified, with an extrusion in one of eight
// directions, a drop shadow, a raised or lowered emboss, or an outline, and
// that knows the size the decorated text needs. It owns no window: the host
// passes its canvas and font (not owned) and three callbacks. Every font
// made for drawing or measuring is deleted also when drawing fails.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/persistent.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdiobjects.h"

#include <functional>
#include <memory>

namespace velmora {

class TControl;

VELMORA_ENUM(TkxOrientation, pqTopLeft, pqTopRight, pqBottomLeft, pqBottomRight, pqTop, pqRight, pqLeft, pqBottom);
VELMORA_ENUM(TkxTextStyle, pqlsDefault, pqlsLowered, pqlsRaised, pqlsOutline);
VELMORA_ENUM(TkxVAlignment, vaTop, vaVCenter, vaBottom);
VELMORA_ENUM(TkxTextOption, toShowAccel, toShowEllipsis, toFullJustify);
using TkxTextOptions = TSet<TkxTextOption>;

// Round(X - 0.4999) with halves to even: the floor for all but the last
// ten-thousandth below an integer.
Integer pqTrunc(Double X);
// The step of one extrusion layer per orientation.
TPoint kxOrientationVector(TkxOrientation O);

struct TkxTextCallbacks {
    std::function<void()> Invalidate;     // called only when assigned
    std::function<void()> AdjustBounds;   // the host supplies it
    std::function<Boolean()> GetTextEnabled; // the host supplies it
};
TkxTextCallbacks MakeCallbacks(std::function<void()> Invalidate, std::function<void()> AdjustBounds,
                               std::function<Boolean()> GetTextEnabled);

class TkxText;

class TkxShadowEffects : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxShadowEffects, TPersistent)
public:
    explicit TkxShadowEffects(TkxText* AText) : FText(AText) {}
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    Integer GetXOffset() const { return FXOffset; }
    void SetXOffset(Integer Value);
    Integer GetYOffset() const { return FYOffset; }
    void SetYOffset(Integer Value);
    // (0, 0) when disabled; with an extrusion only the components that point
    // the extrusion's way.
    TPoint EffectiveOffset() const;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    TkxText* FText;
    TColor FColor = clBtnShadow;
    Boolean FEnabled = false;
    Integer FXOffset = 10;
    Integer FYOffset = 10;
};

class TkxExtrudeEffects : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxExtrudeEffects, TPersistent)
public:
    explicit TkxExtrudeEffects(TkxText* AText) : FText(AText) {}
    Integer GetDepth() const { return FDepth; }
    void SetDepth(Integer Value);
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    TColor GetFarColor() const { return FFarColor; }
    void SetFarColor(TColor Value);
    TColor GetNearColor() const { return FNearColor; }
    void SetNearColor(TColor Value);
    TkxOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TkxOrientation Value);
    Boolean GetStriated() const { return FStriated; }
    void SetStriated(Boolean Value);
    TPoint EffectiveDepth(Boolean CheckOrient) const;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    TkxText* FText;
    Integer FDepth = 10;
    Boolean FEnabled = false;
    TColor FFarColor = clBlack;
    TColor FNearColor = clBlack;
    TkxOrientation FOrientation = pqBottomRight;
    Boolean FStriated = false;
};

class TkxDisabledColors : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDisabledColors, TPersistent)
public:
    explicit TkxDisabledColors(TkxText* AText) : FText(AText) {}
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor GetShadeColor() const { return FShadeColor; }
    void SetShadeColor(TColor Value);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    TkxText* FText;
    TColor FHighlightColor = clBtnHighlight;
    TColor FShadeColor = clBtnShadow;
};

class TkxText : public TPersistent {
    VELMORA_CLASS(TkxText, TPersistent)
public:
    TkxText(TkxTextCallbacks Callbacks, TCanvas* ACanvas, TFont* AFont);
    ~TkxText() override;

    virtual TCanvas* GetCanvas();
    virtual LOGFONT GetLogFont();
    virtual TSize GetTextSize();
    virtual TSize CalcTextSize(Boolean IgnoreRect);
    virtual TRect CalcRect(Boolean IgnoreRect);
    virtual void DrawHighlight();
    virtual void DrawOutline();
    virtual void DrawShadow(const TRect& R);
    virtual void DrawText(const TRect& R);
    virtual TColor GetTextColor();
    virtual TRect CalcDrawRect(Boolean IgnoreRect);
    virtual void CallInvalidate();
    virtual void Draw();
    virtual void DrawStandardText();
    virtual void DrawOutlineText();
    virtual void DrawEmbossedText(Boolean Raised);
    virtual void PrepareCanvas();
    virtual void UpdateFont(TFont* AFont);

    void CallAdjustBounds() {
        if (FCallbacks.AdjustBounds) FCallbacks.AdjustBounds();
    }
    Boolean TextEnabled() { return FCallbacks.GetTextEnabled ? FCallbacks.GetTextEnabled() : true; }

    // ---- properties
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void SetCanvas(TCanvas* Value) { FCanvas = Value; }
    const TkxTextCallbacks& GetCallbacks() const { return FCallbacks; }
    void SetCallbacks(TkxTextCallbacks Value) { FCallbacks = std::move(Value); }
    TkxDisabledColors* GetDisabledColors() const { return FDisabledColors.get(); }
    void SetDisabledColors(TkxDisabledColors* Value) { FDisabledColors->Assign(Value); }
    TkxExtrudeEffects* GetExtrudeEffects() const { return FExtrudeEffects.get(); }
    void SetExtrudeEffects(TkxExtrudeEffects* Value) { FExtrudeEffects->Assign(Value); }
    UINT GetFlags() const { return FFlags; }
    void SetFlags(UINT Value) { FFlags = Value; }
    TFont* GetFont() const { return FFont; }
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    Integer GetLineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(Integer Value);
    TkxTextOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxTextOptions Value);
    TColor GetOutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor Value);
    Integer GetRotation() const { return FRotation; }
    void SetRotation(Integer Value);
    Boolean GetScaledFont() const { return FScaledFont; }
    void SetScaledFont(Boolean Value);
    TColor GetShadeColor() const { return FShadeColor; }
    void SetShadeColor(TColor Value);
    TkxShadowEffects* GetShadow() const { return FShadow.get(); }
    void SetShadow(TkxShadowEffects* Value) { FShadow->Assign(Value); }
    TkxTextStyle GetStyle() const { return FStyle; }
    void SetStyle(TkxTextStyle Value);
    String GetText() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    TRect GetTextRect() const { return FTextRect; }
    void SetTextRect(const TRect& Value) { FTextRect = Value; }
    TkxVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TkxVAlignment Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    Boolean GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(Boolean Value) { FDoubleBuffered = Value; }
    // Where the text itself went at the last draw.
    TRect GetDrawnRect() const { return FRect; }

protected:
    void AssignTo(TPersistent* Dest) override;
    // The extrusion layers, leaving FRect where the text goes on top.
    void DrawExtrusion();
    void DrawEmbossed(Boolean Raised);
    // The text's lines at R in a colour, in the rotated font.
    void TextAt(const TRect& R, TColor Color);
    void SelectRotatedFont();
    void ReleaseRotatedFont();

    TRect FRect;
    TAlignment FAlignment = taLeftJustify;
    TCanvas* FCanvas;
    TCanvas* FPaintCanvas = nullptr;
    std::unique_ptr<TkxDisabledColors> FDisabledColors;
    std::unique_ptr<TkxExtrudeEffects> FExtrudeEffects;
    TColor FHighlightColor = clBtnHighlight;
    UINT FFlags;
    TFont* FFont;
    Integer FLineSpacing = 5;
    TkxTextOptions FOptions{toShowAccel};
    TColor FOutlineColor = clBlack;
    Integer FRotation = 0;
    Boolean FScaledFont = false;
    TColor FShadeColor = clBtnShadow;
    std::unique_ptr<TkxShadowEffects> FShadow;
    TkxTextStyle FStyle = pqlsDefault;
    String FText;
    TkxTextCallbacks FCallbacks;
    TRect FTextRect;
    TkxVAlignment FVAlignment = vaTop;
    Boolean FWordWrap = false;
    Boolean FDoubleBuffered = false;
    Boolean InDraw = false;
    std::unique_ptr<TBitmap> FPaintBitmap;
    HFONT FRotatedFont = nullptr;
};

// The published form the shaped button shows as TextOptions.
class TkxCaptionText : public TkxText {
    VELMORA_CLASS_PUBLISHED(TkxCaptionText, TkxText)
public:
    using TkxText::TkxText;
    TColor GetTextColor() override;
};

// A caption that follows the style colours of its host control.
class TkxLabelText : public TkxCaptionText {
    VELMORA_CLASS(TkxLabelText, TkxCaptionText)
public:
    using TkxCaptionText::TkxCaptionText;
    TColor GetTextColor() override;
    TControl* Control = nullptr;
};

} // namespace velmora
