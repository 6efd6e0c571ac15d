/*
 * Shows one radio button per item string inside a group box and, in the data-aware class, ties the
 * choice to a dataset field. Item changes run through UpdateButtons, which matches the number of
 * buttons to the items, sets captions and the checked button, and leaves geometry and shared
 * settings to ArrangeButtons. A click travels from the button to ButtonClick, which records the
 * index, and on to Click, which turns the index into a value and marks the data link modified. A
 * field change comes the other way through SetValue, which looks up the index and checks its
 * button. FReading, FUpdating and FInSetValue keep these paths from triggering one another.
 */
#include "buttons/kxradiogroup.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlpublish.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/text.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"
#include "platform/windows/queue.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// ---- the group's own button

class TGroupButton : public TkxRadioButton {
    // Keeps almost no state of its own: caption visibility, paint colours, index and permission to
    // change are read from the group at the moment they are needed. Keys it has not consumed are
    // passed on to the group.
    VELMORA_CLASS(TGroupButton, TkxRadioButton)
    VELMORA_MESSAGE_MAP(TGroupButton)
public:
    explicit TGroupButton(TkxCustomRadioGroup* Group) : TkxRadioButton(Group), FGroup(Group) {}
    // Removing itself from the group's list is what lets SetButtonCount shrink: its loop deletes
    // the last button until the list is short enough, and would not end if the list kept the
    // entry.
    ~TGroupButton() override {
        if (FGroup) FGroup->ButtonGone(this);
    }
    // The group is also the owner passed to the base constructor. The paint and key hooks use it
    // without a null test, so it has to outlive the button.
    TkxCustomRadioGroup* FGroup;

protected:
    Boolean GetShowText() override { return FGroup->GetShowText(); }
    TColor GetPaintCopyTextColor() override { return FGroup->PaintCopyTextColor; }
    TColor GetLastBrushColor() override { return FGroup->LastBrushColor; }
    // The index is searched for on each call, so it stays right after buttons are added or
    // removed. A button that is not in the list answers 0, the same as the first one.
    Integer GetButtonIndex() override {
        auto it = std::find(FGroup->FButtons.begin(), FGroup->FButtons.end(), this);
        return it == FGroup->FButtons.end() ? 0 : Integer(it - FGroup->FButtons.begin());
    }
    Boolean GetEffectiveChecked() override {
        auto* data = dynamic_cast<TkxRadioGroup*>(FGroup);
        // In the paint-copy state the control stands for a record other than the one its buttons
        // reflect, so the field's text decides. With Values "A" and "B" and field text "B", button
        // 1 is drawn checked whatever GetChecked says.
        if (kxInPaintCopyState(FControlState) && data && data->GetDataLink()->GetActive() && data->GetField())
            return data->GetField()->GetText() == data->GetButtonValue(GetButtonIndex());
        return GetChecked();
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        TkxRadioButton::KeyDown(Key, Shift);
        // A key the button's own handling has set to 0 counts as consumed and does not reach the
        // group.
        if (Key) FGroup->KeyDown(Key, Shift);
    }
    void KeyPress(Char& Key) override {
        TkxRadioButton::KeyPress(Key);
        if (Key) FGroup->KeyPress(Key);
        // The group sees Backspace and Space first, then they are dropped if the value may not
        // change. CanModify is more than a test here: in a data-aware group it tries to put the
        // dataset into edit mode.
        if ((Key == u'\b' || Key == u' ') && !FGroup->CanModify()) Key = 0;
    }

    void CNKeyDown(TWMKeyDown& Message) {
        const Word key = Message.CharCode();
        // Focus moves to the group first, so that the inherited handling at the end of this method
        // looks for the next control from the group and not from one of its buttons.
        // SkipSetChildFocus stops WMSetFocus from handing the focus straight back to a button.
        if (key == VK_TAB) {
            FGroup->SkipSetChildFocus = true;
            FGroup->SetFocus();
            FGroup->SkipSetChildFocus = false;
        }
        if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
            const Integer index = GetButtonIndex();
            // An arrow that would leave the list is caught here: with 3 buttons, Down or Right on
            // index 2 and Up or Left on index 0. Inside a TkxDBGrid the focus returns to the grid
            // and the key is posted to it, so the grid can move its cell. Elsewhere the key ends
            // here and the selection does not wrap round.
            const bool atStart = (key == VK_LEFT || key == VK_UP) && index == 0;
            const bool atEnd = (key == VK_RIGHT || key == VK_DOWN) && index == FGroup->ButtonCount() - 1;
            if (atStart || atEnd) {
                TWinControl* grid = FGroup->GetParent();
                if (grid && kxIsClass(grid, u"TkxDBGrid")) {
                    grid->SetFocus();
                    if (grid->Focused()) PostMessage(grid->GetHandle(), WM_KEYDOWN, key, 0);
                    Message.Result = 1;
                }
                return;
            }
            // Marks that any CM_ENTER arriving during the inherited call was caused by an arrow
            // key; the button gaining focus tests the flag in CMEnter. It is cleared on the
            // exception path too, or later mouse or Tab entry would count as arrow movement.
            FGroup->InCNKeyDown = true;
            try {
                VELMORA_INHERITED_MESSAGE(Message);
            } catch (...) {
                FGroup->InCNKeyDown = false;
                throw;
            }
            FGroup->InCNKeyDown = false;
            return;
        }
        VELMORA_INHERITED_MESSAGE(Message);
    }
    void CMEnter(TCMEnter& Message) {
        // Moving focus with the arrows selects a button only when ArrowsModifySelection is set.
        // CanModify comes last in the test, so a dataset is not put into edit mode by mere focus
        // movement.
        if (FGroup->InCNKeyDown && FGroup->GetArrowsModifySelection() && FGroup->CanModify()) SetChecked(true);
        VELMORA_INHERITED_MESSAGE(Message);
    }
    void CNCommand(TWMCommand& Message) {
        const UINT code = Message.NotifyCode();
        // FInClick drops a notification that arrives while an earlier one is still being handled,
        // for example from a message loop run by an event handler.
        if ((code != BN_CLICKED && code != BN_DOUBLECLICKED) || FInClick) return;
        FInClick = true;
        try {
            // The inherited handler performs the click, so skipping it leaves the checked button
            // as it was. An Exception raised by the edit attempt or a handler is passed to the
            // application here, and execution goes on to clear FInClick.
            if (FGroup->CanModify()) VELMORA_INHERITED_MESSAGE(Message);
        } catch (Exception& E) {
            Application->HandleException(this);
        }
        FInClick = false;
    }
