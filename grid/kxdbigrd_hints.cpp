// TkxCustomDBGrid under a moving mouse: the hot link cell (hand cursor,
// repainted in its hot colour), the hot title and group header under
// themes, and cell hints: a data cell whose text the cell cuts off shows
// the whole text in a hint window by the cell, which closes when the
// pointer leaves the cell or after the application's hide pause.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "platform/windows/timercomponent.h"

#include <algorithm>

namespace velmora {

namespace {

// Changes the rectangle in place and moves both sides, so a DX of 4 makes it 8 wider.
void InflateRect(TRect& R, Integer DX, Integer DY) {
    R.Left -= DX;
    R.Top -= DY;
    R.Right += DX;
    R.Bottom += DY;
}

void OffsetRect(TRect& R, Integer DX, Integer DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

} // namespace

// ---- the gradient

void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection Direction) {
    // Resolves system colours such as clInfoBk to real RGB values first, since the channels are
    // picked apart below.
    const COLORREF start = COLORREF(ColorToRGB(AStartColor)), end = COLORREF(ColorToRGB(AEndColor));
    auto vertex = [](Integer X, Integer Y, COLORREF C) {
        TRIVERTEX v;
        v.x = X;
        v.y = Y;
        // A COLORREF has red in its lowest byte, and a TRIVERTEX channel is 16 bits wide, so the
        // byte goes into the upper half: 0xFF becomes 0xFF00.
        v.Red = COLOR16((C & 0xFF) << 8);
        v.Green = COLOR16(((C >> 8) & 0xFF) << 8);
        v.Blue = COLOR16(((C >> 16) & 0xFF) << 8);
        v.Alpha = 0;
        return v;
    };
    const TRIVERTEX vertices[2] = {vertex(ARect.Left, ARect.Top, start), vertex(ARect.Right, ARect.Bottom, end)};
    // The mesh names the two vertices by index: the upper left corner carries the start colour and
    // the lower right one the end colour.
    const GRADIENT_RECT mesh{0, 1};
    // Indexed directly by Direction, so the order here must follow the order of
    // TGradientDirection.
    static const UINT cGradientDirections[] = {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V};
    GradientFill(ACanvas->GetHandle(), vertices, 2, &mesh, 1, cGradientDirections[Direction]);
}

// ---- the hint window

void TkxGridHintWindow::Paint() {
    TCanvas* canvas = GetCanvas();
    TRect r = GetClientRect();
    TColor textColor = Screen->GetHintFont()->GetColor();
    TCustomStyleServices* style = StyleServices();
    if (style->GetEnabled()) {
        TRect wide = r;
        // Drawn 4 pixels larger on each side, so the outer edge of the element falls outside the
        // client area and does not show around the text.
        InflateRect(wide, 4, 4);
        if (style->GetIsSystemStyle()) {
            style->DrawElement(canvas->GetHandle(), style->GetElementDetails(tttStandardNormal), wide, &r);
        } else {
            const TThemedElementDetails d = style->GetElementDetails(thHintNormal);
            TColor c1 = clNone, c2 = clNone, text = clNone;
            // A style may fail to supply a colour or answer clNone. Either case falls back to the
            // system hint background, and the text colour below falls back to the hint font's.
            if (!style->GetElementColor(d, ecGradientColor1, c1) || c1 == clNone) c1 = clInfoBk;
            if (!style->GetElementColor(d, ecGradientColor2, c2) || c2 == clNone) c2 = clInfoBk;
            if (!style->GetElementColor(d, ecTextColor, text) || text == clNone)
                text = Screen->GetHintFont()->GetColor();
            GradientFillCanvas(canvas, c1, c2, wide, gdVertical);
            textColor = text;
        }
    }
    r = GetClientRect();
    r.Left += 1;
    r.Top += 2;
    canvas->GetFont()->SetColor(textColor);
    // Without word wrap the text is still written on the background the
    // window painted.
    TkxWriteTextOptions options{wtoTransparent};
    if (WordWrap) options.Include(wtoWordWrap);
    if (!Grid || !kxUseThemes(Grid)) options.Include(wtoDisableThemes);
    TAlignment alignment = Alignment;
    if (Field && Grid && Grid->UseRightToLeftAlignmentForField(Field, Alignment)) {
        // For a field shown right to left the text is set against the right edge, with one pixel
        // kept free there.
        r.Right -= 1;
        alignment = taRightJustify;
    }
    kxWriteTextLinesT(canvas, r, 0, 0, GetCaption(), alignment, options);
}

// ---- creating and freeing hints

void TkxCustomDBGrid::DoCreateHintWindow(TkxGridHintWindow* AHintWindow, TField* AField, const TRect& R,
                                         Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight,
                                         Boolean& DoDefault) {
    // The handler gets a copy of the cell rectangle, so it cannot move the cell ShowCellHint goes
    // on to work with. It answers through the wrap flag, the two limits and DoDefault.
    if (OnCreateHintWindow)
        OnCreateHintWindow(this, AHintWindow, AField, TRect(R), WordWrap, MaxWidth, MaxHeight, DoDefault);
}

// Overwrites HintWindow without freeing an earlier one, so FreeHintWindow has to come first, as it
// does in ShowCellHint. The grid's font set here is a starting point that ShowCellHint replaces
// with the cell's.
TkxGridHintWindow* TkxCustomDBGrid::CreateHintWindow(TField* AField) {
    HintWindow = new TkxGridHintWindow(this);
    HintWindow->Grid = this;
    const TColor back = TColor(GetSysColor(COLOR_INFOBK));
    HintWindow->SetColor(back);
    TCanvas* canvas = HintWindow->GetCanvas();
    canvas->GetBrush()->SetColor(back);
    canvas->GetFont()->Assign(GetFont());
    canvas->GetFont()->SetColor(TColor(GetSysColor(COLOR_INFOTEXT)));
    canvas->GetPen()->SetColor(clBlack);
    HintWindow->Field = AField;
    return HintWindow;
}

void TkxCustomDBGrid::FreeHintWindow() {
    HintTimerCount = 0;
    // Held only while the window is being destroyed, so that erase handling which looks at the
    // flag can tell this moment apart.
    SkipErase = true;
    delete HintWindow;
    SkipErase = false;
    HintWindow = nullptr;
    // The timer is only stopped, not deleted: HintTimerEvent calls this method, and deleting the
    // timer there would destroy the object whose event is still running. ShowCellHint deletes it
    // later.
    if (HintTimer) HintTimer->SetEnabled(false);
}

// Polls the pointer, because the grid gets no mouse moves once the pointer is over another window.
// lastMouseX and lastMouseY hold the column and row of the hinted cell, not pixels.
void TkxCustomDBGrid::HintTimerEvent(TObject*) {
    if (!HintWindow) return;
    TPoint p;
    GetCursorPos(p);
    const TPoint local = ScreenToClient(p);
    TRect cell = CellRect(lastMouseX, lastMouseY);
    InflateRect(cell, 1, 1);
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    const bool inCell = local.X >= cell.Left && local.X < cell.Right && local.Y >= cell.Top && local.Y < cell.Bottom;
    const bool inClient = p.X >= origin.X && p.X <= origin.X + GetClientWidth() && p.Y >= origin.Y &&
                          p.Y <= origin.Y + GetClientHeight();
    if (!inCell || !inClient) {
        FreeHintWindow();
        // Forgets the cell, so that coming back to it counts as a new cell and can show the hint
        // again. When the hint ends by time below, the cell is remembered and the hint stays away
        // until the pointer has visited another one.
        lastMouseX = lastMouseY = 0;
        return;
    }
    ++HintTimerCount;
    const Integer interval = std::max<Integer>(1, Integer(HintTimer ? HintTimer->GetInterval() : 250));
    // Counts ticks, with a minimum of 16. A pause of 2500 ms at 250 ms per tick gives 10, so 16
    // applies and the hint closes on tick 17, after about 4.25 seconds; a pause of 10000 ms gives
    // 40 and closes it on tick 41.
    if (HintTimerCount > std::max(Application->GetHintHidePause() / interval, 16)) FreeHintWindow();
}

// ---- links

void TkxCustomDBGrid::ClearURLPaint() {
    URLLinkActive = false;
    if (URLLinkActiveRow >= 0) {
        SetCursor(FSavedCursor);
        // The remembered cell may no longer exist after rows or columns have changed, so it is
        // checked before being repainted.
        if (HandleAllocated() && IsValidCell(URLLinkActiveCol, URLLinkActiveRow))
            InvalidateCell(URLLinkActiveCol, URLLinkActiveRow);
    }
    URLLinkActiveCol = -1;
    URLLinkActiveRow = -1;
}

// ---- the mouse moving

void TkxCustomDBGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomGrid::MouseMove(Shift, X, Y);
    // The inherited handler can run application code that destroys the grid or its window, and the
    // rest needs both.
    if (!alive || !HandleAllocated()) return;
    const TGridCoord cell = MouseCoord(X, Y);
    const Integer Col = cell.X, Row = cell.Y;

