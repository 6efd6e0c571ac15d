// TkxDBGrid: the grid applications place on their forms. It adds to the
// engine what the engine leaves open: the application's own controls shown
// in cells (named by ControlType lines, re-parented into the grid, bound to
// its data source and moved with the current cell), a date-time picker it
// creates on first need, the texts of memo, rich-text, mapped and link
// cells, fixed data columns, row positioning, and the multi-selection kept
// in a sorted bookmark list.
//
// Contract: in-cell controls belong to the form; the grid only re-parents
// and binds them, and skips names that resolve to nothing. The picker, the
// hidden rich edit and the memo dialog it opens are the grid's. A selection
// change is offered to the multi-select events first and a veto keeps the
// record's state.
#pragma once

#include "datetime/kxdbdatetimepicker.h"
#include "dbgrid/kxexport.h"
#include "edits/kxmemo.h"
#include "grid/kxdbigrd.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxDBGrid;
class TkxDBRichEdit;
class TStringList;

VELMORA_ENUM(TkxFieldControlType, fctNone, fctField, fctCheckBox, fctCustom, fctBitmap, fctLookupCombo,
             fctComboBox, fctRichEdit, fctImageIndex, fctURLLink);

using TkxMemoOpenEvent = std::function<void(TkxDBGrid* Grid, TkxMemoDialog* MemoDialog)>;
using TkxMemoCloseEvent = std::function<void(TkxDBGrid* Grid, Boolean Cancel)>;
using TkxSelectRecordEvent = std::function<void(TkxDBGrid* Grid, Boolean Selecting, Boolean& Accept)>;
using TkxSelectAllRecordEvent = std::function<void(TkxDBGrid* Grid, Boolean Selecting, Boolean& Accept)>;
using TkxSelectRecordRangeEvent =
    std::function<void(TkxDBGrid* Grid, const TBookmark& StartBookmark, const TBookmark& endBookmark)>;
using TkxExportFieldEvent = std::function<void(TkxDBGrid* Grid, TField* Field, Boolean& Accept)>;
using TkxExportFormatEvent = std::function<void(TkxDBGrid* Grid, TField* Field, String& Format)>;
using TkxExportSYLKFormatEvent = std::function<void(TkxDBGrid* Grid, TField* Field, String& SYLKFormat)>;
using TkxCreateDTPEvent = std::function<void(TObject* Sender, TkxDBCustomDateTimePicker* ADateTimePicker)>;

// The layout-persistence settings a grid keeps (file, section, delimiter,
// whether the layout is saved and loaded). Owned by its grid; the grid's
// SaveToIniFile and LoadFromIniFile do the work (kxdbgrid_layout.cpp).
// FileName and SectionName answer the effective names: a default file
// named after the executable, a default section named after form and grid.
class TkxIniAttributes : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxIniAttributes, TPersistent)
public:
    explicit TkxIniAttributes(TComponent* AOwner = nullptr) : Owner(AOwner) {}
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value) { FEnabled = Value; }
    Boolean GetSaveToRegistry() const { return FSaveToRegistry; }
    void SetSaveToRegistry(Boolean Value) { FSaveToRegistry = Value; }
    String GetFileName() const;
    void SetFileName(const String& Value) {
        if (Value != FFileName) FFileName = Value;
    }
    String GetSectionName() const;
    void SetSectionName(const String& Value) {
        if (Value != FSectionName) FSectionName = Value;
    }
    const String& GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(const String& Value) {
        if (Value != FDelimiter) FDelimiter = Value;
    }
    Boolean GetCheckNewFields() const { return FCheckNewFields; }
    void SetCheckNewFields(Boolean Value) { FCheckNewFields = Value; }
    Boolean GetIgnoreTitles() const { return FIgnoreTitles; }
    void SetIgnoreTitles(Boolean Value) { FIgnoreTitles = Value; }
    Boolean GetUnicodeIniFile() const { return FUnicodeIniFile; }
    void SetUnicodeIniFile(Boolean Value) { FUnicodeIniFile = Value; }
    const String& GetFormName() const { return FFormName; }
    void SetFormName(const String& Value) { FFormName = Value; }
    void Assign(TPersistent* Source) override;

    // The grid.
    TComponent* Owner;

