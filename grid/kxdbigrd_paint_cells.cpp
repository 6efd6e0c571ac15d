// TkxCustomDBGrid: one cell. DrawCell fills the per-cell record, lets the
// before-draw event veto parts of the cell, paints the background and then
// the title, search, indicator or data cell, and ends with the after-draw
// event. The background fills serve every painting step: alternating rows,
// the background picture and its blended copies, or the plain colours.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/windows/focus.h"
#include "platform/windows/screen.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Falls back to the logical screen resolution when the global Screen object does not exist.
// ShowIndicator compares the result with 96 to choose between style parts, scaled vector shapes
// and the image list.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : GetScreenLogPixels(); }

// Both sides go through ColorToRGB, so a system colour such as clWindow equals a literal colour of
// the same shade. Comparing the raw TColor values would treat the two as different.
bool SameColor(TColor A, TColor B) { return ColorToRGB(A) == ColorToRGB(B); }

} // namespace

// ---- colours and tests

Boolean TkxCustomDBGrid::HaveActiveRecordColor() { return FPaintOptions->GetActiveRecordColor() != clNone; }
Boolean TkxCustomDBGrid::HaveAlternatingRowColor() { return FPaintOptions->GetAlternatingRowColor() != clNone; }

// The parity test is flipped by AlternatingEven: with it false row 3 is coloured (3 % 2 == 1),
// with it true row 2 is. Negative rows are refused, which keeps title rows out.
Boolean TkxCustomDBGrid::UseAlternatingRow(Integer CurRelRow) {
    return HaveAlternatingRowColor() && FPaintOptions->GetAlternatingRowRegions().Contains(arrDataColumns) &&
           CurRelRow >= 0 && ((CurRelRow % 2) == 1) != AlternatingEven;
}

// Same parity rule as UseAlternatingRow, but tied to the fixed-column region. DrawCell passes -1
// for the indicator column, which fails the CurRelRow >= 0 test and so switches the alternating
// colour off there.
Boolean TkxCustomDBGrid::UseAlternatingRowFixed(Integer CurRelRow) {
    return HaveAlternatingRowColor() && FPaintOptions->GetAlternatingRowRegions().Contains(arrFixedColumns) &&
           CurRelRow >= 0 && ((CurRelRow % 2) == 1) != AlternatingEven;
}

// Themed titles need themes on and not disabled for titles. After that, a title picture, or a
// kxInternational object that does not ask for styled titles, narrows the answer to custom styles;
// otherwise the result is true.
Boolean TkxCustomDBGrid::UseThemesInTitle() {
    if (!UseThemes() || FDisableThemesInTitle) return false;
    if ((kxInternational && !kxInternational->GetGridTitlesAlwaysUseStyle()) || FPaintOptions->Row1Bitmap)
        return kxIsCustomStyle(nullptr);
    return true;
}

namespace {
TColor ElementTextColor(TThemedGrid Part) {
    TCustomStyleServices* style = StyleServices();
    TColor c = clNone;
    // Both a failed lookup and a successful one that yields clNone end in black, so callers can
    // treat the result as a real colour.
    if (!style->GetElementColor(style->GetElementDetails(Part), ecTextColor, c) || c == clNone) c = clBlack;
    return c;
}
} // namespace

// Order of choice: the colour set on the grid, then the custom style's text colour for fixed
// cells, then clWindowText. GetEffectiveTextColor differs in asking for the normal cell's colour;
// DoOnAfterDrawCell picks between the two by column.
TColor TkxCustomDBGrid::GetEffectiveIconColor() {
    TColor c = FIndicatorIconColor;
    if (c == clNone && kxIsCustomStyle(nullptr) && UseThemes()) c = ElementTextColor(tgFixedCellNormal);
    return c == clNone ? clWindowText : c;
}

TColor TkxCustomDBGrid::GetEffectiveTextColor() {
    TColor c = FIndicatorIconColor;
    if (c == clNone && kxIsCustomStyle(nullptr) && UseThemes()) c = ElementTextColor(tgCellNormal);
    return c == clNone ? clWindowText : c;
}

// Centred text looks the same in both reading directions and a null field has no alignment of its
// own, so both give false. DrawDataCellContents then swaps left and right itself.
Boolean TkxCustomDBGrid::UseRightToLeftAlignmentForField(TField* Field, TAlignment Alignment) {
    return UseRightToLeftAlignment() && Field && Alignment != taCenter;
}

TColor TkxCustomDBGrid::CellColor(Integer, Integer) { return GetColor(); }

Boolean TkxCustomDBGrid::HighlightCell(Integer /*DataCol*/, Integer DataRow, const String&, TGridDrawState State) {
    Boolean highlighted = State.Contains(gdSelected) || (DataRow == DbRow(GetRow()) && HaveActiveRecordColor());
    // The order of these two tests matters. Without dgAlwaysShowSelection an unfocused grid loses
    // its highlight, but under dgMultiSelect the next line replaces the result for non-fixed
    // cells, so a selected row stays highlighted without focus and the active row gets no
    // highlight just for being active.
    if (!FOptions.Contains(dgAlwaysShowSelection)) highlighted = highlighted && FFocused;
    if (FOptions.Contains(dgMultiSelect) && !State.Contains(gdFixed)) highlighted = IsSelectedRow(DataRow);
    return highlighted;
}

