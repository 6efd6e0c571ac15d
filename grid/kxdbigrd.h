// TkxCustomDBGrid: the data-aware grid engine every grid of the pack derives
// from. One grid row per record of the data link's window (never more: a
// million-record dataset costs what its visible rows cost), one grid column
// per mapped field, an optional title row and indicator column.
//
// Contract: the columns come from the dataset's visible fields (UseTFields)
// or from the lines of Selected (name TAB width TAB title TAB read-only TAB
// group); widths are kept in characters and shown as characters x the width
// of "0" + 4. The grid follows its dataset through TkxGridDataLink, keeps the
// link's buffer count equal to its visible rows, reports OnTopRowChanged,
// OnRowChanged, OnCellChanged in that order, and writes the in-place
// editor's text back to the field through masks and display formats; a text
// the field cannot take raises, and nothing is written.
#pragma once

#include "edits/kxdbedit.h"
#include "foundation/kxtypes.h"
#include "buttons/kxbutton.h"
#include "platform/controls/grids.h"
#include "platform/controls/hintwindow.h"
#include "platform/controls/stylehooks.h"
#include "platform/rtl/variant.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/drawtools.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxCustomDBGrid;
class TPopupMenu;
class TkxGridPaintOptions;
class TBitmap;
class TCustomImageList;
class TImageList;
class TStrings;
class TStringList;
class TTimer;
class TkxGridHintWindow;
class TCustomForm;
class TkxSelectColumnsTreeView;

VELMORA_ENUM(TkxDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
             dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgWordWrap,
             dgWordWrapFooter, dgPerfectRowFit, dgMultiSelect, dgShowFooter, dgFooter3DCells, dgNoLimitColSize,
             dgTrailingEllipsis, dgShowCellHint, dgTabExitsOnLastCol, dgFixedResizable, dgFixedEditable,
             dgProportionalColResize, dgRowResize, dgRowLinesDisableFixed, dgColLinesDisableFixed,
             dgFixedProportionalResize, dgHideBottomDataLine, dgDblClickColSizing, dgDisableColumnReorder);
using TkxDBGridOptions = TSet<TkxDBGridOption>;

VELMORA_ENUM(TkxDBGridKeyOption, dgEnterToTab, dgAllowDelete, dgAllowInsert);
using TkxDBGridKeyOptions = TSet<TkxDBGridKeyOption>;

VELMORA_ENUM(TkxEditControlOption, ecoCheckboxSingleClick, ecoSearchOwnerForm, ecoDisableCustomControls,
             ecoDisableDateTimePicker, ecoDisableEditorIfReadOnly);
using TkxEditControlOptions = TSet<TkxEditControlOption>;

VELMORA_ENUM(TkxMultiSelectOption, msoAutoUnselect, msoShiftSelect);
using TkxMultiSelectOptions = TSet<TkxMultiSelectOption>;

VELMORA_ENUM(TIndicatorColorType, icBlack, icYellow);
VELMORA_ENUM(TkxGridLineStyle, glsSingle, gls3D, glsDynamic);
VELMORA_ENUM(TkxPadColumnStyle, pcsPlain, pcsPadHeader, pcsPadHeaderAndData);

// The kinds of edit of one field-list line.
VELMORA_ENUM(TkxUpdateSelected, sptUpdateField, sptUpdateWidth, sptUpdateLabel, sptUpdateReadOnly,
             sptUpdateGroup, sptUpdateIndex, sptUpdateVisible);

using TkxFieldChangedEvent = std::function<void(TObject* Sender, TField* Field)>;
using TkxLeftColChangedEvent = std::function<void(TObject* Sender, Integer NewLeftCol)>;
using TkxColumnMovedEvent = std::function<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;
using TkxColWidthChangedEvent = std::function<void(TObject* Sender, Integer Column)>;
using TkxCheckValueEvent = std::function<void(TObject* Sender, Boolean PassesPictureTest)>;
using TkxMenuSortEvent = std::function<void(TObject* Sender, const String& AFieldName, Boolean SortDescending)>;
// A ditto copies a field's value from the record shown above or below.
VELMORA_ENUM(TkxDittoDirection, kxDittoPrior, kxDittoNext, kxDittoPriorOrNext);
VELMORA_ENUM(TkxDittoOption, kxdoSkipBlobFields, kxdoSkipReadOnlyFields, kxdoSkipHiddenFields);
using TkxDittoOptions = TSet<TkxDittoOption>;
using TkxDittoEvent = std::function<void(TObject* Sender, TDataSet* DataSet, TField* Field, String& DittoValue,
                                         Boolean& AllowDitto)>;
using TkxGridURLOpenEvent =
    std::function<void(TObject* Sender, String& URLLink, TField* Field, Boolean& UseDefault)>;
using TTitleButtonClickEvent = std::function<void(TObject* Sender, const String& AFieldName)>;
using TkxCanShowTitleDropDownEvent =
    std::function<void(TObject* Sender, const String& AFieldName, Boolean& CanShow)>;
using TkxQuerySortFieldEvent =
    std::function<void(TObject* Sender, String& SortFieldName, Boolean& IsDescending)>;
using TkxBeforeMenuSortEvent =
    std::function<void(TObject* Sender, const String& AFieldName, Boolean SortDescending, Boolean& DoDefault)>;

// What a title-menu filter did to the grid's filters.
enum class TkxGridFilterAction { None, ClearAll, Remove, Add };
using TkxAddSelectColumnEvent =
    std::function<void(TObject* Sender, TField* AField, String& NodeGroups, Boolean& canAdd)>;
using TkxOnInitSelectColumnsDialogEvent =
    std::function<void(TCustomForm* Form, TkxSelectColumnsTreeView* TreeView, Boolean& DoDefault)>;
using TkxAfterMenuFilterEvent =
    std::function<void(TObject* Sender, const String& AFieldName, TkxGridFilterAction AFilterAction)>;
using TkxCanSortEvent =
    std::function<void(TObject* Sender, const String& AFieldName, Boolean SortDescending, Boolean& CanSort)>;
using TkxCanFilterEvent = std::function<void(TObject* Sender, const String& AFieldName, Boolean& CanFilter)>;
using TkxCanGroupEvent = std::function<void(TObject* Sender, const String& AFieldName, Boolean& CanGroup)>;
using TkxPopupTitleDropDownEvent = std::function<void(TObject* Sender, TPopupMenu* PopupMenu)>;
using TkxBeforeMenuActionEvent = std::function<void(TObject* Sender, const String& AFieldName, Boolean& DoDefault)>;
using TkxBeforeMenuColumnAddEvent =
    std::function<void(TObject* Sender, const String& AFieldName, Boolean insertBefore, Boolean& DoDefault)>;
using TkxBeforeMenuGetFilterValueEvent =
    std::function<void(TObject* Sender, const String& AFieldName, String& ADisplayLabel, String& FilterValue,
                       Boolean& doDefaultDialog, Boolean& ApplyFilter)>;
using TkxBeforeMenuGetFilterRangeEvent =
    std::function<void(TObject* Sender, const String& AFieldName, String& ADisplayLabel, String& RangeStart,
                       String& RangeEnd, Boolean& doDefaultDialog, Boolean& ApplyFilter)>;

using TkxCanShowCustomControlEvent =
    std::function<void(TObject* Sender, TWinControl* Control, TField* Field, Boolean& canShow)>;
using TkxCreateGridHintWindowEvent =
    std::function<void(TObject* Sender, TkxGridHintWindow* HintWindow, TField* AField, const TRect& R,
                       Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight, Boolean& DoDefault)>;

// The direction of a two-colour gradient fill.
VELMORA_ENUM(TGradientDirection, gdHorizontal, gdVertical);
// Fills ARect from AStartColor at its left (top) edge to AEndColor at its
// right (bottom) edge.
void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection Direction);

// ---- the shared text writer and image lists
//
// Every grid text (cells, titles, footers) goes through kxWriteTextLines:
// Text (lines separated by CR) in Rect at (DX, DY) from its corner, aligned
// (left and right exchanged on a right-to-left canvas), on the canvas brush
// unless wtoTransparent. The indicator, drag-arrow and title image lists are
// shared by all grids: the first grid builds them, the last one frees them.
void kxWriteTextLines(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer DY, const String& Text,
                      TAlignment Alignment, TkxWriteTextOptions Options);
// Every pixel of OldColor becomes NewColor.
void ChangeColorBitmap(TBitmap* Bitmap, TColor NewColor, TColor OldColor);
[[noreturn]] void RaiseGridError(const String& Message);
// Called by every grid's constructor and destructor.
void UsesBitmap();
void ReleaseBitmap();
// The row indicators (arrow, edit, insert, multi-select dot, multi-select
// arrow); null while no grid exists.
TImageList* kxGetIndicators();
// The column-drag arrows (right, left); null while no grid exists.
TImageList* kxGetDragImages();
// The 16 x 16 title glyphs (drop-down, sorted ascending and descending,
// filtered, filtered and ascending, filtered and descending), built on the
// first request.
TImageList* kxGetDefaultTitleImages();
// "200", "150", "125" or empty by the screen's scaling, empty unless high-DPI
// handling is on.
String kxGetBitmapScale();

