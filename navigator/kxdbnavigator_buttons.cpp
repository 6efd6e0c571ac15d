// The navigator's button: what a click does by style, when the button is
// enabled, the repeat timer of the moving styles, the dialogs found or made
// by class name, default hints and names, and the glyph it paints.
#include "navigator/kxdbnavigator.h"

#include "foundation/kxcommon.h"
#include "foundation/kxdialog.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"

namespace velmora {

namespace {

// Indexed by Integer(Style), so the order has to follow TkxNavButtonStyle exactly. The texts also
// serve as lookup keys: hint properties, dialog class names and default component names are built
// from them, so changing one breaks those lookups.
const Char* const kStyleNames[] = {u"First",         u"Prior",          u"Next",           u"Last",
                                   u"Insert",        u"Delete",         u"Edit",           u"Post",
                                   u"Cancel",        u"Refresh",        u"PriorPage",      u"NextPage",
                                   u"SaveBookmark",  u"RestoreBookmark", u"FilterDialog",  u"RecordViewDialog",
                                   u"LocateDialog",  u"SearchDialog",   u"Custom"};

} // namespace

String kxNavStyleName(TkxNavButtonStyle Style) { return kStyleNames[Integer(Style)]; }

// A range test, which holds only while the four dialog styles stay next to each other in the
// enumeration.
Boolean kxIsDialogStyle(TkxNavButtonStyle Style) { return Style >= nbsFilterDialog && Style <= nbsSearchDialog; }

// The styles that only move the cursor. Holding the mouse down repeats these; a repeated Delete or
// Insert would change data on each tick.
Boolean kxIsRepeatStyle(TkxNavButtonStyle Style) {
    return Style == nbsFirst || Style == nbsPrior || Style == nbsNext || Style == nbsLast || Style == nbsPriorPage ||
           Style == nbsNextPage;
}

VELMORA_MESSAGES(TkxNavButton) {
    m.On(CM_MOUSEENTER, &TkxNavButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxNavButton::CMMouseLeave);
    m.On(CM_ENABLEDCHANGED, &TkxNavButton::CMEnabledChanged);
}

TkxNavButton::TkxNavButton(TComponent* AOwner) : TkxSpeedButton(AOwner) {}

// The timer's callback captures this button, so the timer must not outlive it.
TkxNavButton::~TkxNavButton() { CancelTimer(); }

// ---- where the button belongs

TkxNavButtons* TkxNavButton::GetNavButtons() {
    // An explicitly set FButtons wins over the parent. With neither, the error is shown and Abort
    // leaves by exception, so a caller never receives null.
    if (FButtons) return FButtons;
    if (auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent())) return nav->GetButtons();
    Application->ShowException(EInvalidOperation(u"Parent propety of TkxNavButton not defined"));
    Abort();
}

TkxDBNavigator* TkxNavButton::GetNavigator() { return GetNavButtons()->GetNavigator(); }

void TkxNavButton::SetParent(TWinControl* AParent) {
    TkxSpeedButton::SetParent(AParent);
    // A null parent passes, so a button can still be detached.
    if (AParent && !dynamic_cast<TkxDBNavigator*>(AParent)) {
        MessageDlg(u"Parent of TkxNavButton must be TkxDBNavigator " + AParent->GetName(), mtError,
                   TMsgDlgButtons{mbOK}, 0);
        Abort();
    }
}

// The index is the position among all child controls of the navigator, compared by pointer. A
// button without a navigator parent, or not in its list, raises instead of returning -1.
Integer TkxNavButton::GetIndex() {
    TkxDBNavigator* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (nav)
        for (Integer i = 0; i < nav->GetControlCount(); ++i)
            if (nav->GetControls(i) == this) return i;
    throw EInvalidOperation(u"Button parameter of RetrieveIndex not in Buttons list");
}