String TkxCustomDBGrid::ReadCellText(Integer DataCol) {
    try {
        return WideGetFieldValue(DataCol);
    } catch (const std::exception&) {
        // A value that cannot be shown paints an empty cell: painting never
        // raises.
        return String();
    }
}

// ---- text writers and event dispatchers

void TkxCustomDBGrid::WriteTextLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                                     TAlignment Alignment, TkxWriteTextOptions WriteOptions) {
    if (!UseThemes()) WriteOptions.Include(wtoDisableThemes);
    kxWriteTextLines(ACanvas, ARect, DX, DY, S, Alignment, WriteOptions);
}

void TkxCustomDBGrid::WriteTitleLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                                      TAlignment Alignment, TkxWriteTextOptions WriteOptions) {
    WriteOptions.Include(wtoIsTitle);
    // Titles use their own theme test, so they can be written unthemed while the data cells, which
    // go through WriteTextLines, stay themed.
    if (!UseThemesInTitle()) WriteOptions.Include(wtoDisableThemes);
    kxWriteTextLines(ACanvas, ARect, DX, DY, S, Alignment, WriteOptions);
}

void TkxCustomDBGrid::DoCalcCellColors(TField* Field, TGridDrawState State, Boolean Highlight, TFont* AFont,
                                       TBrush* ABrush) {
    if (OnCalcCellColors) OnCalcCellColors(this, Field, State, Highlight, AFont, ABrush);
}

// Runs the colour event and records what it changed. The brush is set to clNone first, so a colour
// left by the handler counts as a change even if it equals the previous one; if none is set, the
// old brush colour returns. The font is compared by value, so assigning the same font colour is
// not a change. DrawDataCellContents and Display read the flags afterwards.
void TkxCustomDBGrid::DoCalcCellColorsDetect(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                                             Boolean Highlight) {
    const TColor brush = ABrush->GetColor(), font = AFont->GetColor();
    ABrush->SetColor(clNone);
    DoCalcCellColors(Field, State, Highlight, AFont, ABrush);
    IsWhiteBackground = ABrush->GetColor() != clNone && SameColor(ABrush->GetColor(), clWhite);
    ChangedBrushColor = ABrush->GetColor() != clNone;
    ChangedFontColor = AFont->GetColor() != font;
    if (!ChangedBrushColor) ABrush->SetColor(brush);
}

// Unlike DoCalcCellColorsDetect, this compares both colours by value and leaves the brush as the
// handler finds it. A handler that sets the title's existing colour again therefore reports no
// change.
void TkxCustomDBGrid::DoCalcTitleAttributes(const String& AFieldName, TFont* AFont, TBrush* ABrush,
                                            TAlignment& ATitleAlignment) {
    const TColor brush = ABrush->GetColor(), font = AFont->GetColor();
    if (OnCalcTitleAttributes) OnCalcTitleAttributes(this, AFieldName, AFont, ABrush, ATitleAlignment);
    ChangedBrushColor = ABrush->GetColor() != brush;
    ChangedFontColor = AFont->GetColor() != font;
}

void TkxCustomDBGrid::DoCalcTitleImage(TField* Field, TkxTitleImageAttributes& Attributes) {
    if (OnCalcTitleImage) OnCalcTitleImage(this, Field, Attributes);
}

// The handler gets a copy of the rectangle, so it cannot move the caller's. DefaultDrawing is
// passed through by reference and carries the handler's veto back to the caller.
void TkxCustomDBGrid::DoDrawTitleCell(TCanvas* ACanvas, TField* Field, Boolean& DefaultDrawing, const TRect& Rect) {
    if (OnDrawTitleCell) OnDrawTitleCell(this, ACanvas, Field, TRect(Rect), DefaultDrawing);
}

void TkxCustomDBGrid::DoDrawGroupHeaderCell(TCanvas* ACanvas, const String& GroupName, Boolean& DefaultDrawing,
                                            const TRect& Rect) {
    if (OnDrawGroupHeaderCell) OnDrawGroupHeaderCell(this, ACanvas, GroupName, TRect(Rect), DefaultDrawing);
}

void TkxCustomDBGrid::DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
    if (OnDrawDataCell) OnDrawDataCell(this, TRect(Rect), Field, State);
}

// ---- background fills

void TkxCustomDBGrid::FillWithAlternatingRowBitmap(const TRect& Rect) {
    TCanvas* c = GetCanvas();
    if ((kxIsCustomStyle(nullptr) && UseThemes()) || !FPaintOptions->AlternatingColorBitmap) {
        FillKeepingBrush(Rect, FPaintOptions->GetAlternatingRowColor());
        return;
    }
    // Source and destination use the same rectangle: a cell at (100, 40) takes the picture's
    // pixels from (100, 40). Neighbouring cells therefore show one continuous picture, and a
    // rectangle widened by the caller still lines up.
    c->CopyRect(Rect, FPaintOptions->AlternatingColorBitmap->GetCanvas(), Rect);
}

