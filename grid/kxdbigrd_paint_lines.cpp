// TkxCustomDBGrid: the grid's own lines and its title cells. Each data cell
// draws its horizontal lines (Draw3DLines); after all cells DrawLines adds
// the vertical data lines, the raised frames of fixed columns and titles,
// group separators, the right edge and the area below the last record.
// Titles show their text, group headers, title images (sort and filter
// glyphs) and, in themed looks, the style's header items with hot tracking.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Without a Screen object the resolution is read through GetScreenLogPixels instead, so painting
// code can call this without checking Screen itself.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : GetScreenLogPixels(); }

// Both sides go through ColorToRGB so that a system colour that currently resolves to white also
// counts as white.
bool IsWhite(TColor C) { return ColorToRGB(C) == ColorToRGB(clWhite); }

// LineTo leaves out its end point, so X2 is exclusive: X1 = 10 and X2 = 15 colour pixels 10 to 14.
// Callers that must cover the corner pixel pass Right + 1. The pen colour stays changed, and
// restoring it is the caller's job.
void HLine(TCanvas* C, TColor Color, Integer X1, Integer X2, Integer Y) {
    C->GetPen()->SetColor(Color);
    C->MoveTo(X1, Y);
    C->LineTo(X2, Y);
}

void VLine(TCanvas* C, TColor Color, Integer X, Integer Y1, Integer Y2) {
    C->GetPen()->SetColor(Color);
    C->MoveTo(X, Y1);
    C->LineTo(X, Y2);
}

// Pixel sizes in this file are written for 96 dpi and pass through here before use.
Integer A(Integer N) { return kxAdjustPixels(N, 96); }

} // namespace

// ---- titles

Boolean TkxCustomDBGrid::InGroupRange(Integer ACol) {
    if (!MouseOverGroupTitle || ACol < FIndicatorOffset) return false;
    if (GetColumn(DbCol(ACol))->GetGroupName().empty()) return false;
    // The hovered column needs no rectangle. Other columns are compared with the span that
    // GroupNameCellRect reports for the hovered one.
    if (titleLastMouseX == ACol) return true;
    // The last mouse column may lie outside the grid or in the indicator, so it is checked before
    // it is used as a column.
    if (titleLastMouseX < FIndicatorOffset || titleLastMouseX >= GetColCount()) return false;
    Integer first = 0, last = 0;
    GroupNameCellRect(titleLastMouseX, 0, first, last, false);
    // Both ends are inclusive: with first = 3 and last = 5, columns 3, 4 and 5 belong to the
    // hovered group.
    return ACol >= first && ACol <= last;
}

// Chooses one header state for the cell: pressed comes before the indicator form, and that before
// the hot state. Rect is a copy, so enlarging it for the indicator does not reach the caller.
void TkxCustomDBGrid::DoThemeBackground(Boolean Pressed, Boolean IndicatorForm, TRect Rect) {
    TThemedHeader part = thHeaderItemNormal;
    if (Pressed) {
        part = thHeaderItemPressed;
    } else if (IndicatorForm) {
        Rect.Bottom += 1;
    } else if (FTitleButtons && !UseDragCanvas) {
        const Integer col = DrawCellInfo->DataCol + FIndicatorOffset;
        // InGroupRange needs MouseOverGroupTitle, so hovering over a group title makes the whole
        // span of the group eligible, while hovering over a child title affects only its own
        // column.
        const Boolean over = (titleLastMouseX == col && titleLastMouseY == 0) || InGroupRange(col);
        if (over) {
            // The column is tested first because DbCol and GetColumn must not be asked about an
            // indicator cell.
            const Boolean grouped = col >= FIndicatorOffset && !GetColumn(DbCol(col))->GetGroupName().empty();
            const Boolean header = Rect.Top < 1;
            // A grouped column paints two cells. The one at the top edge is the group header and
            // follows MouseOverGroupTitle; the lower one follows MouseOverGroupChild. An ungrouped
            // title accepts either flag.
            if (grouped ? (header ? MouseOverGroupTitle : MouseOverGroupChild)
                        : (MouseOverGroupTitle || MouseOverGroupChild))
                part = thHeaderItemHot;
        }
    }
    TCustomStyleServices* style = StyleServices();
    TRect wide = Rect;
    // The element is laid out one pixel wider than the rectangle that clips it, so its last pixel
    // column is cut off.
    wide.Right += 1;
    style->DrawElement(GetCanvas()->GetHandle(), style->GetElementDetails(part), wide, &Rect);
}

