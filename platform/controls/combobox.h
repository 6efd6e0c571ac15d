// TCustomComboBox and TComboBox: the class library's combo box, a subclass of
// the "COMBOBOX" window class (combownd.h). Items is a string list over the
// window's rows (objects in the rows' data); the rows, the chosen row and the
// text outlive a recreated window. The keys typed in the edit field reach
// the control first (OnKeyDown, OnKeyPress), then the combo's own handling.
//
// Events: a choice by the user fires OnChange, then OnSelect (and OnClick);
// typing in the edit fires OnChange; OnDropDown fires before the list shows
// and OnCloseUp after it is gone. Owner-drawn styles draw each row and the
// field through DrawItem (OnDrawItem, else the standard row) and, for rows of
// their own heights, ask MeasureItem (OnMeasureItem). AutoComplete completes
// the typed text from the rows (editable styles) or selects the row that
// begins with what was typed in quick succession (drop-down lists).
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/ownerdraw.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/canvas.h"

#include <memory>
#include <vector>

namespace velmora {

VELMORA_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);

class TCustomComboBox;

// The rows of a combo box, read from and written to its window.
class TComboBoxStrings : public TWindowRowStrings {
    VELMORA_CLASS(TComboBoxStrings, TWindowRowStrings)
public:
    explicit TComboBoxStrings(TCustomComboBox* ACombo);

