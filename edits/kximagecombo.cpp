/*
 * Implements a combo box whose rows show an image beside their text and whose value can differ
 * from the text displayed. The items in FItemsEx are the source: ApplyList copies their texts into
 * the list box with the item as the row's object, and the list's DrawItem and the combo's CloseUp
 * get the item back from there. FValue holds the current value; DataChange, SetValue and
 * UpdateData set it and call RefreshDisplay, which finds the matching item and passes its position
 * to SetItemIndex. FSorting and FApplyingList keep sorting and rebuilding from setting each other
 * off again.
 */
#include "edits/kximagecombo.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/casing.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// ---- items

void TkxComboExItem::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TkxComboExItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    FDisplayedText = source->FDisplayedText;
    FStoredText = source->FStoredText;
    FImageIndex = source->FImageIndex;
    FSelectedImageIndex = source->FSelectedImageIndex;
    FImageName = source->FImageName;
    FSelectedImageName = source->FSelectedImageName;
    FIndent = source->FIndent;
}

String TkxComboExItem::GetDisplayName() const {
    return FDisplayedText.empty() ? TCollectionItem::GetDisplayName() : FDisplayedText;
}

void TkxComboExItem::SetIndex(Integer Value) { TCollectionItem::SetIndex(Value); }

void TkxComboExItem::SetImageIndex(Integer Value) {
    // The selected image follows the normal one as long as it is unset or equal to it. From -1 and
    // -1, setting 3 makes both 3; with a selected image of 7, setting 3 leaves the 7.
    if (FSelectedImageIndex == -1 || FSelectedImageIndex == FImageIndex) FSelectedImageIndex = Value;
    FImageIndex = Value;
}

TkxComboExItems::TkxComboExItems(TkxCustomImageCombo* AOwner)
    : TOwnedCollection(AOwner, TkxComboExItem::StaticClass()), FCombo(AOwner) {}

// A new item starts without image and indent. For both, -1 stands for none, since 0 is a valid
// image index and a valid indent.
void TkxComboExItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TOwnedCollection::Notify(Item, Action);
    if (Action != cnAdded) return;
    if (auto* item = dynamic_cast<TkxComboExItem*>(Item)) {
        item->FImageIndex = -1;
        item->FSelectedImageIndex = -1;
        item->FIndent = -1;
        item->FDisplayedText.clear();
        item->FStoredText.clear();
    }
}

void TkxComboExItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    // The moves of a sort, and the sort the rebuild itself runs, are
    // announced once, after it.
    if (FSorting || !FCombo || FCombo->FApplyingList) return;
    if (FCombo->GetComponentState().Contains(csLoading) || FCombo->GetComponentState().Contains(csDestroying)) return;
    // Without a window parent there is no list window to fill yet; the
    // drop-down and the binding rebuild the rows.
    if (!FCombo->GetParent() && !FCombo->HandleAllocated()) return;
    // ApplyList may sort the items, so the position of the current value is looked up only
    // afterwards.
    FCombo->ApplyList();
    FCombo->RefreshDisplay();
}

// A handler in OnCompare takes precedence over both the sort type's choice of text and
// CaseSensitive. As in the platform's string comparisons, a negative result puts Item1 first.
Integer TkxComboExItems::CompareItems(TkxComboExItem* Item1, TkxComboExItem* Item2) {
    if (OnCompare) return OnCompare(this, Item1, Item2);
    const auto compare = [this](const String& A, const String& B) {
        return FCaseSensitive ? AnsiCompareStr(A, B) : AnsiCompareText(A, B);
    };
    switch (FSortType) {
    case icstDisplayedText: return compare(Item1->GetDisplayedText(), Item2->GetDisplayedText());
    case icstStoredText: return compare(Item1->GetStoredText(), Item2->GetStoredText());
    default: return 0;
    }
}

void TkxComboExItems::Sort() {
    CustomSort([this](TkxComboExItem* A, TkxComboExItem* B) { return CompareItems(A, B); });
}