// Paints one title in a fixed order: attributes, background, image, text. The image step narrows
// FTitleTextRect, so it has to run before Display. Field, DefaultDrawBackground and Rect are taken
// from DrawCellInfo, which must already describe this cell.
void TkxCustomDBGrid::DrawTitleCell(Integer ACol, Integer /*ARow*/, const TRect& ARect, TGridDrawState /*AState*/) {
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    TCanvas* canvas = GetCanvas();
    const Integer dataCol = DbCol(ACol);
    // With FUseTFields a column also needs a field behind it, so a dataCol beyond the field count
    // gets a background and nothing else.
    const Boolean shown = dataCol >= 0 && (dataCol < GetFieldCount() || !FUseTFields);
    if (!shown) {
        if (UseThemesInTitle()) DoThemeBackground(false, false, ARect);
        else if (info->DefaultDrawBackground) FillWithTitleBitmaps(ARect);
        return;
    }
    TAlignment alignment = FTitleAlignment;
    TkxColumn* column = GetColumn(dataCol);
    TField* field = info->Field;
    String label = field ? field->GetDisplayName() : String();
    String name = field ? field->GetFieldName() : column->GetFieldName();
    // Columns from the field list take their titles from its lines.
    if (!FUseTFields) label = column->GetDisplayLabel();
    TkxTitleImageAttributes attributes;
    const String group = column->GetGroupName();
    // Only the upper cell of a grouped column starts at 0, which tells the group header from the
    // child title beneath it.
    attributes.IsGroupHeader = !group.empty() && ARect.Top == 0;
    if (attributes.IsGroupHeader) {
        // Replacing the name as well makes DoCalcTitleAttributes see the group instead of the
        // column that happens to be painted.
        name = label = group;
        alignment = taCenter;
    }
    DoCalcTitleAttributes(name, canvas->GetFont(), canvas->GetBrush(), alignment);

    TRect back = ARect;
    TGridDrawInfo drawInfo;
    CalcDrawInfo(drawInfo);
    const Integer fixed = drawInfo.Horz.FixedBoundary;
    // A column scrolled partly under the fixed ones must not paint over them. With the boundary at
    // 60 and a cell from 40 to 140, the background covers 60 to 140. FTitleTextRect keeps the full
    // cell, so the text position does not depend on this clipping.
    if (!UseDragCanvas && fixed > back.Left && fixed < back.Right) back.Left = fixed;
    FTitleTextRect = ARect;

    // A group header reacts to a press on a group title, any other title to a press on its own
    // column. A negative TitleClickColumn means nothing is pressed.
    FTitlePressed = FTitleButtons && !UseDragCanvas && TitleClickColumn >= 0 &&
                    ((TitleClickGroupTitle && attributes.IsGroupHeader) ||
                     (TitleClickColumn == ACol && (!TitleClickGroupTitle && (!attributes.IsGroupHeader || group.empty()))));
    // Themed titles ignore the brush for their background. Otherwise a changed brush gives a flat
    // fill, and an unchanged one leaves the cell to the title bitmaps.
    if (info->DefaultDrawBackground) {
        if (UseThemesInTitle()) {
            DoThemeBackground(FTitlePressed, false, back);
        } else if (ChangedBrushColor) {
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->FillRect(back);
        } else {
            FillWithTitleBitmaps(back);
        }
    }
    // Without a field neither the sort state nor DoCalcTitleImage is consulted, and the attributes
    // keep their initial image settings.
    if (field) {
        if (FTitleMenuAttributes->TitleMenuEnabled()) UpdateTitleImageIndex(attributes, field);
        DoCalcTitleImage(field, attributes);
    }
    TCustomImageList* list = EffectiveTitleImageList();
    // A name picks the image of a list that names its images.
    if (!attributes.ImageName.empty())
        if (auto* named = dynamic_cast<TVirtualImageList*>(list))
            attributes.ImageIndex = named->GetIndexByName(attributes.ImageName);
    // Turning off the default background also turns off the title image.
    const Boolean image = attributes.ImageIndex >= 0 && list && info->DefaultDrawBackground;
    if (image) DrawTitleImage(attributes, FTitlePressed, FTitleTextRect);

    Boolean defaultDrawing = true;
    if (attributes.IsGroupHeader) DoDrawGroupHeaderCell(canvas, group, defaultDrawing, ARect);
    else DoDrawTitleCell(canvas, field, defaultDrawing, ARect);
    // A centred image takes the place of the text; images at either side leave the text to be
    // drawn in the remaining width.
    if (defaultDrawing && !(image && attributes.Alignment == taCenter))
        Display(attributes.IsGroupHeader ? group : label, alignment, !ChangedBrushColor);
    FTitlePressed = false;
}

