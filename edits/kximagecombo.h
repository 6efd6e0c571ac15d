// The image combo: a combo box whose entries are collection items (ItemsEx)
// with a shown text, a stored value, an image by index or by name, an image
// for the selected row and an indent. The edit shows the current item's
// image left of its text and the drop-down draws every row with its image.
// The combo's value (Value) is the current item's stored text with MapList,
// else its shown text; bound to a field it reads and writes that value. A
// value that names no item shows NullTextDisplay and no image.
#pragma once

#include "edits/kxdbcomb.h"
#include "foundation/kxtypes.h"
#include "platform/classes/collection.h"

#include <functional>
#include <memory>

namespace velmora {

class TCustomImageList;
class TkxComboExItem;
class TkxComboExItems;
class TkxCustomImageCombo;

VELMORA_ENUM(TkxComboItemsSortType, icstNone, icstDisplayedText, icstStoredText);
using TkxComboItemsCompareEvent =
    std::function<Integer(TkxComboExItems* List, TkxComboExItem* Item1, TkxComboExItem* Item2)>;
using TkxImageComboCloseUpEvent = std::function<void(TObject* Sender, Boolean Select)>;

class TkxComboExItem : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TkxComboExItem, TCollectionItem)
public:
    explicit TkxComboExItem(TCollection* Collection) : TCollectionItem(Collection) {}

    // From another item: all seven properties.
    void Assign(TPersistent* Source) override;
    // The shown text, or the inherited name when it is empty.
    String GetDisplayName() const override;
    void SetIndex(Integer Value) override;

    const String& GetDisplayedText() const { return FDisplayedText; }
    virtual void SetDisplayedText(const String& Value) { FDisplayedText = Value; }
    const String& GetStoredText() const { return FStoredText; }
    virtual void SetStoredText(const String& Value) { FStoredText = Value; }
    Integer GetImageIndex() const { return FImageIndex; }
    // The selected image follows while it was none or the same image.
    virtual void SetImageIndex(Integer Value);
    Integer GetSelectedImageIndex() const { return FSelectedImageIndex; }
    virtual void SetSelectedImageIndex(Integer Value) { FSelectedImageIndex = Value; }
    const String& GetImageName() const { return FImageName; }
    virtual void SetImageName(const String& Value) { FImageName = Value; }
    const String& GetSelectedImageName() const { return FSelectedImageName; }
    void SetSelectedImageName(const String& Value) { FSelectedImageName = Value; }
    // -1: no indent.
    Integer GetIndent() const { return FIndent; }
    void SetIndent(Integer Value) { FIndent = Value; }

private:
    friend class TkxComboExItems;
    String FDisplayedText;
    String FStoredText;
    Integer FImageIndex = -1;
    Integer FSelectedImageIndex = -1;
    String FImageName;
    String FSelectedImageName;
    Integer FIndent = -1;
};

class TkxComboExItems : public TOwnedCollection {
    VELMORA_CLASS_PUBLISHED(TkxComboExItems, TOwnedCollection)
public:
    explicit TkxComboExItems(TkxCustomImageCombo* AOwner);

    TkxComboExItem* Add() { return static_cast<TkxComboExItem*>(TCollection::Add()); }
    TkxComboExItem* Insert(Integer Index) { return static_cast<TkxComboExItem*>(TCollection::Insert(Index)); }
    TkxComboExItem* GetComboItem(Integer Index) const { return static_cast<TkxComboExItem*>(GetItems(Index)); }

    // OnCompare when assigned, else the shown or stored texts in the
    // locale's order (case-insensitive unless CaseSensitive); 0 for icstNone.
    virtual Integer CompareItems(TkxComboExItem* Item1, TkxComboExItem* Item2);
    virtual void Sort();
    // Nothing for icstNone or fewer than two items.
    void CustomSort(const std::function<Integer(TkxComboExItem*, TkxComboExItem*)>& Compare);
    // The first item moves to Index2, then the second to Index1.
    void ExchangeItems(Integer Index1, Integer Index2);