// Nothing is sorted under icstNone, even with a Compare or OnCompare given. FSorting silences
// Update during the moves and has to be cleared before the single Update at the end, which would
// otherwise return at once. When ApplyList started the sort, FApplyingList stops that last Update
// as well.
void TkxComboExItems::CustomSort(const std::function<Integer(TkxComboExItem*, TkxComboExItem*)>& Compare) {
    if (FSortType == icstNone || GetCount() < 2) return;
    FSorting = true;
    try {
        QuickSort(0, GetCount() - 1, Compare);
    } catch (...) {
        FSorting = false;
        throw;
    }
    FSorting = false;
    Update(nullptr);
}

// Sorts the range L to R in place, both ends included. P is the pivot's position, not a copy of
// the item, so it has to follow when an exchange moves the pivot; for 0 to 5 it starts at 2. The
// left part is sorted by recursion, while the outer loop goes on with the right part by moving L.
// Equal items may change their order.
void TkxComboExItems::QuickSort(Integer L, Integer R,
                                const std::function<Integer(TkxComboExItem*, TkxComboExItem*)>& Compare) {
    Integer I;
    do {
        I = L;
        Integer J = R;
        Integer P = (L + R) / 2;
        do {
            while (Compare(GetComboItem(I), GetComboItem(P)) < 0) ++I;
            while (Compare(GetComboItem(J), GetComboItem(P)) > 0) --J;
            if (I <= J) {
                ExchangeItems(I, J);
                // The pivot moved with the exchange.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) QuickSort(L, J, Compare);
        L = I;
    } while (I < R);
}

// Moving the first item shifts those in between, so both pointers are taken before either move.
// Exchanging positions 0 and 3 of a, b, c, d gives b, c, d, a after the first move and d, b, c, a
// after the second.
void TkxComboExItems::ExchangeItems(Integer Index1, Integer Index2) {
    if (Index1 == Index2) return;
    TkxComboExItem* first = GetComboItem(Index1);
    TkxComboExItem* second = GetComboItem(Index2);
    first->SetIndex(Index2);
    second->SetIndex(Index1);
}

void TkxComboExItems::SetSortType(TkxComboItemsSortType Value) {
    if (FSortType == Value) return;
    FSortType = Value;
    if (Value != icstNone) Sort();
}

// ---- the list

void TkxPopupImageListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    auto* combo = dynamic_cast<TkxCustomImageCombo*>(GetOwner());
    if (!combo) {
        TkxPopupListbox::DrawItem(Index, Rect, State);
        return;
    }
    TCanvas* canvas = GetCanvas();
    const Boolean selected = State.Contains(odSelected);
    if (combo->OnDrawItem) {
        TRect row = Rect;
        row.Left = 0;
        if (!selected) {
            canvas->GetBrush()->SetColor(GetColor());
            canvas->GetFont()->SetColor(GetFont()->GetColor());
            canvas->FillRect(row);
        }
        try {
            combo->OnDrawItem(combo, Index, row, State);
        } catch (...) {
            // A failing handler leaves its row as far as it got.
            return;
        }
    }
    // The row's object, not Index, leads to the item, because a sorted list box may hold its rows
    // in another order than FItemsEx.
    auto* item = Index >= 0 && Index < GetCount() ? dynamic_cast<TkxComboExItem*>(GetItems()->GetObjects(Index))
                                                  : nullptr;
    TRect r = Rect;
    if (item && item->GetIndent() != -1) {
        r.Left += item->GetIndent();
        r.Right += item->GetIndent();
    }
    TCustomImageList* images = combo->GetImages();
    if (!images || !item) {
        TkxPopupListbox::DrawItem(Index, r, State);
        return;
    }
    TRect fill = Rect;
    fill.Left = 0;
    String name;
    Integer index;
    if (selected) {
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
        name = item->GetSelectedImageName().empty() ? item->GetImageName() : item->GetSelectedImageName();
        index = item->GetSelectedImageIndex() == -1 ? item->GetImageIndex() : item->GetSelectedImageIndex();
    } else {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetFont()->SetColor(GetFont()->GetColor());
        name = item->GetImageName();
        index = item->GetImageIndex();
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(fill);
    // With an image rectangle 16 wide the text starts 21 to the right of r.Left. In a row 20 high
    // with text 13 high it starts 4 below the top, (20 - 13) / 2 + 1.
    const Integer textLeft = r.Left + combo->GetImageRect().Width() + 5;
    const Integer textTop = r.Top + (r.Height() - canvas->TextHeight(u"W")) / 2 + 1;
    canvas->TextRect(r, textLeft, textTop, item->GetDisplayedText());

    TRect imageRect = r;
    imageRect.Left = r.Left + 2;
    imageRect.Right = combo->GetImageWidth() != 0 ? r.Left + combo->GetImageWidth() + 2 : r.Left + images->GetWidth();
    const Integer found = combo->ResolveImage(name, index);
    // Background and text are drawn by now, so an item without a usable image still shows its
    // text.
    if (found < 0) return;
    if (combo->GetItemHeight() != 0 || combo->GetImageWidth() != 0) {
        TRect stretched = imageRect;
        stretched.Top += 1;
        stretched.Bottom -= 1;
        kxImageListDrawRect(images, found, canvas, stretched);
    } else {
        images->Draw(canvas, imageRect.Left, imageRect.Top + (imageRect.Height() - images->GetHeight()) / 2, found);
    }
}

// ---- the combo

TkxCustomImageCombo::TkxCustomImageCombo(TComponent* AOwner)
    : TkxDBCustomComboBox(AOwner), FItemsEx(std::make_unique<TkxComboExItems>(this)),
      FImageMargins(std::make_unique<TkxMargins>()) {
    SetLimitEditRect(true);
}

TkxCustomImageCombo::~TkxCustomImageCombo() {
    FItemsEx.reset();
    FImageMargins.reset();
}

void TkxCustomImageCombo::Loaded() {
    // RefreshDisplay returns at once while csLoading is set, so a value read with the form is
    // matched to its item only here, once the base has ended the loading state.
    TkxDBCustomComboBox::Loaded();
    RefreshDisplay();
}

// The combo does not own the image list. When the list is destroyed, the pointer is dropped and
// the text takes back the room the image had.
void TkxCustomImageCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        if (HandleAllocated()) SetEditRect();
        Invalidate();
    }
}