// ---- field-list lines

// Edits one line of List: the line at Index, or the field's line when Index
// is -1 (for sptUpdateVisible a grid adds or removes lines, see the grid).
void UpdateSelectedPropWithGrid(TkxCustomDBGrid* Grid, TStrings* List, const String& FieldName,
                                const String& Value, TkxUpdateSelected Kind, Integer Index);
void UpdateSelectedProp(TStrings* List, const String& FieldName, const String& Value, TkxUpdateSelected Kind,
                        Integer Index);
// One token of the field's line (name, width, title, read-only flag with
// "F" for none, group); empty for the other kinds and without a line.
String GetSelectedProp(TStrings* List, const String& FieldName, TkxUpdateSelected Kind);

// ---- columns

// One column per mapped field; the grid owns it. The grid's dummy column (no
// field name, not visible) answers every lookup that finds nothing: its
// setters do nothing and its getters answer empty values (its Index is -1);
// insertions next to it still add their line, at the end or the top.
class TkxColumn : public TObject {
    VELMORA_CLASS(TkxColumn, TObject)
public:
    TkxColumn(TkxCustomDBGrid* AGrid, const String& AFieldName);
    ~TkxColumn() override;

    const String& GetFieldName() const { return FFieldName; }
    Integer GetDisplayWidth();
    void SetDisplayWidth(Integer Value);
    String GetDisplayLabel();
    void SetDisplayLabel(const String& Value);
    Boolean GetReadOnly();
    void SetReadOnly(Boolean Value);
    String GetGroupName();
    void SetGroupName(const String& Value);
    const String& GetFooterValue() const { return FFooterValue; }
    void SetFooterValue(const String& Value);
    const String& GetSearchValue() const { return FSearchValue; }
    void SetSearchValue(const String& Value);
    Boolean GetDisableSizing() const { return FDisableSizing; }
    void SetDisableSizing(Boolean Value);
    // The field's line position in Selected; -1 without one.
    Integer GetIndex();
    void SetIndex(Integer Value);
    Boolean GetVisible() const { return FVisible; }
    void SetVisible(Boolean Value);

    void InsertBeforeColumn(const String& Name);
    void InsertAfterColumn(const String& Name);
    void MakeVisible(Boolean Value);

    // Per visible data row: bit 0 set = no line below the row's cell, bit 1
    // set = no line above it. Empty until the cell painter first needs it;
    // grown to cover every visible row.
    std::vector<Byte> ColumnFlags;
    // The row's flags (0 for a row never recorded).
    Byte RowFlags(Integer DataRow) const {
        return DataRow >= 0 && DataRow < static_cast<Integer>(ColumnFlags.size()) ? ColumnFlags[DataRow] : Byte(0);
    }

private:
    friend class TkxCustomDBGrid;
    bool IsDummy() const { return FFieldName.empty(); }
    TField* DataSetField();
    String FFieldName;
    TkxCustomDBGrid* FGrid;
    String FFooterValue;
    String FGroupName;
    Boolean FDisableSizing = false;
    String FSearchValue;
    Boolean FVisible = true;
    Integer FDisplayWidth = 0;
    String FDisplayLabel;
};

// Per grid column control information (indicator column included).
class TkxCacheColInfoItem : public TObject {
    VELMORA_CLASS(TkxCacheColInfoItem, TObject)
public:
    TWinControl* CustomControl = nullptr;
    String ControlType;
    String ControlData;
    Boolean AlwaysPaints = false;
    Boolean IsWhiteBackground = true;
};

// ---- painting

// The grid's line colours; each setter stores and repaints the grid.
class TkxGridLineColors : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxGridLineColors, TPersistent)
public:
    explicit TkxGridLineColors(TkxCustomDBGrid* AGrid = nullptr) : FGrid(AGrid) {}
    TColor GetDataColor() const { return FDataColor; }
    void SetDataColor(TColor Value);
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    TColor GetGroupingColor() const { return FGroupingColor; }
    void SetGroupingColor(TColor Value);
    void Assign(TPersistent* Source) override;

private:
    void Changed();
    TkxCustomDBGrid* FGrid;
    TColor FDataColor = clSilver;
    TColor FHighlightColor = clBtnHighlight;
    TColor FShadowColor = clBtnShadow;
    TColor FFixedColor = clBlack;
    TColor FGroupingColor = clBlack;
};

// What the cell painter is about to draw; OnBeforeDrawCell may clear the
// switches, and the rest of the cell's painting honours them.
class TkxCustomDrawGridCellInfo : public TObject {
    VELMORA_CLASS(TkxCustomDrawGridCellInfo, TObject)
public:
    TRect Rect;
    TField* Field = nullptr;
    TGridDrawState State;
    Integer DataCol = 0;
    Integer DataRow = 0;
    Boolean DefaultDrawBackground = true;
    Boolean DefaultDrawHorzTopLine = true;
    Boolean DefaultDrawHorzBottomLine = true;
    Boolean DefaultDrawContents = true;
};

// A title's image, as OnCalcTitleImage may change it.
struct TkxTitleImageAttributes {
    Integer ImageIndex = -1;
    String ImageName;
    TAlignment Alignment = taRightJustify;
    Integer Margin = 3;
    Boolean IsGroupHeader = false;
};

using TkxCustomDrawCellEvent = std::function<void(TkxCustomDBGrid* Sender, TkxCustomDrawGridCellInfo* DrawCellInfo)>;
using TkxDrawFooterCellEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& FooterCellRect,
                                                  TField* Field, const String& FooterText, Boolean& DefaultDrawing)>;
using TkxDrawDataCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TkxCalcCellColorsEvent = std::function<void(TObject* Sender, TField* Field, TGridDrawState State,
                                                  Boolean Highlight, TFont* AFont, TBrush* ABrush)>;
using TkxCalcTitleAttributesEvent = std::function<void(TObject* Sender, const String& AFieldName, TFont* AFont,
                                                       TBrush* ABrush, TAlignment& ATitleAlignment)>;
using TkxCalcTitleImageEvent =
    std::function<void(TObject* Sender, TField* Field, TkxTitleImageAttributes& TitleImageAttributes)>;
using TkxDrawTitleCellEvent = std::function<void(TObject* Sender, TCanvas* Canvas, TField* Field, const TRect& Rect,
                                                 Boolean& DefaultDrawing)>;
using TkxDrawGroupHeaderCellEvent = std::function<void(TObject* Sender, TCanvas* Canvas,
                                                       const String& GroupHeaderName, const TRect& Rect,
                                                       Boolean& DefaultDrawing)>;

// ---- the data link

class TkxGridDataLink : public TDataLink {
    VELMORA_CLASS(TkxGridDataLink, TDataLink)
public:
    static constexpr Integer MaxMapSize = 16380;

    explicit TkxGridDataLink(TkxCustomDBGrid* AGrid);

    Integer GetFieldCount() const { return FFieldCount; }
    // The mapped field I (its dataset's field at mapping time); null outside
    // the map or without a dataset.
    TField* GetFields(Integer I) const;
    Boolean GetDefaultFields() const;
    // Appends Field to the map; EInvalidGridOperation past MaxMapSize fields.
    Boolean AddMapping(TField* Field);
    void ClearMapping();
    Boolean GetIsFieldModified() const { return FModified; }
    // The in-place editor's text changed since the last write.
    void Modified() { FModified = true; }
    // Escape: the editor's change goes, else the record's changes after a
    // confirmation.
    void Reset();
    // Writes a modified editor text to its field.
    void UpdateData() override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void RecordChanged(TField* Field) override;

private:
    TkxCustomDBGrid* FGrid;
    Integer FFieldCount = 0;
    Integer FFieldMapSize = 0;
    std::vector<Integer> FFieldMap;
    Boolean FModified = false;
    Boolean FInUpdateData = false;
};

// ---- the title menu's settings

VELMORA_ENUM(TkxSortFilterOption, sfoSortAscending, sfoSortDescending, sfoFilter, sfoGrouping, sfoSelectColumns,
             sfoCreateIndexes, sfoAutoTitleButtonSort, sfoClientCursor, sfoUseCurrentValueForFilter,
             sfoAllowNullFilters);
using TkxSortFilterOptions = TSet<TkxSortFilterOption>;

// What the title drop-down menu offers; owned by its grid.
class TkxTitleMenuAttributes : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxTitleMenuAttributes, TPersistent)
public:
    explicit TkxTitleMenuAttributes(TCustomGrid* AGrid = nullptr) : FGrid(AGrid) {}
    TkxSortFilterOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxSortFilterOptions Value);
    Boolean GetMenuEnabled() const { return FMenuEnabled; }
    void SetMenuEnabled(Boolean Value);
    // MenuEnabled, with at least one of the sort, filter, grouping and
    // column-selection items.
    virtual Boolean TitleMenuEnabled();
    void Assign(TPersistent* Source) override;

