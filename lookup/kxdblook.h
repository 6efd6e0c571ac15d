// The lookup combo: an edit that fills a field of the edited record
// (DataSource, DataField) from another dataset, the lookup table. It shows
// the chosen record's display field (the first field of Selected), writes
// the first lookup field's value into DataField and the second and third
// lookup fields' values into the edited record's fields of the same names.
// Typing searches the lookup table after the search timer: through its
// index, through Locate or the pack's record search, or through the
// application's OnPerformCustomSearch.
//
// Contract: the combo keeps no lookup state of its own; the lookup table,
// LookupField, Selected, the resolved fields and the current values live in
// its popup grid (TkxPopupGrid) and are read through it. The lookup table is
// never the edited dataset: binding one to the other raises
// "Unable to use duplicate DataSource and LookupSource" and keeps the
// previous source. Unbound, the combo only holds a value and a display text.
#pragma once

#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxframe.h"
#include "foundation/kxtypes.h"
#include "lookup/kxdblooklist.h"
#include "platform/controls/edit.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/datalink.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxController;
class TControlCanvas;
class TCustomImageList;
class TTimer;
class TBitmap;

VELMORA_ENUM(TkxSeqSearchOption, ssoEnabled, ssoCaseSensitive);
using TkxSeqSearchOptions = TSet<TkxSeqSearchOption>;

using TNotifyCloseUpEvent =
    std::function<void(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, Boolean modified)>;
using TNotInListEvent =
    std::function<void(TObject* Sender, TDataSet* LookupTable, const String& NewValue, Boolean& Accept)>;

// The popup grid's look, applied at every drop-down.
class TkxDropDownGridOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDropDownGridOptions, TPersistent)
public:
    TkxDropDownGridOptions() = default;
    Integer GetTitleLines() const { return FTitleLines; }
    void SetTitleLines(Integer Value) { FTitleLines = Value; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TAlignment GetTitleAlignment() const { return FTitleAlignment; }
    void SetTitleAlignment(TAlignment Value) { FTitleAlignment = Value; }
    void Assign(TPersistent* Source) override;

private:
    Integer FTitleLines = 1;
    TColor FColor = clWindow;
    TAlignment FTitleAlignment = taLeftJustify;
};

class TkxDBCustomLookupCombo : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBCustomLookupCombo, TCustomEdit)
    VELMORA_MESSAGE_MAP(TkxDBCustomLookupCombo)