void TkxCustomImageCombo::SetItemsEx(TkxComboExItems* Value) {
    FItemsEx->Assign(Value);
    RefreshDisplay();
}

void TkxCustomImageCombo::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    SetEditRect();
    Invalidate();
}

void TkxCustomImageCombo::SetImageWidth(Integer Value) {
    if (FImageWidth == Value) return;
    FImageWidth = Value;
    Invalidate();
}

void TkxCustomImageCombo::SetNullTextDisplay(const String& Value) {
    if (FNullTextDisplay == Value) return;
    FNullTextDisplay = Value;
    Invalidate();
}

String TkxCustomImageCombo::GetValue() { return FValue; }

// Outside loading, EnableEdit comes before the assignment, since a DataChange arriving in between
// would set FValue from the field again.
void TkxCustomImageCombo::SetValue(const String& Value) {
    if (!GetComponentState().Contains(csLoading)) EnableEdit();
    FValue = Value;
    RefreshDisplay();
}

// Turns FValue into an item position. The comparison is exact, including case, against the stored
// text with FMapList set and the displayed text without; of duplicates the first wins. With the
// items 1/Open and 2/Closed, stored text first, a mapped value of 2 gives position 1 and the text
// Closed.
void TkxCustomImageCombo::RefreshDisplay() {
    if (GetComponentState().Contains(csLoading)) return;
    // No value is no item, even where an item (one just added, say) has an
    // empty text.
    if (FValue.empty()) {
        SetItemIndex(-1);
        return;
    }
    for (Integer i = 0; i < FItemsEx->GetCount(); ++i) {
        TkxComboExItem* item = FItemsEx->GetComboItem(i);
        if ((FMapList ? item->GetStoredText() : item->GetDisplayedText()) == FValue) {
            SetItemIndex(i);
            return;
        }
    }
    SetItemIndex(-1);
}

TkxComboExItem* TkxCustomImageCombo::CurrentItem() {
    const Integer index = GetItemIndex();
    return index >= 0 && index < FItemsEx->GetCount() ? FItemsEx->GetComboItem(index) : nullptr;
}

// Keeps position, FValue and text in step. The base sets the position first, since CurrentItem
// reads it back. A position without an item clears FValue, so a value RefreshDisplay cannot match
// does not survive the call.
void TkxCustomImageCombo::SetItemIndex(Integer Index) {
    TkxDBCustomComboBox::SetItemIndex(Index);
    TkxComboExItem* item = GetItemIndex() < 0 ? nullptr : CurrentItem();
    if (!item) {
        FValue.clear();
        return;
    }
    FValue = FMapList ? item->GetStoredText() : item->GetDisplayedText();
    SetText(item->GetDisplayedText());
}