    // The hot link cell.
    TkxCacheColInfoItem* item = Col >= 0 ? GetCacheColInfo(Col) : nullptr;
    const bool link = Col >= 0 && Row >= FTitleOffset && item && item->ControlType == u"URL-Link";
    if (link) {
        if (Col != URLLinkActiveCol || Row != URLLinkActiveRow) {
            // Going straight from one link to the next finds the hand already set. Saving it then
            // would lose the cursor to return to.
            if (GetCursor() != crHandPoint) FSavedCursor = GetCursor();
            SetCursor(crHandPoint);
            URLLinkActive = true;
            if (URLLinkActiveRow >= 0) InvalidateCell(URLLinkActiveCol, URLLinkActiveRow);
            URLLinkActiveCol = Col;
            URLLinkActiveRow = Row;
            const TRect r = CellRect(Col, Row);
            InvalidateRect(GetHandle(), &r, FALSE);
        }
    } else if (GetCursor() == crHandPoint && URLLinkActive) {
        SetCursor(FSavedCursor);
        URLLinkActive = false;
        if (URLLinkActiveRow >= 0) {
            const TRect r = CellRect(URLLinkActiveCol, URLLinkActiveRow);
            InvalidateRect(GetHandle(), &r, FALSE);
        }
        URLLinkActiveCol = URLLinkActiveRow = -1;
    }