    void Put(Integer Index, const String& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;

protected:
    Integer SavedCount() const override;
    String SavedText(Integer Index) const override;
    Integer AddSaved(const String& S) override;
    void InsertSaved(Integer Index, const String& S) override;

private:
    TCustomComboBox* FCombo;
};

class TCustomComboBox : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TCustomComboBox, TWinControl)
    VELMORA_MESSAGE_MAP(TCustomComboBox)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    // The focus in the combo's window or in its edit.
    bool Focused() override;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    void AddItem(const String& Item, TObject* AObject);
    void Clear();
    void ClearSelection();
    void DeleteSelected();
    void SelectAll();

    // The chosen row, -1 for none.
    Integer GetItemIndex();
    void SetItemIndex(Integer Value);
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    // The rows the list shows before it scrolls.
    Integer GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(Integer Value);
    bool GetDroppedDown();
    void SetDroppedDown(bool Value);
    Integer GetDropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(Integer Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    // The most characters the user can type; 0 is no limit.
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetAutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    Cardinal GetAutoCompleteDelay() const { return FAutoCompleteDelay; }
    void SetAutoCompleteDelay(Cardinal Value) { FAutoCompleteDelay = Value; }
    bool GetAutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    // The rows' height: the font's for the standard styles, this value for
    // the owner-drawn ones (and the first measure of variable rows).
    Integer GetItemHeight();
    void SetItemHeight(Integer Value);
    TCanvas* GetCanvas() const { return FCanvas.get(); }

    // The edit field's selection; a drop-down list has none (0 and empty,
    // and writing changes nothing).
    Integer GetSelStart();
    void SetSelStart(Integer Value);
    Integer GetSelLength();
    void SetSelLength(Integer Value);
    String GetSelText();
    void SetSelText(const String& Value);

    // The windows inside the combo (null while there is no window).
    HWND GetEditHandle() const { return FEditHandle; }
    HWND GetListHandle() const { return FListHandle; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    friend class TComboBoxStrings;

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void KeyPress(Char& Key) override;

    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // One row, or the field (Index -1 or odComboBoxEdit in State): OnDrawItem
    // when assigned, else the standard look.
    virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(Integer Index, Integer& Height);
    bool IsOwnerDrawn() const { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
    bool IsEditable() const { return FStyle == csDropDown || FStyle == csSimple; }

    void CNCommand(TWMCommand& Message);
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);
    void CNCtlColor(TWMCtlColor& Message);
    void CMFontChanged(TMessage& Message);
    void CMRecreateWnd(TMessage& Message);

    // The published members TComboBox and its kin share.
    template <class T> static void PublishComboMembers(TPublishedBuilder<T>& r) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"AutoComplete", &T::GetAutoComplete, &T::SetAutoComplete).Default(true);
        r.Property(u"AutoCompleteDelay", &T::GetAutoCompleteDelay, &T::SetAutoCompleteDelay)
            .Default(Cardinal(500));
        r.Property(u"AutoDropDown", &T::GetAutoDropDown, &T::SetAutoDropDown).Default(false);
        r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
        r.Property(u"CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered).Default(false);
        r.Property(u"DropDownCount", &T::GetDropDownCount, &T::SetDropDownCount).Default(8);
        r.Property(u"DropDownWidth", &T::GetDropDownWidth, &T::SetDropDownWidth).Default(0);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
        r.Property(u"ItemHeight", &T::GetItemHeight, &T::SetItemHeight).Default(16);
        // the rows before the chosen one, so that a form file reads them first
        r.Property(u"Items", &T::GetItems, &T::SetItems);
        r.Property(u"ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1);
        r.Property(u"MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
        r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentDoubleBuffered", &T::GetParentDoubleBuffered, &T::SetParentDoubleBuffered)
            .Default(true);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
        r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
        r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsShowHintStored);
        r.Property(u"Sorted", &T::GetSorted, &T::SetSorted).Default(false);
        r.Property(u"Style", &T::GetStyle, &T::SetStyle).Default(csDropDown);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"Text", &T::GetText, &T::SetText);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        controlpublish::WindowedLook(r);
        r.Event(u"OnChange", &T::OnChange);
        r.Event(u"OnClick", &T::OnClick);
        r.Event(u"OnCloseUp", &T::OnCloseUp);
        r.Event(u"OnContextPopup", &T::OnContextPopup);
        r.Event(u"OnDblClick", &T::OnDblClick);
        r.Event(u"OnDrawItem", &T::OnDrawItem);
        r.Event(u"OnDropDown", &T::OnDropDown);
        r.Event(u"OnEnter", &T::OnEnter);
        r.Event(u"OnExit", &T::OnExit);
        r.Event(u"OnKeyDown", &T::OnKeyDown);
        r.Event(u"OnKeyPress", &T::OnKeyPress);
        r.Event(u"OnKeyUp", &T::OnKeyUp);
        r.Event(u"OnMeasureItem", &T::OnMeasureItem);
        r.Event(u"OnMouseEnter", &T::OnMouseEnter);
        r.Event(u"OnMouseLeave", &T::OnMouseLeave);
        r.Event(u"OnSelect", &T::OnSelect);
    }

private:
    struct TSavedRow {
        String Text;
        std::uintptr_t Data = 0;
    };
    void EditWndProc(TMessage& Message);
    // Completes the typed text in the edit from the first row it begins;
    // answers whether the key was used.
    bool CompleteEdit(Char Key);
    void ApplyDropDownCount();

    std::unique_ptr<TComboBoxStrings> FItems;
    std::unique_ptr<TCanvas> FCanvas;
    std::vector<TSavedRow> FSaved;
    Integer FSavedIndex = -1;
    TComboBoxStyle FStyle = csDropDown;
    Integer FDropDownCount = 8;
    Integer FDropDownWidth = 0;
    bool FSorted = false;
    Integer FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
    bool FAutoComplete = true;
    Cardinal FAutoCompleteDelay = 500;
    bool FAutoDropDown = false;
    Integer FItemHeight = 16;
    HWND FEditHandle = nullptr;
    HWND FListHandle = nullptr;
    TFNWndProc FEditInstance = nullptr;
    TFNWndProc FDefEditProc = nullptr;
    String FFilter;
    Cardinal FLastTime = 0;
};

class TComboBox : public TCustomComboBox {
    VELMORA_CLASS_PUBLISHED(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

} // namespace velmora