void TkxNavButton::SetIndex(Integer Value) {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    // While the navigator loads, the request is ignored. The null test must come first, because
    // GetIndex raises when there is no navigator.
    if (!nav || nav->GetComponentState().Contains(csLoading) || Value == GetIndex()) return;
    nav->SetChildOrder(this, Value);
    nav->GetButtons()->UpdateButtonsRect();
}

IkxCollection* TkxNavButton::GetCollection() { return GetNavButtons(); }

// Goes by geometry and not by the Visible property: the bottom and right edges must lie strictly
// inside the navigator's size. Without a navigator parent the answer is false.
Boolean TkxNavButton::IsVisible() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    return nav && GetTop() + GetHeight() < nav->GetHeight() && GetLeft() + GetWidth() < nav->GetWidth();
}

// ---- settings

void TkxNavButton::SetStyle(TkxNavButtonStyle Value) {
    // There is no test for an equal value, so assigning the same style again still refreshes the
    // glyph count, hint and enabled state.
    FStyle = Value;
    if (TkxSpeedButton::GetImageIndex() == -1) UpdateGlyph();
    if (GetParent()) SetHint(GetDefaultHint());
    if (GetParent()) UpdateState(usOther);
    if (!GetComponentState().Contains(csLoading)) Invalidate();
}

void TkxNavButton::SetLineBreak(Boolean Value) {
    if (Value == FLineBreak) return;
    FLineBreak = Value;
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    // A line break moves the buttons after it, so the whole layout is computed again, except
    // during loading.
    if (nav && !GetComponentState().Contains(csLoading)) nav->GetButtons()->UpdateButtonsRect();
}

void TkxNavButton::SetScaleImageForHiDpi(Boolean Value) {
    if (Value == FScaleImageForHiDpi) return;
    FScaleImageForHiDpi = Value;
    Invalidate();
}

void TkxNavButton::SetIconColor(TColor Value) {
    if (Value == FIconColor) return;
    FIconColor = Value;
    // Cutting the cached ramp to one entry puts it below the size PaintImage asks for, so the next
    // recoloured paint builds it again from the new colour.
    FIconColors.assign(1, clNone);
    Invalidate();
}

void TkxNavButton::SetVisibleProp(Boolean Value) {
    SetVisible(Value);
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (nav && !GetComponentState().Contains(csLoading)) nav->GetButtons()->UpdateButtonsRect();
}

// Swaps the attached dialog and lets its class decide the style. Passing null detaches the dialog
// and keeps the style.
void TkxNavButton::SetDialog(TkxCustomDialog* Value) {
    if (Value == FDialog) return;
    if (FDialog) {
        // Taken off before the delete, so the dying dialog does not call back into Notification on
        // this button.
        FDialog->RemoveFreeNotification(this);
        // Only a dialog owned by this button is destroyed. Those made by GetDialog belong to the
        // dataset or the navigator and stay alive when replaced.
        if (FDialog->GetOwner() == this) delete FDialog;
    }
    FDialog = Value;
    if (FDialog) {
        FDialog->FreeNotification(this);
        // TkxLocateDialog gives nbsLocateDialog; a class outside the four
        // keeps the present style.
        const String name = u"nbs" + FDialog->ClassName().substr(3);
        // FStyle is written directly and not through SetStyle, so the hint and glyph count are not
        // refreshed here.
        for (Integer s = nbsFilterDialog; s <= nbsSearchDialog; ++s)
            if (u"nbs" + kxNavStyleName(TkxNavButtonStyle(s)) == name) FStyle = TkxNavButtonStyle(s);
    }
    if (GetParent()) UpdateState(usOther);
}

void TkxNavButton::Notification(TComponent* AComponent, TOperation Operation) {
    TkxSpeedButton::Notification(AComponent, Operation);
    // Cleared directly, since SetDialog would still call into the object that is being destroyed.
    if (Operation == opRemove && AComponent == FDialog) FDialog = nullptr;
}

void TkxNavButton::SetName(const String& NewName) {
    TkxSpeedButton::SetName(NewName);
    if (FOnUpdateName) FOnUpdateName(this);
}

