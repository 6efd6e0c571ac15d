/*
 * Runs a dataset navigator: a panel of buttons that follow the state of a linked data source. Data
 * events go from TkxNavDataLink to the navigator, which asks TkxNavButtons to refresh the buttons.
 * TkxNavButtons stores no items of its own: the navigator's child controls are the list, and their
 * order is the button order. UpdateButtonsRect pairs UpdateButtonsPos, which places the buttons,
 * with UpdateAutosize, which sizes either the navigator or the buttons; positions stay as they are
 * while an update lock is held. A navigator that reaches its first paint without buttons creates
 * the default set there.
 */
#include "navigator/kxdbnavigator.h"

#include "foundation/kxcommon.h"
#include "foundation/kxdialog.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/menus.h"
#include "platform/data/dataset.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/frames.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/screen.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/messages.h"

#include <algorithm>

namespace velmora {

// ---- repeat interval and background options

VELMORA_PUBLISHED(TkxNavRepeatInterval) {
    using Self = TkxNavRepeatInterval;
    // Always stored: no declared defaults.
    r.Property(u"InitialDelay", &Self::GetInitialDelay, &Self::SetInitialDelay);
    r.Property(u"Interval", &Self::GetInterval, &Self::SetInterval);
}

// Copies both fields directly, since neither needs a repaint or a notification. A source of
// another class, or null, goes on to the base class.
void TkxNavRepeatInterval::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxNavRepeatInterval*>(Source)) {
        FInitialDelay = s->FInitialDelay;
        FInterval = s->FInterval;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxNavigatorBackgroundOptions) {
    using Self = TkxNavigatorBackgroundOptions;
    // The declared defaults here and in the navigator's own table have to match what a new object
    // starts with: streaming leaves out a value equal to its default, so a mismatch would change
    // the value on reload.
    r.Property(u"BackgroundBitmap", &Self::GetBackgroundBitmap, &Self::SetBackgroundBitmap);
    r.Property(u"DrawStyle", &Self::GetDrawStyle, &Self::SetDrawStyle).Default(bdsTile);
    r.Property(u"Images", &Self::GetImages, &Self::SetImages);
    r.Property(u"ImageName", &Self::GetImageName, &Self::SetImageName);
    r.Property(u"IndentX", &Self::GetIndentX, &Self::SetIndentX).Default(0);
    r.Property(u"IndentY", &Self::GetIndentY, &Self::SetIndentY).Default(0);
}

TkxNavigatorBackgroundOptions::TkxNavigatorBackgroundOptions(TkxDBNavigator* ANavigator)
    : FNavigator(ANavigator), FBackgroundBitmap(std::make_unique<TPicture>()) {
    // Changes made inside the picture, for instance by loading another graphic into it, repaint
    // the navigator through this handler.
    FBackgroundBitmap->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

TkxNavigatorBackgroundOptions::~TkxNavigatorBackgroundOptions() = default;

// Goes through the setters rather than copying the fields, so that the picture content is copied
// into this object's own TPicture, the free notification for the image list is registered and the
// navigator is repainted or laid out again.
void TkxNavigatorBackgroundOptions::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxNavigatorBackgroundOptions*>(Source)) {
        SetBackgroundBitmap(s->FBackgroundBitmap.get());
        SetDrawStyle(s->FDrawStyle);
        SetImages(s->FImages);
        SetImageName(s->FImageName);
        SetIndentX(s->FIndentX);
        SetIndentY(s->FIndentY);
        return;
    }
    TPersistent::Assign(Source);
}

void TkxNavigatorBackgroundOptions::PictureChanged(TObject*) { FNavigator->Invalidate(); }

// Copies the content and keeps the own TPicture object, along with the OnChange handler set in the
// constructor. That handler does the repaint, so none is requested here.
void TkxNavigatorBackgroundOptions::SetBackgroundBitmap(TPicture* Value) { FBackgroundBitmap->Assign(Value); }

void TkxNavigatorBackgroundOptions::SetDrawStyle(TkxBackgroundDrawStyle Value) {
    if (Value == FDrawStyle) return;
    FDrawStyle = Value;
    FNavigator->Invalidate();
}

// The image list is only referenced, not owned. The navigator registers for its free notification
// because these options are no component; TkxDBNavigator::Notification then sets FImages to null
// when the list is destroyed.
void TkxNavigatorBackgroundOptions::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    if (FImages) FImages->RemoveFreeNotification(FNavigator);
    FImages = Value;
    if (FImages) FImages->FreeNotification(FNavigator);
    FNavigator->Invalidate();
}

void TkxNavigatorBackgroundOptions::SetImageName(const String& Value) {
    if (Value == FImageName) return;
    FImageName = Value;
    FNavigator->Invalidate();
}

// An indent moves the buttons, so it needs a new layout and not just a repaint. While loading, the
// buttons and sizes may still be incomplete; CreateWnd does a layout of its own.
void TkxNavigatorBackgroundOptions::SetIndentX(Integer Value) {
    if (Value == FIndentX) return;
    FIndentX = Value;
    if (!FNavigator->GetComponentState().Contains(csLoading)) FNavigator->GetButtons()->UpdateButtonsRect();
}

void TkxNavigatorBackgroundOptions::SetIndentY(Integer Value) {
    if (Value == FIndentY) return;
    FIndentY = Value;
    if (!FNavigator->GetComponentState().Contains(csLoading)) FNavigator->GetButtons()->UpdateButtonsRect();
}

