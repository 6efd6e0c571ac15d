/*
 * Keeps a grid's texts in a sparse map keyed by column and row; drawing and the in-place editor
 * both go through GetCells and SetCells, so they share one range check and one store.
 */
#include "platform/controls/stringgrid.h"

#include "platform/classes/publishing.h"
#include "platform/rtl/exceptions.h"

namespace velmora {

VELMORA_PUBLISHED(TStringGrid) {
    using T = TStringGrid;
    PublishGridMembers(r);
    r.Event(u"OnDrawCell", &T::OnDrawCell);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

void TStringGrid::CheckCell(Integer ACol, Integer ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        throw EInvalidGridOperation(u"Grid index out of range");
}

String TStringGrid::GetCells(Integer ACol, Integer ARow) const {
    CheckCell(ACol, ARow);
    // Uses find because operator[] would add an entry for each cell merely read.
    auto it = FCells.find({ACol, ARow});
    return it == FCells.end() ? String() : it->second;
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
    CheckCell(ACol, ARow);
    // Writing an empty text drops the entry, so the map holds only non-empty texts.
    if (Value.empty()) FCells.erase({ACol, ARow});
    else FCells[{ACol, ARow}] = Value;
    InvalidateCell(ACol, ARow);
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    if (GetDefaultDrawing()) {
        TCanvas* canvas = GetCanvas();
        // A clear brush lets the text go over the cell's background without filling it; solid is
        // put back before the handler runs.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, GetCells(ACol, ARow));
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

String TStringGrid::GetEditText(Integer ACol, Integer ARow) { return GetCells(ACol, ARow); }

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) { SetCells(ACol, ARow, Value); }

} // namespace velmora
