// The shaped bitmap button: data, properties, down state and groups.
#include "buttons/kxbutton.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/window.h"
#include "platform/windows/focus.h"
#include "platform/windows/screen.h"
#include "platform/data/field.h"
#include "platform/data/dataset.h"
#include "platform/windows/stylebits.h"
#include "platform/graphics/resources.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/controls/actions.h"
#include "platform/controls/menus.h"

#include <array>

namespace velmora {

// ---- shade colours

void TkxShadeColors::Set(TColor& Field, TColor Value) {
    // Each setter passes its own field by reference, so one compare-and-store serves all the
    // colours. Setting the value already held causes no repaint, and an object made without a
    // button just stores the value.
    if (Field == Value) return;
    Field = Value;
    if (FButton) FButton->Invalidate();
}

// Copies through the setters, so a colour that really differs repaints the button and assigning an
// identical set repaints nothing. Any source of another type goes to the inherited method.
void TkxShadeColors::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxShadeColors*>(Source)) {
        SetBtn3DLight(s->FBtn3DLight);
        SetBtnHighlight(s->FBtnHighlight);
        SetBtnShadow(s->FBtnShadow);
        SetBtnBlack(s->FBtnBlack);
        SetBtnFocus(s->FBtnFocus);
        SetShadow(s->FShadow);
        return;
    }
    inherited::Assign(Source);
}

VELMORA_PUBLISHED(TkxShadeColors) {
    using Self = TkxShadeColors;
    // A default given here only tells the streaming code which value need not be written. It does
    // not set the field, so it has to match what a new object starts with, or a saved form loads
    // with a different colour.
    r.Property(u"Btn3DLight", &Self::GetBtn3DLight, &Self::SetBtn3DLight).Type(TypeInfoColor()).Default(cl3DLight);
    r.Property(u"BtnHighlight", &Self::GetBtnHighlight, &Self::SetBtnHighlight)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"BtnShadow", &Self::GetBtnShadow, &Self::SetBtnShadow).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"BtnBlack", &Self::GetBtnBlack, &Self::SetBtnBlack).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"BtnFocus", &Self::GetBtnFocus, &Self::SetBtnFocus).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"Shadow", &Self::GetShadow, &Self::SetShadow).Type(TypeInfoColor()).Default(clBlack);
}

// ---- offsets

void TkxOffsets::Set(Integer& Field, Integer Value) {
    // As with the shade colours, an unchanged offset costs no repaint, and the owning control may
    // be null.
    if (Field == Value) return;
    Field = Value;
    if (FControl) FControl->Invalidate();
}

void TkxOffsets::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxOffsets*>(Source)) {
        // The fields are written directly and the control is invalidated once at the end, instead
        // of once for each of the six values. The repaint is asked for even when nothing differed.
        FGlyphX = s->FGlyphX;
        FGlyphY = s->FGlyphY;
        FTextX = s->FTextX;
        FTextY = s->FTextY;
        FTextDownX = s->FTextDownX;
        FTextDownY = s->FTextDownY;
        if (FControl) FControl->Invalidate();
        return;
    }
    inherited::Assign(Source);
}

VELMORA_PUBLISHED(TkxOffsets) {
    using Self = TkxOffsets;
    // Zero is the default for all six, so a button without shifted glyph or text writes no
    // offsets.
    r.Property(u"GlyphX", &Self::GetGlyphX, &Self::SetGlyphX).Default(0);
    r.Property(u"GlyphY", &Self::GetGlyphY, &Self::SetGlyphY).Default(0);
    r.Property(u"TextX", &Self::GetTextX, &Self::SetTextX).Default(0);
    r.Property(u"TextY", &Self::GetTextY, &Self::SetTextY).Default(0);
    r.Property(u"TextDownX", &Self::GetTextDownX, &Self::SetTextDownX).Default(0);
    r.Property(u"TextDownY", &Self::GetTextDownY, &Self::SetTextDownY).Default(0);
}

// ---- kinds

namespace {

// What choosing a kind gives a button: its caption, its modal result, the resource name its glyph
// is registered under, and the platform glyph that one is drawn from.
struct TKindInfo {
    const Char* Caption;
    TModalResult Result;
    const Char* Glyph;
    const Char* PlatformGlyph;
};

const TKindInfo& KindInfo(TBitBtnKind Kind) {
    // The rows stand in the order of TBitBtnKind and are picked by its value, with bkCustom as the
    // blank first row. A kind added or moved in the enum needs the same change here, and the glyph
    // cache has to keep the same length of 11.
    static const TKindInfo kinds[] = {
        {u"", mrNone, u"", u""},
        {SOKButton, mrOk, u"KXWOK", u"BBOK"},
        {SCancelButton, mrCancel, u"KXWCANCEL", u"BBCANCEL"},
        {SHelpButton, mrNone, u"KXWHELP", u"BBHELP"},
        {SYesButton, mrYes, u"KXWYES", u"BBYES"},
        {SNoButton, mrNo, u"KXWNO", u"BBNO"},
        {SCloseButton, mrNone, u"KXWCLOSE", u"BBCLOSE"},
        {SAbortButton, mrAbort, u"KXWABORT", u"BBABORT"},
        {SRetryButton, mrRetry, u"KXWRETRY", u"BBRETRY"},
        {SIgnoreButton, mrIgnore, u"KXWIGNORE", u"BBIGNORE"},
        {SAllButton, mrAll, u"KXWALL", u"BBALL"},
    };
    return kinds[Kind];
}

// SetKind uses these two to set the Default and Cancel flags, and GetKind uses them to check that
// the flags still fit the kind. Changing one changes both directions at once.
bool KindIsDefault(TBitBtnKind Kind) { return Kind == bkOK || Kind == bkYes; }
bool KindIsCancel(TBitBtnKind Kind) { return Kind == bkCancel || Kind == bkNo; }

// The pack's kind glyphs: two 18 x 18 images side by side (the "all" glyph
// one row taller), drawn from the platform's own button glyphs.
void RegisterKindGlyph(TBitBtnKind Kind) {
    const TKindInfo& info = KindInfo(Kind);
    // The name may be registered already; that resource is then kept and the platform glyph is not
    // used.
    if (BitmapResourceExists(info.Glyph)) return;
    const String from = info.PlatformGlyph;
    const bool taller = Kind == bkAll;
    // The drawing runs when the resource is loaded, not here, so the lambda holds its own copies
    // of the name and the flag. The Scale it is given is passed on to the platform glyph, so both
    // come in the same size.
    RegisterBitmapResource(info.Glyph, [from, taller](TBitmap* Bitmap, Integer Scale) {
        auto source = LoadBitmapResource(from, Scale);
        Bitmap->SetSize(source->GetWidth(), source->GetHeight() + (taller ? 1 : 0));
        TCanvas* c = Bitmap->GetCanvas();
        // The bitmap is first filled with the source's bottom-left pixel, its background colour.
        // For bkAll a source of 36 x 18 gives 36 x 19, and without the fill the added bottom row
        // would have no defined background.
        c->GetBrush()->SetColor(source->GetCanvas()->GetPixel(0, source->GetHeight() - 1));
        c->FillRect(Rect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()));
        c->Draw(0, 0, source.get());
    });
}