private:
    String FFormName;
    String FFileName;
    String FSectionName;
    String FDelimiter = u";;";
    Boolean FEnabled = false;
    Boolean FSaveToRegistry = false;
    Boolean FCheckNewFields = false;
    Boolean FIgnoreTitles = false;
    Boolean FUnicodeIniFile = false;
};

class TkxDBGrid : public TkxCustomDBGrid {
    VELMORA_CLASS_PUBLISHED(TkxDBGrid, TkxCustomDBGrid)
    VELMORA_MESSAGE_MAP(TkxDBGrid)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TkxDBGrid(TComponent* AOwner);
    ~TkxDBGrid() override;

    // ---- new virtual operations, in slot order
    virtual void ShowCurrentControl();
    virtual void AdjustLeftCol();
    virtual TkxDBCustomDateTimePicker* CreateDateTimePicker();
    virtual void DoCreateDateTimePicker(TkxDBCustomDateTimePicker* Picker);
    virtual void SelectRecordRange(const TBookmark& B1, const TBookmark& B2);
    virtual void RemoveSelected(const TBookmark& B1, const TBookmark& B2);
    virtual void RefreshActiveControl();
    // Layout persistence: the layout is kept by the grid's layout unit; a
    // grid without it loads and saves nothing.
    // Store and restore the column layout (Selected, or the dataset's
    // fields with UseTFields) in the store IniAttributes names.
    virtual void LoadFromIniFile();
    virtual void SaveToIniFile();
    // The export's questions, answered by the export events (Grid is the
    // grid itself).
    void DoExportField(TkxCustomDBGrid* Grid, TField* Field, Boolean& Accept) override;
    void DoExportSYLKFormat(TkxCustomDBGrid* Grid, TField* Field, String& SYLKFormat) override;
    void DoExportFormat(TkxCustomDBGrid* Grid, TField* Field, String& Format) override;

    // ---- public operations
    void RedrawGrid();
    void RefreshDisplay();
    void InitControls();
    void ClearControls();
    void RestoreDesignSelected();
    void SetControlType(const String& AFieldName, TkxFieldControlType AComponentType, const String& AParameters);
    using TkxCustomDBGrid::SetControlType;
    void UpdateSelectedProperty();
    String GetFieldValue(Integer ACol) override;
    String WideGetFieldValue(Integer ACol) override;
    void SetFieldValue(Integer ACol, const String& Value);
    Boolean IsRichEditCell(Integer ACol, Integer ARow, TWinControl*& CustomEdit);
    Boolean IsActiveControl();
    TkxDBCustomDateTimePicker* GetDateTimePicker();
    Integer ActiveRow();
    Integer ActiveCol() { return GetCol(); }
    TField* ActiveField();
    void SetActiveField(const String& AFieldName);
    void ScrollCurrentToTop(Integer CurrentRow);
    void SetOrder(const String& AFieldName, Boolean AClientCursor);
    void InitializeDefaultLookupFields();
    void AddDependent(TComponent* Component);
    void RemoveDependent(TComponent* Component);
    void UpdateCustomEdit() override;
    Boolean IsKXControl(Integer ACol, Integer ARow) override;
    TColor CellColor(Integer ACol, Integer ARow) override;
    void GetControlInfo(const String& AFieldName, String& AControlType, String& AParameters) override;
    void FlushChanges() override;
    void ApplySelected() override;

    // ---- the title menu (its form is created on first need)
    TComponent* FormGridFilterTypesNeeded() override;
    TComponent* GetFilterDialog() override;
    void ClearMenuFilter() override;
    Boolean IsMenuFiltered(const String& AFieldName) override;
    Boolean PopupTitleMenu(TkxColumn* Column, const TPoint& ScreenPoint) override;
    // ---- the column-selection dialog (kxgridselectcolumns.h)
    Boolean ExecuteSelectGridColumnsDialog(const String& curField, Boolean insertBefore) override;
    void DoInitSelectColumnsDialog(TCustomForm* Form) override;