// Decides whether the indents count in CalcBorderWidthX and CalcBorderWidthY and whether
// PaintBackground is used. An image list with a name counts even if the name is not found in it;
// PaintBackground then falls back to the bitmap or to the plain panel.
Boolean TkxNavigatorBackgroundOptions::HasGraphic() const {
    if (FBackgroundBitmap->GetGraphic() && FBackgroundBitmap->GetHeight() > 0) return true;
    return FImages && !FImageName.empty();
}

// ---- bookmarks and the data link

TkxNavBookmark::~TkxNavBookmark() {
    // Gives the bookmark back to its dataset. Whoever drops an entry of a closed or dying dataset
    // must clear Bookmark first, as ActiveChanged and Notification do, or this would call into
    // that dataset.
    if (DataSet && !Bookmark.empty()) DataSet->FreeBookmark(Bookmark);
}

void TkxNavDataLink::ActiveChanged() { FNavigator->ActiveChanged(); }
void TkxNavDataLink::DataSetChanged() { FNavigator->DataChanged(); }
void TkxNavDataLink::EditingChanged() { FNavigator->EditingChanged(); }

// ---- the button list

TkxNavButtons::TkxNavButtons(TkxDBNavigator* ANavigator) : FNavigator(ANavigator) {}

// The list frees whatever FDesigner holds, so a designer destroyed earlier has to be taken out by
// passing null to SetDesigner.
TkxNavButtons::~TkxNavButtons() { delete FDesigner; }

// Nothing to record in these two: a button joins or leaves the list by getting or losing the
// navigator as its parent.
void TkxNavButtons::AddButton(TkxNavButton*) {}
void TkxNavButtons::RemoveButton(TkxNavButton*) {}
void TkxNavButtons::BeginUpdate() { ++FUpdateLock; }
// Only lowers the counter and lays nothing out; the caller has to call UpdateButtonsPos or
// UpdateButtonsRect after the last unlock. Calls nest, and a surplus one leaves the counter at
// zero.
void TkxNavButtons::EndUpdate() {
    if (FUpdateLock > 0) --FUpdateLock;
}

Integer TkxNavButtons::GetCount() const { return FNavigator->GetControlCount(); }

TkxNavButton* TkxNavButtons::GetItems(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EInvalidOperation(u"Index of Buttons[] out of range");
    return dynamic_cast<TkxNavButton*>(FNavigator->GetControls(Index));
}

// Tells which buttons the layout passes over: hidden ones at run time. In the designer none are,
// so that a hidden button still has a place where it can be selected.
Boolean TkxNavButtons::IgnoreButton(TkxNavButton* Button) {
    return !FNavigator->GetComponentState().Contains(csDesigning) && !Button->GetVisible();
}

Integer TkxNavButtons::GetVisibleCount() const {
    Integer n = 0;
    for (Integer i = 0; i < GetCount(); ++i)
        if (!const_cast<TkxNavButtons*>(this)->IgnoreButton(GetItems(i))) ++n;
    return n;
}

// Index counts only the buttons that are not ignored: with the second of three buttons hidden at
// run time, index 1 gives the third. Each call scans from the start.
TkxNavButton* TkxNavButtons::GetVisibleButton(Integer Index) const {
    Integer n = 0;
    for (Integer i = 0; i < GetCount(); ++i) {
        TkxNavButton* b = GetItems(i);
        if (const_cast<TkxNavButtons*>(this)->IgnoreButton(b)) continue;
        if (n++ == Index) return b;
    }
    throw EInvalidOperation(u"Index of VisibleButtons[] out of range");
}

// Compares right edges and not list positions, since with several rows the last button need not
// reach furthest right. Null when no button takes part in the layout.
TkxNavButton* TkxNavButtons::RightmostButton() {
    TkxNavButton* best = nullptr;
    for (Integer i = 0; i < GetCount(); ++i) {
        TkxNavButton* b = GetItems(i);
        if (IgnoreButton(b)) continue;
        if (!best || b->GetLeft() + b->GetWidth() > best->GetLeft() + best->GetWidth()) best = b;
    }
    return best;
}

TkxNavButton* TkxNavButtons::BottommostButton() {
    TkxNavButton* best = nullptr;
    for (Integer i = 0; i < GetCount(); ++i) {
        TkxNavButton* b = GetItems(i);
        if (IgnoreButton(b)) continue;
        if (!best || b->GetTop() + b->GetHeight() > best->GetTop() + best->GetHeight()) best = b;
    }
    return best;
}

// Finds the button under a point, leaving out Exclude, which is the one being dragged. The answer
// is null for a point beyond the right or bottom edge of the last button, and Exclude itself when
// the point hits no other button; AlignControls treats both as a move to the end.
TkxNavButton* TkxNavButtons::FindButtonAtPos(TkxNavButton* Exclude, Integer X, Integer Y) {
    // A button dragged past the left or top edge counts as dropped at the edge: X of -5 becomes 0.
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    TkxNavButton* last = nullptr;
    for (Integer i = 0; i < GetCount(); ++i) {
        TkxNavButton* b = GetItems(i);
        if (IgnoreButton(b)) continue;
        last = b;
        if (b == Exclude) continue;
        if (X >= b->GetLeft() && X < b->GetLeft() + b->GetWidth() && Y >= b->GetTop() &&
            Y < b->GetTop() + b->GetHeight())
            return b;
    }
    if (last && (X >= last->GetLeft() + last->GetWidth() || Y >= last->GetTop() + last->GetHeight())) return nullptr;
    return Exclude;
}