// Places the image in the cell and takes its width out of TextRect, then picks a drawing method by
// style, scale and list. The caller must have checked that the list exists and the index is not
// negative.
void TkxCustomDBGrid::DrawTitleImage(const TkxTitleImageAttributes& Attributes, Boolean Pressed, TRect& TextRect) {
    TCustomImageList* list = EffectiveTitleImageList();
    TCanvas* canvas = GetCanvas();
    const TRect cell = DrawCellInfo->Rect;
    const Integer w = A(list->GetWidth()), h = A(list->GetHeight());
    // A pressed title moves its image one pixel right and down.
    const Integer p = Pressed ? 1 : 0;
    const Integer ppi = ScreenPPI();
    // The shared glyphs, whichever slot answered them (a descendant may
    // answer a list of its own without setting TitleImageList).
    const Boolean defaultList = list == kxGetDefaultTitleImages();
    Integer x;
    const Integer y = cell.Top + (cell.Bottom - cell.Top - h) / 2 + p;
    switch (Attributes.Alignment) {
    case taLeftJustify:
        // With Left = 100, Margin = 2 and w = 16 the image starts at 102 and the text at 118.
        x = cell.Left + Attributes.Margin + p;
        TextRect.Left = x + w;
        break;
    case taRightJustify:
        // With Right = 200, Margin = 2 and w = 16 both the image's left edge and the text's right
        // edge become 182.
        x = cell.Right + p - w - Attributes.Margin;
        TextRect.Right = x;
        break;
    default: x = cell.Left + (cell.Right - cell.Left - w) / 2 + p; break;
    }
    // This test comes after the text rectangle was adjusted, so an index past the end of the list
    // draws nothing but still reserves the room.
    if (Attributes.ImageIndex >= list->GetCount()) return;
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    // Under a custom style the default glyphs take the style's text colour.
    if (themed && defaultList && (Attributes.Alignment == taLeftJustify || ppi <= 96)) {
        TCustomStyleServices* style = StyleServices();
        TColor text = clNone;
        // A style may answer no colour, or clNone; black is used in both cases.
        if (!style->GetElementColor(style->GetElementDetails(tgFixedCellNormal), ecTextColor, text) || text == clNone)
            text = clBlack;
        DrawRecolouredImage(canvas, list, Attributes.ImageIndex, x, y, text, clBlack);
        return;
    }
    if (Attributes.Alignment == taCenter) {
        if (ppi > 96 && !defaultList) kxDrawScaledImage(canvas, list, cell, Attributes.ImageIndex, 96, true);
        else list->Draw(canvas, x, y, Attributes.ImageIndex);
        return;
    }
    if (ppi <= 96) {
        list->Draw(canvas, x, y, Attributes.ImageIndex);
    } else if (defaultList && Attributes.ImageIndex <= 5) {
        DrawTitleGlyph(Attributes.ImageIndex, Rect(x, y, x + w, y + h));
    } else {
        kxDrawScaledImage(canvas, list, Rect(x, y, x + w, y + h), Attributes.ImageIndex, 96, true);
    }
}