    // ---- multi-selection
    void SelectRecord() override;
    void UnselectRecord() override;
    void SelectAll();
    void UnselectAll() override;
    Boolean IsSelectedRecord();
    Boolean IsSelected() override;
    Boolean IsSelectedRow(Integer Row) override;
    void RefreshBookmarkList() override;
    TBookmark findBookmark(TBookmark& Bookmark);
    // The list is always sorted.
    void SortSelectedList() {}
    TkxBookmarkList* GetBookmarks() const { return Bookmarks.get(); }
    Integer GetSelectedBookmarkCount() override { return Bookmarks ? Bookmarks->Count() : 0; }
    TBookmark GetSelectedBookmark(Integer Index) override { return Bookmarks->Items(Index); }
    Boolean ShowsMemoText() override { return FMemoAttributes.Contains(mGridShow); }
    // The selection state of the rows on screen ("T" or "F" per row).
    TStringList* GetSelectedRecordList() const { return SelectedRecordList.get(); }

    // ---- input
    void ToggleCheckBox(Integer ACol, Integer ARow);
    void CallMemoDialog();
    void KeyDown(Word& Key, TShiftState Shift) override;
    TGridCoord MouseCoord(Integer X, Integer Y) override;

    // ---- properties
    TkxMemoAttributes GetMemoAttributes() const { return FMemoAttributes; }
    void SetMemoAttributes(TkxMemoAttributes Value);
    TkxIniAttributes* GetIniAttributes() const { return FIniAttributes.get(); }
    TkxExportOptions* GetExportOptions() const { return FExportOptions.get(); }
    void SetExportOptions(TkxExportOptions* Value) { FExportOptions->Assign(Value); }
    void SetIniAttributes(TkxIniAttributes* Value) { FIniAttributes->Assign(Value); }
    Boolean GetLoadAllRTF() const { return FLoadAllRTF; }
    void SetLoadAllRTF(Boolean Value) { FLoadAllRTF = Value; }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }
    Integer GetFixedCols() const { return FFixedCols; }
    void SetFixedCols(Integer Value);
    TColor GetTitleColor() const { return TkxCustomDBGrid::GetTitleColor(); }
    void SetTitleColor(TColor Value);
    TStringList* GetOrigSelected() const { return OrigSelected.get(); }
    const std::vector<TComponent*>& GetDependentComponents() const { return FDependentComponents; }
    TkxDBRichEdit* GetTempRichEdit() const { return TempRichEdit; }
    // The grid's picker, without creating one.
    TkxDBCustomDateTimePicker* GetExistingDateTimePicker() const;
    // PaintActiveRowBackground for callers that reach the grid by name (a
    // rectangle travels as its four edges).
    void PaintActiveRowBackgroundAt(TCanvas* ACanvas, Integer Left, Integer Top, Integer Right, Integer Bottom) {
        PaintActiveRowBackground(ACanvas, TRect{Left, Top, Right, Bottom});
    }
    // The current in-cell control when it is an expand button, else nil.
    TWinControl* ActiveExpandButton() override;
    // The expand button's detail in the current row (kxdbgrid_expand.cpp).
    Boolean IsDropDownGridShowing() override;
    Boolean IsDropDownGridFocused() override;
    TRect DropDownGridBounds() override;
    // Collapses the one open detail; errors on the way are swallowed.
    void CollapseChildGrid() override;
    // While set, the in-cell control stays shown through layout changes
    // (an expand button or a lookup combo moving the record sets it).
    Boolean GetSkipHideControls() const { return SkipHideControls; }
    void SetSkipHideControls(Boolean Value) { SkipHideControls = Value; }
    Boolean SkipHideControls = false;

    // ---- events
    TkxMemoOpenEvent OnMemoOpen;
    TkxMemoCloseEvent OnMemoClose;
    TkxSelectRecordEvent OnMultiSelectRecord;
    TkxSelectAllRecordEvent OnMultiSelectAllRecords;
    TkxSelectRecordRangeEvent OnMultiSelectRecordRange;
    TkxExportFieldEvent OnExportField;
    TkxExportFormatEvent OnExportFormat;
    TkxExportSYLKFormatEvent OnExportSYLKFormat;
    TkxCreateDTPEvent OnCreateDateTimePicker;

    // Set when painting decided that the current cell's control shows.
    Boolean MakeCustomControlVisible = false;

