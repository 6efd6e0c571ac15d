// TCustomGrid: a grid of cells in columns and rows, the first FixedCols
// columns and FixedRows rows fixed (they never scroll), the rest scrolled by
// LeftCol and TopRow. It keeps the geometry (column widths, row heights, the
// line width and which lines show), the current cell and the selection, the
// scroll bars, sizing and moving of columns and rows by the mouse, keyboard
// movement, the in-place editor's lifecycle, and a default painting that a
// descendant refines through DrawCell or replaces through Paint.
//
// Geometry promise: every position comes from CalcDrawInfo, which measures
// from the virtual GetClientRect (a descendant that shrinks the client area,
// for a footer, moves everything with it). A cell occupies its extent and is
// followed by the axis's effective line width; cells are walked only from
// the first visible one to the client's edge, so a grid of a million rows
// costs what its visible rows cost.
//
// TInplaceEdit: the mask edit the grid places over the current cell. It
// takes its text, mask and limit from the grid's editor queries, hands the
// grid the keys that leave the cell, and reports each change of its text.
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"
#include "platform/controls/maskedit.h"
#include "platform/controls/memo.h"
#include "platform/rtl/exceptions.h"

#include <functional>
#include <vector>

namespace velmora {

struct TGridCoord {
    Integer X = 0;
    Integer Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A range of cells, both corners included.
struct TGridRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    TGridCoord TopLeft() const { return {Left, Top}; }
    TGridCoord BottomRight() const { return {Right, Bottom}; }
    bool Contains(Integer ACol, Integer ARow) const {
        return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom;
    }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

VELMORA_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
             goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
             goRowSelect, goAlwaysShowEditor, goThumbTracking);
using TGridOptions = TSet<TGridOption>;

VELMORA_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving);

VELMORA_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed, gdHotTrack, gdPressed);
using TGridDrawState = TSet<TGridDrawStateItem>;

VELMORA_ENUM(TGridScrollDirection, sdLeft, sdRight, sdUp, sdDown);
using TGridScrollDirections = TSet<TGridScrollDirection>;

VELMORA_ENUM(TGridDrawingStyle, gdsClassic, gdsThemed, gdsGradient);

// One axis of the draw information: columns across, rows down. Boundaries
// are client coordinates.
struct TGridAxisDrawInfo {
    // The line after each cell: the grid line width when a line option of
    // this axis is set (fixed or scrolling), else 0.
    Integer EffectiveLineWidth = 0;
    // Where the fixed cells end (their lines included).
    Integer FixedBoundary = 0;
    // Where the last visible cell ends, at most GridExtent.
    Integer GridBoundary = 0;
    // The client area's size along the axis.
    Integer GridExtent = 0;
    // The last scrolling cell shown whole with its line; FirstGridCell - 1
    // when not even the first one fits.
    Integer LastFullVisibleCell = 0;
    // Where that cell's line ends.
    Integer FullVisBoundary = 0;
    Integer FixedCellCount = 0;
    // LeftCol or TopRow.
    Integer FirstGridCell = 0;
    // ColCount or RowCount.
    Integer GridCellCount = 0;
    // The width of a column or the height of a row.
    std::function<Integer(Integer Index)> GetExtent;
};

struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

class TCustomGrid;

using TSelectCellEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TMovedEvent = std::function<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;

class TInplaceEdit : public TCustomMaskEdit {
    VELMORA_CLASS(TInplaceEdit, TCustomMaskEdit)
    VELMORA_MESSAGE_MAP(TInplaceEdit)
public:
    // AOwner must be a grid (EInvalidCast otherwise); the grid owns the
    // editor and is its parent.
    explicit TInplaceEdit(TComponent* AOwner);
    ~TInplaceEdit() override;

    TCustomGrid* GetGrid() const { return FGrid; }
    // Text, edit mask and maximum length from the grid's queries for its
    // current cell.
    virtual void UpdateContents();
    // Places the editor over Loc (client coordinates of the grid), shows it
    // and gives it the focus when the grid has it.
    void Move(const TRect& Loc);
    void Hide();
    void Show();
    void SetFocus() override;
    // The caret at the end, nothing selected.
    void Deselect();

protected:
    void CreateParams(TCreateParams& Params) override;
    // The window follows the editor's bounds; the text area keeps a margin.
    virtual void BoundsChanged();
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Change() override;
    Boolean EditCanModify() override;
    void DblClick() override;