void TkxCustomDBGrid::FillWithBlendBitmap(TRect Rect, Integer CurRelRow, TColor FillColor) {
    TCanvas* c = GetCanvas();
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    // With neither row lines nor the hidden bottom line option in force, the fill reaches one
    // pixel further down, so that no strip stays unpainted between rows.
    const Boolean extendDown = !FOptions.Contains(dgRowLines) && !FOptions.Contains(dgHideBottomDataLine);
    if (UseAlternatingRow(CurRelRow)) {
        if (!FOptions.Contains(dgColLinesDisableFixed)) Rect.Left -= 1;
        if (extendDown) Rect.Bottom += 1;
        FillWithAlternatingRowBitmap(Rect);
        return;
    }
    if (!themed && FPaintOptions->HaveBackgroundForDataCells()) {
        if (extendDown) Rect.Bottom += 1;
        c->CopyRect(Rect, FPaintOptions->OrigBitmap->GetCanvas(), Rect);
        return;
    }
    // What the before-paint handler drew stays.
    if (OnBeforePaint) return;
    c->GetBrush()->SetStyle(bsSolid);
    // clNone means the brush as it stands. DrawDataCellContents depends on this: it puts the
    // highlight or event colour into the brush first and then passes clNone.
    if (FillColor == clNone) c->FillRect(Rect);
    else FillKeepingBrush(Rect, FillColor);
}

// The fixed-area and footer fills share their order of choices: the
// alternating row, the blended first-column picture, an explicit colour,
// the style's header item, and last a plain colour.
void TkxCustomDBGrid::FillFixedArea(TRect Rect, Integer CurRelRow, TColor FillColor, Boolean Footer) {
    TCanvas* c = GetCanvas();
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    c->GetBrush()->SetStyle(bsSolid);
    // For fixed cells a passed colour counts only once the title colour differs from the default
    // clBtnFace. PaintCellBackground passes FTitleColor, so with the default colour the choice
    // falls through to the style's header item. For the footer, a colour other than clNone is
    // enough.
    const Boolean explicitColor = Footer ? FillColor != clNone : FillColor != clNone && FTitleColor != clBtnFace;
    const Boolean headerItem =
        Footer ? FFooterCellColor == clBtnFace && UseThemesInTitle() && !FDisableThemesInFixed
               : UseThemes() && UseThemesInTitle() && !FDisableThemesInFixed && !FDisableThemedFixed;
    if (UseAlternatingRowFixed(CurRelRow)) {
        FillWithAlternatingRowBitmap(Rect);
    } else if (!themed && FPaintOptions->Column1Bitmap) {
        c->CopyRect(Rect, FPaintOptions->Column1Bitmap->GetCanvas(), Rect);
    } else if (explicitColor) {
        FillKeepingBrush(Rect, FillColor);
    } else if (headerItem) {
        TCustomStyleServices* style = StyleServices();
        style->DrawElement(c->GetHandle(), style->GetElementDetails(thHeaderItemNormal), Rect);
    } else if (Footer) {
        // The footer uses the brush colour the caller has set, whereas fixed cells fall back to
        // FTitleColor in the branch below.
        c->FillRect(Rect);
    } else {
        FillKeepingBrush(Rect, FTitleColor);
    }
}

void TkxCustomDBGrid::FillWithFixedBitmap(TRect Rect, Integer CurRelRow, TColor FillColor) {
    FillFixedArea(Rect, CurRelRow, FillColor, false);
}

void TkxCustomDBGrid::FillWithFooterBitmap(TRect Rect, Integer CurRelRow, TColor FillColor) {
    FillFixedArea(Rect, CurRelRow, FillColor, true);
}

// Restores the brush colour, because later steps read it as the cell's colour, for example when
// text is written opaquely. The style is not restored and stays bsSolid.
void TkxCustomDBGrid::FillKeepingBrush(const TRect& Rect, TColor Color) {
    TCanvas* c = GetCanvas();
    const TColor saved = c->GetBrush()->GetColor();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(Color);
    c->FillRect(Rect);
    c->GetBrush()->SetColor(saved);
}

void TkxCustomDBGrid::FillWithTitleBitmaps(TRect Rect) {
    TCanvas* c = GetCanvas();
    // Starts one pixel further left so that the fill also covers the column line position. The
    // picture is again copied from the same coordinates it is painted to.
    Rect.Left -= 1;
    c->GetBrush()->SetStyle(bsSolid);
    if (FPaintOptions->Row1Bitmap) c->CopyRect(Rect, FPaintOptions->Row1Bitmap->GetCanvas(), Rect);
    else c->FillRect(Rect);
}

// Paints what lies under the cell's contents. Without a custom style this is the fixed or blended
// fill, and highlighting is left to the later steps. With a custom style the highlight is drawn
// here, which is why DrawDataCellContents can then write highlighted text transparently. Cells
// without a field are skipped.
void TkxCustomDBGrid::PaintCellBackground(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
    if (!IsValidCell(ACol, ARow) || !GetColField(DbCol(ACol))) return;
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    const Integer dataRow = DbRow(ARow);
    TCanvas* c = GetCanvas();
    if (!kxIsCustomStyle(nullptr)) {
        if (!info->DefaultDrawBackground) return;
        if (ACol < GetFixedCols()) {
            TRect r = Rect;
            r.Left -= 1;
            // When row lines are on for data but off for fixed columns, the fill moves up one
            // pixel to cover the place of the line above.
            if (FOptions.Contains(dgRowLinesDisableFixed) && FOptions.Contains(dgRowLines)) r.Top -= 1;
            FillWithFixedBitmap(r, dataRow, FTitleColor);
        } else {
            FillWithBlendBitmap(Rect, dataRow, clNone);
        }
        return;
    }
    if (!(GetDefaultDrawing() || GetComponentState().Contains(csDesigning)) || !info->DefaultDrawBackground) return;
    c->SetFont(GetFont());
    if (!FOptions.Contains(dgAlwaysShowEditor) && HighlightCell(DbCol(ACol), dataRow, String(), State)) {
        TRect r = Rect;
        // The highlight grows over the line positions so that neighbouring highlighted cells join.
        // Under dgRowSelect the left edge stays, as the cell to the left already extends over that
        // pixel.
        r.Right += 1;
        r.Bottom += 1;
        if (!FOptions.Contains(dgRowSelect)) r.Left -= 1;
        DrawCellHighlight(r, State, ACol, ARow);
        return;
    }
    if (ACol < GetFixedCols() ? UseAlternatingRowFixed(dataRow) : UseAlternatingRow(dataRow))
        FillWithAlternatingRowBitmap(Rect);
    else
        DrawCellBackground(Rect, c->GetBrush()->GetColor(), State, ACol, ARow);
}

