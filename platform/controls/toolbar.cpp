// TToolBar and TToolButton: rows of small buttons.
#include "platform/controls/toolbar.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/comctlpaint.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

namespace {

// The arrow part of drop-down buttons.
constexpr Integer DropDownWidth = 14;
// The default width of separators and dividers.
constexpr Integer SeparatorWidth = 8;
// Above the first row.
constexpr Integer TopMargin = 2;

// Gaps take no clicks, cannot be latched by SetDown and keep their own width. Layout, mouse and
// paint code all ask here, so another gap style needs adding in this one place.
bool IsGap(TToolButtonStyle Style) { return Style == tbsSeparator || Style == tbsDivider; }

} // namespace

// ---- TToolButton

VELMORA_MESSAGES(TToolButton) {
    m.On(CM_MOUSEENTER, &TToolButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TToolButton::CMMouseLeave);
    m.On(CM_TEXTCHANGED, &TToolButton::CMTextChanged);
    m.On(CM_VISIBLECHANGED, &TToolButton::CMVisibleChanged);
    m.On(CM_ENABLEDCHANGED, &TToolButton::CMEnabledChanged);
}

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
    // Mouse tracking relies on csCaptureMouse: MouseMove and MouseUp must still arrive once the
    // pointer has left the pressed button. csClickEvents is left out because MouseUp calls Click
    // itself.
    FControlStyle = {csCaptureMouse, csDoubleClicks, csSetCaption};
    SetParentFont(true);
}

TToolButton::~TToolButton() = default;

TToolBar* TToolButton::GetToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

// The index counts hidden buttons and gaps too, since OrderedButtons does not filter them, and it
// is the same index that TToolBar::GetButtons takes.
Integer TToolButton::GetIndex() const {
    TToolBar* bar = GetToolBar();
    if (!bar) return -1;
    const std::vector<TToolButton*> buttons = bar->OrderedButtons();
    const auto it = std::find(buttons.begin(), buttons.end(), this);
    return it == buttons.end() ? -1 : Integer(it - buttons.begin());
}

void TToolButton::Relayout() {
    if (TToolBar* bar = GetToolBar()) bar->ArrangeButtons();
    // Repainted in any case, because ArrangeButtons may return early or leave the bounds as they
    // were.
    Invalidate();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (FStyle == Value) return;
    const bool wasGap = IsGap(FStyle);
    FStyle = Value;
    if (IsGap(Value) && !wasGap) {
        // Written directly because SetDown refuses gaps, and FStyle already holds the new style
        // here.
        FDown = false;
        // A form file's width (read before the style) is kept.
        if (!FComponentState.Contains(csLoading) && !FComponentState.Contains(csReading)) SetWidth(SeparatorWidth);
    }
    // This comes after the width is set, as ArrangeButtons takes a gap's width from the gap
    // itself.
    Relayout();
}

// FGrouped is stored before Group is called, because Group tests the flag of this button as well.
// The newcomer gives way: with A down in the group, a down button B that joins goes up and A stays
// down.
void TToolButton::SetGrouped(bool Value) {
    if (FGrouped == Value) return;
    FGrouped = Value;
    // Joining a group with another button down: one stays down.
    if (Value && FDown)
        for (TToolButton* b : Group())
            if (b != this && b->FDown) {
                FDown = false;
                Invalidate();
                break;
            }
}

// Only the click in MouseUp reads this flag, so a change needs no repaint and leaves the group's
// present state alone.
void TToolButton::SetAllowAllUp(bool Value) { FAllowAllUp = Value; }