// Shows the first button of the style and creates one only if there is none. A new one takes the
// style's ordinal as its index, so SetVisibleButtons, which goes through the styles in ascending
// order, adds the buttons in style order.
void TkxNavButtons::MakeVisible(TkxNavButtonStyle Style) {
    for (Integer i = 0; i < GetCount(); ++i)
        if (GetItems(i)->GetStyle() == Style) {
            GetItems(i)->SetVisible(true);
            return;
        }
    TkxNavButton* b = Add(Style, nullptr);
    b->SetIndex(Integer(Style));
}

// Hides each button of the style, as there may be several, and keeps them alive so that
// MakeVisible can bring one back with its settings.
void TkxNavButtons::MakeInvisible(TkxNavButtonStyle Style) {
    for (Integer i = 0; i < GetCount(); ++i)
        if (GetItems(i)->GetStyle() == Style) GetItems(i)->SetVisible(false);
}

// Creates a button and makes it a child of the navigator. The lock keeps the buttons from being
// repositioned for each property set on the half-built button. Called inside an outer BeginUpdate,
// the positions wait for the outer caller.
TkxNavButton* TkxNavButtons::Add(TkxNavButtonStyle Style, TComponent* Component) {
    TkxNavButton* b = nullptr;
    BeginUpdate();
    try {
        // The navigator's owner also owns the button, while the navigator is only its parent. The
        // two are therefore separate relations: Clear deletes by parent, not by owner.
        b = new TkxNavButton(FNavigator->GetOwner());
        b->FButtons = this;
        b->SetParent(FNavigator);
        b->SetStyle(Style);
        b->UpdateState(usOther);
        b->SetFlat(FNavigator->GetFlat());
        // A component that is null or not a TkxCustomDialog leaves the button with a null dialog.
        if (kxIsDialogStyle(Style)) b->SetDialog(dynamic_cast<TkxCustomDialog*>(Component));
        b->SetHint(b->GetDefaultHint());
        if (FNavigator->GetComponentState().Contains(csDesigning)) b->UpdateName();
        b->UpdateState(usOther);
    } catch (...) {
        EndUpdate();
        // Deleting also takes the button away from its parent and owner, so a failed Add leaves no
        // half-built child in the list.
        delete b;
        throw;
    }
    EndUpdate();
    UpdateButtonsPos();
    // The new button may have landed outside the panel, for example on a new row below the current
    // height; the navigator or the buttons are then resized.
    if (b->GetLeft() + b->GetWidth() > FNavigator->GetWidth() || b->GetTop() + b->GetHeight() > FNavigator->GetHeight())
        MakeButtonsVisible();
    return b;
}

void TkxNavButtons::AddVelmoraDialogs() {
    BeginUpdate();
    try {
        for (TkxNavButtonStyle s : {nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog})
            Add(s, nullptr);
    } catch (...) {
        EndUpdate();
        throw;
    }
    // The lock has to be released before the layout, since UpdateButtonsPos returns at once while
    // it is held.
    EndUpdate();
    UpdateButtonsRect();
}

void TkxNavButtons::Clear() {
    // Runs backwards because each deletion removes the control from the child list and moves the
    // later ones down by one.
    for (Integer i = GetCount() - 1; i >= 0; --i) delete FNavigator->GetControls(i);
}

void TkxNavButtons::CreateDefaultButtons() {
    static const TkxNavButtonStyle order[] = {
        nbsFirst,  nbsPriorPage,    nbsPrior,        nbsNext,             nbsNextPage,
        nbsLast,   nbsInsert,       nbsDelete,       nbsEdit,             nbsPost,
        nbsCancel, nbsRefresh,      nbsSaveBookmark, nbsRestoreBookmark,  nbsFilterDialog,
        nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog, nbsCustom};
    // The table also names the dialog and custom styles, but the test lets through only those up
    // to nbsRestoreBookmark. It relies on the declaration order of the enumeration, as
    // GetVisibleButtons does.
    for (TkxNavButtonStyle s : order)
        if (s <= nbsRestoreBookmark) Add(s, nullptr);
}

// The order depends on which side is given. When the buttons are fitted to the navigator, their
// sizes must be known before they can be placed; when the navigator is fitted to the buttons,
// their places must be known before its bounds can be taken from them.
void TkxNavButtons::UpdateButtonsRect() {
    if (FNavigator->GetAutosizeStyle() == asSizeNavButtons) {
        FNavigator->UpdateAutosize();
        UpdateButtonsPos();
    } else {
        UpdateButtonsPos();
        FNavigator->UpdateAutosize();
    }
}

// Places the buttons in list order, wrapping into rows (horizontal layout) or columns (vertical).
// In a horizontal navigator 100 wide without borders, three buttons of 40 go to x 0 and 40, and
// the third wraps to x 0 because 80 + 40 exceeds 100.
void TkxNavButtons::UpdateButtonsPos() {
    TkxDBNavigator* nav = FNavigator;
    if (nav->FDestroying || GetLocked()) return;
    const Integer x0 = nav->CalcBorderWidthX(), y0 = nav->CalcBorderWidthY();
    Integer x = x0, y = y0;
    TkxNavButton* previous = nullptr;
    for (Integer i = 0; i < GetCount(); ++i) {
        TkxNavButton* b = GetItems(i);
        if (IgnoreButton(b)) continue;
        // Wrapping advances by the size of the button placed just before, not by the largest of
        // the row, so the first button stands in for its own predecessor.
        if (!previous) previous = b;
        if (nav->GetLayout() == nlHorizontal) {
            if (x + b->GetWidth() > nav->GetWidth() || b->GetLineBreak()) {
                if (!b->GetLineBreak() && nav->FFirstTimeAfterLoaded && Screen->GetPixelsPerInch() > 96 &&
                    x + b->GetWidth() == nav->GetWidth() + 1) {
                    // A rounding overflow of one pixel right after loading
                    // widens the navigator instead of wrapping.
                    nav->FFirstTimeAfterLoaded = false;
                    // The flag is cleared just before, so this happens at most once per load and a
                    // later overflow wraps as usual. The button keeps its x: at x 160 and width 41
                    // in a navigator 200 wide, the navigator becomes 201.
                    nav->SetWidth(nav->GetWidth() + 1);
                } else if (x != x0 || b->GetLineBreak()) {
                    // Reached only if the row already holds a button or a line break is set. A
                    // button wider than the whole navigator thus stays at the start of its row
                    // instead of wrapping without end.
                    x = x0;
                    y += previous->GetHeight();
                }
            }
        } else if (y + b->GetHeight() > nav->GetHeight() || b->GetLineBreak()) {
            if (y != y0 || b->GetLineBreak()) {
                y = y0;
                x += previous->GetWidth();
            }
        }
        b->SetBounds(x, y, b->GetWidth(), b->GetHeight());
        previous = b;
        if (nav->GetLayout() == nlHorizontal) x += b->GetWidth();
        else y += b->GetHeight();
    }
}