// ---- the cell

void TkxCustomDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    TGridDrawInfo drawInfo;
    CalcDrawInfo(drawInfo);
    const Integer dataCol = DbCol(ACol), dataRow = DbRow(ARow);
    // Rows below the last fully visible one are not painted. Title rows are exempt, so they still
    // appear in a grid too low to show them whole.
    if (ARow > drawInfo.Vert.LastFullVisibleCell && ARow >= FTitleOffset) return;
    // Skips rows past the last record. With 5 records and FRowOffset 1 the limit is 4, so data
    // rows 0 to 3 are painted and row 4 is not.
    if (FDataLink->GetActive() && RecordCountIsValid() && FDataLink->GetRecordCount() > 0 &&
        dataRow >= FDataLink->GetRecordCount() - FRowOffset)
        return;
    isDrawFocusRect = false;
    SkipLineDrawing = false;
    TRect rect = ARect;
    rect.Right = std::min(rect.Right, 2 * GetWidth());
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(AState.Contains(gdFixed) ? FTitleFont.get() : GetFont());

    // One record serves the whole cell: the events change its flags, and PaintCellBackground,
    // DrawDataCellContents and Display read them. It has to be refilled for each cell, or a veto
    // from the previous cell would carry over.
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    info->Rect = rect;
    info->State = AState;
    info->DataCol = dataCol;
    info->DataRow = dataRow;
    info->Field = dataCol >= 0 ? GetColField(dataCol) : nullptr;
    info->DefaultDrawBackground = info->DefaultDrawHorzTopLine = info->DefaultDrawHorzBottomLine =
        info->DefaultDrawContents = true;

    if (!FGroupFieldName.empty() || OnBeforeDrawCell) {
        {
            // The extra braces end the record scope before painting continues. Title rows and an
            // inactive link pass -1. Grouping runs ahead of the user's event, so a handler has the
            // last word on the flags.
            TActiveRecordScope scope(FDataLink.get(), dataRow >= 0 && FDataLink->GetActive() ? dataRow : -1);
            DoOnBeforeDrawCell(String(), info);
            if (OnBeforeDrawCell) OnBeforeDrawCell(this, info);
        }
        // Every visible row keeps its flags, however tall the grid.
        if (dataCol >= 0 && dataCol < GetVisibleColumnCount() && dataRow >= 0) {
            TkxColumn* column = GetColumn(dataCol);
            const std::size_t need = std::size_t(std::max(dataRow + 1, GetRowCount()));
            if (column->ColumnFlags.size() < need) column->ColumnFlags.resize(need, 0);
            // Bit 1 means no bottom line and bit 2 no top line. In a group of three rows the flags
            // are 1, 3 and 2; a row that stands alone has 0. The resize above keeps dataRow within
            // the vector even when it exceeds the row count.
            column->ColumnFlags[std::size_t(dataRow)] = Byte((info->DefaultDrawHorzBottomLine ? 0 : 1) |
                                                             (info->DefaultDrawHorzTopLine ? 0 : 2));
        }
    }

    canvas->GetBrush()->SetStyle(bsSolid);
    // Must come before PaintCellBackground, because fills that are given clNone and the styled
    // cell background both take the brush's current colour.
    canvas->GetBrush()->SetColor(AState.Contains(gdFixed) ? FTitleColor : GetColor());
    PaintCellBackground(ACol, ARow, rect, AState);

    // True means that the control has dealt with the cell, so the remaining steps are skipped. The
    // after-draw step still runs, since grouping lines and the user's event apply to such cells
    // too.
    if (ARow >= FTitleOffset && dataCol >= 0 && !UseDragCanvas && HandleKXControls(ACol, ARow, AState)) {
        DoOnAfterDrawCell(info);
        return;
    }
    if (ARow < FTitleOffset && FOptions.Contains(dgTitles)) {
        if (PaintingSearchCell) {
            if (dataCol >= 0) {
                // Display takes its rectangle from FTitleTextRect while PaintingSearchCell is set,
                // so this has to be assigned before the call.
                FTitleTextRect = rect;
                Display(GetColumn(dataCol)->GetSearchValue(), taLeftJustify, true);
            }
            Draw3DLines(rect, ACol, AState, ARow);
        } else {
            DrawTitleCell(ACol, ARow, rect, AState);
        }
    } else if (dataCol < 0) {
        // The indicator column of a data row.
        TRect r = rect;
        r.Left -= 1;
        r.Top -= 1;
        if (!FOptions.Contains(dgHideBottomDataLine)) r.Bottom += 1;
        if (UseThemesInTitle()) {
            TRect t = rect;
            t.Left -= 1;
            if (kxIsCustomStyle(nullptr)) t.Bottom += 1;
            DoThemeBackground(false, true, t);
        } else if (info->DefaultDrawBackground) {
            FillWithFixedBitmap(r, -1, FTitleColor);
        }
        if (FDataLink->GetActive()) {
            ShowIndicator(rect, dataRow);
            // Notes the grid row of the active record while its indicator is painted: with
            // FTitleOffset 1, data row 3 gives 4.
            if (FDataLink->GetActiveRecord() - FRowOffset == dataRow) FSelRow = FTitleOffset + dataRow;
        }
    } else if (FDataLink->GetActive()) {
        DrawDataCellContents(ACol, ARow, rect, AState);
    }
    DoOnAfterDrawCell(info);
}