// clNone on the button means "take the navigator's colour"; without a navigator it remains clNone
// and nothing is recoloured.
TColor TkxNavButton::EffectiveIconColor() {
    if (FIconColor != clNone) return FIconColor;
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    return nav ? nav->GetIconColor() : clNone;
}

// Has to choose the same source as EffectiveIconColor, or a colour would be painted with another
// one's ramp. It returns a reference so that the ramp PaintImage fills in is kept; buttons without
// a colour of their own share the navigator's.
TkxColorArray& TkxNavButton::EffectiveIconColors() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    return FIconColor == clNone && nav ? nav->GetIconColors() : FIconColors;
}

// ---- hints and names

String TkxNavButton::GetDefaultHint() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    const String present = GetHint();
    // A hint already present is kept, unless the navigator has noUseInternationalText, in which
    // case the text below replaces it.
    if (!present.empty() && !(nav && nav->GetOptions().Contains(noUseInternationalText))) return present;
    if (FStyle == nbsCustom) return present;
    // The text is read by property name: nbsFirst reads the string property FirstHint of the
    // navigator's hints object.
    String hint = GetStrProp(kxInternational->GetNavigator()->GetHints(), kxNavStyleName(FStyle) + u"Hint");
    // The page hints are format strings that take the number of records moved.
    if ((FStyle == nbsPriorPage || FStyle == nbsNextPage) && nav) hint = Format(hint, {nav->GetMoveBy()});
    return hint;
}

void TkxNavButton::UpdateName() {
    TkxDBNavigator* nav = GetNavigator();
    // Only an unnamed button gets a name, and only once the navigator has both a name and an owner
    // to check for duplicates.
    if (!nav->GetOwner() || nav->GetName().empty() || !GetName().empty()) return;
    const String base = nav->GetName() + (FStyle == nbsCustom ? String(u"Button") : kxNavStyleName(FStyle));
    String name = base;
    // For a navigator called Nav, a Next button tries NavNext, then NavNext1, NavNext2 and so on
    // until the owner has no component of that name.
    for (Integer n = 1; nav->GetOwner()->FindComponent(name); ++n) name = base + IntToStr(n);
    SetName(name);
}

// ---- state

void TkxNavButton::UpdateState(TkxUpdateCause Cause) {
    // Remembered so that a change made by the event handlers can be told apart: if one of them
    // switched Enabled, its decision stands and the rules below are skipped.
    const Boolean before = GetEnabled();
    TkxDBNavigator* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (!nav) return;
    try {
        if (OnUpdateState) OnUpdateState(nav, this, Cause);
    } catch (const Exception&) {
        // A handler that raises ends the update with the button left as it is, and the exception
        // goes no further.
        return;
    }
    if (Cause == usDataChanged && OnRowChanged) OnRowChanged(this);
    if (GetEnabled() != before || FStyle == nbsCustom) return;
    TDataSet* ds = nav->GetDataSet(false);
    if (!ds) {
        SetEnabled(false);
        return;
    }
    TkxNavDataLink* link = nav->GetDataLink();
    // Common condition of the built-in styles: the data link is active and the navigator itself is
    // enabled.
    const Boolean A = link->GetActive() && nav->GetEnabled();
    Boolean enabled = false;
    switch (FStyle) {
    case nbsFirst:
    case nbsPrior:
    case nbsPriorPage: enabled = A && !ds->GetBof(); break;
    case nbsNext:
    case nbsLast:
    case nbsNextPage: enabled = A && !ds->GetEof(); break;
    case nbsInsert:
    case nbsRefresh: enabled = A && ds->GetCanModify(); break;
    // Bof and Eof both true means the dataset is empty, so there is nothing to delete. One of them
    // alone only says that the cursor is at an end.
    case nbsDelete: enabled = A && ds->GetCanModify() && !(ds->GetBof() && ds->GetEof()); break;
    case nbsEdit: enabled = A && ds->GetCanModify() && !link->GetEditing(); break;
    case nbsPost:
    case nbsCancel: enabled = A && ds->GetCanModify() && link->GetEditing(); break;
    case nbsSaveBookmark: enabled = A; break;
    case nbsRestoreBookmark: {
        // Entering or leaving edit mode does not affect a saved bookmark, so the validity check is
        // spared and the present state kept.
        if (Cause == usEditingChanged) return;
        TBookmark saved;
        nav->GetBookmark(ds, false, saved);
        enabled = !saved.empty() && A && ds->BookmarkValid(saved);
        break;
    }
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    // Without a dialog the button is enabled, because GetDialog finds or makes one on the click.
    // An attached dialog must have a primary dataset.
    case nbsSearchDialog: enabled = A && (!FDialog || FDialog->GetPrimaryDataSet()); break;
    case nbsCustom: return;
    }
    SetEnabled(enabled);
}