void TkxNavButtons::UpdateButtonsState(TkxUpdateCause Cause) {
    for (Integer i = 0; i < GetCount(); ++i)
        if (TkxNavButton* b = GetItems(i)) b->UpdateState(Cause);
}

// Called after Add when the new button does not fit. In the other autosize styles UpdateAutosize
// decides: it refits the buttons for asSizeNavButtons and does nothing for asNone.
void TkxNavButtons::MakeButtonsVisible() {
    TkxDBNavigator* nav = FNavigator;
    if (nav->GetAutosizeStyle() != asSizeNavigator) {
        nav->UpdateAutosize();
        return;
    }
    // The navigator grows only across the layout direction: a horizontal one keeps its width and
    // becomes tall enough for the last row. With no indent and a last button at top 25 and height
    // 25, the height becomes 50.
    if (GetCount() == 0) return;
    TkxNavButton* last = GetItems(GetCount() - 1);
    const auto* bg = nav->GetBackgroundOptions();
    if (nav->GetLayout() == nlVertical)
        nav->SetWidth(2 * bg->GetIndentX() + last->GetLeft() + last->GetWidth());
    else
        nav->SetHeight(2 * bg->GetIndentY() + last->GetTop() + last->GetHeight());
}

IkxCollectionItem* TkxNavButtons::GetItem(Integer Index) { return GetItems(Index); }
IkxCollectionItem* TkxNavButtons::Add() { return Add(nbsCustom, nullptr); }
void TkxNavButtons::SetDesigner(TObject* Control) { FDesigner = dynamic_cast<TControl*>(Control); }

// ---- the navigator

VELMORA_MESSAGES(TkxDBNavigator) {
    m.On(CM_ENABLEDCHANGED, &TkxDBNavigator::CMEnabledChanged);
    m.On(CM_CONTROLCHANGE, &TkxDBNavigator::CMControlChange);
    m.On(CM_CONTROLLISTCHANGING, &TkxDBNavigator::CMControlListChange);
    m.On(CM_DIALOGCHAR, &TkxDBNavigator::CMDialogChar);
}

TkxDBNavigator::TkxDBNavigator(TComponent* AOwner) : TkxCustomTransparentPanel(AOwner) {
    TkxIntl::InitStyleColorsAndFonts();
    kxNavBuildGlyphList();
    // The panel takes no dropped controls and does not use its name as caption; ControlListChange
    // turns away children of other classes.
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Exclude(csSetCaption);
    // A width of 1 marks a navigator that nobody has sized yet. CreateButtonsOnFirstPaint tests
    // for exactly this value, so the two must be changed together.
    SetWidth(1);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    FButtons = std::make_unique<TkxNavButtons>(this);
    FDataLink = std::make_unique<TkxNavDataLink>(this);
    FRepeatInterval = std::make_unique<TkxNavRepeatInterval>();
    FBackgroundOptions = std::make_unique<TkxNavigatorBackgroundOptions>(this);
}

// FDestroying stops layout and designer updates while the children go. The bookmarks are released
// and the link detached here in the body, when FButtons and the other members still exist, because
// the link's callbacks use FButtons.
TkxDBNavigator::~TkxDBNavigator() {
    FDestroying = true;
    FBookmarks.clear();
    FDataLink->SetDataSource(nullptr);
}

// Moves the free notification from the old source to the new one, so that Notification can detach
// a source that is destroyed first. Setting the same source again is allowed; CreateWnd does it to
// refresh the button states.
void TkxDBNavigator::SetDataSource(TDataSource* Value) {
    if (TDataSource* old = FDataLink->GetDataSource()) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    FButtons->UpdateButtonsState(usOther);
}

// With RaiseIfMissing both a missing data source and a source without dataset raise; without it
// the result is null in both cases and the caller must test it.
TDataSet* TkxDBNavigator::GetDataSet(Boolean RaiseIfMissing) {
    TDataSource* ds = GetDataSource();
    if (!ds) {
        if (RaiseIfMissing) throw EInvalidOperation(u"Error, DataSource not assigned");
        return nullptr;
    }
    if (!ds->GetDataSet() && RaiseIfMissing) throw EInvalidOperation(SNoDataSet);
    return ds->GetDataSet();
}

// A null component changes nothing. A component for which no data source is found clears the
// current one only if AllowNil is set.
void TkxDBNavigator::SetDataSourceFromComponent(TComponent* Component, Boolean AllowNil) {
    if (!Component) return;
    if (TDataSource* ds = kxGetDataSource(Component)) SetDataSource(ds);
    else if (AllowNil) SetDataSource(nullptr);
}