    void WMGetDlgCode(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    // Clipboard edits change the cell like typing: only when the grid lets
    // the cell be modified (which puts its record into editing).
    void WMClipboardEdit(TMessage& Message);

private:
    friend class TCustomGrid;
    // Hands the key to the grid's KeyDown, and clears it when it did.
    void SendToGrid(Word& Key, TShiftState Shift);
    TCustomGrid* FGrid;
    // The text the grid gave at the last UpdateContents.
    String FGridText;
    // While the grid fills the editor, its text changes are not edits.
    bool FUpdating = false;
};

class TCustomGrid : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TCustomGrid, TCustomControl)
    VELMORA_MESSAGE_MAP(TCustomGrid)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    // ---- size and fixed cells
    Integer GetColCount() const { return FColCount; }
    // At least 1 and more than FixedCols (EInvalidGridOperation otherwise).
    void SetColCount(Integer Value);
    Integer GetRowCount() const { return FRowCount; }
    void SetRowCount(Integer Value);
    Integer GetFixedCols() const { return FFixedCols; }
    // Less than ColCount (EInvalidGridOperation otherwise).
    void SetFixedCols(Integer Value);
    Integer GetFixedRows() const { return FFixedRows; }
    void SetFixedRows(Integer Value);

    // ---- extents
    Integer GetDefaultColWidth() const { return FDefaultColWidth; }
    // Every column takes it (its own width is forgotten).
    void SetDefaultColWidth(Integer Value);
    Integer GetDefaultRowHeight() const { return FDefaultRowHeight; }
    // Every row takes it.
    void SetDefaultRowHeight(Integer Value);
    // EInvalidGridOperation outside 0..count-1; negative widths count as 0.
    Integer GetColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    Integer GetRowHeights(Integer Index) const;
    void SetRowHeights(Integer Index, Integer Value);
    Integer GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(Integer Value);
    // Whether Tab stops at the column (true unless set otherwise).
    bool GetTabStops(Integer Index) const;
    void SetTabStops(Integer Index, bool Value);
    // Where the cells shown end across and down (at most the client area).
    Integer GetGridWidth();
    Integer GetGridHeight();

    // ---- options and looks
    TGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TGridDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle Value);
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);

    // ---- current cell, scrolling and selection
    Integer GetCol() const { return FCurrent.X; }
    void SetCol(Integer Value);
    Integer GetRow() const { return FCurrent.Y; }
    void SetRow(Integer Value);
    Integer GetLeftCol() const { return FTopLeft.X; }
    // Clamped to the scrolling columns that can come first.
    void SetLeftCol(Integer Value);
    Integer GetTopRow() const { return FTopLeft.Y; }
    void SetTopRow(Integer Value);
    // The scrolling columns (rows) shown whole.
    Integer GetVisibleColCount();
    Integer GetVisibleRowCount();
    // The range from the anchor to the current cell (whole rows with
    // goRowSelect).
    TGridRect GetSelection() const;
    // The anchor goes to Value's top-left, the current cell to its
    // bottom-right (EInvalidGridOperation outside the grid).
    void SetSelection(const TGridRect& Value);
    TGridCoord GetAnchor() const { return FAnchor; }
    TGridState GetGridState() const { return FGridState; }

    // ---- geometry
    void CalcDrawInfo(TGridDrawInfo& DrawInfo);
    // DrawInfo with the client size given instead of the client area's.
    void CalcDrawInfoXY(TGridDrawInfo& DrawInfo, Integer UseWidth, Integer UseHeight);
    // The visible part of the cell, empty when none of it shows.
    TRect CellRect(Integer ACol, Integer ARow);
    // The cell under a client point; (-1, -1) outside the cells. The
    // grid's own mouse handling asks here too.
    virtual TGridCoord MouseCoord(Integer X, Integer Y);
    // The visible part of a range of cells.
    TRect BoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    // The smallest first scrolling cell (per axis) that still shows Coord
    // whole.
    TGridCoord CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo);

    // ---- editor
    bool GetEditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    TInplaceEdit* GetInplaceEditor() const { return FInplaceEdit; }

    // ---- movement
    // Makes (ACol, ARow) current after SelectCell agrees: the anchor comes
    // along when MoveAnchor, and Show scrolls the cell into view.
    void MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
    // Moves a scrolling column (row) with its width (height) and tab stop.
    void MoveColumn(Integer FromIndex, Integer ToIndex);
    void MoveRow(Integer FromIndex, Integer ToIndex);

    // ---- repainting
    void InvalidateCell(Integer ACol, Integer ARow);
    void InvalidateCol(Integer ACol);
    void InvalidateRow(Integer ARow);
    void InvalidateGrid();
    void InvalidateEditor();

    TRect GetClientRect() override;
    void ScaleForPPI(Integer NewPPI) override;

    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;

    // ---- painting
    // The cell's own painting, after the background (DefaultDrawing) and
    // before the highlight; the base draws nothing.
    virtual void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
    // The selected look over a selected cell (clHighlight).
    virtual void DrawCellHighlight(const TRect& ARect, TGridDrawState AState, Integer ACol, Integer ARow);
    // The background of a cell: fixed cells in the DrawingStyle's look,
    // others in Color.
    virtual void DrawCellBackground(const TRect& ARect, TColor AColor, TGridDrawState AState, Integer ACol,
                                    Integer ARow);
    // The XOR line showing where a sized column (row) edge will go; drawn
    // twice it is gone.
    virtual void DrawSizingLine(const TGridDrawInfo& DrawInfo);

    // ---- state and notifications
    // Whether (ACol, ARow) may become current; the base asks OnSelectCell.
    virtual bool SelectCell(Integer ACol, Integer ARow);
    // A user's move: MoveColRow and then Click.
    void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(Integer FromIndex, Integer ToIndex);
    virtual void RowMoved(Integer FromIndex, Integer ToIndex);
    // Whether the mouse at (X, Y) is on a sizing line: State becomes
    // gsColSizing or gsRowSizing with Index the cell left of (above) it,
    // SizingPos the line's position and SizingOfs the pointer's distance to
    // it; otherwise gsNormal and -1.
    virtual void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                 Integer& SizingOfs, TGridDrawInfo& FixedInfo);
    // Whether a press at (X, Y) lands on a sizing line (goColSizing or
    // goRowSizing).
    bool Sizing(Integer X, Integer Y);
    // One step of scrolling while the mouse selects outside the cells.
    virtual void TimedScroll(TGridScrollDirections Direction);
    // The scroll bars' ranges and positions from the grid; a descendant
    // that runs the vertical bar itself overrides this.
    virtual void UpdateScrollRange();
    virtual void UpdateScrollPos();
    // Scrolls so the cell shows whole.
    void ClampInView(const TGridCoord& Coord);

    // ---- editor lifecycle and queries
    // The editor the grid shows; the base makes a TInplaceEdit.
    virtual TInplaceEdit* CreateEditor();
    virtual bool CanEditShow();
    virtual bool CanEditAcceptKey(Char Key);
    virtual bool CanEditModify();
    virtual bool CanGridAcceptKey(Word Key, TShiftState Shift);
    virtual Integer GetEditLimit();
    virtual String GetEditMask(Integer ACol, Integer ARow);
    virtual String GetEditText(Integer ACol, Integer ARow);
    virtual void SetEditText(Integer ACol, Integer ARow, const String& Value);
    // Editor mode on, and the editor over the current cell when it can show.
    virtual void ShowEditor();
    void HideEditor();
    // Hands the editor's text to SetEditText.
    void UpdateText();
    // Ends editing without keeping the editor's last change: the cell's
    // text comes back from GetEditText.
    void CancelEditor();

    // ---- input
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

    void WMGetDlgCode(TMessage& Message);
    void WMNCHitTest(TWMNCHitTest& Message);
    void WMSetCursor(TWMSetCursor& Message);
    void WMHScroll(TWMScroll& Message);
    void WMVScroll(TWMScroll& Message);
    void WMSize(TWMSize& Message);
    void WMTimer(TWMTimer& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TWMKillFocus& Message);
    void WMCancelMode(TWMCancelMode& Message);
    void CMMouseLeave(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMCancelMode(TMessage& Message);

    // The sizing and moving in progress.
    TGridState FGridState = gsNormal;
    Integer FSizingIndex = -1;
    Integer FSizingPos = 0;
    Integer FSizingOfs = 0;
    Integer FMoveIndex = -1;
    Integer FMovePos = -1;
    TGridCoord FHotTrackCell{-1, -1};
    bool FHotTrackPressed = false;

    // The published members a descendant shows, in form-file order.
    template <class T>
    static void PublishGridMembers(TPublishedBuilder<T>& r) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsOwnColor);
        r.Property(u"ColCount", &T::GetColCount, &T::SetColCount).Default(5);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"DefaultColWidth", &T::GetDefaultColWidth, &T::SetDefaultColWidth).Default(64);
        r.Property(u"DefaultDrawing", &T::GetDefaultDrawing, &T::SetDefaultDrawing).Default(true);
        r.Property(u"DefaultRowHeight", &T::GetDefaultRowHeight, &T::SetDefaultRowHeight).Default(24);
        r.Property(u"DrawingStyle", &T::GetDrawingStyle, &T::SetDrawingStyle).Default(gdsThemed);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"FixedColor", &T::GetFixedColor, &T::SetFixedColor).Type(TypeInfoColor()).Default(clBtnFace);
        r.Property(u"FixedCols", &T::GetFixedCols, &T::SetFixedCols).Default(1);
        r.Property(u"FixedRows", &T::GetFixedRows, &T::SetFixedRows).Default(1);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsOwnFont);
        r.Property(u"GridLineWidth", &T::GetGridLineWidth, &T::SetGridLineWidth).Default(1);
        r.Property(u"Options", &T::GetOptions, &T::SetOptions).Default(DefaultGridOptions());
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
        r.Property(u"RowCount", &T::GetRowCount, &T::SetRowCount).Default(5);
        r.Property(u"ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(ssBoth);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        r.Event(u"OnClick", &T::OnClick);
        r.Event(u"OnDblClick", &T::OnDblClick);
        r.Event(u"OnEnter", &T::OnEnter);
        r.Event(u"OnExit", &T::OnExit);
        r.Event(u"OnKeyDown", &T::OnKeyDown);
        r.Event(u"OnKeyPress", &T::OnKeyPress);
        r.Event(u"OnKeyUp", &T::OnKeyUp);
        r.Event(u"OnMouseDown", &T::OnMouseDown);
        r.Event(u"OnMouseMove", &T::OnMouseMove);
        r.Event(u"OnMouseUp", &T::OnMouseUp);
        r.Event(u"OnSelectCell", &T::OnSelectCell);
        r.Event(u"OnTopLeftChanged", &T::OnTopLeftChanged);
    }