// Grows outward from this button over adjacent grouped check buttons in bar order, stopping at the
// first button of another kind. With grouped checks at 0, 1, 3 and 4 and a separator at 2, button
// 1 gets {0, 1} and button 3 gets {3, 4}. A button that is off a bar or is no grouped check is
// returned alone, so callers looping over the others find none.
std::vector<TToolButton*> TToolButton::Group() const {
    auto grouped = [](const TToolButton* b) { return b->FGrouped && b->FStyle == tbsCheck; };
    TToolBar* bar = GetToolBar();
    if (!bar || !grouped(this)) return {const_cast<TToolButton*>(this)};
    const std::vector<TToolButton*> buttons = bar->OrderedButtons();
    const Integer at = Integer(std::find(buttons.begin(), buttons.end(), this) - buttons.begin());
    Integer first = at, last = at;
    while (first > 0 && grouped(buttons[first - 1])) --first;
    while (last + 1 < Integer(buttons.size()) && grouped(buttons[last + 1])) ++last;
    return {buttons.begin() + first, buttons.begin() + last + 1};
}

// The others of the group are released by writing their FDown directly, so this does not recurse.
// Setting false is not held back by AllowAllUp: code may raise the last down button of a group,
// and only a click is refused.
void TToolButton::SetDown(bool Value) {
    if (Value == FDown || IsGap(FStyle)) return;
    FDown = Value;
    if (Value && FGrouped && FStyle == tbsCheck)
        for (TToolButton* b : Group())
            if (b != this && b->FDown) {
                b->FDown = false;
                b->Invalidate();
            }
    Invalidate();
}

void TToolButton::SetImageIndex(TImageIndex Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Invalidate();
}

void TToolButton::SetWrap(bool Value) {
    if (FWrap == Value) return;
    FWrap = Value;
    Relayout();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    if (FDropdownMenu == Value) return;
    FDropdownMenu = Value;
    // Asks to be told when the menu is freed; Notification then clears the pointer, which the
    // button does not own.
    if (Value) Value->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

// The arrow part is cut from the right edge: a button 37 wide has it from 23 to 37. One narrower
// than 14 is arrow all over, as the left edge is not allowed below the client's. Other styles give
// an empty rectangle, which Paint takes to mean that there is no arrow.
TRect TToolButton::DropDownRect() {
    if (FStyle != tbsDropDown) return {};
    const TRect r = GetClientRect();
    return {std::max(r.Left, r.Right - DropDownWidth), r.Top, r.Right, r.Bottom};
}

bool TToolButton::CheckMenuDropdown() {
    if (!FDropdownMenu) return false;
    // The lower left corner of the button, in screen coordinates, is where the menu opens.
    const TPoint p = ClientToScreen({0, GetHeight()});
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(p.X, p.Y);
    return true;
}

void TToolButton::Click() { TGraphicControl::Click(); }

bool TToolButton::Inside(Integer X, Integer Y) { return GetClientRect().Contains({X, Y}); }

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The inherited call can run an event handler that frees this button, so the guard is asked
    // before any member is touched again.
    TControlGuard alive(this);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (!alive || Button != mbLeft || !GetEnabled() || IsGap(FStyle)) return;
    if (FStyle == tbsDropDown && DropDownRect().Contains({X, Y})) {
        FArrowPressed = true;
        // Painted at once rather than invalidated, so that the arrow shows pressed before the menu
        // opens.
        Repaint();
        CheckMenuDropdown();
        // A menu command may have freed the button in the meantime.
        if (!alive) return;
        FArrowPressed = false;
        Invalidate();
        // FTracking stays false on this path, so letting go of the mouse over the arrow neither
        // clicks nor toggles the button.
        return;
    }
    // FTracking lasts from press to release, while FPressed follows whether the pointer is over
    // the button in that time.
    FTracking = true;
    FPressed = true;
    Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!alive || !FTracking) return;
    // Dragging off the button shows it released and dragging back shows it pressed again; the
    // repaint is limited to these changes.
    const bool pressed = Inside(X, Y);
    if (pressed == FPressed) return;
    FPressed = pressed;
    Invalidate();
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!alive || Button != mbLeft || !FTracking) return;
    // The press is ended before SetDown and Click, so a Click handler already finds the button
    // released.
    FTracking = false;
    FPressed = false;
    Invalidate();
    // Letting go outside the button cancels the click.
    if (!Inside(X, Y)) return;
    // The down button of a group that keeps one down stays down.
    if (FStyle == tbsCheck && !(FDown && FGrouped && !FAllowAllUp)) SetDown(!FDown);
    // Comes last, so a handler sees the new Down state and may free the button, as nothing is
    // touched afterwards. It also runs when a grouped button was already down and stayed so.
    Click();
}

void TToolButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // A message with a nonzero LParam leaves the hot state alone, here and in CMMouseLeave.
    if (Message.LParam != 0 || FMouseInControl || !GetEnabled()) return;
    FMouseInControl = true;
    Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0 || !FMouseInControl) return;
    FMouseInControl = false;
    Invalidate();
}

void TToolButton::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    TToolBar* bar = GetToolBar();
    // A caption can change the size of all the bar's buttons, but only while captions are shown.
    if (bar && bar->GetShowCaptions()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::CMVisibleChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // ArrangeButtons leaves hidden buttons out at run time, so the neighbours close or open the
    // space.
    if (TToolBar* bar = GetToolBar()) bar->ArrangeButtons();
}

void TToolButton::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!GetEnabled()) {
        // Dropping FTracking makes a button that is disabled between press and release ignore the
        // release instead of clicking. FDown is kept.
        FTracking = FPressed = FMouseInControl = false;
    }
    Invalidate();
}

void TToolButton::Paint() {
    TToolBar* bar = GetToolBar();
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    HDC dc = canvas->GetHandle();
    const TControlLook look = CurrentLook();
    const bool flat = !bar || bar->GetFlat();
    TRect r = GetClientRect();
    TCustomStyleServices* styles = StyleServices();

    if (IsGap(FStyle)) {
        // On a bar that is not flat a separator is bare space; a divider draws its line in either
        // case.
        if (FStyle == tbsSeparator && !flat) return;
        // The line is two pixels wide and centred: a gap 8 wide has it from 3 to 5.
        const Integer x = r.Width() / 2 - 1;
        TRect line{x, r.Top + 1, x + 2, r.Bottom - 1};
        if (look == TControlLook::Classic)
            DrawEdge(dc, line, EDGE_ETCHED, BF_LEFT);
        else
            styles->DrawElement(dc, styles->GetElementDetails(ttbSeparatorNormal), line);
        return;
    }

    const bool enabled = GetEnabled();
    const bool pressed = FPressed || FArrowPressed;
    const bool hot = FMouseInControl && enabled;
    TPoint offset{0, 0};
    TRect face = r;
    const TRect arrow = DropDownRect();
    // Image and caption are centred in what the arrow leaves free, while the button's frame below
    // still covers all of r.
    if (!arrow.IsEmpty()) face.Right = arrow.Left;
    TColor textColor = CaptionColor(GetFont(), enabled ? (hot ? sfToolItemTextHot : sfToolItemTextNormal)
                                                       : sfToolItemTextDisabled);
    if (look != TControlLook::Classic) {
        TThemedElementDetails details;
        // Flat buttons use the tool bar parts of the theme, others those of a push button. In both
        // the order of the tests sets the rank: disabled, then pressed, then latched, then hot.
        if (flat) {
            const TThemedToolBar element = !enabled ? ttbButtonDisabled
                                           : pressed ? ttbButtonPressed
                                           : FDown   ? (hot ? ttbButtonCheckedHot : ttbButtonChecked)
                                           : hot     ? ttbButtonHot
                                                     : ttbButtonNormal;
            details = styles->GetElementDetails(element);
        } else {
            const TThemedButton element = !enabled          ? tbPushButtonDisabled
                                          : pressed || FDown ? tbPushButtonPressed
                                          : hot              ? tbPushButtonHot
                                                             : tbPushButtonNormal;
            details = styles->GetElementDetails(element);
        }
        styles->DrawElement(dc, details, r);
        TColor c;
        // Only a custom style may replace the caption colour chosen above, and only if it names
        // one for this element.
        if (look == TControlLook::Custom && styles->GetElementColor(details, ecTextColor, c)) textColor = c;
    } else {
        if (flat) {
            if (pressed || FDown)
                DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT);
            else if (hot)
                DrawEdge(dc, r, BDR_RAISEDINNER, BF_RECT);
        } else {
            TRect edge = r;
            DrawEdge(dc, edge, pressed || FDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        }
        // The checker pattern marks a button that is latched but neither pressed nor hot. It is
        // inset by one pixel to spare the edge just drawn.
        if (FDown && !pressed && !hot) FillChecker(canvas, InflatedRect(r, -1, -1), clBtnFace, clBtnHighlight);
        // In the classic look the content moves with the sunken face by one pixel right and down.
        if (pressed || FDown) offset = {1, 1};
        if (!arrow.IsEmpty() && (hot || pressed || !flat)) {
            TRect divider{arrow.Left, arrow.Top + 1, arrow.Left + 2, arrow.Bottom - 1};
            DrawEdge(dc, divider, EDGE_ETCHED, BF_LEFT);
        }
    }
    if (!arrow.IsEmpty()) {
        // Only a press on the arrow itself shifts the glyph; pressing the main part leaves it in
        // place.
        const TRect a = MovedRect(InflatedRect(arrow, -3, 0), FArrowPressed ? 1 : 0, FArrowPressed ? 1 : 0);
        const TRect box = CenteredRect(a, 7, 4);
        DrawArrowGlyph(canvas, box, TGlyphDirection::Down, enabled ? LookColor(clBtnText) : LookColor(clGrayText));
    }

    face = MovedRect(face, offset.X, offset.Y);
    TCustomImageList* images = bar ? bar->GetImages() : nullptr;
    // An index outside the list, including the default -1, shows no image rather than failing.
    const bool showImage = images && FImageIndex >= 0 && FImageIndex < images->GetCount();
    const bool showCaption = bar && bar->GetShowCaptions() && !GetCaption().empty();
    const Integer textHeight = showCaption ? MeasureCaption(GetFont(), GetCaption()).cy : 0;
    if (showImage) {
        const Integer x = face.Left + (face.Width() - images->GetWidth()) / 2;
        // With a caption, image and text are centred as one block with 2 pixels between them. For
        // a height of 39, an image 16 high and text 13 high, the image starts at (39 - 16 - 13 -
        // 2) / 2 = 4 and the text at 4 + 16 + 2 = 22. The max keeps the image from starting above
        // the face when there is too little room.
        const Integer y = showCaption ? face.Top + std::max(0, (face.Height() - images->GetHeight() - textHeight - 2) / 2)
                                      : face.Top + (face.Height() - images->GetHeight()) / 2;
        TCustomImageList* disabled = bar->GetDisabledImages();
        // The disabled list may be shorter than the main one; an index beyond its end falls back
        // to the main list, drawn as disabled.
        if (!enabled && disabled && FImageIndex < disabled->GetCount())
            disabled->Draw(canvas, x, y, FImageIndex, true);
        else
            images->Draw(canvas, x, y, FImageIndex, enabled);
        face.Top = y + images->GetHeight() + 2;
    }
    if (!showCaption) return;
    // Under an image the text gets a strip of its own height; without one it is centred in the
    // whole face.
    TRect text = showImage ? TRect{face.Left, face.Top, face.Right, face.Top + textHeight} : face;
    const UINT flags = UINT(DrawTextBiDiModeFlags(Integer(DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS)));
    canvas->GetBrush()->SetStyle(bsClear);
    if (!enabled && look == TControlLook::Classic)
        DrawDisabledText(canvas, GetCaption(), text, flags);
    else
        DrawControlText(canvas, GetCaption(), text, flags, enabled ? textColor : LookColor(clGrayText));
}

