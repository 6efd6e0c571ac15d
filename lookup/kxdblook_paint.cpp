// The lookup combo's window styles, edit rectangle, button host placement,
// the button's face, and the combo's own painting where the edit window
// would not show what the combo means.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "foundation/kxstr.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/grids.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// Starts from the edit's own styles and adds what the frame, the button and right-to-left text
// need. The transparent style follows CreateTransparent, which CMEnter clears and CMExit sets, so
// the same combo can get a different window each time it is created.
void TkxDBCustomLookupCombo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
    if (FPreciseEditRegion || GetBorderStyle() == bsNone || IsVistaComboNonEditable()) Params.Style |= ES_MULTILINE;
    // The edit rectangle works only for multi-line edits.
    if (UseRightToLeftAlignment()) Params.Style |= ES_MULTILINE;
    if (isTransparentEffective() && FFrame->CreateTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
    // This has to stay last, since it takes back the clipping flag set at the top.
    if (kxIsCustomStyle(this)) Params.Style &= ~DWORD(WS_CLIPCHILDREN);
}

void TkxDBCustomLookupCombo::CreateWnd() {
    TCustomEdit::CreateWnd();
    // Only a borderless combo outside a grid fits its own height. Inside a grid the size follows
    // the cell.
    if (GetBorderStyle() == bsNone && GetAutoSize() && GetParent() && !dynamic_cast<TCustomGrid*>(GetParent()) &&
        FFrame)
        FFrame->AdjustHeight();
    // Each new window starts with a default edit rectangle. Placing the button also ends in
    // SetEditRect, which replaces it.
    UpdateButtonPosition();
    // The list gets its window when it first drops down: made here, its
    // layout would run over Selected lines while a form is still loading.
    DataChange(this);
    if (isTransparentEffective()) kxDisableParentClipping(this);
    // Above 96 pixels per inch the button takes the width of a system scroll bar, but never less
    // than 15: a metric of 25 gives 25, and one of 12 gives 15.
    if (Screen->GetPixelsPerInch() > 96 && FButton) FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
}

// Works out where the text may go, in client coordinates. The button host must exist when the
// button is shown, because its left edge bounds the text; SetEditRect checks this before calling.
TRect TkxDBCustomLookupCombo::CalcEditRect() {
    TRect loc;
    loc.Bottom = GetClientHeight() + 1;
    if (UseRightToLeftAlignment()) loc.Right = GetClientWidth();
    else if (GetShowButton()) loc.Right = FBtnControl->GetLeft() - 2;
    else loc.Right = GetClientWidth() - 2;
    if (auto* grid = GetBorderStyle() == bsNone ? dynamic_cast<TkxCustomDBGrid*>(GetParent()) : nullptr) {
        loc.Left = 2;
        // In a grid the offset depends on the row lines, and PaintOwnFace starts from the same
        // left offset of 2. The two need to agree, or the text would jump when the cell changes
        // between painted and edited.
        loc.Top = kxIsClass(grid, u"TkxDBGrid") && !kxGridDrawsRowLines(grid) ? 1 : 2;
    } else if (FFrame && FFrame->IsFrameEffective()) {
        FFrame->GetEditRectForFrame(loc);
    } else {
        const Integer edge = GetBorderStyle() == bsNone ? 1 : 0;
        loc.Left = edge;
        loc.Top = edge;
    }
    return loc;
}