private:
    Boolean FInClick = false;
};

VELMORA_MESSAGES(TGroupButton) {
    m.On(CN_KEYDOWN, &TGroupButton::CNKeyDown);
    m.On(CM_ENTER, &TGroupButton::CMEnter);
    m.On(CN_COMMAND, &TGroupButton::CNCommand);
}

// ---- TkxRGWinButtonIndents

void TkxRGWinButtonIndents::Repaint(TWinControl* Control) {
    // The group's indents reach the buttons as copies made in ArrangeButtons, so a plain
    // invalidate would show the old positions; UpdateButtons makes the copies again. A nil or
    // other control is ignored.
    auto* group = dynamic_cast<TkxCustomRadioGroup*>(Control);
    if (!group) return;
    group->UpdateButtons();
    if (IsInGrid(group)) group->GetParent()->Invalidate();
}

VELMORA_PUBLISHED(TkxRGWinButtonIndents) {}

// ---- TkxCustomRadioGroup

VELMORA_MESSAGES(TkxCustomRadioGroup) {
    m.On(WM_SETFOCUS, &TkxCustomRadioGroup::WMSetFocus);
    m.On(CM_ENTER, &TkxCustomRadioGroup::CMEnter);
    m.On(CM_EXIT, &TkxCustomRadioGroup::CMExit);
    m.On(CM_FONTCHANGED, &TkxCustomRadioGroup::CMFontChanged);
    m.On(CM_ENABLEDCHANGED, &TkxCustomRadioGroup::CMEnabledChanged);
    m.On(WM_ERASEBKGND, &TkxCustomRadioGroup::WMEraseBkgnd);
}

TkxCustomRadioGroup::TkxCustomRadioGroup(TComponent* AOwner)
    : TkxCustomTransparentGroupBox(AOwner) {
    FFrame = std::make_unique<TkxEditFrame>(this);
    SetTabStop(true);
    FIndents = std::make_unique<TkxRGWinButtonIndents>(this);
    FButtonFrame = std::make_unique<TkxRGEditFrame>(this);
    // This assignment replaces the style set inherited from the base class, so any flag still
    // wanted has to be named here.
    FControlStyle = {csSetCaption, csDoubleClicks, csReplicatable, csOverrideStylePaint};
    FItems = std::make_unique<TStringList>();
    // Hooked after the frames and indents exist, because a change in the list leads to
    // ArrangeButtons, which uses all of them. It also catches edits made directly on the list, not
    // just those through SetItems.
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
}

// The buttons go first, while the list that their destructors edit through ButtonGone is still
// alive. The list handler is then detached so that tearing down the items cannot call back into a
// half-destroyed group.
TkxCustomRadioGroup::~TkxCustomRadioGroup() {
    SetButtonCount(0);
    FItems->OnChange = nullptr;
    kxUpdateController(FController, nullptr, this);
}

TkxRadioButton* TkxCustomRadioGroup::GetButton(Integer Index) const {
    return Index >= 0 && Index < ButtonCount() ? FButtons[size_t(Index)] : nullptr;
}

void TkxCustomRadioGroup::ButtonGone(TGroupButton* Button) {
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
}

void TkxCustomRadioGroup::SetItems(TStrings* Value) { FItems->Assign(Value); }

// During loading the value is stored unchecked, since the buttons may not exist yet; UpdateButtons
// applies it afterwards. Otherwise it is clamped: with 3 buttons 7 becomes 2, and with none every
// value becomes -1, meaning no selection.
void TkxCustomRadioGroup::SetItemIndex(Integer Value) {
    if (FReading) {
        FItemIndex = Value;
        return;
    }
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    if (Value == FItemIndex) return;
    if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(false);
    // The new index is stored before its button is checked, so code run by that check already
    // reads the new selection.
    FItemIndex = Value;
    if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(true);
}

