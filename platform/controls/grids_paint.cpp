// TCustomGrid: the default painting. Each visible cell gets its background
// (fixed cells in the DrawingStyle's look) or the highlight, then DrawCell;
// the lines follow the line options, the focus frame comes last.
#include "platform/controls/grids.h"

#include "platform/controls/controlpaint.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"

#include <algorithm>

namespace velmora {

namespace {

struct TAxisCell {
    Integer Index;
    Integer Start;
    Integer End; // the cell's end; its line follows up to End + line width
};

// The cells of an axis shown: the fixed ones, then the scrolling ones from
// the first visible one to the client's edge.
void VisibleCells(const TGridAxisDrawInfo& Axis, std::vector<TAxisCell>& Cells) {
    Cells.clear();
    Integer pos = 0;
    for (Integer i = 0; i < Axis.FixedCellCount && pos < Axis.GridExtent; ++i) {
        const Integer e = Axis.GetExtent(i);
        Cells.push_back({i, pos, pos + e});
        pos += e + Axis.EffectiveLineWidth;
    }
    pos = Axis.FixedBoundary;
    for (Integer i = Axis.FirstGridCell; i < Axis.GridCellCount && pos < Axis.GridExtent; ++i) {
        const Integer e = Axis.GetExtent(i);
        Cells.push_back({i, pos, pos + e});
        pos += e + Axis.EffectiveLineWidth;
    }
}

} // namespace

void TCustomGrid::Paint() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    PaintCells(info);
    PaintLines(info);
    // What lies beyond the last cells.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(GetColor()));
    const TRect client = GetClientRect();
    if (info.Horz.GridBoundary < client.Right)
        canvas->FillRect({info.Horz.GridBoundary, 0, client.Right, client.Bottom});
    if (info.Vert.GridBoundary < client.Bottom)
        canvas->FillRect({0, info.Vert.GridBoundary, std::min(info.Horz.GridBoundary, client.Right), client.Bottom});
    PaintFocus(info);
}

void TCustomGrid::PaintCells(const TGridDrawInfo& DrawInfo) {
    std::vector<TAxisCell> cols, rows;
    VisibleCells(DrawInfo.Horz, cols);
    VisibleCells(DrawInfo.Vert, rows);
    TCanvas* canvas = GetCanvas();
    const TGridRect selection = GetSelection();
    const bool focused = Focused() || (FInplaceEdit && FInplaceEdit->HandleAllocated() && FInplaceEdit->Focused());
    const TColor fontColor = GetFont()->GetColor();
    const bool editing = FInplaceEdit && FInplaceEdit->TControl::GetVisible() && FEditorMode;
    const TRect clip = canvas->GetClipRect();
    for (const TAxisCell& row : rows) {
        if (row.End <= clip.Top || row.Start >= clip.Bottom) continue;
        for (const TAxisCell& col : cols) {
            if (col.End <= clip.Left || col.Start >= clip.Right) continue;
            const TRect r{col.Start, row.Start, std::min(col.End, DrawInfo.Horz.GridExtent),
                          std::min(row.End, DrawInfo.Vert.GridExtent)};
            TGridDrawState state;
            const bool fixed = col.Index < FFixedCols || row.Index < FFixedRows;
            const bool current = col.Index == FCurrent.X && row.Index == FCurrent.Y;
            if (fixed) {
                state.Include(gdFixed);
                if (FHotTrackCell == TGridCoord{col.Index, row.Index}) {
                    state.Include(gdHotTrack);
                    if (FHotTrackPressed) state.Include(gdPressed);
                }
            } else if (selection.Contains(col.Index, row.Index)) {
                // The focused cell shows as a plain cell with a focus frame,
                // unless the options ask for it selected too.
                if (!current || FOptions.Contains(goDrawFocusSelected) || FOptions.Contains(goRowSelect) ||
                    !focused)
                    state.Include(gdSelected);
            }
            if (current && focused) state.Include(gdFocused);
            // The editor covers the current cell while it shows.
            if (current && editing) continue;
            if (FDefaultDrawing) {
                if (state.Contains(gdSelected)) DrawCellHighlight(r, state, col.Index, row.Index);
                else DrawCellBackground(r, fixed ? FFixedColor : GetColor(), state, col.Index, row.Index);
            }
            canvas->GetFont()->SetColor(state.Contains(gdSelected) ? LookColor(clHighlightText) : LookColor(fontColor));
            canvas->GetBrush()->SetStyle(bsSolid);
            DrawCell(col.Index, row.Index, r, state);
        }
    }
    canvas->GetFont()->SetColor(fontColor);
}