// ---- clicks

void TkxNavButton::Click() {
    try {
        TkxSpeedButton::Click();
        DoClick();
    } catch (...) {
        // Timer ticks come through here too. Without the cancel, a failing move would raise its
        // error again at each interval while the mouse is held.
        CancelTimer();
        throw;
    }
}

void TkxNavButton::DoClick() {
    TkxDBNavigator* nav = GetNavigator();
    TDataSet* ds = nav->GetDataSet(true);
    switch (FStyle) {
    case nbsFirst: ds->First(); break;
    case nbsPrior: ds->Prior(); break;
    case nbsNext: ds->Next(); break;
    case nbsLast: ds->Last(); break;
    case nbsInsert: ds->Insert(); break;
    case nbsEdit: ds->Edit(); break;
    case nbsPost: ds->Post(); break;
    case nbsCancel: ds->Cancel(); break;
    case nbsRefresh: ds->Refresh(); break;
    case nbsDelete:
        // The leading "no" is the prefix of the option names: the question is asked when
        // noConfirmDelete is in the set. Cancel returns without deleting.
        if (nav->GetOptions().Contains(noConfirmDelete) &&
            MessageDlg(kxInternational->GetNavigator()->GetConfirmDeleteMessage(), mtConfirmation, mbOKCancel, 0) ==
                mrCancel)
            return;
        ds->Delete();
        break;
    // The style fixes the direction and MoveBy only the distance, so a MoveBy of 10 or -10 moves
    // back 10 records here and forward 10 for nbsNextPage.
    case nbsPriorPage: ds->MoveBy(-std::abs(nav->GetMoveBy())); break;
    case nbsNextPage: ds->MoveBy(std::abs(nav->GetMoveBy())); break;
    case nbsSaveBookmark: {
        TBookmark b;
        nav->GetBookmark(ds, true, b);
        break;
    }
    case nbsRestoreBookmark: {
        TBookmark b;
        nav->GetBookmark(ds, false, b);
        try {
            // Raised only to reach the handler below, so a missing bookmark and an unusable one
            // are cleaned up in the same way.
            if (b.empty()) throw EDatabaseError(u"No bookmark");
            ds->GotoBookmark(b);
        } catch (const Exception&) {
            // A bookmark that no longer leads anywhere is dropped quietly.
            nav->FreeBookmark(ds);
        }
        break;
    }
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    case nbsSearchDialog:
        if (TkxCustomDialog* dialog = GetDialog(ds)) dialog->Execute();
        break;
    case nbsCustom: break;
    }
}