void TkxDBCustomLookupCombo::SetEditRect() {
    if (!HandleAllocated() || !FBtnControl) return;
    TRect loc = CalcEditRect();
    // This message sets the rectangle without repainting the window. It has an effect only on a
    // multi-line edit, which is why CreateParams adds that style.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TkxDBCustomLookupCombo::UpdateButtonPosition() {
    if (!FBtnControl || !FButton) return;
    // While designing, the list is parked just below the combo at a token size.
    if (kxIsDesigning(this) && FGrid) FGrid->SetBounds(0, GetHeight() + 1, 10, 10);
    const Integer c = FFrame && FFrame->IsFrameEffective() ? 2 : 0;
    const Integer w = FButton->GetWidth();
    const Integer ch = GetClientHeight();
    const Boolean sunken = NewStyleControls && GetBorderStyle() != bsNone && GetCtl3D();
    if (!UseRightToLeftAlignment()) {
        // For a combo 120 wide with a button of 17, the sunken border puts the host at 120 - 17 -
        // 4 = 99. Otherwise an effective frame sets c to 2, so the host starts at 101 and, in a
        // client height of 21, is 17 high.
        if (sunken) FBtnControl->SetBounds(GetWidth() - w - 4, c, w, ch - c);
        else FBtnControl->SetBounds(GetWidth() - w - c, c, w, ch - 2 * c);
    } else {
        if (sunken) FBtnControl->SetBounds(0, c, w, ch - c);
        else FBtnControl->SetBounds(1, c, w + c, ch - 2 * c);
    }
    // Without a border the button begins one pixel above its host and is one pixel taller. In a
    // host 20 high it spans -1 to 20, so its top edge is cut off while its bottom still meets the
    // host's.
    if (GetBorderStyle() == bsNone) FButton->SetBounds(0, -1, FButton->GetWidth(), FBtnControl->GetHeight() + 1);
    else FButton->SetBounds(0, 0, FButton->GetWidth(), FBtnControl->GetHeight());
    // Must follow the placement above, because CalcEditRect reads the host's new left edge.
    SetEditRect();
}

void TkxDBCustomLookupCombo::WMSize(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    UpdateButtonPosition();
}

void TkxDBCustomLookupCombo::UpdateButtonGlyph() {
    // Only a flat or transparent down arrow uses a bitmap. If the resource is absent, the present
    // glyph stays.
    if (!FButton || FButtonStyle != cbsDownArrow || !(FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()))
        return;
    if (!BitmapResourceExists(u"KXDROPDOWN")) return;
    std::unique_ptr<TBitmap> glyph = LoadBitmapResource(u"KXDROPDOWN");
    if (glyph) FButton->SetGlyph(glyph.get());
}

void TkxDBCustomLookupCombo::DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState State,
                                        TControlState ControlState, Boolean& DefaultDraw) {
    // For a custom button DefaultDraw is left as the caller set it, which makes the button paint
    // itself. The other styles turn it off and are drawn here.
    if (FButtonStyle == cbsCustom) return;
    DefaultDraw = false;
    if (FButtonStyle == cbsDownArrow) {
        kxDrawDropDownArrow(Canvas, Rect, State, GetEnabled(), ControlState);
    } else {
        // A flat button looks idle only when neither the mouse nor the focus is on the combo.
        const Boolean flatIdle = FButtonEffects->GetFlat() && !(FButton && FButton->GetMouseInControl()) && !Focused();
        kxDrawEllipsis(Canvas, Rect, State, GetEnabled(), flatIdle, FButtonEffects->GetTransparent(), ControlState);
    }
}

TAlignment TkxDBCustomLookupCombo::GetEffectiveAlignment() {
    // The text lines up as the list's display field does, not as the bound field, and to the left
    // while there is no display field.
    return FGrid && FGrid->FDisplayFld ? FGrid->FDisplayFld->GetAlignment() : taLeftJustify;
}

Boolean TkxDBCustomLookupCombo::isTransparentEffective() {
    // Transparency needs an effective frame as well and is off while designing. Code behind this
    // test may therefore use FFrame without checking it.
    return FFrame && FFrame->GetTransparent() && FFrame->IsFrameEffective() && !kxIsDesigning(this);
}

void TkxDBCustomLookupCombo::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FButton) FButton->SetEnabled(GetEnabled());
}

void TkxDBCustomLookupCombo::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // A new font can change the edit's layout, so the rectangle is set again. While the owner is
    // loading this is put off, since later steps such as CreateWnd set it anyway.
    if (GetOwner() && !GetOwner()->GetComponentState().Contains(csLoading)) SetEditRect();
}

void TkxDBCustomLookupCombo::DrawFrame(TCanvas* Canvas) { kxDrawEdge(this, FFrame.get(), Canvas, Focused()); }


// ---- the button