void TkxCustomDBGrid::DrawDataCellContents(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState AState) {
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    const Integer dataCol = DbCol(ACol), dataRow = DbRow(ARow);
    const Boolean themed = kxIsCustomStyle(nullptr) && UseThemes();
    TCanvas* canvas = GetCanvas();
    // The scope lasts to the end of the method, so the colour event and the OnDrawDataCell handler
    // run under the same record as the text. If the record could not be moved to, the text is
    // empty.
    TActiveRecordScope scope(FDataLink.get(), FTopRecord + dataRow + FRowOffset);
    FCalcCellRow = dataRow;
    FCalcCellCol = dataCol;
    // Has to be cleared before the value is read, because the alignment below depends on it. A
    // flag left over from the previous cell would force this one to the left.
    FieldMappedText = false;
    const String text = scope.Moved() ? ReadCellText(dataCol) : String();
    const Boolean highlight = HighlightCell(dataCol, dataRow, text, AState);
    FCellHighlighted = highlight;
    TkxCacheColInfoItem* item = GetCacheColInfo(ACol);
    // Link colours are set ahead of the highlight, so a highlighted link takes clHighlightText and
    // keeps its underline. The active link is red, the others blue.
    if (item && item->ControlType == u"URL-Link") {
        canvas->GetFont()->SetStyle(canvas->GetFont()->GetStyle() + TFontStyles{fsUnderline});
        canvas->GetFont()->SetColor(ACol == URLLinkActiveCol && ARow == URLLinkActiveRow ? clRed : clBlue);
    }
    Boolean editorFocused = false;
    const Boolean current = ACol == GetCol() && ARow == GetRow();
    if (highlight) {
        HWND focus = GetFocus();
        const Boolean childFocused = focus && HandleAllocated() && focus != GetHandle() && IsChild(GetHandle(), focus);
        // When a child window of the grid has the focus in the current cell, the normal colours
        // stay and the default text is not drawn, as it would lie under the editor. The colour
        // event, the drawing event and the lines still run.
        if (UseThemes() && childFocused && !IsSelected() && current) {
            editorFocused = true;
        } else {
            canvas->GetBrush()->SetColor(current && !FOptions.Contains(dgRowSelect) ? clHighlight : GetHighlightColor());
            canvas->GetFont()->SetColor(clHighlightText);
        }
    }
    TField* field = info->Field;
    // Comes after the highlight colours, so a handler's choice wins over them. If it sets no brush
    // colour, the highlight brush is put back.
    DoCalcCellColorsDetect(field, AState, canvas->GetBrush(), canvas->GetFont(), highlight);
    TAlignment alignment = field && dataCol < GetFieldCount() ? field->GetAlignment() : taLeftJustify;
    if (FieldMappedText) alignment = taLeftJustify;

    if (info->DefaultDrawBackground) {
        if (ACol < GetFixedCols()) {
            TRect r = Rect;
            if (!FOptions.Contains(dgHideBottomDataLine)) r.Bottom += 1;
            FillWithFixedBitmap(r, dataRow, clNone);
        } else if (!themed && FPaintOptions->HaveBackgroundForDataCells()) {
            FillWithBlendBitmap(Rect, dataRow, clNone);
        } else if (GetDefaultDrawing() && !editorFocused && !info->DefaultDrawContents) {
            // Display writes nothing when the contents are vetoed, so the background must be
            // filled here. The rectangle also grows over dropped lines: a middle row of a group
            // gains one pixel above and one below, and the group reads as one block.
            TRect r = Rect;
            if (!info->DefaultDrawHorzTopLine) r.Top -= 1;
            if (!info->DefaultDrawHorzBottomLine) r.Bottom += 1;
            FillWithBlendBitmap(r, dataRow, clNone);
        }
    }
    if (GetDefaultDrawing() && !editorFocused && info->DefaultDrawContents) {
        Boolean transparent;
        if (UseRightToLeftAlignment()) {
            // Within right-to-left mode this holds for a null field or centred text. Centred text
            // stays as it is, so the swap in effect turns the default left alignment of a missing
            // field into right.
            if (!UseRightToLeftAlignmentForField(field, alignment)) {
                if (alignment == taLeftJustify) alignment = taRightJustify;
                else if (alignment == taRightJustify) alignment = taLeftJustify;
            }
            transparent = !highlight && !ChangedBrushColor;
        } else if (!themed || ACol >= GetFixedCols() || ChangedFontColor) {
            // Opaque text paints the brush colour behind it. Without a custom style the highlight
            // has not been painted yet, so highlighted text must be opaque. With one it is already
            // there, and only a brush colour from the event calls for opaque text.
            transparent = themed ? !ChangedBrushColor : (!highlight && !ChangedBrushColor);
        } else {
            const TColor titleFont = FTitleFont->GetColor();
            if (UseThemesInTitle() && !FDisableThemesInFixed && (titleFont == clWindowText || titleFont == clBlack))
                canvas->GetFont()->SetColor(StyleServices()->GetStyleFontColor(sfHeaderSectionTextNormal));
            else if (titleFont != clBlack)
                canvas->GetFont()->SetColor(titleFont);
            // Makes Display pass wtoDisableThemes, so the writer keeps the font colour chosen here
            // for the fixed cell.
            ChangedFontColor = true;
            transparent = !ChangedBrushColor;
        }
        Display(text, alignment, transparent);
    }
    try {
        DrawDataCell(Rect, field, AState);
    } catch (...) {
        // A failing drawing handler must not stop the grid's painting.
    }
    Draw3DLines(Rect, ACol, AState, ARow);
    // Display reads this flag for the text options, so it must not stay set for a title or search
    // cell painted next.
    FCellHighlighted = false;
}