private:
    TCustomGrid* FGrid;
    TkxSortFilterOptions FOptions{sfoSortAscending, sfoFilter, sfoCreateIndexes, sfoAutoTitleButtonSort};
    Boolean FMenuEnabled = false;
};

// ---- ditto, the search row's editor and the in-place editor

// Which neighbour a ditto copies from, its two shortcuts and the fields it
// leaves alone. Owned by its grid.
class TkxDittoAttributes : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxDittoAttributes, TPersistent)
public:
    TkxDittoAttributes() = default;
    TkxDittoDirection GetDittoDirection() const { return FDittoDirection; }
    void SetDittoDirection(TkxDittoDirection Value) { FDittoDirection = Value; }
    TShortCut GetShortCutDittoField() const { return FShortCutDittoField; }
    void SetShortCutDittoField(TShortCut Value) { FShortCutDittoField = Value; }
    TShortCut GetShortCutDittoRecord() const { return FShortCutDittoRecord; }
    void SetShortCutDittoRecord(TShortCut Value) { FShortCutDittoRecord = Value; }
    TkxDittoOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDittoOptions Value) { FOptions = Value; }
    void Assign(TPersistent* Source) override;

private:
    TkxDittoDirection FDittoDirection = kxDittoPrior;
    TShortCut FShortCutDittoField = 0;
    TShortCut FShortCutDittoRecord = 0;
    TkxDittoOptions FOptions;
};

// The search row's editor: the search text of one column at a time.
class TkxGridSearchEditor : public TkxDBEdit {
    VELMORA_CLASS(TkxGridSearchEditor, TkxDBEdit)
public:
    explicit TkxGridSearchEditor(TComponent* AOwner) : TkxDBEdit(AOwner) {}
    // The field of the column whose search value it edits, and that
    // column's data index.
    String FieldName;
    Integer Column = 0;

protected:
    // Leaving keeps the text as the column's search value and closes the row.
    void DoExit() override;
};

// The editor over the current cell: checks every keystroke against the
// field's picture and regular-expression masks (read each time it gets the
// focus), auto-fills literals, shows the validation colours and fires the
// grid's OnCheckValue. Its owner must be a grid engine (EInvalidCast).
class TkxInplaceEdit : public TInplaceEdit {
    VELMORA_CLASS(TkxInplaceEdit, TInplaceEdit)
    VELMORA_MESSAGE_MAP(TkxInplaceEdit)
public:
    TkxInplaceEdit(TComponent* AOwner, Integer Dummy);
    ~TkxInplaceEdit() override;

    // Whether S passes the picture mask (empty text and no mask pass);
    // fires the grid's OnCheckValue.
    Boolean IsValidPictureValue(const String& S);
    Boolean HavePictureMask() const;
    Boolean GetWordWrap() const { return FWordWrap; }
    // Re-creates the window for a new value.
    void SetWordWrap(Boolean Value);
    TkxDBPicture* GetkxPicture() const { return FkxPicture.get(); }
    TkxRegexMask* GetRegexMask() const { return FRegexMask.get(); }
    TkxCustomDBGrid* GetParentGrid() const { return ParentGrid; }
    void UpdateContents() override;

    virtual void ApplyValidationColors(Boolean Valid);
    // clNone as ForeColor brings both saved colours back; otherwise the
    // font and background take the colours given.
    virtual void ResetValidationColors(TColor ForeColor, TColor BackColor);
    virtual void DoRefreshValidationDisplay(Boolean Valid);
    // The text given (the editor's own when empty) checked against both masks.
    virtual void DoRefreshValidationDisplay(const String& Input);

protected:
    void BoundsChanged() override;
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void WMSetFocus(TMessage& Message);
    void WMPaste(TMessage& Message);
    void WMCut(TMessage& Message);
    void CMFontChanged(TMessage& Message);

private:
    // The text after Key as the edit would make it of Text with that
    // selection (Backspace takes the character before the caret).
    static String NewText(const String& Text, Integer SelStart, Integer SelLength, Char Key);
    void SetSelection(Integer Start, Integer Length);
    std::unique_ptr<TkxDBPicture> FkxPicture;
    std::unique_ptr<TkxRegexMask> FRegexMask;
    Boolean FWordWrap = false;
    TkxCustomDBGrid* ParentGrid;
    Boolean FUsePictureMask = false;
    TColor OrigForeColor = clNone;
    TColor OrigBackColor = clNone;
};

// The button in the grid's corner cell. It stays in the top-left corner and
// its width is the grid's indicator width.
class TkxIButton : public TkxGlyphSpeedButton {
    VELMORA_CLASS_PUBLISHED(TkxIButton, TkxGlyphSpeedButton)
public:
    explicit TkxIButton(TComponent* AOwner) : TkxGlyphSpeedButton(AOwner) {}
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void Loaded() override;
};

// Under a custom style: scroll bars only while the grid shows, no
// background, and the grid's own non-client hit test.
class TkxDBGridStyleHook : public TScrollingStyleHook {
    VELMORA_CLASS(TkxDBGridStyleHook, TScrollingStyleHook)
public:
    explicit TkxDBGridStyleHook(TComponent* AControl);
    void WndProc(TMessage& Message) override;
    void PaintNC(TCanvas* Canvas) override;
    void PaintBackground(TCanvas* Canvas) override;
};

// The keyboard hook every grid with the focus shares: keys typed in a
// control placed in a grid that leave it (Tab, Enter with dgEnterToTab,
// navigation) go to the grid as posted key downs, ditto shortcuts run.
LRESULT kxHookKeyProc(Integer Code, WPARAM WParam, LPARAM LParam);
// Whether the hook is installed.
Boolean kxGridKeyboardHookInstalled();
// The grid's non-client hit test: whether a control has a border (its
// border style or the client edge), whether it has the client edge, and
// where its scroll bar lies in client coordinates (empty when hidden).
Boolean HasBorder(TWinControl* Control);
Boolean HasClientEdge(TWinControl* Control);
TRect GetScrollRect(TWinControl* Control, Boolean Vertical);
// The next control after CurControl in its parent's tab order, without
// wrapping; null when there is none.
TWinControl* FindNextControl(TWinControl* CurControl, Boolean GoForward, Boolean CheckTabStop);

// The window of a cell hint: the whole text of a data cell that the cell
// cuts off. Owned by its grid, which frees it when the hint ends.
class TkxGridHintWindow : public THintWindow {
    VELMORA_CLASS(TkxGridHintWindow, THintWindow)
public:
    explicit TkxGridHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
    TkxCustomDBGrid* Grid = nullptr;
    TField* Field = nullptr;
    Boolean WordWrap = true;
    TAlignment Alignment = taLeftJustify;

protected:
    void Paint() override;
};

// ---- the multi-selection

// The selected records of a grid: the dataset's bookmarks, kept sorted in
// the dataset's bookmark order without duplicates, so the selection
// survives scrolling and Find is a binary search. Find answers a repeated
// question from a one-entry cache that every change of the list empties.
class TkxBookmarkList : public TObject {
    VELMORA_CLASS(TkxBookmarkList, TObject)
public:
    explicit TkxBookmarkList(TkxCustomDBGrid* AGrid);
    ~TkxBookmarkList() override;

    // Empties the list; repaints the grid when it was not empty.
    void Clear();
    // The dataset's comparison of two bookmarks.
    Integer Compare(const TBookmark& Item1, const TBookmark& Item2);
    // The current record's bookmark; EDatabaseError on an inactive link.
    TBookmark CurrentRow();
    Boolean GetCurrentRowSelected();
    // Inserts or removes the current record and repaints its row.
    void SetCurrentRowSelected(Boolean Value);
    // Whether Item is listed; Index is its place, or where it would go.
    Boolean Find(const TBookmark& Item, Integer& Index);
    Integer IndexOf(const TBookmark& Item);
    Integer Count() const { return static_cast<Integer>(FList.size()); }
    // EListError outside the list.
    const TBookmark& Items(Integer Index) const;
    // Empties the list and records the link's state.
    void LinkActive(Boolean Value);
    // Deletes every selected record from the dataset, last first.
    void Delete();
    // Drops bookmarks the dataset no longer accepts; whether any went.
    Boolean Refresh();
    void DeleteSelection(Integer Index) { DeleteItem(Index); }
    // Empties the Find cache.
    void DataChanged();
    // EListError for an index outside 0..Count (insert), 0..Count-1 (delete).
    void InsertItem(Integer Index, const TBookmark& Item);
    void DeleteItem(Integer Index);

private:
    TDataSet* DataSet() const;
    std::vector<TBookmark> FList;
    TkxCustomDBGrid* FGrid;
    TBookmark FCache;
    Integer FCacheIndex = -1;
    Boolean FCacheFind = false;
    Boolean FLinkActive = false;
};