// One cached glyph per kind, loaded on first need and shared by copying.
std::array<std::unique_ptr<TBitmap>, 11>& KindGlyphCache() {
    // A static inside a function is made on first use, so the cache does not depend on the order
    // in which units start. The finalization at the end of the unit empties it.
    static std::array<std::unique_ptr<TBitmap>, 11> cache;
    return cache;
}

// The cache keeps ownership of the returned bitmap. Callers copy from it, as SetKind does with
// Assign, and must neither free nor change it.
TBitmap* KindGlyph(TBitBtnKind Kind) {
    auto& slot = KindGlyphCache()[Kind];
    if (!slot) {
        // Registering has to come before loading, because the load looks the glyph up by the name
        // registered here.
        RegisterKindGlyph(Kind);
        slot = LoadBitmapResource(KindInfo(Kind).Glyph);
    }
    return slot.get();
}

} // namespace

// ---- the button

VELMORA_MESSAGES(TkxCustomBitBtn) {
    // A message reaches its handler only through this table. A handler that replaces the default
    // handling leaves out the inherited call, and the others pass the message on themselves.
    m.On(WM_SIZE, &TkxCustomBitBtn::WMSize);
    m.On(WM_ERASEBKGND, &TkxCustomBitBtn::WMEraseBkgnd);
    m.On(CM_BUTTONPRESSED, &TkxCustomBitBtn::CMButtonPressed);
    m.On(WM_LBUTTONDOWN, &TkxCustomBitBtn::WMLButtonDown);
    m.On(WM_CANCELMODE, &TkxCustomBitBtn::WMCancelMode);
    m.On(WM_MOUSEACTIVATE, &TkxCustomBitBtn::WMMouseActivate);
    m.On(CM_DIALOGKEY, &TkxCustomBitBtn::CMDialogKey);
    m.On(CM_DIALOGCHAR, &TkxCustomBitBtn::CMDialogChar);
    m.On(CM_FOCUSCHANGED, &TkxCustomBitBtn::CMFocusChanged);
    m.On(CM_MOUSEENTER, &TkxCustomBitBtn::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxCustomBitBtn::CMMouseLeave);
    m.On(CM_ENABLEDCHANGED, &TkxCustomBitBtn::CMEnabledChanged);
    m.On(CM_GETDATALINK, &TkxCustomBitBtn::CMGetDataLink);
    m.On(CN_MEASUREITEM, &TkxCustomBitBtn::CNMeasureItem);
    m.On(CN_DRAWITEM, &TkxCustomBitBtn::CNDrawItem);
    m.On(WM_PAINT, &TkxCustomBitBtn::WMPaint);
}

TkxCustomBitBtn::TkxCustomBitBtn(TComponent* AOwner)
    : TWinControl(AOwner), FPointList(std::make_unique<TStringList>()), FCanvas(std::make_unique<TCanvas>()),
      FGlyph(std::make_unique<TBitmap>()), FGlyph150(std::make_unique<TBitmap>()),
      FGlyph200(std::make_unique<TBitmap>()), FEvents(std::make_unique<TStringList>()), FDataLink(std::make_unique<TFieldDataLink>()),
      FShadeColors(std::make_unique<TkxShadeColors>(this)) {
    FControlStyle = TControlStyle{csSetCaption, csOpaque, csReflector};
    // Every change inside the bitmap arrives here, also one made directly on the Glyph object
    // without SetGlyph, so the button repaints and notices that the glyph is no longer that of its
    // kind.
    FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
    FDataLink->SetControl(this);
    // The text options paint on this button's canvas and with its font, so they are made in the
    // body, once FCanvas exists. The three callbacks let them ask for a repaint, a new size, or
    // whether the text is enabled.
    FTextOptions = std::make_unique<TkxLabelText>(
        MakeCallbacks([this] { Invalidate(); }, [this] { AdjustBounds(); }, [this] { return GetTextEnabled(); }),
        FCanvas.get(), GetFont());
    FTextOptions->Control = this;
    FTextOptions->SetAlignment(taCenter);
    FTextOptions->SetVAlignment(vaVCenter);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FPointList->OnChange = [this](TObject*) { ShapeChanged(); };
    SetColor(clBtnFace);
    SetBounds(GetLeft(), GetTop(), 75, 25);
    SetTabStop(true);
    // Two flags: element 0 is true while Click runs, and element 1 makes the button take a click
    // without activating its form, see WMMouseActivate. Both start false.
    BasePatch = VarArrayCreate({0, 1}, varVariant);
    BasePatch.PutElement({0}, false);
    BasePatch.PutElement({1}, false);
}