void TkxDBNavigator::DataChanged() { FButtons->UpdateButtonsState(usDataChanged); }
void TkxDBNavigator::EditingChanged() { FButtons->UpdateButtonsState(usEditingChanged); }

void TkxDBNavigator::ActiveChanged() {
    // A dataset that closed loses its saved bookmarks.
    for (size_t i = FBookmarks.size(); i-- > 0;)
        if (!FBookmarks[i]->DataSet->GetActive()) {
            // Cleared first so that the entry's destructor does not hand the bookmark to a closed
            // dataset. The loop checks each saved entry, not just the dataset of the link, and
            // runs backwards so that erasing does not skip one.
            FBookmarks[i]->Bookmark.clear();
            FBookmarks.erase(FBookmarks.begin() + Integer(i));
        }
    FButtons->UpdateButtonsState(usActiveChanged);
}

// Returns the bookmark saved for DataSet, or with Save takes a new one at the current record. The
// navigator can hold bookmarks of several datasets at once, found by dataset. Without Save the
// result is empty when nothing valid is stored.
void TkxDBNavigator::GetBookmark(TDataSet* DataSet, Boolean Save, TBookmark& Bookmark) {
    Bookmark.clear();
    if (!DataSet) return;
    for (size_t i = FBookmarks.size(); i-- > 0;) {
        TkxNavBookmark* entry = FBookmarks[i].get();
        if (entry->DataSet != DataSet) continue;
        if (Save) {
            // The old bookmark must be released before it is overwritten, as the entry's
            // destructor frees only the one it holds at the end.
            DataSet->FreeBookmark(entry->Bookmark);
            entry->Bookmark = DataSet->GetBookmark();
            FButtons->UpdateButtonsState(usOther);
        }
        if (DataSet->BookmarkValid(entry->Bookmark)) {
            Bookmark = entry->Bookmark;
            return;
        }
    }
    if (!Save) return;
    Bookmark = DataSet->GetBookmark();
    // Asks to be told when the dataset is destroyed, so that Notification can drop the entry
    // before its dataset pointer dangles.
    DataSet->FreeNotification(this);
    FBookmarks.push_back(std::make_unique<TkxNavBookmark>(DataSet, Bookmark));
    FButtons->UpdateButtonsState(usOther);
}

void TkxDBNavigator::FreeBookmark(TDataSet* DataSet) {
    std::erase_if(FBookmarks, [&](const auto& b) { return b->DataSet == DataSet; });
}

// The distance from the navigator's edge to the first button. Each bevel counts as one pixel
// whatever the bevel width is, and the indent counts only with a background graphic: two bevels
// and no graphic give 2.
Integer TkxDBNavigator::CalcBorderWidthX() {
    Integer w = (GetBevelInner() != bvNone ? 1 : 0) + (GetBevelOuter() != bvNone ? 1 : 0);
    if (FBackgroundOptions->HasGraphic()) w += kxAdjustPixels(FBackgroundOptions->GetIndentX(), 96);
    return w;
}

Integer TkxDBNavigator::CalcBorderWidthY() {
    Integer w = (GetBevelInner() != bvNone ? 1 : 0) + (GetBevelOuter() != bvNone ? 1 : 0);
    if (FBackgroundOptions->HasGraphic()) w += kxAdjustPixels(FBackgroundOptions->GetIndentY(), 96);
    // Only the difference from a top margin of 3 counts: a margin of 3 adds nothing, a larger one
    // moves the buttons down and a smaller one up.
    if (GetAlignWithMargins()) w += kxAdjustPixels(GetMargins()->GetTop(), 96) - kxAdjustPixels(3, 96);
    return w;
}

// The width of all buttons side by side in one row, without borders and regardless of line breaks.
Integer TkxDBNavigator::CalcWidth() {
    Integer w = 0;
    for (Integer i = 0; i < FButtons->GetCount(); ++i)
        if (!FButtons->IgnoreButton(FButtons->GetItems(i))) w += FButtons->GetItems(i)->GetWidth();
    return w;
}

void TkxDBNavigator::UpdateAutosize() {
    // With no button in the layout, RightmostButton and BottommostButton would return null, and
    // they are used below without a test.
    if (FButtons->GetVisibleCount() == 0 || FAutosizeStyle == asNone) return;
    const Integer bx = CalcBorderWidthX(), by = CalcBorderWidthY();
    if (FAutosizeStyle == asSizeNavigator) {
        TkxNavButton* right = FButtons->RightmostButton();
        TkxNavButton* bottom = FButtons->BottommostButton();
        // The button positions already include the left and top border, so only the far one is
        // added: a right edge of 200 with bx of 2 gives a width of 202.
        SetBounds(GetLeft(), GetTop(), right->GetLeft() + right->GetWidth() + bx,
                  bottom->GetTop() + bottom->GetHeight() + by);
        return;
    }
    // The buttons share the inner area, line by line.
    const Integer W = GetWidth() - 2 * bx, H = GetHeight() - 2 * by;
    // Starts with one empty line; a line break on the very first button opens no second one, so no
    // share of the area goes to an empty line.
    std::vector<std::vector<TkxNavButton*>> lines(1);
    for (Integer i = 0; i < FButtons->GetVisibleCount(); ++i) {
        TkxNavButton* b = FButtons->GetVisibleButton(i);
        if (b->GetLineBreak() && !lines.back().empty()) lines.emplace_back();
        lines.back().push_back(b);
    }
    const Integer n = Integer(lines.size());
    const bool horizontal = FLayout == nlHorizontal;
    const Integer across = horizontal ? H : W, along = horizontal ? W : H;
    for (Integer l = 0; l < n; ++l) {
        // The first lines or buttons take one pixel each of the division's remainder, so the area
        // is filled exactly: 100 pixels for three buttons give 34, 33 and 33. Only sizes change
        // here; UpdateButtonsRect sets the positions afterwards.
        const Integer thick = across / n + (l < across % n ? 1 : 0);
        const Integer f = Integer(lines[size_t(l)].size());
        for (Integer k = 0; k < f; ++k) {
            TkxNavButton* b = lines[size_t(l)][size_t(k)];
            const Integer len = along / f + (k < along % f ? 1 : 0);
            if (horizontal) b->SetBounds(b->GetLeft(), b->GetTop(), len, thick);
            else b->SetBounds(b->GetLeft(), b->GetTop(), thick, len);
        }
    }
}

