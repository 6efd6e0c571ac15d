// TCheckListBox: a list box whose rows carry a check box each. The list is
// owner-drawn (the standard style becomes owner-drawn with rows of the
// font's height): each row shows its box, then its text as a list box row
// (OnDrawItem draws the text part when assigned). Space on the focused row
// and a click on a row's box toggle it (unchecked, checked, and grayed when
// AllowGrayed, as a check box does) and fire OnClickCheck. A disabled row
// (ItemEnabled false) is grayed and does not toggle; a header row shows its
// text on the header colours, without a box. The check state of each row
// moves with the row (Exchange, Move, sorting) and outlives a recreated
// window; the rows' objects stay the program's.
#pragma once

#include "platform/controls/checkbox.h"
#include "platform/controls/listbox.h"

#include <memory>
#include <vector>

namespace velmora {

class TCheckListBox : public TCustomListBox {
    VELMORA_CLASS_PUBLISHED(TCheckListBox, TCustomListBox)
    VELMORA_MESSAGE_MAP(TCheckListBox)
public:
    explicit TCheckListBox(TComponent* AOwner);
    ~TCheckListBox() override;

    bool GetChecked(Integer Index);
    void SetChecked(Integer Index, bool Value);
    TCheckBoxState GetState(Integer Index);
    void SetState(Integer Index, TCheckBoxState Value);
    bool GetItemEnabled(Integer Index);
    void SetItemEnabled(Integer Index, bool Value);
    bool GetHeader(Integer Index);
    void SetHeader(Integer Index, bool Value);
    void CheckAll(TCheckBoxState AState, bool AllowGrayed = true, bool AllowDisabled = true);

    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TColor GetHeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    TColor GetHeaderBackgroundColor() const { return FHeaderBackgroundColor; }
    void SetHeaderBackgroundColor(TColor Value);

    // The user toggled a row (space or a click on its box).
    TNotifyEvent OnClickCheck;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    virtual void ClickCheck();
    // The user's toggle of a row, when it may toggle.
    void ToggleClickCheck(Integer Index);

    TObject* InternalGetObject(Integer Index) override;
    void InternalSetObject(Integer Index, TObject* AObject) override;
    void DeleteString(Integer Index) override;
    void ResetContent() override;

    void CMFontChanged(TMessage& Message);

private:
    // What a row keeps besides its text: the program's object and the box.
    struct TCheckRow {
        TObject* Object = nullptr;
        TCheckBoxState State = cbUnchecked;
        bool Enabled = true;
        bool Header = false;
    };
    TCheckRow* FindRow(Integer Index);
    TCheckRow& Row(Integer Index);
    void FreeRow(TCheckRow* R);
    void CheckIndex(Integer Index);
    void InvalidateRow(Integer Index);
    TRect CheckRect(const TRect& ItemRect);
    // The box with its margins: the part of a row a click toggles.
    TRect BoxArea(const TRect& ItemRect);
    // The rows' height when the style leaves it to the list: the font's,
    // at least the box's.
    void ApplyStandardHeight();

    std::vector<std::unique_ptr<TCheckRow>> FRows; // every row's record, owned here
    bool FAllowGrayed = false;
    TColor FHeaderColor = clInfoText;
    TColor FHeaderBackgroundColor = clInfoBk;
};

} // namespace velmora