    // Which part of a title the pointer is over.
    Boolean changed = false;
    const bool onColumn = Col >= FIndicatorOffset && Col < GetColCount();
    const bool grouped = onColumn && !GetColumn(DbCol(Col))->GetGroupName().empty();
    Integer first = 0, last = 0;
    const TRect group = grouped ? GroupNameCellRect(Col, 0, first, last, true) : TRect{};
    // Group header and column title share one grid cell, so a pointer crossing between them keeps
    // the same column and row. Comparing Y with the header's bottom catches that crossing and
    // forces the hot state to be worked out again.
    if (grouped && ((Y <= group.Bottom && !MouseOverGroupTitle) || (Y > group.Bottom && MouseOverGroupTitle)))
        changed = true;
    if (Col >= 0 && Row >= 0 && Row < FTitleOffset && FShowSearchRow) {
        const TRect t = TitleCellRect(Col, Row, false);
        if (Y >= t.Bottom) {
            // On the search row: no title is hot.
            if (titleLastMouseX >= 0 && titleLastMouseY >= 0) InvalidateCell(titleLastMouseX, titleLastMouseY);
            titleLastMouseX = titleLastMouseY = -1;
            MouseOverGroupChild = false;
            // Leaves before the cell hint check as well. Storing -1 makes the next title the
            // pointer reaches count as new.
            return;
        }
        if (!MouseOverGroupChild) changed = true;
    }