// Returns the attached dialog, else a matching one already present on the owner, else a new one.
// The last two are attached through SetDialog, so later clicks return at once. Null is possible
// and the caller tests for it.
TkxCustomDialog* TkxNavButton::GetDialog(TDataSet* DataSet) {
    if (!kxIsDialogStyle(FStyle)) return nullptr;
    if (FDialog) return FDialog;
    // In the designer nothing is searched for or created; only a dialog already attached is
    // returned.
    if (GetComponentState().Contains(csDesigning)) return nullptr;
    TkxDBNavigator* nav = GetNavigator();
    // Filter dialogs live on the dataset, so several navigators on one dataset find the same one.
    // The other kinds belong to the navigator.
    TComponent* owner = FStyle == nbsFilterDialog ? static_cast<TComponent*>(DataSet) : nav;
    const String className = u"Tkx" + kxNavStyleName(FStyle);
    TPersistentClass cls = FindClass(className);
    for (Integer i = 0; owner && i < owner->GetComponentCount(); ++i) {
        auto* d = dynamic_cast<TkxCustomDialog*>(owner->GetComponents(i));
        // The dialog must serve this very dataset and be of the expected class or a descendant;
        // otherwise a dialog for another table could be picked up.
        if (d && d->GetPrimaryDataSet() == DataSet && d->ClassType()->InheritsFrom(cls)) {
            SetDialog(d);
            return d;
        }
    }
    if (!cls->CreateOwned) return nullptr;
    // Held here until the cast shows that it is a dialog; an object of another kind is destroyed
    // on return. After release, its component owner is responsible for it.
    std::unique_ptr<TObject> made(cls->CreateOwned(owner));
    auto* dialog = dynamic_cast<TkxCustomDialog*>(made.get());
    if (!dialog) return nullptr;
    made.release();
    SetDialog(dialog);
    const String prop = FStyle == nbsSearchDialog ? String(u"SearchTable") : String(u"DataSource");
    TObject* value = FStyle == nbsSearchDialog ? static_cast<TObject*>(DataSet) : nav->GetDataSource();
    // The data property is looked up at run time, so a dialog class without a published object
    // property of that name is simply left unconnected.
    if (PPropInfo p = GetPropInfo(dialog, prop); p && p->PropType->Kind == tkClass) SetObjectProp(dialog, p, value);
    // Called after the data property is set, so the handler sees a connected dialog and can
    // override the setting.
    if (OnAfterCreateDialog) OnAfterCreateDialog(dialog);
    return dialog;
}

// ---- repeating

void TkxNavButton::CreateTimer() {
    // Starts the repeat with the longer first wait; TimerEvent changes to the repeat interval on
    // the first tick. Assigning FTimer destroys a timer that is still there.
    TkxDBNavigator* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (!nav) return;
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetInterval(Cardinal(nav->GetRepeatInterval()->GetInitialDelay()));
    FTimer->OnTimer = [this](TObject* Sender) { TimerEvent(Sender); };
    FTimer->SetEnabled(true);
}

void TkxNavButton::CancelTimer() { FTimer.reset(); }

void TkxNavButton::TimerEvent(TObject*) {
    if (!FTimer) return;
    if (!Held()) {
        CancelTimer();
        return;
    }
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    // Set before Click, because a click that raises destroys the timer and FTimer would then be
    // null.
    FTimer->SetInterval(Cardinal(nav->GetRepeatInterval()->GetInterval()));
    Click();
}

void TkxNavButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxSpeedButton::MouseDown(Button, Shift, X, Y);
    // Tested after the base handling, so a button that was disabled by it does not start
    // repeating.
    if (Button == mbLeft && kxIsRepeatStyle(FStyle) && GetEnabled()) CreateTimer();
    PaintTransparentBackground();
}

void TkxNavButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Stopped first, so no tick can add another click while the base handles the release.
    CancelTimer();
    TkxSpeedButton::MouseUp(Button, Shift, X, Y);
    PaintTransparentBackground();
}

