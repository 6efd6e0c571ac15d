/*
 * Draws an owner-drawn check box with its own glyph, caption and frame, and binds it to a database
 * field in a derived class. A draw request from Windows runs through DrawItem to Paint, which lays
 * down background, glyph, text and focus rectangle; the glyph rectangle computed for painting also
 * serves mouse hits. A click toggles the box through the button notification, or through mouse and
 * key release when it sits in a grid. The data link turns a field change into a state and writes
 * the state back when the record is updated. When a host paints copies of the control, the state
 * comes from the row's field and not from the live control.
 */
#include "buttons/kxcheckbox.h"

#include "buttons/kxglyph_internal.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/controlpublish.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

using namespace kxglyph;

// Zero until the unit's initialization registers the message; the system assigns the number at run
// time, so it cannot be a constant.
UINT WM_EXPANDBUTTONDROPDOWN = 0;

namespace {

// The entries of a ";"-separated value list, each trimmed of blanks and
// control characters; an empty list has none.
std::vector<String> ValueEntries(const String& List) {
    std::vector<String> entries;
    if (List.empty()) return entries;
    size_t start = 0;
    for (;;) {
        // "Yes; Y;" yields "Yes", "Y" and, after the last semicolon, an empty entry. Such an empty
        // entry makes a blank field text match the list.
        const size_t semi = List.find(u';', start);
        entries.push_back(Trim(List.substr(start, semi == String::npos ? String::npos : semi - start)));
        if (semi == String::npos) break;
        start = semi + 1;
    }
    return entries;
}

// A list may name several accepted spellings, but only the first is ever written to the field.
String FirstEntry(const String& List) {
    const std::vector<String> entries = ValueEntries(List);
    return entries.empty() ? String() : entries.front();
}

// Whether the grid's option set holds Option, read by name (the grid lives
// above this layer).
Boolean GridHasOption(TObject* Grid, const String& Option) {
    if (!Grid || !GetPropInfo(Grid, u"Options")) return false;
    // Commas around both the set and the option make only whole names match, so an option is not
    // found inside a longer name that begins with it.
    const String set = u"," + GetSetProp(Grid, u"Options") + u",";
    return set.find(u"," + Option + u",") != String::npos;
}

// The grid's PaintOptions.ActiveRecordColor, clNone when it has none.
TColor GridActiveRecordColor(TObject* Grid) {
    if (!Grid || !GetPropInfo(Grid, u"PaintOptions")) return clNone;
    TObject* options = GetObjectProp(Grid, u"PaintOptions");
    if (!options || !GetPropInfo(options, u"ActiveRecordColor")) return clNone;
    return TColor(GetOrdProp(options, u"ActiveRecordColor"));
}

} // namespace

// ---- TkxCustomCheckBox

VELMORA_MESSAGES(TkxCustomCheckBox) {
    m.On(CN_DRAWITEM, &TkxCustomCheckBox::CNDrawItem);
    m.On(CN_COMMAND, &TkxCustomCheckBox::CNCommand);
    m.On(CN_KEYDOWN, &TkxCustomCheckBox::CNKeyDown);
    m.On(WM_ERASEBKGND, &TkxCustomCheckBox::WMEraseBkgnd);
    m.On(WM_PAINT, &TkxCustomCheckBox::WMPaint);
    m.On(CM_ENTER, &TkxCustomCheckBox::CMEnter);
    m.On(WM_KILLFOCUS, &TkxCustomCheckBox::WMKillFocus);
    m.On(CM_TEXTCHANGED, &TkxCustomCheckBox::CMTextChanged);
    m.On(CM_MOUSEENTER, &TkxCustomCheckBox::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxCustomCheckBox::CMMouseLeave);
    m.On(BM_SETCHECK, &TkxCustomCheckBox::BMSetCheck);
    m.On(EM_GETMODIFY, &TkxCustomCheckBox::EMGetModify);
}

TkxCustomCheckBox::TkxCustomCheckBox(TComponent* AOwner) : TCustomCheckBox((TkxIntl::InitStyleColorsAndFonts(), AOwner)) {
    // The comma expression above prepares styles before the base class is built. Frame and indents
    // get this control as their owner and are used without null checks by the painting code, so
    // they must exist from here on.
    Patch = VarArrayCreate({0, 1}, varVariant);
    FFrame = std::make_unique<TkxEditFrame>(this);
    FIndents = std::make_unique<TkxWinButtonIndents>(this);
    FValueChecked = u"True";
    FValueUnchecked = u"False";
    // The system check size is measured only while both values are still zero; a size already
    // known is kept.
    if (CheckWidth == 0 && CheckHeight == 0) GetCheckSize(CheckWidth, CheckHeight);
}

// Takes the control off its controller, which would otherwise keep a pointer to a destroyed check
// box.
TkxCustomCheckBox::~TkxCustomCheckBox() { kxUpdateController(FController, nullptr, this); }

void TkxCustomCheckBox::GetCheckSize(Integer& ACheckWidth, Integer& ACheckHeight) {
    TkxIntl::GetCheckSize(ACheckWidth, ACheckHeight);
}