// Refusing other classes keeps the cast in GetItems from giving null for a foreign child; most
// loops over the buttons use its result without a test.
void TkxDBNavigator::ControlListChange(TControl* Control, Boolean Inserting) {
    if (Inserting && !dynamic_cast<TkxNavButton*>(Control))
        throw EInvalidOperation(u"TkxDBNavigator only accepts controls derived from TkxNavButton");
}

// Checked before the control joins the list, so that a refused control
// never sits among the buttons.
void TkxDBNavigator::CMControlListChange(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    ControlListChange(reinterpret_cast<TControl*>(Message.WParam), Message.LParam != 0);
}

void TkxDBNavigator::CMControlChange(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The design-time editor of the buttons reads them again.
    if (!FDestroying && FButtons->FDesigner) FButtons->FDesigner->Update();
}

void TkxDBNavigator::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Each button first follows the navigator. On enabling, the states are then worked out again,
    // because the dataset may not allow every action that was just switched on.
    for (Integer i = 0; i < FButtons->GetCount(); ++i) FButtons->GetItems(i)->SetEnabled(GetEnabled());
    if (GetEnabled()) FButtons->UpdateButtonsState(usOther);
}

// Clicks the first enabled and visible button whose caption has the typed accelerator. A nonzero
// Result marks the key as used, which is why an inherited handler's success ends the search, and
// nothing is done when the parent is not showing.
void TkxDBNavigator::CMDialogChar(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.Result) return;
    TWinControl* parent = GetParent();
    if (!parent || !parent->GetShowing()) return;
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        if (b->GetEnabled() && b->GetVisible() && IsAccel(Word(Message.WParam), b->GetCaption())) {
            b->Click();
            Message.Result = 1;
            return;
        }
    }
}

Boolean TkxDBNavigator::GetShowHint() { return TControl::GetShowHint(); }

void TkxDBNavigator::SetShowHint(Boolean Value) {
    TControl::SetShowHint(Value);
    for (Integer i = 0; i < FButtons->GetCount(); ++i) FButtons->GetItems(i)->SetShowHint(Value);
}

// There is no early return for an equal value: Loaded passes FFlat again so that buttons read from
// the stream receive it too. SetImageList works the same way.
void TkxDBNavigator::SetFlat(Boolean Value) {
    FFlat = Value;
    for (Integer i = 0; i < FButtons->GetCount(); ++i) FButtons->GetItems(i)->SetFlat(Value);
}

void TkxDBNavigator::SetLayout(TkxNavLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    FButtons->UpdateButtonsRect();
}

void TkxDBNavigator::SetAutosizeStyle(TkxNavAutoSizeStyle Value) {
    if (Value == FAutosizeStyle) return;
    FAutosizeStyle = Value;
    FButtons->UpdateButtonsRect();
}

void TkxDBNavigator::SetAlignment(TAlignment Value) { TCustomPanel::SetAlignment(Value); }

void TkxDBNavigator::SetMoveBy(Integer Value) {
    if (Value == FMoveBy) return;
    FMoveBy = Value;
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        if (b->GetStyle() == nbsPriorPage || b->GetStyle() == nbsNextPage)
            b->SetHint(Format(b->GetHint(), {FMoveBy}));
    }
}

void TkxDBNavigator::SetOptions(TkxNavOptions Value) { FOptions = Value; }

void TkxDBNavigator::SetImageList(TCustomImageList* Value) {
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = Value;
    if (FImageList) FImageList->FreeNotification(this);
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        // Only buttons that name an image of their own, by index or by name, get the list; the
        // others are left as they are.
        if (b->GetImageIndex() >= 0 || !b->GetImageName().empty()) b->SetImageList(Value);
    }
}

void TkxDBNavigator::SetIconColor(TColor Value) {
    if (Value == FIconColor) return;
    FIconColor = Value;
    FIconColors.assign(1, clNone);
    Invalidate();
}

TkxNavButtonStyles TkxDBNavigator::GetVisibleButtons() {
    // The navigation styles of the buttons shown.
    TkxNavButtonStyles result;
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        if (b->GetVisible() && b->GetStyle() <= nbsRestoreBookmark) result.Include(b->GetStyle());
    }
    return result;
}

// Ignored while loading, when the buttons themselves come from the stream. Otherwise each style in
// Value is shown, and created if needed, and each style outside it is hidden, so the set is the
// complete choice and not an addition.
void TkxDBNavigator::SetVisibleButtons(TkxNavButtonStyles Value) {
    if (GetComponentState().Contains(csLoading)) return;
    if (FButtons->GetCount() == 0) FButtons->CreateDefaultButtons();
    for (Integer s = nbsFirst; s <= nbsCustom; ++s) {
        const auto style = TkxNavButtonStyle(s);
        if (Value.Contains(style)) FButtons->MakeVisible(style);
        else FButtons->MakeInvisible(style);
    }
    FButtons->UpdateButtonsRect();
}