void TkxNavButton::CMMouseEnter(TMessage& Message) {
    TkxSpeedButton::CMMouseEnter(Message);
    if (Message.LParam != 0) return;
    if (GetControlState().Contains(csLButtonDown)) {
        // The high bit of GetKeyState means the key is down. If the mouse returns with the button
        // still held, the repeat that CMMouseLeave stopped starts again. If it was released
        // elsewhere, the stale csLButtonDown flag is removed so the button is not left looking
        // pressed.
        if ((GetKeyState(VK_LBUTTON) & 0x8000) != 0) {
            if (kxIsRepeatStyle(FStyle) && !FTimer) CreateTimer();
        } else {
            TControlState state = GetControlState();
            state.Exclude(csLButtonDown);
            SetControlState(state);
            Invalidate();
        }
    }
}

void TkxNavButton::CMMouseLeave(TMessage& Message) {
    TkxSpeedButton::CMMouseLeave(Message);
    if (Message.LParam != 0) return;
    CancelTimer();
    if (GetEnabled()) PaintTransparentBackground();
}

void TkxNavButton::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    PaintTransparentBackground();
}

// Behind a transparent navigator the background comes from the navigator's parent, so that window
// must repaint the area as well as the button.
void TkxNavButton::PaintTransparentBackground() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (!nav || !nav->IsTransparent() || !nav->GetParent()) return;
    TRect r = GetBoundsRect();
    // From navigator to parent coordinates: a button at left 20 in a navigator at left 100 gives
    // 120.
    r = TRect{r.Left + nav->GetLeft(), r.Top + nav->GetTop(), r.Right + nav->GetLeft(), r.Bottom + nav->GetTop()};
    // Asking for the handle could create the window, so one that does not exist yet is left alone.
    if (nav->GetParent()->HandleAllocated())
        InvalidateRect(nav->GetParent()->GetHandle(), &r, nav->GetTransparentClearsBackground());
    Invalidate();
}

// ---- images

Integer TkxNavButton::GetImageIndex() { return TkxSpeedButton::GetImageIndex(); }

String TkxNavButton::GetImageName() { return TkxSpeedButton::GetImageName(); }

void TkxNavButton::SetImageIndex(Integer Value) {
    // Setting -1 with no image name returns to the built-in glyph, which needs its glyph count set
    // again.
    if (Value == -1 && GetImageName().empty()) UpdateGlyph();
    TkxSpeedButton::SetImageIndex(Value);
}

void TkxNavButton::SetImageName(const String& Value) {
    if (Value.empty() && GetImageIndex() == -1) UpdateGlyph();
    TkxSpeedButton::SetImageName(Value);
}

void TkxNavButton::UpdateGlyph() {
    if (FStyle == nbsCustom || GetComponentState().Contains(csLoading)) return;
    // Two, because each built-in style has an enabled and a disabled picture.
    if (GetImageName().empty()) SetNumGlyphs(2);
}

// With neither image name nor index, a button of a built-in style uses the shared glyph list.
// Otherwise it uses the navigator's list, or its own when it has no navigator.
TCustomImageList* TkxNavButton::GetImageList() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    TCustomImageList* own = nav ? nav->GetImageList() : GetOwnImageList();
    if (FStyle == nbsCustom || !GetImageName().empty()) return own;
    if (GetImageIndex() == -1) return kxNavGlyphList();
    return own;
}

Integer TkxNavButton::GetPaintImageIndex() {
    // The shared list holds a pair of pictures per style, enabled first: nbsNext has value 2, so
    // its pictures are 4 and 5 and this returns 4.
    if (GetImageIndex() == -1) return FStyle == nbsCustom ? -1 : 2 * Integer(FStyle);
    if (!GetImageName().empty()) return -1;
    return TkxSpeedButton::GetPaintImageIndex();
}

Boolean TkxNavButton::UseThemeBackground() {
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    // A theme background would cover the navigator's graphic.
    if (nav && nav->GetBackgroundOptions()->HasGraphic()) return false;
    return TkxSpeedButton::UseThemeBackground();
}

