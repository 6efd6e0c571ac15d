// TStringGrid: a grid that holds a text for every cell, draws it and edits
// it in place. Cells outside the grid read as empty; writing one raises
// EInvalidGridOperation. Rows and columns moved by the grid (MoveRow,
// MoveColumn, the mouse) take their texts along, and shrinking the grid
// drops the texts of the rows and columns cut off.
#pragma once

#include "platform/controls/grids.h"

#include <vector>

namespace velmora {

class TStringGrid : public TCustomGrid {
    VELMORA_CLASS(TStringGrid, TCustomGrid)
public:
    explicit TStringGrid(TComponent* AOwner);

    String GetCells(Integer ACol, Integer ARow) const;
    void SetCells(Integer ACol, Integer ARow, const String& Value);
    // The grid's own setters, dropping the texts cut off first.
    void SetRowCount(Integer Value);
    void SetColCount(Integer Value);

protected:
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    String GetEditText(Integer ACol, Integer ARow) override { return GetCells(ACol, ARow); }
    void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
    void RowMoved(Integer FromIndex, Integer ToIndex) override;
    void ColumnMoved(Integer FromIndex, Integer ToIndex) override;

private:
    void Trim(Integer Cols, Integer Rows);
    // By row, then column; rows and columns grow as they are written.
    std::vector<std::vector<String>> FCells;
};

} // namespace velmora
