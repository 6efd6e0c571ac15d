/*
 * Paints a radio button by itself, as an owner-drawn window, and keeps it in step with mouse,
 * focus and transparency. A draw request lends its device context to the shared canvas, and Paint
 * then draws the circle, the optional glyph and the caption in that order; a grid painting its
 * cells reaches the same Paint through WMPaint. The geometry is a chain: the circle's rectangle
 * gives the caption's, and the caption's gives the glyph's. Mouse, focus and check messages mostly
 * just invalidate, and over a transparent parent they also mark the pixels behind.
 */
#include "buttons/kxradiobutton.h"

#include "buttons/kxglyph_internal.h"
#include "buttons/kxradiogroup.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/text.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>

namespace velmora {

// ---- TkxWinButtonIndents

TkxWinButtonIndents::TkxWinButtonIndents(TComponent* Owner) : FWinControl(dynamic_cast<TWinControl*>(Owner)) {}

// The constructor finds the control by a cast, so an owner that is no windowed control leaves the
// pointer null; the setters then store their value and repaint nothing.
void TkxWinButtonIndents::Changed() {
    if (FWinControl) Repaint(FWinControl);
}

void TkxWinButtonIndents::SetButtonX(Integer Value) {
    FIndentBX = Value;
    Changed();
}

void TkxWinButtonIndents::SetButtonY(Integer Value) {
    FIndentBY = Value;
    Changed();
}

void TkxWinButtonIndents::SetTextX(Integer Value) {
    FIndentTX = Value;
    Changed();
}

void TkxWinButtonIndents::SetTextY(Integer Value) {
    FIndentTY = Value;
    Changed();
}

// Copies through the setters, so the target repaints under its new indents. Any other kind of
// source is left to the inherited method.
void TkxWinButtonIndents::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TkxWinButtonIndents*>(Source)) {
        SetButtonX(other->FIndentBX);
        SetButtonY(other->FIndentBY);
        SetTextX(other->FIndentTX);
        SetTextY(other->FIndentTY);
        return;
    }
    inherited::Assign(Source);
}

// Only marks the control for painting, so the four calls made by one Assign do not each paint on
// the spot.
void TkxWinButtonIndents::Repaint(TWinControl* Control) {
    if (Control) Control->Invalidate();
}

VELMORA_PUBLISHED(TkxWinButtonIndents) {
    r.Property(u"ButtonX", &TkxWinButtonIndents::GetButtonX, &TkxWinButtonIndents::SetButtonX).Default(0);
    r.Property(u"ButtonY", &TkxWinButtonIndents::GetButtonY, &TkxWinButtonIndents::SetButtonY).Default(0);
    r.Property(u"TextX", &TkxWinButtonIndents::GetTextX, &TkxWinButtonIndents::SetTextX).Default(0);
    r.Property(u"TextY", &TkxWinButtonIndents::GetTextY, &TkxWinButtonIndents::SetTextY).Default(0);
}

// ---- TkxCustomRadioButton

using namespace kxglyph;

namespace {
// Rounds a half to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4. An image 16 wide at factor 1.3333334 becomes 21.
Integer RoundEven(double V) { return Integer(std::nearbyint(V)); }
} // namespace

VELMORA_MESSAGES(TkxCustomRadioButton) {
    m.On(CN_DRAWITEM, &TkxCustomRadioButton::CNDrawItem);
    m.On(CN_KEYDOWN, &TkxCustomRadioButton::CNKeyDown);
    m.On(CM_DIALOGCHAR, &TkxCustomRadioButton::CMDialogChar);
    m.On(WM_PAINT, &TkxCustomRadioButton::WMPaint);
    m.On(WM_ERASEBKGND, &TkxCustomRadioButton::WMEraseBkgnd);
    m.On(CM_ENTER, &TkxCustomRadioButton::CMEnter);
    m.On(CM_EXIT, &TkxCustomRadioButton::CMExit);
    m.On(CM_TEXTCHANGED, &TkxCustomRadioButton::CMTextChanged);
    m.On(CM_MOUSEENTER, &TkxCustomRadioButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxCustomRadioButton::CMMouseLeave);
    m.On(BM_SETCHECK, &TkxCustomRadioButton::BMSetCheck);
    m.On(WM_LBUTTONDOWN, &TkxCustomRadioButton::WMLButtonDown);
}

// The comma expression runs the style set-up before the base constructor. The frame and the
// indents are made in the body, so code called from the base constructor cannot use them yet.
TkxCustomRadioButton::TkxCustomRadioButton(TComponent* AOwner)
    : TRadioButton((TkxIntl::InitStyleColorsAndFonts(), AOwner)) {
    FFrame = std::make_unique<TkxEditFrame>(this);
    FIndents = std::make_unique<TkxWinButtonIndents>(this);
    FValueChecked = u"True";
    FValueUnchecked = u"False";
    SetTabStop(false);
    FControlStyle.Include(csOverrideStylePaint);
}

TkxCustomRadioButton::~TkxCustomRadioButton() = default;