public:
    static TGridOptions DefaultGridOptions() {
        return {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    }

private:
    friend class TInplaceEdit;

    // One axis of CalcDrawInfo.
    void CalcAxis(TGridAxisDrawInfo& Axis, Integer Extent, Integer LineWidth, Integer Fixed, Integer First,
                  Integer Count, const std::vector<Integer>& Extents, Integer Default) const;
    // The start and end of the visible part of cells From..To along an
    // axis; false when none of it shows.
    static bool AxisSpan(const TGridAxisDrawInfo& Axis, Integer From, Integer To, Integer& Start, Integer& End);
    static Integer AxisCoord(const TGridAxisDrawInfo& Axis, Integer Pos);
    Integer MaxTopLeft(const TGridAxisDrawInfo& Axis) const;
    void CheckCoord(Integer ACol, Integer ARow) const;
    void SizeChanged(Integer OldColCount, Integer OldRowCount);
    // Moves the current cell (and the anchor), repainting the old and the
    // new selection and following with the editor.
    void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
    // Scrolls to a new top-left cell, clamped; TopLeftChanged when it moved.
    void MoveTopLeft(Integer ALeft, Integer ATop);
    void InvalidateRange(const TGridRect& R);
    void ScrollBarMessage(Integer Bar, TWMScroll& Message);
    // The editor over the current cell, filled and placed (or hidden when
    // the cell cannot show one).
    void UpdateEdit();
    void HideEdit();
    void StartSelectTimer();
    void StopSelectTimer();
    void PaintCells(const TGridDrawInfo& DrawInfo);
    void PaintLines(const TGridDrawInfo& DrawInfo);
    void PaintFocus(const TGridDrawInfo& DrawInfo);
    // Ends a selecting, sizing or moving; Apply keeps what it did.
    void EndMouseState(bool Apply);
    void SetHotTrack(TGridCoord Cell, bool Pressed);

    Integer FColCount = 5;
    Integer FRowCount = 5;
    Integer FFixedCols = 1;
    Integer FFixedRows = 1;
    Integer FDefaultColWidth = 64;
    Integer FDefaultRowHeight = 24;
    Integer FGridLineWidth = 1;
    // Own extents; empty while every cell has the default.
    std::vector<Integer> FColWidths;
    std::vector<Integer> FRowHeights;
    std::vector<bool> FTabStops;
    TGridOptions FOptions = DefaultGridOptions();
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    bool FDefaultDrawing = true;
    TGridDrawingStyle FDrawingStyle = gdsThemed;
    TColor FFixedColor = clBtnFace;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    // The cell the editor shows, (-1, -1) when it needs filling again.
    TGridCoord FInplaceCoord{-1, -1};
    // The cell's text as GetEditText gave it, and the editor's text right
    // after filling: CancelEditor puts the first back when the second changed.
    String FEditOriginal;
    String FEditShown;
    bool FTimerRunning = false;
    Integer FScrolling = 0;
    // While the editor hides (alone or as the current cell moves), the
    // focus coming back to the grid neither returns to the editor nor
    // shows it again.
    Integer FEditorLeaving = 0;
};

} // namespace velmora