VELMORA_PUBLISHED(TToolButton) {
    controlpublish::Common(r);
    controlpublish::Caption(r);
    // The defaults repeat the initial values of the fields in the class, so change both together.
    r.Property(u"AllowAllUp", &TToolButton::GetAllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    r.Property(u"Down", &TToolButton::GetDown, &TToolButton::SetDown).Default(false);
    r.Property(u"DropdownMenu", &TToolButton::GetDropdownMenu, &TToolButton::SetDropdownMenu);
    r.Property(u"Grouped", &TToolButton::GetGrouped, &TToolButton::SetGrouped).Default(false);
    r.Property(u"ImageIndex", &TToolButton::GetImageIndex, &TToolButton::SetImageIndex).Default(-1);
    r.Property(u"Style", &TToolButton::GetStyle, &TToolButton::SetStyle).Default(tbsButton);
    r.Property(u"Wrap", &TToolButton::GetWrap, &TToolButton::SetWrap).Default(false);
}

// ---- TToolBar

VELMORA_MESSAGES(TToolBar) {
    m.On(CM_CONTROLCHANGE, &TToolBar::CMControlChange);
    m.On(CM_FONTCHANGED, &TToolBar::CMFontChanged);
    m.On(WM_SIZE, &TToolBar::WMSize);
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner), FImageChangeLink(std::make_unique<TChangeLink>()) {
    // The link calls back into this bar, which is why the destructor must take it off both lists.
    FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar() {
    // The lists are not owned and may outlive the bar, so the link is unregistered before it is
    // destroyed with the bar.
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    if (FDisabledImages) FDisabledImages->UnRegisterChanges(FImageChangeLink.get());
}

// Sorting by FOrder makes the layout independent of the order of the child list, and children that
// are no tool buttons are skipped. The list is built afresh on each call, so callers that need
// several buttons should keep the result.
std::vector<TToolButton*> TToolBar::OrderedButtons() const {
    std::vector<TToolButton*> buttons;
    for (Integer i = 0; i < GetControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(GetControls(i))) buttons.push_back(b);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const TToolButton* a, const TToolButton* b) { return a->FOrder < b->FOrder; });
    return buttons;
}

