/*
 * Implements the pair of stacked arrow buttons inside a spin edit, with repeated clicks while a
 * button is held. A click on either button reaches BtnClick on the pair, which raises the up or
 * down event. The buttons find the edit through their parents, and without one they paint in the
 * inherited way. For flat or transparent looks the code makes the edit's parent repaint the area
 * underneath, and the edit's SkipUpdate flag holds back the pair's own drawing during a nested
 * repaint. Unit start registers the drawn arrows that the pair uses when it is given no glyph.
 */
#include "edits/kxspin.h"
#include "platform/classes/publishing.h"

#include "edits/kxdbspin.h"
#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/timercomponent.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// The standard arrows: a black triangle on the olive background that the
// glyph takes as its transparent colour (its bottom-left pixel, so the
// triangle keeps a column clear at either side).
void DrawSpinArrow(TBitmap* Bitmap, Integer Scale, Boolean Up) {
    // Scale is a percentage: 100 gives a triangle 7 by 4 in a bitmap 9 by 4, and 150 gives 10 by 6
    // in 12 by 6. The floor of 1 keeps tiny scales from producing an empty bitmap.
    const Integer w = std::max(7 * Scale / 100, 1), h = std::max(4 * Scale / 100, 1);
    Bitmap->SetSize(w + 2, h);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, w + 2, h));
    c->GetBrush()->SetColor(clBlack);
    for (Integer row = 0; row < h; ++row) {
        // Row 0 is the widest and each further row loses a pixel at both ends, so at scale 100 the
        // widths are 7, 5, 3 and 1. The up arrow puts row 0 at the bottom, the down arrow at the
        // top.
        const Integer y = Up ? h - 1 - row : row;
        c->FillRect(Rect(1 + row, y, 1 + w - row, y + 1));
    }
}

// A missing edit or missing effects count as neither flat nor transparent.
Boolean EffectsFlatOrTransparent(TkxDBSpinEdit* Edit) {
    TkxButtonEffects* effects = Edit ? Edit->GetButtonEffects() : nullptr;
    return effects && (effects->GetFlat() || effects->GetTransparent());
}

} // namespace

// ---- the timer button

TkxTimerSpeedButton::TkxTimerSpeedButton(TComponent* AOwner) : TkxSpinControlButton(AOwner) {}

// The timer's handler captures this button, so the timer goes first; no tick can then reach a
// button that is partly destroyed.
TkxTimerSpeedButton::~TkxTimerSpeedButton() {
    delete FRepeatTimer;
    FRepeatTimer = nullptr;
}

// Null unless the button sits in a TkxSpinButton that itself sits in a TkxDBSpinEdit.
TkxDBSpinEdit* TkxTimerSpeedButton::Edit() const {
    auto* pair = dynamic_cast<TkxSpinButton*>(GetParent());
    return pair ? pair->Edit() : nullptr;
}

void TkxTimerSpeedButton::PaintTransparentBackground() {
    if (auto* pair = dynamic_cast<TkxSpinButton*>(GetParent())) pair->PaintTransparentBackground();
}

void TkxTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The inherited call can run application handlers that destroy this button; the guard tells
    // whether members may still be touched.
    TControlGuard alive(this);
    TkxSpinControlButton::MouseDown(Button, Shift, X, Y);
    if (!alive) return;
    PaintTransparentBackground();
    if (!FTimeBtnState.Contains(tbAllowTimer)) return;
    if (!FRepeatTimer) {
        FRepeatTimer = new TTimer(this);
        FRepeatTimer->OnTimer = [this](TObject* Sender) { TimerExpired(Sender); };
    }
    // Switching off and on restarts the wait, and the interval must be set again because
    // TimerExpired leaves it at 100. A press thus always waits 400 ms before the first repeat.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(400);
    FRepeatTimer->SetEnabled(true);
}