// ---- the grid engine

class TkxCustomDBGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TkxCustomDBGrid, TCustomGrid)
    VELMORA_MESSAGE_MAP(TkxCustomDBGrid)
public:
    explicit TkxCustomDBGrid(TComponent* AOwner);
    ~TkxCustomDBGrid() override;

    // ---- properties
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TkxGridDataLink* GetDataLink() const { return FDataLink.get(); }
    TkxDBGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDBGridOptions Value);
    TkxDBGridKeyOptions GetKeyOptions() const { return FKeyOptions; }
    void SetKeyOptions(TkxDBGridKeyOptions Value) { FKeyOptions = Value; }
    TkxMultiSelectOptions GetMultiSelectOptions() const { return FMultiSelectOptions; }
    void SetMultiSelectOptions(TkxMultiSelectOptions Value) { FMultiSelectOptions = Value; }
    TkxEditControlOptions GetEditControlOptions() const { return FEditControlOptions; }
    void SetEditControlOptions(TkxEditControlOptions Value) { FEditControlOptions = Value; }
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value) { FReadOnly = Value; }
    Boolean GetEditCalculated() const { return FEditCalculated; }
    void SetEditCalculated(Boolean Value) { FEditCalculated = Value; }
    Boolean GetUseTFields() const { return FUseTFields; }
    void SetUseTFields(Boolean Value);
    TStrings* GetSelected() const;
    void SetSelected(TStrings* Value);
    TStrings* GetControlType() const;
    void SetControlType(TStrings* Value);
    TStrings* GetPictureMasks() const;
    void SetPictureMasks(TStrings* Value);
    TStrings* GetRegexMasks() const;
    void SetRegexMasks(TStrings* Value);
    Boolean GetControlInfoInDataset() const { return FControlInfoInDataset; }
    void SetControlInfoInDataset(Boolean Value) { FControlInfoInDataset = Value; }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }
    TFont* GetTitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont* Value);
    TColor GetTitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor Value) { FTitleColor = Value; }
    TAlignment GetTitleAlignment() const { return FTitleAlignment; }
    void SetTitleAlignment(TAlignment Value);
    Integer GetTitleLines() const { return FTitleLines; }
    void SetTitleLines(Integer Value);
    Boolean GetTitleButtons() const { return FTitleButtons; }
    void SetTitleButtons(Boolean Value);
    Integer GetRowHeightPercent() const { return FRowHeightPercent; }
    void SetRowHeightPercent(Integer Value);
    Integer GetMinRowHeightPercent() const { return MinRowHeightPercent; }
    Boolean GetShowVertScrollBar() const { return FShowVertScrollBar; }
    void SetShowVertScrollBar(Boolean Value);
    Boolean GetShowHorzScrollBar() const { return FShowHorzScrollBar; }
    void SetShowHorzScrollBar(Boolean Value);
    TIndicatorColorType GetIndicatorColor() const { return FIndicatorColor; }
    // icYellow colours the indicator glyphs yellow, anything else black.
    void SetIndicatorColor(TIndicatorColorType Value);
    TColor GetIndicatorIconColor() const { return FIndicatorIconColor; }
    void SetIndicatorIconColor(TColor Value);
    TColor GetFooterColor() const { return FFooterColor; }
    void SetFooterColor(TColor Value);
    TColor GetFooterCellColor() const { return FFooterCellColor; }
    void SetFooterCellColor(TColor Value);
    Integer GetFooterHeight() const { return FFooterHeight; }
    void SetFooterHeight(Integer Value);
    Integer GetDragVertOffset() const { return FDragVertOffset; }
    void SetDragVertOffset(Integer Value) { FDragVertOffset = Value; }
    TkxPadColumnStyle GetPadColumnStyle() const { return FPadColumnStyle; }
    void SetPadColumnStyle(TkxPadColumnStyle Value) { FPadColumnStyle = Value; }
    TkxGridLineStyle GetLineStyle() const { return FLineStyle; }
    void SetLineStyle(TkxGridLineStyle Value) { FLineStyle = Value; }
    Boolean GetHideAllLines() const { return FHideAllLines; }
    void SetHideAllLines(Boolean Value) { FHideAllLines = Value; }
    const String& GetGroupFieldName() const { return FGroupFieldName; }
    void SetGroupFieldName(const String& Value);
    Boolean GetShowSearchRow() const { return FShowSearchRow; }
    void SetShowSearchRow(Boolean Value);
    Boolean GetSearchMode() const { return FSearchMode; }
    void SetSearchMode(Boolean Value) { FSearchMode = Value; }
    Boolean GetDisableThemesInTitle() const { return FDisableThemesInTitle; }
    void SetDisableThemesInTitle(Boolean Value) { FDisableThemesInTitle = Value; }
    Boolean GetDisableThemesInFixed() const { return FDisableThemesInFixed; }
    void SetDisableThemesInFixed(Boolean Value) { FDisableThemesInFixed = Value; }
    Boolean GetTouchPan() const { return FTouchPan; }
    void SetTouchPan(Boolean Value) { FTouchPan = Value; }
    Boolean GetCompareBookmarksAltMethod() const { return FCompareBookmarksAltMethod; }
    void SetCompareBookmarksAltMethod(Boolean Value) { FCompareBookmarksAltMethod = Value; }
    Integer GetRowOffset() const { return FRowOffset; }
    void SetRowOffset(Integer Value);
    Byte GetTitleOffset() const { return FTitleOffset; }
    Byte GetIndicatorOffset() const { return FIndicatorOffset; }
    Integer GetFieldCount() const { return FDataLink->GetFieldCount(); }
    TField* GetSelectedField();
    void SetSelectedField(TField* Value);
    Integer GetSelectedIndex() const { return GetCol() - FIndicatorOffset; }
    void SetSelectedIndex(Integer Value);
    Boolean GetAlternatingEven() const { return AlternatingEven; }
    Boolean HasFocus() const { return FFocused; }
    Boolean GetAcquireFocusFlag() const { return FAcquireFocus; }
    void SetAcquireFocusFlag(Boolean Value) { FAcquireFocus = Value; }
    // For descendants: the indicator column's width before scaling.
    void SetIndicatorWidth(Integer Value);
    Integer GetTitleTextOffset() const { return TitleTextOffset; }
    // The switches descendants use.
    Boolean AlternatePaintBuffering = false;
    Boolean KeepCustomControlsOnDataChange = false;
    Boolean IgnoreDataChanges = false;
    Boolean AlwaysShowControls = false;

    // ---- coordinates
    Integer DbCol(Integer ACol) const { return FOptions.Contains(dgIndicator) ? ACol - 1 : ACol; }
    Integer DbRow(Integer ARow) const { return FOptions.Contains(dgTitles) ? ARow - 1 : ARow; }
    Integer XIndicatorOffset() const { return FOptions.Contains(dgIndicator) ? 1 : 0; }
    // Whether any horizontal line is drawn: the data rows' or the fixed rows'.
    Boolean HaveAnyRowLines() const {
        return FOptions.Contains(dgRowLines) || !FOptions.Contains(dgRowLinesDisableFixed);
    }
    // The cell under a client point, (-1, -1) off the cells. A right-to-left
    // grid is drawn mirrored, so its columns are counted from the right edge.
    TGridCoord MouseCoord(Integer X, Integer Y) override;
    // The platform's draw information, unchanged; a slot of its own so a
    // descendant can adjust what the engine measures with.
    virtual void CalcDrawInfo(TGridDrawInfo& DrawInfo) { TCustomGrid::CalcDrawInfo(DrawInfo); }
    Boolean IsAlternatingRow(Integer ADbRow) const;
    // IsAlternatingRow for the data row of the current grid row.
    Boolean IsActiveRowAlternatingColor() { return IsAlternatingRow(DbRow(GetRow())); }
    // The field list itself (the grid owns it), for callers that read it
    // by name.
    TStrings* GetSelectedFields() const { return GetSelected(); }

    // ---- field list and columns
    void AddField(const String& FieldName, Integer Position, Boolean Redraw);
    void RemoveField(const String& FieldName, Boolean Redraw);
    TkxColumn* ColumnByName(const String& Index);
    TkxColumn* GetColumn(Integer Index);
    TkxColumn* GetFastColumn(Integer Index);
    String FieldName(Integer ACol);
    Integer GetVisibleColumnCount() const { return static_cast<Integer>(FVisibleColumns.size()); }
    Integer GetSavedColumnCount() const { return static_cast<Integer>(FSavedColumns.size()); }
    void ResetProportionalWidths() { OrigColWidths.clear(); }
    Integer GetColWidthsPixels(Integer Index) const { return GetColWidths(Index); }
    void SetColWidthsPixels(Integer Index, Integer Value);
    // The group header over ACol's title: the upper half of the title row
    // across the neighbours with the same group name (StartCol..EndCol),
    // among the visible columns or all of them.
    virtual TRect GroupNameCellRect(Integer ACol, Integer ARow, Integer& StartCol, Integer& EndCol,
                                    Boolean VisibleOnly);
    // The title cell a column drag starts from: the group header (down to
    // the title's bottom) for a point in the upper half of a grouped title,
    // the lower half for a point below it; empty without titles.
    virtual TRect DragTitleCellRect(Integer ACol, Integer X, Integer Y);
    // Widens the last column to the grid's edge; it never shrinks.
    void SizeLastColumn();
    virtual Boolean IsProportionalColumns();
    virtual void SetColumnAttributes();
    virtual void ProportionalColWidths();
    // Redoes the layout from Selected; nothing here, the published grid
    // rebuilds its layout.
    virtual void ApplySelected() {}

    // ---- layout and rows
    virtual void LayoutChanged();
    void UpdateRowCount();
    void UpdateActive();
    void UpdateScrollBar();
    Boolean RecordCountIsValid();
    void RestoreRowHeights();
    void ClearLastBookmarks();
    void InvalidateFooter();
    Integer GetEffectiveFooterHeight();
    virtual TRect GetFooterRect();
    TRect GetClientRect() override;
    Boolean AcquireFocus();
    virtual Boolean CanEditGrid() { return FOptions.Contains(dgEditing) && !FReadOnly; }
    virtual void FlushChanges();

    // ---- cell values
    virtual void GetControlInfo(const String& AFieldName, String& AControlType, String& AParameters);
    TStrings* GetControlTypeList();
    TObject* GetPictureControl();
    virtual void InitCacheColInfo();
    TkxCacheColInfoItem* GetCacheColInfo(Integer ACol) const;
    Boolean IsCheckBox(Integer col, Integer row, String& checkboxon, String& checkboxoff);
    Boolean IsSelectedCheckbox(Integer col);
    virtual Boolean IsMemoField(Integer ACol, Integer ARow);
    Boolean IsValidCell(Integer ACol, Integer ARow);
    Boolean ShouldShowCustomControls();
    TField* GetColField(Integer DataCol);
    virtual String GetFieldValue(Integer DataCol);
    virtual void GetURLLink(const String& value, String& URLDisplayString, String& URLLinkAddress);
    void SetPictureMask(const String& FieldName, const String& Mask);
    void SetPictureAutoFill(const String& FieldName, Boolean AutoFill);
    void SetRegex(const String& FieldName, const String& Mask, Boolean CaseSensitive, const String& ErrorMsg);
    TColor GetHighlightColor();
    virtual void Sort(const String& FieldName, Boolean descending);
    // Writes the editor's text into the current column's field.
    virtual void UpdateData();
    // The conversions of that write.
    void WriteEditText(TField* Field);
    virtual void ValidationErrorUsingMask(TField* Field, const String& Msg);
    // Whether the cell shows one of the pack's in-cell controls; none here.
    virtual Boolean IsKXControl(Integer /*ACol*/, Integer /*ARow*/) { return false; }

    // The editor queries, public so a caller (and a test) can ask them.
    Boolean CanEditAcceptKey(Char Key) override;
    Boolean CanEditModify() override;
    Integer GetEditLimit() override;
    String GetEditMask(Integer ACol, Integer ARow) override;
    String GetEditText(Integer ACol, Integer ARow) override;
    void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
    // Opens the in-place editor, except on a read-only column with
    // ecoDisableEditorIfReadOnly.
    void ShowEditor() override;
    using TCustomGrid::HideEditor;

    // ---- the switches of the published grid
    // Fifteen typed switches; empty in the engine, where every switch reads
    // as its default (the published grid creates them, CreatePatch).
    std::vector<Variant> Patch;
    Variant GetPatch(Integer Index) const;
    Boolean PatchBoolean(Integer Index) const { return GetPatch(Index).AsBoolean(); }
    Integer PatchInteger(Integer Index) const { return GetPatch(Index).AsInteger(); }
    // Writes a switch; nothing when the grid keeps none.
    void SetPatch(Integer Index, const Variant& Value);
    Boolean IsPublishedGrid() const { return !Patch.empty(); }
    // The published grid's constructor: the fifteen switches at their defaults.
    void CreatePatch();

    // ---- sub-objects and settings of input
    TkxIButton* GetIndicatorButton() const { return FIndicatorButton; }
    void SetIndicatorButton(TkxIButton* Value);
    // Re-applies the corner button's bounds (it keeps to the corner itself).
    void PlaceIndicatorButton();
    TCustomImageList* GetImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value);
    TkxGridSearchEditor* GetSearchEditor() const { return FSearchEditor; }
    TkxDittoAttributes* GetDittoAttributes() const { return FDittoAttributes.get(); }
    TkxTitleMenuAttributes* GetTitleMenuAttributes() const { return FTitleMenuAttributes.get(); }
    void SetTitleMenuAttributes(TkxTitleMenuAttributes* Value) { FTitleMenuAttributes->Assign(Value); }
    // The title menu's form lives with the published grid, above the engine:
    // the engine holds it as a component and asks these slots, which answer
    // "no menu" here.
    virtual TComponent* FormGridFilterTypesNeeded() { return nullptr; }
    // The menu form's filter dialog; nil before the form exists.
    virtual TComponent* GetFilterDialog() { return nullptr; }
    // Clears every menu filter when the form exists.
    virtual void ClearMenuFilter() {}
    // Whether the menu holds a filter on the field (the title shows it).
    virtual Boolean IsMenuFiltered(const String& /*AFieldName*/) { return false; }
    // Opens the menu for a column at a screen point; False when none opens.
    virtual Boolean PopupTitleMenu(TkxColumn* /*Column*/, const TPoint& /*ScreenPoint*/) { return false; }
    // Whether a field may be added as a column: canAdd starts True and
    // NodeGroups (the category it is offered under) empty, and
    // OnAddSelectColumn may change both.
    virtual void DoOnAddSelectColumn(TField* Field, String& NodeGroups, Boolean& canAdd);
    // Opens the column-selection dialog next to a field's column and adds
    // the fields checked in it; True when it closed with OK. The dialog
    // lives with the published grid: the engine has none and answers False.
    virtual Boolean ExecuteSelectGridColumnsDialog(const String& /*AFieldName*/, Boolean /*insertBefore*/) {
        return false;
    }
    // Fills the dialog's tree (the published grid's); nothing here.
    virtual void DoInitSelectColumnsDialog(TCustomForm* /*Form*/) {}
    // Shows the records of a nested dataset column in a floating grid of
    // this grid's class, made once and shown again on later calls; at
    // screen point (X, Y), or below right of the current cell when either
    // is the lowest integer.
    virtual void ShowPopupEditor(TkxColumn* Column, Integer X, Integer Y);
    // OnAfterMenuFilter.
    virtual void DoAfterMenuFilter(const String& AFieldName, TkxGridFilterAction Action);
    // The form, once created (owned by the grid).
    TComponent* FormGridFilterTypes = nullptr;
    // Whether a field's title offers the drop-down (OnCanShowTitleDropDown
    // may change the answer).
    Boolean CanShowTitleDropDown(TField* Field);
    // The sort and filter glyph of a field's title, from the dataset's
    // index (OnQuerySortField may change the sort field).
    void UpdateTitleImageIndex(TkxTitleImageAttributes& Attributes, TField* Field);
    void SetDittoAttributes(TkxDittoAttributes* Value) { FDittoAttributes->Assign(Value); }

    // ---- keyboard, ditto and the search row
    void KeyDown(Word& Key, TShiftState Shift) override;
    // The ditto shortcuts: performs the ditto when the key is one.
    Boolean IsShortCut(TWMKey& Message);
    virtual Boolean DittoField(TField* SelectedField, TkxDittoDirection Direction);
    // The named field's text in the record shown one row above (below);
    // false when there is none (no record is fetched).
    Boolean GetPriorRecordText(const String& FieldName, String& Text);
    Boolean GetNextRecordText(const String& FieldName, String& Text);
    // Makes data column DataCol current (clamped to the columns).
    void MoveCol(Integer DataCol);
    // Scrolls until grid column ACol of the current row shows whole.
    void UpdateLeftCol(Integer ACol);
    Boolean IsCustomEditCell(Integer ACol, Integer ARow, TWinControl*& CustomEdit);
    // A windowed control by name on the owner form (frame.control and
    // datamodule.control too); null otherwise.
    TWinControl* GetComponent(const String& Name);
    virtual TkxGridSearchEditor* CreateSearchEditor();
    virtual void UpdateSearchEditor(Integer Index);
    // The expand-button services; nothing is expanded in the engine.
    virtual Boolean IsDropDownGridFocused() { return false; }
    virtual Boolean IsDropDownGridShowing() { return false; }
    // Where the showing drop-down grid lies in client coordinates.
    virtual TRect DropDownGridBounds() { return TRect{}; }
    virtual void CollapseChildGrid() {}
    // The current in-cell control when it is an expand button; none here.
    virtual TWinControl* ActiveExpandButton() { return nullptr; }
    // A click that moved to another row hit the glyph of that row's expand
    // button; it opens there (DesiredRow by name, back to -1 afterwards).
    Boolean ClickExpandsButton(const TGridCoord& Cell, Integer OldRow, Integer X);
    void ExpandClickedButton(Integer ClickedRow, Integer OldRow, Integer OldRowOffset);
    // Shows the in-cell control of the current cell; the engine has none.
    virtual void UpdateCustomEdit() {}
    TWinControl* GetCurrentCustomEdit() const { return CurrentCustomEdit; }

    // ---- mouse, title buttons and geometry
    virtual void DoURLOpen(String& URLLink, TField* Field, Boolean& UseDefault);
    virtual TRect TitleImageRect(Integer ACol);
    virtual void InvalidateTitle();
    virtual void DoTitleButtonClick(const String& AFieldName);
    // The cell whole: from the platform's visible part, the full width, and
    // the default height for data rows.
    virtual TRect CellRect(Integer ACol, Integer ARow);
    virtual TRect TitleCellRect(Integer ACol, Integer ARow, Boolean EntireTitle);
    virtual TRect SearchCellRect(Integer ACol, Integer ARow);
    // The text height of "W" in the title font + 2.
    virtual Integer GetSearchRowHeight();
    void AutoSizeColumn(Integer ACol);
    // Forgets the link cell under the mouse and repaints it.
    void ClearURLPaint();
    void AdjustBoundsRect(TWinControl* /*Control*/) {}
    // Paints the current cell's background into ARect of ACanvas, for a
    // control placed there.
    void PaintActiveRowBackground(TCanvas* ACanvas, const TRect& ARect);
    Boolean GetSkipTitleButtonClick() const { return SkipTitleButtonClick; }
    void SetSkipTitleButtonClick(Boolean Value) { SkipTitleButtonClick = Value; }
    Integer GetTitleClickRow() const { return TitleClickRow; }
    void ResetTitleClick();

    // ---- perfect fit
    Boolean AllowPerfectFit();
    Boolean DoPerfectFit();
    Integer CalcPerfectClientHeight();
    void DoShrinkToFit();
    Boolean IsScrollBarVisible();

    // ---- painting
    // Where every painting step draws: the title-drag capture while a title
    // is dragged, else the control's canvas in the alternate (device
    // context) buffering mode, else the off-screen paint bitmap's canvas.
    TCanvas* GetCanvas();
    TkxGridPaintOptions* GetPaintOptions() const { return FPaintOptions.get(); }
    void SetPaintOptions(TkxGridPaintOptions* Value);
    TkxGridLineColors* GetLineColors() const { return FLineColors.get(); }
    void SetLineColors(TkxGridLineColors* Value);
    TCustomImageList* GetTitleImageList() const { return FTitleImageList; }
    void SetTitleImageList(TCustomImageList* Value);
    // TitleImageList, else the shared title glyphs.
    virtual TCustomImageList* EffectiveTitleImageList();
    TkxCustomDrawGridCellInfo* GetDrawCellInfo() const { return DrawCellInfo.get(); }
    // The data row of the cell being painted.
    Integer GetCalcCellRow() const { return FCalcCellRow; }
    Integer GetCalcCellCol() const { return FCalcCellCol; }
    virtual Boolean UseAlternateBuffering();
    // Window redrawing off on the outermost level, on again (and a repaint
    // when asked) when the last level ends; only for a showing control.
    void BeginUpdate();
    void EndUpdate(Boolean Repaint);
    void SetUpdateState(Boolean Updating);
    void InvalidateCurrentRow();
    TColor GetFixedLineColor();
    virtual void GetPadFlags(Boolean& PadData, Boolean& PadBottom, Boolean& PadTitle);
    // Writes Field's display text in Rect as a data cell shows it, for
    // drawing events.
    void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
    virtual void FillWithBlendBitmap(TRect Rect, Integer CurRelRow, TColor FillColor);
    virtual void FillWithFixedBitmap(TRect Rect, Integer CurRelRow, TColor FillColor);
    virtual void FillWithFooterBitmap(TRect Rect, Integer CurRelRow, TColor FillColor);
    virtual void FillWithAlternatingRowBitmap(const TRect& Rect);
    Boolean UseAlternatingRow(Integer CurRelRow);
    Boolean UseAlternatingRowFixed(Integer CurRelRow);
    Boolean HaveActiveRecordColor();
    Boolean HaveAlternatingRowColor();
    Boolean UseThemesInTitle();
    TColor GetEffectiveIconColor();
    TColor GetEffectiveTextColor();
    Boolean UseRightToLeftAlignmentForField(TField* Field, TAlignment Alignment);
    virtual Boolean HighlightCell(Integer DataCol, Integer DataRow, const String& Value, TGridDrawState State);
    virtual TColor CellColor(Integer ACol, Integer ARow);
    // Multi-selection answers; nothing is selected here.
    virtual Boolean IsSelectedRow(Integer /*DataRow*/) { return false; }
    virtual Boolean IsSelected() { return false; }
    // Multi-selection operations; nothing is kept here.
    virtual void RefreshBookmarkList() {}
    virtual void UnselectAll() {}
    virtual void SelectRecord() {}
    virtual void UnselectRecord() {}
    // The selected records in the dataset's order, for an export of the
    // selection; the engine keeps none.
    virtual Integer GetSelectedBookmarkCount() { return 0; }
    virtual TBookmark GetSelectedBookmark(Integer /*Index*/) { return {}; }

    // ---- export
    // The hooks an export asks per field: whether the field is written, the
    // text (or number format) of a cell, and a field's SYLK number format.
    // The engine writes every field as it stands; the published grid fires
    // its export events here.
    virtual void DoExportField(TkxCustomDBGrid* /*Grid*/, TField* /*Field*/, Boolean& /*Accept*/) {}
    virtual void DoExportFormat(TkxCustomDBGrid* /*Grid*/, TField* /*Field*/, String& /*Format*/) {}
    virtual void DoExportSYLKFormat(TkxCustomDBGrid* /*Grid*/, TField* /*Field*/, String& /*SYLKFormat*/) {}
    // Whether memo cells show their text (mGridShow in the published grid's
    // MemoAttributes); the engine shows none.
    virtual Boolean ShowsMemoText() { return false; }
    // The data row of the current record on screen.
    Integer GetActiveRow() const { return GetRow() - FTitleOffset; }
    // Makes data row Row the current row and its record the current one.
    void SetActiveRow(Integer Row);
    // The text writers of data cells and of titles: every cell's and title's
    // text goes through them, so a descendant can write it its own way.
    virtual void WriteTextLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                                TAlignment Alignment, TkxWriteTextOptions WriteOptions);
    virtual void WriteTitleLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                                 TAlignment Alignment, TkxWriteTextOptions WriteOptions);
    // The grid column and row of the link cell under the mouse; -1 when none.
    Integer URLLinkActiveCol = -1;
    Integer URLLinkActiveRow = -1;
    // The title cell under the mouse (grid column and row, -1 when none) and
    // which part of a grouped title it is over.
    Integer titleLastMouseX = -1;
    Integer titleLastMouseY = -1;
    Boolean MouseOverGroupTitle = false;
    Boolean MouseOverGroupChild = false;
    // The title pressed as a button (grid column, -1 when none), and whether
    // the press is on its group header.
    Integer TitleClickColumn = -1;
    Integer TitleClickRow = -1;
    Boolean TitleClickGroupTitle = false;

    // ---- events
    TNotifyEvent OnBeforePaint;
    TkxDrawFooterCellEvent OnDrawFooterCell;
    TkxDrawDataCellEvent OnDrawDataCell;
    TkxCalcCellColorsEvent OnCalcCellColors;
    TkxCustomDrawCellEvent OnBeforeDrawCell;
    TkxCustomDrawCellEvent OnAfterDrawCell;
    TkxCalcTitleAttributesEvent OnCalcTitleAttributes;
    TkxCalcTitleImageEvent OnCalcTitleImage;
    TkxDrawTitleCellEvent OnDrawTitleCell;
    TkxDrawGroupHeaderCellEvent OnDrawGroupHeaderCell;
    TNotifyEvent OnRowChanged;
    TNotifyEvent OnCellChanged;
    TNotifyEvent OnTopRowChanged;
    TkxLeftColChangedEvent OnLeftColChanged;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TkxFieldChangedEvent OnFieldChanged;
    TNotifyEvent OnUpdateFooter;
    TkxCheckValueEvent OnCheckValue;
    TkxColumnMovedEvent OnColumnMoved;
    TkxColWidthChangedEvent OnColWidthChanged;
    TkxBeforeMenuSortEvent OnBeforeMenuSort;
    TkxMenuSortEvent OnAfterMenuSort;
    TkxGridURLOpenEvent OnURLOpen;
    TkxDittoEvent OnDitto;
    TTitleButtonClickEvent OnTitleButtonClick;
    TkxCanShowTitleDropDownEvent OnCanShowTitleDropDown;
    TkxQuerySortFieldEvent OnQuerySortField;
    TkxAfterMenuFilterEvent OnAfterMenuFilter;
    TkxAddSelectColumnEvent OnAddSelectColumn;
    TkxOnInitSelectColumnsDialogEvent OnInitSelectColumnsDialog;
    TkxCanSortEvent OnCanSort;
    TkxCanFilterEvent OnCanFilter;
    TkxCanGroupEvent OnCanGroup;
    TkxPopupTitleDropDownEvent OnPopupTitleDropDown;
    TkxBeforeMenuActionEvent OnBeforeMenuGroup;
    TkxBeforeMenuActionEvent OnBeforeMenuClearGroup;
    TkxBeforeMenuActionEvent OnBeforeMenuColumnRemove;
    TkxBeforeMenuColumnAddEvent OnBeforeMenuColumnAdd;
    TkxBeforeMenuGetFilterValueEvent OnBeforeMenuGetFilterValue;
    TkxBeforeMenuGetFilterRangeEvent OnBeforeMenuGetFilterRange;
    TkxCanShowCustomControlEvent OnCanShowCustomControl;
    TkxCreateGridHintWindowEvent OnCreateHintWindow;

    // ---- cell hints and hot tracking
    // The hint window of the cell under the mouse (null when none) and the
    // timer that closes it.
    TkxGridHintWindow* HintWindow = nullptr;
    TTimer* HintTimer = nullptr;
    Integer HintTimerCount = 0;
    // The cell last examined for a hint.
    Integer lastMouseX = 0;
    Integer lastMouseY = 0;
    // True only while the hint window is being destroyed.
    Boolean SkipErase = false;
    // A link cell is hot and the hand cursor is up; the cursor to return to.
    Boolean URLLinkActive = false;
    TCursor FSavedCursor = crDefault;
    virtual void DoCreateHintWindow(TkxGridHintWindow* AHintWindow, TField* AField, const TRect& R,
                                    Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight, Boolean& DoDefault);
    virtual TkxGridHintWindow* CreateHintWindow(TField* AField);
    virtual void FreeHintWindow();
    void HintTimerEvent(TObject* Sender);

    // ---- special cells
    // Draws a check box in Rect (check-mark or X style by the global
    // setting; inactive for a read-only column).
    virtual void DrawCheckBox(const TRect& Rect, Integer ACol, Integer ARow, Boolean Checked);
    void DrawCheckBox_Checkmark(const TRect& Rect, Integer ACol, Integer ARow, Boolean Checked);
    // Fires OnCanShowCustomControl; a handler that clears canShow keeps the
    // control's copy out of the cell.
    virtual void DoOnCanShowCustomControl(TWinControl* Control, TField* Field, Boolean& canShow);