    TkxComboItemsSortType GetSortType() const { return FSortType; }
    void SetSortType(TkxComboItemsSortType Value);
    Boolean GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(Boolean Value) { FCaseSensitive = Value; }
    TkxCustomImageCombo* Combo() const { return FCombo; }

    TkxComboItemsCompareEvent OnCompare;

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
    void Update(TCollectionItem* Item) override;

private:
    void QuickSort(Integer L, Integer R, const std::function<Integer(TkxComboExItem*, TkxComboExItem*)>& Compare);

    TkxCustomImageCombo* FCombo;
    TkxComboItemsSortType FSortType = icstNone;
    Boolean FCaseSensitive = false;
    Boolean FSorting = false;
};

// The drop-down of the image combo: every row with its item's image (the
// selected image on the selected row), its indent and its shown text.
class TkxPopupImageListBox : public TkxPopupListbox {
    VELMORA_CLASS(TkxPopupImageListBox, TkxPopupListbox)
public:
    explicit TkxPopupImageListBox(TComponent* AOwner) : TkxPopupListbox(AOwner) {}

    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
};

class TkxCustomImageCombo : public TkxDBCustomComboBox {
    VELMORA_CLASS_PUBLISHED(TkxCustomImageCombo, TkxDBCustomComboBox)
public:
    explicit TkxCustomImageCombo(TComponent* AOwner);
    ~TkxCustomImageCombo() override;

    // ---- values
    virtual String GetValue();
    void SetValue(const String& Value) override;
    // The first item whose value (stored text with MapList, shown text
    // without) is Value becomes current; none: no item.
    void RefreshDisplay();
    void SetItemIndex(Integer Index) override;
    virtual Integer GetItemIndexFromText(const String& Text);
    String GetComboValue(const String& DisplayText) override;
    String GetComboDisplay(const String& Value) override;
    // The current item, or nil.
    TkxComboExItem* CurrentItem();

    // ---- the drop-down
    void ApplyList() override;
    void CreateListBox() override;
    Integer CalcItemHeight() override;
    void DropDown() override;
    void CloseUp(Boolean Accept) override;

    // ---- painting
    Boolean CustomDraw() override { return true; }
    virtual TRect GetImageRect();
    void SetEditRect() override;
    void Paint() override;
    void ShowText(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text,
                  Boolean Transparent) override;
    void DrawFocusRect(TCanvas* Canvas, const TRect& Rect) override;
    // The index in Images of an image given by name (when set) or index;
    // -1 when there is none.
    Integer ResolveImage(const String& Name, Integer Index) const;

    // ---- data
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;

    // ---- properties
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TkxComboExItems* GetItemsEx() const { return FItemsEx.get(); }
    void SetItemsEx(TkxComboExItems* Value);
    Integer GetImageWidth() const { return FImageWidth; }
    virtual void SetImageWidth(Integer Value);
    TkxMargins* GetImageMargins() const { return FImageMargins.get(); }
    void SetImageMargins(TkxMargins* Value) { FImageMargins->Assign(Value); }
    const String& GetNullTextDisplay() const { return FNullTextDisplay; }
    void SetNullTextDisplay(const String& Value);

    TkxImageComboCloseUpEvent OnCloseUp;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The item's image in the image rectangle: stretched when ImageWidth is
    // set, else at its own size at the left, centred and clipped.
    void DrawItemImage(TCanvas* Canvas, TkxComboExItem* Item);

    std::unique_ptr<TkxComboExItems> FItemsEx;
    TCustomImageList* FImages = nullptr;
    String FValue;
    String FNullTextDisplay;
    Integer FImageWidth = 0;
    std::unique_ptr<TkxMargins> FImageMargins;

private:
    friend class TkxComboExItems;
    Boolean FApplyingList = false;
};

class TkxImageCombo : public TkxCustomImageCombo {
    VELMORA_CLASS_PUBLISHED(TkxImageCombo, TkxCustomImageCombo)
public:
    explicit TkxImageCombo(TComponent* AOwner) : TkxCustomImageCombo(AOwner) {}
};

} // namespace velmora