TkxCustomBitBtn::~TkxCustomBitBtn() {
    // The link lets go of the control and is freed first, so no data change can call into a button
    // that is half destroyed. The regions go after CleanUp.
    FDataLink->SetControl(nullptr);
    FDataLink.reset();
    CleanUp();
    ClearRegion(FRegionData);
    ClearRegion(FDownRegionData);
}

void TkxCustomBitBtn::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON");
    // The button type is a number in the low style bits, not a set of flags, so the old type must
    // be cleared first. Type 6 combined with BS_OWNERDRAW, which is 11, would otherwise give 15, a
    // different type.
    Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TkxCustomBitBtn::CreateWnd() {
    inherited::CreateWnd();
    // A new window starts with the Default property deciding whether Enter presses the button,
    // until the next focus change. The region belongs to the window handle, so it has to be
    // applied again to each new one.
    FActive = FDefault;
    ApplyRegion();
}

void TkxCustomBitBtn::DestroyWnd() {
    // CleanUp runs while the window handle still exists; after the inherited call it is gone.
    CleanUp();
    inherited::DestroyWnd();
}

void TkxCustomBitBtn::Loaded() {
    inherited::Loaded();
    // Properties are read one after another, so TabStop may have been set before or after Options.
    // With everything loaded, a button that cannot take the focus is taken out of the tab order
    // here.
    if (!FOptions.Contains(boFocusable)) SetTabStop(false);
    ApplyRegion();
    NotifyLoaded();
}

