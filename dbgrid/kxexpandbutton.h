// TkxExpandButton: the plus/minus button a grid shows in a cell (named in a
// field's "CustomEdit" control-type line) that opens a detail control,
// usually another TkxDBGrid, inside the current row of its parent grid.
//
// Contract: expanded is checked, collapsed unchecked. Expanding moves the
// detail into the parent grid under the button, grows the row (and shifts
// the data rows up when the detail would not fit); collapsing hides the
// detail and gives the parent back its row height, row offset and current
// row, also when an event handler raises on the way (the error is raised
// afterwards). Moving to another record collapses. The detail is not owned.
#pragma once

#include "buttons/kxcheckbox.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"

#include <exception>
#include <functional>
#include <memory>

namespace velmora {

class TDataSet;
class TImageList;
class TkxCustomDBGrid;
class TkxExpandButton;

// The expansion could not bring the record to the row it was asked for.
class EkxExpandError : public Exception {
public:
    explicit EkxExpandError(const String& Msg) : Exception(Msg) {}
};

using TkxCheckVisibleButton = std::function<void(TkxExpandButton* Sender, TDataSet* DataSet, Boolean& AShowExpand)>;

// Offsets added to the detail's position under the button.
class TkxExpandGridIndents : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxExpandGridIndents, TPersistent)
public:
    explicit TkxExpandGridIndents(TWinControl* AWinControl = nullptr) : FWinControl(AWinControl) {}
    Integer GetX() const { return FIndentX; }
    void SetX(Integer Value) { FIndentX = Value; }
    Integer GetY() const { return FIndentY; }
    void SetY(Integer Value) { FIndentY = Value; }
    void Assign(TPersistent* Source) override;

private:
    TWinControl* FWinControl;
    Integer FIndentX = 0;
    Integer FIndentY = 0;
};

class TkxExpandButton : public TkxDBCustomCheckBox {
    VELMORA_CLASS_PUBLISHED(TkxExpandButton, TkxDBCustomCheckBox)
    VELMORA_MESSAGE_MAP(TkxExpandButton)
public:
    explicit TkxExpandButton(TComponent* AOwner);
    ~TkxExpandButton() override;

    // ---- new virtual operations, in slot order
    virtual void DoBeforeExpand();
    virtual void DoBeforeCollapse();
    virtual void DoAfterExpand();
    virtual void DoAfterCollapse();

    // ---- properties
    TWinControl* GetGrid() const { return FGrid; }
    // Hides the detail and, for a TkxDBGrid, turns off its 3-D look.
    void SetGrid(TWinControl* Value);
    Boolean GetAutoShrink() const { return FAutoShrink; }
    void SetAutoShrink(Boolean Value) { FAutoShrink = Value; }
    Boolean GetAutoHideExpand() const { return FAutoHideExpand; }
    void SetAutoHideExpand(Boolean Value);
    TAlignment GetButtonAlignment() const { return FButtonAlignment; }
    void SetButtonAlignment(TAlignment Value);
    TkxExpandGridIndents* GetGridIndents() const { return FGridIndents.get(); }
    void SetGridIndents(TkxExpandGridIndents* Value) { FGridIndents->Assign(Value); }
    Boolean GetExpanded() const { return GetChecked(); }
    void SetExpanded(Boolean Value);
    Boolean GetPaintAsExpanded() const { return PaintAsExpanded; }
    void SetPaintAsExpanded(Boolean Value) { PaintAsExpanded = Value; }
    Integer GetDesiredRow() const { return DesiredRow; }
    void SetDesiredRow(Integer Value) { DesiredRow = Value; }
    Boolean GetInToggle() const { return InToggle; }
    Boolean GetInClickEvent() const { return InClickEvent; }
    Integer GetExpandedGridRow() const { return ExpandedGridRow; }
    Integer GetOriginalHeight() const { return OriginalHeight; }

    // Color is stored only when ParentColor is off.
    bool ColorStored() const { return !GetParentColor(); }

    // ---- public operations
    // Expands once the message now being handled is done.
    void ExpandAfterDelay();
    // The next expansion takes the detail's height as it is then.
    void ResetHeight() { OriginalHeight = 0; }
    // Recomputes a calculated or lookup field of the parent grid's record.
    void RefreshCalcField();

    TNotifyEvent OnBeforeExpand;
    TNotifyEvent OnBeforeCollapse;
    TNotifyEvent OnAfterExpand;
    TNotifyEvent OnAfterCollapse;
    TkxCheckVisibleButton OnCheckVisibleButton;

    // The parent grid's height before a nested expansion grew it (0 when it
    // did not), and the outer grid's row height then.
    Integer BeforeExpandHeightOfParentGrid = 0;
    Integer BeforeExpandRowHeight = 0;
    // The detail's height at its first expansion; 0 until known.
    Integer OriginalHeight = 0;
    // Set by the grid while it paints this button's image into the
    // expanded row.
    Boolean PaintAsExpanded = false;
    // The grid row at which the expanded record should show; -1 = no
    // preference. Back to -1 after every click.
    Integer DesiredRow = -1;
    // The parent grid row that holds the detail.
    Integer ExpandedGridRow = 0;

protected:
    void Toggle() override;
    String GetDisplayText() override;
    Integer GetExtraIndentX() override { return 2; }
    Boolean FillBackground() override { return !GetChecked(); }
    TCheckBoxState GetFieldState() override;
    void DataChange(TObject* Sender) override;
    TCustomImageList* GetImageList() override;
    Boolean HideExpand() override;
    TAlignment GetAlignment() override;
    UINT GetDrawFlags() override { return DT_NOPREFIX; }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Click() override;

    void WMEraseBkgnd(TWMEraseBkgnd& Message);

private:
    // CollapseChildGrid runs the collapse steps of a button whose detail
    // shows although it is not expanded.
    friend class TkxDBGrid;
    // The expansion and collapse steps of Click.
    void ExpandDetail(TkxCustomDBGrid* ParentGrid, Integer DRH, Integer NotedDesiredRow);
    void CollapseDetail(TkxCustomDBGrid* ParentGrid, Integer DRH, std::exception_ptr& Error);
    // Sets the parent grid's current row with its updates locked.
    void SetParentRow(TkxCustomDBGrid* ParentGrid, Integer Row);
    Boolean DetailHoldsExpandButton() const;

    TAlignment FButtonAlignment = taLeftJustify;
    TWinControl* FGrid = nullptr;
    std::unique_ptr<TImageList> FExpandImages;
    Boolean FAutoShrink = true;
    Boolean FAutoHideExpand = false;
    Boolean InClickEvent = false;
    std::unique_ptr<TkxExpandGridIndents> FGridIndents;
    Boolean InRefreshCalcField = false;
    Boolean InToggle = false;
};

} // namespace velmora
