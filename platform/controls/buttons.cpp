// TButtonControl, TCustomButton/TButton and TBitBtn.
#include "platform/controls/buttons.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"

namespace velmora {

// ---- TButtonControl

VELMORA_MESSAGES(TButtonControl) {
    m.On(CN_CTLCOLORSTATIC, &TButtonControl::CNCtlColorStatic);
    m.On(CN_CTLCOLORBTN, &TButtonControl::CNCtlColorStatic);
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TButtonControl::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // The setting becomes a window style in CreateParams, so the window is built anew to take it
    // on.
    RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButtonControl::WndProc(TMessage& Message) {
    // A press focuses the button first with its clicks held back, so that a
    // radio button focused by the mouse does not click itself; a refused
    // focus swallows the press.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
        !FComponentState.Contains(csDesigning) && HandleAllocated() && !Focused()) {
        // Setting the focus can run handlers that destroy this control. The guard notices that,
        // and no member may be touched afterwards if it reports so.
        TControlGuard alive(this);
        FClicksDisabled = true;
        ::velmora::SetFocus(FHandle);
        if (!alive) return;
        FClicksDisabled = false;
        if (!Focused()) return;
    }
    // Drops the click notices that arrive while WndProc above is moving the focus.
    if (Message.Msg == CN_COMMAND && FClicksDisabled) return;
    inherited::WndProc(Message);
}

void TButtonControl::CNCtlColorStatic(TMessage& Message) {
    // Sets the text and background colours on the device context and answers with the brush
    // Windows is to paint the background with. The brush stays the control's own, so the receiver
    // must not delete it.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(dc, ColorToRGB(LookColor(GetFont()->GetColor())));
    SetBkColor(dc, ColorToRGB(LookColor(GetColor())));
    GetBrush()->SetColor(LookColor(GetColor()));
    Message.Result = reinterpret_cast<LRESULT>(GetBrush()->GetHandle());
}

VELMORA_PUBLISHED(TButtonControl) {
    r.Property(u"WordWrap", &TButtonControl::GetWordWrap, &TButtonControl::SetWordWrap).Default(false);
}

// ---- TCustomButton

VELMORA_MESSAGES(TCustomButton) {
    m.On(CM_DIALOGKEY, &TCustomButton::CMDialogKey);
    m.On(CM_DIALOGCHAR, &TCustomButton::CMDialogChar);
    m.On(CM_FOCUSCHANGED, &TCustomButton::CMFocusChanged);
    m.On(CN_COMMAND, &TCustomButton::CNCommand);
}

TCustomButton::TCustomButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // Assigns the whole set, replacing style flags left by the base constructors.
    FControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(GetLeft(), GetTop(), 75, 25);
    SetTabStop(true);
}

void TCustomButton::Click() {
    // The form gets the modal result before the inherited click runs, so code called there can
    // still change it. The guard covers the case that setting the result destroys the button.
    TControlGuard alive(this);
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    if (alive) inherited::Click();
}

void TCustomButton::SetDefault(bool Value) {
    FDefault = Value;
    // Without a window there is nothing to update yet: CreateParams and CreateWnd pick up FDefault
    // later.
    if (!HandleAllocated()) return;
    // The form tells its buttons again which one Enter clicks.
    if (TCustomForm* form = GetParentForm(this))
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->GetActiveControl()));
}

void TCustomButton::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON");
    // Starts with the look that FDefault asks for; SetButtonStyle changes it later as the focus
    // moves.
    Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TCustomButton::CreateWnd() {
    inherited::CreateWnd();
    // FDefault is the lasting wish to be the form's Enter button, FActive whether the button holds
    // that role right now. They start equal and part in CMFocusChanged.
    FActive = FDefault;
}

void TCustomButton::SetButtonStyle(bool ADefault) {
    if (!HandleAllocated()) return;
    // Only the two push button types are switched; any other type in the masked bits is left
    // alone. The message is sent only on a real change, and its last argument asks for a redraw.
    const DWORD style = DWORD(GetWindowLong(FHandle, GWL_STYLE)) & BS_TYPEMASK;
    const DWORD wanted = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) {
        if (style != wanted) SendMessage(FHandle, BM_SETSTYLE, wanted, 1);
    }
}