Integer TkxCustomImageCombo::GetItemIndexFromText(const String& Text) {
    for (Integer i = 0; i < FItemsEx->GetCount(); ++i)
        if (FItemsEx->GetComboItem(i)->GetDisplayedText() == Text) return i;
    return -1;
}

// Goes from displayed to stored text. With FMapList set, a text no item displays gives an empty
// string; without it the text comes back unchanged. GetComboDisplay goes the other way by the same
// rules.
String TkxCustomImageCombo::GetComboValue(const String& DisplayText) {
    if (!FMapList) return DisplayText;
    const Integer i = GetItemIndexFromText(DisplayText);
    return i < 0 ? String() : FItemsEx->GetComboItem(i)->GetStoredText();
}

String TkxCustomImageCombo::GetComboDisplay(const String& Value) {
    if (!FMapList) return Value;
    for (Integer i = 0; i < FItemsEx->GetCount(); ++i)
        if (FItemsEx->GetComboItem(i)->GetStoredText() == Value) return FItemsEx->GetComboItem(i)->GetDisplayedText();
    return String();
}

void TkxCustomImageCombo::DataChange(TObject*) {
    if (PatchOn(1)) return;
    if (TField* field = GetField()) {
        // Its texts and images keep the field's alignment.
        SetAlignment(field->GetAlignment());
        if (!GetComponentState().Contains(csDesigning) && field->GetDataType() == ftString && GetMaxLength() == 0)
            SetMaxLength(field->GetSize());
        FValue = field->GetAsString();
        RefreshDisplay();
    } else {
        SetText(GetComponentState().Contains(csDesigning) ? GetName() : String());
    }
}

void TkxCustomImageCombo::UpdateData(TObject* Sender) {
    // The edit's own write: the combo box's check of typed texts against
    // its Items does not apply, the items are ItemsEx.
    TkxDBCustomEdit::UpdateData(Sender);
    // The field is read back after the write, so that FValue and the selected item follow what the
    // field now holds.
    if (TField* field = GetField()) {
        FValue = field->GetAsString();
        RefreshDisplay();
    }
}

// The sort runs before the rows are added, so they are added in the sorted order. The flag is
// cleared on failure too, as otherwise no later call would rebuild anything; DirtyListBox is
// cleared only after a complete fill.
void TkxCustomImageCombo::ApplyList() {
    if (FApplyingList) return;
    FApplyingList = true;
    try {
        if (!FListbox) ListBoxItemsNeeded();
        TStrings* rows = FListbox->GetItems();
        rows->Clear();
        if (!GetSorted()) FListbox->SetSorted(false);
        if (FItemsEx->GetSortType() != icstNone) FItemsEx->Sort();
        for (Integer i = 0; i < FItemsEx->GetCount(); ++i) {
            TkxComboExItem* item = FItemsEx->GetComboItem(i);
            rows->AddObject(item->GetDisplayedText(), item);
        }
    } catch (...) {
        FApplyingList = false;
        throw;
    }
    FApplyingList = false;
    DirtyListBox = false;
}

void TkxCustomImageCombo::CreateListBox() { FListbox = new TkxPopupImageListBox(this); }

// Measures on a bitmap of its own, so the combo's window is not needed. The row takes the larger
// of text height plus 3 and image height plus 2: text of 13 and images of 16 give 18.
Integer TkxCustomImageCombo::CalcItemHeight() {
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.GetCanvas()->GetFont()->Assign(GetFont());
    const Integer text = measure.GetCanvas()->TextHeight(u"A") + 3;
    return FImages ? std::max(FImages->GetHeight() + 2, text) : text;
}

void TkxCustomImageCombo::DropDown() { TkxDBCustomComboBox::DropDown(); }

