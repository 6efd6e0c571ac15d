#include "platform/controls/stringgrid.h"

#include "platform/graphics/canvas.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

String TStringGrid::GetCells(Integer ACol, Integer ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount()) return String();
    if (ARow >= Integer(FCells.size()) || ACol >= Integer(FCells[ARow].size())) return String();
    return FCells[ARow][ACol];
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (ARow >= Integer(FCells.size())) FCells.resize(ARow + 1);
    if (ACol >= Integer(FCells[ARow].size())) FCells[ARow].resize(ACol + 1);
    FCells[ARow][ACol] = Value;
    Invalidate();
}

void TStringGrid::Trim(Integer Cols, Integer Rows) {
    if (Integer(FCells.size()) > Rows) FCells.resize(std::max(Rows, 0));
    for (auto& row : FCells)
        if (Integer(row.size()) > Cols) row.resize(std::max(Cols, 0));
}

void TStringGrid::SetRowCount(Integer Value) {
    TCustomGrid::SetRowCount(Value);
    Trim(GetColCount(), GetRowCount());
}

void TStringGrid::SetColCount(Integer Value) {
    TCustomGrid::SetColCount(Value);
    Trim(GetColCount(), GetRowCount());
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
    GetCanvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, GetCells(ACol, ARow));
}

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) { SetCells(ACol, ARow, Value); }

void TStringGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
    const Integer rows = GetRowCount();
    if (Integer(FCells.size()) < rows) FCells.resize(rows);
    auto row = std::move(FCells[FromIndex]);
    FCells.erase(FCells.begin() + FromIndex);
    FCells.insert(FCells.begin() + ToIndex, std::move(row));
    TCustomGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
    for (auto& row : FCells) {
        if (Integer(row.size()) < GetColCount()) row.resize(GetColCount());
        String s = std::move(row[FromIndex]);
        row.erase(row.begin() + FromIndex);
        row.insert(row.begin() + ToIndex, std::move(s));
    }
    TCustomGrid::ColumnMoved(FromIndex, ToIndex);
}

} // namespace velmora
