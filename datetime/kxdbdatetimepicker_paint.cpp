// The picker's own face. The edit control paints only while the picker has
// the focus (and its grid does not); otherwise, and whenever a host paints
// a copy of it into a cell, the picker draws its stored text, the grid's
// highlight, its frame and its focus rectangle itself.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/controls/grids.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// The signature of the grid's OnCalcCellColors, as the grid publishes it.
using TCalcCellColorsByName = std::function<void(TObject* Sender, TField* Field, TGridDrawState State,
                                                 Boolean Highlight, TFont* AFont, TBrush* ABrush)>;

// Removes the handler for its lifetime, so the inherited mouse handling does
// not fire the event the picker fires itself.
class TEventAside {
public:
    // The reference member is declared before the saved copy, so it is bound first and the handler
    // is then moved out of the event. A moved-from handler is not guaranteed to be empty, so the
    // event is cleared explicitly.
    explicit TEventAside(TNotifyEvent& Event) : FEvent(Event), FSaved(std::move(Event)) { FEvent = nullptr; }
    ~TEventAside() { FEvent = std::move(FSaved); }
    TEventAside(const TEventAside&) = delete;
    TEventAside& operator=(const TEventAside&) = delete;

private:
    TNotifyEvent& FEvent;
    TNotifyEvent FSaved;
};

// A negative amount grows the rectangle instead: -1 turns 0,0,100,20 into -1,-1,101,21.
// PaintItself uses this to widen its background fill.
void Shrink(TRect& R, Integer By) {
    R.Left += By;
    R.Top += By;
    R.Right -= By;
    R.Bottom -= By;
}

} // namespace

// A picker without a frame object counts as opaque, and so does any picker in the designer, where
// the background is filled as usual.
Boolean TkxDBCustomDateTimePicker::isTransparentEffective() {
    return FFrame && FFrame->GetTransparent() && FFrame->IsFrameEffective() && !kxIsDesigning(this);
}

void TkxDBCustomDateTimePicker::DrawFrame(TCanvas* Canvas) { kxDrawEdge(this, FFrame.get(), Canvas, FIsFocused); }

void TkxDBCustomDateTimePicker::ShowText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X,
                                         Integer Y) {
    Canvas->TextRect(Rect, X, Y, Text);
}

// The button is drawn separately from the edit, so it has to be asked for its own repaint. It may
// not exist yet.
void TkxDBCustomDateTimePicker::Invalidate() {
    TCustomEdit::Invalidate();
    if (FButton) FButton->Invalidate();
}

// ---- mouse over the picker

void TkxDBCustomDateTimePicker::DoMouseEnter() {
    // An Exception thrown by the handler ends the method before any hover drawing, so the hover
    // state stays as it was.
    try {
        if (OnMouseEnter) OnMouseEnter(this);
    } catch (const Exception&) {
        return;
    }
    // When the frame has drawn the hover itself, FMouseInControl is left untouched.
    if (kxDrawFrameHover(this, FFrame.get(), FIsFocused, true)) return;
    FMouseInControl = true;
}

void TkxDBCustomDateTimePicker::DoMouseLeave() {
    try {
        if (OnMouseLeave) OnMouseLeave(this);
    } catch (const Exception&) {
        return;
    }
    if (kxDrawFrameHover(this, FFrame.get(), FIsFocused, false)) {
        if (isTransparentEffective()) {
            // The flag is set before the window is recreated, so it is already in place while the
            // new window is being made.
            FFrame->CreateTransparent = true;
            RecreateWnd();
        }
        return;
    }
    FMouseInControl = false;
}

void TkxDBCustomDateTimePicker::CMMouseEnter(TMessage& Message) {
    // The inherited handling may run code that frees the picker, so the guard is asked before any
    // member is used again.
    TControlGuard alive(this);
    {
        // The inner block ends before DoMouseEnter runs, so OnMouseEnter is back in place when
        // DoMouseEnter fires it. Without the block the event would still be empty there.
        TEventAside aside(OnMouseEnter);
        VELMORA_INHERITED_MESSAGE(Message);
        if (!alive) return;
    }
    if (Message.LParam == 0) DoMouseEnter();
}