void TkxCustomRadioGroup::SetColumns(Integer Value) {
    // The lower bound of 1 matters to ArrangeButtons, which divides by the column count.
    Value = std::clamp(Value, 1, 16);
    if (Value == FColumns) return;
    FColumns = Value;
    ArrangeButtons();
    Invalidate();
}

void TkxCustomRadioGroup::SetButtonFrame(TkxRGEditFrame* Value) {
    FButtonFrame->Assign(Value);
    ArrangeButtons();
}

// Each generated setter lays out and repaints even when the value is unchanged. The layout is
// needed for settings that look purely visual as well, because ArrangeButtons is where WordWrap,
// Alignment and ShowFocusRect are copied to the buttons.
#define VELMORA_LAYOUT_SETTER(Name, Type, Field)                                                           \
    void TkxCustomRadioGroup::Set##Name(Type Value) {                                                      \
        Field = Value;                                                                                     \
        ArrangeButtons();                                                                                  \
        Invalidate();                                                                                      \
    }
VELMORA_LAYOUT_SETTER(ShowBorder, Boolean, FShowBorder)
VELMORA_LAYOUT_SETTER(ShowGroupCaption, Boolean, FShowGroupCaption)
VELMORA_LAYOUT_SETTER(ShowFocusRect, Boolean, FShowFocusRect)
VELMORA_LAYOUT_SETTER(TransparentActiveItem, Boolean, FTransparentActiveItem)
VELMORA_LAYOUT_SETTER(ShowText, Boolean, FShowText)
VELMORA_LAYOUT_SETTER(WordWrap, Boolean, FWordWrap)
VELMORA_LAYOUT_SETTER(Alignment, TAlignment, FAlignment)
VELMORA_LAYOUT_SETTER(NoSpacing, Boolean, FNoSpacing)
VELMORA_LAYOUT_SETTER(DisableThemes, Boolean, FDisableThemes)
#undef VELMORA_LAYOUT_SETTER

void TkxCustomRadioGroup::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // The list is not owned. The request makes Notification run when it is destroyed, which clears
    // the pointer before it can dangle.
    if (Value) Value->FreeNotification(this);
    ArrangeButtons();
}

void TkxCustomRadioGroup::SetGlyphImages(TCustomImageList* Value) {
    FGlyphImages = Value;
    if (Value) Value->FreeNotification(this);
    ArrangeButtons();
}

void TkxCustomRadioGroup::SetController(TkxController* Value) {
    if (FController != Value) kxUpdateController(FController, Value, this);
    // The frame is copied from the controller even if the same controller is set again, and the
    // window is recreated only if it exists. Passing null leaves the frame with the settings it
    // last received.
    if (Value) {
        FFrame->Assign(Value->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

void TkxCustomRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FGlyphImages) FGlyphImages = nullptr;
    if (AComponent == FController) FController = nullptr;
}

Boolean TkxCustomRadioGroup::ChildHasFocus() {
    for (TGroupButton* b : FButtons)
        if (b->Focused()) return true;
    return false;
}

// Inside a grid the border is off whatever ShowBorder says, and the layout and painting code both
// rely on this one answer.
Boolean TkxCustomRadioGroup::HaveBorder() { return FShowBorder && !IsInGrid(this); }

Boolean TkxCustomRadioGroup::IsTransparent() {
    if (inherited::IsTransparent()) return true;
    // A transparent frame counts only while the group lacks focus, so the answer changes between
    // CMEnter and CMExit.
    return FFrame->GetEnabled() && FFrame->GetTransparent() && !FFocused;
}

// Keeps the radio buttons out of the streamed children: they are rebuilt from Items by
// UpdateButtons, and streaming them would create them twice. The walk ends at the first radio
// button.
void TkxCustomRadioGroup::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        if (dynamic_cast<TkxRadioButton*>(c)) return;
        if (c->GetOwner() == Root) Proc(c);
    }
}

// Called from ArrangeButtons for each button at each layout, not just once after creation, so a
// handler must tolerate repeated calls. It runs after the group's settings are copied, so it can
// override them, but before the bounds are set.
void TkxCustomRadioGroup::DoCreateRadioButton(TkxRadioButton* Button) {
    if (OnCreateRadioButton) OnCreateRadioButton(this, Button);
}

// ---- buttons and items

void TkxCustomRadioGroup::ItemsChange(TObject*) {
    if (FReading) return;
    // Trims the index before the buttons are rebuilt: index 4 with 3 items left becomes 2, and an
    // empty list gives -1. Changes during loading are skipped because ReadState ends with
    // UpdateButtons.
    if (FItemIndex >= FItems->GetCount()) FItemIndex = FItems->GetCount() - 1;
    UpdateButtons();
}