void TkxCustomRadioButton::SetAlwaysTransparent(Boolean Value) {
    FAlwaysTransparent = Value;
    Invalidate();
}

void TkxCustomRadioButton::SetShowFocusRect(Boolean Value) {
    FShowFocusRect = Value;
    Invalidate();
}

// Makes one setter for each image list. The control does not own the list: FreeNotification has
// the list report its destruction, and Notification then clears the field, which would otherwise
// keep a dangling pointer.
#define VELMORA_LIST_SETTER(Name, Field)                                                                   \
    void TkxCustomRadioButton::Set##Name(TCustomImageList* Value) {                                        \
        Field = Value;                                                                                     \
        if (Value) Value->FreeNotification(this);                                                          \
        Invalidate();                                                                                      \
    }
VELMORA_LIST_SETTER(Images, FImages)
VELMORA_LIST_SETTER(Images150, FImages150)
VELMORA_LIST_SETTER(Images200, FImages200)
VELMORA_LIST_SETTER(GlyphImages, FGlyphImages)
VELMORA_LIST_SETTER(GlyphImages150, FGlyphImages150)
VELMORA_LIST_SETTER(GlyphImages200, FGlyphImages200)
#undef VELMORA_LIST_SETTER

void TkxCustomRadioButton::SetImagesAutoScale(Boolean Value) {
    FImagesAutoScale = Value;
    Invalidate();
}

void TkxCustomRadioButton::SetGlyphImagesAutoScale(Boolean Value) {
    FGlyphImagesAutoScale = Value;
    Invalidate();
}

void TkxCustomRadioButton::SetWordWrap(Boolean Value) {
    FWordWrap = Value;
    Invalidate();
}

// The inherited setter can move the tab stop along with the check, so inside a radio group it is
// cleared afterwards. Clearing it first would have no lasting effect.
void TkxCustomRadioButton::SetChecked(bool Value) {
    inherited::SetChecked(Value);
    if (kxIsClass(GetParent(), u"TkxCustomRadioGroup")) SetTabStop(false);
}

// The loop does not stop at the first match, because one list may have been set in several of the
// six fields.
void TkxCustomRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    for (TCustomImageList** list :
         {&FImages, &FImages150, &FImages200, &FGlyphImages, &FGlyphImages150, &FGlyphImages200})
        if (*list == AComponent) *list = nullptr;
}

// Made on first use. While a draw request is served the canvas works on a borrowed device context,
// set and taken back by DrawItem or WMPaint; at other times the geometry methods use it for
// measuring text.
TCanvas* TkxCustomRadioButton::GetCanvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    return FCanvas.get();
}

// Two images are the minimum because PaintCheckbox draws index 0 for unchecked and index 1 for
// checked. A list with a single image does not count here.
Boolean TkxCustomRadioButton::HaveImage() const {
    for (TCustomImageList* list : {FImages, FImages200, FImages150})
        if (list && list->GetCount() >= 2) return true;
    return false;
}

Boolean TkxCustomRadioButton::HaveGlyphImage() const {
    for (TCustomImageList* list : {FGlyphImages, FGlyphImages150, FGlyphImages200})
        if (list && list->GetCount() >= 1) return true;
    return false;
}

// Picks the list for the screen and the factor that brings it to size. At 192 pixels per inch the
// 200 list is used as it is, else the 150 list by 1.3333334, else the 100 list by 2. At 144 it is
// the 150 list, or the 100 list by 1.5. At 120 the 100 list keeps factor 1. The result is null
// when the last choice is unset too, so callers must test it.
TCustomImageList* TkxCustomRadioButton::EffectiveGlyphImages(double& Factor) const {
    const Integer ppi = ScreenPPI();
    const double f = ppi / 96.0;
    TCustomImageList* list = nullptr;
    Factor = 1;
    if (f >= 2) {
        list = FGlyphImages200;
        // The comma keeps both assignments under the condition, here and in the lines like it;
        // splitting them without braces would change the factor even when a list was found.
        if (!list) list = FGlyphImages150, Factor = 1.3333334f;
    } else if (f >= 1.5) {
        list = FGlyphImages150;
        if (!list) list = FGlyphImages, Factor = 1.5;
    } else {
        list = FGlyphImages;
        if (!list) list = FGlyphImages200, Factor = ppi / 192.0;
    }
    if (!list) list = FGlyphImages, Factor = ppi / 96.0;
    // A virtual image list is taken at its own size, so the factor is dropped.
    if (IsVirtualList(list)) Factor = 1;
    return list;
}

Boolean TkxCustomRadioButton::IsTransparentEffective() const {
    return FFrame->GetTransparent() && FFrame->IsFrameEffective();
}

Boolean TkxCustomRadioButton::IsPaintingCopy() const { return kxInPaintCopyState(FControlState); }

Boolean TkxCustomRadioButton::InGrid() const {
    TWinControl* parent = GetParent();
    return parent && IsInGrid(parent);
}

