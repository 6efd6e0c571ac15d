// TCustomListBox and TListBox: the class library's list box, a subclass of
// the "LISTBOX" window class (listboxwnd.h). Items is a string list over the
// window's rows (objects in the rows' data); the rows, selection and top row
// outlive a recreated window. Owner-drawn styles draw each row through
// DrawItem (OnDrawItem, else the standard row: the text on the row's
// colours) and, for rows of their own heights, ask MeasureItem
// (OnMeasureItem). A change of selection by the user fires OnClick; typing
// selects the first row that begins with what was typed in quick succession
// (AutoComplete).
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/ownerdraw.h"
#include "platform/controls/rowstrings.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"

#include <memory>
#include <vector>

namespace velmora {

// The border of a control: bsNone or bsSingle of the form border styles.
using TBorderStyle = TFormBorderStyle;

VELMORA_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw);

using TDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;

class TCustomListBox;

// The rows of a list box, read from and written to its window.
class TListBoxStrings : public TWindowRowStrings {
    VELMORA_CLASS(TListBoxStrings, TWindowRowStrings)
public:
    explicit TListBoxStrings(TCustomListBox* AListBox);

    void Put(Integer Index, const String& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Exchange(Integer Index1, Integer Index2) override;
    void Move(Integer CurIndex, Integer NewIndex) override;
    void Clear() override;

protected:
    Integer SavedCount() const override;
    String SavedText(Integer Index) const override;
    Integer AddSaved(const String& S) override;
    void InsertSaved(Integer Index, const String& S) override;

private:
    TCustomListBox* FListBox;
};

class TCustomListBox : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TCustomListBox, TWinControl)
    VELMORA_MESSAGE_MAP(TCustomListBox)
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    Integer GetCount() const;
    void AddItem(const String& Item, TObject* AObject);
    void Clear();
    void ClearSelection();
    void SelectAll();
    void DeleteSelected();
    void CopySelection(TCustomListBox* Destination);
    void MoveSelection(TCustomListBox* Destination);

    // The selected row (single selection) or the row with the focus
    // (multiple selection); -1 for none.
    Integer GetItemIndex();
    void SetItemIndex(Integer Value);
    Integer GetTopIndex();
    void SetTopIndex(Integer Value);
    Integer GetItemHeight();
    void SetItemHeight(Integer Value);
    bool GetSelected(Integer Index);
    void SetSelected(Integer Index, bool Value);
    Integer GetSelCount();
    // The row at a client point; -1 when Existing and no row is there, else
    // the row past the last one.
    Integer ItemAtPos(TPoint Pos, bool Existing);
    TRect ItemRect(Integer Index);

    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    bool GetAutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    Integer GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    TCanvas* GetCanvas() const { return FCanvas.get(); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    friend class TListBoxStrings;

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // One row: OnDrawItem when assigned, else the standard look.
    virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(Integer Index, Integer& Height);
    void KeyPress(Char& Key) override;

    // The rows' data; a descendant that keeps more in it wraps the object.
    virtual std::uintptr_t GetItemData(Integer Index);
    virtual void SetItemData(Integer Index, std::uintptr_t AData);
    virtual TObject* InternalGetObject(Integer Index);
    virtual void InternalSetObject(Integer Index, TObject* AObject);
    virtual void DeleteString(Integer Index);
    virtual void ResetContent();
    bool IsOwnerDrawn() const { return FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable; }

    void CNCommand(TWMCommand& Message);
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);
    void CNCtlColor(TWMCtlColor& Message);

    // The published members TListBox and its kin share.
    template <class T>
    static void PublishListMembers(TPublishedBuilder<T>& r) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"AutoComplete", &T::GetAutoComplete, &T::SetAutoComplete).Default(true);
        r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
        r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered).Default(false);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"ExtendedSelect", &T::GetExtendedSelect, &T::SetExtendedSelect).Default(true);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
        r.Property(u"IntegralHeight", &T::GetIntegralHeight, &T::SetIntegralHeight).Default(false);
        r.Property(u"ItemHeight", &T::GetItemHeight, &T::SetItemHeight).Default(16);
        r.Property(u"Items", &T::GetItems, &T::SetItems);
        r.Property(u"MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect).Default(false);
        r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentDoubleBuffered", &T::GetParentDoubleBuffered, &T::SetParentDoubleBuffered)
            .Default(true);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
        r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
        r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsShowHintStored);
        r.Property(u"Sorted", &T::GetSorted, &T::SetSorted).Default(false);
        r.Property(u"Style", &T::GetStyle, &T::SetStyle).Default(lbStandard);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"TabWidth", &T::GetTabWidth, &T::SetTabWidth).Default(0);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        controlpublish::WindowedLook(r);
        r.Event(u"OnClick", &T::OnClick);
        r.Event(u"OnContextPopup", &T::OnContextPopup);
        r.Event(u"OnDblClick", &T::OnDblClick);
        r.Event(u"OnDrawItem", &T::OnDrawItem);
        r.Event(u"OnEnter", &T::OnEnter);
        r.Event(u"OnExit", &T::OnExit);
        r.Event(u"OnKeyDown", &T::OnKeyDown);
        r.Event(u"OnKeyPress", &T::OnKeyPress);
        r.Event(u"OnKeyUp", &T::OnKeyUp);
        r.Event(u"OnMeasureItem", &T::OnMeasureItem);
        r.Event(u"OnMouseDown", &T::OnMouseDown);
        r.Event(u"OnMouseEnter", &T::OnMouseEnter);
        r.Event(u"OnMouseLeave", &T::OnMouseLeave);
        r.Event(u"OnMouseMove", &T::OnMouseMove);
        r.Event(u"OnMouseUp", &T::OnMouseUp);
    }

private:
    // The rows while there is no window.
    struct TSavedRow {
        String Text;
        std::uintptr_t Data = 0;
        bool Selected = false;
    };
    std::unique_ptr<TListBoxStrings> FItems;
    std::unique_ptr<TCanvas> FCanvas;
    std::vector<TSavedRow> FSaved;
    bool FHasSaved = false;
    Integer FSavedIndex = -1;
    Integer FSavedTop = 0;
    TListBoxStyle FStyle = lbStandard;
    TBorderStyle FBorderStyle = bsSingle;
    bool FSorted = false;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FIntegralHeight = false;
    bool FAutoComplete = true;
    Integer FItemHeight = 16;
    Integer FTabWidth = 0;
    String FFilter;
    Cardinal FLastTime = 0;
};

class TListBox : public TCustomListBox {
    VELMORA_CLASS_PUBLISHED(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

} // namespace velmora