void TkxDBCustomLookupCombo::InvalidateTransparentButton() {
    // A flat or transparent button shows what lies behind it, so the parent's area under the host
    // is marked for repainting before the button draws itself.
    if (!FButton) return;
    if ((FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()) && FBtnControl && GetParent() &&
        GetParent()->HandleAllocated()) {
        // The host's rectangle in the parent's coordinates, without erasing.
        const TRect host = Bounds(GetLeft() + FBtnControl->GetLeft(), GetTop() + FBtnControl->GetTop(),
                                  FBtnControl->GetWidth(), FBtnControl->GetHeight());
        InvalidateRect(GetParent()->GetHandle(), &host, false);
    }
    FButton->Repaint();
}

void TkxLookupComboButton::Paint() {
    TkxDBCustomLookupCombo* combo = Combo();
    if (!combo) {
        TkxComboButton::Paint();
        return;
    }
    // Nothing is drawn while the combo suppresses updates, nor when a grid merely paints a copy of
    // the combo into a cell outside the designer.
    if (combo->SkipUpdate) return;
    if (GetControlState().Contains(csPaintCopy) && dynamic_cast<TCustomGrid*>(combo->GetParent()) &&
        !GetComponentState().Contains(csDesigning))
        return;
    const TRect r = GetClientRect();
    // Passes the hover state on to the combo before any drawing that could depend on it.
    combo->FMouseInButtonControl = FMouseInControl;
    Boolean defaultDraw = true;
    TkxButtonEffects* effects = combo->GetButtonEffects();
    const Boolean inGrid = kxIsClass(combo->GetParent(), u"TkxDBGrid");
    const Boolean themes = kxUseThemes(combo);
    const Boolean noGlyph = !GetGlyph() || GetGlyph()->GetEmpty();
    TCanvas* canvas = GetCanvas();
    // The combo draws the face unless themes do, or a transparent down arrow relies on its glyph.
    // If DrawButton leaves defaultDraw true, or is not called at all, the standard button painting
    // follows.
    if ((noGlyph || FMouseInControl || combo->Focused() || inGrid) &&
        !(effects->GetTransparent() && combo->GetButtonStyle() == cbsDownArrow) && !themes)
        combo->DrawButton(canvas, r, FState, GetControlState(), defaultDraw);
    if (defaultDraw) {
        FEllipsis = combo->GetButtonStyle() == cbsEllipsis;
        TkxComboButton::Paint();
    }
    // A flat button gets its raised or sunken edge only under the mouse, with the combo focused,
    // or in a grid. Themes bring their own edge.
    if ((FMouseInControl || !effects->GetFlat() || combo->Focused() || inGrid) && !themes) {
        TRect edge = r;
        DrawEdge(canvas->GetHandle(), edge, FState == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
}

// ---- painting

namespace {

// The signature of the grid's OnCalcCellColors, as the grid publishes it.
using TCalcCellColorsByName = std::function<void(TObject* Sender, TField* Field, TGridDrawState State,
                                                 Boolean Highlight, TFont* AFont, TBrush* ABrush)>;

// Moves all four sides inward, or outward for a negative amount. By 1, the rectangle (0, 0, 100,
// 20) becomes (1, 1, 99, 19). PaintOwnFace undoes one call with another of the opposite sign.
void Shrink(TRect& R, Integer By) {
    R.Left += By;
    R.Top += By;
    R.Right -= By;
    R.Bottom -= By;
}

// A canvas bound to a device context for one paint, released on every path.
class TBoundCanvas {
public:
    // Neither the canvas nor the device context is owned here. The object must go out of scope
    // before the context is released, so that the canvas never keeps a dead handle; WMPaint places
    // it inside the try block for this.
    TBoundCanvas(TCanvas* Canvas, HDC DC) : FCanvas(Canvas) { FCanvas->SetHandle(DC); }
    ~TBoundCanvas() { FCanvas->SetHandle(nullptr); }
    TBoundCanvas(const TBoundCanvas&) = delete;
    TBoundCanvas& operator=(const TBoundCanvas&) = delete;

private:
    TCanvas* FCanvas;
};

} // namespace

TControlCanvas* TkxDBCustomLookupCombo::OwnCanvas() {
    // Created at the first paint and kept, so later paints only change its handle.
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    return FCanvas.get();
}

Boolean TkxDBCustomLookupCombo::ParentGridFocused() {
    // True when the grid has the focus although its editor is showing. The combo then has to look
    // like the grid's highlighted cell.
    TWinControl* parent = GetParent();
    return parent && kxIsClass(parent, u"TkxDBGrid") && parent->Focused();
}

Boolean TkxDBCustomLookupCombo::PaintsItself() {
    // The edit window paints only a focused or plain left-aligned text properly. The combo takes
    // over for other alignments or a frame while unfocused, for text that cannot be edited, for a
    // focused parent grid, and for copies painted into cells.
    return ((GetEffectiveAlignment() != taLeftJustify || (FFrame && FFrame->IsFrameEffective())) && !FFocused) ||
           !Editable() || ParentGridFocused() || kxInPaintCopyState(GetControlState());
}

void TkxDBCustomLookupCombo::RepaintButtonNow() {
    if (FBtnControl && FBtnControl->GetVisible() && FButton) {
        // Update forces the paint at once, so the button does not stay covered by what was just
        // drawn around it.
        FButton->Invalidate();
        FButton->Update();
    }
}

void TkxDBCustomLookupCombo::WMPaint(TWMPaint& Message) {
    if (PaintsItself()) {
        PaintOwnFace(Message);
        return;
    }
    TControlGuard alive(this);
    if (IsDroppedDown()) RedrawListGrid();
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    if (FFrame && FFrame->IsFrameEffective() && HandleAllocated()) {
        // The frame goes on top of what the edit has painted. The inherited handler has by then
        // finished its own paint cycle, so without a context in the message a fresh one is
        // fetched, and only that one is released here.
        const Boolean own = Message.DC() == nullptr;
        HDC dc = own ? GetDC(GetHandle()) : Message.DC();
        try {
            TBoundCanvas bound(OwnCanvas(), dc);
            DrawFrame(FCanvas.get());
        } catch (...) {
            if (own) ReleaseDC(GetHandle(), dc);
            throw;
        }
        if (own) ReleaseDC(GetHandle(), dc);
    }
    RepaintButtonNow();
}

String TkxDBCustomLookupCombo::PaintCopyText(TField* Field) {
    TField* display = FGrid ? FGrid->FDisplayFld : nullptr;
    // If the list displays the very field it looks up, the bound field already holds the text and
    // no search is needed. The same goes for null, lookup and calculated fields, and when there is
    // no display field.
    const Boolean valueIsDisplay = display && kxEqualStr(display->GetFieldName(), FGrid->GetLookupField());
    if (valueIsDisplay || Field->GetIsNull() || Field->GetFieldKind() == fkLookup ||
        Field->GetFieldKind() == fkCalculated || !display)
        return Field->GetDisplayText();
    TDataSet* lookup = GetLookupTable();
    // The search needs the table on an index that contains the lookup field.
    if (lookup && kxIsClass(lookup, u"TkxTable")) SetToIndexContainingField(FGrid->GetLookupField());
    FGrid->HandleNeeded(); // the list looks values up only with its window
    FGrid->FastLookup();
    // A value missing from the list shows nothing rather than whichever
    // record the lookup table happens to be on.
    return FGrid->GetFoundValue() ? display->GetDisplayText() : String();
}

void TkxDBCustomLookupCombo::PaintOwnFace(TWMPaint& Message) {
    TControlGuard alive(this);
    TPaintStruct ps;
    // A context that comes with the message belongs to the sender. BeginPaint and EndPaint are
    // paired only when there was none.
    const Boolean begun = Message.DC() == nullptr;
    HDC dc = begun ? BeginPaint(GetHandle(), ps) : Message.DC();
    TCanvas* canvas = OwnCanvas();
    canvas->SetHandle(dc);
    // Runs on the normal and on the exception path. If an event handler destroyed the combo, its
    // canvas and window are gone too, so nothing is touched. The button is repainted after
    // EndPaint, once the face is complete.
    auto done = [&] {
        if (!alive) return;
        canvas->SetHandle(nullptr);
        if (begun) EndPaint(GetHandle(), ps);
        RepaintButtonNow();
    };
    try {
        const Boolean paintCopy = kxInPaintCopyState(GetControlState());
        TWinControl* parent = GetParent();
        const Boolean inGrid = IsInGrid(this);
        const Boolean gridPaint = inGrid && paintCopy;
        const Boolean inInspector = IsInkxObjectView(this);
        const Boolean inspectorPaint = IsInkxObjectViewPaint(this);
        const Boolean inKxDBGrid = kxIsClass(parent, u"TkxDBGrid");
        const Boolean bordered = GetBorderStyle() != bsNone;
        const Boolean frameEffective = FFrame && FFrame->IsFrameEffective();
        const Boolean transparent = isTransparentEffective();
        const Boolean themedLook = IsVistaComboNonEditable();
        TField* field = FFieldLink->GetField();

        canvas->GetFont()->Assign(GetFont());
        TRect r = GetClientRect();
        // The first match wins: grey for a disabled combo, then the colour the grid has already
        // chosen in the context it passed, then the grid's font colour.
        if (!GetEnabled() && GetColor() != clGrayText) canvas->GetFont()->SetColor(clGrayText);
        else if (gridPaint && Message.DC()) canvas->GetFont()->SetColor(TColor(GetTextColor(dc)));
        else if (inGrid && parent) canvas->GetFont()->SetColor(parent->GetFont()->GetColor());

        if (bordered && (!NewStyleControls || !GetCtl3D() || (!paintCopy && inKxDBGrid))) {
            canvas->GetBrush()->SetColor(clWindowFrame);
            canvas->FrameRect(r);
        }
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(GetColor());
        Shrink(r, 1);

        // A painted copy never takes the highlight, since the grid colours its own cells.
        const Boolean highlight =
            ((FStyle == csDropDownList && HandleAllocated() && GetFocus() == GetHandle()) || ParentGridFocused()) &&
            !paintCopy;

        Boolean themedFill = false;
        // A copy in a grid cell keeps the background the grid has drawn, and a transparent combo
        // keeps what lies behind it.
        if (!transparent && !gridPaint) {
            if (!FFrame->GetEnabled() || FFocused || FFrame->GetNonFocusColor() == clNone) {
                if (kxUseThemes(this)) {
                    // The theme fills reach further out than the text area, so the rectangle is
                    // widened and then narrowed by equal amounts. With a custom style (1, 1, 99,
                    // 19) grows to (-1, -1, 101, 21) and comes back unchanged, as the text
                    // placement below requires.
                    Shrink(r, -1);
                    if (themedLook) {
                        kxFillEditThemeBackground(IsDroppedDown(), FMouseInControl, r, canvas);
                        themedFill = true;
                    } else if (kxIsCustomStyle(this)) {
                        Shrink(r, -1);
                        if (highlight && ParentGridFocused()) kxPaintActiveGridCellBackgroundColor(parent, canvas, r);
                        else kxFillEditThemeBackgroundDefault(r, canvas);
                        Shrink(r, 1);
                        themedFill = true;
                    } else {
                        canvas->FillRect(r);
                    }
                    Shrink(r, 1);
                } else {
                    canvas->FillRect(r);
                }
            } else {
                // The unfocused colour covers the whole client area, and the text area moves in by
                // one more pixel. The brush is put back because the text is written with it.
                canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
                canvas->FillRect(GetClientRect());
                canvas->GetBrush()->SetColor(GetColor());
                Shrink(r, 1);
            }
        }

        // The text area ends at the button host, on whichever side it lies, so that long text does
        // not run under the button.
        if (GetShowButton() && !gridPaint && FBtnControl) {
            if (UseRightToLeftAlignment()) r.Left = FBtnControl->GetLeft() + FBtnControl->GetWidth();
            else r.Right = FBtnControl->GetLeft();
        }

        String text = paintCopy && field ? PaintCopyText(field) : GetText();
        // Only the first 255 characters are painted; the combo's own text is not changed.
        if (text.size() > 255) text.resize(255);

        if (highlight) {
            if (!themedLook) {
                canvas->GetBrush()->SetColor(clHighlight);
                canvas->GetFont()->SetColor(clHighlightText);
            }
            // The grid's colour event comes after the highlight colours, so its handler can
            // override them. It may also destroy the combo, in which case there is nothing left to
            // finish.
            if (ParentGridFocused()) {
                if (TCalcCellColorsByName calc = kxGetCalcCellColorsEvent(parent).As<TCalcCellColorsByName>())
                    calc(parent, field, TGridDrawState{}, true, canvas->GetFont(), canvas->GetBrush());
                if (!alive) return;
            }
        }

        Integer top = !inInspector && kxIsClass(parent, u"TkxDBGrid") && kxGridHasOption(parent, u"dgRowLines") ? 2 : 1;
        Integer left;
        if (inGrid) left = 2;
        else if (frameEffective) FFrame->GetFrameTextPosition(left, top, FFocused);
        else left = top + 1;
        const TAlignment alignment = GetEffectiveAlignment();
        if (field && !inInspector) {
            const Integer width = canvas->TextWidth(text);
            // With r.Right at 99 and a text 40 wide, right alignment gives 57, or 58 beside a
            // visible button. Centred between 1 and 99, the same text starts at (1 + 99 - 40) / 2
            // = 30.
            if (alignment == taRightJustify) {
                left = r.Right - width - 2;
                if (GetShowButton() && !inspectorPaint && !transparent) left += 1;
                if (frameEffective) left -= FFrame->GetNonFocusTextOffsetX();
            } else if (alignment == taCenter) {
                left = (r.Left + r.Right - width) / 2;
            }
        }

        // The frame's unfocused font colours are applied last and so win over the earlier choices,
        // the transparent one before the general one.
        if (!FFocused && transparent && FFrame->GetNonFocusTransparentFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
        else if (!FFocused && FFrame->GetEnabled() && FFrame->GetNonFocusFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());

        TkxWriteTextOptions options;
        // Where a theme, the grid or the parent has supplied the background, the text must not
        // paint a solid box over it.
        if (themedFill || gridPaint || (transparent && !FFocused)) options.Include(wtoTransparent);
        const TAlignment writeAlign =
            UseRightToLeftAlignment() && alignment == taLeftJustify ? taRightJustify : taLeftJustify;
        // The text origin is relative to the rectangle's corner.
        kxWriteTextLinesT(canvas, r, left - 1 - r.Left, top - 1 - r.Top, text, writeAlign, options);

        if (!kxIsCustomStyle(this) && highlight) {
            TRect focus = GetClientRect();
            if (GetShowButton() && FBtnControl && !UseRightToLeftAlignment()) focus.Right = FBtnControl->GetLeft();
            if (bordered) {
                focus.Top += 1;
                focus.Bottom -= 1;
                focus.Left += 1;
            }
            if (!themedLook) {
                canvas->GetBrush()->SetColor(clHighlight);
                canvas->FrameRect(focus);
            }
            // The focus rectangle is combined with the pixels beneath it and depends on the
            // context's colours, so black on white is set first to make the dots come out evenly.
            SetTextColor(dc, ColorToRGB(clBlack));
            SetBkColor(dc, ColorToRGB(clWhite));
            canvas->DrawFocusRect(focus);
        }

        // Drawn last, so that neither the fill nor the text covers the frame.
        if (frameEffective) DrawFrame(canvas);
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TkxDBCustomLookupCombo::WMNCPaint(TMessage& Message) {
    if (!HandleAllocated() || !IsVistaComboNonEditable()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    HDC dc = GetWindowDC(GetHandle());
    TCustomStyleServices* styles = StyleServices();
    if (styles->GetEnabled()) {
        const TThemedComboBox element = IsDroppedDown()    ? tcReadOnlyPressed
                                        : FMouseInControl ? tcReadOnlyHot
                                                          : tcReadOnlyNormal;
        const Integer w = GetWidth(), h = GetHeight();
        // Only a ring three pixels wide is left to draw on. In a window of 100 by 22, the area
        // from (3, 3) to (97, 19) is shielded, so the themed border cannot paint over the text.
        ExcludeClipRect(dc, 3, 3, w - 3, h - 3);
        styles->DrawElement(dc, styles->GetElementDetails(element), Rect(-1, -1, w + 1, h + 1));
    }
    ReleaseDC(GetHandle(), dc);
    Message.Result = 0;
}

void TkxDBCustomLookupCombo::WMEraseBkgnd(TMessage& Message) {
    // A result of 1 reports the background as erased. In these cases the face painting or the
    // parent supplies it, and erasing here would flicker or wipe it out.
    if ((IsInkxObjectViewPaint(this) && kxInPaintCopyState(GetControlState())) || IsVistaComboNonEditable() ||
        (isTransparentEffective() && !FFocused)) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomLookupCombo::WMSetFont(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The frame places the text itself: the window keeps no margins of its own.
    if (FFrame && FFrame->GetEnabled() && NewStyleControls && HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TkxDBCustomLookupCombo::CMTextChanged(TMessage& Message) {
    // With no background of its own, an unfocused transparent combo would show the new text over
    // the old, so the frame refreshes the area first.
    if (isTransparentEffective() && !FFocused) FFrame->RefreshTransparentText(false, false, false, false);
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- mouse enter and leave

void TkxDBCustomLookupCombo::DoMouseEnter() {
    try {
        // An exception from the handler ends the hover change here and does not reach the message
        // loop.
        if (OnMouseEnter) OnMouseEnter(this);
    } catch (const Exception&) {
        return;
    }
    // A true result means the frame has dealt with the hover, and the combo's own flag is then
    // left as it was.
    if (kxDrawFrameHover(this, FFrame.get(), FFocused, true)) return;
    FMouseInControl = true;
    if (IsVistaComboNonEditable()) Invalidate();
}

void TkxDBCustomLookupCombo::DoMouseLeave() {
    try {
        if (OnMouseLeave) OnMouseLeave(this);
    } catch (const Exception&) {
        return;
    }
    if (kxDrawFrameHover(this, FFrame.get(), FFocused, false)) {
        if (isTransparentEffective()) {
            // The window is created again with the transparent style, so that the parent shows
            // through once the hover look is gone.
            FFrame->CreateTransparent = true;
            // The platform keeps the text over a re-creation; the new window
            // gets its edit rectangle in CreateWnd.
            RecreateWnd();
        }
        return;
    }
    FMouseInControl = false;
    if (IsVistaComboNonEditable()) Invalidate();
}

void TkxDBCustomLookupCombo::CMMouseEnter(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // A nonzero LParam names a child control the mouse has entered. Only a message about the combo
    // itself changes its hover state.
    if (Message.LParam == 0) DoMouseEnter();
}

void TkxDBCustomLookupCombo::CMMouseLeave(TMessage& Message) {
    if (Message.LParam == 0 && kxCursorOverClient(this)) return; // onto the button host is not leaving
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    if (Message.LParam == 0) DoMouseLeave();
}

// ---- the custom style's hook

TkxLookupComboStyleHook::TkxLookupComboStyleHook(TComponent* AControl) : TEditStyleHook(AControl) {}

void TkxLookupComboStyleHook::PaintNC(TCanvas* Canvas) {
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(GetControl());
    // The style's border is left out when the combo's frame draws the edge, or when the combo has
    // no border at all.
    if (combo && (combo->GetFrame()->GetEnabled() || !kxGetBorder(combo))) return;
    TEditStyleHook::PaintNC(Canvas);
}

void TkxLookupComboStyleHook::PaintBackground(TCanvas* Canvas) {
    auto* combo = dynamic_cast<TkxDBCustomLookupCombo*>(GetControl());
    // An unfocused combo with a frame takes care of its own background, which the style would
    // cover. The focused one still gets the style's.
    if (combo && !combo->Focused() && combo->GetFrame()->GetEnabled()) return;
    TEditStyleHook::PaintBackground(Canvas);
}

} // namespace velmora
