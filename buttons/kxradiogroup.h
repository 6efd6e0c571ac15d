// A group box of owner-drawn radio buttons, one per line of Items, laid out
// in Columns (1 to 16; buttons fill a column before the next), and its
// data-aware face.
//
// The buttons are the group's own (never streamed): rebuilt when the items
// change, laid out after loading and on item, font, size, parent, column
// and indent changes, each taking the group's ButtonFrame, Indents, images
// and alignment. Arrow keys move between buttons; at either end of the
// group inside a grid they go back to the grid.
//
// TkxRadioGroup stores, for the selected button, line ItemIndex of Values
// (or of Items where Values has no line or an empty one) in its field, and
// selects the button whose value equals the field's text exactly; a text
// matching no button selects none while Value keeps it.
#pragma once

#include "buttons/kxclearbuttongroup.h"
#include "buttons/kxradiobutton.h"
#include "platform/classes/stringlist.h"
#include "platform/data/datalink.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxCustomRadioGroup;
class TkxController;
class TCustomImageList;

using TkxCreateRadioButton = std::function<void(TkxCustomRadioGroup* Sender, TkxRadioButton* RadioButton)>;

// The group's indents: a change lays the buttons out again.
class TkxRGWinButtonIndents : public TkxWinButtonIndents {
    VELMORA_CLASS_PUBLISHED(TkxRGWinButtonIndents, TkxWinButtonIndents)
public:
    using TkxWinButtonIndents::TkxWinButtonIndents;

protected:
    void Repaint(TWinControl* Control) override;
};

class TGroupButton;

class TkxCustomRadioGroup : public TkxCustomTransparentGroupBox {
    VELMORA_CLASS_PUBLISHED(TkxCustomRadioGroup, TkxCustomTransparentGroupBox)
    VELMORA_MESSAGE_MAP(TkxCustomRadioGroup)
public:
    explicit TkxCustomRadioGroup(TComponent* AOwner);
    ~TkxCustomRadioGroup() override;

    // The text colour the buttons take while the grid paints the group.
    TColor PaintCopyTextColor = clNone;
    // The group keeps the focus itself instead of passing it on.
    Boolean SkipSetChildFocus = false;
    // The background the data-aware group painted last, for its buttons.
    TColor LastBrushColor = clNone;
    // An arrow key is being handled by a button.
    Boolean InCNKeyDown = false;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    Integer GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer GetColumns() const { return FColumns; }
    void SetColumns(Integer Value);
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    TkxRGEditFrame* GetButtonFrame() const { return FButtonFrame.get(); }
    void SetButtonFrame(TkxRGEditFrame* Value);
    TkxRGWinButtonIndents* GetIndents() const { return FIndents.get(); }
    void SetIndents(TkxRGWinButtonIndents* Value) { FIndents->Assign(Value); }
    Boolean GetShowBorder() const { return FShowBorder; }
    void SetShowBorder(Boolean Value);
    Boolean GetShowGroupCaption() const { return FShowGroupCaption; }
    void SetShowGroupCaption(Boolean Value);
    Boolean GetShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(Boolean Value);
    Boolean GetTransparentActiveItem() const { return FTransparentActiveItem; }
    void SetTransparentActiveItem(Boolean Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetGlyphImages() const { return FGlyphImages; }
    void SetGlyphImages(TCustomImageList* Value);
    Boolean GetShowText() const { return FShowText; }
    void SetShowText(Boolean Value);
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    Boolean GetNoSpacing() const { return FNoSpacing; }
    void SetNoSpacing(Boolean Value);
    Boolean GetAnyClickToggles() const { return FAnyClickToggles; }
    void SetAnyClickToggles(Boolean Value) { FAnyClickToggles = Value; }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value);
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    Boolean GetArrowsModifySelection() const { return FArrowsModifySelection; }
    void SetArrowsModifySelection(Boolean Value) { FArrowsModifySelection = Value; }
    void SetTransparentProp(Boolean Value) { SetTransparent(Value); }

