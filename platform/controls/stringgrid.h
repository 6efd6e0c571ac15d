// TStringGrid: a grid that keeps a text per cell (Cells) and shows it; the
// in-place editor edits those texts. OnDrawCell is called for every cell
// after the text is drawn (before it, and instead of it, when
// DefaultDrawing is off), so a handler may paint over it.
#pragma once

#include "platform/controls/grids.h"

#include <map>

namespace velmora {

using TDrawCellEvent =
    std::function<void(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State)>;

class TStringGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TStringGrid, TCustomGrid)
public:
    explicit TStringGrid(TComponent* AOwner);

    // Empty for a cell never written; EInvalidGridOperation outside the
    // grid.
    String GetCells(Integer ACol, Integer ARow) const;
    void SetCells(Integer ACol, Integer ARow, const String& Value);

    TDrawCellEvent OnDrawCell;

protected:
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    String GetEditText(Integer ACol, Integer ARow) override;
    void SetEditText(Integer ACol, Integer ARow, const String& Value) override;

private:
    void CheckCell(Integer ACol, Integer ARow) const;
    // Only the cells written are kept: a large grid costs its texts.
    std::map<std::pair<Integer, Integer>, String> FCells;
};

} // namespace velmora