// Adds or deletes buttons at the end of the list, leaving the others in place. A new button is
// listed before it gets its parent, so GetButtonIndex works from then on, and it stays hidden
// until ArrangeButtons has placed it. Deletion shortens the list through the button's destructor.
void TkxCustomRadioGroup::SetButtonCount(Integer Count) {
    while (ButtonCount() < Count) {
        auto* button = new TGroupButton(this);
        FButtons.push_back(button);
        button->SetVisible(false);
        button->SetEnabled(GetEnabled());
        button->SetParentShowHint(false);
        button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
        button->SetParent(this);
    }
    while (ButtonCount() > Count) delete FButtons.back();
}

void TkxCustomRadioGroup::UpdateButtons() {
    SetButtonCount(FItems->GetCount());
    for (Integer i = 0; i < ButtonCount(); ++i) FButtons[size_t(i)]->SetCaption(FItems->GetStrings(i));
    if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
        // ButtonClick returns at once while this flag is set, so restoring the check mark after a
        // rebuild is not taken for a user's choice and does not modify the field.
        FUpdating = true;
        try {
            FButtons[size_t(FItemIndex)]->SetChecked(true);
        } catch (...) {
            FUpdating = false;
            throw;
        }
        FUpdating = false;
    }
    ArrangeButtons();
    Invalidate();
}

void TkxCustomRadioGroup::ButtonClick(TObject* Sender) {
    if (FUpdating) return;
    auto it = std::find(FButtons.begin(), FButtons.end(), Sender);
    if (it == FButtons.end()) return;
    // The index has to be stored before Click, since the data-aware override reads it to find the
    // new value.
    FItemIndex = Integer(it - FButtons.begin());
    Changed();
    Click();
    if (GetTransparent()) Invalidate();
}

void TkxCustomRadioGroup::ReadState(TReader* Reader) {
    // While the flag is set, item changes and layouts are ignored and ItemIndex is stored raw, so
    // the stream may deliver the properties in any order. One UpdateButtons at the end then builds
    // everything from the final values.
    FReading = true;
    try {
        inherited::ReadState(Reader);
    } catch (...) {
        FReading = false;
        throw;
    }
    FReading = false;
    UpdateButtons();
}

void TkxCustomRadioGroup::Loaded() {
    inherited::Loaded();
    ArrangeButtons();
}

void TkxCustomRadioGroup::Resize() {
    inherited::Resize();
    ArrangeButtons();
}

void TkxCustomRadioGroup::SetParent(TWinControl* AParent) {
    inherited::SetParent(AParent);
    if (AParent) ArrangeButtons();
}

void TkxCustomRadioGroup::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Row positions depend on the font's text height, so the layout follows the inherited
    // handling, which comes first to let the new font take effect.
    ArrangeButtons();
}

void TkxCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    for (TGroupButton* b : FButtons) b->SetEnabled(GetEnabled());
}

void TkxCustomRadioGroup::ArrangeButtons() {
    // Besides saving work during loading, this return keeps perColumn below from being 0, which
    // would make the later divisions fail.
    if (FReading || FButtons.empty()) return;
    // Measures the font on the screen's device context, so the layout works before the group has a
    // window. The old font is selected back before the context is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ToGdiObj(GetFont()->GetHandle()));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const Integer tmHeight = tm.tmHeight;
    const Integer count = ButtonCount();
    // Rounds up so that every button gets a place: 7 buttons in 3 columns give (7 + 2) / 3 = 3
    // rows, filled 3, 3 and 1.
    const Integer perColumn = (count + FColumns - 1) / FColumns;
    const bool border = HaveBorder();
    Integer avail = GetWidth();
    if (border) avail -= 7;
    if (!FButtonFrame->GetEnabled()) avail -= 4;
    Integer colWidth;
    if (FNoSpacing) {
        if (FFrame->GetEnabled()) avail -= 2;
        colWidth = avail / FColumns;
    } else {
        // With a width of 200, a border, no button frame and 2 columns, avail is 200 - 7 - 4 = 189
        // and each column gets 188 / 2 - 1 = 93 pixels, before the deduction for an enabled frame.
        colWidth = (avail - 1) / FColumns - 1;
        if (FFrame->GetEnabled() || FButtonFrame->GetEnabled()) colWidth -= kxAdjustPixels(2, 96);
    }
    Integer totalH, top0;
    if (border && FShowGroupCaption) {
        totalH = GetHeight() - tmHeight - 5;
        // Half of the pixels left over by whole rows goes above the first row. With height 105,
        // text height 13 and 4 rows, totalH is 87, the remainder 3 adds 1, top0 is 15 and each row
        // is 21 high.
        top0 = (totalH % perColumn) / 2 + tmHeight + 1;
    } else if (border) {
        totalH = GetHeight() - 5;
        top0 = (totalH % perColumn) / 2 + 2;
    } else {
        totalH = FNoSpacing ? GetHeight() : GetHeight() - 3;
        if (FFrame->GetEnabled()) totalH -= 2;
        top0 = 2;
    }
    const Integer rowHeight = totalH / perColumn;
    const bool inGrid = IsInGrid(this);
    const bool transparent = IsTransparent();
    for (Integer i = 0; i < count; ++i) {
        TGroupButton* b = FButtons[size_t(i)];
        // Buttons run down each column before moving to the next: with 3 rows, button 4 lands in
        // column 1, row 1.
        const Integer c = i / perColumn, r = i % perColumn;
        b->SetBiDiMode(GetBiDiMode());
        Integer x = kxAdjustPixels(7, 96) + c * colWidth + 2;
        if (!border && b->GetFrame()->GetEnabled()) x += 1;
        if (FButtonFrame->GetEnabled()) x -= 4;
        if (!border) x -= 4;
        // Mirrors the column for right-to-left reading: x 9 with a column width of 93 in a client
        // width of 200 becomes 98.
        if (b->UseRightToLeftAlignment()) x = GetClientWidth() - x - colWidth;
        b->GetFrame()->AssignAll(FButtonFrame.get(), true);
        b->SetWordWrap(FWordWrap);
        b->SetAlignment(FAlignment);
        // These overrides follow the copy from ButtonFrame so that the copy cannot undo them, and
        // they change only the button's own frame, leaving the group's ButtonFrame setting intact.
        if (inGrid || transparent) b->GetFrame()->SetEnabled(true);
        if (transparent) b->GetFrame()->SetTransparent(true);
        if (FTransparentActiveItem && GetTransparent()) b->SetAlwaysTransparent(true);
        b->SetImages(FImages);
        b->SetShowFocusRect(FShowFocusRect);
        b->SetGlyphImages(FGlyphImages);
        b->GetIndents()->Assign(FIndents.get());
        DoCreateRadioButton(b);
        Integer w = colWidth;
        // Without spacing, the last column takes the pixels lost to integer division: 100 pixels
        // in 3 columns give 33, 33 and 34. With spacing, a framed button is narrowed slightly
        // instead.
        if (FNoSpacing && i >= (FColumns - 1) * perColumn) w = avail - (FColumns - 1) * colWidth;
        else if (b->GetFrame()->GetEnabled()) w -= kxAdjustPixels(1, 96);
        Integer h = rowHeight;
        // The bottom row likewise absorbs the remainder, so 100 pixels over 3 rows become 33, 33
        // and 34 and no strip stays uncovered below.
        if (FNoSpacing && r == perColumn - 1) h = totalH - (perColumn - 1) * rowHeight;
        b->SetBounds(x, r * rowHeight + top0, w, h);
        b->SetVisible(true);
    }
}