void TkxNavButton::PaintImage(const TRect& Rect, Integer Index, Boolean DrawDimmed) {
    TCustomImageList* list = GetImageList();
    if (!list) return;
    const Boolean shared = list == kxNavGlyphList();
    // Shared glyphs are already built at the scaled size and a virtual image list scales by
    // itself, so neither may be scaled a second time.
    const Boolean plain = shared || Index < 0 || !FScaleImageForHiDpi || dynamic_cast<TVirtualImageList*>(list);
    const TColor color = EffectiveIconColor();
    if (color != clNone && GetEnabled() && Index >= 0) {
        TkxColorArray& colors = EffectiveIconColors();
        // The ramp is built on first use and kept in the array returned by reference, so later
        // paints skip this step.
        if (colors.size() < 255) TkxIntl::InitColorArray(color, colors, shared);
        // The glyph on a key colour no glyph uses, its grey levels
        // recoloured, drawn with the key transparent.
        const TColor key = TColor(0xFF0100);
        TBitmap bitmap(list->GetWidth(), list->GetHeight());
        bitmap.SetPixelFormat(pf24bit);
        bitmap.GetCanvas()->GetBrush()->SetColor(key);
        bitmap.GetCanvas()->FillRect(TRect{0, 0, list->GetWidth(), list->GetHeight()});
        list->Draw(bitmap.GetCanvas(), 0, 0, Index, true);
        kxReplaceColors(&bitmap, TkxIntl::AllGray, colors, false);
        if (plain) {
            std::unique_ptr<TImageList> temp(TImageList::CreateSize(list->GetWidth(), list->GetHeight()));
            temp->AddMasked(&bitmap, key);
            temp->Draw(GetCanvas(), Rect.Left, Rect.Top, 0, true);
        } else {
            kxDrawScaledImage(GetCanvas(), list, Rect, Index, key, false);
        }
        return;
    }
    if (plain) TkxSpeedButton::PaintImage(Rect, Index, DrawDimmed);
    else kxDrawScaledImage(GetCanvas(), list, Rect, Index, clWhite, false);
}

// UpdateGlyph does nothing while csLoading is set, so the image properties are applied again here.
// Each is first moved to another value through the base setter, then set back through this class's
// setter.
void TkxNavButton::Loaded() {
    TkxSpeedButton::Loaded();
    if (!GetImageName().empty()) {
        const String name = GetImageName();
        TkxSpeedButton::SetImageName(String());
        SetImageName(name);
    } else {
        const Integer index = GetImageIndex();
        TkxSpeedButton::SetImageIndex(-2);
        SetImageIndex(index);
    }
    auto* nav = dynamic_cast<TkxDBNavigator*>(GetParent());
    if (nav && nav->GetOptions().Contains(noUseInternationalText)) SetHint(GetDefaultHint());
}

// The property names are what form files store. Values equal to the stated defaults are normally
// not written, so each default has to match the field's initial value.
VELMORA_PUBLISHED(TkxNavButton) {
    using Self = TkxNavButton;
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle);
    r.Property(u"Dialog", &Self::GetDialogProp, &Self::SetDialog);
    r.Property(u"Index", static_cast<Integer (Self::*)()>(&Self::GetIndex),
               static_cast<void (Self::*)(Integer)>(&Self::SetIndex));
    r.Property(u"LineBreak", &Self::GetLineBreak, &Self::SetLineBreak).Default(false);
    r.Property(u"ScaleImageForHiDpi", &Self::GetScaleImageForHiDpi, &Self::SetScaleImageForHiDpi).Default(true);
    r.Property(u"Visible", &Self::GetVisibleProp, &Self::SetVisibleProp).Default(true);
    r.Property(u"IconColor", &Self::GetIconColor, &Self::SetIconColor).Type(TypeInfoColor()).Default(clNone);
    r.Property(u"Hint", &Self::GetHint, &Self::SetHint);
    r.Event(u"OnAfterCreateDialog", &Self::OnAfterCreateDialog);
    r.Event(u"OnRowChanged", &Self::OnRowChanged);
    r.Event(u"OnUpdateState", &Self::OnUpdateState);
}

} // namespace velmora