// Index 0 is a triangle, 1 and 2 add an up or down arrow, 3 adds the filter mark, and 4 and 5 join
// an up or down arrow with the filter mark. Brush and pen keep the icon colour afterwards.
void TkxCustomDBGrid::DrawTitleGlyph(Integer Index, const TRect& R) {
    // The title glyphs drawn as shapes at the screen's scale.
    TCanvas* c = GetCanvas();
    const TColor color = GetEffectiveIconColor();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color);
    c->GetPen()->SetColor(color);
    const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    const Integer cx = (L + Rt) / 2, cy = (T + B) / 2;
    // The glyph height is that of one title line less a margin. A height of 48 over 2 lines with
    // A(4) = 8 gives 16. The max keeps a line count of 0 from dividing by zero.
    const Integer h = static_cast<Integer>(std::lround(double(R.Bottom - R.Top) / std::max(1, FTitleLines))) - A(4);
    const Integer y0 = std::max(T, cy - A(4) / 2);
    const Integer lx = std::min(Rt, cx - A(7) / 2), rx = std::min(Rt, cx + A(7) / 2);
    auto triangle = [&](Integer dx, Integer top) {
        // The triangle points down and is half as tall as it is wide: with lx = 20 and rx = 34 its
        // tip lies 7 below the top edge. The min keeps the tip inside the cell area.
        const Integer half = (rx - lx) / 2;
        c->Polygon({{lx + dx, top}, {rx + dx, top}, {std::max(L, cx) + dx, std::min(B, top + half)}});
    };
    const Integer g = cy - h / 2;
    auto arrow = [&](Integer x, bool up) {
        // The shaft runs from x - a1 to x + a1 inclusive, an odd width, so it stays symmetric
        // about the tip at x. Up and down arrows share the height h and differ in which end
        // carries the head.
        const Integer a1 = A(1) / 2, a3 = A(3);
        if (up) {
            c->FillRect(Rect(x - a1, g + a3 - 1, x + a1 + 1, g + h));
            c->Polygon({{x - a3, g + a3 - 1}, {x + a3, g + a3 - 1}, {x, g - 1}});
        } else {
            c->FillRect(Rect(x - a1, g - 1, x + a1 + 1, g + h - a3 - 1));
            c->Polygon({{x - a3, g + h - a3 - 1}, {x + a3, g + h - a3 - 1}, {x, g + h - 1}});
        }
    };
    auto filter = [&](Integer x) {
        // Halving before doubling makes the diameter even, so d / 2 is exact and the circle is
        // centred on fx.
        const Integer d = 2 * (A(7) / 2);
        // The mark stands midway between the right side of an arrow at x and the right margin.
        // With x = 10, A(3) = 6, A(1) = 2 and Rt = 32, fx is (18 + 30) / 2 = 24.
        const Integer fx = ((x + A(3) + A(1)) + (Rt - A(1))) / 2;
        // A clear brush leaves the circle as an outline. The solid brush must come back before the
        // handle is filled and before any later shape.
        c->GetBrush()->SetStyle(bsClear);
        c->Ellipse(fx - d / 2, g - 1, fx - d / 2 + d, g - 1 + d);
        c->GetBrush()->SetStyle(bsSolid);
        c->FillRect(Rect(fx - A(1), g - 1 + d, fx + A(1), g + h));
    };
    switch (Index) {
    case 0: {
        // Standing alone, the triangle is centred by its own height; beside another shape it
        // starts at y0.
        const Integer height = (rx - lx) / 2;
        triangle(0, cy - height / 2);
        break;
    }
    case 1:
    case 2: {
        triangle(-A(3), y0);
        // The arrow is centred in the space between the shifted triangle and the right edge.
        const Integer x = ((rx - A(3) - A(1)) + Rt) / 2 + A(1) / 2;
        arrow(x, Index == 1);
        break;
    }
    case 3: {
        triangle(-(A(3) + 2), y0);
        // The same x as in the arrow and filter pair, so the filter mark does not move when a sort
        // arrow appears.
        filter(std::min(Rt, cx - A(10) / 2));
        break;
    }
    default: {
        const Integer x = std::min(Rt, cx - A(10) / 2);
        arrow(x, Index == 4);
        filter(x);
        break;
    }
    }
}

// ---- per-cell lines