Integer TToolBar::GetButtonCount() const { return Integer(OrderedButtons().size()); }

TToolButton* TToolBar::GetButtons(Integer Index) const {
    const std::vector<TToolButton*> buttons = OrderedButtons();
    if (Index < 0 || Index >= Integer(buttons.size())) throw EListError(Format(SListIndexError, {Index}));
    return buttons[Index];
}

void TToolBar::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The link leaves the old list before the pointer changes; otherwise the old list would go on
    // reporting changes to this bar.
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink.get());
        Value->FreeNotification(this);
    }
    // With captions shown the image height is part of ButtonSize, so another list can move every
    // button.
    ArrangeButtons();
    Invalidate();
    for (TToolButton* b : OrderedButtons()) b->Invalidate();
}

void TToolBar::SetDisabledImages(TCustomImageList* Value) {
    if (FDisabledImages == Value) return;
    if (FDisabledImages) FDisabledImages->UnRegisterChanges(FImageChangeLink.get());
    FDisabledImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink.get());
        Value->FreeNotification(this);
    }
    // No new layout is needed, since ButtonSize measures only the main list.
    for (TToolButton* b : OrderedButtons()) b->Invalidate();
}

void TToolBar::ImageListChange(TObject*) {
    ArrangeButtons();
    for (TToolButton* b : OrderedButtons()) b->Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        // While the bar itself is being destroyed only the pointer is cleared, as arranging and
        // repainting would be wasted on it.
        if (!FComponentState.Contains(csDestroying)) {
            ArrangeButtons();
            Invalidate();
        }
    }
}

void TToolBar::SetShowCaptions(bool Value) {
    if (FShowCaptions == Value) return;
    FShowCaptions = Value;
    ArrangeButtons();
    Invalidate();
}

void TToolBar::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
    // Each button chooses its look from the bar's Flat when it paints, so the buttons are
    // repainted too.
    for (TToolButton* b : OrderedButtons()) b->Invalidate();
}