    // The hot title.
    if ((Col != titleLastMouseX || Row != titleLastMouseY || changed) && UseThemes() &&
        !GetControlState().Contains(csLButtonDown)) {
        if (Col >= 0 && Row >= 0 && Row < FTitleOffset) InvalidateCell(Col, Row);
        if (titleLastMouseX >= 0 && titleLastMouseY >= 0 && titleLastMouseY < FTitleOffset)
            InvalidateCell(titleLastMouseX, titleLastMouseY);
        MouseOverGroupTitle = MouseOverGroupChild = false;
        if (onColumn && Row >= 0 && DbRow(Row) < 0) {
            const Integer titleBottom = TitleCellRect(Col, Row, false).Bottom;
            // The group header is tested first because it lies above the column title: a Y inside
            // it would pass the second test too.
            if (grouped && Y <= group.Bottom) MouseOverGroupTitle = true;
            else if (Y <= titleBottom) MouseOverGroupChild = true;
        }
        InvalidateTitle();
        // Stored for data cells too, so the next move has a position to compare with. The row
        // tests above keep such cells from being repainted as titles.
        titleLastMouseX = Col;
        titleLastMouseY = Row;
    }

    if (FOptions.Contains(dgShowCellHint)) ShowCellHint(Col, Row);
}

void TkxCustomDBGrid::ShowCellHint(Integer Col, Integer Row) {
    // A move inside the same cell ends here. Without this the hint would be closed and rebuilt at
    // each small movement of the mouse.
    if (!FDataLink->GetActive() || (Col == lastMouseX && Row == lastMouseY)) return;
    TRect R = TCustomGrid::CellRect(Col, Row);
    lastMouseX = Col;
    lastMouseY = Row;
    FreeHintWindow();
    // Deleting is possible here because this method is reached from MouseMove and not from the
    // timer's own event.
    delete HintTimer;
    HintTimer = nullptr;
    if (Col < 0 || Row < 0) return;
    if (Col == GetCol() && Row == GetRow()) {
        // The cell being edited already shows its text in the editor, and a hint would lie over
        // it.
        if (TInplaceEdit* editor = GetInplaceEditor(); editor && editor->GetVisible() && GetEditorMode()) return;
        if (IsPublishedGrid() && CurrentCustomEdit && CurrentCustomEdit->GetVisible()) return;
    }
    if (FOptions.Contains(dgTitles) && Row < 1) return;
    if (FOptions.Contains(dgIndicator) && Col < 1) return;
    const Integer dataCol = Col - FIndicatorOffset;
    TField* field = FDataLink->GetFields(dataCol);
    // Turns the grid row into a record of the data link's buffer: with one title row and a row
    // offset of 0, grid row 3 is record 2. Rows below the last record have no text and end here.
    const Integer record = Row - FTitleOffset + FRowOffset;
    if (record < 0 || record >= FDataLink->GetRecordCount()) return;
    String text;
    {
        // Makes the record under the pointer the active one while its text is read. The braces end
        // the scope early, so the drawing calls and the application's handler below run with the
        // former record active again.
        TActiveRecordScope scope(FDataLink.get(), record);
        if (dataCol < GetColCount()) {
            bool readable = true;
            if (field && field->IsBlob()) {
                const TFieldType t = field->GetDataType();
                // Blobs other than memos hold no text to show, so their text stays empty and no
                // hint appears.
                readable = t == ftMemo || t == ftOraBlob || t == ftOraClob || t == ftWideMemo;
            }
            if (readable) text = GetFieldValue(dataCol);
        }
    }
    if (text.empty()) return;

    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(Col < GetFixedCols() ? FTitleFont.get() : GetFont());
    // Runs before measuring because it may change the font, and a bold cell can be cut off where a
    // plain one would fit.
    DoCalcCellColorsDetect(field, {}, canvas->GetBrush(), canvas->GetFont(), false);
    UINT flags = DT_CALCRECT | DT_NOPREFIX;
    if (FOptions.Contains(dgWordWrap)) flags |= DT_EDITCONTROL | DT_WORDBREAK;
    if (text.find(u'\t') != String::npos) flags |= DT_EXPANDTABS;
    TRect measured{0, 0, R.Width() - 4, 0};
    DrawText(canvas->GetHandle(), text, measured, flags);
    // For a cell 100 wide, text measuring 98 fits and 99 counts as cut off. With word wrap the
    // width rarely decides, and it is the height that shows the missing lines.
    const bool fits = measured.Width() < R.Width() - 1 && measured.Height() <= R.Height();
    if (fits && !(IsPublishedGrid() && PatchBoolean(11))) return;

    CreateHintWindow(field);
    // The hint takes over the font the cell was measured with, including changes made by the
    // colour calculation.
    HintWindow->GetCanvas()->GetFont()->Assign(canvas->GetFont());
    HintTimer = new TTimer(this);
    HintTimer->OnTimer = [this](TObject* Sender) { HintTimerEvent(Sender); };
    HintTimer->SetInterval(250);
    HintTimer->SetEnabled(true);
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    HintWindow->Alignment = FieldMappedText || !field ? taLeftJustify : field->GetAlignment();
    Boolean doDefault = true;
    HintWindow->WordWrap = true;
    Integer maxHeight = R.Height() - 2;
    // Remembered so that the code below can tell whether the handler asked for another height.
    const Integer defaultHeight = maxHeight;
    Integer maxWidth = Screen->GetWidth();
    HintWindow->SetCaption(text);
    DoCreateHintWindow(HintWindow, field, R, HintWindow->WordWrap, maxWidth, maxHeight, doDefault);
    if (!HintWindow) return; // the handler ended the hint
    // Read back because the handler may have replaced the caption; measuring and showing use the
    // new text.
    text = HintWindow->GetCaption();
    // A handler may choose a smaller width, but not one below the width of the cell's own text
    // area.
    maxWidth = std::max(R.Width() - 4, maxWidth);
    // The window and its timer stay in place for a handler that shows the hint itself, so the hint
    // still closes in the usual way.
    if (!doDefault) return;

    R.Bottom -= 2;
    UINT hintFlags = DT_CALCRECT | DT_NOPREFIX;
    if (HintWindow->WordWrap) hintFlags |= DT_EDITCONTROL | DT_WORDBREAK;
    if (text.find(u'\t') != String::npos) hintFlags |= DT_EXPANDTABS;
    TRect hintMeasure{0, 0, maxWidth, maxHeight};
    {
        // Measured in the hint's font without needing its window yet.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, ToGdiObj(HintWindow->GetCanvas()->GetFont()->GetHandle()));
        DrawText(dc, text, hintMeasure, hintFlags);
        // The former font goes back first, so the hint's font is no longer selected when the
        // device context is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    const Integer W0 = hintMeasure.Width();
    const Integer W = std::min(W0, maxWidth);
    const Integer H = std::min(hintMeasure.Height(), maxHeight);
    // The hint stays as tall as the cell unless the handler changed the limit. Even then it only
    // grows, because the larger bottom edge wins.
    if (maxHeight != defaultHeight) R.Bottom = std::max(R.Top + H, R.Bottom);
    if (HintWindow->Alignment != taLeftJustify) {
        // Text that is not left-aligned keeps the cell's right edge and grows to the left: a cell
        // from 100 to 160 with W = 120 gives a left edge of 160 - 120 - 8 = 32. The 8 pixels are
        // room around the text.
        R.Left = R.Right - W - 8;
    } else if (R.Left + W + 8 <= maxWidth) {
        R.Right = R.Left + W + 8;
    } else if (maxWidth != 0) {
        // A hint that would run past the screen's width is hung from the cell's right edge
        // instead; otherwise it takes the full measured width.
        if (Screen->GetWidth() < R.Left + W + 8) R.Left = R.Right - W - 8;
        else R.Right = R.Left + W0 + 8;
    }
    // Must come last: the steps above work in the grid's client coordinates, while ActivateHint
    // needs a screen position.
    OffsetRect(R, origin.X, origin.Y - 1);
    HintWindow->ActivateHint(R, text);
}

} // namespace velmora