// After the first tick the pace is 100 ms, so a button held for one second ticks at 400, 500 and
// so on up to 1000, seven times. While the button is not down or has lost the capture, ticks pass
// without a click but the timer keeps running, so repeats can resume.
void TkxTimerSpeedButton::TimerExpired(TObject*) {
    FRepeatTimer->SetInterval(100);
    if (FState != bsDown || !GetMouseCapture()) return;
    try {
        Click();
    } catch (...) {
        // Stops the repeats when a click fails, otherwise the same error could be raised again
        // every 100 ms.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TkxTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TkxSpinControlButton::MouseUp(Button, Shift, X, Y);
    if (!alive) return;
    // Reached only if the button survived the inherited call; if it did not, the destructor has
    // already deleted the timer.
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    PaintTransparentBackground();
}

// Derives enter and leave from the pointer position. The capture taken on entry lets moves outside
// the button still arrive here, which is how leaving is noticed.
void TkxTimerSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    const Boolean inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y < GetClientHeight();
    TControlGuard alive(this);
    if (inside != MouseInControl) {
        MouseInControl = inside;
        if (inside) {
            Perform(CM_MOUSEENTER, 0, 0);
            if (!alive) return;
            SetMouseCapture(true);
        } else {
            Perform(CM_MOUSELEAVE, 0, 0);
            if (!alive) return;
            // While the left button is held the capture is kept, so a release outside the button
            // still reaches MouseUp and stops the timer.
            if (!Shift.Contains(ssLeft)) SetMouseCapture(false);
            TkxDBSpinEdit* edit = Edit();
            if (edit && GetFlat() && !edit->Focused()) edit->Repaint();
        }
        if (!alive) return;
    }
    TkxSpinControlButton::MouseMove(Shift, X, Y);
}

void TkxTimerSpeedButton::Paint() {
    TkxDBSpinEdit* edit = Edit();
    if (!edit) {
        TkxSpinControlButton::Paint();
        return;
    }
    // Set while the pair has the edit's parent repaint itself; drawing now would cover the
    // background being fetched.
    if (edit->SkipUpdate) return;
    if (kxInPaintCopyState(edit->GetControlState()) && !GetComponentState().Contains(csDesigning)) return;
    if (kxUseThemes(edit)) {
        TkxSpinControlButton::Paint();
        return;
    }
    TkxButtonEffects* effects = edit->GetButtonEffects();
    const Boolean focused = edit->Focused();
    const Boolean inGrid = kxIsClass(edit->GetParent(), u"TkxDBGrid");
    TCanvas* canvas = GetCanvas();
    const Boolean down = FState == bsDown || FState == bsExclusive;
    if ((MouseInControl || focused || inGrid) && !effects->GetTransparent()) {
        // The frame is as large as the edit, so that only its face and its
        // upper and left edges land inside the button.
        TRect r = Rect(0, 0, edit->GetWidth(), edit->GetHeight());
        DrawFrameControl(canvas->GetHandle(), r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? UINT(DFCS_PUSHED) : 0u));
    }
    TkxSpinControlButton::Paint();
    // Drawn after the inherited paint so that the edge stays on top. It is left out only for a
    // flat button that is not hovered, not in a focused edit and not in a grid.
    if (MouseInControl || !effects->GetFlat() || focused || inGrid) {
        TRect r = GetClientRect();
        DrawEdge(canvas->GetHandle(), r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
}

// ---- the pair

VELMORA_MESSAGES(TkxSpinButton) {
    m.On(WM_SIZE, &TkxSpinButton::WMSize);
    m.On(WM_GETDLGCODE, &TkxSpinButton::WMGetDlgCode);
    m.On(WM_ERASEBKGND, &TkxSpinButton::WMEraseBkgnd);
    m.On(CM_MOUSEENTER, &TkxSpinButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxSpinButton::CMMouseLeave);
}

TkxSpinButton::TkxSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle(GetControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} +
                    TControlStyle{csFramed, csOpaque});
    // Both buttons must exist before the glyph and bounds calls below: the glyph setters use them
    // directly, and AdjustSizes does nothing without them.
    FUpButton = CreateButton();
    FDownButton = CreateButton();
    FUpButton->SetScrollDirection(0);
    FDownButton->SetScrollDirection(1);
    // Null asks SetGlyphOf for the standard arrow.
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    SetBounds(GetLeft(), GetTop(), 20, 25);
}

TkxSpinButton::~TkxSpinButton() = default;

TkxTimerSpeedButton* TkxSpinButton::CreateButton() {
    auto* button = new TkxTimerSpeedButton(this);
    button->OnClick = [this](TObject* Sender) { BtnClick(Sender); };
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    button->SetNumGlyphs(1);
    button->SetParent(this);
    return button;
}

TkxDBSpinEdit* TkxSpinButton::Edit() const { return dynamic_cast<TkxDBSpinEdit*>(GetParent()); }