// The parent decides whether themes are used, so the button matches its surroundings; without a
// parent the button is asked itself.
Boolean TkxCustomRadioButton::ParentUsesThemes() { return kxUseThemes(GetParent() ? GetParent() : this); }

// Asks the parent which direct child lies under the cursor, so a sibling on top of the button
// counts as outside. Both windows must exist, else the answer is false.
Boolean TkxCustomRadioButton::IsMouseInControl() {
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated() || !HandleAllocated()) return false;
    return ChildWindowFromPoint(parent->GetHandle(), parent->ScreenToClient(kxGetCursorPos())) == GetHandle();
}

void TkxCustomRadioButton::PaintBorder() {
    if (HandleAllocated() && FFrame->GetEnabled()) FFrame->NCPaint(Focused(), FAlwaysTransparent, nullptr);
}

// ---- geometry

void TkxCustomRadioButton::ComputeImageRect(TRect& Rect) {
    const Integer ppi = ScreenPPI();
    Integer w, h;
    if (FImages && FImages->GetCount() > 0) {
        w = FImages->GetWidth();
        h = FImages->GetHeight();
        if (ppi > 96) {
            w = kxAdjustPixels(w, 96);
            h = kxAdjustPixels(h, 96);
        }
    } else if (ppi <= 96) {
        w = h = 13;
    } else {
        w = TkxIntl::CheckWidth;
        h = TkxIntl::CheckHeight;
    }
    const Integer hw = w / 2, hh = h / 2;
    Integer x0 = FIndents->GetButtonX();
    // A left focus border needs the first pixel, so the circle starts at 1 or further in.
    if (FFrame->GetEnabled() && FFrame->GetFocusBorders().Contains(efLeftBorder)) x0 = std::max(x0, 1);
    const Integer cx = GetAlignment() == taRightJustify ? x0 + hw : GetClientWidth() - x0 - hw - 2;
    const Integer cy = GetHeight() / 2, by = FIndents->GetButtonY();
    // Halves are integers and one pixel is added at the far side, so an odd 13 keeps its size
    // while an even 16 spans 17.
    Rect = TRect{cx - hw, cy + by - hh, cx + hw + 1, cy + by + hh + 1};
}

void TkxCustomRadioButton::ComputeTextRect(TRect& Rect) {
    TRect image;
    ComputeImageRect(image);
    const Integer gap = kxAdjustPixels(2, 96);
    // The caption starts after the circle for taRightJustify, else it starts at the left edge and
    // is measured against the circle's left side.
    TRect r = GetAlignment() == taRightJustify ? TRect{image.Right + gap + FIndents->GetTextX(), 0, GetWidth(), GetHeight()}
                                                : TRect{gap + FIndents->GetTextX(), 0, image.Left, GetHeight()};
    double factor = 1;
    // Leaves room for the glyph between circle and caption. ComputeGlyphRect steps back over the
    // same distance, so the two sums must stay equal.
    if (TCustomImageList* list = EffectiveGlyphImages(factor)) r.Left += gap + RoundEven(list->GetWidth() * factor);
    // With this flag the text is measured and not drawn. Word wrap keeps the width and lets the
    // height grow; without it the right side moves to fit the text.
    UINT flags = DT_CALCRECT;
    if (FWordWrap) flags |= DT_WORDBREAK | DT_EDITCONTROL;
    TCanvas* canvas = GetCanvas();
    // Measuring needs the control's own font, since painting may have left another one on the
    // canvas.
    canvas->GetFont()->Assign(GetFont());
    TRect measured = r;
    DrawTextEx(canvas->GetHandle(), GetCaption(), measured, flags);
    const Integer textHeight = measured.Bottom - measured.Top;
    // Only the height is centred: a client height of 21 and a text height of 13 give 4 to 17,
    // which TextY then shifts as a whole.
    r.Top = (GetClientHeight() - textHeight) / 2 + FIndents->GetTextY();
    r.Bottom = r.Top + textHeight;
    r.Right = measured.Right;
    Rect = r;
}

void TkxCustomRadioButton::ComputeGlyphRect(TRect& Rect) {
    ComputeTextRect(Rect);
    double factor = 1;
    TCustomImageList* list = EffectiveGlyphImages(factor);
    // Without a list, or with a button index beyond it, the caller gets the caption's rectangle
    // unchanged.
    if (!list || GetButtonIndex() >= list->GetCount()) return;
    Rect.Right = Rect.Left;
    // Takes the space that ComputeTextRect kept free. A caption starting at 35, a gap of 2 and a
    // glyph 16 wide give 17 to 35, so the gap is part of the rectangle. The glyph is centred on
    // the client height and ignores TextY.
    Rect.Left = Rect.Left - (kxAdjustPixels(2, 96) + RoundEven(list->GetWidth() * factor));
    const Integer h = RoundEven(list->GetHeight() * factor);
    Rect.Top = (GetClientHeight() - h) / 2;
    Rect.Bottom = Rect.Top + h;
}

// ---- painting