// ---- painting

void TkxCustomRadioGroup::Paint() {
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    // The focus normally sits on a button and not on the group's own window, so the children are
    // asked as well.
    const bool focused = FFocused || ChildHasFocus();
    if (FFrame->GetEnabled() && !FFrame->GetTransparent() && !focused && FFrame->GetNonFocusColor() != clNone) {
        canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
        canvas->FillRect(client);
    }
    if (IsInGrid(this) && TStyleManager::IsCustomStyleActive() && !kxInPaintCopyState(FControlState))
        kxPaintActiveGridCellBackgroundColor(this, canvas);
    if (!HaveBorder()) {
        if (FFrame->GetEnabled()) kxDrawEdge(this, FFrame.get(), canvas, focused);
        return;
    }
    const String caption = GetCaption();
    if (caption.empty()) return;
    canvas->GetFont()->Assign(GetFont());
    const Integer h = FShowGroupCaption ? canvas->TextHeight(u"0") : 2;
    // Puts the top line at about mid-height of the caption: a text height of 13 gives 5. With the
    // group caption hidden, h is 2 and the line lies at 0.
    TRect r{0, h / 2 - 1, GetWidth(), GetHeight()};
    const Integer captionWidth = canvas->TextWidth(caption);
    const bool rtl = UseRightToLeftAlignment();
    TRect t = rtl ? TRect{r.Right - captionWidth - 10, 0, 0, h} : TRect{8, 0, 0, h};
    // The gap is where the top line is interrupted for the caption. Without a group caption both
    // ends are 0, so the classic outline below closes completely.
    const Integer gapLeft = FShowGroupCaption ? t.Left : 0, gapRight = FShowGroupCaption ? t.Left + captionWidth : 0;
    if (kxUseThemes(this)) {
        HDC dc = canvas->GetHandle();
        const TThemedElementDetails details =
            StyleServices()->GetElementDetails(GetEnabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
        TRect gap{gapLeft - 1, t.Top, gapRight + 1, t.Bottom};
        // The caption area is clipped out so that the themed frame does not run through the text.
        // The saved state must be restored before DrawText, which would otherwise be clipped away
        // too.
        const Integer saved = SaveDC(dc);
        ExcludeClipRect(dc, gap.Left, gap.Top, gap.Right, gap.Bottom);
        StyleServices()->DrawElement(dc, details, r);
        RestoreDC(dc, saved);
        StyleServices()->DrawText(canvas->GetHandle(), details, caption, gap, 0u);
        return;
    }
    // Starts at the left end of the caption gap, goes down the left side, along the bottom and up
    // the right, and stops at the gap's right end. It captures r by reference, so the shifts below
    // move the outline it draws.
    auto polyline = [&] {
        canvas->Polyline({{gapLeft, r.Top},
                          {r.Left, r.Top},
                          {r.Left, r.Bottom - 1},
                          {r.Right - 1, r.Bottom - 1},
                          {r.Right - 1, r.Top},
                          {gapRight, r.Top}});
    };
    // The etched look comes from two outlines: a highlight one pixel down and right, then a shadow
    // over it. From r (0, 5, 200, 100) the highlight uses (1, 6, 200, 100) and the shadow (0, 5,
    // 199, 99).
    if (GetCtl3D()) {
        r.Left += 1;
        r.Top += 1;
        canvas->GetPen()->SetColor(clBtnHighlight);
        canvas->GetBrush()->SetColor(clBtnHighlight);
        polyline();
        r.Left -= 1, r.Top -= 1, r.Right -= 1, r.Bottom -= 1;
        canvas->GetPen()->SetColor(clBtnShadow);
        canvas->GetBrush()->SetColor(clBtnShadow);
    } else {
        canvas->GetPen()->SetColor(clWindowFrame);
        canvas->GetBrush()->SetColor(clWindowFrame);
    }
    polyline();
    if (FShowGroupCaption) {
        t = rtl ? TRect{r.Right - captionWidth - 8, 0, 0, h} : TRect{8, 0, 0, h};
        const UINT flags = DrawTextBiDiModeFlags(DT_SINGLELINE);
        // t has no usable right edge yet. DT_CALCRECT draws nothing and fills in the size, and the
        // second DrawText then uses that rectangle.
        TRect measured = t;
        DrawText(canvas->GetHandle(), caption, measured, flags | DT_CALCRECT);
        canvas->GetBrush()->SetStyle(bsClear);
        HDC dc = canvas->GetHandle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(canvas->GetFont()->GetColor()));
        DrawText(dc, caption, measured, flags);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
}

void TkxCustomRadioGroup::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // A result of 1 tells Windows that the background needs no further erasing. With an opaque
    // frame, Paint fills the unfocused area itself, so erasing first would only add flicker.
    if (FFrame->GetEnabled() && FFrame->GetNonFocusColor() != clNone && !FFocused) {
        Message.Result = 1;
        return;
    }
    if (!kxUseThemes(this) || IsInGrid(this)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    StyleServices()->DrawParentBackground(GetHandle(), Message.DC(), nullptr, false);
    Message.Result = 1;
}

// ---- focus and keys

void TkxCustomRadioGroup::WMSetFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (SkipSetChildFocus || FButtons.empty()) return;
    // Focus on the group is passed to the selected button, or to the first when nothing is
    // selected. SkipSetChildFocus suspends this while a button handles Tab.
    TGroupButton* target = FItemIndex >= 0 && FItemIndex < ButtonCount() ? FButtons[size_t(FItemIndex)] : FButtons[0];
    if (target->CanFocus()) target->SetFocus();
}

