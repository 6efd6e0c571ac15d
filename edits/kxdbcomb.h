// The data-aware combo box: an edit with a drop-down button whose drop-down
// is a separate top-level list window (TkxPopupListbox) that never takes the
// focus; the combo keeps it and forwards keys to the list. Items may map
// display texts to stored values (MapList: "display<TAB>stored"), the list
// may show both parts (TwoColumnDisplay), the history's most recently used
// entries head the list, and the list searches while the user types. One
// thread mouse hook, shared by all combo boxes and counted by the combos
// alive, closes an open list on a left click outside it and its combo.
#pragma once

#include "edits/kxdotdot.h"
#include "edits/kxhistorylist.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/controls/stylehooks.h"

#include <functional>
#include <memory>

namespace velmora {

class TkxDBCustomComboBox;

using TkxComboCloseUpEvent = std::function<void(TObject* Sender, Boolean Select)>;
using TkxAddHistoryItemEvent = std::function<void(TObject* Sender, const String& Value, Boolean& Accept)>;

// Items: every change marks the combo's list rows out of date.
class TkxComboStringList : public TStringList {
    VELMORA_CLASS(TkxComboStringList, TStringList)
public:
    explicit TkxComboStringList(TkxDBCustomComboBox* ACombo) : Combo(ACombo) {}
    virtual Boolean ListBoxReady();
    Integer Add(const String& S) override;
    Integer AddObject(const String& S, TObject* AObject) override;
    void Clear() override;
    void Delete(Integer Index) override;
    void Exchange(Integer Index1, Integer Index2) override;
    void Insert(Integer Index, const String& S) override;

    TkxDBCustomComboBox* Combo;

private:
    void Dirty();
};

class TkxPopupListbox : public TCustomListBox {
    VELMORA_CLASS(TkxPopupListbox, TCustomListBox)
    VELMORA_MESSAGE_MAP(TkxPopupListbox)
public:
    explicit TkxPopupListbox(TComponent* AOwner);

    TkxDBCustomComboBox* Combo() const;
    const String& GetSearchText() const { return FSearchText; }

    // The row drawing of the drop-down: the owner's OnDrawItem, the two
    // columns, or the standard row; the separator under the MRU rows.
    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
    // The standard look of a row (also what an owner-drawn row shows when
    // the combo's handler left it undrawn).
    void DrawDefaultItem(Integer Index, const TRect& Rect, TOwnerDrawState State);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void KeyPress(Char& Key) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void WMKeyDown(TWMKeyDown& Message);
    void WMMouseActivate(TMessage& Message);
    void WMLButtonDown(TWMLButtonDown& Message);
    void CNCommand(TMessage& Message);

private:
    String FSearchText;
    Cardinal FSearchTickCount = 0;
};

class TkxPopupListBoxStyleHook : public TListBoxStyleHook {
    VELMORA_CLASS(TkxPopupListBoxStyleHook, TListBoxStyleHook)
public:
    explicit TkxPopupListBoxStyleHook(TComponent* AControl) : TListBoxStyleHook(AControl) {}
};

class TkxDBCustomComboBox : public TkxDBCustomCombo {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomComboBox, TkxDBCustomCombo)
    VELMORA_MESSAGE_MAP(TkxDBCustomComboBox)
public:
    explicit TkxDBCustomComboBox(TComponent* AOwner);
    ~TkxDBCustomComboBox() override;

    // ---- values
    virtual void SetValue(const String& Value);
    String GetValue() { return GetStoredText(); }
    virtual Integer IndexOf(const String& S, Integer StartIndex);
    virtual void CreateListBox();
    Integer GetItemIndex();
    virtual void SetItemIndex(Integer Index);
    virtual Integer CalcItemHeight();
    virtual void DeleteItem(const String& Value, Boolean DeleteFromHistory);
    virtual void AddItem(const String& Value, Boolean AddToHistory);
    virtual void ClearHistory();
    virtual String GetComboValue(const String& DisplayText);
    virtual String GetComboDisplay(const String& Value);
    virtual void ApplyList();
    void ListBoxItemsNeeded();
    void SetComboText(const String& S);

    // ---- the drop-down
    void DropDown() override;
    void CloseUp(Boolean Accept) override;
    Boolean IsDroppedDown() override { return FListVisible; }
    void SetDroppedDown(Boolean Value);
    Boolean MouseEditable() override;
    Boolean Editable() override;
    Boolean OwnerDraw() override;
    String GetStoredText() override;
    Boolean GetFieldMapText(const String& Value, String& MapText) override;
    void ShowText(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text,
                  Boolean Transparent) override;
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void Reset() override;
    TCanvas* GetCanvas();
    // The list's hand-back after its type-ahead search.
    void ProcessSearchKey(Char Key, Integer Found, Integer OldIndex, const String& SearchText,
                          const String& RowText);