void TkxCustomDBGrid::Display(const String& Text, TAlignment Alignment, Boolean Transparent) {
    TkxCustomDrawGridCellInfo* info = DrawCellInfo.get();
    if (!info->DefaultDrawContents) return;
    TCanvas* canvas = GetCanvas();
    TkxWriteTextOptions options;
    if (ChangedFontColor) options.Include(wtoDisableThemes);
    // A negative data row marks a title. The search cell also lies in the title area, hence the
    // second test, which sends it down the data cell path.
    if (info->DataRow < 0 && !PaintingSearchCell) {
        // A title.
        options += TkxWriteTextOptions{wtoEllipsis, wtoTransparent};
        if (OnDrawTitleCell || OnDrawGroupHeaderCell) options.Include(wtoMergeCanvas);
        if (!FUseTFields) options.Include(wtoAmpersandToUnderline);
        String text = Text;
        Integer lines = 1;
        // A tilde marks a line break in a title. For "Order~No" with FTitleLines other than 1,
        // lines is 2; a 40 pixel rectangle and a text height of 13 give DY = 20 - 13 = 7, which
        // centres the block vertically.
        if (FTitleLines != 1) lines += static_cast<Integer>(std::count(text.begin(), text.end(), u'~'));
        std::replace(text.begin(), text.end(), u'~', u'\r');
        const TRect r = FTitleTextRect;
        const Integer th = canvas->TextHeight(u"A");
        Integer DY = static_cast<Integer>((r.Bottom - r.Top) / 2.0 - th * lines / 2.0);
        Integer DX = 2;
        if (FTitlePressed) {
            ++DX;
            ++DY;
        }
        HDC dc = canvas->GetHandle();
        Integer clipTo = 0;
        // A title rectangle may begin left of the first scrolled column. With r.Left at 20 and
        // that column at 60, the strip from 0 to 60 is excluded, so the text does not run over the
        // fixed columns. A rectangle starting at -15 with no such column excludes -15 to 0.
        if (!UseDragCanvas && info->DataCol >= 0) {
            const Integer firstLeft = CellRect(GetLeftCol(), 0).Left;
            if (DbCol(GetLeftCol()) <= info->DataCol && r.Left < firstLeft) clipTo = firstLeft;
        }
        if (r.Left < 0) clipTo = std::max(clipTo, 0);
        const bool clip = clipTo > 0 || r.Left < 0;
        const Integer saved = clip ? SaveDC(dc) : 0;
        if (clip) ExcludeClipRect(dc, std::min(r.Left, 0), r.Top, clipTo, r.Bottom);
        try {
            WriteTitleLines(canvas, r, DX, DY, text, Alignment, options);
        } catch (...) {
            // The saved state is restored on both the failing and the normal path; otherwise the
            // excluded strip would stay in force for the cells drawn next on this device context.
            if (clip) RestoreDC(dc, saved);
            throw;
        }
        if (clip) RestoreDC(dc, saved);
        return;
    }
    const TRect rect = PaintingSearchCell ? FTitleTextRect : info->Rect;
    if (Transparent) options.Include(wtoTransparent);
    if (FOptions.Contains(dgTrailingEllipsis) &&
        kxIsSingleLineEdit(canvas->GetHandle(), rect, DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE))
        options.Include(wtoEllipsis);
    if (FCellHighlighted) options.Include(wtoGridSelected);
    const Integer DY = HaveAnyRowLines() ? 2 : 1;
    // The writer drops word wrap where the text rectangle holds one line;
    // rows share their height, so that is measured once per frame.
    if (FOptions.Contains(dgWordWrap)) {
        // The height tested is what remains for text: a 20 pixel row with row lines leaves 20 - 1
        // - 2 = 17. Wrapping is also left out once an ellipsis has been chosen.
        if (!options.Contains(wtoEllipsis) && !HoldsOneLine(rect.Bottom - rect.Top - 1 - DY))
            options.Include(wtoWordWrap);
    } else if (FOptions.Contains(dgTrailingEllipsis)) {
        options.Include(wtoEllipsis);
    }
    WriteTextLines(canvas, rect, 2, DY, Text, Alignment, options);
}