void TkxCustomDBGrid::Draw3DLines(TRect Rect, Integer ACol, TGridDrawState /*State*/, Integer ARow) {
    if (kxIsCustomStyle(nullptr) && UseThemes()) return;
    TCanvas* c = GetCanvas();
    const TColor savedPen = c->GetPen()->GetColor();
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    const Boolean currentRow = ARow == GetRow();
    // When the current row is shown in its own colour, the light line along its top is left out,
    // as it would cut across that colour.
    const Boolean shownActive = currentRow && (FFocused || FOptions.Contains(dgAlwaysShowEditor)) &&
                                (FOptions.Contains(dgRowSelect) || HaveActiveRecordColor());
    c->GetPen()->SetWidth(1);
    // Search cells draw inside their own rectangle, at Bottom - 1 and Right - 1, and return before
    // SkipLineDrawing or the white flags are touched.
    if (PaintingSearchCell) {
        if (info->DefaultDrawHorzBottomLine)
            HLine(c, FLineColors->GetDataColor(), Rect.Left, Rect.Right, Rect.Bottom - 1);
        VLine(c, FLineColors->GetDataColor(), Rect.Right - 1, Rect.Top - 1, Rect.Bottom);
        if (!shownActive && info->DefaultDrawHorzTopLine)
            HLine(c, FLineColors->GetHighlightColor(), Rect.Left, Rect.Right, Rect.Top);
        c->GetPen()->SetColor(savedPen);
        return;
    }
    // The height comes from the row, whatever part of the cell the caller passed. Top = 20 and a
    // row height of 18 put the bottom line at 38, just below the row's own pixels.
    Rect.Bottom = Rect.Top + GetRowHeights(ARow);
    if (UseThemesInTitle()) VLine(c, GetFixedLineColor(), Rect.Right, Rect.Top, Rect.Bottom);
    const Boolean fixedCell = ACol < GetFixedCols();
    if (SkipLineDrawing || (fixedCell && ARow >= FTitleOffset && FOptions.Contains(dgRowLinesDisableFixed)) ||
        (!fixedCell && !FOptions.Contains(dgRowLines))) {
        c->GetPen()->SetColor(savedPen);
        return;
    }
    // Further calls stop at the test above until this flag is cleared again, so the lines of a
    // cell are not drawn twice.
    SkipLineDrawing = true;
    IsWhiteBackground = IsWhite(FLineStyle == glsDynamic ? c->GetBrush()->GetColor() : GetColor());
    const Integer dataRow = DbRow(ARow);
    TkxCacheColInfoItem* item = GetCacheColInfo(ACol);
    // The first data row records the column's whiteness before a background image overrides it.
    // DrawLines reads this entry for the current cell, which is why the cells have to be painted
    // first.
    if (dataRow == 0 && item) item->IsWhiteBackground = IsWhiteBackground;
    if (FPaintOptions->HaveBackgroundForDataCells()) IsWhiteBackground = true;
    // Title and indicator cells stop here, after the flags are recorded; DrawLines draws their
    // frames.
    if (ARow < FTitleOffset || ACol < FIndicatorOffset) {
        c->GetPen()->SetColor(savedPen);
        return;
    }
    if (IsWhite(GetColor()) && FCellHighlighted) {
        const TColor brush = c->GetBrush()->GetColor();
        // A highlighted cell has a coloured brush although the grid is white. Counting it as white
        // keeps its line in the same style as the rest of the column.
        if (brush == clHighlight || (HaveActiveRecordColor() && brush == FPaintOptions->GetActiveRecordColor())) {
            IsWhiteBackground = true;
            if (item) item->IsWhiteBackground = true;
        }
    }
    // Fixed cells pass the earlier test even without dgRowLines, so the option is checked again.
    if (FOptions.Contains(dgRowLines)) {
        // The extra pixel carries the line across the vertical column line at Rect.Right.
        const Integer right = Rect.Right + 1;
        if (FLineStyle == glsSingle || (FLineStyle == glsDynamic && IsWhiteBackground)) {
            if (info->DefaultDrawHorzBottomLine) HLine(c, FLineColors->GetDataColor(), Rect.Left, right, Rect.Bottom);
        } else {
            if (info->DefaultDrawHorzBottomLine)
                HLine(c, FLineColors->GetShadowColor(), Rect.Left, right, Rect.Bottom);
            if (!shownActive && info->DefaultDrawHorzTopLine)
                HLine(c, FLineColors->GetHighlightColor(), Rect.Left, right, Rect.Top);
        }
    }
    c->GetPen()->SetColor(savedPen);
}

// ---- frame lines