public:
    explicit TkxDBCustomLookupCombo(TComponent* AOwner);
    ~TkxDBCustomLookupCombo() override;

    // ---- new virtual operations, in slot order
    virtual void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState State, TControlState ControlState,
                            Boolean& DefaultDraw);
    // One step of the incremental search; the search timer's handler.
    virtual void OnEditTimerEvent(TObject* Sender);
    virtual Boolean IsLookupDlg() { return false; }
    virtual Boolean DoFindRecord(const String& KeyValue, const String& LookupField, TkxLocateMatchType MatchType);
    virtual Boolean FindRecord(const String& KeyValue, const String& LookupField, TkxLocateMatchType MatchType,
                               Boolean CaseSensitive, Boolean PerformLookup);
    virtual void DrawFrame(TCanvas* Canvas);
    virtual Boolean IsCustom() { return FButtonStyle == cbsCustom; }
    virtual void PerformCustomSearch(const String& SearchField, const String& SearchValue, Boolean PerformLookup,
                                     Boolean& Found);
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual Boolean IsVistaComboNonEditable();

    // ---- the drop-down protocol
    virtual void DropDown();
    // True commits the highlighted or typed value, False discards. With the
    // list closed, True is the not-in-list check of a typed text.
    virtual void CloseUp(Boolean Modified);
    Boolean IsDroppedDown() const;
    // Places and sizes the list window below or above the combo.
    void RedrawListGrid();
    // The width the list's first (column count - Skip) columns need.
    Integer GetWidthForGrid(Integer Skip);
    // The list's height for FItemCount rows.
    Integer ListHeight();
    // Takes the highlighted row into the grid's values.
    void UpdateFromCurrentSelection();
    // The lookup combos' one mouse hook, installed while a list is dropped.
    static Boolean MouseHookInstalled();

    // The button host at the right edge (the left when right-to-left), the
    // button on it, then the edit rectangle.
    void UpdateButtonPosition();
    // The flat or transparent down arrow's glyph.
    void UpdateButtonGlyph();
    // The edit window's formatting rectangle, and sending it.
    TRect CalcEditRect();
    void SetEditRect();
    // The display field's alignment (left without one).
    TAlignment GetEffectiveAlignment();
    // A transparent, effective frame outside the designer.
    Boolean isTransparentEffective();
    Boolean Is3DBorder() const { return true; }
    Integer GetMinHeight() const { return 0; }

    // ---- value model
    String GetValue();
    void SetValue(const String& Value);
    const String& GetLookupValue() const;
    const String& GetValue2() const;
    const String& GetValue3() const;
    String GetDisplayValue() { return GetText(); }
    void SetDisplayValue(const String& Value);
    String SetValue2();
    String SetValue3();
    Boolean IsLookupRequired();
    Boolean HasMasterSource();
    Boolean IsLookup();
    Boolean IsKXCalculatedField();
    TDataSet* LTable();
    Boolean Editable();
    Boolean MouseEditable();
    Boolean CanEdit();
    void EnableEdit();
    void RefreshDisplay();
    void PerformSearch();
    void RefreshButton() {}
    void ComputeLookupFields();
    void KxChangeFromLink(TDataSet* DataSet, Boolean& Modified);
    // A row was chosen in the list.
    void GridClick(TObject* Sender);
    void InvalidateTransparentButton();

    // ---- field link handlers
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    void FieldLinkActive(TObject* Sender);

    // ---- searching
    void UpdateSearchIndex(Boolean ByDisplay);
    Boolean UseSeqSearch();
    Boolean UseExprIndex();
    Integer GetSearchIndex();
    TField* IndexFields(Integer Index);
    Boolean kxFindNearest(const String& Value, Integer Index);
    Boolean kxFindKey(const std::vector<String>& Values);
    Boolean kxFindRecord(const String& KeyValue, const String& LookupField, TkxLocateMatchType MatchType,
                         Boolean CaseSensitive);
    void SetToIndexContainingField(const String& FieldName);
    Boolean SetToIndexContainingFields(TStrings* Fields);

    // ---- properties
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }
    Boolean GetControlInfoInDataset() const { return FControlInfoInDataset; }
    void SetControlInfoInDataset(Boolean Value) { FControlInfoInDataset = Value; }
    TStrings* GetControlType() const;
    void SetControlType(TStrings* Value);
    TAlignment GetDropDownAlignment() const { return FDropDownAlignment; }
    void SetDropDownAlignment(TAlignment Value) { FDropDownAlignment = Value; }
    TStrings* GetSelected() const;
    void SetSelected(TStrings* Value);
    String GetDataField() const;
    void SetDataField(const String& Value);
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TDataSet* GetLookupTable() const;
    void SetLookupTable(TDataSet* Value);
    const String& GetLookupField() const;
    void SetLookupField(const String& Value);
    TkxDBLookupListOptions GetOptions() const;
    void SetOptions(TkxDBLookupListOptions Value);
    TkxDBLookupComboStyle GetStyle() const { return FStyle; }
    void SetStyle(TkxDBLookupComboStyle Value) { FStyle = Value; }
    Integer GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
    Integer GetDropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(Integer Value) { FDropDownWidth = Value; }
    TkxComboButtonStyle GetButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TkxComboButtonStyle Value);
    TkxButtonEffects* GetButtonEffects() const;
    void SetButtonEffects(TkxButtonEffects* Value);
    Boolean GetNavigator() const { return FNavigator; }
    void SetNavigator(Boolean Value);
    TkxEditFrame* GetFrame() const { return FFrame.get(); }
    void SetFrame(TkxEditFrame* Value) { FFrame->Assign(Value); }
    Integer GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value);
    TBitmap* GetButtonGlyph() const;
    void SetButtonGlyph(TBitmap* Value);
    TCustomImageList* GetImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value);
    Boolean GetReadOnly() const;
    void SetReadOnly(Boolean Value);
    Boolean GetAutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(Boolean Value) { FAutoDropDown = Value; }
    Boolean GetShowButton() const;
    void SetShowButton(Boolean Value);
    TkxSeqSearchOptions GetSeqSearchOptions() const { return FSeqSearchOptions; }
    void SetSeqSearchOptions(TkxSeqSearchOptions Value) { FSeqSearchOptions = Value; }
    Boolean GetOrderByDisplay() const { return FOrderByDisplay; }
    void SetOrderByDisplay(Boolean Value) { FOrderByDisplay = Value; }
    Integer GetSearchDelay() const { return FSearchDelay; }
    void SetSearchDelay(Integer Value) { FSearchDelay = Value; }
    Boolean GetUseTFields() const;
    void SetUseTFields(Boolean Value);
    Boolean GetPreciseEditRegion() const { return FPreciseEditRegion; }
    void SetPreciseEditRegion(Boolean Value);
    Boolean GetAllowClearKey() const { return FAllowClearKey; }
    void SetAllowClearKey(Boolean Value) { FAllowClearKey = Value; }
    Boolean GetShowMatchText() const { return FShowMatchText; }
    void SetShowMatchText(Boolean Value) { FShowMatchText = Value; }
    TkxDBPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TkxDBPicture* Value) { FPicture->Assign(Value); }
    const String& GetSearchField() const { return FSearchField; }
    void SetSearchField(const String& Value) { FSearchField = Value; }
    TkxPopupGrid* GetGrid() const { return FGrid; }
    TkxDropDownGridOptions* GetDropDownGridOptions() const { return FDropDownGridOptions.get(); }
    TFieldDataLink* GetFieldLink() const { return FFieldLink.get(); }
    TTimer* GetTimer() const { return FTimer; }
    TBtnWinControl* GetButtonHost() const { return FBtnControl; }
    TkxLookupComboButton* GetButton() const { return FButton; }
    // Const for the published-member registry; IsCustom is virtual and not const.
    Boolean IsButtonGlyphStored() const { return const_cast<TkxDBCustomLookupCombo*>(this)->IsCustom(); }

    // Behaviour switches 0 and 1 (both False).
    std::vector<Variant> Patch;
    Boolean PatchOn(Integer Index) const;

    // ---- events
    TNotifyEvent OnBeforeDropDown;
    TNotifyEvent OnDropDown;
    TNotifyCloseUpEvent OnCloseUp;
    TNotInListEvent OnNotInList;
    TkxPerformSearchEvent OnPerformCustomSearch;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // ---- state the list, the keys and the drop-down share
    TkxDBLookupComboStyle FStyle = csDropDown;
    Integer FItemCount = 0;
    Integer ExtraHeight = 0;
    String FSearchField;
    String FLastSearchKey;
    Boolean InList = true;
    String TypedInText;
    String OldDisplayValue;
    String OldLookupValue;
    Boolean InAutoDropDown = false;
    Boolean InDropDownEvent = false;
    Boolean InCloseUpEvent = false;
    Boolean ProcessingNotInList = false;
    Boolean ChangingFromLink = false;
    Boolean SkipDataChange = false;
    Boolean InCustomSearch = false;
    Boolean SetModifiedInChangeEvent = false;
    Boolean SkipUpdate = false;
    Boolean OldShowHint = false;
    Boolean FMouseInControl = false;
    Boolean FMouseInButtonControl = false;
    Boolean FFocused = false;
    Boolean FNavigator = false;
    // Marks the edit modified (the platform edit's flag).
    void SetModified(bool Value) override;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool UpdateAction(TBasicAction* Action) override;
    bool ExecuteAction(TBasicAction* Action) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Change() override;
    void CMGetDataLink(TMessage& Message);
    // Another control took over, or the mouse hook saw a click outside.
    void CMCancelMode(TMessage& Message);
    // Keys open, move and close the list; in a grid, the navigation keys go
    // to the grid while the list is closed.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void CNKeyDown(TWMKey& Message);
    void WMChar(TWMKey& Message);
    void WMPaste(TMessage& Message);
    void WMCut(TMessage& Message);
    void WMLButtonDown(TWMMouse& Message);
    void WMLButtonDblClk(TWMMouse& Message);
    void WMLButtonUp(TWMMouse& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    // A click on a combo that cannot be typed into opens or closes its list.
    void NonEditMouseDown(TWMMouse& Message);
    // Selects all when the text can be edited.
    void DoSelectAll();
    // The search timer's start for a typed character (Key applied to the text).
    void StartSearchTimer(Char Key);
    // The search steps run as a text-changing key comes up; True when the
    // key was dropped and KeyUp ends.
    Boolean SearchOnKeyUp(Word& Key);
    // Keys for the hosting grid while the list is closed; True when KeyDown ends.
    Boolean HandGridKey(Word& Key, TShiftState Shift);
    // Escape: the restore point back, the field link reset.
    void RestoreOnEscape();
    // The keys that can change the text.
    static Boolean IsValidChar(Word Key);
    // A pack table (not a query) that narrows its search by ranges.
    Boolean NarrowsSearch();

    // Removes the lookup combos' shared mouse hook, whoever installed it.
    static void RemoveMouseHook();
    // Hides the list window without moving or activating anything.
    void HideList();
    // SetDisplayValue(OldDisplayValue), the old lookup value and text back.
    void RestoreOldValues();
    // The committing part of a dropped list's close-up.
    void CommitCloseUp(Boolean& Modified, Boolean WasInList, Boolean Accepted);
    // The not-in-list check of a typed text while the list is closed.
    void CheckClosedListEntry();
    void WMSize(TMessage& Message);
    // The combo paints itself whenever the edit window would not show what
    // it means: unfocused with an alignment or a frame, not editable, in a
    // focused grid, or copied into a host's cell.
    Boolean PaintsItself();
    Boolean ParentGridFocused();
    void WMPaint(TWMPaint& Message);
    void PaintOwnFace(TWMPaint& Message);
    // The text a copy painted into a host's cell shows for Field's value.
    String PaintCopyText(TField* Field);
    // The themed read-only look's border.
    void WMNCPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMSetFont(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    TControlCanvas* OwnCanvas();
    void RepaintButtonNow();
    // The button follows the combo's Enabled; a new font re-sets the edit
    // rectangle.
    void CMEnabledChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    // The text of the lookup table's field FieldName; empty without one.
    String LookupText(const String& FieldName);
    // The step's by-record search (sequential path); answers whether the
    // step goes on to take the record.
    Boolean SeqSearchStep(Boolean AutoDrop);
    void IndexSearchStep();
    void AutoDropIfPending(Boolean AutoDrop);

    TkxPopupGrid* FGrid = nullptr;
    TBtnWinControl* FBtnControl = nullptr;
    TkxLookupComboButton* FButton = nullptr;
    std::unique_ptr<TFieldDataLink> FFieldLink;
    TTimer* FTimer = nullptr;
    std::unique_ptr<TkxEditFrame> FFrame;
    std::unique_ptr<TkxComboButtonEffects> FButtonEffects;
    std::unique_ptr<TkxDBPicture> FPicture;
    std::unique_ptr<TkxDropDownGridOptions> FDropDownGridOptions;
    std::unique_ptr<TControlCanvas> FCanvas;

    TkxController* FController = nullptr;
    Boolean FDisableThemes = false;
    Boolean FControlInfoInDataset = true;
    TAlignment FDropDownAlignment = taLeftJustify;
    Integer FDropDownCount = 8;
    Integer FDropDownWidth = 0;
    TkxComboButtonStyle FButtonStyle = cbsDownArrow;
    Integer FButtonWidth = 0;
    TCustomImageList* FImageList = nullptr;
    Boolean FAutoDropDown = false;
    TkxSeqSearchOptions FSeqSearchOptions{ssoEnabled};
    Boolean FOrderByDisplay = true;
    Integer FSearchDelay = 0;
    Boolean FPreciseEditRegion = false;
    Boolean FAllowClearKey = false;
    Boolean FShowMatchText = false;
};

// The custom style's hook for the lookup combos: an enabled frame keeps the
// styled border away, and an unfocused combo with an enabled frame is not
// erased.
class TkxLookupComboStyleHook : public TEditStyleHook {
    VELMORA_CLASS(TkxLookupComboStyleHook, TEditStyleHook)
public:
    explicit TkxLookupComboStyleHook(TComponent* AControl);
    void PaintNC(TCanvas* Canvas) override;
    void PaintBackground(TCanvas* Canvas) override;
};

// Hands a left-button drag from Combo (or its button) to the dropped list
// once the point (Combo's client coordinates) is inside the list's client
// area: Combo gets a button-up, the list a button-down there.
void MouseDragToGrid(TWinControl* Combo, TkxPopupGrid* Grid, Integer X, Integer Y);

// The published lookup combo.
class TkxDBLookupCombo : public TkxDBCustomLookupCombo {
    VELMORA_CLASS_PUBLISHED(TkxDBLookupCombo, TkxDBCustomLookupCombo)
public:
    explicit TkxDBLookupCombo(TComponent* AOwner) : TkxDBCustomLookupCombo(AOwner) {}
};

} // namespace velmora