    // ---- properties
    void SetStyle(TkxDBLookupComboStyle Value) override;
    Boolean GetMapList() const { return FMapList; }
    void SetMapList(Boolean Value) { FMapList = Value; }
    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    Integer GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
    Integer GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value) { FItemHeight = Value; }
    Integer GetDropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(Integer Value) { FDropDownWidth = Value; }
    Boolean GetAllowClearKey() const { return FAllowClearKey; }
    void SetAllowClearKey(Boolean Value) { FAllowClearKey = Value; }
    Boolean GetAutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(Boolean Value) { FAutoDropDown = Value; }
    Boolean GetShowMatchText() const { return FShowMatchText; }
    void SetShowMatchText(Boolean Value) { FShowMatchText = Value; }
    Boolean GetDisableDropDownList() const { return FDisableDropDownList; }
    void SetDisableDropDownList(Boolean Value) { FDisableDropDownList = Value; }
    Integer GetColumn1Width() const { return FColumn1Width; }
    void SetColumn1Width(Integer Value) { FColumn1Width = Value; }
    Boolean GetTwoColumnDisplay() const { return FTwoColumnDisplay; }
    void SetTwoColumnDisplay(Boolean Value) { FTwoColumnDisplay = Value; }
    Boolean GetSorted() const { return FItems->GetSorted(); }
    void SetSorted(Boolean Value) { FItems->SetSorted(Value); }
    TkxHistoryList* GetHistoryList() const { return FHistoryList.get(); }
    void SetHistoryList(TkxHistoryList* Value) { FHistoryList->Assign(Value); }
    TkxPopupListbox* GetListbox() const { return FListbox; }

    TNotifyEvent OnDropDown;
    TkxComboCloseUpEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TkxAddHistoryItemEvent OnAddHistoryItem;

    Boolean DoSelChange = false;
    Boolean DirtyListBox = false;
    Boolean InAutoDropDown = false;

    // Whether the shared mouse hook is installed (for tests and the hook's
    // own bookkeeping).
    static Boolean MouseHookInstalled();

protected:
    // The published members the combo box faces share; those of the list's
    // own rows (Items, ItemIndex, Sorted, the two columns, the history) and
    // the events are each face's own.
    template <class T>
    static void PublishComboBoxMembers(TPublishedBuilder<T>& r) {
        PublishEditMembers(r);
        r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
        r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
        r.Property(u"DisableThemes", &T::GetDisableThemes, &T::SetDisableThemes).Default(false);
        r.Property(u"Frame", &T::GetFrame, &T::SetFrame);
        r.Property(u"Controller", &T::GetController, &T::SetController);
        r.Property(u"Picture", &T::GetPicture, &T::SetPicture).Stored(&T::StorePictureProperty);
        r.Property(u"UnboundAlignment", &T::GetUnboundAlignment, &T::SetUnboundAlignment).Default(taLeftJustify);
        r.Property(u"Style", &T::GetStyle, &T::SetStyle);
        r.Property(u"MapList", &T::GetMapList, &T::SetMapList);
        r.Property(u"AllowClearKey", &T::GetAllowClearKey, &T::SetAllowClearKey);
        r.Property(u"AutoDropDown", &T::GetAutoDropDown, &T::SetAutoDropDown).Default(false);
        r.Property(u"ShowMatchText", &T::GetShowMatchText, &T::SetShowMatchText).Default(false);
        r.Property(u"ButtonStyle", &T::GetButtonStyle, &T::SetButtonStyle).Default(cbsDownArrow);
        r.Property(u"ButtonEffects", &T::GetButtonEffects, &T::SetButtonEffects);
        r.Property(u"ButtonWidth", &T::GetButtonWidth, &T::SetButtonWidth).Default(0);
        r.Property(u"ButtonGlyph", &T::GetButtonGlyph, &T::SetButtonGlyph).Stored(&T::IsButtonGlyphStored);
        r.Property(u"DisableDropDownList", &T::GetDisableDropDownList, &T::SetDisableDropDownList).Default(false);
        r.Property(u"DropDownCount", &T::GetDropDownCount, &T::SetDropDownCount);
        r.Property(u"DropDownWidth", &T::GetDropDownWidth, &T::SetDropDownWidth).Default(0);
        r.Property(u"ItemHeight", &T::GetItemHeight, &T::SetItemHeight);
    }

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void WMPaste(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMClear(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void CMCancelMode(TMessage& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CNKeyDown(TWMKeyDown& Message);

    // Hands the character of the Escape key that closed the list to the
    // list instead of the edit.
    void PassEscapeCharacterToList();
    // Selects a row from the keyboard: the record goes into edit mode first.
    Boolean SelectRowFromKeyboard(Integer Row);
    Integer MRUCount() const;
    Integer RowCount() const;
    String RowText(Integer Row) const;

    Boolean FMapList = false;
    std::unique_ptr<TkxComboStringList> FItems;
    Integer FDropDownCount = 8;
    Integer FItemHeight = 0;
    TkxPopupListbox* FListbox = nullptr;
    Boolean FListVisible = false;
    Boolean FNoKeysEnteredYet = false;
    Boolean FAllowClearKey = false;
    Integer FItemIndex = -1;
    TCanvas* FCanvas = nullptr;
    Integer FDropDownWidth = 0;
    Boolean FAutoDropDown = false;
    Boolean FShowMatchText = false;
    std::unique_ptr<TkxHistoryList> FHistoryList;
    Boolean LastShowHint = false;
    String PreDropDownText;
    Boolean FDisableDropDownList = false;
    Integer FColumn1Width = 0;
    Boolean FTwoColumnDisplay = false;
};

class TkxDBComboBox : public TkxDBCustomComboBox {
    VELMORA_CLASS_PUBLISHED(TkxDBComboBox, TkxDBCustomComboBox)
public:
    explicit TkxDBComboBox(TComponent* AOwner) : TkxDBCustomComboBox(AOwner) {}
};

} // namespace velmora