// The open state and the chosen item are read before the base closes the list. The guard is tested
// after the base call and again after SetValue, because handlers run on the way may destroy the
// combo. OnCloseUp fires only for a list that was open, and after the value is set, so its handler
// sees the new value.
void TkxCustomImageCombo::CloseUp(Boolean Accept) {
    const Boolean wasOpen = IsDroppedDown();
    TkxComboExItem* chosen = nullptr;
    if (wasOpen && FListbox) {
        const Integer row = FListbox->GetItemIndex();
        if (row >= 0 && row < FListbox->GetCount())
            chosen = dynamic_cast<TkxComboExItem*>(FListbox->GetItems()->GetObjects(row));
    }
    TControlGuard alive(this);
    TkxDBCustomComboBox::CloseUp(Accept);
    if (!alive) return;
    if (Accept && chosen) SetValue(FMapList ? chosen->GetStoredText() : chosen->GetDisplayedText());
    if (!alive) return;
    if (wasOpen && OnCloseUp) OnCloseUp(this, Accept);
}

// ---- painting

TRect TkxCustomImageCombo::GetImageRect() {
    TRect r = GetClientRect();
    if (GetFrame()->IsFrameEffective()) {
        r.Left += 2;
        r.Top += 2;
    }
    // In a framed combo whose client area starts at 0, an image width of 16 gives 3 to 19; margins
    // then shrink it, 2 on the left and 2 on the right leaving 5 to 17. A set FImageWidth goes
    // before the image list's own width.
    r.Left += 1;
    r.Right = r.Left + (FImageWidth != 0 ? FImageWidth : (FImages ? FImages->GetWidth() : 0));
    r.Left += FImageMargins->GetLeft();
    r.Top += FImageMargins->GetTop();
    r.Right -= FImageMargins->GetRight();
    r.Bottom -= FImageMargins->GetBottom();
    return r;
}