void TkxDBNavigator::Loaded() {
    TkxCustomTransparentPanel::Loaded();
    SetFlat(FFlat);
    SetImageList(FImageList);
    // Allows the one-pixel widening in UpdateButtonsPos once, for layouts made after loading.
    FFirstTimeAfterLoaded = true;
    FButtons->UpdateButtonsState(usOther);
}

void TkxDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomTransparentPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The links are tested for null because a notification can arrive while the navigator is only
    // partly built or already being taken down.
    if (FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
    if (auto* ds = dynamic_cast<TDataSet*>(AComponent)) {
        // The dataset is going: its bookmarks go without it.
        for (auto& b : FBookmarks)
            if (b->DataSet == ds) b->Bookmark.clear();
        // The bookmarks were emptied just before, so erasing the entries makes no call into the
        // dataset that is being destroyed.
        FreeBookmark(ds);
    }
    if (AComponent == FImageList) FImageList = nullptr;
    if (FBackgroundOptions && AComponent == FBackgroundOptions->FImages) FBackgroundOptions->FImages = nullptr;
}

// Buttons whose name starts with the navigator's old name follow the change and keep the rest:
// renaming Nav1 to Main turns Nav1First into MainFirst. Names chosen otherwise stay.
void TkxDBNavigator::SetName(const String& NewName) {
    const String old = GetName();
    TkxCustomTransparentPanel::SetName(NewName);
    if (old.empty() || old == NewName) return;
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        const String name = b->GetName();
        if (name.size() >= old.size() && name.compare(0, old.size(), old) == 0)
            b->SetName(NewName + name.substr(old.size()));
    }
}

void TkxDBNavigator::AlignControls(TControl* AControl, TRect& Rect) {
    TkxCustomTransparentPanel::AlignControls(AControl, Rect);
    // The lock also guards against re-entry: the size changes below can bring this method up
    // again, which then returns here.
    if (FButtons->GetLocked() || !GetComponentState().Contains(csDesigning)) return;
    auto* moved = dynamic_cast<TkxNavButton*>(AControl);
    if (!moved) return;
    // The designer moved a button: all take its height (or width) and it
    // takes the place it was dropped on.
    FButtons->BeginUpdate();
    for (Integer i = 0; i < FButtons->GetCount(); ++i) {
        TkxNavButton* b = FButtons->GetItems(i);
        if (FLayout == nlHorizontal) b->SetHeight(moved->GetHeight());
        else b->SetWidth(moved->GetWidth());
    }
    // The position is looked up while the layout is still locked, since a new layout would move
    // the button away from where it was dropped. The index is read before SetChildOrder shifts the
    // children.
    TkxNavButton* at = FButtons->FindButtonAtPos(moved, moved->GetLeft(), moved->GetTop());
    const Integer index = at && at != moved ? at->GetIndex() : FButtons->GetCount() - 1;
    // Must come before UpdateButtonsRect, which could not place anything under the lock.
    FButtons->EndUpdate();
    SetChildOrder(moved, index);
    FButtons->UpdateButtonsRect();
}

void TkxDBNavigator::CreateWnd() {
    if (GetComponentState().Contains(csDesigning))
        for (Integer i = 0; i < FButtons->GetCount(); ++i) FButtons->GetItems(i)->UpdateName();
    // Assigning the same source again renews the free notification and updates the button states.
    SetDataSource(GetDataSource());
    FButtons->UpdateButtonsRect();
    TkxCustomTransparentPanel::CreateWnd();
}

// Creates the default buttons for a navigator that has none by its first paint, which leaves time
// to load or add others before. FCreatingButtons blocks a second run if a paint arrives while the
// buttons are being added, and is reset on an exception so that a later paint can try again.
void TkxDBNavigator::CreateButtonsOnFirstPaint() {
    if (FCreatingButtons || FButtons->GetCount() > 0 || GetComponentState().Contains(csLoading)) return;
    FCreatingButtons = true;
    try {
        FButtons->CreateDefaultButtons();
    } catch (...) {
        FCreatingButtons = false;
        throw;
    }
    FCreatingButtons = false;
    // Still at the constructor's width, so nobody chose a size: the navigator takes the height of
    // the first button and the width of all of them in one row. Any other width is kept and the
    // buttons are laid out within it.
    if (GetWidth() == 1 && FButtons->GetCount() > 0) {
        SetHeight(FButtons->GetItems(0)->GetHeight());
        SetWidth(CalcWidth());
        FButtons->UpdateButtonsPos();
        // The bounds changed in the middle of a paint, so the parent is redrawn around the new
        // size.
        if (GetParent()) GetParent()->Repaint();
    } else {
        FButtons->UpdateButtonsRect();
    }
}