void TkxCustomRadioButton::DrawItem(const TDrawItemStruct& DrawItemStruct) {
    TCanvas* canvas = GetCanvas();
    // The context belongs to the draw request and is valid only while that is handled, so it is
    // taken off the canvas on the normal path and on an exception alike.
    canvas->SetHandle(DrawItemStruct.hDC);
    try {
        Paint();
        PaintBorder();
    } catch (...) {
        canvas->SetHandle(nullptr);
        throw;
    }
    canvas->SetHandle(nullptr);
}

void TkxCustomRadioButton::Paint() {
    TCanvas* canvas = GetCanvas();
    // A transparent button turns solid while it has the focus, unless AlwaysTransparent is set.
    const bool transparentNow = IsTransparentEffective() && (!Focused() || FAlwaysTransparent);
    if (!transparentNow && !IsPaintingCopy()) {
        canvas->GetBrush()->SetColor(GetColor());
        // The last brush colour wins over the frame's colour for the unfocused state, and both win
        // over Color.
        if (GetLastBrushColor() != clNone) canvas->GetBrush()->SetColor(GetLastBrushColor());
        else if (!IsTransparentEffective() && !Focused() && FFrame->GetNonFocusColor() != clNone)
            canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
        // Under themes the background has already been laid down by WMEraseBkgnd, so filling here
        // would cover it.
        if (!ParentUsesThemes()) canvas->FillRect(GetClientRect());
    }
    PaintCheckbox();
    PaintTextGlyph();
    PaintText();
}

// Disabled comes before pressed, and pressed before hot. In the paint-copy state the cursor is not
// asked, since the picture goes into a cell and not to where the control stands.
TThemedButton TkxCustomRadioButton::GetRadioButtonThemeStyle(Boolean Pressed) {
    const bool checked = GetEffectiveChecked();
    if (!GetEnabled()) return checked ? tbRadioButtonCheckedDisabled : tbRadioButtonUncheckedDisabled;
    const bool hot = !IsPaintingCopy() && IsMouseInControl();
    if (Pressed) return checked ? tbRadioButtonCheckedPressed : tbRadioButtonUncheckedPressed;
    if (hot) return checked ? tbRadioButtonCheckedHot : tbRadioButtonUncheckedHot;
    return checked ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
}

Boolean TkxCustomRadioButton::PushedNow(const TRect& Glyph) {
    const bool copy = IsPaintingCopy();
    // The high bit of the key state means the button is down now. In a grid only the circle with a
    // margin of 3 pixels counts, the same margin that WMLButtonDown accepts; elsewhere the whole
    // control does.
    if ((GetKeyState(VK_LBUTTON) & 0x8000) && Focused() && !copy) {
        if (InGrid()) {
            TRect g = Glyph;
            InflateBy(g, 3);
            if (g.Contains(ScreenToClient(kxGetCursorPos()))) return true;
        } else if (IsMouseInControl()) {
            return true;
        }
    }
    // The flag tells that the key went down in this control and the key state that it is still
    // held; both are needed to show the circle pressed.
    return SpaceKeyPressed && (GetKeyState(VK_SPACE) & 0x8000) && Focused() && !copy;
}

// Follows the same order of lists and factors as EffectiveGlyphImages, which measures the glyph.
// Change both together, or the space kept for a glyph will no longer fit what is drawn.
void TkxCustomRadioButton::DrawFromLists(const TRect& R, Integer Index, TCustomImageList* L100, TCustomImageList* L150,
                                         TCustomImageList* L200, Boolean AutoScale) {
    const Integer ppi = ScreenPPI();
    const double f = ppi / 96.0;
    TCustomImageList* list = nullptr;
    double factor = 1;
    if (f >= 2) {
        // A list made for this resolution is drawn at its own size, so scaling is switched off for
        // it and stays on only for a substitute.
        list = L200, AutoScale = list ? false : AutoScale;
        if (!list) list = L150, factor = 1.3333334f;
    } else if (f >= 1.5) {
        list = L150, AutoScale = list ? false : AutoScale;
        if (!list) list = L100, factor = 1.5;
    } else {
        list = L100;
        if (!list) list = L200, factor = ppi / 192.0;
    }
    if (!list) list = L100, factor = ppi / 96.0;
    if (!list) return;
    DrawListImage(GetCanvas(), R, list, Index, factor, AutoScale);
}