void TToolBar::SetButtonWidth(Integer Value) {
    if (Value < 1) throw EInvalidOperation(u"Button width must be at least 1");
    if (FButtonWidth == Value) return;
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(Integer Value) {
    if (Value < 1) throw EInvalidOperation(u"Button height must be at least 1");
    if (FButtonHeight == Value) return;
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::SetWrapable(bool Value) {
    if (FWrapable == Value) return;
    FWrapable = Value;
    ArrangeButtons();
}

void TToolBar::SetIndent(Integer Value) {
    // Limited before the comparison, so setting -5 on an indent of 0 changes nothing.
    Value = std::max(0, Value);
    if (FIndent == Value) return;
    FIndent = Value;
    ArrangeButtons();
}

// ButtonWidth and ButtonHeight are minimums once captions are shown. With a widest caption of 40,
// images 16 high and text 13 high, the default 23 by 22 becomes 48 by 16 + 2 + 13 + 8 = 39. Widths
// are measured in each button's own font, the line height in the bar's, and hidden buttons count
// as well.
TSize TToolBar::ButtonSize() {
    TSize size{FButtonWidth, FButtonHeight};
    if (!FShowCaptions) return size;
    // Captions under the images: every button as wide as the widest caption.
    Integer widest = 0, textHeight = MeasureCaption(GetFont(), String()).cy;
    for (TToolButton* b : OrderedButtons())
        if (!IsGap(b->GetStyle())) widest = std::max(widest, MeasureCaption(b->GetFont(), b->GetCaption()).cx);
    const Integer imageHeight = FImages ? FImages->GetHeight() + 2 : 0;
    size.cx = std::max(size.cx, widest + 8);
    size.cy = std::max(size.cy, imageHeight + textHeight + 8);
    return size;
}

bool TToolBar::CanGetWindow() const {
    // Up to the first control with a window or a parent window; at the top,
    // only a form can make a window of its own.
    const TWinControl* c = this;
    for (; c->GetParent(); c = c->GetParent())
        if (c->HandleAllocated() || c->GetParentWindow()) return true;
    return c->HandleAllocated() || c->GetParentWindow() || dynamic_cast<const TCustomForm*>(c);
}

void TToolBar::ArrangeButtons() {
    // Calls during loading are dropped because Loaded arranges once at the end.
    if (FArranging || FComponentState.Contains(csDestroying) || FComponentState.Contains(csLoading)) return;
    // Without a window the client width is unknown (and asking would raise,
    // also while a button is freed): CreateWnd arranges instead.
    if (!CanGetWindow()) return;
    // Asking for the client width can create the window, and sizing the bar or its buttons can
    // lead to WMSize or AlignControls. These all call back here, and the flag turns such nested
    // calls away.
    FArranging = true;
    try {
        const TSize size = ButtonSize();
        const Integer right = GetClientWidth();
        // With 23 by 22 buttons, no indent and a client width of 150, six buttons end at x = 138.
        // The seventh would reach 161, so it starts a second row at y = 24. AutoSize then makes
        // the bar 2 * 2 + 2 * 22 = 48 high.
        Integer x = FIndent, y = TopMargin, rows = 1;
        bool rowStart = true;
        for (TToolButton* b : OrderedButtons()) {
            // Hidden buttons take no room, except in the designer, where they must stay reachable.
            if (!b->GetVisible() && !FComponentState.Contains(csDesigning)) continue;
            const bool gap = IsGap(b->GetStyle());
            Integer w = gap ? b->GetWidth() : size.cx;
            if (b->GetStyle() == tbsDropDown) w += DropDownWidth;
            // The rowStart test lets a button wider than the bar stand alone in its row instead of
            // leaving an empty row before it.
            if (FWrapable && !rowStart && x + w > right) {
                x = FIndent;
                y += size.cy;
                ++rows;
                rowStart = true;
                // A gap at the start of a row is not shown.
                if (gap) {
                    b->SetBounds(x, y, w, size.cy);
                    continue;
                }
            }
            b->SetBounds(x, y, w, size.cy);
            x += w;
            rowStart = false;
            // Wrap breaks the row after this button, whether or not Wrapable is set.
            if (b->GetWrap()) {
                x = FIndent;
                y += size.cy;
                ++rows;
                rowStart = true;
            }
        }
        // A Wrap on the last button, or a gap moved to a new row at the end, opens a row that
        // nothing fills; it is not counted.
        if (rowStart && rows > 1) --rows;
        FRowCount = rows;
        // A bar that sizes itself takes the height of its rows.
        if (GetAutoSize()) SetHeight(2 * TopMargin + rows * size.cy);
    } catch (...) {
        // Without this reset an exception would block every later layout.
        FArranging = false;
        throw;
    }
    FArranging = false;
}

void TToolBar::SetAutoSize(bool Value) {
    TCustomControl::SetAutoSize(Value);
    // Switching it on fits the height at once; switching it off leaves the present height.
    ArrangeButtons();
}

void TToolBar::Loaded() {
    TCustomControl::Loaded();
    // Makes up for the calls that ArrangeButtons turned away while the form was loading.
    ArrangeButtons();
}

void TToolBar::CreateWnd() {
    TCustomControl::CreateWnd();
    // From here on the client width is known, so a layout put off for want of a window is done
    // now.
    ArrangeButtons();
}

void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
    TCustomControl::AlignControls(AControl, Rect);
    ArrangeButtons();
}

void TToolBar::CMControlChange(TMessage& Message) {
    auto* button = dynamic_cast<TToolButton*>(reinterpret_cast<TControl*>(Message.WParam));
    if (button && Message.LParam != 0) {
        // Each joining button gets the next number, and numbers are not reused: if the second of
        // three buttons leaves and comes back, it gets 4 and stands last.
        button->FOrder = ++FNextOrder;
        // A press begun before the button joined must not end as a click here.
        button->FTracking = button->FPressed = false;
    }
    if (button) ArrangeButtons();
}

void TToolBar::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The bar's font sets the caption height in ButtonSize.
    ArrangeButtons();
}

