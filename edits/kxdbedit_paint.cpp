// The data-aware edit's own face: whenever the edit window would not show
// what the edit means (unfocused with an alignment or a frame, not
// editable, inside a focused grid, or copied into a host's cell) the edit
// paints its text, background, border and highlight itself.
#include "edits/kxdbedit.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// Removes the handler for its lifetime, so the inherited mouse handling does
// not fire the event the edit fires itself.
class TEventAside {
public:
    // The reference is kept for putting the handler back. A moved-from handler need not be empty,
    // so the event is cleared explicitly.
    explicit TEventAside(TNotifyEvent& Event) : FEvent(Event), FSaved(std::move(Event)) { FEvent = nullptr; }
    // The saved handler replaces whatever the event holds by then.
    ~TEventAside() { FEvent = std::move(FSaved); }
    TEventAside(const TEventAside&) = delete;
    TEventAside& operator=(const TEventAside&) = delete;

private:
    TNotifyEvent& FEvent;
    TNotifyEvent FSaved;
};

// Moves all four sides inward, so a width of 10 shrunk by 1 becomes 8.
void Shrink(TRect& R, Integer By) {
    R.Left += By;
    R.Top += By;
    R.Right -= By;
    R.Bottom -= By;
}

} // namespace

// The designer is excluded, so an edit being designed keeps an opaque background.
Boolean TkxDBCustomEdit::isTransparentEffective() {
    return FFrame->GetTransparent() && FFrame->IsFrameEffective() && !kxIsDesigning(this);
}

// The grid itself must hold the focus, not the edit. The edit then stands for the grid's active
// cell and is painted highlighted.
Boolean TkxDBCustomEdit::ParentGridFocused() {
    TWinControl* parent = GetParent();
    return parent && kxIsClass(parent, u"TkxDBGrid") && parent->Focused();
}

// These conditions together select the look of a themed, button-like combo. Erasing, border,
// background, hover and highlight all ask here, so they have to agree.
Boolean TkxDBCustomEdit::IsVistaComboNonEditable() {
    return kxUseThemes(this) && IsVista() && kxIsClass(this, u"TkxDBCustomCombo") && !Editable() &&
           !FFrame->GetEnabled();
}

void TkxDBCustomEdit::DrawFrame(TWinControl* Control, TCanvas* Canvas) {
    kxDrawEdge(Control, FFrame.get(), Canvas, FFocused);
}

void TkxDBCustomEdit::DrawFocusRect(TCanvas* Canvas, const TRect& Rect) { Canvas->DrawFocusRect(Rect); }

// The text output for owner-drawn and custom-drawn edits; it clips to Rect and ignores the
// transparency flag.
void TkxDBCustomEdit::ShowText(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text,
                               Boolean /*Transparent*/) {
    Canvas->TextRect(Rect, X, Y, Text);
}

// ---- mouse

void TkxDBCustomEdit::DoMouseEnter() {
    // An exception from the handler ends the call quietly and also skips the hover update below.
    try {
        if (OnMouseEnter) OnMouseEnter(this);
    } catch (const EAbort&) {
        return;
    } catch (const Exception&) {
        return;
    }
    // True means the frame has dealt with the hover itself, and FMouseInControl then stays unset.
    if (kxDrawFrameHover(this, FFrame.get(), Focused(), true)) return;
    FMouseInControl = true;
    // Of the looks that depend on FMouseInControl, only the themed combo needs a repaint here.
    if (IsVistaComboNonEditable()) Invalidate();
}

void TkxDBCustomEdit::DoMouseLeave() {
    try {
        if (OnMouseLeave) OnMouseLeave(this);
    } catch (const Exception&) {
        return;
    }
    if (kxDrawFrameHover(this, FFrame.get(), Focused(), false)) {
        if (isTransparentEffective()) {
            // The flag must be set before RecreateWnd, which builds the new window while it is in
            // force.
            FFrame->CreateTransparent = true;
            RecreateWnd();
        }
        return;
    }
    FMouseInControl = false;
    if (IsVistaComboNonEditable()) Invalidate();
}