void TkxCustomRadioButton::PaintCheckbox() {
    TCanvas* canvas = GetCanvas();
    TRect r;
    ComputeImageRect(r);
    if (UseRightToLeftAlignment()) {
        // Mirrors the circle for right-to-left reading: a left side of 0 in a client width of 100
        // gives 87 to 100. The right side is set first because the left one is derived from it.
        r.Right = GetClientWidth() - r.Left;
        r.Left = r.Right - 13;
    }
    UINT flags = DFCS_BUTTONRADIO;
    if (GetEffectiveChecked()) flags |= DFCS_CHECKED;
    // Comes after the mirroring, because the test inside a grid compares the cursor with the
    // rectangle as it is drawn.
    const bool pushed = PushedNow(r);
    if (pushed) flags |= DFCS_PUSHED;
    // Images replace the circle completely: only the checked state selects the picture, and the
    // pressed, hot and disabled looks are not drawn.
    if (HaveImage()) {
        DrawFromLists(r, GetEffectiveChecked() ? 1 : 0, FImages, FImages150, FImages200, FImagesAutoScale);
        return;
    }
    if (!GetEnabled()) flags |= DFCS_INACTIVE;
    HDC dc = canvas->GetHandle();
    if (ParentUsesThemes()) {
        TCustomStyleServices* style = StyleServices();
        // With a custom style active and the high-resolution settings enabled, the circle is drawn
        // by the system style instead.
        if (TStyleManager::IsCustomStyleActive() && kxInternational && kxInternational->GetHiResSettings()->IsEnabled())
            style = TStyleManager::SystemStyle();
        const TThemedElementDetails details = style->GetElementDetails(GetRadioButtonThemeStyle(pushed));
        if (ScreenPPI() > 96) {
            TSize size{13, 13};
            // Above 96 pixels per inch the element is drawn at its actual size, centred in the
            // rectangle, and not stretched to it. The size falls back to 13 by 13 when the style
            // cannot tell: in a rectangle 21 wide that leaves 4 pixels before it.
            if (!style->GetElementSize(dc, style->GetElementDetails(tbCheckBoxCheckedNormal), Rect(0, 0, 20, 20), esActual,
                                       size))
                size = TSize{13, 13};
            const Integer dx = (r.Right - r.Left - size.cx) / 2, dy = (r.Bottom - r.Top - size.cy) / 2;
            style->DrawElement(dc, details, Bounds(r.Left + dx, r.Top + dy, size.cx, size.cy));
        } else {
            style->DrawElement(dc, details, r);
        }
    } else {
        // The collected state flags serve this classic drawing only; the themed branch takes its
        // state from GetRadioButtonThemeStyle.
        DrawFrameControl(dc, r, DFC_BUTTON, flags);
    }
}

void TkxCustomRadioButton::PaintTextGlyph() {
    if (!HaveGlyphImage()) return;
    TRect r;
    ComputeGlyphRect(r);
    DrawFromLists(r, GetButtonIndex(), FGlyphImages, FGlyphImages150, FGlyphImages200, FGlyphImagesAutoScale);
}