void TkxCustomRadioGroup::CMEnter(TCMEnter& Message) {
    FFocused = true;
    // A group that is see-through only because of its frame turns opaque while focused, so the
    // extended style is removed from the live window. With the Transparent property set, the style
    // stays.
    if (FFrame->GetEnabled() && FFrame->GetTransparent() && !GetTransparent() && HandleAllocated())
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
    if (FFrame->GetEnabled()) Invalidate();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioGroup::CMExit(TCMExit& Message) {
    FFocused = false;
    // FFocused is already false here, so the recreated window is built in the unfocused state,
    // undoing the style change made in CMEnter.
    if (FFrame->GetEnabled() && FFrame->GetTransparent() && !GetTransparent() && HandleAllocated()) RecreateWnd();
    if (FFrame->GetEnabled()) Invalidate();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomRadioGroup::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    TWinControl* grid = GetParent();
    // Return and F2 give the focus back to the grid. The inherited call comes first, so a key
    // handler that sets Key to 0 keeps the focus in the group.
    if ((Key == VK_RETURN || Key == VK_F2) && grid && kxIsClass(grid, u"TkxDBGrid")) grid->SetFocus();
}

VELMORA_PUBLISHED(TkxCustomRadioGroup) {}

// ---- TkxRadioGroup

VELMORA_MESSAGES(TkxRadioGroup) {
    m.On(CM_EXIT, &TkxRadioGroup::CMExit);
    m.On(WM_PAINT, &TkxRadioGroup::WMPaint);
}

TkxRadioGroup::TkxRadioGroup(TComponent* AOwner) : TkxCustomRadioGroup(AOwner) {
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    FValues = std::make_unique<TStringList>();
}

TkxRadioGroup::~TkxRadioGroup() {
    // The handlers are detached before the link is destroyed, so its teardown cannot call
    // DataChange or UpdateData on a group that is going away.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink.reset();
    FValues.reset();
}

void TkxRadioGroup::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TkxRadioGroup::SetValues(TStrings* Value) {
    FValues->Assign(Value);
    DataChange(this);
}

// An item's own text stands in where Values has no entry or an empty one. Items "Yes", "No",
// "Maybe" with Values "Y" and "" yield "Y", "No" and "Maybe"; an index outside both lists yields
// an empty string.
String TkxRadioGroup::GetButtonValue(Integer Index) const {
    if (Index >= 0 && Index < FValues->GetCount() && !FValues->GetStrings(Index).empty())
        return FValues->GetStrings(Index);
    if (Index >= 0 && Index < GetItems()->GetCount()) return GetItems()->GetStrings(Index);
    return String();
}

String TkxRadioGroup::GetDisplayValue(const String& Value) const {
    for (Integer i = 0; i < ButtonCount(); ++i)
        if (GetButtonValue(i) == Value) return GetButton(i)->GetCaption();
    return String();
}

void TkxRadioGroup::SetValue(const String& Value) {
    // Returning on an equal value ends the round trip between field and group, and keeps OnChange
    // from firing when nothing changed.
    if (Value == FValue) return;
    // Checking a button inside SetItemIndex may raise a click; Click ignores it while this flag is
    // set, so loading a field's value does not mark the record as modified.
    FInSetValue = true;
    try {
        // The first match wins when values repeat. With Values "Y" and "N", a value of "X" clears
        // the selection with -1, yet FValue still keeps "X", so UpdateData writes back the same
        // text and not an empty one.
        Integer index = -1;
        for (Integer i = 0; i < GetItems()->GetCount(); ++i) {
            if (GetButtonValue(i) == Value) {
                index = i;
                break;
            }
        }
        SetItemIndex(index);
        FValue = Value;
        if (OnChange) OnChange(this);
    } catch (...) {
        FInSetValue = false;
        throw;
    }
    FInSetValue = false;
}

void TkxRadioGroup::DataChange(TObject*) {
    if (!FDataLink) return;
    TField* field = FDataLink->GetField();
    SetValue(field ? field->GetText() : String());
}

void TkxRadioGroup::UpdateData(TObject*) {
    if (TField* field = FDataLink->GetField()) field->SetText(FValue);
}

void TkxRadioGroup::Click() {
    if (FInSetValue) return;
    inherited::Click();
    // With Values "Y" and "N", a click on the second button gives index 1 and SetValue("N").
    // Modified must come after that, and only while the link is editing, so that FValue already
    // holds the text UpdateData will write.
    if (GetItemIndex() >= 0) SetValue(GetButtonValue(GetItemIndex()));
    if (FDataLink->GetEditing()) FDataLink->Modified();
}

// Asking has an effect: with a dataset attached, the call tries to start editing and reports
// whether that worked. Without a dataset only ReadOnly decides.
Boolean TkxRadioGroup::CanModify() {
    if (GetReadOnly()) return false;
    if (FDataLink->GetDataSet()) return FDataLink->Edit();
    return true;
}

void TkxRadioGroup::KeyPress(Char& Key) {
    inherited::KeyPress(Key);
    switch (Key) {
    // Backspace and Space request edit mode on the link, while Escape resets the link to give up
    // the pending change.
    case u'\b':
    case u' ': FDataLink->Edit(); break;
    case u'\x1b': FDataLink->Reset(); break;
    default: break;
    }
}

void TkxRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // FDataLink is tested because the destructor resets it, and GetDataSource must not be asked
    // without it.
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
}