void TkxDBCustomEdit::CMMouseEnter(TMessage& Message) {
    TControlGuard alive(this);
    {
        // The inherited handling would fire OnMouseEnter as well. The inner block ends before
        // DoMouseEnter, so the handler is back in place when it is fired once from there.
        TEventAside aside(OnMouseEnter);
        VELMORA_INHERITED_MESSAGE(Message);
        if (!alive) return;
    }
    // A nonzero LParam names a child control whose message was passed up, and that is no entry
    // into the edit itself.
    if (Message.LParam == 0) DoMouseEnter();
}

void TkxDBCustomEdit::CMMouseLeave(TMessage& Message) {
    if (Message.LParam == 0 && kxCursorOverClient(this)) return; // still over a child (a button)
    TControlGuard alive(this);
    {
        // Set aside for the inherited call and restored before DoMouseLeave, as on entry.
        TEventAside aside(OnMouseLeave);
        VELMORA_INHERITED_MESSAGE(Message);
        if (!alive) return;
    }
    if (Message.LParam == 0) DoMouseLeave();
}

// ---- erasing and painting

void TkxDBCustomEdit::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // A result of 1 tells Windows the background is done. Erasing would wipe out what the
    // inspector has painted under a copy, flicker behind the themed combo, or cover the parent
    // that a transparent edit lets show.
    if ((IsInkxObjectView(this) && kxInPaintCopyState(FControlState)) || IsVistaComboNonEditable() ||
        (isTransparentEffective() && !FFocused)) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomEdit::WMNCPaint(TMessage& Message) {
    if (!HandleAllocated() || !IsVistaComboNonEditable()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    TRect window;
    GetWindowRect(GetHandle(), window);
    // A window DC starts at the window's own corner, so just the size is needed, not the screen
    // position.
    const Integer w = window.Width(), h = window.Height();
    const TThemedComboBox element = IsDroppedDown()    ? tcReadOnlyPressed
                                    : FMouseInControl ? tcReadOnlyHot
                                                      : tcReadOnlyNormal;
    TCustomStyleServices* styles = StyleServices();
    HDC dc = GetWindowDC(GetHandle());
    // Leaves a ring three pixels wide to paint on. In a 100 by 21 window the area from 3,3 to
    // 97,18 is excluded, so the client area is not overdrawn.
    ExcludeClipRect(dc, 3, 3, w - 3, h - 3);
    // Drawn one pixel larger on every side, so the element's outermost line falls outside the
    // window.
    styles->DrawElement(dc, styles->GetElementDetails(element), Rect(-1, -1, w + 1, h + 1));
    ReleaseDC(GetHandle(), dc);
    Message.Result = 0;
}

Boolean TkxDBCustomEdit::PaintsItself() {
    // Alignment and frame matter only without focus, so a right-aligned edit goes back to the
    // window's own painting while the user types. The other three conditions hold with focus too.
    return ((GetEffectiveAlignment() != taLeftJustify || FFrame->IsFrameEffective()) && !FFocused) || !Editable() ||
           ParentGridFocused() || kxInPaintCopyState(FControlState);
}

void TkxDBCustomEdit::WMPaint(TWMPaint& Message) {
    if (PaintsItself()) {
        PaintOwnFace(Message);
        return;
    }
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // The window has painted its text by now; image combos and framed edits add their parts on
    // top.
    if (kxIsClass(this, u"TkxImageCombo") || FFrame->IsFrameEffective()) {
        if (!FCanvas) {
            FCanvas = std::make_unique<TControlCanvas>();
            FCanvas->SetControl(this);
        }
        // GetDC rather than BeginPaint, since the inherited handling has already validated the
        // update region. A DC that came with the message belongs to its sender and is not released
        // here.
        const Boolean ownDC = Message.DC() == nullptr;
        HDC dc = ownDC ? GetDC(GetHandle()) : Message.DC();
        FCanvas->SetHandle(dc);
        try {
            Paint();
            DrawFrame(this, FCanvas.get());
        } catch (...) {
            // The canvas lets go of the DC before it is released, on this path as on the normal
            // one.
            FCanvas->SetHandle(nullptr);
            if (ownDC) ReleaseDC(GetHandle(), dc);
            throw;
        }
        FCanvas->SetHandle(nullptr);
        if (ownDC) ReleaseDC(GetHandle(), dc);
    }
}

void TkxDBCustomEdit::PaintOwnFace(TWMPaint& Message) {
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    TPaintStruct ps;
    // BeginPaint and EndPaint are paired through this flag; when a host supplies a DC, neither is
    // called.
    const Boolean begun = Message.DC() == nullptr;
    HDC dc = begun ? BeginPaint(GetHandle(), ps) : Message.DC();
    TControlGuard alive(this);
    TCanvas* canvas = FCanvas.get();
    canvas->SetHandle(dc);
    // Runs at the normal end and on an exception. If a handler destroyed the edit, its canvas and
    // window are gone, so nothing is touched.
    auto done = [&] {
        if (!alive) return;
        canvas->SetHandle(nullptr);
        if (begun) EndPaint(GetHandle(), ps);
    };
    try {
        if (GetBiDiMode() != bdLeftToRight) FCanvas->UpdateTextFlags();
        const Boolean paintCopy = kxInPaintCopyState(FControlState);
        TWinControl* parent = GetParent();
        const Boolean inGrid = IsInGrid(this);
        const Boolean inInspector = IsInkxObjectView(this);
        const Boolean inKxDBGrid = kxIsClass(parent, u"TkxDBGrid");
        const Boolean gridCopy = inGrid && paintCopy;
        const Boolean bordered = GetBorderStyle() != bsNone;
        const Boolean frameEffective = FFrame->IsFrameEffective();
        TField* field = GetField();

        // Font and its colour.
        canvas->GetFont()->Assign(GetFont());
        // The order sets the priority. Disabled text turns grey unless the background is that
        // grey. A copy in a grid takes the colour the host has already selected in the DC, and a
        // live edit in a grid takes the grid's font colour.
        if (!GetEnabled() && GetColor() != clGrayText) canvas->GetFont()->SetColor(clGrayText);
        else if (gridCopy && Message.DC()) canvas->GetFont()->SetColor(TColor(GetTextColor(dc)));
        else if (inGrid && parent) canvas->GetFont()->SetColor(parent->GetFont()->GetColor());

        TRect client = GetClientRect();
        canvas->GetBrush()->SetColor(GetColor());

        // Border.
        if (bordered && (!(NewStyleControls && GetCtl3D()) || (!paintCopy && inKxDBGrid))) {
            // FrameRect draws with the brush, so the brush changes colour for the frame and is put
            // back after it.
            canvas->GetBrush()->SetColor(clWindowFrame);
            canvas->FrameRect(client);
            canvas->GetBrush()->SetColor(GetColor());
        }

        // Background.
        Boolean themedFill = false;
        // For transparent edits and grid copies the background is already there, painted by the
        // parent or the grid, and a fill would hide it.
        if (!isTransparentEffective() && !gridCopy) {
            TRect fill = client;
            // One pixel is left free on each side for the border.
            Shrink(fill, 1);
            // The frame's unfocused colour covers the whole client area, not the inset rectangle.
            if (FFrame->GetEnabled() && !FFocused && FFrame->GetNonFocusColor() != clNone) {
                canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
                canvas->FillRect(client);
            } else if (kxUseThemes(this) && IsVistaComboNonEditable() &&
                       (!kxIsCustomStyle(this) ||
                        kxInternational->GetCompatibilty()->GetPaintNonEditableComboAsButton())) {
                kxFillEditThemeBackground(IsDroppedDown(), FMouseInControl, fill, canvas);
                // Remembered so that the text is later written without a background of its own,
                // which would cut a box out of the themed fill.
                themedFill = true;
            } else if (kxIsCustomStyle(this)) {
                if (ParentGridFocused()) kxPaintActiveGridCellBackgroundColor(parent, canvas, fill);
                else kxFillEditThemeBackgroundDefault(fill, canvas);
                themedFill = true;
            } else {
                canvas->GetBrush()->SetColor(GetColor());
                canvas->FillRect(fill);
            }
        }

        // The text rectangle and the text.
        TRect textRect = (!GetShowButton() || gridCopy) ? client : GetClientEditRect();
        Shrink(textRect, 1);
        String text;
        // A copy stands for whichever record the host is drawing, so its text comes from the field
        // and not from the edit. Mapped text comes first, then a memo's full content, then the
        // field's display text.
        if (paintCopy && field) {
            String mapped;
            if (GetFieldMapText(field->GetAsString(), mapped)) text = mapped;
            else text = IsMemoField() ? field->GetAsString() : field->GetDisplayText();
        } else {
            text = IsMemoField() && field ? field->GetAsString() : GetText();
        }

        // Highlight.
        Boolean highlight = false;
        TkxWriteTextOptions options;
        // Copies are not highlighted, and neither is a combo whose list is open.
        if (!paintCopy && (ParentGridFocused() || (Focused() && !Editable() && !IsDroppedDown()))) {
            highlight = true;
            // The themed combo keeps its colours and shows just the focus rectangle.
            if (!IsVistaComboNonEditable()) {
                canvas->GetBrush()->SetColor(clHighlight);
                canvas->GetFont()->SetColor(clHighlightText);
                options.Include(wtoDisableThemes);
            }
            // Called after the highlight colours are set, so the grid's event handler can override
            // them.
            if (ParentGridFocused()) kxFireGridCalcCellColors(parent, field, canvas);
        }

        // Offsets.
        Integer y;
        // y is the distance from the top and also feeds the horizontal positions below: a plain
        // edit with y 1 starts its text at x 2.
        if (inInspector) y = 1;
        else if (inGrid) y = kxGridDrawsRowLines(parent) ? 2 : 1;
        else if (ParentGridFocused() || (Focused() && inKxDBGrid)) y = bordered ? 3 : 2;
        else y = NewStyleControls ? 1 : 2;
        Integer x;
        const Integer textWidth = canvas->TextWidth(text);
        if (inGrid) x = 2;
        else if (frameEffective) FFrame->GetFrameTextPosition(x, y, FFocused);
        else x = y + 1;
        const TAlignment alignment = GetEffectiveAlignment();
        // Text of width 40 against a right edge of 100 starts at 58 with y 1. With a visible
        // button the edge is the button's left side instead.
        if (alignment == taRightJustify) {
            Integer right = textRect.Right;
            if (gridCopy) right = client.Right;
            else if (GetShowButton()) right = GetIconLeft() - (FFrame->GetTransparent() ? 1 : 0);
            x = right - textWidth - y - 1;
            if (frameEffective) x -= FFrame->GetNonFocusTextOffsetX();
        } else if (alignment == taCenter) {
            // Centred between the sides: with 1 and 99 and a width of 40, the text starts at 30.
            x = (textRect.Left + textRect.Right - textWidth) / 2;
        }
        if (GetPasswordChar() != 0) text.assign(text.size(), GetPasswordChar());

        // The text rectangle has been shrunk by one pixel and the writer counts from its corner,
        // so one comes off both offsets.
        Integer dy = y - 1, dx = x - 1;
        if (paintCopy) {
            if (field && !NewStyleControls) dy = y;
            if (inInspector || !inGrid) dx = x - 2;
        }

        if (GetWordWrap()) options.Include(wtoWordWrap);
        // Wherever the background is themed, painted by the grid or showing through, the text must
        // not fill in behind itself.
        if (themedFill || gridCopy || (isTransparentEffective() && !FFocused)) options.Include(wtoTransparent);
        // Themed text output would use the theme's colour, so a font colour of its own needs
        // themes off.
        if (canvas->GetFont()->GetColor() != clWindowText) options.Include(wtoDisableThemes);
        // The frame's unfocused colours are set last and so replace those chosen above; the
        // transparent one has priority.
        if (isTransparentEffective() && !FFocused && FFrame->GetNonFocusTransparentFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
        else if (FFrame->GetEnabled() && !FFocused && FFrame->GetNonFocusFontColor() != clNone)
            canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());

        if (inGrid) {
            textRect.Bottom = client.Bottom;
            // A host painting a copy passes the cell height in the message.
            if (paintCopy && Message.Message().LParam > 0)
                textRect.Bottom = textRect.Top + Integer(Message.Message().LParam);
        }

        if (OwnerDraw() || CustomDraw()) {
            ShowText(canvas, textRect, dx, dy, text, options.Contains(wtoTransparent));
        } else {
            TAlignment writeAlign = alignment;
            if (GetBiDiMode() != bdLeftToRight && alignment == taLeftJustify) writeAlign = taLeftJustify;
            // A focused frame has its own thickness, so the text rectangle moves in by 1 for a
            // single border style and by 2 otherwise, with fixed offsets in place of dx and dy.
            if (Focused() && frameEffective) {
                TRect r = textRect;
                const Integer shrink = TkxEditFrame::IsSingleBorderStyle(FFrame->GetFocusStyle()) ? 1 : 2;
                Shrink(r, shrink);
                kxWriteTextLinesT(canvas, r, 1, 0, text, writeAlign, options);
            } else {
                if (!GetEnabled()) options.Include(wtoDisabledText);
                kxWriteTextLinesT(canvas, textRect, dx, dy, text, writeAlign, options);
            }
        }

        // Comes after background and text so that neither covers the frame.
        if (frameEffective) DrawFrame(this, canvas);

        if (!kxIsCustomStyle(this) && highlight) {
            TRect r;
            // The focus rectangle stays inside a border, and outside a grid it gives up one pixel
            // on the right.
            if (bordered) {
                r = GetClientEditRect();
                r.Top += 1;
                r.Bottom -= 1;
                r.Left += 1;
            } else if (!(frameEffective && FFocused)) {
                r = GetClientEditRect();
                if (!inGrid) r.Right -= 1;
            } else {
                r = GetClientEditRect();
            }
            if (!IsVistaComboNonEditable()) {
                canvas->GetBrush()->SetColor(clHighlight);
                canvas->FrameRect(r);
            }
            // The dotted rectangle is drawn with the DC's text and background colours. Black on
            // white replaces the highlight colours first, which would spoil the pattern.
            SetTextColor(dc, ColorToRGB(clBlack));
            SetBkColor(dc, ColorToRGB(clWhite));
            DrawFocusRect(canvas, r);
        }
    } catch (...) {
        // The DC must be given back before the exception travels on.
        done();
        throw;
    }
    done();
}

// ---------------------------------------------------------------- TkxEditStyleHook

TkxEditStyleHook::TkxEditStyleHook(TComponent* AControl) : TEditStyleHook(AControl) {}

void TkxEditStyleHook::PaintNC(TCanvas* Canvas) {
    auto* edit = dynamic_cast<TkxCustomMaskEdit*>(GetControl());
    // An edit with its own frame, or without a border, would otherwise get the style's border
    // drawn as well.
    if (edit && (edit->GetFrame()->GetEnabled() || !kxGetBorder(edit))) return;
    TEditStyleHook::PaintNC(Canvas);
}

void TkxEditStyleHook::PaintBackground(TCanvas* Canvas) {
    auto* edit = dynamic_cast<TkxCustomMaskEdit*>(GetControl());
    if (!edit || !GetHandle()) {
        TEditStyleHook::PaintBackground(Canvas);
        return;
    }
    // An unfocused framed edit fills its background in its own painting, possibly in the frame's
    // colour, so the style leaves it alone.
    if (!edit->Focused() && edit->GetFrame()->GetEnabled()) return;
    TCustomStyleServices* style = StyleServices();
    const Boolean enabled = edit->GetEnabled();
    // While the original colour is clNone, the style's colour for the enabled or disabled state
    // applies; otherwise the control's own colour wins. The text colour follows the same rule.
    const TColor back = edit->GetOrigBackColor() == clNone
                            ? style->GetStyleColor(enabled ? scEdit : scEditDisabled)
                            : edit->GetColor();
    const TColor fore = edit->GetOrigForeColor() == clNone
                            ? style->GetStyleFontColor(enabled ? sfEditBoxTextNormal : sfEditBoxTextDisabled)
                            : edit->GetFont()->GetColor();
    HDC dc = Canvas->GetHandle();
    // Also set on the DC, so text written there later matches the fill.
    SetBkColor(dc, ColorToRGB(back));
    SetTextColor(dc, ColorToRGB(fore));
    TRect r;
    ::velmora::GetClientRect(GetHandle(), r);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(back);
    Canvas->FillRect(r);
}

VELMORA_INITIALIZATION(kxdbedit_stylehook, 1100) {
    TCustomStyleEngine::RegisterStyleHook(TkxDBCustomEdit::StaticClass(), TkxEditStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TkxDBEdit::StaticClass(), TkxEditStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxdbedit_stylehook) {
    // Removes the registrations in the reverse order of their making.
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBEdit::StaticClass(), TkxEditStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBCustomEdit::StaticClass(), TkxEditStyleHook::StaticClass());
}

} // namespace velmora