void TkxDBCustomDateTimePicker::CMMouseLeave(TMessage& Message) {
    if (Message.LParam == 0 && kxCursorOverClient(this)) return; // onto the button's host is not leaving
    TControlGuard alive(this);
    {
        TEventAside aside(OnMouseLeave);
        VELMORA_INHERITED_MESSAGE(Message);
        if (!alive) return;
    }
    if (Message.LParam == 0) DoMouseLeave();
}

// ---- erasing, text and font

void TkxDBCustomDateTimePicker::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // A result of 1 tells Windows that the background is done. Erasing here would wipe out what
    // should show through a transparent picker, or what the host has drawn. With the focus, a
    // transparent picker is erased like an ordinary edit.
    if (IsInkxObjectViewPaint(this) || (isTransparentEffective() && !FIsFocused)) {
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomDateTimePicker::CMTextChanged(TMessage& Message) {
    // PaintItself fills no background for a transparent picker, so old text would stay under the
    // new unless the frame refreshes that area.
    if (isTransparentEffective() && !FIsFocused) FFrame->RefreshTransparentText(false, false, false, false);
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomDateTimePicker::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    // While the owner is still loading, the edit rectangle is left alone. A picker without an
    // owner counts as loaded.
    if (!(GetOwner() && GetOwner()->GetComponentState().Contains(csLoading))) SetEditRect();
}

// ---- painting

void TkxDBCustomDateTimePicker::WMPaint(TWMPaint& Message) {
    TControlGuard alive(this);
    if (FBtnControl) {
        const Boolean wanted = !isTimeOnlyField() && FShowButton;
        // In right-to-left reading the call is made on each paint, even when the visibility
        // already matches.
        if (FBtnControl->GetVisible() != wanted || UseRightToLeftReading()) FBtnControl->SetVisible(wanted);
    }
    const Boolean paintCopy = kxInPaintCopyState(GetControlState());
    if (FIsFocused && !ParentGridFocused(this) && !paintCopy) {
        VELMORA_INHERITED_MESSAGE(Message);
        if (!alive) return;
        // The frame goes on after the edit has painted, since the edit's own painting would
        // otherwise cover it.
        if (FFrame->IsFrameEffective() && HandleAllocated()) {
            if (!FCanvas) {
                FCanvas = std::make_unique<TControlCanvas>();
                FCanvas->SetControl(this);
            }
            // The inherited paint has normally used up the update region by now, so BeginPaint
            // would clip the frame away; GetDC does not. A DC that came with the message belongs
            // to the sender and is not released here.
            const Boolean own = Message.DC() == nullptr;
            HDC dc = own ? GetDC(GetHandle()) : Message.DC();
            FCanvas->SetHandle(dc);
            try {
                DrawFrame(FCanvas.get());
            } catch (...) {
                // The canvas lets go of the DC before it is released, so it does not keep a handle
                // that is no longer valid.
                FCanvas->SetHandle(nullptr);
                if (own) ReleaseDC(GetHandle(), dc);
                throw;
            }
            FCanvas->SetHandle(nullptr);
            if (own) ReleaseDC(GetHandle(), dc);
        }
        if (FBtnControl && FBtnControl->GetVisible() && FButton) {
            FButton->Invalidate();
            FButton->Update();
        }
        return;
    }
    PaintItself(Message);
}

// Paints in layers whose order matters: background, highlight colours, text, focus rectangle and
// finally the frame. Font and brush set by an earlier step are what the text is written with,
// unless a later step replaces them.
void TkxDBCustomDateTimePicker::PaintItself(TWMPaint& Message) {
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    TControlGuard alive(this);
    TPaintStruct ps;
    // EndPaint is owed only when BeginPaint was called here; with a DC from the message, ps is
    // never filled in.
    const Boolean begun = Message.DC() == nullptr;
    HDC dc = begun ? BeginPaint(GetHandle(), ps) : Message.DC();
    TCanvas* canvas = FCanvas.get();
    canvas->SetHandle(dc);
    // Both the normal and the failing way out run this. If a handler has freed the picker, its
    // canvas, window and button are gone too, so nothing is touched.
    const auto done = [&] {
        if (!alive) return;
        canvas->SetHandle(nullptr);
        if (begun) EndPaint(GetHandle(), ps);
        if (FBtnControl && FBtnControl->GetVisible() && FButton) {
            FButton->Invalidate();
            FButton->Update();
        }
    };
    try {
        const Boolean paintCopy = kxInPaintCopyState(GetControlState());
        const Boolean gridCopy = IsInGridPaint(this);
        TWinControl* parent = GetParent();
        auto* grid = dynamic_cast<TCustomGrid*>(parent);
        const Boolean inGrid = IsInGrid(this);
        const Boolean inInspector = IsInkxObjectView(this);
        const Boolean frameEffective = FFrame->IsFrameEffective();
        const Boolean transparent = isTransparentEffective();
        TField* field = GetField();

        // Font.
        canvas->GetFont()->Assign(GetFont());
        // Disabled text is grey unless the background is that same grey, where it could not be
        // read. In a grid's paint the colour already set in the DC is kept; otherwise a parent
        // grid lends its font colour.
        if (!GetEnabled() && GetColor() != clGrayText)
            canvas->GetFont()->SetColor(clGrayText);
        else if (gridCopy)
            canvas->GetFont()->SetColor(TColor(GetTextColor(dc)));
        else if (grid)
            canvas->GetFont()->SetColor(grid->GetFont()->GetColor());

        // Background.
        const Boolean focusedLook = !paintCopy && ParentGridFocused(this);
        const TRect client = GetClientRect();
        Boolean themed = false;
        // A transparent picker must let the background show, and in a grid's paint the cell's
        // background is left as it is. The frame's own colour is used only when the frame is
        // enabled, has one, and the picker is without focus.
        if (!transparent && !gridCopy) {
            if (!FFrame->GetEnabled() || FIsFocused || FFrame->GetNonFocusColor() == clNone) {
                TRect r = client;
                if (kxUseThemes(this)) {
                    // The fill is grown past the client area: by one pixel with themes, by two
                    // with a custom style, so 0,0,100,20 becomes -2,-2,102,22. With themes but no
                    // custom style, the plain colour fills the grown rectangle.
                    Shrink(r, -1);
                    if (kxIsCustomStyle(this)) {
                        Shrink(r, -1);
                        if (focusedLook && grid)
                            kxPaintActiveGridCellBackgroundColor(grid, canvas, r);
                        else
                            kxFillEditThemeBackgroundDefault(r, canvas);
                        // Remembered so that the text is later written transparently and does not
                        // cover the style's background with the brush.
                        themed = true;
                    }
                }
                if (!themed) {
                    canvas->GetBrush()->SetColor(GetColor());
                    canvas->FillRect(r);
                }
            } else {
                canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
                canvas->FillRect(client);
            }
        }

        // The text rectangle.
        TRect textRect = !FShowButton || gridCopy ? client : GetClientEditRect();
        Shrink(textRect, 1);

        // The highlight of the grid's current cell.
        TkxWriteTextOptions options;
        if (focusedLook) {
            // The standard highlight colours are set first, so the grid's colour event receives
            // them as a starting point and may replace them. That handler can also free the
            // picker, hence the check after it.
            canvas->GetBrush()->SetColor(clHighlight);
            canvas->GetFont()->SetColor(clHighlightText);
            options.Include(wtoDisableThemes);
            if (TCalcCellColorsByName calc = kxGetCalcCellColorsEvent(parent).As<TCalcCellColorsByName>())
                calc(parent, field, TGridDrawState{}, true, canvas->GetFont(), canvas->GetBrush());
            if (!alive) return;
        }

        // The text.
        String text;
        // A paint copy shows the field's value, whatever the picker is holding. Otherwise an
        // edited or unbound picker shows its own date, and a bound one shows the field, with null
        // written as the text for 0.
        if (paintCopy && field)
            text = GetDateTimeStoredText(field->IsNull() ? 0 : field->GetAsDateTime());
        else if (!field || GetModified())
            text = GetDateTimeStoredText(FDateTime);
        else if (field->IsNull() || FDateTime != 0)
            text = GetDateTimeStoredText(field->IsNull() ? 0 : field->GetAsDateTime());
        else
            text = GetDateTimeDisplayText(0);

        // Where it goes.
        Integer y = kxIsClass(parent, u"TkxDBGrid") && !inInspector ? 2 : 1;
        Integer x = y;
        if (inGrid)
            x = 2;
        else if (frameEffective)
            FFrame->GetFrameTextPosition(x, y, FIsFocused);
        const Integer textWidth = canvas->TextWidth(text);
        // Right-aligned text ends y pixels before the icon or the rectangle's edge: with no
        // button, a right edge of 99, a width of 40 and y of 1, x is 99 - 40 - 1 = 58. Centred
        // text in 1 to 99 starts at (1 + 99 - 40) / 2 = 30.
        if (FFieldAlignment == taRightJustify) {
            x = (FShowButton ? GetIconLeft() : textRect.Right) - textWidth - y;
            if (frameEffective) x -= FFrame->GetNonFocusTextOffsetX();
        } else if (FFieldAlignment == taCenter) {
            x = (textRect.Left + textRect.Right - textWidth - (FShowButton ? GetIconIndent() : 0)) / 2;
        }
        // Copies are drawn one pixel further left, except in an ordinary grid cell.
        if (paintCopy && !(inGrid && !inInspector)) --x;

        // How.
        if (themed || gridCopy || (transparent && !FIsFocused)) options.Include(wtoTransparent);
        // The colour for transparent pickers takes precedence over the general colour for pickers
        // without focus; clNone means that no colour was chosen.
        if (!FIsFocused && transparent && FFrame->GetNonFocusTransparentFontColor() != clNone) {
            canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
            options.Include(wtoDisableThemes);
        } else if (!FIsFocused && FFrame->GetEnabled() && FFrame->GetNonFocusFontColor() != clNone) {
            canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());
            options.Include(wtoDisableThemes);
        }
        if (UseRightToLeftReading() && FFieldAlignment == taLeftJustify) {
            // Left alignment is mirrored in right-to-left reading: the text is written against the
            // right edge, in a rectangle two pixels wider on that side.
            TRect r = textRect;
            r.Right += 2;
            kxWriteTextLinesT(canvas, r, 1, y - 1, text, taRightJustify, options);
        } else {
            kxWriteTextLinesT(canvas, textRect, x - 1, y - 1, text, taLeftJustify, options);
        }

        // The focus rectangle of the grid's current cell.
        if (focusedLook && !kxIsCustomStyle(this)) {
            TRect r = GetClientEditRect();
            if (GetBorderStyle() != bsNone) {
                r.Top += 1;
                r.Bottom -= 1;
                r.Left += 1;
            }
            canvas->GetBrush()->SetColor(clHighlight);
            canvas->FrameRect(r);
            // DrawFocusRect combines its dots with what is already there, and the DC's text and
            // background colours affect the pattern. Black on white keeps it independent of the
            // highlight colours set above.
            SetTextColor(dc, ColorToRGB(clBlack));
            SetBkColor(dc, ColorToRGB(clWhite));
            canvas->DrawFocusRect(r);
        }

        if (frameEffective) DrawFrame(canvas);
    } catch (...) {
        // The DC has to be given back before the exception leaves, or a BeginPaint would be left
        // without its EndPaint.
        done();
        throw;
    }
    done();
}

} // namespace velmora