void TkxCustomBitBtn::ShapeChanged() {
    // Recreating the window passes through DestroyWnd and CreateWnd, which drops the old shape's
    // data and applies a new region. Without a handle there is nothing to rebuild, since CreateWnd
    // will do it later.
    if (HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TkxCustomBitBtn::SetShape(TkxButtonShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    // A button group as parent is repainted too, since a new shape can uncover parts of it that
    // the old one hid. The group is recognised by its class name.
    if (GetParent() && kxIsClass(GetParent(), u"TpqCustomButtonGroup")) kxParentInvalidate(GetParent(), true);
    ShapeChanged();
}

void TkxCustomBitBtn::SetOrientation(TkxShapeOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    ShapeChanged();
}

// No ShapeChanged is needed here: the list's OnChange calls it, also when the points are edited in
// place.
void TkxCustomBitBtn::SetPointList(TStrings* Value) { FPointList->Assign(Value); }

void TkxCustomBitBtn::SetRoundRectBias(Integer Value) {
    if (FRoundRectBias == Value) return;
    FRoundRectBias = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetShadeStyle(TkxShadeStyle Value) {
    if (FShadeStyle == Value) return;
    FShadeStyle = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetDitherColor(TColor Value) {
    if (FDitherColor == Value) return;
    FDitherColor = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetDitherStyle(TkxDitherStyle Value) {
    if (FDitherStyle == Value) return;
    FDitherStyle = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetFlat(Boolean Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetOptions(TkxButtonOptions Value) {
    const bool boldChanged = Value.Contains(boAutoBold) != FOptions.Contains(boAutoBold);
    FOptions = Value;
    if (!FOptions.Contains(boFocusable)) SetTabStop(false);
    // The current FDown is passed back, so the state, the group and the listeners are left alone
    // and only the font step of SetButtonDown can act. A grouped button that is down turns bold as
    // soon as the option is switched on.
    if (boldChanged) SetButtonDown(FDown, false, true);
}

void TkxCustomBitBtn::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // A button that is down and joins a group releases the others there. One that is up changes
    // nothing, since CMButtonPressed ignores a sender that is not down.
    UpdateExclusive();
}

void TkxCustomBitBtn::SetAllowAllUp(Boolean Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

void TkxCustomBitBtn::SetDefault(Boolean Value) {
    FDefault = Value;
    if (HandleAllocated())
        if (TCustomForm* form = GetParentForm(this)) {
            // The form is told of a focus change that did not happen, with its present active
            // control, so that the buttons work out again which one answers Enter. See
            // CMFocusChanged.
            TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->GetActiveControl()), 0};
            form->Perform(m.Msg, m.WParam, m.LParam);
        }
}

// ---- down state and groups

Boolean TkxCustomBitBtn::EffectiveDown() {
    // The state to draw, which can differ from FDown. A copy painted for another control, as in a
    // grid, is drawn up.
    Boolean down = FDown && !GetControlState().Contains(csPaintCopy);
    if (FShowDownAsUp) {
        // With FShowDownAsUp a selected button looks raised, but a press must still be seen. While
        // a button that was up is held, FClicked is set and FSelected is still false, so it draws
        // down; after the release SelChange sets FSelected and it draws up again.
        if (FDown) down = false;
        if (FClicked && MouseInControl(-1, -1, false) && !FSelected) down = true;
    }
    return down;
}

Boolean TkxCustomBitBtn::MouseInControl(Integer X, Integer Y, Boolean CheckClicked) {
    // The hit test below needs both window handles, so without them the answer is no.
    if (!HandleAllocated() || !GetParent() || !GetParent()->HandleAllocated()) return false;
    TPoint p{X, Y};
    // The pair -1, -1 stands for wherever the cursor is now; other values are client coordinates
    // of this button.
    if (X == -1 && Y == -1) {
        GetCursorPos(p);
        ::velmora::ScreenToClient(GetHandle(), p);
    }
    // A button on an inactive form is not under the mouse, unless that
    // form sits in a window that is active itself.
    if (TCustomForm* form = GetParentForm(this); form && form->HandleAllocated() &&
                                                 GetActiveWindow() != form->GetHandle()) {
        const TFormStyle style = form->GetFormStyle();
        if ((style == fsNormal || style == fsStayOnTop) && !kxIsClass(form, u"TActiveForm")) {
            // For an ordinary form that is not active, the only case let through is one whose
            // window has a parent, and that parent's own parent is the active window.
            const HWND parent = ::velmora::GetParent(form->GetHandle());
            if (!parent || GetActiveWindow() != ::velmora::GetParent(parent)) return false;
        } else {
            TPoint cursor;
            GetCursorPos(cursor);
            // For the other form styles and for TActiveForm, the window under the cursor decides.
            // It looks at the real cursor, even when X and Y were given.
            if (WindowFromPoint(cursor) != GetHandle()) return false;
        }
    }
    // The point must hit this window as the parent's visible child there, so
    // the window region decides, not the rectangle.
    TPoint inParent{p.X + GetLeft(), p.Y + GetTop()};
    // The parent needs its own coordinates: point 5, 5 in a button at Left 100, Top 40 is asked
    // for as 105, 45. In a corner cut off by the region another window is found, and the answer is
    // no.
    if (ChildWindowFromPointEx(GetParent()->GetHandle(), inParent, CWP_SKIPINVISIBLE) != GetHandle()) return false;
    // With CheckClicked the answer is yes only during a press that began on this button, so
    // callers must not clear FClicked before asking.
    return !CheckClicked || FClicked;
}

void TkxCustomBitBtn::ChangeButtonDown() {
    // Only a button with separate up and down regions needs its window region changed along with
    // the state.
    if (IsMultipleRegions()) ApplyRegion();
}

// The one place where FDown changes. NotifyGroup tells the rest of the group and Repaint asks for
// a redraw; a caller that tracks the mouse passes false for both and redraws itself. OnSelChange
// is not fired here, that is left to SelChange.
void TkxCustomBitBtn::SetButtonDown(Boolean Value, Boolean NotifyGroup, Boolean Repaint) {
    if (Value != FDown) {
        FDown = Value;
        ChangeButtonDown();
        // Listeners hear of a button going down but not of one going up. Dragging out of a pressed
        // button and back in tells them a second time.
        if (FDown) NotifyChanging();
        if (NotifyGroup) UpdateExclusive();
        if (Repaint) Invalidate();
    }
    // This step stands outside the test for a change, so calling with the state unchanged still
    // brings the font into line. A button without a group never has its font touched.
    if (FGroupIndex > 0 && FOptions.Contains(boAutoBold)) {
        TFontStyles style = GetFont()->GetStyle();
        if (FDown)
            style.Include(fsBold);
        else
            style.Exclude(fsBold);
        GetFont()->SetStyle(style);
    }
}

void TkxCustomBitBtn::SetDown(Boolean Value) {
    // A button without a group cannot stay down. While loading the value is let through, because
    // Down is published ahead of GroupIndex and can arrive while the index is still 0.
    if (FGroupIndex == 0 && !GetComponentState().Contains(csLoading)) Value = false;
    if (Value == FDown) return;
    SetButtonDown(Value, true, true);
    // Listeners and the group run inside SetButtonDown and may change the state back, so the
    // selection change is reported only if the value held.
    if (FDown == Value) SelChange();
}

void TkxCustomBitBtn::SelChange() {
    // FSelected follows FDown only when a change is final. During a press the two differ, which is
    // what EffectiveDown relies on. It is set before the handlers run, so they see the new value.
    FSelected = FDown;
    if (OnSelChange) OnSelChange(this);
    NotifyChange();
}

void TkxCustomBitBtn::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    // The message carries the group in WParam and the sender in LParam. The sender is cast to
    // TObject first, because CMButtonPressed reads the pointer back as a TObject before it asks
    // for the real type.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    GetParent()->Broadcast(m);
}

void TkxCustomBitBtn::CMButtonPressed(TMessage& Message) {
    // Buttons of other groups under the same parent get the broadcast as well and drop out here.
    if (Integer(Message.WParam) != FGroupIndex || FGroupIndex == 0) return;
    auto* sender = dynamic_cast<TkxCustomBitBtn*>(reinterpret_cast<TObject*>(Message.LParam));
    if (!sender || !sender->FDown) return;
    if (sender != this) {
        if (FDown) {
            // NotifyGroup is false, so a button being released does not start another broadcast.
            // With buttons A and B in group 1 and A down, pressing B releases A, and A reports its
            // change through SelChange.
            SetButtonDown(false, false, true);
            SelChange();
        }
    } else {
        // The sender receives its own broadcast and only records that it is now selected; its
        // caller fires the events.
        FSelected = FDown;
    }
}

// Reports the background as erased, so Windows does not fill it before each paint and the button
// does not flicker.
void TkxCustomBitBtn::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// ---- kinds, glyphs and caption

TBitBtnKind TkxCustomBitBtn::GetKind() {
    // The kind is checked on reading: once Default, Cancel, the modal result or the glyph no
    // longer fits, the button turns into bkCustom for good. A bkOK button whose ModalResult is set
    // to mrYes reads as bkCustom from then on.
    if (FKind != bkCustom &&
        (KindIsDefault(FKind) != FDefault || KindIsCancel(FKind) != FCancel ||
         FModalResult != KindInfo(FKind).Result || FModifiedGlyph))
        FKind = bkCustom;
    return FKind;
}

void TkxCustomBitBtn::SetKind(TBitBtnKind Value) {
    if (Value == FKind) return;
    // Going to bkCustom keeps the caption, glyph and flags the button has.
    if (Value == bkCustom) {
        FKind = Value;
        Invalidate();
        return;
    }
    SetDefault(KindIsDefault(Value));
    FCancel = KindIsCancel(Value);
    // While a form loads, a caption already read from it wins over the kind's own text.
    if (!GetComponentState().Contains(csLoading) || GetCaption().empty()) SetCaption(KindInfo(Value).Caption);
    FModalResult = KindInfo(Value).Result;
    // Assign fires the glyph's OnChange, and GlyphChanged would mark the glyph as changed by hand.
    // The flag holds that off and must be cleared on failure too, or later changes by hand would
    // go unnoticed.
    FSettingKind = true;
    try {
        FGlyph->Assign(KindGlyph(Value));
    } catch (...) {
        FSettingKind = false;
        throw;
    }
    FSettingKind = false;
    // The glyphs of the kinds hold two images side by side, so the count must be 2 for GlyphWidth
    // to give the width of one.
    FNumGlyphs = 2;
    FModifiedGlyph = false;
    // FKind is set last, so if the glyph cannot be loaded the button does not claim the new kind.
    FKind = Value;
    Invalidate();
}

Boolean TkxCustomBitBtn::IsCustomCaption() {
    // FKind is read directly, because GetKind could turn the button into bkCustom while it is only
    // being asked about its caption.
    const TBitBtnKind kind = FKind;
    if (kind == bkCustom) return !GetCaption().empty();
    return GetCaption() != KindInfo(kind).Caption;
}

void TkxCustomBitBtn::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
    if (!FSettingKind) FModifiedGlyph = true;
    Invalidate();
}

void TkxCustomBitBtn::SetGlyph150(TBitmap* Value) {
    FGlyph150->Assign(Value);
    Invalidate();
}

void TkxCustomBitBtn::SetGlyph200(TBitmap* Value) {
    FGlyph200->Assign(Value);
    Invalidate();
}

TBitmap* TkxCustomBitBtn::GetEffectiveGlyph() {
    // 192 and 144 pixels per inch are 200 and 150 percent of the usual 96. A missing larger glyph
    // falls back to the next smaller one: at 192 without Glyph200, Glyph150 is taken, and then
    // Glyph.
    const Integer ppi = Screen->GetPixelsPerInch();
    if (ppi >= 192 && HaveGlyph200()) return FGlyph200.get();
    if (ppi >= 144 && HaveGlyph150()) return FGlyph150.get();
    return FGlyph.get();
}

void TkxCustomBitBtn::GlyphChanged(TObject*) {
    if (!FSettingKind) FModifiedGlyph = true;
    Invalidate();
}

// The width of one image in the strip: a 36 pixel bitmap with 2 glyphs gives 18. The test for zero
// guards the division.
Integer TkxCustomBitBtn::GlyphWidth() { return FNumGlyphs == 0 ? FGlyph->GetWidth() : FGlyph->GetWidth() / FNumGlyphs; }

void TkxCustomBitBtn::SetNumGlyphs(Integer Value) {
    // Out-of-range counts are pulled in, not refused: 0 becomes 1 and 9 becomes 4.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs) return;
    FNumGlyphs = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetMargin(Integer Value) {
    // -1 is the smallest value taken; anything below it is ignored without an error.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetStyle(TButtonStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetGlyphAutoShrink(Boolean Value) {
    if (Value == FGlyphAutoShrink) return;
    FGlyphAutoShrink = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The button does not own the list. It asks to be told when the list is freed, and
    // Notification then clears the pointer; the old list is released from that promise first.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    Invalidate();
}

void TkxCustomBitBtn::SetImageIndex(Integer Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetImageName(const String& Value) {
    if (Value == FImageName) return;
    FImageName = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TkxCustomBitBtn::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    // The data link is tested first because the destructor frees it before the rest of the button
    // is gone.
    if (FDataLink && AComponent == FDataLink->GetDataSource()) FDataLink->SetDataSource(nullptr);
}

String TkxCustomBitBtn::GetDBCaption() {
    String caption = GetCaption();
    // In a painted copy the text comes from the field, since the Caption property holds that of
    // the record last reported by DataChange. Blobs are read with their full text, other fields as
    // formatted for display.
    if (GetControlState().Contains(csPaintCopy) && !FStaticCaption && FDataLink->GetField()) {
        TField* f = FDataLink->GetField();
        caption = f->IsBlob() ? f->GetAsString() : f->GetDisplayText();
    }
    // The handler gets the caption by reference and may replace it, for this result only; the
    // Caption property stays as it is.
    if (OnGetCaption) OnGetCaption(this, caption);
    return caption;
}

void TkxCustomBitBtn::DataChange(TObject*) {
    TField* f = FDataLink->GetField();
    // Without a field the last caption stays, and a static caption is never overwritten by data.
    if (!f || FStaticCaption) return;
    String caption = f->IsBlob() ? f->GetAsString() : f->GetDisplayText();
    if (OnGetCaption) OnGetCaption(this, caption);
    SetCaption(caption);
}

std::unique_ptr<TkxOffsets> TkxCustomBitBtn::CreateOffsets() { return std::make_unique<TkxOffsets>(this); }

TkxOffsets* TkxCustomBitBtn::GetOffsets() const {
    // Made on first request. The method is const because it serves as a property getter, hence the
    // cast to call CreateOffsets.
    if (!FOffsets) FOffsets = const_cast<TkxCustomBitBtn*>(this)->CreateOffsets();
    return FOffsets.get();
}

void TkxCustomBitBtn::AssignTo(TPersistent* Dest) {
    // Only these looks and options are copied. Caption, glyph, kind, group and down state stay
    // those of the target.
    if (auto* d = dynamic_cast<TkxCustomBitBtn*>(Dest)) {
        d->SetColor(GetColor());
        d->SetOffsets(GetOffsets());
        d->SetLayout(FLayout);
        d->SetMargin(FMargin);
        d->SetNumGlyphs(FNumGlyphs);
        d->SetOptions(FOptions);
        d->SetShadeColors(FShadeColors.get());
        d->SetSpacing(FSpacing);
        d->SetTabStop(GetTabStop());
        d->SetTextOptions(FTextOptions.get());
        return;
    }
    inherited::AssignTo(Dest);
}

void TkxCustomBitBtn::ActionChange(TObject* Sender, bool CheckDefaults) {
    inherited::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    // A glyph the button already has is kept; the action's image only fills an empty one. An index
    // outside the list is ignored.
    if (!action || !FGlyph->GetEmpty()) return;
    TCustomImageList* images = action->GetImages();
    const Integer index = action->GetImageIndex();
    if (!images || index < 0 || index >= images->GetCount()) return;
    // The glyph becomes a copy of the action's image on fuchsia.
    TBitmap glyph;
    glyph.SetSize(images->GetWidth(), images->GetHeight());
    glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    glyph.GetCanvas()->FillRect(Rect(0, 0, glyph.GetWidth(), glyph.GetHeight()));
    images->Draw(glyph.GetCanvas(), 0, 0, index, true);
    FGlyph->Assign(&glyph);
}

void TkxCustomBitBtn::SetName(const String& NewName) {
    inherited::SetName(NewName);
    if (OnSetName) OnSetName(this);
}

// Every call adds the text to the list and returns its index, so this is not a plain read.
Integer TkxCustomBitBtn::GetEvents(const String& S) { return FEvents->Add(S); }

void TkxCustomBitBtn::RegisterChanges(TkxChangeLink* Value) { FChangeLinks.push_back(Value); }

void TkxCustomBitBtn::UnRegisterChanges(TkxChangeLink* Value) {
    // The same link may have been registered twice and would then be notified twice; this removes
    // all its entries. The links are not owned, so they must be unregistered before they are
    // freed.
    FChangeLinks.erase(std::remove(FChangeLinks.begin(), FChangeLinks.end(), Value), FChangeLinks.end());
}

void TkxCustomBitBtn::NotifyChange() {
    // The loop runs over a copy, so a link may register or unregister others from its handler
    // without upsetting the iteration. The sender is set before each call because one link can
    // serve several buttons.
    for (TkxChangeLink* l : std::vector<TkxChangeLink*>(FChangeLinks)) {
        l->SetSender(this);
        l->Change();
    }
}

void TkxCustomBitBtn::NotifyChanging() {
    for (TkxChangeLink* l : std::vector<TkxChangeLink*>(FChangeLinks)) {
        l->SetSender(this);
        l->Changing();
    }
}

void TkxCustomBitBtn::NotifyLoaded() {
    for (TkxChangeLink* l : std::vector<TkxChangeLink*>(FChangeLinks)) {
        l->SetSender(this);
        l->Loaded();
    }
}

// ---- clicks, mouse and keys

void TkxCustomBitBtn::Click() {
    if (DisableButton) return;
    BasePatch.PutElement({0}, true);
    // The flag is cleared by a destructor, so it falls back to false even when a handler throws.
    struct TReset {
        TkxCustomBitBtn* b;
        ~TReset() {
            b->BasePatch.PutElement({0}, false);
        }
    } reset{this};
    TCustomForm* form = GetParentForm(this);
    switch (FKind) {
    // On a form, a close button only closes it, and OnClick is not fired. Without a form it clicks
    // like any other.
    case bkClose:
        if (form) {
            form->Close();
            break;
        }
        inherited::Click();
        break;
    case bkHelp:
        // The platform has no help system: the button clicks.
        inherited::Click();
        break;
    default:
        // The modal result is set before the click handler runs, so the handler can still change
        // it, for instance to keep the dialog open.
        if (form) form->SetModalResult(FModalResult);
        inherited::Click();
        break;
    }
    Invalidate();
}

static bool LeftButtonHeld() { return GetKeyState(VK_LBUTTON) < 0; }

void TkxCustomBitBtn::WMLButtonDown(TMessage& Message) {
    // Whatever else is tracking the mouse or has a list dropped down is told to stop first. The
    // inherited handler is not called; MouseDown takes over the capture itself.
    SendCancelMode(this);
    const TShiftState shift = KeysToShiftState(Word(Message.WParam));
    // The coordinates are signed 16-bit values: 0xFFFF must become -1 and not 65535.
    MouseDown(mbLeft, shift, SmallInt(LOWORD(Message.LParam)), SmallInt(HIWORD(Message.LParam)));
}

void TkxCustomBitBtn::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft) {
        // FClicked marks a press that started here. It stays set until MouseUp ends, and the
        // capture makes sure that the release arrives even when the mouse has left the button.
        FClicked = true;
        if (HandleAllocated()) SetCapture(GetHandle());
        ProcessMouseDown();
        // Taking the focus can run other handlers, and the mouse button may be up again by the
        // time they return. The capture is then given back, or the button would go on holding the
        // mouse.
        if (FOptions.Contains(boFocusable) && !LeftButtonHeld()) ReleaseCapture();
    }
    if (FInMouseSendForMouseActivate && !BasePatch[1].AsBoolean()) return;
    inherited::MouseDown(Button, Shift, X, Y);
}

void TkxCustomBitBtn::WMMouseActivate(TMessage& Message) {
    // The special path is meant for buttons that click without taking the focus, with BasePatch
    // element 1 switched on, and never at design time.
    if (!BasePatch[1].AsBoolean() || GetComponentState().Contains(csDesigning) || FOptions.Contains(boFocusable)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    // The form stays inactive and the activating click is eaten; the
    // button gets the click itself.
    Message.Result = MA_NOACTIVATEANDEAT;
    if (TCustomForm* form = GetParentForm(this)) form->BringToFront();
    TPoint p;
    GetCursorPos(p);
    ::velmora::ScreenToClient(GetHandle(), p);
    if (p.X < 0 || p.Y < 0) return;
    const UINT mouseMsg = HIWORD(Message.LParam);
    WPARAM keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    const LPARAM at = MAKELPARAM(Word(p.X), Word(p.Y));
    if (mouseMsg == WM_LBUTTONDOWN) {
        // The flag marks a press that is sent from here, for MouseDown to recognise. It is cleared
        // on an exception too, since it would otherwise mark later presses as well.
        FInMouseSendForMouseActivate = true;
        try {
            Perform(WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
        } catch (...) {
            FInMouseSendForMouseActivate = false;
            throw;
        }
        FInMouseSendForMouseActivate = false;
    } else {
        PostMessage(GetHandle(), WM_RBUTTONDOWN, keys | MK_RBUTTON, at);
    }
}

void TkxCustomBitBtn::ProcessMouseDown() {
    if (DisableButton) return;
    // The state before the press is kept, because MouseMove and ProcessMouseUp both decide by it
    // after FDown has already changed.
    FInitialDown = FDown;
    const Boolean before = FDown;
    // With boToggleOnUp a grouped button does not move until the release. Otherwise it goes down
    // at once, without telling the group, so the button selected so far stays down until the mouse
    // is released.
    if (!(FOptions.Contains(boToggleOnUp) && FGroupIndex != 0)) {
        if (FOptions.Contains(boFocusable)) {
            if (CanFocus()) SetFocus();
            // Checked after SetFocus, whose handlers may have outlasted the press. A press by
            // keyboard also ends up here without being shown down.
            if (LeftButtonHeld()) SetButtonDown(true, false, false);
        } else {
            SetButtonDown(true, false, false);
        }
    }
    if (FDown != before) Redraw();
}

void TkxCustomBitBtn::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (DisableButton) return;
    inherited::MouseMove(Shift, X, Y);
    if (FOptions.Contains(boToggleOnUp) || !FClicked || !LeftButtonHeld()) return;
    const Boolean inside = MouseInControl(X, Y, true);
    // Dragging out lifts the button and dragging back presses it again, but one that was down
    // before the press stays down when the mouse leaves.
    if ((inside && !FDown) || (!inside && FDown && !FInitialDown)) {
        SetButtonDown(inside, false, false);
        Redraw();
    }
}

void TkxCustomBitBtn::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const Boolean inside = MouseInControl(X, Y, true);
    // The order matters: the state is settled before Click, so a click handler sees the new Down
    // value, and the capture is released so that a dialog opened there gets the mouse. FClicked is
    // cleared last because MouseInControl asks for it.
    ProcessMouseUp(X, Y, inside, FClicked);
    if (GetCapture() == GetHandle()) ReleaseCapture();
    if (MouseInControl(X, Y, true) || FOptions.Contains(boToggleOnUp)) Click();
    FClicked = false;
}

void TkxCustomBitBtn::ProcessMouseUp(Integer, Integer, Boolean Inside, Boolean) {
    if (DisableButton) return;
    if (FGroupIndex != 0) {
        UpdateExclusive();
        // In a group, a button that was up ends down. One that was down goes up if AllowAllUp is
        // set and otherwise stays down, with no selection change reported.
        if ((Inside || FOptions.Contains(boToggleOnUp)) && (!FInitialDown || FAllowAllUp)) {
            SetButtonDown(!FInitialDown, true, false);
            Redraw();
            SelChange();
        }
    } else {
        // Outside a group the button always springs back.
        SetButtonDown(false, false, false);
        Redraw();
    }
}

void TkxCustomBitBtn::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        // The space bar plays a whole press at once. ProcessMouseDown records the starting state
        // that ProcessMouseUp toggles from, and the button counts as inside because no pointer is
        // involved. Click runs even if the group kept the state.
        ProcessMouseDown();
        ProcessMouseUp(-1, -1, true, true);
        Click();
    }
}

void TkxCustomBitBtn::WMCancelMode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // A press that is interrupted while the mouse button is held is ended with a button-up
    // message, so MouseUp gives the capture back and clears FClicked.
    if (FClicked && LeftButtonHeld() && HandleAllocated()) Perform(WM_LBUTTONUP, 0, MAKELPARAM(Word(-1), Word(-1)));
}