    Integer ButtonCount() const { return Integer(FButtons.size()); }
    TkxRadioButton* GetButton(Integer Index) const;
    // Some button holds the focus.
    Boolean ChildHasFocus();
    Boolean IsTransparent() override;
    virtual Boolean CanModify() { return true; }
    virtual Boolean HaveBorder();
    virtual Boolean StoreItemIndex() { return true; }
    bool ItemIndexStored() const { return const_cast<TkxCustomRadioGroup*>(this)->StoreItemIndex(); }
    void FlipChildren(bool) override {}
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetParent(TWinControl* AParent) override;

    TkxCreateRadioButton OnCreateRadioButton;

protected:
    friend class TGroupButton;
    friend class TkxRGWinButtonIndents;
    virtual void DoCreateRadioButton(TkxRadioButton* Button);
    void Paint() override;
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    void Resize() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void ArrangeButtons();
    void UpdateButtons();
    void SetButtonCount(Integer Count);
    void ItemsChange(TObject* Sender);
    void ButtonClick(TObject* Sender);
    void ButtonGone(TGroupButton* Button);
    virtual void Changed() {}

    void WMSetFocus(TMessage& Message);
    void CMEnter(TCMEnter& Message);
    void CMExit(TCMExit& Message);
    void CMFontChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);

    Boolean FFocused = false;

private:
    std::unique_ptr<TkxRGWinButtonIndents> FIndents;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxRGEditFrame> FButtonFrame;
    std::unique_ptr<TStringList> FItems;
    Integer FItemIndex = -1;
    Integer FColumns = 1;
    Boolean FReading = false;
    Boolean FUpdating = false;
    Boolean FShowBorder = true;
    Boolean FShowGroupCaption = true;
    Boolean FShowFocusRect = true;
    Boolean FTransparentActiveItem = false;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FGlyphImages = nullptr;
    std::vector<TGroupButton*> FButtons;
    Boolean FShowText = true;
    Boolean FWordWrap = false;
    TAlignment FAlignment = taRightJustify;
    Boolean FNoSpacing = false;
    Boolean FAnyClickToggles = false;
    Boolean FDisableThemes = false;
    TkxController* FController = nullptr;
    Boolean FArrowsModifySelection = false;
};

class TkxRadioGroup : public TkxCustomRadioGroup {
    VELMORA_CLASS_PUBLISHED(TkxRadioGroup, TkxCustomRadioGroup)
    VELMORA_MESSAGE_MAP(TkxRadioGroup)
public:
    explicit TkxRadioGroup(TComponent* AOwner);
    ~TkxRadioGroup() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    Boolean GetReadOnly() const { return FDataLink->GetReadOnly(); }
    void SetReadOnly(Boolean Value) { FDataLink->SetReadOnly(Value); }
    TField* GetField() const { return FDataLink->GetField(); }
    TStrings* GetValues() const { return FValues.get(); }
    void SetValues(TStrings* Value);
    const String& GetValue() const { return FValue; }
    void SetValue(const String& Value);
    // Line Index of Values when it has one that is not empty, else of Items.
    String GetButtonValue(Integer Index) const;
    // The caption of the first button whose value is Value (exactly).
    String GetDisplayValue(const String& Value) const;
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }

    Boolean CanModify() override;
    Boolean StoreItemIndex() override { return GetDataSource() == nullptr; }
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The control's own rule, whatever field the group shows: its buttons'
    // captions are texts, whatever values they stand for.
    bool UseRightToLeftAlignment() override;

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void Click() override;
    void KeyPress(Char& Key) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DataChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    void CMExit(TCMExit& Message);
    void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TStringList> FValues;
    String FValue;
    Boolean FInSetValue = false;
};

class TkRadioGroup : public TkxCustomRadioGroup {
    VELMORA_CLASS_PUBLISHED(TkRadioGroup, TkxCustomRadioGroup)
public:
    explicit TkRadioGroup(TComponent* AOwner) : TkxCustomRadioGroup(AOwner) {}
};

} // namespace velmora