void TkxCustomRadioButton::PaintText() {
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    TRect r;
    ComputeTextRect(r);
    const Integer clientWidth = GetClientWidth();
    if (UseRightToLeftAlignment()) {
        // Both sides are computed before either is stored, as each needs the old values: 15 to 60
        // in a client width of 100 becomes 40 to 85.
        const Integer left = clientWidth - r.Right, right = clientWidth - r.Left;
        r.Left = left;
        r.Right = right;
    }
    const String caption = GetCaption();
    const bool shows = !caption.empty() && GetShowText();
    const bool copy = IsPaintingCopy();
    if (Focused() && FShowFocusRect && (shows || HaveGlyphImage()) && !copy) {
        TRect fr;
        if (shows) {
            // Stands 2 pixels outside the caption. The smaller right side wins, so a wrapped
            // caption, whose full text is wider than its rectangle, does not stretch the focus
            // rectangle.
            fr = TRect{r.Left - 2, r.Top - 2, std::min(r.Right + 2, canvas->TextWidth(caption) + r.Left + 2), r.Bottom + 2};
        } else {
            ComputeGlyphRect(fr);
        }
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FrameRect(fr);
        // The focus rectangle is drawn by inverting pixels, so the context is first put to black
        // on white and does not keep colours from earlier drawing.
        canvas->GetBrush()->SetColor(clWhite);
        canvas->GetFont()->SetColor(clBlack);
        SetTextColor(canvas->GetHandle(), ColorToRGB(clBlack));
        SetBkColor(canvas->GetHandle(), ColorToRGB(clWhite));
        canvas->DrawFocusRect(fr);
    }
    // Leaves only after the focus rectangle, so a button with a glyph and no visible caption still
    // shows its focus.
    if (!shows) return;
    r.Bottom += 2;
    canvas->GetFont()->SetColor(GetFont()->GetColor());
    TWinControl* group = GetParent();
    bool highlight = false;
    if (InGrid() && kxIsClass(group, u"TkxCustomRadioGroup") && !copy) {
        bool buttonFocused = false;
        // The focus may sit on any button of the group, on the group or on the group's parent; in
        // each case all captions of the group take the highlight colour. Children that are not
        // windowed controls are skipped.
        for (Integer i = 0; i < group->GetControlCount(); ++i) {
            auto* w = dynamic_cast<TWinControl*>(group->GetControls(i));
            if (w && w->Focused()) buttonFocused = true;
        }
        highlight = buttonFocused || group->Focused() || (group->GetParent() && group->GetParent()->Focused());
    }
    // The last assignment wins: highlight, then the paint-copy colour, then, for an unfocused
    // button, the frame's own font colours. Of those two the transparent one goes first.
    if (highlight) canvas->GetFont()->SetColor(clHighlightText);
    if (GetPaintCopyTextColor() != clNone) canvas->GetFont()->SetColor(GetPaintCopyTextColor());
    if (!Focused()) {
        if (IsTransparentEffective() && FFrame->GetNonFocusTransparentFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
        else if (FFrame->GetEnabled() && FFrame->GetNonFocusFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());
    }
    UINT flags = FWordWrap ? DT_WORDBREAK | DT_EDITCONTROL : 0;
    const bool themed = ParentUsesThemes();
    // Takes its rectangle by value, so the shadow and the caption can each be drawn without
    // disturbing the caller's. The transparent background mode keeps what lies under the letters.
    auto plainText = [&](TRect R) {
        HDC dc = canvas->GetHandle();
        SetTextColor(dc, ColorToRGB(canvas->GetFont()->GetColor()));
        SetBkMode(dc, TRANSPARENT);
        DrawTextEx(dc, caption, R, flags);
    };
    const bool disabled = !GetEnabled() || (GetParent() && !GetParent()->GetEnabled());
    // The classic disabled look is two passes: a light copy one pixel down and right, then the
    // grey caption over it. The order matters, because the second must cover the first.
    if (disabled && !themed) {
        TRect shadow = r;
        OffsetBy(shadow, 1, 1);
        canvas->GetFont()->SetColor(clBtnHighlight);
        plainText(shadow);
        canvas->GetFont()->SetColor(clGrayText);
    }
    // Themed text takes its colour from the theme element and not from the canvas font, so
    // highlighted or copied captions in a grid are drawn plainly to keep the colours chosen above.
    if (!themed || (InGrid() && (highlight || copy))) {
        plainText(r);
    } else {
        StyleServices()->DrawText(canvas->GetHandle(), StyleServices()->GetElementDetails(GetRadioButtonThemeStyle(false)),
                                  caption, r, 0u);
    }
}

// Marks areas on the grandparent's window, for the case where the parent is transparent as well
// and the visible background is painted further back. Without a grandparent window it does
// nothing.
void TkxCustomRadioButton::TransparentInvalidate(TkxTransparentRegions Regions) {
    if (!HandleAllocated() || !GetParent()) return;
    TWinControl* behind = GetParent()->GetParent();
    if (!behind || !behind->HandleAllocated()) return;
    HWND w = behind->GetHandle();
    auto mapped = [&](TRect R) {
        // Goes through screen coordinates, as two windows lie between. A point 15,4 in a button at
        // 10,20 inside a parent at 100,50 becomes 125,74, when neither window has a border.
        TPoint tl = behind->ScreenToClient(ClientToScreen(R.TopLeft()));
        return TRect{tl.X, tl.Y, tl.X + R.Width(), tl.Y + R.Height()};
    };
    if (Regions.Contains(kxtrText)) {
        TRect t;
        ComputeTextRect(t);
        TRect m = mapped(t);
        // The 2 pixels cover the focus rectangle, which PaintText draws that far outside the
        // caption.
        InflateBy(m, 2);
        InvalidateRect(w, &m, false);
    }
    if (Regions.Contains(kxtrIcon) && FImages) {
        TRect i;
        ComputeImageRect(i);
        TRect m = mapped(i);
        InvalidateRect(w, &m, false);
    }
    if (Regions.Contains(kxtrBorder)) {
        TRect b = GetBoundsRect();
        // The bounds are relative to the parent, so adding the parent's position gives the
        // grandparent's coordinates.
        OffsetBy(b, GetParent()->GetLeft(), GetParent()->GetTop());
        TRect inner = b;
        InflateBy(inner, -2);
        ValidateRect(w, &inner);
        InvalidateRect(w, &b, false);
    }
}

// ---- window and messages

void TkxCustomRadioButton::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The low bits hold one button type and are not independent flags, so bits of the old type are
    // cleared before BS_OWNERDRAW goes in. That type makes the system ask for drawing, which
    // arrives as CN_DRAWITEM.
    Params.Style = (Params.Style & ~DWORD(0x5)) | BS_OWNERDRAW;
    if (IsTransparentEffective()) Params.ExStyle |= WS_EX_TRANSPARENT;
    // Without these class styles a change of size no longer invalidates the whole window by
    // itself.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TkxCustomRadioButton::CreateWnd() {
    inherited::CreateWnd();
    // Acts on the parent's window and not on this one, and is repeated whenever the button's
    // window is made again.
    if (IsTransparentEffective() && GetParent()) kxDisableParentClipping(GetParent());
}

void TkxCustomRadioButton::CNDrawItem(TWMDrawItem& Message) {
    // Nothing is painted during destruction, when the objects that painting relies on are being
    // taken down.
    if (FComponentState.Contains(csDestroying)) return;
    DrawItem(*Message.DrawItemStruct());
    Message.Result = 1;
}