bool TkxRadioGroup::UseRightToLeftAlignment() { return TControl::UseRightToLeftAlignment(); }

bool TkxRadioGroup::ExecuteAction(TBasicAction* Action) {
    return inherited::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TkxRadioGroup::UpdateAction(TBasicAction* Action) {
    return inherited::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

void TkxRadioGroup::CMExit(TCMExit& Message) {
    try {
        // Leaving the group posts the pending value to the field, which may raise an exception.
        // The focus then goes back to the selected button, or to the first child when nothing is
        // selected, and the rethrow skips the inherited handling, so FFocused stays set.
        FDataLink->UpdateRecord();
    } catch (...) {
        TControl* target = GetItemIndex() >= 0 ? GetButton(GetItemIndex()) : (GetControlCount() ? GetControls(0) : nullptr);
        if (auto* w = dynamic_cast<TWinControl*>(target)) w->SetFocus();
        throw;
    }
    inherited::CMExit(Message);
}

void TkxRadioGroup::Paint() {
    // Reset on each paint, because the buttons read it through GetLastBrushColor and would
    // otherwise keep a highlight colour from an earlier focused paint.
    LastBrushColor = clNone;
    TWinControl* parent = GetParent();
    TCanvas* canvas = GetCanvas();
    const bool highlight = parent && kxIsClass(parent, u"TkxDBGrid") &&
                           (parent->Focused() || Focused() || ChildHasFocus()) && !kxInPaintCopyState(FControlState);
    if (highlight) {
        const TRect client = GetClientRect();
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
        if (TStyleManager::IsCustomStyleActive()) kxPaintActiveGridCellBackgroundColor(this, canvas);
        else canvas->FillRect(client);
        // Read before the grid's colour event, so brush changes made by a handler do not reach the
        // buttons. The highlight colour is set again afterwards for the same reason, as the cell's
        // outline needs it.
        LastBrushColor = canvas->GetBrush()->GetColor();
        kxFireGridCalcCellColors(parent, GetField(), canvas);
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->FrameRect(client);
        HDC dc = canvas->GetHandle();
        SetTextColor(dc, ColorToRGB(clHighlightText));
        SetBkColor(dc, ColorToRGB(clHighlight));
        canvas->DrawFocusRect(client);
    }
    inherited::Paint();
}

void TkxRadioGroup::WMPaint(TWMPaint& Message) {
    // Cleared first so that a colour from an earlier grid copy does not leak into the control's
    // normal painting.
    PaintCopyTextColor = clNone;
    // Message.DC() is non-zero when the caller supplies the context to draw on, as when the grid
    // has the control painted into a cell.
    if (kxInPaintCopyState(FControlState) && IsInGrid(this) && Message.DC() && GetParent()) {
        // The grid's text colour over its cells, as the grid answers it.
        if (PMethodInfo m = GetExtendedMethodInfo(GetParent(), u"GetEffectiveTextColor"))
            PaintCopyTextColor = TColor(InvokeMethod(GetParent(), m, {}).AsInteger());
        else
            PaintCopyTextColor = clWindowText;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// A Default value is left out of the stream when the property holds it, and loading does not set
// it then. Each one therefore has to match the state of a newly constructed group.
VELMORA_PUBLISHED(TkxRadioGroup) {
    using T = TkxRadioGroup;
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Windowed(r, true);
    controlpublish::BiDi(r);
    controlpublish::Touch(r);
    controlpublish::DoubleBuffered(r);
    controlpublish::DockEvents(r);
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor);
    r.Property(u"ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    r.Property(u"Controller", &T::GetController, &T::SetController);
    r.Property(u"DisableThemes", &T::GetDisableThemes, &T::SetDisableThemes).Default(false);
    // Listed ahead of Items, so on loading it can arrive before any button exists; SetItemIndex
    // copes by storing it raw while FReading is set.
    r.Property(u"ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1).Stored(&T::ItemIndexStored);
    r.Property(u"TransparentActiveItem", &T::GetTransparentActiveItem, &T::SetTransparentActiveItem).Default(false);
    r.Property(u"Frame", &T::GetFrame, &T::SetFrame);
    r.Property(u"ButtonFrame", &T::GetButtonFrame, &T::SetButtonFrame);
    r.Property(u"Indents", &T::GetIndents, &T::SetIndents);
    r.Property(u"Images", &T::GetImages, &T::SetImages);
    r.Property(u"GlyphImages", &T::GetGlyphImages, &T::SetGlyphImages);
    r.Property(u"ShowBorder", &T::GetShowBorder, &T::SetShowBorder).Default(true);
    r.Property(u"ShowGroupCaption", &T::GetShowGroupCaption, &T::SetShowGroupCaption).Default(true);
    r.Property(u"ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect).Default(true);
    r.Property(u"Transparent", &T::GetTransparent, &T::SetTransparentProp).Default(false);
    r.Property(u"ShowText", &T::GetShowText, &T::SetShowText).Default(true);
    r.Property(u"NoSpacing", &T::GetNoSpacing, &T::SetNoSpacing).Default(false);
    r.Property(u"ArrowsModifySelection", &T::GetArrowsModifySelection, &T::SetArrowsModifySelection).Default(false);
    r.Property(u"Columns", &T::GetColumns, &T::SetColumns).Default(1);
    r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
    r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
    r.Property(u"Items", &T::GetItems, &T::SetItems);
    r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
    r.Property(u"WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
    r.Property(u"Alignment", &T::GetAlignment, &T::SetAlignment).Default(taRightJustify);
    r.Property(u"Values", &T::GetValues, &T::SetValues);
    r.Event(u"OnChange", &T::OnChange);
    r.Event(u"OnCreateRadioButton", &T::OnCreateRadioButton);
    r.Property(u"AnyClickToggles", &T::GetAnyClickToggles, &T::SetAnyClickToggles).Public();
    r.Property(u"Value", &T::GetValue, &T::SetValue).Public();
}

// Publishes a smaller set for this class, without the data, image and controller properties of
// TkxRadioGroup.
VELMORA_PUBLISHED(TkRadioGroup) {
    using T = TkRadioGroup;
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::BiDi(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Windowed(r, true);
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor);
    r.Property(u"ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    r.Property(u"Columns", &T::GetColumns, &T::SetColumns).Default(1);
    r.Property(u"ButtonFrame", &T::GetButtonFrame, &T::SetButtonFrame);
    r.Property(u"ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1);
    r.Property(u"Items", &T::GetItems, &T::SetItems);
    r.Property(u"ShowBorder", &T::GetShowBorder, &T::SetShowBorder).Default(true);
    r.Property(u"ShowGroupCaption", &T::GetShowGroupCaption, &T::SetShowGroupCaption).Default(true);
    r.Property(u"Transparent", &T::GetTransparent, &T::SetTransparentProp).Default(false);
}

VELMORA_INITIALIZATION(kxradiogroup, 1220) {
    // Registration lets the streaming system find both classes by name when a stored form is
    // loaded.
    RegisterClasses({TkxRadioGroup::StaticClass(), TkRadioGroup::StaticClass()});
}

} // namespace velmora