void TkxCustomBitBtn::CMDialogKey(TMessage& Message) {
    const Word key = Word(Message.WParam);
    const bool noShift = KeyDataToShiftState(Message.LParam).Empty();
    // Enter presses the button that is active now, which need not be the Default one; Escape
    // presses the Cancel one. Result 1 stops the search, so no other button answers the same key.
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && noShift && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomBitBtn::CMDialogChar(TMessage& Message) {
    const Word key = Word(Message.WParam);
    const bool noShift = KeyDataToShiftState(Message.LParam).Empty();
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && noShift && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    if (IsAccel(key, GetDBCaption()) && CanFocus()) {
        // An accelerator selects a grouped button but never releases it. The group is told, and
        // the others go up before the click handler runs.
        if (FGroupIndex != 0) SetButtonDown(true, true, true);
        Click();
        Invalidate();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomBitBtn::CMFocusChanged(TMessage& Message) {
    auto* sender = reinterpret_cast<TWinControl*>(Message.LParam);
    // While one of these buttons has the focus, it alone answers Enter. When a control of another
    // type has it, the Default button takes over.
    if (sender == this)
        FActive = true;
    else if (sender && !dynamic_cast<TkxCustomBitBtn*>(sender))
        FActive = FDefault;
    else
        FActive = false;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomBitBtn::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Only a flat button, one with four glyph images or a themed one looks different under the
    // mouse, so the others are not repainted.
    if (FShadeStyle == kxbsFlat || FNumGlyphs == 4) Invalidate();
    if (kxUseThemes(this)) Invalidate();
    if (OnMouseEnter) OnMouseEnter(this);
    // The paint asked for above comes later, once this is set. An OnMouseEnter handler still sees
    // the old value.
    FHot = true;
}

void TkxCustomBitBtn::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FShadeStyle == kxbsFlat || FNumGlyphs == 4) Invalidate();
    if (kxUseThemes(this)) Invalidate();
    if (OnMouseLeave) OnMouseLeave(this);
    FHot = false;
}

void TkxCustomBitBtn::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

// Lets other controls, such as a grid painting copies of this button, reach the data link without
// knowing the class.
void TkxCustomBitBtn::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

void TkxCustomBitBtn::CNMeasureItem(TMessage& Message) {
    if (auto* m = reinterpret_cast<TMeasureItemStruct*>(Message.LParam)) {
        // An owner-drawn button is asked for its size by Windows; it answers with the size it
        // already has.
        m->itemWidth = UINT(GetWidth());
        m->itemHeight = UINT(GetHeight());
    }
    Message.Result = 1;
}

// Nothing is published at this level, so each descendant chooses what to show.
VELMORA_PUBLISHED(TkxCustomBitBtn) {}

VELMORA_PUBLISHED(TkxButton) {
    using Self = TkxButton;
    controlpublish::Common(r);
    controlpublish::Windowed(r, true);
    r.Property(u"Action", &Self::GetPublishedAction, &Self::SetAction);
    controlpublish::DoubleBuffered(r);
    controlpublish::Drag(r);
    controlpublish::StyleElements(r);
    r.Property(u"AllowAllUp", &Self::GetAllowAllUp, &Self::SetAllowAllUp).Default(false);
    r.Property(u"Cancel", &Self::GetCancel, &Self::SetCancel).Default(false);
    // The Stored functions are asked when the form is written, so a caption or glyph can be left
    // out of it.
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption).Stored(&Self::CaptionStored);
    // The default is the face colour the button is made with, so that any
    // other colour, the window colour too, is written.
    r.Property(u"Color", &Self::GetColor, &Self::SetColor).Type(TypeInfoColor()).Default(clBtnFace);
    r.Property(u"Default", &Self::GetDefault, &Self::SetDefault).Default(false);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"Down", &Self::GetDown, &Self::SetDown).Default(false);
    r.Property(u"Flat", &Self::GetFlat, &Self::SetFlat).Default(false);
    r.Property(u"DitherColor", &Self::GetDitherColor, &Self::SetDitherColor).Type(TypeInfoColor());
    r.Property(u"DitherStyle", &Self::GetDitherStyle, &Self::SetDitherStyle);
    r.Property(u"Glyph", &Self::GetGlyph, &Self::SetGlyph).Stored(&Self::GlyphStored);
    r.Property(u"Glyph150", &Self::GetGlyph150, &Self::SetGlyph150).Stored(&Self::Glyph150Stored);
    r.Property(u"Glyph200", &Self::GetGlyph200, &Self::SetGlyph200).Stored(&Self::Glyph200Stored);
    r.Property(u"GroupIndex", &Self::GetGroupIndex, &Self::SetGroupIndex).Default(0);
    // Reading Kind goes through GetKind, so a button altered since its kind was set is written as
    // custom, which is the default and needs no entry.
    r.Property(u"Kind", &Self::GetKind, &Self::SetKind).Default(bkCustom);
    r.Property(u"Layout", &Self::GetLayout, &Self::SetLayout).Default(blGlyphLeft);
    r.Property(u"Margin", &Self::GetMargin, &Self::SetMargin).Default(-1);
    r.Property(u"ModalResult", &Self::GetModalResult, &Self::SetModalResult).Default(0);
    r.Property(u"NumGlyphs", &Self::GetNumGlyphs, &Self::SetNumGlyphs).Default(1).Stored(&Self::GlyphStored);
    r.Property(u"Offsets", &Self::GetOffsets, &Self::SetOffsets);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxButtonOptions{});
    r.Property(u"ShadeColors", &Self::GetShadeColors, &Self::SetShadeColors);
    r.Property(u"ShadeStyle", &Self::GetShadeStyle, &Self::SetShadeStyle);
    r.Property(u"SmoothFont", &Self::GetSmoothFont, &Self::SetSmoothFont).Default(false);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle).Default(bsAutoDetect);
    r.Property(u"Spacing", &Self::GetSpacing, &Self::SetSpacing).Default(4);
    r.Property(u"TextOptions", &Self::GetTextOptions, &Self::SetTextOptions);
    r.Property(u"StaticCaption", &Self::GetStaticCaption, &Self::SetStaticCaption).Default(false);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"ImageIndex", &Self::GetImageIndex, &Self::SetImageIndex);
    r.Property(u"ImageName", &Self::GetImageName, &Self::SetImageName);
    r.Property(u"Images", &Self::GetImages, &Self::SetImages);
    r.Property(u"Shape", &Self::GetShape, &Self::SetShape).Default(kxbsSystemStyle).Public();
    r.Property(u"Orientation", &Self::GetOrientation, &Self::SetOrientation).Default(kxsoUp).Public();
    r.Property(u"RoundRectBias", &Self::GetRoundRectBias, &Self::SetRoundRectBias).Default(25).Public();
    r.Property(u"PointList", &Self::GetPointList, &Self::SetPointList).Public();
    r.Event(u"OnSelChange", &Self::OnSelChange);
}

// The class is registered by name, so that a form being loaded can create the button.
VELMORA_INITIALIZATION(kxbutton, 2000) { RegisterClasses({TkxButton::StaticClass()}); }

VELMORA_FINALIZATION(kxbutton) {
    // The shared glyphs are freed here, not when the static array is destroyed at exit, when the
    // graphics units they depend on may already be gone.
    for (auto& glyph : KindGlyphCache()) glyph.reset();
}

} // namespace velmora