void TToolBar::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // A new width can change where the rows break.
    ArrangeButtons();
}

// Fills the whole client area, since the control style includes csOpaque and so promises to cover
// it; the buttons draw themselves on top.
void TToolBar::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(GetColor()));
    canvas->FillRect(GetClientRect());
}

VELMORA_PUBLISHED(TToolBar) {
    controlpublish::Common(r, alTop);
    controlpublish::Color(r, false);
    controlpublish::Windowed(r, false);
    r.Property(u"AutoSize", &TToolBar::GetAutoSize, &TToolBar::SetAutoSize).Default(false);
    // The sizes 22 and 23 repeat the initial values of FButtonHeight and FButtonWidth and must
    // change with them.
    r.Property(u"ButtonHeight", &TToolBar::GetButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    r.Property(u"ButtonWidth", &TToolBar::GetButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    r.Property(u"Flat", &TToolBar::GetFlat, &TToolBar::SetFlat).Default(true);
    r.Property(u"Images", &TToolBar::GetImages, &TToolBar::SetImages);
    r.Property(u"DisabledImages", &TToolBar::GetDisabledImages, &TToolBar::SetDisabledImages);
    r.Property(u"Indent", &TToolBar::GetIndent, &TToolBar::SetIndent).Default(0);
    r.Property(u"ShowCaptions", &TToolBar::GetShowCaptions, &TToolBar::SetShowCaptions).Default(false);
    r.Property(u"Wrapable", &TToolBar::GetWrapable, &TToolBar::SetWrapable).Default(true);
}

// Registering makes both classes available by name, which form files need to create them.
VELMORA_INITIALIZATION(toolbar, 400) {
    RegisterClasses({TToolBar::StaticClass(), TToolButton::StaticClass()});
}

} // namespace velmora