void TkxCustomCheckBox::SetAlwaysTransparent(Boolean Value) {
    FAlwaysTransparent = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetValueChecked(const String& Value) {
    FValueChecked = Value;
    // A new list can change which state the current field value stands for, so the state is worked
    // out again and not just repainted.
    DataChange(this);
}

void TkxCustomCheckBox::SetValueUnchecked(const String& Value) {
    FValueUnchecked = Value;
    DataChange(this);
}

String TkxCustomCheckBox::GetDisplayValueChecked() const {
    // Without a display text the value list itself is shown, whole: "Yes;Y" appears as "Yes;Y" and
    // not as its first entry.
    return FDisplayValueChecked.empty() ? FValueChecked : FDisplayValueChecked;
}

void TkxCustomCheckBox::SetDisplayValueChecked(const String& Value) {
    FDisplayValueChecked = Value;
    Invalidate();
}

String TkxCustomCheckBox::GetDisplayValueUnchecked() const {
    return FDisplayValueUnchecked.empty() ? FValueUnchecked : FDisplayValueUnchecked;
}

void TkxCustomCheckBox::SetDisplayValueUnchecked(const String& Value) {
    FDisplayValueUnchecked = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetShowFocusRect(Boolean Value) {
    FShowFocusRect = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetShowBoxAroundGlyph(Boolean Value) {
    FShowBoxAroundGlyph = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetDynamicCaption(Boolean Value) {
    FDynamicCaption = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // Asks to be told when the list is destroyed, so Notification can clear the pointer. A
    // replaced list stays registered, which does no harm because Notification compares it with the
    // lists in use.
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TkxCustomCheckBox::SetImages150(TCustomImageList* Value) {
    FImages150 = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TkxCustomCheckBox::SetImages200(TCustomImageList* Value) {
    FImages200 = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TkxCustomCheckBox::SetImagesAutoScale(Boolean Value) {
    FImagesAutoScale = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetWordWrap(Boolean Value) {
    FWordWrap = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetShowAsButton(Boolean Value) {
    FShowAsButton = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetNullAndBlankState(TCheckBoxState Value) {
    FNullAndBlankState = Value;
    // A null or unmatched field is shown in this state, so the field has to be evaluated again.
    DataChange(this);
}

void TkxCustomCheckBox::SetShowText(Boolean Value) {
    FShowText = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetCenterTextVertically(Boolean Value) {
    FCenterTextVertically = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetDisableThemes(Boolean Value) {
    FDisableThemes = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetTextAlignment(TAlignment Value) {
    FTextAlignment = Value;
    Invalidate();
}

void TkxCustomCheckBox::SetController(TkxController* Value) {
    if (FController != Value) kxUpdateController(FController, Value, this);
    if (Value) {
        // The controller's frame settings are copied even when the same controller is set again.
        // The window is recreated because CreateParams derives the extended style from the frame's
        // transparency.
        FFrame->Assign(Value->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

// The comparison ignores case, so "y" matches the list "Yes; Y". An empty list matches nothing,
// not even an empty value.
Boolean TkxCustomCheckBox::ValueMatch(const String& List, const String& Value) {
    for (const String& entry : ValueEntries(List))
        if (AnsiCompareText(entry, Value) == 0) return true;
    return false;
}

void TkxCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The tests are independent because one image list may serve more than one of these
    // properties; each pointer to it must be cleared.
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FImages150) FImages150 = nullptr;
    if (AComponent == FImages200) FImages200 = nullptr;
    if (AComponent == FController) FController = nullptr;
}

TCanvas* TkxCustomCheckBox::GetCanvas() {
    // Created on first use and then kept; its handle is lent to it by DrawItem or WMPaint for the
    // time of one painting.
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    return FCanvas.get();
}

Boolean TkxCustomCheckBox::IsTransparentEffective() const {
    return FFrame->GetTransparent() && FFrame->IsFrameEffective();
}

Boolean TkxCustomCheckBox::IsPaintingCopy() const { return kxInPaintCopyState(FControlState); }

Boolean TkxCustomCheckBox::UseThemesNow() { return kxUseThemes(this); }

String TkxCustomCheckBox::GetDisplayText() {
    // Only a painted copy works out the dynamic text from the field. The live control reads its
    // caption, which BMSetCheck keeps in step with the state.
    if (FDynamicCaption && IsPaintingCopy()) {
        switch (GetFieldState()) {
        case cbChecked: return GetDisplayValueChecked();
        case cbUnchecked: return GetDisplayValueUnchecked();
        case cbGrayed: return String();
        }
    }
    return GetCaption();
}

Boolean TkxCustomCheckBox::HaveImage() {
    TCustomImageList* list = GetImageList();
    // The main list counts only when it holds images, while the 150 and 200 lists count as soon as
    // they are assigned.
    return (list && list->GetCount() > 0) || FImages150 || FImages200;
}

// ---- geometry

void TkxCustomCheckBox::ComputeGlyphRect(TRect& Rect) {
    const Integer ppi = ScreenPPI();
    Integer w, h;
    TCustomImageList* list = GetImageList();
    if (list && list->GetCount() > 0) {
        w = list->GetWidth();
        h = list->GetHeight();
        // A virtual list's size is taken as it is; others are scaled up from 96 ppi.
        if (!IsVirtualList(list) && ppi > 96) {
            w = kxAdjustPixels(w, 96);
            h = kxAdjustPixels(h, 96);
        }
    } else if (ppi <= 96) {
        w = 13;
        h = 13;
    } else {
        w = CheckWidth;
        h = CheckHeight;
    }
    // Halving and adding 1 later gives an odd size around a centre pixel. At 96 ppi with no list,
    // zero indents and a height of 17: hw = 6, x0 = 1, cx = 7, so the box runs from 1 to 14 across
    // and from 8 - 6 = 2 to 15 down, 13 each way.
    const Integer hw = w / 2, hh = h / 2;
    Integer x0 = kxAdjustPixels(FIndents->GetButtonX(), 96) + 1 + GetExtraIndentX();
    if (IsInGrid(this)) x0 += 1;
    // Keeps the box at least 3 scaled pixels from the edge, so a left focus border does not run
    // through it.
    if (FFrame->GetEnabled() && FFrame->GetFocusBorders().Contains(efLeftBorder)) x0 = std::max(x0, kxAdjustPixels(3, 96));
    const Integer clientWidth = GetClientWidth();
    Integer cx;
    switch (GetAlignment()) {
    // The alignment names the side of the text: with taRightJustify the box stands at the left
    // edge, with taLeftJustify at the right.
    case taRightJustify: cx = x0 + hw; break;
    case taLeftJustify: cx = clientWidth - x0 - hw - 2; break;
    default: cx = (clientWidth - hw) / 2; break;
    }
    const Integer cy = GetHeight() / 2;
    const Integer by = FIndents->GetButtonY();
    Rect.Left = cx - hw;
    Rect.Right = cx + hw + 1;
    if (ppi > 96) {
        // Above 96 ppi the box sits one pixel lower; its height is still 2 * hh + 1.
        Rect.Top = cy - hh + by + 1;
        Rect.Bottom = cy + hh + by + 2;
    } else {
        Rect.Top = cy - hh + by;
        Rect.Bottom = cy + hh + by + 1;
    }
}

void TkxCustomCheckBox::ComputeTextRect(TRect& Rect) {
    TRect g;
    // The text starts where the glyph ends, so any change to the glyph's geometry moves the
    // caption too.
    ComputeGlyphRect(g);
    Integer tx = FIndents->GetTextX();
    if (FFrame->GetEnabled() && FFrame->GetFocusBorders().Contains(efLeftBorder)) tx = std::max(tx, 3);
    TRect r = GetAlignment() == taRightJustify ? TRect{g.Right + tx + 4, 0, GetWidth(), GetHeight()}
                                                : TRect{tx + 2, 0, g.Left, GetHeight()};
    UINT flags = GetDrawFlags();
    if (FWordWrap) flags |= DT_WORDBREAK | DT_EDITCONTROL;
    String text;
    if (FDynamicCaption) {
        // A dynamic caption is measured by the longer of its two texts, counted in characters, so
        // the rectangle does not change when the box is toggled.
        const String on = GetDisplayValueChecked(), off = GetDisplayValueUnchecked();
        text = off.size() > on.size() ? off : on;
    } else {
        text = GetDisplayText();
    }
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    TRect measured = r;
    DrawTextEx(canvas->GetHandle(), text, measured, flags | DT_CALCRECT);
    const Integer textHeight = measured.Bottom - measured.Top;
    // With word wrap the right edge stays between the left edge and the available width. Without
    // it the next line takes the full measured width, even beyond the control.
    r.Right = std::max(r.Left, std::min(r.Right, measured.Right));
    if (!FWordWrap) r.Right = measured.Right;
    const Integer clientHeight = GetClientHeight();
    Integer top;
    if (!FCenterTextVertically) {
        top = FIndents->GetTextY() + 1;
    } else {
        TCustomImageList* list = GetImageList();
        // An image of odd height adds one pixel before the halving. With a client height of 20 and
        // text 13 high, the top is (20 - 13 + 1) / 2 = 4 instead of 3, before the indent.
        const bool odd = list && (list->GetHeight() % 2) != 0;
        top = (clientHeight - textHeight + (odd ? 1 : 0)) / 2 + FIndents->GetTextY();
    }
    r.Top = top;
    r.Bottom = top + textHeight;
    if (kxIsClass(GetParent(), u"TkxDBGrid") && GridHasOption(GetParent(), u"dgRowLines")) r.Top += 1;
    Rect = r;
}

// ---- painting

Boolean TkxCustomCheckBox::DrawHighlightForRowSelect(Boolean UseActiveColor) {
    // Applies only to the expand button; for other check boxes the answer is false and the
    // highlight depends on focus alone. The classes are tested by name because they belong to
    // layers above this one.
    if (!kxIsClass(this, u"TkxExpandButton") || !kxIsClass(GetParent(), u"TkxCustomDBGrid")) return false;
    TWinControl* grid = GetParent();
    const bool rowSelect =
        GridHasOption(grid, u"dgRowSelect") || (UseActiveColor && GridActiveRecordColor(grid) != clNone);
    return rowSelect && (GridHasOption(grid, u"dgAlwaysShowSelection") || Focused());
}

Boolean TkxCustomCheckBox::DrawHighlight() {
    TWinControl* parent = GetParent();
    if (!kxIsClass(parent, u"TkxDBGrid")) return false;
    if (parent->Focused() || Focused()) return true;
    return DrawHighlightForRowSelect(true);
}

void TkxCustomCheckBox::DrawItem(const TDrawItemStruct& DrawItemStruct) {
    TCanvas* canvas = GetCanvas();
    // The device context belongs to Windows and is only borrowed. It must be taken off the canvas
    // on every way out, including an exception, or later canvas calls would draw on a context that
    // is no longer valid.
    canvas->SetHandle(DrawItemStruct.hDC);
    canvas->GetFont()->Assign(GetFont());
    try {
        Paint();
        PaintBorder();
    } catch (...) {
        canvas->SetHandle(nullptr);
        throw;
    }
    canvas->SetHandle(nullptr);
}

void TkxCustomCheckBox::Paint() {
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    // Nothing is filled when the parent's pixels must show through, or when the grid has already
    // painted the cell. A focused control gets its background unless it is always transparent.
    const bool skipBackground = (FFrame->GetEnabled() && FFrame->GetTransparent() && (!Focused() || FAlwaysTransparent)) ||
                                IsInGridPaint(this);
    if (!skipBackground) {
        canvas->GetBrush()->SetColor(GetColor());
        if (!IsTransparentEffective() && FFrame->GetEnabled() && !Focused() && FFrame->GetNonFocusColor() != clNone)
            canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
        // Colours are chosen in layers, the later ones winning: the control's colour, the
        // non-focus colour, the highlight, then whatever the grid's cell colour event sets.
        // Outside custom styles an active record colour replaces the brush last of all.
        const bool highlight = DrawHighlight();
        if (highlight) {
            canvas->GetBrush()->SetColor(clHighlight);
            canvas->GetFont()->SetColor(clHighlightText);
            if (kxIsClass(GetParent(), u"TkxCustomDBGrid")) kxFireGridCalcCellColors(GetParent(), GetField(), canvas);
        }
        if (highlight && kxIsClass(GetParent(), u"TkxCustomDBGrid")) {
            if (TStyleManager::IsCustomStyleActive()) {
                kxPaintActiveGridCellBackgroundColor(this, canvas);
            } else {
                const TColor active = GridActiveRecordColor(GetParent());
                if (active != clNone) canvas->GetBrush()->SetColor(active);
                canvas->FillRect(client);
            }
        } else if (FillBackground() && !UseThemesNow()) {
            canvas->FillRect(client);
        }
    }
    if (!HideExpand()) PaintCheckbox();
    if (FShowText) PaintText();
    PaintFocusRect();
}

void TkxCustomCheckBox::PaintFocusRect() {
    // An expand button in a selected row gets no rectangle of its own, and neither does a painted
    // copy, which has no focus.
    if (!DrawHighlight() || DrawHighlightForRowSelect(false) || IsPaintingCopy()) return;
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetColor(clHighlight);
    canvas->GetPen()->SetColor(clHighlight);
    canvas->GetFont()->SetColor(clHighlightText);
    canvas->FrameRect(client);
    SetTextColor(canvas->GetHandle(), ColorToRGB(clHighlightText));
    SetBkColor(canvas->GetHandle(), ColorToRGB(clHighlight));
    canvas->DrawFocusRect(client);
}

Boolean TkxCustomCheckBox::PushedNow() {
    const bool leftDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    // Inside a grid the pointer must be over the glyph; elsewhere anywhere on the control will do.
    if (leftDown && Focused() && !IsPaintingCopy() && IsMouseInControl(IsInGrid(this))) return true;
    // The remembered key press is checked against the real key state, so a release that went to
    // another window does not leave the box looking pressed.
    return SpaceKeyPressed && (GetKeyState(VK_SPACE) & 0x8000) != 0 && Focused();
}

TThemedButton TkxCustomCheckBox::GetCheckboxThemeStyle(Boolean Pressed) {
    const TCheckBoxState s = IsPaintingCopy() ? GetFieldState() : GetState();
    // The order of the tests is the priority: grayed comes first and looks like a disabled empty
    // box even on an enabled control, then disabled, pressed, hot and normal.
    if (s == cbGrayed) return tbCheckBoxUncheckedDisabled;
    const bool checked = s == cbChecked;
    if (!GetEnabled()) return checked ? tbCheckBoxCheckedDisabled : tbCheckBoxUncheckedDisabled;
    const bool hot = !IsPaintingCopy() && IsMouseInControl(false);
    if (Pressed) return checked ? tbCheckBoxCheckedPressed : tbCheckBoxUncheckedPressed;
    if (hot) return checked ? tbCheckBoxCheckedHot : tbCheckBoxUncheckedHot;
    return checked ? tbCheckBoxCheckedNormal : tbCheckBoxUncheckedNormal;
}

void TkxCustomCheckBox::PaintCheckbox() {
    TCanvas* canvas = GetCanvas();
    const Integer ppi = ScreenPPI();
    TRect r;
    ComputeGlyphRect(r);
    if (UseRightToLeftAlignment()) {
        // Mirrors the box: its distance from the left edge becomes the distance from the right. In
        // a client width of 100 at 96 ppi, a box from 1 to 14 moves to 86 to 99.
        r.Right = GetClientWidth() - r.Left;
        r.Left = ppi <= 96 ? r.Right - 13 : r.Right - kxAdjustPixels(12, 96);
    }
    const TCheckBoxState s = IsPaintingCopy() ? GetFieldState() : GetState();
    // The grayed look is the three-state button with DFCS_CHECKED added; the same button without
    // that flag draws an empty box.
    UINT flags = s == cbChecked ? DFCS_BUTTONCHECK : DFCS_BUTTON3STATE;
    const bool pushed = PushedNow();
    if (pushed) flags |= DFCS_PUSHED;
    if (s == cbChecked || s == cbGrayed) flags |= DFCS_CHECKED;
    const bool themed = UseThemesNow();
    TCustomImageList* list = GetImageList();
    HDC dc = canvas->GetHandle();
    // A list from GetImageList that is not the Images property is replaced under themes by the
    // tree's opened or closed glyph, with checked meaning opened.
    if (themed && list && list != FImages) {
        TRect g = r;
        InflateBy(g, 1);
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(s == cbChecked ? ttGlyphOpened : ttGlyphClosed), g);
        return;
    }
    if (HaveImage()) {
        if (FShowBoxAroundGlyph) {
            TRect b = r;
            InflateBy(b, 1);
            canvas->GetBrush()->SetColor(clWhite);
            canvas->FillRect(b);
            canvas->GetBrush()->SetColor(clBlack);
            canvas->FrameRect(b);
        }
        if (FShowAsButton) {
            TRect b = r;
            InflateBy(b, 2);
            UINT state = DFCS_BUTTONPUSH;
            if (pushed) state |= DFCS_PUSHED;
            if (!GetEnabled()) state |= DFCS_INACTIVE;
            DrawFrameControl(dc, b, DFC_BUTTON, state);
        }
        // Image lists must be ordered unchecked, checked, grayed, at indexes 0, 1 and 2.
        DoPaintCheckboxFromImageList(r, s == cbChecked ? 1 : s == cbUnchecked ? 0 : 2);
        return;
    }
    canvas->GetBrush()->SetColor(clBtnFace);
    if (!themed) canvas->FillRect(r);
    canvas->GetBrush()->SetColor(clBtnShadow);
    if (list) return; // an empty list assigned: no box at all
    if (!GetEnabled()) flags |= DFCS_INACTIVE;
    if (themed) {
        const TThemedElementDetails details = StyleServices()->GetElementDetails(GetCheckboxThemeStyle(pushed));
        if (ppi > 96) {
            // The rectangle is always odd in size, so a check size of 20 gives one of 21. The box
            // is centred in it at its exact size, here with dx = (21 - 20) / 2 = 0.
            const Integer dx = (r.Right - r.Left - CheckWidth) / 2, dy = (r.Bottom - r.Top - CheckHeight) / 2;
            StyleServices()->DrawElement(dc, details, Bounds(r.Left + dx, r.Top + dy, CheckWidth, CheckHeight), nullptr, ppi);
        } else {
            StyleServices()->DrawElement(dc, details, r, nullptr, ppi);
        }
    } else {
        DrawFrameControl(dc, r, DFC_BUTTON, flags);
    }
}

void TkxCustomCheckBox::DoPaintCheckboxFromImageList(const TRect& R, Integer Index) {
    const Integer ppi = ScreenPPI();
    const double f = ppi / 96.0;
    TCustomImageList* list = nullptr;
    double factor = 1;
    // Chooses the list nearest the screen and the factor left to apply. At 240 ppi the 200 list is
    // used at 240 / 192 = 1.25; at 144 ppi the 150 list at 1, or without it the main list at 1.5;
    // at 96 ppi the main list at 1, or without it the 200 list at 0.5.
    if (f >= 2) {
        list = FImages200, factor = ppi / 192.0;
        // The comma makes both assignments part of the if. Split into two statements, the factor
        // would change even when the list was found.
        if (!list) list = FImages150, factor = 1.3333334f;
    } else if (f >= 1.5) {
        list = FImages150, factor = ppi / 144.0;
        if (!list) list = FImages, factor = 1.5;
    } else {
        list = GetImageList(), factor = 1;
        if (!list) list = FImages200, factor = ppi / 192.0;
    }
    // The last resort when the lists preferred for this resolution are missing: the main list,
    // scaled up from 96 ppi.
    if (!list) list = GetImageList(), factor = ppi / 96.0;
    if (!list) return;
    DrawListImage(GetCanvas(), R, list, Index, factor, FImagesAutoScale);
}

void TkxCustomCheckBox::PaintText() {
    TCanvas* canvas = GetCanvas();
    // The focus rectangle below changes both colours. They carry the choices made by Paint or by
    // the host, so they are put back before the text is drawn.
    const TColor brushColor = canvas->GetBrush()->GetColor();
    const TColor fontColor = canvas->GetFont()->GetColor();
    TRect r;
    ComputeTextRect(r);
    const Integer clientWidth = GetClientWidth();
    if (UseRightToLeftAlignment()) {
        const Integer left = clientWidth - r.Right, right = clientWidth - r.Left;
        r.Left = left;
        r.Right = right;
    }
    const String text = GetDisplayText();
    const bool present = FDynamicCaption || !text.empty();
    const bool highlight = DrawHighlight();
    const bool copy = IsPaintingCopy();
    if (Focused() && FShowFocusRect && present && !copy) {
        const Integer right = std::min(r.Right + 2, canvas->TextWidth(text) + r.Left + 2);
        const TRect fr = IsInGrid(this) ? TRect{r.Left - 2, r.Top - 1, right, r.Bottom + 1}
                                        : TRect{r.Left - 2, std::max(r.Top - 2, 0), right, r.Bottom + 2};
        canvas->GetBrush()->SetColor(GetColor());
        // DrawFocusRect inverts what lies beneath it, so the frame is first drawn in a known
        // colour to make the result the same each time.
        canvas->FrameRect(fr);
        canvas->GetBrush()->SetColor(highlight ? clBlack : clWhite);
        canvas->GetFont()->SetColor(highlight ? clWhite : clBlack);
        SetTextColor(canvas->GetHandle(), ColorToRGB(canvas->GetFont()->GetColor()));
        SetBkColor(canvas->GetHandle(), ColorToRGB(canvas->GetBrush()->GetColor()));
        canvas->DrawFocusRect(fr);
        canvas->GetBrush()->SetColor(brushColor);
        canvas->GetFont()->SetColor(fontColor);
    }
    // A clear brush keeps the text from painting a box behind itself; the solid style is restored
    // at the end for the next user of the canvas.
    canvas->GetBrush()->SetStyle(bsClear);
    UINT flags = GetDrawFlags();
    if (FWordWrap) flags |= DT_WORDBREAK | DT_EDITCONTROL;
    r.Bottom += 2;
    // A live control without highlight uses its own font colour. Highlighted text and painted
    // copies keep the canvas colour, which the grid may have set for the cell.
    if (!highlight && !copy) canvas->GetFont()->SetColor(GetFont()->GetColor());
    else canvas->GetFont()->SetColor(fontColor);
    // Without focus the frame may override the colour, and the one meant for transparent frames is
    // tried first.
    if (!Focused()) {
        if (IsTransparentEffective() && FFrame->GetNonFocusTransparentFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
        else if (FFrame->GetEnabled() && FFrame->GetNonFocusFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());
    }
    const bool themed = UseThemesNow();
    const bool rightText = FTextAlignment == taRightJustify;
    // The canvas hands out its DC with its current font selected, so the
    // handle is asked again after every font change.
    auto plainText = [&](TRect R, UINT Flags) {
        HDC dc = canvas->GetHandle();
        SetTextColor(dc, ColorToRGB(canvas->GetFont()->GetColor()));
        SetBkMode(dc, TRANSPARENT);
        DrawTextEx(dc, text, R, Flags);
    };
    if (!GetEnabled() && !themed) {
        // Classic disabled text looks engraved: a light copy is drawn one pixel down and to the
        // right, then the gray text over it. The reverse order would put the light copy on top.
        TRect shadow = r;
        OffsetBy(shadow, 1, 1);
        UINT shadowFlags = flags;
        if (rightText) {
            shadow.Right = clientWidth - 2 + 1;
            shadowFlags |= DT_RIGHT;
        }
        canvas->GetFont()->SetColor(clBtnHighlight);
        plainText(shadow, shadowFlags);
        canvas->GetFont()->SetColor(clGrayText);
    }
    if (themed) {
        if (!text.empty()) {
            if (rightText) r.Right = clientWidth - 2;
            // With the box to the right of the caption, themed text is pushed against the box; a
            // right text alignment does the same against the control's edge.
            if (rightText || GetAlignment() != taRightJustify) flags |= DT_RIGHT;
            StyleServices()->DrawText(canvas->GetHandle(), StyleServices()->GetElementDetails(GetCheckboxThemeStyle(false)),
                                      text, r, flags);
        }
    } else {
        if (rightText) {
            r.Right = clientWidth - 2;
            flags |= DT_RIGHT;
        }
        plainText(r, flags);
    }
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TkxCustomCheckBox::PaintBorder() {
    if (HandleAllocated() && FFrame->GetEnabled()) FFrame->NCPaint(Focused(), FAlwaysTransparent, nullptr);
}

// ---- window and messages

void TkxCustomCheckBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The button type is a number in the low style bits and not a set of flags. The old bits are
    // cleared first, since BS_OWNERDRAW (0xB) combined with a leftover 0x5 would give 0xF.
    Params.Style = (Params.Style & ~DWORD(0x5)) | BS_OWNERDRAW;
    if (IsTransparentEffective()) Params.ExStyle |= WS_EX_TRANSPARENT;
    // Without these two class styles Windows does not redraw the whole control on every change of
    // size.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TkxCustomCheckBox::CreateWnd() {
    inherited::CreateWnd();
    // The parent must paint the area under a transparent child, which it would skip while clipping
    // its children.
    if (IsTransparentEffective() && GetParent()) kxDisableParentClipping(GetParent());
}

void TkxCustomCheckBox::CNDrawItem(TWMDrawItem& Message) {
    if (FComponentState.Contains(csDestroying)) return;
    DrawItem(*Message.DrawItemStruct());
    Message.Result = 1;
}

void TkxCustomCheckBox::CNCommand(TWMCommand& Message) {
    // In a grid this notification is ignored, because MouseUp and KeyUp toggle there and the box
    // would otherwise flip twice.
    if (Message.NotifyCode() == BN_CLICKED && !IsInGrid(this)) Toggle();
}

void TkxCustomCheckBox::CNKeyDown(TWMKeyDown& Message) {
    if (Message.CharCode() == VK_SPACE && !FComponentState.Contains(csDesigning)) SpaceKeyPressed = true;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomCheckBox::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) SpaceKeyPressed = true;
    // Escape on an unchanged box belongs to the grid: the focus goes back and the key is passed
    // on, but only if the grid really took the focus. Key is zeroed so nobody handles it again. A
    // modified box lets the key through to the inherited handling.
    if (Key == VK_ESCAPE && IsInGrid(this) && !FModified) {
        TWinControl* grid = GetParent();
        grid->SetFocus();
        if (grid->Focused()) grid->Perform(WM_KEYDOWN, Key, 0);
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}

void TkxCustomCheckBox::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) {
        // Toggles only if the space bar was also pressed here; one pressed elsewhere and released
        // on this control does nothing. The flag is cleared before Toggle, so code run by the
        // toggle sees no pending press.
        const bool toggle = SpaceKeyPressed && IsInGrid(this);
        SpaceKeyPressed = false;
        if (toggle) Toggle();
    }
    inherited::KeyUp(Key, Shift);
}

void TkxCustomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft && IsInGrid(this)) {
        TRect g;
        ComputeGlyphRect(g);
        // The same mirroring as in PaintCheckbox, so the clickable area lies over the box as
        // drawn. The three extra pixels per side turn a box from 1 to 14 into a target from -2 to
        // 17.
        if (UseRightToLeftAlignment()) {
            const Integer w = g.Right - g.Left;
            g.Right = GetClientWidth() - g.Left;
            g.Left = g.Right - w;
        }
        InflateBy(g, 3);
        const bool expand = kxIsClass(this, u"TkxExpandButton");
        // An expand button without focus reacts only when unchecked: a first click may open it but
        // not close it.
        if (g.Contains(TPoint{X, Y}) && (!expand || Focused() || GetState() == cbUnchecked)) Toggle();
    }
    inherited::MouseUp(Button, Shift, X, Y);
}

Boolean TkxCustomCheckBox::IsMouseInControl(Boolean GlyphOnly) {
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated() || !HandleAllocated()) return false;
    TPoint p = kxGetCursorPos();
    TPoint inParent = parent->ScreenToClient(p);
    // Asking the parent which child lies under the pointer, instead of comparing rectangles, also
    // rules out points where a sibling covers this control.
    if (ChildWindowFromPointEx(parent->GetHandle(), inParent, CWP_SKIPINVISIBLE) != GetHandle()) return false;
    if (!GlyphOnly) return true;
    TRect g;
    ComputeGlyphRect(g);
    InflateBy(g, 3);
    return g.Contains(ScreenToClient(p));
}

void TkxCustomCheckBox::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    const bool transparent = IsInkxObjectViewPaint(this) || (IsTransparentEffective() && !Focused()) || FAlwaysTransparent;
    if (transparent) {
        if (FComponentState.Contains(csDesigning)) {
            VELMORA_INHERITED_MESSAGE(Message);
            return;
        }
        // Reporting the background as erased without painting leaves the parent's pixels in place.
        // At design time the normal erasing is used instead.
        Message.Result = 1;
        return;
    }
    if (UseThemesNow()) {
        HDC dc = Message.DC();
        TRect client = GetClientRect();
        if (IsInGrid(this)) {
            TCanvas temp;
            temp.SetHandle(dc);
            if (TStyleManager::IsCustomStyleActive()) {
                kxPaintActiveGridCellBackgroundColor(this, &temp, client);
            } else {
                temp.GetBrush()->SetColor(GetColor());
                temp.FillRect(client);
            }
            // The context came with the message, so the temporary canvas has to let go of it
            // before it is destroyed.
            temp.SetHandle(nullptr);
        } else {
            StyleServices()->DrawParentBackground(GetHandle(), dc, nullptr, false);
        }
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomCheckBox::WMPaint(TWMPaint& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    PaintBorder();
}

void TkxCustomCheckBox::CMEnter(TCMEnter& Message) {
    // A space bar held while the focus moved may have been released elsewhere, so any old press is
    // forgotten.
    SpaceKeyPressed = false;
    if (IsTransparentEffective()) {
        if (!FAlwaysTransparent) {
            // A focused control paints its own background, so the transparent style is dropped
            // here and set again by WMKillFocus. An always transparent control keeps the style and
            // has its parent repaint instead.
            if (HandleAllocated())
                SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
            Invalidate();
        } else {
            kxParentInvalidate(this, false);
        }
    }
    Invalidate();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomCheckBox::WMKillFocus(TMessage& Message) {
    if (kxIsClass(this, u"TkxExpandButton")) {
        // The expand button leaves the focus without the check box's own
        // reaction: it only repaints where it sits in the grid.
        if (IsInGrid(this)) kxParentInvalidate(this, false);
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
    if (IsTransparentEffective()) {
        if (HandleAllocated())
            SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
        FFrame->RefreshTransparentText(true, true, true, true);
    }
    Invalidate();
}

void TkxCustomCheckBox::CMTextChanged(TMessage& Message) {
    // The condition is the one under which Paint fills no background: the old caption would stay
    // visible under the new one unless the area is refreshed.
    if (FFrame->GetTransparent() && (!Focused() || FAlwaysTransparent))
        FFrame->RefreshTransparentText(false, false, false, false);
    VELMORA_INHERITED_MESSAGE(Message);
}

// The events fire from DoMouseEnter and DoMouseLeave (where a handler's
// exception is swallowed), not from the inherited handling.
void TkxCustomCheckBox::CMMouseEnter(TMessage& Message) {
    kxglyph::WithEventHeld(OnMouseEnter, [&] { VELMORA_INHERITED_MESSAGE(Message); });
    if (Message.LParam == 0) DoMouseEnter();
}

void TkxCustomCheckBox::CMMouseLeave(TMessage& Message) {
    kxglyph::WithEventHeld(OnMouseLeave, [&] { VELMORA_INHERITED_MESSAGE(Message); });
    if (Message.LParam != 0) return;
    TPoint p = ScreenToClient(kxGetCursorPos());
    // A leave can arrive while the pointer is still over the client area; it is not treated as
    // one.
    if (GetClientRect().Contains(p)) return;
    DoMouseLeave();
}

void TkxCustomCheckBox::DoMouseEnter() {
    // When FireQuietly answers false the method ends at once, without touching the control any
    // further.
    if (!kxglyph::FireQuietly(OnMouseEnter, this)) return;
    if (UseThemesNow()) Invalidate();
    if (FFrame->IsFrameEffective() && !Focused() && FFrame->GetMouseEnterSameAsFocus() && HandleAllocated())
        kxDrawEdge(this, FFrame.get(), GetCanvas(), true);
}

void TkxCustomCheckBox::DoMouseLeave() {
    if (!kxglyph::FireQuietly(OnMouseLeave, this)) return;
    if (UseThemesNow()) Invalidate();
    if (FFrame->IsFrameEffective() && !Focused() && FFrame->GetMouseEnterSameAsFocus() && HandleAllocated()) {
        kxDrawEdge(this, FFrame.get(), GetCanvas(), false);
        if (IsTransparentEffective()) {
            // A transparent control cannot simply paint over the edge drawn on entering, so its
            // window is built anew. CreateTransparent must be set first, to be in place while that
            // happens.
            FFrame->CreateTransparent = true;
            RecreateWnd();
        }
    }
}

void TkxCustomCheckBox::BMSetCheck(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FDynamicCaption) {
        // The inherited handling comes first, so the state read here is the new one. The caption
        // then follows it, and a grayed box gets an empty one.
        const TCheckBoxState s = GetState();
        SetCaption(s == cbChecked ? GetDisplayValueChecked() : s == cbUnchecked ? GetDisplayValueUnchecked() : String());
    } else if (FFrame->GetTransparent() && (!Focused() || FAlwaysTransparent) && GetParent() &&
               GetParent()->HandleAllocated()) {
        TRect g;
        ComputeGlyphRect(g);
        // Moves the glyph rectangle into the parent's coordinates: 1,2 to 14,15 in a control at
        // 40,10 becomes 41,12 to 54,25. The parent has to repaint there, or the old mark would
        // show under the new one.
        OffsetBy(g, GetLeft(), GetTop());
        InvalidateRect(GetParent()->GetHandle(), &g, false);
    }
    Invalidate();
}

// Answers an edit control's message, so code that asks an edit whether it was changed can ask this
// button in the same way.
void TkxCustomCheckBox::EMGetModify(TMessage& Message) { Message.Result = FModified ? 1 : 0; }

VELMORA_PUBLISHED(TkxCustomCheckBox) {}

// ---- TkxDBCustomCheckBox

VELMORA_MESSAGES(TkxDBCustomCheckBox) {
    m.On(CM_ENTER, &TkxDBCustomCheckBox::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomCheckBox::CMExit);
    m.On(CM_GETDATALINK, &TkxDBCustomCheckBox::CMGetDataLink);
    m.On(WM_PAINT, &TkxDBCustomCheckBox::WMPaint);
}

TkxDBCustomCheckBox::TkxDBCustomCheckBox(TComponent* AOwner) : TkxCustomCheckBox(AOwner) {
    // csReplicatable allows a host to paint copies of this control for other records, the case
    // WMPaint handles.
    FControlStyle.Include(csReplicatable);
    FControlStyle.Include(csOverrideStylePaint);
    SetState(cbUnchecked);
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->SetControl(this);
    // Both callbacks capture this, so the destructor has to detach them before the link goes.
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TkxDBCustomCheckBox::~TkxDBCustomCheckBox() {
    // Detached first, since releasing the link may still report a change, and DataChange would
    // then run on a control that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink.reset();
}

void TkxDBCustomCheckBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

// Bound means that a source and a field name are set; the field itself may be missing, for
// instance while the dataset is closed.
Boolean TkxDBCustomCheckBox::IsDataBound() const { return GetDataSource() && !GetDataField().empty(); }

void TkxDBCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // The link is tested as well, because a removal can be reported when no link exists.
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
}

bool TkxDBCustomCheckBox::UseRightToLeftAlignment() { return DBUseRightToLeftAlignment(this, GetField()); }

bool TkxDBCustomCheckBox::ExecuteAction(TBasicAction* Action) {
    return inherited::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TkxDBCustomCheckBox::UpdateAction(TBasicAction* Action) {
    return inherited::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

TCheckBoxState TkxDBCustomCheckBox::GetFieldState() {
    TField* field = FDataLink->GetField();
    // A bound control without a field shows the null state, while an unbound one simply keeps its
    // own. After that come null, Boolean fields and text: with ValueChecked "Yes;Y" the text "y"
    // is checked, and a text in neither list falls back to the null state. A text in both lists
    // counts as checked.
    if (!field) return IsDataBound() ? GetNullAndBlankState() : GetState();
    if (field->IsNull()) return GetNullAndBlankState();
    if (field->GetDataType() == ftBoolean) return field->GetAsBoolean() ? cbChecked : cbUnchecked;
    const String text = field->GetText();
    if (ValueMatch(GetValueChecked(), text)) return cbChecked;
    if (ValueMatch(GetValueUnchecked(), text)) return cbUnchecked;
    return GetNullAndBlankState();
}

void TkxDBCustomCheckBox::DataChange(TObject*) {
    if (!FDataLink) return;
    TDataSource* source = GetDataSource();
    const bool browsing = source && source->GetState() == dsBrowse;
    const bool wasDisabled = GetClicksDisabled();
    // Moving through records changes the state without any action of the user, so it must not fire
    // a click. While the dataset is being edited clicks stay as they were, and the old setting is
    // restored on both ways out.
    if (browsing) SetClicksDisabled(true);
    try {
        SetState(GetFieldState());
        if (browsing) SetModified(false);
        if (IsTransparentEffective()) GetFrame()->RefreshTransparentText(false, true, true, false);
    } catch (...) {
        SetClicksDisabled(wasDisabled);
        throw;
    }
    SetClicksDisabled(wasDisabled);
}

void TkxDBCustomCheckBox::UpdateData(TObject*) {
    TField* field = FDataLink->GetField();
    if (!field) return;
    if (GetState() == cbGrayed) {
        // Grayed is stored as null, whatever the field type.
        field->Clear();
    } else if (field->GetDataType() == ftBoolean) {
        field->SetAsBoolean(GetChecked());
    } else {
        // With ValueChecked "Yes;Y" a checked box writes "Yes", even if the record held "Y"
        // before.
        field->SetText(FirstEntry(GetChecked() ? GetValueChecked() : GetValueUnchecked()));
    }
}

void TkxDBCustomCheckBox::Toggle() {
    if (IsDataBound()) {
        // The dataset must accept editing before anything changes; if it refuses, the box keeps
        // its state. The link is marked as modified before the inherited toggle, so the new state
        // is written when the record is updated.
        if (!FDataLink->Edit()) return;
        FDataLink->Modified();
        SetModified(true);
    } else if (GetReadOnly()) {
        return;
    }
    inherited::Toggle();
}

void TkxDBCustomCheckBox::KeyPress(Char& Key) {
    inherited::KeyPress(Key);
    switch (Key) {
    case u'\b':
    case u' ': FDataLink->Edit(); break;
    case u'\x1b':
        // Escape drops the pending change: the link loads the field again, which brings the old
        // state back through DataChange.
        FDataLink->Reset();
        SetModified(false);
        break;
    default: break;
    }
}

void TkxDBCustomCheckBox::CMEnter(TCMEnter& Message) {
    if (FDataLink->GetField()) SetModified(false);
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomCheckBox::CMExit(TCMExit& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // If the record cannot be updated, the focus returns here and the error goes on, so the
        // inherited exit handling is not run for a value that was refused.
        SetFocus();
        throw;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomCheckBox::CMGetDataLink(TMessage& Message) {
    // The cast to TDataLink* comes first so that the number holds the address of that base part,
    // which is how a receiver has to read it.
    Message.Result = reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink.get()));
}

void TkxDBCustomCheckBox::WMPaint(TWMPaint& Message) {
    if (!FControlState.Contains(csPaintCopy)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    // Painted into the host's canvas: the row's field, not the control's
    // own state, and no click from the state set on the way.
    const bool wasDisabled = GetClicksDisabled();
    SetClicksDisabled(true);
    TCanvas* canvas = GetCanvas();
    try {
        canvas->SetHandle(Message.DC());
        canvas->GetFont()->Assign(GetFont());
        // The grid has put the cell's text colour into the context; it replaces the font's own,
        // and PaintText leaves the canvas colour alone for copies.
        if (IsInGridPaint(this) && Message.DC()) canvas->GetFont()->SetColor(TColor(GetTextColor(Message.DC())));
        Paint();
    } catch (...) {
        canvas->SetHandle(nullptr);
        SetClicksDisabled(wasDisabled);
        throw;
    }
    // The context belongs to the host, so it is released, and clicks are allowed again as before.
    canvas->SetHandle(nullptr);
    SetClicksDisabled(wasDisabled);
}

VELMORA_PUBLISHED(TkxDBCustomCheckBox) {}

VELMORA_PUBLISHED(TkxCheckBox) {
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Windowed(r, true);
    r.Property(u"Action", &TkxCheckBox::GetPublishedAction, &TkxCheckBox::SetAction);
    controlpublish::BiDi(r);
    controlpublish::DoubleBuffered(r);
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor)
        .Type(TypeInfoColor())
        .Stored(&TkxCheckBox::ColorStored);
    r.Property(u"ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    // A value equal to its Default is not written to the form, so each default here must agree
    // with what a newly created control holds; otherwise the setting would change on loading.
    r.Property(u"Alignment", &TCustomCheckBox::GetAlignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
    r.Property(u"AllowGrayed", &TCustomCheckBox::GetAllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
    r.Property(u"Checked", &TCustomCheckBox::GetChecked, &TCustomCheckBox::SetChecked).Default(false);
    r.Property(u"State", &TCustomCheckBox::GetState, &TCustomCheckBox::SetState).Default(cbUnchecked);
    r.Property(u"Controller", &TkxCheckBox::GetController, &TkxCheckBox::SetController);
    r.Property(u"DisableThemes", &TkxCheckBox::GetDisableThemes, &TkxCheckBox::SetDisableThemes).NoDefault();
    r.Property(u"AlwaysTransparent", &TkxCheckBox::GetAlwaysTransparent, &TkxCheckBox::SetAlwaysTransparent)
        .NoDefault();
    r.Property(u"Frame", &TkxCheckBox::GetFrame, &TkxCheckBox::SetFrame);
    r.Property(u"DynamicCaption", &TkxCheckBox::GetDynamicCaption, &TkxCheckBox::SetDynamicCaption).Default(false);
    r.Property(u"ValueChecked", &TkxCheckBox::GetValueChecked, &TkxCheckBox::SetValueChecked);
    r.Property(u"ValueUnchecked", &TkxCheckBox::GetValueUnchecked, &TkxCheckBox::SetValueUnchecked);
    r.Property(u"DisplayValueChecked", &TkxCheckBox::GetDisplayValueChecked, &TkxCheckBox::SetDisplayValueChecked);
    r.Property(u"DisplayValueUnchecked", &TkxCheckBox::GetDisplayValueUnchecked,
               &TkxCheckBox::SetDisplayValueUnchecked);
    r.Property(u"ShowFocusRect", &TkxCheckBox::GetShowFocusRect, &TkxCheckBox::SetShowFocusRect).Default(true);
    r.Property(u"NullAndBlankState", &TkxCheckBox::GetNullAndBlankState, &TkxCheckBox::SetNullAndBlankState)
        .NoDefault();
    r.Property(u"Indents", &TkxCheckBox::GetIndents, &TkxCheckBox::SetIndents);
    r.Property(u"CenterTextVertically", &TkxCheckBox::GetCenterTextVertically,
               &TkxCheckBox::SetCenterTextVertically)
        .Default(true);
    r.Property(u"DataField", &TkxCheckBox::GetDataField, &TkxCheckBox::SetDataField);
    r.Property(u"DataSource", &TkxCheckBox::GetDataSource, &TkxCheckBox::SetDataSource);
    r.Property(u"ImagesAutoScale", &TkxCheckBox::GetImagesAutoScale, &TkxCheckBox::SetImagesAutoScale).Default(true);
    r.Property(u"Images", &TkxCheckBox::GetImages, &TkxCheckBox::SetImages);
    r.Property(u"Images150", &TkxCheckBox::GetImages150, &TkxCheckBox::SetImages150);
    r.Property(u"Images200", &TkxCheckBox::GetImages200, &TkxCheckBox::SetImages200);
    r.Property(u"ShowText", &TkxCheckBox::GetShowText, &TkxCheckBox::SetShowText).Default(true);
    r.Property(u"ReadOnly", &TkxCheckBox::GetReadOnly, &TkxCheckBox::SetReadOnly).Default(false);
    r.Property(u"WordWrap", &TkxCheckBox::GetWordWrap, &TkxCheckBox::SetWordWrap).Public();
    r.Property(u"ShowAsButton", &TkxCheckBox::GetShowAsButton, &TkxCheckBox::SetShowAsButton).Public();
    r.Property(u"ShowBoxAroundGlyph", &TkxCheckBox::GetShowBoxAroundGlyph, &TkxCheckBox::SetShowBoxAroundGlyph)
        .Public();
    r.Property(u"TextAlignment", &TkxCheckBox::GetTextAlignment, &TkxCheckBox::SetTextAlignment).Public();
    r.Property(u"Modified", &TkxCheckBox::GetModified, &TkxCheckBox::SetModified).Public();
}

VELMORA_INITIALIZATION(kxcheckbox, 1200) {
    // Every program that registers this text gets the same number in a session, so the message can
    // be recognised across windows. The text must not change without its receivers.
    WM_EXPANDBUTTONDROPDOWN = RegisterWindowMessage(u"VLEXPANDBUTTONDROPDOWN");
    RegisterClasses({TkxCheckBox::StaticClass()});
}

} // namespace velmora