// Answers from a small cache keyed by text height and the canvas font's height, style and name, so
// the cell's font must be selected first. The probe rectangle has a fixed width of 100, which is
// why column width is not in the key.
Boolean TkxCustomDBGrid::HoldsOneLine(Integer TextHeight) {
    TCanvas* canvas = GetCanvas();
    TFont* font = canvas->GetFont();
    for (const TOneLineProbe& p : FOneLineProbes)
        if (p.Height == TextHeight && p.FontHeight == font->GetHeight() && p.FontStyle == font->GetStyle() &&
            p.FontName == font->GetName())
            return p.OneLine;
    const Boolean one = kxIsSingleLineEdit(canvas->GetHandle(), Rect(0, 0, 100, TextHeight),
                                           DT_EXPANDTABS | DT_NOPREFIX | DT_WORDBREAK);
    FOneLineProbes.push_back({TextHeight, font->GetHeight(), font->GetStyle(), font->GetName(), one});
    return one;
}

// Sets the colours for a cell without writing its text, using the same order as
// DrawDataCellContents: highlight first, then the event. It fills the highlight itself unless a
// custom style is in use, and may set isDrawFocusRect, which DrawCell resets for each cell.
void TkxCustomDBGrid::DrawCellColors(TField* Field, Integer ACol, Integer ARow, const TRect& Rect,
                                     TGridDrawState State) {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(State.Contains(gdFixed) ? FTitleColor : GetColor());
    FCalcCellRow = ARow - FTitleOffset;
    FCalcCellCol = ACol - FIndicatorOffset;
    const Boolean highlight = HighlightCell(FCalcCellCol, FCalcCellRow, String(), State);
    const Boolean current = ACol == GetCol() && ARow == GetRow();
    if (highlight) {
        canvas->GetBrush()->SetColor(current && !FOptions.Contains(dgRowSelect) ? clHighlight : GetHighlightColor());
        canvas->GetFont()->SetColor(clHighlightText);
    }
    DoCalcCellColorsDetect(Field, State, canvas->GetBrush(), canvas->GetFont(), highlight);
    if (highlight && !(kxIsCustomStyle(nullptr) && UseThemes())) {
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(Rect);
    }
    TCustomForm* form = GetParentForm(this);
    if (highlight && !GetComponentState().Contains(csDesigning) && form && form->GetActiveControl() == this &&
        !FOptions.Contains(dgRowSelect))
        isDrawFocusRect = true;
}

// ---- the indicator

void TkxCustomDBGrid::ShowIndicator(const TRect& Rect, Integer DataRow) {
    TDataSet* ds = FDataLink->GetDataSet();
    // The index stands for 0 arrow, 1 edit, 2 insert, 3 selected row, 4 selected active row, and
    // -1 for nothing. It selects from both the style parts and the image list, so the two must
    // keep the same order.
    Integer index = -1;
    const Boolean multi = FOptions.Contains(dgMultiSelect);
    if (!ds) {
        index = 0;
    } else if (FDataLink->GetActiveRecord() - FRowOffset == DataRow) {
        if (ds->GetState() == dsEdit) index = 1;
        else if (ds->GetState() == dsInsert) index = 2;
        else index = multi && IsSelectedRow(DataRow) ? 4 : 0;
    } else if (multi && IsSelectedRow(DataRow)) {
        index = 3;
    }
    if (index < 0) return;
    TCanvas* canvas = GetCanvas();
    const Integer ppi = ScreenPPI();
    if (kxIsCustomStyle(nullptr) && UseThemesInTitle() && ppi <= 96) {
        static const TThemedGrid parts[] = {tgIndicatorArrow, tgIndicatorEdit, tgIndicatorInsert, tgIndicatorMultiDot,
                                            tgIndicatorMultiArrow};
        TCustomStyleServices* style = StyleServices();
        style->DrawElement(canvas->GetHandle(), style->GetElementDetails(parts[index]), Rect);
        return;
    }
    // Above 96 pixels per inch the two arrow shapes are drawn as vectors so that they scale. The
    // edit, insert and selected-row marks still come from the image list.
    if (ppi > 96 && (index == 0 || index == 4)) {
        const TColor color = GetEffectiveIconColor();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(color);
        canvas->GetPen()->SetColor(color);
        const Integer cx = (Rect.Left + Rect.Right) / 2, cy = (Rect.Top + Rect.Bottom) / 2;
        const Integer a6 = kxAdjustPixels(6, 96), a3 = kxAdjustPixels(3, 96);
        // Both ends are clamped to the cell, and the height follows from the resulting width. With
        // a6 at 9 in a wide cell, x0 is cx - 4, x1 is cx + 4 and w is 8, so the arrow runs from cy
        // - 8 to cy + 8; a narrow cell shrinks it in both directions.
        const Integer x0 = std::max(Rect.Left, cx - a6 / 2), x1 = std::min(Rect.Right, cx + a6 / 2);
        const Integer w = x1 - x0;
        if (index == 0) {
            canvas->Polygon({{x0, cy - w}, {x1, cy}, {x0, cy + w}});
        } else {
            // At 144 pixels per inch 1.5 rounds to a 2 pixel pen. The width goes back to 1
            // afterwards so that later lines drawn with this pen stay thin.
            canvas->GetPen()->SetWidth(std::max(1, static_cast<Integer>(std::lround(ppi / 96.0))));
            canvas->Polyline({{x0, cy - w}, {x1, cy}, {x0, cy + w}});
            canvas->GetPen()->SetWidth(1);
            canvas->Ellipse(x0, cy - a3 / 2, x0 + 2 * (a3 / 2), cy + a3 / 2);
        }
        return;
    }
    TImageList* list = kxGetIndicators();
    if (!list) return;
    const Integer x = (Rect.Right - list->GetWidth()) / 2 + 1;
    // Centres on the default row height rather than the rectangle: top 40, row height 20 and image
    // height 10 give (80 + 20 - 10) / 2 = 45.
    const Integer y = (2 * Rect.Top + GetDefaultRowHeight() - list->GetHeight()) / 2;
    if (FIndicatorIconColor == clNone) {
        list->Draw(canvas, x, y, index);
        return;
    }
    const TColor from = TkxIntl::AllIconColor.empty() ? clBlack : TkxIntl::AllIconColor[0];
    DrawRecolouredImage(canvas, list, index, x, y, FIndicatorIconColor, from);
}