void TCustomGrid::DrawCell(Integer, Integer, const TRect&, TGridDrawState) {}

void TCustomGrid::DrawCellHighlight(const TRect& ARect, TGridDrawState, Integer, Integer) {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(clHighlight));
    canvas->FillRect(ARect);
}

void TCustomGrid::DrawCellBackground(const TRect& ARect, TColor AColor, TGridDrawState AState, Integer, Integer) {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    if (!AState.Contains(gdFixed)) {
        canvas->GetBrush()->SetColor(LookColor(AColor));
        canvas->FillRect(ARect);
        return;
    }
    // Fixed cells: the style's element of the drawing style where the look
    // is themed or custom (a gradient is drawn in every look), else the
    // classic raised face.
    const TControlLook look = CurrentLook();
    if (FDrawingStyle == gdsGradient || (FDrawingStyle == gdsThemed && look != TControlLook::Classic) ||
        look == TControlLook::Custom) {
        TThemedGrid part;
        const bool pressed = AState.Contains(gdPressed), hot = AState.Contains(gdHotTrack);
        switch (FDrawingStyle) {
        case gdsGradient:
            part = pressed ? tgGradientFixedCellPressed : hot ? tgGradientFixedCellHot : tgGradientFixedCellNormal;
            break;
        case gdsThemed: part = pressed ? tgFixedCellPressed : hot ? tgFixedCellHot : tgFixedCellNormal; break;
        default:
            part = pressed ? tgClassicFixedCellPressed : hot ? tgClassicFixedCellHot : tgClassicFixedCellNormal;
            break;
        }
        // The element need not cover every pixel: the cell is filled first,
        // so nothing painted before shows through.
        canvas->GetBrush()->SetColor(LookColor(AColor));
        canvas->FillRect(ARect);
        TCustomStyleServices* style = StyleServices();
        if (style->DrawElement(canvas->GetHandle(), style->GetElementDetails(part), ARect)) return;
    }
    canvas->GetBrush()->SetColor(LookColor(AColor));
    canvas->FillRect(ARect);
    // The raised face where the fixed lines frame the cell.
    if (FOptions.Contains(goFixedVertLine) && FOptions.Contains(goFixedHorzLine) && FGridLineWidth > 0) {
        TRect r = ARect;
        DrawEdge(canvas->GetHandle(), r, AState.Contains(gdPressed) ? BDR_SUNKENINNER : BDR_RAISEDINNER,
                 BF_RECT);
    }
}