void TkxCustomRadioButton::CNKeyDown(TWMKeyDown& Message) {
    // Set before the inherited handling, so a repaint caused by it already finds the flag; KeyUp
    // and CMEnter clear it.
    if (Message.CharCode() == VK_SPACE && !FComponentState.Contains(csDesigning)) SpaceKeyPressed = true;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioButton::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) SpaceKeyPressed = false;
    inherited::KeyUp(Key, Shift);
}

void TkxCustomRadioButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && CanFocus()) {
        SetFocus();
        // The focus can be refused, for instance when the control being left objects, and then the
        // button stays unchecked. The key still counts as handled.
        if (Focused()) SetChecked(true);
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioButton::WMPaint(TWMPaint& Message) {
    // A grid painting its cells passes its own context in the message. The content is drawn there
    // without the frame, and the inherited painting of the window is left out.
    if (FControlState.Contains(csPaintCopy)) {
        TCanvas* canvas = GetCanvas();
        canvas->SetHandle(Message.DC());
        try {
            Paint();
        } catch (...) {
            canvas->SetHandle(nullptr);
            throw;
        }
        canvas->SetHandle(nullptr);
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
    PaintBorder();
}

void TkxCustomRadioButton::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    TWinControl* parent = GetParent();
    // Covers the moments when a host is painting rows, as well as transparency. AlwaysTransparent
    // alone is enough here, even with the focus; an ordinary transparent button is erased again
    // once it is focused.
    const bool hostCopy = parent && (IsInkxObjectViewPaint(parent) || IsInkxGridPaint(parent));
    if (hostCopy || (IsTransparentEffective() && !Focused()) || FAlwaysTransparent) {
        if (FComponentState.Contains(csDesigning)) {
            VELMORA_INHERITED_MESSAGE(Message);
            return;
        }
        Message.Result = 1;
        return;
    }
    if (ParentUsesThemes()) {
        if (parent && kxIsClass(parent, u"TCustomGrid")) {
            TCanvas temp;
            temp.SetHandle(Message.DC());
            temp.GetBrush()->SetColor(GetColor());
            temp.FillRect(GetClientRect());
            // The context belongs to the message, so it is detached before the temporary canvas
            // goes out of scope.
            temp.SetHandle(nullptr);
        } else {
            StyleServices()->DrawParentBackground(GetHandle(), Message.DC(), nullptr, false);
        }
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioButton::CMEnter(TCMEnter& Message) {
    // The key may have been released in another control, whose KeyUp does not reach this one, so a
    // stale flag is dropped on entry.
    SpaceKeyPressed = false;
    if (IsTransparentEffective() && FAlwaysTransparent) kxParentInvalidate(this, false);
    Invalidate();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioButton::CMExit(TCMExit& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (IsTransparentEffective()) {
        TWinControl* parent = GetParent();
        // When the parent's window is transparent too, its pixels come from behind it, and just
        // the affected regions are marked there. Otherwise marking the parent is enough. The
        // button itself is invalidated in both cases.
        if (parent && parent->HandleAllocated() && (GetWindowLong(parent->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)) {
            TkxTransparentRegions regions{kxtrIcon};
            if (FShowFocusRect) regions.Include(kxtrText);
            if (FFrame->IsFrameEffective()) regions.Include(kxtrBorder);
            TransparentInvalidate(regions);
        } else {
            kxParentInvalidate(this, true);
        }
    }
    Invalidate();
}

void TkxCustomRadioButton::CMTextChanged(TMessage& Message) {
    if (FFrame->GetTransparent() && (!Focused() || FAlwaysTransparent))
        FFrame->RefreshTransparentText(false, false, false, false);
    VELMORA_INHERITED_MESSAGE(Message);
}

// The events fire from DoMouseEnter and DoMouseLeave (where a handler's
// exception is swallowed), not from the inherited handling.
void TkxCustomRadioButton::CMMouseEnter(TMessage& Message) {
    kxglyph::WithEventHeld(OnMouseEnter, [&] { VELMORA_INHERITED_MESSAGE(Message); });
    // A nonzero value means that the message was passed up from a child control, so it is not an
    // entry into the button itself.
    if (Message.LParam == 0) DoMouseEnter();
}

void TkxCustomRadioButton::CMMouseLeave(TMessage& Message) {
    kxglyph::WithEventHeld(OnMouseLeave, [&] { VELMORA_INHERITED_MESSAGE(Message); });
    if (Message.LParam != 0) return;
    // A leave message that arrives while the cursor is still over the client area is ignored,
    // which avoids flicker between the hot and normal looks.
    if (GetClientRect().Contains(ScreenToClient(kxGetCursorPos()))) return;
    DoMouseLeave();
}

void TkxCustomRadioButton::DoMouseEnter() {
    if (!kxglyph::FireQuietly(OnMouseEnter, this)) return;
    if (ParentUsesThemes()) Invalidate();
    // The focused edge is drawn straight onto the canvas and is not remembered; DoMouseLeave
    // removes it by invalidating under the same frame conditions.
    if (FFrame->IsFrameEffective() && !Focused() && FFrame->GetMouseEnterSameAsFocus() && HandleAllocated())
        kxDrawEdge(this, FFrame.get(), GetCanvas(), true);
}

void TkxCustomRadioButton::DoMouseLeave() {
    if (!kxglyph::FireQuietly(OnMouseLeave, this)) return;
    if (ParentUsesThemes()) Invalidate();
    if (FFrame->IsFrameEffective() && !Focused() && FFrame->GetMouseEnterSameAsFocus()) {
        FFrame->RefreshTransparentText(false, false, false, false);
        Invalidate();
        if (FFrame->GetTransparent()) TransparentInvalidate({kxtrBorder, kxtrIcon});
    }
}

void TkxCustomRadioButton::BMSetCheck(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (IsTransparentEffective()) {
        TWinControl* parent = GetParent();
        if (parent && parent->HandleAllocated() && (GetWindowLong(parent->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)) {
            // The focus rectangle surrounds the caption, so with it showing the text area must be
            // refreshed along with the circle.
            if (Focused() && FShowFocusRect) TransparentInvalidate({kxtrText, kxtrIcon});
            else TransparentInvalidate({kxtrIcon});
        } else {
            kxParentInvalidate(this, true);
        }
    }
    Invalidate();
}

// A press never leaves the button a tab stop of its own. Inside a grid a
// press away from the circle only focuses the button, unless the button's
// radio group takes any click.
void TkxCustomRadioButton::WMLButtonDown(TWMLButtonDown& Message) {
    SetTabStop(false);
    TWinControl* parent = GetParent();
    auto* group = dynamic_cast<TkxCustomRadioGroup*>(parent);
    if (parent && IsInGrid(parent) && !(group && group->GetAnyClickToggles())) {
        TRect g;
        ComputeImageRect(g);
        // A circle of 0,4 to 13,17 accepts presses from -3,1 to 16,20, so a press at 20,10 only
        // moves the focus. Returning early also skips the inherited handling, so such a press does
        // not check the button.
        g.Left -= 3, g.Top -= 3, g.Right += 3, g.Bottom += 3;
        if (!g.Contains(TPoint{Message.XPos(), Message.YPos()})) {
            if (CanFocus()) SetFocus();
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

VELMORA_PUBLISHED(TkxCustomRadioButton) {
    using T = TkxCustomRadioButton;
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    r.Property(u"Action", &T::GetPublishedAction, &T::SetAction);
    controlpublish::BiDi(r);
    // A button is made with its parent's colour: its own is written while
    // it has one.
    controlpublish::Color(r, true);
    r.Property(u"TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(false);
    r.Property(u"TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder);
    r.Event(u"OnEnter", &TWinControl::OnEnter);
    r.Event(u"OnExit", &TWinControl::OnExit);
    r.Event(u"OnKeyDown", &TWinControl::OnKeyDown);
    r.Event(u"OnKeyPress", &TWinControl::OnKeyPress);
    r.Event(u"OnKeyUp", &TWinControl::OnKeyUp);
    r.Property(u"Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    // Written through the class's own setter, so loading a stored value also clears the tab stop
    // inside a radio group.
    r.Property(u"Checked", &TRadioButton::GetChecked, &T::SetChecked).Default(false);
    r.Property(u"AlwaysTransparent", &T::GetAlwaysTransparent, &T::SetAlwaysTransparent).Default(false);
    r.Property(u"Indents", &T::GetIndents, &T::SetIndents);
    r.Property(u"ValueChecked", &T::GetValueChecked, &T::SetValueChecked);
    r.Property(u"ValueUnchecked", &T::GetValueUnchecked, &T::SetValueUnchecked);
    r.Property(u"ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect).Default(true);
    r.Property(u"ImagesAutoScale", &T::GetImagesAutoScale, &T::SetImagesAutoScale).Default(true);
    r.Property(u"Images", &T::GetImages, &T::SetImages);
    r.Property(u"Images150", &T::GetImages150, &T::SetImages150);
    r.Property(u"Images200", &T::GetImages200, &T::SetImages200);
    r.Property(u"GlyphImagesAutoScale", &T::GetGlyphImagesAutoScale, &T::SetGlyphImagesAutoScale).Default(true);
    r.Property(u"GlyphImages", &T::GetGlyphImages, &T::SetGlyphImages);
    r.Property(u"GlyphImages150", &T::GetGlyphImages150, &T::SetGlyphImages150);
    r.Property(u"GlyphImages200", &T::GetGlyphImages200, &T::SetGlyphImages200);
    r.Property(u"WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
    // Registered as public here and published by the descendant below.
    r.Property(u"Frame", &T::GetFrame, &T::SetFrame).Public();
}

VELMORA_PUBLISHED(TkxRadioButton) {
    r.Property(u"Frame", &TkxRadioButton::GetFrame, &TkxRadioButton::SetFrame);
}

VELMORA_INITIALIZATION(kxradiobutton, 1190) { RegisterClasses({TkxRadioButton::StaticClass()}); }

} // namespace velmora