void TkxDBNavigator::PaintBackground() {
    TCanvas* canvas = GetCanvas();
    TGraphic* picture = nullptr;
    std::unique_ptr<TBitmap> fromList;
    TCustomImageList* images = FBackgroundOptions->GetImages();
    auto* named = dynamic_cast<TVirtualImageList*>(images);
    // Names can be looked up only in a TVirtualImageList; for another kind of list the index stays
    // -1 and the bitmap is used instead. A name that is found takes precedence over the bitmap.
    const Integer index = named ? named->GetIndexByName(FBackgroundOptions->GetImageName()) : -1;
    if (images && index >= 0) {
        // The list image is drawn into a temporary bitmap so that the styles below can treat both
        // sources as one TGraphic. fromList owns it until the method ends.
        fromList = std::make_unique<TBitmap>(images->GetWidth(), images->GetHeight());
        images->Draw(fromList->GetCanvas(), 0, 0, index);
        picture = fromList.get();
    } else if (FBackgroundOptions->GetBackgroundBitmap()->GetWidth() > 0) {
        picture = FBackgroundOptions->GetBackgroundBitmap()->GetGraphic();
    }
    if (!picture) {
        TkxCustomTransparentPanel::Paint();
        return;
    }
    const Integer pw = picture->GetWidth(), ph = picture->GetHeight();
    switch (FBackgroundOptions->GetDrawStyle()) {
    case bdsTile:
        // Tiles start at the top left corner and the last ones are cut off at the edge: a picture
        // 32 wide in a navigator 100 wide is drawn at x 0, 32, 64 and 96.
        for (Integer y = 0; y < GetHeight(); y += ph)
            for (Integer x = 0; x < GetWidth(); x += pw) canvas->Draw(x, y, picture);
        break;
    case bdsStretch: canvas->StretchDraw(GetClientRect(), picture); break;
    case bdsTopLeft: canvas->Draw(0, 0, picture); break;
    // A picture larger than the navigator gets a negative offset and loses the same amount on both
    // sides: width 100 in 50 starts at -25.
    case bdsCenter: canvas->Draw((GetWidth() - pw) / 2, (GetHeight() - ph) / 2, picture); break;
    }
    // The inherited Paint is not called on this path, so bevels and border are drawn here over the
    // picture. Each Frame3D call narrows r, hence the order from the outside in: outer bevel,
    // border, inner bevel.
    TRect r = GetClientRect();
    auto bevel = [&](TPanelBevel Cut) {
        if (Cut == bvNone) return;
        const bool lowered = Cut == bvLowered;
        Frame3D(canvas, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow,
                GetBevelWidth());
    };
    bevel(GetBevelOuter());
    Frame3D(canvas, r, GetColor(), GetColor(), GetBorderWidth());
    bevel(GetBevelInner());
}

void TkxDBNavigator::Paint() {
    // Creating the buttons below resizes the navigator and repaints the parent, which can lead
    // back here. The nested call returns at once, and the flag is reset even when painting throws.
    if (FInPaint) return;
    FInPaint = true;
    try {
        if (FButtons->GetCount() == 0) CreateButtonsOnFirstPaint();
        if (FBackgroundOptions->HasGraphic()) PaintBackground();
        else TkxCustomTransparentPanel::Paint();
    } catch (...) {
        FInPaint = false;
        throw;
    }
    FInPaint = false;
}

VELMORA_PUBLISHED(TkxDBNavigator) {
    using Self = TkxDBNavigator;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    // Not stored with the navigator, and without a setter: the buttons are components of the
    // navigator's owner.
    r.Property(u"Buttons", &Self::GetButtons).Stored(false);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxNavOptions{noConfirmDelete});
    r.Property(u"MoveBy", &Self::GetMoveBy, &Self::SetMoveBy).Default(10);
    r.Property(u"Flat", &Self::GetFlat, &Self::SetFlat).Default(true);
    r.Property(u"Layout", &Self::GetLayout, &Self::SetLayout).Default(nlHorizontal);
    r.Property(u"AutosizeStyle", &Self::GetAutosizeStyle, &Self::SetAutosizeStyle).Default(asSizeNavigator);
    r.Property(u"ImageList", &Self::GetImageList, &Self::SetImageList);
    r.Property(u"IconColor", &Self::GetIconColor, &Self::SetIconColor).Type(TypeInfoColor()).Default(clNone);
    r.Property(u"ShowHint", &Self::GetShowHintProp, &Self::SetShowHint).Default(false);
    r.Property(u"RepeatInterval", &Self::GetRepeatInterval, &Self::SetRepeatInterval);
    r.Property(u"BackgroundOptions", &Self::GetBackgroundOptions, &Self::SetBackgroundOptions);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"TransparentClearsBackground", &Self::GetTransparentClearsBackground,
               &Self::SetTransparentClearsBackground)
        .Default(false);
    r.Property(u"Transparent", &Self::GetTransparent, &Self::SetTransparentProp).Default(false);
    r.Property(u"BevelInner", &Self::GetBevelInner, &Self::SetBevelInner).Default(bvNone);
    r.Property(u"BevelOuter", &Self::GetBevelOuter, &Self::SetBevelOuter).Default(bvNone);
    r.Property(u"Align", &Self::GetAlign, &Self::SetAlign).Default(alNone);
    r.Property(u"Anchors", &Self::GetAnchors, &Self::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace);
    r.Property(u"Constraints", &Self::GetConstraints, &Self::SetConstraints);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"Visible", &Self::GetVisible, &Self::SetVisible).Default(true);
    r.Event(u"OnResize", &Self::OnResize);
    r.Property(u"VisibleButtons", &Self::GetVisibleButtons, &Self::SetVisibleButtons).Public();
}

// Registration lets a streamed form create the navigator and its buttons by class name.
VELMORA_INITIALIZATION(kxdbnavigator, 8130) { RegisterClasses({TkxDBNavigator::StaticClass(), TkxNavButton::StaticClass()}); }
// The navigator's constructor has the glyph list built, but no navigator frees it, so it is
// released here at the end of the program.
VELMORA_FINALIZATION(kxdbnavigator) { kxNavFreeGlyphList(); }

} // namespace velmora