void TCustomButton::CMDialogKey(TCMDialogKey& Message) {
    // Enter goes by FActive, so a focused button takes it from the default one, while Escape goes
    // by FCancel. With a modifier key held, or when the button cannot take the focus, the key goes
    // on to the inherited handler. A result of 1 marks it as handled.
    const Word key = Message.CharCode();
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
        KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomButton::CMDialogChar(TCMDialogChar& Message) {
    // The accelerator is found in the caption and clicks the button without focusing it here.
    if (IsAccel(Message.CharCode(), GetCaption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomButton::CMFocusChanged(TCMFocusChanged& Message) {
    // When another button gains the focus, a default button gives up Enter to it. When the focus
    // goes to a control that is no button, such as an edit, each button returns to its FDefault
    // setting.
    if (dynamic_cast<TCustomButton*>(Message.Sender()))
        FActive = Message.Sender() == this;
    else
        FActive = FDefault;
    SetButtonStyle(FActive);
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomButton::CNCommand(TWMCommand& Message) {
    // Clicks noticed by the window arrive here and join the same Click that the keyboard handlers
    // call.
    if (Message.NotifyCode() == BN_CLICKED) Click();
}

VELMORA_PUBLISHED(TCustomButton) {
    r.Property(u"Default", &TCustomButton::GetDefault, &TCustomButton::SetDefault).Default(false);
    r.Property(u"Cancel", &TCustomButton::GetCancel, &TCustomButton::SetCancel).Default(false);
    r.Property(u"ModalResult", &TCustomButton::GetModalResult, &TCustomButton::SetModalResult).Default(0);
}

VELMORA_PUBLISHED(TButton) {
    controlpublish::Common(r);
    controlpublish::Caption(r);
    controlpublish::Windowed(r, true);
}

// ---- TBitBtn

namespace {

// One row of the standard kinds: the caption, the modal result and the resource name of the glyph.
struct TKindInfo {
    const Char* Caption;
    TModalResult Result;
    const Char* Glyph;
};

const TKindInfo& KindInfo(TBitBtnKind Kind) {
    // The enum value indexes the table directly, so the rows must keep the order of TBitBtnKind,
    // with one row per kind. Close has no modal result because Click closes the form itself.
    static const TKindInfo kinds[] = {
        {u"", mrNone, u""},
        {SOKButton, mrOk, u"BBOK"},
        {SCancelButton, mrCancel, u"BBCANCEL"},
        {SHelpButton, mrNone, u"BBHELP"},
        {SYesButton, mrYes, u"BBYES"},
        {SNoButton, mrNo, u"BBNO"},
        {SCloseButton, mrNone, u"BBCLOSE"},
        {SAbortButton, mrAbort, u"BBABORT"},
        {SRetryButton, mrRetry, u"BBRETRY"},
        {SIgnoreButton, mrIgnore, u"BBIGNORE"},
        {SAllButton, mrAll, u"BBALL"},
    };
    return kinds[Kind];
}

// These two decide what SetKind writes to Default and Cancel and what GetKind expects to find
// there.
bool KindIsDefault(TBitBtnKind Kind) { return Kind == bkOK || Kind == bkYes; }
bool KindIsCancel(TBitBtnKind Kind) { return Kind == bkCancel || Kind == bkNo; }

} // namespace

VELMORA_MESSAGES(TBitBtn) {
    m.On(CN_DRAWITEM, &TBitBtn::CNDrawItem);
    m.On(CN_MEASUREITEM, &TBitBtn::CNMeasureItem);
    m.On(CM_FONTCHANGED, &TBitBtn::CMFontChanged);
    m.On(CM_ENABLEDCHANGED, &TBitBtn::CMEnabledChanged);
}

TBitBtn::TBitBtn(TComponent* AOwner)
    : TButton(AOwner), FGlyph(std::make_unique<TButtonGlyph>()), FCanvas(std::make_unique<TCanvas>()) {
    // Changes made inside the glyph bitmap lead to a repaint through this hook.
    FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
    FControlStyle.Include(csReflector);
}

TBitBtn::~TBitBtn() = default;

String TBitBtn::KindCaption(TBitBtnKind Kind) { return KindInfo(Kind).Caption; }
TModalResult TBitBtn::KindModalResult(TBitBtnKind Kind) { return KindInfo(Kind).Result; }

void TBitBtn::Click() {
    switch (FKind) {
    case bkClose:
        // Closing replaces the ordinary click: neither the modal result nor the inherited click
        // follows. A button without a parent form clicks as usual.
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
        break;
    case bkHelp:
        // The help system is not part of this platform: the button clicks.
        break;
    default: break;
    }
    inherited::Click();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
    FGlyph->SetGlyph(Value);
    // A picture set by hand makes GetKind report bkCustom from then on.
    if (!FSettingKind) FModifiedGlyph = true;
    Invalidate();
}

TBitBtnKind TBitBtn::GetKind() {
    // The kind holds only while the properties still match it. An OK button whose ModalResult was
    // changed to mrYes, for example, turns into bkCustom here, so reading the property can change
    // FKind.
    if (FKind != bkCustom) {
        if (KindIsDefault(FKind) != GetDefault() || KindIsCancel(FKind) != GetCancel() ||
            GetModalResult() != KindInfo(FKind).Result || FModifiedGlyph)
            FKind = bkCustom;
    }
    return FKind;
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    if (Value == FKind) return;
    if (Value != bkCustom) {
        // Writes the same properties that GetKind compares, so the two must be kept in step.
        SetDefault(KindIsDefault(Value));
        SetCancel(KindIsCancel(Value));
        // A caption read from a form file stays.
        if (!FComponentState.Contains(csLoading) || GetCaption().empty()) SetCaption(KindInfo(Value).Caption);
        SetModalResult(KindInfo(Value).Result);
        FSettingKind = true;
        // The loaded bitmap lives only to the end of this block; SetGlyph passes it on to Assign
        // and keeps no pointer to it.
        auto glyph = LoadBitmapResource(KindInfo(Value).Glyph);
        FGlyph->SetGlyph(glyph.get());
        // Fixes the count at two after SetGlyph, which may have worked out another one from the
        // bitmap's proportions.
        FGlyph->SetNumGlyphs(2);
        FSettingKind = false;
        FModifiedGlyph = false;
    }
    FKind = Value;
    Invalidate();
}

// Glyph and NumGlyphs are stored only for custom buttons, since a standard kind brings its own
// picture. The cast is needed because GetKind may write FKind.
bool TBitBtn::GlyphStored() const { return const_cast<TBitBtn*>(this)->GetKind() == bkCustom; }

void TBitBtn::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
    // -1 asks the layout to work out the margin, so it is the lowest value accepted.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TBitBtn::SetSpacing(Integer Value) {
    // Negative values are let through: the layout then works out the gap from the free space.
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
    FGlyph->SetNumGlyphs(Value);
    Invalidate();
}

void TBitBtn::SetStyle(TButtonStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

void TBitBtn::GlyphChanged(TObject*) { Invalidate(); }

void TBitBtn::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The button type is a number within the mask, not a single flag, so the old type must be
    // cleared before BS_OWNERDRAW is put in.
    Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TBitBtn::SetButtonStyle(bool ADefault) {
    // An owner-drawn window has no default type to switch, so this override just remembers the
    // state and repaints. Despite its name, FIsFocused holds whether Enter would click this
    // button, as passed on by CMFocusChanged; the real focus comes from the draw message.
    if (ADefault == FIsFocused) return;
    FIsFocused = ADefault;
    Invalidate();
}

void TBitBtn::CNDrawItem(TWMDrawItem& Message) {
    // Drawing needs the glyph and the canvas, so a button that is being destroyed no longer
    // paints.
    if (FComponentState.Contains(csDestroying)) return;
    DrawItem(*Message.DrawItemStruct());
    Message.Result = 1;
}

void TBitBtn::CNMeasureItem(TWMMeasureItem& Message) {
    TMeasureItemStruct* m = Message.MeasureItemStruct();
    m->itemWidth = UINT(GetWidth());
    m->itemHeight = UINT(GetHeight());
    Message.Result = 1;
}

// Paints the whole button: first the background, then the themed or classic face, then glyph and
// caption inside what the face leaves, and last the focus rectangle. The rectangle r is narrowed
// along the way.
void TBitBtn::DrawItem(const TDrawItemStruct& DrawItemStruct) {
    TRect r = DrawItemStruct.rcItem;
    const bool isDown = DrawItemStruct.itemState & ODS_SELECTED;
    const bool isFocused = DrawItemStruct.itemState & ODS_FOCUS;
    const bool isDefault = FIsFocused || isFocused;
    const bool enabled = GetEnabled();
    // The canvas borrows the message's device context for this one call. The font is copied to it
    // so that the colour set below does not alter the control's own font.
    FCanvas->SetHandle(DrawItemStruct.hDC);
    FCanvas->GetFont()->Assign(GetFont());
    const TControlLook look = CurrentLook();

    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(LookColor(clBtnFace));
    FCanvas->FillRect(r);
    // Disabled wins over pressed, here and in the choice of the themed element below.
    TButtonState state = !enabled ? bsDisabled : isDown ? bsDown : bsUp;
    TPoint offset{0, 0};
    if (look != TControlLook::Classic) {
        TThemedButton element = !enabled  ? tbPushButtonDisabled
                                : isDown  ? tbPushButtonPressed
                                : isDefault ? tbPushButtonDefaulted
                                            : tbPushButtonNormal;
        const TThemedElementDetails details = StyleServices()->GetElementDetails(element);
        StyleServices()->DrawElement(DrawItemStruct.hDC, details, r);
        TRect content = r;
        StyleServices()->GetElementContentRect(DrawItemStruct.hDC, details, r, content);
        r = content;
        TColor text;
        // The theme's text colour is used only if it supplies one; otherwise the colour copied
        // from the control's font stays.
        if (StyleServices()->GetElementColor(details, ecTextColor, text)) FCanvas->GetFont()->SetColor(text);
    } else {
        TRect face = r;
        DrawButtonFace(FCanvas.get(), face, isDown, isDefault);
        r = face;
        // Only the classic look shifts glyph and caption by a pixel when pressed; the themed look
        // leaves the offset at zero.
        if (isDown) offset = TPoint{1, 1};
        FCanvas->GetFont()->SetColor(GetFont()->GetColor());
    }
    // A clear brush keeps the caption from painting a background over the face.
    FCanvas->GetBrush()->SetStyle(bsClear);
    FGlyph->Draw(FCanvas.get(), r, offset, GetCaption(), FLayout, FMargin, FSpacing, state, true,
                 DrawTextBiDiModeFlags(0));
    if (isFocused) {
        // Measured from the whole item, not from the narrowed r: a button of 75 by 25 gets a
        // rectangle of 67 by 17.
        const TRect focus = InflatedRect(DrawItemStruct.rcItem, -4, -4);
        SetTextColor(DrawItemStruct.hDC, ColorToRGB(clBtnText));
        SetBkColor(DrawItemStruct.hDC, ColorToRGB(clBtnFace));
        DrawFocusRect(DrawItemStruct.hDC, &focus);
    }
    // Lets go of the borrowed device context, which must not be used once the message has been
    // answered.
    FCanvas->SetHandle(nullptr);
}

void TBitBtn::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TBitBtn::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TBitBtn::Loaded() {
    inherited::Loaded();
    // A standard kind that ends loading without a picture is applied again. FKind is set to
    // bkCustom first, because SetKind returns at once when the value is unchanged.
    if (FKind != bkCustom && FGlyph->GetGlyph()->GetEmpty()) {
        const TBitBtnKind kind = FKind;
        FKind = bkCustom;
        SetKind(kind);
    }
}

VELMORA_PUBLISHED(TBitBtn) {
    r.Property(u"Glyph", &TBitBtn::GetGlyph, &TBitBtn::SetGlyph).Stored(&TBitBtn::GlyphStored);
    r.Property(u"Kind", &TBitBtn::GetKind, &TBitBtn::SetKind).Default(bkCustom);
    r.Property(u"Layout", &TBitBtn::GetLayout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    // With these defaults, a margin of -1 and a spacing of 4, glyph and caption are centred as a
    // block with four pixels between them.
    r.Property(u"Margin", &TBitBtn::GetMargin, &TBitBtn::SetMargin).Default(-1);
    r.Property(u"NumGlyphs", &TBitBtn::GetNumGlyphs, &TBitBtn::SetNumGlyphs).Default(1).Stored(&TBitBtn::GlyphStored);
    r.Property(u"Spacing", &TBitBtn::GetSpacing, &TBitBtn::SetSpacing).Default(4);
    r.Property(u"Style", &TBitBtn::GetStyle, &TBitBtn::SetStyle).Default(bsAutoDetect);
}

VELMORA_INITIALIZATION(buttons, 400) {
    RegisterClasses({TButton::StaticClass(), TBitBtn::StaticClass(), TSpeedButton::StaticClass()});
}

} // namespace velmora