protected:
    // ---- engine overrides
    void Scroll(Integer Distance) override;
    void SetColumnAttributes() override;
    void LinkActive(Boolean Value) override;
    void HideControls() override;
    void ColEnter() override;
    void ColExit() override;
    void ColWidthsChanged() override;
    void TopLeftChanged() override;
    void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
    void DoExit() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Loaded() override;
    void CreateWnd() override;
    void Paint() override;
    void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                         Integer& SizingOfs, TGridDrawInfo& DrawInfo) override;
    bool CanEditShow() override;
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DrawSizingLine(const TGridDrawInfo& DrawInfo) override;

    void WMPaint(TWMPaint& Message);
    void WMChar(TWMKey& Message);
    void WMLButtonDblClk(TWMMouse& Message);
    void CMCtl3DChanged(TMessage& Message);
    void CMDesignHitTest(TMessage& Message);

private:
    friend class TkxBookmarkList;
    // Re-parents and binds Control for FieldName: the grid's data source,
    // no 3-D look, the grid's font unless KeepFont, no border (an inspector
    // loses its scroll bars instead).
    void AttachControl(TWinControl* Control, const String& FieldName, Boolean KeepFont);
    void BindControl(TWinControl* Control, const String& FieldName);
    // Places Control over Rect (the current cell), with the column's
    // DisableSizing widening and right-to-left mirroring.
    void PlaceControl(TWinControl* Control, TRect Rect);
    Boolean ControlMayShow(TWinControl* Control);
    Boolean ControlHoldsFocus(TWinControl* Control);
    Boolean IsDateLike(TField* Field) const;
    Boolean FireSelectRecord(Boolean Selecting);
    String RichText(TField* Field);
    void RichProtectChange(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange);
    // The edge search on the column axis of CalcSizingState.
    Boolean FindColumnEdge(Integer X, TGridDrawInfo& DrawInfo, TGridState& State, Integer& Index,
                           Integer& SizingPos, Integer& SizingOfs);
    Boolean FixedSizing() const;
    Boolean CompareLess(TDataSet* DataSet, const TBookmark& A, const TBookmark& B);
    Boolean CompareGreaterOrEqual(const TBookmark& A, const TBookmark& B);
    Boolean CompareEqual(const TBookmark& A, const TBookmark& B);

    TkxMemoAttributes FMemoAttributes{mSizeable, mWordWrap};
    std::unique_ptr<TkxIniAttributes> FIniAttributes;
    std::unique_ptr<TkxExportOptions> FExportOptions;
    Boolean redrawingGrid = false;
    Boolean initialized = false;
    Boolean doneInitControls = false;
    Boolean drawingCell = false;
    Integer FFixedCols = 0;
    Boolean FDirtyIni = true;
    Boolean inLinkActive = false;
    Boolean inTopLeftChanged = false;
    Boolean GridIsLoaded = false;
    Boolean FLoadAllRTF = false;
    std::unique_ptr<TStringList> OrigSelected;
    std::unique_ptr<TkxBookmarkList> Bookmarks;
    std::vector<TComponent*> FDependentComponents;
    Boolean FDisableThemes = false;
    std::unique_ptr<TStringList> SelectedRecordList;
    TkxDBRichEdit* TempRichEdit = nullptr;
    Boolean FDestroying = false;
    // The fixed data column being sized by its title edge (-1 when none),
    // where the sizing line stands and how far the pointer was from the
    // edge when the drag began; the engine's own FSizingIndex is its
    // scrolling columns'.
    Integer FFixedSizingIndex = -1;
    Integer FFixedSizingPos = 0;
    Integer FFixedSizingOfs = 0;
};

} // namespace velmora