// ---- grouping

String TkxCustomDBGrid::GetNextRecordText(Integer DataRow, Integer DataCol) {
    TActiveRecordScope scope(FDataLink.get(), DataRow + 1);
    // An empty result can mean an empty value or no such record. DoOnBeforeDrawCell therefore
    // checks the row bounds before it compares texts.
    return scope.Moved() ? GetFieldValue(DataCol) : String();
}

String TkxCustomDBGrid::GetPriorRecordText(Integer DataRow, Integer DataCol) {
    TActiveRecordScope scope(FDataLink.get(), DataRow - 1);
    return scope.Moved() ? GetFieldValue(DataCol) : String();
}

// Merges equal neighbours in the group column. For the values A, A, A, B the first row keeps its
// text and loses its bottom line, the second loses its text and both lines, the third its text and
// top line, and B is unchanged. DrawCell must have moved to the row's record beforehand, as the
// row's own text is read from the current one.
void TkxCustomDBGrid::DoOnBeforeDrawCell(const String& /*Text*/, TkxCustomDrawGridCellInfo* Info) {
    if (FGroupFieldName.empty() || !Info->Field || Info->DataRow < 0) return;
    if (!SameText(Info->Field->GetFieldName(), FGroupFieldName)) return;
    const String text = GetFieldValue(Info->DataCol);
    const Integer count = FDataLink->GetRecordCount();
    if (Info->DataRow + 1 < count && GetNextRecordText(Info->DataRow, Info->DataCol) == text)
        Info->DefaultDrawHorzBottomLine = false;
    if (Info->DataRow > 0 && GetPriorRecordText(Info->DataRow, Info->DataCol) == text) {
        Info->DefaultDrawContents = false;
        Info->DefaultDrawHorzTopLine = false;
    }
}

void TkxCustomDBGrid::DoOnAfterDrawCell(TkxCustomDrawGridCellInfo* Info) {
    if (!OnAfterDrawCell && FGroupFieldName.empty()) return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!FGroupFieldName.empty() && Info->DataRow >= 0 && ds && FDataLink->GetActive()) {
        // Draws the line that closes a group under each cell of its last row, not just in the
        // group column. The inner scope looks one record ahead and ends before the comparison; the
        // last record closes its group whatever the next text is.
        TActiveRecordScope scope(FDataLink.get(), Info->DataRow);
        TField* group = ds->FindField(FGroupFieldName);
        if (group && scope.Moved()) {
            const String text = group->GetDisplayText();
            String next;
            {
                TActiveRecordScope after(FDataLink.get(), Info->DataRow + 1);
                if (after.Moved()) next = group->GetDisplayText();
            }
            const Boolean last = Info->DataRow + 1 >= FDataLink->GetRecordCount();
            if (last || next != text) {
                TCanvas* c = GetCanvas();
                TColor color = FLineColors->GetGroupingColor();
                // clWindowText serves as the default marker and is replaced by the effective
                // colour: the icon colour for fixed columns, the text colour for the rest.
                if (color == clWindowText)
                    color = Info->DataCol + FIndicatorOffset < GetFixedCols() ? GetEffectiveIconColor()
                                                                              : GetEffectiveTextColor();
                const TColor saved = c->GetPen()->GetColor();
                c->GetPen()->SetColor(color);
                c->MoveTo(Info->Rect.Left, Info->Rect.Bottom);
                c->LineTo(Info->Rect.Right, Info->Rect.Bottom);
                c->GetPen()->SetColor(saved);
            }
        }
    }
    if (OnAfterDrawCell) OnAfterDrawCell(this, Info);
}

// ---- a field's text from drawing events

void TkxCustomDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState /*State*/) {
    if (!Field) return;
    Integer found = -1;
    for (Integer i = 0; i < GetFieldCount(); ++i)
        if (GetColField(i) == Field) {
            found = i;
            break;
        }
    // A field no column shows is written plainly: there is no column
    // control to consult.
    if (found >= 0) {
        // Converts a field index to a grid column: field 2 with an indicator offset of 1 is column
        // 3. A column that has a control type but no control, or one of the classes listed below,
        // gets no text here; other columns fall through to plain text.
        TkxCacheColInfoItem* item = GetCacheColInfo(found + FIndicatorOffset);
        if (item && !item->ControlType.empty()) {
            TWinControl* control = item->CustomControl;
            if (!control) return;
            for (const char16_t* name :
                 {u"TkxExpandButton", u"TkxRadioGroup", u"TkxButton", u"TkxCheckbox", u"TkxMonthCalendar"})
                if (kxIsClass(control, name)) return;
        }
    }
    WriteTextLines(GetCanvas(), Rect, 2, 2, Field->GetDisplayText(), Field->GetAlignment(), {});
}

} // namespace velmora