protected:
    friend class TkxGridDataLink;
    friend class TkxColumn;
    // An export takes each cell's and title's colours as painting does.
    friend class TkxExportOptions;
    friend void UpdateSelectedPropWithGrid(TkxCustomDBGrid*, TStrings*, const String&, const String&,
                                           TkxUpdateSelected, Integer);

    void Loaded() override;
    void CreateWnd() override;
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    void ColWidthsChanged() override;
    void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
    void TopLeftChanged() override;
    void TimedScroll(TGridScrollDirections Direction) override;
    void UpdateScrollRange() override;
    void UpdateScrollPos() override;

    // ---- input
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    // Dataset actions work on the grid's dataset.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The corner button and the controls placed in cells go with the form.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TInplaceEdit* CreateEditor() override;
    void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                         Integer& SizingOfs, TGridDrawInfo& FixedInfo) override;
    void ScaleForPPI(Integer NewPPI) override;
    void WMSetCursor(TWMSetCursor& Message);
    void WMHScroll(TWMScroll& Message);
    void WMKillFocus(TWMKillFocus& Message);
    void WMLButtonDown(TWMMouse& Message);
    void WMRButtonDown(TWMMouse& Message);
    void WMNCHitTest(TWMNCHitTest& Message);
    void CMDesignHitTest(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMCancelMode(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    // Tab and Shift+Tab, the record moves and the delete question of the keys.
    void Tab(Boolean GoForward);
    void NextRow();
    void PriorRow();
    Boolean DeletePrompt();
    Boolean ShouldShowEditor();
    Boolean CustomEditChildHasFocus();
    Boolean ProcessTitleClick(Integer ACol, Integer ARow, Integer X, Integer Y);
    Boolean CheckAutoSizeColumn();
    void CallMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void OpenURL(Integer ACol);
    // The column drag: runs its own message loop from a title press at
    // (X, Y) until the button is released or the capture is lost.
    void MouseLoop_DragColumn(Integer Dummy, Integer X, Integer Y);
    Boolean ClickedOnGroupName = false;
    Boolean ClickedOnGroupChild = false;
    // The drag in progress (null when none), for its timer's ticks.
    struct TDragState;
    TDragState* FDrag = nullptr;
    void DragAutoScroll();
    // Step four of a mouse move: the hint of a cut-off cell text.
    void ShowCellHint(Integer Col, Integer Row);
    void WndProc(TMessage& Message) override;
    Boolean SuppressShowEditor = false;
    Boolean FInColExit = false;
    Boolean SkipTitleButtonClick = false;
    Boolean ShiftSelectMode = false;
    TBookmark ShiftSelectBookmark;
    TPoint FPanPoint;
    TWinControl* CurrentCustomEdit = nullptr;
    TWinControl* FDateTimePicker = nullptr;

    virtual void LinkActive(Boolean Value);
    virtual void DefineFieldMap();
    virtual void DataChanged();
    virtual void Scroll(Integer Distance);
    virtual void EditingChanged();
    void RecordChanged(TField* Field);
    void FieldChanged(TField* Field);
    virtual void DoFieldChanged(TField* Field);
    virtual void CalcRowHeight();
    virtual void DoTopRowChanged();
    virtual void DoRowChanged();
    virtual void DoCellChanged();
    virtual void DoCheckRowChanged();
    virtual void ColEnter();
    virtual void ColExit();
    virtual void CheckFooterUpdate();
    virtual void DoUpdateFooter();
    virtual Boolean AllowCancelOnExit() { return true; }
    virtual void GridUpdateData() {}
    virtual void HideControls() {}

    // ---- painting
    void Paint() override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    virtual void InheritedPaint();
    void DrawCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer StopX, Integer StopY,
                   TColor Color, TGridDrawState AState);
    void DrawAllLines(const TGridDrawInfo& DrawInfo);
    void ChangeOrientation(Boolean RightToLeft);
    void DrawPadColumn();
    void ProcessFooterCell(Integer Column);
    TRect GetFooterCellRect(Integer Column);
    void DrawFooterLines(const TRect& Rect, Boolean LastColumn);
    void EndPainting();
    // Copies live in-cell controls from the window into the buffer before
    // the final copy, so it does not paint over them.
    virtual void ProtectChildControls(TCanvas* From, TCanvas* To);
    virtual void DrawLines();
    void Draw3DLines(TRect Rect, Integer ACol, TGridDrawState State, Integer ARow);
    virtual void PaintClickedTitleButton();
    virtual void PaintCellBackground(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
    virtual void DoOnBeforeDrawCell(const String& Text, TkxCustomDrawGridCellInfo* Info);
    virtual void DoOnAfterDrawCell(TkxCustomDrawGridCellInfo* Info);
    virtual void DoCalcCellColors(TField* Field, TGridDrawState State, Boolean Highlight, TFont* AFont,
                                  TBrush* ABrush);
    virtual void DoCalcCellColorsDetect(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                                        Boolean Highlight);
    virtual void DoCalcTitleAttributes(const String& AFieldName, TFont* AFont, TBrush* ABrush,
                                       TAlignment& ATitleAlignment);
    virtual void DoCalcTitleImage(TField* Field, TkxTitleImageAttributes& Attributes);
    virtual void DoDrawTitleCell(TCanvas* ACanvas, TField* Field, Boolean& DefaultDrawing, const TRect& Rect);
    virtual void DoDrawGroupHeaderCell(TCanvas* ACanvas, const String& GroupName, Boolean& DefaultDrawing,
                                       const TRect& Rect);
    virtual void DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
    virtual String WideGetFieldValue(Integer DataCol) { return GetFieldValue(DataCol); }
    // The cell's display text for painting: empty when it cannot be read.
    String ReadCellText(Integer DataCol);
    // The data cell's record, colours, text and lines.
    void DrawDataCellContents(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState AState);
    void DrawCellColors(TField* Field, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
    // The special cells: check boxes, pictures, image indexes and copies of
    // in-cell controls; true when the cell was painted here.
    Boolean HandleKXControls(Integer ACol, Integer ARow, TGridDrawState State);
    void DisplayBitMap(TField* Field, const String& Parameters, Integer ACol, Integer ARow, const TRect& Rect,
                       TGridDrawState State);
    // Reads a picture BLOB (an 8-byte graphic-field header skipped); a
    // stream that is not a picture leaves Bitmap empty.
    void SaveToBitmap(TField* Field, TBitmap* Bitmap);
    void DisplayBitmapFromImageList(TField* Field, const String& Parameters, Integer ACol, Integer ARow,
                                    const TRect& Rect, TGridDrawState State);
    void PaintInactiveCustomControl(TWinControl* Control, TField* Field, Integer ACol, Integer ARow,
                                    const TRect& Rect, TGridDrawState State);
    void PaintControl(TWinControl* Control, TField* Field, const TRect& Rect);
    void Display(const String& Text, TAlignment Alignment, Boolean Transparent);
    void ShowIndicator(const TRect& Rect, Integer DataRow);
    void DrawTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
    void DrawTitleImage(const TkxTitleImageAttributes& Attributes, Boolean Pressed, TRect& TextRect);
    void DrawTitleGlyph(Integer Index, const TRect& R);
    void DoThemeBackground(Boolean Pressed, Boolean IndicatorForm, TRect Rect);
    Boolean InGroupRange(Integer ACol);
    void FillWithTitleBitmaps(TRect Rect);
    void FillFixedArea(TRect Rect, Integer CurRelRow, TColor FillColor, Boolean Footer);
    // Fills with Color; the brush keeps its own colour.
    void FillKeepingBrush(const TRect& Rect, TColor Color);
    // The title part of a title cell: above the search row when it shows.
    TRect TitleCellRect(Integer ACol, Integer ARow, const TRect& Rect, Boolean WithSearch);
    virtual Integer GetGridDataBottom();
    // The field text of the record after (before) the data row in the link's
    // window; empty outside it.
    String GetNextRecordText(Integer DataRow, Integer DataCol);
    String GetPriorRecordText(Integer DataRow, Integer DataCol);

    Boolean kxUseThemesOf();
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMVScroll(TWMScroll& Message);
    void WMSize(TWMSize& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);

    // Grid rows before the first data row; grid columns before the first
    // data column.
    Byte FTitleOffset = 1;
    Byte FIndicatorOffset = 1;
    Byte FUpdateLock = 0;
    Integer FUpdatingColWidths = 0;
    Boolean FUserChange = true;
    String FEditText;
    Integer FSelRow = 0;
    Integer FRowOffset = 0;
    Boolean AlternatingEven = false;
    TBookmark LastBookmark;
    TBookmark LastMasterBookmark;
    Integer TempLastCol = -1;
    Boolean CallColEnter = false;
    Boolean ShouldUpdateFooter = false;
    Boolean DisableCellChangedEvent = false;
    // The column being resized by its border and its width before the drag
    // (not the platform grid's sizing state).
    Integer FSizingIndex = -1;
    Integer FPriorSizingWidth = -1;
    std::vector<Word> OrigColWidths;
    Integer FSavePrevGridWidth = 0;
    Integer TitleTextOffset = 2;
    Integer MinRowHeightPercent = 100;
    Boolean FFocused = false;
    Boolean FAcquireFocus = true;
    Boolean FUpdateFields = true;

    // ---- painting state
    TRect UpdateRect;
    // The rectangles of the window's invalid region when it has several:
    // while a composed frame is painted, only the cells meeting one of them
    // are drawn (their bounding box, the clip, may span the whole grid).
    std::vector<TRect> FPaintRects;
    void InvalidParts(std::vector<TRect>& Rects);
    // Whether a cell meets the invalid parts being painted (all cells while
    // there are none).
    Boolean InInvalidParts(const TRect& Cell) const;
    std::unique_ptr<TBitmap> FPaintBitmap;
    TCanvas* FPaintCanvas = nullptr;
    Boolean UseDragCanvas = false;
    std::unique_ptr<TBitmap> CaptureTitleBitmap;
    Integer FUpdateCount = 0;
    Integer FCalcCellRow = 0;
    Integer FCalcCellCol = 0;
    Boolean ChangedBrushColor = false;
    Boolean ChangedFontColor = false;
    Boolean PaintingSearchCell = false;
    Boolean isDrawFocusRect = false;
    Boolean SkipLineDrawing = false;
    Boolean IsWhiteBackground = true;
    Boolean FieldMappedText = false;
    // A protected record offset no part of the engine moves from 0.
    Integer FTopRecord = 0;
    std::unique_ptr<TkxCustomDrawGridCellInfo> DrawCellInfo;
    // Whether the cell being drawn is highlighted (for its text writer).
    Boolean FCellHighlighted = false;
    Boolean FDisableThemedFixed = false;
    // kxUseThemes for this grid, asked once per frame: it reads published
    // properties by name.
    Boolean UseThemes() { return FThemesCache >= 0 ? FThemesCache != 0 : kxUseThemesOf(); }
    Integer FThemesCache = -1;
    // Whether a data cell's text rectangle of this height holds one line,
    // asked once per frame and font.
    Boolean HoldsOneLine(Integer TextHeight);
    struct TOneLineProbe {
        Integer Height;
        Integer FontHeight;
        TFontStyles FontStyle;
        String FontName;
        Boolean OneLine;
    };
    std::vector<TOneLineProbe> FOneLineProbes;
    // The title being drawn: where its text goes and whether it is pressed.
    TRect FTitleTextRect;
    Boolean FTitlePressed = false;

private:
    void TitleFontChanged(TObject* Sender);
    void DoPriorRow();
    void DoNextRow();
    Boolean InsertUnchanged();
    Integer CharWidth(TFont* Font);
    Integer LineAllowance() const { return FOptions.Contains(dgColLines) ? 1 : 0; }
    void ClearColumns(std::vector<TkxColumn*>& List);
    void ClearCache();

    std::unique_ptr<TkxGridDataLink> FDataLink;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TStringList> FSelected;
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TStringList> FPictureMasks;
    std::unique_ptr<TStringList> FRegexMasks;
    std::vector<TkxColumn*> FVisibleColumns;
    std::vector<TkxColumn*> FSavedColumns;
    std::unique_ptr<TkxColumn> FDummyColumn;
    std::vector<TkxCacheColInfoItem*> FColCache;

    TkxDBGridOptions FOptions;
    TkxDBGridKeyOptions FKeyOptions;
    TkxMultiSelectOptions FMultiSelectOptions;
    TkxEditControlOptions FEditControlOptions;
    Boolean FReadOnly = false;
    Boolean FEditCalculated = false;
    Boolean FUseTFields = false;
    Boolean FControlInfoInDataset = true;
    Boolean FPictureMaskFromDataSet = true;
    TColor FTitleColor = clBtnFace;
    TAlignment FTitleAlignment = taLeftJustify;
    Integer FTitleLines = 1;
    Boolean FTitleButtons = false;
    Integer FRowHeightPercent = 100;
    Boolean FShowVertScrollBar = false;
    Boolean FShowHorzScrollBar = true;
    TIndicatorColorType FIndicatorColor = icBlack;
    TColor FIndicatorIconColor = clNone;
    TColor FFooterColor = clBtnFace;
    TColor FFooterCellColor = clBtnFace;
    Integer FFooterHeight = 0;
    Integer FDragVertOffset = 15;
    TkxPadColumnStyle FPadColumnStyle = pcsPadHeaderAndData;
    TkxGridLineStyle FLineStyle = glsDynamic;
    Boolean FHideAllLines = false;
    String FGroupFieldName;
    Boolean FShowSearchRow = false;
    Boolean FSearchMode = false;
    Boolean FDisableThemesInTitle = false;
    Boolean FDisableThemesInFixed = false;
    Boolean FTouchPan = false;
    Boolean FCompareBookmarksAltMethod = false;
    Integer FIndicatorWidth = 11;
    Boolean FInUpdateRowCount = false;
    Boolean FTitleFontFromGrid = false;
    std::unique_ptr<TkxGridPaintOptions> FPaintOptions;
    std::unique_ptr<TkxGridLineColors> FLineColors;
    TCustomImageList* FTitleImageList = nullptr;
    TCustomImageList* FImageList = nullptr;
    TkxIButton* FIndicatorButton = nullptr;
    TkxGridSearchEditor* FSearchEditor = nullptr;
    std::unique_ptr<TkxDittoAttributes> FDittoAttributes;
    std::unique_ptr<TkxTitleMenuAttributes> FTitleMenuAttributes;
    friend class TkxIButton;
    friend class TkxGridSearchEditor;
    friend class TkxInplaceEdit;
    friend LRESULT kxHookKeyProc(Integer, WPARAM, LPARAM);
};

} // namespace velmora