void TkxCustomDBGrid::DrawLines() {
    TCanvas* c = GetCanvas();
    const TColor savedPen = c->GetPen()->GetColor();
    c->GetPen()->SetWidth(1);
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    const Boolean themedTitles = UseThemesInTitle();
    // Swaps the dark and light lines of a pair for right-to-left layout. At x = 100 the dark line
    // is at 100 and the light one at 101; with s = 1 they change places.
    const Integer s = UseRightToLeftAlignment() ? 1 : 0;
    const Boolean light = IsWhite(GetColor()) || FPaintOptions->HaveBackgroundForDataCells();
    const Boolean active = FDataLink->GetActive();
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Without a window handle the rectangle stays zero, and so does clientWidth.
    TRect clientWindow{};
    if (HandleAllocated()) ::velmora::GetClientRect(GetHandle(), clientWindow);
    const Integer clientWidth = clientWindow.Right;
    const TRect title0 = CellRect(0, 0);
    const Integer titleBottom = FOptions.Contains(dgTitles) ? title0.Bottom : info.Vert.FixedBoundary - 1;
    const Integer top = FOptions.Contains(dgTitles) ? titleBottom : 0;
    const Boolean allFit = info.Horz.LastFullVisibleCell == GetColCount() - 1;
    const TRect lastCell = CellRect(GetColCount() - 1, 0);
    const Integer rightEdge = allFit && FPadColumnStyle != pcsPadHeader ? lastCell.Right : clientWidth;
    // With GridBoundary = 200 and row lines present this is 199. Callers pass dataBottom + 1 as
    // the exclusive end, so the last pixel drawn is 199.
    const Integer dataBottom = info.Vert.GridBoundary - (info.Vert.EffectiveLineWidth ? 1 : 0);
    const TColor fixedLine = GetFixedLineColor();
    const TColor highlight = FLineColors->GetHighlightColor(), shadow = FLineColors->GetShadowColor();
    const TColor data = FLineColors->GetDataColor();
    // The same choice as in Draw3DLines, but made once for the whole grid instead of from each
    // cell's brush.
    const Boolean single = FLineStyle == glsSingle || (FLineStyle == glsDynamic && light);
    const Integer visibleRows = info.Vert.LastFullVisibleCell;

    // 1. Vertical data lines.
    if (!FHideAllLines && !themed && FOptions.Contains(dgColLines) && active) {
        for (Integer col = GetLeftCol(); col < GetColCount(); ++col) {
            const TRect r = CellRect(col, 0);
            if (r.IsEmpty()) break;
            const Integer x = r.Right;
            if (x > clientWidth) break;
            if (single) {
                VLine(c, data, x, top, dataBottom + 1);
            } else {
                VLine(c, shadow, x + s, top, dataBottom + 1);
                VLine(c, highlight, x - s + 1, top, dataBottom + 1);
            }
        }
    }

    // 2. Rows whose cells asked for no line below them.
    Boolean customLines = false;
    // Any nonzero flag switches to the slower column-by-column drawing below, where only bit 1
    // suppresses a line. The scan ends at the first hit.
    for (Integer i = 0; i < GetVisibleColumnCount() && !customLines; ++i) {
        TkxColumn* col = GetColumn(i);
        for (Integer r = 0; r <= visibleRows && !customLines; ++r)
            if (col->RowFlags(r) != 0) customLines = true;
    }

    // 3. The current row's bottom line.
    if (!FHideAllLines && active && FOptions.Contains(dgRowLines) && !FOptions.Contains(dgRowSelect) &&
        FGroupFieldName.empty() && !themed) {
        const Integer dataRow = DbRow(GetRow());
        const Integer dataCol = DbCol(GetCol());
        // A focused grid draws the line even where the cell asked for none; an unfocused one
        // respects the cell's flag.
        const Boolean allowed = !customLines || FFocused ||
                                (dataCol >= 0 && dataCol < GetVisibleColumnCount() &&
                                 (GetColumn(dataCol)->RowFlags(dataRow) & 1) == 0);
        const TRect cur = CellRect(GetCol(), GetRow());
        if (allowed && !cur.IsEmpty()) {
            TkxCacheColInfoItem* item = GetCacheColInfo(GetCol());
            const Boolean white = item ? item->IsWhiteBackground : true;
            const Boolean plain = FLineStyle == glsSingle || (FLineStyle == glsDynamic && white);
            HLine(c, plain ? data : shadow, cur.Left, cur.Right + 1, cur.Bottom);
        }
    }

    // 4. Fixed columns.
    const Integer fixedCols = GetFixedCols();
    if (!FHideAllLines && active && fixedCols > 0) {
        const Integer fixedRight = info.Horz.FixedBoundary;
        if (!themedTitles && !(FOptions.Contains(dgRowLinesDisableFixed) && !FOptions.Contains(dgTitles))) {
            for (Integer row = FTitleOffset; row <= visibleRows; ++row) {
                const TRect r = CellRect(0, row);
                if (r.IsEmpty()) continue;
                const Boolean lastRow = row == visibleRows;
                // With dgRowLinesDisableFixed only the last visible row keeps its line, and
                // without custom flags that line spans the whole client width.
                if (FOptions.Contains(dgRowLinesDisableFixed) && !lastRow) continue;
                const Integer x2 = FOptions.Contains(dgRowLinesDisableFixed) ? clientWidth : fixedRight;
                auto drawRow = [&](Integer x1, Integer x2a) {
                    if (!FOptions.Contains(dgHideBottomDataLine)) HLine(c, fixedLine, x1, x2a, r.Bottom);
                    if (!lastRow || FPadColumnStyle == pcsPadHeaderAndData) HLine(c, highlight, x1, x2a, r.Bottom + 1);
                };
                if (customLines) {
                    for (Integer col = FIndicatorOffset; col < fixedCols; ++col) {
                        // Each column decides for itself here. The indicator has no column to ask,
                        // so its part is drawn separately after the loop.
                        if (GetColumn(DbCol(col))->RowFlags(DbRow(row)) & 1) continue;
                        const TRect cr = CellRect(col, row);
                        drawRow(cr.Left, cr.Right + 1);
                    }
                    if (FIndicatorOffset > 0) drawRow(0, CellRect(0, row).Right + 1);
                } else {
                    drawRow(0, x2);
                }
            }
        }
        if (!FOptions.Contains(dgColLinesDisableFixed) && !themed) {
            const Integer bottom = GetGridDataBottom() - (FOptions.Contains(dgRowLines) ? 1 : 0);
            for (Integer col = 0; col < fixedCols; ++col) {
                const TRect r = CellRect(col, 0);
                if (r.IsEmpty()) continue;
                // Without dgColLines there is no gap between columns, so the line moves one pixel
                // into the cell.
                const Integer x = r.Right - (FOptions.Contains(dgColLines) ? 0 : 1);
                const TColor dark = themedTitles ? (single ? data : shadow) : fixedLine;
                VLine(c, dark, x + s, top, bottom);
                VLine(c, highlight, x - s + 1, top, bottom);
                if (col == 0 && FIndicatorOffset > 0) VLine(c, highlight, r.Left - s, top, bottom);
            }
        }
    }

    // 5. Title frames.
    if (FOptions.Contains(dgTitles) && !FHideAllLines) {
        const Integer last = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
        const Integer bottomY = title0.Bottom - (FOptions.Contains(dgRowLines) ? 0 : 1);
        for (Integer col = 0; col <= last; ++col) {
            // Skips columns scrolled out behind the fixed ones: with two fixed columns and a left
            // column of 5, columns 2 to 4 have no title on screen.
            if (col >= fixedCols && col < GetLeftCol()) continue;
            // Together with the next test this skips every column when titles are themed without a
            // custom style, since the header items bring their own borders.
            if (themedTitles && !(themed) && col >= FIndicatorOffset) continue;
            if (themedTitles && col < FIndicatorOffset && !themed) continue;
            const TRect r = CellRect(col, 0);
            if (r.IsEmpty()) continue;
            const String group = col >= FIndicatorOffset ? GetColumn(DbCol(col))->GetGroupName() : String();
            const Integer middle = r.Top + (r.Bottom - r.Top) / 2;
            auto sameGroup = [&](Integer other) {
                return !group.empty() && other >= FIndicatorOffset && other < GetColCount() &&
                       GetColumn(DbCol(other))->GetGroupName() == group;
            };
            // Where a neighbour shares the group, the side line starts at the middle instead of
            // the top, so the upper halves read as one wide header.
            const Boolean prevShares = sameGroup(col - 1), nextShares = sameGroup(col + 1);
            const Integer rx = r.Right - (FOptions.Contains(dgColLines) ? 0 : 1);
            HLine(c, highlight, r.Left, r.Right, 0);
            VLine(c, highlight, r.Left, prevShares ? middle + 1 : 0, bottomY);
            VLine(c, fixedLine, rx, nextShares ? middle : 0, bottomY + 1);
            HLine(c, fixedLine, r.Left, r.Right + 1, bottomY);
            if (!group.empty()) {
                HLine(c, highlight, r.Left, r.Right + 1, 0);
                HLine(c, highlight, r.Left, r.Right, middle + 1);
                // Inside a group the divider runs one pixel further to meet the next column's line
                // without a gap.
                HLine(c, fixedLine, r.Left, nextShares ? r.Right + 2 : r.Right + 1, middle);
            }
            // The inner shadow gives an unpressed button its raised look; the clicked column is
            // left out because PaintClickedTitleButton draws it sunken.
            if (FTitleButtons && !themedTitles && col >= FIndicatorOffset && col <= info.Horz.LastFullVisibleCell &&
                TitleClickColumn != col) {
                VLine(c, shadow, rx - 1, (group.empty() ? 0 : middle) + 1, bottomY);
                HLine(c, shadow, r.Left + 1, rx, bottomY - 1);
            }
            if (FShowSearchRow && col < fixedCols) {
                const TRect t = TitleCellRect(col, 0, r, false);
                HLine(c, fixedLine, r.Left, r.Right + 1, t.Bottom);
                HLine(c, fixedLine, r.Left, r.Right + 1, r.Bottom - 1);
            }
        }
        if (FPadColumnStyle != pcsPlain || FPaintOptions->HaveBackgroundForDataCells())
            HLine(c, highlight, lastCell.Right, clientWidth, 0);
        if (FPadColumnStyle == pcsPadHeader) HLine(c, fixedLine, lastCell.Right, clientWidth, bottomY);
    }

    // Without an active dataset only the title frames are wanted. The pen colour must be restored
    // on this way out too.
    if (!active) {
        c->GetPen()->SetColor(savedPen);
        return;
    }

    // 7. The right edge.
    if (!FHideAllLines && allFit) {
        const Boolean both = FOptions.Contains(dgRowLines) && FOptions.Contains(dgColLines);
        if (!both) {
            VLine(c, fixedLine, rightEdge, 0, title0.Bottom);
            if (FPadColumnStyle != pcsPlain) {
                const TColor color = FPadColumnStyle == pcsPadHeaderAndData ? fixedLine : light ? data : shadow;
                VLine(c, color, rightEdge, title0.Bottom, dataBottom + 1);
                if (!themedTitles) VLine(c, highlight, rightEdge + 1, 0, dataBottom + 1);
            }
        }
    }

    // 8. A pressed title.
    PaintClickedTitleButton();

    // 9. Below the last record.
    Boolean padData, padBottom, padTitle;
    GetPadFlags(padData, padBottom, padTitle);
    const Boolean globalNone =
        kxInternational && kxInternational->GetCompatibilty()->GetGlobalGridPadColumnStyle() == PadNone;
    if (!globalNone && (padData || FPaintOptions->HaveBackgroundForDataCells())) {
        Integer areaTop = info.Vert.GridBoundary;
        const Integer records = FDataLink->GetRecordCount();
        if (RecordCountIsValid() && FTitleOffset + records <= info.Vert.LastFullVisibleCell) {
            // The first row after the last record: with one title row and 5 records that is row 6.
            // Its top marks where the empty area begins.
            const TRect after = CellRect(0, FTitleOffset + records);
            if (!after.IsEmpty()) areaTop = after.Top;
        }
        const TRect gridClient = GetClientRect();
        const Integer areaRight = FPadColumnStyle == pcsPadHeaderAndData || FPaintOptions->HaveBackgroundForDataCells()
                                      ? clientWidth
                                      : info.Horz.FixedBoundary;
        if (areaTop < gridClient.Bottom) {
            if (padData) {
                // The flag holds only for this one fill and is cleared right after it, so later
                // painting is not affected.
                FDisableThemedFixed = !themed;
                FillWithFixedBitmap(Rect(0, areaTop, areaRight, gridClient.Bottom), -1, FTitleColor);
                FDisableThemedFixed = false;
            }
            if (!FHideAllLines) {
                if (!themedTitles) HLine(c, fixedLine, 0, info.Horz.FixedBoundary, areaTop - 1);
                HLine(c, single ? data : shadow, info.Horz.FixedBoundary, areaRight, areaTop - 1);
                if (!themedTitles) {
                    VLine(c, highlight, 0, areaTop, gridClient.Bottom);
                    HLine(c, highlight, 0, areaRight, areaTop);
                }
            }
        }
    }
    c->GetPen()->SetColor(savedPen);
}