// Clears the pointer when a button is destroyed; the null tests in SetFlat, AdjustSizes and the
// erase handler rely on this.
void TkxSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FUpButton) FUpButton = nullptr;
    if (AComponent == FDownButton) FDownButton = nullptr;
}

Boolean TkxSpinButton::GetFlat() const { return FUpButton && FUpButton->GetFlat(); }

void TkxSpinButton::SetFlat(Boolean Value) {
    if (FUpButton) FUpButton->SetFlat(Value);
    if (FDownButton) FDownButton->SetFlat(Value);
}

TBitmap* TkxSpinButton::GetUpGlyph() const { return FUpButton->GetGlyph(); }
TBitmap* TkxSpinButton::GetDownGlyph() const { return FDownButton->GetGlyph(); }

// A given bitmap wins; without one, a themed parent gets an empty glyph and otherwise the named
// resource is loaded.
void TkxSpinButton::SetGlyphOf(TkxTimerSpeedButton* Button, TBitmap* Value, const Char* Resource) {
    if (Value) {
        Button->SetGlyph(Value);
        return;
    }
    if (kxUseThemes(GetParent())) {
        // The themed arrows need no glyph.
        TBitmap none;
        Button->SetGlyph(&none);
        return;
    }
    // Without the resource (units not started) the button keeps no glyph.
    TBitmap arrow;
    if (BitmapResourceExists(Resource)) LoadBitmapResource(&arrow, Resource);
    Button->SetGlyph(&arrow);
    Button->SetNumGlyphs(1);
    Button->Invalidate();
}

void TkxSpinButton::SetUpGlyph(TBitmap* Value) { SetGlyphOf(FUpButton, Value, u"kxSpinUp"); }
void TkxSpinButton::SetDownGlyph(TBitmap* Value) { SetGlyphOf(FDownButton, Value, u"kxSpinDown"); }

// Raises W to at least 15 through the reference and splits H between the buttons. A pair of 20 by
// 25 gives the up button rows 0 to 11; the down button starts at row 11 with height 14,
// overlapping one row so that the borders share a line. Under a custom style it starts at 12 with
// height 13. During loading nothing is placed; Loaded catches up.
void TkxSpinButton::AdjustSizes(Integer& W, Integer& H) {
    if (!FUpButton || !FDownButton || GetComponentState().Contains(csLoading)) return;
    if (W < 15) W = 15;
    const Integer upHeight = H / 2;
    FUpButton->SetBounds(0, 0, W, upHeight);
    if (kxIsCustomStyle(this))
        FDownButton->SetBounds(0, upHeight, W, H - upHeight);
    else
        FDownButton->SetBounds(0, upHeight - 1, W, H - upHeight + 1);
}

void TkxSpinButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    Integer w = AWidth, h = AHeight;
    AdjustSizes(w, h);
    TWinControl::SetBounds(ALeft, ATop, w, h);
}

void TkxSpinButton::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Integer w = GetWidth(), h = GetHeight();
    AdjustSizes(w, h);
    // Calls the base SetBounds, and only if AdjustSizes changed something, so a resize does not
    // keep triggering another one.
    if (w != GetWidth() || h != GetHeight()) TWinControl::SetBounds(GetLeft(), GetTop(), w, h);
}

void TkxSpinButton::Loaded() {
    TWinControl::Loaded();
    Integer w = GetWidth(), h = GetHeight();
    AdjustSizes(w, h);
    if (w != GetWidth() || h != GetHeight()) TWinControl::SetBounds(GetLeft(), GetTop(), w, h);
}

// Asks Windows to send the arrow keys to this window instead of using them for dialog navigation.
void TkxSpinButton::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// Handlers receive the pair as sender, not the inner button.
void TkxSpinButton::BtnClick(TObject* Sender) {
    if (Sender == FUpButton && OnUpClick) OnUpClick(this);
    if (Sender == FDownButton && OnDownClick) OnDownClick(this);
}

// Moves the pair's rectangle into the coordinates of the edit's parent. If the edit's client area
// starts at 50,30 there, a 20 by 25 pair at 100,0 becomes 150,30 to 170,55. Without an edit the
// plain bounds come back.
TRect TkxSpinButton::BoundsOnEditParent() const {
    TkxDBSpinEdit* edit = Edit();
    const TRect r = GetBoundsRect();
    if (!edit) return r;
    const TPoint tl = edit->ClientToParent(r.TopLeft());
    return Rect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
}

void TkxSpinButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (GetFlat()) Repaint();
}

void TkxSpinButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    TkxDBSpinEdit* edit = Edit();
    // Only a flat pair in an unfocused edit changes its look when the pointer leaves.
    if (!edit || !edit->GetButtonEffects()->GetFlat() || edit->Focused()) return;
    if (edit->isTransparentEffective()) {
        if (kxIsTransparentParent(edit)) {
            kxInvalidateTransparentArea(this, false, false);
        } else if (TWinControl* parent = edit->GetParent(); parent && parent->HandleAllocated()) {
            TRect r = BoundsOnEditParent();
            if (edit->GetBorderStyle() == bsSingle) r = Rect(r.Left + 2, r.Top + 2, r.Right + 2, r.Bottom + 2);
            InvalidateRect(parent->GetHandle(), &r, true);
        }
    }
    Repaint();
}

void TkxSpinButton::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    TkxDBSpinEdit* edit = Edit();
    if (edit && edit->SkipUpdate) return;
    const Boolean gridCopy = edit && IsInGridPaint(edit);
    if (!edit || (!gridCopy && !edit->isTransparentEffective())) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    const Boolean pressed = (FUpButton && FUpButton->GetState() == bsDown) ||
                            (FDownButton && FDownButton->GetState() == bsDown);
    // While an arrow is pressed the parent is made to repaint at once beneath the pair. SkipUpdate
    // makes this handler and the buttons' Paint return early during that nested repaint.
    if (!gridCopy && EffectsFlatOrTransparent(edit) && pressed) {
        if (TWinControl* parent = edit->GetParent(); parent && parent->HandleAllocated()) {
            TRect r = BoundsOnEditParent();
            InvalidateRect(parent->GetHandle(), &r, false);
            edit->SkipUpdate = true;
            parent->Update();
            edit->SkipUpdate = false;
        }
    }
    // Reports the background as erased, so that Windows does not ask for it to be filled over the
    // parent's pixels.
    Message.Result = 1;
}

// Called by the buttons on press and release. Update makes the parent paint immediately instead of
// waiting for the next paint message.
void TkxSpinButton::PaintTransparentBackground() {
    TkxDBSpinEdit* edit = Edit();
    if (!EffectsFlatOrTransparent(edit)) return;
    TWinControl* parent = edit->GetParent();
    if (!parent || !parent->HandleAllocated()) return;
    TRect r = BoundsOnEditParent();
    InvalidateRect(parent->GetHandle(), &r, false);
    parent->Update();
}

VELMORA_PUBLISHED(TkxTimerSpeedButton) {
    r.Property(u"TimeBtnState", &TkxTimerSpeedButton::GetTimeBtnState, &TkxTimerSpeedButton::SetTimeBtnState)
        .Default(TTimeBtnState{});
}

VELMORA_PUBLISHED(TkxSpinButton) {
    r.Property(u"Flat", &TkxSpinButton::GetFlat, &TkxSpinButton::SetFlat).Default(false);
    r.Property(u"UpGlyph", &TkxSpinButton::GetUpGlyph, &TkxSpinButton::SetUpGlyph);
    r.Property(u"DownGlyph", &TkxSpinButton::GetDownGlyph, &TkxSpinButton::SetDownGlyph);
    r.Event(u"OnUpClick", &TkxSpinButton::OnUpClick);
    r.Event(u"OnDownClick", &TkxSpinButton::OnDownClick);
}

VELMORA_INITIALIZATION(kxspin, 1130) {
    // An arrow already registered under the name is kept. The drawing function receives the scale,
    // so the shape is computed for each size instead of stretched.
    if (!BitmapResourceExists(u"kxSpinUp"))
        RegisterBitmapResource(u"kxSpinUp", [](TBitmap* B, Integer Scale) { DrawSpinArrow(B, Scale, true); });
    if (!BitmapResourceExists(u"kxSpinDown"))
        RegisterBitmapResource(u"kxSpinDown", [](TBitmap* B, Integer Scale) { DrawSpinArrow(B, Scale, false); });
    RegisterClasses({TkxSpinButton::StaticClass()});
}

} // namespace velmora