// Gives the edit window its text area, moved right by the image's width plus 4, the same distance
// ShowText uses. It does nothing until the window and the button host exist. EM_SETRECTNP does not
// repaint, so SetImages and Notification call Invalidate themselves.
void TkxCustomImageCombo::SetEditRect() {
    if (!HandleAllocated() || !GetButtonHost()) return;
    TRect loc = CalcEditRect();
    if (GetFrame()->IsFrameEffective()) loc = Rect(loc.Left + 1, loc.Top + 1, loc.Right + 1, loc.Bottom + 1);
    if (FImages) loc.Left += GetImageRect().Width() + 4;
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

// Returns an index valid in FImages, or -1. A name counts only in a virtual image list, and there
// it replaces Index altogether: an unknown name is not retried by Index.
Integer TkxCustomImageCombo::ResolveImage(const String& Name, Integer Index) const {
    if (!FImages) return -1;
    Integer found = Index;
    if (!Name.empty())
        if (auto* named = dynamic_cast<TVirtualImageList*>(FImages)) found = named->GetIndexByName(Name);
    return found >= 0 && found < FImages->GetCount() ? found : -1;
}

void TkxCustomImageCombo::DrawItemImage(TCanvas* Canvas, TkxComboExItem* Item) {
    if (!FImages || !Item) return;
    const Integer index = ResolveImage(Item->GetImageName(), Item->GetImageIndex());
    if (index < 0) return;
    const TRect r = GetImageRect();
    if (FImageWidth != 0) {
        kxImageListDrawRect(FImages, index, Canvas, r);
        return;
    }
    HDC dc = Canvas->GetHandle();
    const Integer saved = SaveDC(dc);
    // The image is drawn at its own size, so the clip keeps it from running over the text where
    // margins make the rectangle smaller. RestoreDC removes the clip again.
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    FImages->Draw(Canvas, r.Left, r.Top + (r.Height() - FImages->GetHeight()) / 2, index);
    RestoreDC(dc, saved);
}

void TkxCustomImageCombo::Paint() {
    // The edit's own canvas, on the window being painted.
    TControlCanvas* canvas = TkxDBCustomEdit::FCanvas.get();
    if (!FImages || !canvas) return;
    DrawItemImage(canvas, CurrentItem());
}

void TkxCustomImageCombo::ShowText(TCanvas* Canvas, const TRect&, Integer, Integer, const String& Text,
                                   Boolean Transparent) {
    if (IsDroppedDown()) {
        Canvas->GetBrush()->SetColor(GetColor());
        Canvas->GetFont()->SetColor(GetFont()->GetColor());
    }
    TRect r = GetClientRect();
    if (FImages) r.Left += GetImageRect().Width() + 4;
    r.Top += 1;
    if (GetFrame()->IsFrameEffective()) {
        r.Left += 2;
        r.Top += 1;
    }
    TkxComboExItem* item = nullptr;
    String text;
    // In the paint-copy state the text handed in may belong to another record than the current
    // one, so the item is looked up by that text and CurrentItem is not asked. A text without an
    // item is still drawn, just without an image.
    if (kxInPaintCopyState(GetControlState())) {
        text = Text;
        const Integer i = GetItemIndexFromText(Text);
        if (i >= 0) item = FItemsEx->GetComboItem(i);
    } else if ((item = CurrentItem()) != nullptr) {
        text = item->GetDisplayedText();
    } else {
        text = FNullTextDisplay;
    }
    TAlignment alignment = GetEffectiveAlignment();
    if (UseRightToLeftAlignment() && alignment == taLeftJustify) alignment = taRightJustify;
    TkxWriteTextOptions options;
    if (Transparent) options.Include(wtoTransparent);
    kxWriteTextLinesT(Canvas, r, 1, 1, text, alignment, options);
    DrawItemImage(Canvas, item);
}

void TkxCustomImageCombo::DrawFocusRect(TCanvas* Canvas, const TRect& Rect) {
    Canvas->GetPen()->SetColor(clHighlight);
    TRect r = Rect;
    if (FImages) r.Left += GetImageRect().Right + 1;
    if (!IsVistaComboNonEditable()) Canvas->FrameRect(r);
    HDC dc = Canvas->GetHandle();
    // Fixed colours keep the dotted pattern independent of what earlier painting left in the
    // device context.
    SetTextColor(dc, ColorToRGB(clBlack));
    SetBkColor(dc, ColorToRGB(clWhite));
    Canvas->DrawFocusRect(r);
}

// The defaults of -1 match what Notify gives a new item; the two have to change together.
VELMORA_PUBLISHED(TkxComboExItem) {
    using Self = TkxComboExItem;
    r.Property(u"DisplayedText", &Self::GetDisplayedText, &Self::SetDisplayedText);
    r.Property(u"StoredText", &Self::GetStoredText, &Self::SetStoredText);
    r.Property(u"ImageIndex", &Self::GetImageIndex, &Self::SetImageIndex).Default(-1);
    r.Property(u"SelectedImageIndex", &Self::GetSelectedImageIndex, &Self::SetSelectedImageIndex).Default(-1);
    r.Property(u"ImageName", &Self::GetImageName, &Self::SetImageName);
    r.Property(u"SelectedImageName", &Self::GetSelectedImageName, &Self::SetSelectedImageName);
    r.Property(u"Indent", &Self::GetIndent, &Self::SetIndent).Default(-1);
}

VELMORA_PUBLISHED(TkxComboExItems) {
    using Self = TkxComboExItems;
    r.Property(u"SortType", &Self::GetSortType, &Self::SetSortType).Default(icstNone);
    r.Property(u"CaseSensitive", &Self::GetCaseSensitive, &Self::SetCaseSensitive).Default(false);
    r.Event(u"OnCompare", &Self::OnCompare);
}

VELMORA_PUBLISHED(TkxCustomImageCombo) {}

VELMORA_PUBLISHED(TkxImageCombo) {
    using Self = TkxImageCombo;
    PublishComboBoxMembers(r);
    r.Property(u"Images", &Self::GetImages, &Self::SetImages);
    r.Property(u"ItemsEx", &Self::GetItemsEx, &Self::SetItemsEx);
    r.Property(u"ImageWidth", &Self::GetImageWidth, &Self::SetImageWidth).Default(0);
    r.Property(u"ImageMargins", &Self::GetImageMargins, &Self::SetImageMargins);
    r.Property(u"NullTextDisplay", &Self::GetNullTextDisplay, &Self::SetNullTextDisplay);
    r.Property(u"Value", &Self::GetValue, &Self::SetValue);
    r.Event(u"OnDropDown", &Self::OnDropDown);
    r.Event(u"OnCloseUp", &Self::OnCloseUp);
    r.Event(u"OnDrawItem", &Self::OnDrawItem);
    r.Event(u"OnMeasureItem", &Self::OnMeasureItem);
}

// Registering the class lets a stored form create the combo from its class name.
VELMORA_INITIALIZATION(kximagecombo, 1150) {
    RegisterClasses({TkxImageCombo::StaticClass()});
}

} // namespace velmora