void TCustomGrid::PaintLines(const TGridDrawInfo& DrawInfo) {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    // Data lines silver (grey on a silver grid), fixed lines black; the
    // themed drawing style takes the cell elements' border colours, and an
    // enabled style may recolour the classic ones.
    TColor line = GetColor() == clSilver ? clGray : clSilver;
    TColor fixedLine = clBlack;
    TCustomStyleServices* style = StyleServices();
    if (style->GetEnabled()) {
        const bool themed = FDrawingStyle == gdsThemed;
        TColor c = clNone;
        if (style->GetElementColor(style->GetElementDetails(themed ? tgCellNormal : tgClassicCellNormal),
                                   ecBorderColor, c) &&
            c != clNone)
            line = c;
        c = clNone;
        if (style->GetElementColor(
                style->GetElementDetails(themed ? tgFixedCellNormal : tgClassicFixedCellNormal), ecBorderColor, c) &&
            c != clNone)
            fixedLine = c;
    }
    line = LookColor(line);
    fixedLine = LookColor(fixedLine);
    const TColor fixedBack = LookColor(FFixedColor), back = LookColor(GetColor());
    auto fill = [&](TRect r, TColor c) {
        if (r.Left >= r.Right || r.Top >= r.Bottom) return;
        canvas->GetBrush()->SetColor(c);
        canvas->FillRect(r);
    };
    // One axis's lines across the other axis: the part across the other
    // axis's fixed cells, and the part across its scrolling cells. A line
    // with its option off keeps the background of the cells beside it.
    auto lines = [&](const TGridAxisDrawInfo& Axis, const TGridAxisDrawInfo& Across, TGridOption FixedOption,
                     TGridOption Option, bool Vertical) {
        const Integer w = Axis.EffectiveLineWidth;
        if (w == 0) return;
        std::vector<TAxisCell> cells;
        VisibleCells(Axis, cells);
        const Integer fixedEnd = std::min(Across.FixedBoundary, Across.GridBoundary);
        for (const TAxisCell& c : cells) {
            if (c.End >= Axis.GridExtent) continue;
            const bool fixedCell = c.Index < Axis.FixedCellCount;
            const Integer from = c.End, to = std::min(c.End + w, Axis.GridExtent);
            auto segment = [&](Integer A, Integer B, bool On, bool FixedArea) {
                const TRect r = Vertical ? TRect{from, A, to, B} : TRect{A, from, B, to};
                fill(r, On ? (FixedArea ? fixedLine : line) : (FixedArea ? fixedBack : back));
            };
            const bool fixedOn = FOptions.Contains(FixedOption);
            // Across the other axis's fixed cells: a fixed line.
            segment(0, fixedEnd, fixedOn, true);
            // Across its scrolling cells: a fixed line beside a fixed cell,
            // a plain one elsewhere.
            segment(fixedEnd, Across.GridBoundary, fixedCell ? fixedOn : FOptions.Contains(Option), fixedCell);
        }
    };
    lines(DrawInfo.Horz, DrawInfo.Vert, goFixedVertLine, goVertLine, true);
    lines(DrawInfo.Vert, DrawInfo.Horz, goFixedHorzLine, goHorzLine, false);
}

void TCustomGrid::PaintFocus(const TGridDrawInfo&) {
    if (!FDefaultDrawing || !Focused()) return;
    if (FInplaceEdit && FInplaceEdit->GetVisible()) return;
    TRect r = FOptions.Contains(goRowSelect) ? BoxRect(FFixedCols, FCurrent.Y, FColCount - 1, FCurrent.Y)
                                              : CellRect(FCurrent.X, FCurrent.Y);
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(GetColor()));
    canvas->GetFont()->SetColor(LookColor(GetFont()->GetColor()));
    canvas->DrawFocusRect(r);
}

void TCustomGrid::DrawSizingLine(const TGridDrawInfo& DrawInfo) {
    if (!HandleAllocated()) return;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    const TColor color = pen->GetColor();
    const TPenStyle style = pen->GetStyle();
    const TPenMode mode = pen->GetMode();
    const Integer width = pen->GetWidth();
    pen->SetStyle(psDot);
    pen->SetMode(pmXor);
    pen->SetWidth(1);
    pen->SetColor(clWhite);
    if (FGridState == gsRowSizing) {
        canvas->MoveTo(0, FSizingPos);
        canvas->LineTo(DrawInfo.Horz.GridBoundary, FSizingPos);
    } else {
        canvas->MoveTo(FSizingPos, 0);
        canvas->LineTo(FSizingPos, DrawInfo.Vert.GridBoundary);
    }
    pen->SetColor(color);
    pen->SetStyle(style);
    pen->SetMode(mode);
    pen->SetWidth(width);
}

} // namespace velmora