// Draws black and grey lines along the left and top edges for a sunken look. The pen is left grey;
// DrawLines restores the colour after the call.
void TkxCustomDBGrid::PaintClickedTitleButton() {
    if (TitleClickColumn < 0 || !FTitleButtons || !FOptions.Contains(dgTitles) || UseDragCanvas ||
        UseThemesInTitle())
        return;
    TRect r;
    if (TitleClickGroupTitle) {
        Integer first = 0, last = 0;
        r = GroupNameCellRect(TitleClickColumn, 0, first, last, true);
        r.Bottom -= 1;
    } else {
        r = CellRect(TitleClickColumn, 0);
        // The child title starts below the group divider: a cell from 0 to 40 gives 21, one past
        // the middle line that DrawLines draws at 20.
        if (!GetColumn(DbCol(TitleClickColumn))->GetGroupName().empty()) r.Top += (r.Bottom - r.Top) / 2 + 1;
    }
    if (!FOptions.Contains(dgRowLines)) r.Bottom -= 2;
    TCanvas* c = GetCanvas();
    VLine(c, clBlack, r.Left, r.Top, r.Bottom);
    HLine(c, clBlack, r.Left, r.Right, r.Top);
    VLine(c, clGray, r.Left + 1, r.Top + 1, r.Bottom);
    if (!TitleClickGroupTitle) HLine(c, clGray, r.Left + 1, r.Right, r.Bottom - 1);
}

} // namespace velmora
